/*
 * Converts between calendar fields, text and a TDateTime, which counts days from 30 December 1899
 * with the time of day as the fraction. Decoding goes through ToStamp, which rounds to whole
 * milliseconds, while encoding goes through the TryEncode functions, which check ranges.
 * Formatting walks a format string with DateFormatter; parsing moves a Scanner over the text,
 * takes the field order from the settings and ends in the same TryEncode functions. The current
 * time comes from a replaceable clock shared by the process under a mutex, and it also supplies
 * the year when parsed text has none or gives only two digits.
 */
#include "platform/rtl/DateUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace qor {

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is made to start in March, so the leap day falls at its end and month lengths
    // follow one formula.
    y -= m <= 2;
    // Division rounds toward zero, so negative years are shifted first to get the floor of the
    // 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year. 1 January gives month index 10, so (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves day 0 to 1 January 1970. That date gives 4 * 146097
    // + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, using the same March-based year; the two must change together. Day 0
// gives era 4, day 135080 of the era, year 369 of it and day 306 of that year, which is 1 January
// 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365; otherwise the last days of a leap cycle
    // would spill into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the previous March-based year, so one is added back for them.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The TDateTime day number of 1 January 1970.
constexpr int64_t kUnixDelta = 25569;
const int64_t kMinDay = DaysFromCivil(MinYear, 1, 1) + kUnixDelta;
const int64_t kMaxDay = DaysFromCivil(MaxYear, 12, 31) + kUnixDelta;

// A date-time split into a whole day and milliseconds into that day.
struct Stamp {
    // Counted as in TDateTime, so day 0 is 30 December 1899 and earlier days are negative.
    int64_t day = 0;
    int64_t msec = 0;
    bool valid = false;
};

// Splits a value for all the decoding functions. The fraction runs away from zero even for
// negative values, so -1.25 is day -1 at 06:00, not day -2 at 18:00.
Stamp ToStamp(TDateTime value) {
    Stamp s;
    // Keeps NaN, infinities and huge values away from the integer cast below, which would be
    // undefined for them. The margin of one day leaves the exact limit to the check after
    // rounding.
    if (!std::isfinite(value) || value < static_cast<double>(kMinDay) - 1 || value > static_cast<double>(kMaxDay) + 1)
        return s;
    double whole = std::trunc(value);
    s.day = static_cast<int64_t>(whole);
    // A double seldom holds a millisecond exactly, so rounding is needed; truncating could show
    // 10:30:00.000 as 10:29:59.999.
    s.msec = std::llround(std::fabs(value - whole) * static_cast<double>(MSecsPerDay));
    if (s.msec >= MSecsPerDay) {  // rounding reached midnight: the next calendar day
        s.msec -= MSecsPerDay;
        s.day += 1;
    }
    s.valid = s.day >= kMinDay && s.day <= kMaxDay;
    return s;
}

// Guards the gClock pointer only; the clock function itself is called without this lock.
std::mutex gClockMutex;
std::shared_ptr<std::function<TDateTime()>> gClock;

TDateTime SystemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // A leap second can give tm_sec 60, which TryEncodeTime refuses, so it is held at 59 to keep
    // Now from throwing.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          std::min(local.tm_sec, 59), ms);
}

[[noreturn]] void RaiseEncode(const char* what) {
    throw EConvertError(std::string("Invalid argument to ") + what + " encode");
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 0 for a bad month also keeps the array index in range.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Leaves date untouched on failure. The month is tested before DaysInMonth is used, so 29 February
// passes only in a leap year.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    if (year < MinYear || year > MaxYear || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) RaiseEncode("date");
    return d;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
    // The 60LL makes the sum 64-bit. The largest input gives 86399999 milliseconds, so the result
    // stays below 1 and never reaches the next day.
    time = static_cast<double>(((hour * 60LL + min) * 60 + sec) * 1000 + msec) / static_cast<double>(MSecsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t)) RaiseEncode("time");
    return t;
}

// Joins the whole part of one value with the fraction of another. For a negative date the time is
// subtracted, as ToStamp expects: day -1 at 06:00 is -1.25, whereas adding would give -0.75, which
// reads as day 0 at 18:00.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    date = std::trunc(date);
    time = std::fabs(time - std::trunc(time));
    return date < 0 ? date - time : date + time;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value) {
    TDateTime d, t;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
    value = ComposeDateTime(d, t);
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    TDateTime v;
    if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, v)) RaiseEncode("date");
    return v;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    Stamp s = ToStamp(value);
    if (!s.valid) {
        // All zeros mark a value outside the supported years; IncMonth tests for year 0, and
        // DateFormatter skips month names for month 0.
        year = month = day = 0;
        return;
    }
    CivilFromDays(s.day - kUnixDelta, year, month, day);
}

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    year = static_cast<uint16_t>(y);
    month = static_cast<uint16_t>(m);
    day = static_cast<uint16_t>(d);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    Stamp s = ToStamp(value);
    // An invalid value reads as midnight, with no error raised.
    int64_t ms = s.valid ? s.msec : 0;
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
    int h, n, s, z;
    DecodeTime(value, h, n, s, z);
    hour = static_cast<uint16_t>(h);
    min = static_cast<uint16_t>(n);
    sec = static_cast<uint16_t>(s);
    msec = static_cast<uint16_t>(z);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

// Returns 1 for Sunday to 7 for Saturday. Day 25569 gives 25568 % 7 = 4, so 5, a Thursday.
// DateFormatter indexes the day names with this result, so it must stay within 1 to 7 for invalid
// values too.
int DayOfWeek(TDateTime value) {
    Stamp s = ToStamp(value);
    // Day 1 (31 December 1899) was a Sunday.
    int64_t r = (s.day - 1) % 7;
    // The remainder is negative for days before day 1, so it is moved back into 0 to 6.
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

int YearOf(TDateTime v) {
    int y, m, d;
    DecodeDate(v, y, m, d);
    return y;
}
int MonthOf(TDateTime v) {
    int y, m, d;
    DecodeDate(v, y, m, d);
    return m;
}
int DayOf(TDateTime v) {
    int y, m, d;
    DecodeDate(v, y, m, d);
    return d;
}
int HourOf(TDateTime v) {
    int h, n, s, z;
    DecodeTime(v, h, n, s, z);
    return h;
}
int MinuteOf(TDateTime v) {
    int h, n, s, z;
    DecodeTime(v, h, n, s, z);
    return n;
}
int SecondOf(TDateTime v) {
    int h, n, s, z;
    DecodeTime(v, h, n, s, z);
    return s;
}
int MilliSecondOf(TDateTime v) {
    int h, n, s, z;
    DecodeTime(v, h, n, s, z);
    return z;
}

// Uses the rounded stamp, so a value less than half a millisecond before midnight already belongs
// to the next day, in step with DecodeDate.
TDateTime DateOf(TDateTime value) {
    Stamp s = ToStamp(value);
    return static_cast<TDateTime>(s.day);
}

// The result is not negative even for dates before day 0, and it is rounded to a millisecond.
TDateTime TimeOf(TDateTime value) {
    Stamp s = ToStamp(value);
    return static_cast<double>(s.msec) / static_cast<double>(MSecsPerDay);
}

// Moves by calendar months, keeps the time of day and shortens the day where needed: 31 January
// 2023 plus 1 gives 28 February 2023. Going back one month then gives 28 January, so the step
// cannot always be undone. An undecodable value comes back unchanged, but a result outside the
// supported years throws.
TDateTime IncMonth(TDateTime value, int months) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    if (y == 0) return value;
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    // Floor division, so that the month index stays within 0 to 11 when the total is negative.
    int64_t ny = total >= 0 ? total / 12 : (total - 11) / 12;
    int nm = static_cast<int>(total - ny * 12) + 1;
    if (ny < MinYear || ny > MaxYear) RaiseEncode("date");
    int nd = std::min(d, DaysInMonth(static_cast<int>(ny), nm));
    return ComposeDateTime(EncodeDate(static_cast<int>(ny), nm, nd), TimeOf(value));
}

// Shares the day limit of IncMonth: 29 February 2024 plus one year is 28 February 2025.
TDateTime IncYear(TDateTime value, int years) { return IncMonth(value, years * 12); }
TDateTime IncDay(TDateTime value, int days) { return value + days; }

int64_t DaysBetween(TDateTime a, TDateTime b) {
    // Counts full 24-hour periods in either order of arguments. Half a millisecond is added so
    // that a gap of exactly 2 days stored as 1.99999999999 still counts as 2.
    return static_cast<int64_t>(std::trunc(std::fabs(a - b) + 0.5 / static_cast<double>(MSecsPerDay)));
}

// No time zone shift is applied here or in DateTimeToUnix, while SystemNow returns local time.
TDateTime UnixToDateTime(int64_t seconds) { return UnixDateDelta + static_cast<double>(seconds) / SecsPerDay; }

// Rounds to the nearest second, because the product may land just below the whole number.
int64_t DateTimeToUnix(TDateTime value) { return std::llround((value - UnixDateDelta) * SecsPerDay); }

// ---------------------------------------------------------------------------
// Clock

TDateTime Now() {
    // The shared pointer is copied under the lock and called after it is released. A clock may
    // therefore call Now or SetClock without a deadlock, and it stays alive if another thread
    // replaces it meanwhile.
    std::shared_ptr<std::function<TDateTime()>> clock;
    {
        std::lock_guard<std::mutex> lock(gClockMutex);
        clock = gClock;
    }
    return clock ? (*clock)() : SystemNow();
}

// Date and Time each read the clock. Code that needs both should call Now once and split the
// result, or midnight may fall between the two calls.
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() { return TimeOf(Now()); }

void SetClock(std::function<TDateTime()> clock) {
    std::lock_guard<std::mutex> lock(gClockMutex);
    // An empty function clears the pointer, which makes Now use the system clock again; ResetClock
    // relies on this.
    gClock = clock ? std::make_shared<std::function<TDateTime()>>(std::move(clock)) : nullptr;
}

void ResetClock() { SetClock(nullptr); }

// ---------------------------------------------------------------------------
// Formatting

namespace {

// Settings whose formats refer to themselves, such as a short date format containing "c", would
// otherwise recurse without end. Deeper levels add no text.
constexpr int kMaxFormatNesting = 3;  // "c" and friends expand the settings' own formats

// Changes ASCII letters only, so the result does not depend on the locale and bytes of multibyte
// characters pass unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string Pad2(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

std::string PadN(int v, size_t n) {
    std::string s = std::to_string(v);
    return s.size() < n ? std::string(n - s.size(), '0') + s : s;
}

bool StartsNoCase(std::string_view s, size_t i, std::string_view word) {
    // Checked first so that the loop cannot read past the end of the text.
    if (i + word.size() > s.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Upper(s[i + k]) != Upper(word[k])) return false;
    return true;
}

// True when an am/pm marker follows in the format (outside quotes).
bool HasAmPmAfter(std::string_view f, size_t i) {
    // Holds the open quote character, since a quote of the other kind inside is plain text. An
    // unclosed quote hides the rest of the format.
    char quote = 0;
    for (; i < f.size(); ++i) {
        char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "a/p") || StartsNoCase(f, i, "ampm")) {
            return true;
        }
    }
    return false;
}

struct Parts {
    // The date fields are 0 for an invalid value, but dow is still 1 to 7.
    int year, month, day, hour, min, sec, msec, dow;
    bool valid;
    // Milliseconds into the day; "c" tests it to leave out a midnight time.
    double time;
};

class DateFormatter {
public:
    // Only a reference to the settings is kept, so they must outlive the formatter.
    DateFormatter(TDateTime value, const TFormatSettings& fs) : fs_(fs) {
        Stamp s = ToStamp(value);
        p_.valid = s.valid;
        DecodeDateTime(value, p_.year, p_.month, p_.day, p_.hour, p_.min, p_.sec, p_.msec);
        p_.dow = DayOfWeek(value);
        p_.time = static_cast<double>(s.msec);
    }

    // Reads runs of the same letter in either case and adds the matching field to out. Each case
    // sets run to the number of characters it used, and what is left starts a new run. Nested
    // formats call this again with a greater depth.
    void Append(std::string_view f, std::string& out, int depth) {
        if (depth > kMaxFormatNesting) return;
        size_t i = 0;
        while (i < f.size()) {
            char c = f[i];
            char u = Upper(c);
            size_t run = 1;
            while (i + run < f.size() && Upper(f[i + run]) == u) ++run;
            switch (u) {
                case '"':
                case '\'': {
                    size_t close = f.find(c, i + 1);
                    // Without a closing quote the rest of the format is literal.
                    size_t end = close == std::string_view::npos ? f.size() : close;
                    out.append(f.substr(i + 1, end - i - 1));
                    i = end + 1;
                    continue;
                }
                case 'Y':
                    out += run <= 2 ? Pad2(p_.year % 100) : PadN(p_.year, 4);
                    lastLetter_ = 'Y';
                    break;
                case 'M':
                    // One or two m directly after an hour field mean minutes, as in "hh:mm".
                    // Separators and literals do not change lastLetter_, so the colon does not
                    // break the link. Setting 'N' afterwards makes a later "mm" a month again.
                    if (lastLetter_ == 'H' && run <= 2) {
                        out += run == 1 ? std::to_string(p_.min) : Pad2(p_.min);
                        lastLetter_ = 'N';
                    } else {
                        if (run == 1)
                            out += std::to_string(p_.month);
                        else if (run == 2)
                            out += Pad2(p_.month);
                        else if (p_.month >= 1)
                            out += run == 3 ? fs_.ShortMonthNames[p_.month - 1] : fs_.LongMonthNames[p_.month - 1];
                        if (run > 4) run = 4;
                        lastLetter_ = 'M';
                    }
                    break;
                case 'D':
                    if (run == 1)
                        out += std::to_string(p_.day);
                    else if (run == 2)
                        out += Pad2(p_.day);
                    else if (run == 3)
                        out += fs_.ShortDayNames[p_.dow - 1];
                    else if (run == 4)
                        out += fs_.LongDayNames[p_.dow - 1];
                    else if (run == 5)
                        Append(fs_.ShortDateFormat, out, depth + 1);
                    else {
                        // This covers six or more letters; only six are used.
                        Append(fs_.LongDateFormat, out, depth + 1);
                        run = 6;
                    }
                    lastLetter_ = 'D';
                    break;
                case 'H': {
                    if (run > 2) run = 2;
                    int h = p_.hour;
                    // A marker anywhere later in this format selects the 12-hour clock: hour 0
                    // shows as 12 and 15 as 3. The search does not look inside nested formats.
                    if (HasAmPmAfter(f, i + run)) {
                        h %= 12;
                        if (h == 0) h = 12;
                    }
                    out += run == 1 ? std::to_string(h) : Pad2(h);
                    lastLetter_ = 'H';
                    break;
                }
                case 'N':
                    if (run > 2) run = 2;
                    out += run == 1 ? std::to_string(p_.min) : Pad2(p_.min);
                    lastLetter_ = 'N';
                    break;
                case 'S':
                    if (run > 2) run = 2;
                    out += run == 1 ? std::to_string(p_.sec) : Pad2(p_.sec);
                    lastLetter_ = 'S';
                    break;
                case 'Z':
                    if (run >= 3) {
                        run = 3;
                        out += PadN(p_.msec, 3);
                    } else {
                        run = 1;
                        out += std::to_string(p_.msec);
                    }
                    lastLetter_ = 'Z';
                    break;
                case 'T':
                    if (run >= 2) {
                        run = 2;
                        Append(fs_.LongTimeFormat, out, depth + 1);
                    } else {
                        Append(fs_.ShortTimeFormat, out, depth + 1);
                    }
                    lastLetter_ = 'T';
                    break;
                case 'C':
                    run = 1;
                    Append(fs_.ShortDateFormat, out, depth + 1);
                    // At exactly midnight only the date is written.
                    if (p_.time != 0) {
                        out.push_back(' ');
                        Append(fs_.LongTimeFormat, out, depth + 1);
                    }
                    lastLetter_ = 'C';
                    break;
                case 'A': {
                    bool pm = p_.hour >= 12;
                    if (StartsNoCase(f, i, "am/pm")) {
                        // The half is copied from the format itself, so "AM/PM" gives "PM" and
                        // "am/pm" gives "pm". Only "ampm" uses the strings of the settings.
                        std::string_view src = f.substr(pm ? i + 3 : i, 2);
                        out.append(src);
                        run = 5;
                    } else if (StartsNoCase(f, i, "a/p")) {
                        out.push_back(f[pm ? i + 2 : i]);
                        run = 3;
                    } else if (StartsNoCase(f, i, "ampm")) {
                        out += pm ? fs_.TimePMString : fs_.TimeAMString;
                        run = 4;
                    } else {
                        out.push_back(c);
                        run = 1;
                    }
                    break;
                }
                case '/':
                    run = 1;
                    out.push_back(fs_.DateSeparator);
                    break;
                case ':':
                    run = 1;
                    out.push_back(fs_.TimeSeparator);
                    break;
                default:
                    // Other characters are copied one by one, so two spaces stay two spaces.
                    run = 1;
                    out.push_back(c);
                    break;
            }
            i += run;
        }
    }

private:
    const TFormatSettings& fs_;
    Parts p_{};
    // Last field letter written, shared with nested formats; it decides whether "m" means month or
    // minute.
    char lastLetter_ = 0;
};

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs) {
    std::string out;
    DateFormatter f(value, fs);
    // An empty format means "c", the short date followed by the long time.
    f.Append(format.empty() ? std::string_view("c") : format, out, 0);
    return out;
}

std::string DateToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("ddddd", value, fs); }
std::string TimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("tt", value, fs); }
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("c", value, fs); }

// ---------------------------------------------------------------------------
// Parsing

namespace {

// A cursor over text it does not own. Its methods skip blanks first and may move the position even
// when they fail, so a caller that wants to try something else must save and restore it.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ >= s_.size();
    }
    bool Char(char c) {
        SkipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Up to `maxDigits` digits; false when there is none.
    bool Number(int& value, int& digits, int maxDigits = 4) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            // A longer run of digits fails instead of being split, so "20245" is not read as 2024
            // and 5. The limit also keeps the int from overflowing.
            if (digits == maxDigits) return false;
            value = value * 10 + (s_[pos_++] - '0');
            ++digits;
        }
        return digits > 0;
    }
    bool Word(std::string_view word) {
        SkipBlanks();
        // Matches a prefix without looking for a word end. An empty word is refused, or an empty
        // am/pm setting would match everywhere.
        if (!word.empty() && StartsNoCase(s_, pos_, word)) {
            pos_ += word.size();
            return true;
        }
        return false;
    }
    size_t Position() const { return pos_; }
    void SetPosition(size_t p) { pos_ = p; }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

// The order of day, month and year in a date format, as "DMY", "MDY", "YMD".
std::string OrderOf(std::string_view shortDateFormat) {
    std::string order;
    for (char c : shortDateFormat) {
        char u = Upper(c);
        if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order.push_back(u);
    }
    for (char u : std::string_view("DMY"))
        if (order.find(u) == std::string::npos) order.push_back(u);
    return order;
}

struct DatePart {
    int value = 0;
    // Tells the year "05", which gets a century, from "0005", which does not.
    int digits = 0;
    bool monthName = false;
};

// A number, or a month name (long names first so "June" is not read as "Jun").
bool ScanDatePart(Scanner& sc, DatePart& part, const TFormatSettings& fs) {
    size_t mark = sc.Position();
    if (sc.Number(part.value, part.digits)) return true;
    sc.SetPosition(mark);
    for (const auto* names : {&fs.LongMonthNames, &fs.ShortMonthNames}) {
        for (size_t i = 0; i < names->size(); ++i) {
            if (sc.Word((*names)[i])) {
                part = DatePart{static_cast<int>(i) + 1, 0, true};
                return true;
            }
        }
    }
    return false;
}

bool ScanDate(Scanner& sc, TDateTime& date, const TFormatSettings& fs) {
    std::vector<DatePart> parts(1);
    if (!ScanDatePart(sc, parts[0], fs)) return false;
    while (parts.size() < 3) {
        size_t mark = sc.Position();
        DatePart next;
        // No separator ends the date, and any text that follows is left for ScanTime or for the
        // caller's end check.
        if (!sc.Char(fs.DateSeparator)) {
            sc.SetPosition(mark);
            break;
        }
        if (!ScanDatePart(sc, next, fs)) return false;
        parts.push_back(next);
    }
    // A single part is not a date; TryStrToDateTime then tries the text as a time.
    if (parts.size() < 2) return false;
    // Goes through Now, so a clock set with SetClock also decides the default year and century.
    const int currentYear = YearOf(Date());
    int y = currentYear, m = 0, d = 0, yearDigits = 4;
    // Without a year only day and month are given, in the format's order.
    std::string order = OrderOf(fs.ShortDateFormat);
    if (parts.size() == 2) order.erase(order.find('Y'), 1);
    size_t names = 0;
    for (const auto& p : parts) names += p.monthName;
    if (names > 1) return false;
    // A named month claims its role wherever it stands, and the numbers share the others in order.
    // With "MDY", 5/June/2024 leaves "DY", so 5 is the day and 2024 the year.
    if (names == 1) order.erase(order.find('M'), 1);
    size_t next = 0;
    for (const auto& p : parts) {
        char role = p.monthName ? 'M' : order[next++];
        if (role == 'D')
            d = p.value;
        else if (role == 'M')
            m = p.value;
        else
            y = p.value, yearDigits = p.digits;
    }
    // Places a two-digit year in the 100 years starting at base. In 2024 with a window of 50, base
    // is 1974: 80 becomes 1980, while 30 first becomes 1930 and then 2030. A window of 0 uses the
    // current century.
    if (y <= 99 && yearDigits <= 2) {
        int base = currentYear - fs.TwoDigitYearCenturyWindow;
        y += base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
    return TryEncodeDate(y, m, d, date);
}

bool ScanTime(Scanner& sc, TDateTime& time, const TFormatSettings& fs) {
    int h, n = 0, s = 0, ms = 0, len;
    if (!sc.Number(h, len, 2)) return false;
    bool hasMinutes = false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(n, len, 2)) return false;
        hasMinutes = true;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(s, len, 2)) return false;
            if (sc.Char(fs.DecimalSeparator)) {
                // The digits are a decimal fraction, so they are scaled to three places: "5" means
                // 500 milliseconds and "05" means 50.
                if (!sc.Number(ms, len, 3)) return false;
                while (len < 3) ms *= 10, ++len;
            }
        }
    }
    int half = -1;  // -1 none, 0 am, 1 pm
    // Longer markers come before the single letter, or "AM" would be read as "A" and the leftover
    // "M" would fail the end check.
    if (sc.Word(fs.TimeAMString) || sc.Word("AM") || sc.Word("A"))
        half = 0;
    else if (sc.Word(fs.TimePMString) || sc.Word("PM") || sc.Word("P"))
        half = 1;
    if (!hasMinutes && half < 0) return false;  // a bare number is not a time
    if (half >= 0) {
        if (h < 1 || h > 12) return false;
        // 12 am becomes 0, 12 pm stays 12 and 3 pm becomes 15.
        h = h % 12 + (half == 1 ? 12 : 0);
    }
    return TryEncodeTime(h, n, s, ms, time);
}

[[noreturn]] void RaiseConvert(std::string_view text, const char* what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(text);
    TDateTime d;
    // Text left after the date makes the whole input invalid, and value is written only on
    // success.
    if (!ScanDate(sc, d, fs) || !sc.AtEnd()) return false;
    value = d;
    return true;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDate(text, v, fs)) RaiseConvert(text, "date");
    return v;
}

TDateTime StrToDateDef(std::string_view text, TDateTime def, const TFormatSettings& fs) {
    TDateTime v;
    return TryStrToDate(text, v, fs) ? v : def;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(text);
    TDateTime t;
    if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
    value = t;
    return true;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToTime(text, v, fs)) RaiseConvert(text, "time");
    return v;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(text);
    TDateTime d = 0, t = 0;
    // The date is tried first. Once one is read, a bad time after it fails the whole text; only
    // when no date can be read is the text scanned again from its start as a time.
    if (ScanDate(sc, d, fs)) {
        if (sc.AtEnd()) {
            value = d;
            return true;
        }
        if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
        value = ComposeDateTime(d, t);
        return true;
    }
    return TryStrToTime(text, value, fs);
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDateTime(text, v, fs)) RaiseConvert(text, "date and time");
    return v;
}

}  // namespace qor
