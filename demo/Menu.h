#pragma once
// The "Demo Menus" page: a main menu built from a menu with pictures, a
// popup menu button with client scripts per item, and a static menu of its
// own whose headers take the colour chosen in the main menu.
#include "controls/navigation/Menus.h"
#include "controls/navigation/PopupMenu.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWImageList.h"
#include "platform/web/Menus.h"

namespace qor {

class TformMenu : public TIWAppForm {
public:
    TformMenu();

    TMainMenu* MainMenu1;
    TMenuItem* File1;
    TMenuItem* Open1;
    TMenuItem* Save1;
    TMenuItem* SaveAs1;
    TMenuItem* est1;
    TMenuItem* One1;
    TMenuItem* wo1;
    TMenuItem* Edit1;
    TMenuItem* Cut1;
    TMenuItem* Copy1;
    TMenuItem* Paste1;
    TMenuItem* View1;
    TMenuItem* ZoomIn1;
    TMenuItem* ZoomOut1;
    TMenuItem* Color1;
    TMenuItem* Yellow1;
    TMenuItem* Green1;
    TMenuItem* Red1;
    TIWLabel* IWLabel1;
    TQorPopupMenuButton* QorPopupMenuButton1;
    TPopupMenu* PopupMenu1;
    TMenuItem* menu1;
    TMenuItem* menu2;
    TMenuItem* menu3;
    TMenuItem* menu4;
    TMenuItem* menu5;
    TIWLabel* IWLabel3;
    TFrameTopFrame* FrameTopFrame1;
    TQorMainMenu* QorMainMenu1;
    TImageList* ImageList1;
    TQorStaticMenu* QorStaticMenu1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel2;

    void IWAppFormCreate(TIWAppForm& Sender);
    void Yellow1Click(TMenuItem& Sender);
    void Green1Click(TMenuItem& Sender);
    void Red1Click(TMenuItem& Sender);
    void QorStaticMenu1Click(TIWControl& Sender, int ItemIdx);
};

// The outside page each company item of the static menu opens (items 1 to
// 5); "" for any other index.
std::string_view MenuPageCompanyURL(int ItemIdx);

void MenuInitialization();

}  // namespace qor
