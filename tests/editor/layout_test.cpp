// The headless layout: the per-line pass, word wrap, row heights and hidden text, folding,
// screen rows, scrolling, the scroll-bar model, the wheel and pixel conversions.
#include "editor/model/memo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kalvet {
namespace {

constexpr int32_t W = 8, H = 16; // the default fixed cells

TSyntaxMemoOptions With(std::initializer_list<TSyntaxMemoOption> add,
                        std::initializer_list<TSyntaxMemoOption> remove = {}) {
    TSyntaxMemoOptions set = kDefaultMemoOptions;
    for (auto o : add) set |= OptionBit(o);
    for (auto o : remove) set &= ~OptionBit(o);
    return set;
}

// An editor whose text area starts at pixel 0, in a window of cols x rows cells.
struct Lay {
    TSyntaxMemo memo;
    Lay(const std::string& text, int32_t cols, int32_t rows, bool wrap = false,
        TSyntaxMemoOptions options = kDefaultMemoOptions) {
        memo.Gutter().Visible = false;
        memo.TextMargin = 0;
        memo.SetOptions(options);
        memo.Lines().SetText(text);
        memo.SetWordWrap(wrap);
        L().SetClientSize(cols * W, rows * H);
    }
    TMemoLayout& L() { return memo.Layout(); }
    std::vector<int32_t> Breaks(int32_t line) { return L().RowBreaks(line); }
    void Check() {
        std::string why;
        EXPECT_TRUE(memo.CheckInvariants(&why)) << why;
        EXPECT_TRUE(memo.CollapsedRanges().CheckInvariants());
    }
};

std::string Numbered(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line" + std::to_string(i) + "\r\n";
    return s;
}

// Replaces deleted characters at pos by the inserted text, as typing would.
void Edit(TCustomSyntaxMemo& memo, int32_t pos, int32_t deleted, const char* inserted) {
    if (deleted > 0) memo.ReplaceRange(pos, deleted, "");
    memo.SetCaretStrPos(pos);
    memo.InsertText(inserted);
}

// Records the segments of one pass (the style is the pass's own, valid during the call).
struct Recorder final : ILineSink {
    struct Seg {
        int32_t start, end, x, width;
        bool tab, hidden, selected;
        friend bool operator==(const Seg&, const Seg&) = default;
    };
    std::vector<Seg> segments;
    std::vector<std::pair<int32_t, int32_t>> rows; // next start, height
    bool Segment(const TLineSegment& s) override {
        segments.push_back(
            {s.Start, s.End, s.X, s.Width, s.Tab, s.Style->Hidden, s.Style->Selected});
        return true;
    }
    bool RowEnd(int32_t, int32_t next, int32_t, int32_t height) override {
        rows.emplace_back(next, height);
        return true;
    }
};

// ---- the per-line pass ----

TEST(LinePass, SegmentsSplitAtTabsSelectionAndStylesAndHiddenTakesNoWidth) {
    Lay e("ab\tcd hidden ef", 80, 5);
    TSyntAnalyzer lexer;
    TSyntaxFormat& hidden = lexer.Formats().Add();
    hidden.SetHidden(true);
    // "hidden " (offsets 6..13) carries a hidden style.
    e.memo.OnGetStyleEntry = [&hidden](TCustomSyntaxMemo&, int32_t,
                                       std::vector<TStyleEntry>& list) {
        list.push_back({6, 13, &hidden, 0});
    };
    e.memo.SetSelection(1, 2); // "b\t"
    Recorder r;
    e.L().Pass().Run(e.L().PassRequest(0), r);
    using Seg = Recorder::Seg;
    const std::vector<Seg> expected = {
        {0, 1, 0, W, false, false, false},       {1, 2, W, W, false, false, true},
        {2, 3, 2 * W, 2 * W, true, false, true}, {3, 6, 4 * W, 3 * W, false, false, false},
        {6, 13, 7 * W, 0, false, true, false},   {13, 15, 7 * W, 2 * W, false, false, false},
    };
    EXPECT_TRUE(r.segments == expected);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].second, H);

    // Positions skip the hidden text: the pixel right after "cd " is "ef"'s first.
    e.memo.ClearSelection();
    EXPECT_EQ(e.L().PosToPixel({13, 0}).X, 7 * W);
    EXPECT_EQ(e.L().PixelToPos(7 * W + 1, 0), (TPoint{13, 0}));
    EXPECT_EQ(e.L().ValidCaretPoint({8, 0}, true), (TPoint{13, 0}));
    EXPECT_EQ(e.L().ValidCaretPoint({8, 0}, false), (TPoint{6, 0}));
}

TEST(LinePass, RowHeightsFollowTheTallestFontAndHiddenLinesTakeNoRow) {
    Lay e("ab\r\nhidden\r\ncd", 80, 5);
    TSyntAnalyzer lexer;
    TSyntaxFormat& big = lexer.Formats().Add();
    big.SetFormatType(TFormatType::ftCustomFont);
    big.Font().SetName("Big");
    TSyntaxFormat& hidden = lexer.Formats().Add();
    hidden.SetHidden(true);
    e.L().FixedCells().SetFontCell("Big", 12, 30);
    e.memo.OnGetStyleEntry = [&](TCustomSyntaxMemo&, int32_t, std::vector<TStyleEntry>& list) {
        list.push_back({1, 2, &big, 0});
        list.push_back({4, 10, &hidden, 0});
    };
    e.L().InvalidateLayout();
    EXPECT_EQ(e.L().LineLayout(0).Heights, (std::vector<int32_t>{30}));
    EXPECT_EQ(e.L().LineLayout(0).Width, W + 12);
    EXPECT_TRUE(e.L().LineLayout(1).ZeroHeight);
    EXPECT_EQ(e.L().TotalRows(), 2);
    EXPECT_EQ(e.L().LineOfScreenRow(1), (std::pair<int32_t, int32_t>{2, 0}));
    EXPECT_EQ(e.L().LineTop(2), 30);
    EXPECT_EQ(e.L().PixelToPos(W, 30 + 3), (TPoint{1, 2}));
    EXPECT_EQ(e.L().PixelToPos(W, 29), (TPoint{1, 0}));
}

TEST(LinePass, TabsExpandToTheStopsOfTheTabList) {
    struct Case {
        const char* stops;
        const char* text;
        int32_t x;
        int32_t column; // visual column of character x
    };
    const Case cases[] = {
        {"4 8", "123456789\tz", 10, 12}, // step 4 continues past the last stop
        {"3 5", "123456\tz", 7, 7},      // after 5 the stops come every 2 columns
        {"3 5", "1234567\tz", 8, 9},
        {"4", "\t\tz", 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Lay e(c.text, 80, 5);
        e.memo.TabList().SetAsString(c.stops);
        EXPECT_EQ(e.L().PosToPixel({c.x, 0}).X, c.column * W);
        EXPECT_EQ(e.L().PixelToPos(c.column * W, 0), (TPoint{c.x, 0}));
    }
}

// ---- word wrap ----

TEST(WordWrap, BreakRules) {
    struct Case {
        const char* name;
        std::string text;
        int32_t cols;
        std::vector<int32_t> breaks;
    };
    const Case cases[] = {
        {"words break before the word that does not fit", "hello world foo bar", 10, {6, 16}},
        {"a run of blanks may pass the margin", "abc      def", 5, {9}},
        {"a long word breaks where it no longer fits",
         std::string(200, 'w'),
         30,
         {30, 60, 90, 120, 150, 180}},
        {"after a blank only around non-word characters", "ab cdefgh.ijkl", 11, {10}},
        {"a run of tabs is a run of blanks", "\t\t\tx", 3, {3}},
        {"a tab counts to its stop", "ab\tcdefghijk", 6, {3, 9}},
        {"a line that fits", "short", 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay e(c.text, c.cols, 10, true);
        EXPECT_EQ(e.Breaks(0), c.breaks);
    }

    // Breaking at the right margin instead of the window's edge.
    Lay m("aaaa bbbb cccc dddd", 40, 5, true, With({soBreakOnRightMargin}));
    m.memo.RightMargin = 9;
    m.L().InvalidateLayout();
    EXPECT_EQ(m.Breaks(0), (std::vector<int32_t>{10})); // 9 columns and one pixel
}

TEST(WordWrap, TypingInALongParagraphLaysOutOnlyThatLineAsAFreshLayoutWould) {
    std::string para;
    for (int i = 0; i < 400; ++i) para += "word" + std::to_string(i % 7) + (i % 5 ? " " : ", ");
    Lay e(Numbered(3) + para + "\r\n" + Numbered(3), 23, 10, true);
    for (int32_t l = 0; l < e.memo.Lines().Count(); ++l) (void)e.L().LineLayout(l);
    ASSERT_GT(e.Breaks(3).size(), 40u);
    // Edits in row 7 and further down: the stored breaks after the edit must not survive
    // when the edit moves them.
    for (const int32_t row : {7, 20, 0}) {
        SCOPED_TRACE(row);
        const int32_t at = e.Breaks(3)[size_t(row)] + 2;
        e.memo.SetCaretPos({at, 3});
        const int64_t before = e.L().LayoutCount();
        e.memo.InsertText("xxxxxxxxxxxx ");
        EXPECT_EQ(e.L().LayoutCount() - before, 1);
        const std::vector<int32_t> incremental = e.Breaks(3);
        e.L().InvalidateLayout();
        EXPECT_EQ(e.Breaks(3), incremental);
        e.Check();
    }
}

// ---- folding ----

struct Folding : ::testing::Test {
    TSyntAnalyzer lexer;
    void SetUp() override {
        TTokenRule& w = lexer.TokenRules().Add();
        w.SetExpression("\\w+");
        w.SetTokenType(2);
        TTokenRule& s = lexer.TokenRules().Add();
        s.SetExpression("[^\\w\\s]");
        s.SetTokenType(3);
        TTagBlockCondition& begin = lexer.BlockRules().Add();
        begin.SetDisplayName("begin");
        TTagBlockCondition& end = lexer.BlockRules().Add();
        end.SetDisplayName("end");
        end.SetBlockType(TTagBlockType::btRangeEnd);
        begin.SetBlockEnd("end");
        begin.ConditionList().Add().SetTagListText("{");
        end.ConditionList().Add().SetTagListText("}");
        begin.SetCollapseFmt("{...}");
    }
};

TEST_F(Folding, CollapseHidesLinesAndTheCaptionCutsTheFirstLine) {
    // Lines: 0 "a {", 1-3 body, 4 "} b", 5 "c { d", 6 "}", 7 "e".
    Lay e("a {\r\n1\r\n2\r\n3\r\n} b\r\nc { d\r\n}\r\ne", 20, 10);
    e.memo.SetSyntaxAnalyzer(&lexer);
    e.memo.SyntObj()->AnalyzeAll();
    EXPECT_EQ(e.memo.CollapseState(0), 0);
    EXPECT_EQ(e.memo.CollapseState(2), -2);
    EXPECT_EQ(e.memo.CollapseState(99), -3);
    ASSERT_TRUE(e.memo.ToggleCollapse(0));
    EXPECT_EQ(e.memo.CollapseState(0), 1);
    EXPECT_TRUE(e.L().IsLineHidden(4));
    EXPECT_EQ(e.L().TotalRows(), 4);
    EXPECT_EQ(e.L().LineOfScreenRow(1), (std::pair<int32_t, int32_t>{5, 0}));
    EXPECT_EQ(e.L().ScreenRowOf(7, 0), 3);
    // "a " then the caption: a click on or right of it is the range's start column.
    EXPECT_EQ(e.L().LineLayout(0).Width, 2 * W + 5 * W);
    EXPECT_EQ(e.L().PixelToPos(3 * W, 0), (TPoint{2, 0}));
    EXPECT_EQ(e.L().PixelToPos(12 * W, 0), (TPoint{2, 0}));
    EXPECT_EQ(e.L().PosToPixel({3, 0}).X, 2 * W);
    EXPECT_FALSE(e.memo.ToggleCollapse(1)); // nothing begins there
    e.Check();

    // Down from the collapsed first line lands after the range.
    e.memo.SetCaretPos({0, 0});
    e.memo.ExecCommand(4);
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{0, 5}));
    e.memo.ExecCommand(3);
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{0, 0}));
    // Right from the caption's start crosses to the line after the range.
    e.memo.SetCaretPos({2, 0});
    e.memo.ExecCommand(2);
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{0, 5}));

    // A caret sent into hidden lines expands what hides them.
    e.memo.SetCaretPos({0, 2});
    EXPECT_EQ(e.memo.CollapsedRanges().Count(), 0);
    EXPECT_FALSE(e.L().IsLineHidden(2));

    // Collapse all, expand all, and the commands.
    e.memo.ExecCommand(523);
    EXPECT_EQ(e.memo.CollapsedRanges().Count(), 2);
    EXPECT_EQ(e.L().TotalRows(), 3);
    e.memo.ExecCommand(524);
    EXPECT_EQ(e.L().TotalRows(), 8);
    e.memo.SetCaretPos({4, 5});
    e.memo.ExecCommand(521); // the range holding the caret
    EXPECT_EQ(e.memo.CollapseState(5), 1);
    e.memo.ExecCommand(522);
    EXPECT_EQ(e.memo.CollapseState(5), 0);
    e.memo.ExecCommand(526);
    EXPECT_EQ(e.memo.CollapseState(5), 1);
    e.memo.ExecCommand(526);
    EXPECT_EQ(e.memo.CollapseState(5), 0);
    e.Check();
}

TEST_F(Folding, CollapseStylesDecideWhetherTheCaptionShows) {
    Lay e("a {\r\n1\r\n}", 20, 10);
    e.memo.SetSyntaxAnalyzer(&lexer);
    e.memo.SyntObj()->AnalyzeAll();
    e.memo.CollapseStyle = csLineSeparator;
    e.memo.ToggleCollapse(0);
    EXPECT_EQ(e.L().LineLayout(0).Width, 3 * W);
    EXPECT_EQ(e.L().PixelToPos(10 * W, 0), (TPoint{10, 0}));
}

TEST_F(Folding, CollapseLevelAndEmptyLines) {
    Lay e("a {\r\nb {\r\nc\r\n}\r\n}\r\n\r\n  \r\nz", 20, 10, false, With({soCallapseEmptyLines}));
    e.memo.SetSyntaxAnalyzer(&lexer);
    e.memo.CollapseLevel = 1;
    e.memo.CollapseAll();
    ASSERT_EQ(e.memo.CollapsedRanges().Count(), 1);
    EXPECT_EQ(e.memo.CollapsedRanges().Items(0).Line, 1);
    EXPECT_EQ(e.memo.CollapsedRanges().Items(0).LineCount, 3);
    e.memo.CollapseLevel = -1;
    e.memo.CollapseAll();
    ASSERT_EQ(e.memo.CollapsedRanges().Count(), 2);
    // The outer range takes the two blank lines after it along.
    EXPECT_EQ(e.memo.CollapsedRanges().Items(0).LineCount, 7);
    e.Check();
}

TEST(Collapse, EndAtColumnZeroHidesUpToTheLineBefore) {
    Lay e(Numbered(15), 20, 20);
    const TSyntMemoStrings& lines = e.memo.Lines();
    e.memo.SetSelection(lines.LineStart(2) + 1, lines.LineStart(10) - lines.LineStart(2) - 1);
    EXPECT_TRUE(e.memo.CommandEnabled(525));
    EXPECT_TRUE(e.memo.ExecCommand(525));
    ASSERT_EQ(e.memo.CollapsedRanges().Count(), 1);
    const TCollapsedRange& r = e.memo.CollapsedRanges().Items(0);
    EXPECT_EQ(r.Line, 2);
    EXPECT_EQ(r.LineCount, 8); // lines 3 ... 9 hidden
    EXPECT_TRUE(r.Manual);
    EXPECT_TRUE(e.L().IsLineHidden(9));
    EXPECT_FALSE(e.L().IsLineHidden(10));
    e.memo.SetSelection(lines.LineStart(12), 2);
    EXPECT_FALSE(e.memo.CommandEnabled(525)); // one line only
    e.Check();
}

TEST(Collapse, TextChangesMoveExpandOrInvalidateRanges) {
    struct Case {
        const char* name;
        int32_t pos;     // offset of the edit
        int32_t deleted; // characters deleted at pos
        const char* inserted;
        int32_t line, startPos, endPos; // the range after, line -1: expanded
        bool valid;
    };
    // Range over lines 2..5 of "line0\r\n line1\r\n ...": StartPos 14, EndPos 42.
    const Case cases[] = {
        {"insert before moves both ends", 3, 0, "ab\r\n", 3, 18, 46, false},
        {"delete before moves both ends", 1, 2, "", 2, 12, 40, false},
        {"insert at the start moves it", 14, 0, "x", 2, 15, 43, false},
        {"delete inside expands it", 20, 1, "", -1, 0, 0, false},
        {"delete reaching its start expands it", 12, 4, "", -1, 0, 0, false},
        {"insert after keeps it valid", 50, 0, "x", 2, 14, 42, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay e(Numbered(10), 20, 20);
        e.memo.SetSelection(14, 28);
        ASSERT_TRUE(e.memo.CollapseSelection());
        Edit(e.memo, c.pos, c.deleted, c.inserted);
        if (c.line < 0) {
            EXPECT_EQ(e.memo.CollapsedRanges().Count(), 0);
        } else {
            ASSERT_EQ(e.memo.CollapsedRanges().Count(), 1);
            const TCollapsedRange& r = e.memo.CollapsedRanges().Items(0);
            EXPECT_EQ(r.Line, c.line);
            EXPECT_EQ(r.StartPos, c.startPos);
            EXPECT_EQ(r.EndPos, c.endPos);
            EXPECT_EQ(r.Valid, c.valid);
            EXPECT_TRUE(e.L().IsLineHidden(c.line + 1));
        }
        e.Check();
    }
}

TEST_F(Folding, AnalysisFinishingResynchronisesChangedRanges) {
    Lay e("x\r\na {\r\n1\r\n}\r\nb {\r\n2\r\n}", 20, 10);
    e.memo.SetSyntaxAnalyzer(&lexer);
    e.memo.CollapseAll();
    ASSERT_EQ(e.memo.CollapsedRanges().Count(), 2);
    // An inserted line before both ranges: they move and wait for the analysis.
    Edit(e.memo, 0, 0, "new\r\n");
    EXPECT_FALSE(e.memo.CollapsedRanges().Items(0).Valid);
    EXPECT_EQ(e.memo.CollapsedRanges().Items(0).Line, 2);
    // Remove the second range's end: after the analysis it no longer exists.
    const int32_t close = int32_t(e.memo.Lines().Text().rfind('}'));
    e.memo.ReplaceRange(close, 1, "");
    e.memo.SyntObj()->AnalyzeAll();
    ASSERT_EQ(e.memo.CollapsedRanges().Count(), 1);
    const TCollapsedRange& r = e.memo.CollapsedRanges().Items(0);
    EXPECT_TRUE(r.Valid);
    EXPECT_EQ(r.Line, 2);
    EXPECT_EQ(r.LineCount, 3);
    e.Check();
}

// ---- scrolling ----

TEST(Scrolling, LimitsWithAndWithoutScrollLastLine) {
    Lay e(Numbered(20), 10, 5); // 21 lines: the text ends with a line break
    const int32_t last = e.memo.Lines().Count() - 1;
    e.memo.ExecCommand(320);
    EXPECT_EQ(e.L().TopLine(), last); // soScrollLastLine: the last line at the top
    e.memo.SetOptions(With({}, {soScrollLastLine}));
    EXPECT_EQ(e.L().TopLine(), last - 4); // the window is filled again
    e.L().SetTopRow(1000);
    EXPECT_EQ(e.L().TopLine(), last - 4);

    // A text shorter than the window: the limit is 0, not negative.
    Lay s("a\r\nb", 10, 5, false, With({}, {soScrollLastLine}));
    EXPECT_EQ(s.L().MaxTopRow(), 0);
    s.L().SetTopRow(1);
    EXPECT_EQ(s.L().TopRow(), 0);
    EXPECT_FALSE(s.L().VertScrollBar().Enabled);
}

// Undo and redo hand a group to the line store as one batch, whose notices the layout takes
// at once: afterwards it has one entry per line, rows as a fresh layout counts them, and the
// scrolling limit of the new text.
TEST(Scrolling, UndoAndRedoOfAGroupOfLineChangesLeaveTheLayoutOfTheText) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += std::string(size_t(i % 37), 'w') + "\r\n";
    Lay e(text, 10, 5, true, With({soGroupRedo}, {soScrollLastLine}));
    e.memo.SetUndoLimit(0);
    e.L().SetTopRow(1'000'000); // at the bottom, where the limit bites when lines go
    e.memo.BeginUpdate();
    for (int i = 0; i < 60; ++i) {
        const int32_t line = (i * 97) % e.memo.Lines().Count();
        e.memo.SetCaretPos({0, line});
        if (i % 3 == 2 && line > 0)
            e.memo.DeleteText(-2); // joins the line to the one above
        else
            e.memo.InsertText("new line\r\nx");
    }
    e.memo.EndUpdate();
    const std::string made = e.memo.Lines().Text();
    for (int step = 0; step < 2; ++step) {
        if (step == 0)
            e.memo.Undo();
        else
            e.memo.Redo();
        EXPECT_EQ(e.memo.Lines().Text(), step == 0 ? text : made);
        Lay fresh(e.memo.Lines().Text(), 10, 5, true, With({}, {soScrollLastLine}));
        for (int32_t line = 0; line < e.memo.Lines().Count(); ++line) {
            ASSERT_EQ(e.Breaks(line), fresh.Breaks(line)) << step << " line " << line;
        }
        EXPECT_EQ(e.L().TotalRows(), fresh.L().TotalRows()) << step;
        EXPECT_LE(e.L().TopRow(), e.L().MaxTopRow()) << step;
        e.Check();
    }
}

TEST(Scrolling, CommandsLeaveTheCaretAndAnswerEnabled) {
    Lay e(Numbered(40), 10, 5, false, With({}, {soScrollLastLine}));
    EXPECT_FALSE(e.memo.CommandEnabled(311));
    EXPECT_TRUE(e.memo.CommandEnabled(312));
    EXPECT_FALSE(e.memo.CommandEnabled(313));
    struct Step {
        int32_t command;
        int32_t topRow, scrollX;
    };
    const Step steps[] = {{312, 1, 0},  {316, 6, 0}, {315, 1, 0},   {311, 0, 0},
                          {320, 35, 0}, {319, 0, 0}, {314, 0, 1},   {318, 0, 11},
                          {317, 0, 1},  {313, 0, 0}, {322, 0, 800}, {321, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        EXPECT_TRUE(e.memo.ExecCommand(s.command));
        EXPECT_EQ(e.L().TopRow(), s.topRow);
        EXPECT_EQ(e.L().ScrollPosX(), s.scrollX);
        EXPECT_EQ(e.memo.CaretPos(), (TPoint{0, 0}));
    }
    // Down is enabled up to two rows before the end, so only when the last line can come
    // to the top does it end.
    e.memo.SetOptions(kDefaultMemoOptions);
    e.memo.ExecCommand(320);
    EXPECT_EQ(e.L().TopRow(), 39);
    EXPECT_FALSE(e.memo.CommandEnabled(312));
    EXPECT_TRUE(e.memo.CommandEnabled(311));
}

TEST(Scrolling, WheelNotchesAndSmallDeltasAddUp) {
    Lay e(Numbered(100), 10, 5);
    e.L().Wheel(-120);
    EXPECT_EQ(e.L().TopRow(), 3);
    for (int i = 0; i < 8; ++i) e.L().Wheel(-10); // a touchpad: 80 units, two rows
    EXPECT_EQ(e.L().TopRow(), 5);
    e.L().Wheel(30); // the other way: the 0 left over is forgotten, 30 is not a row yet
    EXPECT_EQ(e.L().TopRow(), 5);
    e.L().Wheel(50);
    EXPECT_EQ(e.L().TopRow(), 3);
}

TEST(Scrolling, HorizontalRangeReachesTheLongestLine) {
    Lay e("short\r\n" + std::string(1500, 'x'), 10, 5);
    EXPECT_EQ(e.L().HorzScrollBar().Max, 800); // nothing laid out that is longer yet
    (void)e.L().LineLayout(1);
    EXPECT_EQ(e.L().HorzScrollBar().Max, 1500);
    e.memo.ExecCommand(322);
    EXPECT_EQ(e.L().ScrollPosX(), 1500);
    e.memo.SetCaretPos({1499, 1}); // left of the window: scrolled back to show it
    EXPECT_EQ(e.L().ScrollPosX(), 1499);
    EXPECT_EQ(e.L().PosToPixel({1499, 1}).X, 0);
}

TEST(Scrolling, VerticalBarScalesBeyond32767Rows) {
    Lay e(std::string(70000, '\n'), 10, 10, false, With({}, {soScrollLastLine}));
    const TScrollBarModel bar = e.L().VertScrollBar();
    EXPECT_EQ(bar.Scale, 3);
    EXPECT_EQ(bar.Max, 70001 / 3 - 1);
    EXPECT_EQ(bar.Page, 3);
    e.L().VertThumb(1000);
    EXPECT_EQ(e.L().TopRow(), 3000);
    EXPECT_EQ(e.L().VertScrollBar().Position, 1000);
}

TEST(Scrolling, CaretVisibilityOnWrappedRows) {
    // Three lines of three rows each in a window of 4 rows.
    Lay e("aaaaaaaaaaaa\r\nbbbbbbbbbbbb\r\ncccccccccccc", 4, 4, true, With({}, {soScrollLastLine}));
    e.memo.SetCaretPos({10, 2}); // row 8
    EXPECT_EQ(e.L().TopRow(), 5);
    EXPECT_EQ(e.L().TopLine(), 1);
    EXPECT_EQ(e.L().TopSubRow(), 2);
    e.memo.SetCaretPos({1, 0});
    EXPECT_EQ(e.L().TopRow(), 0);
    EXPECT_EQ(e.L().VisibleRows(), 4);
    EXPECT_EQ(e.L().TotalRows(), 9);
}

// ---- round trips ----

TEST(RoundTrip, ScreenRowsAndPixelsOfAWrappedFoldedText) {
    std::mt19937 random(1234);
    std::string text;
    for (int l = 0; l < 120; ++l) {
        const int words = int(random() % 12);
        for (int w = 0; w < words; ++w)
            text += std::string(1 + random() % 9, char('a' + random() % 26)) +
                    (random() % 6 == 0 ? "\t" : " ");
        text += "\r\n";
    }
    Lay e(text, 17, 12, true);
    const TSyntMemoStrings& lines = e.memo.Lines();
    for (int i = 0; i < 12; ++i) {
        const int32_t first = int32_t(random() % 110);
        const int32_t last = first + 1 + int32_t(random() % 6);
        e.memo.SetSelection(lines.LineStart(first), lines.LineStart(last) - lines.LineStart(first));
        e.memo.CollapseSelection();
    }
    e.memo.ClearSelection();
    e.Check();
    ASSERT_GT(e.memo.CollapsedRanges().Count(), 3);

    const int32_t total = e.L().TotalRows();
    for (int32_t row = 0; row < total; ++row) {
        const auto [line, sub] = e.L().LineOfScreenRow(row);
        ASSERT_FALSE(e.L().IsLineHidden(line)) << row;
        ASSERT_EQ(e.L().ScreenRowOf(line, sub), row);
    }
    // Every visible position of the rows on screen, scrolled to several places.
    for (const int32_t top : {0, 37, total - 12}) {
        e.L().SetTopRow(top);
        for (int32_t row = top; row < top + e.L().VisibleRows() && row < total; ++row) {
            const auto [line, sub] = e.L().LineOfScreenRow(row);
            const TLineInfo& info = e.L().LineLayout(line);
            const TLinePassRequest request = e.L().PassRequest(line);
            const int32_t len = request.CutAt >= 0 ? request.CutAt : lines.LineLength(line);
            const int32_t from = sub == 0 ? 0 : info.Breaks[size_t(sub - 1)];
            const bool lastRow = sub + 1 == info.RowCount();
            const int32_t to = lastRow ? len : info.Breaks[size_t(sub)] - 1;
            for (int32_t x = from; x <= to; ++x) {
                const TPoint p = e.L().PosToPixel({x, line});
                ASSERT_EQ(e.L().PixelToPos(p.X, p.Y), (TPoint{x, line}))
                    << "row " << row << " pixel " << p.X << ',' << p.Y;
                ASSERT_EQ(p.Y, (row - top) * H);
            }
        }
    }
}

TEST(Geometry, TextAreaStartsRightOfTheGutterAndMargin) {
    TSyntaxMemo memo;
    memo.Lines().SetText("abc");
    EXPECT_EQ(memo.Layout().TextAreaLeft(), 2 + 30 + 2);
    EXPECT_EQ(memo.Layout().PosToPixel({1, 0}), (TPoint{34 + W, 0}));
    memo.Gutter().ShowSeparator = false;
    EXPECT_EQ(memo.Layout().TextAreaLeft(), 32);
}

TEST(LineStates, EditsMarkLinesModifiedOrNewUntilSaved) {
    Lay e("a\r\nb\r\nc", 10, 5);
    e.memo.SetCaretPos({1, 0});
    e.memo.InsertText("x\r\ny");
    EXPECT_EQ(e.L().LineState(0), 1);
    EXPECT_EQ(e.L().LineState(1), 2);
    EXPECT_EQ(e.L().LineState(2), 0);
    e.memo.SetModified(false);
    EXPECT_EQ(e.L().LineState(0), 0);
    EXPECT_EQ(e.L().LineState(1), 0);
}

// A batch of edits marks the lines the edits fall on in the text after the batch.
TEST(LineStates, BatchMarksTheLinesItsEditsLandOn) {
    Lay e("a\r\nb\r\nc\r\nd\r\ne", 10, 5);
    e.memo.ApplyEditsWithUndo({{9, 0, "X\r\n"}, {0, 0, "new\r\n"}});
    ASSERT_EQ(e.memo.Lines().Text(), "new\r\na\r\nb\r\nc\r\nX\r\nd\r\ne");
    const std::vector<int32_t> expected = {1, 2, 0, 0, 1, 2, 0};
    for (int32_t line = 0; line < 7; ++line)
        EXPECT_EQ(e.L().LineState(line), expected[size_t(line)]) << "line " << line;
    // Another editor of the same text follows the batch as a whole too, instead of starting
    // its layout afresh (which forgets the marks) at a notice that leaves the line counts
    // disagreeing with the text.
    TSyntTextSource source;
    Lay a("", 10, 5), b("", 10, 5);
    a.memo.SetTextSource(&source);
    b.memo.SetTextSource(&source);
    source.Lines().SetText("a\r\nb\r\nc\r\nd\r\ne");
    a.memo.ApplyEditsWithUndo({{9, 0, "X\r\n"}, {0, 0, "new\r\n"}});
    for (int32_t line = 0; line < 7; ++line)
        EXPECT_EQ(b.L().LineState(line), expected[size_t(line)]) << "line " << line;
    a.memo.SetTextSource(nullptr);
    b.memo.SetTextSource(nullptr);
}

} // namespace
} // namespace kalvet
