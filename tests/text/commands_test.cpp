// Command table: the default entries in their order with captions, descriptions and keys, the
// key-matching rule, and lookups of single keys and two-key combinations.
#include "text/command_ids.h"
#include "text/commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalvet {
namespace {

// Short names for the modifier bits, which are OR-ed into a key code to form one key. They must
// stay constant expressions: `Ctrl | 'C'` has type int, and the brace initialisers below may store
// it in a uint32_t field only because its value is known at compile time.
constexpr uint16_t Shift = kKeyShift;
constexpr uint16_t Ctrl = kKeyCtrl;
constexpr uint16_t Alt = kKeyAlt;

// Order is checked as well as content, because lookups by number and by key both answer with the
// first entry that fits, as LookupsFollowRegistrationOrder shows. Moving an entry can change which
// command a key runs.
TEST(DefaultCommands, RegistersAllEntriesInOrder) {
    std::vector<int32_t> expected;
    // Three runs of 19 numbers, 57 in all: the movements 1 to 20 without 17, then the same numbers
    // plus 100 for selecting and plus 200 for column selecting.
    for (int32_t base : {0, 100, 200})
        for (int32_t move = 1; move <= 20; ++move)
            if (move != 17) expected.push_back(base + move);
    // These 56 numbers stand in table order, not in numeric order: 311 to 322 come before 301, and
    // 371 to 376 before 360. Sorting the list would break the comparison.
    for (int32_t c : {311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 322, 301, 302,
                      303, 304, 305, 306, 307, 308, 331, 332, 333, 334, 335, 336, 337, 338,
                      339, 340, 350, 351, 352, 353, 371, 372, 373, 374, 375, 376, 360, 361,
                      362, 363, 365, 366, 367, 368, 520, 521, 522, 523, 524, 525, 526, 530})
        expected.push_back(c);
    for (int32_t c = 401; c <= 420; ++c) expected.push_back(c);
    // The last five bring the sum to 57 + 56 + 20 + 5 = 138.
    for (int32_t c : {430, 431, 432, 433, 550}) expected.push_back(c);

    const TecCommands& commands = DefaultCommands();
    // Both sizes are asserted before the loop, so a table of another length ends the test here
    // instead of letting the loop index past the end of expected.
    ASSERT_EQ(commands.Count(), 138);
    ASSERT_EQ(expected.size(), 138u);
    for (int32_t i = 0; i < commands.Count(); ++i)
        EXPECT_EQ(commands.Items(i).Command, expected[size_t(i)]) << "entry " << i;
}

// Spot checks of whole entries, picked to cover the different shapes: no key, one key, two
// alternative keys, a two-key combination held in key1, and entries without a caption.
TEST(DefaultCommands, Entries) {
    struct Case {
        int32_t command;
        const char* caption;
        uint32_t key1, key2;
        const char* description;
    };
    // Key1 and Key2 are alternatives for the same command, not a sequence: 301 answers to Ctrl+C
    // and to Ctrl+Insert. A sequence is packed into one value, as for 366. The raw value of 374 is
    // such a packing too: KeyToCommand below expects Ctrl+O followed by K to give 374.
    const Case cases[] = {
        {1, "&Left", vkLeft, 0, "Move cursor left one char"},
        {101, "", Shift | vkLeft, 0, "Move cursor and select left one char"},
        {201, "", Shift | Alt | vkLeft, 0, "Move cursor and column select left one char"},
        {205, "", Ctrl | Shift | Alt | vkLeft, 0, "Move cursor and column select left one word"},
        {7, "Begin of Line", 0, 0, "Move cursor to beginning of line"},
        {11, "Page Left", 0, 0, "Move cursor right one page"},
        {12, "Page Right", 0, 0, "Move cursor left one page"},
        {18, "First Char", vkHome, 0, "Move cursor to first char of line"},
        {118, "", Shift | vkHome, 0, "Move cursor and select to first char of line"},
        {218, "", 0, 0, "Move cursor and column select to first char of line"},
        {219, "", Shift | Alt | vkEnd, 0, "Move cursor and column select to last char of line"},
        {301, "&Copy", Ctrl | 'C', Ctrl | vkInsert, "Copy selection to clipboard"},
        {303, "&Paste", Ctrl | 'V', Shift | vkInsert, "Paste clipboard to current position"},
        {304, "&Undo", Ctrl | 'Z', Alt | vkBack, "Perform undo if available"},
        {305, "&Redo", Ctrl | Shift | 'Z', 0, "Perform redo if available"},
        {331, "Back Delete Char", vkBack, 0, "Delete last char (i.e. backspace key)"},
        {340, "", Ctrl | 'N', 0, "Break line at current position, leave caret"},
        {352, "", vkTab, 0, "Tab key"},
        {374, "Normal Selection", 0x004B404F, 0, "Normal selection mode"},
        {366, "Selection Lower Case", TwoKeys(Ctrl | 'K', 'O'), 0,
         "Lower case to current selection or current char"},
        {526, "Toggle Collapse Nearest", 0x40BB, 0, "Collapse/expand nearest block"},
        {401, "Goto Bookmark 0", Ctrl | '0', 0, "Goto Bookmark 0"},
        {414, "Toggle Bookmark 3", Ctrl | Shift | '3', 0, "Toggle Bookmark 3"},
        {432, "Swap marker", Shift | Alt | vkHome, 0, "Swap marker (keep position, jump back)"},
        {433, "Jump to matching bracket", 0x40DB, 0,
         "Jump to matching bracket (change range side)"},
        {550, "Incremental Search", Ctrl | 'E', 0, "Incremental Search"},
    };
    for (const Case& c : cases) {
        // Adds the command number to every failure message of this round, since the checks below
        // don't print it themselves.
        SCOPED_TRACE(c.command);
        const TecCommand* entry = DefaultCommands().FindCommand(c.command);
        // Must be an ASSERT: the following lines read through the pointer, so the test has to stop
        // if the command isn't registered.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Caption, c.caption);
        EXPECT_EQ(entry->Key1, c.key1);
        EXPECT_EQ(entry->Key2, c.key2);
        EXPECT_EQ(entry->Description, c.description);
    }
    // Number 17 is left out of the movements and so has no selecting variant either; a lookup of
    // an unregistered number gives a null pointer.
    EXPECT_EQ(DefaultCommands().FindCommand(17), nullptr);
    EXPECT_EQ(DefaultCommands().FindCommand(117), nullptr);
}

// The variants are derived from their base movement here, so a changed movement text or key must
// be carried over to the entries 100 and 200 higher.
TEST(DefaultCommands, SelectionVariantsFollowTheirMovement) {
    const TecCommands& commands = DefaultCommands();
    for (int32_t move = 1; move <= 20; ++move) {
        const TecCommand* base = commands.FindCommand(move);
        // Skips 17, the one number in the range without an entry.
        if (!base) continue;
        // Cuts off the 12 characters of the common prefix: "Move cursor left one char" leaves
        // "left one char", from which the expected "Move cursor and select left one char" is
        // built. A description shorter than the prefix would make substr throw.
        const std::string rest = base->Description.substr(std::string("Move cursor ").size());
        // The cut above goes by length alone, so this confirms that the removed part really was
        // the prefix.
        ASSERT_EQ(base->Description, "Move cursor " + rest);
        const TecCommand* select = commands.FindCommand(move + 100);
        const TecCommand* column = commands.FindCommand(move + 200);
        ASSERT_NE(select, nullptr);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(select->Description, "Move cursor and select " + rest);
        EXPECT_EQ(column->Description, "Move cursor and column select " + rest);
        EXPECT_TRUE(select->Caption.empty() && column->Caption.empty());
        // A bound movement is selected with Shift and column-selected with Shift+Alt (218 has
        // no key of its own).
        if (base->Key1 != 0) {
            // OR keeps modifiers the movement already has: 5 is expected on Ctrl+Left, which makes
            // 105 Ctrl+Shift+Left and 205 Ctrl+Shift+Alt+Left.
            EXPECT_EQ(select->Key1, base->Key1 | Shift) << move;
            // For 18, on Home, the rule would give Shift+Alt+Home, but that combination belongs to
            // command 432.
            if (move != 18) {
                EXPECT_EQ(column->Key1, base->Key1 | Shift | Alt) << move;
            }
        }
    }
}

// The named constants follow the naming rule of command_ids.h: each name is "ec" plus the
// caption (or the description up to its first comma) of the entry with that number, and every
// numbered entry of the table that is not a selection variant has a name.
TEST(DefaultCommands, NamedConstantsFollowTheTable) {
    // Rebuilds the constant's name from the entry's text. "Back Delete Char" becomes
    // ecBackDeleteChar. Entry 340 has no caption, so "Break line at current position, leave caret"
    // is cut at the comma and becomes ecBreakLineAtCurrentPosition.
    auto derived = [](const TecCommand& entry) {
        // Without a comma, find returns npos and substr then takes the whole description, as with
        // "Tab key" for 352.
        std::string source = entry.Caption.empty()
                                 ? entry.Description.substr(0, entry.Description.find(','))
                                 : entry.Caption;
        std::string name = "ec";
        bool wordStart = true;
        for (const char c : source) {
            // The cast to uint8_t is needed because isalnum and toupper are undefined for negative
            // values other than EOF, which a plain char may hold.
            if (std::isalnum(uint8_t(c))) {
                // Only the first character of a word is raised; the others keep their case, so
                // capitals inside a word survive. A digit passes through unchanged, which gives
                // ecGotoBookmark0.
                name += wordStart ? char(std::toupper(uint8_t(c))) : c;
                // An ampersand is dropped without ending the word, so "&Copy" gives ecCopy and a
                // mark in mid-word would not cause an extra capital. Any other character that
                // isn't a letter or digit starts a new word.
                wordStart = false;
            } else if (c != '&') {
                wordStart = true;
            }
        }
        return name;
    };
    struct Named {
        const char* name;
        int32_t command;
    };
// Takes the name and the number from the same token, so the two can't drift apart. The # operator
// yields the constant's spelling, not its value.
#define N(c)                                                                                       \
    Named {                                                                                        \
#c, c                                                                                      \
    }
    // A new constant for a table entry has to be added here once: a missing one makes the final
    // count too low, and a repeated one would be counted twice.
    const Named named[] = {N(ecLeft),
                           N(ecRight),
                           N(ecUp),
                           N(ecDown),
                           N(ecWordLeft),
                           N(ecWordRight),
                           N(ecBeginOfLine),
                           N(ecEndOfLine),
                           N(ecPageUp),
                           N(ecPageDown),
                           N(ecPageLeft),
                           N(ecPageRight),
                           N(ecTopOfPage),
                           N(ecBottomOfPage),
                           N(ecBeginOfText),
                           N(ecEndOfText),
                           N(ecMoveToPoint),
                           N(ecFirstChar),
                           N(ecLastChar),
                           N(ecLeftUp),
                           N(ecCopy),
                           N(ecCut),
                           N(ecPaste),
                           N(ecUndo),
                           N(ecRedo),
                           N(ecSelectAll),
                           N(ecDelete),
                           N(ecCopyAsRTF),
                           N(ecScrollUp),
                           N(ecScrollDown),
                           N(ecScrollLeft),
                           N(ecScrollRight),
                           N(ecScrollPageUp),
                           N(ecScrollPageDown),
                           N(ecScrollPageLeft),
                           N(ecScrollPageRight),
                           N(ecScrollToBegin),
                           N(ecScrollToEnd),
                           N(ecScrollToLeft),
                           N(ecScrollToRight),
                           N(ecBackDeleteChar),
                           N(ecDeleteChar),
                           N(ecDeleteWord),
                           N(ecBackDeleteWord),
                           N(ecDeleteToLineBegin),
                           N(ecDeleteToLineEnd),
                           N(ecDeleteLine),
                           N(ecClearAll),
                           N(ecNewLine),
                           N(ecBreakLineAtCurrentPosition),
                           N(ecTypeChar),
                           N(ecInsertString),
                           N(ecIndent),
                           N(ecUnindent),
                           N(ecTabKey),
                           N(ecInsertTabChar),
                           N(ecWordUpperCase),
                           N(ecWordLowerCase),
                           N(ecWordToggleCase),
                           N(ecWordTitleCase),
                           N(ecSelectionUpperCase),
                           N(ecSelectionLowerCase),
                           N(ecSelectionToggleCase),
                           N(ecSelectionTitleCase),
                           N(ecInsertMode),
                           N(ecOverwriteMode),
                           N(ecToggleInsertMode),
                           N(ecNormalSelection),
                           N(ecColumnSelection),
                           N(ecLineSelection),
                           N(ecGotoBookmark0),
                           N(ecGotoBookmark1),
                           N(ecGotoBookmark2),
                           N(ecGotoBookmark3),
                           N(ecGotoBookmark4),
                           N(ecGotoBookmark5),
                           N(ecGotoBookmark6),
                           N(ecGotoBookmark7),
                           N(ecGotoBookmark8),
                           N(ecGotoBookmark9),
                           N(ecToggleBookmark0),
                           N(ecToggleBookmark1),
                           N(ecToggleBookmark2),
                           N(ecToggleBookmark3),
                           N(ecToggleBookmark4),
                           N(ecToggleBookmark5),
                           N(ecToggleBookmark6),
                           N(ecToggleBookmark7),
                           N(ecToggleBookmark8),
                           N(ecToggleBookmark9),
                           N(ecDropMarker),
                           N(ecCollectMarker),
                           N(ecSwapMarker),
                           N(ecJumpToMatchingBracket),
                           N(ecToggleCollapse),
                           N(ecCollapse),
                           N(ecExpand),
                           N(ecFullCollapse),
                           N(ecFullExpand),
                           N(ecCollapseSelection),
                           N(ecToggleCollapseNearest),
                           N(ecShowNonPrinted),
                           N(ecIncrementalSearch)};
#undef N
    const TecCommands& commands = DefaultCommands();
    int32_t listed = 0;
    for (const Named& n : named) {
        const TecCommand* entry = commands.FindCommand(n.command);
        // These three have a number but no table entry. They are handled before the null check
        // below and left out of listed, which counts only names with an entry.
        if (n.command == ecMoveToPoint || n.command == ecTypeChar || n.command == ecInsertString) {
            EXPECT_EQ(entry, nullptr) << n.name;
            continue;
        }
        ASSERT_NE(entry, nullptr) << n.name;
        EXPECT_EQ(derived(*entry), n.name);
        ++listed;
    }
    // Counts from the table's side, so an entry that nobody named is noticed too. Of the 138
    // entries 38 are selection variants, which leaves 100, the same as the 103 names above less
    // the three without an entry.
    int32_t bases = 0;
    for (int32_t i = 0; i < commands.Count(); ++i)
        if (!IsSelectVariant(commands.Items(i).Command) &&
            !IsColumnSelectVariant(commands.Items(i).Command))
            ++bases;
    EXPECT_EQ(listed, bases);
}

// Three kinds of answer: a command number, 0 when nothing is bound, and -1 when the key only
// begins a two-key combination and the caller needs the second key to decide.
TEST(DefaultCommands, KeyToCommand) {
    struct Case {
        uint32_t keys;
        int32_t command;
    };
    // Modifiers have to match exactly, in the second key as well: Ctrl+O then K is 374, but Ctrl+O
    // then Ctrl+K is 0. Likewise Insert alone is 373, with Shift 303 and with Ctrl 301.
    const Case cases[] = {
        {Ctrl | 'O', -1},
        {TwoKeys(Ctrl | 'O', 'K'), 374},
        {TwoKeys(Ctrl | 'O', 'C'), 375},
        {TwoKeys(Ctrl | 'O', 'X'), 0},
        {TwoKeys(Ctrl | 'O', Ctrl | 'K'), 0},
        {Ctrl | 'K', -1},
        {TwoKeys(Ctrl | 'K', 'N'), 365},
        {Ctrl | 'Z', 304},
        {Alt | vkBack, 304},
        {Ctrl | 'C', 301},
        {Ctrl | vkInsert, 301},
        {Shift | vkInsert, 303},
        {vkInsert, 373},
        {Ctrl | Shift | '3', 414},
        {Ctrl | '3', 404},
        {Shift | vkHome, 118},
        {Shift | Alt | vkHome, 432},
        {Shift | Alt | vkEnd, 219},
        {vkDelete, 332},
        {Ctrl | vkEqual, 526},
        {Ctrl | vkLeftBracket, 433},
        {'X', 0},
        {Ctrl | 'Q', 0},
        {TwoKeys('X', 'K'), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultCommands().KeyToCommand(c.keys), c.command) << std::hex << c.keys;
}

// Tests the rule for a single entry, apart from the table. The 7 passed in is an arbitrary command
// number, distinct from the answers 0 and -1.
TEST(MatchKeys, Rule) {
    // Both combinations begin with Ctrl+O, so they differ only in their second key.
    const uint32_t chordK = TwoKeys(Ctrl | 'O', 'K');
    const uint32_t chordL = TwoKeys(Ctrl | 'O', 'L');
    struct Case {
        uint32_t key1, key2, keys;
        int32_t answer;
    };
    // A single key is no match for a combination that starts with it: with Ctrl+O as key1 and
    // nothing in key2, Ctrl+O then K gives 0. If key2 holds that combination, the search moves on
    // and gives 7.
    const Case cases[] = {
        {Ctrl | 'C', Ctrl | vkInsert, Ctrl | vkInsert, 7},
        {Ctrl | 'C', 0, Ctrl | 'V', 0},
        {chordK, 0, Ctrl | 'O', -1},
        {chordK, chordL, chordL, 7},          // Key1 starts the same way: go on to Key2
        {chordK, Ctrl | 'O', Ctrl | 'O', -1}, // the first key that starts alike decides
        {Ctrl | 'O', chordK, chordK, 7},
        {Ctrl | 'O', 0, chordK, 0},
        {0, 0, TwoKeys(0, 'K'), 0}, // unset keys match nothing
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchKeys(7, c.key1, c.key2, c.keys), c.answer)
            << std::hex << c.key1 << ' ' << c.key2 << ' ' << c.keys;
}

// Uses a small table of its own with deliberate clashes: number 1 is registered twice, Ctrl+A is
// bound twice, and Ctrl+O is both a key and the start of a combination.
TEST(TecCommands, LookupsFollowRegistrationOrder) {
    TecCommands commands;
    commands.AddCommand(1, "one", "first", TwoKeys(Ctrl | 'O', 'K'));
    commands.AddCommand(2, "two", "second", Ctrl | 'O');
    commands.AddCommand(1, "again", "duplicate", Ctrl | 'A');
    commands.AddCommand(3, "three", "third", Ctrl | 'A');

    // Duplicates are neither rejected nor merged, so all four calls add an entry.
    EXPECT_EQ(commands.Count(), 4);
    // An earlier two-key combination hides a later single key with the same first key.
    EXPECT_EQ(commands.KeyToCommand(Ctrl | 'O'), -1);
    // The answer comes from the third entry, which precedes the one for command 3. A repeated
    // number thus still takes part in key lookup, although FindCommand(1) returns the first entry,
    // "one".
    EXPECT_EQ(commands.KeyToCommand(Ctrl | 'A'), 1);
    ASSERT_NE(commands.FindCommand(1), nullptr);
    EXPECT_EQ(commands.FindCommand(1)->Caption, "one");
    EXPECT_EQ(commands.FindCommand(4), nullptr);
    // Items takes a position from 0, not a command number; position 3 is the last of four and
    // happens to hold command 3.
    EXPECT_EQ(commands.Items(3).Command, 3);
    // Positions just outside either end throw rather than return a null or empty entry, unlike
    // FindCommand with an unknown number.
    EXPECT_THROW((void)commands.Items(4), std::out_of_range);
    EXPECT_THROW((void)commands.Items(-1), std::out_of_range);
}

} // namespace
} // namespace kalvet
