// Serving speed of the web framework over loopback HTTP with 32 concurrent
// sessions: a page of 40 simple controls and a callback cycle, each beside a
// plain cpp-httplib server that answers the same bytes. Prints the ratios
// (targets: full page >= 0.5, callback >= 0.6 of the plain server).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <map>
#include <memory>
#include <string>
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

// Allocation count of the render benchmark (reported as a counter).
// GCC pairs the inlined std::string allocations with the replaced operators
// below and warns of a mismatch that cannot happen: both use malloc/free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> gNews{0};
void* operator new(std::size_t n) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace qor;

constexpr int kSessions = 32;
constexpr int kControls = 40;

// A control with a hidden input, a caption and a click callback.
class TBenchControl : public TIWControl {
public:
    int value = 0;
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        const std::string& n = HTMLName();
        // One scratch text for the strings this control writes.
        thread_local std::string s;
        s.assign(n).append(".DoAsyncClick");
        ctx.WebApplication()->RegisterCallBack(s, [this](TStringList&) {
            ++value;
            Invalidate();
            WebApplication()->CallBackResponse().AddJavaScriptToExecute(
                "<![CDATA[document.getElementById(\"" + HTMLName() + "_TEXT\").textContent = \"" +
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
        const char digit[2] = {static_cast<char>('0' + value % 10), 0};
        input->AddStringParam("value", digit);
        auto* button = div->Contents().AddTag("BUTTON");
        s.assign("processAjaxEvent('onClick', ").append(n).append("IWCL,'").append(n).append(
            ".DoAsyncClick',true, null, true);");
        button->AddStringParam("onclick", s);
        button->Contents().AddText("Go");
        return div;
    }
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& ctx) override {
        auto tag = TIWXMLTag::CreateTag("control");
        tag->AddStringParam("id", HTMLName());
        tag->AddStringParam("type", "TBENCHCONTROL");
        RenderAsyncCommonProperties(ctx, *tag);
        tag->Contents().AddTag("value")->Contents().AddText(CData(std::to_string(value % 10)));
        return tag;
    }
    void SetValue(const std::string&) override {}
};

class TBenchForm : public TIWAppForm {
public:
    TBenchForm() {
        SetTitle("Benchmark page");
        for (int i = 0; i < kControls; ++i) {
            auto* c = CreateComponent<TBenchControl>("Control" + std::to_string(i + 1));
            c->SetBounds(10 + (i % 4) * 200, 10 + (i / 4) * 40, 180, 30);
        }
    }
};

struct Env {
    TIWServerControllerBase controller;
    std::unique_ptr<TIWServer> server;
    int port = 0;
    httplib::Server raw;
    std::thread rawThread;
    int rawPort = 0;
    std::vector<std::unique_ptr<httplib::Client>> clients, rawClients;
    std::vector<std::string> sessions;
    std::string pageBytes, xmlBytes, postBody;

    Env() {
        TIWAppForm::SetAsMainForm<TBenchForm>();
        controller.SetThreadPoolSize(kSessions + 4);
        server = std::make_unique<TIWServer>(controller);
        port = server->Start("127.0.0.1", 0);
        for (int i = 0; i < kSessions; ++i) {
            auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
            c->set_keep_alive(true);
            c->set_tcp_nodelay(true);
            auto r = c->Get("/");
            sessions.push_back(r->get_header_value("Location"));
            pageBytes = c->Get(sessions.back())->body;
            clients.push_back(std::move(c));
        }
        for (int i = 0; i < kControls; ++i)
            postBody += "CONTROL" + std::to_string(i + 1) + "=" + std::to_string(i % 10) + "&";
        postBody += "IW_Action=&IW_ActionParam=&IW_Event=onClick";
        xmlBytes = clients[0]
                       ->Post(sessions[0] + "callback?callback=CONTROL7.DoAsyncClick", postBody,
                              "application/x-www-form-urlencoded")
                       ->body;

        // The plain server: same pool size, same socket options, same bytes.
        raw.new_task_queue = [] { return new httplib::ThreadPool(kSessions + 4); };
        raw.set_tcp_nodelay(true);
        raw.set_keep_alive_max_count(100000);
        raw.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("Referrer-Policy", "no-referrer");
            res.set_content(pageBytes, "text/html; charset=utf-8");
        });
        raw.Post(".*", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("Referrer-Policy", "no-referrer");
            res.set_content(xmlBytes, "text/xml; charset=utf-8");
        });
        rawPort = raw.bind_to_any_port("127.0.0.1");
        rawThread = std::thread([this] { raw.listen_after_bind(); });
        for (int i = 0; i < kSessions; ++i) {
            auto c = std::make_unique<httplib::Client>("127.0.0.1", rawPort);
            c->set_keep_alive(true);
            c->set_tcp_nodelay(true);
            rawClients.push_back(std::move(c));
        }
    }
    ~Env() {
        clients.clear();
        rawClients.clear();
        raw.stop();
        rawThread.join();
        server->Stop();
    }
};

Env* gEnv = nullptr;

void BM_FullPage(benchmark::State& state) {
    httplib::Client& c = *gEnv->clients[state.thread_index()];
    const std::string& url = gEnv->sessions[state.thread_index()];
    for (auto _ : state) {
        auto r = c.Get(url);
        if (!r || r->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(r->body.size());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawFullPage(benchmark::State& state) {
    httplib::Client& c = *gEnv->rawClients[state.thread_index()];
    const std::string& url = gEnv->sessions[state.thread_index()];
    for (auto _ : state) {
        auto r = c.Get(url);
        if (!r || r->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(r->body.size());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Callback(benchmark::State& state) {
    httplib::Client& c = *gEnv->clients[state.thread_index()];
    const std::string url = gEnv->sessions[state.thread_index()] + "callback?callback=CONTROL7.DoAsyncClick";
    for (auto _ : state) {
        auto r = c.Post(url, gEnv->postBody, "application/x-www-form-urlencoded");
        // An idle keep-alive connection the server closed (the previous
        // benchmark left it idle past the keep-alive time-out): drop the dead
        // socket and connect again.
        if (!r) {
            c.stop();
            r = c.Post(url, gEnv->postBody, "application/x-www-form-urlencoded");
        }
        if (!r || r->status != 200) {
            std::fprintf(stderr, "callback: %s %d\n", r ? "status" : httplib::to_string(r.error()).c_str(),
                         r ? r->status : 0);
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(r->body.size());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawCallback(benchmark::State& state) {
    httplib::Client& c = *gEnv->rawClients[state.thread_index()];
    const std::string url = gEnv->sessions[state.thread_index()] + "callback?callback=CONTROL7.DoAsyncClick";
    for (auto _ : state) {
        auto r = c.Post(url, gEnv->postBody, "application/x-www-form-urlencoded");
        if (!r) r = c.Post(url, gEnv->postBody, "application/x-www-form-urlencoded");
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
    ServeSessionRequest(app, controller, request, reply);
    const long before = gNews.load();
    for (auto _ : state) {
        reply.body.clear();
        ServeSessionRequest(app, controller, request, reply);
        benchmark::DoNotOptimize(reply.body.data());
    }
    state.counters["allocs/page"] = static_cast<double>(gNews.load() - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.body.size()));
}
BENCHMARK(BM_RenderOnly);

BENCHMARK(BM_FullPage)->Threads(kSessions)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawFullPage)->Threads(kSessions)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Callback)->Threads(kSessions)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawCallback)->Threads(kSessions)->UseRealTime()->MinTime(2.0);

// Keeps the requests-per-second of every run for the ratios.
class RateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) rate[r.run_name.function_name] = it->second;
        }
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
        const double a = reporter.rate[ours], b = reporter.rate[raw];
        return b > 0 ? a / b : 0.0;
    };
    std::printf("full page: %.2f of the plain server's requests/s (target >= 0.5)\n",
                ratio("BM_FullPage", "BM_RawFullPage"));
    std::printf("callback:  %.2f of the plain server's requests/s (target >= 0.6)\n",
                ratio("BM_Callback", "BM_RawCallback"));
    gEnv = nullptr;
    benchmark::Shutdown();
    return 0;
}
