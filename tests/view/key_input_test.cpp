// Qt key events to key-map values: the table of cases a keyboard on Linux produces.
#include "editor/view/key_input.h"

#include "text/keys.h"

#include <gtest/gtest.h>

namespace kalvet {
namespace {

TEST(QtKeyInput, KeyEventsBecomeKeyMapValues) {
    const auto S = Qt::ShiftModifier, C = Qt::ControlModifier, A = Qt::AltModifier,
               N = Qt::NoModifier, K = Qt::KeypadModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        uint32_t scan;
        const char* text;
        uint16_t expected;
    } cases[] = {
        {Qt::Key_A, N, 38, "a", 'A'},
        {Qt::Key_A, C, 38, "\x01", uint16_t('A' | kKeyCtrl)},
        {Qt::Key_Z, C | S, 52, "", uint16_t('Z' | kKeyCtrl | kKeyShift)},
        {Qt::Key_Backtab, S, 23, "", uint16_t(vkTab | kKeyShift)},
        {Qt::Key_Backtab, N, 23, "", uint16_t(vkTab | kKeyShift)}, // some systems drop Shift
        {Qt::Key_Tab, N, 23, "\t", vkTab},
        {Qt::Key_Return, N, 36, "\r", vkReturn},
        {Qt::Key_Enter, K, 104, "\r", vkReturn},
        // Ctrl+Shift+digit: Qt reports the shifted symbol; the digit key is what counts.
        {Qt::Key_Exclam, C | S, 10, "", uint16_t('1' | kKeyCtrl | kKeyShift)},
        {Qt::Key_ParenRight, C | S, 19, "", uint16_t('0' | kKeyCtrl | kKeyShift)},
        {Qt::Key_At, C | S, 0, "", uint16_t('2' | kKeyCtrl | kKeyShift)}, // no scan code: US layout
        {Qt::Key_2, C, 11, "", uint16_t('2' | kKeyCtrl)},
        {Qt::Key_Plus, C | S, 21, "", uint16_t(vkEqual | kKeyCtrl | kKeyShift)},
        {Qt::Key_Equal, C, 21, "", uint16_t(vkEqual | kKeyCtrl)},
        {Qt::Key_BracketLeft, C, 34, "", uint16_t(vkLeftBracket | kKeyCtrl)},
        {Qt::Key_Home, C | S, 110, "", uint16_t(vkHome | kKeyCtrl | kKeyShift)},
        {Qt::Key_Delete, N, 119, "", vkDelete},
        {Qt::Key_Backspace, A, 22, "", uint16_t(vkBack | kKeyAlt)},
        {Qt::Key_F3, S, 69, "", uint16_t((vkF1 + 2) | kKeyShift)},
        {Qt::Key_7, K, 79, "7", 0x67},
        // AltGr typing a Polish letter is text, also where it arrives as Ctrl+Alt.
        {0x0104, N, 38, "ą", 0},
        {0x0104, C | A, 38, "ą", 0},
        {0x0141, Qt::GroupSwitchModifier, 46, "ł", 0},
        // Ctrl with a Cyrillic layout: the Latin key at the same place.
        {0x0441, C, 54, "", uint16_t('C' | kKeyCtrl)},
        // Ctrl+Alt+letter that types nothing is a shortcut.
        {Qt::Key_K, C | A, 45, "", uint16_t('K' | kKeyCtrl | kKeyAlt)},
        // Bare modifiers and unknown keys are no keys.
        {Qt::Key_Shift, S, 50, "", 0},
        {Qt::Key_Control, C, 37, "", 0},
        {Qt::Key_AltGr, N, 108, "", 0},
        {Qt::Key_unknown, N, 0, "", 0},
    };
    for (const Case& c : cases) {
        const TQtKeyEvent e{c.key, c.mods, c.scan, QString::fromUtf8(c.text)};
        EXPECT_EQ(QtKeyToKey(e), c.expected) << "key 0x" << std::hex << c.key << " mods 0x"
                                             << int(c.mods) << " scan " << std::dec << c.scan;
    }
}

TEST(QtKeyInput, TypedTextExcludesControlCharacters) {
    EXPECT_TRUE(IsTypedText(QStringLiteral("a")));
    EXPECT_TRUE(IsTypedText(QString::fromUtf8("ż")));
    EXPECT_FALSE(IsTypedText(QString()));
    EXPECT_FALSE(IsTypedText(QStringLiteral("\t")));
    EXPECT_FALSE(IsTypedText(QStringLiteral("\x7f")));
    EXPECT_FALSE(IsTypedText(QString(QChar(0x85))));
}

} // namespace
} // namespace kalvet
