#pragma once
// Test environment of the web layer: a session with pages, served without a
// socket. Render a page, post fields, fire a callback by name and look at the
// HTML or XML that comes back.
//
//   qor::test::TestApp app;
//   auto* form = app.CreateForm<TMyForm>();
//   std::string html = app.RenderPage();
//   std::string xml = app.CallBack("GRID1.DoAsyncNextPage", {{"GRID1", "state"}});
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWRequest.h"
#include "platform/web/IWServerController.h"

namespace qor::test {

class TestApp {
public:
    explicit TestApp(TIWBrowser browser = TIWBrowser::brChrome);
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    TIWApplication& Session() { return *app_; }
    TIWServerControllerBase& Controller() { return controller_; }

    // Creates a page as a request would (the session is current) and shows it.
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        TIWSessionScope scope(app_.get());
        ScopedFormatSettings settings(app_->FormatSettings());
        T* form = app_->CreateForm<T>(std::forward<Args>(args)...);
        form->Show();
        return form;
    }

    // Runs code as page code runs: on this thread with the session current.
    template <class F>
    decltype(auto) InSession(F&& f) {
        TIWSessionScope scope(app_.get());
        ScopedFormatSettings settings(app_->FormatSettings());
        return f();
    }

    // The full page (HTML).
    std::string RenderPage();
    // A full submit of `action` with `param` plus the given fields, then the
    // GET its redirect leads to; the rendered page comes back (or the
    // submit's own reply when it is no redirect, a file say).
    std::string Submit(std::string_view action, std::string_view param, std::vector<TIWField> fields = {});
    // What a browser shows for a submit's reply: the page its redirect to
    // the session leads to (with the notes the submit left for it), else the
    // reply itself.
    std::string Follow(const TIWReply& posted);
    // An asynchronous callback by name; the XML reply comes back.
    std::string CallBack(std::string_view name, std::vector<TIWField> fields = {});
    // Any request, sent as it is; the whole reply. A request without a
    // User-Agent gets one of the session's browser family.
    TIWReply Request(const TIWRequest& request);
    // The page state a browser showing the last page drawn posts (Submit and
    // CallBack add it unless the fields name one); a page that was never
    // drawn here gets a state drawn for it.
    std::string PageState();
    // The page state a page carries ("" when none).
    static std::string PageStateOf(std::string_view page);
    // A User-Agent of that browser family ("" for the unknown family).
    static std::string UserAgentOf(TIWBrowser browser);
    const TIWReply& LastReply() const { return last_; }

    // The text of the alert a page or reply carries ("" when none): a page's
    // as written in its script (escaped), a reply's error or message as sent.
    static std::string AlertOf(const std::string& pageOrReply);
    // The fields of the state a page's start-up gives the grid named grid
    // (its hidden input, "|"-separated, still percent-encoded); empty when
    // the page starts no such grid.
    static std::vector<std::string> GridStateOf(const std::string& page, std::string_view grid);
    static std::string JoinGridState(const std::vector<std::string>& fields);

private:
    std::string cacheRoot_;
    TIWServerControllerBase controller_;
    std::unique_ptr<TIWApplication> app_;
    TIWReply last_;
    std::string pageState_;
};

// Publishes an application's controller for a scope (cached pictures and
// uploads go through the running controller), and withdraws it after.
class ControllerScope {
public:
    explicit ControllerScope(TestApp& app) { SetGServerController(&app.Controller()); }
    ~ControllerScope() { SetGServerController(nullptr); }
    ControllerScope(const ControllerScope&) = delete;
    ControllerScope& operator=(const ControllerScope&) = delete;
};

// A settable clock for code that takes a time source.
class FakeClock {
public:
    std::chrono::steady_clock::time_point Now() const { return now_.load(); }
    // Server threads read the clock while a test moves it.
    void Advance(std::chrono::steady_clock::duration d) { now_.store(now_.load() + d); }
    auto Function() {
        return [this] { return now_.load(); };
    }

private:
    std::atomic<std::chrono::steady_clock::time_point> now_{std::chrono::steady_clock::now()};
};

}  // namespace qor::test
