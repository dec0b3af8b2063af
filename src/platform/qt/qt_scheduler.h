// The scheduler on Qt: timers are QTimers of the user-interface thread's event loop.
#pragma once

#include "platform/scheduler.h"

#include <QElapsedTimer>

namespace kalvet {

class TQtScheduler final : public IScheduler {
public:
    TQtScheduler() { FClock.start(); }
    [[nodiscard]] std::unique_ptr<TTimer> CreateTimer(int32_t intervalMs,
                                                      std::function<void()> onTimer) override;
    [[nodiscard]] int64_t NowMicros() override { return FClock.nsecsElapsed() / 1000; }

private:
    QElapsedTimer FClock;
};

} // namespace kalvet
