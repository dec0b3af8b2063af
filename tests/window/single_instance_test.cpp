// The single-instance channel between real processes: hand-over with its answer, a second
// start without a file, a socket left behind by a killed program, a first program that hangs,
// and several programs started at once.
#include "app/single_instance.h"
#include "window/window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <filesystem>
#include <memory>
#include <set>
#include <signal.h>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

class SingleInstance : public test::TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        socket = QString::fromStdString((dir / "kalvet.socket").string());
    }
    // Ends the probes before the base class cleans up, even when a failed ASSERT cut the test
    // short. Killing one that has already finished does nothing.
    void TearDown() override {
        for (auto& p : probes) {
            p->kill();
            p->waitForFinished(5000);
        }
        TWindowTest::TearDown();
    }

    QProcess* Probe(const std::string& file, int lifetimeMs, bool hang = false) {
        auto p = std::make_unique<QProcess>();
        // The probe takes the socket, the file or "-" for none, its lifetime in milliseconds and,
        // if wanted, the word "hang".
        QStringList args{socket, QString::fromStdString(file.empty() ? "-" : file),
                         QString::number(lifetimeMs)};
        if (hang) args << "hang";
        p->start(KALVET_INSTANCE_PROBE, args);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(p->waitForStarted(5000));
        probes.push_back(std::move(p));
        // The fixture keeps ownership. The pointer stays valid when the vector grows, since only
        // the unique_ptr objects move.
        return probes.back().get();
    }
    // The probe's next output line, without its line break; empty after timeoutMs.
    static QString Line(QProcess* p, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        // Waits in steps of 100 ms and gives up early only when the process has ended; output
        // still in the buffer is read below.
        while (!p->canReadLine() && clock.elapsed() < timeoutMs)
            if (!p->waitForReadyRead(100) && p->state() == QProcess::NotRunning) break;
        return QString::fromLocal8Bit(p->readLine()).trimmed();
    }

    QString socket;
    std::vector<std::unique_ptr<QProcess>> probes;
};

TEST_F(SingleInstance, HandsTheFileOverAndEndsAfterItIsOpened) {
    QProcess* first = Probe("", 20000);
    ASSERT_EQ(Line(first), "first");

    // A path with a blank, a line break and Polish letters arrives whole.
    const std::string file = (dir / "zażółć gęślą\njaźń.txt").string();
    QProcess* second = Probe(file, 0);
    EXPECT_EQ(Line(second), "handed-over");
    EXPECT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitCode(), 0);
    QByteArray opened;
    // The file name itself holds a line break, so the message has two and Line() would cut it in
    // half. Five seconds without output end the loop, and the comparison below then fails.
    while (!opened.contains('\n') || opened.count('\n') < 2) {
        if (!first->waitForReadyRead(5000)) break;
        opened += first->readAll();
    }
    EXPECT_EQ(opened.toStdString(), "opened " + file + "\n");

    // Without a file a second start sends nothing and ends.
    QProcess* third = Probe("", 0);
    EXPECT_EQ(Line(third), "nothing");
    EXPECT_TRUE(third->waitForFinished(5000));
    EXPECT_FALSE(first->waitForReadyRead(300)) << first->readAll().toStdString();
}

TEST_F(SingleInstance, ASocketLeftByAKilledProgramIsTakenOver) {
    QProcess* first = Probe("", 20000);
    ASSERT_EQ(Line(first), "first");
    ::kill(pid_t(first->processId()), SIGKILL);
    // Waiting reaps the killed process; until then its process number would still exist as a
    // zombie.
    first->waitForFinished(5000);
    ASSERT_TRUE(fs::exists(dir / "kalvet.socket"));
    ASSERT_TRUE(fs::exists(dir / "kalvet.socket.lock"));

    QElapsedTimer clock;
    clock.start();
    QProcess* next = Probe((dir / "a.txt").string(), 5000);
    EXPECT_EQ(Line(next), "first");
    EXPECT_LT(clock.elapsed(), 4000); // not after the start time-out
}

TEST_F(SingleInstance, AFirstProgramThatHangsDoesNotHangTheNext) {
    QProcess* first = Probe("", 30000, true);
    ASSERT_EQ(Line(first), "first");
    QElapsedTimer clock;
    clock.start();
    QProcess* next = Probe((dir / "a.txt").string(), 0);
    // The wait of 20 seconds is longer than the limit checked below, so a late answer is still
    // read and fails on its time alone.
    EXPECT_EQ(Line(next, 20000), "alone");
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(SingleInstance, ProgramsStartedAtOnceEndWithOneFirst) {
    std::vector<QProcess*> started;
    for (int i = 0; i < 4; ++i)
        started.push_back(Probe((dir / ("f" + std::to_string(i))).string(), 6000));
    int firsts = 0;
    QProcess* first = nullptr;
    std::set<std::string> handed;
    for (int i = 0; i < 4; ++i) {
        const QString role = Line(started[size_t(i)]);
        if (role == "first") {
            ++firsts;
            first = started[size_t(i)];
        } else {
            EXPECT_EQ(role, "handed-over");
            handed.insert((dir / ("f" + std::to_string(i))).string());
        }
    }
    // The test must stop here on failure, because first is still null when no probe took that
    // role.
    ASSERT_EQ(firsts, 1);
    std::set<std::string> opened;
    // An empty line after 3 seconds without output ends the loop, and mid(7) drops the seven
    // characters of "opened ". Sets are compared because the files may arrive in any order.
    for (QString line = Line(first, 3000); line.startsWith("opened "); line = Line(first, 3000))
        opened.insert(line.mid(7).toStdString());
    EXPECT_EQ(opened, handed);
}

} // namespace
} // namespace kalvet
