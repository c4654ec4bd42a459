// Serving speed of the web framework over loopback HTTP with 32 concurrent
// sessions: a page of 40 simple controls and a callback cycle, each beside a
// bare asynchronous server on the same HTTP library, with as many I/O
// threads, that answers the same bytes, header lines included. Prints the
// ratios (target: 0.8 of the bare server for both) and each server's
// processor time per request. Both arms share the machine with their
// clients: on a loaded machine compare the processor time (and perf stat on
// one arm at a time).
#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <thread>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCallBack.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWRequest.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"
#include "tests/testenv/HttpClient.h"

// Allocation count of the render benchmark (reported as a counter). Per
// thread: the render benchmark runs on one, and a shared counter would make
// every allocation of the serving arms (and their clients) contend for one
// cache line, a cost no real server pays.
// GCC pairs the inlined std::string allocations with the replaced operators
// below and warns of a mismatch that cannot happen: both use malloc/free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
constinit thread_local long tNews = 0;
// Replaces the global allocator, so each allocation made through this form adds one to the calling
// thread's count. A size of zero asks malloc for one byte, because malloc(0) may return null and
// that would be reported here as out of memory.
void* operator new(std::size_t n) {
    ++tNews;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both forms, with and without a size, must end in free, since the memory came from malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace qor;

// Also the thread count of the four HTTP benchmarks, which index the clients and sessions by
// thread number, so Env has to create this many of each.
constexpr int kSessions = 32;
// Must stay at 7 or more, because the callback benchmarks click CONTROL7.
constexpr int kControls = 40;
// Thread names of the two arms: the framework's HTTP layer names its own.
constexpr const char* kServerThreadName = "qor-http";
// Linux keeps at most 15 characters of a thread name and pthread_setname_np refuses longer ones;
// ThreadCpuNs compares the whole name, so a longer one would find no thread.
constexpr const char* kBareThreadName = "bare-http";

// Processor time so far of this process's threads of that name, in
// nanoseconds (the scheduler's own count, finer than clock ticks).
double ThreadCpuNs(std::string_view name) {
    double total = 0;
    std::error_code ec;
    // If the directory cannot be opened, the error code form yields an empty range and the sum
    // stays 0.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        // A thread may end between the listing and this read; its file then gives no line and the
        // thread is skipped.
        if (!std::getline(comm, n) || n != name) continue;
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        // Only the first number of schedstat is taken, the time spent on a processor; the fields
        // after it are left unread.
        if (stat >> ns) total += ns;
    }
    return total;
}

// Reports the server's processor time per request of a run: the arms share
// the machine with their clients, and this stays comparable under load.
class ServerCpu {
public:
    // Thread 0 alone takes the reading, because one reading already covers all the server's
    // threads. The name is kept as a view, so its text must outlive this object; the callers pass
    // constants.
    ServerCpu(benchmark::State& state, std::string_view thread) : state_(state), thread_(thread) {
        if (state_.thread_index() == 0) start_ = ThreadCpuNs(thread_);
    }
    ~ServerCpu() {
        // Benchmark adds up the counters of all threads, so only thread 0 may set this one. The
        // test for zero iterations avoids a division by zero.
        if (state_.thread_index() != 0 || state_.iterations() == 0) return;
        // iterations() counts one thread's loop, hence the factor. With 1000 iterations on 32
        // threads there are 32000 requests; 1.6e9 ns of server time is 1.6e6 us, or 50 us per
        // request.
        const double requests = static_cast<double>(state_.iterations()) * state_.threads();
        state_.counters["server_us/req"] = (ThreadCpuNs(thread_) - start_) / 1000.0 / requests;
    }
    ServerCpu(const ServerCpu&) = delete;
    ServerCpu& operator=(const ServerCpu&) = delete;

private:
    benchmark::State& state_;
    std::string_view thread_;
    double start_ = 0;
};

// A control with a hidden input, a caption and a click callback.
class TBenchControl : public TIWControl {
public:
    // Counts the clicks. Only its last digit is ever written out, so the replies keep their length
    // however long a run lasts, and stay comparable with the fixed bytes of the bare server.
    int value = 0;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        const std::string& n = HTMLName();
        // One scratch text for the strings this control writes.
        thread_local std::string s;
        // The scratch string keeps its capacity between renders, which saves allocations. Each
        // assign overwrites the text before it, so a callee given s must not hold on to a
        // reference to it.
        s.assign(n).append(".DoAsyncClick");
        // The callback captures this, so the control must live as long as the registration. Its
        // script finds the caption by the id with the suffix _TEXT that is given to the SPAN
        // below; the two must change together. CDATA keeps the script from being parsed as markup
        // in the XML reply.
        ctx.WebApplication()->RegisterCallBack(s, [this](TStringList&) {
            ++value;
            Invalidate();
            WebApplication()->CallBackResponse().AddJavaScriptToExecute("<![CDATA[document.getElementById(\"" +
                                                                        HTMLName() + "_TEXT\").textContent = \"" +
                                                                        std::to_string(value % 10) + "\";]]>");
        });
        s.assign(n).append("IWCL.show();");
        ctx.AddToInitProc(s);
        auto div = TIWHTMLTag::CreateTag("DIV");
        auto* span = div->Contents().AddTag("SPAN");
        s.assign(n).append("_TEXT");
        span->AddStringParam("id", s);
        s.assign("Caption of ").append(n);
        span->Contents().AddEscapedText(s);
        auto* input = div->Contents().AddTag("INPUT");
        input->AddStringParam("type", "hidden");
        input->AddStringParam("name", n);
        s.assign(n).append("_INPUT");
        input->AddStringParam("id", s);
        // One digit and its terminator, which needs no temporary string: a count of 17 gives "7".
        const char digit[2] = {static_cast<char>('0' + value % 10), 0};
        input->AddStringParam("value", digit);
        auto* button = div->Contents().AddTag("BUTTON");
        // For a control named CONTROL7 this gives processAjaxEvent('onClick',
        // CONTROL7IWCL,'CONTROL7.DoAsyncClick',true, null, true); and the quoted name must equal
        // the one registered as the callback above.
        s.assign("processAjaxEvent('onClick', ")
            .append(n)
            .append("IWCL,'")
            .append(n)
            .append(".DoAsyncClick',true, null, true);");
        button->AddStringParam("onclick", s);
        button->Contents().AddText("Go");
        return div;
    }
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& ctx) override {
        auto tag = TIWXMLTag::CreateTag("control");
        tag->AddStringParam("id", HTMLName());
        tag->AddStringParam("type", "TBENCHCONTROL");
        RenderAsyncCommonProperties(ctx, *tag);
        // The same last digit that RenderHTML puts in the hidden input, so the page and the update
        // agree.
        tag->Contents().AddTag("value")->Contents().AddText(CData(std::to_string(value % 10)));
        return tag;
    }
    // Ignores a value handed in from outside, so that the count depends on clicks alone.
    void SetValue(const std::string&) override {}
};

class TBenchForm : public TIWAppForm {
public:
    TBenchForm() {
        SetTitle("Benchmark page");
        for (int i = 0; i < kControls; ++i) {
            // Numbered from 1, to match the CONTROL1 to CONTROL40 fields that Env writes into the
            // post body.
            auto* c = CreateComponent<TBenchControl>("Control" + std::to_string(i + 1));
            // Four columns, filled row by row: i = 6 is column 2 of row 1, at left 410 and top 50.
            // The size of 180 by 30 leaves gaps of 20 and 10.
            c->SetBounds(10 + (i % 4) * 200, 10 + (i / 4) * 40, 180, 30);
        }
    }
};

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// The bare server: one I/O thread per core, every connection a loop of
// read, answer the fixed bytes, write.
class BareServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // Keeps references to the four arguments, not copies. The caller must keep them alive and
    // unchanged until the server is destroyed, as the I/O threads read them without a lock.
    BareServer(const std::string& page, const Headers& pageHeaders, const std::string& xml, const Headers& xmlHeaders)
        : page_(page), xml_(xml), pageHeaders_(pageHeaders), xmlHeaders_(xmlHeaders), acceptor_(ioc_) {
        // Port 0 lets the system pick a free port, which is read back after the bind.
        const net::ip::tcp::endpoint ep(net::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(ep.protocol());
        acceptor_.bind(ep);
        acceptor_.listen(net::socket_base::max_listen_connections);
        port_ = acceptor_.local_endpoint().port();
        // Has to come before the threads start: run() returns at once when the context has no
        // work, and the pending accept is that work.
        Accept();
        // hardware_concurrency() may return 0 when the count is unknown; at least one thread is
        // needed.
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                // Each thread names itself before it serves anything, so that ThreadCpuNs can find
                // it.
                pthread_setname_np(pthread_self(), kBareThreadName);
                ioc_.run();
            });
    }
    ~BareServer() {
        // Makes run() return even though connections are still waiting for requests. The join must
        // follow, since destroying a joinable std::thread ends the program. Handlers still pending
        // are destroyed with the context and release their connections.
        ioc_.stop();
        for (auto& t : threads_) t.join();
    }
    int Port() const { return port_; }

private:
    // One client connection, owned only by the handler of the operation in progress. Each handler
    // passes the shared pointer on to the next read or write; when an error ends the loop, the
    // last reference goes and the socket closes.
    struct Conn : std::enable_shared_from_this<Conn> {
        Conn(BareServer& s, net::ip::tcp::socket sock) : server(s), stream(std::move(sock)) {}
        BareServer& server;
        beast::tcp_stream stream;
        // Kept across requests, because a read may take in bytes that belong to the next message.
        beast::flat_buffer buffer;
        http::request<http::string_body> req;
        http::response<http::string_body> res;
        void Read() {
            // The read expects an empty message, so the previous request is cleared first.
            req = {};
            http::async_read(stream, buffer, req, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return;
                // The method alone picks the reply: a POST gets the callback XML, anything else
                // the page. The path is not looked at.
                const bool post = self->req.method() == http::verb::post;
                self->res = {};
                self->res.version(11);
                self->res.result(http::status::ok);
                // The framework's own header lines, so that both replies are
                // the same size.
                for (const auto& [k, v] : post ? self->server.xmlHeaders_ : self->server.pageHeaders_)
                    self->res.set(k, v);
                self->res.body() = post ? self->server.xml_ : self->server.page_;
                self->res.keep_alive(self->req.keep_alive());
                // Derives Content-Length from the body, so it must come after the body is
                // assigned.
                self->res.prepare_payload();
                // The write works on res without copying it, which is why res is a member and why
                // the next Read, which leads to its reuse, starts only when the write is done.
                http::async_write(self->stream, self->res, [self](beast::error_code e, std::size_t) {
                    if (!e) self->Read();
                });
            });
        }
    };
    void Accept() {
        // Each accepted socket gets a strand of its own, so the handlers of one connection never
        // overlap although several threads run the context. One accept is pending at a time, and
        // the handler starts the next.
        acceptor_.async_accept(net::make_strand(ioc_), [this](beast::error_code ec, net::ip::tcp::socket s) {
            if (ec) return;
            // Turns off Nagle's algorithm, which could hold back small segments and distort the
            // timing.
            s.set_option(net::ip::tcp::no_delay(true));
            std::make_shared<Conn>(*this, std::move(s))->Read();
            Accept();
        });
    }
    const std::string& page_;
    const std::string& xml_;
    const Headers& pageHeaders_;
    const Headers& xmlHeaders_;
    net::io_context ioc_;
    net::ip::tcp::acceptor acceptor_;
    std::vector<std::thread> threads_;
    int port_ = 0;
};

// Starts the framework server, records a page and a callback reply from it, and only then builds
// the bare server from those recordings. The bare server refers to the strings and headers held
// here, so they must not change afterwards.
struct Env {
    TIWServerControllerBase controller;
    std::unique_ptr<TIWServer> server;
    int port = 0;
    std::unique_ptr<BareServer> raw;
    std::vector<std::unique_ptr<test::HttpClient>> clients, rawClients;
    std::vector<std::string> sessions;
    std::string pageBytes, xmlBytes, postBody;
    BareServer::Headers pageHeaders, xmlHeaders;
    // What the bare server answers too; length and connection it sets itself.
    static BareServer::Headers Kept(const test::HttpHeaders& all) {
        // Header names are compared without regard to case, as HTTP requires.
        BareServer::Headers r;
        for (const auto& [k, v] : all)
            if (!beast::iequals(k, "Content-Length") && !beast::iequals(k, "Connection") &&
                !beast::iequals(k, "Keep-Alive"))
                r.emplace_back(k, v);
        return r;
    }

    Env() {
        TIWAppForm::SetAsMainForm<TBenchForm>();
        controller.SetThreadPoolSize(kSessions + 4);
        server = std::make_unique<TIWServer>(controller);
        port = server->Start("127.0.0.1", 0);
        // Opens one session per client. The first GET returns the session's address in the
        // Location header and the second fetches the page there. The recordings are overwritten on
        // each pass, so the last session's page is the one the bare server repeats.
        for (int i = 0; i < kSessions; ++i) {
            auto c = std::make_unique<test::HttpClient>("127.0.0.1", port);
            auto r = c->Get("/");
            sessions.push_back(r->get_header_value("Location"));
            auto page = c->Get(sessions.back());
            pageBytes = page->body;
            pageHeaders = Kept(page->headers);
            clients.push_back(std::move(c));
        }
        // Gives CONTROL1=0&CONTROL2=1& and so on up to CONTROL40=9&; the last ampersand joins the
        // fields added below.
        for (int i = 0; i < kControls; ++i)
            postBody += "CONTROL" + std::to_string(i + 1) + "=" + std::to_string(i % 10) + "&";
        postBody += "IW_Action=&IW_ActionParam=&IW_Event=onClick";
        // A real click in session 0, made to record the reply. The text is appended directly, so
        // the session address has to end in a slash.
        auto xml = clients[0]->Post(sessions[0] + "callback?callback=CONTROL7.DoAsyncClick", postBody,
                                    "application/x-www-form-urlencoded");
        xmlBytes = xml->body;
        xmlHeaders = Kept(xml->headers);

        raw = std::make_unique<BareServer>(pageBytes, pageHeaders, xmlBytes, xmlHeaders);
        for (int i = 0; i < kSessions; ++i)
            rawClients.push_back(std::make_unique<test::HttpClient>("127.0.0.1", raw->Port()));
    }
    ~Env() {
        // Closes the client connections before either server goes down.
        clients.clear();
        rawClients.clear();
        raw.reset();
        server->Stop();
    }
};

// The benchmark functions receive only their State, so they reach the set-up through this pointer.
// It is set in main before the benchmarks run.
Env* gEnv = nullptr;

void BM_FullPage(benchmark::State& state) {
    // Declared before the loop so that the first reading precedes the requests and the destructor
    // takes the second after them.
    const ServerCpu cpu(state, kServerThreadName);
    // Each thread has its own client and session, so the clients need no lock.
    test::HttpClient& c = *gEnv->clients[state.thread_index()];
    const std::string& url = gEnv->sessions[state.thread_index()];
    for (auto _ : state) {
        auto r = c.Get(url);
        if (!r || r->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(r->body.size());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawFullPage(benchmark::State& state) {
    const ServerCpu cpu(state, kBareThreadName);
    test::HttpClient& c = *gEnv->rawClients[state.thread_index()];
    // The framework's session address is used here too, so that both arms send the same request.
    const std::string& url = gEnv->sessions[state.thread_index()];
    for (auto _ : state) {
        auto r = c.Get(url);
        if (!r || r->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(r->body.size());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Callback(benchmark::State& state) {
    const ServerCpu cpu(state, kServerThreadName);
    test::HttpClient& c = *gEnv->clients[state.thread_index()];
    const std::string url = gEnv->sessions[state.thread_index()] + "callback?callback=CONTROL7.DoAsyncClick";
    for (auto _ : state) {
        auto r = c.Post(url, gEnv->postBody, "application/x-www-form-urlencoded");
        if (!r || r->status != 200) {
            // Prints 0 when no response came at all, otherwise the HTTP status.
            std::fprintf(stderr, "callback: %d\n", r ? r->status : 0);
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(r->body.size());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawCallback(benchmark::State& state) {
    const ServerCpu cpu(state, kBareThreadName);
    test::HttpClient& c = *gEnv->rawClients[state.thread_index()];
    const std::string url = gEnv->sessions[state.thread_index()] + "callback?callback=CONTROL7.DoAsyncClick";
    for (auto _ : state) {
        // Sent as a POST with the same body, which also makes the bare server choose the XML
        // reply.
        auto r = c.Post(url, gEnv->postBody, "application/x-www-form-urlencoded");
        if (!r || r->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(r->body.size());
    }
    state.SetItemsProcessed(state.iterations());
}

// The page render alone, without HTTP: what the framework adds per page.
void BM_RenderOnly(benchmark::State& state) {
    TIWApplication app("0123456789abcdef0123456789abcdef", "127.0.0.1", TIWBrowser::brChrome, "/tmp/qor-bench-none",
                       "/0123456789abcdef0123456789abcdef/");
    TIWServerControllerBase controller;
    TIWRequest request;
    TIWReply reply;
    // One request outside the measurement, so that the cost of the first use of the session is not
    // counted as cost per page.
    ServeSessionRequest(app, controller, request, reply);
    // The count belongs to this thread, so the difference covers just the allocations made here
    // during the loop.
    const long before = tNews;
    for (auto _ : state) {
        reply.body.clear();
        ServeSessionRequest(app, controller, request, reply);
        benchmark::DoNotOptimize(reply.body.data());
    }
    state.counters["allocs/page"] = static_cast<double>(tNews - before) / static_cast<double>(state.iterations());
    // Uses the size of the last page for all iterations.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.body.size()));
}
BENCHMARK(BM_RenderOnly);

// Real time is needed because the client threads spend much of a request waiting, which their own
// processor time would leave out.
BENCHMARK(BM_FullPage)->Threads(kSessions)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawFullPage)->Threads(kSessions)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Callback)->Threads(kSessions)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawCallback)->Threads(kSessions)->UseRealTime()->MinTime(2.0);

// Keeps the requests-per-second of every run for the ratios.
class RateReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the bare function name, without the thread and timing suffixes of the full run
    // name, so main can look up "BM_FullPage". A later run of the same function replaces the
    // earlier value.
    std::map<std::string, double> rate, serverCpu;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) rate[r.run_name.function_name] = it->second;
            const auto cpu = r.counters.find("server_us/req");
            if (cpu != r.counters.end()) serverCpu[r.run_name.function_name] = cpu->second;
        }
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Env env;
    gEnv = &env;
    std::printf("page %zu bytes, callback reply %zu bytes, %d sessions\n", env.pageBytes.size(), env.xmlBytes.size(),
                kSessions);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* raw) {
        // A benchmark left out by a filter has no entry; the lookup then yields 0 and the ratio is
        // shown as 0.00 instead of dividing by zero. Rates of 45000 and 50000 give 0.90.
        const double a = reporter.rate[ours], b = reporter.rate[raw];
        return b > 0 ? a / b : 0.0;
    };
    std::printf("full page: %.2f of the bare server's requests/s (target >= 0.8)\n",
                ratio("BM_FullPage", "BM_RawFullPage"));
    std::printf("callback:  %.2f of the bare server's requests/s (target >= 0.8)\n",
                ratio("BM_Callback", "BM_RawCallback"));
    std::printf("server processor time per request: page %.1f us (bare %.1f us), callback %.1f us (bare %.1f us)\n",
                reporter.serverCpu["BM_FullPage"], reporter.serverCpu["BM_RawFullPage"],
                reporter.serverCpu["BM_Callback"], reporter.serverCpu["BM_RawCallback"]);
    gEnv = nullptr;
    benchmark::Shutdown();
    return 0;
}
