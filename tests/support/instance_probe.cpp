// A program start reduced to its single-instance role, for the tests of the channel: prints
// its role ("first", "handed-over", "nothing", "alone"); as the first program it prints
// "opened <path>" for each file handed to it. Arguments: SOCKET FILE|- LIFETIME_MS [hang].
// With "hang" the first program stops answering (no event loop) for its lifetime.
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    QCoreApplication app(argc, argv);
    const std::string file = std::string(argv[2]) == "-" ? std::string() : argv[2];
    const int lifetime = std::stoi(argv[3]);
    const bool hang = argc > 4 && std::string(argv[4]) == "hang";
    kalvet::TInstanceTimeouts timeouts;
    timeouts.AnswerMs = 1500;
    timeouts.StartMs = 5000;
    kalvet::TSingleInstance instance(QString::fromLocal8Bit(argv[1]), timeouts);
    instance.OnHandOver = [](const std::string& path) {
        std::printf("opened %s\n", path.c_str());
        std::fflush(stdout);
    };
    using R = kalvet::TSingleInstance::TRole;
    const R role = instance.Start(file);
    const char* names[] = {"first", "handed-over", "nothing", "alone"};
    std::printf("%s\n", names[int(role)]);
    std::fflush(stdout);
    if (role != R::First) return 0;
    if (hang) {
        QThread::msleep(lifetime);
        return 0;
    }
    QTimer::singleShot(lifetime, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
