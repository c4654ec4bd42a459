/*
 * Paints rectangular fills with gradients, hatches, textures, pictures, borders and shadows,
 * stores their properties, and draws text as LED digits. Fill paints in layers from the shadow up
 * to the picture: FillGradientPart and FillRadialPart colour the areas, and FillByGradientType
 * picks the brush. One table, kIntProperties, drives both the INI file and the published
 * properties, through which the clipboard text is written and read back; pictures travel as
 * hexadecimal text in both. Changed passes changes on to OnChange while no update is held. The LED
 * routines at the end use none of the fill's state.
 */
#include "controls/drawn/Fill.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <optional>

#include "platform/rtl/Clipboard.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

// Holds a fill's notifications back while it lives.
class TUpdateHold {
public:
    // Begin and end are paired by scope, so a load that throws on a bad picture text still ends
    // its update.
    explicit TUpdateHold(TIWGDIPFILL& fill) : fill_(fill) { fill_.BeginUpdate(); }
    ~TUpdateHold() { fill_.EndUpdate(); }
    TUpdateHold(const TUpdateHold&) = delete;
    TUpdateHold& operator=(const TUpdateHold&) = delete;

private:
    TIWGDIPFILL& fill_;
};

// The integer properties of a fill as stored: INI key (in the order the
// keys are written), published name, the values the type takes, whether a
// file holds it in one byte, and its stream default.
struct TIntProperty {
    std::string_view Key;
    std::string_view Name;
    // Lo and Hi are both inclusive; a value outside them is ignored by LoadFromFile and refused by
    // SetPublishedProperty.
    std::int32_t Lo;
    std::int32_t Hi;
    // The value read from a file is cut to its low byte before the range check, so 261 counts as
    // 5.
    bool LowByte;
    // Without a default the property is written to the stream whatever its value.
    std::optional<std::int32_t> Default;
    std::int32_t (*Get)(const TIWGDIPFILL&);
    void (*Set)(TIWGDIPFILL&, std::int32_t);
};

constexpr std::int32_t kAnyLo = INT_MIN, kAnyHi = INT_MAX;
constexpr std::optional<std::int32_t> kNoDefault = std::nullopt;

// Name yields the published name, the getter and the setter at once, so these three cannot drift
// apart; Key is free to differ. For Angle that is "Angle", f.Angle() and f.SetAngle(int(v)). The
// cast to Type follows the range check, so Lo and Hi must lie within what that type holds.
#define QOR_FILL_INT(Key, Name, Type, Lo, Hi, LowByte, Default)                                            \
    TIntProperty {                                                                                         \
        Key, #Name, Lo, Hi, LowByte, Default, [](const TIWGDIPFILL& f) { return std::int32_t(f.Name()); }, \
            [](TIWGDIPFILL& f, std::int32_t v) { f.Set##Name(Type(v)); }                                   \
    }

// "PictureSizeMode" holds the picture size mode; "PictureSize", the key the
// mode once shared with the picture text's length, keeps only the length.
const std::array<TIntProperty, 30> kIntProperties = {{
    QOR_FILL_INT("Color", Color, TColor, kAnyLo, kAnyHi, false, clSilver),
    QOR_FILL_INT("ColorTo", ColorTo, TColor, kAnyLo, kAnyHi, false, clGray),
    QOR_FILL_INT("ColorMirror", ColorMirror, TColor, kAnyLo, kAnyHi, false, kNoDefault),
    QOR_FILL_INT("ColorMirrorTo", ColorMirrorTo, TColor, kAnyLo, kAnyHi, false, kNoDefault),
    QOR_FILL_INT("GradientType", GradientType, TAdvGradientType, gtSolid, gtNone, false, gtVertical),
    QOR_FILL_INT("GradientMirrorType", GradientMirrorType, TAdvGradientType, gtSolid, gtNone, false, gtSolid),
    QOR_FILL_INT("HatchStyle", HatchStyle, qor::HatchStyle, 0, HatchStyleTotal, false, HatchStyleHorizontal),
    QOR_FILL_INT("HatchStyleMirror", HatchStyleMirror, qor::HatchStyle, 0, HatchStyleTotal, false,
                 HatchStyleHorizontal),
    QOR_FILL_INT("BackGroundPictureMode", BackGroundPictureMode, TFillPictureMode, pmInsideFill, pmOutsideFill, true,
                 pmOutsideFill),
    QOR_FILL_INT("BackGroundPicturePosition", BackGroundPicturePosition, TFillPicturePosition, ppTopLeft, ppCustom,
                 true, ppTopLeft),
    QOR_FILL_INT("BackGroundPictureLeft", BackGroundPictureLeft, int, kAnyLo, kAnyHi, false, 0),
    QOR_FILL_INT("BackGroundPictureTop", BackGroundPictureTop, int, kAnyLo, kAnyHi, false, 0),
    QOR_FILL_INT("PicturePosition", PicturePosition, TFillPicturePosition, ppTopLeft, ppCustom, true, ppTopLeft),
    QOR_FILL_INT("PictureLeft", PictureLeft, int, kAnyLo, kAnyHi, false, 0),
    QOR_FILL_INT("PictureTop", PictureTop, int, kAnyLo, kAnyHi, false, 0),
    QOR_FILL_INT("PictureSizeMode", PictureSize, TFillPictureSize, psOriginal, psCustom, true, psOriginal),
    QOR_FILL_INT("PictureWidth", PictureWidth, int, kAnyLo, kAnyHi, false, 50),
    QOR_FILL_INT("PictureHeight", PictureHeight, int, kAnyLo, kAnyHi, false, 50),
    QOR_FILL_INT("Opacity", Opacity, std::uint8_t, 0, 255, true, 255),
    QOR_FILL_INT("OpacityTo", OpacityTo, std::uint8_t, 0, 255, true, 255),
    QOR_FILL_INT("OpacityMirror", OpacityMirror, std::uint8_t, 0, 255, true, 255),
    QOR_FILL_INT("OpacityMirrorTo", OpacityMirrorTo, std::uint8_t, 0, 255, true, 255),
    QOR_FILL_INT("BorderColor", BorderColor, TColor, kAnyLo, kAnyHi, false, clNone),
    QOR_FILL_INT("BorderOpacity", BorderOpacity, std::uint8_t, 0, 255, true, 255),
    QOR_FILL_INT("BorderWidth", BorderWidth, int, kAnyLo, kAnyHi, false, 1),
    QOR_FILL_INT("Rounding", Rounding, int, kAnyLo, kAnyHi, false, kNoDefault),
    QOR_FILL_INT("RoundingType", RoundingType, TFillRoundingType, rtNone, rtRight, true, rtBoth),
    QOR_FILL_INT("ShadowOffset", ShadowOffset, int, kAnyLo, kAnyHi, false, kNoDefault),
    QOR_FILL_INT("ShadowColor", ShadowColor, TColor, kAnyLo, kAnyHi, false, clGray),
    QOR_FILL_INT("Angle", Angle, int, kAnyLo, kAnyHi, false, 0),
}};
#undef QOR_FILL_INT

struct TPictureKeys {
    std::string_view Text;    // hexadecimal image bytes
    std::string_view Length;  // characters of that text
};
// "PictureSize" is a text length in the file but the size mode among the published properties,
// whose file key is "PictureSizeMode".
constexpr TPictureKeys kPictureKeys{"Picture", "PictureSize"};
constexpr TPictureKeys kBackgroundKeys{"BackgroundPicture", "BackgroundPictureSize"};

// LoadObjectFromStream compares these texts exactly, blanks included, so changing one makes text
// saved before unreadable.
constexpr std::string_view kSaverHeader = "object TSaver";
constexpr std::string_view kSaverEnd = "end";
constexpr std::string_view kSaverPrefix = "  SaveObject.";

std::string PictureHex(const TAdvGDIPPicture& picture) {
    TMemoryStream stream;
    picture.SaveToStream(&stream);
    return StreamToHex(stream);
}

void WritePicture(TMemIniFile& ini, std::string_view section, const TPictureKeys& keys,
                  const TAdvGDIPPicture& picture) {
    const std::string hex = PictureHex(picture);
    ini.WriteString(section, keys.Text, hex);
    ini.WriteInteger(section, keys.Length, std::int32_t(hex.size()));
}

void ReadPicture(const TMemIniFile& ini, std::string_view section, const TPictureKeys& keys, TAdvGDIPPicture& picture) {
    const std::int32_t length = ini.ReadInteger(section, keys.Length, 0);
    // A missing key or a length of 0 leaves the picture as it is.
    if (length <= 0) return;
    const std::string text = ini.ReadString(section, keys.Text, "");
    TMemoryStream stream;
    // A stored length beyond the text takes the whole text. A character that is no hexadecimal
    // digit throws EConvertError before the picture is touched.
    HexToStream(std::string_view(text).substr(0, std::size_t(length)), stream);
    stream.SetPosition(0);
    picture.LoadFromStream(&stream);
}

// An argument of 255 means not given and yields the property: with a property of 120, 255 gives
// 120 and 80 gives 80. A caller thus cannot ask for full opacity over a lower property.
std::uint8_t Pick(std::uint8_t argument, std::uint8_t property) { return argument == 255 ? property : argument; }

// Clamped before the cast, which would otherwise wrap 300 to 44.
std::uint8_t ClampByte(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

// ---------------------------------------------------------------------------
// The fill

TIWGDIPFILL::TIWGDIPFILL()
    : FPicture(std::make_unique<TAdvGDIPPicture>()), FBackGroundPicture(std::make_unique<TAdvGDIPPicture>()) {
    // Both pictures belong to the fill and report to it, so an edit made on a picture directly
    // also reaches OnChange. The captured pointer ties the callbacks to this object's address.
    FPicture->OnChange = [this](TGraphic&) { Changed(); };
    FBackGroundPicture->OnChange = [this](TGraphic&) { Changed(); };
}

TIWGDIPFILL::~TIWGDIPFILL() = default;

void TIWGDIPFILL::Changed() {
    // A change during a held update is dropped here without a record; whoever holds the update has
    // to notify afterwards, as LoadFromFile does.
    if (OnChange && FUpdateCount == 0) OnChange(*this);
}

void TIWGDIPFILL::SetPicture(const TAdvGDIPPicture& value) {
    // Handing the fill its own picture back skips the copy but still notifies.
    if (&value != FPicture.get()) FPicture->Assign(value);
    Changed();
}

void TIWGDIPFILL::SetBackGroundPicture(const TAdvGDIPPicture& value) {
    if (&value != FBackGroundPicture.get()) FBackGroundPicture->Assign(value);
    Changed();
}

void TIWGDIPFILL::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWGDIPFILL*>(&Source);
    // Checked before the first setter, so a source of another type leaves the fill unchanged.
    if (!s) throw EInvalidCast("Invalid class typecast");
    // A stored property added to the fill needs a line here as well as a row in kIntProperties.
    SetColor(s->Color());
    SetColorTo(s->ColorTo());
    SetColorMirror(s->ColorMirror());
    SetColorMirrorTo(s->ColorMirrorTo());
    SetGradientType(s->GradientType());
    SetGradientMirrorType(s->GradientMirrorType());
    SetHatchStyle(s->HatchStyle());
    SetHatchStyleMirror(s->HatchStyleMirror());
    FBackGroundPicture->Assign(s->BackGroundPicture());
    SetBackGroundPicturePosition(s->BackGroundPicturePosition());
    SetBackGroundPictureLeft(s->BackGroundPictureLeft());
    SetBackGroundPictureTop(s->BackGroundPictureTop());
    FPicture->Assign(s->Picture());
    SetPicturePosition(s->PicturePosition());
    SetPictureLeft(s->PictureLeft());
    SetPictureTop(s->PictureTop());
    SetPictureSize(s->PictureSize());
    SetPictureWidth(s->PictureWidth());
    SetPictureHeight(s->PictureHeight());
    SetOpacity(s->Opacity());
    SetOpacityTo(s->OpacityTo());
    SetOpacityMirror(s->OpacityMirror());
    SetOpacityMirrorTo(s->OpacityMirrorTo());
    SetBorderColor(s->BorderColor());
    SetBorderWidth(s->BorderWidth());
    SetRounding(s->Rounding());
    SetRoundingType(s->RoundingType());
    SetShadowColor(s->ShadowColor());
    SetShadowOffset(s->ShadowOffset());
    SetAngle(s->Angle());
    SetBorderOpacity(s->BorderOpacity());
    SetBackGroundPictureMode(s->BackGroundPictureMode());
}

TGPRectF TIWGDIPFILL::Fill(TGPGraphics* Graphics, const TGPRectF& R, std::uint8_t ABorderOpacity, std::uint8_t AOpacity,
                           std::uint8_t AOpacityTo, std::uint8_t AOpacityMirror, std::uint8_t AOpacityMirrorTo) {
    // The working rectangle: the shadow shrinks W and H, and what is painted after it, as well as
    // the returned rectangle, uses the smaller size.
    float X = R.X, Y = R.Y, W = R.Width, H = R.Height;
    const std::uint8_t borderOpacity = Pick(ABorderOpacity, FBorderOpacity);
    const TFillOpacities opacities{Pick(AOpacity, FOpacity), Pick(AOpacityTo, FOpacityTo),
                                   Pick(AOpacityMirror, FOpacityMirror), Pick(AOpacityMirrorTo, FOpacityMirrorTo)};
    const bool hasBorder = FBorderWidth > 0 && FBorderColor != clNone;

    if (H == 1 || W == 1) {
        // A line, not an area: only the border shows.
        if (hasBorder && Graphics) {
            const TGPPen pen(MakeColorWithAlpha(borderOpacity, FBorderColor), float(FBorderWidth));
            Graphics->DrawLine(&pen, X, Y, X + W, Y + H);
        }
    } else {
        // Without a canvas an area returns at once with R, not shrunk by the shadow, and
        // FFocusRect keeps its value. A line without a canvas goes on and returns further down.
        if (!Graphics) return R;
        if (FShadowOffset > 0 && FShadowColor != clNone) {
            // Fades out over the outer tenth of the shape; the fill then
            // shrinks so that the shadow shows right and below.
            const auto shape = CreateRoundedRectPath(TGPRectF{X, Y, W, H}, FRounding, FRoundingType);
            TGPPathGradientBrush shadow(shape.get());
            shadow.SetWrapMode(WrapModeClamp);
            const ARGB colours[3] = {0x00000000, MakeColorWithAlpha(180, FShadowColor),
                                     MakeColorWithAlpha(180, FShadowColor)};
            const float positions[3] = {0, 0.1f, 1};
            shadow.SetInterpolationColors(colours, positions, 3);
            Graphics->FillPath(&shadow, shape.get());
            // With an offset of 5 an area of 100 x 40 is filled as 95 x 35 from the same top left
            // corner.
            W -= float(FShadowOffset);
            H -= float(FShadowOffset);
        }
        const TGPRectF area{X, Y, W, H};
        // Hatches and textures, like fills without a mirror colour, are painted in one piece.
        if (FGradientType == gtHatch || FGradientType == gtTexture || FColorMirror == clNone) {
            // FillGradientPart itself paints nothing for a clNone start colour, so only the radial
            // way needs the test. There a missing end colour falls back to the start colour.
            if (FGradientType != gtRadial)
                FillGradientPart(*this, *Graphics, area, false, opacities);
            else if (FColor != clNone)
                FillRadialPart(*Graphics, area, FColor, FColorTo == clNone ? FColor : FColorTo, opacities.Opacity,
                               opacities.OpacityTo, true, FRounding, FRoundingType);
        } else {
            // Upper and lower halves overlap by two pixels.
            const float h = H / 2;
            // For H 100, h is 50: the upper half runs from 0 to 51 and the lower from 49 to 100,
            // each 51 high.
            const TGPRectF upper{X, Y, W, H - h + 1}, lower{X, Y + h - 1, W, H - h + 1};
            if (FGradientType != gtRadial)
                FillGradientPart(*this, *Graphics, upper, false, opacities);
            else if (FColor != clNone)
                FillRadialPart(*Graphics, upper, FColor, FColorTo == clNone ? FColor : FColorTo, opacities.Opacity,
                               opacities.OpacityTo, true, FRounding, rtTop);
            // This branch is entered only with a mirror colour set, so the lower half needs no
            // clNone test.
            if (FGradientMirrorType != gtRadial)
                FillGradientPart(*this, *Graphics, lower, true, opacities);
            else
                FillRadialPart(*Graphics, lower, FColorMirror, FColorMirrorTo == clNone ? FColorMirror : FColorMirrorTo,
                               opacities.OpacityMirror, opacities.OpacityMirrorTo, false, FRounding, rtBottom);
        }
    }

    // Pictures are placed on whole pixels. The width is rounded on its own, not as a right edge: X
    // 0.4 with W 10.3 gives 0 to 10.
    const int left = int(std::nearbyint(X)), top = int(std::nearbyint(Y));
    const TRect content = Rect(left, top, left + int(std::nearbyint(W)), top + int(std::nearbyint(H)));
    // Judged on R, as the shadow may have brought W or H down to 1.
    const bool area = !(R.Height == 1 || R.Width == 1);
    // An inside picture is clipped to the shape and painted before the border, which then covers
    // its edge; an outside picture comes after border and focus and is not clipped.
    if (area && FBackGroundPictureMode == pmInsideFill && FGradientType == gtTexture) {
        const auto shape = CreateRoundedRectPath(TGPRectF{X, Y, W, H}, FRounding, FRoundingType);
        const TGPRegion region(shape.get());
        Graphics->SetClip(&region, CombineModeReplace);
        DrawPictureAtPosition(*Graphics, *FBackGroundPicture, FBackGroundPicturePosition, FBackGroundPictureLeft,
                              FBackGroundPictureTop, content, FBackGroundPicture->Width(),
                              FBackGroundPicture->Height());
        Graphics->ResetClip();
    }
    if (area && hasBorder) {
        const auto shape = CreateRoundedRectPath(TGPRectF{X, Y, W, H}, FRounding, FRoundingType);
        const TGPPen pen(MakeColorWithAlpha(borderOpacity, FBorderColor), float(FBorderWidth));
        Graphics->DrawPath(&pen, shape.get());
    }

    const float bw = float(FBorderWidth);
    // The focus rectangle lies inside the border: with a border width of 2, an area of 100 x 40
    // leaves 96 x 36. The width counts here even when the border colour is clNone.
    FFocusRect = TGPRectF{X + bw, Y + bw, W - 2 * bw, H - 2 * bw};
    if (!Graphics) return TGPRectF{X, Y, W, H};
    if (FFocus) {
        Graphics->SetSmoothingMode(SmoothingModeDefault);
        // The radius shrinks by the border's width so that the inner corners follow the outer
        // ones. It may turn negative (2 - 3 = -1), which CreateRoundedRectPath takes as 0.
        const auto shape = CreateRoundedRectPath(FFocusRect, FRounding - FBorderWidth, FRoundingType);
        TGPPen pen(MakeColorWithAlpha(opacities.Opacity, FFocusColor), 1);
        pen.SetDashStyle(DashStyleDot);
        Graphics->DrawPath(&pen, shape.get());
    }
    if (FBackGroundPictureMode == pmOutsideFill && FGradientType == gtTexture)
        DrawPictureAtPosition(*Graphics, *FBackGroundPicture, FBackGroundPicturePosition, FBackGroundPictureLeft,
                              FBackGroundPictureTop, content, FBackGroundPicture->Width(),
                              FBackGroundPicture->Height());
    // Painted last, so the picture lies above fill, border and focus.
    if (!FPicture->Empty()) {
        int w = FpictureWidth, h = FpictureHeight;
        if (FpictureSize == psOriginal) {
            FPicture->GetImageSizes();
            w = FPicture->Width(), h = FPicture->Height();
        }
        DrawPictureAtPosition(*Graphics, *FPicture, FPicturePosition, FPictureLeft, FPictureTop, content, w, h);
    }
    return TGPRectF{X, Y, W, H};
}

// ---------------------------------------------------------------------------
// Painting routines

void FillByGradientType(const TGradientFillParams& p) {
    if (!p.Graphics) return;
    TGPGraphics& g = *p.Graphics;
    const ARGB a = MakeColorWithAlpha(ClampByte(p.OpacityFrom), p.ColorFrom);
    const ARGB b = MakeColorWithAlpha(ClampByte(p.OpacityTo), p.ColorTo);
    const bool onPath = p.FillPath && p.Path;
    auto paint = [&](const TGPBrush& brush) {
        if (onPath)
            g.FillPath(&brush, p.Path);
        else
            g.FillRectangle(&brush, p.R);
    };
    // Gradients run over the rectangle grown by a pixel on every side.
    const TGPRectF grown{p.R.X - 1, p.R.Y - 1, p.R.Width + 2, p.R.Height + 2};
    switch (p.GT) {
        case gtSolid:
            paint(TGPSolidBrush(a));
            break;
        case gtVertical:
        case gtHorizontal:
        case gtForwardDiagonal:
        case gtBackwardDiagonal: {
            const LinearGradientMode mode = p.GT == gtVertical          ? LinearGradientModeVertical
                                            : p.GT == gtHorizontal      ? LinearGradientModeHorizontal
                                            : p.GT == gtForwardDiagonal ? LinearGradientModeForwardDiagonal
                                                                        : LinearGradientModeBackwardDiagonal;
            // The brush spans one pixel more than the painted rectangle on each side: for Y 0 and
            // a height of 10 it runs from -1 to 11, which keeps the gradient's repeat off the
            // edges.
            TGPLinearGradientBrush brush(grown, a, b, mode);
            brush.SetGammaCorrection(true);
            paint(brush);
            // The seam at the top of a mirror half takes the start colour.
            if (p.Mirror) {
                const TGPSolidBrush seam(a);
                // Filled without the path, over the full width of p.R and one pixel high.
                g.FillRectangle(&seam, p.R.X, p.R.Y, p.R.Width, 1.0f);
            }
            break;
        }
        case gtAngle: {
            // The final true makes the angle scale with the rectangle's proportions; LedBrush
            // passes false and gets the angle as given.
            TGPLinearGradientBrush brush(grown, a, b, float(p.Angle), true);
            brush.SetGammaCorrection(true);
            paint(brush);
            break;
        }
        case gtHatch:
            paint(TGPHatchBrush(p.HatchStyle, a, b));
            break;
        case gtTexture:
            // FillGradientPart passes an image only for the tiled position; at the others
            // DrawPictureAtPosition draws the picture and nothing is painted here.
            if (p.Image) {
                if (onPath)
                    p.Image->FillPath(g, *p.Path);
                else
                    p.Image->FillRect(g, p.R);
            }
            break;
        // gtNone and gtRadial end here without a fill; a border can still follow.
        default:
            break;
    }
    if (p.BorderColor != clNone) {
        TGPPen pen(MakeColorWithAlpha(ClampByte(p.OpacityFrom), p.BorderColor), float(p.BorderWidth));
        pen.SetDashStyle(p.BorderStyle);
        if (onPath)
            g.DrawPath(&pen, p.Path);
        else
            g.DrawRectangle(&pen, p.R);
    }
}

// Adds sides and corners clockwise from the top left. Height comes before width and y before x in
// the parameters, and diameter has to be twice radius, as the arcs use one and the straight sides
// the other. Angles run clockwise from the right, so 180 with a sweep of 90 is the top left
// corner. With x 0, width 100 and radius 10 the top side runs from 10 to 90 and the top right
// arc's box from 80 to 100.
void AddRoundedRectFigure(TFillRoundingType roundingType, TGPGraphicsPath& path, float radius, float diameter,
                          float height, float width, float y, float x) {
    const float r = radius, d = diameter, X = x, Y = y, W = width, H = height;
    switch (roundingType) {
        case rtNone:
            path.AddLine(X, Y, X + W, Y);
            path.AddLine(X + W, Y, X + W, Y + H);
            path.AddLine(X + W, Y + H, X, Y + H);
            path.AddLine(X, Y + H, X, Y);
            break;
        case rtTop:
            path.AddArc(X, Y, d, d, 180, 90);
            path.AddLine(X + r, Y, X + W - r, Y);
            path.AddArc(X + W - d, Y, d, d, 270, 90);
            path.AddLine(X + W, Y + r, X + W, Y + H);
            path.AddLine(X + W, Y + H, X, Y + H);
            path.AddLine(X, Y + H, X, Y + r);
            break;
        case rtBottom:
            path.AddLine(X, Y, X + W, Y);
            path.AddLine(X + W, Y, X + W, Y + H - r);
            path.AddArc(X + W - d, Y + H - d, d, d, 0, 90);
            path.AddLine(X + W - r, Y + H, X + r, Y + H);
            path.AddArc(X, Y + H - d, d, d, 90, 90);
            path.AddLine(X, Y + H - r, X, Y);
            break;
        case rtBoth:
            path.AddArc(X, Y, d, d, 180, 90);
            path.AddLine(X + r, Y, X + W - r, Y);
            path.AddArc(X + W - d, Y, d, d, 270, 90);
            path.AddLine(X + W, Y + r, X + W, Y + H - r);
            path.AddArc(X + W - d, Y + H - d, d, d, 0, 90);
            path.AddLine(X + W - r, Y + H, X + r, Y + H);
            path.AddArc(X, Y + H - d, d, d, 90, 90);
            path.AddLine(X, Y + H - r, X, Y + r);
            break;
        case rtLeft:
            path.AddArc(X, Y, d, d, 180, 90);
            path.AddLine(X + r, Y, X + W - r, Y);
            // The top side stopped at X + W - r; the path joins the gap to this start with a
            // straight line, so the right corners come out square. rtRight gets its square left
            // corners in the same way.
            path.AddLine(X + W, Y, X + W, Y + H);
            path.AddLine(X + W - r, Y + H, X + r, Y + H);
            path.AddArc(X, Y + H - d, d, d, 90, 90);
            path.AddLine(X, Y + H - r, X, Y + r);
            break;
        case rtRight:
            path.AddLine(X, Y, X + W - r, Y);
            path.AddArc(X + W - d, Y, d, d, 270, 90);
            path.AddLine(X + W, Y + r, X + W, Y + H - r);
            path.AddArc(X + W - d, Y + H - d, d, d, 0, 90);
            path.AddLine(X + W - r, Y + H, X, Y + H);
            path.AddLine(X, Y + H - r, X, Y + r);
            break;
    }
}

// A radius of 0 or less is the plain rectangle (a negative one would push
// the straight sides past the corners).
std::unique_ptr<TGPGraphicsPath> CreateRoundedRectPath(const TGPRectF& R, int radius, TFillRoundingType roundingType) {
    auto path = std::make_unique<TGPGraphicsPath>(FillModeAlternate);
    const float r = float(std::max(radius, 0));
    AddRoundedRectFigure(roundingType, *path, r, 2 * r, R.Height, R.Width, R.Y, R.X);
    // Closing joins the last point to the first, so that a pen draws the outline without a gap.
    path->CloseFigure();
    return path;
}

// Turns one half of the fill, or all of it, into the parameters of FillByGradientType: mirror
// picks the mirror colours, hatch, type and opacities, while angle, picture and radius are shared
// by both halves.
void FillGradientPart(const TIWGDIPFILL& fill, TGPGraphics& Graphics, const TGPRectF& R, bool mirror,
                      const TFillOpacities& opacities) {
    TGradientFillParams p;
    p.Graphics = &Graphics;
    p.R = R;
    p.ColorFrom = mirror ? fill.ColorMirror() : fill.Color();
    p.ColorTo = mirror ? fill.ColorMirrorTo() : fill.ColorTo();
    p.HatchStyle = mirror ? fill.HatchStyleMirror() : fill.HatchStyle();
    p.OpacityFrom = mirror ? opacities.OpacityMirror : opacities.Opacity;
    p.OpacityTo = mirror ? opacities.OpacityMirrorTo : opacities.OpacityTo;
    // No start colour means no fill; no end colour means a solid fill in the start colour,
    // whatever type is set.
    p.GT = p.ColorFrom == clNone ? gtNone
           : p.ColorTo == clNone ? gtSolid
                                 : (mirror ? fill.GradientMirrorType() : fill.GradientType());
    p.Angle = fill.Angle();
    p.Image = fill.BackGroundPicturePosition() == ppTiled ? &fill.BackGroundPicture() : nullptr;
    p.Mirror = mirror;
    // Owns the path until painting is done; p.Path only points at it.
    std::unique_ptr<TGPGraphicsPath> path;
    if (fill.Rounding() != 0) {
        // With a mirror fill each half rounds only its own corners.
        TFillRoundingType type = fill.RoundingType();
        // rtBoth becomes rtTop for the upper half and rtBottom for the lower; rtTop leaves the
        // lower half with rtNone. rtLeft and rtRight are passed on unchanged.
        if (fill.ColorMirror() != clNone && type != rtLeft && type != rtRight) {
            if (mirror)
                type = type == rtBottom || type == rtBoth ? rtBottom : rtNone;
            else
                type = type == rtTop || type == rtBoth ? rtTop : rtNone;
        }
        path = CreateRoundedRectPath(R, fill.Rounding(), type);
        p.Path = path.get();
        p.FillPath = true;
        // The curved edges need anti-aliasing; the mode the canvas had is put back, so later
        // drawing is unaffected.
        const SmoothingMode before = Graphics.GetSmoothingMode();
        Graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        FillByGradientType(p);
        Graphics.SetSmoothingMode(before);
        return;
    }
    FillByGradientType(p);
}

// Lays a glow of one colour over a base of the other. With top set the base is colorA and the
// glow, colorB, sits on the upper edge; otherwise the base is colorB and the glow, colorA, sits on
// the lower edge, so two halves mirror each other.
void FillRadialPart(TGPGraphics& Graphics, const TGPRectF& R, TColor colorA, TColor colorB, std::uint8_t opacityA,
                    std::uint8_t opacityB, bool top, int rounding, TFillRoundingType roundingType) {
    const ARGB a = MakeColorWithAlpha(opacityA, colorA), b = MakeColorWithAlpha(opacityB, colorB);
    {
        const auto shape = CreateRoundedRectPath(R, rounding, roundingType);
        const TGPSolidBrush base(top ? a : b);
        Graphics.FillPath(&base, shape.get());
        const TGPRegion region(shape.get());
        // The glow is painted as a rectangle; this clip keeps it inside the rounded shape.
        Graphics.SetClip(&region, CombineModeReplace);
    }
    const float X = R.X, Y = R.Y, W = R.Width, H = R.Height;
    TGPGraphicsPath ellipse;
    // For Y 0 and H 40 the ellipse spans -20 to 40 with the glow's centre at 0, or, for the lower
    // half, 0 to 60 with the centre at 40.
    if (top)
        ellipse.AddEllipse(X, Y - H / 2, W, 1.5f * H);
    else
        ellipse.AddEllipse(X, Y, W, 1.5f * H);
    TGPPathGradientBrush glow(&ellipse);
    glow.SetCenterPoint(TGPPointF{X + W / 2, top ? Y : Y + H});
    glow.SetCenterColor(top ? b : a);
    // The rim has the base colour, so the glow runs into it without an edge.
    const ARGB surround = top ? a : b;
    int count = 1;
    glow.SetSurroundColors(&surround, count);
    Graphics.FillRectangle(&glow, R);
    Graphics.ResetClip();
}

void DrawPictureAtPosition(TGPGraphics& Graphics, TAdvGDIPPicture& picture, TFillPicturePosition position, int left,
                           int top, const TRect& rect, int width, int height) {
    // A tiled background is painted by FillByGradientType instead.
    if (picture.Empty() || position == ppTiled) return;
    // A picture 30 wide in a rectangle of 100 starts 35 from the left; one of 130 starts at -15
    // and hangs over on both sides.
    const int centreX = rect.Left + (rect.Width() - width) / 2, centreY = rect.Top + (rect.Height() - height) / 2;
    int x = rect.Left, y = rect.Top;
    switch (position) {
        case ppTopLeft:
            break;
        case ppTopCenter:
            x = centreX;
            break;
        case ppTopRight:
            x = rect.Right - width;
            break;
        case ppBottomLeft:
            y = rect.Bottom - height;
            break;
        case ppBottomCenter:
            x = centreX, y = rect.Bottom - height;
            break;
        case ppBottomRight:
            x = rect.Right - width, y = rect.Bottom - height;
            break;
        case ppStretched:
            return picture.GDIPDraw(Graphics, rect);
        case ppCenterLeft:
            y = centreY;
            break;
        case ppCenterCenter:
            x = centreX, y = centreY;
            break;
        case ppCenterRight:
            x = rect.Right - width, y = centreY;
            break;
        case ppCustom:
            // Custom coordinates are used as given, without adding the rectangle's corner.
            x = left, y = top;
            break;
        case ppTiled:
            return;
    }
    picture.GDIPDraw(Graphics, Rect(x, y, x + width, y + height));
}

// ---------------------------------------------------------------------------
// INI files

void TIWGDIPFILL::SaveToFile(const std::string& FileName, const std::string& Section) {
    // The other overload works on the copy in memory; nothing reaches the disk before UpdateFile.
    TMemIniFile ini(FileName);
    SaveToFile(ini, Section);
    ini.UpdateFile();
}

void TIWGDIPFILL::SaveToFile(TMemIniFile& ini, std::string_view Section) {
    for (const TIntProperty& p : kIntProperties) ini.WriteInteger(Section, p.Key, p.Get(*this));
    WritePicture(ini, Section, kPictureKeys, *FPicture);
    WritePicture(ini, Section, kBackgroundKeys, *FBackGroundPicture);
}

void TIWGDIPFILL::LoadFromFile(const std::string& FileName, const std::string& Section) {
    const TMemIniFile ini(FileName);
    LoadFromFile(ini, Section);
}

// Keys are read quietly and the fill notifies once at the end; a picture text
// that is not hexadecimal stops the load without the notification. Values a
// property cannot take (an enumeration beyond its last value) are not taken.
void TIWGDIPFILL::LoadFromFile(const TMemIniFile& ini, std::string_view Section) {
    {
        const TUpdateHold hold(*this);
        for (const TIntProperty& p : kIntProperties) {
            // The current value serves as the default, so a missing key changes nothing.
            std::int32_t v = ini.ReadInteger(Section, p.Key, p.Get(*this));
            // The mask comes before the range check: 511 passes as 255 for an opacity, while a
            // property without LowByte is checked as read.
            if (p.LowByte) v &= 0xFF;
            if (v >= p.Lo && v <= p.Hi) p.Set(*this, v);
        }
        ReadPicture(ini, Section, kPictureKeys, *FPicture);
        ReadPicture(ini, Section, kBackgroundKeys, *FBackGroundPicture);
    }
    // Stands outside the block because Changed is mute until the hold has ended. If the caller
    // holds an update as well, this call stays silent too.
    Changed();
}

// ---------------------------------------------------------------------------
// Published properties and the clipboard

std::vector<TPublishedValue> TIWGDIPFILL::GetPublishedProperties() const {
    std::vector<TPublishedValue> values;
    for (const TIntProperty& p : kIntProperties) {
        const std::int32_t v = p.Get(*this);
        // IsDefault tells SaveObjectToStream to leave the value out; a property without a default
        // never counts as one.
        values.push_back({std::string(p.Name), std::to_string(v), p.Default && *p.Default == v});
    }
    values.push_back({"BackGroundPicture", PictureHex(*FBackGroundPicture), false});
    values.push_back({"Picture", PictureHex(*FPicture), false});
    return values;
}

void TIWGDIPFILL::SetPublishedProperty(std::string_view Name, std::string_view Value) {
    if (Name == "Picture" || Name == "BackGroundPicture") {
        TMemoryStream bytes;
        try {
            HexToStream(Value, bytes);
        } catch (const EConvertError&) {
            throw EReadError("Invalid property value");
        }
        TAdvGDIPPicture picture;
        picture.LoadFromStream(&bytes);
        return Name == "Picture" ? SetPicture(picture) : SetBackGroundPicture(picture);
    }
    for (const TIntProperty& p : kIntProperties) {
        if (p.Name != Name) continue;
        std::int32_t v = 0;
        // Stricter than LoadFromFile: nothing is masked, and a value out of range throws instead
        // of being passed over. An Opacity of 256 is refused here, while the file would give 0.
        if (!TryStrToInt(Value, v) || v < p.Lo || v > p.Hi) throw EReadError("Invalid property value");
        return p.Set(*this, v);
    }
    throw EReadError("Property " + std::string(Name) + " does not exist");
}

void TIWGDIPFILL::SaveToClipBoard() { SaveObjectToClipboard(this); }
void TIWGDIPFILL::LoadFromClipBoard() { LoadObjectFromClipboard(this); }

namespace {

// Null ends as a failed assertion, an object without published properties as an invalid cast.
IPublishedProperties& Published(TPersistent* obj) {
    if (!obj) throw EAssertionFailed("Assertion failed");
    auto* published = dynamic_cast<IPublishedProperties*>(obj);
    if (!published) throw EInvalidCast("Invalid class typecast");
    return *published;
}

}  // namespace

// The saver's stream is text: a header line, one line per property stored
// ("  SaveObject.Name = value"), and an end line.
void SaveObjectToStream(TMemoryStream& stream, TPersistent* obj) {
    const IPublishedProperties& published = Published(obj);
    TSaver saver;
    saver.SetSaveObject(obj);
    std::string text(kSaverHeader);
    text += "\r\n";
    for (const TPublishedValue& v : published.GetPublishedProperties()) {
        // A value left out here is not mentioned in the text, so a load keeps what the target has.
        if (v.IsDefault) continue;
        text += kSaverPrefix;
        text += v.Name + " = " + v.Value + "\r\n";
    }
    text += kSaverEnd;
    text += "\r\n";
    stream.WriteBytes(text);
}

void LoadObjectFromStream(TMemoryStream& stream, TPersistent* obj) {
    IPublishedProperties& published = Published(obj);
    TSaver saver;
    saver.SetSaveObject(obj);
    // Reading starts at the stream's position, so an object may follow other data. A position past
    // the end counts as the end, which keeps substr from throwing.
    const std::string_view text = stream.Bytes().substr(std::size_t(std::min(stream.Position(), stream.Size())));
    std::size_t pos = 0;
    // Takes a line ending in LF or CRLF, or the rest of the text when no line end follows; pos
    // then lies one beyond the text and the next call finds nothing left.
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size()) return false;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kSaverHeader) throw EReadError("Invalid stream format");
    for (;;) {
        // Text that runs out before the end line is an error, but the properties read until then
        // stay set.
        if (!nextLine(line)) throw EReadError("Invalid stream format");
        if (line == kSaverEnd) break;
        // "  SaveObject.Angle = 45" has its separator at 18; behind the prefix of 13 characters
        // that leaves the name "Angle", and the value "45" starts at 21. The first separator
        // counts, so a value may contain another one.
        const std::size_t eq = line.find(" = ");
        if (!line.starts_with(kSaverPrefix) || eq == std::string_view::npos) throw EReadError("Invalid stream format");
        published.SetPublishedProperty(line.substr(kSaverPrefix.size(), eq - kSaverPrefix.size()), line.substr(eq + 3));
    }
    // The position moves behind the end line only on success; a throw leaves it where it was.
    stream.SetPosition(stream.Position() + std::int64_t(pos));
}

void SaveObjectToClipboard(TPersistent* obj) {
    TMemoryStream stream;
    SaveObjectToStream(stream, obj);
    const std::string_view bytes = stream.Bytes();
    Clipboard().SetFormat(CF_GDIPFILL, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void LoadObjectFromClipboard(TPersistent* obj) {
    const std::vector<std::uint8_t> block = Clipboard().GetFormat(CF_GDIPFILL);
    // Nothing in this format on the clipboard: the object stays as it is.
    if (block.empty()) return;
    TMemoryStream stream;
    stream.WriteBuffer(block.data(), std::int64_t(block.size()));
    // LoadObjectFromStream reads from the position on, so it has to start at 0.
    stream.SetPosition(0);
    LoadObjectFromStream(stream, obj);
}

// ---------------------------------------------------------------------------
// Hexadecimal text

std::string StreamToHex(TMemoryStream& stream) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    stream.SetPosition(0);
    std::string hex;
    hex.reserve(std::size_t(stream.Size()) * 2);
    for (const char c : stream.Bytes()) {
        // The casts keep bytes from 0x80 up from becoming negative indexes; 0x4A gives "4A".
        hex += kDigits[std::uint8_t(c) >> 4];
        hex += kDigits[std::uint8_t(c) & 0x0F];
    }
    return hex;
}

// Reads the first two characters, in upper or lower case: "ff" gives 15 * 16 + 15 = 255. A text
// that is too short yields a zero character, which is no digit and throws.
std::uint8_t HexToByte(std::string_view text) {
    int value = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const char c = i < text.size() ? char(std::toupper(std::uint8_t(text[i]))) : '\0';
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            throw EConvertError("No Hex-Number");
        value = value * 16 + digit;
    }
    return std::uint8_t(value);
}

void HexToStream(std::string_view text, TMemoryStream& stream) {
    // Cleared before the text is checked: after a bad digit throws, the stream is empty.
    stream.Clear();
    std::string bytes;
    bytes.reserve(text.size() / 2);
    // Only whole pairs are read, so "4A5" gives one byte and the last character is passed over.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) bytes += char(HexToByte(text.substr(i, 2)));
    stream.WriteBytes(bytes);
}

// ---------------------------------------------------------------------------
// LED digits

namespace {

// Codes of the characters that are not digits.
constexpr int kLedMinus = -1, kLedColon = -2, kLedPoint = -3;
// A dot's diameter is this share of the cell width.
constexpr double kLedDotShare = 1.0 / 7.0;

// One bar of a digit with the codes that light it: digits as themselves, the minus sign as
// kLedMinus.
struct TLedSegment {
    std::vector<TGPPointF> Corners;  // on the 12 x 15 grid
    std::vector<int> LitFor;
};

const std::array<TLedSegment, 7>& LedSegments() {
    // Built once, on the first call. DrawLedCharacter matches its polygons to these entries by
    // index, so both must keep the same order.
    static const std::array<TLedSegment, 7> segments = {{
        {{{2.8f, 1}, {10, 1}, {8.8f, 2}, {3.8f, 2}}, {0, 2, 3, 5, 6, 7, 8, 9}},                     // top
        {{{10, 1.4f}, {9.3f, 6.8f}, {8.4f, 6.4f}, {9, 2.2f}}, {0, 1, 2, 3, 4, 7, 8, 9}},            // upper right
        {{{9.2f, 7.2f}, {8.7f, 12.7f}, {7.6f, 11.9f}, {8.2f, 7.7f}}, {0, 1, 3, 4, 5, 6, 7, 8, 9}},  // lower right
        {{{7.4f, 12.1f}, {8.4f, 13}, {1.3f, 13}, {2.2f, 12.1f}}, {0, 2, 3, 5, 6, 8, 9}},            // bottom
        {{{2.2f, 11.8f}, {1, 12.7f}, {1.7f, 7.2f}, {2.8f, 7.7f}}, {0, 2, 6, 8}},                    // lower left
        {{{3, 6.4f}, {1.8f, 6.8f}, {2.6f, 1.3f}, {3.6f, 2.2f}}, {0, 4, 5, 6, 7, 8, 9}},             // upper left
        {{{2, 7}, {3.1f, 6.5f}, {8.3f, 6.5f}, {9, 7}, {8.2f, 7.5f}, {2.9f, 7.5f}},
         {2, 3, 4, 5, 6, 8, 9, kLedMinus}},  // middle
    }};
    return segments;
}

// A brush over the whole text rectangle; null when nothing is to be painted.
std::unique_ptr<TGPBrush> LedBrush(const TGPRectF& R, ARGB a, ARGB b, TAdvGradientType type, int angle,
                                   qor::HatchStyle hatch, TAdvGDIPPicture* picture) {
    const float X = R.X, Y = R.Y, W = R.Width, H = R.Height;
    switch (type) {
        case gtSolid:
        case gtRadial:
        case gtPath:
            // Radial and path gradients fall back to the start colour alone.
            return std::make_unique<TGPSolidBrush>(a);
        case gtVertical:
            return std::make_unique<TGPLinearGradientBrush>(TGPPointF{X, Y}, TGPPointF{X, Y + H}, a, b);
        case gtHorizontal:
            return std::make_unique<TGPLinearGradientBrush>(TGPPointF{X, Y}, TGPPointF{X + W, Y}, a, b);
        case gtForwardDiagonal:
            return std::make_unique<TGPLinearGradientBrush>(TGPPointF{X, Y}, TGPPointF{X + W, Y + H}, a, b);
        case gtBackwardDiagonal:
            // The colours are swapped along with the points, so the start colour lies at the top
            // right.
            return std::make_unique<TGPLinearGradientBrush>(TGPPointF{X, Y + H}, TGPPointF{X + W, Y}, b, a);
        case gtAngle:
            return std::make_unique<TGPLinearGradientBrush>(R, a, b, float(angle), false);
        case gtHatch:
            return std::make_unique<TGPHatchBrush>(hatch, a, b);
        case gtTexture: {
            // Without a picture there is no brush, and DrawLedText then paints nothing, the unlit
            // segments included.
            if (!picture || picture->Empty()) return nullptr;
            TMemoryStream bytes;
            picture->SaveToStream(&bytes);
            bytes.SetPosition(0);
            TFixedStreamAdapter adapter(bytes);
            const TGPImage image(&adapter, false);
            return std::make_unique<TGPTextureBrush>(&image, WrapModeTile);
        }
        default:
            return nullptr;
    }
}

}  // namespace

// Maps the 12 units of a cell's width to pixels: at a cell width of 24, x 10 becomes 20. LedGridY
// does the same with 15 units of height.
double LedGridX(double cellWidth, double x) { return x * cellWidth / 12; }
double LedGridY(double height, double y) { return y * height / 15; }

bool IsInIntArray(int value, const std::vector<int>& values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Paints one character with its cell's top left corner at origin. width covers the whole text and
// is divided by cellCount, while height is that of one character. Unlit segments come first, if
// they have a colour, and the lit ones are painted over them.
void DrawLedCharacter(TGPGraphics& Graphics, int code, const TGPPointF& origin, int width, int height,
                      const TGPBrush* brush, int cellCount, TColor offColor, std::uint8_t offOpacity) {
    // A count of 0 gives a width of 0 instead of a division by zero.
    const double cellWidth = cellCount > 0 ? double(width) / cellCount : 0;
    auto at = [&](double x, double y) {
        return TGPPointF{float(origin.X + LedGridX(cellWidth, x)), float(origin.Y + LedGridY(height, y))};
    };
    std::vector<std::vector<TGPPointF>> polygons;
    for (const TLedSegment& segment : LedSegments()) {
        std::vector<TGPPointF> polygon;
        for (const TGPPointF& c : segment.Corners) polygon.push_back(at(c.X, c.Y));
        polygon.push_back(polygon.front());
        polygons.push_back(std::move(polygon));
    }
    if (offColor != clNone) {
        const TGPSolidBrush off(MakeColorWithAlpha(offOpacity, offColor));
        for (const auto& polygon : polygons)
            Graphics.FillPolygon(&off, polygon.data(), int(polygon.size()), FillModeAlternate);
    }
    for (std::size_t i = 0; i < polygons.size(); ++i)
        if (IsInIntArray(code, LedSegments()[i].LitFor))
            Graphics.FillPolygon(brush, polygons[i].data(), int(polygons[i].size()), FillModeAlternate);
    // The dots belong to the cell before the origin.
    const double d = cellWidth * kLedDotShare;
    auto dot = [&](double x, double y) {
        // With a cell width of 70 and origin X 140, the point's x of 10 maps to 198.3 and is drawn
        // at 128.3, near the right edge of the cell before; its diameter is 10.
        const TGPPointF p = at(x, y);
        Graphics.FillEllipse(brush, float(p.X - cellWidth), p.Y, float(d), float(d));
    };
    if (code == kLedColon) {
        dot(11.2, 3);
        dot(10, 9.5);
    } else if (code == kLedPoint) {
        dot(10, 12);
    }
}

// Formats the value or the time and lays its characters out over R in cells of equal width. One
// brush made for the whole of R serves the lit parts, so a gradient runs across the text instead
// of starting anew in each digit.
void DrawLedText(TGPGraphics& Graphics, const TGPRectF& R, TIWAdvSmoothLedLabelValueType ValueType,
                 std::string_view Format, std::string_view TimeFormat, double Value, TDateTime TimeValue,
                 TColor OffColor, std::uint8_t OffOpacity, TColor StartColor, TColor EndColor,
                 std::uint8_t StartOpacity, std::uint8_t EndOpacity, TAdvGradientType GradientType, int Angle,
                 qor::HatchStyle HatchStyle, TAdvGDIPPicture* Picture) {
    std::string text;
    if (ValueType == vtNormal)
        text = FormatFloat(Format, Value);
    else
        DateTimeToString(text, TimeFormat, TimeValue);
    const std::unique_ptr<TGPBrush> brush =
        LedBrush(R, MakeColorWithAlpha(StartOpacity, StartColor), MakeColorWithAlpha(EndOpacity, EndColor),
                 GradientType, Angle, HatchStyle, Picture);
    if (!brush) return;
    const char decimal = CurrentFormatSettings().DecimalSeparator;
    // The text may hold the session's decimal separator; "3,5" becomes "3.5", so that the loop has
    // one character to look for.
    std::replace(text.begin(), text.end(), decimal, '.');
    // Points and colons take no cell: "12:34" counts 4, so a width of 200 gives cells of 50.
    const int cells = int(std::count_if(text.begin(), text.end(), [](char c) { return c != '.' && c != ':'; }));
    // Keeps the loop from dividing by zero; a text of points and colons alone paints nothing.
    if (cells == 0) return;
    const int width = int(std::nearbyint(R.Width)), height = int(std::nearbyint(R.Height));
    double offset = 0;
    for (const char c : text) {
        int code;
        bool advance = true;
        if (c == '.')
            code = kLedPoint, advance = false;
        else if (c == ':')
            code = kLedColon, advance = false;
        else if (c == '-')
            code = kLedMinus;
        else if (c >= '0' && c <= '9')
            code = c - '0';
        else
            continue;  // counted as a cell, painted as nothing
        DrawLedCharacter(Graphics, code, TGPPointF{float(R.X + offset), R.Y}, width, height, brush.get(), cells,
                         OffColor, OffOpacity);
        // In "12:34" at a width of 200 the offset is 100 after the 2; the colon is painted from
        // there back into the cell of the 2 and leaves the offset alone, so the 3 starts at 100 as
        // well.
        if (advance) offset += double(R.Width) / cells;
    }
}

}  // namespace qor
