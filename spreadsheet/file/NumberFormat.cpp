#include "spreadsheet/file/NumberFormat.h"

#include <cmath>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

TResultCondition MakeSectionCondition(bool SupressNeg, bool SupressNegComp, bool Complement, bool Assigned) {
    return TResultCondition{SupressNeg, SupressNegComp, Complement, Assigned};
}

namespace {

struct TColorName {
    const char16_t* Name;
    std::uint32_t Color;
};
constexpr TColorName ColorNames[] = {{u"Black", 0x000000}, {u"Blue", 0xFF0000},    {u"Cyan", 0xFFFF00},
                                     {u"Green", 0x008000}, {u"Magenta", 0xFF00FF}, {u"Red", 0x0000FF},
                                     {u"White", 0xFFFFFF}, {u"Yellow", 0x00FFFF}};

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

struct TSections {
    std::vector<std::u16string> Text;
    TResultConditionArray Cond = TResultConditionArray(MaxFormatSections);
    std::int32_t Chosen = -1;
};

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
            const std::size_t section = r.Text.size();
            if (i + 2 < f.size() && section < MaxFormatSections) {
                TResultCondition cond;
                bool holds = false;
                if (ParseFormatCondition(f.substr(i + 1), value, cond, holds)) {
                    r.Cond[section] = cond;
                    if (r.Chosen < 0 && holds) r.Chosen = static_cast<std::int32_t>(section);
                }
            }
            const std::size_t close = f.find(u']', i);
            i = close == std::u16string_view::npos ? f.size() : close;
        } else if (c == u';') {
            if (i > start) r.Text.emplace_back(f.substr(start, i - start));
            start = i + 1;
            if (r.Text.size() >= MaxFormatSections) return r;
        }
    }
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
    if (!s.Cond[0].Assigned && (value > 0 || n == 1 || (value == 0 && n <= 2))) return 0;
    if (s.Cond[1].Assigned || (value >= 0 && n > 2)) return s.Cond[2].Assigned ? 3 : 2;
    suppress = !(n == 2 && s.Cond[0].Assigned) || s.Cond[0].SupressNegComp;
    return 1;
}

class TSectionRenderer {
public:
    TSectionRenderer(std::u16string_view s, const TFormatSettings& fs, bool use1904) : S(s), Fs(fs), Use1904(use1904) {
        if (Fs.TimeAMString.empty()) Fs.TimeAMString = "AM";
        if (Fs.TimePMString.empty()) Fs.TimePMString = "PM";
    }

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
        if (S.substr(Pos, 2) != u"[$") return false;
        std::size_t i = Pos + 2;
        while (i < S.size() && S[i] != u'-' && S[i] != u']') Out += S[i++];
        const std::size_t close = S.find(u']', i);
        Pos = close == std::u16string_view::npos ? S.size() : close + 1;
        return true;
    }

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
            if (Pos + 1 < S.size()) Out += c == u'_' ? u' ' : S[Pos + 1];
            Pos += 2;
            return true;
        }
        if (c == u'"') {
            const std::size_t close = S.find(u'"', Pos + 1);
            const std::size_t end = close == std::u16string_view::npos ? S.size() : close;
            Out += S.substr(Pos + 1, end - Pos - 1);
            Pos = close == std::u16string_view::npos ? S.size() : close + 1;
            return true;
        }
        return false;
    }

    bool FormatDateTimePart(double value, bool& hasDate, bool& hasTime) {
        std::u16string run;
        const std::size_t start = Pos;
        while (Pos < S.size() && IsDateChar(S[Pos])) {
            const char16_t c = S[Pos];
            if (c == u'\\') {
                if (Pos + 1 < S.size()) {
                    run += u'"';
                    run += S[Pos + 1];
                    run += u'"';
                }
                Pos += 2;
                continue;
            }
            if (c == u'/' && run.size() >= 2 && UpperCaseWide(run.substr(run.size() - 2)) == u"AM" &&
                UpperCaseWide(std::u16string(S.substr(Pos + 1, 2))) == u"PM") {
                run += u"PM";
                Pos += 3;
                hasTime = true;
                continue;
            }
            const char16_t u = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
            if (u == u'C' || u == u'D' || u == u'Y' || (u == u'M' && !AfterHour)) hasDate = true;
            if (u == u'H' || u == u'N' || u == u'S' || (u == u'M' && AfterHour)) hasTime = true;
            if (u == u'H') AfterHour = true;
            if (u == u'M' && AfterHour) {
                while (Pos < S.size() && (S[Pos] == u'M' || S[Pos] == u'm')) {
                    run += u'n';
                    ++Pos;
                }
                AfterHour = false;
                continue;
            }
            run += c;
            ++Pos;
        }
        if (!run.empty()) Out += FormatDateTimeSafe(run, Use1904, Fs, value);
        return Pos > start;
    }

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
                v *= 100;
                literal(c);
            } else if (c == u'\\') {
                if (Pos + 1 < S.size()) literal(S[Pos + 1]);
                ++Pos;
            } else if (c == u'*') {
                if (Pos + 1 < S.size()) literal(S[Pos + 1]);
                ++Pos;
            } else if (c == u'?') {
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

    std::u16string_view S;
    TFormatSettings Fs;
    bool Use1904;
    std::size_t Pos = 0;
    bool AfterHour = false;
    std::u16string Out;
};

std::u16string FormatNumberSection(std::u16string_view section, const Variant& value, bool suppress, bool use1904,
                                   const TFormatSettings& fs, std::uint32_t& color, bool& hasDate, bool& hasTime) {
    TSectionRenderer r(section, fs, use1904);
    r.ReadColor(color);
    const double x = value.AsDouble();
    while (r.Pos < section.size()) {
        const std::size_t before = r.Pos;
        r.ReadLocaleBlock();
        r.ReadBracketBlock();
        r.ReadLiteral();
        r.FormatDateTimePart(x, hasDate, hasTime);
        r.FormatNumberPart(x, suppress);
        if (r.Pos == before) return PlainText(value, suppress, fs);
    }
    return r.Out;
}

std::u16string FormatTextSection(const std::vector<std::u16string>& sections, std::u16string_view text,
                                 std::uint32_t& color, const TFormatSettings& fs) {
    std::u16string_view section;
    if (sections.size() == 4) {
        section = sections[3];
    } else {
        section = sections[0];
        if (section.find(u'@') == std::u16string_view::npos) {
            TSectionRenderer r(section, fs, false);
            std::uint32_t c = color;
            const bool hasColor = r.ReadColor(c);
            const std::u16string rest = UpperCaseWide(std::u16string(section.substr(r.Pos)));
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
    HasDate = false;
    HasTime = false;
    if (Value.IsEmptyOrNull()) return {};
    if (Format.empty()) return PlainText(Value, false, fs);
    if (Value.IsNumeric() || Value.IsDate()) {
        const double x = Value.AsDouble();
        TSections s = SplitSections(Format, x);
        bool suppress = false;
        const std::int32_t chosen = SelectSection(s, x, suppress);
        if (chosen < 0 || static_cast<std::size_t>(chosen) >= s.Text.size()) return NumberFormatOverflow;
        const std::u16string& section = s.Text[static_cast<std::size_t>(chosen)];
        const std::u16string upper = UpperCaseWide(section);
        if (upper.find(u"[$-F800]") != std::u16string::npos) {
            HasDate = true;
            return FormatDateTimeSafe(U16(fs.LongDateFormat), Use1904, fs, x);
        }
        if (upper.find(u"[$-F400]") != std::u16string::npos) {
            HasTime = true;
            return FormatDateTimeSafe(U16(fs.LongTimeFormat), Use1904, fs, x);
        }
        if (Value.IsDate() && x < 0) return NumberFormatOverflow;
        return FormatNumberSection(section, Value, suppress, Use1904, fs, Color, HasDate, HasTime);
    }
    if (Value.IsString()) {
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
