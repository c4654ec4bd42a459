/*
 * Draws a picture control as a DIV holding an IMG and a hidden input, turns posted "x,y" positions
 * into click events, and works out the URL the IMG loads. A full render builds the click script
 * and keeps it in lastClick_, so an asynchronous render can repeat the markup without registering
 * the callback again. A callback click is stored by SetValue and then consumed by the registered
 * handler, while a full submit parses its own position in Submit. ImageURL is the subclass's part:
 * stored bytes go through an optional conversion into a cache file, a file name becomes a path
 * under /files/. Converted static pictures sit in one process-wide table guarded by a mutex.
 */
#include "platform/web/IWCompImage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServerController.h"

namespace qor {
namespace {

// The position is measured from the IMG's own rectangle, rounded and held at 0 or more: clientX
// 130.4 with a left edge at 100 gives 30. The hidden input must be filled before processAjaxEvent
// and is emptied after it, so that a later request from another control does not carry this click
// again.
constexpr std::string_view kImageClickScript =
    "function IWStdImageClick(event, img, name, callback) {\r"
    "  var r = img.getBoundingClientRect(), h = document.getElementById(name + '_INPUT');\r"
    "  h.value = Math.max(0, Math.round(event.clientX - r.left)) + ',' + Math.max(0, Math.round(event.clientY - "
    "r.top));\r"
    "  processAjaxEvent('onClick', window[name + 'IWCL'], callback, true, null, true);\r"
    "  h.value = '';\r"
    "  return false;\r"
    "}\r";

// 64 MiB, or 67108864 bytes. LoadPictureFromFile compares the file size with it before allocating
// the buffer.
constexpr std::uintmax_t kMaxPictureFileBytes = 64u << 20;
// Static pictures converted and kept for the process, at most.
constexpr std::size_t kMaxConvertedStaticPictures = 64;

// The picture in another output format.
std::string ConvertPicture(std::string_view picture, TIWImageOutput output, int quality) {
    // Quality reaches the JPEG encoder alone, which is why StaticPictureOutput can leave it out of
    // the key for the other formats. A decoding error passes to the caller.
    switch (output) {
        case ioJPEG:
            return EncodeJpeg(DecodeImage(picture).Image, quality);
        case ioPNG:
            return EncodePng(DecodeImage(picture).Image);
        case ioGIF:
            return EncodeGif(DecodeImage(picture).Image);
        case ioOriginal:
            break;
    }
    return std::string(picture);
}

// A static picture in its output format, with the digest of those bytes,
// made once: the bytes never change where they lie, so where they lie, their
// size and the output settings name the result. A caller that comes while the
// result is being made waits for it instead of making it again. Past the
// bound a result is not kept.
struct TStaticPicture {
    // Empty for the original format (the bytes are the picture's own).
    std::string converted;
    TSha256Digest digest;
};

using TStaticPictureResult = std::shared_ptr<const TStaticPicture>;

TStaticPictureResult MakeStaticPicture(std::string_view picture, TIWImageOutput output, int quality) {
    auto result = std::make_shared<TStaticPicture>();
    if (output != ioOriginal) result->converted = ConvertPicture(picture, output, quality);
    // Must follow the conversion, since the digest is taken over the bytes that will be served:
    // the converted ones, or the picture's own for ioOriginal.
    result->digest = Sha256Digest(output != ioOriginal ? std::string_view(result->converted) : picture);
    return result;
}

TStaticPictureResult StaticPictureOutput(std::string_view picture, TIWImageOutput output, int quality) {
    using TKey = std::tuple<const char*, std::size_t, int, int>;
    // Guards the table alone. Conversions run with it unlocked, so a slow picture does not hold up
    // lookups of others.
    static std::mutex mutex;
    static std::map<TKey, std::shared_future<TStaticPictureResult>> made;
    // The key holds the address and size, not the contents, so equal bytes at two addresses are
    // two entries. JPEG at 80 and at 90 are two entries as well, while PNG at 80 and at 90 share
    // one because quality counts as 0 there.
    const TKey key{picture.data(), picture.size(), static_cast<int>(output), output == ioJPEG ? quality : 0};
    std::promise<TStaticPictureResult> promise;
    {
        std::unique_lock lock(mutex);
        if (const auto it = made.find(key); it != made.end()) {
            // The future is copied under the lock because a failing maker may erase the entry. The
            // lock is then released, as get can wait for a whole conversion.
            const std::shared_future<TStaticPictureResult> pending = it->second;
            lock.unlock();
            return pending.get();
        }
        // Tested after the lookup, so a full table still serves what it holds. With 64 entries,
        // finished or pending, a new key is converted for this caller and not stored.
        if (made.size() >= kMaxConvertedStaticPictures) {
            lock.unlock();
            return MakeStaticPicture(picture, output, quality);
        }
        // Lookup and insertion share one locked section, so two callers with the same key cannot
        // both become its maker.
        made.emplace(key, promise.get_future().share());
    }
    try {
        TStaticPictureResult result = MakeStaticPicture(picture, output, quality);
        promise.set_value(result);
        return result;
    } catch (...) {
        // Those waiting get the error; a later caller tries again.
        promise.set_exception(std::current_exception());
        // The error is published before the entry goes, so a caller arriving in between also
        // receives it.
        std::lock_guard lock(mutex);
        made.erase(key);
        throw;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// TIWCustomImage

TIWCustomImage::TIWCustomImage() { SetBounds(0, 0, 89, 112); }

void TIWCustomImage::SetAltText(std::string v) {
    if (altText_ == v) return;
    altText_ = std::move(v);
    Invalidate();
}

void TIWCustomImage::SetConfirmation(std::string v) {
    if (confirmation_ == v) return;
    confirmation_ = std::move(v);
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TIWCustomImage::Tags() {
    const std::string& n = HTMLName();
    auto div = TIWHTMLTag::CreateTag("DIV");
    auto* img = div->Contents().AddTag("IMG");
    img->AddStringParam("id", n + "_IMG");
    img->AddStringParam("src", ImageURL());
    img->AddAltText(altText_);
    img->AddStringParam(
        "style", std::string("width:100%;height:100%;border:0;") + (lastClick_.empty() ? "" : "cursor:pointer;"));
    // The script comes from the last RenderHTML; Tags itself registers nothing, which lets
    // RenderAsync call it too.
    img->AddStringParam("onclick", lastClick_);
    auto* hidden = div->Contents().AddTag("INPUT");
    hidden->AddStringParam("type", "hidden");
    hidden->AddStringParam("name", n);
    hidden->AddStringParam("id", n + "_INPUT");
    return div;
}

std::unique_ptr<TIWHTMLTag> TIWCustomImage::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    lastClick_.clear();
    // The question is added only when a click handler exists. Otherwise lastClick_ would be
    // non-empty and the picture would show a pointer and ask about a click that leads nowhere.
    if (!confirmation_.empty() && (OnAsyncClick || OnClick)) {
        lastClick_ = "if (!window.confirm('";
        AppendJSString(lastClick_, confirmation_);
        lastClick_ += "')) return false;";
    }
    // The asynchronous handler wins when both are assigned; OnClick then gets no script of its
    // own.
    if (OnAsyncClick) {
        RegisterAsync(AContext, "DoOnAsyncClick", [this](TStringList& params) {
            // Fires only for a position that SetValue stored in this request, and clears the flag
            // first so that one click is reported once.
            if (!hasClick_ || !OnAsyncClick) return;
            hasClick_ = false;
            OnAsyncClick(*this, params, clickX_, clickY_);
        });
        AContext.AddToJavaScriptOnce(kImageClickScript);
        lastClick_ +=
            "return IWStdImageClick(event, this, '" + JSString(n) + "', '" + JSString(n) + ".DoOnAsyncClick');";
    } else if (OnClick) {
        lastClick_ +=
            "return ImageClick('" + JSString(n) + "', event, " + (DoSubmitValidation() ? "true" : "false") + ", '');";
    }
    return Tags();
}

std::unique_ptr<TIWXMLTag> TIWCustomImage::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, AsyncTypeName());
    auto div = Tags();
    const std::string all = div->Render();
    // Strips the outer DIV. It has no attributes, so the first ">" ends its opening tag, and the
    // last "</" starts its closing one; what lies between is the IMG and the hidden input.
    const std::size_t open = all.find('>');
    const std::size_t close = all.rfind("</");
    AddAsyncHTML(*tag, all.substr(open + 1, close - open - 1));
    return tag;
}

void TIWCustomImage::SetValue(const std::string& AValue) {
    // One-shot: every request carries its own click or none.
    hasClick_ = false;
    if (AValue.empty()) return;
    int x = 0, y = 0;
    if (!ParseClickPosition(AValue, x, y))
        throw EIWInvalidValue("\"" + AValue.substr(0, 32) + "\" is not a valid click position.");
    clickX_ = x;
    clickY_ = y;
    hasClick_ = true;
}

void TIWCustomImage::Submit(const std::string& AValue) {
    int x = 0, y = 0;
    if (!ParseClickPosition(AValue, x, y))
        throw EIWInvalidValue("\"" + AValue.substr(0, 32) + "\" is not a valid click position.");
    if (CanFire() && OnClick) OnClick(*this, x, y);
}

// ---------------------------------------------------------------------------
// TIWImage

void TIWImage::SetPicture(std::string bytes) {
    // Checked before any member changes, so an exception leaves the old picture in place. Empty
    // bytes skip the check and mean no picture.
    if (!bytes.empty()) ReadImageInfo(bytes);
    ownPicture_ = std::move(bytes);
    // The view has to be taken from the member after the move, since the parameter's storage ends
    // with this call.
    picture_ = ownPicture_;
    staticPicture_ = false;
    cacheURL_.clear();
    Invalidate();
}

void TIWImage::PrepareStaticPicture(std::string_view bytes, TIWImageOutput output, int jpegQuality) {
    // Quality is clamped as in SetJpegQuality so that the key equals the one ImageURL will look
    // up.
    if (!bytes.empty()) StaticPictureOutput(bytes, output, std::clamp(jpegQuality, 1, 100));
}

void TIWImage::SetStaticPicture(std::string_view bytes) {
    if (!bytes.empty()) ReadImageInfo(bytes);
    // Swapping with a temporary gives up the old buffer, which a plain clear could keep allocated.
    std::string().swap(ownPicture_);
    picture_ = bytes;
    staticPicture_ = true;
    cacheURL_.clear();
    Invalidate();
}

void TIWImage::LoadPictureFromFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxPictureFileBytes) throw EFOpenError("Cannot open file \"" + path + "\".");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + path + "\".");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // Keeps what was really read, in case the file shrank after its size was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    SetPicture(std::move(bytes));
}

void TIWImage::ClearPicture() { SetPicture({}); }

void TIWImage::SetOutputType(TIWImageOutput v) {
    if (outputType_ == v) return;
    outputType_ = v;
    cacheURL_.clear();
    Invalidate();
}

void TIWImage::SetJpegQuality(int v) {
    // Clamped before the comparison: with 100 already set, 250 changes nothing and keeps the
    // cached URL.
    v = std::clamp(v, 1, 100);
    if (jpegQuality_ == v) return;
    jpegQuality_ = v;
    cacheURL_.clear();
    Invalidate();
}

std::string TIWImage::ImageURL() {
    if (picture_.empty()) return {};
    TIWApplication* app = WebApplication();
    if (!app) return {};
    // A non-empty value matches the current bytes and settings, because the setters for picture,
    // output type and quality clear it.
    if (!cacheURL_.empty()) return cacheURL_;
    TImageFormat format = DetectImageFormat(picture_);
    if (outputType_ != ioOriginal)
        format = outputType_ == ioJPEG  ? TImageFormat::Jpeg
                 : outputType_ == ioPNG ? TImageFormat::Png
                                        : TImageFormat::Gif;
    TIWServerControllerBase* controller = GServerController();
    TIWServerControllerBase local;
    TIWServerControllerBase& cache = controller ? *controller : local;
    std::string path;
    if (staticPicture_) {
        // The shared result must stay in scope during the cache call, which is given a view of its
        // converted bytes.
        const auto made = StaticPictureOutput(picture_, outputType_, jpegQuality_);
        path = cache.CacheFileWithContent(ImageFormatExtension(format),
                                          outputType_ == ioOriginal ? picture_ : std::string_view(made->converted),
                                          made->digest);
    } else {
        const std::string converted =
            outputType_ == ioOriginal ? std::string() : ConvertPicture(picture_, outputType_, jpegQuality_);
        path = cache.CacheFileWithContent(ImageFormatExtension(format),
                                          outputType_ == ioOriginal ? picture_ : std::string_view(converted));
    }
    cacheURL_ = app->GetUserCacheURL() + std::filesystem::path(path).filename().string();
    return cacheURL_;
}

// ---------------------------------------------------------------------------
// TIWImageFile

void TIWImageFile::SetFilename(std::string v) {
    if (filename_ == v) return;
    filename_ = std::move(v);
    Invalidate();
}

std::string TIWImageFile::ImageURL() {
    if (filename_.empty()) return {};
    std::string path = filename_;
    for (char& c : path)
        if (c == '\\') c = '/';
    std::size_t start = 0;
    while (start < path.size() && path[start] == '/') ++start;
    // Each segment percent-encoded: the name can neither leave the files
    // folder's URL nor carry a query.
    std::string url = "/files/";
    // With leading slashes skipped, "\icons\logo.png" becomes "/files/icons/logo.png".
    std::string_view rest = std::string_view(path).substr(start);
    bool first = true;
    while (true) {
        const std::size_t slash = rest.find('/');
        if (!first) url += '/';
        first = false;
        url += URLEncode(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return url;
}

}  // namespace qor
