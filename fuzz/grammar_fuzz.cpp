// Compiles arbitrary grammar text and matches every compiled rule backwards from each token of
// an arbitrary token sequence; checks that answers are -1 or a token index not after the start.
// The same rules over the tokens scanned from the sequence's texts give the same answers inside
// a scope that remembers walks, in another order, as outside one.
#include "syntax/analysis.h"
#include "syntax/grammar.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Tokens from bytes: the low four bits give the type, the high four a text.
class FuzzTokens final : public kalvet::ITokenSource {
public:
    explicit FuzzTokens(std::string_view bytes) {
        for (char c : bytes.substr(0, 64)) FTokens.push_back(static_cast<uint8_t>(c));
    }
    int32_t TokenCount() const override { return static_cast<int32_t>(FTokens.size()); }
    int32_t TokenTypeAt(int32_t index) const override { return FTokens.at(size_t(index)) & 15; }
    std::string_view TokenTextAt(int32_t index) const override {
        static const std::string_view kTexts[16] = {"(",     ")", "a", "A",    "b",   ";",
                                                    "begin", "x", "=", "//",   "end", "",
                                                    "'",     "1", ",", "BEGIN"};
        return kTexts[FTokens.at(size_t(index)) >> 4];
    }

    // The texts, one after the other with a space between.
    std::string Text() const {
        std::string text;
        for (int32_t i = 0; i < TokenCount(); ++i) text += std::string(TokenTextAt(i)) + ' ';
        return text;
    }

private:
    std::vector<uint8_t> FTokens;
};

// Comments, words and symbols, with the type numbers of the names given to the grammar.
kalvet::TSyntAnalyzer& WordLexer() {
    static kalvet::TSyntAnalyzer* lexer = [] {
        auto* l = new kalvet::TSyntAnalyzer;
        const struct {
            const char* expression;
            int32_t type;
        } rules[] = {{"//.*", 1}, {"\\w+", 2}, {"[^\\s\\w]", 3}};
        for (const auto& r : rules) {
            kalvet::TTokenRule& rule = l->TokenRules().Add();
            rule.SetExpression(r.expression);
            rule.SetTokenType(r.type);
        }
        return l;
    }();
    return *lexer;
}

} // namespace

// Input: grammar text, a zero byte, then the token bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string text(input.substr(0, split));
    const FuzzTokens tokens(split == std::string_view::npos ? std::string_view()
                                                            : input.substr(split + 1));
    kalvet::TGrammaAnalyzer grammar;
    grammar.SetGramma(text);
    grammar.CompileGrammar({"Unknown", "Comment", "Identifier", "Symbol", "a", "B"});
    for (int32_t r = 0; r < grammar.RuleCount() && r < 16; ++r) {
        const kalvet::TParserRule& rule = grammar.Rules(r);
        if (grammar.FindRule(rule.Name()) == nullptr) std::abort();
        (void)rule.IsValid();
        for (int32_t start = -1; start <= tokens.TokenCount(); ++start) {
            const int32_t oldest = grammar.MatchGrammarRule(start, rule, tokens);
            if (oldest < -1 || oldest > start) std::abort();
        }
    }

    kalvet::TSyntMemoStrings lines;
    lines.SetText(tokens.Text());
    kalvet::TClientSyntAnalyzer scanned(
        WordLexer(), [&] { return &lines; }, nullptr, nullptr);
    scanned.AnalyzeAll();
    std::vector<int32_t> fresh;
    const int32_t rules = std::min<int32_t>(grammar.RuleCount(), 16);
    for (int32_t r = 0; r < rules; ++r)
        for (int32_t start = 0; start < scanned.TokenCount(); ++start)
            fresh.push_back(grammar.MatchGrammarRule(start, grammar.Rules(r), scanned));
    // Behind its token gate a rule gives what a walk gives, token by token as the text is
    // scanned.
    kalvet::TClientSyntAnalyzer growing(
        WordLexer(), [&] { return &lines; }, nullptr, nullptr);
    for (int32_t offset = 0, seen = 0; offset <= lines.TextLength() && !growing.IsFinished();
         ++offset) {
        growing.AnalyzeTo(offset);
        const int32_t newest = growing.TokenCount() - 1;
        if (newest < 0 || newest + 1 == seen) continue;
        seen = newest + 1;
        for (int32_t r = 0; r < rules; ++r)
            if (grammar.Rules(r).MatchOldestIndex(growing, lines.Text()) !=
                grammar.MatchGrammarRule(newest, grammar.Rules(r), growing))
                std::abort();
    }
    const kalvet::TGrammaAnalyzer::TMatchScope scope(grammar, &scanned, scanned.Text());
    size_t k = fresh.size();
    for (int32_t r = rules - 1; r >= 0; --r)
        for (int32_t start = scanned.TokenCount() - 1; start >= 0; --start)
            if (grammar.MatchGrammarRule(start, grammar.Rules(r), scanned) != fresh[--k])
                std::abort();
    return 0;
}
