#include "platform/graphics/Graphics.h"

#include <algorithm>

#include "platform/rtl/Streams.h"

namespace qor {

void TCanvas::StretchDraw(const TRect& rect, const TRasterImage& image) {
    if (image.Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
    const int x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, bitmap_.Width);
    const int y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, bitmap_.Height);
    for (int y = y0; y < y1; ++y) {
        const int sy = int(std::int64_t(y - rect.Top) * image.Height / rect.Height());
        for (int x = x0; x < x1; ++x) {
            const int sx = int(std::int64_t(x - rect.Left) * image.Width / rect.Width());
            const std::uint8_t* s = image.Pixel(sx, sy);
            std::uint8_t* d = bitmap_.Pixel(x, y);
            const unsigned a = s[3];
            for (int c = 0; c < 3; ++c) d[c] = std::uint8_t((s[c] * a + d[c] * (255 - a) + 127) / 255);
            d[3] = std::uint8_t(a + (d[3] * (255 - a) + 127) / 255);
        }
    }
}

void TGraphic::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const std::string& FileName) const {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TGraphic::Changed() {
    if (OnChange) OnChange(*this);
}

}  // namespace qor
