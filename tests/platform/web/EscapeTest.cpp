/*
 * Checks the functions that escape text for HTML, JavaScript strings, CDATA sections and URLs, and
 * those that decode URL text and form bodies. Most tests run a table of inputs with their exact
 * results. One rule joins them: a malformed UTF-8 sequence becomes the same number of U+FFFD
 * characters whichever function meets it.
 */
#include <gtest/gtest.h>

#include "platform/rtl/TextCodec.h"
#include "platform/web/IWEscape.h"

namespace qor {
namespace {

struct Case {
    std::string in, out;
};

TEST(Escape, HTMLTextAndAttribute) {
    const Case text[] = {
        {"plain", "plain"},
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"\"quotes' stay", "\"quotes' stay"},
        {"bell\x07gone\ttab", "bellgone\ttab"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad\xC3(", "bad\xEF\xBF\xBD("},
        {"over\xC0\xAFlong", "over\xEF\xBF\xBD\xEF\xBF\xBDlong"},
    };
    for (const auto& c : text) EXPECT_EQ(HTMLText(c.in), c.out) << c.in;
    // Quotes stay as they are in text but must be escaped in an attribute, where they could end
    // the value.
    EXPECT_EQ(HTMLAttr("x\"y'z<&>"), "x&quot;y&#39;z&lt;&amp;&gt;");
}

TEST(Escape, OneReplacementPerMaximalBadPrefixEverywhere) {
    // The same count in text, attributes, script strings, XML repair and
    // decoded form fields as in ValidUtf8: a truncated sequence is one
    // U+FFFD, a byte that can start nothing is one each.
    const std::string r = "\xEF\xBF\xBD";
    // A sequence cut short, E2 82, gives one replacement. ED A0 80 would be a surrogate and F4 90
    // 80 80 lies above U+10FFFF; there the second byte cannot follow the first, so every byte
    // counts alone, giving three and four.
    const Case cases[] = {
        {"a\xE2\x82z", "a" + r + "z"},
        {"a\xF0\x9F\x98z", "a" + r + "z"},
        {"a\xE2\x82\xE2\x82z", "a" + r + r + "z"},
        {"a\xC0\xAFz", "a" + r + r + "z"},
        {"a\xED\xA0\x80z", "a" + r + r + r + "z"},
        {"a\xF4\x90\x80\x80z", "a" + r + r + r + r + "z"},
        {"a\xE2\x82", "a" + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
        EXPECT_EQ(HTMLText(c.in), c.out) << c.in;
        EXPECT_EQ(HTMLAttr(c.in), c.out) << c.in;
        EXPECT_EQ(JSString(c.in), c.out) << c.in;
        std::string xml = c.in;
        RepairXML(xml);
        EXPECT_EQ(xml, c.out) << c.in;
        std::string decoded;
        std::string encoded;
        // Percent-encodes every byte. The mask with 15 is needed because char may be signed: for
        // E2 the shift can give a negative number, and the mask still leaves 14, the digit E.
        for (const char ch : c.in)
            encoded +=
                "%" + std::string(1, "0123456789ABCDEF"[(ch >> 4) & 15]) + std::string(1, "0123456789ABCDEF"[ch & 15]);
        ASSERT_TRUE(URLDecode(encoded, decoded, true));
        EXPECT_EQ(decoded, c.out) << c.in;
    }
    // U+FFFE and U+FFFF are characters to ValidUtf8 but not to XML: one
    // U+FFFD each there.
    std::string xml = "a\xEF\xBF\xBEz";
    RepairXML(xml);
    EXPECT_EQ(xml, "a" + r + "z");
}

TEST(Escape, JavaScriptString) {
    // Only "<" is replaced, which is enough to break up "</script>" and "<!--", while ">" and "/"
    // stay. The NUL case gives its length of 5, since a plain literal would end at the NUL.
    const Case cases[] = {
        {"back\\slash", "back\\\\slash"},
        {"\"double\" 'single'", "\\\"double\\\" \\'single\\'"},
        {"cr\rlf\n", "cr\\rlf\\n"},
        {"</script><b>", "\\u003C/script>\\u003Cb>"},
        {"<!--<script>", "\\u003C!--\\u003Cscript>"},
        {"a/b", "a/b"},
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "ls\\u2028ps\\u2029"},
        {std::string("nul\0x", 5), "nul\\u0000x"},
    };
    for (const auto& c : cases) EXPECT_EQ(JSString(c.in), c.out) << c.in;
    // Long texts are looked at many bytes at a time: each special character
    // is found wherever it lies in a run of plain text, the last bytes too.
    const Case specials[] = {
        {"\\", "\\\\"},
        {"\"", "\\\""},
        {"'", "\\'"},
        {"<", "\\u003C"},
        {"\n", "\\n"},
        {"\x1f", "\\u001f"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xC3", "\xEF\xBF\xBD"},
        {"\xE2\x80\xA8", "\\u2028"},
    };
    for (const auto& sp : specials)
        for (std::size_t at = 0; at <= 40; ++at) {
            // The filler always adds up to 40 characters, so the special one moves from the very
            // start, at 0, to the very end, at 40.
            const std::string before(at, 'a'), after(40 - at, 'b');
            EXPECT_EQ(JSString(before + sp.in + after), before + sp.out + after) << at << " " << sp.out;
        }
}

TEST(Escape, CDataSplitsTerminatorAndDropsForbiddenControls) {
    EXPECT_EQ(CData("x"), "<![CDATA[x]]>");
    // The terminator is cut between "]]" and ">", so neither section contains it whole and a
    // parser joins the parts to the original text.
    EXPECT_EQ(CData("a]]>b"), "<![CDATA[a]]]]><![CDATA[>b]]>");
    EXPECT_EQ(CData("]]>]]>"), "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape \x1F.
    EXPECT_EQ(CData("a\x01\x1F"
                    "b"),
              "<![CDATA[ab]]>");
}

TEST(Escape, StrictURLDecoding) {
    struct D {
        std::string in;
        bool ok;
        std::string out;
    };
    const D cases[] = {
        {"a+b%20c", true, "a b c"},
        {"%41%7a", true, "Az"},
        {"%", false, ""},
        {"%4", false, ""},
        {"ab%zz", false, ""},
        {"%C3%A9", true, "\xC3\xA9"},
        {"%FF", true, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(URLDecode(c.in, out, true), c.ok) << c.in;
        // For refused input only the return value is checked, so these cases promise nothing about
        // the output text.
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.in;
        }
    }
    std::string out;
    // The last argument decides whether "+" means a space, as in form data, or stays a plus sign.
    ASSERT_TRUE(URLDecode("a+b", out, false));
    EXPECT_EQ(out, "a+b");
    EXPECT_EQ(URLEncode("a b/\xC3\xA9~"), "a%20b%2F%C3%A9~");
}

TEST(Escape, FormBodiesAreParsedStrictlyAndBounded) {
    std::vector<TIWField> f;
    // The empty piece between the two "&" gives no field, and "c" without "=" gets an empty value.
    // The pair is split before decoding, so the encoded "=" in "x%3Dy" stays in the value.
    ASSERT_TRUE(ParseURLEncoded("a=1&b=&c&&d=x%3Dy", f, 10));
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], TIWField("a", "1"));
    EXPECT_EQ(f[1], TIWField("b", ""));
    EXPECT_EQ(f[2], TIWField("c", ""));
    EXPECT_EQ(f[3], TIWField("d", "x=y"));

    f.clear();
    EXPECT_FALSE(ParseURLEncoded("a=%G1", f, 10));
    f.clear();
    std::string many;
    // Eleven fields are one more than the limit of 10, and the whole body is refused rather than
    // cut short.
    for (int i = 0; i < 11; ++i) many += "f" + std::to_string(i) + "=1&";
    EXPECT_FALSE(ParseURLEncoded(many, f, 10));
}

}  // namespace
}  // namespace qor
