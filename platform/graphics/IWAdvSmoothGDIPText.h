#pragma once
// Fonts and string formats of the drawing-object layer. A family name is
// found among the installed fonts (case ignored; the metric-compatible
// faces stand in for Arial, Times New Roman and Courier New); any other
// name gives FontFamilyNotFound.
#include <memory>
#include <string>

#include "platform/graphics/IWAdvSmoothGDIPObjects.h"

namespace qor {

namespace gdip {
struct GpFontFamily;
struct GpFont;
struct GpStringFormat;
}  // namespace gdip

// A set of fonts; only the installed fonts exist, so its handle stays null.
class TGPFontCollection : public TGdiplusBase {
public:
    TGPFontCollection() = default;
    const void* Native() const { return nullptr; }

protected:
    Status lastResult = Status::Ok;
};

class TGPFontFamily : public TGdiplusBase {
public:
    TGPFontFamily(const std::string& name, const TGPFontCollection* fontCollection = nullptr);
    TGPFontFamily(std::unique_ptr<gdip::GpFontFamily> nativeOrig, Status status);
    ~TGPFontFamily() override;

    Status GetFamilyName(std::string& name);
    Status GetLastStatus();

    const gdip::GpFontFamily* Native() const { return nativeFamily.get(); }

protected:
    std::unique_ptr<gdip::GpFontFamily> nativeFamily;
    Status lastResult = Status::Ok;
};

class TGPFont : public TGdiplusBase {
public:
    TGPFont(const TGPFontFamily* family, float emSize, std::int32_t style = FontStyleRegular, Unit_ unit_ = UnitPoint);
    TGPFont(std::unique_ptr<gdip::GpFont> font, Status status);
    ~TGPFont() override;

    Status GetFamilyName(std::string& name);
    float GetSize();
    std::int32_t GetStyle();
    Unit_ GetUnit();
    Status GetLastStatus();

    const gdip::GpFont* Native() const { return nativeFont.get(); }

protected:
    std::unique_ptr<gdip::GpFont> nativeFont;
    Status lastResult = Status::Ok;
};

class TGPStringFormat : public TGdiplusBase {
public:
    explicit TGPStringFormat(std::int32_t formatFlags = 0, std::int32_t language = 0);
    explicit TGPStringFormat(const TGPStringFormat* format);
    ~TGPStringFormat() override;

    std::int32_t GetFormatFlags();
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment();
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment();
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming();
    Status SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix);
    HotkeyPrefix GetHotkeyPrefix();

    const gdip::GpStringFormat* Native() const { return nativeFormat.get(); }

protected:
    std::unique_ptr<gdip::GpStringFormat> nativeFormat;
    Status lastError = Status::Ok;
};

}  // namespace qor
