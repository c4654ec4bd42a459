// A workbook LibreOffice writes with sheet-local and workbook names, print
// areas and a reference to another book (with that book's cached values),
// edited through the file interface: LibreOffice computes from the edited
// file what it computes after making the same edit itself, xlrd reads every
// edited file and its formulas' names, and the other book's records (SUPBOOK,
// XCT, CRN and the EXTERNSHEET entries into it) stay as LibreOffice wrote them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "spreadsheet/file/WorkbookFile.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/testenv/Command.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// "make <soffice> <profile> <pipe> <folder>": writes ext_src.xls (sheet Src,
// A1:A3 = 11, 22, 33) and book.xls: sheets First, Data, Last; LocalA local
// to First, Local local to Data, the workbook's Glob and Later; print areas
// on First and Data; in Data!B1:B5 formulas over them and one over
// [ext_src.xls]Src!A3. "show <soffice> <profile> <pipe> <job>...": opens each
// "path|edit|..." (delete-sheet:Name, copy-sheet:Name:NewName:place,
// insert-sheet:Name:place, set:Sheet:col:row:number, formula:Sheet:col:row:
// text), recalculates and prints the first cells of every sheet.
constexpr char NamesBook[] = R"PY(
import os, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.table import CellAddress, CellRangeAddress


def pv(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def connect(soffice, profile, pipe):
    office = subprocess.Popen([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--invisible",
                               "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(240):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return office, ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        except Exception:
            time.sleep(0.5)
    office.kill()
    raise SystemExit("the office did not answer")


def make(desktop, folder):
    xls = (pv("FilterName", "MS Excel 97"),)
    src = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (pv("Hidden", True),))
    s = src.Sheets.getByIndex(0)
    s.Name = "Src"
    for r, v in enumerate((11, 22, 33)):
        s.getCellByPosition(0, r).setValue(v)
    ext = os.path.join(folder, "ext_src.xls")
    src.storeToURL(uno.systemPathToFileUrl(ext), xls)
    src.close(True)
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (pv("Hidden", True),))
    sheets = doc.Sheets
    sheets.getByIndex(0).Name = "First"
    sheets.insertNewByName("Data", 1)
    sheets.insertNewByName("Last", 2)
    first, data, last = (sheets.getByIndex(i) for i in range(3))
    first.getCellByPosition(0, 0).setValue(2)
    for r, v in enumerate((5, 6, 7)):
        data.getCellByPosition(0, r).setValue(v)
    last.getCellByPosition(0, 0).setValue(9)
    here = CellAddress(0, 0, 0)
    first.NamedRanges.addNewByName("LocalA", "$First.$A$1", here, 0)
    data.NamedRanges.addNewByName("Local", "$Data.$A$1:$A$3", CellAddress(1, 0, 0), 0)
    doc.NamedRanges.addNewByName("Glob", "$Data.$A$1", here, 0)
    doc.NamedRanges.addNewByName("Later", "$Last.$A$1", here, 0)
    first.setPrintAreas((CellRangeAddress(0, 0, 0, 1, 2),))
    data.setPrintAreas((CellRangeAddress(1, 0, 0, 1, 4),))
    url = uno.systemPathToFileUrl(ext)
    formulas = ["=Glob*2", "=Later+Glob", "='%s'#$Src.A3*2" % url, "=SUM(Local)", "=Glob+$First.A1"]
    for r, f in enumerate(formulas):
        data.getCellByPosition(1, r).setFormula(f)
    doc.calculateAll()
    doc.storeToURL(uno.systemPathToFileUrl(os.path.join(folder, "book.xls")), xls)
    doc.close(True)


def show(desktop, job):
    path, *edits = job.split("|")
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (pv("Hidden", True),))
    for edit in edits:
        kind, *args = edit.split(":", 4)
        if kind == "delete-sheet":
            doc.Sheets.removeByName(args[0])
        elif kind == "copy-sheet":
            doc.Sheets.copyByName(args[0], args[1], int(args[2]))
        elif kind == "insert-sheet":
            doc.Sheets.insertNewByName(args[0], int(args[1]))
        elif kind == "set":
            doc.Sheets.getByName(args[0]).getCellByPosition(int(args[1]), int(args[2])).setValue(float(args[3]))
        elif kind == "formula":
            doc.Sheets.getByName(args[0]).getCellByPosition(int(args[1]), int(args[2])).setFormula(args[3])
    doc.calculateAll()
    for i in range(doc.Sheets.Count):
        sheet = doc.Sheets.getByIndex(i)
        print("[%s]" % sheet.Name)
        for r in range(6):
            print(" ".join(sheet.getCellByPosition(c, r).getString() or "." for c in range(2)))
    print("----")
    doc.close(True)


office, desktop = connect(sys.argv[2], sys.argv[3], sys.argv[4])
try:
    if sys.argv[1] == "make":
        make(desktop, sys.argv[5])
    else:
        for job in sys.argv[5:]:
            show(desktop, job)
    desktop.terminate()
finally:
    try:
        office.wait(timeout=60)
    except subprocess.TimeoutExpired:
        office.kill()
)PY";

// Per file: the other book's records as stored (SUPBOOK, XCT, CRN, the
// EXTERNSHEET entries into it), then as xlrd reads it: the names with their
// scopes and the decompiled formulas of every sheet.
constexpr char XlrdNames[] = R"PY(
import struct, sys
import olefile, xlrd
from xlrd import formula
for path in sys.argv[1:]:
    data = olefile.OleFileIO(path).openstream("Workbook").read()
    pos, books = 0, []
    while pos + 4 <= len(data):
        rid, size = struct.unpack("<HH", data[pos:pos + 4])
        body = data[pos + 4:pos + 4 + size]
        pos += 4 + size
        if rid == 0x01AE:
            books.append(body)
            if len(body) != 4:
                print("SUPBOOK", body.hex())
        elif rid in (0x0059, 0x005A):
            print("XCT" if rid == 0x0059 else "CRN", body.hex())
        elif rid == 0x0017:
            for i in range(struct.unpack("<H", body[:2])[0]):
                book, first, last = struct.unpack("<HHH", body[2 + 6 * i:8 + 6 * i])
                if len(books[book]) != 4:
                    print("EXTERNSHEET", book, first, last)
        elif rid == 0x000A:
            break
    print("==")
    bk = xlrd.open_workbook(path, formatting_info=True, on_demand=True)
    bk.logfile = open("/dev/null", "w")
    print(sorted((n.name, n.scope) for n in bk.name_obj_list))
    for si in range(bk.nsheets):
        pos = bk._sh_abs_posn[si]
        while pos + 4 <= len(bk.mem):
            rid, size = struct.unpack("<HH", bk.mem[pos:pos + 4])
            body = bk.mem[pos + 4:pos + 4 + size]
            pos += 4 + size
            if rid == 0x000A:
                break
            if rid == 0x0006:
                row, col = struct.unpack("<HH", body[:4])
                cce = struct.unpack("<H", body[20:22])[0]
                text = formula.decompile_formula(bk, body[22:22 + cce], cce, formula.FMLA_TYPE_CELL,
                                                 browx=row, bcolx=col, blah=0)
                print(bk.sheet_names()[si], row, col, text)
    print("----")
)PY";

// Gives each test a folder of its own, named after the running test, in which the scripts, the
// office profile and the workbooks all lie.
class XlsNamesOutside : public ::testing::Test {
protected:
    // The folder is emptied first because a failed run leaves its files behind, and an old
    // book.xls would satisfy the check that the script made one.
    void SetUp() override {
        Dir = test::RunFolder() / "xls_names_outside" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    // After a failure the folder stays, so that the edited workbooks and the script can be opened
    // by hand.
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(Dir);
    }
    // Each call overwrites the same script.py and waits for its output, so calls must follow one
    // another. The arguments are joined into the command line as they are: a caller must quote
    // whatever the shell would read differently.
    std::string Python(const char* script, const std::string& args) {
        const fs::path p = Dir / "script.py";
        std::ofstream(p) << script;
        return test::RunWithErrors("/usr/bin/python3 " + p.string() + " " + args);
    }
    // The order of the arguments is the one the script takes from sys.argv: mode, office program,
    // profile, pipe, then the folder or the jobs. The process id in the pipe's name keeps two test
    // processes running at once from reaching each other's office.
    std::string Office(const std::string& mode, const std::string& args) {
        return Python(NamesBook, mode + " " + test::Soffice() + " " + (Dir / "lo-profile").string() + " qor-names-" +
                                     std::to_string(::getpid()) + " " + args);
    }
    // Set in SetUp, before any script can run; the helpers write into it without checking that it
    // exists.
    fs::path Dir;
};

// The blocks a script printed, each ended by "----".
std::vector<std::string> Blocks(const std::string& out) {
    // Text after the last separator is dropped, so a script that stops halfway yields fewer
    // blocks. Callers therefore check the count before they index.
    std::vector<std::string> blocks;
    // The 5 is the length of "----" with its line end. In "a\n----\nb\n----\n" the separators are
    // found at 2 and 9, which gives the blocks "a\n" and "b\n".
    for (std::size_t at = 0, next; (next = out.find("----\n", at)) != std::string::npos; at = next + 5)
        blocks.push_back(out.substr(at, next - at));
    return blocks;
}

// One edit in two notations that must mean the same. Ours counts sheets, rows and columns from 1
// and takes the row first; Theirs counts from 0 and takes the column first.
struct TEdit {
    const char* Name;
    std::function<void(TXLSFile&)> Ours;
    // Appended directly to the book's path, so it is either empty or starts with the "|" at which
    // the script splits a job.
    std::string Theirs;             // LibreOffice's own edits
    std::vector<std::string> Xlrd;  // lines xlrd must read from ours
};

// One source workbook serves every case. Each edit is made once by TXLSFile and once by
// LibreOffice, then the computed cells are compared, and after that the stored records and names.
TEST_F(XlsNamesOutside, SheetEditsKeepNamesAndTheOtherBooksValues) {
    // The make mode prints nothing when it succeeds, so any output, such as a Python traceback,
    // stops the test here.
    ASSERT_EQ(Office("make", Dir.string()), "");
    const fs::path book = Dir / "book.xls";
    ASSERT_TRUE(fs::exists(book));
    // The other book goes: its values now come from the cache alone.
    fs::rename(Dir / "ext_src.xls", Dir / "ext_src.away");

    // The expected xlrd lines give sheet, row and column from 0, then the formula: "Data 3 1" is
    // Data!B4. In the pairs of names the number is the scope, -1 for the workbook and otherwise
    // the sheet's index from 0.
    const TEdit edits[] = {
        {"opened and saved", [](TXLSFile&) {}, "", {"Data 0 1 Glob*2.0", "Data 3 1 SUM(Data!Local)"}},
        {"sheet First deleted",
         [](TXLSFile& f) {
             // First is sheet 1. Once it goes, Data moves from index 1 to 0, and the scopes of
             // Local and of its print area must move along; LocalA and First's print area leave
             // the list. Data!B5 named First!A1 and so ends on a deleted sheet.
             f.SelectSheet(1);
             f.DeleteSheet(1);
         },
         "|delete-sheet:First",
         {"[('Glob', -1), ('Later', -1), ('Local', 0), ('Print_Area', 0)]", "Data 0 1 Glob*2.0", "Data 1 1 Later+Glob",
          "Data 3 1 SUM(Data!Local)", "Data 4 1 Glob+'internal; deleted sheet'!A1:A1"}},
        {"sheet Data copied to the end and changed",
         [](TXLSFile& f) {
             // Sheet 2, Data, is copied to place 4, behind Last; LibreOffice calls that place 3.
             f.InsertAndCopySheets(2, 4, 1);
             f.SelectSheet(4);
             f.SetActiveSheetName(u"Copy");
             // Changing A2 from 6 to 100 shows whose cells the copied Local covers: SUM(Local)
             // must become 5 + 100 + 7 = 112 on Copy and stay 18 on Data. If the copy still named
             // Data's range, both would show 18.
             f.SetCellValue(2, 1, Variant(100.0));
         },
         "|copy-sheet:Data:Copy:3|set:Copy:0:1:100",
         {"('Local', 1)", "('Local', 3)", "('Print_Area', 1)", "('Print_Area', 3)", "Copy 3 1 SUM(Copy!Local)",
          "Data 3 1 SUM(Data!Local)"}},
        {"a sheet inserted before Data",
         [](TXLSFile& f) {
             // With 0 as the source the new sheet is empty. It takes place 2 and pushes Data to 3,
             // so Data's formulas and local names must follow their sheet.
             f.InsertAndCopySheets(0, 2, 1);
             f.SelectSheet(2);
             f.SetActiveSheetName(u"New");
         },
         "|insert-sheet:New:1",
         {"Data 0 1 Glob*2.0", "Data 3 1 SUM(Data!Local)"}},
        {"the other book's formula set again from its text",
         [](TXLSFile& f) {
             // Data!B3 is the formula over the other book. Its text is parsed again into B6, still
             // inside the six rows the script prints, and must lead to the same cached value
             // without adding records for that book.
             f.SelectSheet(2);
             const std::u16string text = f.GetCellFormula(3, 2);
             f.SetCellFormula(6, 2, text);
             // LibreOffice's side only sets =B3 in B6, and the script prints values, so the
             // formula's text has to be checked here.
             EXPECT_EQ(f.GetCellFormula(6, 2), text);
         },
         "|formula:Data:1:5:=B3",
         {}},
    };
    std::string ours, theirs;
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].Name);
        // A new object for each case, so that no edit builds on the one before.
        TXLSFile f;
        f.OpenFile(book.string());
        edits[i].Ours(f);
        const fs::path out = Dir / ("ours" + std::to_string(i) + ".xls");
        f.Save(false, out.string(), {}, {}, nullptr);
        ours += " '" + out.string() + "'";
        // Two jobs for each edit: our file as saved, then the source book with LibreOffice's
        // edits. The quotes keep the shell from taking "|" as a pipe.
        theirs += " '" + out.string() + "' '" + book.string() + edits[i].Theirs + "'";
    }

    // One office run handles all the jobs. The script closes each document without storing it, so
    // book.xls is unchanged for the next job.
    const std::vector<std::string> shown = Blocks(Office("show", theirs));
    ASSERT_EQ(shown.size(), 2 * std::size(edits));
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].Name);
        // Blocks 2i and 2i + 1 are the pair for edit i; for edit 1 these are blocks 2 and 3.
        EXPECT_EQ(shown[2 * i], shown[2 * i + 1]);
        // The cached value of the other book: 33 * 2.
        EXPECT_NE(shown[2 * i].find("7 66\n"), std::string::npos) << shown[2 * i];
    }

    // The untouched book goes first, so read[0] is the reference and edit i is found in read[i +
    // 1].
    const std::vector<std::string> read = Blocks(Python(XlrdNames, book.string() + ours));
    ASSERT_EQ(read.size(), 1 + std::size(edits));
    // Only what stands before "==" is kept, the records of the other book. The script leaves out
    // the EXTERNSHEET entries into the workbook's own sheets, which sheet edits may change.
    const std::string originalRecords = read[0].substr(0, read[0].find("==\n"));
    // Without these two checks, a source file that held no cached values would make the
    // comparisons below succeed with nothing to compare.
    EXPECT_NE(originalRecords.find("XCT "), std::string::npos) << originalRecords;
    EXPECT_NE(originalRecords.find("CRN "), std::string::npos) << originalRecords;
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].Name);
        const std::string& r = read[i + 1];
        // Record bodies are compared as hexadecimal text and in file order, so a changed byte, a
        // moved record or a new index for the other book fails.
        EXPECT_EQ(r.substr(0, r.find("==\n")), originalRecords);
        EXPECT_EQ(r.find("Traceback"), std::string::npos) << r;
        // Each expected text may stand anywhere in the block, so a pair such as ('Local', 3) is
        // found within the one line that lists all the names.
        for (const std::string& line : edits[i].Xlrd) EXPECT_NE(r.find(line), std::string::npos) << line << "\n" << r;
    }
}

}  // namespace
}  // namespace qor
