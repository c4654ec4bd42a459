// The data-set navigator on the cars table: buttons and their states,
// full-submit actions written to the file, refused forged clicks, custom
// images, and the built-in images served under "/gfx/".
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "testenv/HttpClient.h"

#include "CompTestUtil.h"
#include "XmlCheck.h"
#include "platform/data/DataTestUtil.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWDBNavigator.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"

namespace qor::test {
namespace {

// These names serve as action names, as the ends of the buttons' element ids and as parts of the
// image names. Their order is also the order in which States lists the buttons, so changing it
// changes every expected string.
const char* const kNames[] = {"First",  "Prior", "Next", "Last",   "Insert",
                              "Delete", "Edit",  "Post", "Cancel", "Refresh"};

// Renders with a context that has no session, so a navigator can be drawn on its own, without a
// page or a TestApp.
std::string RenderNavigator(TIWDBNavigator& nav) {
    TIWPageContext ctx(nullptr, TIWBrowser::brChrome, false);
    return nav.RenderHTML(ctx)->Render();
}

// "Next:1 Post:0 ..." for every visible button: 1 when it shows its enabled
// image and a click script.
std::string States(const std::string& html, const std::string& n = "NAV") {
    std::string s;
    for (const char* b : kNames) {
        const std::string tag = StartTagWithId(html, n + "_" + b);
        // A button that is not rendered is left out of the result instead of being listed as 0,
        // which is how the tests tell a hidden button from a disabled one.
        if (tag.empty()) continue;
        const bool clickable = tag.find("onclick=") != std::string::npos;
        // The name must be followed directly by ".gif", so "DBNAV_FirstDisabled.gif" does not
        // count as the enabled image of First.
        const bool enabledImage = tag.find(std::string("src=\"/gfx/DBNAV_") + b + ".gif\"") != std::string::npos;
        const bool disabledImage =
            tag.find(std::string("src=\"/gfx/DBNAV_") + b + "Disabled.gif\"") != std::string::npos;
        EXPECT_EQ(clickable, enabledImage) << tag;
        // What a click works, the keyboard reaches; a disabled button is no stop.
        EXPECT_EQ(clickable, tag.find("tabindex=\"0\"") != std::string::npos) << tag;
        EXPECT_EQ(clickable, tag.find("role=\"button\"") != std::string::npos) << tag;
        // Exactly one of the two built-in images must be present. A button with a custom image has
        // neither and would fail here, so the custom image test looks at the tags itself.
        EXPECT_NE(enabledImage, disabledImage) << tag;
        s += std::string(s.empty() ? "" : " ") + b + ":" + (clickable ? "1" : "0");
    }
    return s;
}

// A page with one navigator wired through a data source to an open query on CARS. The constructor
// leaves the query on its first record, the starting point that the tests count from, and the
// event handlers only count their calls.
class TNavForm : public TIWAppForm {
public:
    TNavForm() {
        conn.SetConnectionString("Data Source=" + folder + "/cars.mdb");
        query.SetConnection(&conn);
        // The fixed order makes record numbers predictable and puts the highest ID last, which the
        // check after Cancel relies on.
        query.SQL().SetText("select * from CARS order by ID");
        source.SetDataSet(&query);
        nav = CreateComponent<TIWDBNavigator>("IWDBNavigator1");
        nav->SetDataSource(&source);
        // Delete is given a confirmation and Next is not, so the click scripts of both kinds can
        // be compared.
        nav->Confirmations().SetText(nbDelete, "Are you sure you want to delete this record?");
        nav->OnNext = [this](TIWControl&) { ++nextEvents; };
        nav->OnPost = [this](TIWControl&) { ++postEvents; };
        query.Open();
    }
    // CreateForm builds the page without arguments, so the folder has to be handed over through a
    // static, set before the form is created.
    static inline std::string folder;
    // Members are destroyed in reverse order, so the source goes before the query it points to,
    // and the query before its connection. Keep the declarations in this order.
    TADOConnection conn;
    TADOQuery query;
    TDataSource source;
    TIWDBNavigator* nav;
    int nextEvents = 0, postEvents = 0;
};

// Prepares the demo databases in a scratch folder before each test. GoogleTest makes a new fixture
// object for every test, so rows written by one test are not seen by the next.
class DBNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureDemoDatabases(dir.Path());
        TNavForm::folder = dir.Path();
    }
    ScratchFolder dir;
};

TEST_F(DBNavigatorTest, WithoutAnOpenDataSetEveryButtonIsDisabled) {
    TIWDBNavigator nav;
    nav.SetName("Nav");
    // The navigator has no data source at all here; further down it has one whose data set is
    // closed. Both must give the same ten disabled buttons.
    const std::string html = RenderNavigator(nav);
    EXPECT_EQ(States(html), "First:0 Prior:0 Next:0 Last:0 Insert:0 Delete:0 Edit:0 Post:0 Cancel:0 Refresh:0");
    EXPECT_EQ(nav.Width(), 250);
    EXPECT_EQ(nav.Height(), 28);
    // The framework's form keeps the default order and size.
    EXPECT_THAT(html, ::testing::HasSubstr("width=\"24\" height=\"24\"")) << html;
    TADOQuery closed;
    TDataSource source;
    source.SetDataSet(&closed);
    nav.SetDataSource(&source);
    EXPECT_EQ(States(RenderNavigator(nav)),
              "First:0 Prior:0 Next:0 Last:0 Insert:0 Delete:0 Edit:0 Post:0 Cancel:0 Refresh:0");
}

TEST_F(DBNavigatorTest, ButtonStatesFollowTheDataSet) {
    TestApp app;
    auto* form = app.CreateForm<TNavForm>();
    TIWDBNavigator& nav = *form->nav;
    // The steps build on each other and cannot be reordered: "editing" starts on the last record
    // reached before it, which is why First and Prior are 1 while Next and Last are 0.
    struct Case {
        const char* step;
        std::function<void()> act;
        const char* states;
    } cases[] = {
        {"first record", [] {}, "First:0 Prior:0 Next:1 Last:1 Insert:1 Delete:1 Edit:1 Post:0 Cancel:0 Refresh:1"},
        {"last record", [&] { form->query.Last(); },
         "First:1 Prior:1 Next:0 Last:0 Insert:1 Delete:1 Edit:1 Post:0 Cancel:0 Refresh:1"},
        {"editing", [&] { form->query.Edit(); },
         "First:1 Prior:1 Next:0 Last:0 Insert:0 Delete:0 Edit:0 Post:1 Cancel:1 Refresh:0"},
        {"read-only",
         [&] {
             // The edit of the previous step is cancelled first, so that Post and Cancel are 0
             // because nothing is being edited.
             form->query.Cancel();
             form->query.SetReadOnly(true);
         },
         "First:1 Prior:1 Next:0 Last:0 Insert:0 Delete:0 Edit:0 Post:0 Cancel:0 Refresh:1"},
        {"empty",
         [&] {
             // Writing is allowed again before the empty result is opened, otherwise Insert and
             // Edit would stay disabled as in the step before. With no record, Delete is off but
             // both of these are offered.
             form->query.SetReadOnly(false);
             form->query.SQL().SetText("select * from CARS where ID < 0");
             form->query.Open();
         },
         "First:0 Prior:0 Next:0 Last:0 Insert:1 Delete:0 Edit:1 Post:0 Cancel:0 Refresh:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Clears the mark left by opening the query or by the previous step, so that the check
        // below sees this step alone.
        nav.ClearInvalidation();
        c.act();
        // Every change of the data set marks the navigator for the next reply.
        EXPECT_EQ(nav.Invalidated(), c.act != nullptr && std::string(c.step) != "first record");
        EXPECT_EQ(States(RenderNavigator(nav), "IWDBNAVIGATOR1"), c.states);
    }
    // A disabled control offers nothing.
    form->query.Close();
    // The reopened table has rows and is writable, so it is the disabled control, not the data,
    // that turns every button off.
    form->query.SQL().SetText("select * from CARS");
    form->query.Open();
    nav.SetEnabled(false);
    EXPECT_THAT(States(RenderNavigator(nav), "IWDBNAVIGATOR1"), ::testing::Not(::testing::HasSubstr(":1")));
}

TEST_F(DBNavigatorTest, SubmitsMoveEditAndPostToTheFile) {
    TestApp app;
    auto* form = app.CreateForm<TNavForm>();
    app.RenderPage();
    app.Submit("IWDBNAVIGATOR1", "Next");
    app.Submit("IWDBNAVIGATOR1", "Next");
    // The query starts on record 1, and two moves lead to 3.
    EXPECT_EQ(form->query.RecNo(), 3);
    EXPECT_EQ(form->nextEvents, 2);
    EXPECT_EQ(form->nav->LastAction(), "Next");
    app.Submit("IWDBNAVIGATOR1", "Edit");
    EXPECT_EQ(form->query.State(), dsEdit);
    // The ID is kept as text before moving on, because the next submit leaves this record and the
    // file is then queried for it.
    const std::string id = app.InSession([&] {
        form->query.FieldByName("KW").SetAsInteger(321);
        return form->query.FieldByName("ID").AsString();
    });
    // Moving on posts the edited record first.
    app.Submit("IWDBNAVIGATOR1", "Last");
    EXPECT_EQ(form->query.State(), dsBrowse);
    // Reads the row from the database file itself, so the value must have been stored and not
    // merely be held by the query.
    EXPECT_EQ(Sqlite3(dir.File("cars.db"), "select KW from CARS where ID = " + id), "321");
    // A failing post is the page's error alert; the record stays in edit.
    app.Submit("IWDBNAVIGATOR1", "Edit");
    app.InSession([&] { form->query.FieldByName("KW").SetAsInteger(5000); });
    const std::string page = app.Submit("IWDBNAVIGATOR1", "Post");
    EXPECT_EQ(TestApp::AlertOf(page), "KW: 5000 is not allowed");
    EXPECT_EQ(form->query.State(), dsEdit);
    // Zero covers two posts: the one made implicitly by moving to the last record and the one that
    // just failed. Neither raises OnPost.
    EXPECT_EQ(form->postEvents, 0);
    app.Submit("IWDBNAVIGATOR1", "Cancel");
    EXPECT_EQ(form->query.State(), dsBrowse);
    // The current record is the last one by ID, so its field must show the stored value again and
    // not the refused 5000.
    EXPECT_EQ(app.InSession([&] { return form->query.FieldByName("KW").AsString(); }),
              Sqlite3(dir.File("cars.db"), "select KW from CARS order by ID desc limit 1"));
    // Insert and post add a row; Delete removes the current one.
    const std::string count = Sqlite3(dir.File("cars.db"), "select count(*) from CARS");
    app.Submit("IWDBNAVIGATOR1", "Insert");
    app.InSession([&] { form->query.FieldByName("Brand").SetAsString("Nav & <Co>"); });
    app.Submit("IWDBNAVIGATOR1", "Post");
    EXPECT_EQ(form->postEvents, 1);
    EXPECT_EQ(Sqlite3(dir.File("cars.db"), "select count(*) from CARS where Brand = 'Nav & <Co>'"), "1");
    // The confirmation text belongs to the click script in the browser. An action that arrives at
    // the server is carried out without asking again.
    app.Submit("IWDBNAVIGATOR1", "Delete");
    EXPECT_EQ(Sqlite3(dir.File("cars.db"), "select count(*) from CARS"), count);
}

TEST_F(DBNavigatorTest, ForgedAndHiddenActionsDoNothing) {
    TestApp app;
    auto* form = app.CreateForm<TNavForm>();
    form->nav->SetVisibleButtons(kAllNavButtons & ~NavButton(nbDelete));
    const std::string html = app.RenderPage();
    // Delete is absent from the list rather than shown as 0, because its button is not rendered.
    EXPECT_EQ(States(html, "IWDBNAVIGATOR1"),
              "First:0 Prior:0 Next:1 Last:1 Insert:1 Edit:1 Post:0 Cancel:0 Refresh:1");
    const std::string count = Sqlite3(dir.File("cars.db"), "select count(*) from CARS");
    // Delete is hidden, and Post, Cancel and Prior are disabled on the first record while
    // browsing. The rest match no button name exactly: "next" differs only in case from an action
    // that is enabled at this moment.
    for (const char* forged : {"Delete", "Post", "Cancel", "Prior", "next", "Drop", "", "Next Next"}) {
        SCOPED_TRACE(forged);
        const std::string page = app.Submit("IWDBNAVIGATOR1", forged);
        // An action that is not available is dropped without a message, and the query stays on its
        // record and in browse state.
        EXPECT_EQ(TestApp::AlertOf(page), "");
        EXPECT_EQ(form->query.RecNo(), 1);
        EXPECT_EQ(form->query.State(), dsBrowse);
    }
    EXPECT_EQ(Sqlite3(dir.File("cars.db"), "select count(*) from CARS"), count);
    EXPECT_EQ(form->nextEvents, 0);
}

TEST_F(DBNavigatorTest, ConfirmationsCustomImagesOrientationAndSize) {
    TestApp app;
    auto* form = app.CreateForm<TNavForm>();
    TIWDBNavigator& nav = *form->nav;
    nav.Confirmations().SetText(nbRefresh, "Reload? It's \"fresh\" </script>");
    // On the first record Next is enabled and First is disabled, so each custom image is set for
    // the state its button is really in. Last has none and falls back to the built-in one.
    nav.CustomImages().Enabled(nbNext).SetURL("/files/next.png");
    nav.CustomImages().Disabled(nbFirst).SetURL("/files/firstd.png");
    nav.SetImageWidth(30);
    nav.SetImageHeight(21);
    nav.SetOrientation(orVertical);
    const std::string html = RenderNavigator(nav);
    EXPECT_THAT(StartTagWithId(html, "IWDBNAVIGATOR1_Next"), ::testing::HasSubstr("src=\"/files/next.png\""));
    EXPECT_THAT(StartTagWithId(html, "IWDBNAVIGATOR1_First"), ::testing::HasSubstr("src=\"/files/firstd.png\""));
    EXPECT_THAT(StartTagWithId(html, "IWDBNAVIGATOR1_Last"), ::testing::HasSubstr("src=\"/gfx/DBNAV_Last.gif\""));
    EXPECT_THAT(html, ::testing::HasSubstr("width=\"30\" height=\"21\""));
    // In the confirmation, the script escape replaces the "<" of "</script>" but not its ">". If
    // that ">" stayed raw in the attribute, the two counts would differ by one.
    EXPECT_EQ(std::count(html.begin(), html.end(), '<') - std::count(html.begin(), html.end(), '>'), 0);
    // One line break after each button.
    std::size_t breaks = 0;
    for (std::size_t at = html.find("<br>"); at != std::string::npos; at = html.find("<br>", at + 1)) ++breaks;
    EXPECT_EQ(breaks, 10u);
    // The click scripts carry the confirmations as JavaScript strings.
    const std::string refresh = HTMLUnescape(StartTagWithId(html, "IWDBNAVIGATOR1_Refresh"));
    EXPECT_THAT(refresh, ::testing::HasSubstr("return SubmitClickConfirm('IWDBNAVIGATOR1','Refresh',false,'Reload? "
                                              "It\\'s \\\"fresh\\\" \\u003C/script>');"))
        << refresh;
    EXPECT_THAT(HTMLUnescape(StartTagWithId(html, "IWDBNAVIGATOR1_Delete")),
                ::testing::HasSubstr("'Delete',false,'Are you sure you want to delete this record?')"));
    // Without a confirmation the script calls SubmitClick and passes no text.
    EXPECT_THAT(HTMLUnescape(StartTagWithId(html, "IWDBNAVIGATOR1_Next")),
                ::testing::HasSubstr("return SubmitClick('IWDBNAVIGATOR1','Next',false);"));
}

TEST_F(DBNavigatorTest, AsynchronousRepliesRedrawTheButtons) {
    TestApp app;
    auto* form = app.CreateForm<TNavForm>();
    TIWDBNavigator& nav = *form->nav;
    // Cleared so that the mark checked below can only come from the move to the last record.
    nav.ClearInvalidation();
    // Another control moves the data set (a grid's callback, for example).
    form->query.Last();
    ASSERT_TRUE(nav.Invalidated());
    TIWPageContext ctx(&app.Session(), TIWBrowser::brChrome, true);
    // The navigator renders a fragment, so a root element is put around it before it is parsed as
    // XML.
    const std::string xml = "<response>" + nav.RenderAsync(ctx)->Render() + "</response>";
    EXPECT_TRUE(ParsesAsXML(xml)) << xml;
    EXPECT_THAT(xml, ::testing::HasSubstr("type=\"TIWDBNAVIGATOR\""));
    // On the last record Last is disabled and First has become available, so the reply must carry
    // the new images and not those of the first record.
    EXPECT_THAT(xml, ::testing::HasSubstr("/gfx/DBNAV_LastDisabled.gif"));
    EXPECT_THAT(xml, ::testing::HasSubstr("/gfx/DBNAV_First.gif"));
}

TEST(DBNavigatorImages, ServedUnderGfxAsTransparentGifs) {
    for (const char* b : kNames)
        for (const std::string suffix : {"", "Disabled"}) {
            const std::string name = std::string("DBNAV_") + b + suffix;
            SCOPED_TRACE(name);
            EXPECT_EQ(TIWServer::InternalFileResource("/gfx/" + name + ".gif"), name);
            ASSERT_TRUE(ResourceExists(name));
            const TDecodedImage img = DecodeImage(ResourceBytes(name));
            EXPECT_EQ(img.Format, TImageFormat::Gif);
            EXPECT_EQ(img.Image.Width, 24);
            EXPECT_EQ(img.Image.Height, 24);
            int opaque = 0;
            // Counts the fully opaque pixels, those whose alpha is 255. The count must lie between
            // 21 and 287 of the 576, so the picture is neither blank nor a filled square, and the
            // corner must be transparent.
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) opaque += img.Image.Pixel(x, y)[3] == 255;
            EXPECT_GT(opaque, 20);
            EXPECT_LT(opaque, 24 * 24 / 2);
            EXPECT_EQ(img.Image.Pixel(0, 0)[3], 0);
        }
    // The loop would also pass if one picture were stored under every name, so a few are compared
    // with each other.
    EXPECT_NE(ResourceBytes("DBNAV_Next"), ResourceBytes("DBNAV_Prior"));
    EXPECT_NE(ResourceBytes("DBNAV_Next"), ResourceBytes("DBNAV_NextDisabled"));

    // Over HTTP, with the image's content type.
    TIWServerControllerBase controller;
    TIWServer server(controller);
    // Port 0 lets the system choose a free port, and Start returns the one in use.
    const int port = server.Start("127.0.0.1", 0);
    test::HttpClient c("127.0.0.1", port);
    auto res = c.Get("/gfx/DBNAV_Post.gif");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/gif");
    EXPECT_EQ(res->body, std::string(ResourceBytes("DBNAV_Post")));
    server.Stop();
}

}  // namespace
}  // namespace qor::test
