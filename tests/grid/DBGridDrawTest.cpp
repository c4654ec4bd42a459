// Drawing the data-bound grid while a record is in edit or insert: the rows
// are read without moving the cursor, so nothing is posted or ended, a
// refused record keeps what was typed, and the page draws again. The sqlite3
// shell reads the file back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "RenderTestUtil.h"
#include "grid/DBGrid.h"
#include "platform/data/DataTestUtil.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"

namespace qor::test {
namespace {

// Renders a data-bound grid on a one-form web app over the demo database in a scratch folder, and
// compares three views of the same rows: the markup, the data set's own state, and the text an
// sqlite3 query reads from the file. Tests change the data set or grid inside InSession, then draw
// by page or by callback. The form's cursor and any open edit carry over from one step to the
// next, so the order of steps within a test matters. This query sorts by its first column so that
// two reads can be compared as plain text.
const std::string kTable = "select \"Species No\", Common_Name, \"Length (cm)\" from biolife order by 1";

class TDrawForm : public TIWAppForm {
public:
    explicit TDrawForm(const std::string& folder) {
        // The string names demos.mdb, while the tests read demos.db in the same folder; both lead
        // to the same data, as the corrected length posted through the form is read back from
        // there.
        conn.SetConnectionString("Data Source=" + folder + "/demos.mdb");
        query.SetConnection(&conn);
        query.SQL().SetText("select * from biolife order by \"Species No\"");
        source.SetDataSet(&query);
        grid = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
        query.Open();
        grid->SetDataSource(&source);
        // Five rows a page keep the first three records, the ones the tests touch, on the first
        // page.
        grid->SetRowCount(5);
        grid->Columns().Add()->SetDataField("Common_Name");
        auto* len = grid->Columns().Add();
        len->SetDataField("Length (cm)");
        len->SetEditor(edEdit);
    }
    // Members are destroyed in reverse order, so the source goes before the query it points to,
    // and the query before its connection.
    TADOConnection conn;
    TADOQuery query;
    TDataSource source;
    TQorDBAdvWebGrid* grid;
};

class DBGridDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The databases must exist before the form is created, because its constructor opens the
        // query.
        EnsureDemoDatabases(dir.Path());
        SetGServerController(&app.Controller());
        f = app.CreateForm<TDrawForm>(dir.Path());
        // Baseline taken before a test changes anything; a later Table() equal to it means no
        // listed column was written.
        stored = Table();
    }
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while app
    // still exists.
    void TearDown() override { SetGServerController(nullptr); }
    std::string Table() { return Sqlite3(dir.File("demos.db"), kTable); }
    // A callback render that sends every visible cell, as after a change.
    std::string RenderCallback() {
        return app.InSession([&] {
            f->grid->AsyncUpdateAllCells();
            TIWPageContext ctx(&app.Session(), TIWBrowser::brChrome, true);
            auto tag = f->grid->RenderAsync(ctx);
            std::string all = tag ? tag->Render() : std::string();
            // Cell markup may arrive in the returned tag or in the scripts queued on the session's
            // response, so both are joined and searched as one text.
            for (const std::string& line : app.Session().CallBackResponse().Scripts()) all += line;
            return all;
        });
    }
    // Gives the name column (column 0) of a record counted from zero, so Name(1) is the second
    // record.
    std::string Name(int index) {
        return app.InSession([&] {
            f->grid->SetRowOffset(0);
            const std::string v = f->grid->GetRecordCellData(0, index);
            return v;
        });
    }
    ScratchFolder dir;
    TestApp app;
    TDrawForm* f = nullptr;
    std::string stored;
};

TEST_F(DBGridDrawTest, DrawingNeverPostsOrEndsAPendingEditOrInsert) {
    TDataSet& q = f->query;
    app.RenderPage();
    // Read before the edit starts, so these are the stored names.
    const std::string second = Name(1), third = Name(2);
    // An edit on the second row of the first page, not saved.
    app.InSession([&] {
        // From the first record to the second, hence RecNo 2 below.
        q.Next();
        q.Edit();
        q.FieldByName("Common_Name").SetAsString("Pending name");
    });
    for (int pass = 0; pass < 2; ++pass) {
        const std::string out = pass == 0 ? app.RenderPage() : RenderCallback();
        EXPECT_THAT(out, ::testing::HasSubstr("Pending name")) << pass;
        // The stored name must be gone: the pending value is drawn in its row, not beside it.
        EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr(second))) << pass;
        EXPECT_THAT(out, ::testing::HasSubstr(third)) << pass;
        EXPECT_EQ(q.State(), dsEdit) << pass;
        EXPECT_TRUE(q.Modified()) << pass;
        EXPECT_EQ(q.RecNo(), 2) << pass;
        EXPECT_EQ(q.FieldByName("Common_Name").AsString(), "Pending name") << pass;
        EXPECT_EQ(Table(), stored) << pass;
    }
    app.InSession([&] { q.Cancel(); });
    EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr(second));

    // A new record before the third: drawn in its place, still inserting.
    const int count = q.RecordCount();
    app.InSession([&] {
        // Cancel left the cursor on the second record; one step on, Insert opens the new record
        // just before the third.
        q.Next();
        q.Insert();
        q.FieldByName("Common_Name").SetAsString("Inserted name");
    });
    for (int pass = 0; pass < 2; ++pass) {
        const std::string out = pass == 0 ? app.RenderPage() : RenderCallback();
        const std::size_t at = out.find("Inserted name");
        ASSERT_NE(at, std::string::npos) << pass;
        // Also fails when the second name is missing, as npos is greater than any found position.
        EXPECT_LT(out.find(second), at) << pass;
        EXPECT_GT(out.find(third), at) << pass;
        EXPECT_EQ(q.State(), dsInsert) << pass;
        EXPECT_EQ(q.RecordCount(), count) << pass;
        EXPECT_EQ(q.FieldByName("Common_Name").AsString(), "Inserted name") << pass;
        EXPECT_EQ(Table(), stored) << pass;
    }
    app.InSession([&] { q.Cancel(); });
}

TEST_F(DBGridDrawTest, ARefusedPostKeepsTheTypedValueThroughEveryRedraw) {
    TQorDBAdvWebGrid& g = *f->grid;
    TDataSet& q = f->query;
    app.RenderPage();
    // A negative length breaks the table's check.
    app.InSession([&] {
        g.BeginEditRow();
        // One entry per column in column order: the name, which has no editor, then the length.
        g.PostData().Clear();
        g.PostData().Add("");
        g.PostData().Add("-7");
        EXPECT_THROW(g.PostEditRow(false), EDatabaseError);
    });
    // Page, callback, page: the last pass draws a full page after a callback has drawn the same
    // refused row.
    for (int pass = 0; pass < 3; ++pass) {
        std::string out;
        EXPECT_NO_THROW(out = pass == 1 ? RenderCallback() : app.RenderPage()) << pass;
        EXPECT_THAT(out, ::testing::HasSubstr("-7")) << pass;
        EXPECT_EQ(g.GetGridState(), gsEdit) << pass;
        EXPECT_DOUBLE_EQ(q.FieldByName("Length (cm)").AsFloat(), -7) << pass;
        EXPECT_EQ(Table(), stored) << pass;
        EXPECT_EQ(app.Session().ActiveForm(), f) << pass;
    }
    // Corrected, it is written.
    app.InSession([&] {
        // No new BeginEditRow: the refused post left the row in edit, so only the values are
        // replaced.
        g.PostData().Clear();
        g.PostData().Add("");
        g.PostData().Add("12");
        EXPECT_TRUE(g.PostEditRow(false));
    });
    EXPECT_EQ(q.State(), dsBrowse);
    // The edit was made on the first record, which this order and limit pick; sqlite3 prints a
    // real 12 as 12.0.
    EXPECT_EQ(Sqlite3(dir.File("demos.db"), "select \"Length (cm)\" from biolife order by \"Species No\" limit 1"),
              "12.0");
}

// A graphic field's picture goes to a cache file that shows it; drawn again
// with the same bytes it is the same file, one that is gone is made again,
// and other bytes never get the file of the bytes before.
TEST_F(DBGridDrawTest, APictureFileShowsItsBytesAndFollowsThem) {
    TDataSet& q = f->query;
    // Pictures are compared by decoded pixels, since the cache file need not be encoded like the
    // field's bytes.
    const auto pixelsOf = [](const std::string& bytes) { return DecodeImage(bytes).Image.Pixels; };
    const auto fileBytes = [&](const std::string& name) {
        std::ifstream in(app.InSession([&] { return app.Session().UserCacheDir(); }) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Made {
        std::string file, blob;
        int width = 0, height = 0;
    };
    // Works on the query's current record, so moving the cursor chooses the picture.
    const auto make = [&] {
        return app.InSession([&] {
            Made m;
            const TField& graphic = q.FieldByName("Graphic");
            m.blob = graphic.BlobBytes();
            m.file = f->grid->BlobToImageFile(graphic, m.width, m.height);
            return m;
        });
    };
    const Made first = make();
    ASSERT_FALSE(first.file.empty());
    const std::vector<std::uint8_t> shown = pixelsOf(fileBytes(first.file));
    // Without this, two pictures that both decode to nothing would pass as equal.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, pixelsOf(first.blob));
    const TDecodedImage decoded = DecodeImage(fileBytes(first.file));
    EXPECT_EQ(first.width, decoded.Image.Width);
    EXPECT_EQ(first.height, decoded.Image.Height);

    const Made again = make();
    EXPECT_EQ(again.file, first.file);
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.height, first.height);
    // Only the file is removed, the record stays as it was, so the next call has to notice the
    // missing file.
    std::filesystem::remove(app.InSession([&] { return app.Session().UserCacheDir(); }) + "/" + first.file);
    const Made remade = make();
    EXPECT_EQ(pixelsOf(fileBytes(remade.file)), shown);

    // The first record takes the second one's picture.
    const Made second = app.InSession([&] {
        // The cursor stays on the second record after this block, until Prior below takes it back.
        q.Next();
        return make();
    });
    // With equal pictures the update below would change nothing and the later checks would prove
    // nothing.
    ASSERT_NE(second.blob, first.blob);
    const std::string no = app.InSession([&] {
        q.Prior();
        return q.FieldByName("Species No").AsString();
    });
    // Goes through the connection, past the open query, so the query needs the Refresh below to
    // see the new bytes. Offset 1 in this order is the second record, as in the form's own query.
    f->conn.Execute(
        "update biolife set Graphic = (select Graphic from biolife order by \"Species No\" limit 1 "
        "offset 1) where \"Species No\" = " +
        no);
    app.InSession([&] { q.Refresh(); });
    const Made changed = make();
    EXPECT_EQ(changed.blob, second.blob);
    EXPECT_NE(changed.file, first.file);
    EXPECT_EQ(pixelsOf(fileBytes(changed.file)), pixelsOf(second.blob));
    EXPECT_EQ(changed.width, second.width);
}

}  // namespace
}  // namespace qor::test
