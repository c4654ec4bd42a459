#pragma once
// What the side navigation bar and the exchange bar share as controls: the
// bar's colours, border, background picture and image list, its panels,
// the active panel and selected item, the item-click events (by submit or
// callback), and the parts of their rendering and posted state that are
// the same. Each bar keeps its own panel events, script and markup.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/navigation/NavBarCollections.h"
#include "controls/navigation/NavBarText.h"
#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"
#include "platform/web/IWImageList.h"

namespace qor {

template <class TPanels>
class TNavBar : public TIWControl {
public:
    using TItemEvent = std::function<void(TIWComponent& Sender, int PanelIndex, int ItemIndex)>;
    using TIWAsyncItemEvent =
        std::function<void(TIWControl& Sender, TStringList& EventParams, int PanelIndex, int ItemIndex)>;

    // Collection index of the active panel.
    int ActivePanel() const { return activePanel_; }
    // Index of the selected item within the active panel.
    int SelectedItem() const { return selectedItem_; }
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor v) {
        backColor_ = v;
        Invalidate();
    }
    TColor BackColorTo() const { return backColorTo_; }
    void SetBackColorTo(TColor v) {
        backColorTo_ = v;
        Invalidate();
    }
    TQorPicture& BackgroundImage() { return backgroundImage_; }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) {
        borderColor_ = v;
        Invalidate();
    }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v) {
        borderWidth_ = v;
        Invalidate();
    }
    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor v) {
        foreColor_ = v;
        Invalidate();
    }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* v) {
        images_ = v;
        Invalidate();
    }
    TPanels& Panels() { return panels_; }
    const TPanels& Panels() const { return panels_; }

    TItemEvent OnItemClick;
    TIWAsyncItemEvent OnAsyncItemClick;

    // A component leaves the page: panels that host it and the image list
    // reference drop it.
    void Notification(const TIWComponent& component) {
        for (auto& p : panels_)
            if (p.Control() == &component) p.SetControl(nullptr);
        if (images_ == &component) images_ = nullptr;
    }

protected:
    TNavBar(int selectedItem, TColor backColor, TColor backColorTo)
        : selectedItem_(selectedItem), backColor_(backColor), backColorTo_(backColorTo) {
        SetWidth(220);
        SetHeight(360);
        panels_.OnUpdate = [this](TCollectionItem*) { Invalidate(); };
    }

    // The item callback, registered when its event is assigned: the code
    // that starts it ("" when not assigned).
    std::string ItemClickCallback(TIWBaseHTMLComponentContext& AContext) {
        if (!OnAsyncItemClick) return {};
        RegisterAsync(AContext, "DoAsyncItemClick", [this](TStringList& params) {
            if (OnAsyncItemClick) OnAsyncItemClick(*this, params, activePanel_, selectedItem_);
        });
        return AsyncCall("onItemClick", "DoAsyncItemClick") + "\r";
    }

    // An item command fires OnItemClick for an item that exists.
    void SubmitItem(std::string_view command) {
        int panel = -1, item = -1;
        if (!navbartext::ItemCommand(command, panel, item)) return;
        if (panel < 0 || panel >= panels_.Count() || item < 0 || item >= panels_[panel].Items().Count()) return;
        if (OnItemClick) OnItemClick(*this, panel, item);
    }

    // The posted row flags: per panel a "#"-terminated part, in it per item
    // a ","-terminated entry; non-empty entries go to `set`.
    template <class F>
    void ReadItemFlags(std::string& rest, F&& set) {
        std::string part, entry;
        for (int i = 0; i < panels_.Count() && navbartext::TakeField(rest, '#', part); ++i) {
            auto& items = panels_[i].Items();
            for (int j = 0; j < items.Count() && navbartext::TakeField(part, ',', entry); ++j)
                if (!entry.empty()) set(items[j], entry == "1");
        }
    }

    // The bar's text in a DIV with the state field the script fills.
    std::unique_ptr<TIWHTMLTag> BarTag(const std::string& text) const {
        const std::string& n = HTMLName();
        auto div = TIWHTMLTag::CreateTag("DIV");
        div->Contents().AddText(text);
        auto input = TIWHTMLTag::CreateTag("INPUT");
        input->AddStringParam("type", "hidden");
        input->AddStringParam("name", n);
        input->AddStringParam("id", n + "_INPUT");
        div->Contents().AddTagAsObject(std::move(input));
        return div;
    }

    std::unique_ptr<TIWXMLTag> AsyncTag(TIWBaseHTMLComponentContext& AContext, std::string_view type) {
        auto tag = TIWXMLTag::CreateTag("control");
        tag->AddStringParam("id", HTMLName());
        tag->AddStringParam("type", std::string(type));
        RenderAsyncCommonProperties(AContext, *tag, acpAll);
        return tag;
    }

    int activePanel_ = 0;
    int selectedItem_;
    TColor backColor_, backColorTo_;
    TQorGradientDirection backDirection_ = gdVertical;
    TQorPicture backgroundImage_;
    TColor borderColor_ = clNone;
    int borderWidth_ = 0;
    TColor foreColor_ = RGB(0x1E, 0x58, 0xC7);
    TImageList* images_ = nullptr;
    TPanels panels_;
};

}  // namespace qor
