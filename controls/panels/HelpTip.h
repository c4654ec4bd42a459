#pragma once
// A help link (text, picture or both) whose click opens a floating tip box
// of rich HTML beside the mouse; the box closes when the link loses the
// focus or on Escape. Rendered once with the page: no events, no state.
#include <memory>
#include <string>

#include "foundation/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

namespace helptip {
enum TGradientDirection { gdHorizontal, gdVertical };
enum TFilter { fiGradient, fiShadow, fiTransparency, fiNone };
}  // namespace helptip

class TQorHelpTip : public TIWControl {
public:
    // The design view (see the panels' design file).
    void IWPaint() override;
    static constexpr std::string_view kScriptPath = "/js/QVOIWHT.js";
    static constexpr std::string_view kDefaultLinkText = "HelpTip Control";

    TQorHelpTip();
    ~TQorHelpTip() override;

    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor v) { FBackgroundColor = v; }
    TColor BackgroundColorTo() const { return FBackgroundColorTo; }
    void SetBackgroundColorTo(TColor v) { FBackgroundColorTo = v; }
    helptip::TFilter Filter() const { return FFilter; }
    void SetFilter(helptip::TFilter v) { FFilter = v; }
    helptip::TGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(helptip::TGradientDirection v) { FGradientDirection = v; }
    TColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TColor v) { FHoverColor = v; }
    TIPicture& Image() { return *FImage; }
    const TIPicture& Image() const { return *FImage; }
    void SetImage(const TIPicture& v) { CopyPicture(*FImage, v); }
    // HTML of the tip, lines joined without separator.
    TStringList& LinesHelp() { return *FLinesHelp; }
    const TStringList& LinesHelp() const { return *FLinesHelp; }
    void SetLinesHelp(const TStringList& v) { FLinesHelp->Assign(v); }
    // HTML of the link text, lines joined without separator.
    TStringList& LinesText() { return *FLinesText; }
    const TStringList& LinesText() const { return *FLinesText; }
    void SetLinesText(const TStringList& v) { FLinesText->Assign(v); }
    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor v) { FLinkColor = v; }
    // Opacity in percent for fiTransparency.
    int Transparency() const { return FTransparency; }
    void SetTransparency(int v) { FTransparency = v; }
    // -1: out of the tab order.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int v) { FTabOrder = v; }

    // The filled style template, as the page gets it.
    std::string StyleText(const TIWBaseHTMLComponentContext& AContext) const;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    void Submit(const std::string& AValue) override { TIWControl::Submit(AValue); }

private:
    std::string FilterText(const TIWBaseHTMLComponentContext& AContext) const;

    TColor FBackgroundColor = clInfoBk;
    TColor FBackgroundColorTo = clNone;
    helptip::TFilter FFilter = helptip::fiShadow;
    helptip::TGradientDirection FGradientDirection = helptip::gdVertical;
    TColor FHoverColor = 0x0000FF;
    std::unique_ptr<TIPicture> FImage;
    std::unique_ptr<TStringList> FLinesHelp;
    std::unique_ptr<TStringList> FLinesText;
    TColor FLinkColor = 0;
    int FTransparency = 100;
    int FTabOrder = -1;
};

// Serves the tip's script; called at start-up.
void RegisterHelpTipScripts();

}  // namespace qor
