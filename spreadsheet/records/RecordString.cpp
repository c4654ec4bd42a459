/*
 * Reads and writes strings in the layout used inside records. Both reading constructors go through
 * Read, which walks the record chain and leaves the characters in either the 8-bit or the wide
 * buffer, with xls_str_Wide telling which. The text constructor keeps to the same rule. For
 * writing, SaveToStream calls ToBytes, which sizes its buffer with TotalSize and fills it with
 * CopyToPtr, so those two must agree on every byte of the layout.
 */
#include "spreadsheet/records/RecordString.h"

#include <cstring>

#include "spreadsheet/file/Messages.h"

namespace qor {

bool RecordChainHasBytes(const TBaseRecord* aRecord, std::size_t aPos, std::uint64_t aSize) {
    // Positions behind the data are refused first, so the subtraction below cannot wrap; aPos
    // equal to the size is fine and counts zero bytes.
    if (!aRecord || aPos > aRecord->DataSize()) return false;
    std::uint64_t have = aRecord->DataSize() - aPos;
    // Stops as soon as enough is counted. With 10 bytes here, aPos 4 and a CONTINUE of 8 bytes, 14
    // bytes are available: a request for 14 succeeds, one for 15 fails.
    for (const TBaseRecord* r = aRecord->Continue(); have < aSize && r; r = r->Continue()) have += r->DataSize();
    return have >= aSize;
}

TExcelString::TExcelString(TStrLenLength aStrLenLength, const TBaseRecord*& aRecord, std::size_t& Ofs)
    : FStrLenLength(aStrLenLength) {
    Read(aRecord, Ofs, nullptr);
}

TExcelString::TExcelString(TStrLenLength aStrLenLength, const TBaseRecord*& aRecord, std::size_t& Ofs, TStringEnd& End)
    : FStrLenLength(aStrLenLength) {
    Read(aRecord, Ofs, &End);
}

void TExcelString::Read(const TBaseRecord*& aRecord, std::size_t& Ofs, TStringEnd* End) {
    if (FStrLenLength != 1 && FStrLenLength != 2) throw EExcelException(ErrInvalidStrLenLength);
    if (End) *End = TStringEnd::Whole;
    std::uint8_t b[4] = {0, 0, 0, 0};
    std::uint32_t farEastSize = 0;
    try {
        ReadRecordMem(aRecord, Ofs, FStrLenLength, b);
        FStrLen = FStrLenLength == 1 ? b[0] : GetWord(b, 0);
        ReadRecordMem(aRecord, Ofs, 1, &FOptionFlags);
        if (FOptionFlags & xls_str_RichText) {
            ReadRecordMem(aRecord, Ofs, 2, b);
            FNumberRichTextFormats = GetWord(b, 0);
        }
        if (FOptionFlags & xls_str_FarEast) {
            ReadRecordMem(aRecord, Ofs, 4, b);
            farEastSize = GetCardinal(b, 0);
        }
    } catch (const EExcelException&) {
        if (!End) throw;
        // Some of these may already be set from the part that was read, so all are reset to make
        // the Missing string empty.
        FStrLen = 0;
        FOptionFlags = 0;
        FNumberRichTextFormats = 0;
        *End = TStringEnd::Missing;
        return;
    }

    // Both option bytes start from the stored one. The value left in stringOptions becomes the
    // string's flags below, also after a cut, and decides which buffer is kept.
    std::size_t charsRead = 0;
    std::uint8_t segmentOptions = FOptionFlags;
    std::uint8_t stringOptions = FOptionFlags;
    bool whole = true;
    try {
        ReadRecordStr(aRecord, Ofs, FShortData, FStrLen, charsRead, segmentOptions, stringOptions, FWideData);
    } catch (const EExcelException&) {
        if (!End) throw;
        // The characters read so far are in place.
        whole = false;
        // TotalSize works from FStrLen, so the count has to shrink to the characters kept. Both
        // buffers are trimmed here; the unused one is cleared below.
        FStrLen = static_cast<std::uint16_t>(charsRead);
        FShortData.resize(charsRead);
        FWideData.resize(charsRead);
    }
    FOptionFlags = stringOptions;
    if (FOptionFlags & xls_str_Wide)
        FShortData.clear();
    else
        FWideData.clear();

    if (whole) {
        // Four bytes per run, so 3 runs take 12. The 16-bit count limits this to 262140 bytes,
        // which is why it is allocated without asking RecordChainHasBytes.
        FRichTextFormats.resize(4 * static_cast<std::size_t>(FNumberRichTextFormats));
        try {
            ReadRecordMem(aRecord, Ofs, FRichTextFormats.size(), FRichTextFormats.data());
        } catch (const EExcelException&) {
            if (!End) throw;
            whole = false;
        }
    }
    // Only reached with End set, as every failure without it has raised. The flags are dropped
    // along with the data, or the saved form would announce runs and a far-east block that do not
    // follow.
    if (!whole) {
        FOptionFlags &= static_cast<std::uint8_t>(~(xls_str_RichText | xls_str_FarEast));
        FNumberRichTextFormats = 0;
        FRichTextFormats.clear();
        *End = TStringEnd::Cut;
        return;
    }
    // The far-east size is a 32-bit number from the file: make sure the
    // bytes are there before allocating them.
    if (!RecordChainHasBytes(aRecord, Ofs, farEastSize)) {
        if (!End) throw EExcelException(ErrReadingRecord);
        // Characters and runs were complete, so they stay; only the far-east block is given up.
        FOptionFlags &= static_cast<std::uint8_t>(~xls_str_FarEast);
        *End = TStringEnd::Cut;
        return;
    }
    FFarEastData.resize(farEastSize);
    ReadRecordMem(aRecord, Ofs, farEastSize, FFarEastData.data());
}

TExcelString::TExcelString(TStrLenLength aStrLenLength, std::u16string_view s, bool ForceWide)
    : FStrLenLength(aStrLenLength) {
    // Checked before the cast below, which could otherwise cut the count short: 300 characters
    // raise with a 1-byte count but fit a 2-byte one.
    if ((aStrLenLength == 1 && s.size() > MaxShortStringLength) || s.size() > MaxStringLength)
        throw EExcelException(ErrInvalidStringRecord);
    FStrLen = static_cast<std::uint16_t>(s.size());
    if (ForceWide || IsWide(s)) {
        FOptionFlags = xls_str_Wide;
        FWideData.assign(s);
    } else {
        FOptionFlags = 0;
        FShortData = WideToCompressed(s);
    }
}

std::u16string TExcelString::GetValue() const {
    return (FOptionFlags & xls_str_Wide) ? FWideData : CompressedToWide(FShortData);
}

std::int64_t TExcelString::TotalSize() const {
    // "abc" with a 2-byte count takes 2 + 1 + 3 = 6 bytes, or 9 when wide; two runs add 2 + 8
    // more.
    std::int64_t size = FStrLenLength + 1 + static_cast<std::int64_t>(FStrLen) * GetCharSize();
    if (HasRichText()) size += 2 + 4 * static_cast<std::int64_t>(FNumberRichTextFormats);
    if (HasFarInfo()) size += 4 + static_cast<std::int64_t>(FFarEastData.size());
    return size;
}

void TExcelString::CopyToPtr(std::uint8_t* Ptr, std::size_t aPos, bool IncludeLen) const {
    std::uint8_t* p = Ptr + aPos;
    if (IncludeLen) {
        if (FStrLenLength == 1) {
            *p++ = static_cast<std::uint8_t>(FStrLen);
        } else if (FStrLenLength == 2) {
            SetWord(p, 0, FStrLen);
            p += 2;
        } else {
            throw EExcelException(ErrInvalidStrLenLength);
        }
    }
    *p++ = FOptionFlags;
    // Both sizes come before the characters, while the blocks they describe come after them, runs
    // first. Read expects this order.
    if (HasRichText()) {
        SetWord(p, 0, FNumberRichTextFormats);
        p += 2;
    }
    if (HasFarInfo()) {
        SetCardinal(p, 0, static_cast<std::uint32_t>(FFarEastData.size()));
        p += 4;
    }
    if (FOptionFlags & xls_str_Wide) {
        for (char16_t c : FWideData) {
            SetWord(p, 0, c);
            p += 2;
        }
    } else if (!FShortData.empty()) {
        std::memcpy(p, FShortData.data(), FShortData.size());
        p += FShortData.size();
    }
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (HasRichText() && !FRichTextFormats.empty()) {
        std::memcpy(p, FRichTextFormats.data(), FRichTextFormats.size());
        p += FRichTextFormats.size();
    }
    if (HasFarInfo() && !FFarEastData.empty()) std::memcpy(p, FFarEastData.data(), FFarEastData.size());
}

std::vector<std::uint8_t> TExcelString::ToBytes(bool IncludeLen) const {
    if (IncludeLen && FStrLenLength != 1 && FStrLenLength != 2) throw EExcelException(ErrInvalidStrLenLength);
    // TotalSize includes the count width, so it is taken off again when the count is not written.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(TotalSize() - (IncludeLen ? 0 : FStrLenLength)));
    CopyToPtr(out.data(), 0, IncludeLen);
    return out;
}

void TExcelString::SaveToStream(TXlsStream& DataStream, bool IncludeLen) const {
    const std::vector<std::uint8_t> bytes = ToBytes(IncludeLen);
    DataStream.WriteMem(bytes.data(), bytes.size());
}

int TExcelString::Compare(const TExcelString& Str2) const {
    // This is an order for telling stored strings apart, not an alphabetical one: the same text
    // held as 8-bit and as wide differs by its flags. Run and far-east contents are not compared.
    if (FStrLenLength != Str2.FStrLenLength) return FStrLenLength < Str2.FStrLenLength ? -1 : 1;
    if (FOptionFlags != Str2.FOptionFlags) return FOptionFlags < Str2.FOptionFlags ? -1 : 1;
    if (!(FOptionFlags & xls_str_Wide)) {
        // Shorter 8-bit strings come first, so "b" sorts before "aa"; wide strings go by
        // characters, which puts "aa" before "b".
        if (FShortData.size() != Str2.FShortData.size()) return FShortData.size() < Str2.FShortData.size() ? -1 : 1;
        const int c = std::memcmp(FShortData.data(), Str2.FShortData.data(), FShortData.size());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int c = FWideData.compare(Str2.FWideData);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace qor
