// The pager bar: navigation by pager kind and type, page-list blocks, the
// position indicator, the drop-down list, find button and rows-per-page
// selector.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "grid/StringGrid.h"
#include "tests/grid/RenderTestUtil.h"

namespace qor {
namespace {

using test::CountOf;
using test::FillGrid;
using test::GridRender;
using test::HtmlBalanceFault;

// With one row per page the number of rows is also the number of pages, so {11, 1, 0} means eleven
// pages with the first one shown. The page counts from zero.
struct Pager {
    int rows = 30, perPage = 1, page = 0;
    TControllerPager pager = cpPageList;
    TControllerPagerType type = cptLink;
    int maxPages = 10;
};

// The bar's content after a render of the configured page.
std::string Bar(const Pager& p, const std::function<void(TQorAdvWebGrid&)>& more = {}) {
    // Renders twice: first the whole table, whose nesting is checked, then the bar alone inside a
    // session. The returned text comes from the second rendering and is not cut out of the first.
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 1, p.rows);
    grid.SetRowCount(p.perPage);
    grid.SetPage(p.page);
    grid.Controller().SetPager(p.pager);
    grid.Controller().SetPagerType(p.type);
    grid.Controller().SetMaxPages(p.maxPages);
    // Runs after the settings from the Pager, so a callback can override any of them.
    if (more) more(grid);
    const std::string html = g.Table(grid);
    EXPECT_EQ(HtmlBalanceFault(html), "");
    return g.app.InSession([&] { return grid.RenderController(true, true); });
}

std::string Link(int index, const std::string& label) {
    // The index is the zero-based target page, while the label is free text, so the same helper
    // describes page numbers and block arrows. The trailing space entity is included so that
    // joined calls match neighbouring links exactly, with nothing in between.
    return "<a href=\"#\" onclick=\"GASGoto(GRID1Obj, " + std::to_string(index) + ", GRID1IWCL, false);\">" + label +
           "</a>&nbsp;";
}
std::string Button(int index, const std::string& label) {
    // The attribute name is in lower case here, whereas the disabled button of the current page is
    // written with TYPE in capitals. A match on this form therefore counts clickable buttons only.
    return "<INPUT type=\"BUTTON\" onclick=\"GASGoto(GRID1Obj, " + std::to_string(index) +
           ", GRID1IWCL, false);\" value=\"" + label + "\">&nbsp;";
}

TEST(GridPager, PageListBlocks) {
    // Eleven pages, MaxPages 10, first page: links are blocked, buttons not.
    std::string bar = Bar({11, 1, 0, cpPageList, cptLink});
    // The current page is plain text and not a link, so the bar opens with a bare 1 followed by
    // the link to index 1.
    EXPECT_THAT(bar, ::testing::HasSubstr("1&nbsp;" + Link(1, "2"))) << bar;
    // The forward arrow leads to index 10, the first page of the next block, and page 11 gets no
    // number of its own.
    EXPECT_THAT(bar, ::testing::HasSubstr(Link(9, "10") + Link(10, "&gt;")));
    EXPECT_THAT(bar, ::testing::Not(::testing::HasSubstr("&lt;")));
    EXPECT_THAT(bar, ::testing::Not(::testing::HasSubstr(">11<")));
    bar = Bar({11, 1, 0, cpPageList, cptButton});
    EXPECT_THAT(bar, ::testing::HasSubstr("<INPUT TYPE=\"BUTTON\" value=\"1\" disabled>&nbsp;" + Button(1, "2")));
    // Buttons ignore the limit of 10: all eleven pages are listed and there are no arrows.
    EXPECT_THAT(bar, ::testing::HasSubstr(Button(10, "11")));
    EXPECT_THAT(bar, ::testing::Not(::testing::HasSubstr("&gt;")));

    // Thirty pages, page 13 shown: block 11 to 20 with both arrows.
    bar = Bar({30, 1, 12, cpPageList, cptLink});
    // Index 12 lies in the block that starts at index 10, which is labelled 11. The back arrow
    // goes to index 9, the last page of the previous block, and not to that block's start.
    EXPECT_THAT(bar,
                ::testing::HasSubstr(Link(9, "&lt;") + Link(10, "11") + Link(11, "12") + "13&nbsp;" + Link(13, "14")))
        << bar;
    // The block ends with index 19, labelled 20, and the forward arrow goes on to index 20, which
    // is page 21.
    EXPECT_THAT(bar, ::testing::HasSubstr(Link(19, "20") + Link(20, "&gt;")));
    bar = Bar({30, 1, 12, cpPageList, cptImageButton});
    // Image buttons are split into blocks like links, although each entry is drawn as a button.
    EXPECT_THAT(bar, ::testing::HasSubstr(Button(9, "&lt;") + Button(10, "11")));
    EXPECT_THAT(bar, ::testing::HasSubstr(Button(12, "13")));  // the current page stays clickable
    EXPECT_THAT(bar, ::testing::Not(::testing::HasSubstr("disabled")));

    // Picture pager with a page list: every page a button, none disabled.
    bar = Bar({4, 1, 1, cpPageList, cptImage});
    // Four pages give four clickable buttons, the current page included.
    EXPECT_EQ(CountOf(bar, "<INPUT type=\"BUTTON\""), 4u);
    EXPECT_THAT(bar, ::testing::Not(::testing::HasSubstr("disabled")));
}

// A limit of 0 or -3 acts like 1. On page 3 of 5 each block is a single page, so the arrows lead
// to the direct neighbours, indexes 1 and 3.
TEST(GridPager, MaxPagesBelowOneIsOnePagePerBlock) {
    for (int maxPages : {0, -3}) {
        const std::string bar = Bar({5, 1, 2, cpPageList, cptLink, maxPages});
        EXPECT_THAT(bar, ::testing::HasSubstr(Link(1, "&lt;") + "3&nbsp;" + Link(3, "&gt;"))) << bar;
    }
}

// Goes through the same commands in each pager type: link, button, image button and picture. What
// varies is how an unavailable direction is shown, where the title comes from, and whether a click
// submits or calls back.
TEST(GridPager, PrevNextKinds) {
    // Middle page: all available.
    std::string bar = Bar({3, 1, 1, cpPrevNext, cptLink});
    EXPECT_THAT(bar, ::testing::HasSubstr(
                         "<a href=\"#\" onclick=\"SubmitClick('GRID1','Prev',false);return false;\">Prev</a>&nbsp;<a "
                         "href=\"#\" onclick=\"SubmitClick('GRID1','Next',false);return false;\">Next</a>"))
        << bar;
    // First page, ShowPagersAlways: the unavailable link as plain text.
    bar = Bar({3, 1, 0, cpPrevNextFirstLast, cptLink},
              [](TQorAdvWebGrid& g) { g.Controller().SetShowPagersAlways(true); });
    EXPECT_THAT(bar, ::testing::HasSubstr("First&nbsp;Prev&nbsp;<a href=\"#\"")) << bar;
    bar = Bar({3, 1, 2, cpPrevNextFirstLast, cptButton},
              [](TQorAdvWebGrid& g) { g.Controller().SetShowPagersAlways(true); });
    // On the last page the button keeps its click handler and is only marked as disabled, while
    // the link type drops the anchor altogether.
    EXPECT_THAT(bar, ::testing::HasSubstr(
                         "<INPUT type=\"BUTTON\" onclick=\"SubmitClick('GRID1','Next',false);return false;\"DISABLED "
                         "value=\"Next\">&nbsp;"))
        << bar;
    bar = Bar({3, 1, 1, cpPrevNextFirstLast, cptImageButton},
              [](TQorAdvWebGrid& g) { g.Controller().SetHintLast("To the end"); });
    // No hint was set for First, so its title is the button's text. Last has a hint, and the hint
    // replaces the text.
    EXPECT_THAT(bar, ::testing::HasSubstr(
                         " title=\"First\"><span style=\"font-size:7pt;\">&#9668;&#9668;</span></BUTTON>&nbsp;"))
        << bar;
    EXPECT_THAT(bar, ::testing::HasSubstr(
                         " title=\"To the end\"><span style=\"font-size:7pt;\">&#9658;&#9658;</span></BUTTON>&nbsp;"));
    // Pictures: a URL wins over a loaded picture.
    bar = Bar({3, 1, 1, cpPrevNext, cptImage}, [](TQorAdvWebGrid& g) { g.Controller().SetImgNextURL("next.png"); });
    // A span is not focusable by itself, so the tab index and the button role are what make the
    // picture reachable from the keyboard.
    EXPECT_THAT(bar,
                ::testing::HasSubstr("<span tabindex=\"0\" role=\"button\" data-gridkey "
                                     "onclick=\"SubmitClick('GRID1','Next',false);return false;\" title=\"Next\"><IMG "
                                     "src=\"next.png\""))
        << bar;
    // Without a text the picture has no title; a hint is the title, escaped.
    bar = Bar({3, 1, 1, cpPrevNext, cptImage}, [](TQorAdvWebGrid& g) {
        g.Controller().SetImgNextURL("next.png");
        g.Controller().SetTextNext("");
    });
    EXPECT_THAT(bar, ::testing::HasSubstr("return false;\" ><IMG src=\"next.png\"")) << bar;
    // The text of Last is left as it is, which shows that a hint takes precedence over it. The
    // quotes in the hint must become entities, or they would end the title attribute early.
    bar = Bar({3, 1, 1, cpPrevNextFirstLast, cptImage}, [](TQorAdvWebGrid& g) {
        g.Controller().SetImgLastURL("last.png");
        g.Controller().SetHintLast("To \"the\" end");
    });
    EXPECT_THAT(bar, ::testing::HasSubstr("'Last',false);return false;\" title=\"To &quot;the&quot; end\"><IMG "
                                          "src=\"last.png\""))
        << bar;
    // Asynchronous paging calls the callbacks instead.
    bar = Bar({3, 1, 1, cpPrevNext, cptLink}, [](TQorAdvWebGrid& g) { g.SetAsyncPaging(true); });
    // The command is no longer submitted by name: the click names the onNextPage event and the
    // grid's DoAsyncNextPage callback.
    EXPECT_THAT(bar,
                ::testing::HasSubstr(
                    "onclick=\"processAjaxEvent('onNextPage', GRID1IWCL,'GRID1.DoAsyncNextPage',true, null, true);\""));
}

TEST(GridPager, DropDownIndicatorFindAndRowsPerPage) {
    // Twenty-five rows at ten per page make three pages. Index 1 starts after ten rows, so the
    // indicator reads 11-20, and the list selects the one-based value 2.
    std::string bar = Bar({25, 10, 1, cpDropDownList, cptLink}, [](TQorAdvWebGrid& g) {
        g.Controller().SetIndicatorType(itRecordFromTo);
        g.Controller().SetIndicatorFormat("%d-%d of %d");
    });
    EXPECT_THAT(bar, ::testing::HasSubstr(
                         "<select id=\"GRID1DropDownList\" onChange=\"SelectPage(GRID1Obj, this, '', false);\">"
                         "<option value=\"1\" >1</option><option value=\"2\" selected>2</option><option value=\"3\" "
                         ">3</option></select>"))
        << bar;
    EXPECT_THAT(bar, ::testing::HasSubstr("&nbsp;11-20 of 25"));
    bar = Bar({25, 10, 2, cpDropDownList, cptLink}, [](TQorAdvWebGrid& g) {
        g.SetAsyncPaging(true);
        g.Controller().SetIndicatorType(itRecordFromTo);
        g.Controller().SetIndicatorFormat("%d-%d of %d");
    });
    // Asynchronous paging changes the last two arguments: the grid's IWCL variable replaces the
    // empty string, and the final flag becomes true.
    EXPECT_THAT(bar, ::testing::HasSubstr("onChange=\"SelectPage(GRID1Obj, this, GRID1IWCL, true);\""));
    EXPECT_THAT(bar, ::testing::HasSubstr("&nbsp;21-25 of 25"));  // the last page ends at the total

    // A single page: caption, find button and selector only.
    bar = Bar({3, 10, 0, cpPageList, cptLink}, [](TQorAdvWebGrid& g) {
        g.Controller().SetCaption("Rows");
        g.Controller().SetIndicatorType(itRecordNr);
        g.Controller().SetShowFind(true);
        // The handler can stay empty because the bar is only rendered and the button is never
        // clicked.
        g.OnAsyncFind = [](TQorCustomWebGrid&, TStringList&, const std::string&) {};
        g.Controller().SetRowCountSelect(true);
        // Entries are offered as they stand, so x becomes an option too. The entry 10 is selected
        // because it equals the current rows per page.
        g.Controller().RowCountValues().SetCommaText("5,10,x");
        g.Controller().SetRowCountSelectLabelAfter("per page");
    });
    EXPECT_THAT(bar, ::testing::Not(::testing::HasSubstr("GASGoto")));
    EXPECT_THAT(bar, ::testing::Not(::testing::HasSubstr(" of ")));
    EXPECT_THAT(bar, ::testing::HasSubstr(
                         "Rows&nbsp;<BUTTON onclick=\"find(GRID1Obj, false, true, GRID1IWCL)\" title=\"Find\">"))
        << bar;
    EXPECT_THAT(bar, ::testing::HasSubstr(
                         "<SELECT id=\"GRID1rcs\" onChange=RowCountChange(GRID1Obj,this)><OPTION VALUE=\"5\">5</OPTION>"
                         "<OPTION VALUE=\"10\" SELECTED>10</OPTION><OPTION VALUE=\"x\">x</OPTION></SELECT>"));
    EXPECT_THAT(bar, ::testing::HasSubstr("&nbsp;per page"));
}

// With zero rows per page neither the page list nor the configured page indicator is drawn. The
// bar is compared as a whole, so any extra output makes this fail.
TEST(GridPager, RowCountZeroThroughTheApiGivesTheCaptionOnly) {
    const std::string bar =
        Bar({30, 0, 0, cpPageList, cptLink}, [](TQorAdvWebGrid& g) { g.Controller().SetIndicatorType(itPageNr); });
    EXPECT_EQ(bar, "<FONT style=\"font-size:10pt;\">&nbsp;</FONT>");
}

}  // namespace
}  // namespace qor
