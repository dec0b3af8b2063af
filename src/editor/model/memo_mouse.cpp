// Mouse state machine of the editor; see memo_mouse.h.
#include "editor/model/memo_mouse.h"

namespace kalvet {

void TMemoMouse::SetClientArea(int32_t textLeft, int32_t clientWidth, int32_t clientHeight) {
    FTextLeft = textLeft;
    FClientWidth = clientWidth;
    FClientHeight = clientHeight;
}

bool TMemoMouse::InTextRect(int32_t x, int32_t y) const {
    return x >= FTextLeft && x < FClientWidth - FTextLeft && y >= 0 && y < FClientHeight;
}

TPoint TMemoMouse::PosAt(int32_t x, int32_t y) const {
    return FMemo.Layout().PixelToPos(x, y);
}

void TMemoMouse::StopSelecting() {
    FMemo.MouseSelecting = false;
    FAutoScroll = false;
}

TMouseDownAction TMemoMouse::MouseDown(TMouseButton button, TMouseShift shift, int32_t x,
                                       int32_t y, bool doubleClick) {
    FLastX = x;
    FLastY = y;
    if (x < FTextLeft) return TMouseDownAction::Gutter;
    FMemo.IncSearchStop();
    const TPoint pos = PosAt(x, y);
    const bool left = button == TMouseButton::mbLeft;

    if (left && (doubleClick || shift.Ctrl) && OnCaptionClick && OnCaptionClick(x, y))
        return TMouseDownAction::None;

    if (!left) {
        if (!FMemo.IsInSelection(pos)) FMemo.SetCaretPos(pos);
        return button == TMouseButton::mbRight && FMemo.DefaultPopup ? TMouseDownAction::Popup
                                                                     : TMouseDownAction::None;
    }

    if (doubleClick) {
        StopSelecting();
        if (FMemo.HasOption(soDoubleClickLine)) {
            FMemo.SetCaretPos({0, pos.Y});
            // The line and its own break, whatever kind of break the text uses.
            const TSyntMemoStrings& lines = FMemo.Lines();
            const int32_t span = pos.Y < lines.Count() ? lines.LineSpan(pos.Y) : 0;
            FMemo.SetSelectionRaw(FMemo.CaretStrPos(), span);
        } else {
            FMemo.SetCaretPos(pos);
            FMemo.SelectWord();
        }
        return TMouseDownAction::None;
    }

    if (FMemo.HasOption(soDragText) && !FMemo.ReadOnly() && !shift.Shift &&
        FMemo.HasSelection() && FMemo.IsInSelection(pos)) {
        FMemo.DragPending = true;
        return TMouseDownAction::None;
    }
    if (!shift.Shift) {
        // The clicked point becomes the anchor: a move that does not extend sets it.
        FMemo.KeySelecting = false;
        FMemo.MouseSelecting = false;
        FMemo.SetCaretPos(pos);
    }
    TSyntSelectionMode mode = shift.Alt ? (shift.Ctrl ? msLine : msColumn) : msNone;
    if (OnGetMouseSelMode) OnGetMouseSelMode(shift, mode);
    FMemo.SetSelectionMode(mode);
    FMemo.ExecCommand(117, pos);
    FMemo.MouseSelecting = true;
    FAutoScroll = true;
    return TMouseDownAction::None;
}

void TMemoMouse::MouseMove(TMouseShift, int32_t x, int32_t y) {
    FLastX = x;
    FLastY = y;
    if (FMemo.MouseSelecting) {
        if (InTextRect(x, y)) FMemo.SetCaretPos(PosAt(x, y));
    } else if (FMemo.DragPending) {
        // The caret shows where the selection would be dropped; the selection stays.
        FMemo.SetCaretPos(PosAt(x, y));
    }
}

void TMemoMouse::AutoScrollTick() {
    if (!FAutoScroll || !FMemo.MouseSelecting) return;
    if (!InTextRect(FLastX, FLastY)) FMemo.SetCaretPos(PosAt(FLastX, FLastY));
}

void TMemoMouse::MouseUp(TMouseButton button, TMouseShift shift, int32_t x, int32_t y) {
    StopSelecting();
    if (button != TMouseButton::mbLeft || !FMemo.DragPending) return;
    FMemo.DragPending = false;
    const TPoint pos = PosAt(x, y);
    if (FMemo.IsInSelection(pos)) {
        FMemo.ClearSelection();
        FMemo.SetCaretPos(pos);
    } else {
        FMemo.MoveSelectionTo(pos, shift.Ctrl);
    }
}

void TMemoMouse::CancelDrag() {
    FMemo.DragPending = false;
    StopSelecting();
}

TMouseCursor TMemoMouse::CursorAt(TMouseShift, int32_t x, int32_t y) const {
    if (FMemo.DragPending)
        return FMemo.IsInSelection(PosAt(x, y)) ? TMouseCursor::crArrow : TMouseCursor::crDrag;
    if (x < FTextLeft) return TMouseCursor::crArrow;
    if (IsOnCaption && IsOnCaption(x, y)) return TMouseCursor::crHand;
    return TMouseCursor::crIBeam;
}

} // namespace kalvet
