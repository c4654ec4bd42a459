#pragma once
// The "Grid Sort" page: ten sample cars sorted by a click on a column
// header, edited from a cell click or the "Edit" button.
#include "demo/DemoPage.h"
#include "grid/StringGrid.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformGridSort : public TIWAppForm {
public:
    TformGridSort();

    TQorAdvWebGrid* QorAdvWebGrid1;
    TIWButton* IWButton1;
    TIWButton* IWButton2;
    TIWLabel* IWLabel1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
    void IWButton2Click(TIWControl& Sender);
    void QorAdvWebGrid1CellClick(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex);
    void QorAdvWebGrid1ColumnHeaderClick(TQorCustomWebGrid& Sender, int ColumnIndex);
};

void GridSortInitialization();

}  // namespace qor
