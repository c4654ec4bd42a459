/*
 * Builds a page of two grids in the form's constructor from fixed data, so each new form starts
 * with the same contents. In the first grid a cell's text names its own row and column, which
 * shows at once whether paging picked the right rows. The second takes its columns from a table,
 * and the order of that table fixes the column numbers used by the later settings, the formula and
 * the cell values. Some texts hold quotes and markup on purpose, to show how the grid writes them
 * into the page.
 */
#pragma once
// The page of the grid rendering tests: a string grid of 30 rows shown five
// at a time with page-list buttons, and a grid that shows most column types,
// editors, comments, footers and scrolling. Shared by the in-process tests
// and the browser test's server.
#include <string>

#include "grid/StringGrid.h"
#include "platform/web/IWAppForm.h"

namespace qor::test {

class TGridRenderForm : public TIWAppForm {
public:
    TQorAdvWebGrid* Paged;
    TQorAdvWebGrid* Kinds;

    TGridRenderForm() {
        SetTitle("Grid rendering");
        SetBounds(0, 0, 1200, 900);

        Paged = CreateComponent<TQorAdvWebGrid>("Paged");
        Paged->SetID(1);
        Paged->SetBounds(10, 10, 400, 260);
        // Clearing first makes the new columns start at index 0, whatever the grid begins with.
        Paged->Columns().Clear();
        for (int c = 0; c < 3; ++c) {
            auto* col = Paged->Columns().AddDefault();
            col->SetTitle("Col " + std::to_string(c));
            col->SetWidth(100);
        }
        Paged->SetTotalRows(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 3; ++c) Paged->SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
        Paged->SetRowCount(5);
        Paged->Controller().SetPager(cpPageList);
        Paged->Controller().SetPagerType(cptButton);
        Paged->Controller().SetMaxPages(5);
        Paged->Controller().SetIndicatorType(itPageNr);
        Paged->Controller().SetIndicatorFormat("%d of %d");
        Paged->Controller().SetPosition(cpBottom);
        Paged->OnGetCellComment = [](TQorCustomWebGrid&, int r, int c, std::string& text, TColor& color) {
            // The handler receives the row before the column, the reverse of SetCells. Only one
            // cell gets a note, and its quotes, ampersand and tags have to be escaped to show as
            // written.
            if (c == 1 && r == 1) {
                text = "A note with \"quotes\" & <b>tags</b>";
                color = 0x0000FF;
            }
        };

        Kinds = CreateComponent<TQorAdvWebGrid>("Kinds");
        Kinds->SetID(2);
        Kinds->SetBounds(10, 300, 1100, 400);
        Kinds->Columns().Clear();
        struct Spec {
            const char* title;
            TQorColumnType type;
            TQorColumnEditor editor;
        };
        // The position in this list is the column index: Name is 1, Done 2, Qty 5, Twice 6 and
        // Flag 7. An entry inserted in the middle shifts the settings, the formula and the cells
        // below.
        const Spec specs[] = {
            {"Number", ctRowNumber, edNone},  {"Name", ctNormal, edEdit},      {"Done", ctProgress, edNone},
            {"Site", ctURL, edNone},          {"Pick", ctCheckbox, edNone},    {"Qty", ctDynEdit, edNone},
            {"Twice", ctDynText, edNone},     {"Flag", ctDynCheckBox, edNone}, {"Rows", ctDataButton, edNone},
            {"When", ctNormal, edDatePicker}, {"Steps", ctNormal, edSpinEdit}, {"Secret", ctPassword, edNone},
        };
        for (const Spec& s : specs) {
            auto* col = Kinds->Columns().AddDefault();
            col->SetTitle(s.title);
            col->SetColumnType(s.type);
            col->SetEditor(s.editor);
            col->SetWidth(90);
        }
        Kinds->Columns()[1].SetShowHint(true);
        Kinds->Columns()[1].SetFilter(true);
        // As comma text this makes two entries; the quotes only delimit the second, whose tags are
        // part of its text.
        Kinds->Columns()[1].FilterList().SetCommaText("All,\"<b>bold</b>\"");
        Kinds->Columns()[5].SetDefaultDynEdit("0");
        Kinds->Columns()[5].SetFooterType(ftDynSum);
        // Column 5 is Qty, which holds the row number. Row 3 therefore gives 6, and over the eight
        // rows the sums are 28 for Qty and 56 here.
        Kinds->Columns()[6].SetFormula("C5 * 2");
        Kinds->Columns()[6].SetFooterType(ftDynSum);
        Kinds->Columns()[7].SetDefaultDynEdit("0");
        Kinds->Columns()[2].SetFooterType(ftPageAvg);
        Kinds->SetShowFooter(true);
        Kinds->SetAutoHTMLAdapt(true);
        Kinds->SetHoverColor(0xE0E0E0);
        Kinds->SortSettings().SetShow(true);
        Kinds->Scroll().SetStyle(scAuto);
        Kinds->RowHeader().SetShow(true);
        Kinds->SetTotalRows(8);
        Kinds->SetRowCount(8);
        for (int r = 0; r < 8; ++r) {
            // Row 0 holds an image tag whose error handler sets window.typed, so a script can tell
            // whether the cell's text became live markup.
            Kinds->SetCells(1, r, r == 0 ? "<img src=x onerror=window.typed=1>" : "name " + std::to_string(r));
            // Runs from 0 to 140 with an average of 70, so the last two rows pass 100 in a
            // progress column.
            Kinds->SetCells(2, r, std::to_string(r * 20));
            // Odd rows give an address without a scheme, even rows a complete one.
            Kinds->SetCells(3, r, r % 2 ? "example.org/" + std::to_string(r) : "https://example.org/");
            Kinds->SetCells(5, r, std::to_string(r));
            // The first number stays between 1 and 8, so the text is a valid date whether the day
            // or the month is read first.
            Kinds->SetCells(9, r, std::to_string(r + 1) + "/4/2012");
            Kinds->SetCells(10, r, std::to_string(r));
            Kinds->SetCells(11, r, "pw" + std::to_string(r));
        }
        Kinds->SetAlwaysEdit(true);
    }
};

}  // namespace qor::test
