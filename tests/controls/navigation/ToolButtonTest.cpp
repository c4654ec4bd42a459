// The tool button: the arguments of its creation call by state and
// browser, its click function, clicks by submit and callback (ignored while
// disabled or hidden), the asynchronous reply, the design-view gradient,
// and the client script run under node.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls/navigation/ToolButton.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

using test::ExecuteTextOf;
using test::NodeAccepts;
using test::RunNode;
using test::ScriptsOf;

// One 120 x 30 button shared by the tests. It is named "Btn", but the page, the scripts and the
// requests use the upper-case BTN, so the expected strings below do too.
class TButtonForm : public TIWAppForm {
public:
    TButtonForm() {
        SetBounds(0, 0, 400, 300);
        Button = CreateComponent<TQorAdvToolButton>("Btn");
        Button->SetBounds(10, 10, 120, 30);
        Button->SetText("Go <b>now</b>");
    }
    TQorAdvToolButton* Button;
};

// The page's atb_Create call run under node with a stub that prints its
// arguments as JSON.
std::string CreateArguments(const std::string& page) {
    // Takes the first script block that starts with the call, since rfind at position 0 is a
    // prefix test. The stub copies its arguments into an array because JSON.stringify would print
    // the arguments object with numbered keys.
    for (const std::string& s : ScriptsOf(page))
        if (s.rfind("atb_Create(", 0) == 0)
            return RunNode("function atb_Create() { console.log(JSON.stringify([].slice.call(arguments))); }\n" + s);
    return "<no call>";
}

// Compares the whole argument list for each browser and state, so an added, dropped or moved
// argument shows up. The client script takes these values by position.
TEST(ToolButton, CreationCallByStateAndBrowser) {
    struct Case {
        const char* name;
        TIWBrowser browser;
        bool enabled, onClick;
        TIWColor border;
        const char* expected;
    };
    // The last four arguments are click target, name, state and border. The target is empty
    // without OnClick and BTN with it, even on the disabled button. The state is -1 when enabled
    // and 0 when disabled. RGB(1, 2, 3) becomes #010203, while clNone gives the first normal
    // colour, #E0FFFF.
    const Case cases[] = {
        // Defaults in Chrome: the normal look, no click target, the border
        // falls back to the normal colour.
        {"plain", TIWBrowser::brChrome, true, false, clNone,
         R"x(["brChrome","-webkit-gradient(linear, left top, left bottom, from(#E0FFFF), to(#B0C4DE))","#F0FFFF",)x"
         R"x("#B0C4DE","Go <b>now</b>","","font-family:Arial;color:#000000;font-size:10pt","#E0FFFF","#B0C4DE","0",)x"
         R"x("#F0FFFF","","0","","#B0C4DE","","0","","center","120","30","","BTN",-1,"#E0FFFF"])x"},
        // Disabled in Firefox, with a click event: the disabled look, 0.
        {"disabled", TIWBrowser::brGecko, false, true, RGB(1, 2, 3),
         R"x(["brGecko","-moz-linear-gradient(top, #C0C0C0, #808080)","#F0FFFF","#B0C4DE","Go <b>now</b>","",)x"
         R"x("font-family:Arial;color:#000000;font-size:10pt","#C0C0C0","#808080","0","#F0FFFF","","0","",)x"
         R"x("#B0C4DE","","0","","center","120","30","BTN","BTN",0,"#010203"])x"},
        // A browser without a gradient form gets the plain first colour.
        {"unknown browser", TIWBrowser::brUnknown, true, true, clNone,
         R"x(["brUnknown","#E0FFFF","#F0FFFF","#B0C4DE","Go <b>now</b>","",)x"
         R"x("font-family:Arial;color:#000000;font-size:10pt","#E0FFFF","#B0C4DE","0","#F0FFFF","","0","",)x"
         R"x("#B0C4DE","","0","","center","120","30","BTN","BTN",-1,"#E0FFFF"])x"},
    };
    for (const Case& c : cases) {
        test::TestApp app(c.browser);
        auto* form = app.CreateForm<TButtonForm>();
        TQorAdvToolButton& b = *form->Button;
        b.SetEnabled(c.enabled);
        b.SetBorderColor(c.border);
        if (c.onClick) b.OnClick = [](TIWControl&) {};
        const std::string page = app.RenderPage();
        EXPECT_EQ(CreateArguments(page), std::string(c.expected) + "\n") << c.name;
        EXPECT_THAT(page, ::testing::HasSubstr("/js/atbtn.js")) << c.name;
        // The click function tests this page variable before it does anything, so it has to agree
        // with the state in the creation call.
        EXPECT_THAT(page, ::testing::HasSubstr(std::string("var BTNEnabled = ") + (c.enabled ? "true" : "false")))
            << c.name;
    }
}

// Builds the click function twice on one button. With OnClick alone it submits the form; once
// OnAsyncClick is assigned too, it sends the callback instead, although OnClick is still set.
TEST(ToolButton, ClickFunctionPrefersTheCallback) {
    test::TestApp app;
    auto* form = app.CreateForm<TButtonForm>();
    TQorAdvToolButton& b = *form->Button;
    b.ClientEvent().Add("window.seen = 1;");
    b.OnClick = [](TIWControl&) {};
    std::string script = b.ClickScript();
    EXPECT_TRUE(NodeAccepts(script));
    EXPECT_THAT(script, ::testing::HasSubstr("    window.seen = 1;\r"));
    EXPECT_THAT(script, ::testing::HasSubstr("return SubmitClickConfirm('BTN','',true,'');"));

    b.OnAsyncClick = [](TIWControl&, TStringList&) {};
    script = b.ClickScript();
    EXPECT_TRUE(NodeAccepts(script));
    EXPECT_THAT(script, ::testing::HasSubstr(
                            "processAjaxEvent('onClick', BTNIWCL,'BTN.DoOnAsyncButtonClick',true, null, true);"));
    // The short prefix also matches SubmitClickConfirm, so neither form of the submit call may
    // remain.
    EXPECT_THAT(script, ::testing::Not(::testing::HasSubstr("SubmitClick")));

    // The click function under node: it does nothing while disabled, runs
    // the client event, then the callback.
    const std::string harness =
        "var calls = [];\nfunction processAjaxEvent(e, o, n) { calls.push(n); }\n"
        "var BTNIWCL = {};\nvar window = {};\n" +
        script +
        "BTNcef('BTN');\nBTNEnabled = false;\nBTNcef('BTN');\n"
        "console.log(JSON.stringify([calls, window.seen]));\n";
    // BTNcef runs twice, the second time after BTNEnabled has become false. The single entry in
    // calls shows that the second run sent nothing.
    EXPECT_EQ(RunNode(harness), "[[\"BTN.DoOnAsyncButtonClick\"],1]\n");
}

// The requests are made without running the click function, so its BTNEnabled test cannot stop
// them and the server-side control must check its own state. The first pair of clicks takes both
// counters to 1, which shows that the names reach the handlers; after that the counters must not
// move.
TEST(ToolButton, DisabledOrHiddenButtonIgnoresForgedClicks) {
    test::TestApp app;
    auto* form = app.CreateForm<TButtonForm>();
    TQorAdvToolButton& b = *form->Button;
    int clicks = 0, asyncClicks = 0;
    b.OnClick = [&](TIWControl&) { ++clicks; };
    b.OnAsyncClick = [&](TIWControl&, TStringList&) { ++asyncClicks; };
    app.RenderPage();
    app.CallBack("BTN.DoOnAsyncButtonClick");
    app.Submit("BTN", "");
    EXPECT_EQ(asyncClicks, 1);
    EXPECT_EQ(clicks, 1);

    // The first round disables the button. The second enables it again before hiding it, so that
    // visibility alone has to block the clicks.
    for (const bool hide : {false, true}) {
        if (hide) {
            b.SetEnabled(true);
            b.SetVisible(false);
        } else {
            b.SetEnabled(false);
        }
        app.RenderPage();
        app.CallBack("BTN.DoOnAsyncButtonClick");
        app.Submit("BTN", "");
        EXPECT_EQ(asyncClicks, 1) << hide;
        EXPECT_EQ(clicks, 1) << hide;
    }
}

// The handler changes the button during the callback. The script is then taken out of the reply
// and run against a stub document, which checks its effect and not its wording.
TEST(ToolButton, AsyncReplyUpdatesTextGlyphAndEnabled) {
    test::TestApp app;
    auto* form = app.CreateForm<TButtonForm>();
    TQorAdvToolButton& b = *form->Button;
    // The handler does not touch the glyph, yet its URL is expected in the reply as well.
    b.SetGlyphURL("/files/a.gif");
    b.OnAsyncClick = [&](TIWControl&, TStringList&) {
        // The quotes and the closing script tag must survive two layers: the XML reply and the
        // string literal in its script.
        b.SetText("Done \"x\" </script>");
        b.SetEnabled(false);
    };
    app.RenderPage();
    const std::string reply = app.CallBack("BTN.DoOnAsyncButtonClick");
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"BTN\" type=\"TQORADVTOOLBUTTON\""));
    const std::string execute = ExecuteTextOf(reply);
    ASSERT_NE(execute, "<invalid>");
    EXPECT_TRUE(NodeAccepts(execute));
    // The stub values start out different from the expected ones, so each result has to come from
    // the reply script. Unknown ids give null, as in a browser.
    const std::string run = RunNode(
        "var els = { BTNvalue: { innerHTML: '' }, BTNglyph: { src: '' } };\n"
        "var document = { getElementById: function (i) { return els[i] || null; } };\nvar BTNEnabled = true;\n" +
        execute + "\nconsole.log(JSON.stringify([els.BTNvalue.innerHTML, els.BTNglyph.src, BTNEnabled]));\n");
    EXPECT_EQ(run, "[\"Done \\\"x\\\" </script>\",\"/files/a.gif\",false]\n");
}

// Follows the glyph through three states: none gives an empty URL, a picture gives a generated
// one, and an explicit GlyphURL is returned unchanged although the picture is still set.
TEST(ToolButton, GlyphIsPublishedToTheSessionCache) {
    test::TestApp app;
    test::ControllerScope published(app);
    auto* form = app.CreateForm<TButtonForm>();
    TQorAdvToolButton& b = *form->Button;
    EXPECT_EQ(app.InSession([&] { return b.RenderGlyphURL(); }), "");
    // A 1 x 1 GIF.
    static const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0,    0x80, 0, 0,    0, 0,
                                         0,    0xFF, 0xFF, 0xFF, 0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0, 0,
                                         0,    0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
    TIPicture gif;
    // The size is passed because the data contains zero bytes; a string built from the pointer
    // alone would end at the first.
    TStringStream bytes(std::string(reinterpret_cast<const char*>(kGif), sizeof kGif));
    gif.LoadFromStream(&bytes);
    b.SetGlyph(gif);
    const std::string url = app.InSession([&] { return b.RenderGlyphURL(); });
    EXPECT_THAT(url, ::testing::HasSubstr(".gif")) << url;
    const std::string page = app.RenderPage();
    EXPECT_THAT(CreateArguments(page), ::testing::HasSubstr(url));
    // GlyphURL wins.
    b.SetGlyphURL("/files/x.png");
    EXPECT_EQ(app.InSession([&] { return b.RenderGlyphURL(); }), "/files/x.png");
}

// Four pixels in two steps give bands two pixels wide: columns 0 and 1 take the first colour, 2
// and 3 the second, with nothing blended between. The flag selects side by side (true) or stacked
// (false), and the end colour is the last argument.
TEST(ToolButton, DrawGradientBands) {
    TCanvas canvas(4, 2);
    TQorAdvToolButton::DrawGradient(canvas, RGB(0, 0, 0), true, Rect(0, 0, 4, 2), 2, RGB(200, 100, 50));
    // Read again after the second drawing, so it must refer to the live pixels of the canvas and
    // not to a copy.
    const TRasterImage& img = canvas.Bitmap();
    auto px = [&](int x, int y) {
        const std::uint8_t* p = img.Pixel(x, y);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    EXPECT_EQ(px(0, 0), "0,0,0");
    EXPECT_EQ(px(1, 1), "0,0,0");
    EXPECT_EQ(px(2, 0), "200,100,50");
    EXPECT_EQ(px(3, 1), "200,100,50");
    // Stacked, and Steps below 1 is one band of the first colour.
    TQorAdvToolButton::DrawGradient(canvas, RGB(10, 20, 30), false, Rect(0, 0, 4, 2), 0, RGB(200, 100, 50));
    // This corner held 200,100,50 before, so the new value shows that the single band reaches the
    // end of the rectangle.
    EXPECT_EQ(px(3, 1), "10,20,30");
}

// Loads the script from the resource and calls the mouse handlers by hand. The colours passed in
// all differ, so the output shows which argument each look uses.
TEST(ToolButton, ClientScriptBuildsTheButtonAndSwitchesLooks) {
    const std::string script = std::string(ResourceBytes("IW_JS_ATBTN"));
    ASSERT_TRUE(NodeAccepts(script));
    // A minimal document under node: enough for the table, its handlers and
    // the looks.
    const std::string dom = R"JS(
function El(tag) { this.tagName = tag.toUpperCase(); this.style = {}; this.children = []; this.parentNode = null; }
El.prototype.appendChild = function (c) { c.parentNode = this; this.children.push(c); return c; };
El.prototype.insertRow = function () { var r = new El('tr'); this.appendChild(r); r.insertCell = function () { var c = new El('td'); this.appendChild(c); return c; }; return r; };
var body = new El('body');
var script = new El('script'); body.appendChild(script);
body.insertBefore = function (n, ref) { n.parentNode = this; this.children.splice(this.children.indexOf(ref), 0, n); return n; };
var document = { currentScript: script, body: body,
  createElement: function (t) { return new El(t); }, createTextNode: function (s) { return { text: s }; } };
var window = {}; var clicks = [];
window.BTNcef = function (clk) { clicks.push(clk); };
)JS";
    // The table goes in front of the running script, hence body.children[0]. Over gives #333333
    // with border #444444, down gives #555555, out restores G and border #666666, and up calls
    // BTNcef once. The second button has an empty click target and state 0: it gets no
    // onmouseover, and its onmouseup leaves the count at 1.
    const std::string run = RunNode(
        dom + script +
        "\nvar t = atb_Create('brChrome','G','H','D','Go','img.gif','font-family:Arial','#111111','#222222','0',"
        "'#333333','','0','#444444','#555555','','0','','center','120','30','BTN','BTN',-1,'#666666');\n"
        "var cell = t.children[0].children[0];\n"
        "var out = [body.children[0] === t, t.style.cssText, cell.style.cssText];\n"
        "cell.onmouseover(); out.push(cell.style.background, t.style.borderColor);\n"
        "cell.onmousedown(); out.push(cell.style.background);\n"
        "cell.onmouseout(); out.push(cell.style.backgroundImage, t.style.borderColor);\n"
        "cell.onmouseup(); out.push(clicks.length, cell.children[0].children[0].id, cell.children[0].children[2].id);\n"
        "var d = atb_Create('brChrome','G','H','D','Off','','f','#111111','#222222','0','#333333','','0','','#555555',"
        "'','0','','center','120','30','','BTN',0,'#666666');\n"
        "var dc = d.children[0].children[0];\n"
        "out.push(typeof dc.onmouseover, typeof dc.onmouseup); dc.onmouseup(); out.push(clicks.length);\n"
        "console.log(JSON.stringify(out));\n");
    EXPECT_EQ(run,
              "[true,\"font-family:Arial;border:1px solid #666666\","
              "\"background-image:G;cursor:pointer;vertical-align:middle;text-align:center;width:120px;height:30px;\","
              "\"#333333\",\"#444444\",\"#555555\",\"G\",\"#666666\",1,\"BTNglyph\",\"BTNvalue\","
              "\"undefined\",\"function\",1]\n");
}

}  // namespace
}  // namespace qor
