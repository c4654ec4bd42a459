/*
 * Renders a strip of dataset navigation images and carries out the click on one of them. Each
 * visible button becomes an IMG whose picture and click script depend on the state of the linked
 * dataset. A click comes back to Submit as the button's name, is checked against the same
 * ButtonEnabled rule that rendering used, and then goes through DoAction to the dataset before the
 * matching event fires. The button names tie these steps together, serving as image names, element
 * id suffixes and submit parameters.
 */
#include "platform/web/IWDBNavigator.h"

#include <algorithm>
#include <mutex>

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServer.h"

namespace qor {

namespace {

// Indexed by TNavigateBtn, so the order must match that enum; it is also the order on the page.
// Changing a string changes the image URLs and the parameter that Submit expects.
constexpr std::string_view kButtonNames[kNavigateButtonCount] = {"First",  "Prior", "Next", "Last",   "Insert",
                                                                 "Delete", "Edit",  "Post", "Cancel", "Refresh"};

// Image sizes are clamped so that a page cannot ask for absurd markup.
constexpr int kMaxButtonImageSide = 1000;

// The images are part of the program from its start.
const bool kImagesRegistered = (RegisterDBNavigatorImages(), true);

}  // namespace

void RegisterDBNavigatorImages() {
    static std::once_flag once;
    // Later calls do nothing. The first one can run during static initialization, where
    // kButtonNames is already usable because it is constexpr. Each button registers two names,
    // such as DBNAV_First and DBNAV_FirstDisabled.
    std::call_once(once, [] {
        for (int i = 0; i < kNavigateButtonCount; ++i) {
            const auto b = static_cast<TNavigateBtn>(i);
            const std::string name = "DBNAV_" + std::string(kButtonNames[i]);
            TIWServer::AddInternalFile(name, TIWDBNavigator::DefaultImageURL(b, false));
            TIWServer::AddInternalFile(name + "Disabled", TIWDBNavigator::DefaultImageURL(b, true));
        }
    });
}

std::string_view TIWDBNavigator::ButtonName(TNavigateBtn b) { return kButtonNames[b]; }

// The match is exact, including case. When it fails b is left unset, so callers must test the
// result before reading it.
bool TIWDBNavigator::ButtonByName(std::string_view name, TNavigateBtn& b) {
    for (int i = 0; i < kNavigateButtonCount; ++i)
        if (kButtonNames[i] == name) {
            b = static_cast<TNavigateBtn>(i);
            return true;
        }
    return false;
}

std::string TIWDBNavigator::DefaultImageURL(TNavigateBtn b, bool disabled) {
    return "/gfx/DBNAV_" + std::string(kButtonNames[b]) + (disabled ? "Disabled.gif" : ".gif");
}

TIWDBNavigator::TIWDBNavigator() {
    (void)kImagesRegistered;
    SetBounds(0, 0, 250, 28);
}

TIWDBNavigator::~TIWDBNavigator() = default;

TDataSource* TIWDBNavigator::DataSource() const { return link_.DataSource(); }

void TIWDBNavigator::SetDataSource(TDataSource* v) {
    link_.SetDataSource(v);
    Invalidate();
}

void TIWDBNavigator::SetVisibleButtons(TNavButtonSet v) {
    // Bits that stand for no button are dropped before the comparison, so they alone cause no new
    // rendering.
    v &= kAllNavButtons;
    if (v == visibleButtons_) return;
    visibleButtons_ = v;
    Invalidate();
}

void TIWDBNavigator::SetOrientation(TIWOrientation v) {
    if (v == orientation_) return;
    orientation_ = v;
    Invalidate();
}

void TIWDBNavigator::SetImageWidth(int v) {
    // Clamped before comparing: asking for 5000 when the width is already 1000 changes nothing and
    // does not invalidate.
    v = std::clamp(v, 0, kMaxButtonImageSide);
    if (v == imageWidth_) return;
    imageWidth_ = v;
    Invalidate();
}

void TIWDBNavigator::SetImageHeight(int v) {
    v = std::clamp(v, 0, kMaxButtonImageSide);
    if (v == imageHeight_) return;
    imageHeight_ = v;
    Invalidate();
}

bool TIWDBNavigator::ButtonEnabled(TNavigateBtn b) const {
    // Must stay ahead of the dereference of DataSet() below.
    if (!link_.Active()) return false;
    const TDataSet& ds = *link_.DataSet();
    const bool editing = ds.State() == dsEdit || ds.State() == dsInsert;
    // Either the dataset or the link can forbid changes; moving and refreshing do not depend on
    // this.
    const bool canModify = ds.CanModify() && !link_.ReadOnly();
    switch (b) {
        case nbFirst:
        case nbPrior:
            return !ds.Bof();
        case nbNext:
        case nbLast:
            return !ds.Eof();
        case nbInsert:
            return canModify && !editing;
        case nbEdit:
            return canModify && !editing;
        case nbDelete:
            // Unlike Insert, Delete needs an existing record, so an empty dataset offers Insert
            // alone of the two.
            return canModify && !editing && !ds.IsEmpty();
        case nbRefresh:
            return !editing;
        case nbPost:
        case nbCancel:
            return canModify && editing;
    }
    return false;
}

std::string TIWDBNavigator::ButtonImageURL(TNavigateBtn b) const {
    // Disabling the navigator as a whole shows the disabled picture on every button, whatever the
    // dataset allows. A button without a custom image for that state falls back to the built-in
    // one.
    const bool enabled = ButtonEnabled(b) && Enabled();
    const std::string& custom = enabled ? customImages_.Enabled(b).URL() : customImages_.Disabled(b).URL();
    return custom.empty() ? DefaultImageURL(b, !enabled) : custom;
}

// Used by both the full and the asynchronous rendering, so the two produce the same markup.
std::string TIWDBNavigator::ButtonsHTML() const {
    std::string html;
    const std::string& n = HTMLName();
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        const auto b = static_cast<TNavigateBtn>(i);
        if (!(visibleButtons_ & NavButton(b))) continue;
        const bool enabled = ButtonEnabled(b) && Enabled();
        auto img = TIWHTMLTag::CreateTag("IMG");
        img->AddStringParam("id", n + "_" + std::string(kButtonNames[i]));
        img->AddStringParam("src", ButtonImageURL(b));
        img->AddIntegerParam("width", imageWidth_);
        img->AddIntegerParam("height", imageHeight_);
        img->AddStringParam("alt", kButtonNames[i]);
        img->AddStringParam("title", kButtonNames[i]);
        img->AddIntegerParam("border", 0);
        // A disabled button stays a plain picture, with no click script and no place in the Tab
        // order.
        if (enabled) {
            img->AddStringParam("style", "cursor:pointer;");
            img->AddStringParam("onclick", SubmitCallConfirm(kButtonNames[i], false, confirmations_.Text(b)));
            // A button for the keyboard too: reached with Tab, pressed with
            // Enter or Space (without Space scrolling the page).
            img->AddIntegerParam("tabindex", 0);
            img->AddStringParam("role", "button");
            // Goes through click() so that the keyboard runs the same onclick, confirmation
            // included. The repeat test keeps a held key from submitting again and again.
            img->AddStringParam("onkeydown",
                                "if(event.key==='Enter'||event.key===' '){event.preventDefault();"
                                "if(!event.repeat)this.click();}");
        }
        html += img->Render();
        if (orientation_ == orVertical) html += "<br>";
    }
    return html;
}

std::unique_ptr<TIWHTMLTag> TIWDBNavigator::RenderHTML(TIWBaseHTMLComponentContext&) {
    auto tag = TIWHTMLTag::CreateTag("DIV");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("class", Css());
    tag->Contents().AddText(ButtonsHTML());
    return tag;
}

std::unique_ptr<TIWXMLTag> TIWDBNavigator::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TIWDBNAVIGATOR");
    // All buttons are sent again, since a single move can change several: reaching the last record
    // may disable Next and Last while enabling First and Prior.
    AddAsyncHTML(*tag, ButtonsHTML());
    return tag;
}

const TIWNotifyEvent& TIWDBNavigator::EventOf(TNavigateBtn b) const {
    // Listed in TNavigateBtn order, as b is the index.
    const TIWNotifyEvent* events[kNavigateButtonCount] = {&OnFirst,  &OnPrior, &OnNext, &OnLast,   &OnInsert,
                                                          &OnDelete, &OnEdit,  &OnPost, &OnCancel, &OnRefresh};
    return *events[b];
}

// Requires an active link, which Submit checks. The first switch settles an edit in progress and
// the second performs the action, so if Post raises, the move does not happen and the record stays
// current.
void TIWDBNavigator::DoAction(TNavigateBtn b) {
    TDataSet& ds = *link_.DataSet();
    const bool editing = ds.State() == dsEdit || ds.State() == dsInsert;
    switch (b) {
        case nbFirst:
        case nbPrior:
        case nbNext:
        case nbLast:
        case nbEdit:
        case nbInsert:
            // Moving off a record under edit saves it: Next in dsEdit posts first, then steps.
            if (editing) ds.Post();
            break;
        case nbDelete:
        case nbRefresh:
            // Pending changes are discarded here rather than saved, as the record is about to be
            // removed or read again.
            if (editing) ds.Cancel();
            break;
        // Post and Cancel end the edit themselves in the second switch, so nothing may settle it
        // before them.
        default:
            break;
    }
    switch (b) {
        case nbFirst:
            ds.First();
            break;
        case nbPrior:
            ds.Prior();
            break;
        case nbNext:
            ds.Next();
            break;
        case nbLast:
            ds.Last();
            break;
        case nbInsert:
            ds.Insert();
            break;
        case nbDelete:
            ds.Delete();
            break;
        case nbEdit:
            ds.Edit();
            break;
        case nbPost:
            ds.Post();
            break;
        case nbCancel:
            ds.Cancel();
            break;
        case nbRefresh:
            ds.Refresh();
            break;
    }
}

void TIWDBNavigator::Submit(const std::string& AValue) {
    lastAction_ = AValue;
    // Comes before the checks, so a click that is refused still marks the buttons for redrawing in
    // their current state.
    Invalidate();
    TNavigateBtn b;
    if (!ButtonByName(AValue, b) || !CanFire() || !link_.Active()) return;
    // A forged submit cannot click what the page does not offer.
    if (!(visibleButtons_ & NavButton(b)) || !ButtonEnabled(b)) return;
    DoAction(b);
    // Fires after the action, so the handler sees the dataset already moved or changed; an action
    // that raises skips it.
    if (const TIWNotifyEvent& ev = EventOf(b)) ev(*this);
}

}  // namespace qor
