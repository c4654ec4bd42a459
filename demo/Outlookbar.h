#pragma once
// The outlook bar page: four panels of pictured items from an image list;
// an item click shows its panel and item indexes, and the items of
// "Panel 2" recolour the bar and the image list's background.
#include "controls/navigation/OutlookBar.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWImageList.h"

namespace qor {

class TformOutlookbar : public TIWAppForm {
public:
    TformOutlookbar();

    TImageList* ImageListHot;
    TQorOutlookBar* IWOutlookBar1;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel6;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel5;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWOutlookBar1ItemIndexClick(TIWControl& ASender, int Panel, int Item);
};

void OutlookbarInitialization();

}  // namespace qor
