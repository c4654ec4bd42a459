#pragma once
// The "GridsInGrid" page: a grid loaded from "cars.csv" beside the program,
// whose first two rows open detail grids of their own.
#include <string>

#include "controls/input/SmallControls.h"
#include "demo/DemoPage.h"
#include "grid/StringGrid.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

// The delimited text the page loads, in the program's folder.
inline constexpr const char* kCarsFileName = "cars.csv";

class TformGridsInGrid : public TIWAppForm {
public:
    TformGridsInGrid();

    TIWButton* IWButton1;
    TIWButton* IWButton2;
    TIWButton* IWButton3;
    TIWLabel* IWLabel1;
    TQorAdvWebGrid* QorAdvWebGrid1;
    TIWButton* IWButton4;
    TIWListbox* IWListbox1;
    TIWListbox* IWListbox2;
    TIWLabel* IWLabel2;
    TQorClientCode* QorClientCode1;
    TQorAdvDetailWebGrid* QorAdvDetailWebGrid1;
    TQorAdvDetailWebGrid* QorAdvDetailWebGrid2;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void QorAdvWebGrid1GetDetailGrid(TQorCustomWebGrid& Sender, int RowIndex, TQorCustomWebGrid*& AGrid);
    void QorAdvWebGrid1GetCellDetail(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, std::string& AValue);
    void QorAdvWebGrid1AfterGotoLink(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex);
    void IWButton1Click(TIWControl& Sender);
    void IWButton2Click(TIWControl& Sender);
    void IWButton3Click(TIWControl& Sender);
    void IWButton4Click(TIWControl& Sender);

private:
    void ListDetail(TQorAdvDetailWebGrid& Grid, TIWListbox& List);
};

void GridsInGridInitialization();

}  // namespace qor
