// The tool-button page: both menu items open it, its scripts parse, the
// combo box holds the car rows sorted by make (its lookup relies on it),
// and the server calls and a pick write the labels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "demo/AdvToolButton.h"
#include "demo/LeftFrame.h"
#include "demo/Units.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"
#include "tests/demo/DemoTestUtil.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor {
namespace {

using test::ControllerScope;

TEST(ToolButtonPage, OpensFromItems12And15) {
    const TDemoUnitsScope units;
    for (const int item : {12, 15}) {
        test::TestApp app;
        ControllerScope controller(app);
        TIWAppFormClass page = DemoPageClass(item);
        ASSERT_TRUE(page) << item;
        app.InSession([&] { SwitchDemoPage(app.Session(), page); });
        const std::string html = app.RenderPage();
        EXPECT_THAT(html, ::testing::HasSubstr("id=\"QORMULTICOLUMNCOMBOBOX1DIV\"")) << item;
        EXPECT_THAT(html, ::testing::HasSubstr("id=\"QORADVTOOLBUTTON4\"")) << item;
        // The same page both times: its scripts are checked once.
        if (item == 12) {
            for (const std::string& script : test::ScriptsOf(html))
                EXPECT_TRUE(test::NodeAccepts(script)) << item << ": " << script.substr(0, 200);
        }
    }
}

TEST(ToolButtonPage, CarRowsAndEvents) {
    test::TestApp app;
    ControllerScope controller(app);
    auto* form = app.CreateForm<TformToolButton>();
    // Every glyph is published as a picture the page names.
    const std::string html = app.RenderPage();
    EXPECT_EQ(test::TestApp::AlertOf(html), "");
    const TTComboRows& rows = form->QorMultiColumnComboBox1->Items();
    ASSERT_EQ(rows.Count(), 113);
    std::set<std::string> makes;
    for (int i = 0; i < rows.Count(); ++i) {
        ASSERT_EQ(rows[i]->RowData().Count(), 3) << i;
        if (i > 0) {
            EXPECT_LE(rows[i - 1]->KeyText(), rows[i]->KeyText()) << i;
        }
        makes.insert(rows[i]->KeyText());
        EXPECT_EQ(rows[i]->RowData()[2].find_first_not_of("0123456789"), std::string::npos) << i;
    }
    EXPECT_EQ(makes.size(), 20u);

    app.Submit("QORADVTOOLBUTTON1", "");
    EXPECT_EQ(form->IWLabel3->Caption(), "Hello World");
    EXPECT_EQ(form->IWLabel4->Caption(), "text");
    app.Submit("QORADVTOOLBUTTON2", "");
    EXPECT_EQ(form->IWLabel4->Caption(), "Hello World 2");
    app.Submit("QORMULTICOLUMNCOMBOBOX1", "3", {{"QORMULTICOLUMNCOMBOBOX1", "3~Alfa Romeo"}});
    EXPECT_EQ(form->IWLabel5->Caption(), rows[3]->RowData().Text());
    EXPECT_EQ(form->QorMultiColumnComboBox1->Text(), "Alfa Romeo");
}

}  // namespace
}  // namespace qor
