// Formulas whose sub-expressions are headed by memory tokens (each of the
// six kinds in each of the three classes, as files of other writers hold
// them) go through every structural edit: rows inserted, deleted and
// copied, columns inserted and deleted, sheets inserted, copied and deleted.
// Beside each stands its twin without the memory token; after every edit
// LibreOffice computes the same value from both, xlrd opens the file, and
// the engine reads both as the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/formulas/TokenArray.h"
#include "spreadsheet/storage/Workbook.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/testenv/Command.h"

namespace qor {
namespace {
// Apart from the other files of the unity build, which use the same short
// names.
namespace token_array_outside {

namespace fs = std::filesystem;

constexpr std::int32_t FirstFormulaRow = 10;  // 1-based; the data fill A1:D8
constexpr std::int32_t MemoryCol = 6;         // F: with the memory token
constexpr std::int32_t TwinCol = 7;           // G: without
constexpr std::int32_t TokensLenPos = 20;

struct TKind {
    std::uint8_t Base;
    bool Wide;   // 4 reserved bytes before the sub-expression's size
    bool Cache;  // the cached areas stand behind the tokens
};
constexpr TKind Kinds[] = {{0x06, true, true},   {0x07, true, false},  {0x08, true, false},
                           {0x09, false, false}, {0x0E, false, false}, {0x0F, false, false}};
constexpr std::uint8_t Classes[] = {0x20, 0x40, 0x60};

// The twin's formula: the intersection B3:C5 on the sheet itself or on the
// second sheet, summed.
const char16_t* TwinFormula(std::uint8_t cls) {
    return cls == 0x40 ? u"=SUM(Sheet2!A2:C5 Sheet2!B3:D6)" : u"=SUM(A2:C5 B3:D6)";
}

// The twin's record with a memory token put before its sub-expression (the
// tokens up to the intersection).
TRecordData WithMemoryToken(const TBaseRecord& twin, const TKind& k, std::uint8_t cls) {
    const std::uint8_t* d = twin.Data();
    const std::int32_t start = FormulaTokensPos;
    const std::int32_t end = start + GetWord(d, TokensLenPos);
    std::int32_t p = start;
    while (p < end && d[p] != 0x0F) p += TokenLength(d, p, end);
    const std::int32_t sub = p + 1 - start;
    TRecordData head = {static_cast<std::uint8_t>(cls | k.Base)};
    if (k.Wide) head.insert(head.end(), 4, 0);
    head.push_back(static_cast<std::uint8_t>(sub));
    head.push_back(0);
    TRecordData out(d, d + start);
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), d + start, d + end);
    if (k.Cache) out.insert(out.end(), {1, 0, 2, 0, 4, 0, 1, 0, 2, 0});  // one area: B3:C5
    SetWord(out.data(), TokensLenPos, static_cast<std::uint16_t>(end - start + static_cast<std::int32_t>(head.size())));
    return out;
}

std::vector<std::uint8_t> Sample() {
    TXLSFile f;
    f.NewFile(3);
    for (std::int32_t s = 1; s <= 2; ++s) {
        f.SelectSheet(s);
        for (std::int32_t r = 1; r <= 8; ++r)
            for (std::int32_t c = 1; c <= 4; ++c) f.SetCellValue(r, c, Variant(s * 1000.0 + r * 10 + c));
    }
    f.SelectSheet(1);
    TCellList& cells = f.GetTWorkbook()->WorkSheets(0).Cells().CellList();
    std::int32_t row = FirstFormulaRow;
    for (const TKind& k : Kinds)
        for (std::uint8_t cls : Classes) {
            f.SetCellFormula(row, TwinCol, TwinFormula(cls));
            f.SetCellFormula(row, MemoryCol, TwinFormula(cls));
            const TCellRecord* twin = cells.Cell(row - 1, TwinCol - 1);
            TRecordData d = WithMemoryToken(*twin, k, cls);
            SetWord(d.data(), 2, static_cast<std::uint16_t>(MemoryCol - 1));  // the cell's column
            cells.Cell(row - 1, MemoryCol - 1)->SetData(std::move(d));
            ++row;
        }
    return f.SaveToBytes();
}

constexpr std::int32_t FormulaCount = static_cast<std::int32_t>(std::size(Kinds) * std::size(Classes));

struct TEdit {
    const char* Name;
    std::function<void(TXLSFile&)> Call;
    std::int32_t RowShift;  // of the formulas on the first sheet
    std::int32_t ColShift;
    bool KeepsValues = true;  // false: relative references now point at blank cells
};

std::vector<TEdit> Edits() {
    return {
        {"unchanged", [](TXLSFile&) {}, 0, 0},
        {"two blank rows inserted at row 2", [](TXLSFile& f) { f.InsertAndCopyRows(9, 9, 2, 2, false); }, 2, 0},
        {"row 3 deleted", [](TXLSFile& f) { f.DeleteRows(3, 1); }, -1, 0},
        {"the formula rows copied below them twice",
         [](TXLSFile& f) {
             f.InsertAndCopyRows(FirstFormulaRow, FirstFormulaRow + FormulaCount - 1, FirstFormulaRow + FormulaCount, 2,
                                 false);
         },
         FormulaCount, 0, false},
        {"a blank column inserted at A", [](TXLSFile& f) { f.InsertAndCopyCols(5, 5, 1, 1, false); }, 0, 1},
        {"column B deleted", [](TXLSFile& f) { f.DeleteCols(2, 1); }, 0, -1},
        {"a sheet inserted before the second", [](TXLSFile& f) { f.InsertAndCopySheets(0, 2, 1); }, 0, 0},
        {"the first sheet copied behind it", [](TXLSFile& f) { f.InsertAndCopySheets(1, 2, 1); }, 0, 0},
        {"the third sheet deleted",
         [](TXLSFile& f) {
             f.SelectSheet(3);
             f.DeleteSheet(1);
             f.SelectSheet(1);
         },
         0, 0},
    };
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::vector<std::string>> Csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream l(line);
        while (std::getline(l, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

std::string At(const std::vector<std::vector<std::string>>& t, std::int32_t row, std::int32_t col) {
    if (row < 1 || static_cast<std::size_t>(row) > t.size()) return {};
    const auto& r = t[static_cast<std::size_t>(row - 1)];
    return col >= 1 && static_cast<std::size_t>(col) <= r.size() ? r[static_cast<std::size_t>(col - 1)] : "";
}

TEST(TokenArrayOutside, MemoryTokensOfEveryKindAndClassGoThroughEveryEdit) {
    const fs::path dir = test::RunFolder() / "token_array_outside";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<std::uint8_t> sample = Sample();
    const std::vector<TEdit> edits = Edits();
    std::string files;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].Name);
        TXLSFile f;
        f.LoadFromBytes(sample);
        f.SelectSheet(1);
        edits[i].Call(f);
        const std::vector<std::uint8_t> bytes = f.SaveToBytes();
        const fs::path out = dir / ("edit" + std::to_string(i) + ".xls");
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files += " " + out.string();
        // The engine reads both formulas of each pair as the same text,
        // after the edit and after a save.
        TXLSFile back;
        back.LoadFromBytes(bytes);
        back.SelectSheet(1);
        for (std::int32_t k = 0; k < FormulaCount; ++k) {
            const std::int32_t row = FirstFormulaRow + k + edits[i].RowShift;
            const std::u16string twin = back.GetCellFormula(row, TwinCol + edits[i].ColShift);
            EXPECT_EQ(Utf16ToUtf8(back.GetCellFormula(row, MemoryCol + edits[i].ColShift)), Utf16ToUtf8(twin)) << row;
            EXPECT_EQ(twin.substr(0, 5), u"=SUM(") << row;
        }
    }

    const std::string xlrd = test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, xlrd\nfor p in sys.argv[1:]:\n b = xlrd.open_workbook(p)\n"
        " print(sum(s.nrows for s in b.sheets()))\"" +
        files);
    EXPECT_EQ(std::count(xlrd.begin(), xlrd.end(), '\n'), static_cast<long>(edits.size())) << xlrd;
    EXPECT_EQ(xlrd.find("Error"), std::string::npos) << xlrd;

    const fs::path csv = dir / "csv";
    test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + (dir / "lo-profile").string() +
                        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " +
                        csv.string() + files);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].Name);
        const auto t = Csv(Read(csv / ("edit" + std::to_string(i) + ".csv")));
        ASSERT_FALSE(t.empty());
        for (std::int32_t k = 0; k < FormulaCount; ++k) {
            const std::int32_t row = FirstFormulaRow + k + edits[i].RowShift;
            const std::string twin = At(t, row, TwinCol + edits[i].ColShift);
            EXPECT_EQ(At(t, row, MemoryCol + edits[i].ColShift), twin) << row;
            if (edits[i].KeepsValues) {
                EXPECT_FALSE(twin.empty() || twin == "0") << row;
            }
        }
    }
}

// The case as reported: LibreOffice saves intersections and some function
// arguments behind memory tokens of the value and array classes (0x49,
// 0x69) as well as the reference class (0x29). Its file takes a row and a
// column insert, and LibreOffice computes from the engine's file what it
// computed from its own.
TEST(TokenArrayOutside, ALibreOfficeWorkbookWithMemoryTokensTakesRowAndColumnInserts) {
    const fs::path dir = test::RunFolder() / "token_array_outside_lo";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* formulas[] = {"of:=([.A1:.B2] ! [.B1:.C1])+1",
                              "of:=ABS([.A1:.B2] ! [.B1:.B1])",
                              "of:=INDEX(([.A1:.A2]~[.C1:.C2]);1;1;2)",
                              "of:=SUMPRODUCT([.A1:.B2] ! [.B1:.C2])",
                              "of:=[.A1:.B2] ! [.B2:.C2]",
                              "of:=SUM([.A1:.B2] ! [.B1:.C2];[.A1])*2"};
    std::string cells;
    for (const char* f : formulas) cells += std::string("<table:table-cell table:formula=\"") + f + "\"/>";
    auto value = [](int v) {
        return "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(v) + "\"/>";
    };
    std::ofstream(dir / "lo.fods")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
           "<table:table table:name=\"Sheet1\"><table:table-row>"
        << value(1) << value(2) << value(3) << "</table:table-row><table:table-row>" << value(4) << value(5) << value(6)
        << "</table:table-row><table:table-row>" << cells
        << "</table:table-row></table:table></office:spreadsheet></office:body></office:document>\n";
    const std::string profile = " -env:UserInstallation=file://" + (dir / "lo-profile").string() + " --headless";
    test::RunWithErrors(test::Soffice() + profile + " --convert-to 'xls:MS Excel 97' --outdir " + dir.string() + " " +
                        (dir / "lo.fods").string());
    const std::string lo = Read(dir / "lo.xls");
    ASSERT_FALSE(lo.empty());
    // The file holds memory tokens of all three classes.
    for (const char* id : {"\x29", "\x49", "\x69"}) EXPECT_NE(lo.find(std::string(id) + "\x1b"), std::string::npos);
    const std::vector<std::uint8_t> original(lo.begin(), lo.end());

    struct TLoEdit {
        const char* Name;
        std::function<void(TXLSFile&)> Call;
        std::int32_t RowShift, ColShift;
    };
    const TLoEdit edits[] = {
        {"unchanged", [](TXLSFile&) {}, 0, 0},
        {"two blank rows inserted at row 1", [](TXLSFile& f) { f.InsertAndCopyRows(10, 10, 1, 2, false); }, 2, 0},
        {"a blank column inserted at A", [](TXLSFile& f) { f.InsertAndCopyCols(10, 10, 1, 1, false); }, 0, 1},
        {"the data rows copied above them", [](TXLSFile& f) { f.InsertAndCopyRows(1, 2, 1, 1, false); }, 2, 0},
    };
    std::string files = " " + (dir / "lo.xls").string();
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].Name);
        TXLSFile f;
        f.LoadFromBytes(original);
        f.SelectSheet(1);
        edits[i].Call(f);
        for (std::int32_t c = 1; c <= static_cast<std::int32_t>(std::size(formulas)); ++c)
            EXPECT_FALSE(f.GetCellFormula(3 + edits[i].RowShift, c + edits[i].ColShift).empty()) << c;
        const std::vector<std::uint8_t> bytes = f.SaveToBytes();
        const fs::path out = dir / ("ours" + std::to_string(i) + ".xls");
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files += " " + out.string();
    }
    const fs::path csv = dir / "csv";
    test::RunWithErrors(test::Soffice() + profile +
                        " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " + csv.string() + files);
    const auto theirs = Csv(Read(csv / "lo.csv"));
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].Name);
        const auto t = Csv(Read(csv / ("ours" + std::to_string(i) + ".csv")));
        for (std::int32_t c = 1; c <= static_cast<std::int32_t>(std::size(formulas)); ++c) {
            const std::string want = At(theirs, 3, c);
            EXPECT_FALSE(want.empty() || want.find("Err") != std::string::npos) << c << ": " << want;
            EXPECT_EQ(At(t, 3 + edits[i].RowShift, c + edits[i].ColShift), want) << c;
        }
    }
}

}  // namespace token_array_outside
}  // namespace
}  // namespace qor
