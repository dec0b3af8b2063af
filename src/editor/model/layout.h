// How the editor model reaches its screen: visible rows and columns, scrolling, screen rows
// of wrapped lines and pixel conversions. The window implements it with real font metrics;
// TCellLayout is a headless layout of fixed character cells for tests and the command line.
#pragma once

#include "text/line_store.h"

#include <cstdint>
#include <vector>

namespace kalvet {

class TCustomSyntaxMemo;

class IMemoLayout {
public:
    virtual ~IMemoLayout() = default;
    [[nodiscard]] virtual int32_t VisibleRows() const = 0;
    [[nodiscard]] virtual int32_t VisibleCols() const = 0;
    [[nodiscard]] virtual int32_t TopLine() const = 0;
    // Makes the line the top screen row, limited as scrolling limits it.
    virtual void SetTopLine(int32_t line) = 0;
    [[nodiscard]] virtual int32_t ScrollPosX() const = 0;
    virtual void SetScrollPosX(int32_t columns) = 0;
    // Re-applies the scrolling limits (after soScrollLastLine or the text changed).
    virtual void LimitScroll() = 0;
    virtual void ScrollCaretIntoView() = 0;
    // Character indexes at which the second, third ... screen row of a line begins.
    [[nodiscard]] virtual std::vector<int32_t> RowBreaks(int32_t line) = 0;
    // Height in pixels of the first screen row of a line.
    [[nodiscard]] virtual int32_t RowHeight(int32_t line) = 0;
    // Client pixels of a caret position (top-left of its cell) and back.
    [[nodiscard]] virtual TPoint PosToPixel(TPoint pos) = 0;
    [[nodiscard]] virtual TPoint PixelToPos(int32_t x, int32_t y) = 0;
    // The nearest caret position that is not hidden, searching forwards or backwards.
    [[nodiscard]] virtual TPoint ValidCaretPoint(TPoint pos, bool forward) = 0;
    // Layout of every line is stale (tab stops, word wrap, fonts or options changed).
    virtual void InvalidateLayout() = 0;
    virtual void Invalidate() = 0;
};

// Every character one cell of CellWidth x CellHeight pixels, tabs expanded by the editor's
// tab list, the text area starting at pixel 0. With word wrap a line breaks every
// VisibleCols visual columns. No line is ever hidden.
class TCellLayout final : public IMemoLayout {
public:
    static constexpr int32_t CellWidth = 8;
    static constexpr int32_t CellHeight = 16;

    explicit TCellLayout(TCustomSyntaxMemo& memo) : FMemo(memo) {}
    void SetWindowSize(int32_t cols, int32_t rows);

    [[nodiscard]] int32_t VisibleRows() const override { return FRows; }
    [[nodiscard]] int32_t VisibleCols() const override { return FCols; }
    [[nodiscard]] int32_t TopLine() const override { return FTopLine; }
    void SetTopLine(int32_t line) override;
    [[nodiscard]] int32_t ScrollPosX() const override { return FScrollPosX; }
    void SetScrollPosX(int32_t columns) override;
    void LimitScroll() override { SetTopLine(FTopLine); }
    void ScrollCaretIntoView() override;
    [[nodiscard]] std::vector<int32_t> RowBreaks(int32_t line) override;
    [[nodiscard]] int32_t RowHeight(int32_t) override { return CellHeight; }
    [[nodiscard]] TPoint PosToPixel(TPoint pos) override;
    [[nodiscard]] TPoint PixelToPos(int32_t x, int32_t y) override;
    [[nodiscard]] TPoint ValidCaretPoint(TPoint pos, bool) override { return pos; }
    void InvalidateLayout() override {}
    void Invalidate() override { ++FPaintRequests; }
    [[nodiscard]] int32_t PaintRequests() const { return FPaintRequests; }

private:
    // Screen rows of a line and the screen row at which it starts (lines above TopLine
    // give negative rows).
    [[nodiscard]] int32_t RowCount(int32_t line);
    [[nodiscard]] int32_t ScreenRowOfLine(int32_t line);

    TCustomSyntaxMemo& FMemo;
    int32_t FCols = 80;
    int32_t FRows = 25;
    int32_t FTopLine = 0;
    int32_t FScrollPosX = 0;
    int32_t FPaintRequests = 0;
};

} // namespace kalvet
