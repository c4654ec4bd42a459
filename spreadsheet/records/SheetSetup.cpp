// Page set-up, view, outline, pane and filter settings of the sheets: each
// reads and patches the record that holds it, adding the record in its place
// where a write needs one.
#include <algorithm>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/Sheet.h"
#include "spreadsheet/records/WorkbookGlobals.h"

namespace qor {

namespace {

constexpr std::uint16_t xlr_LEFTMARGIN = 0x0026;
constexpr std::uint16_t xlr_RIGHTMARGIN = 0x0027;
constexpr std::uint16_t xlr_TOPMARGIN = 0x0028;
constexpr std::uint16_t xlr_BOTTOMMARGIN = 0x0029;
constexpr std::uint16_t xlr_PANE = 0x0041;
constexpr std::uint16_t xlr_PLS = 0x004D;
constexpr std::uint16_t xlr_DEFCOLWIDTH = 0x0055;
constexpr std::uint16_t xlr_GUTS = 0x0080;
constexpr std::uint16_t xlr_VCENTER = 0x0084;
constexpr std::uint16_t xlr_FILTERMODE = 0x009B;
constexpr std::uint16_t xlr_AUTOFILTERINFO = 0x009D;
constexpr std::uint16_t xlr_AUTOFILTER = 0x009E;
constexpr std::uint16_t xlr_SCL = 0x00A0;
constexpr std::uint16_t xlr_SETUP = 0x00A1;
constexpr std::uint16_t xlr_DEFAULTROWHEIGHT = 0x0225;

constexpr std::size_t PaneRecordSize = 10;
constexpr std::size_t GutsRecordSize = 8;
// The built-in name that holds a sheet's filter range, and its options
// (hidden, built-in).
constexpr char16_t FilterDatabaseName[] = u"\x0D";
constexpr std::uint32_t FilterDatabaseOptions = 33;
constexpr std::int32_t MaxPrintField = 65535;
// Print options: no printer data with the file.
constexpr std::uint16_t PrintOptionNoPls = 0x04;
constexpr std::int32_t MaxOutlineLevel = 7;

// Raises for -1 or 65536 and lets 65535 through, so the cast to 16 bits loses nothing.
std::uint16_t CheckPrintField(std::int32_t v, const char* Name) {
    if (v < 0 || v > MaxPrintField) RaiseExcel(ErrIndexOutBounds, v, Name, 0, MaxPrintField);
    return static_cast<std::uint16_t>(v);
}

// Position behind the last record of one of the ids, or npos.
std::size_t BehindLast(const TBaseRecordList& l, std::initializer_list<std::uint16_t> ids) {
    // A match gives at least 1, and npos means there was none. With matches at 2 and 5 the result
    // is 6.
    std::size_t at = std::string::npos;
    for (std::size_t i = 0; i < l.Count(); ++i)
        if (l[i] && std::find(ids.begin(), ids.end(), l[i]->Id()) != ids.end()) at = i + 1;
    return at;
}

// Position of the first record of one of the ids, or the end.
std::size_t FirstOf(const TBaseRecordList& l, std::initializer_list<std::uint16_t> ids) {
    for (std::size_t i = 0; i < l.Count(); ++i)
        if (l[i] && std::find(ids.begin(), ids.end(), l[i]->Id()) != ids.end()) return i;
    // Inserting at Count appends, so a new record goes last when no anchor is in the list.
    return l.Count();
}

}  // namespace

// ---- TSheet ----

std::size_t TSheet::IndexIn(const TBaseRecordList& l, const TBaseRecord* r) {
    // Compares addresses, not contents; Count means not found, which ListOf tests for.
    for (std::size_t i = 0; i < l.Count(); ++i)
        if (l[i] == r) return i;
    return l.Count();
}

TBaseRecordList* TSheet::ListOf(const TBaseRecord*) { return nullptr; }

void TSheet::SetHeaderFooter(TPageHeaderFooterRecord* r, std::u16string_view v) {
    if (!r) return;
    // The length is checked before the record is touched. The write runs inside ResizeRecord
    // because new text may change the record's size.
    if (v.size() > MaxHeaderFooterLength) throw EExcelException(ErrInvalidStringRecord);
    ResizeRecord(r, [&] { r->SetText(v); });
}

// A missing margin record reads as its default. Header and footer margins live in the set-up
// record and read as 0 without it.
TXlsMargins TSheet::Margins() const {
    TXlsMargins m;
    m.Left = FLeftMargin ? FLeftMargin->Value() : DefaultSideMargin;
    m.Right = FRightMargin ? FRightMargin->Value() : DefaultSideMargin;
    m.Top = FTopMargin ? FTopMargin->Value() : DefaultTopBottomMargin;
    m.Bottom = FBottomMargin ? FBottomMargin->Value() : DefaultTopBottomMargin;
    m.Header = FSetup ? FSetup->HeaderMargin() : 0;
    m.Footer = FSetup ? FSetup->FooterMargin() : 0;
    return m;
}

void TSheet::SetMargins(const TXlsMargins& v) {
    // The parameter field refers to the member itself, so the pointer to a new record is kept
    // there while the list owns the record. Without a print list the value is dropped.
    auto put = [&](TMarginRecord*& field, std::uint16_t id, double value) {
        if (!field) {
            TBaseRecordList* l = PrintRecords();
            if (!l) return;
            auto r = std::make_unique<TMarginRecord>(id, TRecordData(8, 0));
            field = r.get();
            // Each new margin is an anchor for the next: with VCENTER at position 4 the last of
            // these ids and no margins yet, left goes to 5, right to 6, top to 7 and bottom to 8.
            const std::size_t at = BehindLast(*l, {xlr_LEFTMARGIN, xlr_RIGHTMARGIN, xlr_TOPMARGIN, xlr_BOTTOMMARGIN,
                                                   xlr_VCENTER, xlr_DEFAULTROWHEIGHT});
            l->Insert(at == std::string::npos ? l->Count() : at, std::move(r));
        }
        field->SetValue(value);
    };
    put(FLeftMargin, xlr_LEFTMARGIN, v.Left);
    put(FRightMargin, xlr_RIGHTMARGIN, v.Right);
    put(FTopMargin, xlr_TOPMARGIN, v.Top);
    put(FBottomMargin, xlr_BOTTOMMARGIN, v.Bottom);
    if (FSetup) {
        FSetup->SetHeaderMargin(v.Header);
        FSetup->SetFooterMargin(v.Footer);
    }
}

void TSheet::SetSheetZoom(std::int32_t v) {
    // AddZoomRecord may add nothing, hence the second test of FZoom.
    if (!FZoom) AddZoomRecord();
    if (FZoom) FZoom->SetZoom(v);
    // The window's own zoom field, which some readers take instead.
    if (FWindow2) FWindow2->SetSheetZoom(v);
}

// ---- TWorkSheet ----

TBaseRecordList* TWorkSheet::ListOf(const TBaseRecord* r) {
    if (IndexIn(FMiscRecords1, r) < FMiscRecords1.Count()) return &FMiscRecords1;
    if (IndexIn(FMiscRecords2, r) < FMiscRecords2.Count()) return &FMiscRecords2;
    return nullptr;
}

void TWorkSheet::AddZoomRecord() {
    // The zoom goes right behind the list's first record. A list of fewer than two records is left
    // as it is, and FZoom stays null.
    if (FMiscRecords2.Count() < 2) return;
    auto r = TSCLRecord::CreateFromData(100);
    FZoom = r.get();
    FMiscRecords2.Insert(1, std::move(r));
}

// Page counts out of range are pulled to the nearest bound, -5 to 0 and 70000 to 65535, where the
// print setters below raise instead.
void TWorkSheet::SetPrintNumberOfHorizontalPages(std::int32_t v) {
    if (FSetup) FSetup->SetFitWidth(static_cast<std::uint16_t>(std::clamp(v, 0, MaxPrintField)));
}

void TWorkSheet::SetPrintNumberOfVerticalPages(std::int32_t v) {
    if (FSetup) FSetup->SetFitHeight(static_cast<std::uint16_t>(std::clamp(v, 0, MaxPrintField)));
}

// The check runs before the test for a set-up record, so a bad value raises even on a sheet
// without one. The four setters below do the same.
void TWorkSheet::SetPrintScale(std::int32_t v) {
    const std::uint16_t w = CheckPrintField(v, "PrintScale");
    if (FSetup) FSetup->SetScale(w);
}

void TWorkSheet::SetPrintPaperSize(std::int32_t v) {
    const std::uint16_t w = CheckPrintField(v, "PrintPaperSize");
    if (FSetup) FSetup->SetPrintPaperSize(w);
}

void TWorkSheet::SetPrintCopies(std::int32_t v) {
    const std::uint16_t w = CheckPrintField(v, "PrintCopies");
    if (FSetup) FSetup->SetPrintCopies(w);
}

void TWorkSheet::SetPrintXResolution(std::int32_t v) {
    const std::uint16_t w = CheckPrintField(v, "PrintXResolution");
    if (FSetup) FSetup->SetPrintXResolution(w);
}

void TWorkSheet::SetPrintYResolution(std::int32_t v) {
    const std::uint16_t w = CheckPrintField(v, "PrintYResolution");
    if (FSetup) FSetup->SetPrintYResolution(w);
}

void TWorkSheet::SetPrinterDriverSettings(const TPrinterDriverSettings& v) {
    // Refused before anything is deleted, so oversized data leaves the old settings in place.
    if (v.Data.size() + 2 > MaxRecordDataSize) throw EExcelException(ErrInvalidStringRecord);
    // Counting down keeps the positions still to visit valid after a deletion.
    for (std::size_t i = FMiscRecords1.Count(); i-- > 0;)
        if (FMiscRecords1[i] && FMiscRecords1[i]->Id() == xlr_PLS) FMiscRecords1.Delete(i);
    for (std::size_t i = FMiscRecords2.Count(); i-- > 0;)
        if (FMiscRecords2[i] == FPrinterDriverSettings) FMiscRecords2.Delete(i);
    // The old record has left the lists, so the pointer is reset before empty data can end the
    // call.
    FPrinterDriverSettings = nullptr;
    if (v.Data.empty()) return;
    auto r = TPlsRecord::CreateFromData(v);
    FPrinterDriverSettings = r.get();
    FMiscRecords1.Insert(FirstOf(FMiscRecords1, {xlr_SETUP}), std::move(r));
    // Clears that one bit and keeps the others: 0x06 becomes 0x02. Left set, it would deny the
    // printer data just added.
    if (FSetup) FSetup->SetPrintOptions(static_cast<std::uint16_t>(FSetup->PrintOptions() & ~PrintOptionNoPls));
}

// Both outline level setters call this before they change a level. The recalculation mark is set
// each time, also on a record that was already there.
void TWorkSheet::EnsureGuts() {
    if (!FGuts) {
        auto g = std::make_unique<TGutsRecord>(xlr_GUTS, TRecordData(GutsRecordSize, 0));
        FGuts = g.get();
        FMiscRecords1.Insert(FirstOf(FMiscRecords1, {xlr_DEFAULTROWHEIGHT}), std::move(g));
    }
    FGuts->SetRecalcNeeded(true);
}

// Reading does not add the row: one without a record has level 0.
std::int32_t TWorkSheet::GetRowOutlineLevel(std::int32_t aRow) const {
    const TRowRecordList& rows = FCells->RowList();
    return rows.HasRow(aRow) ? rows.Row(aRow).OutlineLevel() : 0;
}

// A bad row raises before any change, while a level is only clamped: 9 becomes 7 and -1 becomes 0.
// AddRow comes first so that EditRow has a row to work on.
void TWorkSheet::SetRowOutlineLevel(std::int32_t aRow, std::int32_t Level) {
    if (aRow < 0 || aRow > MaxRecordRow) RaiseExcel(ErrInvalidRow, aRow);
    EnsureGuts();
    FCells->RowList().AddRow(aRow);
    FCells->RowList().EditRow(aRow).SetRowOutlineLevel(std::clamp(Level, 0, MaxOutlineLevel));
}

std::int32_t TWorkSheet::GetColOutlineLevel(std::int32_t aCol) {
    std::size_t i = 0;
    return FColumns.Find(aCol, i) ? FColumns[i].GetColOutlineLevel() : 0;
}

void TWorkSheet::SetColOutlineLevel(std::int32_t aCol, std::int32_t Level) {
    if (aCol < 0 || aCol > MaxRecordColumn) RaiseExcel(ErrInvalidCol, aCol);
    EnsureGuts();
    std::size_t i = 0;
    // A missing column is inserted at the position Find left in i, so FColumns[i] is the right
    // entry either way. It starts with the sheet's default width and the standard format.
    if (!FColumns.Find(aCol, i))
        FColumns.Insert(
            i, TColInfo{static_cast<std::uint16_t>(aCol), static_cast<std::uint16_t>(FDefColWidth), StandardXF, 0});
    FColumns[i].SetColOutlineLevel(std::clamp(Level, 0, MaxOutlineLevel));
}

// Switching on keeps an existing pane and adds none to a list of fewer than two records, so
// callers must test FPane afterwards. Switching off deletes each PANE record in the list.
void TWorkSheet::SetPaneRecord(bool On) {
    if (!On) {
        for (std::size_t i = FMiscRecords2.Count(); i-- > 0;)
            if (FMiscRecords2[i] && FMiscRecords2[i]->Id() == xlr_PANE) FMiscRecords2.Delete(i);
        FPane = nullptr;
        return;
    }
    if (FPane || FMiscRecords2.Count() < 2) return;
    // Behind WINDOW2 and its zoom, where readers expect it.
    const std::size_t at = BehindLast(FMiscRecords2, {xlr_WINDOW2, xlr_SCL});
    auto p = std::make_unique<TPaneRecord>(xlr_PANE, TRecordData(PaneRecordSize, 0));
    FPane = p.get();
    // With WINDOW2 at 0 and the zoom at 1 the pane goes to 2; with neither in the list it goes to
    // 1.
    FMiscRecords2.Insert(at == std::string::npos ? 1 : at, std::move(p));
}

// Row and Col count the frozen rows and columns, and so are also the zero-based indices of the
// first ones that scroll. Zero for both lifts the freeze and removes the pane.
void TWorkSheet::FreezePanes(std::int32_t Row, std::int32_t Col) {
    Row = std::clamp(Row, 0, MaxRecordRow);
    Col = std::clamp(Col, 0, MaxRecordColumn);
    const bool frozen = Row > 0 || Col > 0;
    if (FWindow2) {
        FWindow2->SetIsFrozen(frozen);
        FWindow2->SetIsFrozenButNoSplit(frozen);
    }
    SetPaneRecord(frozen);
    if (!FPane) return;
    FPane->SetRowSplit(static_cast<std::uint16_t>(Row));
    // The scrolling part may not start inside the frozen one: with 3 rows frozen, a first visible
    // row of 0 becomes 3 while 10 stays.
    FPane->SetFirstVisibleRow(static_cast<std::uint16_t>(std::max<std::int32_t>(FPane->FirstVisibleRow(), Row)));
    FPane->SetColSplit(static_cast<std::uint16_t>(Col));
    FPane->SetFirstVisibleCol(static_cast<std::uint16_t>(std::max<std::int32_t>(FPane->FirstVisibleCol(), Col)));
    FPane->EnsureSelectedVisible();
}

// The split fields hold cell counts when frozen and window offsets when not, and the window flag
// tells which. Without a WINDOW2 record the pane is taken as frozen here, and GetSplitWindow gives
// 0 for both.
void TWorkSheet::GetFrozenPanes(std::int32_t& Row, std::int32_t& Col) const {
    Row = Col = 0;
    if (FPane && (!FWindow2 || FWindow2->IsFrozen())) {
        Row = FPane->RowSplit();
        Col = FPane->ColSplit();
    }
}

void TWorkSheet::SplitWindow(std::int32_t xOffset, std::int32_t yOffset) {
    xOffset = std::clamp(xOffset, 0, 65535);
    yOffset = std::clamp(yOffset, 0, 65535);
    // With the frozen flags left set, GetFrozenPanes would read the offsets as row and column
    // counts.
    if (FWindow2) {
        FWindow2->SetIsFrozen(false);
        FWindow2->SetIsFrozenButNoSplit(false);
    }
    SetPaneRecord(xOffset > 0 || yOffset > 0);
    if (!FPane) return;
    FPane->SetRowSplit(static_cast<std::uint16_t>(yOffset));
    FPane->SetColSplit(static_cast<std::uint16_t>(xOffset));
    // A first visible row or column of 0 is raised to 1; higher ones stay.
    FPane->SetFirstVisibleRow(std::max<std::uint16_t>(FPane->FirstVisibleRow(), 1));
    FPane->SetFirstVisibleCol(std::max<std::uint16_t>(FPane->FirstVisibleCol(), 1));
    FPane->EnsureSelectedVisible();
}

void TWorkSheet::GetSplitWindow(std::int32_t& xOffset, std::int32_t& yOffset) const {
    xOffset = yOffset = 0;
    if (FPane && FWindow2 && !FWindow2->IsFrozen()) {
        xOffset = FPane->ColSplit();
        yOffset = FPane->RowSplit();
    }
}

void TWorkSheet::SetAutoFilter(std::int32_t SheetIndex, std::int32_t Row, std::int32_t Col1, std::int32_t Col2) {
    if (Col2 < Col1) {
        RemoveAutoFilter();
        return;
    }
    if (Row < 0 || Row > MaxRecordRow) RaiseExcel(ErrInvalidRow, Row);
    // Col1 is not above Col2 here, so testing the low end of one and the high end of the other
    // covers both.
    if (Col1 < 0 || Col2 > MaxRecordColumn) RaiseExcel(ErrInvalidCol, Col1 < 0 ? Col1 : Col2);
    // The buttons' drawing is asked before the filter's records change.
    FDrawing.CheckAddShapes(static_cast<std::int64_t>(Col2) - Col1 + 1);
    // A new filter starts without criteria: those of an earlier filter
    // would apply to whatever columns now hold their positions.
    for (std::size_t i = FMiscRecords1.Count(); i-- > 0;) {
        const TBaseRecord* r = FMiscRecords1[i];
        if (r && (r->Id() == xlr_AUTOFILTER || r->Id() == xlr_FILTERMODE)) FMiscRecords1.Delete(i);
    }
    if (!FAutoFilterInfo) {
        auto r = std::make_unique<TAutoFilterInfoRecord>(xlr_AUTOFILTERINFO, TRecordData(2, 0));
        FAutoFilterInfo = r.get();
        FMiscRecords1.Insert(FirstOf(FMiscRecords1, {xlr_DEFCOLWIDTH, xlr_DIMENSIONS}), std::move(r));
    }
    // Both ends count: columns 2 to 4 give 3 drop-downs.
    FAutoFilterInfo->SetDropDownCount(static_cast<std::uint16_t>(Col2 - Col1 + 1));
    const TDrawingSheetOf<TWorkSheet> geometry(this);
    FDrawing.RemoveAutoFilter();
    FDrawing.AddAutoFilter(Row, Col1, &geometry, Col2);
    // The range is kept in the defined name, so without the workbook globals GetAutoFilterRange
    // reports no filter.
    if (!FWorkbookGlobals) return;
    TXlsNamedRange name;
    name.Name = FilterDatabaseName;
    name.OptionFlags = FilterDatabaseOptions;
    name.NameSheetIndex = SheetIndex;
    const std::u16string row = Utf8ToUtf16(std::to_string(Row + 1));
    // Indices from 0 become cell names from 1: row 4 with columns 2 to 4 gives "=$C$5:$E$5". The
    // name covers that one row, not the data below it.
    name.RangeFormula =
        u"=$" + ColumnIndexToLetters(Col1 + 1) + u"$" + row + u":$" + ColumnIndexToLetters(Col2 + 1) + u"$" + row;
    FWorkbookGlobals->AddName(name, &FCells->CellList());
}

// The defined name is not touched here, but with FAutoFilterInfo null GetAutoFilterRange no longer
// looks it up.
void TWorkSheet::RemoveAutoFilter() {
    for (std::size_t i = FMiscRecords1.Count(); i-- > 0;) {
        const TBaseRecord* r = FMiscRecords1[i];
        if (r && (r->Id() == xlr_AUTOFILTER || r->Id() == xlr_AUTOFILTERINFO || r->Id() == xlr_FILTERMODE))
            FMiscRecords1.Delete(i);
    }
    FAutoFilterInfo = nullptr;
    FDrawing.RemoveAutoFilter();
}

// A filter counts only when the sheet has its info record and the workbook has the name; otherwise
// all four bounds are -1.
TXlsCellRange TWorkSheet::GetAutoFilterRange(std::int32_t SheetIndex) const {
    const TNameRecord* n =
        FAutoFilterInfo && FWorkbookGlobals ? FWorkbookGlobals->GetName(SheetIndex, FilterDatabaseName) : nullptr;
    if (!n) return TXlsCellRange{-1, -1, -1, -1};
    return TXlsCellRange{n->GetC1(), n->GetR1(), n->GetC2(), n->GetR2()};
}

bool TWorkSheet::HasAutoFilter(std::int32_t SheetIndex) const { return GetAutoFilterRange(SheetIndex).Left >= 0; }

bool TWorkSheet::HasAutoFilter(std::int32_t SheetIndex, std::int32_t Row, std::int32_t Col) const {
    const TXlsCellRange r = GetAutoFilterRange(SheetIndex);
    // Both ends are inside: for C5:E5, row 4 with column 3 matches and row 5 does not. Testing
    // Left first keeps row -1, column -1 from matching the range that stands for no filter.
    return r.Left >= 0 && Row >= r.Top && Row <= r.Bottom && Col >= r.Left && Col <= r.Right;
}

}  // namespace qor
