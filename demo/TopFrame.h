#pragma once
// The banner across the top of every demonstration page.
#include "platform/web/IWCompImage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWControl.h"

namespace qor {

class TFrameTopFrame : public TIWFrame {
public:
    TFrameTopFrame();

    TIWRegion* IWRegion1;
    TIWLabel* IWLabel1;
    TIWImage* IWImage1;
};

// Name of the embedded banner picture.
inline constexpr const char* kBannerResource = "DEMOBANNER";

// Converts the banner as every top frame shows it, once; a page that needs
// it meanwhile waits for it.
void PrepareTopFramePicture();

}  // namespace qor
