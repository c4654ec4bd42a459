// The calendars' design view on the design canvas; served pages never come
// here.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/input/Calendar.h"
#include "controls/input/DateParts.h"
#include "platform/graphics/PaintCanvas.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace qor {
namespace {

// Header, weekday row and six weeks.
constexpr int kCalendarRows = 8;
// Both gradient fills, header and day area, are drawn with this many steps.
constexpr int kGradientSteps = 80;

// Width of the drop-down and "..." buttons.
constexpr int kCalendarButtonWidth = 18;

// A sunken edit box, as the system draws one.
void SunkenBox(TPaintCanvas& c, const TRect& r, TColor fill) {
    // The fill covers the whole of r, so the frame has to be drawn after it or it would be painted
    // over.
    c.Brush = {fill, TBrushStyle::bsSolid};
    c.FillRect(r);
    c.SunkenFrame(r);
}

}  // namespace

// Draws the edit with its button. A disabled picker whose appearance is not daGrayed gets neither
// frame nor button, just the filled box and the text. Without a canvas nothing is drawn.
void TQorCustomDatePicker::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const bool frame = Enabled() || DisabledAppearance() == daGrayed;
    const TRect box = Rect(0, 0, Width(), Height());
    const TColor fill = BGColor() == clNone ? clWhite : BGColor();
    if (frame && !Flat()) {
        SunkenBox(c, box, fill);
    } else {
        c.Brush = {fill, TBrushStyle::bsSolid};
        c.Pen = {clBlack, 1, TPenStyle::psSolid};
        if (frame)
            c.Rectangle(box);
        else
            c.FillRect(box);
    }
    // A zero date leaves the box empty. The text is centred by height: 24 high with text of 14
    // puts it 5 from the top.
    if (Date() != 0) c.TextRect(box, 3, (Height() - c.TextHeight(DateText())) / 2, DateText());
    if (frame) {
        // The button keeps 2 pixels clear of the edges: at a width of 150 it runs from 130 to 148.
        const TRect button = Rect(Width() - kCalendarButtonWidth - 2, 2, Width() - 2, Height() - 2);
        c.ButtonFace(button);
        c.Font.SetColor(clBtnText);
        DesignTextCentered(button, "...");
    }
}

void TQorDateSelector::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    c.Brush = {BGColor() == clNone ? clWhite : BGColor(), TBrushStyle::bsSolid};
    c.FillRect(Rect(0, 0, Width(), Height()));
    const std::string year = std::to_string(Year()), day = std::to_string(Day());
    // The clamp keeps the index within the twelve names: month 0 reads as January and 13 as
    // December.
    const std::string month = CurrentFormatSettings().LongMonthNames[std::clamp(Month(), 1, 12) - 1];
    std::vector<std::string> boxes;
    switch (Style()) {
        case dpYearMonthDay:
            boxes = {year, month, day};
            break;
        case dpDayMonthYear:
            boxes = {day, month, year};
            break;
        case dpMonthDayYear:
            boxes = {month, day, year};
            break;
        case dpYearDayMonth:
            boxes = {year, day, month};
            break;
    }
    // Each box has a gap on both sides, inside an outer margin of one gap. A width of 150 gives
    // (150 - 4 - 8) / 3 = 46, so the boxes start at 2, 52 and 102 and the last ends at 148.
    const int gap = 2, boxW = (Width() - 2 * gap - 4 * gap) / 3;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int left = gap + int(i) * (boxW + 2 * gap);
        const TRect r = Rect(left, gap, left + boxW, Height() - gap);
        SunkenBox(c, r, clWhite);
        c.TextRect(r, r.Left + 3, (Height() - c.TextHeight(boxes[i])) / 2, boxes[i]);
        // In a narrow box the arrow takes at most half the width, so that some text stays visible:
        // a box of 30 gets 15, one of 46 the full 18.
        c.ArrowButton(
            Rect(r.Right - 2 - std::min(kCalendarButtonWidth, boxW / 2), r.Top + 2, r.Right - 2, r.Bottom - 2),
            TArrowKind::akDown);
    }
    c.FrameRect(Rect(0, 0, Width(), Height()), clGray);
}

// Paints from back to front: header, day area background, weekday names, days, grid, border. Later
// steps draw over earlier ones, so the order matters.
void TQorCalendarBase::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const int w = Width(), h = Height();
    // At least one pixel, however small the control. The division drops the remainder: a height of
    // 170 gives rows of 21, which leaves 2 pixels below the last row.
    const int rowH = std::max(1, h / kCalendarRows);
    const int colW = std::max(1, w / 7);
    // An unset or impossible year or month falls back to 2000 or January, so the name lookup and
    // EncodeDate below get valid parts.
    const int year = Year() > 0 ? Year() : 2000, month = Month() >= 1 && Month() <= 12 ? Month() : 1;

    // Header with the month and the navigation arrows.
    const TRect header = Rect(0, 0, w, rowH);
    // Both colours must be set; with just one of them the header is filled plainly.
    if (MonthGradientStartColor() != clNone && MonthGradientEndColor() != clNone)
        c.GradientFill(header, MonthGradientStartColor(), MonthGradientEndColor(), kGradientSteps,
                       MonthGradientDirection() == gdVertical);
    else {
        c.Brush = {MonthColor() == clNone ? clBtnFace : MonthColor(), TBrushStyle::bsSolid};
        c.FillRect(header);
    }
    TStringList months = NameOfMonths();
    if (months.Count() < 12) AddDefaultMonthNames(months);
    c.Font.SetColor(MonthTextColor() == clNone ? clBlack : MonthTextColor());
    DesignTextCentered(header, months[month - 1] + " " + std::to_string(year));
    const int arrowY = (rowH - c.TextHeight("<")) / 2;
    if (ShowPrevYear()) c.TextOut(2, arrowY, "<<");
    // The month arrow leaves room for the year arrow even when that one is hidden, so it does not
    // move.
    if (ShowPrevMonth()) c.TextOut(2 + c.TextWidth("<< "), arrowY, "<");
    if (ShowNextYear()) c.TextOut(w - 2 - c.TextWidth(">>"), arrowY, ">>");
    if (ShowNextMonth()) c.TextOut(w - 2 - c.TextWidth(">>") - c.TextWidth(" >"), arrowY, ">");

    // The day area.
    const TRect days = Rect(0, rowH, w, h);
    // A picture wins over a gradient, and a gradient over the plain colour.
    const TRasterImage* picture = BackgroundImage().Empty() ? nullptr : BackgroundImage().Picture();
    if (picture && !picture->Empty()) {
        c.StretchDraw(days, *picture);
    } else if (GradientStartColor() != clNone && GradientEndColor() != clNone) {
        c.GradientFill(days, GradientStartColor(), GradientEndColor(), kGradientSteps,
                       GradientDirection() == gdVertical);
    } else {
        c.Brush = {Color() == clNone ? clWhite : Color(), TBrushStyle::bsSolid};
        c.FillRect(days);
    }
    DesignFont(Font());
    TStringList names = NameOfDays();
    if (names.Count() < 7) AddDefaultDayNames(names);
    // The start day as an index from 0. StartDay 2 gives 1, so the columns show names 1 to 6 and
    // then name 0.
    const int first = (StartDay() >= 1 && StartDay() <= 7 ? StartDay() : 1) - 1;
    for (int i = 0; i < 7; ++i)
        DesignTextCentered(Rect(i * colW, rowH, (i + 1) * colW, 2 * rowH), names[(first + i) % 7]);

    const int shownDay = Day();
    // Empty cells before day 1. DayOfWeek counts from 1: a result of 7 with first 1 gives 12 % 7 =
    // 5. Adding 7 keeps the sum from going negative, as with a result of 1, which gives 6.
    const int lead = (DayOfWeek(EncodeDate(year, month, 1)) - 1 - first + 7) % 7;
    const auto* calendar = dynamic_cast<const TQorCalendar*>(this);
    for (int d = 1; d <= DaysInMonth(year, month); ++d) {
        const int cell = lead + d - 1;
        // Rows 0 and 1 hold header and weekday names. With lead 5, day 10 is cell 14: column 0,
        // row 4. The largest cell, 6 + 31 - 1 = 36, falls in row 7, the last one.
        const TRect r = Rect(cell % 7 * colW, (2 + cell / 7) * rowH, (cell % 7 + 1) * colW, (3 + cell / 7) * rowH);
        if (d == shownDay) {
            c.Brush = {TodayColor(), TBrushStyle::bsSolid};
            c.FillRect(r);
            if (calendar && calendar->TodayBorder()) c.FrameRect(r, calendar->TodayBorderColor());
        }
        DesignTextCentered(r, std::to_string(d));
    }
    if (GridLineWidth() > 0) {
        c.Pen = {GridLineColor(), GridLineWidth(), TPenStyle::psSolid};
        for (int i = 1; i < 7; ++i) {
            c.MoveTo(i * colW, rowH);
            c.LineTo(i * colW, h);
        }
        // Starts at 2, so the first line runs below the weekday names and none separates them from
        // the header.
        for (int j = 2; j < kCalendarRows; ++j) {
            c.MoveTo(0, j * rowH);
            c.LineTo(w, j * rowH);
        }
    }
    if (BorderWidth() > 0) {
        // Rectangle also fills with the current brush; a solid one would cover the finished
        // calendar.
        c.Brush.Style = TBrushStyle::bsClear;
        c.Pen = {BorderColor() == clNone ? clBlack : BorderColor(), BorderWidth(), TPenStyle::psSolid};
        c.Rectangle(0, 0, w, h);
    }
}

}  // namespace qor
