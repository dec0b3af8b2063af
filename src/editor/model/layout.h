// The editor's layout, headless: per-line layout entries (row breaks of word wrap, row
// heights), screen rows over the visible lines, scrolling with its limits, caret visibility,
// pixel conversions, the scroll-bar model and wheel input. Text is measured through
// ITextMetrics (fixed cells by default; the window sets real font metrics) by the per-line
// pass, so the window only reports its size and forwards events.
#pragma once

#include "editor/model/line_pass.h"
#include "platform/text_metrics.h"
#include "text/line_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kalvet {

class TCustomSyntaxMemo;

// Layout of one text line.
struct TLineInfo {
    // Character indexes at which rows 1, 2, ... begin, and the heights of all rows; empty
    // Breaks: one row.
    std::vector<int32_t> Breaks;
    std::vector<int32_t> Heights;
    int32_t Width = 0; // pixel extent reached by the last layout
    // Characters from this index on changed since the last layout; kClean when laid out.
    int32_t DirtyFrom = 0;
    uint32_t Epoch = 0;      // the layout's epoch when laid out: older entries are dirty
    uint8_t State = 0;       // 0 unchanged, 1 modified, 2 new
    bool ZeroHeight = false; // one row of height 0 (all characters hidden): no screen row
    bool Laid = false;       // laid out at least once

    static constexpr int32_t kClean = INT32_MAX;
    [[nodiscard]] bool Dirty() const { return DirtyFrom != kClean; }
    [[nodiscard]] int32_t RowCount() const { return int32_t(Breaks.size()) + 1; }
    // Screen rows the line takes when visible: lines never laid out count as one row.
    [[nodiscard]] int32_t ScreenRows() const { return !Laid ? 1 : ZeroHeight ? 0 : RowCount(); }
};

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// What a scroll bar shows: the window copies it to its bar. Positions in the bar's units
// (rows divided by Scale for the vertical bar, columns for the horizontal one).
struct TScrollBarModel {
    bool Visible = false;
    bool Enabled = false;
    int32_t Min = 0, Max = 0, Page = 0, Position = 0;
    int32_t Scale = 1;
    friend bool operator==(const TScrollBarModel&, const TScrollBarModel&) = default;
};

class TMemoLayout {
public:
    explicit TMemoLayout(TCustomSyntaxMemo& memo);
    TMemoLayout(const TMemoLayout&) = delete;
    TMemoLayout& operator=(const TMemoLayout&) = delete;

    // ---- measuring ----
    // nullptr: the built-in fixed cells.
    void SetMetrics(ITextMetrics* metrics);
    [[nodiscard]] ITextMetrics& Metrics() const { return *FMetrics; }
    [[nodiscard]] TFixedCellMetrics& FixedCells() { return FFixedCells; }
    [[nodiscard]] TLinePass& Pass() { return FPass; }
    // Of the lexer's default style font, else of the editor font.
    [[nodiscard]] int32_t AveCharWidth() const;
    [[nodiscard]] int32_t CharHeight() const;

    // ---- window ----
    void SetClientSize(int32_t width, int32_t height);
    [[nodiscard]] int32_t ClientWidth() const { return FClientWidth; }
    [[nodiscard]] int32_t ClientHeight() const { return FClientHeight; }
    // Left edge of the text area: TextMargin plus the visible gutter.
    [[nodiscard]] int32_t TextAreaLeft() const;
    // Pixel of the left edge of every line's first row (scrolled horizontally).
    [[nodiscard]] int32_t LineLeft() const;

    // ---- line layout ----
    // The up-to-date layout of a line (laid out when dirty); outside the text a shared entry
    // of one row of the character height.
    const TLineInfo& LineLayout(int32_t line);
    // Marks entries dirty; with all also drops their breaks and recounts the rows.
    void InvalidateLayout(bool all, int32_t fromLine = 0, int32_t toLine = INT32_MAX);
    void InvalidateLayout() { InvalidateLayout(true); }
    // The text changed (as the line store reports it; pos -1: the whole text).
    void LinesChanged(int32_t pos, int32_t count, int32_t lineChange);
    // A batch of the line store reports its edits one by one after its text holds all of
    // them. Between these calls the changes are kept and then applied at once: only those
    // after the last one the entries cannot follow need applying, as that one starts all
    // entries afresh (so a batch of many line changes costs one pass, not one each).
    void BeginBatch() { ++FBatch; }
    void EndBatch();
    [[nodiscard]] bool InBatch() const { return FBatch > 0; }
    // The collapsed ranges changed: hidden lines and row counts are recounted.
    void CollapsedChanged(int32_t firstLineOfChange = -1);
    void ResetLineStates();
    [[nodiscard]] int32_t LineState(int32_t line) const;
    [[nodiscard]] std::vector<int32_t> RowBreaks(int32_t line) { return LineLayout(line).Breaks; }
    // Height of the first row of a line.
    [[nodiscard]] int32_t RowHeight(int32_t line);
    // Row of a line holding a character: a position at a break belongs to the next row.
    [[nodiscard]] int32_t RowOfChar(int32_t line, int32_t x);
    // Number of line layouts done (tests check that edits lay out only what they touch).
    [[nodiscard]] int64_t LayoutCount() const { return FLayoutCount; }
    [[nodiscard]] int32_t LongestWidth() const { return FLongestWidth; }

    // ---- screen rows ----
    [[nodiscard]] bool IsLineHidden(int32_t line) const;
    [[nodiscard]] int32_t NextVisibleLine(int32_t line, bool forward) const;
    [[nodiscard]] int32_t TotalRows();
    [[nodiscard]] int32_t ScreenRowOf(int32_t line, int32_t subRow);
    // Line and sub-row of a screen row; beyond the end the last visible line, sub-row 0.
    [[nodiscard]] std::pair<int32_t, int32_t> LineOfScreenRow(int32_t row);
    [[nodiscard]] int32_t VisibleRows();
    [[nodiscard]] int32_t VisibleCols() const;

    // ---- scrolling ----
    [[nodiscard]] int32_t TopLine() const { return FTopLine; }
    [[nodiscard]] int32_t TopSubRow() const { return FTopSubRow; }
    [[nodiscard]] int32_t TopRow();
    // Without soScrollLastLine limited so that the last row cannot leave the bottom.
    void SetTopRow(int32_t row);
    void SetTopLine(int32_t line) { SetTopRow(ScreenRowOf(line, 0)); }
    [[nodiscard]] int32_t ScrollPosX() const { return FScrollPosX; }
    void SetScrollPosX(int32_t columns);
    // Re-applies the scrolling limits (after soScrollLastLine or the text changed).
    void LimitScroll() { SetTopRow(TopRow()); }
    // The highest top row the limits allow.
    [[nodiscard]] int32_t MaxTopRow();
    void ScrollCaretIntoView();
    // Commands 311-322; false for another command.
    bool ExecScrollCommand(int32_t command);
    [[nodiscard]] bool ScrollCommandEnabled(int32_t command);
    // A wheel move in the system's units (120 a notch); small deltas add up.
    void Wheel(int32_t delta);
    [[nodiscard]] TScrollBarModel VertScrollBar();
    [[nodiscard]] TScrollBarModel HorzScrollBar();
    void VertThumb(int32_t position);
    // Largest ScrollPosX of the horizontal bar.
    [[nodiscard]] int32_t HorzRange() const;

    // ---- pixels ----
    [[nodiscard]] int32_t LineTop(int32_t line);
    [[nodiscard]] int32_t LineBottom(int32_t line);
    [[nodiscard]] TPoint PosToPixel(TPoint pos);
    [[nodiscard]] TPoint PixelToPos(int32_t x, int32_t y);
    // The nearest caret position that is neither hidden nor on a collapsed caption.
    [[nodiscard]] TPoint ValidCaretPoint(TPoint pos, bool forward);

    // ---- repainting ----
    void Invalidate();
    [[nodiscard]] int32_t PaintRequests() const { return FPaintRequests; }
    std::function<void()> OnInvalidate;
    // The scroll bars may have changed.
    std::function<void()> OnScrollBarsChanged;

    // The pass request for the text of a line: its collapsed caption cut.
    [[nodiscard]] TLinePassRequest PassRequest(int32_t line);

private:
    void LayOut(int32_t line, TLineInfo& info);
    [[nodiscard]] int32_t WrapWidth() const;
    void SetRows(int32_t line, int32_t oldRows, int32_t newRows);
    void EnsureTree();
    [[nodiscard]] int32_t RowsBefore(int32_t line);
    // Screen rows of a line as counted in the tree, and after laying it out.
    [[nodiscard]] int32_t VisibleRowsOf(int32_t line);
    [[nodiscard]] int32_t VisibleRowsOfLaid(int32_t line);
    [[nodiscard]] bool UniformHeights() const { return FOddHeights == 0; }
    void CountHeights(const TLineInfo& info, int delta);
    // Steps to the next or previous screen row; false at the ends of the text.
    bool NextRow(int32_t& line, int32_t& sub);
    bool PrevRow(int32_t& line, int32_t& sub);
    [[nodiscard]] int32_t RowHeightAt(int32_t line, int32_t sub);
    void FixTop();
    // LinesChanged without the scrolling upkeep; false when the entries could not follow
    // and started afresh.
    bool FollowChange(int32_t pos, int32_t count, int32_t lineChange);
    // The entries follow a change that starts at p and adds lineChange lines.
    void Follow(TPoint p, int32_t count, int32_t lineChange);
    // One entry marked changed from column x on.
    void MarkChanged(TLineInfo& info, int32_t x, int32_t count, int32_t lineChange);
    // The entries follow a batch's changes, in line order, at the places given.
    struct TKeptChange {
        int32_t Pos, Count, LineChange;
    };
    void FollowBatch(const std::vector<TKeptChange>& kept, const std::vector<TPoint>& places);
    // All entries new and unlaid, as many as the lines.
    void StartAfresh();
    // Whether entries numbering had can follow a change on line that adds lineChange lines.
    [[nodiscard]] static bool CanFollow(int32_t had, int32_t line, int32_t lineChange);

    TCustomSyntaxMemo& FMemo;
    TFixedCellMetrics FFixedCells;
    ITextMetrics* FMetrics = &FFixedCells;
    TLinePass FPass;
    std::vector<TLineInfo> FInfos; // parallel to the lines
    TLineInfo FOutside;
    // Screen rows per line as a Fenwick tree (0 for hidden lines): prefix sums answer
    // ScreenRowOf and LineOfScreenRow without walking the lines.
    std::vector<int32_t> FTree;
    bool FTreeValid = false;
    // Bumped to mark every entry dirty at once (styles changed), keeping their rows.
    uint32_t FEpoch = 0;
    uint32_t FCollapsedVersion = 0;
    // Rows whose height differs from the character height; while none, rows map to pixels
    // by multiplication.
    int64_t FOddHeights = 0;
    int32_t FBaseHeight = 0;
    int32_t FLongestWidth = 0;
    int64_t FLayoutCount = 0;

    int32_t FClientWidth;
    int32_t FClientHeight;
    int32_t FTopLine = 0;
    int32_t FTopSubRow = 0;
    int32_t FScrollPosX = 0;
    int32_t FWheelRest = 0;
    int32_t FPaintRequests = 0;
    int32_t FBatch = 0;
    std::vector<TKeptChange> FKept; // changes heard inside a batch
};

} // namespace kalvet
