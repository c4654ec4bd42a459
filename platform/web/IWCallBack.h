#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The script part of the current asynchronous reply. Controls reach it
// through the current session (WebApplication()->CallBackResponse()).
class TIWCallBackResponse {
public:
    // Appends script to the reply's execute part. Text already wrapped as
    // "<![CDATA[" ... "]]>" is unwrapped first; the reply writer makes every
    // script CDATA-safe itself.
    void AddJavaScriptToExecute(std::string_view script);
    const std::vector<std::string>& Scripts() const { return scripts_; }
    void Clear() { scripts_.clear(); }

private:
    std::vector<std::string> scripts_;
};

}  // namespace qor
