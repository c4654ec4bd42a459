#pragma once
// The "AdvTreeView" page: a tree of folders, files, radio and check-box
// options and a link; a node click is logged in a list box by callback, and
// three buttons add, rename and delete nodes by callback.
#include "controls/navigation/TreeView.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformAdvTreeView : public TIWAppForm {
public:
    TformAdvTreeView();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel7;
    TQorAdvTreeView* QorAdvTreeView1;
    TIWListbox* IWListbox1;
    TIWLabel* IWLabel1;
    TIWButton* IWButton1;
    TIWEdit* IWEdit1;
    TIWButton* IWButton2;
    TIWEdit* IWEdit2;
    TIWButton* IWButton3;

    void IWAppFormCreate(TIWAppForm& Sender);
    // Sets ParentNode to the last descendant of Node (depth first) whose Tag
    // is ParentID; nullptr Node does nothing.
    void RetrieveChildNodes(TAdvTreeNode* Node, int ParentID);
    void IWButton1AsyncClick(TIWControl& Sender, TStringList& EventParams);
    void IWButton2AsyncClick(TIWControl& Sender, TStringList& EventParams);
    void IWButton3AsyncClick(TIWControl& Sender, TStringList& EventParams);
    void QorAdvTreeView1AsyncItemClick(TIWControl& Sender, TStringList& EventParams, TAdvTreeNode* Node);

    TAdvTreeNode* ParentNode() const { return parentNode_; }

private:
    TAdvTreeNode* parentNode_ = nullptr;
};

// The line the page logs for a clicked node.
std::string TreeClickLogLine(const TAdvTreeNode& Node);

void AdvTreeViewInitialization();

}  // namespace qor
