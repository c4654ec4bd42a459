// PNG through libpng. libpng's error callback throws, so no error of the
// library ever reaches its default handler (which would longjmp to nowhere).
#include <png.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/graphics/CodecDetail.h"

namespace qor::codec {
namespace {

constexpr std::string_view kPng = "PNG";

[[noreturn]] void PngError(png_structp, png_const_charp message) { Fail(kPng, message ? message : "corrupt data"); }
void PngWarning(png_structp, png_const_charp) {}

struct TPngSource {
    std::string_view Bytes;
    std::size_t Pos = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t wanted) {
    auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
    if (wanted > source->Bytes.size() - source->Pos) png_error(png, "data ends too early");
    std::memcpy(out, source->Bytes.data() + source->Pos, wanted);
    source->Pos += wanted;
}

// Owns libpng's read structures, so that an error anywhere frees them.
struct TPngReadHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    TPngReadHandles() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
        if (!png) Fail(kPng, "out of memory");
        info = png_create_info_struct(png);
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            Fail(kPng, "out of memory");
        }
    }
    ~TPngReadHandles() { png_destroy_read_struct(&png, &info, nullptr); }
    TPngReadHandles(const TPngReadHandles&) = delete;
    TPngReadHandles& operator=(const TPngReadHandles&) = delete;
};

class TPngReader {
public:
    explicit TPngReader(std::string_view bytes) : source_{bytes}, png_(handles_.png), info_(handles_.info) {
        png_set_user_limits(png_, kMaxImageSide, kMaxImageSide);
        // Ancillary chunks (text, profiles) cannot grow without bound.
        png_set_chunk_cache_max(png_, 128);
        png_set_chunk_malloc_max(png_, 8u << 20);
        png_set_read_fn(png_, &source_, ReadFromMemory);
        png_read_info(png_, info_);
        CheckImageSize(kPng, png_get_image_width(png_, info_), png_get_image_height(png_, info_));
    }

    int Width() const { return int(png_get_image_width(png_, info_)); }
    int Height() const { return int(png_get_image_height(png_, info_)); }

    TRasterImage ReadRgba() {
        const int colorType = png_get_color_type(png_, info_);
        const int depth = png_get_bit_depth(png_, info_);
        if (depth == 16) png_set_strip_16(png_);
        if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
        if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png_);
        if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
        png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        if (png_get_rowbytes(png_, info_) != std::size_t(Width()) * 4) Fail(kPng, "unexpected row layout");
        TRasterImage image(Width(), Height());
        std::vector<png_bytep> rows(std::size_t(image.Height));
        for (int y = 0; y < image.Height; ++y) rows[std::size_t(y)] = image.Pixel(0, y);
        png_read_image(png_, rows.data());
        return image;
    }

private:
    TPngSource source_;
    TPngReadHandles handles_;
    png_structp png_;
    png_infop info_;
};

}  // namespace

TDecodedImage DecodePng(std::string_view bytes) {
    TPngReader reader(bytes);
    return SingleImage(TImageFormat::Png, reader.ReadRgba());
}

TImageInfo ReadPngInfo(std::string_view bytes) {
    TPngReader reader(bytes);
    return SingleImageInfo(TImageFormat::Png, reader.Width(), reader.Height());
}

}  // namespace qor::codec

namespace qor {
namespace {

// The pictures written here are drawn ones (flat fills, gradients, anti-aliased
// edges) re-encoded on every change: a fast level with no row filter writes
// them several times faster than libpng's default (level 6, adaptive filters)
// and, for such pictures, in files of about the same size.
constexpr int kPngCompressionLevel = 3;
// A smaller match table than zlib's default (8): for pictures of a few
// hundred pixels a side the files stay the same size, and the encoder's
// memory (set up afresh for every file) is a third smaller and faster to
// set up.
constexpr int kPngMemoryLevel = 6;

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}

class TPngWriter {
public:
    TPngWriter() {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, codec::PngError, codec::PngWarning);
        if (!png_) codec::Fail(codec::kPng, "out of memory");
        info_ = png_create_info_struct(png_);
        if (!info_) {
            png_destroy_write_struct(&png_, nullptr);
            codec::Fail(codec::kPng, "out of memory");
        }
    }
    ~TPngWriter() { png_destroy_write_struct(&png_, &info_); }
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;

    std::string Write(int width, int height, const std::function<void(int y, std::uint8_t* rgba)>& row) {
        std::string out;
        png_set_write_fn(png_, &out, WriteToString, NoFlush);
        png_set_compression_level(png_, kPngCompressionLevel);
        png_set_compression_mem_level(png_, kPngMemoryLevel);
        png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_IHDR(png_, info_, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png_, info_);
        std::vector<std::uint8_t> buffer(std::size_t(width) * 4);
        for (int y = 0; y < height; ++y) {
            row(y, buffer.data());
            png_write_row(png_, buffer.data());
        }
        png_write_end(png_, nullptr);
        return out;
    }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

std::string EncodePng(const TRasterImage& image) {
    codec::CheckRaster(codec::kPng, image);
    TPngWriter writer;
    return writer.Write(image.Width, image.Height, [&image](int y, std::uint8_t* rgba) {
        std::copy_n(image.Pixel(0, y), std::size_t(image.Width) * 4, rgba);
    });
}

std::string EncodePngRows(int width, int height, const std::function<void(int y, std::uint8_t* rgba)>& row) {
    codec::CheckImageSize(codec::kPng, width, height);
    TPngWriter writer;
    return writer.Write(width, height, row);
}

}  // namespace qor
