// The message dialog: defaults, the posted state (strict, all or nothing),
// the click events by submit and by callback, and what it writes into the
// page and into replies, checked by node and Python's XML parser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/panels/MessageDialog.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompEdit.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor::msgdlg {
namespace {

using test::CountOf;
using test::ExecuteTextOf;
using test::NodeAccepts;
using test::StartTagWithId;

// A page with one dialog "Dlg" (HTML name DLG), an invisible region and an
// edit to anchor the dialog to.
class TDialogForm : public TIWAppForm {
public:
    // Loaded is called by hand as the last step, after the dialog, region and edit exist.
    TDialogForm() {
        SetBounds(0, 0, 800, 600);
        Dlg = CreateComponent<TQorAdvMessageDialog>("Dlg");
        Region = CreateComponent<TIWRegion>("Rgn");
        // The place 40,50 and the hidden state are what ContentRegionIsBorrowedAndGivenBack
        // expects back once the dialog lets go of the region, and the size 220 by 90 must turn up
        // in the placeholder table. Change these numbers only together with that test.
        Region->SetBounds(40, 50, 220, 90);
        Region->SetVisible(false);
        Edit = CreateComponent<TIWEdit>("Ed");
        Edit->SetBounds(300, 200, 100, 20);
        Dlg->Loaded();
    }
    TQorAdvMessageDialog* Dlg;
    TIWRegion* Region;
    TIWEdit* Edit;
};

// Builds the state the page posts for a click: six parts in fixed order, each led by a caret.
// Click(2, "hello") gives "^index:2^input1:hello^input2:^inputC:^isvisible:true^cb:". The texts go
// in as they are, so a caller must percent-encode a caret or percent sign itself, or leave it raw
// to build a state that is refused.
std::string Click(int index, std::string_view in1 = "", std::string_view in2 = "", std::string_view inC = "",
                  std::string_view visible = "true", std::string_view cb = "") {
    return "^index:" + std::to_string(index) + "^input1:" + std::string(in1) + "^input2:" + std::string(in2) +
           "^inputC:" + std::string(inC) + "^isvisible:" + std::string(visible) + "^cb:" + std::string(cb);
}

// The dialog's inline script of a rendered page.
std::string DialogScript(const std::string& page) {
    const std::size_t start = page.find("<script>\rvar DLGIsVisible");
    if (start == std::string::npos) return {};
    // Nine characters are the tag "<script>" (8) and the CR after it (1), so the text handed to
    // node begins at "var DLGIsVisible".
    const std::size_t body = start + 9;
    return page.substr(body, page.find("</script>", body) - body);
}

// Takes the first style block of the page, with its opening tag but without the closing one, or an
// empty string if the page has none.
std::string StyleBlock(const std::string& page) {
    const std::size_t start = page.find("<style>");
    return start == std::string::npos ? std::string() : page.substr(start, page.find("</style>", start) - start);
}

TEST(MessageDialog, DefaultsAndSetters) {
    TQorAdvMessageDialog d;
    EXPECT_EQ(d.Width(), 140);
    EXPECT_EQ(d.Height(), 25);
    EXPECT_EQ(d.ZIndex(), 1001);
    EXPECT_EQ(d.BGColor(), clWhite);
    EXPECT_EQ(d.BGColorTo(), clNone);
    EXPECT_EQ(d.ButtonBarBGColor(), TColor(0xF0F0F0));
    EXPECT_EQ(d.CaptionBGColorTo(), TColor(0xEDEDED));
    EXPECT_EQ(d.Font().Color(), TColor(0x993300));
    EXPECT_EQ(d.Font().Size(), 12);
    EXPECT_TRUE(d.CaptionFont().Bold());
    EXPECT_EQ(d.ButtonBarFont().FontName(), "Helvetica");
    EXPECT_EQ(d.CollapseControlText(), "Show details");
    EXPECT_EQ(d.CommonButtons(), (TIWCommonButtons{cbOK}));
    EXPECT_EQ(d.OverlayOpacity(), 2);
    EXPECT_EQ(d.RoundedBorderRadius(), 8);
    // -1 stands for no click yet; 0 cannot, because it is the index of the OK button.
    EXPECT_EQ(d.ButtonIndex(), -1);
    EXPECT_FALSE(d.ShowDialog());
    // Made in code, the dialog keeps the texts a designer would add empty.
    EXPECT_EQ(d.Caption(), "");
    EXPECT_EQ(d.Notes(), "");
    // Fills in the texts the constructor left empty. Note the pairing: CollapseControlText is
    // "Show details" and ExpandControlText is "Hide details", the reverse of what the names
    // suggest.
    d.SetDesignDefaults();
    EXPECT_EQ(d.Caption(), "Caption");
    EXPECT_EQ(d.CloseButtonHint(), "Close");
    EXPECT_EQ(d.ExpandControlText(), "Hide details");

    // All pairs run on the same dialog, so their order matters. A value outside 0 to 10 is
    // ignored, not clamped: 11 leaves the default 2, and -1 leaves the 10 set just before it.
    for (auto [set, expected] : {std::pair{11, 2}, {0, 0}, {10, 10}, {-1, 10}, {5, 5}}) {
        d.SetOverlayOpacity(set);
        EXPECT_EQ(d.OverlayOpacity(), expected) << set;
    }
    // Close comes before Retry among the indexes.
    EXPECT_EQ(CommonButtonIndex(cbClose), 4);
    EXPECT_EQ(CommonButtonIndex(cbRetry), 5);

    // The setters above may have marked the dialog as changed, so the flag is cleared first;
    // otherwise the checks below would not show which setter raised it.
    d.ClearInvalidation();
    d.SetBGColor(clRed);  // a plain field
    EXPECT_FALSE(d.Invalidated());
    d.SetNotes("x");
    EXPECT_TRUE(d.Invalidated());
    // Cleared again so that the flag seen after Show comes from Show and not from SetNotes.
    d.ClearInvalidation();
    d.Show();
    EXPECT_TRUE(d.ShowDialog());
    EXPECT_TRUE(d.Invalidated());
}

TEST(MessageDialog, PostedStateIsParsedStrictly) {
    TQorAdvMessageDialog d;
    // Shows the indexes 0 (OK), 4 (Close) and Cancel's own; the three custom buttons below add 100
    // to 102. The accepted and refused clicks further down depend on exactly this choice.
    d.SetCommonButtons({cbOK, cbCancel, cbClose});
    d.CustomButtons().Add("A");
    d.CustomButtons().Add("B");
    d.CustomButtons().Add("C");
    d.SetInputCheck(true);
    d.SetVerificationCheckBoxChecked(true);

    d.Show();
    // The short form with the visible part alone closes the dialog without a click, so the button
    // index stays -1.
    d.SetValue("^isvisible:false");
    EXPECT_FALSE(d.ShowDialog());
    EXPECT_EQ(d.ButtonIndex(), -1);

    // Custom button 2; typed separators arrive encoded and come back as typed.
    d.Show();
    // Decoding turns %5E into a caret, %25 into a percent sign, %7C into a bar and %0A into a line
    // feed, while a plus stays a plus and does not become a space. The state says isvisible:true,
    // yet the dialog is closed afterwards: a click closes it whatever that part says.
    d.SetValue(Click(102, "a%5Eb%25c%7C+%0A", "p%3Bw", "", "true", ""));
    EXPECT_EQ(d.ButtonIndex(), 102);
    EXPECT_EQ(d.InputString(), "a^b%c|+\n");
    EXPECT_EQ(d.InputPassword(), "p;w");
    EXPECT_FALSE(d.ShowDialog());
    // Empty check parts leave the check states alone.
    EXPECT_TRUE(d.InputCheck());
    EXPECT_TRUE(d.VerificationCheckBoxChecked());
    // Both check parts now say "false" and are taken over. An empty input part is not skipped as
    // an empty check part is: it replaces the text of the click before with an empty one.
    d.SetValue(Click(4, "", "", "false", "false", "false"));
    EXPECT_EQ(d.ButtonIndex(), 4);
    EXPECT_EQ(d.InputString(), "");
    EXPECT_FALSE(d.InputCheck());
    EXPECT_FALSE(d.VerificationCheckBoxChecked());

    // Anything else is refused and changes nothing.
    const std::string refused[] = {
        "x",
        "^",
        "isvisible:false",
        "^isvisible:",
        "^isvisible:no",
        "^isvisible:false^isvisible:false",
        "^index:3",
        Click(1),    // Yes is not shown
        Click(5),    // nor Retry
        Click(103),  // three custom buttons
        Click(-1),
        Click(6),
        "^index:0x1^input1:^input2:^inputC:^isvisible:true^cb:",
        "^index: 0^input1:^input2:^inputC:^isvisible:true^cb:",
        "^index:99999999999999999999^input1:^input2:^inputC:^isvisible:true^cb:",
        Click(0, "%zz"),
        Click(0, "%4"),
        Click(0, "", "", "yes"),
        Click(0, "", "", "1"),
        Click(0, "", "", "", "TRUE"),
        Click(0, "", "", "", "true", "on"),
        Click(0) + "^cb:",
        "^input1:^index:0^input2:^inputC:^isvisible:true^cb:",
        "^index:0^input1:^input2:^inputC^isvisible:true^cb:",
        "^index:0^input1:a^b^input2:^inputC:^isvisible:true^cb:",
    };
    // Opens the dialog so that a refused post has something to close by mistake. The index 4 and
    // the empty input text left by the last accepted click are the other values that must survive.
    d.Show();
    for (const std::string& s : refused) {
        // Several strings start with a valid index 0 and break only later, such as a bad escape in
        // input1 or "on" in the last part. The index must still be 4 afterwards, so the whole
        // state has to be checked before any of it is stored. A raw caret inside a text, as in
        // "a^b", counts as the start of a new part.
        EXPECT_THROW(d.SetValue(s), EConvertError) << s;
        EXPECT_EQ(d.ButtonIndex(), 4) << s;
        EXPECT_EQ(d.InputString(), "") << s;
        EXPECT_TRUE(d.ShowDialog()) << s;
    }
    // An empty post changes nothing.
    d.SetValue("");
    EXPECT_TRUE(d.ShowDialog());
}

// A page whose dialog counts its events.
struct TCountingForm : TDialogForm {
    // Shows only Yes (1) and No (2), so a posted 0 for OK can serve as a click on a button that is
    // not there. The submit event is assigned here for both tests that use the form; the callback
    // event is left to AddAsync.
    TCountingForm() {
        Dlg->SetCommonButtons({cbYes, cbNo});
        Dlg->SetInputType(itString);
        Dlg->OnButtonClick = [this](TIWControl&, int index, const std::string& in, const std::string&, bool,
                                    bool& allow) {
            ++submits;
            lastIndex = index;
            lastInput = in;
            // The flag is passed by reference and is the handler's answer: false keeps the dialog
            // open. A test steers it through allowClose before it posts the click.
            allow = allowClose;
        };
    }
    // Call this before the page is rendered, because the way a click is raised is written into the
    // page: with this event assigned the script makes a callback, without it a submit.
    void AddAsync() {
        Dlg->OnAsyncButtonClick = [this](TIWControl&, TStringList&, int index, const std::string& in,
                                         const std::string&, bool, bool& allow) {
            ++callbacks;
            lastIndex = index;
            lastInput = in;
            allow = allowClose;
        };
    }
    // The -1 differs from every button index, so a handler that was never called cannot pass for
    // one that got a click.
    int submits = 0, callbacks = 0, lastIndex = -1;
    std::string lastInput;
    bool allowClose = true;
};

TEST(MessageDialog, ClickBySubmitFiresOnButtonClickAndKeepsTheDialogOpenOnRefusal) {
    test::TestApp app;
    auto* form = app.CreateForm<TCountingForm>();
    std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("SubmitClick('DLG','',false);"));
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("processAjaxEvent('onButtonClick'")));

    // The first argument names the control that submits, the pair in braces is its posted field.
    // Both are needed: the field brings the click into the dialog, the name makes it raise the
    // event.
    page = app.Submit("DLG", "", {{"DLG", Click(2, "hello")}});
    EXPECT_EQ(form->submits, 1);
    EXPECT_EQ(form->lastIndex, 2);
    EXPECT_EQ(form->lastInput, "hello");
    EXPECT_FALSE(form->Dlg->ShowDialog());
    EXPECT_THAT(page, ::testing::HasSubstr("DLGInitHidden();"));
    // The page comes back with the field empty; the click is not posted twice.
    EXPECT_EQ(test::RawAttrOf(StartTagWithId(page, "DLG_INPUT"), "value"), "");

    form->allowClose = false;
    page = app.Submit("DLG", "", {{"DLG", Click(1)}});
    EXPECT_EQ(form->submits, 2);
    // Nothing in this test calls Show, and the first click left the dialog closed, so it can be
    // open here only because the handler refused to close it.
    EXPECT_TRUE(form->Dlg->ShowDialog());
    EXPECT_THAT(page, ::testing::HasSubstr("DLGShow();"));
    EXPECT_THAT(StartTagWithId(page, "DLG"), ::testing::HasSubstr("visibility:visible;"));

    // A submit naming the dialog without a click, or a click on a button the
    // dialog does not show, fires nothing.
    app.Submit("DLG", "");
    EXPECT_EQ(form->submits, 2);
    // OK has index 0 and is not among Yes and No. The state is refused as a whole, the user gets
    // the alert and the handler's count stays at 2.
    page = app.Submit("DLG", "", {{"DLG", Click(0)}});
    EXPECT_EQ(form->submits, 2);
    EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("The posted dialog state is not valid."));
}

TEST(MessageDialog, ClickByCallbackHidesOrRendersTheDialogAgain) {
    test::TestApp app;
    auto* form = app.CreateForm<TCountingForm>();
    form->AddAsync();
    std::string page = app.RenderPage();
    // With both events assigned only the callback is raised.
    EXPECT_THAT(page, ::testing::HasSubstr(
                          "processAjaxEvent('onButtonClick', DLGIWCL,'DLG.DoOnAsyncButtonClick',true, null, true);"));
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("SubmitClick('DLG'")));

    std::string reply = app.CallBack("DLG.DoOnAsyncButtonClick", {{"DLG", Click(2, "typed")}});
    EXPECT_EQ(form->callbacks, 1);
    EXPECT_EQ(form->submits, 0);
    EXPECT_EQ(form->lastIndex, 2);
    std::string execute = ExecuteTextOf(reply);
    EXPECT_THAT(execute, ::testing::HasSubstr("\nDLGHide();"));
    // The applied click is taken out of the hidden field before the hide.
    EXPECT_LT(execute.find("e.value = \"\""), execute.find("\nDLGHide();"));
    EXPECT_TRUE(NodeAccepts(execute));

    form->allowClose = false;
    reply = app.CallBack("DLG.DoOnAsyncButtonClick", {{"DLG", Click(1)}});
    EXPECT_EQ(form->callbacks, 2);
    EXPECT_TRUE(form->Dlg->ShowDialog());
    execute = ExecuteTextOf(reply);
    EXPECT_THAT(execute, ::testing::Not(::testing::HasSubstr("\nDLGHide();")));
    // If the reply did not carry the control, find would give npos and substr would throw, which
    // also fails the test.
    const std::string control = reply.substr(reply.find("<control id=\"DLG\" type=\"TQORADVMESSAGEDIALOG\""));
    EXPECT_THAT(control, ::testing::HasSubstr("zindex=\"1001\""));
    // Cut at the first ">" so that only the attributes of the control's own tag are searched, not
    // the markup inside it.
    EXPECT_THAT(control.substr(0, control.find('>')), ::testing::Not(::testing::HasSubstr("enabled=")));
    // The order is part of the check: the dialog is shown first, then placed, then given the
    // focus.
    EXPECT_THAT(execute, ::testing::HasSubstr("DLGShow();\nDLGRePosition();\nDLGFocus();"));
    EXPECT_TRUE(NodeAccepts(execute));

    // A callback without a posted click does nothing.
    reply = app.CallBack("DLG.DoOnAsyncButtonClick");
    EXPECT_EQ(form->callbacks, 2);
    EXPECT_EQ(ExecuteTextOf(reply), "");
}

TEST(MessageDialog, BodyButtonsInputsAndDetails) {
    test::TestApp app;
    auto* form = app.CreateForm<TDialogForm>();
    TQorAdvMessageDialog& d = *form->Dlg;
    // The body is asked for directly, without a page around it. With the defaults there are no
    // details and no input field, but there is a close button and a handle for dragging.
    std::string body = d.DialogBody();
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("DLGExpandedText")));
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("DLGDetails")));
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("DLGInput1")));
    EXPECT_THAT(body, ::testing::HasSubstr("id=\"DLGClose\""));
    EXPECT_THAT(body, ::testing::HasSubstr("onmousedown=\"return DLGOnMouseDown(event);\""));

    // Buttons in index order, custom ones without id and escaped.
    d.SetCommonButtons({cbRetry, cbClose, cbOK, cbNo});
    d.CustomButtons().Add("<b>\"Go\"</b>");
    d.SetExpandedText("More <i>text</i>");
    d.SetShowVerificationCheckBox(true);
    d.SetVerificationText("Do not ask again");
    d.SetEnableDragging(false);
    d.SetShowCloseButton(false);
    body = d.DialogBody();
    const std::size_t ok = body.find("id=\"DLGb0\""), no = body.find("id=\"DLGb2\""), close = body.find("id=\"DLGb4\""),
                      retry = body.find("id=\"DLGb5\"");
    ASSERT_NE(ok, std::string::npos);
    EXPECT_LT(ok, no);
    EXPECT_LT(no, close);
    EXPECT_LT(close, retry);
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("id=\"DLGb1\"")));
    // Custom buttons count from 100, so the first one calls DLGClick(100), the same index a posted
    // click carries. Its caption is escaped as plain text, whereas the expanded text in the next
    // check goes into the page as the HTML it was given.
    EXPECT_THAT(body, ::testing::HasSubstr("value=\"&lt;b&gt;&quot;Go&quot;&lt;/b&gt;\" onclick=\"DLGClick(100);\""));
    EXPECT_THAT(body,
                ::testing::HasSubstr("<div id=\"DLGExpandedText\" style=\"display:none;\">More <i>text</i></div>"));
    // An empty display value leaves the element visible. So the control for the collapsed state
    // shows and the one for the expanded state is hidden, which fits the details starting out
    // hidden.
    EXPECT_THAT(body, ::testing::HasSubstr("id=\"DLGCollapsed\" style=\"display:;\""));
    EXPECT_THAT(body, ::testing::HasSubstr("id=\"DLGExpanded\" style=\"display:none;\""));
    EXPECT_THAT(body, ::testing::HasSubstr("id=\"DLGcb\""));
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("onmousedown")));
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("DLGClose")));
    // No submit buttons: Enter in an edit of the page must not click them.
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("type=\"submit\"")));

    // The input field shows the grey placeholder until text was posted.
    d.SetInputType(itString);
    d.SetEmptyText("name");
    std::string input = StartTagWithId(d.DialogBody(), "DLGInput1");
    EXPECT_EQ(test::RawAttrOf(input, "class"), "DLGInput");
    EXPECT_EQ(test::RawAttrOf(input, "value"), "name");
    d.SetValue(Click(0, "%3C/script%3E%22"));
    input = StartTagWithId(d.DialogBody(), "DLGInput1");
    EXPECT_EQ(test::RawAttrOf(input, "class"), "DLGInputF");
    EXPECT_EQ(test::RawAttrOf(input, "value"), "&lt;/script&gt;&quot;");
    d.SetInputType(itInteger);
    EXPECT_THAT(d.DialogBody(), ::testing::HasSubstr("onKeyPress=\"return DLGInteger(event);\" onFocus"));

    // A posted password never goes back into the page.
    d.SetInputType(itLogin);
    // With the login type the first text is the name and the second the password. The password
    // stays readable on the server through InputPassword, while its field is rendered empty.
    d.SetValue(Click(0, "me", "secret"));
    EXPECT_EQ(d.InputPassword(), "secret");
    body = d.DialogBody();
    EXPECT_THAT(body, ::testing::HasSubstr("<br>Login: "));
    EXPECT_EQ(test::RawAttrOf(StartTagWithId(body, "DLGInput2"), "value"), "");
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("secret")));
    d.SetInputType(itCheck);
    d.SetInputCheck(true);
    EXPECT_THAT(d.DialogBody(), ::testing::HasSubstr("id=\"DLGInputC\" style=\"height:auto;width:auto;\" checked>"));
}

TEST(MessageDialog, PageScriptAndStyleSheet) {
    test::TestApp app;
    auto* form = app.CreateForm<TDialogForm>();
    TQorAdvMessageDialog& d = *form->Dlg;
    d.SetEmptyText("</script><b>\"q\"");
    d.SetPositionType(ptAbsolute);
    d.SetPositionTop(40);
    d.SetPositionLeft(60);
    std::string page = app.RenderPage();
    const std::string script = DialogScript(page);
    ASSERT_FALSE(script.empty());
    EXPECT_TRUE(NodeAccepts(script)) << script;
    EXPECT_THAT(script, ::testing::HasSubstr("var DLGDefaultValue = \"\\u003C/script>\\u003Cb>\\\"q\\\"\";"));
    EXPECT_THAT(script, ::testing::HasSubstr("var DLGPositionTop = 40;"));
    EXPECT_THAT(script, ::testing::HasSubstr("var DLGPositionLeft = 60;"));
    // Generated lines end with CR alone.
    EXPECT_THAT(script, ::testing::Not(::testing::HasSubstr("\n")));
    EXPECT_THAT(page, ::testing::HasSubstr("DLGInitHidden();"));
    EXPECT_THAT(StartTagWithId(page, "DLG"), ::testing::HasSubstr("display:none;"));
    EXPECT_THAT(StartTagWithId(page, "DLG"), ::testing::HasSubstr("z-index:1001;"));
    EXPECT_THAT(page, ::testing::HasSubstr("function QorPanelEnc(s)"));

    // Opacity in tenths and in percent; radius 8 and 5 for the caption.
    struct Case {
        int opacity;
        const char* x;
        const char* y;
    };
    // The setting counts in tenths and is written with one decimal, so 2 gives "0.2" and 10 gives
    // "1.0". The page is rendered anew for each case, since the style sheet is part of it.
    for (const Case& c : {Case{2, "0.2", "20"}, Case{10, "1.0", "100"}, Case{0, "0.0", "0"}}) {
        d.SetOverlayOpacity(c.opacity);
        const std::string style = StyleBlock(app.RenderPage());
        EXPECT_THAT(style, ::testing::HasSubstr(std::string("opacity: ") + c.x + ";")) << c.opacity;
        // The filter forms are Internet Explorer's own.
        EXPECT_THAT(style, ::testing::Not(::testing::HasSubstr("alpha(opacity=")));
    }
    std::string style = StyleBlock(app.RenderPage());
    EXPECT_THAT(style, ::testing::HasSubstr("border-radius: 8px;"));
    EXPECT_THAT(style, ::testing::HasSubstr("border-top-left-radius: 5px;"));
    EXPECT_THAT(style, ::testing::HasSubstr("border-bottom-right-radius: 8px;"));
    EXPECT_THAT(style, ::testing::HasSubstr("box-shadow: 0 0 10px 1px #555;"));
    EXPECT_THAT(style, ::testing::HasSubstr("cursor:pointer;"));

    // For Internet Explorer the same setting is written in percent, 3 becoming 30, in two
    // spellings of the filter. The rounded caption corners are left out and the hand cursor takes
    // the name "hand".
    test::TestApp ie(TIWBrowser::brIE);
    auto* ieForm = ie.CreateForm<TDialogForm>();
    ieForm->Dlg->SetOverlayOpacity(3);
    style = StyleBlock(ie.RenderPage());
    EXPECT_THAT(style, ::testing::HasSubstr("filter: alpha(opacity=30);"));
    EXPECT_THAT(style, ::testing::HasSubstr("Alpha(Opacity=30)"));
    EXPECT_THAT(style, ::testing::Not(::testing::HasSubstr("border-top-left-radius")));
    EXPECT_THAT(style, ::testing::HasSubstr("cursor:hand;"));
}

TEST(MessageDialog, PositionTexts) {
    test::TestApp app;
    auto* form = app.CreateForm<TDialogForm>();
    TQorAdvMessageDialog& d = *form->Dlg;
    // Renders a fresh page on each call, so it sees the setter called just before, and returns the
    // rule from its selector up to the closing brace. The CR in front ties the match to the start
    // of a line. A selector that is not there makes substr throw.
    auto rules = [&](const char* selector) {
        const std::string style = StyleBlock(app.RenderPage());
        const std::size_t at = style.find("\r" + std::string(selector) + " {");
        return style.substr(at, style.find('}', at) - at);
    };
    d.SetPosition(pBottomRight);
    EXPECT_THAT(rules("#DLGWrapper"), ::testing::HasSubstr("bottom:10px;\rright:10px;\r"));
    d.SetPosition(pTopCenter);
    // Centring across is split between two elements, right:50% on the wrapper and left:50% on the
    // dialog, so the two rules belong together. It does not count as centred for the script, whose
    // flag is true for pCentered.
    EXPECT_THAT(rules("#DLGWrapper"), ::testing::HasSubstr("right:50%;"));
    EXPECT_THAT(rules("#DLGDialog"), ::testing::HasSubstr("top:5px;\rleft:50%;"));
    EXPECT_THAT(DialogScript(app.RenderPage()), ::testing::HasSubstr("var DLGCentered = false;"));
    d.SetPosition(pCentered);
    EXPECT_THAT(DialogScript(app.RenderPage()), ::testing::HasSubstr("var DLGCentered = true;"));

    // Beside a control: no position text, the control's name for the script.
    d.SetPosition(pBottomRight);
    d.SetPositionType(ptAtControl);
    d.SetPositionControl(form->Edit);
    EXPECT_THAT(rules("#DLGWrapper"), ::testing::Not(::testing::HasSubstr("bottom")));
    EXPECT_THAT(DialogScript(app.RenderPage()), ::testing::HasSubstr("var DLGPositionControlID = \"ED\";"));
    // A type other than beside a control names none.
    d.SetPositionType(ptDefault);
    EXPECT_THAT(DialogScript(app.RenderPage()), ::testing::HasSubstr("var DLGPositionControlID = \"\";"));
    // A freed anchor is no longer used.
    d.SetPositionType(ptAtControl);
    // The dialog has to drop its pointer when the edit goes. The type is still ptAtControl, but
    // with no anchor left the dialog falls back to its bottom right position. form->Edit must not
    // be used after this.
    form->DestroyComponent(form->Edit);
    EXPECT_EQ(d.PositionControl(), nullptr);
    EXPECT_THAT(rules("#DLGWrapper"), ::testing::HasSubstr("bottom:10px;"));
}

TEST(MessageDialog, ContentRegionIsBorrowedAndGivenBack) {
    test::TestApp app;
    auto* form = app.CreateForm<TDialogForm>();
    TQorAdvMessageDialog& d = *form->Dlg;
    // The page renders invisible controls, so the region is in the page.
    EXPECT_TRUE(form->RenderInvisibleControls());
    d.SetContentRegion(form->Region);
    std::string page = app.RenderPage();
    EXPECT_THAT(DialogScript(page), ::testing::HasSubstr("var DLGContentRegionID = \"RGN\";"));
    // While the dialog is closed the region is parked outside the visible page, at -1000 both
    // ways, but is still rendered, so the script can find it by its name when the dialog opens.
    // The placeholder table keeps its size free.
    EXPECT_EQ(form->Region->Left(), -1000);
    EXPECT_FALSE(form->Region->Visible());
    const std::string regionTag = StartTagWithId(page, "RGN");
    EXPECT_THAT(regionTag, ::testing::HasSubstr("left:-1000px;top:-1000px;"));
    EXPECT_THAT(regionTag, ::testing::HasSubstr("visibility:hidden;"));
    EXPECT_THAT(page, ::testing::HasSubstr(
                          "<table id=\"DLGRegion\" cellpadding=0 cellspacing=0 style=\"width:220px;height:90px;\">"));

    // A reply that opens the dialog moves the region to its placeholder.
    form->Dlg->OnAsyncButtonClick = [](TIWControl&, TStringList&, int, const std::string&, const std::string&, bool,
                                       bool& allow) { allow = false; };
    // The event was assigned after the first page, so the page is rendered once more before the
    // callback.
    app.RenderPage();
    const std::string reply = app.CallBack("DLG.DoOnAsyncButtonClick", {{"DLG", Click(0)}});
    const std::string execute = ExecuteTextOf(reply);
    ASSERT_NE(execute, "<invalid>");
    EXPECT_THAT(execute, ::testing::HasSubstr("DLGContentRegionID = \"RGN\";"));
    EXPECT_TRUE(NodeAccepts(execute));
    // The region now sits at the origin of its placeholder and is visible, although it was
    // invisible on the form.
    EXPECT_EQ(form->Region->Left(), 0);
    EXPECT_TRUE(form->Region->Visible());
    // Each control at most once in the reply, though the region moved.
    EXPECT_EQ(CountOf(reply, "<control id=\"DLG\""), 1);

    // Without the region the page gets it back where and as it was.
    d.SetContentRegion(nullptr);
    EXPECT_EQ(form->Region->Left(), 40);
    EXPECT_EQ(form->Region->Top(), 50);
    EXPECT_FALSE(form->Region->Visible());
    EXPECT_THAT(d.DialogBody(), ::testing::Not(::testing::HasSubstr("DLGRegion")));
}

TEST(MessageDialog, ReplyBodyIsOneScriptStringWhateverTheTexts) {
    test::TestApp app;
    auto* form = app.CreateForm<TDialogForm>();
    TQorAdvMessageDialog& d = *form->Dlg;
    d.SetInputType(itString);
    d.OnAsyncButtonClick = [](TIWControl&, TStringList&, int, const std::string&, const std::string&, bool,
                              bool& allow) { allow = false; };
    // Each piece could break the reply in its own way: line breaks, quotes and the backslash end
    // or bend a script string, "]]>" ends an XML CDATA section, and the last three bytes are
    // U+2028, which older JavaScript takes for a line end inside a string.
    d.SetNotes("line1\nline2\r\n\"quoted\" \\ back ]]> end \xE2\x80\xA8");
    d.SetCaption("<img src=\"/files/warning.gif\"> Title");
    app.RenderPage();
    // Only the angle brackets are percent-encoded, and the dialog decodes them, so it holds the
    // live tags "</script><img ...>" when it writes its reply.
    const std::string typed = "%3C/script%3E%3Cimg src=x onerror=alert(1)%3E";
    const std::string reply = app.CallBack("DLG.DoOnAsyncButtonClick", {{"DLG", Click(0, typed)}});
    const std::string execute = ExecuteTextOf(reply);
    ASSERT_NE(execute, "<invalid>");
    EXPECT_TRUE(NodeAccepts(execute)) << execute;
    EXPECT_THAT(execute, ::testing::Not(::testing::HasSubstr("</script>")));
    // Run it against a stand-in document: the typed text lands as the
    // attribute's escaped value.
    const std::string run = test::RunNode(
        "var html = null;\n"
        "var document = { getElementById: function (id) { return id == 'DLGDialog' ? "
        "{ set innerHTML(v) { html = v; } } : null; } };\n"
        "function DLGShow() {} function DLGRePosition() {} function DLGFocus() {} function DLGInitAsync() {}\n"
        "function DLGatControl() {} function FindElem() { return null; }\n"
        "var DLGContentRegionEL = null;\n" +
        execute + "\nconsole.log(html.indexOf('value=\"&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;\"') >= 0);");
    // The fake document knows the element DLGDialog alone and catches what is assigned to its
    // innerHTML; for other names it gives null, which the script has to bear. "true" is printed
    // only if the script ran to its end and the typed text arrived escaped.
    EXPECT_EQ(run, "true\n");
}

}  // namespace
}  // namespace qor::msgdlg
