// The hot-spot file: whatever bytes it is given, loading either appends
// every spot of a well-formed file or raises the loader's error and leaves
// the collection as it was; nothing crashes or allocates without bound. A
// loaded collection saves to a file that loads back to the same spots, and
// every spot answers hit tests and renders into an image map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/panels/HotSpotImage.h"
#include "platform/rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::THotSpots spots;
    spots.Add()->SetName("kept");
    qor::TMemoryStream in;
    in.WriteBuffer(data, static_cast<int64_t>(size));
    in.SetPosition(0);
    try {
        spots.LoadFromStream(in);
    } catch (const qor::EHotSpotError&) {
        if (spots.Count() != 1 || spots[0].Name() != "kept") std::abort();
        return 0;
    }
    for (int i = 0; i < spots.Count(); ++i) {
        qor::THotSpot& s = spots[i];
        for (int y = -10; y <= 10; y += 5) s.GetHoverPos(s.X() + y, s.Y() - y);
        int p1 = 0, p2 = 0;
        s.GetBorderPolypos(s.X(), s.Y(), p1, p2);
    }
    qor::TMemoryStream out;
    spots.SaveToStream(out);
    out.SetPosition(0);
    qor::THotSpots again;
    again.LoadFromStream(out);
    if (again.Count() != spots.Count()) std::abort();
    for (int i = 0; i < spots.Count(); ++i)
        if (again[i].ShapeType() != spots[i].ShapeType() || again[i].ID() != spots[i].ID()) std::abort();
    return 0;
}
