// The colour picker's state machine and panel texts.
#include "tools/color_picker.h"

#include "tools/html_commands.h"

namespace kalvet {

TPoint TColorPicker::PanelPosition(int32_t windowWidth, int32_t windowHeight) {
    return {windowWidth - PanelWidth - PanelMargin, windowHeight - PanelHeight - PanelMargin};
}

void TColorPicker::MouseMove(int32_t x, int32_t y) {
    LastMouseX = x;
    LastMouseY = y;
    if (FTracking) Sample();
}

void TColorPicker::MouseDown() {
    FTracking = true;
    Sample();
}

void TColorPicker::Sample() {
    // Only the 24 colour bits: a system-colour or "no colour" value would not be a pixel.
    FColor = FImage ? FImage->PixelAt(LastMouseX, LastMouseY) & 0xFFFFFF : clBlack;
    const auto component = [this](int shift) {
        return std::to_string((uint32_t(FColor) >> shift) & 0xFF);
    };
    FHtmlText = "HTML: " + HtmlColorText(FColor);
    FRedText = "R:" + component(0);
    FGreenText = "G:" + component(8);
    FBlueText = "B:" + component(16);
}

void TColorPicker::Insert(TCustomSyntaxMemo& memo) const {
    memo.InsertText(HtmlColorText(FColor));
}

} // namespace kalvet
