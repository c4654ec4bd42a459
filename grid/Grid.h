#pragma once
// The web grid's engine: a framework control that renders a paged HTML
// table and keeps it in step with the browser. It never stores cells: it
// reads and writes them through the virtual cell interface, which the
// string-cell grid and the data-bound grid implement.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Common.h"
#include "foundation/HTMLPicture.h"
#include "foundation/Picture.h"
#include "grid/Columns.h"
#include "grid/Settings.h"
#include "grid/ValueCheck.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/web/IWControl.h"
#include "platform/web/IWImageList.h"

namespace qor {

enum TQorGridState { gsInsert, gsEdit, gsBrowse };
enum TQorMouseSelect { msNone, msSingleCell, msRow, msRowCheck, msSingleRowCheck, msMove, msClient, msEdit };
enum TQorDetailRowShow { dsNormal, dsOneOpen, dsAllOpen, dsServerOpen, dsServerOneOpen };
enum TQorGridDateFormat { gdEU, gdUS };
enum TQorHeaderStyle { hsFlat, hsRaised };

// Script of a cell editor's key events, filled by OnGetEditorEvent.
class TJavaScriptEvents {
public:
    std::string OnKeyDown, OnKeyPress, OnKeyUp;
};

// Limits of the grid's row model. Row numbers travel through 32-bit fields;
// arithmetic on them is done in 64 bits and clamped to this range.
constexpr int32_t kGridMaxRowOffset = INT32_MAX;

struct TGridRenderState;
struct TGridCell;

// Text typed in the browser as cell markup, shown as it was typed: markup
// characters escaped, line breaks as breaks.
std::string TypedTextToHTML(const std::string& text);
class TGridCommandTable;
class TGridCommandArgs;
class TGridPaging;
class TGridScriptWriter;
namespace gridstate {
class TPostedState;
}

class TQorCustomWebGrid : public TIWControl {
public:
    // Event types: Sender first, then, for the asynchronous ones, a copy of
    // the request's parameters.
    using TNotifyEvent = std::function<void(TQorCustomWebGrid& Sender)>;
    using TIWRGColumnHeaderClick = std::function<void(TQorCustomWebGrid& Sender, int ColumnIndex)>;
    using TIWRGSortClick = TIWRGColumnHeaderClick;
    using TIWRGButtonClick = std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex)>;
    using TIWRGCellDataEvent =
        std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, std::string& AValue)>;
    using TIWRGCellValueEvent =
        std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, const std::string& AValue)>;
    using TIWRGCellEditorEnabled =
        std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, bool& Enabled)>;
    using TIWRGCellFormatEvent = std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex,
                                                    std::string& AValue, bool& AsFloat, std::string& CellFormat)>;
    using TIWRGCellPropEvent =
        std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, const std::string& AValue,
                           TColor& AColor, TAlignment& AAlignment, TIWFont& Font)>;
    using TIWRGCellType =
        std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, TQorColumnType& AColumnType,
                           TQorColumnEditor& Editor, TQorDynEditType& DynEditor)>;
    using TIWRGDetailGridEvent =
        std::function<void(TQorCustomWebGrid& Sender, int RowIndex, TQorCustomWebGrid*& AGrid)>;
    using TIWRGEditorEventCodeEvent = std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex,
                                                         TJavaScriptEvents& JavaScriptEvents)>;
    using TQorRGImageIndexEvent =
        std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, int& AValue)>;
    using TIWCellCommentEvent = std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex,
                                                   std::string& CellComment, TColor& CellCommentColor)>;
    using TIWRowHeaderTextEvent = std::function<void(TQorCustomWebGrid& Sender, int RowIndex, std::string& AValue)>;
    using TIWComboChangeEvent = TIWRGCellValueEvent;
    using TIWComboPromptEvent = std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex,
                                                   int ComboIndex, const std::string& AValue)>;
    using TIWFindEvent = std::function<void(TQorCustomWebGrid& Sender, const std::string& Keyword)>;
    using TIWRowCountEvent = std::function<void(TQorCustomWebGrid& Sender, int RowCount)>;
    using TQorPageEvent = std::function<void(TQorCustomWebGrid& Sender, int Page)>;
    using TQorRowEvent = std::function<void(TQorCustomWebGrid& Sender, int Row)>;
    using TQorNodeShowEvent = std::function<void(TQorCustomWebGrid& Sender, int Row, bool& Show)>;
    using TQorCellAllowEvent =
        std::function<void(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, bool& Allow)>;
    using TQorBeforeLinkEvent = TQorCellAllowEvent;
    using TQorAfterLinkEvent = TIWRGButtonClick;
    using TQorFilterEvent =
        std::function<void(TQorCustomWebGrid& Sender, int ColumnIndex, const std::string& FilterValue)>;
    using TQorPostValidateEvent = std::function<void(TQorCustomWebGrid& Sender, TStringList& PostData, bool& Allow)>;
    using TQorGetDynText = TIWRGCellDataEvent;
    using TQorDirectEditUpdate =
        std::function<void(TQorCustomWebGrid& Sender, int ACol, int ARow, std::string& Value, bool& Allow)>;
    using TIWAsyncEvent = std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams)>;
    using TIWAsyncButtonEvent =
        std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, int RowIndex, int ColumnIndex)>;
    using TIWAsyncColumnEvent =
        std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, int ColumnIndex)>;
    using TIWAsyncSortEvent = TIWAsyncColumnEvent;
    using TIWAsyncPageEvent = std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, int Page)>;
    using TIWAsyncRowEvent = std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, int Row)>;
    using TIWAsyncRowSelectEvent =
        std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, int RowIndex, bool Checked)>;
    using TIWAsyncFindEvent =
        std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, const std::string& Keyword)>;
    using TIWAsyncComboChangeEvent = std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams,
                                                        int RowIndex, int ColumnIndex, const std::string& AValue)>;
    using TIWAsyncComboPromptEvent =
        std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, int RowIndex, int ColumnIndex,
                           int ComboIndex, const std::string& AValue)>;
    using TIWAsyncEditStartEvent = std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, int RowIndex,
                                                      int ColumnIndex, std::string& AValue)>;
    using TIWAsyncEditDoneEvent = TIWAsyncComboChangeEvent;
    using TIWAsyncValidateEvent = std::function<void(TQorCustomWebGrid& Sender, TStringList& EventParams, int RowIndex,
                                                     int ColumnIndex, std::string& AValue, std::string& AMessage)>;
    using TIWAsyncPostValidateEvent = std::function<void(TQorCustomWebGrid& Sender, TStringList& PostData, bool& Allow,
                                                         bool& EditMode, std::string& AlertMessage)>;

    TQorCustomWebGrid();
    ~TQorCustomWebGrid() override;

    // ---- Row and page model -------------------------------------------
    int RowCount() const { return FRowCount; }
    void SetRowCount(int v);
    // RowOffset div RowCount; -1 when RowCount is 0 or less.
    int Page() const;
    // RowOffset := v * RowCount (64-bit, clamped to 0..kGridMaxRowOffset),
    // then GotoRow(RowOffset).
    void SetPage(int v);
    int RowOffset() const { return FRowOffset; }
    void SetRowOffset(int v) { FRowOffset = v < 0 ? 0 : v; }
    int Row() const { return FPageOffset; }
    int RowTot() const { return FNumRows; }
    int NumRows() const { return FNumRows; }
    int ActiveColumn() const { return FActiveColumn; }
    void SetActiveColumn(int v) { FActiveColumn = v; }
    int RadioSelection() const { return FRadioSelection; }
    void SetRadioSelection(int v) {
        FRadioSelection = v;
        Invalidate();
    }
    // Upper bound (exclusive) of absolute row numbers the row-state lists
    // accept: the number of data rows the grid knows of.
    virtual int DataRowCount() const { return FNumRows; }

    // ---- Row-state lists (absolute rows) --------------------------------
    bool GetRowSelect(int row);
    // Raises "Row index out of bounds" for a row at or beyond DataRowCount.
    void SetRowSelect(int row, bool selected);
    void ClearRowSelect();
    bool GetDetailState(int row) const;
    void SetDetailState(int row, bool open);
    void ClearDetailStates();
    int ActiveDetailRow() const;
    void SetActiveDetailRow(int row);
    std::string GetDynEditText(int column, int row) const;
    void SetDynEditText(int column, int row, const std::string& text);
    void ClearDynEdits();
    void ClearImageCache() { FCache.clear(); }

    TIntList& SelectList() { return FSelectList; }
    TIntList& DetailStates() { return FDetailStates; }
    const std::vector<std::string>& DynEdits() const { return FDynEdits; }
    const std::vector<std::string>& ImageCache() const { return FCache; }
    TStringList& PostData() { return FPostData; }

    // The design view's pictures of IMG tags in titles, cells and footers;
    // pages never use it.
    TIWHTMLPictureCache& PictureCache() { return *FPictureCache; }

    // ---- Owned settings (setters copy) ----------------------------------
    TQorAdvWebGridCellComment& CellComment() { return *FCellComment; }
    void SetCellComment(const TQorAdvWebGridCellComment& v) { FCellComment->Assign(v); }
    TQorWebGridColumns& Columns() { return *FColumns; }
    const TQorWebGridColumns& Columns() const { return *FColumns; }
    void SetColumns(const TQorWebGridColumns& v) { FColumns->Assign(v); }
    TQorAdvWebGridController& Controller() { return *FController; }
    const TQorAdvWebGridController& Controller() const { return *FController; }
    void SetController(const TQorAdvWebGridController& v) { FController->Assign(v); }
    TQorRGIndicators& Indicators() { return *FIndicators; }
    void SetIndicators(const TQorRGIndicators& v) { FIndicators->Assign(v); }
    TQorRGBorders& Borders() { return *FBorders; }
    const TQorRGBorders& Borders() const { return *FBorders; }
    void SetBorders(const TQorRGBorders& v) { FBorders->Assign(v); }
    TQorRGSortSettings& SortSettings() { return *FSortSettings; }
    const TQorRGSortSettings& SortSettings() const { return *FSortSettings; }
    void SetSortSettings(const TQorRGSortSettings& v) { FSortSettings->Assign(v); }
    TQorAdvWebGridBands& Bands() { return *FBands; }
    const TQorAdvWebGridBands& Bands() const { return *FBands; }
    void SetBands(const TQorAdvWebGridBands& v) { FBands->Assign(v); }
    TQorRGGlyphs& Glyphs() { return *FGlyphs; }
    void SetGlyphs(const TQorRGGlyphs& v) { FGlyphs->Assign(v); }
    TIWFont& ColumnHeaderFont() { return *FColumnHeaderFont; }
    const TIWFont& ColumnHeaderFont() const { return *FColumnHeaderFont; }
    void SetColumnHeaderFont(const TIWFont& v) {
        FColumnHeaderFont->Assign(v);
        Invalidate();
    }
    TIWFont& FooterFont() { return *FFooterFont; }
    const TIWFont& FooterFont() const { return *FFooterFont; }
    void SetFooterFont(const TIWFont& v) { FFooterFont->Assign(v); }
    TQorRGBorders& ColumnHeaderBorders() { return *FColumnHeaderBorders; }
    const TQorRGBorders& ColumnHeaderBorders() const { return *FColumnHeaderBorders; }
    void SetColumnHeaderBorders(const TQorRGBorders& v) { FColumnHeaderBorders->Assign(v); }
    TQorRGBorders& FooterBorders() { return *FFooterBorders; }
    const TQorRGBorders& FooterBorders() const { return *FFooterBorders; }
    void SetFooterBorders(const TQorRGBorders& v) { FFooterBorders->Assign(v); }
    TIPicture& CheckTruePicture() { return *FCheckTruePicture; }
    void SetCheckTruePicture(const TIPicture& v) { CopyPicture(*FCheckTruePicture, v); }
    TIPicture& CheckFalsePicture() { return *FCheckFalsePicture; }
    void SetCheckFalsePicture(const TIPicture& v) { CopyPicture(*FCheckFalsePicture, v); }
    TIWGridNode& Nodes() { return *FNodes; }
    void SetNodes(const TIWGridNode& v) { FNodes->Assign(v); }
    TIWGridBackground& Background() { return *FBackground; }
    void SetBackground(const TIWGridBackground& v) { FBackground->Assign(v); }
    TIWGridClientEvents& ClientEvents() { return *FClientEvents; }
    void SetClientEvents(const TIWGridClientEvents& v) { FClientEvents->Assign(v); }
    TQorWebGridOuterBorder& OuterBorder() { return *FOuterBorder; }
    void SetOuterBorder(const TQorWebGridOuterBorder& v) { FOuterBorder->Assign(v); }
    TQorWebGridRowHeader& RowHeader() { return *FRowHeader; }
    const TQorWebGridRowHeader& RowHeader() const { return *FRowHeader; }
    void SetRowHeader(const TQorWebGridRowHeader& v) { FRowHeader->Assign(v); }
    TQorWebGridScroll& Scroll() { return *FScroll; }
    const TQorWebGridScroll& Scroll() const { return *FScroll; }
    void SetScroll(const TQorWebGridScroll& v) { FScroll->Assign(v); }
    TStringList& NameOfDays() { return FNameOfDays; }
    void SetNameOfDays(const TStringList& v) { FNameOfDays.Assign(v); }
    TStringList& NameOfMonths() { return FNameOfMonths; }
    void SetNameOfMonths(const TStringList& v) { FNameOfMonths.Assign(v); }

    // Referenced components, not owned.
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* v) { FImages = v; }
    TQorCustomWebGrid* DetailGrid() const { return FDetailGrid; }
    void SetDetailGrid(TQorCustomWebGrid* v) { FDetailGrid = v; }
    // The owner of a referenced component calls this before freeing it.
    void Notification(const TIWComponent* component);

    // ---- Plain published properties -------------------------------------
    int ID() const { return FID; }
    void SetID(int v) {
        FID = v;
        FIDS = "G" + std::to_string(v);
    }
    const std::string& IDS() const { return FIDS; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) {
        FColor = v;
        Invalidate();
    }
    bool ShowColumnHeader() const { return FShowColumnHeader; }
    void SetShowColumnHeader(bool v) {
        FShowColumnHeader = v;
        Invalidate();
    }
    TColor ColumnHeaderColor() const { return FColumnHeaderColor; }
    void SetColumnHeaderColor(TColor v) {
        FColumnHeaderColor = v;
        Invalidate();
    }
    int DefaultColumnHeaderHeight() const { return FDefaultColumnHeaderHeight; }
    void SetDefaultColumnHeaderHeight(int v) {
        FDefaultColumnHeaderHeight = v;
        Invalidate();
    }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int v) {
        FDefaultRowHeight = v;
        Invalidate();
    }
    TColor FooterColor() const { return FFooterColor; }
    void SetFooterColor(TColor v) {
        FFooterColor = v;
        Invalidate();
    }
    bool ShowFooter() const { return FShowFooter; }
    void SetShowFooter(bool v) {
        FShowFooter = v;
        Invalidate();
    }
    bool ColumnSizing() const { return FColumnSizing; }
    // A grid whose columns the user may size does not render its own size.
    void SetColumnSizing(bool v) {
        FColumnSizing = v;
        SetRenderSize(!v);
    }

#define QOR_GRID_STORES(Type, Name, Init)              \
public:                                                \
    const Type& Name() const { return F##Name; }       \
    void Set##Name(Type v) { F##Name = std::move(v); } \
                                                       \
protected:                                             \
    Type F##Name = Init;

    QOR_GRID_STORES(TQorHeaderStyle, HeaderStyle, hsRaised)
    QOR_GRID_STORES(TColor, HoverColor, clNone)
    QOR_GRID_STORES(TColor, HoverFontColor, clNone)
    QOR_GRID_STORES(TColor, SelectColor, clHighlight)
    QOR_GRID_STORES(TColor, SelectFontColor, clHighlightText)
    QOR_GRID_STORES(TColor, EditColor, clNone)
    QOR_GRID_STORES(TColor, ActiveRowColor, clNone)
    QOR_GRID_STORES(TColor, ActiveRowFontColor, clNone)
    QOR_GRID_STORES(bool, ShowSelect, true)
    QOR_GRID_STORES(bool, SelectPersistent, true)
    QOR_GRID_STORES(int, StretchColumn, -1)
    QOR_GRID_STORES(TQorMouseSelect, MouseSelect, msNone)
    QOR_GRID_STORES(bool, AutoEdit, false)
    QOR_GRID_STORES(bool, AdvanceOnReturn, false)
    QOR_GRID_STORES(bool, EditSelectAll, false)
    QOR_GRID_STORES(bool, AutoHTMLAdapt, false)
    QOR_GRID_STORES(char, DecimalPoint, '.')
    QOR_GRID_STORES(char, DateSeparator, '/')
    QOR_GRID_STORES(TQorGridDateFormat, DateFormat, gdEU)
    QOR_GRID_STORES(TQorDetailRowShow, DetailRowShow, dsNormal)
    QOR_GRID_STORES(int, DetailRowHeight, 0)
    QOR_GRID_STORES(bool, UseFullHeight, false)
    QOR_GRID_STORES(bool, UseFullWidth, false)
    QOR_GRID_STORES(bool, AsyncActiveRowMove, false)
    QOR_GRID_STORES(bool, AsyncEdit, false)
    QOR_GRID_STORES(bool, AsyncPaging, false)
    QOR_GRID_STORES(bool, AsyncSorting, false)
    QOR_GRID_STORES(std::string, CheckTruePictureURL, {})
    QOR_GRID_STORES(std::string, CheckFalsePictureURL, {})
    QOR_GRID_STORES(bool, RenderStyleTag, true)
#undef QOR_GRID_STORES

public:
    // ---- Events ------------------------------------------------------------
    TNotifyEvent OnNextPage, OnPrevPage, OnFirstPage, OnLastPage, OnEdit, OnCancel, OnPost, OnRenderStart, OnRenderDone;
    TIWRGButtonClick OnButtonClick, OnLinkClick, OnCellClick, OnCheckClick, OnImageClick;
    // OnSetCellData: for a value about to be stored; a cell posted as drawn
    // stores nothing and calls nothing (PostedUntouched).
    TIWRGCellDataEvent OnGetCellData, OnGetCellDetail, OnGetCellHint, OnGetCellPopupText, OnGetURLText, OnSetCellData;
    TIWRGColumnHeaderClick OnColumnHeaderClick;
    TIWRGSortClick OnSortClick;
    TIWRGCellValueEvent OnValueClick;
    TIWRGCellEditorEnabled OnGetCellEditorEnabled;
    TIWRGCellFormatEvent OnGetCellFormat;
    TIWRGCellPropEvent OnGetCellProp;
    TIWRGCellType OnGetCellType;
    TIWRGDetailGridEvent OnGetDetailGrid;
    TIWRGEditorEventCodeEvent OnGetEditorEvent;
    TQorRGImageIndexEvent OnGetImageIdx;
    TIWCellCommentEvent OnGetCellComment;
    TIWRowHeaderTextEvent OnGetRowHeaderText;
    TIWComboChangeEvent OnComboChange;
    TIWComboPromptEvent OnComboPromptSetValue;
    TIWFindEvent OnFind;
    TIWRowCountEvent OnRowCountChange;
    TQorPageEvent OnGotoPage;
    TQorNodeShowEvent OnNodeShow;
    TQorCellAllowEvent OnCanEditCell;
    TQorBeforeLinkEvent OnBeforeGotoLink;
    TQorAfterLinkEvent OnAfterGotoLink;
    TQorFilterEvent OnFilterSelect;
    TQorPostValidateEvent OnPostValidate;
    TQorGetDynText OnGetDynText;
    TQorDirectEditUpdate OnDirectEditUpdate;
    TQorRowEvent OnGotoRow, OnNodeOpen, OnNodeClose;
    TIWAsyncEvent OnAsyncPost, OnAsyncEdit, OnAsyncCancel, OnAsyncNextPage, OnAsyncPrevPage, OnAsyncFirstPage,
        OnAsyncLastPage;
    TIWAsyncButtonEvent OnAsyncButtonClick, OnAsyncCellClick, OnAsyncCheckClick, OnAsyncImageClick, OnAsyncLinkClick;
    TIWAsyncRowEvent OnAsyncGotoRow, OnAsyncAfterGotoRow;
    TIWAsyncColumnEvent OnAsyncColumnHeaderClick;
    TIWAsyncPageEvent OnAsyncGotoPage;
    TIWAsyncRowSelectEvent OnAsyncRowSelect;
    TIWAsyncFindEvent OnAsyncFind;
    TIWAsyncComboChangeEvent OnAsyncComboChange;
    TIWAsyncComboPromptEvent OnAsyncComboPromptSetValue;
    TIWAsyncEditStartEvent OnAsyncEditStart;
    TIWAsyncEditDoneEvent OnAsyncEditDone;
    TIWAsyncValidateEvent OnAsyncValidate;
    TIWAsyncPostValidateEvent OnAsyncPostValidate;
    // One event under two published names.
    TIWAsyncSortEvent& OnAsyncSortClick() { return FOnAsyncSortClick; }
    TIWAsyncSortEvent& OnAsyncColumnSortClick() { return FOnAsyncSortClick; }
    void SetOnAsyncSortClick(TIWAsyncSortEvent v) { FOnAsyncSortClick = std::move(v); }
    void SetOnAsyncColumnSortClick(TIWAsyncSortEvent v) { FOnAsyncSortClick = std::move(v); }

    // ---- The cell interface ------------------------------------------------
    virtual void ClearCells() {}
    // Absolute rows; the base part shifts dynamic edits and detail states.
    virtual void DeleteRows(int RowIndex, int RowCount);
    virtual void InsertRows(int RowIndex, int RowCount);
    virtual void RowCountChanged(int /*Value*/) {}
    virtual void UpdateTotalRows(int /*Value*/) {}
    // ARow is the row within the page.
    virtual void GetCellData(int /*ACol*/, int /*ARow*/, std::string& /*AValue*/) {}
    virtual void SetCellData(int /*ACol*/, int /*ARow*/, const std::string& /*AValue*/, bool /*AForce*/) {}
    // A new picture owned by the caller, or nullptr.
    virtual std::unique_ptr<TIPicture> GetCellPicture(int /*ACol*/, int /*ARow*/) { return nullptr; }
    virtual void GetURLText(int ACol, int ARow, const std::string& AText, std::string& AResult);
    virtual void GetCellDetail(int ACol, int ARow, std::string& AValue);
    virtual TQorCustomWebGrid* GetDetailGrid(int ARow);
    virtual void GetCellEditValue(int /*ACol*/, const std::string& /*AValue*/, std::string& /*AResult*/) {}
    // The value a cell of the active row gave the hidden state as the page
    // was drawn: what the browser posts back for it while unchanged.
    virtual void StateValueDrawn(int /*ACol*/, const std::string& /*AValue*/) {}
    // The value StateValueDrawn noted for a cell of the row in edit, while
    // that row (that record) is still the one in edit; nullptr otherwise.
    virtual const std::string* DrawnStateValue(int /*ACol*/) const { return nullptr; }
    // Whether the row in edit holds values its record has not saved yet.
    virtual bool EditRowUnsaved() const { return false; }
    // A posted value of the row in edit was untouched (PostedUntouched).
    virtual void UntouchedCellPosted(int /*ACol*/) {}
    // Page code writing a cell while a row is in edit: a grid that can store
    // it without ending or taking over the edit does so and answers true.
    virtual bool SetCellKeepingEdit(int /*ACol*/, int /*AAbsRow*/, const std::string& /*Value*/) { return false; }
    // The OPTION elements of a drop-down over AValue. With ADrawn, the list is
    // an editor drawn over that cell value: a value that is no item gets an
    // option of its own, chosen (the list shows what the cell holds and a
    // pick of any item is a change), and ADrawn receives the value the list
    // gives back untouched. Without it (the direct editor, whose choice the
    // script sets per cell), only the items.
    virtual void GetComboOptions(int /*ACol*/, const std::string& /*AValue*/, std::string& /*AResult*/,
                                 std::string* /*ADrawn*/) {}
    // The chosen option GetComboOptions adds for a value that is no item,
    // and the value the list then gives back.
    static void AppendUnlistedOption(std::string& AResult, std::string_view AValue, std::string* ADrawn);
    // What the browser reads from a value written escaped into an attribute:
    // the escaping drops C0 controls and mends malformed UTF-8.
    static std::string AttrValueAsRead(std::string_view AValue);
    // Whether a check-box editor is drawn ticked over a cell text.
    static bool CheckDrawnTicked(const TQorWebGridColumn& AColumn, std::string_view AText);
    // The number of options GetComboOptions lists for the column.
    virtual int ComboOptionCount(int ACol);
    virtual void GetColumnTitle(int /*ACol*/, std::string& /*AResult*/) {}
    virtual TQorGridState GetGridState() { return gsBrowse; }
    virtual void GetPagingInfo(int& /*ATotalRows*/, int& /*ARowOffset*/, int& /*AActiveRowInPage*/) {}
    virtual int GetActiveRowInPage() { return 0; }
    virtual void SaveRenderPosition() {}
    virtual void RestoreRenderPosition() {}
    virtual bool RowExists(int /*ARow*/) { return true; }
    virtual void PrepareDetailGrid(TQorCustomWebGrid* /*AGrid*/) {}
    virtual bool BeginRender() { return true; }
    virtual void EndRender() {}
    virtual void BeginEditRow();
    virtual void CancelEditRow();
    // Stores the posted values (PostData, one per column) in the edited row
    // as plain text: they came from the browser or a file, so a grid that
    // keeps its own cells shows them literally, never as markup. A value
    // its editor cannot hold raises EConvertError and nothing is stored.
    virtual bool PostEditRow(bool AForce);
    virtual void InsertRow() {}
    virtual void OpenNode(int ARow);
    virtual void CloseNode(int ARow);
    // Saves an edit this grid holds while it is not drawn (a detail grid
    // whose node closes), so that the typed values are not kept unseen.
    virtual void PostHiddenEdit() {}
    // ARow is absolute.
    virtual void GotoRow(int /*ARow*/) {}
    // Makes record ARow (absolute) the one cells read, without moving a
    // data cursor; the render pass's end puts reading back on the cursor.
    virtual void ViewRecord(int /*ARow*/) {}
    virtual void SetActiveRowInPage(int /*ARow*/) {}
    virtual bool NextRecord() { return false; }
    virtual bool IsDataBound() { return false; }
    bool IsDataAware() { return IsDataBound(); }
    virtual bool DirectEditUpdate(int ACol, int ARow, std::string& AValue);
    virtual void GetCellComment(int ARow, int ACol, std::string& AComment, TColor& AColor);
    virtual void GetCellFormat(int ARow, int ACol, const std::string& AValue, bool& AsFloat, std::string& ACellFormat);
    virtual void GetCellProp(int ARow, int ACol, const std::string& AValue, TColor& AColor, TAlignment& AAlignment,
                             TIWFont& AFont);
    virtual void GetEditorEvent(int ARow, int ACol, TJavaScriptEvents& AEvents);
    virtual std::string HTMLAdapt(const std::string& Value);
    virtual std::string HTMLAdaptInv(const std::string& Value);
    virtual void Edit() {}
    virtual void ColumnHeaderClick(int AColumn);
    virtual void SortClick(int AColumn);
    virtual std::unique_ptr<TQorWebGridColumns> CreateColumns();
    virtual int GetVersionNr() { return 0; }
    virtual std::string GetVersionString() { return {}; }

    // ---- Posted state and full-submit commands (Post.cpp) ----------
    // The hidden input's text: positional fields, edit entries, then the
    // marker group of a callback. Typed values arrive percent-encoded.
    void SetValue(const std::string& AValue) override;
    // One command of a full submit ("Next", "Goto2", "Move3:1", ...).
    void Submit(const std::string& AValue) override;
    struct TEditEntry {
        int Col = 0;
        int Row = 0;  // absolute
        std::string Value;
        char Kind = 'E';      // 'E' direct edit, 'D' dynamic editor
        std::string Refusal;  // why the value is not taken; empty when it is
    };
    // "E<row>C<col>^<value>" or "D...": the row made absolute, the value
    // decoded; raises for a column outside the collection.
    TEditEntry ParseEditEntry(std::string_view Field);
    // Reverses EncodeStateValue; a '%' without two hex digits stays as it is.
    static std::string DecodeStateValue(std::string_view Value);
    // Rows of the current page that hold data (all rows when RowCount is 0).
    int DataRowsOnPage() const;

    // ---- Limits of posted input ---------------------------------------------
    // Longest value, in bytes, that one posted editor value or edit entry
    // may carry; a longer one refuses the request.
    static constexpr int kDefaultMaxPostedValue = 64 * 1024;
    int MaxPostedValue() const { return FMaxPostedValue; }
    void SetMaxPostedValue(int v) { FMaxPostedValue = v < 0 ? 0 : v; }
    // Edit entries one request may carry (besides one per cell of the page).
    static constexpr int kMaxEditEntries = 4096;
    // What the user may change in a cell of the page, as the render offers it.
    struct TPostedCell {
        TQorColumnType Type = ctNormal;
        TQorColumnEditor Editor = edNone;
        TQorDynEditType DynEditor = deText;
        bool Enabled = true;
    };
    TPostedCell PostedCellKind(int ACol, int APageRow);
    // The row editor of the edited row; its direct editor (MouseSelect
    // msEdit); its dynamic editor.
    bool RowEditable(int ACol, int APageRow);
    bool DirectEditable(int ACol, int APageRow);
    bool DynEditable(int ACol, int APageRow);
    // What a cell of the page takes: its editor's kind of value (number
    // editors, date pickers, spin bounds, dynamic number editors), with the
    // grid's decimal point and date order. The data-bound grid adds its
    // field's type.
    virtual TCellValueRules CellValueRules(int ACol, int APageRow);
    // A value posted for the edited row's cell was refused: the data-bound
    // grid keeps its record from being written until the cell takes one.
    virtual void EditedCellRefused(int /*ACol*/) {}
    // Why a typed value cannot go into the cell ("'x' is not a valid
    // number"); empty when it can. Every posting path asks this.
    virtual std::string CellValueRefusal(int ACol, int APageRow, const std::string& Value);
    // The cell as the page shows it to the user: its column's title (as
    // plain text; "Column 2" when it has none) and its row counted from 1
    // ("Price, row 3"); AAbsRow is absolute.
    std::string ColumnName(int ACol);
    std::string CellName(int ACol, int AAbsRow);
    // Raises for a value past the length bound: no typing, a forged post,
    // which refuses the whole posted state.
    void CheckPostedLength(const std::string& Value) const;
    // For a post check (OnPostValidate): refuses the posted value of column
    // ACol of the edited row. The post stores nothing and raises one message
    // naming each such cell ("Last name, row 1: " + Reason); the row stays in
    // edit, the refused cells showing their stored values, the others as
    // typed.
    void RefusePostedValue(int ACol, const std::string& Reason);
    // Whether this request refused a typed value of the edited row: a post
    // of that row is withheld.
    bool RowRefused() const { return FRowRefused; }
    // The typed values this request refused, one line per cell: "Price,
    // row 3: '-' is not a valid integer value".
    std::string Refusals() const;
    // The commands that post the edited row ("PostRow").
    static bool IsRowPost(std::string_view Command);
    // Whether Text is a date of the grid's format ("" is not).
    bool TryCellTextToDate(const std::string& Text, TDateTime& Date) const;

    // ---- Asynchronous callbacks, API and replies (Async.cpp) -------
    void DoAsyncCellClick(TStringList& EventParams);
    void DoAsyncCheckClick(TStringList& EventParams);
    void DoAsyncButtonClick(TStringList& EventParams);
    void DoAsyncLinkClick(TStringList& EventParams);
    void DoAsyncImageClick(TStringList& EventParams);
    void DoAsyncRowSelect(TStringList& EventParams);
    void DoAsyncComboChange(TStringList& EventParams);
    void DoAsyncComboPromptSetValue(TStringList& EventParams);
    void DoAsyncFind(TStringList& EventParams);
    void DoAsyncGotoRow(TStringList& EventParams);
    void DoAsyncEditStart(TStringList& EventParams);
    void DoAsyncEditDone(TStringList& EventParams);
    void DoAsyncColumnHeaderClick(TStringList& EventParams);
    void DoAsyncSortClick(TStringList& EventParams);
    void DoAsyncNextPage(TStringList& EventParams);
    void DoAsyncPrevPage(TStringList& EventParams);
    void DoAsyncFirstPage(TStringList& EventParams);
    void DoAsyncLastPage(TStringList& EventParams);
    void DoAsyncGotoPage(TStringList& EventParams);
    void DoAsyncEdit(TStringList& EventParams);
    void DoAsyncPost(TStringList& EventParams);
    void DoAsyncCancel(TStringList& EventParams);
    // For event handlers inside a callback.
    void AsyncSetEditMode(int Row);
    bool AsyncDoPost();
    void AsyncDoCancel();
    void AsyncSetCell(int Col, int Row, const std::string& Value);
    void AsyncRowSelect(int Row, bool Selected);
    void AsyncClearRowSelect();
    // Re-sends every visible cell in the asynchronous reply.
    virtual void AsyncUpdateAllCells();
    void AsyncUpdateActiveRow(bool FromRenderAsync);
    void AsyncUpdateRowCheck();
    virtual void AsyncQSort() { AsyncUpdateAllCells(); }
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;

    // ---- Date texts of the grid ----------------------------------------------
    // "d/m/yyyy" (gdEU) or "m/d/yyyy" (gdUS) with the grid's separator.
    // Without two separators or with a non-numeric year: Now(). An
    // impossible day/month raises EConvertError.
    TDateTime CellTextToDate(const std::string& Text) const;
    std::string DateToCellText(TDateTime Date) const;

    // ---- Markup routines -----------------------------------------------------
    // Alt names what the picture does or shows ("" for decoration); a cached
    // tag keeps the text of its first render, as it keeps its picture.
    std::string CreateImageTag(const std::string& Src, int Width, bool UseSize, int Height, std::string_view Alt);
    std::string GetCachedPictureTag(const std::string& Key, TIPicture& Picture, bool UseSize, std::string_view Alt);
    std::string GetCachedBitmapTag(const std::string& Key, TIPicture& Bitmap, bool UseSize, std::string_view Alt);
    std::string GetCachedBitmapTagSized(const std::string& Key, TIPicture& Bitmap, int Width, int Height, bool UseSize,
                                        std::string_view Alt);
    std::string GetCachedBitmapURL(const std::string& Key, TIPicture& Bitmap);
    std::string GradientStyle(TColor Color, TColor Gradient1, TColor Gradient2, TQorGradientDirection Direction) const;
    std::string RaisedBorderStyle(TIWBaseHTMLComponentContext& Context) const;
    static std::string ScrollbarColors(const TQorWebGridScroll& Scroll);
    static std::string VAlignStyle(TQorVAlign Align);
    static std::string AlignmentStyle(TAlignment Align);
    static std::string StripTags(const std::string& Text);
    static std::string NormalizeNumber(const std::string& Text);
    static std::string CRToBR(const std::string& Text);
    static std::string BRToCR(const std::string& Text);
    static std::string UnescapeNewlines(const std::string& Text);
    static std::string EscapeForScript(const std::string& Text);
    std::string SubmitCall(const std::string& Command);
    bool HasDynColumns() const;
    bool HasPercentColumn() const;
    bool HasSpannedHeaders() const;
    int TotalWidth(bool ComputeAlways) const;
    std::string GetSpanWidth(int First, int More) const;
    std::string RenderRowHeader(int Count, int Height, const std::string& RaisedStyle);
    std::string RenderNodeToggle(int Row, const std::string& Func);
    std::string RenderImageCheckToggle(int Row, int Col, const std::string& Func, bool ShowUnchecked);
    std::string GetCheckImage(bool Checked);

    // ---- Rendering queries -----------------------------------------------------
    bool HasSubTitles() const;
    bool HasCellDetails() const;
    static std::string FontToCSS(const TIWFont& Font);
    static std::string WrapWithFont(const TIWFont& Font, const std::string& Text);
    // The same appended to Out.
    static void AppendWithFont(std::string& Out, const TIWFont& Font, std::string_view Text);
    static bool FontIsSet(const TIWFont& Font);
    void AddDefaultMonthNames();
    void AddDefaultDayNames();
    void CellCommentChanged() { Invalidate(); }
    void SettingsChanged() { Invalidate(); }

    // The design view: pagers, header, one band per column with the first
    // row's text, row numbers, footer, scroll marks and a dotted outline.
    void IWPaint() override;

    // ---- Rendering ------------------------------------------------------------
    // The grid's DIV: the table, the hidden state input N (id N + "_INPUT"),
    // the callbacks and the start-up script.
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // The table text; Flag is false for a nested grid rendered by itself.
    std::string RenderGridTable(bool Flag, TIWBaseHTMLComponentContext& AContext);
    // The pager bar; ContentOnly gives the inner HTML of its cell.
    std::string RenderController(bool AtTop, bool ContentOnly);
    // The client object N + "Obj"; CheckRow receives the last checked row.
    std::string RenderColumnArrays(int RowsOnPage, std::string& CheckRow);
    // The per-grid functions (prefix FIDS).
    std::string RenderGridScripts(bool HasDyn, int RowsOnPage);
    std::string RenderPostValidate(TIWBaseHTMLComponentContext& AContext);
    static std::string ColumnTypeName(TQorColumnType Value);
    static std::string EditorTypeName(TQorColumnEditor Value);
    std::string RenderSpinEditor(const std::string& Id, int MaxLength, int Width, TAlignment Alignment,
                                 const std::string& Value, TColor Color, int MaxValue, int MinValue, bool AutoSpin,
                                 const std::string& Action, bool IsIE);
    std::string RenderSpinScript(const std::string& Id, int MaxValue, int MinValue, bool AutoSpin,
                                 const std::string& Action);
    std::string RenderDatePicker(const std::string& Id, int Width, const std::string& FontName, int FontSize,
                                 const std::string& Action, const std::string& Value, TColor Color);
    // A value as the hidden state carries it: '%', the separators | ^ ~ , ;
    // and CR/LF percent-encoded, as the client script encodes typed text.
    static std::string EncodeStateValue(std::string_view Value);
    // Runs the asynchronous handler of the given name ("DoAsyncNextPage",
    // ...) that a render registered as N + "." + Handler.
    virtual void DoAsyncCallBack(const std::string& Handler, TStringList& EventParams);

    TQVOBrowser BrowserType() const { return FBrowserType; }
    void SetBrowserType(TQVOBrowser v) {
        FBrowserType = v;
        FisIE = v == brIE;
    }

protected:
    // The image cache: the stored value of Key, else the picture is written
    // to a new session cache file and make(URL) is stored under Key.
    std::string CachedPicture(const std::string& Key, TIPicture& Picture,
                              const std::function<std::string(const std::string&)>& make, const std::string& emptyText);

    // ---- Render steps (one table render) ----------------------------------------
    void RegisterGridCallBack(TIWBaseHTMLComponentContext& AContext, std::string_view Handler);
    std::string RenderTableHead(TGridRenderState& st, int Kind, const TQorRGBorders& Borders,
                                const std::string& Background);
    std::string RenderTitleCell(TGridRenderState& st, int c);
    std::string RenderSubTitleCell(TGridRenderState& st, int c);
    std::string RenderFooterCell(TGridRenderState& st, int c);
    void AddFooterValue(TGridRenderState& st, int c, int R, const std::string& Text);
    void RenderCell(TGridRenderState& st, int c, int r, std::string& Row);
    std::string RenderCellContent(TGridRenderState& st, TGridCell& cell);
    // The content of a plain text or row number cell in the grid's own
    // font appended to Out; false (nothing written) for any other cell.
    bool AppendPlainCellContent(TGridRenderState& st, TGridCell& cell, std::string& Out);
    std::string RenderImageContent(TGridRenderState& st, TGridCell& cell);
    std::string RenderPopupContent(TGridRenderState& st, TGridCell& cell);
    std::string RenderDataButtons(TGridRenderState& st, TGridCell& cell);
    void RenderDetailCell(TGridRenderState& st, TGridCell& cell);
    std::string RenderHiddenEditor(TGridRenderState& st, TGridCell& cell);
    void RenderInCellEditor(TGridRenderState& st, TGridCell& cell, std::string& Out);
    std::string RenderDynEditor(TGridRenderState& st, TGridCell& cell);
    // Steps of RenderCell.
    std::string CellWidthAttributes(TGridRenderState& st, TGridCell& cell);
    void FormatCellText(TGridCell& cell);
    // Writes the cell's click or key handler; true when a click acts.
    bool AppendCellClientEvent(std::string& Out, const TGridCell& cell);
    // Whether a click on a row's cell does something a key must reach.
    bool RowClickActs() const;
    void RegisterCellCallBacks(TGridRenderState& st, TQorColumnType t);
    std::string RenderCommentMarker(const TGridCell& cell, const std::string& Comment, TColor Color);
    // The value the active row's cell gives the hidden state.
    std::string CellStateValue(const TGridCell& cell);
    // An edit opened by a callback: the browser's script writes each editor's
    // value into the state (GAEdit); the same values are noted as drawn and
    // returned, one per column, for the reply to hand the script.
    std::vector<std::string> NoteDrawnRow(int APageRow);
    // Steps of RenderGridTable, in the order it takes them.
    void PrepareTableSizes(TGridRenderState& st);
    void PreparePageRows(TGridRenderState& st);
    std::string RenderTableStyles();
    std::string RenderEditAnchor(bool Positioned);
    std::string RenderHeaderRows(TGridRenderState& st, const std::string& Corner);
    std::string RenderBodyOpen(TGridRenderState& st);
    std::string BodyBackground();
    void RenderRows(TGridRenderState& st, std::string& out);
    // The state's head for the active row: selection flags, radio, scroll.
    std::string StateHead(int LoopRows);
    std::string RenderFooterRow(TGridRenderState& st, const std::string& Corner);
    void AddTableStartup(TGridRenderState& st, const std::string& State);
    // The table's width beside the row header.
    int64_t InnerTableWidth() const;
    // Steps of RenderController.
    std::string RenderControllerFrame(bool AtTop);
    std::string RenderPagerNavigation(const TGridPaging& Paging);
    std::string RenderPagerIndicator(const TGridPaging& Paging);
    std::string RenderRowCountSelect();
    // Steps of RenderColumnArrays: the client object's parts.
    void WriteClientProperties(TGridScriptWriter& w, int RowsOnPage, const std::string& CheckRow);
    void WriteClientHooks(TGridScriptWriter& w, int RowsOnPage);
    void WriteClientArrays(TGridScriptWriter& w, int RowsOnPage);
    std::string RenderScrollBarWidth();
    // The absolute row of a page row, as the client object lists it.
    int ClientRow(int64_t PageRow) const;
    // CSS of a font for the session's browser.
    std::string FontCSSFor(const TIWFont& Font) const;

    // Row and page state.
    int FRowCount = 10;
    int FRowOffset = 0;
    int FPageOffset = 0;
    int FPrevPageOffset = 0;
    int FNumRows = 0;
    int FPage = 0;
    int FActiveColumn = -1;
    int FRadioSelection = -1;
    int FScrollPos = 0, FScrollLeft = 0;
    int FCellCol = 0, FCellRow = 0;
    bool FChecked = false;
    std::string FCellValue;
    int FComboIndex = 0;
    int FEditRow = -1;
    std::string FEditID;
    int FEditRowIndicator = -1;
    TQorGridState dState = gsBrowse;
    std::string FSearch;
    bool FIsDetail = false;
    bool FisIE = false;
    TQVOBrowser FBrowserType = brUnknown;
    bool FDirectPost = true;
    int FNumDetails = 0;
    // The size of the last table render, reserved by the next one.
    size_t FLastTableBytes = 0;
    // Height a scrolling detail grid is given inside its master's detail
    // row (published by the detail classes); 0 keeps its own Height.
    int FFullHeight = 0;
    int FID = 0;
    std::string FIDS = "G0";
    bool FAsyncDoCancel = false, FAsyncDoEdit = false, FAsyncDoPost = false, FAsyncDoPostInvalid = false;
    // Page code's AsyncDoPost: the page row it posted, and whether that post
    // stored (its values are then spent: nothing of them goes into another
    // row page code opens afterwards).
    int FAsyncPostedRow = -1;
    bool FAsyncPostStored = false;
    std::string FAsyncInvalidPostMessage;
    bool FAsyncInvalidPostEditMode = false;
    std::string FAsyncSetCell, FAsyncSetCtrl;
    int FAsyncSetEditMode = -1;
    bool FAsyncEditing = false;
    // True while values posted by the browser are being stored, so that the
    // cell store can tell typed text from text set by code.
    bool FStoringTyped = false;
    int FMaxPostedValue = kDefaultMaxPostedValue;

    // Stores the posted values of the edited row (one per column) through
    // SetCellData. A value the cell cannot take refuses the row: it is noted,
    // nothing is stored, and the row's values are kept as typed for the
    // reply (KeepTypedRow); answers whether any was refused. Columns the user
    // cannot edit keep their cells; a value past the length bound raises
    // before anything is stored.
    bool StorePostedRow(const std::vector<std::string>& Values, bool AForce);
    // The verdict on each column's posted value; the refused ones are noted.
    enum class TPostedVerdict : char { Keep, Store, Refuse };
    std::vector<TPostedVerdict> CheckPostedRow(const std::vector<std::string>& Values, bool AForce);
    // Whether a posted value of the row in edit is the one drawn into the
    // page state for that cell (DrawnStateValue) as its editor gives it
    // back: untouched by the user, so not converted, checked or stored,
    // whatever the cell holds (a value its editor would refuse included).
    bool PostedUntouched(int ACol, const std::string& AValue) const;
    // The values of a refused row post, never stored: while the row stays
    // in edit, its editors (and the state) show them and every later post of
    // the row refreshes them, while the cells keep what was stored, so that
    // Cancel finds the stored row. A column without a value (a refused one,
    // one the user cannot edit) shows its cell. Verdict may be null: every
    // column the user can edit. Posting the row, Cancel and leaving the row
    // (another row, paging, browsing) drop them.
    void KeepTypedRow(const std::vector<std::string>& Values, const std::vector<TPostedVerdict>* Verdict);
    void DropTypedRow();
    // Drops them once the grid browses or edits another row.
    void DropTypedRowIfLeft();
    // The row in edit went from under the grid (removed, or its record left
    // by a close, reopen or move of the data set): its edit is over and
    // posts nothing. A callback's reply takes that page row's editors down,
    // as a page move does; a full render draws the row as it is.
    void EditEndedUnder(int APageRow);
    int FEndedEditRow = -1;  // page row; -1 none
    // A page move or removal ends the row's edit: when the user had typed
    // into it, one message says that row's values were not saved. A post
    // arriving after that says so too.
    // What ended it: the user leaving the row (a row or page move), or the
    // row's removal.
    enum class TEditEnd : char { Left, Removed };
    void EditEndedUnsaved(int AAbsRow, bool Typed, TEditEnd AEnd = TEditEnd::Left);
    // Whether a post of the row finds no edit to go into: the edit the page
    // was drawn with has ended since (moved, removed, cancelled, left).
    virtual bool PostFindsNoEdit() { return GetGridState() == gsBrowse; }
    // The one answer to such a post, by every way a row is posted: nothing
    // is stored; the browser's values, or a post after an edit ended under
    // the user, are told once. A file's rows (AForce) are not the user's.
    void PostOfEndedEdit(bool AForce);
    // Every way the browser's row values are posted comes here.
    bool PostTypedRow();
    // What both grids answer a post of a row whose edit had ended.
    static constexpr const char* kPostAfterEditEnded = "Nothing was saved: the row's edit had ended before the post.";
    // What a header click that would sort answers while a row is in edit.
    static constexpr const char* kNoSortInEdit = "The rows were not sorted: post or cancel the row in edit first.";
    static std::string UnsavedRowMessage(int AAbsRow, TEditEnd AEnd);
    void ShowGridMessage(const std::string& AText);
    int FUnsavedRow = -1;  // absolute; the row whose edit ended unposted
    // Notes the row in edit before a page move, says after it that the edit
    // ended unsaved.
    struct TEndedByMove {
        explicit TEndedByMove(TQorCustomWebGrid& AGrid);
        ~TEndedByMove();
        TEndedByMove(const TEndedByMove&) = delete;
        TEndedByMove& operator=(const TEndedByMove&) = delete;
        TQorCustomWebGrid& Grid;
        int Row;
        bool Typed;
    };
    // After a row post in a callback: the cells of the editors as stored.
    void ShowPostedRowAsStored(int APageRow);
    // The absolute row in edit when the user changed values in it; else -1.
    int TypedRowInEdit();
    // The absolute row of a string-cell grid's edit; else -1.
    int RowInEditBeforeMove();
    // The typed text of the cell, as markup, while the row is kept.
    bool TypedCellText(int ACol, int AAbsRow, std::string& AText) const;
    int FTypedRow = -1;  // absolute; -1 none
    std::vector<std::optional<std::string>> FTypedValues;
    // The message refusing the posted row (one line per cell), empty when
    // every value is fine; notes nothing.
    std::string PostedRowRefusal();
    std::string AsyncPostVerdict(bool& Allow, bool& EditMode);

    // Refused typed values of the current request, as (cell, why): each
    // cell once. SetValue hands those of the posted state to the framework
    // (RefusePart), which ends the request; ReportRefusals tells the page of
    // those an event met. The cells keep their values.
    void RefuseCell(int ACol, int AAbsRow, const std::string& Reason);
    void ReportRefusals();
    // Puts the kept value of a refused cell of the page back into its cell
    // and editor in the browser (a script of the callback's reply).
    void ShowKeptValue(int ACol, int AAbsRow);
    // Forgets the refusals of the request that is over.
    void EndRefusals();
    struct TCellRefusal {
        int Col = 0, Row = 0;
        std::string Part, Reason;
        bool Reported = false;
    };
    std::vector<TCellRefusal> FRefusals;
    bool FRowRefused = false;
    // The page the posted state asks for (-1 for none); the paging callback
    // moves there.
    int FPostedPage = -1;
    // Refused cells of the posted state, as (column, absolute row), whose
    // kept values the next asynchronous render puts back.
    std::vector<std::pair<int, int>> FKeptCells;

    // Steps of SetValue: the markers (gives the page to go to, or -1), the
    // check of every edit entry, the positional fields, the entries.
    int ApplyStateMarkers(const gridstate::TPostedState& State);
    std::vector<TEditEntry> CheckEditEntries(const gridstate::TPostedState& State);
    // Both note the refused values.
    void ApplyPositionalFields(const gridstate::TPostedState& State);
    void ApplyEditEntries(const gridstate::TPostedState& State, std::vector<TEditEntry>& Entries);
    // The full-submit commands and their handlers.
    TGridCommandTable SubmitCommands();
    void SubmitPage(int64_t Offset, const TNotifyEvent& Event);
    void SubmitMove(const TGridCommandArgs& Args);
    void SubmitEditRow(const TGridCommandArgs& Args);
    void SubmitCellEvent(const TGridCommandArgs& Args);
    void SubmitCombo(const TGridCommandArgs& Args);
    void SubmitRowCount(const TGridCommandArgs& Args);
    void SubmitNode(const TGridCommandArgs& Args);

    // Reply helpers of the asynchronous half.
    void SendAsync(std::string_view Call);
    // Sends the pending cells as one GASetCell call.
    void FlushAsyncSetCell();
    void AppendIndicatorCells(int MarkedRow, bool Edit);
    void AppendAsyncCell(int Col, int Row, std::string_view Html);
    int AsyncRowsOnPage() const;
    int AsyncCheckRow();
    // A posted row or column outside what the grid holds is refused.
    void CheckPostedColumn(int64_t Col) const;
    void CheckPageRow(int64_t Row) const;
    void CheckAbsoluteRow(int64_t Row) const;

    TIntList FSelectList;
    TIntList FDetailStates;
    std::vector<std::string> FDynEdits;
    TStringList FPostData;
    std::vector<std::string> FCache;

    std::unique_ptr<TQorAdvWebGridCellComment> FCellComment;
    std::unique_ptr<TQorWebGridColumns> FColumns;
    std::unique_ptr<TQorAdvWebGridController> FController;
    std::unique_ptr<TQorRGIndicators> FIndicators;
    std::unique_ptr<TQorRGBorders> FBorders;
    std::unique_ptr<TQorRGSortSettings> FSortSettings;
    std::unique_ptr<TQorAdvWebGridBands> FBands;
    std::unique_ptr<TQorRGGlyphs> FGlyphs;
    std::unique_ptr<TIWFont> FColumnHeaderFont, FFooterFont;
    std::unique_ptr<TQorRGBorders> FColumnHeaderBorders, FFooterBorders;
    std::unique_ptr<TIPicture> FCheckTruePicture, FCheckFalsePicture;
    std::unique_ptr<TIWGridNode> FNodes;
    std::unique_ptr<TIWGridBackground> FBackground;
    std::unique_ptr<TIWGridClientEvents> FClientEvents;
    std::unique_ptr<TQorWebGridOuterBorder> FOuterBorder;
    std::unique_ptr<TQorWebGridRowHeader> FRowHeader;
    std::unique_ptr<TQorWebGridScroll> FScroll;
    TStringList FNameOfDays, FNameOfMonths;

    TImageList* FImages = nullptr;
    TQorCustomWebGrid* FDetailGrid = nullptr;
    TColor FColor = clNone;
    bool FShowColumnHeader = true;
    TColor FColumnHeaderColor = clBtnFace;
    int FDefaultColumnHeaderHeight = 22;
    int FDefaultRowHeight = 22;
    TColor FFooterColor = clBtnFace;
    bool FShowFooter = false;
    bool FColumnSizing = false;
    TIWAsyncSortEvent FOnAsyncSortClick;

private:
    // Refuses a row beyond what the grid holds (posted indexes can be anything).
    void CheckStateRow(int row) const;
    std::unique_ptr<TIWHTMLPictureCache> FPictureCache;
};

// Version of the string-cell and data-bound grids: 5.1.0.0.
constexpr int kGridVersionNr = 0x05010000;
constexpr std::string_view kGridVersionDate = "May, 2012";
std::string GridVersionString(int versionNr);

// Registers the grid's script files with the server (once).
void RegisterGridScripts();

}  // namespace qor
