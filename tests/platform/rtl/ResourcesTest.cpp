/*
 * Checks that a resource built into the program is found by name in either letter case with its
 * real content, and that asking for the bytes of an unknown name raises.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"

namespace qor {
namespace {

TEST(Resources, NpmLibrariesAreEmbeddedAndLookupIgnoresCase) {
    EXPECT_TRUE(ResourceExists("IW_JS_QVOJQUERY"));
    EXPECT_TRUE(ResourceExists("iw_js_qvojquery"));
    std::string_view js = ResourceBytes("IW_JS_QVOJQUERY");
    EXPECT_THAT(js, ::testing::HasSubstr("jQuery v1.12.4"));
}

TEST(Resources, MissingResourceRaises) {
    EXPECT_FALSE(ResourceExists("NO_SUCH_RESOURCE"));
    EXPECT_THROW(ResourceBytes("NO_SUCH_RESOURCE"), EResNotFound);
}

}  // namespace
}  // namespace qor
