#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace qor {

// A 64-bit result narrowed to int, saturating instead of wrapping.
constexpr int ClampToInt(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

// ---------------------------------------------------------------------------
// Format settings

struct TFormatSettings {
    uint8_t CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    uint8_t NegCurrFormat = 0;   // 0 "($1)", 1 "-$1", ... 15 "(1 $)"
    char ThousandSeparator = ',';
    char DecimalSeparator = '.';
    uint8_t CurrencyDecimals = 2;
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char ListSeparator = ',';
    std::string CurrencyString = "$";
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dddd, d mmmm yyyy";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
    std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
    // Two-digit years within this many years of the current year; 0 means
    // two-digit years are taken in the current century.
    uint16_t TwoDigitYearCenturyWindow = 50;
};

// The one immutable process default.
const TFormatSettings& DefaultFormatSettings();
// The settings installed for the calling thread, else the default.
const TFormatSettings& CurrentFormatSettings();

// Installs `settings` as the calling thread's current settings for the
// lifetime of this object (the web framework does it per request with the
// session's copy); the previous ones come back on destruction. The settings
// must outlive this object.
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const TFormatSettings& settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    const TFormatSettings* previous_;
};

// ---------------------------------------------------------------------------
// Strings (UTF-8 std::string; positions are 1-based byte indexes)

std::string Trim(std::string_view s);  // drops every code unit <= 32 at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);  // ASCII letters only
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);  // every letter
std::string AnsiLowerCase(std::string_view s);
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // ASCII case-insensitive
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool SameStr(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view subText, std::string_view text);
bool EndsText(std::string_view subText, std::string_view text);
bool ContainsText(std::string_view text, std::string_view subText);
bool StartsStr(std::string_view subText, std::string_view text);
bool EndsStr(std::string_view subText, std::string_view text);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags = 0);

// 1-based position of `sub` in `s` at or after `offset`, 0 when absent.
size_t Pos(std::string_view sub, std::string_view s, size_t offset = 1);
// `count` bytes from 1-based `index`, clamped to the string.
std::string Copy(std::string_view s, int64_t index, int64_t count = INT64_MAX);
std::string StringOfChar(char c, int64_t count);
std::string QuotedStr(std::string_view s);
std::string AnsiQuotedStr(std::string_view s, char quote);
// Removes the surrounding quotes and undoubles the inner ones; text that does
// not start with the quote, or has no closing quote, is returned unchanged.
std::string AnsiDequotedStr(std::string_view s, char quote);
// Reads a quoted string starting at s[pos] (which must be the quote) and
// advances pos past the closing quote (or to the end when it is missing).
std::string AnsiExtractQuotedStr(std::string_view s, size_t& pos, char quote);

// ---------------------------------------------------------------------------
// Numbers

std::string IntToStr(int64_t value);
// Upper-case hex of at least `digits` digits; negative 32-bit values give
// their 32-bit two's complement.
std::string IntToHex(int32_t value, int digits = 0);
std::string IntToHex(int64_t value, int digits = 0);
std::string IntToHex(uint32_t value, int digits = 0);
std::string IntToHex(uint64_t value, int digits = 0);

// Decimal with optional sign, or hex after "$" or "0x"; leading blanks are
// allowed, nothing may follow. Out-of-range values are errors.
int32_t StrToInt(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
bool TryStrToInt(std::string_view s, int32_t& value);
int64_t StrToInt64(std::string_view s);
int64_t StrToInt64Def(std::string_view s, int64_t def);
bool TryStrToInt64(std::string_view s, int64_t& value);

double StrToFloat(std::string_view s, const TFormatSettings& fs = CurrentFormatSettings());
double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs = CurrentFormatSettings());
bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& fs = CurrentFormatSettings());

std::string BoolToStr(bool value, bool useBoolStrs = false);  // "-1"/"0" or "True"/"False"
bool StrToBool(std::string_view s);
bool StrToBoolDef(std::string_view s, bool def);
bool TryStrToBool(std::string_view s, bool& value);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// 15 significant digits; scientific ("1E15", "1E-5") when the exponent does
// not fit.
std::string FloatToStr(double value, const TFormatSettings& fs = CurrentFormatSettings());
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs = CurrentFormatSettings());
// Picture formats: sections "pos;neg;zero", 0 # . , E+ E- e+ e- and quoted
// literals.
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& fs = CurrentFormatSettings());
std::string CurrToStr(double value, const TFormatSettings& fs = CurrentFormatSettings());

// Rounds half to even (2.5 -> 2, 3.5 -> 4). Values outside the 64-bit range
// raise EInvalidOp.
int64_t Round(double value);
int64_t Trunc(double value);
double Frac(double value);
double Int(double value);

// ---------------------------------------------------------------------------
// Format

// One argument of Format: an integer, a floating value, a string or a pointer.
class FormatArg {
public:
    enum class Kind { Int, UInt, Float, String, Char, Bool, Pointer };
    FormatArg(int v) : kind_(Kind::Int), int_(v) {}
    FormatArg(long v) : kind_(Kind::Int), int_(v), wide_(sizeof(long) > 4) {}
    FormatArg(long long v) : kind_(Kind::Int), int_(v), wide_(true) {}
    FormatArg(short v) : kind_(Kind::Int), int_(v) {}
    FormatArg(unsigned v) : kind_(Kind::UInt), int_(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long v) : kind_(Kind::UInt), int_(static_cast<int64_t>(v)), wide_(sizeof(long) > 4) {}
    FormatArg(unsigned long long v) : kind_(Kind::UInt), int_(static_cast<int64_t>(v)), wide_(true) {}
    FormatArg(unsigned short v) : kind_(Kind::UInt), int_(v) {}
    FormatArg(double v) : kind_(Kind::Float), float_(v) {}
    FormatArg(float v) : kind_(Kind::Float), float_(v) {}
    FormatArg(long double v) : kind_(Kind::Float), float_(static_cast<double>(v)) {}
    FormatArg(bool v) : kind_(Kind::Bool), int_(v) {}
    FormatArg(char v) : kind_(Kind::Char), str_(&char_, 1), char_(v) {}
    FormatArg(const char* v) : kind_(Kind::String), str_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::String), str_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::String), str_(v) {}
    FormatArg(const void* v) : kind_(Kind::Pointer), ptr_(v) {}
    FormatArg(const FormatArg& other)
        : kind_(other.kind_),
          int_(other.int_),
          float_(other.float_),
          str_(other.str_),
          ptr_(other.ptr_),
          wide_(other.wide_),
          char_(other.char_) {
        if (kind_ == Kind::Char) str_ = std::string_view(&char_, 1);
    }
    FormatArg& operator=(const FormatArg&) = delete;

    Kind GetKind() const { return kind_; }
    int64_t IntValue() const { return int_; }
    bool Wide() const { return wide_; }
    double FloatValue() const { return float_; }
    std::string_view StringValue() const { return str_; }
    const void* PointerValue() const { return ptr_; }

private:
    Kind kind_;
    int64_t int_ = 0;
    double float_ = 0;
    std::string_view str_;  // refers to the caller's text for the call's duration
    const void* ptr_ = nullptr;
    bool wide_ = false;
    char char_ = 0;
};

// %[index:][-][width][.precision]type with d u x s g f e n m p (and %%);
// width and precision may be "*". A missing or mismatched argument raises
// EConvertError.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args,
                   const TFormatSettings& fs = CurrentFormatSettings());

// ---------------------------------------------------------------------------
// Files and paths ('/' and '\\' both count as delimiters when splitting)

constexpr char PathDelim = '/';
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);  // with the trailing delimiter
std::string ExtractFileDir(std::string_view path);   // without it
std::string ExtractFileExt(std::string_view path);   // with the dot
std::string ChangeFileExt(std::string_view path, std::string_view ext);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool ForceDirectories(const std::string& path);
bool DeleteFile(const std::string& path);

}  // namespace qor
