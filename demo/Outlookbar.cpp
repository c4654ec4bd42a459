/*
 * Fills an outlook bar with four panels and reports each item click in two labels. The click
 * handler receives a panel index and an item index and knows nothing else about the item, so the
 * order of the panels and of the items in the colour panel carries meaning. The bar and its image
 * list share a background: a click in the colour panel changes the bar, and the list is then set
 * to whatever colour the bar has.
 */
#include "demo/Outlookbar.h"

#include <string>

namespace qor {

namespace {

// Used both as the image list's background and as the border colour around the pictures, so that
// the two match when the page opens.
constexpr TColor kImageBackground = RGB(0xFE, 0xFD, 0xD3);
// Picture indexes run from 0 to 14; the colour items below use the last one.
constexpr int kImageCount = 15;
// The position of "Panel 2" in the bar, fixed by the order of the Add calls in the constructor. A
// panel inserted before it requires a new value here.
constexpr int kColourPanel = 2;
// The colours of "Panel 2"'s items, by item index.
constexpr TColor kColours[] = {RGB(0xFF, 0xFF, 0x00), RGB(0xC0, 0xC0, 0xC0), RGB(0x00, 0xFF, 0x00)};

TIWLabel* AddLabel(TIWAppForm& form, const char* name, const char* caption, int left, int top, int width) {
    TIWLabel* label = form.CreateComponent<TIWLabel>(name);
    label->SetBounds(left, top, width, 20);
    label->SetCaption(caption);
    return label;
}

// Returns the new item so that the caller can go on setting it up in the same expression. An item
// created without a picture keeps index -1.
TIWOutlookItem& AddItem(TIWOutlookPanel& panel, const char* caption, int imageIndex = -1) {
    TIWOutlookItem& item = panel.Items().Add();
    item.SetCaption(caption);
    item.SetImageIndex(imageIndex);
    return item;
}

}  // namespace

TformOutlookbar::TformOutlookbar() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    ImageListHot = CreateComponent<TImageList>("ImageListHot", 24, 24);
    ImageListHot->SetBkColor(kImageBackground);
    for (int i = 0; i < kImageCount; ++i) ImageListHot->AddFromResource("OUTLOOKICON" + std::to_string(i));

    IWOutlookBar1 = CreateComponent<TQorOutlookBar>("IWOutlookBar1");
    TQorOutlookBar& B = *IWOutlookBar1;
    B.SetBounds(264, 150, 120, 420);
    B.SetBorderColor(clBlack);
    B.SetBorderSize(1);
    B.SetButtonHeight(20);
    B.SetColorTo(clInactiveBorder);
    B.SetHoverColor(RGB(0x00, 0xFF, 0x00));
    B.SetImages(ImageListHot);
    B.SetImageBorderColor(kImageBackground);
    B.SetImageHeight(24);
    B.SetImageWidth(24);
    B.SetItemHeight(50);
    B.SetItemWidth(40);
    B.SetItemSpace(10);
    B.SetOpenCloseSpeed(3);

    // Each panel is filled before the next one is added, so no reference to an earlier panel is
    // used after the list has grown.
    TIWOutlookPanel& p0 = B.Panels().Add();
    p0.SetCaption("Panel 0");
    const char* captions0[] = {"Item 0", "item 1", "item 2", "item 3", "Item 4", "item 5", "Item 6", "item 7"};
    for (int i = 0; i < 8; ++i) AddItem(p0, captions0[i], i);
    TIWOutlookPanel& p1 = B.Panels().Add();
    p1.SetCaption("Panel 1");
    AddItem(p1, "Item No picture ", 1);
    AddItem(p1, "Item 1");
    TIWOutlookPanel& p2 = B.Panels().Add();
    p2.SetCaption("Panel 2");
    // The order must match kColours, because the handler picks the colour by item index: "Silver"
    // is item 1 and kColours[1] is the silver grey.
    const char* colours[] = {"Yellow", "Silver", "Lime"};
    for (int i = 0; i < 3; ++i) AddItem(p2, colours[i], 14).SetTag(i);
    B.Panels().Add().SetCaption("Panel 3");
    B.SetActivePanel(0);
    B.OnItemIndexClick = [this](TIWControl& s, int p, int i) { IWOutlookBar1ItemIndexClick(s, p, i); };

    IWLabel3 = AddLabel(*this, "IWLabel3", "Events from the Outlook bar :", 420, 150, 300);
    IWLabel1 = AddLabel(*this, "IWLabel1", "Panel :", 420, 180, 60);
    // This caption and that of IWLabel5 are only initial text; the first item click overwrites
    // both with numbers.
    IWLabel4 = AddLabel(*this, "IWLabel4", "PanelIndex", 480, 180, 120);
    IWLabel2 = AddLabel(*this, "IWLabel2", "Item :", 420, 205, 60);
    IWLabel5 = AddLabel(*this, "IWLabel5", "ItemIndex", 480, 205, 120);
    IWLabel6 = AddLabel(*this, "IWLabel6", "QVO Web Outlookbar", 264, 110, 400);
    // AddLabel makes labels 20 high, too little for the larger title font, so the height is raised
    // along with the size.
    IWLabel6->SetHeight(24);
    IWLabel6->Font().SetSize(14);
    IWLabel6->Font().SetBold(true);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;
    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformOutlookbar::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// Item 2 of panel 2 shows "2" and "2" and turns the bar lime; item 3 of panel 0 shows "0" and "3"
// and leaves the bar's colour alone. The range test protects the table lookup if the colour panel
// gets more items than there are colours.
void TformOutlookbar::IWOutlookBar1ItemIndexClick(TIWControl&, int Panel, int Item) {
    IWLabel4->SetCaption(std::to_string(Panel));
    IWLabel5->SetCaption(std::to_string(Item));
    if (Panel == kColourPanel && Item >= 0 && Item < static_cast<int>(std::size(kColours)))
        IWOutlookBar1->SetColor(kColours[Item]);
    // Runs for every click, not just those in the colour panel, so the first click anywhere
    // replaces the list's initial background with the bar's current colour.
    IWOutlookBar1->Images()->SetBkColor(IWOutlookBar1->Color());
}

void OutlookbarInitialization() { RegisterDemoPage("TformOutlookbar", TIWAppFormClass::Of<TformOutlookbar>()); }

}  // namespace qor
