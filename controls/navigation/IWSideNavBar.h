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

#include "foundation/IWQVOBase.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

class TImageList;
class TSideNavBarPanel;

// A picture by file name or by image-list index.
class TQorPicture : public TPersistent {
public:
    std::string ClassName() const override { return "TQorPicture"; }
    void Assign(const TPersistent& source) override;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string v) { fileName_ = std::move(v); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }

    // The file name with slashes; else the image-list entry extracted into
    // the server-wide cache; else "".
    std::string ImageRef(const TIWControl* Control, const TImageList* Images) const;

private:
    std::string fileName_;
    int imageIndex_ = -1;
};

// The file name of a background picture with slashes ("" when none).
std::string PictureFileURL(const TQorPicture& picture);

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

struct TSideNavBarItemImageMargin {
    int Top = 2, Right = 2, Bottom = 2, Left = 2;
};
struct TSideNavBarItemImageSize {
    int Height = 16, Width = 16;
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

class TSideNavBarItem : public TCollectionItem {
public:
    TSideNavBarItem();
    std::string ClassName() const override { return "TSideNavBarItem"; }
    std::string DisplayName() const override;
    void Assign(const TPersistent& source) override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) { Set(caption_, std::move(v)); }
    TQorPicture& Glyph() { return glyph_; }
    const TQorPicture& Glyph() const { return glyph_; }
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string v) { Set(hint_, std::move(v)); }
    bool IsDivider() const { return isDivider_; }
    void SetIsDivider(bool v) { Set(isDivider_, v); }
    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool v) { Set(isExpanded_, v); }
    int Level() const { return level_; }
    void SetLevel(int v) { Set(level_, v); }
    const std::string& Name() const { return name_; }
    void SetName(std::string v) { Set(name_, std::move(v)); }
    const std::string& Link() const { return link_; }
    void SetLink(std::string v) { Set(link_, std::move(v)); }
    const std::string& Script() const { return script_; }
    void SetScript(std::string v) { Set(script_, std::move(v)); }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }
    const std::string& Target() const { return target_; }
    void SetTarget(std::string v) { Set(target_, std::move(v)); }

private:
    template <class T, class V>
    void Set(T& field, V&& v) {
        if (field == v) return;
        field = std::forward<V>(v);
        Changed();
    }
    std::string caption_;
    TQorPicture glyph_;
    std::string hint_;
    bool isDivider_ = false, isExpanded_ = true;
    int level_ = 0;
    std::string name_, link_, script_;
    int tag_ = 0;
    std::string target_;
};

class TSideNavBarItems : public TOwnedCollection<TSideNavBarItem> {
public:
    explicit TSideNavBarItems(TPersistent* owner = nullptr) : TOwnedCollection(owner) {}
    std::string ClassName() const override { return "TSideNavBarItems"; }
    TSideNavBarItem& Add();
};

class TSideNavBarPanel : public TCollectionItem {
public:
    TSideNavBarPanel();
    std::string ClassName() const override { return "TSideNavBarPanel"; }
    std::string DisplayName() const override;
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
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) { Set(caption_, std::move(v)); }
    // A web control of the page shown over the content area; not owned.
    TIWControl* Control() const { return control_; }
    void SetControl(TIWControl* v) { Set(control_, v); }
    TQorPicture& Glyph() { return glyph_; }
    const TQorPicture& Glyph() const { return glyph_; }
    // Content height in pixels; 0 = the items' natural height.
    int Height() const { return height_; }
    void SetHeight(int v) { Set(height_, v); }
    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool v) { Set(isExpanded_, v); }
    TSideNavBarItems& Items() { return items_; }
    const TSideNavBarItems& Items() const { return items_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string v) { Set(name_, std::move(v)); }
    const std::string& Script() const { return script_; }
    void SetScript(std::string v) { Set(script_, std::move(v)); }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

    // Place in the displayed order (0 = top).
    int Position() const { return position_; }
    void SetPosition(int v) { position_ = v; }

private:
    template <class T, class V>
    void Set(T& field, V&& v) {
        if (field == v) return;
        field = std::forward<V>(v);
        Changed();
    }
    TColor backColor_ = RGB(0xD6, 0xDF, 0xF7), backColorTo_ = RGB(0xD6, 0xDF, 0xF7);
    TQorGradientDirection direction_ = gdHorizontal;
    TQorPicture backgroundImage_;
    TColor borderColor_ = clWhite;
    std::string caption_;
    TIWControl* control_ = nullptr;
    TQorPicture glyph_;
    int height_ = 120;
    bool isExpanded_ = true;
    TSideNavBarItems items_;
    std::string name_, script_;
    int tag_ = 0;
    int position_ = 0;
};

class TSideNavBarPanels : public TOwnedCollection<TSideNavBarPanel> {
public:
    explicit TSideNavBarPanels(TPersistent* owner = nullptr) : TOwnedCollection(owner) {}
    std::string ClassName() const override { return "TSideNavBarPanels"; }
    TSideNavBarPanel& Add();
};

class TQorSideNavBar : public TIWControl {
public:
    using TItemEvent = std::function<void(TIWComponent& Sender, int PanelIndex, int ItemIndex)>;
    using TPanelEvent = std::function<void(TIWComponent& Sender, int FromPosition, int ToPosition)>;
    using TIWAsyncItemEvent =
        std::function<void(TIWControl& Sender, TStringList& EventParams, int PanelIndex, int ItemIndex)>;
    using TIWAsyncPanelEvent =
        std::function<void(TIWControl& Sender, TStringList& EventParams, int FromPosition, int ToPosition)>;

    TQorSideNavBar();
    ~TQorSideNavBar() override;

    // Collection index of the active panel. Setting a valid index also opens
    // that panel; other values are ignored.
    int ActivePanel() const { return activePanel_; }
    void SetActivePanel(int v);
    bool AllowMove() const { return allowMove_; }
    void SetAllowMove(bool v) {
        allowMove_ = v;
        Invalidate();
    }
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
    TQorGradientDirection BackColorGradientDirection() const { return backDirection_; }
    void SetBackColorGradientDirection(TQorGradientDirection v) {
        backDirection_ = v;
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
    void SetImages(TImageList* v) {
        images_ = v;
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
    int SelectedItem() const { return selectedItem_; }
    void SetSelectedItem(int v);

    TSideNavBarButton& Button() { return button_; }
    TSideNavBarItemDisplay& Item() { return item_; }
    TSideNavBarPanels& Panels() { return panels_; }
    const TSideNavBarPanels& Panels() const { return panels_; }
    TSideNavBarClientEvents& ClientEvents() { return clientEvents_; }
    TSideNavBarDivider& Divider() { return divider_; }

    TItemEvent OnItemClick;
    TPanelEvent OnPanelChange;
    TIWAsyncItemEvent OnAsyncItemClick;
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

    // A component leaves the page: panels that host it and the image list
    // reference drop it.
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
    std::string HiddenInputs() const;
    std::string IndexSwitch() const;
    std::string ControlSwitch(std::string_view call, bool withIWCL) const;
    std::string PlacementFunction(std::string_view name, std::string_view args, bool visible,
                                  const TStringList& body) const;

    int activePanel_ = 0;
    bool allowMove_ = true;
    TColor backColor_ = RGB(0x7B, 0xA2, 0xE7), backColorTo_ = RGB(0x69, 0x8C, 0xC8);
    TQorGradientDirection backDirection_ = gdVertical;
    TQorPicture backgroundImage_;
    TColor borderColor_ = clNone;
    int borderWidth_ = 0;
    TColor foreColor_ = RGB(0x1E, 0x58, 0xC7);
    TImageList* images_ = nullptr;
    int marginVertical_ = 14, marginHorizontal_ = 14;
    int selectedItem_ = -1;
    TSideNavBarButton button_;
    TSideNavBarItemDisplay item_;
    TSideNavBarPanels panels_;
    TSideNavBarClientEvents clientEvents_;
    TSideNavBarDivider divider_;
    int panelClicked_ = 0, prevPanelClicked_ = 0;
};

}  // namespace qor
