// The command table and the default commands: the movement commands with their two selection
// variants come from one table, the other commands from a second one, registered in that order.
#include "text/commands.h"

#include "text/command_ids.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace kalvet {
namespace {

// Builds a table of editor commands and answers which command a key combination triggers. Two
// constant tables are expanded by AddDefaultCommands through AddCommand, and DefaultCommands does
// this once and hands out the result as read-only. A lookup in KeyToCommand walks the entries in
// registration order and asks MatchKeys about each, stopping at the first non-zero answer, so the
// order of the tables decides which entry wins when two share a key. A key is 16 bits, a code with
// modifier bits; a 32-bit combination holds the first key in its low half and the second in its
// high half.
constexpr uint16_t Shift(uint16_t key) {
    return key | kKeyShift;
}
// The modifier bits are or-ed in, so helpers nest in either order: Ctrl(Shift(x)) equals
// Shift(Ctrl(x)), and applying one twice changes nothing.
constexpr uint16_t Ctrl(uint16_t key) {
    return key | kKeyCtrl;
}
constexpr uint16_t Alt(uint16_t key) {
    return key | kKeyAlt;
}

// A movement command and the keys of its variants (SelectVariant, ColumnSelectVariant).
struct MovementCommand {
    // Number of the plain command; the numbers of the two selection variants are computed from it
    // during registration and are not stored here.
    int32_t command;
    // Goes only to the plain command; both selection variants are registered with an empty
    // caption.
    std::string_view caption;
    // The three key fields are 16 bits wide, so a movement command can have a single key with
    // modifiers but no two-key combination. 0 means no key.
    uint16_t key;
    uint16_t selectKey;
    uint16_t columnSelectKey;
    // Has to contain "Move cursor " for the variants to get their own wording; otherwise all three
    // commands would show the same description.
    std::string_view description;
};

// Command 17 (move to a point given with the command) has no entry.
constexpr MovementCommand kMovementCommands[] = {
    {ecLeft, "&Left", vkLeft, Shift(vkLeft), Shift(Alt(vkLeft)), "Move cursor left one char"},
    {ecRight, "&Right", vkRight, Shift(vkRight), Shift(Alt(vkRight)), "Move cursor right one char"},
    {ecUp, "&Up", vkUp, Shift(vkUp), Shift(Alt(vkUp)), "Move cursor up one line"},
    {ecDown, "&Down", vkDown, Shift(vkDown), Shift(Alt(vkDown)), "Move cursor down one line"},
    {ecWordLeft, "Word Left", Ctrl(vkLeft), Ctrl(Shift(vkLeft)), Ctrl(Shift(Alt(vkLeft))),
     "Move cursor left one word"},
    {ecWordRight, "Word Right", Ctrl(vkRight), Ctrl(Shift(vkRight)), Ctrl(Shift(Alt(vkRight))),
     "Move cursor right one word"},
    {ecBeginOfLine, "Begin of Line", 0, 0, 0, "Move cursor to beginning of line"},
    {ecEndOfLine, "End of Line", 0, 0, 0, "Move cursor to end of line"},
    {ecPageUp, "Page Up", vkPrior, Shift(vkPrior), Shift(Alt(vkPrior)), "Move cursor up one page"},
    {ecPageDown, "Page Down", vkNext, Shift(vkNext), Shift(Alt(vkNext)),
     "Move cursor down one page"},
    // The descriptions of 11 and 12 name the opposite directions; they are kept as shown.
    {ecPageLeft, "Page Left", 0, 0, 0, "Move cursor right one page"},
    {ecPageRight, "Page Right", 0, 0, 0, "Move cursor left one page"},
    {ecTopOfPage, "Top of Page", Ctrl(vkPrior), Ctrl(Shift(vkPrior)), Ctrl(Shift(Alt(vkPrior))),
     "Move cursor to top of page"},
    {ecBottomOfPage, "Bottom of Page", Ctrl(vkNext), Ctrl(Shift(vkNext)), Ctrl(Shift(Alt(vkNext))),
     "Move cursor to bottom of page"},
    {ecBeginOfText, "Begin of Text", Ctrl(vkHome), Ctrl(Shift(vkHome)), Ctrl(Shift(Alt(vkHome))),
     "Move cursor to absolute beginning"},
    {ecEndOfText, "End of Text", Ctrl(vkEnd), Ctrl(Shift(vkEnd)), Ctrl(Shift(Alt(vkEnd))),
     "Move cursor to absolute end"},
    // Shift+Alt+Home belongs to command 432 (swap marker), so 218 has no key.
    {ecFirstChar, "First Char", vkHome, Shift(vkHome), 0, "Move cursor to first char of line"},
    {ecLastChar, "Last Char", vkEnd, Shift(vkEnd), Shift(Alt(vkEnd)),
     "Move cursor to last char of line"},
    {ecLeftUp, "Left-up", 0, 0, 0, "Move cursor left and up at line start"},
};

// A command without selection variants. Unlike a movement command it can have an alternative key
// and two-key combinations.
struct OtherCommand {
    int32_t command;
    std::string_view caption;
    std::string_view description;
    // 32 bits wide to hold a two-key combination: TwoKeys(Ctrl('K'), 'N') has Ctrl+K in the low
    // half and N in the high half. A single key leaves the high half 0.
    uint32_t key1;
    // An alternative to key1, not the second key of a combination: copy answers to Ctrl+C and also
    // to Ctrl+Insert.
    uint32_t key2;
};

// Ctrl+O and Ctrl+K start two-key combinations here, so neither may also be bound alone: an
// earlier entry with the single key would hide the combinations, and a later one would never be
// reached. For the same reason a new entry whose key is already used by an earlier one gets no
// effect from that key.
constexpr OtherCommand kOtherCommands[] = {
    {ecScrollUp, "Scroll Up", "Scroll up one line leaving cursor position unchanged", Ctrl(vkUp),
     0},
    {ecScrollDown, "Scroll Down", "Scroll down one line leaving cursor position unchanged",
     Ctrl(vkDown), 0},
    {ecScrollLeft, "Scroll Left", "Scroll left one char leaving cursor position unchanged", 0, 0},
    {ecScrollRight, "Scroll Right", "Scroll right one char leaving cursor position unchanged", 0,
     0},
    {ecScrollPageUp, "Scroll Page Up", "Scroll up one page leaving cursor position unchanged", 0,
     0},
    {ecScrollPageDown, "Scroll Page Down", "Scroll down one page leaving cursor position unchanged",
     0, 0},
    {ecScrollPageLeft, "Scroll Page Left",
     "Scroll left one screen leaving cursor position unchanged", 0, 0},
    {ecScrollPageRight, "Scroll Page Right",
     "Scroll right one screen leaving cursor position unchanged", 0, 0},
    {ecScrollToBegin, "Scroll to begin",
     "Scroll to absolute beginning leaving cursor position unchanged", 0, 0},
    {ecScrollToEnd, "Scroll to end", "Scroll to absolute end leaving cursor position unchanged", 0,
     0},
    {ecScrollToLeft, "Scroll to left", "Scroll to absolute left leaving cursor position unchanged",
     0, 0},
    {ecScrollToRight, "Scroll to right",
     "Scroll to absolute right leaving cursor position unchanged", 0, 0},
    {ecCopy, "&Copy", "Copy selection to clipboard", Ctrl('C'), Ctrl(vkInsert)},
    {ecCut, "Cu&t", "Cut selection to clipboard", Ctrl('X'), 0},
    {ecPaste, "&Paste", "Paste clipboard to current position", Ctrl('V'), Shift(vkInsert)},
    {ecUndo, "&Undo", "Perform undo if available", Ctrl('Z'), Alt(vkBack)},
    {ecRedo, "&Redo", "Perform redo if available", Ctrl(Shift('Z')), 0},
    {ecSelectAll, "Select &All", "Select entire contents of editor, cursor to end", Ctrl('A'), 0},
    {ecDelete, "&Delete", "Delete current selection", Ctrl(vkDelete), 0},
    {ecCopyAsRTF, "Copy As RTF", "Copy to clipboard in RTF format", 0, 0},
    {ecBackDeleteChar, "Back Delete Char", "Delete last char (i.e. backspace key)", vkBack, 0},
    {ecDeleteChar, "Delete Char", "Delete char at cursor (i.e. delete key)", vkDelete, 0},
    {ecDeleteWord, "Delete Word", "Delete from cursor to next word", Ctrl('T'), 0},
    {ecBackDeleteWord, "Back Delete Word", "Delete from cursor to start of word", Ctrl(vkBack), 0},
    {ecDeleteToLineBegin, "Delete to Line Begin", "Delete from cursor to beginning of line",
     Ctrl('B'), 0},
    {ecDeleteToLineEnd, "Delete to Line End", "Delete from cursor to end of line", 0, 0},
    {ecDeleteLine, "Delete Line", "Delete current line", Ctrl('Y'), 0},
    {ecClearAll, "Clear all", "Delete everything", 0, 0},
    {ecNewLine, "New Line", "Break line at current position, move caret to new line", vkReturn, 0},
    {ecBreakLineAtCurrentPosition, "", "Break line at current position, leave caret", Ctrl('N'), 0},
    {ecIndent, "&Indent", "Indent selection", Ctrl(vkTab), 0},
    {ecUnindent, "&Unindent", "Unindent selection", Shift(vkTab), 0},
    {ecTabKey, "", "Tab key", vkTab, 0},
    {ecInsertTabChar, "", "Insert Tab char", Ctrl('I'), 0},
    {ecInsertMode, "Insert Mode", "Set insert mode", 0, 0},
    {ecOverwriteMode, "Overwrite Mode", "Set overwrite mode", 0, 0},
    {ecToggleInsertMode, "Toggle Insert Mode", "Toggle insert/overwrite mode", vkInsert, 0},
    {ecNormalSelection, "Normal Selection", "Normal selection mode", TwoKeys(Ctrl('O'), 'K'), 0},
    {ecColumnSelection, "Column Selection", "Column selection mode", TwoKeys(Ctrl('O'), 'C'), 0},
    {ecLineSelection, "Line Selection", "Line selection mode", TwoKeys(Ctrl('O'), 'L'), 0},
    {ecWordUpperCase, "Word Upper Case", "Upper case to current or previous word", 0, 0},
    {ecWordLowerCase, "Word Lower Case", "Lower case to current or previous word", 0, 0},
    {ecWordToggleCase, "Word Toggle Case", "Toggle case to current or previous word", 0, 0},
    {ecWordTitleCase, "Word Title Case", "Title case to current or previous word", 0, 0},
    {ecSelectionUpperCase, "Selection Upper Case",
     "Upper case to current selection or current char", TwoKeys(Ctrl('K'), 'N'), 0},
    {ecSelectionLowerCase, "Selection Lower Case",
     "Lower case to current selection or current char", TwoKeys(Ctrl('K'), 'O'), 0},
    {ecSelectionToggleCase, "Selection Toggle Case",
     "Toggle case to current selection or current char", 0, 0},
    {ecSelectionTitleCase, "Selection Title Case", "Title case to current selection", 0, 0},
    {ecToggleCollapse, "Toggle Collapse", "Collapse/expand block at current line", 0, 0},
    {ecCollapse, "Collapse", "Collapse block at current line", 0, 0},
    {ecExpand, "Expand", "Expand block at current line", 0, 0},
    {ecFullCollapse, "Full Collapse", "Collapse all blocks in the text", 0, 0},
    {ecFullExpand, "Full Expand", "Expand all collapsed blocks in the text", 0, 0},
    {ecCollapseSelection, "Collapse Selection", "Collapse selected block", 0, 0},
    {ecToggleCollapseNearest, "Toggle Collapse Nearest", "Collapse/expand nearest block",
     Ctrl(vkEqual), 0},
    {ecShowNonPrinted, "Show Non Printed", "Show/Hide non printed text/characters", 0, 0},
    {ecGotoBookmark0, "Goto Bookmark 0", "Goto Bookmark 0", Ctrl('0'), 0},
    {ecGotoBookmark1, "Goto Bookmark 1", "Goto Bookmark 1", Ctrl('1'), 0},
    {ecGotoBookmark2, "Goto Bookmark 2", "Goto Bookmark 2", Ctrl('2'), 0},
    {ecGotoBookmark3, "Goto Bookmark 3", "Goto Bookmark 3", Ctrl('3'), 0},
    {ecGotoBookmark4, "Goto Bookmark 4", "Goto Bookmark 4", Ctrl('4'), 0},
    {ecGotoBookmark5, "Goto Bookmark 5", "Goto Bookmark 5", Ctrl('5'), 0},
    {ecGotoBookmark6, "Goto Bookmark 6", "Goto Bookmark 6", Ctrl('6'), 0},
    {ecGotoBookmark7, "Goto Bookmark 7", "Goto Bookmark 7", Ctrl('7'), 0},
    {ecGotoBookmark8, "Goto Bookmark 8", "Goto Bookmark 8", Ctrl('8'), 0},
    {ecGotoBookmark9, "Goto Bookmark 9", "Goto Bookmark 9", Ctrl('9'), 0},
    {ecToggleBookmark0, "Toggle Bookmark 0", "Toggle Bookmark 0", Ctrl(Shift('0')), 0},
    {ecToggleBookmark1, "Toggle Bookmark 1", "Toggle Bookmark 1", Ctrl(Shift('1')), 0},
    {ecToggleBookmark2, "Toggle Bookmark 2", "Toggle Bookmark 2", Ctrl(Shift('2')), 0},
    {ecToggleBookmark3, "Toggle Bookmark 3", "Toggle Bookmark 3", Ctrl(Shift('3')), 0},
    {ecToggleBookmark4, "Toggle Bookmark 4", "Toggle Bookmark 4", Ctrl(Shift('4')), 0},
    {ecToggleBookmark5, "Toggle Bookmark 5", "Toggle Bookmark 5", Ctrl(Shift('5')), 0},
    {ecToggleBookmark6, "Toggle Bookmark 6", "Toggle Bookmark 6", Ctrl(Shift('6')), 0},
    {ecToggleBookmark7, "Toggle Bookmark 7", "Toggle Bookmark 7", Ctrl(Shift('7')), 0},
    {ecToggleBookmark8, "Toggle Bookmark 8", "Toggle Bookmark 8", Ctrl(Shift('8')), 0},
    {ecToggleBookmark9, "Toggle Bookmark 9", "Toggle Bookmark 9", Ctrl(Shift('9')), 0},
    {ecDropMarker, "Drop marker", "Drops marker to the current position", Alt(vkHome), 0},
    {ecCollectMarker, "Collect marker", "Collect marker (jump back)", Alt(vkEnd), 0},
    {ecSwapMarker, "Swap marker", "Swap marker (keep position, jump back)", Shift(Alt(vkHome)), 0},
    {ecJumpToMatchingBracket, "Jump to matching bracket",
     "Jump to matching bracket (change range side)", Ctrl(vkLeftBracket), 0},
    {ecIncrementalSearch, "Incremental Search", "Incremental Search", Ctrl('E'), 0},
};

// The description of a selection variant: "Move cursor " becomes "Move cursor and select " or
// "Move cursor and column select ".
std::string VariantDescription(std::string_view base, std::string_view replacement) {
    // The trailing space belongs to the match, so a replacement has to end with a space too or the
    // next word would be joined to it.
    constexpr std::string_view kMoveCursor = "Move cursor ";
    std::string text(base);
    // Only the first occurrence is replaced, and a text without the phrase comes back unchanged.
    // For "Move cursor left one char" the match is at 0 with 12 characters, giving "Move cursor
    // and select left one char".
    if (const size_t at = text.find(kMoveCursor); at != std::string::npos)
        text.replace(at, kMoveCursor.size(), replacement);
    return text;
}

// Appends without clearing or checking for repeats, so a second call on the same table would
// register every command twice. The separate passes put all plain movements first, then all
// selecting ones, then all column-selecting ones, which fixes the indexes seen through Items.
void AddDefaultCommands(TecCommands& commands) {
    for (const MovementCommand& m : kMovementCommands)
        commands.AddCommand(m.command, std::string(m.caption), std::string(m.description), m.key);
    // Variants with key 0 are registered as well: the selecting form of "Begin of Line" has no key
    // but can still be found by its number.
    for (const MovementCommand& m : kMovementCommands)
        commands.AddCommand(SelectVariant(m.command), "",
                            VariantDescription(m.description, "Move cursor and select "),
                            m.selectKey);
    // Key2 is left at its default of 0 for movement commands, in this pass as in the two before
    // it.
    for (const MovementCommand& m : kMovementCommands)
        commands.AddCommand(ColumnSelectVariant(m.command), "",
                            VariantDescription(m.description, "Move cursor and column select "),
                            m.columnSelectKey);
    // Registered last, so a movement command or variant wins if one of these entries is given the
    // same key.
    for (const OtherCommand& c : kOtherCommands)
        commands.AddCommand(c.command, std::string(c.caption), std::string(c.description), c.key1,
                            c.key2);
}

} // namespace

// Compares the first keys in the low halves, then the second keys in the high halves. Because 0
// means no match and -1 means a started combination, a command numbered 0 or -1 could not be told
// apart from those answers.
int32_t MatchKeys(int32_t Command, uint32_t Key1, uint32_t Key2, uint32_t Keys) {
    // A value below 0x10000 has an empty high half, so no second key has been pressed yet.
    const bool singleKey = Keys < 0x10000;
    // Key1 is judged before Key2. If Key1 is a combination starting with Keys and Key2 is exactly
    // Keys, the answer is -1, not Command.
    for (const uint32_t key : {Key1, Key2}) {
        // The test for 0 is needed because a Keys of 0 would otherwise equal an unset key and
        // trigger the command.
        if (key == 0 || (key & 0xFFFF) != (Keys & 0xFFFF)) continue;
        // Equal high halves mean a full match, both for two single keys (0 and 0) and for two
        // combinations with the same second key.
        if ((key >> 16) == (Keys >> 16)) return Command;
        // The first keys agree but the second ones differ. Ctrl+K alone against Ctrl+K, N has 0
        // against N, so the combination has begun and the caller should wait for another key.
        if (singleKey) return -1;
    }
    // Also reached when both are combinations with different second keys, such as Ctrl+K, X
    // against Ctrl+K, N, and when Keys is a combination but the command has only its first key.
    return 0;
}

// Repeated numbers and keys are accepted: FindCommand and KeyToCommand then give the earlier
// entry. Adding may move the storage, so references from Items and pointers from FindCommand must
// not be kept across a call.
void TecCommands::AddCommand(int32_t Command, std::string Caption, std::string Description,
                             uint32_t Key1, uint32_t Key2) {
    // The values follow the field order of TecCommand, with the keys before the texts, which
    // differs from the parameter order.
    entries_.push_back({Command, Key1, Key2, std::move(Caption), std::move(Description)});
}

const TecCommand& TecCommands::Items(int32_t index) const {
    // The index is tested while still signed, so a negative one is caught before the conversion to
    // size_t would turn it into a huge value.
    if (index < 0 || index >= Count())
        throw std::out_of_range("command index " + std::to_string(index) + " out of range");
    return entries_[size_t(index)];
}

// A linear search. The pointer refers into the table's own storage and lives no longer than the
// table.
const TecCommand* TecCommands::FindCommand(int32_t Command) const {
    // Iterating by reference matters here, since the address of the entry is returned; a copy
    // would be gone after the loop.
    for (const TecCommand& entry : entries_)
        if (entry.Command == Command) return &entry;
    return nullptr;
}

// A -1 also ends the search, so an earlier combination that starts with Keys beats a later command
// bound to exactly that key. Ctrl+K gives -1 at the upper-case selection entry; the following
// lookup of Ctrl+K, O passes that entry with 0 and stops at the lower-case one.
int32_t TecCommands::KeyToCommand(uint32_t Keys) const {
    for (const TecCommand& entry : entries_)
        if (const int32_t answer = MatchKeys(entry.Command, entry.Key1, entry.Key2, Keys))
            return answer;
    // Reached for an unbound combination, for a Keys of 0 and for an empty table.
    return 0;
}

const TecCommands& DefaultCommands() {
    // Filled in place, because TecCommands cannot be copied or assigned from a finished table.
    static TecCommands commands;
    // The initializer of a function-local static runs once, even when several threads make the
    // first call together, and the others wait for it. The comma expression runs the registration
    // and yields true. It has to follow the declaration of commands, which it fills.
    static const bool built = (AddDefaultCommands(commands), true);
    (void)built;
    // The const reference keeps callers from adding entries to the shared table, and it stays
    // valid until static objects are destroyed at program exit.
    return commands;
}

} // namespace kalvet
