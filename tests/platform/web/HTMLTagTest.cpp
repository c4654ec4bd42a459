/*
 * Pins the exact markup that TIWHTMLTag and TIWXMLTag produce by comparing whole rendered strings,
 * so attribute order, letter case and quoting all count. Each test builds a tag, sets attributes
 * on the tag itself and adds texts and child tags through Contents(), then renders. Rendering
 * leaves the tag usable, and some tests change it afterwards and render again. Apart from the
 * string shared on purpose in one test, the tests have no state in common.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/web/IWHTMLTag.h"

namespace qor {
namespace {

TEST(HTMLTag, AttributesAreLowerCasedReplacedInPlaceAndEmptyOnesOmitted) {
    TIWHTMLTag tag("INPUT");
    tag.AddStringParam("TYPE", "hidden");
    tag.AddStringParam("NAME", "GRID1");
    // An empty value leaves no attribute behind, not even a bare name.
    tag.AddStringParam("Value", "");
    tag.AddStringParam("ID", "first");
    tag.AddStringParam("id", "GRID1_INPUT");  // replaces, keeps its place
    tag.AddBoolParam("DISABLED", true);
    // Six calls leave four attributes: Value is dropped and the second id takes over the first
    // one's slot. The tag name keeps the case it was given.
    EXPECT_EQ(tag.Render(), "<INPUT type=\"hidden\" name=\"GRID1\" id=\"GRID1_INPUT\" disabled>");
    EXPECT_TRUE(tag.HasParam("Id"));
    EXPECT_FALSE(tag.HasParam("value"));
    // False removes the flag set above; writing disabled="false" would still disable the control
    // in a browser.
    tag.AddBoolParam("disabled", false);
    EXPECT_EQ(tag.Render(), "<INPUT type=\"hidden\" name=\"GRID1\" id=\"GRID1_INPUT\">");
}

TEST(HTMLTag, ValuesAreEscapedContentsAreRawChildrenNest) {
    TIWHTMLTag div("DIV");
    div.AddStringParam("title", "a \"quoted\" <hint> & more");
    div.AddIntegerParam("width", -12);
    // AddText writes markup as it is, so escaping is up to the caller; AddEscapedText does it for
    // plain text.
    div.Contents().AddText("<b>raw</b>");
    // The child is already in its place when the pointer comes back, so text added through it
    // lands inside the parent's output.
    TIWHTMLTag* span = div.Contents().AddTag("SPAN");
    span->Contents().AddEscapedText("1 < 2");
    div.Contents().AddTag("BR");
    EXPECT_EQ(div.Render(),
              "<DIV title=\"a &quot;quoted&quot; &lt;hint&gt; &amp; more\" width=\"-12\"><b>raw</b>"
              "<SPAN>1 &lt; 2</SPAN><BR></DIV>");
    // Rendering appends to the caller's buffer and is repeatable.
    std::string out = "x";
    div.Render(out);
    EXPECT_EQ(out, "x" + div.Render());
}

TEST(HTMLTag, TakenTextsKeepTheirPlaceAndJoinTheTextsBesideThem) {
    TIWHTMLTag div("DIV");
    div.Contents().TakeText(std::string());
    EXPECT_TRUE(div.Contents().Empty());
    div.Contents().TakeText(std::string(300, 'a'));
    div.Contents().AddText("b");
    div.Contents().TakeText("c");
    // A tag ends the run of text, so "d" starts a new item: the a's with "bc", then BR, then
    // "d&lt;" make three.
    div.Contents().AddTag("BR");
    div.Contents().TakeText("d");
    div.Contents().AddEscapedText("<");
    // Consecutive texts are one item, taken or copied.
    EXPECT_EQ(div.Contents().Count(), 3u);
    EXPECT_EQ(div.Render(), "<DIV>" + std::string(300, 'a') + "bc<BR>d&lt;</DIV>");
    TIWHTMLTag span("SPAN");
    span.Contents().AddText("e");
    span.Contents().TakeText("f");
    EXPECT_EQ(span.Contents().Count(), 1u);
    EXPECT_EQ(span.Render(), "<SPAN>ef</SPAN>");
}

TEST(HTMLTag, SharedTextsAreWrittenAsTheyLieAndNeverChangedByTextsJoiningThem) {
    const auto menu = std::make_shared<const std::string>("<table>menu</table>");
    // Two pages hold the same markup; text after it joins the item there
    // without touching the text the other page holds.
    TIWHTMLTag first("DIV"), second("DIV");
    first.Contents().AddSharedText(menu);
    first.Contents().AddText("<input>");
    second.Contents().AddSharedText(menu);
    second.Contents().AddTag("BR");
    // A null pointer and an empty string add no item, so the count stays at two.
    second.Contents().AddSharedText(nullptr);
    second.Contents().AddSharedText(std::make_shared<const std::string>());
    EXPECT_EQ(first.Contents().Count(), 1u);
    EXPECT_EQ(second.Contents().Count(), 2u);
    EXPECT_EQ(first.Render(), "<DIV><table>menu</table><input></DIV>");
    EXPECT_EQ(second.Render(), "<DIV><table>menu</table><BR></DIV>");
    EXPECT_EQ(*menu, "<table>menu</table>");
    // After a text, a shared text is joined to it as a copy.
    TIWHTMLTag third("DIV");
    third.Contents().AddText("x");
    third.Contents().AddSharedText(menu);
    EXPECT_EQ(third.Contents().Count(), 1u);
    EXPECT_EQ(third.Render(), "<DIV>x<table>menu</table></DIV>");
}

// XML has no void elements: any empty element closes itself, and a true flag needs a value, so its
// name is repeated.
TEST(HTMLTag, XMLElementsCloseEmptyAndHaveNoBareAttributes) {
    TIWXMLTag control("control");
    control.AddStringParam("id", "GAUGE1");
    control.AddStringParam("type", "TQorSmoothGauge");
    EXPECT_EQ(control.Render(), "<control id=\"GAUGE1\" type=\"TQorSmoothGauge\"/>");
    control.AddBoolParam("checked", true);
    control.Contents().AddTag("value")->Contents().AddText("<![CDATA[x]]>");
    EXPECT_EQ(
        control.Render(),
        "<control id=\"GAUGE1\" type=\"TQorSmoothGauge\" checked=\"checked\"><value><![CDATA[x]]></value></control>");
}

TEST(HTMLTag, ReplacingValuesOfAnyLengthAndFromTheTagItself) {
    TIWHTMLTag tag("DIV");
    tag.AddStringParam("style", "width:10px;");
    tag.AddStringParam("class", "a");
    tag.AddStringParam("style", "w:1;");                                  // shorter
    tag.AddStringParam("class", "a much longer class list than before");  // longer
    tag.AddStringParam("title", tag.ParamView("style"));                  // from its own buffer
    // Style grows from 4 to 40 characters in front of class and title, which must both survive the
    // shift. Title keeps "w:1;" because it copied the old value.
    tag.AddStringParam("style", std::string(tag.ParamView("style")) + std::string(tag.ParamView("class")));
    EXPECT_EQ(tag.Render(),
              "<DIV style=\"w:1;a much longer class list than before\" "
              "class=\"a much longer class list than before\" title=\"w:1;\"></DIV>");
    tag.RemoveParam("CLASS");
    EXPECT_EQ(tag.ParamCount(), 2u);
    EXPECT_EQ(tag.Param("title"), "w:1;");
}

TEST(HTMLTag, EmptyNonVoidElementsKeepTheirEndTag) {
    // In HTML a SCRIPT without its end tag would swallow the rest of the page.
    EXPECT_EQ(TIWHTMLTag("SCRIPT").Render(), "<SCRIPT></SCRIPT>");
    // Void elements are recognised in lower case too.
    EXPECT_EQ(TIWHTMLTag("img").Render(), "<img>");
}

}  // namespace
}  // namespace qor
