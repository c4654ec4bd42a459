#pragma once
// Fills the active sheet of a spreadsheet file from delimited text (comma-
// or semicolon-separated values, tab-separated text), typing each field as
// the file interface's typed cell writer does.
#include <cstdint>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

class TExcelFile;

// ciGeneral: typed through SetCellString; ciText: stored as text; ciSkip:
// left out. Columns beyond the array are ciGeneral.
enum class TColumnImportKind : std::uint8_t { ciGeneral, ciText, ciSkip };

// 7-bit US-ASCII, no byte-order-mark detection.
void LoadFromTextDelim(TStream& Stream, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                       std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats);
void LoadFromTextDelim(TStream& Stream, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                       std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats, TEncoding Encoding,
                       bool DetectBOM);

}  // namespace qor
