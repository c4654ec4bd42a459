#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/SysUtils.h"

namespace qor {

// Days since 30 December 1899; the time of day is the fraction. A date
// before that day keeps its time as a positive fraction after the minus
// sign (-1.25 is 29 December 1899, 06:00).
using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = 24 * 60;
constexpr int SecsPerDay = 24 * 60 * 60;
constexpr int64_t MSecsPerDay = 24LL * 60 * 60 * 1000;
constexpr TDateTime UnixDateDelta = 25569;  // 1 January 1970
constexpr int MinYear = 1;
constexpr int MaxYear = 9999;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12
inline int DaysInAMonth(int year, int month) { return DaysInMonth(year, month); }

// Encoding raises EConvertError for values outside the calendar or the clock.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value);
// Date part plus time part, honouring the sign convention for early dates.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Decoding gives zeros for values outside years 1..9999.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);

int DayOfWeek(TDateTime value);  // 1 = Sunday .. 7 = Saturday
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int MilliSecondOf(TDateTime value);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
// Adds months, keeping the day unless the target month is shorter.
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncYear(TDateTime value, int years = 1);
TDateTime IncDay(TDateTime value, int days = 1);
int64_t DaysBetween(TDateTime a, TDateTime b);

TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime value);

// The clock: local time of the machine unless a test installed its own.
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetClock(std::function<TDateTime()> clock);
void ResetClock();

// d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// t tt c am/pm a/p ampm / : and "quoted" or 'quoted' literals; m right
// after an h means minutes.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& fs = CurrentFormatSettings());
inline void DateTimeToString(std::string& result, std::string_view format, TDateTime value,
                             const TFormatSettings& fs = CurrentFormatSettings()) {
    result = FormatDateTime(format, value, fs);
}
std::string DateToStr(TDateTime value, const TFormatSettings& fs = CurrentFormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& fs = CurrentFormatSettings());
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs = CurrentFormatSettings());

// Parsing by the settings: the order of day, month and year follows
// ShortDateFormat, parts are separated by DateSeparator and TimeSeparator,
// two-digit years fall in the settings' century window.
bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& fs = CurrentFormatSettings());
TDateTime StrToDate(std::string_view text, const TFormatSettings& fs = CurrentFormatSettings());
TDateTime StrToDateDef(std::string_view text, TDateTime def, const TFormatSettings& fs = CurrentFormatSettings());
bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& fs = CurrentFormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& fs = CurrentFormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& fs = CurrentFormatSettings());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs = CurrentFormatSettings());

}  // namespace qor
