// Images as premultiplied Cairo surfaces, and drawing surfaces on images and
// on component-library canvases.
#include <algorithm>
#include <cstring>

#include "platform/graphics/GdipEngine.h"
#include "platform/graphics/Graphics.h"

namespace qor::gdip {
namespace {

// Converts pixels between straight RGBA rasters and Cairo's premultiplied ARGB surfaces, and opens
// drawing contexts on images and canvases. Drawing on an image goes straight to the image's
// surface. A canvas gets a separate surface, filled from its bitmap at the start; WriteBack copies
// the result to the canvas, at the latest in the destructor, and ReadBack fetches what the canvas
// holds now.
std::uint32_t* Row(unsigned char* data, int stride, int y) {
    return reinterpret_cast<std::uint32_t*>(data + y * stride);
}

PixelFormat DecodedFormat(TImageFormat source, const TRasterImage& image) {
    if (source == TImageFormat::Gif) return PixelFormat8bppIndexed;
    if (source == TImageFormat::Jpeg) return PixelFormat24bppRGB;
    // Looks at the alpha bytes alone, one in four; the first that is not 255 settles the format.
    // This matters later, as ToRaster and RowToRgba pass on alpha just for formats that have it.
    for (std::size_t i = 3; i < image.Pixels.size(); i += 4)
        if (image.Pixels[i] != 255) return PixelFormat32bppARGB;
    return PixelFormat24bppRGB;
}

// Copies cover what the raster and the surface have in common, should a
// lent canvas have changed its size.
int CommonWidth(const TRasterImage& raster, cairo_surface_t* surface) {
    return std::min(raster.Width, cairo_image_surface_get_width(surface));
}
int CommonHeight(const TRasterImage& raster, cairo_surface_t* surface) {
    return std::min(raster.Height, cairo_image_surface_get_height(surface));
}

}  // namespace

void RasterToSurface(const TRasterImage& raster, cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = CommonWidth(raster, surface), height = CommonHeight(raster, surface);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* out = Row(data, stride, y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = raster.Pixel(x, y);
            const std::uint32_t a = p[3];
            // Adding 127 rounds to the nearest value and keeps the channel from exceeding alpha,
            // as premultiplied pixels require: 200 at alpha 128 becomes 100.
            auto ch = [&](int c) { return (std::uint32_t(p[c]) * a + 127) / 255; };
            out[x] = (a << 24) | (ch(0) << 16) | (ch(1) << 8) | ch(2);
        }
    }
    // Tells Cairo that the pixels changed behind its back; the flush above is its counterpart
    // before direct access.
    cairo_surface_mark_dirty(surface);
}

void SurfaceToRaster(cairo_surface_t* surface, TRasterImage& raster) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = CommonWidth(raster, surface), height = CommonHeight(raster, surface);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = Row(data, stride, y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = in[x], a = v >> 24;
            std::uint8_t* p = raster.Pixel(x, y);
            auto ch = [&](int shift) {
                const std::uint32_t c = (v >> shift) & 0xFF;
                // Undoes the premultiplication, with alpha 0 giving 0 instead of a division by
                // zero. Partly transparent colours may come back slightly changed: 200 at alpha
                // 128 is stored as 100 and returns as 199. Opaque ones return exactly.
                return std::uint8_t(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0);
            };
            p[0] = ch(16), p[1] = ch(8), p[2] = ch(0), p[3] = std::uint8_t(a);
        }
    }
}

std::unique_ptr<GpImage> GpImage::FromRaster(const TRasterImage& raster, TImageFormat source, PixelFormat format) {
    auto image = std::make_unique<GpImage>();
    image->Surface = NewSurface(raster.Width, raster.Height);
    if (!image->Surface) return nullptr;
    image->Source = source;
    image->Format = format;
    RasterToSurface(raster, image->Surface.get());
    return image;
}

std::unique_ptr<GpImage> GpImage::Decode(std::string_view bytes) {
    const TDecodedImage decoded = DecodeImage(bytes);
    return FromRaster(decoded.Image, decoded.Format, DecodedFormat(decoded.Format, decoded.Image));
}

// The caller provides a row inside the image and room for four bytes per pixel at p; neither is
// checked.
void GpImage::RowToRgba(int y, std::uint8_t* p) const {
    cairo_surface_t* surface = Surface.get();
    const std::uint32_t* in = Row(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), y);
    const bool alpha = (Format & PixelFormatAlpha) != 0;
    for (int x = 0; x < Width(); ++x, p += 4) {
        const std::uint32_t v = in[x];
        // Premultiplied channels taken as they are equal the colour over black: red at alpha 128
        // comes out as 128, 0, 0, 255.
        if (!alpha) {
            p[0] = std::uint8_t(v >> 16), p[1] = std::uint8_t(v >> 8), p[2] = std::uint8_t(v), p[3] = 255;
            continue;
        }
        const std::uint32_t a = v >> 24;
        auto ch = [&](int shift) {
            const std::uint32_t c = (v >> shift) & 0xFF;
            return std::uint8_t(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0);
        };
        p[0] = ch(16), p[1] = ch(8), p[2] = ch(0), p[3] = std::uint8_t(a);
    }
}

TRasterImage GpImage::ToRaster() const {
    TRasterImage raster(Width(), Height());
    if (Format & PixelFormatAlpha) {
        SurfaceToRaster(Surface.get(), raster);
        return raster;
    }
    // No alpha to keep: what was drawn lies on black.
    cairo_surface_flush(Surface.get());
    unsigned char* data = cairo_image_surface_get_data(Surface.get());
    const int stride = cairo_image_surface_get_stride(Surface.get());
    for (int y = 0; y < raster.Height; ++y) {
        const std::uint32_t* in = Row(data, stride, y);
        for (int x = 0; x < raster.Width; ++x) {
            std::uint8_t* p = raster.Pixel(x, y);
            p[0] = std::uint8_t(in[x] >> 16), p[1] = std::uint8_t(in[x] >> 8), p[2] = std::uint8_t(in[x]), p[3] = 255;
        }
    }
    return raster;
}

TSurfaceRef KeyedSurface(const GpImage& image, const GpImageAttributes* attributes) {
    // Without a colour key the result is the image's own surface, not a copy, so drawing on it
    // would change the image.
    if (!attributes || !attributes->ColorKey) return image.Surface;
    TSurfaceRef copy = NewSurface(image.Width(), image.Height());
    if (!copy) return copy;
    // The key is compared with straight colours; premultiplied ones would be darker wherever alpha
    // is below 255.
    TRasterImage raster(image.Width(), image.Height());
    SurfaceToRaster(image.Surface.get(), raster);
    const ARGB lo = attributes->KeyLow, hi = attributes->KeyHigh;
    for (std::size_t i = 0; i < raster.Pixels.size(); i += 4) {
        std::uint8_t* p = &raster.Pixels[i];
        bool inside = true;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            // Both bounds are inclusive and all three channels must fit. With a key from F0F0F0 to
            // FFFFFF, the colour 250, 245, 240 is cleared and 250, 239, 250 stays.
            inside = inside && p[c] >= ((lo >> shift) & 0xFF) && p[c] <= ((hi >> shift) & 0xFF);
        }
        if (inside) std::memset(p, 0, 4);
    }
    RasterToSurface(raster, copy.get());
    return copy;
}

GpGraphics::GpGraphics(TSurfaceRef surface, TCanvas* canvas) : surface_(std::move(surface)), canvas_(canvas) {
    cr_ = cairo_create(surface_.get());
    // AlignToPixels in the paint code adds the same offset to its patterns, which is what puts
    // hatch and texture tiles on whole device pixels; the two must change together.
    cairo_translate(cr_, kPixelOffset, kPixelOffset);
}

GpGraphics::~GpGraphics() {
    // Runs while the surface still exists, and writes through a plain pointer, so the canvas has
    // to outlive this object.
    WriteBack();
    cairo_destroy(cr_);
}

std::unique_ptr<GpGraphics> GpGraphics::OnImage(GpImage& image) {
    if (!image.Surface) return nullptr;
    return std::unique_ptr<GpGraphics>(new GpGraphics(image.Surface, nullptr));
}

std::unique_ptr<GpGraphics> GpGraphics::OnCanvas(TCanvas& canvas) {
    const TRasterImage& bitmap = canvas.Bitmap();
    TSurfaceRef surface = NewSurface(bitmap.Width, bitmap.Height);
    if (!surface) return nullptr;
    // Starting from the canvas's present content lets shapes blend with it and keeps WriteBack
    // from wiping what was not drawn over.
    RasterToSurface(bitmap, surface.get());
    return std::unique_ptr<GpGraphics>(new GpGraphics(std::move(surface), &canvas));
}

void GpGraphics::WriteBack() {
    // Copies the whole common area, so changes made to the bitmap since the last ReadBack are
    // overwritten.
    if (canvas_) SurfaceToRaster(surface_.get(), canvas_->Bitmap());
}

void GpGraphics::ReadBack() {
    // The reverse holds here: drawing not yet written back is lost.
    if (canvas_) RasterToSurface(canvas_->Bitmap(), surface_.get());
}

cairo_antialias_t GpGraphics::ShapeAntialias() const {
    switch (Smoothing) {
        case SmoothingModeHighQuality:
        case SmoothingModeAntiAlias:
        case SmoothingModeAntiAlias8x8:
            return CAIRO_ANTIALIAS_GRAY;
        default:
            // With this result GpPen::Apply also widens thin pens to one pixel.
            return CAIRO_ANTIALIAS_NONE;
    }
}

cairo_antialias_t GpGraphics::TextAntialias() const {
    return TextHint == TextRenderingHintSingleBitPerPixel || TextHint == TextRenderingHintSingleBitPerPixelGridFit
               ? CAIRO_ANTIALIAS_NONE
               : CAIRO_ANTIALIAS_GRAY;
}

}  // namespace qor::gdip
