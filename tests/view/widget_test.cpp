// The editor widget under the offscreen platform: typing and refused characters, shortcuts,
// mouse selection in the three modes, drag-move and drag-copy, the wheel, a column block
// through the system clipboard, the context menu, and a coloured picture.
#include "editor/view/qt_clipboard.h"
#include "editor/view/syntax_memo_widget.h"
#include "syntax/syntax_manager.h"
#include "text/command_ids.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <set>

namespace kalvet {
namespace {

// Each test owns one of these: a visible, focused widget with the given text, driven by Key or by
// mouse events at the points At returns. Text reads the model back, so a check sees what reached
// the document, not what was drawn.
struct Shown {
    TSyntaxMemoWidget w;
    explicit Shown(const std::string& text, QSize size = {400, 300}) {
        w.resize(size);
        w.Memo().Lines().SetText(text);
        w.show();
        w.activateWindow();
        w.setFocus();
        // Delivers the pending show, resize and activation events before the test uses the layout
        // or sends input.
        QApplication::processEvents();
    }
    std::string Text() { return w.Memo().Lines().Text(); }
    // Turns a column and row, both counted from 0, into a point one pixel right and two down from
    // the cell's corner, so a click does not fall on the border between two characters.
    QPoint At(TPoint pos) {
        const TPoint p = w.Memo().Layout().PosToPixel(pos);
        return {p.X + 1, p.Y + 2};
    }
    // Sends only a press, straight to the widget and without a native scan code, so the key
    // mapping has just the Qt key, the modifiers and the text to go by.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&w, &press);
    }
};

// The model holds one byte per character, here in Windows-1250: ż is BF and ą is B9. The spy
// starts after the accepted letters, so its single message belongs to ж, which that code page
// lacks; the text stays as it was.
TEST(SyntaxMemoWidget, TypesThroughTheCodePageAndRefusesWhatItLacks) {
    Shown s("");
    QTest::keyClicks(&s.w, "ab");
    s.Key(0x017B, Qt::NoModifier, QString::fromUtf8("ż"));
    s.Key(0x0104, Qt::ControlModifier | Qt::AltModifier, QString::fromUtf8("ą")); // AltGr
    EXPECT_EQ(s.Text(), "ab\xBF\xB9");
    QSignalSpy status(&s.w, &TSyntaxMemoWidget::StatusMessage);
    s.Key(0x0436, Qt::NoModifier, QString::fromUtf8("ж"));
    EXPECT_EQ(s.Text(), "ab\xBF\xB9");
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toString().contains(QString::fromUtf8("ж")));
}

TEST(SyntaxMemoWidget, ShortcutsRunCommandsAndDoNotType) {
    Shown s("one\r\ntwo\r\n");
    s.Key(Qt::Key_A, Qt::ControlModifier, "\x01");
    // A line break counts as two characters: 3 + 2 for each of the two lines makes 10.
    EXPECT_EQ(s.w.Memo().SelLength(), 10);
    s.Key(Qt::Key_End, Qt::ControlModifier);
    // With no scan code in the event, "!" has to be traced back to the digit key 1 before the
    // bookmark command can be found.
    s.Key(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier); // Ctrl+Shift+1
    EXPECT_NE(s.w.Memo().FindBookmark(1), nullptr);
    EXPECT_EQ(s.Text(), "one\r\ntwo\r\n");
    // Tab reaches the editor, not the focus chain: the caret goes to the next tab stop.
    s.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    // Rows count from 0, so this is the line "two": Ctrl+End did not leave the caret on an empty
    // row after the last break.
    EXPECT_EQ(s.w.Memo().CaretPos(), (TPoint{4, 1}));
    EXPECT_TRUE(s.w.hasFocus());
}

TEST(SyntaxMemoWidget, MouseSelectsInTheThreeModesAndDragsTheSelection) {
    const std::string text = "alpha beta\r\ngamma delta\r\nepsilon\r\n";
    Shown s(text);
    QWidget* vp = s.w.viewport();
    // The end position is exclusive: row 0 from column 2, its break, then columns 0 to 2 of row 1.
    QTest::mousePress(vp, Qt::LeftButton, {}, s.At({2, 0}));
    QTest::mouseMove(vp, s.At({3, 1}));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, s.At({3, 1}));
    EXPECT_EQ(s.w.Memo().SelText(), "pha beta\r\ngam");

    // With Alt the same gesture selects a block, columns 1 to 3 of rows 0 to 2. Every row of the
    // block ends in a break, the last one too.
    QTest::mousePress(vp, Qt::LeftButton, Qt::AltModifier, s.At({1, 0}));
    QTest::mouseMove(vp, s.At({4, 2}));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::AltModifier, s.At({4, 2}));
    EXPECT_EQ(s.w.Memo().SelectionMode(), msColumn);
    EXPECT_EQ(s.w.Memo().SelText(), "lph\r\namm\r\npsi\r\n");

    // (outside the column block: a press inside it would start dragging the block)
    QTest::mousePress(vp, Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier, s.At({6, 1}));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier, s.At({6, 1}));
    EXPECT_EQ(s.w.Memo().SelectionMode(), msLine);

    // Drag "beta" to the end of line 2 (move), then copy "gamma" to the start.
    s.w.Memo().SetSelectionMode(msNone);
    // "alpha " takes 6 characters, so offset 6 and length 4 is "beta". The press at column 7 falls
    // inside it and starts a drag instead of a new selection.
    s.w.Memo().SetSelection(6, 4);
    QTest::mousePress(vp, Qt::LeftButton, {}, s.At({7, 0}));
    QTest::mouseMove(vp, s.At({7, 2}));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, s.At({7, 2}));
    EXPECT_EQ(s.Text(), "alpha \r\ngamma delta\r\nepsilonbeta\r\n");
    // After the move, "alpha " and its break take 8 characters, which puts "gamma" at offset 8.
    s.w.Memo().SetSelection(8, 5);
    QTest::mousePress(vp, Qt::LeftButton, {}, s.At({1, 1}));
    QTest::mouseMove(vp, s.At({0, 0}));
    // Ctrl is down at the release but not at the press, and that is enough to copy: "gamma" also
    // stays in its old row.
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ControlModifier, s.At({0, 0}));
    EXPECT_EQ(s.Text(), "gammaalpha \r\ngamma delta\r\nepsilonbeta\r\n");
}

TEST(SyntaxMemoWidget, WheelScrollsThreeRowsPerNotchAndAddsUpSmallDeltas) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    Shown s(text);
    TMemoLayout& layout = s.w.Memo().Layout();
    const auto wheel = [&](int delta) {
        // The pixel delta is left empty, so the angle delta alone counts: 120 is one notch, and a
        // negative value scrolls towards the end.
        QWheelEvent e(QPointF(50, 50), s.w.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.w.viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(layout.TopRow(), 3);
    // A move of 30 is worth 3 * 30 / 120 = 0.75 of a row, so the fraction has to be carried over
    // between events to reach row 6.
    for (int i = 0; i < 4; ++i) wheel(-30); // a touchpad: four small moves make one notch
    EXPECT_EQ(layout.TopRow(), 6);
    EXPECT_EQ(s.w.verticalScrollBar()->value(), 6);
}

TEST(SyntaxMemoWidget, ColumnBlockSurvivesTheSystemClipboardAndForeignTextIsCounted) {
    Shown s("abcd\r\nefgh\r\nijkl\r\n");
    TSyntaxMemo& memo = s.w.Memo();
    memo.SetSelectionMode(msColumn);
    memo.SetCaretPos({1, 0});
    // From column 1 of row 0, one step down and two to the right cover columns 1 and 2 of rows 0
    // and 1.
    memo.ExecCommand(ColumnSelectVariant(ecDown));
    memo.ExecCommand(ColumnSelectVariant(ecRight));
    memo.ExecCommand(ColumnSelectVariant(ecRight));
    ASSERT_EQ(memo.SelText(), "bc\r\nfg\r\n");
    memo.ExecCommand(ecCopy);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(kBlockTypeMime));
    EXPECT_EQ(data->text(), QStringLiteral("bc\r\nfg\r\n"));
    memo.SetSelectionMode(msNone);
    // The caret is at the end of "efgh". Pasted as a block, "bc" goes into row 1 and "fg" into row
    // 2 at the same column; running text would have brought its breaks along.
    memo.SetCaretPos({4, 1});
    memo.ExecCommand(ecPaste);
    EXPECT_EQ(s.Text(), "abcd\r\nefghbc\r\nijklfg\r\n");

    QSignalSpy status(&s.w, &TSyntaxMemoWidget::StatusMessage);
    // setText replaces the whole clipboard, the block format included. Four letters fit the code
    // page and the two others become "?", so with the space 7 bytes precede the old "abc".
    QGuiApplication::clipboard()->setText(QString::fromUtf8("żółw 日本"));
    memo.SetCaretPos({0, 0});
    memo.ExecCommand(ecPaste);
    EXPECT_EQ(s.Text().substr(0, 10), "\xBF\xF3\xB3w ??abc");
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toString().contains('2'));
}

TEST(SyntaxMemoWidget, ContextMenuListsTheEditCommandsEnabledByState) {
    Shown s("abc");
    QMenu menu;
    s.w.PopulatePopup(menu);
    QStringList captions;
    std::vector<bool> enabled;
    for (QAction* a : menu.actions()) {
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // Separators get an entry as well, which keeps the indices in step with the captions: 4 is
        // Copy and 8 is Select All.
        enabled.push_back(a->isEnabled());
    }
    EXPECT_EQ(captions, (QStringList{"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "&Delete",
                                     "-", "Select &All"}));
    EXPECT_FALSE(enabled[0]); // nothing to undo
    EXPECT_FALSE(enabled[4]); // nothing selected to copy
    EXPECT_TRUE(enabled[8]);
}

TEST(SyntaxMemoWidget, PaintsCppInColour) {
    TSyntaxManager library;
    library.LoadFromText(BuiltinLexerLibrary());
    Shown s("// comment\r\n#include <vector>\r\nint main() {\r\n    return \"text\" + 42;\r\n}\r\n",
            {480, 200});
    TSyntAnalyzer* lexer = library.FindLexerByFileName("x.cpp");
    ASSERT_NE(lexer, nullptr);
    s.w.Memo().SetSyntaxAnalyzer(lexer);
    // Analyses the whole text before the picture is taken, so the colours of every row can be
    // checked.
    s.w.Memo().SyntObj()->AnalyzeAll();
    const QImage image = s.w.Render();
    // Only for looking at; the result of saving is ignored, so the test does not depend on it.
    image.save(QStringLiteral("/tmp/kalvet_widget_cpp.png"));
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = s.w.Memo().Layout().TextAreaLeft(); x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    // Background, plain text, and at least comment, keyword, string and number colours.
    EXPECT_GE(colours.size(), 6u);
    // The keyword "int" is drawn in another colour than plain text "main".
    const auto inkOf = [&](TPoint from, int chars) {
        const QPoint a = s.At(from);
        const QPoint b = s.At({from.X + chars, from.Y});
        std::map<QRgb, int> count;
        // At points two pixels below the top of the cell, so one pixel higher is still inside it
        // but above the letters: plain background.
        const QRgb bg = image.pixel(a.x(), a.y() - 1);
        for (int y = a.y(); y < a.y() + 10; ++y)
            for (int x = a.x(); x < b.x(); ++x)
                if (image.pixel(x, y) != bg) ++count[image.pixel(x, y)];
        // The most frequent pixel other than the background stands for the text colour, which
        // keeps the rarer shades of smoothed edges out. An area without ink gives 0.
        return count.empty() ? QRgb(0)
                             : std::max_element(count.begin(), count.end(), [](auto& l, auto& r) {
                                   return l.second < r.second;
                               })->first;
    };
    EXPECT_NE(inkOf({0, 2}, 3), inkOf({4, 2}, 4));
}

} // namespace
} // namespace kalvet
