/*
 * Builds the page around the side navigation bar and answers what is done on it. The constructor
 * creates the controls and ties the bar's events to the handlers with lambdas that capture the
 * form, and the handlers work through the pointers stored there. Item clicks and logins become
 * lines of IWListbox1, while a panel change writes to IWLabel1.
 */
#include "demo/SideNavBar.h"

#include <string>

namespace qor {

TformSideNavBar::TformSideNavBar() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // The bar first: its Topics at the top are reached before the event
    // list and the login box beside and below it.
    QorSideNavBar1 = CreateComponent<TQorSideNavBar>("QorSideNavBar1");
    const TNavBarPageControls c =
        CreateNavBarPageControls(*this, "QVO SideNavBar", "Events from the side navigation bar :");
    // Must come before the panels are filled: the Image panel below is handed IWImage1, which no
    // other statement of this constructor sets.
    UseNavBarPageControls(*this, c);

    TQorSideNavBar& B = *QorSideNavBar1;
    B.SetBounds(264, 150, 220, 440);
    B.SetBackColor(RGB(0x69, 0x8C, 0xC8));
    B.Button().ExpandedImage.SetFileName("/files/snb_expanded.gif");
    B.Button().CollapsedImage.SetFileName("/files/snb_collapsed.gif");
    B.Item().ExpandedImage.SetFileName("/files/node_expanded.gif");
    B.Item().CollapsedImage.SetFileName("/files/node_collapsed.gif");

    TSideNavBarPanel& topics = B.Panels().Add();
    topics.SetCaption("Topics");
    topics.Glyph().SetFileName("/files/folder_doc.gif");
    topics.SetHeight(0);
    AddTopicItems(topics, 0);

    TSideNavBarPanel& image = B.Panels().Add();
    image.SetCaption("Image");
    image.SetHeight(40);
    image.SetControl(IWImage1);

    TSideNavBarPanel& members = B.Panels().Add();
    members.SetCaption("Members Area");
    members.Glyph().SetFileName("/files/doc_lock.gif");
    members.SetHeight(90);

    B.SetSelectedItem(2);
    // All three client scripts are built from the same "SB" argument, so change it in all of them
    // together.
    B.ClientEvents().PanelOpen.Assign(LoginPlacement("SB"));
    B.ClientEvents().PanelUpdate.Assign(LoginPlacement("SB", true));
    B.ClientEvents().PanelClose.Assign(LoginHiding("SB"));
    B.OnItemClick = [this](TIWComponent& s, int p, int i) { QorSideNavBar1ItemClick(s, p, i); };
    B.OnPanelChange = [this](TIWComponent& s, int f, int t) { QorSideNavBar1PanelChange(s, f, t); };

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(520, 430, 200, 20);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformSideNavBar::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

void TformSideNavBar::IWButton1Click(TIWControl&) {
    TSideNavBarPanel& panel = QorSideNavBar1->Panels().Add();
    panel.Glyph().SetFileName("/files/doc_users.gif");
    panel.SetCaption("New Panel ");
    panel.SetHeight(0);
    AddBarItem(panel, "Users", 0, "/files/users.gif");
    AddBarItem(panel, "User 1", 1, "/files/contacts24b.gif");
    AddBarItem(panel, "Details", 2, "/files/iwnew.gif");
    AddBarItem(panel, "Extra").SetIsDivider(true);
    AddBarItem(panel, "Print List", 0, "/files/printer.gif");
    // Disabling the button keeps the addition to one panel; each further click would append
    // another "New Panel ".
    IWButton1->SetEnabled(false);
}

void TformSideNavBar::IWButton3Click(TIWControl&) {
    IWListbox1->Items().Add(LoginLine(IWButton3->Caption(), IWEdit1->Text()));
    QorSideNavBar1->SetActivePanel(kMembersArea);
}

void TformSideNavBar::QorSideNavBar1ItemClick(TIWComponent&, int PanelIndex, int ItemIndex) {
    // Both indices are used as they come, so they must name an existing panel and an item in it.
    // The bar is read at the time of the click, so the items added by IWButton1Click are found
    // too.
    const TSideNavBarItem& item = QorSideNavBar1->Panels()[PanelIndex].Items()[ItemIndex];
    IWListbox1->Items().Add(ItemClickLine(ItemIndex, item.Caption()));
}

void TformSideNavBar::QorSideNavBar1PanelChange(TIWComponent&, int, int ToPosition) {
    IWLabel1->SetCaption(std::to_string(ToPosition));
}

void SideNavBarInitialization() { RegisterDemoPage("TformSideNavBar", TIWAppFormClass::Of<TformSideNavBar>()); }

}  // namespace qor
