// What one client can hold of the server, over real HTTP on loopback: idle
// and slow connections, connection and session caps, ranges, the redirect
// after a submit, multipart bodies and the headers of every reply. Clients
// bind to addresses of 127.0.0.0/8 to stand for different visitors.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

#include "XmlCheck.h"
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
    RawSocket(const std::string& source, int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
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
        fs::remove_all(files_);
    }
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
    const int blocked = static_cast<int>(std::min(std::max(1u, std::thread::hardware_concurrency()) + 2, 24u));
    controller_.SetThreadPoolSize(32);
    Start();
    std::vector<std::string> sessions;
    std::vector<test::HttpClient> clients;
    for (int i = 0; i < blocked + 1; ++i) {
        clients.push_back(Client());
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
        EXPECT_EQ(r->get_header_value("Location"), s);
        EXPECT_TRUE(r->body.empty());
        // Shown by the page that follows, and by no later one.
        EXPECT_THAT(c.Get(s)->body, ::testing::HasSubstr(k.once)) << k.action;
        EXPECT_THAT(c.Get(s)->body, ::testing::Not(::testing::HasSubstr(k.once))) << k.action;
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
    const std::string boundary = "----qorBoundary7MA4YWxk";
    const std::string body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"VALUE1\"\r\n\r\ntyped <b>\r\n--" + boundary +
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

}  // namespace
}  // namespace qor
