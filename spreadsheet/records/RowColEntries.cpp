/*
 * Keeps a sheet's cells and ROW records in memory and carries out reads, writes, row and column
 * edits, and saving. Two lists run in parallel, both indexed by zero-based row number: one of ROW
 * records, one of cell lists, and edits must keep them aligned. A write goes through range, format
 * and array checks, builds a record of the fitting kind and ends in ReplaceCell, which also
 * maintains the column bounds of the ROW record. Structural edits have read-only Check
 * counterparts that raise before anything moves, so they belong before the edit. The range list at
 * the end passes such edits on to its entries.
 */
#include "spreadsheet/records/RowColEntries.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/Decoder.h"
#include "spreadsheet/formulas/Encoder.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/formulas/TokenArray.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/ColumnInfo.h"
#include "spreadsheet/records/SharedStrings.h"
#include "spreadsheet/records/WorkbookGlobals.h"

namespace qor {

namespace {

// Slots a row's list gets when its first cell is set, unless the row above
// has cells: rows of a sheet mostly have the same cells, so a new row takes
// as many slots as that one has (exactly: every slot is memory first
// touched, and a sheet has rows by the ten thousand).
constexpr std::size_t NewRowCapacity = 8;
// The token of a cell that points at the array formula (or shared formula)
// of another cell.
constexpr std::uint8_t ptgExpOfCell = 0x01;

// CopyTo hands back a base record that the caller owns. A copy of a cell is a cell again, so the
// released pointer is cast back and wrapped at once, leaving one owner.
std::unique_ptr<TCellRecord> CopyCell(const TCellRecord& r) {
    return std::unique_ptr<TCellRecord>(static_cast<TCellRecord*>(r.CopyTo().release()));
}

// An array formula's range as a message names it (H2:I6).
std::u16string ArrayRangeText(const TArrayRecord& a) {
    // Rows and columns are stored from zero and shown from one: FirstRow 1 and FirstCol 7 give H2.
    return ColumnIndexToLetters(a.FirstCol() + 1) + Utf8ToUtf16(std::to_string(a.FirstRow() + 1)) + u":" +
           ColumnIndexToLetters(a.LastCol() + 1) + Utf8ToUtf16(std::to_string(a.LastRow() + 1));
}

}  // namespace

// ---- TCellList ----

TCellList::TCellList(TWorkbookGlobals* aGlobals, TRowRecordList* aRowRecordList, TColInfoList* aColInfoList)
    : TCellListFormulaContext(aGlobals, aGlobals ? &aGlobals->References() : nullptr),
      FGlobals(aGlobals),
      FRowRecordList(aRowRecordList),
      FColInfoList(aColInfoList) {}

TCellList::~TCellList() = default;

// Fills the gap up to aRow with empty lists, so the index in FRows stays the row number and no
// entry is null. The lists are held by pointer, so the returned reference survives later growth of
// FRows. aRow must not be negative, since it is cast to an unsigned index.
TCellRecordList& TCellList::MakeRow(std::int32_t aRow) {
    // A sheet that reaches this far gets room for all its possible rows at once, so FRows need not
    // be moved again as further rows arrive.
    if (static_cast<std::size_t>(aRow) >= LargeSheetRows) FRows.reserve(MaxRecordRow + 1);
    while (FRows.size() <= static_cast<std::size_t>(aRow)) FRows.push_back(std::make_unique<TCellRecordList>());
    return *FRows[static_cast<std::size_t>(aRow)];
}

// Takes ownership of the record and files it under aRow, which the caller must keep equal to the
// record's own row. This is the loading path: it neither creates a ROW record nor widens the
// bounds of one, which ReplaceCell does for edits.
void TCellList::AddRecord(std::unique_ptr<TCellRecord> aRecord, std::int32_t aRow) {
    TCellRecordList& row = MakeRow(aRow);
    // The ROW record, read before its cells, says how many to expect at
    // most: a row's list is sized once, exactly, instead of growing by
    // doubling into slots that stay empty.
    if (row.Count() == 0 && FRowRecordList->HasRow(aRow)) {
        const TRowRecord& rr = FRowRecordList->Row(aRow);
        // MaxCol is one past the last column, so MinCol 2 and MaxCol 6 reserve 4 slots. The test
        // keeps the difference positive when the stored bounds are empty or reversed, and the cap
        // limits a wrong bound to one full row.
        if (rr.MaxCol() > rr.MinCol())
            row.Reserve(std::min<std::size_t>(rr.MaxCol() - rr.MinCol(), MaxRecordColumn + 1));
    }
    // Files list a row's cells by column: appending in order keeps the row
    // sorted, so it need not be sorted again on the first search.
    if (row.Count() == 0 || row[row.Count() - 1]->Column() < aRecord->Column())
        row.Insert(row.Count(), std::move(aRecord));
    else
        row.Add(std::move(aRecord));
}

// Rows are appended after those already here, so the copies keep their row numbers only when this
// list starts out empty.
void TCellList::CopyFrom(const TCellList& aList) {
    for (const auto& row : aList.FRows) {
        auto copy = std::make_unique<TCellRecordList>();
        copy->CopyFrom(row.get());
        FRows.push_back(std::move(copy));
    }
}

// Gives nullptr both for a row without a list and for a column without a cell. The list keeps
// ownership, so the pointer must not be used after that cell is replaced or deleted.
TCellRecord* TCellList::Cell(std::int32_t aRow, std::int32_t aCol) const {
    TCellRecordList* row = RowCells(aRow);
    std::size_t index = 0;
    if (!row || !row->Find(aCol, index)) return nullptr;
    return (*row)[index];
}

// Both limits are inclusive and count from zero. Callers run this before casting row and column to
// 16 bits, where a value out of range would wrap to another cell.
void TCellList::CheckRowCol(std::int32_t Row, std::int32_t Col) {
    if (Row < 0 || Row > MaxRecordRow) RaiseExcel(ErrInvalidRow, Row);
    if (Col < 0 || Col > MaxRecordColumn) RaiseExcel(ErrInvalidCol, Col);
}

// With NoneAllowed, -1 passes and means that the caller gave no format. Without workbook globals
// the count is 0, so any explicit format index raises.
void TCellList::CheckXF(std::int32_t XF, bool NoneAllowed) const {
    if (NoneAllowed && XF == -1) return;
    const std::int64_t count = FGlobals ? static_cast<std::int64_t>(FGlobals->XF().Count()) : 0;
    if (XF < 0 || XF >= count) RaiseExcel(ErrIndexOutBounds, XF, "XF", 0, count - 1);
}

// Length counts UTF-16 units, not bytes. The position is raised by one because the message shows
// rows and columns from one.
void TCellList::CheckTextLength(std::int32_t Row, std::int32_t Col, std::size_t Length) {
    if (Length > MaxCellTextLength) RaiseExcel(ErrCellTextTooLong, Row + 1, Col + 1, Length, MaxCellTextLength);
}

// The format a cell has when none is given: a formatted row wins over its column, and StandardXF
// serves when neither has one. SetValue and SetString compare against it to decide whether an
// empty cell is worth a record.
std::uint16_t TCellList::DefaultFormat(std::int32_t Row, std::int32_t Col) const {
    std::uint16_t xf = StandardXF;
    std::size_t index = 0;
    if (FRowRecordList->HasRow(Row) && FRowRecordList->Row(Row).IsFormatted())
        xf = FRowRecordList->Row(Row).XF();
    else if (FColInfoList && FColInfoList->Find(Col, index))
        xf = (*FColInfoList)[index].XF;
    // A row or column format past the format list (a damaged file) would
    // give every new cell there a format no reader has.
    return FGlobals && xf >= FGlobals->XF().Count() ? StandardXF : xf;
}

// Both outputs are reset before the position is checked, so nothing from an earlier call remains
// even if the check raises. A missing cell leaves the defaults, and formatting runs come back only
// from the two text records that can hold them.
void TCellList::GetValueX2(std::int32_t Row, std::int32_t Col, TRTFRunList& RTFRuns, TXlsCellValue& V) const {
    V = TXlsCellValue();
    RTFRuns.clear();
    CheckRowCol(Row, Col);
    const TCellRecord* c = Cell(Row, Col);
    if (!c) return;
    V.XF = c->XF();
    // For a formula the value read below is the result stored in its record; nothing is calculated
    // here.
    V.IsFormula = c->Id() == xlr_FORMULA;
    if (c->Id() == xlr_LABELSST) {
        // Straight from the table's bytes: no UTF-16 copy on the way.
        const auto* l = static_cast<const TLabelSSTRecord*>(c);
        V.Value = Variant(l->AsUtf8());
        RTFRuns = l->RTFRuns();
    } else if (auto* rsr = c->Id() == xlr_RSTRING ? dynamic_cast<const TRStringRecord*>(c) : nullptr) {
        TRichString rs = rsr->AsRichString();
        V.Value = Variant(Utf16ToUtf8(rs.Value));
        RTFRuns = std::move(rs.RTFRuns);
    } else {
        V.Value = c->GetValue();
    }
}

// Convenience form for callers that need no formatting runs; they are read and dropped.
TXlsCellValue TCellList::GetValueX2(std::int32_t Row, std::int32_t Col) const {
    TXlsCellValue v;
    TRTFRunList runs;
    GetValueX2(Row, Col, runs, v);
    return v;
}

// Brings the column bounds in line after a cell was deleted. Cells in columns 2 and 5 give MinCol
// 2 and MaxCol 6, as the upper bound is exclusive. An emptied row keeps its ROW record, with
// bounds 0 and 0, only if it is modified; otherwise the record goes.
void TCellList::FixRowBounds(std::int32_t Row) {
    if (!FRowRecordList->HasRow(Row)) return;
    TRowRecord& rr = FRowRecordList->EditRow(Row);
    TCellRecordList* cells = RowCells(Row);
    if (cells && cells->Count() > 0) {
        // First and last cell stand for the lowest and highest column only in a sorted list, so
        // this must precede the bounds.
        if (!cells->Sorted()) cells->Sort();
        rr.SetMinCol((*cells)[0]->Column());
        rr.SetMaxCol(static_cast<std::uint16_t>((*cells)[cells->Count() - 1]->Column() + 1));
    } else if (rr.IsModified()) {
        rr.SetMinCol(0);
        rr.SetMaxCol(0);
    } else {
        // This clears the slot but does not remove it, so the rows after it keep their numbers.
        // The reference rr must not be used past this point.
        FRowRecordList->SetRow(Row, nullptr);
    }
}

// The row above is the estimate for a new row: 12 cells there give 12 slots here. Row 0, or a row
// below an empty one, gets NewRowCapacity.
std::size_t TCellList::RowCapacity(std::int32_t Row) const {
    const TCellRecordList* above = Row > 0 ? RowCells(Row - 1) : nullptr;
    return above && above->Count() > 0 ? above->Count() : NewRowCapacity;
}

// The step in which the setters here end: puts NewRecord at the position, or removes the cell
// there when NewRecord is null. A new cell in a row that has both a ROW record and a cell list is
// handled first and returns early; deletions and rows lacking either go on to the slower part,
// which also trims trailing rows.
void TCellList::ReplaceCell(std::int32_t Row, std::int32_t Col, std::unique_ptr<TCellRecord> NewRecord) {
    TCellRecordList* cells = RowCells(Row);
    std::size_t index = 0;
    const bool existed = cells && cells->Find(Col, index);
    // The common case first: a new cell in a row that exists, which changes
    // no other row.
    if (NewRecord && cells && FRowRecordList->HasRow(Row)) {
        TRowRecord& rr = FRowRecordList->EditRow(Row);
        if (existed) {
            // The column was already occupied, so the bounds of the row stay right as they are.
            cells->SetItem(index, std::move(NewRecord));
            return;
        }
        if (cells->Count() == 0) {
            // Rows are mostly filled a cell at a time: slots taken at once
            // spare the doublings.
            cells->Reserve(RowCapacity(Row));
            // An empty row's stored bounds describe no cell, so they are set afresh rather than
            // widened: column 4 gives 4 and 5.
            rr.SetMinCol(static_cast<std::uint16_t>(Col));
            rr.SetMaxCol(static_cast<std::uint16_t>(Col + 1));
        } else {
            if (rr.MaxCol() < Col + 1) rr.SetMaxCol(static_cast<std::uint16_t>(Col + 1));
            if (rr.MinCol() > Col) rr.SetMinCol(static_cast<std::uint16_t>(Col));
        }
        // When Find fails it leaves in index the place where the column belongs, so inserting
        // there keeps the row sorted.
        cells->Insert(index, std::move(NewRecord));
        return;
    }
    // The old cell goes first, even when a new one follows, so the insert at the end cannot leave
    // two cells in one column. Bounds are recomputed here only for a plain deletion; with a new
    // record they are set further down.
    if (existed) cells->Delete(index);
    if (existed && !NewRecord) FixRowBounds(Row);

    // Empty trailing rows go, so the used area ends at the last real row.
    for (std::int64_t i = static_cast<std::int64_t>(FRowRecordList->Count()) - 1; i >= 0; --i) {
        // Walks up from the last row. With a new record only rows below Row may go, because Row
        // itself is about to be filled; after a deletion Row and the rows above it may go too. The
        // first row that is modified or has cells ends the walk.
        const std::int32_t r = static_cast<std::int32_t>(i);
        if (!(r > Row || !NewRecord)) break;
        if (FRowRecordList->HasRow(r) && FRowRecordList->Row(r).IsModified()) break;
        TCellRecordList* rc = RowCells(r);
        if (rc && rc->Count() > 0) break;
        // The ROW slot and the cell list of the same row are removed together, which keeps both
        // lists on the same row numbers.
        FRowRecordList->Delete(static_cast<std::size_t>(r));
        if (static_cast<std::size_t>(r) < FRows.size()) FRows.erase(FRows.begin() + r);
    }
    while (!FRows.empty() && FRows.back()->Count() == 0 && FRows.size() > FRowRecordList->Count()) FRows.pop_back();

    // A deletion is complete here. What follows builds the row for a new cell.
    if (!NewRecord) return;
    FRowRecordList->AddRow(Row);
    TRowRecord& rr = FRowRecordList->EditRow(Row);
    // The list is fetched again because the trimming above may have destroyed the empty one that
    // cells pointed to.
    cells = RowCells(Row);
    const bool hadCells = cells && cells->Count() > 0;
    // Without cells the bounds are set outright; with cells they are only widened, so the existing
    // columns stay covered.
    if (!hadCells || rr.MaxCol() < Col + 1) rr.SetMaxCol(static_cast<std::uint16_t>(Col + 1));
    if (!hadCells || rr.MinCol() > Col) rr.SetMinCol(static_cast<std::uint16_t>(Col));
    if (!cells || cells->Count() == 0) {
        const std::size_t capacity = RowCapacity(Row);
        MakeRow(Row).Reserve(capacity);
        AddRecord(std::move(NewRecord), Row);
        return;
    }
    // Reached when the row had cells but no ROW record on entry. The place is searched anew, since
    // the earlier index was taken before the deletion above.
    cells->Find(Col, index);
    cells->Insert(index, std::move(NewRecord));
}

// The view points into the member FTextBuffer, so it is valid only until the next call. A caller
// that needs the text longer must copy it.
std::u16string_view TCellList::Utf16Text(const std::string& s) {
    FTextBuffer = Utf8ToUtf16(s);
    return FTextBuffer;
}

// Picks the record kind from the type of the value, then stores it through ReplaceCell. The
// position, format, length and array checks all come before the first change, so a refused value
// leaves the sheet as it was. An XF of -1 keeps the format of an existing cell or takes the
// default of the row or column.
void TCellList::SetValue(std::int32_t Row, std::int32_t Col, const Variant& v, std::int32_t XF,
                         const TRTFRunList& RTFRuns, bool Options1904) {
    CheckRowCol(Row, Col);
    CheckXF(XF, true);
    // UTF-8 is never shorter than UTF-16 in code units: most texts need no
    // count.
    const std::string* text = v.StringPtr();
    // The byte size is a cheap upper limit; only a text over it is converted for an exact count. A
    // letter of two UTF-8 bytes is one UTF-16 unit, so a text can exceed the limit in bytes and
    // still fit.
    if (text && text->size() > MaxCellTextLength) CheckTextLength(Row, Col, Utf8ToUtf16(*text).size());
    const TCellRecord* old = Cell(Row, Col);
    CheckNotInArray(old, Row, Col);
    FRowRecordList->AddRow(Row);
    const std::uint16_t d = DefaultFormat(Row, Col);
    // An explicit format comes first, then the one of the cell being replaced, then the default.
    const std::uint16_t xf = XF >= 0 ? static_cast<std::uint16_t>(XF) : old ? old->XF() : d;
    const auto r = static_cast<std::uint16_t>(Row);
    const auto c = static_cast<std::uint16_t>(Col);

    std::unique_ptr<TCellRecord> rec;
    switch (v.VarType()) {
        case TVarType::Empty:
        case TVarType::Null:
            // An empty cell is stored only to carry a format that differs from its default.
            // Otherwise rec stays null, and ReplaceCell removes the cell.
            if (xf != d) rec = TBlankRecord::CreateFromData(r, c, xf);
            break;
        case TVarType::Integer:
        case TVarType::Double:
        case TVarType::Date: {
            double x = v.AsDouble();
            // Dates are stored as plain numbers, and the day they count from depends on the date
            // system of the workbook, hence Options1904.
            if (v.IsDate()) x = DateToSerial(x, Options1904);
            std::uint32_t rk = 0;
            if (!std::isfinite(x)) {
                // The file has no such number; other programs show it so.
                auto e = TBoolErrRecord::CreateFromData(r, c, xf);
                e->SetAsErrorText(ErrcNum);
                rec = std::move(e);
            } else if (EncodeRK(x, rk)) {
                // EncodeRK succeeds only for numbers that fit the 4-byte RK form. Its bits go to
                // offset 6, behind the three 16-bit fields for row, column and format. Other
                // numbers take the 8-byte form below.
                auto k = TRKRecord::CreateFromData(r, c, xf);
                SetCardinal(k->Data(), 6, rk);
                rec = std::move(k);
            } else {
                auto n = TNumberRecord::CreateFromData(r, c, xf);
                n->SetAsNumber(x);
                rec = std::move(n);
            }
            break;
        }
        case TVarType::String: {
            const std::string& s = *text;
            if (s.empty()) {
                // Empty text ends like an empty value: a blank cell or none. Formatting runs
                // passed with it are dropped, as there are no characters for them to apply to.
                rec = TextCell(r, c, xf, d, {});
            } else if (!RTFRuns.empty()) {
                // Text goes to the workbook's shared string table and the cell refers to it there,
                // so storing text needs FGlobals to be set.
                auto l = TLabelSSTRecord::CreateFromData(r, c, xf, &FGlobals->SST());
                l->SetAsRichString(TRichString{Utf8ToUtf16(s), RTFRuns});
                rec = std::move(l);
            } else if (std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
                // ASCII is its own 8-bit form in the table: no widening.
                auto l = TLabelSSTRecord::CreateFromData(r, c, xf, &FGlobals->SST());
                l->SetAsString8(s);
                rec = std::move(l);
            } else {
                // The view from Utf16Text is used up within this call, before the buffer can be
                // overwritten.
                rec = TextCell(r, c, xf, d, Utf16Text(s));
            }
            break;
        }
        case TVarType::Boolean: {
            auto b = TBoolErrRecord::CreateFromData(r, c, xf);
            b->SetAsBoolean(v.AsBoolean());
            rec = std::move(b);
            break;
        }
    }
    ReplaceCell(Row, Col, std::move(rec));
}

// Builds the record for a text without runs. A null result is meaningful: empty text in the
// default format needs no cell, and ReplaceCell takes null as a deletion.
std::unique_ptr<TCellRecord> TCellList::TextCell(std::uint16_t Row, std::uint16_t Col, std::uint16_t XF,
                                                 std::uint16_t DefaultXF, std::u16string_view Text) {
    if (Text.empty()) {
        if (XF != DefaultXF) return TBlankRecord::CreateFromData(Row, Col, XF);
        return nullptr;
    }
    auto l = TLabelSSTRecord::CreateFromData(Row, Col, XF, &FGlobals->SST());
    l->SetAsString(Text);
    return l;
}

// The counterpart of SetValue for text that is already UTF-16: the same checks in the same order
// and the same choice of format, but no conversion and no formatting runs.
void TCellList::SetString(std::int32_t Row, std::int32_t Col, std::u16string_view Text, std::int32_t XF) {
    CheckRowCol(Row, Col);
    CheckXF(XF, true);
    CheckTextLength(Row, Col, Text.size());
    const TCellRecord* old = Cell(Row, Col);
    CheckNotInArray(old, Row, Col);
    FRowRecordList->AddRow(Row);
    const std::uint16_t d = DefaultFormat(Row, Col);
    const std::uint16_t xf = XF >= 0 ? static_cast<std::uint16_t>(XF) : old ? old->XF() : d;
    ReplaceCell(Row, Col, TextCell(static_cast<std::uint16_t>(Row), static_cast<std::uint16_t>(Col), xf, d, Text));
}

// Returns -1 for a position without a cell, not the format that the row or column would give it;
// DefaultFormat answers that.
std::int32_t TCellList::CellXF(std::int32_t Row, std::int32_t Col) const {
    CheckRowCol(Row, Col);
    const TCellRecord* c = Cell(Row, Col);
    return c ? c->XF() : -1;
}

// An existing cell changes its format in place and keeps its value, so no array check applies on
// that path. Unlike in the setters, -1 is refused, as there would be nothing to set.
void TCellList::SetFormat(std::int32_t Row, std::int32_t Col, std::int32_t XF) {
    CheckRowCol(Row, Col);
    CheckXF(XF, false);
    if (FRowRecordList->HasRow(Row)) {
        if (TCellRecord* c = Cell(Row, Col)) {
            c->SetXF(static_cast<std::uint16_t>(XF));
            return;
        }
    }
    // No cell to change: an empty value carrying the format is stored instead.
    TXlsCellValue v;
    v.XF = XF;
    SetValueX2(Row, Col, v, {}, false);
}

// Stores a formula with the result given in Value, which is not calculated here. An empty Formula
// removes the cell, whatever Value holds. The format of an existing cell is kept.
void TCellList::AssignFormulaX(std::int32_t Row, std::int32_t Col, const std::u16string& Formula, const Variant& Value,
                               bool Options1904, std::int32_t FormulaSheet) {
    CheckRowCol(Row, Col);
    if (Value.IsString() && Value.AsString().size() > MaxCellTextLength)
        CheckTextLength(Row, Col, Utf8ToUtf16(Value.AsString()).size());
    CheckNotInArray(Cell(Row, Col), Row, Col);
    std::unique_ptr<TCellRecord> rec;
    if (!Formula.empty()) {
        // Parsed before anything changes, so a bad formula leaves the sheet.
        TParseString ps(Formula, this, fmValue);
        ps.SetFormulaSheet(FormulaSheet);
        ps.Parse();
        // The parsed formula is placed behind the first 20 bytes of the record, so those count
        // towards the record limit too.
        const std::int32_t size = 20 + ps.TotalSize();
        if (size > static_cast<std::int32_t>(MaxRecordDataSize))
            RaiseExcel(ErrFormulaTooLong, FormulaForMessage(Formula));
        FRowRecordList->AddRow(Row);
        const TCellRecord* old = Cell(Row, Col);
        const std::uint16_t xf = old ? old->XF() : DefaultFormat(Row, Col);
        auto f = TFormulaRecord::CreateFromData(xlr_FORMULA, static_cast<std::uint16_t>(size),
                                                static_cast<std::uint16_t>(Row), static_cast<std::uint16_t>(Col), xf,
                                                Value, Options1904);
        // The offset must match the 20 allowed for in size above; a different one would write past
        // the end or leave a gap.
        ps.CopyToPtr(f->Data(), 20);
        rec = std::move(f);
    }
    ReplaceCell(Row, Col, std::move(rec));
}

// Returns empty text for a missing cell, for one that is no formula and for a record too short to
// hold tokens. Otherwise the stored tokens are turned back into text.
std::u16string TCellList::GetFormula(std::int32_t Row, std::int32_t Col) const {
    CheckRowCol(Row, Col);
    const TCellRecord* c = Cell(Row, Col);
    if (!c || c->Id() != xlr_FORMULA || c->DataSize() < FormulaTokensPos) return {};
    return RPNToString(c->Data(), FormulaTokensPos, c->DataSize(), this);
}

// Run once the cells are loaded: formulas that only point at a shared formula get the tokens of
// that formula itself. A formula whose key is not in the table stays as it is.
void TCellList::FixFormulas(const std::vector<std::unique_ptr<TShrFmlaRecord>>& ShrFmlas) {
    if (ShrFmlas.empty()) return;
    // Looked up by key, so opening stays linear in the file however many
    // shared formulas it has; the first of a key wins.
    std::unordered_map<std::uint32_t, const TShrFmlaRecord*> byKey;
    byKey.reserve(ShrFmlas.size());
    for (const auto& s : ShrFmlas) byKey.emplace(s->Key, s.get());
    for (auto& row : FRows) {
        for (std::size_t i = 0; i < row->Count(); ++i) {
            TCellRecord* c = (*row)[i];
            auto* f = c->Id() == xlr_FORMULA ? dynamic_cast<TFormulaRecord*>(c) : nullptr;
            std::uint32_t key = 0;
            // Formulas that hold an array are left alone, as are those with tokens of their own.
            // IsExp fills in key for the lookup below.
            if (!f || f->ArrayRecord() || !f->IsExp(key)) continue;
            if (const auto it = byKey.find(key); it != byKey.end())
                f->MixShared(it->second->Data(), it->second->DataSize());
        }
    }
}

// Adjusts the formulas in place for a change of sheets, without moving any cell. CheckInsertSheet
// is its read-only counterpart and should be run first.
void TCellList::ArrangeInsertSheet(const TSheetInfo& SheetInfo) {
    for (auto& row : FRows)
        for (std::size_t i = 0; i < row->Count(); ++i)
            if (TCellRecord* c = (*row)[i]; c->Id() == xlr_FORMULA && c->DataSize() >= FormulaTokensPos) {
                // The length word gives the size of the token part alone; data may follow the
                // tokens in the record, so DataSize cannot serve as their end.
                const std::int32_t len = GetWord(c->Data(), FormulaLenPos);
                ArrangeTokensCopySheet(c->Data(), FormulaTokensPos, FormulaTokensPos + len, SheetInfo);
            }
}

// The cast doubles as the test for a formula; other records hold no tokens that name anything.
void TCellList::RenumberNames(const TNameRenumbering& Names) {
    for (auto& row : FRows)
        for (std::size_t i = 0; i < row->Count(); ++i)
            if (auto* f = dynamic_cast<TFormulaRecord*>((*row)[i])) f->RenumberNames(Names);
}

// Updates positions and references inside the records, but does not shift the row lists
// themselves. DeleteRows therefore erases its lists before calling this, and InsertAndCopyRows
// adds its lists after it. Negative counts mean deletion: InsColCount -3 becomes a DeleteCols of
// 3.
void TCellList::ArrangeInsertRowsAndCols(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                         std::int32_t InsColCount, const TSheetInfo& SheetInfo) {
    for (auto& row : FRows) row->ArrangeInsertRowsAndCols(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
    if (InsColCount > 0 && FColInfoList)
        FColInfoList->ArrangeInsertCols(InsColPos, InsColCount, SheetInfo);
    else if (InsColCount < 0 && FColInfoList)
        FColInfoList->DeleteCols(InsColPos, -InsColCount, SheetInfo);
}

namespace {

// Each formula cell of the rows, with its row.
template <typename F>
void ForEachFormula(const std::vector<std::unique_ptr<TCellRecordList>>& rows, F&& f) {
    // Shared by the checks, which must see the same formulas that the edits will touch. The index
    // r is the row number, since FRows has an entry for each row up to its end.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TCellRecordList& row = *rows[r];
        for (std::size_t i = 0; i < row.Count(); ++i)
            if (const TCellRecord* c = row[i]; c->Id() == xlr_FORMULA)
                if (const auto* fr = dynamic_cast<const TFormulaRecord*>(c)) f(static_cast<std::int32_t>(r), *fr);
    }
}

}  // namespace

void TCellList::CheckArrangeInsertRowsAndCols(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                              std::int32_t InsColCount, const TSheetInfo& SheetInfo,
                                              bool OwnLines) const {
    const auto gone = [&](std::int32_t line, std::int32_t pos, std::int32_t count) {
        return OwnLines && count < 0 && line >= pos && line < pos - count;
    };
    ForEachFormula(FRows, [&](std::int32_t r, const TFormulaRecord& f) {
        if (gone(r, InsRowPos, InsRowCount) || gone(f.Column(), InsColPos, InsColCount)) return;
        f.CheckInsertRowsAndCols(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
    });
}

// The copies are tried one by one only for the rare formulas whose move can
// depend on the offset; the others fail alike for every copy or not at all.
void TCellList::CheckInsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                       std::int32_t aCount, const TSheetInfo& SheetInfo) const {
    // For rows 2 to 3 copied twice, w is 2 and n is 4: the whole insert counts as one move of n
    // rows.
    const std::int32_t w = LastRow - FirstRow + 1;
    const std::int32_t n = w * aCount;
    ForEachFormula(FRows, [&](std::int32_t r, const TFormulaRecord& f) {
        // The plain move is checked for each formula, also outside the source rows. The result
        // tells whether the copies need a check of their own, and only formulas inside the source
        // block are copied.
        if (!f.CheckInsertRowsAndCols(DestRow, n, 0, 0, SheetInfo) || r < FirstRow || r > LastRow) return;
        // Each k stands for one copied block, shifted by its distance from the source: rows 2 to 3
        // copied twice to row 10 give the offsets 8 and 10.
        for (std::int32_t k = 0; k < aCount; ++k)
            f.CheckCopy(DestRow, n, 0, 0, SheetInfo, DestRow + k * w - FirstRow, 0);
    });
}

void TCellList::CheckInsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol,
                                       std::int32_t aCount, const TSheetInfo& SheetInfo) const {
    // The same scheme as for rows, with the column taken from the record because the walk supplies
    // only the row.
    const std::int32_t w = LastCol - FirstCol + 1;
    const std::int32_t n = w * aCount;
    ForEachFormula(FRows, [&](std::int32_t, const TFormulaRecord& f) {
        const std::int32_t c = f.Column();
        if (!f.CheckInsertRowsAndCols(0, 0, DestCol, n, SheetInfo) || c < FirstCol || c > LastCol) return;
        for (std::int32_t k = 0; k < aCount; ++k)
            f.CheckCopy(0, 0, DestCol, n, SheetInfo, 0, DestCol + k * w - FirstCol);
    });
}

// Goes over the same token span as ArrangeInsertSheet but changes nothing, so an error shows
// before any formula has been altered.
void TCellList::CheckInsertSheet(const TSheetInfo& SheetInfo) const {
    ForEachFormula(FRows, [&](std::int32_t, const TFormulaRecord& f) {
        if (f.DataSize() < FormulaTokensPos) return;
        CheckTokensCopySheet(f.Data(), FormulaTokensPos, FormulaTokensPos + GetWord(f.Data(), FormulaLenPos),
                             SheetInfo);
    });
}

// Checks whether the cells themselves can move, where the formula checks deal with references.
// Deleted lines are skipped, since their cells get no new position.
void TCellList::CheckCellPositions(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                   std::int32_t InsColCount, const TSheetInfo& SheetInfo) const {
    // Cells move only on the sheet being edited. For another sheet, or when no sheet is given,
    // there is nothing to check.
    if (SheetInfo.InsSheet < 0 || SheetInfo.FormulaSheet != SheetInfo.InsSheet) return;
    const auto gone = [](std::int32_t line, std::int32_t pos, std::int32_t count) {
        return count < 0 && line >= pos && line < pos - count;
    };
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        if (gone(static_cast<std::int32_t>(r), InsRowPos, InsRowCount)) continue;
        const TCellRecordList& row = *FRows[r];
        for (std::size_t i = 0; i < row.Count(); ++i)
            if (!gone(row[i]->Column(), InsColPos, InsColCount))
                row[i]->CheckArrangePosition(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
    }
}

void TCellList::CheckArraysWhole(std::int32_t First, std::int32_t Last, bool UseCols) const {
    ForEachFormula(FRows, [&](std::int32_t, const TFormulaRecord& f) {
        const TArrayRecord* a = f.ArrayRecord();
        if (!a || !a->HasRange()) return;
        const std::int32_t lo = UseCols ? a->FirstCol() : a->FirstRow();
        const std::int32_t hi = UseCols ? a->LastCol() : a->LastRow();
        if (hi < First || lo > Last || (lo >= First && hi <= Last)) return;
        RaiseExcel(ErrPartOfArray, ArrayRangeText(*a));
    });
}

// Guards the setters: one cell of a larger array cannot be changed alone, and the message names
// the whole range.
void TCellList::CheckNotInArray(const TCellRecord* Old, std::int32_t Row, std::int32_t Col) const {
    if (const TArrayRecord* a = ArrayOver(Old, Row, Col)) RaiseExcel(ErrCellOfArray, ArrayRangeText(*a));
}

// Finds the array of several cells that covers a position, or nullptr. An array of a single cell
// counts as none, so that cell can be overwritten like any other.
const TArrayRecord* TCellList::ArrayOver(const TCellRecord* Old, std::int32_t Row, std::int32_t Col) const {
    const auto* f = Old && Old->Id() == xlr_FORMULA ? dynamic_cast<const TFormulaRecord*>(Old) : nullptr;
    if (!f) return nullptr;
    const TArrayRecord* a = f->ArrayRecord();
    // The other cells of an array point at its top-left cell, whose record
    // holds it.
    if (!a && f->TokenSize() >= 5 && f->Data()[FormulaTokensPos] == ptgExpOfCell) {
        // The token is one byte followed by two words, row then column, which is why at least 5
        // bytes are required above. If there is no formula at that place, the cast gives null and
        // no array is found.
        const auto* top = dynamic_cast<const TFormulaRecord*>(
            Cell(GetWord(f->Data(), FormulaTokensPos + 1), GetWord(f->Data(), FormulaTokensPos + 3)));
        a = top ? top->ArrayRecord() : nullptr;
    }
    if (!a || !a->HasRange()) return nullptr;
    // The range is tested as well as the pointer, so a cell that refers to an array whose range
    // does not include it is not held back.
    const bool inside = Row >= a->FirstRow() && Row <= a->LastRow() && Col >= a->FirstCol() && Col <= a->LastCol();
    const bool oneCell = a->FirstRow() == a->LastRow() && a->FirstCol() == a->LastCol();
    return inside && !oneCell ? a : nullptr;
}

// Used when several cells are written together: an array may be overwritten only as a whole. H2:I6
// has 5 rows by 2 columns, so 9 cells written raise and 10 pass.
void TCellList::CheckArrayWritten(const TArrayRecord& Array, std::size_t Written) const {
    const auto area = static_cast<std::size_t>(Array.LastRow() - Array.FirstRow() + 1) *
                      static_cast<std::size_t>(Array.LastCol() - Array.FirstCol() + 1);
    if (Written < area) RaiseExcel(ErrCellOfArray, ArrayRangeText(Array));
}

void TCellList::DropArray(const TArrayRecord& Array) {
    // The cells are found first: the top-left one holds the array.
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    // The address is compared, not the range, so only cells that lead to this very array are
    // collected.
    for (std::int32_t r = Array.FirstRow(); r <= Array.LastRow(); ++r)
        for (std::int32_t c = Array.FirstCol(); c <= Array.LastCol(); ++c)
            if (ArrayOver(Cell(r, c), r, c) == &Array) cells.emplace_back(r, c);
    // Replacing the top-left cell may destroy Array, so it is not used from here on. Each cell
    // becomes a blank one and keeps its own format.
    for (const auto& [r, c] : cells)
        ReplaceCell(r, c,
                    TBlankRecord::CreateFromData(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c),
                                                 Cell(r, c)->XF()));
}

// Only the end is trimmed. An empty list between filled rows must stay, because it holds the row
// number of those after it.
void TCellList::TrimEmptyRows() {
    while (!FRows.empty() && FRows.back()->Count() == 0) FRows.pop_back();
}

std::int32_t TCellList::LastUsedRow() const {
    // The index is lowered right after the comparison, so the unsigned loop ends at row 0 without
    // wrapping.
    for (std::size_t r = FRows.size(); r-- > 0;)
        if (FRows[r]->Count() > 0) return static_cast<std::int32_t>(r);
    // Tells an empty sheet apart from one whose last used row is 0.
    return -1;
}

// Looks at each cell instead of the last of a row, so it needs no sorted rows. The result is -1
// when there are no cells.
std::int32_t TCellList::LastUsedCol() const {
    std::int32_t last = -1;
    for (const auto& row : FRows)
        for (std::size_t i = 0; i < row->Count(); ++i) last = std::max<std::int32_t>(last, (*row)[i]->Column());
    return last;
}

// Each edit moves the row lists once, however many rows it spans.
void TCellList::DeleteRows(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo) {
    // The deleted lists go first, so their formulas are not adjusted in vain and the later rows
    // take their new index. A deletion past the last list erases nothing, but the references are
    // still adjusted below.
    if (aCount > 0 && static_cast<std::size_t>(aRow) < FRows.size()) {
        const std::size_t last =
            std::min(FRows.size(), static_cast<std::size_t>(aRow) + static_cast<std::size_t>(aCount));
        // Cutting the range off at the end of FRows allows a count that reaches past the last row.
        FRows.erase(FRows.begin() + aRow, FRows.begin() + static_cast<std::ptrdiff_t>(last));
    }
    ArrangeInsertRowsAndCols(aRow, -aCount, 0, 0, SheetInfo);
    TrimEmptyRows();
}

void TCellList::DeleteCols(std::int32_t aCol, std::int32_t aCount, const TSheetInfo& SheetInfo) {
    for (auto& row : FRows) {
        std::size_t first = 0, last = 0;
        // Find leaves the first place at or after the column when there is no cell in it. For
        // cells in columns 1, 3, 4 and 7, deleting 2 columns from 3 gives first 1 and last 3, so
        // two cells go.
        row->Find(aCol, first);
        row->Find(aCol + aCount, last);
        if (last > first) row->DeleteRange(first, last - first);
    }
    // Runs after the cells are gone: those behind the gap move left, as from column 7 to 5 when
    // two are deleted, and the formulas follow.
    ArrangeInsertRowsAndCols(0, 0, aCol, -aCount, SheetInfo);
    TrimEmptyRows();
}

// The copies are made before the insert, from the source as it stands:
// their relative references keep the distances they had there, wherever the
// destination lies (taken after the insert, a copy above its source would
// land every reference the insert leaves alone one block too far).
std::unique_ptr<TCellRecord> TCellList::InsertedCopy(const TCellRecord& Source, std::int32_t InsRowPos,
                                                     std::int32_t InsRowCount, std::int32_t InsColPos,
                                                     std::int32_t InsColCount, const TSheetInfo& SheetInfo,
                                                     std::int32_t RowOffset, std::int32_t ColOffset) {
    // The source stays untouched. A formula copy takes the insert and its own offset in a single
    // step, as it will not be there when the insert is applied to the sheet; other cells only need
    // the new position.
    auto copy = CopyCell(Source);
    if (auto* f = copy->Id() == xlr_FORMULA ? dynamic_cast<TFormulaRecord*>(copy.get()) : nullptr)
        f->ArrangeInsertedCopy(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo, RowOffset, ColOffset);
    else
        copy->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    return copy;
}

void TCellList::InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                  std::int32_t aCount, const TSheetInfo& SheetInfo, bool OnlyFormulas) {
    // The number of rows in the source block times the number of copies gives the rows inserted at
    // DestRow.
    const std::int32_t w = LastRow - FirstRow + 1;
    const std::int32_t n = w * aCount;
    std::vector<std::unique_ptr<TCellRecordList>> made;
    made.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(aCount));
    for (std::int32_t k = 0; k < aCount; ++k) {
        for (std::int32_t r = FirstRow; r <= LastRow; ++r) {
            // One list is made for each new row, even an empty one, so the number made so far
            // gives the destination. Rows 2 to 3 copied twice to row 10 land in 10, 11, 12 and 13.
            const std::int32_t dest = DestRow + static_cast<std::int32_t>(made.size());
            auto list = std::make_unique<TCellRecordList>();
            if (TCellRecordList* src = RowCells(r); src && src->Count() > 0) {
                list->Reserve(src->Count());
                for (std::size_t i = 0; i < src->Count(); ++i)
                    if (!OnlyFormulas || (*src)[i]->Id() == xlr_FORMULA)
                        list->Add(InsertedCopy(*(*src)[i], DestRow, n, 0, 0, SheetInfo, dest - r, 0));
            }
            made.push_back(std::move(list));
        }
    }
    // Then the insert, and the copies go in with one move of the rows after
    // them.
    ArrangeInsertRowsAndCols(DestRow, n, 0, 0, SheetInfo);
    // A destination past the last list needs empty ones up to it, or the insert below would put
    // the copies at too low a row.
    if (FRows.size() < static_cast<std::size_t>(DestRow)) {
        FRows.reserve(static_cast<std::size_t>(DestRow) + made.size());
        while (FRows.size() < static_cast<std::size_t>(DestRow)) FRows.push_back(std::make_unique<TCellRecordList>());
    }
    // The copies join only after the sheet was adjusted, as they already account for the insert
    // and would otherwise be moved twice.
    FRows.insert(FRows.begin() + DestRow, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    TrimEmptyRows();
}

void TCellList::InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol,
                                  std::int32_t aCount, const TSheetInfo& SheetInfo, bool OnlyFormulas) {
    const std::int32_t w = LastCol - FirstCol + 1;
    const std::int32_t n = w * aCount;
    // Row by row, the copies in column order, made before the insert as
    // the rows' are.
    std::vector<std::pair<std::size_t, std::vector<std::unique_ptr<TBaseRecord>>>> made;
    // Rows without cells in the source columns are passed over, so the row number is stored with
    // each group of copies.
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        TCellRecordList& row = *FRows[r];
        if (row.Count() == 0) continue;
        std::size_t from = 0, to = 0;
        // Two searches bound the source cells: from is the first at or after FirstCol, to the
        // first beyond LastCol.
        row.Find(FirstCol, from);
        row.Find(LastCol + 1, to);
        if (to <= from) continue;
        std::vector<std::unique_ptr<TBaseRecord>> copies;
        // Blocks form the outer loop, which yields the copies by rising column: columns 1 and 2
        // copied twice to 5 give 5, 6, 7, 8.
        for (std::int32_t k = 0; k < aCount; ++k)
            for (std::size_t i = from; i < to; ++i) {
                const TCellRecord& src = *row[i];
                if (OnlyFormulas && src.Id() != xlr_FORMULA) continue;
                copies.push_back(InsertedCopy(src, 0, 0, DestCol, n, SheetInfo, 0, DestCol + k * w - FirstCol));
            }
        if (!copies.empty()) made.emplace_back(r, std::move(copies));
    }
    ArrangeInsertRowsAndCols(0, 0, DestCol, n, SheetInfo);
    for (auto& [r, copies] : made) {
        TCellRecordList& row = *FRows[r];
        // Any cell still in the destination columns is removed before the copies enter at the same
        // place, so no column holds two cells and the row stays sorted.
        std::size_t at = 0, end = 0;
        row.Find(DestCol, at);
        row.Find(DestCol + n, end);
        if (end > at) row.DeleteRange(at, end - at);
        row.InsertRange(at, std::move(copies));
    }
    // A source at or right of the destination was itself pushed right by the insert. Columns 5 to
    // 6 copied once to 2 are found at 7 to 8 afterwards, so s is 2.
    const std::int32_t s = FirstCol < DestCol ? 0 : n;
    if (aCount > 0 && FColInfoList) FColInfoList->CopyCols(FirstCol + s, LastCol + s, DestCol, aCount, SheetInfo);
}

// Rows without a list write nothing, and a negative Top starts at row 0.
void TCellList::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    for (std::int32_t r = std::max(CellRange.Top, 0); r <= CellRange.Bottom; ++r)
        if (TCellRecordList* row = RowCells(r)) row->SaveRangeToStream(DataStream, CellRange);
}

// Covers the same rows as SaveRangeToStream, with the same lower limit, and must change along with
// it.
std::int64_t TCellList::TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const {
    std::int64_t size = 0;
    for (std::int32_t r = std::max(CellRange.Top, 0); r <= CellRange.Bottom; ++r)
        if (TCellRecordList* row = RowCells(r)) size += row->TotalRangeSize(CellRange, NeedsRecalc);
    return size;
}

// ---- TCells ----

TCells::TCells(TWorkbookGlobals* aGlobals, TColInfoList* aColInfoList)
    : FRowList(std::make_unique<TRowRecordList>()),
      FCellList(std::make_unique<TCellList>(aGlobals, FRowList.get(), aColInfoList)) {}

TCells::~TCells() = default;

void TCells::Clear() {
    FCellList->Clear();
    FRowList->Clear();
}

// Both lists are copied, as one without the other would lose the bounds and formats of the rows or
// the cells in them.
void TCells::CopyFrom(const TCells& aList) {
    FRowList->CopyFrom(aList.FRowList.get());
    FCellList->CopyFrom(*aList.FCellList);
}

// Splits a record that holds several cells into single ones, so the rest of the code deals with
// one cell per record.
void TCells::AddMultipleCells(TMultipleValueRecord& aRecord) {
    while (!aRecord.Eof()) {
        std::unique_ptr<TCellRecord> one = aRecord.ExtractOneRecord();
        // The row is read before the record is handed over; within the call itself the order of
        // the two arguments would not be certain.
        const std::int32_t row = one->Row();
        FCellList->AddRecord(std::move(one), row);
    }
}

// Every row with cells gets a ROW record, whatever the lengths of the lists:
// a file may leave the ROW records out, or give one a row it has no cells in.
void TCells::FixRows() {
    for (std::size_t r = 0; r < FCellList->Count(); ++r) {
        TCellRecordList* cells = FCellList->RowCells(static_cast<std::int32_t>(r));
        // The last row counts even without cells, so the ROW records reach as far as the cell
        // lists.
        const bool last = r + 1 == FCellList->Count();
        if ((cells && cells->Count() > 0) || last) {
            // An existing ROW record keeps its loaded bounds; they are worked out only for a
            // record made here.
            if (!FRowList->HasRow(static_cast<std::int32_t>(r))) {
                FRowList->AddRow(static_cast<std::int32_t>(r));
                if (cells && cells->Count() > 0) {
                    if (!cells->Sorted()) cells->Sort();
                    TRowRecord& rr = FRowList->EditRow(static_cast<std::int32_t>(r));
                    rr.SetMinCol((*cells)[0]->Column());
                    rr.SetMaxCol(static_cast<std::uint16_t>((*cells)[cells->Count() - 1]->Column() + 1));
                }
            }
        }
    }
}

// Needed after column edits, which shift the cells of many rows at once. Unlike FixRowBounds it
// keeps the ROW record of an empty row, with bounds 0 and 0, so the row's other settings survive.
void TCells::RecalcColBounds() {
    for (std::size_t r = 0; r < FRowList->Count(); ++r) {
        if (!FRowList->HasRow(static_cast<std::int32_t>(r))) continue;
        TRowRecord& rr = FRowList->EditRow(static_cast<std::int32_t>(r));
        TCellRecordList* cells = FCellList->RowCells(static_cast<std::int32_t>(r));
        if (cells && cells->Count() > 0) {
            if (!cells->Sorted()) cells->Sort();
            rr.SetMinCol((*cells)[0]->Column());
            rr.SetMaxCol(static_cast<std::uint16_t>((*cells)[cells->Count() - 1]->Column() + 1));
        } else {
            rr.SetMinCol(0);
            rr.SetMaxCol(0);
        }
    }
}

// To be called before the edit: it raises if a ROW record or a cell could not move, and changes
// nothing.
void TCells::CheckArrangeInsertRowsAndCols(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                           std::int32_t InsColCount, const TSheetInfo& SheetInfo) const {
    if (InsRowCount != 0) {
        // The ROW records behind the edited rows move; those an insert
        // pushes off the sheet go instead.
        const std::int64_t from = InsRowCount < 0 ? static_cast<std::int64_t>(InsRowPos) - InsRowCount : InsRowPos;
        // Deleting 2 rows at 5 starts the check at row 7. Inserting 3 rows leaves out the last 3
        // rows of the sheet, which have no place to move to.
        const std::int64_t to = InsRowCount > 0
                                    ? std::min<std::int64_t>(FRowList->Count(), MaxRecordRow + 1 - InsRowCount)
                                    : static_cast<std::int64_t>(FRowList->Count());
        for (std::int64_t r = from; r < to; ++r)
            if (FRowList->HasRow(static_cast<std::int32_t>(r)))
                FRowList->Row(static_cast<std::int32_t>(r))
                    .CheckArrangePosition(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
    }
    FCellList->CheckCellPositions(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
}

// ROW records and cells take the same edit, one after the other, so a row number means the same
// row in both lists again at the end.
void TCells::InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                               const TSheetInfo& SheetInfo, bool OnlyFormulas) {
    FRowList->InsertAndCopyRows(FirstRow, LastRow, DestRow, aCount, SheetInfo);
    FCellList->InsertAndCopyRows(FirstRow, LastRow, DestRow, aCount, SheetInfo, OnlyFormulas);
}

// ROW records have no column position to move, but their bounds go stale when cells shift, so they
// are recomputed last.
void TCells::InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aCount,
                               const TSheetInfo& SheetInfo, bool OnlyFormulas) {
    FCellList->InsertAndCopyCols(FirstCol, LastCol, DestCol, aCount, SheetInfo, OnlyFormulas);
    RecalcColBounds();
}

void TCells::DeleteRows(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo) {
    FRowList->DeleteRows(aRow, aCount, SheetInfo);
    FCellList->DeleteRows(aRow, aCount, SheetInfo);
}

void TCells::DeleteCols(std::int32_t aCol, std::int32_t aCount, const TSheetInfo& SheetInfo) {
    FCellList->DeleteCols(aCol, aCount, SheetInfo);
    RecalcColBounds();
}

void TCells::ArrangeInsertRowsAndCols(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                      std::int32_t InsColCount, const TSheetInfo& SheetInfo) {
    FRowList->ArrangeInsertRowsAndCols(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
    FCellList->ArrangeInsertRowsAndCols(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
}

// Always starts at column 0; the other three sides come from the data. Cell lists may be sorted on
// the way, although the method is const.
TXlsCellRange TCells::UsedRange() const {
    // Rows with a ROW record or with cells: cells above (or below) every ROW
    // record are saved too.
    const std::size_t rows = std::max(FRowList->Count(), FCellList->Count());
    // Top starts beyond Bottom, so a sheet with no used row comes back as an empty range: with no
    // rows at all, Top is 0 and Bottom -1.
    TXlsCellRange r{0, static_cast<std::int32_t>(rows), 0, static_cast<std::int32_t>(rows) - 1};
    for (std::size_t i = 0; i < rows; ++i) {
        const TCellRecordList* cells = FCellList->RowCells(static_cast<std::int32_t>(i));
        if (FRowList->HasRow(static_cast<std::int32_t>(i)) || (cells && cells->Count() > 0)) {
            r.Top = static_cast<std::int32_t>(i);
            break;
        }
    }
    std::int32_t maxCol = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        if (FRowList->HasRow(static_cast<std::int32_t>(i)))
            maxCol = std::max<std::int32_t>(maxCol, FRowList->Row(static_cast<std::int32_t>(i)).MaxCol());
        // A loaded row whose stored bounds are short still keeps its cells.
        if (TCellRecordList* cells = FCellList->RowCells(static_cast<std::int32_t>(i)); cells && cells->Count() > 0) {
            if (!cells->Sorted()) cells->Sort();
            maxCol = std::max<std::int32_t>(maxCol, (*cells)[cells->Count() - 1]->Column() + 1);
        }
    }
    // The bounds gathered are one past the last column, hence the 1 taken off. The lower limit
    // keeps Right at 0 for rows without cells.
    r.Right = std::max(maxCol - 1, 0);
    return r;
}

// Writes the DIMENSIONS record, then the rows. Its upper row and column are exclusive, so a range
// ending at row 9 is written as 10.
void TCells::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    DataStream.Write16(xlr_DIMENSIONS);
    DataStream.Write16(DimensionsRecSize);
    DataStream.Write32(static_cast<std::uint32_t>(std::max(CellRange.Top, 0)));
    DataStream.Write32(static_cast<std::uint32_t>(CellRange.Bottom + 1));
    DataStream.Write16(static_cast<std::uint16_t>(CellRange.Left));
    DataStream.Write16(static_cast<std::uint16_t>(CellRange.Right + 1));
    DataStream.Write16(0);
    // Rows go out in blocks: first the ROW records of a block, then its cells, then the next
    // block. Readers of the format expect this grouping, and the last block is cut at Bottom.
    for (std::int32_t top = std::max(CellRange.Top, 0); top <= CellRange.Bottom; top += RowBlockSize) {
        const std::int32_t bottom = std::min(top + RowBlockSize - 1, CellRange.Bottom);
        for (std::int32_t r = top; r <= bottom; ++r)
            if (FRowList->HasRow(r)) FRowList->Row(r).SaveRangeToStream(DataStream, CellRange.Left, CellRange.Right);
        FCellList->SaveRangeToStream(DataStream, TXlsCellRange{CellRange.Left, top, CellRange.Right, bottom});
    }
}

// The 4 is the header of the DIMENSIONS record, a word each for its type and size. The sum must
// match what SaveRangeToStream writes.
std::int64_t TCells::TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const {
    return 4 + DimensionsRecSize + FRowList->TotalRangeSize(CellRange, NeedsRecalc) +
           FCellList->TotalRangeSize(CellRange, NeedsRecalc);
}

// ---- TRangeList ----

void TRangeList::CopyFrom(const TRangeList& aRangeList) {
    // Entries are copied, not shared, and added after those already present.
    for (const auto& e : aRangeList.FList) FList.push_back(TRangeEntry::CopyTo(e.get()));
}

// With UseCols the row parameters hold column numbers, so one method serves both directions.
void TRangeList::InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                         std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    for (auto& e : FList) e->InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aCount, SheetInfo, UseCols);
}

void TRangeList::DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    for (auto& e : FList) e->DeleteRowsOrCols(aRow, aCount, SheetInfo, UseCols);
}

// The read-only pass over the entries, meant to run before they are changed, so that an error in a
// later entry does not leave earlier ones already moved.
void TRangeList::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                               std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    for (const auto& e : FList) e->CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TRangeList::SaveToStream(TXlsStream& DataStream) const {
    for (const auto& e : FList) e->SaveToStream(DataStream);
}

void TRangeList::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    for (const auto& e : FList) e->SaveRangeToStream(DataStream, CellRange);
}

std::int64_t TRangeList::TotalSize() const {
    std::int64_t size = 0;
    for (const auto& e : FList) size += e->TotalSize();
    return size;
}

// Counterpart of SaveRangeToStream, as TotalSize is of SaveToStream; a size from one pair does not
// fit the output of the other.
std::int64_t TRangeList::TotalRangeSize(const TXlsCellRange& CellRange) const {
    std::int64_t size = 0;
    for (const auto& e : FList) size += e->TotalRangeSize(CellRange);
    return size;
}

}  // namespace qor
