#include "grid/WorkbookIO.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "foundation/Picture.h"
#include "grid/Columns.h"
#include "grid/Grid.h"
#include "grid/HtmlEntityTable.h"
#include "grid/StringGrid.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"
#include "platform/web/IWApplication.h"
#include "spreadsheet/drawings/DrawingGroup.h"
#include "spreadsheet/drawings/DrawingRecords.h"
#include "spreadsheet/file/DelimitedText.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/file/NumberFormat.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/RecordBytes.h"
#include "spreadsheet/records/SharedStrings.h"

namespace qor {

namespace {

// Format every cell falls back to when neither it, its row nor its column
// has one: the workbook's default cell format.
constexpr std::int32_t DefaultCellXF = 15;
// Palette positions the export may choose; the last one is never taken.
constexpr std::int32_t LastChosenPalettePos = 55;
// Entries of the palette-usage list (position 0 unused, 1 to 56).
constexpr std::int32_t PaletteUsageCount = 57;
// Solid fill in a format (patterns count from 1 there).
constexpr std::int32_t SolidPattern = 2;
// At most this many texts are announced to the workbook's string table
// ahead of an export (about 3 MB of room).
constexpr std::size_t MaxAnnouncedTexts = std::size_t{1} << 18;
constexpr char kSpreadsheetContentType[] = "application/vnd.ms-excel";
constexpr char kNoSessionFolder[] = "There is no session to write the export into";
constexpr char kBadExportName[] = "Invalid export file name: \"%s\"";
constexpr char kCellTooLong[] =
    "The cell in row %d, column %s (sheet cell %s) holds %d characters; a workbook cell holds at most %d";

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithNoCase(std::string_view s, std::size_t pos, std::string_view what) {
    if (s.size() - pos < what.size()) return false;
    for (std::size_t k = 0; k < what.size(); ++k)
        if (AsciiUpper(s[pos + k]) != AsciiUpper(what[k])) return false;
    return true;
}

// Every occurrence of What (ASCII, case ignored) replaced by By.
std::string ReplaceNoCase(std::string_view s, std::string_view What, std::string_view By) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (StartsWithNoCase(s, i, What)) {
            out += By;
            i += What.size();
        } else {
            out += s[i++];
        }
    }
    return out;
}

std::u16string UpperAscii16(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

std::u16string Truncated(std::u16string s) {
    if (s.size() > MaxXlsFontNameLength) {
        s.resize(MaxXlsFontNameLength);
        // Never leave half of a surrogate pair.
        if (s.back() >= 0xD800 && s.back() <= 0xDBFF) s.pop_back();
    }
    return s;
}

std::int32_t ColorDistance(std::uint32_t a, std::uint32_t b) {
    const auto d = [&](int shift) {
        const std::int32_t x =
            static_cast<std::int32_t>((a >> shift) & 0xFF) - static_cast<std::int32_t>((b >> shift) & 0xFF);
        return x * x;
    };
    return d(0) + d(8) + d(16);
}

// The nearest palette position (1..55) of a colour. With a usage list a
// free position is redefined to the exact colour when none matches exactly.
std::int32_t NearestPaletteIndex(TExcelFile& File, TColor Color, std::vector<bool>& Usage) {
    const std::uint32_t rgb = static_cast<std::uint32_t>(ColorToRGB(Color)) & 0xFFFFFF;
    std::int32_t best = 1;
    std::int32_t bestDistance = -1;
    for (std::int32_t p = 1; p <= LastChosenPalettePos; ++p) {
        const std::int32_t d = ColorDistance(rgb, File.GetColorPalette(p) & 0xFFFFFF);
        if (d == 0) return p;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    if (Usage.empty()) return best;
    for (std::size_t k = 0; k < 3 && k < Usage.size(); ++k) Usage[k] = true;
    std::int32_t freePos = -1;
    std::int32_t freeDistance = -1;
    const std::int32_t last = std::min<std::int32_t>(LastChosenPalettePos, static_cast<std::int32_t>(Usage.size()) - 1);
    for (std::int32_t p = 1; p <= last; ++p) {
        if (Usage[static_cast<std::size_t>(p)]) continue;
        const std::int32_t d = ColorDistance(rgb, File.GetColorPalette(p) & 0xFFFFFF);
        if (d == 0) return p;
        if (freeDistance < 0 || d < freeDistance) {
            freeDistance = d;
            freePos = p;
        }
    }
    if (freePos < 0) return best;
    File.SetColorPalette(freePos, rgb);
    Usage[static_cast<std::size_t>(freePos)] = true;
    return freePos;
}

// Tells the workbook's string table how many texts may come, so that it
// makes room once instead of growing step by step.
void AnnounceTexts(TExcelFile& File, std::size_t Count) {
    if (auto* xls = dynamic_cast<TXLSFile*>(&File); xls && xls->GetTWorkbook())
        xls->GetTWorkbook()->Globals().SST().ReserveEntries(std::min(Count, MaxAnnouncedTexts));
}

// Which palette positions the workbook's formats use.
std::vector<bool> UsedPaletteColors(TExcelFile& File) {
    if (auto* xls = dynamic_cast<TXLSFile*>(&File); xls && xls->GetTWorkbook()) {
        const TWorkbookGlobals& g = xls->GetTWorkbook()->Globals();
        return g.XF().GetUsedColors(PaletteUsageCount, g.Fonts());
    }
    // A file we cannot ask: treat every position as taken, so that no entry
    // a format relies on is redefined.
    return std::vector<bool>(PaletteUsageCount, true);
}

// The picture of a cell as JPEG bytes with its size in pixels; false when
// the graphic cannot be read.
bool PictureAsJpeg(const TIPicture& Picture, std::vector<std::uint8_t>& Jpeg, int& Width, int& Height) {
    TStringStream stream;
    Picture.SaveToStream(&stream);
    const std::string bytes = stream.DataString();
    if (bytes.empty()) return false;
    if (DetectImageFormat(bytes) == TImageFormat::Jpeg) {
        const TImageInfo info = ReadImageInfo(bytes);
        Width = info.Width;
        Height = info.Height;
        Jpeg.assign(bytes.begin(), bytes.end());
        return true;
    }
    const TDecodedImage decoded = DecodeImage(bytes);
    const std::string jpeg = EncodeJpeg(decoded.Image);
    Width = decoded.Image.Width;
    Height = decoded.Image.Height;
    Jpeg.assign(jpeg.begin(), jpeg.end());
    return true;
}

// Adds a picture through the file interface; a file interface without
// pictures leaves the cell empty.
template <class TFile>
bool AddSheetPicture(TFile& File, const std::vector<std::uint8_t>& Data, const TImageProperties& Props) {
    if constexpr (requires { File.AddImage(Data, xli_Jpeg, Props, at_MoveAndDontResize); }) {
        File.AddImage(Data, xli_Jpeg, Props, at_MoveAndDontResize);
        return true;
    } else {
        return false;
    }
}

// A cell's picture placed over the cell, one pixel in from its top-left
// corner, keeping its size when cells are resized. A graphic that cannot be
// decoded is left out.
void AddCellPicture(TExcelFile& File, std::int32_t Row, std::int32_t Col, const TIPicture& Picture) {
    if (Picture.IsPictureEmpty()) return;
    std::vector<std::uint8_t> jpeg;
    int w = 0, h = 0;
    try {
        if (!PictureAsJpeg(Picture, jpeg, w, h)) return;
    } catch (const EInvalidGraphic&) {
        return;
    }
    TImageProperties props;
    CalcImageCells(&File, Row, Col, props, w, h, 1, 1);
    AddSheetPicture(File, jpeg, props);
}

TBrvFormat LoadCellFormat(TExcelFile& File, std::int32_t Row, std::int32_t Col) {
    std::int32_t xf = File.GetCellFormat(Row, Col);
    if (xf < 0) {
        xf = File.GetRowFormat(Row);
        if (xf <= 0) {
            xf = File.GetColumnFormat(Col);
            if (xf < 0) xf = DefaultCellXF;
        }
    }
    return File.GetFormatList(xf);
}

// Formats read and added during one export: equal cell styles are looked up
// once, not once per cell (the format list only grows meanwhile).
class TFormatCache {
public:
    explicit TFormatCache(TExcelFile& File) : FFile(File) {}
    const TBrvFormat& Format(std::int32_t Index) {
        auto it = FRead.find(Index);
        if (it == FRead.end()) it = FRead.emplace(Index, FFile.GetFormatList(Index)).first;
        return it->second;
    }
    // The index of the cell's format as the export starts from it: its
    // own, else its row's, else its column's, else the default cell format.
    std::int32_t CellXF(std::int32_t Row, std::int32_t Col) {
        std::int32_t xf = FFile.GetCellFormat(Row, Col);
        if (xf < 0) {
            xf = FFile.GetRowFormat(Row);
            if (xf <= 0) {
                xf = FFile.GetColumnFormat(Col);
                if (xf < 0) xf = DefaultCellXF;
            }
        }
        return xf;
    }
    const TBrvFormat& CellFormat(std::int32_t Row, std::int32_t Col) { return Format(CellXF(Row, Col)); }
    // AddFormat, remembered for the last format of each slot.
    std::int32_t Add(std::size_t Slot, const TBrvFormat& Fmt) {
        if (Slot >= FAdded.size()) FAdded.resize(Slot + 1);
        auto& [fmt, index] = FAdded[Slot];
        if (index < 0 || !(fmt == Fmt)) {
            index = FFile.AddFormat(Fmt);
            fmt = Fmt;
        }
        return index;
    }

private:
    TExcelFile& FFile;
    std::unordered_map<std::int32_t, TBrvFormat> FRead;
    std::vector<std::pair<TBrvFormat, std::int32_t>> FAdded;
};

// The typed writer gives a date the prepared format with its own number
// format; any other value it stores must carry the prepared format too.
bool NeedsPreparedFormat(TFormatCache& Cache, std::int32_t Stored, const TBrvFormat& Fmt) {
    TBrvFormat got = Cache.Format(Stored);
    const bool dateFormatted = got.Format != Fmt.Format && (got.Format = Fmt.Format, got == Fmt);
    return !dateFormatted;
}

void KeepPreparedFormat(TExcelFile& File, TFormatCache& Cache, std::size_t Slot, std::int32_t Row, std::int32_t Col,
                        const TBrvFormat& Fmt) {
    const std::int32_t prepared = Cache.Add(Slot, Fmt);
    const std::int32_t stored = File.GetCellFormat(Row, Col);
    if (stored != prepared && NeedsPreparedFormat(Cache, stored, Fmt)) File.SetCellFormat(Row, Col, prepared);
}

// What a column gives the format of its cells: fill, font, alignment, the
// locked flag and wrapping.
void ApplyColumnFormat(TBrvFormat& fmt, TExcelFile& File, const TQorWebGridColumn& column, const TAWGIOOptions& opt,
                       bool Wrap, std::vector<bool>& Usage) {
    if (opt.ExportReadonlyCellsAsLocked()) fmt.Locked = column.Editor() == edNone;
    if (Wrap) fmt.WrapText = true;
    if (column.Color() != clNone) {
        fmt.FillPattern.Pattern = SolidPattern;
        fmt.FillPattern.FgColorIndex = NearestPaletteIndex(File, column.Color(), Usage);
    }
    const TIWFont& font = column.Font();
    if (font.Color() != clNone) fmt.Font.ColorIndex = NearestPaletteIndex(File, font.Color(), Usage);
    fmt.Font.Size20 = (font.Size() > 0 ? font.Size() : DefaultXlsFontSize) * 20;
    if (!font.FontFamily().empty()) {
        std::u16string family = FirstFontFamily(font.FontFamily());
        if (!family.empty()) fmt.Font.Name = std::move(family);
    } else if (!font.FontName().empty()) {
        fmt.Font.Name = Truncated(Utf8ToUtf16(font.FontName()));
    }
    const auto setStyle = [&](TBrvFontStyle s, bool on) {
        if (on)
            fmt.Font.Style.Include(s);
        else
            fmt.Font.Style.Exclude(s);
    };
    setStyle(TBrvFontStyle::flsBold, font.Bold());
    setStyle(TBrvFontStyle::flsItalic, font.Italic());
    setStyle(TBrvFontStyle::flsStrikeOut, font.StrikeOut());
    fmt.Font.Underline = font.Underline() ? TBrvUnderline::fu_Single : TBrvUnderline::fu_None;
    switch (column.Alignment()) {
        case taLeftJustify:
            fmt.HAlignment = THBrvAlignment::fha_left;
            break;
        case taRightJustify:
            fmt.HAlignment = THBrvAlignment::fha_right;
            break;
        case taCenter:
            fmt.HAlignment = THBrvAlignment::fha_center;
            break;
        default:
            fmt.HAlignment = THBrvAlignment::fha_general;
            break;
    }
}

// The formats the exported columns give their cells, worked out once per
// column, starting format and wrap setting instead of once per cell; kept
// only while no event can change a format (or the grid) between cells.
// Adding a format that is already there gives its index again, so adding
// each one once gives the same workbook.
class TColumnFormats {
public:
    struct TEntry {
        std::int32_t BaseXF;
        bool Wrap;
        TBrvFormat Fmt;
        // The index of Fmt once added, else -1.
        std::int32_t Prepared = -1;
        // Whether a cell the typed writer stored with a format needs the
        // prepared one set, by that format.
        std::vector<std::pair<std::int32_t, bool>> NeedsPrepared;
    };
    TEntry* Find(std::size_t Slot, std::int32_t BaseXF, bool Wrap) {
        if (Slot >= FSlots.size()) return nullptr;
        for (TEntry& e : FSlots[Slot])
            if (e.BaseXF == BaseXF && e.Wrap == Wrap) return &e;
        return nullptr;
    }
    TEntry& Add(std::size_t Slot, std::int32_t BaseXF, bool Wrap, TBrvFormat Fmt) {
        if (Slot >= FSlots.size()) FSlots.resize(Slot + 1);
        return FSlots[Slot].emplace_back(TEntry{BaseXF, Wrap, std::move(Fmt), -1, {}});
    }

private:
    // Entries by slot; a few per column.
    std::vector<std::vector<TEntry>> FSlots;
};

std::int32_t PreparedIndex(TColumnFormats::TEntry& Entry, TFormatCache& Cache, std::size_t Slot) {
    if (Entry.Prepared < 0) Entry.Prepared = Cache.Add(Slot, Entry.Fmt);
    return Entry.Prepared;
}

void KeepPreparedFormat(TExcelFile& File, TFormatCache& Cache, std::size_t Slot, std::int32_t Row, std::int32_t Col,
                        TColumnFormats::TEntry& Entry) {
    const std::int32_t prepared = PreparedIndex(Entry, Cache, Slot);
    const std::int32_t stored = File.GetCellFormat(Row, Col);
    if (stored == prepared) return;
    auto it = std::find_if(Entry.NeedsPrepared.begin(), Entry.NeedsPrepared.end(),
                           [&](const auto& p) { return p.first == stored; });
    if (it == Entry.NeedsPrepared.end())
        it = Entry.NeedsPrepared.insert(it, {stored, NeedsPreparedFormat(Cache, stored, Entry.Fmt)});
    if (it->second) File.SetCellFormat(Row, Col, prepared);
}

// Ends the render pass (and puts a data cursor back) however the export
// leaves the loop.
class TRenderScope {
public:
    TRenderScope(TQorCustomWebGrid& Grid, bool DataAware) : FGrid(Grid), FDataAware(DataAware) {
        if (FDataAware) FGrid.SaveRenderPosition();
        FGrid.BeginRender();
    }
    ~TRenderScope() {
        FGrid.EndRender();
        if (FDataAware) FGrid.RestoreRenderPosition();
    }
    TRenderScope(const TRenderScope&) = delete;
    TRenderScope& operator=(const TRenderScope&) = delete;

private:
    TQorCustomWebGrid& FGrid;
    bool FDataAware;
};

// Frees the file object at the end of an operation, whatever happened.
class TOwnFileScope {
public:
    explicit TOwnFileScope(std::unique_ptr<TExcelFile>& File) : FFile(File) {}
    ~TOwnFileScope() {
        if (!FFile) return;
        try {
            FFile->CloseFile();
        } catch (const std::exception&) {
            // Closing is best effort; the operation's own outcome stands.
        }
        try {
            FFile->Disconnect();
        } catch (const std::exception&) {
        }
        FFile.reset();
    }
    TOwnFileScope(const TOwnFileScope&) = delete;
    TOwnFileScope& operator=(const TOwnFileScope&) = delete;

private:
    std::unique_ptr<TExcelFile>& FFile;
};

}  // namespace

// ---- Options ------------------------------------------------------------------------------------

void TAWGIOOptions::Assign(const TPersistent& Source) {
    const auto* o = dynamic_cast<const TAWGIOOptions*>(&Source);
    if (!o) {
        TPersistent::Assign(Source);
        return;
    }
    FImportCellProperties = o->FImportCellProperties;
    FImportFormulas = o->FImportFormulas;
    FExportCellFormats = o->FExportCellFormats;
    FExportCellProperties = o->FExportCellProperties;
    FExportImages = o->FExportImages;
    FExportReadonlyCellsAsLocked = o->FExportReadonlyCellsAsLocked;
    FExportWordWrapped = o->FExportWordWrapped;
    FExportHTMLTags = o->FExportHTMLTags;
    FExportHeader = o->FExportHeader;
    FUseExcelStandardColorPalette = o->FUseExcelStandardColorPalette;
    FExportHiddenColumns = o->FExportHiddenColumns;
}

// ---- Cell-text helpers --------------------------------------------------------------------------

std::string StripHtmlTags(std::string_view Text) {
    std::string s = ReplaceNoCase(Text, "<BR>", "\r\n");
    s = ReplaceNoCase(s, "<HR>", "\r\n");
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            out += s[i++];
            continue;
        }
        const std::size_t close = s.find('>', i + 1);
        if (close == std::string::npos) {
            out.append(s, i, std::string::npos);
            break;
        }
        i = close + 1;
    }
    return out;
}

std::string DecodeHtmlEntities(std::string_view Text) {
    // Longest reference decoded: the longest name, or a number with leading
    // zeros of that length.
    constexpr std::size_t MaxReferenceLength = 40;
    constexpr char32_t Replacement = 0xFFFD;
    std::string out;
    out.reserve(Text.size());
    std::size_t i = 0;
    while (i < Text.size()) {
        if (Text[i] != '&') {
            out += Text[i++];
            continue;
        }
        // Looked for within a reference's length only, so that a text of many
        // '&' costs no more than its length.
        const std::size_t near = Text.substr(i + 1, MaxReferenceLength).find(';');
        const std::size_t semi = near == std::string_view::npos ? near : i + 1 + near;
        if (semi == std::string_view::npos) {
            out += Text[i++];
            continue;
        }
        const std::string_view body = Text.substr(i + 1, semi - i - 1);
        if (body.size() >= 2 && body[0] == '#') {
            const bool hex = body[1] == 'x' || body[1] == 'X';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            bool ok = !digits.empty();
            char32_t code = 0;
            for (const char c : digits) {
                int v;
                if (c >= '0' && c <= '9')
                    v = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                else {
                    ok = false;
                    break;
                }
                // Past the last character the value only matters as "too large".
                if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
            }
            if (!ok) {
                out += Text[i++];
                continue;
            }
            // What a browser shows: NUL, surrogates and values past Unicode
            // as the replacement character, 128 to 159 as Windows-1252 has them.
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                code = Replacement;
            else if (code >= 0x80 && code <= 0x9F)
                code = kHtmlC1Characters[code - 0x80];
            AppendUtf8(out, code);
            i = semi + 1;
            continue;
        }
        const THtmlEntity* const end = kHtmlEntities + kHtmlEntityCount;
        const THtmlEntity* const found = std::lower_bound(
            kHtmlEntities, end, body, [](const THtmlEntity& e, std::string_view name) { return e.Name < name; });
        if (found == end || found->Name != body) {
            out += Text[i++];
            continue;
        }
        out += found->Text;
        i = semi + 1;
    }
    return out;
}

std::u16string FirstFontFamily(std::string_view FamilyList) {
    std::string_view first = FamilyList.substr(0, FamilyList.find(','));
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!first.empty() && isSpace(first.front())) first.remove_prefix(1);
    while (!first.empty() && isSpace(first.back())) first.remove_suffix(1);
    if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') && first.back() == first.front())
        first = first.substr(1, first.size() - 2);
    return Truncated(Utf8ToUtf16(first));
}

// ---- Component ----------------------------------------------------------------------------------

TQorAdvWebGridExcelIO::TQorAdvWebGridExcelIO() : FOptions(std::make_unique<TAWGIOOptions>()) {}

TQorAdvWebGridExcelIO::~TQorAdvWebGridExcelIO() = default;

void TQorAdvWebGridExcelIO::Notification(const TIWComponent* AComponent) {
    if (AComponent && AComponent == FAdvWebGrid) FAdvWebGrid = nullptr;
}

void TQorAdvWebGridExcelIO::Notification(const TExcelAdapter* AAdapter) {
    if (AAdapter && AAdapter == FAdapter) FAdapter = nullptr;
}

TQorAdvWebGridExcelIO::TColumnRange TQorAdvWebGridExcelIO::ColumnRange() const {
    const int n = FAdvWebGrid->Columns().Count();
    TColumnRange r;
    r.First = FGridStartCol >= 1 && FGridStartCol <= n && FGridStartCol <= FGridEndCol ? FGridStartCol : 0;
    r.End = FGridEndCol >= 1 && FGridEndCol <= n && FGridEndCol >= FGridStartCol ? FGridEndCol : n;
    return r;
}

std::unique_ptr<TExcelFile> TQorAdvWebGridExcelIO::TakeFile() {
    if (FAdapter) return FAdapter->GetWorkbook();
    return std::make_unique<TXLSFile>(nullptr, false);
}

// ---- Export -------------------------------------------------------------------------------------

namespace {

// Replaces in place, without copying a text that cannot hold `What` (the
// common case of a cell).
void ReplaceNoCaseIn(std::string& s, std::string_view What, std::string_view By) {
    const char first = What.empty() ? '\0' : What[0];
    const bool found = std::any_of(s.begin(), s.end(), [&](char ch) { return AsciiUpper(ch) == AsciiUpper(first); });
    if (found) s = ReplaceNoCase(s, What, By);
}

// Canonical form of a decimal number: its significant digits without
// leading or trailing zeros, and the power of ten of the first of them.
struct TDecimalDigits {
    std::string Digits;
    std::int64_t Exponent = 0;
    bool operator==(const TDecimalDigits&) const = default;
};

// Reads sign, digits, one decimal separator and an exponent; group
// separators among the integer digits are passed over. False for anything
// else.
bool ReadDecimal(std::string_view t, char decimal, char group, TDecimalDigits& out) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::string digits;
    std::int64_t intDigits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch >= '0' && ch <= '9') {
            digits += ch;
            if (!point) ++intDigits;
        } else if (ch == decimal && !point) {
            point = true;
        } else if (ch == group && !point && group != '\0') {
        } else {
            break;
        }
    }
    if (digits.empty()) return false;
    std::int64_t exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
        if (i == t.size()) return false;
        for (; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            // Far past what a double holds; the value stays "too large".
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    if (i != t.size()) return false;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        out = {};
        return true;
    }
    const std::size_t last = digits.find_last_not_of('0');
    out.Digits = digits.substr(first, last - first + 1);
    out.Exponent = intDigits - static_cast<std::int64_t>(first) - 1 + exponent;
    return true;
}

// False for a text that reads as a plain number the sheet's 64-bit numbers
// cannot hold as written (1234567890123456789 would come back as ...768):
// the nearest double, written with the fewest digits that read back to it,
// is another number. Any other text is true: the typed writer decides.
bool HeldExactlyAsNumber(std::string_view Text, const TFormatSettings& Settings) {
    const std::size_t from = Text.find_first_not_of(' ');
    if (from == std::string_view::npos) return true;
    const std::string_view t = Text.substr(from, Text.find_last_not_of(' ') - from + 1);
    TDecimalDigits written;
    if (!ReadDecimal(t, Settings.DecimalSeparator, Settings.ThousandSeparator, written)) return true;
    // Fifteen significant digits always come back as written.
    if (written.Digits.size() <= 15 && written.Exponent > -300 && written.Exponent < 300) return true;
    const std::string plain =
        written.Digits + "e" + std::to_string(written.Exponent - static_cast<std::int64_t>(written.Digits.size()) + 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value) || value == 0) return false;
    char shortest[32];
    const auto res = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    TDecimalDigits held;
    return ReadDecimal(std::string_view(shortest, static_cast<std::size_t>(res.ptr - shortest)), '.', '\0', held) &&
           held == written;
}

// A cell text longer than a workbook cell holds refuses the export, naming
// the cell.
void CheckCellLength(std::string_view Text, const TQorWebGridColumn& Column, int GridCol, int GridRow, std::int32_t Row,
                     std::int32_t Col) {
    if (Text.size() <= MaxXlsCellTextLength) return;
    const std::size_t units = Utf8ToUtf16(Text).size();
    if (units <= MaxXlsCellTextLength) return;
    const std::string title = Column.Title().empty() ? std::to_string(GridCol + 1) : "\"" + Column.Title() + "\"";
    RaiseExcel(kCellTooLong, GridRow + 1, title, Utf16ToUtf8(ColumnIndexToLetters(Col)) + std::to_string(Row),
               static_cast<std::int64_t>(units), static_cast<std::int64_t>(MaxXlsCellTextLength));
}

// The text as UTF-16 in a buffer kept between cells; plain ASCII (most
// cells) is widened without a converter call or an allocation.
void ToUtf16(std::string_view Text, std::u16string& Out) {
    if (std::all_of(Text.begin(), Text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
        Out.assign(Text.size(), u'\0');
        std::transform(Text.begin(), Text.end(), Out.begin(),
                       [](char ch) { return static_cast<char16_t>(static_cast<unsigned char>(ch)); });
    } else {
        Out = Utf8ToUtf16(Text);
    }
}

}  // namespace

std::string TQorAdvWebGridExcelIO::XLSExport(const std::string& FileName, TIWApplication* WebApplication,
                                             std::u16string_view SheetName, int /*SheetPos*/, int SelectSheet,
                                             TInsertInSheet /*InsertInSheet*/) {
    if (!FAdvWebGrid) throw EExcelException(ErrNoAdapter);
    TIWApplication* session = WebApplication ? WebApplication : qor::WebApplication();
    if (!session) throw EExcelException(kNoSessionFolder);
    // Only the last part of the name: the file stays in the session's folder.
    std::string slashed = FileName;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::string name = std::filesystem::path(slashed).filename().string();
    if (name.empty() || name == "." || name == "..") RaiseExcel(kBadExportName, FileName);
    std::string path = session->UserCacheDir();
    if (path.empty() || path.back() != '/') path += '/';
    path += name;

    std::unique_ptr<TExcelFile> file = TakeFile();
    {
        TOwnFileScope own(file);
        file->Connect();
        file->NewFile(1);
        FWorkSheetNum = 1;
        FWorkSheet = 1;
        ExportGridToSheet(*file);
        if (!SheetName.empty()) file->SetActiveSheetName(SheetName);
        // The earlier file goes, with its place in the session's cache.
        session->RemoveCacheFile(path);
        file->SelectSheet(SelectSheet);
        file->Save(true, path, {}, {}, nullptr);
    }
    // Private like every cache file, and counted against the session's and
    // the server's cache budgets: noted as made, then as written.
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    session->NoteCacheFile(path);
    session->NoteCacheFile(path);
    if (WebApplication) WebApplication->SendFile(path, false, kSpreadsheetContentType);
    return path;
}

void TQorAdvWebGridExcelIO::ExportGridToSheet(TExcelFile& File) {
    TQorCustomWebGrid& grid = *FAdvWebGrid;
    const TAWGIOOptions& opt = *FOptions;
    const TColumnRange range = ColumnRange();
    std::vector<bool> usage;
    if (!opt.UseExcelStandardColorPalette()) usage = UsedPaletteColors(File);

    int total = 0, rowOffset = 0, activeInPage = 0;
    grid.GetPagingInfo(total, rowOffset, activeInPage);

    std::vector<int> exported;
    for (int i = range.First; i < range.End; ++i)
        if (opt.ExportHiddenColumns() || grid.Columns().Items(i)->Visible()) exported.push_back(i);

    AnnounceTexts(File, static_cast<std::size_t>(std::max(total, 0)) * exported.size());
    int headerRows = 0;
    if (opt.ExportHeader()) {
        headerRows = 1;
        int k = 0;
        for (const int i : exported) File.SetCellValue(1, range.First + ++k, Variant(grid.Columns().Items(i)->Title()));
    }

    // Every grid is read by absolute row without moving its active row, page
    // or edit state: a grid over a data set through a read view, since
    // moving its cursor would post or end a pending edit. The cell interface
    // counts rows from the current page's start.
    const bool dataAware = grid.IsDataAware();
    TRenderScope render(grid, dataAware);
    TFormatCache formats(File);
    // A grid that keeps its own cells knows which of them hold plain text;
    // those go to the sheet as the text they show, never as their escaped
    // markup.
    const auto* textCells = dynamic_cast<const TQorCustomAdvWebGrid*>(&grid);
    // Kept across cells so that their buffers are reused.
    std::string text;
    std::u16string wide, dateFormat, timeFormat;
    TBrvFormat fmt;
    // Without events a cell's format follows from its column, its starting
    // format and its wrapping alone.
    const bool sameFormats =
        opt.ExportCellProperties() && !OnCellFormat && !OnExportColumnFormat && !OnDateTimeFormat && !OnProgress;
    TColumnFormats columnFormats;
    for (int r = 0; r < total; ++r) {
        if (dataAware) grid.ViewRecord(r);
        const int gridRow =
            static_cast<int>(std::clamp<std::int64_t>(std::int64_t{r} - rowOffset, INT32_MIN, INT32_MAX));
        const std::int32_t R = r + headerRows + 1;
        int k = 0;
        for (const int i : exported) {
            const std::int32_t c = range.First + ++k;
            const std::size_t slot = static_cast<std::size_t>(k);
            const TQorWebGridColumn& column = *grid.Columns().Items(i);
            const std::int32_t baseXF = formats.CellXF(R, c);

            bool isPicture = false;
            if (opt.ExportImages()) {
                if (std::unique_ptr<TIPicture> pic = grid.GetCellPicture(i, gridRow)) {
                    isPicture = true;
                    AddCellPicture(File, R, c, *pic);
                }
            }
            text.clear();
            if (!isPicture) grid.GetCellData(i, gridRow, text);
            bool wrap = opt.ExportWordWrapped();
            // Text without '&' or '<' holds no markup to work on (most cells).
            if (std::none_of(text.begin(), text.end(), [](char ch) { return ch == '&' || ch == '<'; })) {
                wrap = wrap || text.find('\n') != std::string::npos;
            } else {
                const bool plainText = textCells && !dataAware && textCells->CellTyped(i, r);
                if (!opt.ExportHTMLTags() || plainText) ReplaceNoCaseIn(text, "<br>", "\n");
                if (!opt.ExportHTMLTags() && text.find("</") != std::string::npos) text = StripHtmlTags(text);
                // A reference is written as the character the cell shows for
                // it; a lone "&nbsp;" is how the grid draws an empty cell.
                if (text == "&nbsp;")
                    text.clear();
                else
                    text = DecodeHtmlEntities(text);
                wrap = wrap || text.find('\n') != std::string::npos;
            }
            CheckCellLength(text, column, i, r, R, c);

            TColumnFormats::TEntry* same = nullptr;
            if (sameFormats) {
                same = columnFormats.Find(slot, baseXF, wrap);
                if (!same) {
                    TBrvFormat first = formats.Format(baseXF);
                    ApplyColumnFormat(first, File, column, opt, wrap, usage);
                    same = &columnFormats.Add(slot, baseXF, wrap, std::move(first));
                }
            } else {
                fmt = formats.Format(baseXF);
                ApplyColumnFormat(fmt, File, column, opt, wrap, usage);
                if (OnCellFormat) OnCellFormat(grid, i, r, c, R, text, fmt);
            }
            bool asString = !opt.ExportCellFormats();
            if (OnExportColumnFormat) OnExportColumnFormat(grid, i, r, c, R, text, asString);
            // A number with more digits than the sheet's numbers keep would
            // come back as another number: it is written as the text it is.
            if (!asString && !HeldExactlyAsNumber(text, CurrentFormatSettings())) asString = true;
            if (asString) {
                File.SetCellValue(R, c, Variant(text));
                if (same)
                    File.SetCellFormat(R, c, PreparedIndex(*same, formats, slot));
                else if (opt.ExportCellProperties())
                    File.SetCellFormat(R, c, formats.Add(slot, fmt));
            } else {
                ToUtf16(text, wide);
                if (same) {
                    File.SetCellString(R, c, wide, same->Fmt, FDateFormat, FTimeFormat);
                    KeepPreparedFormat(File, formats, slot, R, c, *same);
                } else {
                    dateFormat = FDateFormat;
                    timeFormat = FTimeFormat;
                    if (OnDateTimeFormat) OnDateTimeFormat(grid, i, r, c, R, text, dateFormat, timeFormat);
                    if (!opt.ExportCellProperties()) fmt = formats.CellFormat(R, c);
                    File.SetCellString(R, c, wide, fmt, dateFormat, timeFormat);
                    KeepPreparedFormat(File, formats, slot, R, c, fmt);
                }
            }
            if (OnProgress) OnProgress(*this, FWorkSheet, FWorkSheetNum, r, total - 1);
        }
        if (dataAware) grid.NextRecord();
    }
}

// ---- Import -------------------------------------------------------------------------------------

void TQorAdvWebGridExcelIO::XLSImport(const std::string& FileName) { DoImport(FileName, -1, {}); }

void TQorAdvWebGridExcelIO::XLSImport(const std::string& FileName, int SheetNumber) {
    DoImport(FileName, SheetNumber, {});
}

void TQorAdvWebGridExcelIO::XLSImport(const std::string& FileName, std::u16string_view SheetName) {
    if (SheetName.empty()) RaiseExcel(ErrInvalidSheetName, std::string{});
    DoImport(FileName, 0, SheetName);
}

void TQorAdvWebGridExcelIO::LoadSheetNames(const std::string& FileName) {
    std::unique_ptr<TExcelFile> file = TakeFile();
    TOwnFileScope own(file);
    file->Connect();
    OpenByExtension(*file, FileName);
    int sheet = 0;
    ReadSheetNames(*file, {}, sheet);
}

void TQorAdvWebGridExcelIO::OpenByExtension(TExcelFile& File, const std::string& FileName) {
    std::string ext = std::filesystem::path(FileName).extension().string();
    for (char& ch : ext) ch = AsciiUpper(ch);
    if (ext == ".CSV")
        ImportTextFile(File, FileName,
                       static_cast<char16_t>(static_cast<unsigned char>(CurrentFormatSettings().ListSeparator)));
    else if (ext == ".TXT")
        ImportTextFile(File, FileName, u'\t');
    else
        File.OpenFile(FileName);
}

void TQorAdvWebGridExcelIO::ImportTextFile(TExcelFile& File, const std::string& FileName, char16_t Delim) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    File.NewFile(3);
    // Text files are UTF-8 unless a byte-order mark says otherwise.
    LoadFromTextDelim(stream, File, Delim, 1, 1, {}, TEncoding::UTF8, true);
}

void TQorAdvWebGridExcelIO::ReadSheetNames(TExcelFile& File, std::u16string_view SheetName, int& SheetNumber) {
    const std::int32_t count = File.SheetCount();
    FSheetNames.assign(static_cast<std::size_t>(std::max(count, 0)), std::u16string());
    FWorkSheetNum = count;
    const std::u16string wanted = UpperAscii16(SheetName);
    for (std::int32_t s = 1; s <= count; ++s) {
        FWorkSheet = s;
        File.SetActiveSheet(s);
        FSheetNames[static_cast<std::size_t>(s - 1)] = File.ActiveSheetName();
        if (!SheetName.empty() && UpperAscii16(FSheetNames[static_cast<std::size_t>(s - 1)]) == wanted) SheetNumber = s;
    }
}

void TQorAdvWebGridExcelIO::DoImport(const std::string& FileName, int SheetNumber, std::u16string_view SheetName) {
    if (!FAdvWebGrid) throw EExcelException(ErrNoAdapter);
    std::unique_ptr<TExcelFile> file = TakeFile();
    TOwnFileScope own(file);
    file->Connect();
    OpenByExtension(*file, FileName);
    int sheet = SheetName.empty() ? SheetNumber : 0;
    ReadSheetNames(*file, SheetName, sheet);
    if (!SheetName.empty() && sheet < 1) RaiseExcel(ErrInvalidSheetName, Utf16ToUtf8(SheetName));
    if (sheet < 1) sheet = 1;
    FWorkSheetNum = 1;
    FWorkSheet = 1;
    if (sheet > file->SheetCount()) RaiseExcel(ErrIndexOutBounds, sheet, "ActiveSheet", 1, file->SheetCount());
    file->SetActiveSheet(sheet);
    file->SelectSheet(sheet);
    ImportSheetToGrid(*file);
}

void TQorAdvWebGridExcelIO::ImportSheetToGrid(TExcelFile& File) {
    TQorCustomWebGrid& grid = *FAdvWebGrid;
    const TAWGIOOptions& opt = *FOptions;
    const int first = ColumnRange().First;
    const std::int32_t m = File.MaxCol();
    const std::int32_t M = File.MaxRow();

    grid.ClearCells();
    int total = 0, rowOffset = 0, activeInPage = 0;
    grid.GetPagingInfo(total, rowOffset, activeInPage);
    grid.UpdateTotalRows(std::max(0, M - FXlsStartRow + 1));
    grid.GetPagingInfo(total, rowOffset, activeInPage);

    TQorWebGridColumns& columns = grid.Columns();
    const int wanted = std::max(0, m - FXlsStartCol + 1) + first;
    while (columns.Count() < wanted) columns.Add()->SetColumnType(ctNormal);
    while (columns.Count() > wanted) columns.Delete(columns.Count() - 1);

    const bool dataAware = grid.IsDataAware();
    const bool dates1904 = File.Options1904Dates();
    for (std::int32_t R = FXlsStartRow; R <= M; ++R) {
        const int g = R - FXlsStartRow;
        TStringList& post = grid.PostData();
        post.Clear();
        for (int j = 0; j < first; ++j) post.Add(std::string());
        for (std::int32_t C = FXlsStartCol; C <= m; ++C) {
            TQorWebGridColumn& column = *columns.Items(C - FXlsStartCol + first);
            const TBrvFormat fmt = LoadCellFormat(File, R, C);
            TIWFont& font = column.Font();
            if (opt.ImportCellProperties()) {
                const auto inPalette = [](std::int32_t idx) { return idx >= 1 && idx <= LastChosenPalettePos; };
                font.SetColor(inPalette(fmt.Font.ColorIndex)
                                  ? static_cast<TColor>(File.GetColorPalette(fmt.Font.ColorIndex) & 0xFFFFFF)
                                  : clNone);
                font.SetSize(fmt.Font.Size20 / 20);
                font.SetFontName(Utf16ToUtf8(fmt.Font.Name));
                if (fmt.Font.Style.Contains(TBrvFontStyle::flsBold)) font.SetBold(true);
                if (fmt.Font.Style.Contains(TBrvFontStyle::flsItalic)) font.SetItalic(true);
                if (fmt.Font.Style.Contains(TBrvFontStyle::flsStrikeOut)) font.SetStrikeOut(true);
                if (fmt.Font.Underline != TBrvUnderline::fu_None) font.SetUnderline(true);
                const bool noFill = fmt.FillPattern.Pattern == 1 || !inPalette(fmt.FillPattern.FgColorIndex);
                column.SetColor(
                    noFill ? clWhite
                           : static_cast<TColor>(File.GetColorPalette(fmt.FillPattern.FgColorIndex) & 0xFFFFFF));
            }
            const Variant value = File.GetCellValue(R, C);
            std::string text = value.IsEmptyOrNull() ? std::string() : VarToStr(value);
            // A date or time shows as its number format and the settings
            // write it, not as the day number it is stored as.
            if (value.IsNumeric() || value.IsDate()) {
                std::uint32_t color = 0;
                bool hasDate = false, hasTime = false;
                const std::u16string shown =
                    FormatValueTextEx(value, fmt.Format, dates1904, color, hasDate, hasTime, CurrentFormatSettings());
                if (hasDate || hasTime) text = Utf16ToUtf8(shown);
            }
            if (opt.ImportFormulas()) {
                const std::u16string formula = File.GetCellFormula(R, C);
                if (!formula.empty() && formula[0] == u'=') text = Utf16ToUtf8(formula);
            }
            if (opt.ImportCellProperties()) {
                switch (fmt.HAlignment) {
                    case THBrvAlignment::fha_left:
                        column.SetAlignment(taLeftJustify);
                        break;
                    case THBrvAlignment::fha_center:
                        column.SetAlignment(taCenter);
                        break;
                    case THBrvAlignment::fha_right:
                        column.SetAlignment(taRightJustify);
                        break;
                    default:
                        if (value.IsBoolean())
                            column.SetAlignment(taCenter);
                        else if (value.IsString())
                            column.SetAlignment(taLeftJustify);
                        else
                            column.SetAlignment(taRightJustify);
                        break;
                }
            } else {
                column.SetAlignment(taLeftJustify);
            }
            post.Add(text);
        }
        if (dataAware) {
            grid.InsertRow();
        } else {
            grid.SetActiveRowInPage(g - rowOffset);
            grid.BeginEditRow();
        }
        // The workbook's text is shown as it stands, never run as markup.
        grid.PostEditRow(true);
        if (OnProgress) OnProgress(*this, FWorkSheet, FWorkSheetNum, g, M - FXlsStartRow);
    }
}

}  // namespace qor
