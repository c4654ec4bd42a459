#pragma once
#include <string_view>

namespace qor {

// The framework's browser ids. Scoped, because the control library declares
// an unscoped family enumeration with the same member names.
enum class TIWBrowser {
    brUnknown,
    brNetscape7,
    brIE,
    brGecko,
    brOpera,
    brSafari,
    brChrome,
    brIE4,
    brNetscape6,
    brNetscape4,
    brOther,
    brHTML32Test,
    brWMLTest,
    brXHTMLMPTest,
    brWAP,
};

// Maps a User-Agent to a browser id: Edge, Chrome and Chromium to brChrome,
// Firefox to brGecko, Safari to brSafari, Opera to brOpera, MSIE and Trident
// to brIE, anything else to brUnknown. Every id is served.
TIWBrowser BrowserFromUserAgent(std::string_view userAgent);

// The member's name, e.g. "brIE".
std::string_view BrowserName(TIWBrowser browser);

}  // namespace qor
