#include "demo/ExchangeBar.h"

#include <string>

#include "demo/SideNavBar.h"

namespace qor {

namespace {

constexpr int kMembersArea = 2;

struct TLinkItem {
    const char* Caption;
    const char* Link;
};
constexpr TLinkItem kLinks[] = {
    {"Debian", "https://www.debian.org/"},
    {"GNU", "https://www.gnu.org/"},
    {"ISO C++", "https://isocpp.org/"},
};

TExchangeBarItem& AddItem(TExchangeBarPanel& panel, const char* caption, int level = 0, const char* glyph = "") {
    TExchangeBarItem& item = panel.Items().Add();
    item.SetCaption(caption);
    item.SetLevel(level);
    item.Glyph().SetFileName(glyph);
    return item;
}

// Opens every node of a panel, so its whole tree shows.
void OpenNodes(TExchangeBarPanel& panel) {
    for (TExchangeBarItem& item : panel.Items()) item.SetIsExpanded(true);
}

constexpr const char* kHideLogin =
    "EBPanelControlHide(\"IWEDIT1\"); EBPanelControlHide(\"IWEDIT2\"); EBPanelControlHide(\"IWBUTTON3\");";

TStringList LoginPlacement() {
    TStringList lines;
    lines.Add("if (pnlIndex == " + std::to_string(kMembersArea) + ") {");
    lines.Add("  EBPanelControlPosition(\"IWEDIT1\", pnlLeft, pnlTop + 5, 120, 22);");
    lines.Add("  EBPanelControlPosition(\"IWEDIT2\", pnlLeft, pnlTop + 30, 120, 22);");
    lines.Add("  EBPanelControlPosition(\"IWBUTTON3\", pnlLeft, pnlTop + 55, 75, 22);");
    lines.Add("}");
    return lines;
}

}  // namespace

TformExchangeBar::TformExchangeBar() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel7 = CreateComponent<TIWLabel>("IWLabel7");
    IWLabel7->SetBounds(264, 110, 400, 24);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);
    IWLabel7->SetCaption("QVO ExchangeBar");
    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(520, 150, 300, 20);
    IWLabel2->SetCaption("Events from the exchange bar :");

    IWImage1 = CreateComponent<TIWImageFile>("IWImage1");
    IWImage1->SetBounds(520, 600, 80, 24);
    IWImage1->SetFilename("sample.png");
    IWEdit1 = CreateComponent<TIWEdit>("IWEdit1");
    IWEdit1->SetBounds(620, 600, 120, 22);
    IWEdit1->SetText("Username");
    IWEdit2 = CreateComponent<TIWEdit>("IWEdit2");
    IWEdit2->SetBounds(620, 630, 120, 22);
    IWEdit2->SetText("Password");
    IWEdit2->SetPasswordPrompt(true);
    IWButton3 = CreateComponent<TIWButton>("IWButton3");
    IWButton3->SetBounds(620, 660, 75, 22);
    IWButton3->SetCaption("Login");
    IWButton3->OnClick = [this](TIWControl& s) { IWButton3Click(s); };

    QorExchangeBar1 = CreateComponent<TQorExchangeBar>("QorExchangeBar1");
    TQorExchangeBar& B = *QorExchangeBar1;
    B.SetBounds(264, 150, 220, 440);
    B.Item().ExpandedImage.SetFileName("/files/node_expanded.gif");
    B.Item().CollapsedImage.SetFileName("/files/node_collapsed.gif");

    TExchangeBarPanel& topics = B.Panels().Add();
    topics.SetCaption("Topics");
    topics.Glyph().SetFileName("/files/folder_doc.gif");
    AddItem(topics, "Documents", 0);
    AddItem(topics, "Reports", 1);
    AddItem(topics, "Graphs", 2);
    AddItem(topics, "Help", 1).SetScript("alert(\"Item Clicked\");");
    AddItem(topics, "Options").SetIsDivider(true);
    AddItem(topics, "Links");
    for (const TLinkItem& l : kLinks) {
        TExchangeBarItem& item = AddItem(topics, l.Caption, 1);
        item.SetLink(l.Link);
        item.SetTarget("_blank");
    }
    OpenNodes(topics);
    TExchangeBarPanel& image = B.Panels().Add();
    image.SetCaption("Image");
    image.Glyph().SetFileName("/files/folder_image.gif");
    image.SetControl(IWImage1);
    TExchangeBarPanel& members = B.Panels().Add();
    members.SetCaption("Members Area");
    members.Glyph().SetFileName("/files/folder_lock.gif");

    B.ClientEvents().PanelOpen.Assign(LoginPlacement());
    B.ClientEvents().PanelMove.Assign(LoginPlacement());
    TStringList close;
    close.Add("if (pnlIndex == " + std::to_string(kMembersArea) + ") { " + kHideLogin + " }");
    B.ClientEvents().PanelClose.Assign(close);
    B.OnItemClick = [this](TIWComponent& s, int p, int i) { QorExchangeBar1ItemClick(s, p, i); };

    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(520, 175, 300, 200);
    IWButton1 = CreateComponent<TIWButton>("IWButton1");
    IWButton1->SetBounds(520, 390, 100, 25);
    IWButton1->SetCaption("Add Panel");
    IWButton1->OnClick = [this](TIWControl& s) { IWButton1Click(s); };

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
    AddItem(panel, "Users", 0, "/files/users.gif");
    for (const char* user : {"User 1", "User 2"}) {
        AddItem(panel, user, 1, "/files/contacts24b.gif");
        AddItem(panel, "Details", 2, "/files/iwnew.gif");
    }
    AddItem(panel, "Extra").SetIsDivider(true);
    AddItem(panel, "Print List", 0, "/files/printer.gif");
    OpenNodes(panel);
    IWButton1->SetEnabled(false);
}

void TformExchangeBar::IWButton3Click(TIWControl&) {
    IWListbox1->Items().Add(LoginLine(IWButton3->Caption(), IWEdit1->Text()));
    QorExchangeBar1->SetActivePanel(kMembersArea);
}

void TformExchangeBar::QorExchangeBar1ItemClick(TIWComponent&, int PanelIndex, int ItemIndex) {
    const TExchangeBarItem& item = QorExchangeBar1->Panels()[PanelIndex].Items()[ItemIndex];
    IWListbox1->Items().Add("Clicked Item " + std::to_string(ItemIndex) + ": " + item.Caption());
}

void ExchangeBarInitialization() { RegisterDemoPage("TformExchangeBar", TIWAppFormClass::Of<TformExchangeBar>()); }

}  // namespace qor
