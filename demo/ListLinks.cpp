/*
 * Builds a page where items travel between two list boxes, and between a combo box and a list box,
 * and registers it under its class name. The constructor creates the controls, then gives each
 * link component its two lists and six buttons; those buttons get no server-side click handler
 * here. Only the two "Get updated server values" buttons do, and their handlers copy the items
 * held on the server into separate result lists. The links' Loaded calls come after all of their
 * settings, and the frames are aligned later, in the page's create event.
 */
#include "demo/ListLinks.h"

#include <string>

namespace qor {

TformListLinks::TformListLinks() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    // Every label made here is 260 by 20, so a call gives only position, text and weight. The
    // pointer is returned so that the caller can keep it in a member for later wiring.
    const auto label = [this](const char* name, int left, int top, const char* caption, bool bold = false) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(left, top, 260, 20);
        l->Font().SetBold(bold);
        l->SetCaption(caption);
        return l;
    };
    // The fixed width of 50 fits the gap between the lists: the left list ends at 364 (264 + 100),
    // a button runs from 378 to 428, and the right list starts at 440.
    const auto button = [this](const char* name, int left, int top, const char* caption) {
        TIWButton* b = CreateComponent<TIWButton>(name);
        b->SetBounds(left, top, 50, 25);
        b->SetCaption(caption);
        return b;
    };
    const auto listbox = [this](const char* name, int left, int top, int height) {
        TIWListbox* l = CreateComponent<TIWListbox>(name);
        l->SetBounds(left, top, 100, height);
        return l;
    };

    // The page's title first: the page reads from there.
    IWLabel3 = label("IWLabel3", 264, 110, "TQorListLink", true);
    // The links come before their lists, so their posted state is applied
    // before the lists' own selections.
    QorListLink1 = CreateComponent<TQorListLink>("QorListLink1");
    // The link stands to the right of all the lists, the last of which ends at 830 (730 + 100).
    QorListLink1->SetBounds(880, 110, 20, 20);
    IWListbox1 = listbox("IWListbox1", 264, 190, 160);
    // Several items can be selected at once in the two linked lists; the result lists further down
    // keep their default selection mode.
    IWListbox1->SetMultiSelect(true);
    IWListbox1->SetItems(TStringList{"A", "B", "C", "D", "E", "F", "G"});
    // The buttons stand between the lists, and so come between them in the
    // tab order.
    IWButton3 = button("IWButton3", 378, 190, ">");
    // The tops go up in steps of 30 for a height of 25, which leaves 5 between buttons. The two
    // lower buttons, "C >" and "C <", are the copying pair; the four above them move items.
    IWButton4 = button("IWButton4", 378, 220, ">>");
    IWButton5 = button("IWButton5", 378, 250, "<");
    IWButton6 = button("IWButton6", 378, 280, "<<");
    IWButton7 = button("IWButton7", 378, 310, "C >");
    IWButton8 = button("IWButton8", 378, 340, "C <");
    IWListbox2 = listbox("IWListbox2", 440, 190, 160);
    IWListbox2->SetMultiSelect(true);
    IWListbox2->SetItems(NumberedItems("", 1, 10));
    // These two lists start empty and stay so until IWButton9Click fills them.
    IWListbox3 = listbox("IWListbox3", 620, 190, 160);
    IWListbox4 = listbox("IWListbox4", 730, 190, 160);
    // Made without the helper, whose width is fixed at 50. This button spans both result lists,
    // from 620 to 830.
    IWButton9 = CreateComponent<TIWButton>("IWButton9");
    IWButton9->SetBounds(620, 360, 210, 25);
    IWButton9->SetCaption("Get updated server values");
    IWLabel1 = label("IWLabel1", 264, 170, "ListBox 1");
    IWLabel2 = label("IWLabel2", 440, 170, "ListBox 2");

    QorComboListLink1 = CreateComponent<TQorComboListLink>("QorComboListLink1");
    QorComboListLink1->SetBounds(880, 420, 20, 20);
    IWComboBox1 = CreateComponent<TIWComboBox>("IWComboBox1");
    IWComboBox1->SetBounds(264, 480, 100, 21);
    IWComboBox1->SetItems(TStringList{"HALLO", "HELLO", "BONJOUR"});
    IWComboBox1->SetItemIndex(0);
    // The second group repeats the layout of the first, 290 lower: 480 here against 190 for
    // IWButton3.
    IWButton13 = button("IWButton13", 378, 480, ">");
    IWButton14 = button("IWButton14", 378, 510, ">>");
    IWButton15 = button("IWButton15", 378, 540, "<");
    IWButton16 = button("IWButton16", 378, 570, "<<");
    IWButton17 = button("IWButton17", 378, 600, "C >");
    IWButton18 = button("IWButton18", 378, 630, "C <");
    IWListbox7 = listbox("IWListbox7", 440, 480, 160);
    IWListbox7->SetMultiSelect(true);
    IWListbox7->SetItems(NumberedItems("", 1, 9));
    IWComboBox2 = CreateComponent<TIWComboBox>("IWComboBox2");
    IWComboBox2->SetBounds(620, 480, 100, 21);
    IWListbox9 = listbox("IWListbox9", 730, 480, 160);
    IWButton19 = CreateComponent<TIWButton>("IWButton19");
    IWButton19->SetBounds(620, 650, 210, 25);
    IWButton19->SetCaption("Get updated server values");
    IWLabel5 = label("IWLabel5", 264, 460, "ComboBox");
    IWLabel10 = label("IWLabel10", 620, 170, "Updated server values");
    IWLabel11 = label("IWLabel11", 264, 130, "Client side copy & move of items between");
    IWLabel12 = label("IWLabel12", 264, 420, "Client side copy & move of items between");
    IWLabel13 = label("IWLabel13", 264, 440, "listbox and combo");
    IWLabel15 = label("IWLabel15", 264, 150, "listboxes");
    IWLabel4 = label("IWLabel4", 264, 400, "TQorComboListLink", true);
    IWLabel6 = label("IWLabel6", 440, 460, "ListBox");

    // A refused list state names the lists by their labels.
    NameByLabel(*IWListbox1, *IWLabel1);
    NameByLabel(*IWListbox2, *IWLabel2);
    NameByLabel(*IWComboBox1, *IWLabel5);
    NameByLabel(*IWListbox7, *IWLabel6);
    // The captions carry no behaviour; the roles given here do. IWListbox1 is the left side and
    // IWListbox2 the right, so a button set as MoveLR must be the one that shows ">". Swapping the
    // two lists would turn every arrow round.
    QorListLink1->SetLList(IWListbox1);
    QorListLink1->SetRList(IWListbox2);
    QorListLink1->SetSort(true);
    QorListLink1->SetMoveLR(IWButton3);
    QorListLink1->SetMoveAllLR(IWButton4);
    QorListLink1->SetMoveRL(IWButton5);
    QorListLink1->SetMoveAllRL(IWButton6);
    QorListLink1->SetCopyLR(IWButton7);
    QorListLink1->SetCopyRL(IWButton8);
    // The combo box takes the left side, through SetLCombo instead of SetLList. The six button
    // roles follow the same order as above, from IWButton13 to IWButton18.
    QorComboListLink1->SetLCombo(IWComboBox1);
    QorComboListLink1->SetRList(IWListbox7);
    QorComboListLink1->SetSort(true);
    QorComboListLink1->SetMoveLR(IWButton13);
    QorComboListLink1->SetMoveAllLR(IWButton14);
    QorComboListLink1->SetMoveRL(IWButton15);
    QorComboListLink1->SetMoveAllRL(IWButton16);
    QorComboListLink1->SetCopyLR(IWButton17);
    QorComboListLink1->SetCopyRL(IWButton18);

    // The lambdas hold the page's address and call its methods at the click, so they are valid
    // only while the page exists.
    IWButton9->OnClick = [this](TIWControl& s) { IWButton9Click(s); };
    IWButton19->OnClick = [this](TIWControl& s) { IWButton19Click(s); };

    // The frames come after the page's own controls; the left frame puts itself first in the page
    // when it renders. Both pointers are kept for the create event.
    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // By now both links have their lists, buttons and sort setting. A setting added later in the
    // constructor would come too late for these calls to see.
    QorListLink1->Loaded();
    QorComboListLink1->Loaded();
    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformListLinks::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// Takes the server's copy of both lists. If "C" was moved to the right in the browser and that
// state was accepted, IWListbox3 gets the items without "C" and IWListbox4 gets them with it.
// Further moves show only after another click.
void TformListLinks::IWButton9Click(TIWControl&) {
    IWListbox3->SetItems(IWListbox1->Items());
    IWListbox4->SetItems(IWListbox2->Items());
}

// Only the items are handed over, not the selected entry of the combo box.
void TformListLinks::IWButton19Click(TIWControl&) {
    IWComboBox2->SetItems(IWComboBox1->Items());
    IWListbox9->SetItems(IWListbox7->Items());
}

// The string is the key by which a menu entry finds this page, so it must equal that entry's
// PageClass exactly. It has to run before the server listens.
void ListLinksInitialization() { RegisterDemoPage("TformListLinks", TIWAppFormClass::Of<TformListLinks>()); }

}  // namespace qor
