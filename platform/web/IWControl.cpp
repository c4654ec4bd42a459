/*
 * Holds the base machinery of the web controls: font markup, script hooks, component ownership,
 * the parent tree with its layout, and the calls that link browser events to server handlers.
 * Ownership and parenthood are separate: the owner frees a component, while the parent lists and
 * places a control without owning it. A control's HTML name is built on demand from its own name
 * and its owning frame, then cached until a name or parent change clears it. Browser calls and
 * registered callbacks both use that name, so the two sides meet.
 */
#include "platform/web/IWControl.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

// ---------------------------------------------------------------------------
// TIWFont

void TIWFont::Assign(const TIWFont& s) {
    if (&s == this) return;
    color_ = s.color_;
    fontName_ = s.fontName_;
    fontFamily_ = s.fontFamily_;
    size_ = s.size_;
    bold_ = s.bold_;
    italic_ = s.italic_;
    underline_ = s.underline_;
    strikeOut_ = s.strikeOut_;
    enabled_ = s.enabled_;
    // OnChange itself is not copied, so the target keeps its own listener, which is told even when
    // no value differs.
    if (OnChange) OnChange();
}

std::string TIWFont::FontToStringStyle(TIWBrowser) const {
    std::string s;
    if (!enabled_) return s;
    // fontFamily_ wins over fontName_ when both are set.
    const std::string& family = fontFamily_.empty() ? fontName_ : fontFamily_;
    if (!family.empty()) {
        s += "font-family:";
        s += family;
        s += ';';
    }
    if (size_ > 0) {
        s += "font-size:";
        s += std::to_string(size_);
        s += "pt;";
    }
    const std::string color = ColorToHTML(color_);
    if (!color.empty()) {
        s += "color:";
        s += color;
        s += ';';
    }
    if (bold_) s += "font-weight:bold;";
    if (italic_) s += "font-style:italic;";
    if (underline_ || strikeOut_) {
        // One declaration carries both values, because a second text-decoration would replace the
        // first.
        s += "text-decoration:";
        if (underline_) s += "underline";
        if (underline_ && strikeOut_) s += ' ';
        if (strikeOut_) s += "line-through";
        s += ';';
    }
    return s;
}

// Unlike FontToStringStyle, this does not consult enabled_. The contents go in as markup, so plain
// text has to be escaped beforehand.
std::unique_ptr<TIWHTMLTag> TIWFont::FontToStringTag(std::string_view rawContents) const {
    auto tag = TIWHTMLTag::CreateTag("FONT");
    const std::string& family = fontFamily_.empty() ? fontName_ : fontFamily_;
    tag->AddStringParam("face", family);
    tag->AddStringParam("color", ColorToHTML(color_));
    std::string style;
    if (size_ > 0) style += "font-size:" + std::to_string(size_) + "pt;";
    if (bold_) style += "font-weight:bold;";
    if (italic_) style += "font-style:italic;";
    if (underline_ || strikeOut_) {
        style += "text-decoration:";
        if (underline_) style += "underline";
        if (underline_ && strikeOut_) style += ' ';
        if (strikeOut_) style += "line-through";
        style += ';';
    }
    tag->AddStringParam("style", style);
    tag->Contents().AddText(rawContents);
    return tag;
}

// Writes a FONT element straight into out, without building a tag object. Attributes with nothing
// to say are left out, so a font with no settings gives a bare element around the contents.
void TIWFont::AppendFontTag(std::string& out, std::string_view rawContents) const {
    out += "<FONT";
    const std::string& family = fontFamily_.empty() ? fontName_ : fontFamily_;
    if (!family.empty()) {
        out += " face=\"";
        AppendQuotedAttr(out, family);
        out += '"';
    }
    const std::string color = ColorToHTML(color_);
    if (!color.empty()) {
        out += " color=\"";
        AppendQuotedAttr(out, color);
        out += '"';
    }
    if (size_ > 0 || bold_ || italic_ || underline_ || strikeOut_) {
        out += " style=\"";
        if (size_ > 0) {
            char buf[16];
            const auto r = std::to_chars(buf, buf + sizeof buf, size_);
            out += "font-size:";
            // to_chars writes no terminator, so the length comes from the end pointer it returns.
            out.append(buf, static_cast<std::size_t>(r.ptr - buf));
            out += "pt;";
        }
        if (bold_) out += "font-weight:bold;";
        if (italic_) out += "font-style:italic;";
        if (underline_ || strikeOut_) {
            out += "text-decoration:";
            if (underline_) out += "underline";
            if (underline_ && strikeOut_) out += ' ';
            if (strikeOut_) out += "line-through";
            out += ';';
        }
        out += '"';
    }
    out += '>';
    out += rawContents;
    out += "</FONT>";
}

// ---------------------------------------------------------------------------
// TIWScriptEvents

std::string TIWScriptEvents::Lower(std::string_view s) {
    // Storing and looking up both go through this folding, so "onClick" and "ONCLICK" name the
    // same entry. Letters outside A to Z stay as they are.
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

void TIWScriptEvents::HookEvent(std::string_view eventName, std::string_view script) {
    std::string& s = scripts_[Lower(eventName)];
    // Scripts for one event are joined in call order: hooking a() and then b() gives a();b(). Text
    // already ending in a semicolon or line break gets no extra separator.
    if (!s.empty() && s.back() != '\n' && s.back() != '\r' && s.back() != ';') s += ';';
    s += script;
}

std::string TIWScriptEvents::Script(std::string_view eventName) const {
    const auto it = scripts_.find(Lower(eventName));
    return it == scripts_.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------------------
// TIWComponent

TIWComponent::~TIWComponent() {
    // Later components may refer to earlier ones: free in reverse order.
    while (!components_.empty()) components_.pop_back();
}

// Takes ownership and returns a plain pointer that stays valid while the component is owned here;
// null in gives null back. The owner and the list entry are set before ComponentInserted runs, as
// that hook may give the component a parent and HTML names depend on the owner.
TIWComponent* TIWComponent::InsertComponent(std::unique_ptr<TIWComponent> component) {
    TIWComponent* raw = component.get();
    if (!raw) return nullptr;
    raw->owner_ = this;
    components_.push_back(std::move(component));
    ComponentInserted(*raw);
    return raw;
}

void TIWComponent::DestroyComponent(TIWComponent* component) {
    const auto it =
        std::find_if(components_.begin(), components_.end(), [&](const auto& c) { return c.get() == component; });
    if (it == components_.end()) return;
    // Taken out of the list before it dies: its destructor runs at the end of this method, when
    // components_ no longer has an entry for it. A component not owned here is left alone.
    std::unique_ptr<TIWComponent> doomed = std::move(*it);
    components_.erase(it);
}

TIWComponent* TIWComponent::FindComponent(std::string_view name) const {
    // Sizes are compared first because this form of std::equal reads as many characters from the
    // second range as the first one has. The earliest match in insertion order wins; subcomponents
    // are not searched.
    for (const auto& c : components_)
        if (c->Name().size() == name.size() &&
            std::equal(name.begin(), name.end(), c->Name().begin(), [](char a, char b) {
                // tolower is undefined for negative char values, hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return c.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// TIWControl

TIWControl::TIWControl() {
    // The font does not know its control, so this handler passes its changes on.
    font_.OnChange = [this] { Invalidate(); };
}

TIWControl::~TIWControl() {
    // Children are unlinked, not deleted, since their owners free them. This has to happen before
    // the base destructor frees the owned components: a child still pointing here would try to
    // remove itself from a list that no longer exists.
    for (TIWControl* child : controls_) child->parent_ = nullptr;
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TIWControl::SetName(std::string name) {
    TIWComponent::SetName(std::move(name));
    ResetHTMLName();
}

// Clears the cached names of this control and of the controls it owns, level by level; each is
// rebuilt at its next HTMLName call. It is const so that it can work on the const component list.
void TIWControl::ResetHTMLName() const {
    htmlNameValid_ = false;
    // Controls of a frame take part of their name from it.
    for (const auto& c : Components())
        if (auto* ctl = dynamic_cast<const TIWControl*>(c.get())) ctl->ResetHTMLName();
}

void TIWControl::SetParent(TIWControl* parent) {
    // Null is a valid parent and just detaches the control; making a control its own parent is
    // ignored.
    if (parent == parent_ || parent == this) return;
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
    // The name depends on whether the parent is the owning frame, so a move can change it.
    htmlNameValid_ = false;
    Invalidate();
}

void TIWControl::ComponentInserted(TIWComponent& component) {
    // A container becomes the parent of a control inserted into it, unless that control already
    // has one. Components that are not controls are owned without a parent.
    if (!IsContainer()) return;
    if (auto* ctl = dynamic_cast<TIWControl*>(&component); ctl && !ctl->Parent()) ctl->SetParent(this);
}

const std::string& TIWControl::HTMLName() const {
    if (htmlNameValid_) return htmlName_;
    std::string name = Name();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (const auto* frame = dynamic_cast<const TIWFrame*>(Owner())) {
        const std::string& frameName = frame->HTMLName();
        // In a frame FRM, a control Btn is named FRMBTN when the frame is its direct parent and
        // BTNFRM when it sits deeper, say in a region. The frame's own HTML name is used, so
        // nested frames add their parts too.
        name = (Parent() == frame) ? frameName + name : name + frameName;
    }
    htmlName_ = std::move(name);
    htmlNameValid_ = true;
    return htmlName_;
}

void TIWControl::SetBounds(int left, int top, int width, int height) {
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

// Setting the value already held does not invalidate; the setters that follow keep the same rule.
void TIWControl::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Invalidate();
}

void TIWControl::SetEnabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    Invalidate();
}

void TIWControl::SetAlign(TAlign v) {
    if (align_ == v) return;
    align_ = v;
    Invalidate();
}

void TIWControl::SetHint(std::string v) {
    if (hint_ == v) return;
    hint_ = std::move(v);
    Invalidate();
}

void TIWControl::SetCss(std::string v) {
    if (css_ == v) return;
    css_ = std::move(v);
    Invalidate();
}

// Defaults for controls without markup, async reply or posted value; subclasses override what they
// need.
std::unique_ptr<TIWHTMLTag> TIWControl::RenderHTML(TIWBaseHTMLComponentContext&) { return nullptr; }
std::unique_ptr<TIWXMLTag> TIWControl::RenderAsync(TIWBaseHTMLComponentContext&) { return nullptr; }
void TIWControl::SetValue(const std::string&) {}
void TIWControl::Submit(const std::string&) {
    // Enabled is read when the post arrives, so a click on a control disabled since the page was
    // rendered raises nothing.
    if (OnClick && Enabled()) OnClick(*this);
}

// Falls back from the field label to the hint and then to the HTML name.
std::string TIWControl::DisplayName() const {
    if (!fieldLabel_.empty()) return fieldLabel_;
    if (!hint_.empty()) return hint_;
    return HTMLName();
}

void TIWControl::RefusePart(std::string part, std::string message) {
    refusedParts_.emplace_back(std::move(part), std::move(message));
}

// For control BTN and handler DoOnAsyncChange the call carries 'BTN.DoOnAsyncChange', the same key
// RegisterAsync builds; change both together or the callback is not found. The IWCLName text goes
// in unquoted, as a script expression, while the other parts are escaped as strings.
std::string TIWControl::AsyncCall(std::string_view event, std::string_view handler) const {
    std::string s = "processAjaxEvent('";
    AppendJSString(s, event);
    s += "', ";
    s += IWCLName();
    s += ",'";
    AppendJSString(s, HTMLName());
    s += '.';
    AppendJSString(s, handler);
    s += "',true, null, true);";
    return s;
}

// For BTN with an empty parameter and validation on, this gives: return
// SubmitClick('BTN','',true);
std::string TIWControl::SubmitCall(std::string_view param, bool validate) const {
    std::string s = "return SubmitClick('";
    AppendJSString(s, HTMLName());
    s += "','";
    AppendJSString(s, param);
    s += "',";
    s += validate ? "true" : "false";
    s += ");";
    return s;
}

std::string TIWControl::SubmitCallConfirm(std::string_view param, bool validate, std::string_view confirmation) const {
    // Without a question to ask, the plain submit call is used.
    if (confirmation.empty()) return SubmitCall(param, validate);
    std::string s = "return SubmitClickConfirm('";
    AppendJSString(s, HTMLName());
    s += "','";
    AppendJSString(s, param);
    s += "',";
    s += validate ? "true" : "false";
    s += ",'";
    AppendJSString(s, confirmation);
    s += "');";
    return s;
}

// The contents go in as markup, so plain text has to be escaped by the caller.
std::unique_ptr<TIWHTMLTag> TIWControl::ClickLink(const std::string& rawContents) {
    auto a = TIWHTMLTag::CreateTag("A");
    a->AddStringParam("href", "#");
    a->Contents().AddText(rawContents);
    return a;
}

void TIWControl::RegisterAsync(TIWBaseHTMLComponentContext& AContext, std::string_view handler,
                               std::function<void(TStringList& EventParams)> proc) {
    TIWApplication* app = AContext.WebApplication();
    if (!app) return;
    std::string name = HTMLName();
    name += '.';
    name += handler;
    app->RegisterCallBack(
        name,
        [this, proc = std::move(proc)](TStringList& params) {
            // Checked when the callback arrives, so a control disabled after rendering ignores it.
            if (Enabled()) proc(params);
        },
        this);
}

std::string TIWControl::AsyncClickCall(TIWBaseHTMLComponentContext& AContext, const TIWAsyncEvent& event,
                                       std::string_view handler, std::string_view jsEvent) {
    if (!event) return {};
    // Keeps a pointer to the event, not a copy, so a handler replaced or cleared after rendering
    // takes effect. The event must therefore outlive the registration: pass a member of the
    // control, not a temporary.
    const TIWAsyncEvent* ev = &event;
    RegisterAsync(AContext, handler, [this, ev](TStringList& params) {
        if (*ev) (*ev)(*this, params);
    });
    return AsyncCall(jsEvent, handler);
}

void TIWControl::RenderAsyncCommonProperties(TIWBaseHTMLComponentContext& AContext, TIWXMLTag& tag,
                                             TIWAsyncCommonProps props) const {
    // props is a set of bits, one for each property; those not asked for are left out of the tag.
    auto want = [&](TIWAsyncCommonProp p) { return (props & AsyncProp(p)) != 0; };
    if (want(acpEnabled)) tag.AddStringParam("enabled", enabled_ ? "true" : "false");
    if (want(acpCSS)) tag.AddStringParam("css", css_);
    if (want(acpVisible)) tag.AddStringParam("visible", visible_ ? "true" : "false");
    if (want(acpLeft)) tag.AddIntegerParam("left", left_);
    if (want(acpTop)) tag.AddIntegerParam("top", top_);
    // Width and height also need renderSize_, so a control that leaves its size to the browser
    // does not get one through a reply.
    if (renderSize_ && want(acpHeight)) tag.AddIntegerParam("height", height_);
    if (renderSize_ && want(acpWidth)) tag.AddIntegerParam("width", width_);
    if (want(acpZIndex)) tag.AddIntegerParam("zindex", zIndex_);
    if (want(acpHint)) tag.AddStringParam("hint", hint_);
    if (want(acpFont)) tag.AddStringParam("font", font_.FontToStringStyle(AContext.Browser()));
}

void TIWControl::AlignControls() {
    // These four edges bound the room still free, and each aligned child cuts its strip off. In a
    // 200 by 200 parent, a top child 30 high and a left child 50 wide leave the client child at
    // 50, 30 with a size of 150 by 170.
    int left = 0, top = 0, right = width_, bottom = height_;
    auto pass = [&](TAlign which) {
        for (TIWControl* c : controls_) {
            // Hidden children take no room, so their neighbours close the gap.
            if (c->align_ != which || !c->visible_) continue;
            switch (which) {
                case alTop:
                    // The clamp keeps a size from going negative once siblings have used up more
                    // than the parent has.
                    c->SetBounds(left, top, std::max(0, right - left), c->height_);
                    top += c->height_;
                    break;
                case alBottom:
                    bottom -= c->height_;
                    c->SetBounds(left, bottom, std::max(0, right - left), c->height_);
                    break;
                case alLeft:
                    c->SetBounds(left, top, c->width_, std::max(0, bottom - top));
                    left += c->width_;
                    break;
                case alRight:
                    right -= c->width_;
                    c->SetBounds(right, top, c->width_, std::max(0, bottom - top));
                    break;
                case alClient:
                    c->SetBounds(left, top, std::max(0, right - left), std::max(0, bottom - top));
                    break;
                case alNone:
                    break;
            }
        }
    };
    // The order decides who gets the corners: top and bottom span the full width, left and right
    // fit between them, and client children take what remains. Within a pass, children are placed
    // in the order they were added to the parent.
    pass(alTop);
    pass(alBottom);
    pass(alLeft);
    pass(alRight);
    pass(alClient);
    // Nested containers come last because their own size is settled by the passes above.
    for (TIWControl* c : controls_)
        if (c->IsContainer()) c->AlignControls();
}

// ---------------------------------------------------------------------------
// TIWRegion

TIWRegion::TIWRegion() { SetBounds(0, 0, 200, 200); }

void TIWRegion::SetColor(TColor v) {
    if (color_ == v) return;
    color_ = v;
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TIWRegion::RenderHTML(TIWBaseHTMLComponentContext&) {
    auto tag = TIWHTMLTag::CreateTag("DIV");
    // Clips contents that reach beyond the region's box. The background is added when the colour
    // converts to a non-empty text.
    std::string style = "overflow:hidden;";
    const std::string color = ColorToHTML(color_);
    if (!color.empty()) style += "background-color:" + color + ";";
    tag->AddStringParam("style", style);
    tag->AddStringParam("class", Css());
    return tag;
}

}  // namespace qor
