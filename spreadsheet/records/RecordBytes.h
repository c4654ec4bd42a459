#pragma once
// Byte-level helpers shared by every record class: little-endian fields read
// and patched in place, bounded counters, the file format's text structure,
// and the 8-bit <-> 16-bit text conversions. Also the engine's exception.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace qor {

// Every failure of the spreadsheet engine.
QOR_DECLARE_EXCEPTION(EExcelException, Exception);
// A section written by another version of the file format: the template's
// message where the template is read, the file's own name elsewhere.
QOR_DECLARE_EXCEPTION(EExcelVersionException, EExcelException);

// The 4 bytes in front of every record: id, then data size.
struct TRecordHeader {
    std::uint16_t Id = 0;
    std::uint16_t Size = 0;
};
inline constexpr std::size_t RecordHeaderSize = 4;

// Record data is a byte block addressed by a position counted from 0.
using PArrayOfByte = std::uint8_t*;

// Maps a sheet reference of a formula to a sheet index and back.
using TGetSheet = std::function<std::int32_t(std::uint16_t aSheetRef)>;

class TNameRecordList;

// Context of the formula routines when references move between sheets.
struct TSheetInfo {
    std::int32_t InsSheet = -1;
    std::int32_t FormulaSheet = -1;
    TGetSheet GetSheet;
    TGetSheet SetSheet;
    TNameRecordList* Names = nullptr;
};

// Little-endian fields at any (unaligned) position. The position is not
// checked: callers keep it inside the record's data.
inline std::uint16_t GetWord(const std::uint8_t* data, std::size_t pos) {
    return static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
}
inline std::uint32_t GetCardinal(const std::uint8_t* data, std::size_t pos) {
    return static_cast<std::uint32_t>(data[pos]) | (static_cast<std::uint32_t>(data[pos + 1]) << 8) |
           (static_cast<std::uint32_t>(data[pos + 2]) << 16) | (static_cast<std::uint32_t>(data[pos + 3]) << 24);
}
inline void SetWord(std::uint8_t* data, std::size_t pos, std::uint16_t value) {
    data[pos] = static_cast<std::uint8_t>(value);
    data[pos + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void SetCardinal(std::uint8_t* data, std::size_t pos, std::uint32_t value) {
    data[pos] = static_cast<std::uint8_t>(value);
    data[pos + 1] = static_cast<std::uint8_t>(value >> 8);
    data[pos + 2] = static_cast<std::uint8_t>(value >> 16);
    data[pos + 3] = static_cast<std::uint8_t>(value >> 24);
}

// Bounded counters: the new value must lie in 0..maximum, otherwise
// "Too many entries ..." is raised and the field keeps its value.
void IncWord(std::uint8_t* data, std::size_t pos, std::int32_t delta, std::int32_t maximum);
void IncByte(std::uint8_t* data, std::size_t pos, std::int32_t delta, std::int32_t maximum);
void IncWordLimited(std::uint16_t& value, std::int32_t delta, std::int32_t maximum);
// Adds delta with no bound (wraps at 32 bits).
void IncCardinal(std::uint8_t* data, std::size_t pos, std::int32_t delta);
// Adds delta, saturating at maximum, then at minimum.
void IncWordClamped(std::uint16_t& value, std::int32_t delta, std::int32_t maximum, std::int32_t minimum);

// Size of a block whose extent the caller does not know; text readers then
// trust the structure as the routines above do.
inline constexpr std::size_t UnknownBlockSize = std::numeric_limits<std::size_t>::max();

// The format's text structure at pos: [count (1 or 2 bytes)] flags
// [run count] [extension size] characters [runs] [extension]. With
// countGiven the position is at the flags byte and givenCount is used.
// When blockSize is known, a structure running past it raises
// "Error reading record".
std::uint64_t GetStrLen(bool wideCount, const std::uint8_t* data, std::size_t pos, bool countGiven,
                        std::uint16_t givenCount, std::size_t blockSize = UnknownBlockSize);
void ReadStr(bool wideCount, const std::uint8_t* data, std::size_t pos, std::uint64_t& byteCount, std::u16string& text,
             std::uint16_t givenCount, bool countGiven, std::size_t blockSize = UnknownBlockSize);

// True when a character is above 255 (such text needs 16-bit storage).
bool IsWide(std::u16string_view text);
// Each character's low byte.
std::string WideToCompressed(std::u16string_view text);
// Writes each character as one byte; '?' for a character above 255.
void CompressStr(std::u16string_view text, std::uint8_t* data, std::size_t pos);
// Each byte becomes the character of that code (0..255).
std::u16string CompressedToWide(std::string_view text);

}  // namespace qor
