#include "platform/web/IWCallBack.h"

namespace qor {

void TIWCallBackResponse::AddJavaScriptToExecute(std::string_view script) {
    constexpr std::string_view open = "<![CDATA[";
    constexpr std::string_view close = "]]>";
    if (script.size() >= open.size() + close.size() && script.substr(0, open.size()) == open &&
        script.substr(script.size() - close.size()) == close)
        script = script.substr(open.size(), script.size() - open.size() - close.size());
    if (script.empty()) return;
    scripts_.emplace_back(script);
}

}  // namespace qor
