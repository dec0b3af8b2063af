// The editor's layout: line layout entries laid out by the per-line pass, screen rows as
// prefix sums over the visible lines, scrolling, caret visibility and pixel conversions.
#include "editor/model/layout.h"

#include "editor/model/memo.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace kalvet {

namespace {

// Floor division, also for negative pixel coordinates.
int32_t FloorDiv(int32_t a, int32_t b) {
    // b must be positive. Plain division would round -7 / 3 to -2; here it is -((7 + 3 - 1) / 3) =
    // -3, so a pixel just above or left of the origin falls into the cell before it.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int32_t CeilDiv(int32_t a, int32_t b) {
    // Rounds up by negating twice: CeilDiv(7, 3) is -FloorDiv(-7, 3) = 3.
    return -FloorDiv(-a, b);
}

// Re-lays out a line and stops early once five rows past the edited position confirm the
// stored breaks.
class TLayoutSink final : public ILineSink {
public:
    // Takes the old breaks and heights out of info, which is left without them until LayOut stores
    // the results. startRow must not exceed the number of old breaks, because that many are copied
    // as the unchanged beginning.
    TLayoutSink(TLineInfo& info, int32_t startRow, int32_t dirtyFrom, int32_t length, bool wrap)
        : FOldBreaks(std::move(info.Breaks)), FOldHeights(std::move(info.Heights)),
          FOldWidth(info.Width), FDirtyFrom(dirtyFrom), FLength(length), FWrap(wrap) {
        const auto rows = size_t(startRow);
        Breaks.assign(FOldBreaks.begin(), FOldBreaks.begin() + std::ptrdiff_t(rows));
        Heights.assign(FOldHeights.begin(),
                       FOldHeights.begin() + std::ptrdiff_t(std::min(rows, FOldHeights.size())));
        // Rows kept from before count for the width.
        if (startRow > 0) Width = FOldWidth;
    }
    bool Segment(const TLineSegment&) override { return true; }
    bool RowEnd(int32_t row, int32_t nextStart, int32_t width, int32_t height) override {
        Heights.push_back(height);
        Width = std::max(Width, width);
        // The last row has no break after it, so a line has one height more than it has breaks.
        // Without wrapping no break is recorded at all.
        if (nextStart >= FLength || !FWrap) return true;
        Breaks.push_back(nextStart);
        const auto r = size_t(row);
        // A break confirms the old layout when it has the same row index and the same column and
        // lies behind the change. The index has to agree because the rest is copied by index;
        // breaks before the change would match without proving anything.
        if (r < FOldBreaks.size() && FOldBreaks[r] == nextStart && nextStart > FDirtyFrom) {
            if (++FConfirmed == 5) {
                // The rest of the line is as it was: keep its breaks and heights.
                Breaks.insert(Breaks.end(), FOldBreaks.begin() + std::ptrdiff_t(r + 1),
                              FOldBreaks.end());
                // Rows 0 to r have just been measured, so copying starts at r + 1. If old heights
                // are missing, the last one is repeated until there is one more height than
                // breaks.
                if (FOldHeights.size() > r + 1)
                    Heights.insert(Heights.end(), FOldHeights.begin() + std::ptrdiff_t(r + 1),
                                   FOldHeights.end());
                while (Heights.size() < Breaks.size() + 1) Heights.push_back(Heights.back());
                // The skipped rows are not measured, so the old width has to stand in for them.
                Width = std::max(Width, FOldWidth);
                return false;
            }
        } else {
            // The five matches must follow one another; a single differing break starts the count
            // again.
            FConfirmed = 0;
        }
        return true;
    }

    std::vector<int32_t> Breaks, Heights;
    int32_t Width = 0;

private:
    std::vector<int32_t> FOldBreaks, FOldHeights;
    int32_t FOldWidth;
    int32_t FDirtyFrom, FLength;
    bool FWrap;
    int FConfirmed = 0;
};

// Character to pixel: x of a character of one row.
class TCharToPixelSink final : public ILineSink {
public:
    TCharToPixelSink(ITextMetrics& metrics, int32_t target, int32_t length, int32_t spaceWidth)
        : FMetrics(metrics), FTarget(target), FLength(length), FSpace(spaceWidth) {}
    bool Segment(const TLineSegment& s) override {
        // The target lies before this segment, or the caption stands in the place of the text
        // holding it. Either way its position is the segment's left edge.
        if (s.Caption || FTarget < s.Start) {
            X = s.X;
            return false;
        }
        if (FTarget >= s.End) return true;
        // Hidden text has no width and a tab is one character, so both give the left edge.
        // Otherwise the text before the target is measured: for a segment starting at column 10
        // and target 13, its first three characters.
        X = s.Style->Hidden || s.Tab
                ? s.X
                : s.X + FMetrics.TextWidth(s.Style->Font,
                                           s.Text.substr(0, size_t(FTarget - s.Start)));
        return false;
    }
    bool RowEnd(int32_t, int32_t nextStart, int32_t width, int32_t) override {
        // No segment held the target, so it is at or behind the end of the row. Behind the end of
        // the line, columns count as spaces: length 5 and target 8 add three space widths.
        if (X < 0) X = width + (nextStart >= FLength ? std::max(FTarget - FLength, 0) * FSpace : 0);
        return false;
    }
    int32_t X = -1;

private:
    ITextMetrics& FMetrics;
    int32_t FTarget, FLength, FSpace;
};

// Pixel to character within one row.
class THitSink final : public ILineSink {
public:
    THitSink(ITextMetrics& metrics, int32_t x, int32_t length, int32_t spaceWidth)
        : FMetrics(metrics), FX(x), FLength(length), FSpace(spaceWidth) {}
    bool Segment(const TLineSegment& s) override {
        if (s.Caption) {
            Pos = s.Start; // on or right of the caption: its start column
            return false;
        }
        // Segments without width, such as hidden text, cannot be hit.
        if (s.Width == 0) return true;
        if (FX < s.X) {
            Pos = s.Start;
            return false;
        }
        if (FX >= s.X + s.Width) return true;
        if (s.Tab) {
            // The caret goes to the nearer side, with both sides doubled to avoid halves. A tab at
            // x = 16 of width 16 changes over at 24.
            Pos = 2 * FX >= 2 * s.X + s.Width ? s.Start + 1 : s.Start;
        } else {
            int32_t cx = s.X;
            for (int32_t i = 0; i < int32_t(s.Text.size()); ++i) {
                const int32_t w = FMetrics.CharWidth(s.Style->Font, s.Text[size_t(i)]);
                if (FX < cx + w) {
                    // The same rule for a character: with one 8 pixels wide at 0, x = 3 gives the
                    // position before it and x = 4 the one after it.
                    Pos = s.Start + i + (2 * FX >= 2 * cx + w ? 1 : 0);
                    break;
                }
                cx += w;
            }
            // The single character widths may add up to less than the width of the segment; a hit
            // in that remainder counts as its end.
            if (Pos < 0) Pos = s.End;
        }
        Inside = true;
        return false;
    }
    bool RowEnd(int32_t, int32_t nextStart, int32_t width, int32_t) override {
        if (Pos >= 0) return false;
        // Right of the line's end the result goes on in columns of one space: 20 pixels further
        // with 8 pixel spaces give FLength + 2. The divisor is kept at 1 or more.
        if (nextStart < FLength)
            Pos = nextStart - 1; // right of a wrapped row: its last character
        else
            Pos = FLength + std::max(FloorDiv(FX - width, std::max(FSpace, 1)), 0);
        return false;
    }
    int32_t Pos = -1;
    bool Inside = false;

private:
    ITextMetrics& FMetrics;
    int32_t FX, FLength, FSpace;
};

// Records the hidden character spans of a line.
class THiddenSink final : public ILineSink {
public:
    bool Segment(const TLineSegment& s) override {
        if (s.Style->Hidden && !s.Caption) {
            // Touching spans are merged, so that ValidCaretPoint crosses a whole hidden run in one
            // step: [3, 5) and [5, 9) become [3, 9).
            if (!Spans.empty() && Spans.back().second == s.Start)
                Spans.back().second = s.End;
            else
                Spans.emplace_back(s.Start, s.End);
        }
        return true;
    }
    bool RowEnd(int32_t, int32_t, int32_t, int32_t) override { return true; }
    std::vector<std::pair<int32_t, int32_t>> Spans;
};

} // namespace

// Until SetMetrics is given other metrics, FFixedCells does the measuring, so rows, scrolling and
// pixel positions can be computed without a window.
TMemoLayout::TMemoLayout(TCustomSyntaxMemo& memo)
    : FMemo(memo), FPass(memo, FFixedCells), FClientWidth(34 + 80 * FFixedCells.CellWidth()),
      FClientHeight(25 * FFixedCells.CellHeight()) {
    // FOutside is what LineLayout returns for lines that do not exist. It is marked clean and laid
    // because LayOut is not run on it.
    FOutside.DirtyFrom = TLineInfo::kClean;
    FOutside.Laid = true;
}

// ---- measuring ----

void TMemoLayout::SetMetrics(ITextMetrics* metrics) {
    // Null goes back to the built-in fixed cells. The pass has to get the new metrics before any
    // line is laid out again, and every stored height and width was measured with the old ones.
    FMetrics = metrics ? metrics : &FFixedCells;
    FPass.SetMetrics(*FMetrics);
    InvalidateLayout(true);
    Invalidate();
}

int32_t TMemoLayout::AveCharWidth() const {
    // At least 1, because scrolling and the column counts divide by it.
    return std::max(FMetrics->AveCharWidth(FPass.BaseStyle().Font), 1);
}

int32_t TMemoLayout::CharHeight() const {
    return std::max(FMetrics->CharHeight(FPass.BaseStyle().Font), 1);
}

// ---- window ----

void TMemoLayout::SetClientSize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FClientWidth && height == FClientHeight) return;
    const bool widthChanged = width != FClientWidth;
    FClientWidth = width;
    FClientHeight = height;
    // The window's width decides the breaks when lines wrap at its edge. Without wrapping, or when
    // they break at the right margin, the existing layout holds.
    if (widthChanged && FMemo.WordWrap() && !FMemo.HasOption(soBreakOnRightMargin))
        InvalidateLayout(true);
    if (!FMemo.HasOption(soScrollLastLine)) LimitScroll();
    if (OnScrollBarsChanged) OnScrollBarsChanged();
    Invalidate();
}

int32_t TMemoLayout::TextAreaLeft() const {
    int32_t left = FMemo.TextMargin;
    const TGutter& gutter = FMemo.FGutter;
    if (gutter.Visible && gutter.Width > 0) left += gutter.Width + (gutter.ShowSeparator ? 2 : 0);
    return left;
}

int32_t TMemoLayout::LineLeft() const {
    // Horizontal scrolling counts in average characters, so this may be negative: a text area
    // starting at 36, 8 pixel characters and 10 columns scrolled give -44.
    return TextAreaLeft() - AveCharWidth() * FScrollPosX;
}

// ---- line layout ----

int32_t TMemoLayout::WrapWidth() const {
    // 0 stands for no wrapping, which is why the window's width is raised to at least 1 below.
    // Breaking at the right margin does not depend on the window.
    if (!FMemo.WordWrap()) return 0;
    if (FMemo.HasOption(soBreakOnRightMargin)) return AveCharWidth() * FMemo.RightMargin + 1;
    return std::max(FClientWidth - TextAreaLeft(), 1);
}

// Describes how a line is cut by a collapsed range starting on it. LayOut, PosToPixel, PixelToPos
// and ValidCaretPoint all build on this request, so they agree on where the line ends. When CutAt
// is left at its default, callers use the full line length.
TLinePassRequest TMemoLayout::PassRequest(int32_t line) {
    TLinePassRequest request;
    request.Line = line;
    const TCollapsedRanges& collapsed = FMemo.FCollapsed;
    if (collapsed.Count() == 0) return request;
    const int32_t i = collapsed.IndexAtLine(line);
    if (i < 0) return request;
    const TCollapsedRange& r = collapsed.Items(i);
    const TCollapseStyle style = FMemo.CollapseStyle;
    if (style == csLineSeparator || (style == csNameWhenDefined && r.Caption.empty()))
        return request;
    const TSyntMemoStrings& lines = FMemo.Lines();
    // The range start is a text offset and becomes a column here: offset 112 in a line starting at
    // 100 cuts at 12. Clamping covers a start outside this line.
    request.CutAt = std::clamp(r.StartPos - lines.LineStart(line), 0, lines.LineLength(line));
    request.Caption = r.Caption.empty() ? std::string_view("...") : std::string_view(r.Caption);
    return request;
}

// Keeps FOddHeights, the number of laid out rows that are not of the base height. An entry must be
// taken off with -1 before its heights change and added with +1 afterwards, or the count drifts.
// Lines of zero height are left out both times.
void TMemoLayout::CountHeights(const TLineInfo& info, int delta) {
    if (!info.Laid || info.ZeroHeight) return;
    for (const int32_t h : info.Heights)
        if (h != FBaseHeight) FOddHeights += delta;
}

void TMemoLayout::LayOut(int32_t line, TLineInfo& info) {
    ++FLayoutCount;
    const TSyntMemoStrings& lines = FMemo.Lines();
    // The lexer has to reach the end of this line before the pass runs.
    if (TClientSyntAnalyzer* a = FMemo.SyntObj())
        a->AnalyzeToBounded(line + 1 < lines.Count() ? lines.LineStart(line + 1)
                                                     : lines.TextLength());
    // Row count and odd heights are read before the sink takes the old breaks and heights away;
    // the tree and the counter need the difference.
    const int32_t oldRows = info.ScreenRows();
    CountHeights(info, -1);
    const int32_t wrap = WrapWidth();
    TLinePassRequest request = PassRequest(line);
    const int32_t length = request.CutAt >= 0 ? request.CutAt : lines.LineLength(line);
    int32_t startRow = 0;
    if (wrap > 0 && info.Laid && info.DirtyFrom > 0 && !info.Breaks.empty()) {
        // Rows before the one holding the edit cannot change, except that the row just
        // before may now take a word from it.
        const auto r =
            int32_t(std::upper_bound(info.Breaks.begin(), info.Breaks.end(), info.DirtyFrom) -
                    info.Breaks.begin());
        // Breaks 20, 40, 60 and a change at 45: upper_bound finds row 2, so layout starts at row
        // 1, which begins at column 20.
        startRow = std::max(r - 1, 0);
    }
    const int32_t dirtyFrom = info.Laid ? info.DirtyFrom : -1;
    request.FromRow = startRow;
    // Read before the sink is built, because its constructor moves info.Breaks away.
    request.FromChar = startRow == 0 ? 0 : info.Breaks[size_t(startRow - 1)];
    request.WrapWidth = wrap;
    TLayoutSink sink(info, startRow, dirtyFrom, length, wrap > 0);
    FPass.Run(request, sink);
    info.Breaks = std::move(sink.Breaks);
    info.Heights = std::move(sink.Heights);
    // A line keeps at least one height even if the pass reports no row; RowHeight reads the first
    // one unchecked.
    if (info.Heights.empty()) info.Heights.push_back(CharHeight());
    info.Width = sink.Width;
    info.ZeroHeight = info.Breaks.empty() && info.Heights[0] == 0;
    info.DirtyFrom = TLineInfo::kClean;
    info.Laid = true;
    CountHeights(info, +1);
    // Grows as lines are laid out and does not shrink when the longest line gets shorter; it
    // returns to 0 when the whole layout is thrown away.
    FLongestWidth = std::max(FLongestWidth, info.Width);
    SetRows(line, oldRows, info.ScreenRows());
}

// Lines are laid out on demand, and this is where it happens, so code that needs real rows goes
// through here. The reference points into FInfos, or to the shared FOutside, and must not be kept
// across a change of the text.
const TLineInfo& TMemoLayout::LineLayout(int32_t line) {
    if (line < 0 || line >= int32_t(FInfos.size())) {
        FOutside.Heights.assign(1, CharHeight());
        return FOutside;
    }
    const int32_t base = CharHeight();
    if (FBaseHeight == 0) FBaseHeight = base; // nothing was measured before
    // InvalidateLayout takes rows off the odd count by comparing them with the old base height, so
    // FBaseHeight changes after the call.
    if (base != FBaseHeight) {
        // A new base font: every row is measured again.
        InvalidateLayout(true);
        FOddHeights = 0;
        FBaseHeight = base;
    }
    TLineInfo& info = FInfos[size_t(line)];
    // An entry from an older epoch is out of date from its first column. Marking it here spreads
    // the cost of invalidating a long text over the lines actually asked for.
    if (info.Epoch != FEpoch) {
        info.Epoch = FEpoch;
        info.DirtyFrom = 0;
    }
    if (info.Dirty()) LayOut(line, info);
    return info;
}

// Without all, lines are marked for a new layout but keep their breaks, so row counts and the tree
// stay usable until then. With all, the breaks and heights are dropped, the tree is rebuilt and
// the top is checked again.
void TMemoLayout::InvalidateLayout(bool all, int32_t fromLine, int32_t toLine) {
    const auto n = int32_t(FInfos.size());
    fromLine = std::max(fromLine, 0);
    toLine = std::min(toLine, n - 1);
    if (!all && fromLine == 0 && toLine == n - 1) {
        ++FEpoch; // every entry at once: a new lexer or new styles on a long text
        return;
    }
    for (int32_t l = fromLine; l <= toLine; ++l) {
        TLineInfo& info = FInfos[size_t(l)];
        info.DirtyFrom = 0;
        if (all && info.Laid) {
            // The heights have to be taken off the counter while they still exist.
            CountHeights(info, -1);
            info.Breaks.clear();
            info.Heights.clear();
            info.Laid = false;
            info.ZeroHeight = false;
        }
    }
    if (all) {
        FTreeValid = false;
        // The longest width can be forgotten only together with all lines; after a partial call
        // the widest line may be one that was kept.
        if (fromLine == 0 && toLine == n - 1) FLongestWidth = 0;
        FixTop();
        if (OnScrollBarsChanged) OnScrollBarsChanged();
    }
}

void TMemoLayout::LinesChanged(int32_t pos, int32_t count, int32_t lineChange) {
    // Inside a batch, changes are collected for EndBatch. Position -1 means the whole text and is
    // handled at once.
    if (FBatch > 0 && pos != -1) {
        FKept.push_back({pos, count, lineChange});
        return;
    }
    FollowChange(pos, count, lineChange);
    FixTop();
    if (OnScrollBarsChanged) OnScrollBarsChanged();
}

bool TMemoLayout::CanFollow(int32_t had, int32_t line, int32_t lineChange) {
    return line >= 0 && line < had && line + 1 - std::min(lineChange, 0) <= had;
}

// The position is looked up in the text as it is after the change, so the text must be updated
// before this call. Returns true when the existing entries could be kept.
bool TMemoLayout::FollowChange(int32_t pos, int32_t count, int32_t lineChange) {
    const TSyntMemoStrings& lines = FMemo.Lines();
    const int32_t n = lines.Count();
    const auto had = int32_t(FInfos.size());
    const TPoint p = pos >= 0 && n > 0 ? lines.OffsetToPos(pos) : TPoint{};
    // The entries follow the change when the line counts agree with it.
    if (pos != -1 && had + lineChange == n && CanFollow(had, p.Y, lineChange)) {
        Follow(p, count, lineChange);
        return true;
    }
    // The whole text (or a change the entries cannot follow): start afresh.
    StartAfresh();
    // A new text is shown from its beginning. Other changes keep the scroll position, which FixTop
    // then corrects where needed.
    if (pos == -1) {
        FTopLine = 0;
        FTopSubRow = 0;
        FScrollPosX = 0;
    }
    return false;
}

// Fresh entries for the lines a change adds, erasing those it takes away, both right after
// line p.Y; then the entry of that line marked changed from p.X on.
void TMemoLayout::Follow(TPoint p, int32_t count, int32_t lineChange) {
    const auto after = FInfos.begin() + p.Y + 1;
    if (lineChange > 0) {
        TLineInfo fresh;
        fresh.State = 2;
        FInfos.insert(after, size_t(lineChange), fresh);
    } else if (lineChange < 0) {
        // lineChange is negative, so subtracting it moves forward: -3 covers the three entries
        // after the line. Their odd heights are taken off before the entries are gone.
        for (auto it = after; it != after - lineChange; ++it) CountHeights(*it, -1);
        FInfos.erase(after, after - lineChange);
    }
    MarkChanged(FInfos[size_t(p.Y)], p.X, count, lineChange);
}

// The entry of a line changed from column x on (count characters added, or taken away when
// negative), lineChange lines added or taken away after it.
void TMemoLayout::MarkChanged(TLineInfo& info, int32_t x, int32_t count, int32_t lineChange) {
    // A line that is already new (2) stays new when it is edited.
    if (info.State == 0) info.State = 1;
    // With the number of lines unchanged, the number of breaks stays too, so the tree still holds;
    // LayOut corrects it through SetRows if the new layout has other rows.
    if (lineChange == 0) {
        // Breaks after the change move with the text, so that the re-layout can confirm
        // them; breaks inside deleted text collapse onto the change.
        for (int32_t& b : info.Breaks) b = ShiftOffset(b, x, count);
    } else {
        // The rest of the line moved to another line: its breaks are gone.
        const auto keep = size_t(std::upper_bound(info.Breaks.begin(), info.Breaks.end(), x) -
                                 info.Breaks.begin());
        // Breaks 20, 40, 60 and a split at 45 keep two breaks and with them three heights.
        info.Breaks.resize(keep);
        if (info.Heights.size() > keep + 1) info.Heights.resize(keep + 1);
        FTreeValid = false;
    }
    // Several changes may come before the next layout; the leftmost one decides where it has to
    // start.
    info.DirtyFrom = std::min(info.DirtyFrom, std::max(x, 0));
}

// The entries follow changes in line order in place, each entry moved at most twice. A
// forward pass keeps the entries that stay, closing the gaps of lines taken away, and counts
// the lines added after each kept entry (all of them alike, fresh and new, so a count stands
// for them); a backward pass then opens room for those lines.
void TMemoLayout::FollowBatch(const std::vector<TKeptChange>& kept,
                              const std::vector<TPoint>& places) {
    struct TAdded {
        size_t After; // index of the kept entry the added lines follow
        int32_t Count;
    };
    std::vector<TAdded> added;
    size_t w = 0, r = 0;  // entries kept so far; the first old entry not looked at
    int64_t pending = 0;  // lines added so far
    auto trailing = [&] { // lines added right after the last kept entry
        return !added.empty() && added.back().After + 1 == w ? added.back().Count : 0;
    };
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto line = int64_t(places[i].Y);
        // w + pending is the number of final lines covered so far, so this takes old entries until
        // the change's own line is among them.
        while (int64_t(w) + pending < line + 1) {
            if (w != r) FInfos[w] = std::move(FInfos[r]);
            ++w;
            ++r;
        }
        const int32_t lineChange = kept[i].LineChange;
        // The change's own line is the last kept entry, or one of the lines added after it,
        // which are fresh and new already.
        if (line == int64_t(w) - 1 + pending - trailing())
            MarkChanged(FInfos[w - 1], places[i].X, kept[i].Count, lineChange);
        if (lineChange != 0) FTreeValid = false;
        if (lineChange < 0) {
            // Lines taken away: first added ones after the line, then old entries.
            const int64_t after = int64_t(w) + pending - (line + 1);
            const auto fromAdded = int32_t(std::min<int64_t>(-lineChange, after));
            if (fromAdded > 0) {
                added.back().Count -= fromAdded;
                pending -= fromAdded;
            }
            // Moving r on without copying is what removes an old entry; its heights must leave the
            // counter here.
            for (int32_t k = fromAdded; k < -lineChange; ++k) CountHeights(FInfos[r++], -1);
        } else if (lineChange > 0) {
            // Lines added after the same kept entry share one record, which the test in trailing
            // relies on.
            if (added.empty() || added.back().After + 1 != w) added.push_back({w - 1, 0});
            added.back().Count += lineChange;
            pending += lineChange;
        }
    }
    while (r < FInfos.size()) {
        if (w != r) FInfos[w] = std::move(FInfos[r]);
        ++w;
        ++r;
    }
    const size_t n = w + size_t(pending);
    // Room is made first and then filled from the end, so no entry is overwritten before it has
    // been moved.
    if (n > FInfos.size()) FInfos.resize(n);
    size_t destEnd = n, srcEnd = w;
    TLineInfo fresh;
    fresh.State = 2;
    // Once destEnd meets srcEnd no gap is left to open and the entries before it are already in
    // place.
    for (auto a = added.rbegin(); a != added.rend() && destEnd != srcEnd; ++a) {
        std::move_backward(FInfos.begin() + std::ptrdiff_t(a->After + 1),
                           FInfos.begin() + std::ptrdiff_t(srcEnd),
                           FInfos.begin() + std::ptrdiff_t(destEnd));
        destEnd -= srcEnd - (a->After + 1);
        for (int32_t k = 0; k < a->Count; ++k) FInfos[--destEnd] = fresh;
        srcEnd = a->After + 1;
    }
    // When more lines went than came, the tail holds moved-out leftovers, which are cut off here.
    FInfos.resize(n);
}

void TMemoLayout::StartAfresh() {
    FInfos.assign(size_t(FMemo.Lines().Count()), TLineInfo{});
    FOddHeights = 0;
    FLongestWidth = 0;
    FTreeValid = false;
}

void TMemoLayout::EndBatch() {
    // Batches nest: only the outermost end applies the changes, and an end without an open batch
    // does nothing.
    if (FBatch == 0 || --FBatch > 0) return;
    const std::vector<TKeptChange> kept = std::move(FKept);
    FKept.clear();
    if (kept.empty()) return;
    // A batch's changes come from the lowest up, each holding in the final text up to its
    // place, so the final text tells each change's line. The entries follow them all when
    // each fits the entries as the changes before it left them, in line order, and the count
    // comes out right; otherwise they start afresh once.
    const TSyntMemoStrings& lines = FMemo.Lines();
    const int32_t n = lines.Count();
    std::vector<TPoint> places(kept.size());
    // had plays through the number of entries after each change, since a later change must fit
    // what the earlier ones leave.
    auto had = int32_t(FInfos.size());
    bool follow = true;
    for (size_t i = 0; i < kept.size() && follow; ++i) {
        places[i] = n > 0 ? lines.OffsetToPos(kept[i].Pos) : TPoint{};
        follow = CanFollow(had, places[i].Y, kept[i].LineChange) &&
                 (i == 0 || places[i].Y >= places[i - 1].Y);
        had += kept[i].LineChange;
    }
    if (follow && had == n)
        FollowBatch(kept, places);
    else
        StartAfresh();
    FixTop();
    if (OnScrollBarsChanged) OnScrollBarsChanged();
}

void TMemoLayout::CollapsedChanged(int32_t firstLineOfChange) {
    // Folding changes which lines count as rows, so the tree is rebuilt. The given line is laid
    // out again as well, because its cut and caption may have come or gone.
    FTreeValid = false;
    if (firstLineOfChange >= 0 && firstLineOfChange < int32_t(FInfos.size()))
        FInfos[size_t(firstLineOfChange)].DirtyFrom = 0;
    FixTop();
    if (OnScrollBarsChanged) OnScrollBarsChanged();
    Invalidate();
}

void TMemoLayout::ResetLineStates() {
    for (TLineInfo& info : FInfos) info.State = 0;
}

int32_t TMemoLayout::LineState(int32_t line) const {
    return line >= 0 && line < int32_t(FInfos.size()) ? FInfos[size_t(line)].State : 0;
}

int32_t TMemoLayout::RowHeight(int32_t line) {
    return LineLayout(line).Heights.front();
}

int32_t TMemoLayout::RowOfChar(int32_t line, int32_t x) {
    // A character standing on a break belongs to the row it starts: with breaks 20 and 40, column
    // 19 is in row 0 and column 20 in row 1.
    const std::vector<int32_t>& breaks = LineLayout(line).Breaks;
    return int32_t(std::upper_bound(breaks.begin(), breaks.end(), x) - breaks.begin());
}

// ---- screen rows ----

bool TMemoLayout::IsLineHidden(int32_t line) const {
    return FMemo.FCollapsed.IsHidden(line);
}

int32_t TMemoLayout::NextVisibleLine(int32_t line, bool forward) const {
    return FMemo.FCollapsed.NextVisibleLine(line, forward);
}

// Takes the row count as stored, without laying the line out; VisibleRowsOfLaid is the one that
// does.
int32_t TMemoLayout::VisibleRowsOf(int32_t line) {
    if (line < 0 || line >= int32_t(FInfos.size()) || IsLineHidden(line)) return 0;
    return FInfos[size_t(line)].ScreenRows();
}

// Rebuilds FTree, a Fenwick tree in which node i + 1 starts from the rows of line i. It is out of
// date when marked so, when the collapsed ranges have a new version or when the number of lines
// differs. Lines not laid out yet enter with their stored count.
void TMemoLayout::EnsureTree() {
    const TCollapsedRanges& collapsed = FMemo.FCollapsed;
    if (FTreeValid && FCollapsedVersion == collapsed.Version() && FTree.size() == FInfos.size() + 1)
        return;
    const size_t n = FInfos.size();
    FTree.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) FTree[i + 1] = FInfos[i].ScreenRows();
    // Lines inside collapsed ranges keep their place in the tree with 0 rows, so line numbers
    // still serve as indexes.
    if (collapsed.Count() > 0)
        for (const TRange& r : collapsed.Hidden())
            for (int32_t l = r.StartPos; l < r.EndPos && size_t(l) < n; ++l)
                FTree[size_t(l) + 1] = 0;
    // Linear Fenwick construction: each node passes its sum to its parent.
    for (size_t i = 1; i <= n; ++i) {
        // i & (~i + 1) is the lowest set bit: node 6 passes its sum on to 6 + 2 = 8. Going
        // upwards, a node is complete before it is passed on.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) FTree[parent] += FTree[i];
    }
    FTreeValid = true;
    FCollapsedVersion = collapsed.Version();
}

void TMemoLayout::SetRows(int32_t line, int32_t oldRows, int32_t newRows) {
    // An invalid tree needs no update, as its rebuild reads the new count, and a hidden line
    // stands in it with 0 whatever its layout.
    if (oldRows == newRows || !FTreeValid || IsLineHidden(line)) return;
    const size_t n = FTree.size() - 1;
    for (auto i = size_t(line) + 1; i <= n; i += i & (~i + 1)) FTree[i] += newRows - oldRows;
    if (OnScrollBarsChanged) OnScrollBarsChanged();
}

int32_t TMemoLayout::RowsBefore(int32_t line) {
    EnsureTree();
    int32_t sum = 0;
    for (auto i = size_t(std::clamp(line, 0, int32_t(FInfos.size()))); i > 0; i -= i & (~i + 1))
        sum += FTree[i];
    return sum;
}

int32_t TMemoLayout::TotalRows() {
    return RowsBefore(int32_t(FInfos.size()));
}

int32_t TMemoLayout::ScreenRowOf(int32_t line, int32_t subRow) {
    const int32_t rows = VisibleRowsOf(line);
    // A sub-row the line does not have counts as its first row.
    return RowsBefore(line) + (subRow > 0 && subRow < rows ? subRow : 0);
}

std::pair<int32_t, int32_t> TMemoLayout::LineOfScreenRow(int32_t row) {
    const auto n = int32_t(FInfos.size());
    if (n == 0) return {0, 0};
    EnsureTree();
    // Rows behind the end give the last visible line, rows before the start the first row.
    if (row >= TotalRows()) return {std::max(NextVisibleLine(n - 1, false), 0), 0};
    row = std::max(row, 0);
    // Fenwick descent: the last line whose preceding rows do not pass the row.
    size_t pos = 0;
    int32_t rest = row;
    size_t step = 1;
    while (step * 2 <= size_t(n)) step *= 2;
    for (; step > 0; step /= 2)
        if (pos + step <= size_t(n) && FTree[pos + step] <= rest) {
            pos += step;
            rest -= FTree[pos];
        }
    return {int32_t(pos), rest};
}

// Steps one row down, laying out the lines it meets, so the row counts are real ones. Lines of
// zero height are passed over. At the end it returns false and leaves line and sub as they were.
bool TMemoLayout::NextRow(int32_t& line, int32_t& sub) {
    const auto n = int32_t(FInfos.size());
    if (line >= 0 && line < n && sub + 1 < VisibleRowsOfLaid(line)) {
        ++sub;
        return true;
    }
    for (int32_t l = NextVisibleLine(line + 1, true); l < n; l = NextVisibleLine(l + 1, true))
        if (VisibleRowsOfLaid(l) > 0) {
            line = l;
            sub = 0;
            return true;
        }
    return false;
}

bool TMemoLayout::PrevRow(int32_t& line, int32_t& sub) {
    if (sub > 0) {
        --sub;
        return true;
    }
    for (int32_t l = NextVisibleLine(line - 1, false); l >= 0; l = NextVisibleLine(l - 1, false)) {
        const int32_t rows = VisibleRowsOfLaid(l);
        if (rows > 0) {
            line = l;
            // Coming from below, the step enters the line at its last row, which is known only
            // after laying it out.
            sub = rows - 1;
            return true;
        }
    }
    return false;
}

int32_t TMemoLayout::VisibleRowsOfLaid(int32_t line) {
    const TLineInfo& info = LineLayout(line);
    return info.ZeroHeight ? 0 : info.RowCount();
}

int32_t TMemoLayout::RowHeightAt(int32_t line, int32_t sub) {
    const TLineInfo& info = LineLayout(line);
    return sub >= 0 && size_t(sub) < info.Heights.size() ? info.Heights[size_t(sub)] : CharHeight();
}

// Counts the rows that fit completely from the top row on. Space left over is counted in rows of
// the character height: with 100 pixels, rows of 16 and two rows of text, 2 + 68 / 16 = 6.
int32_t TMemoLayout::VisibleRows() {
    const int32_t charHeight = CharHeight();
    int32_t count = 0;
    int32_t y = 0;
    if (!FInfos.empty()) {
        int32_t line = FTopLine, sub = FTopSubRow;
        for (;;) {
            const int32_t h = RowHeightAt(line, sub);
            if (y + h > FClientHeight) break;
            y += h;
            ++count;
            if (!NextRow(line, sub)) break;
        }
    }
    return count + (FClientHeight - y) / charHeight;
}

int32_t TMemoLayout::VisibleCols() const {
    return std::max((FClientWidth - TextAreaLeft()) / AveCharWidth(), 0);
}

// ---- scrolling ----

void TMemoLayout::FixTop() {
    const auto n = int32_t(FInfos.size());
    if (n == 0) {
        FTopLine = FTopSubRow = 0;
        return;
    }
    if (FTopLine >= n) {
        FTopLine = n - 1;
        FTopSubRow = 0;
    }
    if (IsLineHidden(FTopLine)) {
        // The nearest visible line above is preferred; if there is none, the first visible line of
        // the text is taken.
        FTopLine = NextVisibleLine(FTopLine, false);
        if (FTopLine < 0) FTopLine = std::min(NextVisibleLine(0, true), n - 1);
        FTopSubRow = 0;
    }
    if (FTopSubRow >= FInfos[size_t(FTopLine)].RowCount()) FTopSubRow = 0;
}

int32_t TMemoLayout::TopRow() {
    return ScreenRowOf(FTopLine, FTopSubRow);
}

int32_t TMemoLayout::MaxTopRow() {
    const int32_t total = TotalRows();
    if (total == 0) return 0;
    if (FMemo.HasOption(soScrollLastLine)) return total - 1;
    // Walk up from the last row while the rows fit into the window.
    auto [line, sub] = LineOfScreenRow(total - 1);
    sub = VisibleRowsOfLaid(line) - 1;
    int32_t top = TotalRows(); // laying out the last lines may have changed the count
    const int32_t last = top - 1;
    int32_t used = 0;
    // Ten rows of 16 pixels in a window of 50: three fit, so the highest top row is 7. If not even
    // the last row fits, top is still the total and the clamp brings it back to that row.
    do {
        const int32_t h = RowHeightAt(line, sub);
        if (used + h > FClientHeight) break;
        used += h;
        --top;
    } while (PrevRow(line, sub));
    return std::clamp(top, 0, std::max(last, 0));
}

void TMemoLayout::SetTopRow(int32_t row) {
    // MaxTopRow may lay out the last lines and so change row numbers; it has to run before the row
    // is turned into a line.
    row = std::max(std::min(row, MaxTopRow()), 0);
    const auto [line, sub] = LineOfScreenRow(row);
    if (line == FTopLine && sub == FTopSubRow) return;
    FTopLine = line;
    FTopSubRow = sub;
    FixTop();
    if (OnScrollBarsChanged) OnScrollBarsChanged();
    Invalidate();
}

void TMemoLayout::SetScrollPosX(int32_t columns) {
    // Lines wrapped at the window's edge leave nothing to scroll to sideways.
    if (FMemo.WordWrap() && !FMemo.HasOption(soBreakOnRightMargin)) columns = 0;
    columns = std::max(columns, 0);
    if (columns == FScrollPosX) return;
    FScrollPosX = columns;
    if (OnScrollBarsChanged) OnScrollBarsChanged();
    Invalidate();
}

int32_t TMemoLayout::HorzRange() const {
    if (FMemo.WordWrap() && FMemo.HasOption(soBreakOnRightMargin)) return FMemo.RightMargin;
    // The widest line laid out so far may reach further than the usual 800 columns.
    return std::max(800, CeilDiv(FLongestWidth, AveCharWidth()));
}

void TMemoLayout::ScrollCaretIntoView() {
    TPoint caret = FMemo.CaretPos();
    // A caret inside a collapsed range has no row of its own, so the range is opened before any
    // position is worked out.
    if (IsLineHidden(caret.Y)) FMemo.ExpandLine(caret.Y);
    if (!FMemo.WordWrap() || FMemo.HasOption(soBreakOnRightMargin)) {
        const int32_t px = PosToPixel(caret).X;
        const int32_t left = TextAreaLeft();
        const int32_t avg = AveCharWidth();
        // Rounding goes outwards so that the caret ends up inside: at 10 with the text area from
        // 36 and 8 pixel characters, FloorDiv(-26, 8) scrolls back 4 columns. On the right, px + 1
        // keeps the caret's own pixel column in the window.
        if (px < left)
            SetScrollPosX(FScrollPosX + FloorDiv(px - left, avg));
        else if (px + 1 > FClientWidth)
            SetScrollPosX(FScrollPosX + CeilDiv(px + 1 - FClientWidth, avg));
    }
    if (FInfos.empty() || IsLineHidden(caret.Y)) return;
    // Rows are walked as (line, sub-row) pairs: walking lays lines out, which may change
    // the row numbers of lines never laid out before.
    const int32_t caretSub = RowOfChar(caret.Y, caret.X);
    // A caret above the window makes its row the top row; the walk below goes downwards and would
    // not find it.
    if (caret.Y < FTopLine || (caret.Y == FTopLine && caretSub < FTopSubRow)) {
        SetTopRow(ScreenRowOf(caret.Y, caretSub));
        return;
    }
    // Pixels from the window's top to the caret row, walking no further than the window.
    int32_t line = FTopLine, sub = FTopSubRow, y = 0;
    bool reached = true;
    // The limit keeps a jump far down from laying out all the lines in between.
    while ((line != caret.Y || sub != caretSub) && y <= FClientHeight) {
        y += RowHeightAt(line, sub);
        if (!NextRow(line, sub)) break;
    }
    // The walk may also have stopped at the window's end or the text's end, so reaching the caret
    // row is checked separately.
    reached = line == caret.Y && sub == caretSub;
    const int32_t caretHeight = RowHeightAt(caret.Y, caretSub);
    if (reached && y + caretHeight <= FClientHeight) return;
    // The caret row becomes the lowest row that fits completely.
    int32_t topLine = caret.Y, topSub = caretSub, used = caretHeight;
    line = caret.Y;
    sub = caretSub;
    while (PrevRow(line, sub)) {
        const int32_t h = RowHeightAt(line, sub);
        if (used + h > FClientHeight) break;
        used += h;
        topLine = line;
        topSub = sub;
    }
    SetTopRow(ScreenRowOf(topLine, topSub));
}

// Returns false for numbers it does not handle. Row targets may lie outside the text, since
// SetTopRow limits them at both ends; SetScrollPosX limits columns at 0 alone.
bool TMemoLayout::ExecScrollCommand(int32_t command) {
    switch (command) {
    case 311:
        SetTopRow(TopRow() - 1);
        return true;
    case 312:
        SetTopRow(TopRow() + 1);
        return true;
    case 313:
        SetScrollPosX(FScrollPosX - 1);
        return true;
    case 314:
        SetScrollPosX(FScrollPosX + 1);
        return true;
    case 315:
        SetTopRow(TopRow() - VisibleRows());
        return true;
    case 316:
        SetTopRow(TopRow() + VisibleRows());
        return true;
    case 317:
        SetScrollPosX(FScrollPosX - VisibleCols());
        return true;
    case 318:
        SetScrollPosX(FScrollPosX + VisibleCols());
        return true;
    case 319:
        SetTopRow(0);
        return true;
    case 320: {
        const auto n = int32_t(FInfos.size());
        if (n == 0) {
            SetTopRow(0);
            return true;
        }
        const int32_t last = std::max(NextVisibleLine(n - 1, false), 0);
        // Asks for the last row itself as top row. SetTopRow keeps that with soScrollLastLine and
        // otherwise stops where the last rows fill the window.
        SetTopRow(ScreenRowOf(last, VisibleRowsOfLaid(last) - 1));
        return true;
    }
    case 321:
        SetScrollPosX(0);
        return true;
    case 322:
        SetScrollPosX(HorzRange());
        return true;
    default:
        return false;
    }
}

bool TMemoLayout::ScrollCommandEnabled(int32_t command) {
    switch (command) {
    case 311:
    case 315:
    case 319:
        return TopRow() > 0;
    case 312:
    case 316:
    case 320:
        return TopRow() < TotalRows() - 2;
    case 313:
    case 317:
    case 321:
        return FScrollPosX > 0;
    default:
        // Scrolling to the right stays enabled because SetScrollPosX has no upper limit.
        return true;
    }
}

void TMemoLayout::Wheel(int32_t delta) {
    // A turn in the other direction forgets what the last direction left over.
    if (FWheelRest != 0 && (FWheelRest > 0) != (delta > 0)) FWheelRest = 0;
    // 40 units move one row and the rest is kept: a turn of 100 gives 2 rows and leaves 20, and
    // another 20 completes the next row. A positive turn scrolls towards the start.
    FWheelRest += delta;
    const int32_t rows = FWheelRest / 40;
    FWheelRest -= rows * 40;
    if (rows != 0) SetTopRow(TopRow() - rows);
}

TScrollBarModel TMemoLayout::VertScrollBar() {
    TScrollBarModel bar;
    const TScrollStyle style = FMemo.ScrollBars;
    bar.Visible = style == ssVertical || style == ssBoth;
    const bool lastLine = FMemo.HasOption(soScrollLastLine);
    const int32_t visible = VisibleRows();
    const int64_t total = int64_t(TotalRows()) + (lastLine ? visible : 0);
    // Keeps the scaled range within 32767: 100000 rows give a scale of 4 and a range of 25000.
    // VertThumb multiplies by the same scale to get back to a row.
    bar.Scale = int32_t(std::max<int64_t>(1, (total + 32766) / 32767));
    bar.Max = std::max(int32_t(total / bar.Scale) - 1 - (lastLine ? 2 : 0), 0);
    bar.Page = visible / bar.Scale;
    bar.Position = TopRow() / bar.Scale;
    bar.Enabled = MaxTopRow() > 0;
    return bar;
}

TScrollBarModel TMemoLayout::HorzScrollBar() {
    TScrollBarModel bar;
    const TScrollStyle style = FMemo.ScrollBars;
    const bool margin = FMemo.HasOption(soBreakOnRightMargin);
    // With breaks at the right margin the bar is needed when that margin lies beyond the window,
    // or while the view is still scrolled sideways and has to be brought back.
    const bool shown = !FMemo.WordWrap() ||
                       (margin && (FScrollPosX > 0 || FClientWidth - TextAreaLeft() <
                                                          FMemo.RightMargin * AveCharWidth()));
    bar.Visible = (style == ssHorizontal || style == ssBoth) && shown;
    bar.Enabled = true;
    bar.Max = HorzRange();
    bar.Page = VisibleCols();
    bar.Position = FScrollPosX;
    return bar;
}

void TMemoLayout::VertThumb(int32_t position) {
    SetTopRow(VertScrollBar().Scale * position);
}

// ---- pixels ----

int32_t TMemoLayout::LineTop(int32_t line) {
    const auto n = int32_t(FInfos.size());
    if (n == 0) return 0;
    // Positions below the text go on in steps of the character height.
    if (line >= n) return LineBottom(n - 1) + (line - n) * CharHeight();
    line = std::max(line, 0);
    // With equal heights the tree gives the answer directly; lines above the window come out
    // negative.
    if (UniformHeights()) return (ScreenRowOf(line, 0) - TopRow()) * CharHeight();
    // Rows of differing heights: add up the visible lines between, as laid out so far
    // (lines never laid out count as one row of the character height).
    auto height = [this](int32_t l) {
        const TLineInfo& info = FInfos[size_t(l)];
        if (!info.Laid) return CharHeight();
        if (info.ZeroHeight) return 0;
        int32_t sum = 0;
        for (const int32_t h : info.Heights) sum += h;
        return sum;
    };
    int32_t y = 0;
    const TLineInfo& top = LineLayout(FTopLine);
    // Sub-rows of the top line that are scrolled out lie above pixel 0, so the sum starts below
    // zero by their heights.
    for (int32_t r = 0; r < FTopSubRow && size_t(r) < top.Heights.size(); ++r)
        y -= top.Heights[size_t(r)];
    if (line >= FTopLine) {
        for (int32_t l = FTopLine; l < line; l = NextVisibleLine(l + 1, true)) y += height(l);
    } else {
        for (int32_t l = NextVisibleLine(FTopLine - 1, false); l >= line;
             l = NextVisibleLine(l - 1, false))
            y -= height(l);
    }
    return y;
}

int32_t TMemoLayout::LineBottom(int32_t line) {
    // Laying the line out comes before LineTop, which may read its row count.
    const TLineInfo& info = LineLayout(line);
    int32_t sum = 0;
    if (!info.ZeroHeight)
        for (const int32_t h : info.Heights) sum += h;
    return LineTop(line) + sum;
}

TPoint TMemoLayout::PosToPixel(TPoint pos) {
    const TSyntMemoStrings& lines = FMemo.Lines();
    const int32_t spaceWidth = FMetrics->SpaceWidth(FPass.BaseStyle().Font);
    // Outside the text there is no line to measure, so columns count as spaces.
    if (pos.Y < 0 || pos.Y >= lines.Count())
        return {LineLeft() + std::max(pos.X, 0) * spaceWidth, LineTop(pos.Y)};
    const TLineInfo& info = LineLayout(pos.Y);
    const int32_t row = RowOfChar(pos.Y, pos.X);
    int32_t y = LineTop(pos.Y);
    for (int32_t r = 0; r < row; ++r) y += info.Heights[size_t(r)];
    TLinePassRequest request = PassRequest(pos.Y);
    const int32_t length = request.CutAt >= 0 ? request.CutAt : lines.LineLength(pos.Y);
    request.FromRow = row;
    // The pass starts at the row holding the position rather than at the line's start. It gets the
    // stored breaks in place of a wrap width, so its rows end where the layout ended them.
    request.FromChar = row == 0 ? 0 : info.Breaks[size_t(row - 1)];
    request.Breaks = info.Breaks;
    TCharToPixelSink sink(*FMetrics, std::max(pos.X, 0), length, spaceWidth);
    FPass.Run(request, sink);
    return {LineLeft() + sink.X, y};
}

TPoint TMemoLayout::PixelToPos(int32_t x, int32_t y) {
    const TSyntMemoStrings& lines = FMemo.Lines();
    const int32_t n = lines.Count();
    if (n == 0 || FInfos.empty()) return {0, 0};
    const TPoint textEnd{lines.LineLength(n - 1), n - 1};
    int32_t line = FTopLine, sub = FTopSubRow;
    if (UniformHeights()) {
        // Floor division puts y = -1 into the row above the window, which matters when dragging
        // beyond its upper edge.
        const int32_t row = TopRow() + FloorDiv(y, CharHeight());
        if (row >= TotalRows()) return textEnd;
        // Laying out the line found may change its row count: look again until it holds.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::tie(line, sub) = LineOfScreenRow(row);
            const int32_t before = FInfos[size_t(line)].ScreenRows();
            LineLayout(line);
            if (FInfos[size_t(line)].ScreenRows() == before) break;
        }
        // Laying out lines may have reduced the total, so the row is tested again.
        if (row >= TotalRows()) return textEnd;
    } else {
        int32_t top = 0;
        // With differing heights the rows are walked from the top of the window, downwards for y
        // >= 0 and upwards otherwise, until one contains y.
        if (y >= 0) {
            for (;;) {
                const int32_t h = RowHeightAt(line, sub);
                if (y < top + h) break;
                top += h;
                if (!NextRow(line, sub)) return textEnd;
            }
        } else {
            while (y < top && PrevRow(line, sub)) top -= RowHeightAt(line, sub);
        }
    }
    const TLineInfo& info = LineLayout(line);
    // The new layout of the line may have fewer rows than when the sub-row was found.
    sub = std::min(sub, info.RowCount() - 1);
    TLinePassRequest request = PassRequest(line);
    const int32_t length = request.CutAt >= 0 ? request.CutAt : lines.LineLength(line);
    request.FromRow = sub;
    request.FromChar = sub == 0 ? 0 : info.Breaks[size_t(sub - 1)];
    request.Breaks = info.Breaks;
    THitSink sink(*FMetrics, x - LineLeft(), length, FMetrics->SpaceWidth(FPass.BaseStyle().Font));
    FPass.Run(request, sink);
    int32_t pos = sink.Pos;
    // On a wrapped row the position after its last character would be the next row.
    if (sink.Inside && sub + 1 < info.RowCount()) pos = std::min(pos, info.Breaks[size_t(sub)] - 1);
    return {std::max(pos, 0), line};
}

TPoint TMemoLayout::ValidCaretPoint(TPoint pos, bool forward) {
    const TSyntMemoStrings& lines = FMemo.Lines();
    const int32_t n = lines.Count();
    if (n == 0) return {std::max(pos.X, 0), 0};
    // A hidden line is left in the direction of movement. When no visible line lies that way, the
    // other direction is tried.
    int32_t y = NextVisibleLine(pos.Y, forward);
    y = std::clamp(y, 0, n - 1);
    if (IsLineHidden(y)) y = NextVisibleLine(y, !forward);
    y = std::clamp(y, 0, n - 1);
    int32_t x = pos.X;
    const TLinePassRequest request = PassRequest(y);
    if (request.CutAt >= 0 && x > request.CutAt) {
        const TCollapsedRange& r = FMemo.FCollapsed.Items(FMemo.FCollapsed.IndexAtLine(y));
        if (forward && r.Line + r.LineCount < n) return {0, r.Line + r.LineCount};
        return {request.CutAt, y};
    }
    // The line's start and end are valid places in any case, and the pass over the line is saved
    // when no style hides text.
    if (x > 0 && x < lines.LineLength(y) && FMemo.HasHiddenStyles()) {
        THiddenSink sink;
        FPass.Run(request, sink);
        for (const auto& [from, to] : sink.Spans)
            if (x >= from && x < to) {
                // Spans are half open: in [3, 9) a caret at 5 goes to 9 forward and to 3 backward,
                // while 9 itself is already outside.
                x = forward ? to : from;
                break;
            }
    }
    return {x, y};
}

// ---- repainting ----

void TMemoLayout::Invalidate() {
    // Requests are counted even when no handler is set.
    ++FPaintRequests;
    if (OnInvalidate) OnInvalidate();
}

} // namespace kalvet
