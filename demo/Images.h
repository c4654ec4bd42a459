#pragma once
// The "Images" page: a fading picture, a hovering picture, a three-state
// image button and a map whose states are hot spots; clicking a state
// writes its hint into a label.
#include "controls/panels/HotSpotImage.h"
#include "controls/panels/ImageButton.h"
#include "controls/panels/ImageControls.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformImages : public TIWAppForm {
public:
    TformImages();

    TQorFadeImage* QorFadeImage1;
    TQorAdvImage* QorAdvImage1;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TQorHotSpotImage* QorHotSpotImage1;
    TIWLabel* IWLabel3;
    TQorAdvImageButton* QorAdvImageButton1;
    TIWLabel* IWLabel5;
    TIWLabel* IWLabel6;
    TIWLabel* IWLabel7;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel8;

    void IWAppFormCreate(TIWAppForm& Sender);
    void QorHotSpotImage1HotSpotClick(TIWControl& Sender, THotSpot& HotSpot);
};

void ImagesInitialization();

}  // namespace qor
