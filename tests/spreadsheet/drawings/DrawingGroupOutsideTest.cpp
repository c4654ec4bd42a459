// Workbooks with pictures and a cell comment, read by outside readers:
// python3-xlrd reads the comment, LibreOffice headless shows the pictures at
// their cells and the comment (in its own xlsx and PDF output), md5sum agrees
// with the stored picture identifier, and our reader gets the pictures back
// byte for byte. The first tests put drawing records made by the drawing
// layer alone into a workbook; the later ones go through the file interface,
// and through a workbook LibreOffice wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "spreadsheet/drawings/Notes.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/spreadsheet/drawings/DrawingTestUtil.h"
#include "tests/testenv/Command.h"

namespace qor {
namespace {

using testxls::BOFId;

namespace fs = std::filesystem;
using testxls::Bytes;

// A 40 x 24 baseline JPEG (a colour gradient) made for these tests.
const Bytes SampleJpeg = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x0D, 0x09, 0x0A, 0x0B, 0x0A, 0x08, 0x0D, 0x0B, 0x0A, 0x0B, 0x0E, 0x0E, 0x0D,
    0x0F, 0x13, 0x20, 0x15, 0x13, 0x12, 0x12, 0x13, 0x27, 0x1C, 0x1E, 0x17, 0x20, 0x2E, 0x29, 0x31, 0x30, 0x2E, 0x29,
    0x2D, 0x2C, 0x33, 0x3A, 0x4A, 0x3E, 0x33, 0x36, 0x46, 0x37, 0x2C, 0x2D, 0x40, 0x57, 0x41, 0x46, 0x4C, 0x4E, 0x52,
    0x53, 0x52, 0x32, 0x3E, 0x5A, 0x61, 0x5A, 0x50, 0x60, 0x4A, 0x51, 0x52, 0x4F, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x0E,
    0x0E, 0x0E, 0x13, 0x11, 0x13, 0x26, 0x15, 0x15, 0x26, 0x4F, 0x35, 0x2D, 0x35, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F,
    0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F,
    0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F,
    0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x18, 0x00, 0x28, 0x03, 0x01, 0x22, 0x00,
    0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00, 0x17, 0x00, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x03, 0x05, 0xFF, 0xC4, 0x00, 0x17, 0x10, 0x00, 0x03,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x61, 0xFF,
    0xC4, 0x00, 0x18, 0x01, 0x01, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x05, 0x01, 0x03, 0x04, 0x06, 0xFF, 0xC4, 0x00, 0x19, 0x11, 0x00, 0x03, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x01, 0x11, 0x21, 0xFF, 0xDA, 0x00, 0x0C, 0x03,
    0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0x85, 0x23, 0x86, 0xE9, 0x1C, 0x2A, 0x48, 0xE1, 0x42, 0x47,
    0x06, 0x1A, 0xA1, 0x90, 0xB9, 0x2A, 0x47, 0x0D, 0xD2, 0x18, 0x54, 0x91, 0xC3, 0x74, 0x8E, 0x19, 0xDA, 0xA2, 0xD0,
    0xB9, 0x2A, 0x43, 0x01, 0xD2, 0x48, 0xE0, 0x29, 0xDA, 0x8A, 0x25, 0xFC, 0x23, 0x48, 0x61, 0xBA, 0x43, 0x00, 0x21,
    0x9B, 0x4E, 0x06, 0x0F, 0xA6, 0xE9, 0x1C, 0x28, 0x48, 0xE0, 0x06, 0x76, 0x6D, 0x17, 0x83, 0xE9, 0xBA, 0x47, 0x00,
    0x05, 0x3A, 0xDA, 0x28, 0x8F, 0xBC, 0x3F, 0xFF, 0xD9,
};

// An 80 x 60 RGB PNG of noise over a checker pattern, built with zlib; it
// hardly compresses, so the drawing group needs CONTINUE records for it.
Bytes SamplePng() {
    // PNG stores its numbers with the highest byte first, so the width 80 goes out as 00 00 00 50.
    auto be32 = [](Bytes& b, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    };
    // Writes one PNG chunk: length, type, data, checksum. The length counts the data alone, while
    // the CRC covers the type and the data; that is why both are joined in body first.
    auto chunk = [&](Bytes& out, const char* type, const Bytes& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    const std::uint32_t w = 80, h = 60;
    // The fixed start value makes each call return the same bytes. The tests rely on this when
    // they compare a picture read back with a fresh call of this function.
    std::uint32_t seed = 12345;
    Bytes raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Each PNG row starts with a filter byte, 0 meaning unfiltered. A row is thus 1 + 80 * 3 =
        // 241 bytes, and the 60 rows make 14460 bytes before compression.
        raw.push_back(0);
        for (std::uint32_t x = 0; x < w; ++x) {
            // Squares of 10 by 10 pixels alternate: pixel (0, 0) gives 0 + 0 and is on, pixel (10,
            // 0) gives 1 + 0 and is off. On squares force the top bit, giving 128 to 255; off
            // squares clear it, giving 0 to 127.
            const bool on = ((x / 10) + (y / 10)) % 2 == 0;
            for (int c = 0; c < 3; ++c) {
                // The unsigned product wraps modulo 2^32, which is well defined. The noise is
                // taken from bits 16 to 23 because the lowest bits of such a generator repeat
                // after very few steps.
                seed = seed * 1103515245u + 12345u;
                const std::uint8_t noise = static_cast<std::uint8_t>(seed >> 16);
                raw.push_back(static_cast<std::uint8_t>(on ? noise | 0x80 : noise & 0x7F));
            }
        }
    }
    // compressBound gives the worst-case size, so the buffer cannot be too small. compress then
    // sets zn to the length really used, and the resize drops the rest.
    Bytes z(compressBound(static_cast<uLong>(raw.size())));
    uLongf zn = static_cast<uLongf>(z.size());
    compress(z.data(), &zn, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(zn);
    Bytes ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    // After width and height come 8 bits per sample, colour type 2 (RGB), and zeros for the
    // compression, filter and interlace methods.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

// Standard and error output together.
using test::RunWithErrors;
using test::Soffice;

using testxls::WriteFile;

// A file that cannot be opened gives empty bytes instead of an error, so a conversion that wrote
// nothing shows up only in the checks on the content.
Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes WorkbookStream(const Bytes& xls) {
    TOle2MemoryStream src(xls);
    TOle2File ole(src);
    ole.SelectStream(u"Workbook");
    Bytes b = ole.ReadAll();
    // The template's stream ends in a few padding bytes after its last record.
    std::size_t p = 0;
    while (p + 4 <= b.size() && p + 4 + GetWord(b.data(), p + 2) <= b.size()) p += 4 + GetWord(b.data(), p + 2);
    // By now p stands behind the last complete record, having moved 4 header bytes plus the data
    // length each time. Four zero bytes also read as a complete record, with id 0 and no data, so
    // zero padding can survive here in multiples of four.
    b.resize(p);
    return b;
}

// Puts the workbook's drawing group before the shared strings (or the end
// of the globals) and the sheet's drawing, objects and notes before its
// WINDOW2 record; the sheet offsets of the BOUNDSHEET records follow.
Bytes InsertDrawing(const Bytes& xls, const Bytes& group, const Bytes& sheet) {
    const auto recs = testxls::SplitRecords(WorkbookStream(xls));
    Bytes out;
    std::vector<std::size_t> boundSheets, bofs;
    // inGlobals holds until the first EOF record has been copied, and the two done flags limit
    // each insertion to the first matching place. With several sheets, only the first one would
    // receive the drawing.
    bool inGlobals = true, groupDone = false, sheetDone = false;
    for (const auto& r : recs) {
        // The test comes before the record is copied, so the group lands in front of it. A
        // workbook without a shared string table reaches the EOF condition instead, while
        // inGlobals is still true.
        if (inGlobals && !groupDone && (r.Id == 0x00FC || r.Id == xlr_EOF)) {
            out.insert(out.end(), group.begin(), group.end());
            groupDone = true;
        }
        if (!inGlobals && !sheetDone && r.Id == 0x023E) {
            out.insert(out.end(), sheet.begin(), sheet.end());
            sheetDone = true;
        }
        // These positions are taken before the record is appended, so they are the offsets of its
        // header in the new stream, with the inserted bytes already included.
        if (r.Id == BOFId) bofs.push_back(out.size());
        if (r.Id == 0x0085) boundSheets.push_back(out.size());
        const Bytes one = testxls::Rec(r.Id, r.Data);
        out.insert(out.end(), one.begin(), one.end());
        if (r.Id == xlr_EOF) inGlobals = false;
    }
    EXPECT_TRUE(groupDone && sheetDone);
    // The first BOF belongs to the globals, so sheet i begins at bofs[i + 1]. The offset is the
    // first field of the BOUNDSHEET data, which lies 4 bytes behind the start of the record
    // header. This pairing needs the sheets in the order of their BOUNDSHEET records and no nested
    // BOF among those collected.
    for (std::size_t i = 0; i < boundSheets.size() && i + 1 < bofs.size(); ++i)
        SetCardinal(out.data(), boundSheets[i] + 4, static_cast<std::uint32_t>(bofs[i + 1]));
    // The finished workbook serves as the source container, and its Workbook stream is written
    // anew into dest. The inner scope ends the writer before the bytes are taken out of dest.
    TOle2MemoryStream src(xls), dest;
    {
        TOle2File ole(src);
        ole.PrepareForWrite(dest, u"Workbook", {});
        ole.WriteRawMem(out.data(), out.size());
        ole.Close();
    }
    return dest.TakeBytes();
}

// Gives each test a folder of its own below the run's folder, named after the test, and runs the
// outside programs in it. Scripts, converted files and the LibreOffice profile all go there, so
// tests do not see each other's files.
class EscherOutside : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = test::RunFolder() / "xls5_outside" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A test repeated within one run finds the same folder name again, so anything left by a
        // failed pass is cleared before the new one.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override {
        // HasFailure looks at the current test alone. A passing test drops its files right away,
        // and those of a failing one stay for inspection.
        if (!HasFailure()) fs::remove_all(Dir);
    }
    // Runs a script with the given arguments and returns all it printed. A Python traceback is
    // part of that text, so a script that fails also fails the comparison and shows its reason.
    // Each call overwrites script.py.
    std::string Python(const std::string& script, const std::string& args) {
        const fs::path p = Dir / "script.py";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Python opens the file.
        std::ofstream(p) << script;
        return RunWithErrors("/usr/bin/python3 " + p.string() + " " + args);
    }
    // Converts a file and returns the path where the result should be, named after the input:
    // pictures.xls to "pdf" gives pictures.pdf in Dir. The path is not checked here; a failed
    // conversion surfaces when the caller reads it.
    fs::path LibreOffice(const fs::path& xls, const std::string& format) {
        // A profile inside the test's folder keeps the conversion apart from the user's settings
        // and from an instance already running under the usual profile.
        RunWithErrors(Soffice() + " -env:UserInstallation=file://" + (Dir / "lo-profile").string() +
                      " --headless --convert-to " + format + " --outdir " + Dir.string() + " " + xls.string());
        return Dir / (xls.stem().string() + "." + format);
    }
    fs::path Dir;
};

// A workbook with the JPEG at B2 and B8, the PNG at E2, and a comment at A1.
Bytes PicturesWorkbook(const Bytes& jpeg, const Bytes& png) {
    TXLSFile f;
    f.NewFile(1);
    // Cells in the file interface count from 1, so this is A1. The drawing layer used further down
    // counts from 0.
    f.SetCellValue(1, 1, Variant(std::string("Pictures")));
    f.SetCellValue(12, 1, Variant(std::string("below")));
    const Bytes base = f.SaveToBytes();

    testxls::TDrawingFixture d;
    TNoteList notes;
    // Props takes first row, first column, last row and last column, from 0. Thus (1, 1) is B2,
    // (1, 4) in the next call is E2, and (7, 1) in the third is B8.
    d.Drawing->AddImage(jpeg, xli_Jpeg, &d.Sheet, at_MoveAndResize, testxls::Props(1, 1, 5, 3, u"gradient.jpg"));
    d.Drawing->AddImage(png, xli_Png, &d.Sheet, at_MoveAndDontResize, testxls::Props(1, 4, 5, 6, u"checker.png"));
    d.Drawing->AddImage(jpeg, xli_Jpeg, &d.Sheet, at_MoveAndResize, testxls::Props(7, 1, 10, 3, u"again.jpg"));
    notes.AddNewComment(0, 0, &d.Sheet, testxls::Props(0, 1, 4, 3), *d.Drawing, u"Drawn by the engine");
    // The two streams go to different places: g holds the group for the globals, s the records for
    // the sheet. The drawing is saved before the notes, and InsertDrawing copies that order as it
    // is.
    TXlsMemoryStream g, s;
    d.Group->SaveToStream(g);
    d.Drawing->SaveToStream(s);
    notes.SaveToStream(s);
    notes.Clear();
    return InsertDrawing(base, g.Bytes(), s.Bytes());
}

TEST_F(EscherOutside, PicturesAndCommentSeenByXlrdLibreOfficeAndOurReader) {
    const Bytes jpeg = SampleJpeg, png = SamplePng();
    // The check for CONTINUE records further down means something only if the picture alone is too
    // big for one record, so the test stops here otherwise.
    ASSERT_GT(png.size(), MaxRecordDataSize);
    const fs::path xls = Dir / "pictures.xls";
    WriteFile(xls, PicturesWorkbook(jpeg, png));

    // python3-xlrd opens the file and reads the comment.
    const std::string xlrd = Python(R"py(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
print(sheet.cell_value(0, 0))
for (r, c), note in sorted(sheet.cell_note_map.items()):
    print("note", r, c, note.text)
)py",
                                    xls.string());
    // The comparison is exact, so even a warning on the error output would fail it. xlrd counts
    // from 0, and "0 0" is A1.
    EXPECT_EQ(xlrd, "Pictures\nnote 0 0 Drawn by the engine\n");

    // LibreOffice: three pictures at their cells, two media files, the
    // comment.
    const fs::path xlsx = LibreOffice(xls, "xlsx");
    const std::string lo = Python(R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
drawing = z.read([n for n in names if n.startswith("xl/drawings/drawing")][0]).decode()
print("pics", drawing.count("<xdr:pic>"))
anchors = re.findall(r"<xdr:from><xdr:col>(\d+)</xdr:col><xdr:colOff>-?\d+</xdr:colOff><xdr:row>(\d+)</xdr:row>", drawing)
print("anchors", sorted(set(anchors)))
print("media", len([n for n in names if n.startswith("xl/media/")]))
comments = [n for n in names if re.match(r"xl/comments\d*\.xml", n)]
print("comment", "Drawn by the engine" in z.read(comments[0]).decode() if comments else None)
)py",
                                  xlsx.string());
    EXPECT_THAT(lo, ::testing::HasSubstr("pics 3\n")) << lo;
    // The script prints column and row from 0 as strings, so ('1', '1') is B2, ('4', '1') is E2
    // and ('1', '7') is B8.
    EXPECT_THAT(lo, ::testing::HasSubstr("('1', '1')")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("('4', '1')")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("('1', '7')")) << lo;
    // Three pictures but two media files: the JPEG placed twice is stored once.
    EXPECT_THAT(lo, ::testing::HasSubstr("media 2\n")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("comment True")) << lo;

    // The printed page holds the pictures.
    const Bytes pdf = ReadFile(LibreOffice(xls, "pdf"));
    const std::string pdfText(pdf.begin(), pdf.end());
    EXPECT_GE(pdfText.find("%PDF"), 0u);
    // The search runs over the raw bytes of the PDF, so it finds an image by its dictionary entry,
    // which has to stand there uncompressed.
    EXPECT_THAT(pdfText, ::testing::HasSubstr("/Subtype/Image"));

    // The drawing group went out in more than one record.
    const auto written = testxls::SplitRecords(WorkbookStream(ReadFile(xls)));
    for (std::size_t i = 0; i < written.size(); ++i)
        if (written[i].Id == xlr_MSODRAWINGGROUP) {
            // A drawing group record as the last one of the stream has no successor to look at, so
            // this must hold before the next line indexes it.
            ASSERT_LT(i + 1, written.size());
            EXPECT_EQ(written[i + 1].Id, xlr_CONTINUE);
        }

    // Our reader: the pictures byte for byte, one stored JPEG with two users
    // whose identifier is what md5sum says.
    const auto recs = testxls::SplitRecords(WorkbookStream(ReadFile(xls)));
    // Collects just the record kinds the fixture loads, in stream order. CONTINUE records have to
    // come along, since they carry the part of the group that did not fit into its first record.
    Bytes drawingRecords;
    for (const auto& r : recs)
        if (r.Id == xlr_MSODRAWINGGROUP || r.Id == xlr_MSODRAWING || r.Id == xlr_OBJ || r.Id == xlr_TXO ||
            r.Id == xlr_CONTINUE) {
            const Bytes one = testxls::Rec(r.Id, r.Data);
            drawingRecords.insert(drawingRecords.end(), one.begin(), one.end());
        }
    auto back = testxls::TDrawingFixture::Load(drawingRecords);
    ASSERT_EQ(back->Drawing->DrawingCount(), 3);
    // Each GetDrawing call below sets t anew, so every type check must directly follow its own
    // call.
    TXlsImgTypes t = xli_Unknown;
    EXPECT_EQ(back->Drawing->GetDrawing(0, t), jpeg);
    EXPECT_EQ(t, xli_Jpeg);
    EXPECT_EQ(back->Drawing->GetDrawing(1, t), png);
    EXPECT_EQ(t, xli_Png);
    EXPECT_EQ(back->Drawing->GetDrawing(2, t), jpeg);
    TEscherBStoreRecord* store = back->Group->GetRecordCache()->BStore;
    ASSERT_EQ(store->ContainedRecords().Count(), 2u);
    WriteFile(Dir / "gradient.jpg", jpeg);
    // md5sum prints 32 hexadecimal digits before the file name, and only those are kept for the
    // comparison.
    const std::string md5sum = RunWithErrors("md5sum " + (Dir / "gradient.jpg").string()).substr(0, 32);
    bool found = false;
    for (std::size_t i = 0; i < store->ContainedRecords().Count(); ++i) {
        auto* e = static_cast<TEscherBSERecord*>(store->ContainedRecords()[i]);
        std::string hex;
        // The identifier is the 16 bytes at positions 2 to 17 of the stored picture's record.
        for (std::size_t k = 2; k < 18; ++k) {
            char b[3];
            // Two lower-case digits per byte, as md5sum writes them: the value 10 becomes "0a".
            // The buffer holds those two and the terminating zero.
            std::snprintf(b, sizeof b, "%02x", e->Data[k]);
            hex += b;
        }
        if (hex == md5sum) {
            found = true;
            // The two users are the pictures added as gradient.jpg and again.jpg, which have the
            // same bytes.
            EXPECT_EQ(e->References(), 2u);
        }
    }
    EXPECT_TRUE(found) << md5sum;
}

TEST_F(EscherOutside, PicturesAndCommentsFollowCopiedAndDeletedRows) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::string("rows")));
    const Bytes base = f.SaveToBytes();

    testxls::TDrawingFixture d;
    TNoteList notes;
    d.Drawing->AddImage(SampleJpeg, xli_Jpeg, &d.Sheet, at_MoveAndResize, testxls::Props(2, 1, 4, 3, u"a.jpg"));
    notes.AddNewComment(3, 0, &d.Sheet, testxls::Props(3, 1, 6, 3), *d.Drawing, u"row four");
    // Rows 3..5 copied once to row 10, then row 1 deleted: the picture sits
    // at rows 2 and 9 (0-based 1 and 8), the comments at A3 and A10.
    d.Drawing->InsertAndCopyRowsAndCols(2, 4, 9, 1, 0, 0, 0, 0, &d.Sheet, d.Info);
    // The notes are kept in a list apart from the drawing, so they need the same insertion and
    // deletion, or a comment's cell and its box would drift apart.
    notes.InsertAndCopyRows(2, 4, 9, 1, d.Info);
    d.Drawing->DeleteRows(0, 1, &d.Sheet, d.Info);
    notes.DeleteRows(0, 1, d.Info);
    TXlsMemoryStream g, s;
    d.Group->SaveToStream(g);
    d.Drawing->SaveToStream(s);
    notes.SaveToStream(s);
    notes.Clear();
    const fs::path xls = Dir / "rows.xls";
    WriteFile(xls, InsertDrawing(base, g.Bytes(), s.Bytes()));

    const std::string xlrd = Python(R"py(
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
for (r, c), note in sorted(sheet.cell_note_map.items()):
    print("note", r, c, note.text)
)py",
                                    xls.string());
    EXPECT_EQ(xlrd, "note 2 0 row four\nnote 9 0 row four\n");
    const std::string lo = Python(R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
drawing = z.read([n for n in names if n.startswith("xl/drawings/drawing")][0]).decode()
pics = re.findall(r"<xdr:twoCellAnchor[^>]*>(.*?)</xdr:twoCellAnchor>", drawing, re.S)
rows = sorted(int(re.search(r"<xdr:from>.*?<xdr:row>(\d+)</xdr:row>", p, re.S).group(1)) for p in pics if "<xdr:pic>" in p)
print("rows", rows)
comments = [n for n in names if re.match(r"xl/comments\d*\.xml", n)]
print("refs", sorted(re.findall(r'ref="([A-Z]+\d+)"', z.read(comments[0]).decode())))
)py",
                                  LibreOffice(xls, "xlsx").string());
    EXPECT_THAT(lo, ::testing::HasSubstr("rows [1, 8]")) << lo;
    // The references are sorted as text, not by row, which puts A10 before A3.
    EXPECT_THAT(lo, ::testing::HasSubstr("refs ['A10', 'A3']")) << lo;
}

// ---- Through the file interface ----

// Every part of a save is as long as it said it would be.
void ExpectSizesMatch(TXLSFile& f) {
    // A whole save first: it settles the shared strings the parts refer to.
    (void)f.SaveToBytes();
    TWorkbook* book = f.GetTWorkbook();
    TXlsMemoryStream g;
    book->Globals().SaveToStream(g);
    // The stream starts empty, so its position after the save is the number of bytes written, to
    // be compared with the size announced.
    EXPECT_EQ(g.Position(), book->Globals().TotalSize());
    for (std::size_t i = 0; i < book->Sheets().Count(); ++i) {
        // A new stream for each sheet keeps the position equal to that sheet's own length.
        TXlsMemoryStream s;
        book->Sheets()[i]->SaveToStream(s);
        EXPECT_EQ(s.Position(), book->Sheets()[i]->TotalSize()) << "sheet " << i;
    }
}

// Shortens the calls to Props and passes the numbers on unchanged. With the file interface they
// count from 1, in the order first row, first column, last row, last column, so Cells(2, 2, 6, 4)
// starts at B2.
TImageProperties Cells(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2, std::u16string name = u"") {
    return testxls::Props(r1, c1, r2, c2, std::move(name));
}

// Prints one line per comment of the first sheet, ordered by row and then column, both from 0: a
// comment at F3 comes out as "note 2 5" and its text.
const char* XlrdNotes = R"py(
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
for (r, c), note in sorted(sheet.cell_note_map.items()):
    print("note", r, c, note.text)
)py";

// Prints the start rows of the pictures, counted from 0, the number of media files, and the cells
// and texts of the comments. Anchors without a picture are skipped. A workbook with no drawing or
// no comments gives empty lists instead of a script error, so the checks can still report what is
// absent.
const char* LoDrawing = R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
d = [n for n in names if n.startswith("xl/drawings/drawing")]
drawing = z.read(d[0]).decode() if d else ""
pics = re.findall(r"<xdr:twoCellAnchor[^>]*>(.*?)</xdr:twoCellAnchor>", drawing, re.S)
print("rows", sorted(int(re.search(r"<xdr:from>.*?<xdr:row>(\d+)</xdr:row>", p, re.S).group(1)) for p in pics if "<xdr:pic>" in p))
print("media", len([n for n in names if n.startswith("xl/media/")]))
comments = [n for n in names if re.match(r"xl/comments\d*\.xml", n)]
text = z.read(comments[0]).decode() if comments else ""
print("refs", sorted(re.findall(r'ref="([A-Z]+\d+)"', text)))
print("texts", sorted(re.findall(r"<t[^>]*>([^<]*)</t>", text)))
)py";

TEST_F(EscherOutside, FileInterfaceWritesPicturesAndCommentsThatLoadBack) {
    const Bytes jpeg = SampleJpeg, png = SamplePng();
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::string("Pictures")));
    f.AddImage(jpeg, xli_Jpeg, Cells(2, 2, 6, 4, u"gradient.jpg"), at_MoveAndResize);
    f.AddImage(png, xli_Png, Cells(9, 2, 14, 5, u"checker.png"), at_MoveAndDontResize);
    f.SetCellComment(1, 1, u"Written through the file", Cells(1, 2, 5, 4));
    // Default properties carry no position, so the place of this comment's box is left to the file
    // interface.
    f.SetCellComment(3, 6, u"Placed by default", TImageProperties());
    EXPECT_EQ(f.GetCellComment(1, 1), u"Written through the file");
    ExpectSizesMatch(f);
    const fs::path xls = Dir / "file.xls";
    WriteFile(xls, f.SaveToBytes());

    // Our reader: both pictures byte for byte with their anchors, both comments.
    TXLSFile back;
    back.OpenFile(xls.string());
    // Row 0 asks for the pictures of the whole sheet, while a row from 1 up asks for those that
    // start in it. The later calls use both forms.
    ASSERT_EQ(back.GetPicturesCount(0), 2);
    // One row of the table below. data points at the local jpeg or png, which outlive the table,
    // so the picture bytes are not copied.
    struct Expected {
        const Bytes* data;
        TXlsImgTypes type;
        TPictureAnchor anchor;
        std::u16string name;
    };
    // The first anchor number is 0 for at_MoveAndResize and 2 for at_MoveAndDontResize. Then come
    // first column, first row, last column and last row, each followed by a zero offset, so
    // Cells(9, 2, 14, 5) becomes 2, 0, 9, 0, 5, 0, 14, 0.
    const Expected expected[] = {{&jpeg, xli_Jpeg, {0, 2, 0, 2, 0, 4, 0, 6, 0}, u"gradient.jpg"},
                                 {&png, xli_Png, {2, 2, 0, 9, 0, 5, 0, 14, 0}, u"checker.png"}};
    for (std::int32_t i = 0; i < 2; ++i) {
        TMemoryStream out;
        TXlsImgTypes t = xli_Unknown;
        TPictureAnchor a;
        back.GetPicture(0, i, &out, t, a);
        EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().end()), *expected[i].data) << i;
        EXPECT_EQ(t, expected[i].type) << i;
        EXPECT_EQ(a, expected[i].anchor) << i;
        EXPECT_EQ(back.GetPictureName(0, i), expected[i].name) << i;
    }
    // By row: the PNG is the only picture starting in row 9.
    EXPECT_EQ(back.GetPicturesCount(9), 1);
    // The index counts within the row asked for: the picture that is number 1 on the whole sheet
    // is number 0 in row 9.
    EXPECT_EQ(back.GetPictureName(9, 0), u"checker.png");
    // The JPEG covers row 3 but starts in row 2, so it does not count here.
    EXPECT_EQ(back.GetPicturesCount(3), 0);
    EXPECT_EQ(back.GetCellComment(1, 1), u"Written through the file");
    EXPECT_EQ(back.GetCommentsCount(3), 1);
    EXPECT_EQ(back.GetCommentColumn(3, 0), 6);
    EXPECT_EQ(back.GetComment(3, 0), u"Placed by default");
    ExpectSizesMatch(back);
    // Saved again unchanged, the stream is the same.
    EXPECT_EQ(WorkbookStream(back.SaveToBytes()), WorkbookStream(ReadFile(xls)));

    EXPECT_EQ(Python(XlrdNotes, xls.string()), "note 0 0 Written through the file\nnote 2 5 Placed by default\n");
    const std::string lo = Python(LoDrawing, LibreOffice(xls, "xlsx").string());
    EXPECT_THAT(lo, ::testing::HasSubstr("rows [1, 8]")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("media 2")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("refs ['A1', 'F3']")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("Written through the file")) << lo;
}

TEST_F(EscherOutside, FileInterfacePicturesAndCommentsFollowRowsAndSheetCopies) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::string("rows")));
    f.AddImage(SampleJpeg, xli_Jpeg, Cells(3, 2, 5, 4, u"a.jpg"), at_MoveAndResize);
    f.SetCellComment(4, 1, u"row four", Cells(4, 2, 7, 4));
    // Rows 3..5 copied to row 10, then row 1 deleted, then a row inserted
    // above everything: the pictures start at rows 3 and 10, the comments
    // sit at A4 and A11 (1-based).
    f.InsertAndCopyRows(3, 5, 10, 1, false);
    // Before this the pictures start at rows 3 and 10 and the comments are at 4 and 11. The
    // deletion moves them to 2, 9, 3 and 10, and the inserted row brings them back to 3, 10, 4 and
    // 11.
    f.DeleteRows(1, 1);
    f.InsertAndCopyRows(20, 20, 1, 1, false);
    ExpectSizesMatch(f);
    const Bytes once = f.SaveToBytes();

    TXLSFile back;
    back.LoadFromBytes(once);
    ASSERT_EQ(back.GetPicturesCount(0), 2);
    EXPECT_EQ(back.GetPicturesCount(3), 1);
    EXPECT_EQ(back.GetPicturesCount(10), 1);
    EXPECT_EQ(back.GetCellComment(4, 1), u"row four");
    EXPECT_EQ(back.GetCellComment(11, 1), u"row four");
    // A whole-sheet copy carries both pictures and both comments; deleting
    // the copy gives its pictures back.
    back.InsertAndCopySheets(1, 2, 1);
    back.SetActiveSheet(2);
    EXPECT_EQ(back.GetPicturesCount(0), 2);
    EXPECT_EQ(back.GetCellComment(11, 1), u"row four");
    ExpectSizesMatch(back);
    back.DeleteSheet(1);
    back.SetActiveSheet(1);
    ExpectSizesMatch(back);
    // A deleted picture and a cleared comment are gone after a reload.
    back.DeleteImage(0);
    // Setting an empty text is how a comment is removed, and reading a cell without one gives an
    // empty text again.
    back.SetCellComment(4, 1, u"", TImageProperties());
    const fs::path xls = Dir / "rows.xls";
    WriteFile(xls, back.SaveToBytes());
    TXLSFile again;
    again.OpenFile(xls.string());
    EXPECT_EQ(again.GetPicturesCount(0), 1);
    EXPECT_EQ(again.GetPicturesCount(10), 1);
    EXPECT_EQ(again.GetCellComment(4, 1), u"");
    // One picture is left, so 0 is the only valid index and 1 has to raise.
    EXPECT_THROW(again.DeleteImage(1), EExcelException);

    EXPECT_EQ(Python(XlrdNotes, xls.string()), "note 10 0 row four\n");
    const std::string lo = Python(LoDrawing, LibreOffice(xls, "xlsx").string());
    EXPECT_THAT(lo, ::testing::HasSubstr("rows [9]")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("refs ['A11']")) << lo;
}

TEST_F(EscherOutside, WorkbookWrittenByLibreOfficeKeepsItsPictureAndCommentThroughARowInsert) {
    // Ours to xlsx and back to xls by LibreOffice: the drawing records are
    // LibreOffice's own.
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::string("foreign")));
    f.SetCellValue(8, 3, Variant(std::string("below")));
    f.AddImage(SamplePng(), xli_Png, Cells(2, 2, 6, 4, u"checker.png"), at_MoveAndResize);
    f.SetCellComment(2, 1, u"kept by LibreOffice", Cells(2, 2, 5, 4));
    const fs::path ours = Dir / "ours.xls";
    WriteFile(ours, f.SaveToBytes());
    const fs::path xlsx = LibreOffice(ours, "xlsx");
    // The file converted back is again called ours.xls, so a folder of its own keeps it from
    // overwriting the workbook it came from.
    const fs::path sub = Dir / "lo";
    fs::create_directories(sub);
    // The helper of the fixture writes into Dir, so the command is spelled out here with the other
    // output folder and the same profile.
    RunWithErrors(Soffice() + " -env:UserInstallation=file://" + (Dir / "lo-profile").string() +
                  " --headless --convert-to xls --outdir " + sub.string() + " " + xlsx.string());
    const fs::path foreign = sub / "ours.xls";
    ASSERT_TRUE(fs::exists(foreign));

    TXLSFile g;
    g.OpenFile(foreign.string());
    ASSERT_EQ(g.GetPicturesCount(0), 1);
    EXPECT_EQ(g.GetCellComment(2, 1), u"kept by LibreOffice");
    // Copies the empty row 30 to the top, which moves everything down by one: the picture from row
    // 2 to 3, the comment from A2 to A3.
    g.InsertAndCopyRows(30, 30, 1, 1, false);
    EXPECT_EQ(g.GetPicturesCount(3), 1);
    EXPECT_EQ(g.GetCellComment(3, 1), u"kept by LibreOffice");
    ExpectSizesMatch(g);
    const fs::path xls = Dir / "moved.xls";
    WriteFile(xls, g.SaveToBytes());

    EXPECT_EQ(Python(XlrdNotes, xls.string()), "note 2 0 kept by LibreOffice\n");
    const std::string lo = Python(LoDrawing, LibreOffice(xls, "xlsx").string());
    EXPECT_THAT(lo, ::testing::HasSubstr("rows [2]")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("media 1")) << lo;
    EXPECT_THAT(lo, ::testing::HasSubstr("refs ['A3']")) << lo;
    TXLSFile back;
    back.OpenFile(xls.string());
    TXlsImgTypes t = xli_Unknown;
    TPictureAnchor a;
    TMemoryStream out;
    back.GetPicture(3, 0, &out, t, a);
    // The bytes have passed through two conversions by LibreOffice and two saves of ours, and
    // still have to equal a freshly built picture.
    EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().end()), SamplePng());
}

TEST_F(EscherOutside, EmbeddedChartSubstreamSurvivesLoadRowInsertAndSave) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::string("chart")));
    f.AddImage(SampleJpeg, xli_Jpeg, Cells(2, 2, 6, 4), at_MoveAndResize);
    // The picture's object becomes a chart object with its own substream
    // (BOF of a chart, one UNITS record, EOF) behind it.
    const Bytes chart = [] {
        Bytes c = testxls::Rec(BOFId, {0x00, 0x06, 0x20, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        for (const Bytes& r : {testxls::Rec(0x1001, {0, 0}), testxls::Rec(xlr_EOF, {})})
            c.insert(c.end(), r.begin(), r.end());
        return c;
    }();
    Bytes out;
    std::vector<std::size_t> boundSheets, bofs;
    for (const auto& r : testxls::SplitRecords(WorkbookStream(f.SaveToBytes()))) {
        // Only records of the saved workbook pass through here. The BOF of the chart is appended
        // as raw bytes below and is not collected, so bofs[1] stays the start of the sheet.
        if (r.Id == BOFId) bofs.push_back(out.size());
        if (r.Id == 0x0085) boundSheets.push_back(out.size());
        Bytes data = r.Data;
        // Byte 4 of the OBJ data is the object type, behind the id and length of its first part.
        // Changing it in place leaves the record's length as it was.
        if (r.Id == xlr_OBJ) data[4] = ObjTypeChart;
        const Bytes one = testxls::Rec(r.Id, data);
        out.insert(out.end(), one.begin(), one.end());
        // The substream has to stand directly behind its object record, which is how the two
        // belong together.
        if (r.Id == xlr_OBJ) out.insert(out.end(), chart.begin(), chart.end());
    }
    ASSERT_EQ(boundSheets.size(), 1u);
    SetCardinal(out.data(), boundSheets[0] + 4, static_cast<std::uint32_t>(bofs[1]));
    // A second save supplies the container; its Workbook stream is then replaced by the records
    // assembled in out.
    TOle2MemoryStream src(f.SaveToBytes()), dest;
    {
        TOle2File ole(src);
        ole.PrepareForWrite(dest, u"Workbook", {});
        ole.WriteRawMem(out.data(), out.size());
        ole.Close();
    }

    TXLSFile g;
    g.LoadFromBytes(dest.TakeBytes());
    // Loaded and saved unchanged, the stream is as it was.
    // (The streams differ only in the zero padding after the last record.)
    const auto unpadded = [](Bytes b) {
        while (!b.empty() && b.back() == 0) b.pop_back();
        return b;
    };
    // An EOF record ends in zero length bytes, which the helper strips as well. Both sides lose
    // them alike, so the comparison still holds.
    EXPECT_EQ(unpadded(WorkbookStream(g.SaveToBytes())), unpadded(out));
    g.InsertAndCopyRows(10, 10, 1, 1, false);
    ExpectSizesMatch(g);
    const Bytes saved = WorkbookStream(g.SaveToBytes());
    // Finding the whole run of bytes shows that the substream stayed in one piece and that the row
    // insert changed nothing inside it.
    EXPECT_NE(std::search(saved.begin(), saved.end(), chart.begin(), chart.end()), saved.end());
    TXLSFile back;
    back.LoadFromBytes(g.SaveToBytes());
    // The object still counts as a picture after its type was changed, and it has moved from row 2
    // to row 3 along with the cell text, now in A2.
    EXPECT_EQ(back.GetPicturesCount(3), 1);
    EXPECT_EQ(back.GetCellValue(2, 1).AsString(), "chart");
}

}  // namespace
}  // namespace qor
