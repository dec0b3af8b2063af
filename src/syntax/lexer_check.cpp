// Lexer checks, the expression tester and style users (see lexer_check.h).
#include "syntax/lexer_check.h"

#include "syntax/grammar.h"

#include <functional>

namespace kalvet {

namespace {

std::string ItemName(const TSyntCollectionItem& item) {
    return std::string(item.ItemKindName()) + " '" + item.DisplayName() + "'";
}

// The compile error of an expression under the lexer modifiers; empty when it compiles.
std::string CompileError(std::string_view expression) {
    // An empty expression gets its own message, because an empty return value means success to the
    // callers.
    if (expression.empty()) return "empty expression";
    TecRegExpr re(expression);
    try {
        re.Compile();
        return {};
    } catch (const RegExprError& e) {
        return e.what();
    }
}

bool Compiles(const TTokenRule& rule) {
    return !rule.Expression().empty() && CompileError(rule.Expression()).empty();
}

// A rule whose match the scanner takes wherever its expression matches: enabled, compiled,
// without a parent block, column bounds or a match handler.
bool Unconditional(const TTokenRule& rule) {
    // Each of these conditions could make the scanner pass over the rule at some position, so a
    // rule with one of them is not counted as hiding a later one. Column values of 0 and below are
    // taken as no bound.
    return rule.Enabled() && Compiles(rule) && rule.BlockName().empty() && rule.ColumnFrom() <= 0 &&
           rule.ColumnTo() <= 0 && !rule.OnMatchToken();
}

// Reports a rule that matches somewhere in the sample when an unconditional earlier rule matches
// at each of those places. In the sample "if x1", with rule 0 as [a-z]+ and rule 1 as if, rule 1
// matches at position 1 alone; rule 0 matches there too, so rule 1 is reported with rule 0 as its
// hider.
void CheckShadowed(const TSyntAnalyzer& lexer, const std::string& sample,
                   std::vector<TLexerFinding>& out) {
    if (sample.empty()) return;
    const auto& rules = lexer.TokenRules();
    const int32_t end = int32_t(sample.size());
    for (int32_t i = 1; i < rules.Count(); ++i) {
        const TTokenRule& rule = rules.Items(i);
        if (!rule.Enabled() || !Compiles(rule)) continue;
        bool matched = false, free = false;
        std::string first; // the earlier rule that hides the first match
        for (int32_t p = 1; p <= end && !free; ++p) {
            // An empty match has length 0 and does not count, neither here nor for the hider
            // below.
            if (rule.RegExpr().MatchLength(sample, p) <= 0) continue;
            matched = true;
            const TTokenRule* hider = nullptr;
            for (int32_t j = 0; j < i && !hider; ++j) {
                const TTokenRule& earlier = rules.Items(j);
                if (Unconditional(earlier) && earlier.RegExpr().MatchLength(sample, p) > 0)
                    hider = &earlier;
            }
            if (!hider)
                free = true;
            else if (first.empty())
                first = hider->DisplayName();
        }
        // A rule without a match in the sample is left out, as the sample then tells nothing about
        // it.
        if (matched && !free)
            out.push_back({ItemName(rule), "never matches: wherever it matches in the sample an "
                                           "earlier rule matches first (first: '" +
                                               first + "')"});
    }
}

// A non-empty result is the problem. With ten names, 9 gives an empty string, 10 gives "10" and -1
// gives "-1".
std::string TypeName(const std::vector<std::string>& names, int32_t type) {
    return type >= 0 && type < int32_t(names.size()) ? std::string() : std::to_string(type);
}

// Why the items of a rule do not link; nothing for valid ones. Groups are looked into.
void ItemProblems(const TParserRule& rule, std::vector<std::string>& problems) {
    // Recursion enters the groups an item owns but not the rules it refers to by name, so a rule
    // that refers to itself does not loop.
    for (int32_t b = 0; b < rule.Count(); ++b) {
        const TParserRuleBranch& branch = rule.Branches(b);
        // An empty branch beside others passes as an empty alternative; it is a problem only as
        // the sole branch.
        if (branch.Count() == 0 && rule.Count() == 1) problems.push_back("no items");
        for (int32_t i = 0; i < branch.Count(); ++i) {
            const TParserRuleItem& item = branch.Items(i);
            switch (item.Kind()) {
            case ikText:
            case ikTextNoCase:
                if (item.Text().empty()) problems.push_back("empty text");
                break;
            case ikTokenType:
                if (item.TokenTypeIndex() == -1)
                    problems.push_back("unknown token type <" + item.Text() + ">");
                break;
            case ikRule:
                if (!item.Rule())
                    problems.push_back("unknown rule " + item.Text());
                else if (item.OwnsRule())
                    ItemProblems(*item.Rule(), problems);
                break;
            }
        }
    }
}

void CheckGrammar(const TSyntAnalyzer& lexer, std::vector<TLexerFinding>& out) {
    const TGrammaAnalyzer& grammar = lexer.Gramma();
    bool text = false;
    // Characters up to 32 are blanks, so a grammar of spaces and line breaks counts as none. The
    // cast keeps bytes above 127 from turning negative and passing for blanks.
    for (char c : grammar.Gramma())
        if (static_cast<unsigned char>(c) > 32) text = true;
    if (text && grammar.RuleCount() == 0)
        out.push_back({"grammar", "no rule could be read from the grammar text"});
    for (int32_t r = 0; r < grammar.RuleCount(); ++r) {
        const TParserRule& rule = grammar.Rules(r);
        // A group that names a missing rule leaves its rule valid but never matching.
        const std::vector<std::string> problems = GrammarRuleProblems(rule);
        if (rule.IsValid() && problems.empty()) continue;
        std::string why = rule.IsValid() ? "" : "invalid";
        // Problems "a" and "b" give "invalid: a, b" for an invalid rule and "a, b" for a valid
        // one.
        for (size_t i = 0; i < problems.size(); ++i)
            why += (i == 0 ? (why.empty() ? "" : ": ") : ", ") + problems[i];
        out.push_back({"grammar rule '" + rule.Name() + "'", why});
    }
}

} // namespace

std::vector<std::string> GrammarRuleProblems(const TParserRule& rule) {
    std::vector<std::string> problems;
    ItemProblems(rule, problems);
    return problems;
}

std::string SampleTextOf(const TSyntAnalyzer& lexer) {
    std::string text;
    for (size_t i = 0; i < lexer.SampleText().size(); ++i) {
        // The break goes before each line but the first, so the text does not end in one: "a" and
        // "b" give four bytes, and positions in the sample count both CR and LF.
        if (i > 0) text += "\r\n";
        text += lexer.SampleText()[i];
    }
    return text;
}

std::vector<TLexerFinding> CheckLexer(const TSyntAnalyzer& lexer,
                                      const std::optional<std::string>& sample) {
    std::vector<TLexerFinding> out;
    const std::vector<std::string>& names = lexer.TokenTypeNames();
    // These were recorded by the last Loaded call; a reference set to an unknown name after
    // loading is not among them.
    for (const TUnresolvedRef& ref : lexer.UnresolvedRefs()) {
        const bool block = ref.Property == "BlockName" || ref.Property == "BlockEnd";
        out.push_back({ref.Item.empty() ? "lexer" : ref.Item, ref.Property + ": no " +
                                                                  (block ? "block rule" : "style") +
                                                                  " named '" + ref.Name + "'"});
    }

    const auto& tokens = lexer.TokenRules();
    for (int32_t i = 0; i < tokens.Count(); ++i) {
        const TTokenRule& rule = tokens.Items(i);
        if (const std::string error = CompileError(rule.Expression()); !error.empty())
            out.push_back({ItemName(rule), "expression does not compile: " + error});
        if (const std::string bad = TypeName(names, rule.TokenType()); !bad.empty())
            out.push_back({ItemName(rule), "token type " + bad + " has no name"});
    }
    // A sample that is given but empty turns the search for hidden rules off; SampleText is used
    // only when no sample is passed.
    CheckShadowed(lexer, sample ? *sample : SampleTextOf(lexer), out);

    const auto& blocks = lexer.BlockRules();
    for (int32_t i = 0; i < blocks.Count(); ++i) {
        const TTagBlockCondition& rule = blocks.Items(i);
        const std::string where = ItemName(rule);
        if (rule.BlockType() == TTagBlockType::btTagDetect && rule.TokenType() != -1)
            if (const std::string bad = TypeName(names, rule.TokenType()); !bad.empty())
                out.push_back({where, "token type " + bad + " has no name"});
        for (int32_t c = 0; c < rule.ConditionList().Count(); ++c) {
            const TSingleTagCondition& cond = rule.ConditionList().Items(c);
            const std::string at = "condition " + std::to_string(c + 1) + ": ";
            // Bit n of the mask selects token type n, so bits from names.size() up to 31 select
            // nothing that has a name. With ten names, a mask of 0x400 has bit 10 set and is
            // reported as token type 10.
            for (int bit = int(names.size()); bit < 32; ++bit)
                if (cond.TokenTypes() & (uint32_t(1) << bit))
                    out.push_back(
                        {where, at + "token type " + std::to_string(bit) + " has no name"});
            if (cond.CondType() == TTagConditionType::tcMask)
                for (const std::string& tag : cond.TagList())
                    if (const std::string error = CompileError(tag); !error.empty())
                        out.push_back(
                            {where, at + "mask '" + tag + "' does not compile: " + error});
        }
        if (!rule.GrammaRuleName().empty()) {
            const TParserRule* g = lexer.Gramma().FindRule(rule.GrammaRuleName());
            if (!g)
                out.push_back({where, "no grammar rule named '" + rule.GrammaRuleName() + "'"});
            else if (!g->IsValid())
                out.push_back({where, "grammar rule '" + rule.GrammaRuleName() + "' is invalid"});
        }
    }

    const auto& subs = lexer.SubAnalyzers();
    for (int32_t i = 0; i < subs.Count(); ++i) {
        const TSubAnalyzerRule& rule = subs.Items(i);
        const std::string where = ItemName(rule);
        if (!rule.FromTextBegin())
            if (const std::string e = CompileError(rule.StartExpression()); !e.empty())
                out.push_back({where, "start expression does not compile: " + e});
        // A range that runs to the text end may go without an end expression, but one that is
        // given must still compile.
        if (!rule.ToTextEnd() || !rule.EndExpression().empty())
            if (const std::string e = CompileError(rule.EndExpression()); !e.empty())
                out.push_back({where, "end expression does not compile: " + e});
        // The kept name tells a rule whose lexer was not found from a rule that was given none.
        if (!rule.SyntAnalyzer())
            out.push_back({where, rule.LoadingSyntAnalyzerName().empty()
                                      ? "no lexer"
                                      : "no lexer named '" + rule.LoadingSyntAnalyzerName() + "'"});
    }
    CheckGrammar(lexer, out);
    return out;
}

TExpressionTest TestExpression(std::string_view expression, std::string_view text) {
    TExpressionTest result;
    result.Error = CompileError(expression);
    if (!result.Error.empty()) return result;
    TecRegExpr re(expression);
    // The position after the last character is tried too, so an expression that matches empty at
    // the end, or in an empty text, is found.
    for (int32_t p = 1; p <= int32_t(text.size()) + 1; ++p) {
        // Match moves this past the match. For \d+ on "ab12" it goes from 3 to 5, which gives
        // Start 3 and Length 2.
        int32_t after = p;
        if (re.Match(text, after)) {
            result.Start = p;
            result.Length = after - p;
            break;
        }
    }
    return result;
}

std::vector<std::string> StyleUsers(const TSyntAnalyzer& lexer, const TSyntaxFormat& style) {
    std::vector<std::string> users;
    const std::string& name = style.DisplayName();
    // References that are not set read as empty names, so an unnamed style would seem to be used
    // by all of them.
    if (name.empty()) return users;
    const std::pair<const char*, std::string> own[] = {
        {"DefaultStyleName", lexer.DefaultStyleName()},
        {"MarkedBlockStyle", lexer.MarkedBlockStyle()},
        {"SearchMatchStyle", lexer.SearchMatchStyle()},
        {"CurrentLineStyle", lexer.CurrentLineStyle()}};
    for (const auto& [property, value] : own)
        if (value == name) users.emplace_back(property);
    const auto rules = [&](const TSyntCollection& c) {
        for (int32_t i = 0; i < c.Count(); ++i) {
            // The cast holds for the three rule collections passed below; Formats must not be
            // passed, as its items are not rules.
            const auto& rule = static_cast<const TRuleCollectionItem&>(c.Items(i));
            bool uses = rule.StyleName() == name;
            // Block rules have two more style references. They are joined into one flag, so that a
            // rule using the style twice is listed once.
            if (const auto* block = dynamic_cast<const TTagBlockCondition*>(&rule))
                uses = uses || block->TreeItemStyle() == name || block->TreeGroupStyle() == name;
            if (uses) users.push_back(ItemName(rule));
        }
    };
    rules(lexer.TokenRules());
    rules(lexer.BlockRules());
    rules(lexer.SubAnalyzers());
    return users;
}

} // namespace kalvet
