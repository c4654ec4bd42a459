/*
 * Reads and patches counters and text structures inside raw record bytes. The parsing of text goes
 * through ReadLayout, which works out where the characters start and how long the whole structure
 * is, checking each part against the block size before it reads it; GetStrLen returns that length
 * and ReadStr also decodes the characters. The bounded counters share CheckedCount, which raises
 * before anything is stored, so a refused change leaves the field as it was.
 */
#include "spreadsheet/records/RecordBytes.h"

#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

// The sum arrives in 64 bits, so a delta near the 32-bit limits cannot wrap round into the
// permitted range.
std::int64_t CheckedCount(std::int64_t value, std::int32_t maximum) {
    if (value < 0 || value > maximum) RaiseExcel(ErrTooManyEntries, value, maximum);
    return value;
}

// The count is compared with what is left after pos, not added to pos, so a huge count cannot
// overflow. The first test keeps that subtraction from going below zero.
void NeedBytes(std::size_t pos, std::uint64_t count, std::size_t blockSize) {
    if (blockSize == UnknownBlockSize) return;
    if (pos > blockSize || count > blockSize - pos) throw EExcelException(ErrReadingRecord);
}

struct StrLayout {
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    std::size_t charsPos = 0;  // absolute position of the first character
    std::uint64_t total = 0;   // bytes of the whole structure
};

// With a two-byte count of 3, flags 0x09 and 2 runs, the prefix takes 2 + 1 + 2 = 5 bytes, the
// characters 6 and the runs 8, so charsPos is pos + 5 and total is 19. With countGiven, total
// starts at the flags byte.
StrLayout ReadLayout(bool wideCount, const std::uint8_t* data, std::size_t pos, bool countGiven,
                     std::uint16_t givenCount, std::size_t blockSize) {
    StrLayout l;
    std::size_t p = pos;
    if (countGiven) {
        l.count = givenCount;
    } else if (wideCount) {
        NeedBytes(p, 2, blockSize);
        l.count = GetWord(data, p);
        p += 2;
    } else {
        NeedBytes(p, 1, blockSize);
        l.count = data[p];
        p += 1;
    }
    NeedBytes(p, 1, blockSize);
    l.flags = data[p++];
    std::uint64_t runs = 0, ext = 0;
    if (l.flags & 0x08) {
        NeedBytes(p, 2, blockSize);
        runs = GetWord(data, p);
        p += 2;
    }
    if (l.flags & 0x04) {
        NeedBytes(p, 4, blockSize);
        ext = GetCardinal(data, p);
        p += 4;
    }
    l.charsPos = p;
    const std::uint64_t charBytes = static_cast<std::uint64_t>(l.count) * ((l.flags & 0x01) ? 2 : 1);
    l.total = (p - pos) + charBytes + 4 * runs + ext;
    NeedBytes(pos, l.total, blockSize);
    return l;
}

}  // namespace

// The result is stored as 16 bits after the check, so maximum must not exceed 65535.
void IncWord(std::uint8_t* data, std::size_t pos, std::int32_t delta, std::int32_t maximum) {
    const std::int64_t v = CheckedCount(static_cast<std::int64_t>(GetWord(data, pos)) + delta, maximum);
    SetWord(data, pos, static_cast<std::uint16_t>(v));
}

void IncByte(std::uint8_t* data, std::size_t pos, std::int32_t delta, std::int32_t maximum) {
    const std::int64_t v = CheckedCount(static_cast<std::int64_t>(data[pos]) + delta, maximum);
    data[pos] = static_cast<std::uint8_t>(v);
}

void IncWordLimited(std::uint16_t& value, std::int32_t delta, std::int32_t maximum) {
    value = static_cast<std::uint16_t>(CheckedCount(static_cast<std::int64_t>(value) + delta, maximum));
}

// A negative delta works through unsigned wrapping: -1 becomes 0xFFFFFFFF, and 5 plus that is 4.
void IncCardinal(std::uint8_t* data, std::size_t pos, std::int32_t delta) {
    SetCardinal(data, pos, GetCardinal(data, pos) + static_cast<std::uint32_t>(delta));
}

void IncWordClamped(std::uint16_t& value, std::int32_t delta, std::int32_t maximum, std::int32_t minimum) {
    const std::int64_t v = static_cast<std::int64_t>(value) + delta;
    if (v > maximum)
        value = static_cast<std::uint16_t>(maximum);
    else if (v < minimum)
        value = static_cast<std::uint16_t>(minimum);
    else
        value = static_cast<std::uint16_t>(v);
}

std::uint64_t GetStrLen(bool wideCount, const std::uint8_t* data, std::size_t pos, bool countGiven,
                        std::uint16_t givenCount, std::size_t blockSize) {
    return ReadLayout(wideCount, data, pos, countGiven, givenCount, blockSize).total;
}

void ReadStr(bool wideCount, const std::uint8_t* data, std::size_t pos, std::uint64_t& byteCount, std::u16string& text,
             std::uint16_t givenCount, bool countGiven, std::size_t blockSize) {
    // The layout is checked first, so text and byteCount keep their values when the structure does
    // not fit a known block. byteCount also covers runs and extension, which lets a caller step
    // over the parts not decoded here.
    const StrLayout l = ReadLayout(wideCount, data, pos, countGiven, givenCount, blockSize);
    byteCount = l.total;
    text.resize(l.count);
    if (l.flags & 0x01) {
        for (std::size_t i = 0; i < l.count; ++i) text[i] = static_cast<char16_t>(GetWord(data, l.charsPos + 2 * i));
    } else {
        for (std::size_t i = 0; i < l.count; ++i) text[i] = static_cast<char16_t>(data[l.charsPos + i]);
    }
}

bool IsWide(std::u16string_view text) {
    for (char16_t c : text)
        if (c > 255) return true;
    return false;
}

// Characters above 255 lose their high byte: 0x0141 becomes 0x41. CompressStr puts '?' there
// instead.
std::string WideToCompressed(std::u16string_view text) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(static_cast<std::uint8_t>(text[i] & 0xFF));
    return out;
}

void CompressStr(std::u16string_view text, std::uint8_t* data, std::size_t pos) {
    for (std::size_t i = 0; i < text.size(); ++i)
        data[pos + i] = text[i] > 255 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(text[i]);
}

std::u16string CompressedToWide(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    // The step through uint8_t matters where char is signed: byte 0xE9 would otherwise become
    // 0xFFE9.
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char16_t>(static_cast<std::uint8_t>(text[i]));
    return out;
}

}  // namespace qor
