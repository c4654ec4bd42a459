/*
 * Checks the conversions of a colour value: to HTML text, to its parts, from a system colour to a
 * real one, and to a name or hex text and back.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Colors.h"
#include "platform/rtl/Exception.h"

namespace qor {
namespace {

TEST(Colors, HtmlFormOfPlainSystemAndSpecialColours) {
    struct Case {
        TColor color;
        const char* html;
    } cases[] = {
        {clRed, "#FF0000"},        {clBlue, "#0000FF"},
        {clNavy, "#000080"},       {RGB(0x12, 0xAB, 0xEF), "#12ABEF"},
        {clMoneyGreen, "#C0DCC0"}, {clBtnFace, "#F0F0F0"},
        {clHighlight, "#3399FF"},  {clInfoBk, "#FFFFE1"},
        {clWindow, "#FFFFFF"},     {clWindowText, "#000000"},
        {clMenuBar, "#F0F0F0"},    {clNone, ""},
        {-1, "transparent"},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorToHTML(c.color), c.html) << std::hex << c.color;
}

TEST(Colors, ComponentsAndSystemResolution) {
    TColor c = RGB(1, 2, 3);
    // Red is the lowest byte, so 1, 2, 3 packs to 030201, the reverse of the order in HTML text.
    EXPECT_EQ(c, 0x030201);
    EXPECT_EQ(GetRValue(c), 1);
    EXPECT_EQ(GetGValue(c), 2);
    EXPECT_EQ(GetBValue(c), 3);
    // System colours have FF in the top byte and an index below it, here 15; the cast lets the
    // value be compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
    EXPECT_EQ(ColorToRGB(clHighlight), RGB(0x33, 0x99, 0xFF));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    // An index past the table resolves to black rather than reading outside it.
    EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack);
}

TEST(Colors, NamesAndHexTextRoundTrip) {
    EXPECT_EQ(ColorToString(clRed), "clRed");
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    EXPECT_EQ(ColorToString(RGB(1, 2, 3)), "$00030201");
    EXPECT_EQ(StringToColor("clRed"), clRed);
    EXPECT_EQ(StringToColor("CLINFOBK"), clInfoBk);
    EXPECT_EQ(StringToColor("$00FF0000"), clBlue);
    EXPECT_EQ(StringToColor("$FF00000F"), clBtnFace);
    // Text without a dollar sign is read as decimal, and 255 fills just the red byte.
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_EQ(StringToColor(ColorToString(0x123456)), 0x123456);
    EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
}

}  // namespace
}  // namespace qor
