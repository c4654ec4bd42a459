#pragma once
// The popup menu: a push button in the page that opens a platform menu as a
// client-side popup menu beside itself. Its submenus, settings and item
// lookup follow the main menu; its script functions carry the prefix "p_".
// A click on an item posts the item's path, as a full submit that runs the
// item's OnClick or as a callback (OnAsyncMenuClick).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/navigation/MenuBase.h"

namespace qor {

namespace popup {
// The popup's own order: vertical first.
enum class TQorGradientDirection : std::uint8_t { gdVertical, gdHorizontal };
}  // namespace popup

class TQorCustomPopupMenu : public TQorMenuControl {
public:
    TQorCustomPopupMenu();

    popup::TQorGradientDirection HoverGradientDirection() const { return hoverDirection_; }
    void SetHoverGradientDirection(popup::TQorGradientDirection v) { hoverDirection_ = v; }

    // The style block. Also starts the render: the script files, the
    // session cache URL and the settings and bar script (Javascript).
    std::string RenderCustomHTML(TIWBaseHTMLComponentContext& AContext);
    // The settings and bar script of the current render ("" without a menu
    // with items).
    const std::string& Javascript() const { return javascript_; }

    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // An item id without the root level: a clickable item's OnClick runs;
    // the check mark is left alone. Any other id does nothing.
    void Submit(const std::string& AValue) override;

    // The 25 entries of the settings array the client script reads.
    std::vector<std::string> SettingsArray(bool ie) const;

protected:
    // The content of the menu's SCRIPT element: tier array, Javascript,
    // submenus and the submit function.
    std::string MenuScript(TIWBaseHTMLComponentContext& AContext);

private:
    popup::TQorGradientDirection hoverDirection_ = popup::TQorGradientDirection::gdHorizontal;
    std::string javascript_;
};

class TQorPopupMenuButton : public TQorCustomPopupMenu {
public:
    TQorPopupMenuButton();

    // The button's text.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v);
    TIWFont& ButtonFont() { return buttonFont_; }
    void SetButtonFont(const TIWFont& v);
    TColor ButtonColor() const { return buttonColor_; }
    void SetButtonColor(TColor v);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    void IWPaint() override;

private:
    std::string caption_;
    TIWFont buttonFont_;
    TColor buttonColor_ = clBtnFace;
};

}  // namespace qor
