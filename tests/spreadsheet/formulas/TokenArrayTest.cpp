// Reference shifting inside token arrays: insertion and deletion of rows and
// columns, copies, sheet copies and shared-formula expansion.
#include <gtest/gtest.h>

#include <cstdio>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/TokenArray.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"

namespace qor {
namespace {

using test::Hex;
using test::HexBytes;

constexpr std::int32_t kSheet = 0;

TSheetInfo OnSheet(std::int32_t insSheet, std::int32_t formulaSheet) {
    TSheetInfo info;
    info.InsSheet = insSheet;
    info.FormulaSheet = formulaSheet;
    return info;
}

// Rows aRowCount at aRowPos and columns aColCount at aColPos on the
// formula's own sheet.
std::string Insert(const std::string& hex, std::int32_t rowPos, std::int32_t rowCount, std::int32_t colPos = 0,
                   std::int32_t colCount = 0) {
    std::vector<std::uint8_t> t = HexBytes(hex);
    ArrangeTokensInsertRowsAndCols(t.data(), 0, static_cast<std::int32_t>(t.size()), true, OnSheet(kSheet, kSheet),
                                   rowPos, rowCount, 0, colPos, colCount, 0);
    return Hex(t);
}

std::string Copy(const std::string& hex, std::int32_t rowOffset, std::int32_t colOffset, bool relativeOnly = true) {
    std::vector<std::uint8_t> t = HexBytes(hex);
    ArrangeTokensInsertRowsAndCols(t.data(), 0, static_cast<std::int32_t>(t.size()), relativeOnly, OnSheet(-1, -1), 0,
                                   0, rowOffset, 0, 0, colOffset);
    return Hex(t);
}

TEST(TokenArrayTest, InsertingAndDeletingRowsAndColumns) {
    struct Case {
        const char* what;
        const char* before;
        std::int32_t rowPos, rowCount, colPos, colCount;
        const char* after;
    };
    const Case cases[] = {
        // Two rows inserted at row 5.
        {"ref above stays", "24 04 00 00 C0", 5, 2, 0, 0, "24 04 00 00 C0"},
        {"ref at the point moves", "24 05 00 00 C0", 5, 2, 0, 0, "24 07 00 00 C0"},
        {"area grows", "25 00 00 09 00 00 C0 00 C0", 5, 2, 0, 0, "25 00 00 0B 00 00 C0 00 C0"},
        {"area to the last row keeps it", "25 06 00 FF FF 00 C0 00 C0", 5, 2, 0, 0, "25 08 00 FF FF 00 C0 00 C0"},
        {"absolute refs move too", "44 05 00 00 00", 5, 2, 0, 0, "44 07 00 00 00"},
        {"pushed off the sheet", "24 FF FF 00 C0", 5, 2, 0, 0, "2A FF FF 00 C0"},
        {"area end pushed past the last row stays on it", "25 06 00 FE FF 00 C0 00 C0", 5, 2, 0, 0,
         "25 08 00 FF FF 00 C0 00 C0"},
        {"area pushed off whole", "25 FE FF FF FF 00 C0 00 C0", 5, 2, 0, 0, "2B FE FF FF FF 00 C0 00 C0"},
        // Rows 4-5 deleted.
        {"ref in deleted rows", "24 04 00 00 C0", 4, -2, 0, 0, "2A 04 00 00 C0"},
        {"value-class ref in deleted rows", "44 05 00 00 C0", 4, -2, 0, 0, "4A 05 00 00 C0"},
        {"ref below moves up", "24 07 00 00 C0", 4, -2, 0, 0, "24 05 00 00 C0"},
        {"area over the deletion shrinks", "25 00 00 09 00 00 C0 00 C0", 4, -2, 0, 0, "25 00 00 07 00 00 C0 00 C0"},
        {"area inside the deletion", "25 04 00 05 00 00 C0 00 C0", 4, -2, 0, 0, "2B 04 00 05 00 00 C0 00 C0"},
        {"area starting inside", "25 05 00 09 00 00 C0 00 C0", 4, -2, 0, 0, "25 04 00 07 00 00 C0 00 C0"},
        {"area ending inside", "25 01 00 04 00 00 C0 00 C0", 4, -2, 0, 0, "25 01 00 03 00 00 C0 00 C0"},
        {"whole columns stay whole", "25 00 00 FF FF 00 C0 00 C0", 4, -2, 0, 0, "25 00 00 FF FF 00 C0 00 C0"},
        {"array area error form", "65 04 00 04 00 00 C0 00 C0", 4, -1, 0, 0, "6B 04 00 04 00 00 C0 00 C0"},
        // Columns 3-4 deleted.
        {"ref in deleted columns", "24 00 00 03 C0", 0, 0, 3, -2, "2A 00 00 03 C0"},
        {"ref right of them", "24 00 00 06 C0", 0, 0, 3, -2, "24 00 00 04 C0"},
        {"area over deleted columns", "25 00 00 00 00 01 C0 09 C0", 0, 0, 3, -2, "25 00 00 00 00 01 C0 07 C0"},
        {"area inside deleted columns", "25 00 00 00 00 03 C0 04 C0", 0, 0, 3, -2, "2B 00 00 00 00 03 C0 04 C0"},
        {"whole rows stay whole", "25 00 00 00 00 00 C0 FF C0", 0, 0, 3, -2, "25 00 00 00 00 00 C0 FF C0"},
        // Columns inserted.
        {"column inserted before", "24 00 00 02 C0", 0, 0, 1, 3, "24 00 00 05 C0"},
        {"area columns grow", "25 00 00 00 00 00 C0 04 C0", 0, 0, 1, 3, "25 00 00 00 00 00 C0 07 C0"},
        {"column off the sheet", "24 00 00 FE C0", 0, 0, 1, 3, "2A 00 00 FE C0"},
        {"area end pushed past the last column stays on it", "25 00 00 00 00 02 C0 FE C0", 0, 0, 1, 3,
         "25 00 00 00 00 05 C0 FF C0"},
        {"area pushed off the columns whole", "25 00 00 00 00 FD C0 FE C0", 0, 0, 1, 3, "2B 00 00 00 00 FD C0 FE C0"},
        // Other tokens are stepped over unchanged.
        {"operators, strings, numbers, functions",
         "1E 05 00 17 02 00 61 62 1F 00 00 00 00 00 00 F0 3F 03 41 13 00 22 01 04 00 1C 07 1D 01 19 40 00 02 "
         "24 05 00 00 C0",
         5, 1, 0, 0,
         "1E 05 00 17 02 00 61 62 1F 00 00 00 00 00 00 F0 3F 03 41 13 00 22 01 04 00 1C 07 1D 01 19 40 00 02 "
         "24 06 00 00 C0"},
        {"choose jump table", "19 04 01 00 08 00 0C 00 24 05 00 00 C0", 5, 1, 0, 0,
         "19 04 01 00 08 00 0C 00 24 06 00 00 C0"},
        {"rich string", "17 01 08 01 00 61 00 00 00 00 24 05 00 00 C0", 5, 1, 0, 0,
         "17 01 08 01 00 61 00 00 00 00 24 06 00 00 C0"},
        {"relative tokens outside shared formulas", "2C 05 00 00 C0", 5, 1, 0, 0, "2C 05 00 00 C0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Insert(c.before, c.rowPos, c.rowCount, c.colPos, c.colCount), c.after) << c.what;
}

// Conditional-format and validation formulas hold relative tokens outside
// shared formulas: their relative parts are offsets from the rule's cell,
// their absolute parts name cells and follow the edit.
TEST(TokenArrayTest, RelativeTokensMoveTheirAbsoluteParts) {
    struct Case {
        const char* what;
        const char* before;
        std::int32_t rowPos, rowCount, colPos, colCount;
        const char* after;
    };
    const Case cases[] = {
        // $B2 (row relative, column B absolute): a column inserted before B.
        {"absolute column moves", "4C 00 00 01 80", 0, 0, 1, 1, "4C 00 00 02 80"},
        {"absolute column before the insert stays", "4C 00 00 01 80", 0, 0, 2, 1, "4C 00 00 01 80"},
        {"relative row offset stays on a row insert", "4C 00 00 01 80", 0, 3, 0, 0, "4C 00 00 01 80"},
        // B$1 (column relative, row 0 absolute): two rows inserted above it.
        {"absolute row moves", "4C 00 00 00 40", 0, 2, 0, 0, "4C 02 00 00 40"},
        {"relative column offset stays on a column insert", "4C 00 00 00 40", 0, 0, 0, 2, "4C 00 00 00 40"},
        {"fully relative stays", "2C 05 00 00 C0", 0, 4, 0, 4, "2C 05 00 00 C0"},
        {"absolute row deleted", "4C 03 00 00 40", 2, -2, 0, 0, "4A 03 00 00 40"},
        {"absolute column deleted", "4C 00 00 01 80", 0, 0, 1, -1, "4A 00 00 01 80"},
        {"absolute row below a deletion moves up", "4C 05 00 00 40", 2, -2, 0, 0, "4C 03 00 00 40"},
        {"absolute row pushed off the sheet", "4C FF FF 00 40", 0, 1, 0, 0, "4A FF FF 00 40"},
        // $B$2:$C$9 as an area with absolute rows and relative columns.
        {"area rows grow", "2D 01 00 08 00 00 40 01 40", 4, 2, 0, 0, "2D 01 00 0A 00 00 40 01 40"},
        {"area rows shrink", "2D 01 00 08 00 00 40 01 40", 4, -2, 0, 0, "2D 01 00 06 00 00 40 01 40"},
        {"area rows deleted whole", "2D 01 00 08 00 00 40 01 40", 0, -10, 0, 0, "2B 01 00 08 00 00 40 01 40"},
        {"area columns relative stay", "2D 01 00 08 00 00 40 01 40", 0, 0, 0, 3, "2D 01 00 08 00 00 40 01 40"},
        {"area absolute columns move", "6D 00 00 00 00 01 80 02 80", 0, 0, 1, 1, "6D 00 00 00 00 02 80 03 80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Insert(c.before, c.rowPos, c.rowCount, c.colPos, c.colCount), c.after) << c.what;
    // Another sheet's edit and a copy leave them alone.
    std::vector<std::uint8_t> t = HexBytes("4C 00 00 01 80");
    ArrangeTokensInsertRowsAndCols(t.data(), 0, 5, true, OnSheet(1, kSheet), 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(Hex(t), "4C 00 00 01 80");
    EXPECT_EQ(Copy("4C 00 00 01 80", 3, 3), "4C 00 00 01 80");
}

TEST(TokenArrayTest, CopiesMoveRelativePartsOnlyUnlessAllAreAsked) {
    // A relative and an absolute reference to row 0, copied three rows down.
    EXPECT_EQ(Copy("24 00 00 00 C0 24 00 00 00 00", 3, 0), "24 03 00 00 C0 24 00 00 00 00");
    // Chart series links move their absolute references too.
    EXPECT_EQ(Copy("24 00 00 00 C0 24 00 00 00 00", 3, 0, false), "24 03 00 00 C0 24 03 00 00 00");
    // One row up from row 0 leaves the sheet.
    EXPECT_EQ(Copy("24 00 00 00 C0", -1, 0), "2A 00 00 00 C0");
    // Mixed flags: column relative, row absolute.
    EXPECT_EQ(Copy("24 02 00 01 40", 5, 2), "24 02 00 03 40");
    // An area's corners move each by its own flags.
    EXPECT_EQ(Copy("25 01 00 02 00 00 C0 01 00", 1, 1), "25 02 00 02 00 01 C0 01 00");
    // Whole columns keep their rows when copied sideways or down.
    EXPECT_EQ(Copy("25 00 00 FF FF 00 C0 00 C0", 3, 1), "25 00 00 FF FF 01 C0 01 C0");
}

TEST(TokenArrayTest, ThreeDReferencesMoveOnlyOnTheirOwnSheet) {
    TReferences refs;
    refs.AddSheet(3, 0, 0);  // entry 0: Sheet1
    refs.AddSheet(3, 1, 1);  // entry 1: Sheet2
    TSheetInfo info = OnSheet(0, 0);
    info.GetSheet = [&](std::uint16_t ixti) { return refs.GetSheet(ixti); };
    std::vector<std::uint8_t> t =
        HexBytes("3A 00 00 05 00 00 C0 3A 01 00 05 00 00 C0 24 05 00 00 C0 3B 01 00 05 00 06 00 00 C0 00 C0");
    ArrangeTokensInsertRowsAndCols(t.data(), 0, static_cast<std::int32_t>(t.size()), true, info, 2, 2, 0, 0, 0, 0);
    EXPECT_EQ(Hex(t), "3A 00 00 07 00 00 C0 3A 01 00 05 00 00 C0 24 07 00 00 C0 3B 01 00 05 00 06 00 00 C0 00 C0");
    // Rows inserted on Sheet2 move only the references to Sheet2, whatever
    // the formula's own sheet.
    info = OnSheet(1, 0);
    info.GetSheet = [&](std::uint16_t ixti) { return refs.GetSheet(ixti); };
    ArrangeTokensInsertRowsAndCols(t.data(), 0, static_cast<std::int32_t>(t.size()), true, info, 0, -5, 0, 0, 0, 0);
    EXPECT_EQ(Hex(t), "3A 00 00 07 00 00 C0 3A 01 00 00 00 00 C0 24 07 00 00 C0 3B 01 00 00 00 01 00 00 C0 00 C0");
}

TEST(TokenArrayTest, CopyingASheetRepointsItsOwnReferencesAndLocalNames) {
    TReferences refs;
    refs.AddSheet(3, 0, 0);  // entry 0: Sheet1
    refs.AddSheet(3, 1, 1);  // entry 1: Sheet2
    TNameRecordList names;
    auto name = [](const char16_t* text, std::int32_t sheet) {
        TRecordData d(14, 0);
        const std::u16string s(text);
        d[3] = static_cast<std::uint8_t>(s.size());
        SetWord(d.data(), 8, static_cast<std::uint16_t>(sheet + 1));
        d.push_back(0);
        for (char16_t c : s) d.push_back(static_cast<std::uint8_t>(c));
        return std::make_unique<TNameRecord>(xlr_NAME, d);
    };
    names.Add(name(u"Total", -1));    // 1: global
    names.Add(name(u"Rate", 0));      // 2: local to Sheet1
    names.Add(name(u"Total", 2));     // 3: local to Sheet3, the copy
    names.Add(name(u"RATE", 2));      // 4: local to Sheet3
    names.Add(name(u"Other", 1));     // 5: local to Sheet2
    TSheetInfo info = OnSheet(2, 0);  // Sheet1 copied to a new Sheet3
    info.GetSheet = [&](std::uint16_t ixti) { return refs.GetSheet(ixti); };
    info.SetSheet = [&](std::uint16_t sheet) { return refs.SetSheet(sheet); };
    info.Names = &names;
    std::vector<std::uint8_t> t = HexBytes(
        "3A 00 00 05 00 00 C0 3A 01 00 05 00 00 C0 23 01 00 00 00 23 02 00 00 00 23 05 00 00 00 24 05 00 00 C0");
    ArrangeTokensCopySheet(t.data(), 0, static_cast<std::int32_t>(t.size()), info);
    // Sheet1's self-reference now names Sheet3 (a new entry 2); Sheet2 stays;
    // names 1 and 2 become the copy's locals 3 and 4; name 5 stays.
    EXPECT_EQ(Hex(t),
              "3A 02 00 05 00 00 C0 3A 01 00 05 00 00 C0 23 03 00 00 00 23 04 00 00 00 23 05 00 00 00 24 05 00 00 C0");
    EXPECT_EQ(refs.GetSheet(2), 2);
}

TEST(TokenArrayTest, SharedFormulasBecomePlainReferencesForTheirCell) {
    // Row offset -1, column offset 0, expanded at row 10, column 2.
    std::vector<std::uint8_t> t = HexBytes("2C FF FF 00 C0");
    ArrangeSharedTokens(t.data(), 0, 5, 10, 2);
    EXPECT_EQ(Hex(t), "24 09 00 02 C0");
    // Column offset -1 (low byte 0xFF) at column 2: column 1, bits 8-13 clear.
    t = HexBytes("4C 00 00 FF C0");
    ArrangeSharedTokens(t.data(), 0, 5, 3, 2);
    EXPECT_EQ(Hex(t), "44 03 00 01 C0");
    // An absolute part stays; areas too.
    t = HexBytes("2D 00 00 01 00 05 00 02 40 2C 04 00 00 00");
    ArrangeSharedTokens(t.data(), 0, static_cast<std::int32_t>(t.size()), 10, 1);
    EXPECT_EQ(Hex(t), "25 00 00 01 00 05 00 03 40 24 04 00 00 00");
}

// A memory token of any class heads its sub-expression (intersection of
// rows 5-9 and 7-9 here): the walk steps over its header and moves the
// references that follow, with rows inserted, deleted and copied and with
// the check that tries the same walk on a copy.
TEST(TokenArrayTest, MemoryTokensOfEveryClassLetTheirSubExpressionMove) {
    struct Header {
        std::uint8_t base;
        const char* rest;  // the bytes behind the id
    };
    const Header headers[] = {{0x06, "00 00 00 00 13 00"},
                              {0x07, "00 00 00 00 13 00"},
                              {0x08, "00 00 00 00 13 00"},
                              {0x09, "13 00"},
                              {0x0E, "13 00"},
                              {0x0F, "13 00"}};
    const std::string sub = "25 05 00 09 00 00 C0 01 C0 25 07 00 09 00 01 C0 02 C0 0F";
    for (const Header& h : headers) {
        for (std::uint8_t cls : {0x20, 0x40, 0x60}) {
            char id[4];
            std::snprintf(id, sizeof id, "%02X", cls | h.base);
            const std::string head = std::string(id) + " " + h.rest + " ";
            SCOPED_TRACE(head);
            EXPECT_EQ(Insert(head + sub, 5, 2), head + "25 07 00 0B 00 00 C0 01 C0 25 09 00 0B 00 01 C0 02 C0 0F");
            EXPECT_EQ(Insert(head + sub, 7, -3), head + "25 05 00 06 00 00 C0 01 C0 2B 07 00 09 00 01 C0 02 C0 0F");
            EXPECT_EQ(Copy(head + sub, 3, 1), head + "25 08 00 0C 00 01 C0 02 C0 25 0A 00 0C 00 02 C0 03 C0 0F");
            const std::vector<std::uint8_t> t = HexBytes(head + sub);
            EXPECT_FALSE(CheckTokensInsertRowsAndCols(t.data(), 0, static_cast<std::int32_t>(t.size()), true,
                                                      OnSheet(kSheet, kSheet), 5, 2, 0, 0, 0, 0));
            EXPECT_EQ(Hex(t), head + sub);
        }
    }
}

TEST(TokenArrayTest, TokensTheWalkCannotStepOverRaise) {
    struct Case {
        const char* tokens;
        std::int32_t token;
    };
    const Case cases[] = {{"18 44 00 00 00 00", 0x18},
                          // An extended token whose followers do not end the array.
                          {"18 01 00 00 00 00 24 00", 0x18},
                          {"38 00 00 00 00", 0x38},
                          {"00", 0x00},
                          {"24 00 00 00 C0 90", 0x90}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> t = HexBytes(c.tokens);
        // The check raises the same as the walk and changes nothing (the
        // walk has moved the tokens before the one it cannot step over).
        for (bool check : {true, false}) {
            try {
                if (check)
                    CheckTokensInsertRowsAndCols(t.data(), 0, static_cast<std::int32_t>(t.size()), true, OnSheet(0, 0),
                                                 0, 1, 0, 0, 0, 0);
                else
                    ArrangeTokensInsertRowsAndCols(t.data(), 0, static_cast<std::int32_t>(t.size()), true,
                                                   OnSheet(0, 0), 0, 1, 0, 0, 0, 0);
                ADD_FAILURE() << c.tokens;
            } catch (const ETokenException& e) {
                EXPECT_EQ(e.Token(), c.token) << c.tokens;
                EXPECT_EQ(e.Message(),
                          FormatMessage("Error reading formula, Token Id: 0x%2x is not supported", c.token));
            }
            if (check) {
                EXPECT_EQ(Hex(t), c.tokens);
            }
        }
    }
    // A ptgExp whose row would be deleted cannot be made invalid.
    std::vector<std::uint8_t> t = HexBytes("01 04 00 00 00");
    EXPECT_THROW(CheckTokensInsertRowsAndCols(t.data(), 0, 5, true, OnSheet(0, 0), 4, -1, 0, 0, 0, 0), ETokenException);
    EXPECT_EQ(Hex(t), "01 04 00 00 00");
    EXPECT_TRUE(CheckTokensInsertRowsAndCols(t.data(), 0, 5, true, OnSheet(0, 0), 5, -1, 0, 0, 0, 0));
    EXPECT_THROW(ArrangeTokensInsertRowsAndCols(t.data(), 0, 5, true, OnSheet(0, 0), 4, -1, 0, 0, 0, 0),
                 ETokenException);
    // The formula's own array anchor moves with inserted rows.
    t = HexBytes("01 04 00 01 00");
    ArrangeTokensInsertRowsAndCols(t.data(), 0, 5, true, OnSheet(0, 0), 2, 3, 0, 1, 1, 0);
    EXPECT_EQ(Hex(t), "01 07 00 02 00");
}

// An extended token (natural-language reference, pivot name) keeps its
// bytes; the references before and behind it move.
TEST(TokenArrayTest, ExtendedTokensKeepTheirBytesWhileTheReferencesAroundThemMove) {
    for (const char* kind : {"01", "02", "03", "06", "07", "0A", "0B", "0D", "0F", "10", "1D"}) {
        const std::string ext = std::string("18 ") + kind + " 05 00 01 C0";
        EXPECT_EQ(Insert("24 05 00 00 C0 " + ext + " 24 09 00 00 C0 03", 2, 3),
                  "24 08 00 00 C0 " + ext + " 24 0C 00 00 C0 03")
            << kind;
        EXPECT_EQ(Insert("24 05 00 03 C0 " + ext + " 24 09 00 04 C0 03", 0, 0, 1, -1),
                  "24 05 00 02 C0 " + ext + " 24 09 00 03 C0 03")
            << kind;
    }
}

TEST(TokenArrayTest, TokensRunningPastTheEndAreRefused) {
    const char* cases[] = {"24 00 00", "17 05 00 61", "17 01 08 01", "19 04 03 00 00 00", "3B 00 00 00"};
    for (const char* c : cases) {
        std::vector<std::uint8_t> t = HexBytes(c);
        try {
            ArrangeTokensInsertRowsAndCols(t.data(), 0, static_cast<std::int32_t>(t.size()), true, OnSheet(0, 0), 0, 1,
                                           0, 0, 0, 0);
            ADD_FAILURE() << c;
        } catch (const EExcelException& e) {
            EXPECT_EQ(e.Message(), "Error reading record") << c;
        }
    }
}

}  // namespace
}  // namespace qor
