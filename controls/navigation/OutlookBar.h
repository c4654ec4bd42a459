#pragma once
// The outlook bar: a stack of panel buttons, those up to the active panel at
// the top and the others at the bottom, with the active panel's items as a
// column of pictures and captions between them. The client side is the
// script template "QVOIWOUTLOOKBAR", personalised with the bar's HTML name
// and settings and completed with calls for its panels and items. Pictures
// from the image list are written into the session cache as ".bmp" files.
#include <functional>
#include <memory>
#include <string>

#include "foundation/Common.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

class TImageList;
class TIWOutlookPanel;
class TIWOutlookItem;

class TIWOutlookItem : public TCollectionItem {
public:
    std::string ClassName() const override { return "TIWOutlookItem"; }
    std::string DisplayName() const override;
    // Copies the bitmap, caption, hint, image index and tag.
    void Assign(const TPersistent& source) override;

    // The item's own picture, drawn when it has neither a BitmapURL nor an
    // image-list picture; made empty on first use.
    TBitmap& Bitmap();
    // The bitmap when one was made, else nullptr.
    const TBitmap* OwnBitmap() const { return bitmap_.get(); }
    // A copy of the given bitmap; nullptr drops the item's.
    void SetBitmap(const TBitmap* v);

    const std::string& BitmapURL() const { return bitmapURL_; }
    void SetBitmapURL(std::string v) { bitmapURL_ = std::move(v); }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v);
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string v) { hint_ = std::move(v); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    const std::string& Link() const { return link_; }
    void SetLink(std::string v) { link_ = std::move(v); }
    const std::string& Script() const { return script_; }
    void SetScript(std::string v) { script_ = std::move(v); }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

private:
    std::unique_ptr<TBitmap> bitmap_;
    std::string bitmapURL_, caption_, hint_;
    int imageIndex_ = -1;
    std::string link_, script_;
    int tag_ = 0;
};

class TIWOutlookItems : public TOwnedCollection<TIWOutlookItem> {
public:
    explicit TIWOutlookItems(TPersistent* owner = nullptr) : TOwnedCollection(owner) {}
    std::string ClassName() const override { return "TIWOutlookItems"; }
};

class TIWOutlookPanel : public TCollectionItem {
public:
    TIWOutlookPanel() = default;
    ~TIWOutlookPanel() override;
    std::string ClassName() const override { return "TIWOutlookPanel"; }
    std::string DisplayName() const override;
    // Copies the caption, image index, tag and items; raises for any other
    // source.
    void Assign(const TPersistent& source) override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    const std::string& ImageURL() const { return imageURL_; }
    void SetImageURL(std::string v) { imageURL_ = std::move(v); }
    // Made by CreateItems on first use.
    TIWOutlookItems& Items() const;
    const std::string& Script() const { return script_; }
    void SetScript(std::string v) { script_ = std::move(v); }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

protected:
    // The item collection; a descendant may give a collection of its own.
    virtual std::unique_ptr<TIWOutlookItems> CreateItems() const;

private:
    std::string caption_;
    int imageIndex_ = -1;
    std::string imageURL_;
    mutable std::unique_ptr<TIWOutlookItems> items_;
    std::string script_;
    int tag_ = 0;
};

class TIWOutlookPanels : public TOwnedCollection<TIWOutlookPanel> {
public:
    explicit TIWOutlookPanels(TPersistent* owner = nullptr) : TOwnedCollection(owner) {}
    std::string ClassName() const override { return "TIWOutlookPanels"; }
};

class TQorOutlookBar : public TIWControl {
public:
    using TIWItemOutlookBarClick =
        std::function<void(TIWControl& ASender, TIWOutlookPanel& Panel, TIWOutlookItem& Item)>;
    using TIWItemIndexOutlookBarClick = std::function<void(TIWControl& ASender, int Panel, int Item)>;
    using TIWPanelChangeClick = std::function<void(TIWControl& ASender, TIWOutlookPanel& Panel)>;
    using TIWAsyncPanelChangeEvent =
        std::function<void(TIWControl& Sender, TStringList& EventParams, TIWOutlookPanel& Panel)>;
    using TIWAsyncItemOutlookBarEvent =
        std::function<void(TIWControl& Sender, TStringList& EventParams, TIWOutlookPanel& Panel, TIWOutlookItem& Item)>;
    using TIWAsyncItemIndexOutlookBarEvent =
        std::function<void(TIWControl& Sender, TStringList& EventParams, int Panel, int Item)>;

    TQorOutlookBar();
    ~TQorOutlookBar() override;

    int ActivePanel() const { return activePanel_; }
    // Raises "Active panel index out of range" outside the panels.
    void SetActivePanel(int v);
    TQorGradientDirection BackgroundGradientDirection() const { return backDirection_; }
    void SetBackgroundGradientDirection(TQorGradientDirection v) { Set(backDirection_, v); }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) { Set(borderColor_, v); }
    int BorderSize() const { return borderSize_; }
    void SetBorderSize(int v) { Set(borderSize_, v); }
    TColor ButtonColor() const { return buttonColor_; }
    void SetButtonColor(TColor v) { Set(buttonColor_, v); }
    TColor ButtonColorTo() const { return buttonColorTo_; }
    void SetButtonColorTo(TColor v) { Set(buttonColorTo_, v); }
    TIWFont& ButtonFont() { return buttonFont_; }
    void SetButtonFont(const TIWFont& v) { buttonFont_.Assign(v); }
    TQorGradientDirection ButtonGradientDirection() const { return buttonDirection_; }
    void SetButtonGradientDirection(TQorGradientDirection v) { Set(buttonDirection_, v); }
    int ButtonHeight() const { return buttonHeight_; }
    // Raises "Value required > 0" below 1.
    void SetButtonHeight(int v);
    TColor Color() const { return color_; }
    void SetColor(TColor v) { Set(color_, v); }
    TColor ColorTo() const { return colorTo_; }
    void SetColorTo(TColor v) { Set(colorTo_, v); }
    TColor HoverColor() const { return hoverColor_; }
    void SetHoverColor(TColor v) { hoverColor_ = v; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* v) { images_ = v; }
    TColor ImageBorderColor() const { return imageBorderColor_; }
    void SetImageBorderColor(TColor v) { Set(imageBorderColor_, v); }
    int ImageHeight() const { return imageHeight_; }
    void SetImageHeight(int v) { Set(imageHeight_, v); }
    int ImageWidth() const { return imageWidth_; }
    void SetImageWidth(int v) { Set(imageWidth_, v); }
    int ImageMargin() const { return imageMargin_; }
    void SetImageMargin(int v) { Set(imageMargin_, v); }
    TIWFont& ItemFont() { return itemFont_; }
    void SetItemFont(const TIWFont& v) { itemFont_.Assign(v); }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) { Set(itemHeight_, v); }
    int ItemSpace() const { return itemSpace_; }
    void SetItemSpace(int v) { Set(itemSpace_, v); }
    int ItemWidth() const { return itemWidth_; }
    void SetItemWidth(int v) { Set(itemWidth_, v); }
    int LabelMargin() const { return labelMargin_; }
    void SetLabelMargin(int v) { Set(labelMargin_, v); }
    int OpenCloseSpeed() const { return openCloseSpeed_; }
    void SetOpenCloseSpeed(int v) { openCloseSpeed_ = v; }
    // Made by CreatePanels on first use.
    TIWOutlookPanels& Panels() const;
    int ScrollSpeed() const { return scrollSpeed_; }
    void SetScrollSpeed(int v) { scrollSpeed_ = v; }
    bool UseTemplate() const { return useTemplate_; }
    void SetUseTemplate(bool v) { useTemplate_ = v; }

    TIWItemOutlookBarClick OnItemClick;
    TIWItemIndexOutlookBarClick OnItemIndexClick;
    TIWPanelChangeClick OnPanelChange;
    TIWAsyncPanelChangeEvent OnAsyncPanelChange;
    TIWAsyncItemOutlookBarEvent OnAsyncItemClick;
    TIWAsyncItemIndexOutlookBarEvent OnAsyncItemIndexClick;

    // A picture of the image list over a background, written as a ".bmp"
    // file into the session cache; its URL.
    std::string ImageListBmp(int index, TColor background) const;
    // The bitmap written as a ".bmp" file into the session cache; its URL,
    // empty for an empty bitmap.
    static std::string Htmlbmp(const TBitmap& bitmap);
    // The URL of an item's picture: its BitmapURL, else its image-list
    // picture over the bar's colour, else its own bitmap; empty for none.
    std::string ItemPictureURL(const TIWOutlookItem& item) const;
    void Notification(const TIWComponent& component);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    // The design view (design-view tool only).
    void IWPaint() override;

    // The settings assignments of the template (without the item counts).
    std::string SettingsText(TIWBaseHTMLComponentContext& AContext) const;

protected:
    // The panel collection; a descendant may give a collection of its own.
    virtual std::unique_ptr<TIWOutlookPanels> CreatePanels() const;

private:
    template <class T>
    void Set(T& field, T v) {
        if (field == v) return;
        field = v;
        Invalidate();
    }
    std::string PanelScript(TIWBaseHTMLComponentContext& AContext);

    int activePanel_ = 0;
    TQorGradientDirection backDirection_ = gdHorizontal;
    TColor borderColor_ = RGB(0xDD, 0xDD, 0xDD);
    int borderSize_ = 1;
    TColor buttonColor_ = clBtnFace, buttonColorTo_ = clNone;
    TIWFont buttonFont_, itemFont_;
    TQorGradientDirection buttonDirection_ = gdHorizontal;
    int buttonHeight_ = 20;
    TColor color_ = clInfoBk, colorTo_ = clInactiveBorder;
    TColor hoverColor_ = RGB(0xFF, 0, 0);
    TImageList* images_ = nullptr;
    TColor imageBorderColor_ = RGB(0, 0, 0);
    int imageHeight_ = 24, imageWidth_ = 24, imageMargin_ = 0;
    int itemHeight_ = 40, itemSpace_ = 8, itemWidth_ = 40, labelMargin_ = 2;
    int openCloseSpeed_ = 3, scrollSpeed_ = 8;
    mutable std::unique_ptr<TIWOutlookPanels> panels_;
    bool useTemplate_ = false;
    std::string clickedElement_;
};

}  // namespace qor
