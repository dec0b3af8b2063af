// kalvet: the program. Polish texts for Qt's own dialogs, then the main window.
#include "app/main_window.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kalvet Pro");
    QTranslator qtPolish;
    kalvet::InstallQtPolish(qtPolish);
    kalvet::TfrmMain window(QCoreApplication::applicationFilePath().toStdString());
    window.FirstShow(argc > 1 ? QString::fromLocal8Bit(argv[1]).toStdString() : std::string());
    window.show();
    return QApplication::exec();
}
