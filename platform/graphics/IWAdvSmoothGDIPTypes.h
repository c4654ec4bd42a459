/*
 * Defines the plain records, enumerations and flag constants that the drawing-object calls take as
 * arguments. The records are aggregates with zero or empty defaults, so a value-initialised one
 * has a known content, and positional initialisation depends on the member order. The numbered
 * choices are mostly unscoped enumerations on a 32-bit integer, which convert to int without a
 * cast, while options that combine are integer constants joined with bitwise or. A caller
 * typically builds a record, picks ordinals or flags and hands them on. The little code here
 * builds GUIDs at compile time, and the colour and geometry builders are declared at the end.
 */
#pragma once
// Value records, enumerations and colour helpers of the drawing-object layer
// (IWAdvSmoothGDIP). Ordinals are the ones the stored settings of the drawn
// controls were written with, so saved values keep their meaning.
#include <array>
#include <cstdint>
#include <string>

#include "platform/rtl/Colors.h"

namespace qor {

struct TGPPointF {
    float X = 0;
    float Y = 0;
};
struct TGPPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};
// Stores a size, not a far edge: X 10 with Width 5 ends at 15. Converting from a Left/Right
// rectangle therefore needs a subtraction.
struct TGPRectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};
struct TGPRect {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// Alpha in bits 24 to 31, red 16 to 23, green 8 to 15, blue 0 to 7.
using ARGB = std::uint32_t;

// D1 to D3 are integers in host byte order, while D4 keeps its eight bytes in the order a GUID is
// written. Bytes read from a file need D1 to D3 assembled with the right endianness first.
struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::array<std::uint8_t, 8> D4{};
    // Compares member by member, so two GUIDs are equal when their 16 bytes of content agree.
    bool operator==(const TGUID&) const = default;
};

// Scoped: its names (Ok, Aborted, ...) are too common for the namespace.
enum class Status : std::int32_t {
    // Success is 0, so a value-initialised Status reads as Ok; failures count up from 1 to
    // PropertyNotSupported at 20.
    Ok,
    GenericError,
    InvalidParameter,
    OutOfMemory,
    ObjectBusy,
    InsufficientBuffer,
    NotImplemented,
    Win32Error,
    WrongState,
    Aborted,
    FileNotFound,
    ValueOverflow,
    AccessDenied,
    UnknownImageFormat,
    FontFamilyNotFound,
    FontStyleNotFound,
    NotTrueTypeFont,
    UnsupportedGdiplusVersion,
    GdiplusNotInitialized,
    PropertyNotFound,
    PropertyNotSupported
};

// Alternate fills by the even-odd rule, Winding by the non-zero rule. Two nested squares drawn in
// the same direction leave a hole with the first and are filled throughout with the second.
enum FillMode : std::int32_t { FillModeAlternate, FillModeWinding };
enum Unit_ : std::int32_t { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
enum DashStyle : std::int32_t {
    DashStyleSolid,
    DashStyleDash,
    DashStyleDot,
    DashStyleDashDot,
    DashStyleDashDotDot,
    DashStyleCustom
};
// The first four values behave like two bits, flip X being 1 and flip Y being 2, so TileFlipXY is
// 3. Clamp, at 4, does not combine with them.
enum WrapMode : std::int32_t { WrapModeTile, WrapModeTileFlipX, WrapModeTileFlipY, WrapModeTileFlipXY, WrapModeClamp };
enum LinearGradientMode : std::int32_t {
    LinearGradientModeHorizontal,
    LinearGradientModeVertical,
    LinearGradientModeForwardDiagonal,
    LinearGradientModeBackwardDiagonal
};
// Exclude and Complement depend on which region is the old one. With an old span of 0 to 10 and a
// new one of 5 to 15, Exclude keeps 0 to 5 and Complement keeps 10 to 15.
enum CombineMode : std::int32_t {
    CombineModeReplace,
    CombineModeIntersect,
    CombineModeUnion,
    CombineModeXor,
    CombineModeExclude,
    CombineModeComplement
};
// Decides which transform a point meets first. Adding a scale by 2 to a shift by 10 takes x = 1 to
// 12 with Prepend (scale, then shift) and to 22 with Append (shift, then scale).
enum MatrixOrder : std::int32_t { MatrixOrderPrepend, MatrixOrderAppend };
enum ColorMatrixFlags : std::int32_t { ColorMatrixFlagsDefault, ColorMatrixFlagsSkipGrays, ColorMatrixFlagsAltGray };
enum ColorChannelFlags : std::int32_t {
    ColorChannelFlagsC,
    ColorChannelFlagsM,
    ColorChannelFlagsY,
    ColorChannelFlagsK,
    ColorChannelFlagsLast
};
enum ColorAdjustType : std::int32_t {
    ColorAdjustTypeDefault,
    ColorAdjustTypeBitmap,
    ColorAdjustTypeBrush,
    ColorAdjustTypePen,
    ColorAdjustTypeText,
    // Equals 5, the number of categories before it, and so gives the size of a per-category table.
    // Inserting a category above it would also renumber Any.
    ColorAdjustTypeCount,
    ColorAdjustTypeAny
};
enum TextRenderingHint : std::int32_t {
    TextRenderingHintSystemDefault,
    TextRenderingHintSingleBitPerPixelGridFit,
    TextRenderingHintSingleBitPerPixel,
    TextRenderingHintAntiAliasGridFit,
    TextRenderingHintAntiAlias,
    TextRenderingHintClearTypeGridFit
};
// Near and Far follow the reading direction: Near is the left edge for left-to-right text and the
// right edge for right-to-left text.
enum StringAlignment : std::int32_t { StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar };
enum StringTrimming : std::int32_t {
    StringTrimmingNone,
    StringTrimmingCharacter,
    StringTrimmingWord,
    StringTrimmingEllipsisCharacter,
    StringTrimmingEllipsisWord,
    StringTrimmingEllipsisPath
};
enum HotkeyPrefix : std::int32_t { HotkeyPrefixNone, HotkeyPrefixShow, HotkeyPrefixHide };
enum FlushIntention : std::int32_t { FlushIntentionFlush, FlushIntentionSync };
// The low two bits count clockwise quarter turns and the bit of value 4 adds a horizontal flip
// after the turn, so Rotate90FlipX is 4 + 1 = 5. A vertical flip has no name of its own here but
// equals Rotate180FlipX.
enum RotateFlipType : std::int32_t {
    RotateNoneFlipNone,
    Rotate90FlipNone,
    Rotate180FlipNone,
    Rotate270FlipNone,
    RotateNoneFlipX,
    Rotate90FlipX,
    Rotate180FlipX,
    Rotate270FlipX
};
// Numbered differently from TImageFormat in ImageCodec.h: ifJPEG is 5, which is Tiff there.
// Convert by name, not by cast.
enum TGPImageFormat : std::int32_t {
    ifUndefined,
    ifMemoryBMP,
    ifBMP,
    ifEMF,
    ifWMF,
    ifJPEG,
    ifPNG,
    ifGIF,
    ifTIFF,
    ifEXIF,
    ifIcon
};

enum HatchStyle : std::int32_t {
    HatchStyleHorizontal,
    HatchStyleVertical,
    HatchStyleForwardDiagonal,
    HatchStyleBackwardDiagonal,
    HatchStyleCross,
    HatchStyleDiagonalCross,
    HatchStyle05Percent,
    HatchStyle10Percent,
    HatchStyle20Percent,
    HatchStyle25Percent,
    HatchStyle30Percent,
    HatchStyle40Percent,
    HatchStyle50Percent,
    HatchStyle60Percent,
    HatchStyle70Percent,
    HatchStyle75Percent,
    HatchStyle80Percent,
    HatchStyle90Percent,
    HatchStyleLightDownwardDiagonal,
    HatchStyleLightUpwardDiagonal,
    HatchStyleDarkDownwardDiagonal,
    HatchStyleDarkUpwardDiagonal,
    HatchStyleWideDownwardDiagonal,
    HatchStyleWideUpwardDiagonal,
    HatchStyleLightVertical,
    HatchStyleLightHorizontal,
    HatchStyleNarrowVertical,
    HatchStyleNarrowHorizontal,
    HatchStyleDarkVertical,
    HatchStyleDarkHorizontal,
    HatchStyleDashedDownwardDiagonal,
    HatchStyleDashedUpwardDiagonal,
    HatchStyleDashedHorizontal,
    HatchStyleDashedVertical,
    HatchStyleSmallConfetti,
    HatchStyleLargeConfetti,
    HatchStyleZigZag,
    HatchStyleWave,
    HatchStyleDiagonalBrick,
    HatchStyleHorizontalBrick,
    HatchStyleWeave,
    HatchStylePlaid,
    HatchStyleDivot,
    HatchStyleDottedGrid,
    HatchStyleDottedDiamond,
    HatchStyleShingle,
    HatchStyleTrellis,
    HatchStyleSphere,
    HatchStyleSmallGrid,
    HatchStyleSmallCheckerBoard,
    HatchStyleLargeCheckerBoard,
    HatchStyleOutlinedDiamond,
    HatchStyleSolidDiamond,
    // A count, not a pattern: it is 53, and the patterns run from 0 to 52.
    HatchStyleTotal
};

// Kinds of fill of the drawn controls; stored in four bytes.
enum TAdvGradientType : std::int32_t {
    // Zero means a solid fill, while no fill is gtNone at 10, so a zeroed setting still paints.
    // The order differs from LinearGradientMode: subtracting 2 from gtVertical gives
    // LinearGradientModeHorizontal, so map the values one by one.
    gtSolid,
    gtRadial,
    gtVertical,
    gtHorizontal,
    gtForwardDiagonal,
    gtBackwardDiagonal,
    gtAngle,
    gtHatch,
    gtPath,
    gtTexture,
    gtNone
};

// What a pen paints with (and, by the same numbers, what a brush is).
enum PenType : std::int32_t {
    PenTypeSolidColor,
    PenTypeHatchFill,
    PenTypeTextureFill,
    PenTypePathGradient,
    PenTypeLinearGradient,
    // Lies outside 0 to 4, so test for it before using a pen type as a table index.
    PenTypeUnknown = -1
};

// Only 0 (no anti-aliasing) and 4 (anti-aliasing) are set by the drawing
// code; 2 and 5 also anti-alias, 1 and 3 do not.
enum SmoothingMode : std::int32_t {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
    SmoothingModeAntiAlias8x8 = 5
};
enum PixelOffsetMode : std::int32_t {
    // Pinning this to -1 makes the implicit numbering restart at Default = 0 and end at Half = 4.
    // The two enumerations below use the same pattern.
    PixelOffsetModeInvalid = -1,
    PixelOffsetModeDefault,
    PixelOffsetModeHighSpeed,
    PixelOffsetModeHighQuality,
    PixelOffsetModeNone,
    PixelOffsetModeHalf
};
enum CompositingQuality : std::int32_t {
    CompositingQualityInvalid = -1,
    CompositingQualityDefault,
    CompositingQualityHighSpeed,
    CompositingQualityHighQuality,
    CompositingQualityGammaCorrected,
    CompositingQualityAssumeLinear
};
enum InterpolationMode : std::int32_t {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault,
    InterpolationModeLowQuality,
    InterpolationModeHighQuality,
    InterpolationModeBilinear,
    InterpolationModeBicubic,
    InterpolationModeNearestNeighbor,
    InterpolationModeHighQualityBilinear,
    InterpolationModeHighQualityBicubic
};
enum LineCap : std::int32_t { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };

// Font style bits.
constexpr std::int32_t FontStyleRegular = 0;
// Styles combine by bitwise or: bold italic is 1 | 2 = 3. Test a single style with a mask, since
// comparing for equality fails as soon as a second bit is set.
constexpr std::int32_t FontStyleBold = 1;
constexpr std::int32_t FontStyleItalic = 2;
constexpr std::int32_t FontStyleUnderline = 4;
constexpr std::int32_t FontStyleStrikeout = 8;

// String format flags this layer honours.
constexpr std::int32_t StringFormatFlagsMeasureTrailingSpaces = 0x0800;
constexpr std::int32_t StringFormatFlagsNoWrap = 0x1000;
constexpr std::int32_t StringFormatFlagsNoClip = 0x4000;

// Pixel formats: index, bits per pixel in bits 8 to 15, flags above.
using PixelFormat = std::int32_t;
constexpr PixelFormat PixelFormatIndexed = 0x00010000;
constexpr PixelFormat PixelFormatGDI = 0x00020000;
constexpr PixelFormat PixelFormatAlpha = 0x00040000;
constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
constexpr PixelFormat PixelFormatCanonical = 0x00200000;
// Works out as 3 + 0x800 + 0x10000 + 0x20000 = 0x30803. Shifting right by 8 and masking with 0xFF
// gives the 8 bits per pixel back.
constexpr PixelFormat PixelFormat8bppIndexed = 3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI;
constexpr PixelFormat PixelFormat24bppRGB = 8 | (24 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat32bppRGB = 9 | (32 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat32bppARGB = 10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical;
// PAlpha marks colour channels already multiplied by alpha, which the 32bppARGB format above does
// not have. Mixing up the two changes how translucent pixels look.
constexpr PixelFormat PixelFormat32bppPARGB = 11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI;

// Records of the encoding and image-attribute interfaces.
constexpr std::uint32_t EncoderParameterValueTypeLong = 4;
struct TEncoderParameter {
    TGUID Guid;
    std::uint32_t NumberOfValues = 0;
    std::uint32_t Type = 0;
    // Not owned: the pointed-to data has to outlive the use of the record. Type tells how to read
    // it, and NumberOfValues counts values rather than bytes.
    const void* Value = nullptr;
};
// Has room for a single parameter, so Count is meant to be 0 or 1; it starts at 0 and must be
// raised when the slot is filled.
struct TEncoderParameters {
    std::uint32_t Count = 0;
    std::array<TEncoderParameter, 1> Parameter{};
};
struct TColorMap {
    ARGB oldColor = 0;
    ARGB newColor = 0;
};
// Starts as all zeros, which is not the identity. A matrix that leaves colours unchanged needs 1
// in the five diagonal cells.
struct TColorMatrix {
    std::array<std::array<float, 5>, 5> M{};
};
using TMatrixArray = std::array<float, 6>;

// An installed encoder or decoder.
struct TImageCodecInfo {
    TGUID Clsid;
    TGUID FormatID;
    std::string CodecName;
    std::string FormatDescription;
    std::string FilenameExtension;
    std::string MimeType;
};

// Format identifiers of decoded images: {B96B3Cxx-0728-11D3-9D7B-0000F81EF32E}.
constexpr TGUID ImageFormatGuid(std::uint8_t xx) {
    // The low byte of the constant is zero, so the bitwise or simply places xx there: 0x12 gives
    // 0xB96B3C12. The other fields are shared by the whole family.
    return TGUID{0xB96B3C00u | xx, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}
inline constexpr TGUID EncoderQuality{0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};

TGPPointF MakePointF(float X, float Y);
TGPRectF MakeRectF(float x, float y, float width, float height);
// The four arguments have the same type, so the compiler won't notice a swapped order; alpha comes
// first.
ARGB PackARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// A colour of the component library (system colours resolved) made opaque,
// or with the given alpha.
ARGB ColorToOpaqueARGB(TColor color);
ARGB MakeColorWithAlpha(std::uint8_t alpha, TColor color);

}  // namespace qor
