#pragma once
// Helpers of the demonstration page tests.
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"

namespace qor::test {

// Element name of the left frame's static menu, which opens the pages.
inline constexpr const char* kLeftMenu = "QORSTATICMENU1FRAMELEFTFRAME1";

// Makes the test application's controller the server's for a scope (the
// pages write their glyphs to the cache of the controller's session).
class TControllerScope {
public:
    explicit TControllerScope(TestApp& app) { SetGServerController(&app.Controller()); }
    ~TControllerScope() { SetGServerController(nullptr); }
    TControllerScope(const TControllerScope&) = delete;
    TControllerScope& operator=(const TControllerScope&) = delete;
};

}  // namespace qor::test
