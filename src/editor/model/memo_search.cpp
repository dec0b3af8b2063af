// The editor's side of the search engine.
#include "editor/model/memo_search.h"

namespace kalvet {

std::string TMemoSearchTarget::WordAtCaret() const {
    int32_t start = 0, end = 0;
    if (!FMemo.WordAtCaret(start, end)) return {};
    return FMemo.Lines().CopyRange(start, end - start);
}

bool TMemoSearchTarget::CanReplace(int32_t offset, int32_t count) {
    return count > 0 ? FMemo.CanDeleteText(offset, count) : FMemo.CanInsertText(offset);
}

bool TMemoSearchTarget::ReplaceRange(int32_t offset, int32_t count, std::string_view text) {
    // The line store keeps a CR LF pair together and moves an edit away from its middle. A
    // replacement that would split such a pair or make one at its edges takes the CR before it
    // and the LF after it in, unchanged, so that it lands exactly where it was found (and its
    // undo record restores it exactly).
    const std::string_view all = Text();
    int32_t start = offset, end = offset + count;
    while (start > 0 && all[size_t(start - 1)] == '\r') --start;
    while (end < int32_t(all.size()) && all[size_t(end)] == '\n') ++end;
    if (start == offset && end == offset + count) return FMemo.ReplaceRange(offset, count, text);
    std::string widened(all.substr(size_t(start), size_t(offset - start)));
    widened += text;
    widened += all.substr(size_t(offset + count), size_t(end - offset - count));
    return FMemo.ReplaceRange(start, end - start, widened);
}

void TMemoSearchTarget::AddSearchMark(int32_t offset, int32_t length, bool keep) {
    if (length <= 0) return;
    if (!keep) FMemo.ClearSearchMarks();
    FMemo.AddSearchMark({offset, length});
    if (!keep) Repaint();
}

} // namespace kalvet
