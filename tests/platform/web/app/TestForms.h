#pragma once
// Pages and controls of the framework's own tests: a trivial control that
// keeps a value in a hidden input, a control whose events fail, and a page
// that holds them. Shared by the in-process tests and the test server.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/data/ADODB.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServerController.h"

namespace qor::test {

// Keeps a text in a hidden input (NAME = HTML name, ID = name + "_INPUT")
// and shows it in a span. Submit counts; the callback appends "!".
class TValueControl : public TIWControl {
public:
    std::string value;
    std::string lastSubmit;
    int submits = 0;
    int asyncCalls = 0;
    std::string lastEventParams;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        const std::string& n = HTMLName();
        ctx.WebApplication()->RegisterCallBack(
            n + ".DoAsyncChange", [this](TStringList& params) { DoAsyncChange(params); }, this);
        ctx.AddScriptFile("/js/IWCore.js");
        ctx.AddToInitProc("window." + n + "Loaded = true;");
        // The value as page script holds it (a stored "<!--<script>" must
        // leave the page's scripts intact).
        ctx.AddToInitProc("window." + n + "Value = \"" + JSString(value) + "\"; window." + n +
                          "Submits = " + std::to_string(submits) + ";");
        // A page whose start-up script cannot even be parsed.
        if (value == "break-init") ctx.AddToInitProc("}{");
        ctx.AddToJavaScriptOnce("function TValueControlHello() { return 'hello'; }");
        ctx.AddValidation("getSubmitForm()." + n + ".value == 'invalid'", n + " is invalid.");
        auto div = TIWHTMLTag::CreateTag("DIV");
        auto* span = div->Contents().AddTag("SPAN");
        span->AddStringParam("ID", n + "_TEXT");
        span->Contents().AddEscapedText(value);
        auto* input = div->Contents().AddTag("INPUT");
        input->AddStringParam("TYPE", "hidden");
        input->AddStringParam("NAME", n);
        input->AddStringParam("ID", n + "_INPUT");
        input->AddStringParam("VALUE", value);
        auto* last = div->Contents().AddTag("SPAN");
        last->AddStringParam("ID", n + "_LAST");
        last->Contents().AddEscapedText(lastSubmit);
        auto* submit = div->Contents().AddTag("BUTTON");
        submit->AddStringParam("type", "button");
        submit->AddStringParam("id", n + "_SUBMIT");
        submit->AddStringParam("onclick", "return SubmitClick('" + n + "','go',false);");
        submit->Contents().AddText("Submit");
        auto* file = div->Contents().AddTag("INPUT");
        file->AddStringParam("type", "file");
        file->AddStringParam("name", n + "_FILE");
        file->AddStringParam("id", n + "_FILE");
        auto* async = div->Contents().AddTag("BUTTON");
        async->AddStringParam("type", "button");
        async->AddStringParam("id", n + "_ASYNC");
        async->AddStringParam(
            "onclick", "processAjaxEvent('onChange', " + IWCLName() + ",'" + n + ".DoAsyncChange',true, null, true);");
        async->Contents().AddText("Async");
        return div;
    }

    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& ctx) override {
        auto tag = TIWXMLTag::CreateTag("control");
        tag->AddStringParam("id", HTMLName());
        tag->AddStringParam("type", "TVALUECONTROL");
        RenderAsyncCommonProperties(ctx, *tag);
        tag->Contents().AddTag("value")->Contents().AddText(CData(value));
        ctx.AddToUpdateInitProc("IWTop()." + HTMLName() + "Updated = (IWTop()." + HTMLName() + "Updated || 0) + 1;");
        return tag;
    }

    void SetValue(const std::string& v) override {
        if (v == "reject") throw EConvertError("Value rejected");
        value = v;
    }

    void Submit(const std::string& param) override {
        ++submits;
        lastSubmit = param;
        if (const TIWUploadedFile* f = WebApplication()->UploadedFile(HTMLName() + "_FILE"))
            lastSubmit += " file " + f->fileName + " " + std::to_string(f->data.size()) + " " + f->contentType;
        // Script queued by a submit runs on the page that follows it.
        if (param == "script") WebApplication()->CallBackResponse().AddJavaScriptToExecute("window.submitScript = 1;");
        if (param == "download") {
            // The reply is a file: the page stays where it is.
            const std::string path = TIWServerControllerBase().NewCacheFile("report.txt");
            std::ofstream(path, std::ios::binary) << "report of " << value;
            WebApplication()->SendFile(path, true, "text/plain; charset=utf-8", "report.txt");
        }
    }

    void DoAsyncChange(TStringList& params) {
        ++asyncCalls;
        lastEventParams = params.Text();
        value += "!";
        Invalidate();
        // Wrapped as the controls send it; the text carries "]]>" and "</".
        WebApplication()->CallBackResponse().AddJavaScriptToExecute("<![CDATA[document.getElementById(\"" + HTMLName() +
                                                                    "_TEXT\").textContent = \"" + JSString(value) +
                                                                    "\"; window.lastExecute = \"a]]>b</script>\";]]>");
    }
};

// Fails in its submit and its callback.
class TFailingControl : public TIWControl {
public:
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        const std::string& n = HTMLName();
        ctx.WebApplication()->RegisterCallBack(n + ".DoAsyncBoom",
                                               [](TStringList&) { throw EInvalidOperation("Boom in callback"); });
        ctx.WebApplication()->RegisterCallBack(n + ".DoAsyncCache", [](TStringList&) {
            TIWServerControllerBase controller;
            const std::string path = controller.NewCacheFile("png");
            std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n", 8) << "data";
            const std::string name = path.substr(path.rfind('/') + 1);
            WebApplication()->CallBackResponse().AddJavaScriptToExecute(
                "window.lastCacheURL = \"" + JSString(controller.GetUserCacheURL() + name) + "\";");
        });
        auto div = TIWHTMLTag::CreateTag("DIV");
        auto* b = div->Contents().AddTag("BUTTON");
        b->AddStringParam("type", "button");
        b->AddStringParam("id", n + "_SUBMIT");
        b->AddStringParam("onclick", "return SubmitClick('" + n + "','',false);");
        b->Contents().AddText("Fail");
        return div;
    }
    void Submit(const std::string&) override { throw EInvalidOperation("Boom in submit"); }
};

// Callbacks that record how many of them run at once: each waits a little
// for a partner before it returns.
struct TOverlap {
    static std::atomic<int>& InFlight() {
        static std::atomic<int> n{0};
        return n;
    }
    static std::atomic<int>& Max() {
        static std::atomic<int> n{0};
        return n;
    }
    static void Run(std::chrono::milliseconds wait) {
        const int now = ++InFlight();
        int seen = Max().load();
        while (now > seen && !Max().compare_exchange_weak(seen, now)) {
        }
        const auto until = std::chrono::steady_clock::now() + wait;
        while (InFlight().load() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        seen = Max().load();
        const int both = InFlight().load();
        while (both > seen && !Max().compare_exchange_weak(seen, both)) {
        }
        --InFlight();
    }
};

class TOverlapControl : public TIWControl {
public:
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        ctx.WebApplication()->RegisterCallBack(HTMLName() + ".DoAsyncWait",
                                               [](TStringList&) { TOverlap::Run(std::chrono::milliseconds(400)); });
        return TIWHTMLTag::CreateTag("DIV");
    }
};

// A callback that holds its thread until the test lets it go, as a page
// waiting on a database would.
struct TBlock {
    static TBlock& Get() {
        static TBlock b;
        return b;
    }
    std::mutex mutex;
    std::condition_variable cv;
    int held = 0;
    bool released = false;
    void Hold() {
        std::unique_lock lock(mutex);
        ++held;
        cv.notify_all();
        cv.wait(lock, [this] { return released; });
        --held;
    }
    // Waits until n callbacks are held; false after a minute.
    bool WaitHeld(int n) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return held >= n; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }
    // Holds callbacks again (after every held one has left).
    void Rearm() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return held == 0; });
        released = false;
    }
};

class TBlockControl : public TIWControl {
public:
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        ctx.WebApplication()->RegisterCallBack(HTMLName() + ".DoAsyncHold", [](TStringList&) { TBlock::Get().Hold(); });
        return TIWHTMLTag::CreateTag("DIV");
    }
};

class TBlockForm : public TIWAppForm {
public:
    TBlockForm() {
        SetTitle("Blocking page");
        CreateComponent<TBlockControl>("Block1");
    }
};

// A control without click handling of its own: the framework's built-in
// click serves it; its font goes into the asynchronous reply.
class TClickControl : public TIWControl {
public:
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& ctx) override {
        auto div = TIWHTMLTag::CreateTag("DIV");
        div->AddStringParam("style", Font().FontToStringStyle(ctx.Browser()));
        div->Contents().AddEscapedText("Click me");
        return div;
    }
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& ctx) override {
        auto tag = TIWXMLTag::CreateTag("control");
        tag->AddStringParam("id", HTMLName());
        tag->AddStringParam("type", "TCLICKCONTROL");
        RenderAsyncCommonProperties(ctx, *tag);
        return tag;
    }
};

// The test page: one value control in a region, one failing control.
class TTestForm : public TIWAppForm {
public:
    TValueControl* Value1;
    TFailingControl* Boom;
    TIWRegion* Region1;
    TOverlapControl* Wait;
    TClickControl* Click1;
    int click1Submits = 0;

    TTestForm() {
        SetTitle("Framework test");
        SetBounds(0, 0, 640, 480);
        SetLockUntilLoaded(true);
        SetLockOnSubmit(true);
        SetBrowserSecurityCheck(true);
        Region1 = CreateComponent<TIWRegion>("Region1");
        Region1->SetBounds(10, 10, 400, 100);
        Value1 = CreateComponent<TValueControl>("Value1");
        Value1->SetParent(Region1);
        Value1->SetBounds(5, 5, 300, 40);
        Value1->value = "start";
        Boom = CreateComponent<TFailingControl>("Boom");
        Boom->SetBounds(10, 200, 200, 30);
        Wait = CreateComponent<TOverlapControl>("Wait");
        Wait->SetBounds(10, 250, 10, 10);
        Wait->ScriptEvents().HookEvent("onClick", "window.waitClicked = (window.waitClicked || 0) + 1");
        Click1 = CreateComponent<TClickControl>("Click1");
        Click1->SetBounds(300, 200, 120, 30);
        Click1->Font().SetFontName("serif");
        Click1->Font().SetItalic(true);
        // Each click turns bold, red and larger on or off.
        Click1->OnAsyncClick = [](TIWControl& sender, TStringList&) {
            TIWFont& f = sender.Font();
            const bool on = !f.Bold();
            f.SetBold(on);
            f.SetColor(on ? clRed : clNone);
            f.SetSize(on ? 14 : 10);
            qor::WebApplication()->CallBackResponse().AddJavaScriptToExecute(
                "window.click1Count = (window.click1Count || 0) + 1;");
        };
        Click1->OnClick = [this](TIWControl&) { ++click1Submits; };
    }
};

// A page whose teardown fails, as one whose data cannot be saved when it
// closes: its OnDestroy raises. A submit of its button shows the framework
// test page and releases it.
class TFailingTeardownForm : public TIWAppForm {
public:
    static std::atomic<int>& Destroyed() {
        static std::atomic<int> n{0};
        return n;
    }

    class TLeaveControl : public TIWControl {
    public:
        std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext&) override {
            return TIWHTMLTag::CreateTag("DIV");
        }
        void Submit(const std::string&) override {
            auto* page = dynamic_cast<TIWAppForm*>(Owner());
            qor::WebApplication()->CreateForm<TTestForm>()->Show();
            page->Release();
        }
    };

    TFailingTeardownForm() {
        SetTitle("Failing teardown");
        CreateComponent<TLeaveControl>("Leave1");
        OnDestroy = [](TIWAppForm&) {
            ++Destroyed();
            throw EInvalidOperation("Cannot save the pending row: the key exists.");
        };
    }
};

// A page over a database, as the demonstration's data pages are: its
// connection and query live as long as the page. The file is the one
// QOR_TESTAPP_DATABASE names (the demonstration's demos.db).
class TDatabaseForm : public TIWAppForm {
public:
    static constexpr const char* kDatabaseVariable = "QOR_TESTAPP_DATABASE";
    TADOConnection Connection;
    TADOQuery Query;
    TValueControl* Value1;

    TDatabaseForm() {
        SetTitle("Database page");
        const char* file = std::getenv(kDatabaseVariable);
        Connection.SetConnectionString(std::string("Data Source=") + (file ? file : ""));
        Query.SetConnection(&Connection);
        Query.SQL().SetText("SELECT Company FROM customer ORDER BY CustNo");
        Query.Open();
        Value1 = CreateComponent<TValueControl>("Value1");
        Value1->value = Query.FieldByName("Company").AsString();
    }
};

}  // namespace qor::test
