// The gutter of one line: the list of its objects, where their pictures go, painting of the
// bands, number, pictures and fold marks, and what a click or a resting mouse there means.
#pragma once

#include "editor/model/gutter.h"
#include "platform/graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kalvet {

class TCustomSyntaxMemo;

// The gutter objects of one line. Objects added with AddTemporary belong to the list and go
// with Clear; the others (gutter objects, bookmarks) are only referred to.
class TGutterObjectList {
public:
    TGutterObjectList() = default;
    TGutterObjectList(const TGutterObjectList&) = delete;
    TGutterObjectList& operator=(const TGutterObjectList&) = delete;

    void Add(TCustomGutterObject& object) { FItems.push_back(&object); }
    TCustomGutterObject& AddTemporary(std::unique_ptr<TCustomGutterObject> object);
    void Clear();
    [[nodiscard]] size_t Count() const { return FItems.size(); }
    [[nodiscard]] TCustomGutterObject& operator[](size_t i) const { return *FItems[i]; }
    [[nodiscard]] bool Empty() const { return FItems.empty(); }

private:
    std::vector<TCustomGutterObject*> FItems;
    std::vector<std::unique_ptr<TCustomGutterObject>> FTemporary;
};

// One gutter line as the painter sees it: the text line, its pixel rows [Top, Bottom), its
// fold state (CollapseState; -2 on the text's last line already taken as -1), the fold state
// of the line above, and its line state (0 unchanged, 1 modified, 2 new).
struct TGutterLine {
    int32_t Line = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;
    int32_t State = -3;
    int32_t PrevState = -3;
    uint8_t LineState = 0;
};

// Left and right pixel of a band; the whole gutter for -1 or an unknown band.
[[nodiscard]] std::pair<int32_t, int32_t> BandBounds(const TGutter& gutter, int32_t band);
// Where the fold button of a line with rows [top, bottom) lies. Without button pictures the
// button is the size of "+" in the editor font, measured on canvas.
[[nodiscard]] TRect ExpandButtonRect(TCustomSyntaxMemo& memo, TCanvas& canvas, int32_t top,
                                     int32_t bottom);
// Gathers the objects of a line into list and places their pictures (ImageRect).
void LayoutGutterLine(TCustomSyntaxMemo& memo, int32_t line, int32_t top, int32_t bottom,
                      TGutterObjectList& list);
// Background of the bands over [top, bottom); line -1 is the area below the text.
void PaintGutterBands(TCustomSyntaxMemo& memo, TCanvas& canvas, int32_t line, int32_t top,
                      int32_t bottom, uint8_t lineState);
// The number of a gutter line: empty when the line is not numbered, or when it has a fold
// button or objects and UnderColor is clNone (else *color becomes UnderColor).
[[nodiscard]] std::string GutterNumber(TCustomSyntaxMemo& memo, const TGutterLine& gl,
                                       const TGutterObjectList& list, TColor* color = nullptr);
// Bands, number, pictures, fold line and fold button of one line, with list laid out. The
// caller clips to the gutter.
void PaintGutterLine(TCustomSyntaxMemo& memo, TCanvas& canvas, const TGutterLine& gl,
                     const TGutterObjectList& list);
// The separator between gutter and text over the client height.
void PaintGutterSeparator(TCustomSyntaxMemo& memo, TCanvas& canvas, int32_t clientHeight);
// A press left of the text that did not hit a fold button: an object's OnClick (left button)
// or else the editor's OnGutterClick. True when a handler took it.
bool GutterClick(TCustomSyntaxMemo& memo, const TGutterLine& gl, TMouseButton button,
                 TShiftState shift, int32_t x, int32_t y);
// The hint of the first object of the line whose picture holds (x, y) and that has one.
[[nodiscard]] std::string GutterObjectHint(TCustomSyntaxMemo& memo, const TGutterLine& gl,
                                           int32_t x, int32_t y);

} // namespace kalvet
