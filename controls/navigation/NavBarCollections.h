#pragma once
// What the side navigation bar and the exchange bar share below the bar
// itself: the picture reference, the item picture box, and the common part
// of their items, panels and collections (captions, glyphs, links, scripts,
// hosted controls). Each bar derives its own classes and keeps what only it
// has (open flags, positions, row flags, colours).
#include <string>
#include <utility>

#include "platform/rtl/Classes.h"

namespace qor {

class TImageList;
class TIWControl;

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

struct TSideNavBarItemImageMargin {
    int Top = 2, Right = 2, Bottom = 2, Left = 2;
};
struct TSideNavBarItemImageSize {
    int Height = 16, Width = 16;
};

// A change reaches the bar through the collections. The side bar reports a
// setter only when the value changes, the exchange bar every assignment.
enum class TNavBarNotify { OnChange, Always };

class TNavBarItem : public TCollectionItem {
public:
    std::string DisplayName() const override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) { Set(caption_, std::move(v)); }
    TQorPicture& Glyph() { return glyph_; }
    const TQorPicture& Glyph() const { return glyph_; }
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string v) { Set(hint_, std::move(v)); }
    bool IsDivider() const { return isDivider_; }
    void SetIsDivider(bool v) { Set(isDivider_, v); }
    int Level() const { return level_; }
    void SetLevel(int v) { Set(level_, v); }
    const std::string& Link() const { return link_; }
    void SetLink(std::string v) { Set(link_, std::move(v)); }
    const std::string& Script() const { return script_; }
    void SetScript(std::string v) { Set(script_, std::move(v)); }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }
    const std::string& Target() const { return target_; }
    void SetTarget(std::string v) { Set(target_, std::move(v)); }

protected:
    explicit TNavBarItem(TNavBarNotify notify) : notify_(notify) {}
    // Copies the shared properties (no notification).
    void AssignItem(const TNavBarItem& s);
    template <class T, class V>
    void Set(T& field, V&& v) {
        if (notify_ == TNavBarNotify::OnChange && field == v) return;
        field = std::forward<V>(v);
        Changed();
    }

private:
    TNavBarNotify notify_;
    std::string caption_;
    TQorPicture glyph_;
    std::string hint_;
    bool isDivider_ = false;
    int level_ = 0;
    std::string link_, script_;
    int tag_ = 0;
    std::string target_;
};

// New items are captioned "Item " and their index.
template <class TItem>
class TNavBarItems : public TOwnedCollection<TItem> {
public:
    explicit TNavBarItems(TPersistent* owner = nullptr) : TOwnedCollection<TItem>(owner) {}
    TItem& Add() {
        TItem& item = TOwnedCollection<TItem>::Add();
        item.SetCaption("Item " + std::to_string(item.Index()));
        return item;
    }
};

// A panel: a button with a glyph and caption over its items; a change of an
// item is a change of the panel.
template <class TItems>
class TNavBarPanel : public TCollectionItem {
public:
    std::string DisplayName() const override { return caption_.empty() ? "Panel" + std::to_string(Index()) : caption_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) { Set(caption_, std::move(v)); }
    // A web control of the page shown over the panel's items; not owned.
    TIWControl* Control() const { return control_; }
    void SetControl(TIWControl* v) { Set(control_, v); }
    TQorPicture& Glyph() { return glyph_; }
    const TQorPicture& Glyph() const { return glyph_; }
    TItems& Items() { return items_; }
    const TItems& Items() const { return items_; }
    const std::string& Script() const { return script_; }
    void SetScript(std::string v) { Set(script_, std::move(v)); }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

protected:
    explicit TNavBarPanel(TNavBarNotify notify) : notify_(notify) {
        items_.OnUpdate = [this](TCollectionItem*) { Changed(); };
    }
    // Copies the shared properties, the items through their collection.
    void AssignPanel(const TNavBarPanel& s) {
        caption_ = s.caption_;
        control_ = s.control_;
        glyph_.Assign(s.glyph_);
        items_.Assign(s.items_);
        script_ = s.script_;
        tag_ = s.tag_;
    }
    template <class T, class V>
    void Set(T& field, V&& v) {
        if (notify_ == TNavBarNotify::OnChange && field == v) return;
        field = std::forward<V>(v);
        Changed();
    }

private:
    TNavBarNotify notify_;
    std::string caption_;
    TIWControl* control_ = nullptr;
    TQorPicture glyph_;
    TItems items_;
    std::string script_;
    int tag_ = 0;
};

// New panels are captioned "Panel " and their index.
template <class TPanel>
class TNavBarPanels : public TOwnedCollection<TPanel> {
public:
    explicit TNavBarPanels(TPersistent* owner = nullptr) : TOwnedCollection<TPanel>(owner) {}
    TPanel& Add() {
        TPanel& panel = TOwnedCollection<TPanel>::Add();
        panel.SetCaption("Panel " + std::to_string(panel.Index()));
        return panel;
    }
};

}  // namespace qor
