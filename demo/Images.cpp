/*
 * Shows a fading picture, a hovering picture, a three-state button and a map with one clickable
 * spot per state. The pictures come from embedded resources, while the map's two highlight colours
 * are drawn in memory. Each state's outline is projected to map pixels, first to sort the spots
 * into reading order and then to shape them. A click on a spot brings its hint to the label under
 * the map.
 */
#include "demo/Images.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "demo/ImagesMap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"

namespace qor {

namespace {

// The page's pictures are drawn at build time and embedded.
template <class Set>
void LoadPicture(std::string_view resource, Set set) {
    // The picture lives only until this function returns, so the setter passed in must not keep a
    // reference to it.
    TIPicture p;
    p.LoadFromResourceName(resource);
    set(p);
}

// A wash of one colour the size of the map: each state's spot cuts it to
// its own outline.
void FillWash(TIPicture& picture, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    // Every spot uses the same full-size wash, so one image per colour serves all states and none
    // has to be drawn for a single outline.
    TRasterImage wash(imagesmap::kMapWidth, imagesmap::kMapHeight);
    for (int y = 0; y < wash.Height; ++y)
        for (int x = 0; x < wash.Width; ++x) {
            std::uint8_t* p = wash.Pixel(x, y);
            // The four bytes of a pixel are red, green, blue and alpha. An alpha of 150 out of 255
            // covers about 59 percent, so the map still shows through.
            p[0] = red, p[1] = green, p[2] = blue, p[3] = alpha;
        }
    TStringStream s;
    // The wash goes through PNG in memory because the picture is loaded from a stream of encoded
    // data; PNG also keeps the alpha.
    s.WriteString(EncodePng(wash));
    // Writing leaves the position at the end of the stream, so it is set back to let the picture
    // read from the first byte.
    s.SetPosition(0);
    picture.LoadFromStream(&s);
}

}  // namespace

TformImages::TformImages() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    auto label = [this](const char* name, const char* caption, int left, int top, int width, bool bold) {
        return AddDemoLabel(*this, name, caption, left, top, width, bold);
    };
    IWLabel7 = label("IWLabel7", "Image based QVO Web components", 264, 110, 400, true);
    IWLabel7->Font().SetSize(14);
    IWLabel1 = label("IWLabel1", "Fading picture", 264, 150, 200, true);
    IWLabel2 = label("IWLabel2", "Hovering picture", 500, 150, 200, true);
    IWLabel5 = label("IWLabel5", "Three state", 690, 150, 150, true);
    IWLabel6 = label("IWLabel6", "image button", 690, 170, 150, true);
    IWLabel3 = label("IWLabel3", "Client side image map", 264, 340, 300, true);
    // Stays empty until the first click on a state.
    IWLabel4 = label("IWLabel4", "", 264, 735, 540, true);
    IWLabel4->Font().SetColor(0x800000);
    // The fade is done with opacity, which every current browser draws.
    IWLabel8 = label("IWLabel8", "Note: the fading picture brightens under the mouse and fades back when it leaves.",
                     264, 312, 600, false);

    QorFadeImage1 = CreateComponent<TQorFadeImage>("QorFadeImage1");
    QorFadeImage1->SetBounds(264, 175, 200, 130);
    QorFadeImage1->SetAltText("Fading picture");
    QorFadeImage1->SetFadeType(fade::ftFadeInOut);
    QorFadeImage1->SetOpacity(40);
    QorFadeImage1->SetSpeed(40);
    // The lambda is called before LoadPicture returns, so it needs nothing beyond this page.
    LoadPicture("IMAGESFADE", [this](const TIPicture& p) { QorFadeImage1->SetPicture(p); });

    QorAdvImage1 = CreateComponent<TQorAdvImage>("QorAdvImage1");
    QorAdvImage1->SetBounds(500, 175, 150, 100);
    QorAdvImage1->SetAltText("Hovering picture");
    LoadPicture("IMAGESHOVER", [this](const TIPicture& p) { QorAdvImage1->SetPicture(p); });
    LoadPicture("IMAGESHOVERHOT", [this](const TIPicture& p) { QorAdvImage1->SetHotPicture(p); });

    QorAdvImageButton1 = CreateComponent<TQorAdvImageButton>("QorAdvImageButton1");
    QorAdvImageButton1->SetBounds(690, 200, 120, 36);
    // Named as its labels name it, for assistive technology.
    QorAdvImageButton1->SetAltText("Three state image button");
    LoadPicture("IMAGESBTN", [this](const TIPicture& p) { QorAdvImageButton1->SetPicture(p); });
    LoadPicture("IMAGESBTNHOT", [this](const TIPicture& p) { QorAdvImageButton1->SetHotPicture(p); });
    LoadPicture("IMAGESBTNDOWN", [this](const TIPicture& p) { QorAdvImageButton1->SetDownPicture(p); });

    QorHotSpotImage1 = CreateComponent<TQorHotSpotImage>("QorHotSpotImage1");
    // The control has exactly the map's size, so the projected outlines can be used as positions
    // in it without scaling.
    QorHotSpotImage1->SetBounds(264, 365, imagesmap::kMapWidth, imagesmap::kMapHeight);
    QorHotSpotImage1->SetAltText("Client side image map");
    LoadPicture("IMAGESMAP", [this](const TIPicture& p) { QorHotSpotImage1->SetPicture(p); });
    // Hovered states light up, pressed ones darken.
    TIPicture hover, click;
    FillWash(hover, 255, 236, 110, 150);
    FillWash(click, 200, 80, 20, 170);
    // The spots in reading order, as Tab reaches them: by the top of each
    // state's outline, then by its left; tops within a band of ten pixels
    // make one line.
    std::vector<const imagesmap::TMapState*> states;
    // Only pointers are sorted; the states stay where they are and have to remain there until the
    // spots are built.
    for (const imagesmap::TMapState& state : imagesmap::States()) states.push_back(&state);
    const auto topLeft = [](const imagesmap::TMapState* state) {
        // The start values lie far beyond any map position, so the first point replaces them. A
        // state with no outline would keep them and sort last.
        double top = 1e9, left = 1e9;
        for (const imagesmap::TGeoPoint& g : state->Outline) {
            const imagesmap::TMapPoint p = imagesmap::Project(g);
            top = std::min(top, double(p.Y));
            left = std::min(left, double(p.X));
        }
        // The bands are fixed steps and not distances: tops of 41 and 48 both give band 4, and the
        // left edge decides, while 49 and 50 fall into bands 4 and 5.
        return std::pair(std::floor(top / 10), left);
    };
    // The pairs compare by band first and by left edge second. States equal in both keep the order
    // in which States() lists them.
    std::stable_sort(states.begin(), states.end(),
                     [&](const auto* a, const auto* b) { return topLeft(a) < topLeft(b); });
    for (const imagesmap::TMapState* stateRef : states) {
        const imagesmap::TMapState& state = *stateRef;
        THotSpot* spot = QorHotSpotImage1->HotSpots().Add();
        spot->SetShapeType(hotspot::stPolygon);
        TPoints points;
        // The corners are added in the order of the outline, since the polygon joins neighbouring
        // points; another order would make its edges cross.
        for (const imagesmap::TGeoPoint& g : state.Outline) {
            const imagesmap::TMapPoint p = imagesmap::Project(g);
            points.push_back(RealPoint(p.X, p.Y));
        }
        spot->SetPolyPoints(points);
        spot->SetName(state.Name);
        spot->SetID(state.ID);
        // This hint is also the text that QorHotSpotImage1HotSpotClick shows, so changing it
        // changes the label too.
        spot->SetHint(state.Hint);
        spot->SetHoverImage(hover);
        spot->SetClickImage(click);
        spot->SetClipped(true);
        spot->SetDown(false);
    }
    QorHotSpotImage1->OnHotSpotClick = [this](TIWControl& s, THotSpot& h) { QorHotSpotImage1HotSpotClick(s, h); };

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformImages::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// The hint comes from the clicked spot itself, so the handler needs no lookup by name or ID.
void TformImages::QorHotSpotImage1HotSpotClick(TIWControl&, THotSpot& HotSpot) { IWLabel4->SetCaption(HotSpot.Hint()); }

// Must use the same text as the menu's entry for this page, which is how the menu gets from an
// item to the class.
void ImagesInitialization() { RegisterDemoPage("TformImages", TIWAppFormClass::Of<TformImages>()); }

}  // namespace qor
