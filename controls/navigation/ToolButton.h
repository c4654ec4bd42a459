#pragma once
// The tool button: a flat button with a text, an optional glyph left of it
// and its looks (normal, hot under the pointer, down while pressed, and a
// disabled look), each a plain colour or a two-colour gradient. The button
// is built in the browser by the tool-button script; a click runs the
// button's client script, then sends a callback (OnAsyncClick) or submits
// the page (OnClick). Enter and Space on the focused button act as a click.
#include <memory>
#include <string>

#include "foundation/Common.h"
#include "foundation/Picture.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

// Serves the tool-button script; idempotent.
void RegisterToolButtonScript();

class TQorAdvToolButton : public TIWControl {
public:
    TQorAdvToolButton();
    ~TQorAdvToolButton() override;

    // Caption (HTML).
    const std::string& Text() const { return text_; }
    void SetText(std::string v);
    // Enabled is the control's: a disabled button shows its disabled look
    // and ignores clicks.

    TIPicture& Glyph() { return *glyph_; }
    const TIPicture& Glyph() const { return *glyph_; }
    void SetGlyph(const TIPicture& v);
    // Wins over Glyph when not empty.
    const std::string& GlyphURL() const { return glyphURL_; }
    void SetGlyphURL(std::string v);

    TIWColor BackColor() const { return backColor_; }
    void SetBackColor(TIWColor v) { backColor_ = v; }
    TIWColor BackColorTo() const { return backColorTo_; }
    void SetBackColorTo(TIWColor v) { backColorTo_ = v; }
    TQorGradientDirection BackColorGradientDirection() const { return backDirection_; }
    void SetBackColorGradientDirection(TQorGradientDirection v) { backDirection_ = v; }
    // clNone: BackColor.
    TIWColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TIWColor v) { borderColor_ = v; }
    TIWColor HotColor() const { return hotColor_; }
    void SetHotColor(TIWColor v) { hotColor_ = v; }
    TIWColor HotColorTo() const { return hotColorTo_; }
    void SetHotColorTo(TIWColor v) { hotColorTo_ = v; }
    TQorGradientDirection HotColorGradientDirection() const { return hotDirection_; }
    void SetHotColorGradientDirection(TQorGradientDirection v) { hotDirection_ = v; }
    TIWColor HotBorderColor() const { return hotBorderColor_; }
    void SetHotBorderColor(TIWColor v) { hotBorderColor_ = v; }
    TIWColor DownColor() const { return downColor_; }
    void SetDownColor(TIWColor v) { downColor_ = v; }
    TIWColor DownColorTo() const { return downColorTo_; }
    void SetDownColorTo(TIWColor v) { downColorTo_ = v; }
    TQorGradientDirection DownColorGradientDirection() const { return downDirection_; }
    void SetDownColorGradientDirection(TQorGradientDirection v) { downDirection_ = v; }
    TIWColor DownBorderColor() const { return downBorderColor_; }
    void SetDownBorderColor(TIWColor v) { downBorderColor_ = v; }
    TIWColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TIWColor v) { disabledColor_ = v; }
    TIWColor DisabledColorTo() const { return disabledColorTo_; }
    void SetDisabledColorTo(TIWColor v) { disabledColorTo_ = v; }
    TQorGradientDirection DisabledColorGradientDirection() const { return disabledDirection_; }
    void SetDisabledColorGradientDirection(TQorGradientDirection v) { disabledDirection_ = v; }

    // Script lines run in the browser on a click, as they stand.
    TStringList& ClientEvent() { return *clientEvent_; }
    const TStringList& ClientEvent() const { return *clientEvent_; }
    void SetClientEvent(const TStringList& v);

    // Place in the keyboard order: the tabindex TabOrder + 1; -1 keeps the
    // button in document order (tabindex 0), so the keys always reach it.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v) { tabOrder_ = v; }

    // OnClick is the control's (full submit). The asynchronous click is the
    // button's own callback, HTMLName + ".DoOnAsyncButtonClick"; when it is
    // assigned it replaces the submit.
    TIWAsyncEvent OnAsyncClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // Fires OnClick; a button that is disabled or hidden ignores it.
    void Submit(const std::string& AValue) override;
    void IWPaint() override;

    // Handler of the callback HTMLName + ".DoOnAsyncButtonClick".
    void DoOnAsyncButtonClick(TStringList& EventParams);

    // Fills Rect with Steps bands (at least 1) whose colours run channel by
    // channel from FromColor to ToColor, side by side when Horizontal, else
    // stacked. The design view's painting.
    static void DrawGradient(TCanvas& Canvas, TColor FromColor, bool Horizontal, const TRect& Rect, int Steps,
                             TColor ToColor);

    // The glyph's URL for this render: GlyphURL, else the glyph published
    // to the session cache, else "".
    std::string RenderGlyphURL() const;
    // The creation call of the button's script (without the SCRIPT tag).
    std::string CreateCall(TIWBaseHTMLComponentContext& AContext) const;
    // The click function and its variables (without the SCRIPT tag).
    std::string ClickScript() const;

private:
    std::string FontText() const;

    std::string text_;
    std::unique_ptr<TIPicture> glyph_;
    std::string glyphURL_;
    TIWColor backColor_;
    TIWColor backColorTo_;
    TQorGradientDirection backDirection_ = gdVertical;
    TIWColor borderColor_;
    TIWColor hotColor_;
    TIWColor hotColorTo_ = clNone;
    TQorGradientDirection hotDirection_ = gdVertical;
    TIWColor hotBorderColor_ = clNone;
    TIWColor downColor_;
    TIWColor downColorTo_ = clNone;
    TQorGradientDirection downDirection_ = gdVertical;
    TIWColor downBorderColor_ = clNone;
    TIWColor disabledColor_ = clSilver;
    TIWColor disabledColorTo_ = clGray;
    TQorGradientDirection disabledDirection_ = gdVertical;
    std::unique_ptr<TStringList> clientEvent_;
    int tabOrder_ = -1;
};

}  // namespace qor
