// Lexer definition model: naming, references by name, change propagation, copying,
// tag lists, border drawing.
#include "platform/recording_canvas.h"
#include "syntax/lexer_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalvet {
namespace {

// Each notification has its own counter, so a test can tell a repeated call from a single one.
// Assigning {} sets the counters back to zero without touching the registration, which the lexer
// holds, so a client can be reused in the middle of a test.
struct CountingClient : ISyntClient {
    int resets = 0, repaints = 0, gone = 0;
    void ResetAnalysis() override { ++resets; }
    void FormatsChanged() override { ++repaints; }
    void LexerDestroyed() override { ++gone; }
};

TEST(LexerModel, NewLexerAndItemNames) {
    TSyntAnalyzer lexer;
    // A new lexer already holds one style, so the first style a test adds gets index 1, not 0.
    ASSERT_EQ(lexer.Formats().Count(), 1);
    EXPECT_EQ(lexer.MarkedBlockStyle(), "Marked block");
    EXPECT_EQ(lexer.Formats().Items(0).FormatType(), TFormatType::ftColor);
    EXPECT_EQ(lexer.Formats().Items(0).BgColor(), clHighlight);
    EXPECT_EQ(lexer.TokenTypeNames(), DefaultTokenTypeNames());
    EXPECT_TRUE(lexer.SkipSpaces());

    auto& rules = lexer.TokenRules();
    rules.Add();
    rules.Add();
    rules.Add();
    EXPECT_EQ(rules.Items(2).DisplayName(), "Token rule 3");
    // This leaves "Token rule 1" and "Token rule 3". A name built from the count plus one would be
    // "Token rule 3" again, so the next Add has to take the free number 2.
    rules.Delete(1);
    EXPECT_EQ(rules.Add().DisplayName(), "Token rule 2");
    EXPECT_EQ(lexer.BlockRules().Add().DisplayName(), "Tag block rule 1");
    EXPECT_EQ(lexer.SubAnalyzers().Add().DisplayName(), "Sub lexer rule 1");
    // Numbering goes by the names in use, not by the item count: "Marked block" is already in the
    // list, yet the first added style is number 1.
    EXPECT_EQ(lexer.Formats().Add().DisplayName(), "Style 1");

    rules.Items(0).SetDisplayName("Token rule 3"); // taken: ignored
    EXPECT_EQ(rules.Items(0).DisplayName(), "Token rule 1");
    // A taken name gets a number appended to its whole text, so "Style 1" becomes "Style 11" and
    // not "Style 2". A free name comes back unchanged.
    EXPECT_EQ(lexer.Formats().UniqueItemName("Style 1"), "Style 11");
    EXPECT_EQ(lexer.Formats().UniqueItemName("Free"), "Free");
}

TEST(LexerModel, ReferencesFollowRenamesAndDropOnDelete) {
    TSyntAnalyzer lexer;
    TSyntaxFormat& keyword = lexer.Formats().Add();
    keyword.SetDisplayName("Keyword");
    TTokenRule& token = lexer.TokenRules().Add();
    TTagBlockCondition& begin = lexer.BlockRules().Add();
    // begin is still used after this second Add, so the list must not move its items when it
    // grows.
    TTagBlockCondition& end = lexer.BlockRules().Add();
    TSubAnalyzerRule& sub = lexer.SubAnalyzers().Add();
    begin.SetDisplayName("Begin");
    end.SetDisplayName("End");
    token.SetStyleName("Keyword");
    token.SetBlockName("Begin");
    begin.SetBlockEnd("End");
    sub.SetBlockName("End");
    lexer.SetSearchMatchStyle("Keyword");
    // Setting the name a reference already has must leave it resolved, not drop it.
    token.SetStyleName("Keyword");
    EXPECT_EQ(token.Style(), &keyword);
    EXPECT_EQ(token.BlockName(), "Begin");

    keyword.SetDisplayName("Reserved");
    EXPECT_EQ(token.StyleName(), "Reserved");
    EXPECT_EQ(lexer.SearchMatchStyle(), "Reserved");
    // An unknown name clears the reference instead of keeping the previous target. The link to
    // "Begin" is then restored, so the last check can show that deleting "End" leaves it alone.
    token.SetBlockName("No such rule");
    EXPECT_EQ(token.Block(), nullptr);
    token.SetBlockName("Begin");

    // keyword dangles from here on. Its index is read before the deletion, and both the token rule
    // and the lexer's own style reference must let go of it.
    lexer.Formats().Delete(keyword.Index());
    EXPECT_EQ(token.StyleName(), "");
    EXPECT_EQ(lexer.SearchMatchStyle(), "");
    lexer.BlockRules().Delete(1); // "End"
    EXPECT_EQ(begin.BlockEnd(), "");
    EXPECT_EQ(sub.BlockName(), "");
    EXPECT_EQ(token.BlockName(), "Begin");
}

TEST(LexerModel, ChangesReachClientsAndMastersOnceEvenInCycles) {
    CountingClient ca, cb; // outlive the lexers that hold them
    TSyntAnalyzer a, b;
    a.AddClient(ca);
    b.AddClient(cb);
    // a names b and b names a: each is the other's master.
    a.SubAnalyzers().Add().SetSyntAnalyzer(&b);
    b.SubAnalyzers().Add().SetSyntAnalyzer(&a);
    ASSERT_EQ(b.MasterLexers(), std::vector<TSyntAnalyzer*>{&a});
    // Linking the lexers may already have notified the clients, so counting starts again here.
    ca = {};
    cb = {};
    // The reset goes from b to its master a, and a's master is b again. Exactly one reset per
    // client shows that the walk stops when it comes back to a lexer it has visited.
    b.ResetClients();
    EXPECT_EQ(cb.resets, 1);
    EXPECT_EQ(ca.resets, 1);
    EXPECT_EQ(ca.repaints, 1);

    ca = {};
    int changes = 0;
    a.OnChange = [&] { ++changes; };
    a.TokenRules().Add().SetExpression("\\d+");
    // Add and SetExpression may each notify, so the checks ask for at least one call rather than
    // an exact number.
    EXPECT_GE(ca.resets, 1);
    EXPECT_GE(changes, 1);
    ca = {};
    a.Gramma().SetGramma("Root = x;"); // the grammar restarts no analysis
    EXPECT_EQ(ca.resets, 0);

    // Forgetting b removes a from b's masters only when no other rule names b.
    a.SubAnalyzers().Add().SetSyntAnalyzer(&b);
    a.SubAnalyzers().Items(0).SetSyntAnalyzer(nullptr);
    // Two rules of a named b until now, yet a is listed once. Clearing the first rule must keep a
    // listed because the second still needs it.
    EXPECT_EQ(b.MasterLexers().size(), 1u);
    a.SubAnalyzers().Items(1).SetSyntAnalyzer(nullptr);
    EXPECT_TRUE(b.MasterLexers().empty());
}

TEST(LexerModel, DestroyedLexerIsForgottenByRulesAndClients) {
    TSyntAnalyzer master;
    TSubAnalyzerRule& rule = master.SubAnalyzers().Add();
    CountingClient client;
    {
        // The inner scope ends this lexer while both the rule that names it and its client are
        // alive, so its destructor has to inform both. A rule left unchanged would hold a dangling
        // pointer.
        TSyntAnalyzer inner;
        inner.AddClient(client);
        rule.SetSyntAnalyzer(&inner);
        EXPECT_EQ(inner.MasterLexers().size(), 1u);
    }
    EXPECT_EQ(client.gone, 1);
    EXPECT_EQ(rule.SyntAnalyzer(), nullptr);
    auto inner = std::make_unique<TSyntAnalyzer>();
    inner->SubAnalyzers().Add().SetSyntAnalyzer(&master);
    inner.reset(); // its rule leaves master's list of masters
    EXPECT_TRUE(master.MasterLexers().empty());
}

TEST(LexerModel, AssignCopiesTheWholeDefinitionWithOwnReferences) {
    TSyntAnalyzer source;
    source.SetLexerName("Src");
    source.SetExtentions("a b");
    source.SetSkipSpaces(false);
    TSyntaxFormat& kw = source.Formats().Add();
    kw.SetDisplayName("Keyword");
    kw.Font().SetStyle(fsBold);
    kw.SetBorderTypes(2, TBorderLineType::blWavyLine);
    source.SetDefaultStyleName("Keyword");
    TTagBlockCondition& open = source.BlockRules().Add();
    TTagBlockCondition& close = source.BlockRules().Add();
    open.SetBlockEnd(close.DisplayName()); // forward reference
    // The two rules refer to each other, so no copying order has every target ready in time.
    // Assign has to create the items before it resolves the names among them.
    close.SetBlockName(open.DisplayName());
    open.ConditionList().Add().SetTagListText("begin case");
    TTokenRule& t = source.TokenRules().Add();
    t.SetExpression("[a-z]+");
    t.SetOnMatchToken([](TTokenRule&, TParserResults&, int32_t& length, int32_t, std::string_view) {
        length = 1;
    });
    t.SetStyleName("Keyword");
    source.CodeTemplates().Add().Name = "for";
    source.Gramma().SetGramma("G");

    CountingClient client;
    TSyntAnalyzer copy;
    copy.AddClient(client);
    copy.Assign(source);
    // Many parts are copied, but the client hears of one reset, so the changes made during Assign
    // are gathered into a single notification.
    EXPECT_EQ(client.resets, 1);
    EXPECT_EQ(copy.LexerName(), "Src");
    EXPECT_FALSE(copy.SkipSpaces());
    // The copy had its own "Marked block" before Assign. Two styles, not three, show that the
    // lists are replaced rather than extended.
    ASSERT_EQ(copy.Formats().Count(), 2);
    EXPECT_EQ(copy.Formats().Items(1).Font().Style(), fsBold);
    EXPECT_EQ(copy.Formats().Items(1).BorderTypes(2), TBorderLineType::blWavyLine);
    // Comparing addresses with the copy's own items catches a reference that still points into
    // source, which comparing names would miss.
    EXPECT_EQ(copy.DefaultStyle(), &copy.Formats().Items(1));
    EXPECT_EQ(copy.TokenRules().Items(0).Style(), &copy.Formats().Items(1));
    EXPECT_EQ(copy.BlockRules().Items(0).BlockEndRule(), &copy.BlockRules().Items(1));
    EXPECT_EQ(copy.BlockRules().Items(1).Block(), &copy.BlockRules().Items(0));
    EXPECT_EQ(copy.BlockRules().Items(0).ConditionList().Items(0).TagList(),
              (std::vector<std::string>{"begin", "case"}));
    EXPECT_EQ(copy.CodeTemplates().Items(0).Name, "for");
    EXPECT_TRUE(bool(copy.TokenRules().Items(0).OnMatchToken()));
    EXPECT_EQ(copy.Gramma().Gramma(), "G");
}

TEST(LexerModel, BlockTypeResetsOffsetAndEnd) {
    TSyntAnalyzer lexer;
    TTagBlockCondition& r = lexer.BlockRules().Add();
    lexer.BlockRules().Add().SetDisplayName("E");
    r.SetBlockOffset(2);
    r.SetBlockEnd("E");
    // This type keeps the offset of 2, while btLineBreak below clears both the offset and the
    // block end.
    r.SetBlockType(TTagBlockType::btRangeEnd);
    EXPECT_EQ(r.BlockOffset(), 2);
    r.SetBlockType(TTagBlockType::btLineBreak);
    EXPECT_EQ(r.BlockOffset(), 0);
    EXPECT_EQ(r.BlockEnd(), "");
}

TEST(LexerModel, TagListsSplitSortAndCompare) {
    TSingleTagCondition c;
    // Spaces, line breaks and control characters all separate tags, and a run of them gives no
    // empty tag. The escape \x01 ends before the x because x is not a hex digit; a letter from a
    // to f there would be swallowed. Capitals sort first, as their character codes are lower.
    c.SetTagListText("begin  end\r\nBEGIN\x01x");
    EXPECT_EQ(c.TagList(), (std::vector<std::string>{"BEGIN", "begin", "end", "x"}));
    EXPECT_FALSE(c.ContainsTag("Begin"));
    EXPECT_TRUE(c.ContainsTag("begin"));
    c.SetIgnoreCase(true);
    EXPECT_TRUE(c.ContainsTag("Begin"));
    EXPECT_TRUE(c.ContainsTag("END"));
    EXPECT_FALSE(c.ContainsTag("ends"));
    // Case is still ignored here, so "A" counts as a duplicate of "a" and the second "b" is
    // dropped: four entries become two.
    c.SetTagList({"b", "a", "b", "A"}); // entries from a file, one by one
    EXPECT_EQ(c.TagList(), (std::vector<std::string>{"a", "b"}));
}

TEST(LexerModel, BorderLines) {
    // The last entry has bit 0x80 set on top of 6, and a width of 2 is still found for it.
    const std::pair<TBorderLineType, int> widths[] = {
        {TBorderLineType::blNone, 0},     {TBorderLineType::blSolid, 1},
        {TBorderLineType::blDot, 1},      {TBorderLineType::blSolid2, 2},
        {TBorderLineType::blWavyLine, 2}, {TBorderLineType::blSolid3, 3},
        {TBorderLineType::blDouble, 3},   {static_cast<TBorderLineType>(0x80 | 6), 2}};
    for (auto [type, width] : widths) EXPECT_EQ(BorderLineWidth(type), width) << int(type);

    // calls is the exact drawing sequence. A double line at y = 5 becomes strokes at 4 and 6, one
    // pixel to each side. A horizontal wave advances by 2 and alternates between y = 10 and y = 8.
    // The vertical wave ending at y = 5 stops at 4, since the next step would reach 6. A slanted
    // wave is drawn as one straight line, and blNone does not even set a pen.
    struct Case {
        TBorderLineType type;
        int x1, y1, x2, y2;
        std::vector<std::string> calls;
    } cases[] = {
        {TBorderLineType::blNone, 0, 0, 9, 0, {}},
        {TBorderLineType::blDash, 0, 5, 9, 5, {"pen clRed 1 1", "move 0,5", "line 9,5"}},
        {TBorderLineType::blSolid3, 0, 5, 9, 5, {"pen clRed 3 0", "move 0,5", "line 9,5"}},
        {TBorderLineType::blDouble,
         0,
         5,
         9,
         5,
         {"pen clRed 1 0", "move 0,4", "line 9,4", "move 0,6", "line 9,6"}},
        {TBorderLineType::blDouble,
         3,
         0,
         3,
         9,
         {"pen clRed 1 0", "move 2,0", "line 2,9", "move 4,0", "line 4,9"}},
        {TBorderLineType::blWavyLine,
         0,
         10,
         6,
         10,
         {"pen clRed 1 0", "move 0,10", "line 2,8", "line 4,10", "line 6,8"}},
        {TBorderLineType::blWavyLine,
         5,
         0,
         5,
         5,
         {"pen clRed 1 0", "move 5,0", "line 6,2", "line 4,4"}},
        {TBorderLineType::blWavyLine, 0, 0, 4, 4, {"pen clRed 1 0", "move 0,0", "line 4,4"}},
    };
    for (const Case& c : cases) {
        TRecordingCanvas canvas;
        DrawBorderLine(canvas, c.type, clRed, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(canvas.Ops(), c.calls) << int(c.type) << " " << c.x1 << "," << c.y1;
    }
}

TEST(LexerModel, TokenRuleValidity) {
    TSyntAnalyzer lexer;
    TTokenRule& r = lexer.TokenRules().Add();
    EXPECT_TRUE(r.IsInvalid());
    r.SetExpression("[a-");
    EXPECT_TRUE(r.IsInvalid());
    // Spaces, the line break and the text after # are not part of the pattern, so this is the same
    // as "ab".
    r.SetExpression("a # comment\n b");
    EXPECT_FALSE(r.IsInvalid());
    // Positions count from 1: matching starts at the "a" and takes both characters. Counted from
    // zero, position 1 would be the "b" and nothing would match.
    EXPECT_EQ(r.RegExpr().MatchLength("ab", 1), 2);
}

} // namespace
} // namespace kalvet
