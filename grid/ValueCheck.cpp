/*
 * Decides whether a text meant for a grid cell fits the cell's rules, and words the reason when it
 * does not. Refusal picks a parser by the rules' kind, then applies integer bounds or the decimal
 * limit; the parsed value is dropped, since the caller gets only the message, empty for an
 * accepted text. The parsers keep no state between calls and signal failure by returning false.
 * ClientName condenses the same rules into a short name.
 */
#include "grid/ValueCheck.h"

#include <charconv>
#include <cmath>

#include "platform/data/DB.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace qor::cellvalue {

namespace {

// A refused text is quoted in its message; a pasted one may be long.
constexpr size_t kShownChars = 40;

std::string Quoted(std::string_view s) {
    std::string q = "'";
    q += s.size() <= kShownChars ? s : s.substr(0, kShownChars);
    if (s.size() > kShownChars) q += "...";
    q += "'";
    return q;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool TryInteger(std::string_view text, bool isSigned, int64_t& value) {
    size_t i = isSigned && !text.empty() && text[0] == '-' ? 1 : 0;
    // Refuses an empty text and, for a signed value, a lone "-".
    if (i == text.size()) return false;
    // from_chars stops at the first character it cannot use and still reports success, so without
    // this scan "99x1" would pass as 99.
    for (size_t k = i; k < text.size(); ++k)
        if (!IsDigit(text[k])) return false;
    // Only overflow can fail here. The int64_t range limits unsigned values too:
    // 9223372036854775808 is refused.
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

bool TryNumber(std::string_view text, bool isSigned, char decimalPoint, double& value) {
    const size_t start = isSigned && !text.empty() && text[0] == '-' ? 1 : 0;
    // A point is accepted only once this is above zero, so ".5" is refused.
    size_t digits = 0;
    bool point = false;
    // Rebuilt with '.' because from_chars knows no other decimal point: with ',' set, "-12,5"
    // becomes "-12.5".
    std::string plain(text.substr(0, start));
    for (size_t k = start; k < text.size(); ++k) {
        const char c = text[k];
        if (IsDigit(c)) {
            ++digits;
            plain += c;
        } else if (c == decimalPoint && !point && digits > 0) {
            point = true;
            plain += '.';
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return r.ec == std::errc() && std::isfinite(value);
}

bool TryDate(std::string_view text, bool monthFirst, char separator, int& year, int& month, int& day) {
    int parts[3] = {0, 0, 0};
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t start = i;
        // Four digits at most keep v within 9999; a fifth one lands where the separator or the end
        // must be and refuses the text.
        int v = 0;
        while (i < text.size() && IsDigit(text[i]) && i - start < 4) v = v * 10 + (text[i++] - '0');
        if (i == start) return false;
        parts[k] = v;
        if (k < 2) {
            if (i >= text.size() || text[i] != separator) return false;
            ++i;
        }
    }
    if (i != text.size()) return false;
    day = monthFirst ? parts[1] : parts[0];
    month = monthFirst ? parts[0] : parts[1];
    year = parts[2];
    TDateTime date = 0;
    // The year counts as written: "24" is the year 24, not 2024. The outputs are already set even
    // when this returns false.
    return year >= 1 && TryEncodeDate(year, month, day, date);
}

std::string Refusal(std::string_view text, const TCellValueRules& rules) {
    if (text.empty()) return rules.Required ? "a value is required" : "";
    switch (rules.Kind) {
        case TCellValueKind::Text:
            return {};
        case TCellValueKind::Integer:
        case TCellValueKind::UnsignedInteger: {
            const bool isSigned = rules.Kind == TCellValueKind::Integer;
            int64_t v = 0;
            if (!TryInteger(text, isSigned, v))
                return Quoted(text) + " is not a valid " + (isSigned ? "integer value" : "unsigned integer value");
            if (rules.Bounded && (v < rules.Min || v > rules.Max))
                return Quoted(text) + " is not between " + std::to_string(rules.Min) + " and " +
                       std::to_string(rules.Max);
            return {};
        }
        case TCellValueKind::Number:
        case TCellValueKind::UnsignedNumber: {
            const bool isSigned = rules.Kind == TCellValueKind::Number;
            double v = 0;
            if (!TryNumber(text, isSigned, rules.DecimalPoint, v))
                return Quoted(text) + " is not a valid " + (isSigned ? "number" : "unsigned number");
            const size_t point = text.find(rules.DecimalPoint);
            // Digits are counted in the text, trailing zeros included: "12.345" has its point at
            // 2, so 6 - 2 - 1 = 3 decimals, refused when the limit is 2.
            if (rules.Decimals >= 0 && point != std::string_view::npos &&
                text.size() - point - 1 > static_cast<size_t>(rules.Decimals))
                return Quoted(text) + " has more than " + std::to_string(rules.Decimals) + " decimals";
            return {};
        }
        case TCellValueKind::Date: {
            int y = 0, m = 0, d = 0;
            if (!TryDate(text, rules.MonthFirst, rules.DateSeparator, y, m, d))
                return Quoted(text) + " is not a valid date";
            return {};
        }
        case TCellValueKind::DateTime: {
            // As a date field reads text: its stored form, or a date, a time
            // or both by the session's format settings.
            const std::string t = Trim(text);
            TDateTime v = 0;
            // The first reading that succeeds settles it, and v is not used further.
            if (TryStorageToDateTime(t, v) || TryStrToDateTime(t, v) || TryStrToDate(t, v) || TryStrToTime(t, v))
                return {};
            return Quoted(text) + " is not a valid date and time";
        }
    }
    return {};
}

std::string ClientName(const TCellValueRules& rules) {
    const auto number = [&rules](const char* name) {
        // Zero decimals still get a suffix ("num0"); only a negative count leaves the bare name.
        return rules.Decimals >= 0 ? name + std::to_string(rules.Decimals) : std::string(name);
    };
    switch (rules.Kind) {
        case TCellValueKind::Integer:
            return "int";
        case TCellValueKind::UnsignedInteger:
            return "uint";
        case TCellValueKind::Number:
            return number("num");
        case TCellValueKind::UnsignedNumber:
            return number("unum");
        case TCellValueKind::Date:
            return "date";
        // DateTime ends here with Text, so the name does not tell the two apart.
        default:
            return "";
    }
}

}  // namespace qor::cellvalue
