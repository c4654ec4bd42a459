/*
 * Builds a page that shows two kinds of check list side by side, each with its own column of
 * controls to try it out. In each column a check box shows or hides the list's check-all box, a
 * radio group chooses its help type, and a button copies the selected items into a list box.
 * Handlers and controls ending in 1 belong to the check list box, those ending in 2 to the
 * drop-down check list. The shared work sits in two helpers, so the handlers only name their
 * controls.
 */
#include "demo/CheckLists.h"

#include <string>

namespace qor {
namespace {

// Translates a radio group position into a help type, so the cases follow the order "None",
// "Label", "Hint" given to the groups. Position 0 and any index outside the list both end in
// htNone.
TQorHelpTypes HelpTypeOf(int index) {
    switch (index) {
        case 1:
            return htLabel;
        case 2:
            return htHint;
        default:
            return htNone;
    }
}

// Takes the base class so that one function serves both kinds of list. The selected texts are
// gathered in list order and replace the old content, so pressing the button twice does not double
// the lines, and with nothing selected the list box is emptied.
void ShowSelected(const TQorCheckListBase& list, TIWListbox& into) {
    TStringList l;
    for (int i = 0; i < list.Items().Count(); ++i)
        if (list.Selected(i)) l.Add(list.Items()[i]);
    into.SetItems(l);
}

}  // namespace

TformCheckLists::TformCheckLists() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const auto label = [this](const char* name, int left, int top, const char* caption, bool bold = false) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(left, top, 200, 20);
        l->Font().SetBold(bold);
        l->SetCaption(caption);
        return l;
    };
    const auto checkBox = [this](const char* name, int left) {
        TIWCheckBox* c = CreateComponent<TIWCheckBox>(name);
        c->SetBounds(left, 300, 200, 21);
        c->SetCaption("Show CheckAll CheckBox");
        // Starts checked to agree with the SetCheckAllBox(true) calls on both lists below.
        c->SetChecked(true);
        return c;
    };
    const auto radioGroup = [this](const char* name, int left) {
        TIWRadioGroup* g = CreateComponent<TIWRadioGroup>(name);
        g->SetBounds(left, 350, 120, 70);
        g->SetLayout(glVertical);
        // HelpTypeOf reads these entries by position, so a change of order or a new entry needs a
        // matching change there.
        g->SetItems(TStringList{"None", "Label", "Hint"});
        g->SetItemIndex(0);
        return g;
    };
    const auto button = [this](const char* name, int left) {
        TIWButton* b = CreateComponent<TIWButton>(name);
        b->SetBounds(left, 435, 120, 25);
        b->SetCaption("Show selected");
        return b;
    };
    const auto listbox = [this](const char* name, int left) {
        TIWListbox* l = CreateComponent<TIWListbox>(name);
        l->SetBounds(left, 470, 160, 120);
        return l;
    };

    // One column after the other, each from the top: the page's reading
    // and tab order.
    IWLabel1 = label("IWLabel1", 264, 110, "QVO CheckListBox", true);
    QorCheckListBox1 = CreateComponent<TQorCheckListBox>("QorCheckListBox1");
    QorCheckListBox1->SetBounds(264, 160, 160, 110);
    // The create handler selects index 3 in this list, so it needs at least four items.
    QorCheckListBox1->SetItems(NumberedItems("Item ", 1, 5));
    QorCheckListBox1->SetBorderColor(clBlack);
    QorCheckListBox1->SetBorderWidth(1);
    QorCheckListBox1->SetCheckAllBox(true);
    QorCheckListBox1->SetCheckAllHelp(htNone);
    QorCheckListBox1->SetCheckAllText("Check All");
    QorCheckListBox1->SetUnCheckAllText("UnCheck All");
    IWCheckBox1 = checkBox("IWCheckBox1", 264);
    IWLabel3 = label("IWLabel3", 264, 330, "Check All HelpType");
    IWRadioGroup1 = radioGroup("IWRadioGroup1", 264);
    IWButton1 = button("IWButton1", 264);
    IWListbox1 = listbox("IWListbox1", 264);

    IWLabel2 = label("IWLabel2", 560, 110, "QVO CheckList", true);
    QorCheckList2 = CreateComponent<TQorCheckList>("QorCheckList2");
    QorCheckList2->SetBounds(560, 135, 180, 24);
    QorCheckList2->SetItems(NumberedItems("Item ", 1, 15));
    // The popup has its own size, apart from the 24 pixel high control it opens from.
    QorCheckList2->SetPopUpWidth(160);
    QorCheckList2->SetPopUpHeight(100);
    QorCheckList2->SetPopUpColor(clInactiveCaption);
    QorCheckList2->SetPopUpColorTo(clSilver);
    QorCheckList2->SetPopUpColorGradientDirection(gdVertical);
    QorCheckList2->SetCheckAllBox(true);
    QorCheckList2->SetCheckAllHelp(htHint);
    QorCheckList2->SetCheckAllText("Check All");
    QorCheckList2->SetUnCheckAllText("UnCheck All");
    IWCheckBox2 = checkBox("IWCheckBox2", 560);
    IWLabel4 = label("IWLabel4", 560, 330, "Check All HelpType");
    IWRadioGroup2 = radioGroup("IWRadioGroup2", 560);
    IWButton2 = button("IWButton2", 560);
    IWListbox2 = listbox("IWListbox2", 560);

    // The handlers use the lists and list boxes of their column through the form's pointers, so
    // they are connected after both columns are complete.
    IWCheckBox1->OnClick = [this](TIWControl& s) { IWCheckBox1Click(s); };
    IWCheckBox2->OnClick = [this](TIWControl& s) { IWCheckBox2Click(s); };
    IWRadioGroup1->OnClick = [this](TIWControl& s) { IWRadioGroup1Click(s); };
    IWRadioGroup2->OnClick = [this](TIWControl& s) { IWRadioGroup2Click(s); };
    IWButton1->OnClick = [this](TIWControl& s) { IWButton1Click(s); };
    IWButton2->OnClick = [this](TIWControl& s) { IWButton2Click(s); };

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;
    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformCheckLists::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    // Indexes count from zero: this list starts with its second and fourth items selected, the
    // other with its first and third. Pressing "Show selected" straight away therefore lists two
    // items in either column.
    QorCheckListBox1->SetSelected(1, true);
    QorCheckListBox1->SetSelected(3, true);
    QorCheckList2->SetSelected(0, true);
    QorCheckList2->SetSelected(2, true);
}

// The check box state is passed straight on, so checking it shows the check-all box and clearing
// it takes the box away.
void TformCheckLists::IWCheckBox1Click(TIWControl&) { QorCheckListBox1->SetCheckAllBox(IWCheckBox1->Checked()); }
void TformCheckLists::IWCheckBox2Click(TIWControl&) { QorCheckList2->SetCheckAllBox(IWCheckBox2->Checked()); }

void TformCheckLists::IWRadioGroup1Click(TIWControl&) {
    QorCheckListBox1->SetCheckAllHelp(HelpTypeOf(IWRadioGroup1->ItemIndex()));
}
void TformCheckLists::IWRadioGroup2Click(TIWControl&) {
    QorCheckList2->SetCheckAllHelp(HelpTypeOf(IWRadioGroup2->ItemIndex()));
}

void TformCheckLists::IWButton1Click(TIWControl&) { ShowSelected(*QorCheckListBox1, *IWListbox1); }
void TformCheckLists::IWButton2Click(TIWControl&) { ShowSelected(*QorCheckList2, *IWListbox2); }

// Ties the page's name to its class. Being an ordinary function, it registers nothing until it is
// called.
void CheckListsInitialization() { RegisterDemoPage("TformCheckLists", TIWAppFormClass::Of<TformCheckLists>()); }

}  // namespace qor
