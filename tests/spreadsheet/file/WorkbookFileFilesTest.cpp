// Workbooks and files: an open reads the file through a window of its bytes,
// a save writes a new file beside the target that then takes its name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/spreadsheet/storage/CompoundDocumentTestDoc.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string SaveToPathMessage(TXLSFile& f, const std::string& path) {
    try {
        f.Save(false, path, nullptr, nullptr, nullptr);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

// Reads at positions inside, across and past the windows match the file.
TEST(XlsFileReader, ReadsAnyRangeAcrossItsWindows) {
    const test::ScratchFolder dir("qor-xlsfiles");
    std::string bytes(TOle2FileReader::WindowSize * 2 + 1234, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    const std::string path = dir.Write("bytes.bin", bytes);
    TOle2FileReader r(path);
    EXPECT_EQ(r.Size(), static_cast<std::int64_t>(bytes.size()));
    const std::size_t w = TOle2FileReader::WindowSize;
    struct Case {
        std::size_t At, Count;
    } const cases[] = {{0, 512}, {w - 100, 512}, {w, 1}, {100, 3 * w}, {2 * w + 1000, 1000}, {5, 0}, {w - 1, w + 2}};
    for (const Case& c : cases) {
        r.SetPosition(static_cast<std::int64_t>(c.At));
        std::string got(c.Count, '\0');
        const std::size_t n = r.Read(got.data(), c.Count);
        const std::size_t expected = std::min(c.Count, bytes.size() - c.At);
        ASSERT_EQ(n, expected) << c.At << "+" << c.Count;
        EXPECT_EQ(got.substr(0, n), bytes.substr(c.At, n)) << c.At << "+" << c.Count;
        EXPECT_EQ(r.Position(), static_cast<std::int64_t>(c.At + n));
    }
    r.SetPosition(static_cast<std::int64_t>(bytes.size()) + 10);
    char one = 0;
    EXPECT_EQ(r.Read(&one, 1), 0u);
    EXPECT_THROW(r.SetPosition(-1), Exception);
    EXPECT_THROW(r.Write("x", 1), Exception);
}

// A sheet whose file spans several windows opens with every value; a file
// cut short is refused with a message.
TEST(XlsFileReader, ALargeWorkbookOpensAndACutOneIsRefused) {
    const test::ScratchFolder dir("qor-xlsfiles");
    const std::string path = (dir.Dir() / "large.xls").string();
    TXLSFile f;
    f.NewFile(1);
    constexpr int Rows = 20000;
    for (int r = 1; r <= Rows; ++r) {
        f.SetCellValue(r, 1, Variant(r * 0.5));
        f.SetCellValue(r, 2, Variant("text " + std::to_string(r)));
    }
    f.Save(false, path, nullptr, nullptr, nullptr);
    ASSERT_GT(fs::file_size(path), 2 * TOle2FileReader::WindowSize);
    TXLSFile g;
    g.OpenFile(path);
    for (int r = 1; r <= Rows; ++r) {
        ASSERT_EQ(g.GetCellValue(r, 1).AsDouble(), r * 0.5) << r;
        ASSERT_EQ(g.GetCellValue(r, 2).AsString(), "text " + std::to_string(r)) << r;
    }
    const std::string whole = dir.Read(path);
    const std::string cut = dir.Write("cut.xls", whole.substr(0, whole.size() / 2));
    TXLSFile h;
    EXPECT_THROW(h.OpenFile(cut), Exception);
}

// Writes at any position, in pieces larger and smaller than the buffer;
// a gap reads as zeros.
TEST(XlsFileWriter, WritesAtAnyPositionThroughItsBuffer) {
    const test::ScratchFolder dir("qor-xlsfiles");
    const std::string path = (dir.Dir() / "out.bin").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::string big(TOle2FileWriter::BufferSize + 77, 'b');
    std::string expected;
    {
        TOle2FileWriter w(fd, path);
        w.Write("head", 4);
        w.Write(big.data(), big.size());
        w.SetPosition(2);
        w.Write("XY", 2);
        const std::int64_t end = 4 + static_cast<std::int64_t>(big.size());
        EXPECT_EQ(w.Size(), end);
        w.SetPosition(end + 3);
        w.Write("tail", 4);
        EXPECT_EQ(w.Position(), end + 7);
        EXPECT_THROW(w.SetPosition(-1), Exception);
        char c = 0;
        EXPECT_THROW(w.Read(&c, 1), Exception);
        w.Flush();
        expected = "heXY" + big + std::string(3, '\0') + "tail";
    }
    ::close(fd);
    EXPECT_EQ(dir.Read(path), expected);
}

// A write the system refuses is reported with the file's name.
TEST(XlsFileWriter, AFailedWriteNamesTheFile) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TOle2FileWriter w(fd, "book.xls");
    w.Write("abc", 3);
    try {
        w.Flush();
        ADD_FAILURE() << "a write to a read-only descriptor succeeded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Can't write to file \"book.xls\". Check it is not in use by another user");
    }
    ::close(fd);
}

// Saving over a file replaces it whole, with its permissions; a save that
// fails leaves the old file as it was, and no other file behind.
TEST(XlsFileSave, ReplacesTheFileWholeOrNotAtAll) {
    const test::ScratchFolder dir("qor-xlsfiles");
    const std::string path = (dir.Dir() / "book.xls").string();
    TXLSFile f;
    f.NewFile(1);
    f.SetAllowOverwritingFiles(true);
    f.SetCellValue(1, 1, Variant(1.0));
    f.Save(false, path, nullptr, nullptr, nullptr);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    f.SetCellValue(1, 1, Variant(2.0));
    f.Save(false, path, nullptr, nullptr, nullptr);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A file of our own keeps even its set-group-id bit.
    ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
    f.Save(false, path, nullptr, nullptr, nullptr);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    EXPECT_EQ(FolderNames(dir.Dir()), std::vector<std::string>{"book.xls"});
    TXLSFile g;
    g.OpenFile(path);
    EXPECT_EQ(g.GetCellValue(1, 1).AsDouble(), 2.0);

    const std::string before = dir.Read(path);
    f.SetCellValue(1, 1, Variant(3.0));
    f.SetActiveSheetVisible(TXlsSheetVisible::sv_Hidden);
    EXPECT_EQ(SaveToPathMessage(f, path), "To save this file, you must select a visible sheet");
    EXPECT_EQ(dir.Read(path), before);
    EXPECT_EQ(FolderNames(dir.Dir()), std::vector<std::string>{"book.xls"});
}

// Through a link the file it names is replaced and the link stays; a file
// another holder has locked, and a folder that does not exist, are refused.
TEST(XlsFileSave, LinksDevicesAndMissingFolders) {
    const test::ScratchFolder dir("qor-xlsfiles");
    fs::create_directories(dir.Dir() / "real");
    const fs::path target = dir.Dir() / "real" / "book.xls";
    const fs::path link = dir.Dir() / "link.xls";
    TXLSFile f;
    f.NewFile(1);
    f.SetAllowOverwritingFiles(true);
    f.SetCellValue(1, 1, Variant(7.0));
    f.Save(false, target.string(), nullptr, nullptr, nullptr);
    fs::create_symlink(target, link);
    f.SetCellValue(1, 1, Variant(8.0));
    f.Save(false, link.string(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(fs::is_symlink(link));
    TXLSFile g;
    g.OpenFile(target.string());
    EXPECT_EQ(g.GetCellValue(1, 1).AsDouble(), 8.0);
    EXPECT_EQ(FolderNames(dir.Dir() / "real"), std::vector<std::string>{"book.xls"});

    const std::string before = dir.Read(target.string());
    const int held = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    f.SetCellValue(1, 1, Variant(9.0));
    EXPECT_EQ(SaveToPathMessage(f, target.string()),
              "Can't write to file \"" + target.string() + "\". Check it is not in use by another user");
    ::close(held);
    EXPECT_EQ(dir.Read(target.string()), before);
    EXPECT_EQ(FolderNames(dir.Dir() / "real"), std::vector<std::string>{"book.xls"});

    // A link to a file not there yet makes that file.
    const fs::path later = dir.Dir() / "real" / "later.xls";
    fs::create_symlink(later, dir.Dir() / "later-link.xls");
    f.SetCellValue(1, 1, Variant(8.0));
    EXPECT_EQ(SaveToPathMessage(f, (dir.Dir() / "later-link.xls").string()), "");
    EXPECT_TRUE(fs::is_symlink(dir.Dir() / "later-link.xls"));
    EXPECT_TRUE(fs::is_regular_file(later));

    const std::string missing = (dir.Dir() / "none" / "book.xls").string();
    EXPECT_EQ(SaveToPathMessage(f, missing),
              "Can't write to file \"" + missing + "\". Check it is not in use by another user");
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

class TOneFileStore : public TXlsBaseTemplateStore {
public:
    explicit TOneFileStore(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}
    void GetFileData(const std::string&, std::vector<std::uint8_t>& Data) override { Data = FBytes; }
    bool IsUpToDate() override { return true; }
    void Refresh() override {}

private:
    std::vector<std::uint8_t> FBytes;
};

std::string OpenMessage(const std::function<void()>& open) {
    try {
        open();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "opened";
}

// A workbook whose BOF names another version of the file format is refused
// as such, naming the file it was opened by; an encrypted one of that
// version as protected; a bare record stream of an older version (no
// compound document around it) as of another version, not as invalid.
TEST(XlsFileOpen, AnotherFormatVersionNamesTheFileOrTheTemplate) {
    TXLSFile f;
    f.NewFile(1);
    std::vector<std::uint8_t> bytes = f.SaveToBytes();
    const std::vector<std::uint8_t> bof{0x09, 0x08, 0x10, 0x00, 0x00, 0x06};
    const auto at = std::search(bytes.begin(), bytes.end(), bof.begin(), bof.end());
    ASSERT_NE(at, bytes.end());
    at[5] = 0x05;
    const test::ScratchFolder dir("qor-xlsfiles");
    const std::string path = dir.Write("old.xls", std::string(bytes.begin(), bytes.end()));
    const std::string older = "Template file is saved with an invalid Excel version";

    TXLSFile g;
    EXPECT_EQ(OpenMessage([&] { g.OpenFile(path); }), older + " (file \"" + path + "\")");
    EXPECT_EQ(OpenMessage([&] { g.LoadFromBytes(bytes); }), older);
    TXLSAdapter adapter;
    TOneFileStore store(bytes);
    adapter.SetTemplateStore(&store);
    std::unique_ptr<TExcelFile> h = adapter.GetWorkbook();
    h->Connect();
    EXPECT_EQ(OpenMessage([&] { h->OpenFile("Book.xls"); }), older);

    // The same, encrypted: the FILEPASS record follows its BOF.
    std::vector<std::uint8_t> encrypted = bytes;
    const std::vector<std::uint8_t> olderBof{0x09, 0x08, 0x10, 0x00, 0x00, 0x05};
    const auto bofAt = std::search(encrypted.begin(), encrypted.end(), olderBof.begin(), olderBof.end());
    ASSERT_NE(bofAt, encrypted.end());
    const std::vector<std::uint8_t> filepass{0x2F, 0x00};
    std::copy(filepass.begin(), filepass.end(), bofAt + 20);  // the record behind the 16 bytes of the BOF
    const std::string lockedPath = dir.Write("locked.xls", std::string(encrypted.begin(), encrypted.end()));
    EXPECT_EQ(OpenMessage([&] { g.OpenFile(lockedPath); }), "File is password protected (file \"" + lockedPath + "\")");

    // A bare stream of records of an older version.
    const std::vector<std::uint8_t> bare{0x09, 0x02, 0x06, 0x00, 0x00, 0x00, 0x10,
                                         0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00};
    const std::string barePath = dir.Write("bare.xls", std::string(bare.begin(), bare.end()));
    EXPECT_EQ(OpenMessage([&] { g.OpenFile(barePath); }), older + " (file \"" + barePath + "\")");

    // A damaged compound document names the file too.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 512 + 3 * 512);
    const std::string cutPath = dir.Write("cut.xls", std::string(cut.begin(), cut.end()));
    EXPECT_EQ(OpenMessage([&] { g.OpenFile(cutPath); }),
              "Error reading Excel records. File invalid (file \"" + cutPath + "\")");
}

// The workbook stream under the names other writers give it ("WORKBOOK",
// "Book" as older files name it) opens, and a save writes it back under
// that name, where other readers find it.
TEST(XlsFileOpen, WorkbookStreamsNamedAsOtherWritersNameThemOpen) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(2, 3, Variant(42.5));
    const std::vector<std::uint8_t> saved = f.SaveToBytes();
    TOle2MemoryStream in(saved);
    TOle2File doc(in);
    doc.SelectStream(u"Workbook");
    const std::vector<std::uint8_t> stream = doc.ReadAll();
    const test::ScratchFolder dir("qor-xlsnames");
    for (const char16_t* name : {u"WORKBOOK", u"Book", u"BOOK", u"workbook"}) {
        const std::string label = Utf16ToUtf8(name);
        SCOPED_TRACE(label);
        const std::vector<std::uint8_t> bytes = testdoc::Build({{name, 2, 0, stream}});
        const std::string path = dir.Write(label + ".xls", std::string(bytes.begin(), bytes.end()));
        TXLSFile g;
        g.OpenFile(path);
        EXPECT_EQ(g.GetCellValue(2, 3).AsDouble(), 42.5);
        g.SetCellValue(3, 3, Variant(7.0));
        const std::vector<std::uint8_t> out = g.SaveToBytes();
        TOle2MemoryStream outStream(out);
        TOle2File outDoc(outStream);
        std::vector<std::u16string> names;
        for (const auto& e : outDoc.Entries())
            if (e.Type == STGTY_STREAM) names.push_back(e.Name);
        EXPECT_EQ(names, std::vector<std::u16string>{name});
        const std::string outPath = dir.Write("saved-" + label + ".xls", std::string(out.begin(), out.end()));
        EXPECT_EQ(test::RunCommand(
                      "/usr/bin/python3 -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                      "print(s.cell_value(1, 2), s.cell_value(2, 2))\" '" +
                      outPath + "'"),
                  "42.5 7.0\n");
    }
}

// A sheet drawing container whose version nibble another writer left 0 is
// read by its type, and written back as a container.
TEST(XlsFileOpen, ASheetDrawingContainerOfVersionZeroIsRead) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellComment(2, 2, u"a note", TImageProperties{});
    std::vector<std::uint8_t> bytes = f.SaveToBytes();
    const std::vector<std::uint8_t> container{0x0F, 0x00, 0x02, 0xF0};
    const auto at = std::search(bytes.begin(), bytes.end(), container.begin(), container.end());
    ASSERT_NE(at, bytes.end());
    at[0] = 0x00;
    TXLSFile g;
    g.LoadFromBytes(bytes);
    EXPECT_EQ(g.GetCellComment(2, 2), u"a note");
    const std::vector<std::uint8_t> out = g.SaveToBytes();
    EXPECT_NE(std::search(out.begin(), out.end(), container.begin(), container.end()), out.end());
}

// Formula cells under the older record id are read as formula cells: they
// keep their place among the cells, follow row edits, and a save writes
// them where other readers find them.
TEST(XlsFileOpen, FormulaCellsUnderTheOlderIdAreCells) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(21.0));
    f.SetCellFormula(2, 2, u"=A1*2");
    f.SetCellValue(3, 1, Variant(5.0));
    std::vector<std::uint8_t> bytes = f.SaveToBytes();
    // FORMULA, its size, then row 1, column 1.
    const std::vector<std::uint8_t> head{0x06, 0x00};
    const std::vector<std::uint8_t> cell{0x01, 0x00, 0x01, 0x00};
    auto at = bytes.begin();
    for (;; ++at) {
        at = std::search(at, bytes.end(), head.begin(), head.end());
        ASSERT_NE(at, bytes.end());
        if (std::equal(cell.begin(), cell.end(), at + 4)) break;
    }
    at[1] = 0x04;
    const test::ScratchFolder dir("qor-xlsformula4");
    const std::string path = dir.Write("older.xls", std::string(bytes.begin(), bytes.end()));
    TXLSFile g;
    g.OpenFile(path);
    EXPECT_EQ(g.GetCellFormula(2, 2), u"=A1*2");
    g.InsertAndCopyRows(20, 20, 1, 2, false);
    EXPECT_EQ(g.GetCellFormula(4, 2), u"=A3*2");
    const std::vector<std::uint8_t> out = g.SaveToBytes();
    const std::string outPath = dir.Write("saved.xls", std::string(out.begin(), out.end()));
    EXPECT_EQ(test::RunCommand(
                  "/usr/bin/python3 -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                  "print(s.nrows, s.cell_type(3, 1), s.cell_value(4, 0))\" '" +
                  outPath + "'"),
              "5 2 5.0\n");
}

}  // namespace
}  // namespace qor
