// The two self-contained cell editors: the spin editor and the date picker
// (filled from the template resource "QVOIWGRID").

#include <iterator>

#include "grid/Render.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

using namespace gridrender;

namespace {

constexpr int kDaysInWeek = 7;
constexpr int kMonthsInYear = 12;
constexpr const char* kDefaultMonthNames[kMonthsInYear] = {"January",   "February", "March",    "April",
                                                           "May",       "June",     "July",     "August",
                                                           "September", "October",  "November", "December"};

}  // namespace

// The function and variable names start with Id, so that several spin editors can share a page; Id
// must therefore be a valid start of a JavaScript name. The \r characters are real line ends in
// the script: some statements have no semicolon and rely on them.
std::string TQorCustomWebGrid::RenderSpinScript(const std::string& Id, int MaxValue, int MinValue, bool AutoSpin,
                                                const std::string& Action) {
    const std::string mx = Str(MaxValue), mn = Str(MinValue);
    std::string s = "<Script Language=\"JavaScript\">\rvar " + Id + "decrement;\rvar " + Id + "increment;\rvar " + Id +
                    "cancel = false;\r";
    // Runs when the input loses focus. ClickProc sets the cancel flag on mouse down, so the blur
    // that pressing a spin button causes does not run Action; StopSpin and Focus clear the flag
    // again.
    s += "function " + Id + "UpdateVal(ctrl){\r  if (ctrl.value > " + mx + " || ctrl.value < " + mn +
         ")\r  ctrl.value = 0;\rif (" + Id + "cancel == false){\r" + Action + " }\r}\r";
    s += "function " + Id +
         "HandleMin(ctrl)\r {\r  s = ctrl.value\r  if (s.indexOf(\"-\") == -1)\r"
         "    ctrl.value = \"-\" + s;\r  else\r    ctrl.value = s.substring(1);\r}\r";
    // An empty or non-numeric text counts as 0 before the step. The limit is tested before the
    // step too: with a maximum of 10, 9 becomes 10 and 10 stays.
    s += "function " + Id +
         "StartSpinUp(el)\r {\r  if ( (el.value == \"\") || (parseInt(el.value) + \"\" == \"NaN\") ) "
         "el.value = \"0\";\r  if (el.value < " +
         mx + ")\r   el.value = parseInt(el.value) + 1;\r el.focus();\r}\r";
    s += "function " + Id +
         "StartSpinDown(el)\r {\r  if ( (el.value == \"\") || (parseInt(el.value) + \"\" == \"NaN\") ) "
         "el.value = \"0\";\r  if (el.value > " +
         mn + ")\r   el.value = parseInt(el.value) - 1;\r el.focus();\r}\r";
    s += " function " + Id + "StopSpin()\r {\r clearInterval(" + Id + "increment);\r clearInterval(" + Id +
         "decrement);\r el = document.getElementById(\"" + Id + "\")\r el.focus();\r" + Id + "cancel = false;\r}\r";
    // Steps once immediately, then with AutoSpin again every 200 ms until StopSpin clears the
    // timer. el is assigned without var and so is global; the text handed to setInterval runs in
    // global scope and would not find a local one.
    s += "function " + Id + "ClickProc(editctrl,ctrl) {\r" + Id + "cancel = true;\r el = document.getElementById(\"" +
         Id + "\")\r if (ctrl==1){\r " + Id + "StartSpinUp(el)\r";
    if (AutoSpin) s += Id + "increment = setInterval(\"" + Id + "StartSpinUp(el)\",200);";
    s += "  } else{\r " + Id + "StartSpinDown(el)\r";
    if (AutoSpin) s += Id + "decrement = setInterval(\"" + Id + "StartSpinDown(el)\",200);";
    s += "  }\r}\r";
    // With edittype 1, which RenderSpinEditor passes, only codes 48 to 57, the digits 0 to 9, get
    // through. An accepted key returns nothing, which lets the browser go on.
    s += "function " + Id +
         "KeyPress(ctrl,edittype,event) {\r key = (isIE) ? event.keyCode : event.which;\r"
         " if (edittype == 1) { \r  if (key < 48 || key > 57) { event.returnValue = false; return false;}\r  } \r}\r";
    s += "function " + Id + "Focus(ctrl) {\r" + Id + "cancel = false;\r}</Script>";
    return s;
}

// Puts the script first, then a table with the input spanning two rows beside the up and the down
// button. The script looks the input up by Id when a function runs, so it may stand before it.
std::string TQorCustomWebGrid::RenderSpinEditor(const std::string& Id, int MaxLength, int Width, TAlignment Alignment,
                                                const std::string& Value, TColor Color, int MaxValue, int MinValue,
                                                bool AutoSpin, const std::string& Action, bool IsIE) {
    const bool enabled = Enabled();
    // Serves the picture buttons. An img has no disabled state, so in a disabled grid the handlers
    // themselves are left out; the BUTTON forms below keep theirs and get DISABLED instead.
    auto handlers = [&](const char* n) -> std::string {
        if (!enabled) return {};
        return " onMouseUp=\"" + Id + "StopSpin();\" onMouseOut=\"" + Id + "StopSpin();\" onMouseDown=\"" + Id +
               "ClickProc(" + Id + "," + n + ");\"";
    };
    const std::string disabled = enabled ? "" : " DISABLED";
    // Takes the first that exists: an image address, a stored picture, a drawn button. n, like the
    // number in the drawn buttons, is the ctrl argument of ClickProc: 1 steps up, anything else
    // down.
    auto button = [&](bool up) -> std::string {
        const std::string& url = up ? FGlyphs->SpinEditButtonUpImageURL() : FGlyphs->SpinEditButtonDownImageURL();
        TIPicture& picture = up ? FGlyphs->SpinEditButtonUpImage() : FGlyphs->SpinEditButtonDownImage();
        const char* n = up ? "1" : "2";
        const std::string alt = up ? " alt=\"Step up\"" : " alt=\"Step down\"";
        if (!url.empty()) return "<img src=\"" + HTMLAttr(url) + "\"" + alt + " " + handlers(n) + ">";
        // Through the image cache: one file per picture, not one per render.
        if (!picture.Empty())
            return "<img src=\"" + GetCachedBitmapURL(up ? "SPINUP" : "SPINDN", picture) + "\"" + alt + " " +
                   handlers(n) + ">";
        const std::string mouse = " onMouseUp=\"" + Id + "StopSpin();\" onMouseOut=\"" + Id +
                                  "StopSpin();\" onMouseDown=\"" + Id + "ClickProc(";
        // The arrows here are characters of the Webdings font, where 5 is an up and 6 a down
        // triangle. The other branch uses Unicode entities and needs no such font.
        if (IsIE) {
            const std::string webdings =
                " <DIV style=\" font-family:Webdings;font-size:9pt;margin:0px;padding:0px;border:0px;margin-top:-0.4em;"
                "margin-right:-0.1em;\">";
            if (up)
                return "<BUTTON id=\"" + Id + "upbtnIE\" " + disabled + mouse + Id +
                       ",1);\" style=\"display:;cursor:default;width:18px;height:14px;vertical-align:middle;"
                       "text-align:center;padding:0px;top:-4px;position:relative;\">" +
                       webdings + " 5</DIV></BUTTON>\r";
            return " <BUTTON id=\"" + Id + "dnbtnIE\" " + disabled + mouse + Id +
                   ",2);\" style=\"display:;cursor:default;width:18px;height:14px;vertical-align:middle;"
                   "text-align:center;padding:0px;top:-11px;position:relative;\">" +
                   webdings + " 6</DIV></BUTTON>\r";
        }
        if (up)
            return "<BUTTON id=\"" + Id + "upbtnNS\" " + disabled + mouse + HTMLName() +
                   ",1);return false;\" style=\"cursor:default;width:18px;height:14px;vertical-align:middle;"
                   "text-align:center;padding:0px;top:-1px;position:relative;\"> <DIV style=\"font-size:7pt;"
                   "margin:-2px;padding:-1px;position:relative;top:-5;border:0px;margin-top:-0em;margin-right:0em;\">"
                   "&#9650;</DIV></BUTTON>\r";
        // Raised 2 pixels, not 5: the up button is raised 1, and any more
        // would lay the down button over it.
        return "<BUTTON id=\"" + Id + "dnbtnNS\" " + disabled + mouse + Id +
               ",2);return false;\" style=\"cursor:default;width:18px;height:14px;vertical-align:middle;"
               "text-align:center;padding:0px;top:-2px;position:relative;\"> <DIV style=\"font-size:7pt;"
               "margin:-2px;padding:-5px;position:relative;top:-1;border:0px;margin-top:-0.4em;margin-right:0em;\">"
               "&#9660;</DIV></BUTTON>\r";
    };
    const std::string upButton = button(true);
    const std::string downButton = button(false);
    std::string s = RenderSpinScript(Id, MaxValue, MinValue, AutoSpin, Action);
    s += "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" style=\"border-collapse: collapse;\" id=\"" +
         HTMLName() + "spinedit\"><tr>\r<td rowspan=\"2\">\r";
    s += "<input autocomplete=\"off\" type=\"text\" name=\"" + Id + "\" id=\"" + Id + "\"";
    if (MaxLength > 0) s += " maxlength=" + Str(MaxLength);
    // Width 100 gives an input of 84px. The width is widened to 64 bits first, so the subtraction
    // cannot overflow. clWindow writes no background colour.
    s += " style=\"border-width:0;width:" + Str(int64_t{Width} - 16) + "px;" +
         (Color != clWindow ? "background-color:" + ColorToHTML(Color) : std::string()) + ";" +
         AlignmentStyle(Alignment) + "\" ";
    s += " value=\"" + MarkupAttr(Value) + "\" onKeyPress=\"return " + Id +
         "KeyPress(this,1,event);\" onFocus=\"return " + Id + "Focus(this);\" onBlur=\"return " + Id +
         "UpdateVal(this);\"></td>\r";
    s += "<td valign=\"bottom\">\r" + upButton + " </div>\r </td></tr>\r <tr><td valign=\"top\">\r" + downButton +
         " </div>\r </td>\r </tr></table>";
    return s;
}

// Gives the named places of the template their values for this cell and returns the filled text.
// The parsed template is a static shared by all calls, while the values belong to this one call.
std::string TQorCustomWebGrid::RenderDatePicker(const std::string& Id, int Width, const std::string& FontName,
                                                int FontSize, const std::string& Action, const std::string& Value,
                                                TColor Color) {
    // A date is shown in the grid's form; other text (typing the grid
    // refused) as it stands, never as another date, and the calendar opens
    // on today.
    TDateTime date = 0;
    const std::string shown = TryCellTextToDate(Value, date) ? DateToCellText(date) : Value;
    // Parsed once for the process; each cell's picker is one pass of appends.
    static const TParsedTemplate kTemplate(LoadResourceText("QVOIWGRID"));
    TParsedTemplate::TValues values(kTemplate);
    auto put = [&](std::string_view name, std::string value) { values.Set(name, std::move(value)); };
    put("BUTTONFONT", "");
    put("BUTTONFONTSIZE", "");
    put("BUTTONVALUE", "<span style=\"font-size:7pt;\">&#9660;</span>");
    put("BKCOLOR", "#FFFFFF");
    put("HDRCOLOR", "#FFFFFF");
    put("WKCOLOR", "#FFFFFF");
    put("FNTCOLOR", "#000000");
    put("SELCOLOR", "#FF0000");
    put("HOVERCOLOR", "#0000FF");
    put("FONTNAME", FontName);
    put("FONTSIZE", Str(FontSize));
    put("SELMONTH", "10");
    put("SELYEAR", "2002");
    put("SELDAY", "1");
    put("COMPNAME", Id + "N");
    put("HTMLNAME", HTMLName());
    put("VALUEID", Id);
    // Integer division: a Width of 210 gives 30 for both the column width and the row height, and
    // (210 - 40) / 7 = 24 for EDITWIDTH.
    put("COLWIDTH", Str(Width / kDaysInWeek));
    put("ROWHEIGHT", Str(Width / kDaysInWeek));
    put("EDITWIDTH", Str((int64_t{Width} - 40) / kDaysInWeek));
    // The separator goes in as a quoted script literal, so a quote or backslash used as separator
    // has to be escaped.
    put("DATESEP", "'" + JSString(std::string(1, FDateSeparator)) + "'");
    put("CALVALUE", Value.empty() ? std::string() : MarkupAttr(shown));
    // CellValueRules reads the same setting as month first, so the picker and the check of a
    // posted date follow one setting.
    put("FORMAT", FDateFormat == gdUS ? "1" : "0");
    // The default names only when the list is short: a render must not
    // grow the list.
    if (FNameOfDays.Count() < kDaysInWeek) AddDefaultDayNames();
    put("BUTTONSTYLES", "");
    const std::string color = ColorToHTML(Color);
    // No colour: no colour declarations (an empty one is invalid CSS).
    put("INPUTSTYLES", " style=\"border-style:solid;border-width:1px;" +
                           (color.empty() ? std::string() : "border-color:" + color + ";background-color:" + color) +
                           "\"");
    std::string buttonVisible, imageVisible, buttonImage;
    // Exactly one of the text button and the image is shown; the other gets display:none. An image
    // address wins over a stored picture; with neither, the image is hidden and the button with
    // the arrow stays.
    if (!FGlyphs->DropDownImageURL().empty()) {
        buttonVisible = "display:none;";
        buttonImage = "src=\"" + HTMLAttr(FGlyphs->DropDownImageURL()) + "\"";
    } else if (FGlyphs->DropDownImage().Empty()) {
        imageVisible = "display:none;";
    } else {
        buttonVisible = "display:none;";
        buttonImage = "src=\"" + GetCachedBitmapURL("DROPDOWN", FGlyphs->DropDownImage()) + "\"";
    }
    put("BUTTONVISIBLE", buttonVisible);
    put("IMAGEVISIBLE", imageVisible);
    put("BUTTONIMAGE", buttonImage);
    static constexpr const char* kDayKeys[] = {"DAY0", "DAY1", "DAY2", "DAY3", "DAY4", "DAY5", "DAY6"};
    static constexpr const char* kMonthKeys[] = {"MONTH0", "MONTH1", "MONTH2", "MONTH3", "MONTH4",  "MONTH5",
                                                 "MONTH6", "MONTH7", "MONTH8", "MONTH9", "MONTH10", "MONTH11"};
    // The loops below index the key tables up to these constants, so a shorter table would be read
    // past its end.
    static_assert(static_cast<int>(std::size(kDayKeys)) == kDaysInWeek &&
                  static_cast<int>(std::size(kMonthKeys)) == kMonthsInYear);
    // The count test keeps a short list from being read past its end; a missing day name becomes
    // empty text.
    for (int i = 0; i < kDaysInWeek; ++i)
        put(kDayKeys[i], JSString(i < FNameOfDays.Count() ? FNameOfDays[i] : std::string()));
    // Falls back name by name: with three names in the list, MONTH3 to MONTH11 get April to
    // December.
    for (int i = 0; i < kMonthsInYear; ++i)
        put(kMonthKeys[i], JSString(i < FNameOfMonths.Count() ? FNameOfMonths[i] : kDefaultMonthNames[i]));
    put("BLUR", Action);
    return kTemplate.Fill(values);
}

}  // namespace qor
