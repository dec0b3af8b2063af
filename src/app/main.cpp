// kalvet: the program. Polish texts for Qt's own dialogs, the icon theme, the main window.
#include "app/main_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kalvet Pro");
    // Buttons and dialogs of Qt itself read "Tak", "Nie", "Anuluj".
    QTranslator qtPolish;
    if (qtPolish.load(QLocale(QLocale::Polish), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtPolish);
    kalvet::TfrmMain window(QCoreApplication::applicationFilePath().toStdString());
    window.FirstShow(argc > 1 ? QString::fromLocal8Bit(argv[1]).toStdString() : std::string());
    window.show();
    return QApplication::exec();
}
