/*
 * Builds a demo page with a news list that is filled on request and reports check box clicks back
 * to the server. The constructor lays out the controls, and the create handler writes the item
 * template, which carries both the field marks and the script call behind each check box. The
 * scroll control fills the marks through the NeedItemData handler, while a click comes back
 * through the control event handler and adds a line to the list box. The radio group switches the
 * same scroll control between its two ways of loading.
 */
#include "demo/CScroll2.h"

#include "demo/ServerController.h"
#include "platform/rtl/DateUtils.h"
#include "platform/web/IWEscape.h"

namespace qor {

using namespace cscroll;

namespace {

const char* const kCompanies[] = {"Bluebell Media", "Harbour Gazette"};
const char* const kLogos[] = {"logo1.svg", "logo2.svg"};
const char* const kTypes[] = {"News", "Update"};
constexpr int kMaxItems = 200;
constexpr int kInitialItems = 30;

}  // namespace

TformScroll2::TformScroll2() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel7 = CreateComponent<TIWLabel>("IWLabel7");
    IWLabel7->SetBounds(264, 110, 400, 24);
    IWLabel7->SetCaption("QVO Continuous Scroll Demo 2");
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);
    IWLabel4 = CreateComponent<TIWLabel>("IWLabel4");
    IWLabel4->SetBounds(264, 135, 10, 21);
    IWLabel4->SetCaption("");

    QorClientCode1 = CreateComponent<TQorClientCode>("QorClientCode1");
    QorClientCode1->SetCodeType(ctCSS);
    // The background is declared several times because a browser skips the forms it does not
    // understand and keeps the last one it does, so the standard gradient has to stay last. With
    // the default box model an item takes 75 pixels of height, 10 of padding and 7 of margin, 92
    // in all, so the 250 pixel box shows fewer than three items at once.
    QorClientCode1->SetCode(TStringList{
        ".csitem { box-shadow: 0 0 10px gray; -moz-box-shadow: 0 0 10px gray; -webkit-box-shadow: 0 0 10px gray;",
        "  filter: progid:DXImageTransform.Microsoft.gradient(startColorstr='#FFFFFF', endColorstr='#F2F7FE');",
        "  background: -webkit-gradient(linear, left top, left bottom, from(#FFFFFF), to(#F2F7FE));",
        "  background: -moz-linear-gradient(top, #FFFFFF, #F2F7FE);",
        "  background: linear-gradient(to bottom, #FFFFFF, #F2F7FE);",
        "  font-family: Helvetica; font-size: 14px; height: 75px; width: 330px; padding: 5px; margin-bottom: 7px; }",
        ".csitem:hover { color: navy; background: linear-gradient(to bottom, #F1F7FE, #CFE4FE); }",
        ".csitem img { margin-right: 15px; }",
        ".msg { color: #6D6D6D; }",
        ".date { color: #6D6D6D; float: right; font-size: 12px; margin-top: 40px; }",
    });

    IWRadioGroup1 = CreateComponent<TIWRadioGroup>("IWRadioGroup1");
    IWRadioGroup1->SetBounds(264, 150, 260, 50);
    IWRadioGroup1->SetLayout(glVertical);
    // IWRadioGroup1Click decides by position, not by text, so the scrolling choice must stay
    // first.
    IWRadioGroup1->SetItems(TStringList{"Load items on scroll", "Load items on button click"});
    IWRadioGroup1->SetItemIndex(0);
    IWRadioGroup1->OnClick = [this](TIWControl& s) { IWRadioGroup1Click(s); };

    QorHTMLLabel1 = CreateComponent<TQorHTMLLabel>("QorHTMLLabel1");
    QorHTMLLabel1->SetBounds(264, 205, 360, 40);
    QorHTMLLabel1->SetHTMLText(
        "This continuous scroll control initially shows 30 items. While scrolling or clicking the \"Load x more "
        "items\" button it will asynchronously add up to 200 items.");

    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(660, 150, 200, 21);
    IWLabel2->SetCaption("Checkbox click events:");
    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(660, 175, 180, 300);

    QorContinuousScroll1 = CreateComponent<TQorContinuousScroll>("QorContinuousScroll1");
    QorContinuousScroll1->SetBounds(264, 250, 360, 250);
    QorContinuousScroll1->LoadItemsButton().Caption = "Load more items";
    QorContinuousScroll1->LoadItemsButton().Font.SetFontName("Arial");
    // The event type and control id are passed on to the handler, which uses just the item index.
    QorContinuousScroll1->OnAsyncControlEvent = [this](TIWControl& s, TStringList& p, const std::string& t,
                                                       const std::string& id, int i) {
        QorContinuousScroll1AsyncControlEvent(s, p, t, id, i);
    };
    QorContinuousScroll1->OnNeedItemData = [this](TIWControl& s, int i, const std::string& f, std::string& v) {
        QorContinuousScroll1NeedItemData(s, i, f, v);
    };

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformScroll2::IWAppFormCreate(TIWAppForm&) {
    // Starts the click log empty for a newly created page.
    IWListbox1->Items().Clear();
    TQorContinuousScroll& s = *QorContinuousScroll1;
    s.SetMaxItemCount(kMaxItems);
    // Replaces the caption given in the constructor with one that names the control's real step: a
    // step of 10 reads "Load 10 more items ...".
    s.LoadItemsButton().Caption = "Load " + std::to_string(s.ItemDelta()) + " more items ...";
    s.LoadItemsButton().Font.SetFontFamily("Arial");
    s.LoadItemsButton().BGHoverColor = RGB(0xB0, 0xC4, 0xDE);
    // The script function called on a click has the control's HTML name as its prefix, so the
    // template is put together here from HTMLName instead of being a fixed text. The word 'Click'
    // is the event type and (#Index) the item's number, filled in like the other marks. In
    // ((#Index)) the outer brackets are plain text, so an item may read "News: Bluebell Media
    // (1)".
    s.SetItemTemplate("<div class=\"csitem\"><div style=\"float:right\"><input type=\"checkbox\" onclick=\"" +
                      s.HTMLName() + "ControlEventHandler(event, 'Click', (#Index))\"></div>" +
                      "<img style=\"float:left;\" src=\"(#Image)\" alt=\"\">" +
                      "<span style=\"font-weight:bold;\">(#Type):</span> (#Company) ((#Index)) " +
                      "<div class=\"date\">(#Date)</div>" + "<br><span class=\"msg\">(#Message)</span>" + "</div>" +
                      "<div style=\"clear:left\"></div>");
}

void TformScroll2::IWRadioGroup1Click(TIWControl&) {
    // Position 0 loads on scrolling; any other index value falls to the button.
    QorContinuousScroll1->SetLoadItems(IWRadioGroup1->ItemIndex() == 0 ? liOnScroll : liOnButtonClick);
    // The initial count is set again after the mode changes, so the thirty items apply to the
    // newly chosen way of loading.
    QorContinuousScroll1->SetInitialItemCount(kInitialItems);
}

void TformScroll2::QorContinuousScroll1AsyncControlEvent(TIWControl&, TStringList&, const std::string&,
                                                         const std::string&, int ItemIndex) {
    // The line is added to the list in place, and the list box is then invalidated to have it
    // redrawn with the new line. Repeated clicks on one item add repeated lines, as nothing looks
    // for duplicates.
    IWListbox1->Items().Add("Item " + std::to_string(ItemIndex));
    IWListbox1->Invalidate();
}

// The names tested here must match the marks in the template set by IWAppFormCreate; an unknown
// name leaves Value untouched. Text between tags goes through HTMLText.
void TformScroll2::QorContinuousScroll1NeedItemData(TIWControl&, int ItemIndex, const std::string& FieldName,
                                                    std::string& Value) {
    if (FieldName == "Index") {
        // This number is both shown to the user and written into the click call, so the first
        // item, index 0, carries 1 in both places.
        Value = std::to_string(ItemIndex + 1);
    } else if (FieldName == "Company") {
        Value = HTMLText(SessionPick(kCompanies));
    } else if (FieldName == "Message") {
        Value = HTMLText("Lorem ipsum dolor sit amet, consectetur adipisicing elit.");
    } else if (FieldName == "Image") {
        // The path lands inside the quoted src attribute, hence HTMLAttr and not HTMLText. A pick
        // of the first logo gives "/files/logo1.svg".
        Value = HTMLAttr(std::string("/files/") + SessionPick(kLogos));
    } else if (FieldName == "Type") {
        Value = HTMLText(SessionPick(kTypes));
    } else if (FieldName == "Date") {
        // Each item is one day older than the one above it: index 0 is dated today and index 29 is
        // dated 29 days ago.
        Value = HTMLText(DateToStr(Date() - ItemIndex));
    }
}

void CScroll2Initialization() { RegisterDemoPage("TformScroll2", TIWAppFormClass::Of<TformScroll2>()); }

}  // namespace qor
