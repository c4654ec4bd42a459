// The data-bound grid over the demonstration database: paging by the data
// set, cell texts, templates, pictures from graphic fields, lookup lists,
// editing posted back to the file (read on a connection of its own), and a
// whole page rendered from a query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "grid/DBGrid.h"
#include "grid/WorkbookIO.h"
#include "platform/data/DataTestUtil.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"
#include "spreadsheet/file/WorkbookFile.h"

namespace qor::test {
namespace {

// A page with one grid bound to one query, the set-up most tests here start from. The constructor
// wires connection, query, data source and grid but adds no columns, so each test decides what the
// grid shows. The default query has no order clause; a test that needs a certain record first
// passes its own SQL.
class TDBGridForm : public TIWAppForm {
public:
    explicit TDBGridForm(const std::string& folder, const std::string& sql = "select * from biolife") {
        conn.SetConnectionString("Data Source=" + folder + "/demos.mdb");
        query.SetConnection(&conn);
        query.SQL().SetText(sql);
        source.SetDataSet(&query);
        grid = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
        // The query is open before the grid gets its source, so the grid meets a data set with
        // live fields as soon as it is bound.
        query.Open();
        grid->SetDataSource(&source);
    }
    // Declaration order matters: members are destroyed in reverse, so the source goes before the
    // query and the query before the connection, each while the object it points to still exists.
    TADOConnection conn;
    TADOQuery query;
    TDataSource source;
    TQorDBAdvWebGrid* grid;
};

// Gives each test its own folder of demonstration databases and its own application. The grid
// works through a connection string naming demos.mdb, while the checks read demos.db with Sqlite3,
// so a value counts as stored only once it has reached the file and not just the data set's
// buffer.
class DBGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureDemoDatabases(dir.Path());
        // The global controller points into the app member. TearDown resets it because fixture
        // members are destroyed only afterwards, and the global would otherwise outlive what it
        // points to.
        SetGServerController(&app.Controller());
    }
    void TearDown() override { SetGServerController(nullptr); }
    // Each call creates a further form with its own connection, query and cursor, so a test may
    // hold two of them without one moving the other.
    TDBGridForm* Form(const std::string& sql = "select * from biolife") {
        return app.CreateForm<TDBGridForm>(dir.Path(), sql);
    }
    // Reads a cell's markup inside the session. The row counts within the page from 0, and the
    // result is whatever GetCellData leaves in the string, which starts empty.
    std::string Cell(TQorCustomDBAdvWebGrid& g, int c, int r = 0) {
        return app.InSession([&] {
            std::string v;
            g.GetCellData(c, r, v);
            return v;
        });
    }
    // Declared before the application so that it is destroyed after it.
    ScratchFolder dir;
    TestApp app;
};

// The grid here has no data source at all. Output variables start with values such as "x" and -1,
// so a call that left them alone would fail the checks.
TEST_F(DBGridTest, AClosedDataSetReadsEmptyAndPagesNothing) {
    TQorDBAdvWebGrid grid;
    grid.Columns().Add()->SetDataField("Species Name");
    std::string v = "x";
    int called = 0;
    grid.OnGetCellData = [&](TQorCustomWebGrid&, int, int, std::string&) { ++called; };
    grid.GetCellData(0, 0, v);
    EXPECT_EQ(v, "&nbsp;");
    // The cell handler is skipped entirely without an open data set, so page code is not asked
    // about records that do not exist.
    EXPECT_EQ(called, 0);
    int total = -1, offset = -1, active = -1;
    grid.GetPagingInfo(total, offset, active);
    EXPECT_EQ((std::array<int, 3>{total, offset, active}), (std::array<int, 3>{0, 0, 2}));
    grid.SetShowRowsAlways(true);
    grid.GetPagingInfo(total, offset, active);
    // No row count was set, so the 10 is the grid's default page size, reported as the total
    // because a full page is to be shown even without records.
    EXPECT_EQ(total, 10);
    EXPECT_EQ(grid.GetGridState(), gsBrowse);
    std::string url = "x";
    grid.GetURLText(0, 0, "link", url);
    EXPECT_EQ(url, "&nbsp;");
    // Being data bound belongs to the kind of grid and does not depend on a source being assigned.
    EXPECT_TRUE(grid.IsDataBound());
}

TEST_F(DBGridTest, PagingInfoFollowsTheCursorAndLeavesItOnThePagesFirstRecord) {
    auto* f = Form("select * from orders order by OrderNo limit 35");
    TQorDBAdvWebGrid& g = *f->grid;
    g.SetRowCount(10);
    g.Columns().Add()->SetDataField("OrderNo");
    // Moves from index 0 to 23. With ten rows a page that is page 23 / 10 + 1 = 3, whose first
    // record has index 20.
    f->query.MoveBy(23);
    int total = 0, offset = 0, active = 0;
    g.GetPagingInfo(total, offset, active);
    EXPECT_EQ((std::array<int, 3>{total, offset, active}), (std::array<int, 3>{35, 20, 3}));
    // GetPagingInfo moves the cursor as a side effect: from 23 back to 20, which is why the active
    // row within the page becomes 0.
    EXPECT_EQ(f->query.CursorIndex(), 20);
    EXPECT_EQ(g.GetActiveRowInPage(), 0);
    // A page near the end, and a last record whose Next left the end marker.
    f->query.Last();
    f->query.Next();
    g.GetPagingInfo(total, offset, active);
    // The last of 35 records has index 34, so its page starts at 30 and is the fourth, holding
    // only five records.
    EXPECT_EQ((std::array<int, 3>{total, offset, active}), (std::array<int, 3>{35, 30, 4}));
    // Moving to the page's first record also clears the end marker. If it stayed set, the cells
    // would read as empty, as at the end of the data set.
    EXPECT_FALSE(f->query.Eof());
    EXPECT_NE(Cell(g, 0), "&nbsp;");
    // Fewer records than a page, shown as a full page on request.
    auto* small = Form("select * from orders order by OrderNo limit 4");
    small->grid->SetShowRowsAlways(true);
    small->grid->GetPagingInfo(total, offset, active);
    EXPECT_EQ(total, 10);
    // While inserting, the new row counts.
    f->query.First();
    // The inserted record is not posted yet, but it needs a row on the page, so the total goes
    // from 35 to 36.
    f->query.Insert();
    g.GetPagingInfo(total, offset, active);
    EXPECT_EQ(total, 36);
}

TEST_F(DBGridTest, CellsShowFieldTextsEscapedAndDecimalPointsOfTheGrid) {
    auto* f = Form("select * from parts order by PartNo");
    TQorDBAdvWebGrid& g = *f->grid;
    auto* desc = g.Columns().Add();
    desc->SetDataField("Description");
    auto* cost = g.Columns().Add();
    cost->SetDataField("Cost");
    auto* dyn = g.Columns().Add();
    dyn->SetDataField("ListPrice");
    // A dynamic edit column is included to show that GetCellData returns its plain formatted text,
    // the same as for a normal column.
    dyn->SetColumnType(ctDynEdit);
    auto* missing = g.Columns().Add();
    // A column naming a field the query lacks must read as an empty cell and must not raise an
    // error.
    missing->SetDataField("NoSuchField");
    g.SetDecimalPoint(',');
    f->query.Edit();
    f->query.FieldByName("Description").SetAsString("Mask <b>& \"lens\"\r\nline two");
    f->query.FieldByName("Cost").SetAsFloat(18.5);
    f->query.FieldByName("ListPrice").SetAsFloat(39.95);
    f->query.Post();
    // Angle brackets and the ampersand become entities, quotes stay as they are, and the carriage
    // return and line feed together give one line break, not two.
    EXPECT_EQ(Cell(g, 0), "Mask &lt;b&gt;&amp; \"lens\"<BR>line two");
    EXPECT_EQ(Cell(g, 1), "18,5");
    EXPECT_EQ(Cell(g, 2), "39,95");
    EXPECT_EQ(Cell(g, 3), "&nbsp;");
    // Characters of several bytes come through whole, beside line breaks.
    f->query.Edit();
    // Here a line feed and a carriage return stand alone, and each gives its own break. The
    // multi-byte characters beside them would be damaged if the text were escaped with bytes
    // mistaken for characters.
    f->query.FieldByName("Description").SetAsString("Zo\u00eb\n\u6f22\u5b57 \U0001F600\r<i>");
    f->query.Post();
    EXPECT_EQ(Cell(g, 0), "Zo\u00eb<BR>\u6f22\u5b57 \U0001F600<BR>&lt;i&gt;");
    // Titles: the field's label unless the column has one.
    std::string title;
    g.GetColumnTitle(1, title);
    EXPECT_EQ(title, "Cost");
    cost->SetTitle("Our cost");
    g.GetColumnTitle(1, title);
    EXPECT_EQ(title, "Our cost");
    // At the end of the data set every cell is empty.
    f->query.Last();
    // Last alone leaves the cursor on a real record; it takes the further Next to set the end
    // marker that empties the cells.
    f->query.Next();
    EXPECT_EQ(Cell(g, 0), "&nbsp;");
}

TEST_F(DBGridTest, TemplatesMergeFieldsByNameWithoutRegardToCase) {
    auto* f = Form();
    TQorDBAdvWebGrid& g = *f->grid;
    auto* c = g.Columns().Add();
    // The expected texts are built from the current record's own values, so the test does not
    // depend on which record the unordered query puts first.
    const std::string no = f->query.FieldByName("Species No").AsString();
    const std::string name = f->query.FieldByName("Species Name").AsString();
    // The cases cover a match in any letter case, an unknown field that is replaced by nothing, a
    // placeholder without its closing bracket that is copied as it stands, and a text with no
    // placeholder at all.
    struct Case {
        const char* tmpl;
        std::string expected;
    } cases[] = {
        {"A <B>(#species no)</B> and <I>(#SPECIES NAME)</I>.", "A <B>" + no + "</B> and <I>" + name + "</I>."},
        {"[(#No such field)]", "[]"},
        {"(#Species No) then (#Species Name", no + " then (#Species Name"},
        {"no placeholder", "no placeholder"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tmpl);
        c->SetTemplate(k.tmpl);
        EXPECT_EQ(Cell(g, 0), k.expected);
    }
    // The field of a column wins over its template.
    c->SetDataField("Common_Name");
    // The column still carries the template "no placeholder" from the last case, so getting the
    // field's text shows that the template was passed over.
    EXPECT_EQ(Cell(g, 0), f->query.FieldByName("Common_Name").AsString());
    // A closed data set names the placeholders.
    EXPECT_EQ(g.ExpandTemplate(0, 0, nullptr, "x (#Notes) y"), "x [Notes] y");
    // The page may change each value.
    g.OnTemplateData = [](TQorCustomWebGrid&, int, int, std::string& v) { v = "<" + v + ">"; };
    // The handler receives the value looked up for the placeholder, and its result goes in
    // unescaped: the added angle brackets arrive as typed.
    EXPECT_EQ(g.ExpandTemplate(0, 0, &f->query, "(#Species No)"), "<" + no + ">");
}

// Follows a picture from the database field to the file the page links to: the cell's markup is
// searched for the image address, the address is mapped to the session's cache folder, and the
// file found there is decoded.
TEST_F(DBGridTest, GraphicFieldsBecomePictureFilesOfTheSessionCache) {
    auto* f = Form("select * from biolife order by \"Species No\"");
    TQorDBAdvWebGrid& g = *f->grid;
    auto* pic = g.Columns().Add();
    pic->SetDataField("Graphic");
    pic->SetImageWidth(48);
    // Pairs a species with the file extension its stored picture must get; the address has to end
    // in the format the field's data really has.
    struct Case {
        int species;
        const char* ext;
    } cases[] = {{2001, ".jpg"}, {2003, ".gif"}, {2004, ".bmp"}, {2012, ".bmp"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.species);
        ASSERT_TRUE(f->query.Locate("Species No", Variant(k.species)));
        const std::string html = Cell(g, 0);
        // The markup is lowered only for the search, because the tag's letter case is not fixed.
        // The address itself is cut from the original text at the same position, since file names
        // may depend on case.
        const std::size_t src = LowerCase(html).find("src=\"");
        ASSERT_NE(src, std::string::npos) << html;
        // The 5 is the length of src=" including the quote, so the address runs from there to the
        // next quote.
        const std::string url = html.substr(src + 5, html.find('"', src + 5) - src - 5);
        EXPECT_EQ(url.rfind(app.Session().GetUserCacheURL(), 0), 0u) << url;
        EXPECT_TRUE(url.ends_with(k.ext)) << url;
        EXPECT_THAT(LowerCase(html), ::testing::HasSubstr("width=\"48\"")) << html;
        // Only the last part of the address is the file name; the rest is the public path of the
        // cache, which the check above compares with the session's.
        const std::string file = app.Session().UserCacheDir() + "/" + url.substr(url.rfind('/') + 1);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const TDecodedImage img = DecodeImage(bytes);
        // The cached file keeps its natural width of 96. The column's 48 appears only as an
        // attribute in the markup, so the browser does the scaling.
        EXPECT_EQ(img.Image.Width, 96);
    }
    // With a click handler the picture is a link to the client's
    // ImgClick(obj, column, row, confirmation, client object).
    g.OnImageClick = [](TQorCustomWebGrid&, int, int) {};
    pic->SetClickConfirm("Open it?");
    // Row 3 is asked for so that the row argument in the link differs from column 0 and a swap of
    // the two would show.
    const std::string link = Cell(g, 0, 3);
    EXPECT_THAT(link,
                ::testing::HasSubstr(
                    "<a href=\"#\" onclick=\"ImgClick(QORDBADVWEBGRID1Obj,0,3,'Open it?',QORDBADVWEBGRID1IWCL)\">"))
        << link;
    // The handler is removed so that the popup markup below is checked without the link around the
    // picture.
    g.OnImageClick = nullptr;
    // A popup picture column wraps the picture for its hover effect.
    pic->SetColumnType(ctPopupImage);
    const std::string popup = Cell(g, 0);
    EXPECT_EQ(popup.rfind("&nbsp;<DIV style=\"position:absolute;\"", 0), 0u) << popup;
    EXPECT_THAT(popup, ::testing::HasSubstr("ImgPopup(this,96,48,true)")) << popup;
    // The picture object of the cell.
    auto picture = g.GetCellPicture(0, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->Empty());
    // A field holding bytes no decoder knows raises the picture error.
    f->query.Edit();
    // The bytes begin like a JPEG but no image follows, so recognising the format is not enough
    // and decoding has to fail. The space after the second escape also ends it, keeping the text
    // out of the hex digits.
    f->query.FieldByName("Graphic").SetBlobBytes("\xFF\xD8 not a jpeg at all");
    pic->SetColumnType(ctNormal);
    EXPECT_THROW(Cell(g, 0), EInvalidGraphic);
    // Drops the broken bytes, which were never posted.
    f->query.Cancel();
}

// Takes one record through a successful post, a post the table refuses and a post the validation
// handler refuses, checking each time the grid's state, the field's value and what the file holds.
TEST_F(DBGridTest, EditingPostsTheTypedValuesToTheFile) {
    auto* f = Form("select * from biolife order by \"Species No\"");
    TQorDBAdvWebGrid& g = *f->grid;
    auto* len = g.Columns().Add();
    len->SetDataField("Length (cm)");
    // Only this column gets an editor. The second has none, and that alone keeps a posted text
    // from being written to it.
    len->SetEditor(edEdit);
    auto* plain = g.Columns().Add();
    plain->SetDataField("Common_Name");
    g.SetDecimalPoint(',');
    const std::string no = f->query.FieldByName("Species No").AsString();
    // Reads the same record by its key through Sqlite3, so the result is independent of what the
    // grid's query has buffered.
    const std::string sql = "select \"Length (cm)\", Common_Name from biolife where \"Species No\" = " + no;
    const std::string before = Sqlite3(dir.File("demos.db"), sql);
    g.BeginEditRow();
    EXPECT_EQ(g.GetGridState(), gsEdit);
    // PostData holds one text per column in column order, so it has to be emptied before each
    // attempt or the old texts would still come first.
    g.PostData().Clear();
    g.PostData().Add("3,5");
    g.PostData().Add("Not written: no editor");
    EXPECT_TRUE(g.PostEditRow(false));
    EXPECT_EQ(g.GetGridState(), gsBrowse);
    // The typed "3,5" is stored as 3.5, and everything after the bar, the common name, is the same
    // as before the edit.
    EXPECT_EQ(Sqlite3(dir.File("demos.db"), sql), "3.5|" + before.substr(before.find('|') + 1));
    // A value the table refuses: the error reaches the caller, the record
    // stays in edit with the typed value, the file keeps the old one.
    g.BeginEditRow();
    g.PostData().Clear();
    g.PostData().Add("-7");
    EXPECT_THROW(g.PostEditRow(false), EDatabaseError);
    EXPECT_EQ(g.GetGridState(), gsEdit);
    EXPECT_DOUBLE_EQ(f->query.FieldByName("Length (cm)").AsFloat(), -7);
    EXPECT_EQ(Sqlite3(dir.File("demos.db"), sql).substr(0, 4), "3.5|");
    // The failed post left -7 in the field, so the edit must be cancelled explicitly before the
    // record can be used again.
    g.CancelEditRow();
    EXPECT_EQ(g.GetGridState(), gsBrowse);
    // A refusing validation cancels the typed values and stays in edit.
    g.OnPostValidate = [](TQorCustomWebGrid&, TStringList&, bool& allow) { allow = false; };
    g.BeginEditRow();
    g.PostData().Clear();
    g.PostData().Add("99");
    // A refusal by the handler is reported as false and not as an exception. Unlike the error case
    // above, the field shows the stored 3.5 again and not the typed 99, although the data set is
    // still in edit.
    EXPECT_FALSE(g.PostEditRow(false));
    EXPECT_EQ(f->query.State(), dsEdit);
    EXPECT_DOUBLE_EQ(f->query.FieldByName("Length (cm)").AsFloat(), 3.5);
    f->query.Cancel();
}

// Starts with a row indicator and two normal columns, then attaches a query of five fields.
TEST_F(DBGridTest, AutoAddAllFieldsKeepsLeadingColumnsAndReusesNormalOnes) {
    TQorDBAdvWebGrid grid;
    grid.Columns().Add()->SetColumnType(ctRowIndicator);
    // Added columns copy the one before them: made normal here.
    auto* keep = grid.Columns().Add();
    keep->SetColumnType(ctNormal);
    keep->SetTitle("Keep me");
    grid.Columns().Add()->SetColumnType(ctNormal);
    TADOConnection conn;
    conn.SetConnectionString("Data Source=" + dir.File("demos.mdb"));
    TADOQuery q;
    q.SetConnection(&conn);
    q.SQL().SetText("select PartNo, VendorNo, Description, Cost, ListPrice from parts");
    q.Open();
    TDataSource source;
    source.SetDataSet(&q);
    // Set before the source is attached, because attaching the open data set is what fills the
    // columns.
    grid.SetAutoAddAllFields(true);
    grid.SetDataSource(&source);
    // One indicator column is kept and five fields follow it: the first two take over the normal
    // columns already there and the other three get new ones, which makes 6.
    ASSERT_EQ(grid.Columns().Count(), 6);
    EXPECT_EQ(grid.Columns()[0].ColumnType(), ctRowIndicator);
    EXPECT_EQ(grid.Columns()[0].DataField(), "");
    const char* fields[] = {"PartNo", "VendorNo", "Description", "Cost", "ListPrice"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(grid.Columns()[k + 1].DataField(), fields[k]);
        EXPECT_EQ(grid.Columns()[k + 1].ColumnType(), ctNormal);
    }
    // A reused column takes the field but keeps the title it was given, while an added one shows
    // the field's name.
    EXPECT_EQ(grid.Columns()[1].Title(), "Keep me");
    EXPECT_EQ(grid.Columns()[4].Title(), "Cost");
}

// The orders query gets a lookup field that shows the customer's company for the order's customer
// number. The combo built from it offers keys as values and company names as texts, read from a
// second data set whose position the page may depend on.
TEST_F(DBGridTest, LookupColumnsListOnlyCompleteRecordsAndKeepTheLookupPosition) {
    auto* f = Form("select * from orders order by OrderNo");
    TADOQuery customers;
    customers.SetConnection(&f->conn);
    customers.SQL().SetText("select CustNo, Company from customer order by CustNo");
    customers.Open();
    // Five moves from the first record leave the lookup data set on record 6, the position checked
    // again after the options are built.
    customers.MoveBy(5);
    // A customer without a name is not offered.
    f->conn.Execute("UPDATE customer SET Company = '' WHERE CustNo = 1010");
    // The name was blanked by a direct statement, so the lookup data set sees the change only
    // after a refresh.
    customers.Refresh();
    // The field is added while the query is closed; opening it again brings the lookup field in
    // with the others.
    f->query.Close();
    f->query.AddLookupField("CustomerName", ftString, 30, "CustNo", &customers, "CustNo", "Company");
    f->query.Open();
    ASSERT_TRUE(f->query.Locate("CustNo", Variant(1050)));
    TQorDBAdvWebGrid& g = *f->grid;
    auto* col = g.Columns().Add();
    col->SetDataField("CustomerName");
    col->SetEditor(edCombo);
    std::string options;
    const std::string company = f->query.FieldByName("CustomerName").AsString();
    ASSERT_FALSE(company.empty());
    g.GetComboOptions(0, company, options, nullptr);
    EXPECT_THAT(options, ::testing::Not(::testing::HasSubstr("VALUE=\"1010\"")));
    int count = 0;
    // Counts opening tags; stepping one character past each hit keeps the search from finding the
    // same one again.
    for (std::size_t at = options.find("<OPTION"); at != std::string::npos; at = options.find("<OPTION", at + 1))
        ++count;
    EXPECT_EQ(count, 23);
    const std::string key = f->query.FieldByName("CustNo").AsString();
    EXPECT_THAT(options, ::testing::HasSubstr("<OPTION VALUE=\"" + key + "\" SELECTED>")) << options;
    // Building the options has to read all the customers, so this fails if the cursor is not put
    // back afterwards.
    EXPECT_EQ(customers.RecNo(), 6);
    std::string edit;
    // Translates the shown company name back into its key, the value the matching option carries.
    g.GetCellEditValue(0, company, edit);
    EXPECT_EQ(edit, key);
    // A prompted combo index is checked against the lookup's 23 options,
    // not the column's own (empty) items.
    app.InSession([&] {
        g.SetValue("|R0|0^0|x||ccellvalv|ccellr0|ccellc0|cindex22");
        // Indexes count from 0, so with 23 options 22 is the last one accepted and 23 is refused.
        EXPECT_THROW(g.SetValue("|R0|0^0|x||ccellvalv|ccellr0|ccellc0|cindex23"), EConvertError);
    });
    EXPECT_EQ(g.ComboOptionCount(0), 23);
    col->SetDataField("CustNo");
    col->ComboItems().Add("only");
    // On a plain field there is no lookup to count, so the column's own single item decides.
    EXPECT_EQ(g.ComboOptionCount(0), 1);
}

TEST_F(DBGridTest, AChangeThroughAnotherControlResendsEveryCell) {
    auto* f = Form();
    TQorDBAdvWebGrid& g = *f->grid;
    g.Columns().Add()->SetDataField("Common_Name");
    app.RenderPage();
    // Rendering comes first and the flag is cleared after it, so an invalidation seen below can
    // come only from the cursor move.
    g.ClearInvalidation();
    f->query.MoveBy(2);
    EXPECT_TRUE(g.Invalidated());
    f->query.Edit();
    f->query.FieldByName("Common_Name").SetAsString("Changed elsewhere");
    f->query.Post();
    const std::string reply = app.InSession([&] {
        TIWPageContext ctx(&app.Session(), TIWBrowser::brChrome, true);
        auto tag = g.RenderAsync(ctx);
        // The change may travel in the returned tag or in the scripts queued on the session's
        // response, and there may be no tag at all, so both are joined before the search.
        std::string all = tag ? tag->Render() : std::string();
        for (const std::string& line : app.Session().CallBackResponse().Scripts()) all += line;
        return all;
    });
    EXPECT_THAT(reply, ::testing::HasSubstr("Changed elsewhere")) << reply;
}

// Fifteen of the 22 records fit on the first page. The first fifteen names must be in the page and
// the other seven must not, which catches a page that runs on as well as one that stops short.
TEST_F(DBGridTest, APageListsTheRecordsTheFileHolds) {
    auto* f = Form("select * from biolife");
    TQorDBAdvWebGrid& g = *f->grid;
    g.SetRowCount(15);
    g.Columns().Add()->SetDataField("Species Name");
    auto* pic = g.Columns().Add();
    pic->SetDataField("Graphic");
    const std::string html = app.RenderPage();
    // Neither this statement nor the grid's query sorts, so both list the records in the table's
    // own order, and the first fifteen names here are those of page one.
    const std::string names = Sqlite3(dir.File("demos.db"), "select \"Species Name\" from biolife");
    int listed = 0, start = 0;
    // Goes through the names line by line. The second half of the condition lets in a last line
    // without a line feed; its end is then set to the text's length, which puts the next start
    // beyond the text and ends the loop.
    for (std::size_t end;
         (end = names.find('\n', start)) != std::string::npos || start < static_cast<int>(names.size());
         start = static_cast<int>(end) + 1) {
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(start, end - start);
        if (listed < 15)
            EXPECT_THAT(html, ::testing::HasSubstr(name)) << name;
        else
            EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr(name))) << name;
        ++listed;
    }
    EXPECT_EQ(listed, 22);
    EXPECT_EQ(HtmlBalanceFault(html), "");
    // The cursor is back where it was.
    EXPECT_EQ(f->query.RecNo(), 1);
    // Next page by the grid's own command.
    app.Submit("QORDBADVWEBGRID1", "Next");
    const std::string second = app.RenderPage();
    // The last name belongs to record 22, which is on the second page, so finding it shows that
    // the command moved on.
    EXPECT_THAT(second, ::testing::HasSubstr(names.substr(names.rfind('\n') + 1)));
}

}  // namespace
}  // namespace qor::test

namespace qor::test {
namespace {

// Master rows of customers whose opened detail row shows that customer's
// orders through the table link.
class TMDForm : public TIWAppForm {
public:
    explicit TMDForm(const std::string& folder) {
        conn.SetConnectionString("Data Source=" + folder + "/demos.mdb");
        customers.SetConnection(&conn);
        customers.SetTableName("customer");
        orders.SetConnection(&conn);
        orders.SetTableName("orders");
        customerSource.SetDataSet(&customers);
        orderSource.SetDataSet(&orders);
        // Links the two tables: orders holds only the records whose CustNo equals that of the
        // current customer, so moving the customer cursor changes what the detail grid lists.
        orders.SetMasterSource(&customerSource);
        orders.SetMasterFields("CustNo");
        // The detail grid is a plain member and not made by CreateComponent, so it has to be given
        // its name here.
        detail.SetName("QorDBAdvDetailWebGrid1");
        detail.SetDataSource(&orderSource);
        detail.SetRowCount(10);
        detail.Columns().Add()->SetDataField("PO");
        master = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
        master->SetDataSource(&customerSource);
        master->SetDetailSource(&orderSource);
        master->SetDetailGrid(&detail);
        master->SetDetailRowShow(dsServerOneOpen);
        auto* company = master->Columns().Add();
        company->SetDataField("Company");
        // The detail row stretches across both master columns, Company and City.
        company->SetDetailSpan(2);
        master->Columns().Add()->SetDataField("City");
        // The master opens first, so the orders table opens with a current customer to link to.
        customers.Open();
        orders.Open();
    }
    TADOConnection conn;
    TADOTable customers, orders;
    TDataSource customerSource, orderSource;
    TQorDBAdvDetailWebGrid detail;
    TQorDBAdvWebGrid* master;
};

TEST_F(DBGridTest, AnOpenedMasterRowShowsItsOwnDetailRecords) {
    auto* f = app.CreateForm<TMDForm>(dir.Path());
    // The limit of 10 equals the detail grid's row count, so these are the orders its first page
    // has to show.
    const std::string kelp =
        Sqlite3(dir.File("demos.db"), "select PO from orders where CustNo = 1050 order by OrderNo limit 10");
    // One order of a different customer, used to show that the link really narrows the detail
    // records.
    const std::string other =
        Sqlite3(dir.File("demos.db"), "select PO from orders where CustNo = 1040 order by OrderNo limit 1");
    // Kelp Forest Tours is the fifth customer.
    app.InSession([&] {
        // Rows count from 0, so 4 is the fifth customer. After the state is set and the node
        // opened, the customer cursor stands on that row's record.
        f->master->SetDetailState(4, true);
        f->master->OpenNode(4);
    });
    EXPECT_EQ(f->customers.FieldByName("CustNo").AsInteger(), 1050);
    const std::string html = app.RenderPage();
    std::size_t shown = 0, start = 0;
    for (std::size_t end; start < kelp.size(); start = end + 1) {
        end = kelp.find('\n', start);
        if (end == std::string::npos) end = kelp.size();
        // The brackets on both sides make the order text match a cell's whole content and not a
        // part of some longer text.
        EXPECT_THAT(html, ::testing::HasSubstr(">" + kelp.substr(start, end - start) + "<"))
            << kelp.substr(start, end - start);
        ++shown;
    }
    EXPECT_EQ(shown, 10u);
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr(">" + other + "<")));
    EXPECT_EQ(HtmlBalanceFault(html), "");
    // The master is back on its record and the detail on that customer's.
    EXPECT_EQ(f->customers.FieldByName("CustNo").AsInteger(), 1050);
    // The customer has 27 orders although only ten were drawn: the count follows the link and not
    // the detail grid's page.
    EXPECT_EQ(f->orders.RecordCount(), 27);
}

}  // namespace
}  // namespace qor::test

namespace qor::test {
namespace {

// Calls SetCellData directly with a fractional and a whole-number column, first with texts that
// convert, then with texts that must be refused, and last with the lenient reading.
TEST_F(DBGridTest, PostedTextsConvertByTheFieldsTypeAndTheGridsDecimalPoint) {
    auto* f = Form("select * from parts order by PartNo");
    TQorDBAdvWebGrid& g = *f->grid;
    auto* onHand = g.Columns().Add();
    onHand->SetDataField("OnHand");
    onHand->SetEditor(edEdit);
    onHand->SetTitle("On hand");
    auto* vendor = g.Columns().Add();
    vendor->SetDataField("VendorNo");
    vendor->SetEditor(edEdit);
    vendor->SetTitle("Vendor");
    g.SetDecimalPoint(',');
    const std::string stored = "select OnHand, VendorNo from parts where PartNo = 100";
    // Numbers as a whole, by the field's type and the grid's decimal point.
    struct Case {
        const char* onHand;
        const char* vendor;
        // Blanks around a number are ignored, and an empty text clears the field, so two of them
        // read back as a lone bar. OnHand is a fractional column, which is why 8 comes back as
        // 8.0.
        const char* expected;
    } taken[] = {{"3,5", "12", "3.5|12"}, {" 8 ", " 15 ", "8.0|15"}, {"-2", "-3", "-2.0|-3"}, {"", "", "|"}};
    for (const Case& c : taken) {
        SCOPED_TRACE(c.onHand);
        f->query.Edit();
        g.SetCellData(0, 0, c.onHand, false);
        g.SetCellData(1, 0, c.vendor, false);
        f->query.Post();
        EXPECT_EQ(Sqlite3(dir.File("demos.db"), stored), c.expected);
    }
    // Text that is no number of the field's kind is refused, naming the
    // cell, and the field keeps its value: never cut to its leading digits.
    const std::pair<int, const char*> refused[] = {{0, "12,75 pcs"}, {0, "nothing"}, {0, "1e999"},
                                                   {0, "+4"},        {0, "3.5"},     {1, "7 (main)"},
                                                   {1, "99x1"},      {1, "1,5"},     {1, "99999999999999999999"}};
    f->query.Edit();
    // Known values are put in first, so that after each refusal it can be seen that neither field
    // was touched.
    g.SetCellData(0, 0, "6", false);
    g.SetCellData(1, 0, "9", false);
    // With a comma as decimal point "3.5" is no number, and "1e999" is beyond the range of a
    // double. For the whole-number field "1,5" has a fraction and the twenty nines exceed 64 bits.
    for (const auto& [col, text] : refused) {
        SCOPED_TRACE(text);
        try {
            g.SetCellData(col, 0, text, false);
            ADD_FAILURE() << "taken";
        } catch (const EConvertError& e) {
            // The message gives the column's title and a row counted from 1, so row 0 is reported
            // as row 1.
            EXPECT_THAT(e.Message(), ::testing::StartsWith(col == 0 ? "On hand, row 1: '" : "Vendor, row 1: '"));
            EXPECT_THAT(e.Message(), ::testing::HasSubstr(col == 0 ? "is not a valid number" : "integer value"));
        }
        EXPECT_EQ(f->query.FieldByName("OnHand").AsString(), "6");
        EXPECT_EQ(f->query.FieldByName("VendorNo").AsString(), "9");
    }
    // A file's rows (AForce) keep the lenient reading.
    g.SetCellData(0, 0, "12,75 pcs", true);
    // With the last argument true the leading number is taken and the rest dropped: "12,75 pcs"
    // gives 12.75 and "7 (main)" gives 7.
    g.SetCellData(1, 0, "7 (main)", true);
    f->query.Post();
    EXPECT_EQ(Sqlite3(dir.File("demos.db"), stored), "12.75|7");
    // Outside edit state nothing is written.
    g.SetCellData(0, 0, "77", false);
    // The call neither raises an error nor puts the data set into edit; the text is simply
    // ignored.
    EXPECT_EQ(f->query.State(), dsBrowse);
}

// Every editor of the row in edit posts back the value it was drawn with
// while the user leaves it alone: that value changes nothing, so what
// another editor of the field (here page code) stored meanwhile stands; a
// value the user changed is stored over it.
TEST_F(DBGridTest, AValuePostedBackAsDrawnChangesNothingWhateverTheEditor) {
    const std::string db = dir.File("demos.db");
    // A record whose payment and carrier are neither value used below.
    const std::string no =
        Sqlite3(db, "select OrderNo from orders where PaymentMethod = 'Credit' and ShipVIA = 'Freight' limit 1");
    ASSERT_FALSE(no.empty());
    auto* f = Form("select * from orders where OrderNo = " + no);
    TQorDBAdvWebGrid& g = *f->grid;
    // Adds a column for a field with the given editor. The order of the calls below must match the
    // order of the cases, since a case finds its column and its posted value by position.
    const auto column = [&](const char* field, TQorColumnEditor editor) {
        auto* c = g.Columns().Add();
        c->SetDataField(field);
        c->SetEditor(editor);
        return c;
    };
    column("ShipToContact", edEdit);
    column("ItemsTotal", edEditFloat);
    column("EmpNo", edSpinEdit);
    column("SaleDate", edDatePicker);
    auto* combo = column("PaymentMethod", edCombo);
    for (const char* item : {"Credit", "Check", "Cash", "Invoice"}) combo->ComboItems().Add(item);
    auto* check = column("ShipVIA", edCheckbox);
    // The stored "Freight" is neither of the two texts, so the box is drawn unticked; ticking it
    // stores "Courier".
    check->SetCheckTrue("Courier");
    check->SetCheckFalse("Post");
    column("ShipToAddr1", edMemo);
    const std::string fields = "ShipToContact, ItemsTotal, EmpNo, SaleDate, PaymentMethod, ShipVIA, ShipToAddr1";
    // The record as stored, to go back to before each case.
    const std::string quoted =
        Sqlite3(db,
                "select 'ShipToContact = ' || quote(ShipToContact) || ', ItemsTotal = ' || quote(ItemsTotal) || "
                "', EmpNo = ' || quote(EmpNo) || ', SaleDate = ' || quote(SaleDate) || ', PaymentMethod = ' || "
                "quote(PaymentMethod) || ', ShipVIA = ' || quote(ShipVIA) || ', ShipToAddr1 = ' || "
                "quote(ShipToAddr1) from orders where OrderNo = " +
                    no);
    // The database has quoted each value as an SQL literal, so nulls and apostrophes survive and
    // the statement puts back exactly the record first found.
    const std::string restore = "update orders set " + quoted + " where OrderNo = " + no;
    struct Case {
        const char* editor;
        std::function<void(TField&)> other;  // what the other editor stores
        std::string typed;                   // what the user types in the grid
        const char* afterOther;              // the stored text either way
        const char* afterTyped;
    };
    // The date is typed in the grid's own display format, which is asked for here so that the test
    // does not fix a format of its own.
    const std::string typedDay = app.InSession([&] { return g.DateToCellText(EncodeDate(2025, 6, 2)); });
    const Case cases[] = {
        {"edit", [](TField& t) { t.SetAsString("Other contact"); }, "Typed contact", "Other contact", "Typed contact"},
        {"float", [](TField& t) { t.SetAsFloat(123.25); }, "99.5", "123.25", "99.5"},
        {"spin", [](TField& t) { t.SetAsInteger(20); }, "21", "20", "21"},
        {"date picker", [](TField& t) { t.SetAsDateTime(EncodeDate(2025, 6, 1)); }, typedDay, "2025-06-01 00:00:00",
         "2025-06-02 00:00:00"},
        {"combo", [](TField& t) { t.SetAsString("Cash"); }, "Invoice", "Cash", "Invoice"},
        // Drawn unticked (its text is neither): the user ticks it.
        {"check box", [](TField& t) { t.SetAsString("Post"); }, "true", "Post", "Courier"},
        {"memo", [](TField& t) { t.SetAsString("Other street"); }, "Typed street", "Other street", "Typed street"},
    };
    // The posted grid state has four entries ahead of the editors' values, so the value of column
    // c is entry 4 + c.
    constexpr std::size_t kHead = 4;
    // Cuts a line at its bars and keeps empty parts, so an empty field still counts and positions
    // stay aligned with the columns.
    const auto split = [](const std::string& line) {
        std::vector<std::string> out(1);
        for (const char ch : line) {
            if (ch == '|')
                out.emplace_back();
            else
                out.back() += ch;
        }
        return out;
    };
    // Each editor is run twice, once posting the value as drawn and once a typed one. For the
    // float editor, page code stores 123.25 in between: the untouched post must leave 123.25, and
    // the typed 99.5 must replace it.
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(cases[c].editor) + (typed ? ", typed" : ", unchanged"));
            ASSERT_EQ(Sqlite3Write(db, restore), "");
            const std::string before = Sqlite3(db, "select " + fields + " from orders where OrderNo = " + no);
            app.InSession([&] {
                // The record was restored directly in the file, so the query must read it again
                // before the edit starts, or the page would be drawn with the previous case's
                // values.
                f->query.Refresh();
                f->query.Edit();
            });
            // Rendering while in edit gives the values the editors are drawn with. They have to be
            // taken before page code changes the field, because the post is compared with what was
            // drawn.
            std::vector<std::string> state = TestApp::GridStateOf(app.RenderPage(), "QORDBADVWEBGRID1");
            ASSERT_EQ(state.size(), kHead + std::size(cases));
            app.InSession([&] { cases[c].other(f->query.FieldByName(g.Columns()[static_cast<int>(c)].DataField())); });
            if (typed) state[kHead + c] = cases[c].typed;
            EXPECT_EQ(TestApp::AlertOf(app.Submit("", "", {{"QORDBADVWEBGRID1", TestApp::JoinGridState(state)}})), "");
            app.InSession([&] { f->query.Post(); });
            // The column's field as the editors left it; every other one as
            // it was, none of them written.
            const std::vector<std::string> after =
                split(Sqlite3(db, "select " + fields + " from orders where OrderNo = " + no));
            std::vector<std::string> expected = split(before);
            ASSERT_EQ(after.size(), std::size(cases));
            // Only the case's own column may differ. Comparing the whole record also catches an
            // untouched editor that writes its value back in another form.
            expected[c] = typed ? cases[c].afterTyped : cases[c].afterOther;
            EXPECT_EQ(after, expected);
        }
    }
}

// An export has to visit every record, and moving a data set normally posts a pending edit. This
// checks that the export reads them all and still leaves the edit pending.
TEST_F(DBGridTest, ExportReadsEveryRecordAndLeavesAPendingEditUnposted) {
    auto* f = Form("select * from biolife order by \"Species No\"");
    TQorDBAdvWebGrid& g = *f->grid;
    g.Columns().Add()->SetDataField("Species No");
    g.Columns().Add()->SetDataField("Common_Name");
    const std::string names = Sqlite3(dir.File("demos.db"), "select Common_Name from biolife order by \"Species No\"");
    f->query.First();
    // Puts the edit on the third record, index 2, so there are records both before and after it
    // for the export to visit.
    f->query.MoveBy(2);
    const std::string no = f->query.FieldByName("Species No").AsString();
    f->query.Edit();
    f->query.FieldByName("Common_Name").SetAsString("Edited, not posted");

    TQorAdvWebGridExcelIO io;
    io.SetAdvWebGrid(&g);
    io.Options().SetExportHeader(true);
    const std::string path = app.InSession([&] { return io.XLSExport("db.xls", nullptr); });

    // The edit is still pending on the same record, and the file never saw it.
    EXPECT_EQ(f->query.State(), dsEdit);
    EXPECT_EQ(f->query.FieldByName("Species No").AsString(), no);
    EXPECT_EQ(f->query.FieldByName("Common_Name").AsString(), "Edited, not posted");
    EXPECT_EQ(Sqlite3(dir.File("demos.db"), "select Common_Name from biolife order by \"Species No\""), names);

    // Every record is in the sheet, the one in edit as shown.
    TXLSFile x;
    x.OpenFile(path);
    std::vector<std::string> stored;
    for (std::size_t b = 0, e; b < names.size(); b = e + 1) {
        e = names.find('\n', b);
        if (e == std::string::npos) e = names.size();
        stored.push_back(names.substr(b, e - b));
    }
    // The header takes one row, so the sheet has one row more than there are records, and record
    // r, counted from 0, is on sheet row r + 2.
    ASSERT_EQ(x.MaxRow(), static_cast<int>(stored.size()) + 1);
    for (std::size_t r = 0; r < stored.size(); ++r)
        EXPECT_EQ(x.GetCellValue(static_cast<int>(r) + 2, 2).AsString(), r == 2 ? "Edited, not posted" : stored[r])
            << r;
    f->query.Cancel();
}

// A row is opened for editing through the page, then a cell click on another row runs page code
// that reopens or moves the data set. The edit must be over on both sides, and a late post of the
// old editors must not reach whichever record is now in row 0.
TEST_F(DBGridTest, AnEditEndsWhenItsDataSetReopensOrMovesUnderIt) {
    const std::string db = dir.File("demos.db");
    // The cast prints order numbers without a decimal part, matching the text of the first number
    // below. Sorting by rowid keeps the lines in one order whatever the page code's query does.
    const auto orders = [&] { return Sqlite3(db, "select cast(OrderNo as integer), PO from orders order by rowid"); };
    struct Case {
        const char* name;
        // Closing discards the edit, so the file stays as it was. Moving on posts it first, which
        // saves the typed text into the record where the edit began.
        std::function<void(TADOQuery&)> under;  // what page code does in a callback
        bool savedIntoItsRecord;                // a move posts the edit where it began
    };
    const Case cases[] = {
        {"re-queried",
         [](TADOQuery& q) {
             q.Close();
             q.SQL().SetText("select OrderNo, PO from orders order by OrderNo desc");
             q.Open();
         },
         false},
        {"closed and opened on the same records",
         [](TADOQuery& q) {
             q.Close();
             q.Open();
         },
         false},
        {"moved", [](TADOQuery& q) { q.Next(); }, true},
    };
    const auto stateOf = [](const std::string& html) { return TestApp::GridStateOf(html, "QORDBADVWEBGRID1"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* f = Form("select OrderNo, PO from orders order by OrderNo");
        TQorDBAdvWebGrid& g = *f->grid;
        for (const char* field : {"OrderNo", "PO"}) {
            auto* col = g.Columns().Add();
            col->SetDataField(field);
            col->SetEditor(edEdit);
        }
        g.SetMouseSelect(msSingleCell);
        g.OnAsyncCellClick = [&](TQorCustomWebGrid&, TStringList&, int, int) { c.under(f->query); };
        const std::string first = std::to_string(f->query.FieldByName("OrderNo").AsInteger());
        // Read again for each case, because the moving case changes the file.
        const std::string before = orders();
        const std::string page = app.RenderPage();
        std::vector<std::string> state = stateOf(app.Submit(
            "QORDBADVWEBGRID1", "EditRow0G0", {{"QORDBADVWEBGRID1", TestApp::JoinGridState(stateOf(page))}}));
        ASSERT_EQ(f->query.State(), dsEdit);
        // Four leading entries and one for each of the two editors, so entry 5 is the PO editor.
        ASSERT_EQ(state.size(), 6U);
        state[5] = "Typed PO";
        const std::string typed = TestApp::JoinGridState(state);

        // The reply takes the editors of row 0 down; the data set browses.
        const std::string reply =
            app.CallBack("QORDBADVWEBGRID1.DoAsyncCellClick", {{"QORDBADVWEBGRID1", typed + "|cellr1|cellc1"}});
        EXPECT_THAT(reply, ::testing::HasSubstr("GAEndEdit(QORDBADVWEBGRID1Obj, 0);")) << reply;
        EXPECT_EQ(f->query.State(), dsBrowse);

        // A post of that state (a page that missed the reply) writes into no
        // record and starts no edit.
        app.Submit("QORDBADVWEBGRID1", "PostRow0", {{"QORDBADVWEBGRID1", typed}});
        EXPECT_EQ(f->query.State(), dsBrowse);
        std::string expected = before;
        if (c.savedIntoItsRecord) {
            // Finds the line of the order that was in edit and replaces it up to its line feed.
            // For a last line without one the count is larger than what is left, and replace stops
            // at the end of the text.
            const std::size_t at = expected.find(first + "|");
            ASSERT_NE(at, std::string::npos);
            expected.replace(at, expected.find('\n', at) - at, first + "|Typed PO");
        }
        EXPECT_EQ(orders(), expected);
    }
}

}  // namespace
}  // namespace qor::test
