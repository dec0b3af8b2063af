// The undo history's rules: grouping, the limit and the modified flag.
#include "text/undo_history.h"

#include <algorithm>
#include <cstddef>

namespace kalvet {

// Holds the changes in one vector: applied records first, then the FUndone undone ones as a tail
// for redo. Add cuts that tail before it appends, and Trim then removes the oldest records from
// the front. BeginGroup fixes a group number in advance for the records that follow.
void TUndoHistory::Add(TUndoKind kind, std::string newText, std::string oldText, int32_t pos,
                       bool caretAfter) {
    if (FReplaying) return;
    DropUndone();
    int32_t group = 0;
    if (!FRecords.empty()) {
        const TUndoRec& last = FRecords.back();
        bool continues = false;
        if (last.Kind == kind && kind == ukDelete)
            continues = pos + (caretAfter ? int32_t(last.OldText.size()) : 0) == last.Pos;
        else if (last.Kind == kind && kind == ukInsert)
            continues = pos - (caretAfter ? int32_t(last.NewText.size()) : 0) == last.Pos;
        // Typing two characters at 5 and then more at 7 continues, since 7 - 2 == 5.
        group = continues ? last.Group : (FOpenGroup >= 0 ? FOpenGroup : last.Group + 1);
    }
    FRecords.push_back({kind, pos, std::move(newText), std::move(oldText), caretAfter, group});
    Trim();
}

void TUndoHistory::Clear() {
    FRecords.clear();
    FUndone = 0;
}

void TUndoHistory::SetModified(bool value) {
    FModified = value;
    // Modified is also true while CanUndo holds, so lowering the flag alone would not suffice.
    if (!value) Clear();
}

void TUndoHistory::SetLimit(int32_t value) {
    FLimit = value;
    DropUndone();
    Trim();
}

void TUndoHistory::BeginGroup() {
    // Looks at NextUndo, not the last record, because Add drops undone records first: with groups
    // 0, 1, 2 and the last undone, the open group is 2.
    if (FGroupNesting++ == 0) FOpenGroup = CanUndo() ? NextUndo().Group + 1 : 0;
}

void TUndoHistory::EndGroup() {
    if (FGroupNesting == 0) return;
    if (--FGroupNesting == 0) FOpenGroup = -1;
}

void TUndoHistory::DropUndone() {
    FRecords.resize(FRecords.size() - size_t(FUndone));
    FUndone = 0;
}

void TUndoHistory::Trim() {
    if (FLimit <= 0 || Count() <= FLimit) return;
    // With 1003 records and a limit of 1000, the three oldest go.
    FRecords.erase(FRecords.begin(), FRecords.begin() + std::ptrdiff_t(Count() - FLimit));
    FUndone = std::min(FUndone, Count());
    // What was cut off can no longer be undone, so the text stays changed.
    FModified = true;
}

bool TUndoHistory::CheckInvariants(std::string* why) const {
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (FUndone < 0 || FUndone > Count()) return fail("redo count outside the history");
    if (FLimit > 0 && Count() > FLimit) return fail("history longer than the limit");
    return true;
}

} // namespace kalvet
