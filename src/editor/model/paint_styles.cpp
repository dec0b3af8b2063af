// Default styles and the shapes of staples and markers.
#include "editor/model/paint_styles.h"

namespace kalvet {

// Sets up the four built-in styles, for selection, search marks, the current line and collapsed
// text, and draws the staple and marker shapes with plain canvas calls.
TDefaultStyles::TDefaultStyles() {
    TSyntaxFormat& sel = FStyles.Add();
    sel.SetDisplayName("SelectioMark");
    sel.SetFormatType(TFormatType::ftColor);
    sel.Font().SetColor(clHighlightText);
    sel.SetBgColor(clHighlight);

    TSyntaxFormat& search = FStyles.Add();
    search.SetDisplayName("SearchMark");
    search.SetFormatType(TFormatType::ftColor);
    search.Font().SetColor(clWhite);
    search.SetBgColor(clBlack);

    TSyntaxFormat& current = FStyles.Add();
    current.SetDisplayName("CurrentLine");
    current.SetFormatType(TFormatType::ftBackGround);
    current.SetBgColor(clNone);

    TSyntaxFormat& collapse = FStyles.Add();
    collapse.SetDisplayName("CollapseMark");
    collapse.SetFormatType(TFormatType::ftColor);
    collapse.Font().SetColor(clSilver);
    for (int side = 0; side < 4; ++side) {
        collapse.SetBorderTypes(side, TBorderLineType::blSolid);
        collapse.SetBorderColors(side, clSilver);
    }
}

// Draws with the pen the caller has set. The bottom tick lies one pixel above bottom: from 0 to 16
// the ticks are at 0 and 15, each running 10 pixels to the right.
void DrawStaple(TCanvas& canvas, int32_t x, int32_t top, int32_t bottom, bool topTick,
                bool bottomTick) {
    canvas.MoveTo(x, top);
    canvas.LineTo(x, bottom);
    if (topTick) {
        canvas.MoveTo(x, top);
        canvas.LineTo(x + 10, top);
    }
    if (bottomTick) {
        canvas.MoveTo(x, bottom - 1);
        canvas.LineTo(x + 10, bottom - 1);
    }
}

void DrawMarkerMark(TCanvas& canvas, int32_t x, int32_t bottom) {
    canvas.SetPen(clBlack, 1, TPenStyle::psSolid);
    canvas.SetBrush(clRed);
    // A triangle pointing up, centred on x: for x = 10 and bottom = 20 its corners are (10, 16),
    // (7, 20) and (13, 20).
    canvas.Polygon({{x, bottom - 4}, {x - 3, bottom}, {x + 3, bottom}});
}

} // namespace kalvet
