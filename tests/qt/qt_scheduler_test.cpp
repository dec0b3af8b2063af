// The Qt scheduler drives an idle analysis to its end from a real event loop.
#include "platform/qt/qt_scheduler.h"
#include "syntax/analysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace kalvet {
namespace {

TEST(QtScheduler, TimersFireFromTheEventLoopAndStopWhenDestroyed) {
    int argc = 1;
    char name[] = "kalvet_tests_qt";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TQtScheduler scheduler;

    TSyntAnalyzer lexer;
    lexer.TokenRules().Add().SetExpression("\\w+");
    TSyntMemoStrings lines;
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "word" + std::to_string(i) + " ";
    lines.SetText(text);
    TClientSyntAnalyzer an(
        lexer, [&] { return &lines; }, nullptr, &scheduler);
    an.SliceMicros = 1000;

    int ticks = 0;
    auto counter = scheduler.CreateTimer(1, [&] { ++ticks; });
    counter->SetEnabled(true);
    QElapsedTimer clock;
    clock.start();
    while (!an.IsFinished() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(an.IsFinished());
    EXPECT_EQ(an.TokenCount(), 20000);
    EXPECT_GT(ticks, 0);                      // other timers ran between the slices
    EXPECT_GE(scheduler.NowMicros(), 100000); // the first slice waits 100 ms

    counter.reset();
    const int before = ticks;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(ticks, before);
}

} // namespace
} // namespace kalvet
