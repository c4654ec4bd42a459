#pragma once
// Helpers of the demonstration page tests.
#include "testenv/TestApp.h"

namespace qor::test {

// Element name of the left frame's static menu, which opens the pages.
inline constexpr const char* kLeftMenu = "QORSTATICMENU1FRAMELEFTFRAME1";

}  // namespace qor::test
