// TfrmMain's desktop integration: start-up options, files handed over and dropped, the tray,
// the settings dialog, the file-system commands and the drafts of modified documents.
#include "app/configuration_dialog.h"
#include "app/drafts.h"
#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "app/qt_text.h"
#include "app/start_options.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace kalvet {

namespace {

// OfferDrafts puts the number of drafts from all orphaned sessions in place of %1, so two sessions
// with one and two drafts ask about (3).
constexpr const char* kRestoreDrafts =
    "Program nie został poprawnie zamknięty. Czy przywrócić niezapisane zmiany w dokumentach "
    "(%1)?";
// Milliseconds between two calls of TDraftStore::Update: a draft can lag about two seconds behind
// the text.
constexpr int kDraftStepMs = 2000;

// The program's icon, drawn: a page with lines of text and a pen stroke.
QIcon ProgramIcon() {
    // The desktop theme's icon wins; fromTheme gives a null icon when the theme has none, and only
    // then is the picture drawn.
    QIcon icon = QIcon::fromTheme(QStringLiteral("kalvet-pro"));
    if (!icon.isNull()) return icon;
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2e, 0x34, 0x36), 1.5));
    p.setBrush(QColor(0xfd, 0xfd, 0xf5));
    p.drawRoundedRect(QRectF(5.5, 2.5, 21, 27), 2, 2);
    p.setPen(QPen(QColor(0x34, 0x65, 0xa4), 2));
    // y takes 9, 14 and 19 (24 is past the limit), so there are three lines. The last ends at x =
    // 17 instead of 23 and leaves room for the red stroke.
    for (int y = 9; y <= 23; y += 5) p.drawLine(QPointF(9, y), QPointF(y == 19 ? 17 : 23, y));
    p.setPen(QPen(QColor(0xcc, 0x00, 0x00), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 27), QPointF(28, 16));
    // The painter would otherwise stay active on the pixmap until the function returns, while the
    // icon is already being made from it.
    p.end();
    return QIcon(picture);
}

// Asks the desktop's file manager over D-Bus; false when there is none to answer.
bool CallFileManager(const char* method, const QString& path) {
    // Without a session bus the caller gets false at once and uses its fallback.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QString::fromLatin1(method));
    // The interface takes a list of URIs and a startup id, so the single path travels as a file
    // URL in a list of one.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The call blocks the window for up to five seconds. A timeout or a missing service comes back
    // as an error message, not a reply, and so counts as false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The file's properties where no file manager shows them.
void ShowOwnProperties(QWidget* parent, const QString& path) {
    const QFileInfo info(path);
    QDialog dialog(parent);
    dialog.setWindowTitle(Q("Właściwości pliku"));
    auto* form = new QFormLayout(&dialog);
    // Adds one line to the form. The labels need no delete: the form's dialog becomes their parent
    // and destroys them with itself.
    const auto row = [&](const char* label, const QString& value) {
        auto* text = new QLabel(value);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(Q(label), text);
    };
    row("Nazwa:", info.fileName());
    row("Folder:", info.absolutePath());
    row("Rozmiar:", QStringLiteral("%1 B").arg(info.size()));
    row("Zmodyfikowany:",
        QLocale(QLocale::Polish).toString(info.lastModified(), QLocale::LongFormat));
    const QFile::Permissions perms = info.permissions();
    // One character for each right, with a dash for a missing one: a file that can be read and
    // written but not executed shows rw-.
    row("Uprawnienia:", QStringLiteral("%1%2%3")
                            .arg(perms & QFile::ReadUser ? 'r' : '-')
                            .arg(perms & QFile::WriteUser ? 'w' : '-')
                            .arg(perms & QFile::ExeUser ? 'x' : '-'));
    row("Właściciel:", info.owner());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    form->addRow(buttons);
    dialog.exec();
}

} // namespace

// Builds the tray icon, its menu and the settings dialog once. The icon stays invisible until
// miToTrayClick shows it; the objects created with the window as parent are destroyed with it.
void TfrmMain::CreateDesktopIntegration() {
    setAcceptDrops(true);
    setWindowIcon(ProgramIcon());

    rxTray = new QSystemTrayIcon(windowIcon(), this);
    rxTray->setObjectName("rxTray");
    rxTray->setToolTip(msg::kProductName);
    pmTray = new QMenu(this);
    pmTray->setObjectName("pmTray");
    QAction* restore = pmTray->addAction(Q("&Przywróć"));
    restore->setObjectName("pmiRestore");
    QFont bold = restore->font();
    bold.setBold(true); // the default item
    restore->setFont(bold);
    pmTray->addSeparator();
    QAction* open = pmTray->addAction(Q("&Otwórz..."));
    open->setObjectName("pmiTrayOpen");
    pmTray->addSeparator();
    QAction* exit = pmTray->addAction(Q("&Koniec"));
    exit->setObjectName("pmiExit");
    rxTray->setContextMenu(pmTray);
    QObject::connect(restore, &QAction::triggered, this,
                     [this] { Run([&] { pmiRestoreClick(); }); });
    QObject::connect(open, &QAction::triggered, this, [this] {
        // Before the first showing there is no document to open beside: the window comes first.
        Run([&] {
            if (!FFirstShowDone) pmiRestoreClick();
            miOpenClick();
        });
    });
    QObject::connect(exit, &QAction::triggered, this, [this] { Run([&] { miExitClick(); }); });
    QObject::connect(rxTray, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Trigger is a single click, so one click is enough to restore. The
                         // context click is not handled here because the icon opens pmTray itself.
                         if (reason == QSystemTrayIcon::DoubleClick ||
                             reason == QSystemTrayIcon::Trigger)
                             Run([&] { pmiRestoreClick(); });
                     });

    // The dialog is kept for the window's lifetime, and miSettingsApplicationClick only runs it
    // again.
    frmConfiguration =
        new TfrmConfiguration(this, pcConfiguration, pmConfiguration,
                              TDesktopIntegration(CurrentXdgHome(), FExecutablePath), *FDialogs);
}

void TfrmMain::Start(const TStartOptions& options) {
    // DesktopClosed reads this flag: only when it is set does closing the window end the event
    // loop.
    FQuitOnClose = true;
    FSkipStoredSettings = options.SkipStoredSettings;
    // The warning comes before the hidden start is considered, so it appears in both cases, and
    // the start then goes on.
    if (options.PathTooLong)
        FDialogs->Message(msg::kProductName, kPathTooLongText, TMsgIcon::Error, TMsgButtons::Ok);
    // A hidden start puts off FirstShow until pmiRestoreClick first needs it. Where there is no
    // tray, miToTrayClick runs it at once and minimises the window instead.
    if (options.Hidden) {
        miToTrayClick();
        return;
    }
    FirstShow(options.FileName);
    show();
}

void TfrmMain::HandOver(const std::string& fileName) {
    Run([&] {
        // Restoring comes first because it runs FirstShow if that has not happened yet; the
        // document is opened in a window that is ready for it.
        pmiRestoreClick();
        FDocuments->OpenDocument(fileName);
    });
    raise();
    activateWindow();
    // Where the desktop refuses to pass the focus, the window asks for the user's attention.
    QTimer::singleShot(300, this, [this] {
        if (!isActiveWindow()) QApplication::alert(this);
    });
}

void TfrmMain::miToTrayClick() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No tray on this desktop: a minimised window keeps the program within reach.
        if (!FFirstShowDone) FirstShow(std::string());
        showMinimized();
        return;
    }
    // The icon appears before the window goes, so the user has a way back at every moment.
    rxTray->show();
    // The minimised flag is added to the other state flags and stays set while the window is
    // hidden; pmiRestoreClick clears it.
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();
}

void TfrmMain::pmiRestoreClick() {
    if (!FFirstShowDone) FirstShow(std::string());
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    rxTray->hide();
    raise();
    activateWindow();
}

void TfrmMain::AppMinimize() {
    // Does nothing unless the window is minimised, still visible, the setting is on and a tray
    // exists. The visibility test keeps a window already hidden by miToTrayClick from being sent
    // there again.
    if (!isMinimized() || !isVisible() || !pcConfiguration.MinimizeToTray.Checked ||
        !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // Hidden after the state change has been handled, not inside it.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the window may have been restored or hidden between the posting of
        // this call and its run.
        if (isMinimized() && isVisible()) miToTrayClick();
    });
}

void TfrmMain::DesktopClosed() {
    rxTray->hide();
    // The timer stops before the drafts are removed, or a later step could write them again. Timer
    // and store are both null until EnableDrafts has run.
    if (FDraftTimer) FDraftTimer->SetEnabled(false);
    if (FDrafts) FDrafts->RemoveAll();
    if (FQuitOnClose) QCoreApplication::quit();
}

void TfrmMain::miSettingsApplicationClick() {
    frmConfiguration->exec();
}

// ---- drops ----

namespace {
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> files;
    // No data or no URLs gives an empty list, which both drag handlers take as a refusal.
    if (!data || !data->hasUrls()) return files;
    // Keeps the order of the drop and leaves out web addresses and other remote URLs. Names are
    // converted to the file system's 8-bit encoding, the form the document code receives.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}
} // namespace

void TfrmMain::dragEnterEvent(QDragEnterEvent* e) {
    // One local file among the dragged items is enough; dropEvent filters the list again in the
    // same way.
    if (!LocalFiles(e->mimeData()).empty())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TfrmMain::dropEvent(QDropEvent* e) {
    const std::vector<std::string> files = LocalFiles(e->mimeData());
    if (files.empty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The size is in bytes of the encoded name, not letters: in UTF-8 an "ą" counts as two. A
    // first path of exactly kMaxPathBytes still passes; a longer one cancels the whole drop.
    if (files.front().size() > kMaxPathBytes) {
        FDialogs->Message(msg::kProductName, kPathTooLongText, TMsgIcon::Error, TMsgButtons::Ok);
        return;
    }
    Run([&] { DropFiles(*FDocuments, files); });
}

// ---- file-system commands ----

bool TfrmMain::HasFileOnDisk() const {
    // The guard of the three commands below: once it returns true, Active() is not null and its
    // file existed at that moment. The disk is asked at each call.
    const TDocument* active = FDocuments ? FDocuments->Active() : nullptr;
    return active && FileExists(active->FileName);
}

void TfrmMain::miChangeFilenameClick() {
    ChangeFileName(*FDocuments, *FDialogs);
}

void TfrmMain::miExecuteClick() {
    if (!HasFileOnDisk()) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(FDocuments->Active()->FileName)));
}

void TfrmMain::miExploreClick() {
    if (!HasFileOnDisk()) return;
    const QString path = Q(FDocuments->Active()->FileName);
    // The file manager selects the file in its folder; if it does not answer, the folder alone is
    // opened.
    if (!CallFileManager("ShowItems", path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void TfrmMain::miFilePropertiesClick() {
    if (!HasFileOnDisk()) return;
    const QString path = Q(FDocuments->Active()->FileName);
    if (!CallFileManager("ShowItemProperties", path)) ShowOwnProperties(this, path);
}

void TfrmMain::miPrinterSetupClick() {
    // The printer that page setup, preview and printing use.
    QPrintDialog dialog(&ecSyntPrinter.Printer(), this);
    dialog.setWindowTitle(Q("Ustawienia drukarki"));
    // Accepting only changes the settings held by the shared printer. Nothing is printed, so the
    // result is not looked at.
    dialog.exec();
}

// ---- drafts ----

void TfrmMain::EnableDrafts(const std::string& folder) {
    Run([&] {
        // The store exists before the timer that uses it is made and enabled.
        FDrafts = std::make_unique<TDraftStore>(folder);
        FDraftTimer = FScheduler.CreateTimer(kDraftStepMs, [this] {
            // A draft that cannot be written now is tried again at the next step.
            if (FDrafts) FDrafts->Update(*FDocuments);
        });
        FDraftTimer->SetEnabled(true);
    });
}

void TfrmMain::OfferDrafts() {
    if (!FDrafts) return;
    Run([&] {
        // Sessions are listed apart from their drafts, so that one without any drafts is also
        // removed at the end.
        const std::vector<std::string> sessions = FDrafts->OrphanSessions();
        std::vector<TDraft> drafts;
        for (const std::string& session : sessions)
            for (TDraft& draft : TDraftStore::ReadSession(session))
                drafts.push_back(std::move(draft));
        // With no drafts the test stops at the first condition and no question is shown.
        const bool restore =
            !drafts.empty() &&
            FDialogs->Message(msg::kProductName, S(Q(kRestoreDrafts).arg(qsizetype(drafts.size()))),
                              TMsgIcon::Question, TMsgButtons::YesNo) == TMsgAnswer::Yes;
        // Restoring has to precede the removal of the sessions the drafts were read from.
        if (restore) RestoreDrafts(*FDocuments, drafts);
        // Restored drafts are this session's now; declined ones are gone.
        for (const std::string& session : sessions) TDraftStore::RemoveSession(session);
    });
}

} // namespace kalvet
