// Scanning, block rules, ranges, published sets and incremental re-analysis.
#include "support/analysis_doc.h"
#include "support/manual_scheduler.h"
#include "syntax/text_source.h"

#include <gtest/gtest.h>

namespace kalvet {
namespace {

using test::Doc;
using test::DumpRanges;
using test::DumpTokens;

struct Library : ::testing::Test {
    TSyntaxManager manager;
    void SetUp() override { manager.LoadFromText(BuiltinLexerLibrary()); }
    TSyntAnalyzer& Ini() { return manager.Lexers(11); }
    TSyntAnalyzer& Html() { return manager.Lexers(14); }
};

TTokenRule& AddToken(TSyntAnalyzer& lexer, const std::string& name, const std::string& expr,
                     int32_t type) {
    TTokenRule& r = lexer.TokenRules().Add();
    r.SetDisplayName(name);
    r.SetExpression(expr);
    r.SetTokenType(type);
    return r;
}

TEST_F(Library, IniLineGivesParameterEqualsAndInteger) {
    Doc doc(Ini(), "x=12");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 1 2 Parameter\n1 2 3 Equal sign\n2 4 5 Integer\n");
    EXPECT_TRUE(doc.an->IsFinished());
}

TEST_F(Library, IniSectionsFoldAndItemsAreCompleteRanges) {
    Doc doc(Ini(), "[a]\r\nk=v\r\n[b]\r\nz=1\r\n");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpRanges(*doc.an), "Section begin 0 3 0 [a]\n"
                                   "Item begin 1 3 1 \n"
                                   "Section begin 4 7 0 [b]\n"
                                   "Item begin 5 7 1 \n");
    EXPECT_EQ(doc.an->GetLineCollapseState(0), 0);
    EXPECT_EQ(doc.an->GetLineCollapseState(1), -1);
    EXPECT_EQ(doc.an->GetLineCollapseState(2), 0); // one ends and the next begins
    EXPECT_EQ(doc.an->GetLineCollapseState(3), -1);
    EXPECT_EQ(doc.an->GetCollapsibleRangeAt(0), doc.an->RangeHandle(0));
    EXPECT_EQ(doc.an->GetRangeAtPos(6), doc.an->RangeHandle(0));
    const auto [start, end] = doc.an->GetRangeBounds(doc.an->RangeHandle(0));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);
}

TEST_F(Library, HtmlTagRulesWorkOnlyInsideTags) {
    Doc doc(Html(), "<td width=10>10</td>");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 1 10 <\n"
                                   "1 3 2 Tag keys\n"
                                   "4 9 2 Tag property\n"
                                   "9 10 3 =\n"
                                   "10 12 5 Integer\n"
                                   "12 13 11 >\n"
                                   "13 15 9 Text\n"
                                   "15 17 10 <\n"
                                   "17 19 2 Tag keys\n"
                                   "19 20 11 >\n");
    EXPECT_EQ(DumpRanges(*doc.an), "Tag begin 0 5 0 \n"
                                   "Tag block begin 0 9 1 < td >\n"
                                   "Tag begin 7 9 2 \n");
    // A quoted value is an attribute: a complete range from the name to the value.
    Doc quoted(Html(), "<a href=\"x\">");
    quoted.an->AnalyzeAll();
    EXPECT_EQ(DumpRanges(*quoted.an), "Tag begin 0 5 0 \n"
                                      "Tag block begin 0 -1 1 < a >\n"
                                      "Tag attribute 2 4 2 \n");
}

TEST_F(Library, LevelsOfAllRangesAtOnceAreTheirParentCounts) {
    // Unclosed tags nest ever deeper; closed ones and attributes sit between them.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += i % 3 == 0 ? "<div class=\"a\">" : i % 3 == 1 ? "<p>x</p>" : "<span>";
    Doc doc(Html(), text);
    doc.an->AnalyzeAll();
    const std::vector<int32_t> levels = doc.an->RangeLevels();
    int32_t deepest = 0;
    for (int32_t i = 0; i < doc.an->RangeCount(); ++i) {
        const int32_t h = doc.an->RangeHandle(i);
        EXPECT_EQ(levels.at(size_t(h)), doc.an->RangeLevel(h)) << i;
        deepest = std::max(deepest, levels.at(size_t(h)));
    }
    EXPECT_GT(deepest, 20);
}

TEST(Scanning, UnmatchedCharactersEmptyMatchesAndBlanks) {
    TSyntAnalyzer lexer;
    AddToken(lexer, "empty", "x*", 1);
    AddToken(lexer, "word", "[a-z]+", 2);
    TSyntMemoStrings text;
    text.SetText("ab ?? cd\r\nef");
    TParserResults r(lexer, [&] { return &text; });
    int32_t P = 1;
    while (!r.NextToken(text.Text(), P)) {
    }
    EXPECT_EQ(DumpTokens(r), "0 2 2 word\n6 8 2 word\n10 12 2 word\n");

    // Without SkipSpaces blanks are stepped over one by one; with ParseEndOfLine line
    // breaks are not skipped, so a rule can take them.
    AddToken(lexer, "eol", "\\r\\n", 3);
    lexer.SetParseEndOfLine(true);
    TParserResults r2(lexer, [&] { return &text; });
    P = 1;
    while (!r2.NextToken(text.Text(), P)) {
    }
    EXPECT_EQ(DumpTokens(r2), "0 2 2 word\n6 8 2 word\n8 10 3 eol\n10 12 2 word\n");
}

TEST(Scanning, ColumnLimitsAndMatchHandler) {
    TSyntAnalyzer lexer;
    TTokenRule& first = AddToken(lexer, "first", "[a-z]+", 1);
    first.SetColumnTo(1);
    AddToken(lexer, "word", "[a-z]+", 2);
    TTokenRule& digits = AddToken(lexer, "digits", "\\d+", 3);
    digits.SetOnMatchToken([](TTokenRule&, TParserResults&, int32_t& L, int32_t, std::string_view) {
        if (L > 1) L = 1;
    });
    TSyntMemoStrings text;
    text.SetText("ab cd\r\nef 123");
    TClientSyntAnalyzer r(
        lexer, [&] { return &text; }, nullptr, nullptr);
    r.AnalyzeAll();
    EXPECT_EQ(DumpTokens(r), "0 2 1 first\n3 5 2 word\n7 9 1 first\n10 11 3 digits\n"
                             "11 12 3 digits\n12 13 3 digits\n");
}

// A lexer whose "{" ... "}" regions are handed to an inner lexer of numbers.
struct Regions : ::testing::Test {
    TSyntAnalyzer outer, inner;
    TSubAnalyzerRule* rule = nullptr;
    void SetUp() override {
        AddToken(outer, "brace", "\\{\\d*", 1);
        AddToken(outer, "word", "[a-z}]+", 1);
        AddToken(inner, "num", "\\d+", 2);
        rule = &outer.SubAnalyzers().Add();
        rule->SetStartExpression("\\{");
        rule->SetEndExpression("\\}");
        rule->SetSyntAnalyzer(&inner);
    }
};

TEST_F(Regions, TokensInsideUseTheInnerLexerAndAreCutAtTheContent) {
    Doc doc(outer, "x{12}cd");
    doc.an->AnalyzeAll();
    // "{12" would run into the region: it ends where the content begins.
    EXPECT_EQ(DumpTokens(*doc.an), "0 1 1 word\n1 2 1 brace\n2 4 2 num\n4 7 1 word\n");
    ASSERT_EQ(doc.an->SubLexerRanges().size(), 1u);
    const TSubLexerRange& r = doc.an->SubLexerRanges()[0];
    EXPECT_EQ(r.CondStartPos, 1);
    EXPECT_EQ(r.StartPos, 2);
    EXPECT_EQ(r.EndPos, 4);
    EXPECT_EQ(r.CondEndPos, 5);
}

TEST_F(Regions, EmptyRegionFromTextBeginAndToTextEnd) {
    {
        Doc doc(outer, "x{}y");
        doc.an->AnalyzeAll();
        const TSubLexerRange& r = doc.an->SubLexerRanges().at(0);
        EXPECT_EQ(r.StartPos, 2);
        EXPECT_EQ(r.EndPos, 2); // closes at once, empty content
    }
    rule->SetStartExpression("");
    rule->SetFromTextBegin(true);
    rule->SetToTextEnd(true);
    Doc doc(outer, "12 34");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 2 2 num\n3 5 2 num\n");
    const TSubLexerRange& r = doc.an->SubLexerRanges().at(0);
    EXPECT_EQ(r.StartPos, 0);
    EXPECT_EQ(r.EndPos, 5);
}

TEST_F(Regions, EditsRemoveOrReopenRegions) {
    Doc doc(outer, "x{12}cd{34}");
    doc.an->AnalyzeAll();
    ASSERT_EQ(doc.an->SubLexerRanges().size(), 2u);
    doc.lines.DeleteAt(7, 1); // the second region's start
    EXPECT_EQ(doc.an->SubLexerRanges().size(), 1u);
    doc.lines.DeleteAt(4, 1); // the first region's end marker
    EXPECT_EQ(doc.an->SubLexerRanges().at(0).EndPos, -1);
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 1 1 word\n1 2 1 brace\n2 4 2 num\n6 8 2 num\n8 9 1 word\n");
}

// Block rules on a small lexer of words: "begin"/"end" ranges, keywords, separators.
struct Blocks : ::testing::Test {
    TSyntAnalyzer lexer;
    TTagBlockCondition *begin = nullptr, *end = nullptr;
    void SetUp() override {
        AddToken(lexer, "word", "\\w+", 2);
        AddToken(lexer, "sym", "[^\\w\\s]", 3);
        begin = &lexer.BlockRules().Add();
        begin->SetDisplayName("begin");
        end = &lexer.BlockRules().Add();
        end->SetDisplayName("end");
        end->SetBlockType(TTagBlockType::btRangeEnd);
        begin->SetBlockEnd("end");
        begin->ConditionList().Add().SetTagListText("begin");
        end->ConditionList().Add().SetTagListText("end");
    }
    // A rule that gives the newest token another type, with one condition to fill in.
    TSingleTagCondition& Detect(const char* name, int32_t newType) {
        TTagBlockCondition& r = lexer.BlockRules().Add();
        r.SetDisplayName(name);
        r.SetBlockType(TTagBlockType::btTagDetect);
        r.SetTokenType(newType);
        return r.ConditionList().Add();
    }
};

TEST_F(Blocks, RangesNestAndCloseInnermostFirst) {
    Doc doc(lexer, "begin a begin b end end");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpRanges(*doc.an), "begin 0 5 0 \nbegin 2 4 1 \n");
    EXPECT_TRUE(doc.an->OpenRanges().empty());
    begin->SetCollapseFmt("%s0 %e0 %s-1 %ps0 %x1 %s");
    doc.an->AnalyzeAll();
    // The outer range has no parent: its placeholder stays.
    EXPECT_EQ(doc.an->GetCollapsedText(doc.an->RangeHandle(0)), "begin end a %ps0 %x1 %s");
    EXPECT_EQ(doc.an->GetCollapsedText(doc.an->RangeHandle(1)), "begin end b begin %x1 %s");
    begin->SetCollapseFmt("%s-");
    doc.an->AnalyzeAll();
    EXPECT_EQ(doc.an->GetCollapsedText(doc.an->RangeHandle(0)), "");
    // Counts of any length name no token; none of them may escape as an error.
    begin->SetCollapseFmt(
        "[%s99999999999999999999][%e-99999999999999999999][%s+0000000000000000000001]");
    doc.an->AnalyzeAll();
    EXPECT_EQ(doc.an->GetCollapsedText(doc.an->RangeHandle(1)), "[][][a]");
}

TEST_F(Blocks, OpenRangeLosesEndPlaceholders) {
    begin->SetCollapseFmt("[%e0]");
    Doc doc(lexer, "begin x");
    doc.an->AnalyzeAll();
    EXPECT_EQ(doc.an->GetCollapsedText(doc.an->RangeHandle(0)), "[]");
    EXPECT_EQ(doc.an->OpenRanges().size(), 1u);
}

TEST_F(Blocks, SameIdentPassesOverOtherNames) {
    // "<a <b /a" closes the outer a; b stays open.
    lexer.TokenRules().Clear();
    AddToken(lexer, "open", "<", 3);
    AddToken(lexer, "close", "/", 3);
    AddToken(lexer, "gt", ">", 3);
    AddToken(lexer, "word", "\\w+", 2);
    begin->ConditionList().Clear();
    begin->ConditionList().Add().SetTokenTypes(4);
    begin->ConditionList().Add().SetTagListText("<");
    begin->SetBlockOffset(1);
    end->ConditionList().Clear();
    end->ConditionList().Add().SetTokenTypes(4);
    end->ConditionList().Add().SetTagListText("/");
    end->SetSameIdent(true);
    end->SetBlockOffset(-1);
    Doc doc(lexer, "<a <b /A >");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpRanges(*doc.an), "begin 0 6 0 \nbegin 2 -1 1 \n");
}

TEST_F(Blocks, CancelNextRulesAndIgnoredEnds) {
    TTagBlockCondition& kw = lexer.BlockRules().Add();
    kw.SetDisplayName("kw");
    kw.SetBlockType(TTagBlockType::btTagDetect);
    kw.ConditionList().Add().SetTagListText("begin end");
    kw.SetTokenType(7);
    // An end that closes nothing does not stop the pass, even with CancelNextRules.
    end->SetCancelNextRules(true);
    Doc doc(lexer, "end begin");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 3 7 kw\n4 9 7 kw\n");
    // A rule whose identifying index lies before the first token changes nothing but
    // still cancels the rules after it.
    begin->SetIdentIndex(5);
    begin->SetCancelNextRules(true);
    Doc doc2(lexer, "begin");
    doc2.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc2.an), "0 5 2 word\n");
    EXPECT_EQ(doc2.an->RangeCount(), 0);
}

TEST_F(Blocks, SkipConditionsMaskAndGrammarHook) {
    TTagBlockCondition& rule = lexer.BlockRules().Add();
    rule.SetDisplayName("call");
    rule.SetBlockType(TTagBlockType::btTagDetect);
    rule.SetIdentIndex(0);
    rule.SetRefToCondEnd(true);
    rule.ConditionList().Add().SetTagListText("(");
    TSingleTagCondition& skip = rule.ConditionList().Add();
    skip.SetCondType(TTagConditionType::tcSkip);
    skip.SetTokenTypes(1u << 3); // symbols may stand between
    TSingleTagCondition& mask = rule.ConditionList().Add();
    mask.SetCondType(TTagConditionType::tcMask);
    mask.SetTagListText("f\\w*");
    Doc doc(lexer, "foo * * ( bar (");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an),
              "0 3 2 call\n4 5 3 sym\n6 7 3 sym\n8 9 3 sym\n10 13 2 word\n14 15 3 sym\n");

    // The "(" that made foo a call goes: a cut-back behind foo leaves it a plain word, as a
    // fresh analysis of the text gives, and a new "(" marks it again.
    doc.lines.DeleteAt(8, 1);
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 3 2 word\n4 5 3 sym\n6 7 3 sym\n9 12 2 word\n13 14 3 sym\n");
    doc.lines.InsertAt(7, "(");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an),
              "0 3 2 call\n4 5 3 sym\n6 7 3 sym\n7 8 3 sym\n10 13 2 word\n14 15 3 sym\n");
    doc.lines.SetText("foo * * ( bar (");
    doc.an->AnalyzeAll();

    struct Grammar : IGrammarRule {
        int32_t MatchOldestIndex(const TParserResults& r, std::string_view) const override {
            return r.TokenTextAt(r.TokenCount() - 1) == "bar" ? r.TokenCount() - 1 : -1;
        }
    } grammar;
    rule.SetGrammaRule(&grammar);
    doc.an->Clear();
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an),
              "0 3 2 word\n4 5 3 sym\n6 7 3 sym\n8 9 3 sym\n10 13 2 call\n14 15 3 sym\n");
}

// Rules that ask for a token type are tried only for tokens of that type: a mark that gives
// the newest token another type lets the later rules of that type see it, and a handler set
// after an analysis takes part in the next one.
TEST_F(Blocks, RulesByTokenTypeFollowMarksAndHandlers) {
    TSingleTagCondition& x = Detect("x", 5);
    x.SetTokenTypes(1u << 2);
    x.SetTagListText("x");
    Detect("five", 6).SetTokenTypes(1u << 5);
    Detect("never", 7).SetTokenTypes(1u << 9);
    TTagBlockCondition& never = lexer.BlockRules().Items(lexer.BlockRules().Count() - 1);
    Doc doc(lexer, "x y");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 1 6 five\n2 3 2 word\n");
    never.SetOnBlockCheck([](TTagBlockCondition&, TParserResults& r, bool& matched, int32_t& index,
                             std::string_view) {
        matched = r.TokenTextAt(r.TokenCount() - 1) == "y";
        index = r.TokenCount() - 1;
    });
    doc.an->Clear();
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 1 6 five\n2 3 7 never\n");
}

// Rules that ask for words are tried only at tokens that are one of their words: by the
// case each condition asks for, and with the words of the last change of a list.
TEST_F(Blocks, RulesByWordFollowCaseAndChangedLists) {
    Detect("exact", 5).SetTagListText("Begin Do");
    TSingleTagCondition& anyCase = Detect("anyCase", 6);
    anyCase.SetTagListText("do While");
    anyCase.SetIgnoreCase(true);
    Doc doc(lexer, "Begin BEGIN Beginx DO do WHILE whil");
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 5 5 exact\n6 11 2 word\n12 18 2 word\n19 21 6 anyCase\n"
                                   "22 24 6 anyCase\n25 30 6 anyCase\n31 35 2 word\n");
    anyCase.SetTagListText("whil beginx");
    doc.an->Clear();
    doc.an->AnalyzeAll();
    EXPECT_EQ(DumpTokens(*doc.an), "0 5 5 exact\n6 11 2 word\n12 18 6 anyCase\n19 21 2 word\n"
                                   "22 24 2 word\n25 30 2 word\n31 35 6 anyCase\n");
}

TEST_F(Blocks, PublishedSetsAndCaretHighlight) {
    TSyntaxFormat& bound = lexer.Formats().Add();
    bound.SetDisplayName("bound");
    bound.SetBgColor(clYellow);
    begin->SetStyleName("bound");
    begin->SetDynHighlight(TDynamicHighlight::dhBound);
    begin->SetHighlightPos(THighlightPos::cpBoundTag);
    begin->SetDrawStaple(true);
    TTagBlockCondition& sep = lexer.BlockRules().Add();
    sep.SetDisplayName("sep");
    sep.SetBlockType(TTagBlockType::btLineBreak);
    sep.ConditionList().Add().SetTagListText("proc");
    sep.SetStyleName("bound");
    Doc doc(lexer, "proc\r\nbegin\r\n x\r\nend\r\n");
    doc.an->AnalyzeAll();
    EXPECT_EQ(test::DumpSet(doc.an->Staples()), "0:6-20 ");
    EXPECT_EQ(test::DumpSet(doc.an->CollapsibleRanges()), "0:6-20 ");
    EXPECT_EQ(test::DumpSet(doc.an->StyledRanges()), "0:6-11 0:17-20 ");
    EXPECT_EQ(doc.an->GetLineBreakColor(0), clYellow);
    EXPECT_EQ(doc.an->GetLineBreakColor(1), clNone);

    std::vector<TStyleEntry> styles;
    EXPECT_EQ(doc.an->GetRangeStyles(7, styles, true), 11);
    EXPECT_TRUE(styles.empty()); // dynamic, and the caret is elsewhere
    EXPECT_TRUE(doc.an->SetCaretPos(19, false));
    EXPECT_FALSE(doc.an->SetCaretPos(18, false));
    doc.an->GetRangeStyles(7, styles, true);
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].Dynamic, 1);
    styles.clear();
    doc.an->GetRangeStyles(7, styles, false);
    EXPECT_TRUE(styles.empty());
}

TEST_F(Library, EditsUseOldTokensUntilScanningCatchesUp) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "key" + std::to_string(i) + "=value\r\n";
    Doc doc(Ini(), text);
    doc.an->AnalyzeAll();
    const int32_t before = doc.an->TokenCount();
    doc.lines.InsertAt(100, "x");
    EXPECT_LT(doc.an->TokenCount(), before);
    EXPECT_EQ(doc.an->TokenList().Items(doc.an->TokenCount() - 1).EndPos <= 99, true);
    const int32_t oldCount = doc.an->OldTokens().Count();
    EXPECT_GT(oldCount, 0);
    // A second edit keeps the old tokens; the fixer maps through both.
    doc.lines.InsertAt(5, "yy");
    EXPECT_EQ(doc.an->OldTokens().Count(), oldCount);
    std::vector<TStyleEntry> styles;
    const int32_t far = doc.lines.LineStart(30);
    const int32_t next = doc.an->GetTokenStyles(far, styles);
    EXPECT_EQ(next, far + 5); // "key30" answered from the old tokens, shifted by 3
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].StartPos, far);
    EXPECT_EQ(doc.an->ChangeFixer().OldToCur(0), 0);

    doc.an->AnalyzeAll();
    Doc fresh(Ini(), doc.lines.Text());
    fresh.an->AnalyzeAll();
    EXPECT_EQ(test::DumpAll(*doc.an), test::DumpAll(*fresh.an));
}

TEST_F(Blocks, CutBackReopensAndDeletesRanges) {
    Doc doc(lexer, "begin a end begin b end");
    doc.an->AnalyzeAll();
    doc.lines.DeleteAt(20, 3); // the second end: its range opens again
    EXPECT_EQ(DumpRanges(*doc.an), "begin 0 2 0 \nbegin 3 -1 0 \n");
    doc.lines.DeleteAt(12, 8); // the second begin: its range disappears
    EXPECT_EQ(DumpRanges(*doc.an), "begin 0 2 0 \n");
}

TEST(ChangeFixer, MapsBetweenOldAndCurrentOffsets) {
    TChangeFixer f;
    f.Add(10, 5); // inserted 10..15
    f.Add(2, -3); // deleted 2..5
    EXPECT_EQ(f.CurToOld(1), 1);
    EXPECT_EQ(f.CurToOld(2), 2);
    EXPECT_EQ(f.CurToOld(8), 10); // 8 -> 11 -> inside the insertion -> 10
    EXPECT_EQ(f.CurToOld(20), 18);
    EXPECT_EQ(f.OldToCur(3), 2); // inside deleted text
    EXPECT_EQ(f.OldToCur(20), 22);
    EXPECT_EQ(f.UpperChangePos(), 12);
}

TEST_F(Library, IdleAnalysisRunsInSlicesAndSurvivesDestruction) {
    test::ManualScheduler scheduler;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "[s" + std::to_string(i) + "]\r\na=1\r\n";
    struct Owner : IMemoAnalysisClient {
        int finished = 0, restarted = 0;
        void AnalysisRestarted() override { ++restarted; }
        void AnalysisFinished() override { ++finished; }
    } owner;
    TSyntMemoStrings lines;
    lines.SetText(text);
    TClientSyntAnalyzer an(
        Ini(), [&] { return &lines; }, &owner, &scheduler);
    an.MaxSliceTokens = 50;
    scheduler.Advance(99);
    EXPECT_EQ(an.TokenCount(), 0); // the first slice comes after 100 ms
    ASSERT_TRUE(scheduler.RunUntilIdle());
    EXPECT_EQ(scheduler.Fired, 17); // 800 tokens in slices of 50, then the end
    EXPECT_TRUE(an.IsFinished());
    EXPECT_EQ(owner.finished, 1);
    EXPECT_EQ(an.RangeCount(), 400);

    Ini().Formats().Items(0).SetBgColor(clRed); // a definition change restarts clients
    EXPECT_GE(owner.restarted, 1);
    EXPECT_EQ(an.TokenCount(), 0);

    auto doomed = std::make_unique<TClientSyntAnalyzer>(
        Ini(), [&] { return &lines; }, nullptr, &scheduler);
    doomed->MaxSliceTokens = 10;
    scheduler.Advance(100);
    doomed.reset(); // its timers go with it
    EXPECT_TRUE(scheduler.RunUntilIdle());
    EXPECT_TRUE(an.IsFinished());
}

} // namespace
} // namespace kalvet

namespace kalvet {
namespace {

struct Editor : IMemoTextClient, IMemoAnalysisClient {
    std::vector<std::string> events;
    void TextChanged(TSyntMemoStrings&, int32_t pos, int32_t count, int32_t) override {
        events.push_back("text " + std::to_string(pos) + " " + std::to_string(count));
    }
    void AnalysisRestarted() override { events.push_back("restarted"); }
    void AnalysisFinished() override { events.push_back("finished"); }
};

TEST(IdleAnalysis, AFailingSliceIsReportedAndWaitsForTheNextChange) {
    test::ManualScheduler scheduler;
    TSyntAnalyzer lexer;
    TTokenRule& rule = lexer.TokenRules().Add();
    rule.SetExpression("\\w+");
    bool fail = true;
    rule.SetOnMatchToken([&](TTokenRule&, TParserResults&, int32_t&, int32_t, std::string_view) {
        if (fail) throw std::runtime_error("broken handler");
    });
    test::Doc doc(lexer, "one two", &scheduler);
    std::vector<std::string> shown;
    doc.an->OnIdleError = [&](const std::string& caption, const std::string& text) {
        shown.push_back(caption + ": " + text);
    };
    EXPECT_TRUE(scheduler.RunUntilIdle());
    EXPECT_EQ(shown, std::vector<std::string>{"Error: Error while idle"});
    EXPECT_FALSE(doc.an->IsFinished());
    fail = false;
    doc.lines.InsertAt(0, "x");
    EXPECT_TRUE(scheduler.RunUntilIdle());
    EXPECT_TRUE(doc.an->IsFinished());
    EXPECT_EQ(doc.an->TokenCount(), 2);
}

TEST(TextSource, SharesTextAndAnalysisAmongEditors) {
    test::ManualScheduler scheduler;
    auto lexer = std::make_unique<TSyntAnalyzer>();
    TTokenRule& rule = lexer->TokenRules().Add();
    rule.SetExpression("\\w+");
    TSyntTextSource source(&scheduler);
    Editor a, b;
    source.Attach(&a, &a);
    source.Attach(&b, nullptr);
    source.Lines().SetText("one two");
    source.SetSyntaxAnalyzer(lexer.get());
    ASSERT_NE(source.Analysis(), nullptr);
    EXPECT_TRUE(scheduler.RunUntilIdle());
    EXPECT_EQ(source.Analysis()->TokenCount(), 2);
    source.Lines().InsertAt(3, " three");
    // Cut back (the token before the change goes too) before the editors hear of it.
    EXPECT_EQ(source.Analysis()->TokenCount(), 0);
    EXPECT_EQ(a.events,
              (std::vector<std::string>{"text -1 0", "text -1 0", "finished", "text 3 6"}));
    EXPECT_EQ(b.events.size(), 3u);

    source.Detach(&b, nullptr);
    lexer.reset(); // the analysis goes with its lexer
    EXPECT_EQ(source.Analysis(), nullptr);
    EXPECT_EQ(a.events.back(), "text -1 0");
    EXPECT_EQ(b.events.size(), 3u);
    EXPECT_TRUE(scheduler.RunUntilIdle());
}

} // namespace
} // namespace kalvet
