/*
 * Declares the data model of the bar and the control that draws it. The control holds a collection
 * of panels and each panel holds a collection of items; the item tree is stored flat, with Level
 * giving the depth and the order giving the parent. Many setters of items and panels end in
 * Changed(), which reports the edit to the owning collection, while the bar's own inline setters
 * call Invalidate(). Plain structs carry the look of buttons, items, divider and splitter.
 * RenderHTML writes the page, RenderAsync answers partial requests, and SetValue and Submit take
 * in what the browser sends.
 */
#pragma once
// The exchange bar: one panel at a time. A caption band shows the active
// panel, its items (the side bar's indented tree) fill the area below, a
// splitter sets how many panel buttons the list under it shows, and a strip
// of icons offers the panels whose buttons do not fit. The browser half is
// "/js/QVOIWEXCHANGEBAR.js"; the state (visible buttons, selection, active
// panel, row flags) comes back in the hidden input named after the bar.
#include <functional>
#include <memory>
#include <string>

#include "controls/navigation/IWSideNavBar.h"

namespace qor {

// Each button state (plain, hover, selected, active, active under the pointer) has a start and an
// end colour, and the one GradientDirection serves them all.
struct TExchangeBarButton {
    TColor ActiveColor = RGB(0xFF, 0xD7, 0x00), ActiveColorTo = RGB(0xFF, 0x00, 0x00);
    TColor ActiveHoverColor = RGB(0xC0, 0xC0, 0xC0), ActiveHoverColorTo = RGB(0xFF, 0x00, 0x00);
    TColor BackColor = RGB(0x87, 0xCE, 0xEB), BackColorTo = RGB(0x46, 0x82, 0xB4);
    TColor ForeColor = RGB(0, 0, 0);
    TQorGradientDirection GradientDirection = gdVertical;
    int Height = 30;
    TColor HoverColor = RGB(0xFD, 0xF5, 0xE6), HoverColorTo = RGB(0xFF, 0xA5, 0x00);
    TColor SelectColor = RGB(0x87, 0xCE, 0xFA), SelectColorTo = RGB(0x1E, 0x90, 0xFF);
    TIWFont Font;
};

// One set of values for the items of every panel; the picture that belongs to a single item is
// that item's Glyph.
struct TExchangeBarItemDisplay {
    TQorPicture CollapsedImage, ExpandedImage;
    TColor HoverBackColor = RGB(0, 0, 0xFF), HoverForeColor = clWhite;
    TSideNavBarItemImageMargin ImageMargin;
    TSideNavBarItemImageSize ImageSize;
    TColor SelectBackColor = RGB(0, 0, 0xFF), SelectForeColor = clWhite;
    int Spacing = 0;
};

struct TExchangeBarDivider {
    TColor BackColor = RGB(0xF5, 0xF5, 0xF5), BackColorTo = RGB(0xC0, 0xC0, 0xC0);
    TQorGradientDirection GradientDirection = gdVertical;
};

struct TExchangeBarSplitter {
    TColor BackColor = RGB(0x87, 0xCE, 0xEB), BackColorTo = RGB(0x70, 0x80, 0x90);
    // Pixels; 0 = no splitter.
    int Height = 5;
    TQorPicture Glyph;
};

// Script lines for the browser, one list per event. They are text for the page, unlike the
// std::function events of the bar, which run on the server.
struct TExchangeBarClientEvents {
    TStringList ItemClick, ItemCollapse, ItemExpand, PanelChange, PanelClose, PanelMove, PanelOpen, SplitterMove,
        SplitterMoved;
};

// One row of a panel. There are no child lists: with levels 0, 1, 1, 0 the second and third items
// belong to the first, so inserting, moving or deleting an item can change the parent of the rows
// after it.
class TExchangeBarItem : public TCollectionItem {
public:
    std::string ClassName() const override { return "TExchangeBarItem"; }
    std::string DisplayName() const override;
    void Assign(const TPersistent& source) override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) {
        caption_ = std::move(v);
        Changed();
    }
    // Hands out the member itself for editing, so a change made through this reference does not
    // pass through the item's Changed().
    TQorPicture& Glyph() { return glyph_; }
    const TQorPicture& Glyph() const { return glyph_; }
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string v) {
        hint_ = std::move(v);
        Changed();
    }
    bool IsDivider() const { return isDivider_; }
    void SetIsDivider(bool v) {
        isDivider_ = v;
        Changed();
    }
    // The node is open: the deeper items that follow it are shown.
    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool v);
    int Level() const { return level_; }
    // Stored as given, without a check against the item before it; 0 is the outermost level.
    void SetLevel(int v) {
        level_ = v;
        Changed();
    }
    const std::string& Link() const { return link_; }
    void SetLink(std::string v) {
        link_ = std::move(v);
        Changed();
    }
    const std::string& Script() const { return script_; }
    void SetScript(std::string v) {
        script_ = std::move(v);
        Changed();
    }
    const std::string& Target() const { return target_; }
    void SetTarget(std::string v) {
        target_ = std::move(v);
        Changed();
    }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }
    // The item's row is shown.
    bool RowShown() const { return rowShown_; }
    // Does not call Changed(), so noting which rows are shown does not report an edit of the
    // collection. The flag differs from IsExpanded: an open node inside a closed parent has
    // IsExpanded true while its own row is hidden.
    void SetRowShown(bool v) { rowShown_ = v; }

private:
    std::string caption_;
    TQorPicture glyph_;
    std::string hint_;
    bool isDivider_ = false, isExpanded_ = false;
    int level_ = 0;
    std::string link_, script_, target_;
    int tag_ = 0;
    bool rowShown_ = false;
};

class TExchangeBarItems : public TOwnedCollection<TExchangeBarItem> {
public:
    explicit TExchangeBarItems(TPersistent* owner = nullptr) : TOwnedCollection(owner) {}
    std::string ClassName() const override { return "TExchangeBarItems"; }
    TExchangeBarItem& Add();
};

class TExchangeBarPanel : public TCollectionItem {
public:
    TExchangeBarPanel();
    std::string ClassName() const override { return "TExchangeBarPanel"; }
    std::string DisplayName() const override;
    void Assign(const TPersistent& source) override;

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor v) { backColor_ = v; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) {
        caption_ = std::move(v);
        Changed();
    }
    TIWControl* Control() const { return control_; }
    // Null detaches the control. The previous control is neither deleted nor hidden here, as only
    // the pointer is replaced.
    void SetControl(TIWControl* v) {
        control_ = v;
        Changed();
    }
    TQorPicture& Glyph() { return glyph_; }
    const TQorPicture& Glyph() const { return glyph_; }
    TExchangeBarItems& Items() { return items_; }
    const TExchangeBarItems& Items() const { return items_; }
    const std::string& Script() const { return script_; }
    void SetScript(std::string v) {
        script_ = std::move(v);
        Changed();
    }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

private:
    TColor backColor_ = clNone;
    std::string caption_;
    // Not owned. Whoever destroys the control has to clear this pointer first, or it is left
    // dangling.
    TIWControl* control_ = nullptr;
    TQorPicture glyph_;
    // Held by value, so the items live and die with their panel.
    TExchangeBarItems items_;
    std::string script_;
    int tag_ = 0;
};

class TExchangeBarPanels : public TOwnedCollection<TExchangeBarPanel> {
public:
    explicit TExchangeBarPanels(TPersistent* owner = nullptr) : TOwnedCollection(owner) {}
    std::string ClassName() const override { return "TExchangeBarPanels"; }
    TExchangeBarPanel& Add();
};

class TQorExchangeBar : public TIWControl {
public:
    using TItemEvent = std::function<void(TIWComponent& Sender, int PanelIndex, int ItemIndex)>;
    using TPanelEvent = std::function<void(TIWComponent& Sender, int PanelIndex)>;
    using TIWAsyncItemEvent =
        std::function<void(TIWControl& Sender, TStringList& EventParams, int PanelIndex, int ItemIndex)>;
    using TIWAsyncPanelEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, int PanelIndex)>;

    TQorExchangeBar();

    // Setting a valid panel makes it the shown one; other values are ignored.
    int ActivePanel() const { return activePanel_; }
    void SetActivePanel(int v);
    // Index within the active panel; values outside its items are ignored.
    int SelectedItem() const { return selectedItem_; }
    // Set ActivePanel before this when both change: index 4 is ignored while the active panel has
    // three items, even if the panel about to become active has ten.
    void SetSelectedItem(int v);
    // Panel buttons shown in the list (0 to the panel count).
    int VisiblePanels() const { return visiblePanels_; }
    void SetVisiblePanels(int v);
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor v) {
        backColor_ = v;
        Invalidate();
    }
    TColor BackColorTo() const { return backColorTo_; }
    void SetBackColorTo(TColor v) {
        backColorTo_ = v;
        Invalidate();
    }
    TQorPicture& BackgroundImage() { return backgroundImage_; }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) {
        borderColor_ = v;
        Invalidate();
    }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v) {
        borderWidth_ = v;
        Invalidate();
    }
    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor v) {
        foreColor_ = v;
        Invalidate();
    }
    TImageList* Images() const { return images_; }
    // Stores the pointer without taking ownership, so the list has to outlive the bar or be
    // detached by passing null.
    void SetImages(TImageList* v) {
        images_ = v;
        Invalidate();
    }

    // The accessors from here to Splitter() return live members. Writing to a field of Button(),
    // Item(), Divider() or Splitter() does not call Invalidate(), as those structs know nothing of
    // the bar.
    TExchangeBarButton& Button() { return button_; }
    TExchangeBarItemDisplay& Item() { return item_; }
    TExchangeBarPanels& Panels() { return panels_; }
    const TExchangeBarPanels& Panels() const { return panels_; }
    TExchangeBarClientEvents& ClientEvents() { return clientEvents_; }
    TExchangeBarDivider& Divider() { return divider_; }
    TExchangeBarSplitter& Splitter() { return splitter_; }

    // The async pair also receives the request's EventParams. An event without a handler is an
    // empty std::function, and calling that throws, so each has to be tested before the call.
    TItemEvent OnItemClick;
    TPanelEvent OnPanelChange;
    TIWAsyncItemEvent OnAsyncItemClick;
    TIWAsyncPanelEvent OnAsyncPanelChange;

    void Notification(const TIWComponent& component);
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    // The design view (design-view tool only).
    void IWPaint() override;

private:
    std::string ObjectScript(TIWBaseHTMLComponentContext& AContext) const;
    std::string StartScript(TIWBaseHTMLComponentContext& AContext);

    // These start values do not depend on the panels, so an active panel of 0 is no proof that a
    // panel exists; compare with Panels().Count() before indexing.
    int activePanel_ = 0, selectedItem_ = 0, visiblePanels_ = 3;
    // Both ends start as the same colour, so the default background is flat although a gradient
    // direction is set.
    TColor backColor_ = RGB(0xF0, 0xF8, 0xFF), backColorTo_ = RGB(0xF0, 0xF8, 0xFF);
    TQorGradientDirection backDirection_ = gdVertical;
    TQorPicture backgroundImage_;
    TColor borderColor_ = clNone;
    int borderWidth_ = 0;
    TColor foreColor_ = RGB(0x1E, 0x58, 0xC7);
    TImageList* images_ = nullptr;
    TExchangeBarButton button_;
    TExchangeBarItemDisplay item_;
    // Destroying the bar destroys the panels and, through them, the items, while images_ and the
    // panels' controls are only pointed at.
    TExchangeBarPanels panels_;
    TExchangeBarClientEvents clientEvents_;
    TExchangeBarDivider divider_;
    TExchangeBarSplitter splitter_;
};

}  // namespace qor
