#include <gtest/gtest.h>

#include "platform/rtl/TextCodec.h"

namespace qor {
namespace {

TEST(TextCodec, Utf8AndUtf16RoundTrip) {
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // A é € 😀 z
    std::u16string u16 = Utf8ToUtf16(text);
    EXPECT_EQ(u16, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(Utf16ToUtf8(u16), text);
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));
}

// Texts that are ASCII throughout, or only up to some point, convert as
// others do.
TEST(TextCodec, AsciiRunsConvertAsOtherText) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"text number 4999", u"text number 4999"},
        {"caf\xC3\xA9", u"caf\u00e9"},
        {"\xE2\x82\xAC 5", u"\u20ac 5"},
        {std::string(1, '\0') + "x", std::u16string(1, u'\0') + u"x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(TextCodec, MalformedInputBecomesReplacementCharacter) {
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"a\xFFz", u"a\uFFFDz"},                            // byte that never starts a sequence
        {"\xC3", u"\uFFFD"},                                // truncated at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xE2\x82x", u"\uFFFDx"},                          // bad continuation keeps the next char
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
        EXPECT_FALSE(IsValidUtf8(c.in));
        EXPECT_EQ(ValidUtf8(c.in), Utf16ToUtf8(c.out));
    }
    EXPECT_EQ(ValidUtf8("Zo\u00eb \U0001F600"), "Zo\u00eb \U0001F600");
    // A lone surrogate in UTF-16 also becomes U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD800, u'b'}),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(TextCodec, Windows1252Table) {
    EXPECT_EQ(Cp1252ToUtf8("\x80\x93\x94\xE9\x9F"), "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xC3\xA9\xC5\xB8");
    EXPECT_EQ(Cp1252ToUtf16("\x80"), u"\u20AC");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC caf\xC3\xA9"), "\x80 caf\xE9");
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // not in the code page
    // Every byte survives a trip through Unicode.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
}

TEST(TextCodec, CodePage437Table) {
    EXPECT_EQ(Cp437ToUtf16("\x80\x9B\xB3\xC9\xE1\xFE"), u"\u00C7\u00A2\u2502\u2554\u00DF\u25A0");
    EXPECT_EQ(Utf8ToCp437("\xE2\x95\x94\xC3\x87"), "\xC9\x80");
    EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "?");
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

}  // namespace
}  // namespace qor
