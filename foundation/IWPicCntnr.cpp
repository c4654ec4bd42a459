/*
 * Keeps the raw bytes of picture files, decodes one chosen frame for drawing and steps animated
 * GIFs by ticks. The loaders replace the bytes, clear the empty mark and call Decode, which cuts
 * the data down to frame FFrame and fills gpPicture. Decoding a GIF also counts its frames, and
 * Step relies on that count. The cache owns its pictures, gives them its settings and steps them
 * together.
 */
#include "foundation/IWPicCntnr.h"

#include <algorithm>
#include <new>

#include "platform/rtl/Resources.h"

namespace qor {

TIWHTMLPicture::TIWHTMLPicture() = default;
TIWHTMLPicture::~TIWHTMLPicture() = default;

void TIWHTMLPicture::Assign(const TPersistent& Source) { Assign(&Source); }

void TIWHTMLPicture::Assign(const TPersistent* Source) {
    FIsEmpty = true;
    gpPicture.reset();
    FFrameCount = FNextCount = FTimerCount = -1;
    // With bytes held this decodes their first frame, filling gpPicture again, so the null branch
    // has to reset it a second time.
    SetFrame(1);
    if (!Source) {
        FDatastream.Clear();
        gpPicture.reset();  // nothing held, nothing decoded
        return;
    }
    const auto* other = dynamic_cast<const TIWHTMLPicture*>(Source);
    if (!other) return;
    // Self-assignment must skip the copy, since clearing the stream would destroy the bytes about
    // to be read.
    if (other != this) {
        FDatastream.Clear();
        FDatastream.WriteBytes(other->Data());
        FDatastream.SetPosition(0);
        FFrameCount = -1;  // the frame setter above counted the old bytes
    }
    FIsEmpty = false;
    Decode();
    Changed();
}

void TIWHTMLPicture::Draw(TCanvas& ACanvas, const TRect& Rect) {
    // Both tests count: a decode error can leave FIsEmpty false without an image, and assigning
    // another class can leave it true with one.
    if (FIsEmpty || !gpPicture) return;
    ACanvas.StretchDraw(Rect, gpPicture->Decoded.Image);
}

int TIWHTMLPicture::ImageHeightPixels() const {
    return gpPicture ? HimetricToPixels(gpPicture->HimetricHeight, FLogPixY) : 0;
}

int TIWHTMLPicture::ImageWidthPixels() const {
    return gpPicture ? HimetricToPixels(gpPicture->HimetricWidth, FLogPixX) : 0;
}

void TIWHTMLPicture::ReplaceBytes(TStream& Stream) {
    FDatastream.Clear();
    FDatastream.LoadFromStream(Stream);
    FDatastream.SetPosition(0);
    FFrameCount = -1;
}

void TIWHTMLPicture::LoadStreamedImage(TStream* Stream) {
    if (!Stream) return;
    ReplaceBytes(*Stream);
    FIsEmpty = false;
    Decode();
}

void TIWHTMLPicture::StoreStreamedImage(TStream* Stream) const { SaveToStream(Stream); }

// Errors end here. A failed open keeps the earlier bytes and a failed decode the new ones, but
// FIsEmpty stops Draw either way. With folder "img\a", the name "b\c.gif" opens "img/a/b/c.gif".
void TIWHTMLPicture::LoadFromFile(const std::string& FileName) {
    FID = FileName;
    // The folder gains its separator for good; stored back slashes become
    // "/" when the path is joined.
    if (!FBaseDir.empty() && FBaseDir.back() != '\\' && FBaseDir.back() != '/') FBaseDir += '/';
    std::string path = FBaseDir + FileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    try {
        TFileStream file(path, fmOpenRead | fmShareDenyWrite);
        ReplaceBytes(file);
        FIsEmpty = false;
        Decode();
        Changed();
    } catch (const Exception&) {
        FIsEmpty = true;
    } catch (const std::bad_alloc&) {
        FIsEmpty = true;
    }
}

void TIWHTMLPicture::LoadFromStream(TStream* Stream) {
    if (!Stream) return;
    ReplaceBytes(*Stream);
    FIsEmpty = false;
    Decode();
    Changed();
}

void TIWHTMLPicture::SaveToStream(TStream* Stream) const {
    if (Stream) Stream->WriteBytes(Data());
}

void TIWHTMLPicture::LoadFromResourceName(std::string_view ResName) {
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
        // Replaces the bare path that LoadFromFile stored, so the ID is the whole URL.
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

// FAnimMaxY is 0 for data that is not GIF or has no frame start; the decoded image then gives the
// height.
int TIWHTMLPicture::GetMaxHeight() const {
    if (!gpPicture) return 0;
    return FAnimMaxY ? FAnimMaxY : ImageHeightPixels();
}

int TIWHTMLPicture::GetMaxWidth() const {
    if (!gpPicture) return 0;
    return FAnimMaxX ? FAnimMaxX : ImageWidthPixels();
}

void TIWHTMLPicture::SetFrame(int value) {
    FFrame = value;
    if (Data().empty()) return;
    Decode();
    if (OnFrameChange) OnFrameChange(*this);
}

void TIWHTMLPicture::FrameNext() { FFrame = FFrame < FFrameCount ? FFrame + 1 : 1; }

void TIWHTMLPicture::FramePrev() { FFrame = FFrame < 2 ? FFrameCount : FFrame - 1; }

// Each call is one tick worth 10 units of delay, and FNextCount is the total at which the shown
// frame ends. With frame 1 shown, all delays 20 and both counters -1, the mark becomes 20 and the
// ticks compare -10, 0, 10, 20: the fourth call changes the frame and moves the mark to 40.
bool TIWHTMLPicture::Step() {
    if (FFrameCount < 2 || FIsEmpty) return false;
    if (FNextCount == -1) FNextCount = GetFrameDelay(FFrame);
    bool changed = false;
    if (std::int64_t(FTimerCount) * 10 >= FNextCount) {
        FrameNext();
        Decode();
        FNextCount += GetFrameDelay(FFrame);
        changed = true;
    }
    ++FTimerCount;
    return changed;
}

int TIWHTMLPicture::FrameCount() const {
    if (FFrameCount != -1) return FFrameCount;
    const int count = CountGifFrames(Data());
    if (count >= 0) FFrameCount = count;
    return count;
}

// Frames count from 1, and the delay is stored low byte first: 0x0A 0x00 gives 10. IsGifFrameStart
// has already checked that p + 5 is in range. A frame that is not found gives -1.
int TIWHTMLPicture::GetFrameDelay(int n) const {
    const std::string_view data = Data();
    if (!IsGIFData(data)) return -1;
    int counter = 0, delay = -1;
    for (std::size_t p = 0; p < data.size(); ++p) {
        if (!IsGifFrameStart(data, p)) continue;
        if (++counter == n) delay = std::uint8_t(data[p + 4]) | (std::uint8_t(data[p + 5]) << 8);
    }
    return delay;
}

// Clears the old result first, so a failure leaves no image. Only running out of memory while
// cutting the frame is translated here; std::bad_alloc from DecodePictureBlock would pass through,
// and LoadFromFile catches it separately.
void TIWHTMLPicture::Decode() {
    FFrameXPos = FFrameYPos = 0;
    FAnimMaxX = FAnimMaxY = 0;
    gpPicture.reset();
    TPictureBlock block;
    try {
        block = SelectPictureFrame(Data(), FFrame, IsGIF() ? FrameCount() : -1);
    } catch (const std::bad_alloc&) {
        throw EInvalidGraphic(std::string(kPictureNoMemory));
    }
    FFrameXPos = block.FrameXPos;
    FFrameYPos = block.FrameYPos;
    FAnimMaxX = block.AnimMaxX;
    FAnimMaxY = block.AnimMaxY;
    gpPicture = DecodePictureBlock(block.Bytes);
}

// ---------------------------------------------------------------------------

TIWHTMLPicture* TIWHTMLPictureCache::AddPicture() {
    auto picture = std::make_unique<TIWHTMLPicture>();
    picture->SetInstance(FInstance);
    picture->SetBaseDir(FBaseDir);
    picture->SetDesignLive(FDesignLive);
    // The picture lives on the heap, so the returned pointer stays valid while pictures_ grows.
    pictures_.push_back(std::move(picture));
    return pictures_.back().get();
}

TIWHTMLPicture* TIWHTMLPictureCache::FindPicture(std::string_view ID) const {
    for (const auto& picture : pictures_)
        if (picture->ID() == ID) return picture.get();
    return nullptr;
}

bool TIWHTMLPictureCache::Animate() {
    bool changed = false;
    // Step stands left of the || so that it runs for every picture, even after one has changed.
    for (const auto& picture : pictures_) changed = picture->Step() || changed;
    return changed;
}

TIWHTMLPicture* TIWHTMLPictureCache::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return pictures_[std::size_t(index)].get();
}

}  // namespace qor
