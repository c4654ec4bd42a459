/*
 * Builds a tree page and keeps its event handlers. The constructor makes the controls, and
 * IWAppFormCreate fills the tree, numbering the nodes by Tag in the order they are made. The add
 * button appends at the top level, while rename and delete work on the tree's selected node; each
 * of the three asks the tree to redraw after a change. The form also remembers one node,
 * parentNode_, which RetrieveChildNodes finds by Tag and the delete handler must forget before
 * that node goes away.
 */
#include "demo/AdvTreeView.h"

#include <array>
#include <string>

namespace qor {

namespace {

constexpr TColor kSelectedFont = clNavy;
constexpr const char* kFolder = "/files/folder.gif";
// Shown in place of kFolder while a folder node is collapsed.
constexpr const char* kFolderClosed = "/files/folder-closed.gif";
constexpr const char* kFile = "/files/file.png";
constexpr const char* kMakerSite = "https://example.com/";

// One row of the option tables below. Whether it becomes a radio button or a check box is decided
// by the loop that reads the table, not here.
struct TOptionNode {
    const char* Text;
    const char* Image;
    const char* Hint;
    bool Checked;
};

// These become radio buttons, a choice of one, so just one entry should have Checked set.
constexpr std::array<TOptionNode, 3> kSystems{{
    {"Windows XP", "/files/windows.png", "Windows XP", false},
    {"Windows Vista", "/files/windowsvista.png", "Windows Vista", false},
    {"Windows 7", "/files/windows7.png", "Windows 7", true},
}};

// These become check boxes, so any number of entries may have Checked set.
constexpr std::array<TOptionNode, 5> kBrowsers{{
    {"Chrome", "/files/chrome.png", "Google Chrome", true},
    {"FireFox", "/files/firefox.png", "Mozilla Firefox", false},
    {"Internet Explorer", "/files/ie.png", "Microsoft Internet Explorer", true},
    {"Opera", "/files/opera.png", "Opera Browser", false},
    {"Safari", "/files/safari.png", "Apple Safari", false},
}};

}  // namespace

// The two suffixes are independent, the checked state first: a ticked radio button without
// children gives "Windows 7 (Checked)", a closed text node with children "Folder 1 (Collapsed)". A
// text node without children gives its bare text.
std::string TreeClickLogLine(const TAdvTreeNode& Node) {
    std::string line = Node.Text();
    if (Node.NodeType() != ntText) line += Node.Checked() ? " (Checked)" : " (Unchecked)";
    if (Node.HasChildren()) line += Node.IsExpanded() ? " (Expanded)" : " (Collapsed)";
    return line;
}

TformAdvTreeView::TformAdvTreeView() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // The title is drawn twice: a grey copy one pixel down and right, the
    // title over it.
    IWLabel4 = CreateComponent<TIWLabel>("IWLabel4");
    IWLabel4->SetBounds(265, 111, 300, 24);
    IWLabel4->Font().SetSize(14);
    IWLabel4->Font().SetBold(true);
    IWLabel4->Font().SetColor(clSilver);
    IWLabel4->SetCaption("QVO AdvTreeView");
    IWLabel7 = CreateComponent<TIWLabel>("IWLabel7");
    IWLabel7->SetBounds(264, 110, 300, 24);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);
    // Caption, size and weight have to equal those of the grey copy, or the shadow no longer fits
    // the title.
    IWLabel7->SetCaption("QVO AdvTreeView");

    QorAdvTreeView1 = CreateComponent<TQorAdvTreeView>("QorAdvTreeView1");
    QorAdvTreeView1->SetBounds(264, 150, 280, 420);
    QorAdvTreeView1->SetSelectedFontColor(kSelectedFont);
    QorAdvTreeView1->OnAsyncItemClick = [this](TIWControl& s, TStringList& p, TAdvTreeNode* n) {
        QorAdvTreeView1AsyncItemClick(s, p, n);
    };

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(570, 150, 200, 20);
    IWLabel1->SetCaption("Item Click events:");
    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(570, 172, 300, 220);

    auto edit = [this](const char* name, int top, const char* text) {
        TIWEdit* e = CreateComponent<TIWEdit>(name);
        e->SetBounds(570, top, 180, 21);
        e->SetText(text);
        return e;
    };
    // Buttons are 25 high and edits 21, so each button is placed 2 pixels higher than its edit to
    // share its middle line: 408 beside 410, 443 beside 445.
    auto button = [this](const char* name, int top, const char* caption) {
        TIWButton* b = CreateComponent<TIWButton>(name);
        b->SetBounds(760, top, 110, 25);
        b->SetCaption(caption);
        return b;
    };
    IWEdit1 = edit("IWEdit1", 410, "New Item");
    IWButton1 = button("IWButton1", 408, "Add Item");
    IWEdit2 = edit("IWEdit2", 445, "Renamed Item");
    IWButton2 = button("IWButton2", 443, "Rename Item");
    IWButton3 = button("IWButton3", 478, "Delete Item");
    IWButton1->OnAsyncClick = [this](TIWControl& s, TStringList& p) { IWButton1AsyncClick(s, p); };
    IWButton2->OnAsyncClick = [this](TIWControl& s, TStringList& p) { IWButton2AsyncClick(s, p); };
    IWButton3->OnAsyncClick = [this](TIWControl& s, TStringList& p) { IWButton3AsyncClick(s, p); };

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformAdvTreeView::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    TAdvTreeNodes& items = QorAdvTreeView1->Items();
    // The tree is rebuilt from nothing, and the tags start at 1 again because the counter is local
    // to this call.
    items.Clear();
    int tag = 0;
    // Finishes a node and returns it so that calls can be chained. Without a hint the node's own
    // text is used. Tags follow the order of these calls: Folder 1 gets 1, File A 2, Options 7,
    // Browsers 12 and the QVO Software link 18.
    auto set = [&tag](TAdvTreeNode* n, const char* image, const char* hint = nullptr) {
        n->SetImageURL(image);
        n->SetHint(hint ? hint : n->Text());
        n->SetTag(++tag);
        return n;
    };
    // Goes through set, so a folder takes its number from the same sequence as the other nodes.
    auto folder = [&](TAdvTreeNode* n) {
        set(n, kFolder)->SetImageCollapsedURL(kFolderClosed);
        return n;
    };

    TAdvTreeNode* folder1 = folder(items.Add("Folder 1"));
    folder1->SetIsExpanded(false);
    set(folder1->AddChild("File A"), kFile);
    set(folder1->AddChild("File B"), kFile);
    TAdvTreeNode* folder2 = folder(items.Add("Folder 2"));
    folder2->SetIsExpanded(true);
    TAdvTreeNode* sub = folder(folder2->AddChild("Subfolder 1"));
    set(sub->AddChild("File C"), kFile);

    TAdvTreeNode* options = set(items.Add("Options"), "/files/options.png");
    options->SetIsExpanded(true);
    TAdvTreeNode* os =
        set(options->AddChild("Operating System"), "/files/pc.gif", "Select your current operating system.");
    for (const TOptionNode& o : kSystems) {
        TAdvTreeNode* n = set(os->AddChild(o.Text), o.Image, o.Hint);
        // The node type must be set for the click log to report a checked state, since
        // TreeClickLogLine adds none for text nodes.
        n->SetNodeType(ntRadioButton);
        n->SetChecked(o.Checked);
    }
    TAdvTreeNode* browsers =
        set(options->AddChild("Browsers"), "/files/world.png", "Select the currently installed browsers.");
    for (const TOptionNode& o : kBrowsers) {
        TAdvTreeNode* n = set(browsers->AddChild(o.Text), o.Image, o.Hint);
        n->SetNodeType(ntCheckbox);
        n->SetChecked(o.Checked);
    }
    TAdvTreeNode* maker = set(items.Add("QVO Software"), "/files/qvo.png", "Link to the QVO Software site");
    maker->SetURL(kMakerSite);

    QorAdvTreeView1->SetSelectedNode(items.GetFirstNode());
    // The last call decides, so the page opens with Browsers selected, and the rename and delete
    // buttons have a node to work on before any click.
    QorAdvTreeView1->SetSelectedNode(browsers);
}

// Node itself is not tested, only what lies below it. When nothing matches, parentNode_ keeps its
// earlier value, so a caller cannot take a non-null ParentNode() as proof of a match.
void TformAdvTreeView::RetrieveChildNodes(TAdvTreeNode* Node, int ParentID) {
    if (!Node) return;
    for (TAdvTreeNode* c = Node->getFirstChild(); c; c = c->getNextSibling()) {
        // The search goes on after a match, which is why a later node with the same Tag wins.
        // Starting from Options, 11 leads to Windows 7.
        if (c->Tag() == ParentID) parentNode_ = c;
        RetrieveChildNodes(c, ParentID);
    }
}

// The new node goes to the top level whatever is selected. It does not pass through the set
// helper, so it gets no picture, hint or Tag here. An empty edit adds nothing.
void TformAdvTreeView::IWButton1AsyncClick(TIWControl&, TStringList&) {
    if (IWEdit1->Text().empty()) return;
    QorAdvTreeView1->Items().Add(IWEdit1->Text());
    QorAdvTreeView1->Invalidate();
}

// Does nothing without a selected node or with an empty edit. Only the text is changed; the hint
// given when the tree was filled is not updated.
void TformAdvTreeView::IWButton2AsyncClick(TIWControl&, TStringList&) {
    TAdvTreeNode* node = QorAdvTreeView1->SelectedNode();
    if (IWEdit2->Text().empty() || !node) return;
    node->SetText(IWEdit2->Text());
    QorAdvTreeView1->Invalidate();
}

void TformAdvTreeView::IWButton3AsyncClick(TIWControl&, TStringList&) {
    TAdvTreeNode* node = QorAdvTreeView1->SelectedNode();
    if (!node) return;
    // Deleting a node takes its subtree along, so the remembered node must be dropped when it is
    // the deleted one or lies below it. The test has to come before Delete, while both nodes still
    // exist. With Windows 7 remembered, deleting Options clears the pointer and deleting Folder 1
    // leaves it.
    if (parentNode_ && (parentNode_ == node || parentNode_->HasAsParent(node))) parentNode_ = nullptr;
    // The tree lets go of its selection into the subtree itself.
    node->Delete();
    QorAdvTreeView1->Invalidate();
}

// The event may come without a node, and then nothing is logged.
void TformAdvTreeView::QorAdvTreeView1AsyncItemClick(TIWControl&, TStringList&, TAdvTreeNode* Node) {
    if (Node) IWListbox1->Items().Add(TreeClickLogLine(*Node));
}

void AdvTreeViewInitialization() { RegisterDemoPage("TformAdvTreeView", TIWAppFormClass::Of<TformAdvTreeView>()); }

}  // namespace qor
