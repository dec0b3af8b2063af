// Collapsed (folded) ranges of one editor and the hidden line intervals they make. The fold
// structure comes from the analysis; which folds are collapsed belongs to each editor.
#pragma once

#include "syntax/range_lists.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kalvet {

enum TCollapseStyle : uint8_t { csLineSeparator, csRegionName, csNameWhenDefined };

struct TCollapsedRange {
    int32_t Line = 0;      // first line; it stays visible
    int32_t LineCount = 0; // lines Line + 1 ... Line + LineCount - 1 are hidden
    int32_t StartPos = 0;  // offsets of the range's start and end in the text
    int32_t EndPos = 0;
    bool Valid = true;   // created or re-synchronised since the last change that reached it
    bool Manual = false; // made from a selection: never re-synchronised with the analysis
    std::string Caption;
    [[nodiscard]] int32_t GetKey() const { return Line; }
};

class TCollapsedRanges {
public:
    TCollapsedRanges() = default;
    TCollapsedRanges(const TCollapsedRanges&) = delete;
    TCollapsedRanges& operator=(const TCollapsedRanges&) = delete;

    [[nodiscard]] int32_t Count() const { return FItems.Count(); }
    [[nodiscard]] const TCollapsedRange& Items(int32_t index) const { return FItems.Items(index); }
    void Add(TCollapsedRange range);
    void Delete(int32_t index);
    void Clear();
    // Index of the outermost range that begins at the line, -1 when none does.
    [[nodiscard]] int32_t IndexAtLine(int32_t line) const;
    // Indexes of the ranges that hide the line, outermost first.
    [[nodiscard]] std::vector<int32_t> RangesHiding(int32_t line) const;

    // Hidden line intervals [Line + 1, Line + LineCount), joined where they touch.
    [[nodiscard]] const TRangeList<TRange>& Hidden() const;
    [[nodiscard]] bool IsHidden(int32_t line) const;
    // The line itself when visible, else the nearest visible line after (forward) or before
    // the hidden interval holding it; may lie outside the text.
    [[nodiscard]] int32_t NextVisibleLine(int32_t line, bool forward) const;
    // Number of hidden lines below the line.
    [[nodiscard]] int32_t HiddenBefore(int32_t line) const;

    // A text change (offsets as reported by the line store): ranges the change reaches are
    // no longer valid; a change inside a range or a deletion reaching its start removes it;
    // ranges after the change move with it, both ends.
    void TextChanged(int32_t pos, int32_t count, int32_t lineChange);
    // Re-synchronisation with the analysis: refresh is called for every range that is neither
    // Valid nor Manual; it updates the range and returns true, or returns false to remove it.
    void Resync(const std::function<bool(TCollapsedRange&)>& refresh);

    // Ordered keys, every range at least two lines, hidden intervals matching the items.
    [[nodiscard]] bool CheckInvariants() const;

    // Bumped on every change, so that holders of derived data know when to refresh it.
    [[nodiscard]] uint32_t Version() const { return FVersion; }

private:
    void Changed() {
        FHiddenValid = false;
        ++FVersion;
    }
    void Rebuild() const;

    TSortedList<TCollapsedRange> FItems;
    mutable TRangeList<TRange> FHidden{true};
    mutable std::vector<int32_t> FHiddenPrefix; // hidden lines before each interval
    mutable bool FHiddenValid = true;
    uint32_t FVersion = 0;
};

} // namespace kalvet
