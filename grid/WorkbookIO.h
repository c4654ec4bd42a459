#pragma once
// The one place where the web grid and the spreadsheet engine meet: a grid
// exported into a new one-sheet workbook that goes to the browser, and a
// workbook or delimited-text file on the server imported into a grid. The
// grid is reached only through its cell interface, its columns and its
// post-data list; every operation opens, uses and frees its own file object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"
#include "spreadsheet/file/FileInterface.h"

namespace qor {

class TIWApplication;
class TQorCustomWebGrid;

// Settings of the export and import; all eleven are copied by Assign.
class TAWGIOOptions : public TPersistent {
public:
    std::string ClassName() const override { return "TAWGIOOptions"; }
    void Assign(const TPersistent& Source) override;

#define QOR_AWGIO_OPTION(Name, Init)        \
public:                                     \
    bool Name() const { return F##Name; }   \
    void Set##Name(bool v) { F##Name = v; } \
                                            \
private:                                    \
    bool F##Name = Init;

    QOR_AWGIO_OPTION(ImportCellProperties, false)
    QOR_AWGIO_OPTION(ImportFormulas, true)
    QOR_AWGIO_OPTION(ExportCellFormats, true)
    QOR_AWGIO_OPTION(ExportCellProperties, true)
    QOR_AWGIO_OPTION(ExportImages, false)
    QOR_AWGIO_OPTION(ExportReadonlyCellsAsLocked, false)
    QOR_AWGIO_OPTION(ExportWordWrapped, false)
    QOR_AWGIO_OPTION(ExportHTMLTags, true)
    QOR_AWGIO_OPTION(ExportHeader, false)
    QOR_AWGIO_OPTION(UseExcelStandardColorPalette, true)
    QOR_AWGIO_OPTION(ExportHiddenColumns, true)
#undef QOR_AWGIO_OPTION
};

enum TInsertInSheet {
    InsertInSheet_Clear,
    InsertInSheet_OverwriteCells,
    InsertInSheet_InsertRows,
    InsertInSheet_InsertCols,
    InsertInSheet_InsertRowsExceptFirstAndSecond,
    InsertInSheet_InsertColsExceptFirstAndSecond
};

// Grid columns and rows count from 0, sheet columns and rows from 1. Value
// is the cell's text as the grid gives it (UTF-8); formats are the engine's.
using TBrvFormatCellEvent =
    std::function<void(TQorCustomWebGrid& Sender, int GridCol, int GridRow, int XlsCol, int XlsRow,
                       const std::string& Value, std::u16string& DateFormat, std::u16string& TimeFormat)>;
using TBrvFormatCellGenericEvent = std::function<void(TQorCustomWebGrid& Sender, int GridCol, int GridRow, int XlsCol,
                                                      int XlsRow, const std::string& Value, TBrvFormat& Format)>;
class TQorAdvWebGridExcelIO;
// Sender: the component itself.
using TPVNIOProgressEvent =
    std::function<void(TQorAdvWebGridExcelIO& Sender, int SheetNum, int SheetTot, int RowNum, int RowTot)>;
using TExportColumnFormatEvent = std::function<void(TQorCustomWebGrid& Sender, int GridCol, int GridRow, int XlsCol,
                                                    int XlsRow, const std::string& Value, bool& ExportCellAsString)>;

// Cell-text helpers of the export, exposed for their own tests.
// "<BR>" and "<HR>" become CR LF; every tag from "<" to the next ">" goes; a
// "<" without a ">" after it is kept with the rest of the text.
std::string StripHtmlTags(std::string_view Text);
// Character references decoded to the characters a browser shows for them
// (every named reference the HTML standard lists, decimal and hex ones); an
// unknown or malformed one stays as it is.
std::string DecodeHtmlEntities(std::string_view Text);
// The first family of a CSS font-family list, unquoted, at most
// MaxXlsFontNameLength characters.
std::u16string FirstFontFamily(std::string_view FamilyList);
// Longest font name a workbook FONT record holds.
inline constexpr std::size_t MaxXlsFontNameLength = 31;
// Most characters (UTF-16 units) a workbook cell holds; a longer cell text
// refuses the export, naming the cell.
inline constexpr std::size_t MaxXlsCellTextLength = 32767;
// Font size used when a column's font has none (0 or less), in points.
inline constexpr int DefaultXlsFontSize = 10;

class TQorAdvWebGridExcelIO : public TIWComponent {
public:
    TQorAdvWebGridExcelIO();
    ~TQorAdvWebGridExcelIO() override;

    TQorCustomWebGrid* AdvWebGrid() const { return FAdvWebGrid; }
    void SetAdvWebGrid(TQorCustomWebGrid* v) { FAdvWebGrid = v; }
    // Optional: supplies the file objects instead of a plain binary file.
    TExcelAdapter* Adapter() const { return FAdapter; }
    void SetAdapter(TExcelAdapter* v) { FAdapter = v; }
    TAWGIOOptions& Options() { return *FOptions; }
    const TAWGIOOptions& Options() const { return *FOptions; }
    // Copies every setting of the given options into the component's own.
    void SetOptions(const TAWGIOOptions& v) { FOptions->Assign(v); }

    int GridStartCol() const { return FGridStartCol; }
    void SetGridStartCol(int v) { FGridStartCol = v < -1 ? -1 : v; }
    int GridEndCol() const { return FGridEndCol; }
    void SetGridEndCol(int v) { FGridEndCol = v < -1 ? -1 : v; }
    int XlsStartRow() const { return FXlsStartRow; }
    void SetXlsStartRow(int v) { FXlsStartRow = v <= 0 ? 1 : v; }
    int XlsStartCol() const { return FXlsStartCol; }
    void SetXlsStartCol(int v) { FXlsStartCol = v <= 0 ? 1 : v; }
    bool ZoomSaved() const { return FZoomSaved; }
    void SetZoomSaved(bool v) { FZoomSaved = v; }
    int Zoom() const { return FZoom; }
    void SetZoom(int v) { FZoom = v < 10 ? 10 : (v > 400 ? 400 : v); }
    const std::u16string& DateFormat() const { return FDateFormat; }
    void SetDateFormat(std::u16string v) { FDateFormat = std::move(v); }
    const std::u16string& TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(std::u16string v) { FTimeFormat = std::move(v); }

    TBrvFormatCellEvent OnDateTimeFormat;
    TBrvFormatCellGenericEvent OnCellFormat;
    TPVNIOProgressEvent OnProgress;
    TExportColumnFormatEvent OnExportColumnFormat;

    // Names of the sheets of the last file imported or listed.
    int SheetNamesCount() const { return static_cast<int>(FSheetNames.size()); }
    const std::vector<std::u16string>& SheetNames() const { return FSheetNames; }

    // A grid or adapter being removed is forgotten.
    void Notification(const TIWComponent* AComponent);
    void Notification(const TExcelAdapter* AAdapter);

    // Writes the grid into a new workbook saved as FileName in the session's
    // cache folder (only the name's last part is used, so the file stays in
    // that folder; an earlier file of that name is replaced) and, with a
    // session, makes it the reply to the current request. Answers the path.
    // Without a session the current request's session gives the folder.
    // SheetPos and InsertInSheet are accepted and not used. A cell's
    // character references are written as the characters they show; a number
    // with more digits than the sheet's numbers keep is written as its text;
    // a cell text longer than MaxXlsCellTextLength refuses the export,
    // naming the cell, before any file is written.
    std::string XLSExport(const std::string& FileName, TIWApplication* WebApplication,
                          std::u16string_view SheetName = {}, int SheetPos = -1, int SelectSheet = 1,
                          TInsertInSheet InsertInSheet = InsertInSheet_Clear);
    // The file is read whole before the grid changes: a file that cannot be
    // read raises the engine's error and leaves the grid as it was. ".csv"
    // files are split at the list separator, ".txt" files at tabs. A date or
    // time cell shows as its number format and the settings write it.
    void XLSImport(const std::string& FileName);
    // SheetNumber counts from 1; 0 or less means the first sheet.
    void XLSImport(const std::string& FileName, int SheetNumber);
    // The sheet of that name, case ignored.
    void XLSImport(const std::string& FileName, std::u16string_view SheetName);
    void LoadSheetNames(const std::string& FileName);

private:
    struct TColumnRange {
        int First = 0;
        int End = 0;
    };
    TColumnRange ColumnRange() const;
    std::unique_ptr<TExcelFile> TakeFile();
    void OpenByExtension(TExcelFile& File, const std::string& FileName);
    void ImportTextFile(TExcelFile& File, const std::string& FileName, char16_t Delim);
    void ReadSheetNames(TExcelFile& File, std::u16string_view SheetName, int& SheetNumber);
    void DoImport(const std::string& FileName, int SheetNumber, std::u16string_view SheetName);
    void ExportGridToSheet(TExcelFile& File);
    void ImportSheetToGrid(TExcelFile& File);

    TQorCustomWebGrid* FAdvWebGrid = nullptr;
    TExcelAdapter* FAdapter = nullptr;
    std::vector<std::u16string> FSheetNames;
    int FGridStartCol = -1;
    int FGridEndCol = -1;
    int FXlsStartCol = 1;
    int FXlsStartRow = 1;
    bool FZoomSaved = true;
    int FZoom = 100;
    int FWorkSheet = 0;
    int FWorkSheetNum = 0;
    std::u16string FDateFormat;
    std::u16string FTimeFormat;
    std::unique_ptr<TAWGIOOptions> FOptions;
};

}  // namespace qor
