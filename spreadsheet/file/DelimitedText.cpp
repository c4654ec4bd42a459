#include "spreadsheet/file/DelimitedText.h"

#include <functional>
#include <string>
#include <string_view>

#include "spreadsheet/file/FileInterface.h"

namespace qor {

namespace {

constexpr int CharLF = 10;
constexpr int CharCR = 13;
constexpr int CharQuote = '"';

// Walks decoded text field by field: each field that goes to a cell (not
// in a skipped column) is handed over with its place.
class TDelimFields {
public:
    TDelimFields(std::u16string_view text, char16_t delim, std::int32_t firstRow, std::int32_t firstCol,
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
                Next();
            } else {
                ReadUnquotedField();
                Store(f);
            }
        }
    }

private:
    void Next() { Cur = Pos < Text.size() ? Text[Pos++] : -1; }

    // A field with doubled quotes is built in a buffer; any other is a
    // slice of the text.
    void ReadQuotedField() {
        const std::size_t start = Pos;
        Quoted.clear();
        bool quote = false, doubled = false;
        for (Next(); Cur >= 0; Next()) {
            if (Cur == CharQuote) {
                if (quote) {
                    Quoted += u'"';
                    doubled = true;
                }
                quote = !quote;
            } else if (quote) {
                break;  // the character after the closing quote stays current
            } else {
                Quoted += static_cast<char16_t>(Cur);
            }
        }
        Field = doubled ? std::u16string_view(Quoted) : Text.substr(start, Quoted.size());
    }

    void ReadUnquotedField() {
        const std::size_t start = Pos - 1;
        Next();
        while (Cur >= 0 && Cur != Delim && Cur != CharCR && Cur != CharLF) Next();
        Field = Text.substr(start, (Cur >= 0 ? Pos - 1 : Pos) - start);
    }

    template <class F>
    void Store(F& f) {
        if (KindOf(Col) != TColumnImportKind::ciSkip) f(Row, Col, Field);
    }

    std::u16string_view Text;
    int Delim;
    std::int32_t FirstRow;
    std::int32_t FirstCol;
    const std::vector<TColumnImportKind>& Kinds;
    std::size_t Pos = 0;
    std::int32_t Row = 0;
    std::int32_t Col = 0;
    int Cur = -1;
    std::u16string_view Field;
    std::u16string Quoted;
};

}  // namespace

void LoadFromTextDelim(TStream& Stream, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                       std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats) {
    LoadFromTextDelim(Stream, Workbook, Delim, FirstRow, FirstCol, ColumnFormats, TEncoding::ASCII, false);
}

void LoadFromTextDelim(TStream& Stream, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                       std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats, TEncoding Encoding,
                       bool DetectBOM) {
    // Decoded once; every cell is checked before the first is written, so a
    // refused import (a field over part of an array formula, a row past the
    // sheet) leaves the sheet as it was.
    std::u16string text;
    if (const std::int64_t left = Stream.Size() - Stream.Position(); left > 0)
        text.reserve(static_cast<std::size_t>(left));
    TStreamReader reader(Stream, Encoding, DetectBOM, TStreamReader::kDefaultBufferSize);
    for (int c = reader.Read(); c >= 0; c = reader.Read()) text += static_cast<char16_t>(c);
    TDelimFields fields(text, Delim, FirstRow, FirstCol, ColumnFormats);
    Workbook.BeginBlockWrite([&](const std::function<void(const TBlockCell&)>& cell) {
        fields.Each([&](std::int32_t row, std::int32_t col, std::u16string_view field) {
            cell({row, col, field.size()});
        });
    });
    fields.Each([&](std::int32_t row, std::int32_t col, std::u16string_view field) {
        if (fields.KindOf(col) == TColumnImportKind::ciText)
            Workbook.SetCellValue(row, col, Variant(Utf16ToUtf8(field)));
        else
            Workbook.SetCellString(row, col, field, u"", u"");
    });
}

}  // namespace qor
