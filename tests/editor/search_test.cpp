// The search engine on an editor: replacing everything at once (one pass, one undo group)
// gives the text that replacing one occurrence after another gives, and undoes exactly; search
// marks are found by position.
#include "editor/model/memo_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace kalvet;

struct ReplaceRun {
    std::string text;
    bool result = false;
    int32_t caret = 0;
};

// Replaces everything over the whole text; with ask, every question is answered Yes, so each
// occurrence is replaced in the editor on its own.
ReplaceRun ReplaceAll(const std::string& text, const std::string& find, const std::string& with,
                      TSearchOptions flags, bool ask) {
    TSyntaxMemo memo;
    memo.Lines().SetText(text);
    TMemoSearchTarget target(memo);
    TSyntReplaceDialog dialog;
    dialog.SetControl(&target);
    dialog.FindText = find;
    dialog.ReplaceText = with;
    dialog.Flags = flags | (ask ? SearchOptionBit(ftPromtOnReplace) : 0);
    dialog.OnPrompt = [](TSyntReplaceDialog&, const std::string&) { return raYes; };
    const bool backward = dialog.HasFlag(ftBackward);
    ReplaceRun run;
    run.result = dialog.Search(1, int32_t(text.size()), backward, true);
    run.text = memo.Lines().Text();
    run.caret = memo.CaretStrPos();
    std::string why;
    EXPECT_TRUE(memo.CheckInvariants(&why)) << why;
    EXPECT_TRUE(memo.Lines().IndexIsConsistent());
    if (!ask && run.result) {
        // One undo group: one step back gives the text exactly; redoing gives the result.
        memo.Undo();
        EXPECT_EQ(memo.Lines().Text(), text);
        EXPECT_FALSE(memo.CanUndo());
        while (memo.CanRedo()) memo.Redo();
        EXPECT_EQ(memo.Lines().Text(), run.text);
        EXPECT_TRUE(memo.Lines().IndexIsConsistent());
    }
    return run;
}

// Replacements that change what the next match sees before it: the result depends on the
// replaced text, not on the text that was there.
TEST(SearchReplace, TheNextMatchSeesTheReplacedTextBeforeIt) {
    const TSearchOptions re = SearchOptionBit(ftRegularExpr) | SearchOptionBit(ftEntireScope);
    const TSearchOptions ww = SearchOptionBit(ftWholeWordOnly) | SearchOptionBit(ftEntireScope);
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        TSearchOptions flags;
        const char* expected;
    };
    const Case cases[] = {
        {"aa", "^a", "\n", re, "\n\n"}, // a line now starts before the second a
        {"bb", "\\bb", "-", re, "--"},  // a word now starts at the second b
        {"bb", "\\Bb", "-", re, "-b"},  // ... so "not at a word's edge" fails there
        {"a.a.", "a.", "x", ww, "xa."}, // the second a. now follows a word character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        for (const bool ask : {false, true})
            EXPECT_EQ(ReplaceAll(c.text, c.find, c.with, c.flags, ask).text, c.expected);
    }
}

TEST(SearchReplace, ReplacingAllAtOnceEqualsReplacingOneByOne) {
    const std::string alphabet = "ab \xB9\xA5.\r\n";
    struct Pattern {
        const char* find;
        TSearchOptions flags;
    };
    const TSearchOptions re = SearchOptionBit(ftRegularExpr);
    const TSearchOptions ww = SearchOptionBit(ftWholeWordOnly);
    const TSearchOptions tpl = re | SearchOptionBit(ftReplaceTemplate);
    // Matches whose surroundings the replacements change (whole words, anchors, word
    // boundaries), empty matches, and line breaks split or joined.
    const Pattern patterns[] = {
        {"a", 0},          {"a", ww},      {"ab", 0},   {"b a", ww},  {"\xA5", 0},
        {"a", re},         {"^a", re},     {"a$", re},  {"\\bb", re}, {"b\\b", re | ww},
        {"x*", re},        {"a*", re},     {"\\n", re}, {"\\r", re},  {"(a)(b)?", tpl},
        {"(\\w)\\s", tpl}, {"\\r\\n", re}, {"\\B", re}, {"\\Bb", re}, {"a.", ww},
    };
    const char* replacements[] = {"", "a", "aa", "-", "\r", "\n", "\\2\\1", "b\\1"};
    std::mt19937 rng(11);
    for (int round = 0; round < 1500; ++round) {
        std::string text(size_t(rng() % 14), ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        const Pattern& p = patterns[rng() % std::size(patterns)];
        const std::string with = replacements[rng() % std::size(replacements)];
        const TSearchOptions flags = TSearchOptions(
            p.flags | (rng() % 2 ? SearchOptionBit(ftBackward) : 0) |
            (rng() % 2 ? SearchOptionBit(ftCaseSensitive) : 0) | SearchOptionBit(ftEntireScope));
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\" find \"" << p.find
                                        << "\" with \"" << with << "\" flags " << int(flags));
        const ReplaceRun atOnce = ReplaceAll(text, p.find, with, flags, false);
        const ReplaceRun oneByOne = ReplaceAll(text, p.find, with, flags, true);
        EXPECT_EQ(atOnce.text, oneByOne.text);
        EXPECT_EQ(atOnce.result, oneByOne.result);
        EXPECT_EQ(atOnce.caret, oneByOne.caret);
    }
}

TEST(SearchMarks, FoundByBisectionInStartOrder) {
    TSyntaxMemo memo;
    memo.Lines().SetText(std::string(100, 'x'));
    TMemoSearchTarget target(memo);
    // Added out of order and overlapping; the editor keeps them by start.
    target.AddSearchMark(50, 5, false);
    target.AddSearchMark(10, 3, true);
    target.AddSearchMark(12, 30, true);
    target.AddSearchMark(20, 0, true); // empty: ignored
    const std::vector<TSearchMark>& marks = memo.SearchMarks();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].StartPos, 10);
    EXPECT_EQ(marks[1].StartPos, 12);
    EXPECT_EQ(marks[2].StartPos, 50);
    struct Probe {
        int32_t offset;
        int32_t start; // of the first mark containing it, -1 for none
    };
    for (const Probe p : {Probe{9, -1}, Probe{10, 10}, Probe{12, 10}, Probe{13, 12}, Probe{41, 12},
                          Probe{42, -1}, Probe{54, 50}, Probe{55, -1}}) {
        const TSearchMark* m = memo.SearchMarkAt(p.offset);
        EXPECT_EQ(m ? m->StartPos : -1, p.start) << p.offset;
    }
    // A mark without keep drops the others; moving the caret drops all.
    target.AddSearchMark(70, 2, false);
    EXPECT_EQ(memo.SearchMarks().size(), 1u);
    memo.SetCaretStrPos(3);
    EXPECT_TRUE(memo.SearchMarks().empty());
}

TEST(SearchReplace, ProtectedTextIsNotReplacedAndTheRestIs) {
    TSyntaxMemo memo;
    memo.Lines().SetText("a a a");
    TMemoSearchTarget target(memo);
    TSyntReplaceDialog dialog;
    dialog.SetControl(&target);
    dialog.FindText = "a";
    dialog.ReplaceText = "bb";
    memo.SetReadOnly(true);
    EXPECT_FALSE(dialog.Search(1, 5, false, true));
    EXPECT_EQ(memo.Lines().Text(), "a a a");
    memo.SetReadOnly(false);
    EXPECT_TRUE(dialog.Search(1, 5, false, true));
    EXPECT_EQ(memo.Lines().Text(), "bb bb bb");
}

TEST(SearchTarget, AFinderForgetsAnEditorThatGoes) {
    TSyntFindDialog dialog;
    TSyntaxMemo memo;
    {
        TMemoSearchTarget target(memo);
        dialog.SetControl(&target);
        EXPECT_EQ(dialog.Control(), &target);
    }
    EXPECT_EQ(dialog.Control(), nullptr);
    dialog.FindText = "x";
    EXPECT_FALSE(dialog.FindNext());
}

} // namespace
