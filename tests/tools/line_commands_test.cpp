// Line commands that need no script: the bookmark items, word wrap, tab switching, menu
// enabling, and the dialogs the commands open.
#include "tools/html_commands.h"
#include "tools/line_commands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kalvet;

// Records what the commands ask and answers with the given texts.
class RecordingDialogs final : public IToolDialogs {
public:
    // Without a value InputBox answers as if the user had cancelled.
    std::optional<std::string> answer;
    std::vector<std::string> asked;
    std::optional<std::string> InputBox(std::string_view prompt, std::string_view preset) override {
        // Prompt and preset are joined into one entry, so a single vector comparison checks texts,
        // presets and the order of the dialogs.
        asked.push_back(std::string(prompt) + "|" + std::string(preset));
        return answer;
    }
    std::optional<TColor> ChooseColor() override { return std::nullopt; }
    std::optional<std::string> ChooseFile(std::string_view title, std::string_view name,
                                          std::string_view mask) override {
        asked.push_back(std::string(title) + "|" + std::string(name) + "|" + std::string(mask));
        return std::nullopt;
    }
    // Messages go into the same list as the questions, so one that should not appear breaks the
    // comparison too.
    void ShowInformation(std::string_view text) override { asked.emplace_back(text); }
};

TEST(ToolDialogs, AskWithTheirPromptsAndPresets) {
    TSyntaxMemo memo;
    memo.Lines().SetText("a\r\nb");
    RecordingDialogs dialogs;
    GoToLine(memo, dialogs);
    // Nothing is selected here, and the question is asked all the same.
    CommentSelection(memo, dialogs);
    // The document name is empty, but the cancelled file choice ends the command before the
    // message about an unsaved document; hence three entries and not four.
    InsertRelativePath(memo, "", dialogs);
    const std::vector<std::string> expected = {
        "Podaj numer wiersza, do którego chcesz przejść:|1",
        "Wpisz znak, którym chcesz zakomentować zaznaczony fragment.|",
        "Wskaż scieżkę do pliku|Wszystkie pliki|*.*"};
    EXPECT_EQ(dialogs.asked, expected);
}

TEST(BookmarkItems, CaptionsPicturesAndHints) {
    EXPECT_EQ(SetBookmarkCaption(7), "&7 (Ctrl+Shift+7)");
    EXPECT_EQ(GotoBookmarkCaption(0), "&0 (Ctrl+0)");
    TSyntaxMemo memo;
    memo.Lines().SetText("a\r\nb");
    // Must be set before the first toggle, since the editor calls it as it creates a bookmark.
    memo.OnSetBookmark = [](TCustomSyntaxMemo&, TBookmark& b, bool&) { MarkBookmark(b); };
    memo.ToggleBookmark(7);
    // The caret has not moved, so both bookmarks share a line: setting 12 does not remove 7.
    memo.ToggleBookmark(12);
    // ASSERT and not EXPECT: the indexing below would run past the end if a bookmark were missing.
    ASSERT_EQ(memo.Bookmarks().size(), 2u);
    EXPECT_EQ(memo.Bookmarks()[0]->ImageIndex, 33);
    EXPECT_EQ(memo.Bookmarks()[0]->Hint, "Znacznik 7");
    EXPECT_EQ(memo.Bookmarks()[1]->ImageIndex, -1); // left as the editor made it
    EXPECT_EQ(memo.Bookmarks()[1]->Hint, "");
    memo.ToggleBookmark(7); // the same line: cleared
    EXPECT_EQ(memo.FindBookmark(7), nullptr);
}

TEST(WordWrap, TheTemplateHoldsTheStateForTheActiveEditor) {
    TSyntaxMemo templ, active, other;
    ToggleWordWrap(templ, &active);
    EXPECT_TRUE(templ.WordWrap());
    EXPECT_TRUE(active.WordWrap());
    EXPECT_FALSE(other.WordWrap());
    // With no active editor only the template changes, so the two may differ: the active one keeps
    // its wrap from the first toggle.
    ToggleWordWrap(templ, nullptr);
    EXPECT_FALSE(templ.WordWrap());
    EXPECT_TRUE(active.WordWrap());
}

TEST(TabSwitching, CyclesBothWays) {
    struct Case {
        int32_t current, count;
        bool next;
        int32_t expected;
    };
    // Both ends wrap. Going back from 0 of 3 must give 2, where a plain (0 - 1) % 3 is -1 in C++.
    // A single tab leads to itself, and with no tabs there is no valid index, so the result is -1.
    const Case cases[] = {{0, 3, true, 1},  {2, 3, true, 0}, {0, 3, false, 2},
                          {1, 3, false, 0}, {0, 1, true, 0}, {0, 0, true, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(SwitchTabIndex(c.current, c.count, c.next), c.expected)
            << c.current << " of " << c.count;
}

TEST(MenuEnabling, FollowsSelectionAndClipboard) {
    TMemoryClipboard clipboard;
    TSyntaxMemo memo;
    memo.SetClipboard(&clipboard);
    memo.Lines().SetText("abc");
    TEditMenuState state = EditMenuState(memo);
    EXPECT_FALSE(state.CutCopyDelete);
    EXPECT_FALSE(state.Paste);
    EXPECT_FALSE(CommentEnabled(memo));
    memo.SetSelection(0, 2);
    clipboard.SetData("x", std::nullopt, std::nullopt);
    // The state is a snapshot, so it has to be asked for again after the selection or the
    // clipboard changes.
    state = EditMenuState(memo);
    EXPECT_TRUE(state.CutCopyDelete);
    EXPECT_TRUE(state.Paste);
    EXPECT_TRUE(CommentEnabled(memo));
    // The clipboard still holds text; being read-only is enough to turn Paste off.
    memo.SetReadOnly(true);
    EXPECT_FALSE(EditMenuState(memo).Paste);
}

TEST(PasteToNewDocument, PastesIntoTheEditorItIsGiven) {
    TMemoryClipboard clipboard;
    clipboard.SetData("x\r\ny", std::nullopt, std::nullopt);
    TSyntaxMemo active, created;
    active.Lines().SetText("old");
    created.SetClipboard(&clipboard);
    int made = 0;
    // The reference return type matters: a deduced type would drop the reference, and the paste
    // would not reach this created.
    PasteToNewDocument([&]() -> TCustomSyntaxMemo& {
        ++made;
        return created;
    });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(created.Lines().Text(), "x\r\ny");
    EXPECT_EQ(active.Lines().Text(), "old");
}

} // namespace
