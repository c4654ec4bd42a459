/*
 * Throws random text at the formatting and parsing routines to show that strange input ends in a
 * result or a known exception. Both tests build strings with RandomText and mostly discard what
 * comes back; the comma text round trip is where a value is compared. Each generator starts from a
 * fixed seed, so a failing string turns up again on the next run of the same build.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace qor {
namespace {

// Text made of the characters the parsers and formatters care about, so
// that random strings reach their corners. Every call must either return or
// raise one of our exceptions; the sanitizer build checks memory.
std::string RandomText(std::mt19937& rng, std::string_view alphabet, size_t maxLen) {
    // Both bounds are inclusive: a length of 0 gives an empty string, and an empty alphabet would
    // wrap size() - 1 to a huge index.
    std::uniform_int_distribution<size_t> len(0, maxLen), pick(0, alphabet.size() - 1);
    std::string s(len(rng), ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    return s;
}

constexpr int kRounds = 3000;

TEST(Robustness, FormattersNeverCrashOnArbitraryPictures) {
    std::mt19937 rng(12345);
    const std::string_view formatAlphabet = "%0123456789.-*:dDuxsgfenmp ;#,E+e\"'ahmnsyzc/\\\xC3\xA9";
    const double values[] = {0, -0.0, 1.5, -1234.5, 1e300, -1e-300, 123456789012345678.0, 0.5, 2.5};
    for (int round = 0; round < kRounds; ++round) {
        std::string f = RandomText(rng, formatAlphabet, 24);
        double v = values[static_cast<size_t>(round) % std::size(values)];
        // Only Format may raise here. An exception from the three calls after the block is not
        // caught and fails the test.
        try {
            (void)Format(f, {42, v, "text", -7, 3.25});
        } catch (const EConvertError&) {
        }
        (void)FormatFloat(f, v);
        (void)FormatDateTime(f, v);
        (void)FormatDateTime(f, EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
    }
}

TEST(Robustness, ParsersNeverCrashOnArbitraryText) {
    std::mt19937 rng(6789);
    const std::string_view alphabet = "0123456789$xX+-.,eE /:;\"' \r\n\tAPMampm=[]\xFF\xC3\xA9";
    for (int round = 0; round < kRounds; ++round) {
        std::string s = RandomText(rng, alphabet, 20);
        int32_t i;
        int64_t i64;
        double d;
        TDateTime dt;
        (void)TryStrToInt(s, i);
        (void)TryStrToInt64(s, i64);
        (void)TryStrToFloat(s, d);
        (void)TryStrToDate(s, dt);
        (void)TryStrToTime(s, dt);
        (void)TryStrToDateTime(s, dt);
        (void)Utf8ToUtf16(s);
        (void)Trim(s);
        (void)AnsiUpperCase(s);
        (void)AnsiDequotedStr(s, '"');
        TStringList list;
        list.SetCommaText(s);
        EXPECT_EQ(TStringList().CommaText(), "");
        TStringList back;
        // The lists are compared, not the texts, because s may be written differently from how
        // CommaText writes it.
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(back.Items(), list.Items()) << s;  // what is written reads back the same
        list.SetText(s);
        TMemIniFile ini;
        ini.SetStrings(list);
        TStringStream stream(s);
        TStreamReader reader(stream, TEncoding::UTF8, true, 3);
        (void)reader.ReadToEnd();
    }
}

}  // namespace
}  // namespace qor
