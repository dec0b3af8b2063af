// Folding in the editor: collapsing analysis ranges and selections, expanding, the fold state
// of a line, re-synchronisation after the analysis, and the scroll and fold commands.
#include "editor/model/memo.h"
#include "syntax/export.h"

#include <algorithm>

namespace kalvet {

bool TCustomSyntaxMemo::LastLineOf(int32_t startPos, int32_t endPos, int32_t& first,
                                   int32_t& last) const {
    const TSyntMemoStrings& lines = Lines();
    first = lines.OffsetToPos(startPos).Y;
    const TPoint end = lines.OffsetToPos(endPos);
    // An end at column 0 belongs to the line before.
    last = end.X == 0 ? end.Y - 1 : end.Y;
    if (last <= first) return false;
    // Blank lines are added only after the two-line test, so a one-line range does not become
    // collapsible through the blanks below it.
    if (HasOption(soCallapseEmptyLines))
        while (last + 1 < lines.Count() && lines.IsBlankLine(last + 1)) ++last;
    return true;
}

// Only adds the entry to FCollapsed. The layout is not told, so a caller has to follow up with
// CollapsedChanged, once for a whole batch if it likes. Handles from a failed lookup may be passed
// in, as the handle test rejects them.
bool TCustomSyntaxMemo::CollapseRange(int32_t handle) {
    TClientSyntAnalyzer* a = SyntObj();
    if (!a || !a->IsRangeHandle(handle)) return false;
    const auto [start, end] = a->GetRangeBounds(handle);
    int32_t first = 0, last = 0;
    if (!LastLineOf(start, end, first, last)) return false;
    TCollapsedRange r;
    r.Line = first;
    r.LineCount = last - first + 1;
    r.StartPos = start;
    r.EndPos = end;
    r.Caption = a->GetCollapsedText(handle);
    FCollapsed.Add(std::move(r));
    return true;
}

// The layout is updated before the caret test, because that test asks the layout which lines are
// hidden. Callers pass -1 when the change is not tied to one line.
void TCustomSyntaxMemo::CollapsedChanged(int32_t line, bool moveCaret) {
    FLayout.CollapsedChanged(line);
    if (moveCaret && FLayout.IsLineHidden(FCaretPos.Y))
        SetCaretPos(FLayout.ValidCaretPoint(FCaretPos, false));
}

bool TCustomSyntaxMemo::ToggleCollapse(int32_t line) {
    const int32_t at = FCollapsed.IndexAtLine(line);
    if (at >= 0) {
        FCollapsed.Delete(at);
        // Removing a range cannot hide the caret's line, so the caret stays where it is.
        CollapsedChanged(line, false);
        return true;
    }
    TClientSyntAnalyzer* a = SyntObj();
    if (!a || !CollapseRange(a->GetCollapsibleRangeAt(line))) return false;
    CollapsedChanged(line, true);
    return true;
}

bool TCustomSyntaxMemo::CollapseAtCaret() {
    TClientSyntAnalyzer* a = SyntObj();
    if (!a) return false;
    const int32_t handle = a->GetRangeAtPos(CaretStrPos());
    if (!CollapseRange(handle)) return false;
    // The range may begin well above the caret, so the line reported is that of the range's start.
    CollapsedChanged(Lines().OffsetToPos(a->GetRangeBounds(handle).first).Y, true);
    return true;
}

void TCustomSyntaxMemo::CollapseAll() {
    // Starting from an empty list also drops ranges made from a selection.
    FCollapsed.Clear();
    if (TClientSyntAnalyzer* a = SyntObj()) {
        // The ranges and the token count are read only after the whole text has been analysed.
        a->AnalyzeAll();
        const int32_t tokenCount = a->TokenCount();
        const std::vector<int32_t> levels =
            CollapseLevel != -1 ? a->RangeLevels() : std::vector<int32_t>();
        for (int32_t i = 0; i < a->RangeCount(); ++i) {
            const int32_t handle = a->RangeHandle(i);
            const TTextRange& r = a->Range(handle);
            if (r.EndIdx < 0 || r.EndIdx >= tokenCount) continue;
            if (r.Rule && r.Rule->NotCollapsed()) continue;
            // Levels are indexed by handle, not by the loop counter.
            if (CollapseLevel != -1 && levels[size_t(handle)] != CollapseLevel) continue;
            CollapseRange(handle);
        }
    }
    // Every first line of a range may now show a caption.
    FLayout.InvalidateLayout(false);
    CollapsedChanged(-1, true);
}

void TCustomSyntaxMemo::ExpandAll() {
    if (FCollapsed.Count() == 0) return;
    FCollapsed.Clear();
    FLayout.InvalidateLayout(false);
    CollapsedChanged(-1, false);
}

bool TCustomSyntaxMemo::CollapseSelection() {
    if (!CanCollapseSelection()) return false;
    int32_t first = 0, last = 0;
    if (!LastLineOf(FSelStart, FSelStart + FSelLength, first, last)) return false;
    TCollapsedRange r;
    r.Line = first;
    r.LineCount = last - first + 1;
    r.StartPos = FSelStart;
    r.EndPos = FSelStart + FSelLength;
    r.Manual = true;
    FCollapsed.Add(std::move(r));
    CollapsedChanged(first, true);
    return true;
}

void TCustomSyntaxMemo::ExpandLine(int32_t line) {
    const std::vector<int32_t> hiding = FCollapsed.RangesHiding(line);
    if (hiding.empty()) return;
    // Deleting from the back keeps the remaining indices valid, provided the list is ascending.
    for (auto it = hiding.rbegin(); it != hiding.rend(); ++it) FCollapsed.Delete(*it);
    FLayout.InvalidateLayout(false);
    FLayout.CollapsedChanged(-1);
}

// The editor's own collapsed ranges take precedence over the analysis.
int32_t TCustomSyntaxMemo::CollapseState(int32_t line) const {
    if (line < 0 || line >= Lines().Count()) return -3;
    if (FCollapsed.IndexAtLine(line) >= 0) return 1;
    const TClientSyntAnalyzer* a = SyntObj();
    return a ? a->GetLineCollapseState(line) : -3;
}

void TCustomSyntaxMemo::ResyncCollapsed() {
    TClientSyntAnalyzer* a = SyntObj();
    const int32_t before = FCollapsed.Count();
    // Looks the range up again by its start offset and refreshes its end and line span, which
    // edits may have changed.
    FCollapsed.Resync([this, a](TCollapsedRange& r) {
        if (!a) return false;
        const int32_t handle = a->FindRangeByStart(r.StartPos);
        if (handle < 0) return false;
        const auto [start, end] = a->GetRangeBounds(handle);
        int32_t first = 0, last = 0;
        if (!LastLineOf(start, end, first, last)) return false;
        r.Line = first;
        r.LineCount = last - first + 1;
        r.EndPos = end;
        return true;
    });
    // An equal count does not prove that nothing changed, since a surviving range may now cover
    // other lines.
    if (FCollapsed.Count() != before || before > 0) {
        FLayout.InvalidateLayout(false);
        FLayout.CollapsedChanged(-1);
    }
}

bool TCustomSyntaxMemo::HasHiddenStyles() const {
    // A handler can supply arbitrary entries at any offset, so hidden text has to be assumed.
    if (OnGetStyleEntry) return true;
    const TSyntAnalyzer* lexer = SyntaxAnalyzer();
    if (!lexer) return false;
    const std::vector<const TSyntaxFormat*> styles = ExportedStyles(lexer);
    return std::any_of(styles.begin(), styles.end(),
                       [](const TSyntaxFormat* s) { return s->Hidden(); });
}

bool TCustomSyntaxMemo::CanCollapseSelection() const {
    if (FSelectionMode == msColumn || FSelLength <= 0) return false;
    const TSyntMemoStrings& lines = Lines();
    return lines.OffsetToPos(FSelStart + FSelLength).Y > lines.OffsetToPos(FSelStart).Y;
}

} // namespace kalvet
