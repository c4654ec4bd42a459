#pragma once
// The graphic base of the picture types, a raster canvas to draw them on,
// bitmaps and fonts of the component library.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Colors.h"

namespace qor {

class TStream;
class TGraphic;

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
    // The graphic at its own size, or scaled into the rectangle.
    void Draw(int x, int y, TGraphic& graphic);
    void StretchDraw(const TRect& rect, TGraphic& graphic);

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

    // Whether the graphic leaves some of its pixels undrawn; what those are
    // is the graphic's own business.
    bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value) { FTransparent = value; }

    std::function<void(TGraphic& Sender)> OnChange;

protected:
    virtual bool GetEmpty() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetGraphicWidth(int value) = 0;
    virtual void SetGraphicHeight(int value) = 0;
    // Fires OnChange.
    virtual void Changed();

    bool FTransparent = false;
};

enum TTransparentMode { tmAuto, tmFixed };

// A bitmap of the component library: opaque pixels (white when new) on a
// canvas, stored as a 24-bit BMP file. When Transparent, pixels of the
// transparent colour (with tmAuto the bottom-left pixel's) are not drawn.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height);
    std::string ClassName() const override { return "TBitmap"; }
    void Assign(const TPersistent& Source) override;

    // Raises EInvalidGraphic when the bitmap has no pixels.
    TCanvas& Canvas();
    void SetSize(int width, int height);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value) { FTransparentMode = value; }
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);

    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    // Reads any picture file the image adapter decodes; raises
    // EInvalidGraphic for bad data.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) const override;
    void ReadData(TStream* Stream) override { LoadFromStream(Stream); }
    void WriteData(TStream* Stream) const override { SaveToStream(Stream); }

protected:
    bool GetEmpty() const override { return !FCanvas; }
    int GetWidth() const override { return FCanvas ? FCanvas->Bitmap().Width : 0; }
    int GetHeight() const override { return FCanvas ? FCanvas->Bitmap().Height : 0; }
    void SetGraphicWidth(int value) override { SetSize(value, Height()); }
    void SetGraphicHeight(int value) override { SetSize(Width(), value); }

private:
    std::unique_ptr<TCanvas> FCanvas;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TFontStyles {
public:
    TFontStyles() = default;
    TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles) Include(s);
    }
    bool Contains(TFontStyle s) const { return (FBits >> s) & 1; }
    void Include(TFontStyle s) { FBits = std::uint8_t(FBits | (1u << s)); }
    void Exclude(TFontStyle s) { FBits = std::uint8_t(FBits & ~(1u << s)); }
    bool operator==(const TFontStyles&) const = default;

private:
    std::uint8_t FBits = 0;
};

// A font of the component library: name, size in points, colour and style.
class TFont : public TPersistent {
public:
    static constexpr const char* DefaultName = "Tahoma";
    static constexpr int DefaultSize = 8;

    std::string ClassName() const override { return "TFont"; }
    // From another TFont: every setting, then OnChange once.
    void Assign(const TPersistent& Source) override;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& value) { Set(FName, value); }
    int Size() const { return FSize; }
    void SetSize(int value) { Set(FSize, value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { Set(FColor, value); }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value) { Set(FStyle, value); }

    std::function<void(TFont& Sender)> OnChange;

private:
    template <class T>
    void Set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        if (OnChange) OnChange(*this);
    }
    std::string FName = DefaultName;
    int FSize = DefaultSize;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
};

}  // namespace qor
