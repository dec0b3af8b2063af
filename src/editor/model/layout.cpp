// The headless cell layout: every character one fixed cell, tabs expanded by the editor's
// tab list, wrapped lines broken every VisibleCols visual columns.
#include "editor/model/layout.h"

#include "editor/model/memo.h"

#include <algorithm>

namespace kalvet {

namespace {

// Floor division, also for negative pixel coordinates.
int32_t FloorDiv(int32_t a, int32_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

void TCellLayout::SetWindowSize(int32_t cols, int32_t rows) {
    FCols = std::max(cols, 0);
    FRows = std::max(rows, 0);
    LimitScroll();
}

void TCellLayout::SetTopLine(int32_t line) {
    const int32_t count = FMemo.Lines().Count();
    int32_t last = count - 1;
    if (!FMemo.HasOption(soScrollLastLine)) {
        if (!FMemo.WordWrap()) {
            last = count - FRows;
        } else {
            // The highest top line that still fills the window down to the last row.
            for (int32_t rows = RowCount(last); last > 0; --last) {
                rows += RowCount(last - 1);
                if (rows > FRows) break;
            }
        }
    }
    line = std::clamp(line, 0, std::max(last, 0));
    if (line == FTopLine) return;
    FTopLine = line;
    Invalidate();
}

void TCellLayout::SetScrollPosX(int32_t columns) {
    columns = FMemo.WordWrap() ? 0 : std::max(columns, 0);
    if (columns == FScrollPosX) return;
    FScrollPosX = columns;
    Invalidate();
}

void TCellLayout::ScrollCaretIntoView() {
    const TPoint caret = FMemo.CaretPos();
    if (caret.Y < FTopLine) {
        SetTopLine(caret.Y);
    } else if (!FMemo.WordWrap()) {
        if (caret.Y > FTopLine + FRows - 1) SetTopLine(caret.Y - std::max(FRows, 1) + 1);
    } else {
        // Lower the top line until the caret's screen row is inside the window.
        const std::vector<int32_t> breaks = RowBreaks(caret.Y);
        const auto subRow =
            int32_t(std::upper_bound(breaks.begin(), breaks.end(), caret.X) - breaks.begin());
        int32_t row = ScreenRowOfLine(caret.Y) + subRow;
        while (row > std::max(FRows, 1) - 1 && FTopLine < caret.Y) {
            const int32_t top = FTopLine;
            SetTopLine(top + 1);
            if (FTopLine == top) break; // held by the scrolling limit
            row -= RowCount(top);
        }
    }
    if (FMemo.WordWrap()) return;
    const int32_t col = FMemo.CaretToVisual(caret);
    if (col < FScrollPosX)
        SetScrollPosX(col);
    else if (col > FScrollPosX + FCols - 1)
        SetScrollPosX(col - std::max(FCols, 1) + 1);
}

std::vector<int32_t> TCellLayout::RowBreaks(int32_t line) {
    std::vector<int32_t> breaks;
    const TSyntMemoStrings& lines = FMemo.Lines();
    if (!FMemo.WordWrap() || FCols <= 0 || line < 0 || line >= lines.Count()) return breaks;
    const std::string_view text = lines.Line(line);
    const int32_t len = lines.LineLength(line);
    const TTabList& tabs = FMemo.TabList();
    int32_t col = 0;
    int32_t rowStartCol = 0;
    for (int32_t i = 0; i < len; ++i) {
        const int32_t end = text[i] == '\t' ? tabs.NextTabStop(col) : col + 1;
        // Every row keeps at least one character, even a tab wider than the window.
        if (end - rowStartCol > FCols && col > rowStartCol) {
            breaks.push_back(i);
            rowStartCol = col;
        }
        col = end;
    }
    return breaks;
}

int32_t TCellLayout::RowCount(int32_t line) {
    return int32_t(RowBreaks(line).size()) + 1;
}

int32_t TCellLayout::ScreenRowOfLine(int32_t line) {
    if (!FMemo.WordWrap()) return line - FTopLine;
    int32_t row = 0;
    for (int32_t l = FTopLine; l < line; ++l) row += RowCount(l);
    for (int32_t l = line; l < FTopLine; ++l) row -= RowCount(l);
    return row;
}

TPoint TCellLayout::PosToPixel(TPoint pos) {
    const std::vector<int32_t> breaks = RowBreaks(pos.Y);
    const auto subRow =
        int32_t(std::upper_bound(breaks.begin(), breaks.end(), pos.X) - breaks.begin());
    const int32_t rowStart = subRow == 0 ? 0 : breaks[size_t(subRow - 1)];
    const int32_t col = FMemo.CaretToVisual(pos) - FMemo.CaretToVisual({rowStart, pos.Y});
    return {(col - FScrollPosX) * CellWidth, (ScreenRowOfLine(pos.Y) + subRow) * CellHeight};
}

TPoint TCellLayout::PixelToPos(int32_t x, int32_t y) {
    const TSyntMemoStrings& lines = FMemo.Lines();
    const int32_t count = lines.Count();
    if (count == 0) return {0, 0};
    int32_t row = FloorDiv(y, CellHeight);
    int32_t line = std::min(FTopLine, count - 1);
    if (row >= 0) {
        while (row >= RowCount(line)) {
            row -= RowCount(line);
            if (++line >= count) return {lines.LineLength(count - 1), count - 1};
        }
    } else {
        while (row < 0 && line > 0) row += RowCount(--line);
        row = std::max(row, 0);
    }

    const std::vector<int32_t> breaks = RowBreaks(line);
    const int32_t len = lines.LineLength(line);
    const int32_t rowStart = row == 0 ? 0 : breaks[size_t(row - 1)];
    const bool lastRow = row == int32_t(breaks.size());
    const int32_t rowEnd = lastRow ? len : breaks[size_t(row)];
    // Pixels measured from the left edge of the row's first character.
    const int32_t base = FMemo.CaretToVisual({rowStart, line});
    const int32_t px = x + FScrollPosX * CellWidth;
    const std::string_view text = lines.Line(line);
    const TTabList& tabs = FMemo.TabList();
    int32_t col = base;
    for (int32_t i = rowStart; i < rowEnd; ++i) {
        const int32_t end = text[i] == '\t' ? tabs.NextTabStop(col) : col + 1;
        const int32_t left = (col - base) * CellWidth, right = (end - base) * CellWidth;
        if (px < right) {
            const int32_t after = 2 * px >= left + right ? i + 1 : i;
            // On a wrapped row the position after its last character would be the next row.
            return {lastRow ? after : std::min(after, rowEnd - 1), line};
        }
        col = end;
    }
    if (!lastRow) return {rowEnd - 1, line};
    return {len + std::max(FloorDiv(px - (col - base) * CellWidth, CellWidth), 0), line};
}

} // namespace kalvet
