/*
 * Sets up the start page, which holds just the two frames, gives the menu the main page's own
 * captions, and declares the page as the session's first.
 */
#include "demo/Main.h"

#include "demo/DemoPage.h"
#include "platform/web/IWApplication.h"

namespace qor {
namespace {
// Counts initializations not yet matched by a finalization.
int gMainInitCount = 0;
}

TformMain::TformMain() {
    SetBounds(0, 0, 953, 866);
    // The main page links no style sheet.
    ApplyDemoPageSettings(*this, false);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    // The frames fill the page's height: 100 for the top and 766 for the menu make 866.
    FrameTopFrame1->SetBounds(0, 0, 953, 100);
    FrameTopFrame1->SetAlign(alTop);
    FrameTopFrame1->SetColor(clWhite);
    FrameLeftFrame1 = frames.Left;
    FrameLeftFrame1->SetBounds(0, 100, 250, 766);
    FrameLeftFrame1->SetAlign(alLeft);
    FrameLeftFrame1->SetColor(clWhite);

    // The main page keeps its own copy of the menu's items.
    TQorStaticMenuItems& items = FrameLeftFrame1->QorStaticMenu1->Items();
    for (int i = 0; i < items.Count(); ++i) items.Items(i)->SetCaption(DemoMenuCaption(i, true));
}

void TformMain::Move(const TIWAppFormClass& AFormClass) {
    FrameTopFrame1->SetAlign(alTop);
    FrameLeftFrame1->SetAlign(alLeft);
    // The switch releases the session's active page, which may be this one, so the aligning comes
    // first and nothing touches the page afterwards. Without a session, no switch happens.
    if (TIWApplication* session = WebApplication()) SwitchDemoPage(*session, AFormClass);
}

void MainInitialization() {
    // Only the first call declares the page; later ones just raise the count.
    if (gMainInitCount++ != 0) return;
    TIWAppForm::SetAsMainForm<TformMain>();
}

void MainFinalization() { --gMainInitCount; }

}  // namespace qor
