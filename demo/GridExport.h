#pragma once
// The "Grid Export" page: a grid of sample cars with a picture per row and
// an "Export" button that sends the grid to the browser as a workbook.
#include "demo/DemoPage.h"
#include "grid/StringGrid.h"
#include "grid/WorkbookIO.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWImageList.h"

namespace qor {

class TformGridExport : public TIWAppForm {
public:
    TformGridExport();

    TQorAdvWebGrid* QorAdvWebGrid1;
    TIWLabel* IWLabel1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TQorAdvWebGridExcelIO* QorAdvWebGridExcelIO1;
    TIWButton* IWButtonExport;
    TImageList* ImageList1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButtonExportClick(TIWControl& Sender);
    void QorAdvWebGridExcelIO1CellFormat(TQorCustomWebGrid& Sender, int GridCol, int GridRow, int XlsCol, int XlsRow,
                                         const std::string& Value, TBrvFormat& Format);
    // The make and model are text even where they read as a number ("206").
    void QorAdvWebGridExcelIO1ExportColumnFormat(TQorCustomWebGrid& Sender, int GridCol, int GridRow, int XlsCol,
                                                 int XlsRow, const std::string& Value, bool& ExportCellAsString);
};

void GridExportInitialization();

}  // namespace qor
