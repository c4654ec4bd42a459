// The grid pages' handlers with values a browser could forge, and the
// mappings the pages keep (countries, detail grids, detail texts).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/Grid.h"
#include "demo/GridAsync.h"
#include "demo/GridDirectEdit.h"
#include "demo/GridSort.h"
#include "demo/GridsInGrid.h"
#include "platform/rtl/Exception.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

// The match is exact: "france" in lower case is as unknown as "Invalid" and gives empty texts.
TEST(GridAsyncPage, CountriesGiveCapitalAndCompany) {
    struct Case {
        const char* country;
        const char* capital;
    };
    const Case cases[] = {{"Belgium", "Brussels"},
                          {"France", "Paris"},
                          {"Germany", "Berlin"},
                          {"Netherlands", "Amsterdam"},
                          {"United Kingdom", "London"},
                          {"", ""},
                          {"Invalid", ""},
                          {"france", ""}};
    for (const Case& c : cases) {
        // Both start with "x", so an unknown country passes only if the function clears them;
        // leaving them untouched would fail.
        std::string capital = "x", company = "x";
        CountryDetails(c.country, capital, company);
        EXPECT_EQ(capital, c.capital) << c.country;
        // The company's wording is not compared, just that it is filled exactly when the capital
        // is.
        EXPECT_EQ(company.empty(), std::string(c.capital).empty()) << c.country;
    }
}

TEST(GridAsyncPage, PostValidationRefusesInvalidAfterTheFirstField) {
    test::TestApp app;
    auto* form = app.CreateForm<TformGridAsync>();
    // Plays the grid's part in the event: allow starts as true and the two outputs are reset, so
    // what the caller sees after a call was set by the handler in that call.
    auto validate = [&](std::initializer_list<std::string> values, bool& editMode, std::string& message) {
        TStringList data;
        for (const std::string& v : values) data.Add(v);
        bool allow = true;
        editMode = false;
        message.clear();
        form->QorAdvWebGrid1AsyncPostValidate(*form->QorAdvWebGrid1, data, allow, editMode, message);
        return allow;
    };
    bool editMode = false;
    std::string message;
    form->SetEditMode();
    // "Invalid" at index 2, the country column, refuses the row, asks to stay in edit mode and
    // leaves the Edit button disabled.
    EXPECT_FALSE(validate({"", "", "Invalid", ""}, editMode, message));
    EXPECT_TRUE(editMode);
    EXPECT_EQ(message, "The selected item is invalid, please select another item.");
    EXPECT_FALSE(form->IWButtonEdit->Enabled());  // still editing
    // "Invalid" at index 0 is accepted, since the first field is not looked at. Acceptance ends
    // the editing, which swaps the two buttons back.
    EXPECT_TRUE(validate({"Invalid", "", "France"}, editMode, message));
    EXPECT_TRUE(form->IWButtonEdit->Enabled());
    EXPECT_FALSE(form->IWButtonPost->Enabled());
    // The country column's choices.
    const TStringList& items = form->QorAdvWebGrid1->Columns().Items(2)->ComboItems();
    ASSERT_EQ(items.Count(), 7);
    EXPECT_EQ(items[0], "");
    EXPECT_EQ(items[6], "Invalid");
}

TEST(GridSortPage, ForgedCellsAndColumnsAreIgnored) {
    test::TestApp app;
    auto* form = app.CreateForm<TformGridSort>();
    TQorAdvWebGrid& g = *form->QorAdvWebGrid1;
    app.InSession([&] {
        // Each pair has one bad index and one usable one, so the row check and the column check
        // are tested separately. The value 1 << 30 lies far beyond any grid here.
        for (auto [row, col] : {std::pair{-1, 1}, {10, 1}, {1 << 30, 1}, {3, -1}, {3, 6}, {3, 1 << 30}}) {
            form->QorAdvWebGrid1CellClick(g, row, col);
            EXPECT_EQ(g.State(), gsBrowse) << row << "," << col;
        }
        for (int col : {-1, 6, 1 << 30}) form->QorAdvWebGrid1ColumnHeaderClick(g, col);
        // Still -1, so no header click chose a sort column.
        EXPECT_EQ(g.SortSettings().Column(), -1);
        // Cells takes the column first and the row second, whereas the cell click handler takes
        // the row first.
        EXPECT_EQ(g.Cells(1, 0), "Peugeot");

        // Row 3 is put into edit, but the active column becomes 5 and not the clicked 2.
        form->QorAdvWebGrid1CellClick(g, 3, 2);
        EXPECT_EQ(g.State(), gsEdit);
        EXPECT_EQ(g.ActiveRow(), 3);
        EXPECT_EQ(g.ActiveColumn(), 5);
        // Ends the edit before the header click, so the sort runs on a grid in browse state.
        g.Post();
        form->QorAdvWebGrid1ColumnHeaderClick(g, 5);
        EXPECT_EQ(g.SortSettings().Column(), 5);
        EXPECT_EQ(g.Cells(5, 0), "9800");  // the cheapest first
    });
}

TEST(GridSortPage, ARefusedDateKeepsItsValueAndTheRestOfTheRowsTyping) {
    test::TestApp app;
    auto* form = app.CreateForm<TformGridSort>();
    TQorAdvWebGrid& g = *form->QorAdvWebGrid1;
    // Puts row 1 into edit, so the state read from the page below carries that row's values.
    app.InSession([&] { form->QorAdvWebGrid1CellClick(g, 1, 2); });
    std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "QORADVWEBGRID1");
    // Values of the edited row start at field 4: 1 car, 2 type, 3 Pk, 4 date.
    ASSERT_GE(state.size(), 10u);
    // A column's value is found at 4 plus its number, so the date of column 4 is at index 8.
    ASSERT_EQ(state[4 + 4], "15/3/2001");
    // Copies taken before the submit, to show later that the refused row left the stored cells
    // alone.
    const std::string car = g.Cells(2, 1), pk = g.Cells(3, 1);
    state[4 + 2] = "Kombi 5";
    state[4 + 3] = "131";
    // Well formed, but February has no 31st day. The alert counts rows from one, so row index 1 is
    // reported as row 2.
    state[4 + 4] = "31/02/2020";
    std::string page = app.Submit("IWBUTTON1", "", {{"QORADVWEBGRID1", test::TestApp::JoinGridState(state)}});
    // (The alert is a script string: its quotes come escaped.) It names the
    // cell by its column's title and row.
    EXPECT_EQ(test::TestApp::AlertOf(page), "Date, row 2: \\'31/02/2020\\' is not a valid date");
    // Nothing of the row is stored; it stays in edit showing what was typed
    // beside the refused date, which keeps its value, also when the page is
    // drawn again.
    EXPECT_EQ(g.Cells(2, 1), car);
    EXPECT_EQ(g.Cells(3, 1), pk);
    EXPECT_EQ(g.Cells(4, 1), "15/3/2001");
    EXPECT_EQ(g.State(), gsEdit);
    // Checks the reply to the submit and a fresh drawing alike, as the typed values must survive
    // more than one rendering.
    for (const std::string& shown : {page, app.RenderPage()}) {
        const std::vector<std::string> again = test::TestApp::GridStateOf(shown, "QORADVWEBGRID1");
        ASSERT_GE(again.size(), 10u);
        EXPECT_EQ(again[4 + 2], "Kombi 5");
        EXPECT_EQ(again[4 + 3], "131");
        EXPECT_EQ(again[4 + 4], "15/3/2001");
        EXPECT_THAT(shown, ::testing::Not(::testing::HasSubstr("value=\"31/02/2020\"")));
    }
    // Corrected, the row is posted.
    state[4 + 4] = "2/3/2004";
    // The state still holds the typed type and Pk, so only the date differs from the refused
    // submit and the whole row can be stored.
    page = app.Submit("IWBUTTON1", "", {{"QORADVWEBGRID1", test::TestApp::JoinGridState(state)}});
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_EQ(g.State(), gsBrowse);
    EXPECT_EQ(g.Cells(2, 1), "Kombi 5");
    EXPECT_EQ(g.Cells(4, 1), "2/3/2004");
    EXPECT_EQ(test::TestApp::GridStateOf(page, "QORADVWEBGRID1").size(), 10u);
}

TEST(GridDirectEditPage, ValuesReadTheChosenRowOnly) {
    test::TestApp app;
    auto* form = app.CreateForm<TformGridDirectEdit>();
    app.InSession([&] {
        // Column 1, row 4: the row that combo index 4, shown as "Row 5", stands for.
        form->QorAdvWebGrid1->SetCells(1, 4, "fifth");
        form->IWComboBox1->SetItemIndex(4);  // "Row 5"
        form->IWButton1Click(*form->IWButton1);
        ASSERT_EQ(form->IWListbox1->Items().Count(), 7);
        // The first entry is the value of column 1, so the list does not begin with column 0.
        EXPECT_EQ(form->IWListbox1->Items()[0], "fifth");
        // No row chosen, or a grid too short: the list stays empty.
        form->IWComboBox1->SetItemIndex(-1);
        // The list holds seven entries from the click before, so the handler has to clear it even
        // when no row is chosen.
        form->IWButton1Click(*form->IWButton1);
        EXPECT_EQ(form->IWListbox1->Items().Count(), 0);
        form->IWComboBox1->SetItemIndex(4);
        // Leaves rows 0 to 2, so the chosen index 4 now points past the end.
        form->QorAdvWebGrid1->SetTotalRows(3);
        form->IWButton1Click(*form->IWButton1);
        EXPECT_EQ(form->IWListbox1->Items().Count(), 0);
    });
}

TEST(GridPage, DeleteRowStopsAtAnEmptyGrid) {
    test::TestApp app;
    auto* form = app.CreateForm<TformGrid>();
    app.InSession([&] {
        // The count must end at exactly zero; a click that went on deleting from an empty grid
        // would show up as a negative one.
        for (int i = 0; i < 35; ++i) form->IWButton7Click(*form->IWButton7);
        EXPECT_EQ(form->QorAdvWebGrid1->TotalRows(), 0);
        // This button's handler has to cope with a grid without rows and add nothing to the list.
        form->IWButton8Click(*form->IWButton8);
        EXPECT_EQ(form->IWListbox1->Items().Count(), 0);
    });
}

TEST(GridsInGridPage, DetailGridsOfTheFirstTwoRowsAndDetailTexts) {
    test::TestApp app;
    app.InSession([&] {
        // Built without its start-up (which loads the file beside the program).
        auto form = std::make_unique<TformGridsInGrid>();
        TQorAdvWebGrid& g = *form->QorAdvWebGrid1;
        // Enough rows for the second page that is used further down.
        g.SetTotalRows(30);
        TQorCustomWebGrid* detail = nullptr;
        form->QorAdvWebGrid1GetDetailGrid(g, 0, detail);
        EXPECT_EQ(detail, form->QorAdvDetailWebGrid1);
        form->QorAdvWebGrid1GetDetailGrid(g, 1, detail);
        EXPECT_EQ(detail, form->QorAdvDetailWebGrid2);
        // detail still points to the second detail grid here, so null shows that the handler
        // clears it for rows without one.
        form->QorAdvWebGrid1GetDetailGrid(g, 2, detail);
        EXPECT_EQ(detail, nullptr);
        std::string text;
        form->QorAdvWebGrid1GetCellDetail(g, 2, 4, text);
        // The text names the row only; the column asked for, 4, does not appear in it.
        EXPECT_EQ(text, "This is the detail for row 2");

        // On the second page row 0 is absolute row 9: no detail grid.
        g.SetPage(1);
        // Set to a real grid on purpose. Were the handler to go by the row on the page, row 0
        // would keep the first detail grid; by the absolute row, 1 * 9 + 0 = 9, it has to become
        // null.
        detail = form->QorAdvDetailWebGrid1;
        form->QorAdvWebGrid1GetDetailGrid(g, 0, detail);
        EXPECT_EQ(detail, nullptr);
        form->QorAdvWebGrid1GetCellDetail(g, 0, 0, text);
        EXPECT_EQ(text, "This is the detail for row 9");
    });
}

TEST(GridsInGridPage, AMissingFileIsAnError) {
    // The test program's folder holds no cars.csv.
    test::TestApp app;
    // Here the form is created through the application, so its start-up runs and the failed
    // opening of the file reaches the caller as an exception.
    EXPECT_THROW(app.CreateForm<TformGridsInGrid>(), EFOpenError);
}

}  // namespace
}  // namespace qor
