/*
 * Keeps the menu tree in step: each item owns its sub-items and points back at its parent, and
 * lookups climb those parent links to the root, where a TMenu has stored itself.
 */
#include "platform/web/Menus.h"

#include "platform/rtl/Classes.h"
#include "platform/web/IWImageList.h"

namespace qor {

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return items_[static_cast<std::size_t>(index)].get();
}

TMenuItem* TMenuItem::Add(std::string caption) { return Insert(Count(), std::move(caption)); }

TMenuItem* TMenuItem::Insert(int index, std::string caption) {
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    auto item = std::make_unique<TMenuItem>();
    item->parent_ = this;
    item->caption_ = std::move(caption);
    TMenuItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    return raw;
}

void TMenuItem::Delete(int index) {
    // Called for its range check alone: an index equal to Count, which Insert accepts, raises here
    // before erase could see it.
    Items(index);
    items_.erase(items_.begin() + index);
}

int TMenuItem::MenuIndex() const {
    if (!parent_) return -1;
    for (int i = 0; i < parent_->Count(); ++i)
        if (parent_->items_[static_cast<std::size_t>(i)].get() == this) return i;
    return -1;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    // Just a TMenu's own root has menu_ set, so a loose tree answers nullptr.
    return root->menu_;
}

void TMenuItem::Click() {
    if (autoCheck_) checked_ = !checked_;
    if (OnClick) OnClick(*this);
}

TMenu::TMenu() { items_.menu_ = this; }

void TPopupMenu::Popup(int X, int Y) {
    popupX_ = X;
    popupY_ = Y;
    if (OnPopup) OnPopup(*this);
}

void TMenu::Notification(const TIWComponent* component) {
    // The image list is not owned, so the pointer is dropped before it can dangle.
    if (component && component == images_) images_ = nullptr;
}

}  // namespace qor
