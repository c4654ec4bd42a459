#pragma once
// A page of the server-drawn controls for the browser tests: a label, an
// LED label, a gauge that reports clicks by callback and one that reports
// them by full submit, each with a label that shows the last value.
#include <string>

#include "controls/drawn/Gauge.h"
#include "controls/drawn/Label.h"
#include "controls/drawn/LedLabel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompLabel.h"

namespace qor::test {

class TDrawnForm : public TIWAppForm {
public:
    TDrawnForm() {
        SetBounds(0, 0, 900, 700);
        SetTitle("Drawn");
        Label = CreateComponent<TQorSmoothLabel>("SmoothLabel");
        Label->SetBounds(460, 20, 280, 50);
        Label->Appearance().Caption().SetText("Smooth label");
        Label->Appearance().Fill().SetRounding(10);
        Led = CreateComponent<TQorSmoothLEDLabel>("LedLabel");
        Led->SetBounds(460, 100, 200, 50);
        Led->Appearance().Caption().SetValue(42.5);

        AsyncGauge = CreateComponent<TQorSmoothGauge>("AsyncGauge");
        AsyncGauge->SetBounds(20, 20, 200, 200);
        AsyncValue = CreateComponent<TIWLabel>("AsyncValue");
        AsyncValue->SetBounds(20, 230, 200, 20);
        AsyncValue->SetCaption("none");
        AsyncGauge->OnAsyncValueChanged = [this](TQorSmoothGauge&, double v) {
            AsyncValue->SetCaption(FloatToStr(v));
            Led->Appearance().Caption().SetValue(v);
        };

        SubmitGauge = CreateComponent<TQorSmoothGauge>("SubmitGauge");
        SubmitGauge->SetBounds(240, 20, 200, 200);
        SubmitGauge->SetComponentStyle(tsWindows7);
        SubmitValue = CreateComponent<TIWLabel>("SubmitValue");
        SubmitValue->SetBounds(240, 230, 200, 20);
        SubmitValue->SetCaption("none");
        SubmitGauge->OnValueChanged = [this](TPersistent&, double v) { SubmitValue->SetCaption(FloatToStr(v)); };
    }
    TQorSmoothLabel* Label;
    TQorSmoothLEDLabel* Led;
    TQorSmoothGauge* AsyncGauge;
    TQorSmoothGauge* SubmitGauge;
    TIWLabel* AsyncValue;
    TIWLabel* SubmitValue;
};

}  // namespace qor::test
