#pragma once
// Clickable areas over a picture: the spot geometry (rectangles, ellipses as
// Bezier points, polygons, with rotation and hit tests), the spot collection
// with its "HSF1" file, the picture editor's model that owns a collection,
// and the web control that renders the spots as a client-side image map.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Picture.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWCompBase.h"

namespace qor {

class TStream;
class TPaintCanvas;

namespace hotspot {

enum TSpotShapeType { stRectangle, stEllipse, stPolygon };
enum THoverPosition { hpNone, hpInside, hpBorder };
enum TBorderPoly { bNone, bInside, bPoint, bLine };

}  // namespace hotspot

QOR_DECLARE_EXCEPTION(EHotSpotError, Exception);

inline constexpr std::string_view kHotSpotFileMagic = "HSF1";
inline constexpr std::string_view kHotSpotLoadError = "Incorrect data found while attempting to load hot spots.";
// Bytes of a name in a spot record, and of a record without polygon points.
inline constexpr int kHotSpotNameBytes = 50;
inline constexpr int kHotSpotRecordBytes = 6 * 4 + kHotSpotNameBytes + 2 * 4;
// Limits on what a hot-spot file may claim; beyond them it is refused.
inline constexpr int kMaxHotSpotsInFile = 100000;
inline constexpr int kMaxHotSpotPoints = 100000;
inline constexpr int kMaxHotSpotCoordinate = 1000000;

struct TRealPoint {
    double x = 0;
    double y = 0;
};
using TPoints = std::vector<TRealPoint>;

struct TIntPoint {
    int x = 0;
    int y = 0;
};
// Points rounded for drawing.
using TIntPoints = std::vector<TIntPoint>;

inline TRealPoint RealPoint(double x, double y) { return TRealPoint{x, y}; }
// Nearest integer, halves to even; clamped to the int range (NaN gives 0).
int RoundHalfEven(double v);
TIntPoint RoundPoint(const TRealPoint& p);
inline bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
inline bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

// P lies within 4 pixels of the segment A-B (measured along the shorter axis).
bool NearSegment(TIntPoint P, TIntPoint A, TIntPoint B);
// Segment P1-P2 meets segment P3-P4 (collinear counts as one side).
bool SegmentsIntersect(TIntPoint P1, TIntPoint P2, TIntPoint P3, TIntPoint P4);

// Little-endian 32-bit integers and one-byte-per-character text.
void WriteStreamInt(TStream& S, std::int32_t Value);
std::int32_t ReadStreamInt(TStream& S);
void WriteStreamText(TStream& S, std::string_view Text);
std::string ReadStreamText(TStream& S, int Count);

// The geometry of one spot: its outline points and their bounding box.
class THotSpotShape {
public:
    explicit THotSpotShape(hotspot::TSpotShapeType Shape = hotspot::stRectangle) : FShapeType(Shape) {}

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Angle() const { return FAngle; }
    hotspot::TSpotShapeType ShapeType() const { return FShapeType; }
    const TPoints& Points() const { return FPoints; }

    // The bounding box from the points (nothing with fewer than 3 points).
    void CalcMargins();
    // Fewer than 3 points are ignored.
    void SetPoints(const TPoints& Value);
    // Turns the points about the box centre; raising the angle turns
    // counter-clockwise on the screen.
    void SetAngle(int Value);
    // 13 points of four cubic Bezier segments around the box.
    void EllipseToBezier();

    hotspot::THoverPosition GetHoverPos(int X, int Y) const;
    bool RectPos(int X, int Y) const;
    hotspot::TBorderPoly BorderPolypos(int X, int Y, int& P1, int& P2) const;
    // The outline with the canvas's pen: the Bezier curve of an ellipse, the
    // polygon of the others; nothing without points.
    void Draw(TPaintCanvas& Canvas) const;
    // The shape moved so that its box's top-left lies at (X, Y): an ellipse
    // filled with the brush (FillEllipse), the others as a polygon with pen
    // and brush; nothing without points.
    void DrawAt(TPaintCanvas& Canvas, int X, int Y) const;
    // The Bezier outline filled with the canvas's brush.
    static void FillEllipse(TPaintCanvas& Canvas, const TIntPoints& Pts);

private:
    friend class THotSpot;
    hotspot::THoverPosition EllipsePos(int X, int Y) const;
    hotspot::THoverPosition PolygonPos(int X, int Y) const;

    int FTop = 0, FLeft = 0, FHeight = 0, FWidth = 0;
    int FAngle = 0;
    hotspot::TSpotShapeType FShapeType;
    TPoints FPoints;
    double FEx1 = 0, FEx2 = 0, FEy1 = 0, FEy2 = 0;
};

class THotSpots;
class TQorHotSpotImageDE;

class THotSpot {
public:
    explicit THotSpot(THotSpots* Collection = nullptr);
    ~THotSpot();

    int Index() const;
    // "HotSpot" + index.
    std::string DisplayName() const;

    hotspot::TSpotShapeType ShapeType() const { return FShape.ShapeType(); }
    void SetShapeType(hotspot::TSpotShapeType Value);
    const std::string& Hint() const { return FHint; }
    void SetHint(std::string Value) { FHint = std::move(Value); }
    const std::string& Name() const { return FName; }
    void SetName(std::string Value) { FName = std::move(Value); }
    int ID() const { return FID; }
    void SetID(int Value) { FID = Value; }
    int X() const { return FShape.FLeft; }
    void SetX(int Value);
    int Y() const { return FShape.FTop; }
    void SetY(int Value);
    int Width() const { return FShape.FWidth; }
    void SetWidth(int Value);
    int Height() const { return FShape.FHeight; }
    void SetHeight(int Value);
    int X2() const { return Sum(X(), Width()); }
    void SetX2(int Value) { SetWidth(Value - X()); }
    int Y2() const { return Sum(Y(), Height()); }
    void SetY2(int Value) { SetHeight(Value - Y()); }
    int Angle() const { return FShape.FAngle; }
    void SetAngle(int Value) { FShape.SetAngle(Value); }
    bool Clipped() const { return FClipped; }
    // Prepares the hover and click pictures again.
    void SetClipped(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    // Script texts of the area's mouse events.
    const std::string& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(std::string Value) { FOnMouseDown = std::move(Value); }
    const std::string& OnMouseOver() const { return FOnMouseOver; }
    void SetOnMouseOver(std::string Value) { FOnMouseOver = std::move(Value); }
    const std::string& OnMouseOut() const { return FOnMouseOut; }
    void SetOnMouseOut(std::string Value) { FOnMouseOut = std::move(Value); }
    TIPicture& HoverImage() { return *FHoverPicture; }
    const TIPicture& HoverImage() const { return *FHoverPicture; }
    void SetHoverImage(const TIPicture& Value) { CopyPicture(*FHoverPicture, Value); }
    TIPicture& ClickImage() { return *FClickPicture; }
    const TIPicture& ClickImage() const { return *FClickPicture; }
    void SetClickImage(const TIPicture& Value) { CopyPicture(*FClickPicture, Value); }

    const TPoints& PolyPoints() const { return FShape.Points(); }
    void SetPolyPoints(const TPoints& Value) { FShape.SetPoints(Value); }
    // (-1, -1) outside the points.
    TRealPoint GetPolyPoint(int Index) const;
    const THotSpotShape& Shape() const { return FShape; }

    // A rectangle's four corners or an ellipse's box; a polygon keeps its points.
    void SetRect(int X1, int Y1, int X2, int Y2);
    void SetRect(const TRect& R) { SetRect(R.Left, R.Top, R.Right, R.Bottom); }
    TRect AsRect() const { return Rect(X(), Y(), X2(), Y2()); }
    // Drags the ellipse's outline point Ps from P2 to P1.
    void ScaleEllipse(TIntPoint P1, TIntPoint P2, TIntPoint Ps);

    hotspot::THoverPosition GetHoverPos(int X, int Y);
    bool GetRectHoverPos(int X, int Y) const { return FShape.RectPos(X, Y); }
    hotspot::TBorderPoly GetBorderPolypos(int X, int Y, int& P1, int& P2) const {
        return FShape.BorderPolypos(X, Y, P1, P2);
    }

    void DrawShape(TPaintCanvas& Canvas) const { FShape.Draw(Canvas); }
    // Small squares on the outline's grips: the corners of a rectangle, the
    // vertices of a polygon, the axis ends of an ellipse.
    void DrawHandles(TPaintCanvas& Canvas) const;
    // One record of the hot-spot file.
    void SaveToStream(TStream& S) const;
    // Raises EHotSpotError for a record that is short or out of range.
    void LoadFromStream(TStream& S);
    void Assign(const THotSpot& Source);

    // The editor picture the spot lies on (not owned); taken lazily.
    const TIPicture* Picture() const { return FPicture; }
    // Takes the picture and prepares the hover and click pictures again.
    void SetPicture(const TIPicture* Value);

    // The hover and click pictures prepared for drawing at the spot's
    // top-left: cut to the spot's size and, when Clipped on an editor
    // picture, transparent outside the spot's shape. They follow Clipped,
    // the kind, the size, Assign and the editor picture; a new hover or
    // click picture alone waits for the next of these.
    const TRasterImage& HoverBitmap() const { return FCHover; }
    const TRasterImage& ClickBitmap() const { return FCClick; }
    // Prepares Bitmap from Picture as above.
    void UpdateClippedPicture(const TIPicture& Picture, TRasterImage& Bitmap) const;
    void UpdateClippedPictures();

private:
    // Scales the points along one axis to the new size.
    void Resize(bool Horizontal, int Value);
    static int Sum(int a, int b) {
        const long long v = static_cast<long long>(a) + b;
        return v > 2147483647LL    ? 2147483647
               : v < -2147483648LL ? static_cast<int>(-2147483648LL)
                                   : static_cast<int>(v);
    }
    std::unique_ptr<TIPicture> FHoverPicture;
    std::unique_ptr<TIPicture> FClickPicture;
    const TIPicture* FPicture = nullptr;
    TRasterImage FCClick, FCHover;
    THotSpotShape FShape;
    std::string FHint;
    std::string FName;
    int FID = 0;
    bool FClipped = false;
    THotSpots* FOwner;
    bool FDown = false;
    std::string FOnMouseOut, FOnMouseOver, FOnMouseDown;
    bool FEnabled = true;
};

// The spots of one picture, in order; the lower index wins where they overlap.
class THotSpots {
public:
    explicit THotSpots(TQorHotSpotImageDE* AOwner = nullptr) : FOwner(AOwner) {}
    THotSpots(const THotSpots&) = delete;
    THotSpots& operator=(const THotSpots&) = delete;

    TQorHotSpotImageDE* Owner() const { return FOwner; }
    THotSpot* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    THotSpot& Items(int Index) const;
    THotSpot& operator[](int Index) const { return Items(Index); }
    int IndexOf(const THotSpot* Spot) const;
    void Clear() { FItems.clear(); }
    void Delete(int Index);
    // Copies of the source's spots replace these.
    void Assign(const THotSpots& Source);

    // The "HSF1" file. Loading appends; a wrong magic, a short file or a
    // count out of range raises EHotSpotError and adds nothing.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void SaveToFile(const std::string& FName) const;
    void LoadFromFile(const std::string& FName);

private:
    TQorHotSpotImageDE* FOwner;
    std::vector<std::unique_ptr<THotSpot>> FItems;
};

using THotSpotEvent = std::function<void(TIWControl& Sender, THotSpot& HotSpot)>;

// The picture editor's model: the picture with its spots, the spot under the
// pointer and the pressed one, and the spot events. It is never shown on a
// page; a desktop view paints it and feeds it the pointer.
class TQorHotSpotImageDE {
public:
    explicit TQorHotSpotImageDE(TIWControl* AOwner = nullptr);
    ~TQorHotSpotImageDE();

    TIWControl* Owner() const { return FOwner; }
    THotSpots& HotSpots() { return *FHotSpots; }
    const THotSpots& HotSpots() const { return *FHotSpots; }
    // Copies the spots; nothing hovered or pressed afterwards.
    void SetHotSpots(const THotSpots& Value);
    TIPicture& Picture() { return *FPicture; }
    const TIPicture& Picture() const { return *FPicture; }
    // Every spot lies on the new picture.
    void SetPicture(const TIPicture& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetSize(int W, int H);

    int HoveredItem() const { return FHoveredItem; }
    void SetHoveredItem(int Value);
    int ClickedItem() const { return FClickedItem; }
    // The first spot whose hit test reports a hit; -1 for none.
    int HotSpotAt(int X, int Y);
    // The hint of the hovered spot, else the given control hint.
    std::string HintAt(const std::string& ControlHint) const;

    // Pointer input in the editor's own pixels.
    void MouseMove(int X, int Y);
    void MouseDown(bool LeftButton, int X, int Y);
    void MouseUp(int X, int Y);
    void DblClick(int X, int Y);
    void MouseLeave();

    // The editor's picture at (0, 0) on Color (the editor's size when it
    // has none). Designing: every spot outlined dotted in not-xor, and the
    // Selected spot's handles. Otherwise: the hovered spot's hover picture,
    // the pressed spot's click picture and the click picture of every spot
    // that is Down, each at its spot and cut to its box.
    void Paint(TPaintCanvas& Canvas, bool Designing, int Selected = -1) const;
    // Counts repaint requests (a view repaints when it changes).
    int PaintRequests() const { return FPaintRequests; }
    void Invalidate() { ++FPaintRequests; }

    THotSpotEvent OnHotSpotEnter, OnHotSpotExit, OnHotSpotClick, OnHotSpotRightClick, OnHotSpotDblClick;

private:
    void Fire(const THotSpotEvent& E, int Index);
    void Press(int Index);

    TIWControl* FOwner;
    TIWRegion FSender;  // the events' sender when there is no owner control
    std::unique_ptr<THotSpots> FHotSpots;
    std::unique_ptr<TIPicture> FPicture;
    int FHoveredItem = -1;
    int FClickedItem = -1;
    TColor FColor = 0;
    bool IsMouseUp = true;
    bool FTransparent = false;
    bool FAutoSize = false;
    int FWidth = 200, FHeight = 200;
    int FPaintRequests = 0;
};

using TIWImageOnMouseDown = std::function<void(TIWControl& ASender, int AX, int AY)>;
using TIWAsyncHotSpotEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, THotSpot& HotSpot)>;

// A picture with its spots as a client-side image map: a click on a spot
// submits its name (OnHotSpotClick) or calls back with its index
// (OnAsyncHotSpotClick).
class TQorHotSpotImage : public TIWStdControl {
public:
    TQorHotSpotImage();
    ~TQorHotSpotImage() override;

    const std::string& AltText() const { return FAltText; }
    void SetAltText(std::string Value);
    THotSpots& HotSpots() { return *FHotSpots; }
    const THotSpots& HotSpots() const { return *FHotSpots; }
    void SetHotSpots(const THotSpots& Value) { FHotSpots->Assign(Value); }
    TIPicture& Picture() { return *FIPicture; }
    const TIPicture& Picture() const { return *FIPicture; }
    void SetPicture(const TIPicture& Value);
    bool UseBorder() const { return FUseBorder; }
    void SetUseBorder(bool Value);
    // Asked before a click is sent; empty asks nothing.
    const std::string& Confirmation() const { return FConfirmation; }
    void SetConfirmation(std::string Value) { FConfirmation = std::move(Value); }
    TQorHotSpotImageDE& Editor() { return *FHotSpotDE; }
    // The spot of the last non-empty posted index; nullptr before any.
    THotSpot* ClickedHotSpot() const { return FClickedHotSpot; }

    // OnClick and OnMouseDown exclude each other: setting one clears the other.
    void SetOnClick(TIWNotifyEvent Value);
    void SetOnMouseDown(TIWImageOnMouseDown Value);
    const TIWImageOnMouseDown& OnMouseDown() const { return FOnMouseDown; }

    THotSpotEvent OnHotSpotClick;
    TIWAsyncHotSpotEvent OnAsyncHotSpotClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;
    // The picture at (0, 0) with the spots outlined as the picture editor
    // shows them while designing.
    void IWPaint() override;

    // The MAP (with its SCRIPT of spot functions); "" without spots.
    std::string BuildImageMap() const;
    std::string BuildHotSpotImageTag(TIWBaseHTMLComponentContext& AContext, const std::string& URL);
    // The spots' prepared hover and click pictures as hidden pictures over
    // the image, with the script that shows them while the pointer is over a
    // spot or presses it; "" when no enabled spot has one.
    std::string BuildSpotPictures();

private:
    void DoAsyncHotSpotClick(TStringList& EventParams);

    std::unique_ptr<TIPicture> FIPicture;
    bool FUseBorder = false;
    std::string FAltText;
    std::string FConfirmation;
    std::unique_ptr<TQorHotSpotImageDE> FHotSpotDE;
    THotSpots* FHotSpots;
    TIWImageOnMouseDown FOnMouseDown;
    THotSpot* FClickedHotSpot = nullptr;
};

// Writes a picture to a new file of the session's cache and answers its URL;
// the cache URL alone for an empty picture. GIF, PNG and JPEG bytes keep
// their kind; anything else is stored as JPEG.
std::string PictureCacheURL(const TIPicture& Picture);

}  // namespace qor
