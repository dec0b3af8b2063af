// Layout, painting and hit testing of gutter lines.
#include "editor/model/gutter_paint.h"

#include "editor/model/memo.h"

#include <algorithm>

namespace kalvet {

// The raw pointer in FItems and the returned reference both stay valid after the move into
// FTemporary: moving a unique_ptr does not move the object it owns. They last until Clear.
TCustomGutterObject& TGutterObjectList::AddTemporary(std::unique_ptr<TCustomGutterObject> object) {
    TCustomGutterObject& ref = *object;
    FTemporary.push_back(std::move(object));
    FItems.push_back(&ref);
    return ref;
}

// The pointers go before the objects some of them refer to, so FItems is not left with dangling
// entries.
void TGutterObjectList::Clear() {
    FItems.clear();
    FTemporary.clear();
}

// Sums the widths of the bands to the left. With widths 10, 20 and 30, band 1 gives {10, 30}. The
// result is not cut at gutter.Width, whereas PaintGutterBands does cut there.
std::pair<int32_t, int32_t> BandBounds(const TGutter& gutter, int32_t band) {
    if (band < 0 || band >= int32_t(gutter.Bands.size())) return {0, gutter.Width};
    int32_t left = 0;
    for (int32_t i = 0; i < band; ++i) left += gutter.Bands[size_t(i)].Width;
    return {left, left + gutter.Bands[size_t(band)].Width};
}

TRect ExpandButtonRect(TCustomSyntaxMemo& memo, TCanvas& canvas, int32_t top, int32_t bottom) {
    const TGutter& g = memo.Gutter();
    int32_t w, h;
    if (g.ExpandButtons && g.ExpandButtons->Count() > 0) {
        w = g.ExpandButtons->Width();
        h = g.ExpandButtons->Height();
    } else {
        // Measuring replaces the canvas font, so a caller that writes text afterwards has to set
        // its own font again.
        canvas.SetFont(memo.Font().Data());
        w = canvas.TextWidth("+");
        h = canvas.TextHeight("+");
    }
    const auto [left, right] = BandBounds(g, g.ExpBtnBand);
    (void)left;
    // One pixel stays free at the right edge of the band. With the band ending at 40, a 12 x 11
    // button and rows 0 to 16, the button starts at x = 27, y = 2.
    const int32_t x = right - w - 1, y = (top + bottom - h) / 2;
    return {x, y, x + w, y + h};
}

namespace {

// An object's own image list goes before the gutter's. The result is null when neither is set, so
// callers test it.
const TImageList* ImagesOf(TCustomSyntaxMemo& memo, const TCustomGutterObject& o) {
    return o.ImageList ? o.ImageList : memo.Gutter().Images;
}

bool UsablePicture(const TImageList* images, const TCustomGutterObject& o) {
    return images && o.ImageIndex >= 0 && o.ImageIndex < images->Count();
}

} // namespace

void LayoutGutterLine(TCustomSyntaxMemo& memo, int32_t line, int32_t top, int32_t bottom,
                      TGutterObjectList& list) {
    // The order of gathering matters later: pictures are painted in list order, so a later one
    // covers an earlier one, while clicks and hints take the first match. The handler runs last
    // and finds the gutter's objects and the bookmarks already in the list.
    list.Clear();
    for (const auto& o : memo.Gutter().Objects)
        if (o->CheckLine(line)) list.Add(*o);
    for (const auto& b : memo.Bookmarks())
        if (b->Line == line) list.Add(*b);
    if (memo.OnGetGutterImage) memo.OnGetGutterImage(memo, line, list);

    for (size_t k = 0; k < list.Count(); ++k) {
        TCustomGutterObject& o = list[k];
        const TImageList* images = ImagesOf(memo, o);
        if (!UsablePicture(images, o)) {
            // An empty ImageRect marks an object without a picture; painting, clicks and hints
            // skip it. The rectangle is stored in the object itself, and one object may serve many
            // lines, so it describes the line laid out last.
            o.ImageRect = {};
            continue;
        }
        const auto [l, r] = BandBounds(memo.Gutter(), o.Band);
        (void)r;
        int32_t x = l + o.Margin;
        if (o.Margin == -1) {
            // Automatic places: later objects of the band stand left of this one.
            x = l + 1;
            // Two automatic objects with 12 pixel pictures in a band starting at 0: the first gets
            // x = 1 + 13 = 14, the second x = 1. Objects with a fixed margin or in another band
            // take no room here.
            for (size_t j = k + 1; j < list.Count(); ++j) {
                const TCustomGutterObject& later = list[j];
                if (later.Band != o.Band || later.Margin != -1) continue;
                if (const TImageList* li = ImagesOf(memo, later)) x += li->Width() + 1;
            }
        }
        const int32_t y = (top + bottom - images->Height()) / 2;
        o.ImageRect = {x, y, x + images->Width(), y + images->Height()};
    }
}

void PaintGutterBands(TCustomSyntaxMemo& memo, TCanvas& canvas, int32_t line, int32_t top,
                      int32_t bottom, uint8_t lineState) {
    const TGutter& g = memo.Gutter();
    const TLineStateDisplay& states = memo.LineStateDisplay();
    int32_t x = 0;
    // Bands reaching past the gutter's width are cut there, and those starting beyond it are not
    // painted.
    for (size_t i = 0; i < g.Bands.size() && x < g.Width; ++i) {
        const TGutterBand& band = g.Bands[i];
        if (band.Width <= 0) continue;
        const int32_t right = std::min(x + band.Width, g.Width);
        TColor fill = band.Color == clNone ? g.Color : band.Color;
        // A state colour of clNone leaves the band's own colour in place. The area below the text
        // has no line state, hence the test for -1.
        if (int32_t(i) == states.Band && line != -1) {
            if (lineState == 1 && states.ModifiedColor != clNone) fill = states.ModifiedColor;
            if (lineState == 2 && states.NewColor != clNone) fill = states.NewColor;
        }
        canvas.SetBrush(fill);
        canvas.FillRect({x, top, right, bottom});
        if (band.LeftBound != clNone) {
            canvas.SetPen(band.LeftBound, 1, TPenStyle::psSolid);
            canvas.MoveTo(x, top);
            canvas.LineTo(x, bottom);
        }
        if (band.RightBound != clNone) {
            canvas.SetPen(band.RightBound, 1, TPenStyle::psSolid);
            // The right edge is exclusive, so the last column of the band is right - 1.
            canvas.MoveTo(right - 1, top);
            canvas.LineTo(right - 1, bottom);
        }
        x += band.Width;
    }
    // Bands narrower than the gutter leave a strip on the right, which would otherwise keep its
    // old pixels.
    if (x < g.Width) {
        canvas.SetBrush(g.Color);
        canvas.FillRect({x, top, g.Width, bottom});
    }
}

std::string GutterNumber(TCustomSyntaxMemo& memo, const TGutterLine& gl,
                         const TGutterObjectList& list, TColor* color) {
    TLineNumbers& numbers = memo.LineNumbers();
    if (!numbers.Visible) return {};
    // A State of 0 or more means the line has a fold button. *color is written on this path alone,
    // so the caller presets it with the normal colour.
    if (gl.State >= 0 || !list.Empty()) {
        if (numbers.UnderColor == clNone) return {};
        if (color) *color = numbers.UnderColor;
    }
    std::string text = numbers.LineNumberText(gl.Line);
    if (memo.OnGetLineNumberStr) memo.OnGetLineNumberStr(numbers, gl.Line, text);
    return text;
}

void PaintGutterLine(TCustomSyntaxMemo& memo, TCanvas& canvas, const TGutterLine& gl,
                     const TGutterObjectList& list) {
    const TGutter& g = memo.Gutter();
    // The bands fill the whole background and must come first; number, pictures and fold marks are
    // then drawn over them in that order.
    PaintGutterBands(memo, canvas, gl.Line, gl.Top, gl.Bottom, gl.LineState);

    const TLineNumbers& numbers = memo.LineNumbers();
    // A local font, so that GutterNumber can change the colour for this line without touching the
    // settings.
    TFontData font = numbers.Font.Data();
    const std::string text = GutterNumber(memo, gl, list, &font.Color);
    if (!text.empty()) {
        canvas.SetFont(font);
        const auto [l, r] = BandBounds(g, numbers.Band);
        const int32_t w = canvas.TextWidth(text), h = canvas.TextHeight(text);
        int32_t x = l + numbers.Margin;
        // The margin counts from the edge the number is aligned to; a centred number ignores it.
        if (numbers.Alignment == taRightJustify) x = r - numbers.Margin - w;
        if (numbers.Alignment == taCenter) x = (l + r - w) / 2;
        int32_t y = (gl.Top + gl.Bottom - h) / 2;
        if (numbers.VertAlignment == TVertAlignment::vaTop) y = gl.Top;
        if (numbers.VertAlignment == TVertAlignment::vaBottom) y = gl.Bottom - h;
        canvas.SetBrush(clNone);
        canvas.TextOut(x, y, text);
    }

    for (size_t k = 0; k < list.Count(); ++k) {
        const TCustomGutterObject& o = list[k];
        const TImageList* images = ImagesOf(memo, o);
        if (images && !o.ImageRect.Empty())
            canvas.Draw(*images, o.ImageIndex, o.ImageRect.Left, o.ImageRect.Top);
    }

    // State -3 has no fold mark. -2 gets the vertical line, -1 adds the corner that ends a range,
    // and 0 and 1 get a button on top of the line.
    if (gl.State >= -2) {
        const TRect button = ExpandButtonRect(memo, canvas, gl.Top, gl.Bottom);
        if (g.ShowCollapseLine) {
            const int32_t x = (button.Left + button.Right) / 2;
            int32_t start = gl.Top;
            // Nothing joins from above on the first line or after a line outside all ranges, so
            // the fold line starts at the button's middle.
            if (gl.State >= 0 && (gl.Line == 0 || gl.PrevState == -3))
                start = (gl.Top + gl.Bottom) / 2;
            canvas.SetPen(g.CollapsePenColor, g.CollapsePenWidth, TPenStyle::psSolid);
            canvas.MoveTo(x, start);
            canvas.LineTo(x, gl.Bottom);
            if (gl.State == -1) {
                // The corner is raised by the pen width to stay inside the line's rows: bottom 32
                // and width 1 give y = 31.
                const int32_t y = gl.Bottom - g.CollapsePenWidth;
                canvas.MoveTo(x, y);
                canvas.LineTo(button.Right, y);
            }
        }
        if (gl.State >= 0) {
            // Both pictures are required, since a collapsed range draws picture 1. With fewer, a
            // sign is written in the editor font, which is set again because the number may have
            // left another font on the canvas.
            if (g.ExpandButtons && g.ExpandButtons->Count() >= 2) {
                canvas.Draw(*g.ExpandButtons, gl.State == 1 ? 1 : 0, button.Left, button.Top);
            } else {
                canvas.SetFont(memo.Font().Data());
                canvas.SetBrush(clNone);
                canvas.TextOut(button.Left, button.Top, gl.State == 1 ? "+" : "-");
            }
        }
    }
}

// Fills the two pixel columns right of the gutter: the line itself at Width + 1 and a gap in the
// editor's colour at Width. TMemoLayout::TextAreaLeft reserves the same two pixels.
void PaintGutterSeparator(TCustomSyntaxMemo& memo, TCanvas& canvas, int32_t clientHeight) {
    const TGutter& g = memo.Gutter();
    if (!g.Visible || !g.ShowSeparator) return;
    canvas.SetPen(g.SeparatorColor, 1, TPenStyle::psSolid);
    canvas.MoveTo(g.Width + 1, 0);
    canvas.LineTo(g.Width + 1, clientHeight);
    canvas.SetPen(memo.Color, 1, TPenStyle::psSolid);
    canvas.MoveTo(g.Width, 0);
    canvas.LineTo(g.Width, clientHeight);
}

bool GutterClick(TCustomSyntaxMemo& memo, const TGutterLine& gl, TMouseButton button,
                 TShiftState shift, int32_t x, int32_t y) {
    TGutterObjectList list;
    // The line is laid out again because the rectangles in shared objects may belong to another
    // line by now.
    LayoutGutterLine(memo, gl.Line, gl.Top, gl.Bottom, list);
    for (size_t k = 0; k < list.Count(); ++k) {
        TCustomGutterObject& o = list[k];
        if (o.ImageRect.Empty() || !o.ImageRect.Contains(x, y)) continue;
        // An object without OnClick, or a press of another button, does not end the search: an
        // object underneath may still take the click, and after that the editor's handler.
        if (button == mbLeft && o.OnClick) {
            o.OnClick(o, gl.Line, shift);
            return true;
        }
    }
    if (!memo.OnGutterClick) return false;
    memo.OnGutterClick(memo, gl.Line, button, shift, TPoint{x, y});
    return true;
}

// An object without a hint does not hide the hint of one below it. The text is returned by value
// because temporary objects end with the local list.
std::string GutterObjectHint(TCustomSyntaxMemo& memo, const TGutterLine& gl, int32_t x, int32_t y) {
    TGutterObjectList list;
    LayoutGutterLine(memo, gl.Line, gl.Top, gl.Bottom, list);
    for (size_t k = 0; k < list.Count(); ++k) {
        const TCustomGutterObject& o = list[k];
        if (!o.ImageRect.Empty() && o.ImageRect.Contains(x, y) && !o.Hint.empty()) return o.Hint;
    }
    return {};
}

} // namespace kalvet
