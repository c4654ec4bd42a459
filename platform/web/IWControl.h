#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Colors.h"
#include "platform/web/IWBrowser.h"
#include "platform/web/IWHTMLTag.h"

namespace qor {

class TIWPageContext;
// One render context serves the page and its components.
using TIWBaseHTMLComponentContext = TIWPageContext;
class TIWApplication;
class TIWControl;
class TStringList;
class TPaintCanvas;
struct TRect;

// Events of controls: plain (a full submit) and asynchronous (a callback
// with a copy of the request's name=value list).
using TIWNotifyEvent = std::function<void(TIWControl& Sender)>;
using TIWAsyncEvent = std::function<void(TIWControl& Sender, TStringList& EventParams)>;

using TIWColor = TColor;

// Alignment of a control inside its parent, turned into absolute positions
// when the page renders.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The common properties an asynchronous "control" element can carry.
enum TIWAsyncCommonProp {
    acpEnabled,
    acpCSS,
    acpVisible,
    acpLeft,
    acpTop,
    acpHeight,
    acpWidth,
    acpZIndex,
    acpHint,
    acpFont,
    acpAlignment
};
using TIWAsyncCommonProps = std::uint32_t;
constexpr TIWAsyncCommonProps AsyncProp(TIWAsyncCommonProp p) { return 1u << p; }
constexpr TIWAsyncCommonProps acpAll = (1u << (acpAlignment + 1)) - 1;

// Font of a control: CSS for inline styles and a FONT tag for wrapped text.
class TIWFont {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v) { Set(color_, v); }
    const std::string& FontName() const { return fontName_; }
    void SetFontName(std::string v) { Set(fontName_, std::move(v)); }
    // CSS family list; takes precedence over FontName when not empty.
    const std::string& FontFamily() const { return fontFamily_; }
    void SetFontFamily(std::string v) { Set(fontFamily_, std::move(v)); }
    // In points; 0 or less writes no size.
    int Size() const { return size_; }
    void SetSize(int v) { Set(size_, v); }
    bool Bold() const { return bold_; }
    void SetBold(bool v) { Set(bold_, v); }
    bool Italic() const { return italic_; }
    void SetItalic(bool v) { Set(italic_, v); }
    bool Underline() const { return underline_; }
    void SetUnderline(bool v) { Set(underline_, v); }
    bool StrikeOut() const { return strikeOut_; }
    void SetStrikeOut(bool v) { Set(strikeOut_, v); }
    // A disabled font renders no style and no FONT tag.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { Set(enabled_, v); }

    // Copies every setting of source, then fires OnChange once.
    void Assign(const TIWFont& source);

    // "font-family:...;font-size:10pt;color:#RRGGBB;font-weight:bold;..."
    std::string FontToStringStyle(TIWBrowser browser = TIWBrowser::brUnknown) const;
    // A FONT tag with face, color and style; the caller adds the contents.
    std::unique_ptr<TIWHTMLTag> FontToStringTag(std::string_view rawContents = {}) const;
    // The markup of that tag with rawContents, appended to out without
    // building the tag (grids write one per cell).
    void AppendFontTag(std::string& out, std::string_view rawContents) const;

    std::function<void()> OnChange;

private:
    template <class T, class V>
    void Set(T& field, V&& v) {
        if (field == v) return;
        field = std::forward<V>(v);
        if (OnChange) OnChange();
    }
    TColor color_ = clNone;
    std::string fontName_;
    std::string fontFamily_;
    int size_ = 10;
    bool bold_ = false, italic_ = false, underline_ = false, strikeOut_ = false;
    bool enabled_ = true;
};

// Client script hooked to a control's DOM events. Each hooked event becomes
// a page function N + "_" + lower-case event name, attached to the element
// whose id is N.
class TIWScriptEvents {
public:
    // Appends script to the event's script (onclick, onChange, ...).
    void HookEvent(std::string_view eventName, std::string_view script);
    void Add(std::string_view eventName) { scripts_.try_emplace(Lower(eventName)); }
    void Delete(std::string_view eventName) { scripts_.erase(Lower(eventName)); }
    std::string Script(std::string_view eventName) const;
    const std::map<std::string, std::string>& Scripts() const { return scripts_; }
    bool Empty() const { return scripts_.empty(); }
    void Clear() { scripts_.clear(); }

private:
    static std::string Lower(std::string_view s);
    std::map<std::string, std::string> scripts_;
};

// Base of everything placed on a page: a name and the components it owns.
class TIWComponent {
public:
    TIWComponent() = default;
    virtual ~TIWComponent();
    TIWComponent(const TIWComponent&) = delete;
    TIWComponent& operator=(const TIWComponent&) = delete;

    const std::string& Name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    TIWComponent* Owner() const { return owner_; }

    // Creates a component owned by this one.
    template <class T, class... Args>
    T* CreateComponent(std::string name, Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->SetName(std::move(name));
        InsertComponent(std::move(c));
        return raw;
    }
    TIWComponent* InsertComponent(std::unique_ptr<TIWComponent> component);
    // Destroys an owned component now.
    void DestroyComponent(TIWComponent* component);
    const std::vector<std::unique_ptr<TIWComponent>>& Components() const { return components_; }
    TIWComponent* FindComponent(std::string_view name) const;
    // This component as a control, null for any other: cheaper than a cast
    // where a whole page is walked on every request.
    virtual TIWControl* AsControl() { return nullptr; }

protected:
    // Called after a component was inserted (containers adopt controls).
    virtual void ComponentInserted(TIWComponent&) {}

private:
    std::string name_;
    TIWComponent* owner_ = nullptr;
    std::vector<std::unique_ptr<TIWComponent>> components_;
};

// A visual control of a page.
//
// The built-in click every control has:
// - OnAsyncClick: when assigned, each full render registers the callback
//   HTMLName + ".DoOnAsyncClick" (unless the control registered that name
//   itself while rendering) and appends its processAjaxEvent call to the
//   control's "onclick" script event, hooked onto the element whose id is
//   the HTML name. The handler fires OnAsyncClick only while the control is
//   enabled. A control family needs to do nothing more than not declare an
//   OnAsyncClick of its own.
// - OnClick: the default Submit fires it (while enabled). Which element
//   raises the submit is the control's: it puts SubmitCall() into its
//   "onclick" script event or markup, and may wrap its markup in
//   ClickLink(), an A with HREF "#" that carries the hooked script events.
// A family with click events of other types declares its own members of
// these names; they hide these and the framework leaves them alone.
class TIWControl : public TIWComponent {
public:
    TIWControl* AsControl() override { return this; }
    TIWControl();
    ~TIWControl() override;

    void SetName(std::string name) override;

    // The visual container (region, frame or form); not owning.
    TIWControl* Parent() const { return parent_; }
    void SetParent(TIWControl* parent);
    const std::vector<TIWControl*>& Controls() const { return controls_; }
    // Containers render their child controls inside their own tag.
    virtual bool IsContainer() const { return false; }

    // Component name in capitals; frame controls join the frame's name
    // (behind it for a control in a region of the frame, in front of it for a
    // control on the frame itself).
    const std::string& HTMLName() const;
    // Name of the control's client-side object.
    std::string IWCLName() const { return HTMLName() + "IWCL"; }

    int Left() const { return left_; }
    void SetLeft(int v) { SetInt(left_, v); }
    int Top() const { return top_; }
    void SetTop(int v) { SetInt(top_, v); }
    int Width() const { return width_; }
    void SetWidth(int v) { SetInt(width_, v); }
    int Height() const { return height_; }
    void SetHeight(int v) { SetInt(height_, v); }
    void SetBounds(int left, int top, int width, int height);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    int ZIndex() const { return zIndex_; }
    void SetZIndex(int v) { SetInt(zIndex_, v); }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign v);
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string v);
    const std::string& Css() const { return css_; }
    void SetCss(std::string v);
    // Width and height go into the position style (and async updates).
    bool RenderSize() const { return renderSize_; }
    void SetRenderSize(bool v) { renderSize_ = v; }
    bool NeedsFormTag() const { return needsFormTag_; }
    void SetNeedsFormTag(bool v) { needsFormTag_ = v; }
    bool DoSubmitValidation() const { return doSubmitValidation_; }
    void SetDoSubmitValidation(bool v) { doSubmitValidation_ = v; }

    TIWFont& Font() { return font_; }
    const TIWFont& Font() const { return font_; }
    void SetFont(const TIWFont& f) { font_.Assign(f); }
    TIWScriptEvents& ScriptEvents() { return scriptEvents_; }
    const TIWScriptEvents& ScriptEvents() const { return scriptEvents_; }
    // Extra attributes for the control's tag, one "name=value" per entry.
    std::vector<std::string>& ExtraTagParams() { return extraTagParams_; }
    const std::vector<std::string>& ExtraTagParams() const { return extraTagParams_; }

    // Marks the control for the next asynchronous reply.
    void Invalidate() { invalidated_ = true; }
    bool Invalidated() const { return invalidated_; }
    void ClearInvalidation() { invalidated_ = false; }

    // The tag tree of a full or partial page render; nullptr renders nothing.
    // The framework gives it the id HTMLName when it has none and positions it.
    virtual std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext);
    // The "control" element of an asynchronous reply; nullptr sends none.
    virtual std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext);
    // The posted text of the field named HTMLName. To refuse it, raise
    // before changing anything: the control keeps (and shows again) its
    // previous value, and the page shows the message under DisplayName().
    // The request's other fields are still applied, then it ends: no submit,
    // callback handler or other event of it runs.
    virtual void SetValue(const std::string& AValue);
    // Whether SetValue waits until the request's other fields are applied:
    // a control whose posted value is checked against what they set.
    virtual bool TakesValueLast() const { return false; }
    // A full submit aimed at this control, with its own parameter.
    virtual void Submit(const std::string& AValue);

    // How the page names the control to its user: the text of the label
    // beside it ("Credit card number"). Messages about a refused posted value
    // begin with it; pages set it on every control whose input can be
    // refused.
    const std::string& FieldLabel() const { return fieldLabel_; }
    void SetFieldLabel(std::string v) { fieldLabel_ = std::move(v); }
    // The name such messages use: FieldLabel, else what the control knows
    // of itself (a family's friendly name), else its hint, else HTMLName.
    virtual std::string DisplayName() const;

    // For SetValue: refuses one part of the posted value while the rest is
    // taken (a grid refuses one cell and keeps the others). `part` names the
    // part as the user sees it ("Price, row 3"); empty names the control
    // (DisplayName). The control keeps that part's previous value and shows
    // it again; the request ends as if SetValue had raised.
    void RefusePart(std::string part, std::string message);
    // The parts refused since the framework last took them, as (part,
    // message); the framework takes them after every SetValue.
    const std::vector<std::pair<std::string, std::string>>& RefusedParts() const { return refusedParts_; }
    std::vector<std::pair<std::string, std::string>> TakeRefusedParts() { return std::move(refusedParts_); }

    // Design-view painting on Canvas(); only a form designer (here the
    // design-view tool) calls it, never a served request. The default paints
    // a frame with the control's name.
    virtual void IWPaint();
    // Runs IWPaint with the canvas lent as Canvas(), its origin at the
    // control's top left and drawing clipped to the control.
    void PaintDesign(TPaintCanvas& canvas);
    // The design canvas during IWPaint; nullptr otherwise.
    TPaintCanvas* Canvas() const { return designCanvas_; }

    // The built-in click (see the class comment).
    TIWNotifyEvent OnClick;
    TIWAsyncEvent OnAsyncClick;

    // "processAjaxEvent('<event>', <IWCL>,'<N>.<handler>',true, null, true);"
    std::string AsyncCall(std::string_view event, std::string_view handler) const;
    // "return SubmitClick('<N>','<param>',<validate>);"
    std::string SubmitCall(std::string_view param, bool validate = false) const;
    // The same with a confirmation question first (no question when empty).
    std::string SubmitCallConfirm(std::string_view param, bool validate, std::string_view confirmation) const;
    // An A with HREF "#" around raw markup: the element that takes the
    // control's id, and so its hooked "onclick" script.
    static std::unique_ptr<TIWHTMLTag> ClickLink(const std::string& rawContents);

    // Adds the chosen common properties to a "control" element as attributes
    // the page script applies (left, top, width, height, zindex, visible,
    // enabled, hint, css, font); height and width only with RenderSize.
    void RenderAsyncCommonProperties(TIWBaseHTMLComponentContext& AContext, TIWXMLTag& tag,
                                     TIWAsyncCommonProps props = acpAll) const;

    // Lays out the child controls by their Align (recursively).
    void AlignControls();

protected:
    void ComponentInserted(TIWComponent& component) override;

    // Design-view helpers on Canvas(): the canvas font from a control font
    // (black when it has no colour), and a text centred in a rectangle.
    void DesignFont(const TIWFont& font) const;
    void DesignTextCentered(const TRect& rect, std::string_view text) const;
    // The generic picture: a light box, a grey frame and the name centred.
    void PaintDesignFrame() const;

    // Registers HTMLName + "." + handler with the session of the render; the
    // handler runs only while the control is enabled, so a forged request
    // cannot click a disabled control.
    void RegisterAsync(TIWBaseHTMLComponentContext& AContext, std::string_view handler,
                       std::function<void(TStringList& EventParams)> proc);
    // Registers HTMLName + "." + handler firing `event` (read when the
    // callback runs, so a page may reassign it) and answers its call; ""
    // when the event is not assigned.
    std::string AsyncClickCall(TIWBaseHTMLComponentContext& AContext, const TIWAsyncEvent& event,
                               std::string_view handler = "DoOnAsyncClick", std::string_view jsEvent = "onClick");

private:
    void SetInt(int& field, int v) {
        if (field == v) return;
        field = v;
        Invalidate();
    }
    void ResetHTMLName() const;

    TIWControl* parent_ = nullptr;
    TPaintCanvas* designCanvas_ = nullptr;
    std::vector<TIWControl*> controls_;
    mutable std::string htmlName_;
    mutable bool htmlNameValid_ = false;
    int left_ = 0, top_ = 0, width_ = 100, height_ = 20;
    bool visible_ = true, enabled_ = true;
    int zIndex_ = 0;
    TAlign align_ = alNone;
    std::string hint_, css_;
    bool renderSize_ = true, needsFormTag_ = false, doSubmitValidation_ = true;
    bool invalidated_ = false;
    TIWFont font_;
    TIWScriptEvents scriptEvents_;
    std::vector<std::string> extraTagParams_;
    std::string fieldLabel_;
    std::vector<std::pair<std::string, std::string>> refusedParts_;
};

// A container control: a DIV that holds child controls at positions
// relative to itself.
class TIWRegion : public TIWControl {
public:
    TIWRegion();
    bool IsContainer() const override { return true; }
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // Its colour and a dotted frame; the children paint themselves.
    void IWPaint() override;

private:
    TColor color_ = clNone;
};

// The design view of a control tree: every visible control below root
// (not root itself) painted in tree order at its place, root's top left at
// (x, y) on the canvas.
void PaintDesignTree(TIWControl& root, TPaintCanvas& canvas, int x = 0, int y = 0);
// The rectangle (relative to root) that the visible controls below root
// cover, from (0, 0); empty when there are none.
TRect DesignExtent(const TIWControl& root);
// A visible control below root by name (case ignored) and its place
// relative to root; nullptr when there is none.
TIWControl* FindDesignControl(TIWControl& root, std::string_view name, int& x, int& y);

// A component container embedded in a page. Controls it owns take part of
// their HTML name from the frame's name.
class TIWFrame : public TIWRegion {};

}  // namespace qor
