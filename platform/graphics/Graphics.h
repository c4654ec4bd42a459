#pragma once
// The graphic base of the picture types and a raster canvas to draw them on.
// Drawing happens only in design-view painting and in tests; served pages
// reference picture files instead.
#include <functional>
#include <string>

#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Classes.h"

namespace qor {

class TStream;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    void Offset(int dx, int dy) { Left += dx, Right += dx, Top += dy, Bottom += dy; }
};

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// A canvas over an RGBA raster. Drawing clips to the raster.
class TCanvas {
public:
    TCanvas(int width, int height) : bitmap_(width, height) {}
    TRasterImage& Bitmap() { return bitmap_; }
    const TRasterImage& Bitmap() const { return bitmap_; }
    // Scales image to the rectangle (nearest pixel) and lays it over the
    // canvas by its alpha.
    void StretchDraw(const TRect& rect, const TRasterImage& image);

private:
    TRasterImage bitmap_;
};

// Base of the picture types: size, emptiness, drawing, stream and file
// load/save, the form loader's binary data, and the change event.
class TGraphic : public TPersistent {
public:
    std::string ClassName() const override { return "TGraphic"; }

    bool Empty() const { return GetEmpty(); }
    int Width() const { return GetWidth(); }
    int Height() const { return GetHeight(); }
    void SetWidth(int value) { SetGraphicWidth(value); }
    void SetHeight(int value) { SetGraphicHeight(value); }

    virtual void Draw(TCanvas& ACanvas, const TRect& Rect) = 0;
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) const = 0;
    // Reads the whole file into LoadFromStream; raises EFOpenError when the
    // file cannot be opened.
    virtual void LoadFromFile(const std::string& FileName);
    // Creates or replaces the file with what SaveToStream writes.
    void SaveToFile(const std::string& FileName) const;

    // The binary data a form definition stores for the graphic.
    virtual void ReadData(TStream* Stream) = 0;
    virtual void WriteData(TStream* Stream) const = 0;

    std::function<void(TGraphic& Sender)> OnChange;

protected:
    virtual bool GetEmpty() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetGraphicWidth(int value) = 0;
    virtual void SetGraphicHeight(int value) = 0;
    // Fires OnChange.
    virtual void Changed();
};

}  // namespace qor
