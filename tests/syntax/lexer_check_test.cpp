// The lexer checks on a table of broken lexers, the expression tester, the users of a style,
// and editing a copy of a lexer (Customize): confirmed, cancelled, and what the clients see.
#include "support/analysis_doc.h"
#include "syntax/lexer_check.h"

#include <gtest/gtest.h>

namespace kalvet {
namespace {

// A small sound lexer; Extra is inserted into the token rules, Blocks and Tail after them.
std::string LexerText(const std::string& extraRules, const std::string& blocks = {},
                      const std::string& tail = {}) {
    // The pieces are spliced in verbatim, so their line breaks matter. extraRules follows the last
    // item's "end" directly and is followed by ">", so it begins with a newline and ends without
    // one; blocks and tail hold whole lines and end with a newline. The sample has digits, words
    // and parentheses, and the two base rules leave the parentheses unmatched, so a case can add a
    // rule for them that is reachable.
    return R"(object L: TSyntAnalyzer
  Formats = <
    item
      DisplayName = 'Default'
    end
    item
      DisplayName = 'Word'
    end>
  TokenRules = <
    item
      DisplayName = 'Number'
      StyleName = 'Word'
      TokenType = 5
      Expression = '\d+'
    end
    item
      DisplayName = 'Ident'
      StyleName = 'Word'
      TokenType = 2
      Expression = '\w+'
    end)" + extraRules +
           ">\n" + blocks + R"(  SampleText.Strings = (
    'abc 123'
    'x_1 (y)')
  DefaultStyleName = 'Default'
)" + tail + "end\n";
}

// Each finding becomes one line, "Where: Message", in the order CheckLexer gives them, so the
// tests can compare the place and the complaint together.
std::vector<std::string> Findings(const std::string& text) {
    TSyntAnalyzer lexer;
    LoadLexerFromText(lexer, text);
    std::vector<std::string> out;
    for (const TLexerFinding& f : CheckLexer(lexer)) out.push_back(f.Where + ": " + f.Message);
    return out;
}

// The parentheses in the sample are matched by neither rule, so this also shows that text without
// a token rule is no finding.
TEST(LexerCheck, ASoundLexerHasNoFindings) {
    EXPECT_EQ(Findings(LexerText("")), std::vector<std::string>{});
}

// A broken definition may give more findings than the one its case names. The case with BlockEnd
// 'Close' also carries TokenTypes = 2048, but its row asks for the BlockEnd message alone. The
// next row covers the types: they are a bit mask, 2048 is bit 11, and so the message speaks of
// token type 11.
TEST(LexerCheck, BrokenLexers) {
    const struct {
        const char* name;
        std::string text;
        // The beginning of the wanted finding. Where it stops after "does not compile: ", the rest
        // is the expression compiler's own wording, which the table leaves open.
        std::string finding;
    } cases[] = {
        {"bad expression",
         LexerText("\n    item\n      DisplayName = 'Set'\n      Expression = '[a-'\n    end"),
         "Token rule 'Set': expression does not compile: "},
        {"empty expression", LexerText("\n    item\n      DisplayName = 'Nothing'\n    end"),
         "Token rule 'Nothing': expression does not compile: empty expression"},
        {"shadowed everywhere",
         LexerText("\n    item\n      DisplayName = 'Digits'\n      Expression = '[0-9]+'\n"
                   "    end"),
         "Token rule 'Digits': never matches: wherever it matches in the sample an earlier "
         "rule matches first (first: 'Number')"},
        {"missing style",
         LexerText("\n    item\n      DisplayName = 'Paren'\n      StyleName = 'Brackets'\n"
                   "      Expression = '[()]'\n    end"),
         "Token rule 'Paren': StyleName: no style named 'Brackets'"},
        {"missing default style", LexerText("", "", "  CurrentLineStyle = 'Line'\n"),
         "lexer: CurrentLineStyle: no style named 'Line'"},
        {"missing token type",
         LexerText("\n    item\n      DisplayName = 'Paren'\n      TokenType = 12\n"
                   "      Expression = '[()]'\n    end"),
         "Token rule 'Paren': token type 12 has no name"},
        {"missing block rule and condition type",
         LexerText("", "  BlockRules = <\n    item\n      DisplayName = 'Open'\n"
                       "      ConditionList = <\n        item\n"
                       "          TagList.Strings = (\n            '(')\n"
                       "          TokenTypes = 2048\n        end>\n"
                       "      BlockEnd = 'Close'\n    end>\n"),
         "Tag block rule 'Open': BlockEnd: no block rule named 'Close'"},
        {"condition type beyond the names",
         LexerText("", "  BlockRules = <\n    item\n      DisplayName = 'Open'\n"
                       "      ConditionList = <\n        item\n"
                       "          TokenTypes = 2048\n        end>\n    end>\n"),
         "Tag block rule 'Open': condition 1: token type 11 has no name"},
        {"mask that does not compile",
         LexerText("", "  BlockRules = <\n    item\n      DisplayName = 'Open'\n"
                       "      ConditionList = <\n        item\n"
                       "          TagList.Strings = (\n            '(x')\n"
                       "          CondType = tcMask\n        end>\n    end>\n"),
         "Tag block rule 'Open': condition 1: mask '(x' does not compile: "},
        {"unknown grammar rule",
         LexerText("",
                   "  BlockRules = <\n    item\n      DisplayName = 'Call'\n"
                   "      GrammaRuleName = 'Cal'\n    end>\n",
                   "  Gramma.Gramma = 'Call = <Identifier> ''('';'\n"),
         "Tag block rule 'Call': no grammar rule named 'Cal'"},
        {"invalid grammar rule",
         LexerText("", "", "  Gramma.Gramma = 'Call = <Ident> Args; Args = ''('';'\n"),
         "grammar rule 'Call': invalid: unknown token type <Ident>"},
        {"grammar rule naming a missing rule",
         LexerText("", "", "  Gramma.Gramma = 'Call = <Identifier> (Arg | '','')*;'\n"),
         "grammar rule 'Call': unknown rule Arg"},
        {"grammar text that does not parse",
         LexerText("", "", "  Gramma.Gramma = 'Call = <Identifier>'\n"),
         "grammar: no rule could be read from the grammar text"},
        {"grammar rule without items", LexerText("", "", "  Gramma.Gramma = 'Call = ;'\n"),
         "grammar rule 'Call': invalid: no items"},
        {"sub-lexer expression that does not compile",
         LexerText("", "  SubAnalyzers = <\n    item\n      DisplayName = 'Asm'\n"
                       "      StartExpression = 'asm'\n      EndExpression = 'end('\n"
                       "    end>\n"),
         "Sub lexer rule 'Asm': end expression does not compile: "},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> found = Findings(c.text);
        bool hit = false;
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        for (const std::string& f : found) hit = hit || f.rfind(c.finding, 0) == 0;
        // The full list is gathered so that a failure shows what the checker said instead.
        std::string all;
        for (const std::string& f : found) all += f + "\n";
        EXPECT_TRUE(hit) << c.name << ": wanted " << c.finding << "\ngot:\n" << all;
    }
}

TEST(LexerCheck, ConditionalEarlierRulesDoNotShadow) {
    TSyntAnalyzer lexer;
    LoadLexerFromText(lexer, LexerText("\n    item\n      DisplayName = 'Digits'\n"
                                       "      Expression = '[0-9]+'\n    end"));
    // Digits is the one finding: Number, an earlier rule, takes the same digits.
    EXPECT_EQ(CheckLexer(lexer).size(), 1u);
    // Earlier rules bound to columns or to a parent block do not always take the text.
    lexer.TokenRules().Items(0).SetColumnFrom(3);
    // The block exists so that the BlockName set below has a rule to refer to. It has no
    // conditions, and the zero expected further down means that this adds no finding either.
    lexer.BlockRules().Add().SetDisplayName("Block");
    // Number alone is not enough: the \w+ of Ident also matches digits and comes before Digits, so
    // it has to be made conditional too before Digits counts as reachable.
    lexer.TokenRules().Items(1).SetBlockName("Block");
    EXPECT_EQ(CheckLexer(lexer).size(), 0u);
    // A later rule that matches somewhere the earlier ones do not is reachable.
    EXPECT_EQ(Findings(LexerText("\n    item\n      DisplayName = 'Paren'\n"
                                 "      Expression = '[()]|\\d'\n    end")),
              std::vector<std::string>{});
}

TEST(LexerCheck, ExpressionTester) {
    // Start counts from 1 and the first match is reported: "123" begins at offset 3, which gives
    // Start 4 and Length 3, and the later "4" is left out.
    TExpressionTest t = TestExpression("\\d+", "ab 123 4");
    EXPECT_EQ(t.Error, "");
    EXPECT_EQ(t.Start, 4);
    EXPECT_EQ(t.Length, 3);
    // The lexer modifiers: case ignored, blanks of the expression ignored.
    t = TestExpression("B C", "abc");
    // With its blank dropped the expression is "BC", which finds "bc" from the second character of
    // "abc".
    EXPECT_EQ(t.Start, 2);
    EXPECT_EQ(t.Length, 2);
    t = TestExpression("x", "abc");
    // Finding nothing is not an error: Error stays empty and Start is 0, a value no match can have
    // as positions begin at 1. A caller has to look at Error to tell this from an expression that
    // does not compile.
    EXPECT_EQ(t.Error, "");
    EXPECT_EQ(t.Start, 0);
    t = TestExpression("[a-", "abc");
    EXPECT_FALSE(t.Error.empty());
    EXPECT_EQ(t.Start, 0);
    EXPECT_EQ(TestExpression("", "abc").Error, "empty expression");
}

TEST(LexerCheck, StyleUsers) {
    TSyntAnalyzer lexer;
    LoadLexerFromText(lexer, LexerText(""));
    // Users are named as in the findings, in rule order; a style set on the lexer itself is listed
    // by its property name, as the next check shows.
    EXPECT_EQ(StyleUsers(lexer, lexer.Formats().Items(1)),
              (std::vector<std::string>{"Token rule 'Number'", "Token rule 'Ident'"}));
    EXPECT_EQ(StyleUsers(lexer, lexer.Formats().Items(0)),
              (std::vector<std::string>{"DefaultStyleName"}));
}

TEST(LexerCustomize, ConfirmAssignsTheCopyCancelKeepsTheLexer) {
    TSyntAnalyzer lexer;
    LoadLexerFromText(lexer, LexerText(""));
    test::Doc doc(lexer, "abc 12");
    doc.an->AnalyzeAll();
    // Each line holds start, end (exclusive), token type and rule name: "abc" is 0 to 3, type 2,
    // by Ident.
    ASSERT_EQ(test::DumpTokens(*doc.an), "0 3 2 Ident\n4 6 5 Number\n");
    // The saved text stands for the whole definition, so comparing it later catches a change in
    // any saved property.
    const std::string before = SaveLexerToText(lexer);

    // Edits of the copy do not touch the lexer or its documents; cancel drops them.
    const bool confirmed = lexer.Customize([&](TSyntAnalyzer& copy) {
        EXPECT_NE(&copy, &lexer);
        copy.TokenRules().Delete(0);
        copy.Formats().Items(1).Font().SetColor(0x0000FF);
        EXPECT_EQ(SaveLexerToText(lexer), before);
        // The open document is still the lexer's one client while the copy is being edited.
        EXPECT_EQ(lexer.Clients().size(), 1u);
        // The callback's result decides: false drops the copy, true assigns it to the lexer, and
        // Customize returns the same answer.
        return false;
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(SaveLexerToText(lexer), before);
    doc.an->AnalyzeAll();
    EXPECT_EQ(test::DumpTokens(*doc.an), "0 3 2 Ident\n4 6 5 Number\n");

    // Confirmed: the lexer takes the edited definition and its documents analyse again.
    EXPECT_TRUE(lexer.Customize([&](TSyntAnalyzer& copy) {
        copy.TokenRules().Delete(0);
        // Only the style is renamed here. Ident's StyleName is expected to read "Words"
        // afterwards, so a rule's reference has to follow the rename and survive the assignment.
        copy.Formats().Items(1).SetDisplayName("Words");
        copy.Formats().Items(1).Font().SetColor(0x0000FF);
        return true;
    }));
    EXPECT_EQ(lexer.TokenRules().Count(), 1);
    EXPECT_EQ(lexer.TokenRules().Items(0).StyleName(), "Words");
    // The style has to be the lexer's own object; a pointer left over from the copy would fail
    // here although the names agree.
    EXPECT_EQ(lexer.TokenRules().Items(0).Style(), &lexer.Formats().Items(1));
    EXPECT_EQ(lexer.Formats().Items(1).Font().Color(), TColor(0x0000FF));
    doc.an->AnalyzeAll();
    // With Number gone, "12" falls to the \w+ of Ident and changes from type 5 to type 2, which
    // shows that the document dropped its old tokens.
    EXPECT_EQ(test::DumpTokens(*doc.an), "0 3 2 Ident\n4 6 2 Ident\n");
}

} // namespace
} // namespace kalvet
