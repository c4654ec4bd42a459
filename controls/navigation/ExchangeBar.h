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

#include "controls/navigation/SideNavBar.h"

namespace qor {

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

struct TExchangeBarClientEvents {
    TStringList ItemClick, ItemCollapse, ItemExpand, PanelChange, PanelClose, PanelMove, PanelOpen, SplitterMove,
        SplitterMoved;
};

class TExchangeBarItem : public TNavBarItem {
public:
    TExchangeBarItem();
    std::string ClassName() const override { return "TExchangeBarItem"; }
    void Assign(const TPersistent& source) override;

    // The node is open: the deeper items that follow it are shown.
    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool v);
    // The item's row is shown.
    bool RowShown() const { return rowShown_; }
    void SetRowShown(bool v) { rowShown_ = v; }

private:
    bool isExpanded_ = false;
    bool rowShown_ = false;
};

class TExchangeBarItems : public TNavBarItems<TExchangeBarItem> {
public:
    explicit TExchangeBarItems(TPersistent* owner = nullptr) : TNavBarItems(owner) {}
    std::string ClassName() const override { return "TExchangeBarItems"; }
};

class TExchangeBarPanel : public TNavBarPanel<TExchangeBarItems> {
public:
    TExchangeBarPanel();
    std::string ClassName() const override { return "TExchangeBarPanel"; }
    void Assign(const TPersistent& source) override;

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor v) { backColor_ = v; }

private:
    TColor backColor_ = clNone;
};

class TExchangeBarPanels : public TNavBarPanels<TExchangeBarPanel> {
public:
    explicit TExchangeBarPanels(TPersistent* owner = nullptr) : TNavBarPanels(owner) {}
    std::string ClassName() const override { return "TExchangeBarPanels"; }
};

class TQorExchangeBar : public TNavBar<TExchangeBarPanels> {
public:
    using TPanelEvent = std::function<void(TIWComponent& Sender, int PanelIndex)>;
    using TIWAsyncPanelEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, int PanelIndex)>;

    TQorExchangeBar();

    // Setting a valid panel makes it the shown one; other values are ignored.
    void SetActivePanel(int v);
    // Index within the active panel; values outside its items are ignored.
    void SetSelectedItem(int v);
    // Panel buttons shown in the list (0 to the panel count).
    int VisiblePanels() const { return visiblePanels_; }
    void SetVisiblePanels(int v);

    TExchangeBarButton& Button() { return button_; }
    TExchangeBarItemDisplay& Item() { return item_; }
    TExchangeBarClientEvents& ClientEvents() { return clientEvents_; }
    TExchangeBarDivider& Divider() { return divider_; }
    TExchangeBarSplitter& Splitter() { return splitter_; }

    TPanelEvent OnPanelChange;
    TIWAsyncPanelEvent OnAsyncPanelChange;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    // The design view (design-view tool only).
    void IWPaint() override;

private:
    std::string ObjectScript(TIWBaseHTMLComponentContext& AContext) const;
    std::string StartScript(TIWBaseHTMLComponentContext& AContext);

    int visiblePanels_ = 3;
    TExchangeBarButton button_;
    TExchangeBarItemDisplay item_;
    TExchangeBarClientEvents clientEvents_;
    TExchangeBarDivider divider_;
    TExchangeBarSplitter splitter_;
};

}  // namespace qor
