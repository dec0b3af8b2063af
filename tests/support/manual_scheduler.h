// A scheduler with a hand-driven clock: timers fire only when a test advances time.
#pragma once

#include "platform/scheduler.h"

#include <algorithm>
#include <set>

namespace kalvet::test {

class ManualScheduler final : public IScheduler {
public:
    class Timer final : public TTimer {
    public:
        Timer(ManualScheduler& s, int32_t interval, std::function<void()> fn)
            : FScheduler(s), FInterval(interval), FFn(std::move(fn)) {
            s.FTimers.insert(this);
        }
        ~Timer() override { FScheduler.FTimers.erase(this); }
        void SetEnabled(bool enabled) override {
            if (enabled && !FEnabled) FDue = FScheduler.FNow + int64_t(FInterval) * 1000;
            FEnabled = enabled;
        }
        [[nodiscard]] bool Enabled() const override { return FEnabled; }

    private:
        friend class ManualScheduler;
        ManualScheduler& FScheduler;
        int32_t FInterval;
        std::function<void()> FFn;
        bool FEnabled = false;
        int64_t FDue = 0;
    };

    std::unique_ptr<TTimer> CreateTimer(int32_t intervalMs,
                                        std::function<void()> onTimer) override {
        return std::make_unique<Timer>(*this, intervalMs, std::move(onTimer));
    }
    int64_t NowMicros() override { return FNow; }

    // Fires the earliest due timer, if any is due by now; true when one fired.
    bool FireOne() {
        Timer* next = nullptr;
        for (Timer* t : FTimers)
            if (t->FEnabled && t->FDue <= FNow && (!next || t->FDue < next->FDue)) next = t;
        if (!next) return false;
        next->FDue = FNow + int64_t(next->FInterval) * 1000; // repeats while enabled
        ++Fired;
        next->FFn();
        return true;
    }
    // Advances the clock by ms, firing every timer that comes due on the way.
    void Advance(int32_t ms) {
        const int64_t end = FNow + int64_t(ms) * 1000;
        for (;;) {
            int64_t due = end + 1;
            for (Timer* t : FTimers)
                if (t->FEnabled) due = std::min(due, t->FDue);
            if (due > end) break;
            FNow = std::max(FNow, due);
            FireOne();
        }
        FNow = end;
    }
    // Runs until no timer is enabled (bounded, to catch endless loops).
    bool RunUntilIdle(int32_t maxMs = 600000) {
        for (int32_t i = 0; i < maxMs; ++i) {
            bool any = false;
            for (Timer* t : FTimers) any = any || t->FEnabled;
            if (!any) return true;
            Advance(1);
        }
        return false;
    }
    int Fired = 0; // timer calls so far
    [[nodiscard]] int EnabledTimers() const {
        int n = 0;
        for (Timer* t : FTimers) n += t->FEnabled ? 1 : 0;
        return n;
    }

private:
    std::set<Timer*> FTimers;
    int64_t FNow = 0;
};

} // namespace kalvet::test
