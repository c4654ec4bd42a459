#include "platform/rtl/Colors.h"

#include <array>
#include <cstdio>

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace qor {
namespace {

// Fixed RGB (0xRRGGBB) of the system colours by index: the classic desktop
// defaults, so rendering never depends on the machine.
constexpr std::array<uint32_t, 31> kSystemRGB = {
    0xC8C8C8,  // scroll bar
    0x000000,  // background
    0x99B4D1,  // active caption
    0xBFCDDB,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xF4F7FC,  // inactive border
    0xABABAB,  // application work space
    0x3399FF,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // grey text
    0x000000,  // button text
    0x434E54,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3-D dark shadow
    0xE3E3E3,  // 3-D light
    0x000000,  // info text
    0xFFFFE1,  // info background
    0x000000,  // (unused index)
    0x0066CC,  // hot light
    0xB9D1EA,  // gradient active caption
    0xD7E4F2,  // gradient inactive caption
    0x3399FF,  // menu highlight
    0xF0F0F0,  // menu bar
};

struct NamedColor {
    TColor color;
    const char* name;
};

// The first entry of a value is its canonical name.
constexpr NamedColor kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};

}  // namespace

TColor ColorToRGB(TColor color) {
    if (!IsSystemColor(color)) return color;
    size_t index = static_cast<uint32_t>(color) & 0xFF;
    uint32_t rgb = index < kSystemRGB.size() ? kSystemRGB[index] : 0;
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::string ColorToHTML(TColor color) {
    if (color == clNone) return "";
    if (color == -1) return "transparent";
    // Written by hand: this runs for every coloured cell of a grid page.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const TColor c = ColorToRGB(color);
    const unsigned channels[] = {static_cast<unsigned>(GetRValue(c)), static_cast<unsigned>(GetGValue(c)),
                                 static_cast<unsigned>(GetBValue(c))};
    std::string out(7, '#');
    for (int i = 0; i < 3; ++i) {
        out[1 + 2 * static_cast<size_t>(i)] = kHex[(channels[i] >> 4) & 0xF];
        out[2 + 2 * static_cast<size_t>(i)] = kHex[channels[i] & 0xF];
    }
    return out;
}

bool ColorToIdent(TColor color, std::string& ident) {
    for (const auto& n : kNames) {
        if (n.color == color) {
            ident = n.name;
            return true;
        }
    }
    return false;
}

bool IdentToColor(std::string_view ident, TColor& color) {
    for (const auto& n : kNames) {
        if (SameText(ident, n.name)) {
            color = n.color;
            return true;
        }
    }
    return false;
}

std::string ColorToString(TColor color) {
    std::string ident;
    if (ColorToIdent(color, ident)) return ident;
    char buf[12];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<uint32_t>(color));
    return buf;
}

TColor StringToColor(std::string_view text) {
    TColor color;
    if (IdentToColor(text, color)) return color;
    return StrToInt(text);
}

}  // namespace qor
