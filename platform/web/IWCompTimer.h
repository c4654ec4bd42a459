#pragma once
// A timer that runs in the browser and raises its event on the server:
// OnAsyncTimer by callback at every tick, or OnTimer by a full submit.
#include "platform/web/IWCompBase.h"

namespace qor {

class TIWTimer : public TIWStdControl {
public:
    TIWTimer();

    // Milliseconds between ticks; 0 stops the timer.
    int Interval() const { return interval_; }
    void SetInterval(int v);
    // The timer runs while Enabled.

    TIWNotifyEvent OnTimer;
    TIWAsyncEvent OnAsyncTimer;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void Submit(const std::string& AValue) override;

    // Shortest interval the browser is asked for, so a page cannot flood
    // the server.
    static constexpr int kMinInterval = 50;

private:
    std::string StartScript() const;
    int interval_ = 1000;
    std::string tick_;
};

}  // namespace qor
