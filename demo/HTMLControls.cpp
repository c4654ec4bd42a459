/*
 * Sets up a page of four controls whose texts contain HTML: a label, a check box, a list and a
 * radio group. All content is fixed in the constructor, and the OnCreate handler only aligns the
 * two shared frames. No control has a server event handler here.
 */
#include "demo/HTMLControls.h"

namespace qor {

TformHtmlControls::TformHtmlControls() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    QorHTMLLabel1 = CreateComponent<TQorHTMLLabel>("QorHTMLLabel1");
    QorHTMLLabel1->SetBounds(264, 150, 420, 90);
    QorHTMLLabel1->SetHTMLText(
        "Label with<B><FONT color=\"#FF0000\"> HTML tags</FONT></B> set at design time.<P align=\"center\">"
        "Formatting can include alignment</P><BR>and <A href=\"https://www.example.com/\">hyperlinks</A> too");

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 480, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("QVO Controls with design time HTML formatting");

    QorHTMLCheckBox1 = CreateComponent<TQorHTMLCheckBox>("QorHTMLCheckBox1");
    QorHTMLCheckBox1->SetBounds(264, 255, 420, 21);
    QorHTMLCheckBox1->SetChecked(false);
    QorHTMLCheckBox1->SetHTMLText(
        "Checkbox with<B> design time</B><FONT  size=\"2\" color=\"#FF0000\"><B> text formatting</B></FONT>");

    QorHTMLList1 = CreateComponent<TQorHTMLList>("QorHTMLList1");
    QorHTMLList1->SetBounds(264, 295, 420, 150);
    QorHTMLList1->SetNumbered(false);
    // Each string is one list item and closes the tags it opens, so the formatting of one item
    // does not run on into the next.
    QorHTMLList1->SetItems(TStringList{
        "List of items with formatting",
        "such as <B>font </B><I>style</I>",
        "font <FONT color=\"#FF8000\">colors</FONT>",
        "<P align=\"center\">alignment of text</P>",
        "and <A href=\"https://www.example.org/\">hyperlinks</A>",
    });

    QorHTMLRadioGroup1 = CreateComponent<TQorHTMLRadioGroup>("QorHTMLRadioGroup1");
    QorHTMLRadioGroup1->SetBounds(264, 460, 420, 150);
    QorHTMLRadioGroup1->SetLayout(glVertical);
    QorHTMLRadioGroup1->SetItems(TStringList{
        "Radiogroup with ",
        "various <B>options</B> with",
        "formatted<FONT color=\"#FF8000\"> text</FONT>",
        "and<FONT face=\"System\"> font styles</FONT>",
        // Served from the files folder, so the page needs no other site.
        "images <IMG src=\"/files/sample.png\" width=\"80\" height=\"24\" align=\"middle\" alt=\"sample\">",
    });
    // Chosen after the items are set, so that index 0 already has an entry to point at,
    // "Radiogroup with ".
    QorHTMLRadioGroup1->SetItemIndex(0);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    // The frames are kept in members because IWAppFormCreate needs them again after the
    // constructor has ended.
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformHtmlControls::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// Registers the page under the text that its menu entry carries; the menu looks pages up by
// exactly this name.
void HTMLControlsInitialization() { RegisterDemoPage("TformHtmlControls", TIWAppFormClass::Of<TformHtmlControls>()); }

}  // namespace qor
