// The page layout of a printout and the drawing of its pages.
#include "editor/model/print_layout.h"

#include "editor/model/memo.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cmath>

namespace kalvet {

// Lays the editor's lines out for a sheet of paper and paints the resulting pages. Paginate builds
// the scaled metrics and the line pass, gathers the lines to print, places header and body, and
// runs each gathered line through LayOut to get row breaks and heights, from which it cuts page
// pieces. PaintPage replays those stored breaks and heights instead of breaking lines again, so it
// depends on the state of the last Paginate and does nothing before the first. Request and Target
// serve both stages, which keeps the drawn lines in step with the measured ones.
TFontData ScaledFont(const TFontData& font, double scale) {
    TFontData f = font;
    if (f.Height != 0) {
        // The magnitude is rounded and the sign put back afterwards: -13 at 600 dpi is 13 * 6.25 =
        // 81.25, so the result is -81. A height of 0 is left alone, and any other height stays at
        // least 1 in magnitude.
        const auto h = int32_t(std::lround(std::abs(f.Height) * scale));
        f.Height = (f.Height < 0 ? -1 : 1) * std::max(h, 1);
    }
    return f;
}

const TFontData& TScaledFontMetrics::Scaled(const TFontData& font) {
    // One slot holds the last font and its scaled form, so a run of calls with the same font
    // scales it once. The returned reference points into that slot, and the next call with a
    // different font overwrites it.
    if (!FHasLast || !(FLastIn == font)) {
        FLastIn = font;
        FLastOut = ScaledFont(font, FScale);
        FHasLast = true;
    }
    return FLastOut;
}

int32_t TScaledFontMetrics::AveCharWidth(const TFontData& font) {
    return FInner.AveCharWidth(Scaled(font));
}
int32_t TScaledFontMetrics::CharHeight(const TFontData& font) {
    return FInner.CharHeight(Scaled(font));
}
int32_t TScaledFontMetrics::CharWidth(const TFontData& font, char c) {
    return FInner.CharWidth(Scaled(font), c);
}
int32_t TScaledFontMetrics::TextWidth(const TFontData& font, std::string_view text) {
    return FInner.TextWidth(Scaled(font), text);
}

void TScaledFontCanvas::SetPen(TColor color, int32_t width, TPenStyle style) {
    // A pen of width 1 at 600 dpi becomes 6 units; the floor of 1 keeps a thin line from rounding
    // to 0 at small scales.
    FInner.SetPen(color, std::max(int32_t(std::lround(width * FScale)), 1), style);
}

namespace {

// Collects the row breaks and heights of one line.
class TRowSink final : public ILineSink {
public:
    explicit TRowSink(int32_t length) : FLength(length) {}
    bool Segment(const TLineSegment&) override { return true; }
    bool RowEnd(int32_t, int32_t nextStart, int32_t, int32_t height) override {
        Heights.push_back(height);
        // Only row starts inside the line count as breaks: with length 100, next starts of 40, 80
        // and 100 leave the breaks 40 and 80 beside three heights.
        if (nextStart < FLength) Breaks.push_back(nextStart);
        return true;
    }
    std::vector<int32_t> Breaks, Heights;

private:
    int32_t FLength;
};

int32_t Inches(double inches, int32_t dpi) {
    return int32_t(std::lround(inches * dpi));
}

} // namespace

TSyntPrintLayout::TSyntPrintLayout(TCustomSyntaxMemo& memo, ITextMetrics& metrics)
    : FMemo(memo), FDeviceMetrics(metrics) {}

TSyntPrintLayout::~TSyntPrintLayout() = default;

TPaintTarget TSyntPrintLayout::Target() const {
    TPaintTarget t;
    t.OwnWindow = false;
    t.Focused = false;
    t.PrintOptions = Options;
    return t;
}

TLinePassRequest TSyntPrintLayout::Request(const TPrintedLine& l) const {
    TLinePassRequest r;
    // A caption line starts from the editor's own request, which carries the cut and the caption.
    // The assignments below must come after it, since they replace its line, start and row.
    if (l.Caption) r = FMemo.Layout().PassRequest(l.Line);
    r.Line = l.Line;
    r.FromChar = l.FromChar;
    r.FromRow = 0;
    if (!l.Caption && l.CutAt >= 0) {
        r.CutAt = l.CutAt;
        r.CaptionShown = false;
    }
    return r;
}

void TSyntPrintLayout::LayOut(TPrintedLine& l) {
    const TLinePassRequest r = Request(l);
    // A cut past the line's end counts as the end, so the sink compares row starts with the
    // characters really printed.
    const int32_t length = r.CutAt >= 0 ? std::min(r.CutAt, FMemo.Lines().LineLength(l.Line))
                                        : FMemo.Lines().LineLength(l.Line);
    TLinePassRequest layout = r;
    layout.WrapWidth = (Options >> mpWordWrap) & 1 ? std::max(FBody.Right - FBody.Left, 1) : 0;
    TRowSink sink(length);
    FPass->Run(layout, sink);
    l.Breaks = std::move(sink.Breaks);
    l.Heights = std::move(sink.Heights);
    // Guarantees at least one row: Paginate reads Heights[0] without a test, and PaintPage indexes
    // the first and last row of a piece.
    if (l.Heights.empty()) l.Heights.push_back(FMetrics->CharHeight(FPass->BaseStyle().Font));
}

void TSyntPrintLayout::Paginate(const TPrintPaper& paper) {
    FScale = double(std::max(paper.Dpi, 1)) / kScreenDpi;
    // The metrics come before the pass because the pass is constructed from them; both are
    // replaced together on every call.
    FMetrics = std::make_unique<TScaledFontMetrics>(FDeviceMetrics, FScale);
    FPass = std::make_unique<TLinePass>(FMemo, *FMetrics);
    TLinePassStyles styles;
    styles.CollapseMark = &FMemo.DefaultStyles().CollapseMark();
    styles.ShowSelection = false;
    styles.SourceMask = StyleSourceMask(FMemo, Target());
    FPass->SetStyles(styles);

    // The lines to print: the selection's part of each of its lines, or every line.
    const TSyntMemoStrings& lines = FMemo.Lines();
    FLines.clear();
    const bool hideCollapsed = (Options >> mpHideCollapsed) & 1;
    auto add = [&](int32_t line, int32_t from, int32_t to) {
        if (hideCollapsed && FMemo.Layout().IsLineHidden(line)) return;
        TPrintedLine l;
        l.Line = line;
        l.FromChar = from;
        l.CutAt = to;
        // A line cut by the selection has a cut of 0 or more and therefore prints without a
        // caption, even where the editor shows one.
        l.Caption = hideCollapsed && to < 0 && FMemo.Layout().PassRequest(line).CutAt >= 0;
        FLines.push_back(std::move(l));
    };
    if (SelectionOnly && FMemo.HasSelection()) {
        if (FMemo.SelectionMode() == msColumn) {
            const TRect b = FMemo.BlockRect();
            for (int32_t line = std::max(b.Top, 0); line <= b.Bottom && line < lines.Count();
                 ++line) {
                const int32_t length = lines.LineLength(line);
                const int32_t from = std::min(FMemo.VisualToCaret({b.Left, line}), length);
                const int32_t to = std::min(FMemo.VisualToCaret({b.Right, line}), length);
                // Both edges are limited to the line's length. If they map to characters 5 and 10
                // on a line of 3, both become 3, and the line is still added, with no characters,
                // so the block keeps its row count.
                add(line, from, std::max(from, to));
            }
        } else {
            const TPoint first = lines.OffsetToPos(FMemo.SelStart());
            const TPoint last = lines.OffsetToPos(FMemo.SelStart() + FMemo.SelLength());
            // A selection ending at a line's start does not print that line.
            const int32_t lastLine = last.X == 0 && last.Y > first.Y ? last.Y - 1 : last.Y;
            // When the selection ends at column 0 of a later line, no line in the loop equals
            // last.Y, so the final one gets -1 and runs to its end. On a one-line selection both
            // limits apply to the same line.
            for (int32_t line = first.Y; line <= lastLine && line < lines.Count(); ++line)
                add(line, line == first.Y ? first.X : 0, line == last.Y ? last.X : -1);
        }
    } else {
        for (int32_t line = 0; line < lines.Count(); ++line) add(line, 0, -1);
    }
    if (TClientSyntAnalyzer* a = FMemo.SyntObj(); a && !FLines.empty()) {
        const int32_t end = FLines.back().Line + 1;
        // The analysis is carried to the end of the last printed line before LayOut measures
        // anything, so that the styles are ready for measuring.
        a->AnalyzeTo(end < lines.Count() ? lines.LineStart(end) : lines.TextLength());
    }

    // Header on top, then the body; line numbers take a column left of the text.
    const int32_t left = Inches(Margins.Left, paper.Dpi);
    const int32_t right = std::max(paper.Width - Inches(Margins.Right, paper.Dpi), left + 1);
    const int32_t top = Inches(Margins.Top, paper.Dpi);
    const int32_t bottom = paper.Height - Inches(Margins.Bottom, paper.Dpi);
    FHeaderFont = FMemo.Font().Data();
    FHeaderFont.Style = fsBold;
    FHeaderFont.Color = clBlack;
    const int32_t headerHeight = FMetrics->CharHeight(FHeaderFont);
    FHeader = {left, top, right, top + headerHeight};
    const int32_t gap = std::max(headerHeight / 2, 1);
    int32_t textLeft = left;
    FNumbersLeft = left;
    if ((Options >> mpLineNumbers) & 1) {
        const TFontData numbers = FMemo.LineNumbers().Font.Data();
        // The column is sized for as many nines as the line count has digits: 1234 lines give
        // "9999". One average character of space is added, and the text still keeps a width of at
        // least 1.
        const std::string widest(std::to_string(std::max(lines.Count(), 1)).size(), '9');
        textLeft =
            std::min(left + FMetrics->TextWidth(numbers, widest) + FMetrics->AveCharWidth(numbers),
                     right - 1);
    }
    FBody = {textLeft, FHeader.Bottom + gap, right, std::max(bottom, FHeader.Bottom + gap + 1)};

    // Rows go down the page; a row that does not fit starts a new page (a line may be split
    // between pages at a row boundary).
    FPages.assign(1, {});
    // FPieceLines runs parallel to FPages: every push to one needs the same push to the other.
    // Both start with one entry, so a printout without lines still has a page with its header.
    FPieceLines.assign(1, {});
    int32_t y = FBody.Top;
    for (size_t i = 0; i < FLines.size(); ++i) {
        TPrintedLine& l = FLines[i];
        LayOut(l);
        if (l.Breaks.empty() && l.Heights[0] == 0) continue; // every character hidden
        TPrintPiece piece{l.Line, 0, 0, y};
        for (int32_t row = 0; row < int32_t(l.Heights.size()); ++row) {
            const int32_t h = l.Heights[size_t(row)];
            // The second test lets a row taller than the body stay on an empty page instead of
            // starting new pages for nothing. With a body from 40 to 100, a line at 60 with four
            // rows of 20 puts two rows here, then restarts at 40 with FirstRow 2.
            if (y + h > FBody.Bottom && y > FBody.Top) {
                if (piece.RowCount > 0) {
                    FPages.back().Pieces.push_back(piece);
                    FPieceLines.back().push_back(i);
                }
                FPages.emplace_back();
                FPieceLines.emplace_back();
                y = FBody.Top;
                piece = {l.Line, row, 0, y};
            }
            ++piece.RowCount;
            y += h;
        }
        FPages.back().Pieces.push_back(piece);
        FPieceLines.back().push_back(i);
    }
}

std::string TSyntPrintLayout::PageNumberText(int32_t index) const {
    return "Strona " + std::to_string(index + 1) + " z " + std::to_string(PageCount());
}

void TSyntPrintLayout::PaintPage(TCanvas& device, int32_t index) {
    if (!FPass || index < 0 || index >= PageCount()) return;
    TScaledFontCanvas canvas(device, FScale);
    const TPaintTarget target = Target();

    // Header: the file name on the left, the page number on the right, a rule below.
    canvas.SetClipRect(std::nullopt);
    canvas.SetBrush(clNone);
    canvas.SetFont(FHeaderFont);
    // The title is UTF-8 and is converted for the canvas; the page number is plain ASCII and needs
    // no conversion.
    const std::string title = Utf8ToAnsi(Title);
    const std::string number = PageNumberText(index);
    const int32_t numberWidth = FMetrics->TextWidth(FHeaderFont, number);
    // The title is clipped one unit short of the page number, so a long file name cannot run into
    // it.
    canvas.SetClipRect(
        TRect{FHeader.Left, FHeader.Top, FHeader.Right - numberWidth - 1, FHeader.Bottom});
    canvas.TextOut(FHeader.Left, FHeader.Top, title);
    canvas.SetClipRect(FHeader);
    canvas.TextOut(FHeader.Right - numberWidth, FHeader.Top, number);
    canvas.SetClipRect(std::nullopt);
    const int32_t rule = (FHeader.Bottom + FBody.Top) / 2;
    canvas.SetPen(clBlack, 1, TPenStyle::psSolid);
    canvas.MoveTo(FNumbersLeft, rule);
    canvas.LineTo(FHeader.Right, rule);

    TMemoPainter painter(FMemo);
    const TPrintPage& page = FPages[size_t(index)];
    for (size_t k = 0; k < page.Pieces.size(); ++k) {
        const TPrintPiece& piece = page.Pieces[k];
        const TPrintedLine& l = FLines[FPieceLines[size_t(index)][k]];
        TLinePlacement p;
        p.Pass = FPass.get();
        p.Metrics = FMetrics.get();
        p.Request = Request(l);
        p.Request.Breaks = l.Breaks;
        p.X0 = FBody.Left;
        p.Wrap = (Options >> mpWordWrap) & 1;
        int32_t y = piece.Top;
        // Steps back over the rows printed on earlier pages, so that row FirstRow lands on
        // piece.Top. With FirstRow 2, heights of 20 and Top 40, y starts at 0 and the rows lie at
        // 0, 20 and 40.
        for (int32_t row = 0; row < piece.FirstRow; ++row) y -= l.Heights[size_t(row)];
        for (const int32_t h : l.Heights) {
            p.Rows.push_back({FBody.Left, y, FBody.Right, y + h});
            y += h;
        }
        const TRect& first = p.Rows[size_t(piece.FirstRow)];
        const TRect& last = p.Rows[size_t(piece.FirstRow + piece.RowCount - 1)];
        // The placement lists all rows of the line, so the clip limits drawing to those of this
        // piece; the others belong to other pages.
        const TRect clip{FBody.Left, first.Top, FBody.Right, last.Bottom};
        painter.PaintPlacedLine(canvas, l.Line, p, clip, target);

        if (((Options >> mpLineNumbers) & 1) && piece.FirstRow == 0) {
            const std::string text = FMemo.LineNumbers().LineNumberText(l.Line);
            const TFontData& font = FMemo.LineNumbers().Font.Data();
            const int32_t w = FMetrics->TextWidth(font, text);
            // Right-aligns the number, leaving the one average character of space that Paginate
            // reserved before the text.
            const int32_t x = FBody.Left - FMetrics->AveCharWidth(font) - w;
            canvas.SetClipRect(TRect{FNumbersLeft, first.Top, FBody.Left, first.Bottom});
            canvas.SetFont(font);
            canvas.SetBrush(clNone);
            canvas.TextRect(first, x, text, TTextLayout::tlCenter);
        }
    }
    canvas.SetClipRect(std::nullopt);
}

} // namespace kalvet
