/*
 * Paints shapes, text and pictures into an in-memory Cairo surface, steered by the current Pen,
 * Brush and Font. Fills get their colour through SetSource; pen strokes go through ApplyPen, which
 * sets up the Cairo context, and then StrokePen, which strokes and undoes the pen's drawing mode.
 * Coordinates are shifted by originX_ and originY_, and outlines are moved by half a pixel so that
 * a one-pixel line falls on pixel centres. Composite drawings such as buttons swap Pen and Brush
 * temporarily and put them back. ToRaster and PixelAt read the result.
 */
#include "platform/graphics/PaintCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingCairo.h"
#include "platform/graphics/DrawingText.h"
#include "platform/graphics/GdipEngine.h"

namespace qor {
namespace {

// Points to pixels at 96 dots per inch: 12 points are 16 pixels.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// The face drawn when a font name is not installed.
constexpr const char* kFallbackFace = "DejaVu Sans";

void SetRgb(cairo_t* cr, TColor color) {
    const TColor c = ColorToRGB(color);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Colour number step of a run of steps, counted from 0. Dividing by steps - 1 makes the last one
// exactly the target: a channel going from 0 to 200 in 5 steps is 50 at step 1 and 200 at step 4.
// With one step, max avoids a division by zero and the result is the start colour.
TColor Mix(TColor from, TColor to, int step, int steps) {
    const TColor a = ColorToRGB(from), b = ColorToRGB(to);
    auto part = [&](int x, int y) { return x + (y - x) * step / std::max(1, steps - 1); };
    return RGB(part(GetRValue(a), GetRValue(b)), part(GetGValue(a), GetGValue(b)), part(GetBValue(a), GetBValue(b)));
}

}  // namespace

// Sizes are clamped instead of refused, so 0 x 0 gives a 1 x 1 canvas. The background is painted
// opaque, and clNone stands for white here.
TPaintCanvas::TPaintCanvas(int width, int height, TColor background)
    : width_(std::clamp(width, 1, kMaxImageSide)), height_(std::clamp(height, 1, kMaxImageSide)) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cr_ = cairo_create(surface_);
    // Keeps edges to whole pixels by default; ellipses and text switch smoothing on for
    // themselves.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    SetRgb(cr_, background == clNone ? clWhite : background);
    cairo_paint(cr_);
}

TPaintCanvas::~TPaintCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// False means there is nothing to paint with, and the caller skips the drawing; the previous
// source colour then stays in place.
bool TPaintCanvas::SetSource(TColor color) {
    if (color == clNone || color == clDefault) return false;
    SetRgb(cr_, color);
    return true;
}

// Prepares the context for a stroke. After true the caller must finish with StrokePen; after false
// no pen mode has been set and nothing should be stroked.
bool TPaintCanvas::ApplyPen() {
    if (Pen.Style == TPenStyle::psClear || !SetSource(Pen.Color)) return false;
    if (Pen.Mode == TPenMode::pmNotXor) {
        // not (pen xor pixel): with the complement as source, the difference
        // operator gives exactly that for a black or white pen.
        SetRgb(cr_, static_cast<TColor>(~ColorToRGB(Pen.Color) & 0xFFFFFF));
        // Drawing the same black line twice restores the picture: a channel of 40 becomes 255 - 40
        // = 215, then 40 again.
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
    }
    // A pen width of 0 or less draws one pixel wide.
    cairo_set_line_width(cr_, std::max(1, Pen.Width));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    if (Pen.Style == TPenStyle::psDot) {
        const double dash[] = {1.0, 1.0};
        cairo_set_dash(cr_, dash, 2, 0);
        // Square caps would lengthen each one-pixel dot by half a pixel at both ends and close the
        // gaps.
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    } else {
        // The dash pattern persists in the context, so one left by an earlier dotted pen must be
        // cleared.
        cairo_set_dash(cr_, nullptr, 0, 0);
    }
    return true;
}

void TPaintCanvas::StrokePen() {
    cairo_stroke(cr_);
    // Without this, whatever is painted after a pmNotXor stroke would also be combined by
    // difference.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void TPaintCanvas::SetClipRect(const TRect& rect) {
    // cairo_clip intersects with the clip in force, so the old one is dropped first and the new
    // rectangle replaces it. A negative width or height counts as 0, which hides all drawing until
    // the clip changes.
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, originX_ + rect.Left, originY_ + rect.Top, std::max(0, rect.Width()),
                    std::max(0, rect.Height()));
    cairo_clip(cr_);
}

void TPaintCanvas::ClearClipRect() { cairo_reset_clip(cr_); }

void TPaintCanvas::FillRect(const TRect& r) {
    if (Brush.Style == TBrushStyle::bsClear || r.Width() <= 0 || r.Height() <= 0 || !SetSource(Brush.Color)) return;
    // Uses whole coordinates without the half-pixel shift, so Left 2 and Right 5 fill columns 2, 3
    // and 4.
    cairo_rectangle(cr_, originX_ + r.Left, originY_ + r.Top, r.Width(), r.Height());
    cairo_fill(cr_);
}

void TPaintCanvas::FrameRect(const TRect& r, TColor color) {
    if (r.Width() <= 0 || r.Height() <= 0 || !SetSource(color)) return;
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_set_line_width(cr_, 1);
    // Runs through the centres of the border pixels: from 10 to 20 the line goes from 10.5 to 19.5
    // and covers columns 10 and 19, inside the rectangle.
    cairo_rectangle(cr_, originX_ + r.Left + 0.5, originY_ + r.Top + 0.5, r.Width() - 1, r.Height() - 1);
    cairo_stroke(cr_);
}

void TPaintCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    FillRect(Rect(left, top, right, bottom));
    if (!ApplyPen()) return;
    // Keeps a thick outline inside the rectangle. With width 3 on 0 to 10 the inset is 1.5, the
    // path runs from 1.5 to 8.5 and the stroke covers 0 to 10.
    const double inset = std::max(1, Pen.Width) / 2.0;
    cairo_rectangle(cr_, originX_ + left + inset, originY_ + top + inset, std::max(0.0, right - left - 2 * inset),
                    std::max(0.0, bottom - top - 2 * inset));
    StrokePen();
}

void TPaintCanvas::RoundRect(int left, int top, int right, int bottom, int radius) {
    if (right <= left || bottom <= top) return;
    const double x = originX_ + left + 0.5, y = originY_ + top + 0.5, w = right - left - 1, h = bottom - top - 1;
    // Limits the radius to half the shorter side, so that arcs don't overlap: with w 20 and h 10,
    // a radius of 100 becomes 5. Negative values give square corners.
    const double r = std::clamp(double(radius), 0.0, std::min(w, h) / 2);
    // Starts afresh, so no line is drawn from an earlier point to the first arc. The arcs run
    // clockwise from the top right, and Cairo joins them with the straight sides.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
    if (Brush.Style != TBrushStyle::bsClear && SetSource(Brush.Color)) cairo_fill_preserve(cr_);
    if (ApplyPen()) StrokePen();
    // When there is no pen, the path kept by cairo_fill_preserve is still there and would join the
    // next shape.
    cairo_new_path(cr_);
}

void TPaintCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    // Builds the outline as a unit circle moved and scaled into place. For 0 to 11 the centre is
    // 5.5 and the radius 5, giving 0.5 to 10.5.
    cairo_translate(cr_, originX_ + (left + right) / 2.0, originY_ + (top + bottom) / 2.0);
    cairo_scale(cr_, (right - left - 1) / 2.0, (bottom - top - 1) / 2.0);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // Restoring drops the scaling but not the path. The stroke is therefore made in unscaled units
    // and is equally thick all round.
    cairo_restore(cr_);
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    if (Brush.Style != TBrushStyle::bsClear && SetSource(Brush.Color)) cairo_fill_preserve(cr_);
    if (ApplyPen()) StrokePen();
    cairo_new_path(cr_);
    cairo_restore(cr_);
}

void TPaintCanvas::LineTo(int x, int y) {
    if (ApplyPen()) {
        // Must come after ApplyPen, which sets square caps for solid pens. Butt caps end the line
        // at the given points, not half a width beyond.
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr_, originX_ + penX_ + 0.5, originY_ + penY_ + 0.5);
        cairo_line_to(cr_, originX_ + x + 0.5, originY_ + y + 0.5);
        StrokePen();
    }
    // The position moves even if the pen draws nothing, so a chain of LineTo calls keeps its
    // shape.
    MoveTo(x, y);
}

void TPaintCanvas::Polyline(const std::vector<TPaintPoint>& points) {
    // The point count is tested first, so a list that is too short returns before ApplyPen can
    // change the drawing mode.
    if (points.size() < 2 || !ApplyPen()) return;
    cairo_move_to(cr_, originX_ + points[0].X + 0.5, originY_ + points[0].Y + 0.5);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, originX_ + points[i].X + 0.5, originY_ + points[i].Y + 0.5);
    StrokePen();
}

void TPaintCanvas::PolyBezier(const std::vector<TPaintPoint>& points) {
    if (points.size() < 4 || !ApplyPen()) return;
    cairo_move_to(cr_, originX_ + points[0].X + 0.5, originY_ + points[0].Y + 0.5);
    // After the start point, each curve takes three points: two controls and an end, from which
    // the next curve starts. Seven points give two curves; with six, the last two are ignored.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        cairo_curve_to(cr_, originX_ + points[i].X + 0.5, originY_ + points[i].Y + 0.5,
                       originX_ + points[i + 1].X + 0.5, originY_ + points[i + 1].Y + 0.5,
                       originX_ + points[i + 2].X + 0.5, originY_ + points[i + 2].Y + 0.5);
    StrokePen();
}

// Uses the brush alone and walks the points as PolyBezier does, closing the shape with a straight
// line to the start. An outline needs a separate PolyBezier call.
void TPaintCanvas::FillBezier(const std::vector<TPaintPoint>& points) {
    if (points.size() < 4 || Brush.Style == TBrushStyle::bsClear || !SetSource(Brush.Color)) return;
    cairo_move_to(cr_, originX_ + points[0].X + 0.5, originY_ + points[0].Y + 0.5);
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        cairo_curve_to(cr_, originX_ + points[i].X + 0.5, originY_ + points[i].Y + 0.5,
                       originX_ + points[i + 1].X + 0.5, originY_ + points[i + 1].Y + 0.5,
                       originX_ + points[i + 2].X + 0.5, originY_ + points[i + 2].Y + 0.5);
    cairo_close_path(cr_);
    cairo_fill(cr_);
}

// Two points are accepted and give a line. The fill comes first and keeps the path, so the outline
// lies on top.
void TPaintCanvas::Polygon(const std::vector<TPaintPoint>& points) {
    if (points.size() < 2) return;
    cairo_move_to(cr_, originX_ + points[0].X + 0.5, originY_ + points[0].Y + 0.5);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, originX_ + points[i].X + 0.5, originY_ + points[i].Y + 0.5);
    cairo_close_path(cr_);
    if (Brush.Style != TBrushStyle::bsClear && SetSource(Brush.Color)) cairo_fill_preserve(cr_);
    if (ApplyPen()) StrokePen();
    cairo_new_path(cr_);
}

void TPaintCanvas::DrawFocusRect(const TRect& r) {
    const TPaintPen saved = Pen;
    const TPaintBrush savedBrush = Brush;
    Pen = {clBlack, 1, TPenStyle::psDot};
    // Stops Rectangle from filling the inside, which leaves just the dotted outline.
    Brush.Style = TBrushStyle::bsClear;
    Rectangle(r);
    Pen = saved;
    Brush = savedBrush;
}

// Draws one continuous line: up the left side and along the top in the first colour, then down the
// right side and back along the bottom in the second. Right and Bottom are exclusive, hence the -
// 1. Pen is restored, but the pen position stays at the bottom left corner.
void TPaintCanvas::Frame3D(const TRect& r, TColor topLeft, TColor bottomRight) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    const TPaintPen saved = Pen;
    Pen = {topLeft, 1, TPenStyle::psSolid};
    MoveTo(r.Left, r.Bottom - 1);
    LineTo(r.Left, r.Top);
    LineTo(r.Right - 1, r.Top);
    Pen.Color = bottomRight;
    LineTo(r.Right - 1, r.Bottom - 1);
    LineTo(r.Left, r.Bottom - 1);
    Pen = saved;
}

// Fills the face, then lays two nested one-pixel frames over it; the fill has to come first or it
// would cover them. For a rectangle one or two pixels wide the inner frame is empty and Frame3D
// skips it.
void TPaintCanvas::ButtonFace(const TRect& r) {
    const TPaintBrush saved = Brush;
    Brush = {clBtnFace, TBrushStyle::bsSolid};
    FillRect(r);
    Brush = saved;
    Frame3D(r, clBtnHighlight, cl3DDkShadow);
    Frame3D(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), clBtnFace, clBtnShadow);
}

// Dark edges at the top left and light ones at the bottom right give the pressed-in look. The
// interior is left untouched.
void TPaintCanvas::SunkenFrame(const TRect& r) {
    Frame3D(r, clGray, clSilver);
    Frame3D(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), clBlack, clBtnFace);
}

void TPaintCanvas::ArrowButton(const TRect& r, TArrowKind kind) {
    ButtonFace(r);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // Half the length of the arrow's base, at least 2. A 16 x 16 button gives 4, and centred on
    // (8, 8) the up arrow has the corners (4, 10), (12, 10) and (8, 6).
    const int s = std::max(2, std::min(r.Width(), r.Height()) / 4);
    std::vector<TPaintPoint> tri;
    switch (kind) {
        case TArrowKind::akUp:
            tri = {{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2}};
            break;
        case TArrowKind::akDown:
            tri = {{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2}};
            break;
        case TArrowKind::akLeft:
            tri = {{cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2, cy}};
            break;
        case TArrowKind::akRight:
            tri = {{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2, cy}};
            break;
    }
    const TPaintPen pen = Pen;
    const TPaintBrush brush = Brush;
    Pen = {clBtnText, 1, TPenStyle::psSolid};
    Brush = {clBtnText, TBrushStyle::bsSolid};
    Polygon(tri);
    Pen = pen;
    Brush = brush;
}

void TPaintCanvas::GradientFill(const TRect& r, TColor from, TColor to, int steps, bool vertical) {
    const int extent = vertical ? r.Height() : r.Width();
    if (extent <= 0 || r.Width() <= 0 || r.Height() <= 0) return;
    // At most one band per pixel, so no band is empty. The clamp needs extent to be at least 1,
    // which the return above ensures.
    steps = std::clamp(steps, 1, extent);
    for (int i = 0; i < steps; ++i) {
        // Computing both edges from the full extent leaves no gaps and spreads the remainder: 10
        // pixels in 3 steps give 0 to 3, 3 to 6 and 6 to 10.
        const int a = extent * i / steps, b = extent * (i + 1) / steps;
        if (!SetSource(Mix(from, to, i, steps))) return;
        if (vertical)
            cairo_rectangle(cr_, originX_ + r.Left, originY_ + r.Top + a, r.Width(), b - a);
        else
            cairo_rectangle(cr_, originX_ + r.Left + a, originY_ + r.Top, b - a, r.Height());
        cairo_fill(cr_);
    }
}

// Measures and optionally draws through the same layout, so that reported sizes match the painted
// text. The three results are set whether or not draw is true; x and y matter for drawing alone
// and name the top left corner of the text.
void TPaintCanvas::LayoutText(std::string_view text, int& width, int& height, int& ascent, bool draw, double x,
                              double y) {
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    cairo_font_options_t* options = cairo_font_options_create();
    // Leaves glyph advances unrounded, so text widths scale evenly with the font size.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The layout does not notice changes to its context by itself and has to be told.
    pango_layout_context_changed(layout);

    std::string face = gdip::InstalledFamily(Font.Name());
    if (face.empty()) face = kFallbackFace;
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.c_str());
    const TFontStyles style = Font.Style();
    pango_font_description_set_weight(description, style.Contains(fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, style.Contains(fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // A size of zero or less falls back to the default size.
    const int points = Font.Size() > 0 ? Font.Size() : TFont::DefaultSize;
    // An absolute size is in pixels times PANGO_SCALE, so Pango's own resolution setting has no
    // effect: 9 points are 12 pixels, passed as 12288.
    pango_font_description_set_absolute_size(description, points * kPixelsPerPoint * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    PangoAttrList* attributes = pango_attr_list_new();
    if (style.Contains(fsUnderline))
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style.Contains(fsStrikeOut)) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    // Line breaks in the text do not start a new line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    // The length is passed because a string_view need not end with a zero byte.
    pango_layout_set_text(layout, text.data(), int(text.size()));

    PangoRectangle logical;
    // The logical rectangle covers the line height and advances, not just the inked pixels, so the
    // height does not depend on which letters have descenders.
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    width = logical.width;
    height = logical.height;
    ascent = pango_layout_get_baseline(layout) / PANGO_SCALE;
    // A font colour of clNone or clDefault still gives measurements but paints nothing.
    if (draw && SetSource(Font.Color())) {
        cairo_save(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
        cairo_translate(cr_, originX_ + x, originY_ + y);
        // Cairo turns clockwise for positive angles because y grows downwards, so the minus makes
        // FontRotation counter-clockwise in degrees: 90 reads upwards. The turn is about (x, y),
        // since the translation comes first.
        if (FontRotation) cairo_rotate(cr_, -FontRotation * M_PI / 180.0);
        pango_cairo_show_layout(cr_, layout);
        cairo_restore(cr_);
    }
    g_object_unref(layout);
}

void TPaintCanvas::TextOut(int x, int y, std::string_view text) {
    int w, h, a;
    if (!text.empty()) LayoutText(text, w, h, a, true, x, y);
}

void TPaintCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
    // The clip set here narrows the one in force, and the restore brings that one back, which a
    // plain clip reset would not.
    cairo_save(cr_);
    cairo_rectangle(cr_, originX_ + r.Left, originY_ + r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    cairo_clip(cr_);
    TextOut(x, y, text);
    cairo_restore(cr_);
}

int TPaintCanvas::TextWidth(std::string_view text) {
    int w = 0, h, a;
    if (!text.empty()) LayoutText(text, w, h, a, false, 0, 0);
    return w;
}

int TPaintCanvas::TextHeight(std::string_view text) {
    int w, h = 0, a;
    // An empty string still reports the height of a line, measured on sample letters, while
    // TextWidth gives 0 for it.
    LayoutText(text.empty() ? std::string_view("gh") : text, w, h, a, false, 0, 0);
    return h;
}

// Distance from the top of the line to the baseline. TextOut places the top, so the baseline lies
// at y plus this value.
int TPaintCanvas::TextAscent() {
    int w, h, a = 0;
    LayoutText("gh", w, h, a, false, 0, 0);
    return a;
}

void TPaintCanvas::Draw(int x, int y, const TRasterImage& image) {
    StretchDraw(Rect(x, y, x + image.Width, y + image.Height), image);
}

void TPaintCanvas::StretchDraw(const TRect& r, const TRasterImage& image) {
    if (image.Empty() || r.Width() <= 0 || r.Height() <= 0) return;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.Width, image.Height);
    // If Cairo cannot create the surface, the picture is silently left out.
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
        gdip::RasterToSurface(image, picture);
        cairo_save(cr_);
        cairo_translate(cr_, originX_ + r.Left, originY_ + r.Top);
        cairo_scale(cr_, double(r.Width()) / image.Width, double(r.Height()) / image.Height);
        cairo_set_source_surface(cr_, picture, 0, 0);
        // Applies to the source pattern just set, so it must follow cairo_set_source_surface.
        // Nearest repeats pixels without blending: 2 x 2 stretched to 4 x 4 turns each pixel into
        // a 2 x 2 block.
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }
    cairo_surface_destroy(picture);
}

TRasterImage TPaintCanvas::ToRaster() const {
    // The raster applies the pixel cap as well as the side limit, so a canvas above
    // kMaxImagePixels raises EInvalidGraphic here.
    TRasterImage raster(width_, height_);
    gdip::SurfaceToRaster(surface_, raster);
    return raster;
}

TColor TPaintCanvas::PixelAt(int x, int y) const {
    // Positions count from the surface corner and ignore originX_ and originY_; outside the
    // surface the answer is clNone.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
    // Pending drawing has to be completed before the pixel memory is read directly.
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // Cairo stores each pixel as a 32-bit number in host byte order, so the shifts below work on
    // either endianness. The stride is in bytes, which is why the row is found through a byte
    // pointer first.
    const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace qor
