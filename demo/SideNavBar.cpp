#include "demo/SideNavBar.h"

#include <string>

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

TSideNavBarItem& AddItem(TSideNavBarPanel& panel, const char* caption, int level = 0, const char* glyph = "") {
    TSideNavBarItem& item = panel.Items().Add();
    item.SetCaption(caption);
    item.SetLevel(level);
    item.Glyph().SetFileName(glyph);
    return item;
}

constexpr const char* kHideLogin =
    "SBPanelControlHide(\"IWEDIT1\"); SBPanelControlHide(\"IWEDIT2\"); SBPanelControlHide(\"IWBUTTON3\");";

// Client code that keeps the login box over the members area.
TStringList LoginPlacement(bool update) {
    TStringList lines;
    lines.Add("if (pnlIndex == " + std::to_string(kMembersArea) + ") {");
    if (update) lines.Add(std::string("  if (!ctrlVisibility) { ") + kHideLogin + " } else {");
    lines.Add("  SBPanelControlPosition(\"IWEDIT1\", pnlLeft, pnlTop + 5, 120, 22);");
    lines.Add("  SBPanelControlPosition(\"IWEDIT2\", pnlLeft, pnlTop + 30, 120, 22);");
    lines.Add("  SBPanelControlPosition(\"IWBUTTON3\", pnlLeft, pnlTop + 55, 75, 22);");
    if (update) lines.Add("  }");
    lines.Add("}");
    return lines;
}

}  // namespace

std::string LoginLine(const std::string& caption, const std::string& user) {
    return caption + " : " + user + " : ********";
}

TformSideNavBar::TformSideNavBar() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel7 = CreateComponent<TIWLabel>("IWLabel7");
    IWLabel7->SetBounds(264, 110, 400, 24);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);
    IWLabel7->SetCaption("QVO SideNavBar");

    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(520, 150, 300, 20);
    IWLabel2->SetCaption("Events from the side navigation bar :");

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

    QorSideNavBar1 = CreateComponent<TQorSideNavBar>("QorSideNavBar1");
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
    AddItem(topics, "Documents", 0);
    AddItem(topics, "Reports", 1);
    AddItem(topics, "Graphs", 2);
    AddItem(topics, "Help").SetScript("alert(\"Item Clicked\");");
    AddItem(topics, "Options").SetIsDivider(true);
    AddItem(topics, "Links");
    for (const TLinkItem& l : kLinks) {
        TSideNavBarItem& item = AddItem(topics, l.Caption, 1);
        item.SetLink(l.Link);
        item.SetTarget("_blank");
    }

    TSideNavBarPanel& image = B.Panels().Add();
    image.SetCaption("Image");
    image.SetHeight(40);
    image.SetControl(IWImage1);

    TSideNavBarPanel& members = B.Panels().Add();
    members.SetCaption("Members Area");
    members.Glyph().SetFileName("/files/doc_lock.gif");
    members.SetHeight(90);

    B.SetSelectedItem(2);
    B.ClientEvents().PanelOpen.Assign(LoginPlacement(false));
    B.ClientEvents().PanelUpdate.Assign(LoginPlacement(true));
    TStringList close;
    close.Add("if (pnlIndex == " + std::to_string(kMembersArea) + ") { " + kHideLogin + " }");
    B.ClientEvents().PanelClose.Assign(close);
    B.OnItemClick = [this](TIWComponent& s, int p, int i) { QorSideNavBar1ItemClick(s, p, i); };
    B.OnPanelChange = [this](TIWComponent& s, int f, int t) { QorSideNavBar1PanelChange(s, f, t); };

    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(520, 175, 300, 200);

    IWButton1 = CreateComponent<TIWButton>("IWButton1");
    IWButton1->SetBounds(520, 390, 100, 25);
    IWButton1->SetCaption("Add Panel");
    IWButton1->OnClick = [this](TIWControl& s) { IWButton1Click(s); };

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
    AddItem(panel, "Users", 0, "/files/users.gif");
    AddItem(panel, "User 1", 1, "/files/contacts24b.gif");
    AddItem(panel, "Details", 2, "/files/iwnew.gif");
    AddItem(panel, "Extra").SetIsDivider(true);
    AddItem(panel, "Print List", 0, "/files/printer.gif");
    IWButton1->SetEnabled(false);
}

void TformSideNavBar::IWButton3Click(TIWControl&) {
    IWListbox1->Items().Add(LoginLine(IWButton3->Caption(), IWEdit1->Text()));
    QorSideNavBar1->SetActivePanel(kMembersArea);
}

void TformSideNavBar::QorSideNavBar1ItemClick(TIWComponent&, int PanelIndex, int ItemIndex) {
    const TSideNavBarItem& item = QorSideNavBar1->Panels()[PanelIndex].Items()[ItemIndex];
    IWListbox1->Items().Add("Clicked Item " + std::to_string(ItemIndex) + ": " + item.Caption());
}

void TformSideNavBar::QorSideNavBar1PanelChange(TIWComponent&, int, int ToPosition) {
    IWLabel1->SetCaption(std::to_string(ToPosition));
}

void SideNavBarInitialization() { RegisterDemoPage("TformSideNavBar", TIWAppFormClass::Of<TformSideNavBar>()); }

}  // namespace qor
