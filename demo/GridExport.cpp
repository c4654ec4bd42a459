/*
 * Fills a grid with sample cars and random badge pictures and exports it as an Excel workbook. The
 * constructor draws the badges into an image list, sets up the columns and ties the export
 * component to the grid; the create event then loads the cells. A click on "Export" starts the
 * export, and the component's two events adjust single cells by their grid column. The column
 * constants, the order in which columns are added and the cell numbers in the create event must
 * therefore agree.
 */
#include "demo/GridExport.h"

#include <random>
#include <string>

#include "demo/GridDemo.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/web/IWApplication.h"

namespace qor {

namespace {

constexpr int kTotalRows = 20;
// These column numbers follow the order of the AddDefault calls in the constructor: picture 0,
// "Car" 1, "Type" 2, "Pk" 3, "Date" 4, "Price" 5. Moving a column means changing them as well, or
// the export events act on the wrong cells.
constexpr int kPriceColumn = 5;
constexpr int kCarColumn = 1;
constexpr int kTypeColumn = 2;
// Must equal the number of badges added to ImageList1, since it bounds the random picture numbers.
constexpr int kPictureCount = 3;
constexpr int kPictureSide = 16;

struct TCar {
    const char* Make;
    const char* Model;
    int Power;
    const char* Date;
    int Price;
};
// Dates are written day first, as in "15/3/2001", to match the European dates of the shared grid
// settings.
constexpr TCar kCars[] = {
    {"Peugeot", "406 Break", 110, "1/8/2000", 21500},
    {"Volvo", "V70", 140, "15/3/2001", 31200},
    {"Fiat", "Punto", 60, "3/11/1999", 9800},
    {"Renault", "Megane", 95, "22/6/2002", 17400},
    {"Opel", "Astra", 100, "9/1/2003", 18900},
    {"Skoda", "Octavia", 90, "30/9/2001", 16300},
    {"Citroen", "Xsara Picasso", 115, "25/12/2000", 20700},
    {"Volvo", "S40", 122, "5/5/1998", 14900},
    {"Fiat", "Stilo", 80, "27/2/2004", 15600},
    {"Peugeot", "206", 75, "18/10/2002", 45000},
};

// A small car badge: a coloured disc on a transparent square.
TRasterImage CarBadge(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    TRasterImage img(kPictureSide, kPictureSide);
    // The centre lies between pixels: (16 - 1) / 2 = 7.5, which keeps the disc symmetric on an
    // even side.
    const double c = (kPictureSide - 1) / 2.0;
    for (int y = 0; y < kPictureSide; ++y)
        for (int x = 0; x < kPictureSide; ++x) {
            const double dx = x - c, dy = y - c;
            // Compares squared distances, so no root is needed. The limit is 56.25: pixel (1, 7)
            // gives 42.25 + 0.25 = 42.5 and is coloured, while (0, 7) gives 56.5 and is left as
            // the new image had it. The outermost pixels on each side thus stay uncoloured.
            if (dx * dx + dy * dy > c * c) continue;
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    return img;
}

}  // namespace

TformGridExport::TformGridExport() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    // The list is created with the same side length as the badges, and before the grid, which
    // takes the pointer in SetImages.
    ImageList1 = CreateComponent<TImageList>("ImageList1", kPictureSide, kPictureSide);
    ImageList1->Add(CarBadge(0xD0, 0x20, 0x20));
    ImageList1->Add(CarBadge(0x20, 0x80, 0x20));
    ImageList1->Add(CarBadge(0x20, 0x40, 0xD0));

    QorAdvWebGrid1 = CreateComponent<TQorAdvWebGrid>("QorAdvWebGrid1");
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    G.SetBounds(264, 144, 620, 400);
    ApplyDemoGridSettings(G);
    G.SetRowCount(10);
    G.SetTotalRows(kTotalRows);
    G.SetDefaultRowHeight(22);
    G.SetAutoEdit(false);
    G.SetMouseSelect(msNone);
    G.SetSelectColor(clRed);
    G.SetShowFooter(true);
    G.SortSettings().SetShow(false);
    G.SetImages(ImageList1);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetPosition(cpTop);
    ctl.SetCaption("&nbsp;<b>DreamCars</b>");
    ctl.SetPager(cpPageList);
    ctl.SetPagerType(cptImage);
    ctl.SetMaxPages(10);
    ctl.SetIndicatorType(itNone);

    TQorAdvWebGridColumns& cols = G.Columns();
    // The variable c is reused for one column after another, so each group of settings applies to
    // the column added last.
    TQorAdvWebGridColumn* c = cols.AddDefault();
    c->SetColumnType(ctDataImage);
    c->SetWidth(40);
    c = cols.AddDefault();
    c->SetTitle("Car");
    c->SetWidth(120);
    c->SetEditor(edCombo);
    for (const char* make : {"Citroen", "Fiat", "Opel", "Peugeot", "Renault", "Skoda", "Volvo"})
        c->ComboItems().Add(make);
    c = cols.AddDefault();
    c->SetTitle("Type");
    c->SetEditor(edMemo);
    c = cols.AddDefault();
    c->SetTitle("Pk");
    c->SetWidth(64);
    c->SetEditor(edEditNumeric);
    c = cols.AddDefault();
    c->SetTitle("Date");
    c->SetEditor(edDatePicker);
    c->SetTitleRowSpan(true);
    c->SetDetailTemplate("Detail");
    c->SetDetailSpan(2);
    c->SetSortFormat(sfDate);
    c = cols.AddDefault();
    c->SetTitle("Price");
    c->SetEditor(edEditNumeric);
    c->SetSortFormat(sfNumeric);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 300, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("QVO Grid Export");

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    QorAdvWebGridExcelIO1 = CreateComponent<TQorAdvWebGridExcelIO>("QorAdvWebGridExcelIO1");
    TQorAdvWebGridExcelIO& X = *QorAdvWebGridExcelIO1;
    X.SetAdvWebGrid(QorAdvWebGrid1);
    X.Options().SetExportImages(true);
    X.Options().SetExportHeader(true);
    // Column 0 holds the pictures, so the export has to start there for them to be included.
    X.SetGridStartCol(0);
    X.OnCellFormat = [this](TQorCustomWebGrid& S, int GC, int GR, int XC, int XR, const std::string& V, TBrvFormat& F) {
        QorAdvWebGridExcelIO1CellFormat(S, GC, GR, XC, XR, V, F);
    };
    X.OnExportColumnFormat = [this](TQorCustomWebGrid& S, int GC, int GR, int XC, int XR, const std::string& V,
                                    bool& AsString) {
        QorAdvWebGridExcelIO1ExportColumnFormat(S, GC, GR, XC, XR, V, AsString);
    };

    IWButtonExport = CreateComponent<TIWButton>("IWButtonExport");
    IWButtonExport->SetBounds(264, 560, 90, 25);
    IWButtonExport->SetCaption("Export");
    IWButtonExport->OnClick = [this](TIWControl& s) { IWButtonExportClick(s); };
    // The reply is a file, not a page: the page lock must not stay on.
    IWButtonExport->ScriptEvents().HookEvent("onClick", "ReleaseLock();\nGActivateLock=false;\nreturn true;");

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// Every row gets a picture number, but only the first ten get car data, because kCars has ten
// entries and the grid has twenty rows. Rows 10 to 19 show a picture and otherwise empty cells.
void TformGridExport::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    std::mt19937 random(std::random_device{}());
    // Both bounds are inclusive, so the results are 0, 1 or 2, the positions of the three badges
    // in the image list.
    std::uniform_int_distribution<int> picture(0, kPictureCount - 1);
    for (int i = 0; i < G.TotalRows(); ++i) G.SetCells(0, i, std::to_string(picture(random)));
    for (int r = 0; r < static_cast<int>(std::size(kCars)); ++r) {
        const TCar& car = kCars[r];
        G.SetCells(1, r, car.Make);
        G.SetCells(2, r, car.Model);
        G.SetCells(3, r, std::to_string(car.Power));
        G.SetCells(4, r, car.Date);
        G.SetCells(5, r, std::to_string(car.Price));
    }
}

void TformGridExport::IWButtonExportClick(TIWControl&) {
    QorAdvWebGridExcelIO1->XLSExport("QVOGridExport.xls", WebApplication(), u"", -1, 1, InsertInSheet_Clear);
}

// Changes the number format of the price column only; other cells keep the format passed in. A
// numeric 21500 is shown as "$ 21,500".
void TformGridExport::QorAdvWebGridExcelIO1CellFormat(TQorCustomWebGrid&, int GridCol, int, int, int,
                                                      const std::string&, TBrvFormat& Format) {
    if (GridCol == kPriceColumn) Format.Format = u"$ #,##0";
}

// For the remaining columns the flag is left as the exporter passed it in.
void TformGridExport::QorAdvWebGridExcelIO1ExportColumnFormat(TQorCustomWebGrid&, int GridCol, int, int, int,
                                                              const std::string&, bool& ExportCellAsString) {
    if (GridCol == kCarColumn || GridCol == kTypeColumn) ExportCellAsString = true;
}

void GridExportInitialization() { RegisterDemoPage("TformGridExport", TIWAppFormClass::Of<TformGridExport>()); }

}  // namespace qor
