#pragma once
// Pictures of the design-view painter of formatted text: a picture loaded
// from a URL that can step through the frames of an animated GIF, and the
// cache in which a formatted-text control keeps one picture per image
// source. Used only while a designer paints, never while pages are served.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Picture.h"

namespace qor {

class TIWHTMLPicture;

// The program's own module: resources are looked up in it. There is one.
inline constexpr std::uint32_t kProgramInstance = 1;

using TDownloadProgressEvent =
    std::function<void(TIWHTMLPicture& Sender, std::uint32_t dwSize, std::uint32_t dwTotSize)>;
using TDownloadCancelEvent = std::function<void(TIWHTMLPicture& Sender, bool& Cancel)>;
using TDownloadCompleteEvent = std::function<void(TIWHTMLPicture& Sender)>;
using TDownloadErrorEvent = std::function<void(TIWHTMLPicture& Sender, const std::string& err)>;

class TIWHTMLPicture : public TGraphic {
public:
    TIWHTMLPicture();
    ~TIWHTMLPicture() override;
    std::string ClassName() const override { return "TIWHTMLPicture"; }

    // Resets the frame state and selects frame 1 (decoding the bytes still
    // held); then takes another TIWHTMLPicture's bytes (decoded, OnChange),
    // or with nothing clears the bytes; any other class leaves it empty.
    void Assign(const TPersistent& Source) override;
    void Assign(const TPersistent* Source);
    // The whole decoded image stretched to Rect; frame positions are ignored.
    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    bool IsPictureEmpty() const { return FIsEmpty; }
    int ImageHeightPixels() const { return FStore.ImageHeightPixels(); }
    int ImageWidthPixels() const { return FStore.ImageWidthPixels(); }
    void LoadStreamedImage(TStream* Stream);
    void StoreStreamedImage(TStream* Stream) const;
    void ChangeHeight(int) {}
    void ChangeWidth(int) {}
    // The name joined to BaseDir (which gains a trailing "/" for good);
    // never raises: a failure leaves the picture empty. ID becomes the name.
    void LoadFromFile(const std::string& FileName) override;
    // Replaces the bytes and decodes the current frame; raises decode errors.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) const override;
    void ReadData(TStream* Stream) override { LoadStreamedImage(Stream); }
    void WriteData(TStream* Stream) const override { StoreStreamedImage(Stream); }

    void LoadFromResourceName(std::string_view ResName);
    void LoadFromResourceID(int ResID);
    // "RES://name" and "FILE://path" (upper case only); other URLs only
    // with DesignLive: recorded, never fetched.
    void LoadFromURL(std::string_view URL);
    int GetMaxHeight() const { return FStore.MaxHeight(); }
    int GetMaxWidth() const { return FStore.MaxWidth(); }
    int MaxHeight() const { return GetMaxHeight(); }
    int MaxWidth() const { return GetMaxWidth(); }

    int Frame() const { return FFrame; }
    void SetFrame(int value);
    // Move the frame number round the animation; neither decodes.
    void FrameNext();
    void FramePrev();
    // One animation tick of a tenth of a second; true when the frame changed.
    bool Step();

    bool Busy() const { return FThreadBusy; }
    bool Asynch() const { return FAsynch; }
    void SetAsynch(bool value) { FAsynch = value; }
    const std::string& ID() const { return FID; }
    void SetID(std::string value) { FID = std::move(value); }
    bool IsDB() const { return FIsDB; }
    void SetIsDB(bool value) { FIsDB = value; }
    bool IsGIF() const { return IsGIFData(Data()); }
    int FrameCount() const { return FStore.FrameCount(); }
    int FrameXPos() const { return FStore.FrameXPos(); }
    int FrameYPos() const { return FStore.FrameYPos(); }
    std::uint32_t Instance() const { return FInstance; }
    void SetInstance(std::uint32_t value) { FInstance = value; }
    const std::string& BaseDir() const { return FBaseDir; }
    void SetBaseDir(std::string value) { FBaseDir = std::move(value); }
    bool DesignLive() const { return FDesignLive; }
    void SetDesignLive(bool value) { FDesignLive = value; }
    bool Stretch() const { return FStretched; }
    void SetStretch(bool value) { FStretched = value; }
    // The web URL last requested.
    const std::string& URL() const { return FURL; }

    std::function<void(TIWHTMLPicture& Sender)> OnFrameChange;
    // Declared for form definitions; nothing fires them.
    TDownloadProgressEvent OnDownLoadProgress;
    TDownloadCancelEvent OnDownLoadCancel;
    TDownloadCompleteEvent OnDownLoadComplete;
    TDownloadErrorEvent OnDownLoadError;

    std::string_view Data() const { return FStore.Data(); }
    const TRasterImage* Picture() const { return FStore.Picture() ? &FStore.Picture()->Decoded.Image : nullptr; }

protected:
    bool GetEmpty() const override { return IsPictureEmpty(); }
    int GetWidth() const override { return ImageWidthPixels(); }
    int GetHeight() const override { return ImageHeightPixels(); }
    void SetGraphicWidth(int value) override { ChangeWidth(value); }
    void SetGraphicHeight(int value) override { ChangeHeight(value); }

private:
    // Delay of frame n in 1/100 s; -1 for non-GIF data or a missing frame.
    int GetFrameDelay(int n) const;
    void Decode() { FStore.Decode(FFrame); }

    TPictureStore FStore;
    bool FIsEmpty = true;
    bool FStretched = false;
    std::string FURL;
    std::string FID;
    bool FIsDB = false;
    bool FAsynch = true;
    bool FThreadBusy = false;
    int FFrame = 1;
    int FNextCount = -1;
    int FTimerCount = -1;
    std::uint32_t FInstance = 0;
    std::string FBaseDir;
    bool FDesignLive = false;
};

// The pictures of one formatted-text control, found again by their ID. The
// cache owns its pictures.
class TIWHTMLPictureCache {
public:
    TIWHTMLPictureCache() = default;

    // A new picture with the cache's Instance, BaseDir and DesignLive.
    TIWHTMLPicture* AddPicture();
    // The first picture whose ID equals the text exactly; nullptr if none.
    TIWHTMLPicture* FindPicture(std::string_view ID) const;
    void ClearPictures() { pictures_.clear(); }
    // Steps every picture; true when any changed frame.
    bool Animate();

    int Count() const { return int(pictures_.size()); }
    TIWHTMLPicture* Items(int index) const;

    std::uint32_t Instance() const { return FInstance; }
    void SetInstance(std::uint32_t value) { FInstance = value; }
    const std::string& BaseDir() const { return FBaseDir; }
    void SetBaseDir(std::string value) { FBaseDir = std::move(value); }
    bool DesignLive() const { return FDesignLive; }
    void SetDesignLive(bool value) { FDesignLive = value; }

private:
    std::vector<std::unique_ptr<TIWHTMLPicture>> pictures_;
    std::uint32_t FInstance = kProgramInstance;
    std::string FBaseDir;
    bool FDesignLive = false;
};

// The download of a web picture. The system fetches nothing: the object is
// inert, starts no thread, and its run does nothing.
class TDownLoadThread {
public:
    explicit TDownLoadThread(TIWHTMLPicture& APicture) : HTMLPicture(APicture) {}
    void Execute() {}
    TIWHTMLPicture& HTMLPicture;
};

}  // namespace qor
