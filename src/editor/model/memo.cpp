// The editor model's core: text and analysis wiring, update nesting, the caret with its
// selection-extension rules, the three kinds of selection, the text-change pipeline, options
// and the command dispatch.
#include "editor/model/memo.h"
#include "editor/model/memo_update.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdlib>

namespace kalvet {

namespace {
// Calls fn for each client that implements I, over a copy of the list so that a client may
// detach itself; nothing is copied when no client is attached (the common case).
template <class I, class F>
void ForEachClient(const std::vector<TComponent*>& clients, F fn) {
    if (clients.empty()) return;
    for (TComponent* c : std::vector<TComponent*>(clients))
        if (auto* client = dynamic_cast<I*>(c)) fn(*client);
}
} // namespace

TCustomSyntaxMemo::TCustomSyntaxMemo(TComponent* owner, IScheduler* scheduler)
    : TComponent(owner), FOwnSource(std::make_unique<TSyntTextSource>(scheduler)),
      FSource(FOwnSource.get()) {
    // The editor owns a private text source and shows it whenever no shared one is set, so FSource
    // is valid from construction on.
    FOwnSource->SetShared(false);
    FOwnSource->Attach(this, this);
    TFontData font;
    font.Name = "Courier New";
    FFont.SetData(font);
    FFont.SetSize(10);
    FKeys.SetIncSearchActive([this] { return FIncSearch; });
    // Tab stops enter into segment widths and wrapping, so a change of them needs a new layout and
    // not just a repaint.
    FTabList.OnChange = [this] {
        FLayout.InvalidateLayout();
        FLayout.Invalidate();
    };
}

TCustomSyntaxMemo::~TCustomSyntaxMemo() {
    // Set before Detach, so that analysis notices arriving during destruction are dropped by the
    // handlers that test this flag.
    FDestroying = true;
    FSource->Detach(this, this);
}

// ---- text, lexer and text source ----

TSyntAnalyzer* TCustomSyntaxMemo::SyntaxAnalyzer() const {
    return FSource->SyntaxAnalyzer();
}

TClientSyntAnalyzer* TCustomSyntaxMemo::SyntObj() const {
    return FSource->Analysis();
}

void TCustomSyntaxMemo::SetAnalysisWaitLimit(int64_t characters) {
    // The limit is kept here as well as in the analysis object, because SetSyntaxAnalyzer has to
    // hand it to the analysis it finds after a lexer change.
    FAnalysisWaitLimit = characters;
    if (TClientSyntAnalyzer* a = SyntObj()) a->QueryScanLimit = characters;
}

void TCustomSyntaxMemo::SetSyntaxAnalyzer(TSyntAnalyzer* lexer) {
    if (lexer == SyntaxAnalyzer()) return;
    TUpdateGuard update(*this);
    // Without a lexer the source sends the finished notification at once.
    FSource->SetSyntaxAnalyzer(lexer);
    if (TClientSyntAnalyzer* a = SyntObj()) a->QueryScanLimit = FAnalysisWaitLimit;
    // The analysis learns the caret's place right away, including whether it stands beyond the end
    // of its line; otherwise it would know nothing of it until the next caret move.
    if (TClientSyntAnalyzer* a = SyntObj())
        a->SetCaretPos(CaretStrPos(), FCaretPos.X > Lines().LineLength(FCaretPos.Y));
    FLayout.InvalidateLayout();
    ExpandAll();
}

// Switches between a shared text and the editor's own, which nullptr selects. Positions in the old
// text mean nothing in the new one, so the change is reported as a full replacement (pos -1) and
// the caret returns to the start.
void TCustomSyntaxMemo::SetTextSource(TSyntTextSource* source) {
    if (source == TextSource()) return;
    TUpdateGuard update(*this);
    FSource->Detach(this, this);
    // Only a shared source was registered for free notification; the editor's own source lives as
    // long as the editor.
    if (TextSource()) RemoveFreeNotification(FSource);
    // The open undo group of this update moves to the new text's history.
    History().EndGroup();
    FSource = source ? source : FOwnSource.get();
    History().BeginGroup();
    FSource->Attach(this, this);
    if (source) FreeNotification(source);
    LinesChanged(-1, 0, 0);
    SetCaretPos({0, 0});
    FLayout.Invalidate();
}

void TCustomSyntaxMemo::TextChanged(TSyntMemoStrings&, int32_t pos, int32_t count,
                                    int32_t lineChange) {
    LinesChanged(pos, count, lineChange);
}

// Between the two calls the layout is in batch mode and LinesChanged leaves out its scroll
// limiting. The InBatch test after EndBatch covers nested batches: the limit is applied when the
// outermost one closes.
void TCustomSyntaxMemo::TextBatch(bool starting) {
    if (starting) {
        FLayout.BeginBatch();
    } else {
        FLayout.EndBatch();
        // The limits the edits' notices would each have applied, once.
        if (!FLayout.InBatch()) FLayout.LimitScroll();
    }
    ForEachClient<IMemoTextClient>(FClients, [&](auto& c) { c.TextBatch(starting); });
}

void TCustomSyntaxMemo::AnalysisRestarted() {
    if (FDestroying) return;
    FLayout.InvalidateLayout(false);
    FLayout.Invalidate();
    ForEachClient<IMemoAnalysisClient>(FClients, [](auto& c) { c.AnalysisRestarted(); });
}

void TCustomSyntaxMemo::AnalysisFinished() {
    if (FDestroying) return;
    // The collapsed ranges are matched to the final analysis before the layout is invalidated, so
    // lines are not measured with outdated ranges.
    ResyncCollapsed();
    // Styles are final now: lines are measured again, keeping their rows until then.
    FLayout.InvalidateLayout(false);
    FLayout.Invalidate();
    ForEachClient<IMemoAnalysisClient>(FClients, [](auto& c) { c.AnalysisFinished(); });
    if (OnFinishAnalysis) OnFinishAnalysis(*this);
}

void TCustomSyntaxMemo::AnalysisLexerDestroyed() {
    if (!FDestroying) FLayout.Invalidate();
}

void TCustomSyntaxMemo::LoadFromFile(const std::string& fileName) {
    // Runs after a successful load and after a failed one alike: in both cases the old bookmarks,
    // markers and caret no longer have a text they belong to. On failure the exception still
    // reaches the caller.
    auto cleanUp = [this] {
        ClearBookmarks();
        FMarkers.clear();
        SetModified(false);
        SetCaretPos({0, 0});
    };
    try {
        Lines().LoadFromFile(fileName);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void TCustomSyntaxMemo::SaveToFile(const std::string& fileName) {
    const bool keepUndo = HasOption(soUndoAfterSave);
    // Trailing blanks go before the file is written, so editor and file hold the same text. If
    // blanks are kept and undo is not wanted after saving, the history is dropped here instead.
    if (!HasOption(soKeepTrailingBlanks))
        RemoveTrailingBlanks(keepUndo);
    else if (!keepUndo)
        ClearUndo();
    Lines().SaveToFile(fileName);
    if (!keepUndo) SetModified(false);
}

void TCustomSyntaxMemo::ResetText() {
    TUpdateGuard update(*this);
    Lines().Clear();
    ClearBookmarks();
    FMarkers.clear();
    ClearUndo();
    SetCaretPos({0, 0});
}

// ---- update nesting ----

void TCustomSyntaxMemo::BeginUpdate() {
    // Only the outermost update opens an undo group, so all edits made in nested updates are
    // undone in one step.
    if (FUpdateCount++ == 0) History().BeginGroup();
}

void TCustomSyntaxMemo::EndUpdate() {
    // An unmatched call is ignored rather than driving the count below zero, which would keep the
    // next BeginUpdate from opening its group.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) History().EndGroup();
}

// ---- positions ----

int32_t TCustomSyntaxMemo::CaretToVisual(TPoint pos) const {
    const TSyntMemoStrings& lines = Lines();
    if (pos.Y < 0 || pos.Y >= lines.Count()) return std::max(pos.X, 0);
    return VisualColumn(lines.Line(pos.Y), pos.X, FTabList);
}

// The reverse of CaretToVisual. A column inside a tab gives the tab's own index, and past the end
// each column counts as one character. For a tab followed by "ab", with a stop at 8: column 3
// gives 0, column 9 gives 2, and column 12 gives 3 + (12 - 10) = 5.
int32_t TCustomSyntaxMemo::VisualToCaret(TPoint visual) const {
    const TSyntMemoStrings& lines = Lines();
    if (visual.Y < 0 || visual.Y >= lines.Count()) return std::max(visual.X, 0);
    const int32_t len = lines.LineLength(visual.Y);
    const std::string_view text = lines.Line(visual.Y);
    int32_t col = 0;
    for (int32_t i = 0; i < len; ++i) {
        const int32_t end = FTabList.Step(col, text[i]);
        if (end > visual.X) return i;
        col = end;
    }
    return len + std::max(visual.X - col, 0);
}

// Limits the position, moves the caret, then brings the selection into line with it. The caret may
// stand beyond the end of its line, up to kMaxFreeColumn, unless soKeepCaretInText holds it in the
// text.
void TCustomSyntaxMemo::SetCaretPos(TPoint pos) {
    TUpdateGuard update(*this);
    const TSyntMemoStrings& lines = Lines();
    if (lines.Count() == 0) pos = {0, 0};
    pos.X = std::max(pos.X, 0);
    pos.Y = std::max(pos.Y, 0);
    if (lines.Count() > 0 && pos.Y >= lines.Count()) pos.Y = lines.Count() - 1;
    pos.X = std::min(pos.X, std::max(lines.LineLength(pos.Y), kMaxFreeColumn));
    if (HasOption(soKeepCaretInText)) pos.X = std::min(pos.X, lines.LineLength(pos.Y));
    const bool extending = (KeySelecting || MouseSelecting) && !HasOption(soDisableSelection);
    // A call that does not move the caret sends no notices and leaves the selection alone, but it
    // still makes this position the anchor for the next extension.
    if (pos == FCaretPos) {
        if (!extending) {
            FSelAnchor = CaretStrPos();
            FSelAnchorPos = FCaretPos;
        }
        return;
    }
    FCaretPos = pos;
    const int32_t offset = CaretStrPos();
    if (TClientSyntAnalyzer* a = SyntObj())
        if (a->SetCaretPos(offset, pos.X > lines.LineLength(pos.Y))) FLayout.Invalidate();
    FLayout.ScrollCaretIntoView();
    // While a drag is pending the caret may move, but selection and anchor keep their values.
    if (!DragPending) {
        if (!extending) {
            FSelAnchor = offset;
            FSelAnchorPos = pos;
            // An empty selection follows the caret, so FSelStart is the caret's offset whenever
            // nothing is selected. With soPersistentBlocks an existing selection survives the
            // move.
            if (FSelLength == 0) FSelStart = offset;
            if (!HasOption(soPersistentBlocks) && HasSelection()) {
                FSelLength = 0;
                FBlockRect = {};
                if (FSelectionMode != msColumn) FSelStart = offset;
                FLayout.Invalidate();
            }
        } else if (FSelectionMode == msColumn) {
            FSelLength = 0;
            // The block is rebuilt from the anchor on each move, so it can shrink or flip to the
            // other side. Anchor column 2 and caret column 5 cover [2, 5); with soGreedySelect the
            // column under the caret is included and it becomes [2, 6).
            FBlockRect = NormalBlock(FSelAnchorPos, pos);
            if (HasOption(soGreedySelect)) ++FBlockRect.Right;
            FLayout.Invalidate();
        } else if (FSelectionMode == msLine) {
            ApplyLineSelection(FSelAnchor, offset);
        } else {
            // The anchor may lie on either side of the caret: anchor 20 and caret 12 give start 12
            // and length 8.
            SetSelectionRaw(std::min(FSelAnchor, offset), std::abs(FSelAnchor - offset));
        }
    }
    CaretMoved();
}

// Search marks last only until the next caret move, so code that moves the caret to a match must
// add its marks afterwards. Clients and the event run first and can still read the old marks.
void TCustomSyntaxMemo::CaretMoved() {
    ForEachClient<IMemoCaretClient>(FClients, [](auto& c) { c.CaretPosChanged(); });
    if (OnCaretPosChanged) OnCaretPosChanged(*this);
    ClearSearchMarks();
}

// Uses visual columns, so that the block is a true rectangle on screen when its lines contain
// tabs. Right is exclusive and Bottom inclusive, as HasSelection and SelText expect.
TRect TCustomSyntaxMemo::NormalBlock(TPoint a, TPoint b) const {
    const int32_t va = CaretToVisual(a);
    const int32_t vb = CaretToVisual(b);
    return {std::min(va, vb), std::min(a.Y, b.Y), std::max(va, vb), std::max(a.Y, b.Y)};
}

void TCustomSyntaxMemo::ApplyLineSelection(int32_t anchor, int32_t caret) {
    const TSyntMemoStrings& lines = Lines();
    const int32_t first = lines.OffsetToPos(std::min(anchor, caret)).Y;
    const int32_t last = lines.OffsetToPos(std::max(anchor, caret)).Y;
    const int32_t start = lines.LineStart(first);
    int32_t end = lines.LineStart(last);
    if (HasOption(soGreedySelect))
        end = last + 1 < lines.Count() ? lines.LineStart(last + 1) : lines.TextLength();
    SetSelectionRaw(start, end - start);
}

// ---- selection ----

void TCustomSyntaxMemo::SetSelectionRaw(int32_t start, int32_t length) {
    const int32_t textLength = Lines().TextLength();
    start = std::clamp(start, 0, textLength);
    if (length < 0 || int64_t(start) + length > textLength || HasOption(soDisableSelection))
        length = 0;
    if (start == FSelStart && length == FSelLength) return;
    const bool repaint = FSelLength > 0 || length > 0;
    FSelStart = start;
    FSelLength = length;
    if (repaint) FLayout.Invalidate();
}

void TCustomSyntaxMemo::SetSelection(int32_t start, int32_t length) {
    // Moving the caret can clear or change the selection, so the range is set last. With the caret
    // at 3, start 10 and length 5 leave the caret at 15 and the anchor at 10. A caret already at
    // start stays there.
    if (length != 0 && start != CaretStrPos()) {
        SetCaretStrPos(start + length);
        FSelAnchor = start;
    }
    SetSelectionRaw(start, length);
}

void TCustomSyntaxMemo::SetSelectionMode(TSyntSelectionMode mode) {
    if (mode == FSelectionMode) return;
    if (mode == msColumn && !HasOption(soEnableBlockSel)) return;
    // The stream range and the block are separate state, so what the old mode selected is not
    // carried over into the new one.
    FSelLength = 0;
    if (FSelectionMode == msColumn) FBlockRect = {};
    FSelectionMode = mode;
    // Greedy column mode begins with a block one column wide at the caret instead of an empty one.
    if (mode == msColumn && HasOption(soGreedySelect)) {
        const int32_t x = CaretToVisual(FCaretPos);
        FBlockRect = {x, FCaretPos.Y, x + 1, FCaretPos.Y};
    } else if (mode == msLine) {
        ApplyLineSelection(CaretStrPos(), CaretStrPos());
    }
    FLayout.Invalidate();
}

bool TCustomSyntaxMemo::HasSelection() const {
    if (FSelectionMode == msColumn)
        return FBlockRect.Left < FBlockRect.Right && FBlockRect.Top <= FBlockRect.Bottom;
    return FSelLength > 0;
}

void TCustomSyntaxMemo::ClearSelection() {
    const bool had = HasSelection();
    FSelLength = 0;
    FBlockRect = {};
    if (had) FLayout.Invalidate();
}

void TCustomSyntaxMemo::SelectAll() {
    SetSelectionRaw(0, Lines().TextLength());
}

// Turns the block's visual edges into character indexes of one line, cut at its end. For a block
// over columns 10 to 14 without tabs, a line of 12 characters gives [10, 12) and one of 5 gives
// the empty [5, 5). The drawing pass and SelText both rely on it.
void TCustomSyntaxMemo::BlockPartOfLine(int32_t line, int32_t& from, int32_t& to) const {
    const int32_t len = Lines().LineLength(line);
    from = std::min(VisualToCaret({FBlockRect.Left, line}), len);
    to = std::min(VisualToCaret({FBlockRect.Right, line}), len);
    if (to < from) to = from;
}

// The two overloads hand over to each other by mode: offsets decide for stream and line
// selections, points for column blocks. Each one answers its own mode directly, so the calls
// cannot circle.
bool TCustomSyntaxMemo::IsInSelection(int32_t offset) const {
    if (FSelectionMode == msColumn) return IsInSelection(Lines().OffsetToPos(offset));
    return FSelStart <= offset && offset < FSelStart + FSelLength;
}

bool TCustomSyntaxMemo::IsInSelection(TPoint pos) const {
    if (FSelectionMode != msColumn) return IsInSelection(Lines().PosToOffset(pos));
    if (!HasSelection() || pos.Y < FBlockRect.Top || pos.Y > FBlockRect.Bottom) return false;
    // The edges are not cut at the line's end here, so a point in the empty space right of a short
    // line still counts as inside the block.
    const int32_t left = VisualToCaret({FBlockRect.Left, pos.Y});
    const int32_t right = VisualToCaret({FBlockRect.Right, pos.Y});
    return left <= pos.X && pos.X < right;
}

std::string TCustomSyntaxMemo::SelText() const {
    if (!HasSelection()) return {};
    const TSyntMemoStrings& lines = Lines();
    if (FSelectionMode != msColumn) return lines.CopyRange(FSelStart, FSelLength);
    std::string s;
    for (int32_t y = FBlockRect.Top; y <= FBlockRect.Bottom; ++y) {
        if (y < lines.Count()) {
            int32_t from, to;
            BlockPartOfLine(y, from, to);
            s += lines.CopyRange(lines.LineStart(y) + from, to - from);
        }
        // Rows below the last line add a line break too, so the copied text has as many rows as
        // the block is high.
        s += "\r\n";
    }
    return s;
}

bool TCustomSyntaxMemo::WordAtCaret(int32_t& start, int32_t& end) const {
    const TSyntMemoStrings& lines = Lines();
    if (lines.Count() == 0) return false;
    const int32_t lineStart = lines.LineStart(FCaretPos.Y);
    const int32_t len = lines.LineLength(FCaretPos.Y);
    const std::string_view text = lines.Line(FCaretPos.Y);
    // The search starts one character right of the caret, so a caret just before a word finds that
    // word. In "ab cd", caret 3 starts at 4, walks left to 3 and right to 5, giving "cd"; caret 2,
    // on the blank, also gives "cd".
    int32_t x = std::min(FCaretPos.X + 1, len);
    int32_t left = x;
    while (left > 0 && IsWordChar(text[left - 1])) --left;
    int32_t right = left;
    while (right < len && IsWordChar(text[right])) ++right;
    start = lineStart + left;
    end = lineStart + right;
    return right > left;
}

void TCustomSyntaxMemo::SelectWord() {
    int32_t start, end;
    // With no word at the caret, the caret steps one character on and nothing is selected, so
    // repeated calls make their way to the next word.
    if (!WordAtCaret(start, end)) {
        TUpdateGuard update(*this);
        SetCaretStrPos(CaretStrPos() + 1);
        FSelLength = 0;
        return;
    }
    SetSelection(start, end - start);
}

// ---- text-change pipeline ----

void TCustomSyntaxMemo::LinesChanged(int32_t pos, int32_t count, int32_t lineChange) {
    TUpdateGuard update(*this);
    if (pos == -1) {
        FSelStart = 0;
        FSelLength = 0;
        FBlockRect = {};
        FSelAnchor = 0;
        FCollapsed.Clear();
        FLayout.LinesChanged(pos, count, lineChange);
        if (Lines().Count() > 0 && FCaretPos.Y >= Lines().Count())
            FCaretPos.Y = Lines().Count() - 1;
        if (Lines().Count() == 0) FCaretPos = {};
        // Offsets do not move, but they must stay inside the new text.
        UpdateBookmarkLines();
        for (TMarker& m : FMarkers) m.Offset = std::min(m.Offset, Lines().TextLength());
    } else {
        const int32_t textLength = Lines().TextLength();
        if (HasOption(soPersistentBlocks)) {
            // The end is shifted before FSelStart is overwritten, as it is computed from the old
            // start. Inserting 3 characters at 12 into a selection of 10 to 15 moves the end to 18
            // and leaves the start, so the length grows to 8.
            const int32_t end = ShiftOffset(FSelStart + FSelLength, pos, count);
            FSelStart = ShiftOffset(FSelStart, pos, count);
            FSelLength = std::max(end - FSelStart, 0);
        } else {
            FSelStart = std::min(ShiftOffset(FSelStart, pos, count), textLength);
            if (FSelStart + FSelLength > textLength) FSelLength = 0;
        }
        FSelAnchor = std::min(ShiftOffset(FSelAnchor, pos, count), textLength);
        for (auto& b : FBookmarks) b->Position = ShiftOffset(b->Position, pos, count);
        // Each bookmark stores its line beside its offset, so the lines are worked out again after
        // the offsets have moved; CheckInvariants tests that the two agree.
        UpdateBookmarkLines();
        for (TMarker& m : FMarkers) m.Offset = ShiftOffset(m.Offset, pos, count);
        FCollapsed.TextChanged(pos, count, lineChange);
        FLayout.LinesChanged(pos, count, lineChange);
        if (!FLayout.InBatch()) FLayout.LimitScroll();
    }
    FLayout.Invalidate();
    // Marks are not shifted with the text, so after any edit their positions would be wrong and
    // they are dropped.
    ClearSearchMarks();
    ForEachClient<IMemoTextClient>(
        FClients, [&](auto& c) { c.TextChanged(Lines(), pos, count, lineChange); });
    if (OnTextChanged) OnTextChanged(*this, pos, count, lineChange);
    if (OnChange) OnChange(*this);
}

// ---- search marks and clients ----

void TCustomSyntaxMemo::AddSearchMark(TSearchMark mark) {
    // Keeps the marks sorted by start, which SearchMarkAt needs for its binary search. Marks added
    // in text order, as when searching forward, are simply appended. Marks with equal starts keep
    // the order in which they were added.
    if (FSearchMarks.empty() || FSearchMarks.back().StartPos <= mark.StartPos) {
        FSearchMarks.push_back(mark);
    } else {
        const auto at =
            std::upper_bound(FSearchMarks.begin(), FSearchMarks.end(), mark.StartPos,
                             [](int32_t pos, const TSearchMark& m) { return pos < m.StartPos; });
        FSearchMarks.insert(at, mark);
    }
    FLongestSearchMark = std::max(FLongestSearchMark, mark.Size);
    FLayout.Invalidate();
}

void TCustomSyntaxMemo::ClearSearchMarks() {
    if (FSearchMarks.empty()) return;
    FSearchMarks.clear();
    FLongestSearchMark = 0;
    FLayout.Invalidate();
}

const TSearchMark* TCustomSyntaxMemo::SearchMarkAt(int32_t offset) const {
    // Marks starting after offset cannot contain it; of the others only those starting less
    // than the longest mark's size before it can, so the walk back ends there.
    auto it = std::upper_bound(FSearchMarks.begin(), FSearchMarks.end(), offset,
                               [](int32_t pos, const TSearchMark& m) { return pos < m.StartPos; });
    const TSearchMark* found = nullptr;
    while (it != FSearchMarks.begin()) {
        --it;
        // With a longest mark of 10 and offset 50, a mark starting at 40 ends at 50 at the latest,
        // so neither it nor an earlier one can contain the offset.
        if (int64_t(it->StartPos) + FLongestSearchMark <= offset) break;
        // The walk goes on after a hit, so of several marks containing the offset the earliest in
        // the list is returned.
        if (offset < it->StartPos + it->Size) found = &*it;
    }
    return found;
}

void TCustomSyntaxMemo::AddClient(TComponent* client) {
    // Refusing duplicates matters because each entry would be called once per notice. The free
    // notification lets Notification take a destroyed client off the list.
    if (!client || std::find(FClients.begin(), FClients.end(), client) != FClients.end()) return;
    FClients.push_back(client);
    FreeNotification(client);
    if (auto* input = dynamic_cast<IMemoInputClient*>(client)) {
        FKeys.AddInputClient(*input);
        FInputClients.emplace_back(client, input);
    }
}

void TCustomSyntaxMemo::RemoveClient(TComponent* client) {
    if (std::find(FClients.begin(), FClients.end(), client) == FClients.end()) return;
    FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
    // A client being destroyed no longer casts to its interfaces: use the recorded one.
    for (auto it = FInputClients.begin(); it != FInputClients.end(); ++it)
        if (it->first == client) {
            FKeys.RemoveInputClient(*it->second);
            FInputClients.erase(it);
            break;
        }
}

void TCustomSyntaxMemo::Notification(TComponent* component) {
    RemoveClient(component);
    if (component == TextSource() && !FDestroying) {
        // The shared text is going (its lines are already gone): show this editor's own text
        // again.
        FSource = FOwnSource.get();
        FSource->Attach(this, this);
        // A guard opens an undo group only when no update is running. If this happens inside one,
        // the group is opened here, since the matching EndUpdate will close it on the editor's own
        // history.
        if (FUpdateCount > 0) History().BeginGroup();
        TUpdateGuard update(*this);
        LinesChanged(-1, 0, 0);
        SetCaretPos({0, 0});
    }
}

void TCustomSyntaxMemo::SetClipboard(IClipboard* clipboard) {
    // The editor does not own a clipboard passed in; nullptr returns to its built-in one.
    FClipboard = clipboard ? clipboard : &FOwnClipboard;
}

// ---- options and settings ----

void TCustomSyntaxMemo::SetOptions(TSyntaxMemoOptions value) {
    const TSyntaxMemoOptions changed = FOptions ^ value;
    // Stored before anything reacts, because HasOption and the methods called below must already
    // see the new set.
    FOptions = value;
    auto changedBit = [changed](TSyntaxMemoOption o) { return (changed & OptionBit(o)) != 0; };
    if (!HasOption(soEnableBlockSel) && FSelectionMode == msColumn) SetSelectionMode(msNone);
    if (changedBit(soFixedLineHeight) || (changedBit(soBreakOnRightMargin) && FWordWrap)) {
        FLayout.InvalidateLayout();
        FLayout.Invalidate();
    } else if (changedBit(soHideSelection) || changedBit(soHideDynamic)) {
        FLayout.Invalidate();
    }
    // Sending the caret through SetCaretPos again applies the new rule: a caret beyond the end of
    // its line is pulled back into the text.
    if (changedBit(soKeepCaretInText)) SetCaretPos(FCaretPos);
    if (changedBit(soScrollLastLine)) FLayout.LimitScroll();
}

void TCustomSyntaxMemo::SetReplaceMode(bool value) {
    if (value == FReplaceMode) return;
    FReplaceMode = value;
    // OnChange is also raised for this switch, where no text has changed, so a handler must not
    // take it as proof of an edit.
    if (OnChange) OnChange(*this);
}

void TCustomSyntaxMemo::SetWordWrap(bool value) {
    if (value == FWordWrap) return;
    FWordWrap = value;
    if (value) FLayout.SetScrollPosX(0);
    // The layout is invalidated before scrolling, so that the caret is brought into view by the
    // new rows and not by those of the old wrap mode.
    FLayout.InvalidateLayout();
    FLayout.ScrollCaretIntoView();
    FLayout.Invalidate();
}

// ---- invariants ----

bool TCustomSyntaxMemo::CheckInvariants(std::string* why) const {
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    const TSyntMemoStrings& lines = Lines();
    const int32_t len = lines.TextLength();
    if (!lines.IndexIsConsistent()) return fail("line index inconsistent");
    if (FSelStart < 0 || FSelLength < 0 || FSelStart + FSelLength > len)
        return fail("selection outside the text");
    if (FCaretPos.X < 0 || FCaretPos.Y < 0 || FCaretPos.Y >= std::max(lines.Count(), 1))
        return fail("caret outside the lines");
    for (const auto& b : FBookmarks) {
        if (b->Position < 0 || b->Position > len) return fail("bookmark outside the text");
        if (b->Line != lines.OffsetToPos(b->Position).Y) return fail("bookmark line stale");
    }
    for (const TMarker& m : FMarkers)
        if (m.Offset < 0 || m.Offset > len) return fail("marker outside the text");
    return History().CheckInvariants(why);
}

} // namespace kalvet
