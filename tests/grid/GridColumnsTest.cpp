// Columns: adding, inserting, copying, the display name and which setters
// invalidate the grid.
#include <gtest/gtest.h>

#include <functional>

#include "grid/StringGrid.h"

namespace qor {
namespace {

// Add copies the column before it, so the initial values can only be read from a column added to
// an empty collection. Tests that need them later in a collection call AddDefault.
TEST(GridColumns, FirstColumnHasInitialValues) {
    TQorAdvWebGrid grid;
    TQorAdvWebGridColumn* c = grid.Columns().Add();
    EXPECT_EQ(c->Title(), "");
    EXPECT_EQ(c->Width(), 128);
    EXPECT_EQ(c->WidthType(), wtAbsolute);
    EXPECT_EQ(c->Alignment(), taLeftJustify);
    EXPECT_TRUE(c->Visible());
    EXPECT_TRUE(c->CanSort());
    EXPECT_TRUE(c->ColumnHeaderClick());
    EXPECT_EQ(c->ColumnType(), ctNormal);
    EXPECT_EQ(c->Editor(), edNone);
    EXPECT_EQ(c->FooterFormat(), "%g");
    EXPECT_EQ(c->CheckTrue(), "true");
    EXPECT_EQ(c->CheckFalse(), "false");
    EXPECT_EQ(c->ButtonWidth(), 64);
    EXPECT_EQ(c->ComboEditorPromptIndex(), -1);
    EXPECT_EQ(c->SpinEditMaxValue(), 100);
    EXPECT_EQ(c->ProgressColor(), 255);
    EXPECT_EQ(c->ImageIndex(), -1);
    EXPECT_EQ(c->PopupWidth(), 200);
    EXPECT_EQ(c->PopupColor(), 0xFFFFFF);
    EXPECT_EQ(c->DefaultDynEdit(), "");
    EXPECT_EQ(c->SortFormat(), sfAlphabetic);
    EXPECT_EQ(c->Cursor(), crAuto);
}

TEST(GridColumns, AddCopiesPreviousColumnButNotTitleEditorOrName) {
    TQorAdvWebGrid grid;
    // Title, name and editor get non-default values here so that their absence in the second
    // column proves Add left them out. All settings must precede the second Add, because the copy
    // is taken during that call.
    TQorAdvWebGridColumn* first = grid.Columns().Add();
    first->SetTitle("Price");
    first->SetName("price");
    first->SetWidth(77);
    first->SetColumnType(ctProgress);
    first->Font().SetBold(true);
    first->ComboItems().Add("one");
    first->ComboIndexList().Add(4);
    first->SetEditor(edCombo);
    first->SetSortFormat(sfNumeric);
    first->SetSortPrefix("$");

    TQorAdvWebGridColumn* second = grid.Columns().Add();
    EXPECT_EQ(second->Title(), "");
    EXPECT_EQ(second->Width(), 77);
    EXPECT_EQ(second->ColumnType(), ctProgress);
    EXPECT_TRUE(second->Font().Bold());
    EXPECT_EQ(second->ComboItems().CommaText(), "one");
    EXPECT_EQ(second->ComboIndexList().StrValue(), "4");
    EXPECT_EQ(second->SortFormat(), sfNumeric);
    EXPECT_EQ(second->SortPrefix(), "$");
    // The combo list came across but the editor did not, so the new column holds combo items while
    // its editor is still edNone.
    EXPECT_EQ(second->Editor(), edNone);
    EXPECT_EQ(second->Name(), "");

    // The copy has objects of its own.
    second->ComboItems().Add("two");
    // Only the second column is changed and only the first is checked: a shared list would count 2
    // and a shared font would have lost its bold.
    second->Font().SetBold(false);
    EXPECT_EQ(first->ComboItems().Count(), 1);
    EXPECT_TRUE(first->Font().Bold());

    // A default column for callers that want one is a separate operation.
    TQorAdvWebGridColumn* plain = grid.Columns().AddDefault();
    // The column before it is 77 wide and of type ctProgress, so 128 and ctNormal show that
    // AddDefault ignores its neighbour.
    EXPECT_EQ(plain->Width(), 128);
    EXPECT_EQ(plain->ColumnType(), ctNormal);
}

TEST(GridColumns, InsertAddsDefaultColumnAtIndex) {
    TQorAdvWebGrid grid;
    grid.Columns().Add()->SetWidth(10);
    grid.Columns().Add()->SetTitle("B");
    // Column 0 is 10 wide, so a width of 128 shows that Insert, unlike Add, starts from the
    // defaults. "B" moves from index 1 to 2.
    TQorAdvWebGridColumn* inserted = grid.Columns().Insert(1);
    EXPECT_EQ(inserted->Width(), 128);
    EXPECT_EQ(grid.Columns().Count(), 3);
    EXPECT_EQ(grid.Columns()[2].Title(), "B");
    EXPECT_EQ(inserted->Index(), 1);
    EXPECT_THROW(grid.Columns().Insert(5), EListError);
    // Valid indexes run from 0 to Count() - 1. With three columns, 3 is the first one refused, and
    // a negative index throws the same exception.
    EXPECT_THROW(grid.Columns().Items(3), EListError);
    EXPECT_THROW(grid.Columns().Items(-1), EListError);
}

TEST(GridColumns, DisplayName) {
    TQorAdvWebGrid grid;
    for (int i = 0; i < 4; ++i) grid.Columns().Add();
    // Without a name the text is built from the zero-based index, so the fourth column reads
    // "Column 3". A name replaces the whole text.
    EXPECT_EQ(grid.Columns().Items(3)->GetDisplayName(), "Column 3");
    grid.Columns().Items(3)->SetName("Amount");
    EXPECT_EQ(grid.Columns().Items(3)->GetDisplayName(), "Amount");
}

TEST(GridColumns, AssignCopiesSettingsAndKeepsOwnIdentity) {
    TQorAdvWebGrid grid;
    // Both columns start from the defaults, so a non-default value in dst after Assign must have
    // come from src.
    TQorAdvWebGridColumn* src = grid.Columns().AddDefault();
    TQorAdvWebGridColumn* dst = grid.Columns().AddDefault();
    src->SetTitle("T");
    src->SetColumnType(ctCheckbox);
    src->SetFooterText("sum");
    src->SetDetailTemplate("<b>x</b>");
    src->SetMaxLength(9);
    src->SetName("src");
    src->SetEditor(edEdit);
    src->SetEnabled(false);
    src->SetSpinEditMinValue(-5);
    src->SetCellClass("c");
    src->SetSortSuffix(" kg");
    src->SetColor(0x123456);

    dst->Assign(*src);
    EXPECT_EQ(dst->Title(), "T");
    EXPECT_EQ(dst->ColumnType(), ctCheckbox);
    EXPECT_EQ(dst->FooterText(), "sum");
    EXPECT_EQ(dst->DetailTemplate(), "<b>x</b>");
    EXPECT_EQ(dst->MaxLength(), 9);
    EXPECT_EQ(dst->Color(), 0x123456);
    EXPECT_EQ(dst->SortSuffix(), " kg");
    // Assign skips the name, editor, enabled flag, spin minimum and cell class. Each was changed
    // on src, and dst still has its default.
    EXPECT_EQ(dst->Name(), "");
    EXPECT_EQ(dst->Editor(), edNone);
    EXPECT_TRUE(dst->Enabled());
    EXPECT_EQ(dst->SpinEditMinValue(), 0);
    EXPECT_EQ(dst->CellClass(), "");
}

TEST(GridColumns, AssignVisualPropertiesCopiesOnlyTheLook) {
    TQorAdvWebGrid grid;
    TQorAdvWebGridColumn* src = grid.Columns().AddDefault();
    TQorAdvWebGridColumn* dst = grid.Columns().AddDefault();
    src->SetColumnType(ctCheckbox);
    src->SetTitle("T");
    src->SetVisible(false);
    src->SetWidth(40);
    src->SetAlignment(taCenter);
    src->Font().SetColor(0xFF);
    src->ComboItems().Add("a");

    // This copy is narrower than Assign: width, alignment and font go over, while type, title,
    // visibility and combo items stay as they were in dst.
    dst->AssignVisualProperties(*src);
    EXPECT_EQ(dst->ColumnType(), ctNormal);
    EXPECT_EQ(dst->Title(), "");
    EXPECT_TRUE(dst->Visible());
    EXPECT_EQ(dst->ComboItems().Count(), 0);
    EXPECT_EQ(dst->Width(), 40);
    EXPECT_EQ(dst->Alignment(), taCenter);
    EXPECT_EQ(dst->Font().Color(), 0xFF);
}

TEST(GridColumns, AssignFromAnotherColumnClassIsAnInvalidCast) {
    TQorAdvWebGrid grid;
    TQorCustomWebGrid base;
    TQorWebGridColumn* plain = base.Columns().Add();
    TQorAdvWebGridColumn* adv = grid.Columns().Add();
    adv->SetWidth(33);
    EXPECT_THROW(adv->Assign(*plain), EInvalidCast);
    EXPECT_THROW(adv->AssignVisualProperties(*plain), EInvalidCast);
    // The check works in both directions: a plain column refuses the advanced one as a source,
    // although that class converts to its own.
    EXPECT_THROW(plain->Assign(*adv), EInvalidCast);
    EXPECT_EQ(adv->Width(), 33);  // nothing copied before the check
}

TEST(GridColumns, OnlyChangingSettersInvalidateTheGrid) {
    TQorAdvWebGrid grid;
    TQorAdvWebGridColumn* c = grid.Columns().Add();
    // The entries expecting false also change the stored value, for instance ImageIndex from -1 to
    // 2. The grid stays valid because of which property was set, not because nothing changed.
    struct Case {
        const char* name;
        std::function<void()> set;
        bool invalidates;
    } cases[] = {
        {"Title", [&] { c->SetTitle("x"); }, true},
        {"Width", [&] { c->SetWidth(5); }, true},
        {"Color", [&] { c->SetColor(clRed); }, true},
        {"Font", [&] { c->SetFont(TIWFont()); }, true},
        {"ImageIndex", [&] { c->SetImageIndex(2); }, false},
        {"ComboItems",
         [&] {
             c->SetComboItems(TStringList{"a", "b"});
         },
         false},
        {"ColumnHeaderClick", [&] { c->SetColumnHeaderClick(false); }, false},
        {"Editor", [&] { c->SetEditor(edEdit); }, false},
    };
    for (const Case& k : cases) {
        // The flag stays set until it is cleared, so without this reset an earlier setter would
        // answer for a later one.
        grid.ClearInvalidation();
        k.set();
        EXPECT_EQ(grid.Invalidated(), k.invalidates) << k.name;
    }
    grid.ClearInvalidation();
    // Deleting comes last because c and the setters captured above refer to this column.
    grid.Columns().Delete(0);
    EXPECT_TRUE(grid.Invalidated());
}

TEST(GridColumns, CollectionAssignCopiesEveryColumn) {
    TQorAdvWebGrid a, b;
    a.Columns().Add()->SetTitle("one");
    a.Columns().Add()->SetTitle("two");
    // The target starts with a column of its own: a count of 2 rather than 3 shows that assigning
    // replaces the old columns.
    b.Columns().Add();
    b.SetColumns(a.Columns());
    ASSERT_EQ(b.Columns().Count(), 2);
    EXPECT_EQ(b.Columns()[1].Title(), "two");
    // The copied column belongs to the target's collection, not to the one it was copied from.
    EXPECT_EQ(b.Columns()[1].Collection(), &b.Columns());
}

}  // namespace
}  // namespace qor
