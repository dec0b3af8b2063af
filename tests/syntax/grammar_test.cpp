// Grammar rules: compiling grammar texts, backward matching over scanned tokens, the bounds on
// hostile grammars, and the lexer binding block rules to grammar rules.
#include "support/analysis_doc.h"
#include "syntax/grammar.h"
#include "syntax/syntax_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kalvet {
namespace {

using test::Doc;

// A grammar back in its own notation: unlinked names get "?", type names their index, an
// invalid rule "!" after its name.
std::string DumpRule(const TParserRule& rule);

std::string DumpItem(const TParserRuleItem& item) {
    std::string s;
    switch (item.Kind()) {
    case ikText:
        s = '"' + item.Text() + '"';
        break;
    case ikTextNoCase:
        s = '\'' + item.Text() + '\'';
        break;
    case ikTokenType:
        s = '<' + item.Text() + ">#" + std::to_string(item.TokenTypeIndex());
        break;
    case ikRule:
        if (item.OwnsRule())
            s = '(' + DumpRule(*item.Rule()) + ')';
        else
            s = item.Text() + (item.Rule() ? "" : "?");
        break;
    }
    if (item.MinCount() == 0)
        s += item.MaxCount() == -1 ? "*" : "?";
    else if (item.MaxCount() == -1)
        s += '+';
    return s;
}

std::string DumpRule(const TParserRule& rule) {
    std::string s;
    for (int32_t b = 0; b < rule.Count(); ++b) {
        if (b > 0) s += " |";
        const TParserRuleBranch& branch = rule.Branches(b);
        EXPECT_EQ(&branch.Rule(), &rule);
        for (int32_t i = 0; i < branch.Count(); ++i) {
            EXPECT_EQ(&branch.Items(i).Branch(), &branch);
            s += ' ' + DumpItem(branch.Items(i));
        }
    }
    return s;
}

std::string Dump(const TGrammaAnalyzer& grammar) {
    std::string s;
    for (int32_t r = 0; r < grammar.RuleCount(); ++r) {
        const TParserRule& rule = grammar.Rules(r);
        EXPECT_EQ(rule.Index(), r);
        if (r > 0) s += "; ";
        s += rule.Name() + (rule.IsValid() ? "" : "!") + " =" + DumpRule(rule);
    }
    return s;
}

std::string Compiled(const std::string& text) {
    TGrammaAnalyzer grammar;
    grammar.SetGramma(text);
    grammar.CompileGrammar(DefaultTokenTypeNames());
    return Dump(grammar);
}

TEST(GrammarCompile, RulesBranchesAndItems) {
    const struct {
        const char* text;
        const char* rules;
    } cases[] = {
        // The last rule must end with ";".
        {"A = <Identifier> ';'", ""},
        {"A = <Identifier> ';';", "A = <Identifier>#2 ';'"},
        {"A = 'a'; B = 'b'", "A = 'a'"},
        {"IdentList = <Identifier> (',' <Identifier>)*;",
         "IdentList = <Identifier>#2 ( ',' <Identifier>#2)*"},
        {"A = 'a'? \"b\"+ <comment>* x;", "A! = 'a'? \"b\"+ <comment>#1* x?"},
        {"A = ('a' | 'b' C)+; C = \"c\";", "A = ( 'a' | 'b' C)+; C = \"c\""},
        // A rule ends where "name =" begins the next one.
        {"A = 'a' B B = 'b' | C; C = A;", "A = 'a' B; B = 'b' | C; C = A"},
        {"A = B = 'b';", "A! =; B = 'b'"},
        // Comments go anywhere.
        {"// head\nA /* x */ = 'a' // y\n | /* z */ 'b'; /* open", "A = 'a' | 'b'"},
        // A failing rule drops itself and every rule after it.
        {"A = 'a'; B = \"\"; C = 'c';", "A = 'a'"},
        {"A = 'a'; B = 'b' = 'c'; C = 'c';", "A = 'a'"},
        {"A = 'a'; B = 'b'*+; C = 'c';", "A = 'a'"},
        {"A = 'a'; B = 'b' C* = 'c';", "A = 'a'"},
        {"A = 'a'; B = ('b' | 'c';", "A = 'a'"},
        {"A = 'a'; = 'b';", "A = 'a'"},
        {"A = 'a' ) B = 'b';", "A = 'a'"},
        // Empty branches parse; a rule of one empty branch is invalid.
        {"A = ; B = | 'b';", "A! =; B = | 'b'"},
        {"A = <> <Nope>;", "A! = <>#-1 <Nope>#-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Compiled(c.text), c.rules) << c.text;
}

// Deep nesting ends the compilation with the rules before it, as any rule that does not parse;
// also inside a lexer library file.
TEST(GrammarCompile, DeepNestingFailsInsteadOfOverflowingTheStack) {
    const auto nested = [](int depth) {
        return std::string(size_t(depth), '(') + "'a'" + std::string(size_t(depth), ')');
    };
    EXPECT_EQ(Compiled("A = " + nested(3) + ";"), "A = ( ( ( 'a')))");
    EXPECT_EQ(Compiled("A = 'a'; B = " + nested(500) + ";").size(),
              std::string("A = 'a'; B =").size() + 500 * 3 + 4);
    EXPECT_EQ(Compiled("A = 'a'; B = " + nested(501) + "; C = 'c';"), "A = 'a'");
    EXPECT_EQ(Compiled("A = 'a'; B = " + nested(100000) + ";"), "A = 'a'");
    EXPECT_EQ(Compiled("A = 'a'; B = " + std::string(100000, '(')), "A = 'a'");

    TSyntaxManager library;
    library.LoadFromText("object m: TSyntaxManager\r\n"
                         "  object L: TLibSyntAnalyzer\r\n"
                         "    LexerName = 'Deep'\r\n"
                         "    Gramma.Gramma = 'R = " +
                         std::string(30000, '(') + "'#39'x'#39'" + std::string(30000, ')') +
                         ";'\r\n"
                         "  end\r\n"
                         "end\r\n");
    ASSERT_EQ(library.LexerCount(), 1);
    EXPECT_EQ(library.Lexers(0).Gramma().RuleCount(), 0);
}

TEST(GrammarCompile, SpecialRulesLookupAndTypeNames) {
    TGrammaAnalyzer grammar;
    grammar.SetGramma("skip = <Comment>; ROOT = <Ident> | X; x = 'a'; X = 'b';");
    grammar.CompileGrammar({"Any", "ident", "Comment"});
    ASSERT_EQ(grammar.RuleCount(), 4);
    EXPECT_EQ(grammar.Skip(), &grammar.Rules(0));
    EXPECT_EQ(grammar.Root(), &grammar.Rules(1));
    EXPECT_EQ(grammar.FindRule("X"), &grammar.Rules(2)); // the first of equal names
    EXPECT_EQ(grammar.FindRule(""), nullptr);
    EXPECT_EQ(grammar.FindRule("Y"), nullptr);
    EXPECT_EQ(Dump(grammar), "skip = <Comment>#2; ROOT = <Ident>#1 | X; x = 'a'; X = 'b'");

    // Recompiling replaces everything.
    grammar.SetGramma("A = 'a';");
    grammar.CompileGrammar({});
    EXPECT_EQ(grammar.Root(), nullptr);
    EXPECT_EQ(grammar.Skip(), nullptr);
    EXPECT_EQ(Dump(grammar), "A = 'a'");
}

// A lexer of words, numbers, comments and symbols with the default token type names.
struct GrammarMatch : ::testing::Test {
    TSyntAnalyzer lexer;
    void SetUp() override {
        const struct {
            const char* expression;
            int32_t type;
        } rules[] = {{"/\\*.*?\\*/", 1}, {"\\d+", 5}, {"\\w+", 2}, {"[^\\s\\w]", 3}};
        for (const auto& r : rules) {
            TTokenRule& rule = lexer.TokenRules().Add();
            rule.SetExpression(r.expression);
            rule.SetTokenType(r.type);
        }
    }
    // The match of the rule from the newest token of the text; remembering, inside a scope
    // after the same match has run once in it.
    int32_t Match(const std::string& grammarText, const std::string& ruleName,
                  const std::string& text, bool remembering = false) {
        lexer.Gramma().SetGramma(grammarText);
        const TParserRule* rule = lexer.Gramma().FindRule(ruleName);
        EXPECT_NE(rule, nullptr) << grammarText;
        if (!rule) return -2;
        Doc doc(lexer, text);
        doc.an->AnalyzeAll();
        const int32_t newest = doc.an->TokenCount() - 1;
        if (!remembering) return lexer.Gramma().MatchGrammarRule(newest, *rule, *doc.an);
        const TGrammaAnalyzer::TMatchScope scope(lexer.Gramma(), doc.an.get(), doc.an->Text());
        const int32_t first = lexer.Gramma().MatchGrammarRule(newest, *rule, *doc.an);
        EXPECT_EQ(lexer.Gramma().MatchGrammarRule(newest, *rule, *doc.an), first);
        return first;
    }
};

TEST_F(GrammarMatch, MatchesBackwardsFromTheNewestToken) {
    const struct {
        const char* grammar;
        const char* text;
        int32_t oldest;
    } cases[] = {
        // Left recursion scans back to the nearest "(".
        {"R = R <Unknown> | '(';", "f ( a ( b 1 c", 3},
        {"R = R <Unknown> | '(';", "f a b", -1},
        // Branches are tried last first: reaching the rule itself again at the same token
        // fails the whole match, even where another branch would match.
        {"R = R | 'x';", "x", 0},
        {"R = 'x' | R;", "x", -1},
        {"R = A; A = 'y' | R;", "x", -1},
        // Items run last first, each repeated greedily.
        {"R = 'a'+ 'b';", "c a a b", 1},
        {"R = 'x' 'a'+ 'b';", "x a a b", 0},
        {"R = 'a'+ 'b';", "b", -1},
        {"R = 'a'* 'b';", "b", 0},
        {"R = 'a'? 'b';", "a a b", 1},
        {"R = <Identifier>* ';';", "1 a b ;", 1},
        {"R = ('a' | 'b')+ ';';", "b a b ;", 0},
        // A match that collected no token has no oldest index.
        {"R = 'a'?;", "b", -1},
        {"R = E 'b'; E = 'a'?;", "c b", -1},
        {"R = 'b' E; E = 'a'?;", "b", 0},
        // Case, and token types: the first type name matches any token.
        {"R = \"Begin\";", "begin", -1},
        {"R = 'BEGIN';", "begin", 0},
        {"R = <Integer const> <Identifier>;", "5 x", 0},
        {"R = <Integer const> <Identifier>;", "x 5", -1},
        {"R = <Unknown> <Unknown>;", "x 5", 0},
        {"R = 'x' | <Nope>;", "x", 0},
        // An unresolved rule name fails the whole match once it is reached.
        {"R = Nope | 'x';", "x", 0},
        {"R = 'x' | Nope;", "x", -1},
        // Skip passes over comments after each matched token.
        {"R = 'a' 'b';", "a /* c */ b", -1},
        {"Skip = <Comment>+; R = 'a' 'b';", "a /* c */ /* d */ b", 0},
        {"Skip = <Comment>; R = 'a' 'b';", "a /* c */ b /* e */", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Match(c.grammar, "R", c.text), c.oldest) << c.grammar << " over " << c.text;
}

TEST_F(GrammarMatch, MatchesFromAGivenTokenAndOverAnyTokenSource) {
    lexer.Gramma().SetGramma("Pair = <Identifier> '=' <Integer const>;");
    Doc doc(lexer, "a = 1 b = 2");
    doc.an->AnalyzeAll();
    const TParserRule& pair = lexer.Gramma().Rules(0);
    EXPECT_EQ(lexer.Gramma().MatchGrammarRule(2, pair, *doc.an), 0);
    EXPECT_EQ(lexer.Gramma().MatchGrammarRule(4, pair, *doc.an), -1);
    EXPECT_EQ(lexer.Gramma().MatchGrammarRule(99, pair, *doc.an), -1);
    EXPECT_EQ(lexer.Gramma().MatchGrammarRule(-1, pair, *doc.an), -1);

    struct Tokens final : ITokenSource {
        int32_t TokenCount() const override { return 3; }
        int32_t TokenTypeAt(int32_t i) const override { return i == 0 ? 5 : 2; }
        std::string_view TokenTextAt(int32_t i) const override { return i == 1 ? "=" : "7"; }
    };
    EXPECT_EQ(lexer.Gramma().MatchGrammarRule(2, pair, Tokens()), -1);
    lexer.SetTokenTypeNames(
        {"Unknown", "Comment", "Integer const", "Symbol", "String", "Identifier"});
    EXPECT_EQ(lexer.Gramma().MatchGrammarRule(2, lexer.Gramma().Rules(0), Tokens()), 0);
}

TEST_F(GrammarMatch, HostileGrammarsFailInsteadOfRunningAway) {
    std::string longText;
    for (int i = 0; i < 5000; ++i) longText += "a ";
    // Deeper than the nesting bound.
    EXPECT_EQ(Match("R = R <Unknown> | '(';", "R", "( " + longText), -1);
    // Exponentially many branch combinations.
    std::string layers;
    for (int i = 0; i < 40; ++i)
        layers += "L" + std::to_string(i) + " = 'z' L" + std::to_string(i + 1) + " | L" +
                  std::to_string(i + 1) + ";\n";
    EXPECT_EQ(Match(layers + "L40 = 'q';", "L0", longText), -1);
    // Remembered walks count toward the bound as if walked: the failing layers reach it
    // before the last branch of R is tried, with or without them.
    const std::string failing = layers + "L40 = 'w' 'q'; R = 'q' | L0;";
    EXPECT_EQ(Match(failing, "R", "q"), -1);
    EXPECT_EQ(Match(failing, "R", "q", true), -1);
    // A repeated rule that matches without taking a token.
    EXPECT_EQ(Match("R = 'a' E*; E = 'b'?;", "R", "c a"), 1);
}

// Inside a scope the matches at one token remember the results of rules at token positions.
// Random grammars (left recursion, rules that take nothing, a skip rule that uses the other
// rules, repetitions) over random tokens: every rule matched from every token, in a random
// order and twice over within one scope, gives what a match outside any scope gives.
TEST_F(GrammarMatch, RememberedWalksGiveWhatFreshWalksGive) {
    std::mt19937 rng(77);
    auto pick = [&rng](uint32_t n) { return rng() % n; };
    const char* const terms[] = {"'a'", "'b'", "'c'", "<Comment>", "<Identifier>", "<Unknown>"};
    const char* const marks[] = {"", "", "", "?", "*", "+"};
    const char* const words[] = {"a", "b", "c", "/*x*/"};
    for (int round = 0; round < 300; ++round) {
        const int rules = 2 + int(pick(4));
        std::string grammar;
        for (int r = 0; r < rules; ++r) {
            grammar += (r == 0 && pick(2) ? std::string("Skip") : "R" + std::to_string(r)) + " =";
            const int branches = 1 + int(pick(3));
            for (int b = 0; b < branches; ++b) {
                if (b > 0) grammar += " |";
                const int items = 1 + int(pick(3));
                for (int i = 0; i < items; ++i) {
                    grammar += ' ';
                    if (pick(3) == 0) {
                        const int to = int(pick(uint32_t(rules)));
                        grammar += grammar.rfind("Skip =", 0) == 0 && to == 0
                                       ? std::string("Skip")
                                       : "R" + std::to_string(to);
                    } else {
                        grammar += terms[pick(6)];
                    }
                    grammar += marks[pick(6)];
                }
            }
            grammar += ";\n";
        }
        std::string text;
        const int tokens = 1 + int(pick(10));
        for (int t = 0; t < tokens; ++t) text += std::string(words[pick(4)]) + ' ';
        lexer.Gramma().SetGramma(grammar);
        TGrammaAnalyzer& g = lexer.Gramma();
        Doc doc(lexer, text);
        doc.an->AnalyzeAll();
        std::vector<std::pair<int32_t, int32_t>> calls; // (rule, start)
        std::vector<int32_t> fresh;
        for (int32_t r = 0; r < g.RuleCount(); ++r)
            for (int32_t t = 0; t < doc.an->TokenCount(); ++t) {
                calls.emplace_back(r, t);
                fresh.push_back(g.MatchGrammarRule(t, g.Rules(r), *doc.an));
            }
        std::vector<size_t> order(calls.size() * 2);
        for (size_t i = 0; i < order.size(); ++i) order[i] = i % calls.size();
        std::shuffle(order.begin(), order.end(), rng);
        const TGrammaAnalyzer::TMatchScope scope(g, doc.an.get(), doc.an->Text());
        for (size_t i : order)
            ASSERT_EQ(g.MatchGrammarRule(calls[i].second, g.Rules(calls[i].first), *doc.an),
                      fresh[i])
                << grammar << "rule " << g.Rules(calls[i].first).Name() << " from token "
                << calls[i].second << " over " << text;
    }
}

// A rule tried behind its token gate gives what a walk gives, token by token as a text is
// scanned, after edits cut the tokens back, and after older tokens are given other types:
// random grammars (optional items before the oldest one, groups, left recursion, a skip
// rule, texts with and without case, one-character texts, token types) over random words.
TEST_F(GrammarMatch, TokenGatesShutOnlyWhereNoMatchExists) {
    std::mt19937 rng(1234);
    auto pick = [&rng](uint32_t n) { return rng() % n; };
    const char* const terms[] = {"'a'",          "\"B\"",     "'ab'",         "'('",
                                 "')'",          "<Comment>", "<Identifier>", "<Integer const>",
                                 "('a' | '1')?", "(')' 'b')*"};
    const char* const marks[] = {"", "", "", "?", "*", "+"};
    const char* const words[] = {"a", "A", "B", "b", "ab", "AB", "1", "(", ")", "/*x*/", "zz"};
    const int32_t types[] = {1, 2, 3, 5};
    TTokenRule& marker = lexer.TokenRules().Items(0);
    int shut = 0, compared = 0;
    for (int round = 0; round < 400; ++round) {
        const int rules = 1 + int(pick(4));
        std::string grammar = pick(2) ? "Skip = <Comment>+;\n" : "";
        for (int r = 0; r < rules; ++r) {
            grammar += "R" + std::to_string(r) + " =";
            const int branches = 1 + int(pick(3));
            for (int b = 0; b < branches; ++b) {
                if (b > 0) grammar += " |";
                const int items = 1 + int(pick(4));
                for (int i = 0; i < items; ++i) {
                    grammar += ' ';
                    if (pick(4) == 0)
                        grammar += "R" + std::to_string(pick(uint32_t(rules)));
                    else
                        grammar += terms[pick(std::size(terms))];
                    grammar += marks[pick(6)];
                }
            }
            grammar += ";\n";
        }
        lexer.Gramma().SetGramma(grammar);
        const TGrammaAnalyzer& g = lexer.Gramma();
        std::string text;
        for (int t = 1 + int(pick(30)); t > 0; --t) text += std::string(words[pick(11)]) + ' ';
        Doc doc(lexer, text);
        auto compare = [&](const char* when) {
            const int32_t newest = doc.an->TokenCount() - 1;
            for (int32_t r = 0; r < g.RuleCount(); ++r) {
                const TParserRule& rule = g.Rules(r);
                const int32_t gated = rule.MatchOldestIndex(*doc.an, doc.lines.Text());
                const int32_t walked = g.MatchGrammarRule(newest, rule, *doc.an);
                ++compared;
                if (walked == -1 &&
                    rule.MayStartWith(doc.an->TokenTypeAt(newest), doc.an->TokenTextAt(newest)))
                    ++shut;
                ASSERT_EQ(gated, walked) << grammar << "rule " << rule.Name() << " " << when
                                         << " at token " << newest << " of " << doc.lines.Text();
            }
        };
        auto scanAll = [&](const char* when) {
            for (int32_t offset = 0; offset <= doc.lines.TextLength() && !doc.an->IsFinished();
                 ++offset) {
                doc.an->AnalyzeTo(offset);
                if (doc.an->TokenCount() > 0) compare(when);
                if (::testing::Test::HasFatalFailure()) return;
            }
        };
        scanAll("scanning");
        if (HasFatalFailure()) return;
        for (int step = 0; step < 4; ++step) {
            if (pick(2) && doc.an->TokenCount() > 1) {
                const auto index = int32_t(pick(uint32_t(doc.an->TokenCount())));
                doc.an->MarkToken(index, marker, types[pick(4)]);
                compare("after a retype");
            } else {
                const auto at = int32_t(pick(uint32_t(doc.lines.TextLength() + 1)));
                if (pick(2) && at < doc.lines.TextLength())
                    doc.lines.DeleteAt(at, 1 + int32_t(pick(4)));
                else
                    doc.lines.InsertAt(at, std::string(words[pick(11)]) + ' ');
                scanAll("after an edit");
            }
            if (HasFatalFailure()) return;
        }
    }
    // The gates were put to work: many tries where a walk fails came after the first test.
    EXPECT_GT(shut, compared / 10);
}

// A gate decided by a token that changes type later (a mark, or a mark undone by a
// cut-back) decides again; one whose deciding token lies further back than it looks goes on
// walking rather than shut wrongly.
TEST_F(GrammarMatch, TokenGatesFollowMarksAndTheirUndoing) {
    lexer.Gramma().SetGramma("R = '(' <Identifier>*;");
    const TParserRule& rule = *lexer.Gramma().FindRule("R");
    TTokenRule& marker = lexer.TokenRules().Items(0);
    auto match = [&rule](const Doc& doc) {
        return rule.MatchOldestIndex(*doc.an, doc.lines.Text());
    };

    Doc doc(lexer, "( a b c");
    doc.an->AnalyzeAll();
    EXPECT_EQ(match(doc), 0);
    doc.an->MarkToken(1, marker, 5); // "a" an integer: no match holds it
    EXPECT_EQ(match(doc), -1);
    doc.lines.InsertAt(6, "x"); // the cut-back takes "c", made after the mark, and undoes it
    doc.an->AnalyzeAll();
    EXPECT_EQ(doc.an->TokenTypeAt(1), 2);
    EXPECT_EQ(match(doc), 0);

    std::string text = "(";
    for (int i = 0; i < 400; ++i) text += " a";
    Doc far(lexer, text + " 1 z");
    far.an->AnalyzeAll();
    EXPECT_EQ(match(far), -1);
    far.an->MarkToken(401, marker, 2); // "1" now an identifier: "(" 401 tokens back
    EXPECT_EQ(match(far), 0);
}

const char* const kCallLexer = R"(object CallLexer: TSyntAnalyzer
  TokenRules = <
    item
      DisplayName = 'Word'
      TokenType = 2
      Expression = '\w+'
    end
    item
      DisplayName = 'Sym'
      TokenType = 3
      Expression = '[\(\)]'
    end>
  BlockRules = <
    item
      DisplayName = 'Call'
      BlockType = btTagDetect
      RefToCondEnd = True
      GrammaRuleName = 'call'
    end>
  Gramma.Gramma = 'Call = <Identifier> ''('';'
end
)";

TEST(GrammarWiring, BlockRulesBindToGrammarRules) {
    TSyntAnalyzer lexer;
    LoadLexerFromText(lexer, kCallLexer);
    TTagBlockCondition& call = lexer.BlockRules().Items(0);
    ASSERT_NE(lexer.Gramma().FindRule("Call"), nullptr);
    EXPECT_EQ(call.GrammaRule(), lexer.Gramma().FindRule("Call"));
    {
        Doc doc(lexer, "f ( x ) g (");
        doc.an->AnalyzeAll();
        EXPECT_EQ(test::DumpTokens(*doc.an), "0 1 2 Call\n2 3 3 Sym\n4 5 2 Word\n6 7 3 Sym\n"
                                             "8 9 2 Call\n10 11 3 Sym\n");
    }
    // A new text drops the binding; setting the name binds again at once.
    lexer.Gramma().SetGramma("Other = <Sym>;");
    EXPECT_EQ(call.GrammaRule(), nullptr);
    call.SetGrammaRuleName("OTHER");
    EXPECT_EQ(call.GrammaRule(), lexer.Gramma().FindRule("other"));
    // New type names recompile and bind the new rule.
    EXPECT_EQ(lexer.Gramma().Rules(0).Branches(0).Items(0).TokenTypeIndex(), -1);
    lexer.SetTokenTypeNames({"Unknown", "Comment", "Identifier", "Sym"});
    ASSERT_NE(call.GrammaRule(), nullptr);
    EXPECT_EQ(call.GrammaRule(), lexer.Gramma().FindRule("other"));
    EXPECT_EQ(lexer.Gramma().Rules(0).Branches(0).Items(0).TokenTypeIndex(), 3);
    {
        Doc doc(lexer, "a ( b");
        doc.an->AnalyzeAll();
        EXPECT_EQ(test::DumpTokens(*doc.an), "0 1 2 Word\n2 3 3 Call\n4 5 2 Word\n");
    }
    // A rule before it that gives the newest token the type the grammar begins with lets
    // the grammar see that token.
    TTagBlockCondition& retype = lexer.BlockRules().Insert(0);
    retype.SetBlockType(TTagBlockType::btTagDetect);
    retype.ConditionList().Add().SetTagListText("paren");
    retype.SetTokenType(3);
    {
        Doc doc(lexer, "a paren b");
        doc.an->AnalyzeAll();
        EXPECT_EQ(test::DumpTokens(*doc.an), "0 1 2 Word\n2 7 3 Call\n8 9 2 Word\n");
    }
}

TEST(GrammarWiring, ACopyBindsToItsOwnRules) {
    TSyntAnalyzer source;
    LoadLexerFromText(source, kCallLexer);
    TSyntAnalyzer copy;
    copy.Assign(source);
    const IGrammarRule* bound = copy.BlockRules().Items(0).GrammaRule();
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound, copy.Gramma().FindRule("Call"));
    EXPECT_NE(bound, source.Gramma().FindRule("Call"));
    Doc doc(copy, "h (");
    doc.an->AnalyzeAll();
    EXPECT_EQ(test::DumpTokens(*doc.an), "0 1 2 Call\n2 3 3 Sym\n");
}

} // namespace
} // namespace kalvet
