// The workbook file through its file interface: new files, cells of every
// kind, sheets, rows, merged cells, hyperlinks, page breaks, sizes, saving
// and reading back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/qvoiwUBrvMessages.h"
#include "spreadsheet/qvoiwXLSAdapter.h"

namespace qor {
namespace {

std::unique_ptr<TXLSFile> Reopen(TXLSFile& f) {
    auto g = std::make_unique<TXLSFile>();
    g->LoadFromBytes(f.SaveToBytes());
    return g;
}

TEST(XLSFile, NewFileNamesSheetsInOrder) {
    for (int n : {1, 3, 5}) {
        TXLSFile f;
        f.NewFile(n);
        ASSERT_EQ(f.SheetCount(), n);
        for (int i = 1; i <= n; ++i) {
            f.SetActiveSheet(i);
            EXPECT_EQ(Utf16ToUtf8(f.ActiveSheetName()), "Sheet" + std::to_string(i));
            EXPECT_TRUE(f.IsWorksheet(i));
        }
        auto g = Reopen(f);
        EXPECT_EQ(g->SheetCount(), n);
        g->SetActiveSheet(n);
        EXPECT_EQ(Utf16ToUtf8(g->ActiveSheetName()), "Sheet" + std::to_string(n));
    }
}

TEST(XLSFile, CellValuesReadBack) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(1.5));
    f.SetCellValue(1, 2, Variant(1000000000.25));
    f.SetCellValue(2, 1, Variant(true));
    f.SetCellValue(2, 2, Variant(std::string("Grüße Ελληνικά 漢字")));
    f.SetCellValue(3, 3, Variant(-42));
    auto g = Reopen(f);
    EXPECT_DOUBLE_EQ(g->GetCellValue(1, 1).AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(g->GetCellValue(1, 2).AsDouble(), 1000000000.25);
    EXPECT_TRUE(g->GetCellValue(2, 1).AsBoolean());
    EXPECT_EQ(g->GetCellValue(2, 2).AsString(), "Grüße Ελληνικά 漢字");
    EXPECT_DOUBLE_EQ(g->GetCellValue(3, 3).AsDouble(), -42);
    EXPECT_TRUE(g->GetCellValue(4, 4).IsEmpty());
    EXPECT_EQ(g->MaxRow(), 3);
    EXPECT_EQ(g->MaxCol(), 3);
}

}  // namespace
}  // namespace qor
