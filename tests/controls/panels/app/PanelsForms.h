/*
 * Builds a page in one constructor: the controls are created at fixed places, wired to each other
 * by pointers, and the linking ones are told at the end that they are loaded. Handlers report
 * through labels that start as "none", writing what the server has received or now holds, so a
 * browser test can compare the page with the server's state. The check and pick reports carry a
 * running number, which makes two events with the same outcome differ in text. The order of
 * creation matters where several controls post changes to one list.
 */
#pragma once
// A page of the panels controls for the browser tests: a dialog that
// reports its clicks by full submit (and stays open while asked to), a
// dialog without click events at fixed coordinates, a radio group in
// picture mode and one with a custom-value field, a list link between
// two lists whose items have values, two list organizers whose items the
// browser shows otherwise than they are held, two check lists that
// report each click by callback, and one list that a list link, an edit
// link and an organizer (first in the page) all change, and that page
// code grows in a callback.
#include <initializer_list>
#include <string>

#include "controls/panels/CheckList.h"
#include "controls/panels/ListLinks.h"
#include "controls/panels/MessageDialog.h"
#include "controls/panels/RadioGroup.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor::test {

// Pictures of the radio group as data URLs: a ring, filled when checked,
// grey when disabled.
inline std::string RadioPicture(bool checked, bool disabled) {
    // %23 stands for "#", which written plainly would begin the URL's fragment and cut the picture
    // off there.
    const char* colour = disabled ? "%23999999" : "%232b4c7e";
    // The angle brackets are escaped and the attributes use single quotes, so the URL can stand
    // inside a double-quoted attribute.
    std::string svg =
        "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='14' height='14'%3E"
        "%3Ccircle cx='7' cy='7' r='6' fill='white' stroke='" +
        std::string(colour) + "' stroke-width='1.5'/%3E";
    // The dot has radius 3 inside the ring's 6 and takes the same colour. As checked and disabled
    // are independent, the two flags give four different pictures.
    if (checked) svg += "%3Ccircle cx='7' cy='7' r='3' fill='" + std::string(colour) + "'/%3E";
    return svg + "%3C/svg%3E";
}

// The items of each list as the server holds them: in brackets, each
// followed by ";".
inline std::string ListedItems(std::initializer_list<const TIWListbox*> lists) {
    // The ";" follows each item instead of parting them, so an empty text stays visible: a list of
    // "a" and an empty text reads "[a;;]", an empty list "[]". Blanks are left as they are. The
    // pointers must not be null.
    std::string shown;
    for (const TIWListbox* l : lists) {
        shown += "[";
        for (const std::string& item : l->Items()) shown += item + ";";
        shown += "]";
    }
    return shown;
}

// The handlers capture the form and reach its controls through the member pointers when an event
// arrives. That is why a handler may name a control which the constructor creates further down,
// and why those pointers must be set by the time the constructor ends.
class TPanelsForm : public TIWAppForm {
public:
    TPanelsForm() {
        SetBounds(0, 0, 900, 900);
        SetTitle("Panels");

        SubmitDlg = CreateComponent<TQorAdvMessageDialog>("SubmitDlg");
        SubmitDlg->SetCaption("Submit dialog");
        SubmitDlg->SetNotes("Reported by full submit.");
        SubmitDlg->SetCommonButtons({msgdlg::cbOK, msgdlg::cbCancel});
        SubmitDlg->SetInputType(msgdlg::itString);
        SubmitDlg->SetEmptyText("type here");
        // Result and KeepOpen do not exist yet at this point and are read only when a button is
        // clicked. Button 0 with "abc" typed in gives "button 0: abc". The click is counted and
        // reported before allow is decided, so a dialog kept open still reports; with the box
        // ticked allow becomes false.
        SubmitDlg->OnButtonClick = [this](TIWControl&, int index, const std::string& input, const std::string&, bool,
                                          bool& allow) {
            ++Clicks;
            Result->SetCaption("button " + std::to_string(index) + ": " + input);
            allow = !KeepOpen->Checked();
        };

        PlainDlg = CreateComponent<TQorAdvMessageDialog>("PlainDlg");
        PlainDlg->SetCaption("Plain dialog");
        PlainDlg->SetNotes("No click events.");
        PlainDlg->SetPositionType(msgdlg::ptAbsolute);
        PlainDlg->SetPositionTop(150);
        PlainDlg->SetPositionLeft(200);

        OpenSubmit = CreateComponent<TIWButton>("OpenSubmit");
        OpenSubmit->SetBounds(20, 20, 140, 25);
        OpenSubmit->SetCaption("Open submit dialog");
        OpenSubmit->OnClick = [this](TIWControl&) { SubmitDlg->Show(); };
        OpenPlain = CreateComponent<TIWButton>("OpenPlain");
        OpenPlain->SetBounds(170, 20, 140, 25);
        OpenPlain->SetCaption("Open plain dialog");
        OpenPlain->OnClick = [this](TIWControl&) { PlainDlg->Show(); };
        KeepOpen = CreateComponent<TIWCheckBox>("KeepOpen");
        KeepOpen->SetBounds(330, 22, 200, 21);
        KeepOpen->SetCaption("Keep open");
        Result = CreateComponent<TIWLabel>("Result");
        Result->SetBounds(20, 60, 600, 21);
        Result->SetCaption("none");

        ImgGroup = CreateComponent<TQorAdvRadioGroup>("ImgGroup");
        ImgGroup->SetLeft(20);
        ImgGroup->SetTop(100);
        ImgGroup->SetWidth(260);
        ImgGroup->SetCaption("Pictures");
        ImgGroup->SetColumns(2);
        ImgGroup->SetLayout(glHorizontal);
        for (const char* item : {"North", "East", "South", "West"}) ImgGroup->Items().Add(item);
        // Set after the items are added, so that index 1 has an item to point at, "East".
        ImgGroup->SetItemIndex(1);
        ImgGroup->SetRadioChecked(RadioPicture(true, false));
        ImgGroup->SetRadioUnchecked(RadioPicture(false, false));
        ImgGroup->SetRadioCheckedDisabled(RadioPicture(true, true));
        ImgGroup->SetRadioUncheckedDisabled(RadioPicture(false, true));
        // This group reports by a full submit and ValueGroup by a callback. Both write to
        // GroupResult, where the first word, "picture" or "value", tells which of them spoke last.
        ImgGroup->OnClick = [this](TIWControl&) {
            GroupResult->SetCaption("picture " + std::to_string(ImgGroup->ItemIndex()));
        };

        ValueGroup = CreateComponent<TQorAdvRadioGroup>("ValueGroup");
        ValueGroup->SetLeft(320);
        ValueGroup->SetTop(100);
        ValueGroup->SetWidth(260);
        ValueGroup->Items().Add("Red");
        // The INPUT tag within the item's text asks for the custom-value field; it is part of the
        // string and not markup added by the page.
        ValueGroup->Items().Add("Other <INPUT width=\"120px\">");
        ValueGroup->OnAsyncClick = [this](TIWControl&, TStringList&) {
            std::string values;
            // Each value stands in its own brackets, so an empty one still shows as "[]" and the
            // number of values can be read off the label.
            for (const std::string& v : ValueGroup->Values()) values += "[" + v + "]";
            GroupResult->SetCaption("value " + std::to_string(ValueGroup->ItemIndex()) + " " + values);
        };
        GroupResult = CreateComponent<TIWLabel>("GroupResult");
        GroupResult->SetBounds(20, 240, 600, 21);
        GroupResult->SetCaption("none");

        // The link comes before its lists, so its posted state is applied
        // before the lists' own selections.
        ValLink = CreateComponent<TQorListLink>("ValLink");
        ValLink->SetBounds(860, 290, 20, 20);
        ValL = CreateComponent<TIWListbox>("ValL");
        ValL->SetBounds(20, 290, 140, 120);
        // With several items selectable in the left list, one press of ">" can have more than one
        // to move.
        ValL->SetMultiSelect(true);
        ValL->SetItemsHaveValues(true);
        ValL->SetItems(TStringList{"Apple=A1", "Pear=P2", "Fig=F3"});
        ValMove = CreateComponent<TIWButton>("ValMove");
        ValMove->SetBounds(170, 290, 50, 25);
        ValMove->SetCaption(">");
        ValMoveAll = CreateComponent<TIWButton>("ValMoveAll");
        ValMoveAll->SetBounds(170, 320, 50, 25);
        ValMoveAll->SetCaption(">>");
        ValR = CreateComponent<TIWListbox>("ValR");
        ValR->SetBounds(230, 290, 140, 120);
        ValR->SetItemsHaveValues(true);
        // "Fig" is in both lists with different values, F3 on the left and F9 here. Once the left
        // one is moved over, the two share their text and only the value tells them apart.
        ValR->SetItems(TStringList{"Plum=L4", "Fig=F9"});
        ValShow = CreateComponent<TIWButton>("ValShow");
        ValShow->SetBounds(20, 420, 140, 25);
        ValShow->SetCaption("Show lists");
        ValShow->OnClick = [this](TIWControl&) { ValResult->SetCaption(ListedItems({ValL, ValR})); };
        ValResult = CreateComponent<TIWLabel>("ValResult");
        ValResult->SetBounds(20, 455, 600, 21);
        ValResult->SetCaption("none");
        ValL->SetFieldLabel("Fruit");
        ValR->SetFieldLabel("Basket");
        // Only the buttons that move from left to right are given to this link. The lists and
        // buttons have to exist by now, which is why the wiring comes after them although the link
        // itself was created first.
        ValLink->SetLList(ValL);
        ValLink->SetRList(ValR);
        ValLink->SetMoveLR(ValMove);
        ValLink->SetMoveAllLR(ValMoveAll);

        // Organizers of a list with values and of a plain list: doubled,
        // leading and trailing blanks, items without "=", twins, empty
        // texts, a text holding "=".
        OrgV = CreateComponent<TQorListOrganizer>("OrgV");
        OrgP = CreateComponent<TQorListOrganizer>("OrgP");
        // Makes a list with its two buttons and hands all three to the organizer. The buttons
        // start 5 pixels past the list's right edge: for left 400 the list ends at 550 and the
        // buttons run from 555 to 585, clear of the next list at 600. They are named after the
        // list, as "OrgVListUp" and "OrgVListDown".
        const auto organized = [this](TQorListOrganizer* org, const char* name, int left) {
            TIWListbox* list = CreateComponent<TIWListbox>(name);
            list->SetBounds(left, 290, 150, 120);
            const auto button = [&](const char* suffix, int top, const char* caption) {
                TIWButton* b = CreateComponent<TIWButton>(name + std::string(suffix));
                b->SetBounds(left + 155, top, 30, 25);
                b->SetCaption(caption);
                return b;
            };
            org->SetList(list);
            org->SetMoveUp(button("Up", 290, "/\\"));
            org->SetMoveDown(button("Down", 320, "\\/"));
            return list;
        };
        OrgVList = organized(OrgV, "OrgVList", 400);
        OrgVList->SetItemsHaveValues(true);
        OrgVList->SetFieldLabel("Valued order");
        // A browser's option text loses its outer blanks and has doubled ones folded, so "  lead"
        // reads back as "lead" and an item cannot be found again by its shown text. The two
        // "Dup=4" are alike even in their value, so only their place tells them apart. ValueItem
        // builds the last item because in a plain "x=y=7" it would be unclear which "=" ends the
        // text.
        OrgVList->SetItems(TStringList{"two  blanks=1", "NoValue", "  lead=2", "trail  =3", "Dup=4", "Dup=4", "=5",
                                       "\xC3\x9Cml\xC3\xA4ut  \xE2\x82\xAC=6",
                                       TIWCustomListCombo::ValueItem("x=y", "7")});
        OrgPList = organized(OrgP, "OrgPList", 600);
        OrgPList->SetFieldLabel("Plain order");
        // Here there are no values to help. Swapping the two "dup" leaves the listing as it was,
        // so a move among the twins shows only once one of them passes another item.
        OrgPList->SetItems(TStringList{"a  b", " lead", "trail ", "dup", "dup", "", "\xC3\xA9  \xC3\xBC"});
        OrgShow = CreateComponent<TIWButton>("OrgShow");
        OrgShow->SetBounds(400, 420, 140, 25);
        OrgShow->SetCaption("Show order");
        // Both lists are shown at once, so a move in one also proves that the other was left
        // alone.
        OrgShow->OnClick = [this](TIWControl&) { OrgResult->SetCaption(ListedItems({OrgVList, OrgPList})); };
        OrgResult = CreateComponent<TIWLabel>("OrgResult");
        OrgResult->SetBounds(20, 690, 860, 21);
        OrgResult->SetCaption("none");

        // Each callback names the box and its state, and counts.
        const auto report = [this](TIWControl& sender, TStringList&, int index, bool check) {
            // Serves both check lists, which therefore share one count. Index 1 of Checks ticked
            // as the first event gives "Checks 1 on #1", and unticked next "Checks 1 off #2"; a
            // lost or doubled callback shows as a wrong number.
            ++CheckCalls;
            CheckResult->SetCaption(sender.Name() + " " + std::to_string(index) + (check ? " on" : " off") + " #" +
                                    std::to_string(CheckCalls));
        };
        Checks = CreateComponent<TQorCheckListBox>("Checks");
        Checks->SetBounds(20, 500, 200, 110);
        Checks->SetItems(TStringList{"Alpha", "Beta", "Gamma"});
        Checks->SetCheckAllBox(true);
        Checks->SetCheckAllHelp(htLabel);
        Checks->SetCheckAllText("Check All");
        Checks->OnAsyncCheckClick = report;
        DropChecks = CreateComponent<TQorCheckList>("DropChecks");
        DropChecks->SetBounds(320, 500, 200, 24);
        DropChecks->SetItems(TStringList{"North", "South"});
        DropChecks->OnAsyncCheckClick = report;
        CheckResult = CreateComponent<TIWLabel>("CheckResult");
        CheckResult->SetBounds(20, 650, 600, 21);
        CheckResult->SetCaption("none");

        // One list, three links: the organizer's field comes first in the
        // page, the links' after it; the edit link does not sort.
        PickOrg = CreateComponent<TQorListOrganizer>("PickOrg");
        PickOrg->SetBounds(860, 730, 20, 20);
        PickLink = CreateComponent<TQorListLink>("PickLink");
        PickLink->SetBounds(860, 760, 20, 20);
        PickEdLink = CreateComponent<TQorEditListLink>("PickEdLink");
        PickEdLink->SetBounds(860, 790, 20, 20);
        const auto pickButton = [this](const char* name, int left, int top, const char* caption) {
            TIWButton* b = CreateComponent<TIWButton>(name);
            b->SetBounds(left, top, 50, 25);
            b->SetCaption(caption);
            return b;
        };
        PickFrom = CreateComponent<TIWListbox>("PickFrom");
        PickFrom->SetBounds(20, 730, 100, 100);
        PickFrom->SetItems(TStringList{"A", "B"});
        PickFrom->SetFieldLabel("Offered");
        PickMove = pickButton("PickMove", 130, 730, ">");
        PickList = CreateComponent<TIWListbox>("PickList");
        PickList->SetBounds(190, 730, 100, 100);
        // Digits are here from the start, letters come over from PickFrom, and "S" is added by the
        // server, so a listing tells where each of these items came from.
        PickList->SetItems(TStringList{"1", "2", "3"});
        PickList->SetFieldLabel("Picked");
        PickUp = pickButton("PickUp", 300, 730, "/\\");
        PickDown = pickButton("PickDown", 300, 760, "\\/");
        PickText = CreateComponent<TIWEdit>("PickText");
        PickText->SetBounds(370, 730, 120, 21);
        PickAdd = pickButton("PickAdd", 500, 730, "Add");
        PickShow = pickButton("PickShow", 370, 770, "Show");
        PickAsync = pickButton("PickAsync", 430, 770, "Ask");
        PickGrow = pickButton("PickGrow", 490, 770, "Grow");
        PickResult = CreateComponent<TIWLabel>("PickResult");
        PickResult->SetBounds(20, 840, 860, 21);
        PickResult->SetCaption("none");
        // Every list of the page, as the server holds them, and a count of
        // the events.
        const auto showAll = [this]() {
            // Show calls this in a full submit and Ask in a callback, so both ways of posting can
            // be compared by the same text. The count is raised before it is printed, which makes
            // the first event "#1". The lists of the other sections are included to show whether
            // an event here disturbed them.
            PickResult->SetCaption(ListedItems({ValL, ValR, OrgVList, OrgPList, PickFrom, PickList}) + " #" +
                                   std::to_string(++PickCalls));
        };
        PickShow->OnClick = [showAll](TIWControl&) { showAll(); };
        PickAsync->OnAsyncClick = [showAll](TIWControl&, TStringList&) { showAll(); };
        // Page code that adds an item to the linked list in a callback.
        PickGrow->OnAsyncClick = [this](TIWControl&, TStringList&) {
            // The items are copied, extended and set again as a whole, so the change goes through
            // the list's own setter. From 1, 2, 3 the list becomes 1, 2, 3, S, and each further
            // press adds another "S". PickResult and its count stay untouched, so the label shows
            // the new item only after the next Show or Ask.
            TStringList items;
            items.Assign(PickList->Items());
            items.Add("S");
            PickList->SetItems(items);
        };
        // The two links and the organizer all get the same PickList, the links as their right-hand
        // list and the organizer as the list it orders. Their changes therefore have to add up on
        // one set of items.
        PickLink->SetLList(PickFrom);
        PickLink->SetRList(PickList);
        PickLink->SetMoveLR(PickMove);
        PickEdLink->SetLEdit(PickText);
        PickEdLink->SetRList(PickList);
        PickEdLink->SetMoveEditList(PickAdd);
        PickOrg->SetList(PickList);
        PickOrg->SetMoveUp(PickUp);
        PickOrg->SetMoveDown(PickDown);

        // A VCL component gets Loaded once its stored properties have been read. This form is
        // built in code, so it makes the calls itself, and only here, when the lists, the edit and
        // the buttons have all been assigned. Wiring added later belongs above these calls.
        SubmitDlg->Loaded();
        PickOrg->Loaded();
        PickLink->Loaded();
        PickEdLink->Loaded();
        ValLink->Loaded();
        OrgV->Loaded();
        OrgP->Loaded();
    }

    TQorAdvMessageDialog* SubmitDlg;
    TQorAdvMessageDialog* PlainDlg;
    TIWButton* OpenSubmit;
    TIWButton* OpenPlain;
    TIWCheckBox* KeepOpen;
    TIWLabel* Result;
    TQorAdvRadioGroup* ImgGroup;
    TQorAdvRadioGroup* ValueGroup;
    TIWLabel* GroupResult;
    TQorListLink* ValLink;
    TIWListbox *ValL, *ValR;
    TIWButton *ValMove, *ValMoveAll, *ValShow;
    TIWLabel* ValResult;
    TQorListOrganizer *OrgV, *OrgP;
    TIWListbox *OrgVList, *OrgPList;
    TIWButton* OrgShow;
    TIWLabel* OrgResult;
    TQorListOrganizer* PickOrg;
    TQorListLink* PickLink;
    TQorEditListLink* PickEdLink;
    TIWListbox *PickFrom, *PickList;
    TIWButton *PickMove, *PickUp, *PickDown, *PickAdd, *PickShow, *PickAsync, *PickGrow;
    TIWEdit* PickText;
    TIWLabel* PickResult;
    TQorCheckListBox* Checks;
    TQorCheckList* DropChecks;
    TIWLabel* CheckResult;
    // Button clicks of SubmitDlg, including those that leave the dialog open. No label shows this
    // count; it has to be read from the form.
    int Clicks = 0;
    int CheckCalls = 0;
    // Raised by Show and Ask alike, but not by Grow.
    int PickCalls = 0;
};

}  // namespace qor::test
