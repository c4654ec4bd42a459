// Comment boxes placed through the file interface while the rows above them
// change between one note and the next: the sheet keeps the sums of its row
// heights from note to note, and every row edit must reach them. The boxes
// are read back from the saved file, which xlrd opens too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/drawings/DrawingRecords.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {
// Apart from the other files of the unity build.
namespace file_note_boxes {

// Rows of a sheet are 255 twips high until set; 765 is three of them.
constexpr std::int32_t ThreeRows = 3 * 255;

struct TBoxRows {
    std::int32_t Top = -1;
    std::int32_t Bottom = -1;
    bool operator==(const TBoxRows&) const = default;
};

void PrintTo(const TBoxRows& b, std::ostream* os) { *os << "rows " << b.Top << ".." << b.Bottom; }

// The 0-based first and last rows of the box of the note at a 1-based cell,
// as the file read back holds it; each box must start and end on a row's
// top edge.
TBoxRows BoxOf(TXLSFile& f, std::int32_t Row, std::int32_t Col) {
    TWorkSheet* s = f.GetTWorkbook()->Sheets()[0]->AsWorkSheet();
    TNoteRecord* note = s->Notes().Note(Row - 1, Col - 1);
    if (!note || !note->Dwg()) return {};
    const TClientAnchor a = static_cast<TEscherSpContainerRecord*>(note->Dwg()->FindRoot())->ClientAnchor->GetAnchor();
    EXPECT_EQ(a.Dy1, 0);
    EXPECT_EQ(a.Dy2, 0);
    return {a.Row1, a.Row2};
}

TEST(XlsNoteBoxes, BoxesAddedBetweenRowEditsKeepTheirPlaces) {
    // Note A at row 20 (its box on rows 18..22, 0-based), then an edit of
    // the rows above it, then note B at row 40 (box on rows 38..42), and last
    // row 2 made three rows high. Boxes keep their place on the page when
    // rows above them change size, so B, placed after the edit, always ends
    // two rows up; A follows every size change since it was placed.
    struct TCase {
        const char* Name;
        std::function<void(TXLSFile&)> Before;  // ahead of note A
        std::function<void(TXLSFile&)> Edit;    // between A and B
        std::int32_t RowOfA;                    // note A's row after the edit
        TBoxRows BoxOfA;
    };
    const auto none = [](TXLSFile&) {};
    const auto tallRow3 = [](TXLSFile& f) { f.SetRowHeight(3, ThreeRows); };
    const std::vector<TCase> cases = {
        {"row 3 made taller", none, tallRow3, 20, {14, 18}},
        {"row 3 hidden", none, [](TXLSFile& f) { f.SetRowHidden(3, true); }, 20, {17, 21}},
        {"a tall row 3 deleted", tallRow3, [](TXLSFile& f) { f.DeleteRows(3, 1); }, 19, {18, 22}},
        {"a tall row 3 copied to row 5",
         tallRow3,
         [](TXLSFile& f) { f.InsertAndCopyRows(3, 3, 5, 1, false); },
         21,
         {14, 18}},
        {"nothing", none, none, 20, {16, 20}},
    };
    test::ScratchFolder dir("qor-note-boxes");
    std::string files;
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TXLSFile f;
        f.NewFile(1);
        c.Before(f);
        f.SetCellComment(20, 1, u"A", TImageProperties());
        c.Edit(f);
        f.SetCellComment(40, 1, u"B", TImageProperties());
        f.SetRowHeight(2, ThreeRows);

        auto back = testxls::Reopen(f);
        EXPECT_EQ(back->GetCellComment(c.RowOfA, 1), u"A");
        EXPECT_EQ(BoxOf(*back, c.RowOfA, 1), c.BoxOfA);
        EXPECT_EQ(BoxOf(*back, 40, 1), (TBoxRows{36, 40}));
        const std::vector<std::uint8_t> bytes = back->SaveToBytes();
        files += " " + dir.Write(std::to_string(++n) + ".xls", std::string(bytes.begin(), bytes.end()));
    }
    const std::string out = test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, xlrd\nfor p in sys.argv[1:]:\n"
        " s = xlrd.open_workbook(p, formatting_info=True).sheet_by_index(0)\n"
        " print(' '.join('%d:%s' % (r, n.text) for (r, c), n in sorted(s.cell_note_map.items())))\"" +
        files);
    std::string expected;
    for (const TCase& c : cases) expected += std::to_string(c.RowOfA - 1) + ":A 39:B\n";
    EXPECT_EQ(out, expected);
}

}  // namespace file_note_boxes
}  // namespace
}  // namespace qor
