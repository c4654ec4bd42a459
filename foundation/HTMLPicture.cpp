/*
 * Keeps a picture's encoded bytes in a TPictureStore, decodes the current frame from them and
 * steps through GIF animations by tick count. The file, stream and resource loaders replace the
 * stored bytes, clear the empty flag and then decode, in that order. LoadFromURL chooses a loader
 * by prefix and sets the ID by which the cache finds the picture again. TIWHTMLPictureCache owns
 * its pictures and passes each animation tick on to them.
 */
#include "foundation/HTMLPicture.h"

#include <algorithm>
#include <new>

#include "platform/rtl/Resources.h"

namespace qor {

TIWHTMLPicture::TIWHTMLPicture() = default;
TIWHTMLPicture::~TIWHTMLPicture() = default;

void TIWHTMLPicture::Assign(const TPersistent& Source) { Assign(&Source); }

void TIWHTMLPicture::Assign(const TPersistent* Source) {
    // Set first so that both early returns below leave the picture empty.
    FIsEmpty = true;
    FStore.ForgetPicture();
    FStore.ForgetFrameCount();
    FNextCount = FTimerCount = -1;
    SetFrame(1);
    if (!Source) {
        FStore.ClearBytes();
        FStore.ForgetPicture();  // nothing held, nothing decoded
        return;
    }
    const auto* other = dynamic_cast<const TIWHTMLPicture*>(Source);
    if (!other) return;
    // Assigning a picture to itself keeps its bytes but still decodes them and reports a change.
    if (other != this) FStore.ReplaceBytes(other->Data());
    FIsEmpty = false;
    Decode();
    Changed();
}

void TIWHTMLPicture::Draw(TCanvas& ACanvas, const TRect& Rect) {
    if (FIsEmpty || !FStore.Picture()) return;
    ACanvas.StretchDraw(Rect, FStore.Picture()->Decoded.Image);
}

void TIWHTMLPicture::LoadStreamedImage(TStream* Stream) {
    if (!Stream) return;
    FStore.ReplaceBytes(*Stream);
    FIsEmpty = false;
    // Unlike LoadFromStream, this does not call Changed.
    Decode();
}

void TIWHTMLPicture::StoreStreamedImage(TStream* Stream) const { SaveToStream(Stream); }

void TIWHTMLPicture::LoadFromFile(const std::string& FileName) {
    // Set before the file is opened, so the picture can be found by this name even when loading
    // fails.
    FID = FileName;
    // The folder gains its separator for good; stored back slashes become
    // "/" when the path is joined.
    if (!FBaseDir.empty() && FBaseDir.back() != '\\' && FBaseDir.back() != '/') FBaseDir += '/';
    std::string path = FBaseDir + FileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    try {
        TFileStream file(path, fmOpenRead | fmShareDenyWrite);
        FStore.ReplaceBytes(file);
        FIsEmpty = false;
        Decode();
        Changed();
    } catch (const Exception&) {
        // The flag may already have been cleared when Decode raises, so it is set again here.
        FIsEmpty = true;
    } catch (const std::bad_alloc&) {
        FIsEmpty = true;
    }
}

void TIWHTMLPicture::LoadFromStream(TStream* Stream) {
    if (!Stream) return;
    FStore.ReplaceBytes(*Stream);
    FIsEmpty = false;
    Decode();
    Changed();
}

void TIWHTMLPicture::SaveToStream(TStream* Stream) const {
    if (Stream) Stream->WriteBytes(Data());
}

void TIWHTMLPicture::LoadFromResourceName(std::string_view ResName) {
    // An unknown name leaves the present picture untouched.
    if (!ResourceExists(ResName)) return;
    TResourceStream stream(ResName);
    LoadFromStream(&stream);
}

void TIWHTMLPicture::LoadFromResourceID(int ResID) {
    TResourceStream stream("#" + std::to_string(ResID));
    LoadFromStream(&stream);
}

void TIWHTMLPicture::LoadFromURL(std::string_view URL) {
    if (URL.starts_with("RES://")) {
        FID = std::string(URL);
        if (URL.size() > 6) LoadFromResourceName(URL.substr(6));
    } else if (URL.starts_with("FILE://")) {
        LoadFromFile(std::string(URL.substr(7)));
        // LoadFromFile has set the ID to the bare path; the full URL is put back so that
        // FindPicture matches the image source.
        FID = std::string(URL);
    } else if (FDesignLive) {
        if (!FAsynch) {
            FURL = std::string(URL);
            FID = std::string(URL);
        } else if (!FThreadBusy) {
            FURL = std::string(URL);
            FThreadBusy = true;
            // The download fetches nothing; the picture stays busy for good.
            TDownLoadThread(*this).Execute();
        }
    }
}

void TIWHTMLPicture::SetFrame(int value) {
    // The number is kept even when no bytes are held, and a later load decodes that frame.
    FFrame = value;
    if (Data().empty()) return;
    Decode();
    if (OnFrameChange) OnFrameChange(*this);
}

// Frames count from 1: with three frames the order is 1, 2, 3, 1, and FramePrev goes from 1 to 3.
void TIWHTMLPicture::FrameNext() { FFrame = FFrame < FStore.CountedFrames() ? FFrame + 1 : 1; }

void TIWHTMLPicture::FramePrev() { FFrame = FFrame < 2 ? FStore.CountedFrames() : FFrame - 1; }

bool TIWHTMLPicture::Step() {
    if (FStore.CountedFrames() < 2 || FIsEmpty) return false;
    if (FNextCount == -1) FNextCount = GetFrameDelay(FFrame);
    bool changed = false;
    // Ticks are tenths of a second and delays hundredths, hence the factor of 10. With a first
    // delay of 20, the count runs -1, 0, 1, 2 and the frame changes on the fourth call. A next
    // delay of 30 moves the limit to 50, three calls later.
    if (std::int64_t(FTimerCount) * 10 >= FNextCount) {
        FrameNext();
        Decode();
        FNextCount += GetFrameDelay(FFrame);
        changed = true;
    }
    ++FTimerCount;
    return changed;
}

int TIWHTMLPicture::GetFrameDelay(int n) const {
    const std::string_view data = Data();
    if (!IsGIFData(data)) return -1;
    int counter = 0, delay = -1;
    for (std::size_t p = 0; p < data.size(); ++p) {
        if (!IsGifFrameStart(data, p)) continue;
        // The delay is stored low byte first: the bytes 0A 00 give 10, a tenth of a second.
        if (++counter == n) delay = std::uint8_t(data[p + 4]) | (std::uint8_t(data[p + 5]) << 8);
    }
    return delay;
}

// ---------------------------------------------------------------------------

TIWHTMLPicture* TIWHTMLPictureCache::AddPicture() {
    auto picture = std::make_unique<TIWHTMLPicture>();
    picture->SetInstance(FInstance);
    picture->SetBaseDir(FBaseDir);
    picture->SetDesignLive(FDesignLive);
    pictures_.push_back(std::move(picture));
    // The vector holds pointers, so the returned address survives later additions; it ends with
    // ClearPictures or the cache.
    return pictures_.back().get();
}

TIWHTMLPicture* TIWHTMLPictureCache::FindPicture(std::string_view ID) const {
    for (const auto& picture : pictures_)
        if (picture->ID() == ID) return picture.get();
    return nullptr;
}

bool TIWHTMLPictureCache::Animate() {
    bool changed = false;
    // Step stands before the "||" so that it runs for every picture; the other way round, the
    // first change would stop the rest from advancing.
    for (const auto& picture : pictures_) changed = picture->Step() || changed;
    return changed;
}

TIWHTMLPicture* TIWHTMLPictureCache::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return pictures_[std::size_t(index)].get();
}

}  // namespace qor
