#pragma once
// A button with a drop-down grid of items (colours, fonts, pictures or free
// values). A pick can show the item on the button, runs the page author's
// client script with the item's value, and submits the page (OnClick) or
// raises a callback (OnAsyncClick). The drop-down can be dragged off the
// button; it then floats where it was dropped, also across full renders.
// The server writes markup and a call of the client script's asi_Create.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Common.h"
#include "foundation/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"
#include "platform/web/IWImageList.h"

namespace qor {

class TQorAdvSelector;

// Names of the selector's unit, apart from other families' of that name.
namespace selector {

enum TQorItemType { itColor, itCustom, itFont, itImage };
enum TQorItemSize { isFull, isNormal };
enum TQorGlyphPosition { gpAboveText, gpBeforeText };
enum TQorImagePosition { ipBeforeText, ipAfterText, ipAboveText, ipBelowText };
enum TQorAlignment { taCenter, taLeft, taRight };
enum TQorVAlignment { vaBottom, vaMiddle, vaTop };

// A picture reference: a file name (its "\" written as "/") or an index
// into an image list.
class TQorPicture {
public:
    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string v) { FFileName = std::move(v); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v) { FImageIndex = v; }
    void Assign(const TQorPicture& Source) {
        FFileName = Source.FFileName;
        FImageIndex = Source.FImageIndex;
    }
    // The file name with slashes turned; else "" (image lists are not
    // extracted by this control's rendering).
    std::string ImageRef() const;

private:
    std::string FFileName;
    int FImageIndex = -1;
};

// "\" becomes "/".
std::string SlashesTurned(std::string_view fileName);

class TAdvSelectorItem {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TQorPicture& Glyph() { return FGlyph; }
    const TQorPicture& Glyph() const { return FGlyph; }
    const std::string& Hint() const { return FHint; }
    void SetHint(std::string v) { FHint = std::move(v); }
    const std::string& Name() const { return FName; }
    void SetName(std::string v) { FName = std::move(v); }
    TQorItemSize Size() const { return FSize; }
    void SetSize(TQorItemSize v) { FSize = v; }
    const std::string& Text() const { return FText; }
    void SetText(std::string v) { FText = std::move(v); }
    TQorItemType ItemType() const { return FItemType; }
    void SetItemType(TQorItemType v) { FItemType = v; }
    const std::string& Value() const { return FValue; }
    void SetValue(std::string v) { FValue = std::move(v); }
    // Copies Color, Glyph and Name only.
    void Assign(const TAdvSelectorItem& Source);

    // The value a pick writes, and the value written for the selected item.
    std::string ClickValue() const;
    std::string RenderValue() const;

private:
    TColor FColor = clNone;
    TQorPicture FGlyph;
    std::string FHint, FName;
    TQorItemSize FSize = isNormal;
    std::string FText;
    TQorItemType FItemType = itColor;
    std::string FValue;
};

class TAdvSelectorItems {
public:
    explicit TAdvSelectorItems(TQorAdvSelector* Owner) : FOwner(Owner) {}
    int Count() const { return static_cast<int>(FItems.size()); }
    TAdvSelectorItem* Add();
    TAdvSelectorItem* Insert(int Index);
    void Clear();
    TAdvSelectorItem& operator[](int Index);
    const TAdvSelectorItem& operator[](int Index) const;
    TQorAdvSelector* GetOwner() const { return FOwner; }
    void Assign(const TAdvSelectorItems& Source);
    void Update();

private:
    TQorAdvSelector* FOwner;
    std::vector<std::unique_ptr<TAdvSelectorItem>> FItems;
};

struct TAdvSelectorDropDown {
    bool AllowDrag = true;
    TColor CaptionColor = clBtnFace;
    TColor CaptionColorTo = clNone;
    TColor CaptionDragGripColor = clInactiveBorder;
    TQorPicture CaptionDragGripGlyph;
    TColor CaptionForeColor = clBlack;
    TQorGradientDirection CaptionGradientDirection = gdVertical;
    std::string CaptionText;
    TColor BackColor = 0xFFFFF0;
    TColor BackColorTo = 0xFFFFFF;
    int Columns = 1;
    TQorGradientDirection GradientDirection = gdHorizontal;
    int GlyphWidth = 20, GlyphHeight = 20, GlyphMarginX = 3, GlyphMarginY = 3;
    TQorGlyphPosition GlyphPosition = gpBeforeText;
    TColor HoverColor = 0x00A5FF;
    int ItemWidth = 80, ItemHeight = 30;
    TColor SelectionColor = 0xD5EFFF;
    TColor SelectionBorderColor = clBlack;
};

using TItemClickEvent = std::function<void(TIWControl& Sender, int ItemIndex)>;
using TIWAsyncItemEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, int ItemIndex)>;

}  // namespace selector

class TQorAdvSelector : public TIWControl {
public:
    // The design view (see the panels' design file).
    void IWPaint() override;
    // The word the page and the client script share.
    static constexpr const char* kGenerator = "qorsel";
    // A posted floating position outside this range is clamped into it.
    static constexpr int kMinPosition = -10'000;
    static constexpr int kMaxPosition = 100'000;

    TQorAdvSelector();
    ~TQorAdvSelector() override;

    const std::string& Text() const { return FText; }
    void SetText(std::string v);
    selector::TQorPicture& Glyph() { return FGlyph; }
    void SetGlyph(const selector::TQorPicture& v);
    selector::TQorAlignment Alignment() const { return FAlignment; }
    void SetAlignment(selector::TQorAlignment v) { FAlignment = v; }
    selector::TQorVAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(selector::TQorVAlignment v) { FVerticalAlignment = v; }
    selector::TQorImagePosition ImagePosition() const { return FImagePosition; }
    void SetImagePosition(selector::TQorImagePosition v) { FImagePosition = v; }
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor v) { FBackColor = v; }
    TColor BackColorTo() const { return FBackColorTo; }
    void SetBackColorTo(TColor v) { FBackColorTo = v; }
    TQorGradientDirection BackColorGradientDirection() const { return FBackDir; }
    void SetBackColorGradientDirection(TQorGradientDirection v) { FBackDir = v; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { FBorderColor = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }
    TColor HotColor() const { return FHotColor; }
    void SetHotColor(TColor v) { FHotColor = v; }
    TColor HotColorTo() const { return FHotColorTo; }
    void SetHotColorTo(TColor v) { FHotColorTo = v; }
    TQorGradientDirection HotColorGradientDirection() const { return FHotDir; }
    void SetHotColorGradientDirection(TQorGradientDirection v) { FHotDir = v; }
    TColor HotBorderColor() const { return FHotBorderColor; }
    void SetHotBorderColor(TColor v) { FHotBorderColor = v; }
    TColor DownColor() const { return FDownColor; }
    void SetDownColor(TColor v) { FDownColor = v; }
    TColor DownColorTo() const { return FDownColorTo; }
    void SetDownColorTo(TColor v) { FDownColorTo = v; }
    TQorGradientDirection DownColorGradientDirection() const { return FDownDir; }
    void SetDownColorGradientDirection(TQorGradientDirection v) { FDownDir = v; }
    TColor DownBorderColor() const { return FDownBorderColor; }
    void SetDownBorderColor(TColor v) { FDownBorderColor = v; }
    TStringList& ClientEvent() { return *FClientEvent; }
    void SetClientEvent(const TStringList& v);
    selector::TAdvSelectorItems& Items() { return *FItems; }
    const selector::TAdvSelectorItems& Items() const { return *FItems; }
    void SetItems(const selector::TAdvSelectorItems& v) { FItems->Assign(v); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* v) { FImages = v; }
    selector::TAdvSelectorDropDown& DropDown() { return FDropDown; }
    TIPicture& DropDownImage() { return *FDropDownImage; }
    void SetDropDownImage(const TIPicture& v);
    const std::string& DropDownImageURL() const { return FDropDownImageURL; }
    void SetDropDownImageURL(std::string v) { FDropDownImageURL = std::move(v); }
    // -1 for none; an index outside the items selects nothing.
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int v) { FSelectedIndex = v; }
    bool ShowSelectedColor() const { return FShowSelectedColor; }
    void SetShowSelectedColor(bool v) { FShowSelectedColor = v; }
    bool ShowSelectedItem() const { return FShowSelectedItem; }
    void SetShowSelectedItem(bool v) { FShowSelectedItem = v; }
    bool ShowSelectedText() const { return FShowSelectedText; }
    void SetShowSelectedText(bool v) { FShowSelectedText = v; }
    bool ShowDropDownButton() const { return FShowDropDownButton; }
    void SetShowDropDownButton(bool v);
    // The floating position as last posted ("" when docked).
    const std::string& FloatTop() const { return FTop; }
    const std::string& FloatLeft() const { return FLeft; }

    selector::TItemClickEvent OnClick;
    selector::TIWAsyncItemEvent OnAsyncClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // "index^top^left^": the index strictly an integer, the position
    // strictly integers, clamped.
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

private:
    std::string ItemHTML(int Index, bool ie, const std::string& clickTarget, bool async) const;
    std::string DropDownHTML(TIWBaseHTMLComponentContext& AContext, bool async, const std::string& clickTarget) const;
    std::string DropDownButtonContent();
    bool ValidIndex() const { return FSelectedIndex >= 0 && FSelectedIndex < FItems->Count(); }

    std::string FText;
    selector::TQorPicture FGlyph;
    selector::TQorAlignment FAlignment = selector::taCenter;
    selector::TQorVAlignment FVerticalAlignment = selector::vaMiddle;
    selector::TQorImagePosition FImagePosition = selector::ipBeforeText;
    TColor FBackColor = 0xFFFFE0, FBackColorTo = 0xDEC4B0;
    TQorGradientDirection FBackDir = gdVertical;
    TColor FBorderColor = clNone;
    int FBorderWidth = 1;
    TColor FHotColor = 0xFFFFF0, FHotColorTo = clNone;
    TQorGradientDirection FHotDir = gdVertical;
    TColor FHotBorderColor = 0xB48246;
    TColor FDownColor = 0xDEC4B0, FDownColorTo = clNone;
    TQorGradientDirection FDownDir = gdVertical;
    TColor FDownBorderColor = 0xB48246;
    std::unique_ptr<TStringList> FClientEvent;
    std::unique_ptr<selector::TAdvSelectorItems> FItems;
    TImageList* FImages = nullptr;
    selector::TAdvSelectorDropDown FDropDown;
    std::unique_ptr<TIPicture> FDropDownImage;
    std::string FDropDownImageURL;
    int FSelectedIndex = -1;
    bool FShowSelectedColor = false, FShowSelectedItem = false, FShowSelectedText = false;
    bool FShowDropDownButton = true;
    std::string FTop, FLeft;
};

}  // namespace qor
