// The HTML-formatted label, list, check box and radio group: author HTML
// goes into the page as it stands, clicks call back, posted state is parsed
// strictly and survives a full submit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls/input/SmallControls.h"
#include "platform/web/IWAppForm.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor {
namespace {

using test::AttrOf;
using test::StartTagWithId;

// Each test builds this form in a fresh session, sets up one control, renders the page and
// compares the markup found under the control's HTML id, which is its component name in upper
// case. User actions reach the controls in two ways: a full submit returns a whole new page, while
// a callback returns a reply holding the changed controls in CDATA sections. The tests then check
// both sides, the C++ state of the control and the markup sent back. Where repainting matters, the
// invalidation flag is cleared first, so that a flag seen later comes from the step under test.
class THTMLForm : public TIWAppForm {
public:
    THTMLForm() {
        SetBounds(0, 0, 600, 600);
        Label = CreateComponent<TQorHTMLLabel>("QorHTMLLabel1");
        Label->SetBounds(10, 10, 300, 60);
        List = CreateComponent<TQorHTMLList>("QorHTMLList1");
        Check = CreateComponent<TQorHTMLCheckBox>("QorHTMLCheckBox1");
        Radio = CreateComponent<TQorHTMLRadioGroup>("QorHTMLRadioGroup1");
        // Three items give the valid indexes 0 to 2; the radio group test relies on "2" being the
        // last one accepted and "3" the first refused.
        Radio->SetItems(TStringList{"plain", "<B>bold</B>", "<I>italic</I>"});
        Radio->SetItemIndex(0);
    }
    TQorHTMLLabel* Label;
    TQorHTMLList* List;
    TQorHTMLCheckBox* Check;
    TQorHTMLRadioGroup* Radio;
};

// The inner markup of the element whose start tag has that id.
std::string InnerOf(const std::string& html, const std::string& id, const std::string& endTag) {
    const std::string start = StartTagWithId(html, id);
    const std::size_t at = html.find(start);
    if (start.empty() || at == std::string::npos) return "<none>";
    const std::size_t from = at + start.size();
    // The content ends at the first end tag of that kind, so an element nesting another of the
    // same kind is cut short there. If there is no end tag, the rest of the page is returned.
    return html.substr(from, html.find(endTag, from) - from);
}

TEST(HTMLLabel, WritesItsHTMLAndCallsBackOnlyWhenAsked) {
    test::TestApp app;
    auto* form = app.CreateForm<THTMLForm>();
    TQorHTMLLabel& l = *form->Label;
    // The text mixes tags, quoted attributes and a bare ampersand; escaping any of them would make
    // the comparison of the inner markup fail.
    l.SetHTMLText("Label with<B><FONT color=\"#FF0000\"> HTML tags</FONT></B> & more");
    EXPECT_EQ(l.Caption(), l.HTMLText());
    EXPECT_EQ(l.GetDisplText(), l.HTMLText());

    std::string html = app.RenderPage();
    const std::string tag = StartTagWithId(html, "QORHTMLLABEL1");
    EXPECT_EQ(InnerOf(html, "QORHTMLLABEL1", "</SPAN>"),
              "Label with<B><FONT color=\"#FF0000\"> HTML tags</FONT></B> & more");
    EXPECT_EQ(AttrOf(tag, "onclick"), "") << "no click without OnAsyncClick";
    EXPECT_THAT(AttrOf(tag, "style"), ::testing::HasSubstr("width:300px;height:60px;")) << "sized, not auto-sized";
    // This searches the whole page, not just the tag, so a callback name left in a script would be
    // noticed too.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("QORHTMLLABEL1.DoOnAsyncClick")));

    // A page may set the caption directly; the label shows it.
    l.SetCaption("<I>direct</I>");
    EXPECT_EQ(InnerOf(app.RenderPage(), "QORHTMLLABEL1", "</SPAN>"), "<I>direct</I>");

    int clicks = 0;
    l.OnAsyncClick = [&](TIWControl& sender, TStringList&) {
        EXPECT_EQ(&sender, &l);
        ++clicks;
    };
    // The click attribute depends on whether a handler is assigned when the page is rendered, so
    // the page has to be rendered again after assigning it.
    html = app.RenderPage();
    EXPECT_EQ(AttrOf(StartTagWithId(html, "QORHTMLLABEL1"), "onclick"),
              "processAjaxEvent('onClick', QORHTMLLABEL1IWCL,'QORHTMLLABEL1.DoOnAsyncClick',true, null, true);");
    app.CallBack("QORHTMLLABEL1.DoOnAsyncClick");
    EXPECT_EQ(clicks, 1);

    // The label never submits by itself; a submit aimed at it reaches OnClick.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("SubmitClick('QORHTMLLABEL1'")));
    int submits = 0;
    l.OnClick = [&](TIWControl&) { ++submits; };
    app.Submit("QORHTMLLABEL1", "");
    EXPECT_EQ(submits, 1);
}

TEST(HTMLLabel, AsyncReplyCarriesTheNewHTML) {
    test::TestApp app;
    auto* form = app.CreateForm<THTMLForm>();
    int calls = 0;
    form->Label->OnAsyncClick = [&](TIWControl&, TStringList&) {
        ++calls;
        // The text holds "]]>", which would end a CDATA section early. The reply is expected to
        // split it: the first section ends after "]]" and a second one starts with ">", so that an
        // XML parser joins them back to the same text.
        form->Label->SetHTMLText("<B>clicked</B> ]]> twice");
    };
    app.RenderPage();
    const std::string reply = app.CallBack("QORHTMLLABEL1.DoOnAsyncClick");
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(reply, ::testing::HasSubstr("type=\"TQORHTMLLABEL\"")) << reply;
    EXPECT_THAT(reply, ::testing::HasSubstr("<![CDATA[<B>clicked</B> ]]]]><![CDATA[> twice]]>")) << reply;
}

TEST(HTMLList, ListElementByNumberedAndItems) {
    struct Case {
        bool numbered;
        TStringList items;
        std::string inner;
    };
    // An empty list still writes its opening and closing tags. Each item is wrapped in LI tags
    // followed by a line end, and markup inside an item stays as it is.
    const Case cases[] = {
        {false, {}, "<ul></ul>"},
        {true, {}, "<ol></ol>"},
        {false,
         {"such as <B>font </B><I>style</I>", "<P align=\"center\">alignment</P>"},
         "<ul><LI>such as <B>font </B><I>style</I></LI>\r\n<LI><P align=\"center\">alignment</P></LI>\r\n</ul>"},
        {true, {"one", "two"}, "<ol><LI>one</LI>\r\n<LI>two</LI>\r\n</ol>"},
    };
    for (const Case& c : cases) {
        test::TestApp app;
        auto* form = app.CreateForm<THTMLForm>();
        form->List->SetNumbered(c.numbered);
        form->List->SetItems(c.items);
        // The id belongs to a DIV around the list, so the inner markup includes the ul or ol tags
        // themselves.
        EXPECT_EQ(InnerOf(app.RenderPage(), "QORHTMLLIST1", "</DIV>"), c.inner);
    }
}

TEST(HTMLList, DefaultsCopiesAndAsyncRefresh) {
    TQorHTMLList list;
    EXPECT_EQ(list.Width(), 116);
    EXPECT_EQ(list.Height(), 24);
    EXPECT_FALSE(list.Numbered());
    EXPECT_TRUE(list.DesignLive());

    TStringList items{"a"};
    list.SetItems(items);
    // The caller's list now has two items while the control must still report one.
    items.Add("b");
    EXPECT_EQ(list.Items().Count(), 1) << "a copy, not the caller's list";

    test::TestApp app;
    auto* form = app.CreateForm<THTMLForm>();
    form->List->SetItems(TStringList{"<B>x</B>"});
    // The label's handler changes a different control, which shows that the reply carries every
    // control changed here and not just the clicked one.
    form->Label->OnAsyncClick = [&](TIWControl&, TStringList&) { form->List->SetNumbered(true); };
    app.RenderPage();
    const std::string reply = app.CallBack("QORHTMLLABEL1.DoOnAsyncClick");
    EXPECT_THAT(reply, ::testing::HasSubstr("id=\"QORHTMLLIST1\" type=\"TQORHTMLLIST\"")) << reply;
    EXPECT_THAT(reply, ::testing::HasSubstr("<![CDATA[<ol><LI><B>x</B></LI>\r\n</ol>]]>")) << reply;

    // Adding an item invalidates the list too.
    form->List->ClearInvalidation();
    // Items() gives access to the control's own list, so a change made through it has to mark the
    // control for repainting without another SetItems.
    form->List->Items().Add("y");
    EXPECT_TRUE(form->List->Invalidated());
}

TEST(HTMLCheckBox, HTMLCaptionAndCheckStateThroughSubmits) {
    test::TestApp app;
    auto* form = app.CreateForm<THTMLForm>();
    TQorHTMLCheckBox& c = *form->Check;
    c.SetHTMLText("Checkbox with<B> design time</B><FONT  size=\"2\" color=\"#FF0000\"><B> formatting</B></FONT>");
    EXPECT_EQ(c.Caption(), c.HTMLText());
    std::string html = app.RenderPage();
    // The check box itself has no end tag, so the text after its start tag runs into the label.
    // That is why the expected markup begins with the LABEL tag and stops before its end tag.
    EXPECT_EQ(InnerOf(html, "QORHTMLCHECKBOX1_CHECK", "</LABEL>"),
              "<LABEL for=\"QORHTMLCHECKBOX1_CHECK\">Checkbox with<B> design time</B><FONT  size=\"2\" "
              "color=\"#FF0000\"><B> formatting</B></FONT>");
    EXPECT_EQ(AttrOf(StartTagWithId(html, "QORHTMLCHECKBOX1_INPUT"), "value"), "off");

    // The state is posted under the control's own name, not under the id of the visible box, which
    // ends in _CHECK.
    html = app.Submit("", "", {{"QORHTMLCHECKBOX1", "on"}});
    EXPECT_TRUE(c.Checked());
    EXPECT_THAT(StartTagWithId(html, "QORHTMLCHECKBOX1_CHECK"), ::testing::HasSubstr(" checked"));

    // Anything but "on" or "off" is refused and the state stays.
    for (const char* forged : {"ON", "1", "", "on ", "<b>"}) {
        html = app.Submit("", "", {{"QORHTMLCHECKBOX1", forged}});
        EXPECT_FALSE(test::TestApp::AlertOf(html).empty()) << forged;
        EXPECT_TRUE(c.Checked()) << forged;
    }
    // A correct value is still taken after the refused ones.
    app.Submit("", "", {{"QORHTMLCHECKBOX1", "off"}});
    EXPECT_FALSE(c.Checked());
}

TEST(HTMLRadioGroup, HTMLItemsAndChosenItemThroughSubmits) {
    test::TestApp app;
    auto* form = app.CreateForm<THTMLForm>();
    TQorHTMLRadioGroup& r = *form->Radio;
    std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("<label for=\"QORHTMLRADIOGROUP1_1\"><B>bold</B></label>"));
    EXPECT_THAT(StartTagWithId(html, "QORHTMLRADIOGROUP1_0"), ::testing::HasSubstr(" checked"));

    html = app.Submit("", "", {{"QORHTMLRADIOGROUP1", "2"}});
    EXPECT_EQ(r.ItemIndex(), 2);
    EXPECT_THAT(StartTagWithId(html, "QORHTMLRADIOGROUP1_2"), ::testing::HasSubstr(" checked"));
    EXPECT_THAT(StartTagWithId(html, "QORHTMLRADIOGROUP1_0"), ::testing::Not(::testing::HasSubstr(" checked")));

    // The first two are outside the range 0 to 2. The others are forms a lenient number parser
    // might take: a plus sign, a leading blank, an exponent, hexadecimal, and a number too large
    // for a 64-bit integer. Index 2 must survive them all, so a value that fell back to 0 or was
    // cut to 1 would be seen.
    for (const char* forged : {"3", "-1", "+1", " 1", "1e0", "0x1", "99999999999999999999"}) {
        html = app.Submit("", "", {{"QORHTMLRADIOGROUP1", forged}});
        EXPECT_FALSE(test::TestApp::AlertOf(html).empty()) << forged;
        EXPECT_EQ(r.ItemIndex(), 2) << forged;
    }

    // The submits above may have set the flag, so it is cleared to make the next check depend on
    // SetItemIndex alone.
    r.ClearInvalidation();
    r.SetItemIndex(1);
    EXPECT_TRUE(r.Invalidated());
}

TEST(HTMLControls, DesignViewSettingsStayOnThePictureCache) {
    TQorHTMLLabel label;
    TQorHTMLRadioGroup radio;
    EXPECT_TRUE(label.DesignLive());
    EXPECT_TRUE(radio.DesignLive());
    label.SetBaseDir("/pictures");
    EXPECT_EQ(label.PictureCache().BaseDir(), "/pictures");
    // SetBaseDir comes before this, so the flag checked below can only come from the change of
    // DesignLive.
    label.ClearInvalidation();
    label.SetDesignLive(false);
    EXPECT_FALSE(label.PictureCache().DesignLive());
    EXPECT_TRUE(label.Invalidated()) << "the label repaints";
    radio.ClearInvalidation();
    radio.SetDesignLive(false);
    EXPECT_FALSE(radio.Invalidated()) << "the radio group does not";
}

}  // namespace
}  // namespace qor
