#pragma once
// Images of the drawing-object layer: pictures decoded from files and
// streams, bitmaps drawn in memory, their encoders, and image attributes.
// Decoding goes through the image adapter; a file it refuses leaves the
// image without a handle (width and height 0) and a status, never an
// exception.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/IWAdvSmoothGDIPObjects.h"

namespace qor {

namespace gdip {
struct GpImage;
struct GpImageAttributes;
}  // namespace gdip

class TStream;
class TBitmap;

class TGPImage : public TGdiplusBase {
public:
    TGPImage(const std::string& filename, bool useEmbeddedColorManagement = false);
    // Decodes the stream from its position to its end.
    TGPImage(TStream* stream, bool useEmbeddedColorManagement = false);
    TGPImage(std::unique_ptr<gdip::GpImage> nativeImage, Status status);
    ~TGPImage() override;

    // Encodes with the encoder of that class id (see GetImageEncoders). Only
    // the JPEG encoder reads a quality parameter; JPEG has no alpha, so
    // transparent pixels lie on black.
    Status Save(const std::string& filename, const TGUID& clsidEncoder,
                const TEncoderParameters* encoderParams = nullptr);
    Status Save(TStream* stream, const TGUID& clsidEncoder, const TEncoderParameters* encoderParams = nullptr);
    Status SaveAdd(const TGPImage* newImage, const TEncoderParameters* encoderParams);
    TGPImageFormat GetFormat();
    PixelFormat GetPixelFormat();
    int GetPixelDepth();
    bool HasPalette();
    bool HasAlphaChannel();
    std::uint32_t GetWidth();
    std::uint32_t GetHeight();
    Status RotateFlip(RotateFlipType rotateFlipType);
    Status GetLastStatus();

    const gdip::GpImage* Native() const { return nativeImage.get(); }
    gdip::GpImage* Native() { return nativeImage.get(); }

protected:
    TGPImage() = default;
    void Load(TStream* stream);
    std::unique_ptr<gdip::GpImage> nativeImage;
    Status lastResult = Status::Ok;
    Status loadStatus = Status::Ok;
};

class TGPBitmap : public TGPImage {
public:
    TGPBitmap(TStream* stream, bool useEmbeddedColorManagement = false);
    static std::unique_ptr<TGPBitmap> FromStream(TStream* stream, bool useEmbeddedColorManagement = false);
    // A new bitmap; with an alpha format it starts fully transparent,
    // without one opaque black.
    TGPBitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);

    Status GetPixel(int x, int y, ARGB& color);
    Status SetPixel(int x, int y, ARGB color);
    // A component-library bitmap of the pixels laid over the background.
    Status GetHBITMAP(ARGB colorBackground, std::unique_ptr<TBitmap>& hbmReturn);
};

class TGPImageAttributes : public TGdiplusBase {
public:
    TGPImageAttributes();
    ~TGPImageAttributes() override;

    std::unique_ptr<TGPImageAttributes> Clone();
    Status SetToIdentity(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status Reset(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetColorMatrix(const TColorMatrix& colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetThreshold(float threshold, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearThreshold(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetGamma(float gamma, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearGamma(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetNoOp(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearNoOp(ColorAdjustType type_ = ColorAdjustTypeDefault);
    // Pixels whose red, green and blue each lie between the two colours'
    // become transparent when the image is drawn.
    Status SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetRemapTable(int mapSize, const TColorMap* map, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearRemapTable(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetWrapMode(WrapMode wrap, ARGB color = 0xFF000000, bool clamp = false);
    Status GetLastStatus();

    const gdip::GpImageAttributes* Native() const { return nativeImageAttr.get(); }

protected:
    TGPImageAttributes(std::unique_ptr<gdip::GpImageAttributes> native, Status status);
    std::unique_ptr<gdip::GpImageAttributes> nativeImageAttr;
    Status lastResult = Status::Ok;
};

// The installed encoders: PNG, BMP, JPEG, TIFF and GIF.
const std::vector<TImageCodecInfo>& GetImageEncoders();

}  // namespace qor
