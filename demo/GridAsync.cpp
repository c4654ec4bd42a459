/*
 * Runs a grid whose editing, paging and sorting go through asynchronous callbacks, with the Edit,
 * Post and Cancel buttons kept in step with the grid's state. An edit may start from the page's
 * button or from the grid; both paths record the row in FEditedRow and switch the buttons. A
 * successful post ends in PostData, which looks up the stored country and fills in the two
 * dependent cells. Validation can refuse the post and keep the row open. Column positions are
 * fixed by the constructor's table and relied on by the other methods.
 */
#include "demo/GridAsync.h"

#include "demo/GridDemo.h"

namespace qor {

// The match is exact and case-sensitive, so "France" gives Paris and Seine Aviation while "france"
// gives two empty strings. The results are cleared before the search, so no old text survives a
// miss; for the same reason Country must not refer to the same string as Capital or Company.
void CountryDetails(const std::string& Country, std::string& Capital, std::string& Company) {
    struct TCountry {
        const char* Name;
        const char* Capital;
        const char* Airline;
    };
    static constexpr TCountry kCountries[] = {
        {"Belgium", "Brussels", "Brabant Airways"},     {"France", "Paris", "Seine Aviation"},
        {"Germany", "Berlin", "Rheinland Air"},         {"Netherlands", "Amsterdam", "Polder Airlines"},
        {"United Kingdom", "London", "Thames Airways"},
    };
    Capital.clear();
    Company.clear();
    for (const TCountry& c : kCountries)
        if (Country == c.Name) {
            Capital = c.Capital;
            Company = c.Airline;
        }
}

TformGridAsync::TformGridAsync() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(264, 110, 300, 24);
    IWLabel2->Font().SetSize(14);
    IWLabel2->Font().SetBold(true);
    IWLabel2->SetCaption("QVO Grid Async");

    QorAdvWebGrid1 = CreateComponent<TQorAdvWebGrid>("QorAdvWebGrid1");
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    G.SetBounds(264, 200, 660, 260);
    ApplyDemoGridSettings(G);
    G.SetRowCount(5);
    G.SetTotalRows(25);
    G.SetDefaultRowHeight(30);
    G.SetMouseSelect(msNone);
    G.SetSelectColor(clHighlight);
    G.SetShowFooter(true);
    G.SortSettings().SetShow(true);
    G.SortSettings().SetColumn(-1);
    G.SetAsyncEdit(true);
    G.SetAsyncPaging(true);
    G.SetAsyncSorting(true);
    G.SetAsyncActiveRowMove(false);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetCaption("FlightPlan ");
    ctl.SetPosition(cpTop);
    ctl.SetPager(cpPrevNextFirstLast);
    ctl.SetPagerType(cptImage);
    ctl.SetIndicatorType(itPageNr);
    LoadDemoPicture(ctl.ImgFirst(), TDemoPicture::First);
    LoadDemoPicture(ctl.ImgPrev(), TDemoPicture::Prev);
    LoadDemoPicture(ctl.ImgNext(), TDemoPicture::Next);
    LoadDemoPicture(ctl.ImgLast(), TDemoPicture::Last);

    struct TColumnSpec {
        const char* Title;
        TQorColumnType Type;
        TQorColumnEditor Editor;
        int Width;
    };
    // Position in this table is the column number: 2 country, 3 capital, 4 company, 5 name, 6
    // date. CountryCol, PostData and the presets depend on it. Capital and company have no editor
    // because PostData fills them.
    const TColumnSpec specs[] = {
        {"", ctRowNumber, edNone, 35},         {"", ctDataButton, edNone, 75},     {"Country", ctNormal, edCombo, 125},
        {"Capital", ctNormal, edNone, 125},    {"Company", ctNormal, edNone, 128}, {"Name", ctNormal, edEdit, 128},
        {"Date", ctNormal, edDatePicker, 128},
    };
    for (const TColumnSpec& s : specs) {
        TQorAdvWebGridColumn* c = G.Columns().AddDefault();
        c->SetTitle(s.Title);
        c->SetColumnType(s.Type);
        c->SetEditor(s.Editor);
        c->SetWidth(s.Width);
        c->SetAlignment(taCenter);
        c->SetColumnHeaderAlignment(taCenter);
    }
    G.OnAsyncEdit = [this](TQorCustomWebGrid& S, TStringList& P) { QorAdvWebGrid1AsyncEdit(S, P); };
    G.OnAsyncPost = [this](TQorCustomWebGrid& S, TStringList& P) { QorAdvWebGrid1AsyncPost(S, P); };
    G.OnAsyncCancel = [this](TQorCustomWebGrid& S, TStringList& P) { QorAdvWebGrid1AsyncCancel(S, P); };
    G.OnAsyncPostValidate = [this](TQorCustomWebGrid& S, TStringList& D, bool& A, bool& E, std::string& M) {
        QorAdvWebGrid1AsyncPostValidate(S, D, A, E, M);
    };
    // A page move ends the row's edit: the buttons offer Edit again.
    auto browse = [this](TQorCustomWebGrid&, TStringList&) { SetBrowseMode(); };
    G.OnAsyncNextPage = browse;
    G.OnAsyncPrevPage = browse;
    G.OnAsyncFirstPage = browse;
    G.OnAsyncLastPage = browse;
    // The go-to-page event passes an extra int, so it cannot share the browse lambda.
    G.OnAsyncGotoPage = [this](TQorCustomWebGrid&, TStringList&, int) { SetBrowseMode(); };

    IWText1 = CreateComponent<TIWText>("IWText1");
    IWText1->SetBounds(264, 140, 660, 50);
    IWText1->SetWantReturns(true);
    IWText1->Lines().Add("This demo shows the use of Async editing, sorting and paging in the AdvWebGrid.");
    IWText1->Lines().Add(
        "The Capital and Company columns are automatically completed when a value is selected in the Country "
        "column.");

    const char* captions[] = {"Presets", "Edit", "Post", "Cancel"};
    const char* names[] = {"IWButtonPresets", "IWButtonEdit", "IWButtonPost", "IWButtonCancel"};
    // The four arrays are matched by position; each entry here is the address of a member pointer
    // that the loop fills.
    TIWButton** buttons[] = {&IWButtonPresets, &IWButtonEdit, &IWButtonPost, &IWButtonCancel};
    void (TformGridAsync::*handlers[])(TIWControl&, TStringList&) = {
        &TformGridAsync::IWButtonPresetsAsyncClick, &TformGridAsync::IWButtonEditAsyncClick,
        &TformGridAsync::IWButtonPostAsyncClick, &TformGridAsync::IWButtonCancelAsyncClick};
    for (int i = 0; i < 4; ++i) {
        TIWButton* b = CreateComponent<TIWButton>(names[i]);
        b->SetBounds(264 + i * 90, 480, 85, 25);
        b->SetCaption(captions[i]);
        b->OnAsyncClick = [this, h = handlers[i]](TIWControl& s, TStringList& p) { (this->*h)(s, p); };
        *buttons[i] = b;
    }
    // Must follow the loop, since it uses three of the button pointers set there.
    SetBrowseMode();

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformGridAsync::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
    CountryCol = 2;
    // Relies on the constructor having added the columns; the combo list belongs to the country
    // column.
    TStringList& items = QorAdvWebGrid1->Columns().Items(CountryCol)->ComboItems();
    items.Clear();
    // The empty entry lets a country be removed, which empties capital and company on posting.
    // "Invalid" is there to be refused by QorAdvWebGrid1AsyncPostValidate.
    for (const char* country : {"", "Belgium", "France", "Germany", "Netherlands", "United Kingdom", "Invalid"})
        items.Add(country);
}

// Changes the buttons only. FEditedRow is left alone on purpose: PostData calls this first and
// still needs the row afterwards.
void TformGridAsync::SetBrowseMode() {
    IWButtonEdit->SetEnabled(true);
    IWButtonPost->SetEnabled(false);
    IWButtonCancel->SetEnabled(false);
}

void TformGridAsync::SetEditMode() {
    IWButtonEdit->SetEnabled(false);
    IWButtonPost->SetEnabled(true);
    IWButtonCancel->SetEnabled(true);
}

// Reads the country back from the grid, so it has to run after the post has stored the edited
// value. Running it twice for the same row does no harm, as it writes the same two values again.
void TformGridAsync::PostData() {
    SetBrowseMode();
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    // A row that is gone (or was never chosen) gets nothing.
    if (FEditedRow < 0 || FEditedRow >= G.TotalRows()) return;
    // With 25 rows, only 0 to 24 get past the test above. A country without an entry leaves both
    // strings empty, and so blanks the two cells.
    std::string capital, company;
    CountryDetails(G.Cells(CountryCol, FEditedRow), capital, company);
    G.AsyncSetCell(3, FEditedRow, capital);
    G.AsyncSetCell(4, FEditedRow, company);
}

void TformGridAsync::IWButtonPresetsAsyncClick(TIWControl&, TStringList&) {
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    const char* row0[] = {"United Kingdom", "London", "Thames Airways", "Oliver", "14/11/2007"};
    const char* row1[] = {"Germany", "Berlin", "Rheinland Air", "Lena", "19/11/2007"};
    // The arrays start at the country, so column c takes entry c - 2: column 2 gets entry 0 and
    // column 6 gets entry 4. The dates are day first with slashes, in line with
    // ApplyDemoGridSettings.
    for (int c = 2; c <= 6; ++c) G.AsyncSetCell(c, 0, row0[c - 2]);
    for (int c = 2; c <= 6; ++c) G.AsyncSetCell(c, 1, row1[c - 2]);
}

void TformGridAsync::IWButtonEditAsyncClick(TIWControl&, TStringList&) {
    SetEditMode();
    // The second row of the page shown; kept as an absolute row, so that the
    // post completes the row that was edited on any page.
    QorAdvWebGrid1->AsyncSetEditMode(1);
    // Read after the call above, so that it is the row just put into edit. On the third page, at
    // five rows a page, page row 1 is row 2 * 5 + 1 = 11.
    FEditedRow = QorAdvWebGrid1->ActiveRow();
}

// There are three outcomes: a successful post completes the row, a failed one with the grid in
// browse state resets the buttons, and a refused one with the row still in edit leaves Post and
// Cancel enabled for another try.
void TformGridAsync::IWButtonPostAsyncClick(TIWControl&, TStringList&) {
    if (QorAdvWebGrid1->AsyncDoPost())
        PostData();
    else if (QorAdvWebGrid1->State() == gsBrowse)
        SetBrowseMode();  // no edit to post (the grid has said so)
}

void TformGridAsync::IWButtonCancelAsyncClick(TIWControl&, TStringList&) {
    SetBrowseMode();
    QorAdvWebGrid1->AsyncDoCancel();
}

// Covers edits started in the grid itself. Without the row recorded here, PostData would complete
// the row of an earlier edit, or none.
void TformGridAsync::QorAdvWebGrid1AsyncEdit(TQorCustomWebGrid&, TStringList&) {
    FEditedRow = QorAdvWebGrid1->ActiveRow();
    SetEditMode();
}

void TformGridAsync::QorAdvWebGrid1AsyncPost(TQorCustomWebGrid&, TStringList&) { PostData(); }

void TformGridAsync::QorAdvWebGrid1AsyncCancel(TQorCustomWebGrid&, TStringList&) { SetBrowseMode(); }

// The PostData parameter hides the method of that name inside this body. Refusing takes both
// flags: Allow stops the post, and EditMode keeps the row open so the visitor can pick another
// item.
void TformGridAsync::QorAdvWebGrid1AsyncPostValidate(TQorCustomWebGrid&, TStringList& PostData, bool& Allow,
                                                     bool& EditMode, std::string& AlertMessage) {
    if (PostData.IndexOf("Invalid") > 0) {
        Allow = false;
        EditMode = true;
        AlertMessage = "The selected item is invalid, please select another item.";
    }
    // Tested after the refusal above, which sets EditMode and so keeps the buttons in their edit
    // state.
    if (!EditMode) SetBrowseMode();
}

void GridAsyncInitialization() { RegisterDemoPage("TformGridAsync", TIWAppFormClass::Of<TformGridAsync>()); }

}  // namespace qor
