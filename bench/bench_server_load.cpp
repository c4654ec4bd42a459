// The demonstration server under load, as a separate process on loopback:
// 10,000 idle connections and 1,000 slowloris connections (one header line
// every 9 s) are held, and opened again whenever the server drops them,
// while 200 sessions run a page / sort / callback mix for 60 s; then the
// same again while 32 sessions of one other address reload the server-drawn
// page (the mix's p99 should stay within twice its p99 without them); then
// 20,000 idle connections from 80 addresses are held while new visitors keep
// asking for pages (success rate and p99). Prints errors, p50/p99 latency,
// requests/s and the server's RSS before, at the peak and 60 s after the
// load; then new sessions per second, and the memory a session takes after
// the main, Grid and DB Grid pages on a fresh server, with connections closed
// and with them kept open.
//
//   bench_server_load [seconds]      (each phase; default 60)
//
// Clients bind to addresses of 127.0.0.0/8 so that the per-address caps
// see many visitors, as they would on a real network.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/testenv/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using qor::test::HttpClient;

constexpr int kIdle = 10000;
constexpr int kSlow = 1000;
constexpr int kSessions = 200;
constexpr int kIdlePerAddress = 200;
constexpr int kSlowPerAddress = 100;
// One address reloading the server-drawn page.
constexpr int kHeavySessions = 32;
constexpr int kDrawnItem = 21;
// The idle flood: connections that never send a byte, and the visitors
// that keep coming meanwhile.
constexpr int kFloodIdle = 20000;
constexpr int kFloodPerAddress = 250;
constexpr int kFloodVisitors = 8;
// Descriptors asked for: the flood, the visitors, and the server's own.
constexpr rlim_t kWantedDescriptors = 65536;
// How long the server is watched after the load.
constexpr auto kAfterLoad = std::chrono::seconds(60);
constexpr auto kSlowLineEvery = std::chrono::seconds(9);
constexpr const char* kMenu = "QORSTATICMENU1FRAMELEFTFRAME1";
constexpr int kDBGridItem = 28;
constexpr int kGridItem = 31;
constexpr int kGridSortItem = 35;
constexpr int kGridAsyncItem = 38;
constexpr const char* kForm = "application/x-www-form-urlencoded";

std::atomic<int> gServers{0};

struct Server {
    pid_t pid = -1;
    int port = 0;
    // The server's log (one line per connection closed on a limit, among
    // others): kept apart and summed up when the server stops.
    std::string logPath;

    explicit Server(const std::string& exe) {
        logPath = (std::filesystem::temp_directory_path() /
                   ("bench_server_load-" + std::to_string(getpid()) + "-" + std::to_string(++gServers) + ".log"))
                      .string();
        int out[2];
        if (pipe(out) != 0) std::exit(1);
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) dup2(log, 2);
            execl(exe.c_str(), exe.c_str(), "--port", "0", "--host", "127.0.0.1", "--quiet",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const auto colon = line.rfind(':');
        port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
        if (port <= 0) {
            std::fprintf(stderr, "the server did not start: %s\n", line.c_str());
            std::exit(1);
        }
    }
    ~Server() {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        SummarizeLog();
    }
    void SummarizeLog() const {
        std::ifstream in(logPath);
        std::map<std::string, long> limits;
        long other = 0;
        std::string first;
        for (std::string line; std::getline(in, line);) {
            std::size_t at = line.find(" closed: ");
            if (at == std::string::npos) at = line.find(" refused: ");
            if (at != std::string::npos) {
                ++limits[line.substr(at + 1)];
            } else if (other++ == 0) {
                first = line;
            }
        }
        std::printf("server log:");
        for (const auto& [what, n] : limits) std::printf(" %ld \"%s\",", n, what.c_str());
        std::printf(" %ld other lines%s%s\n", other, other ? ", the first: " : "", first.c_str());
        std::filesystem::remove(logPath);
    }
    long RssKiB() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        long v = 0;
        while (in >> key)
            if (key == "VmRSS:") {
                in >> v;
                return v;
            }
        return 0;
    }
};

int Connect(const std::string& source, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in src{};
    src.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &src.sin_addr);
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string Address(int block, int index) {
    return "127." + std::to_string(block) + "." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
}

// Holds idle and slow connections; opens a new one for each the server
// closes, and sends each slow one a header line every 9 s.
class Holder {
public:
    Holder(int port, int idle = kIdle, int idlePerAddress = kIdlePerAddress, int slow = kSlow, int idleBlock = 10)
        : port_(port),
          idle_(idle),
          idlePerAddress_(idlePerAddress),
          slow_(slow),
          idleBlock_(idleBlock),
          epoll_(epoll_create1(EPOLL_CLOEXEC)) {}
    ~Holder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (auto& c : conns_)
            if (c.fd >= 0) close(c.fd);
        close(epoll_);
    }
    void Open() {
        for (int i = 0; i < idle_; ++i) Add(Address(idleBlock_, i / idlePerAddress_), false);
        for (int i = 0; i < slow_; ++i) Add(Address(11, i / kSlowPerAddress), true);
        thread_ = std::thread([this] { Run(); });
    }
    int Held() const { return held_.load(); }
    long Reopened() const { return reopened_.load(); }

private:
    struct Conn {
        int fd = -1;
        std::string source;
        bool slow = false;
        Clock::time_point lastLine;
    };
    void Add(const std::string& source, bool slow) {
        Conn c{-1, source, slow, Clock::now()};
        conns_.push_back(c);
        Reopen(conns_.size() - 1);
    }
    void Reopen(std::size_t i) {
        Conn& c = conns_[i];
        if (c.fd >= 0) {
            epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
            close(c.fd);
            --held_;
        }
        c.fd = Connect(c.source, port_);
        if (c.fd < 0) return;
        ++held_;
        if (c.slow) {
            const std::string start = "GET / HTTP/1.1\r\nHost: x\r\n";
            (void)!write(c.fd, start.data(), start.size());
            c.lastLine = Clock::now();
        }
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.u64 = i;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev);
    }
    void Run() {
        std::vector<epoll_event> events(256);
        while (!stop_) {
            const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 200);
            for (int k = 0; k < n; ++k) {
                const std::size_t i = events[k].data.u64;
                char buf[4096];
                const ssize_t got = read(conns_[i].fd, buf, sizeof buf);
                if (got <= 0 || (events[k].events & EPOLLRDHUP)) {
                    ++reopened_;
                    Reopen(i);
                }
            }
            const auto now = Clock::now();
            for (std::size_t i = 0; i < conns_.size(); ++i) {
                Conn& c = conns_[i];
                if (c.fd < 0) {
                    Reopen(i);
                    continue;
                }
                if (c.slow && now - c.lastLine >= kSlowLineEvery) {
                    static const std::string line = "X-Slow: 1\r\n";
                    if (write(c.fd, line.data(), line.size()) < 0) Reopen(i);
                    c.lastLine = now;
                }
            }
        }
    }
    int port_;
    int idle_, idlePerAddress_, slow_, idleBlock_;
    int epoll_;
    std::vector<Conn> conns_;
    std::atomic<int> held_{0};
    std::atomic<long> reopened_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Stats {
    std::mutex mutex;
    std::vector<double> ms;
    long errors = 0;
    void Add(double v, bool ok) {
        std::lock_guard lock(mutex);
        ms.push_back(v);
        if (!ok) ++errors;
    }
};

// One exchange, timed; a submit's redirect is followed as a browser does.
bool Timed(Stats& stats, HttpClient& c, const std::string& method, const std::string& target, const std::string& body,
           int expected) {
    const auto t0 = Clock::now();
    auto r = method == "GET" ? c.Get(target) : c.Post(target, body, kForm);
    const bool ok = r && r->status == expected;
    stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), ok);
    return ok;
}

std::string NewSession(HttpClient& c) {
    auto r = c.Get("/");
    if (!r || r->status != 302) return {};
    const std::string s = r->get_header_value("Location");
    auto page = c.Get(s);
    return page && page->status == 200 ? s : std::string();
}

bool OpenDemoPage(HttpClient& c, const std::string& s, int item) {
    auto r = c.Post(s, std::string("IW_Action=") + kMenu + "&IW_ActionParam=" + std::to_string(item), kForm);
    return r && r->status == 303 && c.Get(s) && true;
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// The server's resident memory: at most during the load.
std::atomic<long> gRssPeak{0};

// Notes the server's memory every second until the time is up.
void Watch(const Server& server, int seconds) {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        gRssPeak = std::max(gRssPeak.load(), server.RssKiB());
    }
}

// The mix's p99 (ms). With `heavy`, one more address reloads the drawn page
// in kHeavySessions sessions meanwhile.
double LoadPhase(const Server& server, int seconds, bool heavy) {
    Holder holder(server.port);
    const auto t0 = Clock::now();
    holder.Open();
    std::printf("held: %d idle + slowloris connections opened in %.1f s\n", holder.Held(),
                std::chrono::duration<double>(Clock::now() - t0).count());
    Stats stats;
    std::atomic<long> setupErrors{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    long rssMax = 0;
    for (int i = 0; i < kSessions; ++i)
        users.emplace_back([&, i] {
            HttpClient c("127.0.0.1", server.port);
            c.SetSourceAddress(Address(12, i));
            const std::string s = NewSession(c);
            // Half sort by full submits, half page by callbacks.
            const bool sorter = i % 2 == 0;
            if (s.empty() || !OpenDemoPage(c, s, sorter ? kGridSortItem : kGridAsyncItem)) {
                ++setupErrors;
                return;
            }
            for (int round = 0; !stop; ++round) {
                Timed(stats, c, "GET", s, {}, 200);
                if (sorter) {
                    if (Timed(stats, c, "POST", s,
                              "IW_Action=QORADVWEBGRID1&IW_ActionParam=ColClick" + std::to_string(round % 3 + 1), 303))
                        Timed(stats, c, "GET", s, {}, 200);
                } else {
                    for (int k = 0; k < 3; ++k)
                        Timed(stats, c, "POST", s + "callback?callback=QORADVWEBGRID1.DoAsyncNextPage",
                              "IW_Event=onNextPage", 200);
                }
            }
        });
    Stats heavyStats;
    std::vector<std::thread> reloaders;
    if (heavy)
        for (int i = 0; i < kHeavySessions; ++i)
            reloaders.emplace_back([&] {
                HttpClient c("127.0.0.1", server.port);
                c.SetSourceAddress(Address(15, 0));
                const std::string s = NewSession(c);
                if (s.empty() || !OpenDemoPage(c, s, kDrawnItem)) {
                    ++setupErrors;
                    return;
                }
                while (!stop) Timed(heavyStats, c, "GET", s, {}, 200);
            });
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        rssMax = std::max(rssMax, server.RssKiB());
    }
    gRssPeak = std::max(gRssPeak.load(), rssMax);
    stop = true;
    for (auto& t : users) t.join();
    for (auto& t : reloaders) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> ms;
    long errors;
    {
        std::lock_guard lock(stats.mutex);
        ms = stats.ms;
        errors = stats.errors;
    }
    const std::size_t n = ms.size();
    std::printf("%s\nmix: %zu requests in %.0f s, %.0f requests/s, %ld errors, %ld sessions failed to start\n",
                heavy ? "with one address reloading the drawn page in 32 sessions:" : "the mix alone:", n, elapsed,
                static_cast<double>(n) / elapsed, errors, setupErrors.load());
    const double p99 = Percentile(ms, 0.99);
    std::printf("latency: p50 %.2f ms, p99 %.2f ms\n", Percentile(ms, 0.50), p99);
    if (heavy) {
        std::lock_guard lock(heavyStats.mutex);
        std::printf("drawn page reloads: %zu, p50 %.2f ms, p99 %.2f ms, %ld errors\n", heavyStats.ms.size(),
                    Percentile(heavyStats.ms, 0.50), Percentile(heavyStats.ms, 0.99), heavyStats.errors);
    }
    std::printf("held at the end: %d connections; the server dropped %ld and they were opened again\n", holder.Held(),
                holder.Reopened());
    std::printf("server RSS: %.1f MiB at most, %.1f MiB at the end\n", static_cast<double>(rssMax) / 1024,
                static_cast<double>(server.RssKiB()) / 1024);
    return p99;
}

// 20,000 connections that never send a byte, from 80 addresses, held (and
// opened again when dropped) while new visitors keep asking for a session
// and its first page.
void IdleFloodPhase(const Server& server, int seconds) {
    // The flood is held by a child process: its descriptors do not count
    // against the visitors'.
    int report[2], stopper[2];
    if (pipe(report) != 0 || pipe(stopper) != 0) std::exit(1);
    const auto t0 = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(stopper[1]);
        long counts[2] = {0, 0};
        {
            Holder holder(server.port, kFloodIdle, kFloodPerAddress, 0, 17);
            holder.Open();
            counts[0] = holder.Held();
            (void)!write(report[1], counts, sizeof counts[0]);
            char c;
            (void)!read(stopper[0], &c, 1);
            counts[0] = holder.Held();
            counts[1] = holder.Reopened();
        }
        (void)!write(report[1], counts, sizeof counts);
        _exit(0);
    }
    close(report[1]);
    close(stopper[0]);
    long opened = 0;
    (void)!read(report[0], &opened, sizeof opened);
    std::printf("idle flood: %ld connections from %d addresses opened in %.1f s\n", opened,
                kFloodIdle / kFloodPerAddress, std::chrono::duration<double>(Clock::now() - t0).count());
    Stats stats;
    std::atomic<long> served{0}, failed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> visitors;
    for (int t = 0; t < kFloodVisitors; ++t)
        visitors.emplace_back([&, t] {
            for (int a = 0; !stop; ++a) {
                HttpClient c("127.0.0.1", server.port);
                c.SetSourceAddress(Address(18, t * 5000 + a % 5000));
                const auto start = Clock::now();
                const bool ok = !NewSession(c).empty();
                stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count(), ok);
                ++(ok ? served : failed);
            }
        });
    Watch(server, seconds);
    stop = true;
    for (auto& t : visitors) t.join();
    std::vector<double> ms;
    {
        std::lock_guard lock(stats.mutex);
        ms = stats.ms;
    }
    const long total = served + failed;
    std::printf("new visitors meanwhile: %ld, %.1f%% got their page, p50 %.2f ms, p99 %.2f ms\n", total,
                total ? 100.0 * static_cast<double>(served) / static_cast<double>(total) : 0.0, Percentile(ms, 0.50),
                Percentile(ms, 0.99));
    close(stopper[1]);
    long counts[2] = {0, 0};
    (void)!read(report[0], counts, sizeof counts);
    close(report[0]);
    waitpid(child, nullptr, 0);
    std::printf("held at the end: %ld connections; the server dropped %ld and they were opened again\n", counts[0],
                counts[1]);
}

void NewSessionRate(const Server& server) {
    constexpr int kThreads = 8;
    constexpr auto kTime = std::chrono::seconds(5);
    std::atomic<long> made{0}, refused{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each address makes no more sessions than its cap allows.
            for (int a = 0; Clock::now() - start < kTime; ++a) {
                HttpClient c("127.0.0.1", server.port);
                c.SetSourceAddress(Address(13, t * 1000 + a));
                for (int k = 0; k < 50 && Clock::now() - start < kTime; ++k) {
                    if (NewSession(c).empty())
                        ++refused;
                    else
                        ++made;
                }
            }
        });
    for (auto& t : threads) t.join();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("new sessions: %.0f per second (first page included), %ld refused\n", static_cast<double>(made) / s,
                refused.load());
}

// Memory per session after the main, Grid and DB Grid pages, with each
// session's connection closed after every request, and kept open between
// them as a browser keeps it.
void MemoryPerSession(const std::string& exe) {
    constexpr int kCount = 500;
    for (const bool keepOpen : {false, true}) {
        Server server(exe);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<std::pair<std::unique_ptr<HttpClient>, std::string>> sessions;
        // Warm up: the first session pays for what every session shares.
        {
            HttpClient c("127.0.0.1", server.port);
            c.SetSourceAddress(Address(14, 999));
            const std::string s = NewSession(c);
            OpenDemoPage(c, s, kGridItem);
            OpenDemoPage(c, s, kDBGridItem);
        }
        const long base = server.RssKiB();
        const auto client = [&](int i) {
            auto c = std::make_unique<HttpClient>("127.0.0.1", server.port);
            c->SetSourceAddress(Address(14, i / 40));
            return c;
        };
        for (int i = 0; i < kCount; ++i) {
            auto c = client(i);
            std::string s = NewSession(*c);
            sessions.emplace_back(keepOpen ? std::move(c) : nullptr, std::move(s));
        }
        const long afterMain = server.RssKiB();
        long after[2] = {0, 0};
        for (const int k : {0, 1}) {
            int i = 0;
            for (auto& [c, s] : sessions) {
                auto own = c ? nullptr : client(i);
                OpenDemoPage(c ? *c : *own, s, k == 0 ? kGridItem : kDBGridItem);
                ++i;
            }
            after[k] = server.RssKiB();
        }
        std::printf(
            "memory per session, connections %s: %.1f KiB after the main page, %.1f KiB after Grid, %.1f KiB after "
            "DB Grid (%d sessions; targets 40, 100, 150)\n",
            keepOpen ? "kept open" : "closed", static_cast<double>(afterMain - base) / kCount,
            static_cast<double>(after[0] - base) / kCount, static_cast<double>(after[1] - base) / kCount, kCount);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    signal(SIGPIPE, SIG_IGN);
    // The idle flood and the visitors need more descriptors than the server
    // has connections (a privileged run raises the hard limit too; the
    // server inherits it).
    if (rlimit rl{}; getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        const rlimit wanted{kWantedDescriptors, std::max<rlim_t>(rl.rlim_max, kWantedDescriptors)};
        if (setrlimit(RLIMIT_NOFILE, &wanted) != 0) {
            rl.rlim_cur = rl.rlim_max;
            setrlimit(RLIMIT_NOFILE, &rl);
        }
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string exe = (self.parent_path().parent_path() / "demo" / "qordemo").string();
    {
        Server server(exe);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long before = server.RssKiB();
        const double alone = LoadPhase(server, seconds, false);
        const double withHeavy = LoadPhase(server, seconds, true);
        std::printf("mix p99 with the drawn-page address / without: %.2f\n", alone > 0 ? withHeavy / alone : 0.0);
        IdleFloodPhase(server, seconds);
        std::this_thread::sleep_for(kAfterLoad);
        std::printf("server RSS: %.1f MiB before the load, %.1f MiB at the peak, %.1f MiB %lld s after it\n",
                    static_cast<double>(before) / 1024, static_cast<double>(gRssPeak.load()) / 1024,
                    static_cast<double>(server.RssKiB()) / 1024, static_cast<long long>(kAfterLoad.count()));
        NewSessionRate(server);
    }
    MemoryPerSession(exe);
    return 0;
}
