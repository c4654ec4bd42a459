/*
 * Keeps a list of equally sized RGBA pictures, blends them by alpha over a colour or another
 * bitmap, and publishes them as files with a URL. Pictures given as bytes, a file or a resource
 * end in the Add overload for a decoded image, which enforces the size rule. ExtractImageURL
 * renders through GetBitmap and Draw, encodes the result and looks it up in a process-wide table
 * before writing a file. That table has a mutex; a list has none, so it must not change while
 * another thread uses it.
 */
#include "platform/web/IWImageList.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWServerController.h"

namespace qor {
namespace {

constexpr std::uintmax_t kMaxListFileBytes = 64u << 20;

// 0x00BBGGRR (resolved) as 0xRRGGBB.
std::uint32_t ToRGB(TColor c) {
    // Red and blue trade places and green stays: 0x00FF8000 (blue FF, green 80, red 00) becomes
    // 0x0080FF.
    const auto v = static_cast<std::uint32_t>(ColorToRGB(c));
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EFCreateError("Cannot create file \"" + path + "\".");
}

// Files extracted into the server-wide cache, by content: shared by every
// session, so a picture is written once per server run.
struct ExtractedFiles {
    std::mutex mutex;
    std::string cacheDir;
    // The key is the format's extension, a colon and the encoded bytes in full, so different
    // pictures cannot collide; those bytes stay in memory as long as the entry does.
    std::unordered_map<std::string, std::string> urlByContent;
};

// One instance per process, built on first use; hold its mutex while touching the other two
// fields.
ExtractedFiles& Extracted() {
    static ExtractedFiles files;
    return files;
}

}  // namespace

TImageList::TImageList(int width, int height) { SetSize(width, height); }

void TImageList::SetSize(int width, int height) {
    if (!images_.empty()) throw EInvalidOperation("The size of an image list with images cannot change.");
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide)
        throw EInvalidArgument("Invalid image list size.");
    width_ = width;
    height_ = height;
}

void TImageList::SetBkColor(TColor v) {
    if (bkColor_ == v) return;
    bkColor_ = v;
    Changed();
}

void TImageList::Changed() {
    if (OnChange) OnChange(*this);
}

int TImageList::Add(const TRasterImage& image) {
    if (image.Empty()) throw EInvalidGraphic("The picture is empty.");
    // The adopted size outlives the entries: after a 16 x 16 picture is added and Clear is called,
    // the list still takes only 16 x 16 until SetSize changes it.
    if (width_ == 0 && height_ == 0 && images_.empty()) {
        width_ = image.Width;
        height_ = image.Height;
    }
    if (image.Width != width_ || image.Height != height_)
        throw EInvalidGraphic("The picture is " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                              " pixels; the image list holds " + std::to_string(width_) + " x " +
                              std::to_string(height_) + ".");
    images_.push_back(image);
    Changed();
    return Count() - 1;
}

int TImageList::Add(std::string_view pictureBytes) {
    TDecodedImage decoded = DecodeImage(pictureBytes);
    return Add(decoded.Image);
}

int TImageList::AddFromFile(const std::string& path) {
    // With ec, file_size does not throw, so a missing file raises EFOpenError like one that cannot
    // be read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxListFileBytes) throw EFOpenError("Cannot open file \"" + path + "\".");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + path + "\".");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return Add(std::string_view(bytes));
}

int TImageList::AddFromResource(std::string_view resourceName) { return Add(ResourceBytes(resourceName)); }

const TRasterImage& TImageList::Entry(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return images_[static_cast<std::size_t>(index)];
}

void TImageList::Delete(int index) {
    // Called for its bounds check alone, since erase has none. Later entries move down: after
    // index 1 is deleted, the former entry 2 is entry 1.
    Entry(index);
    images_.erase(images_.begin() + index);
    Changed();
}

void TImageList::Clear() {
    if (images_.empty()) return;
    images_.clear();
    Changed();
}

// With a BkColor set, the entry is drawn over an opaque fill of its own size, so the result is
// opaque whatever alpha the entry has.
TRasterImage TImageList::GetBitmap(int index) const {
    const TRasterImage& src = Entry(index);
    if (bkColor_ == clNone) return src;
    TRasterImage out(src.Width, src.Height);
    const std::uint32_t rgb = ToRGB(bkColor_);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            std::uint8_t* p = out.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(rgb >> 16);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb);
            p[3] = 255;
        }
    Draw(out, 0, 0, index);
    return out;
}

void TImageList::Draw(TRasterImage& dest, int x, int y, int index) const {
    const TRasterImage& src = Entry(index);
    // Bounds in 64 bits: any x, y is safe.
    const long long x0 = std::max<long long>(0, x), y0 = std::max<long long>(0, y);
    // With x = -3, an entry 16 wide and a dest 10 wide, columns 0 to 9 take source columns 3 to
    // 12. An entry wholly outside leaves x1 <= x0 and the loops do nothing.
    const long long x1 = std::min<long long>(dest.Width, static_cast<long long>(x) + src.Width);
    const long long y1 = std::min<long long>(dest.Height, static_cast<long long>(y) + src.Height);
    for (long long dy = y0; dy < y1; ++dy)
        for (long long dx = x0; dx < x1; ++dx) {
            const std::uint8_t* s = src.Pixel(static_cast<int>(dx - x), static_cast<int>(dy - y));
            std::uint8_t* d = dest.Pixel(static_cast<int>(dx), static_cast<int>(dy));
            const unsigned a = s[3];
            if (a == 255) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
                continue;
            }
            if (a == 0) continue;
            // Straight alpha "over".
            const unsigned da = d[3];
            const unsigned outA = a * 255 + da * (255 - a);  // scaled by 255
            for (int c = 0; c < 3; ++c) {
                // Colours are weighted by their alpha and divided by the total weight, rounded.
                // For s = 200 at a = 128 over d = 100 at da = 255, outA is 65025 and num 9766500,
                // which gives 150. outA cannot be 0 here, as a is at least 1.
                const unsigned num = s[c] * a * 255 + d[c] * da * (255 - a);
                d[c] = static_cast<std::uint8_t>((num + outA / 2) / outA);
            }
            d[3] = static_cast<std::uint8_t>((outA + 127) / 255);
        }
}

std::string TImageList::ExtractImageURL(int index, TImageFormat format) const {
    const TRasterImage bitmap = GetBitmap(index);
    const std::string bytes = EncodeImage(bitmap, format);
    TIWServerControllerBase* controller = GServerController();
    if (!controller || controller->CacheDir().empty()) throw EIWCacheError("The server-wide cache is not available.");
    // Rendering and encoding are done before the lock. It is held through the write, so that two
    // sessions with the same new picture do not both create a file.
    ExtractedFiles& files = Extracted();
    std::lock_guard<std::mutex> lock(files.mutex);
    // A new server run (tests start several) has a new cache folder.
    if (files.cacheDir != controller->CacheDir()) {
        files.cacheDir = controller->CacheDir();
        files.urlByContent.clear();
    }
    std::string key(ImageFormatExtension(format));
    key += ':';
    key += bytes;
    if (const auto it = files.urlByContent.find(key); it != files.urlByContent.end()) {
        // Cutting the prefix turns "/cache/a.png" into "a.png". If that file has gone from the
        // folder, the code goes on to write a new one and replaces the entry.
        const std::string name = it->second.substr(kServerCacheURLPath.size());
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(files.cacheDir) / name, ec)) return it->second;
    }
    const std::string path = controller->NewCacheFile(ImageFormatExtension(format), false);
    WriteFile(path, bytes);
    std::string url(kServerCacheURLPath);
    url += std::filesystem::path(path).filename().string();
    // Recorded after WriteFile returns, so a write that throws leaves no entry behind.
    files.urlByContent[std::move(key)] = url;
    return url;
}

void SaveBitmapToBmpFile(const TRasterImage& image, const std::string& path, TColor background) {
    WriteFile(path, EncodeBmp(image, false, background == clNone ? 0xFFFFFF : ToRGB(background)));
}

}  // namespace qor
