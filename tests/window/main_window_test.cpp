// The main window under offscreen Qt: built from the action table, opens a file, takes an
// edit, saves it, shows hints and status, keeps its settings; a picture for the eye.
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "editor/view/syntax_memo_widget.h"
#include "window/window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

// Each test builds its own TfrmMain on the directory of the base fixture. The scripted dialogs
// answer its questions from Answers and record them in Log, so no modal box waits for a user.
class Window : public test::TWindowTest {
protected:
    // Captions keep their "&" marks and a separator becomes "-", so one comparison checks texts,
    // order and grouping.
    static QStringList Texts(const QList<QAction*>& actions) {
        QStringList texts;
        for (const QAction* a : actions) texts << (a->isSeparator() ? "-" : a->text());
        return texts;
    }

    TScriptedDialogs dialogs;
};

TEST_F(Window, OpensTypesSavesAndKeepsItsSettings) {
    const fs::path file = dir / "notes & more.txt";
    std::ofstream(file, std::ios::binary) << "content\r\n";
    {
        // The inner block ends this window's life before the settings files are read and a second
        // window starts from them.
        TfrmMain w((dir / "kalvet").string(), &dialogs);
        w.FirstShow(file.string());
        w.show();

        EXPECT_EQ(Texts(w.menuBar()->actions()),
                  (QStringList{"&Plik", "&Edycja", "&Funkcje", "&Kolorowanie", "Pomo&c"}));
        EXPECT_EQ(w.pcMain()->tabPosition(), QTabWidget::South);
        ASSERT_EQ(w.pcMain()->count(), 1);
        // A single "&" in a tab text would mark an access key, so it is doubled there; the window
        // title shows the path as it is.
        EXPECT_EQ(w.pcMain()->tabText(0), "notes && more.txt");
        EXPECT_EQ(w.windowTitle(), QString::fromStdString("Kalvet Pro - " + file.string()));
        EXPECT_EQ(w.StatusPanel(0)->text(), "Nie zmieniony");
        EXPECT_EQ(w.StatusPanel(1)->text(), "0:1");
        EXPECT_EQ(w.StatusPanel(2)->text(), "ANSI");
        EXPECT_FALSE(w.Action("tbSave")->isEnabled());
        EXPECT_EQ(w.Action("miSave")->shortcut(), QKeySequence("Ctrl+S"));
        // value(0) gives an empty string for an empty menu, so the check fails without reading
        // past the end.
        EXPECT_EQ(Texts(w.Menu("miSyntax")->actions()).value(0), QString::fromUtf8("czysty tekst"));

        // An edit of the document's model, then Save from the menu.
        w.Documents().Active()->Editor().InsertText("typed ");
        // No events are processed between the edit and this check: the panel and the Save button
        // have to follow the change at once.
        EXPECT_EQ(w.StatusPanel(0)->text(), "Zmieniony");
        EXPECT_TRUE(w.Action("tbSave")->isEnabled());
        // trigger does nothing on a disabled action, so the saved file also shows that Save was
        // enabled.
        w.Action("miSave")->trigger();
        EXPECT_EQ(ReadAll(file), "typed content\r\n");
        EXPECT_EQ(w.StatusPanel(0)->text(), "Nie zmieniony");

        // Hints go to the last panel and leave the others.
        QStatusTipEvent tip(w.Action("tbSave")->statusTip());
        // Sent by hand in place of the mouse resting on the button.
        QApplication::sendEvent(&w, &tip);
        EXPECT_EQ(w.StatusPanel(3)->text(), "Zapisz");
        EXPECT_EQ(w.StatusPanel(0)->text(), "Nie zmieniony");

        w.resize(760, 420);
        if (const char* shot = std::getenv("KALVET_SCREENSHOT")) w.grab().save(shot);

        // createPopupMenu hands the menu over to the caller, who has to delete it.
        std::unique_ptr<QMenu> popup(w.createPopupMenu());
        EXPECT_EQ(Texts(popup->actions()),
                  (QStringList{"Standardowy", "Edycyjny", "Webmaster", "-", "Pasek statusu"}));
        EXPECT_TRUE(popup->actions()[0]->isChecked());
        EXPECT_FALSE(popup->actions()[2]->isChecked());
        // The entry is a toggle: the bar was visible, so triggering it hides the bar. The settings
        // file is checked for this below.
        popup->actions()[1]->trigger(); // hide "Edycyjny"
        EXPECT_FALSE(w.ToolBar("tbrEdit")->isVisible());

        // The recent entry carries the path with its "&" and reopens it.
        emit w.Menu("miFile")->aboutToShow();
        // The menu is not really opened, so its aboutToShow signal was emitted by hand first. The
        // path is read from the action's data because a caption would treat "&" as an access key
        // mark.
        const QList<QAction*> recent = w.Menu("miRecent")->actions();
        ASSERT_EQ(recent.size(), 1);
        EXPECT_EQ(recent[0]->data().toString().toStdString(), file.string());
        // The answer has to be ready beforehand, since trigger returns only after the command has
        // run. With Yes the same file gets a second page.
        dialogs.Answers = {TMsgAnswer::Yes};
        recent[0]->trigger();
        EXPECT_EQ(w.pcMain()->count(), 2);

        // Changing the coding counts as a change of the document even though no text was edited.
        w.Action("miFileCodingUnicode")->trigger();
        EXPECT_EQ(w.StatusPanel(2)->text(), "Unicode");
        EXPECT_EQ(w.StatusPanel(0)->text(), "Zmieniony");

        // Clearing the log leaves only what closing asks. Of the two pages just the recoded one is
        // changed, so exactly one question is expected, and No lets the window close without
        // saving.
        dialogs.Log.clear();
        dialogs.Answers = {TMsgAnswer::No};
        EXPECT_TRUE(w.close());
        EXPECT_EQ(dialogs.Log,
                  std::vector<std::string>{std::string("Message: ") + msg::kSaveChanges});
    }
    // The registry is kept as a text file with entries of the form name=type:value, so plain
    // searches are enough. The whole content is printed if the first one fails.
    const std::string registry =
        ReadAll(dir / "config/Tobel Morvane/KalvetPro/HKEY_CURRENT_USER.registry");
    EXPECT_NE(registry.find("tbrEdit.Visible=sz:False"), std::string::npos) << registry;
    EXPECT_NE(registry.find("Font.Name=sz:Courier New"), std::string::npos);
    EXPECT_NE(registry.find("Maximized=dword:0"), std::string::npos);
    EXPECT_NE(
        ReadAll(dir / "config/Tobel Morvane/KalvetPro/kalvet.ini").find("Item_0=" + file.string()),
        std::string::npos);

    // The next start keeps the Edit tool bar hidden and the recent file.
    TfrmMain again((dir / "kalvet").string(), &dialogs);
    // With no file to open, the window starts with a new untitled document.
    again.FirstShow({});
    again.show();
    // isVisible is false for every child of a hidden window, so this means something only after
    // show; the standard bar below confirms that the window is up.
    EXPECT_FALSE(again.ToolBar("tbrEdit")->isVisible());
    EXPECT_TRUE(again.ToolBar("tbrStandard")->isVisible());
    EXPECT_EQ(again.pcMain()->tabText(0), "Bez nazwy 1");
}

TEST_F(Window, ItsShortcutsAreUniqueAndWinOverTheEditorsKeys) {
    TfrmMain w((dir / "kalvet").string(), &dialogs);
    w.FirstShow("");
    w.show();
    // Qt runs no action at all for a key that two actions share.
    std::map<QString, QStringList> owners;
    // Collects the owners of each key across the whole window, so a failure names all the actions
    // that share it.
    for (const QAction* action : w.findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts())
            owners[key.toString()] << action->objectName();
    for (const auto& [key, names] : owners)
        EXPECT_EQ(names.size(), 1) << key.toStdString() << ": " << names.join(" ").toStdString();

    // Ctrl+N is also a key of the editor (break the line); in the window it makes a document.
    QApplication::setActiveWindow(&w);
    // Shortcuts of a window work only while it is active, so the test stops here if activation
    // does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* view = w.pcMain()->currentWidget()->findChild<TSyntaxMemoWidget*>();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    // Unlike a plain sendEvent, keyClick passes through Qt's shortcut handling before the widget
    // gets the key.
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w.Documents().Count(), 2);
    // The second document came from the shortcut; the first is still empty, so the editor did not
    // break a line as well.
    EXPECT_EQ(w.Documents().Documents(0).Editor().Lines().TextLength(), 0);
}

TEST_F(Window, QtsOwnButtonsSpeakPolish) {
    QTranslator translator;
    ASSERT_TRUE(InstallQtPolish(translator));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Tak");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Nie");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Anuluj");
    // The translator was installed for the whole application, so it is taken out again before the
    // tests that follow.
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(Window, AboutBoxShowsItsJpegPicture) {
    TfrmAbout about;
    const auto* picture = about.findChild<QLabel*>("imgLogo");
    ASSERT_NE(picture, nullptr);
    // A null pixmap would mean that the picture was not found or could not be decoded.
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(about.windowTitle(), "O programie");
    if (const char* shot = std::getenv("KALVET_SCREENSHOT_ABOUT")) about.grab().save(shot);
}

} // namespace
} // namespace kalvet
