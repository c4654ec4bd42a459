#pragma once
// Menus of the navigation family.
//
// The static menu shows a fixed list of items as a table, one item per row
// (or all in one row); each caption is a fragment of HTML written by the
// page author. Hover, selected and fixed (heading) looks are inline style
// and inline script, so the menu needs no script file. A click can run the
// item's own script, call the page back and submit the page with the item's
// index.
//
// The main menu shows a platform menu as a menu bar: one root label per
// top-level item, drop-down submenus with icons, check marks, separators
// and disabled items, built in the browser by the menu client script. A
// click sends the item's path back, as a full submit (AutoCheck, then the
// item's OnClick) or as a callback (OnAsyncMenuClick).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/navigation/MenuBase.h"
#include "foundation/Common.h"
#include "foundation/HTMLPicture.h"
#include "platform/web/IWControl.h"

namespace qor {

class TStringList;
class TQorStaticMenu;
class TQorStaticMenuItems;
// A static menu's markup with the key it was rendered for.
struct TStaticMenuMarkup;

enum TStaticMenuLayout { smlVertical, smlHorizontal };

using TIWMenuClickEvent = std::function<void(TIWControl& Sender, int ItemIdx)>;
using TIWAsyncItemEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, int SelectedIndex)>;

class TQorStaticMenuItem {
public:
    explicit TQorStaticMenuItem(TQorStaticMenuItems* collection = nullptr) : collection_(collection) {}

    // HTML shown in the item's cell; a leading '"#' + number + '"' names a
    // design-view colour and is not served.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v);
    // Script run in the browser when the item is clicked (not for fixed items).
    const std::string& ClientClick() const { return clientClick_; }
    void SetClientClick(std::string v);
    // A heading row: no hover, no selection, no click.
    bool Fixed() const { return fixed_; }
    void SetFixed(bool v);
    // Free text for the application.
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string v) { tag_ = std::move(v); }

    // Copies Caption, ClientClick and Fixed; Tag stays.
    void Assign(const TQorStaticMenuItem& source);

    TQorStaticMenuItems* Collection() const { return collection_; }

private:
    TQorStaticMenuItems* collection_;
    std::string caption_;
    std::string clientClick_;
    bool fixed_ = false;
    std::string tag_;
};

// The items of a static menu, in display order; owns them.
class TQorStaticMenuItems {
public:
    explicit TQorStaticMenuItems(TQorStaticMenu* menu = nullptr) : menu_(menu) {}
    TQorStaticMenuItems(const TQorStaticMenuItems&) = delete;
    TQorStaticMenuItems& operator=(const TQorStaticMenuItems&) = delete;

    TQorStaticMenuItem* Add();
    // A new item at Index (0 to Count); raises EListError outside.
    TQorStaticMenuItem* Insert(int Index);
    // Raises EListError for an index outside 0 to Count - 1.
    TQorStaticMenuItem* Items(int Index) const;
    TQorStaticMenuItem* operator[](int Index) const { return Items(Index); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Delete(int Index);
    void Clear();
    // Copies the other list item by item (Assign of each item).
    void Assign(const TQorStaticMenuItems& source);

    TQorStaticMenu* Menu() const { return menu_; }
    // Invalidates the owning menu.
    void Changed();
    // Counts the changes of the list and of its items' markup.
    std::uint64_t Version() const { return version_; }

private:
    TQorStaticMenu* menu_;
    std::uint64_t version_ = 0;
    std::vector<std::unique_ptr<TQorStaticMenuItem>> items_;
};

class TQorStaticMenu : public TIWControl {
public:
    TQorStaticMenu();
    ~TQorStaticMenu() override;

    TQorStaticMenuItems& Items() { return items_; }
    const TQorStaticMenuItems& Items() const { return items_; }

    TStaticMenuLayout Layout() const { return layout_; }
    void SetLayout(TStaticMenuLayout v) { SetAndInvalidate(layout_, v); }
    // Row height in pixels of the vertical layout; below 1 gives none.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) { SetAndInvalidate(itemHeight_, v); }

    TIWColor Color() const { return color_; }
    void SetColor(TIWColor v) { SetAndInvalidate(color_, v); }
    TIWColor ColorTo() const { return colorTo_; }
    void SetColorTo(TIWColor v) { SetAndInvalidate(colorTo_, v); }
    TQorGradientDirection ColorGradientDirection() const { return colorDirection_; }
    void SetColorGradientDirection(TQorGradientDirection v) { colorDirection_ = v; }
    TIWColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TIWColor v) { SetAndInvalidate(borderColor_, v); }

    TIWColor HoverColor() const { return hoverColor_; }
    void SetHoverColor(TIWColor v) { SetAndInvalidate(hoverColor_, v); }
    TIWColor HoverColorTo() const { return hoverColorTo_; }
    void SetHoverColorTo(TIWColor v) { SetAndInvalidate(hoverColorTo_, v); }
    TQorGradientDirection HoverColorGradientDirection() const { return hoverDirection_; }
    void SetHoverColorGradientDirection(TQorGradientDirection v) { hoverDirection_ = v; }
    TIWColor HoverBorderColor() const { return hoverBorderColor_; }
    void SetHoverBorderColor(TIWColor v) { SetAndInvalidate(hoverBorderColor_, v); }
    bool HoverBorderShadow() const { return hoverBorderShadow_; }
    void SetHoverBorderShadow(bool v) { hoverBorderShadow_ = v; }
    TIWColor HoverFontColor() const { return hoverFontColor_; }
    void SetHoverFontColor(TIWColor v) { hoverFontColor_ = v; }

    bool ShowSelected() const { return showSelected_; }
    void SetShowSelected(bool v) { showSelected_ = v; }
    // -1 for none.
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int v) { selectedIndex_ = v; }
    TIWColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TIWColor v) { selectedColor_ = v; }
    TIWColor SelectedColorTo() const { return selectedColorTo_; }
    void SetSelectedColorTo(TIWColor v) { selectedColorTo_ = v; }
    TQorGradientDirection SelectedColorGradientDirection() const { return selectedDirection_; }
    void SetSelectedColorGradientDirection(TQorGradientDirection v) { selectedDirection_ = v; }
    TIWColor SelectedFontColor() const { return selectedFontColor_; }
    void SetSelectedFontColor(TIWColor v) { selectedFontColor_ = v; }

    TIWColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TIWColor v) { fixedColor_ = v; }
    TIWColor FixedColorTo() const { return fixedColorTo_; }
    void SetFixedColorTo(TIWColor v) { fixedColorTo_ = v; }
    TQorGradientDirection FixedColorGradientDirection() const { return fixedDirection_; }
    void SetFixedColorGradientDirection(TQorGradientDirection v) { fixedDirection_ = v; }
    TIWColor FixedFontColor() const { return fixedFontColor_; }
    void SetFixedFontColor(TIWColor v) { fixedFontColor_ = v; }
    TIWColor FixedBorderColor() const { return fixedBorderColor_; }
    void SetFixedBorderColor(TIWColor v) { fixedBorderColor_ = v; }

    // Design view only: passed on to the picture cache.
    const std::string& BaseDir() const { return pictureCache_.BaseDir(); }
    void SetBaseDir(std::string v) { pictureCache_.SetBaseDir(std::move(v)); }
    bool DesignLive() const { return pictureCache_.DesignLive(); }
    void SetDesignLive(bool v) { pictureCache_.SetDesignLive(v); }

    // Full-submit click with the item's index.
    TIWMenuClickEvent OnClick;
    // Asynchronous click with the selected index.
    TIWAsyncItemEvent OnAsyncItemClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // The hidden input: -1 or an item's index; anything else is rejected.
    void SetValue(const std::string& AValue) override;
    // The clicked item's index; an index that names no clickable item is
    // ignored.
    void Submit(const std::string& AValue) override;
    void IWPaint() override;

    // Handler of the callback HTMLName + ".DoAsyncItemClick".
    void DoAsyncItemClick(TStringList& EventParams);

    // The caption as served: without its design-view colour prefix.
    static std::string_view ServedCaption(std::string_view caption);
    // Id of the element that holds item i's caption (and takes the looks).
    std::string ItemCellId(int i) const;
    // Id of item i's outer table cell.
    std::string ItemOuterCellId(int i) const;

private:
    template <class T>
    void SetAndInvalidate(T& field, T v) {
        if (field == v) return;
        field = v;
        Invalidate();
    }
    // True when the index names an item a click may reach.
    bool IsClickable(int index) const;
    std::string Markup(std::string_view asyncCall) const;
    // Everything Markup reads, as one string: menus with the same key share
    // one copy of their markup across sessions.
    std::string MarkupKey(std::string_view asyncCall) const;
    // Write the key's parts, in order, to a sink that builds or checks it:
    // the menu's own settings, then its items.
    template <class TKeySink>
    void WriteStyleKey(TKeySink& sink, std::string_view asyncCall) const;
    template <class TKeySink>
    void WriteItemsKey(TKeySink& sink) const;
    // True when `key` is the key the menu has now: checked part by part,
    // without building it, on every render. The items are checked only when
    // they changed since the last check.
    bool HasMarkupKey(std::string_view key, std::string_view asyncCall);
    // The markup, rendered only when its key is new to the process.
    std::shared_ptr<const TStaticMenuMarkup> SharedMarkup(std::string_view asyncCall);

    TQorStaticMenuItems items_;
    TIWHTMLPictureCache pictureCache_;
    TStaticMenuLayout layout_ = smlVertical;
    int itemHeight_ = 0;
    TIWColor color_ = clWhite;
    TIWColor colorTo_ = clNone;
    TQorGradientDirection colorDirection_ = gdHorizontal;
    TIWColor borderColor_ = clNone;
    TIWColor hoverColor_ = clInfoBk;
    TIWColor hoverColorTo_ = clNone;
    TQorGradientDirection hoverDirection_ = gdHorizontal;
    TIWColor hoverBorderColor_ = clBlack;
    bool hoverBorderShadow_ = false;
    TIWColor hoverFontColor_ = clBlack;
    bool showSelected_ = false;
    int selectedIndex_ = -1;
    TIWColor selectedColor_ = clInfoBk;
    TIWColor selectedColorTo_ = clNone;
    TQorGradientDirection selectedDirection_ = gdHorizontal;
    TIWColor selectedFontColor_ = clBlack;
    TIWColor fixedColor_ = clWhite;
    TIWColor fixedColorTo_ = clNone;
    TQorGradientDirection fixedDirection_ = gdHorizontal;
    TIWColor fixedFontColor_ = clBlack;
    TIWColor fixedBorderColor_ = clNone;
    // Keeps this menu's shared markup alive while the menu lives.
    std::shared_ptr<const TStaticMenuMarkup> markup_;
    // The items' version that markup_ was last found to match.
    std::uint64_t markupItemsVersion_ = 0;
};

class TQorMainMenu : public TQorMenuControl {
public:
    TQorMainMenu();

    TQorGradientDirection HoverGradientDirection() const { return hoverDirection_; }
    void SetHoverGradientDirection(TQorGradientDirection v) { hoverDirection_ = v; }

    // Font of the root labels.
    TIWFont& RootItemFont() { return rootItemFont_; }
    void SetRootItemFont(const TIWFont& v) { rootItemFont_.Assign(v); }
    TIWColor RootItemColor() const { return rootItemColor_; }
    void SetRootItemColor(TIWColor v) { rootItemColor_ = v; }
    TIWColor RootItemColorTo() const { return rootItemColorTo_; }
    void SetRootItemColorTo(TIWColor v) { rootItemColorTo_ = v; }
    TQorGradientDirection RootItemGradientDirection() const { return rootDirection_; }
    void SetRootItemGradientDirection(TQorGradientDirection v) { rootDirection_ = v; }
    TIWColor RootItemBorderColor() const { return rootItemBorderColor_; }
    void SetRootItemBorderColor(TIWColor v) { rootItemBorderColor_ = v; }
    int RootItemBorderWidth() const { return rootItemBorderWidth_; }
    void SetRootItemBorderWidth(int v) { rootItemBorderWidth_ = v; }
    // clNone: raised and sunken system borders.
    TIWColor RootItemBorderHoverColor() const { return rootItemBorderHoverColor_; }
    void SetRootItemBorderHoverColor(TIWColor v) { rootItemBorderHoverColor_ = v; }
    TIWColor RootItemHoverColor() const { return rootItemHoverColor_; }
    void SetRootItemHoverColor(TIWColor v) { rootItemHoverColor_ = v; }
    TIWColor RootItemHoverColorTo() const { return rootItemHoverColorTo_; }
    void SetRootItemHoverColorTo(TIWColor v) { rootItemHoverColorTo_ = v; }
    // clNone: the hover colours.
    TIWColor RootItemDownColor() const { return rootItemDownColor_; }
    void SetRootItemDownColor(TIWColor v) { rootItemDownColor_ = v; }
    TIWColor RootItemDownColorTo() const { return rootItemDownColorTo_; }
    void SetRootItemDownColorTo(TIWColor v) { rootItemDownColorTo_ = v; }
    TIWColor RootItemHoverFontColor() const { return rootItemHoverFontColor_; }
    void SetRootItemHoverFontColor(TIWColor v) { rootItemHoverFontColor_ = v; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // An item id: a clickable item toggles its check mark when it is
    // AutoCheck, then its OnClick runs. Any other id does nothing.
    void Submit(const std::string& AValue) override;
    void IWPaint() override;

    // The 32 entries of the settings array the client script reads.
    std::vector<std::string> SettingsArray(bool ie) const;

private:
    std::string StyleBlock(bool ie) const;
    std::string BarScript(bool ie);

    TQorGradientDirection hoverDirection_ = gdHorizontal;
    TIWFont rootItemFont_;
    TIWColor rootItemColor_ = clBtnFace;
    TIWColor rootItemColorTo_ = clNone;
    TQorGradientDirection rootDirection_ = gdHorizontal;
    TIWColor rootItemBorderColor_ = clBtnFace;
    int rootItemBorderWidth_ = 1;
    TIWColor rootItemBorderHoverColor_ = clNone;
    TIWColor rootItemHoverColor_ = clNone;
    TIWColor rootItemHoverColorTo_ = clNone;
    TIWColor rootItemDownColor_ = clNone;
    TIWColor rootItemDownColorTo_ = clNone;
    TIWColor rootItemHoverFontColor_ = clBlack;
};

}  // namespace qor
