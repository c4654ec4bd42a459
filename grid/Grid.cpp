/*
 * Implements the server side of a web grid: it keeps state per row, passes cell and row events to
 * optional handlers, converts cell texts and builds HTML and CSS fragments as strings. Rows come
 * in two numberings, relative to the page and absolute, and FRowOffset, which SetPage sets, is the
 * difference between them. Open details and edit texts are stored by absolute row, so deleting or
 * inserting rows renumbers them, along with the row kept as typed. A posted row goes through
 * PostEditRow, which first keeps the values as typed, lets a handler refuse cells, and drops the
 * typed copy once the row is stored. Picture markup is built on first use and then served from
 * FCache by key.
 */
#include "grid/Grid.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include "grid/Render.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

constexpr std::string_view kRowOutOfBounds = "Row index out of bounds";
constexpr std::string_view kColumnOutOfBounds = "Column index out of bounds";

// 64-bit absolute row clamped into the 32-bit range the row fields use.
int ClampRow(int64_t row) {
    // Both limits are tested before the cast, so an offset plus row beyond the int range ends at
    // the nearest limit instead of wrapping to an unrelated row.
    if (row > INT32_MAX) return INT32_MAX;
    if (row < INT32_MIN) return INT32_MIN;
    return static_cast<int>(row);
}

// Accepts a text only when from_chars consumes all of it: "12" gives 12, while an empty text,
// "12x", " 12", "+12" or a number beyond 64 bits gives false. For "12x" the value has already been
// set to 12, so callers must test the result before using it.
bool ParseDecimal(std::string_view s, int64_t& value) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && p == end;
}

// Row 3, column 2 gives "E3C2^". The closing caret is part of the key because lookups compare
// prefixes: without it, the key for column 2 would also match an entry for column 21.
std::string DynEditKey(int64_t row, int column) {
    return "E" + std::to_string(row) + "C" + std::to_string(column) + "^";
}

// Splits "E<row>C<col>^<text>"; false for an entry of another form.
bool ParseDynEdit(const std::string& entry, int64_t& row, int64_t& column, std::string_view& text) {
    if (entry.empty() || entry[0] != 'E') return false;
    size_t c = entry.find('C', 1);
    if (c == std::string::npos) return false;
    size_t caret = entry.find('^', c + 1);
    if (caret == std::string::npos) return false;
    if (!ParseDecimal(std::string_view(entry).substr(1, c - 1), row)) return false;
    if (!ParseDecimal(std::string_view(entry).substr(c + 1, caret - c - 1), column)) return false;
    // The first caret after the C ends the key, so carets in the text survive: "E3C2^a^b" yields
    // row 3, column 2 and "a^b". The view points into the entry and is valid only until that
    // string changes.
    text = std::string_view(entry).substr(caret + 1);
    return true;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so without this return the loop below would
    // not end.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Continues after the inserted text, so a replacement that itself contains the search text
        // is not replaced again.
        pos += to.size();
    }
}

}  // namespace

std::string GridVersionString(int versionNr) {
    const auto v = static_cast<uint32_t>(versionNr);
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) +
           "." + std::to_string(v & 0xFF) + " " + std::string(kGridVersionDate);
}

// May be called repeatedly and from several threads: the flag lets one call register the scripts
// while concurrent callers wait for it to finish. If a registration throws, the flag stays unset
// and the next call tries again.
void RegisterGridScripts() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddInternalScript("IW_JS_QVOGRID", "/js/QVOGRID.js");
        AddInternalScript("IW_JS_QVOJQUERY", "/js/QVOJQUERY.js");
        AddInternalScript("IW_JS_QVOQTIP", "/js/QVOQTIP.js");
    });
}

// ---- Construction ----------------------------------------------------------------

TQorCustomWebGrid::TQorCustomWebGrid() {
    SetRenderSize(true);
    FPictureCache = std::make_unique<TIWHTMLPictureCache>();
    FPictureCache->SetDesignLive(true);
    FCellComment = std::make_unique<TQorAdvWebGridCellComment>();
    // The callbacks set in this constructor capture the grid's address, so the grid must stay at
    // that address for as long as they can be called.
    FCellComment->OnChange = [this] { CellCommentChanged(); };
    FColor = clNone;
    FColumns = std::make_unique<TQorWebGridColumns>(this);
    // Assigned directly rather than through SetRowCount, so RowCountChanged and Invalidate do not
    // run on a half-built grid.
    FRowCount = 10;
    auto controllerBorders = std::make_unique<TQorRGBorders>(this);
    controllerBorders->SetCollapsed(true);
    FController = std::make_unique<TQorAdvWebGridController>(std::move(controllerBorders));
    FController->OnChange = [this] { SettingsChanged(); };
    FIndicators = std::make_unique<TQorRGIndicators>();
    FBorders = std::make_unique<TQorRGBorders>(this);
    FBorders->SetCollapsed(true);
    FSortSettings = std::make_unique<TQorRGSortSettings>();
    FBands = std::make_unique<TQorAdvWebGridBands>();
    FGlyphs = std::make_unique<TQorRGGlyphs>();
    FColumnHeaderFont = std::make_unique<TIWFont>();
    FFooterBorders = std::make_unique<TQorRGBorders>(this);
    FFooterBorders->SetCollapsed(true);
    FFooterFont = std::make_unique<TIWFont>();
    SetWidth(384);
    SetHeight(260);
    FCheckTruePicture = std::make_unique<TIPicture>();
    FCheckFalsePicture = std::make_unique<TIPicture>();
    FNodes = std::make_unique<TIWGridNode>();
    FBackground = std::make_unique<TIWGridBackground>();
    FClientEvents = std::make_unique<TIWGridClientEvents>();
    AddDefaultDayNames();
    AddDefaultMonthNames();
    FOuterBorder = std::make_unique<TQorWebGridOuterBorder>();
    FColumnHeaderBorders = std::make_unique<TQorRGBorders>(this);
    FColumnHeaderBorders->SetCollapsed(true);
    FRowHeader = std::make_unique<TQorWebGridRowHeader>(this);
    FScroll = std::make_unique<TQorWebGridScroll>();
    FScroll->SetScrollIntoView(true);
    // Attached after the scroll default is set, so that first assignment does not reach
    // SettingsChanged through this handler. Later members of the constructor follow the same idea:
    // set up first, then listen.
    FScroll->OnChange = [this] { SettingsChanged(); };
}

TQorCustomWebGrid::~TQorCustomWebGrid() = default;

// Returns a separate collection bound to this grid and owned by the caller; FColumns is left as it
// is.
std::unique_ptr<TQorWebGridColumns> TQorCustomWebGrid::CreateColumns() {
    return std::make_unique<TQorWebGridColumns>(this);
}

// Clears whichever of the two plain pointers refers to the given component, so the grid does not
// follow it afterwards. The tests are independent of each other, and a null component changes
// nothing.
void TQorCustomWebGrid::Notification(const TIWComponent* component) {
    if (!component) return;
    if (component == FImages) FImages = nullptr;
    if (component == FDetailGrid) FDetailGrid = nullptr;
}

// ---- Row and page model ------------------------------------------------------------

void TQorCustomWebGrid::SetRowCount(int v) {
    // Stored before RowCountChanged runs, so code reached from there already reads the new count.
    // Zero and negative counts are accepted; Page then reports -1.
    FRowCount = v;
    RowCountChanged(v);
    Invalidate();
}

// Zero-based page number by integer division: offset 25 with 10 rows per page is page 2. The guard
// avoids dividing by zero and reports -1 when there are no pages.
int TQorCustomWebGrid::Page() const {
    if (FRowCount <= 0) return -1;
    return FRowOffset / FRowCount;
}

void TQorCustomWebGrid::SetPage(int v) {
    // Multiplied in 64 bits because page times row count can exceed an int. Page 3 with 10 rows
    // gives offset 30, and a negative product becomes 0.
    int64_t offset = static_cast<int64_t>(v) * FRowCount;
    if (offset < 0) offset = 0;
    if (offset > kGridMaxRowOffset) {
        // Keep the offset on a page boundary so that Page reads back sanely.
        offset = FRowCount > 0 ? (int64_t{kGridMaxRowOffset} / FRowCount) * FRowCount : kGridMaxRowOffset;
    }
    // The page is worked out again from the offset actually taken, so a request cut at either end
    // is stored as the page really reached: page -2 with 10 rows ends as page 0. GotoRow comes
    // last, when both fields agree.
    FRowOffset = static_cast<int>(offset);
    FPage = FRowCount > 0 ? FRowOffset / FRowCount : v;
    GotoRow(FRowOffset);
}

// ---- Row-state lists -----------------------------------------------------------------

void TQorCustomWebGrid::CheckStateRow(int row) const {
    // Valid rows run from 0 to DataRowCount() - 1 and are absolute, not relative to the page. With
    // no data, every row raises.
    if (row < 0 || row >= DataRowCount()) throw Exception(std::string(kRowOutOfBounds));
}

// Reading outside the data answers "not selected" instead of raising, so callers can ask about a
// row without checking it first. SetRowSelect is stricter and raises for a row past the end.
bool TQorCustomWebGrid::GetRowSelect(int row) {
    if (row < 0 || row >= DataRowCount()) return false;
    return FSelectList.Get(row) == 1;
}

void TQorCustomWebGrid::SetRowSelect(int row, bool selected) {
    // A negative row means "no row" and is ignored without an error; the range check after it
    // therefore raises just for rows past the end.
    if (row < 0) return;
    CheckStateRow(row);
    FSelectList.Set(row, selected ? 1 : 0);
}

// Writes 0 over each entry in place instead of calling Clear as ClearDetailStates does.
void TQorCustomWebGrid::ClearRowSelect() {
    for (int i = 0; i < FSelectList.Count(); ++i) FSelectList.Set(i, 0);
    Invalidate();
}

// Expects an absolute row, so callers holding a page row must add FRowOffset first, as
// GetCellDetail does. Any stored value other than 0 counts as open.
bool TQorCustomWebGrid::GetDetailState(int row) const { return FDetailStates.Peek(row) != 0; }

// Follows the rules of SetRowSelect: a negative row is ignored and a row past the data raises.
// SetActiveDetailRow relies on the first rule.
void TQorCustomWebGrid::SetDetailState(int row, bool open) {
    if (row < 0) return;
    CheckStateRow(row);
    FDetailStates.Set(row, open ? 1 : 0);
}

void TQorCustomWebGrid::ClearDetailStates() {
    FDetailStates.Clear();
    Invalidate();
}

// Finds the lowest open row, or -1 when all are closed. If several rows are open, the later ones
// are not reported.
int TQorCustomWebGrid::ActiveDetailRow() const {
    const auto& items = FDetailStates.Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] != 0) return static_cast<int>(i);
    return -1;
}

void TQorCustomWebGrid::SetActiveDetailRow(int row) {
    // Checked before the loop, so a bad row raises while the open rows are still untouched. A
    // negative row passes and closes everything, because SetDetailState ignores it at the end.
    if (row >= 0) CheckStateRow(row);
    for (int i = 0; i < FDetailStates.Count(); ++i) FDetailStates.Set(i, 0);
    SetDetailState(row, true);
}

// A stored text wins over the column's default, even when the stored text is empty, so a cleared
// editor does not fall back to the default. A column outside the grid with no entry gives an empty
// text. Note the argument order: column first here, row first in the key.
std::string TQorCustomWebGrid::GetDynEditText(int column, int row) const {
    const std::string key = DynEditKey(row, column);
    for (const std::string& entry : FDynEdits)
        if (entry.compare(0, key.size(), key) == 0) return entry.substr(key.size());
    if (column >= 0 && column < FColumns->Count()) return FColumns->Items(column)->DefaultDynEdit();
    return {};
}

void TQorCustomWebGrid::SetDynEditText(int column, int row, const std::string& text) {
    // Both checks come before the list is touched, so a bad row or column raises and leaves the
    // edits unchanged.
    CheckStateRow(row);
    if (column < 0 || column >= FColumns->Count()) throw Exception(std::string(kColumnOutOfBounds));
    const std::string key = DynEditKey(row, column);
    for (std::string& entry : FDynEdits) {
        if (entry.compare(0, key.size(), key) == 0) {
            // Overwriting in place keeps one entry per cell. GetDynEditText returns the first
            // match, so a second entry for the same cell would never be read.
            entry = key + text;
            return;
        }
    }
    FDynEdits.push_back(key + text);
    Invalidate();
}

void TQorCustomWebGrid::ClearDynEdits() {
    FDynEdits.clear();
    Invalidate();
}

// ---- Cell interface: base behaviour ---------------------------------------------------

void TQorCustomWebGrid::DeleteRows(int RowIndex, int RowCount) {
    if (RowCount <= 0 || RowIndex < 0) return;
    const int64_t first = RowIndex;
    // The end is exclusive and computed in 64 bits, so index plus count cannot overflow. Deleting
    // 2 rows at row 3 covers rows 3 and 4: an edit of row 4 is removed, and an edit of row 5
    // becomes one of row 3.
    const int64_t end = first + RowCount;
    for (size_t i = 0; i < FDynEdits.size();) {
        int64_t row, column;
        std::string_view text;
        if (!ParseDynEdit(FDynEdits[i], row, column, text)) {
            // An entry that does not parse cannot be tied to a row, so it is kept unchanged.
            ++i;
            continue;
        }
        if (row >= end) {
            // The text view points into the entry being replaced. The right side is built as a new
            // string before the assignment, so the text is copied out before its source is
            // overwritten.
            FDynEdits[i] = DynEditKey(row - RowCount, static_cast<int>(column)) + std::string(text);
        } else if (row >= first) {
            // Erasing moves the next entry to index i, so the loop continues without advancing;
            // stepping on would skip that entry.
            FDynEdits.erase(FDynEdits.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    // The state list can be shorter than the data, so the count is limited to entries that exist.
    // With 6 states, deleting 4 rows at row 4 removes 2 of them, and an index past the end removes
    // none.
    const int n = static_cast<int>(std::min<int64_t>(RowCount, std::max(0, FDetailStates.Count() - RowIndex)));
    for (int k = 0; k < n; ++k) FDetailStates.Delete(RowIndex);
    // Values kept as typed go with their row, and with it.
    if (FTypedRow >= end)
        FTypedRow = ClampToInt(FTypedRow - int64_t{RowCount});
    else if (FTypedRow >= first)
        DropTypedRow();
}

void TQorCustomWebGrid::InsertRows(int RowIndex, int RowCount) {
    // Moves everything recorded for rows at or after RowIndex down by RowCount. Inserting 2 rows
    // at row 3 turns an edit of row 3 into one of row 5, and the new rows start with no edit text
    // and a closed detail.
    if (RowCount <= 0 || RowIndex < 0) return;
    for (std::string& entry : FDynEdits) {
        int64_t row, column;
        std::string_view text;
        if (!ParseDynEdit(entry, row, column, text)) continue;
        if (row >= RowIndex) entry = DynEditKey(row + RowCount, static_cast<int>(column)) + std::string(text);
    }
    // When the index is past the end of the list there is no state to move, so nothing is
    // inserted.
    if (RowIndex < FDetailStates.Count())
        for (int k = 0; k < RowCount; ++k) FDetailStates.Insert(RowIndex, 0);
    // The row kept as typed follows its data. RowIndex is at least 0 here, so a negative FTypedRow
    // is left alone.
    if (FTypedRow >= RowIndex) FTypedRow = ClampToInt(int64_t{FTypedRow} + RowCount);
}

// The result starts as the cell text, so without a handler the text itself is used. The event
// receives row before column, the reverse of this method's own order, as with several events here.
void TQorCustomWebGrid::GetURLText(int ACol, int ARow, const std::string& AText, std::string& AResult) {
    AResult = AText;
    if (OnGetURLText) OnGetURLText(*this, ARow, ACol, AResult);
}

// In the two server-open modes a closed row gives an empty text and the handler is not asked at
// all. ARow is relative to the page: the state lookup adds the offset, but the handler gets ARow
// as it came. ACol must be a valid column.
void TQorCustomWebGrid::GetCellDetail(int ACol, int ARow, std::string& AValue) {
    if ((FDetailRowShow == dsServerOpen || FDetailRowShow == dsServerOneOpen) &&
        !GetDetailState(ClampRow(int64_t{FRowOffset} + ARow))) {
        AValue.clear();
        return;
    }
    AValue = FColumns->Items(ACol)->DetailTemplate();
    if (OnGetCellDetail) OnGetCellDetail(*this, ARow, ACol, AValue);
}

// The shared detail grid is the starting value and a handler can supply another one for this row.
// FDetailGrid itself is not changed, and the result can be null.
TQorCustomWebGrid* TQorCustomWebGrid::GetDetailGrid(int ARow) {
    TQorCustomWebGrid* grid = FDetailGrid;
    if (OnGetDetailGrid) OnGetDetailGrid(*this, ARow, grid);
    return grid;
}

void TQorCustomWebGrid::BeginEditRow() {
    if (OnEdit) OnEdit(*this);
}

void TQorCustomWebGrid::CancelEditRow() {
    // The typed values go first, so the OnCancel handler already sees the row without them.
    DropTypedRow();
    if (OnCancel) OnCancel(*this);
}

// Returns true when the row was stored and false when a handler disallowed the post or when
// refusals were already reported. Refusals not yet reported raise EConvertError instead.
// StorePostedRow answers true for a refusal, which is why its true result leads into the refusal
// branch.
bool TQorCustomWebGrid::PostEditRow(bool AForce) {
    // The posted values came from the browser (or a file): stored as text.
    struct Restore {
        bool& flag;
        bool old;
        // Puts the old flag back on every way out, including an exception from a handler or from
        // the refusal report below. Saving the old value rather than writing false also keeps
        // nested posts correct.
        ~Restore() { flag = old; }
    } restore{FStoringTyped, FStoringTyped};
    FStoringTyped = true;
    // Until the row is stored, the reply shows it as typed: a post the
    // page's own check refuses (or raises in) leaves the row in edit.
    const std::vector<std::string> posted = FPostData.Items();
    KeepTypedRow(posted, nullptr);
    bool allow = true;
    // The list may hold refusals from before this call. Those past this count were added while
    // OnPostValidate ran, which is how a refusal by the page's check is told apart from earlier
    // ones.
    const size_t noted = FRefusals.size();
    if (OnPostValidate) OnPostValidate(*this, FPostData, allow);
    const bool checkRefused = FRefusals.size() > noted;
    if (checkRefused) {
        // The page's check named the cells it refuses: those show their
        // stored values, the others as typed.
        const int row = GetActiveRowInPage();
        // Refusals carry absolute rows, as RefusePostedValue stores them, so the page row is
        // converted the same way before the two are compared.
        const int absRow = ClampToInt(int64_t{row} + FRowOffset);
        // Each posted value starts as Keep, editable columns become Store, and the refused ones
        // become Refuse. With three editable columns and column 1 refused, the result is Store,
        // Refuse, Store. The loops stop at the shorter of values and columns, since the two
        // numbers can differ.
        std::vector<TPostedVerdict> verdict(posted.size(), TPostedVerdict::Keep);
        for (size_t i = 0; i < verdict.size() && i < static_cast<size_t>(FColumns->Count()); ++i)
            if (RowEditable(static_cast<int>(i), row)) verdict[i] = TPostedVerdict::Store;
        for (size_t k = noted; k < FRefusals.size(); ++k)
            if (FRefusals[k].Row == absRow && FRefusals[k].Col >= 0 &&
                static_cast<size_t>(FRefusals[k].Col) < verdict.size())
                verdict[static_cast<size_t>(FRefusals[k].Col)] = TPostedVerdict::Refuse;
        KeepTypedRow(posted, &verdict);
        FRowRefused = true;
        // A named refusal overrides whatever the handler left in its allow argument.
        allow = false;
    }
    // The list may be changed by a handler; store a snapshot.
    if (checkRefused || (allow && StorePostedRow(FPostData.Items(), AForce))) {
        // A refused value leaves the row in edit as typed, nothing stored.
        // The caller learns why unless the page was told already (the values
        // came with this request's posted state).
        std::string lines;
        // Collects one line per refusal, as "part: reason", and marks each as reported so that a
        // later post does not repeat it. The marks are set before the throw, so they hold even
        // though this call ends in an exception.
        for (TCellRefusal& r : FRefusals) {
            if (r.Reported) continue;
            r.Reported = true;
            if (!lines.empty()) lines += '\n';
            lines += r.Part + ": " + r.Reason;
        }
        if (!lines.empty()) throw EConvertError(lines);
        return false;
    }
    // Reached when no value was refused. If the handler merely disallowed the post, the typed
    // values are kept so the user's input is not lost.
    if (allow) DropTypedRow();
    if (OnPost) OnPost(*this);
    return allow;
}

// Meant to be called while OnPostValidate runs: PostEditRow recognises the refusal by the list
// having grown. It applies to the active row, and a column outside the grid is ignored.
void TQorCustomWebGrid::RefusePostedValue(int ACol, const std::string& Reason) {
    if (ACol < 0 || ACol >= FColumns->Count()) return;
    RefuseCell(ACol, ClampToInt(int64_t{GetActiveRowInPage()} + FRowOffset), Reason);
}

// Handlers receive the absolute row. The sum is formed in 64 bits and clamped, so a large offset
// cannot wrap to a negative row.
void TQorCustomWebGrid::OpenNode(int ARow) {
    if (OnNodeOpen) OnNodeOpen(*this, ClampRow(int64_t{FRowOffset} + ARow));
}

void TQorCustomWebGrid::CloseNode(int ARow) {
    if (OnNodeClose) OnNodeClose(*this, ClampRow(int64_t{FRowOffset} + ARow));
}

int TQorCustomWebGrid::ComboOptionCount(int ACol) {
    if (ACol < 0 || ACol >= FColumns->Count()) return 0;
    return FColumns->Items(ACol)->ComboItems().Count();
}

// Without a handler the update is allowed and the value passes unchanged. A handler gets both the
// value and the permission to work on, so it can correct the text as well as veto it.
bool TQorCustomWebGrid::DirectEditUpdate(int ACol, int ARow, std::string& AValue) {
    bool allow = true;
    if (OnDirectEditUpdate) OnDirectEditUpdate(*this, ACol, ARow, AValue, allow);
    return allow;
}

void TQorCustomWebGrid::GetCellComment(int ARow, int ACol, std::string& AComment, TColor& AColor) {
    if (OnGetCellComment) OnGetCellComment(*this, ARow, ACol, AComment, AColor);
}

void TQorCustomWebGrid::GetCellFormat(int ARow, int ACol, const std::string& AValue, bool& AsFloat,
                                      std::string& ACellFormat) {
    if (!OnGetCellFormat) return;
    // The handler works on a copy, so whatever it does to the value cannot reach the caller's
    // text.
    std::string copy = AValue;
    OnGetCellFormat(*this, ARow, ACol, copy, AsFloat, ACellFormat);
}

void TQorCustomWebGrid::GetCellProp(int ARow, int ACol, const std::string& AValue, TColor& AColor,
                                    TAlignment& AAlignment, TIWFont& AFont) {
    // Odd rows take the primary band colour and even rows the secondary one, except for the row
    // equal to FPageOffset. The handler runs afterwards, so it sees the band colour and can
    // replace it.
    if (FBands->Active() && ARow != FPageOffset)
        AColor = (ARow % 2 != 0) ? FBands->PrimaryColor() : FBands->SecondaryColor();
    if (OnGetCellProp) OnGetCellProp(*this, ARow, ACol, AValue, AColor, AAlignment, AFont);
}

void TQorCustomWebGrid::GetEditorEvent(int ARow, int ACol, TJavaScriptEvents& AEvents) {
    if (OnGetEditorEvent) OnGetEditorEvent(*this, ARow, ACol, AEvents);
}

// Makes text displayable by turning angle brackets into entities and a carriage return into a BR
// tag. Line feeds are dropped, so a CR LF pair gives one break and not two. Ampersands are left as
// they are, so entities already in the text keep working. With FAutoHTMLAdapt off the text is
// returned unchanged.
std::string TQorCustomWebGrid::HTMLAdapt(const std::string& Value) {
    if (!FAutoHTMLAdapt) return Value;
    std::string out;
    out.reserve(Value.size());
    for (char c : Value) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "<BR>";
                break;
            case '\n':
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Turns back the angle brackets alone, in either letter case of the entity; BR tags written by
// HTMLAdapt stay in the text.
std::string TQorCustomWebGrid::HTMLAdaptInv(const std::string& Value) {
    std::string s = StringReplace(Value, "&lt;", "<", rfReplaceAll | rfIgnoreCase);
    return StringReplace(s, "&gt;", ">", rfReplaceAll | rfIgnoreCase);
}

// Clicks are passed on in the browse state and ignored in any other, so a header click does not
// disturb a row being edited. SortClick has the same condition.
void TQorCustomWebGrid::ColumnHeaderClick(int AColumn) {
    if (GetGridState() == gsBrowse && OnColumnHeaderClick) OnColumnHeaderClick(*this, AColumn);
}

void TQorCustomWebGrid::SortClick(int AColumn) {
    if (GetGridState() == gsBrowse && OnSortClick) OnSortClick(*this, AColumn);
}

// ---- Date texts -------------------------------------------------------------------------

TDateTime TQorCustomWebGrid::CellTextToDate(const std::string& Text) const {
    // Splits at the first two separators and takes the rest as the year. A missing separator or a
    // year that is not a number gives the current date and time instead of an error.
    const char sep = FDateSeparator;
    size_t p = Text.find(sep);
    if (p == std::string::npos) return Now();
    const std::string a = Text.substr(0, p);
    const std::string rest = Text.substr(p + 1);
    size_t q = rest.find(sep);
    if (q == std::string::npos) return Now();
    const std::string b = rest.substr(0, q);
    int32_t year;
    if (!TryStrToInt(rest.substr(q + 1), year)) return Now();
    // Day and month are not checked here: an impossible pair raises from
    // the date encoding below.
    const int32_t first = StrToIntDef(a, 0);
    // A part that is not a number becomes 0, which is neither a month nor a day, so it raises
    // below like any impossible date. With "5/3/2024" and a slash as separator, gdUS reads 3 May
    // and the other order reads 5 March.
    const int32_t second = StrToIntDef(b, 0);
    if (FDateFormat == gdUS) return EncodeDate(year, first, second);
    return EncodeDate(year, second, first);
}

bool TQorCustomWebGrid::TryCellTextToDate(const std::string& Text, TDateTime& Date) const {
    // Three groups of digits between two separators, day and month in the
    // order of DateFormat: "d/m/yyyy" or "m/d/yyyy".
    int year = 0, month = 0, day = 0;
    // Reports bad text through the result, where CellTextToDate would fall back to the current
    // time. The encoding runs only after the text has been split, so it works on numbers that were
    // filled in.
    return cellvalue::TryDate(Text, FDateFormat == gdUS, FDateSeparator, year, month, day) &&
           TryEncodeDate(year, month, day, Date);
}

// Writes the parts in the order CellTextToDate reads them, without leading zeros: 5 March 2024
// becomes "5/3/2024", or "3/5/2024" for gdUS, with a slash as separator. The time of day is not
// included.
std::string TQorCustomWebGrid::DateToCellText(TDateTime Date) const {
    int y, m, d;
    DecodeDate(Date, y, m, d);
    const std::string sep(1, FDateSeparator);
    if (FDateFormat == gdUS) return std::to_string(m) + sep + std::to_string(d) + sep + std::to_string(y);
    return std::to_string(d) + sep + std::to_string(m) + sep + std::to_string(y);
}

// ---- Rendering queries ----------------------------------------------------------------------

bool TQorCustomWebGrid::HasSubTitles() const {
    for (int i = 0; i < FColumns->Count(); ++i)
        if (!FColumns->Items(i)->SubTitle().empty()) return true;
    return false;
}

// A template or a non-zero span is enough, and hidden columns count as well.
bool TQorCustomWebGrid::HasCellDetails() const {
    for (int i = 0; i < FColumns->Count(); ++i) {
        const TQorWebGridColumn* c = FColumns->Items(i);
        if (!c->DetailTemplate().empty() || c->DetailSpan() != 0) return true;
    }
    return false;
}

std::string TQorCustomWebGrid::FontToCSS(const TIWFont& Font) {
    if (!Font.Enabled()) return {};
    // An explicit font name takes precedence; the family is used when the name is empty.
    const std::string& family = Font.FontName().empty() ? Font.FontFamily() : Font.FontName();
    std::string css = "font-family:" + family + ";font-size:" + std::to_string(Font.Size()) +
                      "pt;color:" + ColorToHTML(Font.Color()) + ";";
    if (Font.Bold()) css += "font-weight:bold;";
    if (Font.Italic()) css += "font-style:italic;";
    return css;
}

std::string TQorCustomWebGrid::WrapWithFont(const TIWFont& Font, const std::string& Text) {
    if (!Font.Enabled()) return Text;
    std::string out;
    out.reserve(Text.size() + 64);
    Font.AppendFontTag(out, Text);
    return out;
}

// Appends straight into the caller's buffer, which spares the temporary string that WrapWithFont
// returns. A disabled font adds the text with no tag around it.
void TQorCustomWebGrid::AppendWithFont(std::string& Out, const TIWFont& Font, std::string_view Text) {
    if (Font.Enabled())
        Font.AppendFontTag(Out, Text);
    else
        Out += Text;
}

// Tells whether the font differs from a blank one in name, colour or style. Size and family are
// not considered, so setting just those leaves the answer false.
bool TQorCustomWebGrid::FontIsSet(const TIWFont& Font) {
    return !Font.FontName().empty() || Font.Color() != clNone || Font.Bold() || Font.Italic() || Font.Underline() ||
           Font.StrikeOut();
}

void TQorCustomWebGrid::AddDefaultMonthNames() {
    for (const char* name : {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                             "October", "November", "December"})
        FNameOfMonths.Add(name);
}

// The list begins with Sunday, so code that indexes it by weekday must count from Sunday.
void TQorCustomWebGrid::AddDefaultDayNames() {
    for (const char* name : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) FNameOfDays.Add(name);
}

// ---- Markup routines -------------------------------------------------------------------------

std::string TQorCustomWebGrid::CreateImageTag(const std::string& Src, int Width, bool UseSize, int Height,
                                              std::string_view Alt) {
    TIWHTMLTag tag("IMG");
    tag.AddStringParam("SRC", Src);
    tag.AddAltText(Alt);
    tag.AddStringParam("NAME", HTMLName());
    tag.AddStringParam("ALIGN", "MIDDLE");
    tag.AddIntegerParam("BORDER", 0);
    // Sizes are written only on request and only when positive. A missing height falls back to the
    // default row height, but a missing width is left out: width 0, height 0 and a default row
    // height of 20 give a HEIGHT of 20 and no WIDTH.
    if (Width > 0 && UseSize) tag.AddIntegerParam("WIDTH", Width);
    if (UseSize) {
        if (Height > 0)
            tag.AddIntegerParam("HEIGHT", Height);
        else if (FDefaultRowHeight > 0)
            tag.AddIntegerParam("HEIGHT", FDefaultRowHeight);
    }
    return tag.Render();
}

// Serves the cached getters below: an empty picture gives the substitute text and is not cached, a
// known key gives its stored text, and otherwise the picture is published and make builds the
// text. The key alone decides a hit, so calls differing in size or alternative text need different
// keys. A key should hold no semicolon: "A" would match a line stored under "A;B".
std::string TQorCustomWebGrid::CachedPicture(const std::string& Key, TIPicture& Picture,
                                             const std::function<std::string(const std::string&)>& make,
                                             const std::string& emptyText) {
    if (Picture.Empty()) return emptyText;
    // Lines are "key;markup"; looked up on every render of the pager.
    for (const std::string& line : FCache)
        if (line.size() > Key.size() && line[Key.size()] == ';' && line.compare(0, Key.size(), Key) == 0)
            return line.substr(Key.size() + 1);
    // The file is named for the bytes' real format, whatever kind of
    // picture the caller asked for.
    const std::string url = PublishPicture(Picture);
    std::string result = make(url);
    FCache.push_back(Key + ";" + result);
    return result;
}

// Passes no size of its own, so with UseSize the tag can get just the default row height. An empty
// picture shows a greater-than sign instead.
std::string TQorCustomWebGrid::GetCachedPictureTag(const std::string& Key, TIPicture& Picture, bool UseSize,
                                                   std::string_view Alt) {
    return CachedPicture(
        Key, Picture, [&](const std::string& url) { return CreateImageTag(url, 0, UseSize, 0, Alt); }, "&gt;");
}

std::string TQorCustomWebGrid::GetCachedBitmapTag(const std::string& Key, TIPicture& Bitmap, bool UseSize,
                                                  std::string_view Alt) {
    return CachedPicture(
        Key, Bitmap,
        [&](const std::string& url) {
            // The picture's dimensions are read when the markup is first built; on a cache hit
            // this function is not called.
            return CreateImageTag(url, Bitmap.ImageWidthPixels(), UseSize, Bitmap.ImageHeightPixels(), Alt);
        },
        "&gt;");
}

// The given size applies only if both numbers are non-zero. Otherwise UseSize is passed as false,
// so no size is written and the browser shows the picture at its natural size.
std::string TQorCustomWebGrid::GetCachedBitmapTagSized(const std::string& Key, TIPicture& Bitmap, int Width, int Height,
                                                       bool UseSize, std::string_view Alt) {
    if (Width != 0 && Height != 0)
        return CachedPicture(
            Key, Bitmap, [&](const std::string& url) { return CreateImageTag(url, Width, UseSize, Height, Alt); },
            "&gt;");
    return CachedPicture(
        Key, Bitmap,
        [&](const std::string& url) {
            return CreateImageTag(url, Bitmap.ImageWidthPixels(), false, Bitmap.ImageHeightPixels(), Alt);
        },
        "&gt;");
}

// Caches the bare address, not a tag, in the same list as the tag getters. Its keys must therefore
// differ from theirs, or one would return the other's text.
std::string TQorCustomWebGrid::GetCachedBitmapURL(const std::string& Key, TIPicture& Bitmap) {
    return CachedPicture(
        Key, Bitmap, [](const std::string& url) { return url; }, "...");
}

std::string TQorCustomWebGrid::GradientStyle(TColor Color, TColor Gradient1, TColor Gradient2,
                                             TQorGradientDirection Direction) const {
    const bool gradientBrowser =
        FBrowserType == brIE || FBrowserType == brGecko || FBrowserType == brSafari || FBrowserType == brChrome;
    // A gradient needs both colours and one of the four known browsers. Otherwise a flat
    // background is used: the first gradient colour if set, else the plain colour, else no style
    // at all.
    if (Gradient1 == clNone || Gradient2 == clNone || !gradientBrowser) {
        if (Gradient1 != clNone) return " background-color:" + ColorToHTML(Gradient1) + ";";
        if (Color != clNone) return " background-color:" + ColorToHTML(Color) + ";";
        return {};
    }
    const std::string from = ColorToHTML(Gradient1), to = ColorToHTML(Gradient2);
    if (FBrowserType == brIE)
        return "FILTER: progid:DXImageTransform.Microsoft.Gradient(GradientType=" +
               std::string(Direction == gdHorizontal ? "1" : "0") + ", StartColorStr='" + from + "', EndColorStr='" +
               to + "');";
    if (FBrowserType == brGecko)
        return "background-image: -moz-linear-gradient(" + std::string(Direction == gdVertical ? "top, " : "left, ") +
               from + ", " + to + ");";
    // Safari and Chrome are the two left at this point, since the other browsers have returned. A
    // vertical gradient runs from left top to left bottom, a horizontal one to right top.
    return std::string("background-image: -webkit-gradient(linear, left top, ") +
           (Direction == gdVertical ? "left bottom" : "right top") + ", from(" + from + "), to(" + to + "));";
}

std::string TQorCustomWebGrid::RaisedBorderStyle(TIWBaseHTMLComponentContext& Context) const {
    // The border colours are listed as top, right, bottom, left, so the light edges are top and
    // left and the cell looks raised. The browser is taken from the request context here, not from
    // FBrowserType.
    if (IsIEBrowser(Context))
        return " border:1px solid;border-color:ButtonHighlight ButtonShadow ButtonShadow ButtonHighlight;";
    return {};
}

std::string TQorCustomWebGrid::ScrollbarColors(const TQorWebGridScroll& Scroll) {
    const std::pair<const char*, TColor> entries[] = {
        {"scrollbar-base-color", Scroll.ScrollbarBaseColor()},
        {"scrollbar-3dlight-color", Scroll.Scrollbar3DLightColor()},
        {"scrollbar-arrow-color", Scroll.ScrollbarArrowColor()},
        {"scrollbar-track-color", Scroll.ScrollbarTrackColor()},
        {"scrollbar-darkshadow-color", Scroll.ScrollbarDarkshadowColor()},
        {"scrollbar-face-color", Scroll.ScrollbarFaceColor()},
        {"scrollbar-highlight-color", Scroll.ScrollbarHighlightColor()},
        {"scrollbar-shadow-color", Scroll.ScrollbarShadowColor()},
    };
    std::string out;
    // Colours left at clNone are skipped so the browser keeps its own; with none set the result is
    // empty.
    for (const auto& [name, color] : entries)
        if (color != clNone) out += std::string(name) + ":" + ColorToHTML(color) + ";";
    return out;
}

std::string TQorCustomWebGrid::VAlignStyle(TQorVAlign Align) {
    switch (Align) {
        case vaTop:
            return " vertical-align:top;";
        case vaBottom:
            return "vertical-align:bottom;";
        case vaMiddle:
            return "vertical-align:middle;";
        default:
            return {};
    }
}

std::string TQorCustomWebGrid::AlignmentStyle(TAlignment Align) {
    switch (Align) {
        case taRightJustify:
            return "text-align:right;";
        case taCenter:
            return "text-align:center;";
        // Left alignment ends here too and writes no style, so the cell follows the surrounding
        // markup.
        default:
            return {};
    }
}

std::string TQorCustomWebGrid::StripTags(const std::string& Text) {
    // Most cell texts hold no markup at all.
    if (Text.find('<') == std::string::npos) {
        std::string s = Text;
        std::replace(s.begin(), s.end(), '"', '\'');
        return s;
    }
    // BR and HR are turned into line breaks before the loop, which would otherwise remove them
    // like any other tag and run the lines together.
    std::string s = StringReplace(Text, "<BR>", "\r\n", rfReplaceAll | rfIgnoreCase);
    s = StringReplace(s, "<HR>", "\r\n", rfReplaceAll | rfIgnoreCase);
    std::string result;
    size_t lt;
    // Moves the text before each tag to the result and cuts the tag out. For a text with one word
    // in bold, the part before, the word and the part after are collected in three steps.
    while ((lt = s.find('<')) != std::string::npos) {
        result.append(s, 0, lt);
        s.erase(0, lt);
        size_t gt = s.find('>');
        // An opening bracket with no closing one is not a tag, so the rest is kept as text,
        // bracket included. Leaving the loop here also prevents it from finding the same bracket
        // forever.
        if (gt == std::string::npos) break;
        s.erase(0, gt + 1);
    }
    std::replace(s.begin(), s.end(), '"', '\'');
    return result + s;
}

// Rewrites a number from the current locale to one with a decimal point. With a comma as decimal
// and a point as thousands separator, "1.234,5" becomes "1234.5". If both separators are the same
// character, it is read as the decimal one.
std::string TQorCustomWebGrid::NormalizeNumber(const std::string& Text) {
    const TFormatSettings& fs = CurrentFormatSettings();
    std::string out;
    out.reserve(Text.size());
    // One pass, so that a "." thousands separator is not confused with the
    // decimal point this routine writes.
    for (char c : Text) {
        if (c == fs.DecimalSeparator)
            out += '.';
        else if (c != fs.ThousandSeparator)
            out += c;
    }
    return out;
}

std::string TQorCustomWebGrid::CRToBR(const std::string& Text) {
    std::string s = Text;
    ReplaceAll(s, "\r", "<br>");
    return s;
}

// Matches the lower-case tag that CRToBR writes, and no other spelling.
std::string TQorCustomWebGrid::BRToCR(const std::string& Text) {
    std::string s = Text;
    ReplaceAll(s, "<br>", "\r");
    return s;
}

// Turns the two characters backslash and n into a carriage return, undoing the way EscapeForScript
// writes line breaks.
std::string TQorCustomWebGrid::UnescapeNewlines(const std::string& Text) {
    std::string s = Text;
    ReplaceAll(s, "\\n", "\r");
    return s;
}

// Prepares text for a script string written into the page. A carriage return becomes a backslash
// and n while line feeds are dropped, so a CR LF pair gives one line break. Double quotes become
// entities, so they cannot close the string.
std::string TQorCustomWebGrid::EscapeForScript(const std::string& Text) {
    std::string out;
    out.reserve(Text.size() + 8);
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        switch (c) {
            case '\r':
                out += "\\n";
                break;
            case '\n':
                break;
            case '"':
                out += "&#034;";
                break;
            // A backslash or "</script>" in cell text must not end the string
            // or the script block it is written into.
            case '\\':
                out += "\\\\";
                break;
            case '/':
                // Looks back in the source text, not in the output. The added backslash means
                // nothing to the script, but it stops the HTML parser from seeing a closing tag. A
                // slash after any other character is copied as it is.
                if (i > 0 && Text[i - 1] == '<') out += '\\';
                out += '/';
                break;
            case '\xE2':
                // These three bytes are the UTF-8 form of the line and paragraph separators, which
                // older script engines treat as line ends inside a string. The length is checked
                // before looking ahead, and the two extra bytes are skipped after the escape.
                // Other characters beginning with this byte are copied unchanged.
                if (i + 2 < Text.size() && Text[i + 1] == '\x80' && (Text[i + 2] == '\xA8' || Text[i + 2] == '\xA9')) {
                    out += Text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                    i += 2;
                    break;
                }
                out += c;
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The result includes its surrounding double quotes and can be used directly as an attribute
// value. Command is inserted as given, so it must contain neither kind of quote. The closing
// "return false" keeps the browser from also performing the element's own action.
std::string TQorCustomWebGrid::SubmitCall(const std::string& Command) {
    Invalidate();
    return "\"SubmitClick('" + HTMLName() + "','" + Command + "',false);return false;\"";
}

bool TQorCustomWebGrid::HasDynColumns() const {
    for (int i = 0; i < FColumns->Count(); ++i)
        if (IsDynColumnType(FColumns->Items(i)->ColumnType())) return true;
    return false;
}

bool TQorCustomWebGrid::HasPercentColumn() const {
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->WidthType() == wtPercent) return true;
    return false;
}

bool TQorCustomWebGrid::HasSpannedHeaders() const {
    for (int i = 0; i < FColumns->Count(); ++i) {
        const TQorWebGridColumn* c = FColumns->Items(i);
        if (c->TitleSpan() > 1 || c->SubTitleSpan() > 1) return true;
    }
    return false;
}

int TQorCustomWebGrid::TotalWidth(bool ComputeAlways) const {
    // When the grid scrolls, its own width is the answer, and the columns are added up only if the
    // caller insists.
    if (!ComputeAlways && FScroll->Style() != scNever) return Width();
    const int64_t n = FColumns->Count();
    const TQorRGBorders& h = *FColumnHeaderBorders;
    // Summed in 64 bits and clamped at the end. For three visible columns of 100 with no border
    // width, header padding 2, spacing 1 and body padding 1, a shown header gives 300 + 15 + 6 =
    // 321.
    int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const TQorWebGridColumn* c = FColumns->Items(i);
        if (c->Visible()) total += c->Width();
    }
    total += n * h.Width() * (FFooterBorders->Collapsed() ? 1 : 2);
    if (FShowColumnHeader) total += n * (2 * int64_t{h.Padding()} + h.Spacing());
    total += 2 * n * FBorders->Padding();
    return static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// More is the number of further columns: First 1 and More 2 add columns 1, 2 and 3, so absolute
// widths 50, 60 and 70 give "180px". Columns past the last are left out. The first column alone
// decides the unit, so spanned columns should share its width type.
std::string TQorCustomWebGrid::GetSpanWidth(int First, int More) const {
    if (First < 0 || First >= FColumns->Count()) return {};
    int64_t sum = 0;
    for (int64_t i = First; i <= int64_t{First} + More && i < FColumns->Count(); ++i)
        sum += FColumns->Items(static_cast<int>(i))->Width();
    switch (FColumns->Items(First)->WidthType()) {
        case wtAbsolute:
            return std::to_string(sum) + "px";
        case wtPercent:
            return std::to_string(sum) + "%";
        default:
            return {};
    }
}

std::string TQorCustomWebGrid::RenderRowHeader(int Count, int Height, const std::string& RaisedStyle) {
    const TQorWebGridRowHeader& rh = *FRowHeader;
    const TQorRGBorders& b = rh.Borders();
    std::string out = "<TD valign=\"top\" width=\"" + std::to_string(rh.Width()) +
                      "px\" style=\"background:" + ColorToHTML(rh.Color()) + ";overflow:hidden;\">";
    const bool scrolling = FScroll->Style() != scNever;
    // With scrolling, the table sits in a box of fixed height that hides the overflow. It is
    // closed under the same condition at the end, so the two must stay in step.
    if (scrolling)
        out += "<DIV id=\"" + HTMLName() + "div2\" style=\"height:" + std::to_string(Height) +
               "px;width:" + std::to_string(rh.Width()) + "px;overflow:hidden;\">";
    out += "<TABLE id=\"" + HTMLName() + "rh\" border=\"" + std::to_string(b.Width()) + "\" cellpadding=\"" +
           std::to_string(b.Padding()) + "\" cellspacing=\"" + std::to_string(b.Spacing()) + "\"";
    out += gridrender::BorderAttributes(b);
    out += " style=\"";
    if (b.Collapsed()) out += "border-collapse:collapse;";
    out += " font-size:" + std::to_string(Font().Size()) + ";width:100%;overflow:hidden;";
    // Without scrolling, the table is moved down by the header height plus one pixel, so the row
    // numbers begin below the column headers.
    if (!scrolling) out += "position:relative;top:" + std::to_string(FDefaultColumnHeaderHeight + 1) + "px;";
    out += "\">";
    // Stops at the requested count or at the end of the data. With offset 20, 23 rows and a count
    // of 10, three rows are written, numbered 21 to 23.
    for (int64_t i = 0; i < Count && i + FRowOffset < FNumRows; ++i) {
        const int number = ClampRow(i + 1 + FRowOffset);
        std::string text = std::to_string(number);
        // The handler gets the absolute number counted from 1, with that number as the default
        // text. Its text goes into the cell as it is, so it can contain markup.
        if (OnGetRowHeaderText) OnGetRowHeaderText(*this, number, text);
        out += "<TR height=\"" + std::to_string(FDefaultRowHeight) + "px\"><TD align=\"center\" style=\"" +
               GradientStyle(rh.Color(), rh.Gradient1(), rh.Gradient2(), rh.GradientDirection()) +
               (FHeaderStyle == hsRaised ? RaisedStyle : std::string()) + "\" NOWRAP>" + text + "</TD></TR>";
    }
    out += "</TABLE>";
    if (scrolling) out += "</DIV>";
    out += "</TD>";
    return out;
}

namespace {
// A small downward triangle: the mark of an open detail row.
constexpr std::string_view kNodeOpenMark = "&#9662;";
}  // namespace

std::string TQorCustomWebGrid::RenderNodeToggle(int Row, const std::string& Func) {
    // The open picture is shown while the detail row is closed: it names
    // what a click does.
    constexpr std::string_view kShow = "Show details", kHide = "Hide details";
    // An address takes precedence over a stored picture. The open and closed pictures use
    // different cache keys, since with one key the second state would show the first one's
    // picture.
    const std::string open = FNodes->NodeOpenURL().empty()
                                 ? GetCachedPictureTag("RGEXP", FNodes->NodeOpen(), false, kShow)
                                 : CreateImageTag(FNodes->NodeOpenURL(), 0, false, 0, kShow);
    // Without pictures both states would read ">": an open row shows a
    // downward mark.
    const std::string closed =
        !FNodes->NodeClosedURL().empty() ? CreateImageTag(FNodes->NodeClosedURL(), 0, false, 0, kHide)
        : FNodes->NodeClosed().Empty()   ? std::string(kNodeOpenMark)
                                         : GetCachedPictureTag("RGCOL", FNodes->NodeClosed(), false, kHide);
    const std::string row = std::to_string(Row);
    // Reached with Tab; Enter and Space work it as a click does.
    const bool expanded = FDetailRowShow == dsAllOpen || GetDetailState(ClampRow(int64_t{Row} - 1 + FRowOffset));
    std::string out = "<span onclick=\"" + Func + "(" + HTMLName() + "Obj," + row +
                      ")\" tabindex=\"0\" role=\"button\" aria-expanded=\"" + (expanded ? "true" : "false") +
                      "\" onkeydown=\"if(event.key==='Enter'||event.key===' ')"
                      "{event.preventDefault();this.click();}\" style=\"cursor:pointer;float:left;margin-left:3px;\">";
    // Both marks are written and one of them is hidden, so page script can switch them through
    // their ids, which end in NOE or NOC and the row number.
    const char* noe = expanded ? "none" : "";
    const char* noc = expanded ? "" : "none";
    out += "<div id=\"" + FIDS + "NOE" + row + "\" style=\"display:" + noe + "\">" + open + "</div><div id=\"" + FIDS +
           "NOC" + row + "\" style=\"display:" + noc + "\">" + closed + "</div>";
    out += "</span>";
    return out;
}

// An address takes precedence over the stored picture. Each state has its own cache key, so the
// two pictures cannot be mixed up.
std::string TQorCustomWebGrid::GetCheckImage(bool Checked) {
    if (Checked)
        return FCheckTruePictureURL.empty() ? GetCachedPictureTag("GRCKON", *FCheckTruePicture, false, "Checked")
                                            : CreateImageTag(FCheckTruePictureURL, 0, false, 0, "Checked");
    return FCheckFalsePictureURL.empty() ? GetCachedPictureTag("GRCKOFF", *FCheckFalsePicture, false, "Not checked")
                                         : CreateImageTag(FCheckFalsePictureURL, 0, false, 0, "Not checked");
}

// Row counts from 0 here, unlike in RenderNodeToggle: the label adds 1, so Row 4 reads "Select row
// 5".
std::string TQorCustomWebGrid::RenderImageCheckToggle(int Row, int Col, const std::string& Func, bool ShowUnchecked) {
    const std::string unchecked = GetCheckImage(false);
    const std::string checked = GetCheckImage(true);
    const std::string row = std::to_string(Row);
    std::string out = "<span onclick=\"" + Func + "(" + HTMLName() + "Obj," + row + "," + std::to_string(Col) + "," +
                      IWCLName() + ")\" style=\"cursor:pointer;\" " + gridrender::kKeyed + " aria-label=\"Select row " +
                      std::to_string(Row + 1) + "\">";
    // The id with CKT holds the unchecked picture and the one with CKF the checked picture.
    // ShowUnchecked picks the visible one, and the other stays in the page hidden, so script can
    // swap them without new markup.
    out += "<div id=\"" + FIDS + "CKT" + row + "\" style=\"display:" + (ShowUnchecked ? "" : "none") + "\">" +
           unchecked + "</div>";
    out += "<div id=\"" + FIDS + "CKF" + row + "\" style=\"display:" + (ShowUnchecked ? "none" : "") + "\">" + checked +
           "</div>";
    out += "</span>";
    return out;
}

}  // namespace qor
