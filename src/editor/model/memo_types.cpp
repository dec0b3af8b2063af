// Member names of the editor's enumerations and the tab list.
#include "editor/model/memo_types.h"

#include "settings/prop_builders.h"

#include <algorithm>
#include <cstring>

namespace kalvet {

// Gives the editor's enumerations their text names and does the column arithmetic of tab stops.
// Names are matched to values by position, so they must stand in the order of the enumerators.
// Text read by SetAsString goes through Add, which keeps the stops ascending and distinct;
// NextTabStop relies on that order for its binary search, and VisualColumn calls it for each tab
// it crosses.
const TEnumInfo kSyntaxMemoOptionInfo{
    "TSyntaxMemoOption",
    {"soOverwriteBlocks",    "soPersistentBlocks", "soEnableBlockSel",     "soDoubleClickLine",
     "soKeepCaretInText",    "soCopyAsRTF",        "soHideSelection",      "soHideDynamic",
     "soAutoIndentMode",     "soBackUnindent",     "soGroupUndo",          "soGroupRedo",
     "soFixedLineHeight",    "soDragText",         "soCallapseEmptyLines", "soAutoSelect",
     "soKeepTrailingBlanks", "soFloatMarkers",     "soUndoAfterSave",      "soDisableSelection",
     "soAlwaysShowCaret",    "soDrawCurLineFocus", "soHideCursorOnType",   "soScrollLastLine",
     "soGreedySelect",       "soKeepSelMode",      "soSmartCaret",         "soBreakOnRightMargin",
     "soOptimalFill"}};
const TEnumInfo kSelectionModeInfo{"TSyntSelectionMode",
                                   {"msNone", "msNormal", "msColumn", "msLine"}};
const TEnumInfo kTabModeInfo{"TTabMode", {"tmTabChar", "tmSpaces", "tmDialog", "tmSmartTab"}};

void TTabList::Add(int32_t stop) {
    const auto it = std::lower_bound(FStops.begin(), FStops.end(), stop);
    // The check precedes the insertion, so a refused duplicate leaves the list as it was.
    if (it != FStops.end() && *it == stop) throw EPropertyError("Duplicate tab position");
    FStops.insert(it, stop);
}

int32_t TTabList::NextTabStop(int32_t column) const {
    if (FStops.empty()) return column + 1;
    // Strictly greater, so a tab that starts exactly on a stop still advances.
    const auto it = std::upper_bound(FStops.begin(), FStops.end(), column);
    if (it != FStops.end()) return *it;
    const int32_t last = FStops.back();
    int32_t step = FStops.size() > 1 ? last - FStops[FStops.size() - 2] : last;
    // A single stop at 0 gives a step of 0, which would divide by zero below.
    if (step <= 0) step = 1;
    // With stops 4 and 10 the step is 6, so column 17 gives 10 + 6 * (7 / 6 + 1) = 22. The sum is
    // taken in 64 bits because it can pass INT32_MAX.
    const int64_t next = int64_t(last) + int64_t(step) * ((int64_t(column) - last) / step + 1);
    return int32_t(std::min<int64_t>(next, INT32_MAX));
}

int32_t VisualColumn(std::string_view line, int32_t x, const TTabList& tabs) {
    const int32_t n = std::clamp(x, 0, int32_t(line.size()));
    int32_t col = 0;
    int32_t i = 0;
    // Characters between tabs count one column each: jump from tab to tab.
    while (i < n) {
        const void* tab = std::memchr(line.data() + i, '\t', size_t(n - i));
        if (!tab) {
            col += n - i;
            break;
        }
        const auto at = int32_t(static_cast<const char*>(tab) - line.data());
        col = tabs.NextTabStop(col + (at - i));
        i = at + 1;
    }
    // Positions past the end of the line count one column each. With a stop at 4, "ab\tc" and x =
    // 7 give 4 after the tab, 5 after the c and 8 here; a negative x gives 0.
    return col + std::max(x - n, 0);
}

std::string TTabList::AsString() const {
    std::string s;
    for (const int32_t stop : FStops) {
        if (!s.empty()) s += ' ';
        s += std::to_string(stop);
    }
    return s;
}

void TTabList::SetAsString(std::string_view text) {
    FStops.clear();
    size_t i = 0;
    struct Notify {
        // The destructor reports the change once, after the last stop, and also when Add throws
        // halfway, since the old stops are already gone by then. OnChange must not throw from
        // here.
        TTabList& list;
        ~Notify() {
            if (list.OnChange) list.OnChange();
        }
    } notify{*this};
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        int64_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Capped at each digit so that a long run cannot overflow; two oversized numbers both
            // become INT32_MAX and count as duplicates.
            v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
            ++i;
        }
        Add(int32_t(v));
    }
}

const TClassInfo& TTabList::StaticClassInfo() {
    static const TClassInfo info{"TTabList",
                                 nullptr,
                                 {StrProp<TTabList>(
                                     "AsString", [](const TTabList& o) { return o.AsString(); },
                                     [](TTabList& o, const std::string& v) { o.SetAsString(v); })}};
    return info;
}

} // namespace kalvet
