// The record layer on a real document: the empty workbook is read through
// the compound-document container with our record loader, written back
// through the container with the dropped records left out, and the result is
// opened by python3-xlrd and LibreOffice.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <typeinfo>

#include "platform/rtl/Resources.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/Formats.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/SharedStrings.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"
#include "tests/testenv/Command.h"

namespace qor::testxls {
namespace {

using test::RunCommand;
using test::Soffice;

// Globals and one sheet: records up to the second EOF.
std::vector<std::unique_ptr<TBaseRecord>> LoadSections(TXlsStream& s) {
    std::vector<std::unique_ptr<TBaseRecord>> records;
    TRecordHeader h;
    ReadRecordHeader(s, h);
    for (int eofs = 0; eofs < 2;) {
        records.push_back(LoadRecord(s, h));
        eofs += records.back()->Id() == xlr_EOF;
    }
    return records;
}

TEST(XlsRecordsOnTheTemplate, LoadSaveAndOpenElsewhere) {
    const std::string_view res = ResourceBytes("ZUDORORIDODAZEROZO");
    const Bytes tmpl(res.begin(), res.end());
    TOle2MemoryStream in(tmpl);
    TOle2File doc(in);
    doc.SelectStream(u"Workbook");
    const auto records = LoadSections(doc);

    std::map<std::string, int> classes;
    TFontRecordList fonts;
    TFormatRecordList formats;
    std::vector<const TXFRecord*> xfs;
    for (const auto& r : records) {
        const TBaseRecord& record = *r;
        classes[typeid(record).name()]++;
        if (auto* f = dynamic_cast<TFontRecord*>(r.get()))
            fonts.Add(std::unique_ptr<TFontRecord>(static_cast<TFontRecord*>(TBaseRecord::CopyTo(f).release())));
        if (auto* f = dynamic_cast<TFormatRecord*>(r.get()))
            formats.Add(std::unique_ptr<TFormatRecord>(static_cast<TFormatRecord*>(TBaseRecord::CopyTo(f).release())));
        if (auto* x = dynamic_cast<TXFRecord*>(r.get())) xfs.push_back(x);
    }
    EXPECT_EQ(classes[typeid(TBOFRecord).name()], 2);
    EXPECT_EQ(classes[typeid(TEOFRecord).name()], 2);
    EXPECT_EQ(classes[typeid(TXFRecord).name()], 21);
    EXPECT_EQ(classes[typeid(TSSTRecord).name()], 1);
    EXPECT_EQ(fonts.Count(), 4u);
    EXPECT_EQ(formats.Count(), 8u);
    // RECALCID, EXTSST and INDEX are read but never written.
    EXPECT_EQ(classes[typeid(TIgnoreRecord).name()], 3);

    // What our classes read from the template; xlrd must read the same.
    std::string ours;
    std::string formatIds;
    for (std::size_t i = 0; i < fonts.Count(); ++i) {
        const TBrvFont f = fonts[i]->BrvFont();
        ours += "font " + Utf16ToUtf8(f.Name) + " " + std::to_string(f.Size20) + "\n";
    }
    for (std::size_t i = 0; i < formats.Count(); ++i) {
        ours += "format " + std::to_string(formats[i]->FormatId()) + " " + Utf16ToUtf8(formats[i]->Value()) + "\n";
        formatIds += " " + std::to_string(formats[i]->FormatId());
    }
    for (const TXFRecord* x : xfs) {
        const TBrvFormat f = x->BrvFormat(fonts, formats);
        ours += "xf " + std::to_string(x->FontIndex()) + " " + std::to_string(x->FormatIndex()) + " " +
                std::to_string(static_cast<int>(f.HAlignment)) + " " + std::to_string(f.Locked) + "\n";
    }

    // Written back: every record as it was read, less the dropped ones.
    TXlsMemoryStream again;
    std::int64_t globalsSize = 0;
    bool inGlobals = true;
    Bytes expected;
    for (const auto& r : records) {
        const Bytes before = again.Bytes();
        r->SaveToStream(again);
        EXPECT_EQ(static_cast<std::int64_t>(again.Bytes().size() - before.size()), r->TotalSize());
        if (inGlobals) globalsSize += r->TotalSize();
        inGlobals = inGlobals && r->Id() != xlr_EOF;
    }
    const Bytes original = doc.ReadAll();
    std::vector<Bytes> want, got;
    for (std::size_t p = 0; p + 4 <= original.size() && !(GetWord(original.data(), p) == 0 && p > 0);
         p += 4 + GetWord(original.data(), p + 2)) {
        const std::uint16_t id = GetWord(original.data(), p);
        if (id != 0x01C1 && id != 0x00FF && id != 0x020B)
            want.emplace_back(original.begin() + p, original.begin() + p + 4 + GetWord(original.data(), p + 2));
    }
    const Bytes& written = again.Bytes();
    for (std::size_t p = 0; p + 4 <= written.size(); p += 4 + GetWord(written.data(), p + 2))
        got.emplace_back(written.begin() + p, written.begin() + p + 4 + GetWord(written.data(), p + 2));
    ASSERT_EQ(got.size(), want.size());
    // BOUNDSHEET carries the sheet's stream offset, which moved.
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (GetWord(got[i].data(), 0) != 0x0085) {
            EXPECT_EQ(Hex(got[i]), Hex(want[i])) << "record " << i;
        }
    }

    // A whole document: the container rewritten with our stream, the sheet
    // offset set to where the sheet now starts.
    TOle2MemoryStream in2(tmpl), out;
    {
        TOle2File writer(in2);
        writer.PrepareForWrite(out, u"Workbook");
        for (const auto& r : records) {
            if (r->Id() == 0x0085) {
                auto sheet = r->CopyTo();
                SetCardinal(sheet->Data(), 0, static_cast<std::uint32_t>(globalsSize));
                sheet->SaveToStream(writer);
            } else {
                r->SaveToStream(writer);
            }
        }
        EXPECT_EQ(writer.Position(), static_cast<std::int64_t>(written.size()));
        writer.Close();
    }
    const std::string file = test::RunFolder().string() + "/xls2_template_resaved.xls";
    WriteFile(file, out.Bytes());

    const std::string script = test::RunFolder().string() + "/xls2_template_check.py";
    std::ofstream(script) << R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for f in b.font_list:
    if f.name != 'Dummy Font':
        print("font", f.name, f.height)
for k in sys.argv[2:]:
    print("format", k, b.format_map[int(k)].format_str)
for x in b.xf_list:
    print("xf", x.font_index, x.format_key, x.alignment.hor_align, x.protection.cell_locked)
sh = b.sheet_by_index(0)
print("sheet", sh.name, sh.nrows)
)PY";
    EXPECT_EQ(RunCommand("/usr/bin/python3 " + script + " " + file + formatIds + " 2>&1"), ours + "sheet Sheet1 0\n");

    // LibreOffice opens it too (an empty sheet converts to an empty text).
    const std::string outDir = test::RunFolder().string() + "/xls2_template_csv";
    std::remove((outDir + "/xls2_template_resaved.csv").c_str());
    RunCommand("cd " + test::RunFolder().string() + " && HOME=" + outDir + " timeout 120 " + Soffice() +
               " -env:UserInstallation=file://" + outDir + "/profile --headless --convert-to csv --outdir " + outDir +
               " " + file + " 2>&1");
    std::ifstream csv(outDir + "/xls2_template_resaved.csv");
    EXPECT_TRUE(csv.good()) << "LibreOffice did not convert the file";
}

}  // namespace
}  // namespace qor::testxls
