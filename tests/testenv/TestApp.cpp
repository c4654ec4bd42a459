/*
 * Drives a session in-process: each helper builds a TIWRequest and hands it to
 * ServeSessionRequest, with no socket between. Request is the one way in, and it keeps both the
 * last reply and the last page state found in a reply body. Submit and CallBack put that state
 * into their fields before posting, so a post follows on from the page last drawn. Submit then
 * passes its reply to Follow, which may make a second request for the page. The static helpers
 * only take apart or rebuild text and touch no session.
 */
#include "TestApp.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/web/IWPageWriter.h"

namespace qor::test {

TestApp::TestApp(TIWBrowser browser) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qor-testapp-XXXXXX").string();
    // mkdtemp overwrites the X's in tmpl itself, so the folder's real name can be read from tmpl
    // only after the call.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    cacheRoot_ = tmpl;
    controller_.SetCacheDir(cacheRoot_ + "/_server");
    std::filesystem::create_directories(controller_.CacheDir());
    // The id is the same in every TestApp, which keeps session URLs predictable; instances stay
    // apart on disk because each has its own cacheRoot_.
    const std::string id = "0123456789abcdef0123456789abcdef";
    app_ = std::make_unique<TIWApplication>(id, "127.0.0.1", browser, cacheRoot_ + "/" + id, "/" + id + "/");
}

TestApp::~TestApp() {
    // The application goes first, while its cache folder and the controller still exist; left to
    // member destruction, it would outlive the folder removed below.
    app_.reset();
    std::error_code ec;
    std::filesystem::remove_all(cacheRoot_, ec);
}

std::string TestApp::UserAgentOf(TIWBrowser browser) {
    switch (browser) {
        case TIWBrowser::brChrome:
            return "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";
        case TIWBrowser::brGecko:
            return "Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0";
        case TIWBrowser::brSafari:
            return "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 "
                   "Safari/605.1.15";
        case TIWBrowser::brOpera:
            return "Opera/9.80 (Windows NT 6.1) Presto/2.12.388 Version/12.16";
        case TIWBrowser::brIE:
            return "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)";
        // Request tests for this empty answer and then sends the request as it came.
        default:
            return {};
    }
}

TIWReply TestApp::Request(const TIWRequest& request) {
    TIWReply reply;
    if (request.userAgent.empty() && !UserAgentOf(app_->Browser()).empty()) {
        // Requests come from the session's own browser unless a test says
        // otherwise.
        TIWRequest own = request;
        own.userAgent = UserAgentOf(app_->Browser());
        ServeSessionRequest(*app_, controller_, own, reply);
    } else {
        ServeSessionRequest(*app_, controller_, request, reply);
    }
    last_ = reply;
    // A reply without the state field leaves the earlier state standing, so several callbacks in a
    // row can post the state of the same page.
    if (std::string state = PageStateOf(reply.body); !state.empty()) pageState_ = std::move(state);
    return reply;
}

std::string TestApp::PageStateOf(std::string_view page) {
    const std::string mark = "name=\"" + std::string(kPageStateField) + "\"";
    const std::size_t at = page.find(mark);
    if (at == std::string_view::npos) return {};
    // The search starts at the name, so the value attribute has to come after it in the markup.
    const std::size_t start = page.find("value=\"", at);
    if (start == std::string_view::npos) return {};
    const std::size_t end = page.find('"', start + 7);
    return std::string(page.substr(start + 7, end - start - 7));
}

std::string TestApp::PageState() {
    if (pageState_.empty()) {
        // Joined as instance, dot, seen: 2 and 5 give "2.5". The result is kept, so later calls
        // repeat it until a reply brings another.
        const TIWApplication::PageState state = app_->NewPageState();
        pageState_ = std::to_string(state.instance) + "." + std::to_string(state.seen);
    }
    return pageState_;
}

namespace {

// The fields a browser posts: the page's state comes with them.
void AddPageState(std::vector<TIWField>& fields, const std::string& state) {
    // A state the test supplies itself wins, which lets it post an old or odd one.
    for (const auto& f : fields)
        if (f.first == kPageStateField) return;
    fields.emplace_back(std::string(kPageStateField), state);
}

}  // namespace

std::string TestApp::RenderPage() {
    TIWRequest r;
    return Request(r).body;
}

std::string TestApp::Submit(std::string_view action, std::string_view param, std::vector<TIWField> fields) {
    TIWRequest r;
    r.method = "POST";
    r.fields = std::move(fields);
    // PageState() is evaluated before the fields are looked at, so a first post may draw a state
    // even when the test names its own.
    AddPageState(r.fields, PageState());
    r.fields.emplace_back("IW_Action", std::string(action));
    r.fields.emplace_back("IW_ActionParam", std::string(param));
    // After a redirect that Follow takes, LastReply() holds the page, not the reply to the post.
    return Follow(Request(r));
}

std::string TestApp::Follow(const TIWReply& posted) {
    if (posted.status != 303) return posted.body;
    TIWRequest page;
    for (const auto& [name, value] : posted.headers) {
        if (name != "Location") continue;
        const std::string& session = app_->SessionURL();
        if (value.compare(0, session.size(), session) != 0) return posted.body;  // sent elsewhere
        const std::string_view rest = std::string_view(value).substr(session.size());
        // With a session URL of "/s/", "/s/?a=1" leaves "?a=1" and is followed, while "/s/x"
        // leaves "x" and the posted body comes back.
        if (!rest.empty() && rest[0] != '?') return posted.body;
        // The session's page with a query ("?IW_Notes=3"): plain names and values.
        for (std::string_view query = rest.empty() ? rest : rest.substr(1); !query.empty();) {
            const std::string_view pair = query.substr(0, query.find('&'));
            // The last pair has no '&' behind it; without min, the extra 1 would step past the end
            // of the view.
            query.remove_prefix(std::min(query.size(), pair.size() + 1));
            const std::size_t eq = pair.find('=');
            page.query.emplace_back(std::string(pair.substr(0, eq)),
                                    eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1)));
        }
    }
    // The browser follows the redirect to the page.
    return Request(page).body;
}

std::string TestApp::CallBack(std::string_view name, std::vector<TIWField> fields) {
    TIWRequest r;
    r.method = "POST";
    r.subPath = "callback";
    // The callback's name travels in the query, apart from the posted fields.
    r.query.emplace_back("callback", std::string(name));
    r.fields = std::move(fields);
    AddPageState(r.fields, PageState());
    return Request(r).body;
}

std::string TestApp::AlertOf(const std::string& s) {
    // Pages carry IWShowError("..."); replies an <error> element.
    if (const auto p = s.find("IWShowError(\""); p != std::string::npos) {
        // 13 is the length of the mark just found, as 16 and 18 are below. The first kind found
        // wins, so an error hides a message in the same reply.
        const auto start = p + 13;
        return s.substr(start, s.find("\");", start) - start);
    }
    if (const auto p = s.find("<error><![CDATA["); p != std::string::npos) {
        const auto start = p + 16;
        return s.substr(start, s.find("]]></error>", start) - start);
    }
    // A reply whose request went on beside refused values.
    if (const auto p = s.find("<message><![CDATA["); p != std::string::npos) {
        const auto start = p + 18;
        return s.substr(start, s.find("]]></message>", start) - start);
    }
    return {};
}

std::vector<std::string> TestApp::GridStateOf(const std::string& page, std::string_view grid) {
    const std::string mark = "FindElem('" + std::string(grid) + "').value=\"";
    const auto at = page.find(mark);
    if (at == std::string::npos) return {};
    // The JavaScript string literal: \\, \", \r, \n, \t and \uXXXX (ASCII only here).
    std::string text;
    // Only an unescaped quote ends the literal, since the branches below step over the character
    // after a backslash.
    for (auto i = at + mark.size(); i < page.size() && page[i] != '"'; ++i) {
        if (page[i] != '\\' || i + 1 >= page.size()) {
            text += page[i];
        } else if (page[++i] == 'u' && i + 4 < page.size()) {
            text += static_cast<char>(std::stoi(page.substr(i + 1, 4), nullptr, 16));
            i += 4;
        } else if (const char c = page[i]; c == 'r' || c == 'n' || c == 't') {
            text += c == 'r' ? '\r' : c == 'n' ? '\n' : '\t';
        } else {
            text += page[i];
        }
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (auto bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    // The text after the last bar is always a field: "a|b|" gives "a", "b" and "". A grid with
    // empty state thus gives one empty field, a missing grid none.
    fields.push_back(text.substr(start));
    return fields;
}

// Reverses the split in GridStateOf, empty fields included: "a", "" and "b" give "a||b". No
// escaping is done, so a '|' inside a field would split it in two when read back.
std::string TestApp::JoinGridState(const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += '|';
        text += fields[i];
    }
    return text;
}

}  // namespace qor::test
