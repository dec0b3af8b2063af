// Tests of TecRegExpr: the dialect's compiler and error messages, anchored matching with its
// limited backtracking into groups, captures, substitution, lazy compilation and the budget.
#include "regex/regex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;
using kalvet::kDefaultModifiers;
using kalvet::RegExprError;
using kalvet::TecRegExpr;

namespace {

constexpr int32_t kNoMatch = -1;

// Match's answer: the match length, or kNoMatch.
int32_t MatchOf(TecRegExpr& re, const std::string& text, int32_t pos) {
    int32_t p = pos;
    return re.Match(text, p) ? p - pos : kNoMatch;
}

struct MatchCase {
    std::string expr;
    uint16_t modifiers;
    std::string text;
    int32_t pos;
    int32_t expected; // length, or kNoMatch
};

constexpr uint16_t D = kDefaultModifiers;

// Largest number of node visits any example of this file needed, for the budget test.
int64_t gMaxExampleVisits = 0;

void CheckCases(const std::vector<MatchCase>& cases) {
    for (const MatchCase& c : cases) {
        TecRegExpr re(c.expr, c.modifiers);
        EXPECT_EQ(MatchOf(re, c.text, c.pos), c.expected)
            << "expression '" << c.expr << "' modifiers " << c.modifiers << " on '" << c.text
            << "' at " << c.pos;
        EXPECT_FALSE(re.BudgetExhausted());
        gMaxExampleVisits = std::max(gMaxExampleVisits, re.LastMatchVisits());
    }
}

TEST(RegexSyntax, ExtendedModeBlanksAndComments) {
    CheckCases({
        {"\\d+ \\. \\d+", D, "3.14", 1, 4},
        {"a b", D, "ab", 1, 2},
        {"a b", D, "a b", 1, kNoMatch},
        {"a\\ b", D, "a b", 1, 3},
        {"# leading comment line\r\n\\#define", D, "#define", 1, 7},
        {"# for use in <SCRIPT>\r\n-->\r\n", D, "-->", 1, 3},
        {"a # comment\n b", D, "ab", 1, 2},
        // The "#" inside brackets starts a comment that swallows the rest of the line.
        {"[#x]\nab]", D, "b", 1, 1},
        {"[#x]\nab]", D, "#", 1, kNoMatch},
        {"[a b]", D, " ", 1, kNoMatch},
        {"a {2}", D, "aa", 1, 2},
        {"a{ 2 , 3 }", D, "aaaa", 1, 3},
        {"a b", D & ~kalvet::rmExtended, "a b", 1, 3},
        {"(?-x)a b", D, "a b", 1, 3},
        // The new modifiers already decide how the blanks after the group are read.
        {"a(?-x) b", D, "a b", 1, 3},
    });
}

TEST(RegexSyntax, CaseAndInlineModifiers) {
    CheckCases({
        {"abc", D, "ABC", 1, 3},
        {"(?-i)abc", D, "ABC", 1, kNoMatch},
        {"(?-i)abc|def", D, "DEF", 1, 3},
        {"(?-i)ab|cd", D, "AB", 1, kNoMatch},
        // Modifiers reach groups opened later in the alternative, not the text after the
        // enclosing group nor the group's other alternatives.
        {"a(?-i)b(c)", D, "Abc", 1, 3},
        {"a(?-i)b(c)", D, "AbC", 1, kNoMatch},
        {"((?-i)a)b", D, "aB", 1, 2},
        {"((?-i)a)b", D, "Ab", 1, kNoMatch},
        {"((?-i)a|b)", D, "B", 1, 1},
        {"(?I-I)a", D, "A", 1, kNoMatch},
        {"(?-ir)a", D, "A", 1, kNoMatch},
        {"(?#a note)ab", D, "ab", 1, 2},
        // Letters of the code page match their other case through the code page mapping.
        {"\xB9", D, "\xA5", 1, 1},
        {"[\xB9-\xBA]", D, "\xA5", 1, 1},
        {"(?-i)\xB9", D, "\xA5", 1, kNoMatch},
    });
}

TEST(RegexSyntax, DotAndClasses) {
    CheckCases({
        {"a.c", D, "a\nc", 1, kNoMatch},
        {"(?s)a.c", D, "a\nc", 1, 3},
        {".", D, "\r", 1, kNoMatch},
        {"(?s).", D, "\0"s, 1, kNoMatch}, // NUL is "no character" for the classes
        {"\\D", D, "\0"s, 1, kNoMatch},
        {"[^a]", D, "\0"s, 1, 1},
        {"\\w+", D, "ab_9\xB9", 1, 4}, // no accented letters in \w
        {"\\W", D, "\xB9", 1, 1},
        {"\\s+", D, " \t\r\n\f", 1, 4},
        {"\\S", D, "\f", 1, 1},
        {"\\d\\D", D, "7x", 1, 2},
    });
}

TEST(RegexSyntax, Quantifiers) {
    CheckCases({
        {"ax*", D, "axxx", 1, 4},
        {"ax*?", D, "axxx", 1, 1},
        {"(?-g)ax*", D, "axxx", 1, 1},
        {"(?-g)ax*?", D, "axxx", 1, 1},
        {"ax* ?", D, "axxx", 1, 1},
        {"\\d+", D, "123a", 1, 3},
        {"\\d+?", D, "123a", 1, 1},
        {"(?-g)\\d+", D, "123a", 1, 1},
        {"a{0}", D, "aaa", 1, 0},
        {"a{2,3}", D, "aaaa", 1, 3},
        {"a{2,}", D, "aaaa", 1, 4},
        {"a{2}", D, "a", 1, kNoMatch},
        {"a**", D, "aaa*", 1, 4}, // the second "*" is a literal
        {"a**", D, "aaa", 1, kNoMatch},
        {"^*", D, "*", 1, 1}, // no quantifier after an anchor
        {"+a", D, "+a", 1, 2},
        {"{{2}", D, "{{", 1, 2},
        {"a?", D, "b", 1, 0},
    });
}

TEST(RegexSyntax, AlternativesAndGroups) {
    CheckCases({
        {"a|", D, "a", 1, 1},
        {"a|", D, "b", 1, kNoMatch},
        {"|a", D, "a", 1, 1},
        {"()", D, "x", 1, kNoMatch},
        {"(|)", D, "", 1, kNoMatch},
        {"(|)?x", D, "x", 1, 1},
        {"ab)cd", D, "abcd", 1, 2},
        {"", D, "", 1, kNoMatch},
        {"(?i)", D, "", 1, kNoMatch},
    });
}

TEST(RegexSyntax, CharacterSets) {
    CheckCases({
        {"[a-]", D, "-", 1, 1},
        {"[a-]", D, "a", 1, 1},
        {"[a-]", D, "b", 1, kNoMatch},
        {"[-a]", D, "-", 1, 1},
        {"[\\d-z]", D, "5", 1, 1},
        {"[\\d-z]", D, "-", 1, 1},
        {"[\\d-z]", D, "z", 1, 1},
        {"[\\d-z]", D, "y", 1, kNoMatch},
        {"[a-\\d]", D, "-", 1, 1},
        {"[a-\\d]", D, "7", 1, 1},
        {"[a-\\d]", D, "d", 1, kNoMatch},
        {"[a-\\d]", D, "b", 1, kNoMatch},
        {"[^\\n]", D, "x", 1, 1},
        {"[^\\n]", D, "\r", 1, 1},
        {"[^\\n]", D, "\n", 1, kNoMatch},
        {"[^]", D, "q", 1, 1},
        {"[\\]\\-\\^\\\\]+", D, "]-^\\", 1, 4},
        {"[\\b\\D]+", D, "bD", 1, 2}, // other escapes are literal letters in a set
        {"[\\s]", D, "\f", 1, 1},     // unlike \s outside a set, \s inside takes FF
        {"[\\x41-\\x{43}]+", D, "abcd", 1, 3},
        {"[a-c]", D, "B", 1, 1},
        {"(?-i)[a-c]", D, "B", 1, kNoMatch},
        {"(?-i)[\xE0-\xFF]", D, "\xB8", 1, 1}, // r: the range also takes B8
        {"(?-ir)[\xE0-\xFF]", D, "\xB8", 1, kNoMatch},
        {"(?-i)[\xE0-\xFE]", D, "\xB8", 1, kNoMatch},
    });
}

TEST(RegexSyntax, Escapes) {
    CheckCases({
        {"\\x41", D, "A", 1, 1},
        {"\\x41", D, "a", 1, 1},
        {"\\x{41}", D, "A", 1, 1},
        {"\\x{ 141 }", D, "A", 1, 1},
        {"\\x4", D, "\x04", 1, 1},
        {"\\x{41", D, "A", 1, 1},
        {"\\t\\n\\r\\f\\a\\e", D, "\t\n\r\f\a\x1B", 1, 6},
        {"\\0\\.\\#\\\\\\(", D, "0.#\\(", 1, 5},
        {"a\\", D, "a\\", 1, 2},
        {"\\q", D, "Q", 1, 1},
    });
}

TEST(RegexCompile, ErrorMessages) {
    const struct {
        std::string expr;
        std::string message;
    } cases[] = {
        {"(?z)", "Unexpected modifier"},
        {"(? i)", "Unexpected modifier"},
        {"(?i", "Unexpected modifier"},
        {"\\x", "Invalid escape char"},
        {"\\x00", "Invalid HEX char"},
        {"\\x{100}", "Invalid HEX char"},
        {"[\\x00]", "Invalid HEX char"},
        {"\\xZZ", "'ZZ' is not a valid integer value"},
        {"\\x{}", "'' is not a valid integer value"},
        {"[a", "Unexpected end of expression"},
        {"[#]", "Unexpected end of expression"},
        {"(?", "Unexpected end of expression"},
        {"a{,2}", "Number is expected"},
        {"a{", "Number is expected"},
        {"a{2,x}", "Number is expected"},
        {"a{99999999999}", "'99999999999' is not a valid integer value"},
        {"a{2x}", "Invalid loop specifier"},
        {"a{2", "Invalid loop specifier"},
        {"a{2,3", "There is no closing \"}\""},
        {"a{3,2}", "Loop maximum must be less then loop minimum"},
        {"[]", "Empty char set"},
        {"[ ]", "Empty char set"},
        {"[z-a]", "Invalid set range"},
        {"\\1(a)", "Invalid reference"},
        {"(a)\\2", "Invalid reference"},
        {"(ab", "Do not closed sub expression"},
        {"((a)", "Do not closed sub expression"},
    };
    for (const auto& c : cases) {
        TecRegExpr re(c.expr);
        try {
            re.Compile();
            ADD_FAILURE() << "'" << c.expr << "' compiled";
        } catch (const RegExprError& e) {
            EXPECT_EQ(e.what(), c.message) << "'" << c.expr << "'";
        }
        EXPECT_TRUE(re.IsEmpty()) << "'" << c.expr << "'";
    }
}

TEST(RegexCompile, LazyCompilationAndRepeatedErrors) {
    TecRegExpr re;
    EXPECT_EQ(re.Modifiers(), 59);
    EXPECT_TRUE(re.IsEmpty());
    re.SetExpression("a{3,2}"); // nothing is compiled yet
    int32_t pos = 1;
    EXPECT_THROW(re.Match("aaa", pos), RegExprError);
    EXPECT_THROW(re.Match("aaa", pos), RegExprError); // every match raises again
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(re.GroupCount(), 1);

    re.SetExpression("(a)b");
    EXPECT_FALSE(re.IsEmpty());
    EXPECT_EQ(re.GroupCount(), 2);
    EXPECT_EQ(re.MatchLength("AB", 1), 2);
    re.SetModifier(kalvet::rmIgnoreCase, false);
    EXPECT_EQ(re.Modifiers(), 58);
    EXPECT_EQ(re.MatchLength("AB", 1), 0);
    EXPECT_EQ(re.MatchLength("ab", 1), 2);
    re.SetModifiers(kDefaultModifiers);
    EXPECT_EQ(re.MatchLength("AB", 1), 2);

    for (const char* empty : {"", "(?i)", "|", "(?#only a comment)", "  # blanks\n"}) {
        re.SetExpression(empty);
        EXPECT_TRUE(re.IsEmpty()) << "'" << empty << "'";
    }
}

TEST(RegexMatch, AnchoredAtThePosition) {
    CheckCases({
        {"ab", D, "xab", 2, 2},
        {"ab", D, "xab", 1, kNoMatch},
        {"a", D, "a", 2, kNoMatch},
        {"$", D, "a", 2, 0},
        {"a", D, "a", 0, kNoMatch},
        {"a", D, "a", 3, kNoMatch},
    });
}

TEST(RegexMatch, BacktrackingIsLimitedAtGroups) {
    CheckCases({
        {"a*ab", D, "aaab", 1, 4},
        {"(a*)ab", D, "aaab", 1, kNoMatch},
        {"(a|ab)c", D, "abc", 1, kNoMatch},
        {"ac|abc", D, "abc", 1, 3},
        {"(a+)ab", D, "aaab", 1, 4},
        // The group's last node stops at the first repetition the rest does not follow.
        {"(\\w+)\\s*=", D, "key =", 1, kNoMatch},
        {"(\\w+?)\\s*=", D, "key =", 1, kNoMatch}, // nor is a group ever tried again
        {"\\w+\\s*=", D, "key =", 1, 5},
        {"(?s)\".*?(\"|$)", D, "x \"abc", 3, 4},
        {"(a|ab)(c|bcd)", D, "abcd", 1, 4},
        {"\\d+(\\.\\d+)?([eE][\\-+]?\\d+)?", D, "12.5e+3;", 1, 7},
        {"\"([^\"\\\\]|\\\\.)*\"", D, "\"a\\\"b\" c", 1, 6},
    });
}

TEST(RegexMatch, Anchors) {
    CheckCases({
        {"^", D, "x\ny", 3, 0},
        {"^", D, "x\ry", 3, 0},
        {"^", D, "x\r\ny", 3, kNoMatch},
        {"^", D, "x\r\ny", 4, 0},
        {"^", D, "xy", 2, kNoMatch},
        {"(?-m)^", D, "x\ny", 3, kNoMatch},
        {"(?-m)^", D, "x\ny", 1, 0},
        {"$", D, "ab\r\n", 3, 0},
        {"$", D, "ab\r\n", 4, kNoMatch},
        {"$", D, "a\nb", 2, 0},
        {"$", D, "\nb", 1, 0},
        {"$", D, "a\0b"s, 2, 0},
        {"$", D, "ab", 1, kNoMatch},
        {"(?-m)$", D, "a\nb", 2, kNoMatch},
        {"(?-m)$", D, "a\nb", 4, 0},
        {"\\Z", D, "ab", 3, 0},
        {"\\A", D, "ab", 2, kNoMatch},
        {"\\b", D, "ab", 1, 0},
        {"\\B", D, "ab", 1, 0},
        {"\\b", D, "ab", 2, kNoMatch},
        {"\\B", D, "ab", 2, 0},
        {"\\b", D, "a b", 2, 0},
        {"\\b", D, "ab", 3, 0},
        {"\\b", D, "a\xB9", 2, 0}, // accented letters are not word characters here
    });
}

TEST(RegexMatch, BackReferences) {
    CheckCases({
        {"(a)\\1", D, "aa", 1, 2},
        {"(a)\\1", D, "aA", 1, 2},
        {"(?-i)(a)\\1", D, "aA", 1, kNoMatch},
        {"(\xB9)\\1", D, "\xB9\xA5", 1, kNoMatch}, // references fold ASCII letters only
        {"(b)?\\1a", D, "a", 1, kNoMatch},         // the group has not matched
        {"(a*)b\\1", D, "bx", 1, 1},               // an empty capture matches empty
        {"(a)\\1*", D, "aaab", 1, 3},
    });
}

TEST(RegexMatch, RepetitionsWithoutProgressEnd) {
    CheckCases({
        {"(a?)*", D, "aab", 1, 2},
        {"(a*)*", D, "aaa", 1, 3},
        {"\\b*", D, "ab", 1, 0},
        {"(^)+", D, "a", 1, 0},
        {"(a|)*b", D, "aab", 1, 3},
        {"(){5}x", D, "x", 1, kNoMatch},
        {"(()?){3,}x", D, "x", 1, 1},
    });
}

struct GroupCase {
    std::string expr;
    std::string text;
    int32_t expected;
    std::vector<std::pair<int32_t, int32_t>> bounds; // MatchStart, MatchEnd of each group
};

TEST(RegexMatch, CapturesAreNotRolledBack) {
    const GroupCase cases[] = {
        {"(a)(b(c))", "abc", 3, {{1, 4}, {1, 2}, {2, 4}, {3, 4}}},
        {"(a)*", "aab", 2, {{1, 3}, {-1, 3}}},
        {"(a)x", "ab", kNoMatch, {{-1, -1}, {1, 2}}},
        {"(a+)ab", "aaab", 4, {{1, 5}, {1, 3}}},
        {"(a?)*", "aab", 2, {{1, 3}, {3, 3}}},
        {"(a|ab)(c|bcd)", "abcd", 4, {{1, 5}, {1, 2}, {2, 5}}},
        {"(b)?\\1a", "a", kNoMatch, {{-1, -1}, {-1, -1}}},
        {"x(y)?", "xz", 1, {{1, 2}, {-1, -1}}},
    };
    for (const GroupCase& c : cases) {
        TecRegExpr re(c.expr);
        EXPECT_EQ(MatchOf(re, c.text, 1), c.expected) << c.expr;
        ASSERT_EQ(re.GroupCount(), int32_t(c.bounds.size())) << c.expr;
        for (int32_t g = 0; g < re.GroupCount(); ++g) {
            EXPECT_EQ(re.MatchStart(g), c.bounds[size_t(g)].first) << c.expr << " group " << g;
            EXPECT_EQ(re.MatchEnd(g), c.bounds[size_t(g)].second) << c.expr << " group " << g;
        }
        gMaxExampleVisits = std::max(gMaxExampleVisits, re.LastMatchVisits());
    }
}

// Expressions of single nodes in sequence, matched in one pass where no repetition can give
// back what it took, and near ones that need the walk. One object matches every position in
// turn, through Match and MatchLength, so that the captures a match leaves meet the next one.
TEST(RegexMatch, SequencesOfSingleNodes) {
    const std::string x20(20, 'x');
    const MatchCase cases[] = {
        {"[^<&]*", D, "abc<d", 1, 3},
        {"[^<&]*", D, "<d", 1, 0},
        {"[^<&]*", D, x20 + x20, 1, 40},       // runs past whole blocks to the end
        {"[^<&]*", D, x20 + "&" + x20, 1, 20}, // stops inside the second block
        {"[^<&]*", D, x20 + "&" + x20, 22, 20},
        {"[^>]*", D, "", 1, 0},
        {"&\\w+;", D, "&amp;x", 1, 5},
        {"&\\w+;", D, "&amp x", 1, kNoMatch},
        {"&\\w+;", D, "&amp", 1, kNoMatch},
        {"<[/!\\-]*", D, "</x", 1, 2},
        {"a*ab", D, "aaab", 1, 4}, // the run gives back one: the walk
        {"a{0,2}b", D, "aab", 1, 3},
        {"a{0,2}b", D, "aaab", 1, kNoMatch},
        {"a{2,3}", D, "aaaa", 1, 3},
        {"a{2,3}", D, "a", 1, kNoMatch},
        {"ab*?", D, "abbb", 1, 1}, // a lazy last node takes its minimum
        {"a*?b", D, "aaab", 1, 4}, // a lazy node before a node it cannot take
        {"A+", D, "aAab", 1, 3},   // ignoring case
        {"a+", 0, "aAa", 1, 1},    // neither ignoring case nor greedy
        {"\\d+x", D, "12", 1, kNoMatch},
    };
    for (const MatchCase& c : cases) {
        for (const bool length : {false, true}) {
            TecRegExpr re(c.expr, c.modifiers);
            for (const int32_t pos : {c.pos, 1, int32_t(c.text.size()) + 1, c.pos}) {
                SCOPED_TRACE("'" + c.expr + "' on '" + c.text + "' at " + std::to_string(pos));
                const int32_t got = length ? re.MatchLength(c.text, pos) : MatchOf(re, c.text, pos);
                if (pos != c.pos) continue; // other positions only leave captures behind
                EXPECT_EQ(got, length ? std::max(c.expected, 0) : c.expected);
                const bool matched = c.expected != kNoMatch;
                EXPECT_EQ(re.MatchStart(0), matched ? pos : -1);
                EXPECT_EQ(re.MatchEnd(0), matched ? pos + c.expected : -1);
                EXPECT_FALSE(re.BudgetExhausted());
            }
        }
    }
}

TEST(RegexMatch, GroupText) {
    TecRegExpr re("(key)\\s*=\\s*(\\w*)(x)?");
    const std::string text = "  key = value;";
    ASSERT_EQ(re.MatchLength(text, 3), 11);
    EXPECT_EQ(re.GroupText(text, 0), "key = value");
    EXPECT_EQ(re.GroupText(text, 1), "key");
    EXPECT_EQ(re.GroupText(text, 2), "value");
    EXPECT_EQ(re.GroupText(text, 3), ""); // unset
    EXPECT_EQ(re.GroupText(text, 4), ""); // no such group
    EXPECT_EQ(re.GroupText(text, -1), "");
    EXPECT_EQ(re.MatchStart(4), -1);
    EXPECT_EQ(re.GroupText("", 1), ""); // another, shorter text
}

TEST(RegexSubstitute, TemplateExpansion) {
    TecRegExpr re("(b)");
    const std::string text = "b";
    ASSERT_EQ(re.MatchLength(text, 1), 1);
    const struct {
        std::string tmpl, expected;
    } cases[] = {
        {"x\\1y\\n", "xby\n"},
        {"<\\0|\\2|\\9>", "<b||>"},
        {"\\\\\\t\\x41\\x{42}\\q", "\\\tABq"},
        {"end\\", "end\\"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(re.Substitute(text, c.tmpl), c.expected) << c.tmpl;
    EXPECT_THROW((void)re.Substitute(text, "\\x"), RegExprError);
    EXPECT_THROW((void)re.Substitute(text, "\\x00"), RegExprError);
    EXPECT_THROW((void)re.Substitute(text, "\\xgg"), RegExprError);
}

TEST(RegexBudget, PathologicalExpressionGivesUp) {
    TecRegExpr re("a*a*a*a*a*a*a*a*b");
    const std::string text(60, 'a');
    EXPECT_EQ(re.MatchLength(text, 1), 0);
    EXPECT_TRUE(re.BudgetExhausted());
    EXPECT_GE(re.LastMatchVisits(), TecRegExpr::MatchBudget(text.size()));
    // The same object matches normally afterwards.
    EXPECT_EQ(re.MatchLength("aab", 1), 3);
    EXPECT_FALSE(re.BudgetExhausted());

    TecRegExpr nested("((a*)*b|(a*)*c)*d");
    EXPECT_EQ(nested.MatchLength(std::string(5000, 'a'), 1), 0);
}

// Deep inputs cost no stack: nesting is refused by the compiler beyond a fixed depth, a long
// run of literals matches without a call per character, and a long run of choices gives up.
TEST(RegexBudget, DeepExpressionsNeitherOverflowNorRecurse) {
    const auto nested = [](int depth) {
        return std::string(size_t(depth), '(') + "a" + std::string(size_t(depth), ')');
    };
    TecRegExpr ok(nested(1000));
    EXPECT_EQ(ok.MatchLength("ab", 1), 1);
    EXPECT_EQ(ok.GroupCount(), 1001);
    for (const std::string& deep : {nested(1001), nested(100000), std::string(100000, '(')}) {
        TecRegExpr re(deep);
        try {
            re.Compile();
            ADD_FAILURE() << "compiled";
        } catch (const RegExprError& e) {
            EXPECT_STREQ(e.what(), "Too deeply nested sub expressions");
        }
    }

    std::string text(100000, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i * 7 % 26);
    TecRegExpr literals(text.substr(0, 70000));
    EXPECT_EQ(literals.MatchLength(text, 1), 70000);
    EXPECT_EQ(literals.MatchLength(text, 2), 0);
    TecRegExpr fixed("(" + text.substr(0, 50000) + ")[a-z]{2}" + text.substr(50002, 20000));
    EXPECT_EQ(fixed.MatchLength(text, 1), 70002);
    EXPECT_FALSE(fixed.BudgetExhausted());

    std::string choices;
    for (int i = 0; i < 70000; ++i) choices += "x?";
    TecRegExpr optional(choices);
    EXPECT_EQ(optional.MatchLength(std::string(100000, 'x'), 1), 0);
    EXPECT_TRUE(optional.BudgetExhausted());
}

// The token expressions of the Ini and HTML lexers, scanned at every position of texts of
// their languages, and the examples above stay far below the budget.
TEST(RegexBudget, RealExpressionsStayFarBelowTheBudget) {
    const std::vector<std::string> iniRules = {
        "^;.*$\r\n",
        "(?s)\\[.*?\\]",
        "^[^=\\n\\r]+",
        "=",
        "[\\d]+\\.?[\\d]+e[\\+\\-]?[\\d]+|[\\d]+\\.[\\d]+$",
        "[\\d]+$",
        ".*$",
    };
    const std::vector<std::string> htmlRules = {
        "(?ms)<!--.*?(-->|\\Z)",
        "# for use in <SCRIPT>\r\n-->\r\n",
        "<[/!\\-]*",
        ">\r\n",
        "\\d+",
        "\\#[a-f\\d]+",
        "(?s)\".*?(\"|\\Z)",
        "[^\\s=>]+",
        "=\r\n",
        "[^>]*",
        "&\\w+;",
        "[^<&]*",
    };
    std::string ini;
    std::string html;
    for (int i = 0; i < 200; ++i) {
        ini += "; comment " + std::to_string(i) + "\r\n[Section" + std::to_string(i) +
               "]\r\nName=Value\r\nSize=" + std::to_string(i * 37) + "\r\nRatio=1.5e-3\r\n\r\n";
        html += "<!-- note --><p class=\"x" + std::to_string(i) +
                "\" width=10>Text &amp; more</p>\n<br/><a href=#ff00aa>link</a>\n";
    }
    ini += "[unclosed section";
    html += "<p title=\"unclosed value <!-- open comment";

    int64_t maxVisits = 0;
    auto scan = [&](const std::vector<std::string>& rules, const std::string& text) {
        for (const std::string& rule : rules) {
            TecRegExpr re(rule);
            for (int32_t pos = 1; pos <= int32_t(text.size()) + 1; ++pos) {
                (void)re.MatchLength(text, pos);
                ASSERT_FALSE(re.BudgetExhausted()) << rule;
                maxVisits = std::max(maxVisits, re.LastMatchVisits());
            }
        }
    };
    scan(iniRules, ini);
    scan(htmlRules, html);
    const int64_t budget = TecRegExpr::MatchBudget(0);
    std::cout << "max node visits: lexer rules " << maxVisits << ", examples " << gMaxExampleVisits
              << ", budget at least " << budget << '\n';
    EXPECT_LT(maxVisits, budget / 100);
    EXPECT_LT(gMaxExampleVisits, budget / 100);
}

} // namespace
