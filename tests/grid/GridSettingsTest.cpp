// Settings objects: defaults, which changes reach the grid, and copying on
// assignment (the grid never adopts an object it is handed).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "grid/StringGrid.h"

namespace qor {
namespace {

TEST(GridSettings, ControllerDefaultsAndNotification) {
    TQorAdvWebGrid grid;
    TQorAdvWebGridController& c = grid.Controller();
    EXPECT_EQ(c.TextPrev(), "Prev");
    EXPECT_EQ(c.TextNext(), "Next");
    EXPECT_EQ(c.TextFirst(), "First");
    EXPECT_EQ(c.TextLast(), "Last");
    EXPECT_EQ(c.Height(), 22);
    EXPECT_EQ(c.MaxPages(), 10);
    EXPECT_EQ(c.IndicatorFormat(), "%d of %d");
    EXPECT_EQ(c.HintFind(), "Find");
    EXPECT_EQ(c.Position(), cpTop);
    EXPECT_EQ(c.Pager(), cpPrevNext);
    EXPECT_EQ(c.PagerType(), cptLink);

    // Cleared first so that the flag shows only what the next setter does. A new indicator format
    // does not set it, but a new link text does.
    grid.ClearInvalidation();
    c.SetIndicatorFormat("%d / %d");
    EXPECT_FALSE(grid.Invalidated());
    c.SetTextNext(">>");
    EXPECT_TRUE(grid.Invalidated());
}

TEST(GridSettings, WhichChangesInvalidateTheGrid) {
    TQorAdvWebGrid grid;
    // The cases share one grid and their changes add up, so each lambda captures it by reference.
    // The name appears only in the failure message, to tell which setter went wrong.
    struct Case {
        const char* name;
        std::function<void()> set;
        bool invalidates;
    } cases[] = {
        {"Bands.PrimaryColor", [&] { grid.Bands().SetPrimaryColor(clRed); }, false},
        {"Bands.Active", [&] { grid.Bands().SetActive(true); }, false},
        {"CellComment.Color", [&] { grid.CellComment().SetColor(clRed); }, true},
        {"Borders.Padding", [&] { grid.Borders().SetPadding(2); }, true},
        {"FooterBorders.Width", [&] { grid.FooterBorders().SetWidth(2); }, true},
        {"Scroll.Style", [&] { grid.Scroll().SetStyle(scAuto); }, true},
        {"Scroll.ScrollbarFaceColor", [&] { grid.Scroll().SetScrollbarFaceColor(clRed); }, false},
        {"Controller.Font", [&] { grid.Controller().SetFont(TIWFont()); }, true},
        {"Controller.MaxPages", [&] { grid.Controller().SetMaxPages(3); }, false},
        {"ColumnHeaderFont", [&] { grid.SetColumnHeaderFont(TIWFont()); }, true},
        {"ShowFooter", [&] { grid.SetShowFooter(true); }, true},
        {"RadioSelection", [&] { grid.SetRadioSelection(2); }, true},
        {"HoverColor", [&] { grid.SetHoverColor(clRed); }, false},
    };
    for (const Case& k : cases) {
        // The flag stays set once raised. Without this reset, the first setter that invalidates
        // would make every later false case fail.
        grid.ClearInvalidation();
        k.set();
        EXPECT_EQ(grid.Invalidated(), k.invalidates) << k.name;
    }
}

TEST(GridSettings, CellCommentDefaults) {
    TQorAdvWebGrid grid;
    const TQorAdvWebGridCellComment& cc = grid.CellComment();
    // Compared as HTML text, so the expected value does not depend on the order in which the color
    // number keeps its red, green and blue parts.
    EXPECT_EQ(ColorToHTML(cc.Color()), "#90D8F0");
    EXPECT_EQ(ColorToHTML(cc.BorderColor()), "#36A4D9");
    EXPECT_EQ(ColorToHTML(cc.Font().Color()), "#155F8E");
    EXPECT_EQ(cc.Size(), 5);
    EXPECT_EQ(cc.DisplayType(), dtMouseOver);
    EXPECT_EQ(grid.Bands().PrimaryColor(), clInfoBk);
    EXPECT_EQ(grid.Bands().SecondaryColor(), 0xFFFFFF);
    EXPECT_EQ(grid.Glyphs().EditHint(), "Edit");
    EXPECT_EQ(grid.Glyphs().PostHint(), "Post");
    EXPECT_EQ(grid.Glyphs().CancelHint(), "Cancel");
    EXPECT_EQ(grid.RowHeader().Width(), 22);
    EXPECT_EQ(grid.RowHeader().Color(), clBtnFace);
}

TEST(GridSettings, SettersCopyAndNeverAdoptTheGivenObject) {
    TQorAdvWebGrid grid;
    // The address is taken before the assignment, to show afterwards that the grid still has the
    // same controller object and only its values changed.
    TQorAdvWebGridController* owned = &grid.Controller();
    {
        // This object is destroyed at the end of the block. If the grid had kept a pointer to it,
        // or to its list or borders, the checks below would read freed memory.
        auto other = std::make_unique<TQorAdvWebGridController>();
        other->SetTextNext("Forward");
        other->SetMaxPages(4);
        // The row count list and the borders are objects inside the controller, so they must be
        // copied by content too.
        other->RowCountValues().Add("25");
        other->Borders().SetWidth(3);
        grid.SetController(*other);
    }  // the given object is gone; the grid kept copies
    EXPECT_EQ(&grid.Controller(), owned);
    EXPECT_EQ(grid.Controller().TextNext(), "Forward");
    EXPECT_EQ(grid.Controller().MaxPages(), 4);
    EXPECT_EQ(grid.Controller().RowCountValues().CommaText(), "25");
    EXPECT_EQ(grid.Controller().Borders().Width(), 3);
    // The grid's own hook survives the copy.
    grid.ClearInvalidation();
    // The given controller belonged to no grid. If assignment had also taken over its change hook,
    // the grid would no longer hear of this caption.
    grid.Controller().SetCaption("x");
    EXPECT_TRUE(grid.Invalidated());

    {
        TQorWebGridScroll scroll;
        scroll.SetStyle(scAlways);
        scroll.SetScrollbarArrowColor(clRed);
        grid.SetScroll(scroll);
    }
    EXPECT_EQ(grid.Scroll().Style(), scAlways);
    EXPECT_EQ(grid.Scroll().ScrollbarArrowColor(), clRed);

    {
        // The same rule for the other setters: each source is a local that is gone before the grid
        // is read again.
        TQorRGBorders borders;
        borders.SetPadding(6);
        grid.SetColumnHeaderBorders(borders);
        TQorAdvWebGridBands bands;
        bands.SetActive(true);
        grid.SetBands(bands);
        TQorWebGridRowHeader header;
        header.SetShow(true);
        grid.SetRowHeader(header);
        TIWGridClientEvents events;
        events.CellClick().Add("alert(1);");
        grid.SetClientEvents(events);
    }
    EXPECT_EQ(grid.ColumnHeaderBorders().Padding(), 6);
    EXPECT_TRUE(grid.Bands().Active());
    EXPECT_TRUE(grid.RowHeader().Show());
    // Text ends every entry with a carriage return and line feed, the last one included.
    EXPECT_EQ(grid.ClientEvents().CellClick().Text(), "alert(1);\r\n");
}

TEST(GridSettings, AssignFromAnotherClassRaisesTheAssignmentError) {
    TQorRGBorders borders;
    TQorAdvWebGridBands bands;
    try {
        // Assign compiles for any settings object, so a mismatch shows only at run time. The
        // message names the source class first and the target second.
        borders.Assign(bands);
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TQorAdvWebGridBands to a TQorRGBorders");
    }
}

TEST(GridSettings, NodeAssignCopiesOnlyHints) {
    TIWGridNode a, b;
    a.SetHintOpen("open");
    a.SetHintClosed("closed");
    a.SetNodeOpenURL("/files/open.gif");
    b.Assign(a);
    EXPECT_EQ(b.HintOpen(), "open");
    EXPECT_EQ(b.HintClosed(), "closed");
    // The URL was set on the source but does not come across. Code that needs the whole node
    // copied must set its pictures itself.
    EXPECT_EQ(b.NodeOpenURL(), "");
    TQorRGBorders other;
    // Here a foreign class raises EInvalidCast, so a handler that expects the "Cannot assign" text
    // will not find it promised for nodes.
    EXPECT_THROW(b.Assign(other), EInvalidCast);
}

TEST(GridSettings, ClientEventTemplates) {
    EXPECT_EQ(TIWGridClientEvents::GetJSFunction("NodeClick"), "NodeClick(obj,r); // obj=Object, r=Row");
    // Names are matched by exact case. A name without a template gives an empty string and no
    // exception, so the caller has to check for it.
    EXPECT_EQ(TIWGridClientEvents::GetJSFunction("nodeclick"), "");
    EXPECT_EQ(TIWGridClientEvents::GetJSFunction("EditChange"), "");
    EXPECT_EQ(TIWGridClientEvents::GetJSFunction("HoverRow"),
              "HoverRow(obj,r,active); //obj=Object, r = row, active=true on hover over row");
    EXPECT_EQ(TIWGridClientEvents::GetJSFunction("PopupEditOk"),
              "PopupEditOk(obj,ctrl,cellid,c,r); // obj=Object, ctrl=edit, cellid = id of cell, c=Column, r=Row");
}

TEST(GridSettings, AsyncSortEventHasTwoNames) {
    TQorAdvWebGrid grid;
    int fired = 0;
    grid.SetOnAsyncColumnSortClick([&](TQorCustomWebGrid&, TStringList&, int) { ++fired; });
    // The handler was set under one name and is read under the other, so both must reach the same
    // event. ASSERT ends the test here if it is empty, because it is called just below.
    ASSERT_TRUE(grid.OnAsyncSortClick());
    TStringList params;
    grid.OnAsyncSortClick()(grid, params, 1);
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace qor
