// Date and time formats as LibreOffice shows them: a saved workbook with
// one format a row and the same times in every row, converted once to CSV
// and compared with what the engine shows for each cell.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/NumberFormat.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

// Adds the time to the serial of 4 March 2026 as a fraction of a day: 12:07:00 is (12 * 3600 + 7 *
// 60) / 86400, about 0.50486.
double At(int hour, int minute, double second) {
    return EncodeDate(2026, 3, 4) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Starts with one empty field and opens another at each comma outside quotes, so three such commas
// give four fields even when some are empty. Quotes only switch the state and are dropped, which
// also loses a doubled quote inside a field.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> r(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            r.emplace_back();
        else if (c != '\r')
            r.back() += c;
    }
    return r;
}

TEST(NumberFormatOutside, LibreOfficeShowsDatesAndTimesAlike) {
    // The four times cover both halves of the 12-hour clock and its two 12s; the .25 and .96
    // seconds bring in rounding of fractions.
    const double times[] = {At(13, 5, 9.25), At(0, 5, 9), At(12, 7, 0), At(9, 7, 3.96)};
    const char16_t* formats[] = {
        u"D-MMM-YY",
        u"d-mmm-yy",
        u"dd/mm/yyyy",
        u"d/m/yy",
        u"DDD DD MMMM YYYY",
        u"dddd",
        u"mmm",
        u"mmmmm",
        u"MMMMM-YY",
        u"yy",
        u"yyyy",
        u"h:mm AM/PM",
        u"h:mm am/pm",
        u"h:mm:ss a/p",
        u"hh:mm:ss a/p",
        u"h AM/PM",
        u"AM/PM hh:mm",
        u"h",
        u"hh",
        u"H:MM",
        u"HH:MM:SS",
        u"h:m:s",
        u"mm:ss",
        u"m:ss",
        u"MM:SS",
        u"h:mm:ss.0",
        u"hh:mm:ss.00",
        u"mm:ss.000",
        u"ss.0",
        u"d/m/yy h:mm AM/PM",
        u"yyyy-mm-dd hh:mm:ss",
    };
    TXLSFile f;
    f.NewFile(1);
    std::int32_t row = 0;
    for (const char16_t* format : formats) {
        ++row;
        // The workbook's first format serves as the base, so the rows differ in their number
        // format alone.
        TBrvFormat fmt = f.GetFormatList(0);
        fmt.Format = format;
        const std::int32_t xf = f.AddFormat(fmt);
        std::int32_t col = 0;
        for (double t : times) {
            TXlsCellValue v;
            v.Value = Variant::FromDate(t);
            v.XF = xf;
            f.SetCellValueX(row, ++col, v);
        }
    }
    const test::ScratchFolder dir("qor-numfmt-lo");
    const Bytes saved = f.SaveToBytes();
    const std::string xls = dir.Write("times.xls", std::string(saved.begin(), saved.end()));
    // A profile inside the scratch folder keeps this run apart from the user's own LibreOffice. 44
    // and 34 are the character codes of the comma and the double quote, which CsvFields relies on.
    test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + dir.File("profile") +
                        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " + dir.Path() +
                        " " + xls);
    std::istringstream lines(dir.Read("times.csv"));
    std::string line;
    row = 0;
    for (const char16_t* format : formats) {
        ++row;
        SCOPED_TRACE(Utf16ToUtf8(format));
        // The CSV has to keep the order in which the rows were written. Both assertions end the
        // test on a missing line or a wrong field count, before shown[i] could read past the end.
        ASSERT_TRUE(std::getline(lines, line));
        const std::vector<std::string> shown = CsvFields(line);
        ASSERT_EQ(shown.size(), std::size(times));
        for (std::size_t i = 0; i < std::size(times); ++i) {
            std::uint32_t colour = 0;
            EXPECT_EQ(Utf16ToUtf8(
                          FormatValueText(Variant::FromDate(times[i]), format, false, colour, DefaultFormatSettings())),
                      shown[i]);
        }
    }
}

}  // namespace
}  // namespace qor
