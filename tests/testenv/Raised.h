#pragma once
// What a piece of code raises, for tests that compare the engine's error
// messages.
#include <functional>
#include <string>

#include "platform/rtl/Exception.h"

namespace qor::test {

// The message of the engine error `fn` raises, "" when it raises none.
inline std::string MessageOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

}  // namespace qor::test
