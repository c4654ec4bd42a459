// JPEG through libjpeg-turbo. The library's default error handler ends the
// process; ours throws instead, and our memory source raises at the end of
// the data rather than inventing an end marker, so truncated files fail.
// jpeglib.h uses size_t and FILE without including what declares them.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/CodecDetail.h"

namespace qor::codec {
namespace {

constexpr std::string_view kJpeg = "JPEG";
// More progressive scans than this is an attack, not a picture.
constexpr int kMaxJpegScans = 500;
// 512 MB in bytes (536,870,912), which still fits a 32-bit long. It bounds the library's own
// working memory, such as the coefficients a progressive image keeps, and not the RGBA raster.
constexpr long kMaxJpegMemory = 512L << 20;

// libjpeg requires that this handler does not return. The exception leaves through the library's
// frames, and the destructor of the object owning the codec state then releases its memory.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, message);
    Fail(kJpeg, message);
}

// Warnings (extraneous bytes and the like) are tolerated as browsers do.
void JpegEmitMessage(j_common_ptr, int) {}

// Runs repeatedly while the library works, so the limit takes effect during decoding: scan 500
// passes and scan 501 raises. The is_decompressor test must come before the cast, since the common
// pointer may also denote a compressor.
void JpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        Fail(kJpeg, "too many scans");
}

// Nothing to do: the TJpegReader constructor has already pointed the source at the whole input.
void SourceInit(j_decompress_ptr) {}
// The buffer holds the complete file from the start, so a request for more means the data is cut
// short. The return merely satisfies the signature, as ERREXIT throws.
boolean SourceFill(j_decompress_ptr cinfo) {
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}
// Compares before advancing, so the read pointer stays inside the input: with 10 bytes left,
// skipping 10 is accepted and 11 raises. A count of zero or less is a no-op.
void SourceSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    if (std::size_t(count) > cinfo->src->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
    cinfo->src->next_input_byte += count;
    cinfo->src->bytes_in_buffer -= std::size_t(count);
}
void SourceTerm(j_decompress_ptr) {}

// Owns the decompressor, so that an error anywhere after creation frees it.
struct TJpegDecompressor {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error manager has to be attached before jpeg_create_decompress, which can already report
    // errors through it.
    TJpegDecompressor() {
        cinfo.err = jpeg_std_error(&err);
        err.error_exit = JpegErrorExit;
        err.emit_message = JpegEmitMessage;
        jpeg_create_decompress(&cinfo);
    }
    ~TJpegDecompressor() { jpeg_destroy_decompress(&cinfo); }
    // A copy would free the same library memory twice and keep a pointer to the other object's
    // err.
    TJpegDecompressor(const TJpegDecompressor&) = delete;
    TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;
};

// Reads the header on construction; after that the size is available, and ReadRgba may be called
// once to decode. The source points into the caller's bytes, which must outlive the reader.
class TJpegReader {
public:
    explicit TJpegReader(std::string_view bytes) {
        // Possible only now, because creating the decompressor is what sets up cinfo_.mem.
        cinfo_.mem->max_memory_to_use = kMaxJpegMemory;
        progress_.progress_monitor = JpegProgress;
        cinfo_.progress = &progress_;
        source_.init_source = SourceInit;
        source_.fill_input_buffer = SourceFill;
        source_.skip_input_data = SourceSkip;
        source_.resync_to_restart = jpeg_resync_to_restart;
        source_.term_source = SourceTerm;
        source_.next_input_byte = reinterpret_cast<const JOCTET*>(bytes.data());
        source_.bytes_in_buffer = bytes.size();
        cinfo_.src = &source_;
        // TRUE makes a file that holds tables but no picture an error. The size is then checked
        // before a raster is allocated.
        jpeg_read_header(&cinfo_, TRUE);
        CheckImageSize(kJpeg, cinfo_.image_width, cinfo_.image_height);
    }
    int Width() const { return int(cinfo_.image_width); }
    int Height() const { return int(cinfo_.image_height); }

    TRasterImage ReadRgba() {
        // libjpeg does not convert CMYK or YCCK to RGB, so these are read as CMYK and converted
        // below. Both layouts take 4 bytes a pixel, so rows go straight into the RGBA buffer.
        const bool cmyk = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
        // Has to be set after the header is read, which fills in a default, and before
        // jpeg_start_decompress, which fixes the output layout.
        cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
        jpeg_start_decompress(&cinfo_);
        if (int(cinfo_.output_width) != Width() || int(cinfo_.output_height) != Height() ||
            cinfo_.output_components != 4)
            Fail(kJpeg, "unexpected output layout");
        TRasterImage image(Width(), Height());
        // The library advances output_scanline with each row read, which both moves the target row
        // and ends the loop.
        while (cinfo_.output_scanline < cinfo_.output_height) {
            JSAMPROW row = image.Pixel(0, int(cinfo_.output_scanline));
            if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) Fail(kJpeg, "data ends too early");
        }
        if (cmyk) {
            // Adobe writes CMYK inverted; plain CMYK is not.
            const bool inverted = cinfo_.saw_Adobe_marker;
            for (std::size_t i = 0; i < image.Pixels.size(); i += 4) {
                std::uint8_t* p = &image.Pixels[i];
                // Brings both variants to the same scale, where 255 means no ink. Plain CMYK with
                // C 55 and K 127 gives v 200 and k 128, so red becomes (200 * 128 + 127) / 255 =
                // 100.
                unsigned k = inverted ? p[3] : 255u - p[3];
                for (int c = 0; c < 3; ++c) {
                    unsigned v = inverted ? p[c] : 255u - p[c];
                    p[c] = std::uint8_t((v * k + 127) / 255);
                }
                // The fourth byte held K until now; it becomes an opaque alpha, and so must be
                // overwritten after k is read.
                p[3] = 255;
            }
        }
        return image;
    }

private:
    TJpegDecompressor decompressor_;
    // Bound to the member above, so decompressor_ must stay declared first.
    jpeg_decompress_struct& cinfo_ = decompressor_.cinfo;
    jpeg_progress_mgr progress_{};
    jpeg_source_mgr source_{};
};

}  // namespace

TDecodedImage DecodeJpeg(std::string_view bytes) {
    TJpegReader reader(bytes);
    return SingleImage(TImageFormat::Jpeg, reader.ReadRgba());
}

TImageInfo ReadJpegInfo(std::string_view bytes) {
    // The constructor alone is enough: it stops after the header, and no pixels are decoded.
    TJpegReader reader(bytes);
    return SingleImageInfo(TImageFormat::Jpeg, reader.Width(), reader.Height());
}

}  // namespace qor::codec

namespace qor {
namespace {

constexpr std::size_t kJpegOutChunk = 64 * 1024;

// pub must remain the first member, because the callbacks cast the library's pointer to it back to
// the whole struct. out is borrowed from the running Write call.
struct TJpegDestination {
    jpeg_destination_mgr pub{};
    std::string* out = nullptr;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kJpegOutChunk);
};

void DestInit(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<TJpegDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
}
// Appends the entire buffer and ignores free_in_buffer, which libjpeg does not keep current at
// this call. TRUE reports the buffer as emptied; FALSE would suspend compression.
boolean DestEmpty(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<TJpegDestination*>(cinfo->dest);
    dest->out->append(reinterpret_cast<const char*>(dest->buffer.data()), dest->buffer.size());
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
    return TRUE;
}
// Called from jpeg_finish_compress to deliver the partly filled last chunk: with 65000 bytes still
// free of 65536, the final 536 are appended.
void DestTerm(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<TJpegDestination*>(cinfo->dest);
    dest->out->append(reinterpret_cast<const char*>(dest->buffer.data()),
                      dest->buffer.size() - dest->pub.free_in_buffer);
}

class TJpegWriter {
public:
    TJpegWriter() {
        cinfo_.err = jpeg_std_error(&err_);
        err_.error_exit = codec::JpegErrorExit;
        err_.emit_message = codec::JpegEmitMessage;
        jpeg_create_compress(&cinfo_);
        created_ = true;
    }
    ~TJpegWriter() {
        if (created_) jpeg_destroy_compress(&cinfo_);
    }
    TJpegWriter(const TJpegWriter&) = delete;
    TJpegWriter& operator=(const TJpegWriter&) = delete;

    // Flattens and compresses one row at a time, so no second full-size image is needed. dest_.out
    // points at the local string and is valid during this call alone.
    std::string Write(const TRasterImage& image, int quality, std::uint32_t background) {
        std::string out;
        dest_.out = &out;
        dest_.pub.init_destination = DestInit;
        dest_.pub.empty_output_buffer = DestEmpty;
        dest_.pub.term_destination = DestTerm;
        cinfo_.dest = &dest_.pub;
        cinfo_.image_width = JDIMENSION(image.Width);
        cinfo_.image_height = JDIMENSION(image.Height);
        cinfo_.input_components = 3;
        cinfo_.in_color_space = JCS_RGB;
        // Needs in_color_space set beforehand, and resets the quality tables, so jpeg_set_quality
        // has to follow it.
        jpeg_set_defaults(&cinfo_);
        // Out-of-range qualities are pulled in: 0 becomes 1 and 250 becomes 100. TRUE keeps the
        // quantisation values within what baseline JPEG allows.
        jpeg_set_quality(&cinfo_, std::clamp(quality, 1, 100), TRUE);
        jpeg_start_compress(&cinfo_, TRUE);
        std::vector<JSAMPLE> row(std::size_t(image.Width) * 3);
        for (int y = 0; y < image.Height; ++y) {
            for (int x = 0; x < image.Width; ++x)
                codec::OverBackground(image.Pixel(x, y), background, &row[std::size_t(x) * 3]);
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo_, rows, 1);
        }
        // Flushes the remaining output through DestTerm; before this call the string lacks the end
        // of the file.
        jpeg_finish_compress(&cinfo_);
        return out;
    }

private:
    jpeg_compress_struct cinfo_{};
    jpeg_error_mgr err_{};
    TJpegDestination dest_;
    bool created_ = false;
};

}  // namespace

std::string EncodeJpeg(const TRasterImage& image, int quality, std::uint32_t background) {
    // Write indexes pixels by Width and Height, so a mismatched buffer must be refused first.
    codec::CheckRaster("JPEG", image);
    TJpegWriter writer;
    return writer.Write(image, quality, background);
}

}  // namespace qor
