#pragma once
// Day, month and year arithmetic of the date and time controls, and the
// strict reading of the date texts their browsers post. Every date control
// (calendar, date picker, date selector, date and time edits) uses these
// routines, so that a month has the same length and a posted text the same
// limits everywhere.
//
//   DaysOfMonth(2, 2008)              -> 29
//   StepMonth(month, year, +1)        December 2011 -> January 2012
//   ClampDay(31, 9, 2012)             -> 30
//   SplitDateText("5.3.12", '.', p)   -> "5", "3", "12"
//   TryParseDatePart("007", v)        -> true, 7; "+7", " 7", "7a" -> false
//   CheckedDate(2009, 2, 31, text)    -> raises "'text' is not a valid date"
#include <array>
#include <string_view>

#include "platform/rtl/DateUtils.h"

namespace qor {

class TStringList;

inline constexpr int kDaysInWeek = 7;
inline constexpr int kMonthsInYear = 12;
// The years a date of the controls can name.
inline constexpr int kMinDateYear = MinYear;
inline constexpr int kMaxDateYear = MaxYear;
// A posted day, month or year has at most this many digits, so that a
// forged number never needs more than an int.
inline constexpr std::size_t kMaxDatePartDigits = 5;

// Days of a month of the Gregorian calendar: 28 to 31; 0 for a month
// outside 1 to 12.
int DaysOfMonth(int Month, int Year);

// The month Step months on (Step may be any sign), the year following it
// across December and January.
void StepMonth(int& Month, int& Year, int Step);

// The day lowered to the last day of the month (and raised to 1).
int ClampDay(int Day, int Month, int Year);

// True for a day that exists in years kMinDateYear to kMaxDateYear.
bool IsValidDateParts(int Year, int Month, int Day);

// The date Step months on, keeping the day unless the target month is
// shorter (31 July + 2 months is 30 September); the time of day stays.
TDateTime ShiftMonth(int Step, TDateTime Date);
// The date Step years on; 29 February becomes 28 February in other years.
TDateTime ShiftYear(int Step, TDateTime Date);

// Cuts a date text at the first and second separator; the third part is
// the rest (it may hold more separators). False without two separators.
bool SplitDateText(std::string_view Text, char Separator, std::array<std::string_view, 3>& Parts);

// A whole number of 1 to kMaxDatePartDigits ASCII digits, nothing else (no
// sign, no blanks).
bool TryParseDatePart(std::string_view Text, int& Value);

// The error the controls raise for a posted or typed date text that they
// cannot take; the text is shown shortened.
[[noreturn]] void RaiseInvalidDate(std::string_view Text);

// The date of the parts; raises RaiseInvalidDate(Text) when they name no day
// of kMinDateYear to kMaxDateYear.
TDateTime CheckedDate(int Year, int Month, int Day, std::string_view Text);

// Sets a date control's date: Day 1, then Year, Month and Day, so that the
// control's day test runs against the new month.
template <class Control>
void SetControlDate(Control& C, TDateTime Value) {
    int year = 0, month = 0, day = 0;
    DecodeDate(Value, year, month, day);
    C.SetDay(1);
    C.SetYear(year);
    C.SetMonth(month);
    C.SetDay(day);
}

// Appends the weekday names, Sunday first, or the month names, January
// first, of the current format settings (the session's copy while a request
// is served).
void AddDefaultDayNames(TStringList& List);
void AddDefaultMonthNames(TStringList& List);
// Appends the default names when the list holds fewer than a week's or a
// year's names; a list that is long enough stays as it is.
void CompleteDayNames(TStringList& List);
void CompleteMonthNames(TStringList& List);

}  // namespace qor
