// Scoped helpers of the editor model's implementation files.
#pragma once

#include "editor/model/memo.h"

namespace kalvet {

// One BeginUpdate/EndUpdate pair: an undo group and no refresh until the outermost ends.
struct TCustomSyntaxMemo::TUpdateGuard {
    explicit TUpdateGuard(TCustomSyntaxMemo& m) : memo(m) { memo.BeginUpdate(); }
    ~TUpdateGuard() { memo.EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;
    TCustomSyntaxMemo& memo;
};

// Moves of the caret inside its scope leave the selection and its anchor alone.
struct TCaretOnly {
    explicit TCaretOnly(TCustomSyntaxMemo& memo) : flag(memo.DragPending), saved(flag) {
        flag = true;
    }
    ~TCaretOnly() { flag = saved; }
    TCaretOnly(const TCaretOnly&) = delete;
    TCaretOnly& operator=(const TCaretOnly&) = delete;
    bool& flag;
    bool saved;
};

} // namespace kalvet
