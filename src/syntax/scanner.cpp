// Token scanning and block-rule evaluation: NextToken with sub-lexer regions, the
// lexer's MatchToken and ApplyBlockRules, and the range upkeep they drive.
#include "syntax/analysis.h"

#include "platform/codepage.h"
#include "syntax/grammar.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <stdexcept>

namespace kalvet {

// ---- results: creation and tokens ----

TParserResults::TParserResults(TSyntAnalyzer& lexer, TLinesFunc lines, IMemoAnalysisClient* owner)
    : FLexer(&lexer), FLines(std::move(lines)), FOwner(owner) {
    if (!FLines || !FLines())
        throw std::invalid_argument("Source procedure not passed from syntax server");
    FLexer->AddClient(*this);
}

TParserResults::~TParserResults() {
    if (FLexerAlive) FLexer->RemoveClient(*this);
}

void TParserResults::LexerDestroyed() {
    FLexerAlive = false;
    if (FOwner) FOwner->AnalysisLexerDestroyed();
}

uint32_t TParserResults::AddKind(TRuleCollectionItem* rule, int32_t type) {
    TKindSlot& slot = FKindSlots[(reinterpret_cast<uintptr_t>(rule) >> 4) % kKindSlots];
    uint32_t kind = 0;
    while (kind < FKinds.size() && (FKinds[kind].Rule != rule || FKinds[kind].Type != type)) ++kind;
    if (kind == FKinds.size()) FKinds.push_back({rule, type});
    slot = {rule, type, kind};
    return kind;
}

std::string_view TParserResults::TokenTextAt(int32_t index) const {
    const TTokenRecord& t = FTokens.Items(index);
    const std::string_view text = Text();
    if (t.StartPos < 0 || t.EndPos > static_cast<int32_t>(text.size())) return {};
    return text.substr(size_t(t.StartPos), size_t(t.EndPos - t.StartPos));
}

int32_t TParserResults::NextScanPos() const {
    if (FTokens.Count() == 0) return 1;
    return std::max(FTokens.Items(FTokens.Count() - 1).EndPos + 1, FLastScanPos);
}

void TParserResults::FormatsChanged() {
    if (FOwner) FOwner->AnalysisRestarted();
}

void TParserResults::Clear() {
    FTokens.Clear();
    FSubLexerRanges.clear();
    FPool.clear();
    FRanges.clear();
    FOpenRanges.clear();
    FOpenCount.clear();
    FClosed.clear();
    FClosedMinima.Clear();
    FLineBreaks.clear();
    FMarks.clear();
    FMarkMinima.Clear();
    FGateScans.clear();
    FLastScanPos = 0;
    FFinished = false;
}

void TParserResults::Finished() {
    if (FFinished) return;
    FFinished = true;
    const auto length = static_cast<int32_t>(Text().size());
    for (TSubLexerRange& r : FSubLexerRanges)
        if (r.EndPos == -1 && r.Rule->ToTextEnd()) r.EndPos = r.CondEndPos = length;
    const int32_t last = TokenCount() - 1;
    std::vector<int32_t> stillOpen;
    for (int32_t h : FOpenRanges) {
        TTextRange& r = Range(h);
        if (r.Rule && r.Rule->EndOfTextClose()) {
            r.EndIdx = last;
            CountOpen(h, -1);
            // Closed by the text's end, not by a token: any cut-back, even one that keeps
            // every token (text added at the end), opens it again.
            AddClosed(h, last + 1);
        } else {
            stillOpen.push_back(h);
        }
    }
    FOpenRanges = std::move(stillOpen);
}

// ---- rule enabling ----

bool TParserResults::CheckStrictParent(const TRuleCollectionItem& rule) const {
    const TTagBlockCondition* T = nullptr;
    auto it = FOpenRanges.rbegin();
    if (it != FOpenRanges.rend()) {
        T = Range(*it).Rule;
        const bool isBlockRule = rule.Collection().Kind() == TSyntCollection::TKind::BlockRules;
        const auto* self = isBlockRule ? static_cast<const TTagBlockCondition*>(&rule) : nullptr;
        if (self && self->SelfClose() && T == self) {
            ++it;
            T = it != FOpenRanges.rend() ? Range(*it).Rule : nullptr;
        }
    }
    return rule.Block() == T;
}

// ---- scanning ----

namespace {
// Length of an anchored match at P; expressions that fail count as no match.
int32_t MatchAt(TecRegExpr& re, std::string_view text, int32_t P) {
    try {
        return re.MatchLength(text, P);
    } catch (const std::exception&) {
        return 0;
    }
}
} // namespace

TSyntAnalyzer& TParserResults::CloseRegionsAndFindLexer(std::string_view text, int32_t P) {
    for (auto it = FSubLexerRanges.rbegin(); it != FSubLexerRanges.rend(); ++it) {
        if (it->EndPos != -1 || P - 1 < it->StartPos) continue;
        const int32_t L = MatchAt(it->Rule->EndRegExpr(), text, P);
        if (L > 0) {
            it->EndPos = P - 1;
            it->CondEndPos = P - 1 + L;
            continue;
        }
        return *it->Rule->SyntAnalyzer();
    }
    return *FLexer;
}

bool TParserResults::TryOpenRegion(std::string_view text, int32_t P, TSubAnalyzerRule& rule) {
    if (!IsRuleEnabled(rule, false) || !rule.SyntAnalyzer()) return false;
    int32_t L = 0;
    if (!(rule.FromTextBegin() && P == 1)) {
        L = MatchAt(rule.StartRegExpr(), text, P);
        if (L <= 0) return false;
    }
    // A region that just closed is not reopened at the same place by its own rule.
    if (!FSubLexerRanges.empty()) {
        const TSubLexerRange& last = FSubLexerRanges.back();
        if (last.EndPos == P - 1 && last.Rule == &rule) return true;
    }
    FSubLexerRanges.push_back({P - 1, P - 1 + L, -1, -1, &rule});
    return true;
}

bool TParserResults::OpenRegions(std::string_view text, int32_t P, TSyntAnalyzer& current) {
    auto& subs = current.SubAnalyzers();
    for (int32_t i = 0; i < subs.Count(); ++i)
        if (TryOpenRegion(text, P, subs.Items(i))) return true;
    if (&current != FLexer) {
        auto& outer = FLexer->SubAnalyzers();
        for (int32_t i = 0; i < outer.Count(); ++i)
            if (outer.Items(i).AlwaysEnabled() && TryOpenRegion(text, P, outer.Items(i)))
                return true;
    }
    return false;
}

bool TParserResults::NextToken(std::string_view text, int32_t& P) {
    // Without regions and sub-lexer rules (most texts) there is nothing to close or open.
    const bool regions = !FSubLexerRanges.empty() || FLexer->SubAnalyzers().Count() > 0;
    TSyntAnalyzer* current = regions ? &CloseRegionsAndFindLexer(text, P) : FLexer;
    if (regions) OpenRegions(text, P, *current);
    const auto length = static_cast<int32_t>(text.size());
    const int32_t beforeBlanks = P;
    if (current->SkipSpaces()) {
        if (current->ParseEndOfLine())
            SkipBlankChars(text, P);
        else
            SkipBlankCharsCountLines(text, P);
    }
    if (P <= length && regions) {
        // Trying again where nothing was skipped would open the same region twice.
        if (P != beforeBlanks) OpenRegions(text, P, *current);
        current = &CloseRegionsAndFindLexer(text, P);
    }
    if (P > length) return true;

    TSyntToken token;
    bool found = FLexer->MatchToken(*this, text, P, current != FLexer, token);
    if (!found && current != FLexer) found = current->MatchToken(*this, text, P, false, token);
    if (!found) {
        ++P;
    } else {
        for (auto it = FSubLexerRanges.rbegin(); it != FSubLexerRanges.rend(); ++it) {
            if (token.StartPos < it->StartPos && it->StartPos < token.EndPos) {
                token.EndPos = it->StartPos;
                break;
            }
        }
        FTokens.Append({token.StartPos, token.EndPos, KindOf(token.Rule, token.TokenType)});
        try {
            FLexer->ApplyBlockRules(*this, text, current != FLexer);
            if (current != FLexer) current->ApplyBlockRules(*this, text, false);
        } catch (const std::exception& e) {
            if (OnBlockRuleError) OnBlockRuleError(e);
        }
        P = token.EndPos + 1;
    }
    FLastScanPos = P;
    return false;
}

const TSyntAnalyzer::TTokenRuleOrder& TSyntAnalyzer::RebuildTokenRuleOrder() {
    TTokenRuleOrder& order = FTokenRuleOrder;
    order.Rules.clear();
    order.Start.clear();
    std::map<std::vector<int32_t>, uint16_t> lists;
    std::vector<int32_t> list;
    for (int c = 0; c < 256; ++c) {
        list.clear();
        for (int32_t i = 0; i < FTokenRules.Count(); ++i) {
            TTokenRule& rule = FTokenRules.Items(i);
            if (rule.OnMatchToken() || !rule.RegExpr().StartRejects().Has(uint8_t(c)))
                list.push_back(i);
        }
        auto [it, added] = lists.emplace(list, uint16_t(lists.size()));
        if (added) {
            order.Start.push_back(static_cast<int32_t>(order.Rules.size()));
            order.Rules.insert(order.Rules.end(), list.begin(), list.end());
        }
        order.Bucket[size_t(c)] = it->second;
    }
    order.Start.push_back(static_cast<int32_t>(order.Rules.size()));
    // Compiling may have changed nothing the generation counts, so the order stays valid.
    order.Generation = FTokenRules.Generation();
    return order;
}

bool TSyntAnalyzer::MatchToken(TParserResults& results, std::string_view text, int32_t P,
                               bool outerOnly, TSyntToken& token) {
    int32_t column = 0; // one-based column of P, computed once when a rule needs it
    auto tryRule = [&](TTokenRule& rule) {
        if (!results.IsRuleEnabled(rule, outerOnly)) return false;
        if (rule.ColumnFrom() > 0 || rule.ColumnTo() > 0) {
            if (column == 0) column = results.Lines().OffsetToPos(P - 1).X + 1;
            if ((rule.ColumnFrom() > 0 && column < rule.ColumnFrom()) ||
                (rule.ColumnTo() > 0 && column > rule.ColumnTo()))
                return false;
        }
        int32_t L = MatchAt(rule.RegExpr(), text, P);
        if (rule.OnMatchToken()) rule.OnMatchToken()(rule, results, L, P, text);
        if (L <= 0) return false;
        token = {P - 1, P - 1 + L, rule.TokenType(), &rule};
        return true;
    };
    if (P < 1 || P > static_cast<int32_t>(text.size())) {
        for (int32_t i = 0; i < FTokenRules.Count(); ++i)
            if (tryRule(FTokenRules.Items(i))) return true;
        return false;
    }
    const TTokenRuleOrder& order = TokenRuleOrder();
    const uint16_t bucket = order.Bucket[static_cast<uint8_t>(text[size_t(P - 1)])];
    for (int32_t k = order.Start[bucket]; k < order.Start[bucket + 1]; ++k)
        if (tryRule(FTokenRules.Items(order.Rules[size_t(k)]))) return true;
    return false;
}

// ---- block rules ----

namespace {

// Condition c at token index, 0 <= index < TokenCount().
[[gnu::always_inline]] inline bool ConditionMatches(const TSingleTagCondition& c,
                                                    const TParserResults& results,
                                                    std::string_view text, int32_t index) {
    const TTagConditionType type = c.CondType();
    const TTokenRecord& t = results.TokenList().ItemAt(index);
    if (c.TokenTypes() != 0) {
        const auto bit = static_cast<uint32_t>(results.TypeOfRecord(t)) % 32;
        const bool M = (c.TokenTypes() >> bit) & 1;
        if (type == TTagConditionType::tcSkip) return M;
        if (!M) return type == TTagConditionType::tcNotEqual;
    }
    if (c.TagList().empty()) return type != TTagConditionType::tcNotEqual;
    const std::string_view tokenText =
        text.substr(size_t(t.StartPos), size_t(t.EndPos - t.StartPos));
    if (type == TTagConditionType::tcMask) return c.MatchesMask(tokenText);
    const bool found = c.ContainsTag(tokenText);
    return type == TTagConditionType::tcNotEqual ? !found : found;
}

int32_t CondOffset(const TTagBlockCondition& rule) {
    if (rule.RefToCondEnd()) return 0;
    if (rule.BlockOffset() < 0 && rule.BlockOffset() < rule.IdentIndex())
        return -rule.BlockOffset();
    if (rule.IdentIndex() < 0) return -rule.IdentIndex();
    return 0;
}

// The index of the oldest token matched, or -1 when the conditions fail.
int32_t CheckConditions(const TTagBlockCondition& rule, const TParserResults& results,
                        std::string_view text) {
    const TConditionCollection& conds = rule.ConditionList();
    const int32_t count = conds.Count();
    if (count == 0) return -1;
    const int32_t N = results.TokenCount();
    const int32_t offset = CondOffset(rule);
    const int32_t base = N - 1 - offset;
    int32_t s = 0, k = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t idx = base - (i - s) - k;
        const TSingleTagCondition& c = conds.Items(i);
        if (c.CondType() == TTagConditionType::tcSkip && i + 1 < count &&
            conds.Items(i + 1).CondType() != TTagConditionType::tcSkip) {
            ++i;
            ++s;
            idx = base - (i - s) - k;
            const TSingleTagCondition& next = conds.Items(i);
            for (;;) {
                if (idx < 0) return -1;
                if (ConditionMatches(next, results, text, idx)) break;
                if (!ConditionMatches(c, results, text, idx)) return -1;
                ++k;
                --idx;
            }
            continue; // matched by condition i already
        }
        if (idx < 0 || !ConditionMatches(c, results, text, idx)) return -1;
    }
    return N - count - offset - k + s;
}

} // namespace

// A rule whose conditions ask for token types that the newest token or the one before lack
// cannot match there. Such rules are left out of the list of those two types; other rules (a
// grammar or a handler decides) are in every list, and rules without conditions in none.
const TSyntAnalyzer::TBlockRuleOrder& TSyntAnalyzer::RebuildBlockRuleOrder() {
    TBlockRuleOrder& order = FBlockRuleOrder;
    const int32_t count = FBlockRules.Count();
    // Types the conditions before any skip condition ask for, 0 and 1 tokens back (all bits
    // for none), and those further back in Needs.
    std::vector<std::array<uint64_t, 2>> near(size_t(count), {~uint64_t(0), ~uint64_t(0)});
    std::vector<bool> never(size_t(count), false);
    order.Needs.clear();
    order.NeedStart.clear();
    for (int32_t r = 0; r < count; ++r) {
        order.NeedStart.push_back(static_cast<int32_t>(order.Needs.size()));
        const TTagBlockCondition& rule = FBlockRules.Items(r);
        if (rule.GrammaRule() || rule.OnBlockCheck()) continue;
        const TConditionCollection& conds = rule.ConditionList();
        never[size_t(r)] = conds.Count() == 0; // no condition list matches
        // Before a skip condition, condition i looks at the token i back from the first one.
        for (int32_t i = 0; i < conds.Count(); ++i) {
            const TSingleTagCondition& c = conds.Items(i);
            const TTagConditionType t = c.CondType();
            if (t == TTagConditionType::tcSkip) break;
            if (c.TokenTypes() == 0 ||
                (t != TTagConditionType::tcEqual && t != TTagConditionType::tcMask))
                continue;
            const int32_t back = CondOffset(rule) + i;
            if (back < 2)
                near[size_t(r)][size_t(back)] &= c.TokenTypes(); // bit 32, no token, is clear
            else
                order.Needs.push_back({back, c.TokenTypes()});
        }
    }
    order.NeedStart.push_back(static_cast<int32_t>(order.Needs.size()));
    order.RowWords = (size_t(count) + 63) / 64;
    order.Lists.assign(33 * 33 * order.RowWords, 0);
    for (uint32_t b0 = 0; b0 <= 32; ++b0)
        for (uint32_t b1 = 0; b1 <= 32; ++b1) {
            uint64_t* row = order.Lists.data() + (b0 * 33 + b1) * order.RowWords;
            for (int32_t r = 0; r < count; ++r)
                if (!never[size_t(r)] && ((near[size_t(r)][0] >> b0) & 1) &&
                    ((near[size_t(r)][1] >> b1) & 1))
                    row[size_t(r) / 64] |= uint64_t{1} << (r % 64);
        }
    BuildWordGates(order);
    order.Generation = FBlockRules.Generation();
    return order;
}

namespace {
// A rule whose newest condition asks for one of a list of words, or nullptr.
const TSingleTagCondition* WordGate(const TTagBlockCondition& rule) {
    if (rule.GrammaRule() || rule.OnBlockCheck() || CondOffset(rule) != 0) return nullptr;
    const TConditionCollection& conds = rule.ConditionList();
    if (conds.Count() == 0) return nullptr;
    const TSingleTagCondition& c0 = conds.Items(0);
    if (c0.CondType() != TTagConditionType::tcEqual || c0.TagList().empty()) return nullptr;
    return &c0;
}
} // namespace

void TSyntAnalyzer::BuildWordGates(TBlockRuleOrder& order) const {
    const int32_t count = FBlockRules.Count();
    order.Words.Clear();
    std::vector<std::pair<int32_t, int32_t>> allowed; // word number, rule
    std::vector<uint64_t> ungated(order.RowWords, ~uint64_t(0));
    for (int32_t r = 0; r < count; ++r) {
        const TSingleTagCondition* gate = WordGate(FBlockRules.Items(r));
        if (!gate) continue;
        ungated[size_t(r) / 64] &= ~(uint64_t{1} << (r % 64));
        // An empty word is never the text of a token the gate is asked about.
        for (const std::string& tag : gate->TagList())
            if (const int32_t w = order.Words.Add(tag); w >= 0) allowed.emplace_back(w, r);
    }
    order.Pass.clear();
    for (size_t w = 0; w <= order.Words.Count(); ++w)
        order.Pass.insert(order.Pass.end(), ungated.begin(), ungated.end());
    for (const auto& [w, r] : allowed)
        order.Pass[size_t(w + 1) * order.RowWords + size_t(r) / 64] |= uint64_t{1} << (r % 64);

    // Grammars that know their first tokens gate their rules by the newest token's first
    // character and type; a handler runs whether the grammar matches or not.
    const size_t RW = order.RowWords;
    order.Ungated = ungated;
    order.GrammarGates = false;
    order.CharRows.assign(257 * RW, 0);
    order.TypeRows.assign(64 * RW, 0);
    for (int32_t r = 0; r < count; ++r) {
        const TTagBlockCondition& rule = FBlockRules.Items(r);
        const size_t word = size_t(r) / 64;
        const uint64_t bit = uint64_t{1} << (r % 64);
        const IGrammarRule::TFirstTokens first = rule.GrammaRule() && !rule.OnBlockCheck()
                                                     ? rule.GrammaRule()->FirstTokens()
                                                     : IGrammarRule::TFirstTokens{};
        if (first.Any) {
            for (size_t c = 0; c <= 256; ++c) order.CharRows[c * RW + word] |= bit;
            continue;
        }
        order.Ungated[word] &= ~bit;
        order.GrammarGates = true;
        for (size_t c = 0; c < 256; ++c)
            if ((first.Chars[c / 64] >> (c % 64)) & 1) order.CharRows[c * RW + word] |= bit;
        for (size_t t = 0; t < 64; ++t)
            if ((first.Types >> t) & 1) order.TypeRows[t * RW + word] |= bit;
    }
}

const uint64_t* TSyntAnalyzer::TBlockRuleOrder::PassRow(std::string_view tokenText) const {
    return Pass.data() + size_t(Words.Find(tokenText) + 1) * RowWords;
}

void TSyntAnalyzer::ApplyBlockRules(TParserResults& results, std::string_view text,
                                    bool outerOnly) {
    // The grammar rules tried at this token share their walks over the older tokens; a
    // lexer without grammar rules has no walks to share.
    std::optional<TGrammaAnalyzer::TMatchScope> grammarScope;
    if (FGramma.RuleCount() > 0) grammarScope.emplace(FGramma, &results, text);
    const int32_t N = results.TokenCount();
    const uint64_t generation = FBlockRules.Generation();
    // A handler that changes the rules makes the rest of the pass take them all in order.
    const TBlockRuleOrder& order = BlockRuleOrder();
    auto listNow = [&results, N] {
        auto bit = [&](int32_t i) {
            return i >= 0 ? static_cast<uint32_t>(results.TokenTypeAt(i)) % 32 : 32;
        };
        return size_t(bit(N - 1) * 33 + bit(N - 2));
    };
    size_t list = listNow();
    // Rules gated by the newest token's word, first character or type that it rules out are
    // left out; the token is read when a list holds such rules, its word looked up when
    // rules gated by words are left after the other gates.
    bool tokenRead = false;
    std::string_view newest;
    const uint64_t *wordRow = nullptr, *charRow = nullptr, *typeRow = nullptr;
    auto typeRowNow = [&] {
        const int32_t type = N > 0 ? results.TokenTypeAt(N - 1) : -1;
        return type >= 0 && type < 64 ? order.TypeRows.data() + size_t(type) * order.RowWords
                                      : nullptr;
    };
    auto readToken = [&] {
        tokenRead = true;
        newest = N > 0 ? TResultsTokenSource(results, text).TokenTextAt(N - 1) : std::string_view();
        wordRow = nullptr;
        charRow =
            order.CharRows.data() +
            (newest.empty() ? 256 : static_cast<uint8_t>(UpperChar(newest[0]))) * order.RowWords;
        typeRow = typeRowNow();
    };
    auto bitsAt = [&](size_t w) __attribute__((always_inline)) {
        uint64_t bits = order.Lists[list * order.RowWords + w];
        if (bits & ~order.Ungated[w]) {
            if (!tokenRead) readToken();
            if (order.GrammarGates) bits &= charRow[w] | (typeRow ? typeRow[w] : 0);
            if (bits & ~order.Pass[w]) {
                if (!wordRow) wordRow = order.PassRow(newest);
                bits &= wordRow[w];
            }
        }
        return bits;
    };
    for (size_t w = 0; w < order.RowWords; ++w) {
        uint64_t bits = bitsAt(w);
        while (bits) {
            const auto bit = static_cast<uint32_t>(std::countr_zero(bits));
            const int32_t r = static_cast<int32_t>(w * 64 + bit);
            bits &= bits - 1;
            const std::span<const TTypeNeed> needs(order.Needs.data() + order.NeedStart[size_t(r)],
                                                   order.Needs.data() +
                                                       order.NeedStart[size_t(r) + 1]);
            TTagBlockCondition& rule = FBlockRules.Items(r);
            // Only a rule that marks tokens, or a handler, can give a token another type.
            const bool mayRetype =
                rule.BlockType() == TTagBlockType::btTagDetect || bool(rule.OnBlockCheck());
            if (!ApplyBlockRule(rule, results, text, outerOnly, needs)) return;
            if (FBlockRules.Generation() != generation) {
                for (int32_t rest = r + 1; rest < FBlockRules.Count(); ++rest)
                    if (!ApplyBlockRule(FBlockRules.Items(rest), results, text, outerOnly)) return;
                return;
            }
            if (!mayRetype) continue;
            // A rule that gave one of the two tokens another type: the later rules of their
            // list, gated anew. A handler may also have changed the newest token's text.
            if (rule.OnBlockCheck())
                tokenRead = false;
            else if (tokenRead && order.GrammarGates)
                typeRow = typeRowNow();
            list = listNow();
            bits = bit == 63 ? 0 : bitsAt(w) & (~uint64_t(0) << (bit + 1));
        }
    }
}

bool TSyntAnalyzer::ApplyBlockRule(TTagBlockCondition& rule, TParserResults& results,
                                   std::string_view text, bool outerOnly,
                                   std::span<const TTypeNeed> needs) {
    const int32_t N = results.TokenCount();
    // The token types the conditions ask for are far cheaper to test than the enabling test
    // and the conditions themselves (none of which has side effects).
    for (const TTypeNeed& need : needs) {
        const int32_t i = N - 1 - need.Back;
        if (i < 0) return true;
        if (!((need.Types >> (static_cast<uint32_t>(results.TokenTypeAt(i)) % 32)) & 1))
            return true;
    }
    // A keyword rule's first condition fails at a token its tag list cannot hold: tested
    // before the enabling test. Rules whose first condition looks at the newest token are
    // left out by their words before they get here; this is for those that look further back.
    const int32_t offset = CondOffset(rule);
    if (offset != 0 && !rule.GrammaRule() && !rule.OnBlockCheck() &&
        rule.ConditionList().Count() > 0) {
        const TSingleTagCondition& c0 = rule.ConditionList().Items(0);
        if (c0.TokenTypes() != 0 && c0.CondType() == TTagConditionType::tcEqual &&
            !c0.TagList().empty()) {
            const int32_t i0 = N - 1 - offset;
            if (i0 < 0) return true;
            const TTokenRecord& t = results.TokenList().Items(i0);
            if (!c0.MayContainTag(text.substr(size_t(t.StartPos), size_t(t.EndPos - t.StartPos))))
                return true;
        }
    }
    if (!results.IsRuleEnabled(rule, outerOnly)) return true;
    int32_t oldest = rule.GrammaRule() ? rule.GrammaRule()->MatchOldestIndex(results, text)
                                       : CheckConditions(rule, results, text);
    bool matched = oldest != -1;
    if (rule.OnBlockCheck()) {
        // A handler may change the tokens: the grammar remembers nothing across it.
        const TGrammaAnalyzer::TMatchScope none(FGramma, nullptr, {});
        rule.OnBlockCheck()(rule, results, matched, oldest, text);
    }
    if (!matched) return true;

    const int32_t ref = rule.RefToCondEnd() ? oldest : N - 1 - CondOffset(rule);
    const int32_t I = ref - rule.IdentIndex();
    if (I >= 0 && I < N) {
        switch (rule.BlockType()) {
        case TTagBlockType::btTagDetect:
            if (rule.TokenType() >= 0 && rule.TokenType() != results.TokenTypeAt(I))
                FGramma.ForgetMatches(); // the grammar read the old type
            results.MarkToken(I, rule, rule.TokenType());
            break;
        case TTagBlockType::btLineBreak:
            results.AddLineBreak(rule, I);
            break;
        case TTagBlockType::btRangeStart: {
            if (rule.SelfClose()) results.CloseRange(rule, ref);
            const int32_t S = ref - rule.BlockOffset();
            if (S >= 0 && S < N) {
                TTextRange range;
                range.Rule = &rule;
                range.StartIdx = S;
                range.Key = results.TokenList().Items(S).StartPos;
                range.IdentIdx = I;
                range.StartCondIdx = N - 1;
                if (rule.NoEndRule()) {
                    range.EndIdx = N - 1 - CondOffset(rule);
                    range.EndCondIdx = N - 1;
                    range.StartIdx = oldest - rule.BlockOffset();
                }
                results.AddRange(range);
            }
            break;
        }
        case TTagBlockType::btRangeEnd:
            if (!results.CloseRange(rule, ref)) return true;
            break;
        }
    }
    return !rule.CancelNextRules();
}

// ---- ranges ----

int32_t TParserResults::AddRange(const TTextRange& range) {
    const int32_t handle = FPool.size();
    FPool.push_back(range);
    FPool[handle].Parent = FOpenRanges.empty() ? -1 : FOpenRanges.back();
    // Keys arrive almost in order: search back from the end for the place after equal keys.
    auto pos = FRanges.end();
    while (pos != FRanges.begin() && Range(*(pos - 1)).Key > range.Key) --pos;
    FRanges.insert(pos, handle);
    if (range.EndIdx == -1)
        InsertOpen(handle);
    else
        AddClosed(handle, TokenCount() - 1);
    return handle;
}

void TParserResults::CountOpen(int32_t handle, int32_t delta) {
    const TTagBlockCondition* rule = Range(handle).Rule;
    for (auto& [r, count] : FOpenCount)
        if (r == rule) {
            count += delta;
            return;
        }
    FOpenCount.emplace_back(rule, delta);
}

// Open ranges are ordered by key and, for equal keys, by the order of making, whether a
// range is new or opened again by a cut-back.
void TParserResults::InsertOpen(int32_t handle) {
    const int32_t key = Range(handle).Key;
    auto pos = FOpenRanges.end();
    while (pos != FOpenRanges.begin()) {
        const int32_t prev = *(pos - 1);
        const int32_t prevKey = Range(prev).Key;
        if (prevKey < key || (prevKey == key && prev < handle)) break;
        --pos;
    }
    FOpenRanges.insert(pos, handle);
    CountOpen(handle, +1);
}

bool TParserResults::CloseRange(TTagBlockCondition& rule, int32_t ref) {
    const bool selfClosing = rule.BlockType() == TTagBlockType::btRangeStart;
    if (selfClosing && !rule.SelfClose()) return false;
    auto closes = [&](const TTagBlockCondition* r) {
        return r &&
               (selfClosing ? r == &rule : r->BlockEndRule() == &rule || rule.BlockEndRule() == r);
    };
    // Many tries close nothing (an end rule of one kind of range tried at every ";", say):
    // past the innermost range, the open ranges counted by rule tell so without a walk over
    // them all.
    bool counted = false;
    for (auto it = FOpenRanges.rbegin(); it != FOpenRanges.rend(); ++it) {
        TTextRange& R = Range(*it);
        if (!closes(R.Rule)) {
            if (!counted && std::none_of(FOpenCount.begin(), FOpenCount.end(), [&](const auto& o) {
                    return o.second > 0 && closes(o.first);
                }))
                return false;
            counted = true;
            continue;
        }
        if (rule.SameIdent()) {
            const int32_t other = ref - rule.IdentIndex();
            if (R.IdentIdx < 0 || R.IdentIdx >= TokenCount() || other < 0 || other >= TokenCount())
                continue;
            const std::string_view a = TokenTextAt(R.IdentIdx), b = TokenTextAt(other);
            const bool same =
                a.size() == b.size() &&
                std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
                    return up(x) == up(y);
                });
            if (!same) continue;
        }
        int32_t end = ref - rule.BlockOffset();
        if (R.Rule == &rule && end > 0) --end;
        R.EndIdx = end;
        R.EndCondIdx = ref;
        AddClosed(*it, TokenCount() - 1);
        CountOpen(*it, -1);
        FOpenRanges.erase(std::next(it).base());
        return true;
    }
    return false;
}

void TParserResults::AddLineBreak(TTagBlockCondition& rule, int32_t tokenIndex) {
    int32_t line = Lines().OffsetToPos(Tokens(tokenIndex).StartPos).Y;
    if (rule.LinePos() == TLineBreakPos::lbBottom) ++line;
    FLineBreaks.push_back({tokenIndex, line, TokenCount() - 1, &rule});
}

void TParserResults::MarkToken(int32_t index, TRuleCollectionItem& rule, int32_t tokenType) {
    TTokenRecord& t = FTokens.Items(index);
    // A mark of the newest token goes with the token itself.
    const int32_t madeAt = TokenCount() - 1;
    if (index < madeAt) {
        FMarkMinima.Add(FMarks.size(), index);
        FMarks.push_back({madeAt, index, t.Kind});
    }
    if (tokenType >= 0 && tokenType != FKinds[t.Kind].Type) ForgetGates(index);
    t.Kind = KindOf(&rule, tokenType >= 0 ? tokenType : FKinds[t.Kind].Type);
}

void TParserResults::TGateScan::Forget(int32_t from) {
    if (UpTo < from) return;
    UpTo = from - 1;
    for (size_t g = 0; g < At.size(); ++g)
        if (At[g] >= from) Unknown |= uint64_t{1} << g;
}

TParserResults::TGateScan& TParserResults::GateScan(uint64_t stamp, int32_t gates) const {
    for (TGateScan& scan : FGateScans)
        if (scan.Stamp == stamp) return scan;
    // Scans of grammars compiled since are dropped now and then.
    if (FGateScans.size() >= 8) FGateScans.erase(FGateScans.begin());
    TGateScan& scan = FGateScans.emplace_back();
    scan.Stamp = stamp;
    scan.At.assign(size_t(gates), -1);
    return scan;
}

void TParserResults::CutRangesBack(int32_t K) {
    // The lists below are in the order of scanning, so the entries made at token K or later
    // are a tail, found by binary search; of a long tail only the few entries that reach back
    // before K need a visit, and the block minima lead to them.
    // Marks made at token K or later are undone, newest first, on the tokens that stay.
    const auto marks =
        size_t(std::partition_point(FMarks.begin(), FMarks.end(),
                                    [K](const TTokenMark& m) { return m.MadeAt < K; }) -
               FMarks.begin());
    int32_t changedFrom = K;
    FMarkMinima.ForEachMaybeBelow(marks, FMarks.size(), K, [&](size_t i) {
        if (FMarks[i].Index >= K) return;
        FTokens.Items(FMarks[i].Index).Kind = FMarks[i].OldKind;
        changedFrom = std::min(changedFrom, FMarks[i].Index);
    });
    ForgetGates(changedFrom);
    FMarks.resize(marks);
    FMarkMinima.Truncate(marks);
    // Ranges made at token K or later go. A range's start index never passes the token
    // count at its making, so these are the tail of the making order.
    int32_t lo = 0, hi = FPool.size();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (FPool[mid].StartCondIdx < K)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int32_t kept = lo;
    const bool deleted = kept < FPool.size();
    // Ranges closed while scanning token K or later open again: scanning from K repeats
    // their closing where it still applies. (Reopening by end index alone would leave a
    // range closed whose closing match is scanned again and then closes a second range.)
    const auto closed = size_t(
        std::partition_point(FClosed.begin(), FClosed.end(),
                             [K](const std::pair<int32_t, int32_t>& c) { return c.second < K; }) -
        FClosed.begin());
    std::vector<int32_t> reopened;
    FClosedMinima.ForEachMaybeBelow(closed, FClosed.size(), kept, [&](size_t i) {
        if (FClosed[i].first < kept) reopened.push_back(FClosed[i].first);
    });
    FClosed.resize(closed);
    FClosedMinima.Truncate(closed);
    if (deleted) {
        auto gone = [kept](int32_t h) { return h >= kept; };
        FOpenRanges.erase(std::remove_if(FOpenRanges.begin(), FOpenRanges.end(),
                                         [&](int32_t h) {
                                             if (!gone(h)) return false;
                                             CountOpen(h, -1);
                                             return true;
                                         }),
                          FOpenRanges.end());
        // A kept range starts at a token before K, so every range keyed after the start of
        // token K - 1 goes: that tail is cut off whole. Deleted ranges keyed before it lie
        // near its start: find where they begin, then close the gaps in one pass.
        auto tail = FRanges.begin();
        if (K > 0) {
            const int32_t lastKept = FTokens.Items(K - 1).StartPos;
            tail = std::partition_point(FRanges.begin(), FRanges.end(),
                                        [&](int32_t h) { return FPool[h].Key <= lastKept; });
        }
        const auto first = static_cast<size_t>(tail - FRanges.begin());
        size_t from = first;
        for (int32_t left = FPool.size() - kept - int32_t(FRanges.size() - first);
             left > 0 && from > 0; --from)
            if (gone(FRanges[from - 1])) --left;
        FRanges.erase(
            std::remove_if(FRanges.begin() + static_cast<std::ptrdiff_t>(from), tail, gone),
            FRanges.end());
        FPool.truncate(kept);
    }
    for (int32_t h : reopened) {
        TTextRange& r = Range(h);
        r.EndIdx = r.EndCondIdx = -1;
        InsertOpen(h);
    }
    // Separators made while scanning token K or later go; scanning makes them again where
    // they still apply, so no separator is doubled.
    FLineBreaks.erase(std::partition_point(FLineBreaks.begin(), FLineBreaks.end(),
                                           [K](const TLineBreak& b) { return b.MadeAt < K; }),
                      FLineBreaks.end());
}

int32_t TParserResults::RangeIndexOf(int32_t handle) const {
    for (size_t i = FRanges.size(); i > 0; --i)
        if (FRanges[i - 1] == handle) return static_cast<int32_t>(i - 1);
    return -1;
}

int32_t TParserResults::RangeLevel(int32_t handle) const {
    if (!IsRangeHandle(handle)) return 0;
    int32_t level = 0;
    for (int32_t p = Range(handle).Parent; p != -1; p = Range(p).Parent) ++level;
    return level;
}

std::vector<int32_t> TParserResults::RangeLevels() const {
    std::vector<int32_t> levels(FPool.size(), -1);
    std::vector<int32_t> chain;
    for (const int32_t h : FRanges) {
        // Up to the nearest range whose level is known, then down again giving levels.
        int32_t known = -1;
        for (int32_t p = h; IsRangeHandle(p); p = FPool[size_t(p)].Parent) {
            if (levels[size_t(p)] != -1) {
                known = levels[size_t(p)];
                break;
            }
            chain.push_back(p);
        }
        for (; !chain.empty(); chain.pop_back()) levels[size_t(chain.back())] = ++known;
    }
    return levels;
}

int32_t TParserResults::FindRangeByStart(int32_t offset) const {
    auto it = std::lower_bound(FRanges.begin(), FRanges.end(), offset,
                               [this](int32_t h, int32_t key) { return Range(h).Key < key; });
    return it != FRanges.end() && Range(*it).Key == offset ? *it : -1;
}

std::pair<int32_t, int32_t> TParserResults::GetRangeBounds(int32_t handle) const {
    if (!IsRangeHandle(handle)) return {-1, -1};
    const TTextRange& r = Range(handle);
    const int32_t n = TokenCount();
    const int32_t start = r.StartIdx >= 0 && r.StartIdx < n ? Tokens(r.StartIdx).StartPos : r.Key;
    if (r.EndIdx >= 0 && r.EndIdx < n) return {start, Tokens(r.EndIdx).EndPos};
    return {start, start};
}

std::string TParserResults::GetCollapsedText(int32_t handle) const {
    if (!IsRangeHandle(handle)) return {};
    const TTextRange& range = Range(handle);
    if (!range.Rule) return {};
    std::string s = range.Rule->CollapseFmt();
    for (int32_t i = static_cast<int32_t>(s.size()) - 2; i >= 0; --i) {
        if (s[size_t(i)] != '%') continue;
        size_t j = size_t(i) + 1;
        const TTextRange* r = &range;
        if (s[j] == 'P' || s[j] == 'p') {
            ++j;
            if (r->Parent == -1) continue;
            r = &Range(r->Parent);
        }
        if (j >= s.size()) continue;
        int32_t base;
        const char which = s[j];
        if (which == 'S' || which == 's') {
            base = r->StartIdx + (r->Rule ? r->Rule->BlockOffset() : 0);
        } else if (which == 'E' || which == 'e') {
            const TTagBlockCondition* endRule = r->Rule ? r->Rule->BlockEndRule() : nullptr;
            base = r->EndIdx == -1 || !endRule ? 1000000000 : r->EndIdx + endRule->BlockOffset();
        } else {
            continue;
        }
        ++j;
        size_t k = j;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        const size_t digits = k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
        if (k == digits) {
            if (digits > j) return {}; // a sign without digits
            continue;
        }
        // Clamped: any count beyond the token indexes names no token, however many digits.
        int64_t n = 0;
        for (size_t d = digits; d < k; ++d) n = std::min<int64_t>(n * 10 + (s[d] - '0'), 1LL << 40);
        if (s[j] == '-') n = -n;
        const int64_t index = int64_t(base) - n;
        std::string insert;
        if (index >= 0 && index < TokenCount()) insert = std::string(TokenTextAt(int32_t(index)));
        s.replace(size_t(i), k - size_t(i), insert);
    }
    return s;
}

} // namespace kalvet
