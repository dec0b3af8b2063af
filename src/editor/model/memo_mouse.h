// Mouse handling of the editor as a state machine fed with client pixels: clicks, selection by
// dragging in the three modes, double clicks, dragging the selection to move or copy it, the
// auto-scroll tick and the mouse cursor. The window only forwards events and runs the timer.
#pragma once

#include "editor/model/memo.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace kalvet {

enum class TMouseCursor : uint8_t { crIBeam, crArrow, crDrag, crHSplit, crHand };

// What the window must do after a button press.
enum class TMouseDownAction : uint8_t {
    None,
    Gutter, // the press is in the gutter: the gutter's click handling takes it
    Popup,  // show the editor's context menu at the point
};

class TMemoMouse {
public:
    explicit TMemoMouse(TCustomSyntaxMemo& memo) : FMemo(memo) {}
    TMemoMouse(const TMemoMouse&) = delete;
    TMemoMouse& operator=(const TMemoMouse&) = delete;

    TMouseDownAction MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y,
                               bool doubleClick);
    void MouseMove(TShiftState shift, int32_t x, int32_t y);
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    // Every 100 ms while AutoScrolling(): outside the text rectangle the caret follows the
    // mouse, which scrolls the text.
    void AutoScrollTick();
    [[nodiscard]] bool AutoScrolling() const { return FAutoScroll; }
    // The selection drag was taken out of the window (a system drag): forget it.
    void CancelDrag();

    [[nodiscard]] TMouseCursor CursorAt(TShiftState shift, int32_t x, int32_t y) const;

    // A double or Ctrl click on a collapsed caption: toggles the range; true when it did.
    std::function<bool(int32_t x, int32_t y)> OnCaptionClick;
    // Whether a point lies on a collapsed caption (hand cursor).
    std::function<bool(int32_t x, int32_t y)> IsOnCaption;
    // Lets the owner choose the selection mode of a mouse selection.
    std::function<void(TShiftState, TSyntSelectionMode&)> OnGetMouseSelMode;

private:
    // The text rectangle of the drag-selection rules: from the text-area left to the client
    // width minus the text-area left, over the full client height.
    [[nodiscard]] bool InTextRect(int32_t x, int32_t y) const;
    [[nodiscard]] TPoint PosAt(int32_t x, int32_t y) const;
    void StopSelecting();

    TCustomSyntaxMemo& FMemo;
    int32_t FLastX = 0;
    int32_t FLastY = 0;
    bool FAutoScroll = false;
};

} // namespace kalvet
