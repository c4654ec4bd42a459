/*
 * Checks the text that the base control, its font and the page context produce: HTML names,
 * absolute positions after alignment, font styles and tags, and script lists without duplicates.
 * The first two tests build a page inside a TestApp, because names and positions depend on how
 * controls are owned and parented. The others work on a bare font, control or context. Expected
 * markup is compared exactly, so a change in attribute order or spacing breaks these tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <functional>

#include "platform/web/IWAppForm.h"
#include "platform/web/IWPageContext.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

// A frame as pages embed them: a region filling it and a control in the
// region, plus a control on the frame itself.
class TTopFrame : public TIWFrame {
public:
    TIWRegion* IWRegion1;
    TIWControl* IWLabel1;
    TIWControl* IWOnFrame;
    TTopFrame() {
        IWRegion1 = CreateComponent<TIWRegion>("IWRegion1");
        // The region gets no explicit parent, while the label below is moved into the region and
        // stays owned by the frame. That difference decides which naming rule each of them
        // follows.
        IWRegion1->SetAlign(alClient);
        IWLabel1 = CreateComponent<TIWControl>("IWLabel1");
        IWLabel1->SetParent(IWRegion1);
        IWOnFrame = CreateComponent<TIWControl>("IWOnFrame");
    }
};

class TFramePage : public TIWAppForm {
public:
    TTopFrame* Top;
    TIWControl* Left;
    TIWControl* Client;
    TIWControl* Plain;
    TFramePage() {
        SetBounds(0, 0, 953, 866);
        Top = CreateComponent<TTopFrame>("FrameTopFrame1");
        Top->SetBounds(0, 0, 500, 100);
        // alTop replaces the width of 500 with the page's 953 and keeps the height of 100, so a
        // width left over from SetBounds would be noticed.
        Top->SetAlign(alTop);
        Left = CreateComponent<TIWControl>("Left1");
        Left->SetBounds(0, 300, 250, 10);
        Left->SetAlign(alLeft);
        Client = CreateComponent<TIWControl>("Client1");
        Client->SetAlign(alClient);
        // The mixed-case component name shows that HTML names come out in upper case.
        Plain = CreateComponent<TIWControl>("iwButton1");
        Plain->SetBounds(7, 8, 9, 10);
    }
};

TEST(Control, HTMLNamesFollowTheFrameRule) {
    test::TestApp app;
    auto* page = app.CreateForm<TFramePage>();
    EXPECT_EQ(page->Plain->HTMLName(), "IWBUTTON1");
    EXPECT_EQ(page->Plain->IWCLName(), "IWBUTTON1IWCL");
    EXPECT_EQ(page->Top->HTMLName(), "FRAMETOPFRAME1");
    // In a region of the frame: the frame's name behind.
    EXPECT_EQ(page->Top->IWLabel1->HTMLName(), "IWLABEL1FRAMETOPFRAME1");
    // On the frame itself: the frame's name in front.
    EXPECT_EQ(page->Top->IWRegion1->HTMLName(), "FRAMETOPFRAME1IWREGION1");
    EXPECT_EQ(page->Top->IWOnFrame->HTMLName(), "FRAMETOPFRAME1IWONFRAME");
    // Every owned control is found, also through frames.
    EXPECT_EQ(page->AllControls().size(), 7u);
}

TEST(Control, AlignmentBecomesAbsolutePositions) {
    test::TestApp app;
    auto* page = app.CreateForm<TFramePage>();
    const std::string html = app.RenderPage();
    EXPECT_EQ(page->Top->Left(), 0);
    EXPECT_EQ(page->Top->Width(), 953);
    EXPECT_EQ(page->Top->Height(), 100);
    // The page is 953 by 866. The top frame takes 100, which leaves 866 - 100 = 766 for the left
    // control, replacing its own top of 300 and height of 10. The client control gets the width
    // beside it, 953 - 250 = 703.
    EXPECT_EQ(page->Left->Top(), 100);
    EXPECT_EQ(page->Left->Height(), 766);
    EXPECT_EQ(page->Client->Left(), 250);
    EXPECT_EQ(page->Client->Width(), 703);
    EXPECT_EQ(page->Top->IWRegion1->Width(), 953);
    EXPECT_EQ(page->Top->IWRegion1->Height(), 100);
    // The frame's DIV holds the region, whose DIV holds the label.
    const auto frame = html.find("id=\"FRAMETOPFRAME1\"");
    const auto region = html.find("id=\"FRAMETOPFRAME1IWREGION1\"");
    // Both must be found first: npos is the largest size_t, so a missing region would still pass
    // the order check.
    ASSERT_NE(frame, std::string::npos);
    ASSERT_NE(region, std::string::npos);
    EXPECT_LT(frame, region);
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<DIV style=\"position:absolute;left:0px;top:0px;width:953px;height:100px;overflow:hidden;\" "
                          "id=\"FRAMETOPFRAME1\">"));
}

TEST(Control, FontStyleAndTag) {
    TIWFont font;
    font.SetFontName("Helvetica");
    font.SetSize(16);
    font.SetBold(true);
    font.SetColor(clRed);
    EXPECT_EQ(font.FontToStringStyle(), "font-family:Helvetica;font-size:16pt;color:#FF0000;font-weight:bold;");
    // The family list takes the place of the font name, so Helvetica no longer appears in the
    // output.
    font.SetFontFamily("Arial, sans-serif");
    font.SetUnderline(true);
    font.SetStrikeOut(true);
    EXPECT_EQ(font.FontToStringStyle(),
              "font-family:Arial, sans-serif;font-size:16pt;color:#FF0000;font-weight:bold;"
              "text-decoration:underline line-through;");
    // In the tag, face and colour become attributes while the other settings stay in the style.
    // The contents go in as markup, without escaping.
    auto tag = font.FontToStringTag("<b>x</b>");
    EXPECT_EQ(tag->Render(),
              "<FONT face=\"Arial, sans-serif\" color=\"#FF0000\" style=\"font-size:16pt;font-weight:bold;"
              "text-decoration:underline line-through;\"><b>x</b></FONT>");
    font.SetEnabled(false);
    EXPECT_EQ(font.FontToStringStyle(), "");
}

// Holds two ways of producing the same markup together: appending to a string must give exactly
// what building the tag and rendering it gives. A new font property that reaches the tag needs a
// case here.
TEST(Control, AppendedFontTagIsTheTagsMarkup) {
    struct Case {
        const char* name;
        std::function<void(TIWFont&)> set;
    };
    const Case cases[] = {
        {"defaults", [](TIWFont&) {}},
        {"nothing set", [](TIWFont& f) { f.SetSize(0); }},
        {"name and colour", [](TIWFont& f) { f.SetFontName("Verdana"), f.SetColor(clBlue); }},
        {"family wins, quoted", [](TIWFont& f) { f.SetFontName("A"), f.SetFontFamily("\"Odd\" <face> & co"); }},
        {"every style",
         [](TIWFont& f) { f.SetBold(true), f.SetItalic(true), f.SetUnderline(true), f.SetStrikeOut(true); }},
        {"strike only, no size", [](TIWFont& f) { f.SetSize(0), f.SetStrikeOut(true); }},
        {"system colour", [](TIWFont& f) { f.SetColor(clHighlight), f.SetSize(-3); }},
    };
    for (const Case& c : cases) {
        TIWFont font;
        c.set(font);
        for (const std::string_view contents : {std::string_view(), std::string_view("<b>x</b> &nbsp;")}) {
            // The text already present shows that the call appends instead of replacing.
            std::string out = "before";
            font.AppendFontTag(out, contents);
            EXPECT_EQ(out, "before" + font.FontToStringTag(contents)->Render()) << c.name;
        }
    }
}

TEST(Control, SettersInvalidateAndCommonAsyncPropertiesFollowRenderSize) {
    TIWControl c;
    c.SetName("Edit1");
    EXPECT_FALSE(c.Invalidated());
    c.SetLeft(5);
    EXPECT_TRUE(c.Invalidated());
    c.ClearInvalidation();
    // Setting the value it already has must leave the flag clear, which also proves that the font
    // change below is what sets it again.
    c.SetLeft(5);
    EXPECT_FALSE(c.Invalidated());
    c.Font().SetSize(12);
    EXPECT_TRUE(c.Invalidated());

    TIWPageContext ctx(nullptr, TIWBrowser::brChrome, true);
    TIWXMLTag tag("control");
    c.SetHint("h\"int");
    c.RenderAsyncCommonProperties(ctx, tag);
    EXPECT_EQ(tag.Render(),
              "<control enabled=\"true\" visible=\"true\" left=\"5\" top=\"0\" height=\"20\" width=\"100\" "
              "zindex=\"0\" hint=\"h&quot;int\" font=\"font-size:12pt;\"/>");
    c.SetRenderSize(false);
    TIWXMLTag small("control");
    // The mask asks for three properties, but with the render size switched off width and height
    // are left out and only left remains.
    c.RenderAsyncCommonProperties(ctx, small, AsyncProp(acpWidth) | AsyncProp(acpHeight) | AsyncProp(acpLeft));
    EXPECT_EQ(small.Render(), "<control left=\"5\"/>");
}

TEST(Control, PageContextKeepsScriptFilesOnceAndOnceScriptsOnce) {
    TIWPageContext ctx(nullptr, TIWBrowser::brGecko, false);
    ctx.AddScriptFile("/js/B.js");
    ctx.AddScriptFile("/js/A.js");
    ctx.AddScriptFile("/js/B.js");
    // A repeated file keeps the place of its first addition, so B stays before A.
    EXPECT_EQ(ctx.ScriptFiles(), (std::vector<std::string>{"/js/B.js", "/js/A.js"}));
    ctx.AddToJavaScriptOnce("var x;");
    ctx.AddToJavaScriptOnce("var y;");
    ctx.AddToJavaScriptOnce("var x;");
    EXPECT_EQ(ctx.JavaScriptOnce().size(), 2u);
    // A statement without a line break gets one, while the next one keeps its own CR LF and gets
    // nothing more.
    ctx.AddToInitProc("a();");
    ctx.AddToInitProc("b();\r\n");
    EXPECT_EQ(ctx.InitProc(), "a();\nb();\r\n");
    // A statement left open must not call what the next one starts with.
    ctx.AddToInitProc("c()\r\n");
    ctx.AddToInitProc("(function () {})()");
    // The text of c() is kept as given, so the separating semicolon lands in front of the
    // function, whose own semicolon and line break are added at the end.
    EXPECT_EQ(ctx.InitProc(), "a();\nb();\r\nc()\r\n;(function () {})();\n");
}

}  // namespace
}  // namespace qor
