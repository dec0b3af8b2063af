// Key names: reading "Ctrl+Shift+3"-style key text into 16-bit keys.
#include "text/keys.h"

#include <array>

namespace kalvet {
namespace {

// Turns key text such as "Ctrl+Shift+3" into 16-bit keys. TextToKeys splits words at blanks and
// passes each name to TextToKey, which strips modifiers up to the last '+' and gives the rest to
// KeyCode. That tries letters and digits, then function keys, then the name table. Names match
// without regard to ASCII case, and a failure at any step is passed up as an empty optional.
struct NamedKey {
    std::string_view name;
    uint16_t code;
};

// Names of the keys that are not a letter, a digit or a function key; aliases share a code.
constexpr std::array kNamedKeys{
    NamedKey{"Backspace", vkBack}, NamedKey{"Tab", vkTab},       NamedKey{"Enter", vkReturn},
    NamedKey{"Return", vkReturn},  NamedKey{"Esc", vkEscape},    NamedKey{"Escape", vkEscape},
    NamedKey{"Space", vkSpace},    NamedKey{"PgUp", vkPrior},    NamedKey{"PageUp", vkPrior},
    NamedKey{"PgDn", vkNext},      NamedKey{"PageDown", vkNext}, NamedKey{"End", vkEnd},
    NamedKey{"Home", vkHome},      NamedKey{"Left", vkLeft},     NamedKey{"Up", vkUp},
    NamedKey{"Right", vkRight},    NamedKey{"Down", vkDown},     NamedKey{"Ins", vkInsert},
    NamedKey{"Insert", vkInsert},  NamedKey{"Del", vkDelete},    NamedKey{"Delete", vkDelete},
    NamedKey{";", vkSemicolon},    NamedKey{"=", vkEqual},       NamedKey{",", vkComma},
    NamedKey{"-", vkMinus},        NamedKey{".", vkPeriod},      NamedKey{"/", vkSlash},
    NamedKey{"`", vkBackquote},    NamedKey{"[", vkLeftBracket}, NamedKey{"\\", vkBackslash},
    NamedKey{"]", vkRightBracket}, NamedKey{"'", vkQuote},
};

// Here code holds a modifier bit to be or-ed in, not a key code.
constexpr std::array kModifierNames{
    NamedKey{"Shift", kKeyShift},
    NamedKey{"Ctrl", kKeyCtrl},
    NamedKey{"Alt", kKeyAlt},
};

// Only a to z change, whatever the locale; other bytes are returned as they are.
[[nodiscard]] char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

[[nodiscard]] bool SameText(std::string_view a, std::string_view b) {
    // The loop indexes both texts by the length of a, so the lengths must agree first.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

template <size_t N>
[[nodiscard]] std::optional<uint16_t> Lookup(const std::array<NamedKey, N>& table,
                                             std::string_view name) {
    for (const NamedKey& key : table)
        if (SameText(key.name, name)) return key.code;
    return std::nullopt;
}

[[nodiscard]] std::optional<uint16_t> FunctionKey(std::string_view name) {
    // At most two digits can follow the F, so number cannot overflow. A lone "F" is left to the
    // letter test in KeyCode.
    if (name.size() < 2 || name.size() > 3 || AsciiUpper(name[0]) != 'F') return std::nullopt;
    int number = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // The range comes from the codes, which have to be consecutive: "F0" is rejected, and so is a
    // number past F24.
    if (number < 1 || number > vkF24 - vkF1 + 1) return std::nullopt;
    return uint16_t(vkF1 + number - 1);
}

[[nodiscard]] std::optional<uint16_t> KeyCode(std::string_view name) {
    if (name.size() == 1) {
        const char c = AsciiUpper(name[0]);
        // The code of a letter or digit is its upper-case ASCII value, so "c" and "C" give the
        // same key.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return uint16_t(c);
    }
    if (auto key = FunctionKey(name)) return key;
    return Lookup(kNamedKeys, name);
}

} // namespace

// For "Ctrl+Shift+3" the loop collects Ctrl and Shift, leaving "3" as the key. Blanks around '+'
// are not removed, so "Ctrl +C" fails.
std::optional<uint16_t> TextToKey(std::string_view text) {
    uint16_t modifiers = 0;
    for (size_t plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+')) {
        const auto modifier = Lookup(kModifierNames, text.substr(0, plus));
        if (!modifier) return std::nullopt;
        // A repeated modifier has no further effect.
        modifiers |= *modifier;
        text.remove_prefix(plus + 1);
    }
    // Text ending in '+', as in "Ctrl+", leaves an empty name, which matches nothing and fails.
    const auto code = KeyCode(text);
    if (!code) return std::nullopt;
    return uint16_t(*code | modifiers);
}

// One bad name discards the whole result. unknown is written only in that case, so it keeps its
// old value on success.
std::optional<std::vector<uint16_t>> TextToKeys(const std::vector<std::string_view>& words,
                                                std::string& unknown) {
    std::vector<uint16_t> keys;
    // rest is a copy of the view, so shortening it leaves words untouched.
    for (std::string_view rest : words) {
        for (;;) {
            const size_t start = rest.find_first_not_of(" \t");
            if (start == std::string_view::npos) break;
            rest.remove_prefix(start);
            // For the last name no blank is found, and substr then takes everything that remains.
            const std::string_view name = rest.substr(0, rest.find_first_of(" \t"));
            rest.remove_prefix(name.size());
            const auto key = TextToKey(name);
            if (!key) {
                unknown = std::string(name);
                return std::nullopt;
            }
            keys.push_back(*key);
        }
    }
    // Input without any names gives an empty list, which differs from the failure result.
    return keys;
}

} // namespace kalvet
