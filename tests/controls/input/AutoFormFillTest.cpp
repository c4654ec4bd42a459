// The automatic form fill: preset records as the browser gets them, page
// scripts that parse whatever the presets hold, drop-down entries built from
// escaped text, the chosen index parsed strictly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/input/AutoFormFill.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWEscape.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/CompTestUtil.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor {
namespace {

using test::AttrOf;
using test::ScriptsOf;
using test::StartTagWithId;

// A preset holding everything that could end a string, a script or a line.
const char* const kHostile = "Q\"uote's </script><b>x</b> & co\\;Line\r\nbreak;2024";

// Follows preset records from the server's list into the page, through the browser functions and
// back as a chosen index. The form binds three edits to one fill control, so a record's first
// field belongs to the first edit and so on, and its third preset is the one with awkward
// characters. The helpers cut the shared functions and the preset statements out of the rendered
// page, and node runs them to show what a browser would hold. Posts and callbacks then check how
// the server reads the index that comes back.
class TAFFForm : public TIWAppForm {
public:
    TAFFForm() {
        SetBounds(0, 0, 600, 400);
        for (int i = 0; i < 3; ++i) {
            Edits[i] = CreateComponent<TIWEdit>("IWEdit" + std::to_string(i + 1));
            Edits[i]->SetBounds(10, 10 + 30 * i, 200, 21);
        }
        Fill = CreateComponent<TQorAutoFormFill>("aff1");
        // The order of adding decides which field goes into which edit.
        for (TIWEdit* e : Edits) Fill->FormControls().Add()->SetControl(e);
        Fill->DropDown().SetFormat("%1, %2 (%3)");
        // The number signs around the second line separate the records. Lines are joined without a
        // break, so without them all three would run together into one record.
        Fill->SetPresetValues(TStringList{"Orchard;Meadow 7;1997", "#Northbyte;Casement;1985#", kHostile});
    }
    TIWEdit* Edits[3];
    TQorAutoFormFill* Fill;
};

// The script that holds the shared functions, with what node lacks.
std::string SharedScriptOf(const std::string& html) {
    for (const std::string& s : ScriptsOf(html))
        if (s.find("function affEntry") != std::string::npos) return "var navigator = {appName: ''};\n" + s;
    // Callers check for the empty result before they pass the script to node.
    return {};
}

// The statements that load the presets into the browser's records.
std::string PresetStatementsOf(const std::string& html) {
    std::string out;
    const std::string head = "AFF1arValues[AFF1arValues.length] = \"";
    for (std::size_t at = html.find(head); at != std::string::npos; at = html.find(head, at + 1))
        out += html.substr(at, html.find(";\r", at) + 1 - at) + "\n";
    return out;
}

// Gives the rules for turning preset lines into records: semicolons become ~ between fields, and #
// separates records. A # at the very end adds no record, but one at the start or two in a row give
// an empty one, so #a##b yields four.
TEST(AutoFormFill, PresetRecordsAsTheBrowserGetsThem) {
    struct Case {
        TStringList lines;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {{}, {}},
        {{"a;b;c"}, {"a~b~c"}},
        {{"a;b", "#c;d"}, {"a~b", "c~d"}},
        // Lines are joined: a record may run over several of them.
        {{"a;", "b#c"}, {"a~b", "c"}},
        {{"a;b", "c#d"}, {"a~bc", "d"}},
        {{"a#"}, {"a"}},
        {{"#a##b"}, {"", "a", "", "b"}},
    };
    for (const Case& c : cases) {
        TQorAutoFormFill aff;
        aff.SetPresetValues(c.lines);
        EXPECT_EQ(aff.PresetRecords(), c.records) << c.lines.Text();
    }
}

// Checks that the presets can neither break the page's markup nor its scripts, and that they still
// arrive unchanged. The input's id is AFF1_INPUT, but it posts under the name AFF1, which the
// index tests use.
TEST(AutoFormFill, PageMarkupAndScriptsParseWhateverThePresetsHold) {
    test::TestApp app;
    app.CreateForm<TAFFForm>();
    const std::string html = app.RenderPage();

    const std::string input = StartTagWithId(html, "AFF1_INPUT");
    EXPECT_EQ(AttrOf(input, "name"), "AFF1");
    EXPECT_EQ(AttrOf(input, "value"), "0");
    EXPECT_EQ(AttrOf(StartTagWithId(html, "AFF1HiddenField"), "name"), "AFF1HT");
    EXPECT_THAT(AttrOf(StartTagWithId(html, "AFF1dd"), "style"), ::testing::HasSubstr("display:none;"));
    EXPECT_THAT(html, ::testing::HasSubstr("var AFF1names = [\"IWEDIT1\",\"IWEDIT2\",\"IWEDIT3\"];"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("</script><b>"))) << "the preset cannot end a script";

    const std::vector<std::string> scripts = ScriptsOf(html);
    // Guards the loop below, which would pass without checking anything if no scripts were found.
    ASSERT_GE(scripts.size(), 2u);
    for (const std::string& s : scripts) EXPECT_TRUE(test::NodeAccepts(s)) << s;

    // The records reach the browser as they were written.
    const std::string out = test::RunNode("var AFF1arValues = [];\n" + PresetStatementsOf(html) +
                                          "process.stdout.write(JSON.stringify(AFF1arValues));");
    // In the third record the backslash before the semicolon does not protect it: the backslash
    // stays and the semicolon still separates the fields.
    EXPECT_EQ(out,
              "[\"Orchard~Meadow 7~1997\",\"Northbyte~Casement~1985\","
              "\"Q\\\"uote's </script><b>x</b> & co\\\\~Line\\r\\nbreak~2024\"]");
}

// Runs the browser functions that match a record and build its drop-down entry. The square
// brackets stand where the highlight markup would go, which shows exactly which characters are
// marked. Escaping is done around the marks, so typing <b marks &lt;b as a whole.
TEST(AutoFormFill, DropDownEntriesAreEscapedTextInTheFormat) {
    test::TestApp app;
    app.CreateForm<TAFFForm>();
    const std::string shared = SharedScriptOf(app.RenderPage());
    ASSERT_FALSE(shared.empty());
    struct Case {
        const char* record;
        const char* typed;
        const char* format;
        const char* entry;
    };
    const Case cases[] = {
        {"Orchard~Meadow 7~1997", "or", "%1, %2 (%3)", "[Or]chard, Meadow 7 (1997)"},
        // A match in a later field marks that field.
        {"Orchard~Meadow 7~1997", "Mea", "%1, %2 (%3)", "Orchard, [Mea]dow 7 (1997)"},
        {"Orchard~Meadow 7~1997", "19", "", "Orchard, Meadow 7, [19]97"},
        {"<b>x</b>~a&b~\"'", "<b", "%1 %2 %3", "[&lt;b]&gt;x&lt;/b&gt; a&amp;b &quot;&#39;"},
        // A field placed twice shows once; a missing one stays as written.
        {"a~b", "a", "%1 %1 %2 %3", "[a] %1 b %3"},
    };
    // A record is offered when one of its fields begins with the typed text.
    EXPECT_EQ(test::RunNode(shared + "\nvar f = ['north', 'window', '2009'];"
                                     "\nprocess.stdout.write([affMatches(f, 'WIN'), affMatches(f, 'ind'), "
                                     "affMatches(f, '20'), affMatches(f, 'north~w')].join());"),
              "true,false,true,false");
    for (const Case& c : cases) {
        // The record, the typed text and the format go through JSString, so the quotes and
        // backslashes of a case reach the function as written.
        const std::string js = shared + "\nprocess.stdout.write(affEntry(affFields(\"" + JSString(c.record) +
                               "\", false), \"" + JSString(c.typed) + "\", \"" + JSString(c.format) +
                               "\", \"[\", \"]\"));";
        EXPECT_EQ(test::RunNode(js), c.entry) << c.record;
    }
}

// Only a plain decimal number within the record count is taken as an index. Everything else raises
// an alert and leaves the last choice, except an empty post, which is no choice at all.
TEST(AutoFormFill, ChosenIndexIsParsedStrictly) {
    test::TestApp app;
    auto* form = app.CreateForm<TAFFForm>();
    TQorAutoFormFill& aff = *form->Fill;
    app.RenderPage();

    std::string html = app.Submit("", "", {{"AFF1", "2"}});
    EXPECT_EQ(aff.Index(), 2);
    EXPECT_EQ(AttrOf(StartTagWithId(html, "AFF1_INPUT"), "value"), "2");

    // With three presets the highest index is 2, so 3 is just out of range. The last value is too
    // large for an integer and must be refused, not wrapped round to a small number.
    for (const char* forged : {"3", "-1", "+1", " 1", "1x", "0x1", "99999999999999999999"}) {
        html = app.Submit("", "", {{"AFF1", forged}});
        EXPECT_FALSE(test::TestApp::AlertOf(html).empty()) << forged;
        EXPECT_EQ(aff.Index(), 2) << forged;
    }
    app.Submit("", "", {{"AFF1", ""}});
    EXPECT_EQ(aff.Index(), 2) << "empty leaves the choice";

    // Fewer records: a choice beyond them is dropped.
    aff.SetPresetValues(TStringList{"only;one;1"});
    // Index 2 no longer exists with a single record, so the choice goes back to 0 instead of
    // pointing past the end.
    EXPECT_EQ(aff.Index(), 0);

    // The cookie keeps up to its record limit, whatever the presets.
    aff.SetPersistMode(pmCookies);
    app.Submit("", "", {{"AFF1", std::to_string(TQorAutoFormFill::kMaxPersistedRecords - 1)}});
    EXPECT_EQ(aff.Index(), TQorAutoFormFill::kMaxPersistedRecords - 1);
    html = app.Submit("", "", {{"AFF1", std::to_string(TQorAutoFormFill::kMaxPersistedRecords)}});
    EXPECT_FALSE(test::TestApp::AlertOf(html).empty());

    aff.SetEnabled(false);
    app.Submit("", "", {{"AFF1", "junk"}});
    EXPECT_EQ(aff.Index(), TQorAutoFormFill::kMaxPersistedRecords - 1) << "a disabled control ignores posts";
}

// Covers the round trip of a choice: the page calls back, the handler gets the index and changes
// the presets, and the reply brings the new records to the open page.
TEST(AutoFormFill, ChoosingCallsBackWithTheIndexAndTheReplyReloadsRecords) {
    test::TestApp app;
    auto* form = app.CreateForm<TAFFForm>();
    TQorAutoFormFill& aff = *form->Fill;
    std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("AFF1.DoOnAsyncClick"))) << "no callback without a handler";

    std::vector<int> chosen;
    aff.OnAsyncClick = [&](TIWControl& sender, TStringList&, int index) {
        EXPECT_EQ(&sender, &aff);
        chosen.push_back(index);
        // New presets reach the open page once the control repaints.
        aff.SetPresetValues(TStringList{"]]> new;one;1"});
        aff.Invalidate();
    };
    // The page has to be rendered again, because the first one was made without a handler and has
    // no callback in it.
    html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("AFF1.DoOnAsyncClick"));
    const std::string reply = app.CallBack("AFF1.DoOnAsyncClick", {{"AFF1", "1"}});
    EXPECT_EQ(chosen, std::vector<int>{1});

    // Python's XML parser reads the reply; node runs what it executes.
    const std::string exec = test::ExecuteTextOf(reply);
    ASSERT_NE(exec, "<invalid>") << reply;
    // Both names start with the same array holding an old record. If the reply only added records,
    // old would still be in the output.
    EXPECT_EQ(test::RunNode("var window = {AFF1arValues: ['old']}; var AFF1arValues = window.AFF1arValues;\n" + exec +
                            "\nprocess.stdout.write(JSON.stringify(AFF1arValues));"),
              "[\"]]> new~one~1\"]");
}

TEST(AutoFormFill, CookieModeWritesNoPresetsAndLoadsTheCookie) {
    test::TestApp app;
    auto* form = app.CreateForm<TAFFForm>();
    form->Fill->SetPersistMode(pmCookies);
    form->Fill->SetPresetSort(true);
    const std::string html = app.RenderPage();
    // Preset records belong to the server's list, so in cookie mode none may be written into the
    // page. The records come from AFF1LoadPersistent in the browser instead.
    EXPECT_EQ(PresetStatementsOf(html), "");
    EXPECT_THAT(html, ::testing::HasSubstr("var AFF1cookie = true;"));
    EXPECT_THAT(html, ::testing::HasSubstr("AFF1LoadPersistent(\"AFF1dd\");"));
    for (const std::string& s : ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;

    // Stored records keep typed "~", "#" and line breaks inside their field,
    // drop repeats and the oldest beyond the limits.
    const std::string shared = SharedScriptOf(html);
    // The store is limited to 2 records here, so after x~ and y~ the earlier one has been pushed
    // out. Splitting gives 3 parts because the stored text begins with #, which leaves an empty
    // first part. The encoded record is stored again on its own to show that its two fields decode
    // to the original text.
    const std::string out =
        test::RunNode(shared +
                      "\nvar rec = affEncode('a~b#c') + '~' + affEncode('l1\\nl2') + '~';"
                      "\nvar p = affStoreRecord('', rec, 2, 3800);"
                      "\np = affStoreRecord(p, rec, 2, 3800);"
                      "\np = affStoreRecord(p, '~~', 2, 3800);"
                      "\np = affStoreRecord(p, 'x~', 2, 3800);"
                      "\np = affStoreRecord(p, 'y~', 2, 3800);"
                      "\nvar recs = p.split('#');"
                      "\nprocess.stdout.write(JSON.stringify([recs.length, affFields(affStoreRecord('', rec, 2, "
                      "3800).split('#')[1], true), recs[1], recs[2]]));");
    EXPECT_EQ(out, "[3,[\"a~b#c\",\"l1\\nl2\"],\"x~\",\"y~\"]");
}

TEST(AutoFormFill, FormControlsListBoundsAndGaps) {
    TFormControls list;
    EXPECT_THROW(list.Items(0), EListError);
    // In an empty list 0 is the only place to insert, so 1 is refused.
    EXPECT_THROW(list.Insert(1), EListError);
    TFormControlItem* a = list.Add();
    TFormControlItem* b = list.Insert(0);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], a);
    // With two items the last valid position is 1, so deleting 2 throws and leaves the list as it
    // was.
    EXPECT_THROW(list.Delete(2), EListError);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);

    // An item without a control keeps its field's place but hooks nothing.
    test::TestApp app;
    auto* form = app.CreateForm<TAFFForm>();
    // The middle item is used on purpose: dropping it would move the third field into the second
    // edit, so the page must hold null in its place.
    form->Fill->FormControls()[1]->SetControl(nullptr);
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("var AFF1names = [\"IWEDIT1\",null,\"IWEDIT3\"];"));

    form->Fill->FormControls().Clear();
    const std::string none = app.RenderPage();
    EXPECT_THAT(none, ::testing::Not(::testing::HasSubstr("function AFF1affFctChange"))) << "nothing to hook";
    for (const std::string& s : ScriptsOf(none)) EXPECT_TRUE(test::NodeAccepts(s)) << s;
}

// Starts from the default colours, then turns everything round: the three font settings each add
// their part in a fixed order, and clNone removes a colour from the style instead of writing a
// value for it.
TEST(AutoFormFill, HighLightStyle) {
    TIWAFFHighLight hl;
    EXPECT_EQ(hl.Style(), "background-color:#000000;color:#FF0000;");
    hl.SetBold(true);
    hl.SetItalic(true);
    hl.SetUnderline(true);
    hl.SetBackColor(clNone);
    hl.SetForeColor(clNone);
    EXPECT_EQ(hl.Style(), "font-weight:bold;font-style:italic;text-decoration:underline;");
}

}  // namespace
}  // namespace qor
