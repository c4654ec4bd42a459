#pragma once
// The side navigation bar page: a bar of topics with a tree of items, a
// divider and outside links, a panel hosting an image and a members area
// that hosts a login box; item clicks and logins are listed, a panel change
// shows the panel's index, and one more panel can be added per visit.
#include "controls/navigation/SideNavBar.h"
#include "demo/DemoPage.h"
#include "demo/NavBarDemo.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompImage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformSideNavBar : public TIWAppForm {
public:
    TformSideNavBar();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel7;
    TIWLabel* IWLabel2;
    TQorSideNavBar* QorSideNavBar1;
    TIWImageFile* IWImage1;
    TIWEdit* IWEdit1;
    TIWEdit* IWEdit2;
    TIWButton* IWButton3;
    TIWListbox* IWListbox1;
    TIWButton* IWButton1;
    TIWLabel* IWLabel1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
    void IWButton3Click(TIWControl& Sender);
    void QorSideNavBar1ItemClick(TIWComponent& Sender, int PanelIndex, int ItemIndex);
    void QorSideNavBar1PanelChange(TIWComponent& Sender, int FromPosition, int ToPosition);
};

void SideNavBarInitialization();

}  // namespace qor
