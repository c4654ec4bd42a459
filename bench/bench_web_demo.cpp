// The demonstration server against a bare Boost.Beast server
// (bare_server) that answers the same bytes, with the same client, both
// as separate processes on loopback. Rounds are interleaved (every server in
// turn, the order rotated each round) and the ratios are medians of the
// rounds' ratios, so that a machine shared with other work still compares
// like with like; each server's processor time per request comes from its
// own process.
//
//   bench_web_demo [startup|throughput|mix|memory|dbgrid|all]... [--rounds N] [--seconds S] [--demo PATH]...
//                  [--callgrind]
//
// - startup: program start to the first served page (the demonstration: a
//   new session's redirect and its main page), median of the rounds.
// - throughput: the main page (GET) and a grid callback (the Grid Async
//   page's next page, POST) on 1, 64 and 256 keep-alive connections, each
//   its own session and client address. Target: 0.8 of the bare rate.
// - mix: 200 sessions, half sorting the Grid Sort page by full submits
//   (page, sort, page), half on the Grid Async page (page with its date
//   editors, the Edit button's callback that opens a row's editors, the
//   grid's cancel, two next pages); the server's processor time per request
//   (target 0.3 ms) and the latency's p50 and p99.
// - memory: the server's resident memory per session over 1,000 sessions
//   after the main page, after the Grid page and after the DB Grid page
//   (targets 40, 100 and 150 KiB).
// - dbgrid: the server's resident memory per session on the DB Grid page,
//   opened, then paged through every record by the pager's Next, with the
//   demonstration's data and again with its fish table holding 500 bitmaps
//   of 200 KB, each its own (a copy of the program and its databases in a
//   temporary folder, the table filled by Python's sqlite3), freed memory
//   given back to the system at once (MALLOC_CONF). Targets: at
//   most 100 KiB after opening with the demonstration's data; paging adds at
//   most 10 KiB to what the opened page holds. Before that, the server's cost
//   per draw of the opened page (its GET) and per navigator submit (Next
//   and Prior in turn, each post with the page it leads to, between pages
//   whose pictures it drew already), with each data set: processor time,
//   or with --callgrind instructions (the server run under valgrind's
//   callgrind: a run with the draws, one with the submits and one with
//   neither, subtracted). Target: within 10% of the head before the grid
//   kept its pictures by digest (08567f5).
//
// --demo names a demonstration server (default: the one of this build);
// given twice or more, every one runs in each round (before and after a
// change, side by side).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/testenv/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using qor::test::HttpClient;

constexpr int kConnectionCounts[] = {1, 64, 256};
constexpr int kMixSessions = 200;
constexpr int kMemorySessions = 1000;
constexpr int kMemorySessionsPerAddress = 25;
constexpr int kClientThreads = 4;
constexpr int kDefaultRounds = 5;
constexpr double kDefaultSeconds = 2.0;
// Time every connection runs before a measured window opens.
constexpr auto kWarmUp = std::chrono::milliseconds(300);
constexpr const char* kMenu = "QORSTATICMENU1FRAMELEFTFRAME1";
constexpr int kDBGridItem = 28;
constexpr int kGridItem = 31;
constexpr int kGridSortItem = 35;
constexpr int kGridAsyncItem = 38;
constexpr const char* kGrid = "QORADVWEBGRID1";
constexpr const char* kForm = "application/x-www-form-urlencoded";
constexpr rlim_t kWantedDescriptors = 8192;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// A client address of its own for each connection or session, so that the
// per-address caps see many visitors, as on a real network.
std::string Address(int block, int index) {
    return "127." + std::to_string(block) + "." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
}

// A server program run as a child process; its first line on standard
// output names its port.
class ServerProcess {
public:
    ServerProcess(const std::string& exe, const std::vector<std::string>& args) {
        started_ = Clock::now();
        int out[2];
        if (pipe(out) != 0) std::exit(1);
        pid_ = fork();
        if (pid_ == 0) {
            // A benchmark that stops early leaves no server running.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], 1);
            close(out[0]);
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const auto colon = line.rfind(':');
        port_ = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
        if (port_ <= 0) {
            std::fprintf(stderr, "%s did not start: %s\n", exe.c_str(), line.c_str());
            std::exit(1);
        }
    }
    ~ServerProcess() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    Clock::time_point Started() const { return started_; }
    // Processor time of the whole process so far (threads that ended
    // included), in microseconds.
    double CpuUs() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) return 0;
        std::vector<std::string> fields;
        std::size_t at = close + 2;
        while (at < text.size()) {
            const std::size_t end = text.find(' ', at);
            fields.push_back(text.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after
        // the command.
        if (fields.size() < 13) return 0;
        const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
        return ticks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    long RssKiB() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string key;
        long v = 0;
        while (in >> key)
            if (key == "VmRSS:") {
                in >> v;
                return v;
            }
        return 0;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    Clock::time_point started_;
};

std::string Self() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

std::string BuildFolder() { return std::filesystem::path(Self()).parent_path().parent_path().string(); }

std::unique_ptr<ServerProcess> StartDemo(const std::string& exe) {
    return std::make_unique<ServerProcess>(exe,
                                           std::vector<std::string>{"--port", "0", "--host", "127.0.0.1", "--quiet"});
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
    if (!r || r->status != 303) return false;
    auto page = c.Get(s);
    return page && page->status == 200;
}

// One request of a connection's script and the status it must get.
struct Step {
    std::string bytes;
    int status = 200;
};

std::string GetRequest(int port, const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

std::string PostRequest(int port, const std::string& target, const std::string& fields) {
    // Posted from the page, in the state of the last one the session sent.
    const std::string state = HttpClient::PageStateOf(target);
    const std::string body = state.empty() ? fields : "IW_PageState=" + state + "&" + fields;
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nContent-Type: " + kForm +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A keep-alive connection that sends its script's requests one after the
// other, the next when the reply to the last is complete.
struct LoadConnection {
    int fd = -1;
    std::string source;
    std::vector<Step> script;
    std::size_t next = 0;
    std::string in;
    Clock::time_point sent;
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
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Bytes of a complete reply at the start of `in` (0 while incomplete) and
// its status.
std::size_t CompleteReply(const std::string& in, int& status) {
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    status = in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
    std::size_t length = 0;
    for (std::size_t at = in.find("\r\n"); at < end; at = in.find("\r\n", at + 2)) {
        static constexpr std::string_view kName = "content-length:";
        bool same = at + 2 + kName.size() <= in.size();
        for (std::size_t k = 0; same && k < kName.size(); ++k)
            same = std::tolower(static_cast<unsigned char>(in[at + 2 + k])) == kName[k];
        if (same) length = std::strtoul(in.c_str() + at + 2 + kName.size(), nullptr, 10);
    }
    const std::size_t total = end + 4 + length;
    return in.size() >= total ? total : 0;
}

struct LoadResult {
    long requests = 0;
    long errors = 0;
    double seconds = 0;
    double cpuUsPerRequest = 0;
    std::vector<double> latencyMs;
    double Rate() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
};

// Runs the connections against the server for `seconds` after a warm-up;
// counts the replies completed inside the window and the server's
// processor time over it.
LoadResult RunLoad(const ServerProcess& server, std::vector<LoadConnection>& conns, double seconds,
                   bool latencies = false) {
    for (LoadConnection& c : conns) {
        c.fd = Connect(c.source, server.Port());
        if (c.fd < 0) {
            std::fprintf(stderr, "cannot connect from %s\n", c.source.c_str());
            std::exit(1);
        }
        c.next = 0;
        c.in.clear();
    }
    const int threads = std::min<int>(kClientThreads, static_cast<int>(conns.size()));
    std::atomic<bool> stop{false};
    const auto windowStart = Clock::now() + kWarmUp;
    const auto windowEnd =
        windowStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<LoadResult> parts(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            LoadResult& part = parts[static_cast<std::size_t>(t)];
            const int ep = epoll_create1(EPOLL_CLOEXEC);
            auto send = [&](LoadConnection& c) {
                const std::string& bytes = c.script[c.next].bytes;
                c.sent = Clock::now();
                std::size_t done = 0;
                while (done < bytes.size()) {
                    const ssize_t n = write(c.fd, bytes.data() + done, bytes.size() - done);
                    if (n > 0) {
                        done += static_cast<std::size_t>(n);
                    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                        std::fprintf(stderr, "write failed: %s\n", std::strerror(errno));
                        std::exit(1);
                    }
                }
            };
            for (std::size_t i = static_cast<std::size_t>(t); i < conns.size();
                 i += static_cast<std::size_t>(threads)) {
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.u64 = i;
                epoll_ctl(ep, EPOLL_CTL_ADD, conns[i].fd, &ev);
                send(conns[i]);
            }
            std::vector<epoll_event> events(256);
            char buf[65536];
            while (!stop.load(std::memory_order_relaxed)) {
                const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 50);
                for (int k = 0; k < n; ++k) {
                    LoadConnection& c = conns[events[k].data.u64];
                    for (;;) {
                        const ssize_t got = read(c.fd, buf, sizeof buf);
                        if (got > 0) {
                            c.in.append(buf, static_cast<std::size_t>(got));
                            continue;
                        }
                        const bool closed = got == 0 || errno == ECONNRESET;
                        if (closed && c.in.empty()) {
                            // Between replies the server may end a connection
                            // that served its most requests: as a browser,
                            // connect again and ask again.
                            close(c.fd);
                            c.fd = Connect(c.source, server.Port());
                            if (c.fd < 0) {
                                std::fprintf(stderr, "cannot connect again from %s\n", c.source.c_str());
                                std::exit(1);
                            }
                            epoll_event again{};
                            again.events = EPOLLIN;
                            again.data.u64 = events[k].data.u64;
                            epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &again);
                            send(c);
                            break;
                        }
                        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                            std::fprintf(stderr, "the server closed a connection (%s)\n",
                                         got == 0 ? "end of stream" : std::strerror(errno));
                            std::exit(1);
                        }
                        break;
                    }
                    int status = 0;
                    if (const std::size_t whole = CompleteReply(c.in, status)) {
                        const auto now = Clock::now();
                        if (now >= windowStart && now < windowEnd) {
                            ++part.requests;
                            if (status != c.script[c.next].status) ++part.errors;
                            if (latencies)
                                part.latencyMs.push_back(
                                    std::chrono::duration<double, std::milli>(now - c.sent).count());
                        }
                        c.in.erase(0, whole);
                        c.next = (c.next + 1) % c.script.size();
                        send(c);
                    }
                }
            }
            close(ep);
        });
    std::this_thread::sleep_until(windowStart);
    const double cpu0 = server.CpuUs();
    std::this_thread::sleep_until(windowEnd);
    const double cpu1 = server.CpuUs();
    stop = true;
    for (auto& w : workers) w.join();
    for (LoadConnection& c : conns) {
        close(c.fd);
        c.fd = -1;
    }
    LoadResult r;
    r.seconds = seconds;
    for (LoadResult& p : parts) {
        r.requests += p.requests;
        r.errors += p.errors;
        r.latencyMs.insert(r.latencyMs.end(), p.latencyMs.begin(), p.latencyMs.end());
    }
    r.cpuUsPerRequest = r.requests > 0 ? (cpu1 - cpu0) / static_cast<double>(r.requests) : 0;
    return r;
}

// Writes a reply file of the bare server: the header lines it repeats
// (length and connection it sets itself), an empty line, the body.
std::string WriteReplyFile(const std::string& name, const qor::test::HttpResponse& r) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qor-bench-" + std::to_string(getpid()) + "-" + name)).string();
    std::ofstream out(path, std::ios::binary);
    for (const auto& [k, v] : r.headers) {
        std::string lower = k;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower == "content-length" || lower == "connection" || lower == "keep-alive") continue;
        out << k << ": " << v << "\n";
    }
    out << "\n" << r.body;
    return path;
}

struct Options {
    std::set<std::string> parts;
    int rounds = kDefaultRounds;
    double seconds = kDefaultSeconds;
    std::vector<std::string> demos;
    // dbgrid: instructions under callgrind instead of processor time.
    bool callgrind = false;
};

std::string ArmName(const Options& o, std::size_t i) {
    return o.demos.size() == 1 ? std::string("demo") : "demo" + std::to_string(i + 1);
}

void Startup(const Options& o) {
    const std::string bare = BuildFolder() + "/bench/bare_server";
    // First starts build the databases and fill the disk cache; not counted.
    for (const std::string& exe : o.demos) {
        const auto s = StartDemo(exe);
        HttpClient c("127.0.0.1", s->Port());
        NewSession(c);
    }
    const std::size_t arms = o.demos.size() + 1;
    std::vector<std::vector<double>> ms(arms);
    for (int round = 0; round < o.rounds; ++round)
        for (std::size_t k = 0; k < arms; ++k) {
            const std::size_t arm = (k + static_cast<std::size_t>(round)) % arms;
            double took = 0;
            if (arm == 0) {
                ServerProcess s(bare, {"--port", "0"});
                HttpClient c("127.0.0.1", s.Port());
                auto r = c.Get("/");
                took = std::chrono::duration<double, std::milli>(Clock::now() - s.Started()).count();
                if (!r || r->status != 200) std::fprintf(stderr, "the bare server did not answer\n");
            } else {
                const auto s = StartDemo(o.demos[arm - 1]);
                HttpClient c("127.0.0.1", s->Port());
                const bool ok = !NewSession(c).empty();
                took = std::chrono::duration<double, std::milli>(Clock::now() - s->Started()).count();
                if (!ok) std::fprintf(stderr, "the demonstration server did not answer\n");
            }
            ms[arm].push_back(took);
        }
    const double bareMs = Median(ms[0]);
    std::printf("start-up to the first served page (median of %d): bare %.1f ms", o.rounds, bareMs);
    for (std::size_t i = 0; i < o.demos.size(); ++i)
        std::printf(", %s %.1f ms (%.2fx the bare server's; target <= 2)", ArmName(o, i).c_str(), Median(ms[i + 1]),
                    bareMs > 0 ? Median(ms[i + 1]) / bareMs : 0.0);
    std::printf("\n");
}

// Sessions of a demonstration server for the throughput runs: per
// connection, one on the main page and one on the Grid Async page.
struct DemoArm {
    std::unique_ptr<ServerProcess> server;
    std::vector<std::string> pageSessions, gridSessions;
};

void Throughput(const Options& o) {
    const int most = *std::max_element(std::begin(kConnectionCounts), std::end(kConnectionCounts));
    std::vector<DemoArm> demos(o.demos.size());
    qor::test::HttpResponse page, callback;
    for (std::size_t i = 0; i < o.demos.size(); ++i) {
        DemoArm& d = demos[i];
        d.server = StartDemo(o.demos[i]);
        std::vector<std::thread> makers;
        d.pageSessions.resize(static_cast<std::size_t>(most));
        d.gridSessions.resize(static_cast<std::size_t>(most));
        std::atomic<int> failed{0};
        for (int t = 0; t < 8; ++t)
            makers.emplace_back([&, t] {
                for (int k = t; k < most; k += 8) {
                    HttpClient c("127.0.0.1", d.server->Port());
                    c.SetSourceAddress(Address(21, k));
                    d.pageSessions[static_cast<std::size_t>(k)] = NewSession(c);
                    HttpClient g("127.0.0.1", d.server->Port());
                    g.SetSourceAddress(Address(22, k));
                    const std::string s = NewSession(g);
                    d.gridSessions[static_cast<std::size_t>(k)] = s;
                    if (s.empty() || d.pageSessions[static_cast<std::size_t>(k)].empty() ||
                        !OpenDemoPage(g, s, kGridAsyncItem))
                        ++failed;
                }
            });
        for (auto& t : makers) t.join();
        if (failed > 0) {
            std::fprintf(stderr, "%d sessions failed to start\n", failed.load());
            std::exit(1);
        }
        if (i == 0) {
            HttpClient c("127.0.0.1", d.server->Port());
            c.SetSourceAddress(Address(21, 0));
            page = *c.Get(d.pageSessions[0]);
            HttpClient g("127.0.0.1", d.server->Port());
            g.SetSourceAddress(Address(22, 0));
            callback = *g.Post(d.gridSessions[0] + "callback?callback=" + kGrid + ".DoAsyncNextPage",
                               "IW_Event=onNextPage", kForm);
        }
    }
    const std::string getFile = WriteReplyFile("get", page), postFile = WriteReplyFile("post", callback);
    // Two yardsticks: the lean bare server (reply bytes made once, no
    // strand), and one that builds each response with a copy of its body on
    // a strand per connection.
    ServerProcess bare(BuildFolder() + "/bench/bare_server", {"--port", "0", "--get", getFile, "--post", postFile});
    ServerProcess built(BuildFolder() + "/bench/bare_server",
                        {"--port", "0", "--get", getFile, "--post", postFile, "--built"});
    std::printf("main page %zu bytes, grid callback reply %zu bytes; %d rounds of %.1f s per server\n",
                page.body.size(), callback.body.size(), o.rounds, o.seconds);

    constexpr std::size_t kYardsticks = 2;
    const std::size_t arms = o.demos.size() + kYardsticks;
    for (const bool isPage : {true, false})
        for (const int n : kConnectionCounts) {
            std::vector<std::vector<double>> ratios(arms), builtRatios(arms), cpu(arms), rates(arms);
            long errors = 0;
            for (int round = 0; round < o.rounds; ++round) {
                std::vector<double> rate(arms);
                for (std::size_t k = 0; k < arms; ++k) {
                    const std::size_t arm = (k + static_cast<std::size_t>(round)) % arms;
                    const ServerProcess& server = arm == 0 ? bare : arm == 1 ? built : *demos[arm - kYardsticks].server;
                    std::vector<LoadConnection> conns(static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i) {
                        LoadConnection& c = conns[static_cast<std::size_t>(i)];
                        // The bare server is asked the same requests (of the
                        // first demonstration server's sessions).
                        const DemoArm& d = demos[arm < kYardsticks ? 0 : arm - kYardsticks];
                        c.source = Address(isPage ? 21 : 22, i);
                        const std::string& s = (isPage ? d.pageSessions : d.gridSessions)[static_cast<std::size_t>(i)];
                        c.script.push_back(
                            {isPage ? GetRequest(server.Port(), s)
                                    : PostRequest(server.Port(), s + "callback?callback=" + kGrid + ".DoAsyncNextPage",
                                                  "IW_Event=onNextPage"),
                             200});
                    }
                    const LoadResult r = RunLoad(server, conns, o.seconds);
                    errors += r.errors;
                    rate[arm] = r.Rate();
                    rates[arm].push_back(r.Rate());
                    cpu[arm].push_back(r.cpuUsPerRequest);
                }
                for (std::size_t arm = 1; arm < arms; ++arm) {
                    ratios[arm].push_back(rate[0] > 0 ? rate[arm] / rate[0] : 0);
                    builtRatios[arm].push_back(rate[1] > 0 ? rate[arm] / rate[1] : 0);
                }
            }
            std::printf(
                "%-9s %3d connection%s: bare %7.0f req/s, %6.1f us CPU/req; built %7.0f req/s, %6.1f us CPU/req (%.2f "
                "of bare)",
                isPage ? "page" : "callback", n, n == 1 ? " " : "s", Median(rates[0]), Median(cpu[0]), Median(rates[1]),
                Median(cpu[1]), Median(ratios[1]));
            for (std::size_t arm = kYardsticks; arm < arms; ++arm) {
                const auto [lo, hi] = std::minmax_element(ratios[arm].begin(), ratios[arm].end());
                std::printf(" | %s %7.0f req/s, %6.1f us CPU/req (%.1fx bare), ratio %.2f [%.2f-%.2f], %.2f of built",
                            ArmName(o, arm - kYardsticks).c_str(), Median(rates[arm]), Median(cpu[arm]),
                            Median(cpu[0]) > 0 ? Median(cpu[arm]) / Median(cpu[0]) : 0.0, Median(ratios[arm]), *lo, *hi,
                            Median(builtRatios[arm]));
            }
            std::printf("%s\n", errors ? "  (some replies had another status)" : "");
            std::fflush(stdout);
        }
    std::printf(
        "target: ratio >= 0.8 of the lean bare server's rate (median of the rounds' ratios, [lowest-highest]); "
        "\"of built\": the same against the bare server that builds each response on a strand\n");
    std::filesystem::remove(getFile);
    std::filesystem::remove(postFile);
}

// One mix session's script: sorting by full submits, or the asynchronous
// grid with its editors.
std::vector<Step> MixScript(int port, const std::string& s, bool sorter) {
    std::vector<Step> steps;
    if (sorter) {
        for (int col = 1; col <= 3; ++col) {
            steps.push_back({GetRequest(port, s), 200});
            steps.push_back(
                {PostRequest(port, s,
                             std::string("IW_Action=") + kGrid + "&IW_ActionParam=ColClick" + std::to_string(col)),
                 303});
        }
        return steps;
    }
    const auto callback = [&](const std::string& name, const std::string& event) {
        return Step{PostRequest(port, s + "callback?callback=" + name, "IW_Event=" + event), 200};
    };
    steps.push_back({GetRequest(port, s), 200});
    steps.push_back(callback("IWBUTTONEDIT.DoOnAsyncClick", "onClick"));
    steps.push_back(callback(std::string(kGrid) + ".DoAsyncCancel", "onCancel"));
    steps.push_back(callback(std::string(kGrid) + ".DoAsyncNextPage", "onNextPage"));
    steps.push_back(callback(std::string(kGrid) + ".DoAsyncNextPage", "onNextPage"));
    return steps;
}

void Mix(const Options& o) {
    const std::size_t arms = o.demos.size();
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<std::vector<LoadConnection>> conns(arms);
    for (std::size_t a = 0; a < arms; ++a) {
        servers.push_back(StartDemo(o.demos[a]));
        conns[a].resize(kMixSessions);
        std::vector<std::thread> makers;
        std::atomic<int> failed{0};
        for (int t = 0; t < 8; ++t)
            makers.emplace_back([&, t] {
                for (int i = t; i < kMixSessions; i += 8) {
                    LoadConnection& c = conns[a][static_cast<std::size_t>(i)];
                    c.source = Address(23, i);
                    HttpClient h("127.0.0.1", servers[a]->Port());
                    h.SetSourceAddress(c.source);
                    const bool sorter = i % 2 == 0;
                    const std::string s = NewSession(h);
                    if (s.empty() || !OpenDemoPage(h, s, sorter ? kGridSortItem : kGridAsyncItem)) ++failed;
                    c.script = MixScript(servers[a]->Port(), s, sorter);
                }
            });
        for (auto& t : makers) t.join();
        if (failed > 0) {
            std::fprintf(stderr, "%d mix sessions failed to start\n", failed.load());
            std::exit(1);
        }
    }
    std::vector<std::vector<double>> cpu(arms), rates(arms), latency(arms);
    std::vector<long> errors(arms);
    const int rounds = std::max(1, o.rounds / 2);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < arms; ++k) {
            const std::size_t a = (k + static_cast<std::size_t>(round)) % arms;
            LoadResult r = RunLoad(*servers[a], conns[a], 2 * o.seconds, true);
            cpu[a].push_back(r.cpuUsPerRequest);
            rates[a].push_back(r.Rate());
            errors[a] += r.errors;
            latency[a].insert(latency[a].end(), r.latencyMs.begin(), r.latencyMs.end());
        }
    for (std::size_t a = 0; a < arms; ++a)
        std::printf(
            "mix, %d sessions, %s: %.0f req/s, %.3f ms server CPU per request (target <= 0.3), "
            "latency p50 %.2f ms, p99 %.2f ms, %ld errors\n",
            kMixSessions, ArmName(o, a).c_str(), Median(rates[a]), Median(cpu[a]) / 1000, Percentile(latency[a], 0.5),
            Percentile(latency[a], 0.99), errors[a]);
}

void Memory(const Options& o) {
    // Once with every connection closed after its request, once with each
    // session's keep-alive connection left open, as a browser leaves it.
    for (const bool keepOpen : {false, true})
        for (std::size_t a = 0; a < o.demos.size(); ++a) {
            const auto server = StartDemo(o.demos[a]);
            // The first session pays for what every session shares.
            {
                HttpClient c("127.0.0.1", server->Port());
                c.SetSourceAddress(Address(24, 999));
                const std::string s = NewSession(c);
                for (const int item : {kGridItem, kDBGridItem}) OpenDemoPage(c, s, item);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const long base = server->RssKiB();
            std::vector<std::string> sessions(kMemorySessions);
            std::vector<std::unique_ptr<HttpClient>> open(kMemorySessions);
            std::atomic<int> failed{0};
            auto inParallel = [&](auto&& work) {
                std::vector<std::thread> threads;
                for (int t = 0; t < 8; ++t)
                    threads.emplace_back([&, t] {
                        for (int i = t; i < kMemorySessions; i += 8) {
                            auto c = std::move(open[static_cast<std::size_t>(i)]);
                            if (!c) {
                                c = std::make_unique<HttpClient>("127.0.0.1", server->Port());
                                c->SetSourceAddress(Address(24, i / kMemorySessionsPerAddress));
                            }
                            if (!work(*c, sessions[static_cast<std::size_t>(i)])) ++failed;
                            if (keepOpen) open[static_cast<std::size_t>(i)] = std::move(c);
                        }
                    });
                for (auto& t : threads) t.join();
            };
            inParallel([](HttpClient& c, std::string& s) { return !(s = NewSession(c)).empty(); });
            const long afterMain = server->RssKiB();
            inParallel([](HttpClient& c, std::string& s) { return OpenDemoPage(c, s, kGridItem); });
            const long afterGrid = server->RssKiB();
            inParallel([](HttpClient& c, std::string& s) { return OpenDemoPage(c, s, kDBGridItem); });
            const long afterDB = server->RssKiB();
            const double n = kMemorySessions;
            std::printf(
                "memory per session, %s, connections %s: %.1f KiB after the main page (target <= 40), %.1f KiB after "
                "Grid (<= 100), %.1f KiB after DB Grid (<= 150); %d sessions%s\n",
                ArmName(o, a).c_str(), keepOpen ? "kept open" : "closed", static_cast<double>(afterMain - base) / n,
                static_cast<double>(afterGrid - base) / n, static_cast<double>(afterDB - base) / n, kMemorySessions,
                failed ? ", some requests failed" : "");
            std::fflush(stdout);
        }
}

// The DB Grid page's rows per page, and the rows and picture size of the
// big table.
constexpr int kDBGridRowsPerPage = 15;
constexpr int kBigPictures = 500;
constexpr int kBigPictureBytes = 200000;

// Fills the fish table of the database at `path` with kBigPictures rows,
// each with a bitmap of about kBigPictureBytes bytes of its own; answers
// the rows of the table (0 on failure). With `fill` false only counts them.
int FishRows(const std::string& path, bool fill) {
    const std::string script = R"py(
import sqlite3, struct, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=rw", uri=True)
if sys.argv[2] == "1":
    w = 260; h = kBigPictureBytes // (w * 3)
    def bitmap(n):
        row = bytes(((x * 7 + n * 13) % 256) for x in range(w * 3))
        data = row * h
        head = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        return head + info + data
    rows = db.execute("SELECT \"Species No\" FROM biolife").fetchall()
    for i, (no,) in enumerate(rows):
        db.execute("UPDATE biolife SET Graphic = ? WHERE \"Species No\" = ?", (bitmap(i), no))
    for i in range(len(rows), kBigPictures):
        db.execute("INSERT INTO biolife (\"Species No\", Category, Common_Name, \"Species Name\", Graphic) "
                   "VALUES (?, 'Copy', ?, ?, ?)", (900000 + i, "Fish %d" % i, "Piscis %d" % i, bitmap(i)))
    db.commit()
print(db.execute("SELECT count(*) FROM biolife").fetchone()[0])
)py";
    std::string text = script;
    for (const auto& [name, value] : {std::pair<std::string, int>{"kBigPictureBytes", kBigPictureBytes},
                                      std::pair<std::string, int>{"kBigPictures", kBigPictures}})
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, name.size(), std::to_string(value));
    char tmpl[] = "/tmp/qor-bench-fish-XXXXXX.py";
    const int fd = mkstemps(tmpl, 3);
    if (fd < 0) return 0;
    close(fd);
    const std::string file = tmpl;
    std::ofstream(file) << text;
    const std::string command = "/usr/bin/python3 '" + file + "' '" + path + "' " + (fill ? "1" : "0");
    FILE* p = popen(command.c_str(), "r");
    if (!p) return 0;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    std::filesystem::remove(file);
    return read ? std::atoi(line) : 0;
}

// A copy of the program and its databases in a temporary folder of its own
// (the program finds its databases beside it); empty on failure.
std::filesystem::path CopyOfProgram(const std::string& exe) {
    char tmpl[] = "/tmp/qor-bench-dbgrid-XXXXXX";
    if (!mkdtemp(tmpl)) return {};
    const std::filesystem::path folder = tmpl;
    const std::filesystem::path from = std::filesystem::canonical(exe).parent_path();
    for (const char* name : {"demos.db", "cars.db", "cars.csv"}) std::filesystem::copy_file(from / name, folder / name);
    std::filesystem::copy_file(std::filesystem::canonical(exe), folder / "qordemo");
    std::filesystem::create_directory_symlink(from / "Files", folder / "Files");
    return folder;
}

// The total of a callgrind output file's events (instructions).
double CallgrindTotal(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    double total = 0;
    while (std::getline(in, line))
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            total = std::atof(line.c_str() + line.find(':') + 1);
    return total;
}

// One session of the DB Grid page: opened, the two pages it goes between
// drawn once, then `draws` draws and `submits` submits. Answers the
// server's processor time over the draws and over the submits, and under
// callgrind (its output file given) the server's instructions in the run.
struct TDBGridRun {
    double drawsUs = 0, submitsUs = 0, instructions = 0;
    bool ok = false;
};
TDBGridRun RunDBGrid(const std::string& exe, int draws, int submits, const std::string& callgrindOut) {
    TDBGridRun run;
    {
        const auto server =
            callgrindOut.empty()
                ? StartDemo(exe)
                : std::make_unique<ServerProcess>(
                      "/usr/bin/valgrind",
                      std::vector<std::string>{"-q", "--tool=callgrind", "--callgrind-out-file=" + callgrindOut,
                                               std::filesystem::canonical(exe).string(), "--port", "0", "--host",
                                               "127.0.0.1", "--quiet"});
        HttpClient c("127.0.0.1", server->Port());
        c.SetSourceAddress(Address(26, 1));
        const std::string s = NewSession(c);
        bool ok = !s.empty() && OpenDemoPage(c, s, kDBGridItem);
        auto submit = [&](int i) {
            auto r = c.Post(s, std::string("IW_Action=QorDBAdvWebGrid1&IW_ActionParam=") + (i % 2 ? "Prior" : "Next"),
                            kForm);
            return r && r->status == 303;
        };
        auto draw = [&] {
            auto page = c.Get(s);
            return page && page->status == 200;
        };
        for (int i = 0; i < 2 && ok; ++i) ok = submit(i) && draw();
        const double before = server->CpuUs();
        for (int i = 0; i < draws && ok; ++i) ok = draw();
        const double drawn = server->CpuUs();
        for (int i = 0; i < submits && ok; ++i) ok = submit(i) && draw();
        run.drawsUs = drawn - before;
        run.submitsUs = server->CpuUs() - drawn;
        run.ok = ok;
    }
    if (!callgrindOut.empty()) {
        run.instructions = CallgrindTotal(callgrindOut);
        std::filesystem::remove(callgrindOut);
    }
    return run;
}

void DBGridCost(const Options& o) {
    for (const bool big : {false, true})
        for (std::size_t a = 0; a < o.demos.size(); ++a) {
            std::string exe = o.demos[a];
            std::filesystem::path folder;
            if (big && (folder = CopyOfProgram(exe)).empty()) return;
            if (big) {
                exe = (folder / "qordemo").string();
                if (FishRows((folder / "demos.db").string(), true) == 0) return;
            }
            const char* what = big ? "500 pictures of 200 KB" : "the demonstration's data";
            if (o.callgrind) {
                constexpr int kCount = 20;
                const std::string out = "/tmp/qor-bench-callgrind." + std::to_string(getpid());
                const TDBGridRun none = RunDBGrid(exe, 0, 0, out);
                const TDBGridRun drawn = RunDBGrid(exe, kCount, 0, out);
                const TDBGridRun submitted = RunDBGrid(exe, 0, kCount, out);
                std::printf(
                    "DB Grid cost, %s, %s: %.2f M instructions per draw, %.2f M per submit (callgrind, %d each)%s\n",
                    ArmName(o, a).c_str(), what, (drawn.instructions - none.instructions) / kCount / 1e6,
                    (submitted.instructions - none.instructions) / kCount / 1e6, kCount,
                    none.ok && drawn.ok && submitted.ok ? "" : ", some requests failed");
            } else {
                const int count = big ? 300 : 1000;
                const TDBGridRun run = RunDBGrid(exe, count, count, "");
                std::printf("DB Grid cost, %s, %s: %.1f us per draw, %.1f us per submit (processor time, %d each)%s\n",
                            ArmName(o, a).c_str(), what, run.drawsUs / count, run.submitsUs / count, count,
                            run.ok ? "" : ", some requests failed");
            }
            std::fflush(stdout);
            if (big) {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
            }
        }
}

void DBGridMemory(const Options& o) {
    // Freed memory goes back at once, so that what the resident size shows
    // is what the sessions hold, not the pictures' passing buffers.
    const char* saved = std::getenv("MALLOC_CONF");
    const std::string savedConf = saved ? saved : "";
    setenv("MALLOC_CONF", "narenas:1,lg_tcache_nslots_mul:-2,dirty_decay_ms:0,muzzy_decay_ms:0", 1);
    for (const bool big : {false, true})
        for (std::size_t a = 0; a < o.demos.size(); ++a) {
            // The big table: the program and its databases copied to a
            // folder of their own (the program finds its databases beside
            // it), the copy's fish table filled.
            std::string exe = o.demos[a];
            std::filesystem::path folder;
            if (big && (folder = CopyOfProgram(exe)).empty()) return;
            if (big) exe = (folder / "qordemo").string();
            const std::string database =
                (big ? folder : std::filesystem::canonical(o.demos[a]).parent_path()).string() + "/demos.db";
            // Each session's cache keeps the pictures' files on disk: fewer
            // sessions with the big table.
            const int count = big ? 40 : 200;
            {
                // The program builds its databases on its first start: the
                // copy of the big table comes after the one with the
                // demonstration's data.
                const int filled = big ? FishRows(database, true) : 0;
                const auto server = StartDemo(exe);
                const int rows = big ? filled : FishRows(database, false);
                const int pages = (rows + kDBGridRowsPerPage - 1) / kDBGridRowsPerPage;
                if (pages == 0) {
                    std::fprintf(stderr, "%s: no fish table\n", database.c_str());
                    return;
                }
                // The first session pays for what every session shares, and
                // the pages' first draw of each picture.
                {
                    HttpClient c("127.0.0.1", server->Port());
                    c.SetSourceAddress(Address(25, 999));
                    const std::string s = NewSession(c);
                    OpenDemoPage(c, s, kDBGridItem);
                    for (int p = 1; p < pages; ++p)
                        if (c.Post(s, "IW_Action=QorDBAdvWebGrid1&IW_ActionParam=Next", kForm)) c.Get(s);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                std::vector<std::string> sessions(static_cast<std::size_t>(count));
                std::atomic<int> failed{0};
                auto inParallel = [&](auto&& work) {
                    std::vector<std::thread> threads;
                    for (int t = 0; t < 8; ++t)
                        threads.emplace_back([&, t] {
                            for (int i = t; i < count; i += 8) {
                                HttpClient c("127.0.0.1", server->Port());
                                c.SetSourceAddress(Address(25, i / kMemorySessionsPerAddress));
                                if (!work(c, sessions[static_cast<std::size_t>(i)])) ++failed;
                            }
                        });
                    for (auto& t : threads) t.join();
                };
                const long base = server->RssKiB();
                inParallel([](HttpClient& c, std::string& s) { return !(s = NewSession(c)).empty(); });
                const long afterMain = server->RssKiB();
                inParallel([](HttpClient& c, std::string& s) { return OpenDemoPage(c, s, kDBGridItem); });
                const long opened = server->RssKiB();
                inParallel([&](HttpClient& c, std::string& s) {
                    for (int p = 1; p < pages; ++p) {
                        auto r = c.Post(s, "IW_Action=QorDBAdvWebGrid1&IW_ActionParam=Next", kForm);
                        if (!r || r->status != 303) return false;
                        auto page = c.Get(s);
                        if (!page || page->status != 200) return false;
                    }
                    return true;
                });
                const long paged = server->RssKiB();
                const double n = count;
                std::printf(
                    "DB Grid memory per session, %s, %s (%d rows, %d pages): %.1f KiB after the main page, %.1f KiB "
                    "opened (target <= 100 with the demonstration's data), %.1f KiB paged to the end (%+.1f KiB; "
                    "target <= +10); %d sessions%s\n",
                    ArmName(o, a).c_str(), big ? "500 pictures of 200 KB" : "the demonstration's data", rows, pages,
                    static_cast<double>(afterMain - base) / n, static_cast<double>(opened - base) / n,
                    static_cast<double>(paged - base) / n, static_cast<double>(paged - opened) / n, count,
                    failed ? ", some requests failed" : "");
                std::fflush(stdout);
            }
            if (big) {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
            }
        }
    if (saved)
        setenv("MALLOC_CONF", savedConf.c_str(), 1);
    else
        unsetenv("MALLOC_CONF");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            o.rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc)
            o.seconds = std::max(0.1, std::atof(argv[++i]));
        else if (a == "--demo" && i + 1 < argc)
            o.demos.emplace_back(argv[++i]);
        else if (a == "--callgrind")
            o.callgrind = true;
        else if (a == "startup" || a == "throughput" || a == "mix" || a == "memory" || a == "dbgrid" || a == "all")
            o.parts.insert(a);
        else {
            std::fprintf(
                stderr,
                "usage: %s [startup|throughput|mix|memory|dbgrid|all]... [--rounds N] [--seconds S] [--demo PATH]... "
                "[--callgrind]\n",
                argv[0]);
            return 2;
        }
    }
    if (o.parts.empty()) o.parts.insert("all");
    if (o.demos.empty()) o.demos.push_back(BuildFolder() + "/demo/qordemo");
    signal(SIGPIPE, SIG_IGN);
    if (rlimit rl{}; getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < kWantedDescriptors) {
        rl.rlim_cur = std::min(kWantedDescriptors, rl.rlim_max);
        setrlimit(RLIMIT_NOFILE, &rl);
    }
    const bool all = o.parts.count("all") > 0;
    if (all || o.parts.count("startup")) Startup(o);
    if (all || o.parts.count("throughput")) Throughput(o);
    if (all || o.parts.count("mix")) Mix(o);
    if (all || o.parts.count("memory")) Memory(o);
    if (all || o.parts.count("dbgrid")) {
        DBGridCost(o);
        DBGridMemory(o);
    }
    return 0;
}
