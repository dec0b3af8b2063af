// kalvet: the program. One running program per user: a later start hands its file over and
// ends. Polish texts for Qt's own dialogs, then the main window.
#include "app/drafts.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/start_options.h"
#include "platform/process.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const kalvet::TStartOptions options =
        kalvet::ParseStartOptions(args, QDir::currentPath().toStdString());
    if (options.Help) {
        std::fputs(kalvet::UsageText().c_str(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kalvet Pro");
    QApplication::setDesktopFileName("kalvet-pro");
    // A window hidden in the tray is the last window too: the program ends when the main
    // window closes, not before.
    QApplication::setQuitOnLastWindowClosed(false);
    QTranslator qtPolish;
    kalvet::InstallQtPolish(qtPolish);

    kalvet::TSingleInstance instance(kalvet::TSingleInstance::DefaultSocketFile());
    const auto role = instance.Start(options.FileName);
    if (role == kalvet::TSingleInstance::TRole::HandedOver ||
        role == kalvet::TSingleInstance::TRole::NothingToSend) {
        // A path too long to be opened is refused here too, never cut and handed over.
        if (options.PathTooLong)
            QMessageBox::critical(nullptr, QStringLiteral("Kalvet Pro"),
                                  QString::fromUtf8(kalvet::kPathTooLongText));
        return 0;
    }

    std::string executable = kalvet::ExecutablePath();
    if (executable.empty()) executable = QCoreApplication::applicationFilePath().toStdString();
    kalvet::TfrmMain window(executable);
    instance.OnHandOver = [&window](const std::string& file) { window.HandOver(file); };
    window.EnableDrafts(kalvet::DraftsDirectory());
    window.Start(options);
    return QApplication::exec();
}
