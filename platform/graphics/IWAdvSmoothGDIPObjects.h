#pragma once
// Drawing objects of the drawing-object layer: pens, brushes, paths,
// regions and matrices. Each wrapper owns its native object and keeps the
// status of its last failed call; operations return the status of their own
// call and raise nothing. A creation that fails leaves a null handle, and
// later calls on it answer InvalidParameter. Operations that no drawing
// pass calls (curves, rotations and shears, blend shapes, texture
// transforms) answer NotImplemented.
#include <memory>

#include "platform/graphics/IWAdvSmoothGDIPTypes.h"

namespace qor {

namespace gdip {
class GpPath;
struct GpBrush;
struct GpPen;
struct GpRegion;
struct GpMatrix;
}  // namespace gdip

class TGPImage;

// Base of every wrapper.
class TGdiplusBase {
public:
    virtual ~TGdiplusBase() = default;
    TGdiplusBase(const TGdiplusBase&) = delete;
    TGdiplusBase& operator=(const TGdiplusBase&) = delete;

protected:
    TGdiplusBase() = default;
    // The status convention: a failure is kept in the field, Ok leaves it.
    static Status Keep(Status& field, Status status) {
        if (status != Status::Ok) field = status;
        return status;
    }
};

class TGPBrush;

class TGPPen : public TGdiplusBase {
public:
    explicit TGPPen(ARGB color, float width = 1.0f);
    explicit TGPPen(const TGPBrush* brush, float width = 1.0f);
    ~TGPPen() override;

    PenType GetPenType();
    // A new brush equal to the pen's fill: a solid brush for a pen of one
    // colour; null for a pen whose handle is null.
    std::unique_ptr<TGPBrush> GetBrush();
    Status SetDashStyle(DashStyle dashStyle);
    DashStyle GetDashStyle();
    Status SetEndCap(LineCap endCap);

    const gdip::GpPen* Native() const { return nativePen.get(); }

protected:
    std::unique_ptr<gdip::GpPen> nativePen;
    Status lastResult = Status::Ok;
};

class TGPBrush : public TGdiplusBase {
public:
    // No native brush; the status is NotImplemented.
    TGPBrush();
    TGPBrush(std::unique_ptr<gdip::GpBrush> nativeBrush, Status status);
    ~TGPBrush() override;

    const gdip::GpBrush* Native() const { return nativeBrush.get(); }

protected:
    friend class TGPPen;  // GetBrush fills the wrapper it makes
    std::unique_ptr<gdip::GpBrush> nativeBrush;
    Status lastResult = Status::Ok;
};

class TGPSolidBrush : public TGPBrush {
public:
    explicit TGPSolidBrush(ARGB color);
    Status GetColor(ARGB& color);
};

class TGPHatchBrush : public TGPBrush {
public:
    TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor = 0xFF000000);
    HatchStyle GetHatchStyle();
    Status GetForegroundColor(ARGB& color);
    Status GetBackgroundColor(ARGB& color);
};

class TGPTextureBrush : public TGPBrush {
public:
    // Tiles a copy of the image, aligned to the surface's origin.
    TGPTextureBrush(const TGPImage* image, WrapMode wrapMode = WrapModeTile);
    TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect);
    TGPTextureBrush(const TGPImage* image, WrapMode wrapMode, float dstX, float dstY, float dstWidth, float dstHeight);

    Status SetTransform(const class TGPMatrix* matrix);
    Status GetTransform(class TGPMatrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(const class TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode();
    // A new image of the tile; null when there is none.
    std::unique_ptr<TGPImage> GetImage();
};

class TGPLinearGradientBrush : public TGPBrush {
public:
    TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    // The colours run at `angle` degrees; with isAngleScalable the angle is
    // that of the rectangle seen as a square, so a diagonal stays a diagonal.
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, float angle, bool isAngleScalable = false);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, float angle, bool isAngleScalable = false);

    Status SetGammaCorrection(bool useGammaCorrection);
    bool GetGammaCorrection();
    int GetBlendCount();
    Status SetBlend(const float* blendFactors, const float* blendPositions, int count);
    Status GetBlend(float* blendFactors, float* blendPositions, int count);
    int GetInterpolationColorCount();
    // Colours at positions from 0 (start) to 1 (end).
    Status SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);
    Status GetInterpolationColors(ARGB* presetColors, float* blendPositions, int count);
    Status SetBlendBellShape(float focus, float scale = 1.0f);
    Status SetBlendTriangularShape(float focus, float scale = 1.0f);

private:
    void FromRect(const TGPRectF& rect, ARGB color1, ARGB color2, double angle, bool scalable);
};

class TGPGraphicsPath;

// Colours run from each point of a boundary to a centre point.
class TGPPathGradientBrush : public TGPBrush {
public:
    TGPPathGradientBrush(const TGPPointF* points, int count, WrapMode wrapMode = WrapModeClamp);
    TGPPathGradientBrush(const TGPPoint* points, int count, WrapMode wrapMode = WrapModeClamp);
    explicit TGPPathGradientBrush(const TGPGraphicsPath* path);

    Status GetCenterColor(ARGB& Color);
    Status SetCenterColor(ARGB color);
    int GetPointCount();
    int GetSurroundColorCount();
    Status GetSurroundColors(ARGB* colors, int& count);
    Status SetSurroundColors(const ARGB* colors, int& count);
    Status GetCenterPoint(TGPPointF& point);
    Status GetCenterPoint(TGPPoint& point);
    Status SetCenterPoint(const TGPPointF& point);
    Status SetCenterPoint(const TGPPoint& point);
    Status SetGammaCorrection(bool useGammaCorrection);
    bool GetGammaCorrection();
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode();
    int GetBlendCount();
    Status GetBlend(float* blendFactors, float* blendPositions, int count);
    Status SetBlend(const float* blendFactors, const float* blendPositions, int count);
    int GetInterpolationColorCount();
    // Colours at positions from 0 (the boundary) to 1 (the centre).
    Status SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);
    Status GetInterpolationColors(ARGB* presetColors, float* blendPositions, int count);
    Status SetBlendBellShape(float focus, float scale = 1.0f);
    Status SetBlendTriangularShape(float focus, float scale = 1.0f);

private:
    void FromPath(gdip::GpPath boundary, WrapMode wrapMode);
};

class TGPGraphicsPath : public TGdiplusBase {
public:
    explicit TGPGraphicsPath(FillMode fillMode = FillModeAlternate);
    explicit TGPGraphicsPath(std::unique_ptr<gdip::GpPath> nativePath);
    ~TGPGraphicsPath() override;

    Status CloseFigure();
    Status AddLine(const TGPPointF& pt1, const TGPPointF& pt2);
    Status AddLine(float x1, float y1, float x2, float y2);
    Status AddLines(const TGPPoint* points, int count);
    Status AddArc(const TGPRectF& rect, float startAngle, float sweepAngle);
    Status AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddEllipse(const TGPRectF& rect);
    Status AddEllipse(float x, float y, float width, float height);
    Status AddRectangle(const TGPRectF& rect);
    Status AddRectangle(const TGPRect& rect);
    Status AddPie(const TGPRectF& rect, float startAngle, float sweepAngle);
    Status AddPie(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddPolygon(const TGPPointF* points, int count);
    Status AddPolygon(const TGPPoint* points, int count);
    Status AddCurve(const TGPPointF* points, int count);
    Status AddCurve(const TGPPoint* points, int count);
    Status AddCurve(const TGPPoint* points, int count, float tension);
    Status AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3, const TGPPointF& pt4);
    Status AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4);
    Status AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    int GetPointCount();

    const gdip::GpPath* Native() const { return nativePath.get(); }

protected:
    std::unique_ptr<gdip::GpPath> nativePath;
    Status lastResult = Status::Ok;
};

class TGPRegion : public TGdiplusBase {
public:
    explicit TGPRegion(const TGPRectF& rect);
    explicit TGPRegion(const TGPGraphicsPath* path);
    ~TGPRegion() override;

    Status Exclude(const TGPGraphicsPath* path);
    Status Union(const TGPRegion* region);

    const gdip::GpRegion* Native() const { return nativeRegion.get(); }

protected:
    std::unique_ptr<gdip::GpRegion> nativeRegion;
    Status lastResult = Status::Ok;
};

class TGPMatrix : public TGdiplusBase {
public:
    TGPMatrix();
    TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy);
    TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg);
    TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg);
    ~TGPMatrix() override;

    // Null when the matrix cannot be copied.
    std::unique_ptr<TGPMatrix> Clone();
    Status GetElements(TMatrixArray& m);
    Status SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    float OffsetX();
    float OffsetY();
    Status Reset();
    Status Multiply(const TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status Translate(float offsetX, float offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(float scaleX, float scaleY, MatrixOrder order = MatrixOrderPrepend);
    Status Rotate(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(float angle, const TGPPointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(float shearX, float shearY, MatrixOrder order = MatrixOrderPrepend);
    Status Invert();
    Status TransformPoints(TGPPointF* pts, int count = 1);
    Status TransformPoints(TGPPoint* pts, int count = 1);
    Status TransformVectors(TGPPointF* pts, int count = 1);
    Status TransformVectors(TGPPoint* pts, int count = 1);
    bool IsInvertible();
    bool IsIdentity();
    bool EqualMatrix(const TGPMatrix* matrix);
    Status GetLastStatus();

    const gdip::GpMatrix* Native() const { return nativeMatrix.get(); }

protected:
    explicit TGPMatrix(std::unique_ptr<gdip::GpMatrix> nativeMatrix, Status status);
    std::unique_ptr<gdip::GpMatrix> nativeMatrix;
    Status lastResult = Status::Ok;
};

}  // namespace qor
