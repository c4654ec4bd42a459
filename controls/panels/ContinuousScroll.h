#pragma once
// A list of items made from an HTML template that grows while the user
// reads: scrolling far enough, or a load-more button, makes the server
// produce the next items and append or prepend them by callback. Items are
// numbered from 0; each is the template with its slots, "(#" + a field
// name + ")", filled by the page. HTML inside an item can report its own
// events (a check box click, say) back to the server through the control.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Common.h"
#include "platform/web/IWControl.h"

namespace qor {

namespace cscroll {
enum TScrollElement { seWindow, seControl };
enum TLoadItemsType { liOnScroll, liOnButtonClick, liNever };
enum TPosition { pTop, pBottom };
enum TButtonStyle { bsButton, bsLabel };
enum TAlign { aLeft, aRight, aCenter };
}  // namespace cscroll

using TIWOnNeedItemEvent = std::function<void(TIWControl& Sender, int ItemIndex, std::string& ItemContent)>;
using TIWOnNeedItemDataEvent =
    std::function<void(TIWControl& Sender, int ItemIndex, const std::string& FieldName, std::string& Value)>;
using TIWAsyncControlEvent =
    std::function<void(TIWControl& Sender, TStringList& EventParams, const std::string& EventType,
                       const std::string& ControlID, int ItemIndex)>;

class TLoadItemsButton {
public:
    TLoadItemsButton();

    cscroll::TAlign Align = cscroll::aLeft;
    TColor BGColor = clNone;
    TColor BGHoverColor = clNone;
    TColor BGDownColor = clNone;
    std::string Caption = "Load more items";
    // A class name that replaces the generated one.
    std::string Css;
    TIWFont Font;
    TColor FontHoverColor = clNone;
    TColor FontDownColor = clNone;
    cscroll::TPosition Position = cscroll::pBottom;
    bool Visible = true;
    cscroll::TButtonStyle Style = cscroll::bsLabel;
};

class TQorContinuousScroll : public TIWControl {
public:
    // The design view (see the panels' design file).
    void IWPaint() override;
    // Items one callback may add, whatever ItemDelta says.
    static constexpr int kMaxItemsPerLoad = 500;
    // Largest scroll position or range taken from a post.
    static constexpr int kMaxScrollOffset = 100000000;
    // Longest event type or element id taken from a post.
    static constexpr std::size_t kMaxEventText = 256;

    TQorContinuousScroll();
    ~TQorContinuousScroll() override;

    TColor BGColor() const { return FBGColor; }
    void SetBGColor(TColor v) { Store(FBGColor, v); }
    TColor BGColorTo() const { return FBGColorTo; }
    void SetBGColorTo(TColor v) { Store(FBGColorTo, v); }
    TQorGradientDirection BGGradientDirection() const { return FBGGradientDirection; }
    void SetBGGradientDirection(TQorGradientDirection v) { Store(FBGGradientDirection, v); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { Store(FBorderColor, v); }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { Store(FBorderWidth, v); }
    // Items rendered; the same count grows with every load.
    int InitialItemCount() const { return FItemCount; }
    void SetInitialItemCount(int v) {
        FTopBlocks.clear();
        Store(FItemCount, v < 0 ? 0 : v);
    }
    int ItemDelta() const { return FItemDelta; }
    void SetItemDelta(int v) { Store(FItemDelta, v); }
    const std::string& ItemTemplate() const { return FItemTemplate; }
    void SetItemTemplate(std::string v) { Store(FItemTemplate, std::move(v)); }
    cscroll::TLoadItemsType LoadItems() const { return FLoadItems; }
    void SetLoadItems(cscroll::TLoadItemsType v) { Store(FLoadItems, v); }
    TLoadItemsButton& LoadItemsButton() { return *FLoadItemsButton; }
    const TLoadItemsButton& LoadItemsButton() const { return *FLoadItemsButton; }
    // 1 to 100; other values are ignored.
    int LoadScrollPercent() const { return FLoadScrollPercent; }
    void SetLoadScrollPercent(int v);
    int MaxItemCount() const { return FMaxItemCount; }
    void SetMaxItemCount(int v) { Store(FMaxItemCount, v < 0 ? 0 : v); }
    cscroll::TScrollElement ScrollElement() const { return FScrollElement; }
    void SetScrollElement(cscroll::TScrollElement v) { Store(FScrollElement, v); }

    TIWAsyncEvent OnAsyncScroll;
    TIWAsyncEvent OnAsyncLoadItems;
    TIWAsyncControlEvent OnAsyncControlEvent;
    TIWOnNeedItemEvent OnNeedItem;
    TIWOnNeedItemDataEvent OnNeedItemData;

    // During a callback: the next items after, or before, those shown.
    void AsyncInsertItemsAfter() { AsyncInsertItems(true); }
    void AsyncInsertItemsBefore() { AsyncInsertItems(false); }

    // The template with its slots filled for item Index.
    std::string FillItemTemplate(int Index);
    // "<div>item</div>" for every item from First to the count (below the
    // maximum).
    std::string RenderItems(int First);
    // Every item as the list shows it: those inserted before the others
    // (newest first) above the rest, in the order of their numbers.
    std::string RenderShownItems();

    int ScrollTop() const { return FScrollTop; }
    int ScrollEnd() const { return FScrollEnd; }
    int ScrollMax() const { return FScrollMax; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // "type^id^index" (an item's event), "position" or "position:range";
    // numbers parsed strictly and clamped. Raises EIWInvalidValue.
    void SetValue(const std::string& AValue) override;

private:
    template <class T, class V>
    void Store(T& field, V&& v) {
        field = std::forward<V>(v);
        Invalidate();
    }
    void AsyncInsertItems(bool After);
    std::string RenderItem(int Index);
    std::string ButtonHTML(cscroll::TPosition Where) const;
    std::string StyleText(TIWBaseHTMLComponentContext& AContext) const;
    void DoOnAsyncScroll(TStringList& EventParams);
    void DoOnAsyncLoadItems(TStringList& EventParams);

    TColor FBGColor = clNone;
    TColor FBGColorTo = clNone;
    TQorGradientDirection FBGGradientDirection = gdVertical;
    TColor FBorderColor = clNone;
    int FBorderWidth = 0;
    int FItemCount = 30;
    int FItemDelta = 5;
    std::string FItemTemplate;
    cscroll::TLoadItemsType FLoadItems = cscroll::liOnScroll;
    std::unique_ptr<TLoadItemsButton> FLoadItemsButton;
    int FLoadScrollPercent = 80;
    int FMaxItemCount = 100;
    cscroll::TScrollElement FScrollElement = cscroll::seWindow;

    std::string FEventType;
    std::string FControlID;
    int FControlIndex = -1;
    int FScrollTop = 0;
    int FScrollEnd = 0;
    int FScrollMax = 0;
    // The item numbers [first, last) of each insertion before the items,
    // the latest first: a full render keeps them where the list put them.
    std::vector<std::pair<int, int>> FTopBlocks;
};

}  // namespace qor
