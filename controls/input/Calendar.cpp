// The calendar and what the picker's drop-down shares with it.
#include "controls/input/Calendar.h"

#include <algorithm>
#include <mutex>

#include "controls/input/CalendarDetail.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"

namespace qor {

using namespace caldetail;

// The flag lives inside the function, so the call made during static initialization below finds it
// ready, and later calls, from other threads too, add nothing.
void RegisterCalendarScripts() {
    static std::once_flag once;
    std::call_once(once, [] { AddInternalScript("IW_JS_QVOCAL", kCalendarScriptPath); });
}

namespace {

// The script file is served from start-up on, before any page names it.
[[maybe_unused]] const bool kCalendarScriptsRegistered = (RegisterCalendarScripts(), true);

}  // namespace

// ---- Glyphs and client scripts ----------------------------------------------------

void TQorCalGlyphs::Assign(TQorCalGlyphs& Source) {
    // Assigning to itself would copy each picture onto itself, so it stops here.
    if (&Source == this) return;
    CopyPicture(FNextYear, Source.FNextYear);
    CopyPicture(FPrevYear, Source.FPrevYear);
    CopyPicture(FNextMonth, Source.FNextMonth);
    CopyPicture(FPrevMonth, Source.FPrevMonth);
    FNextYearURL = Source.FNextYearURL;
    FPrevYearURL = Source.FPrevYearURL;
    FNextMonthURL = Source.FNextMonthURL;
    FPrevMonthURL = Source.FPrevMonthURL;
}

// A URL wins over a picture, and a picture over the arrow characters. The result is HTML, so
// AddCommonTemplateValues passes it through JSString before it goes into the script.
std::string CalGlyphText(TQorCalGlyphs& Glyphs, TCalNavButton Button) {
    const TIPicture* picture = nullptr;
    const std::string* url = nullptr;
    std::string_view arrow, alt;
    // There is no default, and picture and url are used right after the switch: a new button needs
    // its own case here, or they stay null.
    switch (Button) {
        case TCalNavButton::PrevYear:
            picture = &Glyphs.PrevYear(), url = &Glyphs.PrevYearURL(), arrow = "&#9668;&#9668;";
            alt = "Previous year";
            break;
        case TCalNavButton::PrevMonth:
            picture = &Glyphs.PrevMonth(), url = &Glyphs.PrevMonthURL(), arrow = "&#9668;";
            alt = "Previous month";
            break;
        case TCalNavButton::NextMonth:
            picture = &Glyphs.NextMonth(), url = &Glyphs.NextMonthURL(), arrow = "&#9658;";
            alt = "Next month";
            break;
        case TCalNavButton::NextYear:
            picture = &Glyphs.NextYear(), url = &Glyphs.NextYearURL(), arrow = "&#9658;&#9658;";
            alt = "Next year";
            break;
    }
    // The picture is the button's only content: it names the button.
    if (!url->empty()) return "<IMG src=\"" + HTMLAttr(*url) + "\" alt=\"" + std::string(alt) + "\">";
    // The arrow is text and needs no alternative text.
    if (picture->Empty()) return std::string(arrow);
    // Every render writes a new file: the picture may have changed.
    return "<IMG src=\"" + HTMLAttr(PublishPicture(*picture)) + "\" alt=\"" + std::string(alt) + "\">";
}

void TIWCalendarClientEvents::Assign(const TIWCalendarClientEvents& Source) {
    if (&Source == this) return;
    FNextYearClick.Assign(Source.FNextYearClick);
    FNextMonthClick.Assign(Source.FNextMonthClick);
    FPrevYearClick.Assign(Source.FPrevYearClick);
    FPrevMonthClick.Assign(Source.FPrevMonthClick);
    FDateClick.Assign(Source.FDateClick);
}

// Gives the signature line for a known event, so "DateClick" yields "DateClick(s); // s=New date",
// and an empty string for other names.
std::string TIWCalendarClientEvents::GetJSFunction(std::string_view PropertyName) const {
    for (std::string_view name : {"DateClick", "NextMonthClick", "NextYearClick", "PrevMonthClick", "PrevYearClick"})
        if (PropertyName == name) return std::string(name) + "(s); // s=New date";
    return {};
}

// The source may be a plain calendar's events; then the five shared scripts are copied and this
// object's OnEnter and OnExit stay as they were.
void TIWDatePickerClientEvents::Assign(const TIWCalendarClientEvents& Source) {
    TIWCalendarClientEvents::Assign(Source);
    if (const auto* picker = dynamic_cast<const TIWDatePickerClientEvents*>(&Source); picker && picker != this) {
        FOnEnter.Assign(picker->FOnEnter);
        FOnExit.Assign(picker->FOnExit);
    }
}

std::string TIWDatePickerClientEvents::GetJSFunction(std::string_view PropertyName) const {
    // The picker's own two events are looked up first; other names are left to the base class.
    for (std::string_view name : {"OnExit", "OnEnter"})
        if (PropertyName == name) return std::string(name) + "(s); // s=Current date";
    return TIWCalendarClientEvents::GetJSFunction(PropertyName);
}

// ---- What the calendar and the picker share ---------------------------------------

TQorCalendarBase::TQorCalendarBase() {
    // The control starts on today's date. The three fields are written together, because SetDay
    // would check the day against the month and year held at that time.
    int y = 0, m = 0, d = 0;
    DecodeDate(qor::Date(), y, m, d);
    FDay = d, FMonth = m, FYear = y;
    // Changes made directly in the picture or the name lists do not pass through a setter, so
    // these events ask for the repaint.
    FBackgroundImage.OnChange = [this](TGraphic&) { Invalidate(); };
    FNameOfDays.OnChange = [this](TStringList&) { Invalidate(); };
    FNameOfMonths.OnChange = [this](TStringList&) { Invalidate(); };
    SetDefaultDayNames();
    SetDefaultMonthNames();
    Font().SetColor(clBlack);
}

TQorCalendarBase::~TQorCalendarBase() {
    // The lists and the picture go with the control; their events must not
    // reach it on the way.
    FBackgroundImage.OnChange = nullptr;
    FNameOfDays.OnChange = nullptr;
    FNameOfMonths.OnChange = nullptr;
}

// A day outside the current month is ignored without an error. Since the limit depends on the
// month and year, set those first: going from 28 February to 31 March, the 31 is refused until the
// month is 3.
void TQorCalendarBase::SetDay(int Value) {
    if (Value >= MinDay() && Value <= DaysOfMonth(FMonth, FYear)) FDay = Value;
    Invalidate();
}

// Months count from 1 here and from 0 in the page script, so HiddenText and the template values
// subtract one. A value outside 1 to 12 is ignored.
void TQorCalendarBase::SetMonth(int Value) {
    if (Value >= 1 && Value <= kMonthsInYear) FMonth = Value;
    Invalidate();
}

void TQorCalendarBase::SetYear(int Value) { Change(FYear, Value); }

TDateTime TQorCalendarBase::Date() const { return EncodeDate(FYear, FMonth, FDay); }

void TQorCalendarBase::SetDate(TDateTime Value) { SetControlDate(*this, Value); }

void TQorCalendarBase::SetStartDay(int Value) {
    // Unlike a bad day or month, a bad start day raises.
    if (Value < 1 || Value > kDaysInWeek) throw EInvalidArgument("StartDay must be between 1 and 7.");
    Change(FStartDay, Value);
}

void TQorCalendarBase::SetNameOfDays(const TStringList& Value) {
    FNameOfDays.Assign(Value);
    Invalidate();
}

void TQorCalendarBase::SetNameOfMonths(const TStringList& Value) {
    FNameOfMonths.Assign(Value);
    Invalidate();
}

// "NextMonth" gives the event "onNextMonth" and the callback "DoOnAsyncNextMonth". The callback
// name must match one registered in AddNavigationCalls.
std::string TQorCalendarBase::AsyncRequest(std::string_view Event) const {
    return AsyncCall("on" + std::string(Event), "DoOnAsync" + std::string(Event));
}

// Returns true for a navigation command even when no handler is set, so that Submit does not try
// to read "Next" as a date. The handler receives the current date moved by the command's months.
bool TQorCalendarBase::SubmitNavigation(const std::string& Command) {
    // The member pointers let one loop serve the four events. A year is a step of 12 months, so
    // "PrevY" moves by -12.
    const struct {
        const char* command;
        TQorCalendarClickEvent TQorCalendarBase::*event;
        int months;
    } kCommands[] = {
        {"Prev", &TQorCalendarBase::OnPrevMonth, -1},
        {"Next", &TQorCalendarBase::OnNextMonth, +1},
        {"PrevY", &TQorCalendarBase::OnPrevYear, -kMonthsInYear},
        {"NextY", &TQorCalendarBase::OnNextYear, +kMonthsInYear},
    };
    for (const auto& c : kCommands) {
        if (Command != c.command) continue;
        if (const TQorCalendarClickEvent& event = this->*c.event) event(*this, ShiftMonth(c.months, Date()));
        return true;
    }
    return false;
}

// The four callbacks are registered whether or not a handler exists; the flags decide which of
// them the page calls. A full submit is added for each button whose ordinary event is set.
void TQorCalendarBase::AddNavigationCalls(TIWBaseHTMLComponentContext& AContext, TTemplateValues& Values,
                                          bool AsyncPrevMonth, bool AsyncNextMonth, bool AsyncPrevYear,
                                          bool AsyncNextYear) {
    RegisterAsync(AContext, "DoOnAsyncNextMonth", [this](TStringList& p) { DoOnAsyncNextMonth(p); });
    RegisterAsync(AContext, "DoOnAsyncPrevMonth", [this](TStringList& p) { DoOnAsyncPrevMonth(p); });
    RegisterAsync(AContext, "DoOnAsyncNextYear", [this](TStringList& p) { DoOnAsyncNextYear(p); });
    RegisterAsync(AContext, "DoOnAsyncPrevYear", [this](TStringList& p) { DoOnAsyncPrevYear(p); });
    // The asynchronous call must come first, since the submit part begins with "return" and would
    // end the click handler before it. With neither, the button's call is empty. The command texts
    // must match the table in SubmitNavigation.
    const auto call = [&](bool async, std::string_view event, bool full, std::string_view command) {
        std::string s = async ? AsyncRequest(event) : std::string();
        if (full) s += "return SubmitClick('" + HTMLName() + "', \"" + std::string(command) + "\", 'false');";
        return s;
    };
    Values.Set("PREVMONTHCALL", call(AsyncPrevMonth, "PrevMonth", bool(OnPrevMonth), "Prev"));
    Values.Set("NEXTMONTHCALL", call(AsyncNextMonth, "NextMonth", bool(OnNextMonth), "Next"));
    Values.Set("PREVYEARCALL", call(AsyncPrevYear, "PrevYear", bool(OnPrevYear), "PrevY"));
    Values.Set("NEXTYEARCALL", call(AsyncNextYear, "NextYear", bool(OnNextYear), "NextY"));
}

// The URL wins over the picture, and the result is empty when there is neither. It is an HTML
// attribute, so the calendar wraps it in JSString before placing it in the script.
std::string TQorCalendarBase::BackgroundAttribute() const {
    if (!FBackgroundImageURL.empty()) return "BACKGROUND=\"" + HTMLAttr(FBackgroundImageURL) + "\"";
    if (FBackgroundImage.Empty()) return {};
    return "BACKGROUND=\"" + HTMLAttr(PublishPicture(FBackgroundImage)) + "\"";
}

void TQorCalendarBase::AddCommonTemplateValues(TTemplateValues& Values) {
    Values.Set("COMPNAME", HTMLName());
    Values.Set("IW9", "true");
    Values.Set("STARTDAY", IntToStr(FStartDay));
    Values.Set("SELDAY", IntToStr(FDay));
    // March is 3 here and 2 in the script.
    Values.Set("SELMONTH", IntToStr(int64_t{FMonth} - 1));
    Values.Set("SELYEAR", IntToStr(FYear));
    Values.Set("HOVERCOLOR", ColorToHTML(FHoverColor));
    Values.Set("SELCOLOR", ColorToHTML(FTodayColor));
    Values.Set("MONTHTEXTCOLOR", ColorToHTML(FMonthTextColor));
    // Names and hints are plain text inside the scripts' markup strings.
    CompleteDayNames(FNameOfDays);
    CompleteMonthNames(FNameOfMonths);
    // The loops read entries 0 to 6 and 0 to 11, so both lists are completed first. HTMLText works
    // before JSString because the browser undoes them in reverse: first the script string, then
    // the markup it contains.
    for (int i = 0; i < kDaysInWeek; ++i) Values.Set("DAY" + IntToStr(i), JSString(HTMLText(FNameOfDays[i])));
    for (int i = 0; i < kMonthsInYear; ++i) Values.Set("MONTH" + IntToStr(i), JSString(HTMLText(FNameOfMonths[i])));
    // The blanks at both ends let the attribute stand between others in a tag.
    const auto hint = [](const std::string& text) { return JSString(" title=\"" + HTMLAttr(text) + "\" "); };
    Values.Set("HINTPREVYEAR", hint(FHintPrevYear));
    Values.Set("HINTPREVMONTH", hint(FHintPrevMonth));
    Values.Set("HINTNEXTMONTH", hint(FHintNextMonth));
    Values.Set("HINTNEXTYEAR", hint(FHintNextYear));
    Values.Set("PREVYEAR", JSString(CalGlyphText(FGlyphs, TCalNavButton::PrevYear)));
    Values.Set("PREVMONTH", JSString(CalGlyphText(FGlyphs, TCalNavButton::PrevMonth)));
    Values.Set("NEXTMONTH", JSString(CalGlyphText(FGlyphs, TCalNavButton::NextMonth)));
    Values.Set("NEXTYEAR", JSString(CalGlyphText(FGlyphs, TCalNavButton::NextYear)));
    Values.Set("BORDERCOLLAPSE", FBorderCollapse ? "collapse;" : "separate;");
}

// ---- The calendar -------------------------------------------------------------------

TQorCalendar::TQorCalendar() {
    SetBounds(Left(), Top(), 200, 200);
    SetRenderSize(true);
}

// Reads "day/month/year" with the month counted from 0, so "15/2/2024" is 15 March 2024. The date
// is set only after the checks have passed.
TDateTime TQorCalendar::ParseDateValue(std::string_view Text) {
    std::array<std::string_view, 3> parts;
    int day = 0, month = 0, year = 0;
    // The order matters: the parts are read only once the split has succeeded, and a month of 12
    // or more is refused before it is raised to the 1-based count.
    if (!SplitDateText(Text, '/', parts) || !TryParseDatePart(parts[0], day) || !TryParseDatePart(parts[1], month) ||
        !TryParseDatePart(parts[2], year) || month >= kMonthsInYear)
        RaiseInvalidDate(Text);
    ++month;
    // The script keeps the day when it steps to a shorter month.
    if (day > 0) day = std::min(day, DaysOfMonth(month, year));
    const TDateTime result = CheckedDate(year, month, day, Text);
    SetDate(result);
    return result;
}

// The counterpart of ParseDateValue: 15 March 2024 is written as "15/2/2024". The script in
// RenderAsync builds the same form, so a change here must be made in all three.
std::string TQorCalendar::HiddenText() const {
    return IntToStr(FDay) + "/" + IntToStr(int64_t{FMonth} - 1) + "/" + IntToStr(FYear);
}

// Hands over both directions: how to read the posted text into the date, and how the present date
// reads in the same form.
void TQorCalendar::SetValue(const std::string& AValue) {
    TakePostedValue(
        *this, AValue, [&] { ParseDateValue(AValue); }, [this] { return HiddenText(); });
}

void TQorCalendar::Submit(const std::string& AValue) {
    // Commands are tried first, because ParseDateValue rejects text that is not a date. For a
    // date, the control is set before OnClick runs, so the handler already finds the new date in
    // it.
    if (SubmitNavigation(AValue)) return;
    const TDateTime date = ParseDateValue(AValue);
    if (OnClick) OnClick(*this, date);
}

// Needs the test because the callback is registered even without a handler. It passes the
// control's date as it stands, whereas SubmitNavigation shifts the date itself; the three methods
// below work alike.
void TQorCalendar::DoOnAsyncNextMonth(TStringList& EventParams) {
    if (OnAsyncNextMonth) OnAsyncNextMonth(*this, EventParams, Date());
}

void TQorCalendar::DoOnAsyncPrevMonth(TStringList& EventParams) {
    if (OnAsyncPrevMonth) OnAsyncPrevMonth(*this, EventParams, Date());
}

void TQorCalendar::DoOnAsyncNextYear(TStringList& EventParams) {
    if (OnAsyncNextYear) OnAsyncNextYear(*this, EventParams, Date());
}

void TQorCalendar::DoOnAsyncPrevYear(TStringList& EventParams) {
    if (OnAsyncPrevYear) OnAsyncPrevYear(*this, EventParams, Date());
}

std::unique_ptr<TIWHTMLTag> TQorCalendar::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    const std::string value = HiddenText();
    AContext.AddScriptFile(kCalendarScriptPath);
    // A browser may restore an old form value on reload; setting the input by script brings it
    // back in line with the server's date.
    AContext.AddToInitProc("FindElem('" + N + "').value=\"" + value + "\";\r\n");

    TTemplateValues v;
    AddCommonTemplateValues(v);
    const bool image = HasBackgroundImage();
    const TIWFont& font = Font();
    v.Set("BGIMAGE", JSString(BackgroundAttribute()));
    // One background applies at a time: a picture suppresses both the gradient and the flat
    // colour, and a gradient suppresses the flat colour.
    v.Set("BKCOLOR", !image && !HasGradient() ? "background-color:" + ColorToHTML(Color()) + "; " : "");
    v.Set("GRADIENT", !image && HasGradient()
                          ? JSString(GetGradientStyle(Color(), GradientStartColor(), GradientEndColor(), clNone,
                                                      GradientDirection(), AContext, true))
                          : "");
    // Left out over a picture, which the coloured weekend cells would otherwise cover.
    v.Set("WEEKENDCOLOR",
          !image && WeekendColor() != clNone ? "background-color:" + ColorToHTML(WeekendColor()) + "; " : "");
    // With clNone, weekend days use the font's colour like other days.
    v.Set("WEEKENDTEXTCOLOR", ColorToHTML(WeekendTextColor() == clNone ? font.Color() : WeekendTextColor()));
    v.Set("HDRCOLOR", ColorToHTML(MonthColor()));
    v.Set("HEADER", HasMonthGradient()
                        ? JSString("style=\"" +
                                   GetGradientStyle(MonthColor(), MonthGradientStartColor(), MonthGradientEndColor(),
                                                    clNone, MonthGradientDirection(), AContext, true) +
                                   "\"")
                        : "");
    v.Set("GRIDLINES", IntToStr(GridLineWidth()));
    // Without grid lines the border attribute is off, and the line colour falls back to the
    // border's.
    v.Set("GRIDBORDER", GridLineWidth() < 1 ? "0" : "1");
    v.Set("GRIDLINECOLOR", ColorToHTML(GridLineWidth() < 1 ? BorderColor() : GridLineColor()));
    v.Set("BRDRCOLOR", ColorToHTML(BorderColor()));
    v.Set("BRDRWIDTH", IntToStr(BorderWidth()));
    v.Set("WKCOLOR", ColorToHTML(Color()));
    v.Set("SELBORDERCOLOR", ColorToHTML(FTodayBorderColor));
    v.Set("SELBORDER", FTodayBorder ? "1" : "0");
    v.Set("FNTCOLOR", ColorToHTML(font.Color()));
    v.Set("FONTNAME", CssFontFamily(font));
    v.Set("FONTSIZE", IntToStr(font.Size()));
    v.Set("CALWIDTH", IntToStr(Width()));
    // Seven columns share the width left after both borders and 6 more pixels. At the initial
    // width of 200 with a border of 1 that is 192 / 7, so 27, and the inner width is 24. The
    // 64-bit arithmetic keeps extreme widths from overflowing.
    const int64_t col = (int64_t{Width()} - 2 * int64_t{BorderWidth()} - 6) / kDaysInWeek;
    v.Set("COLWIDTH", IntToStr(col) + "px");
    v.Set("WIDTHDIV", IntToStr(col - 3) + "px");
    v.Set("DIVMONTH", IntToStr(col - 3));
    // The height is split into seven rows, 200 giving 28; the script gets the number with and
    // without its unit.
    v.Set("ROWHEIGHT", IntToStr(Height() / kDaysInWeek) + "px");
    v.Set("ROW", IntToStr(Height() / kDaysInWeek));
    // These four values are script expressions: either a bare name or this quoted cell. A hidden
    // button thus still leaves a cell, and the header keeps its number of columns.
    const std::string emptyHeader = "'<TD id=\"" + N + "calh\"></TD>'";
    v.Set("INSBEGINY", ShowPrevYear() ? "BEGINYEAR" : emptyHeader);
    v.Set("INSENDY", ShowNextYear() ? "ENDYEAR" : emptyHeader);
    v.Set("INSBEGIN", ShowPrevMonth() ? "BEGINMONTH" : emptyHeader);
    v.Set("INSEND", ShowNextMonth() ? "ENDMONTH" : emptyHeader);

    // The day click registers its own callback, so that the framework does
    // not hook it to the whole control.
    AddNavigationCalls(AContext, v, bool(OnAsyncPrevMonth), bool(OnAsyncNextMonth), bool(OnAsyncPrevYear),
                       bool(OnAsyncNextYear));
    std::string submit = AsyncClickCall(AContext, TIWControl::OnAsyncClick);
    // Here su is an expression for the page script to evaluate, unlike the fixed command texts of
    // the navigation buttons. The asynchronous call again precedes the "return".
    if (OnClick) submit += "return SubmitClick('" + N + "', su, 'false');";
    v.Set("SUBMITCALL", submit);
    // The client events are script written by the page author and go in unescaped, as code.
    v.Set("NEXTYEARCLIENT", FClientEvents.NextYearClick().Text());
    v.Set("NEXTMONTHCLIENT", FClientEvents.NextMonthClick().Text());
    v.Set("PREVYEARCLIENT", FClientEvents.PrevYearClick().Text());
    v.Set("PREVMONTHCLIENT", FClientEvents.PrevMonthClick().Text());
    v.Set("DATECLIENT", FClientEvents.DateClick().Text());

    std::string text = LoadResourceText("QVOIWCAL");
    // With a header gradient the header cells take no colour of their own.
    if (HasMonthGradient())
        text = StringReplace(text, "background-color:<#HDRCOLOR>;", "", rfReplaceAll | rfIgnoreCase);
    auto tag = TIWHTMLTag::CreateTag("DIV");
    tag->Contents().AddText(FillTemplate(text, v));
    // Carries the control's HTML name, under which the start-up statement above and the script in
    // RenderAsync look it up.
    tag->Contents().AddTagAsObject(HiddenInput(N, value));
    return tag;
}

std::unique_ptr<TIWXMLTag> TQorCalendar::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    auto tag = AsyncControlTag(*this, AContext, "TQORCALENDAR");
    // Sends the new date only: the page's year, month and day variables are set first, then the
    // hidden input is rebuilt from them and the calendar redrawn. For 15 March 2024 the variables
    // are 2024, 2 and 15, and the input reads "15/2/2024".
    const std::string script =
        N + "year = " + IntToStr(FYear) + ";\r" + N + "month = " + IntToStr(int64_t{FMonth} - 1) + ";\r" + N +
        "day = " + IntToStr(FDay) + ";\r" + "FindElem(\"" + N + "\").value = " + N + "day+\"/\"+" + N + "month+\"/\"+" +
        N + "year;\r" + "document.getElementById(\"" + N + "mycal\").innerHTML = " + N + "GetCalendar();\r";
    ReplyScript(script);
    return tag;
}

}  // namespace qor
