/*
 * Maps a User-Agent to a browser id by the first matching group of substrings, and an id back to
 * its member name.
 */
#include "platform/web/IWBrowser.h"

#include <array>

namespace qor {

TIWBrowser BrowserFromUserAgent(std::string_view ua) {
    auto has = [&](std::string_view s) { return ua.find(s) != std::string_view::npos; };
    // Order matters: Opera and Edge also name Chrome, Chrome also names Safari.
    if (has("OPR/") || has("Opera")) return TIWBrowser::brOpera;
    // Tested before the rest, since some Trident strings also carry other browsers' tokens.
    if (has("MSIE ") || has("Trident/")) return TIWBrowser::brIE;
    if (has("Edg/") || has("Edge/") || has("Chrome/") || has("Chromium/") || has("CriOS/") || has("HeadlessChrome"))
        return TIWBrowser::brChrome;
    if (has("Firefox/") || has("FxiOS/")) return TIWBrowser::brGecko;
    // Web views inside iOS apps often leave out Safari/, so AppleWebKit/ together with Mobile/
    // counts too.
    if (has("Safari/") || (has("AppleWebKit/") && has("Mobile/"))) return TIWBrowser::brSafari;
    return TIWBrowser::brUnknown;
}

std::string_view BrowserName(TIWBrowser browser) {
    // Indexed by the enum's value, so the order must match TIWBrowser.
    static constexpr std::array<std::string_view, 15> kNames = {
        "brUnknown",   "brNetscape7", "brIE",    "brGecko",      "brOpera",   "brSafari",      "brChrome", "brIE4",
        "brNetscape6", "brNetscape4", "brOther", "brHTML32Test", "brWMLTest", "brXHTMLMPTest", "brWAP"};
    const auto i = static_cast<std::size_t>(browser);
    // A value outside the enum answers "brUnknown".
    return i < kNames.size() ? kNames[i] : kNames[0];
}

}  // namespace qor
