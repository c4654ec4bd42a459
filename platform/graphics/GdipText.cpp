// Text of the drawing layer: installed families through fontconfig, layout
// and glyph outlines through Pango on the drawing surface's own context.
// Pango's default font map is per thread, so request threads share no font
// state of ours.
#include <algorithm>
#include <array>
#include <memory>

#include "platform/graphics/DrawingText.h"
#include "platform/graphics/GdipEngine.h"
#include "platform/rtl/Sanitizers.h"
#include "platform/rtl/SysUtils.h"

namespace qor::gdip {
namespace {

// GDI+-like padding at each end of a measured or drawn text, in ems.
constexpr double kTextPaddingEm = 1.0 / 6.0;
// Device-independent pixels: a point size becomes size * 96 / 72, so 12 pt is 16 px, whatever the
// real resolution of the surface.
constexpr double kPixelsPerInch = 96;
constexpr double kPointsPerInch = 72;

// Faces installed as metric-compatible stand-ins for the Windows fonts.
struct TFaceAlias {
    std::string_view Name, Face;
};
// InstalledFamily stops at the first entry whose Name matches, and a matched name is looked up
// under its Face alone.
constexpr std::array<TFaceAlias, 7> kMetricAliases = {{
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
}};

// The three deleters tie fontconfig's C objects to unique_ptr, so each early return in
// ListedFamily releases what was created before it.
struct TFcPatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct TFcObjectSetFree {
    void operator()(FcObjectSet* p) const { FcObjectSetDestroy(p); }
};
struct TFcFontSetFree {
    void operator()(FcFontSet* p) const { FcFontSetDestroy(p); }
};

// The family name of an installed font that answers to `name`, as fontconfig
// spells it; empty when no installed font has that family.
std::string ListedFamily(const std::string& name) {
    std::unique_ptr<FcPattern, TFcPatternFree> pattern(FcPatternCreate());
    // Only the family property is asked for, so the listed patterns carry family names and nothing
    // else.
    std::unique_ptr<FcObjectSet, TFcObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !objects) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    std::unique_ptr<FcFontSet, TFcFontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts) return {};
    for (int i = 0; i < fonts->nfont; ++i) {
        // A font may carry several family names, for instance localized ones; k walks them until
        // fontconfig reports no further value. The string belongs to the font set, so it is copied
        // into the returned std::string before the set is destroyed.
        FcChar8* family = nullptr;
        for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
            if (SameText(reinterpret_cast<const char*>(family), name)) return reinterpret_cast<const char*>(family);
    }
    return {};
}

// Strips spaces line by line, keeping the line breaks: "ab  \r\ncd " becomes "ab\r\ncd". A '\r'
// before the break is set aside first, since it would otherwise hide the spaces in front of it.
std::string WithoutTrailingSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The test is <= so that a text ending in '\n' still gets its last, empty line; the break at
    // the end of the text finishes the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        out += line;
        if (cr) out += '\r';
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// "&x" shows "x" (underlined by the original when shown; plain here), "&&"
// shows "&".
std::string WithoutHotkeys(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the marker and copies the next byte unexamined, so the second '&' of "&&" is not
        // taken for a new marker. A single '&' at the very end has nothing to mark and stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The share of the free space that goes before the text: none for near, half for centre, all of it
// for far.
double Factor(StringAlignment a) { return a == StringAlignmentCenter ? 0.5 : a == StringAlignmentFar ? 1.0 : 0.0; }

}  // namespace

std::string InstalledFamily(std::string_view name) {
    if (name.empty()) return {};
    for (const TFaceAlias& alias : kMetricAliases)
        if (SameText(alias.Name, name)) return ListedFamily(std::string(alias.Face));
    return ListedFamily(std::string(name));
}

// Converts the size to pixels at 96 per inch: 25.4 mm gives 96 and 300 document units give 96.
// Units without a case of their own are passed through as pixels.
double GpFont::Pixels() const {
    switch (SizeUnit) {
        case UnitPoint:
            return Size * kPixelsPerInch / kPointsPerInch;
        case UnitInch:
            return Size * kPixelsPerInch;
        case UnitDocument:
            return Size * kPixelsPerInch / 300;
        case UnitMillimeter:
            return Size * kPixelsPerInch / 25.4;
        default:
            return Size;
    }
}

int CharacterCount(std::string_view text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes of "é"
    // count once.
    return int(std::count_if(text.begin(), text.end(), [](char c) { return (std::uint8_t(c) & 0xC0) != 0x80; }));
}

// Cuts after `length` code points and never inside one; a negative length means the whole text.
// For "éa" and length 1 the loop passes both bytes of "é" and stops at the 'a', giving two bytes.
std::string_view TextPrefix(std::string_view text, int length) {
    if (length < 0) return text;
    std::size_t i = 0;
    for (int chars = 0; i < text.size(); ++i) {
        if ((std::uint8_t(text[i]) & 0xC0) != 0x80 && chars++ == length) break;
    }
    return text.substr(0, i);
}

TTextLayout::TTextLayout(const GpGraphics& graphics, const GpFont& font, const GpStringFormat* format,
                         std::string_view text, const TGPRectF& rect)
    : rect_(rect) {
    const GpStringFormat f = format ? *format : GpStringFormat{};
    // Both values describe the caller's text, before hotkey markers and trailing spaces are
    // removed. A text of spaces alone is therefore not empty_: its box keeps the padding and the
    // line height.
    codepoints_ = CharacterCount(text);
    empty_ = text.empty();
    std::string shown = f.Hotkey == HotkeyPrefixNone ? std::string(text) : WithoutHotkeys(text);
    if (!(f.Flags & StringFormatFlagsMeasureTrailingSpaces)) shown = WithoutTrailingSpaces(shown);

    layout_ = pango_cairo_create_layout(graphics.Cr());
    // Unhinted outlines and metrics: the same sizes on every surface.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, graphics.TextAntialias());
    pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
    cairo_font_options_destroy(options);
    // Pango caches what it worked out from the context, so the layout has to be told that the font
    // options changed under it.
    pango_layout_context_changed(layout_);

    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.Face.c_str());
    pango_font_description_set_weight(description,
                                      (font.Style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     (font.Style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units, which keeps Pango from applying a resolution of its own
    // to a size Pixels() has already converted.
    pango_font_description_set_absolute_size(description, font.Pixels() * PANGO_SCALE);
    pango_layout_set_font_description(layout_, description);
    // The layout holds its own copy of the description, and further down its own reference to the
    // attribute list, so both are released here.
    pango_font_description_free(description);
    if (font.Style & (FontStyleUnderline | FontStyleStrikeout)) {
        PangoAttrList* attributes = pango_attr_list_new();
        if (font.Style & FontStyleUnderline)
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.Style & FontStyleStrikeout) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout_, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_text(layout_, shown.data(), int(shown.size()));
    pango_layout_set_alignment(layout_, f.Align == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                        : f.Align == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                                         : PANGO_ALIGN_LEFT);

    // With a 12 px font the pad is 2 px at each end, so a 100 px rectangle leaves the layout 96
    // px. A width of zero or less means there is no bound, and rect.X then acts as an anchor
    // point.
    const double pad = font.Pixels() * kTextPaddingEm;
    const bool bounded = rect.Width > 0;
    const bool wrap = bounded && !(f.Flags & StringFormatFlagsNoWrap);
    const bool ellipsis = bounded && f.Trimming >= StringTrimmingEllipsisCharacter;
    if (wrap || ellipsis) {
        // The floor of 1 px matters for rectangles narrower than both pads: Pango reads a negative
        // width as no limit at all.
        pango_layout_set_width(layout_, int(std::max(1.0, rect.Width - 2 * pad) * PANGO_SCALE));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }
    if (ellipsis) {
        pango_layout_set_ellipsize(
            layout_, f.Trimming == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
        // With a height set, Pango wraps until the height is used up and then ellipsizes. Without
        // one it keeps each paragraph to a single line, which is what the no-wrap case relies on.
        if (wrap && rect.Height > 0) pango_layout_set_height(layout_, int(rect.Height * PANGO_SCALE));
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    const double lx = double(logical.x) / PANGO_SCALE, ly = double(logical.y) / PANGO_SCALE;
    const double lw = shown.empty() ? 0 : double(logical.width) / PANGO_SCALE;
    const double lh = double(logical.height) / PANGO_SCALE;
    const int lineCount = pango_layout_get_line_count(layout_);

    // With a layout width set, Pango has already aligned the lines inside it and lx holds the
    // resulting shift. Otherwise the alignment is done here: an unbounded, centred 40 px box
    // anchored at 100 starts at 80. Subtracting lx puts the ink origin where the box expects it.
    double boxW = lw + 2 * pad, boxX;
    if (wrap || ellipsis) {
        originX_ = rect.X + pad;
        boxX = rect.X + lx;
    } else {
        boxX = bounded ? rect.X + (rect.Width - boxW) * Factor(f.Align) : rect.X - boxW * Factor(f.Align);
        originX_ = boxX + pad - lx;
    }
    double boxH = lh;
    double boxY =
        rect.Height > 0 ? rect.Y + (rect.Height - lh) * Factor(f.LineAlign) : rect.Y - lh * Factor(f.LineAlign);
    // Taken before the box is clamped below, so text too tall for its rectangle keeps its aligned
    // position and only the reported box shrinks.
    originY_ = boxY - ly;
    lines_ = lineCount;
    // The box never leaves a bounded layout rectangle.
    if (bounded && boxW > rect.Width) boxX = rect.X, boxW = rect.Width;
    if (rect.Height > 0 && boxH > rect.Height) {
        // Counts whole lines by their average height: four lines of 80 px in a 50 px rectangle are
        // 20 px each, so two are reported.
        const double lineHeight = lineCount > 0 ? lh / lineCount : lh;
        lines_ = lineHeight > 0 ? std::min(lineCount, int(rect.Height / lineHeight)) : lineCount;
        boxY = rect.Y, boxH = rect.Height;
    }
    if (empty_) boxX = rect.X, boxY = rect.Y, boxW = 0, boxH = 0, lines_ = 0;
    box_ = TGPRectF{float(boxX), float(boxY), float(boxW), float(boxH)};
    clip_ = !(f.Flags & StringFormatFlagsNoClip) && rect.Width > 0 && rect.Height > 0;
}

TTextLayout::~TTextLayout() {
    if (layout_) g_object_unref(layout_);
}

void TTextLayout::Draw(cairo_t* cr, cairo_pattern_t* source, cairo_antialias_t antialias) const {
    if (empty_ || !source) return;
    cairo_save(cr);
    // The path is not part of what cairo_save keeps, so one left by earlier drawing would be
    // filled along with the glyphs.
    cairo_new_path(cr);
    if (clip_) {
        cairo_rectangle(cr, rect_.X, rect_.Y, rect_.Width, rect_.Height);
        cairo_clip(cr);
    }
    // Pango places the layout's top left corner at the current point. This has to follow the clip,
    // because cairo_clip clears the path and the point with it.
    cairo_move_to(cr, originX_, originY_);
    // Glyphs become an ordinary path and are filled, so any pattern can colour them and the
    // antialias mode of shapes applies.
    pango_cairo_layout_path(cr, layout_);
    cairo_set_source(cr, source);
    cairo_set_antialias(cr, antialias);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace qor::gdip

#if QOR_ADDRESS_SANITIZER
// Fontconfig's patterns behind Pango's font caches are kept for the life of
// the process and never freed; the leak checker is told not to report them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
