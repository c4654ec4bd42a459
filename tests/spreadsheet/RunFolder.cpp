/*
 * Creates one temporary folder on the first call of RunFolder and hands out the same path
 * afterwards. Made shares that path with a Google Test environment, which removes the folder after
 * the tests. If no test asked for a folder the path is still empty and the clean-up leaves at
 * once.
 */
#include "tests/spreadsheet/RunFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace qor::test {

namespace {

std::filesystem::path& Made() {
    static std::filesystem::path made;
    return made;
}

class TRunFolderCleanUp : public ::testing::Environment {
public:
    void TearDown() override {
        const std::filesystem::path& dir = Made();
        if (dir.empty()) return;
        if (::testing::UnitTest::GetInstance()->Failed()) {
            std::fprintf(stderr, "The files of this run are kept in %s\n", dir.c_str());
            return;
        }
        // With an error code, remove_all reports trouble there instead of throwing during
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Google Test owns the environments it is given.
[[maybe_unused]] const ::testing::Environment* const CleanUp =
    ::testing::AddGlobalTestEnvironment(new TRunFolderCleanUp);

}  // namespace

const std::filesystem::path& RunFolder() {
    static const std::filesystem::path& dir = []() -> const std::filesystem::path& {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-xls-run-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder from " + tmpl);
        Made() = tmpl;
        return Made();
    }();
    return dir;
}

}  // namespace qor::test
