// The smooth controls page: menu item 21 opens it with the items and styles
// it sets up; its scripts parse; "Random Value" puts gauge and LED label on
// the same whole number and the LED label follows a gauge click; the style
// combo restyles gauge and time line but neither label; the time line's
// clicks insert and report; a texture that cannot be loaded is logged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "demo/AdvSmooth.h"
#include "demo/LeftFrame.h"
#include "demo/Units.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"
#include "tests/demo/DemoTestUtil.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor {
namespace {

using test::ControllerScope;

TEST(AdvSmoothPage, OpensFromItem21WithItsItemsAndStyle) {
    // Declared first and so destroyed last: the scope spans the page lookup, the switch and the
    // render.
    const TDemoUnitsScope units;
    test::TestApp app;
    ControllerScope controller(app);
    TIWAppFormClass page = DemoPageClass(21);
    // Fatal, because the page class is handed to SwitchDemoPage next.
    ASSERT_TRUE(page);
    app.InSession([&] { SwitchDemoPage(app.Session(), page); });
    const std::string html = app.RenderPage();
    // The gauge and the time line are looked up by the id of their picture, the two labels by
    // their own id.
    for (const char* id : {"QORSMOOTHLABEL1", "QORSMOOTHLEDLABEL1", "QORSMOOTHGAUGE1_IMG", "QORSMOOTHTIMELINE1_IMG"})
        EXPECT_THAT(html, ::testing::HasSubstr("id=\"" + std::string(id) + "\"")) << id;
    for (const std::string& script : test::ScriptsOf(html))
        EXPECT_TRUE(test::NodeAccepts(script)) << script.substr(0, 200);
    EXPECT_EQ(test::TestApp::AlertOf(html), "");
}

// Gives each test a fresh session with the page's form. Member order matters: controller is built
// from app, so app must come first, and it is destroyed after controller.
class AdvSmooth : public ::testing::Test {
protected:
    void SetUp() override { form = app.CreateForm<TformAdvSmooth>(); }
    test::TestApp app;
    ControllerScope controller{app};
    TformAdvSmooth* form = nullptr;
};

TEST_F(AdvSmooth, RandomValueAndGaugeClicksKeepGaugeAndLedTogether) {
    app.RenderPage();
    // The value is random, so it is drawn several times; each draw must keep to the same rules.
    for (int i = 0; i < 5; ++i) {
        app.CallBack("IWBUTTON2.DoOnAsyncClick");
        const double v = form->QorSmoothGauge1->Appearance().Value();
        // Cutting off the fraction must change nothing: 42 stays 42, while 42.5 would become 42
        // and fail.
        EXPECT_EQ(v, double(int(v)));
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 99);
        EXPECT_EQ(form->QorSmoothLEDLabel1->Appearance().Caption().Value(), v);
    }
    // Straight above the centre of the dial: 50, and the LED label follows.
    app.CallBack("QORSMOOTHGAUGE1.DoAsyncValueChanged", {{"QORSMOOTHGAUGE1", "100;40"}});
    EXPECT_EQ(form->QorSmoothGauge1->Appearance().Value(), 50);
    EXPECT_EQ(form->QorSmoothLEDLabel1->Appearance().Caption().Value(), 50);
}

TEST_F(AdvSmooth, TheStyleComboRestylesGaugeAndTimeLineOnly) {
    EXPECT_EQ(form->IWComboBox1->ItemIndex(), 11);
    app.RenderPage();
    // The colours are read before the combo changes, so that the checks below can tell a restyled
    // control from an untouched one.
    const TColor bar = form->QorSmoothTimeLine1->Appearance().TimeLineBar().Fill().Color();
    const TColor arc = form->QorSmoothGauge1->Appearance().Arc().Color();
    const TColor label = form->QorSmoothLabel1->Appearance().Caption().ColorStart();
    const TColor led = form->QorSmoothLEDLabel1->Appearance().Caption().ColorStart();
    const std::string xml = app.CallBack("IWCOMBOBOX1.DoOnAsyncChange", {{"IWCOMBOBOX1", "12"}});
    EXPECT_NE(form->QorSmoothTimeLine1->Appearance().TimeLineBar().Fill().Color(), bar);
    // The exact colour shows that style 12 was applied; the check above only shows that the start
    // colour is gone.
    EXPECT_EQ(form->QorSmoothTimeLine1->Appearance().TimeLineBar().Fill().Color(), TColor(0xC0C0C0));
    EXPECT_NE(form->QorSmoothGauge1->Appearance().Arc().Color(), arc);
    EXPECT_EQ(form->QorSmoothLabel1->Appearance().Caption().ColorStart(), label);
    EXPECT_EQ(form->QorSmoothLEDLabel1->Appearance().Caption().ColorStart(), led);
    // The reply redraws gauge and time line, and neither label.
    EXPECT_THAT(xml, ::testing::HasSubstr("<control id=\"QORSMOOTHGAUGE1\""));
    EXPECT_THAT(xml, ::testing::HasSubstr("<control id=\"QORSMOOTHTIMELINE1\""));
    EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("<control id=\"QORSMOOTHLABEL1\"")));
    EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("<control id=\"QORSMOOTHLEDLABEL1\"")));
}

TEST_F(AdvSmooth, TimeLineClicksInsertIndicatorsAndReportThem) {
    app.RenderPage();
    TQorSmoothTimeLine& line = *form->QorSmoothTimeLine1;
    // Posts a click on the time line as "u@x;y", in pixels of the drawing.
    auto click = [&](int x, int y) {
        return app.CallBack("QORSMOOTHTIMELINE1.DoAsyncTimeLineClick",
                            {{"QORSMOOTHTIMELINE1", "u@" + std::to_string(x) + ";" + std::to_string(y)}});
    };
    const TIWAdvSmoothTimeLine& d = line.Drawing();
    // Half way down the bar, so that the clicks differ only in their date.
    const int barY = int(d.GetBarRect().Y + d.GetBarRect().Height / 2);
    // The pixel comes from the drawing's own date scale. 1 August 2009 lies in the Holiday
    // section, and both labels must report it.
    click(int(d.DateTimeToX(EncodeDate(2009, 8, 1))), barY);
    EXPECT_EQ(form->IWLabel3->Caption(), "Section clicked: Holiday");
    EXPECT_EQ(form->QorSmoothLabel1->Appearance().Caption().Text(), "Section clicked: Holiday");
    const int x = int(d.DateTimeToX(EncodeDate(2009, 5, 20)));
    // The clicks land 40 and 80 pixels right of 20 May, far enough apart that the second inserts a
    // new indicator instead of hitting the first. One indicator exists at the start, so the count
    // goes to 2 and then 3.
    for (int n = 1; n <= 2; ++n) {
        click(x + 40 * n, barY);
        EXPECT_EQ(line.Appearance().TimeLineIndicators().Count(), 1 + n);
        // rfind from position 0 can match only at the start, so this tests the prefix and leaves
        // the date open.
        EXPECT_EQ(form->IWLabel3->Caption().rfind("Indicator Inserted at ", 0), 0u) << form->IWLabel3->Caption();
    }
    // What follows the prefix is the date of the second insert, which must also be the annotation
    // of the newest indicator, index 2.
    const std::string date = form->IWLabel3->Caption().substr(std::string("Indicator Inserted at ").size());
    EXPECT_EQ(line.Appearance().TimeLineIndicators().Items(2).Annotation(), date);
    // The same spot as the second insert: the indicator there is now reported, and the count stays
    // at 3.
    click(x + 80, barY);
    EXPECT_EQ(form->IWLabel3->Caption(), "Indicator clicked: " + date);
    EXPECT_EQ(line.Appearance().TimeLineIndicators().Count(), 3);
}

TEST_F(AdvSmooth, TexturesAreFoundWithoutRegardToCaseAndAFailedLoadIsLogged) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("qor-textures-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file exists before the
    // search. Its content does not matter, as only the name is looked up.
    std::ofstream(dir / "Texture1.PNG") << "x";
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(FindFileNoCase(dir.string(), "texture1.png"), (dir / "Texture1.PNG").string());
    EXPECT_EQ(FindFileNoCase(dir.string(), "texture2.png"), "");
    // A folder that does not exist gives an empty result, the same as a missing file.
    EXPECT_EQ(FindFileNoCase((dir / "none").string(), "texture1.png"), "");
    fs::remove_all(dir);

    // The test program has no files folder: the picture cannot load.
    app.RenderPage();
    // Logging is on only around this one callback and is switched off again below, so later tests
    // run without it.
    SetServerLog(false, true);
    ::testing::internal::CaptureStderr();
    app.CallBack("IWRADIOBUTTON2.DoOnAsyncClick", {{"IWRADIOBUTTON2", "on"}});
    const std::string log = ::testing::internal::GetCapturedStderr();
    SetServerLog(false, false);
    EXPECT_THAT(log, ::testing::HasSubstr("Cannot load the picture ")) << log;
    EXPECT_THAT(log, ::testing::HasSubstr("texture2.png")) << log;
    // The font still changes, so a picture that fails to load does not stop the rest of the
    // handler.
    EXPECT_EQ(form->QorSmoothLabel1->Appearance().Caption().Font().Name(), "Comic Sans MS");
}

}  // namespace
}  // namespace qor
