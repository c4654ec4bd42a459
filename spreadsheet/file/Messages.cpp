/*
 * Fills message templates, finds files on disk, and converts column numbers, numeric text, letter
 * case and date serials for the rest of the engine. The routines are free functions that keep no
 * state of their own between calls, apart from one character locale created on first use. Reading
 * a date goes from TryParseDateTimeText through an attempt by the settings to a year-first retry;
 * its time format passes through ReplaceOutsideQuotes, which relies on UpperCaseWide keeping the
 * text's length. Writing a date turns the cell serial into a date value first and answers "##"
 * where that cannot be shown. A failed file lookup raises, while the parsers return false.
 */
#include "spreadsheet/file/Messages.h"

#include <dlfcn.h>
#include <unistd.h>
#include <clocale>
#include <cwctype>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variant.h"
#include "spreadsheet/records/BaseRecord.h"

namespace qor {

namespace fs = std::filesystem;

// ---- Formatting ----

TMessageArg::TMessageArg(std::u16string_view text) : text_(Utf16ToUtf8(text)) {}

// Scans the template once, and only %s, %d, %x and %X take an argument from the list. An unknown
// specifier is copied as it stands and takes none, so the arguments after it keep their places.
std::string FormatMessageList(std::string_view format, std::initializer_list<TMessageArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A percent sign that ends the template has nothing to introduce and is kept as text.
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        std::size_t width = 0;
        // The bound is tested before each digit, so a width never exceeds 999 and cannot overflow.
        // A leading zero is just a digit here: "%02x" means width 2, padded with blanks.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 100)
            width = width * 10 + static_cast<std::size_t>(format[j++] - '0');
        // The template ended inside a specifier such as "%12"; the rest is copied unchanged and
        // the scan stops.
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        const char kind = format[j];
        std::string piece;
        const TMessageArg* arg = next != args.end() ? &*next : nullptr;
        if (kind == 's' || kind == 'd' || kind == 'x' || kind == 'X') {
            // A mistyped argument is consumed as well, so one "?" does not shift the values that
            // follow.
            if (arg) ++next;
            if (!arg) {
                piece = "?";
            } else if (kind == 's') {
                piece = arg->IsText() ? arg->Text() : std::to_string(arg->Number());
            } else if (arg->IsText()) {
                piece = "?";
            } else if (kind == 'd') {
                piece = std::to_string(arg->Number());
            } else {
                // A 64-bit value needs at most 16 hexadecimal digits, so the conversion cannot run
                // out of room. With the mask below, -1 shows as "ffffffff" rather than as sixteen
                // digits.
                char buf[32];
                // Hexadecimal shows the 32-bit pattern, as negative ids appear in records.
                const auto v = static_cast<std::uint64_t>(arg->Number()) & (arg->Number() < 0 ? 0xFFFFFFFFull : ~0ull);
                auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
                piece.assign(buf, r.ptr);
                if (kind == 'X')
                    for (char& ch : piece) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
            // Width is a minimum: 5 under "%2x" becomes " 5", while longer text is never cut.
            if (piece.size() < width) piece.insert(0, width - piece.size(), ' ');
            out += piece;
            i = j;
        } else {
            out.append(format.substr(i, j - i + 1));
            i = j;
        }
    }
    return out;
}

// ---- Utilities ----

std::u16string ColumnIndexToLetters(std::int32_t column) {
    std::u16string out;
    if (column < 1) return out;
    // Bijective base 26, as in the format's A1 notation.
    std::int64_t c = column;
    while (c > 0) {
        // Taking 1 off first makes the digits run from 1 to 26 with no zero. For 28, 27 % 26 gives
        // "B" and 27 / 26 leaves 1, which gives "A" in front: "AB". For 26 the remainder 25 gives
        // "Z" and nothing is left.
        out.insert(out.begin(), static_cast<char16_t>(u'A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return out;
}

// Only the opening characters are looked at, so "C:file" counts as rooted too, although no slash
// follows the drive.
bool HasDriveOrRoot(std::string_view path) {
    if (path.empty()) return false;
    if (path[0] == '\\' || path[0] == '/') return true;
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

namespace {

// Stored paths may use back slashes.
std::string Slashes(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// The error_code overload turns a failed lookup into false instead of an exception; a folder also
// gives false.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Reads the link the Linux kernel keeps to the running executable. An empty result means the link
// could not be read, and LocateFile then skips this folder.
std::string ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// Asks the loader which module contains this function's own address, so the answer is the shared
// library's folder when the engine is built as one. canonical makes the name absolute and resolves
// links.
std::string ModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) && info.dli_fname) {
        std::error_code ec;
        const fs::path p = fs::canonical(info.dli_fname, ec);
        if (!ec) return p.parent_path().string();
    }
    return std::string();
}

}  // namespace

std::string LocateFile(std::string_view basePath, std::string_view fileName) {
    std::string name = Slashes(fileName);
    if (HasDriveOrRoot(fileName)) {
        if (!IsRegularFile(name)) RaiseExcel(ErrCantFindFile, fileName);
        return name;
    }
    const std::string base = Trim(basePath);
    // A base folder that is given is the only place searched: a miss raises at once, with the full
    // path in the message, and does not fall back to the program's folder.
    if (!base.empty()) {
        std::string full = Slashes(base);
        if (full.back() != '/') full += '/';
        full += name;
        if (!IsRegularFile(full)) RaiseExcel(ErrCantFindFile, full);
        return full;
    }
    for (const std::string& folder : {ProgramFolder(), ModuleFolder()}) {
        if (folder.empty()) continue;
        std::string full = folder + "/" + name;
        if (IsRegularFile(full)) return full;
    }
    // RaiseExcel never returns, so no return value is needed at the end.
    RaiseExcel(ErrCantFindFile, fileName);
}

// value is written only on success; every refusal leaves the caller's number as it was.
bool ParseInvariantFloat(std::u16string_view text, double& value) {
    std::string ascii;
    for (char16_t c : text) {
        // Refusing everything beyond ASCII keeps the narrowing to char below free of loss.
        if (c > 127) return false;
        ascii += static_cast<char>(c);
    }
    std::string t = Trim(ascii);
    std::size_t start = 0;
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (!t.empty() && t[0] == '+') start = 1;
    if (start >= t.size()) return false;
    for (std::size_t i = start; i < t.size(); ++i) {
        const char c = t[i];
        // Digits, sign, point and exponent only: no "inf", "nan" or hex forms.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    }
    double v = 0;
    const char* first = t.data() + start;
    const char* last = t.data() + t.size();
    const auto r = std::from_chars(first, last, v, std::chars_format::general);
    // Both tests are needed: "1.5.2" converts without an error but stops at the second point, and
    // "1e999" is reported as out of range.
    if (r.ec != std::errc() || r.ptr != last) return false;
    value = v;
    return true;
}

namespace {

locale_t UnicodeLocale() {
    // Created once, on the first call, and kept for the life of the process. It does not depend on
    // the locale the host program has set. If neither locale can be made the handle is null, and
    // UpperChar then leaves non-ASCII characters alone.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t{});
    }();
    return loc;
}

std::uint32_t UpperChar(std::uint32_t cp) {
    if (cp < 128) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    const locale_t loc = UnicodeLocale();
    return loc ? static_cast<std::uint32_t>(towupper_l(static_cast<wint_t>(cp), loc)) : cp;
}

}  // namespace

// The result has exactly as many code units as the input. ReplaceOutsideQuotes depends on this,
// since it uses one index for both the original and the upper-case text.
std::u16string UpperCaseWide(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        const bool pair =
            cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        // Joins a surrogate pair and steps past its second half: D801 DC28 gives 0x10000 + 0x400 +
        // 0x28 = 0x10428.
        if (pair) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        // A surrogate without its partner is no character and passes through unchanged.
        std::uint32_t up = (cp >= 0xD800 && cp <= 0xDFFF) ? cp : UpperChar(cp);
        // Keep the text's length in code units: a mapping across the
        // 16-bit boundary is not taken.
        if ((up >= 0x10000) != (cp >= 0x10000)) up = cp;
        if (up >= 0x10000) {
            up -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (up >> 10));
            out += static_cast<char16_t>(0xDC00 + (up & 0x3FF));
        } else {
            out += static_cast<char16_t>(up);
        }
    }
    return out;
}

bool MatchesAt(std::u16string_view pattern, std::u16string_view text, std::size_t pos) {
    // substr throws for a start beyond the end, so such positions are refused first. The position
    // just after the last character is allowed, but only an empty pattern matches there.
    if (pos < 1 || pos - 1 > text.size()) return false;
    return text.substr(pos - 1, pattern.size()) == pattern;
}

std::u16string ReplaceOutsideQuotes(std::u16string_view text, std::u16string_view oldPattern,
                                    std::u16string_view newPattern) {
    // An empty pattern would match at every position without moving forward, and the loop below
    // would never end.
    if (oldPattern.empty()) return std::u16string(text);
    const std::u16string upperText = UpperCaseWide(text);
    const std::u16string upperOld = UpperCaseWide(oldPattern);
    std::u16string out;
    out.reserve(text.size());
    bool inQuotes = false;
    std::size_t i = 0;
    while (i < text.size()) {
        // Quotes are copied and flip the state. A doubled quote inside a quoted part flips it
        // twice, so the part stays quoted.
        if (text[i] == u'"') {
            inQuotes = !inQuotes;
            out += text[i++];
            continue;
        }
        // The comparison uses the upper-case copies, but output is taken from the original text,
        // so unmatched parts keep their case. The inserted text is not scanned again.
        if (!inQuotes && upperText.compare(i, upperOld.size(), upperOld) == 0) {
            out += newPattern;
            i += oldPattern.size();
            continue;
        }
        out += text[i++];
    }
    return out;
}

// ---- Dates and times in text ----

namespace {

// A separator of '\0' stands for none and is never found.
bool Contains(std::string_view text, char c) { return c != '\0' && text.find(c) != std::string_view::npos; }

// "1.5", "1.2.3": whole numbers joined by dots.
bool DottedWholeNumbers(std::string_view t) {
    std::size_t parts = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        // An empty part is refused, which rules out "1.", ".5" and "1..2"; a single number such as
        // "15" fails the two-part test below.
        if (i == start) return false;
        ++parts;
        if (i == t.size()) return parts >= 2;
        if (t[i] != '.') return false;
        ++i;
    }
}

// "yyyy-mm-dd" as it opens a text: four digits, two, two.
bool OpensWithIsoDate(std::string_view t) {
    static constexpr std::string_view Shape = "0000-00-00";
    // The date must be the whole text or be followed by a blank, as in "2000-01-08 10:30".
    if (t.size() < Shape.size() || (t.size() > Shape.size() && t[Shape.size()] != ' ')) return false;
    for (std::size_t i = 0; i < Shape.size(); ++i)
        if (Shape[i] == '-' ? t[i] != '-' : t[i] < '0' || t[i] > '9') return false;
    return true;
}

// A date only with the settings' date separator, in the settings' order or
// year first ("2024/12/25 10:30"), or in the international form
// "2000-01-08"; a time only with the settings' time separator. "1.2.3" or
// "25-12-2024" under "/" are no dates.
bool TryDateTimeBySettings(const std::string& text, const TFormatSettings& fs, double& value) {
    if (TryStrToDateTime(text, value, fs)) return true;
    // The length test comes first because it makes reading text[4] and the first four characters
    // valid.
    const bool yearFirst = text.size() > 5 && fs.DateSeparator != '\0' && text[4] == fs.DateSeparator &&
                           std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
    const bool iso = OpensWithIsoDate(text);
    if (!yearFirst && !iso) return false;
    // The retry changes a copy, so the caller's settings stay as they are; the time separator is
    // carried over unchanged.
    TFormatSettings other = fs;
    other.DateSeparator = iso ? '-' : fs.DateSeparator;
    other.ShortDateFormat = std::string("yyyy") + other.DateSeparator + "mm" + other.DateSeparator + "dd";
    return TryStrToDateTime(text, value, other);
}

// Dates of years 1 to 9999.
constexpr double MinDateSerial = -693593;
// This bound is exclusive, so times during the last day, such as 2958465.75, are still accepted.
constexpr double MaxDateSerial = 2958466;

}  // namespace

// On every refusal both flags end up false, and value and format keep what the caller had in them.
bool TryParseDateTimeText(std::u16string_view text, double& value, std::u16string& format, bool& hasDate, bool& hasTime,
                          std::u16string_view dateFormat, std::u16string_view timeFormat, const TFormatSettings& fs) {
    hasDate = hasTime = false;
    const std::string t = Trim(Utf16ToUtf8(text));
    double v = 0;
    if (t.empty() || !TryDateTimeBySettings(t, fs, v)) return false;
    const double day = std::trunc(v);
    // A day part of 0 means the text was read as a time alone; without this test "1.5" would turn
    // into a time of day.
    if (day == 0 && DottedWholeNumbers(t)) return false;
    hasDate = (Contains(t, '.') || Contains(t, '/') || Contains(t, '-') || Contains(t, fs.DateSeparator)) && day > 0;
    hasTime = Contains(t, ':') || Contains(t, fs.TimeSeparator);
    if (!hasDate && !hasTime) return false;
    const std::u16string dateFmt = dateFormat.empty() ? Utf8ToUtf16(fs.ShortDateFormat) : std::u16string(dateFormat);
    // The rewrite also covers a time format passed in by the caller: "h:mm AMPM" becomes "h:mm
    // AM/PM", while a quoted "AMPM" is left alone.
    const std::u16string timeFmt = ReplaceOutsideQuotes(
        timeFormat.empty() ? Utf8ToUtf16(fs.ShortTimeFormat) : std::u16string(timeFormat), u"AMPM", u"AM/PM");
    format.clear();
    if (hasDate) format = dateFmt;
    if (hasTime) {
        if (hasDate) format += u' ';
        format += timeFmt;
    }
    value = v;
    return true;
}

namespace {

// The first date value (and serial) from which the two count alike.
constexpr double FirstMarch1900 = 61;

}  // namespace

double DateToSerial(double DateValue, bool Dates1904) {
    if (Dates1904) return DateValue - Date1904Delta;
    // Date value 2 (1 January 1900) gives 1 and 60 (28 February) gives 59, while 61 (1 March)
    // stays 61. No date value therefore produces serial 60.
    return DateValue >= 1 && DateValue < FirstMarch1900 ? DateValue - 1 : DateValue;
}

double SerialToDate(double Serial, bool Dates1904) {
    if (Dates1904) return Serial + Date1904Delta;
    // The upper limit is 60, one below the limit in DateToSerial, because serials in that stretch
    // are one lower. Serial 59 becomes 60, and serial 60 stays 60.
    return Serial >= 1 && Serial < FirstMarch1900 - 1 ? Serial + 1 : Serial;
}

std::u16string FormatDateTimeSafe(std::u16string_view format, bool dates1904, const TFormatSettings& fs, double value) {
    const double v = SerialToDate(value, dates1904);
    // The range is tested on the converted date value, not on the serial. NaN compares false with
    // both limits, so it needs the separate finite test.
    if (!std::isfinite(v) || v < MinDateSerial || v >= MaxDateSerial) return u"##";
    try {
        // A format that the platform's routine rejects with an Exception also ends as "##", so one
        // bad cell format does not stop the caller.
        return Utf8ToUtf16(FormatDateTime(Utf16ToUtf8(format), v, fs));
    } catch (const Exception&) {
        return u"##";
    }
}

std::u16string DateTimeToTextSafe(std::u16string_view format, bool dates1904, double value) {
    return FormatDateTimeSafe(format, dates1904, DefaultFormatSettings(), value);
}

void EnsureAmPm(TFormatSettings& fs) {
    if (fs.TimeAMString.empty()) fs.TimeAMString = "AM";
    if (fs.TimePMString.empty()) fs.TimePMString = "PM";
}

TFormatSettings GetFormatSettings() {
    // Works on a copy, so the markers filled in here do not reach the current settings themselves.
    TFormatSettings fs = CurrentFormatSettings();
    EnsureAmPm(fs);
    return fs;
}

// ---- Ranges and values ----

TXlsCellRange OffsetCellRange(const TXlsCellRange& range, std::int32_t rowOffset, std::int32_t colOffset) {
    // Starting from a copy carries over whatever else the range holds. Negative offsets move it up
    // or left.
    TXlsCellRange r = range;
    r.Top += rowOffset;
    r.Bottom += rowOffset;
    r.Left += colOffset;
    r.Right += colOffset;
    return r;
}

std::u16string VariantToText(const Variant& v) { return Utf8ToUtf16(VarToStr(v)); }

}  // namespace qor
