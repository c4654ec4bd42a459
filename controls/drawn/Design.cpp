// The drawn controls' design view: the drawing object draws its picture on
// a raster of the control's size, which goes onto the design canvas.
#include "controls/drawn/DrawnControl.h"
#include "controls/drawn/Gauge.h"
#include "controls/drawn/GaugeObject.h"
#include "controls/drawn/TimeLine.h"
#include "platform/graphics/PaintCanvas.h"

namespace qor {

void TQorSmoothControl::PaintDrawing() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    if (Width() > 0 && Height() > 0) {
        TCanvas raster(Width(), Height());
        if (DrawDesign(raster)) {
            canvas->Draw(0, 0, raster.Bitmap());
            return;
        }
    }
    PaintDesignFrame();
}

bool TQorSmoothGauge::DrawDesign(TCanvas& canvas) {
    FGauge->DrawGauge(&canvas, nullptr, false);
    return true;
}

bool TQorSmoothTimeLine::DrawDesign(TCanvas& canvas) {
    FTimeLine->DrawTimeLine(&canvas, nullptr, false);
    return true;
}

}  // namespace qor
