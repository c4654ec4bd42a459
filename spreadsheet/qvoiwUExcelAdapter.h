/*
 * Declares an abstract contract for spreadsheet files and a small factory base, so that calling
 * code stays independent of the file format behind it. TExcelFile has no data and no code of its
 * own beyond its destructor; an implementation keeps the open workbook and the current sheet as
 * its state. TExcelAdapter makes such objects through GetWorkbook and stores the search folder. A
 * caller obtains a file, opens, loads or creates a workbook, picks a sheet, and then works with
 * cells, rows, pictures and comments. The cell calls carry no sheet number, so their result
 * depends on the sheet picked before them.
 */
#pragma once
// The abstract spreadsheet-file interface the grid's export and import and
// the delimited-text import are written against, and the component base
// that hands out such file objects. Sheets, rows and columns count from 1.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Variant.h"
#include "spreadsheet/qvoiwUEscherRecords.h"
#include "spreadsheet/qvoiwUXlsFormat.h"
#include "spreadsheet/qvoiwUXlsHyperLink.h"
#include "spreadsheet/qvoiwUXlsRowColEntries.h"
#include "spreadsheet/qvoiwUXlsWorkbookGlobals.h"

namespace qor {

// Declared ahead because the two callback types below take a TExcelFile reference, and Save inside
// the class takes those callback types in turn.
class TExcelFile;

// (Sender, FileFormat, in-out Filename) and (Sender, FileFormat, in-out
// OutStream).
using TOnGetFileNameEvent = std::function<void(TExcelFile& Sender, std::int32_t FileFormat, std::string& Filename)>;
using TOnGetOutStreamEvent =
    std::function<void(TExcelFile& Sender, std::int32_t FileFormat, TStream*& OutStream)>;

// The methods are pure virtual, so a concrete file class has to override the whole set before it
// can be instantiated. Adding a method or changing a signature here therefore breaks the build of
// the implementations until they follow.
class TExcelFile {
public:
    // Virtual because GetWorkbook hands files out as unique_ptr<TExcelFile>, which deletes through
    // the base. It calls neither CloseFile nor Disconnect, so an implementation releases what it
    // holds in its own destructor.
    virtual ~TExcelFile() = default;

    // Life cycle.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void OpenFile(const std::string& FileName) = 0;
    // The signature has no folder argument. The folder to look in first is stored in
    // TExcelAdapter, so an implementation needs its own way to that value.
    virtual void OpenFileAndSearch(const std::string& FileName) = 0;
    virtual void NewFile(std::int32_t SheetCount) = 0;
    // The stream arrives by reference: there is no null case to handle, and the signature passes
    // no ownership to the file.
    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void CloseFile() = 0;
    // The callbacks can redirect the output for a given FileFormat: one may rewrite the name in
    // place, the other may set the stream pointer. A std::function can be empty, and calling an
    // empty one throws std::bad_function_call, so an implementation tests it first. DataStream is
    // a raw pointer and can be null.
    virtual void Save(bool AutoClose, const std::string& FileName, const TOnGetFileNameEvent& OnGetFileName,
                      const TOnGetOutStreamEvent& OnGetOutStream, TStream* DataStream) = 0;

    // Sheets.
    virtual void InsertAndCopySheets(std::int32_t CopyFrom, std::int32_t InsertBefore, std::int32_t SheetCount) = 0;
    virtual void ClearSheet() = 0;
    // The argument is a number of sheets, not a sheet position: 3 asks for three sheets, not for
    // sheet 3. Where the deletion starts has to come from the state of the file object.
    virtual void DeleteSheet(std::int32_t aSheetCount) = 0;
    virtual std::int32_t SheetCount() = 0;
    // With three sheets the numbers are 1, 2 and 3, so a loop over them runs up to and including
    // SheetCount().
    virtual void SelectSheet(std::int32_t SheetNo) = 0;
    virtual std::int32_t ActiveSheet() = 0;
    virtual void SetActiveSheet(std::int32_t Value) = 0;
    virtual std::u16string ActiveSheetName() = 0;
    // The text is a view that belongs to the caller, so an implementation copies what it keeps
    // before it returns.
    virtual void SetActiveSheetName(std::u16string_view Value) = 0;
    virtual TXlsSheetVisible ActiveSheetVisible() = 0;
    virtual void SetActiveSheetVisible(TXlsSheetVisible Value) = 0;
    virtual bool IsWorksheet(std::int32_t index) = 0;

    // Cells.
    virtual Variant GetCellValue(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual void SetCellValue(std::int32_t aRow, std::int32_t aCol, const Variant& Value) = 0;
    // The X forms exchange a TXlsCellValue where the plain forms exchange a Variant; the
    // coordinates are the same.
    virtual TXlsCellValue GetCellValueX(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual void SetCellValueX(std::int32_t aRow, std::int32_t aCol, const TXlsCellValue& Value) = 0;
    // The second argument of this group is an offset, not a column number as in GetCellValue. Both
    // are plain integers, so the compiler does not catch one passed for the other.
    virtual Variant GetCellData(std::int32_t aRow, std::int32_t aColOffset) = 0;
    virtual TXlsCellValue GetCellDataX(std::int32_t aRow, std::int32_t aColOffset) = 0;
    virtual void AssignCellData(std::int32_t aRow, std::int32_t aColOffset, const Variant& Value) = 0;
    virtual void AssignCellDataX(std::int32_t aRow, std::int32_t aColOffset, const TXlsCellValue& Value) = 0;
    // Value and text runs come back together through the two references. AssignCellValueX2 takes
    // the same pair, so what was read here can be handed straight on to another cell.
    virtual void GetCellValueX2(std::int32_t aRow, std::int32_t aCol, TXlsCellValue& v, TRTFRunList& RTFRuns) = 0;
    virtual void AssignCellValueX2(std::int32_t aRow, std::int32_t aCol, const TXlsCellValue& Value,
                                   const TRTFRunList& RTFRuns) = 0;
    virtual std::u16string GetCellFormula(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual void SetCellFormula(std::int32_t aRow, std::int32_t aCol, const std::u16string& Formula) = 0;
    // Carries a value next to the formula text, for which SetCellFormula has no parameter.
    virtual void SetCellFormulaX(std::int32_t aRow, std::int32_t aCol, const std::u16string& Formula,
                                 const Variant& Value) = 0;
    virtual void SetCellString(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text,
                               std::u16string_view DateFormat, std::u16string_view TimeFormat) = 0;
    // Differs from the overload above by the format in the middle. A derived class that overrides
    // one of the two hides the other for calls made through the derived type, so both are
    // overridden together.
    virtual void SetCellString(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text,
                               const TBrvFormat& Fm, std::u16string_view DateFormat,
                               std::u16string_view TimeFormat) = 0;
    virtual std::int32_t GetCellFormat(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual void SetCellFormat(std::int32_t aRow, std::int32_t aCol, std::int32_t Value) = 0;
    virtual std::int32_t MaxRow() = 0;
    virtual std::int32_t MaxCol() = 0;
    virtual bool IsEmptyRow(std::int32_t aRow) = 0;
    virtual std::int32_t CellCount(std::int32_t aRow) = 0;
    // ColByIndex goes from an index to a column and ColIndex from a column to an index. Index and
    // column are both plain integers, so mixing them up compiles.
    virtual std::int32_t ColByIndex(std::int32_t Row, std::int32_t ColIndex) = 0;
    virtual std::int32_t ColIndexCount(std::int32_t Row) = 0;
    virtual std::int32_t ColIndex(std::int32_t Row, std::int32_t Col) = 0;
    virtual void SetBounds(std::int32_t aRangePos) = 0;
    virtual std::int32_t GetFirstColumn() = 0;

    // Rows and columns.
    virtual std::int32_t GetColumnWidth(std::int32_t aCol) = 0;
    virtual std::int32_t GetColumnWidthHiddenIsZero(std::int32_t aCol) = 0;
    virtual void SetColumnWidth(std::int32_t aCol, std::int32_t Value) = 0;
    virtual std::int32_t GetRowHeight(std::int32_t aRow) = 0;
    virtual std::int32_t GetRowHeightHiddenIsZero(std::int32_t aRow) = 0;
    virtual void SetRowHeight(std::int32_t aRow, std::int32_t Value) = 0;
    virtual bool GetColumnHidden(std::int32_t aCol) = 0;
    virtual void SetColumnHidden(std::int32_t aCol, bool Value) = 0;
    virtual bool GetRowHidden(std::int32_t aRow) = 0;
    virtual void SetRowHidden(std::int32_t aRow, bool Value) = 0;
    virtual std::int32_t GetColumnFormat(std::int32_t aCol) = 0;
    virtual void SetColumnFormat(std::int32_t aCol, std::int32_t Value) = 0;
    virtual std::int32_t GetRowFormat(std::int32_t aRow) = 0;
    virtual void SetRowFormat(std::int32_t aRow, std::int32_t Value) = 0;
    virtual std::int32_t DefaultColWidth() = 0;
    virtual std::int32_t DefaultRowHeight() = 0;
    virtual bool GetAutoRowHeight(std::int32_t aRow) = 0;
    virtual void SetAutoRowHeight(std::int32_t aRow, bool Value) = 0;
    // TNoteList::InsertAndCopyRows takes its arguments in the same order but counts rows from 0.
    // An implementation that passes them on subtracts 1 from the three row numbers and leaves
    // aCount alone: row 5 here is row 4 there.
    virtual void InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                   std::int32_t aCount, bool OnlyFormulas) = 0;
    virtual void InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol,
                                   std::int32_t aCount, bool OnlyFormulas) = 0;
    virtual void DeleteRows(std::int32_t aRow, std::int32_t aCount) = 0;
    virtual void DeleteCols(std::int32_t aCol, std::int32_t aCount) = 0;
    virtual void DeleteMarkedRows(std::u16string_view Mark) = 0;
    virtual void MakePageBreaks(std::u16string_view Mark) = 0;

    // Merged cells, page breaks, hyperlinks.
    virtual void MergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow,
                            std::int32_t LastCol) = 0;
    virtual void UnMergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow,
                              std::int32_t LastCol) = 0;
    virtual TXlsCellRange CellMergedBounds(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual TXlsCellRange CellMergedList(std::int32_t index) = 0;
    virtual std::int32_t CellMergedListCount() = 0;
    virtual void InsertHPageBreak(std::int32_t Row) = 0;
    virtual void InsertVPageBreak(std::int32_t Col) = 0;
    virtual void DeleteHPageBreak(std::int32_t Row) = 0;
    virtual void DeleteVPageBreak(std::int32_t Col) = 0;
    virtual bool HasHPageBreak(std::int32_t Row) = 0;
    virtual bool HasVPageBreak(std::int32_t Col) = 0;
    virtual std::int32_t HyperLinkCount() = 0;
    // The link is returned by value, so a change to it takes effect through SetHyperLink. Its
    // cells are read and set separately under the same index.
    virtual THyperLink GetHyperLink(std::int32_t HyperLinkIndex) = 0;
    virtual void SetHyperLink(std::int32_t HyperLinkIndex, const THyperLink& value) = 0;
    virtual TXlsCellRange GetHyperLinkCellRange(std::int32_t HyperLinkIndex) = 0;
    virtual void SetHyperLinkCellRange(std::int32_t HyperLinkIndex, const TXlsCellRange& CellRange) = 0;
    virtual void AddHyperLink(const TXlsCellRange& CellRange, const THyperLink& value) = 0;
    virtual void DeleteHyperLink(std::int32_t HyperLinkIndex) = 0;

    // Formats, fonts, palette, names, options.
    virtual std::int32_t AddFormat(const TBrvFormat& Fmt) = 0;
    virtual std::int32_t FormatListCount() = 0;
    // Returns a copy, and the interface has no call that replaces a list entry: a modified format
    // goes back in through AddFormat, which returns a number. Fonts work the same way with
    // AddFont.
    virtual TBrvFormat GetFormatList(std::int32_t index) = 0;
    virtual std::int32_t AddFont(const TBrvFont& Fmt) = 0;
    virtual std::int32_t FontListCount() = 0;
    virtual TBrvFont GetFontList(std::int32_t index) = 0;
    virtual std::uint32_t GetColorPalette(std::int32_t index) = 0;
    // Unlike formats and fonts, a palette entry is overwritten in place. GetUsedPaletteColors
    // tells beforehand which positions are in use.
    virtual void SetColorPalette(std::int32_t index, std::uint32_t Value) = 0;
    virtual std::int32_t GetExcelNameCount() = 0;
    virtual std::u16string GetRangeName(std::int32_t index) = 0;
    virtual void AddRange(const TXlsNamedRange& NamedRange) = 0;
    virtual bool Options1904Dates() = 0;
    virtual void SetOptions1904Dates(bool Value) = 0;
    virtual bool ShowGridLines() = 0;
    virtual void SetShowGridLines(bool Value) = 0;
    virtual bool CanOptimizeRead() = 0;
    // One flag per palette position: whether a cell format or font uses it.
    virtual std::vector<bool> GetUsedPaletteColors() = 0;
    // A request to index comments before reading them.
    virtual void ParseComments() = 0;
    // Block writing: the binary file writes each value at once.
    virtual void PrepareBlockData(std::int32_t R1, std::int32_t C1, std::int32_t R2, std::int32_t C2) = 0;
    // Callers keep the order PrepareBlockData, AssignBlockData for the cells, PasteBlockData,
    // because an implementation is free to hold the values back until the last call.
    virtual void AssignBlockData(std::int32_t Row, std::int32_t Col, const Variant& v) = 0;
    virtual void PasteBlockData() = 0;

    // Pictures of the active sheet. aPos counts from 0 within the pictures
    // anchored in row Row, or within the sheet when Row is 0 or less; Index
    // counts from 0. The cells of TImageProperties count from 1.
    virtual void BeginSheet() = 0;
    virtual void EndSheet(std::int32_t RowOffset) = 0;
    // A loop over pictures passes the same Row here and to the accesses that follow: position 0 of
    // row 7 and position 0 of the whole sheet can be different pictures. A count of 3 gives
    // positions 0 to 2.
    virtual std::int32_t GetPicturesCount(std::int32_t Row) = 0;
    virtual std::u16string GetPictureName(std::int32_t Row, std::int32_t aPos) = 0;
    virtual void AssignPicture(std::int32_t Row, std::int32_t aPos, const std::vector<std::uint8_t>& Pic,
                               TXlsImgTypes PicType) = 0;
    // Replaces the image data and the placement in one call; AssignPictureProperties below changes
    // the placement without new data.
    virtual void AssignPicture(std::int32_t Row, std::int32_t aPos, const std::vector<std::uint8_t>& Pic,
                               TXlsImgTypes PicType, const TImageProperties& Props, TBrvAnchorType Anchor) = 0;
    virtual void AssignPictureProperties(std::int32_t Row, std::int32_t aPos, const TImageProperties& Props,
                                         TBrvAnchorType Anchor) = 0;
    // Copies the picture into Pic when given; the anchor's cells count from 1.
    virtual void GetPicture(std::int32_t Row, std::int32_t aPos, TStream* Pic, TXlsImgTypes& PicType,
                            TClientAnchor& Anchor) = 0;
    // Index has no row beside it, so a position counted within one row does not fit here.
    virtual void DeleteImage(std::int32_t Index) = 0;
    virtual void ClearImage(std::int32_t Index) = 0;
    virtual void AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType,
                          const TImageProperties& Properties, TBrvAnchorType Anchor) = 0;

    // Comments of the active sheet; aPos counts from 0 within the row. An
    // empty text deletes the comment.
    virtual std::int32_t GetCommentsCount(std::int32_t Row) = 0;
    virtual std::u16string GetComment(std::int32_t Row, std::int32_t aPos) = 0;
    // Links the two ways to address a comment. If the sole comment of a row is in column 8, its
    // aPos is 0, this returns 8, and GetCellComment takes that 8.
    virtual std::int32_t GetCommentColumn(std::int32_t Row, std::int32_t aPos) = 0;
    // As an empty text deletes, later comments of the row move down one position. A loop that
    // clears a row runs from the last position to 0.
    virtual void AssignComment(std::int32_t Row, std::int32_t aPos, const std::u16string& Comment) = 0;
    virtual std::u16string GetCellComment(std::int32_t Row, std::int32_t Col) = 0;
    virtual void SetCellComment(std::int32_t Row, std::int32_t Col, const std::u16string& Value,
                                const TImageProperties& Properties) = 0;
};

// The component that hands out file objects; BasePathToOpen is the folder
// OpenFileAndSearch looks in first.
class TExcelAdapter {
public:
    virtual ~TExcelAdapter() = default;
    // The reference shows later changes made by SetBasePathToOpen and ends with the adapter; a
    // caller that needs a lasting value copies it.
    const std::string& BasePathToOpen() const { return FBasePathToOpen; }
    // Takes the string by value and moves it in, so a temporary costs no copy. The path is stored
    // as given, with no check that the folder exists.
    void SetBasePathToOpen(std::string v) { FBasePathToOpen = std::move(v); }
    // The caller owns the returned file, and the adapter base keeps no pointer to it.
    virtual std::unique_ptr<TExcelFile> GetWorkbook() = 0;

private:
    std::string FBasePathToOpen;
};

}  // namespace qor
