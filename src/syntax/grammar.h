// Grammar rules of a lexer: the rules, branches and items compiled from the grammar text, and
// the token sources the backward matcher reads (TGrammaAnalyzer itself is in lexer_model.h).
#pragma once

#include "syntax/analysis.h"
#include "syntax/lexer_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

class TParserRule;
class TParserRuleBranch;
class TGrammaCompiler;

// The tokens a grammar rule is matched over.
class ITokenSource {
public:
    virtual ~ITokenSource() = default;
    [[nodiscard]] virtual int32_t TokenCount() const = 0;
    [[nodiscard]] virtual int32_t TokenTypeAt(int32_t index) const = 0;
    [[nodiscard]] virtual std::string_view TokenTextAt(int32_t index) const = 0;
};

// The tokens of analysis results as a token source, over the text they were scanned from.
class TResultsTokenSource final : public ITokenSource {
public:
    TResultsTokenSource(const TParserResults& results, std::string_view text)
        : FResults(results), FText(text) {}
    [[nodiscard]] int32_t TokenCount() const override { return FResults.TokenCount(); }
    [[nodiscard]] int32_t TokenTypeAt(int32_t index) const override {
        return FResults.TokenTypeAt(index);
    }
    [[nodiscard]] std::string_view TokenTextAt(int32_t index) const override {
        const TTokenRecord& t = FResults.TokenList().Items(index);
        if (t.StartPos < 0 || t.EndPos > static_cast<int32_t>(FText.size())) return {};
        return FText.substr(size_t(t.StartPos), size_t(t.EndPos - t.StartPos));
    }

    [[nodiscard]] const TParserResults& Results() const { return FResults; }
    [[nodiscard]] std::string_view Text() const { return FText; }

private:
    const TParserResults& FResults;
    std::string_view FText;
};

// Kinds of a rule item.
enum TParserItemKind : int32_t {
    ikText = 0,       // "text": the token text, case compared
    ikTextNoCase = 1, // 'text': the token text, case ignored
    ikTokenType = 2,  // <TypeName>: the token type
    ikRule = 3        // a rule by name, or a group written in parentheses
};

class TParserRuleItem {
public:
    explicit TParserRuleItem(TParserRuleBranch& branch) : FBranch(&branch) {}
    TParserRuleItem(const TParserRuleItem&) = delete;
    TParserRuleItem& operator=(const TParserRuleItem&) = delete;
    ~TParserRuleItem();

    [[nodiscard]] TParserRuleBranch& Branch() const { return *FBranch; }
    [[nodiscard]] TParserItemKind Kind() const { return FKind; }
    // Text without quotes, type name without brackets, or rule name (empty for a group).
    [[nodiscard]] const std::string& Text() const { return FText; }
    // Position of the type name in the token type names; -1 when not linked.
    [[nodiscard]] int32_t TokenTypeIndex() const { return FTokenTypeIndex; }
    [[nodiscard]] TParserRule* Rule() const { return FRule; }
    // Whether the item owns its rule (a group).
    [[nodiscard]] bool OwnsRule() const { return FOwnedRule != nullptr; }
    [[nodiscard]] int32_t MinCount() const { return FMinCount; }
    // -1: unbounded.
    [[nodiscard]] int32_t MaxCount() const { return FMaxCount; }
    [[nodiscard]] bool IsValid() const;

private:
    friend class TGrammaCompiler;
    TParserRuleBranch* FBranch;
    TParserItemKind FKind = ikText;
    std::string FText;
    int32_t FTokenTypeIndex = -1;
    TParserRule* FRule = nullptr;
    std::unique_ptr<TParserRule> FOwnedRule;
    int32_t FMinCount = 1;
    int32_t FMaxCount = 1;
};

class TParserRuleBranch {
public:
    explicit TParserRuleBranch(TParserRule& rule) : FRule(&rule) {}
    TParserRuleBranch(const TParserRuleBranch&) = delete;
    TParserRuleBranch& operator=(const TParserRuleBranch&) = delete;

    [[nodiscard]] TParserRule& Rule() const { return *FRule; }
    [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    [[nodiscard]] TParserRuleItem& Items(int32_t index) const { return *FItems.at(size_t(index)); }
    [[nodiscard]] bool IsValid() const;

private:
    friend class TGrammaCompiler;
    TParserRule* FRule;
    std::vector<std::unique_ptr<TParserRuleItem>> FItems;
};

// A named rule of the grammar, or a group (no name, index 0). A block rule binds to a named
// rule and matches it backwards from the newest token.
class TParserRule final : public IGrammarRule {
public:
    explicit TParserRule(const TGrammaAnalyzer& grammar) : FGrammar(&grammar) {}
    TParserRule(const TParserRule&) = delete;
    TParserRule& operator=(const TParserRule&) = delete;

    [[nodiscard]] const std::string& Name() const { return FName; }
    [[nodiscard]] int32_t Index() const { return FIndex; }
    // Number of the rule or group among all of its grammar, from 0.
    [[nodiscard]] int32_t Id() const { return FId; }
    [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(FBranches.size()); }
    [[nodiscard]] TParserRuleBranch& Branches(int32_t index) const {
        return *FBranches.at(size_t(index));
    }
    // Valid branches, and more than one branch or one branch with items.
    [[nodiscard]] bool IsValid() const;

    [[nodiscard]] int32_t MatchOldestIndex(const TParserResults& results,
                                           std::string_view text) const override;
    // False when no match can begin with a token of this type and text, so that most tokens
    // cost one test instead of a backward walk.
    [[nodiscard]] bool MayStartWith(int32_t tokenType, std::string_view tokenText) const;
    [[nodiscard]] TFirstTokens FirstTokens() const override {
        return {FFirstAny,
                FFirstTypes,
                {FFirstChars[0], FFirstChars[1], FFirstChars[2], FFirstChars[3]}};
    }
    // The branches in the order a match tries them (the last first), with each run of
    // adjacent branches that are one text or token type taken once joined into one set:
    // such a branch takes the token or fails without a trace, and whichever branch of a
    // run takes it, the match goes on the same way.
    struct TTerminalSet {
        bool Any = false;
        uint64_t Types = 0; // below 64, by bit
        std::vector<int32_t> OtherTypes;
        std::vector<std::string> Texts;   // exact, sorted
        std::vector<std::string> TextsCI; // ignoring case: in upper case, sorted
        [[nodiscard]] bool Matches(int32_t tokenType, std::string_view tokenText) const;
    };
    struct TBranchRun {
        int32_t Branch = -1; // a branch tried alone, or -1 for a set
        TTerminalSet Set;
    };
    [[nodiscard]] const std::vector<TBranchRun>& Runs() const { return FRuns; }
    [[nodiscard]] int32_t MissEntries() const { return FMissEntries; }
    [[nodiscard]] int32_t MissDepth() const { return FMissDepth; }

private:
    friend class TGrammaCompiler;
    friend class TGrammaAnalyzer;
    // The token gate of the grammar this rule is tried behind, or -1 (see GateOpen).
    int32_t FGate = -1;
    // The tokens a match may take first: any token, types below 64 by bit, and texts by
    // their first character in upper case. Computed when the grammar is compiled.
    bool FFirstAny = false;
    uint64_t FFirstTypes = 0;
    uint64_t FFirstChars[4] = {0, 0, 0, 0};
    // Whether a match may take no token at all.
    bool FNullable = false;
    // A match that begins at a token outside the first-token set fails after entering rules
    // this often, nested this deep, without touching anything else; -1 when such a failure
    // is not that plain (it meets a rule that may take nothing, a name that is not
    // resolved, or a rule it is already in).
    int32_t FMissEntries = -1;
    std::vector<TBranchRun> FRuns;
    int32_t FMissDepth = 0;
    const TGrammaAnalyzer* FGrammar;
    std::string FName;
    int32_t FIndex = 0;
    int32_t FId = 0;
    std::vector<std::unique_ptr<TParserRuleBranch>> FBranches;
};

} // namespace kalvet
