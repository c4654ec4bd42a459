/*
 * Pins down two free functions: BrowserFromUserAgent, which sorts a user agent string into a
 * TIWBrowser value, and BrowserName, which turns such a value into text. Neither test needs an
 * application or a session.
 */
#include <gtest/gtest.h>

#include "platform/web/IWBrowser.h"

namespace qor {
namespace {

TEST(Browser, UserAgentsMapToFamilies) {
    struct Case {
        const char* ua;
        TIWBrowser want;
    };
    // Many of these strings name several products, so the rows fix which one wins: Edg and
    // Chromium still count as brChrome, OPR beats the Chrome token beside it, and Safari decides
    // only where no Chrome token stands. Text that matches nothing, the empty string included,
    // gives brUnknown rather than an error.
    const Case cases[] = {
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
         TIWBrowser::brChrome},
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/120.0 Safari/537.36",
         TIWBrowser::brChrome},
        {"Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0",
         TIWBrowser::brChrome},
        {"Mozilla/5.0 (X11; Ubuntu) AppleWebKit/537.36 Chromium/99.0 Chrome/99.0 Safari/537.36", TIWBrowser::brChrome},
        {"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0", TIWBrowser::brGecko},
        {"Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Safari/605.1.15",
         TIWBrowser::brSafari},
        {"Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 Chrome/120.0 Safari/537.36 OPR/106.0", TIWBrowser::brOpera},
        {"Opera/9.80 (Windows NT 6.1) Presto/2.12", TIWBrowser::brOpera},
        {"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1)", TIWBrowser::brIE},
        {"Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko", TIWBrowser::brIE},
        {"curl/8.4.0", TIWBrowser::brUnknown},
        {"", TIWBrowser::brUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(BrowserFromUserAgent(c.ua), c.want) << c.ua;
}

// The text is the enumerator's own spelling, prefix included.
TEST(Browser, NamesFollowTheEnumeration) {
    EXPECT_EQ(BrowserName(TIWBrowser::brIE), "brIE");
    EXPECT_EQ(BrowserName(TIWBrowser::brWAP), "brWAP");
    EXPECT_EQ(BrowserName(TIWBrowser::brUnknown), "brUnknown");
}

}  // namespace
}  // namespace qor
