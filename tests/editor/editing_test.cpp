// Editor model: selection rules, the text-change pipeline, editing operations, undo
// grouping, clipboard transfer and protected text.
#include "editor/model/memo.h"
#include "platform/codepage.h"
#include "syntax/lexer_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace kalvet {
namespace {

struct Ed {
    TSyntaxMemo memo;
    TMemoryClipboard clipboard;
    explicit Ed(const std::string& text = {}, TSyntaxMemoOptions options = kDefaultMemoOptions) {
        memo.SetClipboard(&clipboard);
        memo.SetOptions(options);
        memo.Lines().SetText(text);
    }
    std::string Text() const { return memo.Lines().Text(); }
    void Type(std::string_view s) {
        for (char c : s) Cmd(341, c);
    }
    void Cmd(int32_t command, const TCommandData& data = {}) {
        memo.ExecCommand(command, data);
        std::string why;
        ASSERT_TRUE(memo.CheckInvariants(&why)) << "after command " << command << ": " << why;
    }
    void Caret(int32_t x, int32_t y) { memo.SetCaretPos({x, y}); }
};

TSyntaxMemoOptions With(TSyntaxMemoOptions set, std::initializer_list<TSyntaxMemoOption> add,
                        std::initializer_list<TSyntaxMemoOption> remove = {}) {
    for (auto o : add) set |= OptionBit(o);
    for (auto o : remove) set &= ~OptionBit(o);
    return set;
}

TEST(MemoOptions, DefaultSetAndSideEffects) {
    Ed e("abc\r\ndef");
    std::vector<std::string> names;
    for (size_t i = 0; i < kSyntaxMemoOptionInfo.Names.size(); ++i)
        if (e.memo.Options() & (1u << i)) names.emplace_back(kSyntaxMemoOptionInfo.Names[i]);
    EXPECT_EQ(names,
              (std::vector<std::string>{"soOverwriteBlocks", "soEnableBlockSel", "soHideSelection",
                                        "soHideDynamic", "soAutoIndentMode", "soBackUnindent",
                                        "soGroupUndo", "soDragText", "soScrollLastLine"}));
    // Keeping the caret in the text pulls it back to the line end.
    e.Caret(10, 0);
    EXPECT_EQ(e.memo.CaretStrPos(), 3);
    e.memo.SetOptions(With(e.memo.Options(), {soKeepCaretInText}));
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{3, 0}));
    // Disabling column selection leaves column mode.
    e.memo.SetSelectionMode(msColumn);
    EXPECT_EQ(e.memo.SelectionMode(), msColumn);
    e.memo.SetOptions(With(e.memo.Options(), {}, {soEnableBlockSel}));
    EXPECT_EQ(e.memo.SelectionMode(), msNone);
    e.memo.SetSelectionMode(msColumn);
    EXPECT_EQ(e.memo.SelectionMode(), msNone);
}

TEST(MemoSelection, CaretAndSelectionRules) {
    Ed empty;
    empty.Caret(5, 7);
    EXPECT_EQ(empty.memo.CaretPos(), (TPoint{0, 0}));
    empty.memo.SelectAll();
    EXPECT_FALSE(empty.memo.HasSelection());

    Ed e("one\r\ntwo\r\nthree");
    int moves = 0;
    e.memo.OnCaretPosChanged = [&moves](TCustomSyntaxMemo&) { ++moves; };
    e.Caret(2, 1);
    e.Caret(2, 1);
    EXPECT_EQ(moves, 1); // a repeated request for the same place is no move
    e.Caret(1, 99);
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{1, 2}));
    e.Caret(2'000'000'000, 0); // free space has an end, so typing cannot exhaust memory
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{1 << 20, 0}));
    e.memo.SetSelection(5, 3);
    EXPECT_EQ(e.memo.SelText(), "two");
    EXPECT_EQ(e.memo.CaretStrPos(), 8);
    EXPECT_TRUE(e.memo.IsInSelection(5));
    EXPECT_FALSE(e.memo.IsInSelection(8));
    e.Caret(0, 0); // a plain move drops a selection that is not persistent
    EXPECT_FALSE(e.memo.HasSelection());
}

TEST(MemoSelection, LineSelectionWithAndWithoutGreedy) {
    const std::string text = "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\n";
    for (bool greedy : {false, true}) {
        Ed e(text, greedy ? With(kDefaultMemoOptions, {soGreedySelect}) : kDefaultMemoOptions);
        e.Caret(0, 2);
        e.memo.SetSelectionMode(msLine);
        e.memo.KeySelecting = true;
        e.Caret(1, 5);
        e.memo.KeySelecting = false;
        EXPECT_EQ(e.memo.SelText(), greedy ? "l2\r\nl3\r\nl4\r\nl5\r\n" : "l2\r\nl3\r\nl4\r\n");
    }
}

TEST(MemoSelection, ColumnBlockTextAndDeletion) {
    Ed e("abcdef\r\nab\r\n\tcdefgh\r\nabcdefgh");
    e.memo.SetSelectionMode(msColumn);
    e.Caret(2, 0);
    e.memo.KeySelecting = true;
    e.Caret(5, 3);
    e.memo.KeySelecting = false;
    EXPECT_EQ(e.memo.BlockRect(), (TRect{2, 0, 5, 3}));
    // Column 2 lies inside the tab (columns 0-3), which therefore belongs to the block.
    EXPECT_EQ(e.memo.SelText(), "cde\r\n\r\n\tc\r\ncde\r\n");
    e.Cmd(307);
    EXPECT_EQ(e.Text(), "abf\r\nab\r\ndefgh\r\nabfgh");
    e.Cmd(304);
    EXPECT_EQ(e.Text(), "abcdef\r\nab\r\n\tcdefgh\r\nabcdefgh");
}

TEST(MemoPipeline, PersistentSelectionAndBookmarksFollowChanges) {
    Ed e("0123456789abcdefghij", With(kDefaultMemoOptions, {soPersistentBlocks}));
    e.memo.SetSelection(10, 5);
    e.memo.Lines().InsertAt(2, "xx");
    EXPECT_EQ(e.memo.SelStart(), 12);
    EXPECT_EQ(e.memo.SelLength(), 5);
    e.memo.Lines().DeleteAt(8, 6); // takes the selection start with it
    EXPECT_EQ(e.memo.SelStart(), 8);
    EXPECT_EQ(e.memo.SelLength(), 3);

    Ed b("0123456789abcdefghij");
    b.memo.SetBookmark(1, 10);
    b.memo.Lines().InsertAt(3, "xxxxx");
    EXPECT_EQ(b.memo.BookmarkPos(1), 15);
    b.memo.Lines().DeleteAt(12, 6);
    EXPECT_EQ(b.memo.BookmarkPos(1), 12);
    b.memo.Lines().InsertAt(12, "yy");
    EXPECT_EQ(b.memo.BookmarkPos(1), 12);
}

TEST(MemoEditing, TypingInFreeSpaceAndEnter) {
    Ed e("abc\r\nxyz");
    e.Caret(10, 0);
    EXPECT_EQ(e.memo.CaretStrPos(), 3);
    e.Cmd(339);
    EXPECT_EQ(e.Text(), "abc\r\n\r\nxyz");
    e.Caret(6, 0);
    e.Type("q");
    EXPECT_EQ(e.Text(), "abc   q\r\n\r\nxyz");
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{7, 0}));
}

TEST(MemoEditing, AutoIndentAndOptimalFill) {
    Ed e("        x");
    e.Caret(9, 0);
    e.Cmd(339);
    EXPECT_EQ(e.Text(), "        x\r\n        ");
    Ed f("        x", With(kDefaultMemoOptions, {soOptimalFill}));
    f.Caret(9, 0);
    f.Cmd(339);
    EXPECT_EQ(f.Text(), "        x\r\n\t\t");
    Ed g("ab", With(kDefaultMemoOptions, {}, {soAutoIndentMode}));
    g.Caret(1, 0);
    g.Cmd(340);
    EXPECT_EQ(g.Text(), "a\r\nb");
    EXPECT_EQ(g.memo.CaretPos(), (TPoint{1, 0}));
}

TEST(MemoEditing, TabModes) {
    Ed e("ab");
    e.Caret(2, 0);
    e.Cmd(352); // at the line end the caret only moves
    EXPECT_EQ(e.Text(), "ab");
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{4, 0}));
    e.Type("c");
    EXPECT_EQ(e.Text(), "ab  c");
    e.Caret(1, 0);
    e.Cmd(352);
    EXPECT_EQ(e.Text(), "a   b  c");

    Ed smart("int  value = 1;\r\nx");
    smart.memo.SetTabMode(tmSmartTab);
    smart.Caret(0, 1);
    smart.Cmd(352);
    EXPECT_EQ(smart.Text(), "int  value = 1;\r\n     x"); // to the word start above

    Ed tab("ab");
    tab.memo.SetTabMode(tmTabChar);
    tab.Caret(1, 0);
    tab.Cmd(352);
    EXPECT_EQ(tab.Text(), "a\tb");
    tab.memo.SetTabMode(tmDialog);
    tab.Cmd(352);
    EXPECT_EQ(tab.Text(), "a\tb");
}

// A far tab stop pads no further than the caret may go into free space.
TEST(MemoEditing, FarTabStopsPadOnlyToTheFreeSpaceLimit) {
    Ed e("ab");
    e.memo.TabList().SetAsString("2147483647");
    EXPECT_EQ(e.memo.TabList().NextTabStop(2147483647), 2147483647);
    e.Caret(1, 0);
    e.Cmd(352);
    EXPECT_EQ(e.memo.Lines().TextLength(), kMaxFreeColumn + 1);
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{kMaxFreeColumn, 0}));
    e.Cmd(352); // at the limit already: nothing more
    EXPECT_EQ(e.memo.Lines().TextLength(), kMaxFreeColumn + 1);

    Ed t("a\tb");
    t.memo.TabList().SetAsString("1000 2147483000");
    t.memo.ConvertTabsToSpaces(0, t.memo.Lines().TextLength());
    EXPECT_EQ(t.Text(), "a" + std::string(999, ' ') + "b");
    t.memo.Lines().SetText("a\t\tb");
    t.memo.ConvertTabsToSpaces(0, t.memo.Lines().TextLength());
    EXPECT_EQ(t.Text(), "a" + std::string(kMaxFreeColumn - 1, ' ') + "b");
}

TEST(MemoEditing, BackspaceRules) {
    struct Case {
        const char* text;
        TPoint caret;
        bool backUnindent;
        const char* expected;
    } cases[] = {
        {"  a\r\n    b", {4, 1}, true, "  a\r\n  b"},   // to the less indented line
        {"x\r\n    b", {4, 1}, true, "x\r\nb"},         // no less indented line: all
        {"  a\r\n    b", {4, 1}, false, "  a\r\n   b"}, // without the option one char
        {"ab\r\ncd", {0, 1}, true, "abcd"},             // joins lines, CR LF as one
        {"abc", {2, 0}, true, "ac"},
    };
    for (const Case& c : cases) {
        Ed e(c.text, c.backUnindent ? kDefaultMemoOptions
                                    : With(kDefaultMemoOptions, {}, {soBackUnindent}));
        e.Caret(c.caret.X, c.caret.Y);
        e.Cmd(331);
        EXPECT_EQ(e.Text(), c.expected) << c.text;
    }
    Ed free("ab");
    free.Caret(5, 0);
    free.Cmd(331);
    EXPECT_EQ(free.memo.CaretPos(), (TPoint{4, 0}));
    EXPECT_EQ(free.Text(), "ab");
}

TEST(MemoEditing, DeleteKeysAndWordRuns) {
    Ed crlf("ab\r\ncd");
    crlf.Caret(2, 0);
    crlf.Cmd(332);
    EXPECT_EQ(crlf.Text(), "abcd");
    crlf.Cmd(304);
    EXPECT_EQ(crlf.Text(), "ab\r\ncd"); // one record for both characters

    Ed pad("ab\r\ncd");
    pad.Caret(4, 0);
    pad.Cmd(332);
    EXPECT_EQ(pad.Text(), "ab  cd");

    struct Case {
        int32_t command;
        TPoint caret;
        const char* expected;
    } cases[] = {
        {333, {0, 0}, "+= c;"},    // word and the blanks after it
        {333, {4, 0}, "foo c;"},   // punctuation and its blanks
        {334, {8, 0}, "foo +=;"},  // the word and the blank before it
        {334, {7, 0}, "foo +=c;"}, // a blank stops at punctuation
        {334, {6, 0}, "foo c;"},   // punctuation swallows the blank before it
        {335, {4, 0}, "+= c;"},    {336, {4, 0}, "foo "}, {337, {2, 0}, ""},
    };
    for (const Case& c : cases) {
        Ed e("foo += c;");
        e.Caret(c.caret.X, c.caret.Y);
        e.Cmd(c.command);
        EXPECT_EQ(e.Text(), c.expected) << c.command << " at " << c.caret.X;
    }
}

TEST(MemoEditing, OverwriteMode) {
    Ed e("abc");
    e.Cmd(372);
    EXPECT_TRUE(e.memo.ReplaceMode());
    e.Caret(1, 0);
    e.Type("XY");
    EXPECT_EQ(e.Text(), "aXY");
    e.Type("Z"); // at the line end it inserts
    EXPECT_EQ(e.Text(), "aXYZ");
    e.memo.SetSelection(0, 2);
    e.Type("q"); // a selection is replaced under soOverwriteBlocks
    EXPECT_EQ(e.Text(), "qYZ");
    e.Cmd(373);
    EXPECT_FALSE(e.memo.ReplaceMode());
}

TEST(MemoUndo, GroupingRules) {
    Ed grouped;
    grouped.Type("abc");
    grouped.Cmd(304);
    EXPECT_EQ(grouped.Text(), "");
    EXPECT_EQ(grouped.memo.CaretPos(), (TPoint{0, 0}));
    grouped.Cmd(305);
    EXPECT_EQ(grouped.Text(), "a"); // redo goes one record at a time without soGroupRedo

    Ed single({}, With(kDefaultMemoOptions, {}, {soGroupUndo}));
    single.Type("abc");
    single.Cmd(304);
    EXPECT_EQ(single.Text(), "ab");

    Ed bs("abcdefg");
    bs.Caret(5, 0);
    bs.Cmd(331);
    bs.Cmd(331);
    bs.Cmd(331);
    bs.Cmd(332);
    EXPECT_EQ(bs.Text(), "abg");
    bs.Type("x"); // typing after deletions is a new group
    bs.Cmd(304);
    EXPECT_EQ(bs.Text(), "abg");
    bs.Cmd(304);
    EXPECT_EQ(bs.Text(), "abcdefg");
    EXPECT_EQ(bs.memo.CaretPos(), (TPoint{5, 0}));
    EXPECT_FALSE(bs.memo.CanUndo());
    EXPECT_FALSE(bs.memo.Modified());
}

// Deleting between a lone CR and an LF joins them into one break; undo must put the text
// back between them although the line store keeps such pairs together.
TEST(MemoUndo, RestoresTextBetweenCrAndLf) {
    Ed e("a\rb\nc");
    e.Caret(0, 1);
    e.Cmd(332);
    EXPECT_EQ(e.Text(), "a\r\nc");
    e.Cmd(304);
    EXPECT_EQ(e.Text(), "a\rb\nc");
    EXPECT_EQ(e.memo.Lines().Count(), 3);
    e.Cmd(305);
    EXPECT_EQ(e.Text(), "a\r\nc");
    EXPECT_EQ(e.memo.Lines().Count(), 2);
}

TEST(MemoUndo, LimitAndModified) {
    Ed e;
    e.memo.SetUndoLimit(3);
    e.Type("a");
    e.Cmd(339);
    e.Type("b");
    e.Cmd(339);
    e.Type("c");
    while (e.memo.CanUndo()) e.Cmd(304);
    EXPECT_TRUE(e.memo.Modified()); // records were lost to the limit
    EXPECT_NE(e.Text(), "");

    Ed m;
    m.Type("xy");
    EXPECT_TRUE(m.memo.Modified());
    m.memo.SetModified(false);
    EXPECT_FALSE(m.memo.CanUndo());
    EXPECT_FALSE(m.memo.Modified());
}

// Random edits against a plain string; undoing everything restores the start, redoing
// everything the end.
TEST(MemoUndo, RandomEditsUndoAndRedoCompletely) {
    std::mt19937 rng(1234);
    for (int run = 0; run < 20; ++run) {
        const std::string start = "alpha beta\r\n\tgamma\r\ndelta\r\n";
        Ed e(start, With(kDefaultMemoOptions, {soGroupRedo}, {soAutoIndentMode}));
        e.memo.SetUndoLimit(0);
        for (int step = 0; step < 60; ++step) {
            const int32_t len = e.memo.Lines().TextLength();
            e.memo.SetCaretStrPos(int32_t(rng() % uint32_t(len + 1)));
            switch (rng() % 6) {
            case 0:
                e.memo.InsertText("xy\r\nz");
                break;
            case 1:
                e.memo.DeleteText(int32_t(rng() % 5) - 2);
                break;
            case 2:
                e.Cmd(341, char('a' + rng() % 26));
                break;
            case 3:
                e.Cmd(331);
                break;
            case 4:
                e.Cmd(350);
                break;
            default:
                e.memo.ReplaceRange(e.memo.CaretStrPos(), 1, "QQ");
                break;
            }
            std::string why;
            ASSERT_TRUE(e.memo.CheckInvariants(&why)) << why;
        }
        const std::string end = e.Text();
        while (e.memo.CanUndo()) e.memo.Undo();
        ASSERT_EQ(e.Text(), start) << "run " << run;
        while (e.memo.CanRedo()) e.memo.Redo();
        ASSERT_EQ(e.Text(), end) << "run " << run;
    }
}

// A group made inside one update is undone and redone as batches of the line store; edits
// next to each other (typing on, deleting back, a line break before a word) keep their order.
TEST(MemoUndo, RandomGroupsOfNeighbouringEditsUndoAndRedoCompletely) {
    std::mt19937 rng(99);
    const std::vector<std::string> pieces{"x", "\r\n", "ab\r\nc", "\r", "\n", "  ", "q"};
    for (int run = 0; run < 40; ++run) {
        std::string start;
        for (int i = 0; i < 30; ++i) start += "line " + std::to_string(i) + "\r\n";
        Ed e(start, With(kDefaultMemoOptions, {soGroupRedo}, {soAutoIndentMode}));
        e.memo.SetUndoLimit(0);
        e.memo.BeginUpdate();
        for (int step = 0; step < 80; ++step) {
            const int32_t len = e.memo.Lines().TextLength();
            // Mostly where the last edit left the caret, so that edits border on each other.
            if (rng() % 3 == 0) e.memo.SetCaretStrPos(int32_t(rng() % uint32_t(len + 1)));
            if (rng() % 3 == 0)
                e.memo.DeleteText(int32_t(rng() % 7) - 3);
            else
                e.memo.InsertText(pieces[rng() % pieces.size()]);
        }
        e.memo.EndUpdate();
        const std::string end = e.Text();
        e.memo.Undo();
        ASSERT_EQ(e.Text(), start) << "run " << run;
        ASSERT_FALSE(e.memo.CanUndo());
        e.memo.Redo();
        ASSERT_EQ(e.Text(), end) << "run " << run;
        std::string why;
        ASSERT_TRUE(e.memo.CheckInvariants(&why)) << why;
    }
}

TEST(MemoEditing, IndentLines) {
    Ed e("    a\r\n b\r\n\r\n  c");
    e.memo.IndentLines(0, 3, -2);
    EXPECT_EQ(e.Text(), "   a\r\nb\r\n\r\n c"); // limited by the least indented line
    e.memo.IndentLines(0, 3, -2);
    EXPECT_EQ(e.Text(), "   a\r\nb\r\n\r\n c"); // "b" has no indentation: nothing changes
    e.memo.IndentLines(0, 3, 2);
    EXPECT_EQ(e.Text(), "     a\r\n  b\r\n\r\n   c");

    Ed sel("ab\r\ncd\r\nef");
    sel.memo.SetSelection(1, 5); // "b\r\ncd"
    sel.Cmd(350);
    EXPECT_EQ(sel.Text(), "  ab\r\n  cd\r\nef");
    EXPECT_EQ(sel.memo.SelText(), "b\r\n  cd");
    sel.Cmd(351);
    EXPECT_EQ(sel.Text(), "ab\r\ncd\r\nef");
    EXPECT_EQ(sel.memo.SelText(), "b\r\ncd");

    // A line of control characters only is blank to both directions: neither indented nor
    // counted as the least indented line, so its form feed is never taken for indentation.
    Ed ff("  a\r\n\x0c\r\n  b");
    ff.memo.SelectAll();
    ff.Cmd(351);
    EXPECT_EQ(ff.Text(), "a\r\n\x0c\r\nb");
    ff.Cmd(350);
    EXPECT_EQ(ff.Text(), "  a\r\n\x0c\r\n  b");
}

TEST(MemoEditing, ChangeCase) {
    struct Case {
        int32_t kind;
        const char* expected;
    } cases[] = {{0, "HELLO WORLD ŁÓDŹ"},
                 {1, "hello world łódź"},
                 {2, "HELlO wORLD łÓDŹ"},
                 {3, "Hello World Łódź"}};
    for (const Case& c : cases) {
        // The test text is UTF-8; the editor works in the 8-bit code page.
        Ed e(Utf8ToAnsi("helLo World Łódź"));
        e.memo.ChangeCase(0, e.memo.Lines().TextLength(), c.kind);
        EXPECT_EQ(AnsiToUtf8(e.Text()), c.expected) << c.kind;
    }
    Ed word("abc def");
    word.Caret(5, 0);
    word.Cmd(360);
    EXPECT_EQ(word.Text(), "abc DEF");
    word.Caret(0, 0);
    word.Cmd(365); // no selection: the character at the caret
    EXPECT_EQ(word.Text(), "Abc DEF");
}

TEST(MemoClipboard, StreamAndColumnTransfer) {
    Ed e("abcd\r\nefgh\r\nijkl");
    e.memo.SetSelectionMode(msColumn);
    e.Caret(1, 0);
    e.memo.KeySelecting = true;
    e.Caret(3, 1);
    e.memo.KeySelecting = false;
    e.Cmd(301);
    EXPECT_EQ(e.clipboard.Text(), "bc\r\nfg\r\n");
    EXPECT_EQ(e.clipboard.BlockType(), std::optional<uint8_t>(2));
    e.memo.SetSelectionMode(msNone);
    e.Caret(4, 1);
    e.Cmd(303);
    EXPECT_EQ(e.Text(), "abcd\r\nefghbc\r\nijklfg");

    // Beyond the last line of a text without a final break every block line gets its own.
    Ed tail("ab");
    tail.clipboard.SetData("x\r\ny\r\n", 2, std::nullopt);
    tail.Caret(1, 0);
    tail.Cmd(303);
    EXPECT_EQ(tail.Text(), "axb\r\n y\r\n");

    // Tabs of a pasted block become spaces; those already in the lines stay.
    Ed tabs("\tx\r\n\ty");
    tabs.clipboard.SetData("a\tb\r\nc\r\n", 2, std::nullopt);
    tabs.Caret(2, 0);
    tabs.Cmd(303);
    EXPECT_EQ(tabs.Text(), "\txa  b\r\n\tyc");

    // Text from another program has no block type: a stream paste; tabs become spaces.
    Ed other("ab");
    other.clipboard.SetData("1\t2\r\n3", std::nullopt, std::nullopt);
    other.Caret(1, 0);
    other.Cmd(303);
    EXPECT_EQ(other.Text(), "a1  2\r\n3b");
    EXPECT_EQ(other.memo.CaretPos(), (TPoint{1, 1}));

    Ed cut("hello world");
    cut.memo.SetSelection(0, 6);
    cut.Cmd(302);
    EXPECT_EQ(cut.Text(), "world");
    EXPECT_EQ(cut.clipboard.BlockType(), std::optional<uint8_t>(3));
    cut.memo.SetSelection(0, 2);
    cut.Cmd(308);
    ASSERT_TRUE(cut.clipboard.Rtf());
    EXPECT_NE(cut.clipboard.Rtf()->find("wo"), std::string::npos);
}

TEST(MemoEditing, DroppingTheSelection) {
    Ed move("hello big world");
    move.memo.SetSelection(6, 4); // "big "
    move.memo.MoveSelectionTo({15, 0}, false);
    EXPECT_EQ(move.Text(), "hello worldbig ");
    EXPECT_EQ(move.memo.SelText(), "big ");
    move.Cmd(304);
    EXPECT_EQ(move.Text(), "hello big world");

    Ed copy("ab\r\ncd");
    copy.memo.SetSelection(0, 2);
    copy.memo.MoveSelectionTo({4, 1}, true); // free space right of "cd" is padded
    EXPECT_EQ(copy.Text(), "ab\r\ncd  ab");
    copy.memo.SetSelection(0, 2);
    copy.memo.MoveSelectionTo({1, 0}, false); // inside the selection: nothing
    EXPECT_EQ(copy.Text(), "ab\r\ncd  ab");

    Ed column("abcd\r\nefgh");
    column.memo.SetSelectionMode(msColumn);
    column.Caret(0, 0);
    column.memo.KeySelecting = true;
    column.Caret(1, 1);
    column.memo.KeySelecting = false;
    column.memo.MoveSelectionTo({4, 0}, false);
    EXPECT_EQ(column.Text(), "bcda\r\nfghe");
    EXPECT_EQ(column.memo.CaretPos(), (TPoint{4, 1}));
}

TEST(MemoSelection, SelectWord) {
    Ed e("alpha, beta");
    e.Caret(8, 0);
    e.memo.SelectWord();
    EXPECT_EQ(e.memo.SelText(), "beta");
    e.Caret(5, 0); // the comma: no word, the caret steps right
    e.memo.SelectWord();
    EXPECT_FALSE(e.memo.HasSelection());
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{6, 0}));
}

TEST(MemoEditing, ReadOnlyStylesProtectText) {
    TSyntStyles styles;
    TSyntaxFormat& locked = styles.Styles().Add();
    locked.SetReadOnly(true);
    Ed e("0123456789");
    e.memo.OnGetStyleEntry = [&locked](TCustomSyntaxMemo&, int32_t, std::vector<TStyleEntry>& l) {
        l.push_back({3, 6, &locked, 0});
    };
    EXPECT_TRUE(e.memo.CanInsertText(3)); // right before the protected stretch
    EXPECT_FALSE(e.memo.CanInsertText(4));
    EXPECT_TRUE(e.memo.CanInsertText(6));
    EXPECT_FALSE(e.memo.CanDeleteText(3, 3));
    EXPECT_TRUE(e.memo.CanDeleteText(2, 2)); // one free segment is enough
    e.Caret(5, 0);
    e.Type("x");
    EXPECT_EQ(e.Text(), "0123456789");
    e.memo.SetReadOnly(true);
    e.Caret(8, 0);
    e.Type("x");
    e.Cmd(331);
    EXPECT_EQ(e.Text(), "0123456789");
    EXPECT_FALSE(e.memo.CommandEnabled(341, 'x'));
}

TEST(MemoCommands, EnabledStates) {
    Ed e("abc");
    EXPECT_FALSE(e.memo.CommandEnabled(301));
    EXPECT_FALSE(e.memo.CommandEnabled(304));
    EXPECT_FALSE(e.memo.CommandEnabled(341)); // no character given
    EXPECT_TRUE(e.memo.CommandEnabled(341, 'x'));
    EXPECT_TRUE(e.memo.CommandEnabled(372));
    EXPECT_FALSE(e.memo.CommandEnabled(371));
    e.memo.SelectAll();
    EXPECT_TRUE(e.memo.CommandEnabled(302));
    EXPECT_FALSE(e.memo.CommandEnabled(406)); // go to bookmark 5
    e.memo.ToggleBookmark(5);
    EXPECT_TRUE(e.memo.CommandEnabled(406));
}

TEST(MemoFiles, LoadSaveAndReset) {
    const std::string path = ::testing::TempDir() + "memo_files.txt";
    { std::ofstream(path, std::ios::binary) << "a  \r\nb\t\r\n"; }
    Ed e;
    e.Type("zz");
    e.memo.ToggleBookmark(1);
    e.memo.LoadFromFile(path);
    EXPECT_FALSE(e.memo.Modified());
    EXPECT_TRUE(e.memo.Bookmarks().empty());
    e.Caret(1, 1);
    e.Type("c");
    e.memo.SaveToFile(path);
    EXPECT_FALSE(e.memo.Modified());
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), "a\r\nbc\r\n"); // trailing blanks removed

    Ed failed("keep");
    failed.Type("x");
    EXPECT_THROW(failed.memo.LoadFromFile(path + ".missing"), EFileError);
    EXPECT_FALSE(failed.memo.Modified());
    EXPECT_EQ(failed.memo.CaretPos(), (TPoint{0, 0}));
    std::remove(path.c_str());
}

// A client that takes Ctrl+Q and counts what it is told.
struct Client : TComponent, IMemoInputClient, IMemoTextClient, IMemoCaretClient {
    int keys = 0, texts = 0, carets = 0;
    bool TakeKey(uint16_t key) override {
        ++keys;
        return key == (kKeyCtrl | 'Q');
    }
    void TextChanged(TSyntMemoStrings&, int32_t, int32_t, int32_t) override { ++texts; }
    void CaretPosChanged() override { ++carets; }
};

TEST(MemoClients, AttachedClientsAreToldAndDropped) {
    Ed e("abc");
    {
        Client c;
        e.memo.AddClient(&c);
        e.memo.AddClient(&c); // once only
        e.Type("x");
        EXPECT_EQ(c.texts, 1);
        EXPECT_EQ(c.carets, 1);
        e.memo.KeyDown('Q', false, true, false);
        EXPECT_EQ(c.keys, 1);
        EXPECT_EQ(e.Text(), "xabc");
    }
    e.Type("y"); // the destroyed client is no longer called
    e.memo.KeyDown(vkLeft, false, false, false);
    EXPECT_EQ(e.Text(), "xyabc");
}

TEST(MemoPipeline, WholeTextReplacementKeepsOffsetsInside) {
    Ed e("0123456789");
    e.memo.SetBookmark(0, 8);
    e.memo.DropMarker(TPoint{9, 0});
    e.memo.Lines().SetText("ab\r\ncd");
    e.memo.Lines().SetText("x");
    std::string why;
    EXPECT_TRUE(e.memo.CheckInvariants(&why)) << why;
    EXPECT_EQ(e.memo.BookmarkPos(0), 1);
}

TEST(MemoTextSource, EditorsShareTextAndHistory) {
    TSyntTextSource source;
    Ed a, b;
    a.memo.SetTextSource(&source);
    b.memo.SetTextSource(&source);
    a.Type("shared");
    EXPECT_EQ(b.Text(), "shared");
    EXPECT_TRUE(b.memo.CanUndo());
    b.Cmd(304);
    EXPECT_EQ(a.Text(), "");
    a.memo.SetTextSource(nullptr);
    EXPECT_EQ(a.Text(), "");
    {
        TSyntTextSource shortLived;
        a.memo.SetTextSource(&shortLived);
        a.Type("gone");
    }
    EXPECT_EQ(a.memo.TextSource(), nullptr); // back to its own text
    a.Type("own");
    EXPECT_EQ(a.Text(), "own");
}

// The history belongs to the text: editors of one text agree on Modified, CanUndo, CanRedo
// and the limit, and an editor back on its own text has its own history again.
TEST(MemoTextSource, EditorsShareOneHistory) {
    TSyntTextSource source;
    Ed a, b;
    a.memo.SetTextSource(&source);
    b.memo.SetTextSource(&source);
    EXPECT_FALSE(b.memo.Modified());
    b.memo.SetUndoLimit(2);
    EXPECT_EQ(a.memo.UndoLimit(), 2);
    a.Type("x");
    a.Caret(0, 0);
    a.Type("y");
    EXPECT_TRUE(b.memo.Modified());
    EXPECT_TRUE(b.memo.CanUndo());
    b.Cmd(304);
    EXPECT_EQ(a.Text(), "x");
    EXPECT_TRUE(a.memo.CanRedo());
    // A third change drops what was undone; then the limit cuts the oldest, and the text stays
    // modified even with everything undone.
    a.Caret(1, 0);
    a.Type("z");
    b.Caret(0, 0);
    b.Type("w");
    EXPECT_FALSE(b.memo.CanRedo());
    b.Cmd(304);
    b.Cmd(304);
    EXPECT_EQ(a.Text(), "x");
    EXPECT_FALSE(a.memo.CanUndo());
    EXPECT_TRUE(a.memo.Modified());
    a.memo.SetModified(false);
    EXPECT_FALSE(b.memo.Modified());
    // Back on its own text, an editor has that text's history and limit.
    a.memo.SetTextSource(nullptr);
    EXPECT_EQ(a.memo.UndoLimit(), 1000);
    a.Type("own");
    EXPECT_TRUE(a.memo.CanUndo());
    EXPECT_FALSE(b.memo.CanUndo());
}

} // namespace
} // namespace kalvet
