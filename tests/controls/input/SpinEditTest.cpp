// Spin, time and date edits: strict reading of posted values, the value
// read from the text, the step callbacks, escaping, and the browser script
// (stepping, bounds, the hour that wraps) run under node.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/input/SpinEdit.h"
#include "foundation/Picture.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor {
namespace {

using test::AttrOf;
using test::StartTagWithId;

// Holds one edit of each kind for the tests, which create it in a test application, set up one
// edit, then render the page or submit to it and check the edit and the HTML. The component names
// matter: in capitals they give the posted field names and the element ids, so Spin1 is posted as
// SPIN1, its text field is SPIN1ED and its hidden field SPIN1_INPUT. Where behaviour lives in the
// browser script, the tests cut that script out of the rendered page and run it on a hand-made
// DOM, apart from the form.
class TSpinForm : public TIWAppForm {
public:
    TSpinForm() {
        SetBounds(0, 0, 600, 600);
        Spin = CreateComponent<TQorAdvSpinEdit>("Spin1");
        Time = CreateComponent<TQorAdvTimeEdit>("Time1");
        Date = CreateComponent<TQorAdvDateEdit>("Date1");
    }
    TQorAdvSpinEdit* Spin;
    TQorAdvTimeEdit* Time;
    TQorAdvDateEdit* Date;
};

// The control script of a control, found among the page's scripts.
std::string ControlScript(const std::string& html, const std::string& marker) {
    // The first script holding the marker wins and an empty string means that none did. The marker
    // should therefore be text peculiar to one control, such as a function name that starts with
    // the control's name.
    for (const std::string& s : test::ScriptsOf(html))
        if (s.find(marker) != std::string::npos) return s;
    return {};
}

// A small DOM for the control scripts: elements by id with value, focus
// and style, and the framework functions they call.
const char* kFakeDom =
    "var els = {}; function mk(id, v) { var o = {id: id, _v: v === undefined ? '' : String(v), "
    "style: {}, focus(){ window.IWEditHasFocus = this; }, select(){} }; Object.defineProperty(o, 'value', "
    "{get(){ return this._v; }, set(x){ this._v = String(x); }}); return els[id] = o; }\n"
    "var window = globalThis; var navigator = {appName: 'Netscape'};\n"
    "var document = {getElementById: function (id) { return els[id] || null; }};\n"
    "var calls = []; function processAjaxEvent(e, o, n) { calls.push(n); }\n"
    "function containsName() { return false; } window.ChangedControls = '';\n"
    "var setInterval = function () { return 0; }; var clearInterval = function () {};\n";

TEST(SpinEdit, ValueReadsWhatItCan) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    TQorAdvSpinEdit& s = *form->Spin;
    EXPECT_EQ(s.Text(), "0");
    // Value takes the number at the start of the text and ignores the rest, so 12abc gives 12, and
    // text without a leading number gives 0. Leading blanks are skipped, $ and 0x both mark
    // hexadecimal ($1F is 16 + 15 = 31), and a number that is too large becomes the largest 32-bit
    // int.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"12abc", 12}, {"abc", 0},   {"", 0},    {"  7", 7},
                 {"$1F", 31},   {"0x10", 16}, {"-5", -5}, {"99999999999999", 2147483647}};
    for (const Case& c : cases) {
        s.SetText(c.text);
        EXPECT_EQ(s.Value(), c.value) << c.text;
    }
}

TEST(SpinEdit, PostedValuesAreCheckedAgainstTheBounds) {
    // The test sets no bounds, so these are the ones a new edit has: 100 is taken and 101 is
    // refused. Posts are read more strictly than Value reads text: a leading blank or an exponent
    // is enough to refuse one. An empty post is taken and leaves the text empty, not 0.
    struct Case {
        const char* posted;
        bool taken;
    } cases[] = {{"42", true},   {"100", true}, {"101", false},     {"-1", false},
                 {"1e2", false}, {" 5", false}, {"\"><b>x", false}, {"", true}};
    for (const Case& c : cases) {
        // A new application for each case keeps the text and the alert of one post from showing up
        // in the next.
        test::TestApp app;
        auto* form = app.CreateForm<TSpinForm>();
        form->Spin->SetValue(7);
        const std::string page = app.Submit("", "", {{"SPIN1", c.posted}});
        // A refused post must leave the 7 set above, while a taken one is stored exactly as
        // posted.
        EXPECT_EQ(form->Spin->Text(), c.taken ? c.posted : "7") << c.posted;
        // The alert and the refusal go together: a refused post must say so, and a taken one must
        // stay silent.
        EXPECT_EQ(test::TestApp::AlertOf(page).empty(), c.taken) << c.posted;
        EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<b>x")));
    }
    // A disabled edit ignores posts.
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    form->Spin->SetEnabled(false);
    // An enabled edit would take 9, which lies within the bounds, so the unchanged 0 comes from
    // the disabled state.
    app.Submit("", "", {{"SPIN1", "9"}});
    EXPECT_EQ(form->Spin->Text(), "0");
}

TEST(SpinEdit, StepCallbacksReportTheValue) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    std::vector<int> ups, downs;
    form->Spin->OnAsyncUpClick = [&](TIWControl&, TStringList&, int v) { ups.push_back(v); };
    std::string html = app.RenderPage();
    // Rendering registers the callbacks, and only for handlers that are assigned by then. The Down
    // handler is still unset here, so its callback must be absent.
    EXPECT_TRUE(app.Session().HasCallBack("SPIN1.DoOnAsyncUpClick"));
    EXPECT_FALSE(app.Session().HasCallBack("SPIN1.DoOnAsyncDownClick"));
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "processAjaxEvent('onUpClick', SPIN1IWCL,'SPIN1.DoOnAsyncUpClick',true, null, true);"));
    form->Spin->OnAsyncDownClick = [&](TIWControl&, TStringList&, int v) { downs.push_back(v); };
    // The Down handler was assigned after the first render, so the page is rendered again to
    // register its callback before it is called.
    app.RenderPage();
    // The value travels with the callback as the edit's posted field, and the handler receives
    // that number, 5, rather than the 0 the edit held before.
    app.CallBack("SPIN1.DoOnAsyncUpClick", {{"SPIN1", "5"}});
    app.CallBack("SPIN1.DoOnAsyncDownClick", {{"SPIN1", "4"}});
    EXPECT_EQ(ups, std::vector<int>{5});
    EXPECT_EQ(downs, std::vector<int>{4});
    // An asynchronous refresh writes the normalised number; the reply parses.
    form->Spin->SetText("12abc");
    form->Spin->OnAsyncUpClick = [&](TIWControl& s, TStringList&, int) { s.Invalidate(); };
    app.RenderPage();
    // This callback posts no field, so the edit still holds 12abc when its handler invalidates it.
    // The reply has to write the number read from that text, 12.
    const std::string js = test::ExecuteTextOf(app.CallBack("SPIN1.DoOnAsyncUpClick"));
    EXPECT_THAT(js, ::testing::HasSubstr("document.getElementById('SPIN1ED').value = '12';")) << js;
}

TEST(SpinEdit, ScriptStepsAndClamps) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    form->Spin->SetMinValue(-2);
    form->Spin->SetMaxValue(3);
    form->Spin->SetSigned(true);
    const std::string html = app.RenderPage();
    const std::string script = ControlScript(html, "function SPIN1ClickProc");
    // ASSERT ends the test here if node does not accept the script, as the results of running it
    // would then mean nothing.
    ASSERT_TRUE(test::NodeAccepts(script));
    // The order of the pieces matters: the fake DOM defines mk, which makes the fields, and the
    // control script follows them. The fake setInterval never calls its function, so the value
    // moves by explicit calls alone, one step for each SPIN1ClickProc. Its second argument is the
    // direction, 1 for up and 2 for down.
    const std::string run = std::string(kFakeDom) + "var ed = mk('SPIN1ED', ''); var SPIN1hi = mk('SPIN1_INPUT');\n" +
                            script +
                            "\nvar seen = [];"
                            "for (var i = 0; i < 5; i++) { SPIN1ClickProc('SPIN1', 1); seen.push(ed.value); }"
                            "for (var i = 0; i < 7; i++) { SPIN1ClickProc('SPIN1', 2); seen.push(ed.value); }"
                            "ed.value = '50'; SPIN1UpdateVal(ed); seen.push(ed.value, SPIN1hi.value);"
                            "SPIN1HandleMin(ed); seen.push(ed.value);"
                            "console.log(seen.join(' '));";
    // Five steps up from the empty field start one above the minimum, at -1, and reach 3. Seven
    // steps down pass 2, 1, 0 and -1 and then stay at -2. The typed 50 is cut to 3 in both the
    // field and the hidden field, and SPIN1HandleMin then turns the 3 into -3.
    EXPECT_EQ(test::RunNode(run), "-1 0 1 2 3 2 1 0 -1 -2 -2 -2 3 3 -3\n");
    const std::string tag = StartTagWithId(html, "SPIN1ED");
    EXPECT_EQ(AttrOf(tag, "value"), "0");
}

// Up and Down step within the bounds as the buttons do, Enter leaves the
// value within them first, and releasing a pressed button gives the focus
// back to the field (a pointer merely leaving a button does not).
TEST(SpinEdit, KeysStepAndClampAndTheReleaseFocusesTheField) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    form->Spin->SetMinValue(-2);
    form->Spin->SetMaxValue(3);
    form->Spin->SetSubmitOnReturn(true);
    // The handler may be empty, since its presence is what makes the script report a step up
    // through processAjaxEvent. The fake DOM records those reports in calls. Down has no handler
    // and so adds nothing to the count.
    form->Spin->OnAsyncUpClick = [](TIWControl&, TStringList&, int) {};
    const std::string html = app.RenderPage();
    // The attribute has to return the result of the function, because a false returned from an
    // inline handler is what cancels the browser's own action for the key.
    EXPECT_EQ(AttrOf(StartTagWithId(html, "SPIN1ED"), "onKeyDown"), "return SPIN1KeyDown(this,event)");
    const std::string script = ControlScript(html, "function SPIN1ClickProc");
    ASSERT_TRUE(test::NodeAccepts(script));
    // SPIN1IWCL must exist here because the report of a step up passes it to processAjaxEvent. The
    // field's focus function is replaced by a counter, and SubmitClick keeps the value it was
    // given so that the run can print what Enter would submit.
    const std::string run =
        std::string(kFakeDom) +
        "var ed = mk('SPIN1ED', ''); var SPIN1hi = mk('SPIN1_INPUT'), SPIN1IWCL = {}; var focused = 0;"
        "ed.focus = function () { ++focused; };"
        "var submitted = null; function SubmitClick(n, v) { submitted = v; return false; }\n" +
        script +
        "\nvar key = (k) => ({keyCode: k, preventDefault() {}});"
        "var seen = [];"
        "for (var i = 0; i < 6; i++) { seen.push(SPIN1KeyDown(ed, key(38)), ed.value); }"
        "ed.value = '50'; SPIN1KeyDown(ed, key(40)); seen.push(ed.value, SPIN1hi.value);"
        "ed.value = '-9'; SPIN1KeyDown(ed, key(40)); seen.push(ed.value);"
        "seen.push(SPIN1KeyDown(ed, key(65)), ed.value);"
        "ed.value = '500'; seen.push(SPIN1KeyPress(ed, 1, {which: 13}), ed.value, SPIN1hi.value, submitted);"
        "seen.push(calls.length);"
        "console.log(seen.join(' '));"
        "focused = 0; SPIN1StopSpin(); var idle = focused;"
        "SPIN1ClickProc('SPIN1', 1); focused = 0; SPIN1StopSpin(); var released = focused;"
        "SPIN1StopSpin(); console.log(idle, released, focused);";
    // Six Up from an empty field: the lowest value, then steps to the top;
    // each step reports like a button's.
    EXPECT_EQ(test::RunNode(run),
              "false -1 false 0 false 1 false 2 false 3 false 3 2 2 -2 true -2 false 3 3 3 6\n0 1 1\n");
}

TEST(PartsEdits, KeysStepThePartAndTheReleaseFocusesTheRememberedPart) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    // The script runs apart from the rendered page, so the fake fields below are filled by hand
    // with the same 22 and 58. Both are one step short of their highest values, 23 and 59.
    form->Time->SetTime(EncodeTime(22, 58, 0, 0));
    const std::string html = app.RenderPage();
    EXPECT_EQ(AttrOf(StartTagWithId(html, "TIME1EDMIN"), "onKeyDown"), "return TIME1KeyDown(this,event)");
    const std::string script = ControlScript(html, "function TIME1ClickProc");
    ASSERT_TRUE(test::NodeAccepts(script));
    // The wrapper counts the focus calls for each field and must still call the original function.
    // That one sets window.IWEditHasFocus, the only trace in the fake DOM of which part has the
    // focus, and so the only way for the script to step the right one.
    const std::string run =
        std::string(kFakeDom) +
        "var h = mk('TIME1ED', '22'), m = mk('TIME1EDMIN', '58'); mk('TIME1EDSUR'); var hidden = mk('TIME1_INPUT');"
        "var focusOf = {};"
        "for (const f of [h, m]) { const own = f.focus; f.focus = function () { focusOf[this.id] = (focusOf[this.id] "
        "|| 0) + 1; own.call(this); }; }\n" +
        script +
        "\nvar key = (k) => ({keyCode: k, preventDefault() {}});"
        "var seen = [];"
        "TIME1KeyDown(m, key(38)); TIME1KeyDown(m, key(38)); TIME1KeyDown(m, key(38)); seen.push(m.value);"
        "TIME1KeyDown(h, key(38)); TIME1KeyDown(h, key(38)); seen.push(h.value);"
        "TIME1KeyDown(h, key(40)); seen.push(h.value, hidden.value);"
        "m.focus(); TIME1ClickProc('TIME1', 2); focusOf = {}; TIME1StopSpin(); seen.push(m.value, "
        "JSON.stringify(focusOf));"
        "focusOf = {}; TIME1StopSpin(); seen.push(JSON.stringify(focusOf));"
        "console.log(seen.join(' '));";
    // Three Up keys take the minutes from 58 to 59 and leave them there, without carrying into the
    // hour, and two take the hour to 23. The hidden field ends in a plain 0 because the seconds
    // are not shown. The counts are cleared between the press and the release, so the single focus
    // on the minutes belongs to the release; a second release focuses nothing.
    EXPECT_EQ(test::RunNode(run), "59 23 22 22,59,0 58 {\"TIME1EDMIN\":1} {}\n");
}

TEST(SpinEdit, EscapesItsTextAndShowsALabelWhenNotEditable) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    // Text set by code is not checked as a post is, so the edit really holds this markup and
    // rendering has to escape it.
    form->Spin->SetText("\"><b>x");
    std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<b>x")));
    // Unescaping the attribute must give back the whole text, which shows that nothing was dropped
    // to make it fit.
    EXPECT_EQ(test::HTMLUnescape(AttrOf(StartTagWithId(html, "SPIN1ED"), "value")), "\"><b>x");
    form->Spin->SetEditable(false);
    form->Spin->SetNonEditableAsLabel(true);
    html = app.RenderPage();
    // As a label the edit has no text field, so no tag with this id is found. The text now stands
    // in the page itself and needs escaping there too.
    EXPECT_EQ(StartTagWithId(html, "SPIN1ED"), "");
    EXPECT_THAT(html, ::testing::HasSubstr("&gt;&lt;b&gt;x"));
}

// A picture of a step button is the button's only content: its alternative
// text names the step, whether the picture comes by URL or from the cache.
TEST(SpinEdit, ButtonPicturesNameTheirStep) {
    struct Case {
        const char* what;
        // Runs on a new form before the page is rendered, so a case touches one button and leaves
        // the others with their default pictures.
        std::function<void(TSpinForm&)> setUp;
        const char* src;  // a part of the picture's address
        const char* alt;
    };
    const std::vector<Case> cases = {
        {"spin edit, up", [](TSpinForm& f) { f.Spin->SetButtonUpImageURL("/files/up.gif"); }, "/files/up.gif",
         "Step up"},
        {"spin edit, down", [](TSpinForm& f) { f.Spin->SetButtonDownImageURL("/files/down.gif"); }, "/files/down.gif",
         "Step down"},
        {"spin edit, cached picture",
         [](TSpinForm& f) {
             // The picture and its stream last only until this function returns, which is before
             // the page is rendered. The address in the cache is not fixed, so the case matches
             // just its /cache/ part.
             TIPicture picture;
             TStringStream bytes(EncodePng(TRasterImage(4, 4)));
             picture.LoadFromStream(&bytes);
             f.Spin->SetButtonDownImage(picture);
         },
         "/cache/", "Step down"},
        {"time edit", [](TSpinForm& f) { f.Time->SetButtonUpImageURL("/files/time-up.gif"); }, "/files/time-up.gif",
         "Step up"},
        {"date edit", [](TSpinForm& f) { f.Date->SetButtonDownImageURL("/files/date-down.gif"); },
         "/files/date-down.gif", "Step down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestApp app;
        // A cached picture is published through the running controller.
        test::ControllerScope published(app);
        auto* form = app.CreateForm<TSpinForm>();
        c.setUp(*form);
        const std::string html = app.RenderPage();
        // Without this flag a page that lacks the expected picture would pass, since the loop
        // would then compare no text at all.
        bool found = false;
        for (const test::PictureTag& p : test::PicturesOf(html)) {
            // This holds for all the pictures on the page, including those of buttons the case did
            // not touch; the wording is compared only for the picture the case set.
            EXPECT_TRUE(p.hasAlt) << p.src;
            if (p.src.find(c.src) == std::string::npos) continue;
            found = true;
            EXPECT_EQ(p.alt, c.alt) << p.src;
        }
        EXPECT_TRUE(found) << html;
    }
}

TEST(TimeEdit, SettersKeepRangesAndPostsAreStrict) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    TQorAdvTimeEdit& t = *form->Time;
    t.SetHour(13);
    // A value out of range is ignored, not moved to the nearest bound: the hour stays 13 after
    // both 24 and -1.
    t.SetHour(24);
    t.SetHour(-1);
    t.SetSeconds(60);
    EXPECT_EQ(t.Hour(), 13);
    EXPECT_EQ(t.Seconds(), 0);
    // A post holds hour, minute and second, split by commas. An empty part counts as 0, so ",5,"
    // gives 0:05:00, but a wholly empty post changes nothing and raises no alert. The seconds are
    // taken only while they are shown. One bad part, or a wrong number of parts, refuses the whole
    // post: "1,60,0" does not even set the hour to 1.
    struct Case {
        const char* posted;
        bool showSeconds;
        int h, m, s;
        bool alert;
    } cases[] = {
        {"14,30,15", false, 14, 30, 0, false}, {"14,30,15", true, 14, 30, 15, false}, {",5,", true, 0, 5, 0, false},
        {"", true, 13, 0, 0, false},           {"24,00,00", true, 13, 0, 0, true},    {"7", true, 13, 0, 0, true},
        {"1,2,3,4", true, 13, 0, 0, true},     {"a,1,1", true, 13, 0, 0, true},       {"1,60,0", true, 13, 0, 0, true},
    };
    for (const Case& c : cases) {
        // The cases share one edit, so each starts again from 13:00:00, the time that a refused or
        // empty post must leave.
        t.SetHour(13), t.SetMinutes(0), t.SetSeconds(0);
        t.SetShowSeconds(c.showSeconds);
        const std::string page = app.Submit("", "", {{"TIME1", c.posted}});
        EXPECT_EQ((std::vector<int>{t.Hour(), t.Minutes(), t.Seconds()}), (std::vector<int>{c.h, c.m, c.s}))
            << c.posted;
        EXPECT_EQ(!test::TestApp::AlertOf(page).empty(), c.alert) << c.posted;
    }
    // The milliseconds are cut off, not rounded: 999 of them do not carry 13:45:59 on to 13:46:00.
    t.SetTime(EncodeTime(13, 45, 59, 999));
    EXPECT_EQ((std::vector<int>{t.Hour(), t.Minutes(), t.Seconds()}), (std::vector<int>{13, 45, 59}));
}

TEST(TimeEdit, RendersPartsAndTheScriptStepsThemWithoutWrapping) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    form->Time->SetTime(EncodeTime(9, 5, 0, 0));
    form->Time->SetShowSeconds(true);
    const std::string html = app.RenderPage();
    EXPECT_EQ(AttrOf(StartTagWithId(html, "TIME1ED"), "value"), "09");
    EXPECT_EQ(AttrOf(StartTagWithId(html, "TIME1EDMIN"), "value"), "05");
    EXPECT_EQ(AttrOf(StartTagWithId(html, "TIME1EDSEC"), "value"), "00");
    EXPECT_EQ(AttrOf(StartTagWithId(html, "TIME1_INPUT"), "value"), "") << "an untouched edit posts nothing";
    const std::string script = ControlScript(html, "function TIME1ClickProc");
    ASSERT_TRUE(test::NodeAccepts(script));
    // Calling focus on a fake field merely sets window.IWEditHasFocus, which is how the run
    // chooses the part that the next TIME1ClickProc steps.
    const std::string run = std::string(kFakeDom) +
                            "var h = mk('TIME1ED', '23'), m = mk('TIME1EDMIN', '59'), s = mk('TIME1EDSEC', '00');"
                            "var hidden = mk('TIME1_INPUT'); mk('TIME1EDSUR');\n" +
                            script +
                            "\nvar seen = [];"
                            "TIME1ClickProc('TIME1', 1); seen.push(h.value);"  // nothing focused: the hour
                            "m.focus(); TIME1ClickProc('TIME1', 1); seen.push(m.value);"
                            "s.focus(); TIME1ClickProc('TIME1', 2); seen.push(s.value);"
                            "h.value = '24'; TIME1UpdateVal(h); seen.push(h.value);"
                            "m.value = '75'; TIME1UpdateVal(m); seen.push(m.value);"
                            "s.value = '60'; TIME1UpdateVal(s); seen.push(s.value);"
                            "h.value = '7'; TIME1UpdateVal(h); seen.push(h.value, hidden.value);"
                            "console.log(seen.join(' '));";
    // Steps stop at the ends: 23 and 59 do not go up and 00 does not go down. Typed values out of
    // range, 24, 75 and 60, each become 01 instead of the nearest bound. The 7 is padded to 07,
    // and the hidden field then carries all three parts as 07,01,01.
    EXPECT_EQ(test::RunNode(run), "23 59 00 01 01 01 07 07,01,01\n");
}

TEST(DateEdit, PartsPostsAndDate) {
    test::TestApp app;
    auto* form = app.CreateForm<TSpinForm>();
    TQorAdvDateEdit& d = *form->Date;
    EXPECT_EQ((std::vector<int>{d.Day(), d.Month(), d.Year()}), (std::vector<int>{1, 1, 1}));
    // As with the time, a part out of its range is ignored, so the day and the month keep their 1.
    d.SetDay(0), d.SetDay(32), d.SetMonth(13);
    EXPECT_EQ((std::vector<int>{d.Day(), d.Month()}), (std::vector<int>{1, 1}));
    // Set by code, the parts are taken one by one; only Date checks them.
    d.SetYear(2012), d.SetMonth(2), d.SetDay(31);
    EXPECT_EQ((std::vector<int>{d.Day(), d.Month(), d.Year()}), (std::vector<int>{31, 2, 2012}));
    // The year 2012 has no 31 February, so the parts can be read one by one but cannot be joined
    // into a date.
    EXPECT_THROW(d.Date(), EConvertError);
    // An empty part of a posted date counts as 1, the lowest value a part can have, so this post
    // also replaces the impossible date set above.
    app.Submit("", "", {{"DATE1", ",,"}});
    EXPECT_EQ((std::vector<int>{d.Day(), d.Month(), d.Year()}), (std::vector<int>{1, 1, 1}));
    // The refused posts have a part below or above its range, the wrong separator or a letter. The
    // year may run from 1 to 9999.
    for (const char* bad : {"0,1,2000", "1,13,2000", "1,1,0", "1,1,10000", "1;1;2000", "x,1,1"}) {
        const std::string page = app.Submit("", "", {{"DATE1", bad}});
        EXPECT_FALSE(test::TestApp::AlertOf(page).empty()) << bad;
        EXPECT_EQ(d.Day(), 1) << bad;
    }
    d.SetDate(EncodeDate(2008, 5, 19));
    // The format moves the fields but not their ids: DATE1ED stays the day, DATE1EDMIN the month
    // and DATE1EDSEC the year.
    d.SetDateFormat(dfMonthDayYear);
    const std::string html = app.RenderPage();
    // The month comes first; the posted text stays day first.
    EXPECT_LT(html.find("id=\"DATE1EDMIN\""), html.find("id=\"DATE1ED\""));
    EXPECT_EQ(AttrOf(StartTagWithId(html, "DATE1EDSEC"), "value"), "2008");
    app.Submit("", "", {{"DATE1", "07,03,2012"}});
    // Read day first, 07,03,2012 is 7 March, even though the page shows the month first; read in
    // the order of the page it would be 3 July.
    EXPECT_EQ(d.Date(), EncodeDate(2012, 3, 7));
    const std::string script = ControlScript(html, "function DATE1ClickProc");
    const std::string run = std::string(kFakeDom) +
                            "var dd = mk('DATE1ED', '01'), mm = mk('DATE1EDMIN', '12'), yy = mk('DATE1EDSEC', '9999');"
                            "var hidden = mk('DATE1_INPUT'); mk('DATE1EDSUR');\n" +
                            script +
                            "\nvar seen = [];"
                            "dd.focus(); DATE1ClickProc('DATE1', 2); seen.push(dd.value);"
                            "mm.focus(); DATE1ClickProc('DATE1', 1); seen.push(mm.value);"
                            "yy.focus(); DATE1ClickProc('DATE1', 1); seen.push(yy.value);"
                            "dd.value = '45'; DATE1UpdateVal(dd); seen.push(dd.value);"
                            "mm.value = ''; DATE1UpdateVal(mm); seen.push(mm.value);"
                            "yy.value = ''; DATE1UpdateVal(yy); seen.push(yy.value, hidden.value);"
                            "console.log(seen.join(' '));";
    // The day stays at 01 going down, and the month and year stay at 12 and 9999 going up. A typed
    // 45 and an empty month both become 01. The empty year becomes 1 without padding, so the
    // hidden field holds 01,01,1.
    EXPECT_EQ(test::RunNode(run), "01 12 9999 01 01 1 01,01,1\n");
}

TEST(DateEdit, APostedDayTheMonthDoesNotHaveIsRefused) {
    struct Case {
        TQorDateFormat format;
        const char* posted;
        const char* message;  // as the page's script writes it; empty: taken
    };
    // The message shows the parts in the edit's own format but as they were typed: 30,02,2008
    // appears as 02/30/2008 with the month first, and 31,4,2010 keeps its single 4. The quotes
    // carry backslashes because the text stands inside a script string. 2008 is a leap year and
    // 2009 is not, so 29 February is taken for the first alone.
    const Case cases[] = {
        {dfDayMonthYear, "31,02,2008", "\\'31/02/2008\\' is not a valid date"},
        {dfDayMonthYear, "29,02,2009", "\\'29/02/2009\\' is not a valid date"},
        {dfDayMonthYear, "31,4,2010", "\\'31/4/2010\\' is not a valid date"},
        {dfMonthDayYear, "30,02,2008", "\\'02/30/2008\\' is not a valid date"},
        {dfDayMonthYear, "29,02,2008", ""},
        {dfDayMonthYear, "30,04,2010", ""},
        {dfDayMonthYear, "31,12,9999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted);
        test::TestApp app;
        auto* form = app.CreateForm<TSpinForm>();
        TQorAdvDateEdit& d = *form->Date;
        d.SetDateFormat(c.format);
        // A valid date to fall back on: a refused post must leave all three of its parts as they
        // were.
        d.SetDate(EncodeDate(2008, 5, 19));
        app.RenderPage();
        const std::string page = app.Submit("", "", {{"DATE1", c.posted}});
        if (*c.message) {
            EXPECT_EQ(test::TestApp::AlertOf(page), std::string("DATE1: ") + c.message);
            EXPECT_EQ(d.Date(), EncodeDate(2008, 5, 19));
            // The page shows the date the edit kept.
            EXPECT_EQ(AttrOf(StartTagWithId(page, "DATE1ED"), "value"), "19");
        } else {
            EXPECT_EQ(test::TestApp::AlertOf(page), "");
            // A taken post always forms a real date, unlike parts set one by one from code, so
            // reading Date must not throw.
            EXPECT_NO_THROW(d.Date());
        }
    }
}

}  // namespace
}  // namespace qor
