// Editor navigation: movement commands and their selection variants, screen-row moves, the
// cell layout, bookmarks, markers, the bracket jump, incremental search and key entry.
#include "editor/model/memo.h"
#include "syntax/syntax_manager.h"
#include "text/keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace kalvet {

// Internal linkage: other test files may print points too.
static std::ostream& operator<<(std::ostream& out, const TPoint& p) {
    return out << '(' << p.X << ", " << p.Y << ')';
}

namespace {

TSyntaxMemoOptions With(std::initializer_list<TSyntaxMemoOption> add,
                        std::initializer_list<TSyntaxMemoOption> remove = {}) {
    TSyntaxMemoOptions set = kDefaultMemoOptions;
    for (auto o : add) set |= OptionBit(o);
    for (auto o : remove) set &= ~OptionBit(o);
    return set;
}

struct Ed {
    TSyntaxMemo memo;
    explicit Ed(const std::string& text = {}, TSyntaxMemoOptions options = kDefaultMemoOptions) {
        // The text area starts at pixel 0, so pixels count whole cells.
        memo.Gutter().Visible = false;
        memo.TextMargin = 0;
        memo.SetOptions(options);
        memo.Lines().SetText(text);
        Window(80, 25);
    }
    bool Cmd(int32_t command, const TCommandData& data = {}) {
        const bool done = memo.ExecCommand(command, data);
        std::string why;
        EXPECT_TRUE(memo.CheckInvariants(&why)) << "after command " << command << ": " << why;
        EXPECT_FALSE(memo.KeySelecting) << "after command " << command;
        return done;
    }
    void Caret(int32_t x, int32_t y) { memo.SetCaretPos({x, y}); }
    TPoint Pos() const { return memo.CaretPos(); }
    TMemoLayout& Layout() { return memo.Layout(); }
    // A window of cols x rows fixed cells.
    void Window(int32_t cols, int32_t rows) { Layout().SetClientSize(cols * 8, rows * 16); }
};

std::string NumberedLines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line" + std::to_string(i) + "\r\n";
    return s;
}

// ---- movement commands ----

struct MoveCase {
    const char* name;
    const char* text;
    TSyntaxMemoOptions options;
    TPoint from;
    std::vector<int32_t> commands;
    TPoint to;
};

TEST(NavMove, CommandTable) {
    const auto keep = With({soKeepCaretInText});
    const auto def = kDefaultMemoOptions;
    const MoveCase cases[] = {
        {"left at column 0 stays", "abc\r\ndef", def, {0, 1}, {1}, {0, 1}},
        {"left at column 0 wraps when kept in text", "abc\r\ndef", keep, {0, 1}, {1}, {3, 0}},
        {"left from free space", "abc", def, {6, 0}, {1}, {5, 0}},
        {"right into free space", "abc\r\ndef", def, {3, 0}, {2}, {4, 0}},
        {"right at line end wraps when kept in text", "abc\r\ndef", keep, {3, 0}, {2}, {0, 1}},
        {"right at the last line's end stays when kept", "abc\r\ndef", keep, {3, 1}, {2}, {3, 1}},
        {"down keeps the column past a short line",
         "abcdef\r\nab\r\nabcdef",
         def,
         {5, 0},
         {4, 4},
         {5, 2}},
        {"up from the first line stays", "abc", def, {2, 0}, {3}, {2, 0}},
        {"word left to the word start", "foo bar  baz", def, {9, 0}, {5}, {4, 0}},
        {"word left from inside a word", "foo bar", def, {6, 0}, {5}, {4, 0}},
        {"word left twice to the line start", "foo bar", def, {7, 0}, {5, 5}, {0, 0}},
        {"word left over indentation to the previous line end",
         "ab\r\n    cd",
         def,
         {4, 1},
         {5},
         {2, 0}},
        {"word left on line 0 without word", "  x", def, {1, 0}, {5}, {0, 0}},
        {"word left from free space", "foo bar", def, {12, 0}, {5}, {4, 0}},
        {"word right to the next word", "foo bar", def, {0, 0}, {6}, {4, 0}},
        {"word right over punctuation", "a, b", def, {0, 0}, {6}, {3, 0}},
        {"word right to the line end", "foo bar", def, {4, 0}, {6}, {7, 0}},
        {"word right from the line end to the next line's word",
         "foo\r\n  bar",
         def,
         {3, 0},
         {6},
         {2, 1}},
        {"word right past the last line's end stays", "foo", def, {5, 0}, {6}, {5, 0}},
        {"begin and end of line", "abc\r\ndefgh", def, {2, 1}, {7}, {0, 1}},
        {"end of line", "abc\r\ndefgh", def, {2, 1}, {8}, {5, 1}},
        {"begin of text", "abc\r\ndefgh", def, {2, 1}, {15}, {0, 0}},
        {"end of text", "abc\r\ndefgh", def, {1, 0}, {16}, {5, 1}},
        {"end of text before a final line break", "ab\r\ncd\r\n", def, {0, 0}, {16}, {2, 1}},
        {"first char from the text", "    abc", def, {7, 0}, {18}, {4, 0}},
        {"first char from the first char", "    abc", def, {4, 0}, {18}, {0, 0}},
        {"first char from inside the indentation", "    abc", def, {2, 0}, {18}, {0, 0}},
        {"first char from column 0 toggles back", "    abc", def, {0, 0}, {18}, {4, 0}},
        {"first char on a blank line", "   ", def, {2, 0}, {18}, {0, 0}},
        {"last char from the line start", "  abc  ", def, {0, 0}, {19}, {5, 0}},
        {"last char from the last char goes to the line end", "  abc  ", def, {5, 0}, {19}, {7, 0}},
        {"left-up wraps always", "abc\r\ndef", def, {0, 1}, {20}, {3, 0}},
        {"left-up moves left", "abc\r\ndef", def, {2, 1}, {20}, {1, 1}},
        {"page right and left", "abc", def, {3, 0}, {11}, {83, 0}},
        {"page left stops at column 0", "abc", def, {30, 0}, {12}, {0, 0}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ed e(c.text, c.options);
        e.Caret(c.from.X, c.from.Y);
        for (int32_t cmd : c.commands) EXPECT_TRUE(e.Cmd(cmd));
        EXPECT_EQ(e.Pos(), c.to);
    }
}

TEST(NavMove, GoToPointNeedsData) {
    Ed e("abc\r\ndef");
    EXPECT_FALSE(e.Cmd(17));
    EXPECT_EQ(e.Pos(), (TPoint{0, 0}));
    EXPECT_TRUE(e.Cmd(17, TPoint{2, 1}));
    EXPECT_EQ(e.Pos(), (TPoint{2, 1}));
    EXPECT_TRUE(e.Cmd(117, TPoint{0, 0}));
    EXPECT_EQ(e.memo.SelText(), "abc\r\nde");
    EXPECT_FALSE(e.Cmd(99)); // not a movement
}

TEST(NavMove, SelectionVariants) {
    for (bool keepMode : {false, true}) {
        SCOPED_TRACE(keepMode ? "soKeepSelMode" : "default");
        Ed e("abcdef", keepMode ? With({soKeepSelMode}) : kDefaultMemoOptions);
        e.Cmd(102);
        e.Cmd(102);
        EXPECT_EQ(e.memo.SelectionMode(), msNormal);
        EXPECT_EQ(e.memo.SelText(), "ab");
        e.Cmd(2);
        EXPECT_EQ(e.Pos(), (TPoint{3, 0}));
        if (keepMode) {
            EXPECT_EQ(e.memo.SelectionMode(), msNormal);
            EXPECT_EQ(e.memo.SelText(), "abc");
        } else {
            EXPECT_EQ(e.memo.SelectionMode(), msNone);
            EXPECT_FALSE(e.memo.HasSelection());
        }
    }

    // Selecting backwards and over lines with word moves.
    Ed e("one two\r\nthree");
    e.Caret(3, 1);
    for (int i = 0; i < 3; ++i) e.Cmd(105);
    EXPECT_EQ(e.memo.SelText(), "two\r\nthr");

    // Column variants build a block from the anchor; without block selection they are plain
    // moves.
    Ed col("abcd\r\nabcd\r\nabcd");
    col.Caret(1, 0);
    col.Cmd(202);
    col.Cmd(204);
    EXPECT_EQ(col.memo.SelectionMode(), msColumn);
    EXPECT_EQ(col.memo.BlockRect(), (TRect{1, 0, 2, 1}));
    EXPECT_EQ(col.memo.SelText(), "b\r\nb\r\n");

    Ed noBlock("abcd\r\nabcd", With({}, {soEnableBlockSel}));
    noBlock.Cmd(202);
    EXPECT_EQ(noBlock.memo.SelectionMode(), msNone);
    EXPECT_FALSE(noBlock.memo.HasSelection());
    EXPECT_EQ(noBlock.Pos(), (TPoint{1, 0}));
}

TEST(NavMove, PageMovesInASmallWindow) {
    Ed e(NumberedLines(20));
    e.Window(20, 5);
    e.Cmd(10);
    EXPECT_EQ(e.Pos(), (TPoint{0, 4}));
    EXPECT_EQ(e.Layout().TopLine(), 0);
    e.Cmd(10);
    EXPECT_EQ(e.Pos(), (TPoint{0, 8}));
    EXPECT_EQ(e.Layout().TopLine(), 4); // caret on the lowest visible row
    e.Cmd(13);
    EXPECT_EQ(e.Pos(), (TPoint{0, 4}));
    e.Cmd(14);
    EXPECT_EQ(e.Pos(), (TPoint{0, 8}));
    e.Cmd(9);
    e.Cmd(9);
    e.Cmd(9);
    EXPECT_EQ(e.Pos(), (TPoint{0, 0}));
    EXPECT_EQ(e.Layout().TopLine(), 0);
    e.Cmd(110); // page down selecting
    EXPECT_EQ(e.memo.SelText(), "line0\r\nline1\r\nline2\r\nline3\r\n");
    e.Cmd(16);
    EXPECT_EQ(e.Pos(), (TPoint{6, 19}));
    EXPECT_EQ(e.Layout().TopLine(), 15);
}

TEST(NavMove, SmartCaretMovesByScreenRows) {
    // Down keeps the pixel column: the tab makes column 1 of the first line visual column 4.
    for (bool smart : {false, true}) {
        Ed e("\tab\r\nabcdefgh", smart ? With({soSmartCaret}) : kDefaultMemoOptions);
        e.Caret(1, 0);
        e.Cmd(4);
        EXPECT_EQ(e.Pos(), (TPoint{smart ? 4 : 1, 1}));
        // Down on the last line: the point below the text is the end of the text.
        e.Caret(1, 1);
        e.Cmd(4);
        EXPECT_EQ(e.Pos(), (TPoint{smart ? 8 : 1, 1}));
    }

    // Wrapped line of 25 characters in a 10-column window: rows start at 0, 10 and 20.
    Ed w("0123456789abcdefghijKLMNO\r\nnext", With({soSmartCaret}));
    w.memo.SetWordWrap(true);
    w.Window(10, 5);
    struct RowCase {
        TPoint from;
        int32_t command;
        TPoint to;
    };
    const RowCase rows[] = {
        {{13, 0}, 7, {10, 0}},  {{13, 0}, 18, {10, 0}}, {{13, 0}, 8, {19, 0}},
        {{13, 0}, 19, {19, 0}}, {{22, 0}, 8, {25, 0}},  {{3, 0}, 4, {13, 0}},
        {{13, 0}, 3, {3, 0}},   {{23, 0}, 4, {3, 1}},   {{10, 0}, 7, {10, 0}},
    };
    for (const RowCase& c : rows) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " from " << c.from);
        w.Caret(c.from.X, c.from.Y);
        w.Cmd(c.command);
        EXPECT_EQ(w.Pos(), c.to);
    }
    // Without wrapping the screen-row commands keep their line meaning.
    Ed plain("0123456789abcdefghij", With({soSmartCaret}));
    plain.Window(10, 5);
    plain.Caret(13, 0);
    plain.Cmd(7);
    EXPECT_EQ(plain.Pos(), (TPoint{0, 0}));
}

// ---- cell layout ----

TEST(NavLayout, ScrollLimitsAndCaretVisibility) {
    Ed e(NumberedLines(20));
    TMemoLayout& l = e.Layout();
    e.Window(10, 5);
    l.SetTopLine(100);
    EXPECT_EQ(l.TopLine(), 19); // soScrollLastLine is on by default
    e.memo.SetOptions(With({}, {soScrollLastLine}));
    EXPECT_EQ(l.TopLine(), 15);
    l.SetTopLine(-3);
    EXPECT_EQ(l.TopLine(), 0);
    l.SetScrollPosX(-4);
    EXPECT_EQ(l.ScrollPosX(), 0);

    e.Caret(12, 9);
    EXPECT_EQ(l.TopLine(), 5);
    EXPECT_EQ(l.ScrollPosX(), 3);
    e.Caret(0, 2);
    EXPECT_EQ(l.TopLine(), 2);
    EXPECT_EQ(l.ScrollPosX(), 0);

    // Fewer lines than rows: no scrolling without soScrollLastLine.
    Ed shortText("a\r\nb");
    shortText.memo.SetOptions(With({}, {soScrollLastLine}));
    shortText.Layout().SetTopLine(1);
    EXPECT_EQ(shortText.Layout().TopLine(), 0);

    e.memo.SetWordWrap(true);
    l.SetScrollPosX(5);
    EXPECT_EQ(l.ScrollPosX(), 0);

    // Wrapped lines taller than the window: the limit counts screen rows, so the caret on
    // the last row can still be shown.
    Ed w("aaaaaaaaaaaa\r\nbbbbbbbbbbbb\r\ncccccccccccc", With({}, {soScrollLastLine}));
    w.memo.SetWordWrap(true);
    w.Window(4, 3);
    w.Caret(10, 2);
    EXPECT_EQ(w.Layout().TopLine(), 2);
    EXPECT_EQ(w.Layout().PosToPixel({10, 2}).Y, 2 * 16);
    w.Caret(1, 2);
    EXPECT_EQ(w.Layout().TopLine(), 2);
    w.Layout().SetTopLine(0);
    w.Caret(1, 1);
    // The window scrolls by screen rows: the top is the second row of line 0.
    EXPECT_EQ(w.Layout().TopLine(), 0);
    EXPECT_EQ(w.Layout().TopSubRow(), 1);
    EXPECT_EQ(w.Layout().PosToPixel({1, 1}).Y, 2 * 16);
}

TEST(NavLayout, RowBreaksExpandTabs) {
    Ed e("ab\tcdefghijk\r\n\t\t\t");
    TMemoLayout& l = e.Layout();
    e.Window(6, 5);
    EXPECT_TRUE(l.RowBreaks(0).empty()); // no wrapping
    e.memo.SetWordWrap(true);
    // Visual columns: a0 b1 tab2-3 | c4 ... h9 | i10 j11 k12: after the tab a row breaks
    // only before a word, the word that follows breaks where it no longer fits.
    EXPECT_EQ(l.RowBreaks(0), (std::vector<int32_t>{3, 9}));
    // Tabs are blanks: a run of them may pass the window's edge, the row breaks after it.
    e.Window(3, 5);
    EXPECT_TRUE(l.RowBreaks(1).empty());
    EXPECT_TRUE(l.RowBreaks(7).empty());
}

TEST(NavLayout, PixelsAndPositions) {
    Ed e("a\tbc\r\nxyz\r\nlast");
    TMemoLayout& l = e.Layout();
    constexpr int32_t W = 8, H = 16; // the fixed cells
    EXPECT_EQ(l.PosToPixel({2, 0}), (TPoint{4 * W, 0}));
    EXPECT_EQ(l.PosToPixel({6, 1}), (TPoint{6 * W, H})); // free space
    struct PixelCase {
        int32_t x, y;
        TPoint pos;
    };
    const PixelCase cases[] = {
        {0, 0, {0, 0}},
        {W / 2, 0, {1, 0}},         // right half of 'a'
        {W + 2, 0, {1, 0}},         // left half of the tab
        {3 * W, 0, {2, 0}},         // right half of the tab
        {9 * W + 1, H + 3, {9, 1}}, // free space right of "xyz"
        {W, 2 * H + H - 1, {1, 2}}, // bottom pixel of the last line
        {W, 10 * H, {4, 2}},        // below the text: its end
        {-5, 0, {0, 0}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << ", " << c.y);
        EXPECT_EQ(l.PixelToPos(c.x, c.y), c.pos);
    }

    // Scrolled: pixels are relative to the first visible column and line.
    Ed s(NumberedLines(10));
    s.Window(3, 3);
    s.Caret(4, 6);
    ASSERT_EQ(s.Layout().TopLine(), 4);
    ASSERT_EQ(s.Layout().ScrollPosX(), 2);
    EXPECT_EQ(s.Layout().PosToPixel({4, 6}), (TPoint{2 * W, 2 * H}));
    EXPECT_EQ(s.Layout().PixelToPos(2 * W, 2 * H), (TPoint{4, 6}));
    EXPECT_EQ(s.Layout().PixelToPos(0, -1), (TPoint{2, 3})); // the row above the top
    EXPECT_EQ(s.Layout().PosToPixel({0, 2}), (TPoint{-2 * W, -2 * H}));

    // Wrapped rows: a row break belongs to the next row; right of a wrapped row's text is
    // its last character.
    Ed w("abcdefgh\r\nxy");
    w.memo.SetWordWrap(true);
    w.Window(3, 10);
    EXPECT_EQ(w.Layout().PosToPixel({3, 0}), (TPoint{0, H}));
    EXPECT_EQ(w.Layout().PosToPixel({8, 0}), (TPoint{2 * W, 2 * H}));
    EXPECT_EQ(w.Layout().PosToPixel({1, 1}), (TPoint{W, 3 * H}));
    EXPECT_EQ(w.Layout().PixelToPos(3 * W - 1, H), (TPoint{5, 0}));
    EXPECT_EQ(w.Layout().PixelToPos(W, 3 * H), (TPoint{1, 1}));
}

// ---- bookmarks ----

TEST(Bookmark, ToggleMoveAndRefuse) {
    Ed e("line0\r\nline1\r\nline2");
    int calls = 0;
    e.memo.OnSetBookmark = [&calls](TCustomSyntaxMemo&, TBookmark& b, bool& accept) {
        ++calls;
        b.ImageIndex = b.BookmarkIndex;
        b.Hint = "hint";
        accept = b.BookmarkIndex != 7;
    };
    e.Caret(2, 1);
    const int32_t paints = e.Layout().PaintRequests();
    e.Cmd(414); // toggle bookmark 3
    ASSERT_NE(e.memo.FindBookmark(3), nullptr);
    EXPECT_EQ(e.memo.BookmarkPos(3), 9);
    EXPECT_EQ(e.memo.FindBookmark(3)->Line, 1);
    EXPECT_GT(e.Layout().PaintRequests(), paints);

    // On another line it moves and keeps its picture; the handler is not asked again.
    e.Caret(4, 2);
    e.Cmd(414);
    ASSERT_EQ(e.memo.Bookmarks().size(), 1u);
    EXPECT_EQ(e.memo.BookmarkPos(3), 18);
    EXPECT_EQ(e.memo.FindBookmark(3)->Line, 2);
    EXPECT_EQ(e.memo.FindBookmark(3)->ImageIndex, 3);
    EXPECT_EQ(calls, 1);

    // Going to it, and toggling it off on its line.
    e.Caret(0, 0);
    EXPECT_TRUE(e.memo.CommandEnabled(404));
    EXPECT_TRUE(e.Cmd(404));
    EXPECT_EQ(e.memo.CaretStrPos(), 18);
    e.Caret(0, 2);
    e.Cmd(414);
    EXPECT_EQ(e.memo.FindBookmark(3), nullptr);
    EXPECT_EQ(e.memo.BookmarkPos(3), -1);

    // Refused by the handler: freed, and SetBookmark does not repaint.
    const int32_t before = e.Layout().PaintRequests();
    e.memo.SetBookmark(7, 3);
    EXPECT_EQ(e.memo.FindBookmark(7), nullptr);
    EXPECT_TRUE(e.memo.Bookmarks().empty());
    EXPECT_EQ(e.Layout().PaintRequests(), before);

    // An absent bookmark: its goto command is disabled and does nothing.
    e.Caret(1, 1);
    EXPECT_FALSE(e.memo.CommandEnabled(405));
    EXPECT_TRUE(e.memo.CommandEnabled(415));
    e.Cmd(405);
    EXPECT_EQ(e.Pos(), (TPoint{1, 1}));

    e.memo.SetBookmark(1, 100); // clamped to the text
    EXPECT_EQ(e.memo.BookmarkPos(1), 19);
    e.memo.SetBookmark(1, 0);
    EXPECT_EQ(e.memo.Bookmarks().size(), 1u);
    e.memo.ClearBookmarks();
    EXPECT_TRUE(e.memo.Bookmarks().empty());
}

TEST(Bookmark, FollowsTextChanges) {
    Ed e("0123456789abcdefghij\r\nline");
    e.memo.SetBookmark(0, 10);
    e.memo.SetBookmark(1, 22); // start of the second line
    TSyntMemoStrings& lines = e.memo.Lines();
    struct Step {
        bool insert;
        int32_t pos, count;
        int32_t expected;
    };
    const Step steps[] = {{true, 3, 5, 15}, {false, 12, 6, 12}, {true, 12, 4, 12}};
    for (const Step& s : steps) {
        if (s.insert)
            lines.InsertAt(s.pos, std::string(size_t(s.count), '+'));
        else
            lines.DeleteAt(s.pos, s.count);
        EXPECT_EQ(e.memo.BookmarkPos(0), s.expected);
        std::string why;
        EXPECT_TRUE(e.memo.CheckInvariants(&why)) << why;
    }
    EXPECT_EQ(e.memo.BookmarkPos(1), 25);
    // A line break inserted before a bookmark moves its line.
    lines.InsertAt(0, "\r\n");
    EXPECT_EQ(e.memo.FindBookmark(0)->Line, 1);
    EXPECT_EQ(e.memo.FindBookmark(1)->Line, 2);
}

// ---- markers ----

TEST(Marker, CollectGoesBackInReverseOrder) {
    Ed e(NumberedLines(30));
    e.Window(10, 5);
    e.Caret(1, 2);
    e.Cmd(430);
    e.Caret(3, 20);
    const int32_t top = e.Layout().TopLine();
    e.Cmd(430);
    e.Cmd(430, TPoint{2, 7}); // a marker at a given point
    e.Caret(0, 0);
    ASSERT_EQ(e.memo.Markers().size(), 3u);
    EXPECT_TRUE(e.Cmd(431));
    EXPECT_EQ(e.Pos(), (TPoint{2, 7}));
    EXPECT_TRUE(e.Cmd(431));
    EXPECT_EQ(e.Pos(), (TPoint{3, 20}));
    EXPECT_EQ(e.Layout().TopLine(), top);
    EXPECT_TRUE(e.Cmd(431));
    EXPECT_EQ(e.Pos(), (TPoint{1, 2}));
    EXPECT_FALSE(e.Cmd(431));
    EXPECT_FALSE(e.Cmd(432));
    EXPECT_EQ(e.Pos(), (TPoint{1, 2}));
}

TEST(Marker, SwapExchangesCaretAndMarker) {
    Ed e(NumberedLines(10));
    e.Caret(2, 1);
    e.Cmd(430);
    e.Caret(4, 6);
    EXPECT_TRUE(e.Cmd(432));
    EXPECT_EQ(e.Pos(), (TPoint{2, 1}));
    ASSERT_EQ(e.memo.Markers().size(), 1u);
    EXPECT_EQ(e.memo.Markers()[0].CaretPos, (TPoint{4, 6}));
    EXPECT_TRUE(e.Cmd(432));
    EXPECT_EQ(e.Pos(), (TPoint{4, 6}));
}

TEST(Marker, FloatMarkersFollowTheText) {
    for (bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "soFloatMarkers" : "fixed");
        Ed e("abc\r\ndef", floating ? With({soFloatMarkers}) : kDefaultMemoOptions);
        e.Caret(1, 1);
        e.Cmd(430);
        e.memo.Lines().InsertAt(0, "xx\r\n");
        EXPECT_EQ(e.memo.Markers()[0].Offset, 10);
        e.Caret(0, 0);
        e.Cmd(431);
        EXPECT_EQ(e.Pos(), floating ? (TPoint{1, 2}) : (TPoint{1, 1}));
    }
}

// ---- matching bracket ----

TEST(NavBracket, JumpsBetweenRangeEnds) {
    TSyntaxManager manager;
    manager.LoadFromText(BuiltinLexerLibrary());
    TSyntAnalyzer* cpp = manager.FindLexerByFileName("a.cpp");
    ASSERT_NE(cpp, nullptr);

    const std::string text = "int f() {\r\n  if (x) { g(); }\r\n}\r\n";
    Ed e(text);
    e.memo.SetCaretStrPos(8);
    e.Cmd(433); // no analysis: nothing
    EXPECT_EQ(e.memo.CaretStrPos(), 8);

    e.memo.SetSyntaxAnalyzer(cpp);
    ASSERT_NE(e.memo.SyntObj(), nullptr);
    e.memo.SyntObj()->AnalyzeAll();
    const int32_t outerOpen = 8, outerClose = int32_t(text.rfind('}'));
    const int32_t innerOpen = int32_t(text.find("{ g")), innerClose = innerOpen + 7;
    struct JumpCase {
        int32_t from, to;
    };
    const JumpCase cases[] = {
        {outerOpen, outerClose},
        {outerOpen + 1, outerClose},
        {outerClose, outerOpen},
        {outerClose + 1, outerOpen},
        {innerOpen, innerClose},
        {innerClose + 1, innerOpen},
        {4, 4}, // not at a range end
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        e.memo.SetCaretStrPos(c.from);
        e.Cmd(433);
        EXPECT_EQ(e.memo.CaretStrPos(), c.to);
    }

    // An unclosed block is skipped.
    Ed open("void g() {\r\n  x;\r\n");
    open.memo.SetSyntaxAnalyzer(cpp);
    open.memo.SyntObj()->AnalyzeAll();
    open.memo.SetCaretStrPos(9);
    open.Cmd(433);
    EXPECT_EQ(open.memo.CaretStrPos(), 9);
}

// ---- incremental search ----

struct Search {
    Ed e;
    std::vector<TIncSearchState> events;
    explicit Search(const std::string& text) : e(text) {
        e.memo.OnIncSearchChange = [this](TCustomSyntaxMemo&, TIncSearchState s) {
            events.push_back(s);
        };
    }
    void Type(std::string_view s) {
        for (char c : s) e.memo.KeyPress(c);
    }
    int32_t Caret() const { return e.memo.CaretStrPos(); }
    std::vector<std::pair<int32_t, int32_t>> Marks() const {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const TSearchMark& m : e.memo.SearchMarks()) out.emplace_back(m.StartPos, m.Size);
        return out;
    }
};

TEST(IncSearch, TypingFindsAndMarks) {
    struct Case {
        const char* text;
        int32_t start;
        bool back;
        const char* typed;
        const char* found; // the search string kept
        int32_t caret;
        int32_t markStart;
    };
    const Case cases[] = {
        {"xxab", 0, false, "ab", "ab", 4, 2},         // a match ending at the last character
        {"ab ab", 0, false, "ab", "ab", 2, 0},        // the first of two
        {"ab ab", 2, false, "ab", "ab", 5, 3},        // at or after start - 1
        {"xab", 2, false, "ab", "ab", 3, 1},          // a match starting at start - 1
        {"ab ab ab", 5, true, "ab", "ab", 3, 3},      // backwards: nearest before the start
        {"ab ab ab", 3, true, "ab", "ab", 0, 0},      // a match starting at the start is after
        {"Hello", 0, false, "hEL", "hEL", 3, 0},      // case folding
        {"\xA5la", 0, false, "\xB9L", "\xB9L", 2, 0}, // code-page letters fold too
        {"abcab", 0, false, "abx", "ab", 2, 0},       // a miss does not extend the string
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.typed);
        Search s(c.text);
        s.e.memo.IncSearchBack = c.back;
        s.e.memo.SetCaretStrPos(c.start);
        s.e.Cmd(550);
        s.Type(c.typed);
        EXPECT_EQ(s.e.memo.IncSearchString(), c.found);
        EXPECT_EQ(s.Caret(), c.caret);
        EXPECT_EQ(s.Marks(), (std::vector<std::pair<int32_t, int32_t>>{
                                 {c.markStart, int32_t(std::string_view(c.found).size())}}));
        EXPECT_EQ(s.e.memo.Lines().Text(), c.text); // nothing typed into the text
    }

    Search exact("Hello hello");
    exact.e.memo.IncSearchIgnoreCase = false;
    exact.e.memo.IncSearchStart();
    exact.Type("h");
    EXPECT_EQ(exact.Caret(), 7);
}

TEST(IncSearch, BackspaceSearchesAgainFromTheStart) {
    Search s("ab xab abc");
    s.e.memo.IncSearchStart();
    s.Type("abc");
    EXPECT_EQ(s.Caret(), 10);
    EXPECT_TRUE(s.e.memo.KeyDown(vkBack, false, false, false));
    EXPECT_EQ(s.e.memo.IncSearchString(), "ab");
    EXPECT_EQ(s.Caret(), 2);
    EXPECT_EQ(s.Marks(), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
    EXPECT_EQ(s.e.memo.Lines().Text(), "ab xab abc");
    s.e.memo.KeyDown(vkBack, false, false, false);
    s.e.memo.KeyDown(vkBack, false, false, false);
    EXPECT_EQ(s.e.memo.IncSearchString(), "");
    EXPECT_EQ(s.Caret(), 0);
    EXPECT_TRUE(s.e.memo.IncSearchActive());
    EXPECT_EQ(s.events.front(), isStart);
    EXPECT_EQ(s.events.back(), isStrChange);
}

TEST(IncSearch, StartClampsAndKeysStop) {
    Search s("abcab");
    s.e.memo.IncSearchStart(100); // clamped to the last character
    s.Type("a");
    EXPECT_EQ(s.Caret(), 4);
    s.e.memo.IncSearchStart(-5);
    s.Type("b");
    EXPECT_EQ(s.Caret(), 2);

    struct KeyCase {
        uint16_t key;
        bool stops;
    };
    const KeyCase keys[] = {{vkSpace, false}, {vkShift, false}, {'A', false},
                            {vkF1, false},    {vkEscape, true}, {vkReturn, true},
                            {vkLeft, true},   {vkDelete, true}, {vkControl, true}};
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(testing::Message() << "key " << k.key);
        s.e.memo.IncSearchStart();
        s.events.clear();
        const TPoint caret = s.e.Pos();
        const bool suppressed = s.e.memo.KeyDown(k.key, false, false, false);
        EXPECT_EQ(s.e.memo.IncSearchActive(), !k.stops);
        EXPECT_EQ(suppressed, k.stops);
        EXPECT_EQ(s.e.Pos(), caret); // the key runs no command
        EXPECT_EQ(s.events,
                  k.stops ? std::vector<TIncSearchState>{isStop} : std::vector<TIncSearchState>{});
    }
    s.events.clear();
    s.e.memo.IncSearchStop(); // not active: no event
    EXPECT_TRUE(s.events.empty());
    // Once stopped, characters type again.
    s.e.memo.KeyPress('!');
    EXPECT_NE(s.e.memo.Lines().Text().find('!'), std::string::npos);
}

// ---- key entry ----

TEST(NavKeys, KeysRunCommands) {
    Ed e("one two three");
    EXPECT_TRUE(e.memo.KeyDown(vkRight, false, true, false)); // Ctrl+Right
    EXPECT_EQ(e.Pos(), (TPoint{4, 0}));
    e.memo.KeyDown(vkRight, true, true, false); // Ctrl+Shift+Right
    EXPECT_EQ(e.memo.SelText(), "two ");
    EXPECT_FALSE(e.memo.KeySelecting);
    EXPECT_FALSE(e.memo.KeyDown(vkShift, true, false, false)); // a bare modifier does nothing
    EXPECT_EQ(e.memo.SelText(), "two ");

    // Ctrl+K, N: the first key waits, the second runs "Selection Upper Case".
    EXPECT_TRUE(e.memo.KeyDown('K', false, true, false));
    EXPECT_NE(e.memo.KeyDispatcher().PendingKey(), 0u);
    EXPECT_EQ(e.memo.Lines().Text(), "one two three");
    EXPECT_TRUE(e.memo.KeyDown('N', false, false, false));
    EXPECT_EQ(e.memo.Lines().Text(), "one TWO three");

    // Characters typed through key-press; Ctrl+E starts incremental search.
    e.memo.KeyDown(vkEnd, false, true, false);
    for (char c : std::string("!x")) e.memo.KeyPress(c);
    EXPECT_EQ(e.memo.Lines().Text(), "one TWO three!x");
    e.memo.KeyDown(vkHome, false, true, false);
    EXPECT_TRUE(e.memo.KeyDown('E', false, true, false));
    EXPECT_TRUE(e.memo.IncSearchActive());
    e.memo.KeyPress('t');
    e.memo.KeyPress('h');
    EXPECT_EQ(e.memo.CaretStrPos(), 10);
    EXPECT_EQ(e.memo.Lines().Text(), "one TWO three!x");
}

} // namespace
} // namespace kalvet
