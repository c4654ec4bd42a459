// The delimited-text format of the string-cell grid: delimiter detection,
// record and field parsing, and the fields the savers write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/CSV.h"

namespace qor {
namespace {

using Records = std::vector<std::vector<std::string>>;

TEST(CSVDetect, CandidatesPassesAndTies) {
    struct Case {
        const char* what;
        std::string text;
        int candidates;
        char expected;
    };
    const Case cases[] = {
        // Equal non-zero counts on both lines; the larger count wins.
        {"comma beats semicolon", "a,b,c,d;e\r\nf,g,h,i;j\r\n", 10, ','},
        // Equal counts: the earlier candidate wins the tie.
        {"tie goes to the earlier", "a;b#c\r\nd;e#f\r\n", 10, ';'},
        // One line only: line 2 counts 0, so only the last pass finds it.
        {"single line", "a;b;c", 10, ';'},
        {"tab", "a\tb\tc\nd\te\tf\n", 10, '\t'},
        // Unequal counts on the two lines: pass 2 fails too, the most
        // frequent on either line wins.
        {"uneven lines", "a|b|c|d\r\ne|f\r\n", 10, '|'},
        // A candidate that splits both lines alike wins in candidate order,
        // however often a later one stands there.
        {"doubled commas", "a,,b;c\r\nd,,e;f\r\n", 10, ','},
        {"ISO dates", "2026-12-18,x\r\n2026-12-19,y\r\n", 10, ','},
        {"six hyphens a line", "Rolls-Royce,Silver-Shadow-II-LWB,1-2-3,4\r\nAston-Martin,DB-5-x-y,5-6,7\r\n", 10, ','},
        {"phone numbers", "+49 170 1234;a\r\n+49 170 5678;b\r\n", 10, ';'},
        {"semicolons", "2026-12-18;a-b\r\n2026-12-19;c-d\r\n", 10, ';'},
        // Only what stands outside quotes counts.
        {"quoted semicolons", "\"a;b;c,x\",1\r\n\"d;e;f,y\",2\r\n", 10, ','},
        {"quoted only", "\"a;b;c,x\"\r\n\"2026-12-18\"\r\n", 10, '\0'},
        {"quoted doubled quotes", "\"a\"\"-\"\"b\"|c\r\n\"d\"|e\r\n", 10, '|'},
        // Bare text of a file from elsewhere is taken as it stands.
        {"bare plus signs", "+49 170 1234\r\n+49 170 5678\r\n", 10, '+'},
        {"nothing", "plain text\r\nmore text\r\n", 10, '\0'},
        {"empty", "", 10, '\0'},
        // Streams only try comma, semicolon, number sign, tab and bar.
        {"at sign in a file", "a@b\r\nc@d\r\n", 10, '@'},
        {"at sign in a stream", "a@b\r\nc@d\r\n", 5, '\0'},
        // The first record may span lines inside quotes.
        {"quoted line break", "\"x\r\ny\";b;c\r\nd;e;f\r\n", 10, ';'},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectCSVDelimiter(c.text, c.candidates), c.expected) << c.what;
}

TEST(CSVParse, FieldsQuotesAndLineEnds) {
    struct Case {
        const char* what;
        std::string text;
        char delimiter;
        Records expected;
    };
    const Case cases[] = {
        {"plain", "a,b,c\r\nd,e,f\r\n", ',', {{"a", "b", "c"}, {"d", "e", "f"}}},
        {"no final line end", "a,b", ',', {{"a", "b"}}},
        {"quoted delimiter", "\"a,b\",c", ',', {{"a,b", "c"}}},
        {"quoted last field loses its quotes", "a,\"b c\"", ',', {{"a", "b c"}}},
        {"two quotes read as an empty cell", "\"\",x", ',', {{"", "x"}}},
        {"doubled quotes", "\"a\"\"b\"", ',', {{"a\"b"}}},
        {"doubled quotes in a bare field", "a\"\"b,c", ',', {{"a\"b", "c"}}},
        {"empty middle field", "a,,c", ',', {{"a", "", "c"}}},
        // The cell after a trailing delimiter is not written (keeps its text).
        {"trailing delimiter", "a,b,\r\n", ',', {{"a", "b"}}},
        {"quoted empty last field is written", "a,\"\"\r\n", ',', {{"a", ""}}},
        {"empty line is a row of its own", "a\r\n\r\nb\r\n", ',', {{"a"}, {}, {"b"}}},
        {"LF and CR LF", "a\nb\r\nc", ',', {{"a"}, {"b"}, {"c"}}},
        // A bare CR ends the record and takes nothing after it.
        {"bare CR", "a,b\rc,d\r", ',', {{"a", "b"}, {"c", "d"}}},
        {"bare CR then CR LF", "x\r\ry\r\n", ',', {{"x"}, {}, {"y"}}},
        // Line breaks inside quotes belong to the cell, as they stand.
        {"line breaks in quotes",
         "\"l1\r\nl2\",z\r\n\"p\rq\nr\"\r\nnext\r\n",
         ',',
         {{"l1\r\nl2", "z"}, {"p\rq\nr"}, {"next"}}},
        // A quote that never closes keeps the rest of its line as text.
        {"unclosed quote", "x,\"abc,def\r\nnext,line\r\n", ',', {{"x", "abc,def"}, {"next", "line"}}},
        {"unclosed quote at the end", "\"abc", ',', {{"abc"}}},
        {"text after the closing quote is kept", "\"ab\"cd,e", ',', {{"abcd", "e"}}},
        {"UTF-8",
         "\xC3\xA9t\xC3\xA9;\xE2\x82\xAC 5;\xE6\x97\xA5\r\n",
         ';',
         {{"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC 5", "\xE6\x97\xA5"}}},
        // Without a delimiter every record is one field.
        {"no delimiter", "x,y\r\n\"a,b\"\r\n", '\0', {{"x,y"}, {"a,b"}}},
        {"tab delimiter", "a b\tc\r\n", '\t', {{"a b", "c"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCSV(c.text, c.delimiter), c.expected) << c.what;
}

TEST(CSVField, QuotedOnlyWhenNeeded) {
    struct Case {
        std::string text;
        char delimiter;
        bool quoteEmpty;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", ',', false, "plain"},
        {"a,b", ',', false, "\"a,b\""},
        {"a;b", ',', false, "a;b"},
        {"a;b", ';', false, "\"a;b\""},
        {"say \"hi\"", ',', false, "\"say \"\"hi\"\"\""},
        {"l1\r\nl2", ',', false, "\"l1\r\nl2\""},
        {"l1\nl2", ',', false, "\"l1\nl2\""},
        {"l1\rl2", ',', false, "\"l1\rl2\""},
        {"", ',', false, ""},
        {"", ',', true, "\"\""},
        {" spaced ", ',', false, " spaced "},
        {"2026-12-18", ',', false, "2026-12-18"},
    };
    for (const Case& c : cases) EXPECT_EQ(CSVField(c.text, c.delimiter, c.quoteEmpty), c.expected) << c.text;
    // Asked to, every delimiter candidate makes a field quoted.
    for (const char* text : {"2026-12-18", "+49 170 1234", "a;b", "#1", "t\tab", "x|y", "a@b", "2*3", "R&D"})
        EXPECT_EQ(CSVField(text, ',', false, true), std::string("\"") + text + "\"") << text;
    EXPECT_EQ(CSVField("plain =1", ',', false, true), "plain =1");
}

// What the writer produces, the reader reads back, for awkward fields with
// every delimiter candidate.
TEST(CSVField, WriterAndReaderAgree) {
    const std::vector<std::string> fields = {
        "",          "a",      "a,b",    "a;b",  "\"",    "\"\"",   "x\"y",      "\"quoted\"",
        "l1\r\nl2",  "l1\nl2", "l1\rl2", "\r\n", " lead", "trail ", "</script>", "\xC3\xA9\xE2\x82\xAC",
        "#|@*-+&\t",
    };
    for (char d : kCSVDelimiterCandidates) {
        std::string text;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) text.push_back(d);
            text += CSVField(fields[i], d, true);
        }
        text += "\r\n";
        const Records got = ParseCSV(text, d);
        ASSERT_EQ(got.size(), 1u) << "delimiter " << int(d);
        EXPECT_EQ(got[0], fields) << "delimiter " << int(d);
    }
}

}  // namespace
}  // namespace qor
