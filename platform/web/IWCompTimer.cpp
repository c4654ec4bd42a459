/*
 * Puts a timer into the page and raises a server event at its ticks. RenderHTML picks the tick
 * script, async callback before full submit, and stores it in tick_; StartScript wraps it in a
 * call that starts, restarts or stops the browser timer. RenderAsync sends that call again, so it
 * depends on the tick_ left by an earlier RenderHTML.
 */
#include "platform/web/IWCompTimer.h"

#include <algorithm>

#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// One browser timer per control name; starting again replaces it. A tick
// is skipped while the previous tick's callback is still queued or running.
constexpr std::string_view kTimerScript =
    "var IWStdTimers = {};\r"
    "function IWStdTimerStart(name, interval, tick) {\r"
    "  if (IWStdTimers[name]) window.clearInterval(IWStdTimers[name]);\r"
    "  IWStdTimers[name] = null;\r"
    "  if (interval > 0) IWStdTimers[name] = window.setInterval(function () {\r"
    "    if (IWCallbackPending()) return;\r"
    "    tick();\r"
    "  }, interval);\r"
    "}\r";

}  // namespace

TIWTimer::TIWTimer() {
    SetRenderSize(false);
    SetBounds(0, 0, 0, 0);
}

void TIWTimer::SetInterval(int v) {
    v = std::max(v, 0);
    if (interval_ == v) return;
    interval_ = v;
    Invalidate();
}

std::string TIWTimer::StartScript() const {
    // 0 makes the page script clear the timer and start none: when disabled, at interval 0, or
    // without a tick script. Otherwise an interval of 10 is raised to 50.
    const int interval = (Enabled() && interval_ > 0 && !tick_.empty()) ? std::max(interval_, kMinInterval) : 0;
    // The text from SubmitCall begins with "return", which is legal because tick_ runs inside this
    // function.
    return "IWStdTimerStart('" + JSString(HTMLName()) + "', " + std::to_string(interval) + ", function () { " + tick_ +
           " });";
}

std::unique_ptr<TIWHTMLTag> TIWTimer::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    tick_.clear();
    if (OnAsyncTimer) {
        const TIWAsyncEvent* ev = &OnAsyncTimer;
        // The event is tested again at each tick, as it may have been cleared since the page was
        // rendered.
        RegisterAsync(AContext, "DoOnAsyncTimer", [this, ev](TStringList& params) {
            if (*ev) (*ev)(*this, params);
        });
        tick_ = AsyncCall("onTimer", "DoOnAsyncTimer");
    } else if (OnTimer) {
        tick_ = SubmitCall("", false);
    }
    AContext.AddToJavaScriptOnce(kTimerScript);
    AContext.AddToInitProc(StartScript());
    auto tag = TIWHTMLTag::CreateTag("SPAN");
    tag->AddStringParam("style", "display:none;");
    return tag;
}

std::unique_ptr<TIWXMLTag> TIWTimer::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    // Asks for the enabled property alone, since the hidden span has no visible position or size
    // to update.
    auto tag = NewAsyncTag(AContext, "TIWTIMER", AsyncProp(acpEnabled));
    if (TIWApplication* app = AContext.WebApplication()) app->CallBackResponse().AddJavaScriptToExecute(StartScript());
    return tag;
}

void TIWTimer::Submit(const std::string&) {
    if (CanFire() && OnTimer) OnTimer(*this);
}

}  // namespace qor
