/*
 * Checks the helpers that the controls build on: browser families, gradient styles, splitting
 * text, filling templates, resource text, rendering a control to text, the cache URL and the data
 * link. Most pure functions are driven from tables of cases, with a SCOPED_TRACE that names the
 * failing row. Tests that depend on a browser or a session build one with MakeSession and wrap it
 * in a page context. Two small controls stand in for real ones where something has to be rendered
 * or invalidated. The tests share no fixture, so each sets up its own state.
 */
#include <gtest/gtest.h>

#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWControl.h"
#include "platform/web/IWServer.h"

namespace qor {
namespace {

// Sessions made here differ only in the browser; the identifier is fixed and appears again as the
// folder in the last argument.
TIWApplication MakeSession(TIWBrowser browser) {
    return TIWApplication("0123456789ABCDEF0123456789ABCDEF", "127.0.0.1", browser, "",
                          "/0123456789ABCDEF0123456789ABCDEF/");
}

// The ids 0 to 13 have a family of their own, 0 being brUnknown itself; the ids past either end,
// such as 14, 255 and -1, fall back to brUnknown instead of being cast to an enumerator.
TEST(IWQVOBase, BrowserTableMovesIdsTenToThirteenUpAndDropsTheRest) {
    const struct {
        int id;
        TQVOBrowser kind;
        std::string_view name;
    } cases[] = {
        {0, brUnknown, "brUnknown"},
        {1, brNetscape7, "brNetscape7"},
        {2, brIE, "brIE"},
        {3, brGecko, "brGecko"},
        {4, brOpera, "brOpera"},
        {5, brSafari, "brSafari"},
        {6, brChrome, "brChrome"},
        {7, brIE4, "brIE4"},
        {8, brNetscape6, "brNetscape6"},
        {9, brNetscape4, "brNetscape4"},
        {10, brHTML32Test, "brHTML32Test"},
        {11, brWMLTest, "brWMLTest"},
        {12, brXHTMLMPTest, "brXHTMLMPTest"},
        {13, brWAP, "brWAP"},
        {14, brUnknown, "brUnknown"},
        {15, brUnknown, "brUnknown"},
        {255, brUnknown, "brUnknown"},
        {-1, brUnknown, "brUnknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ToQvoBrowser(c.id), c.kind);
        EXPECT_EQ(QVOBrowserName(ToQvoBrowser(c.id)), c.name);
    }
    // No id in the table leads to brOther, so its name is checked apart from the loop.
    EXPECT_EQ(QVOBrowserName(brOther), "brOther");
    // A value outside the named enumerators must still give a name, because a cast can produce
    // one.
    EXPECT_EQ(QVOBrowserName(TQVOBrowser(99)), "brUnknown");
}

// The session's enumeration and this one do not match name for name: a session of brOther becomes
// brHTML32Test, and one of brWAP becomes brUnknown. IsIEBrowser holds for brIE but not for brIE4.
TEST(IWQVOBase, BrowserKindComesFromTheRenderingSession) {
    const struct {
        TIWBrowser session;
        TQVOBrowser kind;
        bool ie;
    } cases[] = {
        {TIWBrowser::brIE, brIE, true},          {TIWBrowser::brIE4, brIE4, false},
        {TIWBrowser::brChrome, brChrome, false}, {TIWBrowser::brOther, brHTML32Test, false},
        {TIWBrowser::brWAP, brUnknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(BrowserName(c.session)));
        TIWApplication app = MakeSession(c.session);
        // The context's own value differs on purpose: the session decides.
        TIWPageContext context(&app, TIWBrowser::brGecko, false);
        EXPECT_EQ(GetBrowserKind(context), c.kind);
        EXPECT_EQ(IsIEBrowser(context), c.ie);
    }
    // With no session to ask, the context's own browser value is used.
    TIWPageContext noSession(nullptr, TIWBrowser::brSafari, false);
    EXPECT_EQ(GetBrowserKind(noSession), brSafari);
}

// The colour choice comes before the browser. With both a start and an end colour, the families
// that support gradients write one; without an end colour the plain start colour is written;
// without a start colour the background is, so green, none, blue gives #008000. The direction
// shows as GradientType 0 or 1 for brIE and as the start edge, top or left, for brGecko.
// withProperty adds the property name and the closing semicolon; without it the bare value is
// returned for the caller to place.
TEST(IWQVOBase, GradientStyleForEveryFamilyAndTheFallback) {
    const TColor red = clRed, blue = clBlue, green = clGreen;
    const struct {
        TQVOBrowser browser;
        TColor background, start, end;
        TQorGradientDirection direction;
        bool withProperty;
        std::string_view css;
    } cases[] = {
        {brIE, red, red, blue, gdVertical, true,
         "FILTER: progid:DXImageTransform.Microsoft.Gradient(GradientType=0, StartColorStr=#FF0000, "
         "EndColorStr=#0000FF);"},
        {brIE, red, red, blue, gdHorizontal, false,
         "progid:DXImageTransform.Microsoft.Gradient(GradientType=1, StartColorStr=#FF0000, EndColorStr=#0000FF)"},
        {brGecko, red, red, blue, gdHorizontal, true,
         "background-image: -moz-linear-gradient(left, #FF0000, #0000FF);"},
        {brGecko, red, red, blue, gdVertical, false, "-moz-linear-gradient(top, #FF0000, #0000FF)"},
        {brSafari, red, red, blue, gdHorizontal, true,
         "background-image: -webkit-gradient(linear, left top, right top, from(#FF0000), to(#0000FF));"},
        {brSafari, red, red, blue, gdVertical, false,
         "-webkit-gradient(linear, left top, left bottom, from(#FF0000), to(#0000FF))"},
        {brChrome, red, red, blue, gdVertical, true,
         "background-image: -webkit-gradient(linear, left top, left bottom, from(#FF0000), to(#0000FF));"},
        {brChrome, red, red, blue, gdHorizontal, false,
         "-webkit-gradient(linear, left top, right top, from(#FF0000), to(#0000FF))"},
        // Families without gradients get the plain start colour.
        {brOpera, red, red, blue, gdVertical, true, "background-color: #FF0000;"},
        {brIE4, red, red, blue, gdVertical, true, "background-color: #FF0000;"},
        {brUnknown, red, red, blue, gdVertical, false, "#FF0000"},
        {brHTML32Test, red, red, blue, gdVertical, false, "#FF0000"},
        // A none end colour: plain for every family.
        {brIE, red, red, clNone, gdVertical, true, "background-color: #FF0000;"},
        {brChrome, red, red, clNone, gdHorizontal, false, "#FF0000"},
        // A none start colour: the background colour stands in.
        {brGecko, green, clNone, blue, gdVertical, true, "background-color: #008000;"},
        // Nor any background colour: nothing is written, not an empty declaration.
        {brGecko, clNone, clNone, blue, gdVertical, true, ""},
        {brOpera, clNone, clNone, clNone, gdVertical, true, ""},
        {brGecko, clNone, clNone, blue, gdVertical, false, ""},
        // System colours are written as their RGB value.
        {brGecko, clBtnFace, clBtnFace, clWindow, gdVertical, false, "-moz-linear-gradient(top, #F0F0F0, #FFFFFF)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(QVOBrowserName(c.browser)) + " " + std::string(c.css));
        EXPECT_EQ(GetGradientStyle(c.background, c.start, c.end, clNone, c.direction, c.browser, c.withProperty),
                  c.css);
    }
    // The context form reads the session's family.
    TIWApplication app = MakeSession(TIWBrowser::brGecko);
    TIWPageContext context(&app, TIWBrowser::brGecko, false);
    EXPECT_EQ(GetGradientStyle(red, red, blue, clNone, gdVertical, context, false),
              "-moz-linear-gradient(top, #FF0000, #0000FF)");
}

// A text with n separators gives n + 1 parts: "a^b^" has two and gives "a", "b" and an empty last
// part. An empty text therefore gives one empty part, not an empty list.
TEST(IWQVOBase, SplitToListKeepsEveryPartIncludingEmptyOnes) {
    const struct {
        char separator;
        std::string_view text;
        std::vector<std::string> parts;
    } cases[] = {
        {'^', "a^b^", {"a", "b", ""}}, {'^', "", {""}},
        {'^', "abc", {"abc"}},         {'^', "^", {"", ""}},
        {'^', "^^x", {"", "", "x"}},   {':', "10:20:30", {"10", "20", "30"}},
        {':', "a^b", {"a^b"}},
    };
    TStringList list;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // The stale entry, added to the list that the rows share, proves that SplitToList clears
        // its target before filling it.
        list.Add("left over");
        SplitToList(c.separator, c.text, &list);
        EXPECT_EQ(list.Items(), c.parts);
    }
    // A null list must raise EInvalidArgument. The try block is used instead of EXPECT_THROW so
    // that the message can be read as well; rfind with position 0 compares only the beginning of
    // it.
    try {
        SplitToList('^', "a", nullptr);
        FAIL() << "no error";
    } catch (const EInvalidArgument& e) {
        EXPECT_EQ(e.Message().rfind("Assertion failure", 0), 0u);
    }
}

// Only the tag with exactly the given name, in whatever case, is replaced: NAME leaves <#NAMES>
// alone because the closing bracket has to follow the name. Tags of other names stay in the text
// without an error, which is where this differs from FillTemplate.
TEST(IWQVOBase, TemplateTagsAreReplacedEverywhereIgnoringCase) {
    const struct {
        std::string_view text, name, value, result;
    } cases[] = {
        {"<div id=\"<#ID>\"><#id></div>", "ID", "CAL1", "<div id=\"CAL1\">CAL1</div>"},
        {"<#Width>px <#WIDTH>px <#width>px", "wIdTh", "80", "80px 80px 80px"},
        {"<#NAMES> <#NAME>", "NAME", "x", "<#NAMES> x"},
        {"no tags here", "ID", "x", "no tags here"},
        // A value that holds a tag is not replaced again.
        {"<#A>", "A", "<#A><#A>", "<#A><#A>"},
        {"<#A>", "A", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(ReplaceTemplateTag(c.text, c.name, c.value), c.result);
    }
}

TEST(IWQVOBase, FillTemplateFillsEveryPlaceholderOnceAndRefusesUnknownOnes) {
    TTemplateValues v;
    v.Set("ID", "CAL1");
    v.Set("width", "80");
    // The value contains both a bare "<" and a complete tag, so a second scan of the output would
    // show up as CAL1 inside the script.
    v.Set("SCRIPT", "a < b && s.indexOf('<#ID>')");
    v.Set("EMPTY", "");
    EXPECT_EQ(FillTemplate("<div id=\"<#id>\" style=\"width:<#WIDTH>px\"><#Id></div>", v),
              "<div id=\"CAL1\" style=\"width:80px\">CAL1</div>");
    // Values are not scanned again: text in them never becomes a placeholder.
    EXPECT_EQ(FillTemplate("<#SCRIPT>;<#EMPTY>", v), "a < b && s.indexOf('<#ID>');");
    EXPECT_EQ(FillTemplate("no placeholders, a < b", v), "no placeholders, a < b");
    // Setting a name a second time replaces its value.
    v.Set("ID", "CAL2");
    EXPECT_EQ(FillTemplate("<#ID>", v), "CAL2");
    // Refused are a name with no value, a tag that is never closed, an empty name, and a name with
    // a space before or after it. Raising keeps a misspelt placeholder from reaching the browser
    // as text.
    for (std::string_view bad : {"<#NAMES>", "x <#ID", "<#>", "<#ID >", "<# ID>", "tail <#"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_THROW(FillTemplate(bad, v), EInvalidOperation);
    }
}

TEST(IWQVOBase, ParsedTemplateFillsLikeFillTemplateAndRefusesGaps) {
    const TParsedTemplate t("<div id=\"<#id>\" style=\"width:<#WIDTH>px\"><#Id><#SCRIPT></div>");
    // Slots are found without regard to case, and a name the template does not use gives -1.
    EXPECT_EQ(t.Slot("ID"), t.Slot("iD"));
    EXPECT_EQ(t.Slot("NAMES"), -1);
    // The values belong to the template they are built from; further down, another template
    // refuses them.
    TParsedTemplate::TValues v(t);
    v.Set("Id", "CAL1");
    v.Set("width", "80");
    // A value for a name the template does not use is dropped quietly, so the error below comes
    // from SCRIPT alone, which is still unset.
    v.Set("NOT_THERE", "ignored");
    // A value that is not set yet: no half-filled markup.
    EXPECT_THROW((void)t.Fill(v), EInvalidOperation);
    v.Set("SCRIPT", "s.indexOf('<#ID>')");
    // Values are not scanned again, and one fill leaves nothing for the next.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(t.Fill(v), "<div id=\"CAL1\" style=\"width:80px\">CAL1s.indexOf('<#ID>')</div>");
    // An empty string counts as a value that is set: Fill writes nothing in its place and does not
    // raise.
    v.Set("ID", "");
    EXPECT_EQ(t.Fill(v), "<div id=\"\" style=\"width:80px\">s.indexOf('<#ID>')</div>");
    const TParsedTemplate empty("");
    EXPECT_EQ(empty.Fill(TParsedTemplate::TValues(empty)), "");
    const TParsedTemplate plain("no placeholders, a < b");
    EXPECT_EQ(plain.Fill(TParsedTemplate::TValues(plain)), "no placeholders, a < b");
    // Values of another template are refused rather than read out of range.
    EXPECT_THROW((void)plain.Fill(v), EInvalidArgument);
    // Syntax errors are raised by the constructor, before any Fill. <#NAMES> is missing from this
    // list because here the text itself defines which names exist, so no well-formed name is
    // unknown.
    for (std::string_view bad : {"x <#ID", "<#>", "<#ID >", "<# ID>", "tail <#"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_THROW(TParsedTemplate{std::string(bad)}, EInvalidOperation);
    }
}

TEST(IWQVOBase, LoadResourceTextGivesTheStoredBytesAndRaisesForMissingNames) {
    const std::string text = LoadResourceText("IW_JS_QVOJQUERY");
    EXPECT_EQ(text, std::string(ResourceBytes("IW_JS_QVOJQUERY")));
    // The resource name is matched without regard to case, and a value whose tag does not occur
    // leaves the text as it was.
    EXPECT_EQ(LoadResourceText("iw_js_qvojquery", {{"NOT_THERE", "x"}}), text);
    EXPECT_THROW(LoadResourceText("QVOIW_NO_SUCH_TEMPLATE"), EResNotFound);
}

TEST(IWQVOBase, AddInternalScriptRegistersTheResourceAtThePath) {
    AddInternalScript("IW_JS_QVOFOUNDATIONTEST", "/js/QVOFOUNDATIONTEST.js");
    // The lookup returns the resource name, so this checks the mapping from path to resource and
    // not the script's content.
    EXPECT_EQ(TIWServer::InternalFileResource("/js/QVOFOUNDATIONTEST.js"), "IW_JS_QVOFOUNDATIONTEST");
}

// Counts its renders and gives a title with quotation marks, so that a test can see both how often
// it was rendered and that the attribute value was escaped.
class TSpanControl : public TIWControl {
public:
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext&) override {
        ++renders;
        auto tag = TIWHTMLTag::CreateTag("SPAN");
        tag->AddStringParam("title", "a \"quoted\" hint");
        return tag;
    }
    int renders = 0;
};

// Renders to no tag at all, the case in which RenderControlToText has to return an empty text
// instead of using a null pointer.
class TSilentControl : public TIWControl {
public:
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext&) override { return nullptr; }
};

TEST(IWQVOBase, RenderControlToTextRendersTheInnerControlOnce) {
    TIWApplication app = MakeSession(TIWBrowser::brChrome);
    TIWPageContext context(&app, TIWBrowser::brChrome, false);
    TSpanControl span;
    const std::string text = RenderControlToText(span, context);
    // Rendering can change a control, as the counter here shows, so the helper must not render
    // twice to obtain its text.
    EXPECT_EQ(span.renders, 1);
    EXPECT_EQ(text, "<SPAN title=\"a &quot;quoted&quot; hint\"></SPAN>");
    TSilentControl silent;
    EXPECT_EQ(RenderControlToText(silent, context), "");
}

TEST(IWQVOBase, CacheURLIsTheCurrentSessionsAndNeedsASession) {
    // This call has to come before the session scope below: with no current session there is no
    // cache folder to name, and the helper raises.
    EXPECT_THROW(GetCacheURL(), EInvalidOperation);
    TIWApplication app = MakeSession(TIWBrowser::brChrome);
    // Declared after the session, the scope ends first, so the current session is never one that
    // has been destroyed.
    TIWSessionScope scope(&app);
    EXPECT_EQ(GetCacheURL(), app.GetUserCacheURL());
    // The closing slash lets callers append a file name directly.
    EXPECT_EQ(GetCacheURL().back(), '/');
}

TEST(IWQVOBase, DataLinkInvalidatesItsControl) {
    TSpanControl edit;
    // Cleared first, and again between the two events, so that the flag read afterwards can come
    // only from the event just sent.
    edit.ClearInvalidation();
    TQorQVODataLink link(&edit);
    link.DataLinkScrolled(3);
    EXPECT_TRUE(edit.Invalidated());
    edit.ClearInvalidation();
    link.DataLinkRecordChanged(nullptr);
    EXPECT_TRUE(edit.Invalidated());

    // A link without a control must accept both events and do nothing; the test passes if neither
    // call fails.
    TQorQVODataLink unbound(nullptr);
    unbound.DataLinkScrolled(1);
    unbound.DataLinkRecordChanged(nullptr);
    EXPECT_EQ(unbound.IWControl(), nullptr);
}

}  // namespace
}  // namespace qor
