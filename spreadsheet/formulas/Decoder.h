#pragma once
// Formula tokens back to formula text: a stack machine over texts. Each
// operand token pushes its text, each operator pops its operands and pushes
// the combined text; blanks kept in space attributes go back in front of the
// token that follows them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

class TFormulaContext;

// Decodes the tokens at aPos of a block of DataSize bytes; the 16-bit token
// length stands in the two bytes before aPos and trailing data (array
// constants, area lists) follows the tokens. CellList may be null for
// tokens that need no sheet context. Every position is checked against
// DataSize: a token running past the block raises "Error reading record".
std::u16string RPNToString(const std::uint8_t* Data, std::int32_t aPos, std::size_t DataSize,
                           const TFormulaContext* CellList);

// Text of a cell reference: column letters and row number, "$" before the
// absolute parts (bit 14 clear: column absolute, bit 15 clear: row absolute).
std::u16string CellRefText(std::uint16_t Row, std::uint16_t ColumnField);

}  // namespace qor
