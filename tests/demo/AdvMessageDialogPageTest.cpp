// The message dialog page: what each handler does to the dialog, the label
// text it reports, the validated edit, and forged posts; every reply of a
// run through the page parses as XML.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/AdvMessageDialog.h"
#include "demo/LeftFrame.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor::msgdlg {
namespace {

using test::ExecuteTextOf;

// Key under which the first dialog's browser-side state is posted. It is upper case like the other
// posted names, and tests add it to Fields() when a post has to say what the dialog did.
constexpr const char* kD1 = "QORADVMESSAGEDIALOG1";

// Builds the state string the dialog posts for a button press: caret-prefixed name:value parts in
// a fixed order. Click(1) gives "^index:1^input1:^input2:^inputC:^isvisible:true^cb:". Index 0 is
// OK, 1 Yes, 2 No, and 100 stands for a custom button. in1 goes in as it is, so a caller passes it
// already percent-encoded.
std::string Click(int index, std::string_view in1 = "", std::string_view cb = "") {
    return "^index:" + std::to_string(index) + "^input1:" + std::string(in1) +
           "^input2:^inputC:^isvisible:true^cb:" + std::string(cb);
}

// A full set of the page's posted fields, as the browser would send them.
std::vector<TIWField> Fields(std::vector<TIWField> extra = {}) {
    // Defaults have every check box off except CBOVERLAY. In the two radio groups the number
    // before the bar is the picked item, so "0|^^^^" picks the first of five.
    std::vector<TIWField> f = {{"CBDETAILTEXT", "off"},       {"CBCUSTOMCOLORS", "off"},  {"CBOVERLAY", "on"},
                               {"CBVERIFICATION", "off"},     {"CBINCLUDEREGION", "off"}, {"CBYESNO", "off"},
                               {"CBCUSTOMBUTTON", "off"},     {"IWEDIT1", "Custom"},      {"IWEDIT3", "1234"},
                               {"IWEDIT2", "my region edit"}, {"RGINPUT", "0|^^^^"},      {"RGPOSITION", "0|^^"}};
    // An override replaces the default in place, so a name is posted once and the last of several
    // equal overrides wins. A name without a default, such as kD1, is appended at the end.
    for (auto& [name, v] : extra) {
        bool replaced = false;
        for (auto& field : f)
            if (field.first == name) {
                field.second = v;
                replaced = true;
            }
        if (!replaced) f.emplace_back(name, v);
    }
    return f;
}

TEST(AdvMessageDialogPage, RegisteredUnderItem23AndSetUp) {
    // Runs before the lookup on the next line, which needs page 23 to be registered.
    AdvMessageDialogInitialization();
    EXPECT_TRUE(static_cast<bool>(DemoPageClass(23)));
    test::TestApp app;
    auto* form = app.CreateForm<TformAdvMessageDialog>();
    app.InSession([&] { form->OnCreate(*form); });
    // The checks at the end of this test rest on this setting: IWRegion1 is not visible, yet its
    // id and its edit must be in the rendered page.
    EXPECT_TRUE(form->RenderInvisibleControls());
    const TQorAdvMessageDialog& d1 = *form->QorAdvMessageDialog1;
    EXPECT_EQ(d1.Caption(), "<img src=\"/files/warning.gif\" alt=\"\"> QVO Software");
    EXPECT_EQ(d1.VerificationText(), "Do not display this dialog again");
    EXPECT_EQ(d1.BGColorTo(), clWhite);
    EXPECT_EQ(d1.PositionControl(), form->IWButton1);
    EXPECT_EQ(d1.CollapseControlText(), "Show details");
    EXPECT_EQ(d1.ExpandControlHint(), "Hide details");
    EXPECT_EQ(d1.CaptionFont().Size(), 10);
    EXPECT_EQ(form->QorAdvMessageDialog2->CommonButtons(), (TIWCommonButtons{cbOK, cbCancel}));
    EXPECT_TRUE(form->cbOverlay->Checked());
    EXPECT_FALSE(form->IWRegion1->Visible());
    EXPECT_EQ(form->rgInput->Items().Count(), 5);
    EXPECT_EQ(form->rgPosition->Items()[2], "At Control");
    // The region holds its label, its edit and a date picker.
    const TQorDatePicker& picker = *form->QorDatePicker1;
    // Compares the parent itself, because the order of ids in the page shows only that one control
    // comes after another.
    for (const TIWControl* c : std::initializer_list<const TIWControl*>{form->IWLabel3, form->IWEdit2, &picker})
        EXPECT_EQ(c->Parent(), form->IWRegion1) << c->Name();
    EXPECT_EQ(picker.Date(), EncodeDate(2012, 1, 3));
    EXPECT_EQ(picker.DateFormat(), dfEU);
    EXPECT_EQ(picker.DateSep(), dsSlash);
    EXPECT_EQ(picker.HoverColor(), clLime);
    EXPECT_EQ(picker.MonthColor(), clInfoBk);
    EXPECT_EQ(picker.TodayColor(), clRed);
    // The invisible region, its edit and its picker are in the page.
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("id=\"IWREGION1\""));
    EXPECT_THAT(page, ::testing::HasSubstr("name=\"IWEDIT2\""));
    const std::size_t region = page.find("id=\"IWREGION1\"");
    const std::size_t pickerAt = page.find("QORDATEPICKER1");
    // Must be fatal and come first: npos is the largest size_t, so a missing picker would
    // otherwise pass the "greater than region" check.
    ASSERT_NE(pickerAt, std::string::npos);
    EXPECT_GT(pickerAt, region);
}

// Calls the handler directly instead of posting, so a row can use any index, such as 3, without
// the check a posted state goes through.
TEST(AdvMessageDialogPage, ButtonReportsInTheLabelAsText) {
    test::TestApp app;
    auto* form = app.CreateForm<TformAdvMessageDialog>();
    TQorAdvMessageDialog& d1 = *form->QorAdvMessageDialog1;
    struct Case {
        int index;
        const char* input;
        const char* emptyText;
        bool verified;
        const char* label;
    };
    // Rows cover the parts of the label. An unknown index reads "other button"; input is added
    // only when it is not empty and differs from the empty text, so "Your Comments" against the
    // same empty text reports the button alone; verification is added only when checked.
    const Case cases[] = {
        {0, "", "", false, "OK button clicked"},
        {1, "", "", false, "Yes button clicked"},
        {2, "", "", false, "No button clicked"},
        {3, "", "", false, "other button clicked"},
        {100, "", "", false, "other button clicked"},
        {0, "Your Comments", "Your Comments", false, "OK button clicked"},
        {0, "alice", "", true, "OK button clicked: Input = alice: Verification = checked"},
        {2, "</script><b>", "Your Comments", false, "No button clicked: Input = </script><b>"},
    };
    TStringList params;
    for (const Case& c : cases) {
        // Both properties are set for every row because all rows share one dialog, and a value
        // left from the row before would change the label. The "Verification = checked" part comes
        // from the property, as the call below passes the same false each time.
        d1.SetEmptyText(c.emptyText);
        d1.SetVerificationCheckBoxChecked(c.verified);
        bool allow = true;
        form->QorAdvMessageDialog1AsyncButtonClick(d1, params, c.index, c.input, "", false, allow);
        EXPECT_TRUE(allow);
        EXPECT_EQ(form->IWLabel1->Caption(), c.label) << c.index << c.input;
    }
    // Shown as text.
    const std::string page = app.RenderPage();
    // The label still holds the last row's caption, so this one render checks that the markup in
    // it comes out escaped.
    EXPECT_THAT(page, ::testing::HasSubstr("No button clicked: Input = &lt;/script&gt;&lt;b&gt;"));
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("Input = </script>")));
}

// Drives each option through the event its control posts, then reads the dialog's properties.
// Every post carries the full field set, so an option switched on in one call is posted as off in
// the next unless it is repeated.
TEST(AdvMessageDialogPage, OptionsReachTheDialog) {
    test::TestApp app;
    auto* form = app.CreateForm<TformAdvMessageDialog>();
    TQorAdvMessageDialog& d1 = *form->QorAdvMessageDialog1;
    app.RenderPage();

    app.CallBack("CBYESNO.DoOnAsyncClick", Fields({{"CBYESNO", "on"}}));
    EXPECT_EQ(d1.CommonButtons(), (TIWCommonButtons{cbYes, cbNo}));
    app.CallBack("CBDETAILTEXT.DoOnAsyncClick", Fields({{"CBDETAILTEXT", "on"}}));
    EXPECT_EQ(d1.ExpandedText(), "Detail text");
    app.CallBack("CBVERIFICATION.DoOnAsyncClick", Fields({{"CBVERIFICATION", "on"}}));
    EXPECT_TRUE(d1.ShowVerificationCheckBox());
    // The caption of the custom button is taken from IWEDIT1 in the same post, and the list keeps
    // it unescaped.
    app.CallBack("CBCUSTOMBUTTON.DoOnAsyncClick", Fields({{"CBCUSTOMBUTTON", "on"}, {"IWEDIT1", "Go <b>"}}));
    ASSERT_EQ(d1.CustomButtons().Count(), 1);
    EXPECT_EQ(d1.CustomButtons()[0], "Go <b>");
    // Fields() without extras posts the box as off, which must empty the list again.
    app.CallBack("CBCUSTOMBUTTON.DoOnAsyncClick", Fields());
    EXPECT_EQ(d1.CustomButtons().Count(), 0);

    struct InputCase {
        const char* posted;
        TIWInputType type;
        const char* emptyText;
    };
    // Each radio item must set both the input type and the matching empty text. Item 0 comes last,
    // so going back to no input after the other types is covered too.
    for (const InputCase& c :
         {InputCase{"1|^^^^", itString, "Your Comments"}, InputCase{"2|^^^^", itInteger, "Your Comments"},
          InputCase{"3|^^^^", itLogin, ""}, InputCase{"4|^^^^", itCheck, ""}, InputCase{"0|^^^^", itNone, ""}}) {
        // Puts text in first, so the check for an empty InputString shows that the handler cleared
        // it.
        d1.SetInputString("left over");
        app.CallBack("RGINPUT.DoOnAsyncClick", Fields({{"RGINPUT", c.posted}}));
        EXPECT_EQ(d1.InputType(), c.type) << c.posted;
        EXPECT_EQ(d1.EmptyText(), c.emptyText) << c.posted;
        EXPECT_EQ(d1.InputString(), "") << c.posted;
    }

    app.Submit("RGPOSITION", "", Fields({{"RGPOSITION", "1|^^"}}));
    EXPECT_EQ(d1.Position(), pBottomRight);
    EXPECT_EQ(d1.PositionType(), ptDefault);
    // Item 2 anchors the dialog to IWButton1, while item 1 above keeps the default position type
    // and only changes Position.
    app.Submit("RGPOSITION", "", Fields({{"RGPOSITION", "2|^^"}}));
    EXPECT_EQ(d1.PositionType(), ptAtControl);
    EXPECT_EQ(d1.PositionControl(), form->IWButton1);

    app.Submit("CBOVERLAY", "", Fields({{"CBOVERLAY", "off"}}));
    EXPECT_EQ(d1.OverlayOpacity(), 0);
    // Here Fields() switches the option back on, since CBOVERLAY is the one box that is on by
    // default; the opacity returns from 0 to 3.
    app.Submit("CBOVERLAY", "", Fields());
    EXPECT_EQ(d1.OverlayOpacity(), 3);
    app.Submit("CBCUSTOMCOLORS", "", Fields({{"CBCUSTOMCOLORS", "on"}}));
    EXPECT_EQ(d1.CaptionBGColor(), RGB(0xFF, 0xD7, 0x00));
    EXPECT_EQ(d1.CaptionFont().Color(), clWhite);
    // Switching the box off must put the plain colours back, not merely stop setting the custom
    // ones.
    app.Submit("CBCUSTOMCOLORS", "", Fields());
    EXPECT_EQ(d1.CaptionBGColor(), RGB(0xFC, 0xFC, 0xFC));
    EXPECT_EQ(d1.BGColorTo(), clWhite);
    EXPECT_EQ(d1.CloseButtonColor(), clBlack);

    // The colour examples show the second dialog in their look.
    TQorAdvMessageDialog& d2 = *form->QorAdvMessageDialog2;
    // A full submit returns the whole page, so the call that shows the second dialog has to be in
    // its script as well as in the server-side flag.
    const std::string page = app.Submit("IWBUTTON2", "", Fields());
    EXPECT_TRUE(d2.ShowDialog());
    EXPECT_THAT(page, ::testing::HasSubstr("QORADVMESSAGEDIALOG2Show();"));
    EXPECT_EQ(d2.Font().Color(), RGB(0x1A, 0x57, 0x12));
    EXPECT_EQ(d2.BGGradientDirection(), gdHorizontal);
    app.Submit("IWBUTTON5", "", Fields());
    EXPECT_FALSE(d2.ShowCloseButton());
    EXPECT_FALSE(d2.ShowShadow());
    EXPECT_EQ(d2.ButtonBarBGColorTo(), RGB(0xDD, 0xEA, 0xFB));
}

TEST(AdvMessageDialogPage, ValidatedEditOpensTheDialogBelowFiveCharacters) {
    test::TestApp app;
    auto* form = app.CreateForm<TformAdvMessageDialog>();
    TQorAdvMessageDialog& d1 = *form->QorAdvMessageDialog1;
    app.RenderPage();
    // The limit counts characters, not bytes. Four é are 8 bytes in UTF-8 and still open the
    // dialog; five are 10 bytes and pass. The empty edit counts as too short.
    for (auto [text, opens] : {std::pair{"1234", true},
                               {"12345", false},
                               {"", true},
                               {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true},
                               {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", false}}) {
        // A row that opens the dialog anchors it to IWEdit3, so the anchor is set back here; a row
        // that does not open it must then leave IWButton1 in place.
        d1.SetPositionControl(form->IWButton1);
        const std::string reply = app.CallBack("IWEDIT3.DoOnAsyncExit", Fields({{"IWEDIT3", text}}));
        EXPECT_EQ(d1.ShowDialog(), opens) << text;
        // The cast gives both branches of the conditional one common pointer type.
        const TIWControl* anchor = opens ? static_cast<TIWControl*>(form->IWEdit3) : form->IWButton1;
        EXPECT_EQ(d1.PositionControl(), anchor) << text;
        EXPECT_EQ(d1.PositionType(), opens ? ptAtControl : ptDefault) << text;
        // The dialog is part of the reply only when it opens; a valid text must not send it again.
        EXPECT_EQ(reply.find("<control id=\"QORADVMESSAGEDIALOG1\"") != std::string::npos, opens) << text;
        if (opens) {
            EXPECT_EQ(d1.Notes(), "Please enter at least 5 characters.");
            EXPECT_THAT(ExecuteTextOf(reply),
                        ::testing::HasSubstr("QORADVMESSAGEDIALOG1PositionControlID = \"IWEDIT3\";"));
        }
        // Closed again, as the browser would; Show Dialog goes back to the
        // chosen position.
        app.CallBack("IWEDIT3.DoOnAsyncExit", Fields({{"IWEDIT3", "long enough"}, {kD1, "^isvisible:false"}}));
        app.CallBack("IWBUTTON1.DoOnAsyncClick", Fields());
        EXPECT_EQ(d1.PositionType(), ptDefault) << text;
        EXPECT_EQ(d1.Position(), pCentered) << text;
        // Closes the dialog that Show Dialog just opened. Without this the next row would start
        // with ShowDialog still true, and "12345" would fail.
        app.CallBack("IWEDIT3.DoOnAsyncExit", Fields({{"IWEDIT3", "long enough"}, {kD1, "^isvisible:false"}}));
    }
    // With Bottom Right chosen, the message still opens beside the edit, and
    // Show Dialog at the bottom right.
    app.Submit("RGPOSITION", "", Fields({{"RGPOSITION", "1|^^"}}));
    // RGPOSITION is repeated in the post, because the default set would send item 0 and undo the
    // choice of Bottom Right.
    app.CallBack("IWEDIT3.DoOnAsyncExit", Fields({{"IWEDIT3", "12"}, {"RGPOSITION", "1|^^"}}));
    EXPECT_EQ(d1.PositionType(), ptAtControl);
    app.CallBack("IWBUTTON1.DoOnAsyncClick", Fields({{"RGPOSITION", "1|^^"}, {kD1, "^isvisible:false"}}));
    EXPECT_EQ(d1.PositionType(), ptDefault);
    EXPECT_EQ(d1.Position(), pBottomRight);
}

TEST(AdvMessageDialogPage, ARunThroughThePageGivesWellFormedRepliesAndRefusesForgeries) {
    test::TestApp app;
    auto* form = app.CreateForm<TformAdvMessageDialog>();
    app.InSession([&] { form->OnCreate(*form); });
    TQorAdvMessageDialog& d1 = *form->QorAdvMessageDialog1;
    app.RenderPage();
    std::vector<std::string> replies;
    // Sends a callback and keeps its reply for the parse checks further down. The lambda returns a
    // copy, so a caller's reply stays valid when the vector grows.
    auto call = [&](const char* name, std::vector<TIWField> extra = {}) {
        replies.push_back(app.CallBack(name, Fields(std::move(extra))));
        return replies.back();
    };
    call("CBINCLUDEREGION.DoOnAsyncClick", {{"CBINCLUDEREGION", "on"}});
    EXPECT_EQ(d1.ContentRegion(), form->IWRegion1);
    // CBINCLUDEREGION stays on in the posts that follow, since leaving it out would post the box
    // as off.
    call("CBINCLUDEREGION.DoOnAsyncClick", {{"CBINCLUDEREGION", "on"}, {"RGINPUT", "1|^^^^"}});
    call("RGINPUT.DoOnAsyncClick", {{"CBINCLUDEREGION", "on"}, {"RGINPUT", "1|^^^^"}});
    call("IWBUTTON1.DoOnAsyncClick", {{"CBINCLUDEREGION", "on"}, {"RGINPUT", "1|^^^^"}});
    EXPECT_TRUE(d1.ShowDialog());
    EXPECT_TRUE(form->IWRegion1->Visible());
    // Decodes to a closing script tag, an image with a handler, and "]]>", which would end a CDATA
    // section. One input thus tries HTML, script and XML at the same time.
    const std::string hostile = "%3C/script%3E%3Cimg src=x onerror=alert(1)%3E]]%3E";
    std::string reply = call("QORADVMESSAGEDIALOG1.DoOnAsyncButtonClick",
                             {{"CBINCLUDEREGION", "on"}, {"RGINPUT", "1|^^^^"}, {kD1, Click(0, hostile)}});
    // An accepted click closes the dialog on the server as well, without a separate post saying
    // so.
    EXPECT_FALSE(d1.ShowDialog());
    EXPECT_EQ(form->IWLabel1->Caption(), "OK button clicked: Input = </script><img src=x onerror=alert(1)>]]>");
    EXPECT_THAT(reply, ::testing::HasSubstr("&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;]]&gt;"));
    // Opened again with the region and the typed text in the field.
    call("IWBUTTON1.DoOnAsyncClick", {{"CBINCLUDEREGION", "on"}, {"RGINPUT", "1|^^^^"}, {kD1, "^isvisible:false"}});
    // The box is missing from the extras and so posted as off: the region has to leave the dialog
    // that was just opened with it.
    call("CBINCLUDEREGION.DoOnAsyncClick", {{"RGINPUT", "1|^^^^"}});
    EXPECT_EQ(d1.ContentRegion(), nullptr);
    // The region went back to its own place, hidden.
    EXPECT_FALSE(form->IWRegion1->Visible());
    EXPECT_EQ(form->IWRegion1->Top(), 620);

    for (const std::string& r : replies) {
        const std::string execute = ExecuteTextOf(r);
        // Fatal, so that the marker for a reply that could not be read is not handed on to the
        // script check.
        ASSERT_NE(execute, "<invalid>") << r;
        EXPECT_TRUE(test::NodeAccepts(execute)) << execute;
    }

    // Forged states: refused, nothing reported, the session goes on.
    form->IWLabel1->SetCaption("before");
    // The last four rows and the two with Click(0) each break one rule of the format. Click(0)
    // itself was accepted above, so there the encoding or the flag is what gets refused. Yes and
    // the custom button are refused because their boxes are posted as off.
    const std::string forged[] = {
        Click(7),             // no such button
        Click(1),             // Yes is not shown
        Click(100),           // nor a custom button
        Click(0, "%G0"),      // bad encoding
        Click(0, "", "yes"),  // not a flag
        "^index:0^input1:",   // cut short
        "isvisible:false",
    };
    for (const std::string& s : forged) {
        reply = app.CallBack("QORADVMESSAGEDIALOG1.DoOnAsyncButtonClick", Fields({{kD1, s}}));
        // The caption was set to "before", so a handler that ran in spite of the alert would show
        // up as a changed label.
        EXPECT_THAT(test::TestApp::AlertOf(reply), ::testing::HasSubstr("The posted dialog state is not valid.")) << s;
        EXPECT_EQ(form->IWLabel1->Caption(), "before") << s;
    }
    // A full submit naming the dialog without a click does nothing.
    app.Submit(kD1, "", Fields());
    EXPECT_EQ(form->IWLabel1->Caption(), "before");
    // The click event without any posted dialog state is ignored quietly: no report in the label
    // and, unlike the forged states, no alert.
    reply = app.CallBack("QORADVMESSAGEDIALOG1.DoOnAsyncButtonClick", Fields());
    EXPECT_EQ(form->IWLabel1->Caption(), "before");
    EXPECT_EQ(test::TestApp::AlertOf(reply), "");
}

}  // namespace
}  // namespace qor::msgdlg
