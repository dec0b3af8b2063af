// The drawing sink of the per-line pass and the painting of the editor's client area.
#include "editor/model/memo_paint.h"

#include "editor/model/memo.h"
#include "platform/codepage.h"

#include <algorithm>
#include <climits>

namespace kalvet {

// Bit 8 admits dynamic entries and bit 64 the search marks, as TDrawSink tests them. Other
// surfaces get 52 (32+16+4) or 55 (with 2 and 1 added), so neither of the two appears there. The
// own window gets everything, less bit 8 (255 - 8 = 247) when it lacks focus and soHideDynamic is
// set.
uint32_t StyleSourceMask(const TCustomSyntaxMemo& memo, const TPaintTarget& target) {
    if (!target.OwnWindow) return target.Has(mpBlockHighlight) ? 55u : 52u;
    const bool dynamic = target.Focused || !memo.HasOption(soHideDynamic);
    return dynamic ? 255u : 247u;
}

namespace {

// A segment's text goes to the canvas at most this many characters at a time, each piece
// at its measured place, so that pieces right of the clip are never converted or drawn.
constexpr size_t kTextChunk = 1000;

TTextLayout ToLayout(TVertAlignment a) {
    switch (a) {
    case TVertAlignment::vaTop:
        return TTextLayout::tlTop;
    case TVertAlignment::vaBottom:
        return TTextLayout::tlBottom;
    default:
        return TTextLayout::tlCenter;
    }
}

// clNone means "not set" and leaves the colour from the earlier steps. Swapped, an attribute with
// only a yellow background turns the text yellow and leaves the background alone.
void ApplyAttr(TSegmentStyle& s, const TLineHighlightAttr& a, bool swapped) {
    const TColor bg = swapped ? a.FrColor : a.BgColor, fr = swapped ? a.BgColor : a.FrColor;
    if (bg != clNone) s.BgColor = bg;
    if (fr != clNone) s.Font.Color = fr;
}

// Draws every border line of style around the part [left, right) of a row.
void DrawBorders(TCanvas& canvas, const TSyntaxFormat& style, const TRect& cell, bool leftEdge,
                 bool rightEdge, bool topEdge, bool bottomEdge) {
    // Sides count 0 left, 1 top, 2 right, 3 bottom. The edge flags let a frame spread over several
    // segments or lines without inner lines.
    for (int side = 0; side < 4; ++side) {
        const TBorderLineType type = style.BorderTypes(side);
        if (type == TBorderLineType::blNone) continue;
        // The line's centre is shifted inward by about half its width so that thick lines stay in
        // the cell. With w = 3 and a cell from 10 to 20 the left line is centred on 11 (pixels 10
        // to 12) and the right one on 18 (17 to 19).
        const int32_t w = BorderLineWidth(type);
        const TColor color = style.BorderColors(side);
        switch (side) {
        case 0:
            if (leftEdge)
                DrawBorderLine(canvas, type, color, cell.Left + w / 2, cell.Top, cell.Left + w / 2,
                               cell.Bottom);
            break;
        case 1:
            if (topEdge)
                DrawBorderLine(canvas, type, color, cell.Left, cell.Top + w / 2, cell.Right,
                               cell.Top + w / 2);
            break;
        case 2:
            if (rightEdge)
                DrawBorderLine(canvas, type, color, cell.Right - 1 - (w - 1) / 2, cell.Top,
                               cell.Right - 1 - (w - 1) / 2, cell.Bottom);
            break;
        default:
            if (bottomEdge)
                DrawBorderLine(canvas, type, color, cell.Left, cell.Bottom - 1 - (w - 1) / 2,
                               cell.Right, cell.Bottom - 1 - (w - 1) / 2);
            break;
        }
    }
}

// A null or disabled style counts as having no borders, so callers may pass an optional style
// straight in.
bool HasBorders(const TSyntaxFormat* style) {
    if (!style || !style->Enabled()) return false;
    for (int side = 0; side < 4; ++side)
        if (style->BorderTypes(side) != TBorderLineType::blNone) return true;
    return false;
}

// Changes a copy for display; the memo's text keeps its case.
std::string DisplayCase(std::string_view text, TEditCharCase charCase) {
    if (charCase == ecUpperCase) return UpperCase(text);
    if (charCase == ecLowerCase) return LowerCase(text);
    return std::string(text);
}

// Draws the segments of one line as the pass hands them over.
class TDrawSink final : public ILineSink {
public:
    struct TSetup {
        int32_t Line = 0;
        // Segments carry positions within the line, while style entries, search marks and the
        // selection use text offsets; adding LineStart converts one into the other.
        int32_t LineStart = 0;
        int32_t Length = 0;     // characters shown (cut at a caption)
        int32_t FullLength = 0; // characters of the line
        // Client x at which the rows' content starts; a segment's X is added to it.
        int32_t X0 = 0;
        int32_t ClipLeft = 0, ClipRight = 0, ClipBottom = 0;
        bool Wrap = false;
        // The source bits from StyleSourceMask. The sink tests 8 for dynamic entries and 0x40 for
        // search marks.
        uint32_t Mask = 255;
        TLineColors Colors;
        TPaintTarget Target;
        bool ShowSelection = true;
        // The three style pointers are borrowed and must outlive the sink. PaintText fills them
        // through Usable, so they are not null there.
        const TSyntaxFormat* Selection = nullptr;
        const TSyntaxFormat* SearchMark = nullptr;
        const TSyntaxFormat* CurrentLine = nullptr;
        std::vector<TStyleEntry> LineEndEntries; // style entries at the line break
    };

    TDrawSink(TCustomSyntaxMemo& memo, TCanvas& canvas, ITextMetrics& metrics, const TSetup& setup,
              std::vector<TRect> rows, TSegmentStyle base)
        : FMemo(memo), FCanvas(canvas), FMetrics(metrics), F(setup), FRows(std::move(rows)),
          FBase(std::move(base)) {}

    // Returning false tells the pass to stop walking the line; true asks for the next segment,
    // also when nothing was drawn.
    bool Segment(const TLineSegment& s) override {
        if (s.Style->Hidden) return true;
        const TRect row = Row(s.Row);
        const int32_t left = F.X0 + s.X;
        // Without wrap, segments run from left to right, so nothing after this one can be visible.
        // With wrap a later row starts at the left again and the walk must go on.
        if (!F.Wrap && left >= F.ClipRight) return false;
        TSegmentStyle c = s.Caption ? CaptionColors(*s.Style) : Combine(s);
        TFontData font = s.Style->Font; // the measured font, in the combined colour
        font.Color = c.Font.Color;
        const TRect cell{left, row.Top, left + s.Width, row.Bottom};
        const TTextLayout layout = ToLayout(s.Style->VertAlignment);
        FCanvas.SetFont(font);
        FCanvas.SetBrush(Background(c.BgColor));
        if (s.Tab) {
            FCanvas.FillRect(cell);
        } else {
            int32_t x = left;
            // A segment of 2500 characters goes out as 1000, 1000 and 500. Pieces left of the clip
            // are measured but not drawn, since their width places the next piece; the loop ends
            // at the clip's right edge.
            for (size_t i = 0; i < s.Text.size() && x < F.ClipRight; i += kTextChunk) {
                const std::string chunk = DisplayCase(s.Text.substr(i, kTextChunk), FMemo.CharCase);
                // Measured after the case conversion, because upper and lower case letters can
                // differ in width.
                const int32_t w = FMetrics.TextWidth(font, chunk);
                if (x + w > F.ClipLeft)
                    FCanvas.TextRect({x, row.Top, x + w, row.Bottom}, x, chunk, layout);
                x += w;
            }
        }
        if (s.Caption) {
            const TSyntaxFormat& mark = FMemo.DefaultStyles().CollapseMark();
            if (HasBorders(&mark)) DrawBorders(FCanvas, mark, cell, true, true, true, true);
        } else {
            SegmentBorders(s, cell);
            // The symbols are drawn over the finished text, so this has to follow the text output
            // above.
            if (F.Target.OwnWindow && FMemo.NonPrinted().Visible) NonPrinted(s, font, cell, layout);
        }
        // The event comes last for the segment, so whatever it draws lies on top. It receives the
        // column and line of the start and the length in characters.
        if (FMemo.OnDrawToken)
            FMemo.OnDrawToken(FMemo, cell, TPoint{s.Start, F.Line}, s.End - s.Start);
        return true;
    }

    bool RowEnd(int32_t row, int32_t nextStart, int32_t width, int32_t) override {
        const TRect r = Row(row);
        const int32_t x = F.X0 + width;
        // More text or another row follows, so this is not the line's last row: the rest is filled
        // in unselected colours, and markers, staples and the break symbol wait for LineEnd.
        if (nextStart < F.Length || row + 1 < int32_t(FRows.size())) {
            Fill(x, r, LineEndColors(false).BgColor);
            // Rows below the clip are not walked.
            return r.Bottom < F.ClipBottom;
        }
        LineEnd(x, r);
        return true;
    }

private:
    // The seven steps: base, first line attribute, pass-0 entries and the search mark, the
    // current line, the second attribute, pass-1 entries, the selection with swapped
    // attributes. Fonts stay those of the measured style; the steps decide the colours.
    TSegmentStyle Combine(const TLineSegment& s) const {
        TSegmentStyle c = FBase;
        ApplyAttr(c, F.Colors.Attr[0], false);
        // Each step overrides the colours set before it, so the order of these blocks is the order
        // of precedence.
        for (const TStyleEntry& e : s.Entries)
            if (e.Dynamic == 0) c.Apply(e.Style, false);
        if (F.Mask & 0x40) {
            const int32_t pos = F.LineStart + s.Start;
            // A mark covers its start but not its end: one at 10 with size 3 holds 10 to 12. The
            // segment's first character decides for the whole segment, and the first mark that
            // fits is enough.
            for (const TSearchMark& m : FMemo.SearchMarks())
                if (pos >= m.StartPos && pos < m.StartPos + m.Size) {
                    c.Apply(F.SearchMark, false);
                    break;
                }
        }
        if (F.Colors.CaretLine) c.Apply(F.CurrentLine, false);
        ApplyAttr(c, F.Colors.Attr[1], false);
        // Dynamic entries come after the current line, so their colours show on the caret's line
        // too.
        if (F.Mask & 8)
            for (const TStyleEntry& e : s.Entries)
                if (e.Dynamic != 0) c.Apply(e.Style, false);
        if (s.Style->Selected) Select(c);
        return c;
    }

    // Line attributes flagged Selected are applied once more over the selection with their colours
    // exchanged, which keeps a highlighted line recognisable inside a selected block.
    void Select(TSegmentStyle& c) const {
        c.Apply(F.Selection, false);
        for (const TLineHighlightAttr& a : F.Colors.Attr)
            if (a.Selected) ApplyAttr(c, a, true);
    }

    TSegmentStyle CaptionColors(const TSegmentStyle& measured) const {
        TSegmentStyle c = measured;
        const int32_t i = FMemo.CollapsedRanges().IndexAtLine(F.Line);
        // A caption stands for a whole collapsed range, so it is drawn selected when the start of
        // that range is in the selection. The index is negative when the line has no collapsed
        // range.
        if (i >= 0 && F.ShowSelection &&
            FMemo.IsInSelection(FMemo.CollapsedRanges().Items(i).StartPos))
            Select(c);
        return c;
    }

    // The styles at the line break: they colour the rest of the row.
    TSegmentStyle LineEndColors(bool selected) const {
        TSegmentStyle c = FBase;
        ApplyAttr(c, F.Colors.Attr[0], false);
        // Both kinds of entry go through a single loop here; dynamic ones need mask bit 8, as in
        // Combine. Search marks play no part behind the text.
        for (const TStyleEntry& e : F.LineEndEntries)
            if (e.Dynamic == 0 || (F.Mask & 8)) c.Apply(e.Style, false);
        if (F.Colors.CaretLine) c.Apply(F.CurrentLine, false);
        ApplyAttr(c, F.Colors.Attr[1], false);
        if (selected) Select(c);
        return c;
    }

    [[nodiscard]] TColor Background(TColor color) const {
        // On paper without mpBackColor white is the paper itself.
        if (!F.Target.OwnWindow && !F.Target.Has(mpBackColor) && color == clWhite) return clNone;
        return color;
    }

    // Fills the row from x up to right (the clip's right edge when right is INT32_MAX).
    void Fill(int32_t x, const TRect& row, TColor color, int32_t right = INT32_MAX) {
        // Without mpBackColor other surfaces get no row fill at all.
        if (!F.Target.OwnWindow && !F.Target.Has(mpBackColor)) return;
        right = std::min(right, F.ClipRight);
        x = std::max(x, F.ClipLeft);
        // After clamping to the clip an empty or reversed span is dropped, so callers can pass
        // spans of zero width, as LineEnd does for a block that ends inside the text.
        if (x >= right) return;
        FCanvas.SetBrush(Background(color));
        FCanvas.FillRect({x, row.Top, right, row.Bottom});
    }

    // An index outside the list is taken to the nearest row. The list must not be empty, otherwise
    // the clamp has no valid range.
    [[nodiscard]] TRect Row(int32_t row) const {
        return FRows[size_t(std::clamp(row, 0, int32_t(FRows.size()) - 1))];
    }

    void SegmentBorders(const TLineSegment& s, const TRect& cell) {
        const int32_t from = F.LineStart + s.Start, to = F.LineStart + s.End;
        const TSyntMemoStrings& lines = FMemo.Lines();
        // Offset at which the next line starts, or the end of the text on the last line; an entry
        // ending at or before it ends on this line.
        const int32_t nextLine =
            F.Line + 1 < lines.Count() ? lines.LineStart(F.Line + 1) : lines.TextLength();
        for (const TStyleEntry& e : s.Entries) {
            if (!HasBorders(e.Style) || (e.Dynamic != 0 && !(F.Mask & 8))) continue;
            // A multi-line frame has its top on the entry's first line, its bottom on its last.
            const bool multi = e.Style->MultiLineBorder();
            // Take a multi-line entry from 100 to 250 and a line from 80 with the next one at 130:
            // the top is drawn, as 100 >= 80, but the bottom is not, as 250 > 130. Other entries
            // get both on each line.
            const bool top = !multi || e.StartPos >= F.LineStart;
            const bool bottom = !multi || e.EndPos <= nextLine;
            // The left edge appears in the segment where the entry starts and the right edge where
            // it ends, so an entry cut into several segments still gets one frame.
            DrawBorders(FCanvas, *e.Style, cell, e.StartPos >= from, e.EndPos <= to, top, bottom);
        }
        // The frame of the current line opens at column 0 and has no right edge in any segment.
        if (F.Colors.CaretLine && HasBorders(F.CurrentLine))
            DrawBorders(FCanvas, *F.CurrentLine, cell, s.Start == 0, false, true, true);
        if (s.Style->Selected && HasBorders(F.Selection)) {
            const int32_t selStart = FMemo.SelStart(), selEnd = selStart + FMemo.SelLength();
            DrawBorders(FCanvas, *F.Selection, cell, from <= selStart, to >= selEnd, true, true);
        }
    }

    void NonPrinted(const TLineSegment& s, const TFontData& font, const TRect& cell,
                    TTextLayout layout) {
        const TNonPrinted& np = FMemo.NonPrinted();
        // An own symbol font brings its own colour; otherwise the text's font is used in the
        // colour set for non-printed characters.
        TFontData symbolFont = np.UseFont ? np.Font : font;
        if (!np.UseFont) symbolFont.Color = np.Color;
        // clNone leaves the background unfilled, so the text drawn before stays visible around the
        // symbols.
        FCanvas.SetBrush(clNone);
        FCanvas.SetFont(symbolFont);
        if (s.Tab) {
            FCanvas.TextRect(cell, cell.Left, std::string_view(&np.TabChar, 1), layout);
        } else {
            int32_t x = cell.Left;
            for (const char ch : s.Text) {
                // Widths come from the text's font even when the symbols use another one, so each
                // symbol stands on its space.
                const int32_t w = FMetrics.CharWidth(font, ch);
                if (ch == ' ')
                    FCanvas.TextRect({x, cell.Top, x + w, cell.Bottom}, x,
                                     std::string_view(&np.SpaceChar, 1), layout);
                x += w;
                if (x >= F.ClipRight) break;
            }
        }
    }

    // The rest of the last row, then markers, staples and the line-break symbol.
    void LineEnd(int32_t x, const TRect& row) {
        const int32_t lineEnd = F.LineStart + F.FullLength;
        const bool column = FMemo.SelectionMode() == msColumn && FMemo.HasSelection();
        // A column block also covers lines shorter than itself, so the area behind the text needs
        // up to three fills: before, inside and after the block.
        if (F.ShowSelection && column && F.Line >= FMemo.BlockRect().Top &&
            F.Line <= FMemo.BlockRect().Bottom) {
            // Column block beyond the line's end: space-wide cells.
            const TRect b = FMemo.BlockRect();
            const int32_t space = FMetrics.SpaceWidth(FBase.Font);
            const int32_t endCol = FMemo.CaretToVisual({F.FullLength, F.Line});
            // Text ending at column 5 and x = 100, a block from 8 to 12 and a space of 7 pixels
            // give 100 + 3 * 7 = 121 and 100 + 7 * 7 = 149. A block that lies wholly inside the
            // text gives x twice, and nothing is marked here.
            const int32_t selLeft = x + std::max(b.Left - endCol, 0) * space;
            const int32_t selRight = x + std::max(b.Right - endCol, 0) * space;
            Fill(x, row, LineEndColors(false).BgColor, selLeft);
            Fill(selLeft, row, LineEndColors(true).BgColor, selRight);
            Fill(std::max(selLeft, selRight), row, LineEndColors(false).BgColor);
        } else {
            // The line break itself must be selected, not just the text before it. With the break
            // at 50 a selection from 40 to 50 does not colour the rest of the row, one from 40 to
            // 51 does. A line cut at a caption is left out.
            const bool breakSelected = F.ShowSelection && !column && FMemo.HasSelection() &&
                                       F.Length == F.FullLength && FMemo.SelStart() <= lineEnd &&
                                       FMemo.SelStart() + FMemo.SelLength() > lineEnd;
            Fill(x, row, LineEndColors(breakSelected).BgColor);
        }
        // Markers stand at the window's pixels; other surfaces leave them out.
        if (F.Target.OwnWindow) Markers();
        Staples();
        // The symbol is drawn last and without a background, right behind the text, so the fill
        // above must already be done.
        if (F.Target.OwnWindow && FMemo.NonPrinted().Visible) {
            const TNonPrinted& np = FMemo.NonPrinted();
            TFontData f = np.UseFont ? np.Font : FBase.Font;
            if (!np.UseFont) f.Color = np.Color;
            FCanvas.SetFont(f);
            FCanvas.SetBrush(clNone);
            const std::string_view symbol(&np.LineBreakChar, 1);
            FCanvas.TextRect({x, row.Top, x + FMetrics.TextWidth(f, symbol), row.Bottom}, x, symbol,
                             TTextLayout::tlCenter);
        }
    }

    void Markers() {
        const bool floating = FMemo.HasOption(soFloatMarkers);
        for (const TMarker& m : FMemo.Markers()) {
            // The same choice as in GoToMarker, so the mark stands where the jump will lead.
            const TPoint at = floating ? FMemo.Lines().OffsetToPos(m.Offset) : m.CaretPos;
            if (at.Y != F.Line) continue;
            const TPoint px = FMemo.Layout().PosToPixel(at);
            // On a wrapped line the mark sits at the foot of the row that holds its pixel; the
            // last row serves when no row matches.
            int32_t bottom = FRows.back().Bottom;
            for (const TRect& r : FRows)
                if (px.Y >= r.Top && px.Y < r.Bottom) bottom = r.Bottom;
            DrawMarkerMark(FCanvas, px.X, bottom);
        }
    }

    void Staples() {
        TClientSyntAnalyzer* a = FMemo.SyntObj();
        if (!a) return;
        std::vector<TBlockStaple> staples;
        a->GetStaplesInLine(F.Line, staples);
        if (staples.empty()) return;
        const TSyntMemoStrings& lines = FMemo.Lines();
        const int32_t space = FMetrics.SpaceWidth(FBase.Font);
        const bool collapsed = FMemo.CollapsedRanges().IndexAtLine(F.Line) >= 0;
        FCanvas.SetPen(FMemo.StaplePenColor, FMemo.StaplePenWidth, TPenStyle::psSolid);
        for (const TBlockStaple& st : staples) {
            const int32_t first = lines.OffsetToPos(st.StartPos).Y;
            const int32_t last = lines.OffsetToPos(st.EndPos).Y;
            // Staples that do not touch this line are skipped, and so is one that begins on a
            // collapsed line.
            if (F.Line < first || F.Line > last || (F.Line == first && collapsed)) continue;
            // Counts the leading blanks and tabs and converts them to a visual column, so that a
            // tab counts with its displayed width.
            auto indent = [&](int32_t line) {
                const std::string_view text(lines.TextBuffer() + lines.LineStart(line),
                                            size_t(lines.LineLength(line)));
                int32_t i = 0;
                while (i < int32_t(text.size()) &&
                       (text[size_t(i)] == ' ' || text[size_t(i)] == '\t'))
                    ++i;
                return FMemo.CaretToVisual({i, line});
            };
            // The staple follows the less indented of its two end lines, so it has the same x on
            // each line it crosses. With X0 = 50, indents 4 and 8, a space of 7 and an offset of 2
            // it stands at 50 + 28 - 2 = 76.
            const int32_t x =
                F.X0 + std::min(indent(first), indent(last)) * space - FMemo.StapleOffset;
            // The last two flags mark the staple's first and last line; on the lines between, both
            // are false. The full height of the rows is passed, so the pieces of adjoining lines
            // meet.
            DrawStaple(FCanvas, x, FRows.front().Top, FRows.back().Bottom, F.Line == first,
                       F.Line == last);
        }
    }

    TCustomSyntaxMemo& FMemo;
    TCanvas& FCanvas;
    ITextMetrics& FMetrics;
    TSetup F;
    std::vector<TRect> FRows;
    TSegmentStyle FBase;
};

// Falls back to the memo's default style when the lexer has none, so the result is never null. It
// points into the caller's objects and does not own them.
const TSyntaxFormat* Usable(const TSyntaxFormat* lexerStyle, const TSyntaxFormat& fallback) {
    return lexerStyle ? lexerStyle : &fallback;
}

// The gutter line under client pixel y.
TGutterLine GutterLineAt(TCustomSyntaxMemo& memo, int32_t y) {
    TMemoLayout& layout = memo.Layout();
    TGutterLine gl;
    gl.Line = layout.PixelToPos(layout.TextAreaLeft(), y).Y;
    gl.Top = layout.LineTop(gl.Line);
    gl.Bottom = layout.LineBottom(gl.Line);
    gl.State = memo.CollapseState(gl.Line);
    if (gl.State == -2 && gl.Line == memo.Lines().Count() - 1) gl.State = -1;
    gl.PrevState = gl.Line > 0 ? memo.CollapseState(gl.Line - 1) : -3;
    gl.LineState = uint8_t(layout.LineState(gl.Line));
    return gl;
}

bool InFoldButton(TCustomSyntaxMemo& memo, TCanvas& measure, const TGutterLine& gl, int32_t x,
                  int32_t y) {
    // A negative state has no button, and the test comes first so that the rectangle is not worked
    // out for such lines.
    return gl.State >= 0 && ExpandButtonRect(memo, measure, gl.Top, gl.Bottom).Contains(x, y);
}

// The right margin over [top, bottom) when it lies in the text part of the clip.
void RightMargin(TCustomSyntaxMemo& memo, TCanvas& canvas, int32_t top, int32_t bottom,
                 const TRect& clip) {
    TMemoLayout& layout = memo.Layout();
    // The margin scrolls with the text. At column 80, scrolled by 10, with a text left of 40 and
    // characters 7 pixels wide, it stands at 40 + 70 * 7 = 530.
    const int32_t x =
        layout.TextAreaLeft() + (memo.RightMargin - layout.ScrollPosX()) * layout.AveCharWidth();
    // Scrolled far enough, x falls left of the text area; the test keeps the line out of the
    // gutter.
    if (!memo.ShowRightMargin || x < std::max(clip.Left, layout.TextAreaLeft()) || x >= clip.Right)
        return;
    canvas.SetPen(memo.RightMarginColor, 1, TPenStyle::psSolid);
    canvas.MoveTo(x, top);
    canvas.LineTo(x, bottom);
}

} // namespace

// The fold button is tried first, for the left button only. If the toggle reports no change, the
// click goes on to GutterClick like any other.
bool GutterMouseDown(TCustomSyntaxMemo& memo, TCanvas& measure, int32_t x, int32_t y,
                     TMouseButton button, TShiftState shift) {
    const TGutterLine gl = GutterLineAt(memo, y);
    if (gl.Line < 0 || gl.Line >= memo.Lines().Count()) return false;
    if (button == mbLeft && InFoldButton(memo, measure, gl, x, y) && memo.ToggleCollapse(gl.Line))
        return true;
    return GutterClick(memo, gl, button, shift, x, y);
}

TGutterHint GutterHintAt(TCustomSyntaxMemo& memo, TCanvas& measure, int32_t x, int32_t y) {
    TGutterHint hint;
    const TGutterLine gl = GutterLineAt(memo, y);
    // Outside the lines or right of the gutter the hint is returned as constructed, without line
    // or text.
    if (gl.Line < 0 || gl.Line >= memo.Lines().Count() || x >= memo.Gutter().Width) return hint;
    hint.Line = gl.Line;
    // On the button of a collapsed line only the flag and the line are set; the text is left to
    // the caller.
    if (gl.State == 1 && InFoldButton(memo, measure, gl, x, y)) {
        hint.Collapsed = true;
        return hint;
    }
    hint.Text = GutterObjectHint(memo, gl, x, y);
    return hint;
}

// Paints one line in the order text, gutter, focus frame, margin line. The top is given by the
// caller, and the rows are built downward from it.
void TMemoPainter::PaintLine(TCanvas& canvas, int32_t line, int32_t top, const TRect& clip,
                             const TPaintTarget& target) {
    TMemoLayout& layout = FMemo.Layout();
    const TLineInfo& info = layout.LineLayout(line);
    TLinePlacement placement;
    placement.Pass = &layout.Pass();
    placement.Metrics = &layout.Metrics();
    int32_t y = top;
    const int32_t right = layout.ClientWidth();
    for (size_t r = 0; r < info.Heights.size(); ++r) {
        int32_t h = info.Heights[r];
        // The extra spacing belongs to the last row alone. Two rows of 18 with a spacing of 4 from
        // top 100 give 100 to 118 and 118 to 140.
        if (r + 1 == info.Heights.size()) h += std::max(FMemo.LineSpacing, 0);
        placement.Rows.push_back({layout.TextAreaLeft(), y, right, y + h});
        y += h;
    }
    // PaintText reads the first and last row without a test, so a line without heights still gets
    // one row.
    if (placement.Rows.empty())
        placement.Rows.push_back({layout.TextAreaLeft(), top, right, top + layout.CharHeight()});
    const int32_t bottom = placement.Rows.back().Bottom;
    placement.Request = layout.PassRequest(line);
    placement.Request.Breaks = info.Breaks;
    placement.X0 = layout.LineLeft();
    placement.Wrap = FMemo.WordWrap();
    // Must run before the gutter part: PaintText fills FObjects with this line's gutter objects,
    // and PaintGutterLine below draws from them.
    const int32_t clipLeft = PaintText(canvas, line, placement, clip, target);

    // The gutter part, clipped to the gutter.
    const TGutter& g = FMemo.Gutter();
    if (g.Visible && g.Width > 0 && clip.Left < g.Width &&
        (target.OwnWindow || target.Has(mpLineNumbers))) {
        canvas.SetClipRect(TRect{std::max(clip.Left, 0), std::max(top, clip.Top), g.Width,
                                 std::min(bottom, clip.Bottom)});
        TGutterLine gl;
        gl.Line = line;
        gl.Top = top;
        gl.Bottom = bottom;
        gl.State = FMemo.CollapseState(line);
        if (gl.State == -2 && line == FMemo.Lines().Count() - 1) gl.State = -1;
        gl.PrevState = line > 0 ? FMemo.CollapseState(line - 1) : -3;
        gl.LineState = uint8_t(layout.LineState(line));
        PaintGutterLine(FMemo, canvas, gl, FObjects);
    }
    // Emptied even when no gutter was drawn, because PaintText has filled the list in any case.
    FObjects.Clear();

    // PaintText and the gutter part have left other clips behind; the focus frame and the margin
    // line need the text area of this line again.
    canvas.SetClipRect(
        TRect{clipLeft, std::max(top, clip.Top), clip.Right, std::min(bottom, clip.Bottom)});
    if (target.OwnWindow && target.Focused && FMemo.HasOption(soDrawCurLineFocus) &&
        FMemo.CaretPos().Y == line)
        canvas.DrawFocusRect(TRect{placement.X0, top, right, bottom});
    RightMargin(FMemo, canvas, top, bottom, clip);
}

// For callers that bring their own rows and pass: only the text part is painted. The gutter
// objects are still collected for their line colours, then discarded.
void TMemoPainter::PaintPlacedLine(TCanvas& canvas, int32_t line, const TLinePlacement& placement,
                                   const TRect& clip, const TPaintTarget& target) {
    PaintText(canvas, line, placement, clip, target);
    FObjects.Clear();
}

// Draws separator and text of one line into the rows given and returns the left edge of the text
// clip. The rows must not be empty, and FObjects is left filled for the caller to use and clear.
int32_t TMemoPainter::PaintText(TCanvas& canvas, int32_t line, const TLinePlacement& placement,
                                const TRect& clip, const TPaintTarget& target) {
    const std::vector<TRect>& rows = placement.Rows;
    const int32_t top = rows.front().Top, bottom = rows.back().Bottom;
    const int32_t textLeft = rows.front().Left, right = rows.front().Right;

    const TSyntAnalyzer* lexer = FMemo.SyntaxAnalyzer();
    const TDefaultStyles& defaults = FMemo.DefaultStyles();
    TDrawSink::TSetup s;
    s.Line = line;
    s.LineStart = FMemo.Lines().LineStart(line);
    s.FullLength = FMemo.Lines().LineLength(line);
    s.X0 = placement.X0;
    s.ClipLeft = std::max(clip.Left, textLeft);
    s.ClipRight = clip.Right;
    s.ClipBottom = clip.Bottom;
    s.Wrap = placement.Wrap;
    s.Mask = StyleSourceMask(FMemo, target);
    s.Target = target;
    // The selection appears only in the editor's own window, and without focus only if
    // soHideSelection is off.
    s.ShowSelection = target.OwnWindow && (target.Focused || !FMemo.HasOption(soHideSelection));
    s.Selection = Usable(lexer ? lexer->MarkedBlock() : nullptr, defaults.SelectioMark());
    s.SearchMark = Usable(lexer ? lexer->SearchMatch() : nullptr, defaults.SearchMark());
    s.CurrentLine = Usable(lexer ? lexer->CurrentLine() : nullptr, defaults.CurrentLine());
    s.Colors.CaretLine = target.OwnWindow && FMemo.CaretPos().Y == line;
    // Collected at the offset of the line break; these entries colour the space behind the text in
    // LineEndColors.
    FMemo.CollectStyles(s.LineStart + s.FullLength, s.LineEndEntries, nullptr, s.Mask);

    // Line highlight attributes: the analysis's, then the gutter objects' and the event's.
    if (TClientSyntAnalyzer* a = FMemo.SyntObj();
        a && (target.OwnWindow || target.Has(mpLineHighlight))) {
        TLineHighlightAttr& h = s.Colors.Attr[0];
        a->GetLineHighlight(line, h.Selected, h.FrColor, h.BgColor, (s.Mask & 8) != 0);
    }
    LayoutGutterLine(FMemo, line, top, bottom, FObjects);
    TLineHighlightAttr& h2 = s.Colors.Attr[1];
    // Objects are merged in list order, so a later one overrides the colours it sets. An object
    // without any colour is skipped and cannot change Selected either.
    for (size_t k = 0; k < FObjects.Count(); ++k) {
        const TCustomGutterObject& o = FObjects[k];
        if (o.BgColor == clNone && o.ForeColor == clNone) continue;
        if (o.BgColor != clNone) h2.BgColor = o.BgColor;
        if (o.ForeColor != clNone) h2.FrColor = o.ForeColor;
        h2.Selected = o.SelInvertColors;
    }
    // Comes after the merge, so the handler gets the colours of the gutter objects as its starting
    // point.
    if (FMemo.OnLineHighLight)
        FMemo.OnLineHighLight(FMemo, line, h2.Selected, h2.BgColor, h2.FrColor);

    const TLinePassRequest request = [&] {
        TLinePassRequest r = placement.Request;
        // A long wrapped line is walked from its first row inside the clip, not from its start.
        int32_t first = r.FromRow;
        while (first < int32_t(r.Breaks.size()) && first + 1 < int32_t(rows.size()) &&
               rows[size_t(first)].Bottom <= clip.Top)
            ++first;
        // Row r starts at Breaks[r - 1]. With breaks {40, 80, 120} and the first two rows above
        // the clip, first becomes 2 and the walk begins at character 80.
        if (first > r.FromRow) {
            r.FromRow = first;
            r.FromChar = r.Breaks[size_t(first - 1)];
        }
        return r;
    }();
    // A negative CutAt means that the line is not cut, so its full length is shown.
    s.Length = request.CutAt >= 0 ? std::min(request.CutAt, s.FullLength) : s.FullLength;
    // Separator lines along the line's first or last pixel row.
    TRect textClip{s.ClipLeft, std::max(top, clip.Top), clip.Right, std::min(bottom, clip.Bottom)};
    const bool collapsed = FMemo.CollapsedRanges().IndexAtLine(line) >= 0;
    // A collapsed line that is not cut gets its separator along the bottom. The analyzer's break
    // colour, drawn along the top, is considered just for lines outside this case.
    if (collapsed && request.CutAt < 0) {
        canvas.SetClipRect(TRect{s.ClipLeft, clip.Top, clip.Right, clip.Bottom});
        canvas.SetPen(FMemo.CollapseBreakColor, 1, TPenStyle::psSolid);
        canvas.MoveTo(textLeft, bottom - 1);
        canvas.LineTo(right, bottom - 1);
        // The separator's pixel row is taken out of the text clip; otherwise the row fills of the
        // pass would paint over it. The top separator below does the same with its own row.
        textClip.Bottom = std::min(textClip.Bottom, bottom - 1);
    } else if (TClientSyntAnalyzer* a = FMemo.SyntObj()) {
        const TColor color = a->GetLineBreakColor(line);
        if (color != clNone) {
            canvas.SetClipRect(TRect{s.ClipLeft, clip.Top, clip.Right, clip.Bottom});
            canvas.SetPen(color, 1, TPenStyle::psSolid);
            canvas.MoveTo(textLeft, top);
            canvas.LineTo(right, top);
            textClip.Top = std::max(textClip.Top, top + 1);
        }
    }

    const TRect lineRect{s.X0, top, right, bottom};
    // With no part of the text visible, the pass and both line events are skipped.
    if (!textClip.Empty()) {
        canvas.SetClipRect(textClip);
        if (FMemo.OnBeforeLineDraw) FMemo.OnBeforeLineDraw(FMemo, lineRect, line);
        TLinePass& pass = *placement.Pass;
        // The pass is shared: PaintLine hands over the layout's own. Its styles are put back after
        // the run so that later measuring does not work with the painting styles.
        const TLinePassStyles saved = pass.Styles();
        TLinePassStyles styles;
        styles.Selection = s.Selection;
        styles.SearchMark = s.SearchMark;
        styles.CurrentLine = s.CurrentLine;
        styles.CollapseMark = &defaults.CollapseMark();
        styles.ShowSelection = s.ShowSelection;
        styles.SourceMask = s.Mask;
        pass.SetStyles(styles);
        // The sink has to be built after SetStyles, so that BaseStyle belongs to the styles set
        // for this run.
        TDrawSink sink(FMemo, canvas, *placement.Metrics, s, rows, pass.BaseStyle());
        pass.Run(request, sink);
        pass.SetStyles(saved);
        // Runs after the text has been drawn, so what a handler paints here lies over it.
        if (FMemo.OnAfterLineDraw) FMemo.OnAfterLineDraw(FMemo, lineRect, line);
    }
    return s.ClipLeft;
}

void TMemoPainter::Paint(TCanvas& canvas, const TRect& clip, const TPaintTarget& target) {
    // During an update nothing is painted, because layout and text may not agree yet.
    if (FMemo.UpdateCount() > 0) return;
    TMemoLayout& layout = FMemo.Layout();
    const TGutter& g = FMemo.Gutter();
    const bool gutter = g.Visible && g.Width > 0;
    const int32_t textLeft = layout.TextAreaLeft();
    const int32_t clientHeight = layout.ClientHeight();

    // The strip between gutter and text, and the separator.
    canvas.SetClipRect(clip);
    // The strip starts behind the gutter, 2 pixels further when the separator is shown, or at 0
    // without a gutter.
    const int32_t stripLeft = gutter ? g.Width + (g.ShowSeparator ? 2 : 0) : 0;
    canvas.SetBrush(FMemo.Color);
    canvas.FillRect({stripLeft, clip.Top, textLeft, clip.Bottom});
    if (gutter) PaintGutterSeparator(FMemo, canvas, clientHeight);

    const int32_t count = FMemo.Lines().Count();
    int32_t line = layout.TopLine();
    int32_t y = count > 0 ? layout.LineTop(line) : 0;
    while (line >= 0 && line < count && y < clip.Bottom) {
        const TLineInfo& info = layout.LineLayout(line);
        int32_t h = 0;
        // Hidden lines keep h at 0: they are neither painted nor do they move y.
        if (!info.ZeroHeight)
            for (const int32_t rh : info.Heights) h += rh;
        if (h > 0) {
            // The same spacing as PaintLine adds to the last row; if the two differ, lines overlap
            // or leave gaps.
            h += std::max(FMemo.LineSpacing, 0);
            // Lines that end above the clip are passed over, but y still advances by their height.
            if (y + h > clip.Top) PaintLine(canvas, line, y, clip, target);
        }
        y += h;
        const int32_t next = layout.NextVisibleLine(line + 1, true);
        // Ends the loop when there is no further visible line; without this test it could repeat
        // the same line forever.
        if (next <= line) break;
        line = next;
    }

    // Below the last line: background, the margin line and the gutter's bands.
    if (y < clip.Bottom) {
        canvas.SetClipRect(clip);
        // An empty text arrives here with y = 0, so the whole clip is filled as background.
        const int32_t from = std::max(y, clip.Top);
        if (target.OwnWindow || target.Has(mpBackColor)) {
            canvas.SetBrush(FMemo.Color);
            canvas.FillRect({std::max(textLeft, clip.Left), from, clip.Right, clip.Bottom});
        }
        RightMargin(FMemo, canvas, from, clip.Bottom, clip);
        if (gutter && clip.Left < g.Width) {
            canvas.SetClipRect(TRect{clip.Left, from, g.Width, clip.Bottom});
            // Line -1 stands for the area below the text, which belongs to no line.
            PaintGutterBands(FMemo, canvas, -1, from, clip.Bottom, 0);
        }
    }
    // Removes the clip so that whatever is drawn on this canvas next is not cut to the last
    // rectangle.
    canvas.SetClipRect(std::nullopt);
}

} // namespace kalvet
