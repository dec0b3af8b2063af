// The gutter of a line on the recording canvas: numbers and when they give way, picture
// places, bands and line states, fold marks, clicks and hints; and the picture strip.
#include "editor/model/gutter_images.h"
#include "editor/model/gutter_paint.h"
#include "editor/model/memo.h"
#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kalvet {
namespace {

struct Gutter {
    TSyntaxMemo memo;
    TRecordingCanvas canvas;
    TGutterObjectList list;
    Gutter() {
        memo.Lines().SetText("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n");
        memo.Gutter().ExpandButtons = nullptr; // fold buttons as text unless a test sets them
    }
    // Paints line with rows [16 * line, 16 * line + 16) and returns the operations.
    std::vector<std::string> Paint(int32_t line, int32_t state = -3, uint8_t lineState = 0,
                                   int32_t prevState = -3) {
        // Without this the log would still hold the previous paint, and Number and the index
        // checks would read stale operations.
        canvas.Clear();
        const int32_t top = line * 16;
        LayoutGutterLine(memo, line, top, top + 16, list);
        PaintGutterLine(memo, canvas, {line, top, top + 16, state, prevState, lineState}, list);
        // The list is empty again when Paint returns, so a test that wants to inspect placements
        // has to call LayoutGutterLine itself.
        list.Clear();
        return canvas.Ops();
    }
    // The text drawn by a paint, or "" when none.
    std::string Number(int32_t line, int32_t state = -3) {
        for (const std::string& op : Paint(line, state))
            if (op.rfind("textout", 0) == 0) return op.substr(op.find('"'));
        return "";
    }
    bool Has(const std::vector<std::string>& ops, const std::string& op) {
        return std::find(ops.begin(), ops.end(), op) != ops.end();
    }
};

TEST(GutterPaint, LineNumbersFollowNumberingStartEndAndTheEvent) {
    Gutter g;
    EXPECT_EQ(g.Number(0), "\"1\"");
    // The start is a 1-based line: with 5, index 3 (the fourth line) stays blank and index 4
    // becomes number 1.
    g.memo.LineNumbers().NumberingStart = 5;
    EXPECT_EQ(g.Number(3), "");
    EXPECT_EQ(g.Number(4), "\"1\"");
    // The end is 1-based and inclusive: index 9 is the tenth line and shows 10 - 5 + 1 = 6, while
    // index 10 is past it.
    g.memo.LineNumbers().NumberingEnd = 10;
    EXPECT_EQ(g.Number(9), "\"6\"");
    EXPECT_EQ(g.Number(10), "");
    // With -1 at both ends numbering is unbounded again, so index 2 shows its plain number 3
    // below.
    g.memo.LineNumbers().NumberingStart = -1;
    g.memo.LineNumbers().NumberingEnd = -1;
    // The handler receives the text already filled in: odd indexes replace it, and index 2 keeps
    // the prepared "3".
    g.memo.OnGetLineNumberStr = [](TLineNumbers&, int32_t line, std::string& s) {
        if (line % 2) s = "*";
    };
    EXPECT_EQ(g.Number(1), "\"*\"");
    EXPECT_EQ(g.Number(2), "\"3\"");
}

TEST(GutterPaint, NumberPlacementByAlignment) {
    Gutter g; // recording canvas: 8 pixels a character, 16 high; gutter 30 wide
    // A digit is 8 wide in a gutter of 30 with 2 pixels kept free at the side: left 2, right 30 -
    // 2 - 8 = 20, centre (30 - 8) / 2 = 11.
    const std::pair<TAlignment, std::string> cases[] = {
        {taLeftJustify, "textout 2,32 \"3\""},
        {taRightJustify, "textout 20,32 \"3\""},
        {taCenter, "textout 11,32 \"3\""},
    };
    for (const auto& [alignment, op] : cases) {
        g.memo.LineNumbers().Alignment = alignment;
        EXPECT_TRUE(g.Has(g.Paint(2), op)) << op;
    }
    // The text is as high as the row, so bottom alignment leaves y at 32; x stays 11 because the
    // loop ended on centring.
    g.memo.LineNumbers().VertAlignment = TVertAlignment::vaBottom;
    g.memo.LineNumbers().Band = 0; // no such band: the whole gutter
    EXPECT_TRUE(g.Has(g.Paint(2), "textout 11,32 \"3\""));
}

TEST(GutterPaint, UnderColorDecidesNumbersBesideObjectsAndButtons) {
    Gutter g;
    g.memo.SetCaretPos({0, 1});
    g.memo.ToggleBookmark(3); // a bookmark without picture still hides the number
    g.memo.Gutter().Objects.push_back(std::make_unique<TGutterObject>());
    g.memo.Gutter().Objects.back()->Line = 4;
    EXPECT_EQ(g.Number(1), "");
    EXPECT_EQ(g.Number(4), "");
    g.memo.Gutter().ExpandButtons = &StdExpandButtons();
    EXPECT_EQ(g.Number(2, 0), "");       // a fold button
    EXPECT_EQ(g.Number(3, -1), "\"4\""); // a range end has no button
    // Once a colour is set, the number on the bookmarked line is drawn after all, in that colour,
    // instead of giving way.
    g.memo.LineNumbers().UnderColor = clRed;
    const auto ops = g.Paint(1);
    EXPECT_TRUE(g.Has(ops, "font \"Courier New\" -9 - clRed")) << ops.size();
    EXPECT_TRUE(g.Has(ops, "textout 2,16 \"2\""));
}

TEST(GutterPaint, AutomaticPicturesLineUpFromTheBandsLeftEdge) {
    Gutter g;
    TImageList images("img", 10, 8);
    images.Add(std::vector<uint32_t>(80, 0xFF000000u));
    g.memo.Gutter().Images = &images;
    // Band 1 begins at x 6, after the first band; the rectangles expected below are measured from
    // there.
    g.memo.Gutter().Bands = {{6, clNone, clNone, clNone}, {40, clNone, clNone, clNone}};
    g.memo.Gutter().Width = 60;
    for (int i = 0; i < 3; ++i) {
        auto& o = *g.memo.Gutter().Objects.emplace_back(std::make_unique<TGutterObject>());
        o.Line = 2;
        o.ImageIndex = 0;
        o.Band = 1;
    }
    g.memo.Gutter().Objects[2]->Margin = 30;
    // Automatic pictures are placed from the last object back to the first, with one pixel before
    // each. Object 1 gets 6 + 1 = 7, and object 0 moves one picture and gap further, to 7 + 11 =
    // 18. Vertically, 8 pixels centred in a row of 16 start at 32 + 4 = 36.
    LayoutGutterLine(g.memo, 2, 32, 48, g.list);
    ASSERT_EQ(g.list.Count(), 3u);
    EXPECT_EQ(g.list[0].ImageRect, (TRect{6 + 1 + 11, 36, 6 + 1 + 11 + 10, 44}));
    EXPECT_EQ(g.list[1].ImageRect, (TRect{7, 36, 17, 44}));
    // A set margin counts from the band's edge, 6 + 30 = 36, and this object takes no place in the
    // automatic row.
    EXPECT_EQ(g.list[2].ImageRect, (TRect{36, 36, 46, 44})); // fixed margin
    g.memo.Gutter().Objects[1]->ImageIndex = 5; // outside the list: no picture, no place
    LayoutGutterLine(g.memo, 2, 32, 48, g.list);
    EXPECT_TRUE(g.list[1].ImageRect.Empty());
    EXPECT_EQ(g.list[0].ImageRect.Left, 18); // still counts the later automatic object
    const auto ops = g.Paint(2);
    EXPECT_TRUE(g.Has(ops, "image img 0 18,36"));
    EXPECT_TRUE(g.Has(ops, "image img 0 36,36"));
    // The count shows that object 1, whose index is out of range, draws nothing at all.
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                            [](const std::string& s) { return s.rfind("image", 0) == 0; }),
              2);
}

TEST(GutterPaint, BandsAreCutAtTheGutterEdgeAndShowLineStates) {
    Gutter g;
    EXPECT_EQ(g.Paint(0)[0], "brush clBtnFace");
    EXPECT_EQ(g.Paint(0)[1], "fill 0,0,30,16"); // no bands: one fill
    // The widths add up to 45 in a gutter of 30, so the last band is cut to 20..30. The zero-width
    // band draws nothing but still counts as an index, which makes the last band number 2.
    g.memo.Gutter().Bands = {
        {20, clWhite, clNone, clRed}, {0, clAqua, clNone, clNone}, {25, clNone, clBlue, clNone}};
    g.memo.LineStateDisplay().Band = 2;
    // The right line lies on the band's last pixel column (19) and the left line on its first
    // (20). State 1 turns the chosen band yellow; the white band keeps its colour.
    const std::vector<std::string> expected = {
        "brush clWhite",  "fill 0,16,20,32",  "pen clRed 1 0",  "move 19,16", "line 19,32",
        "brush clYellow", "fill 20,16,30,32", "pen clBlue 1 0", "move 20,16", "line 20,32"};
    auto ops = g.Paint(1, -3, 1);
    // Drops what is painted after the bands, such as the number; a log that is too short is padded
    // with empty strings and fails the comparison.
    ops.resize(expected.size());
    EXPECT_EQ(ops, expected);
    ops = g.Paint(1, -3, 2);
    EXPECT_TRUE(g.Has(ops, "brush clGreen"));
    g.memo.LineStateDisplay().NewColor = clNone; // no colour: the band's own
    g.canvas.Clear();
    PaintGutterBands(g.memo, g.canvas, -1, 0, 100, 2); // below the text: no state
    EXPECT_FALSE(g.Has(g.canvas.Ops(), "brush clGreen"));
    EXPECT_TRUE(g.Has(g.canvas.Ops(), "fill 20,0,30,100"));
    // Bands narrower than the gutter leave a rest, here 10..30, which is filled with the gutter's
    // own colour.
    g.memo.Gutter().Bands = {{10, clWhite, clNone, clNone}};
    g.canvas.Clear();
    PaintGutterBands(g.memo, g.canvas, 0, 0, 16, 0);
    EXPECT_EQ(g.canvas.Ops(), (std::vector<std::string>{"brush clWhite", "fill 0,0,10,16",
                                                        "brush clBtnFace", "fill 10,0,30,16"}));
}

TEST(GutterPaint, FoldLinesAndButtons) {
    Gutter g; // "+" is 8 x 16 on the recording canvas: button 21..29 over the row
    // State 0 is an open range start, 1 a collapsed one, -1 a range end, -2 a line inside a range
    // and -3 a line outside ranges.
    auto ops = g.Paint(0, 0);
    EXPECT_TRUE(g.Has(ops, "move 25,8")); // the first line starts at its middle
    EXPECT_TRUE(g.Has(ops, "textout 21,0 \"-\""));
    ops = g.Paint(3, 0, 0, -2); // a nested start inside a range: the line comes from the top
    EXPECT_TRUE(g.Has(ops, "move 25,48"));
    // The previous line is outside any range, so nothing joins from above and the line starts at
    // the row's middle, 48 + 8 = 56.
    ops = g.Paint(3, 1, 0, -3);
    EXPECT_TRUE(g.Has(ops, "move 25,56"));
    EXPECT_TRUE(g.Has(ops, "textout 21,48 \"+\""));
    ops = g.Paint(4, -1);
    EXPECT_TRUE(g.Has(ops, "move 25,79")); // the end tick at the bottom
    EXPECT_TRUE(g.Has(ops, "line 29,79"));
    ops = g.Paint(5, -3);
    EXPECT_FALSE(g.Has(ops, "pen clGray 1 0"));
    g.memo.Gutter().ShowCollapseLine = false;
    EXPECT_FALSE(g.Has(g.Paint(4, -1), "pen clGray 1 0"));
    g.memo.Gutter().ExpandButtons = &StdExpandButtons(); // 12 x 11 pictures
    // Pictures end at x 29 like the text button, so 29 - 12 = 17; vertically (16 - 11) / 2 rounds
    // down to 2, giving 34. Picture 1 is the plus, 0 the minus.
    ops = g.Paint(2, 1);
    EXPECT_TRUE(g.Has(ops, "image expand 1 17,34"));
    EXPECT_TRUE(g.Has(g.Paint(2, 0), "image expand 0 17,34"));
}

TEST(GutterPaint, ClicksReachObjectsThenTheEditorAndTemporariesAreFreed) {
    Gutter g;
    TImageList images("img", 10, 10);
    images.Add(std::vector<uint32_t>(100, 0xFF000000u));
    g.memo.Gutter().Images = &images;
    auto& o = *g.memo.Gutter().Objects.emplace_back(std::make_unique<TGutterObject>());
    o.Line = 1;
    o.ImageIndex = 0;
    o.Hint = "object";
    std::vector<std::string> log;
    o.OnClick = [&](TCustomGutterObject&, int32_t line, TShiftState) {
        log.push_back("object " + std::to_string(line));
    };
    g.memo.OnGutterClick = [&](TCustomSyntaxMemo&, int32_t line, TMouseButton b, TShiftState,
                               TPoint xy) {
        log.push_back("gutter " + std::to_string(line) + " " + std::to_string(int(b)) + " " +
                      std::to_string(xy.X));
    };
    // Counts its living instances, so the test can tell whether temporaries outlive the call that
    // requested them.
    struct Temp : TCustomGutterObject {
        int* alive;
        explicit Temp(int* a) : alive(a) { ++*alive; }
        ~Temp() override { --*alive; }
    };
    int alive = 0;
    // Runs whenever a click or hint lays out the line. The temporary joins the list after object 0
    // and therefore takes the leftmost place.
    g.memo.OnGetGutterImage = [&](TCustomSyntaxMemo&, int32_t line, TGutterObjectList& list) {
        auto t = std::make_unique<Temp>(&alive);
        t->ImageIndex = 0;
        t->Hint = "temporary";
        t->Line = line;
        list.AddTemporary(std::move(t));
    };
    const TGutterLine line1{1, 16, 32, -3, -3, 0};
    // Object 0 is placed right of the temporary one: x 12..22; the temporary at 1..11.
    EXPECT_TRUE(GutterClick(g.memo, line1, mbLeft, 0, 15, 20));
    EXPECT_TRUE(GutterClick(g.memo, line1, mbRight, 0, 15, 20)); // no menu: the editor's
    EXPECT_TRUE(GutterClick(g.memo, line1, mbLeft, 0, 5, 20));   // no OnClick of its own
    // Entries read line, button, x. The left click on object 0 stops at its own handler; the other
    // two clicks fall through to the editor's.
    EXPECT_EQ(log, (std::vector<std::string>{"object 1", "gutter 1 1 15", "gutter 1 0 5"}));
    EXPECT_EQ(GutterObjectHint(g.memo, line1, 15, 20), "object");
    EXPECT_EQ(GutterObjectHint(g.memo, line1, 5, 20), "temporary");
    EXPECT_EQ(GutterObjectHint(g.memo, line1, 25, 20), "");
    // The clicks and hints above each had a temporary made, and none is left once they return.
    EXPECT_EQ(alive, 0);
    g.memo.OnGutterClick = nullptr;
    // The point misses both pictures and the editor has no handler now, so the click is reported
    // as not handled.
    EXPECT_FALSE(GutterClick(g.memo, line1, mbLeft, 0, 25, 20));
}

TEST(GutterPaint, SeparatorBesideTheGutter) {
    Gutter g;
    PaintGutterSeparator(g.memo, g.canvas, 100);
    // The separator takes the two pixel columns just right of the gutter: window colour at 30,
    // grey at 31.
    EXPECT_EQ(g.canvas.Ops(),
              (std::vector<std::string>{"pen clGray 1 0", "move 31,0", "line 31,100",
                                        "pen clWindow 1 0", "move 30,0", "line 30,100"}));
    g.canvas.Clear();
    g.memo.Gutter().ShowSeparator = false;
    PaintGutterSeparator(g.memo, g.canvas, 100);
    EXPECT_TRUE(g.canvas.Ops().empty());
}

TEST(GutterImages, StripHoldsDistinctPicturesWithTransparentEdges) {
    const TImageList& images = GutterImages();
    ASSERT_EQ(images.Count(), 13);
    EXPECT_EQ(images.Width(), 12);
    EXPECT_EQ(images.Height(), 14);
    // Gathers a picture's pixels row by row, so that the comparison below covers whole pictures.
    auto picture = [&](int32_t index) {
        std::vector<uint32_t> px;
        for (int32_t y = 0; y < images.Height(); ++y)
            for (int32_t x = 0; x < images.Width(); ++x) px.push_back(images.Pixel(index, x, y));
        return px;
    };
    for (int32_t a = 0; a < images.Count(); ++a) {
        EXPECT_EQ(images.Pixel(a, 0, 0) >> 24, 0u) << a; // the corner shows the gutter
        // Starting at a + 1 compares each pair once and never a picture with itself.
        for (int32_t b = a + 1; b < images.Count(); ++b) EXPECT_NE(picture(a), picture(b)) << a;
    }
    EXPECT_EQ(DefaultBookmarkImage(7), 7);
    // Bookmark 10 has no default picture, and -1 says so.
    EXPECT_EQ(DefaultBookmarkImage(10), -1);
    const TImageList& buttons = StdExpandButtons();
    EXPECT_EQ(buttons.Count(), 2);
    EXPECT_EQ(buttons.Width(), 12);
    EXPECT_EQ(buttons.Height(), 11);
    EXPECT_NE(buttons.Pixel(0, 5, 4), buttons.Pixel(1, 5, 4)); // the plus's upright
    TImageList wrong("x", 2, 2);
    // A 2 x 2 picture needs four pixels; given three, Add throws.
    EXPECT_THROW(wrong.Add({1, 2, 3}), std::invalid_argument);
}

} // namespace
} // namespace kalvet
