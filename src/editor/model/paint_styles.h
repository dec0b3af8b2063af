// Drawing settings of the editor that the painter combines with the analysis's styles: the
// default styles, hidden-character symbols, line highlight attributes, and the shapes of
// block staples and markers.
#pragma once

#include "platform/graphics.h"
#include "settings/font.h"
#include "syntax/lexer_model.h"

#include <cstdint>

namespace kalvet {

// The editor's own styles of selection, search marks, the current line and collapsed
// captions; a lexer may replace the first three by name.
class TDefaultStyles {
public:
    TDefaultStyles();
    TDefaultStyles(const TDefaultStyles&) = delete;
    TDefaultStyles& operator=(const TDefaultStyles&) = delete;
    [[nodiscard]] TSyntaxFormat& SelectioMark() const { return FStyles.Items(0); }
    [[nodiscard]] TSyntaxFormat& SearchMark() const { return FStyles.Items(1); }
    [[nodiscard]] TSyntaxFormat& CurrentLine() const { return FStyles.Items(2); }
    [[nodiscard]] TSyntaxFormat& CollapseMark() const { return FStyles.Items(3); }

private:
    TSyntCollectionOf<TSyntaxFormat> FStyles{TSyntCollection::TKind::Styles, nullptr};
};

// Symbols drawn for spaces, tabs and line ends when Visible; code-page characters.
struct TNonPrinted {
    bool Visible = false;
    TColor Color = clSilver;
    bool UseFont = false;
    TFontData Font;
    char SpaceChar = char(183);
    char TabChar = char(155);
    char LineBreakChar = char(182);
};

// Display case of the text (the stored text keeps its case).
enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

// Whole-line colours (clNone: unchanged); with Selected they are applied swapped inside the
// selection.
struct TLineHighlightAttr {
    TColor BgColor = clNone;
    TColor FrColor = clNone;
    bool Selected = false;
};

// A block staple: a vertical line over [top, bottom) at x with 10-pixel ticks to the right
// at the top (the block's first line) and at the bottom (its last line), in the current pen.
void DrawStaple(TCanvas& canvas, int32_t x, int32_t top, int32_t bottom, bool topTick,
                bool bottomTick);
// A marker: a small red triangle outlined in black whose apex is 4 pixels above bottom at x.
void DrawMarkerMark(TCanvas& canvas, int32_t x, int32_t bottom);

} // namespace kalvet
