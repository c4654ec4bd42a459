/*
 * Turns a Range header into a start and length inside content of known size; both are written only
 * when the result is true and the range satisfiable, so a caller's defaults survive otherwise.
 */
#include "platform/web/IWHttpRange.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/web/IWHttpFraming.h"

namespace qor {

bool HttpSingleRange(std::string_view header, std::uint64_t size, std::uint64_t& start, std::uint64_t& length,
                     bool& satisfiable) {
    satisfiable = true;
    constexpr std::string_view kPrefix = "bytes=";
    if (header.size() <= kPrefix.size() || !HttpEqualNoCase(header.substr(0, kPrefix.size()), kPrefix)) return false;
    std::string_view spec = header.substr(kPrefix.size());
    while (!spec.empty() && spec.front() == ' ') spec.remove_prefix(1);
    while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
    if (spec.find(',') != std::string_view::npos) return false;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return false;
    auto number = [](std::string_view s, std::uint64_t& v) {
        if (s.empty()) return false;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // Parsing 12x stops before the x, and a value past 64 bits sets an error; both are
        // refused.
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    const std::string_view first = spec.substr(0, dash), last = spec.substr(dash + 1);
    std::uint64_t a = 0, b = 0;
    if (first.empty()) {
        if (!number(last, b) || b == 0) return false;
        if (size == 0) {
            satisfiable = false;
            return true;
        }
        // For -500, 2000 bytes give start 1500 and length 500; 200 bytes give all of them.
        length = std::min(b, size);
        start = size - length;
        return true;
    }
    if (!number(first, a)) return false;
    if (!last.empty() && (!number(last, b) || b < a)) return false;
    // This also catches size 0, so size - 1 below cannot wrap.
    if (a >= size) {
        satisfiable = false;
        return true;
    }
    start = a;
    // Both ends are inclusive: 10-99 of 50 bytes gives 49 - 10 + 1 = 40.
    length = (last.empty() ? size - 1 : std::min(b, size - 1)) - a + 1;
    return true;
}

}  // namespace qor
