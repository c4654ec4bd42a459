// The outlook bar on the server: its template is personalised completely,
// every script it writes parses, its commands follow the panels it has, its
// pictures are bitmaps of the image list's size, an item's own bitmap is
// published when nothing wins over it, and descendants give the collections.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/navigation/OutlookBar.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

class TOutlookForm : public TIWAppForm {
public:
    TOutlookForm() {
        SetBounds(0, 0, 600, 600);
        Images = CreateComponent<TImageList>("Images", 24, 24);
        Images->Add(TRasterImage(24, 24));
        Bar = CreateComponent<TQorOutlookBar>("Bar1");
        Bar->SetImages(Images);
        for (int p = 0; p < 3; ++p) {
            TIWOutlookPanel& panel = Bar->Panels().Add();
            panel.SetCaption("Panel " + std::to_string(p));
            for (int i = 0; i <= p; ++i) panel.Items().Add().SetCaption("It's " + std::to_string(i));
        }
        Bar->Panels()[1].Items()[0].SetImageIndex(0);
        Bar->Panels()[2].Items()[1].SetCaption("");
    }
    TImageList* Images;
    TQorOutlookBar* Bar;
};

class OutlookBar : public ::testing::Test {
protected:
    void SetUp() override { SetGServerController(&app.Controller()); }
    void TearDown() override { SetGServerController(nullptr); }
    test::TestApp app;
};

TEST_F(OutlookBar, TemplateIsPersonalisedAndScriptsParse) {
    TOutlookForm* form = app.CreateForm<TOutlookForm>();
    form->Bar->OnItemIndexClick = [](TIWControl&, int, int) {};
    form->Bar->SetColor(clNone);
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<#")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("outlookbar_")));
    EXPECT_THAT(html, ::testing::HasSubstr("BAR1_ativateTab(0,true);</script>"));
    EXPECT_THAT(html, ::testing::HasSubstr("BAR1_BackgroundColor = '#808080';"));
    EXPECT_THAT(html, ::testing::HasSubstr("It&#39s 0"));
    EXPECT_THAT(html, ::testing::HasSubstr("return SubmitClick('BAR1','ITEMCLICK2#0','',getTopItem(),'false');"));
    // An item without a caption is not written.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("itemclick_BAR1_2_1")));
    // No panel event: the panel functions submit nothing.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("'CHANGE")));
    for (const std::string& s : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;
    // A panel's picture stands beside its caption: decoration.
    form->Bar->Panels()[0].SetImageURL("/files/mail.gif");
    EXPECT_THAT(app.RenderPage(),
                ::testing::HasSubstr("outlooktab_start('\\u003Cimg border=\\\"0\\\" src=\\\"/files/mail.gif\\\" "
                                     "alt=\\\"\\\" align=\\\"middle\\\">&nbsp;'"));
}

TEST_F(OutlookBar, ItemPicturesAreBitmapsOfTheListSize) {
    TOutlookForm* form = app.CreateForm<TOutlookForm>();
    const std::string url = app.InSession([&] { return form->Bar->ImageListBmp(0, RGB(0xFF, 0xFF, 0)); });
    const std::string name = url.substr(url.rfind('/') + 1);
    const std::string path =
        (std::filesystem::path(app.InSession([&] { return app.Session().UserCacheDir(); })) / name).string();
    // Read by node, outside our codec: the signature and the header's size.
    const std::string out =
        test::RunNode("const b = require('fs').readFileSync('" + path +
                      "');"
                      "console.log(b.toString('latin1', 0, 2), b.readInt32LE(18), Math.abs(b.readInt32LE(22)));");
    EXPECT_EQ(out, "BM 24 24\n");
    EXPECT_EQ(form->Bar->ImageListBmp(1, clNone), "");
}

TEST_F(OutlookBar, CommandsFollowThePanels) {
    TOutlookForm* form = app.CreateForm<TOutlookForm>();
    TQorOutlookBar& b = *form->Bar;
    std::vector<std::pair<int, int>> clicks;
    int changes = 0;
    b.OnItemIndexClick = [&](TIWControl&, int p, int i) { clicks.emplace_back(p, i); };
    b.OnPanelChange = [&](TIWControl&, TIWOutlookPanel&) { ++changes; };
    for (const char* c : {"ITEMCLICK2#1", "ITEMCLICK1#5", "ITEMCLICK7#0", "ITEMCLICK-1#0", "CHANGE7#0", "CHANGE1#0"})
        b.Submit(c);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.ActivePanel(), 1);
    EXPECT_THROW(b.Submit("ITEMCLICK1"), Exception);
    EXPECT_THROW(b.Submit("CHANGEx#0"), Exception);
    EXPECT_THROW(b.SetActivePanel(3), Exception);
    EXPECT_THROW(b.SetButtonHeight(0), Exception);
}

TEST_F(OutlookBar, AsynchronousItemClicksUseTheRecordedPanel) {
    TOutlookForm* form = app.CreateForm<TOutlookForm>();
    TQorOutlookBar& b = *form->Bar;
    std::vector<std::pair<int, int>> clicks;
    b.OnAsyncItemIndexClick = [&](TIWControl&, TStringList&, int p, int i) { clicks.emplace_back(p, i); };
    const std::string html = app.RenderPage();
    // Panel clicks call back too, so the server follows the active panel.
    EXPECT_THAT(html, ::testing::HasSubstr("BAR1.DoAsyncPanelChange"));
    app.CallBack("BAR1.DoAsyncPanelChange", {{"BAR1", "2"}});
    EXPECT_EQ(b.ActivePanel(), 2);
    const std::string reply = app.CallBack("BAR1.DoAsyncItemClick", {{"BAR1", "0"}});
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>");
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 0}}));
    // A forged index is refused with the page's error.
    const std::string bad = app.CallBack("BAR1.DoAsyncItemClick", {{"BAR1", "9"}});
    EXPECT_NE(test::TestApp::AlertOf(bad), "");
    EXPECT_EQ(clicks.size(), 1u);
}

// The file behind a cache URL of the session.
std::string CacheFileOf(test::TestApp& app, const std::string& url) {
    const std::string dir = app.InSession([&] { return app.Session().UserCacheDir(); });
    return (std::filesystem::path(dir) / url.substr(url.rfind('/') + 1)).string();
}

TEST_F(OutlookBar, AnItemsOwnBitmapIsPublishedWhenNothingWinsOverIt) {
    TOutlookForm* form = app.CreateForm<TOutlookForm>();
    TIWOutlookItems& items = form->Bar->Panels()[2].Items();
    const TBitmap bitmap(10, 7);
    // Item 0: only its bitmap; item 2: a BitmapURL too; a new item 3: an
    // image index too.
    items[0].SetBitmap(&bitmap);
    items[2].SetCaption("Both");
    items[2].SetBitmap(&bitmap);
    items[2].SetBitmapURL("/files/own.gif");
    TIWOutlookItem& indexed = items.Add();
    indexed.SetCaption("Indexed");
    indexed.SetImageIndex(0);
    indexed.SetBitmap(&bitmap);
    form->Bar->SetActivePanel(2);
    const std::string html = app.RenderPage();

    const std::string url = app.InSession([&] { return form->Bar->ItemPictureURL(items[0]); });
    ASSERT_THAT(url, ::testing::EndsWith(".bmp"));
    EXPECT_THAT(html, ::testing::HasSubstr("outlooktab_additem('1','It&#39s 0','','" + url + "'"));
    // Read by node, outside our codec: the signature and the bitmap's size.
    const std::string out = test::RunNode("const b = require('fs').readFileSync('" + CacheFileOf(app, url) +
                                          "');"
                                          "console.log(b.toString('latin1', 0, 2), b.readInt32LE(18), "
                                          "Math.abs(b.readInt32LE(22)));");
    EXPECT_EQ(out, "BM 10 7\n");
    EXPECT_THAT(html, ::testing::HasSubstr("outlooktab_additem('1','Both','','/files/own.gif'"));
    const std::string listPicture = app.InSession([&] { return form->Bar->ItemPictureURL(indexed); });
    EXPECT_NE(listPicture, url);
    EXPECT_THAT(html, ::testing::HasSubstr("outlooktab_additem('1','Indexed','',"));
    // Without pixels or once dropped there is no picture.
    items[0].SetBitmap(nullptr);
    EXPECT_EQ(items[0].OwnBitmap(), nullptr);
    EXPECT_EQ(app.InSession([&] { return form->Bar->ItemPictureURL(items[0]); }), "");
    EXPECT_EQ(TQorOutlookBar::Htmlbmp(TBitmap()), "");
    for (const std::string& s : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;
}

TEST_F(OutlookBar, TheHoverColourReadsOnTheBackground) {
    TOutlookForm* form = app.CreateForm<TOutlookForm>();
    TQorOutlookBar& b = *form->Bar;
    b.SetColorTo(clNone);
    auto over = [&] {
        const std::string s = app.RenderPage();
        const std::size_t at = s.find("BAR1_ColorOver = '");
        return at == std::string::npos ? std::string() : s.substr(at + 18, 7);
    };
    // Red on white reads and stays; lime on lime would vanish and is
    // darkened until it reads, on both ends of a gradient too.
    b.SetColor(clWhite);
    b.SetHoverColor(RGB(0xFF, 0, 0));
    EXPECT_EQ(over(), "#FF0000");
    b.SetColor(RGB(0, 0xFF, 0));
    b.SetHoverColor(RGB(0, 0xFF, 0));
    const std::string dark = over();
    ASSERT_EQ(dark.size(), 7u);
    EXPECT_EQ(dark.substr(0, 3), "#00");
    EXPECT_EQ(dark.substr(5), "00");
    EXPECT_LT(std::stoi(dark.substr(3, 2), nullptr, 16), 0x9C);
    b.SetColorTo(RGB(0xFF, 0xFF, 0));
    EXPECT_NE(over(), "#00FF00");
}

TEST(OutlookItem, AssignCopiesTheBitmap) {
    TIWOutlookItems items;
    TIWOutlookItem& a = items.Add();
    TIWOutlookItem& b = items.Add();
    a.Bitmap().SetSize(5, 3);
    a.SetBitmapURL("/files/a.gif");
    b.Assign(a);
    ASSERT_NE(b.OwnBitmap(), nullptr);
    EXPECT_EQ(b.OwnBitmap()->Width(), 5);
    EXPECT_EQ(b.BitmapURL(), "");
    TIWOutlookItem& c = items.Add();
    b.Assign(c);
    EXPECT_EQ(b.OwnBitmap(), nullptr);
}

// A bar whose panels and items are the descendant's own kinds.
class TTaggedItems : public TIWOutlookItems {
public:
    using TIWOutlookItems::TIWOutlookItems;
};
class TTaggedPanel : public TIWOutlookPanel {
protected:
    std::unique_ptr<TIWOutlookItems> CreateItems() const override { return std::make_unique<TTaggedItems>(); }
};
class TTaggedPanels : public TIWOutlookPanels {
protected:
    std::unique_ptr<TCollectionItem> CreateItem() override { return std::make_unique<TTaggedPanel>(); }
};
class TTaggedBar : public TQorOutlookBar {
protected:
    std::unique_ptr<TIWOutlookPanels> CreatePanels() const override { return std::make_unique<TTaggedPanels>(); }
};

TEST(OutlookBarFactories, ADescendantGivesThePanelsAndItems) {
    TTaggedBar bar;
    TIWOutlookPanel& panel = bar.Panels().Add();
    EXPECT_NE(dynamic_cast<TTaggedPanels*>(&bar.Panels()), nullptr);
    EXPECT_NE(dynamic_cast<TTaggedPanel*>(&panel), nullptr);
    EXPECT_NE(dynamic_cast<TTaggedItems*>(&panel.Items()), nullptr);
    // The collections made that way still tell the bar of changes.
    bar.ClearInvalidation();
    panel.Items().Add().SetCaption("x");
    EXPECT_TRUE(bar.Invalidated());
    TQorOutlookBar plain;
    EXPECT_EQ(dynamic_cast<TTaggedPanels*>(&plain.Panels()), nullptr);
}

}  // namespace
}  // namespace qor
