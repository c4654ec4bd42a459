#pragma once
// What the main menu and the popup menu share: their enumerations, the
// client script per item name, the colour and gradient texts of every menu
// control, and the base control that finds items by their path, re-checks
// posted clicks and writes a menu's submenus as calls into the menu client
// script.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Common.h"
#include "foundation/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"
#include "platform/web/Menus.h"

namespace qor {

class TStringList;

// Serves the five menu client scripts (main and popup menu); runs once,
// before the server starts.
void RegisterMenuScripts();

enum TIWMenuOpen { moHover, moClick };
enum TQorFade { fdNone, fdSlow, fdMedium, fdFast };

// An asynchronous click on a menu item.
using TIWAsyncMenuEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, TMenuItem& AMenuItem)>;

// The message of an opacity outside 0 to 100.
inline constexpr std::string_view kOpacityRangeMessage = "Value required between 0 and 100";

// Script run in the browser when the item of that name is clicked.
class TMenuClientEvent {
public:
    const std::string& ItemName() const { return itemName_; }
    void SetItemName(std::string v) { itemName_ = std::move(v); }
    const std::string& ItemScript() const { return itemScript_; }
    void SetItemScript(std::string v) { itemScript_ = std::move(v); }
    void Assign(const TMenuClientEvent& source) {
        itemName_ = source.itemName_;
        itemScript_ = source.itemScript_;
    }

private:
    std::string itemName_;
    std::string itemScript_;
};

class TMenuClientEvents {
public:
    // The main menu looks names up without regard to case, the popup menu
    // with regard to it.
    explicit TMenuClientEvents(bool caseSensitive) : caseSensitive_(caseSensitive) {}
    TMenuClientEvents(const TMenuClientEvents&) = delete;
    TMenuClientEvents& operator=(const TMenuClientEvents&) = delete;

    TMenuClientEvent* Add() { return Insert(Count()); }
    // EListError outside 0 to Count.
    TMenuClientEvent* Insert(int Index);
    // EListError outside 0 to Count - 1.
    TMenuClientEvent* Items(int Index) const;
    TMenuClientEvent* operator[](int Index) const { return Items(Index); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Delete(int Index);
    void Clear() { items_.clear(); }
    void Assign(const TMenuClientEvents& source);
    // The first event of that item name; -1 for none.
    int IndexOf(std::string_view ItemName) const;
    // The same as the event itself; nullptr for none.
    const TMenuClientEvent* Find(std::string_view ItemName) const;
    bool CaseSensitive() const { return caseSensitive_; }

private:
    bool caseSensitive_;
    std::vector<std::unique_ptr<TMenuClientEvent>> items_;
};

// Texts every menu control writes into its markup and script.
namespace menutext {

// Generated script and style lines end with a carriage return alone.
inline constexpr char kEol = '\r';

// "#RRGGBB" after system colours are resolved; "" for clNone.
std::string Color(TIWColor c);
// The Internet Explorer gradient filter; other browsers show the plain
// colour written beside it.
std::string GradientFilter(TIWColor from, TIWColor to, bool horizontal);
// "text-align:left;", "text-align:right;" or "text-align:center;".
std::string_view AlignStyle(TAlignment a);
// "Left", "Right" or "Center", the alignment the menu script is told.
std::string_view AlignWord(TAlignment a);
// The colour 90/10 (first) or 10/90 (second) between two colours, channel
// by channel, rounded half to even.
TIWColor Blend(TIWColor a, TIWColor b, int tenthsOfA);
// A caption for a single-quoted script string: "'", "<" and ">" become
// HTML references, then the text is escaped for the string.
void AppendCaption(std::string& out, std::string_view caption);
// Author's script inside a SCRIPT element: a "</script" in it cannot end
// the element.
void AppendScript(std::string& out, std::string_view script);
// The font's face for CSS: FontFamily, else FontName followed by the
// generic "sans-serif"; "" when none is set.
std::string FaceText(const TIWFont& font);
// True when a menu's HTML name can carry its item paths: letters and
// digits only, as the script joins paths to it with "_" and names
// functions after it.
bool IsMenuName(std::string_view htmlName);

}  // namespace menutext

// The base of the main menu and the popup menu: the platform menu they
// show, the looks of their submenus, and clicks coming back.
class TQorMenuControl : public TIWControl {
public:
    ~TQorMenuControl() override;

    // Refuses a name the menu script could not use (see menutext::IsMenuName).
    void SetName(std::string name) override;

    // The platform menu shown; not owned.
    TMenu* Menu() const { return menu_; }
    void SetMenu(TMenu* v);
    TMenuClientEvents& ClientEvents() { return clientEvents_; }
    const TMenuClientEvents& ClientEvents() const { return clientEvents_; }

    TIWMenuOpen Open() const { return open_; }
    void SetOpen(TIWMenuOpen v) { open_ = v; }
    // Hide windowed page controls while a submenu is open.
    bool AutoHiding() const { return autoHiding_; }
    void SetAutoHiding(bool v) { autoHiding_ = v; }
    TQorFade Fade() const { return fade_; }
    void SetFade(TQorFade v) { fade_ = v; }
    // Opacity of submenu items in percent; raises outside 0 to 100.
    int Opacity() const { return opacity_; }
    void SetOpacity(int v);
    bool Border() const { return border_; }
    void SetBorder(bool v) { border_ = v; }
    TIWColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TIWColor v) { borderColor_ = v; }
    bool UseBorder() const { return useBorder_; }
    void SetUseBorder(bool v) { useBorder_ = v; }
    TIWColor Color() const { return color_; }
    void SetColor(TIWColor v) { color_ = v; }
    TIWColor ItemColor() const { return itemColor_; }
    void SetItemColor(TIWColor v) { itemColor_ = v; }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) { itemHeight_ = v; }
    int ItemSpacing() const { return itemSpacing_; }
    void SetItemSpacing(int v) { itemSpacing_ = v; }
    TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment v) { textAlignment_ = v; }
    bool ShowIcons() const { return showIcons_; }
    void SetShowIcons(bool v) { showIcons_ = v; }
    TIWColor IconBackgroundColor() const { return iconBackgroundColor_; }
    void SetIconBackgroundColor(TIWColor v) { iconBackgroundColor_ = v; }
    TIWColor IconBackgroundColorTo() const { return iconBackgroundColorTo_; }
    void SetIconBackgroundColorTo(TIWColor v) { iconBackgroundColorTo_ = v; }
    TIWColor SeparatorColor() const { return separatorColor_; }
    void SetSeparatorColor(TIWColor v) { separatorColor_ = v; }
    TIWColor HoverColor() const { return hoverColor_; }
    void SetHoverColor(TIWColor v) { hoverColor_ = v; }
    // A render replaces clNone by HoverColor, which the property keeps.
    TIWColor HoverColorTo() const { return hoverColorTo_; }
    void SetHoverColorTo(TIWColor v) { hoverColorTo_ = v; }
    TIWColor HoverBorderColor() const { return hoverBorderColor_; }
    void SetHoverBorderColor(TIWColor v) { hoverBorderColor_ = v; }
    TIWColor HoverFontColor() const { return hoverFontColor_; }
    void SetHoverFontColor(TIWColor v) { hoverFontColor_ = v; }

    // Setting or changing the picture invalidates.
    TIPicture& BackgroundImage() { return backgroundImage_; }
    const TIPicture& BackgroundImage() const { return backgroundImage_; }
    void SetBackgroundImage(const TIPicture& v) { backgroundImage_.Assign(v); }
    TIPicture& SubMenuGlyph() { return subMenuGlyph_; }
    const TIPicture& SubMenuGlyph() const { return subMenuGlyph_; }
    void SetSubMenuGlyph(const TIPicture& v) { subMenuGlyph_.Assign(v); }
    // Wins over SubMenuGlyph.
    const std::string& SubMenuGlyphURL() const { return subMenuGlyphURL_; }
    void SetSubMenuGlyphURL(std::string v) { subMenuGlyphURL_ = std::move(v); }
    // Setting or changing the picture invalidates.
    TIPicture& ItemCheckedGlyph() { return itemCheckedGlyph_; }
    const TIPicture& ItemCheckedGlyph() const { return itemCheckedGlyph_; }
    void SetItemCheckedGlyph(const TIPicture& v) { itemCheckedGlyph_.Assign(v); }
    // Wins over ItemCheckedGlyph.
    const std::string& ItemCheckedGlyphURL() const { return itemCheckedGlyphURL_; }
    void SetItemCheckedGlyphURL(std::string v) { itemCheckedGlyphURL_ = std::move(v); }

    TIWAsyncMenuEvent OnAsyncMenuClick;

    // Forgets the menu when its component goes away.
    void Notification(const TIWComponent* component);

    // The hidden input: the id of the item last clicked.
    void SetValue(const std::string& AValue) override;
    const std::string& SelectedItem() const { return selectedItem_; }

    // The item an id (HTML name, "_", path) names: each path piece a 1-based
    // index among the sub-items of the item before, starting from the
    // menu's top-level items; empty pieces are skipped. nullptr when the id
    // is not this menu's, a piece is no number or no item, or no step was
    // taken.
    TMenuItem* FindMenuItemByPath(std::string_view id) const;
    // The same, only for an item a click in the browser can reach: visible
    // and enabled with all its parents, no separator, no sub-items.
    TMenuItem* ClickableItem(std::string_view id) const;

    // Handler of the callback HTMLName + ".DoAsyncMenuClick".
    void DoAsyncMenuClick(TStringList& EventParams);

protected:
    explicit TQorMenuControl(bool popup);

    // The settings of one render, set by BeginRender; escaped for
    // single-quoted script strings.
    struct TRenderState {
        std::string arrow;       // submenu arrow: a URL or "%isunicode%"
        std::string checkMark;   // check mark: a URL or "%isunicode%"
        std::string background;  // URL of the background picture or ""
        std::map<int, std::string> icons;
    };
    // Session cache URL, HoverColorTo, arrow, check mark and background
    // picture of the render that starts.
    void BeginRender();
    // The item's icon written to the session cache (over the icon
    // background), or "" when it shows none; escaped as the render state.
    const std::string& IconURL(const TMenuItem& item);
    // Appends the submenu script of an item (menu number, path) and of its
    // descendants; nothing for an item without sub-items.
    void AppendSubMenuScript(std::string& out, int menuNumber, const std::string& path, const TMenuItem& item,
                             int level);
    // The tier array "<name>arProp" as statements, and its length.
    std::string TierStatements() const;
    int TierCount() const { return static_cast<int>(tiers_.size()); }
    // The function <name>SubmitValue(name): stores the item id (the popup's
    // without its root level) in the hidden input, then sends the callback
    // (registered here) when OnAsyncMenuClick is assigned and mayCallBack,
    // else submits the page.
    std::string SubmitFunction(TIWBaseHTMLComponentContext& AContext, bool mayCallBack);
    // The control's DIV: class HTMLName + "CSS", name and id HTMLName.
    std::unique_ptr<TIWHTMLTag> NewMenuDiv() const;
    // Appends the hidden input that carries the clicked item's id.
    void AddHiddenInput(TIWHTMLTag& div) const;
    // The "control" element of an asynchronous reply: no script, as the
    // menu is only rebuilt by a full render.
    std::unique_ptr<TIWXMLTag> AsyncControlTag(TIWBaseHTMLComponentContext& AContext, std::string_view type) const;
    // The font as the menus write it: family (when set), colour ("black"
    // when none), italic, bold and size with `sizeUnit`.
    std::string FontText(const TIWFont& font, std::string_view sizeUnit) const;
    // The style rules of the items: "textItem", "disabled", "checked" and
    // "more", each prefixed with the HTML name.
    std::string ItemStyleRules(bool ie) const;
    // "True" or "False".
    static std::string_view Bool(bool v) { return v ? "True" : "False"; }
    // The item's script when it has a client event, else nullptr.
    const TMenuClientEvent* ClientEventOf(const TMenuItem& item) const;
    // ZIndex + 100, the submenus' stacking order.
    int SubMenuZIndex() const { return ZIndex() + 100; }

    const TRenderState& Render() const { return render_; }
    int& AutoNumber() { return autoNumber_; }
    const std::string& CacheDir() const { return cacheDir_; }
    // The client script's function prefix: "" or "p_".
    std::string_view Prefix() const { return popup_ ? "p_" : ""; }
    bool IsPopup() const { return popup_; }

private:
    void SetTier(int menuNumber, int level);

    bool popup_;
    TMenu* menu_ = nullptr;
    TMenuClientEvents clientEvents_;
    TIWMenuOpen open_ = moClick;
    bool autoHiding_ = true;
    TQorFade fade_ = fdNone;
    int opacity_ = 100;
    bool border_ = true;
    TIWColor borderColor_ = clBtnFace;
    bool useBorder_ = true;
    TIWColor color_ = clBtnFace;
    TIWColor itemColor_ = clWhite;
    int itemHeight_ = 20;
    int itemSpacing_ = 3;
    TAlignment textAlignment_ = taLeftJustify;
    bool showIcons_ = true;
    TIWColor iconBackgroundColor_ = clBtnFace;
    TIWColor iconBackgroundColorTo_ = clNone;
    TIWColor separatorColor_ = clBtnFace;
    TIWColor hoverColor_ = clSkyBlue;
    TIWColor hoverColorTo_ = clNone;
    TIWColor hoverBorderColor_ = clHighlight;
    TIWColor hoverFontColor_ = clBlack;
    TIPicture backgroundImage_;
    TIPicture subMenuGlyph_;
    std::string subMenuGlyphURL_;
    TIPicture itemCheckedGlyph_;
    std::string itemCheckedGlyphURL_;

    // Working state of a render.
    TRenderState render_;
    std::string cacheDir_;
    // Depth of each menu number's submenu ("null" for none); kept between
    // renders as the client only orders closing by it.
    std::vector<std::string> tiers_;
    int autoNumber_ = 0;
    std::string selectedItem_;
};

}  // namespace qor
