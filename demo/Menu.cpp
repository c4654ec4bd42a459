/*
 * Builds a whole page in one constructor: two trees of menu items, each handed to the control that
 * shows it, and a static menu filled from the constant tables below. A click on a colour item of
 * the main menu comes back to a form method that recolours the static menu's fixed headers. A
 * click on the static menu arrives as a position, which MenuPageCompanyURL turns into an address
 * to open. The order in which the constructor adds the static items and the arithmetic of that
 * lookup therefore have to agree. Products and popup entries act through scripts attached to them,
 * so the server code has no branch for them.
 */
#include "demo/Menu.h"

#include <array>
#include <string>

#include "platform/web/IWApplication.h"

namespace qor {

namespace {

constexpr TColor kLightCyan = RGB(0xE0, 0xFF, 0xFF);
// The header colour the page starts with; it lasts until one of the colour items in the main menu
// replaces it.
constexpr TColor kLightYellow = RGB(0xFF, 0xFF, 0xE0);

// One static menu entry that leads to an outside page. Both members point to string literals, so
// views made from them stay valid for the whole run.
struct TCompany {
    const char* Caption;
    const char* URL;
};
// Static menu items 1 to 5.
constexpr std::array<TCompany, 5> kCompanies{{
    {"Canonical", "https://canonical.com/"},
    {"Red Hat", "https://www.redhat.com/"},
    {"SUSE", "https://www.suse.com/"},
    {"Collabora", "https://www.collabora.com/"},
    {"Igalia", "https://www.igalia.com/"},
}};

// A static menu entry that runs a script on the client; it has no address, and the server's click
// handler finds none for its position.
struct TProduct {
    const char* Caption;
    const char* ClientClick;
};
// Static menu items 7 to 9.
constexpr std::array<TProduct, 3> kProducts{{
    {"Web Grid", "alert('A grid with paging, sorting, editing and spreadsheet export.');"},
    {"Web Menus", "alert('Static, main and popup menus, navigation bars and a tree view.');"},
    {"Drawn Controls", "alert('Gauges, labels and time lines drawn on the server.');"},
}};

// Name serves twice: it names the menu item and it ties the script to that item, so both uses must
// keep the same spelling.
struct TPopupEntry {
    const char* Name;
    const char* Caption;
    const char* Script;
};
// The order matters: the constructor copies the created items by position into menu1 to menu5.
constexpr std::array<TPopupEntry, 5> kPopupEntries{{
    {"menu1", "It is RAD", "alert('Pages are put together in code from ready-made controls.');"},
    {"menu2", "It is based on C++20", "alert('The framework and its controls are written in C++20.');"},
    {"menu3", "It is flexible", "alert('Every control writes its own HTML, style and script.');"},
    {"menu4", "Deployment is easy", "alert('One program serves the whole application: no web server to set up.');"},
    {"menu5", "It has lots of components",
     "alert('Grids, inputs, menus, panels and server-drawn controls come with the framework.');"},
}};

// Works at any depth, because the parent may be the root of a menu or an item made by an earlier
// call. The returned pointer is what lets the caller hang a submenu below the new item. An index
// of -1 is passed on for items that have no picture.
TMenuItem* AddItem(TMenuItem& parent, const char* name, const char* caption, int imageIndex = -1) {
    TMenuItem* item = parent.Add(caption);
    item->SetName(name);
    item->SetImageIndex(imageIndex);
    return item;
}

// The height follows from the font size: size 14 gives a label 24 high, size 10 one of 20.
TIWLabel* AddLabel(TIWAppForm& form, const char* name, const char* caption, int left, int top, int width, int size) {
    TIWLabel* label = form.CreateComponent<TIWLabel>(name);
    label->SetBounds(left, top, width, size + 10);
    label->Font().SetSize(size);
    label->Font().SetBold(true);
    label->SetCaption(caption);
    return label;
}

}  // namespace

// Position 0 is the first header, so a company sits one place later in the menu than in the table:
// 3 reads kCompanies[2], SUSE. Positions 0, 6 and 7 to 9 give an empty view, as do negative ones.
// The upper limit comes from the table's size, so it follows when a company is added at the end.
std::string_view MenuPageCompanyURL(int ItemIdx) {
    if (ItemIdx < 1 || ItemIdx > static_cast<int>(kCompanies.size())) return {};
    return kCompanies[static_cast<std::size_t>(ItemIdx - 1)].URL;
}

TformMenu::TformMenu() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    MainMenu1 = CreateComponent<TMainMenu>("MainMenu1");
    TMenuItem& bar = MainMenu1->Items();
    File1 = AddItem(bar, "File1", "File");
    // The numbers passed here and below are positions in ImageList1, which is filled further down.
    // They run from 0 to 6, and the seven pictures loaded there cover exactly that range.
    Open1 = AddItem(*File1, "Open1", "Open", 0);
    Save1 = AddItem(*File1, "Save1", "Save", 3);
    SaveAs1 = AddItem(*File1, "SaveAs1", "Save As ...");
    // SaveAs1 is the parent here, which makes this item and the next two a third level below File.
    est1 = AddItem(*SaveAs1, "est1", "Test");
    // Shows a check mark that each click turns on or off.
    est1->SetAutoCheck(true);
    One1 = AddItem(*SaveAs1, "One1", "One");
    wo1 = AddItem(*SaveAs1, "wo1", "Two");
    Edit1 = AddItem(bar, "Edit1", "Edit");
    Cut1 = AddItem(*Edit1, "Cut1", "Cut", 4);
    Copy1 = AddItem(*Edit1, "Copy1", "Copy", 5);
    Paste1 = AddItem(*Edit1, "Paste1", "Paste", 6);
    // Nothing was cut or copied yet: the menu shows a disabled item.
    Paste1->SetEnabled(false);
    View1 = AddItem(bar, "View1", "View");
    ZoomIn1 = AddItem(*View1, "ZoomIn1", "Zoom In", 2);
    ZoomOut1 = AddItem(*View1, "ZoomOut1", "Zoom Out", 1);
    // In this tree only the three colour items get a server handler; each forwards to a form
    // method that changes QorStaticMenu1. That control is made later in the constructor, which is
    // fine because the handlers read the field when a click arrives, not when they are assigned.
    Color1 = AddItem(bar, "Color1", "Color");
    Yellow1 = AddItem(*Color1, "Yellow1", "Yellow");
    Yellow1->OnClick = [this](TMenuItem& s) { Yellow1Click(s); };
    Green1 = AddItem(*Color1, "Green1", "Green");
    Green1->OnClick = [this](TMenuItem& s) { Green1Click(s); };
    Red1 = AddItem(*Color1, "Red1", "Blue");
    Red1->OnClick = [this](TMenuItem& s) { Red1Click(s); };

    IWLabel1 = AddLabel(*this, "IWLabel1", "Main menu", 264, 150, 300, 10);

    // The title is drawn twice: a grey copy one pixel down and right, the
    // title over it.
    IWLabel3 = AddLabel(*this, "IWLabel3", "Various QVO Web menus", 265, 111, 400, 14);
    IWLabel3->Font().SetColor(clSilver);

    QorMainMenu1 = CreateComponent<TQorMainMenu>("QorMainMenu1");
    QorMainMenu1->SetBounds(264, 172, 400, 24);
    QorMainMenu1->SetOpen(moHover);
    QorMainMenu1->SetOpacity(75);
    QorMainMenu1->SetHoverColor(clSkyBlue);
    QorMainMenu1->SetItemHeight(20);
    QorMainMenu1->SetItemSpacing(3);
    QorMainMenu1->SetShowIcons(true);
    QorMainMenu1->SetRootItemColor(clBtnFace);
    QorMainMenu1->SetRootItemBorderWidth(1);

    ImageList1 = CreateComponent<TImageList>("ImageList1", 16, 16);
    // The position in the list equals the number in the resource name, so MENUICON4 becomes
    // picture 4, the one Cut1 asks for. A new picture needs a higher loop limit, and inserting one
    // in the middle shifts the indexes used above.
    for (int i = 0; i < 7; ++i) ImageList1->AddFromResource("MENUICON" + std::to_string(i));
    MainMenu1->SetImages(ImageList1);
    QorMainMenu1->SetMenu(MainMenu1);

    QorStaticMenu1 = CreateComponent<TQorStaticMenu>("QorStaticMenu1");
    TQorStaticMenu& S = *QorStaticMenu1;
    S.SetBounds(264, 352, 240, 245);
    S.SetLayout(smlVertical);
    S.SetItemHeight(24);
    S.SetHoverColor(kLightCyan);
    S.SetHoverColorTo(clNavy);
    S.SetFixedColor(kLightYellow);
    // This header takes position 0 and so pushes the companies to 1 to 5. Another item placed
    // before them would make every company open its neighbour's page unless MenuPageCompanyURL
    // changes too.
    S.Items().Add()->SetCaption("<B>Software companies</B>");
    S.Items()[0]->SetFixed(true);
    for (const TCompany& c : kCompanies) S.Items().Add()->SetCaption(c.Caption);
    // The second header lands on position 6, after one header and five companies. It has no
    // address, so a click on it is ignored by the server handler.
    TQorStaticMenuItem* products = S.Items().Add();
    products->SetCaption("<B>Products</B>");
    products->SetFixed(true);
    for (const TProduct& p : kProducts) {
        TQorStaticMenuItem* item = S.Items().Add();
        item->SetCaption(p.Caption);
        item->SetClientClick(p.ClientClick);
    }
    S.OnClick = [this](TIWControl& Sender, int ItemIdx) { QorStaticMenu1Click(Sender, ItemIdx); };

    // Made after the main and static menus, so that Tab reaches the page's
    // controls in reading order (the page lists controls as it makes them).
    QorPopupMenuButton1 = CreateComponent<TQorPopupMenuButton>("QorPopupMenuButton1");
    QorPopupMenuButton1->SetBounds(560, 352, 150, 24);
    QorPopupMenuButton1->SetCaption("Popup menu");
    QorPopupMenuButton1->SetOpen(moHover);
    QorPopupMenuButton1->SetBorder(true);
    QorPopupMenuButton1->SetHoverColor(clHighlight);
    QorPopupMenuButton1->SetHoverFontColor(clHighlightText);
    QorPopupMenuButton1->SetHoverBorderColor(clHighlight);

    PopupMenu1 = CreateComponent<TPopupMenu>("PopupMenu1");
    // The length is written by hand and has to match kPopupEntries: another entry needs a larger
    // array here and a field of its own below.
    TMenuItem* popupItems[5];
    for (std::size_t i = 0; i < kPopupEntries.size(); ++i) {
        popupItems[i] = AddItem(PopupMenu1->Items(), kPopupEntries[i].Name, kPopupEntries[i].Caption);
        TMenuClientEvent* event = QorPopupMenuButton1->ClientEvents().Add();
        event->SetItemName(kPopupEntries[i].Name);
        event->SetItemScript(kPopupEntries[i].Script);
    }
    menu1 = popupItems[0];
    menu2 = popupItems[1];
    menu3 = popupItems[2];
    menu4 = popupItems[3];
    menu5 = popupItems[4];
    QorPopupMenuButton1->SetMenu(PopupMenu1);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // Same caption as IWLabel3, one pixel up and to the left. The text, size and width are
    // repeated, so a change to one label has to be made to the other or the shadow no longer fits.
    IWLabel4 = AddLabel(*this, "IWLabel4", "Various QVO Web menus", 264, 110, 400, 14);
    IWLabel2 = AddLabel(*this, "IWLabel2", "Static menu", 264, 330, 300, 10);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformMenu::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

void TformMenu::Yellow1Click(TMenuItem&) { QorStaticMenu1->SetFixedColor(RGB(0xFF, 0xFF, 0x00)); }

void TformMenu::Green1Click(TMenuItem&) { QorStaticMenu1->SetFixedColor(RGB(0x00, 0xFF, 0x00)); }

void TformMenu::Red1Click(TMenuItem&) { QorStaticMenu1->SetFixedColor(RGB(0x00, 0xFF, 0xFF)); }

// An empty address is the normal result for headers and products and ends the call early. The
// application pointer is tested as well, so without a current application the click does nothing.
void TformMenu::QorStaticMenu1Click(TIWControl&, int ItemIdx) {
    const std::string_view url = MenuPageCompanyURL(ItemIdx);
    if (url.empty()) return;
    if (TIWApplication* app = WebApplication()) app->GoToURL(std::string(url));
}

void MenuInitialization() { RegisterDemoPage("TformMenu", TIWAppFormClass::Of<TformMenu>()); }

}  // namespace qor
