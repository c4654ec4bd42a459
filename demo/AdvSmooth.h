#pragma once
// The "Smooth Controls" page: the four server-drawn controls (smooth label,
// LED label, gauge, time line). Everything happens by callback: a random
// value for gauge and LED label, a style combo for gauge and time line, two
// radio buttons that restyle the label, and the time line's clicks, which
// insert indicators and report what was clicked.
#include <random>
#include <string>

#include "controls/drawn/Gauge.h"
#include "controls/drawn/Label.h"
#include "controls/drawn/LedLabel.h"
#include "controls/drawn/TimeLine.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformAdvSmooth : public TIWAppForm {
public:
    TformAdvSmooth();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel7;
    TQorSmoothTimeLine* QorSmoothTimeLine1;
    TQorSmoothGauge* QorSmoothGauge1;
    TQorSmoothLabel* QorSmoothLabel1;
    TIWButton* IWButton2;
    TIWLabel* IWLabel1;
    TIWComboBox* IWComboBox1;
    TQorSmoothLEDLabel* QorSmoothLEDLabel1;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel4;
    TIWRadioButton* IWRadioButton1;
    TIWRadioButton* IWRadioButton2;
    TIWLabel* IWLabel5;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton2AsyncClick(TIWControl& Sender, TStringList& EventParams);
    void QorSmoothGauge1AsyncValueChanged(TQorSmoothGauge& Sender, double value);
    void IWComboBox1AsyncChange(TIWControl& Sender, TStringList& EventParams);
    void IWRadioButton1AsyncClick(TIWControl& Sender, TStringList& EventParams);
    void IWRadioButton2AsyncClick(TIWControl& Sender, TStringList& EventParams);
    void QorSmoothTimeLine1AsyncClick(TQorSmoothTimeLine& Sender, TDateTime Position);
    void QorSmoothTimeLine1AsyncIndicatorClick(TQorSmoothTimeLine& Sender, TIWAdvSmoothTimeLineBarIndicator& indicator);
    void QorSmoothTimeLine1AsyncSectionClick(TQorSmoothTimeLine& Sender, TIWAdvSmoothTimeLineBarSection& section);

private:
    // The status line and the smooth label both show the text.
    void Report(const std::string& text);
    // Loads the label caption's picture from the files folder and sets its font.
    void ApplyLabelStyle(const std::string& texture, const std::string& fontName);
    int RandomInt(int from, int to);

    std::mt19937 FRandom{std::random_device{}()};
};

// The path of the file of that name in the folder, matched without regard
// to case (an exact match first); empty when there is none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

void AdvSmoothInitialization();

}  // namespace qor
