// The per-line pass: one walk over the style segments of a text line that serves layout
// (row breaks, row heights, width), hit testing (pixel to character, character to pixel) and
// drawing, each as a sink that receives the segments. One walk means that what is measured,
// what is hit and what is drawn always agree.
//
// Segment model. A line's characters (cut at a collapsed range's start when its caption is
// shown) are split into segments; a segment ends
//   - at a style boundary (the next position where the style entries may change),
//   - at a selection boundary and at a search-mark boundary,
//   - before and after every tab (a tab is a segment of its own),
//   - at a row break and at the line's (cut) end.
// Every segment carries its characters [Start, End) as indexes in the line, its row within the
// line, its x in pixels from the line's left edge x0 (each row starts again at 0), its width,
// and its resolved style (font, colours, vertical alignment, hidden) together with the style
// entries covering it, for borders. Widths: the text width in the segment's font; a tab is the
// width of a space times its expansion to the next tab stop (columns counted from the line's
// start over all characters); a hidden segment has width 0 and is measured as such by every
// sink. After the text, a shown caption comes as one more segment (Caption set, Start = End =
// the cut column) on the last row.
//
// Fonts and the hidden flag come from the base (editor font, lexer default style) and the
// pass-0 entries (range styles, token styles, entries of OnGetStyleEntry), so a line's layout
// does not depend on the caret or the selection. The current-line style, dynamic highlights,
// search marks and the selection then contribute colours only.
//
// Rows: with a wrap width the pass finds the row breaks itself (layout); otherwise it follows
// the breaks it is given (hit testing, drawing). A pass may start at any row start, given that
// row's index and first character; it then walks from there.
#pragma once

#include "platform/graphics.h"
#include "platform/text_metrics.h"
#include "syntax/analysis.h"
#include "syntax/lexer_model.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

class TCustomSyntaxMemo;

// The style a segment is drawn and measured in.
struct TSegmentStyle {
    TFontData Font;
    TColor BgColor = clNone;
    TVertAlignment VertAlignment = TVertAlignment::vaCenter;
    bool Hidden = false;
    bool Selected = false;
    // Applies one style: background, then font parts by its format type, then text colour.
    // With fontToo false only the colours change (styles that must not change metrics).
    void Apply(const TSyntaxFormat* style, bool fontToo);
};

struct TLineSegment {
    int32_t Start = 0, End = 0; // character indexes in the line, End exclusive
    int32_t Row = 0;            // row within the line
    int32_t X = 0, Width = 0;   // pixels from the row's left edge (x0)
    bool Tab = false;
    bool Caption = false;
    std::string_view Text; // the segment's characters, or the caption
    const TSegmentStyle* Style = nullptr;
    std::span<const TStyleEntry> Entries; // style entries covering the segment
};

// Receives the segments of a pass. Returning false from a call ends the pass.
class ILineSink {
public:
    virtual ~ILineSink() = default;
    virtual bool Segment(const TLineSegment& segment) = 0;
    // The row ends; the next row (if any) starts at character nextStart. height is the
    // largest text height of the row's visible segments, the character height for an empty
    // line, 0 for a row of hidden characters only. width is the x reached.
    virtual bool RowEnd(int32_t row, int32_t nextStart, int32_t width, int32_t height) = 0;
};

// Styles the pass applies beside the analysis: each may be nullptr (not applied).
struct TLinePassStyles {
    const TSyntaxFormat* Selection = nullptr;
    const TSyntaxFormat* SearchMark = nullptr;
    const TSyntaxFormat* CurrentLine = nullptr;
    const TSyntaxFormat* CollapseMark = nullptr;
    bool ShowSelection = true;
    // Style sources asked (see CollectStyles); painting on another canvas asks fewer.
    uint32_t SourceMask = 255;
};

struct TLinePassRequest {
    int32_t Line = 0;
    int32_t FromChar = 0; // first character: 0 or a row start
    int32_t FromRow = 0;  // the row that starts at FromChar
    // Layout: break rows at this many pixels from x0 (0 or less: no wrapping by width).
    int32_t WrapWidth = 0;
    // Other passes: the stored breaks (character indexes where rows 1, 2, ... start).
    std::span<const int32_t> Breaks;
    // Characters from CutAt on are not shown (a collapsed caption); -1: the whole line.
    int32_t CutAt = -1;
    std::string_view Caption; // shown after the cut when CutAt >= 0
    bool CaptionShown = true; // false: the text is only cut (a part of a line is printed)
};

// The pass over one line of one editor, measured with the given metrics.
class TLinePass {
public:
    TLinePass(TCustomSyntaxMemo& memo, ITextMetrics& metrics);
    void SetMetrics(ITextMetrics& metrics) { FMetrics = &metrics; }
    TLinePass(const TLinePass&) = delete;
    TLinePass& operator=(const TLinePass&) = delete;

    void SetStyles(const TLinePassStyles& styles) { FStyles = styles; }
    [[nodiscard]] const TLinePassStyles& Styles() const { return FStyles; }
    // The base style of every character: editor font and colour, lexer default style.
    [[nodiscard]] TSegmentStyle BaseStyle() const;
    void Run(const TLinePassRequest& request, ILineSink& sink);

    // Where a row may be broken, searching [from, to) of text whose row starts at rowStart,
    // x pixels already used of the row, wrapWidth available. Returns the break (the first
    // character of the next row), or to when everything up to to fits. passedBlank tells and
    // keeps whether a blank was passed on this row.
    [[nodiscard]] int32_t FindBreak(std::string_view text, int32_t from, int32_t to,
                                    int32_t rowStart, int32_t x, int32_t wrapWidth, int32_t column,
                                    const TFontData& font, bool& passedBlank);

private:
    // Collects the entries at an offset and resolves the style; returns the next boundary.
    int32_t ResolveStyle(int32_t line, int32_t offset, int32_t lineStart, TSegmentStyle& style);
    [[nodiscard]] int32_t TabWidth(int32_t column, const TFontData& font);

    TCustomSyntaxMemo& FMemo;
    ITextMetrics* FMetrics;
    TLinePassStyles FStyles;
    std::vector<TStyleEntry> FEntries;  // reused between segments: no allocation per segment
    std::array<int32_t, 256> FWidths{}; // character widths of FWidthsFont, for FindBreak
    TFontData FWidthsFont;
    bool FWidthsValid = false;
};

} // namespace kalvet
