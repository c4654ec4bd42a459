/*
 * Loads the globals section of an XLS workbook stream, keeps it in step with edits to sheets,
 * rows, columns and defined names, and writes it back. LoadFromStream sorts records into typed
 * lists; the rest stay in FMiscRecords, into which several raw member pointers point. Sheet order,
 * references and defined names depend on one another through sheet indexes, so an insertion or
 * deletion updates the sheet list first, then the references, then the names. The Check methods
 * are const and meant to run before such an edit, which changes things step by step and undoes
 * nothing when a step raises.
 */
#include "spreadsheet/records/WorkbookGlobals.h"

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/HyperLinks.h"
#include "spreadsheet/records/RecordString.h"

namespace qor {

// ---- Records of this layer ----

TBoundSheetRecord::TBoundSheetRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // The fixed part takes 8 bytes: stream offset (4), option flags (2), character count (1) and
    // character width flag (1). Testing it first keeps the two reads below inside the data.
    if (DataSize() < 8) RaiseExcel(ErrInvalidRecordId, aId);
    const std::size_t len = Data()[6];
    // Bit 0 of the width flag means two bytes per character. A wide name of 5 characters needs 8 +
    // 10 = 18 bytes, a narrow one 13.
    const std::size_t chars = (Data()[7] & 1) ? 2 * len : len;
    if (8 + chars > DataSize()) RaiseExcel(ErrInvalidRecordId, aId);
}

std::unique_ptr<TBoundSheetRecord> TBoundSheetRecord::CreateNew(std::uint16_t aOptionFlags, std::u16string_view aName) {
    // Eight zero bytes describe an empty narrow name, so they pass the constructor's checks; the
    // flags and the name are then filled in by the setters.
    auto r = std::make_unique<TBoundSheetRecord>(xlr_BOUNDSHEET, TRecordData(8, 0));
    r->SetOptionFlags(aOptionFlags);
    r->SetSheetName(aName);
    return r;
}

std::u16string TBoundSheetRecord::SheetName() const {
    // The constructor has checked that the counted characters lie within the data, and
    // SetSheetName writes a matching count, so the loops need no further bounds test.
    const std::size_t len = Data()[6];
    std::u16string s;
    if (Data()[7] & 1) {
        for (std::size_t i = 0; i < len; ++i) s += static_cast<char16_t>(GetWord(Data(), 8 + 2 * i));
    } else {
        for (std::size_t i = 0; i < len; ++i) s += static_cast<char16_t>(Data()[8 + i]);
    }
    return s;
}

void TBoundSheetRecord::SetSheetName(std::u16string_view aName) {
    // The count is stored in one byte; a longer name would wrap around, 256 characters becoming 0.
    if (aName.size() > 255) throw EExcelException(ErrInvalidStringRecord);
    // Only the offset and the option flags are kept. Count, width flag and characters are built
    // anew, because the new name may differ in length and in width.
    TRecordData d(Data(), Data() + 6);
    const bool wide = IsWide(aName);
    d.push_back(static_cast<std::uint8_t>(aName.size()));
    d.push_back(wide ? 1 : 0);
    for (char16_t c : aName) {
        // Low byte first, as the format stores words: the character 0x0416 is written as 0x16,
        // 0x04. A narrow name stores the low byte alone.
        d.push_back(static_cast<std::uint8_t>(c));
        if (wide) d.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    SetData(std::move(d));
}

// ---- TBoundSheetList ----

void TBoundSheetList::Add(std::unique_ptr<TBoundSheetRecord> aRecord) { FBoundSheets.Add(std::move(aRecord)); }

// A loaded name that another sheet has already, in any case, is made unique
// as other programs do on load: formulas could never reach that sheet. The
// names are taken all at once, so that a new name is none that a later sheet
// has; formulas name sheets by their index and follow the new names.
void TBoundSheetList::NameLoadedSheets() {
    std::vector<std::u16string> names;
    names.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i) names.push_back((*this)[i]->SheetName());
    // Add stores records without entering their names in FSheetNames, so the name list is built
    // here from nothing. Skipping this call after a load would leave later insertions unaware of
    // the loaded names.
    FSheetNames.Clear();
    const std::vector<std::u16string> unique = FSheetNames.AddLoadedNames(names);
    for (std::size_t i = 0; i < Count(); ++i) {
        if (unique[i] == names[i]) continue;
        TBoundSheetRecord* r = (*this)[i];
        // The name changes inside a record the list already holds, so the list is told the
        // difference in size. A narrow name that grows by two characters gives 2.
        const std::int64_t before = r->TotalSize();
        r->SetSheetName(unique[i]);
        FBoundSheets.AdaptSize(r->TotalSize() - before);
    }
}

void TBoundSheetList::InsertSheet(std::int32_t BeforeSheet, std::uint16_t OptionFlags, std::u16string_view SheetName) {
    // The name list settles the final name and reserves it; the record must be made from the
    // returned name, not from the one passed in.
    const std::u16string name = FSheetNames.AddNumberedName(SheetName);
    FBoundSheets.Insert(static_cast<std::size_t>(BeforeSheet), TBoundSheetRecord::CreateNew(OptionFlags, name));
}

void TBoundSheetList::InsertSheets(std::int32_t BeforeSheet, std::uint16_t OptionFlags, std::u16string_view SheetName,
                                   std::int32_t Count) {
    if (Count <= 0) return;
    std::vector<std::unique_ptr<TBaseRecord>> made;
    // All names are taken in one call and the records are made in the same order, so the first new
    // sheet gets the first name returned.
    for (const std::u16string& name : FSheetNames.AddNumberedNames(SheetName, static_cast<std::size_t>(Count)))
        made.push_back(TBoundSheetRecord::CreateNew(OptionFlags, name));
    FBoundSheets.InsertRange(static_cast<std::size_t>(BeforeSheet), std::move(made));
}

void TBoundSheetList::DeleteSheets(std::int32_t SheetIndex, std::int32_t Count) {
    if (Count <= 0) return;
    CheckIndex(SheetIndex);
    // Since the sheets are consecutive, testing the first and the last covers the range. With 5
    // sheets, index 3 and count 3, the last is 5 and is refused.
    CheckIndex(SheetIndex + Count - 1);
    // The names are read from the records, so they have to be gathered and released from
    // FSheetNames before the records are deleted.
    std::vector<std::u16string> names;
    names.reserve(static_cast<std::size_t>(Count));
    for (std::size_t k = 0; k < static_cast<std::size_t>(Count); ++k)
        names.push_back((*this)[static_cast<std::size_t>(SheetIndex) + k]->SheetName());
    FSheetNames.DeleteSheets(names);
    FBoundSheets.DeleteRange(static_cast<std::size_t>(SheetIndex), static_cast<std::size_t>(Count));
}

void TBoundSheetList::DeleteSheet(std::int32_t SheetIndex) {
    CheckIndex(SheetIndex);
    // The name comes from the record, hence this order: after the deletion the same index would
    // give the next sheet or none.
    FSheetNames.DeleteSheet((*this)[static_cast<std::size_t>(SheetIndex)]->SheetName());
    FBoundSheets.Delete(static_cast<std::size_t>(SheetIndex));
}

void TBoundSheetList::Rename(std::int32_t SheetIndex, std::u16string_view NewName) {
    CheckIndex(SheetIndex);
    TBoundSheetRecord* r = (*this)[static_cast<std::size_t>(SheetIndex)];
    const std::u16string valid = TSheetNameList::MakeValidSheetName(NewName);
    // Readers of the format refuse a sheet name that starts or ends with an
    // apostrophe: formulas quote sheet names with it.
    if (valid.empty() || valid.front() == u'\'' || valid.back() == u'\'') RaiseExcel(ErrInvalidSheetName, NewName);
    // The record still holds the old name here, which tells FSheetNames what entry to change.
    // Setting the record's name first would lose it.
    FSheetNames.Rename(r->SheetName(), valid);
    const std::int64_t before = r->TotalSize();
    r->SetSheetName(valid);
    FBoundSheets.AdaptSize(r->TotalSize() - before);
}

void TBoundSheetList::Clear() {
    FSheetNames.Clear();
    FBoundSheets.Clear();
}

void TBoundSheetList::CheckIndex(std::int32_t SheetIndex) const {
    // An empty list refuses every index and reports -1 as the upper bound.
    if (SheetIndex < 0 || static_cast<std::size_t>(SheetIndex) >= Count())
        RaiseExcel(ErrInvalidSheetNo, SheetIndex, 0, static_cast<std::int64_t>(Count()) - 1);
}

void TBoundSheetList::SaveRangeToStream(TXlsStream& DataStream, std::int32_t SheetIndex) const {
    CheckIndex(SheetIndex);
    (*this)[static_cast<std::size_t>(SheetIndex)]->SaveToStream(DataStream);
}

// Counts the one record that SaveRangeToStream writes for the same index; the two have to change
// together.
std::int64_t TBoundSheetList::TotalRangeSize(std::int32_t SheetIndex) const {
    CheckIndex(SheetIndex);
    return (*this)[static_cast<std::size_t>(SheetIndex)]->TotalSize();
}

// ---- TWorkbookGlobals ----

TWorkbookGlobals::TWorkbookGlobals()
    : FSST(std::make_unique<TSST>()),
      FReferences(std::make_unique<TReferences>()),
      FMiscRecords(std::make_unique<TBaseRecordList>()),
      FNames(std::make_unique<TNameRecordList>()),
      FXF(std::make_unique<TXFRecordList>()),
      FFonts(std::make_unique<TFontRecordList>()),
      FFormats(std::make_unique<TFormatRecordList>()) {}

TWorkbookGlobals::~TWorkbookGlobals() = default;

void TWorkbookGlobals::Clear() {
    TBaseSection::Clear();
    FSST->Clear();
    FReferences->Clear();
    FBoundSheets.Clear();
    FMiscRecords->Clear();
    FNames->Clear();
    FXF->Clear();
    FFonts->Clear();
    FFormats->Clear();
    FDrawingGroup.Clear();
    // These five pointers do not own anything: they point to records held by FMiscRecords, which
    // has just been cleared, and would dangle if kept. FPaletteIndex is a position in that same
    // list, so it starts again too.
    FWindow1 = nullptr;
    F1904 = nullptr;
    FBookBool = nullptr;
    FPrecision = nullptr;
    FPaletteCache = nullptr;
    FPaletteIndex = 0;
    FHasMacro = false;
    FIsXltTemplate = false;
    FCodeName.clear();
}

void TWorkbookGlobals::LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader,
                                      std::unique_ptr<TBOFRecord> First, TSST*) {
    // Loading replaces the earlier contents. If a record raises further down, what was read so far
    // stays in the lists.
    Clear();
    bool xfSeen = false, fontSeen = false, formatSeen = false;
    for (;;) {
        std::unique_ptr<TBaseRecord> r = LoadRecord(DataStream, RecordHeader);
        const std::uint16_t id = r->Id();
        // The first XF, FONT or FORMAT record leaves a placeholder in FMiscRecords that stands for
        // the whole typed list. Write has no call of its own for these lists; the placeholder
        // marks where they go among the other records. The flags keep it to one placeholder per
        // list.
        if (id == xlr_XF && !xfSeen) {
            FMiscRecords->Add(TSubListRecord::CreateAndAssign(FXF.get()));
            xfSeen = true;
        } else if (id == xlr_FONT && !fontSeen) {
            FMiscRecords->Add(TSubListRecord::CreateAndAssign(FFonts.get()));
            fontSeen = true;
        } else if (id == xlr_FORMAT && !formatSeen) {
            FMiscRecords->Add(TSubListRecord::CreateAndAssign(FFormats.get()));
            formatSeen = true;
        }
        // Remembers where SetColorPalette may insert a PALETTE record when the file has none. The
        // position is taken again at each XF or STYLE record, so the last one decides.
        if (id == xlr_XF || id == xlr_STYLE) FPaletteIndex = FMiscRecords->Count();
        // The pointer stays good when the record moves into FMiscRecords below, since only its
        // ownership changes hands. With several PALETTE records the last one is used.
        if (auto* p = dynamic_cast<TPaletteRecord*>(r.get())) FPaletteCache = p;
        if (dynamic_cast<TObProjRecord*>(r.get())) FHasMacro = true;
        if (auto* c = dynamic_cast<TCodeNameRecord*>(r.get())) FCodeName = c->SheetName();
        // The section's own BOF was read by the caller and arrives as First, so another one before
        // EOF means a broken section.
        if (dynamic_cast<TBOFRecord*>(r.get())) throw EExcelException(ErrExcelInvalid);

        // Such a record is dropped here and is therefore not written back on saving.
        if (dynamic_cast<TIgnoreRecord*>(r.get())) continue;
        if (dynamic_cast<TDrawingGroupRecord*>(r.get())) {
            // Reads the drawing group records that follow by itself.
            FDrawingGroup.LoadFromStream(DataStream, RecordHeader, std::move(r));
        } else if (auto* b = dynamic_cast<TBoundSheetRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FBoundSheets.Add(std::unique_ptr<TBoundSheetRecord>(b));
        } else if (dynamic_cast<TNameRecord*>(r.get())) {
            // File order is kept because formulas refer to a name by its position in this list;
            // see NamesLeaving for what happens when positions change.
            FNames->Add(std::move(r));
        } else if (auto* xf = dynamic_cast<TXFRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FXF->Add(std::unique_ptr<TXFRecord>(xf));
        } else if (auto* font = dynamic_cast<TFontRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FFonts->Add(std::unique_ptr<TFontRecord>(font));
        } else if (auto* fmt = dynamic_cast<TFormatRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FFormats->Add(std::unique_ptr<TFormatRecord>(fmt));
        } else if (auto* eof = dynamic_cast<TEOFRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FEOF.reset(eof);
            // Only at EOF are all sheets known, which the naming needs in order to avoid names
            // that later sheets hold.
            FBoundSheets.NameLoadedSheets();
            break;
        } else if (auto* sst = dynamic_cast<TSSTRecord*>(r.get())) {
            FSST->Load(*sst);
        } else if (auto* sb = dynamic_cast<TSupBookRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FReferences->AddSupBook(std::unique_ptr<TSupBookRecord>(sb));
        } else if (auto* en = dynamic_cast<TExternNameRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FReferences->AddExternName(std::unique_ptr<TExternNameRecord>(en));
        } else if (auto* xc = dynamic_cast<TExternCacheRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FReferences->AddExternCache(std::unique_ptr<TExternCacheRecord>(xc));
        } else if (dynamic_cast<TExternSheetRecord*>(r.get())) {
            FReferences->AddExternRef(*r);
        } else if (dynamic_cast<TTemplateRecord*>(r.get())) {
            // Just the flag is kept; Write creates a new record from it, so SetIsXltTemplate can
            // switch it either way.
            FIsXltTemplate = true;
        } else {
            // Option records are stored in FMiscRecords like any other and also remembered by
            // pointer for the accessors. Where the file lacks one, its pointer stays null: the
            // getters return false or 0 and the setters do nothing.
            if (auto* w = dynamic_cast<TWindow1Record*>(r.get()))
                FWindow1 = w;
            else if (auto* d = dynamic_cast<T1904Record*>(r.get()))
                F1904 = d;
            else if (auto* bb = dynamic_cast<TBookBoolRecord*>(r.get()))
                FBookBool = bb;
            else if (auto* pr = dynamic_cast<TPrecisionRecord*>(r.get()))
                FPrecision = pr;
            FMiscRecords->Add(std::move(r));
        }
    }
    // Stored only once the loop has reached EOF. A load that raises does not store First.
    FBOF = std::move(First);
}

// A negative OnlySheet writes the whole section; otherwise the sheet list shrinks to that one
// sheet. TotalSize and TotalRangeSize add up the same parts, so a part added here must be added
// there as well.
void TWorkbookGlobals::Write(TXlsStream& DataStream, std::int32_t OnlySheet) const {
    if (!FBOF || !FEOF) throw EExcelException(ErrSectionNotLoaded);
    FBOF->SaveToStream(DataStream);
    if (FIsXltTemplate) TTemplateRecord::SaveNewRecord(DataStream);
    FMiscRecords->SaveToStream(DataStream);
    if (OnlySheet < 0)
        FBoundSheets.SaveToStream(DataStream);
    else
        FBoundSheets.SaveRangeToStream(DataStream, OnlySheet);
    FReferences->SaveToStream(DataStream);
    FNames->SaveToStream(DataStream);
    // A single sheet's range leaves the pictures out.
    if (OnlySheet < 0) FDrawingGroup.SaveToStream(DataStream);
    FSST->SaveToStream(DataStream);
    FEOF->SaveToStream(DataStream);
}

void TWorkbookGlobals::SaveToStream(TXlsStream& DataStream) const { Write(DataStream, -1); }

// The cell range has no influence on the globals; only the sheet index matters.
void TWorkbookGlobals::SaveRangeToStream(TXlsStream& DataStream, std::int32_t SheetIndex, const TXlsCellRange&) const {
    Write(DataStream, SheetIndex);
}

std::int64_t TWorkbookGlobals::TotalSize() const {
    // FXF, FFonts and FFormats are added separately although they are written through their
    // placeholders in FMiscRecords.
    return TBaseSection::TotalSize() + TTemplateRecord::GetSize(FIsXltTemplate) + FSST->TotalSize() +
           FReferences->TotalSize() + FBoundSheets.TotalSize() + FMiscRecords->TotalSize() + FNames->TotalSize() +
           FDrawingGroup.TotalSize() + FXF->TotalSize() + FFonts->TotalSize() + FFormats->TotalSize();
}

std::int64_t TWorkbookGlobals::TotalRangeSize(std::int32_t SheetIndex, const TXlsCellRange& CellRange) const {
    // Differs from TotalSize as Write does for a single sheet: one sheet record instead of all,
    // and no drawing group.
    return TBaseSection::TotalRangeSize(SheetIndex, CellRange) + TTemplateRecord::GetSize(FIsXltTemplate) +
           FSST->TotalSize() + FReferences->TotalSize() + FBoundSheets.TotalRangeSize(SheetIndex) +
           FMiscRecords->TotalSize() + FNames->TotalSize() + FXF->TotalSize() + FFonts->TotalSize() +
           FFormats->TotalSize();
}

std::size_t TWorkbookGlobals::CheckSheet(std::int32_t aSheet) const {
    if (aSheet < 0 || aSheet >= GetSheetCount()) RaiseExcel(ErrInvalidSheetNo, aSheet, 0, GetSheetCount() - 1);
    return static_cast<std::size_t>(aSheet);
}

std::u16string TWorkbookGlobals::GetSheetName(std::int32_t aSheet) const {
    return FBoundSheets[CheckSheet(aSheet)]->SheetName();
}

std::u16string TWorkbookGlobals::DefinedName(std::int32_t aIndex) const {
    // An index outside the list gives an empty name instead of raising, unlike the sheet
    // accessors, which go through CheckSheet.
    if (aIndex < 0 || aIndex >= DefinedNameCount()) return {};
    return (*FNames)[static_cast<std::size_t>(aIndex)]->DisplayName();
}

std::int32_t TWorkbookGlobals::DefinedNameSheet(std::int32_t aIndex) const {
    // A negative sheet also marks a name that belongs to the whole workbook, so -1 alone does not
    // show that the index was out of range.
    if (aIndex < 0 || aIndex >= DefinedNameCount()) return -1;
    return (*FNames)[static_cast<std::size_t>(aIndex)]->RangeSheet();
}

void TWorkbookGlobals::SetSheetName(std::int32_t aSheet, std::u16string_view aName) {
    FBoundSheets.Rename(static_cast<std::int32_t>(CheckSheet(aSheet)), aName);
}

TXlsSheetVisible TWorkbookGlobals::SheetVisible(std::int32_t aSheet) const {
    // The state sits in the two lowest bits, the other bits being separate flags. Both 2 and 3
    // read as very hidden.
    switch (SheetOptionFlags(aSheet) & 3) {
        case 0:
            return TXlsSheetVisible::sv_Visible;
        case 1:
            return TXlsSheetVisible::sv_Hidden;
        default:
            return TXlsSheetVisible::sv_VeryHidden;
    }
}

void TWorkbookGlobals::SetSheetVisible(std::int32_t aSheet, TXlsSheetVisible value) {
    TBoundSheetRecord* r = FBoundSheets[CheckSheet(aSheet)];
    // Clears the two state bits and leaves the rest. The enumerators have the values 0, 1 and 2
    // that the bits need, so their order must stay: flags 0x0101 set to very hidden become 0x0100
    // | 2 = 0x0102.
    r->SetOptionFlags(static_cast<std::uint16_t>((r->OptionFlags() & ~3) | static_cast<std::uint16_t>(value)));
}

void TWorkbookGlobals::SetActiveSheet(std::int32_t value) {
    // The record holds 16-bit values. Without a WINDOW1 record the call has no effect and
    // ActiveSheet goes on returning 0.
    if (FWindow1) FWindow1->SetActiveSheet(static_cast<std::uint16_t>(value));
}

void TWorkbookGlobals::SetFirstSheetVisible(std::int32_t index) {
    if (FWindow1) FWindow1->SetFirstSheetVisible(static_cast<std::uint16_t>(index));
}

std::uint32_t TWorkbookGlobals::ColorPalette(std::int32_t i) const {
    // Entries beyond the end of a short PALETTE record fall through to the standard colours.
    if (FPaletteCache && i >= 0 && i < FPaletteCache->Count()) return FPaletteCache->GetColor(i);
    return TPaletteRecord::StandardPalette(i);
}

void TWorkbookGlobals::SetColorPalette(std::int32_t i, std::uint32_t colour) {
    // Tested before a palette is created, so that a bad index does not add a record to the
    // workbook.
    if (i < 0 || i >= PaletteSize) RaiseExcel(ErrIndexOutBounds, i, "ColorPalette", 0, PaletteSize - 1);
    if (!FPaletteCache) {
        // The new record starts with the standard colours, so the entries that are not set keep
        // the look they had without it.
        auto p = TPaletteRecord::CreateStandard();
        FPaletteCache = p.get();
        // The remembered position is limited to the list's length: 12 in a list of 10 records
        // appends at 10. The raw pointer was taken above because the move empties p.
        FMiscRecords->Insert(std::min(FPaletteIndex, FMiscRecords->Count()), std::move(p));
    }
    FPaletteCache->SetColor(i, colour);
}

TSheetInfo TWorkbookGlobals::MakeSheetInfo(std::int32_t InsSheet, std::int32_t FormulaSheet) const {
    TSheetInfo info;
    info.InsSheet = InsSheet;
    info.FormulaSheet = FormulaSheet;
    TReferences* refs = FReferences.get();
    // The callbacks hold a plain pointer to the references, so the returned value must not be used
    // after these globals are gone.
    info.GetSheet = [refs](std::int32_t r) { return refs->GetSheet(r); };
    info.SetSheet = [refs](std::int32_t s) { return refs->SetSheet(s); };
    info.Names = FNames.get();
    return info;
}

void TWorkbookGlobals::InsertSheets(std::int32_t CopyFrom, std::int32_t BeforeSheet, std::uint16_t OptionFlags,
                                    std::u16string_view Name, std::int32_t SheetCount) {
    // New sheets take consecutive places, so their names read in order.
    FBoundSheets.InsertSheets(BeforeSheet, OptionFlags, Name, SheetCount);
    // The references move before the names are examined, so the source's FormulaSheet below is its
    // index after the insertion. Copying sheet 2 with two new sheets before sheet 1 makes it 4; a
    // source in front of BeforeSheet keeps its index.
    FReferences->InsertSheets(BeforeSheet, SheetCount);
    // A copied sheet gets its own copies of its local names (print area,
    // filter range included) and of the workbook's names that point into it.
    TSheetInfo info = MakeSheetInfo(-1, CopyFrom < BeforeSheet ? CopyFrom : CopyFrom + SheetCount);
    info.Names = nullptr;
    // The copies are appended to the same list. Fixing the count first keeps the loop from
    // visiting them, which would shift sheet indexes that are already final.
    const std::size_t existing = FNames->Count();
    for (std::size_t i = 0; i < existing; ++i) {
        TNameRecord* n = (*FNames)[i];
        // A negative CopyFrom means the new sheets have no source, so no names are copied.
        if (CopyFrom >= 0 && CopiesWithSheet(*n, CopyFrom, info)) {
            for (std::int32_t k = 0; k < SheetCount; ++k) {
                std::unique_ptr<TBaseRecord> copy = n->CopyTo();
                // Copy k belongs to the k-th new sheet: inserting two sheets before 3 gives one
                // copy for sheet 3 and one for sheet 4.
                info.InsSheet = BeforeSheet + k;
                static_cast<TNameRecord*>(copy.get())->ArrangeCopySheet(info);
                FNames->Add(std::move(copy));
            }
        }
        // Runs for copied and uncopied names alike, and only after the copying: CopiesWithSheet
        // compares the name's own sheet with CopyFrom, the index before the insertion.
        n->ArrangeInsertSheets(BeforeSheet, SheetCount);
    }
}

bool TWorkbookGlobals::CopiesWithSheet(const TNameRecord& Name, std::int32_t CopyFrom, const TSheetInfo& Info) const {
    // The two tests use different indexes. A local name is compared with CopyFrom, while a
    // workbook name is resolved through the references and compared with Info.FormulaSheet, which
    // InsertSheets has already shifted.
    if (Name.RangeSheet() >= 0) return Name.RangeSheet() == CopyFrom;
    return Name.RefersToSheet(Info.GetSheet) == Info.FormulaSheet;
}

void TWorkbookGlobals::CheckInsertSheets(std::int32_t BeforeSheet, std::int32_t SheetCount) const {
    // The same refusal as in DeleteSheets, raised here before any change.
    if (SheetCount < 0 && FHasMacro) throw EExcelException(ErrCantDeleteSheetWithMacros);
    FReferences->CheckInsertSheets(BeforeSheet, SheetCount);
    // The names of deleted sheets leave with them; every other name's own
    // sheet index moves, a damaged one (past the last sheet) refusing.
    for (std::size_t i = 0; i < FNames->Count(); ++i) {
        const TNameRecord* n = (*FNames)[i];
        // With a negative count the deleted sheets run from BeforeSheet to BeforeSheet -
        // SheetCount - 1: position 3 and count -2 cover sheets 3 and 4.
        const bool leaves =
            SheetCount < 0 && n->RangeSheet() >= BeforeSheet && n->RangeSheet() < BeforeSheet - SheetCount;
        if (!leaves) n->CheckInsertSheets(BeforeSheet, SheetCount, GetSheetCount());
    }
}

// InsertSheets copies names after it has already added sheets and moved references, so a name that
// cannot be copied has to be found by this call beforehand.
void TWorkbookGlobals::CheckCopyNames(std::int32_t CopyFrom) const {
    // Before the insertion the source keeps its index.
    const TSheetInfo info = MakeSheetInfo(-1, CopyFrom);
    for (std::size_t i = 0; i < FNames->Count(); ++i)
        if (const TNameRecord* n = (*FNames)[i]; CopiesWithSheet(*n, CopyFrom, info)) n->CheckCopySheet(info);
}

TNameRenumbering TWorkbookGlobals::NamesLeaving(std::int32_t SheetIndex, std::int32_t SheetCount) const {
    TNameRenumbering r;
    std::vector<std::int32_t> map(FNames->Count());
    std::int32_t next = 0;
    bool leaving = false;
    for (std::size_t i = 0; i < FNames->Count(); ++i) {
        const std::int32_t sheet = (*FNames)[i]->RangeSheet();
        const bool gone = sheet >= SheetIndex && sheet < SheetIndex + SheetCount;
        // Maps each old position to its new one, -1 for a name that leaves. If the second of four
        // names goes, the map reads 0, -1, 1, 2.
        map[i] = gone ? -1 : next++;
        leaving = leaving || gone;
    }
    // The map is still unset here; its emptiness is the sign by which DeleteSheets skips the
    // renumbering.
    if (!leaving) return r;
    r.NewIndex = std::move(map);
    const TReferences* refs = FReferences.get();
    r.IsLocalSheetRef = [refs](std::uint16_t ref) { return refs->IsLocalEntry(ref); };
    return r;
}

void TWorkbookGlobals::RenumberNames(const TNameRenumbering& Names) {
    for (std::size_t i = 0; i < FNames->Count(); ++i) (*FNames)[i]->RenumberNames(Names);
}

void TWorkbookGlobals::DeleteSheets(std::int32_t SheetIndex, std::int32_t SheetCount) {
    if (FHasMacro) throw EExcelException(ErrCantDeleteSheetWithMacros);
    // Has to be worked out before the deletion, while the name list and the sheet indexes still
    // have their old positions.
    const TNameRenumbering leaving = NamesLeaving(SheetIndex, SheetCount);
    FBoundSheets.DeleteSheets(SheetIndex, SheetCount);
    FReferences->InsertSheets(SheetIndex, -SheetCount);
    // Goes backwards, so deleting entry i moves only entries that have been dealt with.
    for (std::size_t i = FNames->Count(); i-- > 0;) {
        TNameRecord* n = (*FNames)[i];
        if (n->RangeSheet() >= SheetIndex && n->RangeSheet() < SheetIndex + SheetCount)
            FNames->Delete(i);
        else
            n->ArrangeInsertSheets(SheetIndex, -SheetCount);
    }
    // The map goes from old to new positions, so it must be applied once only, and to the names
    // that remain. Formulas outside the name list are not touched here.
    if (!leaving.NewIndex.empty()) RenumberNames(leaving);
}

void TWorkbookGlobals::InsertAndCopyRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                                std::int32_t aRowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                                std::int32_t DestCol, std::int32_t aColCount,
                                                const TSheetInfo& SheetInfo) {
    for (std::size_t i = 0; i < FNames->Count(); ++i)
        (*FNames)[i]->ArrangeInsertRowsAndCols(DestRow, (LastRow - FirstRow + 1) * aRowCount, DestCol,
                                               (LastCol - FirstCol + 1) * aColCount, SheetInfo);
}

// The counts are totals, not numbers of copies: a check for InsertAndCopyRowsAndCols has to pass
// block size times copies.
void TWorkbookGlobals::CheckArrangeNames(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                         std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    for (std::size_t i = 0; i < FNames->Count(); ++i)
        (*FNames)[i]->CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TWorkbookGlobals::DeleteRowsAndCols(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol,
                                         std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    // Deleting is inserting with negative counts, so both edits go through the same adjustment of
    // the names.
    for (std::size_t i = 0; i < FNames->Count(); ++i)
        (*FNames)[i]->ArrangeInsertRowsAndCols(aRow, -aRowCount, aCol, -aColCount, SheetInfo);
}

bool TWorkbookGlobals::IsValidRangeName(std::u16string_view Name, std::uint32_t& OptionFlags) {
    if (Name.empty() || Name.size() > MaxRangeNameLength) return false;
    if (Name == u"R" || Name == u"r") return false;
    // Built-in names are stored as a single character code instead of text. The flag is added to
    // the caller's flags, the other bits staying as they were.
    if (Name.size() == 1 && Name[0] <= 13) {
        OptionFlags |= NameBuiltIn;
        return true;
    }
    for (char16_t c : Name) {
        // Digits pass this test, as do letters and the underscore; of the codes 127 to 191 only
        // 181 does.
        if (c <= 47 || (c >= 58 && c <= 62) || c == 64 || c == 91 || c == 93 || c == 123 || c == 125 || c == 126 ||
            c == 160 || (c >= 127 && c <= 191 && c != 181))
            return false;
    }
    auto isLetter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    auto allDigits = [](std::u16string_view s) {
        if (s.empty()) return false;
        for (char16_t c : s)
            if (c < u'0' || c > u'9') return false;
        return true;
    };
    // What can still be below 65 at this point is a digit or a question mark, neither of which may
    // start a name.
    if (Name[0] < 65) return false;
    if (!isLetter(Name[0])) return true;
    if (Name.size() == 1) return true;
    // Refuses what would read as a cell address, one or two letters followed by digits only: A1
    // and AB12 fail, while AB, A1B and ABC1 pass.
    if (isLetter(Name[1])) return !(Name.size() > 2 && allDigits(Name.substr(2)));
    return !allDigits(Name.substr(1));
}

void TWorkbookGlobals::AddName(TXlsNamedRange& Range, TFormulaContext* CellList) {
    std::uint32_t flags = Range.OptionFlags;
    const bool valid = IsValidRangeName(Range.Name, flags);
    // Hands the built-in flag that the validity test may have set back to the caller.
    Range.OptionFlags = flags;
    const std::u16string upper = UpperCaseWide(Range.Name);
    for (std::size_t i = 0; i < FNames->Count(); ++i) {
        TNameRecord* n = (*FNames)[i];
        // Names are the same when they match in any case and have the same scope, so a sheet's
        // local name can stand beside a workbook name of equal text.
        if (n->RangeSheet() == Range.NameSheetIndex && UpperCaseWide(n->Name()) == upper) {
            // Replaced in its place, so formulas that refer to the name by position still find it.
            // The validity of the text is not demanded here, since a name like it is already in
            // the workbook.
            FNames->SetItem(
                i, TNameRecord::CreateFromData(Range.Name, Range.RangeFormula, static_cast<std::uint16_t>(flags),
                                               Range.NameSheetIndex, *this, CellList));
            return;
        }
    }
    if (!valid) RaiseExcel(ErrInvalidNamedRange, Range.Name);
    FNames->Add(TNameRecord::CreateFromData(Range.Name, Range.RangeFormula, static_cast<std::uint16_t>(flags),
                                            Range.NameSheetIndex, *this, CellList));
    CheckInternalNames(flags);
}

TNameRecord* TWorkbookGlobals::GetName(std::int32_t sheet, std::u16string_view aName) const {
    const std::u16string upper = UpperCaseWide(aName);
    // Searches from the end, so among equal names in one scope the last added is returned. The
    // list keeps ownership, and replacing or deleting the name ends the pointer's use.
    for (std::size_t i = FNames->Count(); i-- > 0;) {
        TNameRecord* n = (*FNames)[i];
        if (n->RangeSheet() == sheet && UpperCaseWide(n->Name()) == upper) return n;
    }
    return nullptr;
}

void TWorkbookGlobals::CheckInternalNames(std::uint32_t OptionFlags) {
    if (OptionFlags & NameBuiltIn) DeleteCountry();
}

void TWorkbookGlobals::DeleteCountry() {
    for (std::size_t i = FMiscRecords->Count(); i-- > 0;) {
        // Removes at most one COUNTRY record, the last in the list; without one nothing changes.
        if ((*FMiscRecords)[i] && (*FMiscRecords)[i]->Id() == xlr_COUNTRY) {
            // Keeps the palette position between the same neighbours: with COUNTRY at 3 and the
            // position at 7, it becomes 6.
            if (i < FPaletteIndex) --FPaletteIndex;
            FMiscRecords->Delete(i);
            return;
        }
    }
}

}  // namespace qor
