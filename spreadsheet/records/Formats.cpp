/*
 * Translates between the packed FONT, XF, FORMAT and PALETTE records and the plain font and cell
 * format structures. Building an XF from a format first finds or adds its font and number format
 * in their lists, then packs the resulting indexes with the other attributes; reading goes the
 * other way through the same lists. The two directions must agree on bit positions and colour
 * offsets. Record sizes are checked at construction, and the getters rely on that when they read
 * fixed offsets.
 */
#include "spreadsheet/records/Formats.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/RecordString.h"

namespace qor {

namespace {

// The format's default palette, entries 8..63 as 00BBGGRR.
constexpr std::uint32_t StandardColors[PaletteSize] = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,  //
    0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x808080,  //
    0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC,  //
    0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000,  //
    0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x99FFFF, 0xFFCC99, 0xCC99FF, 0xFF99CC, 0x99CCFF,  //
    0xFF6633, 0xCCCC33, 0x00CC99, 0x00CCFF, 0x0099FF, 0x0066FF, 0x996666, 0x969696,  //
    0x663300, 0x669933, 0x003300, 0x003333, 0x003399, 0x663399, 0x993333, 0x333333};

// Built-in number format texts by id; empty: no text of its own here.
const char16_t* const BuiltInFormats[BuiltInFormatCount] = {u"",
                                                            u"0",
                                                            u"0.00",
                                                            u"#,##0",
                                                            u"#,##0.00",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"0%",  // 0-9
                                                            u"0.00%",
                                                            u"0.00E+00",
                                                            u"?/?",
                                                            u"# ?\?/?\?",
                                                            u"mm/dd/YYYY",
                                                            u"DD-MMM-YY",
                                                            u"DD-MMM",
                                                            u"MMM-YY",  // 10-17
                                                            u"h:mm AM/PM",
                                                            u"h:mm:ss AM/PM",  // 18-19
                                                            u"hh:mm",
                                                            u"hh:mm:ss",
                                                            u"mm/dd/YYYY hh:mm",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",  // 20-29
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"#,##0 _$;-#,##0 _$",
                                                            u"#,##0 _$;[Red]-#,##0 _$",  // 30-38
                                                            u"#,##0.00 _$;-#,##0.00 _$",
                                                            u"#,##0.00 _$;[Red]-#,##0.00 _$",
                                                            u"",
                                                            u"",
                                                            u"",
                                                            u"",  // 39-44
                                                            u"mm:ss",
                                                            u"[h]:mm:ss",
                                                            u"mm:ss,0",
                                                            u"##0.0E+0",
                                                            u"@"};  // 45-49

// Masks to 7 bits first and clamps to 8..64 afterwards, so the result always fits the 7-bit colour
// fields of an XF. A sum of 3 is stored as 8 and one of 70 as 64, while 130 is first cut to 2 and
// so also ends up as 8.
std::uint16_t StoredColor(std::int32_t number) {
    // Border colours stay inside the palette and its first system colour.
    std::int32_t c = (number + ColorIndexOffset) & 0x7F;
    if (c < 8) c = 8;
    if (c > 64) c = 64;
    return static_cast<std::uint16_t>(c);
}

// Keeps a value inside its own bit field, so that one out of range cannot spill into its
// neighbours: 9 under a mask of 7 becomes 1. Converting to unsigned first also makes the later
// left shifts well defined for negative input.
std::uint32_t Masked(std::int32_t v, std::uint32_t mask) { return static_cast<std::uint32_t>(v) & mask; }

}  // namespace

// ---- FONT ----

TFontRecord::TFontRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // The getters read the fixed part without any check of their own, so it has to be complete
    // here.
    CheckRecordSize(*this, FontRecordFixedSize);
}

TBrvFontStyles TFontRecord::Style() const {
    TBrvFontStyles s;
    const std::uint16_t options = GetWord(Data(), 2);
    if (options & 0x02) s.Include(TBrvFontStyle::flsItalic);
    // Only a weight of exactly 700 counts as bold; 600, for example, is reported as not bold.
    if (GetWord(Data(), 6) == 700) s.Include(TBrvFontStyle::flsBold);
    if (options & 0x08) s.Include(TBrvFontStyle::flsStrikeOut);
    // The field holds one value, so a font read from a record is superscript, subscript or
    // neither, but not both.
    const std::uint16_t esc = GetWord(Data(), 8);
    if (esc == 1)
        s.Include(TBrvFontStyle::flsSuperscript);
    else if (esc == 2)
        s.Include(TBrvFontStyle::flsSubscript);
    return s;
}

// Unknown codes are read as no underline instead of raising an error. CreateFromBrvFont holds the
// reverse mapping, and the two must change together.
TBrvUnderline TFontRecord::Underline() const {
    switch (Data()[10]) {
        case 0x01:
            return TBrvUnderline::fu_Single;
        case 0x02:
            return TBrvUnderline::fu_Double;
        case 0x21:
            return TBrvUnderline::fu_SingleAccounting;
        case 0x22:
            return TBrvUnderline::fu_DoubleAccounting;
        default:
            return TBrvUnderline::fu_None;
    }
}

std::u16string TFontRecord::Name() const {
    const TBaseRecord* r = this;
    std::size_t pos = FontRecordFixedSize;
    // The first argument must be the one CreateFromBrvFont uses, 1 for font names against 2 for
    // number formats, or the text is read with a different layout from the one it was written
    // with.
    return TExcelString(1, r, pos).GetValue();
}

TBrvFont TFontRecord::BrvFont() const {
    TBrvFont f;
    f.Name = Name();
    f.Size20 = Height();
    // The structure numbers colours one higher than the record's ColorIndex; FillUsedColors adds
    // the same 1.
    f.ColorIndex = ColorIndex() + 1;
    f.Style = Style();
    f.Underline = Underline();
    f.Family = Family();
    f.CharSet = Charset();
    return f;
}

// Builds the record from nothing but the structure, so details the structure cannot hold are lost.
// A weight of 600, read as not bold, is written back as 400. The buffer starts zeroed and every
// fixed byte has a settled value, which AddFont needs for its byte comparison.
std::unique_ptr<TFontRecord> TFontRecord::CreateFromBrvFont(const TBrvFont& aFont) {
    const TExcelString name(1, aFont.Name, true);
    TRecordData d(FontRecordFixedSize + static_cast<std::size_t>(name.TotalSize()), 0);
    std::uint8_t* p = d.data();
    SetWord(p, 0, static_cast<std::uint16_t>(aFont.Size20));
    std::uint16_t options = 0;
    if (aFont.Style.Contains(TBrvFontStyle::flsItalic)) options |= 0x02;
    if (aFont.Style.Contains(TBrvFontStyle::flsStrikeOut)) options |= 0x08;
    SetWord(p, 2, options);
    SetWord(p, 4, static_cast<std::uint16_t>(aFont.ColorIndex + ColorIndexOffset));
    SetWord(p, 6, aFont.Style.Contains(TBrvFontStyle::flsBold) ? 700 : 400);
    // Subscript wins if a style contains both, as the field has room for only one of them.
    SetWord(p, 8,
            aFont.Style.Contains(TBrvFontStyle::flsSubscript)     ? 2
            : aFont.Style.Contains(TBrvFontStyle::flsSuperscript) ? 1
                                                                  : 0);
    std::uint8_t underline = 0;
    switch (aFont.Underline) {
        case TBrvUnderline::fu_Single:
            underline = 0x01;
            break;
        case TBrvUnderline::fu_Double:
            underline = 0x02;
            break;
        case TBrvUnderline::fu_SingleAccounting:
            underline = 0x21;
            break;
        case TBrvUnderline::fu_DoubleAccounting:
            underline = 0x22;
            break;
        default:
            break;
    }
    p[10] = underline;
    p[11] = aFont.Family;
    p[12] = aFont.CharSet;
    p[13] = 0;
    // The name goes right after the fixed part; the buffer was sized for exactly these two pieces.
    name.CopyToPtr(p, FontRecordFixedSize);
    return std::make_unique<TFontRecord>(xlr_FONT, std::move(d));
}

// Returns the index to store in an XF, not the position in the list. An equal font is reused, but
// only if all bytes agree, so a font that differs just in a byte the structure does not carry is
// added anew. Position 3 is returned as 3 and position 4 as 5; GetActualFontIndex undoes this.
std::int32_t TFontRecordList::AddFont(const TBrvFont& aFont) {
    std::unique_ptr<TFontRecord> rec = TFontRecord::CreateFromBrvFont(aFont);
    std::size_t index = Count();
    for (std::size_t i = 0; i < Count(); ++i) {
        const TFontRecord* f = (*this)[i];
        if (f && f->DataBytes() == rec->DataBytes()) {
            index = i;
            break;
        }
    }
    // An untouched index still equal to Count() means no match, and it is also the position the
    // appended record will get.
    if (index == Count()) Add(std::move(rec));
    // Stored font indexes skip 4.
    return static_cast<std::int32_t>(index > 3 ? index + 1 : index);
}

// ---- XF ----

TXFRecord::TXFRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, XFRecordSize);
}

// Turns a stored font index into a list position: 3 stays 3 and 5 becomes 4. An index past the end
// falls back to 0, the first font. An empty list gives 0 as well, so callers still have to test
// the position before using it.
std::int32_t TXFRecord::GetActualFontIndex(const TFontRecordList& FontList) const {
    std::int32_t i = FontIndex();
    if (i > 3) --i;
    return (i < 0 || static_cast<std::size_t>(i) >= FontList.Count()) ? 0 : i;
}

// Colour numbers in the structures start at 1. A stored value at or below the offset has no such
// number and is reported as 1.
std::int32_t TXFRecord::GetBorderColorIndex(std::size_t aPos, int FirstBit) const {
    const std::int32_t v = (GetWord(Data(), aPos) >> FirstBit) & 0x7F;
    return v > ColorIndexOffset ? v - ColorIndexOffset : 1;
}

// Same rule over a 32-bit read, needed because the diagonal colour at bits 14 to 20 crosses the
// boundary of a 16-bit word.
std::int32_t TXFRecord::GetBorderColorIndexExt(std::size_t aPos, int FirstBit) const {
    const std::int32_t v = static_cast<std::int32_t>((GetCardinal(Data(), aPos) >> FirstBit) & 0x7F);
    return v > ColorIndexOffset ? v - ColorIndexOffset : 1;
}

void TXFRecord::FillMisc(bool& Locked, bool& Hidden, std::int32_t& Parent, bool& aWrapText, bool& ShrinkToFit,
                         std::uint8_t& aRotation, std::uint8_t& Indent) const {
    const std::uint16_t v = GetWord(Data(), 4);
    Locked = (v & 1) != 0;
    Hidden = (v & 2) != 0;
    // The parent index stays in its place in the upper 12 bits and is not shifted down, so parent
    // 1 is reported as 16.
    Parent = v & 0xFFF0;
    aWrapText = WrapText();
    ShrinkToFit = (Data()[8] & 0x10) != 0;
    aRotation = Rotation();
    Indent = Data()[8] & 0x0F;
}

TBrvFormat TXFRecord::BrvFormat(const TFontRecordList& FontList, const TFormatRecordList& FormatList) const {
    TBrvFormat f;
    // The position is tested again because it is 0 even for an empty list, and an item may be
    // null. In both cases the font keeps its default values.
    const std::int32_t font = GetActualFontIndex(FontList);
    if (static_cast<std::size_t>(font) < FontList.Count() && FontList[static_cast<std::size_t>(font)])
        f.Font = FontList[static_cast<std::size_t>(font)]->BrvFont();
    // Bytes 10 and 11 hold two line styles each, the low four bits first. CreateFromFormat writes
    // the same four styles as a single word.
    f.Borders.Left = {static_cast<TBrvBorderStyle>(GetBorderStyle(10, 0)), GetBorderColorIndex(12, 0)};
    f.Borders.Right = {static_cast<TBrvBorderStyle>(GetBorderStyle(10, 4)), GetBorderColorIndex(12, 7)};
    f.Borders.Top = {static_cast<TBrvBorderStyle>(GetBorderStyle(11, 0)), GetBorderColorIndexExt(14, 0)};
    f.Borders.Bottom = {static_cast<TBrvBorderStyle>(GetBorderStyle(11, 4)), GetBorderColorIndexExt(14, 7)};
    f.Borders.Diagonal = {static_cast<TBrvBorderStyle>(GetBorderStyleExt(14, 21)), GetBorderColorIndexExt(14, 14)};
    f.Borders.DiagonalStyle = static_cast<TBrvDiagonalBorder>(DiagonalStyle());
    f.Format = FormatList.GetFormat(FormatIndex());
    // Patterns are numbered from 1 in the structure and from 0 in the record, hence the
    // subtraction when one is stored.
    f.FillPattern.Pattern = CellPattern() + 1;
    f.FillPattern.FgColorIndex = CellFgColorIndex();
    f.FillPattern.BgColorIndex = CellBgColorIndex();
    f.HAlignment = static_cast<THBrvAlignment>(HAlign());
    f.VAlignment = static_cast<TVBrvAlignment>(VAlign());
    FillMisc(f.Locked, f.Hidden, f.Parent, f.WrapText, f.ShrinkToFit, f.Rotation, f.Indent);
    return f;
}

// May add a font and a number format to the lists, and these stay there even if the caller then
// finds an identical XF and drops this one. Fmt.Parent is not used; the parent bits are left at
// zero.
std::unique_ptr<TXFRecord> TXFRecord::CreateFromFormat(const TBrvFormat& Fmt, TFontRecordList& FontList,
                                                       TFormatRecordList& FormatList) {
    TRecordData d(XFRecordSize, 0);
    std::uint8_t* p = d.data();
    SetWord(p, 0, static_cast<std::uint16_t>(FontList.AddFont(Fmt.Font)));
    SetWord(p, 2, FormatList.AddFormat(Fmt.Format));
    SetWord(p, 4, static_cast<std::uint16_t>((Fmt.Locked ? 1 : 0) | (Fmt.Hidden ? 2 : 0)));
    // Bits 0 to 2 hold the horizontal alignment, bit 3 the wrap flag, bits 4 to 6 the vertical
    // alignment and the high byte the rotation. Alignments 2 and 1 with wrapping and a rotation of
    // 90 give 0x02 + 0x08 + 0x10 + 0x5A00 = 0x5A1A.
    SetWord(p, 6,
            static_cast<std::uint16_t>(Masked(static_cast<std::int32_t>(Fmt.HAlignment), 7) | (Fmt.WrapText ? 8 : 0) |
                                       (Masked(static_cast<std::int32_t>(Fmt.VAlignment), 7) << 4) |
                                       (static_cast<std::uint32_t>(Fmt.Rotation) << 8)));
    // The indent has four bits, so 15 is the largest that survives; 17 would be stored as 1.
    SetWord(p, 8, static_cast<std::uint16_t>((Fmt.Indent & 0x0F) | (Fmt.ShrinkToFit ? 0x10 : 0) | 0xFC00));
    const auto style = [](const TBrvOneBorder& b) { return Masked(static_cast<std::int32_t>(b.Style), 0xF); };
    SetWord(p, 10,
            static_cast<std::uint16_t>(style(Fmt.Borders.Left) | (style(Fmt.Borders.Right) << 4) |
                                       (style(Fmt.Borders.Top) << 8) | (style(Fmt.Borders.Bottom) << 12)));
    // Left colour in bits 0 to 6, right colour in bits 7 to 13 and the diagonal direction in the
    // top two bits, where GetBorderColorIndex expects the colours at first bits 0 and 7.
    SetWord(p, 12,
            static_cast<std::uint16_t>(StoredColor(Fmt.Borders.Left.ColorIndex) |
                                       (StoredColor(Fmt.Borders.Right.ColorIndex) << 7) |
                                       (Masked(static_cast<std::int32_t>(Fmt.Borders.DiagonalStyle), 3) << 14)));
    // From the low end: top, bottom and diagonal colours of 7 bits each, the diagonal line style
    // at bit 21 and the fill pattern at bit 26. The diagonal colour is only masked, without the
    // clamping the four side colours get. Pattern 2 is stored as 1, which sets just bit 26 of its
    // field.
    SetCardinal(p, 14,
                StoredColor(Fmt.Borders.Top.ColorIndex) |
                    (static_cast<std::uint32_t>(StoredColor(Fmt.Borders.Bottom.ColorIndex)) << 7) |
                    (Masked(Fmt.Borders.Diagonal.ColorIndex + ColorIndexOffset, 0x7F) << 14) |
                    (style(Fmt.Borders.Diagonal) << 21) | (Masked(Fmt.FillPattern.Pattern - 1, 0x3F) << 26));
    SetWord(p, 18,
            static_cast<std::uint16_t>(Masked(Fmt.FillPattern.FgColorIndex + ColorIndexOffset, 0x7F) |
                                       (Masked(Fmt.FillPattern.BgColorIndex + ColorIndexOffset, 0x7F) << 7)));
    return std::make_unique<TXFRecord>(xlr_XF, std::move(d));
}

// Marks only colours that show: a border colour counts when its side has a line style, and a fill
// colour when the pattern uses it. Without this test, colours left behind in unused fields would
// be reported as used.
void TXFRecord::FillUsedColors(std::vector<bool>& UsedColors, const TFontRecordList& FontList) const {
    const auto mark = [&](std::int32_t n) {
        // Numbers beyond the vector are dropped silently, so the vector's size decides which
        // colours can be reported.
        if (n >= 0 && static_cast<std::size_t>(n) < UsedColors.size()) UsedColors[static_cast<std::size_t>(n)] = true;
    };
    if (GetBorderStyle(10, 0) != 0) mark(GetBorderColorIndex(12, 0));
    if (GetBorderStyle(10, 4) != 0) mark(GetBorderColorIndex(12, 7));
    if (GetBorderStyle(11, 0) != 0) mark(GetBorderColorIndexExt(14, 0));
    if (GetBorderStyle(11, 4) != 0) mark(GetBorderColorIndexExt(14, 7));
    // The diagonal is judged by its direction bits, not by its line style as the four sides are.
    if (DiagonalStyle() != 0) mark(GetBorderColorIndexExt(14, 14));
    const std::int32_t pattern = CellPattern();
    if (pattern != 0) mark(CellFgColorIndex());
    // Stored pattern 1 is a solid fill and shows only the foreground colour, so the background is
    // marked from pattern 2 on.
    if (pattern != 0 && pattern != 1) mark(CellBgColorIndex());
    const std::int32_t font = GetActualFontIndex(FontList);
    if (static_cast<std::size_t>(font) < FontList.Count() && FontList[static_cast<std::size_t>(font)])
        mark(FontList[static_cast<std::size_t>(font)]->ColorIndex() + 1);
}

// Compares as many bytes as XF has, so a longer stored record matches when it starts with the same
// data. The first match wins; without one, Index is -1.
bool TXFRecordList::FindFormat(const TXFRecord& XF, std::int32_t& Index) const {
    for (std::size_t i = 0; i < Count(); ++i) {
        const TXFRecord* r = (*this)[i];
        if (r && r->DataSize() >= XF.DataSize() && std::memcmp(r->Data(), XF.Data(), XF.DataSize()) == 0) {
            Index = static_cast<std::int32_t>(i);
            return true;
        }
    }
    Index = -1;
    return false;
}

std::vector<bool> TXFRecordList::GetUsedColors(std::int32_t ColorCount, const TFontRecordList& FontList) const {
    // A negative count becomes an empty vector instead of turning into a huge unsigned size. The
    // vector is indexed by colour number itself, so reporting colour n takes a count above n.
    std::vector<bool> used(static_cast<std::size_t>(std::max(ColorCount, 0)), false);
    for (std::size_t i = 0; i < Count(); ++i)
        if (const TXFRecord* r = (*this)[i]) r->FillUsedColors(used, FontList);
    return used;
}

// ---- FORMAT ----

TFormatRecord::TFormatRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // Ensures the two bytes of the format id; the text behind them is read only when Value is
    // called.
    CheckRecordSize(*this, 2);
}

// Lays out the id in the first two bytes and the text from offset 2, where Value starts reading.
std::unique_ptr<TFormatRecord> TFormatRecord::CreateFromData(std::u16string_view Fmt, std::uint16_t NewID) {
    const TExcelString s(2, Fmt, false);
    TRecordData d(2 + static_cast<std::size_t>(s.TotalSize()), 0);
    SetWord(d.data(), 0, NewID);
    s.CopyToPtr(d.data(), 2);
    return std::make_unique<TFormatRecord>(xlr_FORMAT, std::move(d));
}

std::u16string TFormatRecord::Value() const {
    const TBaseRecord* r = this;
    std::size_t pos = 2;
    return TExcelString(2, r, pos).GetValue();
}

// Ids 14 and 22 follow the date settings instead of the table. The first y, m or d in the short
// date format decides the order of the parts: "M/d/yy" with separator "/" gives "mm/dd/YYYY", and
// id 22 adds the time to it. If none of these letters occurs, the text from the table is used. An
// id outside the table gives an empty text.
std::u16string GetBuiltInFormat(std::int32_t Id, const TFormatSettings& Settings) {
    if (Id < 0 || Id >= BuiltInFormatCount) return {};
    if (Id == 14 || Id == 22) {
        // Going through unsigned char keeps a separator above 127 from being sign-extended into a
        // wrong UTF-16 unit.
        const std::u16string sep(1, static_cast<char16_t>(static_cast<unsigned char>(Settings.DateSeparator)));
        std::u16string date;
        for (char c : Settings.ShortDateFormat) {
            // Setting bit 0x20 turns an upper-case letter into its lower-case form, so "M" and "m"
            // are treated alike.
            const char l = static_cast<char>(c | 0x20);
            if (l == 'y') {
                date = u"YYYY" + sep + u"mm" + sep + u"dd";
                break;
            }
            if (l == 'm') {
                date = u"mm" + sep + u"dd" + sep + u"YYYY";
                break;
            }
            if (l == 'd') {
                date = u"dd" + sep + u"mm" + sep + u"YYYY";
                break;
            }
        }
        if (!date.empty()) {
            if (Id == 22)
                date += u" hh" +
                        std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(Settings.TimeSeparator))) +
                        u"mm";
            return date;
        }
    }
    return BuiltInFormats[Id];
}

std::size_t TFormatRecordList::Add(std::unique_ptr<TFormatRecord> aRecord) {
    // An appended record can break the id order, so the next Find has to sort again.
    FSorted = false;
    return TBaseRecordList::Add(std::move(aRecord));
}

void TFormatRecordList::Sort() {
    auto& l = List();
    // Null items go to the end, where Find expects them. The sort is stable, so among records with
    // the same id the earliest stays first. The casts count on every item that is not null being a
    // FORMAT record.
    std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) {
        if (!a || !b) return a && !b;
        return static_cast<const TFormatRecord&>(*a).FormatId() < static_cast<const TFormatRecord&>(*b).FormatId();
    });
    FSorted = true;
}

// Binary search for the first record whose id is not below aItem; on a miss, Index is the place
// where it would belong. For ids 164, 165 and 170, a search for 166 returns false with Index 2. It
// may reorder the list, so positions obtained earlier are no longer reliable afterwards.
bool TFormatRecordList::Find(std::int32_t aItem, std::size_t& Index) {
    if (!FSorted) Sort();
    std::size_t lo = 0, hi = Count();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const TFormatRecord* r = (*this)[mid];
        // A null item counts as larger than any id, in line with the order Sort gives.
        if (!r || r->FormatId() >= aItem)
            hi = mid;
        else
            lo = mid + 1;
    }
    Index = lo;
    return lo < Count() && (*this)[lo] && (*this)[lo]->FormatId() == aItem;
}

// Scans in list order, as a const method cannot sort. A record in the list takes precedence over
// the built-in text with the same id.
std::u16string TFormatRecordList::GetFormat(std::int32_t aFormatId) const {
    for (std::size_t i = 0; i < Count(); ++i)
        if (const TFormatRecord* r = (*this)[i]; r && r->FormatId() == aFormatId) return r->Value();
    return GetBuiltInFormat(aFormatId, FormatSettings());
}

// Looks in the list first, then among the built-in formats, and only then creates a record;
// "0.00%" thus gets id 10 without one. Texts are compared exactly, so a difference in letter case
// alone makes a new format. Ids 14 and 22 match by their text under the current date settings.
std::uint16_t TFormatRecordList::AddFormat(std::u16string_view Fmt) {
    for (std::size_t i = 0; i < Count(); ++i)
        if (const TFormatRecord* r = (*this)[i]; r && r->Value() == Fmt) return r->FormatId();
    for (std::int32_t id = 0; id < BuiltInFormatCount; ++id)
        if (GetBuiltInFormat(id, FormatSettings()) == Fmt) return static_cast<std::uint16_t>(id);
    if (!FSorted) Sort();
    // The new id is one above the highest in use, but never below FirstUserFormatId. Gaps between
    // existing ids are not filled.
    std::int32_t newId = FirstUserFormatId;
    for (std::size_t i = 0; i < Count(); ++i)
        if (const TFormatRecord* r = (*this)[i]) newId = std::max<std::int32_t>(newId, r->FormatId() + 1);
    // Tested while the id is still 32 bits wide; after narrowing, 65536 would have become 0.
    if (newId > 0xFFFF) RaiseExcel(ErrTooManyEntries, newId, 0xFFFF);
    Add(TFormatRecord::CreateFromData(Fmt, static_cast<std::uint16_t>(newId)));
    return static_cast<std::uint16_t>(newId);
}

// ---- PALETTE ----

TPaletteRecord::TPaletteRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // Two steps, because the colour count can be read only once its two bytes are known to exist.
    // A count of 56 then requires 2 + 4 * 56 = 226 bytes.
    CheckRecordSize(*this, 2);
    CheckRecordSize(*this, 2 + 4 * static_cast<std::size_t>(Count()));
}

// The new record always carries the complete default palette of 56 colours, so it meets the size
// rule of the constructor.
std::unique_ptr<TPaletteRecord> TPaletteRecord::CreateStandard() {
    TRecordData d(2 + 4 * PaletteSize, 0);
    SetWord(d.data(), 0, PaletteSize);
    for (std::int32_t i = 0; i < PaletteSize; ++i)
        SetCardinal(d.data(), 2 + 4 * static_cast<std::size_t>(i), StandardColors[i]);
    return std::make_unique<TPaletteRecord>(xlr_PALETTE, std::move(d));
}

// The index counts from 0 within the record, so 0 is palette entry 8. Testing it against the
// record's own count is enough to stay inside the data, since the constructor matched the two.
std::uint32_t TPaletteRecord::GetColor(std::int32_t index) const {
    if (index < 0 || index >= Count()) RaiseExcel(ErrIndexOutBounds, index, "Palette Color Index", 0, Count() - 1);
    return GetCardinal(Data(), 2 + 4 * static_cast<std::size_t>(index));
}

// Replaces an existing entry only; the record never grows.
void TPaletteRecord::SetColor(std::int32_t index, std::uint32_t colour) {
    if (index < 0 || index >= Count()) RaiseExcel(ErrTooManyEntries, index, Count() - 1);
    SetCardinal(Data(), 2 + 4 * static_cast<std::size_t>(index), colour);
}

// Reads the default table without needing a record. Red is in the lowest byte, so index 2,
// 0x0000FF, is pure red.
std::uint32_t TPaletteRecord::StandardPalette(std::int32_t index) {
    if (index < 0 || index >= PaletteSize) RaiseExcel(ErrIndexOutBounds, index, "Palette index", 0, PaletteSize - 1);
    return StandardColors[index];
}

}  // namespace qor
