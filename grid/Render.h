#pragma once
// Values that live for one render of a grid table, shared by the units that
// build the table, its cells, its header and footer cells and its editors.
// Not part of the grid's public interface.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/Grid.h"
#include "grid/StateCodec.h"
#include "platform/web/IWEscape.h"

namespace qor {

struct TGridRenderState {
    TGridRenderState(TIWBaseHTMLComponentContext& context, bool flag) : Context(context), Flag(flag) {}

    TIWBaseHTMLComponentContext& Context;
    bool Flag;
    int ColumnSum = 0;
    int AvailWidth = 0;
    int AvailHeight = 0;
    int PageRows = 0;
    int LoopRows = 0;
    // The state statement's text after "FindElem('N').value=\"" (both the
    // full and the update form share it).
    std::string State;
    bool StateRestarted = false;
    std::string HiddenEditors;
    std::string FocusTarget;
    int DetailCounter = 0;
    bool FirstDetailSeen = false;
    TIWFont CellFont;
    TIWFont DetailFont;
    // The cells' height styles, made once for the row height they were made for.
    int HeightStylesFor = 0;
    std::string RowHeightStyle, EditHeightStyle;
    // The detail cells of the row being built.
    std::string Details;
    // Per column: a page minimum or maximum has taken its first value.
    std::vector<char> FooterSeen;
    // Whether a row's click needs a Tab stop (-1 until asked), and the page
    // row that last got one.
    int RowClickActs = -1;
    int KeyedRow = 0;
};

// One body cell while it is built.
struct TGridCell {
    int c = 0, k = 1, r = 0, R = 1;
    int A = 0;
    std::string Text;
    // What the row editor shows when it differs from Text: the values of a
    // refused row post, never stored.
    std::optional<std::string> EditText;
    TColor CellColor = clNone;
    TAlignment CellAlign = taLeftJustify;
    TQorColumnType CellType = ctNormal;
    TQorColumnEditor CellEditor = edNone;
    TQorDynEditType CellDynEditor = deText;
    bool EditMode = false;
    bool Enabled = true;
    TJavaScriptEvents Codes;
    std::string RowHeight, EditHeight;
    std::string WidthStyle;
    std::string Hide;
};

namespace gridrender {

// Decimal text of an integer, appended.
inline void AppendInt(std::string& out, int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}
inline std::string Str(int64_t v) { return std::to_string(v); }

// The attributes of a picture that works as a button: reached with Tab,
// pressed with Enter or Space (the grid's script).
inline constexpr const char* kKeyed = "tabindex=\"0\" role=\"button\" data-gridkey";

// The alternative texts of the row indicator's pictures: the state of the
// row they mark.
inline constexpr std::string_view kRowBrowsed = "Current row";
inline constexpr std::string_view kRowEdited = "Row in edit";
inline constexpr std::string_view kRowInserted = "New row";

// A text placed inside a quoted script string that itself sits in a
// double-quoted attribute.
inline std::string JsAttr(std::string_view s) { return HTMLAttr(JSString(s)); }
// HTML (cell text, author markup) placed in a double-quoted attribute: its
// entities already mean what they say, only a quote could end the value.
std::string MarkupAttr(std::string_view html);
// The visible text of some HTML for a title attribute: tags removed, the
// common entities decoded, then escaped for the attribute.
std::string TitleAttr(std::string_view html);
// What a browser shows for an HTML text inside an attribute: the character
// references decoded (named ones of the common set and numeric ones).
std::string PlainText(std::string_view html);
// The colour attribute: " bgcolor=" + colour text, or nothing for clNone.
std::string ColorAttr(TColor color);
// A table's RULES, FRAME and border colour attributes from its borders.
std::string BorderAttributes(const TQorRGBorders& b);
// The integer a loose conversion reads from a text (leading blanks, a sign,
// "$" or "0x" hexadecimal); a text that is not a whole number gives the
// number its leading digits form without the sign, or 0 without digits.
int64_t LooseInt(std::string_view text);
// Integer division for the pager that never divides by zero or below.
inline int64_t SafeDiv(int64_t a, int64_t b) { return b > 0 ? a / b : 0; }

}  // namespace gridrender

}  // namespace qor
