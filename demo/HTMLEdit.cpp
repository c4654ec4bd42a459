/*
 * Shows an HTML editor above a button and a memo. The constructor fills the editor's font list,
 * button hints and sample text; a click on the button then copies the editor's current HTML into
 * the memo, where it can be read as source. The copy goes one way, so changes typed into the memo
 * do not reach the editor.
 */
#include "demo/HTMLEdit.h"

namespace qor {

using namespace htmledit;

TformHtmlEdit::TformHtmlEdit() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 300, 21);
    IWLabel1->SetCaption("QVO HTML editor");
    IWLabel1->Font().SetBold(true);
    IWLabel1->Font().SetSize(14);

    QorHTMLEdit1 = CreateComponent<TQorHTMLEdit>("QorHTMLEdit1");
    QorHTMLEdit1->SetBounds(264, 145, 600, 369);
    // The editing frame's name, after the page's title.
    QorHTMLEdit1->SetHint("QVO HTML editor");
    QorHTMLEdit1->SetBackgroundColor(clInfoBk);
    QorHTMLEdit1->SetContentEditable(true);
    QorHTMLEdit1->Font().SetFontName("Arial");
    QorHTMLEdit1->Font().SetSize(10);
    QorHTMLEdit1->Font().SetBold(true);
    TQorComboboxes lists;
    QorHTMLEdit1->SetComboBoxes(lists);
    // Emptied first, so the editor offers just the eight fonts added below, whatever the list held
    // before.
    QorHTMLEdit1->FontList().Clear();
    for (const char* f : {"Arial", "Comic Sans MS", "Courier New", "Lucida Console", "Tahoma", "Times New Roman",
                          "Trebuchet MS", "Verdana"})
        QorHTMLEdit1->FontList().Add(f);
    // Pairs each button with its hint, so a hint for another button takes one more row here and no
    // change to the loop.
    const std::pair<TQorHTMLEdButton, const char*> hints[] = {
        {hbBold, "Bold"},
        {hbCenter, "Center"},
        {hbCopy, "Copy"},
        {hbCut, "Cut"},
        {hbIndent, "Indent"},
        {hbInsertImage, "Insert Image"},
        {hbInsertHorizontalRule, "Insert Horizontal Rule"},
        {hbItalic, "Italic"},
        {hbLeft, "Left"},
        {hbLink, "Create Link"},
        {hbNew, "New"},
        {hbOrderedList, "OrderedList"},
        {hbPaste, "Paste"},
        {hbRight, "Right"},
        {hbStrike, "Strikethrough"},
        {hbSubscript, "Subscript"},
        {hbSuperscript, "Superscript"},
        {hbUnderline, "Underline"},
        {hbUnindent, "Unindent"},
        {hbUnorderedList, "Unorderedlist"},
    };
    for (const auto& [button, hint] : hints) QorHTMLEdit1->Hints().SetHint(button, hint);
    // Cleared so that the sample sentence is the whole starting text.
    QorHTMLEdit1->Lines().Clear();
    QorHTMLEdit1->Lines().Add("This is an example of a HTML editor.");

    IWButton1 = CreateComponent<TIWButton>("IWButton1");
    IWButton1->SetBounds(264, 525, 220, 25);
    IWButton1->SetCaption("Get text from html editor");
    IWButton1->OnClick = [this](TIWControl& s) { IWButton1Click(s); };

    IWMemo1 = CreateComponent<TIWMemo>("IWMemo1");
    IWMemo1->SetBounds(264, 560, 600, 150);
    IWMemo1->SetVertScrollBar(true);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformHtmlEdit::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// SetText replaces the memo's whole content, so a second click shows the latest text and not both.
void TformHtmlEdit::IWButton1Click(TIWControl&) { IWMemo1->Lines().SetText(QorHTMLEdit1->Lines().Text()); }

// The string has to match the page class in the menu entry for "Demo HTML Editor", or that item
// opens nothing.
void HTMLEditInitialization() { RegisterDemoPage("TformHtmlEdit", TIWAppFormClass::Of<TformHtmlEdit>()); }

}  // namespace qor
