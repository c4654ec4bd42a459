#pragma once
// Measures lines of text in a font of the installed fonts, for fitting
// cells to their contents. Metrics are unhinted, so the same fonts give the
// same sizes on every run.
#include <string>
#include <string_view>

namespace qor {

struct TTextFont {
    std::string Name;    // family name; an unknown one falls back to the default sans
    double SizePt = 10;  // points
    bool Bold = false;
    bool Italic = false;
};

// Advance width of one line of text, in points.
double TextWidthPt(const TTextFont& Font, std::u16string_view Line);
// Distance between two lines of the font, in points.
double LineHeightPt(const TTextFont& Font);

}  // namespace qor
