#pragma once
// Two one-line bars with an expand button that opens a second row in the
// browser: the ticker rotates its lines in the bar and lists them all in the
// open row; the smart panel shows a caption and its lines in the open row,
// and posts whether it is open, so that the state survives a submit.
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

enum IWTickerPanelState { stExpanded = 0, stCollapsed = 1 };

// What the ticker and the smart panel share: lines, colours, glyphs, fonts.
class TQorBarPanel : public TIWControl {
public:
    ~TQorBarPanel() override;

    TStringList& Lines() { return *FLines; }
    const TStringList& Lines() const { return *FLines; }
    void SetLines(const TStringList& v);
    TIWFont& CaptionFont() { return FCaptionFont; }
    const TIWFont& CaptionFont() const { return FCaptionFont; }
    void SetCaptionFont(const TIWFont& v) { FCaptionFont.Assign(v); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { SetColour(FBorderColor, v); }
    TColor ButtonColor() const { return FButtonColor; }
    void SetButtonColor(TColor v) { SetColour(FButtonColor, v); }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int v);
    TBitmap& ButtonExpandGlyph() { return *FExpandGlyph; }
    void SetButtonExpandGlyph(const TBitmap& v);
    const std::string& ButtonExpandGlyphURL() const { return FExpandGlyphURL; }
    void SetButtonExpandGlyphURL(std::string v);
    TBitmap& ButtonCollapsGlyph() { return *FCollapsGlyph; }
    void SetButtonCollapsGlyph(const TBitmap& v);
    const std::string& ButtonCollapsGlyphURL() const { return FCollapsGlyphURL; }
    void SetButtonCollapsGlyphURL(std::string v);
    // Font(): the font of the open row.
    IWTickerPanelState State() const { return FState; }
    void SetState(IWTickerPanelState v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { SetColour(FColor, v); }

    // The style lines the last render put into the page head.
    const TStringList& HeadLines() const { return *FHead; }

protected:
    // The design view: the control resized to the bar (and the open rows),
    // framed, the bar with its text on barColor and the button at its right
    // end, the open rows below when expanded.
    void PaintBar(std::string_view barText, TColor barColor, TBitmap& glyph, bool showButton,
                  std::string_view linePrefix);
    // "<IMG ...>" of a glyph (its URL, else the bitmap published to the
    // session cache), "" when neither is set; name is the NAME attribute,
    // alt what the button does.
    std::string GlyphMarkup(const TBitmap& Glyph, const std::string& URL, const std::string& name,
                            std::string_view alt) const;
    static bool HasGlyph(const TBitmap& Glyph, const std::string& URL) { return !URL.empty() || !Glyph.Empty(); }
    // The style block of the button area, added to the page head.
    void AddStyle(TIWBaseHTMLComponentContext& AContext, std::string_view stem, int W, std::string_view cursor);

    std::unique_ptr<TStringList> FHead;

private:
    void SetColour(TColor& field, TColor v) {
        field = v;
        Invalidate();
    }

    std::unique_ptr<TStringList> FLines;
    TIWFont FCaptionFont;
    TColor FBorderColor = 0;
    TColor FButtonColor = clSilver;
    int FButtonWidth;
    std::unique_ptr<TBitmap> FExpandGlyph;
    std::string FExpandGlyphURL;
    std::unique_ptr<TBitmap> FCollapsGlyph;
    std::string FCollapsGlyphURL;
    IWTickerPanelState FState = stCollapsed;
    TColor FColor = clWhite;

protected:
    explicit TQorBarPanel(int buttonWidth);
};

class TQorTickerPanel : public TQorBarPanel {
public:
    static constexpr int kNoRotation = 2147483647;

    TQorTickerPanel();

    // Milliseconds between lines; 0 keeps the first; negative is ignored.
    int RotateTime() const { return FRotateTime; }
    void SetRotateTime(int v) {
        if (v >= 0) FRotateTime = v;
    }
    TColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(TColor v);
    bool ShowButton() const { return FShowButton; }
    void SetShowButton(bool v);

    int ButtonAreaWidth() const;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    void IWPaint() override;

private:
    int FRotateTime = 2000;
    TColor FCaptionColor = clYellow;
    bool FShowButton = true;
};

class TQorSmartPanel : public TQorBarPanel {
public:
    // The posted texts of the two states.
    static constexpr std::string_view kCollapsed = "COLLAPS";
    static constexpr std::string_view kExpanded = "EXPAND";

    TQorSmartPanel();

    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string v);
    // Colours named after what the button offers: "Expand" colours while
    // collapsed, "Collaps" colours while open.
    TColor CaptionExpandColor() const { return FCaptionExpandColor; }
    void SetCaptionExpandColor(TColor v) {
        FCaptionExpandColor = v;
        Invalidate();
    }
    TColor CaptionExpandFontColor() const { return FCaptionExpandFontColor; }
    void SetCaptionExpandFontColor(TColor v) {
        FCaptionExpandFontColor = v;
        Invalidate();
    }
    TColor CaptionCollapsColor() const { return FCaptionCollapsColor; }
    void SetCaptionCollapsColor(TColor v) {
        FCaptionCollapsColor = v;
        Invalidate();
    }
    TColor CaptionCollapsFontColor() const { return FCaptionCollapsFontColor; }
    void SetCaptionCollapsFontColor(TColor v) {
        FCaptionCollapsFontColor = v;
        Invalidate();
    }

    int ButtonAreaWidth() const;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // "COLLAPS" or "EXPAND" set the state; anything else leaves it.
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    void IWPaint() override;

private:
    void ApplyState(const std::string& AValue);

    std::string FCaption;
    TColor FCaptionExpandColor = clSilver;
    TColor FCaptionExpandFontColor = clBlack;
    TColor FCaptionCollapsColor = 14654841;
    TColor FCaptionCollapsFontColor = clWhite;
};

}  // namespace qor
