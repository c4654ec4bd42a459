// The server over real HTTP on a loopback port inside the test.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include "testenv/HttpClient.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "XmlCheck.h"
#include "platform/web/IWHttpServer.h"
#include "platform/web/IWServer.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/app/TestForms.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, controller, fake clock and running server. SetUp builds
// the folder before the server starts. Tests then talk to the server through Client, mostly with a
// session URL from NewSession, and look at the HTTP reply, the cache folders on disk or the
// session count.
class Server : public ::testing::Test {
protected:
    void SetUp() override {
        TIWAppForm::SetAsMainForm<test::TTestForm>();
        char tmpl[] = "/tmp/qor-files-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a writable array
        // rather than a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top_ = tmpl;
        files_ = top_ / "Files";
        fs::create_directories(files_ / "Sub");
        // The length 8 matches the PNG signature written here, and a later test checks that eight
        // bytes come back. The mixed case of "Sub" and "Pic.PNG" matters too, because that test
        // asks for them in other cases. The temporary stream closes at the end of the statement,
        // so the bytes are on disk before the server runs.
        std::ofstream(files_ / "Sub" / "Pic.PNG", std::ios::binary) << std::string("\x89PNG\r\n\x1A\n", 8);
        std::ofstream(files_ / "iw.css") << "body{}";
        // This file lies one level above the served folder. A request that climbed out with ".."
        // or followed link.txt would return the word "secret", which the refusal test looks for in
        // every reply.
        std::ofstream(top_ / "secret.txt") << "secret";
        fs::create_symlink(top_ / "secret.txt", files_ / "link.txt");
        server_ = std::make_unique<TIWServer>(controller_);
        server_->SetFilesDir(files_.string());
        // Time moves for the server only when a test calls Advance, so time-outs are tested
        // without waiting.
        server_->SetClock(clock_.Function());
        // Port 0 lets the system pick a free port, and Start returns the one in use. Client needs
        // that value, so no client can be made before this line.
        port_ = server_->Start("127.0.0.1", 0);
    }
    void TearDown() override {
        // The server goes first, so it is no longer running when its files are removed.
        server_.reset();
        fs::remove_all(top_);
    }

    test::HttpClient Client() {
        test::HttpClient c("127.0.0.1", port_);
        c.set_keep_alive(false);
        return c;
    }

    // A new session's URL ("/<id>/").
    std::string NewSession() {
        auto c = Client();
        auto r = c.Get("/");
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_TRUE(r);
        EXPECT_EQ(r->status, 302);
        return r->get_header_value("Location");
    }

    static std::string Form(const std::vector<TIWField>& fields) {
        std::string s;
        // Names and values are both encoded, so "&" or "=" inside a value cannot split a field.
        // The separator is left out while s is empty: {"a","1"} and {"b","2"} give "a=1&b=2".
        for (const auto& [k, v] : fields) s += (s.empty() ? "" : "&") + URLEncode(k) + "=" + URLEncode(v);
        return s;
    }

    test::HttpResult Post(const std::string& path, const std::string& body) {
        auto c = Client();
        return c.Post(path, body, "application/x-www-form-urlencoded");
    }

    // Status of a raw request line sent from another loopback address.
    int StatusFrom(const char* sourceAddress, const std::string& path) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in src{};
        src.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress, &src.sin_addr);
        // Binding before connecting fixes the address that the server sees as its client. The
        // source port stays zero from the initialisation, so the system picks one. The negative
        // results tell a failed bind (-1), a failed connect (-2) and a short reply (-3) apart from
        // an HTTP status.
        if (bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) return -1;
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(static_cast<uint16_t>(port_));
        inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
        if (connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) return -2;
        const std::string req = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        (void)!write(fd, req.data(), req.size());
        char buf[64] = {};
        const ssize_t n = read(fd, buf, sizeof buf - 1);
        close(fd);
        // In "HTTP/1.1 200 OK" the first nine characters end with the space, so the status starts
        // at index 9 and atoi stops after its digits. More than 12 bytes means that all three
        // digits have arrived. The buffer is zeroed and read one byte short, so it is always
        // terminated.
        return n > 12 ? std::atoi(buf + 9) : -3;
    }

    // Declared before server_, which is built on it: members are destroyed in reverse order, so
    // the controller outlives the server.
    TIWServerControllerBase controller_;
    test::FakeClock clock_;
    std::unique_ptr<TIWServer> server_;
    fs::path top_, files_;
    int port_ = 0;
};

TEST_F(Server, StartURLMakesANewSessionWithARandomIdAndEveryReplyHidesTheReferrer) {
    const std::string a = NewSession();
    const std::string b = NewSession();
    // regex_match must match the whole string, so the URL is exactly 32 lower-case hex digits
    // between two slashes.
    EXPECT_TRUE(std::regex_match(a, std::regex("/[0-9a-f]{32}/"))) << a;
    EXPECT_NE(a, b);
    // The redirect alone creates a session, before its page is fetched. The count is taken here
    // because the request for "/" in the loop below starts another one.
    EXPECT_EQ(server_->SessionCount(), 2u);
    auto c = Client();
    // The paths cover a redirect, a session page, a built-in script, an unknown path and a file
    // from the folder. The session id is part of the URL, so a referrer header would pass it on to
    // other sites.
    for (const std::string& path :
         {std::string("/"), a, std::string("/js/IWCore.js"), std::string("/nothing"), std::string("/files/iw.css")}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer") << path;
    }
    auto page = c.Get(a);
    EXPECT_EQ(page->status, 200);
    EXPECT_THAT(page->body, ::testing::HasSubstr("id=\"SubmitForm\""));
    // The id without its trailing slash leads to the session URL.
    auto bare = c.Get(a.substr(0, a.size() - 1));
    EXPECT_EQ(bare->status, 302);
    EXPECT_EQ(bare->get_header_value("Location"), a);
}

TEST_F(Server, SubmitAndCallbackRoundTripOverHTTP) {
    const std::string s = NewSession();
    auto c = Client();
    ASSERT_EQ(c.Get(s)->status, 200);
    auto submitted = Post(s, Form({{"VALUE1", "abc \xC3\xA9"}, {"IW_Action", "VALUE1"}, {"IW_ActionParam", "go"}}));
    ASSERT_TRUE(submitted);
    // The submit sends the browser to the page, so that reload and Back
    // never post again.
    EXPECT_EQ(submitted->status, 303);
    EXPECT_EQ(submitted->get_header_value("Location"), s);
    auto page = c.Get(s);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The two bytes C3 A9 are one UTF-8 letter and must come through form encoding and page output
    // unchanged.
    EXPECT_THAT(page->body, ::testing::HasSubstr("<SPAN id=\"VALUE1_TEXT\">abc \xC3\xA9</SPAN>"));

    // The query names the control and its handler. The handler's reply adds "!" to the posted
    // value, which shows that it ran and did not merely echo the field.
    auto xml = Post(s + "callback?callback=VALUE1.DoAsyncChange", Form({{"VALUE1", "xyz"}}));
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->get_header_value("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_TRUE(test::ParsesAsXML(xml->body)) << xml->body;
    EXPECT_THAT(xml->body, ::testing::HasSubstr("<value><![CDATA[xyz!]]></value>"));

    // An unknown handler gets an empty update rather than an error. The posted "zzz" must not be
    // stored either, which the last check of this test confirms by finding "xyz!".
    auto ignored = Post(s + "callback?callback=VALUE1.DoAsyncMissing", Form({{"VALUE1", "zzz"}}));
    EXPECT_THAT(ignored->body, ::testing::HasSubstr("<update></update>"));
    auto boom = Post(s + "callback?callback=BOOM.DoAsyncBoom", "");
    // A failed handler's reply still draws what it changed; the error is its message.
    EXPECT_THAT(boom->body, ::testing::HasSubstr("<message><![CDATA[Boom in callback]]></message>"));
    // The session goes on, and the ignored callback changed nothing.
    auto again = c.Get(s);
    EXPECT_EQ(again->status, 200);
    EXPECT_THAT(again->body, ::testing::HasSubstr(">xyz!</SPAN>"));
}

TEST_F(Server, SessionsSeeOnlyTheirOwnPagesAndCacheFiles) {
    const std::string a = NewSession();
    const std::string b = NewSession();
    auto c = Client();
    c.Get(a);
    c.Get(b);
    // The marker text is posted to the first session only, so finding it in the second one's page
    // would mean shared state.
    Post(a, Form({{"VALUE1", "only-in-a"}}));
    auto xml = Post(a + "callback?callback=BOOM.DoAsyncCache", "");
    std::smatch m;
    // Group 1 is the folder part of the URL with the session id, and group 2 is the file name.
    // Keeping them apart lets the test ask for the same name through the other session. ASSERT is
    // needed because m is used below.
    ASSERT_TRUE(
        std::regex_search(xml->body, m, std::regex("lastCacheURL = \"(/[0-9a-f]{32}/cache/)(PNG[0-9A-F]{10}\\.png)\"")))
        << xml->body;
    EXPECT_EQ(m[1].str(), a + "cache/");
    const std::string file = m[2].str();
    auto own = c.Get(a + "cache/" + file);
    ASSERT_EQ(own->status, 200);
    EXPECT_EQ(own->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(own->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(c.Get(b + "cache/" + file)->status, 404);
    EXPECT_THAT(c.Get(b)->body, ::testing::Not(::testing::HasSubstr("only-in-a")));
    // The cache folders go when the server stops.
    const fs::path root = fs::path(controller_.CacheDir()).parent_path();
    // substr(1, 32) takes the id out of "/<id>/", and the session's folder on disk bears that id.
    // Checking that the file exists first gives the check after Stop its meaning.
    EXPECT_TRUE(fs::exists(root / a.substr(1, 32) / file));
    server_->Stop();
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(Server, AnotherClientAddressIsRefused) {
    const std::string s = NewSession();
    EXPECT_EQ(StatusFrom("127.0.0.1", s), 200);
    EXPECT_EQ(StatusFrom("127.0.0.2", s), 403);
    // The refusal must not end the session: its own client is still served afterwards.
    EXPECT_EQ(StatusFrom("127.0.0.1", s), 200);
}

TEST_F(Server, ExpiredAndUnknownSessionsGetTheExpiryPageNeverANewSession) {
    const std::string s = NewSession();
    auto c = Client();
    ASSERT_EQ(c.Get(s)->status, 200);
    // A session in use keeps the full time-out.
    ASSERT_EQ(Post(s + "callback?callback=VALUE1.DoAsyncChange", "")->status, 200);
    // Nine idle minutes leave the session alive. The request that follows restarts the count, so
    // the next step of ten minutes and one second is a full time-out by itself.
    clock_.Advance(std::chrono::minutes(9));
    server_->CheckSessionTimeouts();
    ASSERT_EQ(c.Get(s)->status, 200);  // the request renewed it
    clock_.Advance(std::chrono::minutes(10) + std::chrono::seconds(1));
    server_->CheckSessionTimeouts();
    EXPECT_EQ(server_->SessionCount(), 0u);
    // The list holds an expired page, a callback to it, and a well-formed id that was never given
    // out. They all get the same answer.
    for (const std::string& path :
         {s, s + "callback?callback=VALUE1.DoAsyncChange", std::string("/ffffffffffffffffffffffffffffffff/")}) {
        auto r = c.Get(path);
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_THAT(r->body, ::testing::HasSubstr("This session has expired or does not exist.")) << path;
        EXPECT_THAT(r->body, ::testing::HasSubstr("href=\"/\"")) << path;
    }
    // Still zero, so none of these requests started a session. The page only links to "/", where
    // the visitor can begin a new one.
    EXPECT_EQ(server_->SessionCount(), 0u);
}

TEST_F(Server, HostileInputIsRefusedAndTheServerGoesOn) {
    const std::string s = NewSession();
    auto c = Client();
    c.Get(s);
    // Oversized body.
    auto big = Post(s, "VALUE1=" + std::string(5u << 20, 'x'));
    // The server may answer 413 or drop the connection while the client is still sending. In the
    // second case there is no reply to look at, so both outcomes pass.
    EXPECT_TRUE(!big || big->status == 413) << big->status;
    // Thousands of fields.
    std::string many;
    // The body is "f0=1&f1=1&" and so on, about 39 KB in all. That is far smaller than the
    // oversized body above, so the number of fields is what gets it refused.
    for (int i = 0; i < 5000; ++i) many += "f" + std::to_string(i) + "=1&";
    EXPECT_EQ(Post(s, many)->status, 400);
    // Malformed encoding, in the body and in the query.
    EXPECT_EQ(Post(s, "VALUE1=%zz")->status, 400);
    EXPECT_EQ(Post(s + "callback?callback=%", "")->status, 400);
    // Traversal under /files/ and the cache URL, and invalid session ids.
    const std::vector<std::string> refused = {"/files/../secret.txt",
                                              "/files/%2e%2e/secret.txt",
                                              "/files/..%2fsecret.txt",
                                              "/files/Sub/../../secret.txt",
                                              "/files/link.txt",
                                              "/files/%00",
                                              "/files/sub%5c..%5c..%5csecret.txt",
                                              "/files/",
                                              "/files/Sub",
                                              s + "cache/..%2f..%2fsecret.txt",
                                              s + "cache/../../secret.txt",
                                              s + "cache/%2e%2e",
                                              "/zzzz/",
                                              "/" + std::string(32, 'g') + "/",
                                              "/" + std::string(31, 'a') + "/",
                                              "/" + std::string(4000, 'a'),
                                              "/FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF/"};
    for (const std::string& path : refused) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        // The exact status may differ between the paths, so any error status will do. Many of the
        // paths contain "secret" themselves, so the body check also fails if an error page repeats
        // the path.
        EXPECT_GE(r->status, 400) << path;
        EXPECT_THAT(r->body, ::testing::Not(::testing::HasSubstr("secret"))) << path;
    }
    // Still serving the session.
    EXPECT_EQ(Post(s, Form({{"VALUE1", "fine"}}))->status, 303);
    auto ok = c.Get(s);
    EXPECT_EQ(ok->status, 200);
    EXPECT_THAT(ok->body, ::testing::HasSubstr(">fine</SPAN>"));
    // One session remains: the refused requests neither ended it nor created others.
    EXPECT_EQ(server_->SessionCount(), 1u);
}

TEST_F(Server, OnlyAWellFormedSessionIdIsRedirected) {
    auto c = Client();
    // A segment of the id's length that is no id must not become a Location:
    // "/\host..." is read by browsers as another host.
    std::string evil = "\\evil.example.com";
    evil += std::string(32 - evil.size(), 'x');
    // "g" is the first letter past the hex digits, and "F" shows that upper case is not accepted
    // either.
    for (const std::string& path : {"/" + evil, "/" + std::string(32, 'g'), "/" + std::string(32, 'F')}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_FALSE(r->has_header("Location")) << path;
    }
}

TEST(SessionPath, SplitsIdAndSubPath) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string path;
        bool parsed;
        std::string subPath;
        bool bare;
        bool validId;
    };
    // Parsing looks at the slashes and the length, and IsSessionId looks at the characters. So 32
    // times "G" parses but is not a valid id, while 31 or 33 characters do not parse at all. The
    // bare flag marks an id without its trailing slash, which the server answers with a redirect.
    const Case cases[] = {
        {"/" + id + "/", true, "", false, true},
        {"/" + id + "/callback", true, "callback", false, true},
        {"/" + id + "/cache/PNG1.png", true, "cache/PNG1.png", false, true},
        {"/" + id, true, "", true, true},
        {"/" + std::string(32, 'G') + "/x", true, "x", false, false},
        {"/" + id.substr(1) + "/", false, "", false, false},
        {"/" + id + "0/", false, "", false, false},
        {"", false, "", false, false},
        {"x", false, "", false, false},
        {"/", false, "", false, false},
        {id + "/", false, "", false, false},
    };
    for (const Case& c : cases) {
        TIWSessionPath sp;
        ASSERT_EQ(ParseSessionPath(c.path, sp), c.parsed) << c.path;
        // The fields of sp are compared only after a successful parse.
        if (!c.parsed) continue;
        EXPECT_EQ(sp.subPath, c.subPath) << c.path;
        EXPECT_EQ(sp.bare, c.bare) << c.path;
        EXPECT_EQ(IsSessionId(sp.id), c.validId) << c.path;
    }
}

TEST_F(Server, CachePurgeRemovesFoldersOfSessionsThatAreGone) {
    const std::string s = NewSession();
    auto c = Client();
    c.Get(s);
    // This callback writes a cache file, which gives the live session a folder that the purge has
    // to spare.
    Post(s + "callback?callback=BOOM.DoAsyncCache", "");
    const fs::path root = fs::path(controller_.CacheDir()).parent_path();
    const fs::path live = root / s.substr(1, 32);
    // The name has the form of a session id but belongs to no session, so the purge must treat it
    // as left over.
    const fs::path orphan = root / std::string(32, 'e');
    fs::create_directories(orphan);
    std::ofstream(orphan / "PNG0000000000.png") << "x";
    server_->PurgeCache();
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists(live));
    // The server-wide cache folder shares the root with the session folders but bears no session's
    // id, so the purge must leave it in place.
    EXPECT_TRUE(fs::exists(controller_.CacheDir()));
}

TEST_F(Server, ServerWideCacheIsServedUnderCache) {
    const std::string path = controller_.NewCacheFile("bmp", false);
    std::ofstream(path, std::ios::binary) << "BM....";
    // NewCacheFile returns a path on disk, and only the part after the last slash is used in the
    // URL.
    const std::string name = path.substr(path.rfind('/') + 1);
    auto c = Client();
    auto r = c.Get("/cache/" + name);
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/bmp");
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r->body, "BM....");
    // Encoded and plain climbing, the folder itself and a missing file all give the same 404.
    for (const std::string bad : {"/cache/..%2Fsecret.txt", "/cache/../secret.txt", "/cache/", "/cache/nosuch.bmp"})
        EXPECT_EQ(c.Get(bad)->status, 404) << bad;
}

TEST_F(Server, FilesFolderIgnoresCaseAndInternalFilesComeFromResources) {
    // The file is registered after SetUp has started the server and is served all the same. The
    // lookup below uses another case to show that it ignores case.
    TIWServer::AddInternalFile("IW_JS_QVOJQUERY", "/js/QVOJQUERY.js");
    EXPECT_EQ(TIWServer::InternalFileResource("/JS/qvojquery.js"), "IW_JS_QVOJQUERY");
    auto c = Client();
    auto jq = c.Get("/js/QVOJQUERY.js");
    ASSERT_EQ(jq->status, 200);
    EXPECT_THAT(jq->body, ::testing::HasSubstr("jQuery v1.12.4"));
    // On disk this is "Sub/Pic.PNG", so both the folder and the file name have to be matched
    // without regard to case.
    auto pic = c.Get("/files/sub/pic.png");
    ASSERT_EQ(pic->status, 200);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(pic->body.size(), 8u);
    EXPECT_EQ(c.Get("/files/SUB/PIC.PNG")->status, 200);
    EXPECT_EQ(c.Get("/files/Sub/none.png")->status, 404);
    auto js = c.Get("/js/IWCore.js");
    ASSERT_EQ(js->status, 200);
    EXPECT_EQ(js->get_header_value("Content-Type"), "application/javascript; charset=utf-8");
    EXPECT_THAT(js->body, ::testing::HasSubstr("function processAjaxEvent("));
}

// Counts live session objects.
class TUserSession : public TIWComponent {
public:
    // The counter is atomic because the server may create and destroy sessions on threads other
    // than the test's.
    static std::atomic<int>& Live() {
        static std::atomic<int> n{0};
        return n;
    }
    TUserSession() { ++Live(); }
    ~TUserSession() override { --Live(); }
};

// Its title is what shows in the reply that this form, and not the main form, was the first page.
class TOtherStart : public TIWAppForm {
public:
    TOtherStart() { SetTitle("Other start"); }
};

TEST_F(Server, NewSessionHandlerStoresDataAndMayChooseTheFirstPage) {
    // The handler must be set before the first session is made. mainForm is a reference: left
    // alone, it keeps the form set in SetUp, and assigning to it changes the first page for this
    // session only.
    controller_.OnNewSession = [](TIWApplication& session, TIWAppFormClass& mainForm) {
        session.SetData(std::make_unique<TUserSession>());
        if (session.Browser() == TIWBrowser::brGecko) mainForm = TIWAppFormClass::Of<TOtherStart>();
    };
    // The test compares with this starting value rather than with zero, so it does not depend on
    // what ran before.
    const int before = TUserSession::Live();
    auto c = Client();
    const std::string a = NewSession();
    EXPECT_THAT(c.Get(a)->body, ::testing::HasSubstr("<title>Framework test</title>"));
    test::HttpHeaders gecko = {
        {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0"}};
    const std::string b = c.Get("/", gecko)->get_header_value("Location");
    EXPECT_THAT(c.Get(b, gecko)->body, ::testing::HasSubstr("<title>Other start</title>"));
    EXPECT_EQ(TUserSession::Live(), before + 2);
    // The session's Data goes with the session.
    clock_.Advance(std::chrono::minutes(11));
    server_->CheckSessionTimeouts();
    EXPECT_EQ(TUserSession::Live(), before);
}

TEST_F(Server, OneSessionRunsOneRequestAtATimeDifferentSessionsRunTogether) {
    // Two visitors (an address may be held to one request at a time on a
    // machine of two cores).
    auto clientOf = [&](const std::string& source) {
        auto c = Client();
        c.SetSourceAddress(source);
        return c;
    };
    const std::string a = NewSession();
    auto other = clientOf("127.0.13.2");
    const std::string b = other.Get("/")->get_header_value("Location");
    Client().Get(a);
    other.Get(b);
    auto both = [&](const std::string& first, const std::string& second) {
        // The peak is reset before each pair, or the result of one call would carry over into the
        // next.
        test::TOverlap::Max() = 0;
        auto post = [&](const std::string& session) {
            // A session answers only the address that created it, so each post has to come from
            // its own session's address. Each thread also builds its own client.
            clientOf(session == b ? "127.0.13.2" : "127.0.0.1")
                .Post(session + "callback?callback=WAIT.DoAsyncWait", "", "application/x-www-form-urlencoded");
        };
        std::thread t1([&] { post(first); });
        std::thread t2([&] { post(second); });
        t1.join();
        t2.join();
        // Both threads have been joined by now, so the peak is final when it is read.
        return test::TOverlap::Max().load();
    };
    // Two requests to one session must run one after the other, giving a peak of 1. With two
    // sessions the handlers must overlap, giving 2.
    EXPECT_EQ(both(a, a), 1);
    EXPECT_EQ(both(a, b), 2);
}

TEST(ServerLog, ClientBytesAreWrittenEscaped) {
    // Printable UTF-8 passes unchanged, and other bytes become \x and two hex digits. A backslash
    // is doubled, so text that already looks like an escape cannot be taken for one. The NUL case
    // passes its length, 6, because the literal would otherwise end at the NUL. Some literals are
    // split because a hex escape takes in every hex digit that follows, such as the "2" of "2J".
    const std::pair<std::string, std::string> cases[] = {
        {"/plain/path?q=1", "/plain/path?q=1"},
        {"/a\x1b[31mred\x07", "/a\\x1b[31mred\\x07"},
        {std::string("/nul\0x", 6), "/nul\\x00x"},
        {"/\xff\xfe", "/\\xff\\xfe"},
        {"/caf\xc3\xa9 \xe2\x82\xac", "/caf\xc3\xa9 \xe2\x82\xac"},
        {"/back\\slash", "/back\\\\slash"},
        // C1 controls, overlong forms, surrogates, cut sequences, direction
        // overrides.
        {"/\xc2\x9b"
         "2J",
         "/\\xc2\\x9b2J"},
        {"/\xc0\xaf", "/\\xc0\\xaf"},
        {"/\xed\xa0\x80", "/\\xed\\xa0\\x80"},
        {"/\xe2\x82", "/\\xe2\\x82"},
        {"/\xe2\x80\xae"
         "evil",
         "/\\xe2\\x80\\xaeevil"},
        {"line\r\nbreak\x7f", "line\\x0d\\x0abreak\\x7f"},
    };
    // The message prints the escaped form, so a failure does not send the raw control bytes to the
    // terminal.
    for (const auto& [raw, logged] : cases) EXPECT_EQ(LogSafe(raw), logged) << logged;
}

}  // namespace
}  // namespace qor
