/*
 * Builds a demo page around an exchange bar with three panels and lists what the visitor does in a
 * list box. The constructor embeds the frames, creates the bar and the shared controls, fills the
 * panels and hooks up the bar's events; the selected item and the splitter's look wait for the
 * create event. Later clicks work on the same bar and list, so both must exist before a handler
 * runs.
 */
#include "demo/ExchangeBar.h"

#include <string>

namespace qor {

namespace {

// Opens every node of a panel, so its whole tree shows.
void OpenNodes(TExchangeBarPanel& panel) {
    for (TExchangeBarItem& item : panel.Items()) item.SetIsExpanded(true);
}

}  // namespace

TformExchangeBar::TformExchangeBar() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // The bar first, as on the side bar page: its items on the left are
    // reached before the event list and the button beside them.
    QorExchangeBar1 = CreateComponent<TQorExchangeBar>("QorExchangeBar1");
    const TNavBarPageControls c = CreateNavBarPageControls(*this, "QVO ExchangeBar", "Events from the exchange bar :");
    UseNavBarPageControls(*this, c);

    TQorExchangeBar& B = *QorExchangeBar1;
    B.SetBounds(264, 150, 220, 440);
    B.Item().ExpandedImage.SetFileName("/files/node_expanded.gif");
    B.Item().CollapsedImage.SetFileName("/files/node_collapsed.gif");

    // Each panel is filled before the next Add, so no panel reference is used once the collection
    // has grown again. The order of the Add calls also fixes the panels' positions: Topics, Image,
    // Members Area.
    TExchangeBarPanel& topics = B.Panels().Add();
    topics.SetCaption("Topics");
    topics.Glyph().SetFileName("/files/folder_doc.gif");
    AddTopicItems(topics, 1);
    OpenNodes(topics);
    TExchangeBarPanel& image = B.Panels().Add();
    image.SetCaption("Image");
    image.Glyph().SetFileName("/files/folder_image.gif");
    // UseNavBarPageControls must have run by now, as nothing else in this constructor sets
    // IWImage1.
    image.SetControl(IWImage1);
    TExchangeBarPanel& members = B.Panels().Add();
    members.SetCaption("Members Area");
    members.Glyph().SetFileName("/files/folder_lock.gif");

    B.ClientEvents().PanelOpen.Assign(LoginPlacement("EB"));
    B.ClientEvents().PanelMove.Assign(LoginPlacement("EB"));
    B.ClientEvents().PanelClose.Assign(LoginHiding("EB"));
    B.OnItemClick = [this](TIWComponent& s, int p, int i) { QorExchangeBar1ItemClick(s, p, i); };

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformExchangeBar::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    QorExchangeBar1->SetSelectedItem(2);
    QorExchangeBar1->Splitter().BackColor = RGB(0x1E, 0x90, 0xFF);
    QorExchangeBar1->Splitter().Glyph.SetFileName("\\files\\splitter.gif");
}

void TformExchangeBar::IWButton1Click(TIWControl&) {
    TExchangeBarPanel& panel = QorExchangeBar1->Panels().Add();
    panel.Glyph().SetFileName("/files/contacts24b.gif");
    panel.SetCaption("New Panel ");
    // Seven items in all: Users, a user and a Details item for each of two users, the divider and
    // Print List.
    AddBarItem(panel, "Users", 0, "/files/users.gif");
    for (const char* user : {"User 1", "User 2"}) {
        AddBarItem(panel, user, 1, "/files/contacts24b.gif");
        AddBarItem(panel, "Details", 2, "/files/iwnew.gif");
    }
    AddBarItem(panel, "Extra").SetIsDivider(true);
    AddBarItem(panel, "Print List", 0, "/files/printer.gif");
    // Comes after the last AddBarItem, since it opens just the nodes already in the panel.
    OpenNodes(panel);
    IWButton1->SetEnabled(false);
}

void TformExchangeBar::IWButton3Click(TIWControl&) {
    IWListbox1->Items().Add(LoginLine(IWButton3->Caption(), IWEdit1->Text()));
    QorExchangeBar1->SetActivePanel(kMembersArea);
}

void TformExchangeBar::QorExchangeBar1ItemClick(TIWComponent&, int PanelIndex, int ItemIndex) {
    // ItemIndex counts within the panel that PanelIndex selects, so both are needed to find the
    // caption.
    const TExchangeBarItem& item = QorExchangeBar1->Panels()[PanelIndex].Items()[ItemIndex];
    IWListbox1->Items().Add(ItemClickLine(ItemIndex, item.Caption()));
}

void ExchangeBarInitialization() { RegisterDemoPage("TformExchangeBar", TIWAppFormClass::Of<TformExchangeBar>()); }

}  // namespace qor
