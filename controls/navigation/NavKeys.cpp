#include "controls/navigation/NavKeys.h"

#include <mutex>

#include "foundation/Common.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

constexpr const char* kNavKeysScript = "/js/QVONAVKEYS.js";

void RegisterNavKeysScript() {
    static std::once_flag once;
    std::call_once(once, [] { AddInternalScript("IW_JS_QVONAVKEYS", kNavKeysScript); });
}

// A program that links the navigation controls serves the script.
[[maybe_unused]] const bool kNavKeysScriptRegistered = (RegisterNavKeysScript(), true);

}  // namespace

void AddNavigationKeys(TIWBaseHTMLComponentContext& AContext) { AContext.AddScriptFile(kNavKeysScript); }

}  // namespace qor
