#pragma once
// The one string layout used inside records: [count] options [run count]
// [far-east size] characters [runs] [far-east block].
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

// Width of a string's character count in bytes.
using TStrLenLength = std::uint8_t;
// Bytes per character.
using TCharSize = std::uint8_t;

// Option bits of a stored string.
inline constexpr std::uint8_t xls_str_Wide = 0x01;
inline constexpr std::uint8_t xls_str_FarEast = 0x04;
inline constexpr std::uint8_t xls_str_RichText = 0x08;

// Longest text a string with a 1-byte count can hold, and with a 2-byte one.
inline constexpr std::size_t MaxShortStringLength = 255;
inline constexpr std::size_t MaxStringLength = 65535;

// How a string read by the cutting reader ended.
enum class TStringEnd {
    Whole,    // all of it was there
    Cut,      // the records ended (or broke) within its characters, runs or far-east block
    Missing,  // the records ended before its count, option byte and sizes were all there
};

class TExcelString {
public:
    // Reads one string at aRecord/Ofs, following CONTINUE records; both end
    // behind the string. Raises "Error reading record" when the records end
    // first.
    TExcelString(TStrLenLength aStrLenLength, const TBaseRecord*& aRecord, std::size_t& Ofs);
    // The same, but where the records end or break within the string it keeps
    // what was there instead of raising, and End says so: the characters read
    // so far, the runs only when every character and run was there (they
    // point into the text), never a far-east block that is not whole. A
    // Missing string is empty. aRecord/Ofs are of no use after a string that
    // is not Whole.
    TExcelString(TStrLenLength aStrLenLength, const TBaseRecord*& aRecord, std::size_t& Ofs, TStringEnd& End);
    // Builds one from text: 8-bit characters unless ForceWide is set or a
    // character is above 255. A 1-byte count with more than 255 characters
    // (or any count with more than 65535) raises "Invalid String record".
    TExcelString(TStrLenLength aStrLenLength, std::u16string_view s, bool ForceWide);

    TStrLenLength StrLenLength() const { return FStrLenLength; }
    std::uint16_t StrLen() const { return FStrLen; }
    std::uint8_t OptionFlags() const { return FOptionFlags; }
    const std::u16string& WideData() const { return FWideData; }
    const std::string& ShortData() const { return FShortData; }
    std::uint16_t NumberRichTextFormats() const { return FNumberRichTextFormats; }
    const std::vector<std::uint8_t>& RichTextFormats() const { return FRichTextFormats; }
    std::uint32_t FarEastDataSize() const { return static_cast<std::uint32_t>(FFarEastData.size()); }
    const std::vector<std::uint8_t>& FarEastData() const { return FFarEastData; }

    TCharSize GetCharSize() const { return (FOptionFlags & xls_str_Wide) ? 2 : 1; }
    bool HasRichText() const { return (FOptionFlags & xls_str_RichText) != 0; }
    bool HasFarInfo() const { return (FOptionFlags & xls_str_FarEast) != 0; }

    // The characters as text (8-bit characters are codes 0..255).
    std::u16string GetValue() const;
    std::u16string Value() const { return GetValue(); }

    // Stored size with the count; without it subtract StrLenLength.
    std::int64_t TotalSize() const;
    // Writes the stored form; the count only with IncludeLen (a count width
    // other than 1 or 2 raises "StrLenLength should be 1 or 2").
    void SaveToStream(TXlsStream& DataStream, bool IncludeLen = true) const;
    // The same bytes into Ptr from aPos; the owner sized the buffer.
    void CopyToPtr(std::uint8_t* Ptr, std::size_t aPos, bool IncludeLen = true) const;
    // The stored form as bytes.
    std::vector<std::uint8_t> ToBytes(bool IncludeLen = true) const;

    // Orders by count width, options, then characters (see the .cpp).
    int Compare(const TExcelString& Str2) const;

private:
    // Both reading constructors; with End, damage cuts instead of raising.
    void Read(const TBaseRecord*& aRecord, std::size_t& Ofs, TStringEnd* End);

    TStrLenLength FStrLenLength;
    std::uint16_t FStrLen = 0;
    std::uint8_t FOptionFlags = 0;
    std::u16string FWideData;
    std::string FShortData;
    std::uint16_t FNumberRichTextFormats = 0;
    std::vector<std::uint8_t> FRichTextFormats;
    std::vector<std::uint8_t> FFarEastData;
};

// True when aSize bytes can be read from aRecord/aPos through its chain
// (used before allocating a size taken from a file).
bool RecordChainHasBytes(const TBaseRecord* aRecord, std::size_t aPos, std::uint64_t aSize);

}  // namespace qor
