// The cell list's answers to the formula code: sheets by name, external
// sheet entries and the companion records of formula cells.
#include <gtest/gtest.h>

#include "spreadsheet/file/Messages.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"

namespace qor {
namespace {

// Asks the cell list for sheets, sheet entries, names and the records that accompany formula
// cells, and checks both the answers and the messages of failed lookups. Cells reads the sheets
// from the workbook and adds entries to the TReferences it was given, so the results can be
// checked on either side.
TEST(FormulaContextTest, SheetsAreFoundWithoutRegardToCase) {
    test::TFakeWorkbook book;
    book.Sheets = {u"Data", u"\u00C9t\u00E9", u"DATA"};
    TReferences refs;
    test::TFakeCellList cells(&book, &refs);
    // Starts at a value no lookup here returns, so a 0 proves that the index was written.
    std::int32_t index = 7;
    EXPECT_TRUE(cells.FindSheet(u"data", index));
    EXPECT_EQ(index, 0);  // the first of two that differ only in case
    EXPECT_TRUE(cells.FindSheet(u"\u00E9T\u00C9", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(cells.FindSheet(u"Missing", index));
    EXPECT_EQ(index, -1);

    // External sheet entries are made with the workbook's sheet count.
    EXPECT_EQ(cells.AddExternSheet(2, 2), 0);
    EXPECT_EQ(cells.AddExternSheet(0, 1), 1);
    // Asking again for the same pair returns its first entry and adds none.
    EXPECT_EQ(cells.AddExternSheet(2, 2), 0);
    EXPECT_EQ(refs.SupBook(0).SheetCountInBook(), 3);
    EXPECT_EQ(Utf16ToUtf8(cells.GetSheetName(1)), "'Data:\xC3\x89t\xC3\xA9'!");
    EXPECT_EQ(Utf16ToUtf8(cells.GetName(-1, 0)), "Total");
}

TEST(FormulaContextTest, CompanionRecordsOfFormulaCells) {
    test::TFakeWorkbook book;
    TReferences refs;
    test::TFakeCellList cells(&book, &refs);
    // 22 bytes of fixed fields and 5 of tokens, the count stored at offset 20 below.
    TRecordData formula(27, 0);
    SetWord(formula.data(), 20, 5);
    cells.Cells[{2, 3}] = std::make_unique<TFormulaRecord>(xlr_FORMULA, formula);
    cells.Cells[{2, 4}] = std::make_unique<TCellRecord>(0x0201, TRecordData(6, 0));
    auto message = [&](std::int32_t row, std::int32_t col, bool table) {
        try {
            // Only the exception matters here; the result of either call is dropped.
            table ? cells.TableFormula(row, col) : cells.ArrayFormula(row, col);
        } catch (const Exception& e) {
            return e.Message();
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message(2, 3, false), "Formula at Row 2, column 3 is not supported. Token Id: 0x 1");
    EXPECT_EQ(message(2, 3, true), "Formula at Row 2, column 3 is not supported. Token Id: 0x 1");
    EXPECT_EQ(message(2, 4, false), "Can't find Shared Formula");
    EXPECT_EQ(message(2, 9, true), "Can't find Shared Formula");
    // A row out of range has its own message, while an empty cell in a valid row, as at column 9,
    // is merely not found.
    EXPECT_EQ(message(100, 0, false), "Invalid Row (100)");
    EXPECT_EQ(message(-1, 0, false), "Invalid Row (-1)");

    // The cast holds because this cell was stored as a TFormulaRecord above. Once the ARRAY record
    // is adopted, the same lookup that failed returns its data.
    static_cast<TFormulaRecord*>(cells.Cells[{2, 3}].get())
        ->AdoptFollower(std::make_unique<TBaseRecord>(xlr_ARRAY, TRecordData{1, 2, 3, 4}));
    EXPECT_EQ(cells.ArrayFormula(2, 3), (TRecordData{1, 2, 3, 4}));
}

}  // namespace
}  // namespace qor
