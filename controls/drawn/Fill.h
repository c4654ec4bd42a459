#pragma once
// The fill of the server-drawn controls: how a rectangle is painted (main
// and mirror fills, opacities, shadow, rounded corners, border, pictures,
// focus outline), its storage in INI files and on the clipboard, and the
// seven-segment LED painter.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/IWAdvSmoothGDIP.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"

namespace qor {

QOR_DECLARE_EXCEPTION(EAssertionFailed, Exception);

enum TFillPicturePosition : std::uint8_t {
    ppTopLeft,
    ppTopCenter,
    ppTopRight,
    ppBottomLeft,
    ppBottomCenter,
    ppBottomRight,
    ppTiled,
    ppStretched,
    ppCenterLeft,
    ppCenterCenter,
    ppCenterRight,
    ppCustom
};
enum TFillRoundingType : std::uint8_t { rtNone, rtTop, rtBottom, rtBoth, rtLeft, rtRight };
enum TFillPictureSize : std::uint8_t { psOriginal, psCustom };
enum TFillPictureMode : std::uint8_t { pmInsideFill, pmOutsideFill };

// One published property as it travels through a saver stream: its name, its
// value as text, and whether it holds its stream default (then it is left
// out).
struct TPublishedValue {
    std::string Name;
    std::string Value;
    bool IsDefault = false;
};

// An object whose published properties travel by name through a saver stream.
class IPublishedProperties {
public:
    virtual ~IPublishedProperties() = default;
    virtual std::vector<TPublishedValue> GetPublishedProperties() const = 0;
    // Sets one property through its setter; raises EReadError for a name it
    // does not have or a value it cannot take.
    virtual void SetPublishedProperty(std::string_view Name, std::string_view Value) = 0;
};

// The opacities in force for one Fill.
struct TFillOpacities {
    std::uint8_t Opacity = 255;
    std::uint8_t OpacityTo = 255;
    std::uint8_t OpacityMirror = 255;
    std::uint8_t OpacityMirrorTo = 255;
};

class TIWGDIPFILL : public TPersistent, public IPublishedProperties {
public:
    TIWGDIPFILL();
    ~TIWGDIPFILL() override;
    TIWGDIPFILL(const TIWGDIPFILL&) = delete;
    TIWGDIPFILL& operator=(const TIWGDIPFILL&) = delete;
    std::string ClassName() const override { return "TIWGDIPFILL"; }
    // Every published property of another fill, each through its setter;
    // raises EInvalidCast for any other class.
    void Assign(const TPersistent& Source) override;

    // Paints the fill into R and answers the rectangle left for content (R
    // less the shadow). An opacity argument of 255 means the property's own.
    TGPRectF Fill(TGPGraphics* Graphics, const TGPRectF& R, std::uint8_t ABorderOpacity = 255,
                  std::uint8_t AOpacity = 255, std::uint8_t AOpacityTo = 255, std::uint8_t AOpacityMirror = 255,
                  std::uint8_t AOpacityMirrorTo = 255);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() {
        if (FUpdateCount > 0) --FUpdateCount;
    }

    // INI files: one section of keys.
    void SaveToFile(const std::string& FileName, const std::string& Section);
    void SaveToFile(TMemIniFile& ini, std::string_view Section);
    void LoadFromFile(const std::string& FileName, const std::string& Section);
    void LoadFromFile(const TMemIniFile& ini, std::string_view Section);
    // The clipboard format "GDI+ Fill".
    void SaveToClipBoard();
    void LoadFromClipBoard();

    std::vector<TPublishedValue> GetPublishedProperties() const override;
    void SetPublishedProperty(std::string_view Name, std::string_view Value) override;

#define QOR_FILL_PROPERTY(Type, Name, Field) \
    Type Name() const { return Field; }      \
    void Set##Name(const Type& value) {      \
        if (Field == value) return;          \
        Field = value;                       \
        Changed();                           \
    }
    QOR_FILL_PROPERTY(TColor, Color, FColor)
    QOR_FILL_PROPERTY(TColor, ColorTo, FColorTo)
    QOR_FILL_PROPERTY(TColor, ColorMirror, FColorMirror)
    QOR_FILL_PROPERTY(TColor, ColorMirrorTo, FColorMirrorTo)
    QOR_FILL_PROPERTY(TAdvGradientType, GradientType, FGradientType)
    QOR_FILL_PROPERTY(TAdvGradientType, GradientMirrorType, FGradientMirrorType)
    QOR_FILL_PROPERTY(qor::HatchStyle, HatchStyle, FHatchStyle)
    QOR_FILL_PROPERTY(qor::HatchStyle, HatchStyleMirror, FHatchStyleMirror)
    QOR_FILL_PROPERTY(TFillPictureMode, BackGroundPictureMode, FBackGroundPictureMode)
    QOR_FILL_PROPERTY(TFillPicturePosition, BackGroundPicturePosition, FBackGroundPicturePosition)
    QOR_FILL_PROPERTY(int, BackGroundPictureLeft, FBackGroundPictureLeft)
    QOR_FILL_PROPERTY(int, BackGroundPictureTop, FBackGroundPictureTop)
    QOR_FILL_PROPERTY(TFillPicturePosition, PicturePosition, FPicturePosition)
    QOR_FILL_PROPERTY(int, PictureLeft, FPictureLeft)
    QOR_FILL_PROPERTY(int, PictureTop, FPictureTop)
    QOR_FILL_PROPERTY(TFillPictureSize, PictureSize, FpictureSize)
    QOR_FILL_PROPERTY(int, PictureWidth, FpictureWidth)
    QOR_FILL_PROPERTY(int, PictureHeight, FpictureHeight)
    QOR_FILL_PROPERTY(std::uint8_t, Opacity, FOpacity)
    QOR_FILL_PROPERTY(std::uint8_t, OpacityTo, FOpacityTo)
    QOR_FILL_PROPERTY(std::uint8_t, OpacityMirror, FOpacityMirror)
    QOR_FILL_PROPERTY(std::uint8_t, OpacityMirrorTo, FOpacityMirrorTo)
    QOR_FILL_PROPERTY(TColor, BorderColor, FBorderColor)
    QOR_FILL_PROPERTY(std::uint8_t, BorderOpacity, FBorderOpacity)
    QOR_FILL_PROPERTY(int, BorderWidth, FBorderWidth)
    QOR_FILL_PROPERTY(int, Rounding, FRounding)
    QOR_FILL_PROPERTY(TFillRoundingType, RoundingType, FRoundingType)
    QOR_FILL_PROPERTY(TColor, ShadowColor, FShadowColor)
    QOR_FILL_PROPERTY(int, ShadowOffset, FShadowOffset)
    QOR_FILL_PROPERTY(int, Angle, FAngle)
#undef QOR_FILL_PROPERTY

    // The pictures are owned; setting one copies the given picture.
    TAdvGDIPPicture& Picture() const { return *FPicture; }
    void SetPicture(const TAdvGDIPPicture& value);
    TAdvGDIPPicture& BackGroundPicture() const { return *FBackGroundPicture; }
    void SetBackGroundPicture(const TAdvGDIPPicture& value);

    // Not published: neither stored nor copied.
    bool Focus() const { return FFocus; }
    void SetFocus(bool value) { FFocus = value; }
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor value) { FFocusColor = value; }
    // The content rectangle of the last Fill, less the border on each side.
    const TGPRectF& FocusRect() const { return FFocusRect; }

    std::function<void(TIWGDIPFILL& Sender)> OnChange;

protected:
    // Fires OnChange unless an update holds it back.
    void Changed();

private:
    // Sets a field read from a file; values outside the type's range are
    // not taken.
    template <class T>
    static void Store(T& field, std::int32_t value, std::int32_t lo, std::int32_t hi);

    TColor FBorderColor = clNone;
    std::uint8_t FOpacity = 255;
    TFillPicturePosition FPicturePosition = ppTopLeft;
    TAdvGradientType FGradientType = gtVertical;
    std::uint8_t FOpacityTo = 255;
    std::unique_ptr<TAdvGDIPPicture> FPicture;
    qor::HatchStyle FHatchStyle = HatchStyleHorizontal;
    TColor FColor = clSilver;
    int FShadowOffset = 0;
    std::uint8_t FOpacityMirror = 255;
    TAdvGradientType FGradientMirrorType = gtSolid;
    std::uint8_t FOpacityMirrorTo = 255;
    int FRounding = 0;
    TColor FShadowColor = clGray;
    int FBorderWidth = 1;
    TColor FColorMirror = clNone;
    TColor FColorMirrorTo = clNone;
    TColor FColorTo = clGray;
    qor::HatchStyle FHatchStyleMirror = HatchStyleHorizontal;
    int FPictureTop = 0;
    int FPictureLeft = 0;
    int FBackGroundPictureTop = 0;
    int FBackGroundPictureLeft = 0;
    TFillPicturePosition FBackGroundPicturePosition = ppTopLeft;
    std::unique_ptr<TAdvGDIPPicture> FBackGroundPicture;
    int FpictureWidth = 50;
    TFillPictureSize FpictureSize = psOriginal;
    int FpictureHeight = 50;
    TFillRoundingType FRoundingType = rtBoth;
    int FUpdateCount = 0;
    bool FFocus = false;
    TColor FFocusColor = clBlack;
    int FAngle = 0;
    std::uint8_t FBorderOpacity = 255;
    TGPRectF FFocusRect;
    TFillPictureMode FBackGroundPictureMode = pmOutsideFill;
};

struct TGradientFillParams {
    TGPGraphics* Graphics = nullptr;
    const TGPGraphicsPath* Path = nullptr;
    bool FillPath = false;  // the path, else the rectangle R
    TGPRectF R;
    TAdvGradientType GT = gtSolid;
    TColor ColorFrom = clNone;
    TColor ColorTo = clNone;
    int OpacityFrom = 255;
    int OpacityTo = 255;
    qor::HatchStyle HatchStyle = HatchStyleHorizontal;
    int Angle = 0;
    TAdvGDIPPicture* Image = nullptr;
    TColor BorderColor = clNone;
    int BorderWidth = 0;
    DashStyle BorderStyle = DashStyleSolid;
    bool Mirror = false;
};

// Paints a rectangle or path by gradient type, then its border.
void FillByGradientType(const TGradientFillParams& params);
// A closed path of the rectangle with the corners of the rounding type
// rounded; the caller owns it.
std::unique_ptr<TGPGraphicsPath> CreateRoundedRectPath(const TGPRectF& R, int radius, TFillRoundingType roundingType);
void AddRoundedRectFigure(TFillRoundingType roundingType, TGPGraphicsPath& path, float radius, float diameter,
                          float height, float width, float y, float x);
// The main (or, with mirror, the lower) fill of a fill into R.
void FillGradientPart(const TIWGDIPFILL& fill, TGPGraphics& Graphics, const TGPRectF& R, bool mirror,
                      const TFillOpacities& opacities);
// A glow from the top edge (top) or the bottom edge into R.
void FillRadialPart(TGPGraphics& Graphics, const TGPRectF& R, TColor colorA, TColor colorB, std::uint8_t opacityA,
                    std::uint8_t opacityB, bool top, int rounding, TFillRoundingType roundingType);
// Places a picture of the given size in rect (ppCustom: at left, top of the
// surface) and draws it; nothing for an empty picture or ppTiled.
void DrawPictureAtPosition(TGPGraphics& Graphics, TAdvGDIPPicture& picture, TFillPicturePosition position, int left,
                           int top, const TRect& rect, int width, int height);

// ---------------------------------------------------------------------------
// Storage helpers

// Carries an object into and out of a saver stream.
class TSaver : public TPersistent {
public:
    std::string ClassName() const override { return "TSaver"; }
    TPersistent* SaveObject() const { return FSaveObject; }
    void SetSaveObject(TPersistent* value) { FSaveObject = value; }

private:
    TPersistent* FSaveObject = nullptr;
};

// Name of the clipboard format of fills.
inline constexpr std::string_view CF_GDIPFILL = "GDI+ Fill";

// Appends obj's published properties (those not at their stream default) and
// pictures to the stream; raises EAssertionFailed for a null obj and
// EInvalidCast for an object without published properties.
void SaveObjectToStream(TMemoryStream& stream, TPersistent* obj);
// Reads such a stream from its position into obj through its setters;
// properties missing from the stream keep their values, text after the
// stream's end is ignored. Raises EReadError for a stream it cannot read.
void LoadObjectFromStream(TMemoryStream& stream, TPersistent* obj);
void SaveObjectToClipboard(TPersistent* obj);
// Nothing when the clipboard holds no fill.
void LoadObjectFromClipboard(TPersistent* obj);

// Two upper-case hexadecimal digits per byte of the whole stream.
std::string StreamToHex(TMemoryStream& stream);
// The byte spelled by two hexadecimal digits (either case); EConvertError
// "No Hex-Number" otherwise.
std::uint8_t HexToByte(std::string_view text);
// The stream's content becomes the bytes the text spells; a last odd digit
// is ignored.
void HexToStream(std::string_view text, TMemoryStream& stream);

// ---------------------------------------------------------------------------
// LED digits

enum TIWAdvSmoothLedLabelValueType : std::uint8_t { vtNormal, vtDateTime };

// Grid of a character cell: x in twelfths of the cell width, y in fifteenths
// of the height.
double LedGridX(double cellWidth, double x);
double LedGridY(double height, double y);
bool IsInIntArray(int value, const std::vector<int>& values);

// Paints the number (Format) or time (TimeFormat) as LED characters across R,
// the lit segments with one brush over the whole rectangle, the unlit ones in
// OffColor unless that is clNone. Nothing is painted without a brush (gtNone,
// or gtTexture with an empty picture).
void DrawLedText(TGPGraphics& Graphics, const TGPRectF& R, TIWAdvSmoothLedLabelValueType ValueType,
                 std::string_view Format, std::string_view TimeFormat, double Value, TDateTime TimeValue,
                 TColor OffColor, std::uint8_t OffOpacity, TColor StartColor, TColor EndColor,
                 std::uint8_t StartOpacity, std::uint8_t EndOpacity, TAdvGradientType GradientType, int Angle,
                 qor::HatchStyle HatchStyle, TAdvGDIPPicture* Picture);
// One cell: code 0 to 9 a digit, -1 the minus sign, -2 the colon, -3 the
// decimal point; the dots sit in the cell before origin.
void DrawLedCharacter(TGPGraphics& Graphics, int code, const TGPPointF& origin, int width, int height,
                      const TGPBrush* brush, int cellCount, TColor offColor, std::uint8_t offOpacity);

}  // namespace qor
