// The multi-column combo box: rows from separated text, the column count,
// strict "index~text" state, picks by submit and callback, the markup's
// browser differences, one-shot flags, and its scripts under node.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/panels/MultiColumnComboBox.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

using test::CountOf;
using test::ExecuteTextOf;
using test::NodeAccepts;
using test::RunNode;
using test::StartTagWithId;

// A combo "Cmb" (HTML name CMB) with three rows, numbered 0 to 2, whose first cells are the texts
// the tests expect after a pick.
class TComboForm : public TIWAppForm {
public:
    explicit TComboForm(bool columns = true) {
        SetBounds(0, 0, 600, 400);
        Combo = CreateComponent<TQorMultiColumnComboBox>("Cmb");
        Combo->SetBounds(10, 10, 220, 24);
        // Without this call the count stays at the constructor's 0. The setter cannot bring that
        // value back, since it stores 0 as 1, so the flag is the way to test it.
        if (columns) Combo->SetColCount(3);
        Combo->AddRow("Audi;A4;100");
        Combo->AddRow("BMW;X3;200");
        Combo->AddRow("Citroen;C3;300");
    }
    TQorMultiColumnComboBox* Combo;
};

std::vector<std::string> Row(const TQorMultiColumnComboBox& c, int i) {
    const TStringList& d = c.Items()[i]->RowData();
    return {d.begin(), d.end()};
}

TEST(MultiColumnComboBox, AddRowSplitsAtTheSeparator) {
    TQorMultiColumnComboBox c;
    c.AddRow("a;b;c");
    c.AddRow("single");
    c.AddRow("");
    // The quotes are stored as &quot;, which itself contains the separator ";". The row must
    // therefore be split before the quotes are replaced, or the cell would be cut inside the
    // entity.
    c.AddRow("say \"hi\";x");
    // The separator counts for rows added from now on. Rows already split keep their cells, and a
    // ";" is now ordinary text, as in "p;q".
    c.SetColumnSeparator('|');
    c.AddRow("p;q|r");
    ASSERT_EQ(c.Items().Count(), 5);
    EXPECT_EQ(Row(c, 0), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Row(c, 1), (std::vector<std::string>{"single"}));
    EXPECT_EQ(Row(c, 2), (std::vector<std::string>{""}));
    EXPECT_EQ(Row(c, 3), (std::vector<std::string>{"say &quot;hi&quot;", "x"}));
    EXPECT_EQ(Row(c, 4), (std::vector<std::string>{"p;q", "r"}));
    EXPECT_THROW(c.Items().GetItem(5), EListError);

    // The column count keeps values below 2 as 1.
    for (const auto& [set, stored] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {-4, 1}, {2, 2}, {5, 5}}) {
        c.SetColCount(set);
        EXPECT_EQ(c.ColCount(), stored) << set;
    }

    TQorColumnTitles titles;
    titles.Titles().Add("Make");
    titles.SetVisible(true);
    c.SetColumnTitles(titles);
    EXPECT_TRUE(c.ColumnTitles().Visible());
    EXPECT_EQ(c.ColumnTitles().Titles()[0], "Make");
    TStringList other;
    EXPECT_THROW(c.ColumnTitles().Assign(other), EConvertError);
}

TEST(MultiColumnComboBox, ComboWithoutColumnsRendersOne) {
    test::TestApp app;
    app.CreateForm<TComboForm>();
    // Counts the cells of one row by cutting the page from the row's id to the next closing row
    // tag. Rows count from 0, so row 1 is the BMW row.
    auto cellsOfRow1 = [](const std::string& page) {
        const std::string row = page.substr(page.find("id=\"CMBRowNo1\""));
        return CountOf(row.substr(0, row.find("</tr>")), "<td>");
    };
    EXPECT_EQ(cellsOfRow1(app.RenderPage()), 3);
    // The constructor's 0 columns: one cell per row, not none.
    test::TestApp app0;
    EXPECT_EQ(app0.CreateForm<TComboForm>(false)->Combo->ColCount(), 0);
    const std::string page = app0.RenderPage();
    EXPECT_EQ(cellsOfRow1(page), 1);
    const std::string row = page.substr(page.find("id=\"CMBRowNo1\""));
    EXPECT_THAT(row, ::testing::HasSubstr("<td>BMW&nbsp;</td>"));
    // The script is given the stored 0, although the markup treats it as one column.
    EXPECT_THAT(page, ::testing::HasSubstr("CMBobj.CCount = 0;"));
}

TEST(MultiColumnComboBox, PostedStateIsParsedStrictly) {
    test::TestApp app;
    auto* form = app.CreateForm<TComboForm>();
    TQorMultiColumnComboBox& c = *form->Combo;
    struct Case {
        const char* posted;
        int index;
        const char* text;
    };
    // From index 0 up the row decides and the posted text is ignored: "2~anything" gives
    // "Citroen", the row's first cell. With -1 the text is the user's own and is decoded, %7E
    // becoming a tilde, %25 a percent sign and %3B a semicolon.
    const Case accepted[] = {
        {"-1~abc", -1, "abc"}, {"2~anything", 2, "Citroen"}, {"0~", 0, "Audi"}, {"-1~a%7Eb%25c%3B", -1, "a~b%c;"},
        {"-1~", -1, ""},
    };
    for (const Case& k : accepted) {
        c.SetValue(k.posted);
        EXPECT_EQ(c.ItemIndex(), k.index) << k.posted;
        EXPECT_EQ(c.Text(), k.text) << k.posted;
    }
    // Fixes a known choice, row 1 with "BMW", that each refused string below must leave alone.
    // Valid indexes run from -1 to 2, so 3 is the first one too high; a sign or space before the
    // number, a text without a tilde and a number too large to hold are refused as well.
    c.SetValue("1~x");
    const char* refused[] = {"7~x", "3~", "-2~a", "abc", "1", "x~a", " 1~a", "+1~a", "-1~%zz", "99999999999999999999~"};
    for (const char* s : refused) {
        EXPECT_THROW(c.SetValue(s), EConvertError) << s;
        EXPECT_EQ(c.ItemIndex(), 1) << s;
        EXPECT_EQ(c.Text(), "BMW") << s;
    }
    c.SetValue("");
    EXPECT_EQ(c.ItemIndex(), 1);

    // Free text the page is given comes back the same.
    c.SetItemIndex(-1);
    c.SetText("50% off; a~b,c\r\n");
    std::string page = app.RenderPage();
    const std::string hidden = test::RawAttrOf(StartTagWithId(page, "CMB_INPUT"), "value");
    // Percent sign, semicolon, tilde, comma and line break are encoded, while spaces stay as they
    // are. The text is emptied after this, so that finding it again proves it came out of the
    // hidden field's value.
    EXPECT_EQ(hidden, "-1~50%25 off%3B a%7Eb%2Cc%0D%0A");
    c.SetText("");
    c.SetValue(hidden);
    EXPECT_EQ(c.Text(), "50% off; a~b,c\r\n");
    c.SetValue("1~x");

    // Through a request: the error alert, the old choice kept.
    page = app.Submit("", "", {{"CMB", "9~zzz"}});
    EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("Invalid state of the multi-column combo box."));
    EXPECT_EQ(c.ItemIndex(), 1);
    // Typed text is escaped where the page shows it.
    app.Submit("", "", {{"CMB", "-1~%22%3E%3Cb%3Ex"}});
    const std::string shown = app.RenderPage();
    EXPECT_THAT(StartTagWithId(shown, "CMB"), ::testing::HasSubstr("value=\"&quot;&gt;&lt;b&gt;x\""));
    // The encoding of the posted state leaves quotes and angle brackets alone, so they depend on
    // the HTML escaping here, which comes on top of it.
    EXPECT_THAT(shown, ::testing::HasSubstr("value=\"-1~&quot;&gt;&lt;b&gt;x\""));
}

TEST(MultiColumnComboBox, PicksBySubmitAndCallback) {
    test::TestApp app;
    auto* form = app.CreateForm<TComboForm>();
    TQorMultiColumnComboBox& c = *form->Combo;
    std::vector<int> changes;
    std::vector<std::string> asyncChanges;
    c.OnChange = [&](TIWControl&, int index) { changes.push_back(index); };
    std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("return SubmitClick('CMB', index, 'false');"));
    app.Submit("CMB", "2", {{"CMB", "2~Citroen"}});
    // Index 5 is past the last row and "x" in the next call is no number. Neither raises the
    // event, so the list of changes still holds just the 2.
    app.Submit("CMB", "5", {});
    app.Submit("CMB", "x", {});
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(c.Text(), "Citroen");

    // With both events only the callback is written.
    c.OnAsyncChange = [&](TIWControl& sender, TStringList&, int index, const std::string& value) {
        asyncChanges.push_back(std::to_string(index) + ":" + value);
        // The handler changes the combo while the callback is being answered, and Invalidate asks
        // for it to be rendered again. The reply must already show the new row: a row count of 4
        // and the row id CMBRowNo3.
        c.AddRow("Dacia;Duster;400");
        sender.Invalidate();
    };
    page = app.RenderPage();
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("SubmitClick('CMB'")));
    EXPECT_THAT(page,
                ::testing::HasSubstr("processAjaxEvent('onChange', CMBIWCL,'CMB.DoAsyncChange',true, null, true);"));
    const std::string reply = app.CallBack("CMB.DoAsyncChange", {{"CMB", "1~BMW"}});
    EXPECT_EQ(asyncChanges, std::vector<std::string>{"1:BMW"});
    EXPECT_THAT(reply, ::testing::HasSubstr("type=\"TQORMULTICOLUMNCOMBOBOX\""));
    const std::string execute = ExecuteTextOf(reply);
    ASSERT_NE(execute, "<invalid>");
    EXPECT_TRUE(NodeAccepts(execute));
    EXPECT_THAT(execute, ::testing::HasSubstr("CMBobj.RCount = 4;"));
    EXPECT_THAT(execute, ::testing::HasSubstr("CMBRowNo3"));
    // The reply also sets the hidden field to the current choice, so the next post starts from
    // what the server holds.
    EXPECT_THAT(execute, ::testing::HasSubstr("e.value = \"1~BMW\";"));

    // A disabled combo neither takes posted state nor reports.
    c.SetEnabled(false);
    app.RenderPage();
    app.Submit("CMB", "0", {{"CMB", "0~Audi"}});
    EXPECT_EQ(c.ItemIndex(), 1);
    EXPECT_EQ(changes, std::vector<int>{2});
}

TEST(MultiColumnComboBox, MarkupByBrowserAndOneShotFlags) {
    struct Case {
        TIWBrowser browser;
        const char* height;
    };
    // Internet Explorer gets a fixed height for the list, the other browser a maximum, so there a
    // short list can be lower than 200 pixels.
    for (const Case& k : {Case{TIWBrowser::brIE, "height:200px;"}, Case{TIWBrowser::brChrome, "max-height:200px;"}}) {
        test::TestApp app(k.browser);
        auto* form = app.CreateForm<TComboForm>();
        TQorMultiColumnComboBox& c = *form->Combo;
        c.SetPopUpHeight(200);
        c.SetPopUpWidth(250);
        std::string page = app.RenderPage();
        EXPECT_THAT(StartTagWithId(page, "CMBpopup"),
                    ::testing::HasSubstr(std::string("overflow:auto;") + k.height + "width:250px;"));
        // Without a picture URL: the button, then a line break; with one, a
        // one-row layout table.
        EXPECT_THAT(page, ::testing::HasSubstr("</button><br>"));
        c.SetDropDownImageURL("/files/dd.gif");
        page = app.RenderPage();
        EXPECT_THAT(page,
                    ::testing::HasSubstr("<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr><td><input"));
        // The picture opens the list from the keyboard too.
        EXPECT_THAT(page, ::testing::HasSubstr("<img src=\"/files/dd.gif\" onclick=\"CMBshowdivonclick()\" "
                                               "role=\"button\" alt=\"Open the list\" tabindex=\"0\" "
                                               "class=\"qorPanelKey\" onkeydown=\"if (QorPanelKeyPress(event)) "
                                               "CMBshowdivonclick()\">"));

        // Both requests hold for one page: the next render writes the opening call and the focus
        // line, and the render after it must leave them out, or the list would open again on each
        // page.
        c.Expand();
        c.SetFocus();
        page = app.RenderPage();
        EXPECT_THAT(page, ::testing::HasSubstr("CMBshowdivonclick();</script>"));
        EXPECT_THAT(page, ::testing::HasSubstr("if (e && !e.disabled) e.focus();"));
        page = app.RenderPage();
        EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("CMBshowdivonclick();</script>")));
        EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("if (e && !e.disabled) e.focus();")));
    }
}

TEST(MultiColumnComboBox, ScriptsParseAndLookUp) {
    test::TestApp app;
    auto* form = app.CreateForm<TComboForm>();
    TQorMultiColumnComboBox& c = *form->Combo;
    const std::string shared = TQorMultiColumnComboBox::SharedScript();
    const std::string own = c.ControlScript();
    EXPECT_TRUE(NodeAccepts(shared));
    EXPECT_TRUE(NodeAccepts(own));
    // The binary search finds the first row of a prefix, with or without
    // case.
    const std::string run =
        RunNode(shared +
                "\nvar o = { Item: ['Audi', 'Audi', 'BMW', 'Citroen'], CaseSensitive: false };\n"
                "var r = [CCBinary(o, 'AU'), CCBinary(o, 'B'), CCBinary(o, 'CIT'), CCBinary(o, 'X')];\n"
                "o.CaseSensitive = true; r.push(CCBinary(o, 'BM'), CCBinary(o, 'bm'));\n"
                "console.log(JSON.stringify(r));\n");
    // Only the shared script is needed, with a plain object in place of a combo. The items must be
    // sorted for the binary search. "AU" gives 0, the first of the two equal rows, and "X" gives
    // -1 for no match. Once case counts, "BM" still gives 2 but "bm" gives -1.
    EXPECT_EQ(run, "[0,2,3,-1,2,-1]\n");
}

}  // namespace
}  // namespace qor
