// The page of every standard control, driven as the browser drives it:
// full submits and callbacks with the fields a browser posts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CompTestUtil.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/stdapp/StdForms.h"

namespace qor::test {
namespace {

// The fields the page posts when nothing was changed.
std::vector<TIWField> UnchangedFields(const std::string& html) {
    // IWLISTBOX2, IWCOMBOBOX1 and IWRADIOGROUP1 are not in this list; a test that wants to post
    // them adds them with Set.
    std::vector<TIWField> f;
    f.emplace_back("IWEDIT1", AttrOf(StartTagWithId(html, "IWEDIT1"), "value"));
    // A password is not written into the page, so its field starts out empty whatever the control
    // holds.
    f.emplace_back("IWEDIT2", "");
    std::string memo = HTMLUnescape(ContentOfId(html, "IWMEMO1"));
    // substr(1) throws when the content is empty, so a page without the memo ends the test here
    // instead of posting a wrong value.
    f.emplace_back("IWMEMO1", memo.substr(1));  // the parser drops the first line break
    // List box, check box and radio buttons post through a companion element whose id ends in
    // _INPUT, while the posted name is the plain control name.
    f.emplace_back("IWLISTBOX1", AttrOf(StartTagWithId(html, "IWLISTBOX1_INPUT"), "value"));
    f.emplace_back("IWCHECKBOX1", AttrOf(StartTagWithId(html, "IWCHECKBOX1_INPUT"), "value"));
    f.emplace_back("IWRADIOBUTTON1", AttrOf(StartTagWithId(html, "IWRADIOBUTTON1_INPUT"), "value"));
    f.emplace_back("IWRADIOBUTTON2", AttrOf(StartTagWithId(html, "IWRADIOBUTTON2_INPUT"), "value"));
    // Image fields carry a click position; empty means that no click took place.
    f.emplace_back("IWIMAGE1", "");
    f.emplace_back("IWIMAGEFILE1", "");
    return f;
}

// Replaces the first field of that name or appends a new one. A name is therefore not posted
// twice, and controls that UnchangedFields leaves out can still be given a value.
void Set(std::vector<TIWField>& fields, const std::string& name, const std::string& value) {
    for (auto& f : fields)
        if (f.first == name) {
            f.second = value;
            return;
        }
    fields.emplace_back(name, value);
}

TEST(StdControlsPage, FullSubmitRoundTripsEveryControlAndFiresOnce) {
    TestApp app;
    auto* form = app.CreateForm<TStdForm>();
    const std::string first = app.RenderPage();
    auto fields = UnchangedFields(first);
    Set(fields, "IWEDIT1", "typed text");
    Set(fields, "IWEDIT2", "secret");
    Set(fields, "IWMEMO1", "line a\r\nline b");
    Set(fields, "IWLISTBOX1", "0,2");
    Set(fields, "IWLISTBOX2", "2");
    Set(fields, "IWCOMBOBOX1", "0");
    Set(fields, "IWCHECKBOX1", "on");
    // Both radio buttons are posted, as the page keeps a value for each: the one left goes to off
    // and the one chosen to on.
    Set(fields, "IWRADIOBUTTON1", "off");
    Set(fields, "IWRADIOBUTTON2", "on");
    Set(fields, "IWRADIOGROUP1", "3");
    const std::string page = app.Submit("IWBUTTONSUBMIT", "", fields);
    ASSERT_EQ(TestApp::AlertOf(page), "");

    EXPECT_EQ(form->Calls("submit"), 1);
    EXPECT_EQ(form->IWEdit1->Text(), "typed text");
    EXPECT_EQ(form->IWEdit2->Text(), "secret");
    EXPECT_EQ(form->IWListbox1->SelectedIndexes(), (std::vector<int>{0, 2}));
    EXPECT_EQ(form->IWListbox2->ItemIndex(), 2);
    EXPECT_EQ(form->IWComboBox1->ItemIndex(), 0);
    EXPECT_TRUE(form->IWCheckBox1->Checked());
    EXPECT_FALSE(form->IWRadioButton1->Checked());
    EXPECT_TRUE(form->IWRadioButton2->Checked());
    EXPECT_EQ(form->IWRadioGroup1->ItemIndex(), 3);

    // The reply page shows that state, and posting it unchanged keeps it.
    EXPECT_EQ(AttrOf(StartTagWithId(page, "IWEDIT1"), "value"), "typed text");
    EXPECT_THAT(StartTagWithId(page, "IWEDIT2"), ::testing::Not(::testing::HasSubstr("secret")))
        << "password written back";
    EXPECT_THAT(page, ::testing::HasSubstr("<option value=\"2\" selected>Gamma</option>"));
    EXPECT_THAT(page, ::testing::HasSubstr("<option value=\"0\" selected>Red</option>"));
    EXPECT_THAT(StartTagWithId(page, "IWCHECKBOX1_CHECK"), ::testing::HasSubstr(" checked"));
    EXPECT_THAT(StartTagWithId(page, "IWRADIOGROUP1_3"), ::testing::HasSubstr(" checked"));
    // With no control named, the submit carries field values but no event, so the submit count
    // must still be 1 afterwards.
    const std::string again = app.Submit("", "", UnchangedFields(page));
    ASSERT_EQ(TestApp::AlertOf(again), "");
    // Two memo lines were posted. The third is the edit's text, added when the submit event ran;
    // it appears once because the second post ran no event. A line break lost or gained in the
    // round trip would show here as well.
    EXPECT_EQ(form->IWMemo1->Text(), "line a\r\nline b\r\ntyped text");
    EXPECT_EQ(form->IWListbox1->SelectedIndexes(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(form->IWRadioButton2->Checked());
    EXPECT_EQ(form->Calls("submit"), 1);
}

// Typed text echoed into label, list and memo stays text, and a second
// round trip gives the same text back.
TEST(StdControlsPage, TypedMarkupIsEchoedLiterallyWithoutGrowth) {
    // Each sample attacks another context: a tag in element text, a quote that would end an
    // attribute value, and text that already looks escaped followed by the sequence that closes a
    // CDATA section. The second form of ampersand must come back as typed, not decoded to a single
    // character.
    for (const std::string& typed :
         {std::string("<script>alert(1)</script>"), std::string("\"><b>x</b>"), std::string("a &amp; b & c ]]> d")}) {
        TestApp app;
        auto* form = app.CreateForm<TStdForm>();
        auto fields = UnchangedFields(app.RenderPage());
        Set(fields, "IWEDIT1", typed);
        const std::string xml = app.CallBack("IWBUTTONECHO.DoOnAsyncClick", fields);
        ASSERT_EQ(TestApp::AlertOf(xml), "") << xml;
        EXPECT_EQ(form->Calls("echo"), 1);
        // Label: its new inner markup is the escaped text.
        EXPECT_EQ(HTMLUnescape(ChildCData(ControlOf(xml, "IWLABEL1"), "html")), typed);
        EXPECT_THAT(ChildCData(ControlOf(xml, "IWLABEL1"), "html"), ::testing::Not(::testing::HasSubstr("<")));
        // List box: the new option's text.
        const std::string options = ChildCData(ControlOf(xml, "IWLISTBOX2"), "html");
        EXPECT_THAT(options, ::testing::HasSubstr(">" + HTMLText(typed) + "</option>")) << options;
        // Memo: the value the field gets is the plain text.
        EXPECT_EQ(ChildCData(ControlOf(xml, "IWMEMO1"), "value").substr(0, 11), "memo line 1");

        // Second round: the page as rendered now, posted back unchanged.
        const std::string page = app.RenderPage();
        EXPECT_EQ(HTMLUnescape(ContentOfId(page, "IWLABEL1")), typed);
        EXPECT_EQ(AttrOf(StartTagWithId(page, "IWEDIT1"), "value"), typed);
        // No event runs in this post, so the text checked next can come only from the posted
        // fields or from state that was kept.
        app.Submit("", "", UnchangedFields(page));
        EXPECT_EQ(form->IWEdit1->Text(), typed);
        EXPECT_EQ(form->IWMemo1->Lines()[2], typed);
        const std::string page2 = app.RenderPage();
        // Compares the raw markup without unescaping. If one trip escaped an ampersand twice or
        // added a line break, the second page would differ from the first.
        EXPECT_EQ(ContentOfId(page2, "IWMEMO1"), ContentOfId(page, "IWMEMO1"));
        EXPECT_EQ(StartTagWithId(page2, "IWEDIT1"), StartTagWithId(page, "IWEDIT1"));
    }
}

// Values no browser can post for these controls: refused with a message
// naming the control, nothing of them stored, no event of the request run;
// the session goes on.
TEST(StdControlsPage, ForgedValuesAreRejectedAndTheSessionContinues) {
    // One field and the value that replaces it in an otherwise valid post, so a refusal can be
    // traced to that field alone.
    struct Case {
        const char* field;
        const char* value;
    };
    // The values probe both range and syntax. The full-submit test accepts index 2 for IWLISTBOX2
    // and 3 for IWRADIOGROUP1, so 3 and 4 are one past the end. 99999999999999999999 is too large
    // even for 64 bits. Forms such as 1e2, a leading space, +1 and 0x1 are ones a lenient number
    // parser would let through. The lists with an empty or missing part test the splitting at
    // commas.
    const Case cases[] = {
        {"IWLISTBOX2", "1000000000000"},
        {"IWLISTBOX2", "-1"},
        {"IWLISTBOX2", "-2"},
        {"IWLISTBOX2", "3"},
        {"IWLISTBOX2", "1e2"},
        {"IWLISTBOX2", " 1"},
        {"IWLISTBOX2", "+1"},
        {"IWLISTBOX2", "0x1"},
        {"IWLISTBOX2", ""},
        {"IWLISTBOX1", "0,3"},
        {"IWLISTBOX1", "0,,1"},
        {"IWLISTBOX1", "1,"},
        {"IWLISTBOX1", "-1"},
        {"IWCOMBOBOX1", "-1"},
        {"IWCOMBOBOX1", "99999999999999999999"},
        {"IWRADIOGROUP1", "4"},
        {"IWRADIOGROUP1", "-1"},
        {"IWCHECKBOX1", "yes"},
        {"IWRADIOBUTTON1", "1"},
        {"IWIMAGE1", "a,b"},
        {"IWIMAGE1", "12"},
        {"IWIMAGE1", "-1,5"},
        {"IWIMAGE1", "5,1e3"},
        {"IWIMAGE1", "99999999999,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        // A new app for each case keeps the starting state known, so a value stored by one case
        // cannot hide in the next.
        TestApp app;
        auto* form = app.CreateForm<TStdForm>();
        auto fields = UnchangedFields(app.RenderPage());
        Set(fields, c.field, c.value);
        // The callback names a valid event of another control. One bad field has to stop that
        // event too, not just its own control.
        const std::string xml = app.CallBack("IWBUTTONECHO.DoOnAsyncClick", fields);
        const std::string alert = TestApp::AlertOf(xml);
        EXPECT_THAT(alert, ::testing::HasSubstr(c.field)) << xml;
        EXPECT_EQ(form->Calls("echo"), 0);
        EXPECT_EQ(form->IWListbox2->ItemIndex(), 0);
        // The case 0,3 begins with a valid index. The selection must stay empty, so a list is
        // checked in full before any part of it is stored.
        EXPECT_EQ(form->IWListbox1->SelectedIndexes(), std::vector<int>{});
        EXPECT_EQ(form->IWComboBox1->ItemIndex(), 1);
        EXPECT_EQ(form->IWRadioGroup1->ItemIndex(), 0);
        EXPECT_FALSE(form->IWCheckBox1->Checked());
        // And the session goes on.
        const std::string ok = app.CallBack("IWBUTTONECHO.DoOnAsyncClick", UnchangedFields(app.RenderPage()));
        EXPECT_EQ(TestApp::AlertOf(ok), "");
        EXPECT_EQ(form->Calls("echo"), 1);
        // The same request as a full submit shows the message on the page
        // and submits nothing.
        TestApp full;
        auto* other = full.CreateForm<TStdForm>();
        // These fields were read from the first app's page; they suit this one because both forms
        // start in the same state.
        const std::string page = full.Submit("IWBUTTONSUBMIT", "", fields);
        EXPECT_THAT(TestApp::AlertOf(page), ::testing::HasSubstr(c.field));
        EXPECT_EQ(other->Calls("submit"), 0);
        EXPECT_EQ(other->IWListbox2->ItemIndex(), 0);
        EXPECT_EQ(other->IWListbox1->SelectedIndexes(), std::vector<int>{});
        EXPECT_EQ(other->IWComboBox1->ItemIndex(), 1);
        EXPECT_EQ(other->IWRadioGroup1->ItemIndex(), 0);
        EXPECT_FALSE(other->IWCheckBox1->Checked());
    }
}

TEST(StdControlsPage, AsyncEventsFireOnceAndAnswerWithTheChangedControls) {
    TestApp app;
    auto* form = app.CreateForm<TStdForm>();
    // The same vector serves all the callbacks below and gathers changes as it goes, like a page
    // whose inputs keep what the user did. Each later request therefore posts the earlier changes
    // again.
    auto fields = UnchangedFields(app.RenderPage());

    Set(fields, "IWLISTBOX1", "1,2");
    std::string xml = app.CallBack("IWLISTBOX1.DoOnAsyncChange", fields);
    EXPECT_EQ(form->IWLabelStatus->Caption(), "list1 #1: 1,2");
    // The handler changed this label, so the reply must contain it; the list box already shows in
    // the browser what it posted.
    EXPECT_NE(ControlOf(xml, "IWLABELSTATUS"), "");
    EXPECT_EQ(ControlOf(xml, "IWLISTBOX1"), "") << "posted state is not sent back";

    Set(fields, "IWCOMBOBOX1", "2");
    app.CallBack("IWCOMBOBOX1.DoOnAsyncChange", fields);
    EXPECT_EQ(form->IWLabelStatus->Caption(), "combo #1: Blue");

    Set(fields, "IWCHECKBOX1", "on");
    app.CallBack("IWCHECKBOX1.DoOnAsyncClick", fields);
    EXPECT_EQ(form->IWLabelStatus->Caption(), "check #1: on");

    Set(fields, "IWRADIOBUTTON1", "off");
    Set(fields, "IWRADIOBUTTON2", "on");
    app.CallBack("IWRADIOBUTTON2.DoOnAsyncClick", fields);
    EXPECT_EQ(form->IWLabelStatus->Caption(), "radio #1: IWRadioButton2 on");

    // The timer: started by a callback, it answers with the script that
    // starts it in the page; each tick fires once.
    xml = app.CallBack("IWBUTTONTIMER.DoOnAsyncClick", fields);
    EXPECT_THAT(xml, ::testing::HasSubstr("IWStdTimerStart('IWTIMER1', 200,")) << xml;
    // Each callback stands for one tick sent by the page. The test does not wait for the interval,
    // so it does not depend on timing.
    app.CallBack("IWTIMER1.DoOnAsyncTimer", fields);
    app.CallBack("IWTIMER1.DoOnAsyncTimer", fields);
    EXPECT_EQ(form->IWLabelStatus->Caption(), "tick #2: 2");

    // The changed values were posted again with every later callback. Counts of 1 show that an
    // event runs when the request names it, not because a posted value is present.
    EXPECT_EQ(form->Calls("list1"), 1);
    EXPECT_EQ(form->Calls("combo"), 1);
    EXPECT_EQ(form->Calls("check"), 1);
    EXPECT_EQ(form->Calls("radio"), 1);
}

TEST(StdControlsPage, DisabledControlsIgnoreEventsAndPostedValues) {
    TestApp app;
    auto* form = app.CreateForm<TStdForm>();
    // The state is changed before the first rendering, so the page itself already shows the
    // controls as disabled or read-only.
    app.InSession([&] {
        form->IWButtonEcho->SetEnabled(false);
        form->IWButtonSubmit->SetEnabled(false);
        form->IWEdit1->SetReadOnly(true);
        form->IWTimer1->SetEnabled(false);
        return 0;
    });
    const std::string html = app.RenderPage();
    EXPECT_THAT(StartTagWithId(html, "IWBUTTONECHO"), ::testing::HasSubstr(" disabled"));
    EXPECT_THAT(StartTagWithId(html, "IWEDIT1"), ::testing::HasSubstr(" readonly"));
    auto fields = UnchangedFields(html);
    Set(fields, "IWEDIT1", "changed");
    // A browser would not send these requests from disabled controls. They are sent anyway, to
    // show that the server decides by its own state and not by what the page permits.
    app.CallBack("IWBUTTONECHO.DoOnAsyncClick", fields);
    app.Submit("IWBUTTONSUBMIT", "", fields);
    app.CallBack("IWTIMER1.DoOnAsyncTimer", fields);
    EXPECT_EQ(form->Calls("echo"), 0);
    EXPECT_EQ(form->Calls("submit"), 0);
    EXPECT_EQ(form->Calls("tick"), 0);
    // All three requests posted "changed" for the read-only edit, and its starting text is still
    // there.
    EXPECT_EQ(form->IWEdit1->Text(), "hello");
}

}  // namespace
}  // namespace qor::test
