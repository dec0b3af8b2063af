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

// Sets a flag for the length of a scope (with DragPending: caret moves leave the selection and
// its anchor alone).
struct TFlagScope {
    TFlagScope(bool& f, bool value) : flag(f), saved(f) { flag = value; }
    ~TFlagScope() { flag = saved; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;
    bool& flag;
    bool saved;
};

} // namespace kalvet
