// TUndoHistory: the undo history of one text, owned by its line store, so that every editor
// of that text sees one history and agrees on Modified, CanUndo, CanRedo and the limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalvet {

enum TUndoKind : uint8_t {
    ukInsert, // insertion or replacement: NewText stands at Pos where OldText stood
    ukDelete, // deletion: OldText stood at Pos
};

// One primitive change. CaretAfter: the caret stood after the text (typing, deleting forward)
// rather than before it (deleting backward).
struct TUndoRec {
    TUndoKind Kind = ukInsert;
    int32_t Pos = 0;
    std::string NewText;
    std::string OldText;
    bool CaretAfter = true;
    int32_t Group = 0;
};

class TUndoHistory {
public:
    TUndoHistory() = default;
    TUndoHistory(const TUndoHistory&) = delete;
    TUndoHistory& operator=(const TUndoHistory&) = delete;

    // Records a change; drops what was undone first, then trims to the limit. The record joins
    // the group of the last one when it continues it (typing on, deleting on in the same
    // direction), otherwise the open group when one is open, otherwise a new group. Ignored
    // while a redo replays the history.
    void Add(TUndoKind kind, std::string newText, std::string oldText, int32_t pos,
             bool caretAfter);

    [[nodiscard]] bool CanUndo() const { return Position() > 0; }
    [[nodiscard]] bool CanRedo() const { return FUndone > 0; }
    // The record the next undo reverts and the one the next redo repeats; only when allowed.
    [[nodiscard]] const TUndoRec& NextUndo() const { return FRecords[size_t(Position() - 1)]; }
    [[nodiscard]] const TUndoRec& NextRedo() const { return FRecords[size_t(Position())]; }
    // Marks NextUndo as undone, NextRedo as redone.
    void StepBack() { ++FUndone; }
    void StepForward() { --FUndone; }
    void Clear();

    // Changed since the last save or load: a change may be undone, or history was lost.
    [[nodiscard]] bool Modified() const { return FModified || CanUndo(); }
    // False clears the history as well.
    void SetModified(bool value);

    // At most Limit records are kept, 0 or less: no limit. Setting it drops what was undone.
    [[nodiscard]] int32_t Limit() const { return FLimit; }
    void SetLimit(int32_t value);

    // Nested groups: every record added while the outermost is open forms one group.
    void BeginGroup();
    void EndGroup();
    // While a redo replays records, Add records nothing.
    void SetReplaying(bool value) { FReplaying = value; }

    [[nodiscard]] int32_t Count() const { return int32_t(FRecords.size()); }
    [[nodiscard]] int32_t UndoneCount() const { return FUndone; }
    // The undone count lies within the history, which is not longer than the limit.
    [[nodiscard]] bool CheckInvariants(std::string* why = nullptr) const;

private:
    // Records before the undone ones.
    [[nodiscard]] int32_t Position() const { return int32_t(FRecords.size()) - FUndone; }
    void DropUndone();
    void Trim();

    std::vector<TUndoRec> FRecords;
    // The last FUndone records are undone; 0 <= FUndone <= size.
    int32_t FUndone = 0;
    int32_t FLimit = 1000;
    int32_t FGroupNesting = 0;
    // The group of records added inside an open group; -1 when none is open.
    int32_t FOpenGroup = -1;
    bool FModified = false;
    bool FReplaying = false;
};

} // namespace kalvet
