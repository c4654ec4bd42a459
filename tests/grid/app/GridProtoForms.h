/*
 * Builds a page with four grids and two buttons entirely in the form's constructor, so that a
 * browser can drive the different ways a grid sends events to the server. One shared helper fills
 * the grids with values that can be worked out from the row number, and each grid then gets its
 * own ID and is switched to one way of paging or editing. The handlers capture the form and share
 * a single piece of state, the status caption. A later event overwrites that caption, so a test
 * has to read it before it triggers the next one.
 */
#pragma once
// The page of the grid protocol's browser test: grids that page by full
// submit and by callback, sort by header click, select rows, edit cells in
// place and edit whole rows with validation. Handlers write what they saw
// into the status label.
#include <string>

#include "grid/StringGrid.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"

namespace qor::test {

class TGridProtoForm : public TIWAppForm {
public:
    TIWLabel* Status;
    TIWButton* SubmitButton;
    TIWButton* EchoButton;    // a callback of another control
    TQorAdvWebGrid* Pager;    // full submits
    TQorAdvWebGrid* APager;   // callbacks
    TQorAdvWebGrid* Editor;   // in-place editing
    TQorAdvWebGrid* RowEdit;  // row editing with validation

    // Replaces the whole caption; a handler that wants to keep the earlier text has to pass it in
    // again.
    void Say(const std::string& s) { Status->SetCaption(s); }

    // Appends the columns without clearing what the grid has, and sets the row total before it
    // writes any cell. Column 1 falls from 100 as the rows rise, so sorting it reverses them;
    // column 2 repeats every seven rows, so sorting it meets equal values. Row 8, for example,
    // reads r8, 92 and 1.5.
    static void Fill(TQorAdvWebGrid& g, int cols, int rows) {
        for (int c = 0; c < cols; ++c) {
            auto* col = g.Columns().AddDefault();
            col->SetTitle("Col " + std::to_string(c));
            col->SetWidth(90);
        }
        g.SetTotalRows(rows);
        for (int r = 0; r < rows; ++r) {
            g.SetCells(0, r, "r" + std::to_string(r));
            // The two checks allow a grid of fewer than three columns; a fourth or later column
            // would get a title but no cells.
            if (cols > 1) g.SetCells(1, r, std::to_string(100 - r));
            if (cols > 2) g.SetCells(2, r, std::to_string(r % 7) + ".5");
        }
    }

    TGridProtoForm() {
        SetTitle("Grid protocol");
        Status = CreateComponent<TIWLabel>("Status");
        Status->SetBounds(10, 10, 600, 20);
        Status->SetCaption("ready");
        SubmitButton = CreateComponent<TIWButton>("SubmitButton");
        SubmitButton->SetBounds(620, 10, 80, 24);
        SubmitButton->SetCaption("Submit");
        SubmitButton->OnClick = [this](TIWControl&) { Say("submitted"); };
        EchoButton = CreateComponent<TIWButton>("EchoButton");
        EchoButton->SetBounds(710, 10, 80, 24);
        EchoButton->SetCaption("Echo");
        EchoButton->OnAsyncClick = [this](TIWControl&, TStringList&) { Say("echo"); };

        Pager = CreateComponent<TQorAdvWebGrid>("Pager");
        Pager->SetID(1);
        Pager->SetBounds(10, 40, 400, 260);
        Fill(*Pager, 3, 30);
        // Thirty rows at five to a page make six pages.
        Pager->SetRowCount(5);
        Pager->Controller().SetIndicatorType(itPageNr);
        Pager->Controller().SetPager(cpPrevNextFirstLast);
        Pager->Controller().SetShowFind(true);
        Pager->SetShowFooter(true);
        // Unsorted, the first page holds 100 down to 96 in this column, which add up to 490.
        Pager->Columns()[1].SetFooterType(ftPageSum);

        APager = CreateComponent<TQorAdvWebGrid>("APager");
        APager->SetID(2);
        APager->SetBounds(420, 40, 400, 260);
        Fill(*APager, 3, 30);
        APager->SetRowCount(5);
        APager->Controller().SetIndicatorType(itPageNr);
        APager->SetAsyncPaging(true);
        APager->SetAsyncSorting(true);
        APager->SortSettings().SetShow(true);
        APager->SetMouseSelect(msRowCheck);
        APager->OnAsyncRowSelect = [this](TQorCustomWebGrid&, TStringList&, int row, bool checked) {
            Say("select " + std::to_string(row) + " " + (checked ? "on" : "off"));
        };
        APager->OnAsyncColumnHeaderClick = [this](TQorCustomWebGrid&, TStringList&, int c) {
            Say("header " + std::to_string(c));
        };
        APager->SetOnAsyncSortClick([this](TQorCustomWebGrid&, TStringList&, int c) {
            // Keeps the old caption in front. When the header handler has run first for column 1,
            // the label reads "header 1, sort 1", which shows that both ran and in which order.
            Say(Status->Caption() + ", sort " + std::to_string(c));
        });

        Editor = CreateComponent<TQorAdvWebGrid>("Editor");
        Editor->SetID(3);
        Editor->SetBounds(10, 320, 400, 260);
        Fill(*Editor, 3, 6);
        Editor->SetRowCount(6);
        Editor->SetMouseSelect(msEdit);
        Editor->Columns()[0].SetEditor(edEdit);
        Editor->Columns()[1].SetEditor(edEditNumeric);
        Editor->Columns()[2].SetEditor(edEditFloat);
        Editor->OnDirectEditUpdate = [this](TQorCustomWebGrid&, int c, int r, std::string& v, bool&) {
            // The column comes before the row, so 42 typed into column 1 of row 2 gives "edit
            // 1,2=42". The value and the flag are passed by reference, but the handler changes
            // neither.
            Say("edit " + std::to_string(c) + "," + std::to_string(r) + "=" + v);
        };

        RowEdit = CreateComponent<TQorAdvWebGrid>("RowEdit");
        RowEdit->SetID(4);
        RowEdit->SetBounds(420, 320, 500, 260);
        Fill(*RowEdit, 3, 6);
        RowEdit->SetRowCount(6);
        // Added after Fill, so this column comes behind the data columns and gets no cell values.
        auto* buttons = RowEdit->Columns().AddDefault();
        buttons->SetColumnType(ctDataButton);
        buttons->SetWidth(60);
        RowEdit->Columns()[0].SetEditor(edEdit);
        RowEdit->Columns()[1].SetEditor(edEditNumeric);
        RowEdit->Columns()[1].SetRequiredMsg("Column 1 is required");
        RowEdit->SetAsyncEdit(true);
        RowEdit->OnAsyncEdit = [this](TQorCustomWebGrid&, TStringList&) { Say("row edit"); };
        RowEdit->OnAsyncPostValidate = [](TQorCustomWebGrid&, TStringList& data, bool& allow, bool& editMode,
                                          std::string& message) {
            // The count is checked first because the list may be empty. A refusal also sets
            // editMode, and its message holds quotes and a closing script tag, so it reaches the
            // user unchanged only if it is escaped on the way.
            if (data.Count() > 0 && data[0] == "bad") {
                allow = false;
                editMode = true;
                message = "\"bad\" is not allowed </script>";
            }
        };
        RowEdit->OnAsyncPost = [this](TQorCustomWebGrid& g, TStringList&) {
            // Reads column 0 of row 1 whichever row was posted, so a test has to edit row 1 to see
            // its own text here. The cast is valid because this grid was created as a
            // TQorAdvWebGrid.
            Say("posted " + static_cast<TQorAdvWebGrid&>(g).Cells(0, 1));
        };
    }
};

}  // namespace qor::test
