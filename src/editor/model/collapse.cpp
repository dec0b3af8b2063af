// Collapsed ranges: the sorted list, its hidden intervals and how text changes move them.
#include "editor/model/collapse.h"

#include <algorithm>

namespace kalvet {

// Keeps the folded ranges sorted by first line and derives from them the line intervals they hide.
// Edits to the list go through Changed(), which marks the derived intervals stale and bumps the
// version; the next query that needs them rebuilds them through Hidden(). After a text edit,
// TextChanged moves, drops or invalidates ranges, and a later Resync lets the caller refresh the
// invalid ones.
void TCollapsedRanges::Add(TCollapsedRange range) {
    FItems.Add(std::move(range));
    Changed();
}

void TCollapsedRanges::Delete(int32_t index) {
    FItems.Delete(index);
    Changed();
}

void TCollapsedRanges::Clear() {
    // An already empty list returns early, so the version is not bumped for nothing.
    if (FItems.Count() == 0) return;
    FItems.Clear();
    Changed();
}

int32_t TCollapsedRanges::IndexAtLine(int32_t line) const {
    int32_t i = FItems.IndexOfKey(line);
    if (i < 0) return -1;
    // Equal keys lie together: take the one that hides most.
    while (i > 0 && FItems.Items(i - 1).Line == line) --i;
    int32_t best = i;
    // The strict comparison keeps the earliest entry when several hide equally many lines.
    for (int32_t j = i + 1; j < FItems.Count() && FItems.Items(j).Line == line; ++j)
        if (FItems.Items(j).LineCount > FItems.Items(best).LineCount) best = j;
    return best;
}

std::vector<int32_t> TCollapsedRanges::RangesHiding(int32_t line) const {
    std::vector<int32_t> found;
    if (!IsHidden(line)) return found;
    // Keys are sorted, so the scan can stop at the first range starting at or after the line; a
    // range never hides its own first line.
    for (int32_t i = 0; i < FItems.Count() && FItems.Items(i).Line < line; ++i) {
        const TCollapsedRange& r = FItems.Items(i);
        if (line < r.Line + r.LineCount) found.push_back(i);
    }
    return found;
}

void TCollapsedRanges::Rebuild() const {
    FHidden.Clear();
    for (const TCollapsedRange& r : FItems)
        if (r.LineCount > 1) FHidden.Add(TRange(r.Line + 1, r.Line + r.LineCount));
    // Each prefix is the sum of the lengths before it: intervals [3, 6) and [10, 12) give prefixes
    // 0 and 3.
    FHiddenPrefix.clear();
    int32_t sum = 0;
    for (const TRange& r : FHidden) {
        FHiddenPrefix.push_back(sum);
        sum += r.Length();
    }
    FHiddenValid = true;
}

const TRangeList<TRange>& TCollapsedRanges::Hidden() const {
    if (!FHiddenValid) Rebuild();
    return FHidden;
}

bool TCollapsedRanges::IsHidden(int32_t line) const {
    if (FItems.Count() == 0) return false;
    return Hidden().IndexAt(line) >= 0;
}

int32_t TCollapsedRanges::NextVisibleLine(int32_t line, bool forward) const {
    if (FItems.Count() == 0) return line;
    const TRangeList<TRange>& hidden = Hidden();
    const int32_t i = hidden.IndexAt(line);
    if (i < 0) return line;
    return forward ? hidden.Items(i).EndPos : hidden.Items(i).StartPos - 1;
}

int32_t TCollapsedRanges::HiddenBefore(int32_t line) const {
    if (FItems.Count() == 0) return 0;
    // Hidden() must run before FHiddenPrefix is read, since Rebuild fills both.
    const TRangeList<TRange>& hidden = Hidden();
    const int32_t i = hidden.IndexNear(line - 1);
    if (i < 0) return 0;
    const TRange& r = hidden.Items(i);
    return FHiddenPrefix[size_t(i)] + std::min(line, r.EndPos) - r.StartPos;
}

void TCollapsedRanges::TextChanged(int32_t pos, int32_t count, int32_t lineChange) {
    if (FItems.Count() == 0) return;
    bool changed = false;
    // Walks backwards so that deleting an item leaves the indexes still to be visited unchanged.
    for (int32_t i = FItems.Count() - 1; i >= 0; --i) {
        TCollapsedRange& r = FItems.Items(i);
        // A range ending before the change is skipped rather than ending the loop, because an
        // enclosing range with a smaller key may still reach past pos.
        if (r.EndPos < pos) continue;
        r.Valid = false;
        // count is negative for a deletion: with pos 10 and count -5, a range starting at 12 is
        // removed, while one starting at 15 survives and moves to 10.
        if (r.StartPos < pos || r.StartPos < pos - count) {
            FItems.Delete(i);
            changed = true;
            continue;
        }
        // Every range from here on moves by the same amount, so the key order stays.
        r.StartPos += count;
        r.EndPos += count;
        if (lineChange != 0) {
            r.Line += lineChange;
            changed = true;
        }
    }
    // Moved offsets alone leave the hidden lines as they were, so only a removal or a line shift
    // invalidates them.
    if (changed) Changed();
}

void TCollapsedRanges::Resync(const std::function<bool(TCollapsedRange&)>& refresh) {
    std::vector<TCollapsedRange> kept;
    bool changed = false;
    for (const TCollapsedRange& item : FItems) {
        // refresh works on a copy, so the list stays intact while the callback runs.
        TCollapsedRange r = item;
        if (!r.Valid && !r.Manual) {
            changed = true;
            if (!refresh(r)) continue;
            r.Valid = true;
        }
        kept.push_back(std::move(r));
    }
    if (!changed) return;
    // Refreshed lines may change the order of the keys: sort again.
    FItems.Clear();
    for (TCollapsedRange& r : kept) FItems.Add(std::move(r));
    Changed();
}

bool TCollapsedRanges::CheckInvariants() const {
    if (!FItems.IsValid()) return false;
    for (const TCollapsedRange& r : FItems)
        if (r.LineCount < 2 || r.StartPos > r.EndPos) return false;
    const TRangeList<TRange>& hidden = Hidden();
    if (!hidden.IsValid()) return false;
    for (const TCollapsedRange& r : FItems)
        for (int32_t l = r.Line + 1; l < r.Line + r.LineCount; ++l)
            if (hidden.IndexAt(l) < 0) return false;
    return true;
}

} // namespace kalvet
