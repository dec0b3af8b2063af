// Mouse state machine of the editor; see memo_mouse.h.
#include "editor/model/memo_mouse.h"

#include "text/command_ids.h"

namespace kalvet {

// The right margin mirrors the left one: with a left edge of 40 and a client width of 500, x from
// 40 to 459 is inside.
bool TMemoMouse::InTextRect(int32_t x, int32_t y) const {
    const TMemoLayout& layout = FMemo.Layout();
    const int32_t left = layout.TextAreaLeft();
    return x >= left && x < layout.ClientWidth() - left && y >= 0 && y < layout.ClientHeight();
}

TPoint TMemoMouse::PosAt(int32_t x, int32_t y) const {
    return FMemo.Layout().PixelToPos(x, y);
}

void TMemoMouse::StopSelecting() {
    FMemo.MouseSelecting = false;
    FAutoScroll = false;
}

TMouseDownAction TMemoMouse::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y,
                                       bool doubleClick) {
    // Stored before any early return, because AutoScrollTick works from this point while the mouse
    // is held still.
    FLastX = x;
    FLastY = y;
    if (x < FMemo.Layout().TextAreaLeft()) return TMouseDownAction::Gutter;
    FMemo.IncSearchStop();
    const TPoint pos = PosAt(x, y);
    const bool left = button == mbLeft;

    // A handler that returns true consumes the click before the caret or selection changes.
    if (left && (doubleClick || (shift & ssCtrl)) && OnCaptionClick && OnCaptionClick(x, y))
        return TMouseDownAction::None;

    if (!left) {
        // A click inside the selection leaves it intact, so a popup menu can act on it.
        if (!FMemo.IsInSelection(pos)) FMemo.SetCaretPos(pos);
        return button == mbRight && FMemo.DefaultPopup ? TMouseDownAction::Popup
                                                       : TMouseDownAction::None;
    }

    if (doubleClick) {
        // Ends selecting begun by an earlier press; otherwise the next move would drag the caret
        // off the new selection.
        StopSelecting();
        if (FMemo.HasOption(soDoubleClickLine)) {
            FMemo.SetCaretPos({0, pos.Y});
            // The line and its own break, whatever kind of break the text uses.
            const TSyntMemoStrings& lines = FMemo.Lines();
            // A click below the last line gives a row that must not index the list, so the span is
            // 0.
            const int32_t span = pos.Y < lines.Count() ? lines.LineSpan(pos.Y) : 0;
            FMemo.SetSelectionRaw(FMemo.CaretStrPos(), span);
        } else {
            FMemo.SetCaretPos(pos);
            FMemo.SelectWord();
        }
        return TMouseDownAction::None;
    }

    // This press may start a drag or be a plain click; MouseUp decides by where the button is
    // released.
    if (FMemo.HasOption(soDragText) && !FMemo.ReadOnly() && !(shift & ssShift) &&
        FMemo.HasSelection() && FMemo.IsInSelection(pos)) {
        FMemo.DragPending = true;
        return TMouseDownAction::None;
    }
    if (!(shift & ssShift)) {
        // The clicked point becomes the anchor: a move that does not extend sets it.
        FMemo.KeySelecting = false;
        FMemo.MouseSelecting = false;
        FMemo.SetCaretPos(pos);
    }
    // Alt gives columns, Ctrl+Alt lines, and Ctrl alone stays msNone.
    TSyntSelectionMode mode = (shift & ssAlt) ? ((shift & ssCtrl) ? msLine : msColumn) : msNone;
    if (OnGetMouseSelMode) OnGetMouseSelMode(shift, mode);
    FMemo.SetSelectionMode(mode);
    FMemo.ExecCommand(SelectVariant(ecMoveToPoint), pos);
    FMemo.MouseSelecting = true;
    FAutoScroll = true;
    return TMouseDownAction::None;
}

void TMemoMouse::MouseMove(TShiftState, int32_t x, int32_t y) {
    FLastX = x;
    FLastY = y;
    if (FMemo.MouseSelecting) {
        // Points outside the text are left to AutoScrollTick, so scrolling follows the tick rate
        // rather than the mouse events.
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

void TMemoMouse::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    // Runs before the button check, so releasing any button ends selecting.
    StopSelecting();
    if (button != mbLeft || !FMemo.DragPending) return;
    FMemo.DragPending = false;
    const TPoint pos = PosAt(x, y);
    // Released inside the selection, the press counts as a click: the selection is dropped and the
    // caret placed.
    if (FMemo.IsInSelection(pos)) {
        FMemo.ClearSelection();
        FMemo.SetCaretPos(pos);
    } else {
        // Ctrl is read at release, so its state at the press does not matter.
        FMemo.MoveSelectionTo(pos, (shift & ssCtrl));
    }
}

void TMemoMouse::CancelDrag() {
    // With the flag cleared, the later MouseUp returns early and moves no text.
    FMemo.DragPending = false;
    StopSelecting();
}

TMouseCursor TMemoMouse::CursorAt(TShiftState, int32_t x, int32_t y) const {
    // Tested first, so a drag keeps its own cursor over the gutter and captions.
    if (FMemo.DragPending)
        return FMemo.IsInSelection(PosAt(x, y)) ? TMouseCursor::crArrow : TMouseCursor::crDrag;
    if (x < FMemo.Layout().TextAreaLeft()) return TMouseCursor::crArrow;
    if (IsOnCaption && IsOnCaption(x, y)) return TMouseCursor::crHand;
    return TMouseCursor::crIBeam;
}

} // namespace kalvet
