/*
 * Loads, saves, copies and edits the sheets of a binary workbook stream: worksheets with cells,
 * notes and a drawing, and sheets whose records are mostly just carried through. Loading takes one
 * record at a time up to the end record and hands each to the list for its kind; the lists own the
 * records, while the base sheet keeps bare pointers to some of them, found by id. Saving writes
 * the same lists back in a fixed order, and the size methods add up the same parts. Row and column
 * edits have const checks that try the steps and raise before the sheet is touched. The drawing
 * measures with the sheet's row and column sizes, so cells and columns are settled before it is
 * called.
 */
#include "spreadsheet/records/Sheet.h"

#include <algorithm>

#include "platform/rtl/Resources.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/DataValidations.h"
#include "spreadsheet/records/SharedStrings.h"
#include "spreadsheet/records/WorkbookGlobals.h"
#include "spreadsheet/storage/CompoundDocument.h"

namespace qor {

namespace {

// Takes the copy's ownership out of the base pointer and puts it into a typed one. The cast is
// unchecked, so it counts on CopyTo giving back a record of the same class as its source.
template <class T>
std::unique_ptr<T> CopyRecord(const T* r) {
    return std::unique_ptr<T>(static_cast<T*>(TBaseRecord::CopyTo(r).release()));
}

// The "Workbook" stream of the empty-workbook template, read once.
const std::vector<std::uint8_t>& TemplateWorkbookStream() {
    // The lambda runs on the first call only, and the callers after that share the same bytes.
    // Should it throw, the static stays unset and the next call tries again.
    static const std::vector<std::uint8_t> bytes = [] {
        const std::string_view res = ResourceBytes("ZUDORORIDODAZEROZO");
        TOle2MemoryStream mem(reinterpret_cast<const std::uint8_t*>(res.data()), res.size());
        TOle2File ole(mem);
        ole.SelectStream(u"Workbook");
        return ole.ReadAll();
    }();
    return bytes;
}

}  // namespace

// ---- TSheet ----

void TSheet::Clear() {
    // The pointers below own nothing: they lead into records held by the lists of the derived
    // sheets. They are dropped here, before those lists are cleared, so that none is left pointing
    // at a freed record.
    TBaseSection::Clear();
    FWindow2 = nullptr;
    FZoom = nullptr;
    FGuts = nullptr;
    FPane = nullptr;
    FRefMode = nullptr;
    FWSBool = nullptr;
    FSetup = nullptr;
    FPageHeader = nullptr;
    FPageFooter = nullptr;
    FPrintGridLines = nullptr;
    FLeftMargin = FRightMargin = FTopMargin = FBottomMargin = nullptr;
    FPrinterDriverSettings = nullptr;
    FHCenter = FVCenter = nullptr;
    FAutoFilterInfo = nullptr;
}

// The code name sits in a pointer of its own, outside the record lists, and so has to be added by
// hand; a sheet without one adds 0.
std::int64_t TSheet::TotalSize() const { return TBaseSection::TotalSize() + (FCodeName ? FCodeName->TotalSize() : 0); }

// The code name belongs to no cell, so it counts in full however small the range is.
std::int64_t TSheet::TotalRangeSize(std::int32_t SheetIndex, const TXlsCellRange& CellRange) const {
    return TBaseSection::TotalRangeSize(SheetIndex, CellRange) + (FCodeName ? FCodeName->TotalSize() : 0);
}

// Notes where the sheet's settings live without taking them over: the caller keeps ownership and
// must put the record in a list that lasts as long as the pointer. A record whose class does not
// fit its id leaves the field as it was, and a later record of the same kind replaces an earlier
// one. Loading calls this for each record that reaches the general path, and copying calls it
// again for the copied records.
void TSheet::RegisterRecord(TBaseRecord* r) {
    switch (r->Id()) {
        case 0x023E:
            if (auto* w = dynamic_cast<TWindow2Record*>(r)) FWindow2 = w;
            break;
        case 0x00A0:
            if (auto* z = dynamic_cast<TSCLRecord*>(r)) FZoom = z;
            break;
        case 0x0080:
            if (auto* g = dynamic_cast<TGutsRecord*>(r)) FGuts = g;
            break;
        case 0x0041:
            if (auto* p = dynamic_cast<TPaneRecord*>(r)) FPane = p;
            break;
        case 0x000F:
            if (auto* m = dynamic_cast<TRefModeRecord*>(r)) FRefMode = m;
            break;
        case 0x0081:
            if (auto* b = dynamic_cast<TWsBoolRecord*>(r)) FWSBool = b;
            break;
        case 0x00A1:
            if (auto* s = dynamic_cast<TSetupRecord*>(r)) FSetup = s;
            break;
        case 0x0014:
            if (auto* h = dynamic_cast<TPageHeaderRecord*>(r)) FPageHeader = h;
            break;
        case 0x0015:
            if (auto* f = dynamic_cast<TPageFooterRecord*>(r)) FPageFooter = f;
            break;
        case 0x002B:
            if (auto* p = dynamic_cast<TPrintGridLinesRecord*>(r)) FPrintGridLines = p;
            break;
        case 0x0026:
            if (auto* m = dynamic_cast<TMarginRecord*>(r)) FLeftMargin = m;
            break;
        case 0x0027:
            if (auto* m = dynamic_cast<TMarginRecord*>(r)) FRightMargin = m;
            break;
        case 0x0028:
            if (auto* m = dynamic_cast<TMarginRecord*>(r)) FTopMargin = m;
            break;
        case 0x0029:
            if (auto* m = dynamic_cast<TMarginRecord*>(r)) FBottomMargin = m;
            break;
        case 0x004D:
            if (auto* p = dynamic_cast<TPlsRecord*>(r)) FPrinterDriverSettings = p;
            break;
        case 0x0083:
            if (auto* c = dynamic_cast<TPrintCenteredRecord*>(r)) FHCenter = c;
            break;
        case 0x0084:
            if (auto* c = dynamic_cast<TPrintCenteredRecord*>(r)) FVCenter = c;
            break;
        case 0x009D:
            if (auto* a = dynamic_cast<TAutoFilterInfoRecord*>(r)) FAutoFilterInfo = a;
            break;
        default:
            break;
    }
}

// Gives the copy its own start and end records. The pointers set by RegisterRecord are left out on
// purpose, as they would lead into the source's records; each DoCopyTo registers the copied
// records instead.
void TSheet::CopyBaseTo(TSheet& dest) const {
    dest.FBOF = CopyRecord(FBOF.get());
    dest.FEOF = CopyRecord(FEOF.get());
    dest.OriginalDimensions = OriginalDimensions;
}

// ---- TWorkSheet ----

TWorkSheet::TWorkSheet(TWorkbookGlobals* aWorkbookGlobals)
    : TSheet(aWorkbookGlobals),
      FDrawing(aWorkbookGlobals ? &aWorkbookGlobals->DrawingGroup() : nullptr),
      FCells(std::make_unique<TCells>(aWorkbookGlobals, &FColumns)) {}

// The drawing goes first and whole, as its own destructor frees it (no
// record's cache upkeep): the notes freed after it find no box to take out
// of it one at a time.
TWorkSheet::~TWorkSheet() {
    // The flag must be up before Clear frees the drawing's records, and both steps must come
    // before the members are destroyed, which happens after this body.
    FDrawing.RecordCache().Destroying = true;
    FDrawing.Clear();
}

// A sheet fresh from the constructor has no start or end record and cannot be saved. Loading the
// template gives it both, along with the template's other worksheet records.
std::unique_ptr<TWorkSheet> TWorkSheet::CreateFromData(TWorkbookGlobals* aWorkbookGlobals) {
    auto sheet = std::make_unique<TWorkSheet>(aWorkbookGlobals);
    sheet->ClearValues();
    return sheet;
}

// Replaces the whole content of the sheet with that of the template's worksheet. The old content
// goes when LoadFromStream clears the sheet, so a template refused before that point leaves it as
// it was.
void TWorkSheet::ClearValues() {
    TXlsMemoryStream s(TemplateWorkbookStream());
    TRecordHeader h;
    // LoadRecord wants the header of the record it is to read already in h, and leaves the next
    // record's header there. The first one is therefore read by hand.
    ReadRecordHeader(s, h);
    // Past the template's globals to its worksheet's BOF.
    for (bool globalsDone = false;;) {
        // Both signs must be there before the loop gives up: the stream reports its end and the
        // header in hand has id 0. A template with no worksheet after its globals ends here.
        if (s.NextEof(3) && h.Id == 0) throw EExcelException(ErrExcelInvalid);
        std::unique_ptr<TBaseRecord> r = LoadRecord(s, h);
        // Drops each record up to and including the first end record, which sets the flag and is
        // itself skipped. With the records BOF, A, EOF, BOF, only the fourth gets past this block.
        if (!globalsDone) {
            globalsDone = r->Id() == xlr_EOF;
            continue;
        }
        // The record right after the globals must open a worksheet; any other record, or a sheet
        // of another type, is refused.
        auto* bof = dynamic_cast<TBOFRecord*>(r.get());
        if (!bof || bof->BOFType() != BOFTypeWorksheet) throw EExcelException(ErrExcelInvalid);
        (void)r.release();  // ownership moves to the typed pointer
        // By now h holds the header of the record after the BOF, which is where LoadFromStream
        // goes on reading. A sheet made without globals has no string table to pass.
        LoadFromStream(s, h, std::unique_ptr<TBOFRecord>(bof), FWorkbookGlobals ? &FWorkbookGlobals->SST() : nullptr);
        return;
    }
}

// Empties the lists but keeps the FCells object, which was built once with a pointer to FColumns.
// The base goes first, so that its pointers into the two record lists are gone before the records
// are.
void TWorkSheet::Clear() {
    TSheet::Clear();
    FMiscRecords1.Clear();
    FMiscRecords2.Clear();
    // Notes first: each takes its comment box out of the drawing.
    FNotes.Clear();
    FDrawing.Clear();
    FHPageBreaks.Clear();
    FVPageBreaks.Clear();
    FCells->Clear();
    FColumns.Clear();
    FRanges.Clear();
    FHLinks.Clear();
    FValidations.Clear();
    // These defaults hold for a loaded sheet too, unless its stream brings records that set other
    // sizes.
    FDefRowHeight = DefaultRowHeightTwips;
    FDefColWidth = DefaultColWidthUnits;
}

// Reads a sheet whose BOF the caller has already taken off the stream and passes in First;
// RecordHeader must hold the header of the record after it. Old content is dropped at once, so an
// error on the way leaves the sheet partly filled, not as it was before. Links between parts, such
// as notes to drawing and shared formulas to cells, are made only after the end record.
void TWorkSheet::LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                                TSST* SST) {
    Clear();
    // Records with no list of their own go here in reading order. The target changes at the window
    // record, which lets saving put the cells, drawing and notes between the two lists.
    TBaseRecordList* misc = &FMiscRecords1;
    // The latest formula cell, owned by FCells. Text results, arrays, tables and shared formulas
    // follow the cell they belong to and name it by position alone, so this pointer is what ties
    // them to it.
    TFormulaRecord* lastFormula = nullptr;
    TDataValidations* validations = nullptr;
    // Shared formulas wait here until all cells are in, as cells that use one are resolved
    // together by FixFormulas after the loop.
    std::vector<std::unique_ptr<TShrFmlaRecord>> shared;
    // The standard width counts only while the default width in characters is 8, whichever record
    // comes first. An 8 followed by a standard width gives the standard width, and so does the
    // reverse order. A 10 wins in both orders: coming first it blocks the standard width, coming
    // second it overrides it.
    bool standardWidthTaken = false;
    std::int32_t lastDefColWidth = 8;
    for (;;) {
        std::unique_ptr<TBaseRecord> r = LoadRecord(DataStream, RecordHeader);
        const std::uint16_t id = r->Id();
        // Cells make up nearly every record of a sheet: they go first, by id.
        // The record factory gives these ids these classes: the plain cells,
        // rows and multiple-cell records need no checked cast (which cost as
        // much as the rest of their loading).
        switch (id) {
            case xlr_LABELSST:
                // The label is tied to the string table while r still owns it, then falls into the
                // common path of the plain cells.
                static_cast<TLabelSSTRecord*>(r.get())->AttachToSST(SST);
                [[fallthrough]];
            case xlr_BLANK:
            case xlr_NUMBER:
            case xlr_BOOLERR:
            case xlr_RK: {
                // From AddCell on the cell belongs to FCells, so the row is read while the pointer
                // is still held here.
                auto* cell = static_cast<TCellRecord*>(r.release());
                const std::int32_t rowNo = cell->Row();
                FCells->AddCell(std::unique_ptr<TCellRecord>(cell), rowNo);
                continue;
            }
            case xlr_LABEL:
            case xlr_RSTRING:
            case xlr_FORMULA:
                // These classes are checked, unlike the plain cells above. A record that is no
                // cell leaves the switch and goes down the general path with r still owning it.
                if (auto* cell = dynamic_cast<TCellRecord*>(r.get())) {
                    if (id == xlr_FORMULA) lastFormula = static_cast<TFormulaRecord*>(cell);
                    (void)r.release();  // ownership moves to the typed pointer
                    const std::int32_t rowNo = cell->Row();
                    FCells->AddCell(std::unique_ptr<TCellRecord>(cell), rowNo);
                    continue;
                }
                break;
            case xlr_MULRK:
            case xlr_MULBLANK:
                // The record is only read from: r keeps it and frees it when the loop goes round.
                FCells->AddMultipleCells(*static_cast<TMultipleValueRecord*>(r.get()));
                continue;
            case xlr_ROW:
                FCells->AddRow(std::unique_ptr<TRowRecord>(static_cast<TRowRecord*>(r.release())));
                continue;
            default:
                break;
        }
        // Opens a block of validation rules. FValidations owns the block, and the bare pointer
        // lets the rule records that follow find it; a second block takes over from the first.
        if (id == xlr_DVAL) {
            auto dv = std::make_unique<TDataValidations>(*r);
            validations = dv.get();
            FValidations.Add(std::move(dv));
            continue;
        }
        // A rule that comes before any block, or that the block does not take, is not lost: it
        // goes on down as an ordinary record.
        if (id == xlr_DV && validations && validations->AddRule(*r)) continue;
        // The switch is made before the record is stored, so the window record itself is the first
        // one of the second list.
        if (id == xlr_WINDOW2) misc = &FMiscRecords2;
        // Done while r still owns the record. Moving the unique_ptr into a list later does not
        // move the record, so the pointer noted here stays good.
        RegisterRecord(r.get());
        if (auto* dc = dynamic_cast<TDefColWidthRecord*>(r.get())) {
            lastDefColWidth = dc->Width();
            // A plain 8 must not undo a standard width already taken; any other number does.
            if (!standardWidthTaken || dc->Width() != 8) FDefColWidth = ColWidthPerChar * dc->Width();
        } else if (auto* sw = dynamic_cast<TStandardWidthRecord*>(r.get())) {
            if (lastDefColWidth == 8) {
                FDefColWidth = sw->Width();
                standardWidthTaken = true;
            }
        } else if (auto* dr = dynamic_cast<TDefRowHeightRecord*>(r.get())) {
            FDefRowHeight = dr->Height();
        }

        // Embedded charts come inside the drawing's objects, never here.
        if (dynamic_cast<TBOFRecord*>(r.get())) throw EExcelException(ErrExcelInvalid);
        // From here each branch either takes the record over, releasing r only once the cast has
        // succeeded, or copies out what it needs and lets r free the record at the end of the
        // turn.
        if (dynamic_cast<TDrawingRecord*>(r.get())) {
            // Reads the drawing, object and text records that follow.
            FDrawing.LoadFromStream(DataStream, RecordHeader, SST, std::move(r));
        } else if (auto* note = dynamic_cast<TNoteRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            const std::int32_t rowNo = note->Row();
            FNotes.AddRecord(std::unique_ptr<TNoteRecord>(note), rowNo);
        } else if (dynamic_cast<TIgnoreRecord*>(r.get())) {
        } else if (auto* dim = dynamic_cast<TDimensionsRecord*>(r.get())) {
            // Only the extents are kept; the record itself goes with r and is in neither list of
            // other records.
            OriginalDimensions = dim->Dim();
        } else if (auto* ci = dynamic_cast<TColInfoRecord*>(r.get())) {
            FColumns.AddRecord(*ci);
        } else if (auto* m = dynamic_cast<TMultipleValueRecord*>(r.get())) {
            // This branch and the next two catch rows and cells that come under ids the switch
            // above does not handle. They end in the same FCells calls.
            FCells->AddMultipleCells(*m);
        } else if (auto* row = dynamic_cast<TRowRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FCells->AddRow(std::unique_ptr<TRowRecord>(row));
        } else if (auto* cell = dynamic_cast<TCellRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            const std::int32_t rowNo = cell->Row();
            FCells->AddCell(std::unique_ptr<TCellRecord>(cell), rowNo);
        } else if (id == xlr_CONDFMT) {
            auto cf = std::make_unique<TCondFmt>();
            // The conditional format reads its following records itself, moving the stream and the
            // header on, so the loop resumes with the first record after them.
            cf->LoadFromStream(DataStream, RecordHeader, *r);
            FRanges.Add(std::move(cf));
        } else if (dynamic_cast<TCellMergingRecord*>(r.get())) {
            // Each merging record becomes an object of its own, so a sheet can hold several. That
            // is why the merge methods below walk all of FRanges instead of stopping at the first.
            auto merged = std::make_unique<TMergedCells>();
            merged->LoadFromStream(*r);
            FRanges.Add(std::move(merged));
        } else if (auto* link = dynamic_cast<THLinkRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FHLinks.Add(std::unique_ptr<THLinkRecord>(link));
        } else if (auto* shr = dynamic_cast<TShrFmlaRecord*>(r.get())) {
            // A shared formula belongs to the formula cell just before it, so one with no such
            // cell cannot be placed and the file is refused.
            if (!lastFormula) throw EExcelException(ErrExcelInvalid);
            // Packs the owning cell into one number, column above row: column 2, row 4 gives 2 *
            // 65536 + 4 = 131076. Different cells get different keys as long as rows stay below
            // 65536. The unsigned arithmetic keeps high columns from overflowing a signed int.
            shr->Key = static_cast<std::uint32_t>(lastFormula->Column()) * 65536u + lastFormula->Row();
            (void)r.release();  // ownership moves to the typed pointer
            shared.emplace_back(shr);
        } else if (auto* hb = dynamic_cast<THPageBreakRecord*>(r.get())) {
            FHPageBreaks.AddRecord(*hb);
        } else if (auto* vb = dynamic_cast<TVPageBreakRecord*>(r.get())) {
            FVPageBreaks.AddRecord(*vb);
        } else if (auto* str = dynamic_cast<TStringRecord*>(r.get())) {
            if (!lastFormula) throw EExcelException(ErrExcelInvalid);
            // The text result of a formula comes in a record of its own after the cell; its value
            // is handed to that cell and the record is dropped.
            lastFormula->SetFormulaValue(TFormulaValue::OfText(str->Value()));
        } else if (auto* arr = dynamic_cast<TArrayRecord*>(r.get())) {
            if (!lastFormula) throw EExcelException(ErrExcelInvalid);
            (void)r.release();  // ownership moves to the typed pointer
            // The formula cell takes ownership of the array record, which is therefore in no list
            // of the sheet; the table record below is treated alike.
            lastFormula->SetArrayRecord(std::unique_ptr<TArrayRecord>(arr));
        } else if (auto* tab = dynamic_cast<TTableRecord*>(r.get())) {
            if (!lastFormula) throw EExcelException(ErrExcelInvalid);
            (void)r.release();  // ownership moves to the typed pointer
            lastFormula->SetTableRecord(std::unique_ptr<TTableRecord>(tab));
        } else if (auto* eof = dynamic_cast<TEOFRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            // The end record is the only regular way out of the loop, and it is kept apart so that
            // saving can write it after everything else.
            FEOF.reset(eof);
            break;
        } else if (auto* cn = dynamic_cast<TCodeNameRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            // Kept outside the lists because it is written just before the end record. A second
            // one replaces the first.
            FCodeName.reset(cn);
        } else {
            // Whatever no branch claims is kept in reading order and written back on saving.
            misc->Add(std::move(r));
        }
    }
    // Notes and drawing are both complete only now, so this is the first point where notes can be
    // matched with their comment boxes.
    FNotes.FixDwgIds(FDrawing);
    FCells->CellList().FixFormulas(shared);
    // A view of this sheet through which the drawing reads row and column sizes. It must come
    // after the loop, as rows, columns and default sizes can still change until the end record.
    const TDrawingSheetOf<TWorkSheet> geometry(this);
    FDrawing.SaveObjectCoords(&geometry);
    FCells->FixRows();
    // Stored last, when all the rest has loaded without an error.
    FBOF = std::move(First);
}

// Does two jobs so that they stay together: given a stream it writes the sheet and returns 0,
// given null it returns the size. The parts added at the bottom must be those written, so a new
// list has to go into both branches. The size includes the start and end records and the code name
// through the base class.
std::int64_t TWorkSheet::Sizes(TXlsStream* s, bool NeedsRecalc) const {
    if (!FBOF || !FEOF) throw EExcelException(ErrSectionNotLoaded);
    // The outline record is brought up to date before it is either measured or written, with rows
    // and columns both working into the same record. Clearing the flag spares the second call the
    // work. A const method can do this because the record is only pointed to.
    if (FGuts && FGuts->RecalcNeeded()) {
        FCells->RowList().CalcGuts(*FGuts);
        FColumns.CalcGuts(*FGuts);
        FGuts->SetRecalcNeeded(false);
    }
    if (s) {
        // Writing only: the workbook compares the bytes written with the
        // size it placed the sheet by.
        FBOF->SaveToStream(*s);
        // The order mirrors the split made on loading: the grid, the drawing and the notes stand
        // between the records before the window record and those from it on.
        FMiscRecords1.SaveToStream(*s);
        FHPageBreaks.SaveToStream(*s);
        FVPageBreaks.SaveToStream(*s);
        FColumns.SaveToStream(*s);
        FCells->SaveToStream(*s);
        FDrawing.SaveToStream(*s);
        FNotes.SaveToStream(*s);
        FMiscRecords2.SaveToStream(*s);
        FRanges.SaveToStream(*s);
        FHLinks.SaveToStream(*s);
        FValidations.SaveToStream(*s);
        if (FCodeName) FCodeName->SaveToStream(*s);
        FEOF->SaveToStream(*s);
        return 0;
    }
    return TSheet::TotalSize() + FMiscRecords1.TotalSize() + FMiscRecords2.TotalSize() + FHPageBreaks.TotalSize() +
           FVPageBreaks.TotalSize() + FColumns.TotalSize() + FCells->FixTotalSize(NeedsRecalc) + FDrawing.TotalSize() +
           FNotes.TotalSize() + FRanges.TotalSize() + FHLinks.TotalSize() + FValidations.TotalSize();
}

// The false has no effect here, as Sizes looks at NeedsRecalc only when it adds up.
void TWorkSheet::SaveToStream(TXlsStream& DataStream) const { Sizes(&DataStream, false); }

// Has to add up just what SaveRangeToStream writes. The two lists of other records count in full,
// as they do not depend on cells, and the drawing and notes do not count at all.
std::int64_t TWorkSheet::TotalRangeSize(std::int32_t SheetIndex, const TXlsCellRange& CellRange) const {
    return TSheet::TotalRangeSize(SheetIndex, CellRange) + FMiscRecords1.TotalSize() + FMiscRecords2.TotalSize() +
           FHPageBreaks.TotalRangeSize(CellRange) + FVPageBreaks.TotalRangeSize(CellRange) +
           FColumns.TotalRangeSize(CellRange) + FCells->TotalRangeSize(CellRange) + FRanges.TotalRangeSize(CellRange) +
           FHLinks.TotalRangeSize(CellRange) + FValidations.TotalRangeSize(CellRange);
}

// A range leaves the drawing out, and with it the notes, whose comment boxes
// live in the drawing: a note without its box would spoil the file.
void TWorkSheet::SaveRangeToStream(TXlsStream& DataStream, std::int32_t, const TXlsCellRange& CellRange) const {
    // Tested before the first byte goes out, so that a sheet never loaded leaves the stream
    // untouched.
    if (!FBOF || !FEOF) throw EExcelException(ErrSectionNotLoaded);
    FBOF->SaveToStream(DataStream);
    FMiscRecords1.SaveToStream(DataStream);
    FHPageBreaks.SaveRangeToStream(DataStream, CellRange);
    FVPageBreaks.SaveRangeToStream(DataStream, CellRange);
    FColumns.SaveRangeToStream(DataStream, CellRange);
    FCells->SaveRangeToStream(DataStream, CellRange);
    FMiscRecords2.SaveToStream(DataStream);
    FRanges.SaveRangeToStream(DataStream, CellRange);
    FHLinks.SaveRangeToStream(DataStream, CellRange);
    FValidations.SaveRangeToStream(DataStream, CellRange);
    if (FCodeName) FCodeName->SaveToStream(DataStream);
    FEOF->SaveToStream(DataStream);
}

// Builds a second sheet on the same globals, part by part, with records of its own. Order matters
// towards the end: sizes come before the drawing, the drawing before the matching of notes, and
// the registering of records after both lists have been copied.
std::unique_ptr<TSheet> TWorkSheet::DoCopyTo() const {
    auto s = std::make_unique<TWorkSheet>(FWorkbookGlobals);
    CopyBaseTo(*s);
    s->FMiscRecords1.CopyFrom(&FMiscRecords1);
    s->FMiscRecords2.CopyFrom(&FMiscRecords2);
    s->FHPageBreaks.CopyFrom(&FHPageBreaks);
    s->FVPageBreaks.CopyFrom(&FVPageBreaks);
    s->FColumns.CopyFrom(FColumns);
    s->FCells->CopyFrom(*FCells);
    s->FRanges.CopyFrom(FRanges);
    s->FHLinks.CopyFrom(FHLinks);
    s->FValidations.CopyFrom(FValidations);
    s->FDefRowHeight = FDefRowHeight;
    s->FDefColWidth = FDefColWidth;
    // After the columns and rows, which place the copied objects.
    const TDrawingSheetOf<TWorkSheet> geometry(s.get());
    s->FDrawing.CopyFrom(FDrawing, &geometry);
    s->FNotes.CopyFrom(FNotes);
    // The same step as after loading, now against the copy's own drawing, so that the copied notes
    // do not lean on the source's comment boxes.
    s->FNotes.FixDwgIds(s->FDrawing);
    // Records that set a pointer in RegisterRecord end up in these two lists on loading, so a walk
    // over both finds them all again in the copy.
    for (std::size_t i = 0; i < s->FMiscRecords1.Count(); ++i) s->RegisterRecord(s->FMiscRecords1[i]);
    for (std::size_t i = 0; i < s->FMiscRecords2.Count(); ++i) s->RegisterRecord(s->FMiscRecords2[i]);
    // Only one sheet of a book is selected: the copy starts unselected.
    s->SetSelected(false);
    return s;
}

namespace {

// The last line of a page-break list, or -1.
template <bool H>
std::int32_t LastBreak(const TPageBreakList<H>& l) {
    // Looks at the last entry only, so it counts on the list being in line order. The -1 drops out
    // of the caller's maximum when another part has content.
    return l.Count() == 0 ? -1 : l[l.Count() - 1].Line;
}

}  // namespace

// Finds the furthest row or column, counted from 0, that an insert may not push off the sheet,
// starting from -1. Merged areas, cells, notes, links and page breaks count. Conditional formats
// share FRanges with the merged areas but fail the cast and do not count. With cells down to row 4
// and a merged area down to row 9, the answer is 9.
std::int32_t TWorkSheet::LastUsedLine(bool UseCols) const {
    std::int32_t last = -1;
    for (std::size_t i = 0; i < FRanges.Count(); ++i)
        if (const auto* m = dynamic_cast<const TMergedCells*>(FRanges[i]))
            last = std::max(last, m->RangeValuesList().LastLine(UseCols));
    if (UseCols)
        return std::max(
            {last, FCells->CellList().LastUsedCol(), FNotes.LastUsedCol(), FHLinks.LastCol(), LastBreak(FVPageBreaks)});
    // A row's height, like a column's width, is no content: it goes when an
    // insert pushes it off the sheet.
    return std::max(
        {last, FCells->CellList().LastUsedRow(), FNotes.LastUsedRow(), FHLinks.LastRow(), LastBreak(FHPageBreaks)});
}

// Tries the steps of InsertAndCopyRowsAndCols without changing the sheet, and raises if one of
// them would fail. It should follow any change to that method: a step left out here could raise
// halfway through the real insert.
void TWorkSheet::CheckInsertRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                        std::int32_t aRowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                        std::int32_t DestCol, std::int32_t aColCount,
                                        const TSheetInfo& SheetInfo) const {
    // The number of lines that come in: rows 3 to 5 copied 4 times make 3 * 4 = 12. The product is
    // taken in 64 bits so that a huge count reaches the limit test below instead of overflowing. A
    // count of zero or less gives 0 and switches off the tests for that direction.
    const std::int64_t rows = aRowCount > 0 ? static_cast<std::int64_t>(LastRow - FirstRow + 1) * aRowCount : 0;
    const std::int64_t cols = aColCount > 0 ? static_cast<std::int64_t>(LastCol - FirstCol + 1) * aColCount : 0;
    // An array formula is inserted into, copied and deleted whole or not at
    // all: its cells point at its top-left cell.
    const TCellList& cells = FCells->CellList();
    if (rows > 0) {
        // Everything from the destination to the end of the sheet moves, so an array that
        // straddles the destination line would be torn. The copied block gets its own test on the
        // next line.
        cells.CheckArraysWhole(DestRow, MaxRecordRow, false);
        cells.CheckArraysWhole(FirstRow, LastRow, false);
    }
    if (cols > 0) {
        cells.CheckArraysWhole(DestCol, MaxRecordColumn, true);
        cells.CheckArraysWhole(FirstCol, LastCol, true);
    }
    if (rows > 0) {
        // Only content at or after the destination moves. With the last used row 20, destination
        // 10 and 12 new rows, row 20 would become 32, which is compared with the highest row. If
        // the last used row lies above the destination nothing is pushed, and the test passes. The
        // message gets numbers counted from 1, here 21 and 33.
        const std::int32_t last = LastUsedLine(false);
        if (last >= DestRow && last + rows > MaxRecordRow)
            RaiseExcel(ErrCellsLeaveSheetRows, last + 1, last + rows + 1, MaxRecordRow + 1);
    }
    if (cols > 0) {
        const std::int32_t last = LastUsedLine(true);
        if (last >= DestCol && last + cols > MaxRecordColumn)
            RaiseExcel(ErrCellsLeaveSheetCols, last + 1, last + cols + 1, MaxRecordColumn + 1);
    }
    // Every copied note and drawn object takes an object id of its own.
    std::int64_t objects = 0;
    // Each copy of the block brings all its notes and objects: 2 notes and 3 objects copied 4
    // times need 20 ids.
    if (rows > 0)
        objects += aRowCount * (FNotes.NotesIn(FirstRow, LastRow, 0, MaxRecordColumn) +
                                FDrawing.ObjectsToCopy(FirstRow, LastRow, 0, MaxRecordColumn + 1));
    if (cols > 0)
        objects += aColCount * (FNotes.NotesIn(0, MaxRecordRow, FirstCol, LastCol) +
                                FDrawing.ObjectsToCopy(0, MaxRecordRow + 1, FirstCol, LastCol));
    // Rows and columns are asked for in one sum; asked for one by one, each could fit while the
    // two together do not.
    FDrawing.CheckAddShapes(objects);
    // An embedded object in the copied lines refuses the copy.
    if (rows > 0) {
        FNotes.CheckCopy(FirstRow, LastRow, 0, MaxRecordColumn);
        FDrawing.CheckObjectsToCopy(FirstRow, LastRow, 0, MaxRecordColumn + 1);
    }
    if (cols > 0) {
        FNotes.CheckCopy(0, MaxRecordRow, FirstCol, LastCol);
        FDrawing.CheckObjectsToCopy(0, MaxRecordRow + 1, FirstCol, LastCol);
    }
    // The records' own places, then the formulas, in the order the insert
    // moves them.
    const auto n = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    // Rows and columns are tried in separate calls with zeros for the other direction, because the
    // insert moves the cells in two rounds as well.
    if (rows > 0) FCells->CheckArrangeInsertRowsAndCols(DestRow, n(rows), 0, 0, SheetInfo);
    if (cols > 0) FCells->CheckArrangeInsertRowsAndCols(0, 0, DestCol, n(cols), SheetInfo);
    if (rows > 0) {
        FCells->CellList().CheckInsertAndCopyRows(FirstRow, LastRow, DestRow, aRowCount, SheetInfo);
        FRanges.CheckArrangeInsertRowsAndCols(DestRow, n(rows), 0, 0, SheetInfo);
        FValidations.CheckArrangeInsertRowsAndCols(DestRow, n(rows), 0, 0, SheetInfo);
    }
    if (cols > 0) {
        FCells->CellList().CheckInsertAndCopyCols(FirstCol, LastCol, DestCol, aColCount, SheetInfo);
        FRanges.CheckArrangeInsertRowsAndCols(0, 0, DestCol, n(cols), SheetInfo);
        FValidations.CheckArrangeInsertRowsAndCols(0, 0, DestCol, n(cols), SheetInfo);
    }
    // The drawing gets both directions at once, just as the insert passes them to it in a single
    // call.
    if (rows > 0 || cols > 0) FDrawing.CheckArrangeInsertRowsAndCols(DestRow, n(rows), DestCol, n(cols), SheetInfo);
    if (rows > 0) FNotes.CheckArrangeInsertRowsAndCols(DestRow, n(rows), 0, 0, SheetInfo);
    if (cols > 0) FNotes.CheckArrangeInsertRowsAndCols(0, 0, DestCol, n(cols), SheetInfo);
    // Repeats the list edits of the insert in the same two rounds, so the column round works on
    // lists that the row round has already changed.
    TryListsOnCopies([&](TRangeList& ranges, TRangeList& validations, THLinkList& links, THPageBreakList& hBreaks,
                         TVPageBreakList& vBreaks) {
        if (aRowCount > 0) {
            ranges.InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aRowCount, SheetInfo, false);
            validations.InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aRowCount, SheetInfo, false);
            hBreaks.InsertLines(DestRow, n(rows));
            // The fields of a range go left, top, right, bottom: this is the full-width band of
            // the copied rows. The numbers after it are the destination row and column, then the
            // copies down and across.
            links.InsertAndCopyRange(TXlsCellRange{0, FirstRow, MaxRecordColumn, LastRow}, DestRow, 0, aRowCount, 0,
                                     SheetInfo);
        }
        if (aColCount > 0) {
            ranges.InsertAndCopyRowsOrCols(FirstCol, LastCol, DestCol, aColCount, SheetInfo, true);
            validations.InsertAndCopyRowsOrCols(FirstCol, LastCol, DestCol, aColCount, SheetInfo, true);
            vBreaks.InsertLines(DestCol, n(cols));
            links.InsertAndCopyRange(TXlsCellRange{FirstCol, 0, LastCol, MaxRecordRow}, 0, DestCol, 0, aColCount,
                                     SheetInfo);
        }
    });
}

// Rectangles, validations, links and page breaks are few beside the cells:
// an edit is tried on copies of their lists, so that whatever a damaged
// record of theirs would raise is raised before anything has moved.
void TWorkSheet::TryListsOnCopies(
    const std::function<void(TRangeList&, TRangeList&, THLinkList&, THPageBreakList&, TVPageBreakList&)>& Edit) const {
    // The copies die with this method. An error raised by Edit goes straight to the caller while
    // the sheet's own lists stay as they were.
    TRangeList ranges, validations;
    ranges.CopyFrom(FRanges);
    validations.CopyFrom(FValidations);
    THLinkList links;
    links.CopyFrom(FHLinks);
    THPageBreakList hBreaks = FHPageBreaks;
    TVPageBreakList vBreaks = FVPageBreaks;
    Edit(ranges, validations, links, hBreaks, vBreaks);
}

// The counterpart for DeleteRowsAndCols: raises if a step of the delete would fail and changes
// nothing. As in the delete itself, a row or column count of zero or less leaves out that
// direction's part.
void TWorkSheet::CheckDeleteRowsAndCols(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol,
                                        std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    // The last line is included, hence the minus 1: 3 rows from row 5 on are rows 5 to 7. An array
    // formula with only some of its cells in that band stops the delete.
    if (aRowCount > 0) FCells->CellList().CheckArraysWhole(aRow, aRow + aRowCount - 1, false);
    if (aColCount > 0) FCells->CellList().CheckArraysWhole(aCol, aCol + aColCount - 1, true);
    FDrawing.CheckDelete(aRow, aRowCount, aCol, aColCount);
    FNotes.CheckDelete(aRow, aRowCount, aCol, aColCount);
    // Formulas of the deleted cells go unmoved; the charts are all tried.
    if (aRowCount > 0) {
        // A delete is tried as an insert of a negative number of lines at the same place.
        FCells->CheckArrangeInsertRowsAndCols(aRow, -aRowCount, 0, 0, SheetInfo);
        FCells->CellList().CheckArrangeInsertRowsAndCols(aRow, -aRowCount, 0, 0, SheetInfo, true);
        FRanges.CheckArrangeInsertRowsAndCols(aRow, -aRowCount, 0, 0, SheetInfo);
        FValidations.CheckArrangeInsertRowsAndCols(aRow, -aRowCount, 0, 0, SheetInfo);
        FDrawing.CheckArrangeInsertRowsAndCols(aRow, -aRowCount, 0, 0, SheetInfo);
    }
    if (aColCount > 0) {
        FCells->CheckArrangeInsertRowsAndCols(0, 0, aCol, -aColCount, SheetInfo);
        FCells->CellList().CheckArrangeInsertRowsAndCols(0, 0, aCol, -aColCount, SheetInfo, true);
        FRanges.CheckArrangeInsertRowsAndCols(0, 0, aCol, -aColCount, SheetInfo);
        FValidations.CheckArrangeInsertRowsAndCols(0, 0, aCol, -aColCount, SheetInfo);
        FDrawing.CheckArrangeInsertRowsAndCols(0, 0, aCol, -aColCount, SheetInfo);
    }
    if (aRowCount > 0) FNotes.CheckArrangeInsertRowsAndCols(aRow, -aRowCount, 0, 0, SheetInfo);
    if (aColCount > 0) FNotes.CheckArrangeInsertRowsAndCols(0, 0, aCol, -aColCount, SheetInfo);
    TryListsOnCopies([&](TRangeList& ranges, TRangeList& validations, THLinkList& links, THPageBreakList& hBreaks,
                         TVPageBreakList& vBreaks) {
        if (aRowCount > 0) {
            ranges.DeleteRowsOrCols(aRow, aRowCount, SheetInfo, false);
            validations.DeleteRowsOrCols(aRow, aRowCount, SheetInfo, false);
            hBreaks.DeleteLines(aRow, aRowCount);
            // The pair 1, 0 stands for a delete that closes up rows; the column case below passes
            // 0, 1.
            links.DeleteRange(TXlsCellRange{0, aRow, MaxRecordColumn, aRow + aRowCount - 1}, 1, 0, SheetInfo);
        }
        if (aColCount > 0) {
            ranges.DeleteRowsOrCols(aCol, aColCount, SheetInfo, true);
            validations.DeleteRowsOrCols(aCol, aColCount, SheetInfo, true);
            vBreaks.DeleteLines(aCol, aColCount);
            links.DeleteRange(TXlsCellRange{aCol, 0, aCol + aColCount - 1, MaxRecordRow}, 0, 1, SheetInfo);
        }
    });
}

// The check for ArrangeInsertRowsAndCols, covering its cell formulas and its drawing.
void TWorkSheet::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                               std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    FCells->CellList().CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo, false);
    FDrawing.CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

// Covers the same two parts that ArrangeCopySheet changes, the cells and the drawing, so the two
// methods have to be kept in step.
void TWorkSheet::CheckCopySheet(const TSheetInfo& SheetInfo) const {
    FCells->CellList().CheckInsertSheet(SheetInfo);
    FDrawing.CheckCopySheet(SheetInfo);
}

// Does the insert for good, rows first and then columns on the sheet as the rows left it. Nothing
// is tested or rolled back here: an error midway would leave some lists moved and others not, so
// CheckInsertRowsAndCols belongs before it.
void TWorkSheet::InsertAndCopyRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                          std::int32_t aRowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                          std::int32_t DestCol, std::int32_t aColCount, const TSheetInfo& SheetInfo,
                                          bool OnlyFormulas) {
    if (aRowCount > 0) {
        FCells->InsertAndCopyRows(FirstRow, LastRow, DestRow, aRowCount, SheetInfo, OnlyFormulas);
        // Only the merged areas need the wrapper, which sorts out overlaps after the copy;
        // validations go straight to their list.
        CopyRanges([&] { FRanges.InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aRowCount, SheetInfo, false); });
        FValidations.InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aRowCount, SheetInfo, false);
        // Page breaks are shifted but not copied, so just the total number of new lines is passed:
        // rows 3 to 5 taken 4 times shift them by 12. Row inserts touch the horizontal breaks
        // only, and column inserts the vertical ones.
        FHPageBreaks.InsertLines(DestRow, (LastRow - FirstRow + 1) * aRowCount);
        FHLinks.InsertAndCopyRange(TXlsCellRange{0, FirstRow, MaxRecordColumn, LastRow}, DestRow, 0, aRowCount, 0,
                                   SheetInfo);
        FNotes.InsertAndCopyRows(FirstRow, LastRow, DestRow, aRowCount, SheetInfo);
    }
    if (aColCount > 0) {
        FCells->InsertAndCopyCols(FirstCol, LastCol, DestCol, aColCount, SheetInfo, OnlyFormulas);
        CopyRanges([&] { FRanges.InsertAndCopyRowsOrCols(FirstCol, LastCol, DestCol, aColCount, SheetInfo, true); });
        FValidations.InsertAndCopyRowsOrCols(FirstCol, LastCol, DestCol, aColCount, SheetInfo, true);
        FVPageBreaks.InsertLines(DestCol, (LastCol - FirstCol + 1) * aColCount);
        FHLinks.InsertAndCopyRange(TXlsCellRange{FirstCol, 0, LastCol, MaxRecordRow}, 0, DestCol, 0, aColCount,
                                   SheetInfo);
        FNotes.InsertAndCopyCols(FirstCol, LastCol, DestCol, aColCount, SheetInfo);
    }
    // The drawing comes last, when rows and columns already have their new sizes and places, and
    // handles both directions in one call.
    const TDrawingSheetOf<TWorkSheet> geometry(this);
    FDrawing.InsertAndCopyRowsAndCols(FirstRow, LastRow, DestRow, aRowCount, FirstCol, LastCol, DestCol, aColCount,
                                      &geometry, SheetInfo);
}

// An insert only moves and stretches merged areas, which keeps them apart;
// a copy of one can land in an area the insert stretched over the
// destination. Each copy is taken in as a merge the user makes: it and every
// area it meets become the rectangle around them.
void TWorkSheet::CopyRanges(const std::function<void()>& Copy) {
    // Remembers how many areas each merged record had. The copy adds its areas at the end of the
    // same record, so whatever lies past the old count afterwards is a copy.
    std::vector<std::pair<TMergedCells*, std::int32_t>> before;
    for (std::size_t i = 0; i < FRanges.Count(); ++i)
        if (auto* m = dynamic_cast<TMergedCells*>(FRanges[i])) before.emplace_back(m, m->MergedCount());
    Copy();
    std::vector<TXlsCellRange> copies;
    for (const auto& [m, count] : before) {
        const std::size_t first = copies.size();
        // Walks from the end so that a deletion does not shift the entries still to come. With 2
        // areas before and 5 after, it takes out entries 4, 3 and 2 and leaves the first 2 alone.
        for (std::int32_t i = m->MergedCount(); i-- > count;) {
            copies.push_back(m->MergedCell(i));
            m->RangeValuesList().Delete(static_cast<std::size_t>(i));
        }
        // Puts the areas taken from this one record back into their old order, here 2, 3, 4; those
        // gathered from earlier records stay as they are.
        std::reverse(copies.begin() + static_cast<std::ptrdiff_t>(first), copies.end());
    }
    // Starts only when the copies are out of all the records, as MergeCells looks through every
    // one of them and would otherwise meet a copy still in its unmerged place.
    for (const TXlsCellRange& r : copies) MergeCells(r.Top, r.Left, r.Bottom, r.Right);
}

// Passes a shift of rows or columns on to the cells, drawing and notes. Merged areas, validations,
// links and page breaks are not touched here; the insert and delete methods above and below edit
// those lists. The cells go before the drawing, which reads row sizes from them.
void TWorkSheet::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                          std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    FCells->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    const TDrawingSheetOf<TWorkSheet> geometry(this);
    FDrawing.ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, &geometry, SheetInfo);
    FNotes.ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TWorkSheet::ArrangeCopySheet(const TSheetInfo& SheetInfo) {
    FCells->ArrangeInsertSheet(SheetInfo);
    FDrawing.ArrangeCopySheet(SheetInfo);
}

// Reaches the parts of the sheet that can hold formulas, and with them references to defined
// names. A new kind of record with formulas has to be added here, or its name numbers would go
// stale.
void TWorkSheet::RenumberNames(const TNameRenumbering& Names) {
    FCells->RenumberNames(Names);
    FRanges.RenumberNames(Names);
    FValidations.RenumberNames(Names);
    FDrawing.RenumberNames(Names);
}

void TWorkSheet::RestoreObjectCoords() {
    // Measures against the sizes at the time of the call, so changes to rows or columns must be
    // made before it.
    const TDrawingSheetOf<TWorkSheet> geometry(this);
    FDrawing.RestoreObjectCoords(&geometry);
}

void TWorkSheet::AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType,
                          const TImageProperties& Properties, TBrvAnchorType Anchor) {
    const TDrawingSheetOf<TWorkSheet> geometry(this);
    FDrawing.AddImage(Data, DataType, &geometry, Anchor, Properties);
}

void TWorkSheet::SetAnchor(std::int32_t Index, const TClientAnchor& aAnchor) {
    const TDrawingSheetOf<TWorkSheet> geometry(this);
    FDrawing.SetAnchor(Index, aAnchor, &geometry);
}

TNoteRecord* TWorkSheet::AddNewComment(std::int32_t Row, std::int32_t Col, const std::u16string& Text,
                                       const TImageProperties& Properties) {
    const TDrawingSheetOf<TWorkSheet> geometry(this);
    // The note list gets the drawing as well, because the text box of a comment lives there and
    // the two must come into being together.
    return FNotes.AddNewComment(Row, Col, &geometry, Properties, FDrawing, Text);
}

// Removes the rows first, then the columns from what is left. It tests nothing beforehand, so
// CheckDeleteRowsAndCols belongs before it: an error midway would leave the lists out of step with
// each other.
void TWorkSheet::DeleteRowsAndCols(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol, std::int32_t aColCount,
                                   const TSheetInfo& SheetInfo) {
    // The sizes the drawing reads are those after the cells went.
    if (aRowCount > 0) {
        FCells->DeleteRows(aRow, aRowCount, SheetInfo);
        const TDrawingSheetOf<TWorkSheet> geometry(this);
        FDrawing.DeleteRows(aRow, aRowCount, &geometry, SheetInfo);
        FRanges.DeleteRowsOrCols(aRow, aRowCount, SheetInfo, false);
        FValidations.DeleteRowsOrCols(aRow, aRowCount, SheetInfo, false);
        FNotes.DeleteRows(aRow, aRowCount, SheetInfo);
        FHPageBreaks.DeleteLines(aRow, aRowCount);
        FHLinks.DeleteRange(TXlsCellRange{0, aRow, MaxRecordColumn, aRow + aRowCount - 1}, 1, 0, SheetInfo);
    }
    if (aColCount > 0) {
        FCells->DeleteCols(aCol, aColCount, SheetInfo);
        // Made anew for the columns, after their cells went, just as in the row case.
        const TDrawingSheetOf<TWorkSheet> geometry(this);
        FDrawing.DeleteCols(aCol, aColCount, &geometry, SheetInfo);
        FRanges.DeleteRowsOrCols(aCol, aColCount, SheetInfo, true);
        FValidations.DeleteRowsOrCols(aCol, aColCount, SheetInfo, true);
        FNotes.DeleteCols(aCol, aColCount, SheetInfo);
        FVPageBreaks.DeleteLines(aCol, aColCount);
        FHLinks.DeleteRange(TXlsCellRange{aCol, 0, aCol + aColCount - 1, MaxRecordRow}, 0, 1, SheetInfo);
    }
}

// A column with no entry has the default width. With HiddenIsZero false a hidden column still
// reports the width it will have when shown again.
std::int32_t TWorkSheet::GetColWidth(std::int32_t aCol, bool HiddenIsZero) {
    std::size_t i = 0;
    if (!FColumns.Find(aCol, i)) return FDefColWidth;
    if (HiddenIsZero && (FColumns[i].Options & ColInfoHidden)) return 0;
    return FColumns[i].Width;
}

// Raises for a column off the sheet. When Find misses, it leaves in i the place where the entry
// belongs, and inserting there keeps the list in column order. Widths are squeezed into 16 bits:
// 70000 becomes 65535 and -5 becomes 0.
void TWorkSheet::SetColWidth(std::int32_t aCol, std::int32_t Width) {
    if (aCol < 0 || aCol > MaxRecordColumn) RaiseExcel(ErrInvalidCol, aCol);
    std::size_t i = 0;
    if (FColumns.Find(aCol, i))
        FColumns[i].Width = static_cast<std::uint16_t>(std::clamp(Width, 0, 65535));
    else
        FColumns.Insert(i, TColInfo{static_cast<std::uint16_t>(aCol),
                                    static_cast<std::uint16_t>(std::clamp(Width, 0, 65535)), StandardXF, 0});
}

bool TWorkSheet::GetColHidden(std::int32_t aCol) {
    std::size_t i = 0;
    return FColumns.Find(aCol, i) && (FColumns[i].Options & ColInfoHidden);
}

// Unlike the width and format setters, this one passes over a column off the sheet without an
// error.
void TWorkSheet::SetColHidden(std::int32_t aCol, bool Value) {
    if (aCol < 0 || aCol > MaxRecordColumn) return;
    std::size_t i = 0;
    if (FColumns.Find(aCol, i)) {
        TColInfo& c = FColumns[i];
        // Changes the hidden bit alone and keeps the other options of the column.
        c.Options = static_cast<std::uint16_t>(Value ? c.Options | ColInfoHidden : c.Options & ~ColInfoHidden);
        // A column of width 0 would stay out of sight even with the bit cleared, so it gets the
        // default width.
        if (!Value && c.Width == 0) c.Width = static_cast<std::uint16_t>(FDefColWidth);
    } else if (Value) {
        // The entry carries the default width, so that showing the column later brings back its
        // usual size. Showing a column that has no entry needs nothing, as it was never hidden.
        FColumns.Insert(i, TColInfo{static_cast<std::uint16_t>(aCol), static_cast<std::uint16_t>(FDefColWidth),
                                    StandardXF, ColInfoHidden});
    }
}

// Returns -1 for a column with no entry, which no stored format can equal, since the field is an
// unsigned 16-bit number.
std::int32_t TWorkSheet::GetColFormat(std::int32_t aCol) {
    std::size_t i = 0;
    return FColumns.Find(aCol, i) ? FColumns[i].XF : -1;
}

// The entry covers the empty cells of the column. Cells that exist carry a format of their own, so
// each of them has to be changed as well.
void TWorkSheet::SetColFormat(std::int32_t aCol, std::int32_t XF) {
    if (aCol < 0 || aCol > MaxRecordColumn) RaiseExcel(ErrInvalidCol, aCol);
    std::size_t i = 0;
    if (FColumns.Find(aCol, i))
        FColumns[i].XF = static_cast<std::uint16_t>(XF);
    else
        FColumns.Insert(i, TColInfo{static_cast<std::uint16_t>(aCol), static_cast<std::uint16_t>(FDefColWidth),
                                    static_cast<std::uint16_t>(XF), 0});
    // The index is the row number, and rows with no cell in this column give null. The time taken
    // grows with the number of rows, not with the number of cells found.
    for (std::size_t r = 0; r < FCells->CellList().Count(); ++r)
        if (TCellRecord* c = FCells->CellList().Cell(static_cast<std::int32_t>(r), aCol))
            c->SetXF(static_cast<std::uint16_t>(XF));
}

std::int32_t TWorkSheet::GetRowHeight(std::int32_t aRow, bool HiddenIsZero) const {
    const TRowRecordList& rows = FCells->RowList();
    // HasRow has to be asked before Row: rows with no record get the default height.
    if (!rows.HasRow(aRow)) return FDefRowHeight;
    if (HiddenIsZero && rows.Row(aRow).IsHidden()) return 0;
    return rows.Row(aRow).Height();
}

// Gives out a reference to the row list's own vector, not a copy. The default height is passed
// along because the row list does not hold it.
std::vector<std::int64_t>& TWorkSheet::KeptRowTops() const { return FCells->RowList().KeptRowTops(FDefRowHeight); }

void TWorkSheet::SetRowHeight(std::int32_t aRow, std::int32_t Height) {
    // The height is kept within 15 bits, so 40000 becomes 32767 and a negative one becomes 0.
    FCells->RowList().SetRowHeight(aRow, static_cast<std::uint16_t>(std::clamp(Height, 0, 0x7FFF)));
}

bool TWorkSheet::GetRowHidden(std::int32_t aRow) const {
    return FCells->RowList().HasRow(aRow) && FCells->RowList().Row(aRow).IsHidden();
}

void TWorkSheet::SetRowHidden(std::int32_t aRow, bool Value) {
    // EditRow needs a record to work on, so one is made sure of first. This means that even
    // showing a row that had no record gives it one, where SetColHidden would do nothing.
    FCells->RowList().AddRow(aRow);
    FCells->RowList().EditRow(aRow).Hide(Value);
}

std::int32_t TWorkSheet::GetRowFormat(std::int32_t aRow) const {
    const TRowRecordList& rows = FCells->RowList();
    // A row record can exist for its height alone. Its format counts only when the row is marked
    // as formatted, and -1 is returned otherwise.
    return rows.HasRow(aRow) && rows.Row(aRow).IsFormatted() ? rows.Row(aRow).XF() : -1;
}

// Sets the format on the row record and then on each cell the row has, since cells carry their
// own. RowCells gives null for a row without cells, which leaves just the record to change.
void TWorkSheet::SetRowFormat(std::int32_t aRow, std::int32_t XF) {
    FCells->RowList().AddRow(aRow);
    FCells->RowList().EditRow(aRow).SetXF(static_cast<std::uint16_t>(XF));
    if (TCellRecordList* cells = FCells->CellList().RowCells(aRow))
        for (std::size_t i = 0; i < cells->Count(); ++i) (*cells)[i]->SetXF(static_cast<std::uint16_t>(XF));
}

// Takes the corners in any order. The new rectangle grows over each area it meets until a full
// pass leaves it unchanged, and is then stored once, which keeps the merged areas apart from each
// other.
void TWorkSheet::MergeCells(std::int32_t aRow1, std::int32_t aCol1, std::int32_t aRow2, std::int32_t aCol2) {
    if (aRow1 > aRow2) std::swap(aRow1, aRow2);
    if (aCol1 > aCol2) std::swap(aCol1, aCol2);
    TMergedCells* last = nullptr;
    // One pass is not enough. Ask for rows 1 to 3 when the first record holds rows 5 to 7 and the
    // second rows 3 to 5 of the same columns: the first pass misses 5 to 7 and grows to 1 to 5,
    // the second takes in 5 to 7, and the third finds nothing new and ends the loop.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < FRanges.Count(); ++i) {
            auto* m = dynamic_cast<TMergedCells*>(FRanges[i]);
            if (!m) continue;
            const std::int32_t r1 = aRow1, c1 = aCol1, r2 = aRow2, c2 = aCol2;
            m->PreMerge(aRow1, aCol1, aRow2, aCol2);
            // PreMerge changes the bounds through references, so the old values are kept and
            // compared to see whether it grew the rectangle.
            changed = changed || r1 != aRow1 || c1 != aCol1 || r2 != aRow2 || c2 != aCol2;
            last = m;
        }
    }
    // The area goes into the last merged record found; a sheet that has none gets its first one
    // here, owned by FRanges.
    if (!last) {
        auto m = std::make_unique<TMergedCells>();
        last = m.get();
        FRanges.Add(std::move(m));
    }
    last->MergeCells(aRow1, aCol1, aRow2, aCol2);
}

// The area may lie in any of the merged records, so all of them are asked, with the corners put in
// order first.
void TWorkSheet::UnMergeCells(std::int32_t aRow1, std::int32_t aCol1, std::int32_t aRow2, std::int32_t aCol2) {
    if (aRow1 > aRow2) std::swap(aRow1, aRow2);
    if (aCol1 > aCol2) std::swap(aCol1, aCol2);
    for (std::size_t i = 0; i < FRanges.Count(); ++i)
        if (auto* m = dynamic_cast<TMergedCells*>(FRanges[i])) m->UnMergeCells(aRow1, aCol1, aRow2, aCol2);
}

TXlsCellRange TWorkSheet::CellMergedBounds(std::int32_t aRow, std::int32_t aCol) const {
    // Starts as the single cell, which is the answer when no merged area holds it. That counts on
    // CheckCell filling r on a hit and leaving it alone on a miss.
    TXlsCellRange r{aCol, aRow, aCol, aRow};
    for (std::size_t i = 0; i < FRanges.Count(); ++i)
        if (auto* m = dynamic_cast<TMergedCells*>(FRanges[i]); m && m->CheckCell(aRow, aCol, r)) return r;
    return r;
}

// Numbers the areas of all merged records in one run. With records of 2 and 3 areas, index 3
// passes the first record, becomes 3 - 2 = 1 and picks the second area of the second record. An
// index out of range gives an empty-initialised range, not an error.
TXlsCellRange TWorkSheet::CellMergedList(std::int32_t index) const {
    if (index < 0) return {};
    for (std::size_t i = 0; i < FRanges.Count(); ++i) {
        if (auto* m = dynamic_cast<TMergedCells*>(FRanges[i])) {
            if (index < m->MergedCount()) return m->MergedCell(index);
            index -= m->MergedCount();
        }
    }
    return {};
}

// Counts in the same way as CellMergedList, whose valid indexes run from 0 to this number less
// one.
std::int32_t TWorkSheet::CellMergedListCount() const {
    std::int32_t n = 0;
    for (std::size_t i = 0; i < FRanges.Count(); ++i)
        if (auto* m = dynamic_cast<TMergedCells*>(FRanges[i])) n += m->MergedCount();
    return n;
}

// ---- TBrvUnsupportedSheet ----

void TBrvUnsupportedSheet::Clear() {
    // The base goes first, since its pointers lead into the records freed on the next line.
    TSheet::Clear();
    FSheetRecords.Clear();
}

// Reads a sheet without taking it apart: nearly everything goes into one list in reading order,
// ready to be written back. As with a worksheet, the caller has already read the BOF, and a
// further one inside the sheet is refused.
void TBrvUnsupportedSheet::LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader,
                                          std::unique_ptr<TBOFRecord> First, TSST* SST) {
    Clear();
    for (;;) {
        std::unique_ptr<TBaseRecord> r = LoadRecord(DataStream, RecordHeader);
        // Even here the settings are picked out by id, so the base class can reach them; the
        // records themselves stay in FSheetRecords.
        RegisterRecord(r.get());
        if (dynamic_cast<TBOFRecord*>(r.get())) throw EExcelException(ErrExcelInvalid);
        // A label is stored like the other records, but it still has to be tied to the string
        // table it points into.
        if (auto* l = dynamic_cast<TLabelSSTRecord*>(r.get())) l->AttachToSST(SST);
        if (dynamic_cast<TIgnoreRecord*>(r.get())) {
        } else if (auto* dim = dynamic_cast<TDimensionsRecord*>(r.get())) {
            OriginalDimensions = dim->Dim();
        } else if (auto* eof = dynamic_cast<TEOFRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FEOF.reset(eof);
            break;
        } else if (auto* cn = dynamic_cast<TCodeNameRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            FCodeName.reset(cn);
        } else {
            FSheetRecords.Add(std::move(r));
        }
    }
    // Set only after the end record was reached, so a sheet cut short by an error does not get the
    // new start record.
    FBOF = std::move(First);
}

void TBrvUnsupportedSheet::SaveToStream(TXlsStream& DataStream) const {
    // Both end records must be there before the first byte is written.
    if (!FBOF || !FEOF) throw EExcelException(ErrSectionNotLoaded);
    FBOF->SaveToStream(DataStream);
    FSheetRecords.SaveToStream(DataStream);
    if (FCodeName) FCodeName->SaveToStream(DataStream);
    FEOF->SaveToStream(DataStream);
}

std::unique_ptr<TSheet> TBrvUnsupportedSheet::DoCopyTo() const {
    auto s = std::make_unique<TBrvUnsupportedSheet>(FWorkbookGlobals);
    CopyBaseTo(*s);
    s->FSheetRecords.CopyFrom(&FSheetRecords);
    // Points the copy's settings at the copy's own records; taking over the source's pointers
    // would tie it to a sheet that may be freed first.
    for (std::size_t i = 0; i < s->FSheetRecords.Count(); ++i) s->RegisterRecord(s->FSheetRecords[i]);
    return s;
}

// Looks for the records of the chart that carry formulas and renumbers the names in them; the
// others are left alone.
void TBrvChart::RenumberNames(const TNameRenumbering& Names) {
    for (std::size_t i = 0; i < FSheetRecords.Count(); ++i)
        if (auto* ai = dynamic_cast<TChartAIRecord*>(FSheetRecords[i])) ai->RenumberNames(Names);
}

// Follows the same steps as the unsupported sheet but builds a chart. A copy of the other class
// would lose the renumbering of names above.
std::unique_ptr<TSheet> TBrvChart::DoCopyTo() const {
    auto s = std::make_unique<TBrvChart>(FWorkbookGlobals);
    CopyBaseTo(*s);
    s->FSheetRecords.CopyFrom(&FSheetRecords);
    for (std::size_t i = 0; i < s->FSheetRecords.Count(); ++i) s->RegisterRecord(s->FSheetRecords[i]);
    return s;
}

}  // namespace qor
