// The window's desktop side under offscreen Qt, against a temporary XDG home: the settings
// dialog and its files, a hidden start that quits unseen, a handed-over file, drops, the
// file-system items, and drafts offered at the first showing.
#include "app/configuration_dialog.h"
#include "app/drafts.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "app/start_options.h"
#include "window/window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

// Drives real windows and their settings dialog through clicks, menu actions and Qt events, then
// checks the outcome in the widgets, the files on disk and the logged messages. The base fixture
// points HOME and the XDG folders into a fresh dir before a test body runs, so what the tests
// check on disk lies below dir. Each test builds its own TfrmMain on the shared scripted dialogs,
// which take queued Answers and record prompts in Log. Most of the order matters: FirstShow or
// Start comes before the window is used, and answers are queued before the step that asks.
class WindowDesktop : public test::TWindowTest {
protected:
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned. Binary mode keeps them exactly as given.
    std::string File(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    // Builds the log line expected for a plain message, so a test can compare the whole entry.
    static std::string Told(const char* text) { return std::string("Message: ") + text; }
    // A missing child is reported by its object name. The check is EXPECT and not ASSERT because a
    // fatal gtest assertion needs a function returning void.
    template <class T>
    static T* Child(QWidget* parent, const char* name) {
        T* child = parent->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // A fixture member, so it outlives the windows, which are locals of the test bodies and hold
    // its address.
    TScriptedDialogs dialogs;
};

TEST_F(WindowDesktop, SettingsDialogWritesTheDesktopFilesAndSaysSoOnlyWhenTheyAreWritten) {
    TfrmMain w((dir / "bin/kalvet").string(), &dialogs);
    w.FirstShow("");
    TfrmConfiguration* d = w.ConfigurationDialog();
    ASSERT_NE(d, nullptr);
    d->show();
    EXPECT_EQ(d->windowTitle(), "Konfiguracja programu");
    auto* html = Child<QCheckBox>(d, "cbHtmlUpperCase");
    auto* tray = Child<QCheckBox>(d, "cbMinimizeToTray");
    auto* login = Child<QCheckBox>(d, "cbStartWhileWindowsStarts");
    auto* sendTo = Child<QPushButton>(d, "btnSendToCreate");
    // A clean home: both options on, no entry, no start at login.
    EXPECT_TRUE(html->isChecked());
    EXPECT_TRUE(tray->isChecked());
    EXPECT_FALSE(login->isChecked());
    EXPECT_EQ(sendTo->text(), QString::fromUtf8("Utwórz skrót"));
    if (const char* shot = std::getenv("KALVET_SCREENSHOT_CONFIG")) d->grab().save(shot);

    // Paths are asked of the dialog's own object, so the checks look at the very files the buttons
    // act on.
    const TDesktopIntegration& desktop = d->Desktop();
    sendTo->click();
    EXPECT_EQ(dialogs.Log.back(), Told("Skrót został utworzony."));
    EXPECT_TRUE(fs::exists(desktop.OpenWithEntryFile()));
    EXPECT_EQ(sendTo->text(), QString::fromUtf8("Usuń skrót"));
    sendTo->click();
    EXPECT_EQ(dialogs.Log.back(), Told("Skrót został usunięty."));
    EXPECT_FALSE(fs::exists(desktop.OpenWithEntryFile()));
    // The entry removed by hand while the dialog shows "Usuń skrót".
    sendTo->click();
    fs::remove(desktop.OpenWithEntryFile());
    // The button still offers removal, but the file is gone: the click must report that and fall
    // back to the create caption, or the button would stay out of step with the disk.
    sendTo->click();
    EXPECT_EQ(dialogs.Log.back(), Told(msg::kFileNotFound));
    EXPECT_EQ(sendTo->text(), QString::fromUtf8("Utwórz skrót"));

    // A write that fails is an error, never a success message.
    fs::remove_all(dir / "data/applications");
    // A regular file where the applications folder belongs makes any write below it fail, without
    // relying on permissions, which root would bypass.
    std::ofstream(dir / "data/applications") << "a file in the way";
    dialogs.Log.clear();
    sendTo->click();
    // The log was cleared just before, so exactly one entry means no success message came along
    // with the error.
    ASSERT_EQ(dialogs.Log.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // rest of the error text may vary.
    EXPECT_EQ(dialogs.Log[0].rfind(std::string("Message: ") + msg::kErrorPrefix, 0), 0u)
        << dialogs.Log[0];
    Child<QPushButton>(d, "btnKalvetAsTxtReader")->click();
    EXPECT_EQ(dialogs.Log.back().rfind(std::string("Message: ") + msg::kErrorPrefix, 0), 0u);
    EXPECT_FALSE(desktop.IsTextHandler());
    // Clears the obstacle, so the same button can succeed next.
    fs::remove(dir / "data/applications");

    Child<QPushButton>(d, "btnKalvetAsTxtReader")->click();
    EXPECT_EQ(dialogs.Log.back(),
              Told("Kalvet został ustawiony jako domyślny program do plików tekstowych."));
    EXPECT_TRUE(desktop.IsTextHandler());
    Child<QPushButton>(d, "btnNotepadAsTxtReader")->click();
    EXPECT_EQ(dialogs.Log.back(),
              Told("Notatnik został ustawiony jako domyślny program do plików tekstowych."));
    EXPECT_FALSE(desktop.IsTextHandler());

    // Cancel writes nothing; the option stays in effect until the next showing, which shows
    // the stored one again.
    Child<QPushButton>(d, "btnConfigurationOk")->click();
    d->show();
    login->setChecked(true);
    html->setChecked(false);
    Child<QPushButton>(d, "btnConfigurationCancel")->click();
    EXPECT_FALSE(fs::exists(desktop.AutostartEntryFile()));
    // Cancel hides the dialog without storing, yet the unticked value still counts for the running
    // program. The show below reloads the stored tick and puts it back in effect.
    EXPECT_FALSE(w.ProgramOptions().HtmlUpperCase.Checked);
    d->show();
    EXPECT_TRUE(html->isChecked());
    EXPECT_TRUE(w.ProgramOptions().HtmlUpperCase.Checked);
    EXPECT_FALSE(login->isChecked());

    // OK stores the options and the start at login with "-h"; unticked, OK removes it.
    login->setChecked(true);
    tray->setChecked(false);
    Child<QPushButton>(d, "btnConfigurationOk")->click();
    // The newline in the pattern requires -h to be the last thing on its line.
    EXPECT_NE(ReadAll(desktop.AutostartEntryFile()).find(" -h\n"), std::string::npos);
    EXPECT_NE(ReadAll(dir / "config/Tobel Morvane/KalvetPro/HKEY_CURRENT_USER.registry")
                  .find("cbMinimizeToTray.Checked=sz:False"),
              std::string::npos);
    d->show();
    EXPECT_TRUE(login->isChecked());
    EXPECT_FALSE(tray->isChecked());
    login->setChecked(false);
    Child<QPushButton>(d, "btnConfigurationOk")->click();
    EXPECT_FALSE(fs::exists(desktop.AutostartEntryFile()));
}

TEST_F(WindowDesktop, AWindowNeverShownLeavesTheStoredSettingsAlone) {
    const fs::path registry = dir / "config/Tobel Morvane/KalvetPro/HKEY_CURRENT_USER.registry";
    {
        TfrmMain w((dir / "kalvet").string(), &dialogs);
        w.FirstShow("");
        w.show();
        // The stored state must differ from the built-in one; otherwise a second window writing
        // its defaults over the file would go unnoticed.
        w.ToolBar("tbrEdit")->hide(); // not as built in
        ASSERT_TRUE(w.close());
    }
    const std::string stored = ReadAll(registry);
    ASSERT_NE(stored.find("tbrEdit.Visible=sz:False"), std::string::npos) << stored;
    {
        // Started hidden and quit from the tray menu before the first showing.
        TfrmMain w((dir / "kalvet").string(), &dialogs);
        // FirstShow is left out on purpose: this is the state in which quitting must not save.
        ASSERT_FALSE(w.FirstShowDone());
        w.TrayMenu()->findChild<QAction*>("pmiExit")->trigger();
        EXPECT_FALSE(w.isVisible());
    }
    // The whole file is compared, after the second window is destroyed, so a write from its
    // destructor would show up too.
    EXPECT_EQ(ReadAll(registry), stored);
}

TEST_F(WindowDesktop, HiddenStartFallsBackToAMinimisedWindowWithoutATray) {
    TfrmMain w((dir / "kalvet").string(), &dialogs);
    TStartOptions options;
    options.Hidden = true;
    w.Start(options);
    // Whether a tray exists depends on the platform the test runs on, so both outcomes are
    // covered.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.FirstShowDone());
    } else {
        // Never unreachable: a minimised window on the task bar.
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.isMinimized());
        EXPECT_TRUE(w.FirstShowDone());
    }
    // A visible icon implies an available tray.
    EXPECT_FALSE(w.TrayIcon()->isVisible() && !QSystemTrayIcon::isSystemTrayAvailable());
    w.pmiRestoreClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.TrayIcon()->isVisible());
    // One tab in both cases: restoring performs the first showing if it is still due, and must not
    // add a second untitled document if it was already done.
    EXPECT_EQ(w.pcMain()->count(), 1);
}

TEST_F(WindowDesktop, HandedOverAndDroppedFilesOpenInTheWindow) {
    TfrmMain w((dir / "kalvet").string(), &dialogs);
    w.FirstShow("");
    w.show();
    w.showMinimized();
    const std::string a = File("a.txt", "a");
    w.HandOver(a);
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isVisible());
    // The untitled tab from FirstShow stays and a.txt is added: 1 + 1 = 2.
    ASSERT_EQ(w.pcMain()->count(), 2);
    EXPECT_EQ(w.Documents().Active()->FileName, a);

    // The file menu's file-system items follow the active document's file.
    w.Menu("miFile")->aboutToShow();
    EXPECT_TRUE(w.Action("miChangeFilename")->isEnabled());
    EXPECT_TRUE(w.Action("miExplore")->isEnabled());
    EXPECT_TRUE(w.Action("miPrinterSetup")->isEnabled());
    w.Documents().SetActiveIndex(0);
    // Emitting the signal by hand stands in for opening the menu, which is when the items' enabled
    // states are checked here.
    w.Menu("miFile")->aboutToShow();
    EXPECT_FALSE(w.Action("miChangeFilename")->isEnabled());
    EXPECT_FALSE(w.Action("miExecute")->isEnabled());
    EXPECT_FALSE(w.Action("miFileProperties")->isEnabled());

    // Three files dropped on the untouched untitled tab: the first takes its place.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(File("b.txt", "b"))),
                  QUrl::fromLocalFile(QString::fromStdString(File("c.txt", "c")))});
    // The event only points to data, so data has to live until both events are delivered;
    // sendEvent delivers them before it returns.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    // Qt sends no drop to a widget that refused the drag enter.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    ASSERT_EQ(w.pcMain()->count(), 2);
    EXPECT_EQ(w.pcMain()->tabText(0), "a.txt");
    EXPECT_EQ(w.pcMain()->tabText(1), "b.txt");
    EXPECT_EQ(w.Documents().ActiveIndex(), 1);
}

TEST_F(WindowDesktop, DraftsOfAnEndedProgramAreOfferedAtTheFirstShowing) {
    const std::string root = (dir / "state/drafts").string();
    {
        // A program that ended without closing: its session folder is no longer locked.
        TDraftStore ended(root);
        // Leaves one draft in the session folder; the store is then destroyed at the end of the
        // block, before the window looks for drafts.
        std::ofstream(ended.SessionFolder() + "/1.draft", std::ios::binary)
            << EncodeDraft(TDraft{"", "Bez nazwy 1", 0, 0, "lost words"});
    }
    TfrmMain w((dir / "kalvet").string(), &dialogs);
    // Must precede FirstShow, which makes the offer; the Yes is queued beforehand for the same
    // reason.
    w.EnableDrafts(root);
    dialogs.Answers = {TMsgAnswer::Yes};
    w.FirstShow("");
    ASSERT_EQ(dialogs.Log.size(), 1u);
    // The number in brackets matches the single draft left behind.
    EXPECT_NE(dialogs.Log[0].find("(1)?"), std::string::npos) << dialogs.Log[0];
    ASSERT_EQ(w.pcMain()->count(), 2);
    EXPECT_EQ(w.Documents().Active()->Editor().Lines().Text(), "lost words");
    // Recovered text counts as unsaved.
    EXPECT_TRUE(w.Documents().Active()->Editor().Modified());
    // Once taken over, the old session must not be offered again at the next start.
    EXPECT_TRUE(w.Drafts()->OrphanSessions().empty());

    // A normal close removes this program's drafts.
    const std::string session = w.Drafts()->SessionFolder();
    w.Drafts()->Update(w.Documents());
    w.Drafts()->Update(w.Documents());
    // Proves a draft exists before closing, so the folder's absence afterwards means it was
    // removed.
    EXPECT_FALSE(TDraftStore::ReadSession(session).empty());
    dialogs.Answers = {TMsgAnswer::No, TMsgAnswer::No};
    // The recovered document is modified, so closing may ask; the queued No answers let it go
    // ahead without saving.
    ASSERT_TRUE(w.close());
    EXPECT_FALSE(fs::exists(session));
}

} // namespace
} // namespace kalvet
