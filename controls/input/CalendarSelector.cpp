// The date selector: a date from three lists.
#include "controls/input/Calendar.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "controls/input/CalendarDetail.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"

namespace qor {

using namespace caldetail;

namespace {

// Years the year list offers by default: from this year on, this many more.
constexpr int kDefaultYearSpan = 5;

// The text goes into the markup as it stands, so callers escape it first: RenderHTML passes month
// names through HTMLText, while years and days are plain digits. The value needs no quotes because
// it is a whole number.
void AppendOption(std::string& out, int value, std::string_view text, bool selected) {
    out += selected ? "<option selected value=" : "<option value=";
    out += IntToStr(value);
    out += '>';
    out += text;
    out += "</option>";
}

}  // namespace

void TIWDSClientEvents::Assign(const TIWDSClientEvents& Source) {
    if (&Source == this) return;
    FDayChange.Assign(Source.FDayChange);
    FMonthChange.Assign(Source.FMonthChange);
    FYearChange.Assign(Source.FYearChange);
}

// Starts on the current year and offers it with the five that follow, six in all: created in 2024,
// the list runs from 2024 to 2029.
TQorDateSelector::TQorDateSelector() {
    SetBounds(Left(), Top(), 208, 24);
    FYear = YearOf(qor::Date());
    FYearFrom = FYear;
    FYearTo = FYear + kDefaultYearSpan;
    AddDefaultMonthNames(FNameOfMonths);
}

// The day is checked against the month and year held at this moment, so those two have to be set
// first: 31 is ignored while the month is April. A day out of range raises nothing and leaves the
// old one.
void TQorDateSelector::SetDay(int Value) {
    if (Value >= 1 && Value <= DaysOfMonth(FMonth, FYear)) FDay = Value;
    Invalidate();
}

// A month outside 1 to 12 is dropped without an error and the old one stays.
void TQorDateSelector::SetMonth(int Value) {
    if (Value >= 1 && Value <= kMonthsInYear) FMonth = Value;
    Invalidate();
}

void TQorDateSelector::SetDate(TDateTime Value) { SetControlDate(*this, Value); }

void TQorDateSelector::SetNameOfMonths(const TStringList& Value) {
    FNameOfMonths.Assign(Value);
    Invalidate();
}

// Reads the parts as day, month, year: "5/3/2024" is 5 March 2024. The tests stop at the first
// part that fails, and the error gets the whole posted text, not just that part.
TDateTime TQorDateSelector::ReadPosted(std::string_view Text) const {
    std::array<std::string_view, 3> parts;
    int day = 0, month = 0, year = 0;
    if (!SplitDateText(Text, '/', parts) || !TryParseDatePart(parts[0], day) || !TryParseDatePart(parts[1], month) ||
        !TryParseDatePart(parts[2], year))
        RaiseInvalidDate(Text);
    // The argument order turns round here: the text has the day first, CheckedDate takes the year
    // first.
    return CheckedDate(year, month, day, Text);
}

// Day, month and year without leading zeros, such as "5/3/2024". ReadPosted and the page script's
// writes to the hidden input use the same order, so a change of format has to be made in all of
// them.
std::string TQorDateSelector::HiddenText() const {
    return IntToStr(FDay) + "/" + IntToStr(FMonth) + "/" + IntToStr(FYear);
}

// Hands over two steps: one reads the text and sets the date, the other gives the text of the date
// now held, for comparison with what was posted.
void TQorDateSelector::SetValue(const std::string& AValue) {
    TakePostedValue(
        *this, AValue, [&] { SetDate(ReadPosted(AValue)); }, [this] { return HiddenText(); });
}

void TQorDateSelector::Submit(const std::string& AValue) {
    TIWControl::Submit(AValue);
    // The page script never submits the selector: a parameter without two
    // "/" or with a year that is no whole number is not meant for it.
    std::array<std::string_view, 3> parts;
    // The empty year needs its own test, since all_of is true for an empty range. A text that gets
    // past this guard can still raise: "5/x/2024" has a numeric year, so ReadPosted rejects it for
    // its month.
    if (!SplitDateText(AValue, '/', parts) || parts[2].empty() ||
        !std::all_of(parts[2].begin(), parts[2].end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    SetDate(ReadPosted(AValue));
}

void TQorDateSelector::DoOnAsyncYearChange(TStringList& EventParams) {
    if (OnAsyncYearChange) OnAsyncYearChange(*this, EventParams);
}

void TQorDateSelector::DoOnAsyncMonthChange(TStringList& EventParams) {
    if (OnAsyncMonthChange) OnAsyncMonthChange(*this, EventParams);
}

void TQorDateSelector::DoOnAsyncDayChange(TStringList& EventParams) {
    if (OnAsyncDayChange) OnAsyncDayChange(*this, EventParams);
}

// Builds the whole style attribute, or an empty text when neither a background nor a font setting
// calls for one. A font size alone does not count as a setting: it is written only along with a
// name, a style or a colour.
std::string TQorDateSelector::ListStyle() const {
    std::string b, f;
    if (FBGColor != clNone) b = " background-Color:" + ColorToHTML(FBGColor) + ";";
    const TIWFont& font = Font();
    const bool styled = font.Bold() || font.Italic() || font.Underline() || font.StrikeOut();
    if (!font.FontName().empty() || styled || font.Color() != clNone) {
        if (font.Color() != clNone) f += "color:" + ColorToHTML(font.Color()) + ";";
        f += " font:";
        if (font.Bold()) f += " bold";
        if (font.Italic()) f += " italic";
        f += " " + IntToStr(font.Size()) + "pt ";
        // Single quotes are taken out of the family because one pair is put around the whole name
        // below.
        std::string name;
        for (const char c : CssFontFamily(font))
            if (c != '\'') name += c;
        if (!font.FontName().empty()) f += "'" + name + "'";
        if (font.Underline()) f += ";text-decoration : underline";
        f += " ";
    }
    return b.empty() && f.empty() ? std::string() : "style=\"" + HTMLAttr(b + f) + "\"";
}

// Each function name starts with the control's HTML name, so several selectors can share a page.
// The handlers run the client event code first, then bring the hidden input up to date, and make
// the async call last.
std::string TQorDateSelector::PageScript() const {
    const std::string& N = HTMLName();
    const std::string find = "document.getElementById(\"" + N;
    std::string s = "<SCRIPT LANGUAGE=\"JavaScript\">\r\n";
    // The day list follows the length of the chosen month: day 0 of the
    // following month is the month's last day.
    s += "function " + N + "populate() {\r\n";
    s += "  var ys = " + find + "YEAR\"), ms = " + find + "MONTH\"), ds = " + find + "DAY\");\r\n";
    s += "  if (!ys || !ms || !ds) return;\r\n";
    s += "  var day = parseInt(ds.value, 10) || 1;\r\n";
    s += "  var y = parseInt(ys.value, 10), m = parseInt(ms.value, 10);\r\n";
    // The year is set through setFullYear because the Date constructor reads years 0 to 99 as 1900
    // to 1999. The list's month counts from 1 and the script's from 0, so m already means the
    // following month: 2024 and 2 give 29 February, and 12 runs over into January, whose day 0 is
    // 31 December.
    s += "  var t = new Date(2000, 0, 1);\r\n";
    s += "  t.setFullYear(y, m, 0);\r\n";
    s += "  var last = t.getDate();\r\n";
    // The options collection shrinks with each removal, so removing index 0 until none is left
    // empties it.
    s += "  while (ds.options.length) ds.remove(0);\r\n";
    s += "  for (var d = 1; d <= last; d++) ds.add(new Option(String(d), String(d)));\r\n";
    // A day the new month lacks moves to its last one: 31 January becomes 30 when April is picked.
    s += "  if (day > last) day = last;\r\n";
    s += "  ds.value = String(day);\r\n";
    s += "  FindElem(\"" + N + "\").value = day + \"/\" + m + \"/\" + y;\r\n";
    s += "}\r\n";
    // A new day changes no month's length, so this handler writes the hidden input itself instead
    // of rebuilding the list through populate().
    s += "function " + N + "UpdateDate(sel) {\r\n" + FClientEvents.DayChange().Text() + "\r\n";
    s += "  var ys = " + find + "YEAR\"), ms = " + find + "MONTH\"), ds = " + find + "DAY\");\r\n";
    s += "  FindElem(\"" + N + "\").value = ds.value + \"/\" + ms.value + \"/\" + ys.value;\r\n";
    s += "  " + AsyncCall("onDayChange", "DoOnAsyncDayChange") + "\r\n}\r\n";
    s += "function " + N + "YearChange(sel) {\r\n" + FClientEvents.YearChange().Text() + "\r\n";
    s += "  " + N + "populate();\r\n";
    s += "  " + AsyncCall("onYearChange", "DoOnAsyncYearChange") + "\r\n}\r\n";
    s += "function " + N + "MonthChange(sel) {\r\n" + FClientEvents.MonthChange().Text() + "\r\n";
    s += "  " + N + "populate();\r\n";
    s += "  " + AsyncCall("onMonthChange", "DoOnAsyncMonthChange") + "\r\n}\r\n";
    s += "</SCRIPT>\r\n";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorDateSelector::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    const std::string value = HiddenText();
    AContext.AddToInitProc("FindElem('" + N + "').value=\"" + value + "\";\r\n");
    // The registered names have to match those PageScript passes to AsyncCall.
    RegisterAsync(AContext, "DoOnAsyncYearChange", [this](TStringList& p) { DoOnAsyncYearChange(p); });
    RegisterAsync(AContext, "DoOnAsyncMonthChange", [this](TStringList& p) { DoOnAsyncMonthChange(p); });
    RegisterAsync(AContext, "DoOnAsyncDayChange", [this](TStringList& p) { DoOnAsyncDayChange(p); });

    std::string years, months, days;
    // The wider counter keeps ++y from overflowing when the last year is the largest int.
    for (int64_t y = FYearFrom; y <= FYearTo; ++y) AppendOption(years, static_cast<int>(y), IntToStr(y), y == FYear);
    // The loop below reads entries 0 to 11, so the names have to be completed before it.
    CompleteMonthNames(FNameOfMonths);
    for (int m = 1; m <= kMonthsInYear; ++m) AppendOption(months, m, HTMLText(FNameOfMonths[m - 1]), m == FMonth);
    for (int d = 1; d <= DaysOfMonth(FMonth, FYear); ++d) AppendOption(days, d, IntToStr(d), d == FDay);

    const std::string D = Enabled() ? "" : " DISABLED ";
    // -1 means no tab order; other values move up by one, so 0 is written as tabindex 1.
    const std::string T = FTabOrder == -1 ? "" : " tabindex=\"" + IntToStr(int64_t{FTabOrder} + 1) + "\" ";
    const std::string S = ListStyle();
    const std::string common = T + S + D;
    // A year or day list that is not shown stays in the page, only hidden by its style: populate()
    // gives up if one of the three lists is missing, and the date text is put together from all
    // three.
    const std::string yearList =
        (FShowYear ? "<select " + common + " id=\"" + N + "YEAR\" onChange=\"" + N + "YearChange(this);\">"
                   : "<select id=\"" + N + "YEAR\" style=\"display:none\">") +
        years + "</select>";
    const std::string dayList =
        (FShowDay ? "<select " + common + " id=\"" + N + "DAY\" onChange=\"" + N + "UpdateDate(this);\">"
                  : "<select id=\"" + N + "DAY\" style=\"display:none\">") +
        days + "</select>";
    const std::string monthList =
        "<select " + common + " id=\"" + N + "MONTH\" onChange=\"" + N + "MonthChange(this);\">" + months + "</select>";

    std::string html = PageScript();
    html += "<table border=0><tr><td align=center>";
    // The style changes only the order on screen. The script finds the lists by id, so it works
    // the same for each order.
    switch (FStyle) {
        case dpYearMonthDay:
            html += yearList + monthList + dayList;
            break;
        case dpDayMonthYear:
            html += dayList + monthList + yearList;
            break;
        case dpMonthDayYear:
            html += monthList + dayList + yearList;
            break;
        case dpYearDayMonth:
            html += yearList + dayList + monthList;
            break;
    }
    html += "</td></tr></table>";
    auto tag = TIWHTMLTag::CreateTag("DIV");
    tag->Contents().AddText(html);
    // The lists have ids but no names, so a browser does not post them; the date travels in this
    // input alone.
    tag->Contents().AddTagAsObject(HiddenInput(N, value));
    return tag;
}

std::unique_ptr<TIWXMLTag> TQorDateSelector::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    auto tag = AsyncControlTag(*this, AContext, "TQORDATESELECTOR");
    const std::string disabled = Enabled() ? "false" : "true";
    std::string s;
    // Writes the script that sets one list's value and disabled state, guarded so that a list
    // absent from the page is passed over.
    const auto list = [&](std::string_view var, std::string_view suffix, int value) {
        s += "var " + std::string(var) + " = document.getElementById(\"" + N + std::string(suffix) + "\");\r";
        s += "if (" + std::string(var) + ") {\r";
        s += "  " + std::string(var) + ".value = " + IntToStr(value) + ";\r";
        s += "  " + std::string(var) + ".disabled = " + disabled + ";\r";
        s += "}\r";
    };
    list("eld", "DAY", FDay);
    list("elm", "MONTH", FMonth);
    list("el", "YEAR", FYear);
    // Setting a list's value from script fires no change event, so the hidden input has to be
    // written here as well.
    s += "FindElem('" + N + "').value=\"" + HiddenText() + "\";";
    ReplyScript(s);
    return tag;
}

}  // namespace qor
