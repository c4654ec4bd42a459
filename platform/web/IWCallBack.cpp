/*
 * Collects a reply's scripts in one string; ends_ holds where each stops and pages_, in step with
 * it, the page it belongs to.
 */
#include "platform/web/IWCallBack.h"

namespace qor {
namespace {

// What one session keeps between replies; a larger buffer goes back.
constexpr std::size_t kKeptBufferBytes = 1024;

}  // namespace

void TIWCallBackResponse::AddJavaScriptToExecute(std::string_view script) {
    constexpr std::string_view open = "<![CDATA[";
    constexpr std::string_view close = "]]>";
    // The length test, 9 + 3 characters, keeps the two markers from overlapping.
    if (script.size() >= open.size() + close.size() && script.substr(0, open.size()) == open &&
        script.substr(script.size() - close.size()) == close)
        script = script.substr(open.size(), script.size() - open.size() - close.size());
    text_ += script;
    EndScript(nullptr);
}

void TIWCallBackResponse::EndScript(const TIWAppForm* page) {
    // No growth since the last end means an empty script, which gets no entry.
    if (text_.size() == (ends_.empty() ? 0 : ends_.back())) return;
    ends_.push_back(text_.size());
    pages_.push_back(page);
}

std::string_view TIWCallBackResponse::Script(std::size_t i) const {
    // With ends_ 3 and 7, script 1 is the 4 characters from offset 3. The view lasts until the
    // buffer next changes.
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

std::vector<std::string> TIWCallBackResponse::Scripts() const {
    std::vector<std::string> out;
    out.reserve(ends_.size());
    for (std::size_t i = 0; i < ends_.size(); ++i) out.emplace_back(Script(i));
    return out;
}

void TIWCallBackResponse::Clear() {
    ends_.clear();
    pages_.clear();
    // clear() keeps the capacity; only swapping with an empty string gives a large buffer back.
    if (text_.capacity() > kKeptBufferBytes)
        std::string().swap(text_);
    else
        text_.clear();
}

}  // namespace qor
