#pragma once
// The engine's message texts and the small routines every layer shares:
// message formatting, column letters, file lookup, invariant number parsing
// and text helpers.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"  // conversions at the engine's boundary
#include "spreadsheet/records/RecordBytes.h"

namespace qor {

class Variant;
struct TXlsCellRange;

// ---- Message texts (English, used as they stand; %s/%d/%x are filled by
// FormatMessage before raising) ----

// Container and records
inline constexpr char ErrFileInvalid[] = "The file \"%s\" is invalid";
inline constexpr char ErrExcelInvalid[] = "Error reading Excel records. File invalid";
// A message raised while a named file's records were read, with the file.
inline constexpr char ErrInFile[] = "%s (file \"%s\")";
inline constexpr char ErrInvalidOleStreamOperation[] = "Invalid OLE Stream operation on stream: \"%s\"";
inline constexpr char ErrEofReached[] = "End of stream reached with %d bytes left to read";
inline constexpr char ErrCantReadProperties[] = "Brivant can't read the properties of this file.";
inline constexpr char ErrInvalidRecordId[] = "Record with ID 0x%x is invalid";
inline constexpr char ErrReadingRecord[] = "Error reading record";
inline constexpr char ErrMoreThanOneContinue[] = "Trying to add more than one CONTINUE record to the same record";
inline constexpr char ErrTooManyEntries[] = "Too many entries for this kind of record (%d out of a maximum of %d)";
inline constexpr char ErrNotImplementedRecord[] = "This file has a not implemented kind of record: %s";
inline constexpr char ErrSectionNotLoaded[] = "A section of the workbook is not loaded";
inline constexpr char ErrFileIsPasswordProtected[] = "File is password protected";
inline constexpr char ErrInvalidVersion[] = "Template file is saved with an invalid Excel version";

// Strings and cells
inline constexpr char ErrInvalidStrLenLength[] = "StrLenLength should be 1 or 2";
inline constexpr char ErrInvalidStringRecord[] = "Invalid String record";
inline constexpr char ErrSSTEndsBeforeString[] =
    "The shared string table is damaged: its SST record and CONTINUE records end before string index %d (of %d "
    "declared); the text cell at row %d, column %d uses string index %d";
inline constexpr char ErrSSTBreaksWithinString[] =
    "The shared string table is damaged: its SST record and CONTINUE records break off within string index %d (of %d "
    "declared); the text cell at row %d, column %d uses string index %d";
inline constexpr char ErrStringExpected[] = "String expected";
inline constexpr char ErrCellTextTooLong[] =
    "The text for row %d, column %d has %d characters; a cell holds at most %d";
inline constexpr char ErrInvalidCellErrorCode[] = "Invalid cell error code: \"%s\"";
inline constexpr char ErrInvalidCellValue[] = "Invalid cell value: \"%s\"";
inline constexpr char ErrDupRow[] = "Duplicated ROW record";
inline constexpr char ErrMissingRow[] = "Missing ROW Record for row %d";
inline constexpr char ErrInvalidRow[] = "Invalid Row (%d)";
inline constexpr char ErrInvalidCol[] = "Invalid Column (%d)";
inline constexpr char ErrBadCopyRows[] = "Ivalid arguments to call InsertAndCopyRows";
inline constexpr char ErrCellsLeaveSheetRows[] =
    "Cells would leave the sheet: row %d would move to row %d, past the last row (%d)";
inline constexpr char ErrCellsLeaveSheetCols[] =
    "Cells would leave the sheet: column %d would move to column %d, past the last column (%d)";
inline constexpr char ErrTooManyPageBreaks[] = "Too many manual Page breaks for this sheet";
inline constexpr char ErrPartOfArray[] = "Can't insert, delete or copy part of the array formula in %s";
inline constexpr char ErrCellOfArray[] = "Can't change part of the array formula in %s";
inline constexpr char ErrShrFmlaNotFound[] = "Can't find Shared Formula";
inline constexpr char ErrInvalidCondFmt[] = "Invalid conditional format record";

// Sheets and names
inline constexpr char TxtSheet[] = "Sheet";
inline constexpr char ErrInvalidSheet[] = "Invalid sheet: %s";
inline constexpr char ErrInvalidSheetNo[] = "Sheet number \"%d\" invalid. Must be between %d and %d";
inline constexpr char ErrDuplicatedSheetName[] = "Sheet name already exists: %s";
inline constexpr char ErrInvalidSheetName[] = "Invalid sheet name: \"%s\"";
inline constexpr char ErrInvalidNamedRange[] = "Invalid named range: \"%s\"";
inline constexpr char ErrNoSheetVisible[] = "To save this file, you must select a visible sheet";
inline constexpr char ErrNoVisibleSheets[] = "There are not visible sheets on the file";
inline constexpr char ErrCantDeleteSheetWithMacros[] = "Can't delete a sheet on a file containing macros";
inline constexpr char ErrIndexOutBounds[] = "The index \"%d\" of the property \"%s\" is not in the range %d-%d";

// Formulas
inline constexpr char ErrUnexpectedId[] = "Unexpected Identifier: \"%s\" on formula \"%s\"";
inline constexpr char ErrFunctionNotFound[] = "Function not found: \"%s\" on formula \"%s\"";
inline constexpr char ErrInvalidNumberOfParams[] =
    "Invalid number of parameters to function \"%s\": Expected %d and found %d";
inline constexpr char ErrFormulaCantBeEvaluated[] = "Formula can't be evaluated: \"%s\"";
inline constexpr char ErrFormulaStart[] = "Formula must start with \"=\": \"%s\"";
inline constexpr char ErrUnexpectedEof[] = "Unexpected end of formula: \"%s\"";
inline constexpr char ErrUnexpectedChar[] = "Unexpected char \"%s\" at pos %d on formula: \"%s\"";
inline constexpr char ErrUnterminatedString[] = "Unterminated string on formula: \"%s\"";
inline constexpr char ErrMissingParenthesis[] = "Missing closing parentheses on formula: \"%s\"";
inline constexpr char ErrFormulaTooLong[] = "Formula too long: \"%s\"";
inline constexpr char ErrBadToken[] = "Error reading formula, Token Id: 0x%2x is not supported";
inline constexpr char ErrBadFormula[] = "Formula at Row %d, column %d is not supported. Token Id: 0x%2x";
inline constexpr char ErrBadName[] = "Error in Worksheet name: \"%s\". Token Id: 0x%2x";
inline constexpr char ErrBadNameSheet[] = "The defined name \"%s\" names sheet %d, which the file does not have";
inline constexpr char ErrBadCondFmt[] = "Bad Conditional format. Token Id: 0x%2x";
inline constexpr char ErrBadValidation[] = "Bad data validation. Token Id: 0x%2x";
inline constexpr char ErrBadChartFormula[] = "Error in Chart formula. Token Id: 0x%2x";
inline constexpr char ErrStringStackEmpty[] = "String Stack is empty";
inline constexpr char ErrWhiteSpaceStackEmpty[] = "WhiteSpace Stack is empty";

// Drawings
inline constexpr char ErrEscherNotLoaded[] = "Escher record is not fully loaded";
inline constexpr char ErrLoadingEscher[] = "Error loading Escher record";
inline constexpr char ErrBStoreDuplicated[] = "Error loading Escher record. Duplicated BStore";
inline constexpr char ErrDgDuplicated[] = "Error loading Escher record. Duplicated Dg";
inline constexpr char ErrDggDuplicated[] = "Error loading Escher record. Duplicated Dgg";
inline constexpr char ErrSolverDuplicated[] = "Error loading Escher record. Duplicated Solver container";
inline constexpr char ErrProcessingEscher[] = "Error processing Escher record";
inline constexpr char ErrUnsupportedDrawing[] = "The file has an usupported drawing record";
inline constexpr char ErrNoteWithoutBox[] = "The note of cell %s has no comment box";
inline constexpr char ErrNoteSharesId[] = "The note of cell %s shares its object id %d with the note of cell %s";
inline constexpr char ErrCantCopyOleObjects[] = "Can't copy OLE objects embedded on a sheet";
inline constexpr char ErrWmfInvalid[] = "Wmf file is invalid";

// Files and components
inline constexpr char ErrNoOpenFile[] = "There is no open file";
inline constexpr char ErrCantFindFile[] = "Can't find the file \"%s\"";
inline constexpr char ErrCantWriteToFile[] = "Can't write to file \"%s\". Check it is not in use by another user";
inline constexpr char ErrInternal[] = "Brivant: Logical Error";
inline constexpr char ErrNoAdapter[] = "There is no Pelvano assigned to this component";

// Values (engine text)
inline constexpr char16_t TxtTrue[] = u"TRUE";
inline constexpr char16_t TxtFalse[] = u"FALSE";
inline constexpr char16_t TxtWorkbookStream[] = u"Workbook";
// The workbook stream's name in older files.
inline constexpr char16_t TxtOlderWorkbookStream[] = u"Book";
// Error literals of cell values
inline constexpr char16_t ErrcNull[] = u"#NULL!";
inline constexpr char16_t ErrcDiv0[] = u"#DIV/0!";
inline constexpr char16_t ErrcValue[] = u"#VALUE!";
inline constexpr char16_t ErrcRef[] = u"#REF!";
inline constexpr char16_t ErrcName[] = u"#NAME?";
inline constexpr char16_t ErrcNum[] = u"#NUM!";
inline constexpr char16_t ErrcNA[] = u"#N/A";

// ---- Message formatting ----

// One argument of FormatMessage: a number or a text.
class TMessageArg {
public:
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    TMessageArg(T value) : isText_(false), number_(static_cast<std::int64_t>(value)) {}
    TMessageArg(const char* text) : text_(text ? text : "") {}
    TMessageArg(std::string_view text) : text_(text) {}
    TMessageArg(const std::string& text) : text_(text) {}
    TMessageArg(std::u16string_view text);
    TMessageArg(const std::u16string& text) : TMessageArg(std::u16string_view(text)) {}
    TMessageArg(const char16_t* text) : TMessageArg(std::u16string_view(text ? text : u"")) {}

    bool IsText() const { return isText_; }
    std::int64_t Number() const { return number_; }
    const std::string& Text() const { return text_; }

private:
    bool isText_ = true;
    std::int64_t number_ = 0;
    std::string text_;
};

// Fills %s, %d, %x (with an optional width, e.g. %2x) and %% from the
// arguments in order. A missing or mistyped argument shows as "?" rather than
// reading beyond the list.
std::string FormatMessageList(std::string_view format, std::initializer_list<TMessageArg> args);
template <typename... A>
std::string FormatMessage(std::string_view format, const A&... args) {
    return FormatMessageList(format, {TMessageArg(args)...});
}
// Raises EExcelException with the formatted text.
template <typename... A>
[[noreturn]] void RaiseExcel(std::string_view format, const A&... args) {
    throw EExcelException(FormatMessageList(format, {TMessageArg(args)...}));
}

// ---- Utilities ----

// Letters of a column counted from 1: 1 -> "A", 26 -> "Z", 27 -> "AA",
// 256 -> "IV". Values below 1 give an empty text.
std::u16string ColumnIndexToLetters(std::int32_t column);

// True when the path is rooted: a drive ("C:"), a leading back slash or a
// leading slash.
bool HasDriveOrRoot(std::string_view path);
// Finds a file: a rooted name as it is; else under the trimmed base folder
// when there is one; else beside the program, then beside the module holding
// the engine. Raises "Can't find the file ..." when it does not exist.
std::string LocateFile(std::string_view basePath, std::string_view fileName);

// Locale-free number conversion (decimal point "."); true only when the
// whole text (surrounding blanks aside) converted.
bool ParseInvariantFloat(std::u16string_view text, double& value);

// Upper case by Unicode rules for 16-bit text.
std::u16string UpperCaseWide(std::u16string_view text);
// True when text holds pattern at position pos (counted from 1).
bool MatchesAt(std::u16string_view pattern, std::u16string_view text, std::size_t pos);
// Replaces oldPattern (compared without regard to case) by newPattern
// wherever it stands outside double-quoted parts.
std::u16string ReplaceOutsideQuotes(std::u16string_view text, std::u16string_view oldPattern,
                                    std::u16string_view newPattern);

// ---- Dates and times in text ----

// Days between the 1900 and the 1904 date systems.
inline constexpr double Date1904Delta = 1462;

// Cell serials and date values. The 1900 date system counts a 29 February
// 1900 that never was (serial 60), so the serials of 1 January to 28
// February 1900 (1 to 59) are one below the date values of those days;
// from 1 March 1900 on, and for times of day alone (below 1), they are the
// same. A 1904 workbook counts from 1904, 1462 days later. Serial 60 reads
// as 28 February.
double DateToSerial(double DateValue, bool Dates1904);
double SerialToDate(double Serial, bool Dates1904);

// Reads text as a date, a time or both by the given settings (day, month
// and year in the order of the short date format; ".", "/", "-" or the
// settings' separator between them). Has-date needs a date separator in the
// text and a day part above 0; has-time needs ":" or the settings' time
// separator. Text of dotted whole numbers read as a time of day ("1.5") is
// refused. format becomes the date format (empty: the settings' short date
// format), a blank and the time format (empty: the settings' short time
// format with "AMPM" written "AM/PM"), each only for the part present.
bool TryParseDateTimeText(std::u16string_view text, double& value, std::u16string& format, bool& hasDate, bool& hasTime,
                          std::u16string_view dateFormat, std::u16string_view timeFormat,
                          const TFormatSettings& fs = CurrentFormatSettings());
// The platform's date formatting by the given settings of a cell serial
// (SerialToDate); "##" when the value cannot be shown as a date.
std::u16string FormatDateTimeSafe(std::u16string_view format, bool dates1904, const TFormatSettings& fs, double value);
// The same with the process's default settings.
std::u16string DateTimeToTextSafe(std::u16string_view format, bool dates1904, double value);
// Empty morning and afternoon markers become "AM" and "PM".
void EnsureAmPm(TFormatSettings& fs);
// The settings the engine formats with: the caller's current ones (the
// session's copy, else the process default), markers ensured.
TFormatSettings GetFormatSettings();

// ---- Ranges and values ----

// The range moved by rows (top and bottom) and columns (left and right).
TXlsCellRange OffsetCellRange(const TXlsCellRange& range, std::int32_t rowOffset, std::int32_t colOffset);
// The platform's variant-to-text conversion, as engine text.
std::u16string VariantToText(const Variant& v);

}  // namespace qor
