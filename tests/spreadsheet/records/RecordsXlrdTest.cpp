// The record layer's output read by an independent reader: a workbook stream
// built from our records (globals and one sheet) is handed to python3-xlrd,
// which reads BIFF8 streams without their compound-document wrapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/Formats.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/RecordString.h"
#include "spreadsheet/records/SharedStrings.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"
#include "tests/testenv/Command.h"

namespace qor::testxls {
namespace {

// Runs the script on the file and returns what it printed. Stderr is merged into stdout, so a
// Python traceback ends up in the returned text and shows in the failed comparison.
std::string RunPython(const std::string& script, const std::string& file) {
    const std::string scriptPath = test::RunFolder().string() + "/xls2_xlrd_check.py";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before the interpreter opens it.
    std::ofstream(scriptPath) << script;
    const std::string cmd = "/usr/bin/python3 " + scriptPath + " " + file + " 2>&1";
    return test::RunCommand(cmd);
}

// Sixteen bytes of BOF data. Only the second word, the section type, differs between the globals
// and the sheet.
Bytes BOF(std::uint16_t type) { return Cat({Le16(0x0600), Le16(type), Le16(0x0DBB), Le16(0x07CC), Le32(0), Le32(6)}); }

// Writes a whole record list and checks its reported size on the way.
void Save(const TBaseRecordList& list, TXlsStream& s) { list.SaveToStream(s); }

// Builds the formats first, because cells refer to them by XF index, then the cells, then writes
// both sections into one stream. That stream is checked twice: by loading and saving it again with
// the engine's loader, and by comparing what xlrd prints with a fixed text.
TEST(XlsRecordsXlrd, IndependentReaderSeesOurRecords) {
    TSST sst;
    TFontRecordList fonts;
    TFormatRecordList formats;
    TXFRecordList xfs;

    TBrvFont arial;
    arial.Name = u"Arial";
    arial.Size20 = 200;
    arial.ColorIndex = 0x7FFF - ColorIndexOffset;  // the automatic colour
    for (int i = 0; i < 4; ++i) {
        // Sizes 200, 220, 240 and 260 make the four fonts distinct, so they take four places in
        // the list.
        arial.Size20 = 200 + 20 * i;
        fonts.AddFont(arial);
    }
    TBrvFont bold = arial;
    bold.Name = u"Times \u00c9";
    bold.Size20 = 280;
    bold.ColorIndex = 3;  // red
    bold.Style = {TBrvFontStyle::flsBold, TBrvFontStyle::flsItalic};
    const std::int32_t boldIndex = fonts.AddFont(bold);
    // BIFF font numbering leaves out index 4: the first four fonts are 0 to 3 and the fifth is 5.
    // The rich text below uses this number.
    ASSERT_EQ(boldIndex, 5);

    TBrvFormat general;
    general.Font = arial;
    // The loop left arial at 260, so the size is set back to that of font 0.
    general.Font.Size20 = 200;
    // Sixteen equal formats must take up XF 0 to 15, since the cells below name 15, 16 and 17 as
    // literal numbers.
    for (int i = 0; i < 16; ++i)
        xfs.Add(TXFRecord::CreateFromFormat(general, fonts, formats));  // style and default formats
    TBrvFormat money = general;
    money.Format = u"#,##0.000 \"\u20AC\"";
    money.Font = bold;
    money.Borders.Bottom = {TBrvBorderStyle::fbs_Double, 4};
    // Pattern and colours are numbered differently in the file: pattern 2 is read back as 1 and
    // colour 6 as 13, just as border colour 4 becomes 11 and font colour 3 becomes 10.
    money.FillPattern = {2, 6, 1};
    xfs.Add(TXFRecord::CreateFromFormat(money, fonts, formats));  // XF 16
    TBrvFormat date = general;
    date.Format = u"dd/mm/YYYY";
    xfs.Add(TXFRecord::CreateFromFormat(date, fonts, formats));  // XF 17
    ASSERT_EQ(formats.Count(), 1u);                              // the euro format; the date is built-in format 14 here

    auto palette = TPaletteRecord::CreateStandard();
    // The low byte is red, so 0x56, 0x34, 0x12 appear as (86, 52, 18) in the expected palette
    // line.
    palette->SetColor(3, 0x00123456);  // colour number 4 / index 11 becomes #563412

    // The sheet's rows.
    TCellRecordList row0, row1, row2;
    std::vector<std::unique_ptr<TLabelSSTRecord>> texts;
    double numbers[] = {1, 0.5, 0.01, 123.45, 1234567, 1e9, 0.1, 26577.100000000002};
    for (std::uint16_t c = 0; c < 8; ++c) {
        std::uint32_t rk;
        // The XF tells which record was chosen: 15 for RK, 16 for NUMBER. 0.01 and 123.45 fit RK
        // as whole numbers divided by 100, while 1e9 and 26577.100000000002 would lose bits and so
        // need a full double.
        if (EncodeRK(numbers[c], rk)) {
            auto r = TRKRecord::CreateFromData(0, c, 15);
            r->SetAsNumber(numbers[c]);
            row0.Add(std::move(r));
        } else {
            auto r = TNumberRecord::CreateFromData(0, c, 16);
            r->SetAsNumber(numbers[c]);
            row0.Add(std::move(r));
        }
    }
    // 9000 + 1 + 3 = 9004 characters, more than one record can hold, so the string has to run on
    // into CONTINUE records. The Cyrillic letter near its end does not fit in one byte.
    const std::u16string longText = std::u16string(9000, u'L') + u"\u0416end";
    const std::u16string strings[] = {u"plain", u"Gr\u00fc\u00dfe \u03b1\u03b2\u03b3", longText, u"\u6F22\u5B57",
                                      u"plain"};
    for (std::uint16_t c = 0; c < 5; ++c) {
        auto l = TLabelSSTRecord::CreateFromData(1, c, 15, &sst);
        l->SetAsString(strings[c]);
        row1.Add(std::unique_ptr<TCellRecord>(l.release()));
    }
    {
        auto rich = TLabelSSTRecord::CreateFromData(1, 5, 15, &sst);
        // Each run is a first character and a font: "rich " takes the bold font 5, and from
        // character 5 on the text uses font 0.
        rich->SetAsRichString({u"rich text", {{0, 5}, {5, 0}}});
        row1.Add(std::unique_ptr<TCellRecord>(rich.release()));
    }
    auto t = TBoolErrRecord::CreateFromData(2, 0, 15);
    t->SetValue(Variant(true));
    row2.Add(std::move(t));
    auto e = TBoolErrRecord::CreateFromData(2, 1, 15);
    // The error is given as text but stored as a code; xlrd reports it as 7.
    e->SetValue(Variant("#DIV/0!"));
    row2.Add(std::move(e));
    for (std::uint16_t c = 2; c < 5; ++c) row2.Add(TBlankRecord::CreateFromData(2, c, 16));
    // XF 17 has the date format, which is why xlrd reports this plain number as a date cell.
    auto d = TNumberRecord::CreateFromData(2, 5, 17);
    d->SetAsNumber(45000.5);
    row2.Add(std::move(d));
    sst.FixRefs();

    TRowRecordList rows;
    for (std::uint16_t r = 0; r < 3; ++r) {
        rows.AddRow(r);
        rows.EditRow(r).SetMinCol(0);
        // The end column is one past the last cell: row 0 fills columns 0 to 7, the others 0 to 5.
        rows.EditRow(r).SetMaxCol(r == 0 ? 8 : 6);
    }
    rows.SetRowHeight(1, 600);

    // Globals, with the sheet offset worked out from the sizes before writing.
    TBaseRecordList head;
    head.Add(std::make_unique<TBOFRecord>(0x0809, BOF(xlb_Globals)));
    head.Add(std::make_unique<TBaseRecord>(0x0042, Le16(1200)));  // CODEPAGE: UTF-16
    auto window = std::make_unique<TWindow1Record>(
        0x003D, Cat({Le16(0), Le16(0), Le16(0x4000), Le16(0x3000), Le16(0x38), Le16(0), Le16(0), Le16(1), Le16(600)}));
    head.Add(std::move(window));
    head.Add(std::make_unique<T1904Record>(0x0022, Le16(0)));
    const TExcelString sheetName(1, u"Data \u00e9", false);
    const Bytes sheetNameBytes = sheetName.ToBytes();
    // Header 4, stream offset 4, flags 2, then the name; this must agree with the record written
    // below.
    const std::int64_t boundSheetSize = 4 + 6 + static_cast<std::int64_t>(sheetNameBytes.size());
    // The sheet's entry in the globals holds the absolute position of the sheet's BOF, so that
    // position is needed before anything is written. Everything saved ahead of the sheet has to be
    // in this sum; the last 4 is the EOF record, a header without data.
    const std::int64_t sheetOffset = head.TotalSize() + fonts.TotalSize() + formats.TotalSize() + xfs.TotalSize() +
                                     palette->TotalSize() + boundSheetSize + sst.TotalSize() + 4;

    TXlsMemoryStream s;
    Save(head, s);
    Save(fonts, s);
    Save(formats, s);
    Save(xfs, s);
    palette->SaveToStream(s);
    TBaseRecord(0x0085, Cat({Le32(static_cast<std::uint32_t>(sheetOffset)), Le16(0), sheetNameBytes})).SaveToStream(s);
    sst.SaveToStream(s);
    TEOFRecord(0x000A, {}).SaveToStream(s);
    // Fails if any of the sizes summed above differs from the bytes written, in which case the
    // stored offset would miss the sheet's BOF.
    ASSERT_EQ(s.Position(), sheetOffset);

    TBOFRecord(0x0809, BOF(xlb_Worksheet)).SaveToStream(s);
    // Row and column ends are exclusive: 3 and 8 stand for rows 0 to 2 and columns 0 to 7.
    TDimensionsRecord(0x0200, Cat({Le32(0), Le32(3), Le16(0), Le16(8), Le16(0)})).SaveToStream(s);
    const std::int64_t rowsAt = s.Position();
    for (std::int32_t r = 0; r < 3; ++r) rows.Row(r).SaveRangeToStream(s, 0, 255);
    ASSERT_EQ(s.Position() - rowsAt, rows.TotalRangeSize(FullCellRange, false));
    Save(row0, s);
    Save(row1, s);
    Save(row2, s);
    TEOFRecord(0x000A, {}).SaveToStream(s);

    // Our own loader reads the stream back record by record; written again,
    // every record is the same but the EXTSST, which only the string table
    // writes (anew, after itself).
    {
        // Two sections: globals and the sheet, each ending in EOF.
        std::vector<std::unique_ptr<TBaseRecord>> records;
        TXlsMemoryStream in(s.Bytes());
        TRecordHeader h;
        ReadRecordHeader(in, h);
        // LoadAll would stop at the first EOF, so the loop counts two. LoadRecord leaves the next
        // record's header in h, and the header is therefore read by hand only once.
        for (int eofs = 0; eofs < 2;) {
            records.push_back(LoadRecord(in, h));
            eofs += records.back()->Id() == 0x000A;
        }
        const Bytes again = SaveAll(records);
        // Cuts a stream at its record headers, using the length word at offset 2. CONTINUE records
        // become pieces of their own, so the comparison also covers where long data was split.
        auto split = [](const Bytes& b) {
            std::vector<Bytes> out;
            for (std::size_t p = 0; p + 4 <= b.size(); p += 4 + GetWord(b.data(), p + 2))
                out.emplace_back(b.begin() + p, b.begin() + p + 4 + GetWord(b.data(), p + 2));
            return out;
        };
        std::vector<Bytes> expected = split(s.Bytes());
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](const Bytes& r) { return GetWord(r.data(), 0) == 0x00FF; }),
                       expected.end());
        const std::vector<Bytes> actual = split(again);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(Hex(actual[i]), Hex(expected[i])) << "record " << i;
    }

    const std::string file = test::RunFolder().string() + "/xls2_records.xls";
    {
        // The inner scope closes the file before Python opens it.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(s.Bytes().data()), static_cast<std::streamsize>(s.Bytes().size()));
    }

    const std::string script = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = b.sheet_by_index(0)
print("sheet", sh.name, sh.nrows, sh.ncols)
for r in range(sh.nrows):
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        v = cell.value
        if isinstance(v, str) and len(v) > 40:
            v = "%s...%s(%d)" % (v[:3], v[-4:], len(v))
        print("cell", r, c, cell.ctype, repr(v), cell.xf_index)
print("rowheight", sh.rowinfo_map[1].height)
xf = b.xf_list[16]
f = b.font_list[xf.font_index]
print("font", f.name, f.height, f.weight, f.italic, f.colour_index)
print("format", b.format_map[xf.format_key].format_str)
print("border", xf.border.bottom_line_style, xf.border.bottom_colour_index)
print("fill", xf.background.fill_pattern, xf.background.pattern_colour_index)
print("date", b.format_map[b.xf_list[17].format_key].type == xlrd.formatting.FDT)
print("palette", b.colour_map[8], b.colour_map[11], b.colour_map[63])
print("runs", sh.rich_text_runlist_map.get((1, 5)))
)PY";
    const std::string out = RunPython(script, file);
    // Cell lines give row, column, xlrd's cell type, value and XF. The types are 0 empty, 1 text,
    // 2 number, 3 date, 4 boolean, 5 error and 6 blank; positions without a record, such as row 1
    // column 6, come out as type 0 with XF 15.
    const std::string expected =
        "sheet Data \u00e9 3 8\n"
        "cell 0 0 2 1.0 15\n"
        "cell 0 1 2 0.5 15\n"
        "cell 0 2 2 0.01 15\n"
        "cell 0 3 2 123.45 15\n"
        "cell 0 4 2 1234567.0 15\n"
        "cell 0 5 2 1000000000.0 16\n"
        "cell 0 6 2 0.1 15\n"
        "cell 0 7 2 26577.100000000002 16\n"
        "cell 1 0 1 'plain' 15\n"
        "cell 1 1 1 'Gr\u00fc\u00dfe \u03b1\u03b2\u03b3' 15\n"
        "cell 1 2 1 'LLL...\u0416end(9004)' 15\n"
        "cell 1 3 1 '\u6F22\u5B57' 15\n"
        "cell 1 4 1 'plain' 15\n"
        "cell 1 5 1 'rich text' 15\n"
        "cell 1 6 0 '' 15\n"
        "cell 1 7 0 '' 15\n"
        "cell 2 0 4 1 15\n"
        "cell 2 1 5 7 15\n"
        "cell 2 2 6 '' 16\n"
        "cell 2 3 6 '' 16\n"
        "cell 2 4 6 '' 16\n"
        "cell 2 5 3 45000.5 17\n"
        "cell 2 6 0 '' 15\n"
        "cell 2 7 0 '' 15\n"
        "rowheight 600\n"
        "font Times \u00c9 280 700 1 10\n"
        "format #,##0.000 \"\u20AC\"\n"
        "border 6 11\n"
        "fill 1 13\n"
        "date True\n"
        "palette (0, 0, 0) (86, 52, 18) (51, 51, 51)\n"
        "runs [(0, 5), (5, 0)]\n";
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace qor::testxls
