// Asynchronous data-set navigator: the buttons drawn by state in the page's
// start-up code and in each reply, the callbacks moving and editing the
// cars table (read back with the sqlite3 shell), buttons the page did not
// offer, custom buttons, and the page script run under node.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/navigation/DBAsyncNavigator.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/data/DataTestUtil.h"

namespace qor {
namespace {

// The tests open the cars query, build a form whose navigator is bound to it, render the page and
// then post callbacks or full submits as a browser would. The outcome is judged on three sides:
// the script text of the page or reply, the state of the query object, and the table as a separate
// sqlite3 process reads it. LineOf and Disabled cut single button lines out of the script, so a
// test can ask about one button at a time. A render comes before the posts, because the navigator
// acts only on buttons it has offered.
class TNavForm : public TIWAppForm {
public:
    explicit TNavForm(TDataSource* source) {
        SetBounds(0, 0, 800, 600);
        Nav = CreateComponent<TQorDBAsyncNavigator>("Nav");
        Nav->SetDataSource(source);
    }
    TQorDBAsyncNavigator* Nav;
};

class DBAsyncNavigator : public test::DemoDataTest {
protected:
    // The query is opened before the form is created, so the navigator is bound to a source that
    // already has its data set and the first render shows the buttons of an open, unedited table.
    void SetUp() override {
        DemoDataTest::SetUp();
        OpenCars(connection, query, source);
        form = app.CreateForm<TNavForm>(&source);
    }
    // Goes to the file and not to the query, so a row that exists only in the query's memory is
    // not counted. The result is text, hence the std::stoi where a test adds to it.
    std::string Count() { return test::Sqlite3(CarsFile(), "SELECT COUNT(*) FROM CARS"); }
    // The reply of a navigator callback, checked by the XML parser; its
    // scripts come back.
    std::string Call(const std::string& handler, const std::string& posted = "-1") {
        // The control created as "Nav" is addressed by its HTML name in capitals, so
        // "DoOnAsyncNext" is posted as NAV.DoOnAsyncNext. The posted value stays "-1" except in
        // the custom button test, where it names the button.
        const std::string reply = app.CallBack("NAV." + handler, {{"NAV", posted}});
        const std::string execute = test::ExecuteTextOf(reply);
        // An ASSERT cannot be used in a function that returns a value, so a reply that does not
        // parse is reported here and the test goes on with the text "<invalid>".
        EXPECT_NE(execute, "<invalid>") << reply;
        return execute;
    }

    // Members are destroyed from the last to the first, so the app goes before the source, query
    // and connection that its form points to. Keep that order when adding a member.
    TADOConnection connection;
    TADOQuery query;
    TDataSource source;
    test::TestApp app;
    // Made by app in SetUp, null before that, and not deleted here.
    TNavForm* form = nullptr;
};

// The button line of an action: "NAVGetButton(NAVObj, "B", ..." up to its end.
std::string LineOf(const std::string& script, const std::string& action) {
    // The closing quote belongs to the search text, so asking for "Custom1" cannot find the line
    // of "Custom10". Only the first match is used.
    const std::size_t at = script.find("NAVGetButton(NAVObj, \"" + action + "\"");
    if (at == std::string::npos) return {};
    // Lines may end in a carriage return or a line feed. When neither follows, the search gives
    // npos, and a length of npos - at makes substr run to the end of the text.
    return script.substr(at, script.find_first_of("\r\n", at) - at);
}

// A missing button has an empty line, which would pass for an enabled one. The check turns that
// case into a failure that names the button.
bool Disabled(const std::string& script, const std::string& action) {
    const std::string line = LineOf(script, action);
    EXPECT_FALSE(line.empty()) << action;
    // The quotes and the blank inside them are part of what the page writes as the button's
    // attribute text, so the search must keep them.
    return line.find("\"disabled \"") != std::string::npos;
}

TEST_F(DBAsyncNavigator, ButtonsFollowTheDataSetState) {
    const std::string page = app.RenderPage();
    // The query stands on its first record and is not being edited, so the moves backwards are
    // off, and so are Post and Cancel, which have nothing to end.
    struct Case {
        const char* button;
        bool disabled;
    } first[] = {{"First", true},   {"Prior", true},   {"Next", false}, {"Last", false},  {"Edit", false},
                 {"Insert", false}, {"Delete", false}, {"Post", true},  {"Cancel", true}, {"Refresh", false}};
    for (const Case& c : first) EXPECT_EQ(Disabled(page, c.button), c.disabled) << c.button;
    // iFirstd is the script's name for the picture of the disabled First button, so the button
    // must change its picture as well as its attribute.
    EXPECT_THAT(LineOf(page, "First"), ::testing::HasSubstr("NAVObj.iFirstd,"));
    // Page order of the lines.
    EXPECT_LT(page.find(LineOf(page, "Last")), page.find(LineOf(page, "Edit")));
    // LineOf gives an empty text for a missing button, and that is found at position 0. The order
    // checks mean something only because the loop above has shown that these lines exist.
    EXPECT_LT(page.find(LineOf(page, "Edit")), page.find(LineOf(page, "Insert")));

    const std::string afterEdit = Call("DoOnAsyncEdit");
    EXPECT_EQ(query.State(), dsEdit);
    // The moves are left out of both lists: they are not blocked by an edit, as the call of Last
    // below shows.
    for (const char* b : {"Edit", "Insert", "Delete", "Refresh"}) EXPECT_TRUE(Disabled(afterEdit, b)) << b;
    for (const char* b : {"Post", "Cancel"}) EXPECT_FALSE(Disabled(afterEdit, b)) << b;

    const std::string afterLast = Call("DoOnAsyncLast");
    EXPECT_EQ(query.State(), dsBrowse);  // the unchanged record is let go first
    EXPECT_TRUE(query.Eof());
    for (const char* b : {"Next", "Last"}) EXPECT_TRUE(Disabled(afterLast, b)) << b;
    for (const char* b : {"First", "Prior", "Edit"}) EXPECT_FALSE(Disabled(afterLast, b)) << b;

    // Back on the first record by Prior: First and Prior are off again.
    Call("DoOnAsyncFirst");
    // RecNo runs 1, 2, 1. The step back from 2 lands on the first record without trying to go past
    // it, and that alone must be enough to turn both buttons off.
    Call("DoOnAsyncNext");
    const std::string back = Call("DoOnAsyncPrior");
    EXPECT_EQ(query.RecNo(), 1);
    for (const char* b : {"First", "Prior"}) EXPECT_TRUE(Disabled(back, b)) << b;
}

TEST_F(DBAsyncNavigator, WithoutADataSetEveryButtonIsDisabledAndDoesNothing) {
    // Only the navigator loses its source. The query stays open on record 1, so the last check can
    // tell whether the callback moved it.
    form->Nav->SetDataSource(nullptr);
    const std::string page = app.RenderPage();
    for (const char* b : {"First", "Prior", "Next", "Last", "Edit", "Insert", "Delete", "Post", "Cancel", "Refresh"})
        EXPECT_TRUE(Disabled(page, b)) << b;
    // The picture names are written without a data set too, and this line ties iFirstd to its
    // file.
    EXPECT_THAT(page, ::testing::HasSubstr("this.iFirstd = \"/gfx/DBNAV_FirstDisabled.gif\";"));
    int fired = 0;
    // A refused move must not reach the form's handler either, so the counter is checked beside
    // the record number.
    form->Nav->OnAsyncNext = [&](TIWControl&, TStringList&) { ++fired; };
    Call("DoOnAsyncNext");
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(query.RecNo(), 1);
}

TEST_F(DBAsyncNavigator, CallbacksMoveEditAndWriteTheTable) {
    // Three handlers are hooked, so the Edit, Insert and Cancel calls below leave no entry in this
    // list.
    std::vector<std::string> events;
    TQorDBAsyncNavigator& n = *form->Nav;
    n.OnAsyncNext = [&](TIWControl&, TStringList&) { events.push_back("Next"); };
    n.OnAsyncLast = [&](TIWControl&, TStringList&) { events.push_back("Last"); };
    n.OnAsyncPost = [&](TIWControl&, TStringList&) { events.push_back("Post"); };
    app.RenderPage();
    Call("DoOnAsyncNext");
    EXPECT_EQ(query.RecNo(), 2);
    Call("DoOnAsyncEdit");
    // The field is changed between two requests, so the edit begun by one callback must still be
    // open for the next. The quotes in the value would end an SQL text early if they were written
    // as they stand.
    app.InSession([&] { query.FieldByName("Type").SetAsString("Edited 'type'"); });
    const std::string id = query.FieldByName("ID").AsString();
    Call("DoOnAsyncPost");
    EXPECT_EQ(test::Sqlite3(CarsFile(), "SELECT Type FROM CARS WHERE ID = " + id), "Edited 'type'");

    // The first insert is cancelled and must leave this number alone; the second is posted and
    // must raise it by one.
    const std::string before = Count();
    Call("DoOnAsyncInsert");
    EXPECT_EQ(query.State(), dsInsert);
    app.InSession([&] { query.FieldByName("Brand").SetAsString("New"); });
    Call("DoOnAsyncCancel");
    EXPECT_EQ(Count(), before);
    Call("DoOnAsyncInsert");
    app.InSession([&] { query.FieldByName("Brand").SetAsString("New"); });
    Call("DoOnAsyncPost");
    EXPECT_EQ(std::stoi(Count()), std::stoi(before) + 1);
    Call("DoOnAsyncLast");
    // One Post comes from the edited record and one from the inserted record. The cancelled insert
    // adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"Next", "Post", "Post", "Last"}));
}

TEST_F(DBAsyncNavigator, ButtonsThePageDidNotOfferChangeNothing) {
    TQorDBAsyncNavigator& n = *form->Nav;
    // One counter serves both the Delete and the Post handler, so the single check near the end
    // covers the hidden button and the disabled ones.
    int fired = 0;
    n.OnAsyncDelete = [&](TIWControl&, TStringList&) { ++fired; };
    n.OnAsyncPost = [&](TIWControl&, TStringList&) { ++fired; };
    n.SetVisibleButtons(NavButton(nbFirst) | NavButton(nbPrior) | NavButton(nbNext) | NavButton(nbLast) |
                        NavButton(nbRefresh));
    const std::string page = app.RenderPage();
    EXPECT_EQ(LineOf(page, "Delete"), "");
    EXPECT_EQ(LineOf(page, "Insert"), "");
    const std::string before = Count();
    Call("DoOnAsyncDelete");
    EXPECT_EQ(Count(), before);
    // With every button shown again, a refusal can come only from the data set's state and no
    // longer from the visible set.
    n.SetVisibleButtons(kAllNavButtons);
    app.RenderPage();
    Call("DoOnAsyncPost");  // not editing: Post is disabled
    Call("DoOnAsyncCancel");
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(fired, 0);
    // Full submits obey the same rule.
    n.SetVisibleButtons(NavButton(nbNext));
    app.RenderPage();
    app.Submit("NAV", "Delete");
    EXPECT_EQ(Count(), before);
    // The accepted Next proves that this kind of submit does reach the navigator, so the unchanged
    // count after Delete is a real refusal.
    app.Submit("NAV", "Next");
    EXPECT_EQ(query.RecNo(), 2);
}

TEST_F(DBAsyncNavigator, CustomButtonsReportTheirIndex) {
    TQorDBAsyncNavigator& n = *form->Nav;
    // The index is the order of adding: 0 has a picture, 1 is plain and 2 is disabled.
    n.CustomButtons().Add().Image().SetURL("/files/search.png");
    n.CustomButtons().Add();
    n.CustomButtons().Add().SetEnabled(false);
    std::vector<int> async, full;
    n.OnAsyncCustomButtonClick = [&](TIWControl&, TStringList&, int i) { async.push_back(i); };
    n.OnCustomButtonClick = [&](TIWControl&, int i) { full.push_back(i); };
    const std::string page = app.RenderPage();
    EXPECT_THAT(LineOf(page, "Custom2"), ::testing::HasSubstr("\"disabled \""));
    // Button 1 is clicked before button 0, so the list {1, 0} can come only from the number in the
    // posted name and not from counting the clicks.
    Call("DoOnAsyncCustomButtonClick", "Custom1");
    Call("DoOnAsyncCustomButtonClick", "Custom0");
    Call("DoOnAsyncCustomButtonClick", "Custom2");  // disabled
    Call("DoOnAsyncCustomButtonClick", "Custom9");  // none
    Call("DoOnAsyncCustomButtonClick", "-1");
    app.Submit("NAV", "Custom1");
    EXPECT_EQ(async, (std::vector<int>{1, 0}));
    EXPECT_EQ(full, std::vector<int>{1});
    // "Custom" and no number is refused with the page's error alert.
    const std::string reply = app.CallBack("NAV.DoOnAsyncCustomButtonClick", {{"NAV", "Customx"}});
    // Custom9 is a well-formed number past the last button and is passed over in silence, while
    // text that is no number raises an error. The handler list keeps its two entries in both
    // cases.
    EXPECT_NE(test::TestApp::AlertOf(reply), "");
    EXPECT_EQ(async.size(), 2u);
    // CustomIndexOf checks the range and not the enabled flag: with three buttons the disabled
    // Custom2 still gives 2, while Custom3 gives -1. Refusing a disabled button is a separate
    // step.
    struct Case {
        const char* action;
        int index;
    } cases[] = {{"Custom0", 0}, {"Custom2", 2}, {"Custom3", -1}, {"Custom-1", -1}, {"Next", -1}, {"Custom", -1}};
    for (const Case& c : cases) EXPECT_EQ(n.CustomIndexOf(c.action), c.index) << c.action;
}

TEST_F(DBAsyncNavigator, ClickScriptsFollowTheActionSettings) {
    TQorDBAsyncNavigator& n = *form->Nav;
    // Delete goes by full submit and hands its question to the submit function, Post stays
    // asynchronous and is wrapped in a confirm, and Next has no question and calls straight
    // through.
    n.AsyncActions().SetAsync(nbDelete, false);
    n.Confirmations().SetText(nbDelete, "Delete 'it'?");
    n.Confirmations().SetText(nbPost, "Sure?");
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("return SubmitClickConfirm('NAV', 'Delete', false, 'Delete \\'it\\'?');"));
    EXPECT_THAT(
        page, ::testing::HasSubstr("if (confirm('Sure?')) { \rprocessAjaxEvent('onPost', NAVIWCL,'NAV.DoOnAsyncPost'"));
    EXPECT_THAT(page, ::testing::HasSubstr("processAjaxEvent('onNext', NAVIWCL,'NAV.DoOnAsyncNext'"));
}

// The page script and start-up code run under node with a small DOM: the
// buttons appear in page order, with escaped hints, in both modes.
TEST_F(DBAsyncNavigator, PageScriptDrawsTheButtons) {
    TQorDBAsyncNavigator& n = *form->Nav;
    n.Hints().SetText(nbNext, "Next <b>'one'</b> \"x\"");
    n.Captions().SetText(nbFirst, "Start");
    n.CustomButtons().Add();
    const std::string page = app.RenderPage();
    std::string script;
    // The page holds several scripts, and the one that defines NAVGetButton is the one the button
    // lines need.
    for (const std::string& s : test::ScriptsOf(page))
        if (s.find("function NAVGetButton") != std::string::npos) script = s;
    ASSERT_FALSE(script.empty());
    // The lines are collected apart from the script so that they can run twice, once for each way
    // of drawing.
    std::string lines;
    for (const char* b :
         {"First", "Prior", "Next", "Last", "Edit", "Insert", "Delete", "Post", "Cancel", "Refresh", "Custom0"})
        lines += LineOf(page, b) + "\n";
    // Only the element NAVNAV exists, and its innerHTML is a plain text that the button lines
    // build up. Making window the global object lets the script find its own names either way.
    const std::string dom =
        "var nav = {innerHTML: ''}; var window = globalThis; window.ChangedControls = '';\n"
        "var document = {getElementById: function (id) { return id == 'NAVNAV' ? nav : null; }};\n"
        "function containsName() { return false; }\n";
    // The area is emptied between the runs, so the second output holds pictures only.
    const std::string out = test::RunNode(dom + script + "\n" + lines +
                                          "console.log(nav.innerHTML); nav.innerHTML = ''; "
                                          "NAVObj.buttontype = 'image'; NAVObj.showhint = false;\n" +
                                          lines + "console.log(nav.innerHTML);\n");
    // Stops here on a failed run, because the split below would otherwise cut up an error message.
    ASSERT_THAT(out, ::testing::Not(::testing::HasSubstr("<rc="))) << out;
    // Each console.log ends in a line feed, so the first one parts the two drawings.
    const std::string buttons = out.substr(0, out.find('\n'));
    const std::string images = out.substr(out.find('\n') + 1);
    // The title stands in single quotes, so a bare apostrophe in the hint would end the attribute.
    EXPECT_THAT(buttons, ::testing::HasSubstr("title='Next &lt;b&gt;&#39;one&#39;&lt;/b&gt; &quot;x&quot;'"))
        << buttons;
    EXPECT_THAT(buttons, ::testing::HasSubstr(
                             "<button type='button' class='NAVbt' id='NAVFirst' title='First' disabled >"
                             "<img class='NAVimg' src='/gfx/DBNAV_FirstDisabled.gif' alt=''><br>Start</button>"))
        << buttons;
    // Without a caption the picture names the button.
    EXPECT_THAT(buttons, ::testing::HasSubstr("src='/gfx/DBNAV_PriorDisabled.gif' alt='Prior'></button>")) << buttons;
    EXPECT_THAT(buttons, ::testing::HasSubstr("onclick='NAVClick(NAVObj, \"Next\");'"));
    EXPECT_THAT(buttons, ::testing::HasSubstr("id='NAVCustom0'"));
    EXPECT_LT(buttons.find("id='NAVLast'"), buttons.find("id='NAVEdit'"));
    EXPECT_THAT(images, ::testing::Not(::testing::HasSubstr("<button")));
    EXPECT_THAT(images, ::testing::Not(::testing::HasSubstr("title=")));
    // An enabled picture is a keyboard button; a disabled one takes no focus.
    EXPECT_THAT(images, ::testing::HasSubstr("<img class='NAVimgb' id='NAVNext' src='/gfx/DBNAV_Next.gif' alt='Next' "
                                             "tabindex='0' role='button' data-qvokey='1' onclick="))
        << images;
    EXPECT_THAT(images, ::testing::HasSubstr("id='NAVFirst' src='/gfx/DBNAV_FirstDisabled.gif' alt='First' >"))
        << images;
    // A custom button without a picture shows its action name.
    EXPECT_THAT(images, ::testing::HasSubstr(">Custom0</span>")) << images;
}

}  // namespace
}  // namespace qor
