#pragma once
// Menus of the component library: a tree of items with captions, pictures
// from an image list, shortcuts, check marks and sub-items, held by a main
// menu or a popup menu component of a form. The web menus show them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/IWControl.h"

namespace qor {

class TImageList;
class TMenu;

// A key code in the low byte, the modifier flags above it; 0 for none.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// The caption that draws an item as a separator line.
inline constexpr std::string_view cLineCaption = "-";

class TMenuItem {
public:
    TMenuItem() = default;
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) { caption_ = std::move(v); }
    // The item's name, by which client scripts are attached to it.
    const std::string& Name() const { return name_; }
    void SetName(std::string v) { name_ = std::move(v); }
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    // A click toggles Checked before OnClick runs.
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    // Index into the menu's image list; -1 for none.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v) { shortCut_ = v; }
    std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t v) { tag_ = v; }

    // A separator line.
    bool IsLine() const { return caption_ == cLineCaption; }

    // The sub-items, owned by this item.
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError outside 0 to Count - 1.
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    // A new sub-item at the end, or at index (0 to Count; EListError outside).
    TMenuItem* Add(std::string caption = {});
    TMenuItem* Insert(int index, std::string caption = {});
    void Delete(int index);
    void Clear() { items_.clear(); }

    // The item this one is a sub-item of; nullptr for a menu's root.
    TMenuItem* Parent() const { return parent_; }
    // Position among the parent's sub-items; -1 for a root.
    int MenuIndex() const;
    // The menu whose tree holds the item; nullptr for a loose item.
    TMenu* GetParentMenu() const;

    // What a click on the item does: AutoCheck, then OnClick.
    void Click();
    std::function<void(TMenuItem& Sender)> OnClick;

private:
    friend class TMenu;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;
    std::vector<std::unique_ptr<TMenuItem>> items_;
    std::string caption_;
    std::string name_;
    bool checked_ = false;
    bool autoCheck_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
    std::intptr_t tag_ = 0;
};

// A menu component of a form: the root item, whose sub-items are the
// menu's top-level items, and the image list their pictures come from.
class TMenu : public TIWComponent {
public:
    TMenu();

    TMenuItem& Items() { return items_; }
    const TMenuItem& Items() const { return items_; }
    // Not owned.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* v) { images_ = v; }

    // The owner calls it when a component goes away.
    void Notification(const TIWComponent* component);

private:
    TMenuItem items_;
    TImageList* images_ = nullptr;
};

// The menu bar of a form.
class TMainMenu : public TMenu {};
// A menu shown on demand.
class TPopupMenu : public TMenu {
public:
    // Asks for the menu at a point of the screen: the point is kept and
    // OnPopup fires. The server draws nothing; a holder that shows the
    // menu on a screen answers the event.
    void Popup(int X, int Y);
    // The point of the last Popup.
    int PopupX() const { return popupX_; }
    int PopupY() const { return popupY_; }
    std::function<void(TPopupMenu& Sender)> OnPopup;

private:
    int popupX_ = 0, popupY_ = 0;
};

}  // namespace qor
