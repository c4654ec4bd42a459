/*
 * Does month and year arithmetic on plain integers and turns date text into checked dates. A
 * caller can cut a text with SplitDateText, read each piece with TryParseDatePart and pass the
 * numbers to CheckedDate, which encodes real days only. Nothing is kept between calls; default
 * names are read from the current format settings each time.
 */
#include "controls/input/DateParts.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWCompBase.h"

namespace qor {

namespace {

// A forged text may be long; messages show its start only.
constexpr std::size_t kShownTextLength = 40;

}  // namespace

int DaysOfMonth(int Month, int Year) { return DaysInMonth(Year, Month); }

void StepMonth(int& Month, int& Year, int Step) {
    // Counts months from year 0 in 64 bits, so a large year times 12 cannot overflow.
    const std::int64_t total = std::int64_t{Year} * kMonthsInYear + (Month - 1) + Step;
    // Division truncates toward zero, so a negative total is lowered by 11 first to round down: -1
    // gives year -1 and month 12.
    const std::int64_t year = total >= 0 ? total / kMonthsInYear : (total - (kMonthsInYear - 1)) / kMonthsInYear;
    Month = static_cast<int>(total - year * kMonthsInYear) + 1;
    Year = static_cast<int>(std::clamp<std::int64_t>(year, INT32_MIN, INT32_MAX));
}

// The inner max keeps the upper bound at 1 when the month is invalid and has 0 days, as std::clamp
// needs ordered bounds.
int ClampDay(int Day, int Month, int Year) { return std::clamp(Day, 1, std::max(1, DaysOfMonth(Month, Year))); }

bool IsValidDateParts(int Year, int Month, int Day) {
    return Year >= kMinDateYear && Year <= kMaxDateYear && Month >= 1 && Month <= kMonthsInYear && Day >= 1 &&
           Day <= DaysOfMonth(Month, Year);
}

TDateTime ShiftMonth(int Step, TDateTime Date) { return IncMonth(Date, Step); }

TDateTime ShiftYear(int Step, TDateTime Date) { return IncYear(Date, Step); }

bool SplitDateText(std::string_view Text, char Separator, std::array<std::string_view, 3>& Parts) {
    const std::size_t first = Text.find(Separator);
    if (first == std::string_view::npos) return false;
    const std::size_t second = Text.find(Separator, first + 1);
    if (second == std::string_view::npos) return false;
    // The parts are views into Text, so its characters must outlive them.
    Parts = {Text.substr(0, first), Text.substr(first + 1, second - first - 1), Text.substr(second + 1)};
    return true;
}

bool TryParseDatePart(std::string_view Text, int& Value) {
    if (Text.empty() || Text.size() > kMaxDatePartDigits) return false;
    int v = 0;
    for (const char c : Text) {
        if (c < '0' || c > '9') return false;
        // Cannot overflow: the length check caps the value at 99999.
        v = v * 10 + (c - '0');
    }
    Value = v;
    return true;
}

void RaiseInvalidDate(std::string_view Text) {
    std::string shown(Text.substr(0, kShownTextLength));
    if (Text.size() > kShownTextLength) shown += "...";
    throw EIWInvalidValue("'" + shown + "' is not a valid date");
}

TDateTime CheckedDate(int Year, int Month, int Day, std::string_view Text) {
    if (!IsValidDateParts(Year, Month, Day)) RaiseInvalidDate(Text);
    return EncodeDate(Year, Month, Day);
}

void AddDefaultDayNames(TStringList& List) {
    for (const std::string& name : CurrentFormatSettings().ShortDayNames) List.Add(name);
}

void AddDefaultMonthNames(TStringList& List) {
    for (const std::string& name : CurrentFormatSettings().LongMonthNames) List.Add(name);
}

void CompleteDayNames(TStringList& List) {
    // Names already present keep their places, so a list of 3 grows to 10.
    if (List.Count() < kDaysInWeek) AddDefaultDayNames(List);
}

void CompleteMonthNames(TStringList& List) {
    if (List.Count() < kMonthsInYear) AddDefaultMonthNames(List);
}

}  // namespace qor
