#pragma once
// The asynchronous data-set navigator: the data-set navigator's buttons,
// drawn in the browser by a small page script, that act by callbacks (or,
// button by button, by full submits), followed by any number of custom
// buttons.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/IWDBNavigator.h"

namespace qor {

class TStringList;

enum TQorButtonType { btImageButton, btImage };

// Per standard button: whether it acts by a callback (true) or a submit.
class TIWDBAsyncNavActions {
public:
    TIWDBAsyncNavActions() { FAsync.fill(true); }
    bool Async(TNavigateBtn B) const { return FAsync[B]; }
    void SetAsync(TNavigateBtn B, bool Value) { FAsync[B] = Value; }
    void Assign(const TIWDBAsyncNavActions& Source) { FAsync = Source.FAsync; }

private:
    std::array<bool, kNavigateButtonCount> FAsync{};
};

// One text per standard button (hints, captions).
class TIWDBAsyncNavTexts {
public:
    const std::string& Text(TNavigateBtn B) const { return FTexts[B]; }
    void SetText(TNavigateBtn B, std::string Value) { FTexts[B] = std::move(Value); }
    void Assign(const TIWDBAsyncNavTexts& Source) { FTexts = Source.FTexts; }

protected:
    std::array<std::string, kNavigateButtonCount> FTexts;
};

// Tool tips: the button names unless set.
class TIWDBAsyncNavHints : public TIWDBAsyncNavTexts {
public:
    TIWDBAsyncNavHints();
};
// Texts under the images in button mode: empty unless set.
class TIWDBAsyncNavCaptions : public TIWDBAsyncNavTexts {};

class TIWNavCustomButtons;

// A button after the standard ones; its action name is "Custom" and its
// index.
class TIWNavCustomButton {
public:
    explicit TIWNavCustomButton(TIWNavCustomButtons* Collection) : FCollection(Collection) {}

    bool AsyncAction() const { return FAsyncAction; }
    void SetAsyncAction(bool Value) { Change(FAsyncAction, Value); }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string Value) { Change(FCaption, std::move(Value)); }
    const std::string& Confirmation() const { return FConfirmation; }
    void SetConfirmation(std::string Value) { Change(FConfirmation, std::move(Value)); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { Change(FEnabled, Value); }
    const std::string& Hint() const { return FHint; }
    void SetHint(std::string Value) { Change(FHint, std::move(Value)); }
    // Only the URLs are used; a change of them reaches the page with the
    // next full render.
    TIWFileReference& Image() { return FImage; }
    const TIWFileReference& Image() const { return FImage; }
    TIWFileReference& ImageDisabled() { return FImageDisabled; }
    const TIWFileReference& ImageDisabled() const { return FImageDisabled; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { Change(FTag, Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { Change(FVisible, Value); }

    int Index() const;
    // Caption, or "CustomButton" and the index when that is empty.
    std::string DisplayName() const;
    void Assign(const TIWNavCustomButton& Source);

private:
    template <class T, class V>
    void Change(T& Field, V&& Value) {
        Field = std::forward<V>(Value);
        Changed();
    }
    void Changed();

    TIWNavCustomButtons* FCollection;
    bool FAsyncAction = true;
    std::string FCaption, FConfirmation, FHint;
    bool FEnabled = true;
    TIWFileReference FImage, FImageDisabled;
    int FTag = 0;
    bool FVisible = true;
};

// The custom buttons; any change invalidates the navigator.
class TIWNavCustomButtons {
public:
    explicit TIWNavCustomButtons(std::function<void()> OnChange) : FOnChange(std::move(OnChange)) {}

    TIWNavCustomButton& Add();
    // A new button at Index (0 to Count()).
    TIWNavCustomButton& Insert(int Index);
    void Delete(int Index);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TIWNavCustomButton& Items(int Index) { return *FItems.at(static_cast<std::size_t>(Index)); }
    const TIWNavCustomButton& Items(int Index) const { return *FItems.at(static_cast<std::size_t>(Index)); }
    int IndexOf(const TIWNavCustomButton* Item) const;
    void Changed() {
        if (FOnChange) FOnChange();
    }

private:
    std::vector<std::unique_ptr<TIWNavCustomButton>> FItems;
    std::function<void()> FOnChange;
};

using TIWAsyncCustomButtonClickEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, int Index)>;
using TIWCustomButtonClickEvent = std::function<void(TIWControl& ASender, int Index)>;

class TQorDBAsyncNavigator : public TIWDBNavigator {
public:
    TQorDBAsyncNavigator();
    ~TQorDBAsyncNavigator() override;

    TIWDBAsyncNavActions& AsyncActions() { return FAsyncActions; }
    TIWDBAsyncNavHints& Hints() { return FHints; }
    TIWDBAsyncNavCaptions& Captions() { return FCaptions; }
    TIWNavCustomButtons& CustomButtons() { return FCustomButtons; }
    const TIWNavCustomButtons& CustomButtons() const { return FCustomButtons; }
    TQorButtonType ButtonType() const { return FButtonType; }
    void SetButtonType(TQorButtonType Value);
    // Right and bottom margin of bare images, in pixels (0 to 100).
    int ImageMargin() const { return FImageMargin; }
    void SetImageMargin(int Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);

    // The custom button the last posted value or submit named; -1 for none.
    int CustomButtonIndex() const { return FCustomIndex; }

    // Fired after the callback's action.
    TIWAsyncEvent OnAsyncFirst, OnAsyncPrior, OnAsyncNext, OnAsyncLast, OnAsyncEdit, OnAsyncInsert, OnAsyncDelete,
        OnAsyncPost, OnAsyncCancel, OnAsyncRefresh;
    TIWAsyncCustomButtonClickEvent OnAsyncCustomButtonClick;
    TIWCustomButtonClickEvent OnCustomButtonClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // The hidden input: the last clicked action.
    void SetValue(const std::string& AValue) override;
    // A standard button name or "Custom" and an index. Buttons that are
    // hidden or disabled do nothing.
    void Submit(const std::string& AValue) override;
    // The design view (design-view tool only).
    void IWPaint() override;

    // The callback of a standard button: runs its action on the open data
    // set (a record being edited is posted before moving, editing and
    // inserting, cancelled before deleting and refreshing) and fires its
    // event. A hidden or disabled button does nothing, whoever asks.
    void DoOnAsyncAction(TNavigateBtn B, TStringList& EventParams);
    void DoOnAsyncCustomButtonClick(TStringList& EventParams);

    // -1 unless Action is "Custom" followed by the index of a custom
    // button; "Custom" followed by no number raises.
    int CustomIndexOf(const std::string& Action) const;
    // Whether the button is enabled in the data set's state: as the data-set
    // navigator's buttons, and besides, First and Prior not on the first
    // record, Next and Last not on the last one, however the cursor got
    // there.
    bool NavButtonEnabled(TNavigateBtn B) const;
    // Whether the page offers the button (visible and enabled) now.
    bool ButtonUsable(TNavigateBtn B) const;
    bool CustomButtonUsable(int Index) const;

private:
    const TIWAsyncEvent& AsyncEventOf(TNavigateBtn B) const;
    // The start-up lines that draw every button, in page order.
    std::string ButtonLines() const;
    std::string PageScript() const;
    std::string ClickScript(TNavigateBtn B) const;

    TIWDBAsyncNavActions FAsyncActions;
    TIWDBAsyncNavHints FHints;
    TIWDBAsyncNavCaptions FCaptions;
    TIWNavCustomButtons FCustomButtons;
    TQorButtonType FButtonType = btImageButton;
    int FImageMargin = 5;
    bool FShowHint = true;
    int FCustomIndex = -1;
};

}  // namespace qor
