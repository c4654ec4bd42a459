#pragma once
// The date controls of the input family: a month calendar that stays open
// on the page, a date edit with a drop-down calendar (the date picker) and a
// date chosen from three lists (the date selector). The browser draws the
// calendars from the templates "QVOIWCAL" and "QVOIWPOPCAL"; the server
// keeps the date as day, month and year and learns of the user's choice
// through a hidden input named after the control, full submits and
// asynchronous callbacks. Posted dates are read strictly (DateParts.h): a
// text that names no date raises the page's error and changes nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/input/DateParts.h"
#include "foundation/Common.h"
#include "foundation/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/web/IWControl.h"

namespace qor {

using TQorCalendarClickEvent = std::function<void(TIWControl& Sender, TDateTime ADate)>;
using TQorCustomDatePickerClickEvent = TQorCalendarClickEvent;
using TIWAsyncCalenDarClickEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, TDateTime ADate)>;
// Month (1 to 12) and year now shown in the picker's drop-down.
using TIWAsyncDatePickerClickEvent =
    std::function<void(TIWControl& Sender, TStringList& EventParams, int Month, int Year)>;

// The pictures of the four navigation buttons. A URL wins over its picture;
// with neither the button shows an arrow.
class TQorCalGlyphs {
public:
    TQorCalGlyphs() = default;
    TQorCalGlyphs(const TQorCalGlyphs&) = delete;
    TQorCalGlyphs& operator=(const TQorCalGlyphs&) = delete;

    TIPicture& NextYear() { return FNextYear; }
    void SetNextYear(const TIPicture& Value) { CopyPicture(FNextYear, Value); }
    const std::string& NextYearURL() const { return FNextYearURL; }
    void SetNextYearURL(std::string Value) { FNextYearURL = std::move(Value); }
    TIPicture& PrevYear() { return FPrevYear; }
    void SetPrevYear(const TIPicture& Value) { CopyPicture(FPrevYear, Value); }
    const std::string& PrevYearURL() const { return FPrevYearURL; }
    void SetPrevYearURL(std::string Value) { FPrevYearURL = std::move(Value); }
    TIPicture& NextMonth() { return FNextMonth; }
    void SetNextMonth(const TIPicture& Value) { CopyPicture(FNextMonth, Value); }
    const std::string& NextMonthURL() const { return FNextMonthURL; }
    void SetNextMonthURL(std::string Value) { FNextMonthURL = std::move(Value); }
    TIPicture& PrevMonth() { return FPrevMonth; }
    void SetPrevMonth(const TIPicture& Value) { CopyPicture(FPrevMonth, Value); }
    const std::string& PrevMonthURL() const { return FPrevMonthURL; }
    void SetPrevMonthURL(std::string Value) { FPrevMonthURL = std::move(Value); }

    // The four pictures and the four URLs of Source.
    void Assign(TQorCalGlyphs& Source);

private:
    TIPicture FNextYear, FPrevYear, FNextMonth, FPrevMonth;
    std::string FNextYearURL, FPrevYearURL, FNextMonthURL, FPrevMonthURL;
};

// The navigation buttons of a calendar, in the order of its header.
enum class TCalNavButton { PrevYear, PrevMonth, NextMonth, NextYear };

// The markup of a navigation button: an IMG of the glyph's URL, else the
// arrow entities when the glyph has no picture, else an IMG of the picture
// written to a new file of the session's cache; an IMG's alt names the
// button ("Previous year", ...).
std::string CalGlyphText(TQorCalGlyphs& Glyphs, TCalNavButton Button);

// Client script (the page author's) run on the calendar's browser events.
class TIWCalendarClientEvents {
public:
    TIWCalendarClientEvents() = default;
    virtual ~TIWCalendarClientEvents() = default;
    TIWCalendarClientEvents(const TIWCalendarClientEvents&) = delete;
    TIWCalendarClientEvents& operator=(const TIWCalendarClientEvents&) = delete;

    TStringList& NextYearClick() { return FNextYearClick; }
    const TStringList& NextYearClick() const { return FNextYearClick; }
    void SetNextYearClick(const TStringList& Value) { FNextYearClick.Assign(Value); }
    TStringList& NextMonthClick() { return FNextMonthClick; }
    const TStringList& NextMonthClick() const { return FNextMonthClick; }
    void SetNextMonthClick(const TStringList& Value) { FNextMonthClick.Assign(Value); }
    TStringList& PrevYearClick() { return FPrevYearClick; }
    const TStringList& PrevYearClick() const { return FPrevYearClick; }
    void SetPrevYearClick(const TStringList& Value) { FPrevYearClick.Assign(Value); }
    TStringList& PrevMonthClick() { return FPrevMonthClick; }
    const TStringList& PrevMonthClick() const { return FPrevMonthClick; }
    void SetPrevMonthClick(const TStringList& Value) { FPrevMonthClick.Assign(Value); }
    TStringList& DateClick() { return FDateClick; }
    const TStringList& DateClick() const { return FDateClick; }
    void SetDateClick(const TStringList& Value) { FDateClick.Assign(Value); }

    // Copies the lists of this class from Source.
    virtual void Assign(const TIWCalendarClientEvents& Source);
    // For design tools: the call a script property stands for, e.g.
    // "DateClick(s); // s=New date"; "" for another name.
    virtual std::string GetJSFunction(std::string_view PropertyName) const;

private:
    TStringList FNextYearClick, FNextMonthClick, FPrevYearClick, FPrevMonthClick, FDateClick;
};

// The calendar's scripts and those of the picker's edit.
class TIWDatePickerClientEvents : public TIWCalendarClientEvents {
public:
    TStringList& OnEnter() { return FOnEnter; }
    const TStringList& OnEnter() const { return FOnEnter; }
    void SetOnEnter(const TStringList& Value) { FOnEnter.Assign(Value); }
    TStringList& OnExit() { return FOnExit; }
    const TStringList& OnExit() const { return FOnExit; }
    void SetOnExit(const TStringList& Value) { FOnExit.Assign(Value); }

    void Assign(const TIWCalendarClientEvents& Source) override;
    std::string GetJSFunction(std::string_view PropertyName) const override;

private:
    TStringList FOnEnter, FOnExit;
};

// What the calendar and the picker's drop-down share: the date as three
// parts, the look of the month grid, the navigation buttons and the names.
class TQorCalendarBase : public TIWControl {
public:
    TQorCalendarBase();
    ~TQorCalendarBase() override;
    // The design view: header with the month and the arrows, weekday names,
    // day numbers on the day area, grid lines and border.
    void IWPaint() override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Change(FColor, Value); }
    TColor TodayColor() const { return FTodayColor; }
    void SetTodayColor(TColor Value) { Change(FTodayColor, Value); }
    TColor MonthColor() const { return FMonthColor; }
    void SetMonthColor(TColor Value) { Change(FMonthColor, Value); }
    TColor MonthTextColor() const { return FMonthTextColor; }
    void SetMonthTextColor(TColor Value) { Change(FMonthTextColor, Value); }
    // Text colour of a day under the mouse; stored only.
    TColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TColor Value) { FHoverColor = Value; }
    TColor WeekendColor() const { return FWeekendColor; }
    void SetWeekendColor(TColor Value) { Change(FWeekendColor, Value); }
    TColor WeekendTextColor() const { return FWeekendTextColor; }
    void SetWeekendTextColor(TColor Value) { Change(FWeekendTextColor, Value); }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { Change(FBorderWidth, Value); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { Change(FBorderColor, Value); }
    // Stored only.
    bool BorderCollapse() const { return FBorderCollapse; }
    void SetBorderCollapse(bool Value) { FBorderCollapse = Value; }
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value) { Change(FGridLineWidth, Value); }
    TColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor Value) { Change(FGridLineColor, Value); }
    // The day area's gradient, used only when both colours are set.
    TColor GradientStartColor() const { return FGradientStartColor; }
    void SetGradientStartColor(TColor Value) { Change(FGradientStartColor, Value); }
    TColor GradientEndColor() const { return FGradientEndColor; }
    void SetGradientEndColor(TColor Value) { Change(FGradientEndColor, Value); }
    TQorGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TQorGradientDirection Value) { Change(FGradientDirection, Value); }
    // The header's gradient, used only when both colours are set.
    TColor MonthGradientStartColor() const { return FMonthGradientStartColor; }
    void SetMonthGradientStartColor(TColor Value) { Change(FMonthGradientStartColor, Value); }
    TColor MonthGradientEndColor() const { return FMonthGradientEndColor; }
    void SetMonthGradientEndColor(TColor Value) { Change(FMonthGradientEndColor, Value); }
    TQorGradientDirection MonthGradientDirection() const { return FMonthGradientDirection; }
    void SetMonthGradientDirection(TQorGradientDirection Value) { Change(FMonthGradientDirection, Value); }
    // A change of the picture invalidates the control.
    TIPicture& BackgroundImage() { return FBackgroundImage; }
    void SetBackgroundImage(const TIPicture& Value) { CopyPicture(FBackgroundImage, Value); }
    // Wins over BackgroundImage.
    const std::string& BackgroundImageURL() const { return FBackgroundImageURL; }
    void SetBackgroundImageURL(std::string Value) { Change(FBackgroundImageURL, std::move(Value)); }

    bool ShowPrevYear() const { return FShowPrevYear; }
    void SetShowPrevYear(bool Value) { Change(FShowPrevYear, Value); }
    bool ShowPrevMonth() const { return FShowPrevMonth; }
    void SetShowPrevMonth(bool Value) { Change(FShowPrevMonth, Value); }
    bool ShowNextMonth() const { return FShowNextMonth; }
    void SetShowNextMonth(bool Value) { Change(FShowNextMonth, Value); }
    bool ShowNextYear() const { return FShowNextYear; }
    void SetShowNextYear(bool Value) { Change(FShowNextYear, Value); }
    // Tool tips of the navigation buttons (plain text); stored only.
    const std::string& HintPrevYear() const { return FHintPrevYear; }
    void SetHintPrevYear(std::string Value) { FHintPrevYear = std::move(Value); }
    const std::string& HintPrevMonth() const { return FHintPrevMonth; }
    void SetHintPrevMonth(std::string Value) { FHintPrevMonth = std::move(Value); }
    const std::string& HintNextMonth() const { return FHintNextMonth; }
    void SetHintNextMonth(std::string Value) { FHintNextMonth = std::move(Value); }
    const std::string& HintNextYear() const { return FHintNextYear; }
    void SetHintNextYear(std::string Value) { FHintNextYear = std::move(Value); }

    // The date. Day is taken only from the lowest day (see MinDay) to the
    // last day of the month held at that moment, Month only from 1 to 12;
    // both invalidate the control either way. Year takes any value.
    int Day() const { return FDay; }
    void SetDay(int Value);
    int Month() const { return FMonth; }
    void SetMonth(int Value);
    int Year() const { return FYear; }
    void SetYear(int Value);
    // The date of Year, Month and Day; raises EConvertError when they name
    // no date (a Month or Year set after a Day the new month lacks).
    virtual TDateTime Date() const;
    // Sets Day 1, Year, Month, then Day, so that the day test runs against
    // the new month.
    void SetDate(TDateTime Value);

    // First column of the week: 1 = Sunday ... 7 = Saturday; another value
    // raises "StartDay must be between 1 and 7.".
    int StartDay() const { return FStartDay; }
    void SetStartDay(int Value);

    // Weekday names, Sunday first, and month names, January first; a short
    // list is completed with the defaults when the control renders.
    TStringList& NameOfDays() { return FNameOfDays; }
    void SetNameOfDays(const TStringList& Value);
    TStringList& NameOfMonths() { return FNameOfMonths; }
    void SetNameOfMonths(const TStringList& Value);
    // Appends the default weekday or month names (the session's).
    void SetDefaultDayNames() { AddDefaultDayNames(FNameOfDays); }
    void SetDefaultMonthNames() { AddDefaultMonthNames(FNameOfMonths); }

    TQorCalGlyphs& Glyphs() { return FGlyphs; }
    void SetGlyphs(TQorCalGlyphs& Value) { FGlyphs.Assign(Value); }

    // Full submits of the navigation buttons, with the date one step on
    // from the held one (the calendar's: from the one just posted).
    TQorCalendarClickEvent OnPrevMonth, OnNextMonth, OnPrevYear, OnNextYear;

    // Handlers of the navigation callbacks HTMLName + ".DoOnAsyncNextMonth"
    // and so on.
    virtual void DoOnAsyncNextMonth(TStringList& EventParams) = 0;
    virtual void DoOnAsyncPrevMonth(TStringList& EventParams) = 0;
    virtual void DoOnAsyncNextYear(TStringList& EventParams) = 0;
    virtual void DoOnAsyncPrevYear(TStringList& EventParams) = 0;

protected:
    template <class T, class V>
    void Change(T& Field, V&& Value) {
        Field = std::forward<V>(Value);
        Invalidate();
    }
    // The lowest Day the setter takes: 1, or 0 where Day 0 means no date.
    virtual int MinDay() const { return 1; }

    // Placeholders both templates fill alike: the control's name, the
    // selected date, the names, the glyphs and the hints.
    void AddCommonTemplateValues(TTemplateValues& Values);
    // "BACKGROUND=..." of BackgroundImageURL, else of the picture written to
    // a new file of the session's cache; "" without either.
    std::string BackgroundAttribute() const;
    bool HasBackgroundImage() const { return !FBackgroundImageURL.empty() || !FBackgroundImage.Empty(); }
    bool HasGradient() const { return FGradientStartColor != clNone && FGradientEndColor != clNone; }
    bool HasMonthGradient() const { return FMonthGradientStartColor != clNone && FMonthGradientEndColor != clNone; }
    // A(Event): the callback request of the template's scripts.
    std::string AsyncRequest(std::string_view Event) const;
    // The navigation commands "Prev", "Next", "PrevY" and "NextY" (compared
    // with regard to case) fire their events; false for another parameter.
    bool SubmitNavigation(const std::string& Command);
    // Registers the four navigation callbacks, whether or not their events
    // are assigned, and fills "<#PREVMONTHCALL>" and its kin: A(Event) for
    // a callback whose event is assigned, then the full submit when its
    // event is.
    void AddNavigationCalls(TIWBaseHTMLComponentContext& AContext, TTemplateValues& Values, bool AsyncPrevMonth,
                            bool AsyncNextMonth, bool AsyncPrevYear, bool AsyncNextYear);

    int FDay = 1, FMonth = 1, FYear = 2000;

private:
    TColor FColor = clWhite;
    TColor FTodayColor = clRed;
    TColor FMonthColor = clInfoBk;
    TColor FMonthTextColor = clBlack;
    TColor FHoverColor = clLime;
    TColor FWeekendColor = clNone;
    TColor FWeekendTextColor = clBlack;
    int FBorderWidth = 1;
    TColor FBorderColor = clSilver;
    bool FBorderCollapse = true;
    int FGridLineWidth = 0;
    TColor FGridLineColor = clSilver;
    TColor FGradientStartColor = clNone, FGradientEndColor = clNone;
    TQorGradientDirection FGradientDirection = gdHorizontal;
    TColor FMonthGradientStartColor = clNone, FMonthGradientEndColor = clNone;
    TQorGradientDirection FMonthGradientDirection = gdHorizontal;
    TIPicture FBackgroundImage;
    std::string FBackgroundImageURL;
    bool FShowPrevYear = true, FShowPrevMonth = true, FShowNextMonth = true, FShowNextYear = true;
    std::string FHintPrevYear, FHintPrevMonth, FHintNextMonth, FHintNextYear;
    int FStartDay = 1;
    TStringList FNameOfDays, FNameOfMonths;
    TQorCalGlyphs FGlyphs;
};

// A month calendar that stays open on the page (200 by 200 pixels). The
// hidden input holds day "/" 0-based month "/" year; a day click submits
// that text, the navigation buttons "Prev", "Next", "PrevY" and "NextY".
class TQorCalendar : public TQorCalendarBase {
public:
    TQorCalendar();

    bool TodayBorder() const { return FTodayBorder; }
    void SetTodayBorder(bool Value) { Change(FTodayBorder, Value); }
    TColor TodayBorderColor() const { return FTodayBorderColor; }
    void SetTodayBorderColor(TColor Value) { Change(FTodayBorderColor, Value); }

    TIWCalendarClientEvents& ClientEvents() { return FClientEvents; }
    void SetClientEvents(const TIWCalendarClientEvents& Value) { FClientEvents.Assign(Value); }

    // Full submit of a day click.
    TQorCalendarClickEvent OnClick;
    // Callbacks of the navigation buttons with the date now shown. The
    // asynchronous day click is the framework's OnAsyncClick.
    TIWAsyncCalenDarClickEvent OnAsyncNextMonth, OnAsyncPrevMonth, OnAsyncNextYear, OnAsyncPrevYear;

    // Reads the hidden input's text: day "/" 0-based month "/" year, a day
    // past the month's end lowered to its last day. Sets Day, Month and
    // Year and answers the date; any other text raises and changes nothing.
    TDateTime ParseDateValue(std::string_view Text);

    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;

    void DoOnAsyncNextMonth(TStringList& EventParams) override;
    void DoOnAsyncPrevMonth(TStringList& EventParams) override;
    void DoOnAsyncNextYear(TStringList& EventParams) override;
    void DoOnAsyncPrevYear(TStringList& EventParams) override;

private:
    // The hidden input's text of the held date.
    std::string HiddenText() const;

    bool FTodayBorder = false;
    TColor FTodayBorderColor = clSilver;
    TIWCalendarClientEvents FClientEvents;
};

enum TQorDatePickerFormat { dfEU, dfUS };
enum TQorDateSeparator { dsMinus, dsPoint, dsSlash };
enum TQorDisabledAppearance { daLabel, daGrayed };

// A date edit with a button that drops down a month calendar (150 by 24
// pixels). The hidden input holds the date text: day, separator, month,
// separator, year (month first with dfUS), without leading zeros.
class TQorCustomDatePicker : public TQorCalendarBase {
public:
    TQorCustomDatePicker();
    // The design view (see the calendars' design file).
    void IWPaint() override;

    // Day 0 or the zero date (30 December 1899) mean no date; Date is then 0.
    TDateTime Date() const override;
    // The last posted text.
    const std::string& EditText() const { return FEditText; }

    TQorDatePickerFormat DateFormat() const { return FDateFormat; }
    void SetDateFormat(TQorDatePickerFormat Value) { Change(FDateFormat, Value); }
    TQorDateSeparator DateSep() const { return FDateSep; }
    void SetDateSep(TQorDateSeparator Value) { Change(FDateSep, Value); }
    char SeparatorChar() const;
    // An empty or zero date is taken as today.
    bool NullIsToday() const { return FNullIsToday; }
    void SetNullIsToday(bool Value) { Change(FNullIsToday, Value); }
    bool Editable() const { return FEditable; }
    void SetEditable(bool Value) { Change(FEditable, Value); }
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value) { Change(FEditorEnabled, Value); }
    TQorDisabledAppearance DisabledAppearance() const { return FDisabledAppearance; }
    void SetDisabledAppearance(TQorDisabledAppearance Value) { Change(FDisabledAppearance, Value); }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { Change(FFlat, Value); }
    // Background of the edit, and while it has the focus; clNone for none.
    TColor BGColor() const { return FBGColor; }
    void SetBGColor(TColor Value) { Change(FBGColor, Value); }
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor Value) { Change(FFocusColor, Value); }
    // 0 to 100 per cent; another value raises
    // "Transparency must be between 0 and 100.".
    int Transparency() const { return FTransparency; }
    void SetTransparency(int Value);
    // A picture shown in place of the drop-down button.
    TIPicture& DropDownImage() { return FDropDownImage; }
    void SetDropDownImage(const TIPicture& Value) { CopyPicture(FDropDownImage, Value); }
    const std::string& DropDownImageURL() const { return FDropDownImageURL; }
    void SetDropDownImageURL(std::string Value) { Change(FDropDownImageURL, std::move(Value)); }
    // Size of the drop-down in pixels; stored only.
    int CalendarWidth() const { return FCalendarWidth; }
    void SetCalendarWidth(int Value) { FCalendarWidth = Value; }
    int CalendarHeight() const { return FCalendarHeight; }
    void SetCalendarHeight(int Value) { FCalendarHeight = Value; }
    // Font of the drop-down; Font is the edit's.
    TIWFont& CalendarFont() { return FCalendarFont; }
    void SetCalendarFont(const TIWFont& Value) { FCalendarFont.Assign(Value); }
    // -1 leaves the edit out of the page's tab indexes.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { Change(FTabOrder, Value); }
    TIWDatePickerClientEvents& ClientEvents() { return FClientEvents; }
    void SetClientEvents(const TIWCalendarClientEvents& Value) { FClientEvents.Assign(Value); }

    // The month (1 to 12) and year the drop-down shows as the server knows
    // them: the date's when created, then moved by the navigation callbacks.
    int ShownMonth() const { return FShownMonth; }
    int ShownYear() const { return FShownYear; }

    // The date text of the held date ("30/12/1899" for the zero date).
    std::string DateText() const;
    // The edit's text of the held date: the date text, "" for no date.
    std::string ShownText() const;
    // Reads a date text in the picker's order and separator (the year as
    // written); sets Day, Month and Year and answers the date. A text that
    // names no date raises and changes nothing.
    TDateTime ParsePickerDate(std::string_view Text);

    // Full submit of a day pick.
    TQorCalendarClickEvent OnClick;
    // The picker's own callbacks (not the framework's click).
    TIWAsyncEvent OnAsyncClick, OnAsyncChange, OnAsyncEnter, OnAsyncExit;
    TIWAsyncDatePickerClickEvent OnAsyncNextMonth, OnAsyncPrevMonth, OnAsyncNextYear, OnAsyncPrevYear;

    // The posted text: empty for no date (today with NullIsToday); else the
    // date text, a two-digit year read as 2000 onwards. A text that names no
    // date raises and changes nothing.
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;

    void DoOnAsyncClick(TStringList& EventParams);
    void DoOnAsyncChange(TStringList& EventParams);
    void DoOnAsyncEnter(TStringList& EventParams);
    void DoOnAsyncExit(TStringList& EventParams);
    void DoOnAsyncNextMonth(TStringList& EventParams) override;
    void DoOnAsyncPrevMonth(TStringList& EventParams) override;
    void DoOnAsyncNextYear(TStringList& EventParams) override;
    void DoOnAsyncPrevYear(TStringList& EventParams) override;

protected:
    int MinDay() const override { return 0; }
    // A stored text that names no date: the picker holds no date and shows
    // the text as it stands, and that text posted back changes nothing.
    void ShowUnreadText(std::string Text) { FUnreadText = std::move(Text); }

private:
    void ApplyNullIsToday();
    void TakeText(const std::string& AValue);
    // Reads the three parts of a date text in the picker's order; false
    // without two separators or with a part that is no whole number.
    bool ReadParts(std::string_view Text, int& Year, int& Month, int& Day) const;
    void StepShown(int Months);
    TTemplateValues PopupTemplateValues(TIWBaseHTMLComponentContext& AContext);

    std::string FEditText;
    std::string FUnreadText;
    TQorDatePickerFormat FDateFormat = dfEU;
    TQorDateSeparator FDateSep = dsSlash;
    bool FNullIsToday = false;
    bool FEditable = true;
    bool FEditorEnabled = true;
    TQorDisabledAppearance FDisabledAppearance = daLabel;
    bool FFlat = false;
    TColor FBGColor = clNone;
    TColor FFocusColor = clNone;
    int FTransparency = 0;
    TIPicture FDropDownImage;
    std::string FDropDownImageURL;
    int FCalendarWidth = 285;
    int FCalendarHeight = 200;
    TIWFont FCalendarFont;
    int FTabOrder = -1;
    TIWDatePickerClientEvents FClientEvents;
    int FShownMonth = 1, FShownYear = 2000;
};

class TQorDatePicker : public TQorCustomDatePicker {};

// Order of the date selector's lists.
enum TQorDatePresentation { dpYearMonthDay, dpDayMonthYear, dpMonthDayYear, dpYearDayMonth };

// Client script (the page author's) run when a list of the selector changes.
class TIWDSClientEvents {
public:
    TIWDSClientEvents() = default;
    TIWDSClientEvents(const TIWDSClientEvents&) = delete;
    TIWDSClientEvents& operator=(const TIWDSClientEvents&) = delete;

    TStringList& DayChange() { return FDayChange; }
    const TStringList& DayChange() const { return FDayChange; }
    void SetDayChange(const TStringList& Value) { FDayChange.Assign(Value); }
    TStringList& MonthChange() { return FMonthChange; }
    const TStringList& MonthChange() const { return FMonthChange; }
    void SetMonthChange(const TStringList& Value) { FMonthChange.Assign(Value); }
    TStringList& YearChange() { return FYearChange; }
    const TStringList& YearChange() const { return FYearChange; }
    void SetYearChange(const TStringList& Value) { FYearChange.Assign(Value); }

    void Assign(const TIWDSClientEvents& Source);
    // The name followed by "(ctrl)".
    static std::string GetJSFunction(std::string_view PropertyName) { return std::string(PropertyName) + "(ctrl)"; }

private:
    TStringList FDayChange, FMonthChange, FYearChange;
};

// A date chosen from three lists: year, month by name and day (208 by 24
// pixels). The browser keeps the day list to the month's length; the hidden
// input holds day "/" month "/" year. Every list change calls back.
class TQorDateSelector : public TIWControl {
public:
    TQorDateSelector();
    // The design view (see the calendars' design file).
    void IWPaint() override;

    // Day is taken only from 1 to the last day of the month held at that
    // moment, Month only from 1 to 12; both invalidate either way.
    int Day() const { return FDay; }
    void SetDay(int Value);
    int Month() const { return FMonth; }
    void SetMonth(int Value);
    int Year() const { return FYear; }
    void SetYear(int Value) { Change(FYear, Value); }
    TDateTime Date() const { return EncodeDate(FYear, FMonth, FDay); }
    void SetDate(TDateTime Value);

    // The year list's range, both ends included; stored only.
    int YearFrom() const { return FYearFrom; }
    void SetYearFrom(int Value) { FYearFrom = Value; }
    int YearTo() const { return FYearTo; }
    void SetYearTo(int Value) { FYearTo = Value; }
    TQorDatePresentation Style() const { return FStyle; }
    void SetStyle(TQorDatePresentation Value) { Change(FStyle, Value); }
    // A hidden day or year list is still rendered, hidden.
    bool ShowDay() const { return FShowDay; }
    void SetShowDay(bool Value) { Change(FShowDay, Value); }
    bool ShowYear() const { return FShowYear; }
    void SetShowYear(bool Value) { Change(FShowYear, Value); }
    TColor BGColor() const { return FBGColor; }
    void SetBGColor(TColor Value) { Change(FBGColor, Value); }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { Change(FTabOrder, Value); }
    TStringList& NameOfMonths() { return FNameOfMonths; }
    void SetNameOfMonths(const TStringList& Value);
    TIWDSClientEvents& ClientEvents() { return FClientEvents; }

    TIWAsyncEvent OnAsyncYearChange, OnAsyncMonthChange, OnAsyncDayChange;

    // Day "/" month "/" year; any other text raises and changes nothing.
    void SetValue(const std::string& AValue) override;
    // The inherited submit, then the parameter as a date text: one without
    // two "/" or whose year is no whole number is ignored, one that names no
    // day raises.
    void Submit(const std::string& AValue) override;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;

    void DoOnAsyncYearChange(TStringList& EventParams);
    void DoOnAsyncMonthChange(TStringList& EventParams);
    void DoOnAsyncDayChange(TStringList& EventParams);

private:
    template <class T, class V>
    void Change(T& Field, V&& Value) {
        Field = std::forward<V>(Value);
        Invalidate();
    }
    // Reads a posted text; raises for one that names no date.
    TDateTime ReadPosted(std::string_view Text) const;
    std::string HiddenText() const;
    std::string PageScript() const;
    std::string ListStyle() const;

    int FDay = 1, FMonth = 1, FYear = 2000;
    int FYearFrom = 2000, FYearTo = 2005;
    TQorDatePresentation FStyle = dpYearMonthDay;
    bool FShowDay = true, FShowYear = true;
    TColor FBGColor = clNone;
    int FTabOrder = -1;
    TStringList FNameOfMonths;
    TIWDSClientEvents FClientEvents;
};

}  // namespace qor
