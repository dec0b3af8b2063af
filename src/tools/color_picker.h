// The colour picker's behaviour without its window: the last mouse position, the tracking
// flag, sampling the frozen screen image, the info panel's texts and placement, and the
// insertion of the picked colour. The window feeds it its mouse events and shows its texts.
#pragma once

#include "editor/model/memo.h"
#include "platform/graphics.h"

#include <cstdint>
#include <string>

namespace kalvet {

// The image the picker shows (the screen as it was), in the window's pixels.
class IPickerImage {
public:
    virtual ~IPickerImage() = default;
    // The colour shown at (x, y) as 0x00BBGGRR; black outside the image.
    [[nodiscard]] virtual TColor PixelAt(int32_t x, int32_t y) const = 0;
};

class TColorPicker {
public:
    // The info panel: its size and distance from the window's right and bottom edges.
    static constexpr int32_t PanelWidth = 155;
    static constexpr int32_t PanelHeight = 68;
    static constexpr int32_t PanelMargin = 30;

    TColorPicker() = default;
    TColorPicker(const TColorPicker&) = delete;
    TColorPicker& operator=(const TColorPicker&) = delete;

    // The image sampled from now on (nullptr: none; sampling then gives black). The picker
    // keeps the pointer; the window owns the image.
    void SetImage(const IPickerImage* image) { FImage = image; }

    // FormResize: the panel's top-left corner for a window of the given size.
    [[nodiscard]] static TPoint PanelPosition(int32_t windowWidth, int32_t windowHeight);

    // FormMouseMove: remembers the position; samples there while a button is held.
    void MouseMove(int32_t x, int32_t y);
    // FormMouseDown (any button): starts tracking and samples at the last remembered position
    // (that of the latest move, not of the click).
    void MouseDown();
    // FormMouseUp: stops tracking; the panel keeps the last colour.
    void MouseUp() { FTracking = false; }

    // PrzycWstaw1Click: inserts the colour's "#RRGGBB" into the editor (replacing its
    // selection); the window closes afterwards.
    void Insert(TCustomSyntaxMemo& memo) const;

    int32_t LastMouseX = 0;
    int32_t LastMouseY = 0;
    [[nodiscard]] bool Tracking() const { return FTracking; }
    // The swatch's colour and the panel's captions.
    [[nodiscard]] TColor Color() const { return FColor; }
    [[nodiscard]] const std::string& RedText() const { return FRedText; }     // RC
    [[nodiscard]] const std::string& GreenText() const { return FGreenText; } // GC
    [[nodiscard]] const std::string& BlueText() const { return FBlueText; }   // BC
    [[nodiscard]] const std::string& HtmlText() const { return FHtmlText; }   // HTML

private:
    void Sample();

    const IPickerImage* FImage = nullptr;
    bool FTracking = false;
    TColor FColor = clBlack;
    std::string FRedText = "R:000";
    std::string FGreenText = "G:000";
    std::string FBlueText = "B:000";
    std::string FHtmlText = "HTML: #000000";
};

} // namespace kalvet
