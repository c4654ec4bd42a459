/*
 * Judges a reply by running totals: Start clears them, and each WindowKept call compares the bytes
 * taken so far with the total at the last window kept.
 */
#include "platform/web/IWHttpPacing.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace qor {

void THttpReplyPace::Start(Clock::time_point began, std::size_t unsentBefore, std::size_t firstWritten) {
    start_ = began;
    written_ = firstWritten;
    windowTaken_ = 0;
    step_ = 0;
    largestStep_ = 0;
    lastProgress_ = began;
    unsentBefore_ = unsentBefore;
}

bool THttpReplyPace::WindowKept(Clock::time_point now, std::size_t unsent) {
    const std::uint64_t had = written_ + unsentBefore_;
    // With 1000 written, 200 queued before and 300 queued now, 900 were taken; a queue larger than
    // the sum gives 0 instead of wrapping.
    const std::uint64_t taken = had > unsent ? had - unsent : 0;
    const auto wanted = static_cast<std::uint64_t>(static_cast<double>(minBytesPerSecond_) *
                                                   std::chrono::duration<double>(now - start_).count());
    if (taken > windowTaken_) {
        // Windows with progress in a row make one step: a receive window
        // may open in pieces a check falls between.
        step_ += taken - windowTaken_;
        largestStep_ = std::max(largestStep_, step_);
        lastProgress_ = now;
    } else {
        step_ = 0;
    }
    const std::chrono::duration<double> stepTime(static_cast<double>(largestStep_) /
                                                 static_cast<double>(minBytesPerSecond_));
    const auto idle = now - lastProgress_;
    // Idling fails only once both limits are reached: a largest step of 50000 bytes at 10000 a
    // second allows 5 s, even when two windows are shorter. The average still applies during that
    // pause.
    if ((idle >= kIdleReplyWindows * window_ && idle >= stepTime) || taken < wanted) return false;
    windowTaken_ = taken;
    return true;
}

std::size_t SocketUnsentBytes(int fd) {
    int n = 0;
    if (ioctl(fd, SIOCOUTQ, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

}  // namespace qor
