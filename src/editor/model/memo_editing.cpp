// Editing: protected-text checks, the primitive insert, delete and replace operations with
// their undo records, block operations, typing and the editing keys, case conversion,
// clipboard transfer and the undo history.
#include "editor/model/memo.h"
#include "editor/model/memo_update.h"

#include "platform/codepage.h"
#include "syntax/export.h"

#include <algorithm>
#include <cstdlib>

namespace kalvet {

namespace {

// Counts characters, not columns, so a tab is one blank here; callers that need the column pass
// the result through CaretToVisual. The unsigned cast keeps bytes from 128 up visible.
int32_t LeadingBlanks(std::string_view s) {
    int32_t n = 0;
    while (n < int32_t(s.size()) && uint8_t(s[size_t(n)]) <= ' ') ++n;
    return n;
}

// A line that indenting passes over: only characters up to the space, as LeadingBlanks counts.
bool AllBlank(std::string_view s) {
    return LeadingBlanks(s) == int32_t(s.size());
}

// Word-deletion classes: 1 word character, 2 other visible character, 0 blank or control.
int WordClass(char c) {
    // DeleteWordRun compares these numbers by size, so their order matters: blanks must have the
    // lowest one.
    if (IsWordChar(c)) return 1;
    return uint8_t(c) > ' ' ? 2 : 0;
}

// Lines of a column block as the clipboard carries them: each followed by CR LF.
std::vector<std::string> SplitBlockLines(std::string_view text) {
    // "ab\r\ncd\r\n" gives "ab" and "cd": a break at the very end opens no further line, while an
    // empty line between two breaks is kept as an empty string. A lone CR or LF also ends a line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

} // namespace

// ---- protected text ----

void TCustomSyntaxMemo::CollectStyles(int32_t pos, std::vector<TStyleEntry>& list, int32_t* next,
                                      uint32_t mask) {
    // Collects the styles that apply at pos and, in next, the nearest place after it where they
    // may change, so that a caller can step from stretch to stretch. INT32_MAX means that no
    // change was found. The list is added to, not cleared, and the ends of entries already in it
    // count as boundaries too, so callers empty it between positions.
    int32_t limit = INT32_MAX;
    auto boundary = [&limit](int32_t b) {
        // A negative boundary means there is none and must not pull the limit down.
        if (b >= 0) limit = std::min(limit, b);
    };
    if (TClientSyntAnalyzer* a = SyntObj()) {
        // Range styles first: a token's style is applied over them.
        if (mask & 2) boundary(a->GetRangeStyles(pos, list, (mask & 8) != 0));
        if (mask & 4) boundary(a->GetTokenStyles(pos, list));
    }
    if (OnGetStyleEntry && (mask & 0x20)) {
        std::vector<TStyleEntry> extra;
        OnGetStyleEntry(*this, pos, extra);
        for (const TStyleEntry& e : extra) {
            // With pos 10, an entry from 4 to 8 is ignored, one from 5 to 15 applies and ends the
            // stretch at 15, and one from 12 to 20 only brings the end forward to 12. EndPos
            // itself no longer belongs to the entry.
            if (e.StartPos > pos) {
                boundary(e.StartPos);
            } else if (e.EndPos > pos) {
                list.push_back(e);
                boundary(e.EndPos);
            }
        }
    }
    for (const TStyleEntry& e : list) boundary(e.EndPos);
    if (next) *next = limit;
}

bool TCustomSyntaxMemo::HasReadOnlyStyle(const std::vector<TStyleEntry>& list) const {
    return std::any_of(list.begin(), list.end(),
                       [](const TStyleEntry& e) { return e.Style && e.Style->ReadOnly(); });
}

bool TCustomSyntaxMemo::MayHaveReadOnlyStyles() const {
    // What the handler will supply is known only by asking it for a position, so its mere presence
    // forces the full test.
    if (OnGetStyleEntry) return true;
    if (!SyntObj()) return false;
    // Asking the analysis for styles completes it up to the position; a lexer without any
    // protecting style need not be asked.
    const std::vector<const TSyntaxFormat*> styles = ExportedStyles(SyntaxAnalyzer());
    return std::any_of(styles.begin(), styles.end(),
                       [](const TSyntaxFormat* s) { return s->ReadOnly(); });
}

bool TCustomSyntaxMemo::CanInsertText(int32_t pos) {
    if (FReadOnly) return false;
    if (!MayHaveReadOnlyStyles()) return true;
    // Insertion is refused only where the text on both sides is protected. With a protected
    // stretch from 10 to 20, inserting at 10 is allowed because 9 is free, and at 20 because 20 is
    // free; at 15 it is refused.
    std::vector<TStyleEntry> list;
    CollectStyles(pos, list, nullptr);
    if (!HasReadOnlyStyle(list)) return true;
    // At the start of the text there is no character before pos that could allow the insertion.
    if (pos <= 0) return false;
    list.clear();
    CollectStyles(pos - 1, list, nullptr);
    return !HasReadOnlyStyle(list);
}

bool TCustomSyntaxMemo::CanDeleteText(int32_t pos, int32_t count) {
    // An empty range answers false, not true, which is why ReplaceRange asks CanInsertText for
    // one.
    if (FReadOnly || count <= 0) return false;
    if (!MayHaveReadOnlyStyles()) return true;
    const int32_t end = pos + count;
    std::vector<TStyleEntry> list;
    for (int32_t p = pos; p < end;) {
        list.clear();
        int32_t next = 0;
        CollectStyles(p, list, &next);
        if (!HasReadOnlyStyle(list)) return true;
        // Moves on to the next place where the styles may change. The step of 1 keeps the loop
        // going should CollectStyles report no progress.
        p = next > p ? next : p + 1;
    }
    return false;
}

bool TCustomSyntaxMemo::CanDeleteSelection() {
    if (!HasSelection()) return false;
    if (FSelectionMode != msColumn) return CanDeleteText(FSelStart, FSelLength);
    const TSyntMemoStrings& lines = Lines();
    // Each row's part of the block is tested by itself and one refusal stops the whole deletion.
    // Rows with no text in the block are passed over, since CanDeleteText would refuse their empty
    // range.
    for (int32_t y = FBlockRect.Top; y <= FBlockRect.Bottom && y < lines.Count(); ++y) {
        int32_t from, to;
        BlockPartOfLine(y, from, to);
        if (to > from && !CanDeleteText(lines.LineStart(y) + from, to - from)) return false;
    }
    return true;
}

// ---- primitives ----

void TCustomSyntaxMemo::PlaceCaretQuietly(int32_t offset) {
    // Sets the field without SetCaretPos, for steps in between. Whoever uses it must announce the
    // final place through SetCaretPos afterwards, as DeleteSelection does.
    FCaretPos = Lines().OffsetToPos(offset);
}

void TCustomSyntaxMemo::InsertText(std::string_view text) {
    if (text.empty()) return;
    // Both permissions are settled before anything changes, so a refused insertion does not cost
    // the user the selection.
    if (HasSelection() && !CanDeleteSelection()) return;
    if (!CanInsertText(CaretStrPos())) return;
    TUpdateGuard update(*this);
    if (HasSelection() && HasOption(soOverwriteBlocks)) DeleteSelection();
    TSyntMemoStrings& lines = Lines();
    std::string s(text);
    if (FCaretPos.Y < lines.Count() && text != "\r\n") {
        // A caret right of the line's end is reached by filling the gap: length 3 and column 6 put
        // three spaces before the text. They are part of s, so undo takes them out too. A bare
        // line break needs no filling.
        const int32_t missing = FCaretPos.X - lines.LineLength(FCaretPos.Y);
        if (missing > 0) s.insert(0, size_t(missing), ' ');
    }
    // Read only now, because deleting the selection may have moved the caret. end must be worked
    // out before s is moved into the history, which leaves its size unspecified.
    const int32_t pos = CaretStrPos();
    const int32_t end = pos + int32_t(s.size());
    const TPoint before = FCaretPos;
    lines.InsertAt(pos, s);
    History().Add(ukInsert, std::move(s), {}, pos, true);
    // If the insertion itself has already moved the caret, that place is kept; otherwise the caret
    // goes behind the new text.
    if (FCaretPos == before) SetCaretStrPos(end);
}

void TCustomSyntaxMemo::DeleteText(int32_t count) {
    TSyntMemoStrings& lines = Lines();
    const int32_t caret = CaretStrPos();
    const int32_t textLength = lines.TextLength();
    int32_t start, length;
    // A negative count deletes backwards from the caret and is cut off at the start of the text:
    // caret 5 with count -8 removes the 5 characters from offset 0. A positive count is cut off at
    // the end of the text.
    if (count < 0) {
        if (caret == 0) return;
        start = std::max(0, caret + count);
        length = caret - start;
    } else {
        start = caret;
        length = std::min(count, textLength - caret);
    }
    if (length <= 0 || !CanDeleteText(start, length)) return;
    TUpdateGuard update(*this);
    int32_t end = start + length;
    // Half a CR LF pair is never removed alone. In "a\r\nb" deleting one character at offset 1
    // widens to both, and so does deleting one backwards from offset 3.
    if (end < textLength && lines.CharAt(end - 1) == '\r' && lines.CharAt(end) == '\n') ++end;
    if (start > 0 && lines.CharAt(start - 1) == '\r' && lines.CharAt(start) == '\n') --start;
    std::string old = lines.CopyRange(start, end - start);
    const TPoint before = FCaretPos;
    lines.DeleteAt(start, end - start);
    // The last argument records where undo leaves the caret: behind the restored text after a
    // backward deletion, before it after a forward one, which is where the caret stood.
    History().Add(ukDelete, {}, std::move(old), start, count < 0);
    if (FCaretPos == before) SetCaretStrPos(start);
}

bool TCustomSyntaxMemo::ReplaceRange(int32_t pos, int32_t count, std::string_view text) {
    // An empty range is an insertion.
    if (count < 0 || (count > 0 ? !CanDeleteText(pos, count) : !CanInsertText(pos))) return false;
    // Removed and new text share a single record, so undo brings the old text back in one step.
    // The caret is not placed here; callers such as TypeChar do that themselves.
    TUpdateGuard update(*this);
    TSyntMemoStrings& lines = Lines();
    std::string old = lines.CopyRange(pos, count);
    lines.DeleteAt(pos, count);
    lines.InsertAt(pos, text);
    History().Add(ukInsert, std::string(text), std::move(old), pos, true);
    return true;
}

void TCustomSyntaxMemo::DeleteSelection() {
    if (!CanDeleteSelection()) return;
    TUpdateGuard update(*this);
    const TPoint original = FCaretPos;
    TSyntMemoStrings& lines = Lines();
    if (FSelectionMode == msColumn) {
        // Worked on as a copy, so the loop's bounds stay fixed while the deletions change the
        // text. Going upwards leaves the caret in the highest row that had text in the block.
        const TRect block = FBlockRect;
        for (int32_t y = std::min(block.Bottom, lines.Count() - 1); y >= block.Top; --y) {
            int32_t from, to;
            BlockPartOfLine(y, from, to);
            // A row too short to reach the block loses nothing, and the caret is not placed in it.
            if (from >= lines.LineLength(y)) continue;
            PlaceCaretQuietly(lines.LineStart(y) + from);
            DeleteText(to - from);
        }
    } else {
        PlaceCaretQuietly(FSelStart);
        DeleteText(FSelLength);
    }
    // The selection has to go before the closing SetCaretPos; its offsets no longer fit the text.
    ClearSelection();
    // Tell the caret's listeners about the final position only.
    const TPoint final = FCaretPos;
    // DeleteText has moved the caret on the way. Putting the old position back makes the next call
    // a single move from where the user left it.
    FCaretPos = original;
    SetCaretPos(final);
}

int32_t TCustomSyntaxMemo::InsertBlock(const std::vector<std::string>& blockLines, TPoint pos) {
    std::vector<std::pair<int32_t, int32_t>> pieces;
    InsertBlockPieces(blockLines, pos, pieces);
    // The offset just behind the lowest inserted piece. When every line was refused, it is the
    // offset of pos itself.
    return pieces.empty() ? Lines().PosToOffset(pos) : pieces.back().second;
}

void TCustomSyntaxMemo::InsertBlockPieces(const std::vector<std::string>& blockLines, TPoint pos,
                                          std::vector<std::pair<int32_t, int32_t>>& pieces) {
    TUpdateGuard update(*this);
    TSyntMemoStrings& lines = Lines();
    pos.X = std::max(pos.X, 0);
    // Lines inside the text are inserted at their column; the rest are appended as one text,
    // each on a line of its own. All edits go in one pass, listed from the bottom up.
    std::vector<TTextEdit> edits;
    std::string appended;
    bool endsWithoutBreak = lines.EndsWithoutBreak();
    for (size_t i = 0; i < blockLines.size(); ++i) {
        const int32_t y = pos.Y + int32_t(i);
        if (y < lines.Count()) {
            const int32_t len = lines.LineLength(y);
            std::string s = blockLines[i];
            // A line that ends left of the column is filled up first: length 4 and column 6 put
            // two spaces before the block's text, inserted at the line's end.
            if (len < pos.X) s.insert(0, size_t(pos.X - len), ' ');
            const int32_t offset = lines.LineStart(y) + std::min(pos.X, len);
            // A row in protected text is left out while the others still go in, so fewer pieces
            // than block lines may come back.
            if (CanInsertText(offset)) edits.push_back({offset, 0, std::move(s)});
        } else if (CanInsertText(lines.TextLength())) {
            std::string s = std::string(size_t(pos.X), ' ') + blockLines[i];
            // Each added line brings the breaks the text lacks. With "a", "b" and "c" after a text
            // without a final break, the parts are "\r\na\r\n", "b" and "\r\nc\r\n": b finds a
            // break before it and leaves the one after it to c.
            if (endsWithoutBreak) s = "\r\n" + s + "\r\n";
            // An empty part counts as lacking a break, so that the line after it adds one and the
            // empty line is not lost.
            endsWithoutBreak = s.empty() || (s.back() != '\r' && s.back() != '\n');
            appended += s;
        }
    }
    // The batch wants the highest position first. The appended text belongs at the end and heads
    // the list, even when the last line's own insertion has the same offset; that insertion then
    // comes to stand before it.
    std::reverse(edits.begin(), edits.end());
    if (!appended.empty())
        edits.insert(edits.begin(), {lines.TextLength(), 0, std::move(appended)});
    ApplyEditsWithUndo(edits);
    // Where the inserted texts stand now, top to bottom: each moved by those above it.
    int32_t shift = 0;
    // The positions in edits are those before the batch. Two texts of 3 characters for offsets 10
    // and 20 end up at 10 to 13 and 23 to 26.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        const int32_t start = it->Pos + shift;
        shift += int32_t(it->Text.size());
        pieces.push_back({start, start + int32_t(it->Text.size())});
    }
}

void TCustomSyntaxMemo::MoveSelectionTo(TPoint pos, bool copy) {
    TSyntMemoStrings& lines = Lines();
    // pos.Y may equal the line count, which is the place below the last line. A target within the
    // selection is refused, as the text would be moved into itself.
    if (!HasSelection() || pos.Y < 0 || pos.Y > lines.Count() || IsInSelection(pos)) return;
    if (!copy && !CanDeleteSelection()) return;
    if (!CanInsertText(lines.PosToOffset(pos))) return;
    TUpdateGuard update(*this);
    // Taken before DeleteSelection, after which it could no longer be read from the text.
    const std::string text = SelText();
    if (FSelectionMode == msColumn) {
        const std::vector<std::string> block = SplitBlockLines(text);
        if (!copy && pos.Y >= FBlockRect.Top && pos.Y <= FBlockRect.Bottom) {
            int32_t from, to;
            BlockPartOfLine(pos.Y, from, to);
            // Dropped right of the block in one of its own rows, the target moves left by what the
            // deletion takes out of that row: a part of 3 characters turns column 9 into 6.
            if (pos.X >= VisualToCaret({FBlockRect.Right, pos.Y})) pos.X -= to - from;
        }
        if (!copy) DeleteSelection();
        InsertBlock(block, pos);
        const int32_t lastLength = block.empty() ? 0 : int32_t(block.back().size());
        SetCaretPos({pos.X + lastLength, pos.Y + int32_t(block.size()) - 1});
        return;
    }
    // The gap right of the target line's end is measured before the deletion, which may change
    // that line's length.
    const int32_t pad = pos.Y < lines.Count() ? std::max(pos.X - lines.LineLength(pos.Y), 0) : 0;
    int32_t target = lines.PosToOffset(pos);
    if (!copy) {
        const int32_t selStart = FSelStart;
        const int32_t selLength = FSelLength;
        DeleteSelection();
        // The target was worked out on the full text. With a selection of 5 characters at offset
        // 10, a target of 30 becomes 25 once they are gone; one before the selection stays.
        if (target > selStart) target -= selLength;
    }
    const std::string s = std::string(size_t(pad), ' ') + text;
    lines.InsertAt(target, s);
    History().Add(ukInsert, s, {}, target, true);
    // Selects the moved text alone, without the spaces put before it.
    SetSelection(target + pad, int32_t(text.size()));
}

void TCustomSyntaxMemo::IndentLines(int32_t firstLine, int32_t lastLine, int32_t delta) {
    TSyntMemoStrings& lines = Lines();
    if (FReadOnly || delta == 0 || firstLine < 0 || lastLine >= lines.Count() ||
        firstLine > lastLine)
        return;
    auto lineText = [&lines](int32_t y) { return lines.Line(y); };
    if (delta < 0) {
        // Unindenting goes no further than the least indented line allows, so the lines keep their
        // positions relative to each other: indents of 4, 2 and 6 with delta -3 become 2, 0 and 4.
        // Blank lines do not count, and if all are blank nothing happens.
        int32_t least = INT32_MAX;
        for (int32_t y = firstLine; y <= lastLine; ++y)
            if (!AllBlank(lineText(y))) least = std::min(least, LeadingBlanks(lineText(y)));
        if (least == INT32_MAX) return;
        delta = -std::min(-delta, least);
        if (delta == 0) return;
    }
    // Remember the caret and the selection as line positions; each line moves by what it
    // gained or lost.
    const TSyntSelectionMode mode = FSelectionMode;
    const bool hadSelection = HasSelection();
    // Offsets would point at other text after the edits, while line and column can be corrected
    // for each line by itself.
    const TPoint selA = lines.OffsetToPos(FSelStart);
    const TPoint selB = lines.OffsetToPos(FSelStart + FSelLength);
    const bool caretAtEnd = CaretStrPos() == FSelStart + FSelLength;
    TPoint caret = FCaretPos;
    std::vector<int32_t> change(size_t(lastLine - firstLine + 1), 0);
    TUpdateGuard update(*this);
    std::vector<TTextEdit> edits;
    // From the bottom up, since ApplyEditsWithUndo wants the highest position first. Blank lines
    // get no edit and keep a change of 0.
    for (int32_t y = lastLine; y >= firstLine; --y) {
        if (AllBlank(lineText(y))) continue;
        const int32_t start = lines.LineStart(y);
        int32_t d = delta;
        if (delta > 0) {
            edits.push_back({start, 0, std::string(size_t(delta), ' ')});
        } else {
            d = -std::min(-delta, LeadingBlanks(lineText(y)));
            edits.push_back({start, -d, {}});
        }
        change[size_t(y - firstLine)] = d;
    }
    ApplyEditsWithUndo(edits);
    auto moved = [&](TPoint p) {
        // Only positions in the indented lines move, and a column that would fall below 0 stops
        // there.
        if (p.Y >= firstLine && p.Y <= lastLine)
            p.X = std::max(p.X + change[size_t(p.Y - firstLine)], 0);
        return p;
    };
    {
        TFlagScope keep(DragPending, true);
        SetCaretPos(moved(caret));
    }
    if (!hadSelection) return;
    if (mode == msColumn) {
        // The rectangle holds columns rather than text positions, so it moves as a whole by delta,
        // limited to column 0.
        FBlockRect.Left = std::max(FBlockRect.Left + delta, 0);
        FBlockRect.Right = std::max(FBlockRect.Right + delta, 0);
        FLayout.Invalidate();
        return;
    }
    const int32_t a = lines.PosToOffset(moved(selA));
    const int32_t b = lines.PosToOffset(moved(selB));
    SetSelectionRaw(a, b - a);
    // The anchor goes to the end opposite the caret, so that extending the selection afterwards
    // starts from the same side as before.
    FSelAnchor = caretAtEnd ? a : b;
    FSelAnchorPos = lines.OffsetToPos(FSelAnchor);
}

void TCustomSyntaxMemo::IndentSelection(int32_t delta) {
    const TSyntMemoStrings& lines = Lines();
    int32_t first = FCaretPos.Y, last = FCaretPos.Y;
    if (FSelectionMode == msColumn && HasSelection()) {
        first = FBlockRect.Top;
        last = std::min(FBlockRect.Bottom, lines.Count() - 1);
    } else if (FSelLength > 0) {
        first = lines.OffsetToPos(FSelStart).Y;
        // The last selected character decides, not the offset after it: a selection ending at
        // column 0 of a line does not indent that line.
        last = lines.OffsetToPos(FSelStart + FSelLength - 1).Y;
    }
    IndentLines(first, last, delta);
}

void TCustomSyntaxMemo::ConvertTabsToSpaces(int32_t first, int32_t last) {
    TSyntMemoStrings& lines = Lines();
    first = std::max(first, 0);
    last = std::min(last, lines.TextLength());
    // Replacing a tab never moves the columns left of it, so all tabs are measured on the
    // text as it is and replaced in one pass.
    std::vector<TTextEdit> edits;
    for (int32_t p = last - 1; p >= first; --p) {
        // A tab in protected text stays a tab.
        if (lines.CharAt(p) != '\t' || !CanDeleteText(p, 1)) continue;
        const int32_t col = CaretToVisual(lines.OffsetToPos(p));
        // With tab stops every 4 columns a tab at column 5 reaches to 8 and becomes three spaces.
        // The limit is never below col + 1, so it cannot by itself reduce a tab to nothing.
        const int32_t stop = std::min(FTabList.NextTabStop(col), std::max(col + 1, kMaxFreeColumn));
        edits.push_back({p, 1, std::string(size_t(stop - col), ' ')});
    }
    ApplyEditsWithUndo(edits);
}

// Each character is replaced by one character, so the length never changes; CaseCommand relies on
// that when it puts the old selection back.
void TCustomSyntaxMemo::ChangeCase(int32_t pos, int32_t count, int32_t kind) {
    TSyntMemoStrings& lines = Lines();
    const std::string taken = lines.CopyRange(pos, count);
    std::string result = taken;
    for (size_t i = 0; i < result.size(); ++i) {
        const char c = result[i];
        switch (kind) {
        case 0:
            result[i] = UpperChar(c);
            break;
        case 1:
            result[i] = LowerChar(c);
            break;
        case 2:
            // A character that has a different upper form is lower case and is raised; everything
            // else is lowered, which leaves digits and signs to LowerChar.
            result[i] = UpperChar(c) != c ? UpperChar(c) : LowerChar(c);
            break;
        default:
            // Only a letter after a blank is raised, so "foo-bar BAZ" becomes "Foo-bar Baz". The
            // character before is read from the text, not from result, so the first letter of the
            // range also sees what precedes it.
            if (IsLetterChar(c)) {
                const int32_t at = pos + int32_t(i);
                // The start of the text counts as a word start.
                const char before = at > 0 ? lines.CharAt(at - 1) : ' ';
                result[i] = uint8_t(before) <= ' ' ? UpperChar(c) : LowerChar(c);
            }
        }
    }
    // Without a difference nothing is written, and no empty step enters the undo history.
    if (result != taken) ReplaceRange(pos, int32_t(taken.size()), result);
}

void TCustomSyntaxMemo::CaseCommand(int32_t kind, bool wordOnly) {
    if (wordOnly) {
        int32_t start, end;
        if (WordAtCaret(start, end)) ChangeCase(start, end - start, kind);
        return;
    }
    const TSyntMemoStrings& lines = Lines();
    // Copied because the replacements may disturb the selection. As the text keeps its length, the
    // old offsets and the old rectangle still fit afterwards.
    const int32_t selStart = FSelStart, selLength = FSelLength;
    const TRect block = FBlockRect;
    TUpdateGuard update(*this);
    if (FSelectionMode == msColumn && HasSelection()) {
        for (int32_t y = block.Top; y <= block.Bottom && y < lines.Count(); ++y) {
            int32_t from, to;
            BlockPartOfLine(y, from, to);
            if (to > from) ChangeCase(lines.LineStart(y) + from, to - from, kind);
        }
        FBlockRect = block;
    } else if (FSelLength > 0) {
        ChangeCase(selStart, selLength, kind);
        SetSelectionRaw(selStart, selLength);
    } else if (FCaretPos.X < lines.LineLength(FCaretPos.Y)) {
        ChangeCase(CaretStrPos(), 1, kind);
    }
}

void TCustomSyntaxMemo::RemoveTrailingBlanks(bool recordUndo) {
    TSyntMemoStrings& lines = Lines();
    if (FReadOnly || lines.Count() == 0) return;
    std::vector<TTextEdit> edits;
    for (int32_t y = lines.Count() - 1; y >= 0; --y) {
        const int32_t start = lines.LineStart(y);
        const int32_t len = lines.LineLength(y);
        int32_t n = 0;
        while (n < len && IsSpaceChar(lines.CharAt(start + len - 1 - n))) ++n;
        // Collected from the last line up, in the order the batch needs; each edit covers the
        // blank end of one line and stops before its break.
        if (n > 0) edits.push_back({start + len - n, n, {}});
    }
    if (recordUndo) {
        ApplyEditsWithUndo(edits);
    } else {
        if (!edits.empty()) {
            TUpdateGuard update(*this);
            ApplyBatch(edits);
        }
        // Records made earlier hold offsets into the text with its blanks, so after an unrecorded
        // change they can no longer be replayed.
        ClearUndo();
    }
}

// ---- typing and editing keys ----

void TCustomSyntaxMemo::TypeChar(char c) {
    // Control characters are dropped; breaks and tabs have keys of their own. The cast lets bytes
    // from 128 up through.
    if (uint8_t(c) < 32) return;
    const TSyntMemoStrings& lines = Lines();
    const bool inside = FCaretPos.Y < lines.Count() && FCaretPos.X < lines.LineLength(FCaretPos.Y);
    // Overwriting happens only within a line and without a selection. At the line's end the
    // character is inserted, as otherwise it would replace the break. ReplaceRange leaves the
    // caret alone, so it is moved on here.
    if (inside && FReplaceMode && FSelLength == 0) {
        if (ReplaceRange(CaretStrPos(), 1, std::string(1, c)))
            SetCaretPos({FCaretPos.X + 1, FCaretPos.Y});
    } else {
        InsertText(std::string(1, c));
    }
    if (OnInsertChar) OnInsertChar(*this, c, CaretStrPos() - 1);
}

void TCustomSyntaxMemo::TabKey() {
    if (FTabMode == tmDialog) return;
    if (FTabMode == tmTabChar) {
        InsertText("\t");
        return;
    }
    const TSyntMemoStrings& lines = Lines();
    const int32_t s = CaretToVisual(FCaretPos);
    int32_t target = FTabList.NextTabStop(s);
    if (FTabMode == tmSmartTab) {
        // Searches the lines above, nearest first, for a word that starts right of the caret's
        // column, where a word is a visible character after a blank. With the caret at 2 below "ab
        // cd ef" the target is 4. If no line has one, the next tab stop stays the target.
        for (int32_t y = std::min(FCaretPos.Y, lines.Count()) - 1; y >= 0; --y) {
            const std::string_view text = lines.Line(y);
            const int32_t len = lines.LineLength(y);
            int32_t col = 0, found = -1;
            for (int32_t i = 0; i < len && found < 0; ++i) {
                if (col > s && uint8_t(text[i]) > ' ' && i > 0 && uint8_t(text[i - 1]) <= ' ')
                    found = col;
                // col follows the columns on screen, where a tab may take several, while i counts
                // characters.
                col = FTabList.Step(col, text[i]);
            }
            if (found >= 0) {
                target = found;
                break;
            }
        }
    }
    // The limit is never left of the caret, so the number of spaces below cannot become negative.
    target = std::min(target, std::max(s, kMaxFreeColumn));
    if (FCaretPos.Y < lines.Count() && FCaretPos.X < lines.LineLength(FCaretPos.Y))
        InsertText(std::string(size_t(target - s), ' '));
    else
        SetCaretPos({VisualToCaret({target, FCaretPos.Y}), FCaretPos.Y});
}

void TCustomSyntaxMemo::NewLine(bool keepCaret) {
    if (keepCaret) {
        // The insertion moves the caret to the new line, so its place is remembered and restored.
        const TPoint caret = FCaretPos;
        TUpdateGuard update(*this);
        InsertText("\r\n");
        SetCaretPos(caret);
        return;
    }
    if (!HasOption(soAutoIndentMode)) {
        InsertText("\r\n");
        return;
    }
    const TSyntMemoStrings& lines = Lines();
    int32_t indent = 0;
    // Looks upwards for the first line with text that is indented no further than the caret. With
    // the caret at column 2 of a line indented by 4 that line does not serve, and one further up
    // is sought; without any the new line starts at column 0.
    for (int32_t y = std::min(FCaretPos.Y, lines.Count() - 1); y >= 0; --y) {
        if (lines.IsBlankLine(y)) continue;
        const std::string_view text = lines.Line(y);
        const int32_t col = CaretToVisual({LeadingBlanks(text), y});
        if (col <= FCaretPos.X) {
            indent = col;
            break;
        }
    }
    std::string fill;
    int32_t col = 0;
    if (HasOption(soOptimalFill))
        for (int32_t next = FTabList.NextTabStop(col); next <= indent;
             next = FTabList.NextTabStop(col)) {
            // Tabs are used as long as the next stop does not pass the indent, then spaces: with
            // stops every 4 an indent of 10 becomes two tabs and two spaces.
            fill += '\t';
            col = next;
        }
    fill.append(size_t(indent - col), ' ');
    TUpdateGuard update(*this);
    // A break typed in free space right of the text adds no spaces before it.
    if (FCaretPos.Y < lines.Count() && FCaretPos.X > lines.LineLength(FCaretPos.Y))
        SetCaretPos({lines.LineLength(FCaretPos.Y), FCaretPos.Y});
    // InsertText fills free space before anything but a bare break, and fill makes this more than
    // one. That is why the caret was first brought back to the line's end.
    InsertText("\r\n" + fill);
}

void TCustomSyntaxMemo::BackspaceKey() {
    const TSyntMemoStrings& lines = Lines();
    if (HasSelection() && HasOption(soOverwriteBlocks)) {
        DeleteSelection();
        return;
    }
    if (FCaretPos.X == 0) {
        // Joins the line with the one above; DeleteText widens the single character to the whole
        // CR LF pair.
        DeleteText(-1);
        return;
    }
    const int32_t len = lines.LineLength(FCaretPos.Y);
    if (FCaretPos.X > len) {
        // Right of the text there is nothing to delete, so only the caret moves.
        SetCaretPos({FCaretPos.X - 1, FCaretPos.Y});
        return;
    }
    if (HasOption(soBackUnindent)) {
        const std::string_view text = lines.Line(FCaretPos.Y);
        const bool blank = IsBlankText(text);
        const int32_t caretCol = CaretToVisual(FCaretPos);
        const int32_t firstCol =
            blank ? caretCol : CaretToVisual({LeadingBlanks(text), FCaretPos.Y});
        // Unindenting applies with the caret on the first visible character or anywhere in a blank
        // line; elsewhere the key removes one character.
        if (caretCol == firstCol && (blank || LeadingBlanks(text) == FCaretPos.X)) {
            int32_t target = 0;
            // The nearest line above with a smaller indent gives the target. Below lines indented
            // by 0, 4 and 8, a caret at 8 goes back to 4. If there is none, the target stays 0.
            for (int32_t y = FCaretPos.Y - 1; y >= 0; --y) {
                if (lines.IsBlankLine(y)) continue;
                const std::string_view above = lines.Line(y);
                const int32_t col = CaretToVisual({LeadingBlanks(above), y});
                if (col < firstCol) {
                    target = col;
                    break;
                }
            }
            // The target is a screen column and is turned back into characters, as the indent may
            // hold tabs. At least one character goes, so the key always asks for a deletion.
            const int32_t n = FCaretPos.X - VisualToCaret({target, FCaretPos.Y});
            DeleteText(-std::max(n, 1));
            return;
        }
    }
    DeleteText(-1);
}

void TCustomSyntaxMemo::DeleteCharKey() {
    TSyntMemoStrings& lines = Lines();
    if (HasSelection() && HasOption(soOverwriteBlocks)) {
        DeleteSelection();
        return;
    }
    if (lines.Count() == 0) return;
    const int32_t len = lines.LineLength(FCaretPos.Y);
    if (FCaretPos.X < len) {
        DeleteText(1);
        return;
    }
    if (FCaretPos.Y + 1 >= lines.Count() && lines.EndsWithoutBreak()) return; // nothing to join
    TUpdateGuard update(*this);
    // With the caret right of the line's end the gap is filled first, so that the next line's text
    // joins at the caret: length 3 and column 6 insert three spaces. Where insertion is refused,
    // the lines join without them.
    if (FCaretPos.X > len && CanInsertText(lines.LineStart(FCaretPos.Y) + len)) {
        const int32_t at = lines.LineStart(FCaretPos.Y) + len;
        const std::string spaces(size_t(FCaretPos.X - len), ' ');
        lines.InsertAt(at, spaces);
        History().Add(ukInsert, spaces, {}, at, true);
    }
    DeleteText(1);
}

void TCustomSyntaxMemo::DeleteWordRun(bool forward) {
    const TSyntMemoStrings& lines = Lines();
    const int32_t caret = CaretStrPos();
    const int32_t length = lines.TextLength();
    const int step = forward ? 1 : -1;
    int32_t p = forward ? caret : caret - 1;
    if (p < 0 || p >= length) return;
    // The run starts with the character next to the caret on the chosen side, so at the edge of
    // the text in that direction there is nothing to do.
    int prev = WordClass(lines.CharAt(p));
    int32_t n = 1;
    for (int32_t q = p + step; q >= 0 && q < length; q += step, ++n) {
        const int c = WordClass(lines.CharAt(q));
        // The run ends where the class rises or a sign meets a word, so blanks after a word go
        // with it: in "foo bar" it takes "foo " forward from 0 and " bar" backwards from 7. Breaks
        // count as blanks, so a run can cross lines.
        if (c > prev || (prev == 2 && c == 1)) break;
        prev = c;
    }
    DeleteText(forward ? n : -n);
}

// ---- clipboard ----

void TCustomSyntaxMemo::CopyToClipboard(bool asRtf) {
    if (!HasSelection()) return;
    const std::string text = SelText();
    const uint8_t blockType = FSelectionMode == msColumn ? kBlockTypeColumn : kBlockTypeStream;
    std::optional<std::string> rtf;
    if (asRtf || HasOption(soCopyAsRTF)) {
        if (FSelectionMode == msColumn) {
            // A column block is no continuous stretch of the text, so its lines go into a text of
            // their own and are exported without the analysis, whose offsets would not fit. A
            // stream selection is exported as a range of the full text.
            TSyntMemoStrings block;
            block.SetText(text);
            rtf = ExportToRtf(block, nullptr, nullptr);
        } else {
            TRtfExportOptions options;
            options.Range = {FSelStart, FSelStart + FSelLength};
            rtf = ExportToRtf(Lines(), SyntaxAnalyzer(), SyntObj(), options);
        }
    }
    FClipboard->SetData(text, blockType, rtf);
}

void TCustomSyntaxMemo::CutToClipboard() {
    // Copying comes first, because deleting clears the selection it reads.
    CopyToClipboard();
    DeleteSelection();
}

void TCustomSyntaxMemo::PasteFromClipboard() {
    if (!FClipboard->HasText() || FReadOnly) return;
    const std::string text = FClipboard->Text();
    if (text.empty()) return;
    TSyntMemoStrings& lines = Lines();
    TUpdateGuard update(*this);
    if (HasSelection() && HasOption(soOverwriteBlocks)) DeleteSelection();
    // The inserted stretches, top to bottom, whose tabs become spaces afterwards.
    std::vector<std::pair<int32_t, int32_t>> pieces;
    const bool column = FClipboard->BlockType() == kBlockTypeColumn;
    if (column) {
        const std::vector<std::string> block = SplitBlockLines(text);
        // With a column selection still in place, the caret ends up to the right by the block's
        // width, in the last pasted row.
        const int32_t width =
            FSelectionMode == msColumn && HasSelection() ? FBlockRect.Right - FBlockRect.Left : 0;
        const TPoint target{FCaretPos.X + width, FCaretPos.Y + int32_t(block.size()) - 1};
        InsertBlockPieces(block, FCaretPos, pieces);
        SetCaretPos(target);
    } else {
        const int32_t before = lines.TextLength();
        const int32_t start = lines.PosToOffset(FCaretPos);
        InsertText(text);
        // The growth of the text gives the pasted stretch, including spaces InsertText put before
        // it. No growth means the insertion was refused and there is nothing to convert.
        if (lines.TextLength() > before)
            pieces.push_back({start, lines.TextLength() - before + start});
    }
    if (FTabMode == tmTabChar || pieces.empty()) return;
    const int32_t caretOffset = CaretStrPos();
    const int32_t lengthBefore = lines.TextLength();
    // From the last piece up, since spaces put in for tabs would move every piece that follows.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        ConvertTabsToSpaces(it->first, it->second);
    // After a stream paste the caret stays behind the pasted text; a column paste's caret is
    // a place on the screen and stays where it is.
    if (!column) SetCaretStrPos(caretOffset + lines.TextLength() - lengthBefore);
}

bool TCustomSyntaxMemo::CanPaste() {
    if (!FClipboard->HasText()) return false;
    // With a selection the test is whether it may be deleted, otherwise whether text may go in at
    // the caret.
    return HasSelection() ? CanDeleteSelection() : CanInsertText(CaretStrPos());
}

// ---- undo ----

void TCustomSyntaxMemo::ApplyEditsWithUndo(const std::vector<TTextEdit>& edits) {
    if (edits.empty()) return;
    TUpdateGuard update(*this);
    TSyntMemoStrings& lines = Lines();
    std::vector<std::string> old;
    old.reserve(edits.size());
    // The old texts are copied while the positions still hold; after the batch they would be gone.
    for (const TTextEdit& e : edits) old.push_back(lines.CopyRange(e.Pos, e.Count));
    ApplyBatch(edits);
    // Recorded in the same order, highest first. Made one after another in that order, no edit
    // moves the place of a later one, so the positions from before the batch are also right for
    // replaying the records singly.
    for (size_t i = 0; i < edits.size(); ++i) {
        if (edits[i].Text.empty())
            History().Add(ukDelete, {}, std::move(old[i]), edits[i].Pos, false);
        else
            History().Add(ukInsert, edits[i].Text, std::move(old[i]), edits[i].Pos, true);
    }
}

void TCustomSyntaxMemo::ApplyBatch(const std::vector<TTextEdit>& edits) {
    FSource->ApplyEdits(edits);
}

void TCustomSyntaxMemo::RestoreText(int32_t pos, int32_t count, const std::string& text) {
    TSyntMemoStrings& lines = Lines();
    // The line store keeps a CR LF pair together and moves edits away from its middle;
    // history must land exactly where it was made, so an edit that splits or joins such a
    // pair at one of its ends goes in as a batch, which places it exactly and rescans the
    // line index.
    const int32_t end = pos + count;
    // Zero stands for the edge of the text and for an empty text's ends; it can never form half of
    // a pair.
    const char before = pos > 0 ? lines.CharAt(pos - 1) : '\0';
    const char after = end < lines.TextLength() ? lines.CharAt(end) : '\0';
    auto pair = [](char x, char y) { return x == '\r' && y == '\n'; };
    // Asked once for the text going out and once for the text coming in. For an empty text the
    // neighbours themselves meet: putting "x" between a CR and its LF has nothing to remove, yet
    // before and after form a pair that it splits.
    auto seamWith = [&](char first, char last, bool empty) {
        return empty ? pair(before, after) : pair(before, first) || pair(last, after);
    };
    const bool seam = seamWith(count > 0 ? lines.CharAt(pos) : '\0',
                               count > 0 ? lines.CharAt(end - 1) : '\0', count == 0) ||
                      seamWith(text.empty() ? '\0' : text.front(),
                               text.empty() ? '\0' : text.back(), text.empty());
    if (seam) {
        lines.ApplyEdits({{pos, count, text}});
        return;
    }
    if (count > 0) lines.DeleteAt(pos, count);
    if (!text.empty()) lines.InsertAt(pos, text);
}

namespace {

// Edits made one after another, gathered into one batch of the line store while each one
// keeps clear of the text every earlier edit of the batch put in (it may border on it), so
// that it has one place in the text before the batch; edits at one place keep their order. The
// edits are kept in text order in short blocks, with the length change of each block, so that
// finding the place of an edit costs a walk over the blocks and one block, not over all edits.
class TEditRun {
public:
    // pos and count in the text as the earlier edits of the run left it; false (and
    // nothing added) when the edit reaches into text an earlier edit put in.
    bool TryAdd(int32_t pos, int32_t count, const std::string* text) {
        const int64_t len = int64_t(text->size());
        int64_t shift = 0; // length change of the edits before the place
        size_t b = 0;
        for (; b < FBlocks.size(); ++b) {
            const TBlock& block = FBlocks[b];
            const TItem& last = block.Items.back();
            // Where the block's last edit ends in the current text: its old end plus all length
            // changes up to and including the block. If that is not behind pos, the whole block is
            // skipped. After an insertion of 3 characters at 10, an edit at 20 skips it and is
            // stored with position 17.
            const int64_t lastEnd = int64_t(last.Pos) + last.Count + shift + block.Delta;
            if (lastEnd > pos) break;
            shift += block.Delta;
        }
        size_t i = 0;
        if (b < FBlocks.size()) {
            const std::vector<TItem>& items = FBlocks[b].Items;
            for (; i < items.size(); ++i) {
                const TItem& it = items[i];
                const int64_t start = it.Pos + shift;
                const int64_t end = start + int64_t(it.Text->size());
                // An edit ending where this one begins stays before it; one beginning where
                // this one ends, after it; one that reaches into its text cannot join.
                if (end > pos) {
                    // With "abc" put in at 10, an edit at 5 removing 2 characters fits before it,
                    // while one at 11, or one removing 6 from 8, reaches into it and is refused.
                    if (start < int64_t(pos) + count) return false;
                    break;
                }
                shift += int64_t(it.Text->size()) - it.Count;
            }
        } else if (!FBlocks.empty()) {
            b = FBlocks.size() - 1;
            i = FBlocks[b].Items.size();
        } else {
            FBlocks.emplace_back();
        }
        TBlock& block = FBlocks[b];
        block.Items.insert(block.Items.begin() + std::ptrdiff_t(i),
                           TItem{int32_t(pos - shift), count, text});
        // Has to follow every insertion, since the search skips whole blocks by this sum alone.
        block.Delta += len - count;
        if (block.Items.size() > kBlockSize) Split(b);
        ++FCount;
        return true;
    }
    [[nodiscard]] size_t Count() const { return FCount; }
    // The edits in the text before the run, highest first, as the line store takes them.
    [[nodiscard]] std::vector<TTextEdit> Edits() const {
        std::vector<TTextEdit> edits;
        edits.reserve(FCount);
        for (auto b = FBlocks.rbegin(); b != FBlocks.rend(); ++b)
            for (auto it = b->Items.rbegin(); it != b->Items.rend(); ++it)
                edits.push_back({it->Pos, it->Count, *it->Text});
        return edits;
    }
    void Clear() {
        FBlocks.clear();
        FCount = 0;
    }

private:
    static constexpr size_t kBlockSize = 128;
    struct TItem {
        int32_t Pos; // in the text before the run
        int32_t Count;
        // Not owned: the string must outlive the run. Undo and Redo pass texts held by the history
        // records.
        const std::string* Text;
    };
    struct TBlock {
        std::vector<TItem> Items;
        int64_t Delta = 0; // length change of its edits
    };
    void Split(size_t b) {
        TBlock tail;
        std::vector<TItem>& items = FBlocks[b].Items;
        const auto half = items.begin() + std::ptrdiff_t(items.size() / 2);
        tail.Items.assign(half, items.end());
        items.erase(half, items.end());
        // The sum is split along with the edits, so the two blocks together still shift what
        // follows by the same amount. 129 edits become 64 and 65.
        for (const TItem& it : tail.Items) tail.Delta += int64_t(it.Text->size()) - it.Count;
        FBlocks[b].Delta -= tail.Delta;
        FBlocks.insert(FBlocks.begin() + std::ptrdiff_t(b + 1), std::move(tail));
    }
    std::vector<TBlock> FBlocks;
    size_t FCount = 0;
};

} // namespace

void TCustomSyntaxMemo::ReplayText(const std::vector<THistoryEdit>& edits) {
    // The edits come in the order they are to be made, each placed in the text the previous ones
    // left. As many as possible go to the line store in one batch, which spares a long undo group
    // one change of the text per edit.
    TEditRun run;
    auto flush = [&] {
        // A single edit takes the way through RestoreText, which needs a batch only at a CR LF
        // seam.
        if (run.Count() == 1) {
            const TTextEdit e = run.Edits().front();
            RestoreText(e.Pos, e.Count, e.Text);
        } else if (run.Count() > 1) {
            ApplyBatch(run.Edits());
        }
        run.Clear();
    };
    for (const THistoryEdit& e : edits) {
        if (run.TryAdd(e.Pos, e.Count, e.Text)) continue;
        flush();
        // Cannot fail: the run is empty now, so there is no earlier text to reach into.
        run.TryAdd(e.Pos, e.Count, e.Text);
    }
    flush();
}

void TCustomSyntaxMemo::Undo() {
    if (!CanUndo()) return;
    TUndoHistory& history = History();
    TUpdateGuard update(*this);
    int32_t caret = 0;
    std::vector<THistoryEdit> edits;
    for (;;) {
        // Undoing swaps the sides of the record: the new text's length is taken out at Pos and the
        // old text goes in. A deletion put nothing in, so its count is 0. The texts are passed by
        // address and have to stay in place until ReplayText is done.
        const TUndoRec& rec = history.NextUndo();
        const int32_t group = rec.Group;
        edits.push_back(
            {rec.Pos, rec.Kind == ukInsert ? int32_t(rec.NewText.size()) : 0, &rec.OldText});
        // Each record overwrites this, so the one undone last, the earliest of the group, decides
        // where the caret goes.
        caret = rec.Pos + (rec.CaretAfter ? int32_t(rec.OldText.size()) : 0);
        history.StepBack();
        // Asked after StepBack, so NextUndo is already the following record. Without soGroupUndo
        // one record is undone at a time.
        if (!history.CanUndo() || !HasOption(soGroupUndo) || history.NextUndo().Group != group)
            break;
    }
    ReplayText(edits);
    SetCaretStrPos(caret);
}

void TCustomSyntaxMemo::Redo() {
    if (!CanRedo()) return;
    TUndoHistory& history = History();
    TUpdateGuard update(*this);
    history.SetReplaying(true);
    int32_t caret = 0;
    // Static, because the edits keep only its address and are read after the loop.
    static const std::string kNothing;
    std::vector<THistoryEdit> edits;
    for (;;) {
        const TUndoRec& rec = history.NextRedo();
        const int32_t group = rec.Group;
        if (rec.Kind == ukInsert) {
            // The mirror image of Undo: the old text's length goes out and the new text comes in.
            // The last record of the group decides the caret.
            edits.push_back({rec.Pos, int32_t(rec.OldText.size()), &rec.NewText});
            caret = rec.Pos + (rec.CaretAfter ? int32_t(rec.NewText.size()) : 0);
        } else {
            edits.push_back({rec.Pos, int32_t(rec.OldText.size()), &kNothing});
            caret = rec.Pos;
        }
        history.StepForward();
        if (!history.CanRedo() || !HasOption(soGroupRedo) || history.NextRedo().Group != group)
            break;
    }
    ReplayText(edits);
    history.SetReplaying(false);
    SetCaretStrPos(caret);
}

void TCustomSyntaxMemo::SetModified(bool value) {
    History().SetModified(value);
    // Saved text shows no line as changed any more.
    if (!value) FLayout.ResetLineStates();
}

} // namespace kalvet
