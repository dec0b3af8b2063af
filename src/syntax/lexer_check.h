// Checks of a lexer definition for its authors: expressions that do not compile, token rules
// that an earlier rule hides wherever they match in the sample, references to styles, block
// rules, token types and grammar rules that do not exist, invalid grammar rules. Also the
// expression tester of the lexer dialog and the list of what uses a style.
#pragma once

#include "syntax/lexer_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

struct TLexerFinding {
    std::string Where;   // the item, as "Token rule 'Number'", or "lexer", or "grammar"
    std::string Message; // what is wrong, in one line
};

// Every finding of the lexer, in the order of its collections (references of the lexer first,
// then token rules, block rules, sub-lexer rules, grammar). Hidden rules are looked for in
// sample, or in the lexer's SampleText when no sample is given.
[[nodiscard]] std::vector<TLexerFinding>
CheckLexer(const TSyntAnalyzer& lexer, const std::optional<std::string>& sample = std::nullopt);

// Why a grammar rule, or a group inside it, cannot match: unknown token types and rules,
// empty texts, no items. Empty for a rule whose items all link.
[[nodiscard]] std::vector<std::string> GrammarRuleProblems(const TParserRule& rule);

// The sample text as an editor holds it: the lines joined by CR LF.
[[nodiscard]] std::string SampleTextOf(const TSyntAnalyzer& lexer);

// The result of trying an expression (lexer modifiers) on a text: the compile error, or the
// first position where it matches.
struct TExpressionTest {
    std::string Error;  // compile error; empty when it compiled
    int32_t Start = 0;  // one-based position of the first match; 0 when none
    int32_t Length = 0; // its length (may be 0 for an empty match)
};
[[nodiscard]] TExpressionTest TestExpression(std::string_view expression, std::string_view text);

// The items that name the style, as "Token rule 'Number'" or "DefaultStyleName" for the
// lexer's own references.
[[nodiscard]] std::vector<std::string> StyleUsers(const TSyntAnalyzer& lexer,
                                                  const TSyntaxFormat& style);

} // namespace kalvet
