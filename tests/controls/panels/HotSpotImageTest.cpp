// Hot spots: shape geometry (ellipse points, rotation, hit tests), the
// "HSF1" file (round trip, sizes, refused files that change nothing), and
// the image-map control's markup, the spots' served hover and click
// pictures, submits and posted indexes.
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/HotSpotImage.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor::hotspot {
namespace {

using test::Has;

// Builds hot spots in memory and checks them at three levels: the geometry of single shapes, the
// saved file, and the controls that use them. The geometry tests work on points and whole-number
// boxes, which the later tests rely on for map coordinates and for cutting pictures. The file
// tests pass bytes through memory streams and expect a refused file to leave the collection as it
// was. The image control is tested through its markup, served pictures and posts, the editor
// through direct pointer calls. Spots are reached by pointers that stay usable while more spots
// are added.
THotSpot* AddEllipse(THotSpots& spots, int x1, int y1, int x2, int y2) {
    THotSpot* s = spots.Add();
    s->SetShapeType(stEllipse);
    s->SetRect(x1, y1, x2, y2);
    return s;
}

// The points must number at least three, since a shorter list is ignored and the spot would keep
// its earlier corners.
THotSpot* AddPolygon(THotSpots& spots, TPoints pts) {
    THotSpot* s = spots.Add();
    s->SetShapeType(stPolygon);
    s->SetPolyPoints(pts);
    return s;
}

TEST(HotSpotShape, EllipsePointsAndTurningBack) {
    THotSpots spots;
    THotSpot* e = AddEllipse(spots, 10, 20, 110, 70);
    // Four Bezier curves of three points each, plus the closing point. Point 0 is the left end at
    // half height, (10, 45), and point 3 the top at (60, 20).
    ASSERT_EQ(e->PolyPoints().size(), 13u);
    EXPECT_DOUBLE_EQ(e->GetPolyPoint(0).x, 10);
    EXPECT_DOUBLE_EQ(e->GetPolyPoint(0).y, 45);
    EXPECT_DOUBLE_EQ(e->GetPolyPoint(3).x, 60);
    EXPECT_DOUBLE_EQ(e->GetPolyPoint(3).y, 20);
    // A control point of the quarter curve: the half width of 50 times 0.5522847, the usual factor
    // for approximating a circle, gives 27.614.
    EXPECT_NEAR(e->GetPolyPoint(2).x, 60 - 27.61423749154, 1e-9);
    EXPECT_EQ(e->AsRect().Left, 10);
    EXPECT_EQ(e->Width(), 100);
    EXPECT_EQ(e->Height(), 50);
    // Angles are absolute, not added up: 90 swaps width and height, and 0 afterwards brings back
    // the original box exactly.
    e->SetAngle(90);
    EXPECT_EQ(e->Angle(), 90);
    EXPECT_EQ(e->Width(), 50);
    EXPECT_EQ(e->Height(), 100);
    e->SetAngle(0);
    EXPECT_EQ(e->X(), 10);
    EXPECT_EQ(e->Y(), 20);
    EXPECT_EQ(e->Width(), 100);
    EXPECT_EQ(e->Height(), 50);
    // An index outside the list gives a point of -1 instead of an exception, both below 0 and at
    // the point count of 13.
    EXPECT_EQ(e->GetPolyPoint(-1).x, -1.0);
    EXPECT_EQ(e->GetPolyPoint(13).y, -1.0);
}

TEST(HotSpotShape, HitTestsByKind) {
    THotSpots spots;
    THotSpot* e = AddEllipse(spots, 10, 20, 110, 70);
    EXPECT_EQ(e->GetHoverPos(60, 45), hpInside);
    EXPECT_EQ(e->GetHoverPos(10, 45), hpBorder);
    EXPECT_EQ(e->GetHoverPos(12, 22), hpNone);  // in the box's corner, outside the curve
    EXPECT_EQ(e->GetHoverPos(4, 45), hpNone);   // beyond the 5-pixel margin

    THotSpot* sq = AddPolygon(spots, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(sq->X(), 0);
    EXPECT_EQ(sq->Width(), 10);
    EXPECT_EQ(sq->GetHoverPos(5, 5), hpInside);
    // One pixel below the square is already outside: a polygon doesn't get the margin an ellipse
    // has.
    EXPECT_EQ(sq->GetHoverPos(5, 11), hpNone);
    // A triangle: the box holds points the polygon does not.
    THotSpot* tri = AddPolygon(spots, {{0, 0}, {20, 0}, {0, 20}});
    EXPECT_EQ(tri->GetHoverPos(3, 3), hpInside);
    // The slanted side is where x + y = 20. The point (17, 17) adds up to 34, so it is in the box
    // but beyond that side.
    EXPECT_EQ(tri->GetHoverPos(17, 17), hpNone);

    THotSpot* r = spots.Add();
    r->SetRect(10, 20, 40, 60);
    EXPECT_EQ(r->GetHoverPos(40, 60), hpInside);  // right and bottom edges count
    EXPECT_EQ(r->GetHoverPos(41, 60), hpNone);

    // Fewer than 3 points are ignored; the spot keeps its corners.
    r->SetPolyPoints({{1, 1}, {2, 2}});
    EXPECT_EQ(r->PolyPoints().size(), 4u);

    int p1 = -1, p2 = -1;
    THotSpot* big = AddPolygon(spots, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    // A corner within reach wins over the edges that meet there, and its index goes to the first
    // output.
    EXPECT_EQ(big->GetBorderPolypos(1, 1, p1, p2), bPoint);
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(big->GetBorderPolypos(40, 20, p1, p2), bLine);
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 2);
    // The edge from the last corner back to the first is reported with the lower index first, so
    // as 0 and 3, not 3 and 0.
    EXPECT_EQ(big->GetBorderPolypos(0, 20, p1, p2), bLine);  // the closing edge
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(p2, 3);
    EXPECT_EQ(big->GetBorderPolypos(20, 20, p1, p2), bInside);
    // Ten pixels to the right of the edge, which is too far to count as touching it.
    EXPECT_EQ(big->GetBorderPolypos(50, 20, p1, p2), bNone);
}

TEST(HotSpotShape, ResizeMoveAndCopy) {
    THotSpots spots;
    THotSpot* r = spots.Add();
    r->SetRect(10, 10, 30, 20);
    // The left side stays and the right one moves: 10 + 40 = 50. The corner points have to follow
    // the box, because hit tests and markup use them.
    r->SetWidth(40);
    EXPECT_EQ(r->X2(), 50);
    EXPECT_DOUBLE_EQ(r->GetPolyPoint(1).x, 50);
    r->SetX(0);
    EXPECT_DOUBLE_EQ(r->GetPolyPoint(0).x, 0);
    EXPECT_EQ(r->X(), 0);
    r->SetName("R");
    r->SetHint("hint");
    THotSpot* e = AddEllipse(spots, 0, 0, 40, 20);
    // The pointer moves from x 40 to 46 at half height, so the width grows by 6 and the height of
    // 20 stays.
    e->ScaleEllipse({46, 10}, {40, 10}, {40, 10});  // drag the right end 6 to the right
    EXPECT_EQ(e->Width(), 46);
    EXPECT_EQ(e->Height(), 20);

    THotSpots copy;
    copy.Assign(spots);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[0].Name(), "R");
    EXPECT_EQ(copy[0].Hint(), "hint");
    EXPECT_EQ(copy[1].ShapeType(), stEllipse);
    EXPECT_EQ(copy[1].Width(), 46);
    // A spot without a name shows its index instead, here 1 in the copy.
    EXPECT_EQ(copy[1].DisplayName(), "HotSpot1");
}

std::string Saved(const THotSpots& spots) {
    TMemoryStream s;
    spots.SaveToStream(s);
    // Saving leaves the position at the end, so without this step there would be nothing to read.
    s.SetPosition(0);
    return s.ReadBytes(s.Size());
}

void Load(THotSpots& spots, const std::string& bytes) {
    TMemoryStream s;
    s.WriteBytes(bytes);
    // Back to the start for the same reason: loading begins at the current position.
    s.SetPosition(0);
    spots.LoadFromStream(s);
}

TEST(HotSpotFile, RoundTripKeepsSpots) {
    THotSpots spots;
    THotSpot* a = spots.Add();
    a->SetRect(1, 2, 11, 22);
    a->SetName("A");
    a->SetID(7);
    THotSpot* p = AddPolygon(spots, {{0, 0}, {30, 0}, {40, 20}, {15, 35}, {0, 20}});
    // Longer than the 50 characters the file keeps. The name is cut in the saved bytes, not in the
    // spot itself.
    p->SetName(std::string(60, 'n'));
    p->SetID(-3);
    p->SetAngle(30);
    p->SetClipped(true);
    // Taken from the spot instead of assuming 30, so the test compares what was saved with what
    // comes back.
    const int polygonAngle = p->Angle();
    const TPoints turned = p->PolyPoints();
    const std::string bytes = Saved(spots);
    // The exact size pins the file layout. A changed field width could still pass the round trip
    // here but would make existing files unreadable.
    EXPECT_EQ(bytes.size(), 216u);
    EXPECT_EQ(bytes.substr(0, 4), "HSF1");
    EXPECT_EQ(p->Name().size(), 60u) << "the spot in memory keeps its name";

    THotSpots back;
    Load(back, bytes);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0].Name(), "A");
    EXPECT_EQ(back[0].ID(), 7);
    EXPECT_EQ(back[0].ShapeType(), stRectangle);
    EXPECT_EQ(back[0].AsRect().Right, 11);
    EXPECT_EQ(back[0].AsRect().Bottom, 22);
    EXPECT_EQ(back[1].Name(), std::string(50, 'n'));
    EXPECT_EQ(back[1].ID(), -3);
    EXPECT_EQ(back[1].ShapeType(), stPolygon);
    EXPECT_EQ(back[1].Angle(), polygonAngle);
    EXPECT_TRUE(back[1].Clipped());
    ASSERT_EQ(back[1].PolyPoints().size(), turned.size());
    for (std::size_t i = 0; i < turned.size(); ++i) {
        // The file holds whole numbers, so the turned points come back rounded, with halves going
        // to the even neighbour. They are stored as already turned and must not be turned again by
        // the saved angle.
        EXPECT_EQ(back[1].PolyPoints()[i].x, RoundHalfEven(turned[i].x));
        EXPECT_EQ(back[1].PolyPoints()[i].y, RoundHalfEven(turned[i].y));
    }
    // Loading appends.
    THotSpots three;
    // Three spots are there before and the file holds two, which makes five.
    for (int i = 0; i < 3; ++i) three.Add()->SetRect(0, 0, 5, 5);
    Load(three, bytes);
    EXPECT_EQ(three.Count(), 5);

    // And through a file.
    const std::string path = ::testing::TempDir() + "/spots-" + std::to_string(::getpid()) + ".hsf";
    spots.SaveToFile(path);
    THotSpots fromFile;
    fromFile.LoadFromFile(path);
    EXPECT_EQ(fromFile.Count(), 2);
    std::remove(path.c_str());
}

TEST(HotSpotFile, BadFilesAreRefusedAndChangeNothing) {
    THotSpots spots;
    // The polygon has to come first, because the patched offsets below point into the first record
    // and one of them is its number of points.
    AddPolygon(spots, {{0, 0}, {30, 0}, {40, 20}, {15, 35}, {0, 20}});
    spots.Add()->SetRect(0, 0, 9, 9);
    const std::string good = Saved(spots);
    // Returns a copy of the good file with one 32-bit value overwritten, lowest byte first. The
    // cast to unsigned makes the shifts of a negative value yield its plain bit pattern: -1
    // becomes four bytes of FF.
    auto with = [&](std::size_t at, std::int32_t v) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return b;
    };
    // Offset 4 holds the number of spots and the first record starts at 8. In it the first
    // coordinate comes at once, the kind is the sixth 4-byte value, and the number of points
    // follows after six such values and 50 more bytes.
    const std::string cases[] = {
        "HSF2" + good.substr(4),           // wrong magic
        good.substr(0, 3),                 // shorter than the magic
        good.substr(0, good.size() - 1),   // last record short
        good.substr(0, 100),               // cut inside the points
        with(4, 1000000),                  // more spots than bytes
        with(4, -1) + "x",                 // negative count with trailing bytes is fine, see below
        with(8 + 5 * 4, 7),                // no such kind
        with(8 + 6 * 4 + 50, 0x7FFFFFFF),  // more points than bytes
        with(8, 0x7FFFFFF0),               // coordinate out of range
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        THotSpots target;
        // This spot shows whether a refused file has touched the collection, for example by adding
        // records read before the error.
        target.Add()->SetName("kept");
        // Tied to the place of the negative count in the list above; a case inserted before it
        // shifts this index.
        if (i == 5) {
            // A negative count loads nothing, as zero does.
            Load(target, cases[i]);
            EXPECT_EQ(target.Count(), 1);
            continue;
        }
        try {
            Load(target, cases[i]);
            ADD_FAILURE() << "case " << i << " was accepted";
        } catch (const EHotSpotError& e) {
            // All refusals give the same message. An exception of another type isn't caught here
            // and fails the test.
            EXPECT_EQ(e.Message(), kHotSpotLoadError) << i;
        }
        ASSERT_EQ(target.Count(), 1) << i;
        EXPECT_EQ(target[0].Name(), "kept") << i;
    }
}

class TMapForm : public TIWAppForm {
public:
    TMapForm() {
        SetBounds(0, 0, 600, 400);
        Map = CreateComponent<TQorHotSpotImage>("Map");
    }
    TQorHotSpotImage* Map;
};

TEST(HotSpotImage, MapMarkup) {
    test::TestApp app;
    auto* form = app.CreateForm<TMapForm>();
    TQorHotSpotImage& m = *form->Map;
    // Without spots there is no map at all, not an empty one.
    EXPECT_EQ(m.BuildImageMap(), "");
    std::string page = app.RenderPage();
    EXPECT_FALSE(Has(page, "<MAP"));
    EXPECT_TRUE(Has(page, "<INPUT type=\"hidden\" name=\"MAP\" id=\"MAP_INPUT\""));

    // A disabled spot gets no area but still counts in the numbering, which is why the third
    // spot's function below is MAP3MouseOver although it has the second area.
    m.HotSpots().Add()->SetEnabled(false);
    THotSpot* a = m.HotSpots().Add();
    a->SetRect(10, 20, 40, 60);
    a->SetName("A");
    // The whole text is compared, including the empty script block and the missing blank before
    // HREF, so a change in spacing shows up here.
    EXPECT_EQ(m.BuildImageMap(),
              "<SCRIPT></SCRIPT><MAP NAME=\"MAP\"><AREA NAME=\"A\" SHAPE=\"rectangle\" "
              "COORDS=\"10,20,40,60\" onClick=\"\"HREF=\"#\"></MAP>");
    THotSpot* p = m.HotSpots().Add();
    p->SetShapeType(stPolygon);
    // Halves round to the even neighbour, so 71.5 and 72.5 both become 72 in the coordinates.
    p->SetPolyPoints({{71.5, 72.5}, {100, 72}, {90, 90}});
    p->SetName("P");
    p->SetHint("Say \"hi\" <b>");
    p->SetOnMouseOver("window.over = 1;");
    const std::string map = m.BuildImageMap();
    EXPECT_TRUE(Has(map, "function MAP3MouseOver() {\rwindow.over = 1;\r}\r")) << map;
    EXPECT_TRUE(Has(map, "COORDS=\"72,72,100,72,90,90\"")) << map;
    EXPECT_TRUE(Has(map, "ALT=\"Say &quot;hi&quot; &lt;b&gt;\" TITLE=\"Say &quot;hi&quot; &lt;b&gt;\"")) << map;
    EXPECT_TRUE(Has(map, " onMouseOver=\"MAP3MouseOver()\"")) << map;

    m.OnHotSpotClick = [](TIWControl&, THotSpot&) {};
    EXPECT_TRUE(
        Has(m.BuildImageMap(), "onClick=\" SubmitClick(&#39;MAP&#39;,&#39;A&#39;,&#39;false&#39;);return false;\""));
    // With both handlers set the asynchronous one wins and the submit disappears. The value it
    // posts is the spot's index, 1 for A, as the disabled spot holds 0.
    m.OnAsyncHotSpotClick = [](TIWControl&, TStringList&, THotSpot&) {};
    const std::string async = m.BuildImageMap();
    EXPECT_FALSE(Has(async, "SubmitClick"));
    EXPECT_TRUE(
        Has(async, "value = 1;processAjaxEvent(&#39;onHotSpotClick&#39;, MAPIWCL,&#39;MAP.DoAsyncHotSpotClick&#39;"));

    // The picture and the map find each other by the HTML name.
    page = app.RenderPage();
    EXPECT_TRUE(Has(page, "usemap=\"#MAP\"")) << page;
    EXPECT_TRUE(Has(page, "<MAP NAME=\"MAP\">"));
    for (const std::string& script : test::ScriptsOf(page)) EXPECT_TRUE(test::NodeAccepts(script)) << script;
}

// Fills the picture with one opaque colour. The green level tells pictures apart after they are
// served: 255 for the base, 128 for hover and 64 for click.
void FillGreen(TIPicture& picture, int w, int h, std::uint8_t green) {
    TRasterImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = 0, p[1] = green, p[2] = 0, p[3] = 255;
        }
    TStringStream s;
    s.WriteString(EncodePng(image));
    // Loading reads from the current position, which writing has left at the end.
    s.SetPosition(0);
    picture.LoadFromStream(&s);
}

// The URL in the SRC of the element with the given ID.
std::string SrcOfId(const std::string& html, const std::string& id) {
    // Relies on SRC following ID directly with one blank between. If the markup changes that
    // order, the result is empty and the check on the served picture fails.
    const std::string key = "ID=\"" + id + "\" SRC=\"";
    const std::size_t at = html.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    return html.substr(from, html.find('"', from) - from);
}

TEST(HotSpotImage, SpotPicturesShowOverThePicture) {
    test::TestApp app;
    auto* form = app.CreateForm<TMapForm>();
    TQorHotSpotImage& m = *form->Map;
    TIPicture picture, hover, click;
    FillGreen(picture, 100, 80, 255);
    FillGreen(hover, 60, 60, 128);
    FillGreen(click, 60, 60, 64);
    m.SetPicture(picture);
    // The border adds one pixel on each axis, so the spot at (10, 20) gets its pictures at left 11
    // and top 21.
    m.SetUseBorder(true);
    // A disabled spot has no area and no pictures; a spot without pictures
    // has an area and nothing more.
    THotSpot* off = m.HotSpots().Add();
    off->SetRect(0, 0, 20, 20);
    off->SetEnabled(false);
    m.HotSpots().Add()->SetRect(0, 0, 10, 10);
    EXPECT_EQ(m.BuildSpotPictures(), "");
    // The picture alone changes nothing while the spot is disabled.
    off->SetHoverImage(hover);
    EXPECT_EQ(m.BuildSpotPictures(), "");
    THotSpot* e = AddEllipse(m.HotSpots(), 10, 20, 50, 50);
    e->SetHoverImage(hover);
    e->SetClickImage(click);
    e->SetClipped(true);
    AddPolygon(m.HotSpots(), {{60, 10}, {90, 10}, {60, 40}})->SetHoverImage(hover);

    const std::string page = app.RenderPage();
    // Placed at the spot's corner past the picture's border, under the pointer's events.
    EXPECT_TRUE(Has(page, "<SPAN STYLE=\"position:relative;display:inline-block\"><IMG")) << page;
    // Element names count all spots from 1, disabled ones included, which makes the ellipse number
    // 3.
    EXPECT_TRUE(Has(page, "ID=\"MAP_HOVER3\"")) << page;
    EXPECT_TRUE(Has(page, "STYLE=\"position:absolute;left:11px;top:21px;display:none;pointer-events:none\""));
    EXPECT_FALSE(Has(page, "MAP_HOVER1"));
    EXPECT_FALSE(Has(page, "MAP_CLICK4"));
    // Areas by their place in the map: the enabled spots only.
    EXPECT_TRUE(Has(page, "[[1,'MAP_HOVER3','MAP_CLICK3'],[2,'MAP_HOVER4','']]")) << page;
    for (const std::string& script : test::ScriptsOf(page)) EXPECT_TRUE(test::NodeAccepts(script)) << script;

    // The files the session serves: cut to the box, transparent outside the
    // ellipse; the polygon, not clipped, fills its box.
    auto served = [&](const std::string& id) {
        const std::string url = SrcOfId(page, id);
        EXPECT_FALSE(url.empty()) << id;
        TIWRequest get;
        get.subPath = "cache/" + url.substr(url.rfind('/') + 1);
        return DecodeImage(app.Request(get).body).Image;
    };
    const TRasterImage h = served("MAP_HOVER3"), c = served("MAP_CLICK3"), t = served("MAP_HOVER4");
    // The ellipse's box is 40 by 30, from (10, 20) to (50, 50), so the 60 by 60 picture is cut to
    // it. Its corner lies outside the curve and must have alpha 0, while the centre at (20, 15)
    // stays opaque.
    ASSERT_EQ(h.Width, 40);
    ASSERT_EQ(h.Height, 30);
    EXPECT_EQ(h.Pixel(0, 0)[3], 0);
    EXPECT_EQ(h.Pixel(20, 15)[3], 255);
    EXPECT_EQ(h.Pixel(20, 15)[1], 128);
    EXPECT_EQ(c.Pixel(20, 15)[1], 64);
    ASSERT_EQ(t.Width, 30);
    // This corner is outside the triangle but inside its box, and stays opaque because clipping
    // wasn't switched on for it.
    EXPECT_EQ(t.Pixel(29, 29)[3], 255);
}

TEST(HotSpotImage, SubmitsAndPostedIndexes) {
    test::TestApp app;
    auto* form = app.CreateForm<TMapForm>();
    TQorHotSpotImage& m = *form->Map;
    // The repeated name shows the difference between the two ways in: a submit carries a name and
    // finds the first match, a callback carries an index.
    for (const char* name : {"A", "B", "A"}) {
        THotSpot* s = m.HotSpots().Add();
        s->SetRect(0, 0, 10, 10);
        s->SetName(name);
    }
    std::string clicked;
    int index = -1;
    m.OnHotSpotClick = [&](TIWControl&, THotSpot& s) {
        clicked = s.Name();
        index = s.Index();
    };
    app.RenderPage();
    app.Submit("MAP", "A");
    EXPECT_EQ(clicked, "A");
    EXPECT_EQ(index, 0) << "the first spot of that name";

    // Forged names fall through to the click, which has no handler.
    clicked.clear();
    app.Submit("MAP", "<script>");
    EXPECT_EQ(clicked, "");

    int x = -1, y = -1;
    // The click and mouse-down handlers exclude each other: setting one clears the other, and the
    // steps below check this in both directions.
    m.SetOnClick([](TIWControl&) {});
    m.SetOnMouseDown([&](TIWControl&, int ax, int ay) { x = ax, y = ay; });
    EXPECT_FALSE(m.OnClick) << "OnMouseDown clears OnClick";
    // Two numbers with a comma are taken as a position in the picture and passed to the mouse-down
    // handler.
    app.Submit("MAP", "12,34");
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    m.SetOnClick([](TIWControl&) {});
    EXPECT_FALSE(m.OnMouseDown());

    int asyncIndex = -1;
    m.OnAsyncHotSpotClick = [&](TIWControl&, TStringList&, THotSpot& s) { asyncIndex = s.Index(); };
    app.RenderPage();
    // Index 2 reaches the second spot called A, which a submit by name can't do.
    app.CallBack("MAP.DoAsyncHotSpotClick", {{"MAP", "2"}});
    EXPECT_EQ(asyncIndex, 2);
    // One past the last spot, a negative number, a letter, and a number followed by a blank. Each
    // must bring an alert.
    for (const char* bad : {"3", "-1", "x", "1 "}) {
        const std::string reply = app.CallBack("MAP.DoAsyncHotSpotClick", {{"MAP", bad}});
        EXPECT_FALSE(test::TestApp::AlertOf(reply).empty()) << bad;
        EXPECT_EQ(m.ClickedHotSpot(), &m.HotSpots()[2]) << "a refused value keeps the last spot";
    }
}

TEST(HotSpotEditor, PointerModelFiresSpotEvents) {
    TQorHotSpotImageDE de;
    de.SetSize(100, 100);
    // The two spots overlap from 20 to 40 on both axes, which lets a single point test which of
    // them is chosen.
    de.HotSpots().Add()->SetRect(0, 0, 40, 40);
    de.HotSpots().Add()->SetRect(20, 20, 60, 60);
    std::string log;
    // Makes a handler that logs its letter and the spot's index. The letter is captured by value
    // because the parameter is gone once the handler has been returned; the log is captured by
    // reference so that all handlers write to the same text.
    auto note = [&](char c) { return [&log, c](TIWControl&, THotSpot& s) { log += c + std::to_string(s.Index()); }; };
    de.OnHotSpotEnter = note('e');
    de.OnHotSpotExit = note('x');
    de.OnHotSpotClick = note('c');
    de.OnHotSpotDblClick = note('d');
    de.OnHotSpotRightClick = note('r');
    de.MouseMove(30, 30);  // overlap: the lower index wins
    EXPECT_EQ(de.HoveredItem(), 0);
    // Over a spot, the spot's own hint counts even when it is empty. The text passed in comes back
    // once no spot is hovered, as the last check shows.
    EXPECT_EQ(de.HintAt("own"), "");
    de.MouseDown(true, 30, 30);
    EXPECT_EQ(de.ClickedItem(), 0);
    de.MouseUp(30, 30);
    de.MouseMove(50, 50);
    de.MouseDown(false, 50, 50);
    de.MouseDown(true, 50, 50);
    de.MouseUp(90, 90);  // released outside
    de.MouseMove(90, 90);
    // The pointer was last seen outside the spots, so the double click first enters spot 0 and
    // then reports itself. The release that follows counts as a click.
    de.DblClick(10, 10);
    de.MouseUp(10, 10);
    de.MouseLeave();
    // In order: enter and click spot 0, leave it for spot 1, right click, leave. The left press on
    // spot 1 adds nothing because it was released outside. Then come enter, double click, click
    // and exit on spot 0.
    EXPECT_EQ(log, "e0c0x0e1r1x1e0d0c0x0");
    EXPECT_EQ(de.HoveredItem(), -1);
    EXPECT_EQ(de.HintAt("own"), "own");
}

}  // namespace
}  // namespace qor::hotspot
