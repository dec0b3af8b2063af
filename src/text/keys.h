// Key values of the command table: 16-bit keys (virtual-key code plus modifier bits), 32-bit
// key combinations of one or two keys, the virtual-key codes the tables use, and key names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

// Modifier bits of a 16-bit key; the low 8 bits hold the virtual-key code.
inline constexpr uint16_t kKeyShift = 0x2000;
inline constexpr uint16_t kKeyCtrl = 0x4000;
inline constexpr uint16_t kKeyAlt = 0x8000;
inline constexpr uint16_t kKeyModifiers = kKeyShift | kKeyCtrl | kKeyAlt;

// Virtual-key codes that have no character of their own. Letters and digits are their
// upper-case character codes ('A' = 0x41, '0' = 0x30).
enum TVirtualKey : uint16_t {
    vkBack = 0x08,
    vkTab = 0x09,
    vkReturn = 0x0D,
    vkShift = 0x10,
    vkControl = 0x11,
    vkMenu = 0x12, // Alt
    vkEscape = 0x1B,
    vkSpace = 0x20,
    vkPrior = 0x21, // PgUp
    vkNext = 0x22,  // PgDn
    vkEnd = 0x23,
    vkHome = 0x24,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkInsert = 0x2D,
    vkDelete = 0x2E,
    vkF1 = 0x70,
    vkF24 = 0x87,
    vkSemicolon = 0xBA,
    vkEqual = 0xBB,
    vkComma = 0xBC,
    vkMinus = 0xBD,
    vkPeriod = 0xBE,
    vkSlash = 0xBF,
    vkBackquote = 0xC0,
    vkLeftBracket = 0xDB,
    vkBackslash = 0xDC,
    vkRightBracket = 0xDD,
    vkQuote = 0xDE,
};

// A combination of two keys pressed in a row: the first key in the low half, the second in
// the high half. A single key is its own combination (high half 0).
[[nodiscard]] constexpr uint32_t TwoKeys(uint16_t first, uint16_t second) {
    return (uint32_t{second} << 16) | first;
}

// Reads a key written as modifiers and a key name joined by '+' ("Ctrl+Shift+3", "Alt+Backspace",
// "Ctrl+=", "PgDn", "F3"); names are case-insensitive. Gives nothing for an unknown name.
[[nodiscard]] std::optional<uint16_t> TextToKey(std::string_view text);

// Reads the keys written in words, each word holding one key or several separated by blanks
// ("Ctrl+O K"). On an unknown name gives nothing and stores the name in unknown.
[[nodiscard]] std::optional<std::vector<uint16_t>>
TextToKeys(const std::vector<std::string_view>& words, std::string& unknown);

} // namespace kalvet
