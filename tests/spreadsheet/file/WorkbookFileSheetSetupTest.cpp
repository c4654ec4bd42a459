// Sheet settings through the file interface: page set-up, view, outline,
// panes and filter of the active sheet, written, saved and read back by our
// own reader; fitting rows and columns; pasting; names and workbook options.
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor {
namespace {

using testxls::Reopen;

// The workbook stream's records as (id, data) pairs.
std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> Records(const std::vector<std::uint8_t>& file) {
    // The helper opens its own compound document over the bytes, so callers pass a saved file and
    // the workbook that made it is not touched.
    TOle2MemoryStream mem(file);
    TOle2File ole(mem);
    ole.SelectStream(u"Workbook");
    const std::vector<std::uint8_t> s = ole.ReadAll();
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> out;
    // A record is a four-byte header, id then data size, followed by the data. The bound asks for
    // a whole header, so a rest of one to three bytes ends the walk.
    for (std::size_t p = 0; p + 4 <= s.size();) {
        const std::uint16_t id = GetWord(s.data(), p), size = GetWord(s.data(), p + 2);
        // Both words must be zero. An end record such as 0x000A also has size 0, but its id keeps
        // the walk going to the next section.
        if (id == 0 && size == 0) break;  // the stream's padding
        // The header is left out, so offsets into a pair's data start at 0: what stands at p + 8
        // in the stream is at offset 4 in the data.
        out.emplace_back(id, std::vector<std::uint8_t>(s.begin() + static_cast<std::ptrdiff_t>(p + 4),
                                                       s.begin() + static_cast<std::ptrdiff_t>(p + 4 + size)));
        p += 4 + size;
    }
    return out;
}

// Counts over the whole stream, workbook section and all sheets together. A count of 1 therefore
// speaks for one sheet only when the other sections hold no such record.
std::size_t CountRecords(const std::vector<std::uint8_t>& file, std::uint16_t id) {
    std::size_t n = 0;
    for (const auto& r : Records(file)) n += r.first == id;
    return n;
}

// The file with its workbook stream changed by edit.
std::vector<std::uint8_t> RewriteWorkbook(const std::vector<std::uint8_t>& file,
                                          const std::function<void(std::vector<std::uint8_t>&)>& edit) {
    // One pass reads the stream out, a second copies the document with the changed stream in its
    // place. The edit may change the length, but nothing here adjusts positions stored elsewhere
    // in the stream: an edit that adds or removes bytes must keep to the last sheet's section,
    // behind its start, or the stored offset of a later sheet no longer fits.
    TOle2MemoryStream mem(file);
    TOle2File ole(mem);
    ole.SelectStream(u"Workbook");
    std::vector<std::uint8_t> s = ole.ReadAll();
    edit(s);
    // A fresh source over the same bytes: the first document was opened for reading and has its
    // stream selected, while this one is the copy's starting point.
    TOle2MemoryStream src(file), out;
    TOle2File rewrite(src);
    rewrite.PrepareForWrite(out, u"Workbook", {});
    rewrite.WriteMem(s.data(), s.size());
    // Close has to come before the bytes are taken from out, since the document is still being
    // written until then.
    rewrite.Close();
    return out.TakeBytes();
}

// A two-sheet file whose second sheet's section is marked as a chart, so the
// reader keeps it as a sheet of another kind.
std::vector<std::uint8_t> FileWithChartSheet() {
    TXLSFile f;
    f.NewFile(2);
    f.SetActiveSheet(2);
    // A cell on the second sheet gives its section something of its own that the reader has to
    // carry along once the kind is changed.
    f.SetCellValue(1, 1, Variant(7.0));
    // The patch overwrites one word in place, so the stream keeps its length and the sheet offsets
    // stay right.
    return RewriteWorkbook(f.SaveToBytes(), [](std::vector<std::uint8_t>& s) {
        // Counts section starts: the first 0x0809 opens the workbook section, the second Sheet1,
        // the third Sheet2. The kind of section is the second word of the data, hence p + 6: four
        // header bytes and two for the word before it.
        int bofs = 0;
        for (std::size_t p = 0; p + 4 <= s.size(); p += 4 + GetWord(s.data(), p + 2))
            if (GetWord(s.data(), p) == 0x0809 && ++bofs == 3) SetWord(s.data(), p + 6, 0x0020);
    });
}

TEST(XLSFileSheetSetup, NewSheetReadsItsDefaults) {
    TXLSFile f;
    f.NewFile(1);
    EXPECT_EQ(f.PageHeader(), u"");
    EXPECT_EQ(f.PageFooter(), u"");
    EXPECT_TRUE(f.ShowGridLines());
    EXPECT_TRUE(f.ShowGridHeaders());
    EXPECT_EQ(f.SheetZoom(), 100);
    const TXlsMargins m = f.Margins();
    EXPECT_DOUBLE_EQ(m.Left, DefaultSideMargin);
    EXPECT_DOUBLE_EQ(m.Right, DefaultSideMargin);
    EXPECT_DOUBLE_EQ(m.Top, DefaultTopBottomMargin);
    EXPECT_DOUBLE_EQ(m.Bottom, DefaultTopBottomMargin);
    EXPECT_EQ(f.PrintCopies(), 1);
    EXPECT_TRUE(f.PrinterDriverSettings().Data.empty());
    EXPECT_FALSE(f.PrintToFit());
    EXPECT_FALSE(f.PrintHCentered());
    EXPECT_TRUE(f.OutlineSummaryRowsBelowDetail());
    EXPECT_TRUE(f.OutlineSummaryColsRightOfDetail());
    // Neither value is a possible answer, so the checks below fail if the getter leaves its
    // arguments alone.
    std::int32_t r = -5, c = -5;
    f.GetFrozenPanes(r, c);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 1);
    // "No panes" reads differently in the two getters: frozen panes give the first scrolling cell,
    // 1 and 1, while a split gives its distances, 0 and 0.
    f.GetSplitWindow(r, c);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(f.HasAutoFilter());
    // Without a filter the range is -1 on all four sides, which no real range can be, as rows and
    // columns count from 1.
    const TXlsCellRange none = f.GetAutoFilterRange();
    EXPECT_EQ(none.Left, -1);
    EXPECT_EQ(none.Top, -1);
    EXPECT_EQ(none.Right, -1);
    EXPECT_EQ(none.Bottom, -1);
}

TEST(XLSFileSheetSetup, PageSetupAndViewReadBack) {
    TXLSFile f;
    f.NewFile(2);
    // The settings go to the active sheet. Using the second one lets the end of the test show that
    // the first was not changed along with it.
    f.SetActiveSheet(2);
    // Greek and Chinese letters do not fit one byte per character, so the header has to survive as
    // wide text, with its & codes untouched.
    f.SetPageHeader(u"&LLeft &CΚέντρο 中 &R&P of &N");
    f.SetPageFooter(u"&CFooter");
    f.SetShowGridLines(false);
    f.SetShowGridHeaders(false);
    f.SetPrintGridLines(true);
    f.SetSheetZoom(150);
    // The order is left, top, right, bottom, header, footer, as the checks below show. Six
    // different values make any two swapped fields visible.
    f.SetMargins(TXlsMargins{0.5, 1.25, 0.75, 1.5, 0.3, 0.4});
    f.SetPrintNumberOfHorizontalPages(2);
    f.SetPrintNumberOfVerticalPages(3);
    // The scale is set as well as the page counts and the fit switch. All of them must read back,
    // so switching to fit does not wipe the scale.
    f.SetPrintScale(85);
    f.SetPrintToFit(true);
    f.SetPrintHCentered(true);
    f.SetPrintVCentered(true);
    f.SetPrintCopies(4);
    f.SetPrintPaperSize(9);
    f.SetPrintXResolution(300);
    f.SetPrintYResolution(150);
    f.SetOutlineSummaryRowsBelowDetail(false);
    f.SetOutlineSummaryColsRightOfDetail(false);
    f.SetOutlineAutomaticStyles(true);
    // Saved twice: the sizes placed by the first pass hold for the second.
    auto once = Reopen(f);
    // The sheet is chosen again after each reading, so the checks do not depend on which sheet a
    // freshly loaded workbook makes active.
    once->SetActiveSheet(2);
    auto g = Reopen(*once);
    g->SetActiveSheet(2);
    EXPECT_EQ(g->PageHeader(), u"&LLeft &CΚέντρο 中 &R&P of &N");
    EXPECT_EQ(g->PageFooter(), u"&CFooter");
    EXPECT_FALSE(g->ShowGridLines());
    EXPECT_FALSE(g->ShowGridHeaders());
    EXPECT_TRUE(g->PrintGridLines());
    EXPECT_EQ(g->SheetZoom(), 150);
    const TXlsMargins m = g->Margins();
    EXPECT_DOUBLE_EQ(m.Left, 0.5);
    EXPECT_DOUBLE_EQ(m.Top, 1.25);
    EXPECT_DOUBLE_EQ(m.Right, 0.75);
    EXPECT_DOUBLE_EQ(m.Bottom, 1.5);
    EXPECT_DOUBLE_EQ(m.Header, 0.3);
    EXPECT_DOUBLE_EQ(m.Footer, 0.4);
    EXPECT_EQ(g->PrintNumberOfHorizontalPages(), 2);
    EXPECT_EQ(g->PrintNumberOfVerticalPages(), 3);
    EXPECT_EQ(g->PrintScale(), 85);
    EXPECT_TRUE(g->PrintToFit());
    EXPECT_TRUE(g->PrintHCentered());
    EXPECT_TRUE(g->PrintVCentered());
    EXPECT_EQ(g->PrintCopies(), 4);
    EXPECT_EQ(g->PrintPaperSize(), 9);
    EXPECT_EQ(g->PrintXResolution(), 300);
    EXPECT_EQ(g->PrintYResolution(), 150);
    EXPECT_FALSE(g->OutlineSummaryRowsBelowDetail());
    EXPECT_FALSE(g->OutlineSummaryColsRightOfDetail());
    EXPECT_TRUE(g->OutlineAutomaticStyles());
    // The first sheet kept its own settings.
    g->SetActiveSheet(1);
    EXPECT_EQ(g->PageHeader(), u"");
    EXPECT_TRUE(g->ShowGridHeaders());
    EXPECT_EQ(g->SheetZoom(), 100);
    EXPECT_FALSE(g->PrintToFit());
}

// A setter called again must find the record it made before and change it there. One that added a
// record on each call would leave three after the loop.
TEST(XLSFileSheetSetup, SettingsAddTheirRecordsOnce) {
    TXLSFile f;
    f.NewFile(1);
    for (int i = 0; i < 3; ++i) {
        f.SetMargins(TXlsMargins{1, 1, 1, 1, 0, 0});
        f.SetSheetZoom(120);
        f.FreezePanes(2, 2);
        f.SetAutoFilter(1, 1, 2);
        // Each call also brings the gutter record up to date, which is why 0x0080 is among the ids
        // counted below.
        f.SetRowOutlineLevel(2, 3, 1);
    }
    const std::vector<std::uint8_t> file = f.SaveToBytes();
    struct Case {
        std::uint16_t Id;
        std::size_t Count;
    };
    // With a single sheet the count over the whole stream is the count for that sheet.
    for (const Case& c : {Case{0x0026, 1}, Case{0x0027, 1}, Case{0x0028, 1}, Case{0x0029, 1}, Case{0x00A0, 1},
                          Case{0x0041, 1}, Case{0x009D, 1}, Case{0x0080, 1}})
        EXPECT_EQ(CountRecords(file, c.Id), c.Count) << std::hex << c.Id;
    // The margins sit behind the centring records and before the page set-up.
    std::vector<std::uint16_t> order;
    for (const auto& r : Records(file))
        if (r.first == 0x0084 || (r.first >= 0x0026 && r.first <= 0x0029) || r.first == 0x00A1)
            order.push_back(r.first);
    // Comparing the whole list checks place and number at once: a doubled or missing margin record
    // changes its length, a misplaced one its order.
    EXPECT_EQ(order, (std::vector<std::uint16_t>{0x0084, 0x0026, 0x0027, 0x0028, 0x0029, 0x00A1}));
    // The filter's record comes before the default column width; zoom and
    // pane follow the window record, in that order.
    order.clear();
    for (const auto& r : Records(file))
        if (r.first == 0x009D || r.first == 0x0055 || r.first == 0x023E || r.first == 0x00A0 || r.first == 0x0041 ||
            r.first == 0x001D)
            order.push_back(r.first);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{0x009D, 0x0055, 0x023E, 0x00A0, 0x0041, 0x001D}));
}

TEST(XLSFileSheetSetup, ValuesAtTheEdges) {
    TXLSFile f;
    f.NewFile(1);
    // The zoom is kept within 10..400.
    for (auto [in, out] : std::vector<std::pair<int, int>>{{5, 10}, {10, 10}, {400, 400}, {1000, 400}}) {
        // Out-of-range zooms are not refused but moved to the nearer limit: 5 is stored as 10 and
        // 1000 as 400. Reading a reopened file shows the value that was written, not just the one
        // held in memory.
        f.SetSheetZoom(in);
        EXPECT_EQ(Reopen(f)->SheetZoom(), out) << in;
    }
    // The printer's 16-bit fields refuse what they cannot hold, naming the
    // property.
    struct Case {
        const char* Name;
        std::function<void(std::int32_t)> Set;
    };
    // The setters are held as functions so that one loop can try them all; they refer to f, which
    // must live as long as the table.
    const Case cases[] = {
        {"PrintScale", [&](std::int32_t v) { f.SetPrintScale(v); }},
        {"PrintCopies", [&](std::int32_t v) { f.SetPrintCopies(v); }},
        {"PrintPaperSize", [&](std::int32_t v) { f.SetPrintPaperSize(v); }},
        {"PrintXResolution", [&](std::int32_t v) { f.SetPrintXResolution(v); }},
        {"PrintYResolution", [&](std::int32_t v) { f.SetPrintYResolution(v); }},
    };
    for (const Case& c : cases) {
        // The nearest values outside 0 to 65535 on either side.
        for (std::int32_t bad : {-1, 65536}) {
            try {
                c.Set(bad);
                // Reached only when the setter did not throw. Without this line a setter that
                // accepts the bad value would pass the test.
                ADD_FAILURE() << c.Name << " took " << bad;
            } catch (const EExcelException& e) {
                EXPECT_EQ(e.Message(), FormatMessage(ErrIndexOutBounds, bad, c.Name, 0, 65535));
            }
        }
        // The upper limit itself is accepted. It has all 16 bits set, so it must be read as
        // unsigned: the check behind the loop expects 65535 and not -1.
        c.Set(65535);
    }
    EXPECT_EQ(f.PrintCopies(), 65535);
    // Headers hold at most 255 characters; a longer one changes nothing.
    f.SetPageHeader(std::u16string(255, u'h'));
    // The refused text uses another letter than the accepted one, so the reading below would show
    // it had any part of it been stored.
    EXPECT_THROW(f.SetPageHeader(std::u16string(256, u'x')), EExcelException);
    EXPECT_EQ(Reopen(f)->PageHeader(), std::u16string(255, u'h'));
    // An empty header is a valid value and must replace the long one rather than leave it
    // standing.
    f.SetPageHeader(u"");
    EXPECT_EQ(Reopen(f)->PageHeader(), u"");
}

TEST(XLSFileSheetSetup, PrinterDriverSettings) {
    TXLSFile f;
    f.NewFile(1);
    f.SetPrintOptions(0x04);  // no printer data
    // Twenty bytes first, then ten: the shorter block has to replace the longer one whole, with no
    // tail of 0xAB left behind it.
    TPrinterDriverSettings big{7, std::vector<std::uint8_t>(20, 0xAB)};
    f.SetPrinterDriverSettings(big);
    // Storing driver data clears the "no printer data" bit. If it stayed set, the options would
    // contradict the record that is now there.
    EXPECT_EQ(f.PrintOptions() & 0x04, 0);
    TPrinterDriverSettings small{3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    f.SetPrinterDriverSettings(small);
    auto g = Reopen(f);
    const TPrinterDriverSettings back = g->PrinterDriverSettings();
    EXPECT_EQ(back.OperatingEnviroment, 3);
    EXPECT_EQ(back.Data, small.Data);
    std::vector<std::uint8_t> file = g->SaveToBytes();
    // Two calls to the setter and a round through the file still leave one record.
    EXPECT_EQ(CountRecords(file, 0x004D), 1u);
    // Settings with no data remove the record instead of writing an empty one.
    g->SetPrinterDriverSettings({});
    file = g->SaveToBytes();
    EXPECT_EQ(CountRecords(file, 0x004D), 0u);
    EXPECT_TRUE(Reopen(*g)->PrinterDriverSettings().Data.empty());
}

TEST(XLSFileSheetSetup, OutlineLevels) {
    TXLSFile f;
    f.NewFile(1);
    f.SetRowOutlineLevel(2, 4, 2);
    // The later call wins where ranges overlap: rows 2 to 4 get level 2, then row 3 alone gets 3,
    // so rows 1 to 5 read 0, 2, 3, 2, 0.
    f.SetRowOutlineLevel(3, 3, 3);
    f.SetColOutlineLevel(2, 3, 1);
    f.SetColOutlineLevel(5, 5, 9);  // kept within 0..7
    auto g = Reopen(f);
    const int rows[] = {0, 2, 3, 2, 0};
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(g->GetRowOutlineLevel(r), rows[r - 1]) << r;
    const int cols[] = {0, 1, 1, 0, 7};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(g->GetColOutlineLevel(c), cols[c - 1]) << c;
    // The gutters show the deepest levels, one above them.
    for (const auto& rec : Records(f.SaveToBytes()))
        if (rec.first == 0x0080) {
            // The deepest row level is 3 and the deepest column level 7 (the 9 was cut to 7), so
            // the two words are 3 + 1 = 4 and 7 + 1 = 8.
            EXPECT_EQ(GetWord(rec.second.data(), 4), 4);
            EXPECT_EQ(GetWord(rec.second.data(), 6), 8);
        }
    // Level 0 takes rows out of the outline altogether; row 3 goes from 3 straight to 0, not down
    // by one level.
    g->SetRowOutlineLevel(2, 4, 0);
    EXPECT_EQ(Reopen(*g)->GetRowOutlineLevel(3), 0);

    // A sheet without gutter and default row height records gets the gutter
    // record at the end of its leading records, ahead of the cells.
    TXLSFile bare;
    bare.NewFile(1);
    // Erasing changes the stream's length. With one sheet that does no harm to the sheet offsets,
    // as the cuts lie behind that sheet's start.
    const std::vector<std::uint8_t> stripped = RewriteWorkbook(bare.SaveToBytes(), [](std::vector<std::uint8_t>& s) {
        for (std::size_t p = 0; p + 4 <= s.size();) {
            const std::uint16_t id = GetWord(s.data(), p), size = GetWord(s.data(), p + 2);
            // After an erase p stays where it is, because the next record has moved up to that
            // position. Stepping on as well would skip it.
            if (id == 0x0080 || id == 0x0225)
                s.erase(s.begin() + static_cast<std::ptrdiff_t>(p),
                        s.begin() + static_cast<std::ptrdiff_t>(p + 4 + size));
            else
                p += 4 + size;
        }
    });
    TXLSFile h;
    h.LoadFromBytes(stripped);
    // Makes sure that loading and saving do not put the gutter record back by themselves;
    // otherwise the test below would not show what the outline setter does.
    ASSERT_EQ(CountRecords(h.SaveToBytes(), 0x0080), 0u);
    h.SetRowOutlineLevel(1, 1, 1);
    std::vector<std::uint16_t> ids;
    for (const auto& r : Records(h.SaveToBytes()))
        if (r.first == 0x0080 || r.first == 0x00A1 || r.first == 0x0200) ids.push_back(r.first);
    // The new record has to land between the page set-up and 0x0200, as its usual neighbour, the
    // default row height, is gone.
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{0x00A1, 0x0080, 0x0200}));
    EXPECT_EQ(Reopen(h)->GetRowOutlineLevel(1), 1);
}

TEST(XLSFileSheetSetup, FrozenAndSplitPanes) {
    TXLSFile f;
    f.NewFile(1);
    std::int32_t a = 0, b = 0;
    // The arguments name the first row and column that still scroll, so 3 and 2 freeze rows 1 to 2
    // and column 1.
    f.FreezePanes(3, 2);  // two rows and one column stay
    auto g = Reopen(f);
    g->GetFrozenPanes(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    // A frozen window does not count as a split one, though both are kept in the same record; the
    // getters tell them apart.
    g->GetSplitWindow(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // Splitting replaces the freeze, so afterwards the frozen panes read as none, 1 and 1.
    g->SplitWindow(2000, 900);
    auto h = Reopen(*g);
    h->GetSplitWindow(a, b);
    EXPECT_EQ(a, 2000);
    EXPECT_EQ(b, 900);
    h->GetFrozenPanes(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);

    // Row 1 and column 1 as the first scrolling cell mean that nothing is frozen. This is the way
    // to remove panes, and the record goes with them.
    h->FreezePanes(1, 1);
    const std::vector<std::uint8_t> file = h->SaveToBytes();
    EXPECT_EQ(CountRecords(file, 0x0041), 0u);
    auto k = Reopen(*h);
    k->GetFrozenPanes(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST(XLSFileSheetSetup, AutoFilter) {
    TXLSFile f;
    f.NewFile(2);
    f.SetActiveSheet(2);
    f.SetCellValue(2, 1, Variant(std::string("Name")));
    f.SetCellValue(2, 3, Variant(std::string("Size")));
    // The arguments are the heading row, then the first and last column. The range covers that row
    // only, so top and bottom both read 2.
    f.SetAutoFilter(2, 1, 3);
    auto g = Reopen(f);
    g->SetActiveSheet(2);
    ASSERT_TRUE(g->HasAutoFilter());
    const TXlsCellRange r = g->GetAutoFilterRange();
    EXPECT_EQ(r.Left, 1);
    EXPECT_EQ(r.Top, 2);
    EXPECT_EQ(r.Right, 3);
    EXPECT_EQ(r.Bottom, 2);
    struct Cell {
        int Row, Col;
        bool In;
    };
    // Both end columns belong to the filter. The cells outside it are one step to the right, one
    // row above and one row below.
    for (const Cell& c : {Cell{2, 1, true}, Cell{2, 3, true}, Cell{2, 4, false}, Cell{1, 2, false}, Cell{3, 2, false}})
        EXPECT_EQ(g->HasAutoFilter(c.Row, c.Col), c.In) << c.Row << "," << c.Col;
    EXPECT_EQ(g->GetPicturesCount(0), 0);  // drop-down arrows are no pictures
    // The other sheet has none.
    g->SetActiveSheet(1);
    EXPECT_FALSE(g->HasAutoFilter());
    EXPECT_EQ(g->GetAutoFilterRange().Left, -1);

    // Moving the filter; then a reversed column range removes it.
    g->SetActiveSheet(2);
    // Equal first and last columns are still a filter, one column wide. Only a first column behind
    // the last one, as in the call with 3 and 2, means removal.
    g->SetAutoFilter(4, 2, 2);
    EXPECT_EQ(Reopen(*g)->SheetCount(), 2);
    g->SetAutoFilter(4, 3, 2);
    EXPECT_FALSE(g->HasAutoFilter());
    auto h = Reopen(*g);
    h->SetActiveSheet(2);
    EXPECT_FALSE(h->HasAutoFilter());
    EXPECT_EQ(h->GetAutoFilterRange().Bottom, -1);
    // Removal reaches the file as well: the record is gone, not just left unread.
    EXPECT_EQ(CountRecords(h->SaveToBytes(), 0x009D), 0u);
}

TEST(XLSFileSheetSetup, ANewFilterDropsTheCriteriaOfTheOldOne) {
    TXLSFile f;
    f.NewFile(1);
    f.SetAutoFilter(1, 1, 2);
    // Criteria on the first column and the filtered mark, as another
    // program leaves them behind the filter's record (one sheet: no sheet
    // offsets move).
    const std::vector<std::uint8_t> file = RewriteWorkbook(f.SaveToBytes(), [](std::vector<std::uint8_t>& s) {
        // Steps from header to header by the size each one gives, so an id is compared only where
        // a record really starts.
        for (std::size_t p = 0; p + 4 <= s.size(); p += 4 + GetWord(s.data(), p + 2))
            if (GetWord(s.data(), p) == 0x009D) {
                // Two whole records, each with its own header. The second gives its size as 0x18,
                // so exactly 24 bytes follow its header; one too many or too few would throw off
                // the reading of all that comes after.
                const std::uint8_t extra[] = {0x9B, 0x00, 0x00, 0x00,                 // FILTERMODE
                                              0x9E, 0x00, 0x18, 0x00, 0, 0, 0x00, 0,  // AUTOFILTER
                                              2,    3,    0,    0,    0, 0, 0,    0, 0, 0,
                                              0,    0,    0,    0,    0, 0, 0,    0, 0, 0};
                // The filter's record is four header bytes and two of data, so p + 6 is directly
                // behind it.
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(p + 6), std::begin(extra), std::end(extra));
                // Leaves after the first hit, as the insertion has changed the stream under the
                // loop.
                return;
            }
    });
    TXLSFile g;
    g.LoadFromBytes(file);
    ASSERT_TRUE(g.HasAutoFilter());
    // Criteria from elsewhere survive loading and saving as long as the filter is left alone.
    EXPECT_EQ(CountRecords(g.SaveToBytes(), 0x009E), 1u);
    // The stream reads whole, to the sheet's end.
    EXPECT_EQ(CountRecords(g.SaveToBytes(), 0x000A), 2u);
    // The filter moves from columns 1 to 2 to columns 2 to 3. Criteria belong to a column of the
    // old filter and would now hide rows by the wrong one, so they go together with the filtered
    // mark, while the filter's own record stays.
    g.SetAutoFilter(1, 2, 3);
    const std::vector<std::uint8_t> moved = g.SaveToBytes();
    EXPECT_EQ(CountRecords(moved, 0x009E), 0u);
    EXPECT_EQ(CountRecords(moved, 0x009B), 0u);
    EXPECT_EQ(CountRecords(moved, 0x009D), 1u);
    EXPECT_EQ(Reopen(g)->GetAutoFilterRange().Left, 2);
}

TEST(XLSFileSheetSetup, OtherSheetKindsReadDefaultsAndKeepTheirRecords) {
    const std::vector<std::uint8_t> file = FileWithChartSheet();
    TXLSFile f;
    f.LoadFromBytes(file);
    f.SetActiveSheet(2);
    ASSERT_FALSE(f.IsWorksheet(2));
    // Taken before any setter is called, as the measure for the comparison below. That comparison
    // also relies on two savings of an unchanged workbook giving the same bytes.
    const std::vector<std::uint8_t> untouched = f.SaveToBytes();
    // The getters answer with fixed defaults here instead of failing, so a caller may ask without
    // checking the kind of sheet first.
    EXPECT_TRUE(f.ShowGridHeaders());
    EXPECT_TRUE(f.PrintGridLines());
    EXPECT_EQ(f.PrintScale(), 100);
    EXPECT_EQ(f.PrintXResolution(), 600);
    EXPECT_EQ(f.PrintCopies(), 1);
    EXPECT_EQ(f.PrintNumberOfHorizontalPages(), 1);
    EXPECT_TRUE(f.OutlineSummaryRowsBelowDetail());
    EXPECT_EQ(f.GetRowOutlineLevel(1), 0);
    EXPECT_FALSE(f.HasAutoFilter());
    EXPECT_EQ(f.GetAutoFilterRange().Right, -1);
    // Writes that only worksheets take change nothing.
    f.SetShowGridHeaders(false);
    f.SetSheetZoom(200);
    f.SetPrintScale(50);
    f.SetPrinterDriverSettings({1, {1, 2}});
    f.SetRowOutlineLevel(1, 3, 2);
    f.FreezePanes(3, 3);
    f.SplitWindow(100, 100);
    f.SetAutoFilter(1, 1, 2);
    // Fitting must pass over such a sheet too; it would otherwise write sizes into a section that
    // has no cell grid.
    f.AutofitCol(1, 3, false, 1);
    f.AutofitRow(1, 3, true, false, 1);
    EXPECT_TRUE(f.SaveToBytes() == untouched);
    // Header and footer belong to every kind of sheet.
    f.SetPageFooter(u"chart footer");
    auto g = Reopen(f);
    g->SetActiveSheet(2);
    EXPECT_EQ(g->PageFooter(), u"chart footer");
}

TEST(XLSFileSheetSetup, CodeNamesNamesAndWorkbookOptions) {
    TXLSFile f;
    f.NewFile(2);
    f.SetActiveSheet(1);
    f.SetActiveSheetCodeName(u"Main");
    f.SetActiveSheet(2);
    try {
        // Code names are compared without regard to case, so "MAIN" clashes with "Main" on the
        // first sheet. The message repeats the name as it was asked for.
        f.SetActiveSheetCodeName(u"MAIN");
        ADD_FAILURE() << "a code name in use was taken";
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), FormatMessage(ErrDuplicatedSheetName, "MAIN"));
    }
    // The second sheet can still be named after the refusal.
    f.SetActiveSheetCodeName(u"Other");
    f.AddRange(TXlsNamedRange{u"Block", u"=Sheet2!$B$3:$D$7", 0, 0});
    f.SetOptionsR1C1(true);
    f.SetOptionsPrecisionAsDisplayed(true);
    f.SetIsXltTemplate(false);
    auto g = Reopen(f);
    g->SetActiveSheet(1);
    EXPECT_EQ(g->ActiveSheetCodeName(), u"Main");
    g->SetActiveSheet(2);
    EXPECT_EQ(g->ActiveSheetCodeName(), u"Other");
    ASSERT_EQ(g->GetExcelNameCount(), 1);
    // The sides are read out of the name's formula: $B$3:$D$7 gives rows 3 to 7 and columns 2 to
    // 4, and Sheet2 gives sheet 2. Names are numbered from 1.
    EXPECT_EQ(g->GetRangeR1(1), 3);
    EXPECT_EQ(g->GetRangeC1(1), 2);
    EXPECT_EQ(g->GetRangeR2(1), 7);
    EXPECT_EQ(g->GetRangeC2(1), 4);
    EXPECT_EQ(g->GetRangeSheet(1), 2);
    // Changing single sides rewrites the formula and keeps the other sides: the range becomes
    // $B$3:$F$10.
    g->SetRangeR2(1, 10);
    g->SetRangeC2(1, 6);
    auto h = Reopen(*g);
    EXPECT_EQ(h->GetRangeR2(1), 10);
    EXPECT_EQ(h->GetRangeC2(1), 6);
    // There is one name, so 2 is the first number past the end; it throws rather than giving some
    // default.
    EXPECT_THROW(h->GetRangeR1(2), EExcelException);
    EXPECT_TRUE(h->OptionsR1C1());
    EXPECT_TRUE(h->OptionsPrecisionAsDisplayed());
    EXPECT_FALSE(h->InvalidateFormulas());
    // A workbook just loaded has formulas in step with its cells; the first change of a cell sets
    // the mark.
    h->SetCellValue(1, 1, Variant(1.0));
    EXPECT_TRUE(h->InvalidateFormulas());
}

TEST(XLSFileSheetSetup, TemplateFlagAndBoundedRichText) {
    TXLSFile f;
    f.NewFile(1);
    EXPECT_FALSE(f.IsXltTemplate());
    // The flag must work both ways: written when set, and gone from the next file when cleared.
    f.SetIsXltTemplate(true);
    EXPECT_TRUE(Reopen(f)->IsXltTemplate());
    f.SetIsXltTemplate(false);
    EXPECT_FALSE(Reopen(f)->IsXltTemplate());

    // The column offset of the X2 pair counts from the bounds' first column.
    f.AddRange(TXlsNamedRange{u"Cols", u"=Sheet1!$C$1:$E$9", 0, 0});
    // The bounds are given by the name's number. Its range starts in column C, so offset 1 leads
    // to column 3 + 1 = 4, while row 4 stays row 4. The plain getter below finds the text in D4.
    f.SetBounds(1);
    TXlsCellValue v;
    v.Value = Variant(std::string("bold tail"));
    f.AssignCellDataX2(4, 1, v, TRTFRunList{{6, 0}});
    EXPECT_EQ(f.GetCellValue(4, 4).AsString(), "bold tail");
    TXlsCellValue back;
    TRTFRunList runs;
    // Read back through the same offset; the run, from character 6 in font 0, must come back with
    // the text.
    f.GetCellDataX2(4, 1, back, runs);
    EXPECT_EQ(back.Value.AsString(), "bold tail");
    EXPECT_EQ(runs, (TRTFRunList{{6, 0}}));
}

TEST(XLSFileSheetSetup, FontAndFormatListsAreWritable) {
    TXLSFile f;
    f.NewFile(1);
    TBrvFont font = f.GetFontList(0);
    font.Name = u"Liberation Mono";
    const std::int32_t index = f.AddFont(font);
    // Number 4 is left out in font numbering, so an added font cannot get a number below 5.
    ASSERT_GE(index, 5);
    font.Name = u"Liberation Serif";
    font.Size20 = 280;
    f.SetFontList(index, font);
    // Number 4 reads as font 0, but writing to it must not reach font 0. The check that font 0 is
    // not "Liberation Serif" guards this, in contrast to index 10000 further down, which does
    // write font 0.
    f.SetFontList(4, font);  // no such font in the file: nothing happens
    auto g = Reopen(f);
    EXPECT_EQ(g->GetFontList(index).Name, u"Liberation Serif");
    EXPECT_EQ(g->GetFontList(index).Size20, 280);
    EXPECT_NE(g->GetFontList(0).Name, u"Liberation Serif");
    // An index outside the list stands for font 0, for writing as for reading.
    font.Name = u"Liberation Sans Narrow";
    g->SetFontList(10000, font);
    EXPECT_EQ(Reopen(*g)->GetFontList(0).Name, u"Liberation Sans Narrow");

    TBrvFormat fmt = g->GetFormatList(15);
    fmt.Format = u"0.000";
    // Changes the entry in place, so what refers to format 15 gets the new number format without
    // being given a new index.
    g->SetFormatList(15, fmt);
    EXPECT_EQ(Reopen(*g)->GetFormatList(15).Format, u"0.000");
}

TEST(XLSFileSheetSetup, AutofitFollowsTheContents) {
    TXLSFile f;
    f.NewFile(2);
    f.SetActiveSheet(2);
    f.SetCellValue(1, 1, Variant(std::string("a\nb\nc")));
    // Back to the first sheet: the fitting calls below work on the active one, and the second is
    // left for the fit over the whole workbook.
    f.SetActiveSheet(1);
    f.SetCellValue(1, 1, Variant(std::string("a rather long piece of text for one cell")));
    f.SetCellValue(1, 2, Variant(std::string("short")));
    f.SetCellValue(1, 3, Variant(123456789.0));
    f.SetCellValue(2, 1, Variant(std::string("two\nlines")));
    f.SetCellValue(3, 1, Variant(std::string("one line")));
    // Column 4 holds no cells; its width is noted here to show later that fitting did not touch
    // it.
    const std::int32_t before = f.GetColumnWidth(4);

    f.AutofitCol(1, 4, false, 1);
    const std::int32_t wide = f.GetColumnWidth(1), narrow = f.GetColumnWidth(2), number = f.GetColumnWidth(3);
    // Exact widths depend on the font being measured, so the checks compare columns with each
    // other.
    EXPECT_GT(wide, 2 * narrow);
    EXPECT_GT(number, narrow);
    EXPECT_EQ(f.GetColumnWidth(4), before);  // no cells: left alone
    // The same contents give the same widths; a factor scales them.
    f.AutofitCol(1, 1, false, 1);
    EXPECT_EQ(f.GetColumnWidth(1), wide);
    f.AutofitCol(1, 1, false, 2);
    // Each width is rounded on its own, so twice the fitted width may be off by a unit or two.
    EXPECT_NEAR(f.GetColumnWidth(1), 2 * wide, 2);
    // Ignoring strings leaves a column of text as it was.
    f.SetColumnWidth(2, 1000);
    // The third argument leaves strings out of the measuring. Column 2 then has nothing to measure
    // and keeps its 1000, just like a column without cells.
    f.AutofitCol(2, 2, true, 1);
    EXPECT_EQ(f.GetColumnWidth(2), 1000);

    f.AutofitRow(1, 3, false, false, 1);
    // Row 3 holds one line and row 2 two, so the second should be about twice as high. The height
    // of one line is the measure for the rest of the test.
    const std::int32_t one = f.GetRowHeight(3), two = f.GetRowHeight(2);
    EXPECT_GT(one, 150);
    EXPECT_LT(one, 400);
    EXPECT_NEAR(two, 2 * one, 2);
    // A row sized by hand is fitted only when asked to.
    f.SetRowHeight(3, 1000);
    // Setting a height by hand marks the row as no longer automatic, and with the third argument
    // false such rows are passed over.
    f.AutofitRow(3, 3, false, false, 1);
    EXPECT_EQ(f.GetRowHeight(3), 1000);
    // The third argument now takes in rows sized by hand, and the fourth makes them automatic
    // again, so the height returns to that of one line.
    f.AutofitRow(3, 3, true, true, 1);
    EXPECT_EQ(f.GetRowHeight(3), one);
    EXPECT_TRUE(f.GetAutoRowHeight(3));
    // Bigger type, taller rows, on every sheet.
    TBrvFormat big = f.GetFormatList(f.GetCellFormat(3, 1));
    big.Font.Size20 = 400;
    f.SetCellFormat(3, 1, f.AddFormat(big));
    // Called with the first sheet active, yet it must fit the second as well. That sheet's cell
    // has three lines in the unchanged font, so about three times one line.
    f.AutofitRowsOnWorkbook(true, false, 1);
    auto g = Reopen(f);
    EXPECT_GT(g->GetRowHeight(3), one * 3 / 2);
    g->SetActiveSheet(2);
    EXPECT_NEAR(g->GetRowHeight(1), 3 * one, 3);
}

TEST(XLSFileSheetSetup, PastingAWorkbookOrText) {
    // Declared before the workbooks and so destroyed after them: f keeps a pointer to it.
    TClipboard clip;
    TXLSFile src;
    src.NewFile(1);
    src.SetCellValue(2, 1, Variant(std::string("title")));
    src.SetCellValue(2, 2, Variant(2.5));
    src.SetCellValue(3, 1, Variant(true));
    TBrvFormat bold = src.GetFormatList(15);
    bold.Font.Style.Include(TBrvFontStyle::flsBold);
    bold.Format = u"0.00%";
    src.SetCellFormat(2, 2, src.AddFormat(bold));
    TBrvFont red = src.GetFontList(0);
    red.ColorIndex = 3;
    const std::int32_t redIndex = src.AddFont(red);
    TXlsCellValue rich;
    rich.Value = Variant(std::string("plain red"));
    // The run refers to its font by the source's number, which means nothing in another workbook
    // until it is translated.
    src.AssignCellValueX2(3, 2, rich, TRTFRunList{{7, static_cast<std::uint16_t>(redIndex)}});
    clip.SetFormat("Biff8", src.SaveToBytes());

    TXLSFile f;
    f.NewFile(1);
    f.SetClipboard(&clip);
    TBrvFont mono;
    mono.Name = u"Liberation Mono";
    mono.Size20 = 200;
    f.AddFont(mono);             // fonts numbered apart from the source's
    f.PasteFromClipboard(5, 4);  // the source's used area from A2 lands on D5
    // The source starts at A2, so every cell moves by three rows and three columns: A2 to D5, B2
    // to E5, A3 to D6, B3 to E6.
    EXPECT_EQ(f.GetCellValue(5, 4).AsString(), "title");
    EXPECT_DOUBLE_EQ(f.GetCellValue(5, 5).AsDouble(), 2.5);
    EXPECT_TRUE(f.GetCellValue(6, 4).AsBoolean());
    // B2 is where the number stood in the source; it must stay empty here.
    EXPECT_TRUE(f.GetCellValue(2, 2).IsEmpty());
    const TBrvFormat pasted = f.GetFormatList(f.GetCellFormat(5, 5));
    EXPECT_EQ(pasted.Format, u"0.00%");
    EXPECT_TRUE(pasted.Font.Style.Contains(TBrvFontStyle::flsBold));
    TXlsCellValue v;
    TRTFRunList runs;
    f.GetCellValueX2(6, 5, v, runs);
    EXPECT_EQ(v.Value.AsString(), "plain red");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].FirstChar, 7);
    // The font is checked by its colour and not by its number, as the two workbooks number their
    // fonts differently.
    EXPECT_EQ(f.GetFontList(runs[0].FontIndex).ColorIndex, 3);

    // Text: tab-separated rows, each field typed.
    clip.Clear();
    // Clearing first takes the workbook form away, leaving only text to paste. The first line
    // fills B10 and C10; the second gives true for B11 and, after its last tab, an empty field.
    clip.SetAsText(u"12\tword\r\ntrue\t");
    f.PasteFromClipboard(10, 2);
    EXPECT_DOUBLE_EQ(f.GetCellValue(10, 2).AsDouble(), 12);
    EXPECT_EQ(f.GetCellValue(10, 3).AsString(), "word");
    EXPECT_TRUE(f.GetCellValue(11, 2).AsBoolean());
    // Copying puts nothing on the clipboard.
    clip.Clear();
    f.CopyToClipboard();
    EXPECT_FALSE(clip.HasText());
    EXPECT_FALSE(clip.HasFormat("Biff8"));
    f.PasteFromClipboard(1, 1);  // an empty clipboard pastes nothing
    EXPECT_TRUE(f.GetCellValue(1, 1).IsEmpty());
}

}  // namespace
}  // namespace qor
