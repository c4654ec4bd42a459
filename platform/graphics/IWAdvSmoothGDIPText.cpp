/*
 * Wraps font families, fonts and string formats around engine structs that each object owns.
 * Constructors do not raise on bad arguments: they leave the native pointer null and record a
 * status, so a failure travels along the chain, from a family not found to a font refused for
 * lacking one. Getters answer with defaults when the pointer is null, and the string format's
 * setters refuse. Reading the last status of a family or font also resets it.
 */
#include "platform/graphics/IWAdvSmoothGDIPText.h"

#include <utility>

#include "platform/graphics/GdipEngine.h"

namespace qor {

TGPFontFamily::TGPFontFamily(const std::string& name, const TGPFontCollection*) {
    // An empty face means that no installed font answers to the name.
    std::string face = gdip::InstalledFamily(name);
    if (face.empty()) {
        lastResult = Status::FontFamilyNotFound;
        return;
    }
    // Keeps the requested name beside the face found for it, so GetFamilyName gives back the name
    // as asked for even when another face stands in.
    nativeFamily = std::make_unique<gdip::GpFontFamily>(gdip::GpFontFamily{name, std::move(face)});
}

TGPFontFamily::TGPFontFamily(std::unique_ptr<gdip::GpFontFamily> nativeOrig, Status status)
    : nativeFamily(std::move(nativeOrig)), lastResult(status) {}

// Defined here because the header only forward-declares the engine structs, and unique_ptr needs
// the complete type to delete one. The other destructors in this file are here for the same
// reason.
TGPFontFamily::~TGPFontFamily() = default;

Status TGPFontFamily::GetFamilyName(std::string& name) {
    if (!nativeFamily) return Keep(lastResult, Status::InvalidParameter);
    name = nativeFamily->Name;
    return Status::Ok;
}

// Reading clears the status: after a failed construction the first call gives the error and a
// second one gives Ok.
Status TGPFontFamily::GetLastStatus() { return std::exchange(lastResult, Status::Ok); }

TGPFont::TGPFont(const TGPFontFamily* family, float emSize, std::int32_t style, Unit_ unit_) {
    // Writing the test as !(emSize > 0) refuses NaN along with zero and negative sizes.
    // UnitDisplay is refused by name, apart from the range check on the units.
    if (!family || !family->Native() || !(emSize > 0) || unit_ == UnitDisplay || unit_ < UnitWorld ||
        unit_ > UnitMillimeter) {
        lastResult = Status::InvalidParameter;
        return;
    }
    nativeFont = std::make_unique<gdip::GpFont>();
    // Face and name are copied into the font, which keeps no pointer to the family object.
    nativeFont->Face = family->Native()->Face;
    nativeFont->FamilyName = family->Native()->Name;
    nativeFont->Size = emSize;
    nativeFont->Style = style;
    nativeFont->SizeUnit = unit_;
}

TGPFont::TGPFont(std::unique_ptr<gdip::GpFont> font, Status status) : nativeFont(std::move(font)), lastResult(status) {}

TGPFont::~TGPFont() = default;

Status TGPFont::GetFamilyName(std::string& name) {
    if (!nativeFont) return Keep(lastResult, Status::InvalidParameter);
    name = nativeFont->FamilyName;
    return Status::Ok;
}

float TGPFont::GetSize() { return nativeFont ? nativeFont->Size : 0; }
std::int32_t TGPFont::GetStyle() { return nativeFont ? nativeFont->Style : 0; }
// Without a native font the answers are size 0, style 0 and UnitWorld, so a size of 0 reveals a
// font that was not built.
Unit_ TGPFont::GetUnit() { return nativeFont ? nativeFont->SizeUnit : UnitWorld; }
Status TGPFont::GetLastStatus() { return std::exchange(lastResult, Status::Ok); }

TGPStringFormat::TGPStringFormat(std::int32_t formatFlags, std::int32_t language)
    : nativeFormat(std::make_unique<gdip::GpStringFormat>()) {
    nativeFormat->Flags = formatFlags;
    nativeFormat->Language = language;
}

// Copies the whole native format, so later changes to either object do not reach the other. A null
// or unbuilt source leaves this one without a native format.
TGPStringFormat::TGPStringFormat(const TGPStringFormat* format) {
    if (!format || !format->Native()) {
        lastError = Status::InvalidParameter;
        return;
    }
    nativeFormat = std::make_unique<gdip::GpStringFormat>(*format->Native());
}

TGPStringFormat::~TGPStringFormat() = default;

std::int32_t TGPStringFormat::GetFormatFlags() { return nativeFormat ? nativeFormat->Flags : 0; }

namespace {
// Shared by the four setters, with the member pointer choosing the field. Both bounds are
// inclusive; a value outside them, or a missing format, changes no field and records
// InvalidParameter. A later success returns Ok but leaves the recorded error in place.
template <class T>
Status SetIn(gdip::GpStringFormat* format, T gdip::GpStringFormat::*field, T value, T lo, T hi, Status& error) {
    if (!format || value < lo || value > hi) {
        error = Status::InvalidParameter;
        return error;
    }
    format->*field = value;
    return Status::Ok;
}
}  // namespace

Status TGPStringFormat::SetAlignment(StringAlignment align) {
    return SetIn(nativeFormat.get(), &gdip::GpStringFormat::Align, align, StringAlignmentNear, StringAlignmentFar,
                 lastError);
}
StringAlignment TGPStringFormat::GetAlignment() { return nativeFormat ? nativeFormat->Align : StringAlignmentNear; }

Status TGPStringFormat::SetLineAlignment(StringAlignment align) {
    return SetIn(nativeFormat.get(), &gdip::GpStringFormat::LineAlign, align, StringAlignmentNear, StringAlignmentFar,
                 lastError);
}
StringAlignment TGPStringFormat::GetLineAlignment() {
    return nativeFormat ? nativeFormat->LineAlign : StringAlignmentNear;
}

// The bounds are the first and last enumerators, so a trimming mode added beyond
// StringTrimmingEllipsisPath would be refused until the upper bound moves.
Status TGPStringFormat::SetTrimming(StringTrimming trimming) {
    return SetIn(nativeFormat.get(), &gdip::GpStringFormat::Trimming, trimming, StringTrimmingNone,
                 StringTrimmingEllipsisPath, lastError);
}
StringTrimming TGPStringFormat::GetTrimming() { return nativeFormat ? nativeFormat->Trimming : StringTrimmingNone; }

Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix) {
    return SetIn(nativeFormat.get(), &gdip::GpStringFormat::Hotkey, hotkeyPrefix, HotkeyPrefixNone, HotkeyPrefixHide,
                 lastError);
}
HotkeyPrefix TGPStringFormat::GetHotkeyPrefix() { return nativeFormat ? nativeFormat->Hotkey : HotkeyPrefixNone; }

}  // namespace qor
