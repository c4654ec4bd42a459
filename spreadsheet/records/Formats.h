#pragma once
// Cell appearance: XF records (cell formats), FONT and FORMAT records, the
// PALETTE record, their lists, the conversion between an XF record and the
// engine's format description, and the built-in number formats.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "spreadsheet/records/RecordLists.h"

namespace qor {

inline constexpr std::uint16_t xlr_FONT = 0x0031;
inline constexpr std::uint16_t xlr_XF = 0x00E0;
inline constexpr std::uint16_t xlr_PALETTE = 0x0092;
inline constexpr std::uint16_t xlr_STYLE = 0x0293;
inline constexpr std::uint16_t xlr_FORMAT = 0x041E;

inline constexpr std::size_t XFRecordSize = 20;
inline constexpr std::size_t FontRecordFixedSize = 14;
// Colour numbers of the interface start at 1; records store number + 7.
inline constexpr std::int32_t ColorIndexOffset = 7;
inline constexpr std::int32_t PaletteSize = 56;
// Number formats added by the workbook start at this id.
inline constexpr std::uint16_t FirstUserFormatId = 164;
inline constexpr std::uint16_t BuiltInFormatCount = 50;

// ---- The engine's format description ----

enum class THBrvAlignment : std::uint8_t {
    fha_general,
    fha_left,
    fha_center,
    fha_right,
    fha_fill,
    fha_justify,
    fha_center_across_selection
};
enum class TVBrvAlignment : std::uint8_t { fva_top, fva_center, fva_bottom, fva_justify, fva_distributed };
enum class TBrvBorderStyle : std::uint8_t {
    fbs_None,
    fbs_Thin,
    fbs_Medium,
    fbs_Dashed,
    fbs_Dotted,
    fbs_Thick,
    fbs_Double,
    fbs_Hair,
    fbs_Medium_dashed,
    fbs_Dash_dot,
    fbs_Medium_dash_dot,
    fbs_Dash_dot_dot,
    fbs_Medium_dash_dot_dot,
    fbs_Slanted_dash_dot
};
enum class TBrvDiagonalBorder : std::uint8_t { fdb_None, fdb_DiagDown, fdb_DiagUp, fdb_Both };
enum class TBrvFontStyle : std::uint8_t { flsBold, flsItalic, flsStrikeOut, flsSuperscript, flsSubscript };
enum class TBrvUnderline : std::uint8_t { fu_None, fu_Single, fu_Double, fu_SingleAccounting, fu_DoubleAccounting };
// Fill pattern 0..19 (in TBrvFormat counted from 1: 1 = none).
using TBrvPatternStyle = std::int32_t;

// A set of font styles.
class TBrvFontStyles {
public:
    TBrvFontStyles() = default;
    TBrvFontStyles(std::initializer_list<TBrvFontStyle> styles) {
        for (auto s : styles) Include(s);
    }
    bool Contains(TBrvFontStyle s) const { return (FBits >> static_cast<int>(s)) & 1; }
    void Include(TBrvFontStyle s) { FBits = static_cast<std::uint8_t>(FBits | (1u << static_cast<int>(s))); }
    void Exclude(TBrvFontStyle s) { FBits = static_cast<std::uint8_t>(FBits & ~(1u << static_cast<int>(s))); }
    bool operator==(const TBrvFontStyles&) const = default;

private:
    std::uint8_t FBits = 0;
};

struct TBrvFont {
    std::u16string Name;
    std::int32_t Size20 = 0;      // twentieths of a point
    std::int32_t ColorIndex = 0;  // colour number (from 1)
    TBrvFontStyles Style;
    TBrvUnderline Underline = TBrvUnderline::fu_None;
    std::uint8_t Family = 0;
    std::uint8_t CharSet = 0;
    bool operator==(const TBrvFont&) const = default;
};

struct TBrvOneBorder {
    TBrvBorderStyle Style = TBrvBorderStyle::fbs_None;
    std::int32_t ColorIndex = 0;
    bool operator==(const TBrvOneBorder&) const = default;
};

struct TBrvBorders {
    TBrvOneBorder Left, Right, Top, Bottom, Diagonal;
    TBrvDiagonalBorder DiagonalStyle = TBrvDiagonalBorder::fdb_None;
    bool operator==(const TBrvBorders&) const = default;
};

struct TBrvFillPattern {
    TBrvPatternStyle Pattern = 1;
    std::int32_t FgColorIndex = 0;
    std::int32_t BgColorIndex = 0;
    bool operator==(const TBrvFillPattern&) const = default;
};

struct TBrvFormat {
    TBrvFont Font;
    TBrvBorders Borders;
    std::u16string Format;
    TBrvFillPattern FillPattern;
    THBrvAlignment HAlignment = THBrvAlignment::fha_general;
    TVBrvAlignment VAlignment = TVBrvAlignment::fva_top;
    bool Locked = false;
    bool Hidden = false;
    std::int32_t Parent = 0;
    bool WrapText = false;
    bool ShrinkToFit = false;
    std::uint8_t Rotation = 0;
    std::uint8_t Indent = 0;
    bool operator==(const TBrvFormat&) const = default;
};

// ---- Records ----

class TFontRecordList;
class TFormatRecordList;

class TFontRecord : public TBaseRecord {
public:
    TFontRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TFontRecord)
    // Name with a 1-byte count, always 16-bit characters.
    static std::unique_ptr<TFontRecord> CreateFromBrvFont(const TBrvFont& aFont);

    std::uint16_t Height() const { return GetWord(Data(), 0); }
    // Stored index - 8 (palette position).
    std::int32_t ColorIndex() const { return static_cast<std::int32_t>(GetWord(Data(), 4)) - 8; }
    std::uint8_t Family() const { return Data()[11]; }
    std::uint8_t Charset() const { return Data()[12]; }
    TBrvFontStyles Style() const;
    TBrvUnderline Underline() const;
    std::u16string Name() const;
    TBrvFont BrvFont() const;
};

class TXFRecord : public TBaseRecord {
public:
    TXFRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TXFRecord)
    // A new XF from a format; adds its font and number format to the lists.
    static std::unique_ptr<TXFRecord> CreateFromFormat(const TBrvFormat& Fmt, TFontRecordList& FontList,
                                                       TFormatRecordList& FormatList);

    std::uint16_t FontIndex() const { return GetWord(Data(), 0); }
    void SetFontIndex(std::uint16_t v) { SetWord(Data(), 0, v); }
    std::uint16_t FormatIndex() const { return GetWord(Data(), 2); }
    void SetFormatIndex(std::uint16_t v) { SetWord(Data(), 2, v); }
    // Stored font indexes skip 4: list position = index - 1 above 3; an
    // index outside the list gives 0.
    std::int32_t GetActualFontIndex(const TFontRecordList& FontList) const;

    std::int32_t GetBorderStyle(std::size_t aPos, int FirstBit) const { return (Data()[aPos] >> FirstBit) & 0xF; }
    std::int32_t GetBorderStyleExt(std::size_t aPos, int FirstBit) const {
        return static_cast<std::int32_t>((GetCardinal(Data(), aPos) >> FirstBit) & 0xF);
    }
    // Colour number of a border: stored index - 7, 1 for indexes up to 7.
    std::int32_t GetBorderColorIndex(std::size_t aPos, int FirstBit) const;
    std::int32_t GetBorderColorIndexExt(std::size_t aPos, int FirstBit) const;
    std::int32_t DiagonalStyle() const { return (GetWord(Data(), 12) >> 14) & 3; }
    std::int32_t HAlign() const { return Data()[6] & 7; }
    std::int32_t VAlign() const { return (Data()[6] >> 4) & 7; }
    std::uint8_t Rotation() const { return Data()[7]; }
    bool WrapText() const { return (Data()[6] & 8) != 0; }
    std::int32_t CellPattern() const { return static_cast<std::int32_t>(GetCardinal(Data(), 14) >> 26); }
    std::int32_t CellFgColorIndex() const { return (GetWord(Data(), 18) & 0x7F) - ColorIndexOffset; }
    std::int32_t CellBgColorIndex() const { return ((GetWord(Data(), 18) >> 7) & 0x7F) - ColorIndexOffset; }
    void FillMisc(bool& Locked, bool& Hidden, std::int32_t& Parent, bool& aWrapText, bool& ShrinkToFit,
                  std::uint8_t& aRotation, std::uint8_t& Indent) const;

    TBrvFormat BrvFormat(const TFontRecordList& FontList, const TFormatRecordList& FormatList) const;
    // Marks every colour number the format uses (numbers outside the array
    // are ignored).
    void FillUsedColors(std::vector<bool>& UsedColors, const TFontRecordList& FontList) const;
};

class TFormatRecord : public TBaseRecord {
public:
    TFormatRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TFormatRecord)
    static std::unique_ptr<TFormatRecord> CreateFromData(std::u16string_view Fmt, std::uint16_t NewID);
    std::uint16_t FormatId() const { return GetWord(Data(), 0); }
    std::u16string Value() const;
};

class TPaletteRecord : public TBaseRecord {
public:
    // The data must hold the entries its count declares.
    TPaletteRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TPaletteRecord)
    static std::unique_ptr<TPaletteRecord> CreateStandard();

    std::int32_t Count() const { return GetWord(Data(), 0); }
    // 00BBGGRR of entry index (0 .. Count - 1).
    std::uint32_t GetColor(std::int32_t index) const;
    void SetColor(std::int32_t index, std::uint32_t colour);
    // The format's default colour of palette entry index (0 .. 55).
    static std::uint32_t StandardPalette(std::int32_t index);
};

class TStyleRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TStyleRecord)
};

// ---- Lists ----

class TXFRecordList : public TBaseRecordList {
public:
    TXFRecord* operator[](std::size_t i) const { return static_cast<TXFRecord*>(TBaseRecordList::operator[](i)); }
    std::size_t Add(std::unique_ptr<TXFRecord> aRecord) { return TBaseRecordList::Add(std::move(aRecord)); }
    // The first record whose leading bytes equal XF's data; false and -1
    // when there is none.
    bool FindFormat(const TXFRecord& XF, std::int32_t& Index) const;
    std::vector<bool> GetUsedColors(std::int32_t ColorCount, const TFontRecordList& FontList) const;
};

class TFontRecordList : public TBaseRecordList {
public:
    TFontRecord* operator[](std::size_t i) const { return static_cast<TFontRecord*>(TBaseRecordList::operator[](i)); }
    std::size_t Add(std::unique_ptr<TFontRecord> aRecord) { return TBaseRecordList::Add(std::move(aRecord)); }
    // The index of an equal font, or of the font appended; indexes skip 4.
    std::int32_t AddFont(const TBrvFont& aFont);
};

// The built-in text of a number format id 0..49 (ids 14 and 22 follow the
// settings' short date format); empty for any other id.
std::u16string GetBuiltInFormat(std::int32_t Id, const TFormatSettings& Settings = CurrentFormatSettings());

class TFormatRecordList : public TBaseRecordList {
public:
    TFormatRecord* operator[](std::size_t i) const {
        return static_cast<TFormatRecord*>(TBaseRecordList::operator[](i));
    }
    std::size_t Add(std::unique_ptr<TFormatRecord> aRecord);
    bool Sorted() const { return FSorted; }
    void Sort();
    bool Find(std::int32_t aItem, std::size_t& Index);

    // The settings used for the locale-derived built-in formats (the
    // caller's; the current ones when none are set). Must outlive the list.
    void SetFormatSettings(const TFormatSettings* Settings) { FSettings = Settings; }
    const TFormatSettings& FormatSettings() const { return FSettings ? *FSettings : CurrentFormatSettings(); }

    // The text of a format id: its FORMAT record, else the built-in text.
    std::u16string GetFormat(std::int32_t aFormatId) const;
    // The id of Fmt: an existing record's, a built-in one's, or a new record's
    // (highest id + 1, at least 164).
    std::uint16_t AddFormat(std::u16string_view Fmt);

private:
    bool FSorted = true;
    const TFormatSettings* FSettings = nullptr;
};

}  // namespace qor
