// Navigation: the screen-row moves of the smart caret, bookmarks, markers, the jump to the
// matching bracket, incremental search and key entry.
#include "editor/model/memo.h"
#include "editor/model/memo_update.h"

#include "platform/codepage.h"
#include "text/command_ids.h"

#include <algorithm>

namespace kalvet {

// ---- movement by screen rows ----

bool TCustomSyntaxMemo::SmartCaretMove(int32_t move) {
    TMemoLayout& layout = Layout();
    const TSyntMemoStrings& lines = Lines();
    // Up and down also cross unwrapped lines, so they are handled before the wrap test below. The
    // result is true even when the probe lands on the caret's own position.
    if (move == ecUp || move == ecDown) {
        // Through pixels, so the caret keeps its horizontal place across rows of any height.
        TPoint p = layout.PosToPixel(FCaretPos);
        const int32_t h = layout.RowHeight(FCaretPos.Y);
        p.X += 2;
        // The probe aims half a row beyond the current one. With h = 20 it moves by -10 or +30
        // pixels, which from the top of a row is the middle of a neighbour of the same height.
        p.Y += move == ecUp ? -h / 2 : h + h / 2;
        SetCaretPos(layout.PixelToPos(p.X, p.Y));
        return true;
    }
    if (move != ecBeginOfLine && move != ecEndOfLine && move != ecFirstChar && move != ecLastChar)
        return false;
    // Without word wrap, or with the caret below the last line, there are no screen rows to move
    // in. False leaves the caret untouched.
    if (!FWordWrap || FCaretPos.Y >= lines.Count()) return false;
    const std::vector<int32_t> breaks = layout.RowBreaks(FCaretPos.Y);
    if (breaks.empty()) return false;
    // A position at a break belongs to the row that starts there.
    const auto row = std::upper_bound(breaks.begin(), breaks.end(), FCaretPos.X);
    const int32_t rowStart = row == breaks.begin() ? 0 : *(row - 1);
    // With breaks {10, 20}, a line of 25 characters and the caret at 10, the row runs from 10 to
    // 19; at 22 it runs from 20 to 25. The end stops one short of the break because the break
    // position itself shows on the next row.
    const int32_t rowEnd = row == breaks.end() ? lines.LineLength(FCaretPos.Y) : *row - 1;
    SetCaretPos({move == ecBeginOfLine || move == ecFirstChar ? rowStart : rowEnd, FCaretPos.Y});
    return true;
}

// ---- bookmarks ----

TBookmark* TCustomSyntaxMemo::FindBookmark(int32_t index) const {
    // An index occurs once at most, because SetBookmark adds an entry only after this search
    // fails. The list keeps ownership; the pointer is good until the entry is erased.
    for (const auto& b : FBookmarks)
        if (b->BookmarkIndex == index) return b.get();
    return nullptr;
}

// -1 stands for a missing bookmark, since 0 is a valid position.
int32_t TCustomSyntaxMemo::BookmarkPos(int32_t index) const {
    const TBookmark* b = FindBookmark(index);
    return b ? b->Position : -1;
}

void TCustomSyntaxMemo::SetBookmark(int32_t index, int32_t position) {
    const TSyntMemoStrings& lines = Lines();
    // The end of the text is allowed, so a bookmark can stand behind the last character.
    position = std::clamp(position, 0, lines.TextLength());
    if (TBookmark* b = FindBookmark(index)) {
        b->Position = position;
        b->Line = lines.OffsetToPos(position).Y;
    } else {
        auto created = std::make_unique<TBookmark>();
        created->BookmarkIndex = index;
        created->Position = position;
        created->Line = lines.OffsetToPos(position).Y;
        // The reference outlives the move into the list: push_back takes over the pointer, while
        // the bookmark stays where it is.
        TBookmark& added = *created;
        FBookmarks.push_back(std::move(created));
        bool accept = true;
        // The bookmark is already in the list when the event runs, so FindBookmark sees it there;
        // a refusal has to take it out again. Moving an existing bookmark does not raise the
        // event.
        if (OnSetBookmark) OnSetBookmark(*this, added, accept);
        if (!accept) {
            std::erase_if(FBookmarks, [&added](const auto& b) { return b.get() == &added; });
            return;
        }
    }
    Layout().Invalidate();
}

// Three outcomes: a missing bookmark is set at the caret, one on the caret's line is removed, and
// one on another line moves to the caret.
void TCustomSyntaxMemo::ToggleBookmark(int32_t index) {
    TBookmark* b = FindBookmark(index);
    if (!b) {
        SetBookmark(index, CaretStrPos());
    } else if (b->Line == FCaretPos.Y) {
        std::erase_if(FBookmarks, [b](const auto& item) { return item.get() == b; });
    } else {
        // Moved, not re-created: the picture and hint given by OnSetBookmark stay.
        b->Position = CaretStrPos();
        b->Line = Lines().OffsetToPos(b->Position).Y;
    }
    Layout().Invalidate();
}

void TCustomSyntaxMemo::GotoBookmark(int32_t index) {
    if (const TBookmark* b = FindBookmark(index)) SetCaretStrPos(b->Position);
}

void TCustomSyntaxMemo::ClearBookmarks() {
    if (FBookmarks.empty()) return;
    FBookmarks.clear();
    Layout().Invalidate();
}

// Position is the master value and Line is derived from it. After the text shrinks from 120 to 100
// characters, a bookmark at 110 ends up at 100, and ToggleBookmark, which compares Line, sees the
// right line again.
void TCustomSyntaxMemo::UpdateBookmarkLines() {
    const TSyntMemoStrings& lines = Lines();
    for (const auto& b : FBookmarks) {
        b->Position = std::clamp(b->Position, 0, lines.TextLength());
        b->Line = lines.OffsetToPos(b->Position).Y;
    }
}

// ---- markers ----

void TCustomSyntaxMemo::DropMarker(std::optional<TPoint> pos) {
    const TMemoLayout& layout = Layout();
    const TPoint at = pos.value_or(FCaretPos);
    // Both the caret point and the text offset are stored; which one counts is decided on the way
    // back, in GoToMarker.
    FMarkers.push_back({layout.ScrollPosX(), layout.TopLine(), at, Lines().PosToOffset(at)});
    Layout().Invalidate();
}

bool TCustomSyntaxMemo::CollectMarker() {
    if (FMarkers.empty()) return false;
    // A copy, because pop_back destroys the element before GoToMarker reads it. Markers come back
    // in reverse order of dropping.
    const TMarker m = FMarkers.back();
    FMarkers.pop_back();
    GoToMarker(m);
    return true;
}

bool TCustomSyntaxMemo::SwapMarker() {
    if (FMarkers.empty()) return false;
    // The marker at the caret takes the place of the one gone to.
    const TMarker target = FMarkers.back();
    const TMemoLayout& layout = Layout();
    // The current view must be stored before GoToMarker changes it. The number of markers stays
    // the same, so a second swap leads back.
    FMarkers.back() = {layout.ScrollPosX(), layout.TopLine(), FCaretPos, CaretStrPos()};
    GoToMarker(target);
    return true;
}

void TCustomSyntaxMemo::GoToMarker(const TMarker& m) {
    TUpdateGuard update(*this);
    Layout().SetScrollPosX(m.ScrollPosX);
    Layout().SetTopLine(m.TopLine);
    // With soFloatMarkers the stored text offset decides, otherwise the stored line and column.
    if (HasOption(soFloatMarkers))
        SetCaretStrPos(m.Offset);
    else
        SetCaretPos(m.CaretPos);
}

// ---- matching bracket ----

void TCustomSyntaxMemo::JumpToMatchingBracket() {
    const TClientSyntAnalyzer* a = SyntObj();
    if (!a) return;
    const int32_t caret = CaretStrPos();
    const int32_t tokenCount = a->TokenCount();
    for (int32_t i = 0; i < a->RangeCount(); ++i) {
        const TTextRange& r = a->Range(a->RangeHandle(i));
        // A range without a valid token at both ends has no partner to jump to, and its index must
        // not reach Tokens.
        if (r.EndIdx < 0 || r.EndIdx >= tokenCount || r.StartIdx < 0 || r.StartIdx >= tokenCount)
            continue;
        const TSyntToken& start = a->Tokens(r.StartIdx);
        const TSyntToken& end = a->Tokens(r.EndIdx);
        // Both ends are inclusive: for a token from 10 to 11 the caret may stand at 10 or 11. The
        // first range that fits wins, in the analyzer's order.
        if (start.StartPos <= caret && caret <= start.EndPos) {
            SetCaretStrPos(end.StartPos);
            return;
        }
        if (end.StartPos <= caret && caret <= end.EndPos) {
            SetCaretStrPos(start.StartPos);
            return;
        }
    }
}

// ---- incremental search ----

void TCustomSyntaxMemo::IncSearchStart(std::optional<int32_t> fromOffset) {
    FIncSearch = true;
    // The pattern starts empty and the origin is fixed here. Later searches start from
    // FIncSearchStart, not from the caret, so a longer pattern can still match at the same place.
    FIncSearchString.clear();
    FIncSearchStart = fromOffset ? std::clamp(*fromOffset, 0, std::max(Lines().TextLength() - 1, 0))
                                 : CaretStrPos();
    if (OnIncSearchChange) OnIncSearchChange(*this, isStart);
}

void TCustomSyntaxMemo::IncSearchStop() {
    // A stop without a running search must not raise isStop.
    if (!FIncSearch) return;
    FIncSearch = false;
    if (OnIncSearchChange) OnIncSearchChange(*this, isStop);
}

void TCustomSyntaxMemo::IncSearchKey(uint16_t virtualKey) {
    if (virtualKey == vkBack) {
        if (FIncSearchString.empty()) return;
        // The shorter pattern is searched again from the origin, so the match can jump back to an
        // earlier place.
        std::string shorter = FIncSearchString.substr(0, FIncSearchString.size() - 1);
        if (!shorter.empty()) {
            IncSearchFind(shorter);
            return;
        }
        // Nothing left to find: back to where the search began.
        FIncSearchString.clear();
        SetCaretStrPos(FIncSearchStart);
        ClearSearchMarks();
        if (OnIncSearchChange) OnIncSearchChange(*this, isStrChange);
        return;
    }
    // Letters and digits have key codes above vkDelete and keep the search alive; arrows, Enter
    // and Escape lie below it and end it. Shift and Space are excepted because they take part in
    // typing.
    if (virtualKey <= vkDelete && virtualKey != vkSpace && virtualKey != vkShift) IncSearchStop();
}

// If the longer pattern is not found, IncSearchFind keeps the old one, so the typed text is
// dropped.
void TCustomSyntaxMemo::IncSearchType(std::string text) {
    IncSearchFind(FIncSearchString + text);
}

// Pattern, caret and marks change only on a hit; a miss returns false and leaves the previous
// match standing.
bool TCustomSyntaxMemo::IncSearchFind(const std::string& text) {
    if (text.empty()) return false;
    const TSyntMemoStrings& lines = Lines();
    const std::string_view all = lines.Text();
    const auto n = int32_t(text.size());
    // Negative when the pattern is longer than the text; then neither loop runs.
    const int32_t last = int32_t(all.size()) - n; // last start that leaves room for a match
    const bool fold = IncSearchIgnoreCase;
    auto matchesAt = [&](int32_t p) {
        for (int32_t k = 0; k < n; ++k) {
            const char a = all[size_t(p + k)], b = text[size_t(k)];
            if (fold ? UpperChar(a) != UpperChar(b) : a != b) return false;
        }
        return true;
    };
    int32_t found = -1;
    if (IncSearchBack) {
        for (int32_t p = std::min(FIncSearchStart - 1, last); p >= 0; --p)
            if (matchesAt(p)) {
                found = p;
                break;
            }
    } else {
        for (int32_t p = std::max(FIncSearchStart - 1, 0); p <= last; ++p)
            if (matchesAt(p)) {
                found = p;
                break;
            }
    }
    if (found < 0) return false;
    TUpdateGuard update(*this);
    FIncSearchString = text;
    // For a match of 3 characters at 20 the caret goes to 20 when searching back and to 23 when
    // searching forward.
    SetCaretStrPos(IncSearchBack ? found : found + n);
    // The caret move clears the search marks, so the match is marked after it.
    ClearSearchMarks();
    AddSearchMark({found, n});
    if (OnIncSearchChange) OnIncSearchChange(*this, isStrChange);
    return true;
}

// ---- keyboard ----

bool TCustomSyntaxMemo::KeyDown(uint16_t virtualKey, bool shift, bool ctrl, bool alt) {
    const TKeyDownResult result = FKeys.KeyDown(virtualKey, shift, ctrl, alt);
    if (result.TakenByIncSearch) {
        IncSearchKey(virtualKey);
        // Backspace and the keys that ended the search are used up; other keys type.
        return virtualKey == vkBack || !FIncSearch;
    }
    // ExecCommand is skipped for command 0, yet the character may still be suppressed.
    if (result.Command > 0) ExecCommand(result.Command);
    return result.SuppressCharacter;
}

void TCustomSyntaxMemo::KeyPress(char c) {
    if (FIncSearch) {
        // Control characters are ignored during a search. The cast keeps characters from 128 up,
        // which are negative where char is signed.
        if (uint8_t(c) >= 32) IncSearchType(std::string(1, c));
        return;
    }
    ExecCommand(ecTypeChar, c);
}

} // namespace kalvet
