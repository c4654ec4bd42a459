#pragma once
// The formatted-text painter of the design view: draws the library's small
// HTML dialect (B, I, U, S, FONT, A, IMG, BR, HR, P, LI, UL, SUB, SUP, SH,
// Z, E, HI, BODY, BLINK, IND, R) line by line inside a rectangle, measures
// it, collects its plain text and finds the anchor under a point. Malformed
// markup draws what it can; nothing raises. Served pages never call it.
#include <string>
#include <string_view>

#include "platform/graphics/PaintCanvas.h"

namespace qor {

class TIWHTMLPictureCache;

struct THTMLTextOptions {
    // The point to test for an anchor.
    int X = 0;
    int Y = 0;
    int FocusAnchor = -1;  // 0-based; -1 none
    int HoverAnchor = -1;  // 1-based; -1 none
    int ShadowOffset = 0;
    // The second pass of each line measures instead of drawing.
    bool CheckHotSpot = false;
    // Measure only: no second pass, and lines below the rectangle count.
    bool CheckHeight = false;
    bool IgnoreColors = false;
    bool BlinkVisible = false;
    // Anchor styling only for the hovered anchor.
    bool HoverStyleOnly = false;
    bool WordWrap = true;
    TColor AnchorColor = clBlue;
    TColor HoverColor = clNone;
    TColor HoverFontColor = clNone;
    TColor ShadowColor = clGray;
    // Pictures of IMG tags; without a cache no picture is drawn.
    TIWHTMLPictureCache* Pictures = nullptr;
};

struct THTMLTextResult {
    std::string AnchorValue;  // of the anchor under the point
    std::string PlainText;
    std::string FocusAnchorValue;
    int Width = 0;   // of the widest line
    int Height = 0;  // of all lines
    int AnchorCount = 0;
    int MouseAnchor = -1;  // number of the anchor under the point
    TRect HoverRect;
};

// True when the point lies on an anchor.
bool DrawHTMLText(TPaintCanvas& canvas, std::string_view text, const TRect& rect, const THTMLTextOptions& options,
                  THTMLTextResult& result);
// The design-view call: draws with the defaults and the given cache.
THTMLTextResult DrawHTMLText(TPaintCanvas& canvas, std::string_view text, const TRect& rect,
                             TIWHTMLPictureCache* pictures = nullptr);

// Colour of a name ("clred", case ignored); black for an unknown name.
TColor HTMLColorByName(std::string_view name);
// Colour of "#RRGGBB"; a pair that is missing counts 0.
TColor HTMLHexColor(std::string_view text);
// 1-based position of sub in text, 0 when absent; also stored in pos.
int FindPos(std::string_view sub, std::string_view text, int& pos);

}  // namespace qor
