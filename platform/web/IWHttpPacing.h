#pragma once
// The pace a reply's client must keep: judged at the end of each window by
// what left the socket's queue, so that a reader that stopped loses its
// connection and its buffers while a slow but steady one gets the reply.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace qor {

class THttpReplyPace {
public:
    using Clock = std::chrono::steady_clock;

    THttpReplyPace(std::chrono::milliseconds window, std::size_t minBytesPerSecond)
        : window_(window), minBytesPerSecond_(minBytesPerSecond) {}

    // From before the reply's first write, with what the socket held unsent
    // then: bytes of that write the client took while it ran are the
    // client's too.
    void Start(Clock::time_point began, std::size_t unsentBefore, std::size_t firstWritten);
    // Bytes handed to the socket since.
    void Wrote(std::size_t n) { written_ += n; }
    // At the end of a window, with the socket's unsent bytes now: whether
    // the client took, since the reply began, the minimum on average (bytes
    // that left the socket's queue: those handed to it and those it held at
    // the start, less those it holds now), and a byte within two windows or
    // within the time the minimum rate takes to read the largest step it
    // took; when it did, the next window begins. A receiver that reads
    // slowly opens its window in steps (half its buffer, or pieces of it
    // that windows in a row take, and a buffer the system grew takes
    // bigger ones): it must read what a step brought before it opens the
    // next, so a reader at the minimum rate or above has taken a byte more
    // before that time is up, however big its buffer, while one that
    // stopped goes then; what it holds meanwhile counts against the
    // server's caps. A window may also pass without a write completing (the
    // system wakes a writer only once a good part of the queue has gone),
    // so what the queue lost counts as much as what was written.
    bool WindowKept(Clock::time_point now, std::size_t unsent);
    std::chrono::milliseconds Window() const { return window_; }

    // A reply whose client takes nothing for this many windows running is
    // closed, unless its largest step was bigger than the minimum rate
    // reads in that time: one window may pass without a byte while a slow
    // reader's receive window waits to open by a step.
    static constexpr int kIdleReplyWindows = 2;

private:
    std::chrono::milliseconds window_;
    std::size_t minBytesPerSecond_;
    // Since the reply began: when, the bytes written, the socket's unsent
    // bytes then, and the bytes taken by the start of this window; the
    // step under way (taken over windows in a row) and the largest.
    Clock::time_point start_;
    std::uint64_t written_ = 0;
    std::size_t unsentBefore_ = 0;
    std::uint64_t windowTaken_ = 0, step_ = 0, largestStep_ = 0;
    Clock::time_point lastProgress_;
};

// Bytes a socket holds that its peer has not acknowledged (0 when the
// system does not say): their fall over a reply's window, with the bytes
// written in it, is what the client took.
std::size_t SocketUnsentBytes(int fd);

}  // namespace qor
