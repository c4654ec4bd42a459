#pragma once
// Text lines in a clipped box between an "up" and a "down" button. A
// button moves the text by a fixed step, or with AutoScroll keeps it
// moving until the same button is used again. All movement happens in the
// browser; the control posts nothing.
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

// Colours of a table frame: the border and its light and dark edges
// (clNone writes none).
struct TIWGridBorderColors {
    TColor Color = clNone;
    TColor Light = clNone;
    TColor Dark = clNone;
};

enum TScrollStyle { ssHover, ssClick };

class TQorScrollPanel : public TIWControl {
public:
    TQorScrollPanel();
    ~TQorScrollPanel() override;

    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool v) { FAutoScroll = v; }
    TIWGridBorderColors& BorderColors() { return FBorderColors; }
    const TIWGridBorderColors& BorderColors() const { return FBorderColors; }
    int BorderSize() const { return FBorderSize; }
    void SetBorderSize(int v) { FBorderSize = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    // Font(): the font of the text.
    TIWFont& ScrollButtonFont() { return FScrollButtonFont; }
    const TIWFont& ScrollButtonFont() const { return FScrollButtonFont; }
    void SetScrollButtonFont(const TIWFont& v) { FScrollButtonFont.Assign(v); }
    TColor ScrollButtonColor() const { return FScrollButtonColor; }
    void SetScrollButtonColor(TColor v);
    const std::string& ScrollButtonTextDown() const { return FTextDown; }
    void SetScrollButtonTextDown(std::string v);
    const std::string& ScrollButtonTextUp() const { return FTextUp; }
    void SetScrollButtonTextUp(std::string v);
    TScrollStyle ScrollStyle() const { return FScrollStyle; }
    void SetScrollStyle(TScrollStyle v) { FScrollStyle = v; }
    TBitmap& ScrollButtonGlyphUp() { return *FGlyphUp; }
    void SetScrollButtonGlyphUp(const TBitmap& v);
    const std::string& ScrollButtonGlyphUpURL() const { return FGlyphUpURL; }
    void SetScrollButtonGlyphUpURL(std::string v) { FGlyphUpURL = std::move(v); }
    TBitmap& ScrollButtonGlyphDown() { return *FGlyphDown; }
    void SetScrollButtonGlyphDown(const TBitmap& v);
    const std::string& ScrollButtonGlyphDownURL() const { return FGlyphDownURL; }
    void SetScrollButtonGlyphDownURL(std::string v) { FGlyphDownURL = std::move(v); }
    // Pixels per step.
    int Speed() const { return FSpeed; }
    void SetSpeed(int v) { FSpeed = v; }
    // Lines of HTML.
    TStringList& Text() { return *FText; }
    const TStringList& Text() const { return *FText; }
    void SetText(const TStringList& v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v) { FWordWrap = v; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // The two button bands and the text box between them.
    void IWPaint() override;

private:
    std::string Picture(const TBitmap& Bitmap, const std::string& URL, std::string_view Alt) const;

    bool FAutoScroll = true;
    TIWGridBorderColors FBorderColors;
    int FBorderSize = 1;
    TColor FColor = clWhite;
    TIWFont FScrollButtonFont;
    TColor FScrollButtonColor = clNavy;
    std::string FTextDown = "Down";
    std::string FTextUp = "Up";
    TScrollStyle FScrollStyle = ssClick;
    std::unique_ptr<TBitmap> FGlyphUp;
    std::string FGlyphUpURL;
    std::unique_ptr<TBitmap> FGlyphDown;
    std::string FGlyphDownURL;
    int FSpeed = 4;
    std::unique_ptr<TStringList> FText;
    bool FWordWrap = true;
};

}  // namespace qor
