#pragma once
// The side navigation bar: a column of panels, each a button over a content
// area of items (an indented tree of links, dividers and scripted entries).
// The browser half ("/js/QVOIWSIDENAVBAR.js") builds the markup from the
// calls the start script makes, animates the panels, lets the user drag
// them into a new order and places controls hosted in panels over their
// content areas. Its whole state comes back in the hidden input named after
// the bar and is parsed before any event runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/navigation/NavBar.h"
#include "controls/navigation/NavBarCollections.h"
#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

class TSideNavBarButton {
public:
    TSideNavBarButton();
    TColor ActiveColor = RGB(0x1E, 0x58, 0xC7), ActiveColorTo = RGB(0x1E, 0x58, 0xC7);
    TColor ActiveForeColor = clWhite;
    TColor ActiveHoverColor = RGB(0x1E, 0x58, 0xC7), ActiveHoverColorTo = RGB(0x1E, 0x58, 0xC7);
    TColor BackColor = clWhite, BackColorTo = RGB(0xD6, 0xDF, 0xF7);
    TQorPicture CollapsedImage, ExpandedImage;
    TColor ForeColor = RGB(0x1E, 0x58, 0xC7);
    TQorGradientDirection GradientDirection = gdHorizontal;
    int Height = 30;
    TColor HoverColor = clNone, HoverColorTo = clNone;
    TColor HoverForeColor = RGB(0x42, 0x8E, 0xFF);
    TAlignment TextAlign = taLeftJustify;

    TIWFont& Font() { return font_; }
    const TIWFont& Font() const { return font_; }
    void SetFont(const TIWFont& v) { font_.Assign(v); }

private:
    TIWFont font_;
};

struct TSideNavBarItemDisplay {
    TAlignment Align = taLeftJustify;
    TQorPicture CollapsedImage, ExpandedImage;
    TColor HoverBackColor = clNone;
    TColor HoverForeColor = RGB(0x42, 0x8E, 0xFF);
    TSideNavBarItemImageMargin ImageMargin;
    TSideNavBarItemImageSize ImageSize;
    TColor SelectBackColor = clNone;
    TColor SelectForeColor = RGB(0x42, 0x8E, 0xFF);
    int Spacing = 0;
};

struct TSideNavBarDivider {
    TColor BackColor = RGB(0xF5, 0xF5, 0xF5), BackColorTo = RGB(0xC0, 0xC0, 0xC0);
    TColor ForeColor = RGB(0x1E, 0x58, 0xC7);
    TQorGradientDirection GradientDirection = gdVertical;
};

// Client code per client event, as lines.
class TSideNavBarClientEvents {
public:
    TStringList ItemClick, ItemCollapse, ItemExpand, PanelChange, PanelClose, PanelMove, PanelOpen, PanelUpdate;
    // The signature line documenting a client event; Result unchanged for
    // other names.
    void GetJSFunction(std::string_view PropName, std::string& Result) const;
};

class TSideNavBarItem : public TNavBarItem {
public:
    TSideNavBarItem();
    std::string ClassName() const override { return "TSideNavBarItem"; }
    void Assign(const TPersistent& source) override;

    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool v) { Set(isExpanded_, v); }
    const std::string& Name() const { return name_; }
    void SetName(std::string v) { Set(name_, std::move(v)); }

private:
    bool isExpanded_ = true;
    std::string name_;
};

class TSideNavBarItems : public TNavBarItems<TSideNavBarItem> {
public:
    explicit TSideNavBarItems(TPersistent* owner = nullptr) : TNavBarItems(owner) {}
    std::string ClassName() const override { return "TSideNavBarItems"; }
};

class TSideNavBarPanel : public TNavBarPanel<TSideNavBarItems> {
public:
    TSideNavBarPanel();
    std::string ClassName() const override { return "TSideNavBarPanel"; }
    void Assign(const TPersistent& source) override;

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor v) { Set(backColor_, v); }
    TColor BackColorTo() const { return backColorTo_; }
    void SetBackColorTo(TColor v) { Set(backColorTo_, v); }
    TQorGradientDirection BackColorGradientDirection() const { return direction_; }
    void SetBackColorGradientDirection(TQorGradientDirection v) { Set(direction_, v); }
    TQorPicture& BackgroundImage() { return backgroundImage_; }
    const TQorPicture& BackgroundImage() const { return backgroundImage_; }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) { Set(borderColor_, v); }
    // Content height in pixels; 0 = the items' natural height.
    int Height() const { return height_; }
    void SetHeight(int v) { Set(height_, v); }
    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool v) { Set(isExpanded_, v); }
    const std::string& Name() const { return name_; }
    void SetName(std::string v) { Set(name_, std::move(v)); }

    // Place in the displayed order (0 = top).
    int Position() const { return position_; }
    void SetPosition(int v) { position_ = v; }

private:
    TColor backColor_ = RGB(0xD6, 0xDF, 0xF7), backColorTo_ = RGB(0xD6, 0xDF, 0xF7);
    TQorGradientDirection direction_ = gdHorizontal;
    TQorPicture backgroundImage_;
    TColor borderColor_ = clWhite;
    int height_ = 120;
    bool isExpanded_ = true;
    std::string name_;
    int position_ = 0;
};

class TSideNavBarPanels : public TNavBarPanels<TSideNavBarPanel> {
public:
    explicit TSideNavBarPanels(TPersistent* owner = nullptr) : TNavBarPanels(owner) {}
    std::string ClassName() const override { return "TSideNavBarPanels"; }
};

class TQorSideNavBar : public TNavBar<TSideNavBarPanels> {
public:
    using TPanelEvent = std::function<void(TIWComponent& Sender, int FromPosition, int ToPosition)>;
    using TIWAsyncPanelEvent =
        std::function<void(TIWControl& Sender, TStringList& EventParams, int FromPosition, int ToPosition)>;

    TQorSideNavBar();
    ~TQorSideNavBar() override;

    // Collection index of the active panel. Setting a valid index also opens
    // that panel; other values are ignored.
    void SetActivePanel(int v);
    bool AllowMove() const { return allowMove_; }
    void SetAllowMove(bool v) {
        allowMove_ = v;
        Invalidate();
    }
    TQorGradientDirection BackColorGradientDirection() const { return backDirection_; }
    void SetBackColorGradientDirection(TQorGradientDirection v) {
        backDirection_ = v;
        Invalidate();
    }
    int MarginVertical() const { return marginVertical_; }
    void SetMarginVertical(int v) {
        marginVertical_ = v;
        Invalidate();
    }
    int MarginHorizontal() const { return marginHorizontal_; }
    void SetMarginHorizontal(int v) {
        marginHorizontal_ = v;
        Invalidate();
    }
    // Index of the selected item within the active panel; -1 = none. Values
    // outside the active panel's items are ignored.
    void SetSelectedItem(int v);

    TSideNavBarButton& Button() { return button_; }
    TSideNavBarItemDisplay& Item() { return item_; }
    TSideNavBarClientEvents& ClientEvents() { return clientEvents_; }
    TSideNavBarDivider& Divider() { return divider_; }

    TPanelEvent OnPanelChange;
    TIWAsyncPanelEvent OnAsyncPanelChange;

    // The panel whose open state changed last, and the value it had before.
    int PanelClicked() const { return panelClicked_; }
    int PrevPanelClicked() const { return prevPanelClicked_; }

    // Repairs the display order: a fresh bar shows collection order, a
    // reordered one keeps its order, a later panel takes its index's place.
    void RepairPositions();
    // The panel shown at a position (the last one claiming it; the first
    // panel when none does).
    TSideNavBarPanel& PanelAtPosition(int position) const;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    // The design view (design-view tool only).
    void IWPaint() override;

private:
    std::string ObjectScript(TIWBaseHTMLComponentContext& AContext) const;
    std::string StartScript(TIWBaseHTMLComponentContext& AContext);
    std::string HiddenInputs() const;
    std::string IndexSwitch() const;
    std::string ControlSwitch(std::string_view call, bool withIWCL) const;
    std::string PlacementFunction(std::string_view name, std::string_view args, bool visible,
                                  const TStringList& body) const;

    bool allowMove_ = true;
    int marginVertical_ = 14, marginHorizontal_ = 14;
    TSideNavBarButton button_;
    TSideNavBarItemDisplay item_;
    TSideNavBarClientEvents clientEvents_;
    TSideNavBarDivider divider_;
    int panelClicked_ = 0, prevPanelClicked_ = 0;
};

}  // namespace qor
