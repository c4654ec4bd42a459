// The grid's asynchronous callbacks, the API that page code calls inside
// them, and the calls of the grid's client script that answer them.
//
// Every call goes into the callback response of the current request. Texts
// placed inside a call's string arguments are JavaScript-string escaped; cell
// texts inside a GASetCell list are in addition percent-encoded ("%", "|",
// "^", "~", ",", ";", CR, LF) so that a "|" or "~" in a cell cannot split the
// list; the client script decodes them.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "grid/Grid.h"
#include "grid/Render.h"
#include "grid/StateCodec.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"

namespace qor {

using gridrender::AppendInt;
using gridrender::Str;

namespace {

// The same set the client decodes.
void AppendCellEncoded(std::string& out, std::string_view s) { gridstate::AppendEncodedValue(out, s); }

// The grid's script files are served from start-up on, before any grid
// renders a page that names them.
[[maybe_unused]] const bool kGridScriptsRegistered = (RegisterGridScripts(), true);

// Sets a flag for the scope, restoring it when the scope ends (also by an
// exception): page code may run one way inside another.
struct FlagScope {
    bool& flag;
    bool old;
    explicit FlagScope(bool& f) : flag(f), old(f) { flag = true; }
    ~FlagScope() { flag = old; }
};

// The page a grid stands on. A full submit's reply scripts run on the page
// shown next; those naming the grid's objects must not run on another page.
const TIWAppForm* GridPageOf(const TIWComponent& grid) {
    for (const TIWComponent* c = &grid; c; c = c->Owner())
        if (const auto* page = dynamic_cast<const TIWAppForm*>(c)) return page;
    return nullptr;
}

// One script of the reply: head, then text as the inside of a string
// literal, then tail, written straight into the reply.
void SendAsyncWithText(const TIWComponent& grid, std::initializer_list<std::string_view> head, std::string_view text,
                       std::string_view tail) {
    TIWApplication* app = WebApplication();
    if (!app) return;
    app->CallBackResponse().AddPageScriptWith(GridPageOf(grid), [&](std::string& out) {
        for (const std::string_view part : head) out += part;
        AppendJSString(out, text);
        out += tail;
    });
}

}  // namespace

// ---- Reply helpers ----------------------------------------------------------------

void TQorCustomWebGrid::SendAsync(std::string_view Call) {
    TIWApplication* app = WebApplication();
    if (!app) return;
    // Taken as it stands, even where it looks like a CDATA section.
    app->CallBackResponse().AddPageScriptWith(GridPageOf(*this), [&](std::string& out) { out += Call; });
}

void TQorCustomWebGrid::AppendAsyncCell(int Col, int Row, std::string_view Html) {
    AppendInt(FAsyncSetCell, Col);
    FAsyncSetCell += '|';
    AppendInt(FAsyncSetCell, Row);
    FAsyncSetCell += '|';
    AppendCellEncoded(FAsyncSetCell, Html);
    FAsyncSetCell += '~';
}

void TQorCustomWebGrid::FlushAsyncSetCell() {
    if (FAsyncSetCell.empty()) return;
    SendAsyncWithText(*this, {"GASetCell(", HTMLName(), "Obj, \""}, FAsyncSetCell, "\");");
    FAsyncSetCell.clear();
}

void TQorCustomWebGrid::AppendIndicatorCells(int MarkedRow, bool Edit) {
    std::string picture;
    bool pictureMade = false;
    for (int c = 0; c < FColumns->Count(); ++c) {
        if (FColumns->Items(c)->ColumnType() != ctRowIndicator) continue;
        for (int i = 0; i < FRowCount; ++i) {
            if (i == MarkedRow && !pictureMade) {
                pictureMade = true;
                const std::string& url = Edit ? FIndicators->EditURL() : FIndicators->BrowseURL();
                const std::string_view alt = Edit ? gridrender::kRowEdited : gridrender::kRowBrowsed;
                picture = !url.empty()
                              ? CreateImageTag(url, 0, false, 0, alt)
                              : GetCachedBitmapTag(Edit ? "EDIT" : "BROWSE",
                                                   Edit ? FIndicators->Edit() : FIndicators->Browse(), false, alt);
            }
            AppendAsyncCell(c, i, i == MarkedRow ? std::string_view(picture) : std::string_view("&nbsp;"));
        }
    }
}

int TQorCustomWebGrid::AsyncRowsOnPage() const {
    if (FRowCount == 0) return FNumRows;
    if (int64_t{FRowOffset} + FRowCount > FNumRows) return std::max(0, FNumRows - FRowOffset);
    return FRowCount;
}

int TQorCustomWebGrid::AsyncCheckRow() {
    int check = -1;
    if (FMouseSelect == msRowCheck || FMouseSelect == msSingleRowCheck) {
        const int rows = AsyncRowsOnPage();
        for (int k = 1; k <= rows; ++k)
            if (GetRowSelect(ClampToInt(int64_t{FRowOffset} + k - 1))) check = k;
    }
    return check;
}

// ---- Dispatch ------------------------------------------------------------------------

void TQorCustomWebGrid::DoAsyncCallBack(const std::string& Handler, TStringList& EventParams) {
    using Method = void (TQorCustomWebGrid::*)(TStringList&);
    static const std::pair<std::string_view, Method> kHandlers[] = {
        {"DoAsyncCellClick", &TQorCustomWebGrid::DoAsyncCellClick},
        {"DoAsyncCheckClick", &TQorCustomWebGrid::DoAsyncCheckClick},
        {"DoAsyncButtonClick", &TQorCustomWebGrid::DoAsyncButtonClick},
        {"DoAsyncLinkClick", &TQorCustomWebGrid::DoAsyncLinkClick},
        {"DoAsyncImageClick", &TQorCustomWebGrid::DoAsyncImageClick},
        {"DoAsyncRowSelect", &TQorCustomWebGrid::DoAsyncRowSelect},
        {"DoAsyncComboChange", &TQorCustomWebGrid::DoAsyncComboChange},
        {"DoAsyncComboPromptSetValue", &TQorCustomWebGrid::DoAsyncComboPromptSetValue},
        {"DoAsyncFind", &TQorCustomWebGrid::DoAsyncFind},
        {"DoAsyncGotoRow", &TQorCustomWebGrid::DoAsyncGotoRow},
        {"DoAsyncEditStart", &TQorCustomWebGrid::DoAsyncEditStart},
        {"DoAsyncEditDone", &TQorCustomWebGrid::DoAsyncEditDone},
        {"DoAsyncColumnHeaderClick", &TQorCustomWebGrid::DoAsyncColumnHeaderClick},
        {"DoAsyncSortClick", &TQorCustomWebGrid::DoAsyncSortClick},
        {"DoAsyncNextPage", &TQorCustomWebGrid::DoAsyncNextPage},
        {"DoAsyncPrevPage", &TQorCustomWebGrid::DoAsyncPrevPage},
        {"DoAsyncFirstPage", &TQorCustomWebGrid::DoAsyncFirstPage},
        {"DoAsyncLastPage", &TQorCustomWebGrid::DoAsyncLastPage},
        {"DoAsyncGotoPage", &TQorCustomWebGrid::DoAsyncGotoPage},
        {"DoAsyncEdit", &TQorCustomWebGrid::DoAsyncEdit},
        {"DoAsyncPost", &TQorCustomWebGrid::DoAsyncPost},
        {"DoAsyncCancel", &TQorCustomWebGrid::DoAsyncCancel},
    };
    for (const auto& [name, method] : kHandlers) {
        if (name == Handler) {
            (this->*method)(EventParams);
            return;
        }
    }
}

// ---- Cell actions --------------------------------------------------------------------

void TQorCustomWebGrid::DoAsyncCellClick(TStringList& EventParams) {
    CheckPageRow(FCellRow);
    if (OnAsyncCellClick) OnAsyncCellClick(*this, EventParams, ClampToInt(int64_t{FCellRow} + FRowOffset), FCellCol);
}

void TQorCustomWebGrid::DoAsyncCheckClick(TStringList& EventParams) {
    // A row within the page like every other cell action, or -1 for the
    // header box of the column (every row of the page).
    int row = -1;
    if (FCellRow != -1) {
        CheckPageRow(FCellRow);
        row = ClampToInt(int64_t{FCellRow} + FRowOffset);
    }
    if (OnAsyncCheckClick) OnAsyncCheckClick(*this, EventParams, row, FCellCol);
}

void TQorCustomWebGrid::DoAsyncButtonClick(TStringList& EventParams) {
    // The client has added the page offset.
    CheckAbsoluteRow(FCellRow);
    if (OnAsyncButtonClick) OnAsyncButtonClick(*this, EventParams, FCellRow, FCellCol);
}

void TQorCustomWebGrid::DoAsyncLinkClick(TStringList& EventParams) {
    CheckAbsoluteRow(FCellRow);
    if (OnAsyncLinkClick) OnAsyncLinkClick(*this, EventParams, FCellRow, FCellCol);
}

void TQorCustomWebGrid::DoAsyncImageClick(TStringList& EventParams) {
    CheckPageRow(FCellRow);
    if (OnAsyncImageClick) OnAsyncImageClick(*this, EventParams, FCellRow, FCellCol);
}

void TQorCustomWebGrid::DoAsyncRowSelect(TStringList& EventParams) {
    CheckPageRow(FCellRow);
    if (OnAsyncRowSelect) OnAsyncRowSelect(*this, EventParams, ClampToInt(int64_t{FCellRow} + FRowOffset), FChecked);
}

void TQorCustomWebGrid::DoAsyncComboChange(TStringList& EventParams) {
    CheckPageRow(FCellRow);
    if (OnAsyncComboChange)
        OnAsyncComboChange(*this, EventParams, ClampToInt(int64_t{FCellRow} + FRowOffset), FCellCol, FCellValue);
}

void TQorCustomWebGrid::DoAsyncComboPromptSetValue(TStringList& EventParams) {
    CheckPageRow(FCellRow);
    if (OnAsyncComboPromptSetValue)
        OnAsyncComboPromptSetValue(*this, EventParams, ClampToInt(int64_t{FCellRow} + FRowOffset), FCellCol,
                                   FComboIndex, FCellValue);
}

void TQorCustomWebGrid::DoAsyncFind(TStringList& EventParams) {
    if (OnAsyncFind) OnAsyncFind(*this, EventParams, FSearch);
}

void TQorCustomWebGrid::DoAsyncGotoRow(TStringList& EventParams) {
    CheckPageRow(FCellRow);
    const TEndedByMove ended(*this);
    const int row = ClampToInt(int64_t{FCellRow} + FRowOffset);
    SaveRenderPosition();
    FPrevPageOffset = FPageOffset;
    FPageOffset = FCellRow;
    AsyncUpdateActiveRow(false);
    if (OnAsyncGotoRow) OnAsyncGotoRow(*this, EventParams, row);
    RestoreRenderPosition();
    GotoRow(row);
    if (OnAsyncAfterGotoRow) OnAsyncAfterGotoRow(*this, EventParams, row);
}

// The editor-value and validation calls name the row within the page, as
// the editors' element ids do; the events get the absolute row.
void TQorCustomWebGrid::DoAsyncEditStart(TStringList& EventParams) {
    CheckPageRow(FCellRow);
    std::string value = FCellValue;
    if (OnAsyncEditStart)
        OnAsyncEditStart(*this, EventParams, ClampToInt(int64_t{FCellRow} + FRowOffset), FCellCol, value);
    SendAsync("var tel = document.getElementById(\"" + FIDS + "AER" + Str(FCellRow) + "C" + Str(FCellCol) +
              "\");if (tel) tel.value = \"" + JSString(value) + "\";");
}

void TQorCustomWebGrid::DoAsyncEditDone(TStringList& EventParams) {
    CheckPageRow(FCellRow);
    const int row = ClampToInt(int64_t{FCellRow} + FRowOffset);
    // A value the cell cannot take goes no further than the message naming
    // it; the page's events never see it. A cell of the row in edit left as
    // drawn is not checked: what it holds stands.
    const bool untouched = FCellRow == GetActiveRowInPage() && PostedUntouched(FCellCol, FCellValue);
    if (const std::string why = untouched ? std::string() : CellValueRefusal(FCellCol, FCellRow, FCellValue);
        !why.empty()) {
        RefuseCell(FCellCol, row, why);
        ReportRefusals();
        ShowKeptValue(FCellCol, row);
        return;
    }
    std::string value = FCellValue;
    std::string message;
    if (OnAsyncValidate) {
        OnAsyncValidate(*this, EventParams, row, FCellCol, value, message);
        if (value != FCellValue || !message.empty())
            SendAsync("GAValidate(" + HTMLName() + "Obj, " + Str(FCellCol) + ", " + Str(FCellRow) + ", \"" +
                      JSString(value) + "\", \"" + JSString(message) + "\");");
    }
    if (OnAsyncEditDone) OnAsyncEditDone(*this, EventParams, row, FCellCol, value);
}

// ---- Sorting -------------------------------------------------------------------------

void TQorCustomWebGrid::DoAsyncColumnHeaderClick(TStringList& EventParams) {
    if (GetGridState() != gsBrowse) {
        if (FSortSettings->Show()) ShowGridMessage(kNoSortInEdit);
        return;
    }
    const int column = FSortSettings->Column();
    ColumnHeaderClick(column);
    if (OnAsyncColumnHeaderClick) OnAsyncColumnHeaderClick(*this, EventParams, column);
    AsyncUpdateAllCells();
    Invalidate();
}

void TQorCustomWebGrid::DoAsyncSortClick(TStringList& EventParams) {
    if (GetGridState() != gsBrowse) return;
    const int column = FSortSettings->Column();
    SortClick(column);
    if (FOnAsyncSortClick) FOnAsyncSortClick(*this, EventParams, column);
    AsyncUpdateAllCells();
    Invalidate();
}

// ---- Paging --------------------------------------------------------------------------

// A page move ends the edit of a string-cell grid's row; what was typed into
// it is not saved, and the reply says so.
TQorCustomWebGrid::TEndedByMove::TEndedByMove(TQorCustomWebGrid& AGrid)
    : Grid(AGrid), Row(AGrid.RowInEditBeforeMove()), Typed(AGrid.TypedRowInEdit() >= 0) {}

TQorCustomWebGrid::TEndedByMove::~TEndedByMove() {
    if (Row < 0 || std::uncaught_exceptions() > 0) return;
    // Still in edit on its row (a move to the row it is on): nothing ended.
    const bool editing = Grid.GetGridState() != gsBrowse;
    if (editing && ClampToInt(int64_t{Grid.GetActiveRowInPage()} + Grid.FRowOffset) == Row) return;
    Grid.EditEndedUnsaved(Row, Typed);
    // An edit begun on another row is not one that ended.
    if (editing) Grid.FUnsavedRow = -1;
}

void TQorCustomWebGrid::DoAsyncNextPage(TStringList& EventParams) {
    const TEndedByMove ended(*this);
    if (FEditRow >= 0) {
        SendAsync("GACancel(" + HTMLName() + "Obj, " + Str(FEditRow) + ");");
        // The edit ended with the page; a later page move must not cancel
        // it again.
        FEditRow = -1;
    }
    // No further than the last page (the pager offers Next only before it).
    int64_t next = int64_t{FRowOffset} + FRowCount;
    if (FRowCount > 0 && next >= DataRowCount())
        next = std::max<int64_t>(int64_t{DataRowCount()} - 1, 0) / FRowCount * FRowCount;
    SetRowOffset(ClampToInt(std::min<int64_t>(next, kGridMaxRowOffset)));
    if (OnAsyncNextPage) OnAsyncNextPage(*this, EventParams);
    GotoRow(FRowOffset);
    SaveRenderPosition();
    SendAsync("GASetEditRow(" + HTMLName() + "Obj);");
    AsyncUpdateAllCells();
    RestoreRenderPosition();
}

void TQorCustomWebGrid::DoAsyncPrevPage(TStringList& EventParams) {
    const TEndedByMove ended(*this);
    if (FEditRow >= 0) {
        SendAsync("GACancel(" + HTMLName() + "Obj, " + Str(FEditRow) + ");");
        FEditRow = -1;
    }
    SetRowOffset(FRowOffset < FRowCount ? 0 : FRowOffset - FRowCount);
    if (OnAsyncPrevPage) OnAsyncPrevPage(*this, EventParams);
    GotoRow(FRowOffset);
    SaveRenderPosition();
    SendAsync("GASetEditRow(" + HTMLName() + "Obj);");
    AsyncUpdateAllCells();
    RestoreRenderPosition();
}

void TQorCustomWebGrid::DoAsyncFirstPage(TStringList& EventParams) {
    const TEndedByMove ended(*this);
    if (FEditRow >= 0) {
        SendAsync("GACancel(" + HTMLName() + "Obj, " + Str(FEditRow) + ");");
        FEditRow = -1;
    }
    SetRowOffset(0);
    if (OnAsyncFirstPage) OnAsyncFirstPage(*this, EventParams);
    GotoRow(FRowOffset);
    SaveRenderPosition();
    SendAsync("GASetEditRow(" + HTMLName() + "Obj);");
    AsyncUpdateAllCells();
    RestoreRenderPosition();
}

void TQorCustomWebGrid::DoAsyncLastPage(TStringList& EventParams) {
    const TEndedByMove ended(*this);
    if (FEditRow >= 0) {
        SendAsync("GACancel(" + HTMLName() + "Obj, " + Str(FEditRow) + ");");
        FEditRow = -1;
    }
    int total = FNumRows, offset = FRowOffset, active = FPageOffset;
    GetPagingInfo(total, offset, active);
    FNumRows = total;
    // Without a page size everything is one page.
    SetRowOffset(FRowCount > 0 ? ClampToInt(int64_t{FRowCount} * (std::max(FNumRows - 1, 0) / FRowCount)) : 0);
    if (OnAsyncLastPage) OnAsyncLastPage(*this, EventParams);
    GotoRow(FRowOffset);
    SaveRenderPosition();
    SendAsync("GASetEditRow(" + HTMLName() + "Obj);");
    AsyncUpdateAllCells();
    RestoreRenderPosition();
}

void TQorCustomWebGrid::DoAsyncGotoPage(TStringList& EventParams) {
    const TEndedByMove ended(*this);
    if (FEditRow >= 0) {
        SendAsync("GACancel(" + HTMLName() + "Obj, " + Str(FEditRow) + ");");
        FEditRow = -1;
    }
    // The gotop marker posted the page (range-checked).
    if (FPostedPage >= 0) SetPage(FPostedPage);
    FPostedPage = -1;
    const int page = Page();
    SetRowOffset(ClampToInt(std::min<int64_t>(int64_t{std::max(page, 0)} * FRowCount, kGridMaxRowOffset)));
    if (OnAsyncGotoPage) OnAsyncGotoPage(*this, EventParams, page + 1);
    SaveRenderPosition();
    GotoRow(FRowOffset);
    RestoreRenderPosition();
    SendAsync("GASetEditRow(" + HTMLName() + "Obj);");
    AsyncUpdateAllCells();
}

// ---- Row editing ---------------------------------------------------------------------

void TQorCustomWebGrid::DoAsyncEdit(TStringList& EventParams) {
    FlagScope editing(FAsyncEditing);
    const TEndedByMove ended(*this);
    // The editrow marker has set FEditRow (absolute).
    CheckAbsoluteRow(FEditRow);
    FEditRowIndicator = FEditRow - FRowOffset;
    AppendIndicatorCells(FEditRowIndicator, true);
    FlushAsyncSetCell();
    GotoRow(FEditRow);
    BeginEditRow();
    NoteDrawnRow(FEditRowIndicator);
    AsyncUpdateActiveRow(true);
    if (OnAsyncEdit) OnAsyncEdit(*this, EventParams);
    FEditRow = FEditRowIndicator;
}

// A value its editor cannot hold keeps the row in edit with the reason;
// otherwise the page's own check decides.
std::string TQorCustomWebGrid::AsyncPostVerdict(bool& Allow, bool& EditMode) {
    if (FRowRefused) {
        // Refused with this request's posted state; the reply says so.
        Allow = false;
        EditMode = true;
        return {};
    }
    std::string alertMessage = PostedRowRefusal();
    if (!alertMessage.empty()) {
        Allow = false;
        EditMode = true;
    } else if (OnAsyncPostValidate) {
        OnAsyncPostValidate(*this, FPostData, Allow, EditMode, alertMessage);
    }
    return alertMessage;
}

void TQorCustomWebGrid::DoAsyncPost(TStringList& EventParams) {
    FEditRowIndicator = FEditRow;
    bool allow = true, editMode = false;
    // An edit that has ended takes nothing, so nothing of it is checked.
    const std::string alertMessage = PostFindsNoEdit() ? std::string() : AsyncPostVerdict(allow, editMode);
    if (allow) {
        AppendIndicatorCells(FEditRowIndicator, false);
        FlushAsyncSetCell();
        SendAsync("GAPost(submval," + HTMLName() + "Obj," + Str(FEditRowIndicator) + ");");
        const bool stored = PostTypedRow();
        ShowPostedRowAsStored(FEditRowIndicator);
        if (OnAsyncPost) {
            OnAsyncPost(*this, EventParams);
            FlushAsyncSetCell();
        }
        // Stored once: nothing later in this request posts them again.
        if (stored) FPostData.Clear();
        FEditRow = FEditRowIndicator;
    } else {
        // Refused by the page's check, the row stays in edit as typed, also
        // when the page is drawn again.
        if (editMode) KeepTypedRow(FPostData.Items(), nullptr);
        FPostData.Clear();
        if (!alertMessage.empty())
            SendAsync("GAPostValidate(" + HTMLName() + "Obj, \"" + JSString(alertMessage) + "\");");
        if (!editMode) {
            PostTypedRow();
            AppendIndicatorCells(FEditRowIndicator, false);
            FlushAsyncSetCell();
            SendAsync("GACancel(" + HTMLName() + "Obj, " + Str(FEditRowIndicator) + ");");
        }
    }
    SendAsync("GASetEditRow(" + HTMLName() + "Obj);");
}

bool TQorCustomWebGrid::PostTypedRow() {
    // The values posted are the browser's, typed or as drawn; page code's
    // own writes around the post are not.
    FlagScope typed(FStoringTyped);
    return PostEditRow(false);
}

void TQorCustomWebGrid::DoAsyncCancel(TStringList& EventParams) {
    CancelEditRow();
    AppendIndicatorCells(FEditRowIndicator, false);
    FlushAsyncSetCell();
    if (OnAsyncCancel) OnAsyncCancel(*this, EventParams);
    SendAsync("GASetEditRow(" + HTMLName() + "Obj);");
}

// ---- The API for event handlers ---------------------------------------------------

void TQorCustomWebGrid::AsyncSetEditMode(int Row) {
    CheckPageRow(Row);
    FAsyncDoEdit = true;
    FAsyncSetEditMode = Row;
    GotoRow(ClampToInt(int64_t{Row} + FRowOffset));
    BeginEditRow();
    Invalidate();
}

bool TQorCustomWebGrid::AsyncDoPost() {
    const bool ended = PostFindsNoEdit();
    // Told alike by both grids; the data-bound grid's reply also takes the
    // row's editors down, as its post does.
    if (ended && !IsDataBound()) {
        PostTypedRow();
        return false;
    }
    bool allow = true, editMode = false;
    // An edit that has ended takes nothing, so nothing of it is checked.
    const std::string alertMessage = ended ? std::string() : AsyncPostVerdict(allow, editMode);
    if (allow) {
        FAsyncPostedRow = FEditRow;
        // Answers whether it stored: a post after the edit ended stores
        // nothing (the user is told so), whatever the reply draws.
        FAsyncPostStored = PostTypedRow();
        if (FAsyncPostStored) FPostData.Clear();
        FAsyncDoPost = true;
        Invalidate();
        FAsyncDoPostInvalid = false;
        return FAsyncPostStored;
    }
    if (editMode) KeepTypedRow(FPostData.Items(), nullptr);
    FAsyncDoPostInvalid = true;
    FAsyncInvalidPostMessage = alertMessage;
    FAsyncInvalidPostEditMode = editMode;
    Invalidate();
    return false;
}

void TQorCustomWebGrid::AsyncDoCancel() {
    CancelEditRow();
    FAsyncDoCancel = true;
    Invalidate();
}

void TQorCustomWebGrid::AsyncSetCell(int Col, int Row, const std::string& Value) {
    if (Col < 0 || Col >= FColumns->Count())
        throw Exception("Col index out of bounds \r" + Str(Col) + " is not in range 0.." + Str(FColumns->Count() - 1));
    CheckAbsoluteRow(Row);
    // A row in edit stays in edit, on its row, with what the user typed:
    // the value goes into the cell (and the browser's cell) beside it.
    if (GetGridState() != gsBrowse && SetCellKeepingEdit(Col, Row, Value)) {
        const int64_t shown = int64_t{Row} - FRowOffset;
        if (shown >= 0 && shown < DataRowsOnPage()) AppendAsyncCell(Col, static_cast<int>(shown), Value);
        Invalidate();
        return;
    }
    const int keptEditRow = FEditRow;
    const int keptActive = ClampToInt(int64_t{FRowOffset} + GetActiveRowInPage());
    TQorWebGridColumn& column = *FColumns->Items(Col);
    const bool noEditor = column.Editor() == edNone;
    if (noEditor) column.SetEditor(edEdit);
    struct RestoreEditor {
        TQorWebGridColumn& column;
        bool restore;
        ~RestoreEditor() {
            if (restore) column.SetEditor(edNone);
        }
    } restoreEditor{column, noEditor};
    // Only a row of the current page has a cell in the browser.
    const int64_t inPage = int64_t{Row} - FRowOffset;
    if (inPage >= 0 && inPage < DataRowsOnPage()) AppendAsyncCell(Col, static_cast<int>(inPage), Value);
    // A grid that keeps rows by page reaches a row of another page only from
    // that page's offset; the current page comes back afterwards.
    const int keptOffset = FRowOffset;
    if (FRowCount > 0 && (inPage < 0 || inPage >= FRowCount))
        SetRowOffset(ClampToInt(int64_t{FRowCount} * (Row / FRowCount)));
    FEditRow = Row;
    GotoRow(Row);
    BeginEditRow();
    FPostData.Clear();
    SetCellData(Col, 0, Value, false);
    PostEditRow(false);
    SetRowOffset(keptOffset);
    FEditRow = keptEditRow;
    GotoRow(keptEditRow >= 0 ? keptEditRow : keptActive);
    Invalidate();
}

void TQorCustomWebGrid::ShowPostedRowAsStored(int APageRow) {
    // The browser shows the posted values; a value left unchanged was not
    // written and the cell holds what page code stored: the cells of the
    // editors show the row as stored.
    if (IsDataBound() || APageRow < 0 || APageRow >= DataRowsOnPage()) return;
    for (int c = 0; c < FColumns->Count(); ++c) {
        const TQorWebGridColumn& col = *FColumns->Items(c);
        if (col.Editor() == edNone || IsDynColumnType(col.ColumnType())) continue;
        std::string text;
        GetCellData(c, APageRow, text);
        AppendAsyncCell(c, APageRow, text);
    }
    FlushAsyncSetCell();
}

void TQorCustomWebGrid::AsyncRowSelect(int Row, bool Selected) {
    SetRowSelect(Row, Selected);
    AsyncUpdateRowCheck();
}

void TQorCustomWebGrid::AsyncClearRowSelect() {
    ClearRowSelect();
    AsyncUpdateRowCheck();
}

// ---- Emitters -------------------------------------------------------------------------

void TQorCustomWebGrid::AsyncUpdateActiveRow(bool FromRenderAsync) {
    SaveRenderPosition();
    GetPagingInfo(FNumRows, FRowOffset, FPageOffset);
    FEditRowIndicator = FEditRow;
    const int rows = AsyncRowsOnPage();
    const int check = AsyncCheckRow();
    const int activeRow = FromRenderAsync ? FPageOffset : FCellRow;
    const std::string obj = HTMLName() + "Obj";
    SendAsync("GASetRowOffset(" + obj + ", \"" + Str(FRowOffset) + "\"," + Str(check) + ", " + Str(activeRow) + ");");
    SendAsync("GASetRows(" + obj + ", \"" + Str(rows) + "\");");
    AppendIndicatorCells(activeRow, false);
    FlushAsyncSetCell();
    if (FActiveRowColor != clNone || FActiveRowFontColor != clNone)
        SendAsync("GARowChange(" + obj + ", " + Str(activeRow) + ");");
    RestoreRenderPosition();
}

void TQorCustomWebGrid::AsyncUpdateRowCheck() {
    std::string states;
    for (int i = 0; i < FRowCount; ++i) states += GetRowSelect(ClampToInt(int64_t{FRowOffset} + i)) ? '1' : '0';
    int column = -1;
    for (int c = 0; c < FColumns->Count(); ++c)
        if (FColumns->Items(c)->ColumnType() == ctCheckbox) column = c;
    if (!states.empty())
        SendAsync("GASetCellState(" + HTMLName() + "Obj,\"" + states + "\"," +
                  (FMouseSelect == msSingleRowCheck ? "true" : "false") + "," + Str(column) + ");");
}

void TQorCustomWebGrid::AsyncUpdateAllCells() {
    dState = GetGridState();
    SaveRenderPosition();
    GetPagingInfo(FNumRows, FRowOffset, FPageOffset);
    FEditRowIndicator = FEditRow;
    const int rows = AsyncRowsOnPage();
    const int check = AsyncCheckRow();
    const std::string n = HTMLName();
    const std::string obj = n + "Obj";
    SendAsync("GASetRowOffset(" + obj + ", \"" + Str(FRowOffset) + "\"," + Str(check) + ");");

    const bool imageEvent = static_cast<bool>(OnAsyncImageClick) || static_cast<bool>(OnImageClick);
    bool ended = false;
    std::string states;
    std::string text, v;
    for (int i = 0; i < FRowCount; ++i) {
        const int absRow = ClampToInt(int64_t{FRowOffset} + i);
        const bool selected = GetRowSelect(absRow);
        states += selected ? '1' : '0';
        const bool exists = !ended && RowExists(i);
        for (int c = 0; c < FColumns->Count(); ++c) {
            const TQorWebGridColumn& column = *FColumns->Items(c);
            if (ended) {
                v = "&nbsp;";
            } else if (!exists) {
                v.clear();
            } else {
                text.clear();
                GetCellData(c, i, text);
                switch (column.ColumnType()) {
                    case ctRowNumber:
                    case ctLinkRowNumber:
                        v = Str(int64_t{FRowOffset} + i + 1);
                        break;
                    case ctCheckbox:
                        v = selected ? "-1" : "0";
                        break;
                    case ctRadioButton:
                        v = absRow == FRadioSelection ? "-1" : "0";
                        break;
                    case ctDynEdit:
                    case ctDynText:
                    case ctDynMemo:
                    case ctDynCombo:
                    case ctDynCheckBox:
                        v = GetDynEditText(c, absRow);
                        break;
                    case ctImage:
                    case ctDataImage:
                        if (FImages) {
                            v = "#cached#";
                        } else if (text.empty() || text == "&nbsp;") {
                            v = "&nbsp;";
                        } else if (LowerCase(text).find("<img") != std::string::npos) {
                            v = text;
                        } else if (imageEvent) {
                            v = "<a href=\"#\" onclick=\"ImgClick(" + obj + "," + Str(c) + ", " + Str(i) + ",'" +
                                HTMLAttr(JSString(column.ClickConfirm())) + "'," + IWCLName() + ")\"><img src=\"" +
                                HTMLAttr(text) + "\" alt=\"" + HTMLAttr(ColumnName(c)) + "\" border=0></a>";
                        } else {
                            v = "<img src=\"" + HTMLAttr(text) + "\" alt=\"" + HTMLAttr(ColumnName(c)) + "\">";
                        }
                        break;
                    default:
                        // Taken, not copied: text is filled afresh for each cell.
                        v.swap(text);
                }
            }
            if (column.ColumnType() == ctLinkField && v == "&nbsp;") v.clear();
            AppendAsyncCell(c, i, v);
        }
        if (!ended) ended = NextRecord();
    }
    FlushAsyncSetCell();
    SendAsync("GASetRows(" + obj + ", \"" + Str(rows) + "\");");
    if (!states.empty())
        SendAsync("GASetCellState(" + obj + ",\"" + states + "\"," +
                  (FMouseSelect == msSingleRowCheck ? "true" : "false") + ");");

    FAsyncSetCtrl = RenderController(false, true);
    if (!FAsyncSetCtrl.empty()) {
        SendAsyncWithText(*this, {"GASetCtrl(", obj, ", \""}, FAsyncSetCtrl, "\");");
        FAsyncSetCtrl.clear();
    }
    bool indicators = false;
    std::string title;
    for (int c = 0; c < FColumns->Count(); ++c) {
        if (FColumns->Items(c)->ColumnType() == ctRowIndicator) indicators = true;
        title.clear();
        GetColumnTitle(c, title);
        SendAsyncWithText(*this,
                          {"tel = document.getElementById(\"", FIDS, "T", Str(c), "\");if (tel) tel.innerHTML = \""},
                          title, "\";");
    }
    if (indicators) AppendIndicatorCells(FPageOffset, false);
    FlushAsyncSetCell();
    RestoreRenderPosition();
    AsyncUpdateActiveRow(true);
    if (dState == gsEdit) BeginEditRow();
}

// ---- The asynchronous render ---------------------------------------------------------

std::unique_ptr<TIWXMLTag> TQorCustomWebGrid::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string obj = HTMLName() + "Obj";
    if (FEndedEditRow >= 0) {
        SendAsync("GAEndEdit(" + obj + ", " + Str(FEndedEditRow) + ");");
        FEndedEditRow = -1;
    }
    for (const auto& [col, row] : FKeptCells) ShowKeptValue(col, row);
    FKeptCells.clear();
    dState = GetGridState();
    SaveRenderPosition();
    FlushAsyncSetCell();
    if (FAsyncDoPostInvalid) {
        FAsyncDoPostInvalid = false;
        if (!FAsyncInvalidPostMessage.empty()) {
            SendAsync("GAPostValidate(" + obj + ", \"" + JSString(FAsyncInvalidPostMessage) + "\");");
            FAsyncInvalidPostMessage.clear();
        }
        if (!FAsyncInvalidPostEditMode) {
            PostTypedRow();
            AppendIndicatorCells(FEditRow, false);
            FlushAsyncSetCell();
            SendAsync("GACancel(" + obj + ", " + Str(FEditRowIndicator) + ");");
        }
    }
    if (FAsyncDoPost) {
        // Drawn before an edit page code opened after its post: the posted
        // values go to the row they were posted for, once.
        const int posted = FAsyncPostedRow >= 0 ? FAsyncPostedRow : FEditRow;
        AppendIndicatorCells(posted, false);
        FlushAsyncSetCell();
        // Page code's AsyncDoPost posted the row already; only that row
        // still in edit, its post not stored, is posted as the reply is drawn.
        if (!FAsyncPostStored && !FAsyncDoEdit && !PostFindsNoEdit()) PostTypedRow();
        SendAsync("GAPost(FindElem(" + obj + ".id).value," + obj + ", " + Str(posted) + ");");
        ShowPostedRowAsStored(posted);
        FAsyncDoPost = false;
        FAsyncPostStored = false;
        FAsyncPostedRow = -1;
    }
    if (FAsyncDoEdit) {
        FEditRow = FAsyncSetEditMode;
        AppendIndicatorCells(FEditRow, true);
        FlushAsyncSetCell();
        GotoRow(ClampToInt(int64_t{FAsyncSetEditMode} + FRowOffset));
        BeginEditRow();
        // The script fills the editors with the values noted, not with the
        // cells' shown text (which has lost a memo's line breaks): a post
        // with nothing typed is then untouched.
        std::string drawn;
        for (const std::string& v : NoteDrawnRow(FAsyncSetEditMode))
            drawn += (drawn.empty() ? "\"" : ",\"") + JSString(v) + "\"";
        SendAsync("GAEdit(" + obj + ", " + Str(FAsyncSetEditMode) + ", " + IWCLName() + ",false,[" + drawn + "]);");
        FAsyncDoEdit = false;
        FAsyncSetEditMode = -1;
    }
    if (FAsyncDoCancel) {
        AppendIndicatorCells(FEditRow, false);
        FlushAsyncSetCell();
        CancelEditRow();
        SendAsync("GACancel(" + obj + ", " + Str(FEditRow) + ");");
        FAsyncDoCancel = false;
    }
    if (FAsyncActiveRowMove) {
        RestoreRenderPosition();
        SaveRenderPosition();
        AsyncUpdateActiveRow(true);
    }
    RestoreRenderPosition();
    if (dState == gsEdit) BeginEditRow();
    EndRefusals();
    DropTypedRowIfLeft();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", "TQORCUSTOMWEBGRID");
    RenderAsyncCommonProperties(AContext, *tag, acpAll);
    return tag;
}

}  // namespace qor
