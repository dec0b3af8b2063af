// Analysis results of one text by one lexer: tokens, sub-lexer regions, block-rule ranges
// and line separators (TParserResults), and the incremental, idle-time analysis with the
// published range sets that the editor paints and folds (TClientSyntAnalyzer).
#pragma once

#include "platform/graphics.h"
#include "platform/large_memory.h"
#include "platform/scheduler.h"
#include "syntax/lexer_model.h"
#include "syntax/range_lists.h"
#include "syntax/token_list.h"
#include "text/line_store.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kalvet {

// One token: zero-based offsets [StartPos, EndPos), its type and the rule that gave it
// (a token rule, or the btTagDetect block rule that marked it).
struct TSyntToken {
    int32_t StartPos = 0;
    int32_t EndPos = 0;
    int32_t TokenType = 0;
    TRuleCollectionItem* Rule = nullptr;
    [[nodiscard]] TSyntaxFormat* Style() const { return Rule ? Rule->Style() : nullptr; }
};

// A token as the results keep it: Kind names its rule and type in the results' table of
// the (rule, type) pairs met, which a text has few of, so that a token takes 12 bytes.
struct TTokenRecord {
    int32_t StartPos = 0;
    int32_t EndPos = 0;
    uint32_t Kind = 0;
};

// A region of the text handed to another lexer. EndPos and CondEndPos are -1 while open.
struct TSubLexerRange {
    int32_t CondStartPos = 0; // where the start expression matched
    int32_t StartPos = 0;     // where the content begins
    int32_t EndPos = -1;      // where the end expression matched
    int32_t CondEndPos = -1;  // just past the end match
    TSubAnalyzerRule* Rule = nullptr;
};

// A range found by a block rule; token indexes, -1 for an end not yet known.
struct TTextRange {
    TTagBlockCondition* Rule = nullptr;
    int32_t StartIdx = 0;
    int32_t EndIdx = -1;
    int32_t IdentIdx = 0;
    int32_t Key = 0; // StartPos of the start token when the range was made
    int32_t StartCondIdx = 0;
    int32_t EndCondIdx = -1;
    int32_t Parent = -1; // handle of the innermost range open when this one was added
};

struct TLineBreak {
    int32_t TokenIndex = 0;
    int32_t Line = 0;   // line of the token's start, plus one for lbBottom
    int32_t MadeAt = 0; // token count - 1 when the record was made
    TTagBlockCondition* Rule = nullptr;
};

// Published sets, in the offsets of the last complete analysis.
struct TStyledRange {
    int32_t StartPos = 0, EndPos = 0;
    int32_t DynRange = -1; // handle of the text range of a dynamic style, -1 for static
    TSyntaxFormat* Style = nullptr;
    uint8_t Flags = 0; // srWholeLine, srWhenInactive, srInverted, srSubLexer
};
// Flags of a styled range.
enum : uint8_t {
    srWholeLine = 1,    // the style covers the whole line
    srWhenInactive = 2, // shows while its range is not the caret's
    srInverted = 4,     // colours inverted
    srSubLexer = 8,     // the region of a sub-lexer
};
struct TDynoRange {
    int32_t StartPos = 0, EndPos = 0;
    int32_t Range = -1;                          // handle of its text range
    TTagBlockCondition* SelectMinRule = nullptr; // the rule when it has DynSelectMin
};
struct TCollapsibleRange {
    int32_t StartPos = 0, EndPos = 0;
    int32_t Range = -1; // handle of its text range
};
struct TBlockStaple {
    int32_t StartPos = 0, EndPos = 0;
    int32_t Indent = -1; // for the editor's use
};
struct TLineBreakRange {
    int32_t StartPos = 0, EndPos = 0;
    TLineBreakPos Position = TLineBreakPos::lbTop;
    TColor Color = 0;
};

// A style over [StartPos, EndPos) handed to the painter; Dynamic 1 for an active highlight.
struct TStyleEntry {
    int32_t StartPos = 0, EndPos = 0;
    TSyntaxFormat* Style = nullptr;
    uint8_t Dynamic = 0;
};

// Edits since the last complete analysis, to map between current and analysed offsets.
class TChangeFixer {
public:
    struct TTextChangeInfo {
        int32_t Pos;
        int32_t Count; // positive inserted, negative deleted
    };
    void Add(int32_t pos, int32_t count) {
        if (count != 0) FChanges.push_back({pos, count});
    }
    void Clear() { FChanges.clear(); }
    [[nodiscard]] bool Empty() const { return FChanges.empty(); }
    [[nodiscard]] int32_t CurToOld(int32_t p) const;
    [[nodiscard]] int32_t OldToCur(int32_t p) const;
    [[nodiscard]] int32_t UpperChangePos() const;

private:
    std::vector<TTextChangeInfo> FChanges;
};

// Told by the analysis of a text: the lexer definition changed, or the analysis finished.
class IMemoAnalysisClient {
public:
    virtual ~IMemoAnalysisClient() = default;
    virtual void AnalysisRestarted() = 0;
    virtual void AnalysisFinished() = 0;
    // The lexer of the analysis is being destroyed: the owner frees the analysis.
    virtual void AnalysisLexerDestroyed() {}
};

// Matches a block rule by a grammar instead of its condition list: the index of the oldest
// token matched, or -1.
class IGrammarRule {
public:
    virtual ~IGrammarRule() = default;
    [[nodiscard]] virtual int32_t MatchOldestIndex(const class TParserResults& results,
                                                   std::string_view text) const = 0;
    // The tokens a match may take first (a match takes the newest token first): at any
    // other newest token MatchOldestIndex gives -1.
    struct TFirstTokens {
        bool Any = true;
        uint64_t Types = 0;                 // token types below 64, by bit
        std::array<uint64_t, 4> Chars = {}; // first characters of texts in upper case, by bit
    };
    [[nodiscard]] virtual TFirstTokens FirstTokens() const { return {}; }
};

// The smallest of one number per entry, over blocks of entries of a list that grows and is
// cut back at its end, so that the few entries of a long tail that lie below a bound are
// found block by block. A block cut short keeps its old minimum, which can only be lower
// than the true one: such a block is searched needlessly, never skipped wrongly.
class TBlockMinima {
public:
    // The entry at index (the list's length before it was added) holds value.
    void Add(size_t index, int32_t value) {
        const size_t b = index >> kShift;
        if (b == FMin.size())
            FMin.push_back(value);
        else if ((index & kMask) == 0)
            FMin[b] = value;
        else
            FMin[b] = std::min(FMin[b], value);
    }
    // The list keeps its first count entries.
    void Truncate(size_t count) { FMin.resize((count + kMask) >> kShift); }
    void Clear() { FMin.clear(); }
    // Calls fn(i), last first, for the indexes in [from, count) whose block may hold a value
    // below bound.
    template <class Fn>
    void ForEachMaybeBelow(size_t from, size_t count, int32_t bound, Fn&& fn) const {
        for (size_t end = count; end > from;) {
            const size_t b = (end - 1) >> kShift;
            const size_t begin = std::max(from, b << kShift);
            if (FMin[b] < bound)
                for (size_t i = end; i > begin; --i) fn(i - 1);
            end = begin;
        }
    }

private:
    static constexpr size_t kShift = 6;
    static constexpr size_t kMask = (size_t(1) << kShift) - 1;
    std::vector<int32_t> FMin;
};

// Tokens, regions and block-rule ranges, built step by step by scanning.
class TParserResults : public ISyntClient {
public:
    using TLinesFunc = std::function<TSyntMemoStrings*()>;
    // Throws "Source procedure not passed from syntax server" when lines yields nothing.
    TParserResults(TSyntAnalyzer& lexer, TLinesFunc lines, IMemoAnalysisClient* owner = nullptr);
    ~TParserResults() override;
    TParserResults(const TParserResults&) = delete;
    TParserResults& operator=(const TParserResults&) = delete;

    [[nodiscard]] TSyntAnalyzer& Owner() const { return *FLexer; }
    [[nodiscard]] TSyntMemoStrings& Lines() const { return *FLines(); }
    [[nodiscard]] std::string_view Text() const { return Lines().Text(); }

    // Tokens.
    [[nodiscard]] int32_t TokenCount() const { return FTokens.Count(); }
    [[nodiscard]] TSyntToken Tokens(int32_t index) const { return TokenOf(FTokens.Items(index)); }
    [[nodiscard]] int32_t TokenTypeAt(int32_t index) const {
        return FKinds[FTokens.Items(index).Kind].Type;
    }
    // The type of a token record of these results.
    [[nodiscard]] int32_t TypeOfRecord(const TTokenRecord& r) const { return FKinds[r.Kind].Type; }
    [[nodiscard]] std::string_view TokenTextAt(int32_t index) const;
    [[nodiscard]] const TBlockRangeList<TTokenRecord>& TokenList() const { return FTokens; }
    // The token a record of these results (current or cut off) stands for.
    [[nodiscard]] TSyntToken TokenOf(const TTokenRecord& r) const {
        const TTokenKind& k = FKinds[r.Kind];
        return {r.StartPos, r.EndPos, k.Type, k.Rule};
    }
    // The token containing the offset, or -1.
    [[nodiscard]] int32_t TokenIndexAt(int32_t offset) const { return FTokens.IndexAt(offset); }
    [[nodiscard]] const std::vector<TSubLexerRange>& SubLexerRanges() const {
        return FSubLexerRanges;
    }
    [[nodiscard]] int32_t LastScanPos() const { return FLastScanPos; }
    [[nodiscard]] int32_t NextScanPos() const;

    // One scanning step at the one-based position P; true at the end of the text.
    bool NextToken(std::string_view text, int32_t& P);
    [[nodiscard]] bool IsRuleEnabled(const TRuleCollectionItem& rule, bool outerOnly) const {
        if (!rule.Enabled() || (outerOnly && !rule.AlwaysEnabled())) return false;
        return CheckParent(rule) != rule.NotParent();
    }
    [[nodiscard]] bool CheckParent(const TRuleCollectionItem& rule) const {
        if (rule.StrictParent()) return CheckStrictParent(rule);
        const TTagBlockCondition* B = rule.Block();
        if (!B) return true;
        for (const auto& [r, count] : FOpenCount)
            if (r == B) return count > 0;
        return false;
    }
    [[nodiscard]] bool IsFinished() const { return FFinished; }
    virtual void Finished();
    virtual void Clear();

    // Ranges of block rules, named by handles that stay while other ranges come and go.
    [[nodiscard]] int32_t RangeCount() const { return static_cast<int32_t>(FRanges.size()); }
    // Handle of the range at an index of the key-ordered list.
    [[nodiscard]] int32_t RangeHandle(int32_t index) const { return FRanges.at(size_t(index)); }
    [[nodiscard]] bool IsRangeHandle(int32_t handle) const {
        return handle >= 0 && handle < FPool.size();
    }
    // Throws std::out_of_range for a handle that names no range.
    [[nodiscard]] const TTextRange& Range(int32_t handle) const {
        return FPool[CheckHandle(handle)];
    }
    [[nodiscard]] TTextRange& Range(int32_t handle) { return FPool[CheckHandle(handle)]; }
    [[nodiscard]] int32_t RangeIndexOf(int32_t handle) const;
    [[nodiscard]] const std::vector<int32_t>& OpenRanges() const { return FOpenRanges; }
    [[nodiscard]] const std::vector<TLineBreak>& LineBreaks() const { return FLineBreaks; }
    // Queries by handle answer 0, {-1, -1} or "" for a handle that names no range (one
    // published before an edit whose range was cut back).
    // Number of Parent links above the range.
    [[nodiscard]] int32_t RangeLevel(int32_t handle) const;
    // RangeLevel of every range at once, by handle (-1 for a handle that names no range); one
    // pass, where asking range by range walks to the root each time.
    [[nodiscard]] std::vector<int32_t> RangeLevels() const;
    // The handle of the range whose key is the offset, or -1.
    [[nodiscard]] int32_t FindRangeByStart(int32_t offset) const;
    // Adds a range (Parent = innermost open range); an open one also joins OpenRanges.
    int32_t AddRange(const TTextRange& range);
    // Closes the innermost open range that the rule may close; true when one was closed.
    bool CloseRange(TTagBlockCondition& rule, int32_t ref);
    void AddLineBreak(TTagBlockCondition& rule, int32_t tokenIndex);
    // Gives token index the rule (and its type when tokenType >= 0), as a btTagDetect rule
    // applied at the newest token does; a cut-back below the newest token undoes it.
    void MarkToken(int32_t index, TRuleCollectionItem& rule, int32_t tokenType);
    // The rule's CollapseFmt with its placeholders filled from the range's tokens.
    [[nodiscard]] std::string GetCollapsedText(int32_t handle) const;
    // Offsets of the start token's start and the end token's end (the start when open).
    [[nodiscard]] std::pair<int32_t, int32_t> GetRangeBounds(int32_t handle) const;

    // Reports an error of a block-rule pass (the application's handler); by default ignored.
    std::function<void(const std::exception&)> OnBlockRuleError;

    // What a grammar's token gates (TGrammaAnalyzer::GateOpen) know of these tokens, kept
    // from token to token: for each gate, whether it is open at token UpTo, and the newest
    // token up to there that decided so (one that no match of its rules can hold shuts it,
    // one such a match can begin with opens it; -1 for none, or for a guess that it is
    // open). A token given another type and a cut-back make the gates that a token from
    // there on decided forget their state.
    struct TGateScan {
        uint64_t Stamp = 0; // of the compiled gates
        int32_t UpTo = -1;
        uint64_t Open = 0, Unknown = 0; // by gate
        std::vector<int32_t> At;
        void Forget(int32_t from);
    };
    [[nodiscard]] TGateScan& GateScan(uint64_t stamp, int32_t gates) const;

    // ISyntClient: the lexer's definition changed.
    void ResetAnalysis() override { Clear(); }
    void FormatsChanged() override;
    void LexerDestroyed() override;

protected:
    // Cuts everything made from token index K on: ranges, separators and the marks of earlier
    // tokens (tokens and regions are handled by the caller).
    void CutRangesBack(int32_t K);
    void SetLastScanPos(int32_t p) { FLastScanPos = p; }
    std::vector<TSubLexerRange>& SubLexerRangesRef() { return FSubLexerRanges; }
    TBlockRangeList<TTokenRecord>& TokenListRef() { return FTokens; }
    IMemoAnalysisClient* AnalysisOwner() const { return FOwner; }
    TBlockArena& BlockArena() { return FArena; }
    void SetFinishedFlag(bool value) { FFinished = value; }

private:
    void AddClosed(int32_t handle, int32_t tokenIndex) {
        FClosedMinima.Add(FClosed.size(), handle);
        FClosed.emplace_back(handle, tokenIndex);
    }
    bool OpenRegions(std::string_view text, int32_t P, TSyntAnalyzer& current);
    bool TryOpenRegion(std::string_view text, int32_t P, TSubAnalyzerRule& rule);
    TSyntAnalyzer& CloseRegionsAndFindLexer(std::string_view text, int32_t P);
    [[nodiscard]] bool CheckStrictParent(const TRuleCollectionItem& rule) const;
    void InsertOpen(int32_t handle);
    void CountOpen(int32_t handle, int32_t delta);
    [[nodiscard]] int32_t CheckHandle(int32_t handle) const {
        if (!IsRangeHandle(handle)) throw std::out_of_range("range handle");
        return handle;
    }

    TSyntAnalyzer* FLexer;
    bool FLexerAlive = true; // false once the lexer told it is going
    TLinesFunc FLines;
    IMemoAnalysisClient* FOwner;
    bool FFinished = false;
    std::vector<TSubLexerRange> FSubLexerRanges;
    TBlockArena FArena; // the blocks of the tokens and ranges, old tokens included
    TBlockRangeList<TTokenRecord> FTokens{FArena};
    // The (rule, type) pairs of tokens, named by their index; pairs are only added, so a
    // record cut off into the old tokens keeps its meaning.
    struct TTokenKind {
        TRuleCollectionItem* Rule;
        int32_t Type;
    };
    std::vector<TTokenKind> FKinds;
    // Index of a pair, through a small table keyed by the rule's address that answers
    // nearly every lookup, then a walk of FKinds.
    uint32_t KindOf(TRuleCollectionItem* rule, int32_t type) {
        const TKindSlot& slot = FKindSlots[(reinterpret_cast<uintptr_t>(rule) >> 4) % kKindSlots];
        if (slot.Rule == rule && slot.Type == type && !FKinds.empty()) return slot.Kind;
        return AddKind(rule, type);
    }
    uint32_t AddKind(TRuleCollectionItem* rule, int32_t type);
    struct TKindSlot {
        TRuleCollectionItem* Rule = nullptr;
        int32_t Type = 0;
        uint32_t Kind = 0;
    };
    static constexpr size_t kKindSlots = 256;
    std::vector<TKindSlot> FKindSlots = std::vector<TKindSlot>(kKindSlots);
    int32_t FLastScanPos = 0;

    // Range records in the order of making; a handle is the index here. Ranges made at
    // token K or later are a tail of this order, so a cut-back drops them by truncation.
    // Handles published by the last complete analysis may name records made again since;
    // queries check them before use.
    TBlockVector<TTextRange> FPool{FArena};
    // handles ordered by key (equal keys in order of adding)
    std::vector<int32_t, TLargeAllocator<int32_t>> FRanges;
    std::vector<int32_t> FOpenRanges; // handles ordered by key; the last is the innermost
    // Number of open ranges of each rule, so that a parent test needs no walk. Lexers have
    // few block rules, so a short list beats a hash table.
    std::vector<std::pair<const TTagBlockCondition*, int32_t>> FOpenCount;
    // Closed ranges with the token index at which they closed, in closing order; a range's
    // end indexes never exceed that index, so a cut-back reopens only a tail of this list.
    std::vector<std::pair<int32_t, int32_t>, TLargeAllocator<std::pair<int32_t, int32_t>>> FClosed;
    TBlockMinima FClosedMinima; // of the handles in FClosed
    std::vector<TLineBreak> FLineBreaks;
    // What a mark replaced on a token older than the newest one at its making, in making
    // order, so that a cut-back leaves the kept tokens as a scan of them alone would.
    struct TTokenMark {
        int32_t MadeAt;
        int32_t Index;
        uint32_t OldKind;
    };
    std::vector<TTokenMark, TLargeAllocator<TTokenMark>> FMarks;
    TBlockMinima FMarkMinima;                  // of the token indexes in FMarks
    mutable std::vector<TGateScan> FGateScans; // one per grammar met (sub-lexers have theirs)
    void ForgetGates(int32_t from) {
        for (TGateScan& scan : FGateScans) scan.Forget(from);
    }
};

// The analysis of one document: incremental after edits, in idle slices, with the sets
// published for the editor once a text is completely analysed.
class TClientSyntAnalyzer : public TParserResults {
public:
    // scheduler may be nullptr: then analysis happens only through AnalyzeTo/AnalyzeAll.
    TClientSyntAnalyzer(TSyntAnalyzer& lexer, TLinesFunc lines, IMemoAnalysisClient* owner,
                        IScheduler* scheduler);
    ~TClientSyntAnalyzer() override;

    void TextChanged(int32_t pos, int32_t count);
    void CutBack(int32_t offset);
    void Clear() override;
    void Finished() override;
    void AnalyzeTo(int32_t offset);
    // AnalyzeTo for a query at offset (styles, layout); a query further than QueryScanLimit
    // characters beyond the scan position answers with what is known so far instead of
    // scanning there first (a window sets it so that it never waits for most of a large text;
    // the idle analysis catches up and reports when it has finished).
    void AnalyzeToBounded(int32_t offset);
    int64_t QueryScanLimit = INT64_MAX;
    void AnalyzeAll();
    void UpdateRanges();
    // One idle slice: scans until the slice time is used or the text ends.
    void IdleAnalysis();
    // Length of an idle slice; MaxSliceTokens > 0 also bounds it by tokens (tests).
    int64_t SliceMicros = 4000;
    int32_t MaxSliceTokens = 0;
    [[nodiscard]] bool Busy() const { return FBusy; }
    // Shows a message box (caption, text) when an idle slice fails; set by the program.
    std::function<void(const std::string& caption, const std::string& text)> OnIdleError;
    [[nodiscard]] bool Slow() const { return FSlow; }

    // Published sets.
    [[nodiscard]] const TRangeCollection<TStyledRange>& StyledRanges() const { return FStyled; }
    [[nodiscard]] const TRangeCollection<TDynoRange>& DynoRanges() const { return FDyno; }
    [[nodiscard]] const TRangeCollection<TCollapsibleRange>& CollapsibleRanges() const {
        return FCollapsible;
    }
    [[nodiscard]] const TRangeCollection<TBlockStaple>& Staples() const { return FStaples; }
    [[nodiscard]] const TRangeCollection<TLineBreakRange>& LineBreakRanges() const {
        return FLineBreakRanges;
    }
    [[nodiscard]] const std::vector<int32_t>& ActiveRanges() const { return FActiveRanges; }
    [[nodiscard]] const TBlockRangeList<TTokenRecord>& OldTokens() const { return FOldTokens; }
    [[nodiscard]] const TChangeFixer& ChangeFixer() const { return FFixer; }

    // Caret-dependent highlight; true when ActiveRanges changed.
    bool SetCaretPos(int32_t offset, bool beyondLineEnd);

    // Queries for the editor (current offsets, zero-based lines).
    int32_t GetTokenStyles(int32_t offset, std::vector<TStyleEntry>& list);
    int32_t GetRangeStyles(int32_t offset, std::vector<TStyleEntry>& list, bool dynamicOn) const;
    void GetLineHighlight(int32_t line, bool& invert, TColor& fontColor, TColor& backColor,
                          bool dynamicOn) const;
    [[nodiscard]] int8_t GetLineCollapseState(int32_t line) const;
    [[nodiscard]] int32_t GetCollapsibleRangeAt(int32_t line) const;
    [[nodiscard]] TColor GetLineBreakColor(int32_t line) const;
    [[nodiscard]] int32_t GetRangeAtPos(int32_t offset) const;
    void GetStaplesInLine(int32_t line, std::vector<TBlockStaple>& list) const;
    // First and last line of a published range (its text range's bounds).
    void GetRangeLines(int32_t handle, int32_t& firstLine, int32_t& lastLine) const;

private:
    void RestartIdle();
    void StopTimers();
    [[nodiscard]] bool ActiveOrInactive(const TStyledRange& r, bool dynamicOn) const;
    // Offsets [from, to) of a line in the analysed text.
    void OldLineSpan(int32_t line, int32_t& from, int32_t& to) const;

    IScheduler* FScheduler;
    std::unique_ptr<TTimer> FIdleTimer;     // 100 ms after a change: the first slice
    std::unique_ptr<TTimer> FContinueTimer; // next slices, as soon as the loop is idle
    std::unique_ptr<TTimer> FUpdateTimer;   // 1000 ms: deferred UpdateRanges when slow
    bool FBusy = false;
    bool FSlow = false;
    TBlockRangeList<TTokenRecord> FOldTokens{BlockArena()};
    TChangeFixer FFixer;
    TRangeCollection<TStyledRange> FStyled;
    TRangeCollection<TDynoRange> FDyno;
    TRangeCollection<TCollapsibleRange> FCollapsible;
    TRangeCollection<TBlockStaple> FStaples;
    TRangeCollection<TLineBreakRange> FLineBreakRanges;
    std::vector<int32_t> FActiveRanges;
    int32_t FCaretPos = 0;
    bool FCaretBeyondLineEnd = false;
};

} // namespace kalvet
