// The date picker: an edit for a date text with a drop-down calendar.
#include <cmath>

#include "controls/input/Calendar.h"
#include "controls/input/CalendarDetail.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"

namespace qor {

using namespace caldetail;

namespace {

// Two-digit years typed into the edit are taken from this year on.
constexpr int kTwoDigitYearBase = 2000;
constexpr int kTwoDigitYearLimit = 100;
constexpr std::size_t kShortYearDigits = 3;
// Share of the control's width that the edit takes; the button has the rest.
constexpr double kEditShare = 0.85;
// The zero date's parts, which read back as the zero date.
constexpr int kZeroYear = 1899, kZeroMonth = 12, kZeroDay = 30;

}  // namespace

TQorCustomDatePicker::TQorCustomDatePicker() {
    SetBounds(Left(), Top(), 150, 24);
    SetZIndex(1);
    SetBorderColor(clBlack);
    // The month the drop-down shows is kept apart from the chosen date, so that paging through the
    // calendar does not change the date.
    FShownMonth = FMonth;
    FShownYear = FYear;
    FDropDownImage.OnChange = [this](TGraphic&) { Invalidate(); };
}

// Day 0 is the mark for "no date"; the month and year fields are not consulted then.
TDateTime TQorCustomDatePicker::Date() const { return FDay == 0 ? TDateTime{0} : TQorCalendarBase::Date(); }

char TQorCustomDatePicker::SeparatorChar() const {
    switch (FDateSep) {
        case dsMinus:
            return '-';
        case dsPoint:
            return '.';
        case dsSlash:
            break;
    }
    return '/';
}

// A value out of range raises before the field is written, so the old one stays. Rendering turns
// it into an opacity: 30 becomes 70.
void TQorCustomDatePicker::SetTransparency(int Value) {
    if (Value < 0 || Value > 100) throw EInvalidArgument("Transparency must be between 0 and 100.");
    FTransparency = Value;
}

// Writes the parts without leading zeros, month first for dfUS: 5 March 2024 with a slash is
// "3/5/2024" there and "5/3/2024" otherwise. Without a date it gives the zero date, "30/12/1899";
// callers that want an empty text use ShownText.
std::string TQorCustomDatePicker::DateText() const {
    const bool none = FDay == 0;
    const int day = none ? kZeroDay : FDay, month = none ? kZeroMonth : FMonth, year = none ? kZeroYear : FYear;
    const std::string sep(1, SeparatorChar());
    const int first = FDateFormat == dfUS ? month : day, second = FDateFormat == dfUS ? day : month;
    return IntToStr(first) + sep + IntToStr(second) + sep + IntToStr(year);
}

// Splits the text at the current separator and reads three numbers, the inverse of DateText. The
// results count only when it returns true. Whether the numbers form a real date is left to
// CheckedDate, which both callers go through next.
bool TQorCustomDatePicker::ReadParts(std::string_view Text, int& Year, int& Month, int& Day) const {
    std::array<std::string_view, 3> parts;
    int first = 0, second = 0;
    if (!SplitDateText(Text, SeparatorChar(), parts) || !TryParseDatePart(parts[0], first) ||
        !TryParseDatePart(parts[1], second) || !TryParseDatePart(parts[2], Year))
        return false;
    Day = FDateFormat == dfUS ? second : first;
    Month = FDateFormat == dfUS ? first : second;
    return true;
}

// Takes the year as written; the rule for two-digit years is applied in TakeText alone. SetDate
// comes last, so a text that raises on the way leaves the date as it was.
TDateTime TQorCustomDatePicker::ParsePickerDate(std::string_view Text) {
    int year = 0, month = 0, day = 0;
    if (!ReadParts(Text, year, month, day)) RaiseInvalidDate(Text);
    const TDateTime result = CheckedDate(year, month, day, Text);
    SetDate(result);
    return result;
}

// What the visible edit holds: the date, or without one the kept unread text, which may be empty.
std::string TQorCustomDatePicker::ShownText() const { return Date() != 0 ? DateText() : FUnreadText; }

// The comparison with ShownText decides whether the browser gets an answer. "5/3/2024" is shown
// just as posted, so a mark set while taking it is cleared. "5/3/24" is shown as "5/3/2024", so
// the mark stays and the edit receives the full year.
void TQorCustomDatePicker::SetValue(const std::string& AValue) {
    TakePostedValue(
        *this, AValue, [&] { TakeText(AValue); }, [this] { return ShownText(); });
}

// Reads a text from the edit and sets the date, or raises when it is no date. An empty text is
// valid and clears the date, or sets today with FNullIsToday.
void TQorCustomDatePicker::TakeText(const std::string& AValue) {
    // The unread text coming back unchanged is no new input; parsing it would raise on each
    // request that posts it again.
    if (Date() == 0 && !FUnreadText.empty() && AValue == FUnreadText) return;
    FUnreadText.clear();
    if (AValue.empty()) {
        FEditText.clear();
        // The qualified name is needed: a plain Date() would call the picker's own method.
        SetDate(FNullIsToday ? qor::Date() : TDateTime{0});
        return;
    }
    int year = 0, month = 0, day = 0;
    if (!ReadParts(AValue, year, month, day)) RaiseInvalidDate(AValue);
    // A year of three digits is no two-digit year and no whole one: a
    // mistyped year, not the year 202.
    if (const std::size_t sep = AValue.rfind(SeparatorChar()); AValue.size() - sep - 1 == kShortYearDigits)
        RaiseInvalidDate(AValue);
    // Here 24 becomes 2024 and 99 becomes 2099, while 1999 stays. A text such as "5/3/202" has
    // already been refused above: its length 7 less the separator's index 3 less 1 makes 3 digits.
    if (year < kTwoDigitYearLimit) year += kTwoDigitYearBase;
    SetDate(CheckedDate(year, month, day, AValue));
    // Kept as typed, and only once the date was accepted; "5/3/24" stays in this form here.
    FEditText = AValue;
}

// Navigation values are tried first, since they are no dates and would raise in ParsePickerDate.
// The date is set before OnClick runs, so a handler that reads the control sees the new one.
void TQorCustomDatePicker::Submit(const std::string& AValue) {
    if (SubmitNavigation(AValue)) return;
    const TDateTime date = ParsePickerDate(AValue);
    if (OnClick) OnClick(*this, date);
}

// Only the shown month and year are passed on; the chosen date stays untouched.
void TQorCustomDatePicker::StepShown(int Months) { StepMonth(FShownMonth, FShownYear, Months); }

void TQorCustomDatePicker::DoOnAsyncClick(TStringList& EventParams) {
    if (OnAsyncClick) OnAsyncClick(*this, EventParams);
}

void TQorCustomDatePicker::DoOnAsyncChange(TStringList& EventParams) {
    if (OnAsyncChange) OnAsyncChange(*this, EventParams);
}

void TQorCustomDatePicker::DoOnAsyncEnter(TStringList& EventParams) {
    if (OnAsyncEnter) OnAsyncEnter(*this, EventParams);
}

void TQorCustomDatePicker::DoOnAsyncExit(TStringList& EventParams) {
    if (OnAsyncExit) OnAsyncExit(*this, EventParams);
}

// The step is taken even when no event is assigned, and before the event, so a handler is given
// the month that is shown after the click. The three navigation methods below work alike.
void TQorCustomDatePicker::DoOnAsyncNextMonth(TStringList& EventParams) {
    StepShown(+1);
    if (OnAsyncNextMonth) OnAsyncNextMonth(*this, EventParams, FShownMonth, FShownYear);
}

void TQorCustomDatePicker::DoOnAsyncPrevMonth(TStringList& EventParams) {
    StepShown(-1);
    if (OnAsyncPrevMonth) OnAsyncPrevMonth(*this, EventParams, FShownMonth, FShownYear);
}

void TQorCustomDatePicker::DoOnAsyncNextYear(TStringList& EventParams) {
    StepShown(+kMonthsInYear);
    if (OnAsyncNextYear) OnAsyncNextYear(*this, EventParams, FShownMonth, FShownYear);
}

void TQorCustomDatePicker::DoOnAsyncPrevYear(TStringList& EventParams) {
    StepShown(-kMonthsInYear);
    if (OnAsyncPrevYear) OnAsyncPrevYear(*this, EventParams, FShownMonth, FShownYear);
}

// Really sets the date instead of just showing today, so later reads of Date() agree with the
// page. An unread text holds it back, as today would replace what the user typed.
void TQorCustomDatePicker::ApplyNullIsToday() {
    if (FNullIsToday && Date() == 0 && FUnreadText.empty()) SetDate(qor::Date());
}

// Collects the value for each placeholder of the drop-down's template. It also acts on the control
// and the context: it registers the navigation callbacks, may publish the button's picture and may
// set today's date. RenderHTML therefore calls it only when the template is really used.
TTemplateValues TQorCustomDatePicker::PopupTemplateValues(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    TTemplateValues v;
    AddCommonTemplateValues(v);
    const bool image = HasBackgroundImage();
    const bool ie = IsIEBrowser(AContext);
    const int G = GridLineWidth();
    // Rounded to the nearest pixel: a calendar 200 wide gives 28.57, so 29.
    const int W = static_cast<int>(std::lround(FCalendarWidth / double(kDaysInWeek)));
    const std::string transparency = IntToStr(100 - FTransparency);
    const auto px = [](int64_t n) { return IntToStr(n) + "px"; };

    v.Set("BUTTONFONT", "");
    v.Set("BUTTONFONTSIZE", "");
    v.Set("BUTTONVALUE", "<span style=\"font-size:7pt;\">&#9660;</span>");
    v.Set("BW", IntToStr(BorderWidth()));
    v.Set("ISIE", ie ? "true" : "false");
    v.Set("GRIDLINEWIDTH", IntToStr(G));
    v.Set("GRIDLINECOLOR", ColorToHTML(GridLineColor()));
    // Grid lines widen a cell by one line when borders collapse and by two when they don't: W 29
    // and G 1 give 30px or 31px. Widening to 64 bits before the multiplication avoids an overflow.
    const std::string special = px(int64_t{W} + (BorderCollapse() ? 1 : 2) * int64_t{G});
    // The wider variant: W 29 and G 1 give 31px with collapsed borders and 33px without. With no
    // grid lines it still adds 1 or 2 pixels.
    const std::string colE =
        px(int64_t{W} + (G > 0 ? (BorderCollapse() ? 2 : 4) * int64_t{G} : (BorderCollapse() ? 1 : 2)));
    v.Set("WIDTHSPECIAL", special);
    v.Set("COLWIDTHE", colE);
    // Hidden buttons leave empty header cells of the buttons' widths.
    const auto emptyCell = [&](const std::string& width) {
        return "'<TD width=\"" + width + "\" id=\"" + N + "calh\"><div style=\"overflow:hidden;width:" + width +
               "\">&nbsp;</div></TD>'";
    };
    const std::string emptyBegin = emptyCell(special), emptyEnd = emptyCell(colE);
    // Of the four header cells only the one for the next year has the wider size when empty; the
    // other three use the narrower one.
    v.Set("INSBEGINY", ShowPrevYear() ? "BEGINYEAR" : emptyBegin);
    v.Set("INSENDY", ShowNextYear() ? "ENDYEAR" : emptyEnd);
    v.Set("INSBEGIN", ShowPrevMonth() ? "BEGINMONTH" : emptyBegin);
    v.Set("INSEND", ShowNextMonth() ? "ENDMONTH" : emptyBegin);

    // An event without a handler gets an empty call, so the browser sends no request for it.
    v.Set("ASYNCCHANGECALL", OnAsyncChange ? AsyncRequest("Change") : "");
    v.Set("ASYNCENTERCALL", OnAsyncEnter ? AsyncRequest("Enter") : "");
    v.Set("ASYNCEXITCALL", OnAsyncExit ? AsyncRequest("Exit") : "");
    AddNavigationCalls(AContext, v, bool(OnAsyncPrevMonth), bool(OnAsyncNextMonth), bool(OnAsyncPrevYear),
                       bool(OnAsyncNextYear));
    // The order counts: SubmitClick comes with a return, so a request appended after it would
    // never run.
    std::string submit;
    if (OnAsyncClick) submit += AsyncRequest("Click");
    if (OnAsyncChange) submit += AsyncRequest("Change");
    if (OnClick) submit += "return SubmitClick('" + N + "', s, 'false');";
    v.Set("SUBMITCALL", submit);

    v.Set("WEEKENDTEXTCOLOR", ColorToHTML(WeekendTextColor()));
    const bool usable = (Enabled() && FEditable) || FDisabledAppearance != daGrayed;
    v.Set("BUTTONENABLED", usable ? "" : "disabled");
    v.Set("IMAGEENABLED", usable ? "" : "return;");
    // A picture's URL wins over a picture held by the control, and the plain button appears only
    // when there is neither. Button and image are both in the template, so each branch must hide
    // one and show the other.
    if (!FDropDownImageURL.empty()) {
        v.Set("BUTTONVISIBLE", "display:none;");
        v.Set("IMAGEVISIBLE", "");
        v.Set("BUTTONIMAGE", "src=\"" + HTMLAttr(FDropDownImageURL) + "\"");
    } else if (FDropDownImage.Empty()) {
        v.Set("BUTTONVISIBLE", "");
        v.Set("IMAGEVISIBLE", "display:none;");
        v.Set("BUTTONIMAGE", "");
    } else {
        v.Set("BUTTONVISIBLE", "display:none;");
        v.Set("IMAGEVISIBLE", "");
        v.Set("BUTTONIMAGE", "src=\"" + HTMLAttr(PublishPicture(FDropDownImage)) + "\"");
    }
    // A background picture suppresses the weekend colour, which would otherwise cover it.
    v.Set("WEEKENDCOLOR",
          !image && WeekendColor() != clNone ? "background-color:" + ColorToHTML(WeekendColor()) + ";" : "");
    v.Set("BKCOLOR", "");
    v.Set("TRANSPARENCY", "");
    std::string bgImage;
    if (!image) {
        if (!(ie && HasGradient())) {
            bgImage = " Bgcolor=\"" + ColorToHTML(Color()) + "\"";
            if (FTransparency > 0) bgImage += " filter:alpha(opacity=" + transparency + ");";
        }
    } else {
        bgImage = " " + BackgroundAttribute() + " ";
        if (FTransparency > 0 && BackgroundImageURL().empty())
            bgImage += "style=\"filter:alpha(opacity=" + transparency + ")\"";
    }
    v.Set("BGIMAGE", JSString(bgImage));
    v.Set("GRADIENT", !image ? JSString(GetGradientStyle(GradientStartColor(), GradientStartColor(), GradientEndColor(),
                                                         clNone, GradientDirection(), AContext, true))
                             : "");
    // The header has three cases: a gradient fills HEADER, a plain colour fills HDRCOLOR, and with
    // a background picture both stay empty so that the picture shows through.
    const bool monthGradient = HasMonthGradient() && BackgroundImage().Empty();
    v.Set("HDRCOLOR", !HasMonthGradient() && BackgroundImage().Empty() ? ColorToHTML(MonthColor()) : "");
    v.Set("TRANSPARENCYM", !HasMonthGradient() && BackgroundImage().Empty() && FTransparency > 0
                               ? "alpha(opacity=" + transparency + ");"
                               : "");
    v.Set("HEADER", monthGradient
                        ? JSString(GetGradientStyle(MonthColor(), MonthGradientStartColor(), MonthGradientEndColor(),
                                                    clNone, MonthGradientDirection(), AContext, true))
                        : "");
    v.Set("INPUTFONT", HTMLAttr(Font().FontToStringStyle(AContext.Browser())));
    v.Set("WKCOLOR", BackgroundImage().Empty() ? ColorToHTML(Color()) : "");
    v.Set("FNTCOLOR", ColorToHTML(FCalendarFont.Color()));
    v.Set("BRDCOLOR", ColorToHTML(BorderColor()));
    v.Set("FONTNAME", CssFontFamily(FCalendarFont));
    v.Set("FONTSIZE", IntToStr(FCalendarFont.Size()));
    v.Set("TOTALWIDTHCAL", IntToStr(FCalendarWidth));
    v.Set("TOTALHEIGHTCAL", IntToStr(FCalendarHeight));
    v.Set("TOTALWIDTH", IntToStr(FCalendarWidth));
    v.Set("COLWIDTH", px(W));
    v.Set("ROWHEIGHT", px(FCalendarHeight / kDaysInWeek));
    v.Set("ROW", IntToStr(int64_t{Font().Size()} + 6));
    v.Set("EDITWIDTH", IntToStr((int64_t{Width()} - 40) / kDaysInWeek));
    if (FFocusColor == clNone) {
        v.Set("FOCUSCOLOR", "");
        v.Set("SETCOLORBACK", "N");
    } else {
        v.Set("FOCUSCOLOR", "ctrl.style.backgroundColor=\"" + ColorToHTML(FFocusColor) + "\";");
        v.Set("SETCOLORBACK", "Y");
    }
    // The edit takes 85% of the width, a half rounded to the even neighbour.
    const int64_t edit = static_cast<int64_t>(std::nearbyint(Width() * kEditShare));
    v.Set("INPUTFIELDWIDTH", IntToStr(edit));
    // The button gets the remainder, so both parts add up to the full width whatever the rounding:
    // 200 gives 170 and 30.
    v.Set("BUTTONFIELDWIDTH", IntToStr(int64_t{Width()} - edit));
    v.Set("INPUTFIELDHEIGHT", IntToStr(Height()));
    v.Set("BUTTONFIELDHEIGHT", IntToStr(Height()));
    const char sep = SeparatorChar();
    v.Set("DATESEP", "'" + std::string(1, sep) + "'");
    v.Set("DATESEPORD", IntToStr(static_cast<unsigned char>(sep)));
    v.Set("EDITABLE", FEditorEnabled && usable ? "" : "disabled");
    // TabOrder counts from 0 and tabindex from 1, because a tabindex of 0 would put the edit after
    // all numbered elements. A negative order writes no attribute.
    v.Set("INPUTTAB", FTabOrder < 0 ? "" : "tabindex=\"" + IntToStr(int64_t{FTabOrder} + 1) + "\"");
    // Has to run before ShownText is read. After RenderHTML's own call this one finds nothing left
    // to do.
    ApplyNullIsToday();
    v.Set("CALVALUE", HTMLAttr(ShownText()));
    v.Set("FORMAT", FDateFormat == dfUS ? "1" : "0");
    v.Set("BUTTONSTYLES", FFlat ? "border-style:solid;border-width:1px;" : "");
    v.Set("INPBGCOLOR", FBGColor == clNone ? "\"\"" : "\"" + ColorToHTML(FBGColor) + "\"");
    const std::string background = FBGColor == clNone ? "" : "background:" + ColorToHTML(FBGColor) + ";";
    v.Set("INPUTSTYLES", FFlat ? background + "border-style:solid;border-width:" + IntToStr(BorderWidth()) +
                                     "px;border-color:" + ColorToHTML(BorderColor()) + ";"
                               : background);
    v.Set("FOCUSCLIENT", FClientEvents.OnEnter().Text());
    v.Set("BLURCLIENT", FClientEvents.OnExit().Text());
    v.Set("NEXTYEARCLIENT", FClientEvents.NextYearClick().Text());
    v.Set("NEXTMONTHCLIENT", FClientEvents.NextMonthClick().Text());
    v.Set("PREVYEARCLIENT", FClientEvents.PrevYearClick().Text());
    v.Set("PREVMONTHCLIENT", FClientEvents.PrevMonthClick().Text());
    v.Set("DATECLIENT", FClientEvents.DateClick().Text());
    v.Set("CLASSNAME", Css().empty() ? "" : "class=\"" + HTMLAttr(Css()) + "\"");
    return v;
}

// Renders the picker as a DIV that holds either the drop-down's filled template or, for a disabled
// control with daLabel, just a text. Both forms end with the hidden input that posts the date.
std::unique_ptr<TIWHTMLTag> TQorCustomDatePicker::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    if (!IsIEBrowser(AContext))
        AContext.AddToInitProc(
            "if (document.captureEvents) document.captureEvents(Event.MOUSEOVER | Event.MOUSEOUT | Event.CLICK);");
    // Must come before T is taken, or the hidden input would start without today's date.
    ApplyNullIsToday();
    // Differs from ShownText in one case: with neither a date nor an unread text, the hidden input
    // starts with the zero date's text while the visible edit stays empty.
    const std::string T = Date() != 0 || FUnreadText.empty() ? DateText() : FUnreadText;
    AContext.AddScriptFile(kCalendarScriptPath);
    // Also when the edit cannot be changed: a submit must post the date.
    AContext.AddToInitProc("FindElem('" + N + "').value=\"" + JSString(T) + "\";\r\n");
    auto tag = TIWHTMLTag::CreateTag("DIV");
    // This form returns before the template is filled and the callbacks are registered, as a label
    // has nothing to click.
    if (!Enabled() && FDisabledAppearance == daLabel) {
        // The text sits in a span of its own, so that an update leaves the
        // hidden input in place.
        TIWHTMLTag* label = tag->Contents().AddTag("SPAN");
        label->AddStringParam("id", N + "label");
        label->Contents().AddEscapedText(ShownText());
        tag->Contents().AddTagAsObject(HiddenInput(N, T));
        return tag;
    }
    const TTemplateValues values = PopupTemplateValues(AContext);
    // The callbacks are offered whether or not their events are assigned
    // (the navigation ones are registered with the template's values).
    RegisterAsync(AContext, "DoOnAsyncClick", [this](TStringList& p) { DoOnAsyncClick(p); });
    RegisterAsync(AContext, "DoOnAsyncChange", [this](TStringList& p) { DoOnAsyncChange(p); });
    RegisterAsync(AContext, "DoOnAsyncEnter", [this](TStringList& p) { DoOnAsyncEnter(p); });
    RegisterAsync(AContext, "DoOnAsyncExit", [this](TStringList& p) { DoOnAsyncExit(p); });
    std::string text = LoadResourceText("QVOIWPOPCAL");
    // With a header gradient the header cells take no colour of their own;
    // with a background picture the weekday names neither.
    if (HasMonthGradient())
        text = StringReplace(text, "background-color:<#HDRCOLOR>;", "", rfReplaceAll | rfIgnoreCase);
    if (!BackgroundImage().Empty())
        text = StringReplace(text, "background-color:<#WKCOLOR>;", "", rfReplaceAll | rfIgnoreCase);
    if (!Css().empty()) tag->AddStringParam("class", " ");
    // Filling comes after the removals above, which search for the placeholders themselves and
    // would find nothing in a filled text.
    tag->Contents().AddText(FillTemplate(text, values));
    tag->Contents().AddTagAsObject(HiddenInput(N, T));
    return tag;
}

// Updates the picker in place by script instead of sending its markup again. The script finds out
// in the browser which form the page holds, the edit or the label, so it works for both.
std::unique_ptr<TIWXMLTag> TQorCustomDatePicker::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    auto tag = AsyncControlTag(*this, AContext, "TQORDATEPICKER");
    ApplyNullIsToday();
    // Escaped once here, since the script places it between double quotes three times.
    const std::string T = JSString(ShownText());
    std::string s = "var el = document.getElementById(\"" + N + "calvalue\");\r";
    s += "if (el){\r";
    s += "  el.value = \"" + T + "\";\r";
    // The edit also needs FEditorEnabled, the button below does not: with the editor off, a date
    // can still be picked from the calendar.
    s += Enabled() && FEditorEnabled && FEditable ? "el.disabled = false;" : "el.disabled = true;";
    s += "var bt = document.getElementById(\"" + N + "button\");\r";
    s += "if (bt){\r";
    s += Enabled() && FEditable ? "bt.disabled = false;" : "bt.disabled = true;";
    s += "}";
    s += "} else {\r";
    s += "var eldisabled = document.getElementById(\"" + N + "label\");\r";
    s += "if (eldisabled)\r";
    // Set as textContent, so the browser takes the text literally and not as markup.
    s += "  eldisabled.textContent = \"" + T + "\";\r";
    s += "}";
    // Outside the if, because both forms have the hidden input and it must follow the shown text.
    s += "FindElem(\"" + N + "\").value = \"" + T + "\";\r";
    // An empty value removes the inline setting, so the element follows its style sheet again.
    s += "document.getElementById(\"" + N + "\").style.visibility = \"" + std::string(Visible() ? "" : "hidden") +
         "\";\r";
    // Raises without a current session; the tag is then not returned, and no reply goes out that
    // lacks its script.
    ReplyScript(s);
    return tag;
}

}  // namespace qor
