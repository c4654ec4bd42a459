// Markup and posted values of the single standard controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CompTestUtil.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWCompMemo.h"
#include "platform/web/IWCompRadioGroup.h"
#include "platform/web/IWCompTimer.h"
#include "platform/web/IWCompURL.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWPageSettings.h"
#include "testenv/TestApp.h"

namespace qor::test {
namespace {

// A page that holds whatever a test puts on it.
class TBareForm : public TIWAppForm {};

// Draws one control without a form around it, as a full page for brChrome and not as an
// asynchronous reply. Without an application the context gets a null pointer. A control that
// returns no tag gives an empty string.
template <class T>
std::string Render(T& control, TIWApplication* app = nullptr) {
    TIWPageContext ctx(app, TIWBrowser::brChrome, false);
    auto tag = control.RenderHTML(ctx);
    return tag ? tag->Render() : std::string();
}

// By default the caption is escaped, so markup in it shows as text. With SetRawText(true) it goes
// out unchanged, and whoever sets the caption answers for its markup.
TEST(StdLabel, CaptionIsTextUnlessRaw) {
    TIWLabel label;
    label.SetName("Label1");
    label.SetCaption("a < b & <i>c</i>");
    std::string html = Render(label);
    EXPECT_THAT(html, ::testing::HasSubstr(">a &lt; b &amp; &lt;i&gt;c&lt;/i&gt;</SPAN>")) << html;
    label.SetRawText(true);
    html = Render(label);
    EXPECT_THAT(html, ::testing::HasSubstr(">a < b & <i>c</i></SPAN>")) << html;
    label.Font().SetColor(RGB(255, 0, 0));
    label.Font().SetBold(true);
    html = Render(label);
    EXPECT_THAT(html, ::testing::HasSubstr("color:#FF0000;font-weight:bold;")) << html;
}

// The bounds are the same in both renderings; while the label sizes itself they are left out of
// its tag. The element's id is the component's name in upper case, Label3 becoming LABEL3.
TEST(StdLabel, FixedSizeLabelKeepsItsBoxOnThePage) {
    TestApp app;
    auto* form = app.CreateForm<TBareForm>();
    TIWLabel* label = app.InSession([&] {
        auto* l = form->CreateComponent<TIWLabel>("Label3");
        l->SetBounds(5, 6, 300, 40);
        return l;
    });
    EXPECT_THAT(StartTagWithId(app.RenderPage(), "LABEL3"), ::testing::Not(::testing::HasSubstr("width:")));
    label->SetAutoSize(false);
    EXPECT_THAT(StartTagWithId(app.RenderPage(), "LABEL3"), ::testing::HasSubstr("width:300px;height:40px;"));
}

// Line breaks become <br> or, without WantReturns, single blanks. Each line is escaped in both
// cases, so the only tags inside are the ones the control adds.
TEST(StdText, LinesJoinByWantReturns) {
    TIWText text;
    text.SetName("Text1");
    text.Lines().SetText("one\r\n<two>\r\nthree");
    EXPECT_THAT(Render(text), ::testing::HasSubstr(">one<br>&lt;two&gt;<br>three</DIV>"));
    text.SetWantReturns(false);
    EXPECT_THAT(Render(text), ::testing::HasSubstr(">one &lt;two&gt; three</DIV>"));
}

TEST(StdEdit, MaxLengthCountsCharactersAndRejectsLongerText) {
    TIWEdit edit;
    edit.SetName("Edit1");
    edit.SetMaxLength(3);
    // The setters above may have marked the control for redrawing; clearing that lets the check
    // below see the effect of SetValue alone.
    edit.ClearInvalidation();
    edit.SetValue("\xC3\xA4\xC3\xB6\xC3\xBC");  // three characters, six bytes
    EXPECT_EQ(edit.Text(), "\xC3\xA4\xC3\xB6\xC3\xBC");
    EXPECT_FALSE(edit.Invalidated()) << "posted text is the browser's already";
    // A try block instead of EXPECT_THROW, because the message is checked too. FAIL leaves the
    // test if the text was accepted.
    try {
        edit.SetValue("abcd");
        FAIL() << "accepted";
    } catch (const EIWInvalidValue& e) {
        EXPECT_EQ(e.Message(), "The text is longer than 3 characters.");
    }
    // The refused text has not replaced the earlier one.
    EXPECT_EQ(edit.Text(), "\xC3\xA4\xC3\xB6\xC3\xBC");
    const std::string html = Render(edit);
    EXPECT_THAT(html, ::testing::HasSubstr("maxlength=\"3\""));
}

// Only events with a handler are written into the tag and can be called back. OnSubmit is wired
// through the Enter key, key code 13.
TEST(StdEdit, AssignedAsyncEventsAreRegisteredAndWired) {
    TestApp app;
    auto* form = app.CreateForm<TBareForm>();
    std::vector<std::string> fired;
    TIWEdit* edit = app.InSession([&] {
        auto* e = form->CreateComponent<TIWEdit>("Edit1");
        e->OnAsyncExit = [&](TIWControl&, TStringList&) { fired.push_back("exit"); };
        e->OnAsyncKeyUp = [&](TIWControl&, TStringList&) { fired.push_back("keyup"); };
        e->OnSubmit = [&](TIWControl&) { fired.push_back("submit"); };
        return e;
    });
    const std::string tag = StartTagWithId(app.RenderPage(), "EDIT1");
    EXPECT_EQ(AttrOf(tag, "onblur"), "processAjaxEvent('onBlur', EDIT1IWCL,'EDIT1.DoOnAsyncExit',true, null, true);");
    EXPECT_EQ(AttrOf(tag, "onkeydown"), "if (event.keyCode == 13) { return SubmitClick('EDIT1','',true); }");
    EXPECT_THAT(tag, ::testing::Not(::testing::HasSubstr("onchange")));
    // The field posted along with the callback is stored in the edit as well, which the last check
    // of the test reads back.
    app.CallBack("EDIT1.DoOnAsyncExit", {{"EDIT1", "typed"}});
    app.CallBack("EDIT1.DoOnAsyncKeyUp");
    app.CallBack("EDIT1.DoOnAsyncChange");  // not assigned, not registered: ignored
    app.Submit("EDIT1", "");
    // Compares the whole list, so an extra event or a different order fails too.
    EXPECT_EQ(fired, (std::vector<std::string>{"exit", "keyup", "submit"}));
    EXPECT_EQ(edit->Text(), "typed");
}

TEST(StdMemo, TextKeepsLeadingEmptyLineAndCountsCrLfAsOne) {
    TIWMemo memo;
    memo.SetName("Memo1");
    memo.SetMaxLength(4);
    // The two line breaks count one each and "ab" two, which makes exactly the limit of 4,
    // although the string has six bytes.
    memo.SetValue("\r\nab\r\n");  // a browser counts 4
    // The final break ends the second line and does not open a third.
    EXPECT_EQ(memo.Lines().Count(), 2);
    EXPECT_EQ(memo.Lines()[0], "");
    const std::string html = Render(memo);
    // One line break the parser drops, then the text with its empty line.
    EXPECT_THAT(html, ::testing::HasSubstr(">\n\r\nab</TEXTAREA>")) << html;
    // Five characters pass the limit of 4.
    EXPECT_THROW(memo.SetValue("abcde"), EIWInvalidValue);
}

// The "-1" entry is offered as long as nothing is chosen, even though a selection is required.
// Once an item is chosen, posting -1 is refused until SetRequireSelection(false) allows it.
TEST(StdComboBox, NoSelectionEntryIsOfferedOnlyWhereItMayBePosted) {
    TIWComboBox combo;
    combo.SetName("Combo1");
    combo.Items().SetText("a\r\nb");
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_THAT(Render(combo), ::testing::HasSubstr("<option value=\"-1\" selected>-- No Selection --</option>"));
    combo.SetValue("1");
    EXPECT_EQ(combo.ItemIndex(), 1);
    // With an item chosen and a selection required, -1 is not offered.
    EXPECT_THAT(Render(combo), ::testing::Not(::testing::HasSubstr("value=\"-1\"")));
    EXPECT_THROW(combo.SetValue("-1"), EIWInvalidValue);
    combo.SetRequireSelection(false);
    combo.SetValue("-1");
    EXPECT_EQ(combo.ItemIndex(), -1);
    // Removing items drops a selection that no longer exists.
    combo.SetItemIndex(1);
    // Item 1 is the one selected. The index goes back to -1 and does not move to the item that is
    // left.
    combo.Items().Delete(1);
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(StdListbox, MultiSelectionKeepsTheSetInItsHiddenInput) {
    TIWListbox list;
    list.SetName("List1");
    list.Items().SetText("a\r\nb\r\nc\r\nd");
    list.SetMultiSelect(true);
    // The order of the posted indexes does not matter: "3,1" is kept as 1 and 3, and ItemIndex
    // gives the lowest.
    list.SetValue("3,1");
    EXPECT_EQ(list.SelectedIndexes(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.ItemIndex(), 1);
    const std::string html = Render(list);
    EXPECT_EQ(AttrOf(StartTagWithId(html, "LIST1_INPUT"), "value"), "1,3");
    EXPECT_THAT(html, ::testing::HasSubstr("<option value=\"3\" selected>d</option>"));
    // An empty value is a valid post and means that nothing is selected.
    list.SetValue("");
    EXPECT_EQ(list.SelectedIndexes(), std::vector<int>{});
    // An asynchronous reply carries the list and its hidden input anew.
    TIWPageContext ctx(nullptr, TIWBrowser::brChrome, true);
    list.SetValue("0,2");
    const std::string xml = list.RenderAsync(ctx)->Render();
    // The html child carries the markup escaped inside CDATA, so it has to be unescaped once
    // before tags can be found in it.
    const std::string inner = HTMLUnescape(ChildCData(xml, "html"));
    EXPECT_THAT(inner, ::testing::HasSubstr("id=\"LIST1_INPUT\" value=\"0,2\"")) << inner;
    EXPECT_THAT(inner, ::testing::HasSubstr("<option value=\"2\" selected>c</option>")) << inner;
    EXPECT_THAT(inner, ::testing::HasSubstr("id=\"LIST1_SELECT\" multiple")) << inner;
    // A rejected value keeps the previous set.
    list.SetValue("2");
    // Four items allow the indexes 0 to 3. Index 2 alone would pass, but the 4 beside it makes the
    // whole value fail, and nothing of it is stored.
    EXPECT_THROW(list.SetValue("2,4"), EIWInvalidValue);
    EXPECT_EQ(list.SelectedIndexes(), std::vector<int>{2});
}

TEST(StdListbox, ItemsWithValuesHoldAnyTextAndValue) {
    // Stored as ValueItem writes it, text and value come back whole.
    const struct {
        const char* text;
        const char* value;
        // The stored form. A text holding "=" is wrapped in quotes, with its own quotes doubled,
        // so that its "=" is not taken for the separator: x=y with value 7 becomes "x=y"=7. The
        // value is written as it is, since everything after the separator belongs to it.
        const char* item;
    } cases[] = {
        {"Apple", "1", "Apple=1"},
        {"x=y", "7", "\"x=y\"=7"},
        {"a=b", "c=d", "\"a=b\"=c=d"},
        {"\"q\"", "", "\"\"\"q\"\"\"="},
        {"say \"=\"", "\"", "\"say \"\"=\"\"\"=\""},
        {"", "5", "=5"},
        {"  two  blanks ", "", "  two  blanks ="},
    };
    TIWListbox list;
    list.SetName("List1");
    list.SetItemsHaveValues(true);
    for (const auto& c : cases) {
        const std::string item = TIWCustomListCombo::ValueItem(c.text, c.value);
        EXPECT_EQ(item, c.item);
        list.SetItems(TStringList{item});
        EXPECT_EQ(list.ItemText(0), c.text) << item;
        EXPECT_EQ(list.ItemValue(0), c.value) << item;
    }
    // Items that page code writes read as they always did: the text ends at
    // the first "=", and a quote is only a quote.
    list.SetItems(TStringList{"x=y=7", "\"Hello\"=1", "\"open=2", "NoValue"});
    const std::vector<std::pair<std::string, std::string>> read = {
        {"x", "y=7"}, {"\"Hello\"", "1"}, {"\"open", "2"}, {"NoValue", ""}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.ItemText(i), read[i].first) << i;
        EXPECT_EQ(list.ItemValue(i), read[i].second) << i;
    }
    list.SetItems(TStringList{TIWCustomListCombo::ValueItem("x=y", "7")});
    // The option posts the item's index; the item's own value travels beside it in data-value.
    EXPECT_THAT(Render(list), ::testing::HasSubstr("<option value=\"0\" data-value=\"7\">x=y</option>"));
}
TEST(StdRadioGroup, ColumnsLayOutItemsDownThenAcross) {
    TIWRadioGroup group;
    group.SetName("Group1");
    group.Items().SetText("a\r\nb\r\nc\r\nd\r\ne");
    group.SetColumns(2);
    std::string html = Render(group);
    // Vertical: column 0 holds a, b, c; column 1 holds d, e.
    auto order = [](const std::string& h) {
        std::string ids;
        for (std::size_t p = h.find("value=\""); p != std::string::npos; p = h.find("value=\"", p + 1)) ids += h[p + 7];
        return ids;
    };
    // Five items in two columns need three rows. The markup runs row by row, so they read 0 3,
    // then 1 4, then 2.
    EXPECT_EQ(order(html), "03142");
    // Horizontally the rows are 0 1, then 2 3, then 4, which is the order of the items.
    group.SetLayout(glHorizontal);
    EXPECT_EQ(order(Render(group)), "01234");
    // A column count of zero is raised to one.
    group.SetColumns(0);
    EXPECT_EQ(group.Columns(), 1);
}

TEST(StdRadioButton, CheckingOneUnchecksTheOthersOfItsGroup) {
    TestApp app;
    auto* form = app.CreateForm<TBareForm>();
    TIWRadioButton *a, *b, *other;
    app.InSession([&] {
        a = form->CreateComponent<TIWRadioButton>("A");
        b = form->CreateComponent<TIWRadioButton>("B");
        other = form->CreateComponent<TIWRadioButton>("Other");
        a->SetGroup("g");
        b->SetGroup("g");
        other->SetGroup("h");
        a->SetChecked(true);
        other->SetChecked(true);
        // Checked last, so it takes the mark from A, which shares its group. Other belongs to
        // group h and keeps its own.
        b->SetChecked(true);
        return 0;
    });
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked());
    // A forged post of two checked buttons leaves one checked.
    app.Submit("", "", {{"A", "on"}, {"B", "on"}});
    // Only requires that exactly one of the two is checked, not which one.
    EXPECT_NE(a->Checked(), b->Checked());
}

// A confirmation text changes the script that is called to SubmitClickConfirm. The quotes in it
// are escaped with backslashes, because the text stands inside a JavaScript string.
TEST(StdButton, ConfirmationPrecedesSubmitAndAsyncClick) {
    TIWButton button;
    button.SetName("Button1");
    button.SetCaption("Go \"now\"");
    button.SetConfirmation("Really 'delete'?");
    int clicks = 0;
    button.OnClick = [&](TIWControl&) { ++clicks; };
    std::string html = Render(button);
    EXPECT_EQ(AttrOf(html, "onclick"), "return SubmitClickConfirm('BUTTON1','',true,'Really \\'delete\\'?');");
    EXPECT_EQ(AttrOf(html, "value"), "Go \"now\"");
    button.Submit("");
    EXPECT_EQ(clicks, 1);
    // Disabling also works on the server: a submit that arrives all the same does not run OnClick,
    // and the count stays at 1.
    button.SetEnabled(false);
    button.Submit("");
    EXPECT_EQ(clicks, 1);
}

TEST(StdURL, OnlyWebMailAndLocalAddressesBecomeLinks) {
    struct Case {
        const char* url;
        bool safe;
    };
    // A colon marks a scheme only ahead of the path and query, so page.html?x=a:b is a local
    // address. Upper case, a leading blank or a tab inside the word does not hide a scheme, and
    // "//" at the start names another host, not a local path.
    const Case cases[] = {
        {"http://example.org/a", true},  {"HTTPS://example.org", true},    {"mailto:a@example.org", true},
        {"/files/a.png", true},          {"page.html?x=a:b", true},        {"javascript:alert(1)", false},
        {" javascript:alert(1)", false}, {"java\tscript:alert(1)", false}, {"JaVaScRiPt:alert(1)", false},
        {"data:text/html,x", false},     {"//evil.example/", false},       {"vbscript:x", false}};
    for (const Case& c : cases) EXPECT_EQ(TIWURL::IsSafeURL(c.url), c.safe) << c.url;
    TIWURL link;
    link.SetName("Link1");
    link.SetText("<b>x</b>");
    // The control keeps its text but is drawn without an href, and the text is escaped as in a
    // label.
    link.SetURL("javascript:alert(1)");
    const std::string html = Render(link);
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("href")));
    EXPECT_THAT(html, ::testing::HasSubstr("&lt;b&gt;x&lt;/b&gt;"));
}

TEST(StdTimer, IntervalIsClampedAndStopsWhenDisabled) {
    TestApp app;
    auto* form = app.CreateForm<TBareForm>();
    TIWTimer* timer = app.InSession([&] {
        auto* t = form->CreateComponent<TIWTimer>("Timer1");
        // Below the smallest interval allowed: the page is given 50 instead of 1.
        t->SetInterval(1);
        t->OnAsyncTimer = [](TIWControl&, TStringList&) {};
        return t;
    });
    std::string html = app.RenderPage();
    EXPECT_THAT(
        html, ::testing::HasSubstr("IWStdTimerStart('TIMER1', 50, function () { processAjaxEvent('onTimer', TIMER1IWCL,"
                                   "'TIMER1.DoOnAsyncTimer',true, null, true); });"));
    // A tick waits while a callback is on its way; the timer asks the page
    // script through its public function, not its queue.
    EXPECT_THAT(html, ::testing::HasSubstr("if (IWCallbackPending()) return;"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("IWAjaxBusy")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("IWAjaxQueue")));
    app.InSession([&] {
        // Once disabled, the timer still writes its start call, now with an interval of 0.
        timer->SetEnabled(false);
        return 0;
    });
    html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("IWStdTimerStart('TIMER1', 0,"));
}

TEST(StdPageLock, PageIsLockedWhileLoadingAndOnSubmit) {
    TestApp app;
    auto* form = app.CreateForm<TBareForm>();
    // Of creates the lock on first use and returns the same object for that form afterwards, so
    // callers need not keep it.
    TIWPageLock* lock = app.InSession([&] { return &TIWPageLock::Of(*form); });
    EXPECT_EQ(&TIWPageLock::Of(*form), lock) << "one lock per page";
    std::string html = app.RenderPage();
    const std::string tag = StartTagWithId(html, "IWPAGELOCK");
    EXPECT_THAT(tag, ::testing::HasSubstr("position:fixed;"));
    // The lock is already visible in the markup, before any script has run; the script line
    // checked next hides it again.
    EXPECT_THAT(tag, ::testing::HasSubstr("display:block;"));
    EXPECT_THAT(html, ::testing::HasSubstr("document.getElementById('IWPAGELOCK').style.display = 'none';"));
    EXPECT_THAT(html, ::testing::HasSubstr("IWStdLockOnSubmit('IWPAGELOCK');"));
    lock->SetLockUntilLoaded(false);
    lock->SetLockOnSubmit(false);
    html = app.RenderPage();
    // With both settings off the element stays on the page, hidden, and the call that locks on
    // submit is left out.
    EXPECT_THAT(StartTagWithId(html, "IWPAGELOCK"), ::testing::HasSubstr("display:none;"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("IWStdLockOnSubmit('IWPAGELOCK');")));
}

}  // namespace
}  // namespace qor::test
