// The design view of the control base: lending the canvas and the generic
// picture of a control that paints nothing of its own.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/graphics/PaintCanvas.h"
#include "platform/web/IWControl.h"

namespace qor {
namespace {

// The generic picture's box and frame.
constexpr TColor kDesignBoxColor = 0xF4F4F4;
constexpr TColor kDesignFrameColor = 0x909090;

// Clears the lent canvas however IWPaint ends.
struct TCanvasLoan {
    // Bound to the control's own pointer, so the reset reaches designCanvas_ itself and not a copy
    // of it.
    TPaintCanvas*& slot;
    ~TCanvasLoan() { slot = nullptr; }
};

}  // namespace

void TIWControl::IWPaint() { PaintDesignFrame(); }

// The caller puts the canvas origin at the control's top left first, as PaintDesignTree does; the
// clip rectangle starts at (0, 0) for that reason. Brush, pen, rotation and font are reset before
// IWPaint so that nothing set by the control painted before carries over.
void TIWControl::PaintDesign(TPaintCanvas& canvas) {
    if (designCanvas_) return;  // no painting from inside a paint
    designCanvas_ = &canvas;
    TCanvasLoan loan{designCanvas_};
    canvas.SetClipRect(Rect(0, 0, Width(), Height()));
    canvas.Brush = {};
    canvas.Pen = {};
    canvas.FontRotation = 0;
    DesignFont(Font());
    IWPaint();
    canvas.ClearClipRect();
}

void TIWControl::DesignFont(const TIWFont& font) const {
    if (!designCanvas_) return;
    TFont& f = designCanvas_->Font;
    std::string name = font.FontName();
    // The family list wins over FontName, and its first entry alone is used: "Arial, sans-serif"
    // gives "Arial". Without a comma, find returns npos and substr takes the whole text.
    if (!font.FontFamily().empty()) name = font.FontFamily().substr(0, font.FontFamily().find(','));
    f.SetName(name.empty() ? TFont::DefaultName : name);
    f.SetSize(font.Size() > 0 ? font.Size() : TFont::DefaultSize);
    f.SetColor(font.Color() == clNone ? clBlack : font.Color());
    TFontStyles style;
    if (font.Bold()) style.Include(fsBold);
    if (font.Italic()) style.Include(fsItalic);
    if (font.Underline()) style.Include(fsUnderline);
    if (font.StrikeOut()) style.Include(fsStrikeOut);
    f.SetStyle(style);
}

void TIWControl::DesignTextCentered(const TRect& rect, std::string_view text) const {
    if (!designCanvas_) return;
    TPaintCanvas& c = *designCanvas_;
    // A text 40 wide in a rectangle 100 wide starts 30 from its left edge; one 120 wide starts at
    // -10, so it overhangs both sides equally.
    const int x = rect.Left + (rect.Width() - c.TextWidth(text)) / 2;
    const int y = rect.Top + (rect.Height() - c.TextHeight(text)) / 2;
    c.TextRect(rect, x, y, text);
}

void TIWControl::PaintDesignFrame() const {
    if (!designCanvas_) return;
    TPaintCanvas& c = *designCanvas_;
    c.Brush = {kDesignBoxColor, TBrushStyle::bsSolid};
    c.Pen = {kDesignFrameColor, 1, TPenStyle::psSolid};
    c.Rectangle(0, 0, Width(), Height());
    // Replaces the font PaintDesign took from the control, so the name looks alike in every
    // generic picture.
    c.Font.SetName(TFont::DefaultName);
    c.Font.SetSize(TFont::DefaultSize);
    c.Font.SetColor(clBlack);
    c.Font.SetStyle({});
    DesignTextCentered(Rect(0, 0, Width(), Height()), Name());
}

}  // namespace qor

namespace qor {
namespace {

constexpr TColor kRegionFrameColor = 0xA0A0A0;

// Equal lengths are checked first, which keeps b[i] in range. The casts are needed because tolower
// is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

void TIWRegion::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    // A region without a colour gets a clear brush, so whatever was painted beneath it stays
    // visible inside the dotted frame.
    c->Brush = {Color(), Color() == clNone ? TBrushStyle::bsClear : TBrushStyle::bsSolid};
    c->Pen = {kRegionFrameColor, 1, TPenStyle::psDot};
    c->Rectangle(0, 0, Width(), Height());
}

// A parent is painted before its children, so they lie on top of it; among siblings the order of
// Controls() decides, not ZIndex. A hidden child drops its whole subtree. Offsets add up on the
// way down: a child at (10, 20) holding a control at (5, 5) paints that one at (15, 25).
void PaintDesignTree(TIWControl& root, TPaintCanvas& canvas, int x, int y) {
    for (TIWControl* child : root.Controls()) {
        if (!child->Visible()) continue;
        const int cx = x + child->Left(), cy = y + child->Top();
        canvas.SetOrigin(cx, cy);
        child->PaintDesign(canvas);
        PaintDesignTree(*child, canvas, cx, cy);
    }
    // Each nested call ends here too, so the loop has to set the origin anew for every child.
    canvas.SetOrigin(0, 0);
}

TRect DesignExtent(const TIWControl& root) {
    TRect extent;
    for (const TIWControl* child : root.Controls()) {
        if (!child->Visible()) continue;
        extent.Right = std::max(extent.Right, child->Left() + child->Width());
        extent.Bottom = std::max(extent.Bottom, child->Top() + child->Height());
        // Descendants may reach beyond their parent: a child at Left 10 with Width 50 whose
        // contents extend to 80 gives a Right of 90, not 60.
        const TRect inner = DesignExtent(*child);
        extent.Right = std::max(extent.Right, child->Left() + inner.Right);
        extent.Bottom = std::max(extent.Bottom, child->Top() + inner.Bottom);
    }
    return extent;
}

// Searches depth first and returns the first match, so a name inside an earlier sibling wins over
// a later sibling. x and y are written only when a control is found.
TIWControl* FindDesignControl(TIWControl& root, std::string_view name, int& x, int& y) {
    for (TIWControl* child : root.Controls()) {
        if (!child->Visible()) continue;
        if (SameName(child->Name(), name)) {
            x = child->Left(), y = child->Top();
            return child;
        }
        int ix = 0, iy = 0;
        if (TIWControl* found = FindDesignControl(*child, name, ix, iy)) {
            x = child->Left() + ix, y = child->Top() + iy;
            return found;
        }
    }
    return nullptr;
}

}  // namespace qor
