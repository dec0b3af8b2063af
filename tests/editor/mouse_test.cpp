// Mouse state machine of the editor over the fixed-cell metrics (8 x 16 pixel cells): clicks,
// the three drag-selection modes, double clicks, dragging the selection, auto-scroll.
#include "editor/model/memo_mouse.h"

#include <gtest/gtest.h>

namespace kalvet {
namespace {

// Each test builds a fresh memo with a mouse handler on it, feeds the handler pixel events in
// press, move, release order, and then reads the result from the memo: selection, caret, text or
// scroll position. Character positions are turned into pixels by the fixture, so the expectations
// can be written in columns and lines. The column conversion depends on a left edge that the
// fixture's constructor stores in a static, so a fixture has to exist before any pixel is
// computed.
constexpr int32_t W = 8, H = 16;

struct MouseEd {
    TSyntaxMemo memo;
    TMemoryClipboard clipboard;
    // Bound to memo, so memo has to stay declared above it: members are constructed in declaration
    // order.
    TMemoMouse mouse{memo};
    explicit MouseEd(const std::string& text, TSyntaxMemoOptions options = kDefaultMemoOptions) {
        memo.SetClipboard(&clipboard);
        memo.SetOptions(options);
        memo.Lines().SetText(text);
        // Shared by every fixture and refreshed by each constructor, which lets X() be static. The
        // tests keep one fixture alive at a time.
        Left = memo.Layout().TextAreaLeft();
        memo.Layout().SetClientSize(2 * Left + 40 * W, 10 * H);
    }
    // Pixel of a caret position's cell (a little inside it).
    static inline int32_t Left = 0;
    // The extra pixel stays in the left half of the cell, so the hit resolves to this column and
    // not the next: column 2 gives Left + 17.
    static int32_t X(int32_t col) { return Left + col * W + 1; }
    static int32_t Y(int32_t line) { return line * H + 1; }
    // Passes the same modifiers to all three events, then checks the memo's invariants, so a drag
    // that leaves inconsistent state fails even if the selected text looks right.
    void Drag(TShiftState shift, TPoint from, TPoint to) {
        mouse.MouseDown(mbLeft, shift, X(from.X), Y(from.Y), false);
        mouse.MouseMove(shift, X(to.X), Y(to.Y));
        mouse.MouseUp(mbLeft, shift, X(to.X), Y(to.Y));
        std::string why;
        EXPECT_TRUE(memo.CheckInvariants(&why)) << why;
    }
};

TEST(MemoMouse, DragSelectsInTheThreeModes) {
    const std::string text = "alpha beta\r\ngamma delta\r\nepsilon\r\n";
    {
        MouseEd e(text);
        e.Drag(0, {2, 0}, {3, 1});
        EXPECT_EQ(e.memo.SelectionMode(), msNormal);
        EXPECT_EQ(e.memo.SelText(), "pha beta\r\ngam");
        EXPECT_EQ(e.memo.CaretPos(), (TPoint{3, 1}));
    }
    {
        MouseEd e(text);
        e.Drag(ssAlt, {1, 0}, {4, 2});
        EXPECT_EQ(e.memo.SelectionMode(), msColumn);
        EXPECT_EQ(e.memo.SelText(), "lph\r\namm\r\npsi\r\n");
    }
    {
        MouseEd e(text, kDefaultMemoOptions | OptionBit(soGreedySelect));
        e.Drag(TShiftState(ssCtrl | ssAlt), {3, 0}, {1, 1});
        EXPECT_EQ(e.memo.SelectionMode(), msLine);
        EXPECT_EQ(e.memo.SelText(), "alpha beta\r\ngamma delta\r\n");
    }
}

TEST(MemoMouse, ShiftClickExtendsFromTheAnchorAndPlainClickDropsTheSelection) {
    MouseEd e("one two three");
    e.mouse.MouseDown(mbLeft, 0, MouseEd::X(4), MouseEd::Y(0), false);
    e.mouse.MouseUp(mbLeft, 0, MouseEd::X(4), MouseEd::Y(0));
    e.mouse.MouseDown(mbLeft, ssShift, MouseEd::X(13), MouseEd::Y(0), false);
    e.mouse.MouseUp(mbLeft, ssShift, MouseEd::X(13), MouseEd::Y(0));
    EXPECT_EQ(e.memo.SelText(), "two three");
    // Column 1 lies outside the selected 4 to 13, so the press alone drops the selection; no
    // release is sent before the check.
    e.mouse.MouseDown(mbLeft, 0, MouseEd::X(1), MouseEd::Y(0), false);
    EXPECT_FALSE(e.memo.HasSelection());
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{1, 0}));
}

TEST(MemoMouse, DoubleClickSelectsAWordOrTheLineWithItsOwnBreak) {
    struct Case {
        std::string text;
        bool lineOption;
        std::string selected;
    } cases[] = {
        {"first line\nsecond", false, "line"},
        {"first line\nsecond", true, "first line\n"}, // LF only: one break character
        {"first line\rsecond", true, "first line\r"},
        {"first line\r\nsecond", true, "first line\r\n"},
        {"first line", true, "first line"}, // last line without a break
    };
    for (const Case& c : cases) {
        MouseEd e(c.text, c.lineOption ? kDefaultMemoOptions | OptionBit(soDoubleClickLine)
                                       : kDefaultMemoOptions);
        // A double click arrives as a full plain click followed by a press flagged as double.
        // Column 7 is the "i" of "line", which spans 6 to 10.
        e.mouse.MouseDown(mbLeft, 0, MouseEd::X(7), MouseEd::Y(0), false);
        e.mouse.MouseUp(mbLeft, 0, MouseEd::X(7), MouseEd::Y(0));
        e.mouse.MouseDown(mbLeft, 0, MouseEd::X(7), MouseEd::Y(0), true);
        e.mouse.MouseUp(mbLeft, 0, MouseEd::X(7), MouseEd::Y(0));
        EXPECT_EQ(e.memo.SelText(), c.selected) << c.text;
    }
}

TEST(MemoMouse, DraggingTheSelectionMovesOrCopiesItAndReleasingInsideOnlyPlacesTheCaret) {
    const std::string text = "abc def ghi";
    {
        MouseEd e(text);
        e.memo.SetSelection(4, 3); // "def"
        // Column 11 is the end of the old text. Taking "def" out leaves both spaces around it,
        // hence the double space in the result.
        e.Drag(0, {5, 0}, {11, 0});
        EXPECT_EQ(e.memo.Lines().Text(), "abc  ghidef");
    }
    {
        MouseEd e(text);
        e.memo.SetSelection(4, 3);
        e.Drag(ssCtrl, {5, 0}, {0, 0});
        EXPECT_EQ(e.memo.Lines().Text(), "defabc def ghi");
    }
    {
        MouseEd e(text);
        e.memo.SetSelection(4, 3);
        // Column 6 is still within the selection (4 to 7), so the text stays as it was and the
        // release just sets the caret.
        e.Drag(0, {5, 0}, {6, 0});
        EXPECT_EQ(e.memo.Lines().Text(), text);
        EXPECT_FALSE(e.memo.HasSelection());
        EXPECT_EQ(e.memo.CaretPos(), (TPoint{6, 0}));
    }
}

TEST(MemoMouse, RightClickKeepsTheSelectionAndAsksForThePopupGutterPressesGoToTheGutter) {
    MouseEd e("abc def");
    e.memo.SetSelection(0, 3);
    EXPECT_EQ(e.mouse.MouseDown(mbRight, 0, MouseEd::X(1), MouseEd::Y(0), false),
              TMouseDownAction::Popup);
    EXPECT_EQ(e.memo.SelText(), "abc");
    // Column 5 is outside the selected 0 to 3, so here the right press does move the caret.
    e.mouse.MouseDown(mbRight, 0, MouseEd::X(5), MouseEd::Y(0), false);
    EXPECT_EQ(e.memo.CaretPos(), (TPoint{5, 0}));
    // Without a left area, Left - 1 would be a negative pixel and the next check would mean
    // nothing.
    ASSERT_GT(MouseEd::Left, 0);
    EXPECT_EQ(e.mouse.MouseDown(mbLeft, 0, MouseEd::Left - 1, 1, false), TMouseDownAction::Gutter);
}

TEST(MemoMouse, AutoScrollFollowsTheMouseBelowTheWindow) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "line\r\n";
    MouseEd e(text);
    e.mouse.MouseDown(mbLeft, 0, MouseEd::X(0), MouseEd::Y(0), false);
    e.mouse.MouseMove({}, MouseEd::X(2), 10 * H + 20); // below the window
    // Read after the move, so that only scrolling done by the ticks counts. The ticks are called
    // by hand, with no timer involved.
    const int32_t before = e.memo.Layout().TopLine();
    e.mouse.AutoScrollTick();
    e.mouse.AutoScrollTick();
    EXPECT_GT(e.memo.Layout().TopLine(), before);
    EXPECT_TRUE(e.memo.HasSelection());
    e.mouse.MouseUp(mbLeft, 0, MouseEd::X(2), 10 * H + 20);
    EXPECT_FALSE(e.mouse.AutoScrolling());
}

} // namespace
} // namespace kalvet
