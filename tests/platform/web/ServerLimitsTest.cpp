// What one client can hold of the server, over real HTTP on loopback: idle
// and slow connections, connection and session caps, ranges, the redirect
// after a submit, multipart bodies and the headers of every reply. Clients
// bind to addresses of 127.0.0.0/8 to stand for different visitors.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>

#include "XmlCheck.h"
#include "platform/data/DemoDatabases.h"
#include "platform/web/IWHttpServer.h"
#include "platform/web/IWServer.h"
#include "testenv/HttpClient.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/app/TestForms.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBigFileBytes = 1u << 20;

// A raw connection from a given source address.
class RawSocket {
public:
    RawSocket(const std::string& source, int port, int receiveBuffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in src{};
        src.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &src.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
            Fail();
            return;
        }
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
            Fail();
            return;
        }
        // A test never waits for ever.
        timeval tv{30, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawSocket() {
        if (fd_ >= 0) close(fd_);
    }
    RawSocket(RawSocket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    RawSocket& operator=(RawSocket&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    bool Ok() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    bool Send(std::string_view s) {
        return fd_ >= 0 && write(fd_, s.data(), s.size()) == static_cast<ssize_t>(s.size());
    }
    // Reads until `marker` arrived or the peer closed; answers what came.
    std::string ReadUntil(std::string_view marker) {
        std::string got;
        char buf[4096];
        while (got.find(marker) == std::string::npos) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    // True when the server closed the connection without a reply.
    bool ClosedByPeer() {
        char c;
        return read(fd_, &c, 1) == 0;
    }
    // Reads until the peer closes; answers the bytes that came.
    std::size_t Drain() {
        std::size_t total = 0;
        char buf[65536];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return total;
            total += static_cast<std::size_t>(n);
        }
    }
    // A small receive buffer, set before connecting, so that little of a
    // reply waits in this end's kernel.
    static RawSocket Stingy(const std::string& source, int port) { return RawSocket(source, port, 4096); }

private:
    void Fail() {
        close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

class ServerLimits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both ends of every test connection live in this process.
        if (rlimit rl{}; getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
            rl.rlim_cur = rl.rlim_max;
            setrlimit(RLIMIT_NOFILE, &rl);
        }
    }
    void SetUp() override {
        TIWAppForm::SetAsMainForm<test::TTestForm>();
        char tmpl[] = "/tmp/qor-limits-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        files_ = tmpl;
        big_.resize(kBigFileBytes);
        for (std::size_t i = 0; i < big_.size(); ++i) big_[i] = static_cast<char>(i * 7 + i / 251);
        std::ofstream(files_ / "big.bin", std::ios::binary) << big_;
        server_ = std::make_unique<TIWServer>(controller_);
        server_->SetFilesDir(files_.string());
        server_->SetClock(clock_.Function());
    }
    void Start() { port_ = server_->Start("127.0.0.1", 0); }
    void TearDown() override {
        server_.reset();
        if (tempDirSet_) {
            if (savedTempDir_)
                setenv("TMPDIR", savedTempDir_->c_str(), 1);
            else
                unsetenv("TMPDIR");
        }
        fs::remove_all(files_);
    }
    // A temporary folder of this test's own for the server, so that servers
    // other tests start meanwhile on this machine never clean up the folders
    // this test lays out. Set before Start, given back once the server is gone.
    fs::path OwnTempDir() {
        const fs::path dir = files_ / "tmp";
        fs::create_directories(dir);
        if (const char* v = std::getenv("TMPDIR")) savedTempDir_ = v;
        setenv("TMPDIR", dir.c_str(), 1);
        tempDirSet_ = true;
        return dir;
    }
    std::optional<std::string> savedTempDir_;
    bool tempDirSet_ = false;
    test::HttpClient Client(const std::string& source = {}) {
        test::HttpClient c("127.0.0.1", port_);
        if (!source.empty()) c.SetSourceAddress(source);
        return c;
    }
    // A new session's URL from that address, with its first page loaded.
    std::string Session(test::HttpClient& c) {
        auto r = c.Get("/");
        EXPECT_TRUE(r);
        EXPECT_EQ(r->status, 302);
        const std::string url = r->get_header_value("Location");
        EXPECT_EQ(c.Get(url)->status, 200);
        return url;
    }
    // Whether the session still lives: a path it does not have shows
    // nothing of its page, and an ended session's says so.
    static bool Alive(test::HttpClient& c, const std::string& session) {
        auto r = c.Get(session + "nothing");
        return r && r->body.find("This session has expired") == std::string::npos;
    }
    static constexpr const char* kForm = "application/x-www-form-urlencoded";
    static std::string Form(const std::vector<TIWField>& fields) {
        std::string s;
        for (const auto& [k, v] : fields) s += (s.empty() ? "" : "&") + URLEncode(k) + "=" + URLEncode(v);
        return s;
    }
    static std::size_t ResidentBytes() {
        std::ifstream in("/proc/self/statm");
        std::size_t size = 0, resident = 0;
        in >> size >> resident;
        return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    }

    TIWServerControllerBase controller_;
    test::FakeClock clock_;
    std::unique_ptr<TIWServer> server_;
    fs::path files_;
    std::string big_;
    int port_ = 0;
};

TEST_F(ServerLimits, IdleAndSlowConnectionsLeaveTheServerAnsweringNewAndExistingVisitors) {
    // Opening a thousand connections takes a while on a loaded machine; the
    // first must not reach their idle time meanwhile.
    controller_.SetKeepAliveTimeout(std::chrono::minutes(10));
    Start();
    auto own = Client();
    const std::string session = Session(own);

    // 1,000 kept-alive connections that made a request and stay silent, and
    // 100 that send their header a little at a time, from 30 addresses.
    std::vector<RawSocket> idle, slow;
    for (int i = 0; i < 1000; ++i) {
        RawSocket s("127.0.1." + std::to_string(i / 50 + 1), port_);
        ASSERT_TRUE(s.Ok()) << i;
        ASSERT_TRUE(s.Send("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_THAT(s.ReadUntil("Not found"), ::testing::HasSubstr("404")) << i;
        idle.push_back(std::move(s));
    }
    for (int i = 0; i < 100; ++i) {
        RawSocket s("127.0.2." + std::to_string(i / 10 + 1), port_);
        ASSERT_TRUE(s.Ok()) << i;
        ASSERT_TRUE(s.Send("GET / HTTP/1.1\r\nHost: x\r\n"));
        slow.push_back(std::move(s));
    }
    for (auto& s : slow) ASSERT_TRUE(s.Send("X-Slow: 1\r\n"));
    // (The server takes connections as its I/O threads get to them.)
    for (int tries = 0; tries < 500 && server_->ConnectionCount() < 1101; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(server_->ConnectionCount(), 1101u);

    // A new visitor gets a session and its page; the existing session's
    // callback answers.
    auto visitor = Client("127.0.0.9");
    const std::string fresh = Session(visitor);
    EXPECT_NE(fresh, session);
    auto reply = own.Post(session + "callback?callback=VALUE1.DoAsyncChange", Form({{"VALUE1", "still here"}}),
                          "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_THAT(reply->body, ::testing::HasSubstr("<value><![CDATA[still here!]]></value>")) << reply->body;
    // The idle connections are still served when they speak again.
    ASSERT_TRUE(idle.front().Send("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_THAT(idle.front().ReadUntil("Not found"), ::testing::HasSubstr("404"));
}

TEST_F(ServerLimits, ConnectionsPerAddressAreCappedOtherAddressesStillServed) {
    controller_.SetMaxConnectionsPerAddress(20);
    Start();
    std::vector<RawSocket> mine;
    for (int i = 0; i < 25; ++i) mine.emplace_back("127.0.3.1", port_);
    // The first 20 are served; the server closes the rest at once.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(mine[i].Send("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_THAT(mine[i].ReadUntil("Not found"), ::testing::HasSubstr("404")) << i;
    }
    for (int i = 20; i < 25; ++i) EXPECT_TRUE(mine[i].ClosedByPeer()) << i;
    auto other = Client("127.0.3.2");
    EXPECT_EQ(other.Get("/nothing")->status, 404);
    // A place freed is a place taken again.
    mine.erase(mine.begin());
    for (int tries = 0; tries < 100 && server_->ConnectionCount() > 20; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RawSocket again("127.0.3.1", port_);
    ASSERT_TRUE(again.Send("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_THAT(again.ReadUntil("Not found"), ::testing::HasSubstr("404"));
}

TEST_F(ServerLimits, RangesGiveOnePartOrTheWholeFileNeverMore) {
    Start();
    auto c = Client();
    struct Case {
        std::string range;
        int status;
        std::size_t start, length;
    };
    const Case cases[] = {
        {"bytes=10-19", 206, 10, 10},
        {"bytes=-5", 206, kBigFileBytes - 5, 5},
        {"bytes=1048570-", 206, kBigFileBytes - 6, 6},
        {"bytes=0-99999999", 206, 0, kBigFileBytes},
        {"bytes=0-0,2-2", 200, 0, kBigFileBytes},
        {"bytes=5-1", 200, 0, kBigFileBytes},
        {"items=0-1", 200, 0, kBigFileBytes},
        {"bytes=2000000-", 416, 0, 0},
    };
    for (const Case& k : cases) {
        auto r = c.Get("/files/big.bin", {{"Range", k.range}});
        ASSERT_TRUE(r) << k.range;
        EXPECT_EQ(r->status, k.status) << k.range;
        if (k.status == 416) {
            EXPECT_EQ(r->get_header_value("Content-Range"), "bytes */" + std::to_string(kBigFileBytes));
            continue;
        }
        EXPECT_EQ(r->body, big_.substr(k.start, k.length)) << k.range;
        if (k.status == 206) {
            EXPECT_EQ(r->get_header_value("Content-Range"), "bytes " + std::to_string(k.start) + "-" +
                                                                std::to_string(k.start + k.length - 1) + "/" +
                                                                std::to_string(kBigFileBytes));
        }
    }
    // Internal files take one range too.
    auto js = c.Get("/js/IWCore.js", {{"Range", "bytes=0-1"}});
    EXPECT_EQ(js->status, 206);
    EXPECT_EQ(js->body, "//");

    // Eight clients at once asking for the whole file a thousand times each
    // (a gigabyte if ranges were served): every reply is the file once, and
    // memory stays far below what those answers would take (the bound
    // leaves room for the sanitizer's quarantine of freed memory).
    std::string many = "bytes=";
    for (int i = 0; i < 1000; ++i) many += "0-" + std::to_string(kBigFileBytes - 1) + ",";
    many.pop_back();
    const std::size_t before = ResidentBytes();
    std::vector<std::future<std::size_t>> replies;
    for (int i = 0; i < 8; ++i)
        replies.push_back(std::async(std::launch::async, [&] {
            auto client = Client();
            std::size_t total = 0;
            for (int k = 0; k < 4; ++k) {
                auto r = client.Get("/files/big.bin", {{"Range", many}});
                total += r && r->status == 200 ? r->body.size() : 0;
            }
            return total;
        }));
    for (auto& f : replies) EXPECT_EQ(f.get(), 4 * kBigFileBytes);
    EXPECT_LT(ResidentBytes(), before + (256u << 20));
}

TEST_F(ServerLimits, SessionsPerAddressAreCappedAndUnusedOnesEndSoon) {
    controller_.SetMaxSessionsPerAddress(3);
    Start();
    auto a = Client("127.0.4.1");
    const std::string used = Session(a), unused = Session(a), third = Session(a);
    // The fourth from that address is refused with a time to come back.
    auto refused = a.Get("/");
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(refused->get_header_value("Retry-After"), std::to_string(kRetryAfterSeconds));
    EXPECT_THAT(refused->body, ::testing::HasSubstr("id=\"IW_BUSY\""));
    EXPECT_EQ(server_->SessionCount(), 3u);
    // Another address still gets one.
    auto b = Client("127.0.4.2");
    const std::string other = Session(b);
    EXPECT_EQ(server_->SessionCount(), 4u);

    // A session that served more than its first page keeps the full time-out;
    // the others end after a short idle time.
    ASSERT_EQ(a.Post(used + "callback?callback=VALUE1.DoAsyncChange", "", "application/x-www-form-urlencoded")->status,
              200);
    clock_.Advance(kFirstPageTimeout - std::chrono::seconds(1));
    server_->CheckSessionTimeouts();
    EXPECT_EQ(server_->SessionCount(), 4u);
    clock_.Advance(std::chrono::seconds(2));
    server_->CheckSessionTimeouts();
    EXPECT_EQ(server_->SessionCount(), 1u);
    EXPECT_EQ(a.Get(used)->status, 200);
    EXPECT_EQ(a.Get(unused)->status, 404);
    // Places freed: the address gets sessions again.
    EXPECT_EQ(a.Get("/")->status, 302);
}

TEST_F(ServerLimits, CallbacksOnlyByPostAndEveryReplyForbidsFraming) {
    Start();
    auto c = Client();
    const std::string s = Session(c);
    auto byGet = c.Get(s + "callback?callback=VALUE1.DoAsyncChange");
    EXPECT_EQ(byGet->status, 405);
    EXPECT_EQ(byGet->get_header_value("Allow"), "POST");
    EXPECT_THAT(c.Get(s)->body, ::testing::HasSubstr(">start</SPAN>"));

    const std::vector<std::string> paths = {
        "/", s, "/js/IWCore.js", "/files/big.bin", "/nothing", s + "callback", "/ffffffffffffffffffffffffffffffff/"};
    for (const std::string& path : paths) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->get_header_value("X-Frame-Options"), "SAMEORIGIN") << path;
        EXPECT_EQ(r->get_header_value("Content-Security-Policy"), "frame-ancestors 'self'") << path;
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << path;
        EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer") << path;
    }
}

TEST_F(ServerLimits, PagesThatBlockLeaveOtherSessionsServed) {
    // More blocked requests than the server keeps threads for I/O: it adds
    // threads (up to its pool) while they wait.
    TIWAppForm::SetAsMainForm<test::TBlockForm>();
    test::TBlock::Get().Rearm();
    const int blocked = static_cast<int>(std::min(std::max(1u, std::thread::hardware_concurrency()) + 2, 24u));
    controller_.SetThreadPoolSize(32);
    Start();
    std::vector<std::string> sessions;
    std::vector<test::HttpClient> clients;
    // Each from its own address: one address is served a few at a time.
    for (int i = 0; i < blocked + 1; ++i) {
        clients.push_back(Client("127.0.5." + std::to_string(i + 1)));
        sessions.push_back(Session(clients.back()));
    }
    std::vector<std::future<int>> held;
    for (int i = 0; i < blocked; ++i)
        held.push_back(std::async(std::launch::async, [&, i] {
            auto r = clients[i].Post(sessions[i] + "callback?callback=BLOCK1.DoAsyncHold", "",
                                     "application/x-www-form-urlencoded");
            return r ? r->status : 0;
        }));
    const bool allHeld = test::TBlock::Get().WaitHeld(blocked);
    EXPECT_TRUE(allHeld);
    // Another session, a new visitor and a static file still answer.
    auto other = clients[blocked].Get(sessions[blocked]);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    auto fresh = Client();
    EXPECT_EQ(fresh.Get("/")->status, 302);
    EXPECT_EQ(fresh.Get("/js/IWCore.js")->status, 200);
    test::TBlock::Get().Release();
    for (auto& f : held) EXPECT_EQ(f.get(), 200);
}

TEST_F(ServerLimits, OneAddressIsServedAFewRequestsAtATimeOthersAtOnce) {
    TIWAppForm::SetAsMainForm<test::TBlockForm>();
    test::TBlock::Get().Rearm();
    controller_.SetMaxRendersPerAddress(2);
    // One thread is always left to other addresses.
    const int places = std::min(2, std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1));
    constexpr int kRequests = 5;
    Start();
    std::vector<test::HttpClient> clients;
    std::vector<std::string> sessions;
    for (int i = 0; i < kRequests; ++i) {
        clients.push_back(Client("127.0.6.1"));
        sessions.push_back(Session(clients.back()));
    }
    std::vector<std::future<int>> held;
    for (int i = 0; i < kRequests; ++i)
        held.push_back(std::async(std::launch::async, [&, i] {
            auto r = clients[i].Post(sessions[i] + "callback?callback=BLOCK1.DoAsyncHold", "",
                                     "application/x-www-form-urlencoded");
            return r ? r->status : 0;
        }));
    EXPECT_TRUE(test::TBlock::Get().WaitHeld(places));
    // Another address is served at once, a new visitor too.
    auto other = Client("127.0.6.2");
    const std::string page = Session(other);
    EXPECT_EQ(other.Get(page)->status, 200);
    {
        std::lock_guard lock(test::TBlock::Get().mutex);
        EXPECT_EQ(test::TBlock::Get().held, places);
    }
    // The rest of the first address's requests follow in turn.
    test::TBlock::Get().Release();
    for (auto& f : held) EXPECT_EQ(f.get(), 200);
}

TEST_F(ServerLimits, ASubmitRedirectsAndThePageAfterItShowsWhatTheSubmitLeft) {
    Start();
    auto c = Client();
    const std::string s = Session(c);
    auto post = [&](const std::string& action, const std::string& param) {
        return c.Post(s, Form({{"IW_Action", action}, {"IW_ActionParam", param}}), "application/x-www-form-urlencoded");
    };
    struct Case {
        std::string action, param, once;
    };
    const Case cases[] = {
        {"BOOM", "", "IWShowError(\"Boom in submit\");"},
        {"VALUE1", "script", "window.submitScript = 1;"},
    };
    for (const Case& k : cases) {
        auto r = post(k.action, k.param);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 303) << k.action;
        // The address names the notes the submit left for its tab.
        const std::string to = r->get_header_value("Location");
        EXPECT_EQ(to.rfind(s + "?IW_Notes=", 0), 0u) << to;
        EXPECT_TRUE(r->body.empty());
        // Shown by the page that follows, and by no later one, nor by
        // another tab's.
        EXPECT_THAT(c.Get(s)->body, ::testing::Not(::testing::HasSubstr(k.once))) << k.action;
        EXPECT_THAT(c.Get(to)->body, ::testing::HasSubstr(k.once)) << k.action;
        EXPECT_THAT(c.Get(to)->body, ::testing::Not(::testing::HasSubstr(k.once))) << k.action;
    }
    // A submit answered by a file answers with the file.
    auto file = post("VALUE1", "download");
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, "report of start");
    EXPECT_THAT(file->get_header_value("Content-Disposition"), ::testing::HasSubstr("report.txt"));
}

TEST_F(ServerLimits, MultipartSubmitCarriesFieldsAndFiles) {
    Start();
    auto c = Client();
    const std::string s = Session(c);
    const std::string state = test::HttpClient::PageStateOf(s);
    const std::string boundary = "----qorBoundary7MA4YWxk";
    const std::string body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"IW_PageState\"\r\n\r\n" + state + "\r\n--" +
        boundary + "\r\nContent-Disposition: form-data; name=\"VALUE1\"\r\n\r\ntyped <b>\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"IW_Action\"\r\n\r\nVALUE1\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"IW_ActionParam\"\r\n\r\nup\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"VALUE1_FILE\"; filename=\"C:\\\\dir\\\\a.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\nline\r\n\r\n--" +
        boundary + "--\r\n";
    auto r = c.Post(s, body, "multipart/form-data; boundary=" + boundary);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 303);
    const std::string page = c.Get(s)->body;
    EXPECT_THAT(page, ::testing::HasSubstr(">typed &lt;b&gt;</SPAN>"));
    EXPECT_THAT(page, ::testing::HasSubstr(">up file a.txt 6 text/plain</SPAN>"));
    // A malformed body is refused and changes nothing.
    EXPECT_EQ(c.Post(s, "--" + boundary + "\r\nno headers", "multipart/form-data; boundary=" + boundary)->status, 400);
    EXPECT_EQ(c.Post(s, body, "multipart/form-data")->status, 400);
    EXPECT_THAT(c.Get(s)->body, ::testing::HasSubstr(">typed &lt;b&gt;</SPAN>"));
}

TEST_F(ServerLimits, APageLargerThanTheCapIsAnErrorAndTheSessionGoesOn) {
    controller_.SetMaxPageBytes(2000);
    Start();
    auto c = Client();
    auto first = c.Get("/");
    const std::string s = first->get_header_value("Location");
    auto page = c.Get(s);
    EXPECT_EQ(page->status, 500);
    EXPECT_THAT(page->body, ::testing::HasSubstr("The page is too large to send"));
    EXPECT_LT(page->body.size(), 2000u);
    auto reply = c.Post(s + "callback?callback=VALUE1.DoAsyncChange", "", "application/x-www-form-urlencoded");
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(test::ParsesAsXML(reply->body)) << reply->body;
}

TEST_F(ServerLimits, AStoredValueWithScriptMarkupLeavesThePageScriptsWhole) {
    Start();
    auto c = Client();
    const std::string s = Session(c);
    c.Post(s, Form({{"VALUE1", "<!--<script>x</script>"}}), "application/x-www-form-urlencoded");
    const std::string page = c.Get(s)->body;
    // Inside scripts the value is written without its "<".
    EXPECT_THAT(page, ::testing::HasSubstr("window.VALUE1Value = \"\\u003C!--\\u003Cscript>x\\u003C/script>\";"));
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<!--<script>")));
}

// Polls until the condition holds; false after 30 s.
template <class F>
bool Eventually(F&& condition) {
    for (int tries = 0; tries < 3000; ++tries) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

TEST_F(ServerLimits, APageWhoseTeardownFailsIsFreedAndTheServerGoesOn) {
    TIWAppForm::SetAsMainForm<test::TFailingTeardownForm>();
    Start();
    auto& destroyed = test::TFailingTeardownForm::Destroyed();
    destroyed = 0;
    // A page change frees the failing page: the next page shows.
    auto a = Client("127.0.9.1");
    const std::string moved = Session(a);
    auto submit =
        a.Post(moved, Form({{"IW_Action", "LEAVE1"}, {"IW_ActionParam", ""}}), "application/x-www-form-urlencoded");
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->status, 303);
    auto next = a.Get(moved);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_THAT(next->body, ::testing::HasSubstr("Framework test"));
    EXPECT_EQ(destroyed, 1);
    // The time-out and the server's stop end sessions that hold one: each
    // teardown runs, and the server goes on serving.
    auto b = Client("127.0.9.2");
    const std::string left = Session(b);
    Session(b);
    clock_.Advance(kFirstPageTimeout + std::chrono::seconds(1));
    server_->CheckSessionTimeouts();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(server_->SessionCount(), 1u);
    EXPECT_EQ(b.Get(left)->status, 404);
    auto c = Client("127.0.9.3");
    Session(c);
    EXPECT_EQ(a.Get(moved)->status, 200);
    server_->Stop();
    EXPECT_EQ(destroyed, 4);
}

// A stop with many sessions ends each of them (its pages' teardown runs),
// moves the cache folder away at once and has it removed after.
TEST_F(ServerLimits, AStopWithManySessionsEndsEachAndTheCacheFolderGoes) {
    TIWAppForm::SetAsMainForm<test::TFailingTeardownForm>();
    auto& destroyed = test::TFailingTeardownForm::Destroyed();
    destroyed = 0;
    const fs::path tmp = OwnTempDir();
    Start();
    constexpr int kSessions = 300, kPerAddress = 50;
    for (int i = 0; i < kSessions; i += kPerAddress) {
        auto c = Client("127.0.42." + std::to_string(i / kPerAddress + 1));
        for (int k = 0; k < kPerAddress; ++k) Session(c);
    }
    ASSERT_EQ(server_->SessionCount(), static_cast<std::size_t>(kSessions));
    const auto folders = [&tmp] {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(tmp))
            if (e.path().filename().string().rfind("qor-cache-", 0) == 0) r.push_back(e.path());
        return r;
    };
    ASSERT_EQ(folders().size(), 1u);
    const fs::path root = folders()[0];
    std::ofstream(root / "_server" / "picture.png") << "picture";
    server_->Stop();
    EXPECT_EQ(destroyed, kSessions);
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(Eventually([&] { return folders().empty(); }));
}

TEST_F(ServerLimits, AFullSessionTableTakesFirstPagesOldestFirstBeforeSessionsThatEarnedTheirPlace) {
    controller_.SetMaxSessions(7);
    Start();
    const auto click = [](test::HttpClient& c, const std::string& session) {
        auto r = c.Post(session + "callback?callback=VALUE1.DoAsyncChange", "", kForm);
        return r && r->status == 200;
    };
    // At 0 s: two first pages, one drawn twice in the same second, and
    // three sessions that earn their place by a click 2 s later.
    auto a = Client("127.0.10.1");
    const std::string first1 = Session(a), first2 = Session(a), twice = Session(a);
    ASSERT_EQ(a.Get(twice)->status, 200);
    const std::string idle = Session(a), used1 = Session(a), used2 = Session(a);
    clock_.Advance(kEarnedUse);
    for (const std::string* s : {&idle, &used1, &used2}) ASSERT_TRUE(click(a, *s));
    // At 28 s a first page comes and two of them click again.
    clock_.Advance(std::chrono::seconds(26));
    const std::string young = Session(a);
    ASSERT_TRUE(click(a, used1));
    ASSERT_TRUE(click(a, used2));
    // At 33 s newcomers take the first pages past their grace, oldest
    // first, then the session idle 31 s, then the first page of 5 s.
    clock_.Advance(std::chrono::seconds(5));
    auto d = Client("127.0.13.1");
    std::vector<std::string> newcomers;
    for (const std::string* gone : {&first1, &first2, &twice, &idle, &young}) {
        newcomers.push_back(Session(d));
        EXPECT_FALSE(Alive(a, *gone));
    }
    // Then the newcomers' first pages, oldest first: sessions used within
    // the last seconds stay.
    Session(d);
    EXPECT_FALSE(Alive(d, newcomers[0]));
    for (const std::string& kept : {used1, used2}) EXPECT_TRUE(Alive(a, kept));
    for (std::size_t i = 1; i < newcomers.size(); ++i) EXPECT_TRUE(Alive(d, newcomers[i])) << i;
    EXPECT_EQ(server_->SessionCount(), 7u);
}

TEST_F(ServerLimits, ANetworkPaysFirstOnlyForSessionsBeyondItsFairShare) {
    // The share never falls below what one address may hold.
    const int share = std::max(static_cast<int>(kMinFairShare), controller_.MaxSessionsPerAddress());
    const int kBig = share + 4, kOffice = 5, kOthers = 3;
    controller_.SetMaxSessions(1 + kBig + kOffice + kOthers);
    Start();
    // The oldest first page, then a network of kBig first pages (two
    // addresses), first pages of another network, and an office of five
    // that clicks.
    auto lone = Client("127.0.18.1");
    const std::string oldest = Session(lone);
    clock_.Advance(std::chrono::seconds(1));
    auto big = Client("127.0.17.1"), big2 = Client("127.0.17.2"), others = Client("127.0.20.1");
    std::vector<std::string> bigSessions;
    for (int i = 0; i < kBig; ++i) bigSessions.push_back(Session(i % 2 ? big2 : big));
    for (int i = 0; i < kOthers; ++i) Session(others);
    std::vector<test::HttpClient> office;
    std::vector<std::string> desks;
    for (int i = 1; i <= kOffice; ++i) {
        office.push_back(Client("127.0.19." + std::to_string(i)));
        desks.push_back(Session(office.back()));
    }
    clock_.Advance(kEarnedUse);
    for (int i = 0; i < kOffice; ++i)
        ASSERT_EQ(office[i].Post(desks[i] + "callback?callback=VALUE1.DoAsyncChange", "", kForm)->status, 200);
    // Past the grace every first page is idle: the big network pays for
    // its sessions beyond the share, its oldest first, before the oldest
    // first page of all.
    clock_.Advance(kFirstPageGrace);
    auto newcomer = Client("127.0.21.1");
    for (int i = 0; i < kBig - share; ++i) {
        Session(newcomer);
        EXPECT_FALSE(Alive(i % 2 ? big2 : big, bigSessions[i])) << i;
        EXPECT_TRUE(Alive(lone, oldest)) << i;
    }
    // Within its share, it stands as any other.
    Session(newcomer);
    EXPECT_FALSE(Alive(lone, oldest));
    EXPECT_TRUE(Alive((kBig - share) % 2 ? big2 : big, bigSessions[kBig - share]));
    for (int i = 0; i < kOffice; ++i) EXPECT_TRUE(Alive(office[i], desks[i])) << i;
}

TEST_F(ServerLimits, OnlyADrawnPageOrAnActionRunCountsAsUse) {
    controller_.SetMaxSessions(4);
    Start();
    auto a = Client("127.0.14.1");
    // In use: a submit that names a control of its page (its redirect not
    // followed), and a page drawn again.
    const std::string submitted = Session(a), reloaded = Session(a);
    // A use earns the place only some seconds after the first page.
    clock_.Advance(kEarnedUse);
    ASSERT_EQ(a.Post(submitted, Form({{"IW_Action", "CLICK1"}, {"IW_ActionParam", ""}}), kForm)->status, 303);
    ASSERT_EQ(a.Get(reloaded)->status, 200);
    // Unknown sub-paths, callbacks the page never offered, posts naming no
    // action or one the page does not have draw nothing of the session's
    // page: such sessions still count as first-page ones.
    std::vector<std::string> padded;
    for (int i = 0; i < 2; ++i) {
        padded.push_back(Session(a));
        clock_.Advance(kEarnedUse);
        for (const char* sub : {"x", "y/z", "x"}) ASSERT_EQ(a.Get(padded.back() + sub)->status, 404) << sub;
        ASSERT_EQ(a.Post(padded.back() + "callback?callback=NOPE.DoNothing", "", kForm)->status, 200);
        for (const std::string& body : {std::string(), Form({{"IW_Action", "NOPE"}}), Form({{"VALUE1", "x"}})})
            ASSERT_EQ(a.Post(padded.back(), body, kForm)->status, 303) << body;
    }
    // Past their grace they make room, oldest first, before those in use.
    clock_.Advance(kFirstPageGrace);
    auto b = Client("127.0.16.1");
    for (const std::string& gone : padded) {
        Session(b);
        EXPECT_FALSE(Alive(a, gone));
    }
    EXPECT_TRUE(Alive(a, submitted));
    EXPECT_TRUE(Alive(a, reloaded));
    EXPECT_EQ(server_->SessionCount(), 4u);
}

// 20 networks fill the session table with sessions that each made two
// empty posts to their page (nothing drawn, nothing run), as 20,000
// sessions of 20 /24 networks fill the real one: a user who clicked before
// the flood keeps its session, and newcomers of another network, a second
// apart, each click three seconds after their first page and are served.
// The table holds 20 × 55 here, each network 55 (past the share that one
// address's cap makes the least), with the same rules
// (QOR_FLOOD_SESSIONS_PER_NETWORK=1000 runs it at full size).
TEST_F(ServerLimits, ASessionFloodMakesRoomForNewcomersAndLeavesUsersTheirSessions) {
    constexpr int kNetworks = 20, kNewcomers = 10, kPerAddress = 50;
    const char* perNetworkSetting = std::getenv("QOR_FLOOD_SESSIONS_PER_NETWORK");
    const int perNetwork = perNetworkSetting ? std::max(1, std::atoi(perNetworkSetting)) : 55;
    controller_.SetMaxSessions(kNetworks * perNetwork);
    controller_.SetMaxSessionsPerNetwork(perNetwork);
    controller_.SetMaxSessionsPerAddress(kPerAddress);
    Start();
    auto user = Client("127.0.200.1");
    const std::string mine = Session(user);
    ASSERT_EQ(user.Post(mine + "callback?callback=VALUE1.DoAsyncChange", "", kForm)->status, 200);

    std::vector<std::future<int>> flood;
    for (int n = 0; n < kNetworks; ++n)
        flood.push_back(std::async(std::launch::async, [this, n, perNetwork] {
            std::vector<test::HttpClient> addresses;
            int made = 0;
            for (int i = 0; i < perNetwork; ++i) {
                if (i % kPerAddress == 0)
                    addresses.push_back(
                        Client("127.1." + std::to_string(n + 1) + "." + std::to_string(i / kPerAddress + 1)));
                test::HttpClient& c = addresses.back();
                auto r = c.Get("/");
                if (!r || r->status != 302) continue;
                const std::string s = r->get_header_value("Location");
                auto first = c.Post(s, "", kForm), second = c.Post(s, "", kForm);
                made += first && first->status == 303 && second && second->status == 303;
            }
            return made;
        }));
    int made = 0;
    for (auto& f : flood) made += f.get();
    EXPECT_GE(made, kNetworks * perNetwork - kNetworks);
    ASSERT_EQ(server_->SessionCount(), static_cast<std::size_t>(kNetworks * perNetwork));

    std::vector<test::HttpClient> newcomers;
    std::vector<std::string> sessions;
    for (int second = 1; second <= kNewcomers + 3; ++second) {
        clock_.Advance(std::chrono::seconds(1));
        if (second <= kNewcomers) {
            newcomers.push_back(Client("127.0.201." + std::to_string(second)));
            sessions.push_back(Session(newcomers.back()));
        }
        if (second > 3) {
            const auto k = static_cast<std::size_t>(second - 4);
            auto click = newcomers[k].Post(sessions[k] + "callback?callback=VALUE1.DoAsyncChange", "", kForm);
            ASSERT_TRUE(click) << k;
            EXPECT_EQ(click->status, 200) << k;
            EXPECT_THAT(click->body, ::testing::HasSubstr("VALUE1_TEXT")) << k;
        }
    }
    // The user has idled 30 s since its click.
    clock_.Advance(std::chrono::seconds(30 - kNewcomers - 3));
    server_->CheckSessionTimeouts();
    auto click = user.Post(mine + "callback?callback=VALUE1.DoAsyncChange", "", kForm);
    ASSERT_TRUE(click);
    EXPECT_EQ(click->status, 200);
    EXPECT_THAT(click->body, ::testing::HasSubstr("VALUE1_TEXT"));
    EXPECT_EQ(server_->SessionCount(), static_cast<std::size_t>(kNetworks * perNetwork));
}

// A flood spread over as many networks as the table holds sessions, one
// session each, every one drawn twice (so in use) and drawn again a step
// later, arriving over two minutes and more (10% past the table, then on
// while newcomers come): an office of five behind one /24, clicking every
// 5 s since before the flood, keeps every session, though its network holds
// the most; so do newcomers of one /24 arriving 2 s apart, at their first
// and their second click. Sessions not used for a minute pay first. The
// table holds 1,000 here (QOR_SPREAD_NETWORKS=20000 runs it at full size).
TEST_F(ServerLimits, AFloodSpreadOverManyNetworksLeavesAnOfficeAndNewcomersTheirSessions) {
    const char* setting = std::getenv("QOR_SPREAD_NETWORKS");
    const int networks = setting ? std::max(40, std::atoi(setting)) : 1000;
    constexpr int kOffice = 5, kNewcomers = 10, kThreads = 8;
    controller_.SetMaxSessions(networks);
    Start();
    const auto click = [&](test::HttpClient& c, const std::string& session) {
        auto r = c.Post(session + "callback?callback=VALUE1.DoAsyncChange", "", kForm);
        return r && r->status == 200 && r->body.find("VALUE1_TEXT") != std::string::npos;
    };
    std::vector<test::HttpClient> office;
    std::vector<std::string> desks;
    for (int i = 1; i <= kOffice; ++i) {
        office.push_back(Client("127.0.210." + std::to_string(i)));
        desks.push_back(Session(office.back()));
        ASSERT_TRUE(click(office.back(), desks.back())) << i;
    }
    int officeLost = 0;
    const auto officeClicks = [&] {
        for (int i = 0; i < kOffice; ++i) officeLost += !click(office[i], desks[i]);
    };
    // Flood sessions from 127.64.0.1 on, one /24 each; a step draws its new
    // sessions twice and the previous step's once more.
    std::vector<std::string> flood;
    int nextFlood = 0, refreshed = 0, floodFailed = 0;
    const auto floodStep = [&](int count) {
        const int first = nextFlood;
        nextFlood += count;
        flood.resize(static_cast<std::size_t>(nextFlood));
        const int refreshFrom = refreshed;
        refreshed = first;
        std::vector<std::future<int>> parts;
        for (int t = 0; t < kThreads; ++t)
            parts.push_back(std::async(std::launch::async, [&, t] {
                int failed = 0;
                for (int i = refreshFrom + t; i < first; i += kThreads) {
                    if (flood[i].empty()) continue;
                    auto c = Client("127." + std::to_string(64 + i / 256) + "." + std::to_string(i % 256) + ".1");
                    c.Get(flood[i]);
                }
                for (int i = first + t; i < first + count; i += kThreads) {
                    auto c = Client("127." + std::to_string(64 + i / 256) + "." + std::to_string(i % 256) + ".1");
                    auto r = c.Get("/");
                    if (!r || r->status != 302) {
                        ++failed;
                        continue;
                    }
                    flood[i] = r->get_header_value("Location");
                    auto one = c.Get(flood[i]), two = c.Get(flood[i]);
                    failed += !(one && one->status == 200 && two && two->status == 200);
                }
                return failed;
            }));
        for (auto& f : parts) floodFailed += f.get();
    };
    constexpr int kSteps = 22;
    for (int step = 0; step < kSteps; ++step) {
        clock_.Advance(std::chrono::seconds(5));
        floodStep(networks / 20);
        officeClicks();
    }
    EXPECT_EQ(floodFailed, 0);
    EXPECT_EQ(server_->SessionCount(), static_cast<std::size_t>(networks));
    // Newcomers of one /24, 2 s apart, each clicking 4 s and 8 s after its
    // first page, while the flood goes on and the office clicks.
    std::vector<test::HttpClient> newcomers;
    std::vector<std::string> sessions;
    int newcomerLost = 0;
    for (int tick = 1; tick <= kNewcomers + 4; ++tick) {
        clock_.Advance(std::chrono::seconds(2));
        floodStep(networks / 40);
        if (tick <= kNewcomers) {
            newcomers.push_back(Client("127.0.211." + std::to_string(tick)));
            sessions.push_back(Session(newcomers.back()));
        }
        for (const int after : {2, 4}) {
            const int k = tick - after - 1;
            if (k >= 0 && k < kNewcomers) newcomerLost += !click(newcomers[k], sessions[k]);
        }
        if (tick % 5 == 0) officeClicks();
    }
    officeClicks();
    EXPECT_EQ(floodFailed, 0);
    EXPECT_EQ(officeLost, 0);
    EXPECT_EQ(newcomerLost, 0);
    EXPECT_EQ(server_->SessionCount(), static_cast<std::size_t>(networks));
}

// The users a flood of cheap sessions must leave their sessions: an office
// of five in one /24 clicking every 5 s, lone users clicking every 5, 10,
// 20 and 45 s, each from 3 s after its first page, and newcomers of one
// /24, 2 s apart, clicking 3 s and 8 s after theirs; and, when asked, quick
// users, who click 1 s after their first page (too soon to earn their
// place by it), then every 15 s or 45 s. The test moves the clock a second
// at a time and calls Second after each step of its flood.
class TActiveUsers {
public:
    using MakeClient = std::function<test::HttpClient(const std::string&)>;
    using MakeSession = std::function<std::string(test::HttpClient&)>;
    static constexpr int kOffice = 5, kNewcomers = 10, kFirstClick = 3, kSecondClick = 8;
    static constexpr int kLoneEvery[] = {5, 10, 20, 45};
    static constexpr int kQuick = 6, kQuickClick = 1;

    TActiveUsers(MakeClient client, MakeSession session) : client_(std::move(client)), session_(std::move(session)) {}
    // Every user's first page, at second 0.
    void Arrive() {
        for (int i = 1; i <= kOffice; ++i) Add("127.0.220." + std::to_string(i), 5);
        for (std::size_t i = 0; i < std::size(kLoneEvery); ++i)
            Add("127.0.221." + std::to_string(i + 1), kLoneEvery[i]);
    }
    // Quick users' first pages, now (second `t`): kQuick clicking every
    // 15 s, one every 45 s.
    void ArriveQuick(int t) {
        for (int i = 1; i <= kQuick + 1; ++i) {
            Add("127.0.223." + std::to_string(i), i <= kQuick ? 15 : 45, kQuickClick);
            users_.back().since = t;
        }
    }
    void NewcomersFrom(int second) { newcomersFrom_ = second; }
    // The clicks and arrivals due at this second.
    void Second(int t) {
        for (TUser& u : users_)
            if (u.every > 0 && !u.lost && t >= u.since + u.first && (t - u.since - u.first) % u.every == 0) Click(u);
        if (newcomersFrom_ < 0) return;
        const int k = t - newcomersFrom_;
        if (k >= 0 && k % 2 == 0 && k / 2 < kNewcomers) {
            Add("127.0.222." + std::to_string(k / 2 + 1), 0);
            users_.back().since = t;
        }
        for (TUser& u : users_)
            if (u.every == 0 && !u.lost && (t == u.since + kFirstClick || t == u.since + kSecondClick)) Click(u);
    }
    // Sessions lost by the office, by lone users clicking every `every`
    // seconds, and by newcomers.
    int OfficeLost() const { return Lost(5, kOffice); }
    int LoneLost(int every) const {
        int n = 0;
        for (std::size_t i = kOffice; i < kOffice + std::size(kLoneEvery); ++i)
            n += users_[i].every == every && users_[i].lost;
        return n;
    }
    // Quick users lost, and those that clicked at all.
    int QuickLost() const {
        int n = 0;
        for (const TUser& u : users_) n += u.first == kQuickClick && u.lost;
        return n;
    }
    int QuickClicks() const {
        int n = 0;
        for (const TUser& u : users_) n += u.first == kQuickClick ? u.clicks : 0;
        return n;
    }
    int NewcomersLost() const { return Lost(0, users_.size()); }
    int Newcomers() const {
        return static_cast<int>(
            std::count_if(users_.begin(), users_.end(), [](const TUser& u) { return u.every == 0; }));
    }

private:
    struct TUser {
        test::HttpClient client;
        std::string session;
        int every = 0, since = 0, first = kFirstClick, clicks = 0;
        bool lost = false;
    };
    void Add(const std::string& address, int every, int first = kFirstClick) {
        test::HttpClient c = client_(address);
        std::string s = session_(c);
        users_.push_back({std::move(c), std::move(s), every, 0, first, 0, false});
    }
    static void Click(TUser& u) {
        auto r = u.client.Post(u.session + "callback?callback=VALUE1.DoAsyncChange", "",
                               "application/x-www-form-urlencoded");
        u.lost = !(r && r->status == 200 && r->body.find("VALUE1_TEXT") != std::string::npos);
        u.clicks += !u.lost;
    }
    int Lost(int every, std::size_t upTo) const {
        int n = 0;
        for (std::size_t i = 0; i < upTo; ++i) n += users_[i].every == every && users_[i].lost;
        return n;
    }
    MakeClient client_;
    MakeSession session_;
    std::vector<TUser> users_;
    int newcomersFrom_ = -1;
};

// The floods below fill a table of 1,000 sessions (QOR_FLOOD_NETWORKS=20000
// runs them at full size) from one-session /24 networks, as fast as the
// clients go; the clock moves only between their steps.
class ServerFloods : public ServerLimits {
protected:
    void SetUp() override {
        ServerLimits::SetUp();
        const char* setting = std::getenv("QOR_FLOOD_NETWORKS");
        networks_ = setting ? std::max(100, std::atoi(setting)) : 1000;
        controller_.SetMaxSessions(networks_);
        Start();
        users_ = std::make_unique<TActiveUsers>([this](const std::string& a) { return Client(a); },
                                                [this](test::HttpClient& c) { return Session(c); });
        users_->Arrive();
    }
    // One /24 per session, from 127.<block>.0.1 on.
    static std::string FloodAddress(int block, int i) {
        return "127." + std::to_string(block + i / 256) + "." + std::to_string(i % 256) + ".1";
    }
    // Runs `each` for 0..count-1 on up to 8 threads; answers how many
    // failed.
    static int Parallel(int count, const std::function<bool(int)>& each) {
        const int threads = std::min(8, count);
        std::vector<std::future<int>> parts;
        for (int t = 0; t < threads; ++t)
            parts.push_back(std::async(std::launch::async, [&, t] {
                int failed = 0;
                for (int i = t; i < count; i += threads) failed += !each(i);
                return failed;
            }));
        int failed = 0;
        for (auto& f : parts) failed += f.get();
        return failed;
    }
    // The next `count` bare first pages of the churn, each network in turn;
    // answers how many failed.
    int ChurnStep(int count) {
        const int failed = Parallel(count, [&](int i) {
            auto c = Client(FloodAddress(160, (churned_ + i) % networks_));
            auto r = c.Get("/");
            return r && r->status == 302;
        });
        churned_ += count;
        return failed;
    }
    int churned_ = 0;
    // Flood session `i`: its first page drawn twice in the same second.
    bool FloodSession(int i) {
        auto c = Client(FloodAddress(64, i));
        auto r = c.Get("/");
        if (!r || r->status != 302) return false;
        flood_[static_cast<std::size_t>(i)] = r->get_header_value("Location");
        auto one = c.Get(flood_[static_cast<std::size_t>(i)]), two = c.Get(flood_[static_cast<std::size_t>(i)]);
        return one && one->status == 200 && two && two->status == 200;
    }
    // The whole table filled within kFillSeconds from second 3 on (once
    // the users clicked first).
    static constexpr int kFillFrom = 3, kFillSeconds = 5;
    void FillStep(int t) {
        if (t < kFillFrom || t >= kFillFrom + kFillSeconds) return;
        flood_.resize(static_cast<std::size_t>(networks_));
        const int per = networks_ / kFillSeconds, from = (t - kFillFrom) * per;
        floodFailed_ += Parallel(per, [&](int i) { return FloodSession(from + i); });
    }
    void ExpectUsersKept(bool newcomers) {
        EXPECT_EQ(users_->OfficeLost(), 0);
        for (const int every : {5, 10, 20}) EXPECT_EQ(users_->LoneLost(every), 0) << every;
        if (newcomers) {
            EXPECT_EQ(users_->Newcomers(), TActiveUsers::kNewcomers);
            EXPECT_EQ(users_->NewcomersLost(), 0);
        }
        EXPECT_EQ(server_->SessionCount(), static_cast<std::size_t>(networks_));
    }
    int networks_ = 0, floodFailed_ = 0;
    std::vector<std::string> flood_;
    std::unique_ptr<TActiveUsers> users_;
};

// The table filled within 5 s by one-session networks, each page drawn
// twice in the same second: the flood pays for the newcomers. An office of
// 40 behind one address comes in meanwhile, 10 desks a second from the
// fill's second second, each clicking 1 s after its first page (too soon to
// earn its place) and every 5 s from then: within its fair share, it keeps
// every desk while the flood's oldest pages make room.
TEST_F(ServerFloods, AFillWithinSecondsLeavesActiveUsersAndNewcomersTheirSessions) {
    constexpr int kDesks = 40, kDesksPerSecond = 10;
    users_->NewcomersFrom(kFillFrom + kFillSeconds + 2);
    test::HttpClient office = Client("127.0.230.1");
    std::vector<std::pair<std::string, int>> desks;
    int officeLost = 0, officeClicks = 0;
    for (int t = 1; t <= 50; ++t) {
        clock_.Advance(std::chrono::seconds(1));
        users_->Second(t);
        FillStep(t);
        for (const auto& [desk, since] : desks) {
            if (t - since < 1 || (t - since - 1) % 5 != 0) continue;
            auto r = office.Post(desk + "callback?callback=VALUE1.DoAsyncChange", "", kForm);
            const bool ok = r && r->status == 200 && r->body.find("VALUE1_TEXT") != std::string::npos;
            officeLost += !ok;
            officeClicks += ok;
        }
        if (t > kFillFrom && static_cast<int>(desks.size()) < kDesks)
            for (int i = 0; i < kDesksPerSecond; ++i) desks.emplace_back(Session(office), t);
    }
    EXPECT_EQ(floodFailed_, 0);
    ExpectUsersKept(true);
    EXPECT_EQ(users_->LoneLost(45), 0);
    EXPECT_EQ(static_cast<int>(desks.size()), kDesks);
    EXPECT_EQ(officeLost, 0);
    EXPECT_GE(officeClicks, kDesks * 9);
}

// The same fill, each page drawn again every 55 s from then on (so in use,
// its last use anywhere within the last 55 s), while 5 newcomers a second
// come and show their first page: those past their grace make room, and
// sessions idle 30 s and more before first pages within it.
TEST_F(ServerFloods, ARefreshedFillWithAChurnOfNewcomersLeavesActiveUsersTheirSessions) {
    constexpr int kRefreshEvery = 55, kChurnPerSecond = 5, kChurnFrom = 10, kSeconds = 100;
    users_->NewcomersFrom(70);
    int churnFailed = 0;
    for (int t = 1; t <= kSeconds; ++t) {
        clock_.Advance(std::chrono::seconds(1));
        users_->Second(t);
        FillStep(t);
        std::vector<std::size_t> refresh;
        if (t >= kFillFrom + kFillSeconds)
            for (auto i = static_cast<std::size_t>((t - kFillFrom - kFillSeconds) % kRefreshEvery); i < flood_.size();
                 i += kRefreshEvery)
                if (!flood_[i].empty()) refresh.push_back(i);
        const int churn = t >= kChurnFrom ? kChurnPerSecond : 0;
        churnFailed += Parallel(static_cast<int>(refresh.size()) + churn, [&](int k) {
            if (k < static_cast<int>(refresh.size())) {
                auto c = Client(FloodAddress(64, static_cast<int>(refresh[k])));
                c.Get(flood_[refresh[k]]);
                return true;
            }
            auto c = Client(FloodAddress(160, churned_ + k - static_cast<int>(refresh.size())));
            return !Session(c).empty();
        });
        churned_ += churn;
    }
    EXPECT_EQ(floodFailed_, 0);
    EXPECT_EQ(churnFailed, 0);
    ExpectUsersKept(true);
    EXPECT_EQ(users_->LoneLost(45), 0);
}

// Bare first pages (a GET of "/" each, its redirect not followed) from many
// /24s at full speed, the table's worth every 3 s: the oldest of them make
// room. (A newcomer's first page may go before its first click.)
TEST_F(ServerFloods, AChurnOfBareFirstPagesLeavesActiveUsersTheirSessions) {
    constexpr int kChurnFrom = 4, kSeconds = 24, kTurnover = 3;
    int churnFailed = 0;
    for (int t = 1; t <= kSeconds; ++t) {
        clock_.Advance(std::chrono::seconds(1));
        users_->Second(t);
        if (t < kChurnFrom) continue;
        churnFailed += ChurnStep(networks_ / kTurnover);
    }
    EXPECT_EQ(churnFailed, 0);
    ExpectUsersKept(false);
}

// Quick users, who clicked once before they could earn their place, under
// a churn of bare first pages from 1 s after that click to 32 s, the
// table's worth every 15 s: the sessions that drew no page make room, and
// every user keeps its session, the one clicking every 45 s too.
TEST_F(ServerFloods, AChurnOfBareFirstPagesLeavesQuickUsersTheirSessions) {
    constexpr int kChurnFrom = 2, kChurnTo = 32, kSeconds = 47, kTurnover = 15;
    users_->ArriveQuick(0);
    int churnFailed = 0;
    for (int t = 1; t <= kSeconds; ++t) {
        clock_.Advance(std::chrono::seconds(1));
        users_->Second(t);
        if (t < kChurnFrom || t > kChurnTo) continue;
        churnFailed += ChurnStep(networks_ / kTurnover);
    }
    EXPECT_EQ(churnFailed, 0);
    // Every quick user clicked at 1, 16, 31 and 46 s, or 1 and 46 s.
    EXPECT_EQ(users_->QuickLost(), 0);
    EXPECT_EQ(users_->QuickClicks(), TActiveUsers::kQuick * 4 + 2);
    EXPECT_EQ(users_->LoneLost(45), 0);
    ExpectUsersKept(false);
}

TEST_F(ServerLimits, SessionsAreCappedPerNetworkAsWellAsPerAddress) {
    const std::pair<const char*, const char*> networks[] = {
        {"127.0.15.1", "127.0.15.0/24"},
        {"192.168.200.254", "192.168.200.0/24"},
        {"::ffff:10.1.2.3", "10.1.2.0/24"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, network] : networks) EXPECT_EQ(SessionNetwork(address), network) << address;
    // A full table counts IPv6 by /48: every /64 and /56 of one host's
    // routed /48 is one network.
    const std::pair<const char*, const char*> groups[] = {
        {"127.0.15.1", "127.0.15.0/24"},
        {"::ffff:10.1.2.3", "10.1.2.0/24"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1::/48"},
        {"2001:db8:1:ff00::1", "2001:db8:1::/48"},
        {"2001:db8:1:ffff:ffff:ffff:ffff:ffff", "2001:db8:1::/48"},
        {"2001:db8:2::1", "2001:db8:2::/48"},
        {"::1", "::/48"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, group] : groups) EXPECT_EQ(EvictionNetwork(address), group) << address;

    controller_.SetMaxSessionsPerAddress(2);
    controller_.SetMaxSessionsPerNetwork(3);
    Start();
    auto a = Client("127.0.15.1"), b = Client("127.0.15.2"), c = Client("127.0.16.1");
    Session(a);
    Session(a);
    EXPECT_EQ(a.Get("/")->status, 503);
    Session(b);
    auto refused = b.Get("/");
    EXPECT_EQ(refused->status, 503);
    EXPECT_THAT(refused->body, ::testing::HasSubstr("id=\"IW_BUSY\""));
    // Another network is served.
    EXPECT_EQ(c.Get("/")->status, 302);
    EXPECT_EQ(server_->SessionCount(), 4u);
}

TEST_F(ServerLimits, ASessionFloodedWithRequestsHoldsOnePlaceOfItsAddress) {
    if (std::thread::hardware_concurrency() < 3) GTEST_SKIP() << "one place per address on this machine";
    TIWAppForm::SetAsMainForm<test::TBlockForm>();
    test::TBlock::Get().Rearm();
    controller_.SetMaxRendersPerAddress(2);
    Start();
    const std::string address = "127.0.17.1";
    auto first = Client(address);
    const std::string busy = Session(first);
    // Two tabs, a double click, timers: many requests of one session at once.
    constexpr int kFlood = 8;
    std::vector<test::HttpClient> flood;
    for (int i = 0; i < kFlood; ++i) flood.push_back(Client(address));
    std::vector<std::future<int>> held;
    for (int i = 0; i < kFlood; ++i)
        held.push_back(std::async(std::launch::async, [&, i] {
            auto r =
                flood[i].Post(busy + "callback?callback=BLOCK1.DoAsyncHold", "", "application/x-www-form-urlencoded");
            return r ? r->status : 0;
        }));
    ASSERT_TRUE(test::TBlock::Get().WaitHeld(1));
    // Another user behind the same address gets a page while the flooded
    // session works.
    auto other = Client(address);
    auto page = std::async(std::launch::async, [&] {
        auto r = other.Get("/");
        if (!r || r->status != 302) return r ? r->status : 0;
        auto p = other.Get(r->get_header_value("Location"));
        return p ? p->status : 0;
    });
    // Only a bound on waiting: without a place it would wait for the release.
    const bool served = page.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(served);
    {
        std::lock_guard lock(test::TBlock::Get().mutex);
        EXPECT_EQ(test::TBlock::Get().held, 1);
    }
    test::TBlock::Get().Release();
    EXPECT_EQ(page.get(), 200);
    for (auto& f : held) EXPECT_EQ(f.get(), 200);
}

// The framework's test server in a process of its own with at most
// `descriptors` open files, serving a page over a database.
class LimitedServer {
public:
    LimitedServer(rlim_t descriptors, const std::string& database, const std::string& filesDir) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        std::string exe = std::string(QOR_BINARY_DIR) + "/platform/web/qor_web_testapp";
        std::vector<std::string> args = {exe, "--port", "0", "--host", "127.0.0.1", "--quiet", "--files-dir", filesDir};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string variable = std::string(test::TDatabaseForm::kDatabaseVariable) + "=" + database;
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const rlimit rl{descriptors, descriptors};
            setrlimit(RLIMIT_NOFILE, &rl);
            execve(exe.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
        // "... serving http://127.0.0.1:PORT/"
        std::string line;
        char ch;
        pollfd p{out_, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 60000) == 1 && read(out_, &ch, 1) == 1) line += ch;
        const std::size_t colon = line.rfind(':');
        if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~LimitedServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    LimitedServer(const LimitedServer&) = delete;
    LimitedServer& operator=(const LimitedServer&) = delete;
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
};

TEST_F(ServerLimits, DatabaseSessionsPastTheDescriptorLimitLeaveFirstPagesAndFilesServed) {
    // Were every session to keep its own database handle (two descriptors
    // each), these would take every descriptor the process has.
    constexpr rlim_t kDescriptors = 128;
    constexpr int kSessions = 150;
    const std::string database = (files_ / "demos.db").string();
    ASSERT_TRUE(CreateDatabaseIfAbsent(database, kDemosScript));
    LimitedServer server(kDescriptors, database, files_.string());
    ASSERT_GT(server.Port(), 0);
    port_ = server.Port();
    int shown = 0;
    for (int i = 0; i < kSessions; ++i) {
        auto c = Client("127.0.40." + std::to_string(i / 40 + 1));
        auto r = c.Get("/");
        ASSERT_TRUE(r) << i;
        // Past a limit, a newcomer is refused politely, never with an error.
        if (r->status == 503) continue;
        ASSERT_EQ(r->status, 302) << i;
        auto page = c.Get(r->get_header_value("Location"));
        ASSERT_TRUE(page) << i;
        if (page->status == 503) continue;
        ASSERT_EQ(page->status, 200) << i;
        ASSERT_THAT(page->body, ::testing::HasSubstr(">Coral Drift Divers</SPAN>")) << i;
        ++shown;
    }
    EXPECT_EQ(shown, kSessions);
    // A new visitor still gets the first page and a static file.
    auto visitor = Client("127.0.41.1");
    auto r = visitor.Get("/");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 302);
    auto page = visitor.Get(r->get_header_value("Location"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    auto file = visitor.Get("/files/big.bin");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body.size(), big_.size());
}

TEST_F(ServerLimits, AtTheConnectionCapTheOldestSilentConnectionsMakeRoom) {
    constexpr int kCap = 40;
    controller_.SetMaxConnections(kCap);
    Start();
    std::vector<RawSocket> silent;
    for (int i = 0; i < kCap; ++i) {
        silent.emplace_back("127.0.11." + std::to_string(i % 4 + 1), port_);
        ASSERT_TRUE(silent.back().Ok());
        // In order: the first are the oldest.
        ASSERT_TRUE(Eventually([&] { return server_->ConnectionCount() == static_cast<std::size_t>(i + 1); }));
    }
    // New visitors (who stay) are served; the connections that waited
    // longest go.
    std::vector<test::HttpClient> visitors;
    for (int i = 0; i < 3; ++i) {
        auto& visitor = visitors.emplace_back(Client("127.0.11.9"));
        auto r = visitor.Get("/nothing");
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->status, 404);
        EXPECT_TRUE(silent[i].ClosedByPeer()) << i;
    }
    // A connection that has sent a request and waits for its answer is not
    // one of them; the younger silent ones are still open.
    ASSERT_TRUE(silent.back().Send("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_THAT(silent.back().ReadUntil("Not found"), ::testing::HasSubstr("404"));
    // An evicted connection leaves the table when its close has run.
    EXPECT_TRUE(Eventually([&] { return server_->ConnectionCount() <= static_cast<std::size_t>(kCap); }))
        << server_->ConnectionCount();
}

TEST_F(ServerLimits, AClientThatReadsNothingLosesItsReplyWithinTheProgressWindow) {
    // A short window, and a rate that a client that reads keeps up even
    // under a sanitizer.
    controller_.SetReplyWindow(std::chrono::seconds(1));
    controller_.SetMinReplyBytesPerSecond(16u << 10);
    // The counts of open connections below must not move because a kept
    // connection reached its idle time.
    controller_.SetKeepAliveTimeout(std::chrono::minutes(10));
    Start();
    const std::string source = "127.0.12.1";
    auto c = Client(source);
    const std::string s = Session(c);
    // A page of several megabytes: the value shows three times in it.
    const std::string value(3u << 20, 'v');
    ASSERT_EQ(c.Post(s, Form({{"VALUE1", value}}), "application/x-www-form-urlencoded")->status, 303);
    RawSocket stingy = RawSocket::Stingy(source, port_);
    ASSERT_TRUE(stingy.Send("GET " + s + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    // The reply is held while the client does not read, then dropped with
    // its connection, and its memory is given back.
    EXPECT_TRUE(Eventually([&] { return server_->HeldReplyBytes() > 0; }));
    EXPECT_TRUE(Eventually([&] { return server_->HeldReplyBytes() == 0 && server_->ConnectionCount() == 1; }));
    EXPECT_LT(stingy.Drain(), 3 * value.size());
    // A client that reads gets the whole page.
    auto page = c.Get(s);
    ASSERT_TRUE(page);
    EXPECT_GT(page->body.size(), 3 * value.size());

    // Past the cap of held bytes a reply is dropped at once.
    controller_.SetMaxHeldReplyBytesPerAddress(1u << 20);
    server_->Stop();
    Start();
    auto d = Client(source);
    const std::string t = Session(d);
    ASSERT_EQ(d.Post(t, Form({{"VALUE1", value}}), "application/x-www-form-urlencoded")->status, 303);
    const std::size_t base = server_->ConnectionCount();
    RawSocket dropped = RawSocket::Stingy(source, port_);
    ASSERT_TRUE(dropped.Send("GET " + t + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Read only once the server has closed it: a client that reads while
    // the server still writes is rightly served in full.
    bool opened = false;
    EXPECT_TRUE(Eventually([&] {
        const std::size_t n = server_->ConnectionCount();
        opened = opened || n == base + 1;
        return opened && n == base;
    })) << server_->ConnectionCount();
    EXPECT_LT(dropped.Drain(), 3 * value.size());
    EXPECT_TRUE(Eventually([&] { return server_->HeldReplyBytes() == 0; })) << server_->HeldReplyBytes();
}

TEST_F(ServerLimits, APostFromAnotherSiteIsRefusedOursAndScriptsAreTaken) {
    Start();
    auto c = Client();
    const std::string s = Session(c);
    const std::string own = "http://127.0.0.1:" + std::to_string(port_);
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::string contentType;
        int status;
    };
    const std::string form = "application/x-www-form-urlencoded";
    const Case cases[] = {
        {{{"Origin", own}}, form, 200},
        {{{"Origin", "HTTP://127.0.0.1:" + std::to_string(port_)}, {"Sec-Fetch-Site", "same-origin"}}, form, 200},
        {{}, form, 200},
        {{{"Sec-Fetch-Site", "same-origin"}}, form, 200},
        {{{"Sec-Fetch-Site", "none"}}, "multipart/form-data; boundary=b", 200},
        {{{"Origin", "http://evil.example"}}, form, 403},
        {{{"Origin", "http://127.0.0.1:1"}}, form, 403},
        {{{"Origin", own + ".evil.example"}}, form, 403},
        // Our pages send no referrer: their form posts say "Origin: null".
        {{{"Origin", "null"}, {"Sec-Fetch-Site", "same-origin"}}, form, 200},
        {{{"Origin", "null"}}, form, 200},
        {{{"Origin", "null"}, {"Sec-Fetch-Site", "cross-site"}}, form, 403},
        // A page of a sibling site (or one opened by the user) that hides its
        // origin is not ours.
        {{{"Origin", "null"}, {"Sec-Fetch-Site", "same-site"}}, form, 403},
        {{{"Origin", "null"}, {"Sec-Fetch-Site", "none"}}, form, 403},
        {{{"Origin", "ftp://127.0.0.1"}}, form, 403},
        // The server speaks plain HTTP: the same host and port by another
        // scheme is another site.
        {{{"Origin", "https://127.0.0.1:" + std::to_string(port_)}}, form, 403},
        {{{"Origin", "https://127.0.0.1:" + std::to_string(port_)}, {"Sec-Fetch-Site", "same-origin"}}, form, 403},
        {{{"Sec-Fetch-Site", "cross-site"}}, form, 403},
        {{{"Origin", own}}, "text/plain", 415},
        {{}, "application/json", 415},
    };
    for (const Case& k : cases) {
        std::string body = "VALUE1=x";
        if (k.contentType.rfind("multipart", 0) == 0)
            body = "--b\r\nContent-Disposition: form-data; name=\"VALUE1\"\r\n\r\nx\r\n--b--\r\n";
        auto r = c.Post(s + "callback?callback=VALUE1.DoAsyncChange", body, k.contentType, k.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status) << k.contentType << " " << (k.headers.empty() ? "" : k.headers[0].second) << " "
                                       << (k.headers.size() < 2 ? "" : k.headers[1].second);
    }

    // With its name configured, the server takes the Origin that names it,
    // scheme included, and no longer one that merely matches the request's
    // Host; a name with "https://" is reached through a proxy that speaks it.
    const std::pair<const char*, std::vector<std::pair<std::string, int>>> names[] = {
        {"App.Example:8080",
         {{"http://app.example:8080", 200},
          {"https://app.example:8080", 403},
          {"http://127.0.0.1:" + std::to_string(port_), 403},
          {"http://app.example", 403}}},
        {"HTTPS://app.example",
         {{"https://app.example", 200},
          {"https://app.example:443", 200},
          {"http://app.example", 403},
          {"http://app.example:443", 403}}},
    };
    for (const auto& [name, origins] : names) {
        server_->Stop();
        controller_.SetServerName(name);
        Start();
        auto d = Client();
        const std::string t = Session(d);
        for (const auto& [origin, status] : origins) {
            auto r = d.Post(t + "callback?callback=VALUE1.DoAsyncChange", "VALUE1=x", form, {{"Origin", origin}});
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, status) << name << " " << origin;
        }
    }
}

// The request body README gives, 4 MiB and 64 KiB (a file of the file
// picker's 4 MiB with the form around it), is taken to the byte; one more
// is refused.
TEST_F(ServerLimits, ARequestBodyIsTakenUpToTheFigureReadmeGives) {
    constexpr std::size_t kReadmeFigure = (4u << 20) + (64u << 10);
    Start();
    auto c = Client();
    const std::string s = Session(c);
    // The page's state is part of the body, as a browser posts it.
    const std::string field = "IW_PageState=" + test::HttpClient::PageStateOf(s) + "&PAD=";
    auto taken = c.Post(s, field + std::string(kReadmeFigure - field.size(), 'x'), kForm);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 303);
    auto d = Client();
    auto refused = d.Post(s, field + std::string(kReadmeFigure - field.size() + 1, 'x'), kForm);
    // Refused before the body is read: the client may see its connection
    // closed while it still sends.
    EXPECT_TRUE(!refused || refused->status == 413) << refused->status;
    EXPECT_EQ(c.Get(s)->status, 200);
}

TEST_F(ServerLimits, CacheFoldersThatAnEarlierRunLeftAreRemovedOnlyTheirs) {
    const fs::path tmp = OwnTempDir();
    ASSERT_EQ(fs::temp_directory_path(), tmp);
    struct Case {
        std::string name;
        bool lockFile, held, old, removed;
    };
    const Case cases[] = {
        {"qor-cache-LEFTa1", true, false, false, true},    // its run is gone
        {"qor-cache-LIVEa1", true, true, false, false},    // its run still serves
        {"qor-cache-OLDNa1", false, false, true, true},    // an earlier kind of run, long gone
        {"qor-cache-NEWNa1", false, false, false, false},  // a run starting right now
        {"qor-cacheXLEFTa1", true, false, false, false},   // not ours by name
    };
    std::vector<int> held;
    for (const Case& k : cases) {
        fs::create_directories(tmp / k.name / "0123456789abcdef0123456789abcdef");
        std::ofstream(tmp / k.name / "0123456789abcdef0123456789abcdef" / "UPL1.TMP") << "upload";
        if (k.lockFile) {
            const int fd = open((tmp / k.name / ".lock").c_str(), O_RDWR | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            if (k.held) {
                ASSERT_EQ(flock(fd, LOCK_EX), 0);
                held.push_back(fd);
            } else {
                close(fd);
            }
        }
        if (k.old) fs::last_write_time(tmp / k.name, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    Start();
    for (const Case& k : cases) EXPECT_EQ(!fs::exists(tmp / k.name), k.removed) << k.name;
    for (const int fd : held) close(fd);
    for (const Case& k : cases) fs::remove_all(tmp / k.name);
}

// A server's handler that answers every request "ok".
void AnswerOk(const std::shared_ptr<THttpExchange>& x) {
    THttpAnswer a;
    a.body = "ok";
    x->Answer(std::move(a));
}

// The HTTP layer's deadlines with short limits: a client that stalls in its
// header, its body or between requests loses its connection once its time
// is up and not before; a client that keeps talking keeps it for as long as
// it talks, and a header sent in pieces in time is answered.
TEST(HttpDeadlines, AStalledClientIsClosedInItsTimeAnActiveOneNever) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    THttpLimits limits;
    limits.headerTimeout = milliseconds(400);
    limits.idleTimeout = milliseconds(600);
    limits.bodyGrace = milliseconds(400);
    limits.minBodyBytesPerSecond = 1u << 20;
    limits.ioThreads = 2;
    THttpServer server(limits, AnswerOk);
    const int port = server.Start("127.0.0.1", 0);
    const std::string request = "GET /x HTTP/1.1\r\nHost: x\r\n\r\n";
    // Answers how long the server took to close a connection that stalled
    // after `sent` (a full request read back first when `answered`).
    const auto closedAfter = [&](const std::string& sent, bool answered) {
        RawSocket s("127.0.13.1", port);
        EXPECT_TRUE(s.Send(sent));
        if (answered) {
            EXPECT_THAT(s.ReadUntil("ok"), ::testing::HasSubstr("200 OK"));
        }
        const auto from = Clock::now();
        char c;
        EXPECT_LE(read(s.Fd(), &c, 1), 0) << "closed, not answered";
        return std::chrono::duration_cast<milliseconds>(Clock::now() - from);
    };
    struct Case {
        const char* what;
        std::string sent;
        bool answered;
        milliseconds atLeast;
    };
    const Case cases[] = {
        {"header cut short", "GET /x HTTP/1.1\r\nHost: x\r\n", false, limits.headerTimeout},
        {"body cut short", "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\nab", false, limits.bodyGrace},
        {"idle after a reply", request, true, limits.idleTimeout},
    };
    for (const Case& k : cases) {
        const milliseconds took = closedAfter(k.sent, k.answered);
        // Less a little for the clock's start before the server's.
        EXPECT_GE(took, k.atLeast - milliseconds(50)) << k.what;
        EXPECT_LT(took, std::chrono::seconds(20)) << k.what;
    }

    // Requests a little apart over several idle and header times: every one
    // answered on the one connection.
    RawSocket busy("127.0.13.2", port);
    const auto until = Clock::now() + 3 * limits.idleTimeout;
    int answered = 0;
    while (Clock::now() < until) {
        ASSERT_TRUE(busy.Send(request));
        ASSERT_THAT(busy.ReadUntil("ok"), ::testing::HasSubstr("200 OK")) << answered;
        ++answered;
        std::this_thread::sleep_for(limits.idleTimeout / 4);
    }
    EXPECT_GE(answered, 8);
    // A header in pieces, each in time, the whole past one header time from
    // the last request: answered.
    ASSERT_TRUE(busy.Send("GET /x HTTP/1.1\r\n"));
    std::this_thread::sleep_for(limits.headerTimeout / 2);
    ASSERT_TRUE(busy.Send("Host: x\r\n\r\n"));
    EXPECT_THAT(busy.ReadUntil("ok"), ::testing::HasSubstr("200 OK"));
    server.Stop();
}

// A connection that has sent its most requests is told so in the last reply
// and then closed, never dropped with a request unanswered.
TEST(HttpKeepAlive, TheLastRequestOfAConnectionIsAnsweredWithClose) {
    THttpLimits limits;
    limits.maxRequestsPerConnection = 3;
    limits.ioThreads = 1;
    THttpServer server(limits, AnswerOk);
    const int port = server.Start("127.0.0.1", 0);
    RawSocket s("127.0.15.1", port);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(s.Send("GET /x HTTP/1.1\r\nHost: x\r\n\r\n"));
        const std::string reply = s.ReadUntil("ok");
        EXPECT_THAT(reply, ::testing::HasSubstr("200 OK"));
        if (i < 3)
            EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("Connection: close")));
        else
            EXPECT_THAT(reply, ::testing::HasSubstr("Connection: close"));
    }
    char c;
    EXPECT_EQ(read(s.Fd(), &c, 1), 0);
    server.Stop();
}

// The server tells its port as soon as it listens, before its threads are
// made: a client that connects and asks then is answered once they run; the
// threads made after the first serve too (two requests that hold one each
// leave a third answering).
TEST(HttpStart, AClientThatConnectsWhenThePortIsToldIsServed) {
    THttpLimits limits;
    limits.ioThreads = 3;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    THttpServer server(limits, [released](const std::shared_ptr<THttpExchange>& x) {
        if (x->Request().target == "/hold") released.wait();
        THttpAnswer a;
        a.body = "ok";
        x->Answer(std::move(a));
    });
    std::optional<RawSocket> early;
    int told = 0;
    const int port = server.Start("127.0.0.1", 0, [&](int bound) {
        told = bound;
        early.emplace("127.0.14.1", bound);
        EXPECT_TRUE(early->Send("GET /x HTTP/1.1\r\nHost: x\r\n\r\n"));
    });
    EXPECT_EQ(told, port);
    ASSERT_TRUE(early->Ok());
    EXPECT_THAT(early->ReadUntil("ok"), ::testing::HasSubstr("200 OK"));
    RawSocket h1("127.0.14.2", port), h2("127.0.14.3", port), other("127.0.14.4", port);
    ASSERT_TRUE(h1.Send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(h2.Send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(other.Send("GET /x HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_THAT(other.ReadUntil("ok"), ::testing::HasSubstr("200 OK"));
    release.set_value();
    EXPECT_THAT(h1.ReadUntil("ok"), ::testing::HasSubstr("200 OK"));
    EXPECT_THAT(h2.ReadUntil("ok"), ::testing::HasSubstr("200 OK"));
    server.Stop();
}

// Work run beside the first requests that fails ends the start with an
// error and exit code 1, whatever it raised; the server is stopped first.
TEST(HttpStart, WorkBesideTheFirstRequestsThatFailsEndsTheStart) {
    struct Case {
        const char* what;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"the library's error", [] { throw EInvalidOperation("banner broken"); }},
        {"another exception", [] { throw std::runtime_error("banner broken"); }},
    };
    // The child runs this test alone in a new process: the server's
    // threads and a sanitizer's do not come through a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto start = [&k] {
            char name[] = "server", port[] = "--port", zero[] = "0", quiet[] = "--quiet";
            char* argv[] = {name, port, zero, quiet, nullptr};
            std::exit(RunStandalone(4, argv, k.fail));
        };
        EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), "banner broken");
    }
}

}  // namespace
}  // namespace qor
