/*
 * Builds a page of calendars and date inputs and draws the calendars' navigation arrows in code.
 * Helpers at the top produce the arrow pictures and apply the settings the calendars have in
 * common, so the constructor adds just what sets each one apart. The first calendar is the one
 * with a click handler: it writes the clicked date into a label, which the create handler has
 * already filled with the calendar's stored date.
 */
#include "demo/Calendars.h"

#include <cmath>
#include <string>

#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"

namespace qor {

namespace {

// The two sizes depend on each other. An arrow is half the height, rounded down, plus one column
// wide, so two arrows take 12 of the 14 columns. A height of 15 would need 16 columns, and drawing
// would start at column -1, outside the picture. An odd height also keeps the triangle even above
// and below its middle row.
constexpr int kGlyphWidth = 14;
constexpr int kGlyphHeight = 11;

// A navigation glyph: one or two solid triangles pointing left or right, on
// a transparent ground, as a PNG picture.
void DrawGlyph(TIPicture& Picture, bool pointsRight, bool twice, TColor Color) {
    TRasterImage image(kGlyphWidth, kGlyphHeight);
    const int tip = kGlyphHeight / 2;
    const int arrows = twice ? 2 : 1;
    const int arrowWidth = tip + 1;
    // Centres the arrows: one arrow starts at column 4 and covers 4 to 9, two start at column 1
    // and cover 1 to 12.
    const int start = (kGlyphWidth - arrows * arrowWidth) / 2;
    for (int a = 0; a < arrows; ++a)
        for (int y = 0; y < kGlyphHeight; ++y) {
            // Columns of the triangle at this row: widest in the middle.
            const int span = tip - std::abs(y - tip);
            // The span counts from zero, so row 0 draws one pixel, the middle row 5 draws six, and
            // row 10 is back to one.
            for (int i = 0; i <= span; ++i) {
                // Pointing right, the flat side stands at the arrow's first column and the rows
                // grow rightwards. Pointing left, the same rows are mirrored, starting from the
                // arrow's last column.
                const int x = start + a * arrowWidth + (pointsRight ? i : tip - i);
                std::uint8_t* p = image.Pixel(x, y);
                p[0] = static_cast<std::uint8_t>(GetRValue(Color));
                p[1] = static_cast<std::uint8_t>(GetGValue(Color));
                p[2] = static_cast<std::uint8_t>(GetBValue(Color));
                // Full opacity is set just for the pixels of a triangle; the rest of the picture
                // is not written and stays as the new image made it.
                p[3] = 255;
            }
        }
    // The image is encoded as PNG in memory and loaded from there, so no file is involved. The
    // stream is local and ends with this function.
    TStringStream stream(EncodePng(image));
    Picture.LoadFromStream(&stream);
}

// Double arrows step by a year and single ones by a month. The second calendar is not passed
// through here and keeps the glyphs it was created with.
void DrawGlyphs(TQorCalGlyphs& Glyphs, TColor Color) {
    DrawGlyph(Glyphs.PrevYear(), false, true, Color);
    DrawGlyph(Glyphs.PrevMonth(), false, false, Color);
    DrawGlyph(Glyphs.NextMonth(), true, false, Color);
    DrawGlyph(Glyphs.NextYear(), true, true, Color);
}

// What the three calendars share: the stored date, the week from Sunday,
// English names and the navigation hints.
void SetUpCalendar(TQorCalendar& C, int Left) {
    // The three calls pass 264, 480 and 696, which leaves 16 pixels between calendars 200 wide.
    C.SetBounds(Left, 240, 200, 200);
    // The day goes to 1 first so that the date stays valid while year and month change; a current
    // day of 31 would not exist in February. The real day follows last, giving 6 February 2008.
    C.SetDay(1);
    C.SetYear(2008);
    C.SetMonth(2);
    C.SetDay(6);
    C.SetStartDay(1);
    // One name per line, and the order matters: the days begin with Sunday and the months with
    // January.
    C.NameOfDays().SetText("Sun\nMon\nTue\nWed\nThu\nFri\nSat");
    C.NameOfMonths().SetText(
        "January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\nNovember\nDecember");
    C.SetHintNextMonth("Next Month");
    C.SetHintNextYear("Next Year");
    C.SetHintPrevMonth("Previous Month");
    C.SetHintPrevYear("Previous Year");
    C.Font().SetFontName("Verdana");
    C.Font().SetSize(8);
}

TIWLabel* Label(TIWAppForm& Form, const char* Name, int Left, int Top, int Width, const char* Caption) {
    TIWLabel* label = Form.CreateComponent<TIWLabel>(Name);
    label->SetBounds(Left, Top, Width, 18);
    label->SetCaption(Caption);
    return label;
}

}  // namespace

TformCalendars::TformCalendars() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    IWLabel1 = Label(*this, "IWLabel1", 264, 110, 500, "QVO Web calendar and datepicker controls");
    // The helper makes labels 18 pixels high, too low for this larger heading.
    IWLabel1->SetHeight(24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel2 = Label(*this, "IWLabel2", 264, 145, 500, "The web calendar control properties such as");
    IWLabel3 = Label(*this, "IWLabel3", 264, 163, 500, "date, color, size can be set at design time and");
    IWLabel4 =
        Label(*this, "IWLabel4", 264, 181, 500, "the appropriate runtime client-side JavaScript code is generated.");

    QorCalendar1 = CreateComponent<TQorCalendar>("QorCalendar1");
    SetUpCalendar(*QorCalendar1, 264);
    QorCalendar1->SetBorderColor(clBlack);
    QorCalendar1->SetHoverColor(clHotLight);
    QorCalendar1->SetMonthColor(clSkyBlue);
    QorCalendar1->SetWeekendColor(RGB(0xF5, 0xDC, 0x8D));
    DrawGlyphs(QorCalendar1->Glyphs(), clNavy);
    // The handler receives the clicked date as an argument, so it does not have to read it back
    // from the calendar.
    QorCalendar1->OnClick = [this](TIWControl& S, TDateTime D) { QorCalendar1Click(S, D); };

    QorCalendar2 = CreateComponent<TQorCalendar>("QorCalendar2");
    SetUpCalendar(*QorCalendar2, 480);
    QorCalendar2->SetBorderColor(clSilver);
    QorCalendar2->SetMonthGradientStartColor(clWhite);
    QorCalendar2->SetMonthGradientEndColor(clSilver);
    QorCalendar2->SetMonthGradientDirection(gdVertical);
    QorCalendar2->SetMonthTextColor(clMaroon);
    QorCalendar2->SetHoverColor(clLime);
    QorCalendar2->SetTodayColor(clRed);
    QorCalendar2->SetWeekendTextColor(RGB(0x00, 0x80, 0x40));

    QorCalendar3 = CreateComponent<TQorCalendar>("QorCalendar3");
    SetUpCalendar(*QorCalendar3, 696);
    QorCalendar3->SetGradientStartColor(RGB(0xE1, 0xDC, 0xB5));
    QorCalendar3->SetGradientEndColor(RGB(0xFB, 0xFD, 0xD9));
    QorCalendar3->SetGradientDirection(gdVertical);
    QorCalendar3->SetGridLineWidth(1);
    QorCalendar3->SetGridLineColor(RGB(0xE5, 0xE5, 0xE5));
    QorCalendar3->SetMonthGradientStartColor(clSilver);
    QorCalendar3->SetMonthGradientEndColor(clGray);
    QorCalendar3->SetMonthGradientDirection(gdVertical);
    QorCalendar3->SetHoverColor(clBlue);
    QorCalendar3->SetWeekendTextColor(clRed);
    DrawGlyphs(QorCalendar3->Glyphs(), clMaroon);

    IWLabel5 = Label(*this, "IWLabel5", 264, 508, 110, "Datepicker :");
    IWLabel6 = Label(*this, "IWLabel6", 264, 548, 110, "Date selector :");
    IWLabel7 = Label(*this, "IWLabel7", 264, 588, 110, "Dateselector :");

    // The picker comes first in the page, as it stands above the selectors.
    QorDatePicker1 = CreateComponent<TQorDatePicker>("QorDatePicker1");
    QorDatePicker1->SetBounds(380, 504, 150, 24);
    QorDatePicker1->SetDateFormat(dfEU);
    QorDatePicker1->SetDateSep(dsSlash);
    QorDatePicker1->SetDate(EncodeDate(2008, 2, 6));
    QorDatePicker1->SetCalendarWidth(285);
    QorDatePicker1->SetCalendarHeight(200);
    QorDatePicker1->SetHoverColor(clBlue);
    QorDatePicker1->SetTodayColor(clRed);
    QorDatePicker1->SetNullIsToday(false);
    QorDatePicker1->CalendarFont().SetFontName("Verdana");
    QorDatePicker1->CalendarFont().SetSize(8);
    QorDatePicker1->SetHintNextMonth("Next Month");
    QorDatePicker1->SetHintNextYear("Next Year");
    QorDatePicker1->SetHintPrevMonth("Previous Month");
    QorDatePicker1->SetHintPrevYear("Previous Year");

    QorDateSelector1 = CreateComponent<TQorDateSelector>("QorDateSelector1");
    QorDateSelector1->SetBounds(380, 544, 208, 24);
    QorDateSelector1->SetStyle(dpDayMonthYear);
    QorDateSelector2 = CreateComponent<TQorDateSelector>("QorDateSelector2");
    QorDateSelector2->SetBounds(380, 584, 208, 24);
    QorDateSelector2->SetStyle(dpMonthDayYear);
    // The selectors differ in position and in the order of their parts; what they share is set
    // here once. The year range comes before the date, and 2008 lies within it.
    for (TQorDateSelector* S : {QorDateSelector1, QorDateSelector2}) {
        S->SetYearFrom(2003);
        S->SetYearTo(2012);
        S->SetDate(EncodeDate(2008, 1, 1));
        S->SetShowDay(true);
        S->SetShowYear(true);
    }

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // Its stored caption is replaced when the page is created.
    IWLabel8 = Label(*this, "IWLabel8", 380, 458, 200, "\"selected date\"");
    IWLabel8->Font().SetBold(true);
    IWLabel9 = Label(*this, "IWLabel9", 264, 215, 200, "Calendar :");
    IWLabel10 = Label(*this, "IWLabel10", 264, 458, 110, "OnClick event :");

    // Messages about a posted date name the control as the page labels it;
    // the three calendars stand under one label, left to right.
    NameByLabel(*QorCalendar1, *IWLabel9);
    QorCalendar2->SetFieldLabel("Second calendar");
    QorCalendar3->SetFieldLabel("Third calendar");
    NameByLabel(*QorDatePicker1, *IWLabel5);
    NameByLabel(*QorDateSelector1, *IWLabel6);
    NameByLabel(*QorDateSelector2, *IWLabel7);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformCalendars::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    // Shows the stored date, 6 February 2008 unless it was changed before, so the label holds a
    // real date before the first click.
    IWLabel8->SetCaption(DateToStr(QorCalendar1->Date()));
}

void TformCalendars::QorCalendar1Click(TIWControl&, TDateTime ADate) { IWLabel8->SetCaption(DateToStr(ADate)); }

void CalendarsInitialization() { RegisterDemoPage("TformCalendars", TIWAppFormClass::Of<TformCalendars>()); }

}  // namespace qor
