// Turns Qt key events into the key values of the editor's key map (virtual-key code plus
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) and decides which events are typed text.
#pragma once

#include <QString>
#include <Qt>

#include <cstdint>

namespace kalvet {

struct TQtKeyEvent {
    int Key = 0;                     // Qt::Key
    Qt::KeyboardModifiers Modifiers; // as the event reports them
    uint32_t NativeScanCode = 0;     // X11 key code (evdev + 8) or Windows scan code; 0 unknown
    QString Text;                    // the text the key types, if any
};

// The 16-bit key value of a key-down, 0 for keys the key map never names (bare modifier keys,
// dead keys, media keys) and for keys that type a character through AltGr.
//  - Shift+Tab arrives from Qt as Backtab and becomes Tab + Shift.
//  - Shifted digits and punctuation (Qt reports the symbol, e.g. '!' for Shift+1) become the
//    key that was pressed, by the scan code where known, else by the US layout the Polish
//    programmer's layout shares, so Ctrl+Shift+1 is still the digit 1.
//  - Letters of other layouts (Cyrillic, Greek) with Ctrl or Alt become the Latin key at the
//    same place, so shortcuts work whatever layout is active.
[[nodiscard]] uint16_t QtKeyToKey(const TQtKeyEvent& event);

// True when the event types its text through AltGr (which some systems report as Ctrl+Alt):
// such a key is text, never a shortcut.
[[nodiscard]] bool IsAltGrText(const TQtKeyEvent& event);

// True when the event's text is something to type: printable characters, no control codes.
[[nodiscard]] bool IsTypedText(const QString& text);

} // namespace kalvet
