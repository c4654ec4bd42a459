// The grid's hidden input as the server reads it: positional fields, edit
// entries, the marker group of a callback, typed values that carry the
// separators, and forged texts that must neither crash nor allocate.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/StringGrid.h"
#include "tests/testenv/Raised.h"

namespace qor {
namespace {

// Exposes what SetValue writes.
struct StateGrid : TQorAdvWebGrid {
    StateGrid(int cols, int rows, int rowCount) {
        for (int c = 0; c < cols; ++c) Columns().Add()->SetTitle("C" + std::to_string(c));
        SetRowCount(rowCount);
        SetTotalRows(rows);
    }
    void At(int offset) { FRowOffset = offset; }
    int CellRow() const { return FCellRow; }
    int CellCol() const { return FCellCol; }
    const std::string& CellValue() const { return FCellValue; }
    bool Checked() const { return FChecked; }
    int ComboIndex() const { return FComboIndex; }
    int EditRow() const { return FEditRow; }
    const std::string& Search() const { return FSearch; }
    int ScrollPos() const { return FScrollPos; }
    int ScrollLeft() const { return FScrollLeft; }
    void SetDirectPost(bool v) { FDirectPost = v; }
};

// The positional part for a grid of `cols` columns with the given values.
std::string Positional(const std::string& sel, const std::string& radio, const std::string& scroll,
                       const std::string& detail, const std::vector<std::string>& values) {
    std::string s = sel + "|" + radio + "|" + scroll + "|" + detail;
    for (const auto& v : values) s += "|" + v;
    return s;
}

using test::MessageOf;

TEST(ProtoState, PositionalFields) {
    StateGrid g(2, 40, 3);
    g.At(30);
    g.SetRowSelect(31, true);
    g.SetRowSelect(5, true);
    g.SetDetailState(0, true);
    g.SetValue(Positional("101", "R3", "120^15", "x", {"a", "&nbsp;"}));
    EXPECT_TRUE(g.GetRowSelect(30));
    EXPECT_FALSE(g.GetRowSelect(31));
    EXPECT_TRUE(g.GetRowSelect(32));
    EXPECT_TRUE(g.GetRowSelect(5)) << "rows of other pages keep their flags";
    EXPECT_EQ(g.RadioSelection(), 2);
    EXPECT_EQ(g.ScrollPos(), 120);
    EXPECT_EQ(g.ScrollLeft(), 15);
    EXPECT_TRUE(g.GetDetailState(0)) << "x leaves the detail states";
    ASSERT_EQ(g.PostData().Count(), 2);
    EXPECT_EQ(g.PostData()[0], "a");
    EXPECT_EQ(g.PostData()[1], "");

    g.At(0);
    g.SetValue(Positional("", "R0", "120", "010", {}));
    EXPECT_EQ(g.RadioSelection(), -1);
    EXPECT_EQ(g.ScrollPos(), 120);
    EXPECT_EQ(g.ScrollLeft(), 120);
    EXPECT_FALSE(g.GetDetailState(0));
    EXPECT_TRUE(g.GetDetailState(1));
    EXPECT_FALSE(g.GetDetailState(2));
    ASSERT_EQ(g.PostData().Count(), 2) << "missing value fields read as empty";
    EXPECT_EQ(g.PostData()[1], "");

    // A short text: radio -1, scroll 0.
    g.SetValue("");
    EXPECT_EQ(g.RadioSelection(), -1);
    EXPECT_EQ(g.ScrollPos(), 0);
}

TEST(ProtoState, TypedValuesArriveExactly) {
    // The client encodes %, the separators and CR/LF; everything else is
    // sent as typed, a backslash included.
    struct Case {
        std::string posted, stored;
    } cases[] = {
        {"a%7Cb%5Ec", "a|b^c"},
        {"%22", "\""},
        {"\\", "\\"},
        {"\\n", "\\n"},
        {"]]>", "]]>"},
        {"</script>", "</script>"},
        {"line1%0D%0Aline2", "line1\r\nline2"},
        {"100%25", "100%"},
        {"50%", "50%"},
        {"%zz", "%zz"},
        {"findings", "findings"},
        {"cellr3", "cellr3"},
        {"x%7Cgotop2", "x|gotop2"},
    };
    for (const auto& c : cases) {
        StateGrid g(1, 10, 5);
        g.SetValue(Positional("00000", "R0", "0^0", "x", {c.posted}) + "|cellr1|cellc0");
        ASSERT_EQ(g.PostData().Count(), 1) << c.posted;
        EXPECT_EQ(g.PostData()[0], c.stored) << c.posted;
        EXPECT_EQ(g.CellRow(), 1) << "the marker group after the values still counts: " << c.posted;
        EXPECT_EQ(g.Search(), "") << c.posted;
    }
}

TEST(ProtoState, EditEntries) {
    StateGrid g(5, 30, 10);
    g.Columns()[2].SetColumnType(ctDynCheckBox);
    g.Columns()[4].SetColumnType(ctDynEdit);
    g.SetMouseSelect(msEdit);
    for (int c : {0, 1, 3}) g.Columns()[c].SetEditor(edEdit);
    g.At(10);
    const std::string head = Positional("", "R0", "0^0", "x", {"", "", "", "", ""});
    g.SetValue(head + "|D2C4^abc");
    ASSERT_EQ(g.DynEdits().size(), 1u);
    EXPECT_EQ(g.DynEdits()[0], "E12C4^abc");
    g.ClearInvalidation();
    g.SetValue(head + "|D2C4^xyz");
    ASSERT_EQ(g.DynEdits().size(), 1u);
    EXPECT_EQ(g.DynEdits()[0], "E12C4^xyz");
    EXPECT_FALSE(g.Invalidated()) << "replacing an entry does not invalidate";

    g.SetValue(head + "|D0C2^on|D1C2^off|D3C4^a%7Cb%5Ec^d");
    EXPECT_EQ(g.GetDynEditText(2, 10), "1");
    EXPECT_EQ(g.GetDynEditText(2, 11), "0");
    EXPECT_EQ(g.GetDynEditText(4, 13), "a|b^c^d");

    // A direct edit: fires OnDirectEditUpdate with the absolute row and
    // stores the accepted value.
    std::vector<std::string> seen;
    g.OnDirectEditUpdate = [&](TQorCustomWebGrid&, int c, int r, std::string& v, bool&) {
        seen.push_back(std::to_string(c) + ":" + std::to_string(r) + ":" + v);
    };
    g.At(0);
    g.SetValue(head + "|E0C1^7|E2C3^%3Cb%3E%7C");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "1:0:7");
    EXPECT_EQ(seen[1], "3:2:<b>|");
    EXPECT_EQ(g.Cells(3, 2), "<b>|");

    // Fields after the positional ones without "^" are skipped.
    g.SetValue(head + "|junk|E0C0^ok");
    EXPECT_EQ(g.Cells(0, 0), "ok");
}

TEST(ProtoState, Markers) {
    StateGrid g(3, 60, 10);
    const std::string head = Positional("", "R0", "0^0", "x", {"", "", ""});
    g.SetValue(head + "|cellval12|cellr3|cellc1");
    EXPECT_EQ(g.CellValue(), "12");
    EXPECT_EQ(g.CellRow(), 3);
    EXPECT_EQ(g.CellCol(), 1);
    g.SetValue(head + "|rselr4|rselctrue");
    EXPECT_EQ(g.CellRow(), 4);
    EXPECT_TRUE(g.Checked());
    g.SetValue(head + "|rselr4|rselcfalse");
    EXPECT_FALSE(g.Checked());
    g.SetValue(head + "|ccellvalnew%7Cone|ccellr2|ccellc0|cindex-1");
    EXPECT_EQ(g.CellValue(), "new|one");
    EXPECT_EQ(g.CellRow(), 2);
    EXPECT_EQ(g.ComboIndex(), -1);
    g.SetValue(head + "|findNeedle%7C%25");
    EXPECT_EQ(g.Search(), "Needle|%");
    g.SetValue(head + "|chclick2");
    EXPECT_EQ(g.SortSettings().Column(), 2);
    // The page jump is the paging callback's: the marker alone moves nothing.
    g.SetValue(head + "|gotop2");
    EXPECT_EQ(g.RowOffset(), 0);
    TStringList params;
    g.DoAsyncGotoPage(params);
    EXPECT_EQ(g.RowOffset(), 20);
    EXPECT_EQ(g.Page(), 2);
    g.SetValue(head + "|editrow3");
    EXPECT_EQ(g.EditRow(), 23) << "absolute";
    EXPECT_EQ(g.CellRow(), 3);
    g.SetValue(head + "|gotor4");
    EXPECT_EQ(g.CellRow(), 4);
}

TEST(ProtoState, ForgedMarkersAreRefusedWithoutEffect) {
    struct Case {
        std::string markers, message;
    } cases[] = {
        {"|cellrX|cellc0", "'X' is not a valid integer value"},
        {"|cellr 3|cellc0", "' 3' is not a valid integer value"},
        {"|cellr0x10|cellc0", "'0x10' is not a valid integer value"},
        {"|cellr99999999999|cellc0", "'99999999999' is not a valid integer value"},
        {"|cellr1|cellc3", "Column index out of bounds (3)"},
        {"|cellr1|cellc-1", "Column index out of bounds (-1)"},
        {"|chclick7", "Column index out of bounds (7)"},
        {"|gotop2147483647", "Page index out of bounds (2147483647)"},
        {"|gotop-1", "Page index out of bounds (-1)"},
        {"|gotop6", "Page index out of bounds (6)"},
        {"|editrow5", "Row index out of bounds (5)"},
        {"|gotor-1", "Row index out of bounds (-1)"},
        {"|rselr1|rselcyes", "'yes' is not a valid boolean"},
        {"|ccellvalv|ccellr0|ccellc0|cindex5", "Combo index out of bounds (5)"},
    };
    for (const auto& c : cases) {
        StateGrid g(3, 55, 10);
        g.At(50);  // the last page holds 5 rows
        const std::string text = Positional("1", "R2", "7^7", "x", {"v", "", ""}) + c.markers;
        EXPECT_EQ(MessageOf([&] { g.SetValue(text); }), c.message) << c.markers;
        EXPECT_EQ(g.RowOffset(), 50) << c.markers;
        EXPECT_FALSE(g.GetRowSelect(50)) << "nothing after the failing marker is applied: " << c.markers;
        EXPECT_EQ(g.PostData().Count(), 0) << c.markers;
    }
}

TEST(ProtoState, ForgedRowsNeitherCrashNorAllocate) {
    StateGrid g(2, 20, 10);
    // Flags beyond the data are dropped, not stored.
    g.At(15);
    g.SetValue(Positional(std::string(100000, '1'), "R9", "0^0", std::string(100000, '1'), {"", ""}));
    EXPECT_TRUE(g.GetRowSelect(19));
    EXPECT_LE(g.SelectList().Count(), 20);
    EXPECT_LE(g.DetailStates().Count(), 20);
    // Numbers of the positional fields are clamped, not overflowed.
    g.SetValue(Positional("", "R99999999999999999999", "99999999999999999999^-5", "x", {"", ""}));
    EXPECT_EQ(g.ScrollPos(), INT32_MAX);
    EXPECT_EQ(g.ScrollLeft(), 0);
    EXPECT_EQ(g.RadioSelection(), INT32_MAX - 1);
    // An entry for a row that does not exist, or a column outside the
    // collection, is refused.
    g.At(10);
    EXPECT_EQ(MessageOf([&] {
                  g.SetValue(Positional("", "R0", "0^0", "x", {"", ""}) + "|E99999999999C0^x");
              }),
              "Row index out of bounds (2147483637)");
    EXPECT_EQ(MessageOf([&] {
                  g.SetValue(Positional("", "R0", "0^0", "x", {"", ""}) + "|D0C9^x");
              }),
              "List index out of bounds (9)");
    EXPECT_TRUE(g.DynEdits().empty());
}

TEST(ProtoState, EditEntriesReachOnlyCellsTheUserCanEdit) {
    // Columns: 0 edited in place, 1 without an editor, 2 a disabled
    // editor, 3 a dynamic editor, 4 a dynamic text. Page of 5 from row 5.
    auto grid = [](bool directEdit) {
        auto g = std::make_unique<StateGrid>(5, 20, 5);
        if (directEdit) g->SetMouseSelect(msEdit);
        g->Columns()[0].SetEditor(edEdit);
        g->Columns()[2].SetEditor(edEdit);
        g->Columns()[2].SetEnabled(false);
        g->Columns()[3].SetColumnType(ctDynEdit);
        g->Columns()[4].SetColumnType(ctDynText);
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 3; ++c) g->SetCells(c, r, "old");
        g->At(5);
        return g;
    };
    const std::string head = Positional("", "R0", "0^0", "x", {"", "", "", "", ""});
    struct Case {
        bool directEdit;
        std::string entries, message;
    } refused[] = {
        {false, "|E1C0^new", "Cell 0:1 cannot be edited"},
        {true, "|E1C1^9800", "Cell 1:1 cannot be edited"},
        {true, "|E1C2^new", "Cell 2:1 cannot be edited"},
        {true, "|D1C0^new", "Cell 0:1 cannot be edited"},
        {true, "|D1C4^new", "Cell 4:1 cannot be edited"},
        {true, "|E5C0^new", "Row index out of bounds (5)"},
        // A good entry before a refused one is not applied either.
        {true, "|E0C0^new|D2C3^5|E3C1^1", "Cell 1:3 cannot be edited"},
    };
    for (const Case& c : refused) {
        auto g = grid(c.directEdit);
        EXPECT_EQ(MessageOf([&] { g->SetValue(head + c.entries); }), c.message) << c.entries;
        for (int col = 0; col < 3; ++col) EXPECT_EQ(g->Cells(col, 5), "old") << c.entries;
        EXPECT_TRUE(g->DynEdits().empty()) << c.entries;
    }
    auto g = grid(true);
    g->SetValue(head + "|E0C0^new|D2C3^5");
    EXPECT_EQ(g->Cells(0, 5), "new");
    EXPECT_EQ(g->GetDynEditText(3, 7), "5");

    // At most one entry per cell of the page; each value within the limit.
    std::string many;
    for (int k = 0; k <= 5 * 5; ++k) many += "|D0C3^" + std::to_string(k);
    EXPECT_EQ(MessageOf([&] { g->SetValue(head + many); }), "Too many edit entries (26)");
    EXPECT_EQ(g->MaxPostedValue(), 64 * 1024);
    const std::string big(64 * 1024 + 1, 'x');
    EXPECT_EQ(MessageOf([&] { g->SetValue(head + "|D0C3^" + big); }), "Value too long (65537 bytes, at most 65536)");
    g->SetMaxPostedValue(4);
    EXPECT_EQ(MessageOf([&] { g->SetValue(head + "|E1C0^12345"); }), "Value too long (5 bytes, at most 4)");
    g->SetValue(head + "|E1C0^1234");
    EXPECT_EQ(g->Cells(0, 6), "1234");
}

TEST(ProtoState, PostedRowsStoreOnlyTheColumnsWithEditors) {
    // A forged value for a column without an editor (a price) is dropped;
    // the edited columns take theirs.
    StateGrid g(3, 10, 5);
    g.Columns()[0].SetEditor(edEdit);
    g.Columns()[2].SetColumnType(ctDataButton);
    g.Columns()[2].SetEditor(edEdit);
    g.SetCells(1, 2, "9800");
    g.SetActiveRow(2);
    g.BeginEditRow();
    g.SetValue(Positional("", "R0", "0^0", "x", {"Anna", "1", "x"}));
    g.Post();
    EXPECT_EQ(g.Cells(0, 2), "Anna");
    EXPECT_EQ(g.Cells(1, 2), "9800");
    EXPECT_EQ(g.Cells(2, 2), "");
    EXPECT_EQ(g.State(), gsBrowse);
    // A grid in browse state stores nothing at all.
    g.SetValue(Positional("", "R0", "0^0", "x", {"Bo", "1", "x"}));
    g.Post();
    EXPECT_EQ(g.Cells(0, 2), "Anna");
}

TEST(ProtoState, ValuesTheirCellsCannotTakeAreRefusedByNameAndTheRestIsTaken) {
    // Column 0 a date picker, 1 an unsigned, 2 a signed, 3 an unsigned
    // float dynamic editor.
    StateGrid g(4, 10, 5);
    g.SetMouseSelect(msEdit);
    g.Columns()[0].SetEditor(edDatePicker);
    const TQorDynEditType kinds[] = {deUnsigned, deSigned, deFloatUnsigned};
    for (int c = 1; c <= 3; ++c) {
        g.Columns()[c].SetColumnType(ctDynEdit);
        g.Columns()[c].SetDynEditor(kinds[c - 1]);
    }
    g.SetDecimalPoint(',');
    g.SetCells(0, 1, "1/8/2000");
    const std::string head = Positional("1", "R0", "0^0", "x", {"", "", "", ""});
    struct Case {
        std::string entry, message;
    } cases[] = {
        {"E1C0^31/02/2020", "C0, row 2: '31/02/2020' is not a valid date"},
        {"E1C0^hello", "C0, row 2: 'hello' is not a valid date"},
        {"E1C0^1/13/2020", "C0, row 2: '1/13/2020' is not a valid date"},
        {"E1C0^29/2/2021", "C0, row 2: '29/2/2021' is not a valid date"},
        {"E1C0^1/1/0", "C0, row 2: '1/1/0' is not a valid date"},
        {"E1C0^1/1/2020x", "C0, row 2: '1/1/2020x' is not a valid date"},
        {"D1C1^-5.5abc", "C1, row 2: '-5.5abc' is not a valid unsigned integer value"},
        {"D1C1^-5", "C1, row 2: '-5' is not a valid unsigned integer value"},
        {"D1C1^5,5", "C1, row 2: '5,5' is not a valid unsigned integer value"},
        {"D1C2^5-", "C2, row 2: '5-' is not a valid integer value"},
        {"D1C2^-", "C2, row 2: '-' is not a valid integer value"},
        {"D1C3^5.5", "C3, row 2: '5.5' is not a valid unsigned number"},
        {"D1C3^,5", "C3, row 2: ',5' is not a valid unsigned number"},
        {"D1C3^1,2,3", "C3, row 2: '1,2,3' is not a valid unsigned number"},
    };
    for (const Case& c : cases) {
        // The refused cell keeps its value; the rest of the state is taken.
        g.SetRowSelect(0, false);
        EXPECT_NO_THROW(g.SetValue(head + "|" + c.entry)) << c.entry;
        EXPECT_EQ(g.Refusals(), c.message) << c.entry;
        EXPECT_EQ(g.Cells(0, 1), "1/8/2000") << c.entry;
        EXPECT_TRUE(g.DynEdits().empty()) << c.entry;
        EXPECT_TRUE(g.GetRowSelect(0)) << c.entry;
    }
    // Several refused, the others taken, each named once.
    g.SetValue(head + "|E1C0^x|D2C1^7|D1C2^y|E1C0^x");
    EXPECT_EQ(g.Refusals(), "C0, row 2: 'x' is not a valid date\nC2, row 2: 'y' is not a valid integer value");
    EXPECT_EQ(g.GetDynEditText(1, 2), "7");
    g.SetValue(head + "|E1C0^29/2/2020|D1C1^12|D1C2^-5|D1C3^5,25");
    EXPECT_EQ(g.Refusals(), "");
    EXPECT_EQ(g.Cells(0, 1), "29/2/2020");
    EXPECT_EQ(g.GetDynEditText(1, 1), "12");
    EXPECT_EQ(g.GetDynEditText(2, 1), "-5");
    EXPECT_EQ(g.GetDynEditText(3, 1), "5,25");
    g.SetValue(head + "|E1C0^|D1C1^");
    EXPECT_EQ(g.Cells(0, 1), "") << "an empty value is always allowed";
    g.SetDateFormat(gdUS);
    g.SetValue(head + "|E1C0^2/29/2020");
    EXPECT_EQ(g.Cells(0, 1), "2/29/2020");

    // A posted row in edit is checked as it is posted, not at its post: the
    // refused cell keeps its value and is handed to the framework, which
    // ends the request; a post of the row stays in edit.
    g.SetActiveRow(1);
    g.BeginEditRow();
    g.TakeRefusedParts();
    g.SetValue(Positional("", "R0", "0^0", "x", {"31/02/2020", "", "", ""}));
    EXPECT_EQ(g.Refusals(), "C0, row 2: '31/02/2020' is not a valid date");
    ASSERT_EQ(g.RefusedParts().size(), 1u);
    EXPECT_EQ(g.RefusedParts()[0].first, "C0, row 2");
    g.Post();
    EXPECT_EQ(g.Cells(0, 1), "2/29/2020");
    EXPECT_EQ(g.State(), gsEdit);
}

// A text dynamic editor whose footer sums, averages or bounds its column
// holds numbers ('3x' would be counted as 3 and kept as typed) with no more
// decimals than the footer shows (2, 1.5 and 0.25 would total "4").
TEST(ProtoState, ADynamicTextEditorWhoseFooterCountsTheColumnTakesNumbersItShows) {
    struct Case {
        TQorFooterType footer;
        int precision;
        const char* value;
        const char* refusal;  // "" when taken
    } cases[] = {
        {ftDynSum, 0, "3x", "C1, row 2: '3x' is not a valid integer value"},
        {ftDynAvg, 0, "3x", "C1, row 2: '3x' is not a valid integer value"},
        {ftDynMin, 0, "1e5", "C1, row 2: '1e5' is not a valid integer value"},
        {ftDynMax, 0, "x", "C1, row 2: 'x' is not a valid integer value"},
        {ftDynSum, 0, "1.5", "C1, row 2: '1.5' is not a valid integer value"},
        {ftDynSum, 0, "-2", ""},
        {ftDynSum, 0, "", ""},
        {ftDynSum, 2, "-2.25", ""},
        {ftDynSum, 2, "0.125", "C1, row 2: '0.125' has more than 2 decimals"},
        {ftDynSum, 2, "3x", "C1, row 2: '3x' is not a valid number"},
        // A footer that only shows text, or a page sum of the cells, leaves
        // the editor to take text.
        {ftText, 0, "3x", ""},
        {ftPageSum, 0, "3x", ""},
    };
    for (const Case& c : cases) {
        StateGrid g(2, 10, 5);
        g.Columns()[1].SetColumnType(ctDynEdit);
        g.Columns()[1].SetFooterType(c.footer);
        g.Columns()[1].SetDynPrecision(c.precision);
        g.SetDynEditText(1, 1, "4");
        g.SetValue(Positional("", "R0", "0^0", "x", {"", ""}) + "|D1C1^" + c.value);
        EXPECT_EQ(g.Refusals(), c.refusal) << c.footer << " " << c.value;
        EXPECT_EQ(g.GetDynEditText(1, 1), *c.refusal ? "4" : c.value) << c.footer << " " << c.value;
    }
}

TEST(ProtoState, APageJumpAppliesTheLeftPagesStateBeforeMoving) {
    // The page from row 10 is shown; the jump to page 2 carries its flags,
    // detail states and dynamic edits.
    StateGrid g(2, 40, 10);
    g.SetMouseSelect(msRowCheck);
    g.Columns()[1].SetColumnType(ctDynEdit);
    g.SetPage(1);
    g.SetValue(Positional("1000000001", "R0", "0^0", "0100000000", {"", ""}) + "|D3C1^7|gotop2");
    TStringList params;
    g.DoAsyncGotoPage(params);
    EXPECT_EQ(g.RowOffset(), 20);
    EXPECT_TRUE(g.GetRowSelect(10));
    EXPECT_TRUE(g.GetRowSelect(19));
    EXPECT_FALSE(g.GetRowSelect(20));
    EXPECT_FALSE(g.GetRowSelect(29));
    EXPECT_TRUE(g.GetDetailState(11));
    EXPECT_FALSE(g.GetDetailState(21));
    EXPECT_EQ(g.GetDynEditText(1, 13), "7");
    EXPECT_EQ(g.GetDynEditText(1, 23), "");
    // A refused jump moves nothing.
    EXPECT_EQ(MessageOf([&] {
                  g.SetValue(Positional("", "R0", "0^0", "x", {"", ""}) + "|gotop4");
              }),
              "Page index out of bounds (4)");
    EXPECT_EQ(g.RowOffset(), 20);
}

TEST(ProtoState, PostedValuesGoToTheActiveRowWithoutDirectPost) {
    StateGrid g(2, 10, 5);
    g.Columns()[0].SetEditor(edEdit);
    g.Columns()[1].SetEditor(edEdit);
    g.SetDirectPost(false);
    g.SetActiveRow(3);
    g.BeginEditRow();
    g.SetValue(Positional("", "R0", "0^0", "x", {"a%7Cb", "&nbsp;"}));
    EXPECT_EQ(g.Cells(0, 3), "a|b");
    EXPECT_EQ(g.Cells(1, 3), "");
}

TEST(ProtoState, TypedTextIsShownAsText) {
    StateGrid g(2, 10, 5);
    g.SetMouseSelect(msEdit);
    g.Columns()[0].SetEditor(edEdit);
    const std::string head = Positional("", "R0", "0^0", "x", {"", ""});
    g.SetValue(head + "|E1C0^%3Cb%3Ex%3C/b%3E%0D%0Ay|E2C0^plain");
    g.SetCells(1, 1, "<i>code</i>");
    std::string v;
    g.GetCellData(0, 1, v);
    EXPECT_EQ(v, "&lt;b&gt;x&lt;/b&gt;<br>y");
    g.GetCellData(1, 1, v);
    EXPECT_EQ(v, "<i>code</i>") << "markup set by code stays markup";
    EXPECT_EQ(g.Cells(0, 1), "<b>x</b>\r\ny") << "stored exactly";

    // The flag moves with its row and goes when code sets the cell.
    g.InsertRows(0, 1);
    EXPECT_TRUE(g.CellTyped(0, 2));
    EXPECT_FALSE(g.CellTyped(0, 1));
    g.DeleteRows(0, 2);
    EXPECT_TRUE(g.CellTyped(0, 0));
    g.Columns()[0].SetColumnType(ctNormal);
    g.SortSettings().SetShow(true);
    g.SortSettings().SetColumn(0);
    g.SortSettings().SetDirection(sdDescending);
    g.SetCells(0, 2, "zzz");
    g.ColumnHeaderClick(0);  // ascending by column 0: "", ..., "<b>x</b>...", "plain", "zzz"
    const int typedRow = [&] {
        for (int r = 0; r < g.TotalRows(); ++r)
            if (g.Cells(0, r) == "<b>x</b>\r\ny") return r;
        return -1;
    }();
    ASSERT_GE(typedRow, 0);
    EXPECT_TRUE(g.CellTyped(0, typedRow));
    for (int r = 0; r < g.TotalRows(); ++r) {
        if (g.Cells(0, r) == "zzz") {
            EXPECT_FALSE(g.CellTyped(0, r));
        }
    }
    g.SetCells(0, typedRow, "<b>by code</b>");
    EXPECT_FALSE(g.CellTyped(0, typedRow));
}

// Random posted texts built from the format's own pieces: every one is
// applied or refused with a message; none crashes or grows the row lists
// beyond the data.
TEST(ProtoState, RandomPostedTextsAreAppliedOrRefused) {
    const std::vector<std::string> pieces = {
        "|",         "^",          "~",           "%",      "%7C",     "%0",     "E",
        "D",         "C",          "R",           "x",      "1",       "0",      "-",
        "9",         "2147483647", "99999999999", "find",   "chclick", "gotop",  "gotor",
        "editrow",   "cellval",    "cellr",       "cellc",  "rselr",   "rselc",  "true",
        "ccellval",  "ccellr",     "ccellc",      "cindex", "&nbsp;",  "\\n",    "<b>",
        "\"",        "Goto",       "Move",        ":",      "EditRow", "G",      "RowCount",
        "CellClick", "CheckClick", "Find:",       "Last",   "Next",    "Filter", "ComboPromptSetValue"};
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    StateGrid g(3, 25, 10);
    g.Columns()[1].SetColumnType(ctDynCheckBox);
    g.Columns()[2].SetEditor(edEdit);
    int refused = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        const int n = static_cast<int>(next() % 24);
        for (int k = 0; k < n; ++k) text += pieces[next() % pieces.size()];
        try {
            if (i % 2 == 0)
                g.SetValue(text);
            else
                g.Submit(text);
        } catch (const Exception&) {
            ++refused;
        }
        ASSERT_LE(g.SelectList().Count(), 25) << text;
        ASSERT_LE(g.DetailStates().Count(), 25) << text;
        ASSERT_LE(g.DynEdits().size(), 75u) << text;
        ASSERT_GE(g.RowOffset(), 0) << text;
        ASSERT_LE(g.RowCount(), 25) << text;
    }
    EXPECT_GT(refused, 0);
}

// A refusal names the column as its header shows it: under a heading shared
// by several columns, by its own sub-title.
TEST(ProtoState, ACellIsNamedByItsSubTitleUnderASharedHeading) {
    StateGrid g(3, 10, 5);
    g.Columns()[0].SetTitle("<P align=\"center\">Personal details</P>");
    g.Columns()[0].SetSubTitle("<P align=\"center\">First name</P>");
    g.Columns()[1].SetSubTitle("<P align=\"center\">Last name</P>");
    g.Columns()[2].SetTitle("Age");
    g.Columns()[2].SetSubTitle("&nbsp;");
    EXPECT_EQ(g.CellName(0, 5), "First name, row 6");
    EXPECT_EQ(g.CellName(1, 0), "Last name, row 1");
    EXPECT_EQ(g.CellName(2, 0), "Age, row 1");
}

}  // namespace
}  // namespace qor
