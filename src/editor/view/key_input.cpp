// Qt key events to key-map values: see key_input.h for the rules.
#include "editor/view/key_input.h"

#include "text/keys.h"

#include <array>
#include <optional>

namespace kalvet {
namespace {

// Maps a Qt key event to one 16-bit value: a virtual-key code with modifier bits, or 0 when the
// key is no shortcut candidate. QtKeyToKey first rules out modifier keys and AltGr text, then
// tries named and keypad keys through SpecialKey, then ASCII characters, and last the physical
// position by scan code. The character helpers all end in UsCharToKey, so each route yields the
// same code for the same US key. IsTypedText and IsAltGrText are the other half: they tell callers
// which events carry text to insert.
constexpr uint16_t vkClear = 0x0C, vkPause = 0x13, vkCapital = 0x14, vkSnapshot = 0x2C,
                   vkApps = 0x5D, vkNumpad0 = 0x60, vkMultiply = 0x6A, vkAdd = 0x6B,
                   vkSubtract = 0x6D, vkDecimal = 0x6E, vkDivide = 0x6F, vkNumLock = 0x90,
                   vkScroll = 0x91;

// Unshifted US-layout characters to their virtual keys: letters, digits and punctuation.
std::optional<uint16_t> UsCharToKey(char32_t c) {
    // Virtual-key codes of letters and digits equal their ASCII capitals and digits, so 'a'
    // becomes 'A', 0x41, and both cases give one key.
    if (c >= 'a' && c <= 'z') return uint16_t(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return uint16_t(c);
    switch (c) {
    case ';':
        return vkSemicolon;
    case '=':
        return vkEqual;
    case ',':
        return vkComma;
    case '-':
        return vkMinus;
    case '.':
        return vkPeriod;
    case '/':
        return vkSlash;
    case '`':
        return vkBackquote;
    case '[':
        return vkLeftBracket;
    case '\\':
        return vkBackslash;
    case ']':
        return vkRightBracket;
    case '\'':
        return vkQuote;
    default:
        return std::nullopt;
    }
}

// Shifted US-layout symbols to the key that types them.
std::optional<uint16_t> UsShiftedToKey(char32_t c) {
    static constexpr std::string_view shifted = "!@#$%^&*()_+:<>?~{|}\"";
    static constexpr std::string_view plain = "1234567890-=;,./`[\\]'";
    // The two strings are parallel: '!' at index 0 gives '1', '{' at index 17 gives '['. A
    // character outside ASCII is searched as 0, so narrowing it to char cannot produce a false
    // match.
    const auto i = shifted.find(char(c < 128 ? c : 0));
    if (c >= 128 || i == std::string_view::npos) return std::nullopt;
    return UsCharToKey(char32_t(plain[i]));
}

// The unshifted US character at a physical key, by native scan code.
std::optional<char32_t> ScanCodeToUsChar(uint32_t scanCode) {
    // The four rows of the main block, unshifted, and their first code.
    static constexpr std::string_view rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                                "\\zxcvbnm,./"};
#ifdef Q_OS_WIN
    static constexpr uint32_t firsts[] = {2, 16, 30, 43}; // set-1 scan codes
#else
    static constexpr uint32_t firsts[] = {10, 24, 38, 51}; // X11/Wayland key codes (evdev + 8)
#endif
    // The index within a row is the distance from the row's first code. X11 code 26 lies in the
    // row starting at 24, so index 2 gives 'e'; the unknown code 0 is below every row and matches
    // nothing.
    for (size_t r = 0; r < std::size(rows); ++r)
        if (scanCode >= firsts[r] && scanCode < firsts[r] + rows[r].size())
            return char32_t(rows[r][scanCode - firsts[r]]);
    return std::nullopt;
}

std::optional<uint16_t> SpecialKey(int key, bool keypad) {
    switch (key) {
    case Qt::Key_Backspace:
        return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vkReturn;
    case Qt::Key_Escape:
        return vkEscape;
    case Qt::Key_Space:
        return vkSpace;
    case Qt::Key_PageUp:
        return vkPrior;
    case Qt::Key_PageDown:
        return vkNext;
    case Qt::Key_End:
        return vkEnd;
    case Qt::Key_Home:
        return vkHome;
    case Qt::Key_Left:
        return vkLeft;
    case Qt::Key_Up:
        return vkUp;
    case Qt::Key_Right:
        return vkRight;
    case Qt::Key_Down:
        return vkDown;
    case Qt::Key_Insert:
        return vkInsert;
    case Qt::Key_Delete:
        return vkDelete;
    case Qt::Key_Clear:
        return vkClear;
    case Qt::Key_Pause:
        return vkPause;
    case Qt::Key_CapsLock:
        return vkCapital;
    case Qt::Key_Print:
        return vkSnapshot;
    case Qt::Key_Menu:
        return vkApps;
    case Qt::Key_NumLock:
        return vkNumLock;
    case Qt::Key_ScrollLock:
        return vkScroll;
    default:
        break;
    }
    // Qt numbers the function keys in sequence, as virtual keys do, so F5 is vkF1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint16_t(vkF1 + (key - Qt::Key_F1));
    // Keypad digits and operators have codes of their own: keypad 7 is 0x60 + 7 = 0x67, while the
    // main 7 is 0x37. Without the keypad flag these keys return nothing here and are looked up as
    // characters.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t(vkNumpad0 + (key - Qt::Key_0));
        switch (key) {
        case Qt::Key_Asterisk:
            return vkMultiply;
        case Qt::Key_Plus:
            return vkAdd;
        case Qt::Key_Minus:
            return vkSubtract;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return vkDecimal;
        case Qt::Key_Slash:
            return vkDivide;
        default:
            break;
        }
    }
    return std::nullopt;
}

bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsTypedText(const QString& text) {
    if (text.isEmpty()) return false;
    // One control character rejects the whole text. Ctrl+A, for instance, can arrive with the text
    // U+0001, which must not be inserted.
    for (const QChar ch : text)
        if (ch.unicode() < 32 || ch.unicode() == 127 ||
            (ch.unicode() >= 0x80 && ch.unicode() < 0xA0))
            return false;
    return true;
}

bool IsAltGrText(const TQtKeyEvent& event) {
    // Ctrl+Alt with no printable text is not AltGr typing and remains available as a shortcut.
    if (!IsTypedText(event.Text)) return false;
    const auto m = event.Modifiers;
    return m.testFlag(Qt::GroupSwitchModifier) ||
           (m.testFlag(Qt::ControlModifier) && m.testFlag(Qt::AltModifier));
}

uint16_t QtKeyToKey(const TQtKeyEvent& event) {
    if (event.Key == 0 || event.Key == Qt::Key_unknown || IsModifierKey(event.Key)) return 0;
    // This must precede the modifier handling, or an AltGr letter reported as Ctrl+Alt would
    // become a Ctrl+Alt shortcut.
    if (IsAltGrText(event)) return 0;
    const auto m = event.Modifiers;
    uint16_t mods = 0;
    // Backtab already implies Shift, so the bit is set even if the modifier is absent.
    if (m.testFlag(Qt::ShiftModifier) || event.Key == Qt::Key_Backtab) mods |= kKeyShift;
    if (m.testFlag(Qt::ControlModifier)) mods |= kKeyCtrl;
    if (m.testFlag(Qt::AltModifier)) mods |= kKeyAlt;

    std::optional<uint16_t> vk = SpecialKey(event.Key, m.testFlag(Qt::KeypadModifier));
    if (!vk && event.Key < 0x80) {
        const char32_t c = char32_t(event.Key);
        vk = UsCharToKey(c);
        if (!vk) {
            // A shifted symbol: the physical key when the system tells it, else the US layout.
            if (auto us = ScanCodeToUsChar(event.NativeScanCode)) vk = UsCharToKey(*us);
            if (!vk) vk = UsShiftedToKey(c);
        }
    }
    if (!vk && (mods & (kKeyCtrl | kKeyAlt))) {
        // A letter of another layout held with Ctrl or Alt: the Latin key at its place.
        if (auto us = ScanCodeToUsChar(event.NativeScanCode)) vk = UsCharToKey(*us);
    }
    return vk ? uint16_t(*vk | mods) : 0;
}

} // namespace kalvet
