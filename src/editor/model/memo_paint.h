// Painting the editor onto a canvas: every visible line through the per-line pass with a
// drawing sink, the separator lines, the gutter, the focus frame and the right margin.
#pragma once

#include "editor/model/gutter_paint.h"
#include "editor/model/line_pass.h"
#include "editor/model/paint_styles.h"
#include "platform/graphics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kalvet {

class TCustomSyntaxMemo;

// Switches of the printing service while it draws through the editor's pass.
enum TSyntMemoPrintOption : uint8_t {
    mpWordWrap,
    mpLineHighlight,
    mpBlockHighlight,
    mpBackColor,
    mpLineNumbers,
    mpHideCollapsed
};
using TSyntMemoPrintOptions = uint8_t;

// Where a paint goes: the editor's own window (focused or not) or another canvas.
struct TPaintTarget {
    bool OwnWindow = true;
    bool Focused = true;
    TSyntMemoPrintOptions PrintOptions = 0;
    [[nodiscard]] bool Has(TSyntMemoPrintOption o) const { return (PrintOptions >> o) & 1; }
};

// Style sources of a paint: 2 analysis ranges, 4 tokens, 8 dynamic highlights, 0x10 user
// ranges, 0x20 OnGetStyleEntry, 0x40 search marks. 255 or 247 on the editor's window (with or
// without dynamic highlighting), 55 or 52 on another canvas (with or without mpBlockHighlight).
[[nodiscard]] uint32_t StyleSourceMask(const TCustomSyntaxMemo& memo, const TPaintTarget& target);

// The colours a segment is drawn in: the seven steps of combination over the measured style.
struct TLineColors {
    TLineHighlightAttr Attr[2];
    bool CaretLine = false;
};

// A mouse press left of the text area at client pixel (x, y): the fold button of a line
// toggles its range, any other press goes to GutterClick. True when something took it.
// measure measures the "+" of buttons without pictures.
bool GutterMouseDown(TCustomSyntaxMemo& memo, TCanvas& measure, int32_t x, int32_t y,
                     TMouseButton button, TShiftState shift);

// What the mouse resting in the gutter shows: over the button of a collapsed line that line's
// hidden text (Collapsed), else the hint of the object under the mouse (Text, may be empty).
struct TGutterHint {
    bool Collapsed = false;
    int32_t Line = -1;
    std::string Text;
};
[[nodiscard]] TGutterHint GutterHintAt(TCustomSyntaxMemo& memo, TCanvas& measure, int32_t x,
                                       int32_t y);

// A line placed on a surface other than the editor's window (a printed page): the pass and
// metrics that measured it, its request with the stored row breaks, every row of the line
// (spanning the text area) and the x of the rows' left edge.
struct TLinePlacement {
    TLinePass* Pass = nullptr;
    ITextMetrics* Metrics = nullptr;
    TLinePassRequest Request;
    std::vector<TRect> Rows;
    int32_t X0 = 0;
    bool Wrap = false; // rows broken by wrapping: the text is not cut at the clip's right
};

class TMemoPainter {
public:
    explicit TMemoPainter(TCustomSyntaxMemo& memo) : FMemo(memo) {}
    TMemoPainter(const TMemoPainter&) = delete;
    TMemoPainter& operator=(const TMemoPainter&) = delete;

    // Paints the part of the client area inside clip (nothing while updates are open).
    void Paint(TCanvas& canvas, const TRect& clip, const TPaintTarget& target = {});
    // Paints one text line with its rows from top, clipped to clip (text only).
    void PaintLine(TCanvas& canvas, int32_t line, int32_t top, const TRect& clip,
                   const TPaintTarget& target);
    // Paints the text of one placed line, clipped to clip, with its separator lines.
    void PaintPlacedLine(TCanvas& canvas, int32_t line, const TLinePlacement& placement,
                         const TRect& clip, const TPaintTarget& target);

private:
    // The text part shared by both; returns the left edge of the text clip.
    int32_t PaintText(TCanvas& canvas, int32_t line, const TLinePlacement& placement,
                      const TRect& clip, const TPaintTarget& target);

    TCustomSyntaxMemo& FMemo;
    TGutterObjectList FObjects;
};

} // namespace kalvet
