#pragma once
// The picture type of the control library. A picture keeps the image file's
// own bytes, so that a control can publish them unchanged to the session's
// cache, and decodes them to learn the size and to draw in design view.
// Animated GIF data can be cut to show one chosen frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Streams.h"

namespace qor {

// The texts of the decode errors.
inline constexpr std::string_view kPictureNoMemory = "Could not allocate memory for image";
inline constexpr std::string_view kPictureNoStream = "Could not create image stream";
inline constexpr std::string_view kPictureEmptyStream = "Empty image stream created";
inline constexpr std::string_view kPictureInvalidFormat = "Could not load image. Invalid format";
inline constexpr std::string_view kPictureNotLoaded = "Could not load image";

// Resolution at which decoded sizes become pixels.
inline constexpr int kPictureLogPixels = 96;

// ---------------------------------------------------------------------------
// Byte-level routines shared by the picture types.

// At least 5 bytes, the first four "GIF8".
bool IsGIFData(std::string_view data);
// True at a frame start: 0x21 at p, 0xF9 0x04 behind it and 0x2C at p + 8
// (a standard graphic control extension followed by an image descriptor),
// with p + 9 inside the data.
bool IsGifFrameStart(std::string_view data, std::size_t p);
// Number of frame starts in GIF data; -1 when the data is not GIF. Every
// position is examined, so the pattern inside image data counts too.
int CountGifFrames(std::string_view data);

// What a decode hands to the image loader, and what it learns on the way.
struct TPictureBlock {
    std::string Bytes;
    std::uint16_t FrameXPos = 0, FrameYPos = 0;
    std::uint16_t AnimMaxX = 0, AnimMaxY = 0;
};
// For GIF data with frames, the data with the frames before `frame` cut out
// (header, colour table and leading extensions stay), and the selected
// frame's position and the logical screen size; any other data whole.
// Frames 0 and 1 keep every byte.
TPictureBlock SelectPictureFrame(std::string_view data, int frame, int frameCount);

// A decoded picture: the first image of the bytes and its size in 0.01 mm,
// as the system's picture loader reports it.
struct TDecodedPicture {
    TDecodedImage Decoded;
    int HimetricWidth = 0;
    int HimetricHeight = 0;
};
// Decodes a block; raises EInvalidGraphic with the decode error texts.
std::unique_ptr<TDecodedPicture> DecodePictureBlock(std::string_view block);
// Pixels of a decoded size in 0.01 mm at `logPixels` per inch, rounded.
int HimetricToPixels(int himetric, int logPixels);

// The bytes a picture holds and the decode of its selected frame, kept the
// same way by every picture type.
class TPictureStore {
public:
    std::string_view Data() const { return FDatastream.Bytes(); }
    // The rest of the stream, or the given bytes, replace the held bytes;
    // their frames are counted again when next asked.
    void ReplaceBytes(TStream& Stream);
    void ReplaceBytes(std::string_view Bytes);
    void ClearBytes() { FDatastream.Clear(); }
    // Frames of GIF data, counted once per bytes; -1 for other data.
    int FrameCount() const;
    // The count as last counted; -1 when not counted since the bytes changed.
    int CountedFrames() const { return FFrameCount; }
    void ForgetFrameCount() { FFrameCount = -1; }

    // Decodes `frame` of the bytes (see SelectPictureFrame); the frame
    // position and the screen size follow it. Raises EInvalidGraphic with
    // the decode error texts, leaving nothing decoded.
    void Decode(int frame);
    void ForgetPicture() { gpPicture.reset(); }
    const TDecodedPicture* Picture() const { return gpPicture.get(); }

    int ImageHeightPixels() const;
    int ImageWidthPixels() const;
    // Size of the whole animation: the GIF's logical screen, else the image.
    int MaxHeight() const;
    int MaxWidth() const;
    std::uint16_t FrameXPos() const { return FFrameXPos; }
    std::uint16_t FrameYPos() const { return FFrameYPos; }

private:
    TMemoryStream FDatastream;
    std::unique_ptr<TDecodedPicture> gpPicture;
    int FLogPixX = kPictureLogPixels;
    int FLogPixY = kPictureLogPixels;
    mutable int FFrameCount = -1;
    std::uint16_t FFrameXPos = 0, FFrameYPos = 0;
    std::uint16_t FAnimMaxX = 0, FAnimMaxY = 0;
};

// ---------------------------------------------------------------------------

class TIPicture : public TGraphic {
public:
    TIPicture();
    ~TIPicture() override;
    std::string ClassName() const override { return "TIPicture"; }

    // From another TIPicture: its bytes, decoded with this picture's own
    // frame number, then OnChange. From nothing: empty, no bytes, OnChange.
    // From any other class: empty (old bytes kept), no event.
    void Assign(const TPersistent& Source) override;
    void Assign(const TPersistent* Source);
    // Paints the decoded image into Rect moved by the frame position.
    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    bool IsPictureEmpty() const { return FIsEmpty; }
    int ImageHeightPixels() const { return FStore.ImageHeightPixels(); }
    int ImageWidthPixels() const { return FStore.ImageWidthPixels(); }
    // The form loader's stored bytes: replaced and decoded, no event.
    void LoadStreamedImage(TStream* Stream);
    void StoreStreamedImage(TStream* Stream) const;
    // The size follows the image; setting it does nothing.
    void ChangeHeight(int) {}
    void ChangeWidth(int) {}
    // Never raises: an unreadable file or undecodable bytes leave the
    // picture marked empty.
    void LoadFromFile(const std::string& FileName) override;
    // Raises a decode error, with the bytes kept and the picture not empty.
    void LoadFromStream(TStream* Stream) override;
    // Writes every held byte, whatever frame is selected.
    void SaveToStream(TStream* Stream) const override;
    void ReadData(TStream* Stream) override { LoadStreamedImage(Stream); }
    void WriteData(TStream* Stream) const override { StoreStreamedImage(Stream); }

    // The program's resource of that name, when there is one.
    void LoadFromResourceName(std::string_view ResName);
    // The resource named "#" + number; raises EResNotFound when missing.
    void LoadFromResourceID(int ResID);
    // "RES://name" (a resource) or "FILE://path" (a file), scheme in any
    // case; anything else is ignored.
    void LoadFromURL(std::string_view URL);
    // Size of the whole animation: the GIF's logical screen, else the image.
    int GetMaxHeight() const { return FStore.MaxHeight(); }
    int GetMaxWidth() const { return FStore.MaxWidth(); }

    const std::string& ID() const { return FID; }
    void SetID(std::string value) { FID = std::move(value); }
    bool IsGIF() const { return IsGIFData(Data()); }
    int FrameCount() const { return FStore.FrameCount(); }
    bool Stretch() const { return FStretched; }
    void SetStretch(bool value) { FStretched = value; }
    int Frame() const { return FFrame; }
    // Stores the number; with bytes held, decodes that frame and fires
    // OnFrameChange.
    void SetFrame(int value);
    int FrameXPos() const { return FStore.FrameXPos(); }
    int FrameYPos() const { return FStore.FrameYPos(); }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value) { FBackgroundColor = value; }

    std::function<void(TIPicture& Sender)> OnFrameChange;

    // The held bytes as loaded.
    std::string_view Data() const { return FStore.Data(); }
    // The format the bytes really are.
    TImageFormat Format() const { return DetectImageFormat(Data()); }
    // The decoded image of the selected frame; nullptr when none.
    const TRasterImage* Picture() const { return FStore.Picture() ? &FStore.Picture()->Decoded.Image : nullptr; }

protected:
    bool GetEmpty() const override { return IsPictureEmpty(); }
    int GetWidth() const override { return ImageWidthPixels(); }
    int GetHeight() const override { return ImageHeightPixels(); }
    void SetGraphicWidth(int value) override { ChangeWidth(value); }
    void SetGraphicHeight(int value) override { ChangeHeight(value); }

private:
    void Decode() { FStore.Decode(FFrame); }

    TPictureStore FStore;
    bool FIsEmpty = true;
    bool FStretched = false;
    std::string FID;
    int FFrame = 0;
    bool FDoubleBuffered = false;
    TColor FBackgroundColor = clNone;
};

// Copies a picture; an empty source empties the destination (decoding no
// bytes would raise).
void CopyPicture(TIPicture& dest, const TIPicture& source);

// The extension a cache file of these bytes gets: "gif" for GIF data (the
// IsGIF test), else that of the real format ("jpg", "png", "bmp", "tif");
// "" when the format is unknown (the framework then names the file ".TMP"
// and serves it by its magic bytes).
std::string_view PictureCacheExtension(std::string_view data);

// Publishes a picture the way every control does while it renders: nothing
// for an empty picture (""), else its bytes, every frame, go to a new file
// of the current session's cache folder named for their real format, and
// the answer is that file's URL (the session's cache URL and the bare name).
std::string PublishPicture(const TGraphic& Picture, std::string_view Extension);
std::string PublishPicture(const TIPicture& Picture);

}  // namespace qor
