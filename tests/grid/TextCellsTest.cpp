// Cells that hold plain text (read from a file) next to cells that hold the
// page author's markup: the text shows literally in the page and in a
// callback reply, and comes back unchanged through the editor and a post.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "grid/CSV.h"
#include "platform/web/IWApplication.h"
#include "tests/grid/RenderTestUtil.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Mixes what breaks each context: a closing script tag would end a script block early, the quotes
// would end an attribute value, and the ready-made entity shows whether an ampersand in the data
// is itself escaped.
const std::string kHostile = "</script><script>alert(1)</script> <b>x</b> &amp; \"q\" 'a'";

// Drives the grid without a request: Edit assigns the state field directly, and Post hands
// SetValue a state string like the one a browser submits.
struct TextGrid : TQorAdvWebGrid {
    TextGrid() { SetName("Grid1"); }
    void Edit() { FGridState = gsEdit; }
    void Post(const std::string& state) { SetValue(state); }
};

// Loads `csv` through a file, as the pages do.
void LoadCSVText(TQorCustomAdvWebGrid& g, const std::string& csv) {
    // A named local, so the object is still alive while LoadFromCSV reads from its path.
    const test::TempFile file(csv, ".csv");
    LoadFromCSV(g, file.Path());
}

// The text an HTML attribute value stands for.
std::string AttrText(std::string s) {
    // An entity missing from this table stays as written, so a comparison with the original text
    // then fails.
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},    {"&gt;", ">"},   {"&quot;", "\""},
                                                            {"&#034;", "\""}, {"&#039;", "'"}, {"&#39;", "'"},
                                                            {"&amp;", "&"}};
    std::string out;
    // One pass that never rescans its output, so exactly one level of escaping comes off:
    // "&amp;lt;" gives "&lt;", not "<". Text escaped twice therefore does not pass for the
    // original.
    for (size_t i = 0; i < s.size();) {
        bool hit = false;
        for (const auto& [from, to] : entities) {
            if (s.compare(i, std::char_traits<char>::length(from), from) == 0) {
                out += to;
                i += std::char_traits<char>::length(from);
                hit = true;
                break;
            }
        }
        if (!hit) out += s[i++];
    }
    return out;
}

// Encodes the percent sign along with the separators, so that a literal "%3B" in a value cannot be
// mistaken for an encoded semicolon.
std::string PercentEncoded(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes above 127 give nibbles from 0 to 15 as indexes into the hex digits.
    for (unsigned char c : s) {
        if (c == '%' || c == '|' || c == '^' || c == '~' || c == ',' || c == ';' || c == '\r' || c == '\n') {
            out += '%';
            // High nibble first: ';' is 0x3B, so 3 and 11 pick "3" and "B", giving "%3B".
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

TEST(TextCells, CodeSetsMarkupOrTextAndTheFlagFollowsTheLastSetter) {
    TextGrid g;
    g.Columns().Add();
    g.SetTotalRows(2);
    g.SetCells(0, 0, "<b>x</b>");
    g.SetCellsAsText(0, 1, "<b>x</b>");
    std::string v;
    g.GetCellData(0, 0, v);
    EXPECT_EQ(v, "<b>x</b>");
    g.GetCellData(0, 1, v);
    EXPECT_EQ(v, "&lt;b&gt;x&lt;/b&gt;");
    EXPECT_EQ(g.Cells(0, 1), "<b>x</b>") << "stored as given";
    g.SetCells(0, 1, "<i>y</i>");
    EXPECT_FALSE(g.CellTyped(0, 1));
    // Indexes are column, then row. With one column and two rows, row 2 here and column 1 below
    // are each just past the end.
    EXPECT_THROW(g.SetCellsAsText(0, 2, "z"), Exception);
    EXPECT_THROW(g.SetCellsAsText(1, 0, "z"), Exception);
}

TEST(TextCells, FileTextShowsLiterallyInThePageAndInACallbackReply) {
    test::GridRender r;
    TextGrid g;
    LoadCSVText(
        g, "Make,Note\r\n\"" + [] {
            std::string q;
            // A quote inside a quoted CSV field is written twice, so the loader should give back
            // the single one.
            for (char c : kHostile) q += c == '"' ? std::string("\"\"") : std::string(1, c);
            return q;
        }() + "\",<img src=x onerror=alert(2)>\r\n");
    // The heading line counts as row 0, which puts the hostile text in row 1. Stops here on a
    // mismatch, as the checks below read that row.
    ASSERT_EQ(g.TotalRows(), 2);
    EXPECT_EQ(g.Cells(0, 1), kHostile);
    EXPECT_TRUE(g.CellTyped(0, 1));
    EXPECT_TRUE(g.CellTyped(1, 1));

    const std::string html = r.Table(g);
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<script>alert")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<img")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<b>x</b>")));
    EXPECT_THAT(html, ::testing::HasSubstr("&lt;/script&gt;&lt;script&gt;alert(1)")) << html.substr(0, 3000);
    EXPECT_THAT(html, ::testing::HasSubstr("&amp;amp;")) << "an entity in the file is text too";
    EXPECT_EQ(test::HtmlBalanceFault(html), "");

    // Drops scripts gathered so far, so the reply checked below comes from the update alone.
    r.app.Session().CallBackResponse().Clear();
    r.app.InSession([&] { g.AsyncUpdateAllCells(); });
    std::string reply;
    for (const std::string& s : r.app.Session().CallBackResponse().Scripts()) reply += s + "\n";
    // Shows that cells were really sent; without it the two negative checks below would pass on an
    // empty reply.
    EXPECT_THAT(reply, ::testing::HasSubstr("GASetCell(")) << reply;
    EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("<script>alert"))) << reply;
    EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("<img"))) << reply;
    // The cell text as the reply carries it (its separators percent-encoded).
    EXPECT_THAT(reply, ::testing::HasSubstr("1|1|&lt%3Bimg src=x onerror=alert(2)&gt%3B~")) << reply;
    EXPECT_EQ(test::ScriptSyntaxFault(reply), "") << reply;
}

TEST(TextCells, FileTextRoundTripsThroughTheEditorAndAPost) {
    // The two editors carry their text differently: one in a VALUE attribute, the other as the
    // content of a TEXTAREA.
    for (TQorColumnEditor editor : {edEdit, edMemo}) {
        test::GridRender r;
        TextGrid g;
        LoadCSVText(g, "\"" + std::string("<i>a</i> & b \"\"q\"\"") + "\",plain\r\n");
        g.Columns()[0].SetEditor(editor);
        g.Columns()[1].SetEditor(edEdit);
        g.SetMouseSelect(msEdit);
        // Must come before the render, which then draws the row's editors.
        g.Edit();
        const std::string original = g.Cells(0, 0);
        ASSERT_EQ(original, "<i>a</i> & b \"q\"");
        const std::string html = r.Table(g);
        // The editor holds the real text, escaped once.
        std::string shown;
        if (editor == edEdit) {
            const size_t at = html.find("VALUE=\"");
            ASSERT_NE(at, std::string::npos) << html.substr(0, 3000);
            // Skips the 7 characters of VALUE=" and reads up to the next quote, which ends the
            // value only because quotes inside it are escaped.
            shown = AttrText(html.substr(at + 7, html.find('"', at + 7) - at - 7));
        } else {
            const size_t open = html.find("<TEXTAREA");
            ASSERT_NE(open, std::string::npos) << html.substr(0, 3000);
            const size_t body = html.find('>', open) + 1;
            shown = AttrText(html.substr(body, html.find("</TEXTAREA>", body) - body));
        }
        EXPECT_EQ(shown, original) << editor;
        // The browser posts the editors' values back: nothing changes.
        g.Post("|R0|0^0|x|" + PercentEncoded(shown) + "|plain|E0C0^" + PercentEncoded(shown));
        EXPECT_EQ(g.Cells(0, 0), original) << editor;
        // If the post cleared the flag, the same stored text would from then on be drawn as
        // markup.
        EXPECT_TRUE(g.CellTyped(0, 0)) << editor;
        std::string v;
        g.GetCellData(0, 0, v);
        // A starts-with test that stops before the quotes, so it does not depend on how they are
        // escaped.
        EXPECT_EQ(v.rfind("&lt;i&gt;a&lt;/i&gt; &amp; b ", 0), 0u) << v;
    }
}

}  // namespace
}  // namespace qor
