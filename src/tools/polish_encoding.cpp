// Polish re-encodings: the substitution rows of each command folded into one byte table, and
// the one-pass edit of the editor's text.
#include "tools/polish_encoding.h"

#include "tools/update_scope.h"

#include <span>
#include <utility>
#include <vector>

namespace kalvet {
namespace {

using TRow = std::pair<uint8_t, uint8_t>;

// Windows-1250 -> ISO-8859-2 for the six letters whose codes differ: ą Ą ś Ś ź Ź.
constexpr TRow kToIso[] = {{0xB9, 0xB1}, {0xA5, 0xA1}, {0x9C, 0xB6},
                           {0x8C, 0xA6}, {0x9F, 0xBC}, {0x8F, 0xAC}};
constexpr TRow kToWindows[] = {{0xB1, 0xB9}, {0xA1, 0xA5}, {0xB6, 0x9C},
                               {0xA6, 0x8C}, {0xBC, 0x9F}, {0xAC, 0x8F}};
constexpr TRow kToNonPolish[] = {{0xCA, 'E'}, {0xEA, 'e'}, {0xD3, 'O'}, {0xF3, 'o'}, {0xB9, 'a'},
                                 {0xA5, 'A'}, {0x9C, 's'}, {0x8C, 'S'}, {0xA3, 'L'}, {0xB3, 'l'},
                                 {0x9F, 'z'}, {0x8F, 'Z'}, {0xBF, 'z'}, {0xAF, 'Z'}, {0xC6, 'C'},
                                 {0xE6, 'c'}, {0xD1, 'N'}, {0xF1, 'n'}};

// Applying the rows one after another to every byte gives the same result as applying them
// to the whole text one after another.
std::array<uint8_t, 256> FoldRows(std::span<const TRow> rows) {
    std::array<uint8_t, 256> table{};
    for (size_t b = 0; b < table.size(); ++b) table[b] = uint8_t(b);
    for (const auto& [from, to] : rows)
        for (uint8_t& b : table)
            if (b == from) b = to;
    return table;
}

} // namespace

const std::array<uint8_t, 256>& PolishEncodingTable(TPolishEncoding encoding) {
    static const std::array<uint8_t, 256> tables[] = {FoldRows(kToIso), FoldRows(kToWindows),
                                                      FoldRows(kToNonPolish)};
    return tables[encoding];
}

namespace {

// The command as one edit from the first to the last changed byte (none when no byte
// changes): a single undo record, which one undo and one redo take back and forth whatever
// the grouping options, and which the undo limit can never cut in half.
std::vector<TTextEdit> EncodingEdits(const std::string& text,
                                     const std::array<uint8_t, 256>& table) {
    auto changes = [&table](char c) { return table[uint8_t(c)] != uint8_t(c); };
    size_t first = 0;
    while (first < text.size() && !changes(text[first])) ++first;
    if (first == text.size()) return {};
    size_t last = text.size() - 1;
    while (!changes(text[last])) --last;
    std::string converted = text.substr(first, last + 1 - first);
    for (char& c : converted) c = char(table[uint8_t(c)]);
    return {{int32_t(first), int32_t(converted.size()), std::move(converted)}};
}

} // namespace

void EncodePolishText(TCustomSyntaxMemo& memo, TPolishEncoding encoding) {
    if (memo.ReadOnly()) return;
    const std::vector<TTextEdit> edits =
        EncodingEdits(memo.Lines().Text(), PolishEncodingTable(encoding));
    if (!edits.empty()) {
        // The edit is a deletion followed by an insertion, which pulls positions inside it to
        // its start; the text keeps its length, so the old positions are valid again.
        const int32_t selStart = memo.SelStart(), selLength = memo.SelLength();
        std::vector<std::pair<int32_t, int32_t>> bookmarks;
        for (const auto& b : memo.Bookmarks())
            bookmarks.emplace_back(b->BookmarkIndex, b->Position);
        const TMemoUpdateScope update(memo);
        memo.ApplyEditsWithUndo(edits);
        for (const auto& [index, position] : bookmarks) memo.SetBookmark(index, position);
        memo.SetSelectionRaw(selStart, selLength);
        // Without a selection the anchor of the next Shift selection is the caret again.
        if (!memo.HasSelection()) memo.SetCaretPos(memo.CaretPos());
    }
    memo.SetModified(true);
}

} // namespace kalvet
