// What a new session costs the server when the session table is full, by
// how many networks hold the table: 20 (a flood of a few networks) or 20,000
// (one session each, the flood spread as wide as the table). Each newcomer
// takes the place of a session in use (drawn again some seconds after its
// first page) that was not used for minutes. The time reported is the
// server's processor time per new session (its first page drawn, a place
// taken back, the session it replaces ended), measured as the process's
// time less the client thread's; the spread table should cost within 1.5
// times the narrow one.
//
//   bench_session_eviction
//
// Clients bind to addresses of 127.0.0.0/8 to stand for the networks.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"
#include "tests/testenv/HttpClient.h"

namespace {

using qor::test::HttpClient;

constexpr int kTable = 20000;
constexpr int kPerAddress = 50;
constexpr int kNewcomers = 2000;

class TBlankPage : public qor::TIWAppForm {
public:
    TBlankPage() { SetTitle("Blank"); }
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// A new session from `c` with its first page drawn: its URL, "" when
// refused.
std::string NewSession(HttpClient& c) {
    auto r = c.Get("/");
    if (!r || r->status != 302) return {};
    const std::string url = r->get_header_value("Location");
    auto page = c.Get(url);
    return page && page->status == 200 ? url : std::string();
}

void BM_NewSessionInAFullTable(benchmark::State& state) {
    const int networks = static_cast<int>(state.range(0));
    const int perNetwork = kTable / networks;
    qor::TIWAppForm::SetAsMainForm<TBlankPage>();
    qor::TIWServerControllerBase controller;
    controller.SetMaxSessions(kTable);
    auto now = std::chrono::steady_clock::now();
    qor::TIWServer server(controller);
    server.SetClock([&now] { return now; });
    const int port = server.Start("127.0.0.1", 0);
    // Network n is 127.10.n.0/24 (n past 255 in the next second octet);
    // its addresses hold kPerAddress sessions each.
    int failed = 0;
    std::vector<std::pair<std::string, std::string>> sessions;
    for (int n = 0; n < networks; ++n)
        for (int i = 0; i < perNetwork; i += kPerAddress) {
            const std::string address = "127." + std::to_string(10 + n / 256) + "." + std::to_string(n % 256) + "." +
                                        std::to_string(i / kPerAddress + 1);
            HttpClient c("127.0.0.1", port);
            c.SetSourceAddress(address);
            for (int k = i; k < std::min(perNetwork, i + kPerAddress); ++k) {
                std::string url = NewSession(c);
                failed += url.empty();
                sessions.emplace_back(address, std::move(url));
            }
        }
    // Each drawn again a few seconds later: in use.
    now += qor::kEarnedUse;
    std::unique_ptr<HttpClient> c;
    std::string from;
    for (const auto& [address, url] : sessions) {
        if (!c || address != from) {
            c = std::make_unique<HttpClient>("127.0.0.1", port);
            c->SetSourceAddress(from = address);
        }
        auto page = c->Get(url);
        failed += !page || page->status != 200;
    }
    if (server.SessionCount() != static_cast<std::size_t>(kTable) || failed > 0) {
        state.SkipWithError("the table did not fill");
        return;
    }
    // Minutes later, newcomers come, each from a network of its own.
    now += std::chrono::minutes(5);
    int newcomer = 0;
    for (auto _ : state) {
        HttpClient c("127.0.0.1", port);
        c.SetSourceAddress("127.200." + std::to_string(newcomer / 250) + "." + std::to_string(newcomer % 250 + 1));
        ++newcomer;
        const double process = CpuSeconds(RUSAGE_SELF), client = CpuSeconds(RUSAGE_THREAD);
        const bool made = !NewSession(c).empty();
        const double server_ = (CpuSeconds(RUSAGE_SELF) - process) - (CpuSeconds(RUSAGE_THREAD) - client);
        if (!made) {
            state.SkipWithError("a newcomer was refused");
            break;
        }
        state.SetIterationTime(std::max(server_, 0.0));
    }
    state.counters["sessions"] = static_cast<double>(server.SessionCount());
    server.Stop();
}

BENCHMARK(BM_NewSessionInAFullTable)
    ->ArgName("networks")
    ->Arg(20)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(kNewcomers)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
