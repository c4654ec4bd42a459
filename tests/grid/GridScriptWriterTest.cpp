// The client object's writer on its own: what node reads back from the
// script it writes, hostile texts included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "grid/ScriptWriter.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor {
namespace {

TEST(GridScriptWriter, NodeReadsBackWhatWasWritten) {
    // Holds what could break a quoted script string or the page around it: both quotes, a
    // backslash, line breaks, a tab, a script end tag, a comment opener and a two-byte UTF-8
    // letter.
    const std::string hostile = "a\"b'c\\d</script><!--e\r\nf\t\xC3\xA9";
    std::string s = "function GObj(){\r";
    // The writer appends to s itself, so the console.log line added later follows directly on its
    // output.
    TGridScriptWriter w(s);
    w.SetText("id", "G").SetFlag("bands", true).SetFlag("autoedit", false).SetNumber("rcount", -3);
    w.SetText("title", hostile).SetText("bare", "x", true).SetBare("checkrow", "-1").Set("focusel", "null");
    w.NewArray("coltype", 2).ElementText("coltype", 0, hostile).ElementText("coltype", 1, "");
    w.NewArray("combopromptsave", 2).Element("combopromptsave", 1, "-1");
    w.Hook("GObj", "hello = function(obj,r) {", "return 'row ' + r;");
    w.Raw("}\rGObj = new GObj();\r");
    s += "console.log(JSON.stringify([GObj.id, GObj.bands, GObj.autoedit, GObj.rcount, GObj.title, GObj.bare,"
         " GObj.checkrow, GObj.focusel, GObj.coltype, GObj.combopromptsave[1], GObj.hello(GObj, 4)]));";

    EXPECT_EQ(test::RunNode(s),
              "[\"G\",true,false,-3,\"a\\\"b'c\\\\d</script><!--e\\r\\nf\\t\xC3\xA9\",\"x\",-1,null,"
              "[\"a\\\"b'c\\\\d</script><!--e\\r\\nf\\t\xC3\xA9\",\"\"],-1,\"row 4\"]\n");
    // The text must reach node unchanged, yet the script source may not contain the tag literally,
    // so the writer has to escape it in a form that JavaScript turns back.
    EXPECT_THAT(s, ::testing::Not(::testing::HasSubstr("</script"))) << "no text may end the script element";
    EXPECT_THAT(s, ::testing::Not(::testing::HasSubstr("<!--")));
}

TEST(GridScriptWriter, LineFormsTheClientScriptReads) {
    std::string s;
    TGridScriptWriter(s)
        .SetNumber("ccount", 3)
        .SetText("pcol", "#FF0000", true)
        .NewArray("colwidth", 3)
        .ElementText("colwidth", 2, "40")
        .Element("combopromptindex", 0, "-1");
    // Passing true to SetText leaves off the semicolon; the carriage return then ends the
    // statement. Element lines also have no indent.
    EXPECT_EQ(s,
              "  this.ccount = 3;\r"
              "  this.pcol = \"#FF0000\"\r"
              "  this.colwidth = new Array(3)\r"
              "this.colwidth[2] = \"40\"\r"
              "this.combopromptindex[0] = -1\r");
}

}  // namespace
}  // namespace qor
