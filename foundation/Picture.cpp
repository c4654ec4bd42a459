/*
 * Turns the bytes of an image file into a drawable picture and publishes those bytes for the
 * browser. TIPicture loads bytes into its TPictureStore, whose Decode has SelectPictureFrame copy
 * out one GIF frame and DecodePictureBlock decode that copy. The held bytes are not shortened, so
 * another frame can be chosen later and PublishPicture sends the whole animation. Bytes must be in
 * place before Decode, since an empty block raises.
 */
#include "foundation/Picture.h"

#include <filesystem>
#include <new>

#include "foundation/Common.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWServerController.h"

namespace qor {

namespace {

constexpr int kHimetricPerInch = 2540;

// a * b / c in 64 bits, rounded half away from zero.
int MulDiv(int a, int b, int c) {
    // Pixel sizes survive the trip to 0.01 mm and back: 100 pixels at 96 per inch give (254000 +
    // 48) / 96 = 2646, and (254016 + 1270) / 2540 is 100 again.
    const std::int64_t n = std::int64_t(a) * b;
    return int(n >= 0 ? (n + c / 2) / c : (n - c / 2) / c);
}

std::uint16_t Word(std::string_view data, std::size_t at) {
    if (at + 1 >= data.size()) return 0;  // a descriptor cut short reads as 0
    // Low byte first: 0x40 0x01 reads as 320.
    return std::uint16_t(std::uint8_t(data[at]) | (std::uint8_t(data[at + 1]) << 8));
}

}  // namespace

// The four characters are common to GIF87a and GIF89a.
bool IsGIFData(std::string_view data) { return data.size() >= 5 && data.substr(0, 4) == "GIF8"; }

bool IsGifFrameStart(std::string_view data, std::size_t p) {
    // The length test must come first, as it covers the indexes after it and the delay bytes that
    // GetFrameDelay reads. An image without a control extension is not recognised as a frame.
    return p + 9 < data.size() && std::uint8_t(data[p]) == 0x21 && std::uint8_t(data[p + 1]) == 0xF9 &&
           std::uint8_t(data[p + 2]) == 0x04 && std::uint8_t(data[p + 8]) == 0x2C;
}

int CountGifFrames(std::string_view data) {
    if (!IsGIFData(data)) return -1;
    int count = 0;
    for (std::size_t p = 0; p < data.size(); ++p)
        if (IsGifFrameStart(data, p)) ++count;
    return count;
}

TPictureBlock SelectPictureFrame(std::string_view data, int frame, int frameCount) {
    TPictureBlock block;
    block.Bytes.reserve(data.size());
    // With no frame start to cut at, position and screen size stay 0, and the maximum-size getters
    // fall back to the image.
    if (!IsGIFData(data) || frameCount <= 0) {
        block.Bytes.assign(data);
        return block;
    }
    block.AnimMaxX = Word(data, 6);
    block.AnimMaxY = Word(data, 8);
    int counter = 1;
    bool skip = false;
    // After the increment, skip holds while the frame just entered lies before the wanted one. For
    // frame 3, start 1 raises counter to 2 and skips, start 2 raises it to 3 and skips, start 3
    // stores the position, raises it to 4 and copies to the end. Later frames may stay because
    // only the first image is used. A number past the last frame leaves just the bytes before the
    // first start.
    for (std::size_t p = 0; p < data.size(); ++p) {
        if (IsGifFrameStart(data, p)) {
            if (counter == frame) {
                // The image's left and top follow the descriptor's first byte.
                block.FrameXPos = Word(data, p + 9);
                block.FrameYPos = Word(data, p + 11);
            }
            ++counter;
            skip = frame >= counter;
        }
        if (!skip) block.Bytes += data[p];
    }
    return block;
}

std::unique_ptr<TDecodedPicture> DecodePictureBlock(std::string_view block) {
    if (block.empty()) throw EInvalidGraphic(std::string(kPictureEmptyStream));
    auto picture = std::make_unique<TDecodedPicture>();
    try {
        picture->Decoded = DecodeImage(block);
    } catch (const EInvalidGraphic&) {
        // The codec's own message gives way to the fixed text; an image without pixels gets a
        // different one below.
        throw EInvalidGraphic(std::string(kPictureInvalidFormat));
    }
    const TRasterImage& image = picture->Decoded.Image;
    if (image.Empty()) throw EInvalidGraphic(std::string(kPictureNotLoaded));
    picture->HimetricWidth = MulDiv(image.Width, kHimetricPerInch, kPictureLogPixels);
    picture->HimetricHeight = MulDiv(image.Height, kHimetricPerInch, kPictureLogPixels);
    return picture;
}

int HimetricToPixels(int himetric, int logPixels) { return MulDiv(himetric, logPixels, kHimetricPerInch); }

// ---------------------------------------------------------------------------

void TPictureStore::ReplaceBytes(TStream& Stream) {
    FDatastream.Clear();
    FDatastream.LoadFromStream(Stream);
    FDatastream.SetPosition(0);
    FFrameCount = -1;
}

// Bytes must not view this store's own stream, which is cleared before they are read;
// TIPicture::Assign avoids the call when assigning to itself.
void TPictureStore::ReplaceBytes(std::string_view Bytes) {
    FDatastream.Clear();
    FDatastream.WriteBytes(Bytes);
    FDatastream.SetPosition(0);
    FFrameCount = -1;
}

int TPictureStore::FrameCount() const {
    // -1 means both "not counted" and "not GIF", so other data is tested again on each call, at
    // the cost of the prefix check.
    if (FFrameCount != -1) return FFrameCount;
    const int count = CountGifFrames(Data());
    if (count >= 0) FFrameCount = count;
    return count;
}

// Position and screen size are set before the image decodes, so after a format error they may be
// non-zero without a picture. MaxWidth and MaxHeight test gpPicture first for that case.
void TPictureStore::Decode(int frame) {
    FFrameXPos = FFrameYPos = 0;
    FAnimMaxX = FAnimMaxY = 0;
    gpPicture.reset();
    TPictureBlock block;
    try {
        block = SelectPictureFrame(Data(), frame, IsGIFData(Data()) ? FrameCount() : -1);
    } catch (const std::bad_alloc&) {
        throw EInvalidGraphic(std::string(kPictureNoMemory));
    }
    FFrameXPos = block.FrameXPos;
    FFrameYPos = block.FrameYPos;
    FAnimMaxX = block.AnimMaxX;
    FAnimMaxY = block.AnimMaxY;
    gpPicture = DecodePictureBlock(block.Bytes);
}

int TPictureStore::ImageHeightPixels() const {
    return gpPicture ? HimetricToPixels(gpPicture->HimetricHeight, FLogPixY) : 0;
}

int TPictureStore::ImageWidthPixels() const {
    return gpPicture ? HimetricToPixels(gpPicture->HimetricWidth, FLogPixX) : 0;
}

int TPictureStore::MaxHeight() const {
    if (!gpPicture) return 0;
    return FAnimMaxY ? FAnimMaxY : ImageHeightPixels();
}

int TPictureStore::MaxWidth() const {
    if (!gpPicture) return 0;
    return FAnimMaxX ? FAnimMaxX : ImageWidthPixels();
}

// ---------------------------------------------------------------------------

TIPicture::TIPicture() = default;
TIPicture::~TIPicture() = default;

void TIPicture::Assign(const TPersistent& Source) { Assign(&Source); }

void TIPicture::Assign(const TPersistent* Source) {
    FIsEmpty = true;
    FStore.ForgetFrameCount();
    FStore.ForgetPicture();
    if (!Source) {
        FStore.ClearBytes();
        Changed();
        return;
    }
    const auto* other = dynamic_cast<const TIPicture*>(Source);
    if (!other) return;
    if (other != this) FStore.ReplaceBytes(other->Data());
    // Cleared before decoding, so a decode error leaves the bytes held, the picture not empty and
    // Changed uncalled.
    FIsEmpty = false;
    Decode();
    Changed();
}

void TIPicture::Draw(TCanvas& ACanvas, const TRect& Rect) {
    if (FIsEmpty || !FStore.Picture()) return;
    TRect target = Rect;
    // Moved, not scaled: a frame at (5, 3) drawn into (0, 0, 50, 50) lands on (5, 3, 55, 53).
    target.Offset(FStore.FrameXPos(), FStore.FrameYPos());
    ACanvas.StretchDraw(target, FStore.Picture()->Decoded.Image);
}

void TIPicture::LoadStreamedImage(TStream* Stream) {
    if (!Stream) return;
    FStore.ReplaceBytes(*Stream);
    FIsEmpty = false;
    Decode();
}

void TIPicture::StoreStreamedImage(TStream* Stream) const { SaveToStream(Stream); }

// A failed open keeps the earlier bytes and a failed decode the new ones; either way the mark
// stops drawing and publishing.
void TIPicture::LoadFromFile(const std::string& FileName) {
    try {
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        LoadFromStream(&file);
    } catch (const Exception&) {
        // A picture that cannot be read is shown as no picture.
        FIsEmpty = true;
    } catch (const std::bad_alloc&) {
        FIsEmpty = true;
    }
}

void TIPicture::LoadFromStream(TStream* Stream) {
    if (!Stream) return;
    FStore.ReplaceBytes(*Stream);
    FIsEmpty = false;
    // A frame number chosen for the old bytes must not carry over; LoadStreamedImage, in contrast,
    // keeps it.
    FFrame = 1;
    Decode();
    Changed();
}

void TIPicture::SaveToStream(TStream* Stream) const {
    if (!Stream) return;
    Stream->WriteBytes(Data());
}

void TIPicture::LoadFromResourceName(std::string_view ResName) {
    if (!ResourceExists(ResName)) return;
    TResourceStream stream(ResName);
    LoadFromStream(&stream);
}

void TIPicture::LoadFromResourceID(int ResID) {
    TResourceStream stream("#" + std::to_string(ResID));
    LoadFromStream(&stream);
}

// FID is stored even when nothing could be loaded. The length tests pass over a bare scheme with
// no name behind it.
void TIPicture::LoadFromURL(std::string_view URL) {
    if (StartsText("RES://", URL)) {
        FID = std::string(URL);
        if (URL.size() > 6) LoadFromResourceName(URL.substr(6));
    } else if (StartsText("FILE://", URL)) {
        FID = std::string(URL);
        if (URL.size() > 7) LoadFromFile(std::string(URL.substr(7)));
    }
}

void TIPicture::SetFrame(int value) {
    FFrame = value;
    if (Data().empty()) return;
    Decode();
    if (OnFrameChange) OnFrameChange(*this);
}

// ---------------------------------------------------------------------------

std::string_view PictureCacheExtension(std::string_view data) {
    if (IsGIFData(data)) return "gif";
    return ImageFormatExtension(DetectImageFormat(data));
}

void CopyPicture(TIPicture& dest, const TIPicture& source) {
    if (&dest == &source) return;
    // The nullptr call takes the pointer overload, which also drops the bytes.
    if (source.Empty())
        dest.Assign(nullptr);
    else
        dest.Assign(source);
}

std::string PublishPicture(const TGraphic& Picture, std::string_view Extension) {
    // Tested first, so an empty picture needs no running controller.
    if (Picture.Empty()) return {};
    TIWServerControllerBase* controller = GServerController();
    if (!controller) throw EInvalidOperation("No server controller is running.");
    // The same picture rendered again reuses its file.
    TStringStream bytes;
    Picture.SaveToStream(&bytes);
    const std::string path =
        controller->CacheFileWithContent(Extension.empty() ? std::string_view("img") : Extension, bytes.DataString());
    // The path is a server path, so only its file name joins the URL, with no separator added in
    // between.
    return GetCacheURL() + std::filesystem::path(path).filename().string();
}

std::string PublishPicture(const TIPicture& Picture) {
    return PublishPicture(Picture, PictureCacheExtension(Picture.Data()));
}

}  // namespace qor
