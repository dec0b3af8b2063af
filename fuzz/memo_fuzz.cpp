// Drives an editor with commands, options and selection modes taken from the input and
// checks its invariants after every step; at the end undoing everything must give back the
// starting text (no undo limit, every change recorded).
#include "editor/model/memo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// Commands that edit, move, select and use the clipboard; file and search commands are
// left out.
constexpr int32_t kCommands[] = {
    1,   2,   3,   4,   5,   6,   7,   8,   15,  16,  18,  19,  20,  102, 104, 106, 108, 202, 204,
    206, 301, 302, 303, 306, 307, 331, 332, 333, 334, 335, 336, 337, 339, 340, 341, 342, 350, 351,
    352, 353, 360, 362, 363, 365, 366, 367, 368, 373, 374, 375, 376, 411, 401, 430, 431, 432};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    using namespace kalvet;
    TMemoryClipboard clipboard;
    TSyntaxMemo memo;
    memo.SetClipboard(&clipboard);
    memo.SetUndoLimit(0);
    // The first bytes choose options (without those that drop records on saving) and the
    // tab mode; a prefix of the rest is the starting text.
    const TSyntaxMemoOptions options =
        (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16) & 0x1FFFFFFF;
    memo.SetOptions(options & ~OptionBit(soDisableSelection));
    memo.SetTabMode(TTabMode(data[3] % 4));
    size_t at = 4;
    const size_t textLength = size > at ? data[at++] % 64 : 0;
    std::string start(reinterpret_cast<const char*>(data + at), std::min(textLength, size - at));
    at += start.size();
    memo.Lines().SetText(start);
    const std::string initial = memo.Lines().Text();
    while (at + 2 <= size) {
        const int32_t command = kCommands[data[at] % std::size(kCommands)];
        const uint8_t arg = data[at + 1];
        at += 2;
        switch (command) {
        case 341:
            memo.ExecCommand(command, char(arg));
            break;
        case 342:
            memo.ExecCommand(command, std::string(arg % 3 ? "x\r\ny" : "\t z"));
            break;
        case 430:
            memo.ExecCommand(command, TPoint{arg % 16, arg / 16});
            break;
        case 303:
            clipboard.SetData(arg % 2 ? "ab\r\nc" : "q\tr", uint8_t(2 + arg % 2), std::nullopt);
            [[fallthrough]];
        default:
            if (arg < 40) memo.SetCaretPos({arg % 20, arg / 8});
            memo.ExecCommand(command);
        }
        std::string why;
        if (!memo.CheckInvariants(&why)) {
            fprintf(stderr, "invariant broken after command %d: %s\n", command, why.c_str());
            abort();
        }
    }
    while (memo.CanUndo()) memo.Undo();
    if (memo.Lines().Text() != initial) {
        fprintf(stderr, "undo did not restore the text\n");
        abort();
    }
    return 0;
}
