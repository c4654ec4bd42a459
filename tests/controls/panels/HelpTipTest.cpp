// The help tip: its style template filled from the properties, the default
// link text, the tab order, escaped script strings, and its script file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/panels/HelpTip.h"
#include "foundation/Common.h"
#include "foundation/Picture.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor::helptip {
namespace {

using test::NodeAccepts;
using test::ScriptsOf;

class TTipForm : public TIWAppForm {
public:
    TTipForm() {
        SetBounds(0, 0, 600, 400);
        Tip = CreateComponent<TQorHelpTip>("Tip");
    }
    TQorHelpTip* Tip;
};

using test::Has;

TEST(HelpTip, ScriptFileIsServedAndParses) {
    EXPECT_TRUE(NodeAccepts(LoadResourceText("IW_JS_QVOIWHT")));
    test::TestApp app;
    app.CreateForm<TTipForm>();
    EXPECT_TRUE(Has(app.RenderPage(), "/js/QVOIWHT.js"));
}

TEST(HelpTip, DefaultLinkTextAndStyle) {
    test::TestApp app;
    auto* form = app.CreateForm<TTipForm>();
    const std::string page = app.RenderPage();
    // The default text is written and kept.
    ASSERT_EQ(form->Tip->LinesText().Count(), 1);
    EXPECT_EQ(form->Tip->LinesText()[0], "HelpTip Control");
    EXPECT_TRUE(Has(page, "document.write('HelpTip Control');"));
    EXPECT_FALSE(Has(page, "<#"));
    EXPECT_TRUE(Has(page, "a.TIPhelpLink {"));
    EXPECT_TRUE(Has(page, "border-bottom: 1px dashed #000000;"));
    EXPECT_TRUE(Has(page, "border-bottom:1px dashed #FF0000;"));
    EXPECT_TRUE(Has(page, "background:\t" + ColorToHTML(clInfoBk) + ";"));
    EXPECT_TRUE(Has(page, "Shadow(color=\"#777777\", Direction=135, Strength=3);"));
    // A font without a face names none: the link takes the page's font.
    EXPECT_FALSE(Has(page, "font-family:\t"));
    EXPECT_TRUE(Has(page, "font-size:\t10pt;"));
    // Without a tab position the link stays in the page's tab order.
    EXPECT_TRUE(Has(page, "<a id=\"TIP\" class=\"TIPhelpLink\" href=\"#*\""));
    EXPECT_FALSE(Has(page, "tabindex"));
    // An open box lets presses through to what it covers, but not its links.
    EXPECT_TRUE(Has(page, ".TIPhelp-tooltip a {\r\n\tpointer-events:\tauto;"));
    EXPECT_TRUE(Has(page, "a.TIPhelpLink:focus-visible {"));
    EXPECT_TRUE(Has(page, "onclick='showHelpTip(\"TIP\", event, TIPtextToDisplay, true); return false;'"));
    EXPECT_TRUE(Has(page, "<input type=\"hidden\" name=\"TIP\" id=\"TIP_INPUT\""));
}

TEST(HelpTip, ColoursFallBackAndFiltersFollowTheSettings) {
    test::TestApp app;
    auto* form = app.CreateForm<TTipForm>();
    TQorHelpTip& t = *form->Tip;
    t.SetBackgroundColor(clNone);
    t.SetLinkColor(clNone);
    t.SetHoverColor(clNone);
    t.Font().SetColor(clNone);
    t.Font().SetFontName("Verdana");
    t.Font().SetSize(12);
    t.SetFilter(fiTransparency);
    t.SetTransparency(60);
    t.SetTabOrder(0);
    std::string page = app.RenderPage();
    EXPECT_TRUE(Has(page, "color:\t#008000;"));
    EXPECT_TRUE(Has(page, "color:\t#FF0000;"));
    EXPECT_TRUE(Has(page, "background:\t" + ColorToHTML(clInfoBk) + ";"));
    EXPECT_TRUE(Has(page, "color:\t#000000;"));
    EXPECT_TRUE(Has(page, "font-family:\t\"Verdana\";"));
    EXPECT_TRUE(Has(page, "font-size:\t12pt;"));
    EXPECT_TRUE(Has(page, "filter : alpha(opacity=60);"));
    EXPECT_TRUE(Has(page, "tabindex=\"1\""));

    // A family list is written as a list; what could end the rule is left out.
    t.Font().SetFontFamily("Tahoma, \"x\"; } body { color: red");
    page = app.RenderPage();
    EXPECT_TRUE(Has(page, "font-family:\tTahoma, x  body  color red;"));
    t.Font().SetFontFamily("");

    t.SetFilter(fiGradient);
    t.SetBackgroundColor(clYellow);
    t.SetBackgroundColorTo(clNone);
    page = app.RenderPage();
    EXPECT_FALSE(Has(page, "filter"));
    EXPECT_FALSE(Has(page, "gradient"));
    t.SetBackgroundColorTo(clWhite);
    EXPECT_TRUE(Has(app.RenderPage(), "gradient"));
    t.SetFilter(fiNone);
    EXPECT_FALSE(Has(app.RenderPage(), "filter"));
}

TEST(HelpTip, TextsWithQuotesAndLineBreaksKeepTheScriptsWhole) {
    test::TestApp app;
    auto* form = app.CreateForm<TTipForm>();
    form->Tip->LinesText().Add("it's <b>bold</b>\r\nnext");
    form->Tip->LinesHelp().Add("<a href='x'>don't</a></script><script>alert(1)</script>");
    const std::string page = app.RenderPage();
    EXPECT_FALSE(Has(page, "</script><script>alert(1)"));
    int checked = 0;
    for (const std::string& s : ScriptsOf(page)) {
        if (!Has(s, "TIP")) continue;
        EXPECT_TRUE(NodeAccepts(s)) << s;
        ++checked;
    }
    EXPECT_GE(checked, 3);
    // The help text reaches the browser as it was written.
    for (const std::string& s : ScriptsOf(page)) {
        if (!Has(s, "var TIPtextToDisplay")) continue;
        EXPECT_EQ(test::RunNode(s + "\nprocess.stdout.write(TIPtextToDisplay);"),
                  "<a href='x'>don't</a></script><script>alert(1)</script>");
    }
}

// The link's picture names the link when it stands alone; beside a text it
// is decoration. What the page's script writes is read by Python's parser.
TEST(HelpTip, PictureNamesTheLinkWhenAlone) {
    struct Case {
        const char* what;
        const char* text;
        const char* alt;
    };
    for (const Case& c : {Case{"picture alone", "", "Help"}, Case{"picture and text", "More", ""}}) {
        SCOPED_TRACE(c.what);
        test::TestApp app;
        test::ControllerScope published(app);
        auto* form = app.CreateForm<TTipForm>();
        TIPicture picture;
        TStringStream bytes(EncodePng(TRasterImage(8, 8)));
        picture.LoadFromStream(&bytes);
        form->Tip->SetImage(picture);
        if (*c.text) form->Tip->LinesText().Add(c.text);
        std::string written;
        for (const std::string& s : ScriptsOf(app.RenderPage()))
            if (Has(s, "function TIPdisplayText"))
                written = test::RunNode("var out = ''; var document = {write: function (t) { out += t; }};\n" + s +
                                        "\nTIPdisplayText(); process.stdout.write(out);");
        const std::vector<test::PictureTag> pictures = test::PicturesOf(written);
        ASSERT_EQ(pictures.size(), 1u) << written;
        EXPECT_TRUE(pictures[0].hasAlt);
        EXPECT_EQ(pictures[0].alt, c.alt);
    }
}

}  // namespace
}  // namespace qor::helptip
