// The text tools as the user reaches them: menu items and Webmaster buttons of the window run
// the commands on the active document, with the questions answered by scripted dialogs; the
// colour picker window over an injected screen image.
#include "app/color_picker_window.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "platform/codepage.h"
#include "platform/settings_storage.h"
#include "tools/html_commands.h"
#include "tools/line_commands.h"
#include "window/window_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

// The window exists from SetUp on but has no document until a test calls FirstShow, which lets a
// test look at the menus in that state or store settings first. The helpers work on whichever
// document is active at the moment of the call.
class TextTools : public test::TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        window = std::make_unique<TfrmMain>((dir / "kalvet").string(), &dialogs);
    }
    void TearDown() override {
        // The window goes before the base class cleans up and while dialogs, whose address it was
        // given, still exists.
        window.reset();
        TWindowTest::TearDown();
    }
    // Looked up afresh on each call, so after a tab switch it gives another document's editor. It
    // needs an active document, so FirstShow comes first.
    TSyntaxMemo& Editor() { return window->Documents().Active()->Editor(); }
    // The document's text (code page) set as one edit, with a selection [start, start + length).
    void SetText(const std::string& text, int32_t start = 0, int32_t length = 0) {
        Editor().SelectAll();
        if (text.empty())
            Editor().DeleteSelection();
        else
            Editor().InsertText(text);
        // The caret goes to the end of the selection: start 0 and length 6 put it at 6. The carets
        // expected in the command table build on this.
        Editor().SetCaretStrPos(start + length);
        Editor().SetSelection(start, length);
    }
    void Trigger(const char* action) {
        QAction* a = window->Action(action);
        // A failed ASSERT ends only this method; the test that called Trigger goes on.
        ASSERT_TRUE(a) << action;
        // As the user opens the menus, which update what can be chosen.
        emit window->Menu("miEdit")->aboutToShow();
        emit window->Menu("miFunctions")->aboutToShow();
        // On a disabled action trigger() does nothing, which would look like a command without
        // effect, so the state is checked first.
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }

    TScriptedDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(TextTools, MenusShortcutsHintsAndTheWebmasterBar) {
    struct Row {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* hint;
    };
    const Row rows[] = {
        {"miEncodeTextIso", "&ISO-8859-2", "Shift+Ctrl+F8", "Przekoduj znaki na ISO-8859-2"},
        {"miEncodeTextNonPolish", "&bez polskich znaków", "Shift+Ctrl+F9",
         "Przekoduj znaki na bez polskich znaków"},
        {"miChangeSelectionFirstSmall", "&pIERWSZE mAŁE", "",
         "Zmień zaznaczenie na pIERWSZE mAŁE znaki"},
        {"miRowCopy", "&Duplikuj wiersz", "Shift+Ctrl+D", "Duplikuj wiersz"},
        {"miDeleteRow", "Usuń w&iersz", "F8", "Usuń wiersz"},
        {"miGoToLine", "I&dź do wiersza...", "Ctrl+G", "Idź do wiersza"},
        {"miChangeTabPrevious", "&Poprzednia", "Shift+Ctrl+Tab", "Przełącz zakładki na poprzednią"},
        {"miHtmlB", "Pogrubienie (<&B>)", "Ctrl+B", "B"},
        {"miHtmlP", "&P", "Shift+Ctrl+P", "P"},
        {"miHtmlBr", "Znak k&ońca wiersza (<BR>)", "Ctrl+Return", "<BR>"},
        {"miHtmlNbsp", "&Niełamliwa spacja (nbsp)", "Ctrl+Space", "&nbsp;"},
        {"miHtmlColor", "Wa&rtość koloru", "Shift+Ctrl+K", "Wartość koloru"},
        {"miColorpicker", "P&obieracz koloru", "", "Uruchamia narzędzie - Pobieracz koloru"},
        {"pmiBookmark7", "&7 (Ctrl+Shift+7)", "", "Ustaw znacznik 7"},
        {"pmiGotoBookmark3", "&3 (Ctrl+3)", "", "Idź do znacznika 3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QAction* a = window->Action(r.name);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption));
        // An empty shortcut text makes an empty key sequence, so those rows check that the item
        // has no shortcut.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(r.shortcut)));
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(r.hint));
        // No document yet: nothing to act on.
        EXPECT_FALSE(a->isEnabled());
    }
    // Even with an empty file name there is a document afterwards, so the B command is available
    // while the one that needs a selection is not.
    window->FirstShow({});
    EXPECT_TRUE(window->Action("miHtmlB")->isEnabled());
    EXPECT_FALSE(window->Action("miComment")->isEnabled()); // nothing selected

    QStringList functions;
    for (const QAction* a : window->Menu("miFunctions")->actions())
        if (!a->isSeparator()) functions << a->text();
    for (const char* item : {"Wstaw &HTML", "P&obieracz koloru", "P&rzekoduj znaki na",
                             "Z&akomentuj", "&Przełącz zakładki"})
        EXPECT_TRUE(functions.contains(QString::fromUtf8(item))) << item;

    // The Webmaster bar: hidden at first, its buttons' hints in their order.
    const QToolBar* bar = window->ToolBar("tbrWebmaster");
    EXPECT_TRUE(bar->isHidden());
    QStringList hints;
    // Separators become "-", so the comparison covers the grouping of the buttons as well as their
    // order.
    for (const QAction* a : bar->actions()) hints << (a->isSeparator() ? "-" : a->statusTip());
    EXPECT_EQ(hints.join('|'),
              QString::fromUtf8("B|I|U|STRIKE|-|Wyrównywanie do lewej|Wyśrodkowanie|"
                                "Wyrównywanie do prawej|Wyjustowanie|-|SUP|SUB|-|<BR>|&nbsp;|-|"
                                "Wstaw wartość koloru|-|Wstaw względną ścieżkę do pliku|-|"
                                "Pobieracz koloru|-|Przekoduj znaki na..."));
    for (const QAction* a : bar->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->statusTip().toStdString();
        }
    }
    const auto* encode = bar->findChild<QToolButton*>("tbEncodeChars");
    ASSERT_TRUE(encode && encode->defaultAction()->menu());
    EXPECT_EQ(encode->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(encode->defaultAction()->menu()->actions().size(), 3);
    EXPECT_TRUE(bar->findChild<QToolButton*>("ToolButton7"));

    // The editor popup's bookmark menus; bookmark N is picture 26 + N of the window's list.
    const QMenu* popup = window->pmMain();
    const auto* set = popup->findChild<QMenu*>("pmiBookmarks");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->title(), "Ustaw &znacznik");
    EXPECT_EQ(set->actions().size(), 10);
    EXPECT_GE(window->ilToolbar().Count(), kBookmarkFirstImage + 10);
    // Offset 3 is the start of the second line: one letter and the two characters of the line
    // break come before it.
    SetText("a\r\nb", 3);
    Trigger("pmiBookmark7");
    const TBookmark* mark = Editor().FindBookmark(7);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->ImageIndex, 33);
    EXPECT_EQ(mark->Hint, "Znacznik 7");
    // Addresses are compared: the gutter must use the window's own picture list, not a copy of it.
    EXPECT_EQ(Editor().Gutter().Images, &window->ilToolbar());
    // Takes the caret off the marked line, so that only the jump to the bookmark can bring it back
    // to line index 1.
    Editor().SetCaretPos({0, 0});
    Trigger("pmiGotoBookmark7");
    EXPECT_EQ(Editor().CaretPos().Y, 1);
}

// One command through its menu item: the text and selection before, the scripted answers, the
// text and caret after, the questions asked.
struct CommandCase {
    const char* name;
    std::string text; // UTF-8
    // Counted in bytes of the code page, not of the UTF-8 text above: the first word of the "upper
    // case" row has 6 there but 10 in UTF-8.
    int32_t selStart, selLength;
    const char* action;
    std::vector<std::string> inputs;
    std::string expected; // UTF-8
    TPoint caret;
    std::vector<std::string> log;
};

TEST_F(TextTools, CommandsRunFromTheirMenuItems) {
    // Each of the first nine lines takes three characters with its break, so offset 4 is column 1
    // of the second line, written {1, 1} with both numbers counted from 0.
    const std::string ten = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10";
    const std::string go = std::string("InputBox: ") + kGoToLinePrompt;
    const std::string comment = std::string("InputBox: ") + kCommentPrompt;
    const CommandCase cases[] = {
        {"upper case",
         "zażółć gęślą",
         0,
         6,
         "miChangeSelectionBig",
         {},
         "ZAŻÓŁĆ gęślą",
         {6, 0},
         {}},
        {"first letters",
         "ala ma  kota",
         0,
         12,
         "miChangeSelectionFirstBig",
         {},
         "Ala Ma  kota",
         {12, 0},
         {}},
        {"duplicate line", "a\r\nb\r\nc", 3, 0, "miRowCopy", {}, "a\r\nb\r\nb\r\nc", {0, 1}, {}},
        {"delete line", "a\r\nb\r\nc", 3, 0, "miDeleteRow", {}, "a\r\nc", {0, 1}, {}},
        {"delete first line: nothing", "a\r\nb", 0, 0, "miDeleteRow", {}, "a\r\nb", {0, 0}, {}},
        {"go to 5", ten, 1, 0, "miGoToLine", {"5"}, ten, {1, 4}, {go}},
        {"go to 0: nothing", ten, 4, 0, "miGoToLine", {"0"}, ten, {1, 1}, {go}},
        {"go to text: nothing", ten, 4, 0, "miGoToLine", {"pięć"}, ten, {1, 1}, {go}},
        // Cancel gives the preset back.
        {"go to, cancelled", ten, 4, 0, "miGoToLine", {"1"}, ten, {1, 0}, {go}},
        {"go to 1000", ten, 0, 0, "miGoToLine", {"1000"}, ten, {0, 9}, {go}},
        {"go to the lowest number", ten, 4, 0, "miGoToLine", {"-2147483648"}, ten, {1, 0}, {go}},
        {"comment", "a\r\nb", 0, 4, "miComment", {"//"}, "//a\r\n//b\r\n", {1, 1}, {comment}},
        {"B with selection", "tekst", 0, 5, "miHtmlB", {}, "<B>tekst</B>", {8, 0}, {}},
        {"B without selection", "x", 1, 0, "miHtmlB", {}, "x<B></B>", {4, 0}, {}},
        {"SUB", "a", 0, 1, "miHtmlSub", {}, "<SUB>a</SUB>", {6, 0}, {}},
        {"centred",
         "t",
         0,
         1,
         "miHtmlAlignCenter",
         {},
         "<SPAN STYLE=\"TEXT-ALIGN:CENTER\">t</SPAN>",
         {33, 0},
         {}},
        {"nbsp in lower case", "", 0, 0, "miHtmlNbsp", {}, "&nbsp;", {6, 0}, {}},
        {"BR", "", 0, 0, "miHtmlBr", {}, "<BR>", {4, 0}, {}},
    };
    window->FirstShow({});
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(Utf8ToAnsi(c.text), c.selStart, c.selLength);
        // The log and the answers start anew for each case: the whole log is compared, and an
        // answer left unused would otherwise go to the next question.
        dialogs.Log.clear();
        dialogs.Inputs.assign(c.inputs.begin(), c.inputs.end());
        Trigger(c.action);
        EXPECT_EQ(AnsiToUtf8(Editor().Lines().Text()), c.expected);
        EXPECT_EQ(Editor().CaretPos().X, c.caret.X);
        EXPECT_EQ(Editor().CaretPos().Y, c.caret.Y);
        EXPECT_EQ(dialogs.Log, c.log);
    }
}

TEST_F(TextTools, ReencodingIsOneUndoStepAndMarksTheDocument) {
    window->FirstShow({});
    const std::string cp1250 = Utf8ToAnsi("Zażółć gęślą jaźń");
    // Nothing is selected, and the results below show that the commands then convert the whole
    // text.
    SetText(cp1250, 0, 0);
    Editor().SetCaretPos({5, 0});
    Trigger("miEncodeTextIso");
    // One byte stands for one letter in both code pages, so the length and caret column 5 stay the
    // same. The letters ś, ą and ź move from 9C, B9 and 9F to B6, B1 and BC; the other Polish
    // letters here keep their bytes.
    EXPECT_EQ(Editor().Lines().Text(), "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1");
    EXPECT_EQ(Editor().CaretPos().X, 5);
    EXPECT_EQ(window->StatusPanel(0)->text(), "Zmieniony");
    Trigger("ecUndo1");
    // A single undo must restore the exact bytes; the next command starts from them.
    EXPECT_EQ(Editor().Lines().Text(), cp1250);
    Trigger("miEncodeTextNonPolish");
    EXPECT_EQ(Editor().Lines().Text(), "Zazolc gesla jazn");
    Trigger("ecUndo1");
    EXPECT_EQ(Editor().Lines().Text(), cp1250);
}

TEST_F(TextTools, ColourValueAndRelativePaths) {
    fs::create_directories(dir / "www/site/img");
    const fs::path page = dir / "www/site/index.html";
    std::ofstream(page) << "";
    window->FirstShow(page.string());

    // The colour chooser: red inserts #FF0000; Cancel inserts nothing.
    SetText("");
    // TColor keeps red in its lowest byte, so 0x0000FF is red and is written #FF0000. The empty
    // second answer stands for Cancel.
    dialogs.ColorResults = {TColor(0x0000FF), std::nullopt};
    Trigger("miHtmlColor");
    Trigger("ToolButton23");
    EXPECT_EQ(Editor().Lines().Text(), "#FF0000");
    // Both answers are used up, so the cancelled call did open the chooser; the text is not
    // unchanged merely because the command failed to run.
    EXPECT_TRUE(dialogs.ColorResults.empty());
    // The chooser opens on the colour chosen last.
    EXPECT_EQ(dialogs.ColorInitials, (std::vector<TColor>{clBlack, TColor(0x0000FF)}));

    struct PathCase {
        fs::path target;
        std::string expected;
    };
    // The page lies in www/site, so a file in www/css needs one step up. The letter ę is the
    // single byte EA in the code page and stays, while ж becomes its UTF-8 bytes D0 B6. The
    // literal is split after \xEA because the c that follows would be read as another hex digit.
    const PathCase paths[] = {
        {dir / "www/site/img/logo.png", "img/logo.png"},
        {dir / "www/css/main.css", "../css/main.css"},
        // Letters of the code page stay; others are escaped as a web address carries them.
        {dir / "www/site/zdjęcie ж.png", "zdj\xEA"
                                         "cie %D0%B6.png"},
    };
    for (const PathCase& p : paths) {
        SCOPED_TRACE(p.expected);
        SetText("");
        dialogs.Log.clear();
        dialogs.ChooseFileResults = {p.target.string()};
        Trigger("miHtmlRelativePath");
        EXPECT_EQ(Editor().Lines().Text(), p.expected);
        EXPECT_EQ(dialogs.Log,
                  std::vector<std::string>{std::string("ChooseFile: ") + kChooseFileTitle});
    }

    window->Action("miNew")->trigger();
    SetText("tekst", 0, 5);
    dialogs.Log.clear();
    dialogs.ChooseFileResults = {std::nullopt};
    Trigger("ToolButton26"); // cancelled: nothing
    // The word was selected, so any inserted path would have replaced it.
    EXPECT_EQ(Editor().Lines().Text(), "tekst");

    // An untitled document gets the absolute path and the message.
    const std::string absolute = (dir / "a.png").string();
    dialogs.ChooseFileResults = {absolute};
    SetText("");
    Trigger("miHtmlRelativePath");
    EXPECT_EQ(Editor().Lines().Text(), absolute);
    ASSERT_FALSE(dialogs.Log.empty());
    EXPECT_EQ(dialogs.Log.back(), std::string("Message: ") + kUnsavedDocumentMessage);
    EXPECT_EQ(dialogs.Icons.back(), TMsgIcon::Information);
}

TEST_F(TextTools, HtmlCaseFollowsTheStoredOption) {
    {
        // The window object already exists from SetUp, but the option is stored before FirstShow
        // and before the first command runs.
        TRegistryStorage registry(TRegistryRoot::CurrentUser);
        registry.WriteString("Software\\Tobel Morvane\\KalvetPro", "cbHtmlUpperCase.Checked",
                             "False");
        std::string error;
        ASSERT_TRUE(registry.Save(&error)) << error;
    }
    window->FirstShow({});
    struct Row {
        const char* action;
        std::string expected;
    };
    // Lower case applies to the attribute and its value as well as to the tag names. The line
    // break tag encloses nothing and replaces the selected word.
    const Row rows[] = {
        {"miHtmlB", "<b>tekst</b>"},
        {"miHtmlAlignJustify", "<span style=\"text-align:justify\">tekst</span>"},
        {"miHtmlBr", "<br>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        SetText("tekst", 0, 5);
        Trigger(r.action);
        EXPECT_EQ(Editor().Lines().Text(), r.expected);
    }
}

TEST_F(TextTools, WordWrapAndTabSwitching) {
    window->FirstShow({});
    window->Action("miNew")->trigger();
    window->Action("miNew")->trigger();
    ASSERT_EQ(window->pcMain()->count(), 3);
    EXPECT_EQ(window->pcMain()->currentIndex(), 2);
    // The three documents have indexes 0 to 2 and the last is active: next wraps round to 0, and
    // previous from there wraps back to 2.
    Trigger("miChangeTabNext");
    EXPECT_EQ(window->Documents().ActiveIndex(), 0);
    Trigger("miChangeTabPrevious");
    EXPECT_EQ(window->Documents().ActiveIndex(), 2);

    Trigger("miWordWrap");
    EXPECT_TRUE(window->Action("miWordWrap")->isChecked());
    EXPECT_TRUE(Editor().WordWrap());
    // Another document takes the wrap when it becomes active.
    Trigger("miChangeTabNext");
    // Index 0 is active now, while the wrap was switched on with index 2 active.
    EXPECT_TRUE(Editor().WordWrap());
    Trigger("miWordWrap");
    EXPECT_FALSE(window->Action("miWordWrap")->isChecked());
    EXPECT_FALSE(Editor().WordWrap());
}

// A screen image with a white left half and one coloured pixel block.
QImage ScreenImage() {
    // The size equals that of the picker window in the test, so a window position names the same
    // pixel of the image. The block covers 500 to 519 across and 100 to 119 down, with (510, 110)
    // inside it.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(40, 60, 90));
    QPainter painter(&image);
    painter.fillRect(0, 0, 400, 600, Qt::white);
    painter.fillRect(500, 100, 20, 20, QColor(5, 10, 200));
    return image;
}

void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // Qt names no single button for a move, so only a press or release carries the left one. The
    // buttons argument is what is held after the event, hence none for a release. sendEvent
    // delivers before it returns, so a check can follow directly.
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

TEST_F(TextTools, ColourPickerPanelOverAnInjectedImage) {
    window->FirstShow({});
    TfrmPobieracz& picker = window->frmPobieracz();
    picker.SetScreenImage(ScreenImage());
    picker.resize(800, 600);
    picker.show();
    QApplication::processEvents();
    // The panel keeps 30 pixels from the right and bottom edges: x is 800 - 155 - 30 = 615 and y
    // is 600 - 68 - 30 = 502.
    EXPECT_EQ(picker.Panel1->geometry(), QRect(800 - 155 - 30, 600 - 68 - 30, 155, 68));
    EXPECT_TRUE(picker.Panel1->isVisible());
    EXPECT_EQ(picker.PrzycWstaw1->text(), "&Wstaw");
    EXPECT_EQ(picker.PrzycZamk1->text(), "&Zamknij");

    const auto panel = [&] {
        return (picker.RC->text() + ' ' + picker.GC->text() + ' ' + picker.BC->text() + ' ' +
                picker.HTML->text())
            .toStdString();
    };
    // A press samples where the mouse last moved: nowhere yet, (0, 0).
    Mouse(picker, QEvent::MouseButtonPress, {510, 110}, Qt::LeftButton);
    EXPECT_EQ(panel(), "R:255 G:255 B:255 HTML: #FFFFFF");
    Mouse(picker, QEvent::MouseMove, {510, 110}, Qt::LeftButton);
    // Each channel is written as two hex digits: 5 is 05, 10 is 0A and 200 is C8.
    EXPECT_EQ(panel(), "R:5 G:10 B:200 HTML: #050AC8");
    Mouse(picker, QEvent::MouseButtonRelease, {510, 110}, Qt::NoButton);
    // Moving without a button changes nothing.
    Mouse(picker, QEvent::MouseMove, {700, 300}, Qt::NoButton);
    EXPECT_EQ(panel(), "R:5 G:10 B:200 HTML: #050AC8");
    EXPECT_EQ(picker.Kolor1->palette().color(QPalette::Window), QColor(5, 10, 200));
    if (const char* shot = std::getenv("KALVET_PICKER_SCREENSHOT")) picker.grab().save(shot);

    // "&Wstaw" closes the window chosen; the colour goes into the document.
    picker.PrzycWstaw1->click();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    // The click has only closed the window with a result; the test makes the insertion itself, and
    // the text must hold the colour once.
    picker.Picker().Insert(Editor());
    EXPECT_EQ(Editor().Lines().Text(), "#050AC8");
}

TEST(PickerImage, SamplesDevicePixels) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(2, 2, qRgb(1, 2, 3));
    // With ratio 2 the 4 x 4 image covers 2 x 2 window units, so a position is doubled to find its
    // pixel: (1, 1) reads (2, 2), and (5, 5) would need (10, 10), past the edge.
    image.setDevicePixelRatio(2);
    TQImagePickerImage source;
    source.SetImage(image);
    // The channels 1, 2, 3 appear in reverse because red is the lowest byte of a TColor.
    EXPECT_EQ(source.PixelAt(1, 1), TColor(0x030201)); // window (1, 1) is image (2, 2)
    EXPECT_EQ(source.PixelAt(0, 0), clBlack);
    EXPECT_EQ(source.PixelAt(5, 5), clBlack); // outside
}

} // namespace
} // namespace kalvet
