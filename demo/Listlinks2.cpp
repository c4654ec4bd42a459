/*
 * Builds a page with two independent parts: a list whose selected item moves up or down, and a
 * list that takes new items from an edit and can lose its selected one. One link component serves
 * each part, with its list and buttons assigned in the constructor and Loaded called once the
 * assignments are complete. The arrow, add and delete buttons have no server-side handler here.
 * The two wide buttons copy the server's items into a second list beside each part, which shows
 * what the server received.
 */
#include "demo/Listlinks2.h"

#include <string>

namespace qor {

TformListLinks2::TformListLinks2() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    // The width of 420 leaves room for the full sentences used as captions on this page.
    const auto label = [this](const char* name, int left, int top, const char* caption, bool bold = false) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(left, top, 420, 20);
        l->Font().SetBold(bold);
        l->SetCaption(caption);
        return l;
    };
    // The width is a parameter because the page has two kinds of button: 40 for the small signs
    // and 210 for the ones that fetch the server's values.
    const auto button = [this](const char* name, int left, int top, int width, const char* caption) {
        TIWButton* b = CreateComponent<TIWButton>(name);
        b->SetBounds(left, top, width, 25);
        b->SetCaption(caption);
        return b;
    };
    const auto listbox = [this](const char* name, int left, int top) {
        TIWListbox* l = CreateComponent<TIWListbox>(name);
        l->SetBounds(left, top, 100, 160);
        return l;
    };

    // The links come before their lists, so their posted state is applied
    // before the lists' own selections.
    QorListOrganizer1 = CreateComponent<TQorListOrganizer>("QorListOrganizer1");
    // The links sit at 900, beyond the widest row, where a label runs from 445 to 865.
    QorListOrganizer1->SetBounds(900, 110, 20, 20);
    QorEditListLink2 = CreateComponent<TQorEditListLink>("QorEditListLink2");
    QorEditListLink2->SetBounds(900, 440, 20, 20);

    IWLabel8 = label("IWLabel8", 264, 110, "TQorListOrganizer", true);
    IWLabel14 = label("IWLabel14", 264, 130, "Client-side organizing of items in a  listbox.");
    IWListbox10 = listbox("IWListbox10", 264, 190);
    IWListbox10->SetItems(NumberedItems("", 1, 9));
    IWLabel7 = label("IWLabel7", 264, 170, "ListBox");
    // The buttons beside the list follow it in the tab order.
    IWButton4 = button("IWButton4", 375, 190, 40, "/\\");
    IWButton5 = button("IWButton5", 375, 220, 40, "\\/");
    // The captions are mere signs, so the hints put the action into words.
    IWButton4->SetHint("Move the selected item up");
    IWButton5->SetHint("Move the selected item down");
    // Starts empty; IWButton27Click fills it from IWListbox10.
    IWListbox11 = listbox("IWListbox11", 470, 190);
    IWButton27 = button("IWButton27", 470, 360, 210, "Get updated server values");
    IWLabel1 = label("IWLabel1", 264, 410, "TQorEditListLink", true);
    IWLabel2 = label("IWLabel2", 264, 430, "Client side adding of items to listbox");
    IWLabel3 = label("IWLabel3", 264, 470, "Item to add:");
    IWEdit2 = CreateComponent<TIWEdit>("IWEdit2");
    IWEdit2->SetBounds(264, 490, 120, 21);
    IWButton1 = button("IWButton1", 395, 490, 40, ">");
    IWButton2 = button("IWButton2", 395, 520, 40, " X");
    IWListbox1 = listbox("IWListbox1", 445, 490);
    IWListbox1->SetItems(NumberedItems("", 1, 9));
    IWLabel4 = label("IWLabel4", 445, 470, "ListBox");
    IWListbox2 = listbox("IWListbox2", 570, 490);
    IWButton3 = button("IWButton3", 570, 660, 210, "Get updated server values");
    // Created last, yet its top of 150 puts it between the two lines of text above the first list:
    // the bounds decide the place, not the order of creation.
    IWLabel5 = label("IWLabel5", 264, 150, "Select an item and use up & down buttons to change the item order.");

    // A refused list state names the list by its label.
    NameByLabel(*IWListbox10, *IWLabel7);
    NameByLabel(*IWListbox1, *IWLabel4);
    // The left side is an edit and the right side a list. IWButton1 takes the edit's text into the
    // list, and IWButton2 removes the list's selected item.
    QorEditListLink2->SetLEdit(IWEdit2);
    QorEditListLink2->SetRList(IWListbox1);
    QorEditListLink2->SetMoveEditList(IWButton1);
    QorEditListLink2->SetDeleteSelectedItem(IWButton2);
    QorEditListLink2->SetSort(true);
    // The organizer works within a single list and gets no sort setting, since the order is what
    // the user changes here.
    QorListOrganizer1->SetList(IWListbox10);
    QorListOrganizer1->SetMoveUp(IWButton4);
    QorListOrganizer1->SetMoveDown(IWButton5);

    IWButton27->OnClick = [this](TIWControl& s) { IWButton27Click(s); };
    IWButton3->OnClick = [this](TIWControl& s) { IWButton3Click(s); };

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // Called once the lists and buttons are assigned, so that each component sees its full wiring.
    QorEditListLink2->Loaded();
    QorListOrganizer1->Loaded();
    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformListLinks2::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// Copies the order the server holds, so a move made in the browser shows here once its state has
// been posted and accepted.
void TformListLinks2::IWButton27Click(TIWControl&) { IWListbox11->SetItems(IWListbox10->Items()); }

void TformListLinks2::IWButton3Click(TIWControl&) { IWListbox2->SetItems(IWListbox1->Items()); }

// The name must match the menu entry's PageClass, or the item opens nothing.
void Listlinks2Initialization() { RegisterDemoPage("TformListLinks2", TIWAppFormClass::Of<TformListLinks2>()); }

}  // namespace qor
