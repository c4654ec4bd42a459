#pragma once
// Pixel probes of the design-view tests on a paint canvas.
#include <functional>

#include "platform/graphics/PaintCanvas.h"

namespace qor::test {

// Pixels of the canvas rectangle (absolute coordinates) whose colour
// passes the test.
inline int CountPixels(const TPaintCanvas& canvas, const TRect& rect, const std::function<bool(TColor)>& test) {
    int n = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            if (test(canvas.PixelAt(x, y))) ++n;
    return n;
}

// Mostly one channel: the others well below it.
inline bool Reddish(TColor c) { return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100; }
inline bool Bluish(TColor c) { return GetBValue(c) > 150 && GetRValue(c) < 100 && GetGValue(c) < 100; }
inline bool Greenish(TColor c) { return GetGValue(c) > 100 && GetRValue(c) < 80 && GetBValue(c) < 80; }
inline bool Dark(TColor c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300; }
inline bool Near(TColor c, TColor want, int tolerance = 8) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    return d(GetRValue(c), GetRValue(want)) <= tolerance && d(GetGValue(c), GetGValue(want)) <= tolerance &&
           d(GetBValue(c), GetBValue(want)) <= tolerance;
}

}  // namespace qor::test
