#pragma once
// Delimiter-separated text of the string-cell grid: load, insert, save and
// append files, and load and save streams.
//
// The format: one row per record, records ended by CR LF (CR, LF and CR LF
// all end a record on reading), fields separated by the delimiter. A field
// that holds the delimiter, a quote, a CR or a LF is enclosed in double
// quotes with its quotes doubled; inside quotes, line breaks are kept as
// they are, so a cell holding line breaks reads back unchanged. Text is
// UTF-8 (UTF-16 with a byte-order mark when asked for, code page 437 with
// OemConvert).
//
// A load reads and checks the whole text before it touches the grid: a file
// that cannot be read, or that exceeds the limits below, raises and leaves
// the grid as it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/StringGrid.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

namespace qor {

QOR_DECLARE_EXCEPTION(EGridCSVError, Exception);

// Limits on what a text may make the grid grow to.
constexpr int64_t kMaxCSVBytes = int64_t{64} << 20;
constexpr int kMaxCSVColumns = 1024;

// Delimiter candidates in the order that decides between them: files try all ten,
// streams the first five.
inline constexpr char kCSVDelimiterCandidates[] = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};
constexpr int kCSVFileCandidates = 10;
constexpr int kCSVStreamCandidates = 5;

// Rows from row 0; rows the text does not reach are dropped.
void LoadFromCSV(TQorCustomAdvWebGrid& Grid, const std::string& FileName);
// Rows appended after the grid's TotalRows rows.
void InsertFromCSV(TQorCustomAdvWebGrid& Grid, const std::string& FileName);
// Every row and column, replacing the file; Unicode writes UTF-16LE with a
// byte-order mark.
void SaveToCSV(TQorCustomAdvWebGrid& Grid, const std::string& FileName, bool Unicode = false);
// The file's existing text, then every row; a missing file is created.
void AppendToCSV(TQorCustomAdvWebGrid& Grid, const std::string& FileName, bool Unicode = false);
// From the stream's start, whatever its position.
void LoadFromStream(TQorCustomAdvWebGrid& Grid, TStream& AStream);
// At the stream's position.
void SaveToStream(TQorCustomAdvWebGrid& Grid, TStream& AStream);

// ---- The text format, for the loaders above and their tests -----------------

// One parsed record: its fields in order. A record whose last field is
// unquoted and empty leaves that field out, so that the cell keeps its text.
using TCSVRecord = std::vector<std::string>;

// The delimiter the first two records suggest among the first
// `CandidateCount` candidates, counting only what stands outside quotes: the
// first candidate that splits both records alike, else the most frequent on
// either record; '\0' when none stands outside quotes (every record is then
// one field).
char DetectCSVDelimiter(std::string_view Text, int CandidateCount);
// Every record of the text; Delimiter '\0' reads each record as one field.
std::vector<TCSVRecord> ParseCSV(std::string_view Text, char Delimiter);
// One field as the savers write it: enclosed when it holds the delimiter, a
// quote or a line break, or, with QuoteCandidates, any delimiter candidate.
std::string CSVField(std::string_view Text, char Delimiter, bool QuoteEmpty, bool QuoteCandidates = false);
// Every row of the grid, each record ended by CR LF. Fields holding other
// delimiter candidates are quoted too when detection would otherwise take
// one of those, so that every text saved loads back as saved.
std::string GridToCSVText(TQorCustomAdvWebGrid& Grid);

}  // namespace qor
