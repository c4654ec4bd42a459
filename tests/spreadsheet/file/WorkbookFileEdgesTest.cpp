// The file interface at the edges: odd records in an opened workbook (stray
// and empty CONTINUE records, damaged records named with their file), the
// last row and column (pictures, page breaks, inserts that push a line's
// formatting or a range's end past them) and sheet names that readers of
// the format refuse. Saved files are read back by xlrd and LibreOffice.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/RecordBytes.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Raised.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {
// Apart from the other files of the unity build, which use the same short
// names.
namespace file_edges {

using Bytes = std::vector<std::uint8_t>;
using TRec = std::pair<std::uint16_t, Bytes>;
using test::MessageOf;

constexpr std::uint16_t IdFormula = 0x0006, IdRk = 0x027E, IdContinue = 0x003C, IdString = 0x0207, IdRow = 0x0208,
                        IdNumber = 0x0203;

// The records of a file's workbook stream.
std::vector<TRec> StreamRecords(const Bytes& file) {
    TOle2MemoryStream mem(file);
    TOle2File ole(mem);
    ole.SelectStream(u"Workbook");
    const Bytes s = ole.ReadAll();
    std::vector<TRec> out;
    for (std::size_t p = 0; p + 4 <= s.size();) {
        const std::uint16_t id = GetWord(s.data(), p), size = GetWord(s.data(), p + 2);
        if (id == 0 && size == 0) break;  // the stream's padding
        out.emplace_back(id, Bytes(s.begin() + static_cast<std::ptrdiff_t>(p + 4),
                                   s.begin() + static_cast<std::ptrdiff_t>(p + 4 + size)));
        p += 4 + size;
    }
    return out;
}

// The file with its workbook stream made of these records.
Bytes WithStream(const Bytes& file, const std::vector<TRec>& records) {
    Bytes s;
    for (const auto& [id, data] : records) {
        s.push_back(static_cast<std::uint8_t>(id));
        s.push_back(static_cast<std::uint8_t>(id >> 8));
        s.push_back(static_cast<std::uint8_t>(data.size()));
        s.push_back(static_cast<std::uint8_t>(data.size() >> 8));
        s.insert(s.end(), data.begin(), data.end());
    }
    TOle2MemoryStream src(file), out;
    TOle2File rewrite(src);
    rewrite.PrepareForWrite(out, u"Workbook", {});
    rewrite.WriteMem(s.data(), s.size());
    rewrite.Close();
    return out.TakeBytes();
}

// The file with records put behind the first record of an id (the sheet's
// come after the globals, whose BOUNDSHEET offsets they leave alone).
Bytes WithRecordsBehind(const Bytes& file, std::uint16_t id, const std::vector<TRec>& added) {
    std::vector<TRec> out;
    bool done = false;
    for (auto& r : StreamRecords(file)) {
        const bool here = !done && r.first == id;
        out.push_back(std::move(r));
        if (here) out.insert(out.end(), added.begin(), added.end());
        done = done || here;
    }
    EXPECT_TRUE(done) << "no record 0x" << std::hex << id;
    return WithStream(file, out);
}

std::string Xlrd(const std::string& script, const std::string& file) {
    const test::ScratchFolder dir("qor-edges-py");
    const std::string p = dir.Write("check.py", script);
    return test::RunWithErrors("/usr/bin/python3 " + p + " " + file);
}

// Every cell of the first sheet as xlrd reads it: "row col value" lines.
constexpr char XlrdCells[] = R"PY(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
for r in range(s.nrows):
    for c in range(s.ncols):
        v = s.cell_value(r, c)
        if v != "":
            print(r, c, v)
)PY";

// A damaged sheet opens, reads and saves: the ROW record of row 3 names its
// first cell 0xFF00, or a cell of row 3 lies past the last column. An edit
// that would move the damaged record is refused before anything moved: the
// workbook saves as it did without the edit, and opens again. Edits the
// damage does not meet go through.
TEST(XlsEdges, EditsThatADamagedRecordRefusesChangeNothing) {
    TXLSFile f;
    f.NewFile(1);
    for (std::int32_t r = 1; r <= 5; ++r)
        for (std::int32_t c = 1; c <= 3; ++c) f.SetCellValue(r, c, Variant(r * 10.0 + c));
    const Bytes plain = f.SaveToBytes();
    std::vector<TRec> rows = StreamRecords(plain);
    for (auto& [id, data] : rows)
        if (id == IdRow && GetWord(data.data(), 0) == 2) SetWord(data.data(), 2, 0xFF00);
    Bytes number(14, 0);
    SetWord(number.data(), 0, 2);
    SetWord(number.data(), 2, 0x100);
    SetWord(number.data(), 4, 15);
    const struct {
        const char* Name;
        Bytes File;
    } damaged[] = {{"a ROW record's first column", WithStream(plain, rows)},
                   {"a cell's column", WithRecordsBehind(plain, IdRow, {{IdNumber, number}})}};
    const std::string rowField = "Too many entries for this kind of record (65280 out of a maximum of 255)";
    const std::string cellField = "Too many entries for this kind of record (256 out of a maximum of 255)";
    const struct {
        const char* Name;
        std::function<void(TXLSFile&)> Call;
        std::string RowDamage, CellDamage;  // the messages; empty: done
    } edits[] = {
        {"rows 2-3 copied above row 1", [](TXLSFile& g) { g.InsertAndCopyRows(2, 3, 1, 1, false); }, rowField,
         cellField},
        {"row 1 deleted", [](TXLSFile& g) { g.DeleteRows(1, 1); }, rowField, cellField},
        {"row 4 copied below it", [](TXLSFile& g) { g.InsertAndCopyRows(4, 4, 5, 1, false); }, "", cellField},
        {"column A copied before B", [](TXLSFile& g) { g.InsertAndCopyCols(1, 1, 2, 1, false); }, "",
         "Cells would leave the sheet: column 257 would move to column 258, past the last column (256)"},
        {"column A deleted", [](TXLSFile& g) { g.DeleteCols(1, 1); }, "", ""},
    };
    for (const auto& d : damaged) {
        TXLSFile base;
        base.LoadFromBytes(d.File);
        EXPECT_EQ(base.GetCellValue(3, 2), Variant(32.0));
        const Bytes unedited = base.SaveToBytes();
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string(d.Name) + ", " + e.Name);
            const std::string& want = &d == &damaged[0] ? e.RowDamage : e.CellDamage;
            TXLSFile g;
            g.LoadFromBytes(d.File);
            EXPECT_EQ(MessageOf([&] { e.Call(g); }), want);
            const Bytes saved = g.SaveToBytes();
            if (!want.empty()) {
                EXPECT_EQ(saved, unedited);
            }
            TXLSFile again;
            EXPECT_EQ(MessageOf([&] { again.LoadFromBytes(saved); }), "");
        }
    }
}

// A FORMULA record followed by CONTINUE records (here before the STRING of
// its text result) is opened; the records, which belong to nothing, are not
// written back, so xlrd, which refuses them there, reads the saved file.
TEST(XlsEdges, ContinueRecordsBehindAFormulaAreDropped) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellFormulaX(1, 1, u"=\"ab\"&\"c\"", Variant(std::string("abc")));
    f.SetCellValue(2, 1, Variant(7.0));
    const Bytes odd =
        WithRecordsBehind(f.SaveToBytes(), IdFormula, {{IdContinue, {1, 2, 3}}, {IdContinue, {}}, {IdContinue, {4}}});
    const test::ScratchFolder dir("qor-edges");
    const std::string in = dir.Write("stray.xls", std::string(odd.begin(), odd.end()));

    TXLSFile g;
    g.OpenFile(in);
    EXPECT_EQ(g.GetCellFormula(1, 1), u"=\"ab\"&\"c\"");
    EXPECT_EQ(g.GetCellValue(1, 1).AsString(), "abc");
    const Bytes saved = g.SaveToBytes();
    for (const auto& [id, data] : StreamRecords(saved)) EXPECT_NE(id, IdContinue);
    const std::string out = dir.Write("saved.xls", std::string(saved.begin(), saved.end()));
    EXPECT_EQ(Xlrd(XlrdCells, out), "0 0 abc\n1 0 7.0\n");
}

// 60,000 empty CONTINUE records behind a number hold nothing: the file saves
// as it would without them.
TEST(XlsEdges, EmptyContinueRecordsAreNotWrittenBack) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(2.5));
    f.SetCellValue(1, 2, Variant(std::string("text")));
    const Bytes plain = f.SaveToBytes();
    const Bytes padded = WithRecordsBehind(plain, IdRk, std::vector<TRec>(60000, TRec{IdContinue, {}}));
    ASSERT_GT(padded.size(), plain.size() + 200000);

    TXLSFile a, b;
    a.LoadFromBytes(plain);
    b.LoadFromBytes(padded);
    const Bytes saved = b.SaveToBytes();
    EXPECT_EQ(saved, a.SaveToBytes());
    const test::ScratchFolder dir("qor-edges");
    EXPECT_EQ(Xlrd(XlrdCells, dir.Write("saved.xls", std::string(saved.begin(), saved.end()))), "0 0 2.5\n0 1 text\n");
}

// A damaged record in a file opened by name: the record's own message with
// the file, as the container names a file it refuses; read from bytes (no
// name) the message stays as it is.
TEST(XlsEdges, MessagesOfDamagedRecordsNameTheFile) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellFormula(1, 1, u"=1+2");
    f.SetCellValue(2, 1, Variant(1.0));
    const Bytes sound = f.SaveToBytes();
    struct TCase {
        const char* Name;
        Bytes File;
        std::string Message;
    };
    std::vector<TRec> shortFormula;
    for (auto r : StreamRecords(sound)) {
        if (r.first == IdFormula) r.second.resize(16);
        shortFormula.push_back(std::move(r));
    }
    const TCase cases[] = {
        {"a formula too short for its tokens", WithStream(sound, shortFormula), "Record with ID 0x6 is invalid"},
        {"a STRING behind a number", WithRecordsBehind(sound, IdRk, {{IdString, {1, 0, 0, 'x'}}}),
         "Error reading Excel records. File invalid"},
    };
    const test::ScratchFolder dir("qor-edges");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Write("damaged.xls", std::string(c.File.begin(), c.File.end()));
        TXLSFile g;
        EXPECT_EQ(MessageOf([&] { g.OpenFile(path); }), c.Message + " (file \"" + path + "\")");
        EXPECT_EQ(MessageOf([&] { g.LoadFromBytes(c.File); }), c.Message);
    }
    // What the container refuses is named once, as before.
    const std::string junk = dir.Write("junk.xls", std::string(600, 'j'));
    TXLSFile g;
    EXPECT_EQ(MessageOf([&] { g.OpenFile(junk); }), "The file \"" + junk + "\" is invalid");
}

// A picture ending on the last row and column reads back with them, counted
// from 1 like every cell of the interface, also from the saved file.
TEST(XlsEdges, APictureEndingOnTheLastRowAndColumnReadsThemBack) {
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R',
                       0,    0,   0,   1,   0,    0,    0,    1,    8, 6, 0, 0,    0,   0,   0,   0};
    TXLSFile f;
    f.NewFile(1);
    TImageProperties p;
    p.Row1 = 65530;
    p.Col1 = 250;
    p.Row2 = 65536;
    p.Col2 = 256;
    p.dy2 = 100;
    f.AddImage(png, xli_Png, p, at_MoveAndResize);
    TXLSFile back;
    back.LoadFromBytes(f.SaveToBytes());
    for (TXLSFile* file : {&f, &back}) {
        TXlsImgTypes type = xli_Unknown;
        TPictureAnchor a;
        file->GetPicture(65530, 0, nullptr, type, a);
        EXPECT_EQ(type, xli_Png);
        EXPECT_EQ(a, (TPictureAnchor{0, 250, 0, 65530, 0, 256, 0, 65536, 100}));
    }
}

// There is no row after the last row to break before (nor a column after
// the last column): such a break is refused as the row or column is by
// every other call, and the sheet keeps its breaks.
TEST(XlsEdges, PageBreaksAfterTheLastRowOrColumnAreRefusedAsRowsAndColumns) {
    struct TCase {
        const char* Name;
        std::function<void(TXLSFile&)> Call;
        const char* Refused;  // nullptr: done
        std::function<bool(TXLSFile&)> Has;
    };
    const TCase cases[] = {
        {"after row 65535", [](TXLSFile& f) { f.InsertHPageBreak(65535); }, nullptr,
         [](TXLSFile& f) { return f.HasHPageBreak(65535); }},
        {"after row 65536", [](TXLSFile& f) { f.InsertHPageBreak(65536); }, "Invalid Row (65536)",
         [](TXLSFile& f) { return f.HasHPageBreak(65536); }},
        {"after row 65537", [](TXLSFile& f) { f.InsertHPageBreak(65537); }, "Invalid Row (65537)",
         [](TXLSFile& f) { return f.HasHPageBreak(65535); }},
        {"after column 255", [](TXLSFile& f) { f.InsertVPageBreak(255); }, nullptr,
         [](TXLSFile& f) { return f.HasVPageBreak(255); }},
        {"after column 256", [](TXLSFile& f) { f.InsertVPageBreak(256); }, "Invalid Column (256)",
         [](TXLSFile& f) { return f.HasVPageBreak(256); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TXLSFile f;
        f.NewFile(1);
        f.InsertHPageBreak(10);
        const Bytes before = f.SaveToBytes();
        if (c.Refused) {
            EXPECT_EQ(MessageOf([&] { c.Call(f); }), c.Refused);
            EXPECT_FALSE(c.Has(f));
            EXPECT_EQ(f.SaveToBytes(), before);
        } else {
            c.Call(f);
            TXLSFile back;
            back.LoadFromBytes(f.SaveToBytes());
            EXPECT_TRUE(c.Has(back));
            EXPECT_TRUE(back.HasHPageBreak(10));
        }
    }
}

// Row and column inserts treat the last line alike: its own height or width
// is formatting and goes when the insert pushes it off the sheet; a value
// there refuses the insert and changes nothing.
TEST(XlsEdges, RowAndColumnInsertsTreatTheLastLinesFormattingAlike) {
    struct TCase {
        const char* Name;
        bool Cols;
        std::function<void(TXLSFile&)> Put;
        const char* Refused;  // nullptr: done
    };
    const TCase cases[] = {
        {"a height on the last row", false, [](TXLSFile& f) { f.SetRowHeight(65536, 700); }, nullptr},
        {"a width on the last column", true, [](TXLSFile& f) { f.SetColumnWidth(256, 5000); }, nullptr},
        {"a value on the last row", false, [](TXLSFile& f) { f.SetCellValue(65536, 3, Variant(1.0)); },
         "Cells would leave the sheet: row 65536 would move to row 65537, past the last row (65536)"},
        {"a value on the last column", true, [](TXLSFile& f) { f.SetCellValue(3, 256, Variant(1.0)); },
         "Cells would leave the sheet: column 256 would move to column 257, past the last column (256)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TXLSFile f;
        f.NewFile(1);
        f.SetCellValue(1, 1, Variant(std::string("first")));
        f.SetRowHeight(2, 600);
        f.SetColumnWidth(2, 4000);
        c.Put(f);
        const Bytes before = f.SaveToBytes();
        auto insert = [&] {
            if (c.Cols)
                f.InsertAndCopyCols(1, 1, 1, 1, false);
            else
                f.InsertAndCopyRows(1, 1, 1, 1, false);
        };
        if (c.Refused) {
            EXPECT_EQ(MessageOf(insert), c.Refused);
            EXPECT_EQ(f.SaveToBytes(), before);
            continue;
        }
        insert();
        TXLSFile back;
        back.LoadFromBytes(f.SaveToBytes());
        EXPECT_EQ(back.GetCellValue(1, 1).AsString(), "first");
        EXPECT_EQ(back.GetCellValue(c.Cols ? 1 : 2, c.Cols ? 2 : 1).AsString(), "first");
        // The line after the copy moved on with its formatting.
        EXPECT_EQ(back.GetRowHeight(c.Cols ? 2 : 3), 600);
        EXPECT_EQ(back.GetColumnWidth(c.Cols ? 3 : 2), 4000);
        // The last line's formatting left the sheet.
        if (c.Cols)
            EXPECT_NE(back.GetColumnWidth(256), 5000);
        else
            EXPECT_NE(back.GetRowHeight(65536), 700);
    }
}

// Sheet names that the format's readers refuse (an apostrophe first or
// last: formulas quote sheet names with it) are refused, the sheet keeping
// its name; the characters the name may not hold are replaced as before.
TEST(XlsEdges, SheetNamesReadersRefuseAreRefused) {
    struct TCase {
        std::u16string Wanted;
        std::u16string Got;  // empty: refused
    };
    const std::u16string longName = u"abcdefghijklmnopqrstuvwxyz1234'5";  // cut after the apostrophe
    const TCase cases[] = {
        {u"'x", u""},    {u"x'", u""},       {u"'", u""},          {u"''", u""},
        {longName, u""}, {u"it's", u"it's"}, {u"a'b'c", u"a'b'c"}, {u"a/b:c", u"a_b.c"},
    };
    for (const TCase& c : cases) {
        TXLSFile f;
        f.NewFile(2);
        if (c.Got.empty()) {
            EXPECT_EQ(MessageOf([&] { f.SetActiveSheetName(c.Wanted); }),
                      "Invalid sheet name: \"" + Utf16ToUtf8(c.Wanted) + "\"");
            EXPECT_EQ(f.ActiveSheetName(), u"Sheet1");
        } else {
            f.SetActiveSheetName(c.Wanted);
            TXLSFile back;
            back.LoadFromBytes(f.SaveToBytes());
            EXPECT_EQ(back.ActiveSheetName(), c.Got);
        }
    }
}

// An area whose end an insert pushes past the last row or column keeps its
// end there, as an area that already ends there does; only an area pushed
// off whole becomes #REF!. LibreOffice's own insert computes the same sums.
TEST(XlsEdges, AreaEndsPushedPastTheSheetStayOnItsLastLine) {
    struct TCase {
        const char* Formula;
        bool Cols;
        const char* After;
    };
    const TCase cases[] = {
        {"=SUM(B1:B65530)", false, "=SUM(B:B)"},         {"=SUM(B1:B65536)", false, "=SUM(B:B)"},
        {"=SUM(B20:B65530)", false, "=SUM(B30:B65536)"}, {"=SUM($B$1:$B$65530)", false, "=SUM($B:$B)"},
        {"=SUM(B65530:B65535)", false, "=SUM(#REF!)"},   {"=B65530", false, "=#REF!"},
        {"=SUM(A2:IR2)", true, "=SUM(A2:IV2)"},          {"=SUM(IS2:IU2)", true, "=SUM(#REF!)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Formula);
        TXLSFile f;
        f.NewFile(1);
        f.SetCellFormula(1, 1, Utf8ToUtf16(c.Formula));
        if (c.Cols)
            f.InsertAndCopyCols(5, 5, 5, 10, false);
        else
            f.InsertAndCopyRows(5, 5, 5, 10, false);
        EXPECT_EQ(Utf16ToUtf8(f.GetCellFormula(1, 1)), c.After);
    }
}

// The same edit on a saved file: LibreOffice computes the sums the areas
// held before the insert.
TEST(XlsEdges, LibreOfficeSumsTheAreasWhoseEndsStayedOnTheLastRow) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 2, Variant(1.0));
    f.SetCellValue(20, 2, Variant(2.0));
    f.SetCellValue(65000, 2, Variant(4.0));
    f.SetCellFormula(1, 3, u"=SUM(B1:B65530)");
    f.SetCellFormula(2, 3, u"=SUM(B20:B65530)");
    f.SetCellFormula(3, 3, u"=SUM(B1:B65536)");
    f.InsertAndCopyRows(10, 10, 10, 10, false);
    const test::ScratchFolder dir("qor-edges-lo");
    const Bytes saved = f.SaveToBytes();
    const std::string xls = dir.Write("pushed.xls", std::string(saved.begin(), saved.end()));
    test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + dir.File("profile") +
                        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " + dir.Path() +
                        " " + xls);
    std::istringstream lines(dir.Read("pushed.csv"));
    std::string firstRows, line;
    for (int i = 0; i < 3 && std::getline(lines, line); ++i) firstRows += line + "\n";
    EXPECT_EQ(firstRows, ",1,7\n,,6\n,,7\n");
}

}  // namespace file_edges
}  // namespace
}  // namespace qor
