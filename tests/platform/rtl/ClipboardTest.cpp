// The process clipboard: named formats with bytes, a text form beside them,
// emptied as a whole.
#include <gtest/gtest.h>

#include <thread>

#include "platform/rtl/Clipboard.h"

namespace qor {
namespace {

TEST(Clipboard, FormatsAndTextSideBySide) {
    TClipboard c;
    EXPECT_FALSE(c.HasFormat("Biff8"));
    EXPECT_FALSE(c.HasText());
    EXPECT_TRUE(c.GetFormat("Biff8").empty());

    c.SetFormat("Biff8", {1, 2, 3});
    c.SetAsText(u"a\tb");
    EXPECT_TRUE(c.HasFormat("Biff8"));
    EXPECT_FALSE(c.HasFormat("biff8"));  // names match exactly
    EXPECT_EQ(c.GetFormat("Biff8"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(c.AsText(), u"a\tb");

    c.SetFormat("Biff8", {9});  // replaces the earlier data of that name
    EXPECT_EQ(c.GetFormat("Biff8"), (std::vector<std::uint8_t>{9}));
    c.SetAsText(u"");  // empty text is still text
    EXPECT_TRUE(c.HasText());

    c.Clear();
    EXPECT_FALSE(c.HasFormat("Biff8"));
    EXPECT_FALSE(c.HasText());
    EXPECT_EQ(c.AsText(), u"");
}

TEST(Clipboard, SharedByThreads) {
    TClipboard& c = Clipboard();
    EXPECT_EQ(&c, &Clipboard());
    c.Clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&c, t] {
            for (int i = 0; i < 200; ++i) {
                c.SetFormat("F" + std::to_string(t), std::vector<std::uint8_t>(static_cast<std::size_t>(i % 7), 1));
                (void)c.GetFormat("F" + std::to_string((t + 1) % 4));
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(c.GetFormat("F" + std::to_string(t)).size(), 199u % 7);
    c.Clear();
}

}  // namespace
}  // namespace qor
