// QTimer-backed timers for the engine's idle work.
#include "platform/qt/qt_scheduler.h"

#include <QTimer>

namespace kalvet {
namespace {

class TQtTimer final : public TTimer {
public:
    TQtTimer(int32_t intervalMs, std::function<void()> onTimer) {
        FTimer.setInterval(intervalMs);
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, [fn = std::move(onTimer)] { fn(); });
    }
    void SetEnabled(bool enabled) override {
        if (enabled)
            FTimer.start();
        else
            FTimer.stop();
    }
    [[nodiscard]] bool Enabled() const override { return FTimer.isActive(); }

private:
    QTimer FTimer; // stopped and disconnected when the timer object goes
};

} // namespace

std::unique_ptr<TTimer> TQtScheduler::CreateTimer(int32_t intervalMs,
                                                  std::function<void()> onTimer) {
    return std::make_unique<TQtTimer>(intervalMs, std::move(onTimer));
}

} // namespace kalvet
