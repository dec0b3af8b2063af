// The per-line pass over style segments and the row-break search of word wrap.
#include "editor/model/line_pass.h"

#include "editor/model/memo.h"
#include "platform/codepage.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kalvet {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Layers one style over what earlier calls left, so the order of calls decides which style wins.
// Hidden only accumulates: once a style hides the segment, no later call shows it again. A colour
// of clNone means "not set" and leaves the present colour alone. A background-only style returns
// before its font is looked at.
void TSegmentStyle::Apply(const TSyntaxFormat* style, bool fontToo) {
    if (!style) return;
    if (fontToo) Hidden = Hidden || style->Hidden();
    if (style->BgColor() != clNone) BgColor = style->BgColor();
    const TFormatType type = style->FormatType();
    if (type == TFormatType::ftBackGround) return;
    const TFontData& f = style->Font().Data();
    if (fontToo) {
        if (type == TFormatType::ftCustomFont) {
            // The old text colour is put back after the whole font is copied, because the style's
            // own colour may be clNone; the last line of the method replaces it only when it is
            // set.
            const TColor keep = Font.Color;
            Font = f;
            Font.Color = keep;
            VertAlignment = style->VertAlignment();
        } else if (type == TFormatType::ftFontAttr) {
            Font.Style = f.Style;
            VertAlignment = style->VertAlignment();
        }
    }
    if (f.Color != clNone) Font.Color = f.Color;
}

TLinePass::TLinePass(TCustomSyntaxMemo& memo, ITextMetrics& metrics)
    : FMemo(memo), FMetrics(&metrics) {}

TSegmentStyle TLinePass::BaseStyle() const {
    TSegmentStyle s;
    s.Font = FMemo.Font().Data();
    s.BgColor = FMemo.Color;
    if (const TSyntAnalyzer* lexer = FMemo.SyntaxAnalyzer()) s.Apply(lexer->DefaultStyle(), true);
    return s;
}

// The tab's width depends on the column it starts in. With the next stop at 8 and a space of 7
// pixels, a tab at column 5 is (8 - 5) * 7 = 21 pixels wide.
int32_t TLinePass::TabWidth(int32_t column, const TFontData& font) {
    return FMetrics->SpaceWidth(font) * (FMemo.TabList().NextTabStop(column) - column);
}

// Rebuilds the style from the base each time, applying the entries whose Dynamic is 0 with their
// fonts. The others stay in FEntries, and Run applies them for colours only. The result is an
// index in the line, while offset counts from the start of the text.
int32_t TLinePass::ResolveStyle(int32_t, int32_t offset, int32_t lineStart, TSegmentStyle& style) {
    FEntries.clear();
    int32_t next = INT32_MAX;
    FMemo.CollectStyles(offset, FEntries, &next, FStyles.SourceMask);
    style = BaseStyle();
    for (const TStyleEntry& e : FEntries)
        if (e.Dynamic == 0) style.Apply(e.Style, true);
    // Tested before the subtraction, so that "no further boundary" stays INT32_MAX instead of
    // becoming a large ordinary index.
    if (next == INT32_MAX) return INT32_MAX;
    // With lineStart 100, offset 105 and next 112 the result is 12. The lower limit of offset + 1
    // makes every segment at least one character long, without which the loop in Run could stand
    // still.
    return std::max(next - lineStart, offset - lineStart + 1);
}

// Walks the characters adding up widths and remembers the latest position where a break is
// allowed. The result is -1 when no non-blank character crosses the margin, which Run takes as
// "keep the whole segment on this row". column matters only for a tab, and a tab comes as a range
// of its own, so it need not advance here.
int32_t TLinePass::FindBreak(std::string_view text, int32_t from, int32_t to, int32_t rowStart,
                             int32_t x, int32_t wrapWidth, int32_t column, const TFontData& font,
                             bool& passedBlank) {
    if (!FWidthsValid || !(FWidthsFont == font)) {
        // Widths of all 256 characters of the font, asked once: this loop runs over every
        // character of every wrapped row.
        for (int c = 0; c < 256; ++c) FWidths[size_t(c)] = FMetrics->CharWidth(font, char(c));
        FWidthsFont = font;
        FWidthsValid = true;
    }
    int32_t best = -1;
    for (int32_t i = from; i < to; ++i) {
        const char c = text[size_t(i)];
        if (i > rowStart) {
            // Before any blank of the row every position may break (an over-long word breaks
            // where it no longer fits); after one, only around non-word characters.
            const bool allowed = !passedBlank || !IsWordChar(c) || !IsWordChar(text[size_t(i - 1)]);
            if (allowed) best = i;
        }
        const int32_t w = c == '\t' ? TabWidth(column, font) : FWidths[uint8_t(c)];
        if (IsBlank(c)) {
            // A blank never ends the search: a run of blanks may reach past the margin.
            passedBlank = true;
            x += w;
            continue;
        }
        if (x + w > wrapWidth) {
            // Without an allowed position in this range the row breaks at the range's start, which
            // may lie inside a word whose style changes midway.
            int32_t b = best >= 0 ? best : from;
            if (b <= rowStart) b = rowStart + 1; // every row holds at least one character
            return b;
        }
        x += w;
    }
    return -1;
}

void TLinePass::Run(const TLinePassRequest& request, ILineSink& sink) {
    FWidthsValid = false; // the metrics may have changed between passes
    const TSyntMemoStrings& lines = FMemo.Lines();
    const int32_t line = request.Line;
    const TSegmentStyle base = BaseStyle();
    // A line outside the text still reports one empty row of normal height, so the sink gets a
    // RowEnd in this case too.
    if (line < 0 || line >= lines.Count()) {
        sink.RowEnd(0, 0, 0, FMetrics->CharHeight(base.Font));
        return;
    }
    const int32_t lineStart = lines.LineStart(line);
    const int32_t fullLen = lines.LineLength(line);
    const std::string_view text(lines.TextBuffer() + lineStart, size_t(fullLen));
    const int32_t len = request.CutAt >= 0 ? std::min(request.CutAt, fullLen) : fullLen;
    const bool wrap = request.WrapWidth > 0;

    // Selected characters of the line; past the line's end the line break is selected.
    int32_t selFrom = 0, selTo = 0;
    if (FStyles.ShowSelection && FMemo.HasSelection()) {
        if (FMemo.SelectionMode() == msColumn) {
            const TRect r = FMemo.BlockRect();
            if (line >= r.Top && line <= r.Bottom) FMemo.BlockPartOfLine(line, selFrom, selTo);
        } else {
            // Offsets become indexes in this line. A selection from 95 to 105 on a line starting
            // at 100 gives [0, 5). A line lying wholly outside the selection gets an empty range,
            // both ends being clamped to the same side.
            selFrom = std::clamp(FMemo.SelStart() - lineStart, 0, fullLen + 1);
            selTo = std::clamp(FMemo.SelStart() + FMemo.SelLength() - lineStart, 0, fullLen + 1);
        }
    }
    const std::vector<TSearchMark>& marks = FMemo.SearchMarks();
    const bool caretLine = FMemo.CaretPos().Y == line;

    int32_t pos = std::clamp(request.FromChar, 0, len);
    int32_t row = request.FromRow;
    int32_t rowStart = pos;
    int32_t x = 0;
    int32_t rowHeight = 0;
    bool rowHasChars = false, rowVisible = false, passedBlank = false;
    int32_t column = VisualColumn(text, pos, FMemo.TabList());
    // Finds the first stored break after pos, so the breaks must be in ascending order. Starting
    // at 20 with breaks 10, 20 and 30 selects 30, since the break at 20 is the one that began this
    // row.
    size_t nextBreak = size_t(std::upper_bound(request.Breaks.begin(), request.Breaks.end(), pos) -
                              request.Breaks.begin());
    TSegmentStyle style;
    TSegmentStyle segStyle;
    int32_t styleEnd = -1;
    size_t entryCount = 0;
    int32_t nextTab = -1; // position of the next tab at or after pos (len: none)

    // Reports the finished row and resets the per-row state. passedBlank must be reset here too,
    // or an over-long word at the start of the next row could not be broken between its letters.
    auto endRow = [&](int32_t nextStart) {
        const int32_t h = rowVisible    ? rowHeight
                          : rowHasChars ? 0
                                        : FMetrics->CharHeight(base.Font);
        const bool go = sink.RowEnd(row, nextStart, x, h);
        ++row;
        rowStart = nextStart;
        x = 0;
        rowHeight = 0;
        rowHasChars = rowVisible = passedBlank = false;
        return go;
    };
    // Style and Entries point into buffers that the pass overwrites for later segments, so a sink
    // must copy what it wants to keep. Hidden segments count as characters of the row but add
    // nothing to its height.
    auto emit = [&](int32_t from, int32_t to, int32_t width, bool tab) {
        TLineSegment s;
        s.Start = from;
        s.End = to;
        s.Row = row;
        s.X = x;
        s.Width = width;
        s.Tab = tab;
        s.Text = text.substr(size_t(from), size_t(to - from));
        s.Style = &segStyle;
        s.Entries = std::span<const TStyleEntry>(FEntries.data(), entryCount);
        rowHasChars = true;
        if (!segStyle.Hidden) {
            rowVisible = true;
            rowHeight = std::max(rowHeight, FMetrics->CharHeight(segStyle.Font));
        }
        x += width;
        return sink.Segment(s);
    };

    while (pos < len) {
        if (pos >= styleEnd) {
            styleEnd = ResolveStyle(line, lineStart + pos, lineStart, style);
            entryCount = FEntries.size();
        }
        int32_t end = std::min(len, styleEnd);
        if (selFrom < selTo) {
            if (pos < selFrom)
                end = std::min(end, selFrom);
            else if (pos < selTo)
                end = std::min(end, selTo);
        }
        // A mark starting later only shortens the segment; one covering pos also colours it. From
        // pos 4 with end 20, a mark over [8, 12) first gives the plain segment [4, 8), then the
        // marked one [8, 12). Where marks overlap at pos, the last in the list wins.
        const TSearchMark* mark = nullptr;
        for (const TSearchMark& m : marks) {
            const int32_t from = m.StartPos - lineStart, to = from + m.Size;
            if (to <= pos || from >= end) continue;
            if (from > pos) {
                end = from;
            } else {
                end = std::min(end, to);
                mark = &m;
            }
        }
        const bool tab = text[size_t(pos)] == '\t';
        if (tab) {
            end = pos + 1;
        } else {
            // The next tab is searched once, not again for every row before it.
            if (nextTab < pos) {
                const void* t = std::memchr(text.data() + pos, '\t', size_t(len - pos));
                nextTab = t ? int32_t(static_cast<const char*>(t) - text.data()) : len;
            }
            end = std::min(end, nextTab);
        }
        if (!wrap && nextBreak < request.Breaks.size())
            end = std::min(end, std::max(request.Breaks[nextBreak], pos + 1));

        // Later styles override earlier ones: current line, dynamic entries, search mark, then
        // selection on top. All pass fontToo as false, so none of them can change the widths
        // measured below.
        segStyle = style;
        if (caretLine) segStyle.Apply(FStyles.CurrentLine, false);
        for (size_t k = 0; k < entryCount; ++k)
            if (FEntries[k].Dynamic != 0) segStyle.Apply(FEntries[k].Style, false);
        if (mark) segStyle.Apply(FStyles.SearchMark, false);
        segStyle.Selected = pos >= selFrom && pos < selTo;
        if (segStyle.Selected) segStyle.Apply(FStyles.Selection, false);

        const std::string_view part = text.substr(size_t(pos), size_t(end - pos));
        int32_t width = segStyle.Hidden ? 0
                        : tab           ? TabWidth(column, segStyle.Font)
                                        : FMetrics->TextWidth(segStyle.Font, part);
        // Hidden segments have width 0 and therefore never cause a wrap, even when the row is
        // already full.
        if (wrap && width > 0 && x + width > request.WrapWidth) {
            const int32_t b = FindBreak(text, pos, end, rowStart, x, request.WrapWidth, column,
                                        segStyle.Font, passedBlank);
            if (b >= 0) {
                // When the break falls at pos itself, nothing of this segment fits: the row ends
                // first and the loop meets the same characters again with x at 0.
                if (b > pos) {
                    const int32_t w =
                        tab ? width
                            : FMetrics->TextWidth(segStyle.Font,
                                                  text.substr(size_t(pos), size_t(b - pos)));
                    if (!emit(pos, b, w, tab)) return;
                    column = tab ? FMemo.TabList().NextTabStop(column) : column + (b - pos);
                }
                pos = b;
                // A break at the very end starts no new row; the final endRow closes this one.
                if (pos >= len) break;
                if (!endRow(pos)) return;
                continue;
            }
        } else if (!tab) {
            for (const char c : part)
                if (IsBlank(c)) {
                    passedBlank = true;
                    break;
                }
        } else {
            passedBlank = true;
        }
        if (!emit(pos, end, width, tab)) return;
        column = tab ? FMemo.TabList().NextTabStop(column) : column + (end - pos);
        pos = end;
        // Requiring pos < len keeps a stored break at the cut or the line's end from producing an
        // extra empty row.
        if (!wrap && nextBreak < request.Breaks.size() && pos == request.Breaks[nextBreak] &&
            pos < len) {
            ++nextBreak;
            if (!endRow(pos)) return;
        }
    }

    // The caption is added after the loop, so it stays on the last row even if it passes the wrap
    // width. Hidden is cleared because the caption must show even when the base style hides text.
    if (request.CutAt >= 0 && request.CaptionShown) {
        segStyle = base;
        segStyle.Apply(FStyles.CollapseMark, true);
        segStyle.Hidden = false;
        segStyle.Selected = false;
        const std::string_view caption = request.Caption;
        TLineSegment s;
        s.Start = s.End = len;
        s.Row = row;
        s.X = x;
        s.Width = FMetrics->TextWidth(segStyle.Font, caption);
        s.Caption = true;
        s.Text = caption;
        s.Style = &segStyle;
        rowHasChars = rowVisible = true;
        rowHeight = std::max(rowHeight, FMetrics->CharHeight(segStyle.Font));
        x += s.Width;
        if (!sink.Segment(s)) return;
    }
    // Closes the last row, which also gives an empty line its one row.
    endRow(len);
}

} // namespace kalvet
