/*
 * Runs a page on which a navigator, a grid and four edit controls all share DataSource1, so moving
 * or editing in one concerns the same current record in the others. The constructor wires
 * controls, query and connection together without opening anything; IWAppFormCreate then connects
 * to the database, opens the query and binds the grid columns to their fields. Five combo boxes
 * change the navigator's pictures, buttons, hints and orientation. Inserting is handled here: the
 * new record is posted at once and its grid row put into edit mode, and a refused post is undone
 * and passed on.
 */
#include "demo/AsyncNav.h"

#include <cctype>

#include "demo/DBDemo.h"
#include "demo/DBPages.h"
#include "demo/GridDemo.h"
#include "platform/data/DemoDatabases.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"

namespace qor {

namespace {

constexpr int kCustomImageSide = 30;
// The horizontal bar ends at 140 + 50 = 190, ten pixels above the grid, and at 264 + 680 = 944 it
// still fits the page width of 953.
constexpr int kNavLeft = 264, kNavTop = 140, kNavWidth = 680, kNavHeight = 50;
// Stacked: twelve buttons of up to a 30-pixel picture with a caption's
// room each, beside the grid's and the options' right edges (800).
constexpr int kVerticalNavLeft = 820, kVerticalNavWidth = 90, kVerticalNavRow = 48, kNavButtonCount = 12;
constexpr int kDefaultImageSide = 24;
// One bit per button: the four moves and refresh. Buttons that change data, such as insert, delete
// and post, are left out.
constexpr TNavButtonSet kSelectedButtons =
    NavButton(nbFirst) | NavButton(nbPrior) | NavButton(nbNext) | NavButton(nbLast) | NavButton(nbRefresh);

// The size is fixed at 120 by 20, enough for the field captions; a longer text such as the page
// title needs SetWidth afterwards.
TIWLabel* AddLabel(TIWAppForm& form, const char* name, const char* caption, int left, int top, bool bold = false) {
    TIWLabel* l = form.CreateComponent<TIWLabel>(name);
    l->SetBounds(left, top, 120, 20);
    l->SetCaption(caption);
    if (bold) l->Font().SetBold(true);
    return l;
}

// The items go in before the index, which has to refer to an existing one. Callers attach their
// change handler after this returns, so choosing the first value cannot run it.
TIWComboBox* AddCombo(TIWAppForm& form, const char* name, std::initializer_list<const char*> items, int index, int left,
                      int top) {
    TIWComboBox* c = form.CreateComponent<TIWComboBox>(name);
    c->SetBounds(left, top, 140, 21);
    for (const char* item : items) c->Items().Add(item);
    c->SetItemIndex(index);
    return c;
}

// The framework's message box: an alert in the browser once the request is
// done.
std::string AlertScript(const std::string& text) { return "alert(\"" + JSString(text) + "\");"; }

}  // namespace

TformAsyncNav::TformAsyncNav() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);
    // Unlike the other pages, this one keeps the framework's title.
    SetTitle("");

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel7 = AddLabel(*this, "IWLabel7", "QVO Web asynchronous DB navigator", 264, 110);
    IWLabel7->SetWidth(460);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);

    // The navigator, made before the grid: the page's markup and so its Tab
    // order follow the making, and the toolbar stands above the grid.
    QorDBAsyncNavigator1 = CreateComponent<TQorDBAsyncNavigator>("QorDBAsyncNavigator1");
    TQorDBAsyncNavigator& N = *QorDBAsyncNavigator1;
    // Wide enough for all twelve buttons in button mode.
    N.SetBounds(kNavLeft, kNavTop, kNavWidth, kNavHeight);
    N.SetOrientation(orHorizontal);
    N.SetImageWidth(kDefaultImageSide);
    N.SetImageHeight(kDefaultImageSide);
    // These three steps store or discard data, so each gets its own question for the user.
    N.Confirmations().SetText(nbDelete, kConfirmDelete);
    N.Confirmations().SetText(nbPost, kConfirmPost);
    N.Confirmations().SetText(nbCancel, kConfirmCancel);
    // Each name stands for two files, the disabled picture having a "d" before the extension:
    // search.png and searchd.png. A further custom button also needs room in kNavWidth and in
    // kNavButtonCount.
    for (const char* image : {"search", "help"}) {
        TIWNavCustomButton& b = N.CustomButtons().Add();
        b.Image().SetURL(std::string("/files/") + image + ".png");
        b.ImageDisabled().SetURL(std::string("/files/") + image + "d.png");
    }
    // Only the address is handed over, so the source can be connected to the query further down.
    // It is a member of the form and lives as long as the form does.
    N.SetDataSource(&DataSource1);
    N.OnAsyncInsert = [this](TIWControl& s, TStringList& p) { QorDBAsyncNavigator1AsyncInsert(s, p); };
    N.OnAsyncCustomButtonClick = [this](TIWControl& s, TStringList& p, int i) {
        QorDBAsyncNavigator1AsyncCustomButtonClick(s, p, i);
    };
    // A custom button can report in two ways, by callback or with a full page request. Each has
    // its own handler because the message has to reach the browser by a different route.
    N.OnCustomButtonClick = [this](TIWControl& s, int i) { QorDBAsyncNavigator1CustomButtonClick(s, i); };

    QorDBAdvWebGrid1 = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
    TQorDBAdvWebGrid& G = *QorDBAdvWebGrid1;
    G.SetBounds(264, 200, 480, 290);
    ApplyDemoGridSettings(G);
    // Ten rows of 22 pixels take 220 of the grid's 290 and leave 70 for the other parts, such as
    // the pager on top.
    G.SetRowCount(10);
    G.SetDefaultRowHeight(22);
    G.SetActiveRowColor(TColor(0xFF9933));
    G.SetMouseSelect(msMove);
    G.SetSelectColor(clHighlight);
    G.SetShowFooter(false);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetPosition(cpTop);
    ctl.SetPager(cpPrevNextFirstLast);
    ctl.SetPagerType(cptLink);
    TQorDBWebGridColumns& cols = G.Columns();
    // The order of the AddDefault calls fixes the column indexes: 0 row number, 1 Brand, 2 Type, 3
    // the untitled narrow column, 4 Date. IWAppFormCreate relies on them when it assigns the
    // fields.
    TQorDBWebGridColumn* c = cols.AddDefault();
    c->SetColumnType(ctRowNumber);
    c->SetWidth(40);
    for (const char* title : {"Brand", "Type"}) cols.AddDefault()->SetTitle(title);
    cols.AddDefault()->SetWidth(50);
    c = cols.AddDefault();
    c->SetTitle("Date");
    c->SetWidth(100);
    DisableColumnHeaderClicks(G);
    G.SetDataSource(&DataSource1);

    ADOConnection1.SetName("ADOConnection1");
    // The connection is opened on the server, where nobody could answer a login dialog.
    ADOConnection1.SetLoginPrompt(false);
    // Lets other connections open the same database for reading and writing at the same time.
    ADOConnection1.SetMode(cmShareDenyNone);
    ADOQuery1.SetName("ADOQuery1");
    ADOQuery1.SetConnection(&ADOConnection1);
    // A static cursor can scroll both ways, which the navigator's prior and first buttons need. It
    // works on a snapshot, so rows added by other users do not show until the query is run again.
    ADOQuery1.SetCursorType(ctStatic);
    ADOQuery1.SQL().SetText("select * from CARS");
    DataSource1.SetName("DataSource1");
    DataSource1.SetDataSet(&ADOQuery1);

    // The record's fields.
    IWLabel9 = AddLabel(*this, "IWLabel9", "Edit data", 264, 510, true);
    IWLabel13 = AddLabel(*this, "IWLabel13", "Brand:", 264, 540);
    QorDBAdvEdit1 = CreateComponent<TQorDBAdvEdit>("QorDBAdvEdit1");
    QorDBAdvEdit1->SetBounds(330, 538, 160, 21);
    IWLabel2 = AddLabel(*this, "IWLabel2", "Type:", 264, 568);
    QorDBAdvEdit2 = CreateComponent<TQorDBAdvEdit>("QorDBAdvEdit2");
    QorDBAdvEdit2->SetBounds(330, 566, 160, 21);
    // Both edits hold plain text and differ only in the field they are bound to.
    for (TQorDBAdvEdit* e : {QorDBAdvEdit1, QorDBAdvEdit2}) {
        e->SetEditType(etString);
        e->SetDecimalPoint(',');
        e->SetDataSource(&DataSource1);
    }
    QorDBAdvEdit1->SetDataField("Brand");
    QorDBAdvEdit2->SetDataField("Type");
    IWLabel11 = AddLabel(*this, "IWLabel11", "KW:", 264, 596);
    QorDBAdvSpinEdit1 = CreateComponent<TQorDBAdvSpinEdit>("QorDBAdvSpinEdit1");
    QorDBAdvSpinEdit1->SetBounds(330, 594, 80, 21);
    // The value is limited to 1000 and entered without a sign.
    QorDBAdvSpinEdit1->SetMaxValue(1000);
    QorDBAdvSpinEdit1->SetSigned(false);
    QorDBAdvSpinEdit1->SetDecimalPoint(',');
    QorDBAdvSpinEdit1->SetFocusColor(clWhite);
    QorDBAdvSpinEdit1->SetDataSource(&DataSource1);
    QorDBAdvSpinEdit1->SetDataField("KW");
    IWLabel14 = AddLabel(*this, "IWLabel14", "Date:", 264, 624);
    QorDBDatePicker1 = CreateComponent<TQorDBDatePicker>("QorDBDatePicker1");
    QorDBDatePicker1->SetBounds(330, 622, 150, 24);
    QorDBDatePicker1->SetDateFormat(dfEU);
    QorDBDatePicker1->SetDateSep(dsSlash);
    QorDBDatePicker1->SetCalendarWidth(285);
    QorDBDatePicker1->SetCalendarHeight(200);
    QorDBDatePicker1->SetColor(TColor(0xFF9933));
    // Greyed while the record is not edited, in the full page as in the
    // replies.
    QorDBDatePicker1->SetDisabledAppearance(daGrayed);
    QorDBDatePicker1->SetDataSource(&DataSource1);
    QorDBDatePicker1->SetDataField("MyDate");
    // Messages about what the user typed name each field as its label does.
    NameByLabel(*QorDBAdvEdit1, *IWLabel13);
    NameByLabel(*QorDBAdvEdit2, *IWLabel2);
    NameByLabel(*QorDBAdvSpinEdit1, *IWLabel11);
    NameByLabel(*QorDBDatePicker1, *IWLabel14);

    IWLabel3 = AddLabel(*this, "IWLabel3", "Configuration", 560, 510, true);
    IWLabel8 = AddLabel(*this, "IWLabel8", "Images:", 560, 540);
    cbImages = AddCombo(*this, "cbImages", {"Default", "Custom"}, 0, 660, 538);
    // The only one of the five combo boxes with the plain OnChange; the other four answer through
    // OnAsyncChange.
    cbImages->OnChange = [this](TIWControl& s) { cbImagesChange(s); };
    IWLabel1 = AddLabel(*this, "IWLabel1", "Display:", 560, 568);
    cbDisplay = AddCombo(*this, "cbDisplay", {"All buttons", "Selected buttons"}, 0, 660, 566);
    cbDisplay->OnAsyncChange = [this](TIWControl& s, TStringList& p) { cbDisplayAsyncChange(s, p); };
    IWLabel6 = AddLabel(*this, "IWLabel6", "Button Type:", 560, 596);
    cbButtonType = AddCombo(*this, "cbButtonType", {"Button", "Image"}, 1, 660, 594);
    cbButtonType->OnAsyncChange = [this](TIWControl& s, TStringList& p) { cbButtonTypeAsyncChange(s, p); };
    IWLabel5 = AddLabel(*this, "IWLabel5", "Hints:", 560, 624);
    cbHints = AddCombo(*this, "cbHints", {"Visible", "Hidden"}, 0, 660, 622);
    cbHints->OnAsyncChange = [this](TIWControl& s, TStringList& p) { cbHintsAsyncChange(s, p); };
    IWLabel4 = AddLabel(*this, "IWLabel4", "Orientation:", 560, 652);
    cbOrientation = AddCombo(*this, "cbOrientation", {"Horizontal", "Vertical"}, 0, 660, 650);
    cbOrientation->OnAsyncChange = [this](TIWControl& s, TStringList& p) { cbOrientationAsyncChange(s, p); };

    IWLabel12 = AddLabel(*this, "IWLabel12", "Information", 264, 680, true);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformAsyncNav::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    // The query is closed first because a connection should not be changed under an open data set.
    // DataSet() is ADOQuery1, linked in the constructor, and closing it while it is not open does
    // no harm.
    DataSource1.DataSet()->Close();
    ConnectDemoDatabase(ADOConnection1, kCarsDatabase);
    DataSource1.DataSet()->Open();
    const char* fields[] = {"Brand", "Type", "KW", "MyDate"};
    // Shifted by one because column 0 shows the row number and has no field: Brand goes to column
    // 1, MyDate to column 4.
    for (int i = 0; i < 4; ++i) QorDBAdvWebGrid1->Columns().Items(i + 1)->SetDataField(fields[i]);
    UseCustomImages();
    // Matches the item cbButtonType starts with, index 1, "Image".
    QorDBAsyncNavigator1->SetButtonType(btImage);
}

// Derives the file names from the navigator's own button names, so the files must be named after
// them in lower case: a button called "First" would need first.png and firstd.png. The two custom
// buttons are not part of this loop and keep the pictures given in the constructor.
void TformAsyncNav::UseCustomImages() {
    TIWDBNavImages& images = QorDBAsyncNavigator1->CustomImages();
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        const auto b = static_cast<TNavigateBtn>(i);
        std::string name(TIWDBNavigator::ButtonName(b));
        // tolower is undefined for negative values, and plain char may be signed, hence the detour
        // through unsigned char.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        images.Enabled(b).SetURL("/files/" + name + ".png");
        images.Disabled(b).SetURL("/files/" + name + "d.png");
    }
    QorDBAsyncNavigator1->SetImageWidth(kCustomImageSide);
    QorDBAsyncNavigator1->SetImageHeight(kCustomImageSide);
}

// Has to reset whatever UseCustomImages sets, the two addresses of each button as well as the
// width and height; a setting added there needs its counterpart here.
void TformAsyncNav::UseDefaultImages() {
    TIWDBNavImages& images = QorDBAsyncNavigator1->CustomImages();
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        images.Enabled(static_cast<TNavigateBtn>(i)).SetURL("");
        images.Disabled(static_cast<TNavigateBtn>(i)).SetURL("");
    }
    QorDBAsyncNavigator1->SetImageWidth(kDefaultImageSide);
    QorDBAsyncNavigator1->SetImageHeight(kDefaultImageSide);
}

void TformAsyncNav::cbImagesChange(TIWControl&) {
    if (cbImages->ItemIndex() == 0)
        UseDefaultImages();
    else
        UseCustomImages();
}

// Index 0 shows all buttons, and any other index, also -1 for no choice, shows the reduced set.
// The navigator's bounds stay as they are.
void TformAsyncNav::cbDisplayAsyncChange(TIWControl&, TStringList&) {
    QorDBAsyncNavigator1->SetVisibleButtons(cbDisplay->ItemIndex() == 0 ? kAllNavButtons : kSelectedButtons);
}

// Item "Button" stands for btImageButton and item "Image" for btImage.
void TformAsyncNav::cbButtonTypeAsyncChange(TIWControl&, TStringList&) {
    QorDBAsyncNavigator1->SetButtonType(cbButtonType->ItemIndex() == 0 ? btImageButton : btImage);
}

void TformAsyncNav::cbHintsAsyncChange(TIWControl&, TStringList&) {
    QorDBAsyncNavigator1->SetShowHint(cbHints->ItemIndex() == 0);
}

// Orientation and bounds must change together, since each direction has its own rectangle. The
// horizontal branch uses the constructor's constants and so restores the starting position
// exactly.
void TformAsyncNav::cbOrientationAsyncChange(TIWControl&, TStringList&) {
    TQorDBAsyncNavigator& N = *QorDBAsyncNavigator1;
    if (cbOrientation->ItemIndex() == 0) {
        N.SetOrientation(orHorizontal);
        N.SetBounds(kNavLeft, kNavTop, kNavWidth, kNavHeight);
        return;
    }
    // Stacked, the buttons stand right of the grid and the options, where
    // nothing lies over them.
    N.SetOrientation(orVertical);
    // The height is 12 * 48 = 576 even when fewer buttons are shown, so the bar reaches from 140
    // to 716. Its right edge, 820 + 90 = 910, stays inside the page.
    N.SetBounds(kVerticalNavLeft, kNavTop, kVerticalNavWidth, kNavButtonCount * kVerticalNavRow);
}

void TformAsyncNav::QorDBAsyncNavigator1AsyncInsert(TIWControl&, TStringList&) {
    // The new record is stored at once; the demonstration table's own limit
    // refuses rows past its cap with an error.
    TDataSet& ds = *QorDBAdvWebGrid1->DataSource()->DataSet();
    // The grid's data source is also the navigator's and the edits', so they all move to the new
    // record.
    ds.Insert();
    ds.FieldByName("Brand").SetAsString("");
    try {
        // Only a database error is caught here; an error of another type would leave without the
        // Cancel below.
        ds.Post();
    } catch (const EDatabaseError&) {
        // Nothing of the insert stays: the error's reply shows the record
        // the page showed.
        ds.Cancel();
        // Passes the same exception on after the cleanup, so the caller can still report it. The
        // grid updates below are skipped, as there is no new row to edit.
        throw;
    }
    TQorDBAdvWebGrid& G = *QorDBAdvWebGrid1;
    // The cells are refreshed first so that the grid already shows the new record when its row
    // turns editable. That row is given by its place on the current page, not in the whole table.
    G.AsyncUpdateAllCells();
    G.AsyncSetEditMode(G.GetActiveRowInPage());
}

// Runs inside a callback, so the alert travels in that callback's reply. AlertScript escapes the
// text for the quotes it puts around it. Without a current application nothing is sent.
void TformAsyncNav::QorDBAsyncNavigator1AsyncCustomButtonClick(TIWControl&, TStringList&, int Index) {
    if (TIWApplication* app = WebApplication())
        app->CallBackResponse().AddJavaScriptToExecute(AlertScript("Custom button clicked: " + std::to_string(Index)));
}

// Here the page is sent anew and there is no callback reply to add to, so the script is queued
// among the notes for the pending page.
void TformAsyncNav::QorDBAsyncNavigator1CustomButtonClick(TIWControl&, int Index) {
    if (TIWApplication* app = WebApplication())
        app->PendingPageNotes().scripts.push_back(AlertScript("Custom button clicked: " + std::to_string(Index)));
}

// Makes the form class known to the demo under its own name, as the other pages do.
void AsyncNavInitialization() { RegisterDemoPage("TformAsyncNav", TIWAppFormClass::Of<TformAsyncNav>()); }

}  // namespace qor
