// The submit command table on its own: which handler a posted command
// reaches, what its arguments read as, and that unknown commands are left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/Commands.h"
#include "platform/rtl/Exception.h"

namespace qor {
namespace {

struct Recorder {
    std::vector<std::string> calls;
    TGridCommandTable table;
    Recorder() {
        auto note = [this](const std::string& name) {
            return
                [this, name](const TGridCommandArgs& a) { calls.push_back(name + "[" + std::string(a.Text()) + "]"); };
        };
        table.Command("Next", note("Next"))
            .Keyword("Goto", note("Goto"))
            .Keyword("EditRow", note("EditRow"))
            .Keyword("Edit", note("Edit"))
            .Keyword("Find", note("Find"));
    }
};

TEST(GridCommandTable, DispatchesKnownCommandsAndIgnoresOthers) {
    struct Case {
        const char* posted;
        bool known;
        const char* call;
    };
    const Case cases[] = {
        {"Next", true, "Next[]"},
        {"Nextx", false, ""},  // a whole command must be whole
        {"Goto12", true, "Goto[12]"},
        {"EditRow3G1", true, "EditRow[3G1]"},  // added before its prefix "Edit"
        {"Edit7", true, "Edit[7]"},
        {"Find:Goto3", true, "Find[:Goto3]"},  // a later keyword is part of the text
        {"Prev", false, ""},
        {"goto1", false, ""},
        {"", false, ""},
        {"XGoto1", false, ""},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(r.table.Dispatch(c.posted), c.known) << c.posted;
        if (c.known) {
            ASSERT_EQ(r.calls.size(), 1u) << c.posted;
            EXPECT_EQ(r.calls[0], c.call);
        } else {
            EXPECT_TRUE(r.calls.empty()) << c.posted;
        }
    }
}

TEST(GridCommandTable, ArgumentsBetweenSeparators) {
    const TGridCommandArgs none("Goto", "4");
    EXPECT_FALSE(none.HasColons(1));
    EXPECT_EQ(none.Int(0), 4);
    EXPECT_EQ(none.After(1), "");

    const TGridCommandArgs args("ComboPromptSetValue", "2:5:-1:a:b");
    EXPECT_TRUE(args.HasColons(3));
    EXPECT_EQ(args.Int(0), 2);
    EXPECT_EQ(args.Int(1), 5);
    EXPECT_EQ(args.Int(2), -1);
    EXPECT_EQ(args.After(1), "5:-1:a:b");
    EXPECT_EQ(args.After(3), "a:b") << "the last text keeps its own separators";

    const TGridCommandArgs two("Move", "3:1");
    EXPECT_TRUE(two.HasColons(1));
    EXPECT_FALSE(two.HasColons(2));
    EXPECT_EQ(two.Int(1), 1);
    EXPECT_EQ(two.After(2), "");

    // Numbers are strict: the table's handlers refuse forged ones.
    for (const char* bad : {"", ":1", "1x:2", "99999999999"})
        EXPECT_THROW(TGridCommandArgs("Goto", bad).Int(0), EConvertError) << bad;
    EXPECT_THROW(TGridCommandArgs("Move", "1:").Int(1), EConvertError);
}

TEST(GridCommandTable, HandlerErrorsReachTheCaller) {
    TGridCommandTable table;
    table.Keyword("Goto", [](const TGridCommandArgs& a) { (void)a.Int(0); });
    EXPECT_THROW(table.Dispatch("Gotox"), EConvertError);
    EXPECT_NO_THROW(table.Dispatch("Goto1"));
}

}  // namespace
}  // namespace qor
