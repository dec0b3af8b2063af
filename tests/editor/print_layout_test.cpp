// Pages of a printout on the recording canvas: a sheet of 400 x 200 device pixels at 96 dots
// an inch with quarter-inch margins (24 pixels), cells of 8 x 16 pixels. The header takes
// y 24-40, the body starts at 48 and ends at 176: eight rows a page, 44 characters a row.
#include "editor/model/memo.h"
#include "editor/model/print_layout.h"
#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kalvet {
namespace {

struct Printout {
    TSyntAnalyzer lexer;
    TSyntaxMemo memo;
    TFixedCellMetrics metrics{8, 16};
    TRecordingCanvas canvas{8, 16};
    TSyntPrintLayout layout{memo, metrics};
    TPrintPaper paper{400, 200, 96};

    explicit Printout(const std::string& text) {
        TSyntaxFormat& keyword = lexer.Formats().Add();
        keyword.SetDisplayName("kw");
        keyword.SetFormatType(TFormatType::ftFontAttr);
        keyword.Font().SetStyle(fsBold);
        keyword.Font().SetColor(clBlue);
        TTokenRule& rule = lexer.TokenRules().Add();
        rule.SetExpression("\\b(int|return)\\b");
        rule.SetStyleName("kw");
        memo.Lines().SetText(text);
        memo.SetSyntaxAnalyzer(&lexer);
        layout.Margins = {0.25, 0.25, 0.25, 0.25};
        layout.Title = "próba.cpp";
    }
    std::vector<std::string> PaintPage(int32_t page) {
        canvas.Clear();
        layout.PaintPage(canvas, page);
        return canvas.Ops();
    }
    // Line, first row and row count of every piece of a page.
    std::vector<std::vector<int32_t>> Pieces(int32_t page) const {
        std::vector<std::vector<int32_t>> out;
        for (const TPrintPiece& p : layout.Page(page).Pieces)
            out.push_back({p.Line, p.FirstRow, p.RowCount, p.Top});
        return out;
    }
    static bool Has(const std::vector<std::string>& ops, const std::string& op) {
        return std::find(ops.begin(), ops.end(), op) != ops.end();
    }
    static bool Drawn(const std::vector<std::string>& ops, const std::string& text) {
        return std::any_of(ops.begin(), ops.end(), [&](const std::string& op) {
            return op.find("\"" + text + "\"") != op.npos;
        });
    }
};

std::string Numbered(int32_t count, const std::string& prefix = "line ") {
    std::string text;
    for (int32_t i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
}

TEST(PrintLayout, RowsPerPageBreaksAndHeader) {
    Printout p(Numbered(20));
    p.layout.Paginate(p.paper);
    EXPECT_EQ(p.layout.HeaderRect(), (TRect{24, 24, 376, 40}));
    EXPECT_EQ(p.layout.BodyRect(), (TRect{24, 48, 376, 176}));
    ASSERT_EQ(p.layout.PageCount(), 3);
    EXPECT_EQ(p.layout.Page(0).Pieces.size(), 8u);
    EXPECT_EQ(p.layout.Page(1).Pieces.size(), 8u);
    EXPECT_EQ(p.Pieces(2), (std::vector<std::vector<int32_t>>{
                               {16, 0, 1, 48}, {17, 0, 1, 64}, {18, 0, 1, 80}, {19, 0, 1, 96}}));
    EXPECT_EQ(p.layout.PageNumberText(1), "Strona 2 z 3");

    const auto ops = p.PaintPage(1);
    // The file name in the code page, the page number at the right edge, the rule below.
    EXPECT_TRUE(Printout::Has(ops, "textout 24,24 \"pr\u00F3ba.cpp\""));
    EXPECT_TRUE(Printout::Has(ops, "textout 280,24 \"Strona 2 z 3\""));
    EXPECT_TRUE(Printout::Has(ops, "move 24,44"));
    EXPECT_TRUE(Printout::Has(ops, "line 376,44"));
    EXPECT_TRUE(Printout::Has(ops, "text 24,48,72,64 24 \"line 9\" center"));
    EXPECT_TRUE(Printout::Has(ops, "text 24,160,80,176 24 \"line 16\" center"));
    EXPECT_FALSE(Printout::Drawn(ops, "line 17"));
    EXPECT_FALSE(Printout::Drawn(ops, "line 8"));
}

TEST(PrintLayout, WrappedLineSplitsBetweenPagesAtARow) {
    Printout p(Numbered(7) + std::string(100, 'a') + "\nend\n");
    p.layout.Paginate(p.paper);
    ASSERT_EQ(p.layout.PageCount(), 2);
    // 44 + 44 + 12 characters: the first row ends page 1, the others begin page 2.
    EXPECT_EQ(p.Pieces(0).back(), (std::vector<int32_t>{7, 0, 1, 160}));
    EXPECT_EQ(p.Pieces(1), (std::vector<std::vector<int32_t>>{{7, 1, 2, 48}, {8, 0, 1, 80}}));
    const auto ops = p.PaintPage(1);
    EXPECT_TRUE(Printout::Has(ops, "text 24,48,376,64 24 \"" + std::string(44, 'a') + "\" center"));
    EXPECT_TRUE(Printout::Has(ops, "text 24,64,120,80 24 \"" + std::string(12, 'a') + "\" center"));
    EXPECT_TRUE(Printout::Has(ops, "text 24,80,48,96 24 \"end\" center"));

    // Without word wrap every line is one row, cut at the right margin.
    p.layout.Options &= TSyntMemoPrintOptions(~(1u << mpWordWrap));
    p.layout.Paginate(p.paper);
    EXPECT_EQ(p.layout.PageCount(), 2);
    EXPECT_EQ(p.Pieces(1), (std::vector<std::vector<int32_t>>{{8, 0, 1, 48}}));
    EXPECT_TRUE(Printout::Has(p.PaintPage(0), "clip 24,160,376,176"));
}

TEST(PrintLayout, SelectionOnlyPrintsTheSelectedCharacters) {
    Printout p("int one;\nint two;\nint three;\nint four;\n");
    p.memo.SetSelection(4, 19); // "one;\nint two;\nint t"
    p.layout.SelectionOnly = true;
    p.layout.Paginate(p.paper);
    ASSERT_EQ(p.layout.PageCount(), 1);
    EXPECT_EQ(p.Pieces(0),
              (std::vector<std::vector<int32_t>>{{0, 0, 1, 48}, {1, 0, 1, 64}, {2, 0, 1, 80}}));
    const auto ops = p.PaintPage(0);
    EXPECT_TRUE(Printout::Has(ops, "text 24,48,56,64 24 \"one;\" center"));
    EXPECT_TRUE(Printout::Has(ops, "text 24,80,48,96 24 \"int\" center"));
    EXPECT_TRUE(Printout::Has(ops, "text 48,80,64,96 48 \" t\" center"));
    EXPECT_FALSE(Printout::Drawn(ops, "three;"));
    EXPECT_FALSE(Printout::Drawn(ops, "hree;"));
    // No selection colours on paper.
    EXPECT_FALSE(std::any_of(ops.begin(), ops.end(), [](const std::string& op) {
        return op.find("clHighlight") != op.npos;
    }));

    // A selection ending at a line's start leaves that line out; no selection: everything.
    p.memo.SetSelection(9, 9);
    p.layout.Paginate(p.paper);
    EXPECT_EQ(p.Pieces(0), (std::vector<std::vector<int32_t>>{{1, 0, 1, 48}}));
    p.memo.SetSelection(0, 0);
    p.layout.Paginate(p.paper);
    EXPECT_EQ(p.layout.Page(0).Pieces.size(), 4u);
}

TEST(PrintLayout, TokenColoursBackgroundAndLineNumbers) {
    Printout p("int x;\n");
    p.memo.Color = clYellow;
    p.layout.Paginate(p.paper);
    auto ops = p.PaintPage(0);
    EXPECT_TRUE(Printout::Has(ops, "font \"Courier New\" -13 B clBlue"));
    EXPECT_TRUE(Printout::Has(ops, "brush clYellow"));

    // Without the background option white is the paper: no fills.
    p.memo.Color = clWhite;
    p.layout.Options = TSyntMemoPrintOptions(1u << mpLineNumbers);
    p.layout.Paginate(p.paper);
    // One digit and a character's gap before the text.
    EXPECT_EQ(p.layout.BodyRect().Left, 24 + 16);
    ops = p.PaintPage(0);
    EXPECT_FALSE(std::any_of(ops.begin(), ops.end(),
                             [](const std::string& op) { return op.rfind("fill", 0) == 0; }));
    EXPECT_TRUE(Printout::Has(ops, "text 40,48,376,64 24 \"1\" center"));
    EXPECT_TRUE(Printout::Has(ops, "text 40,48,64,64 40 \"int\" center"));
}

TEST(PrintLayout, FontsScaleWithTheResolution) {
    Printout p("int x;\n");
    p.paper = {800, 400, 192};
    p.layout.Paginate(p.paper);
    // Margins of a quarter inch are 48 device pixels; fonts twice as high as on screen.
    EXPECT_EQ(p.layout.HeaderRect().Left, 48);
    const auto ops = p.PaintPage(0);
    EXPECT_TRUE(Printout::Has(ops, "font \"Courier New\" -26 B clBlue"));
}

TEST(PrintLayout, HiddenCollapsedLinesWithTheOption) {
    Printout p("a\nb\nc\nd\n");
    p.memo.SetSelection(0, 5);
    ASSERT_TRUE(p.memo.CollapseSelection());
    p.memo.SetSelection(0, 0);
    p.layout.Paginate(p.paper);
    EXPECT_EQ(p.layout.Page(0).Pieces.size(), 4u);
    p.layout.Options |= TSyntMemoPrintOptions(1u << mpHideCollapsed);
    p.layout.Paginate(p.paper);
    EXPECT_EQ(p.layout.Page(0).Pieces.size(), 2u);
}

} // namespace
} // namespace kalvet
