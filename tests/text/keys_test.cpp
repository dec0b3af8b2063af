// Key names: modifiers and key names read into 16-bit keys, unknown names rejected.
#include "text/keys.h"

#include <gtest/gtest.h>

namespace kalvet {
namespace {

// Checks that TextToKey reads a name regardless of letter case and of the order of modifiers.
TEST(TextToKey, ReadsKeyNames) {
    struct Case {
        const char* text;
        uint16_t key;
    };
    // Modifier bits are added to the key code: "ctrl+shift+3" is 0x4000 + 0x2000 + 0x33 = 0x6033.
    // A lone "F" is the letter, while "F3" is a function key.
    const Case cases[] = {
        {"K", 0x004B},
        {"k", 0x004B},
        {"Ctrl+O", 0x404F},
        {"ctrl+shift+3", 0x6033},
        {"Shift+Alt+Left", 0xA025},
        {"ALT+SHIFT+left", 0xA025},
        {"Alt+Backspace", 0x8008},
        {"Ctrl+=", 0x40BB},
        {"Ctrl+[", 0x40DB},
        {"Del", 0x002E},
        {"Ins", 0x002D},
        {"PgUp", 0x0021},
        {"PgDn", 0x0022},
        {"Home", 0x0024},
        {"End", 0x0023},
        {"Enter", 0x000D},
        {"Tab", 0x0009},
        {"Up", 0x0026},
        {"F3", 0x0072},
        {"f12", 0x007B},
        {"F", 0x0046},
    };
    for (const Case& c : cases) {
        const auto key = TextToKey(c.text);
        // Stops here on failure, because reading an empty optional is undefined.
        ASSERT_TRUE(key.has_value()) << c.text;
        EXPECT_EQ(*key, c.key) << c.text;
    }
}

// A modifier needs exactly one known key after it.
TEST(TextToKey, RejectsUnknownNames) {
    for (const char* text : {"", "Ctrl", "Ctrl+", "+K", "Hyper+K", "Foo", "F0", "F25", "Fx", "KK",
                             "Ctrl+O K", "Ctrl++"})
        EXPECT_FALSE(TextToKey(text).has_value()) << '"' << text << '"';
}

} // namespace
} // namespace kalvet
