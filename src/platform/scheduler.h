// Timers and idle time of the user-interface thread, behind an interface so that the
// engine runs under Qt, under a manual clock in tests, or without any (batch work).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace kalvet {

// A timer that calls its handler every Interval milliseconds while it is enabled.
class TTimer {
public:
    virtual ~TTimer() = default;
    virtual void SetEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool Enabled() const = 0;
    // Disables and enables again: the next call comes a whole interval from now.
    void Restart() {
        SetEnabled(false);
        SetEnabled(true);
    }
};

class IScheduler {
public:
    virtual ~IScheduler() = default;
    // A disabled timer; the handler runs on the user-interface thread from the event loop.
    [[nodiscard]] virtual std::unique_ptr<TTimer> CreateTimer(int32_t intervalMs,
                                                              std::function<void()> onTimer) = 0;
    // Monotonic time in microseconds, for the length of idle slices.
    [[nodiscard]] virtual int64_t NowMicros() = 0;
};

} // namespace kalvet
