// One BeginUpdate/EndUpdate pair of an editor for the length of a scope: the changes made in
// it form one undo group, and the editor refreshes once at the end, also on an exception.
#pragma once

#include "editor/model/memo.h"

namespace kalvet {

class TMemoUpdateScope {
public:
    explicit TMemoUpdateScope(TCustomSyntaxMemo& memo) : FMemo(memo) { FMemo.BeginUpdate(); }
    ~TMemoUpdateScope() { FMemo.EndUpdate(); }
    TMemoUpdateScope(const TMemoUpdateScope&) = delete;
    TMemoUpdateScope& operator=(const TMemoUpdateScope&) = delete;

private:
    TCustomSyntaxMemo& FMemo;
};

} // namespace kalvet
