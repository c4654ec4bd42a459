/*
 * Renders a popup menu as a style block plus a script, and a push button that opens it in the
 * browser. Rendering takes two steps that share javascript_: RenderCustomHTML returns the styles
 * and leaves the settings statements in that field, then MenuScript puts them between the tier
 * statements and the sub-menu script. RenderHTML of the button runs both in that order and wraps
 * the results, the button and a hidden input in one div. On the way back, Submit turns the posted
 * value into a menu item and fires its OnClick.
 */
#include "controls/navigation/PopupMenu.h"

#include <string>

#include "controls/navigation/NavKeys.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

using menutext::kEol;

// ---------------------------------------------------------------------------
// TQorCustomPopupMenu

TQorCustomPopupMenu::TQorCustomPopupMenu() : TQorMenuControl(/*popup=*/true) {
    SetWidth(150);
    SetHeight(20);
}

// The result is positional: RenderCustomHTML writes entry k as element k of the browser-side
// array, so an entry added or removed in the middle shifts the meaning of those after it. The
// empty strings hold their places for the same reason.
std::vector<std::string> TQorCustomPopupMenu::SettingsArray(bool ie) const {
    using menutext::Blend;
    // clNone as the second hover colour means no gradient. Elements 8 to 10 are then "none"; a
    // horizontal gradient gives two blended colours and "1", any other direction gives "none",
    // "none" and "0".
    const bool gradient = HoverColorTo() != clNone;
    const bool horizontal = hoverDirection_ == popup::TQorGradientDirection::gdHorizontal;
    // Indexed directly by Fade(), which must therefore stay within 0 to 3. With Fade() at 2, IE
    // gets "7", while other browsers get "0" whatever the setting.
    static constexpr const char* kFadeSteps[] = {"0", "10", "7", "4"};
    std::vector<std::string> a = {
        menutext::Color(HoverColor()),
        menutext::Color(ie && gradient ? HoverColorTo() : HoverColor()),
        menutext::Color(ItemColor()),
        "",
        "",
        "",
        "1",
        menutext::Color(IconBackgroundColor()),
        !gradient    ? "none"
        : horizontal ? menutext::Color(Blend(HoverColor(), HoverColorTo(), 9))
                     : "none",
        !gradient    ? "none"
        : horizontal ? menutext::Color(Blend(HoverColor(), HoverColorTo(), 1))
                     : "none",
        !gradient    ? "none"
        : horizontal ? "1"
                     : "0",
        AutoHiding() ? "true" : "false",
        menutext::Color(HoverFontColor()),
        menutext::Color(Font().Color()),
        (ie || !BackgroundImage().Empty() || !UseBorder() || gradient) ? "0" : "-1",
        menutext::Color(HoverBorderColor()),
        "0",
        "",
        "",
        std::to_string(Opacity()),
        ie ? kFadeSteps[Fade()] : "0",
        std::string(Bool(ShowIcons())),
        std::to_string(ItemSpacing()),
        std::string(Bool(!BackgroundImage().Empty())),
        menutext::Color(IconBackgroundColorTo()),
    };
    return a;
}

// Must run before MenuScript, which reads the javascript_ text built here. The field is assigned
// afresh, so a second render doesn't pile up on the first.
std::string TQorCustomPopupMenu::RenderCustomHTML(TIWBaseHTMLComponentContext& AContext) {
    BeginRender();
    const bool ie = IsIEBrowser(AContext);
    AddNavigationKeys(AContext);
    AContext.AddScriptFile("/js/QVOPOPUPMENU.js");
    AContext.AddScriptFile("/js/QVOPOPUPMENUUTIL.js");
    if (!ie) AContext.AddToInitProc("document.captureEvents(Event.MOUSEOVER | Event.MOUSEOUT | Event.CLICK);");

    const std::string& n = HTMLName();
    std::string s = "<style type=text/css>";
    s += kEol;
    s += ItemStyleRules(ie);
    s += "</style>";
    s += kEol;

    // Declared with or without a menu: the button's click reads it.
    javascript_ = "var " + n + "array = new Array();";
    javascript_ += kEol;
    if (Menu() && Menu()->Items().Count() > 0) {
        const std::vector<std::string> settings = SettingsArray(ie);
        for (std::size_t k = 0; k < settings.size(); ++k) {
            // Values go between the double quotes unchanged, so a setting must not contain a quote
            // or backslash. For the name MENU1, element 6 becomes MENU1array[6] = "1";
            javascript_ += n + "array[" + std::to_string(k) + "] = \"" + settings[k] + "\";";
            javascript_ += kEol;
        }
        const std::string width = std::to_string(Width());
        javascript_ += "p_getBrowser();";
        javascript_ += kEol;
        javascript_ += "p_setProperties(" + n + "array,'" + n + "');";
        javascript_ += kEol;
        javascript_ += "startPopupMenuBar(" + width + ",'" + n + "arProp','" + n + "array','" + Render().arrow + "');";
        javascript_ += kEol;
        javascript_ += "popupMenuLabel('',1," + width + ",'" + std::string(menutext::AlignWord(TextAlignment())) +
                       "','" + n + "_1','0','" + n + "array','False');";
        javascript_ += kEol;
        javascript_ += "endPopupMenuBar();";
        javascript_ += kEol;
    }
    return s;
}

std::string TQorCustomPopupMenu::MenuScript(TIWBaseHTMLComponentContext& AContext) {
    // The whole menu hangs below one root with the path "1": the menu's
    // own root item, whose sub-items are the top-level items.
    std::string sub;
    // Restarts the numbering for each render, so it doesn't carry on from the previous page.
    AutoNumber() = 1;
    if (Menu() && Menu()->Items().Count() > 0) AppendSubMenuScript(sub, 1, "1", Menu()->Items(), 0);
    sub += SubmitFunction(AContext, true);
    return TierStatements() + javascript_ + sub;
}

std::unique_ptr<TIWXMLTag> TQorCustomPopupMenu::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return AsyncControlTag(AContext, "TQORCUSTOMPOPUPMENU");
}

// A disabled menu ignores the posted value, and so does a value for which ClickableItem returns
// null.
void TQorCustomPopupMenu::Submit(const std::string& AValue) {
    if (!Enabled()) return;
    TMenuItem* item = ClickableItem(AValue);
    if (item && item->OnClick) item->OnClick(*item);
}

// ---------------------------------------------------------------------------
// TQorPopupMenuButton

TQorPopupMenuButton::TQorPopupMenuButton() {
    buttonFont_.SetFontName("Arial");
    buttonFont_.SetSize(10);
    buttonFont_.SetColor(clBlack);
    // Attached after the defaults are set, so those three calls can't reach Invalidate through it.
    buttonFont_.OnChange = [this] { Invalidate(); };
}

void TQorPopupMenuButton::SetCaption(std::string v) {
    if (caption_ == v) return;
    caption_ = std::move(v);
    Invalidate();
}

void TQorPopupMenuButton::SetButtonFont(const TIWFont& v) {
    buttonFont_.Assign(v);
    Invalidate();
}

void TQorPopupMenuButton::SetButtonColor(TColor v) {
    buttonColor_ = v;
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TQorPopupMenuButton::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    const std::string style = RenderCustomHTML(AContext);

    auto div = NewMenuDiv();
    TIWHTMLTag* button = div->Contents().AddTag("INPUT");
    button->AddStringParam("type", "button");
    button->AddStringParam("value", caption_);
    button->AddStringParam("id", "button" + n);
    // The shared properties and this menu's array are loaded before opening, as several menus may
    // share a page. The last argument must match the "_1" name given to popupMenuLabel in
    // RenderCustomHTML.
    const std::string show = "p_setPropsTier(" + n + "arProp); p_setProperties(" + n + "array, '" + n +
                             "');popupShowMenu(1, event, 'Left', '" + n + "_1');";
    button->AddStringParam("onclick", show);
    // Set to open on hover, the pointer's arrival opens it too, and its
    // leaving closes it unless the pointer goes on into the menu.
    if (Open() == moHover) {
        button->AddStringParam("onmouseover", show);
        button->AddStringParam("onmouseout", "p_menuOut();");
    }
    // Marks the button as the menu's opener for the keys and for presses
    // elsewhere, which close the menu.
    button->AddStringParam("data-qvopopup", "1");
    button->AddStringParam("aria-haspopup", "true");
    // Sizes carry their unit, which a page in standards mode needs.
    std::string buttonStyle = "width:" + std::to_string(Width()) + "px;";
    // With clNone no background is written, which leaves the browser's own button colour.
    if (buttonColor_ != clNone) buttonStyle += "background-color: " + menutext::Color(buttonColor_) + ";";
    buttonStyle += "; height:" + std::to_string(Height()) + "px;" + FontText(buttonFont_, "pt");
    button->AddStringParam("style", buttonStyle);
    div->Contents().AddText(style);
    TIWHTMLTag* script = div->Contents().AddTag("SCRIPT");
    script->Contents().AddText(MenuScript(AContext));
    AddHiddenInput(*div);
    return div;
}

}  // namespace qor
