// Array formulas, data validations, conditional formats and the cached
// results of formulas through row and column edits: the records written
// after each edit (ARRAY, DVAL/DV, CONDFMT/CF) compared with what the edit
// must give, cell writes and pastes into an array refused, and every edited
// file opened by xlrd (which reads the copied results) or LibreOffice (the
// validations). Edits of damaged workbooks (the engine's and LibreOffice's,
// one field of one record damaged in each) are refused with the workbook as
// it was, or give files that open.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/file/DelimitedText.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/RecordBytes.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Raised.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {
// Apart from the other files of the unity build, which use the same short
// names.
namespace file_moves {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using TRec = std::pair<std::uint16_t, Bytes>;
using test::Hex;
using test::HexBytes;
using test::MessageOf;

constexpr std::uint16_t IdFormula = 0x0006, IdArray = 0x0221, IdEof = 0x000A, IdMerged = 0x00E5;
constexpr std::uint16_t IdCondFmt = 0x01B0, IdCF = 0x01B1, IdDVal = 0x01B2, IdDV = 0x01BE, IdHLink = 0x01B8;

std::vector<TRec> Records(const Bytes& file) {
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

Bytes WithRecords(const Bytes& file, const std::vector<TRec>& records) {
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

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The array H2:I6 {=B2:C6*2}: array-class area with relative corners.
const char* const ArrayTokens = "65 01 00 05 00 01 C0 02 C0 1E 02 00 05";

// A data validation (whole numbers from 0 to $D$1) on B2:B200 and a
// conditional format on A2:A50 with the rules =$B2>5 and =B$1>0 (relative
// tokens, each with one absolute part).
Bytes DvRecord(const char* ranges = "01 00 01 00 C7 00 01 00 01 00") {
    Bytes d = HexBytes("01 01 00 00");                                // whole number, between
    for (int i = 0; i < 4; ++i) d = Cat(d, HexBytes("01 00 00 00"));  // the four texts, each a NUL
    d = Cat(d, HexBytes("03 00 00 00 1E 00 00"));
    d = Cat(d, HexBytes("05 00 00 00 44 00 00 03 00"));
    return Cat(d, HexBytes(ranges));
}
Bytes CondFmtRecord() { return HexBytes("02 00 01 00 01 00 31 00 00 00 00 00 01 00 01 00 31 00 00 00 00 00"); }
Bytes CfRecord(const char* tokens) {
    const Bytes t = HexBytes(tokens);
    Bytes d = {0x02, 0x00, static_cast<std::uint8_t>(t.size()), 0x00, 0x00, 0x00};
    d = Cat(d, HexBytes("FF FF 3F 00 00 00"));  // no formatting blocks
    return Cat(d, t);
}

// One sheet: numbers in B2:C6 and D1, a merged range, a link, the array,
// the validation and the conditional format.
Bytes Sample() {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 4, Variant(10.0));
    for (std::int32_t r = 2; r <= 6; ++r)
        for (std::int32_t c = 2; c <= 3; ++c) {
            f.SetCellValue(r, c, Variant(r * 10.0 + c));
            f.SetCellFormula(r, c + 6, u"=1");
        }
    f.MergeCells(20, 1, 20, 3);
    THyperLink url;
    url.LinkType = THyperLinkType::hl_URL;
    url.Text = u"https://example.com/";
    f.AddHyperLink(TXlsCellRange{1, 30, 1, 30}, url);
    const Bytes plain = f.SaveToBytes();
    std::vector<TRec> out;
    for (auto [id, data] : Records(plain)) {
        if (id == IdEof && !out.empty() &&
            std::any_of(out.begin(), out.end(), [](const TRec& r) { return r.first == IdFormula; })) {
            out.emplace_back(IdCondFmt, CondFmtRecord());
            out.emplace_back(IdCF, CfRecord("4C 00 00 01 80 1E 05 00 0D"));
            out.emplace_back(IdCF, CfRecord("4C 00 00 00 40 1E 00 00 0D"));
            out.emplace_back(IdDVal, HexBytes("00 00 00 00 00 00 00 00 00 00 FF FF FF FF 01 00 00 00"));
            out.emplace_back(IdDV, DvRecord());
        }
        if (id == IdFormula) {
            // Every cell of the array points at its top-left cell H2.
            data.resize(22);
            SetWord(data.data(), 20, 5);
            data = Cat(data, HexBytes("01 01 00 07 00"));
            const bool anchor = GetWord(data.data(), 0) == 1 && GetWord(data.data(), 2) == 7;
            out.emplace_back(id, data);
            if (anchor)
                out.emplace_back(IdArray,
                                 Cat(HexBytes("01 00 05 00 07 08 00 00 00 00 00 00 0D 00"), HexBytes(ArrayTokens)));
            continue;
        }
        out.emplace_back(id, data);
    }
    return WithRecords(plain, out);
}

struct TArrayAt {
    std::uint16_t Row, Col;  // of the FORMULA record the ARRAY follows
    std::string Array;       // the ARRAY record's data
};

std::vector<TArrayAt> Arrays(const Bytes& file) {
    std::vector<TArrayAt> out;
    const std::vector<TRec> recs = Records(file);
    for (std::size_t i = 1; i < recs.size(); ++i)
        if (recs[i].first == IdArray && recs[i - 1].first == IdFormula)
            out.push_back(
                {GetWord(recs[i - 1].second.data(), 0), GetWord(recs[i - 1].second.data(), 2), Hex(recs[i].second)});
    return out;
}

// The FORMULA tokens of every cell pointing at an array or shared formula:
// "row,col->row,col".
std::vector<std::string> Pointers(const Bytes& file) {
    std::vector<std::string> out;
    for (const auto& [id, d] : Records(file))
        if (id == IdFormula && d.size() == 27 && d[22] == 0x01)
            out.push_back(std::to_string(GetWord(d.data(), 0)) + "," + std::to_string(GetWord(d.data(), 2)) + "->" +
                          std::to_string(GetWord(d.data(), 23)) + "," + std::to_string(GetWord(d.data(), 25)));
    return out;
}

std::vector<std::string> RecordsOf(const Bytes& file, std::uint16_t id) {
    std::vector<std::string> out;
    for (const auto& [rid, d] : Records(file))
        if (rid == id) out.push_back(Hex(d));
    return out;
}

void OpensInXlrd(const std::vector<Bytes>& files, const std::string& dirName) {
    const fs::path dir = test::RunFolder() / dirName;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string args;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path p = dir / ("edit" + std::to_string(i) + ".xls");
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(files[i].data()), static_cast<std::streamsize>(files[i].size()));
        args += " " + p.string();
    }
    const std::string out = test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, xlrd\nfor p in sys.argv[1:]:\n b = xlrd.open_workbook(p)\n"
        " print(b.sheet_by_index(0).nrows)\"" +
        args);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<long>(files.size())) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    fs::remove_all(dir);
}

struct TEdit {
    const char* Name;
    std::function<void(TXLSFile&)> Call;
};

// The file with records put before the end of its first sheet.
Bytes WithSheetRecords(const Bytes& plain, const std::vector<TRec>& added) {
    std::vector<TRec> out;
    int eofs = 0;
    for (auto& r : Records(plain)) {
        if (r.first == IdEof && ++eofs == 2) out.insert(out.end(), added.begin(), added.end());
        out.push_back(std::move(r));
    }
    return WithRecords(plain, out);
}

// Each file converted by LibreOffice (to the newer format, whose sheet
// states its validations as text): the ranges of every validation, one
// line per file.
std::string ValidationRangesByLibreOffice(const std::vector<Bytes>& files) {
    const test::ScratchFolder dir("qor-moves-lo");
    std::string args, names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = "edit" + std::to_string(i);
        args += " " + dir.Write(name + ".xls", std::string(files[i].begin(), files[i].end()));
        names += " " + dir.File(name + ".xlsx");
    }
    test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + dir.File("profile") +
                        " --headless --convert-to xlsx --outdir " + dir.Path() + args);
    return test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, re, zipfile\nfor p in sys.argv[1:]:\n"
        " x = zipfile.ZipFile(p).read('xl/worksheets/sheet1.xml').decode()\n"
        " print('|'.join(re.findall(r'<dataValidation [^>]*sqref=.([^\\x22]*)', x)))\"" +
        names);
}

// Each file converted by LibreOffice to the newer format: its notes, one
// line per file, as "comments part:cell=text" joined by "|".
std::vector<std::string> NotesByLibreOffice(const std::vector<Bytes>& files) {
    const test::ScratchFolder dir("qor-moves-lo-notes");
    std::string args, names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = "note" + std::to_string(i);
        args += " " + dir.Write(name + ".xls", std::string(files[i].begin(), files[i].end()));
        names += " " + dir.File(name + ".xlsx");
    }
    test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + dir.File("profile") +
                        " --headless --convert-to xlsx --outdir " + dir.Path() + args);
    const std::string out = test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, re, zipfile\nfor p in sys.argv[1:]:\n"
        " z = zipfile.ZipFile(p)\n"
        " notes = []\n"
        " for n in sorted(x for x in z.namelist() if re.match(r'xl/comments[0-9]*[.]xml$', x)):\n"
        "  for ref, body in re.findall(r'<comment ref=.([A-Z]+[0-9]+).[^>]*>(.*?)</comment>', z.read(n).decode(), "
        "re.S):\n"
        "   notes.append(n[3:] + ':' + ref + '=' + ''.join(re.findall(r'<t[^>]*>([^<]*)</t>', body)))\n"
        " print('|'.join(notes))\"" +
        names);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Those notes but the ones of one cell.
std::string NotesBut(const std::string& notes, const std::string& cell) {
    std::string out;
    std::istringstream in(notes);
    for (std::string note; std::getline(in, note, '|');)
        if (note.find(":" + cell + "=") == std::string::npos) out += note + "|";
    return out;
}

// A blank row or column is inserted by copying one far from the data.
void InsertRows(TXLSFile& f, std::int32_t at, std::int32_t n) { f.InsertAndCopyRows(900, 900, at, n, false); }
void InsertCols(TXLSFile& f, std::int32_t at, std::int32_t n) { f.InsertAndCopyCols(200, 200, at, n, false); }

TEST(XlsMoves, ArrayFormulasMoveWithTheirCellsAndCopiesGetTheirOwn) {
    const Bytes sample = Sample();
    ASSERT_EQ(Arrays(sample).size(), 1u);
    struct Case {
        TEdit Edit;
        std::vector<TArrayAt> Want;
        std::size_t Pointers;  // formula cells pointing at an array
        std::string FirstPointer;
    };
    const Case cases[] = {
        {{"a row inserted above", [](TXLSFile& f) { InsertRows(f, 1, 1); }},
         {{2, 7, "02 00 06 00 07 08 00 00 00 00 00 00 0D 00 65 02 00 06 00 01 C0 02 C0 1E 02 00 05"}},
         10,
         "2,7->2,7"},
        {{"rows inserted below", [](TXLSFile& f) { InsertRows(f, 7, 3); }},
         {{1, 7, "01 00 05 00 07 08 00 00 00 00 00 00 0D 00 65 01 00 05 00 01 C0 02 C0 1E 02 00 05"}},
         10,
         "1,7->1,7"},
        {{"column A deleted", [](TXLSFile& f) { f.DeleteCols(1, 1); }},
         {{1, 6, "01 00 05 00 06 07 00 00 00 00 00 00 0D 00 65 01 00 05 00 00 C0 01 C0 1E 02 00 05"}},
         10,
         "1,6->1,6"},
        {{"a column inserted before the array", [](TXLSFile& f) { InsertCols(f, 8, 1); }},
         {{1, 8, "01 00 05 00 08 09 00 00 00 00 00 00 0D 00 65 01 00 05 00 01 C0 02 C0 1E 02 00 05"}},
         10,
         "1,8->1,8"},
        {{"a column inserted before the data", [](TXLSFile& f) { InsertCols(f, 2, 2); }},
         {{1, 9, "01 00 05 00 09 0A 00 00 00 00 00 00 0D 00 65 01 00 05 00 03 C0 04 C0 1E 02 00 05"}},
         10,
         "1,9->1,9"},
        {{"the array's rows copied below", [](TXLSFile& f) { f.InsertAndCopyRows(2, 6, 10, 1, false); }},
         {{1, 7, "01 00 05 00 07 08 00 00 00 00 00 00 0D 00 65 01 00 05 00 01 C0 02 C0 1E 02 00 05"},
          {9, 7, "09 00 0D 00 07 08 00 00 00 00 00 00 0D 00 65 09 00 0D 00 01 C0 02 C0 1E 02 00 05"}},
         20,
         "1,7->1,7"},
        {{"the array's columns copied to the right twice",
          [](TXLSFile& f) { f.InsertAndCopyCols(8, 9, 12, 2, false); }},
         {{1, 7, "01 00 05 00 07 08 00 00 00 00 00 00 0D 00 65 01 00 05 00 01 C0 02 C0 1E 02 00 05"},
          {1, 11, "01 00 05 00 0B 0C 00 00 00 00 00 00 0D 00 65 01 00 05 00 05 C0 06 C0 1E 02 00 05"},
          {1, 13, "01 00 05 00 0D 0E 00 00 00 00 00 00 0D 00 65 01 00 05 00 07 C0 08 C0 1E 02 00 05"}},
         30,
         "1,7->1,7"},
        {{"the array's rows copied above them", [](TXLSFile& f) { f.InsertAndCopyRows(2, 6, 1, 1, false); }},
         {{0, 7, "00 00 04 00 07 08 00 00 00 00 00 00 0D 00 65 00 00 04 00 01 C0 02 C0 1E 02 00 05"},
          {6, 7, "06 00 0A 00 07 08 00 00 00 00 00 00 0D 00 65 06 00 0A 00 01 C0 02 C0 1E 02 00 05"}},
         20,
         "0,7->0,7"},
        // Its references would stand left of the first column: #REF!.
        {{"the array's columns copied to the left", [](TXLSFile& f) { f.InsertAndCopyCols(8, 9, 1, 1, false); }},
         {{1, 0, "01 00 05 00 00 01 00 00 00 00 00 00 0D 00 6B 01 00 05 00 01 C0 02 C0 1E 02 00 05"},
          {1, 9, "01 00 05 00 09 0A 00 00 00 00 00 00 0D 00 65 01 00 05 00 03 C0 04 C0 1E 02 00 05"}},
         20,
         "1,0->1,0"},
        {{"the array's rows deleted whole", [](TXLSFile& f) { f.DeleteRows(2, 5); }}, {}, 0, ""},
    };
    std::vector<Bytes> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit.Name);
        TXLSFile f;
        f.LoadFromBytes(sample);
        c.Edit.Call(f);
        const Bytes saved = f.SaveToBytes();
        const std::vector<TArrayAt> got = Arrays(saved);
        ASSERT_EQ(got.size(), c.Want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Row, c.Want[i].Row);
            EXPECT_EQ(got[i].Col, c.Want[i].Col);
            EXPECT_EQ(got[i].Array, c.Want[i].Array);
        }
        const std::vector<std::string> pointers = Pointers(saved);
        ASSERT_EQ(pointers.size(), c.Pointers);
        if (!pointers.empty()) {
            EXPECT_EQ(pointers[0], c.FirstPointer);
        }
        // Each cell points at the array whose range holds it.
        for (const std::string& p : pointers) {
            const auto at = [&](std::size_t from) { return std::stoi(p.substr(from)); };
            const std::size_t comma = p.find(','), arrow = p.find("->"), comma2 = p.find(',', arrow);
            const int row = at(0), col = at(comma + 1), arow = at(arrow + 2), acol = at(comma2 + 1);
            EXPECT_TRUE(row >= arow && row <= arow + 4 && col >= acol && col <= acol + 1) << p;
        }
        files.push_back(saved);
    }
    OpensInXlrd(files, "xls_moves_arrays");
}

TEST(XlsMoves, EditsThroughPartOfAnArrayAreRefusedAndChangeNothing) {
    const Bytes sample = Sample();
    TXLSFile base;
    base.LoadFromBytes(sample);
    const Bytes before = base.SaveToBytes();
    const TEdit edits[] = {
        {"a row inserted inside", [](TXLSFile& f) { InsertRows(f, 4, 1); }},
        {"a column inserted between its columns", [](TXLSFile& f) { InsertCols(f, 9, 1); }},
        {"a row deleted inside", [](TXLSFile& f) { f.DeleteRows(3, 1); }},
        {"rows deleted across its top", [](TXLSFile& f) { f.DeleteRows(1, 2); }},
        {"one of its columns deleted", [](TXLSFile& f) { f.DeleteCols(9, 1); }},
        {"part of its rows copied", [](TXLSFile& f) { f.InsertAndCopyRows(3, 4, 20, 1, false); }},
        {"part of its columns copied", [](TXLSFile& f) { f.InsertAndCopyCols(8, 8, 20, 1, false); }},
    };
    for (const TEdit& e : edits) {
        SCOPED_TRACE(e.Name);
        TXLSFile f;
        f.LoadFromBytes(sample);
        try {
            e.Call(f);
            ADD_FAILURE() << "not refused";
        } catch (const EExcelException& ex) {
            EXPECT_EQ(ex.Message(), "Can't insert, delete or copy part of the array formula in H2:I6");
        }
        EXPECT_EQ(f.SaveToBytes(), before);
    }
}

// A value, a formula or nothing written into the top-left cell of the array
// H2:I6 or into one inside it is refused and changes nothing: the other
// cells would point at a formula that is gone, or the array would keep a
// hole. A format is no write.
TEST(XlsMoves, WritesIntoPartOfAnArrayAreRefusedAndChangeNothing) {
    const Bytes sample = Sample();
    TXLSFile base;
    base.LoadFromBytes(sample);
    const Bytes before = base.SaveToBytes();
    struct TWrite {
        const char* Name;
        std::function<void(TXLSFile&, std::int32_t, std::int32_t)> Call;
    };
    const TWrite writes[] = {
        {"a number", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellValue(r, c, Variant(7.0)); }},
        {"nothing", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellValue(r, c, Variant()); }},
        {"a value with a format",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) {
             f.SetCellValueX(r, c, TXlsCellValue{Variant(std::string("x")), 15, false});
         }},
        {"a formula", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellFormula(r, c, u"=1+1"); }},
        {"an empty formula", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellFormula(r, c, u""); }},
        {"typed text", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellString(r, c, u"12,5", u"", u""); }},
    };
    for (const auto& at : {std::pair{2, 8}, std::pair{4, 9}, std::pair{6, 8}}) {
        const int row = at.first, col = at.second;
        for (const TWrite& w : writes) {
            SCOPED_TRACE(std::string(w.Name) + " at " + std::to_string(row) + "," + std::to_string(col));
            TXLSFile f;
            f.LoadFromBytes(sample);
            EXPECT_EQ(MessageOf([&] { w.Call(f, row, col); }), "Can't change part of the array formula in H2:I6");
            EXPECT_EQ(f.SaveToBytes(), before);
        }
    }
    EXPECT_EQ(base.GetCellFormula(4, 9), u"{=B2:C6*2}");
    base.SetCellFormat(4, 9, 15);
    EXPECT_EQ(base.GetCellFormula(4, 9), u"{=B2:C6*2}");
    EXPECT_EQ(Pointers(base.SaveToBytes()).size(), 10u);
}

// An array of one cell (B2, {=5}) is its cell's: a value replaces it.
TEST(XlsMoves, AnArrayOfOneCellIsReplacedByAValue) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellFormula(2, 2, u"=1");
    const Bytes plain = f.SaveToBytes();
    std::vector<TRec> out;
    for (auto [id, data] : Records(plain)) {
        if (id == IdFormula) {
            data.resize(22);
            SetWord(data.data(), 20, 5);
            data = Cat(data, HexBytes("01 01 00 01 00"));
            out.emplace_back(id, data);
            out.emplace_back(IdArray, HexBytes("01 00 01 00 01 01 00 00 00 00 00 00 03 00 1E 05 00"));
            continue;
        }
        out.emplace_back(id, data);
    }
    TXLSFile g;
    g.LoadFromBytes(WithRecords(plain, out));
    EXPECT_EQ(g.GetCellFormula(2, 2), u"{=5}");
    g.SetCellValue(2, 2, Variant(9.0));
    const Bytes saved = g.SaveToBytes();
    EXPECT_TRUE(Arrays(saved).empty());
    TXLSFile h;
    h.LoadFromBytes(saved);
    EXPECT_EQ(h.GetCellValue(2, 2), Variant(9.0));
    OpensInXlrd({saved}, "xls_moves_one_cell_array");
}

// Row 2 holds formulas whose cached results are of every kind: numbers, a
// text (in the STRING record behind its formula), a truth value and an
// error (#DIV/0!). Rows and columns copied with them show the same results,
// to the engine and to xlrd, until a reader computes them again.
TEST(XlsMoves, CopiedFormulasCarryTheirResults) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(5.22));
    f.SetCellFormulaX(2, 1, u"=A1*2", Variant(10.44));
    f.SetCellFormulaX(2, 2, u"=A$1*0.4", Variant(2.088));
    f.SetCellFormulaX(2, 3, u"=\"petit \"&\"\u6771\u4EAC\"", Variant(std::string("petit \u6771\u4EAC")));
    f.SetCellFormulaX(2, 4, u"=A1>1", Variant(true));
    f.SetCellFormula(2, 5, u"=A1/0");
    const Bytes plain = f.SaveToBytes();
    std::vector<TRec> out = Records(plain);
    for (auto& [id, data] : out)
        if (id == IdFormula && GetWord(data.data(), 2) == 4) {
            const Bytes divZero = HexBytes("02 00 07 00 00 00 FF FF");
            std::copy(divZero.begin(), divZero.end(), data.begin() + 6);
        }
    const Bytes sample = WithRecords(plain, out);

    struct Case {
        TEdit Edit;
        std::vector<std::pair<std::int32_t, std::int32_t>> Copies;  // row and first column of each copy
    };
    const Case cases[] = {
        {{"the row copied below twice", [](TXLSFile& g) { g.InsertAndCopyRows(2, 2, 4, 2, false); }},
         {{2, 1}, {4, 1}, {5, 1}}},
        {{"the row copied above itself", [](TXLSFile& g) { g.InsertAndCopyRows(2, 2, 1, 1, false); }},
         {{3, 1}, {1, 1}}},
        {{"only the formulas copied", [](TXLSFile& g) { g.InsertAndCopyRows(1, 2, 8, 1, true); }}, {{2, 1}, {9, 1}}},
        {{"the columns copied to the right", [](TXLSFile& g) { g.InsertAndCopyCols(1, 5, 7, 1, false); }},
         {{2, 1}, {2, 7}}},
    };
    std::vector<Bytes> files;
    std::string want, scripts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit.Name);
        TXLSFile g;
        g.LoadFromBytes(sample);
        c.Edit.Call(g);
        const auto [row, col] = c.Copies[0];
        EXPECT_EQ(g.GetCellValue(row, col), Variant(10.44));
        EXPECT_EQ(g.GetCellValue(row, col + 2), Variant(std::string("petit \u6771\u4EAC")));
        for (const auto& [r, k] : c.Copies)
            for (std::int32_t i = 0; i < 5; ++i) {
                EXPECT_EQ(g.GetCellValue(r, k + i), g.GetCellValue(row, col + i)) << r << "," << k + i;
                EXPECT_TRUE(g.GetCellValueX(r, k + i).IsFormula) << r << "," << k + i;
            }
        files.push_back(g.SaveToBytes());
        // What xlrd reads in each copy: the source's results.
        for (const auto& [r, k] : c.Copies) {
            want += "number 10.44|number 2.088|text petit \u6771\u4EAC|bool 1|error 7\n";
            scripts +=
                " " + std::to_string(files.size() - 1) + ":" + std::to_string(r - 1) + ":" + std::to_string(k - 1);
        }
    }
    const test::ScratchFolder dir("qor-moves-results");
    std::string paths;
    for (std::size_t i = 0; i < files.size(); ++i)
        paths += (i ? "," : "") +
                 dir.Write("copy" + std::to_string(i) + ".xls", std::string(files[i].begin(), files[i].end()));
    const std::string got = test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, xlrd\nsys.stdout.reconfigure(encoding='utf-8')\n"
        "paths = sys.argv[1].split(',')\n"
        "kinds = {xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_BOOLEAN: 'bool',"
        " xlrd.XL_CELL_ERROR: 'error'}\nfor a in sys.argv[2:]:\n"
        " f, r, c = map(int, a.split(':'))\n s = xlrd.open_workbook(paths[f]).sheet_by_index(0)\n"
        " print('|'.join('%s %s' % (kinds.get(x.ctype, x.ctype), x.value) for x in s.row(r)[c:c + 5]))\" " +
        paths + scripts);
    EXPECT_EQ(got, want);
}

TEST(XlsMoves, ValidationsMoveShrinkAndGoWithTheirCells) {
    const Bytes sample = Sample();
    const std::string head =
        "01 01 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 03 00 00 00 1E 00 00 05 00 00 00 ";
    struct Case {
        TEdit Edit;
        std::string Dv;  // the DV record's data, empty: none written
    };
    const Case cases[] = {
        {{"unchanged", [](TXLSFile&) {}}, head + "44 00 00 03 00 01 00 01 00 C7 00 01 00 01 00"},
        {{"a row inserted above", [](TXLSFile& f) { InsertRows(f, 1, 1); }},
         head + "44 01 00 03 00 01 00 02 00 C8 00 01 00 01 00"},
        {{"a column inserted before", [](TXLSFile& f) { InsertCols(f, 1, 1); }},
         head + "44 00 00 04 00 01 00 01 00 C7 00 02 00 02 00"},
        {{"the row above it deleted, with its formula's cell", [](TXLSFile& f) { f.DeleteRows(1, 1); }},
         head + "4A 00 00 03 00 01 00 00 00 C6 00 01 00 01 00"},
        {{"rows deleted across its end", [](TXLSFile& f) { f.DeleteRows(150, 100); }},
         head + "44 00 00 03 00 01 00 01 00 94 00 01 00 01 00"},
        {{"rows deleted inside", [](TXLSFile& f) { f.DeleteRows(10, 10); }},
         head + "44 00 00 03 00 01 00 01 00 BD 00 01 00 01 00"},
        {{"its column deleted", [](TXLSFile& f) { f.DeleteCols(2, 1); }}, ""},
        {{"the column of its formula deleted", [](TXLSFile& f) { f.DeleteCols(4, 1); }},
         head + "4A 00 00 03 00 01 00 01 00 C7 00 01 00 01 00"},
    };
    std::vector<Bytes> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit.Name);
        TXLSFile f;
        f.LoadFromBytes(sample);
        c.Edit.Call(f);
        const Bytes saved = f.SaveToBytes();
        const std::vector<std::string> dvs = RecordsOf(saved, IdDV), dval = RecordsOf(saved, IdDVal);
        if (c.Dv.empty()) {
            EXPECT_TRUE(dvs.empty());
            EXPECT_TRUE(dval.empty());
        } else {
            ASSERT_EQ(dvs.size(), 1u);
            EXPECT_EQ(dvs[0], c.Dv);
            ASSERT_EQ(dval.size(), 1u);
            EXPECT_EQ(dval[0], "00 00 00 00 00 00 00 00 00 00 FF FF FF FF 01 00 00 00");
            // After the merged cells and the links, right before the end of
            // the sheet, as other writers put them.
            const std::vector<TRec> recs = Records(saved);
            std::size_t dvalAt = 0, mergedAt = 0, linkAt = 0, eofAt = 0;
            for (std::size_t i = 0; i < recs.size(); ++i) {
                if (recs[i].first == IdDVal) dvalAt = i;
                if (recs[i].first == IdMerged) mergedAt = i;
                if (recs[i].first == IdHLink) linkAt = i;
                if (recs[i].first == IdEof) eofAt = i;
            }
            EXPECT_GT(dvalAt, mergedAt);
            EXPECT_GT(dvalAt, linkAt);
            EXPECT_EQ(recs[dvalAt + 1].first, IdDV);
            EXPECT_EQ(dvalAt + 2, eofAt);
        }
        files.push_back(saved);
    }
    OpensInXlrd(files, "xls_moves_validations");
}

// Rows or columns copied from inside a validation's ranges are validated
// as their sources are: the rule's ranges take the copies in, and
// LibreOffice reads those ranges from the saved files.
TEST(XlsMoves, ValidationsGoWithCopiedRowsAndColumns) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 4, Variant(10.0));
    for (std::int32_t r = 1; r <= 12; ++r) f.SetCellValue(r, 1, Variant(r * 1.0));
    // Whole numbers from 0 to $D$1 on B2:B3.
    const Bytes sample =
        WithSheetRecords(f.SaveToBytes(), {{IdDVal, HexBytes("00 00 00 00 00 00 00 00 00 00 FF FF FF FF 01 00 00 00")},
                                           {IdDV, DvRecord("01 00 01 00 02 00 01 00 01 00")}});
    const std::string head =
        "01 01 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 03 00 00 00 1E 00 00 05 00 00 00 ";
    struct Case {
        TEdit Edit;
        std::string Dv;      // the DV record's data
        std::string Ranges;  // as LibreOffice reads them
    };
    const Case cases[] = {
        {{"its rows copied below", [](TXLSFile& g) { g.InsertAndCopyRows(2, 3, 10, 1, false); }},
         head + "44 00 00 03 00 02 00 01 00 02 00 01 00 01 00 09 00 0A 00 01 00 01 00",
         "B2:B3 B10:B11"},
        {{"its last row copied right behind it twice", [](TXLSFile& g) { g.InsertAndCopyRows(3, 3, 4, 2, false); }},
         head + "44 00 00 03 00 01 00 01 00 04 00 01 00 01 00",
         "B2:B5"},
        // The copies go in above row 1 and push the sources (and $D$1) down.
        {{"its rows copied above", [](TXLSFile& g) { g.InsertAndCopyRows(2, 3, 1, 1, false); }},
         head + "44 02 00 03 00 02 00 03 00 04 00 01 00 01 00 00 00 01 00 01 00 01 00",
         "B1:B2 B4:B5"},
        {{"its column copied to the right", [](TXLSFile& g) { g.InsertAndCopyCols(2, 2, 4, 1, false); }},
         head + "44 00 00 04 00 02 00 01 00 02 00 01 00 01 00 01 00 02 00 03 00 03 00",
         "B2:B3 D2:D3"},
        {{"rows outside it copied", [](TXLSFile& g) { g.InsertAndCopyRows(8, 9, 5, 1, false); }},
         head + "44 00 00 03 00 01 00 01 00 02 00 01 00 01 00",
         "B2:B3"},
    };
    std::vector<Bytes> files;
    std::string ranges;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit.Name);
        TXLSFile g;
        g.LoadFromBytes(sample);
        c.Edit.Call(g);
        files.push_back(g.SaveToBytes());
        EXPECT_EQ(RecordsOf(files.back(), IdDV), std::vector<std::string>{c.Dv});
        ranges += c.Ranges + "\n";
    }
    EXPECT_EQ(ValidationRangesByLibreOffice(files), ranges);
}

TEST(XlsMoves, ConditionalFormatFormulasMoveTheAbsolutePartsOfMixedReferences) {
    const Bytes sample = Sample();
    struct Case {
        TEdit Edit;
        std::string CondFmt, Rule1, Rule2;
    };
    const std::string rule = "02 00 09 00 00 00 FF FF 3F 00 00 00 ";
    const Case cases[] = {
        {{"unchanged", [](TXLSFile&) {}},
         "02 00 01 00 01 00 31 00 00 00 00 00 01 00 01 00 31 00 00 00 00 00",
         rule + "4C 00 00 01 80 1E 05 00 0D",
         rule + "4C 00 00 00 40 1E 00 00 0D"},
        // =$B2>5 becomes =$C2>5; the rule's cells stay in column A.
        {{"a column inserted before B", [](TXLSFile& f) { InsertCols(f, 2, 1); }},
         "02 00 01 00 01 00 31 00 00 00 00 00 01 00 01 00 31 00 00 00 00 00",
         rule + "4C 00 00 02 80 1E 05 00 0D",
         rule + "4C 00 00 00 40 1E 00 00 0D"},
        // =B$1>0 becomes =B$3>0 with the rows: the range moves to A4:A52.
        {{"two rows inserted above", [](TXLSFile& f) { InsertRows(f, 1, 2); }},
         "02 00 01 00 03 00 33 00 00 00 00 00 01 00 03 00 33 00 00 00 00 00",
         rule + "4C 00 00 01 80 1E 05 00 0D",
         rule + "4C 02 00 00 40 1E 00 00 0D"},
        {{"column B deleted", [](TXLSFile& f) { f.DeleteCols(2, 1); }},
         "02 00 01 00 01 00 31 00 00 00 00 00 01 00 01 00 31 00 00 00 00 00",
         rule + "4A 00 00 01 80 1E 05 00 0D",
         rule + "4C 00 00 00 40 1E 00 00 0D"},
    };
    std::vector<Bytes> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit.Name);
        TXLSFile f;
        f.LoadFromBytes(sample);
        c.Edit.Call(f);
        const Bytes saved = f.SaveToBytes();
        const std::vector<std::string> cf = RecordsOf(saved, IdCondFmt), rules = RecordsOf(saved, IdCF);
        ASSERT_EQ(cf.size(), 1u);
        ASSERT_EQ(rules.size(), 2u);
        EXPECT_EQ(cf[0], c.CondFmt);
        EXPECT_EQ(rules[0], c.Rule1);
        EXPECT_EQ(rules[1], c.Rule2);
        files.push_back(saved);
    }
    OpensInXlrd(files, "xls_moves_condfmt");
}

// A validation on the second sheet names the workbook name Glob, which
// follows a local name of the first sheet; deleting the first sheet takes
// the local name away, and the rule still names Glob.
TEST(XlsMoves, ValidationFormulasFollowTheNamesThatLeaveWithASheet) {
    TXLSFile f;
    f.NewFile(2);
    f.SelectSheet(2);
    f.SetCellValue(1, 1, Variant(5.0));
    f.SelectSheet(1);
    f.AddRange(TXlsNamedRange{u"LocalA", u"=Sheet1!$A$1", 0, 1});
    f.AddRange(TXlsNamedRange{u"Glob", u"=Sheet2!$A$1", 0, 0});
    const Bytes plain = f.SaveToBytes();
    const std::vector<TRec> recs = Records(plain);
    std::size_t lastEof = 0;
    for (std::size_t i = 0; i < recs.size(); ++i)
        if (recs[i].first == IdEof) lastEof = i;
    // Whole numbers from 0 to Glob (tName, 1-based index 2) on B2:B200.
    const std::string rule = "01 01 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 03 00 00 00 1E 00 00 ";
    const std::string ranges = " 01 00 01 00 C7 00 01 00 01 00";
    std::vector<TRec> out(recs.begin(), recs.begin() + static_cast<std::ptrdiff_t>(lastEof));
    out.emplace_back(IdDVal, HexBytes("00 00 00 00 00 00 00 00 00 00 FF FF FF FF 01 00 00 00"));
    out.emplace_back(IdDV, HexBytes((rule + "05 00 00 00 23 02 00 00 00" + ranges).c_str()));
    out.emplace_back(IdEof, Bytes{});

    TXLSFile g;
    g.LoadFromBytes(WithRecords(plain, out));
    g.SelectSheet(1);
    g.DeleteSheet(1);
    const Bytes saved = g.SaveToBytes();
    EXPECT_EQ(RecordsOf(saved, IdDV),
              (std::vector<std::string>{Hex(HexBytes((rule + "05 00 00 00 23 01 00 00 00" + ranges).c_str()))}));
    OpensInXlrd({saved}, "xls_moves_dv_names");
}

// A paste or an import that would write into part of the array H2:I6 (or
// past the sheet) is refused whole: no cell before the refused one is
// written and no format is added, so the save after it is the save before
// it, byte for byte. One beside the array pastes.
TEST(XlsMoves, PastesOverPartOfAnArrayAreRefusedWhole) {
    const Bytes sample = Sample();
    TXLSFile base;
    base.LoadFromBytes(sample);
    const Bytes before = base.SaveToBytes();
    // The copied workbook: a date (which brings its format), a number and a
    // text from its A1, over two rows.
    TXLSFile copied;
    copied.NewFile(1);
    copied.SetCellString(1, 1, u"2021-03-04", u"yyyy-mm-dd", u"");
    copied.SetCellValue(1, 2, Variant(2.0));
    copied.SetCellValue(2, 3, Variant(std::string("c")));
    const Bytes clip = copied.SaveToBytes();
    const auto text = [](std::int32_t row, std::int32_t col, std::u16string t) {
        return [=](TXLSFile& f) { f.PasteFromTextClipboardFormat(row, col, t); };
    };
    const auto workbook = [&](std::int32_t row, std::int32_t col) {
        return [=, &clip](TXLSFile& f) {
            TMemoryStream m;
            m.WriteBuffer(clip.data(), static_cast<std::int64_t>(clip.size()));
            m.SetPosition(0);
            f.PasteFromXlsClipboardFormat(row, col, m);
        };
    };
    const auto import = [](std::int32_t row, std::int32_t col, char16_t delim, std::string t,
                           std::vector<TColumnImportKind> kinds) {
        return [=](TXLSFile& f) {
            TMemoryStream m;
            m.WriteBuffer(t.data(), static_cast<std::int64_t>(t.size()));
            m.SetPosition(0);
            LoadFromTextDelim(m, f, delim, row, col, kinds);
        };
    };
    const std::string inArray = "Can't change part of the array formula in H2:I6";
    const struct {
        const char* Name;
        std::function<void(TXLSFile&)> Call;
        std::string Message;
    } pastes[] = {
        {"text along row 2 from G2", text(2, 7, u"1\t2\t3"), inArray},
        {"text down column H from H1", text(1, 8, u"9\r\n8"), inArray},
        {"text over the array but its last row", text(2, 8, u"1\t2\r\n3\t4\r\n5\t6\r\n7\t8"), inArray},
        {"text over the array with an empty field", text(2, 8, u"1\t2\r\n3\t4\r\n5\r\n7\t8\r\n9\t0"), inArray},
        {"two rows of text from F6", text(6, 6, u"a\tb\tc\r\nd\te\tf"), inArray},
        {"a date, then a quoted empty field into H3", text(3, 7, u"2021-03-04\t\"\""), inArray},
        {"text from the last row down", text(65536, 1, u"x\r\ny"), "Invalid Row (65537)"},
        {"a workbook from G3", workbook(3, 7), inArray},
        {"a workbook from I6", workbook(6, 9), inArray},
        {"comma-separated text from G5", import(5, 7, u',', "1,2\n3,4", {}), inArray},
        {"text fields from J6 down-left", import(6, 9, u';', "x;y", {TColumnImportKind::ciText}), inArray},
        {"the array's second column skipped",
         import(2, 8, u',', "1,2\n3,4\n5,6\n7,8\n9,0", {TColumnImportKind::ciGeneral, TColumnImportKind::ciSkip}),
         inArray},
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.Name);
        TXLSFile f;
        f.LoadFromBytes(sample);
        EXPECT_EQ(MessageOf([&] { p.Call(f); }), p.Message);
        EXPECT_EQ(f.SaveToBytes(), before);
    }
    // A column skipped over the array writes nothing there.
    TXLSFile f;
    f.LoadFromBytes(sample);
    import(2, 7, u',', "1,3", {TColumnImportKind::ciGeneral, TColumnImportKind::ciSkip})(f);
    text(2, 10, u"4\t5")(f);
    workbook(8, 8)(f);
    EXPECT_EQ(f.GetCellValue(2, 7), Variant(1.0));
    EXPECT_EQ(f.GetCellFormula(2, 8), u"{=B2:C6*2}");
    EXPECT_EQ(f.GetCellValue(2, 11), Variant(5.0));
    EXPECT_EQ(f.GetCellValue(8, 9), Variant(2.0));
    EXPECT_EQ(f.GetCellValue(9, 10), Variant(std::string("c")));
    OpensInXlrd({f.SaveToBytes()}, "xls_moves_pastes");
}

// A paste or an import that writes every cell of the array H2:I6, alone or
// with cells around it, replaces the array with its values: the engine and
// xlrd read them, and no cell of the saved file points at an array.
TEST(XlsMoves, PastesOverAWholeArrayReplaceIt) {
    const Bytes sample = Sample();
    const auto value = [](std::int32_t r, std::int32_t c) { return r * 100 + c; };
    enum class TWay { Text, Workbook, Import };
    const struct {
        const char* Name;
        TWay Way;
        std::int32_t Row1, Col1, Row2, Col2;
    } blocks[] = {
        {"text over the array", TWay::Text, 2, 8, 6, 9},
        {"text over the array and around it", TWay::Text, 1, 7, 7, 10},
        {"a workbook over the array", TWay::Workbook, 2, 8, 6, 9},
        {"a workbook over the array and around it", TWay::Workbook, 1, 8, 8, 9},
        {"an import over the array", TWay::Import, 2, 8, 6, 9},
        {"an import over the array and around it", TWay::Import, 2, 6, 6, 12},
    };
    const test::ScratchFolder dir("qor-moves-whole-arrays");
    std::string args, want;
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.Name);
        std::string text;
        for (std::int32_t r = b.Row1; r <= b.Row2; ++r) {
            for (std::int32_t c = b.Col1; c <= b.Col2; ++c)
                text += (c > b.Col1 ? (b.Way == TWay::Import ? "," : "\t") : "") + std::to_string(value(r, c));
            text += "\r\n";
        }
        TXLSFile f;
        f.LoadFromBytes(sample);
        TMemoryStream m;
        if (b.Way == TWay::Workbook) {
            TXLSFile copied;
            copied.NewFile(1);
            for (std::int32_t r = b.Row1; r <= b.Row2; ++r)
                for (std::int32_t c = b.Col1; c <= b.Col2; ++c)
                    copied.SetCellValue(r - b.Row1 + 1, c - b.Col1 + 1, Variant(value(r, c) * 1.0));
            const Bytes clip = copied.SaveToBytes();
            m.WriteBuffer(clip.data(), static_cast<std::int64_t>(clip.size()));
        } else {
            m.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
        }
        m.SetPosition(0);
        const std::string message = MessageOf([&] {
            if (b.Way == TWay::Text)
                f.PasteFromTextClipboardFormat(b.Row1, b.Col1, std::u16string(text.begin(), text.end()));
            else if (b.Way == TWay::Workbook)
                f.PasteFromXlsClipboardFormat(b.Row1, b.Col1, m);
            else
                LoadFromTextDelim(m, f, u',', b.Row1, b.Col1, {});
        });
        ASSERT_EQ(message, "");
        for (std::int32_t r = b.Row1; r <= b.Row2; ++r)
            for (std::int32_t c = b.Col1; c <= b.Col2; ++c) {
                EXPECT_EQ(f.GetCellValue(r, c), Variant(value(r, c) * 1.0)) << r << "," << c;
                EXPECT_EQ(f.GetCellFormula(r, c), u"") << r << "," << c;
            }
        EXPECT_EQ(f.GetCellValue(2, 3), Variant(23.0));
        const Bytes saved = f.SaveToBytes();
        EXPECT_TRUE(Arrays(saved).empty());
        EXPECT_TRUE(Pointers(saved).empty());
        TXLSFile again;
        again.LoadFromBytes(saved);
        EXPECT_EQ(again.GetCellValue(6, 9), Variant(609.0));
        args += " " + dir.Write(std::to_string(args.size()) + ".xls", std::string(saved.begin(), saved.end())) + ":" +
                std::to_string(b.Row1) + ":" + std::to_string(b.Col1) + ":" + std::to_string(b.Row2) + ":" +
                std::to_string(b.Col2);
        for (std::int32_t r = b.Row1; r <= b.Row2; ++r)
            for (std::int32_t c = b.Col1; c <= b.Col2; ++c) want += std::to_string(value(r, c)) + " ";
        want += "\n";
    }
    // Each block as xlrd reads it: numbers, row by row.
    const std::string got = test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, xlrd\nfor a in sys.argv[1:]:\n"
        " p, r1, c1, r2, c2 = a.rsplit(':', 4)\n s = xlrd.open_workbook(p).sheet_by_index(0)\n"
        " print(''.join('%d ' % s.cell(r, c).value for r in range(int(r1) - 1, int(r2))"
        " for c in range(int(c1) - 1, int(c2)) if s.cell(r, c).ctype == xlrd.XL_CELL_NUMBER))\"" +
        args);
    EXPECT_EQ(got, want);
}

// The damaged corpus: one workbook with a cell of every kind the edits
// move (cells, the array, a merged range, a link, a validation, a
// conditional format, notes and their boxes, a picture, page breaks, a column
// width, a reference to another sheet and a name), as the engine and as
// LibreOffice write it, and copies of each with one field of one record
// damaged (or records left out).
constexpr std::uint16_t IdNote = 0x001C, IdRow = 0x0208, IdSupBook = 0x01AE, IdExternSheet = 0x0017;
constexpr std::uint16_t IdName = 0x0018;
constexpr std::uint16_t IdNumber = 0x0203, IdRk = 0x027E, IdMulRk = 0x00BD, IdColInfo = 0x007D, IdVBreaks = 0x001A;
constexpr std::uint16_t IdObj = 0x005D, IdMsoDrawing = 0x00EC, IdTxo = 0x01B6;

// A 2 x 2 picture.
Bytes CorpusPng() {
    return HexBytes(
        "89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 00 00 02 00 00 00 02 08 02 00 00 00 FD D4 9A 73 00 00 "
        "00 11 49 44 41 54 78 DA 63 F8 CF 00 04 50 E2 FF FF FF 00 23 EC 05 FB A8 45 81 78 00 00 00 00 49 45 4E 44 "
        "AE 42 60 82");
}

// A place of two rows and columns from (Row, Col), counted from 1.
TImageProperties CorpusPlace(std::int32_t Row, std::int32_t Col) {
    TImageProperties p;
    p.Row1 = Row;
    p.Col1 = Col;
    p.Row2 = Row + 2;
    p.Col2 = Col + 2;
    return p;
}

Bytes CorpusBase() {
    TXLSFile f;
    f.LoadFromBytes(Sample());
    f.SetCellComment(12, 2, u"note", TImageProperties());
    f.AddImage(CorpusPng(), xli_Png, CorpusPlace(50, 8), at_MoveAndResize);
    // After the picture, so that the first note's box and the picture keep
    // their places among the drawing's shapes.
    f.SetCellComment(25, 3, u"second", TImageProperties());
    f.InsertHPageBreak(10);
    f.InsertVPageBreak(4);
    f.SetColumnWidth(5, 3000);
    f.InsertAndCopySheets(-1, 2, 1);
    f.SelectSheet(1);
    f.SetCellFormula(12, 1, u"=Sheet2!A1+1");
    f.AddRange(TXlsNamedRange{u"Prices", u"=Sheet1!$B$2:$C$6", 0, 0});
    return f.SaveToBytes();
}

// The file as LibreOffice saves it again.
Bytes SavedByLibreOffice(const Bytes& file, const fs::path& dir) {
    fs::create_directories(dir / "lo");
    const fs::path in = dir / "base.xls";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + (dir / "profile").string() +
                        " --headless --convert-to 'xls:MS Excel 97' --outdir " + (dir / "lo").string() + " " +
                        in.string());
    std::ifstream saved(dir / "lo" / "base.xls", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>());
}

struct TDamage {
    const char* Name;
    std::vector<std::uint16_t> Ids;  // the first record of any of these
    int Offset;                      // into its data; negative: from the end
    std::uint16_t Value;
    bool Opens;       // whether the engine opens the engine's file so damaged
    int Nth = 0;      // the matching record damaged, from 0
    int Removed = 0;  // instead: so many matching records left out from it on
    int Fill = -1;    // instead: every byte of its data set to this
    // A drawing record inside the records of Ids (their data read as one
    // run): its Nth record of this kind; Offset counts from its header.
    std::uint16_t Drawing = 0;
    bool Present = true;  // whether the engine's file has such a record
    // Instead of Value: the word at FromOffset of the FromNth record of
    // FromId (an object id that another record holds).
    std::uint16_t FromId = 0;
    int FromNth = 0;
    int FromOffset = 0;
};

// The object id of the Nth NOTE record set to that of another object.
TDamage NoteIdOf(const char* Name, int Nth, std::uint16_t FromId, int FromNth) {
    TDamage d{Name, {IdNote}, 6, 0, true, Nth};
    d.FromId = FromId;
    d.FromNth = FromNth;
    d.FromOffset = 6;
    return d;
}

// The damages of one drawing record kind: an atom's data filled with 0xFF,
// a container's length (and that of an empty atom) set past its data.
TDamage DrawingDamage(const char* Name, std::uint16_t Kind, std::uint16_t In, bool Container, bool Opens, int Nth = 0) {
    TDamage d{Name, {In}, Container ? 4 : 8, 0xFFFF, Opens, Nth};
    d.Drawing = Kind;
    if (!Container) d.Fill = 0xFF;
    return d;
}
TDamage AbsentDrawingKind(const char* Name, std::uint16_t Kind, std::uint16_t In) {
    TDamage d = DrawingDamage(Name, Kind, In, false, false);
    d.Present = false;
    return d;
}

// The drawing records inside the data of the records of Ids, each as its
// kind, where its header starts in that run, its length and whether it is a
// container; Where maps a place of the run back to its record and byte.
struct TDrawingRun {
    std::vector<std::pair<std::size_t, std::size_t>> Where;
    struct TItem {
        std::uint16_t Kind;
        std::size_t At;
        std::uint32_t Length;
        bool Container;
    };
    std::vector<TItem> Items;
};

TDrawingRun DrawingRun(const std::vector<TRec>& recs, const std::vector<std::uint16_t>& Ids) {
    TDrawingRun run;
    Bytes s;
    for (std::size_t i = 0; i < recs.size(); ++i)
        if (std::find(Ids.begin(), Ids.end(), recs[i].first) != Ids.end())
            for (std::size_t k = 0; k < recs[i].second.size(); ++k) {
                run.Where.emplace_back(i, k);
                s.push_back(recs[i].second[k]);
            }
    // A container's records follow its header; an atom's data follows its.
    for (std::size_t p = 0; p + 8 <= s.size();) {
        const bool container = (GetWord(s.data(), p) & 0x000F) == 0x000F;
        const std::uint32_t length = GetCardinal(s.data(), p + 4);
        run.Items.push_back({GetWord(s.data(), p + 2), p, length, container});
        p += container ? 8 : 8 + std::size_t{length};
    }
    return run;
}

// The base with the field of the Nth matching record set, or its data
// filled, or the records left out (the base itself for no record kind);
// empty when the base has no such record.
Bytes Damaged(const Bytes& base, const TDamage& d) {
    if (d.Ids.empty()) return base;
    if (d.Drawing != 0) {
        std::vector<TRec> recs = Records(base);
        const TDrawingRun run = DrawingRun(recs, d.Ids);
        int seen = 0;
        for (const TDrawingRun::TItem& item : run.Items) {
            if (item.Kind != d.Drawing || seen++ < d.Nth) continue;
            const auto put = [&](std::size_t at, std::uint8_t b) {
                if (at < run.Where.size()) recs[run.Where[at].first].second[run.Where[at].second] = b;
            };
            if (d.Fill >= 0) {
                for (std::size_t k = 0; k < item.Length; ++k) put(item.At + 8 + k, static_cast<std::uint8_t>(d.Fill));
            } else {
                put(item.At + static_cast<std::size_t>(d.Offset), static_cast<std::uint8_t>(d.Value));
                put(item.At + static_cast<std::size_t>(d.Offset) + 1, static_cast<std::uint8_t>(d.Value >> 8));
            }
            return WithRecords(base, recs);
        }
        return {};
    }
    std::vector<TRec> recs = Records(base);
    std::uint16_t value = d.Value;
    if (d.FromId != 0) {
        int from = 0;
        const auto source = std::find_if(recs.begin(), recs.end(),
                                         [&](const TRec& r) { return r.first == d.FromId && from++ == d.FromNth; });
        if (source == recs.end() || source->second.size() < static_cast<std::size_t>(d.FromOffset) + 2) return {};
        value = GetWord(source->second.data(), static_cast<std::size_t>(d.FromOffset));
    }
    int seen = 0, removed = 0;
    for (auto it = recs.begin(); it != recs.end();) {
        auto& [id, data] = *it;
        if (std::find(d.Ids.begin(), d.Ids.end(), id) == d.Ids.end() || seen++ < d.Nth) {
            ++it;
        } else if (d.Removed > 0) {
            it = removed++ < d.Removed ? recs.erase(it) : std::next(it);
        } else if (d.Fill >= 0) {
            std::fill(data.begin(), data.end(), static_cast<std::uint8_t>(d.Fill));
            return WithRecords(base, recs);
        } else {
            const std::size_t at = d.Offset >= 0 ? static_cast<std::size_t>(d.Offset) : data.size() + d.Offset;
            if (at + 2 > data.size()) return {};
            SetWord(data.data(), at, value);
            return WithRecords(base, recs);
        }
    }
    return removed > 0 ? WithRecords(base, recs) : Bytes{};
}

// The OBJ records of comments.
std::size_t NoteObjects(const Bytes& file) {
    std::size_t n = 0;
    for (const auto& [id, d] : Records(file)) n += id == IdObj && d.size() >= 6 && GetWord(d.data(), 4) == 0x19;
    return n;
}

// The comment objects whose id no NOTE of their sheet holds.
std::size_t UnownedBoxes(const Bytes& file) {
    std::size_t n = 0;
    std::set<std::uint16_t> notes, boxes;
    const auto section = [&] {
        for (const std::uint16_t id : boxes) n += notes.count(id) == 0;
        notes.clear();
        boxes.clear();
    };
    for (const auto& [id, d] : Records(file)) {
        if (id == 0x0809) section();
        if (id == IdNote && d.size() >= 8) notes.insert(GetWord(d.data(), 6));
        if (id == IdObj && d.size() >= 8 && GetWord(d.data(), 4) == 0x19) boxes.insert(GetWord(d.data(), 6));
    }
    section();
    return n;
}

// A cell's place: sheet, row and column, from 1.
using TPlace = std::array<std::int32_t, 3>;
using TCellTexts = std::map<TPlace, std::string>;
// The corpus's cells lie well inside this box.
constexpr std::int32_t CorpusRows = 200, CorpusCols = 64;

// The notes of every sheet as the engine reads them.
TCellTexts NotesOf(TXLSFile& f) {
    TCellTexts notes;
    for (std::int32_t s = 1; s <= f.SheetCount(); ++s) {
        f.SetActiveSheet(s);
        for (std::int32_t r = 1; r <= CorpusRows; ++r)
            for (std::int32_t i = 0; i < f.GetCommentsCount(r); ++i)
                notes[{s, r, f.GetCommentColumn(r, i)}] = Utf16ToUtf8(f.GetComment(r, i));
    }
    return notes;
}

// The cells of every sheet as the engine reads them: kind and value.
TCellTexts CellsOf(TXLSFile& f) {
    TCellTexts cells;
    for (std::int32_t s = 1; s <= f.SheetCount(); ++s) {
        f.SetActiveSheet(s);
        for (std::int32_t r = 1; r <= CorpusRows; ++r)
            for (std::int32_t c = 1; c <= CorpusCols; ++c)
                if (const Variant v = f.GetCellValue(r, c); !v.IsEmptyOrNull())
                    cells[{s, r, c}] = std::to_string(static_cast<int>(v.VarType())) + ":" + v.AsString();
    }
    return cells;
}

// An edit of the corpus and where it puts each cell of the input; false
// for a cell it writes over or removes.
struct TCorpusEdit {
    const char* Name;
    std::function<void(TXLSFile&)> Call;
    std::function<bool(TPlace&)> Moves;
};

// Rows (or columns) of the first sheet from At on move by Delta; a negative
// Delta removes the -Delta lines from At.
std::function<bool(TPlace&)> LinesMove(bool Cols, std::int32_t At, std::int32_t Delta) {
    return [=](TPlace& p) {
        std::int32_t& v = Cols ? p[2] : p[1];
        if (p[0] != 1 || v < At) return true;
        if (Delta < 0 && v < At - Delta) return false;
        v += Delta;
        return true;
    };
}
std::function<bool(TPlace&)> BlockWritten(std::int32_t Row1, std::int32_t Col1, std::int32_t Row2, std::int32_t Col2) {
    return [=](TPlace& p) { return p[0] != 1 || p[1] < Row1 || p[1] > Row2 || p[2] < Col1 || p[2] > Col2; };
}
std::function<bool(TPlace&)> SheetGone(std::int32_t Sheet) {
    return [=](TPlace& p) {
        if (p[0] == Sheet) return false;
        if (p[0] > Sheet) --p[0];
        return true;
    };
}

// The cells of the input that the edit leaves alone and that are not where
// the output has them (at most a few, for the message).
std::string LostCells(const TCellTexts& in, const TCellTexts& out, const std::function<bool(TPlace&)>& moves) {
    std::string lost;
    int n = 0;
    for (const auto& [at, text] : in) {
        TPlace p = at;
        if (!moves(p) || p[1] > CorpusRows || p[2] > CorpusCols) continue;
        const auto found = out.find(p);
        const std::string now = found == out.end() ? "nothing" : found->second;
        if (now != text && n++ < 4)
            lost += " " + std::to_string(at[0]) + "!R" + std::to_string(at[1]) + "C" + std::to_string(at[2]) + " " +
                    text + " -> " + now + ";";
    }
    return lost;
}

// Every edit of a fixed list (and a plain save) on every damaged workbook:
// refused with the save byte-identical to the save before it and a later
// save working, or done with a save that the engine opens again, and xlrd
// too wherever it opens the damaged file, every cell the edit leaves alone
// read back by both where the input had it.
TEST(XlsMoves, EditsOfDamagedWorkbooksAreRefusedWholeOrGiveSoundFiles) {
    const fs::path dir = test::RunFolder() / "xls_moves_damaged";
    fs::create_directories(dir);
    const TDamage damages[] = {
        {"nothing", {}, 0, 0, true},
        {"NOTE column", {IdNote}, 2, 0xFFFF, true},
        {"NOTE row", {IdNote}, 0, 0xFFFF, true},
        {"HLINK first column", {IdHLink}, 4, 0x0123, true},
        {"HLINK last row above its first", {IdHLink}, 2, 0, true},
        {"MERGEDCELLS last column", {IdMerged}, 8, 0x0400, true},
        {"MERGEDCELLS first row", {IdMerged}, 2, 0xFFFF, true},
        {"CONDFMT range last column", {IdCondFmt}, 20, 0x0400, true},
        {"CONDFMT range first row", {IdCondFmt}, 14, 0xFFF0, true},
        {"DV range last column", {IdDV}, -2, 0x0400, true},
        {"DV range last row", {IdDV}, -6, 0xFFFF, true},
        {"SUPBOOK sheet count", {IdSupBook}, 0, 0xFFFF, true},
        {"EXTERNSHEET count", {IdExternSheet}, 0, 0x0040, false},
        {"EXTERNSHEET first sheet", {IdExternSheet}, 4, 0x00FF, true},
        {"ROW first column", {IdRow}, 2, 0x0150, true},
        {"ROW last column", {IdRow}, 4, 0x0150, true},
        {"cell column", {IdNumber, IdRk, IdMulRk}, 2, 0x0150, true},
        {"COLINFO first column", {IdColInfo}, 0, 0x0300, false},
        {"COLINFO last column", {IdColInfo}, 2, 0x0300, false},
        {"VERTICALPAGEBREAKS column", {IdVBreaks}, 2, 0x0300, true},
        {"OBJ kind of the note's box", {IdObj}, 4, 0x0077, true},
        {"OBJ id of the note's box", {IdObj}, 6, 0x7777, true},
        {"OBJ note part made a picture formula", {IdObj}, 22, 0x0009, true},
        {"MSODRAWING first length", {IdMsoDrawing}, 4, 0x7777, false},
        {"MSODRAWING anchor", {IdMsoDrawing}, -20, 0x7777, true},
        {"TXO text length", {IdTxo}, 10, 0x7777, false},
        // Some writers leave ROW records out; a ROW record's row number may
        // name a row without cells.
        {"ROW records of the first two rows left out", {IdRow}, 0, 0, true, 0, 2},
        {"every ROW record left out", {IdRow}, 0, 0, true, 0, 1000},
        {"ROW row number", {IdRow}, 0, 0xFFFF, true},
        {"second ROW row number", {IdRow}, 0, 0xFFFF, true, 1},
        {"NAME sheet index", {IdName}, 8, 0xFFFF, true},
        {"COLINFO format", {IdColInfo}, 6, 0xFFFF, true},
        // A note whose object id names no object, or the picture, and two
        // notes that share one id: an edit of such a note, or one that
        // would move or copy it, is refused.
        {"NOTE object id naming no object", {IdNote}, 6, 0x7777, true},
        NoteIdOf("NOTE object id of the picture", 0, IdObj, 1),
        NoteIdOf("second NOTE's object id that of the first", 1, IdNote, 0),
        // Every record that carries drawings, and every kind of drawing
        // record inside them, damaged whole. An object id of 0xFFFF leaves
        // none for a new or copied object.
        {"OBJ of the note's box all 0xFF", {xlr_OBJ}, 0, 0, true, 0, 0, 0xFF},
        {"OBJ of the picture all 0xFF", {xlr_OBJ}, 0, 0, true, 1, 0, 0xFF},
        {"TXO all 0xFF", {xlr_TXO}, 0, 0, false, 0, 0, 0xFF},
        {"NOTE all 0xFF", {xlr_NOTE}, 0, 0, true, 0, 0, 0xFF},
        {"MSODRAWINGGROUP all 0xFF", {xlr_MSODRAWINGGROUP}, 0, 0, false, 0, 0, 0xFF},
        {"MSODRAWING all 0xFF", {xlr_MSODRAWING}, 0, 0, false, 0, 0, 0xFF},
        {"IMDATA all 0xFF", {xlr_IMDATA}, 0, 0, false, 0, 0, 0xFF, 0, false},
        DrawingDamage("group container", EscherDggContainer, xlr_MSODRAWINGGROUP, true, false),
        DrawingDamage("group record", EscherDgg, xlr_MSODRAWINGGROUP, false, true),
        DrawingDamage("picture store", EscherBStoreContainer, xlr_MSODRAWINGGROUP, true, false),
        DrawingDamage("picture store entry", EscherBSE, xlr_MSODRAWINGGROUP, false, true),
        DrawingDamage("group properties", EscherOPT, xlr_MSODRAWINGGROUP, false, true),
        DrawingDamage("split-menu colours", EscherSplitMenuColors, xlr_MSODRAWINGGROUP, false, true),
        DrawingDamage("drawing container", EscherDgContainer, xlr_MSODRAWING, true, false),
        DrawingDamage("drawing record", EscherDg, xlr_MSODRAWING, false, true),
        DrawingDamage("patriarch", EscherSpgrContainer, xlr_MSODRAWING, true, false),
        DrawingDamage("note's shape container", EscherSpContainer, xlr_MSODRAWING, true, false, 1),
        DrawingDamage("group coordinates", EscherSpgr, xlr_MSODRAWING, false, true),
        DrawingDamage("patriarch's shape record", EscherSp, xlr_MSODRAWING, false, true),
        DrawingDamage("note's shape record", EscherSp, xlr_MSODRAWING, false, true, 1),
        DrawingDamage("note's shape properties", EscherOPT, xlr_MSODRAWING, false, false),
        DrawingDamage("picture's properties", EscherOPT, xlr_MSODRAWING, false, false, 1),
        DrawingDamage("note's anchor", EscherClientAnchor, xlr_MSODRAWING, false, true),
        DrawingDamage("note's client data", EscherClientData, xlr_MSODRAWING, true, false),
        DrawingDamage("note's text box", EscherClientTextBox, xlr_MSODRAWING, true, false),
        // Rules between shapes: neither writer makes them.
        AbsentDrawingKind("rule container", EscherSolverContainer, xlr_MSODRAWING),
        AbsentDrawingKind("connector rule", EscherConnectorRule, xlr_MSODRAWING),
        AbsentDrawingKind("align rule", EscherAlignRule, xlr_MSODRAWING),
        AbsentDrawingKind("arc rule", EscherArcRule, xlr_MSODRAWING),
        AbsentDrawingKind("callout rule", EscherCalloutRule, xlr_MSODRAWING),
    };
    // Every drawing record kind the code knows has its damage above, and
    // no other kind is found in either writer's file.
    const std::uint16_t drawingKinds[] = {EscherDggContainer,
                                          EscherBStoreContainer,
                                          EscherDgContainer,
                                          EscherSpgrContainer,
                                          EscherSpContainer,
                                          EscherSolverContainer,
                                          EscherDgg,
                                          EscherBSE,
                                          EscherDg,
                                          EscherSpgr,
                                          EscherSp,
                                          EscherOPT,
                                          EscherClientTextBox,
                                          EscherClientAnchor,
                                          EscherClientData,
                                          EscherConnectorRule,
                                          EscherAlignRule,
                                          EscherArcRule,
                                          EscherCalloutRule,
                                          EscherSplitMenuColors};
    for (const std::uint16_t kind : drawingKinds)
        EXPECT_TRUE(std::any_of(std::begin(damages), std::end(damages), [&](const TDamage& d) {
            return d.Drawing == kind;
        })) << Hex(Bytes{static_cast<std::uint8_t>(kind >> 8), static_cast<std::uint8_t>(kind)});
    const auto same = [](TPlace&) { return true; };
    const TCorpusEdit edits[] = {
        {"a plain save", [](TXLSFile&) {}, same},
        {"DeleteCols(2,1)", [](TXLSFile& f) { f.DeleteCols(2, 1); }, LinesMove(true, 2, -1)},
        {"DeleteRows(8,1)", [](TXLSFile& f) { f.DeleteRows(8, 1); }, LinesMove(false, 8, -1)},
        {"DeleteRows(1,1)", [](TXLSFile& f) { f.DeleteRows(1, 1); }, LinesMove(false, 1, -1)},
        {"InsertAndCopyRows(20,30,7,1)", [](TXLSFile& f) { f.InsertAndCopyRows(20, 30, 7, 1, false); },
         LinesMove(false, 7, 11)},
        {"InsertAndCopyRows(900,900,1,3)", [](TXLSFile& f) { InsertRows(f, 1, 3); }, LinesMove(false, 1, 3)},
        {"InsertAndCopyCols(1,3,12,2)", [](TXLSFile& f) { f.InsertAndCopyCols(1, 3, 12, 2, false); },
         LinesMove(true, 12, 6)},
        {"InsertAndCopyCols(200,200,1,1)", [](TXLSFile& f) { InsertCols(f, 1, 1); }, LinesMove(true, 1, 1)},
        {"InsertAndCopySheets(1,3,1)", [](TXLSFile& f) { f.InsertAndCopySheets(1, 3, 1); }, same},
        {"DeleteSheet(1) of Sheet2",
         [](TXLSFile& f) {
             f.SetActiveSheet(2);
             f.DeleteSheet(1);
         },
         SheetGone(2)},
        {"DeleteSheet(1) of Sheet1", [](TXLSFile& f) { f.DeleteSheet(1); }, SheetGone(1)},
        {"PasteFromTextClipboardFormat(8,2)",
         [](TXLSFile& f) { f.PasteFromTextClipboardFormat(8, 2, u"1\t2\r\n3\t4"); }, BlockWritten(8, 2, 9, 3)},
        {"PasteFromTextClipboardFormat(6,6)",
         [](TXLSFile& f) { f.PasteFromTextClipboardFormat(6, 6, u"a\tb\tc\r\nd\te\tf"); }, BlockWritten(6, 6, 7, 8)},
        {"MergeCells(40,1,41,2)", [](TXLSFile& f) { f.MergeCells(40, 1, 41, 2); }, BlockWritten(40, 1, 41, 2)},
        // New cells in the column with a width (and format) of its own.
        {"PasteFromTextClipboardFormat(14,4)",
         [](TXLSFile& f) { f.PasteFromTextClipboardFormat(14, 4, u"x\t5\r\n6\t7"); }, BlockWritten(14, 4, 15, 5)},
        // Edits that add shapes: a note, copies of a note, a picture,
        // filter buttons.
        {"SetCellComment(30,3)", [](TXLSFile& f) { f.SetCellComment(30, 3, u"added", TImageProperties()); }, same},
        {"InsertAndCopyRows(12,12,14,2)", [](TXLSFile& f) { f.InsertAndCopyRows(12, 12, 14, 2, false); },
         LinesMove(false, 14, 2)},
        {"InsertAndCopyCols(2,2,9,1)", [](TXLSFile& f) { f.InsertAndCopyCols(2, 2, 9, 1, false); },
         LinesMove(true, 9, 1)},
        {"AddImage(70,2)", [](TXLSFile& f) { f.AddImage(CorpusPng(), xli_Png, CorpusPlace(70, 2), at_MoveAndResize); },
         same},
        {"SetAutoFilter(1,1,3)", [](TXLSFile& f) { f.SetAutoFilter(1, 1, 3); }, same},
        // The notes' own edits: each changes its note only.
        {"SetCellComment(12,2) of the first note",
         [](TXLSFile& f) { f.SetCellComment(12, 2, u"probe note", TImageProperties()); }, BlockWritten(12, 2, 12, 2)},
        {"SetCellComment(25,3) of the second note",
         [](TXLSFile& f) { f.SetCellComment(25, 3, u"probe note", TImageProperties()); }, BlockWritten(25, 3, 25, 3)},
        {"SetCellComment(12,2) to nothing", [](TXLSFile& f) { f.SetCellComment(12, 2, u"", TImageProperties()); },
         BlockWritten(12, 2, 12, 2)},
        {"AssignComment(25,0) to nothing", [](TXLSFile& f) { f.AssignComment(25, 0, u""); },
         BlockWritten(25, 3, 25, 3)},
        {"LoadFromTextDelim(16,5)",
         [](TXLSFile& f) {
             const std::string t = "1,y\n3,4";
             TMemoryStream m;
             m.WriteBuffer(t.data(), static_cast<std::int64_t>(t.size()));
             m.SetPosition(0);
             LoadFromTextDelim(m, f, u',', 16, 5, {});
         },
         BlockWritten(16, 5, 17, 6)},
    };
    const Bytes engine = CorpusBase();
    const Bytes libreOffice = SavedByLibreOffice(engine, dir);
    ASSERT_FALSE(libreOffice.empty());
    for (const Bytes* file : {&engine, &libreOffice})
        for (const std::uint16_t in : {xlr_MSODRAWINGGROUP, xlr_MSODRAWING})
            for (const TDrawingRun::TItem& item : DrawingRun(Records(*file), {in}).Items)
                EXPECT_NE(std::find(std::begin(drawingKinds), std::end(drawingKinds), item.Kind),
                          std::end(drawingKinds))
                    << item.Kind << (file == &engine ? " (engine)" : " (LibreOffice)");
    std::vector<Bytes> sources, done;
    std::vector<std::size_t> sourceOf, editOf;
    std::vector<bool> noteIdDamaged;
    int refused = 0, damagedByLibreOffice = 0;
    for (const bool byEngine : {true, false}) {
        for (const TDamage& d : damages) {
            SCOPED_TRACE(std::string(d.Name) + (byEngine ? " (engine)" : " (LibreOffice)"));
            const Bytes file = Damaged(byEngine ? engine : libreOffice, d);
            ASSERT_TRUE(!byEngine || file.empty() != d.Present);
            if (file.empty()) continue;
            TXLSFile opened;
            const bool opens = MessageOf([&] { opened.LoadFromBytes(file); }).empty();
            EXPECT_TRUE(!byEngine || opens == d.Opens);
            // A file the engine does not open takes no edits.
            if (!opens) continue;
            damagedByLibreOffice += byEngine ? 0 : 1;
            const Bytes before = opened.SaveToBytes();
            const TCellTexts input = CellsOf(opened);
            const TCellTexts inputNotes = NotesOf(opened);
            sources.push_back(file);
            noteIdDamaged.push_back(byEngine && std::string_view(d.Name).find("NOTE") != std::string_view::npos &&
                                    std::string_view(d.Name).find("object id") != std::string_view::npos);
            for (std::size_t k = 0; k < std::size(edits); ++k) {
                const TCorpusEdit& e = edits[k];
                SCOPED_TRACE(e.Name);
                TXLSFile f;
                f.LoadFromBytes(file);
                if (!MessageOf([&] { e.Call(f); }).empty()) {
                    ++refused;
                    EXPECT_EQ(f.SaveToBytes(), before);
                    // The workbook still takes edits and saves them.
                    f.SetCellValue(60, 1, Variant(1.0));
                    TXLSFile later;
                    EXPECT_EQ(MessageOf([&] { later.LoadFromBytes(f.SaveToBytes()); }), "");
                    continue;
                }
                const Bytes saved = f.SaveToBytes();
                TXLSFile again;
                EXPECT_EQ(MessageOf([&] { again.LoadFromBytes(saved); }), "");
                EXPECT_EQ(LostCells(input, CellsOf(again), e.Moves), "");
                EXPECT_EQ(LostCells(inputNotes, NotesOf(again), e.Moves), "") << "notes";
                // One comment object per note, unless a drawing record is
                // damaged; a box that no note names (a note's id damaged)
                // stays as the source had it.
                if (d.Drawing == 0 && std::find(d.Ids.begin(), d.Ids.end(), IdObj) == d.Ids.end()) {
                    // A sheet copy copies them too; a sheet delete may take them.
                    const bool copiesSheets = std::string_view(e.Name).starts_with("InsertAndCopySheets");
                    EXPECT_LE(UnownedBoxes(saved), UnownedBoxes(file) * (copiesSheets ? 2 : 1));
                    if (UnownedBoxes(file) == 0 && d.FromId == 0) {
                        EXPECT_EQ(NoteObjects(saved), RecordsOf(saved, IdNote).size());
                    }
                }
                done.push_back(saved);
                sourceOf.push_back(sources.size() - 1);
                editOf.push_back(k);
            }
        }
    }
    EXPECT_GE(damagedByLibreOffice, 11);
    EXPECT_GT(refused, 0);
    // xlrd on every damaged file and every edited one: an edited file opens
    // wherever its damaged source opens, with the cells the edit leaves alone
    // where the source has them.
    std::string args;
    const auto write = [&](const std::string& name, const Bytes& b) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        args += " " + (dir / name).string();
    };
    for (std::size_t i = 0; i < sources.size(); ++i) write("source" + std::to_string(i) + ".xls", sources[i]);
    for (std::size_t i = 0; i < done.size(); ++i) write("edit" + std::to_string(i) + ".xls", done[i]);
    // Each file: "ok" and a line per cell (sheet, row, column, kind:value),
    // then, when xlrd reads its notes, "notes" and a line per note ("n",
    // sheet, row, column, text); or "fail" and the error.
    std::ofstream(dir / "cells.py")
        << "import os, sys, xlrd\n"
           "for p in sys.argv[1:]:\n"
           "    try:\n"
           "        b = xlrd.open_workbook(p)\n"
           "        lines = ['ok']\n"
           "        for s in range(b.nsheets):\n"
           "            sh = b.sheet_by_index(s)\n"
           "            for r in range(min(sh.nrows, "
        << CorpusRows
        << ")):\n"
           "                for c in range(min(sh.ncols, "
        << CorpusCols
        << ")):\n"
           "                    x = sh.cell(r, c)\n"
           "                    if x.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):\n"
           "                        lines.append('%d %d %d %d:%r' % (s + 1, r + 1, c + 1, x.ctype, x.value))\n"
           "        try:\n"
           "            b = xlrd.open_workbook(p, formatting_info=True, logfile=open(os.devnull, 'w'))\n"
           "            notes = ['notes']\n"
           "            for s in range(b.nsheets):\n"
           "                for (r, c), n in b.sheet_by_index(s).cell_note_map.items():\n"
           "                    notes.append('n %d %d %d %r' % (s + 1, r + 1, c + 1, n.text))\n"
           "            lines += notes\n"
           "        except Exception:\n"
           "            pass\n"
           "        print('\\n'.join(lines))\n"
           "    except Exception as e:\n"
           "        print('fail', type(e).__name__)\n";
    const std::string out = test::RunWithErrors("/usr/bin/python3 " + (dir / "cells.py").string() + args);
    std::vector<std::string> opens;
    std::vector<TCellTexts> cells, notes;
    std::vector<bool> readsNotes;
    for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = out.substr(at, nl - at);
        if (line == "ok" || line.starts_with("fail")) {
            opens.push_back(line);
            cells.emplace_back();
            notes.emplace_back();
            readsNotes.push_back(false);
            continue;
        }
        ASSERT_FALSE(cells.empty()) << out;
        if (line == "notes") {
            readsNotes.back() = true;
            continue;
        }
        const bool note = line.starts_with("n ");
        if (note) line.erase(0, 2);
        TPlace p{};
        std::istringstream fields(line);
        std::string value;
        ASSERT_TRUE(std::getline(fields >> p[0] >> p[1] >> p[2] >> std::ws, value)) << line;
        (note ? notes : cells).back()[p] = value;
    }
    ASSERT_EQ(opens.size(), sources.size() + done.size()) << out;
    // xlrd reads the notes of the undamaged workbook.
    EXPECT_TRUE(readsNotes[0]);
    EXPECT_EQ(notes[0].size(), 2u);
    for (std::size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE("edit " + std::to_string(i) + ": " + edits[editOf[i]].Name);
        const std::string& edited = opens[sources.size() + i];
        if (opens[sourceOf[i]] != "ok") continue;
        EXPECT_EQ(edited, "ok");
        EXPECT_EQ(LostCells(cells[sourceOf[i]], cells[sources.size() + i], edits[editOf[i]].Moves), "");
        // The notes the edit leaves alone read as they did.
        if (readsNotes[sourceOf[i]] && readsNotes[sources.size() + i]) {
            EXPECT_EQ(LostCells(notes[sourceOf[i]], notes[sources.size() + i], edits[editOf[i]].Moves), "") << "notes";
        }
    }
    // A note edit that went through on a file whose note ids are damaged:
    // LibreOffice reads every other note as it read the source's.
    // Each edit's cell and the note it leaves there ("" for none).
    const std::map<std::string_view, std::pair<std::string, std::string>> editedCell = {
        {"SetCellComment(30,3)", {"C30", "added"}},
        {"SetCellComment(12,2) of the first note", {"B12", "probe note"}},
        {"SetCellComment(25,3) of the second note", {"C25", "probe note"}},
        {"SetCellComment(12,2) to nothing", {"B12", ""}},
        {"AssignComment(25,0) to nothing", {"C25", ""}}};
    std::vector<Bytes> byLibreOffice;
    std::vector<std::size_t> noteEdits;  // the edit's index in done
    for (std::size_t i = 0; i < done.size(); ++i) {
        if (!editedCell.contains(edits[editOf[i]].Name) || !noteIdDamaged[sourceOf[i]]) continue;
        byLibreOffice.push_back(sources[sourceOf[i]]);
        byLibreOffice.push_back(done[i]);
        noteEdits.push_back(i);
    }
    EXPECT_FALSE(noteEdits.empty());
    const std::vector<std::string> read = NotesByLibreOffice(byLibreOffice);
    ASSERT_EQ(read.size(), byLibreOffice.size());
    int otherNotesRead = 0;
    for (std::size_t k = 0; k < noteEdits.size(); ++k) {
        const std::size_t i = noteEdits[k];
        const auto& [cell, text] = editedCell.at(edits[editOf[i]].Name);
        SCOPED_TRACE("edit " + std::to_string(i) + ": " + edits[editOf[i]].Name);
        otherNotesRead += NotesBut(read[2 * k], cell).empty() ? 0 : 1;
        EXPECT_EQ(NotesBut(read[2 * k + 1], cell), NotesBut(read[2 * k], cell));
        const std::string edited = read[2 * k + 1] + "|";
        EXPECT_EQ(edited.find(":" + cell + "=" + text + "|") != std::string::npos, !text.empty()) << edited;
    }
    EXPECT_GT(otherNotesRead, 0);
    if (!HasFailure()) fs::remove_all(dir);
}

// A defined name whose sheet index names a sheet the file does not have
// (just past the last, under the most a name can count, 0xFFFF) cannot
// follow a sheet delete or copy: each is refused naming the name and its
// index, the workbook as it was.
TEST(XlsMoves, ASheetEditADamagedNameCannotFollowNamesIt) {
    const Bytes base = CorpusBase();
    TXLSFile plain;
    plain.LoadFromBytes(base);
    const auto pastLast = static_cast<std::uint16_t>(plain.SheetCount() + 1);
    for (const std::uint16_t index : {pastLast, std::uint16_t{65000}, std::uint16_t{0xFFFF}}) {
        SCOPED_TRACE(index);
        const Bytes file = Damaged(base, {"NAME sheet index", {IdName}, 8, index, true});
        ASSERT_FALSE(file.empty());
        const std::string message =
            "The defined name \"Prices\" names sheet " + std::to_string(index) + ", which the file does not have";
        const std::pair<const char*, std::function<void(TXLSFile&)>> edits[] = {
            {"DeleteSheet(1)", [](TXLSFile& f) { f.DeleteSheet(1); }},
            {"DeleteSheet(1) of Sheet2",
             [](TXLSFile& f) {
                 f.SetActiveSheet(2);
                 f.DeleteSheet(1);
             }},
            {"InsertAndCopySheets(1,1,1)", [](TXLSFile& f) { f.InsertAndCopySheets(1, 1, 1); }},
        };
        for (const auto& edit : edits) {
            SCOPED_TRACE(edit.first);
            TXLSFile f;
            f.LoadFromBytes(file);
            const Bytes before = f.SaveToBytes();
            EXPECT_EQ(MessageOf([&] { edit.second(f); }), message);
            EXPECT_TRUE(f.SaveToBytes() == before);
        }
    }
}

// A note whose box cannot be found (its object id names no object, or the
// picture) takes no new text and no copies; two notes that share one object
// id take no edit at all, neither of them, nor a row or column edit that
// would move, copy or delete one. Each is refused naming the note's cell,
// the workbook as it was.
TEST(XlsMoves, EditsOfANoteWithoutABoxOfItsOwnAreRefusedNamingIt) {
    const Bytes base = CorpusBase();
    const std::string noBox = "The note of cell B12 has no comment box";
    const auto shared = [](const char* Cell, const char* Other) {
        return [=](const std::string& m) {
            return m.starts_with(std::string("The note of cell ") + Cell + " shares its object id ") &&
                   m.ends_with(std::string(" with the note of cell ") + Other);
        };
    };
    const auto is = [](const std::string& want) { return [=](const std::string& m) { return m == want; }; };
    const auto set = [](std::int32_t r, std::int32_t c, const char16_t* text) {
        return [=](TXLSFile& f) { f.SetCellComment(r, c, text, TImageProperties()); };
    };
    const auto copyRow12 = [](TXLSFile& f) { f.InsertAndCopyRows(12, 12, 14, 2, false); };
    const auto copyCol2 = [](TXLSFile& f) { f.InsertAndCopyCols(2, 2, 40, 1, false); };
    struct TCase {
        TDamage Damage;
        const char* Edit;
        std::function<void(TXLSFile&)> Call;
        std::function<bool(const std::string&)> Refusal;
    };
    const TDamage dangling{"NOTE object id naming no object", {IdNote}, 6, 0x7777, true};
    const TDamage picture = NoteIdOf("NOTE object id of the picture", 0, IdObj, 1);
    const TDamage twice = NoteIdOf("second NOTE's object id that of the first", 1, IdNote, 0);
    const TCase cases[] = {
        {dangling, "set", set(12, 2, u"probe note"), is(noBox)},
        {dangling, "assign", [](TXLSFile& f) { f.AssignComment(12, 0, u"probe note"); }, is(noBox)},
        {dangling, "copy rows", copyRow12, is(noBox)},
        {dangling, "copy columns", copyCol2, is(noBox)},
        {picture, "set", set(12, 2, u"probe note"), is(noBox)},
        {picture, "copy rows", copyRow12, is(noBox)},
        {twice, "set the first", set(12, 2, u"probe note"), shared("B12", "C25")},
        {twice, "set the second", set(25, 3, u"probe note"), shared("C25", "B12")},
        {twice, "clear the second", set(25, 3, u""), shared("C25", "B12")},
        {twice, "assign the first", [](TXLSFile& f) { f.AssignComment(12, 0, u""); }, shared("B12", "C25")},
        {twice, "copy rows", copyRow12, shared("B12", "C25")},
        {twice, "copy columns", copyCol2, shared("B12", "C25")},
        {twice, "delete the first's row", [](TXLSFile& f) { f.DeleteRows(12, 1); }, shared("B12", "C25")},
        {twice, "delete rows above", [](TXLSFile& f) { f.DeleteRows(20, 1); }, shared("C25", "B12")},
        {twice, "insert rows above", [](TXLSFile& f) { InsertRows(f, 1, 3); }, shared("B12", "C25")},
        {twice, "delete the second's column", [](TXLSFile& f) { f.DeleteCols(3, 1); }, shared("C25", "B12")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Damage.Name) + ": " + c.Edit);
        const Bytes file = Damaged(base, c.Damage);
        ASSERT_FALSE(file.empty());
        TXLSFile f;
        f.LoadFromBytes(file);
        const Bytes before = f.SaveToBytes();
        const std::string message = MessageOf([&] { c.Call(f); });
        EXPECT_TRUE(c.Refusal(message)) << message;
        EXPECT_TRUE(f.SaveToBytes() == before);
    }
    // A note that is sound on the same sheet takes its edits.
    TXLSFile f;
    f.LoadFromBytes(Damaged(base, dangling));
    f.SetCellComment(25, 3, u"probe note", TImageProperties());
    EXPECT_EQ(Utf16ToUtf8(f.GetCellComment(25, 3)), "probe note");
    EXPECT_EQ(Utf16ToUtf8(f.GetCellComment(12, 2)), "");
}

}  // namespace file_moves
}  // namespace
}  // namespace qor
