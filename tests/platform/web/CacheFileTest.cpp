// Cache files of a session: the same picture rendered again reuses its
// file, and a quota of files and bytes drops the oldest.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/web/IWApplication.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

TEST(CacheFiles, SameContentReusesItsFileOtherContentOrKindDoesNot) {
    test::TestApp app;
    app.InSession([&] {
        TIWServerControllerBase& c = app.Controller();
        const std::string a = c.CacheFileWithContent("png", "one");
        EXPECT_EQ(c.CacheFileWithContent("png", "one"), a);
        EXPECT_NE(c.CacheFileWithContent("png", "two"), a);
        EXPECT_NE(c.CacheFileWithContent("gif", "one"), a);
        EXPECT_NE(c.CacheFileWithContent("dbg.png", "one"), a);
        EXPECT_EQ(app.Session().CacheFileCount(), 4u);
        // A file gone (the quota took it) is written anew.
        fs::remove(a);
        const std::string again = c.CacheFileWithContent("png", "one");
        EXPECT_TRUE(fs::exists(again));
        EXPECT_EQ(fs::file_size(again), 3u);
        return 0;
    });
}

TEST(CacheFiles, TheOldestGoPastTheQuotaOfFilesAndOfBytes) {
    test::TestApp app;
    app.InSession([&] {
        TIWServerControllerBase& c = app.Controller();
        const std::string first = c.CacheFileWithContent("png", "first");
        std::vector<std::string> made;
        for (std::size_t i = 0; i < TIWApplication::kMaxCacheFiles; ++i) made.push_back(c.NewCacheFile("tmp"));
        EXPECT_FALSE(fs::exists(first));
        EXPECT_TRUE(fs::exists(made.front()));
        EXPECT_EQ(app.Session().CacheFileCount(), TIWApplication::kMaxCacheFiles);
        // The reuse table forgot the dropped file.
        EXPECT_NE(c.CacheFileWithContent("png", "first"), first);

        // Bytes: three large files pass the quota; the oldest goes.
        const std::size_t large = TIWApplication::kMaxCacheBytes / 3 + 1;
        std::vector<std::string> big;
        for (char fill : {'a', 'b', 'c'}) big.push_back(c.CacheFileWithContent("xls", std::string(large, fill)));
        c.NewCacheFile("tmp");
        EXPECT_FALSE(fs::exists(big[0]));
        EXPECT_TRUE(fs::exists(big[1]));
        EXPECT_TRUE(fs::exists(big[2]));
        std::uintmax_t total = 0;
        for (const auto& e : fs::directory_iterator(app.Session().UserCacheDir())) total += e.file_size();
        EXPECT_LE(total, TIWApplication::kMaxCacheBytes);
        return 0;
    });
}

}  // namespace
}  // namespace qor
