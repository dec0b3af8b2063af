// Incremental analysis of one document: cut-back after edits, idle slices, the change
// fixer, the published range sets and the editor's queries over them.
#include "syntax/analysis.h"

#include <algorithm>

namespace kalvet {

// ---- change fixer ----

int32_t TChangeFixer::CurToOld(int32_t p) const {
    // Undoes the edits newest first, since each Pos is in the offsets that held when that edit was
    // made. An offset inside inserted text has no old counterpart and falls back to the insertion
    // point: after inserting 5 at 10, 12 gives 10 and 20 gives 15. After deleting 3 at 10, 11
    // gives 14.
    for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it) {
        if (it->Pos >= p) continue;
        if (it->Count > 0 && p < it->Pos + it->Count)
            p = it->Pos;
        else
            p -= it->Count;
    }
    return p;
}

// Replays the edits oldest first, the reverse order of CurToOld. Offsets inside deleted text
// collapse to the deletion point: after deleting 3 at 10, 12 gives 10 and 20 gives 17. An offset
// equal to Pos stays put, so text inserted at 10 goes after old offset 10.
int32_t TChangeFixer::OldToCur(int32_t p) const {
    for (const TTextChangeInfo& c : FChanges) {
        if (c.Pos >= p) continue;
        if (c.Count < 0 && p < c.Pos - c.Count)
            p = c.Pos;
        else
            p += c.Count;
    }
    return p;
}

// The highest edited offset in current terms, 0 without edits. The maximum so far is carried
// through each later edit before being compared with it: inserting 5 at 10 gives 15, and then
// deleting 3 at 2 moves that to 12.
int32_t TChangeFixer::UpperChangePos() const {
    int32_t r = 0;
    for (const TTextChangeInfo& c : FChanges) {
        if (c.Pos < r) r = c.Count < 0 && r < c.Pos - c.Count ? c.Pos : r + c.Count;
        r = std::max(r, c.Count > 0 ? c.Pos + c.Count : c.Pos);
    }
    return r;
}

// ---- life cycle ----

TClientSyntAnalyzer::TClientSyntAnalyzer(TSyntAnalyzer& lexer, TLinesFunc lines,
                                         IMemoAnalysisClient* owner, IScheduler* scheduler)
    : TParserResults(lexer, std::move(lines), owner), FScheduler(scheduler) {
    // Without a scheduler the three timers stay null, which is why every use of them is guarded by
    // FScheduler.
    if (FScheduler) {
        FIdleTimer = FScheduler->CreateTimer(100, [this] { IdleAnalysis(); });
        FContinueTimer = FScheduler->CreateTimer(0, [this] { IdleAnalysis(); });
        FUpdateTimer = FScheduler->CreateTimer(1000, [this] { UpdateRanges(); });
        FIdleTimer->SetEnabled(true);
    }
}

// Timers are owned members: destroying them cancels every pending call.
TClientSyntAnalyzer::~TClientSyntAnalyzer() = default;

// Covers the two scanning timers only; callers that must also drop a deferred UpdateRanges disable
// FUpdateTimer themselves.
void TClientSyntAnalyzer::StopTimers() {
    if (!FScheduler) return;
    FIdleTimer->SetEnabled(false);
    FContinueTimer->SetEnabled(false);
}

// Starts the 100 ms wait over and cancels a continuation slice, so that scanning resumes after a
// pause in the edits and not between them.
void TClientSyntAnalyzer::RestartIdle() {
    if (!FScheduler) return;
    FContinueTimer->SetEnabled(false);
    FIdleTimer->Restart();
}

// The published sets go together with the tokens because they hold range handles and offsets of
// the analysis being dropped. The caret position is kept, and UpdateRanges applies it again to the
// next sets.
void TClientSyntAnalyzer::Clear() {
    TParserResults::Clear();
    FOldTokens.Clear();
    FFixer.Clear();
    FStyled.Clear();
    FDyno.Clear();
    FCollapsible.Clear();
    FStaples.Clear();
    FLineBreakRanges.Clear();
    FActiveRanges.clear();
    if (FScheduler) FUpdateTimer->SetEnabled(false);
    RestartIdle();
}

void TClientSyntAnalyzer::TextChanged(int32_t pos, int32_t count) {
    // A position of -1 stands for a change with no single place, so nothing can be kept.
    if (pos == -1) {
        Clear();
        return;
    }
    CutBack(pos);
    // Recorded after the cut-back, because CutBack may end in Clear, which empties the fixer.
    FFixer.Add(pos, count);
}

// Drops the tokens, regions and ranges that the edit may have altered and schedules a rescan. The
// published sets are left alone: until the next UpdateRanges the queries reach them through the
// fixer.
void TClientSyntAnalyzer::CutBack(int32_t offset) {
    TSyntMemoStrings& lines = Lines();
    if (lines.TextLength() <= Owner().FullRefreshSize()) {
        Clear();
        return;
    }
    SetFinishedFlag(false);
    if (FScheduler) FUpdateTimer->SetEnabled(false);
    StopTimers();
    // One before the edit, so that a token ending right at it is hit too: typing at 10 after a
    // token [7, 10) may lengthen that token, and 9 lies inside it.
    int32_t C = offset - 1;
    // The minimum matters for an edit in the first column: with a line starting at 40 and an edit
    // at 40, C stays 39.
    if (Owner().RestartFromLineStart())
        C = std::min(C, lines.LineStart(lines.OffsetToPos(offset).Y));
    auto& regions = SubLexerRangesRef();
    // Goes from last to first because C can only fall on the way, and each earlier region must be
    // tested against the lowered value. Erasing from the back also leaves the indexes still to be
    // visited valid.
    for (size_t i = regions.size(); i > 0; --i) {
        TSubLexerRange& r = regions[i - 1];
        if (C < r.StartPos) {
            // The start expression has to be matched again, so the cut moves to where it began:
            // with CondStartPos 100 and StartPos 108, an edit at 105 lowers C from 104 to 100.
            C = std::min(C, r.CondStartPos);
            regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(i - 1));
        } else if (r.EndPos != -1 && C < r.CondEndPos) {
            // The region's start survives but its end is in doubt, so it is opened again and the
            // whole end match is rescanned: with an end match [200, 209), an edit at 205 lowers C
            // from 204 to 200.
            C = std::min(C, r.EndPos);
            r.EndPos = r.CondEndPos = -1;
        }
    }
    TBlockRangeList<TTokenRecord>& tokens = TokenListRef();
    // Only the first cut since the old tokens were last emptied fills them. Tokens removed by
    // later cuts are discarded, so one set of old tokens serves the whole run of edits.
    if (FOldTokens.Count() == 0)
        tokens.ClearFromPos(C, &FOldTokens);
    else
        tokens.ClearFromPos(C);
    // The scan position noted before the edit may lie beyond the cut.
    SetLastScanPos(0);
    // Must follow the token cut: the new token count is the index of the first token that no
    // longer exists, and whatever was made from there on goes.
    CutRangesBack(TokenCount());
    RestartIdle();
}

// ---- scanning ----

void TClientSyntAnalyzer::AnalyzeTo(int32_t offset) {
    const std::string_view text = Text();
    if (text.empty() || IsFinished()) return;
    int32_t P = NextScanPos();
    // P is one-based, so P - 1 is the scan offset. The scan goes slightly past the requested
    // offset, or ends in Finished when the text runs out first.
    while (P - 1 <= offset + 1) {
        if (NextToken(text, P)) {
            Finished();
            return;
        }
    }
}

void TClientSyntAnalyzer::AnalyzeToBounded(int32_t offset) {
    if (!IsFinished() && int64_t(offset) - (NextScanPos() - 1) > QueryScanLimit) return;
    // While old tokens wait to be reused, a query scans no further than this many characters
    // past the highest change first.
    constexpr int32_t kScanPastChange = 100;
    // Old tokens cover only what the first cut removed. After edits at 1000 and then at 200, they
    // leave the stretch between largely uncovered, so the scan must pass the highest change before
    // GetTokenStyles can rely on them for the rest.
    if (FOldTokens.Count() != 0) {
        const int32_t U = FFixer.UpperChangePos() + kScanPastChange;
        if (U != 0 && offset > U) {
            AnalyzeTo(U);
            return;
        }
    }
    AnalyzeTo(offset);
}

void TClientSyntAnalyzer::AnalyzeAll() {
    AnalyzeTo(static_cast<int32_t>(Text().size()));
}

void TClientSyntAnalyzer::IdleAnalysis() {
    // FBusy keeps a slice from being entered again while one is running.
    if (FBusy || !FScheduler) return;
    FIdleTimer->SetEnabled(false);
    FContinueTimer->SetEnabled(false);
    if (IsFinished()) return;
    FBusy = true;
    const std::string_view text = Text();
    const int64_t deadline = FScheduler->NowMicros() + SliceMicros;
    int32_t P = 0;
    try {
        for (int32_t steps = 1;; ++steps) {
            // NextToken may move P without adding a token; taking the larger value keeps that
            // progress.
            P = std::max(P, NextScanPos());
            if (NextToken(text, P)) {
                // Cleared before Finished, which calls the owner, so that the owner does not find
                // the analysis busy.
                FBusy = false;
                Finished();
                return;
            }
            // Checking the clock every few tokens keeps its cost out of the scan. Slices
            // are short, so waiting input is served within a few milliseconds.
            if ((MaxSliceTokens > 0 && steps >= MaxSliceTokens) ||
                ((steps & 31) == 0 && FScheduler->NowMicros() >= deadline))
                break;
        }
    } catch (const std::exception&) {
        // The idle loop ends; the next text change or reset starts it again.
        FBusy = false;
        if (OnIdleError) OnIdleError("Error", "Error while idle");
        return;
    }
    FBusy = false;
    FContinueTimer->SetEnabled(true);
}

void TClientSyntAnalyzer::Finished() {
    // The base call comes before publishing because UpdateRanges does nothing until IsFinished is
    // true. When the last publication was slow, the next one waits a second, and an edit in that
    // time cancels it.
    if (IsFinished()) return;
    TParserResults::Finished();
    if (FSlow && FScheduler)
        FUpdateTimer->Restart();
    else
        UpdateRanges();
}

// ---- published sets ----

void TClientSyntAnalyzer::UpdateRanges() {
    if (FScheduler) FUpdateTimer->SetEnabled(false);
    if (!IsFinished()) return;
    const int64_t started = FScheduler ? FScheduler->NowMicros() : 0;
    // From here on analysed and current offsets are the same, so the recorded edits and the old
    // tokens have served their purpose. This has to precede the SetCaretPos call below, which maps
    // through the fixer.
    FFixer.Clear();
    FOldTokens.Clear();
    FStyled.Clear();
    FDyno.Clear();
    FCollapsible.Clear();
    FStaples.Clear();
    FLineBreakRanges.Clear();

    // Covers the content of closed regions, without the matches that start and end them.
    for (const TSubLexerRange& r : SubLexerRanges())
        if (r.EndPos != -1 && r.Rule->Style())
            FStyled.Add({r.StartPos, r.EndPos, -1, r.Rule->Style(), srSubLexer});

    const int32_t n = TokenCount();
    for (int32_t i = 0; i < RangeCount(); ++i) {
        const int32_t h = RangeHandle(i);
        const TTextRange& range = Range(h);
        const TTagBlockCondition* rule = range.Rule;
        if (!rule || range.StartIdx < 0 || range.StartIdx >= n) continue;
        const TTokenRecord& S = TokenList().Items(range.StartIdx);
        // An open range has no end token: it gives no staple and no fold, and of the highlights
        // only those on its start token.
        const bool hasEnd = range.EndIdx >= 0 && range.EndIdx < n;
        const TTokenRecord* E = hasEnd ? &TokenList().Items(range.EndIdx) : nullptr;
        if (rule->DrawStaple() && E) FStaples.Add({S.StartPos, E->EndPos, -1});
        if (E && !rule->NotCollapsed()) FCollapsible.Add({S.StartPos, E->EndPos, h});
        TSyntaxFormat* style = rule->Style();
        // Staples and folds were added above because they do not depend on a style.
        if (!style || rule->DynHighlight() == TDynamicHighlight::dhNone) continue;
        std::vector<std::pair<int32_t, int32_t>> spans;
        switch (rule->DynHighlight()) {
        case TDynamicHighlight::dhBound:
            spans.emplace_back(S.StartPos, S.EndPos);
            if (E) spans.emplace_back(E->StartPos, E->EndPos);
            break;
        case TDynamicHighlight::dhRangeNoBound:
            if (E) spans.emplace_back(S.EndPos, E->StartPos);
            break;
        case TDynamicHighlight::dhRange:
            if (E) spans.emplace_back(S.StartPos, E->EndPos);
            break;
        case TDynamicHighlight::dhNone:
            break;
        }
        if (spans.empty()) continue;
        // With cpAny the style shows wherever the caret is. Any other value ties it to the handle,
        // and FDyno gets the caret spans that make that handle active.
        const bool dynamic = rule->HighlightPos() != THighlightPos::cpAny;
        uint8_t flags = rule->Highlight() ? srWholeLine : 0;
        if (rule->HighlightPos() == THighlightPos::cpOutOfRange) flags |= srWhenInactive;
        if (rule->InvertColors()) flags |= srInverted;
        for (auto [a, b] : spans) FStyled.Add({a, b, dynamic ? h : -1, style, flags});
        if (!dynamic) continue;
        TTagBlockCondition* minRule = rule->DynSelectMin() ? range.Rule : nullptr;
        auto dyno = [&](int32_t a, int32_t b) { FDyno.Add({a, b, h, minRule}); };
        switch (rule->HighlightPos()) {
        case THighlightPos::cpBound:
            // One-character spans stand for caret offsets: tokens [10, 11) and [30, 31) give [10,
            // 11) and [31, 32), the places just before the start and just after the end.
            dyno(S.StartPos, S.StartPos + 1);
            if (E) dyno(E->EndPos, E->EndPos + 1);
            break;
        case THighlightPos::cpBoundTag:
            dyno(S.StartPos, S.EndPos);
            if (E) dyno(E->StartPos, E->EndPos);
            break;
        case THighlightPos::cpBoundTagBegin:
            dyno(S.StartPos, S.StartPos + 1);
            if (E) dyno(E->StartPos, E->StartPos + 1);
            break;
        case THighlightPos::cpRange:
        // Same span as cpRange; srWhenInactive reverses the outcome in ActiveOrInactive.
        case THighlightPos::cpOutOfRange:
            if (E) dyno(S.StartPos, E->EndPos);
            break;
        case THighlightPos::cpAny:
            break;
        }
    }
    for (const TLineBreak& lb : LineBreaks()) {
        if (lb.TokenIndex < 0 || lb.TokenIndex >= n) continue;
        const TSyntToken& t = Tokens(lb.TokenIndex);
        const TSyntaxFormat* style = lb.Rule->Style();
        FLineBreakRanges.Add(
            {t.StartPos, t.EndPos, lb.Rule->LinePos(), style ? style->BgColor() : 0});
    }
    // The handles in FActiveRanges belong to the previous sets, so the active ranges are worked
    // out again for the remembered caret.
    SetCaretPos(FCaretPos, FCaretBeyondLineEnd);
    // Over 30 ms counts as slow and makes Finished defer the next publication. The owner is told
    // last, when the new sets are complete.
    if (FScheduler) FSlow = FScheduler->NowMicros() - started > 30000;
    if (AnalysisOwner()) AnalysisOwner()->AnalysisFinished();
}

bool TClientSyntAnalyzer::SetCaretPos(int32_t offset, bool beyondLineEnd) {
    FCaretPos = offset;
    FCaretBeyondLineEnd = beyondLineEnd;
    const int32_t old = FFixer.CurToOld(offset);
    std::vector<TDynoRange> found;
    FDyno.RangesAt(old, found);
    std::vector<int32_t> active;
    for (size_t i = 0; i < found.size(); ++i) {
        // Of the ranges sharing a SelectMinRule only the last one found stays active; found rules
        // A, B, A leave B and the second A. Ranges without such a rule all stay.
        if (found[i].SelectMinRule) {
            bool later = false;
            for (size_t j = i + 1; j < found.size() && !later; ++j)
                later = found[j].SelectMinRule == found[i].SelectMinRule;
            if (later) continue;
        }
        active.push_back(found[i].Range);
    }
    if (active == FActiveRanges) return false;
    FActiveRanges = std::move(active);
    return true;
}

// ---- queries ----

int32_t TClientSyntAnalyzer::GetTokenStyles(int32_t offset, std::vector<TStyleEntry>& list) {
    AnalyzeToBounded(offset);
    const TBlockRangeList<TTokenRecord>& tokens = TokenList();
    const int32_t i = tokens.IndexAtOrAfter(offset);
    if (i != -1) {
        const TSyntToken t = TokenOf(tokens.Items(i));
        // The result is the offset up to which the answer holds: the next token's start from a
        // gap, the token's end from inside it, -1 when no token follows.
        if (t.StartPos > offset) return t.StartPos;
        if (TSyntaxFormat* style = t.Style()) list.push_back({t.StartPos, t.EndPos, style, 0});
        return t.EndPos;
    }
    // Beyond the scanned part the old tokens answer, with their offsets mapped back, so that the
    // text keeps its colours until the scan arrives.
    if (FOldTokens.Count() == 0) return -1;
    const int32_t O = FFixer.CurToOld(offset);
    const int32_t j = FOldTokens.IndexAtOrAfter(O);
    if (j == -1) return -1;
    const TSyntToken t = TokenOf(FOldTokens.Items(j));
    if (t.StartPos > O) return FFixer.OldToCur(t.StartPos);
    const int32_t end = FFixer.OldToCur(t.EndPos);
    if (TSyntaxFormat* style = t.Style())
        list.push_back({FFixer.OldToCur(t.StartPos), end, style, 0});
    return end;
}

bool TClientSyntAnalyzer::ActiveOrInactive(const TStyledRange& r, bool dynamicOn) const {
    if (r.DynRange == -1) return true;
    // Switching dynamic highlights off also hides those meant for inactive ranges.
    if (!dynamicOn) return false;
    const bool active =
        std::find(FActiveRanges.begin(), FActiveRanges.end(), r.DynRange) != FActiveRanges.end();
    return (r.Flags & srWhenInactive) ? !active : active;
}

int32_t TClientSyntAnalyzer::GetRangeStyles(int32_t offset, std::vector<TStyleEntry>& list,
                                            bool dynamicOn) const {
    const int32_t old = FFixer.CurToOld(offset);
    std::vector<TStyledRange> found;
    const int32_t next = FStyled.RangesAt(old, found);
    for (const TStyledRange& r : found) {
        // Whole-line styles are left to GetLineHighlight.
        if (r.Flags & srWholeLine) continue;
        if (!ActiveOrInactive(r, dynamicOn)) continue;
        list.push_back({FFixer.OldToCur(r.StartPos), FFixer.OldToCur(r.EndPos), r.Style,
                        uint8_t(r.DynRange == -1 ? 0 : 1)});
    }
    return next == -1 ? -1 : FFixer.OldToCur(next);
}

// A line lying wholly within inserted text maps to a single offset, so from and to can be equal;
// callers widen the span where they need it non-empty.
void TClientSyntAnalyzer::OldLineSpan(int32_t line, int32_t& from, int32_t& to) const {
    const TSyntMemoStrings& lines = Lines();
    from = FFixer.CurToOld(lines.LineStart(line));
    to = FFixer.CurToOld(line + 1 < lines.Count() ? lines.LineStart(line + 1) : lines.TextLength());
}

void TClientSyntAnalyzer::GetLineHighlight(int32_t line, bool& invert, TColor& fontColor,
                                           TColor& backColor, bool dynamicOn) const {
    int32_t from, to;
    OldLineSpan(line, from, to);
    std::vector<TStyledRange> found;
    FStyled.RangesInSpan(found, from, std::max(to, from + 1));
    for (const TStyledRange& r : found) {
        if (!(r.Flags & srWholeLine) || r.EndPos < from || !ActiveOrInactive(r, dynamicOn))
            continue;
        // Later ranges override earlier ones, but each colour separately: a style with clNone
        // leaves the colour found so far. With no match the caller's values stay as they were.
        invert = (r.Flags & srInverted) != 0;
        if (!r.Style) continue;
        if (r.Style->BgColor() != clNone) backColor = r.Style->BgColor();
        if (r.Style->FormatType() != TFormatType::ftBackGround && r.Style->Font().Color() != clNone)
            fontColor = r.Style->Font().Color();
    }
}

// For a line [100, 120), a range [105, 300) gives 0 (a fold starts here), [50, 110) gives -1 (one
// ends here) and [50, 300) gives -2 (inside one). A start wins over an end, and an end over being
// inside. A range within the line, such as [102, 110), leaves -3.
int8_t TClientSyntAnalyzer::GetLineCollapseState(int32_t line) const {
    if (line < 0 || line >= Lines().Count()) return -3;
    int32_t S0, E0;
    OldLineSpan(line, S0, E0);
    std::vector<TCollapsibleRange> found;
    FCollapsible.RangesInSpan(found, std::max(S0 - 1, 0), E0);
    int8_t result = -3;
    for (const TCollapsibleRange& r : found) {
        if (r.EndPos < S0) continue; // does not touch the line
        if (r.StartPos >= S0 && r.EndPos >= E0) return 0;
        if (r.StartPos < S0 && r.EndPos < E0)
            result = -1;
        else if (r.StartPos < S0 && r.EndPos >= E0 && result != -1)
            result = -2;
    }
    return result;
}

int32_t TClientSyntAnalyzer::GetCollapsibleRangeAt(int32_t line) const {
    if (line < 0 || line >= Lines().Count()) return -1;
    int32_t S0, E0;
    OldLineSpan(line, S0, E0);
    std::vector<TCollapsibleRange> found;
    FCollapsible.RangesInSpan(found, S0, E0);
    for (const TCollapsibleRange& r : found) {
        // Only a range that starts on this line and reaches its end can be folded from here.
        if (r.StartPos < S0 || r.EndPos < E0 || !IsRangeHandle(r.Range)) continue;
        const TTextRange& range = Range(r.Range);
        // After an edit the handle may name a different range made since; it is accepted only if
        // its start token sits at the published offset.
        if (range.StartIdx >= 0 && range.StartIdx < TokenCount() &&
            Tokens(range.StartIdx).StartPos == r.StartPos)
            return r.Range;
    }
    return -1;
}

TColor TClientSyntAnalyzer::GetLineBreakColor(int32_t line) const {
    const TSyntMemoStrings& lines = Lines();
    if (line < 0 || line >= lines.Count()) return clNone;
    int32_t S0, E0;
    OldLineSpan(line, S0, E0);
    std::vector<TLineBreakRange> found;
    FLineBreakRanges.RangesInSpan(found, S0, std::max(E0, S0 + 1));
    // The last separator found wins. A top separator of this line goes before a bottom one of the
    // line above, as both mark the same boundary.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (it->Position == TLineBreakPos::lbTop && it->StartPos >= S0 && it->StartPos < E0)
            return it->Color;
    if (line > 0) {
        int32_t S1, E1;
        OldLineSpan(line - 1, S1, E1);
        found.clear();
        FLineBreakRanges.RangesInSpan(found, S1, std::max(E1, S1 + 1));
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            if (it->Position == TLineBreakPos::lbBottom && it->EndPos <= S0) return it->Color;
    }
    return clNone;
}

int32_t TClientSyntAnalyzer::GetRangeAtPos(int32_t offset) const {
    const int32_t old = FFixer.CurToOld(offset);
    std::vector<TCollapsibleRange> found;
    FCollapsible.RangesAt(old, found);
    // Tries the last range found first and looks it up by start offset, not by its published
    // handle, which may have been given to another range. Ranges that no longer exist are passed
    // over.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const int32_t h = FindRangeByStart(it->StartPos);
        if (h != -1) return h;
    }
    return -1;
}

void TClientSyntAnalyzer::GetStaplesInLine(int32_t line, std::vector<TBlockStaple>& list) const {
    int32_t from, to;
    OldLineSpan(line, from, to);
    std::vector<TBlockStaple> found;
    FStaples.RangesInSpan(found, std::max(from - 1, 0), std::max(to, from + 1));
    for (TBlockStaple s : found) {
        // Keeps a staple that ends exactly at the line's start and drops one that ends sooner. The
        // loop works on copies, so the mapping to current offsets leaves the published set
        // untouched.
        if (s.EndPos < from) continue;
        s.StartPos = FFixer.OldToCur(s.StartPos);
        s.EndPos = FFixer.OldToCur(s.EndPos);
        list.push_back(s);
    }
}

void TClientSyntAnalyzer::GetRangeLines(int32_t handle, int32_t& firstLine,
                                        int32_t& lastLine) const {
    // An open range has its start as both bounds, so both results are the same line.
    const auto [start, end] = GetRangeBounds(handle);
    firstLine = Lines().OffsetToPos(FFixer.OldToCur(start)).Y;
    lastLine = Lines().OffsetToPos(FFixer.OldToCur(end)).Y;
}

} // namespace kalvet
