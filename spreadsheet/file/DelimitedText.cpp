#include "spreadsheet/file/DelimitedText.h"

#include <string>

#include "spreadsheet/file/FileInterface.h"

namespace qor {

namespace {

constexpr int CharLF = 10;
constexpr int CharCR = 13;
constexpr int CharQuote = '"';

class TDelimReader {
public:
    // Checking: every field is only checked against the cell it would go to.
    TDelimReader(TStreamReader& r, TExcelFile& wb, char16_t delim, std::int32_t firstRow, std::int32_t firstCol,
                 const std::vector<TColumnImportKind>& kinds, bool checking)
        : R(r),
          Wb(wb),
          Delim(delim),
          FirstCol(firstCol),
          Row(firstRow),
          Col(firstCol),
          Kinds(kinds),
          Checking(checking) {}

    void ReadDelimitedText() {
        Cur = R.Read();
        while (Cur >= 0) {
            if (Cur == CharQuote) {
                ReadQuotedField();
                Store();
            } else if (Cur == Delim) {
                ++Col;
                Cur = R.Read();
            } else if (Cur == CharLF) {
                ++Row;
                Col = FirstCol;
                Cur = R.Read();
            } else if (Cur == CharCR) {
                Cur = R.Read();
            } else {
                ReadUnquotedField();
                Store();
            }
        }
    }

private:
    void ReadQuotedField() {
        Field.clear();
        bool quote = false;
        for (Cur = R.Read(); Cur >= 0; Cur = R.Read()) {
            if (Cur == CharQuote) {
                if (quote) Field += u'"';
                quote = !quote;
            } else if (quote) {
                return;  // the character after the closing quote stays current
            } else {
                Field += static_cast<char16_t>(Cur);
            }
        }
    }

    void ReadUnquotedField() {
        Field.clear();
        Field += static_cast<char16_t>(Cur);
        for (Cur = R.Read(); Cur >= 0 && Cur != Delim && Cur != CharCR && Cur != CharLF; Cur = R.Read())
            Field += static_cast<char16_t>(Cur);
    }

    void Store() {
        const std::size_t k = static_cast<std::size_t>(Col - FirstCol);
        const TColumnImportKind kind = k < Kinds.size() ? Kinds[k] : TColumnImportKind::ciGeneral;
        if (Checking) {
            if (kind != TColumnImportKind::ciSkip) Wb.CheckCellWrite(Row, Col, Field.size());
            return;
        }
        switch (kind) {
            case TColumnImportKind::ciGeneral:
                Wb.SetCellString(Row, Col, Field, u"", u"");
                break;
            case TColumnImportKind::ciText:
                Wb.SetCellValue(Row, Col, Variant(Utf16ToUtf8(Field)));
                break;
            case TColumnImportKind::ciSkip:
                break;
        }
    }

    TStreamReader& R;
    TExcelFile& Wb;
    int Delim;
    std::int32_t FirstCol;
    std::int32_t Row;
    std::int32_t Col;
    const std::vector<TColumnImportKind>& Kinds;
    bool Checking;
    int Cur = -1;
    std::u16string Field;
};

}  // namespace

void LoadFromTextDelim(TStream& Stream, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                       std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats) {
    LoadFromTextDelim(Stream, Workbook, Delim, FirstRow, FirstCol, ColumnFormats, TEncoding::ASCII, false);
}

void LoadFromTextDelim(TStream& Stream, TExcelFile& Workbook, char16_t Delim, std::int32_t FirstRow,
                       std::int32_t FirstCol, const std::vector<TColumnImportKind>& ColumnFormats, TEncoding Encoding,
                       bool DetectBOM) {
    // Read twice: every cell is checked before the first is written, so a
    // refused import (a field over part of an array formula, a row past the
    // sheet) leaves the sheet as it was.
    const std::int64_t start = Stream.Position();
    for (const bool checking : {true, false}) {
        Stream.SetPosition(start);
        TStreamReader reader(Stream, Encoding, DetectBOM, TStreamReader::kDefaultBufferSize);
        TDelimReader(reader, Workbook, Delim, FirstRow, FirstCol, ColumnFormats, checking).ReadDelimitedText();
    }
}

}  // namespace qor
