// The grid's side of full submits and of its hidden input: the command of a
// submit and the posted state text that every request carries.
//
// Posted text: fields separated by "|". The first ColCount + 4 are
// positional (selection flags, "R" radio, "scrollTop^scrollLeft", detail
// flags or "x", one edited value per column); then edit entries
// "E<row>C<col>^<value>" (direct edits) and "D<row>C<col>^<value>" (dynamic
// editors); then, with a callback only, one marker group ("find...",
// "cellr3", ...). Values typed by the user are percent-encoded by the client
// ("%", the separators, CR and LF), so none of them can shift a field or be
// taken for an entry or a marker.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/IWWebGrid.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"

namespace qor {

namespace {

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The posted text is echoed in messages; a forged one may be long.
std::string Shown(std::string_view s) {
    constexpr size_t kMax = 40;
    return s.size() <= kMax ? std::string(s) : std::string(s.substr(0, kMax)) + "...";
}

[[noreturn]] void BadInteger(std::string_view s) {
    throw EConvertError("'" + Shown(s) + "' is not a valid integer value");
}

// A posted number: an optional minus sign and decimal digits, nothing else,
// within the 32-bit range.
int StrictInt(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i >= s.size() || s.size() - i > 10) BadInteger(s);
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') BadInteger(s);
        v = v * 10 + (s[i] - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) BadInteger(s);
    return static_cast<int>(v);
}

// Leading digits, as the positional fields and entries are read (they come
// from the grid's own render and script); no digits give 0, and the value
// is clamped instead of overflowing.
int64_t LeadingDigits(std::string_view s) {
    int64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') break;
        if (v < INT64_MAX / 100) v = v * 10 + (ch - '0');
    }
    return std::min<int64_t>(v, INT32_MAX);
}

// Cuts the text up to the next "|" off the front of rest.
std::string_view NextField(std::string_view& rest) {
    const size_t bar = rest.find('|');
    std::string_view field = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return field;
}

// The marker words a callback appends, longest first where one is the
// prefix of another.
constexpr std::array<std::string_view, 14> kMarkers = {
    "ccellval", "ccellr", "ccellc", "cellval", "cellr", "cellc", "chclick",
    "cindex",   "editrow", "find",  "gotop",   "gotor", "rselr", "rselc"};

// Index into kMarkers of the marker a field begins with, or -1.
int MarkerOf(std::string_view field) {
    for (size_t i = 0; i < kMarkers.size(); ++i)
        if (field.substr(0, kMarkers[i].size()) == kMarkers[i]) return static_cast<int>(i);
    return -1;
}

// Marks the values stored while it lives as typed by the user.
struct TypedScope {
    bool& flag;
    explicit TypedScope(bool& f) : flag(f) { flag = true; }
    ~TypedScope() { flag = false; }
};

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The keywords of the command language, in the order they are recognised.
constexpr std::array<std::string_view, 20> kKeywords = {
    "Goto",     "Move",      "EditRow",  "PostRow",   "CancelRow", "ColClick",  "BtnClick",
    "LnkClick", "ComboChange", "ComboPromptSetValue", "RowCount", "Filter",    "ImgClick",
    "CheckClick", "CellClick", "ValClick", "NodeOpen", "NodeClose", "EditClick", "Find"};

}  // namespace

// ---- Encoding of typed values ---------------------------------------------------

std::string TQorCustomWebGrid::DecodeStateValue(std::string_view Value) {
    if (Value.find('%') == std::string_view::npos) return std::string(Value);
    std::string out;
    out.reserve(Value.size());
    for (size_t i = 0; i < Value.size(); ++i) {
        if (Value[i] == '%' && i + 2 < Value.size()) {
            const int hi = HexDigit(Value[i + 1]), lo = HexDigit(Value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += Value[i];
    }
    return out;
}

// ---- Range checks of posted numbers ------------------------------------------------

int TQorCustomWebGrid::DataRowsOnPage() const {
    const int64_t total = DataRowCount();
    if (FRowCount <= 0) return static_cast<int>(std::max<int64_t>(total, 0));
    return static_cast<int>(std::clamp<int64_t>(total - FRowOffset, 0, FRowCount));
}

void TQorCustomWebGrid::CheckPostedColumn(int64_t Col) const {
    if (Col < 0 || Col >= FColumns->Count())
        throw EConvertError("Column index out of bounds (" + std::to_string(Col) + ")");
}

void TQorCustomWebGrid::CheckPageRow(int64_t Row) const {
    if (Row < 0 || Row >= DataRowsOnPage())
        throw EConvertError("Row index out of bounds (" + std::to_string(Row) + ")");
}

void TQorCustomWebGrid::CheckAbsoluteRow(int64_t Row) const {
    if (Row < 0 || Row >= DataRowCount())
        throw EConvertError("Row index out of bounds (" + std::to_string(Row) + ")");
}

// ---- What the user may post -------------------------------------------------------

TQorCustomWebGrid::TPostedCell TQorCustomWebGrid::PostedCellKind(int ACol, int APageRow) {
    const TQorWebGridColumn& col = *FColumns->Items(ACol);
    TPostedCell kind;
    kind.Type = col.ColumnType();
    kind.Editor = col.Editor();
    kind.DynEditor = col.DynEditor();
    kind.Enabled = col.Enabled();
    if (OnGetCellEditorEnabled) OnGetCellEditorEnabled(*this, APageRow, ACol, kind.Enabled);
    if (OnGetCellType) OnGetCellType(*this, APageRow, ACol, kind.Type, kind.Editor, kind.DynEditor);
    return kind;
}

bool TQorCustomWebGrid::RowEditable(int ACol, int APageRow) {
    const TPostedCell kind = PostedCellKind(ACol, APageRow);
    const TQorColumnType t = FColumns->Items(ACol)->ColumnType();
    bool allow = kind.Enabled && FColumns->Items(ACol)->Editor() != edNone && t != ctDataButton &&
                 !IsDynColumnType(t) && t != ctNode;
    if (OnCanEditCell) OnCanEditCell(*this, APageRow, ACol, allow);
    return allow && kind.Editor != edNone;
}

bool TQorCustomWebGrid::DirectEditable(int ACol, int APageRow) {
    if (FMouseSelect != msEdit) return false;
    const TPostedCell kind = PostedCellKind(ACol, APageRow);
    return kind.Enabled && kind.Editor != edNone && kind.Type != ctDynText && kind.Type != ctDynCombo &&
           kind.Type != ctDynCheckBox;
}

bool TQorCustomWebGrid::DynEditable(int ACol, int APageRow) {
    const TPostedCell kind = PostedCellKind(ACol, APageRow);
    return kind.Enabled && IsDynColumnType(kind.Type) && kind.Type != ctDynText;
}

void TQorCustomWebGrid::CheckPostedValue(const TPostedCell& Kind, const std::string& Value) const {
    if (Value.size() > static_cast<size_t>(FMaxPostedValue))
        throw EConvertError("Value too long (" + std::to_string(Value.size()) + " bytes, at most " +
                            std::to_string(FMaxPostedValue) + ")");
    if (Value.empty()) return;
    if (Kind.Editor == edDatePicker && !IsDynColumnType(Kind.Type)) {
        TDateTime date = 0;
        if (!TryCellTextToDate(Value, date)) throw EConvertError("'" + Shown(Value) + "' is not a valid date");
        return;
    }
    if ((Kind.Type != ctDynEdit && Kind.Type != ctDynMemo) || Kind.DynEditor == deText) return;
    // The number kinds of a dynamic editor: digits, a leading minus when
    // signed, one decimal point (the grid's) after a digit when a float.
    const bool isSigned = Kind.DynEditor == deSigned || Kind.DynEditor == deFloatSigned;
    const bool isFloat = Kind.DynEditor == deFloatUnsigned || Kind.DynEditor == deFloatSigned;
    size_t i = isSigned && Value[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < Value.size(); ++i) {
        const char ch = Value[i];
        if (ch >= '0' && ch <= '9') {
            digits = true;
        } else if (isFloat && !point && digits && ch == FDecimalPoint) {
            point = true;
        } else {
            digits = false;
            break;
        }
    }
    if (!digits) {
        const char* kindText = isFloat ? (isSigned ? "number" : "unsigned number")
                                       : (isSigned ? "integer value" : "unsigned integer value");
        throw EConvertError("'" + Shown(Value) + "' is not a valid " + kindText);
    }
}

std::vector<char> TQorCustomWebGrid::CheckPostedRow(const std::vector<std::string>& Values, bool AForce) {
    const int row = GetActiveRowInPage();
    const int n = std::min(static_cast<int>(Values.size()), FColumns->Count());
    std::vector<char> editable(static_cast<size_t>(std::max(n, 0)), 0);
    for (int i = 0; i < n; ++i) {
        editable[static_cast<size_t>(i)] = AForce || RowEditable(i, row);
        if (editable[static_cast<size_t>(i)] && !AForce)
            CheckPostedValue(PostedCellKind(i, row), Values[static_cast<size_t>(i)]);
    }
    return editable;
}

void TQorCustomWebGrid::StorePostedRow(const std::vector<std::string>& Values, bool AForce) {
    const std::vector<char> editable = CheckPostedRow(Values, AForce);
    for (size_t i = 0; i < editable.size(); ++i)
        if (editable[i]) SetCellData(static_cast<int>(i), 0, Values[i], AForce);
}

std::string TQorCustomWebGrid::PostedRowRefusal() {
    try {
        CheckPostedRow(FPostData.Items(), false);
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return {};
}

// ---- Posted state --------------------------------------------------------------------

TQorCustomWebGrid::TEditEntry TQorCustomWebGrid::ParseEditEntry(std::string_view Field) {
    TEditEntry entry;
    std::string_view body = Field.empty() ? Field : Field.substr(1);
    const size_t caret = body.find('^');
    std::string_view head = body.substr(0, caret);
    const size_t c = head.find('C');
    entry.Row = ClampInt(LeadingDigits(head.substr(0, c)) + FRowOffset);
    const int64_t col = c == std::string_view::npos ? -1 : LeadingDigits(head.substr(c + 1));
    if (caret != std::string_view::npos) entry.Value = DecodeStateValue(body.substr(caret + 1));
    if (col < 0 || col >= FColumns->Count()) RaiseListIndexError(col);
    entry.Col = static_cast<int>(col);
    if (FColumns->Items(entry.Col)->ColumnType() == ctDynCheckBox) {
        const std::string upper = UpperCase(entry.Value);
        entry.Value = (upper == "ON" || upper == "TRUE" || upper == "1") ? "1" : "0";
    }
    return entry;
}

void TQorCustomWebGrid::SetValue(const std::string& AValue) {
    const int cols = FColumns->Count();
    std::string_view rest = AValue;
    std::vector<std::string_view> positional;
    positional.reserve(static_cast<size_t>(cols) + 4);
    for (int i = 0; i < cols + 4; ++i) positional.push_back(NextField(rest));

    // What follows the positional fields: edit entries, then the marker
    // group. A field that begins with a marker word starts the group.
    std::vector<std::string_view> entries;
    std::array<std::string_view, kMarkers.size()> markers{};
    std::array<bool, kMarkers.size()> seen{};
    bool inMarkers = false;
    while (!rest.empty()) {
        const std::string_view field = NextField(rest);
        const int m = MarkerOf(field);
        if (m >= 0) inMarkers = true;
        if (inMarkers) {
            if (m >= 0 && !seen[static_cast<size_t>(m)]) {
                seen[static_cast<size_t>(m)] = true;
                markers[static_cast<size_t>(m)] = field.substr(kMarkers[static_cast<size_t>(m)].size());
            }
            continue;
        }
        if (field.find('^') != std::string_view::npos) entries.push_back(field);
    }
    auto has = [&](std::string_view word) {
        for (size_t i = 0; i < kMarkers.size(); ++i)
            if (kMarkers[i] == word) return seen[i];
        return false;
    };
    auto arg = [&](std::string_view word) {
        for (size_t i = 0; i < kMarkers.size(); ++i)
            if (kMarkers[i] == word) return markers[i];
        return std::string_view();
    };

    // 1. Markers, in a fixed order; a later one overwrites what an earlier
    //    one wrote.
    if (has("find")) FSearch = DecodeStateValue(arg("find"));
    if (has("chclick")) {
        const int c = StrictInt(arg("chclick"));
        CheckPostedColumn(c);
        FSortSettings->SetColumn(c);
    }
    // A page jump moves only after the posted state of the page being left
    // has been applied with the offset that page was rendered with.
    int gotoPage = -1;
    if (has("gotop")) {
        const int p = StrictInt(arg("gotop"));
        const int64_t total = DataRowCount();
        const int64_t last = FRowCount > 0 ? std::max<int64_t>(total - 1, 0) / FRowCount : 0;
        if (p < 0 || p > last) throw EConvertError("Page index out of bounds (" + std::to_string(p) + ")");
        gotoPage = p;
    }
    if (has("gotor")) {
        const int r = StrictInt(arg("gotor"));
        CheckPageRow(r);
        FCellRow = r;
    }
    if (has("editrow")) {
        const int r = StrictInt(arg("editrow"));
        CheckPageRow(r);
        FEditRow = ClampInt(int64_t{r} + FRowOffset);
        FCellRow = r;
    }
    if (has("cellval")) FCellValue = DecodeStateValue(arg("cellval"));
    if (has("rselr")) {
        FCellRow = StrictInt(arg("rselr"));
        const std::string_view flag = arg("rselc");
        if (flag != "true" && flag != "false") throw EConvertError("'" + Shown(flag) + "' is not a valid boolean");
        FChecked = flag == "true";
    }
    if (has("cellr")) {
        FCellRow = StrictInt(arg("cellr"));
        if (has("cellc")) {
            const int c = StrictInt(arg("cellc"));
            CheckPostedColumn(c);
            FCellCol = c;
        }
    }
    if (has("ccellval")) {
        FCellValue = DecodeStateValue(arg("ccellval"));
        FCellRow = StrictInt(arg("ccellr"));
        const int c = StrictInt(arg("ccellc"));
        CheckPostedColumn(c);
        FCellCol = c;
        const int k = StrictInt(arg("cindex"));
        if (k < -1 || k >= std::max(ComboOptionCount(c), 1))
            throw EConvertError("Combo index out of bounds (" + std::to_string(k) + ")");
        FComboIndex = k;
    }

    // Every edit entry is checked before anything is applied: only cells
    // the page lets the user edit, each value within its editor's form.
    if (entries.size() > static_cast<size_t>(kMaxEditEntries) ||
        static_cast<int64_t>(entries.size()) > int64_t{DataRowsOnPage()} * cols)
        throw EConvertError("Too many edit entries (" + std::to_string(entries.size()) + ")");
    std::vector<TEditEntry> parsed;
    parsed.reserve(entries.size());
    for (const std::string_view field : entries) {
        TEditEntry e = ParseEditEntry(field);
        const int64_t pageRow = int64_t{e.Row} - FRowOffset;
        CheckPageRow(pageRow);
        const int r = static_cast<int>(pageRow);
        const bool direct = field[0] == 'E';
        if (direct ? !DirectEditable(e.Col, r) : !DynEditable(e.Col, r))
            throw EConvertError("Cell " + std::to_string(e.Col) + ":" + std::to_string(r) + " cannot be edited");
        CheckPostedValue(PostedCellKind(e.Col, r), e.Value);
        parsed.push_back(std::move(e));
    }

    // 2.-3. Positional fields.
    TypedScope typed(FStoringTyped);
    FPostData.Clear();
    const int64_t dataRows = DataRowCount();
    auto setFlags = [&](TIntList& list, std::string_view flags) {
        const int64_t n = std::min<int64_t>(static_cast<int64_t>(flags.size()), dataRows - FRowOffset);
        for (int64_t k = 0; k < n; ++k)
            list.Set(static_cast<int>(FRowOffset + k), flags[static_cast<size_t>(k)] == '1' ? 1 : 0);
    };
    setFlags(FSelectList, positional[0]);
    {
        const std::string_view f = positional[1];
        FRadioSelection = static_cast<int>(LeadingDigits(f.empty() ? f : f.substr(1)) - 1);
    }
    {
        const std::string_view f = positional[2];
        const size_t caret = f.find('^');
        FScrollPos = static_cast<int>(LeadingDigits(f.substr(0, caret)));
        FScrollLeft = static_cast<int>(LeadingDigits(caret == std::string_view::npos ? f : f.substr(caret + 1)));
    }
    if (positional[3] != "x") setFlags(FDetailStates, positional[3]);
    for (int i = 4; i < cols + 4; ++i) {
        const std::string_view f = positional[static_cast<size_t>(i)];
        FPostData.Add(f == "&nbsp;" ? std::string() : DecodeStateValue(f));
    }
    if (!FDirectPost && GetGridState() != gsBrowse) StorePostedRow(FPostData.Items(), false);

    // 4. Edit entries.
    std::string applied;
    for (size_t k = 0; k < parsed.size(); ++k) {
        TEditEntry& e = parsed[k];
        if (entries[k][0] == 'E')
            DirectEditUpdate(e.Col, e.Row, e.Value);
        else
            SetDynEditText(e.Col, e.Row, e.Value);
        if (!applied.empty()) applied += '|';
        applied += entries[k];
    }
    // The entries are one-shot input: in a callback's reply the client drops
    // exactly those it sent, so that a later request cannot apply them again
    // (to rows that may have moved or cells that code has set since). A
    // full submit renders a fresh state anyway.
    if (!applied.empty())
        SendAsync("GAClearEntries(" + HTMLName() + "Obj, \"" + JSString(applied) + "\");");
    if (gotoPage >= 0) SetPage(gotoPage);
}

// ---- Full-submit commands --------------------------------------------------------

void TQorCustomWebGrid::Submit(const std::string& AValue) {
    TIWControl::Submit(AValue);
    auto gotoFirstRow = [this] { GotoRow(FRowOffset); };
    auto setOffset = [this](int64_t v) { SetRowOffset(ClampInt(std::clamp<int64_t>(v, 0, kGridMaxRowOffset))); };

    if (AValue == "Next") {
        // The pager offers Next only before the last page; a forged one goes
        // no further than the last page.
        int64_t next = int64_t{FRowOffset} + FRowCount;
        if (FRowCount > 0 && next >= DataRowCount())
            next = std::max<int64_t>(int64_t{DataRowCount()} - 1, 0) / FRowCount * FRowCount;
        setOffset(next);
        if (OnNextPage) OnNextPage(*this);
        return gotoFirstRow();
    }
    if (AValue == "First") {
        setOffset(0);
        if (OnFirstPage) OnFirstPage(*this);
        return gotoFirstRow();
    }
    if (AValue == "Last") {
        // The total as the paging query sees it now; no page size (RowCount
        // 0, one page of everything) means the first row.
        int total = FNumRows, offset = FRowOffset, active = FPageOffset;
        GetPagingInfo(total, offset, active);
        FNumRows = total;
        setOffset(FRowCount > 0 ? int64_t{FRowCount} * (std::max(FNumRows - 1, 0) / FRowCount) : 0);
        if (OnLastPage) OnLastPage(*this);
        return gotoFirstRow();
    }
    if (AValue == "Prev") {
        setOffset(FRowOffset < FRowCount ? 0 : int64_t{FRowOffset} - FRowCount);
        if (OnPrevPage) OnPrevPage(*this);
        return gotoFirstRow();
    }

    // The client always sends the keyword first; a keyword further on is
    // part of a typed value ("Find:Goto") and must not change the command.
    std::string_view keyword;
    for (const std::string_view k : kKeywords) {
        if (std::string_view(AValue).substr(0, k.size()) == k) {
            keyword = k;
            break;
        }
    }
    if (keyword.empty()) return;
    const std::string_view args = std::string_view(AValue).substr(keyword.size());
    const size_t colon1 = args.find(':');
    const size_t colon2 = colon1 == std::string_view::npos ? colon1 : args.find(':', colon1 + 1);
    const size_t colon3 = colon2 == std::string_view::npos ? colon2 : args.find(':', colon2 + 1);
    auto first = [&] { return StrictInt(args.substr(0, colon1)); };
    auto second = [&] { return StrictInt(args.substr(colon1 + 1, colon2 - colon1 - 1)); };
    auto third = [&] { return StrictInt(args.substr(colon2 + 1, colon3 - colon2 - 1)); };
    const bool hasColon = colon1 != std::string_view::npos;

    if (keyword == "Goto") {
        const int p = first();
        const int64_t total = DataRowCount();
        const int64_t last = FRowCount > 0 ? std::max<int64_t>(total - 1, 0) / FRowCount : 0;
        if (p < 0 || p > last) throw EConvertError("Page index out of bounds (" + std::to_string(p) + ")");
        setOffset(int64_t{p} * FRowCount);
        if (OnGotoPage) OnGotoPage(*this, p + 1);
        return gotoFirstRow();
    }
    if (keyword == "Move") {
        if (!hasColon) return;
        const int r = first(), c = second();
        CheckPageRow(r);
        CheckPostedColumn(c);
        if (FRowCount < 1)
            setOffset(0);
        else
            setOffset(int64_t{FRowCount} * ((int64_t{r} + FRowOffset) / FRowCount));
        if (OnGotoRow) OnGotoRow(*this, r);
        bool allow = true;
        if (OnBeforeGotoLink) OnBeforeGotoLink(*this, r, c, allow);
        if (allow) {
            GotoRow(ClampInt(int64_t{r} + FRowOffset));
            if (OnAfterGotoLink) OnAfterGotoLink(*this, r, c);
        }
        return;
    }
    if (keyword == "EditRow") {
        const size_t g = args.find('G');
        if (g == std::string_view::npos) return;
        const int r = StrictInt(args.substr(0, g));
        CheckPageRow(r);
        FEditID = std::string(args.substr(g + 1));
        FEditRow = ClampInt(int64_t{r} + FRowOffset);
        GotoRow(FEditRow);
        BeginEditRow();
        return;
    }
    if (keyword == "PostRow") {
        TypedScope typed(FStoringTyped);
        PostEditRow(false);
        return;
    }
    if (keyword == "CancelRow") {
        CancelEditRow();
        return;
    }
    if (keyword == "ColClick") {
        const int c = first();
        CheckPostedColumn(c);
        ColumnHeaderClick(c);
        SortClick(c);
        return;
    }
    if (keyword == "BtnClick" || keyword == "LnkClick") {
        if (!hasColon) return;
        // The client has added the page offset.
        const int r = first(), c = second();
        CheckAbsoluteRow(r);
        CheckPostedColumn(c);
        TIWRGButtonClick& ev = keyword == "BtnClick" ? OnButtonClick : OnLinkClick;
        if (ev) ev(*this, r, c);
        return;
    }
    if (keyword == "ComboChange" || keyword == "ComboPromptSetValue") {
        const bool prompt = keyword == "ComboPromptSetValue";
        int c = -1;
        if (hasColon && colon2 != std::string_view::npos && (!prompt || colon3 != std::string_view::npos)) {
            const int r = first();
            c = second();
            CheckPageRow(r);
            CheckPostedColumn(c);
            if (prompt) {
                const int k = third();
                const std::string value(args.substr(colon3 + 1));
                if (OnComboPromptSetValue) OnComboPromptSetValue(*this, r, c, k, value);
            } else {
                const std::string value(args.substr(colon2 + 1));
                if (OnComboChange) OnComboChange(*this, r, c, value);
            }
        }
        // The edited row takes its posted values (the prompted value in the
        // prompt's own column when that column saves it).
        TypedScope typed(FStoringTyped);
        std::vector<std::string> values = FPostData.Items();
        if (prompt && c >= 0 && static_cast<size_t>(c) < values.size() && FColumns->Items(c)->ComboEditorPromptSave())
            values[static_cast<size_t>(c)] = std::string(args.substr(colon3 + 1));
        StorePostedRow(values, false);
        return;
    }
    if (keyword == "RowCount") {
        const int n = first();
        // Rows per page beyond the data and the offered choices would only
        // make every later render loop over empty rows.
        int64_t limit = std::max<int64_t>(DataRowCount(), FRowCount);
        for (int i = 0; i < FController->RowCountValues().Count(); ++i) {
            int32_t v;
            if (TryStrToInt(FController->RowCountValues()[i], v)) limit = std::max<int64_t>(limit, v);
        }
        if (n < 0 || n > limit) throw EConvertError("Row count out of bounds (" + std::to_string(n) + ")");
        FRowCount = n;
        if (OnRowCountChange) OnRowCountChange(*this, n);
        return;
    }
    if (keyword == "Filter") {
        if (!hasColon) return;
        const int c = first();
        CheckPostedColumn(c);
        const std::string text(args.substr(colon1 + 1));
        TQorWebGridColumn& column = *FColumns->Items(c);
        column.SetFilterIndex(column.FilterList().IndexOf(text));
        if (OnFilterSelect) OnFilterSelect(*this, c, text);
        return;
    }
    if (keyword == "ImgClick") {
        if (!hasColon) return;
        const int r = first(), c = second();
        CheckPageRow(r);
        CheckPostedColumn(c);
        if (OnImageClick) OnImageClick(*this, r, c);
        return;
    }
    if (keyword == "CheckClick") {
        if (!hasColon) return;
        // The row within the page, or -1 for the header box of the column;
        // the event gets the absolute row, as the callback does.
        const int r = first(), c = second();
        if (r != -1) CheckPageRow(r);
        CheckPostedColumn(c);
        if (OnCheckClick) OnCheckClick(*this, r == -1 ? -1 : ClampInt(int64_t{r} + FRowOffset), c);
        return;
    }
    if (keyword == "CellClick" || keyword == "ValClick") {
        if (!hasColon) return;
        // 1-based here.
        const int r = first(), c = second();
        CheckPageRow(int64_t{r} - 1);
        CheckPostedColumn(int64_t{c} - 1);
        if (keyword == "CellClick") {
            if (OnCellClick) OnCellClick(*this, r - 1, c - 1);
        } else {
            const std::string value = colon2 == std::string_view::npos ? std::string() : std::string(args.substr(colon2 + 1));
            if (OnValueClick) OnValueClick(*this, r - 1, c - 1, value);
        }
        return;
    }
    if (keyword == "NodeOpen" || keyword == "NodeClose") {
        const int r = first();
        CheckPageRow(int64_t{r} - 1);
        if (keyword == "NodeOpen") {
            OpenNode(r - 1);
            if (FDetailGrid && FDetailRowShow == dsServerOneOpen) FDetailGrid->SetRowOffset(0);
        } else {
            CloseNode(r - 1);
        }
        return;
    }
    if (keyword == "EditClick") {
        if (!hasColon) return;
        const int r = first(), c = second();
        CheckPageRow(int64_t{r} - 1);
        CheckPostedColumn(int64_t{c} - 1);
        GotoRow(ClampInt(int64_t{r} + FRowOffset - 1));
        Edit();
        BeginEditRow();
        return;
    }
    if (keyword == "Find") {
        if (!hasColon) return;
        if (OnFind) OnFind(*this, std::string(args.substr(colon1 + 1)));
        return;
    }
}

}  // namespace qor
