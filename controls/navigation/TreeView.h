#pragma once
// The tree view: a node forest shown as nested lists that the treeview
// plug-in (on jQuery) turns into a collapsible tree. Nodes may carry a
// picture, a tooltip, a link, a check box or a radio button.
//
// Client state travels in the hidden input NAME + "_INPUT": one entry per
// node in pre-order, two characters and "^" (expanded, checked: "1" or
// "0"), then "|" and the selected node's 0-based number (-1 for none), and
// after a click in the browser "~IT" (node click), "~CB" (check box; the
// number is that node's) or "~RB" (radio button).
//
// In the page, node n (1-based, pre-order) is the SPAN NAME + n; its check
// box is NAME + n + "cb" and its radio button NAME + "radio" + n.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/navigation/TreeNodes.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

class TQorAdvTreeView;

using TItemClickEvent = std::function<void(TIWControl& Sender, TAdvTreeNode* Node)>;
using TIWAsyncItemClickEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, TAdvTreeNode* Node)>;

// Client script run when a node is clicked, with `el` the node's text
// element and `value` its inner HTML.
class TAdvTreeViewClientEvents : public TPersistent {
public:
    std::string ClassName() const override { return "TAdvTreeViewClientEvents"; }
    TStringList& ItemClick() { return itemClick_; }
    const TStringList& ItemClick() const { return itemClick_; }
    void Assign(const TPersistent& Source) override;
    // The form designer's hint for a client event.
    static std::string GetJSFunction(std::string_view PropName);

private:
    TStringList itemClick_;
};

class TQorAdvTreeView : public TIWControl {
public:
    TQorAdvTreeView();
    ~TQorAdvTreeView() override;

    TAdvTreeNodes& Items() { return items_; }
    const TAdvTreeNodes& Items() const { return items_; }

    TIWColor BGColor() const { return bgColor_; }
    void SetBGColor(TIWColor v) { SetAndInvalidate(bgColor_, v); }
    TIWColor HotColor() const { return hotColor_; }
    void SetHotColor(TIWColor v) { SetAndInvalidate(hotColor_, v); }
    TIWColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TIWColor v) { SetAndInvalidate(selectedColor_, v); }
    TIWColor SelectedFontColor() const { return selectedFontColor_; }
    void SetSelectedFontColor(TIWColor v) { SetAndInvalidate(selectedFontColor_, v); }
    // A check-box click sets every check box below the node the same way.
    bool AutoChildCheck() const { return autoChildCheck_; }
    void SetAutoChildCheck(bool v) { SetAndInvalidate(autoChildCheck_, v); }
    bool ScrollToSelectedNode() const { return scrollToSelectedNode_; }
    void SetScrollToSelectedNode(bool v) { SetAndInvalidate(scrollToSelectedNode_, v); }
    bool IncludeJQueryLibrary() const { return includeJQueryLibrary_; }
    void SetIncludeJQueryLibrary(bool v) { includeJQueryLibrary_ = v; }
    // Sprites of the plus/minus areas and of the lines; empty gives the
    // plug-in's default sprites in the files folder.
    const std::string& NodeImageURL() const { return nodeImageURL_; }
    void SetNodeImageURL(std::string v) { nodeImageURL_ = std::move(v); }
    const std::string& NodeLineImageURL() const { return nodeLineImageURL_; }
    void SetNodeLineImageURL(std::string v) { nodeLineImageURL_ = std::move(v); }
    TAdvTreeViewClientEvents& ClientEvents() { return clientEvents_; }

    // A node of Items or nullptr; deleting the node (or an ancestor) clears it.
    TAdvTreeNode* SelectedNode() const { return selectedNode_; }
    void SetSelectedNode(TAdvTreeNode* v);
    // The node whose check box was clicked last (nullptr when none).
    TAdvTreeNode* CheckedNode() const { return checkedNode_; }

    // Pre-order number of a node from 0 (-1 when it is not in the tree).
    int NodeNumber(const TAdvTreeNode* Node) const;

    TItemClickEvent OnItemClick;
    TItemClickEvent OnCheckBoxClick;
    TIWAsyncItemClickEvent OnAsyncItemClick;
    TIWAsyncItemClickEvent OnAsyncCheckBoxClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // The design view: the root texts on BGColor.
    void IWPaint() override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

    // The nested lists of the nodes (the tree DIV's contents) and the
    // rendered state ("10^...^|idx"), as a render writes them.
    std::string TreeMarkup() const;
    std::string StateText() const;

private:
    template <class T>
    void SetAndInvalidate(T& field, const T& v) {
        if (field == v) return;
        field = v;
        Invalidate();
    }
    std::string NodeStyles() const;
    std::string StyleBlock() const;
    // Script that makes the open and close boxes keyboard-operable.
    std::string KeyedHitAreas() const;
    std::string ScriptBlock(const std::string& itemCall, const std::string& checkCall) const;
    void NodeDeleting(TAdvTreeNode& Node);
    void DoAsyncItemClick(TStringList& EventParams);
    void DoAsyncCheckBoxClick(TStringList& EventParams);

    TAdvTreeNodes items_;
    TIWColor bgColor_;
    TIWColor hotColor_;
    TIWColor selectedColor_;
    TIWColor selectedFontColor_;
    bool autoChildCheck_ = false;
    bool scrollToSelectedNode_ = false;
    bool includeJQueryLibrary_ = true;
    std::string nodeImageURL_;
    std::string nodeLineImageURL_;
    TAdvTreeViewClientEvents clientEvents_;
    TAdvTreeNode* selectedNode_ = nullptr;
    TAdvTreeNode* checkedNode_ = nullptr;
};

}  // namespace qor
