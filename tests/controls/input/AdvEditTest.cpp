// The advanced edit family, the clock and the protected e-mail label: the
// key hooks the page gets, strict reading of posted numbers, escaping of
// posted text, the lookup list, the e-mail check, file uploads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "controls/input/SmallControls.h"
#include "foundation/Common.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor {
namespace {

using test::AttrOf;
using test::StartTagWithId;

class TEditForm : public TIWAppForm {
public:
    TEditForm() {
        SetBounds(0, 0, 600, 600);
        // Component names are written in mixed case here but reach the page in upper case: Edit1
        // is looked up, posted and called back as EDIT1.
        Edit = CreateComponent<TQorAdvEdit>("Edit1");
        Lookup = CreateComponent<TQorAdvLUEdit>("Lookup1");
        Lookup->SetBounds(10, 40, 140, 21);
        // The third item holds a quote and a tag so that the lookup test can tell attribute
        // escaping from text escaping.
        Lookup->SetLookupItems(TStringList{"Maple", "Birch", "a\"<b>"});
        Email = CreateComponent<TQorEmailEdit>("Email1");
        Picker = CreateComponent<TQorFilePicker>("Picker1");
        Clock = CreateComponent<TQorClock>("Clock1");
        NoSpam = CreateComponent<TQorNoSpamEmailLabel>("NoSpam1");
    }
    TQorAdvEdit* Edit;
    TQorAdvLUEdit* Lookup;
    TQorEmailEdit* Email;
    TQorFilePicker* Picker;
    TQorClock* Clock;
    TQorNoSpamEmailLabel* NoSpam;
};

TEST(AdvEdit, ScriptIsServedAndParses) {
    EXPECT_EQ(TIWServer::InternalFileResource("/js/QVOAE.js"), "IW_JS_QVOAE");
    // Parsing under node catches a script that is served under the right name but would not load
    // in a browser.
    EXPECT_TRUE(test::NodeAccepts(LoadResourceText("IW_JS_QVOAE")));
}

// The key press hook differs by browser: Chrome gets a leading return, so the function's result
// decides whether the character is entered, while IE gets the bare call. The 1 in both calls goes
// with etNumeric, which is set before the page is rendered.
TEST(AdvEdit, HooksKeyScriptsByBrowser) {
    struct Case {
        TIWBrowser browser;
        const char* keyPress;
        const char* keyUp;
    } cases[] = {
        {TIWBrowser::brIE, "AEKeyPress(this,1,event,0,\",\",0,'-1',false);", "AEKeyUp(this, event,false,1,0);"},
        {TIWBrowser::brChrome, "return AEKeyPress(this,1,event,0,\",\",0,'-1',false);",
         "AEKeyUp(this,event,false,1,0);"},
    };
    for (const Case& c : cases) {
        test::TestApp app(c.browser);
        auto* form = app.CreateForm<TEditForm>();
        form->Edit->SetEditType(etNumeric);
        const std::string html = app.RenderPage();
        const std::string tag = StartTagWithId(html, "EDIT1");
        // The attribute holds the script with its quotes escaped, so it is unescaped once before
        // the comparison.
        EXPECT_EQ(test::HTMLUnescape(AttrOf(tag, "onkeypress")), c.keyPress);
        EXPECT_EQ(test::HTMLUnescape(AttrOf(tag, "onkeyup")), c.keyUp);
        EXPECT_EQ(AttrOf(tag, "onkeydown"), "") << "no Return hook without OnSubmit";
        EXPECT_THAT(html, ::testing::HasSubstr("<script src=\"/js/QVOAE.js\"></script>"));
    }
}

// Covers settings that add, drop or reorder attributes of the input. Each change is followed by a
// fresh render, because the tag is only a copy of the page text at that moment.
TEST(AdvEdit, ReturnKeysAdvanceBeforeSubmitAndTabOrderAndLengths) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    TQorAdvEdit& e = *form->Edit;
    e.SetAdvanceOnReturn(true);
    e.SetSubmitOnReturn(true);
    // The page counts tab stops from 1 and the property from 0, so 4 is written as tabindex 5. The
    // value -1 further down leaves the attribute out.
    e.SetTabOrder(4);
    // A length of 0 means no limit and must give no maxlength at all; written out as 0 it would
    // stop the user from typing anything.
    e.SetMaxLength(0);
    std::string tag = StartTagWithId(app.RenderPage(), "EDIT1");
    EXPECT_EQ(test::HTMLUnescape(AttrOf(tag, "onkeydown")),
              "return AEKeyReturn(this,event);AEKeySubmitReturn(this,event,\"EDIT1\");");
    EXPECT_EQ(AttrOf(tag, "tabindex"), "5");
    EXPECT_THAT(tag, ::testing::Not(::testing::HasSubstr("maxlength")));
    e.SetTabOrder(-1);
    e.SetMaxLength(8);
    tag = StartTagWithId(app.RenderPage(), "EDIT1");
    EXPECT_THAT(tag, ::testing::Not(::testing::HasSubstr("tabindex")));
    EXPECT_EQ(AttrOf(tag, "maxlength"), "8");
    // With an OnSubmit handler the framework's Return submit comes first.
    e.OnSubmit = [](TIWControl&) {};
    tag = StartTagWithId(app.RenderPage(), "EDIT1");
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // attribute begins with the framework's submit. What follows it is not compared.
    EXPECT_EQ(
        test::HTMLUnescape(AttrOf(tag, "onkeydown")).rfind("if (event.keyCode == 13) { return SubmitClick('EDIT1'", 0),
        0u);
}

// Posts one value per case to a fresh form and checks the stored text and the alert together. A
// value is either taken without an alert or refused with one, and a refused value must leave the
// old text alone.
TEST(AdvEdit, PostedNumbersAreReadStrictly) {
    struct Case {
        TQorAdvEditType type;
        bool isSigned;
        const char* posted;
        bool taken;
        // Null means the posted text is stored unchanged. Only the edits that change case set it,
        // for example abc stored as ABC.
        const char* stored = nullptr;  // when not the posted text
    } cases[] = {
        {etNumeric, false, "123", true},
        {etNumeric, false, "-1", false},
        {etNumeric, true, "-1", true},
        {etNumeric, false, "1.5", false},
        {etNumeric, false, "\"><b>x", false},
        {etNumeric, false, "", true},
        {etFloat, false, "1,5", true},
        {etFloat, false, "1,5,5", false},
        {etFloat, false, "1.5", false},
        {etHex, false, "fF09", true},
        {etHex, false, "g", false},
        {etString, false, "\"><b>x", true},
        {etMixedCase, false, "zoë Ørsted", true},
        // Every letter takes the edit's case, not only a to z.
        {etUppercase, false, "abc", true, "ABC"},
        {etUppercase, false, "zoë ørsted", true, "ZOË ØRSTED"},
        {etUppercase, false, "ПРИВЕТ мир", true, "ПРИВЕТ МИР"},
        {etLowerCase, false, "ÀB Ç 1", true, "àb ç 1"},
    };
    for (const Case& c : cases) {
        test::TestApp app;
        auto* form = app.CreateForm<TEditForm>();
        form->Edit->SetEditType(c.type);
        form->Edit->SetSigned(c.isSigned);
        // The old text 7 marks a refusal: -1 posted to an unsigned numeric edit leaves 7 and
        // raises an alert, while the same post with the sign allowed stores -1. An empty post is
        // taken and clears the 7. For etFloat the comma is the decimal sign, so 1,5 is taken and
        // 1.5 is refused.
        form->Edit->SetText("7");
        const std::string page = app.Submit("", "", {{"EDIT1", c.posted}});
        EXPECT_EQ(form->Edit->Text(), c.taken ? (c.stored ? c.stored : c.posted) : "7") << c.posted;
        EXPECT_EQ(test::TestApp::AlertOf(page).empty(), c.taken) << c.posted;
        if (c.stored) {
            // The page sent back must already show the converted text, otherwise the user would
            // see one value while the server holds another.
            EXPECT_EQ(AttrOf(StartTagWithId(page, "EDIT1"), "value"), c.stored);
        }
    }
}

// The posted text tries to close the value attribute and open a tag. It must be stored unchanged
// and escaped only on output, so that one unescape gives back exactly what was posted, for the
// plain edit and for the lookup edit.
TEST(AdvEdit, PostedTextComesBackAsTextAndRoundTrips) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    const std::string hostile = "\"><b>x</b>'&";
    std::string page = app.Submit("", "", {{"EDIT1", hostile}, {"LOOKUP1", hostile}});
    for (const char* id : {"EDIT1", "LOOKUP1"}) {
        const std::string tag = StartTagWithId(page, id);
        ASSERT_FALSE(tag.empty()) << id;
        EXPECT_EQ(test::HTMLUnescape(AttrOf(tag, "value")), hostile) << id;
    }
    // Looks at the whole page and not just the two tags, since the text could also be written out
    // in a script or a label.
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<b>x")));
    // Posting what the page shows changes nothing.
    page = app.Submit("", "", {{"EDIT1", test::HTMLUnescape(AttrOf(StartTagWithId(page, "EDIT1"), "value"))}});
    EXPECT_EQ(form->Edit->Text(), hostile);
}

// Goes through three states of one edit: a label in place of the input, an editable input with a
// change callback, and a label again that is updated by an asynchronous render. The order matters,
// as each state starts from the properties the one before left behind.
TEST(AdvEdit, LabelModeShowsStarsForPasswordsAndAsyncReplySetsFlags) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    TQorAdvEdit& e = *form->Edit;
    e.SetText("a<b>c");
    e.SetPasswordPrompt(true);
    // Both settings are needed for the label: the edit is not editable, and such edits are to be
    // shown as labels.
    e.SetEditable(false);
    e.SetNonEditableAsLabel(true);
    std::string html = app.RenderPage();
    // One star per character: a<b>c has five characters and gives five stars. The text itself must
    // not appear anywhere in the page.
    EXPECT_THAT(html, ::testing::HasSubstr(">*****<"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("a<b>c")));
    // Editable again, with a change callback: the reply sets the flags.
    e.SetEditable(true);
    e.SetReadOnly(true);
    // The handler has to be set before the page is rendered, because the onchange hook checked
    // below is looked for in that page. The next handler replaces only what runs on the server.
    e.OnAsyncChange = [&](TIWControl&, TStringList&) { e.Invalidate(); };
    html = app.RenderPage();
    EXPECT_EQ(test::HTMLUnescape(AttrOf(StartTagWithId(html, "EDIT1"), "onchange")),
              "processAjaxEvent('onChange', EDIT1IWCL,'EDIT1.DoOnAsyncChange',true, null, true);");
    e.OnAsyncChange = [&](TIWControl&, TStringList&) { e.SetTop(37); };
    std::string js = test::ExecuteTextOf(app.CallBack("EDIT1.DoOnAsyncChange"));
    // The two flags follow different properties: readOnly is true from SetReadOnly, and disabled
    // is false because the edit was made editable again.
    EXPECT_THAT(js, ::testing::HasSubstr("document.getElementById(\"EDIT1\").readOnly = true;")) << js;
    EXPECT_THAT(js, ::testing::HasSubstr("document.getElementById(\"EDIT1\").disabled = false;")) << js;
    // The box follows the control's new Top, in label mode too.
    EXPECT_THAT(js, ::testing::HasSubstr("document.getElementById(\"EDIT1DIV\").style.top = \"37px\";")) << js;
    e.SetEditable(false);
    e.SetTop(5);
    // The asynchronous render is called directly here, inside the session and with a page context
    // of its own, instead of through a browser event.
    js = app.InSession([&] {
        TIWPageContext ctx(&app.Session(), app.Session().Browser(), true);
        // Scripts left from the earlier callback would otherwise come first, and at(0) would
        // return the wrong one.
        app.Session().CallBackResponse().Clear();
        e.RenderAsync(ctx);
        return app.Session().CallBackResponse().Scripts().at(0);
    });
    // In label mode the reply has to replace the content of the box's first child, as there is no
    // input whose value could be set.
    EXPECT_THAT(js, ::testing::HasSubstr("document.getElementById(\"EDIT1DIV\").firstChild.innerHTML")) << js;
    EXPECT_THAT(js, ::testing::HasSubstr("document.getElementById(\"EDIT1DIV\").style.top = \"5px\";")) << js;
    EXPECT_TRUE(test::NodeAccepts(js)) << js;
}

// The edit script's case filter under node: a key press of any letter and
// text that comes without one (pasted, composed) take the edit's case; the
// caret stays after the same characters.
TEST(AdvEdit, CaseEditsChangeEveryLetter) {
    // Copied into a string so that it can be joined with the test code below and run as one
    // program.
    const std::string script(ResourceBytes("IW_JS_QVOAE"));
    ASSERT_FALSE(script.empty());
    // The field object imitates an input with a value and a selection. The press helper enters the
    // character itself only when AEKeyPress returns true, as a browser would; otherwise the script
    // must have changed the field already. Types 3, 5 and 4 give upper, lower and unchanged case
    // in the result.
    const std::string run =
        "var document = {getElementById() { return null; }}; var navigator = {appName: 'Netscape', userAgent: "
        "'x'};\n" +
        script +
        "\nfunction field(v, at) { return {value: v, maxLength: -1, selectionStart: at, selectionEnd: at,"
        " setSelectionRange(a, b) { this.selectionStart = a; this.selectionEnd = b; } }; }"
        "function press(f, type, ch) { var e = {which: ch.codePointAt(0), preventDefault() {}};"
        " if (AEKeyPress(f, type, e, 0, ',', 0, '-1', false)) f.value = f.value.substring(0, f.selectionStart) + ch +"
        " f.value.substring(f.selectionEnd), f.selectionStart = f.selectionEnd = f.selectionStart + ch.length; }"
        "var up = field('', 0); for (const ch of 'zoë ørsted 1!') press(up, 3, ch);"
        "var low = field('', 0); for (const ch of 'ÀB Ç') press(low, 5, ch);"
        "var mixed = field('', 0); for (const ch of 'ÀbÇ') press(mixed, 4, ch);"
        "var pasted = field('abc zoë|xyz', 7); AEInput(pasted, 3, {});"
        "var composing = field('ë', 1); AEInput(composing, 3, {isComposing: true});"
        "console.log([up.value, low.value, mixed.value, pasted.value, pasted.selectionStart, composing.value].join("
        "'/'));";
    // The pasted text starts with the caret at 7, just after zoë, and the caret is still 7 after
    // the conversion. The composing field keeps its small ë, since changing text in the middle of
    // a composition would disturb the input method.
    EXPECT_EQ(test::RunNode(run), "ZOË ØRSTED 1!/àb ç/ÀbÇ/ABC ZOË|XYZ/7/ë\n");
}

// Checks the list that the lookup edit writes into the page. The escaping depends on the place:
// inside VALUE the quote becomes an entity too, while in the option's text only the angle brackets
// need it.
TEST(LookupEdit, ListsItemsEscapedAndSizesTheInput) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    form->Lookup->SetCaseSensitive(false);
    const std::string html = app.RenderPage();
    const std::string tag = StartTagWithId(html, "LOOKUP1");
    // The form made this edit 140 wide, and the input comes out with size 20.
    EXPECT_EQ(AttrOf(tag, "size"), "20");
    EXPECT_THAT(test::HTMLUnescape(AttrOf(tag, "onkeyup")),
                ::testing::HasSubstr("return LOOKUP1autoComplete(this, "
                                     "document.getElementById('LOOKUP1_ID'),event);"));
    EXPECT_THAT(html,
                ::testing::HasSubstr("<OPTION VALUE=\"Maple\">Maple</OPTION>\r<OPTION VALUE=\"Birch\">Birch</OPTION>"));
    EXPECT_THAT(html, ::testing::HasSubstr("<OPTION VALUE=\"a&quot;&lt;b&gt;\">a\"&lt;b&gt;</OPTION>"));
    for (const std::string& s : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;
}

// Runs the generated check the way a user would trigger it, by leaving the field, and records what
// the user would see. The message holds an apostrophe and a tag to show that it arrives in the
// alert unchanged.
TEST(EmailEdit, ChecksAddressesInTheBrowser) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    form->Email->SetErrorMessage("It's <wrong>");
    const std::string html = app.RenderPage();
    std::string script;
    for (const std::string& s : test::ScriptsOf(html))
        if (s.find("EMAIL1CheckEmail") != std::string::npos && s.find("function") != std::string::npos) script = s;
    // An empty script would make node fail with an unrelated error, so the search result is
    // checked first.
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(AttrOf(StartTagWithId(html, "EMAIL1"), "onblur"), "return EMAIL1CheckEmail(this)");
    // Run the check under node with a recorded alert and focus; the alert
    // and the focus come once the blur is over (a timer the run fires at
    // once), and only once for one value however often the field is left.
    const std::string run =
        "var alerts = [], timers = [];function alert(m){alerts.push(m);}\n"
        "var window = { setTimeout(f) { timers.push(f); } };\n" +
        LoadResourceText("IW_JS_IWCORE") + script +
        "\nfor (const v of ['a@', 'me@example.org', 'x@y.de', 'no-at.com', '', 'a@']) {"
        " alerts.length = 0; let focused = 0; const field = {value: v, focus(){ ++focused; }, select(){}};"
        " for (let blur = 0; blur < 3; ++blur) { EMAIL1CheckEmail(field);"
        " if (alerts.length) throw new Error('alert inside the blur'); }"
        " while (timers.length) timers.shift()();"
        " console.log(v + '=' + alerts.join('|') + (focused ? ' focus ' + focused : '')); }";
    EXPECT_EQ(test::RunNode(run),
              "a@=It's <wrong> focus 1\nme@example.org=\nx@y.de=\nno-at.com=It's <wrong> focus 1\n=It's <wrong> focus "
              "1\na@=It's <wrong> focus 1\n");
    form->Email->SetRequired(false);
    const std::string optional = app.RenderPage();
    // With an optional address an empty field leaves early and resets EMAIL1Warned, so that a bad
    // value typed again later is reported again.
    EXPECT_THAT(optional, ::testing::HasSubstr("if (field.value == \"\") { EMAIL1Warned = null; return false; }"));
}

// Tests the return value of the same check against a table. The last part of the domain must have
// 2 to 63 letters, so .c, .c0m and the one with 64 letters fail, while .museum and the one with 63
// pass. Spaces are not trimmed, and an address ending in one is refused.
TEST(EmailEdit, TakesEverySyntacticallyValidAddress) {
    test::TestApp app;
    app.CreateForm<TEditForm>();
    const std::string html = app.RenderPage();
    std::string script;
    for (const std::string& s : test::ScriptsOf(html))
        if (s.find("EMAIL1CheckEmail") != std::string::npos && s.find("function") != std::string::npos) script = s;
    ASSERT_FALSE(script.empty());
    struct Case {
        const char* address;
        bool good;
    };
    const Case cases[] = {
        {"anna@example.info", true},
        {"x@y.museum", true},
        {"first.last+tag@mail.example.co.uk", true},
        {"ME@EXAMPLE.ORG", true},
        {"zo\u00eb@m\u00fcnchen.de", true},
        {"a@b.abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk", true},    // 63 letters
        {"a@b.abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl", false},  // 64
        {"a@", false},
        {"a@example", false},
        {"a@example.c", false},
        {"a@example.c0m", false},
        {"a@.com", false},
        {"a@example..com", false},
        {"@example.com", false},
        {"a b@example.com", false},
        {"a@b@example.com", false},
        {"a@example.com ", false},
        {"", false},
    };
    // Only the return value counts here, so alert and the timer do nothing.
    std::string run =
        "function alert(m) {}\nvar window = { setTimeout(f) {} };\n" + LoadResourceText("IW_JS_IWCORE") + script + "\n";
    std::string expected;
    for (const Case& c : cases) {
        // The address goes into the script's string literal as it is. A new case with a quote or a
        // backslash would have to be escaped first.
        run += "console.log(String(EMAIL1CheckEmail({value: \"" + std::string(c.address) +
               "\", focus() {}, select() {}})));\n";
        expected += std::string(c.good ? "true" : "false") + "\n";
    }
    EXPECT_EQ(test::RunNode(run), expected);
}

TEST(FilePicker, StoresAnUploadUnderItsOwnNameAndRefusesLargeFiles) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    test::ControllerScope published(app);
    TQorFilePicker& p = *form->Picker;
    // The limit is inclusive: the first upload has exactly 10 bytes and is taken, the second has
    // 11 and is refused.
    p.SetMaxFileSize(10);
    // Without this the stored file would be gone after the event, and its path and content could
    // not be checked below.
    p.SetKeepFile(true);
    int uploads = 0;
    p.OnFileUploaded = [&](TIWControl&) { ++uploads; };
    const auto post = [&](std::string name, std::string data) {
        TIWRequest r;
        r.method = "POST";
        // The picker posts its name both as a plain field and as a file part. The fields are
        // filled first because the next statement moves the name away. The page state is read for
        // every post, so that each one belongs to the current page.
        r.fields = {{"PICKER1", name}, {"IW_Action", ""}, {"IW_ActionParam", ""}, {"IW_PageState", app.PageState()}};
        r.files.push_back({"PICKER1", std::move(name), "text/plain", std::move(data)});
        return app.Follow(app.Request(r));
    };
    std::string page = post("../../etc/<x>.txt", "0123456789");
    EXPECT_EQ(uploads, 1);
    // The client's name is kept for display only. The file on disk gets a name of its own that
    // begins with UPL, so the path parts in the posted name have no say in where it is stored.
    EXPECT_EQ(p.FileName(), "../../etc/<x>.txt");
    EXPECT_EQ(p.FileSize(), 10u);
    ASSERT_FALSE(p.StoredPath().empty());
    EXPECT_EQ(std::filesystem::path(p.StoredPath()).filename().string().rfind("UPL", 0), 0u);
    std::ifstream in(p.StoredPath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0123456789");
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<x>")));
    page = post("big.bin", "0123456789A");
    // A refused upload must not run the event or touch the earlier file: the count stays 1 and the
    // size stays 10, not 11.
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(p.FileSize(), 10u);
    EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("larger than 10 bytes"));
    // A post without a file part (a callback, say) changes nothing.
    app.Submit("", "", {{"PICKER1", "[object File]"}});
    EXPECT_EQ(p.FileName(), "../../etc/<x>.txt");
}

// The files in the session's cache folder.
std::vector<std::string> CacheFilesOf(test::TestApp& app) {
    std::vector<std::string> names;
    // With an error code a folder that does not exist gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(app.InSession([&] { return app.Session().UserCacheDir(); }), ec))
        names.push_back(e.path().filename().string());
    return names;
}

// One request may carry many parts with the picker's name, but only the first is stored and the
// event runs once. The second half sends the same request again with KeepFile set and expects
// exactly one file to remain.
TEST(FilePicker, TakesOneFilePerRequestAndKeepsItOnlyWhileThePageNeedsIt) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    test::ControllerScope published(app);
    TQorFilePicker& p = *form->Picker;
    int uploads = 0;
    std::string seen;
    // The file is read inside the event because that is the only time it is sure to exist when
    // KeepFile is off.
    p.OnFileUploaded = [&](TIWControl&) {
        ++uploads;
        std::ifstream in(p.StoredPath(), std::ios::binary);
        seen.assign(std::istreambuf_iterator<char>(in), {});
    };
    // 200 file parts and 200 plain fields named like the picker.
    TIWRequest r;
    r.method = "POST";
    for (int i = 0; i < 200; ++i) {
        r.fields.push_back({"PICKER1", "copy" + std::to_string(i)});
        r.files.push_back({"PICKER1", "copy" + std::to_string(i), "text/plain", "data " + std::to_string(i)});
    }
    r.fields.push_back({"IW_Action", ""});
    r.fields.push_back({"IW_PageState", app.PageState()});
    app.Request(r);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(seen, "data 0");
    EXPECT_EQ(p.FileName(), "copy0");
    // Gone once the event has run, unless the page keeps it.
    EXPECT_TRUE(p.StoredPath().empty());
    EXPECT_THAT(CacheFilesOf(app), ::testing::IsEmpty());
    p.SetKeepFile(true);
    app.Request(r);
    EXPECT_EQ(uploads, 2);
    ASSERT_FALSE(p.StoredPath().empty());
    EXPECT_THAT(CacheFilesOf(app), ::testing::ElementsAre(std::filesystem::path(p.StoredPath()).filename().string()));
}

// The quota covers all sessions together, so two apps with a session each are needed to show that
// one session's files take room from the other.
TEST(FilePicker, RefusesUploadsPastTheCacheQuotaOfEverySession) {
    test::TestApp app, other;
    auto* form = app.CreateForm<TEditForm>();
    auto* otherForm = other.CreateForm<TEditForm>();
    test::ControllerScope published(app);
    // Other tests in the same process may have left cached files, so the quota and the checks are
    // set relative to the bytes already in use.
    const std::uint64_t base = TIWApplication::CacheBytesOfAllSessions();
    app.Controller().SetCacheQuotaBytes(base + 1000);
    form->Picker->SetKeepFile(true);
    otherForm->Picker->SetKeepFile(true);
    const auto upload = [](test::TestApp& session, std::size_t bytes) {
        TIWRequest r;
        r.method = "POST";
        r.fields = {{"PICKER1", "f.bin"}, {"IW_Action", ""}, {"IW_PageState", session.PageState()}};
        r.files.push_back({"PICKER1", "f.bin", "application/octet-stream", std::string(bytes, 'x')});
        return test::TestApp::AlertOf(session.Follow(session.Request(r)));
    };
    EXPECT_EQ(upload(app, 600), "");
    EXPECT_EQ(TIWApplication::CacheBytesOfAllSessions(), base + 600);
    // Another session's upload counts against the same quota.
    EXPECT_EQ(upload(other, 300), "");
    // Now 600 and 300 bytes are in use, and another 300 would make 1200 against a quota of 1000.
    // The file this picker already keeps is not deducted, although without it the upload would
    // fit.
    EXPECT_EQ(upload(other, 300),
              "PICKER1: The server has no room for more uploaded files right now. Please try again later.");
    EXPECT_EQ(CacheFilesOf(other).size(), 1u);
    // The refused upload must leave nothing behind, neither a file nor a change in the count, or
    // the room would shrink with every refusal.
    EXPECT_EQ(TIWApplication::CacheBytesOfAllSessions(), base + 900);
}

TEST(Clock, TicksInTheBrowser) {
    test::TestApp app;
    app.CreateForm<TEditForm>();
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("tickCLOCK1();"));
    EXPECT_THAT(html, ::testing::HasSubstr("<DIV id=\"clkCLOCK1\"></DIV>"));
    std::string script;
    for (const std::string& s : test::ScriptsOf(html))
        if (s.find("function tickCLOCK1") != std::string::npos) script = s;
    // The real Date is saved before it is replaced, as the replacement needs it to build the fixed
    // time. The empty setTimeout keeps the clock from scheduling further ticks, so node can
    // finish.
    const std::string run =
        "var lbl = {};var document = {getElementById: function(){return lbl;}};"
        "var setTimeout = function(){};"
        "var RealDate = Date; Date = function(){ return new RealDate(2020, 0, 1, 9, 5, 7); };\n" +
        script + "\ntickCLOCK1(); console.log(lbl.innerHTML);";
    // Hours are written without a leading zero, minutes and seconds with one.
    EXPECT_EQ(test::RunNode(run), "9:05:07\n");
}

// The address must not be readable in the page source, so the parts go to nse_create separately
// and the link exists only once the script has run.
TEST(NoSpamEmailLabel, WritesTheLinkOnlyByScript) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    TQorNoSpamEmailLabel& l = *form->NoSpam;
    // Only the first two parts are used: third appears nowhere in the expected call.
    l.SetEmail("first@second@third");
    l.SetText("mail \"me\" </script>");
    std::string html = app.RenderPage();
    EXPECT_THAT(html,
                ::testing::HasSubstr("nse_create(\"first\",\"second\",\"mail \\\"me\\\" \\u003C/script>\",\"\");"))
        << html;
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("mailto")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("first@second")));
    l.SetEmail("nobody");
    html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("No valid email address"));
    // The pattern includes the opening quote so that it matches a call with an address and not a
    // definition of the function.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("nse_create(\"")));
}

}  // namespace
}  // namespace qor
