#pragma once
// The "Grid" page: a paged string-cell grid with detail rows, check-box
// pictures and client-side events, driven by buttons that set its row,
// cells, edit state and size.
#include <string>

#include "demo/DemoPage.h"
#include "grid/StringGrid.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformGrid : public TIWAppForm {
public:
    TformGrid();

    TQorAdvWebGrid* QorAdvWebGrid1;
    TIWButton* IWButton1;
    TIWButton* IWButton2;
    TIWButton* IWButton3;
    TIWButton* IWButton4;
    TIWButton* IWButton5;
    TIWButton* IWButton6;
    TIWButton* IWButton7;
    TIWButton* IWButton8;
    TIWListbox* IWListbox1;
    TIWLabel* IWLabel1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel2;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
    void IWButton2Click(TIWControl& Sender);
    void IWButton3Click(TIWControl& Sender);
    void IWButton4Click(TIWControl& Sender);
    void IWButton5Click(TIWControl& Sender);
    void IWButton6Click(TIWControl& Sender);
    void IWButton7Click(TIWControl& Sender);
    void IWButton8Click(TIWControl& Sender);
    void QorAdvWebGrid1ImageClick(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex);
    void QorAdvWebGrid1GetCellDetail(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, std::string& AValue);
};

// Unit start-up: registers the page for its menu item.
void GridInitialization();

}  // namespace qor
