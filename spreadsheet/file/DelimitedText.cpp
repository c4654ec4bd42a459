#include "spreadsheet/file/DelimitedText.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/file/FileInterface.h"

namespace qor {

namespace {

constexpr int CharLF = 10;
constexpr int CharCR = 13;
constexpr int CharQuote = '"';

// The decoded text is held in about the bytes of its source: that of a
// 16-bit source as 16-bit units, any other as bytes, each 16-bit unit in 1
// to 3 of them as UTF-8 writes a character below U+10000 (a surrogate too,
// so that every unit comes back as it was).
void AppendUnit(std::vector<char>& Text, char16_t c) {
    if (c < 0x80) {
        Text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        Text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        Text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        Text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        Text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        Text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
void AppendUnit(std::vector<char16_t>& Text, char16_t c) { Text.push_back(c); }

// The unit at Pos, Pos moved past it.
int UnitAt(std::string_view Text, std::size_t& Pos) {
    const auto b = static_cast<unsigned char>(Text[Pos]);
    const auto more = [&](std::size_t k) { return static_cast<unsigned char>(Text[Pos + k]) & 0x3F; };
    int c = b;
    if (b >= 0xE0) {
        c = ((b & 0x0F) << 12) | (more(1) << 6) | more(2);
        Pos += 3;
    } else if (b >= 0x80) {
        c = ((b & 0x1F) << 6) | more(1);
        Pos += 2;
    } else {
        ++Pos;
    }
    return c;
}
int UnitAt(std::u16string_view Text, std::size_t& Pos) { return Text[Pos++]; }

std::size_t Units(std::string_view Field) {
    std::size_t n = 0;
    for (const char b : Field) n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return n;
}
std::size_t Units(std::u16string_view Field) { return Field.size(); }

std::u16string_view AsUtf16(std::string_view Field, std::u16string& Buffer) {
    if (Buffer.size() < Field.size()) Buffer.resize(Field.size());
    char16_t* out = Buffer.data();
    for (std::size_t at = 0; at < Field.size();) *out++ = static_cast<char16_t>(UnitAt(Field, at));
    return {Buffer.data(), static_cast<std::size_t>(out - Buffer.data())};
}
std::u16string_view AsUtf16(std::u16string_view Field, std::u16string&) { return Field; }

// Walks decoded text field by field: each field that goes to a cell (not
// in a skipped column) is handed over with its place.
template <class C>
class TDelimFields {
public:
    using TView = std::basic_string_view<C>;

    TDelimFields(TView text, char16_t delim, std::int32_t firstRow, std::int32_t firstCol,
                 const std::vector<TColumnImportKind>& kinds)
        : Text(text), Delim(delim), FirstRow(firstRow), FirstCol(firstCol), Kinds(kinds) {}

    TColumnImportKind KindOf(std::int32_t aCol) const {
        const auto k = static_cast<std::size_t>(aCol - FirstCol);
        return k < Kinds.size() ? Kinds[k] : TColumnImportKind::ciGeneral;
    }

    // f(row, column, field text).
    template <class F>
    void Each(F&& f) {
        Pos = 0;
        Row = FirstRow;
        Col = FirstCol;
        Next();
        while (Cur >= 0) {
            if (Cur == CharQuote) {
                ReadQuotedField();
                Store(f);
            } else if (Cur == Delim) {
                ++Col;
                Next();
            } else if (Cur == CharLF) {
                ++Row;
                Col = FirstCol;
                Next();
            } else if (Cur == CharCR) {
                // CR LF ends a row at its LF; a lone CR ends one too, so
                // that the next line's fields never write over this one's.
                Next();
                if (Cur != CharLF) {
                    ++Row;
                    Col = FirstCol;
                }
            } else {
                ReadUnquotedField();
                Store(f);
            }
        }
    }

private:
    // Cur is the unit that starts at Start; Pos is past it.
    void Next() {
        Start = Pos;
        Cur = Pos < Text.size() ? UnitAt(Text, Pos) : -1;
    }

    // A field with doubled quotes, or with text behind its closing quote, is
    // built in a buffer; any other is a slice of the text. Text behind the
    // closing quote, up to the next delimiter or line end, belongs to the
    // same field, taken as it stands, so that no character is lost.
    void ReadQuotedField() {
        const std::size_t start = Pos;
        Quoted.clear();
        bool quote = false, built = false;
        for (Next(); Cur >= 0; Next()) {
            if (Cur == CharQuote) {
                if (quote) {
                    Quoted += C('"');
                    built = true;
                }
                quote = !quote;
            } else if (quote) {
                break;  // the character after the closing quote stays current
            } else {
                Quoted.append(Text.substr(Start, Pos - Start));
            }
        }
        if (!EndOfField()) {
            const std::size_t rest = Start;
            while (!EndOfField()) Next();
            Quoted.append(Text.substr(rest, Start - rest));
            built = true;
        }
        Field = built ? TView(Quoted) : Text.substr(start, Quoted.size());
    }

    bool EndOfField() const { return Cur < 0 || Cur == Delim || Cur == CharCR || Cur == CharLF; }

    void ReadUnquotedField() {
        const std::size_t start = Start;
        Next();
        while (!EndOfField()) Next();
        Field = Text.substr(start, Start - start);
    }

    template <class F>
    void Store(F& f) {
        if (KindOf(Col) != TColumnImportKind::ciSkip) f(Row, Col, Field);
    }

    TView Text;
    int Delim;
    std::int32_t FirstRow;
    std::int32_t FirstCol;
    const std::vector<TColumnImportKind>& Kinds;
    std::size_t Start = 0;
    std::size_t Pos = 0;
    std::int32_t Row = 0;
    std::int32_t Col = 0;
    int Cur = -1;
    TView Field;
    std::basic_string<C> Quoted;
};

// Every cell is checked before the first is written, so a refused import
// (a field over part of an array formula, a row past the sheet) leaves the
// sheet as it was.
template <class C>
void WriteFields(std::basic_string_view<C> Text, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                 std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats) {
    TDelimFields<C> fields(Text, Delim, FirstRow, FirstCol, ColumnFormats);
    Workbook.BeginBlockWrite([&](const std::function<void(const TBlockCell&)>& cell) {
        fields.Each([&](std::int32_t row, std::int32_t col, std::basic_string_view<C> field) {
            cell({row, col, Units(field)});
        });
    });
    std::u16string buffer;
    fields.Each([&](std::int32_t row, std::int32_t col, std::basic_string_view<C> field) {
        const std::u16string_view text = AsUtf16(field, buffer);
        if (fields.KindOf(col) == TColumnImportKind::ciText)
            Workbook.SetCellValue(row, col, Variant(Utf16ToUtf8(text)));
        else
            Workbook.SetCellString(row, col, text, u"", u"");
    });
}

// Decodes the rest of the reader's text (First its first unit), Size units
// expected. The room reserved keeps the margin the loop asks for, so that
// text of the expected size is never copied; longer text grows in small
// steps, never to twice its size.
template <class C>
std::vector<C> ReadText(TStreamReader& Reader, int First, std::size_t Size) {
    std::vector<C> text;
    text.reserve(Size + 3);
    for (int c = First; c >= 0; c = Reader.Read()) {
        if (text.size() + 3 > text.capacity()) text.reserve(text.capacity() + text.capacity() / 8 + 64);
        AppendUnit(text, static_cast<char16_t>(c));
    }
    return text;
}

}  // namespace

void LoadFromTextDelim(TStream& Stream, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                       std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats) {
    LoadFromTextDelim(Stream, Workbook, Delim, FirstRow, FirstCol, ColumnFormats, TEncoding::ASCII, false);
}

void LoadFromTextDelim(TStream& Stream, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                       std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats, TEncoding Encoding,
                       bool DetectBOM) {
    const std::int64_t left = std::max<std::int64_t>(Stream.Size() - Stream.Position(), 0);
    TStreamReader reader(Stream, Encoding, DetectBOM, TStreamReader::kDefaultBufferSize);
    // The first read settles the encoding a byte-order mark names.
    const int first = reader.Read();
    const TEncoding decoded = reader.CurrentEncoding();
    if (decoded == TEncoding::UTF16LE || decoded == TEncoding::UTF16BE) {
        const std::vector<char16_t> text = ReadText<char16_t>(reader, first, static_cast<std::size_t>(left / 2));
        WriteFields<char16_t>({text.data(), text.size()}, Workbook, Delim, FirstRow, FirstCol, ColumnFormats);
    } else {
        const std::vector<char> text = ReadText<char>(reader, first, static_cast<std::size_t>(left));
        WriteFields<char>({text.data(), text.size()}, Workbook, Delim, FirstRow, FirstCol, ColumnFormats);
    }
}

}  // namespace qor
