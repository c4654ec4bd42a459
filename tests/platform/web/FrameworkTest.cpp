// The request cycle without a socket: full pages, submits, callbacks,
// failures, page switches, downloads and cache files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "CompTestUtil.h"
#include "XmlCheck.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWCallBack.h"
#include "platform/web/IWCallbackReply.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompTimer.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWPageWriter.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/app/TestForms.h"

namespace qor {
namespace {

using test::TestApp;
using test::TTestForm;

std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

TEST(Framework, FullPageHoldsFormHiddenFieldsControlsAndScripts) {
    TestApp app;
    app.CreateForm<TTestForm>();
    const std::string html = app.RenderPage();
    EXPECT_EQ(app.LastReply().status, 200);
    EXPECT_THAT(html, ::testing::HasSubstr("<form id=\"SubmitForm\" name=\"SubmitForm\" method=\"post\" "
                                           "action=\"/0123456789abcdef0123456789abcdef/\""));
    EXPECT_THAT(html, ::testing::HasSubstr("name=\"IW_Action\""));
    EXPECT_THAT(html, ::testing::HasSubstr("name=\"IW_ActionParam\""));
    EXPECT_THAT(html, ::testing::HasSubstr("<title>Framework test</title>"));
    // The value control sits in the region, positioned relative to it.
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<DIV id=\"VALUE1\" style=\"position:absolute;left:5px;top:5px;width:300px;height:40px;\">"));
    EXPECT_LT(html.find("id=\"REGION1\""), html.find("id=\"VALUE1\""));
    // The framework script and a file added twice appear once each.
    EXPECT_EQ(Count(html, "<script src=\"/js/IWCore.js\"></script>"), 1u);
    EXPECT_EQ(Count(html, "function TValueControlHello()"), 1u);
    EXPECT_THAT(html, ::testing::HasSubstr("window.VALUE1Loaded = true;"));
    EXPECT_THAT(html, ::testing::HasSubstr("IWInitPage(\"/0123456789abcdef0123456789abcdef/\", "
                                           "[\"REGION1\",\"VALUE1\",\"BOOM\",\"WAIT\",\"CLICK1\"]);"));
    EXPECT_EQ(TestApp::AlertOf(html), "");
    EXPECT_TRUE(app.Session().HasCallBack("VALUE1.DoAsyncChange"));
    // Validations of a validating submit, and hooked script events.
    EXPECT_THAT(html,
                ::testing::HasSubstr(
                    "if (getSubmitForm().VALUE1.value == 'invalid') { alert(\"VALUE1 is invalid.\"); return false; }"));
    EXPECT_THAT(
        html,
        ::testing::HasSubstr(
            "function WAIT_onclick(event) {\nwindow.waitClicked = (window.waitClicked || 0) + 1\nreturn true;\n}"));
    EXPECT_THAT(html, ::testing::HasSubstr("IWHookEvent(\"WAIT\",\"onclick\",WAIT_onclick);"));
}

TEST(Framework, FullSubmitRoundTripsTheValueAndCallsSubmit) {
    TestApp app;
    auto* form = app.CreateForm<TTestForm>();
    app.RenderPage();
    const std::string html = app.Submit("VALUE1", "go", {{"VALUE1", "typed <text>"}, {"UNKNOWN", "x"}});
    EXPECT_EQ(form->Value1->value, "typed <text>");
    EXPECT_EQ(form->Value1->submits, 1);
    EXPECT_EQ(form->Value1->lastSubmit, "go");
    // The new page carries the value, escaped.
    EXPECT_THAT(html, ::testing::HasSubstr("value=\"typed &lt;text&gt;\""));
    EXPECT_THAT(html, ::testing::HasSubstr("<SPAN id=\"VALUE1_TEXT\">typed &lt;text&gt;</SPAN>"));
    // An action naming no control only applies the values.
    app.Submit("NOSUCH", "", {{"VALUE1", "again"}});
    EXPECT_EQ(form->Value1->value, "again");
    EXPECT_EQ(form->Value1->submits, 1);
}

// Switches pages from a submit or a callback.
class TSecondPage : public TIWAppForm {
public:
    TSecondPage() { SetTitle("Second"); }
};

class TSwitcher : public TIWControl {
public:
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        ctx.WebApplication()->RegisterCallBack("SW.Go", [this](TStringList&) { Switch(); });
        return TIWHTMLTag::CreateTag("DIV");
    }
    void Submit(const std::string&) override { Switch(); }
    void Switch() {
        TIWApplication* app = WebApplication();
        TIWAppForm* old = app->ActiveForm();
        app->CreateForm<TSecondPage>()->Show();
        old->Release();
    }
};

// Value controls as a page names them: A and B by their labels, C by
// nothing (so by its HTML name); SW switches to another page.
class TLabelledPage : public TIWAppForm {
public:
    test::TValueControl* A;
    test::TValueControl* B;
    test::TValueControl* C;
    TLabelledPage() {
        A = CreateComponent<test::TValueControl>("A");
        A->SetFieldLabel("First name");
        A->value = "old A";
        B = CreateComponent<test::TValueControl>("B");
        B->SetFieldLabel("Card number");
        B->value = "old B";
        C = CreateComponent<test::TValueControl>("C");
        CreateComponent<TSwitcher>("SW");
    }
};

// Each posted field reaches the control of its name, whether a request posts
// a few fields or many; fields no control is named after are left alone.
TEST(Framework, PostedFieldsReachTheirControlsFewOrMany) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> fields;
        const char *a, *b, *c;
    };
    const Case cases[] = {
        {"none", {}, "old A", "old B", ""},
        {"one", {{"B", "b1"}}, "old A", "b1", ""},
        {"a few, one unknown", {{"C", "c1"}, {"NOSUCH", "x"}, {"A", "a1"}}, "a1", "old B", "c1"},
        {"many",
         {{"X1", "x"}, {"C", "c2"}, {"X2", "x"}, {"B", "b2"}, {"X3", "x"}, {"A", "a2"}, {"X4", "x"}, {"Z", "z"}},
         "a2",
         "b2",
         "c2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestApp app;
        auto* form = app.CreateForm<TLabelledPage>();
        app.RenderPage();
        app.Submit("NOSUCH", "", k.fields);
        EXPECT_EQ(form->A->value, k.a);
        EXPECT_EQ(form->B->value, k.b);
        EXPECT_EQ(form->C->value, k.c);
    }
}

// Refused values keep their controls' previous values and are named in one
// message as the page labels them; every other field is still applied, but
// the request ends there: no submit, no callback handler, no page switch,
// whoever's they are.
TEST(Framework, ARefusedValueEndsTheRequestBeforeAnyEvent) {
    struct Case {
        const char* title;
        bool callback;
        const char* target;  // action or callback
    };
    const Case cases[] = {
        {"another control's submit", false, "C"},
        {"the refused control's submit", false, "A"},
        {"a page switch", false, "SW"},
        {"another control's callback", true, "C.DoAsyncChange"},
        {"the refused control's callback", true, "A.DoAsyncChange"},
        {"a page switch by callback", true, "SW.Go"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        TestApp app;
        auto* form = app.CreateForm<TLabelledPage>();
        app.RenderPage();
        const std::vector<TIWField> fields = {{"A", "reject"}, {"C", "typed"}, {"B", "reject"}};
        const std::string reply = k.callback ? app.CallBack(k.target, fields) : app.Submit(k.target, "go", fields);
        const std::string alert = TestApp::AlertOf(reply);
        // One message, each refused field by its label, in posting order
        // (a page writes it into its script, a reply sends it as it is).
        EXPECT_EQ(alert, k.callback ? "First name: Value rejected\nCard number: Value rejected"
                                    : "First name: Value rejected\\nCard number: Value rejected")
            << reply;
        // Nothing ran: the page is still shown and no control saw an event.
        EXPECT_EQ(app.Session().ActiveForm(), form);
        EXPECT_THAT(app.RenderPage(), ::testing::Not(::testing::HasSubstr("<title>Second</title>")));
        EXPECT_EQ(form->A->value, "old A");
        EXPECT_EQ(form->B->value, "old B");
        EXPECT_EQ(form->C->value, "typed");
        for (const test::TValueControl* c : {form->A, form->B, form->C}) {
            EXPECT_EQ(c->submits, 0);
            EXPECT_EQ(c->asyncCalls, 0);
        }
        if (k.callback) {
            // The reply puts back what the refused controls kept, then
            // shows the message; it is no failure.
            EXPECT_TRUE(test::ParsesAsXML(reply)) << reply;
            EXPECT_THAT(test::ControlOf(reply, "A"), ::testing::HasSubstr("<value><![CDATA[old A]]></value>"));
            EXPECT_THAT(test::ControlOf(reply, "B"), ::testing::HasSubstr("<value><![CDATA[old B]]></value>"));
            EXPECT_THAT(reply, ::testing::HasSubstr("<message>"));
            EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("<error>")));
        } else {
            EXPECT_THAT(reply, ::testing::HasSubstr("<SPAN id=\"A_TEXT\">old A</SPAN>"));
        }
        // The next request, with what the page shows, goes through.
        const std::string next = k.callback ? app.CallBack(k.target, {{"A", "old A"}, {"B", "old B"}})
                                            : app.Submit(k.target, "again", {{"A", "old A"}, {"B", "old B"}});
        EXPECT_EQ(TestApp::AlertOf(next), "");
        if (std::string(k.target).rfind("SW", 0) == 0) {
            EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr("<title>Second</title>"));
            continue;
        }
        const test::TValueControl* aimed = k.target[0] == 'A' ? form->A : form->C;
        EXPECT_EQ(k.callback ? aimed->asyncCalls : aimed->submits, 1);
    }
}

// Text never holds U+0000: a posted value with one anywhere is refused as a
// whole, by the same path as any refusal, before its control sees it; the
// characters around it, and text that only looks like it, are taken.
TEST(Framework, AValueHoldingANullCharacterIsRefused) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string value;
        bool refused;
    };
    const Case cases[] = {
        {"inside", "a\0b"s, true},
        {"first", "\0ab"s, true},
        {"last", "ab\0"s, true},
        {"alone", "\0"s, true},
        {"two", "\0\0"s, true},
        {"after a multi-byte character", "\xC3\xA9\0"s, true},
        {"the escape as text", "a%00b", false},
        {"the next control character", "a\x01b", false},
        {"empty", "", false},
    };
    for (const bool callback : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (callback ? ", callback" : ", submit"));
            TestApp app;
            auto* form = app.CreateForm<TLabelledPage>();
            app.RenderPage();
            const std::vector<TIWField> fields = {{"A", k.value}, {"C", "typed"}};
            const std::string reply =
                callback ? app.CallBack("C.DoAsyncChange", fields) : app.Submit("C", "go", fields);
            if (k.refused) {
                EXPECT_EQ(form->C->value, "typed");
                EXPECT_EQ(TestApp::AlertOf(reply), "First name: Text cannot hold a null character (U+0000).");
                EXPECT_EQ(form->A->value, "old A");
                EXPECT_EQ(callback ? form->C->asyncCalls : form->C->submits, 0);
            } else {
                EXPECT_EQ(TestApp::AlertOf(reply), "");
                EXPECT_EQ(form->A->value, k.value);
                EXPECT_EQ(callback ? form->C->asyncCalls : form->C->submits, 1);
            }
        }
}

// A control that takes its value in parts (as a grid takes cells): each part
// it refuses is named as the control names it, the other parts are taken,
// and no action runs, not even those of the control that would not depend
// on the refused part.
class TPartsControl : public TIWControl {
public:
    std::vector<std::string> parts{"1", "2", "3"};
    std::vector<std::string> submitted;
    int asyncCalls = 0;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        ctx.WebApplication()->RegisterCallBack(
            "P.Page", [this](TStringList&) { ++asyncCalls; }, this);
        return TIWHTMLTag::CreateTag("DIV");
    }
    void SetValue(const std::string& v) override {
        for (std::size_t i = 0; i < parts.size() && i < v.size(); ++i) {
            if (v[i] >= '0' && v[i] <= '9')
                parts[i] = std::string(1, v[i]);
            else
                RefusePart("Quantity, row " + std::to_string(i + 1), "Not a number.");
        }
    }
    void Submit(const std::string& p) override { submitted.push_back(p); }
};

class TPartsPage : public TIWAppForm {
public:
    TPartsControl* P;
    TPartsPage() { P = CreateComponent<TPartsControl>("P"); }
};

TEST(Framework, APartRefusedIsNamedByItsControlAndEndsTheRequest) {
    TestApp app;
    auto* form = app.CreateForm<TPartsPage>();
    app.RenderPage();
    std::string page = app.Submit("P", "PostRow", {{"P", "7x9"}});
    EXPECT_EQ(TestApp::AlertOf(page), "Quantity, row 2: Not a number.");
    EXPECT_EQ(form->P->parts, (std::vector<std::string>{"7", "2", "9"}));
    page = app.Submit("P", "NextPage", {{"P", "xx5"}});
    EXPECT_EQ(TestApp::AlertOf(page), "Quantity, row 1: Not a number.\\nQuantity, row 2: Not a number.");
    EXPECT_EQ(form->P->parts, (std::vector<std::string>{"7", "2", "5"}));
    EXPECT_TRUE(form->P->submitted.empty());
    EXPECT_EQ(TestApp::AlertOf(app.CallBack("P.Page", {{"P", "x"}})), "Quantity, row 1: Not a number.");
    EXPECT_EQ(form->P->asyncCalls, 0);
    // Refused parts are taken once: a later clean request refuses nothing.
    EXPECT_EQ(TestApp::AlertOf(app.Submit("P", "PostRow", {{"P", "123"}})), "");
    EXPECT_EQ(form->P->submitted, std::vector<std::string>{"PostRow"});
    EXPECT_TRUE(form->P->RefusedParts().empty());
    app.CallBack("P.Page", {{"P", "123"}});
    EXPECT_EQ(form->P->asyncCalls, 1);
}

// A page names a control by its label, else by what it knows of itself.
TEST(Framework, ControlsSayHowTheUserKnowsThem) {
    TestApp app;
    auto* form = app.CreateForm<TLabelledPage>();
    EXPECT_EQ(form->A->DisplayName(), "First name");
    EXPECT_EQ(form->C->DisplayName(), "C");
    form->C->SetHint("Notes");
    EXPECT_EQ(form->C->DisplayName(), "Notes");
}

// A hidden field's value the page posts back (its page id by default), as
// rendered.
std::string PageIDOf(const std::string& html, std::string_view field = kPageIDField) {
    const std::string mark = "name=\"" + std::string(field) + "\"";
    const std::size_t at = html.find(mark);
    if (at == std::string::npos) return {};
    const std::size_t v = html.find("value=\"", at) + 7;
    return html.substr(v, html.find('"', v) - v);
}

// Two tabs on one session: one moved to another page, the other still
// shows the old one. The old page's actions change nothing, wherever their
// fields would land, and say that the current page is shown now.
TEST(Framework, AStalePagesActionChangesNothingAndSaysSo) {
    TestApp app;
    auto* form = app.CreateForm<TLabelledPage>();
    const std::string old = app.RenderPage();
    const std::string oldID = PageIDOf(old);
    ASSERT_FALSE(oldID.empty());
    // Two tabs on the same page are not stale to each other.
    EXPECT_EQ(PageIDOf(app.RenderPage()), oldID);
    app.Submit("C", "go", {{"C", "fresh"}, {std::string(kPageIDField), oldID}});
    EXPECT_EQ(form->C->submits, 1);

    // The other tab moves on to a page whose controls have the same names.
    auto* next = app.InSession([&] {
        TIWAppForm* was = app.Session().ActiveForm();
        auto* page = app.Session().CreateForm<TLabelledPage>();
        page->Show();
        was->Release();
        return page;
    });
    const std::string current = app.RenderPage();
    ASSERT_NE(PageIDOf(current), oldID);

    const std::vector<TIWField> stale = {{"C", "stale"}, {"A", "stale"}, {std::string(kPageIDField), oldID}};
    std::string html = app.Submit("C", "go", stale);
    EXPECT_EQ(TestApp::AlertOf(html), JSString(kStalePageMessage));
    EXPECT_EQ(PageIDOf(html), PageIDOf(current));
    EXPECT_EQ(next->C->value, "");
    EXPECT_EQ(next->A->value, "old A");
    EXPECT_EQ(next->C->submits, 0);

    const std::string xml = app.CallBack("C.DoAsyncChange", stale);
    EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
    EXPECT_THAT(xml, ::testing::HasSubstr("alert(\"" + JSString(kStalePageMessage) + "\");\nIWReload();"));
    EXPECT_EQ(next->C->asyncCalls, 0);
    EXPECT_EQ(next->C->value, "");

    // The current page's own requests go on.
    app.Submit("C", "go", {{"C", "now"}, {std::string(kPageIDField), PageIDOf(current)}});
    EXPECT_EQ(next->C->value, "now");
    EXPECT_EQ(next->C->submits, 1);
}

// Two tabs on one page: the state a tab was drawn in is out of date once
// the other tab acted, however the same page id still matches; a tab's own
// actions, quick and many (each snapshot made before the first reply
// came), never make its state out of date.
TEST(Framework, AStateAnotherTabMovedOnFromIsOutOfDate) {
    TestApp app;
    auto* form = app.CreateForm<TLabelledPage>();
    const std::string id = PageIDOf(app.RenderPage());
    const auto fields = [&](const std::string& html, const char* value) {
        return std::vector<TIWField>{{"C", value},
                                     {std::string(kPageIDField), id},
                                     {std::string(kPageStateField), PageIDOf(html, kPageStateField)}};
    };
    const std::string first = app.RenderPage(), second = app.RenderPage();
    ASSERT_NE(PageIDOf(first, kPageStateField), PageIDOf(second, kPageStateField));
    for (const char* v : {"1", "2", "3"}) {
        EXPECT_EQ(TestApp::AlertOf(app.Submit("C", "go", fields(second, v))), "") << v;
        EXPECT_EQ(form->C->value, v);
    }
    EXPECT_EQ(form->C->submits, 3);

    // The first tab was drawn before the second acted.
    EXPECT_EQ(TestApp::AlertOf(app.Submit("C", "go", fields(first, "stale"))), JSString(kStalePageMessage));
    const std::string xml = app.CallBack("C.DoAsyncChange", fields(first, "stale"));
    EXPECT_THAT(xml, ::testing::HasSubstr("alert(\"" + JSString(kStalePageMessage) + "\");\nIWReload();"));
    EXPECT_EQ(form->C->value, "3");
    EXPECT_EQ(form->C->submits, 3);
    EXPECT_EQ(form->C->asyncCalls, 0);

    // Drawn again, the first tab acts, callbacks and a submit in a row; now
    // the second is out of date, and a state that does not read is none.
    const std::string again = app.RenderPage();
    app.CallBack("C.DoAsyncChange", fields(again, "4"));
    app.CallBack("C.DoAsyncChange", fields(again, "5"));
    EXPECT_EQ(TestApp::AlertOf(app.Submit("C", "go", fields(again, "6"))), "");
    EXPECT_EQ(form->C->value, "6");
    EXPECT_EQ(form->C->asyncCalls, 2);
    EXPECT_EQ(TestApp::AlertOf(app.Submit("C", "go", fields(second, "stale"))), JSString(kStalePageMessage));
    EXPECT_EQ(form->C->value, "6");
}

// Only a state the session drew a page in is taken: one made up, however it
// is made, is out of date on a submit and on a callback alike, and nothing
// of the request applies; the state drawn goes on working.
TEST(Framework, APageStateTheSessionNeverDrewIsOutOfDate) {
    // Another session that acted once, then drew its page at that count.
    TestApp other;
    other.CreateForm<TLabelledPage>();
    other.RenderPage();
    ASSERT_EQ(TestApp::AlertOf(other.Submit("C", "go", {{"C", "x"}})), "");
    const std::string elsewhere = other.PageState();

    TestApp app;
    auto* form = app.CreateForm<TLabelledPage>();
    const std::string replayed = TestApp::PageStateOf(app.RenderPage());
    const std::string id = PageIDOf(app.RenderPage());
    // The second tab acts: the first one's state is left behind.
    ASSERT_EQ(TestApp::AlertOf(app.Submit("C", "go", {{"C", "kept"}})), "");
    ASSERT_EQ(form->C->submits, 1);
    ASSERT_NE(elsewhere, app.PageState());

    struct Case {
        const char* what;
        // The state posted, made from the newest page's; nullopt posts none.
        std::function<std::optional<std::string>(std::uint64_t instance, std::uint64_t seen)> state;
    };
    const auto text = [](std::uint64_t a, std::uint64_t b) { return std::to_string(a) + "." + std::to_string(b); };
    const Case cases[] = {
        {"missing", [](auto, auto) { return std::nullopt; }},
        {"empty", [](auto, auto) { return ""; }},
        {"no dot", [](auto i, auto) { return std::to_string(i); }},
        {"no count", [](auto i, auto) { return std::to_string(i) + "."; }},
        {"letters", [&](auto i, auto s) { return "x" + text(i, s); }},
        {"three parts", [&](auto i, auto s) { return text(i, s) + ".0"; }},
        {"blank-padded", [&](auto i, auto s) { return " " + text(i, s); }},
        {"negative instance", [&](auto i, auto s) { return "-" + text(i, s); }},
        {"negative count", [&](auto i, auto s) { return std::to_string(i) + ".-" + std::to_string(s); }},
        {"past the largest number", [&](auto, auto s) { return "18446744073709551616." + std::to_string(s); }},
        {"instance zero", [](auto, auto) { return "0.0"; }},
        {"a count from the future", [&](auto i, auto s) { return text(i, s + 1); }},
        {"a count far in the future", [&](auto i, auto s) { return text(i, s + 1000); }},
        {"an instance not drawn yet", [&](auto i, auto s) { return text(i + 1, s); }},
        {"an instance drawn at another count", [&](auto, auto s) { return text(1, s); }},
        {"another session's", [&](auto, auto) { return elsewhere; }},
        {"replayed after another tab acted", [&](auto, auto) { return replayed; }},
    };
    const std::string stale = JSString(kStalePageMessage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made from the newest page each time: the submit's reply draws one.
        const auto fields = [&] {
            const std::string newest = app.PageState();
            const std::size_t dot = newest.find('.');
            const std::optional<std::string> state =
                c.state(std::stoull(newest.substr(0, dot)), std::stoull(newest.substr(dot + 1)));
            std::vector<TIWField> f = {{"C", "forged"}, {std::string(kPageIDField), id}};
            if (state) f.emplace_back(std::string(kPageStateField), *state);
            return f;
        };

        TIWRequest submit;
        submit.method = "POST";
        submit.fields = fields();
        submit.fields.emplace_back("IW_Action", "C");
        submit.fields.emplace_back("IW_ActionParam", "go");
        EXPECT_EQ(TestApp::AlertOf(app.Follow(app.Request(submit))), stale);

        TIWRequest callback;
        callback.method = "POST";
        callback.subPath = "callback";
        callback.query = {{"callback", "C.DoAsyncChange"}};
        callback.fields = fields();
        EXPECT_THAT(app.Request(callback).body, ::testing::HasSubstr("alert(\"" + stale + "\");\nIWReload();"));

        EXPECT_EQ(form->C->value, "kept");
        EXPECT_EQ(form->C->submits, 1);
        EXPECT_EQ(form->C->asyncCalls, 0);
    }
    // The page drawn last goes on.
    EXPECT_EQ(TestApp::AlertOf(app.Submit("C", "go", {{"C", "mine"}})), "");
    EXPECT_EQ(form->C->value, "mine");
    app.CallBack("C.DoAsyncChange", {{"C", "again"}});
    EXPECT_EQ(form->C->asyncCalls, 1);
}

// A message belongs to the tab whose action it answers: a submit's redirect
// names the notes it left, and only that tab's page shows them, whichever
// tab draws first. Over raw requests: the posts, then the pages.
TEST(Framework, ASubmitsMessageShowsInTheTabThatSentItOnly) {
    struct Case {
        const char* what;
        const char* a;  // what tab A posts first; tab B then posts "b"
        bool bPosts;
        const char *stored, *alertA, *alertB;
    };
    const std::string stale = JSString(kStalePageMessage);
    const Case cases[] = {
        {"a refused save in A, a reload in B", "reject", false, "", "C: Value rejected", ""},
        {"two posts drawn in one state: B's is dropped", "a", true, "a", "", stale.c_str()},
    };
    for (const Case& c : cases) {
        for (const bool bDrawsFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (bDrawsFirst ? ", B drawn first" : ", A drawn first"));
            TestApp app;
            auto* form = app.CreateForm<TLabelledPage>();
            const std::string first = app.RenderPage();
            const std::string id = PageIDOf(first), tabA = app.RenderPage(), tabB = app.RenderPage();
            const auto post = [&](const std::string& tab, const char* value) {
                TIWRequest r;
                r.method = "POST";
                r.fields = {{"C", value},
                            {"IW_Action", "C"},
                            {"IW_ActionParam", "go"},
                            {std::string(kPageIDField), id},
                            {std::string(kPageStateField), PageIDOf(tab, kPageStateField)}};
                const TIWReply reply = app.Request(r);
                EXPECT_EQ(reply.status, 303);
                TIWRequest page;
                for (const auto& [name, location] : reply.headers)
                    if (name == "Location" && location.find('?') != std::string::npos) {
                        const std::string query = location.substr(location.find('?') + 1);
                        page.query.emplace_back(query.substr(0, query.find('=')), query.substr(query.find('=') + 1));
                    }
                return page;
            };
            const TIWRequest pageA = post(tabA, c.a);
            // B reloads, or posts a value of its own.
            const TIWRequest pageB = c.bPosts ? post(tabB, "b") : TIWRequest{};
            std::string alertA, alertB;
            if (bDrawsFirst) alertB = TestApp::AlertOf(app.Request(pageB).body);
            alertA = TestApp::AlertOf(app.Request(pageA).body);
            if (!bDrawsFirst) alertB = TestApp::AlertOf(app.Request(pageB).body);
            EXPECT_EQ(alertA, c.alertA);
            EXPECT_EQ(alertB, c.alertB);
            EXPECT_EQ(form->C->value, c.stored);
            // Shown once: a reload of the same address says nothing again.
            EXPECT_EQ(TestApp::AlertOf(app.Request(pageA).body), "");
        }
    }
}

// Two tabs of one page with a timer: the ticks are nobody's action, so
// neither tab's ticks put the other out of date; a tick from a state a
// user's action left is dropped without a word (no alert, nothing applied),
// while that tab's user still gets the out-of-date message.
TEST(Framework, TimerTicksOfTwoTabsNeverPutEachOtherOutOfDate) {
    TestApp app;
    auto* form = app.CreateForm<TLabelledPage>();
    int asyncTicks = 0, submitTicks = 0;
    app.InSession([&] {
        auto* async = form->CreateComponent<TIWTimer>("T1");
        async->SetInterval(1000);
        async->OnAsyncTimer = [&](TIWControl&, TStringList&) { ++asyncTicks; };
        auto* submit = form->CreateComponent<TIWTimer>("T2");
        submit->SetInterval(1000);
        submit->OnTimer = [&](TIWControl&) { ++submitTicks; };
        return 0;
    });
    const std::string id = PageIDOf(app.RenderPage());
    const auto fields = [&](const std::string& html, const char* value) {
        return std::vector<TIWField>{{"C", value},
                                     {std::string(kPageIDField), id},
                                     {std::string(kPageStateField), PageIDOf(html, kPageStateField)}};
    };
    const std::string tab1 = app.RenderPage(), tab2 = app.RenderPage();
    for (int round = 0; round < 3; ++round)
        for (const std::string* tab : {&tab1, &tab2}) {
            const std::string xml = app.CallBack("T1.DoOnAsyncTimer", fields(*tab, "ticked"));
            EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("alert(")));
            EXPECT_EQ(TestApp::AlertOf(app.Submit("T2", "", fields(*tab, "ticked"))), "");
        }
    EXPECT_EQ(asyncTicks, 6);
    EXPECT_EQ(submitTicks, 6);
    // The first tab's user acts; the second tab's ticks are dropped quietly,
    // its user's action is refused with the message, and nothing of either
    // is applied.
    EXPECT_EQ(TestApp::AlertOf(app.Submit("C", "go", fields(tab1, "typed"))), "");
    const std::string xml = app.CallBack("T1.DoOnAsyncTimer", fields(tab2, "stale"));
    EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
    EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("alert(")));
    EXPECT_EQ(TestApp::AlertOf(app.Submit("T2", "", fields(tab2, "stale"))), "");
    EXPECT_EQ(asyncTicks, 6);
    EXPECT_EQ(submitTicks, 6);
    EXPECT_EQ(TestApp::AlertOf(app.Submit("C", "go", fields(tab2, "stale"))), JSString(kStalePageMessage));
    EXPECT_EQ(form->C->value, "typed");
}

TEST(Framework, CallbackRunsHandlerAndRepliesWithUpdateAndExecute) {
    TestApp app;
    auto* form = app.CreateForm<TTestForm>();
    app.RenderPage();
    const std::string xml = app.CallBack("VALUE1.DoAsyncChange", {{"VALUE1", "posted"}, {"IW_Event", "onChange"}});
    EXPECT_EQ(form->Value1->asyncCalls, 1);
    EXPECT_EQ(form->Value1->value, "posted!");
    // EventParams: the query and the posted fields as name=value lines.
    EXPECT_THAT(form->Value1->lastEventParams, ::testing::HasSubstr("callback=VALUE1.DoAsyncChange"));
    EXPECT_THAT(form->Value1->lastEventParams, ::testing::HasSubstr("VALUE1=posted"));
    EXPECT_EQ(app.LastReply().contentType, "text/xml; charset=utf-8");
    EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
    EXPECT_THAT(xml, ::testing::HasSubstr("<update><control id=\"VALUE1\" type=\"TVALUECONTROL\""));
    EXPECT_THAT(xml, ::testing::HasSubstr("<value><![CDATA[posted!]]></value>"));
    // The wrapped script is unwrapped; its own "]]>" is split safely.
    EXPECT_THAT(xml, ::testing::HasSubstr("<execute><![CDATA[document.getElementById(\"VALUE1_TEXT\")"));
    EXPECT_THAT(xml, ::testing::HasSubstr("a]]]]><![CDATA[>b"));
    EXPECT_THAT(xml, ::testing::HasSubstr("<updateinit><![CDATA[IWTop().VALUE1Updated"));
    // Only controls invalidated during the request answer.
    EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("id=\"BOOM\"")));
}

TEST(Framework, TheExecutePartHoldsEachScriptInItsOwnSectionAsQueued) {
    struct Case {
        std::vector<std::string> scripts;
        std::string execute;
    };
    const std::vector<Case> cases = {
        {{}, "<execute></execute>"},
        {{"a();"}, "<execute><![CDATA[a();\n]]></execute>"},
        // An empty script is not queued; a wrapped one is unwrapped.
        {{"a();", "", "<![CDATA[b();]]>", "<![CDATA[]]>"}, "<execute><![CDATA[a();\n]]><![CDATA[b();\n]]></execute>"},
        // A "]]>" inside splits the section; "]]" at the end does not.
        {{"s = \"]]>\";", "t[u[0]]"}, "<execute><![CDATA[s = \"]]]]><![CDATA[>\";\n]]><![CDATA[t[u[0]]\n]]></execute>"},
        // A control character XML forbids is dropped; a sequence cut at the
        // end becomes U+FFFD.
        {{"x\x01y", "z\xC3"}, "<execute><![CDATA[xy\n]]><![CDATA[z\xEF\xBF\xBD\n]]></execute>"},
    };
    TestApp app;
    auto* form = app.CreateForm<TTestForm>();
    app.RenderPage();
    for (const Case& k : cases) {
        TIWReply reply;
        app.InSession([&] {
            TIWCallBackResponse& response = app.Session().CallBackResponse();
            response.Clear();
            for (const std::string& s : k.scripts) response.AddJavaScriptToExecute(s);
            WriteCallbackReply(app.Session(), *form, reply);
        });
        const std::size_t at = reply.body.find("<execute>");
        ASSERT_NE(at, std::string::npos) << reply.body;
        EXPECT_EQ(reply.body.substr(at, reply.body.find("</execute>") + 10 - at), k.execute) << k.scripts.size();
        EXPECT_TRUE(test::ParsesAsXML(reply.body)) << reply.body;
    }
    // A script written in place is one script; writing nothing queues none.
    app.InSession([&] {
        TIWCallBackResponse& response = app.Session().CallBackResponse();
        response.Clear();
        response.AddJavaScriptWith([](std::string& out) { out += "one();"; });
        response.AddJavaScriptWith([](std::string&) {});
        response.AddJavaScriptToExecute(std::string(5000, 'x'));
        EXPECT_EQ(response.Scripts(), (std::vector<std::string>{"one();", std::string(5000, 'x')}));
        // After a large reply the next starts empty.
        response.Clear();
        EXPECT_EQ(response.ScriptCount(), 0u);
        response.AddJavaScriptToExecute("two();");
        EXPECT_EQ(response.Scripts(), std::vector<std::string>{"two();"});
    });
}

TEST(Framework, UnknownCallbackIsIgnoredAndAppliesNothing) {
    TestApp app;
    auto* form = app.CreateForm<TTestForm>();
    app.RenderPage();
    const std::string xml = app.CallBack("VALUE1.DoAsyncNothing", {{"VALUE1", "changed"}});
    EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
    EXPECT_THAT(xml, ::testing::HasSubstr("<update></update><execute></execute>"));
    EXPECT_EQ(form->Value1->value, "start");
    EXPECT_EQ(form->Value1->asyncCalls, 0);
    // Before any render nothing is registered at all.
    TestApp fresh;
    auto* other = fresh.CreateForm<TTestForm>();
    fresh.CallBack("VALUE1.DoAsyncChange");
    EXPECT_EQ(other->Value1->asyncCalls, 0);
}

TEST(Framework, HandlerExceptionsBecomeAlertsAndTheSessionGoesOn) {
    TestApp app;
    auto* form = app.CreateForm<TTestForm>();
    app.RenderPage();
    const std::string xml = app.CallBack("BOOM.DoAsyncBoom");
    EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
    EXPECT_EQ(TestApp::AlertOf(xml), "Boom in callback");

    const std::string html = app.Submit("BOOM", "", {{"VALUE1", "kept"}});
    EXPECT_EQ(TestApp::AlertOf(html), "Boom in submit");
    EXPECT_EQ(form->Value1->value, "kept");
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"SubmitForm\""));

    app.CallBack("VALUE1.DoAsyncChange");
    EXPECT_EQ(form->Value1->asyncCalls, 1);
}

// A callback that changes a control and then fails, or whose drawing fails.
class TChangeThenFail : public TIWControl {
public:
    test::TValueControl* target = nullptr;
    bool switchPage = false, failHandler = true, failDrawing = false;
    int drawings = 0;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        ctx.WebApplication()->RegisterCallBack(HTMLName() + ".Go", [this](TStringList&) {
            target->value = "changed";
            target->Invalidate();
            Invalidate();
            WebApplication()->CallBackResponse().AddJavaScriptToExecute("window.noted = 1;");
            if (switchPage) WebApplication()->CreateForm<TSecondPage>()->Show();
            if (failHandler) throw EInvalidOperation("Boom after a change");
        });
        return TIWHTMLTag::CreateTag("DIV");
    }
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext&) override {
        ++drawings;
        if (failDrawing) throw EInvalidOperation("Boom in drawing");
        return nullptr;
    }
};

class TChangeThenFailPage : public TIWAppForm {
public:
    test::TValueControl* Value;
    TChangeThenFail* Go;
    TChangeThenFailPage() {
        Value = CreateComponent<test::TValueControl>("VALUE");
        Value->value = "shown";
        Go = CreateComponent<TChangeThenFail>("GO");
        Go->target = Value;
    }
};

// A callback whose handler fails still draws what it changed (the error
// comes as its message); one whose reply fails to draw, or whose handler
// showed another page first, gets the bare error, drawn once.
TEST(Framework, AFailedCallbackDrawsWhatItsHandlerChangedBeforeTheFailure) {
    struct Case {
        const char* name;
        bool switchPage, failHandler, failDrawing;
        const char* alert;
        bool drawn;  // the reply carries the changed control and the handler's script
        int drawings;
    };
    const Case cases[] = {
        {"handler fails", false, true, false, "Boom after a change", true, 1},
        {"drawing fails", false, false, true, "Boom in drawing", false, 1},
        {"handler shows another page, then fails", true, true, false, "Boom after a change", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        auto* form = app.CreateForm<TChangeThenFailPage>();
        form->Go->switchPage = c.switchPage;
        form->Go->failHandler = c.failHandler;
        form->Go->failDrawing = c.failDrawing;
        app.RenderPage();
        const std::string xml =
            app.CallBack("GO.Go", {{std::string(kPageIDField), std::to_string(form->PageID())}, {"VALUE", "typed"}});
        EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
        EXPECT_EQ(TestApp::AlertOf(xml), c.alert);
        EXPECT_EQ(form->Go->drawings, c.drawings);
        if (c.drawn) {
            EXPECT_EQ(test::ChildCData(test::ControlOf(xml, "VALUE"), "value"), "changed") << xml;
            EXPECT_THAT(xml, ::testing::HasSubstr("window.noted = 1;"));
            EXPECT_THAT(xml, ::testing::HasSubstr("<message>"));
        } else {
            EXPECT_THAT(xml, ::testing::HasSubstr("<update></update><execute></execute><error>"));
        }
    }
}

// A warning raised by the blur of a press on another control waits for
// the press's click: an alert opened mid-press swallows the click, and the
// menu item or button the user pressed does nothing. A click that submits
// shows it before the page goes.
TEST(Framework, AMessageRaisedDuringAPressComesAfterItsClick) {
    const std::string run =
        "var timers = new Map(), next = 1, log = [], on = {};\n"
        "function alert(m) { log.push('alert ' + m); }\n"
        "var window = { setTimeout(f, ms) { timers.set(next, {f, ms: ms || 0}); return next++; },\n"
        "  clearTimeout(id) { timers.delete(id); }, addEventListener(t, f) { on['window ' + t] = f; } };\n"
        "var form = { querySelector() { return null; }, submit() { log.push('submit'); } };\n"
        "var document = { addEventListener(t, f) { on[t] = f; }, getElementById() { return form; },\n"
        "  getElementsByName() { return []; } };\n" +
        std::string(ResourceBytes("IW_JS_IWCORE")) +
        "\nfunction due(limit) { for (;;) { const e = [...timers].find(([, t]) => t.ms <= limit);"
        " if (!e) return; timers.delete(e[0]); e[1].f(); } }\n"
        "function press(release, click) { on.mousedown(); IWShowError('wrong'); due(0); log.push('held');"
        " if (release) { on[release](); click(); } else due(5000); due(0); console.log(log.join(', ')); log = []; }\n"
        "const plain = () => log.push('click'), submits = () => SubmitClick('MENU', 4, false);\n"
        "IWShowError('typed'); due(0); console.log(log.join(', ')); log = [];\n"
        "press('mouseup', plain); press('dragend', plain); press('window blur', plain); press(null);\n"
        "press('mouseup', submits);\n"
        "IWShowError('after'); due(0); console.log(log.join(', ')); console.log(timers.size);";
    EXPECT_EQ(test::RunNode(run),
              "alert typed\n"
              "held, click, alert wrong\n"
              "held, click, alert wrong\n"
              "held, click, alert wrong\n"
              "held, alert wrong\n"
              "held, alert wrong, submit\n"
              "alert after\n"
              "0\n");
}

TEST(Framework, RepliesStayWellFormedWhateverTheBrowserSent) {
    TestApp app;
    app.CreateForm<TTestForm>();
    app.RenderPage();
    const std::string hostile = std::string("]]></value><x>\x01\x02\xFF\xFE") + "&<\"'" + "\xE2\x80\xA8";
    const std::string xml = app.CallBack("VALUE1.DoAsyncChange", {{"VALUE1", hostile}});
    EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
}

class TSwitchPage : public TIWAppForm {
public:
    TSwitchPage() { CreateComponent<TSwitcher>("SW"); }
};

TEST(Framework, PageSwitchFreesTheOldPageAfterTheRequest) {
    TestApp app;
    app.CreateForm<TSwitchPage>();
    app.RenderPage();
    const std::string html = app.Submit("SW", "");
    EXPECT_THAT(html, ::testing::HasSubstr("<title>Second</title>"));
    EXPECT_EQ(app.Session().Forms().size(), 1u);

    TestApp async;
    async.CreateForm<TSwitchPage>();
    async.RenderPage();
    const std::string xml = async.CallBack("SW.Go");
    EXPECT_THAT(xml, ::testing::HasSubstr("IWReload();"));
    EXPECT_EQ(async.Session().Forms().size(), 1u);
    EXPECT_THAT(async.RenderPage(), ::testing::HasSubstr("<title>Second</title>"));
}

// Queues a script tied to its page and one any page may run; "go" then
// shows another page.
class TPageScripts : public TIWControl {
public:
    void Submit(const std::string& param) override {
        TIWApplication* app = WebApplication();
        TIWAppForm* own = app->ActiveForm();
        app->CallBackResponse().AddPageScriptWith(own, [](std::string& out) { out += "ownPageOnly();"; });
        app->CallBackResponse().AddJavaScriptToExecute("anyPage();");
        if (param != "go") return;
        app->CreateForm<TSecondPage>()->Show();
        own->Release();
    }
};

class TPageScriptsPage : public TIWAppForm {
public:
    TPageScriptsPage() { CreateComponent<TPageScripts>("PS"); }
};

TEST(Framework, ScriptsTiedToAPageLeftBehindDoNotRunOnTheNextPage) {
    const struct {
        const char* param;
        bool tiedRuns;
    } cases[] = {{"stay", true}, {"go", false}};
    for (const auto& c : cases) {
        TestApp app;
        app.CreateForm<TPageScriptsPage>();
        app.RenderPage();
        const std::string html = app.Submit("PS", c.param);
        EXPECT_EQ(html.find("ownPageOnly();") != std::string::npos, c.tiedRuns) << c.param;
        EXPECT_THAT(html, ::testing::HasSubstr("anyPage();")) << c.param;
    }
    // An empty script adds nothing; each script keeps its own page.
    TestApp async;
    async.CreateForm<TPageScriptsPage>();
    async.RenderPage();
    async.InSession([&] {
        TIWCallBackResponse& r = async.Session().CallBackResponse();
        r.Clear();
        r.AddPageScriptWith(async.Session().ActiveForm(), [](std::string& out) { out += "tied();"; });
        r.AddPageScriptWith(nullptr, [](std::string&) {});
        r.AddJavaScriptToExecute("free();");
        ASSERT_EQ(r.ScriptCount(), 2u);
        EXPECT_EQ(r.ScriptPage(0), async.Session().ActiveForm());
        EXPECT_EQ(r.ScriptPage(1), nullptr);
        EXPECT_EQ(r.Script(1), "free();");
    });
}

// A control whose callback writes into itself: run after its page was freed
// it would write into freed memory.
class TVictim : public TIWControl {
public:
    static inline int calls = 0;
    int own = 0;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        ctx.WebApplication()->RegisterCallBack(
            HTMLName() + ".Touch", [this](TStringList&) { ++own, ++calls; }, this);
        return TIWHTMLTag::CreateTag("DIV");
    }
};

class TSwitchVictimPage : public TIWAppForm {
public:
    TSwitchVictimPage() {
        CreateComponent<TSwitcher>("SW");
        CreateComponent<TVictim>("VICTIM");
    }
};

TEST(Framework, CallbacksQueuedBeforeAPageSwitchAreIgnored) {
    // The browser queued a second callback behind the one that switches.
    {
        TestApp app;
        app.CreateForm<TSwitchVictimPage>();
        app.RenderPage();
        TVictim::calls = 0;
        EXPECT_THAT(app.CallBack("SW.Go"), ::testing::HasSubstr("IWReload();"));
        ASSERT_EQ(app.Session().Forms().size(), 1u);  // the old page is freed
        const std::string xml = app.CallBack("VICTIM.Touch");
        EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
        EXPECT_THAT(xml, ::testing::HasSubstr("<update></update><execute></execute>"));
        EXPECT_EQ(TVictim::calls, 0);
        // The switch handler itself was of the old page too.
        EXPECT_FALSE(app.Session().HasCallBack("SW.Go"));
        EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr("<title>Second</title>"));
    }
    // The same after a full submit that switches without rendering a page.
    {
        TestApp app;
        app.CreateForm<TSwitchVictimPage>();
        app.RenderPage();
        TVictim::calls = 0;
        app.InSession([&] {
            TIWAppForm* old = app.Session().ActiveForm();
            app.Session().CreateForm<TSecondPage>()->Show();
            old->Release();
            app.Session().FreeReleasedForms();
        });
        app.CallBack("VICTIM.Touch");
        EXPECT_EQ(TVictim::calls, 0);
    }
    // A control of a page that is not shown cannot be called, and its
    // registration is gone with its page.
    {
        TestApp app;
        auto* shown = app.CreateForm<TSwitchVictimPage>();
        app.RenderPage();
        TVictim::calls = 0;
        app.CallBack("VICTIM.Touch");
        EXPECT_EQ(TVictim::calls, 1);
        app.InSession([&] {
            auto* hidden = app.Session().CreateForm<TSwitchVictimPage>();
            TIWPageContext ctx(&app.Session(), app.Session().Browser(), false);
            static_cast<TIWControl*>(hidden->FindComponent("VICTIM"))->RenderHTML(ctx);
            EXPECT_FALSE(app.Session().HasCallBack("VICTIM.Touch"));
            shown->Show();
            hidden->Release();
            app.Session().FreeReleasedForms();
        });
        app.CallBack("VICTIM.Touch");
        EXPECT_EQ(TVictim::calls, 1);
    }
}

TEST(Framework, PageSettingsLockThePageWhileItLoadsAndOnSubmit) {
    TestApp app;
    auto* form = app.CreateForm<TTestForm>();
    std::string html = app.RenderPage();
    // One layer over the window, before the form; shown until the page has
    // loaded, and again when the form is submitted.
    const auto lock = html.find("<DIV id=\"IW_PAGELOCK\" style=\"position:fixed;");
    ASSERT_NE(lock, std::string::npos);
    EXPECT_LT(lock, html.find("<form id=\"SubmitForm\""));
    EXPECT_NE(html.find("display:block;", lock), std::string::npos);
    EXPECT_LT(html.find("IWOnLoad(function() {\ndocument.getElementById('IW_PAGELOCK').style.display = 'none';"),
              html.find("window.VALUE1Loaded"));
    EXPECT_EQ(Count(html, "function IWStdLockOnSubmit(id)"), 1u);
    EXPECT_THAT(html, ::testing::HasSubstr("function ReleaseLock()"));
    EXPECT_THAT(html, ::testing::HasSubstr("GActivateLock = true"));
    EXPECT_THAT(html, ::testing::HasSubstr("IWStdLockOnSubmit('IW_PAGELOCK');"));

    app.InSession([&] {
        form->SetLockUntilLoaded(false);
        return 0;
    });
    html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("<DIV id=\"IW_PAGELOCK\""));
    EXPECT_THAT(html,
                ::testing::Not(::testing::HasSubstr("document.getElementById('IW_PAGELOCK').style.display = 'none';")));
    app.InSession([&] {
        form->SetLockOnSubmit(false);
        return 0;
    });
    html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("IW_PAGELOCK")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("IWStdLockOnSubmit")));
}

TEST(Framework, BrowserSecurityCheckRefusesAnotherBrowserFamily) {
    TestApp app;  // started by Chrome
    auto* form = app.CreateForm<TTestForm>();
    app.RenderPage();
    struct Case {
        const char* userAgent;
        bool refused;
    };
    const Case cases[] = {
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/120.0 Safari/537.36",
         false},
        {"Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0",
         false},  // Edge is of the Chrome family
        {"Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0", true},
        {"curl/8.0", true},
    };
    for (const Case& c : cases) {
        const int submits = form->Value1->submits, asyncCalls = form->Value1->asyncCalls;
        app.InSession([&] {
            form->Value1->value = "before";
            return 0;
        });
        TIWRequest page;
        page.userAgent = c.userAgent;
        TIWReply r = app.Request(page);
        EXPECT_EQ(r.status, c.refused ? 403 : 200) << c.userAgent;
        EXPECT_EQ(r.body.find("id=\"IW_BROWSERCHANGED\"") != std::string::npos, c.refused) << c.userAgent;

        TIWRequest post = page;
        post.method = "POST";
        post.fields = {{"VALUE1", "from elsewhere"},
                       {"IW_Action", "VALUE1"},
                       {"IW_ActionParam", "x"},
                       {std::string(kPageStateField), app.PageState()}};
        app.Request(post);
        TIWRequest callback = page;
        callback.method = "POST";
        callback.subPath = "callback";
        callback.query = {{"callback", "VALUE1.DoAsyncChange"}};
        callback.fields = {{"VALUE1", "from elsewhere"}, {std::string(kPageStateField), app.PageState()}};
        r = app.Request(callback);
        EXPECT_TRUE(test::ParsesAsXML(r.body)) << r.body;
        if (c.refused) {
            EXPECT_EQ(TestApp::AlertOf(r.body), kBrowserChangedMessage);
            // Nothing of the refused requests reached the page.
            EXPECT_EQ(form->Value1->value, "before");
            EXPECT_EQ(form->Value1->submits, submits);
            EXPECT_EQ(form->Value1->asyncCalls, asyncCalls);
        } else {
            EXPECT_EQ(TestApp::AlertOf(r.body), "");
            EXPECT_EQ(form->Value1->submits, submits + 1);
            EXPECT_EQ(form->Value1->asyncCalls, asyncCalls + 1);
        }
    }
    // The session goes on for its own browser; without the check any
    // browser is served.
    EXPECT_THAT(app.Submit("VALUE1", "own", {{"VALUE1", "mine"}}),
                ::testing::Not(::testing::HasSubstr("IW_BROWSERCHANGED")));
    EXPECT_EQ(form->Value1->lastSubmit, "own");
    app.InSession([&] {
        form->SetBrowserSecurityCheck(false);
        return 0;
    });
    TIWRequest firefox;
    firefox.userAgent = cases[2].userAgent;
    EXPECT_EQ(app.Request(firefox).status, 200);
}

TEST(Framework, EveryControlHasTheBuiltInClick) {
    TestApp app;
    auto* form = app.CreateForm<TTestForm>();
    std::string html = app.RenderPage();
    EXPECT_TRUE(app.Session().HasCallBack("CLICK1.DoOnAsyncClick"));
    const std::string call = "processAjaxEvent('onClick', CLICK1IWCL,'CLICK1.DoOnAsyncClick',true, null, true);";
    EXPECT_THAT(html, ::testing::HasSubstr("function CLICK1_onclick(event) {\n" + call + "\nreturn false;\n}"));
    EXPECT_THAT(html, ::testing::HasSubstr("IWHookEvent(\"CLICK1\",\"onclick\",CLICK1_onclick);"));
    // Controls without the event get neither.
    EXPECT_FALSE(app.Session().HasCallBack("BOOM.DoOnAsyncClick"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("BOOM_onclick")));

    // The callback fires the event; the changed font travels in the reply.
    std::string xml = app.CallBack("CLICK1.DoOnAsyncClick");
    EXPECT_TRUE(test::ParsesAsXML(xml)) << xml;
    EXPECT_THAT(xml, ::testing::HasSubstr("window.click1Count"));
    EXPECT_THAT(xml, ::testing::HasSubstr(
                         "font=\"font-family:serif;font-size:14pt;color:#FF0000;font-weight:bold;font-style:italic;\""))
        << xml;
    // The default Submit fires OnClick.
    app.Submit("CLICK1", "");
    EXPECT_EQ(form->click1Submits, 1);

    // A script of the page's author runs first, in the same function, and a
    // call the author already wrote is not added twice.
    app.InSession([&] {
        form->Click1->ScriptEvents().HookEvent("onClick", "window.before = 1;");
        return 0;
    });
    html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("function CLICK1_onclick(event) {\nwindow.before = 1;\n" + call +
                                           "\nreturn false;\n}"));
    app.InSession([&] {
        form->Click1->ScriptEvents().Clear();
        form->Click1->ScriptEvents().HookEvent("onClick", call);
        return 0;
    });
    html = app.RenderPage();
    EXPECT_EQ(Count(html, call), 1u);

    // A disabled control neither submits nor calls back.
    app.InSession([&] {
        form->Click1->SetEnabled(false);
        return 0;
    });
    app.RenderPage();
    xml = app.CallBack("CLICK1.DoOnAsyncClick");
    EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("window.click1Count")));
    app.Submit("CLICK1", "");
    EXPECT_EQ(form->click1Submits, 1);
}

// A control family with a click of its own keeps it: the framework adds
// nothing when the control registered the name itself.
class TOwnClickPage : public TIWAppForm {
public:
    TIWButton* Button;
    int own = 0, builtIn = 0;
    TOwnClickPage() {
        Button = CreateComponent<TIWButton>("Button1");
        Button->OnAsyncClick = [this](TIWControl&, TStringList&) { ++own; };
        static_cast<TIWControl*>(Button)->OnAsyncClick = [this](TIWControl&, TStringList&) { ++builtIn; };
    }
};

TEST(Framework, AFamilysOwnClickIsNotDoubled) {
    TestApp app;
    auto* form = app.CreateForm<TOwnClickPage>();
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("BUTTON1_onclick")));
    EXPECT_EQ(Count(html, "'BUTTON1.DoOnAsyncClick'"), 1u);
    app.CallBack("BUTTON1.DoOnAsyncClick");
    EXPECT_EQ(form->own, 1);
    EXPECT_EQ(form->builtIn, 0);
}

TEST(Framework, ClickLinkCarriesTheControlsMarkup) {
    std::string out;
    TIWControl::ClickLink("<IMG SRC=\"a.png\">")->Render(out);
    EXPECT_EQ(out, "<A href=\"#\"><IMG SRC=\"a.png\"></A>");
}

// Cache files are shared by their content's SHA-256 digest.
TEST(Framework, ContentDigestsAreSha256) {
    const auto hex = [](const TSha256Digest& d) {
        std::string s;
        for (const std::uint8_t b : d) {
            s += "0123456789abcdef"[b >> 4];
            s += "0123456789abcdef"[b & 15];
        }
        return s;
    };
    EXPECT_EQ(hex(Sha256Digest("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(Sha256Digest("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(Sha256Digest(std::string(1000000, 'a'))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Framework, CacheFilesAreNamedServedAndConfined) {
    TestApp app;
    app.CreateForm<TTestForm>();
    const std::string png = app.InSession([&] { return app.Controller().NewCacheFile("png"); });
    const std::string tmp = app.InSession([&] { return app.Controller().NewCacheFile("gauge"); });
    const std::string xls = app.InSession([&] { return app.Controller().NewCacheFile("QVOGridExport.xls"); });
    const auto name = [](const std::string& p) { return p.substr(p.rfind('/') + 1); };
    EXPECT_TRUE(name(png).rfind("PNG", 0) == 0 && name(png).size() == 3 + 10 + 4) << png;
    EXPECT_EQ(name(png).substr(name(png).size() - 4), ".png");
    EXPECT_EQ(name(tmp).substr(0, 3), "GAU");
    EXPECT_EQ(name(tmp).substr(name(tmp).size() - 4), ".TMP");
    EXPECT_EQ(name(xls).substr(name(xls).size() - 4), ".xls");
    EXPECT_NE(png, app.InSession([&] { return app.Controller().NewCacheFile("png"); }));
    EXPECT_TRUE(std::filesystem::is_regular_file(png));
    EXPECT_EQ(app.InSession([&] { return app.Controller().GetUserCacheURL(); }),
              "/0123456789abcdef0123456789abcdef/cache/");
    EXPECT_THROW(app.Controller().GetUserCacheURL(), Exception);

    std::ofstream(tmp, std::ios::binary) << "GIF89a....";
    TIWRequest get;
    get.subPath = "cache/" + name(tmp);
    TIWReply r = app.Request(get);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "image/gif");  // by its magic bytes
    EXPECT_EQ(r.body, "GIF89a....");
    bool nosniff = false;
    for (const auto& h : r.headers)
        nosniff |= h == std::pair<std::string, std::string>("X-Content-Type-Options", "nosniff");
    EXPECT_TRUE(nosniff);

    std::ofstream(std::filesystem::path(png).parent_path().parent_path() / "secret.txt") << "secret";
    for (const std::string& bad : std::vector<std::string>{"../secret.txt", "..%2Fsecret.txt", ".hidden", "", "a/b",
                                                           "nosuch.png", std::string(300, 'a')}) {
        get.subPath = "cache/" + bad;
        EXPECT_EQ(app.Request(get).status, 404) << bad;
    }
}

TEST(Framework, SendFileRepliesWithTheFileInline) {
    class TExport : public TIWControl {
    public:
        void Submit(const std::string&) override {
            TIWServerControllerBase c;
            const std::string path = c.NewCacheFile("QVOGridExport.xls");
            std::ofstream(path, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
            WebApplication()->SendFile(path, false, {}, "QVOGridExport.xls");
        }
    };
    class TExportPage : public TIWAppForm {
    public:
        TExportPage() { CreateComponent<TExport>("EXP"); }
    };
    TestApp app;
    app.CreateForm<TExportPage>();
    app.RenderPage();
    app.Submit("EXP", "");
    const TIWReply& r = app.LastReply();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "application/vnd.ms-excel");
    EXPECT_EQ(r.body.size(), 8u);
    ASSERT_FALSE(r.headers.empty());
    EXPECT_EQ(r.headers[0],
              (std::pair<std::string, std::string>("Content-Disposition", "inline; filename=\"QVOGridExport.xls\"")));
    // The marker a page locked on submit waits for, scoped to the session.
    EXPECT_EQ(r.headers.back(),
              (std::pair<std::string, std::string>(
                  "Set-Cookie", "IW_DOWNLOAD=1; Path=/0123456789abcdef0123456789abcdef/; SameSite=Strict")));
    // The next request shows the page again.
    EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr("id=\"SubmitForm\""));
}

TEST(Framework, SessionDataAndFormatSettingsBelongToTheSession) {
    TestApp a, b;
    a.Session().FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(a.InSession([] { return CurrentFormatSettings().DecimalSeparator; }), ',');
    EXPECT_EQ(b.InSession([] { return CurrentFormatSettings().DecimalSeparator; }), '.');
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, '.');
    a.Session().SetData(std::make_unique<TIWComponent>());
    EXPECT_NE(a.Session().Data(), nullptr);
    EXPECT_EQ(b.Session().Data(), nullptr);
}

class TMyController : public TIWServerControllerBase {
public:
    TMyController() { SetAppName("Velmora test"); }
};

TEST(Framework, TheProgramRegistersItsControllerClass) {
    EXPECT_EQ(TIWServerControllerBase::CreateServerController()->AppName(), "MyApp");
    TIWServerControllerBase::SetServerControllerClass<TMyController>();
    auto c = TIWServerControllerBase::CreateServerController();
    EXPECT_NE(dynamic_cast<TMyController*>(c.get()), nullptr);
    EXPECT_EQ(c->AppName(), "Velmora test");
    // The settings every session relies on.
    EXPECT_EQ(c->Port(), 8888);
    EXPECT_EQ(c->SessionTimeout(), 10);
    EXPECT_TRUE(c->RestrictIPs());
    EXPECT_EQ(c->ExceptionDisplayMode(), smAlert);
    EXPECT_EQ(c->ThreadPoolSize(), 32);
    EXPECT_EQ(c->FilesDir(), "Files");
    EXPECT_FALSE(c->CompressionEnabled());
    EXPECT_FALSE(c->AutoCreateSession());
    TIWServerControllerBase::SetServerControllerClass(nullptr);
}

}  // namespace
}  // namespace qor
