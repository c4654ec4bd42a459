/*
 * Builds the banner frame: a region that fills it, with a caption and a picture as the region's
 * children. PrepareTopFramePicture converts the same resource bytes ahead of the first page,
 * without needing a frame.
 */
#include "demo/TopFrame.h"

#include <string>

#include "platform/rtl/Resources.h"

namespace qor {
namespace {

// The constructor and PrepareTopFramePicture both use this format and quality; if they differed,
// the picture prepared ahead would not be the one the frames show.
constexpr TIWImageOutput kBannerOutput = ioJPEG;
constexpr int kBannerQuality = 90;

}  // namespace

TFrameTopFrame::TFrameTopFrame() {
    SetBounds(0, 0, 953, 100);

    IWRegion1 = CreateComponent<TIWRegion>("IWRegion1");
    IWRegion1->SetAlign(alClient);
    IWRegion1->SetZIndex(1000);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetParent(IWRegion1);
    IWLabel1->SetBounds(402, 40, 304, 24);
    IWLabel1->Font().SetFontName("Helvetica");
    IWLabel1->Font().SetSize(16);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("QVO Web Components");

    IWImage1 = CreateComponent<TIWImage>("IWImage1");
    IWImage1->SetParent(IWRegion1);
    IWImage1->SetBounds(16, 10, 380, 85);
    IWImage1->SetAltText("QVO Web Components");
    // The picture travels with the program, like a form's stored picture;
    // every session's page shares it.
    IWImage1->SetStaticPicture(ResourceBytes(kBannerResource));
    IWImage1->SetOutputType(kBannerOutput);
    IWImage1->SetJpegQuality(kBannerQuality);
}

void PrepareTopFramePicture() {
    TIWImage::PrepareStaticPicture(ResourceBytes(kBannerResource), kBannerOutput, kBannerQuality);
}

}  // namespace qor
