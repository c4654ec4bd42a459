// The hidden input's codec on its own: what the render writes comes back
// the same, typed values cannot shift fields, forged numbers are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/StateCodec.h"
#include "platform/rtl/Exception.h"

namespace qor::gridstate {
namespace {

TEST(GridStateCodec, ValuesRoundTripWhateverTheyHold) {
    const std::vector<std::string> values = {
        "",  "plain", "a|b^c~d,e;f", "50%", "%41 is not A", "line\r\nnext\n", "&nbsp;x", "\xC3\xA9t\xC3\xA9",
        "%", "%%|"};
    for (const std::string& v : values) {
        const std::string encoded = EncodeValue(v);
        EXPECT_EQ(encoded.find_first_of("|^~,;\r\n"), std::string::npos) << encoded;
        EXPECT_EQ(DecodeValue(encoded), v) << encoded;
    }
    // The client's decoder reads exactly these escapes.
    EXPECT_EQ(EncodeValue("a|b^c~d,e;f%\r\n"), "a%7Cb%5Ec%7Ed%2Ce%3Bf%25%0D%0A");
    EXPECT_EQ(EncodeValue("|plain text|"), "%7Cplain text%7C");
    // A '%' the client did not write stays as it is.
    EXPECT_EQ(DecodeValue("100%"), "100%");
    EXPECT_EQ(DecodeValue("%4"), "%4");
    EXPECT_EQ(DecodeValue("%zz%7C"), "%zz|");
    // A forged U+0000 never reaches a cell; a typed "%00" is text.
    EXPECT_EQ(DecodeValue("a%00b"), "ab");
    EXPECT_EQ(DecodeValue("%00"), "");
    EXPECT_EQ(DecodeValue("%2500"), "%00");
}

TEST(GridStateCodec, StateTheRenderWritesReadsBack) {
    THead head;
    head.Selection = "0110";
    head.Radio = 2;
    head.ScrollTop = 140;
    head.ScrollLeft = 9;
    std::string state = EncodeHead(head);
    const std::vector<std::string> values = {"x|y", "", "E1C0^forged", "find me"};
    for (const std::string& v : values) AppendValue(state, v);
    // The client appends edit entries and a callback's markers.
    state += "|E2C1^new%7Cvalue|D0C3^on|cellr3|cellc1|findsome%7Cthing|cellr9";

    const TPostedState posted(state, static_cast<int>(values.size()));
    const THead back = posted.Head();
    EXPECT_EQ(back.Selection, head.Selection);
    EXPECT_EQ(back.Radio, 2);
    EXPECT_EQ(back.ScrollTop, 140);
    EXPECT_EQ(back.ScrollLeft, 9);
    EXPECT_EQ(back.Details, "x");
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(posted.Value(static_cast<int>(i)), values[i]) << i;

    ASSERT_EQ(posted.Entries().size(), 2u);
    const TRawEntry direct = DecodeEntry(posted.Entries()[0]);
    EXPECT_TRUE(direct.Direct);
    EXPECT_EQ(direct.PageRow, 2);
    EXPECT_EQ(direct.Col, 1);
    EXPECT_EQ(direct.Value, "new|value");
    const TRawEntry dynamic = DecodeEntry(posted.Entries()[1]);
    EXPECT_FALSE(dynamic.Direct);
    EXPECT_EQ(dynamic.Col, 3);

    EXPECT_TRUE(posted.Has("cellr"));
    EXPECT_EQ(posted.IntArg("cellr"), 3) << "the first of a repeated marker counts";
    EXPECT_EQ(posted.IntArg("cellc"), 1);
    EXPECT_EQ(DecodeValue(posted.Arg("find")), "some|thing");
    EXPECT_FALSE(posted.Has("ccellr")) << "cellr must not be read as a prefix of ccellr";
    EXPECT_FALSE(posted.Has("gotop"));
}

TEST(GridStateCodec, ShortOrEmptyStateReadsAsEmptyFields) {
    const TPostedState posted("", 3);
    ASSERT_EQ(posted.Positional().size(), 7u);
    const THead head = posted.Head();
    EXPECT_EQ(head.Selection, "");
    EXPECT_EQ(head.Radio, -1);
    EXPECT_EQ(head.ScrollTop, 0);
    EXPECT_EQ(posted.Value(2), "");
    EXPECT_TRUE(posted.Entries().empty());
    // Fields after the markers start are never entries; fields without '^' are none.
    const TPostedState late("1|R1|0^0|x|a|find|E0C0^v|junk", 1);
    EXPECT_TRUE(late.Entries().empty());
}

TEST(GridStateCodec, RefusesMalformedNumbers) {
    for (const char* bad : {"", "-", "12a", " 1", "+1", "1.5", "99999999999", "2147483648", "-2147483649", "0x10"})
        EXPECT_THROW(StrictInt(bad), EConvertError) << bad;
    EXPECT_EQ(StrictInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(StrictInt("2147483647"), INT32_MAX);
    EXPECT_EQ(StrictInt("007"), 7);

    const TPostedState posted("||||rselrX|cellr", 0);
    EXPECT_THROW(posted.IntArg("rselr"), EConvertError);
    EXPECT_THROW(posted.IntArg("cellr"), EConvertError) << "a marker without its number";
    EXPECT_THROW(posted.IntArg("gotop"), EConvertError) << "an absent marker has no number";

    // The grid's own fields are read leniently, and never overflow.
    EXPECT_EQ(LeadingDigits("12px"), 12);
    EXPECT_EQ(LeadingDigits("x"), 0);
    EXPECT_EQ(LeadingDigits(std::string(400, '9')), INT32_MAX);
    const TRawEntry noColumn = DecodeEntry("E5^v");
    EXPECT_EQ(noColumn.Col, -1);
    EXPECT_EQ(noColumn.PageRow, 5);
}

}  // namespace
}  // namespace qor::gridstate
