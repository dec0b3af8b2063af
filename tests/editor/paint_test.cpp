// Painting lines on the recording canvas (cells of 8 x 16 pixels, no gutter unless a test
// shows it): the order in which styles combine, the three selection shapes, hidden
// characters, captions, long segments, markers, the margin, events and source masks.
#include "editor/model/memo.h"
#include "editor/model/memo_paint.h"
#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kalvet {
namespace {

// Paints single editor lines onto a canvas that logs drawing operations as text, then compares the
// log with expected strings. The fixture owns the lexer, the editor and the canvas: Line() empties
// the log, paints one line and returns a copy, which DrawnWith(), BrushAt() and Has() then read.
// Editor state carries over from one paint to the next within a test, so selection modes, handlers
// and options set early still hold for later checks. Column c starts at x = 2 + 8c, which gives
// the expected x values.
struct Paint {
    // Declared before the memo, so it is destroyed after the memo that was given its address.
    TSyntAnalyzer lexer;
    TSyntaxMemo memo;
    TRecordingCanvas canvas;
    TSyntaxFormat* keyword;

    explicit Paint(const std::string& text, bool withLexer = true) {
        keyword = &lexer.Formats().Add();
        keyword->SetDisplayName("kw");
        keyword->SetFormatType(TFormatType::ftFontAttr);
        keyword->Font().SetStyle(fsBold);
        keyword->Font().SetColor(clBlue);
        // The rule finds its format by the name "kw", so both places must use the same string.
        TTokenRule& rule = lexer.TokenRules().Add();
        rule.SetExpression("\\b(int|return)\\b");
        rule.SetStyleName("kw");
        memo.Gutter().Visible = false; // text from x = 2
        memo.ShowRightMargin = false;
        memo.Lines().SetText(text);
        if (withLexer) memo.SetSyntaxAnalyzer(&lexer);
        // 400 pixels is also the right edge that the end-of-row fills are expected to reach.
        memo.Layout().SetClientSize(400, 160);
    }
    std::vector<std::string> Line(int32_t line, TPaintTarget target = {}) {
        canvas.Clear();
        TMemoPainter(memo).PaintLine(canvas, line, memo.Layout().LineTop(line), {0, 0, 400, 160},
                                     target);
        return canvas.Ops();
    }
    // The state in force when text was drawn: "brush ... | font ... | text ...".
    static std::string DrawnWith(const std::vector<std::string>& ops, const std::string& text) {
        // The log is replayed up to the first matching text, keeping the latest brush and font.
        // The quotes make the match cover a whole drawn run: "b" is not found in a run "ab", so a
        // match also shows where runs were split.
        std::string brush, font;
        for (const std::string& op : ops) {
            if (op.rfind("brush", 0) == 0) brush = op;
            if (op.rfind("font", 0) == 0) font = op;
            if (op.rfind("text ", 0) == 0 && op.find("\"" + text + "\"") != op.npos)
                return brush + " | " + font;
        }
        return "not drawn";
    }
    // The brush in force at an operation.
    static std::string BrushAt(const std::vector<std::string>& ops, const std::string& at) {
        // Here the operation must match in full, coordinates included; if it is absent, the "no
        // ..." result makes the comparison fail readably.
        std::string brush;
        for (const std::string& op : ops) {
            if (op.rfind("brush", 0) == 0) brush = op;
            if (op == at) return brush;
        }
        return "no " + at;
    }
    static bool Has(const std::vector<std::string>& ops, const std::string& op) {
        return std::find(ops.begin(), ops.end(), op) != ops.end();
    }
};

TEST(Paint, StylesCombineInOrder) {
    Paint p("int x;\nreturn 0;\n");
    // This reference is used after the next Add(), so the collection must not move its existing
    // items.
    TSyntaxFormat& dynamic = p.lexer.Formats().Add();
    dynamic.SetFormatType(TFormatType::ftColor);
    dynamic.SetBgColor(clLime);
    dynamic.Font().SetColor(clRed);
    TSyntaxFormat& face = p.lexer.Formats().Add();
    face.SetFormatType(TFormatType::ftCustomFont);
    face.Font().SetName("Arial");
    face.Font().SetColor(clNone);
    p.memo.DefaultStyles().CurrentLine().SetBgColor(clYellow);

    // A bold token on the yellow current line stays bold on yellow.
    EXPECT_EQ(Paint::DrawnWith(p.Line(0), "int"),
              "brush clYellow | font \"Courier New\" -13 B clBlue");
    EXPECT_EQ(Paint::DrawnWith(p.Line(0), " x;"),
              "brush clYellow | font \"Courier New\" -13 - clWindowText");
    EXPECT_EQ(Paint::DrawnWith(p.Line(1), "return"),
              "brush clWindow | font \"Courier New\" -13 B clBlue");
    // A pass-1 entry wins over both; a custom font with colour clNone keeps the colour.
    p.memo.OnGetStyleEntry = [&](TCustomSyntaxMemo&, int32_t pos, std::vector<TStyleEntry>& l) {
        if (pos < 3) l.push_back({0, 3, &dynamic, 1});
        // Offsets run through the whole text: "int x;" and its break take 0-6, so "return" covers
        // 7 up to, not including, 13.
        if (pos >= 7 && pos < 13) l.push_back({7, 13, &face, 0});
    };
    EXPECT_EQ(Paint::DrawnWith(p.Line(0), "int"),
              "brush clLime | font \"Courier New\" -13 B clRed");
    // The custom font replaces the bold style along with the face; only the keyword's blue
    // survives.
    EXPECT_EQ(Paint::DrawnWith(p.Line(1), "return"),
              "brush clWindow | font \"Arial\" -13 - clBlue");
    // Without focus and with soHideDynamic the pass-1 entry is not drawn.
    p.memo.SetOptions(p.memo.Options() | OptionBit(soHideDynamic));
    TPaintTarget unfocused;
    unfocused.Focused = false;
    // The handler is still attached, so bold blue on yellow shows that its entry was skipped,
    // while the current-line background does not need focus.
    EXPECT_EQ(Paint::DrawnWith(p.Line(0, unfocused), "int"),
              "brush clYellow | font \"Courier New\" -13 B clBlue");
}

TEST(Paint, EmptyCurrentLineStyleLeavesTheCaretLineAlone) {
    Paint p("int x;\n");
    const auto ops = p.Line(0);
    EXPECT_EQ(Paint::DrawnWith(ops, "int"), "brush clWindow | font \"Courier New\" -13 B clBlue");
    // Six characters end at 2 + 6 * 8 = 50, where the fill of the remaining row begins.
    EXPECT_TRUE(Paint::Has(ops, "fill 50,0,400,16"));
}

TEST(Paint, SelectionShapes) {
    Paint p("ab\ncd\nefgh\n", false);
    // A stream selection over the line break fills the rest of the row.
    p.memo.SetSelection(1, 3);
    // Start 1 and length 3 select b, the line break and c.
    auto ops = p.Line(0);
    EXPECT_EQ(Paint::DrawnWith(ops, "b"),
              "brush clHighlight | font \"Courier New\" -13 - clHighlightText");
    EXPECT_TRUE(Paint::Has(ops, "fill 18,0,400,16")) << ops.back();
    EXPECT_EQ(Paint::DrawnWith(p.Line(1), "c"),
              "brush clHighlight | font \"Courier New\" -13 - clHighlightText");
    // Ending before the line break: the rest of the row keeps the background.
    p.memo.SetSelection(0, 1);
    ops = p.Line(0);
    EXPECT_EQ(Paint::DrawnWith(ops, "b"),
              "brush clWindow | font \"Courier New\" -13 - clWindowText");
    // The rectangle is the same as when the break was selected, so only the brush tells the two
    // cases apart.
    EXPECT_EQ(Paint::BrushAt(ops, "fill 18,0,400,16"), "brush clWindow");
    // A column block past a short line's end: cells up to the block, selected cells in it.
    p.memo.SetSelectionMode(msColumn);
    p.memo.SetCaretPos({6, 2});
    // While this is set, moving the caret extends the block from where the caret stood. The move
    // goes up and left, yet BlockRect() comes back ordered.
    p.memo.KeySelecting = true;
    p.memo.SetCaretPos({3, 1});
    p.memo.KeySelecting = false;
    ASSERT_EQ(p.memo.BlockRect(), (TRect{3, 1, 6, 2}));
    ops = p.Line(1);
    // "cd" ends at column 2 and the block starts at column 3, leaving one cell, 18 to 26, before
    // the block. Columns 3 to 5 then span 26 to 50: the right column is exclusive, whereas the
    // bottom row, 2, is included.
    EXPECT_TRUE(Paint::Has(ops, "fill 18,16,26,32"));
    EXPECT_TRUE(Paint::Has(ops, "fill 26,16,50,32"));
    EXPECT_EQ(Paint::DrawnWith(p.Line(2), "h"),
              "brush clHighlight | font \"Courier New\" -13 - clHighlightText");
    // Whole lines: the line break is selected too.
    p.memo.SetSelectionMode(msNormal);
    p.memo.SetCaretPos({0, 1});
    p.memo.SetSelectionMode(msLine);
    p.memo.KeySelecting = true;
    p.memo.SetCaretPos({0, 2});
    p.memo.KeySelecting = false;
    // Going from the start of row 1 to the start of row 2 selects row 1 alone, with its break.
    ASSERT_EQ(p.memo.SelText(), "cd\n");
    ops = p.Line(1);
    EXPECT_EQ(Paint::DrawnWith(ops, "cd"),
              "brush clHighlight | font \"Courier New\" -13 - clHighlightText");
    EXPECT_TRUE(Paint::Has(ops, "fill 18,16,400,32"));
}

TEST(Paint, HiddenCharactersOnTheOwnWindowOnly) {
    Paint p("a\tb c\n", false);
    p.memo.NonPrinted().Visible = true;
    auto ops = p.Line(0);
    // The tab spans columns 1-3 (8 pixels a column): its symbol at its start.
    EXPECT_TRUE(Paint::Has(ops, "text 10,0,34,16 10 \"\u203A\" center"));
    // The tab ends at column 4, so b is at 34, the space at 42, c at 50 and the line break's
    // symbol at 58.
    EXPECT_TRUE(Paint::Has(ops, "text 42,0,50,16 42 \"\u00B7\" center"));
    EXPECT_TRUE(Paint::Has(ops, "text 58,0,66,16 58 \"\u00B6\" center"));
    EXPECT_TRUE(Paint::Has(ops, "font \"Courier New\" -13 - clSilver"));
    TPaintTarget paper;
    paper.OwnWindow = false;
    // NonPrinted().Visible is still true, so the target alone suppresses the symbol.
    ops = p.Line(0, paper);
    EXPECT_FALSE(Paint::Has(ops, "text 58,0,66,16 58 \"\u00B6\" center"));
}

TEST(Paint, CollapsedCaptionAndSeparator) {
    Paint p("one\ntwo\nthree\nfour\n", false);
    p.memo.SetSelection(0, 9);
    ASSERT_TRUE(p.memo.CollapseSelection()); // a manual range without caption
    // Offset 14 is the start of "four", outside the collapsed range, and the zero length leaves
    // nothing selected that could recolour the caption.
    p.memo.SetSelection(14, 0);
    auto ops = p.Line(0);
    EXPECT_EQ(Paint::DrawnWith(ops, "..."),
              "brush clWindow | font \"Courier New\" -13 - clSilver");
    EXPECT_TRUE(Paint::Has(ops, "pen clSilver 1 0")); // its frame
    p.memo.CollapseStyle = csLineSeparator;
    p.memo.Layout().InvalidateLayout();
    ops = p.Line(0);
    EXPECT_EQ(Paint::DrawnWith(ops, "..."), "not drawn");
    // The separator lies on the last pixel row of the 16-pixel line, from the text's left edge to
    // the client's right edge.
    EXPECT_TRUE(Paint::Has(ops, "move 2,15"));
    EXPECT_TRUE(Paint::Has(ops, "line 400,15"));
}

TEST(Paint, LongSegmentsAreDrawnWhole) {
    Paint p(std::string(2500, 'a') + "\n", false);
    p.memo.Layout().SetClientSize(30000, 40);
    p.canvas.Clear();
    // Line() would clip at 400 pixels, so the painter is called directly with a rectangle wider
    // than the text's 20000 pixels.
    TMemoPainter(p.memo).PaintLine(p.canvas, 0, 0, {0, 0, 30000, 40}, {});
    std::vector<std::string> texts;
    // Cutting at the first quote drops the long strings and keeps each rectangle and x. The 2500
    // characters come out as runs of 1000, 1000 and 500, each starting where the previous one
    // ends.
    for (const std::string& op : p.canvas.Ops())
        if (op.rfind("text ", 0) == 0) texts.push_back(op.substr(0, op.find('"')));
    EXPECT_EQ(texts, (std::vector<std::string>{"text 2,0,8002,16 2 ", "text 8002,0,16002,16 8002 ",
                                               "text 16002,0,20002,16 16002 "}));
}

TEST(Paint, MarginMarkersEventsAndCase) {
    Paint p("int x;\nlast\n");
    p.memo.ShowRightMargin = true;
    p.memo.RightMargin = 10;
    p.memo.CharCase = ecUpperCase;
    p.memo.DropMarker(TPoint{2, 1});
    std::vector<std::string> log;
    p.memo.OnBeforeLineDraw = [&](TCustomSyntaxMemo&, const TRect& r, int32_t line) {
        log.push_back("before " + std::to_string(line) + " " + RectText(r));
    };
    p.memo.OnAfterLineDraw = [&](TCustomSyntaxMemo&, const TRect&, int32_t line) {
        log.push_back("after " + std::to_string(line));
    };
    p.memo.OnDrawToken = [&](TCustomSyntaxMemo&, const TRect& r, TPoint pos, int32_t n) {
        log.push_back(std::to_string(pos.X) + "," + std::to_string(pos.Y) + " " +
                      std::to_string(n) + " " + RectText(r));
    };
    auto ops = p.Line(1);
    EXPECT_TRUE(Paint::Has(ops, "pen clBtnFace 1 0"));
    // Margin column 10 is at 2 + 10 * 8 = 82.
    EXPECT_TRUE(Paint::Has(ops, "move 82,16"));
    // The marker at column 2 points up at x = 18, with its base on the row's bottom edge, 32.
    EXPECT_TRUE(Paint::Has(ops, "polygon 18,28 15,32 21,32"));
    EXPECT_NE(Paint::DrawnWith(ops, "LAST"), "not drawn");
    // The token event falls between the two line events and gives column, line, length and
    // rectangle. The log is compared before the next paint, which would append to it.
    EXPECT_EQ(log,
              (std::vector<std::string>{"before 1 2,16,400,32", "0,1 4 2,16,34,32", "after 1"}));
    p.memo.LineSpacing = 3;
    ops = p.Line(1);
    // Spacing adds to the filled height: 16 + 16 + 3 = 35.
    EXPECT_TRUE(Paint::Has(ops, "fill 34,16,400,35"));
}

TEST(Paint, SourceMasks) {
    Paint p("x\n");
    TPaintTarget t;
    EXPECT_EQ(StyleSourceMask(p.memo, t), 255u);
    t.Focused = false; // soHideDynamic is on by default
    // 255 - 8: losing focus clears a single bit, and only while the option is set, as the next
    // check shows.
    EXPECT_EQ(StyleSourceMask(p.memo, t), 247u);
    p.memo.SetOptions(p.memo.Options() & ~OptionBit(soHideDynamic));
    EXPECT_EQ(StyleSourceMask(p.memo, t), 255u);
    t.OwnWindow = false;
    // 52 is 32 + 16 + 4. Focused is still false but no longer matters, so the change comes from
    // OwnWindow.
    EXPECT_EQ(StyleSourceMask(p.memo, t), 52u);
    t.PrintOptions = 1 << mpBlockHighlight;
    // The print option restores the bits 1 and 2: 52 + 3 = 55.
    EXPECT_EQ(StyleSourceMask(p.memo, t), 55u);
}

} // namespace
} // namespace kalvet
