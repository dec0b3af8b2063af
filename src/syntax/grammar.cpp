// Grammar rules: compiling the grammar text (tokenized by a private lexer of the engine, parsed
// by recursive descent) and matching a rule backwards over the newest tokens.
#include "syntax/grammar.h"

#include "platform/codepage.h"
#include "syntax/upper_words.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <set>

namespace kalvet {

// ---- model ----

TParserRuleItem::~TParserRuleItem() = default;

bool TParserRuleItem::IsValid() const {
    switch (FKind) {
    case ikText:
    case ikTextNoCase:
        return !FText.empty();
    case ikTokenType:
        return FTokenTypeIndex != -1;
    case ikRule:
        return FRule != nullptr;
    }
    return false;
}

bool TParserRuleBranch::IsValid() const {
    for (const auto& item : FItems)
        if (!item->IsValid()) return false;
    return true;
}

bool TParserRule::IsValid() const {
    for (const auto& branch : FBranches)
        if (!branch->IsValid()) return false;
    return FBranches.size() > 1 || (FBranches.size() == 1 && FBranches[0]->Count() > 0);
}

int32_t TParserRule::MatchOldestIndex(const TParserResults& results, std::string_view text) const {
    const int32_t newest = results.TokenCount() - 1;
    if (newest < 0) return -1;
    const TResultsTokenSource tokens(results, text);
    if (!MayStartWith(tokens.TokenTypeAt(newest), tokens.TokenTextAt(newest))) return -1;
    if (FGate >= 0 && !FGrammar->GateOpen(FGate, results, text)) return -1;
    return FGrammar->MatchGrammarRule(newest, *this, tokens);
}

bool TParserRule::MayStartWith(int32_t tokenType, std::string_view tokenText) const {
    if (FFirstAny) return true;
    if (tokenType >= 0 && tokenType < 64 && ((FFirstTypes >> tokenType) & 1)) return true;
    if (tokenText.empty()) return false;
    const auto c = static_cast<uint8_t>(UpperChar(tokenText[0]));
    return ((FFirstChars[c >> 6] >> (c & 63)) & 1) != 0;
}

namespace {
// Orders a text in upper case against a token text by the token's upper-case letters.
int CompareUpper(std::string_view upper, std::string_view text) {
    const size_t n = std::min(upper.size(), text.size());
    for (size_t i = 0; i < n; ++i) {
        const auto a = static_cast<uint8_t>(upper[i]);
        const auto b = static_cast<uint8_t>(UpperChar(text[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return upper.size() == text.size() ? 0 : (upper.size() < text.size() ? -1 : 1);
}
} // namespace

bool TParserRule::TTerminalSet::Matches(int32_t tokenType, std::string_view tokenText) const {
    if (Any) return true;
    if (tokenType >= 0 && tokenType < 64) {
        if ((Types >> tokenType) & 1) return true;
    } else if (std::find(OtherTypes.begin(), OtherTypes.end(), tokenType) != OtherTypes.end()) {
        return true;
    }
    if (std::binary_search(Texts.begin(), Texts.end(), tokenText)) return true;
    auto it = std::lower_bound(
        TextsCI.begin(), TextsCI.end(), tokenText,
        [](const std::string& e, std::string_view t) { return CompareUpper(e, t) < 0; });
    return it != TextsCI.end() && CompareUpper(*it, tokenText) == 0;
}

// ---- compiling ----

namespace {

// Token types of the grammar text, in the priority in which the private lexer tries them.
enum TGrammaTokenType : int32_t {
    gtComment = 0,
    gtText = 1,       // "text"
    gtTextNoCase = 2, // 'text'
    gtTypeName = 3,   // <name>
    gtName = 4,
    gtEqual = 5,
    gtOr = 6,
    gtEnd = 7,
    gtRepeat = 8,
    gtOpen = 9,
    gtClose = 10
};

struct TGrammaToken {
    int32_t Type;
    std::string Text;
};

// Tokenizes the grammar text with a private lexer of the twelve grammar token rules; comments
// are left out, as the parser passes over them everywhere.
std::vector<TGrammaToken> TokenizeGrammar(const std::string& text) {
    struct TRuleDef {
        const char* Expression;
        int32_t Type;
    };
    static const TRuleDef kRules[] = {
        {"//.*", gtComment},   {"(?s)/\\*.*?(\\*/|\\Z)", gtComment},
        {"\".*?\"", gtText},   {"'.*?'", gtTextNoCase},
        {"<.*?>", gtTypeName}, {"\\w+", gtName},
        {"=", gtEqual},        {"\\|", gtOr},
        {";", gtEnd},          {"[\\*\\+\\?]", gtRepeat},
        {"[\\(]", gtOpen},     {"[\\)]", gtClose},
    };
    TSyntAnalyzer lexer;
    for (const TRuleDef& def : kRules) {
        TTokenRule& rule = lexer.TokenRules().Add();
        rule.SetExpression(def.Expression);
        rule.SetTokenType(def.Type);
    }
    TSyntMemoStrings lines;
    lines.SetText(text);
    TClientSyntAnalyzer analysis(
        lexer, [&lines] { return &lines; }, nullptr, nullptr);
    analysis.AnalyzeAll();
    std::vector<TGrammaToken> tokens;
    tokens.reserve(size_t(analysis.TokenCount()));
    for (int32_t i = 0; i < analysis.TokenCount(); ++i)
        if (analysis.TokenTypeAt(i) != gtComment)
            tokens.push_back({analysis.TokenTypeAt(i), std::string(analysis.TokenTextAt(i))});
    return tokens;
}

} // namespace

// Groups nest at most this deep: the parser, the linking and the freeing of the rules recurse
// once a level, so a text of deeply nested parentheses fails to compile instead of
// overflowing the stack.
constexpr int32_t kMaxGroupDepth = 500;

// Recursive-descent parser over the grammar tokens, and the linking of names.
class TGrammaCompiler {
public:
    TGrammaCompiler(const TGrammaAnalyzer& grammar, std::vector<TGrammaToken> tokens)
        : FGrammar(grammar), FTokens(std::move(tokens)) {}

    [[nodiscard]] bool AtEnd() const { return FPos >= FTokens.size(); }

    // A rule "name = branch | ... [;]"; nullptr when it does not parse.
    std::unique_ptr<TParserRule> ParseNamedRule(int32_t index) {
        if (TypeAt(FPos) != gtName || TypeAt(FPos + 1) != gtEqual) return nullptr;
        auto rule = std::make_unique<TParserRule>(FGrammar);
        rule->FName = FTokens[FPos].Text;
        rule->FIndex = index;
        FPos += 2;
        return ParseBranches(std::move(rule));
    }

    static void Link(TParserRule& rule, const TGrammaAnalyzer& grammar,
                     const std::vector<std::string>& typeNames) {
        for (const auto& branch : rule.FBranches)
            for (const auto& item : branch->FItems) {
                if (item->FKind == ikTokenType) {
                    item->FTokenTypeIndex = -1;
                    for (size_t i = 0; i < typeNames.size(); ++i)
                        if (SameTextCI(typeNames[i], item->FText)) {
                            item->FTokenTypeIndex = static_cast<int32_t>(i);
                            break;
                        }
                } else if (item->FKind == ikRule) {
                    if (item->FOwnedRule)
                        Link(*item->FOwnedRule, grammar, typeNames);
                    else
                        item->FRule = grammar.FindRule(item->FText);
                }
            }
    }

    // The first-token sets and the empty-match flags of all rules and groups: a least fixed
    // point, since rules refer to each other. A backward match takes its first token with
    // the last item of a branch, or with an earlier one when every item after it may take
    // nothing; an empty branch never matches and an unresolved name ends the match.
    // Numbers every rule and group and returns them all, by number.
    static std::vector<TParserRule*>
    ComputeFirstSets(const std::vector<std::unique_ptr<TParserRule>>& named) {
        std::vector<TParserRule*> all;
        auto collect = [&all](auto& self, TParserRule& rule) -> void {
            all.push_back(&rule);
            for (const auto& branch : rule.FBranches)
                for (const auto& item : branch->FItems)
                    if (item->FOwnedRule) self(self, *item->FOwnedRule);
        };
        for (const auto& rule : named) collect(collect, *rule);
        for (size_t i = 0; i < all.size(); ++i) all[i]->FId = static_cast<int32_t>(i);
        for (TParserRule* r : all) {
            r->FFirstAny = r->FNullable = false;
            r->FFirstTypes = 0;
            for (uint64_t& w : r->FFirstChars) w = 0;
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (TParserRule* r : all) {
                bool any = r->FFirstAny, nullable = r->FNullable;
                uint64_t types = r->FFirstTypes;
                uint64_t chars[4] = {r->FFirstChars[0], r->FFirstChars[1], r->FFirstChars[2],
                                     r->FFirstChars[3]};
                auto addChar = [&chars](char ch) {
                    const auto c = static_cast<uint8_t>(UpperChar(ch));
                    chars[c >> 6] |= uint64_t{1} << (c & 63);
                };
                for (const auto& branch : r->FBranches) {
                    bool allNullable = !branch->FItems.empty();
                    for (auto it = branch->FItems.rbegin(); it != branch->FItems.rend(); ++it) {
                        const TParserRuleItem& item = **it;
                        bool itemNullable = item.FMinCount <= 0;
                        switch (item.FKind) {
                        case ikText:
                        case ikTextNoCase:
                            if (item.FText.empty())
                                any = true;
                            else
                                addChar(item.FText[0]);
                            break;
                        case ikTokenType:
                            if (item.FTokenTypeIndex == 0 || item.FTokenTypeIndex >= 64)
                                any = true;
                            else if (item.FTokenTypeIndex > 0)
                                types |= uint64_t{1} << item.FTokenTypeIndex;
                            break;
                        case ikRule:
                            if (const TParserRule* sub = item.FRule) {
                                any = any || sub->FFirstAny;
                                types |= sub->FFirstTypes;
                                for (int w = 0; w < 4; ++w) chars[w] |= sub->FFirstChars[w];
                                itemNullable = itemNullable || sub->FNullable;
                            } else {
                                itemNullable = false; // the match ends here
                            }
                            break;
                        }
                        if (!itemNullable) {
                            allNullable = false;
                            break;
                        }
                    }
                    nullable = nullable || allNullable;
                }
                if (any != r->FFirstAny || nullable != r->FNullable || types != r->FFirstTypes ||
                    chars[0] != r->FFirstChars[0] || chars[1] != r->FFirstChars[1] ||
                    chars[2] != r->FFirstChars[2] || chars[3] != r->FFirstChars[3]) {
                    changed = true;
                    r->FFirstAny = any;
                    r->FNullable = nullable;
                    r->FFirstTypes = types;
                    for (int w = 0; w < 4; ++w) r->FFirstChars[w] = chars[w];
                }
            }
        }
        for (TParserRule* r : all) ComputeRuns(*r);
        for (TParserRule* r : all) r->FMissEntries = -2; // not computed yet
        for (TParserRule* r : all) ComputeMiss(*r);
        return all;
    }

    // The plain failure of a match at a token outside the rule's first-token set: every
    // branch tries its items from the last while they may take nothing, and each rule item
    // met is entered and fails the same way. Entries saturate above the matcher's bound.
    static void ComputeMiss(TParserRule& rule) {
        if (rule.FMissEntries != -2) return;
        rule.FMissEntries = -3; // being computed: meeting it again is a circular match
        int64_t entries = 1;
        int32_t depth = 1;
        bool plain = !rule.FNullable;
        for (const auto& branch : rule.FBranches) {
            for (auto it = branch->FItems.rbegin(); plain && it != branch->FItems.rend(); ++it) {
                const TParserRuleItem& item = **it;
                if (item.FKind == ikRule) {
                    TParserRule* sub = item.FRule;
                    if (!sub || sub->FNullable) {
                        plain = false;
                        break;
                    }
                    ComputeMiss(*sub);
                    if (sub->FMissEntries < 0) {
                        plain = false;
                        break;
                    }
                    entries = std::min<int64_t>(entries + sub->FMissEntries, kMissEntriesCap);
                    depth = std::max(depth, sub->FMissDepth + 1);
                }
                if (item.FMinCount > 0) break;
            }
        }
        rule.FMissEntries = plain ? int32_t(entries) : -1;
        rule.FMissDepth = depth;
    }
    static constexpr int64_t kMissEntriesCap = 1 << 30;

    static void ComputeRuns(TParserRule& rule) {
        rule.FRuns.clear();
        for (int32_t b = rule.Count() - 1; b >= 0; --b) {
            const TParserRuleBranch& branch = *rule.FBranches[size_t(b)];
            const TParserRuleItem* item =
                branch.FItems.size() == 1 ? branch.FItems[0].get() : nullptr;
            if (!item || item->FKind == ikRule || item->FMinCount != 1 || item->FMaxCount != 1) {
                rule.FRuns.push_back({b, {}});
                continue;
            }
            if (rule.FRuns.empty() || rule.FRuns.back().Branch != -1) rule.FRuns.push_back({});
            TParserRule::TTerminalSet& set = rule.FRuns.back().Set;
            switch (item->FKind) {
            case ikText:
                set.Texts.push_back(item->FText);
                break;
            case ikTextNoCase:
                set.TextsCI.push_back(UpperCase(item->FText));
                break;
            case ikTokenType:
                if (item->FTokenTypeIndex == 0)
                    set.Any = true;
                else if (item->FTokenTypeIndex > 0 && item->FTokenTypeIndex < 64)
                    set.Types |= uint64_t{1} << item->FTokenTypeIndex;
                else if (item->FTokenTypeIndex >= 64)
                    set.OtherTypes.push_back(item->FTokenTypeIndex);
                break; // an unlinked type takes no token
            case ikRule:
                break;
            }
        }
        for (TParserRule::TBranchRun& run : rule.FRuns) {
            std::sort(run.Set.Texts.begin(), run.Set.Texts.end());
            std::sort(run.Set.TextsCI.begin(), run.Set.TextsCI.end());
        }
    }

private:
    [[nodiscard]] int32_t TypeAt(size_t pos) const {
        return pos < FTokens.size() ? FTokens[pos].Type : -1;
    }

    // Branches separated by "|"; ";" is consumed and ends the rule, anything else ends it
    // without being consumed.
    std::unique_ptr<TParserRule> ParseBranches(std::unique_ptr<TParserRule> rule) {
        for (;;) {
            auto branch = std::make_unique<TParserRuleBranch>(*rule);
            if (!ParseBranch(*branch)) return nullptr;
            rule->FBranches.push_back(std::move(branch));
            const int32_t t = TypeAt(FPos);
            if (t == gtOr) {
                ++FPos;
                continue;
            }
            if (t == gtEnd) ++FPos;
            return rule;
        }
    }

    // Items up to ";", "|" or ")"; a rule name followed by "=" starts the next rule and
    // ends the branch. Anything else, or the end of the text, fails.
    bool ParseBranch(TParserRuleBranch& branch) {
        size_t plainName = SIZE_MAX; // position of the last item when it is a bare name
        for (;;) {
            const int32_t t = TypeAt(FPos);
            if (t == gtEnd || t == gtOr || t == gtClose) return true;
            if (t == gtEqual && plainName != SIZE_MAX) {
                FPos = plainName;
                branch.FItems.pop_back();
                return true;
            }
            auto item = std::make_unique<TParserRuleItem>(branch);
            const size_t start = FPos;
            if (!ParseTerm(*item)) return false;
            plainName = item->FKind == ikRule && !item->FOwnedRule ? start : SIZE_MAX;
            if (TypeAt(FPos) == gtRepeat) {
                const char mark = FTokens[FPos].Text[0];
                if (mark == '+') item->FMaxCount = -1;
                if (mark == '?') item->FMinCount = 0;
                if (mark == '*') {
                    item->FMinCount = 0;
                    item->FMaxCount = -1;
                }
                ++FPos;
                plainName = SIZE_MAX;
            }
            branch.FItems.push_back(std::move(item));
        }
    }

    bool ParseTerm(TParserRuleItem& item) {
        const int32_t t = TypeAt(FPos);
        static const std::string kNone;
        const std::string& text = t >= 0 ? FTokens[FPos].Text : kNone;
        switch (t) {
        case gtText:
        case gtTextNoCase:
            if (text.size() < 3) return false;
            item.FKind = t == gtText ? ikText : ikTextNoCase;
            item.FText = text.substr(1, text.size() - 2);
            ++FPos;
            return true;
        case gtTypeName:
            item.FKind = ikTokenType;
            item.FText = text.substr(1, text.size() - 2);
            ++FPos;
            return true;
        case gtName:
            item.FKind = ikRule;
            item.FText = text;
            ++FPos;
            return true;
        case gtOpen: {
            if (FDepth == kMaxGroupDepth) return false;
            ++FPos;
            ++FDepth;
            auto group = ParseBranches(std::make_unique<TParserRule>(FGrammar));
            --FDepth;
            if (!group || TypeAt(FPos) != gtClose) return false;
            ++FPos;
            item.FKind = ikRule;
            item.FOwnedRule = std::move(group);
            item.FRule = item.FOwnedRule.get();
            return true;
        }
        default:
            return false;
        }
    }

    const TGrammaAnalyzer& FGrammar;
    std::vector<TGrammaToken> FTokens;
    size_t FPos = 0;
    int32_t FDepth = 0; // groups open at FPos
};

// The result of a rule matched at a token, kept in a table of fixed size where a newer
// result takes the place of an older one: a walk that finds its result gone walks again.
// Besides the rule, the token and whether the skip rule is being matched (which make the
// walk), a result depends on the match it is part of only through its bounds and its
// circular-stack test; each result records what it needs of those, and is taken again only
// where the same walk would meet no bound and no rule in progress at the same token (the
// walk's own test of the rules open at its token is the only one that can look outside it,
// since it reads no token newer than its own and every open rule began at that token or a
// newer one). A walk that passed a bound-dependent shortcut refusal is not kept.
struct TGrammaAnalyzer::TMatchMemo {
    struct TEntry {
        const TParserRule* Rule = nullptr;
        uint32_t Stamp = 0; // kept while it equals the table's stamp
        int32_t Index = 0;
        bool Skipping = false;
        bool Matched = false;
        int32_t End = 0;      // the token index after the match
        int32_t Oldest = 0;   // of a match
        int32_t Entries = 0;  // rule entries of the walk, its own included
        int32_t Depth = 0;    // rules it opens at most on top of those open at its start,
                              // or the depth a shortcut inside it asks for
        uint64_t Entered = 0; // rules it enters at its own token, by Id modulo 64
    };
    static constexpr size_t kSlots = 1024;
    std::vector<TEntry> Slots = std::vector<TEntry>(kSlots);
    uint32_t Stamp = 1;

    void Forget() {
        if (++Stamp != 0) return;
        std::fill(Slots.begin(), Slots.end(), TEntry{});
        Stamp = 1;
    }
    TEntry& Slot(const TParserRule& rule, int32_t index, bool skipping) {
        const uint32_t h = uint32_t(index) * 0x9E3779B1u +
                           (uint32_t(rule.Id()) * 2 + (skipping ? 1 : 0)) * 0x632BE5ABu;
        return Slots[(h >> 16) & (kSlots - 1)];
    }
    [[nodiscard]] bool Holds(const TEntry& e, const TParserRule& rule, int32_t index,
                             bool skipping) const {
        return e.Stamp == Stamp && e.Rule == &rule && e.Index == index && e.Skipping == skipping;
    }
};

TGrammaAnalyzer::TGrammaAnalyzer() = default;
TGrammaAnalyzer::~TGrammaAnalyzer() = default;

void TGrammaAnalyzer::CompileGrammar(const std::vector<std::string>& tokenTypeNames) {
    ForgetMatches(); // the results remembered name the rules freed here
    FRoot = nullptr;
    FSkip = nullptr;
    FRules.clear();
    TGrammaCompiler compiler(*this, TokenizeGrammar(FGramma));
    while (!compiler.AtEnd()) {
        std::unique_ptr<TParserRule> rule = compiler.ParseNamedRule(RuleCount());
        if (!rule) break;
        FRules.push_back(std::move(rule));
    }
    for (const auto& rule : FRules) TGrammaCompiler::Link(*rule, *this, tokenTypeNames);
    const std::vector<TParserRule*> all = TGrammaCompiler::ComputeFirstSets(FRules);
    FRoot = FindRule("Root");
    FSkip = FindRule("Skip");
    BuildTokenGates(all);
}

// ---- token gates ----

namespace {

// The tokens terminals can take, widened where that keeps the tests simple (texts compared
// in upper case, types from 64 on taken as one): a set too wide only lets a walk be made
// that fails, never shuts a gate wrongly.
struct TTokenSet {
    bool Any = false;
    bool Other = false; // token types outside 0..63
    uint64_t Types = 0;
    std::set<std::string> Texts; // in upper case

    bool Add(const TTokenSet& o) {
        const size_t n = Texts.size();
        const bool grew = (o.Any && !Any) || (o.Other && !Other) || (o.Types & ~Types) != 0;
        Any = Any || o.Any;
        Other = Other || o.Other;
        Types |= o.Types;
        Texts.insert(o.Texts.begin(), o.Texts.end());
        return grew || Texts.size() != n;
    }
    void AddTerminal(const TParserRuleItem& item) {
        if (item.Kind() == ikTokenType) {
            const int32_t t = item.TokenTypeIndex(); // 0 takes any token, -1 none
            if (t == 0)
                Any = true;
            else if (t > 0 && t < 64)
                Types |= uint64_t{1} << t;
            else if (t >= 64)
                Other = true;
        } else if (item.Text().empty()) {
            Any = true;
        } else {
            Texts.insert(UpperCase(item.Text()));
        }
    }
    bool operator==(const TTokenSet&) const = default;
};

} // namespace

struct TGrammaAnalyzer::TTokenGates {
    uint64_t Stamp = 0;
    int32_t Count = 0;
    uint64_t All = 0; // a bit per gate
    std::array<uint64_t, 64> TypeIn{}, TypeEnd{};
    uint64_t OtherIn = 0, OtherEnd = 0;
    // Texts of more than one character by their number in Words, with the gates they let
    // in and those they begin. A token is looked up only where a text of its first character
    // (in upper case) and length would tell something its type does not: by bit of the
    // length (from 63 on, bit 63) in the row of the character, for texts that a match may
    // hold and may begin with.
    TUpperWords Words;
    std::vector<uint64_t> WordIn, WordEnd;
    std::array<uint64_t, 256> InLengths{}, EndLengths{};
    // Texts of one character, by the character in upper case, without a lookup.
    std::array<uint64_t, 256> OneIn{}, OneEnd{};
    static uint64_t LengthBit(size_t n) { return uint64_t{1} << std::min<size_t>(n, 63); }
    // Tokens looked back over for gates that forgot their state; past this many a gate is
    // taken as open until a newer token decides it.
    static constexpr int32_t kLookBack = 256;

    void AddText(const std::string& upper, uint64_t in, uint64_t end) {
        const auto c = static_cast<uint8_t>(upper[0]);
        if (upper.size() == 1) {
            OneIn[c] |= in;
            OneEnd[c] |= end;
            return;
        }
        (in ? InLengths : EndLengths)[c] |= LengthBit(upper.size());
        const auto w = size_t(Words.Add(upper));
        WordIn.resize(Words.Count());
        WordEnd.resize(Words.Count());
        WordIn[w] |= in;
        WordEnd[w] |= end;
    }

    // The gates whose matches can hold the token (in) and can begin with it (end).
    __attribute__((always_inline)) void Classify(const TParserResults& results,
                                                 std::string_view source, int32_t index,
                                                 uint64_t& in, uint64_t& end) const {
        const TTokenRecord& r = results.TokenList().Items(index);
        const int32_t type = results.TypeOfRecord(r);
        const bool small = type >= 0 && type < 64;
        in = small ? TypeIn[size_t(type)] : OtherIn;
        end = small ? TypeEnd[size_t(type)] : OtherEnd;
        const auto size = size_t(r.EndPos - r.StartPos);
        if (size == 0 || r.StartPos < 0 || size_t(r.EndPos) > source.size()) return;
        const auto c = static_cast<uint8_t>(UpperChar(source[size_t(r.StartPos)]));
        if (size == 1) {
            in |= OneIn[c];
            end |= OneEnd[c];
            return;
        }
        const uint64_t rows = EndLengths[c] | ((All & ~in) ? InLengths[c] : 0);
        if ((rows & LengthBit(size)) == 0) return;
        if (const int32_t w = Words.Find(source.substr(size_t(r.StartPos), size)); w >= 0) {
            in |= WordIn[size_t(w)];
            end |= WordEnd[size_t(w)];
        }
    }

    // Decides the gates of pending from the token at `from` back to the one after `to`, the
    // newest token first, and returns those left undecided.
    uint64_t Decide(TParserResults::TGateScan& scan, const TParserResults& results,
                    std::string_view source, uint64_t pending, int32_t from, int32_t to) const {
        for (int32_t i = from; i > to && pending; --i) {
            uint64_t in = 0, end = 0;
            Classify(results, source, i, in, end);
            uint64_t decided = pending & (~in | end);
            pending &= ~decided;
            scan.Open = (scan.Open & ~decided) | (decided & end);
            for (; decided; decided &= decided - 1) scan.At[size_t(std::countr_zero(decided))] = i;
        }
        return pending;
    }
};

void TGrammaAnalyzer::BuildTokenGates(const std::vector<TParserRule*>& all) {
    static std::atomic<uint64_t> stamps{0};
    FGates = std::make_unique<TTokenGates>();
    FGates->Stamp = ++stamps;
    // What a match can hold and what it can begin with (its oldest token), to a fixed point:
    // a branch begins with its first item, or a later one after items that may be left out.
    std::vector<TTokenSet> in(all.size()), end(all.size());
    for (bool changed = true; changed;) {
        changed = false;
        for (const TParserRule* r : all) {
            TTokenSet ruleIn, ruleEnd;
            for (int32_t b = 0; b < r->Count(); ++b) {
                const TParserRuleBranch& branch = r->Branches(b);
                bool reached = true;
                for (int32_t i = 0; i < branch.Count(); ++i) {
                    const TParserRuleItem& item = branch.Items(i);
                    TTokenSet itemIn, itemEnd;
                    if (item.Kind() != ikRule) {
                        itemIn.AddTerminal(item);
                        itemEnd = itemIn;
                    } else if (const TParserRule* sub = item.Rule()) {
                        itemIn = in[size_t(sub->Id())];
                        itemEnd = end[size_t(sub->Id())];
                    }
                    ruleIn.Add(itemIn);
                    if (reached) ruleEnd.Add(itemEnd);
                    reached = reached && item.MinCount() <= 0;
                }
            }
            const bool grewIn = in[size_t(r->Id())].Add(ruleIn);
            const bool grewEnd = end[size_t(r->Id())].Add(ruleEnd);
            changed = changed || grewIn || grewEnd;
        }
    }
    // A gate for each distinct pair of sets among the named rules.
    std::vector<std::pair<TTokenSet, TTokenSet>> gates;
    for (const auto& rule : FRules) {
        rule->FGate = -1;
        TTokenSet held = in[size_t(rule->Id())];
        if (FSkip) held.Add(in[size_t(FSkip->Id())]);
        const TTokenSet& begins = end[size_t(rule->Id())];
        if (held.Any || begins.Any) continue;
        const auto same = std::find(gates.begin(), gates.end(), std::pair{held, begins});
        if (same != gates.end()) {
            rule->FGate = static_cast<int32_t>(same - gates.begin());
        } else if (gates.size() < 64) {
            rule->FGate = static_cast<int32_t>(gates.size());
            gates.emplace_back(std::move(held), begins);
        }
    }
    TTokenGates& g = *FGates;
    g.Count = static_cast<int32_t>(gates.size());
    for (size_t k = 0; k < gates.size(); ++k) {
        const uint64_t bit = uint64_t{1} << k;
        g.All |= bit;
        const auto& [held, begins] = gates[k];
        for (size_t t = 0; t < 64; ++t) {
            if ((held.Types >> t) & 1) g.TypeIn[t] |= bit;
            if ((begins.Types >> t) & 1) g.TypeEnd[t] |= bit;
        }
        if (held.Other) g.OtherIn |= bit;
        if (begins.Other) g.OtherEnd |= bit;
        for (const std::string& text : held.Texts) g.AddText(text, bit, 0);
        for (const std::string& text : begins.Texts) g.AddText(text, 0, bit);
    }
}

bool TGrammaAnalyzer::GateOpen(int32_t gate, const TParserResults& results,
                               std::string_view text) const {
    const TTokenGates& gates = *FGates;
    TParserResults::TGateScan& scan = results.GateScan(gates.Stamp, gates.Count);
    const int32_t newest = results.TokenCount() - 1;
    if (scan.UpTo > newest) scan.Forget(newest + 1);
    // The newest token that decides a gate decides it; a gate that no token after UpTo
    // decides stays as it was, unless it forgot its state: then it is looked up further back.
    uint64_t left = gates.All;
    if (scan.UpTo < newest) left = gates.Decide(scan, results, text, left, newest, scan.UpTo);
    if ((left &= scan.Unknown) != 0) {
        const int32_t stop = std::max(-1, scan.UpTo - TTokenGates::kLookBack);
        left = gates.Decide(scan, results, text, left, scan.UpTo, stop);
        // Every token read and none decided: shut; the look-back cut short: open.
        scan.Open = stop < 0 ? scan.Open & ~left : scan.Open | left;
        for (; left; left &= left - 1) scan.At[size_t(std::countr_zero(left))] = -1;
    }
    scan.Unknown = 0;
    scan.UpTo = newest;
    return (scan.Open >> gate) & 1;
}

TParserRule* TGrammaAnalyzer::FindRule(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const auto& rule : FRules)
        if (SameTextCI(rule->Name(), name)) return rule.get();
    return nullptr;
}

// ---- matching ----

TGrammaAnalyzer::TMatchScope::TMatchScope(const TGrammaAnalyzer& grammar,
                                          const TParserResults* results, std::string_view text)
    : FGrammar(grammar), FOuterResults(grammar.FMemoResults), FOuterText(grammar.FMemoText) {
    grammar.ForgetMatches();
    grammar.FMemoResults = results;
    grammar.FMemoText = text;
}

TGrammaAnalyzer::TMatchScope::~TMatchScope() {
    FGrammar.ForgetMatches();
    FGrammar.FMemoResults = FOuterResults;
    FGrammar.FMemoText = FOuterText;
}

void TGrammaAnalyzer::ForgetMatches() const {
    if (FMemo) FMemo->Forget();
}

namespace {

// Hostile grammars end in a failed match: nested rule matches are at most this deep (a left
// recursion scans back one token a level), and one match enters rules at most this often.
constexpr size_t kMaxMatchDepth = 1000;
constexpr int32_t kMaxRuleEntries = 100000;

// One backward match. Branches are tried last first and items last first, each repeated
// greedily; the result of a match is the index of its oldest token, which is the oldest
// token of the last node the match collected (-1 when it collected none).
template <class TSource>
class TGrammaMatcher {
public:
    using TMemo = TGrammaAnalyzer::TMatchMemo;

    TGrammaMatcher(const TParserRule* skip, const TSource& tokens,
                   std::vector<std::pair<int32_t, const TParserRule*>>& active, TMemo* memo,
                   int32_t start)
        : FSkip(skip), FTokens(tokens), FCount(tokens.TokenCount()), FActive(active), FMemo(memo),
          FIndex(start) {
        FActive.clear();
    }

    int32_t Run(const TParserRule& rule) {
        int32_t oldest = -1;
        if (!MatchRule(rule, oldest) || FAborted) return -1;
        return oldest;
    }

private:
    bool MatchRule(const TParserRule& rule, int32_t& oldest) {
        if (++FEntries > kMaxRuleEntries || FActive.size() >= kMaxMatchDepth) {
            FAborted = true;
            return false;
        }
        const size_t base = FActive.size();
        Need(base + 1);
        // A token no match of the rule can begin with: the walk would only fail, so count
        // its rule entries and fail at once, unless the walk would reach a bound (then it
        // runs, and gives up where it reaches it).
        bool nearBound = false;
        if (rule.MissEntries() >= 0 && FIndex >= 0 && FIndex < FCount &&
            !rule.MayStartWith(TypeHere(), TextHere())) {
            if (int64_t(FEntries) - 1 + rule.MissEntries() <= kMaxRuleEntries &&
                base + size_t(rule.MissDepth()) <= kMaxMatchDepth) {
                FEntries += rule.MissEntries() - 1;
                Need(base + size_t(rule.MissDepth()));
                return false;
            }
            nearBound = true;
        }
        TMemo::TEntry* slot = nullptr;
        if (FMemo && !FAborted) {
            slot = &FMemo->Slot(rule, FIndex, FSkipping);
            if (FMemo->Holds(*slot, rule, FIndex, FSkipping) && Reusable(*slot, base)) {
                FEntries += slot->Entries - 1;
                Need(base + size_t(slot->Depth));
                if (base > 0 && FActive.back().first == FIndex) FEntered |= slot->Entered;
                if (!slot->Matched) return false;
                FIndex = slot->End;
                oldest = slot->Oldest;
                return true;
            }
        }
        // "Circular stack": the rule is already being matched at this token.
        for (const auto& [index, r] : FActive)
            if (index == FIndex && r == &rule) {
                FAborted = true;
                return false;
            }
        // What the walk needs of its match, gathered apart from that of the walks around it.
        const int32_t start = FIndex;
        const int32_t entries0 = FEntries - 1;
        const size_t need0 = FNeed;
        const uint64_t entered0 = FEntered;
        const bool nearBound0 = FNearBound;
        FNeed = base + 1;
        FEntered = Bit(rule);
        FNearBound = nearBound;
        FActive.emplace_back(FIndex, &rule);
        bool matched = false;
        for (const TParserRule::TBranchRun& run : rule.Runs()) {
            if (matched || FAborted) break;
            if (run.Branch >= 0) {
                matched = MatchBranch(rule.Branches(run.Branch), oldest);
            } else if (FIndex >= 0 && FIndex < FCount && run.Set.Matches(TypeHere(), TextHere())) {
                int32_t o = -1;
                matched = TakeToken(o);
                if (matched) oldest = o;
            }
        }
        FActive.pop_back();
        matched = matched && !FAborted;
        if (slot && !FAborted && !FNearBound) {
            TMemo::TEntry& e = *slot;
            e.Rule = &rule;
            e.Stamp = FMemo->Stamp;
            e.Index = start;
            e.Skipping = FSkipping;
            e.Matched = matched;
            e.End = FIndex;
            e.Oldest = matched ? oldest : 0;
            e.Entries = FEntries - entries0;
            e.Depth = static_cast<int32_t>(FNeed - base);
            e.Entered = FEntered;
        }
        FNeed = std::max(need0, FNeed);
        FEntered = base > 0 && FActive.back().first == start ? entered0 | FEntered : entered0;
        FNearBound = nearBound0 || FNearBound;
        return matched;
    }

    static uint64_t Bit(const TParserRule& rule) { return uint64_t{1} << (rule.Id() & 63); }

    // Whether a remembered walk would go the same way here: no bound reached and no rule
    // met that is open at the same token (which would fail the match as circular).
    bool Reusable(const TMemo::TEntry& e, size_t base) const {
        if (int64_t(FEntries) - 1 + e.Entries > kMaxRuleEntries ||
            base + size_t(e.Depth) > kMaxMatchDepth)
            return false;
        for (size_t i = base; i > 0 && FActive[i - 1].first == FIndex; --i)
            if (e.Entered & Bit(*FActive[i - 1].second)) return false;
        return true;
    }

    void Need(size_t depth) { FNeed = std::max(FNeed, depth); }

    // The type and text of the token at FIndex (within the tokens), read once for the many
    // tests made at one token.
    int32_t TypeHere() {
        if (FHere != FIndex) ReadHere();
        return FHereType;
    }
    std::string_view TextHere() {
        if (FHere != FIndex) ReadHere();
        return FHereText;
    }
    void ReadHere() {
        FHere = FIndex;
        FHereType = FTokens.TokenTypeAt(FIndex);
        FHereText = FTokens.TokenTextAt(FIndex);
    }

    bool MatchBranch(const TParserRuleBranch& branch, int32_t& oldest) {
        if (branch.Count() == 0) return false;
        const int32_t saved = FIndex;
        int32_t last = -1;
        for (int32_t i = branch.Count() - 1; i >= 0; --i) {
            const TParserRuleItem& item = branch.Items(i);
            int32_t count = 0;
            while (item.MaxCount() < 0 || count < item.MaxCount()) {
                const int32_t before = FIndex;
                int32_t o = -1;
                if (!MatchItem(item, o)) break;
                ++count;
                last = o;
                // A match that took no token would repeat the same way for ever.
                if (FIndex == before) break;
            }
            if (FAborted) return false;
            if (count < item.MinCount()) {
                FIndex = saved;
                return false;
            }
        }
        oldest = last;
        return true;
    }

    bool MatchItem(const TParserRuleItem& item, int32_t& oldest) {
        if (FIndex < 0 || FIndex >= FCount) return false;
        switch (item.Kind()) {
        case ikRule:
            if (!item.Rule()) { // an unresolved name fails the whole match
                FAborted = true;
                return false;
            }
            return MatchRule(*item.Rule(), oldest);
        case ikText:
            if (TextHere() != item.Text()) return false;
            break;
        case ikTextNoCase:
            if (!SameTextCI(TextHere(), item.Text())) return false;
            break;
        case ikTokenType:
            if (item.TokenTypeIndex() == -1 ||
                (item.TokenTypeIndex() != 0 && item.TokenTypeIndex() != TypeHere()))
                return false;
            break;
        }
        return TakeToken(oldest);
    }

    // Takes the token at FIndex, and the tokens the skip rule takes before it.
    bool TakeToken(int32_t& oldest) {
        oldest = FIndex--;
        if (FSkip && !FSkipping) {
            FSkipping = true;
            int32_t skipped = -1;
            MatchRule(*FSkip, skipped);
            FSkipping = false;
            if (FAborted) return false;
        }
        return true;
    }

    const TParserRule* FSkip;
    const TSource& FTokens;
    const int32_t FCount;
    std::vector<std::pair<int32_t, const TParserRule*>>& FActive;
    TMemo* FMemo;
    int32_t FIndex;
    int32_t FEntries = 0;
    bool FSkipping = false;
    bool FAborted = false;
    // Of the walk being recorded (the innermost rule open): the depth it needs, the rules
    // it entered at its own token, and whether it passed a shortcut refused near a bound.
    size_t FNeed = 0;
    uint64_t FEntered = 0;
    bool FNearBound = false;
    int32_t FHere = -1; // the token read last, or -1
    int32_t FHereType = 0;
    std::string_view FHereText;
};

} // namespace

int32_t TGrammaAnalyzer::MatchGrammarRule(int32_t startIndex, const TParserRule& rule,
                                          const ITokenSource& tokens) const {
    return TGrammaMatcher<ITokenSource>(FSkip, tokens, FActive, nullptr, startIndex).Run(rule);
}

int32_t TGrammaAnalyzer::MatchGrammarRule(int32_t startIndex, const TParserRule& rule,
                                          const TResultsTokenSource& tokens) const {
    TMatchMemo* memo = nullptr;
    if (FMemoResults == &tokens.Results() && FMemoText.data() == tokens.Text().data() &&
        FMemoText.size() == tokens.Text().size()) {
        if (!FMemo) FMemo = std::make_unique<TMatchMemo>();
        memo = FMemo.get();
    }
    return TGrammaMatcher<TResultsTokenSource>(FSkip, tokens, FActive, memo, startIndex).Run(rule);
}

int32_t TGrammaAnalyzer::MatchGrammarRule(int32_t startIndex, const TParserRule& rule,
                                          const TParserResults& results) const {
    return MatchGrammarRule(startIndex, rule, TResultsTokenSource(results, results.Text()));
}

} // namespace kalvet
