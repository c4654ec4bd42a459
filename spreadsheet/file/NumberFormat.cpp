/*
 * Renders a cell value as display text under a number-format text. FormatValueTextEx branches on
 * the kind of value: numbers and dates go through SplitSections, which cuts the format at
 * semicolons and tests bracket conditions against the value, then SelectSection, which picks one
 * section and decides whether the minus sign is dropped. FormatNumberSection then drives a
 * TSectionRenderer, whose readers share a cursor and an output string and take turns consuming the
 * section from left to right. Strings go through FormatTextSection with the same renderer. When a
 * full round of readers leaves the cursor where it was, the partial output is discarded and the
 * value is shown without the format.
 */
#include "spreadsheet/file/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

// The braces fill TResultCondition by position, so the parameter order here must stay that of its
// fields.
TResultCondition MakeSectionCondition(bool SupressNeg, bool SupressNegComp, bool Complement, bool Assigned) {
    return TResultCondition{SupressNeg, SupressNegComp, Complement, Assigned};
}

namespace {

struct TColorName {
    const char16_t* Name;
    std::uint32_t Color;
};
// Red sits in the lowest byte: Red is 0x0000FF and Blue is 0xFF0000.
constexpr TColorName ColorNames[] = {{u"Black", 0x000000}, {u"Blue", 0xFF0000},    {u"Cyan", 0xFFFF00},
                                     {u"Green", 0x008000}, {u"Magenta", 0xFF00FF}, {u"Red", 0x0000FF},
                                     {u"White", 0xFFFFFF}, {u"Yellow", 0x00FFFF}};

// Characters that print as themselves without quotes or a backslash, listed by code: 32 is the
// space, 36 the dollar sign, 40 and 41 the parentheses. Plus and minus are left to
// FormatNumberPart, because after an E they belong to the exponent.
bool IsLiteralChar(char16_t c) {
    switch (c) {
        case 32:
        case 33:
        case 36:
        case 38:
        case 39:
        case 40:
        case 41:
        case 60:
        case 61:
        case 62:
        case 94:
        case 123:
        case 125:
        case 126:
        case 180:
            return true;
        default:
            return false;
    }
}

// Characters that keep a date run going. Space, comma and minus are not among them, so "d mmm
// yyyy" reaches the date formatter as three separate runs with literal spaces between.
bool IsDateChar(char16_t c) {
    if (c >= 255) return false;
    const char16_t u = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    switch (u) {
        case u'.':
        case u'/':
        case u':':
        case u'\\':
        case u'A':
        case u'C':
        case u'D':
        case u'H':
        case u'M':
        case u'N':
        case u'P':
        case u'Q':
        case u'S':
        case u'T':
        case u'W':
        case u'Y':
            return true;
        default:
            return false;
    }
}

bool IsNumberChar(char16_t c) {
    switch (c) {
        case u'#':
        case u'%':
        case u'*':
        case u'+':
        case u',':
        case u'-':
        case u'.':
        case u'0':
        case u'?':
        case u'E':
        case u'e':
        case u'\\':
            return true;
        default:
            return false;
    }
}

std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }

char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Only s is folded to upper case, so the pattern must already be upper case. Testing pos against
// the size first keeps the unsigned subtraction from wrapping.
bool StartsNoCase(std::u16string_view s, std::size_t pos, std::u16string_view upper) {
    if (pos > s.size() || s.size() - pos < upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (UpperAscii(s[pos + i]) != upper[i]) return false;
    return true;
}

// A literal for the date formatter.
std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

// Whether the section holds an AM/PM or A/P marker outside quotes, escapes
// and bracket blocks.
bool HasAmPmMarker(std::u16string_view s) {
    // Each skip leaves i on the last character of the skipped part and the loop's ++i steps past
    // it. An unclosed quote or bracket moves i to the end, which finishes the scan.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'"') {
            const std::size_t close = s.find(u'"', i + 1);
            i = close == std::u16string_view::npos ? s.size() : close;
        } else if (c == u'\\' || c == u'*' || c == u'_') {
            ++i;
        } else if (c == u'[') {
            const std::size_t close = s.find(u']', i);
            i = close == std::u16string_view::npos ? s.size() : close;
        } else if (StartsNoCase(s, i, u"AM/PM") || StartsNoCase(s, i, u"A/P")) {
            return true;
        }
    }
    return false;
}

// Text of a value without a format. dropSign carries the sign decision of SelectSection, so a
// section such as General in second place still shows -5 as 5.
std::u16string PlainText(const Variant& v, bool dropSign, const TFormatSettings& fs) {
    if (v.IsNumeric() || v.IsDate()) {
        double x = v.AsDouble();
        if (dropSign && x < 0) x = -x;
        if (v.IsDate()) return VariantToText(Variant::FromDate(x));
        return U16(FloatToStr(x, fs));
    }
    if (v.IsBoolean()) return v.AsBoolean() ? u"TRUE" : u"FALSE";
    return VariantToText(v);
}

// A condition "[<=100]" read from the text after "[".
bool ParseFormatCondition(std::u16string_view s, double value, TResultCondition& cond, bool& holds) {
    // The first prefix that matches wins, so "<=" and "<>" must stand before "<", and ">=" before
    // ">". With "<" first, "<=100" would leave "=100" as the number and fail to parse. The switch
    // below depends on these positions.
    static const char16_t* ops[] = {u"<=", u"<>", u"<", u"=", u">=", u">"};
    for (int i = 0; i < 6; ++i) {
        const std::u16string_view op = ops[i];
        if (s.substr(0, op.size()) != op) continue;
        const std::size_t close = s.find(u']');
        if (close == std::u16string_view::npos) return false;
        double n = 0;
        if (!ParseInvariantFloat(s.substr(op.size(), close - op.size()), n)) return false;
        switch (i) {
            case 0:
                holds = value <= n;
                // A limit at or below zero means that any value meeting the condition is itself
                // zero or negative, so the section implies the sign and it is dropped: -5 under
                // "[<0]0.0" shows 5.0. With "[<100]" the sign stays.
                cond = MakeSectionCondition(n <= 0, true, !holds, true);
                break;
            case 1:
                holds = value != n;
                cond = MakeSectionCondition(false, true, !holds, true);
                break;
            case 2:
                holds = value < n;
                cond = MakeSectionCondition(n <= 0, true, !holds, true);
                break;
            case 3:
                holds = value == n;
                cond = MakeSectionCondition(true, false, !holds, true);
                break;
            case 4:
                holds = value >= n;
                // Here the values that fail the test are the negative ones when the limit is zero
                // or less, so the drop is recorded for the complement, which SelectSection reads
                // when it falls through to the second section.
                cond = MakeSectionCondition(false, n <= 0, !holds, true);
                break;
            default:
                holds = value > n;
                cond = MakeSectionCondition(false, n <= 0, !holds, true);
                break;
        }
        return true;
    }
    return false;
}

// Cond is indexed like Text but has MaxFormatSections entries from the start, so SelectSection can
// read Cond[1] and Cond[2] even when the format has one section. Chosen is the first section whose
// condition holds, or -1.
struct TSections {
    std::vector<std::u16string> Text;
    TResultConditionArray Cond = TResultConditionArray(MaxFormatSections);
    std::int32_t Chosen = -1;
};

// One pass over the format. A semicolon inside quotes, inside brackets or after a backslash does
// not end a section. Text comes back with at least one entry, which FormatTextSection relies on.
TSections SplitSections(std::u16string_view f, double value) {
    TSections r;
    std::size_t start = 0;
    bool quoted = false;
    std::size_t i = 0;
    for (; i < f.size(); ++i) {
        const char16_t c = f[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == u'\\') {
            ++i;
        } else if (c == u'[') {
            // The current section is stored only when it ends, so the size of Text is the index it
            // will get.
            const std::size_t section = r.Text.size();
            if (i + 2 < f.size() && section < MaxFormatSections) {
                TResultCondition cond;
                bool holds = false;
                if (ParseFormatCondition(f.substr(i + 1), value, cond, holds)) {
                    r.Cond[section] = cond;
                    // The earlier section keeps priority: with "[>=100]0;[>=10]0.0" the value 250
                    // meets both conditions and takes section 0.
                    if (r.Chosen < 0 && holds) r.Chosen = static_cast<std::int32_t>(section);
                }
            }
            const std::size_t close = f.find(u']', i);
            i = close == std::u16string_view::npos ? f.size() : close;
        } else if (c == u';') {
            if (i > start) r.Text.emplace_back(f.substr(start, i - start));
            start = i + 1;
            // Whatever follows the semicolon after the fourth stored section is ignored.
            if (r.Text.size() >= MaxFormatSections) return r;
        }
    }
    // Stores the last section, which has no semicolon after it. For a format of just ";" nothing
    // has been stored yet, so an empty section is added.
    if (start < f.size() || r.Text.empty()) r.Text.emplace_back(f.substr(std::min(start, f.size())));
    return r;
}

// Section index and whether the sign is suppressed.
std::int32_t SelectSection(const TSections& s, double value, bool& suppress) {
    const std::size_t n = s.Text.size();
    suppress = false;
    if (s.Chosen >= 0) {
        suppress = s.Cond[static_cast<std::size_t>(s.Chosen)].SupressNeg;
        return s.Chosen;
    }
    // With no condition on the first section, it takes positive values, everything when it stands
    // alone, and zero when there are at most two sections. Under "0.00;(0.00)" zero shows as 0.00.
    if (!s.Cond[0].Assigned && (value > 0 || n == 1 || (value == 0 && n <= 2))) return 0;
    // Zero lands in the third section of a three-section format. The index may exceed the number
    // of sections: "[>100]0;[<10]0.0" with 50 gives 2, and the caller must check for that.
    if (s.Cond[1].Assigned || (value >= 0 && n > 2)) return s.Cond[2].Assigned ? 3 : 2;
    // A plain second section is the negative one and supplies its own marks, so -3 under
    // "0.00;(0.00)" shows (3.00). After a condition on the first of two sections the sign stays,
    // as for -5 under "[>100]0;0.0", unless that condition asked for the drop, as "[>0]" does.
    suppress = !(n == 2 && s.Cond[0].Assigned) || s.Cond[0].SupressNegComp;
    return 1;
}

// A cursor over one section. Each reader tries its own kind of element at Pos, appends to Out,
// moves Pos and returns true, or returns false with Pos unchanged.
class TSectionRenderer {
public:
    TSectionRenderer(std::u16string_view s, const TFormatSettings& fs, bool use1904) : S(s), Fs(fs), Use1904(use1904) {
        // Fs is the renderer's own copy, so filling in the markers leaves the caller's settings
        // alone.
        if (Fs.TimeAMString.empty()) Fs.TimeAMString = "AM";
        if (Fs.TimePMString.empty()) Fs.TimePMString = "PM";
    }

    // Looks at the start of the section, not at Pos, so it must run before the other readers. For
    // "[Red]0.00" it leaves Pos at 5. On an unknown name neither Pos nor color changes, and
    // ReadBracketBlock later skips the block.
    bool ReadColor(std::uint32_t& color) {
        if (S.empty() || S[0] != u'[') return false;
        const std::size_t close = S.find(u']');
        if (close == std::u16string_view::npos) return false;
        const std::u16string_view name = S.substr(1, close - 1);
        for (const auto& c : ColorNames)
            if (name == c.Name) {
                color = c.Color;
                Pos = close + 1;
                return true;
            }
        return false;
    }

    bool ReadLocaleBlock() {
        // substr throws when Pos lies beyond the end, so this may be called only while Pos is
        // within the section, as the loop in FormatNumberSection ensures.
        if (S.substr(Pos, 2) != u"[$") return false;
        // The text between "[$" and the minus or closing bracket is a currency symbol and is
        // printed: "[$EUR-407]" gives EUR, "[$-409]" gives nothing.
        std::size_t i = Pos + 2;
        while (i < S.size() && S[i] != u'-' && S[i] != u']') Out += S[i++];
        const std::size_t close = S.find(u']', i);
        Pos = close == std::u16string_view::npos ? S.size() : close + 1;
        return true;
    }

    // Drops a block without output. Conditions such as "[<=100]" end here, since SplitSections has
    // already evaluated them.
    bool ReadBracketBlock() {
        if (Pos >= S.size() || S[Pos] != u'[') return false;
        const std::size_t close = S.find(u']', Pos);
        Pos = close == std::u16string_view::npos ? S.size() : close + 1;
        return true;
    }

    bool ReadLiteral() {
        if (Pos >= S.size()) return false;
        const char16_t c = S[Pos];
        if (IsLiteralChar(c)) {
            Out += c;
            ++Pos;
            return true;
        }
        if (c == u'\\' || c == u'*' || c == u'_') {
            // A backslash or star prints the next character, while an underscore prints one space
            // in its place, so "_)" becomes a space. With no next character nothing is printed and
            // Pos ends one past the size, which is why the readers test it with < or >=.
            if (Pos + 1 < S.size()) Out += c == u'_' ? u' ' : S[Pos + 1];
            Pos += 2;
            return true;
        }
        if (c == u'"') {
            const std::size_t close = S.find(u'"', Pos + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const std::size_t end = close == std::u16string_view::npos ? S.size() : close;
            Out += S.substr(Pos + 1, end - Pos - 1);
            Pos = close == std::u16string_view::npos ? S.size() : close + 1;
            return true;
        }
        return false;
    }

    // Rewrites a run of date characters into codes for the date formatter, then formats the whole
    // run at once. Ambiguous or unsupported codes are settled here, with precomputed text passed
    // as quoted literals. The two flags are only raised, so they add up over the runs of a
    // section.
    bool FormatDateTimePart(double value, bool& hasDate, bool& hasTime) {
        std::u16string run;
        const std::size_t start = Pos;
        while (Pos < S.size() && IsDateChar(S[Pos])) {
            const char16_t c = S[Pos];
            if (c == u'\\') {
                if (Pos + 1 < S.size()) run += Quoted(std::u16string(1, S[Pos + 1]));
                Pos += 2;
                continue;
            }
            // The markers go whole, so that the M of AM is never read as a
            // month or a minute.
            if (StartsNoCase(S, Pos, u"AM/PM")) {
                // The marker is handed on as AMPM, without the slash, while five characters are
                // consumed.
                run += S.substr(Pos, 2);
                run += u"PM";
                Pos += 5;
                hasTime = true;
                continue;
            }
            if (StartsNoCase(S, Pos, u"A/P")) {
                run += S.substr(Pos, 3);
                Pos += 3;
                hasTime = true;
                continue;
            }
            const char16_t u = UpperAscii(c);
            const std::size_t count = RunOf(Pos, u);
            if (u == u'H') {
                hasTime = true;
                AfterHour = true;
                // The marker often sits in another run, as in "h:mm AM/PM" where the space splits
                // them, so the formatter would see a bare hour code and print 24-hour time. The
                // 12-hour text is therefore computed here and passed as a literal.
                const std::u16string hour = TwelveHour ? TwelveHourText(value, count >= 2) : std::u16string();
                run += hour.empty() ? std::u16string(S.substr(Pos, count)) : Quoted(hour);
                Pos += count;
                continue;
            }
            if (u == u'M') {
                // One or two m after an hour or before seconds are minutes.
                if (count <= 2 && (AfterHour || SecondsFollow(Pos + count))) {
                    hasTime = true;
                    run.append(count, u'n');
                } else {
                    hasDate = true;
                    // Five or more m ask for the first letter of the month name. If there is no
                    // name, the codes go through unchanged.
                    const std::u16string letter = count >= 5 ? MonthInitial(value) : std::u16string();
                    run += letter.empty() ? std::u16string(S.substr(Pos, count)) : Quoted(letter);
                }
                // An hour claims only the next run of m, so a later one is a month again unless
                // seconds follow it.
                AfterHour = false;
                Pos += count;
                continue;
            }
            if (u == u'S') {
                hasTime = true;
                run += S.substr(Pos, count);
                Pos += count;
                // SecondFraction reads at Pos and advances it, so Pos must already be past the
                // seconds.
                run += SecondFraction(value);
                continue;
            }
            if (u == u'C' || u == u'D' || u == u'Y') hasDate = true;
            if (u == u'N') hasTime = true;
            run += c;
            ++Pos;
        }
        if (!run.empty()) Out += FormatDateTimeSafe(run, Use1904, Fs, value);
        return Pos > start;
    }

    // Translates the run into a UTF-8 mask for FormatFloat, with literal characters quoted so that
    // they are not taken as mask codes.
    bool FormatNumberPart(double value, bool suppress) {
        std::string run;
        bool placeholders = false;
        double v = value;
        const std::size_t start = Pos;
        auto literal = [&](char16_t ch) {
            run += '"';
            run += Utf16ToUtf8(std::u16string(1, ch));
            run += '"';
        };
        while (Pos < S.size() && IsNumberChar(S[Pos])) {
            const char16_t c = S[Pos];
            if (c == u'%') {
                // Every percent sign scales the value by 100: 0.25 under "0%" shows 25%.
                v *= 100;
                literal(c);
            } else if (c == u'\\') {
                if (Pos + 1 < S.size()) literal(S[Pos + 1]);
                ++Pos;
            } else if (c == u'*') {
                if (Pos + 1 < S.size()) literal(S[Pos + 1]);
                ++Pos;
            } else if (c == u'?') {
                // The formatter gets "#" for "?", so a missing digit leaves no padding space.
                run += '#';
                placeholders = true;
            } else if ((c == u'-' || c == u'+') && !(Pos > start && (S[Pos - 1] == u'E' || S[Pos - 1] == u'e'))) {
                literal(c);
            } else {
                if (c == u'0' || c == u'#') placeholders = true;
                run += static_cast<char>(c);
            }
            ++Pos;
        }
        if (Pos == start) return false;
        if (suppress && v < 0) v = -v;
        if (!placeholders) {
            // Only literal characters: nothing of the value shows.
            std::u16string lit;
            // The comma in "mmmm d, yyyy" and the dashes in "yyyy-mm-dd" arrive here, since they
            // are number characters but not date characters. They are copied as they stand,
            // without calling FormatFloat.
            for (std::size_t i = start; i < Pos; ++i)
                if (S[i] != u'\\' && S[i] != u'*') lit += S[i];
            Out += lit;
        } else {
            Out += U16(FormatFloat(run, v, Fs));
        }
        return true;
    }

    bool FormatTextPart(std::u16string_view text) {
        if (Pos < S.size() && S[Pos] == u'@') {
            Out += text;
            ++Pos;
            return true;
        }
        return false;
    }

    // The length of the run of the same code letter (any case) at p.
    std::size_t RunOf(std::size_t p, char16_t upper) const {
        std::size_t n = 0;
        while (p + n < S.size() && UpperAscii(S[p + n]) == upper) ++n;
        return n;
    }

    bool SecondsFollow(std::size_t p) const {
        while (p < S.size() && (S[p] == u':' || S[p] == u' ' || S[p] == u'.')) ++p;
        return p < S.size() && UpperAscii(S[p]) == u'S';
    }

    // The hour on the 12-hour clock, or empty when the value has no time.
    std::u16string TwelveHourText(double value, bool twoDigits) const {
        // Asks the formatter for the hour alone. Anything but one or two digits counts as no time,
        // and the empty result makes the caller pass the original codes on.
        const std::u16string h24 = FormatDateTimeSafe(u"h", Use1904, Fs, value);
        if (h24.empty() || h24.size() > 2 || h24.find_first_not_of(u"0123456789") != std::u16string::npos) return {};
        // 15 becomes 3, while 0 and 12 both give 0 and are shown as 12.
        int h = std::stoi(Utf16ToUtf8(h24)) % 12;
        if (h == 0) h = 12;
        std::u16string r = U16(std::to_string(h));
        if (twoDigits && r.size() < 2) r.insert(r.begin(), u'0');
        return r;
    }

    std::u16string MonthInitial(double value) const {
        const std::u16string name = FormatDateTimeSafe(u"mmmm", Use1904, Fs, value);
        if (name.empty() || name == u"##") return {};
        // A first letter outside the basic plane takes two UTF-16 units, and cutting between them
        // would leave an invalid half.
        const bool pair = name.size() > 1 && name[0] >= 0xD800 && name[0] < 0xDC00;
        return name.substr(0, pair ? 2 : 1);
    }

    // ".0" to ".000" after seconds: tenths to thousandths of a second,
    // rounded but never carried, so the seconds shown stay those of the time.
    std::u16string SecondFraction(double value) {
        // Without a zero after it, the dot is left in place for the run loop to handle as an
        // ordinary character.
        if (Pos + 1 >= S.size() || S[Pos] != u'.' || S[Pos + 1] != u'0') return {};
        std::size_t zeros = 0;
        while (Pos + 1 + zeros < S.size() && S[Pos + 1 + zeros] == u'0') ++zeros;
        Pos += 1 + zeros;
        const std::u16string msec = FormatDateTimeSafe(u"zzz", Use1904, Fs, value);
        if (msec.size() != 3 || msec.find_first_not_of(u"0123456789") != std::u16string::npos) return {};
        const int shown = static_cast<int>(std::min<std::size_t>(zeros, 3));
        // One zero shows units of 100 ms, two 10 ms, three 1 ms, with limits of 9, 99 and 999.
        const int unit = shown == 1 ? 100 : shown == 2 ? 10 : 1;
        const int limit = 1000 / unit - 1;
        // With ".0", 240 ms gives (240 + 50) / 100 = 2, but 987 ms gives 10, which the limit holds
        // at 9 so that no carry into the seconds is needed.
        const int digits = std::min((std::stoi(Utf16ToUtf8(msec)) + unit / 2) / unit, limit);
        std::string text = std::to_string(digits);
        // Leading zeros keep the place value: 45 ms under ".00" rounds to 5 and must show as 05.
        // Zeros beyond the third are then filled with 0.
        text.insert(0, static_cast<std::size_t>(shown) - text.size(), '0');
        text.append(zeros - static_cast<std::size_t>(shown), '0');
        return Quoted(U16(std::string(1, Fs.DecimalSeparator) + text));
    }

    // A view, not a copy: the section text must outlive the renderer.
    std::u16string_view S;
    TFormatSettings Fs;
    bool Use1904;
    std::size_t Pos = 0;
    // Kept between runs, because in "h mm" the space ends the run of the hour and the minutes come
    // in the next one.
    bool AfterHour = false;
    // An AM/PM or A/P marker anywhere in the section puts every hour on the
    // 12-hour clock.
    bool TwelveHour = false;
    std::u16string Out;
};

std::u16string FormatNumberSection(std::u16string_view section, const Variant& value, bool suppress, bool use1904,
                                   const TFormatSettings& fs, std::uint32_t& color, bool& hasDate, bool& hasTime) {
    TSectionRenderer r(section, fs, use1904);
    r.ReadColor(color);
    const double x = value.AsDouble();
    // Found before rendering starts, because the hour usually comes ahead of its marker.
    r.TwelveHour = HasAmPmMarker(section);
    while (r.Pos < section.size()) {
        const std::size_t before = r.Pos;
        // Must come before ReadBracketBlock, which would swallow the currency symbol along with
        // the block.
        r.ReadLocaleBlock();
        r.ReadBracketBlock();
        r.ReadLiteral();
        r.FormatDateTimePart(x, hasDate, hasTime);
        r.FormatNumberPart(x, suppress);
        // No reader knows this character, like the G of General, so the whole value is shown
        // plainly. A colour already read from "[Red]General" stays in effect.
        if (r.Pos == before) return PlainText(value, suppress, fs);
    }
    return r.Out;
}

std::u16string FormatTextSection(const std::vector<std::u16string>& sections, std::u16string_view text,
                                 std::uint32_t& color, const TFormatSettings& fs) {
    std::u16string_view section;
    // Only a full set of four sections has one reserved for text. Otherwise the first section is
    // used, and only if it contains "@"; without it the text is shown unchanged.
    if (sections.size() == 4) {
        section = sections[3];
    } else {
        section = sections[0];
        if (section.find(u'@') == std::u16string_view::npos) {
            TSectionRenderer r(section, fs, false);
            std::uint32_t c = color;
            const bool hasColor = r.ReadColor(c);
            const std::u16string rest = UpperCaseWide(std::u16string(section.substr(r.Pos)));
            // Colour alone or colour with General also applies to text: "[Red]General" turns it
            // red, while "[Red]0.00" is meant for numbers and leaves the caller's colour.
            if (hasColor && (rest.empty() || rest == u"GENERAL")) color = c;
            return std::u16string(text);
        }
    }
    TSectionRenderer r(section, fs, false);
    r.ReadColor(color);
    while (r.Pos < section.size()) {
        const std::size_t before = r.Pos;
        r.ReadBracketBlock();
        r.ReadLiteral();
        r.FormatTextPart(text);
        if (r.Pos == before) return std::u16string(text);
    }
    return r.Out;
}

}  // namespace

std::u16string FormatValueTextEx(const Variant& Value, std::u16string_view Format, bool Use1904, std::uint32_t& Color,
                                 bool& HasDate, bool& HasTime, const TFormatSettings& fs) {
    // Cleared before the early returns, so the caller's flags never keep an earlier result.
    HasDate = false;
    HasTime = false;
    if (Value.IsEmptyOrNull()) return {};
    if (Format.empty()) return PlainText(Value, false, fs);
    if (Value.IsNumeric() || Value.IsDate()) {
        const double x = Value.AsDouble();
        TSections s = SplitSections(Format, x);
        bool suppress = false;
        const std::int32_t chosen = SelectSection(s, x, suppress);
        // SelectSection can name a section the format lacks, for example when no condition holds,
        // and the fill text is shown instead.
        if (chosen < 0 || static_cast<std::size_t>(chosen) >= s.Text.size()) return NumberFormatOverflow;
        const std::u16string& section = s.Text[static_cast<std::size_t>(chosen)];
        const std::u16string upper = UpperCaseWide(section);
        // This marker replaces the whole section with the long date format of the settings, so
        // other codes beside it have no effect. The search uses the upper-cased copy, so
        // "[$-f800]" matches too.
        if (upper.find(u"[$-F800]") != std::u16string::npos) {
            HasDate = true;
            return FormatDateTimeSafe(U16(fs.LongDateFormat), Use1904, fs, x);
        }
        if (upper.find(u"[$-F400]") != std::u16string::npos) {
            HasTime = true;
            return FormatDateTimeSafe(U16(fs.LongTimeFormat), Use1904, fs, x);
        }
        // Applies to date values only; a negative plain number goes on to the section.
        if (Value.IsDate() && x < 0) return NumberFormatOverflow;
        return FormatNumberSection(section, Value, suppress, Use1904, fs, Color, HasDate, HasTime);
    }
    if (Value.IsString()) {
        // Only the section texts are used for a string, so the 0 tested against the conditions has
        // no influence on the result.
        TSections s = SplitSections(Format, 0);
        return FormatTextSection(s.Text, Utf8ToUtf16(Value.AsString()), Color, fs);
    }
    if (Value.IsBoolean()) return Value.AsBoolean() ? u"TRUE" : u"FALSE";
    return PlainText(Value, false, fs);
}

std::u16string FormatValueText(const Variant& Value, std::u16string_view Format, bool Use1904, std::uint32_t& Color,
                               const TFormatSettings& fs) {
    bool d = false, t = false;
    return FormatValueTextEx(Value, Format, Use1904, Color, d, t, fs);
}

}  // namespace qor
