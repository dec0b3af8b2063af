// The editor's commands: one table with an entry per command number (what it does and when it
// is enabled), grouped by number range, and ExecCommand and CommandEnabled that look it up.
// The selection variants of the movement commands share the entry of their movement.
#include "editor/model/memo.h"
#include "editor/model/memo_update.h"

#include "platform/codepage.h"
#include "text/command_ids.h"

#include <algorithm>

namespace kalvet {

namespace {

// Index of the first character above space in s, or s.size() when there is none.
int32_t FirstVisible(std::string_view s) {
    // The cast to uint8_t matters where char is signed: a byte from 128 up would otherwise be
    // negative and count as blank. "  ab" gives 2. An empty or all-blank line gives its own
    // length, which ecFirstChar takes as the sign that nothing is visible.
    int32_t i = 0;
    while (i < int32_t(s.size()) && uint8_t(s[size_t(i)]) <= ' ') ++i;
    return i;
}

// Index just after the last character above space in s, 0 when there is none.
int32_t AfterLastVisible(std::string_view s) {
    // Scans from the right, so "ab  " gives 2, the column right behind the b, and a blank line
    // gives 0. ecLastChar uses the result as a caret column.
    int32_t i = int32_t(s.size());
    while (i > 0 && uint8_t(s[size_t(i - 1)]) <= ' ') --i;
    return i;
}

} // namespace

// One command: Execute answers false when the command was not carried out; Enabled is the
// command's own test (CommandEnabled).
struct TCustomSyntaxMemo::TCommandEntry {
    using TAction = bool (*)(TCustomSyntaxMemo& m, int32_t command, const TCommandData& data);
    int32_t Command;
    // MoveCaret passes the base number of the movement here. ExecCommand passes the number it was
    // given, and the shared actions work out a case kind or a bookmark index from it.
    TAction Execute;
    // ExecCommand does not ask this before it runs Execute, so an action has to cope with being
    // called while its test would answer false.
    TAction Enabled;
};

// The entry returned lives in a static table, so the pointer outlasts the call. The helpers below
// capture nothing, which is what lets them convert to the plain function pointers of
// TCommandEntry; the memo they work on therefore has to come in as an argument.
const TCustomSyntaxMemo::TCommandEntry* TCustomSyntaxMemo::FindCommandEntry(int32_t command) {
    using M = TCustomSyntaxMemo;
    using D = TCommandData;
    // Shared actions and tests.
    constexpr auto always = [](M&, int32_t, const D&) { return true; };
    // For the commands that delete or indent: a text without lines gives them nothing to work on.
    constexpr auto writableText = [](M& m, int32_t, const D&) {
        return !m.FReadOnly && m.Lines().Count() > 0;
    };
    // The answer depends on the caret's offset, so it can change when the caret moves into or out
    // of protected text, without any edit.
    constexpr auto canInsertAtCaret = [](M& m, int32_t, const D&) {
        return !m.FReadOnly && m.CanInsertText(m.CaretStrPos());
    };
    // Turns down only a missing argument. A value of the wrong type passes this test and is caught
    // by Execute of ecTypeChar or ecInsertString, which then answers false.
    constexpr auto canInsertData = [](M& m, int32_t, const D& data) {
        return !m.FReadOnly && m.CanInsertText(m.CaretStrPos()) &&
               !std::holds_alternative<std::monostate>(data);
    };
    constexpr auto notReadOnly = [](M& m, int32_t, const D&) { return !m.FReadOnly; };
    constexpr auto hasSelection = [](M& m, int32_t, const D&) { return m.HasSelection(); };
    constexpr auto canDeleteSelection = [](M& m, int32_t, const D&) {
        return m.HasSelection() && !m.FReadOnly && m.CanDeleteSelection();
    };
    // The bounds are needed only because WordAtCaret hands them back; the test is its answer
    // alone.
    constexpr auto wordAtCaret = [](M& m, int32_t, const D&) {
        int32_t start, end;
        return !m.FReadOnly && m.WordAtCaret(start, end);
    };
    // The distance from the first number of the group is the kind ChangeCase switches on: 0 upper,
    // 1 lower, 2 toggle, 3 title. The four command numbers must stay consecutive and in that
    // order.
    constexpr auto wordCase = [](M& m, int32_t command, const D&) {
        m.CaseCommand(command - ecWordUpperCase, true);
        return true;
    };
    // Same reckoning from the selection group's own first number. The false makes CaseCommand work
    // on the selection, or on the one character at the caret when nothing is selected.
    constexpr auto selectionCase = [](M& m, int32_t command, const D&) {
        m.CaseCommand(command - ecSelectionUpperCase, false);
        return true;
    };
    // The bookmark index is the distance from ecGotoBookmark0, so the ten numbers have to be
    // consecutive. A bookmark that is not set answers false and leaves the caret where it is.
    constexpr auto gotoBookmark = [](M& m, int32_t command, const D&) {
        if (!m.FindBookmark(command - ecGotoBookmark0)) return false;
        m.GotoBookmark(command - ecGotoBookmark0);
        return true;
    };
    constexpr auto bookmarkSet = [](M& m, int32_t command, const D&) {
        return m.FindBookmark(command - ecGotoBookmark0) != nullptr;
    };
    // Counts from ecToggleBookmark0, not from the base of the goto commands; with the wrong base
    // the index would name another bookmark.
    constexpr auto toggleBookmark = [](M& m, int32_t command, const D&) {
        m.ToggleBookmark(command - ecToggleBookmark0);
        return true;
    };

    // The layout both runs and tests the scroll commands, so a new one needs handling there as
    // well as an entry in the table.
    constexpr auto scroll = [](M& m, int32_t command, const D&) {
        return m.FLayout.ExecScrollCommand(command);
    };
    constexpr auto scrollEnabled = [](M& m, int32_t command, const D&) {
        return m.FLayout.ScrollCommandEnabled(command);
    };

    // Built once, on the first lookup. The search runs from the top and takes the first match, so
    // a second entry with the same number would never be reached.
    static const TCommandEntry kCommands[] = {
        // ---- movement (MoveCaret sets the selection mode of the variant first) ----
        {ecLeft,
         [](M& m, int32_t, const D&) {
             // At column 0 the caret goes up to the end of the previous line only with
             // soKeepCaretInText; without it the caret stays. The command counts as carried out
             // either way.
             const TPoint c = m.FCaretPos;
             if (c.X > 0)
                 m.MoveCaretValid({c.X - 1, c.Y}, false);
             else if (m.HasOption(soKeepCaretInText) && c.Y > 0)
                 m.MoveCaretValid({m.Lines().LineLength(c.Y - 1), c.Y - 1}, false);
             return true;
         },
         always},
        {ecRight,
         [](M& m, int32_t, const D&) {
             const TPoint c = m.FCaretPos;
             // With soKeepCaretInText a caret at or past the line's end goes to column 0 of the
             // next line, and on the last line it does not move. Without the option it walks on
             // into the free space right of the text.
             if (m.HasOption(soKeepCaretInText) && c.X >= m.Lines().LineLength(c.Y)) {
                 if (c.Y + 1 < m.Lines().Count()) m.MoveCaretValid({0, c.Y + 1}, true);
             } else {
                 m.MoveCaretValid({c.X + 1, c.Y}, true);
             }
             return true;
         },
         always},
        {ecUp,
         [](M& m, int32_t, const D&) {
             m.MoveCaretValid({m.FCaretPos.X, m.FCaretPos.Y - 1}, false);
             return true;
         },
         always},
        {ecDown,
         [](M& m, int32_t, const D&) {
             m.MoveCaretValid({m.FCaretPos.X, m.FCaretPos.Y + 1}, true);
             return true;
         },
         always},
        {ecWordLeft,
         [](M& m, int32_t, const D&) {
             const TSyntMemoStrings& lines = m.Lines();
             const TPoint c = m.FCaretPos;
             const std::string_view text = lines.Line(c.Y);
             // The caret may stand right of the text, and its column would then index past the end
             // of the string.
             int32_t i = std::min(c.X, int32_t(text.size()));
             while (i > 0 && !IsWordChar(text[size_t(i - 1)])) --i;
             if (i > 0) {
                 while (i > 0 && IsWordChar(text[size_t(i - 1)])) --i;
                 m.SetCaretPos({i, c.Y});
             } else if (c.Y > 0) {
                 m.SetCaretPos({lines.LineLength(c.Y - 1), c.Y - 1});
             } else {
                 m.SetCaretPos({0, 0});
             }
             return true;
         },
         always},
        {ecWordRight,
         [](M& m, int32_t, const D&) {
             const TSyntMemoStrings& lines = m.Lines();
             const TPoint c = m.FCaretPos;
             // Below the last line there is no string to scan, so the caret goes to the end of the
             // text.
             if (c.Y >= lines.Count()) {
                 m.SetCaretStrPos(lines.TextLength());
                 return true;
             }
             int32_t y = c.Y;
             int32_t i = c.X;
             std::string_view s = lines.Line(y);
             // From the line's end the scan starts again at column 0 of the next line. The last
             // loop then passes that line's leading non-word characters, so the caret lands on its
             // first word, or at its end when it has none.
             if (i >= int32_t(s.size())) {
                 if (y + 1 >= lines.Count()) return true; // nothing right of the last line's end
                 ++y;
                 i = 0;
                 s = lines.Line(y);
             } else {
                 while (i < int32_t(s.size()) && IsWordChar(s[size_t(i)])) ++i;
             }
             while (i < int32_t(s.size()) && !IsWordChar(s[size_t(i)])) ++i;
             // In "foo  bar" column 0 leads to 5: the first loop stops at 3, behind the word, and
             // the second passes the two blanks. From 5 the caret goes to 8, the line's end.
             m.SetCaretPos({i, y});
             return true;
         },
         always},
        {ecBeginOfLine,
         [](M& m, int32_t, const D&) {
             m.SetCaretPos({0, m.FCaretPos.Y});
             return true;
         },
         always},
        {ecEndOfLine,
         [](M& m, int32_t, const D&) {
             m.SetCaretPos({m.Lines().LineLength(m.FCaretPos.Y), m.FCaretPos.Y});
             return true;
         },
         always},
        {ecPageUp,
         [](M& m, int32_t, const D&) {
             m.MoveCaretValid({m.FCaretPos.X, m.FCaretPos.Y - m.PageRows()}, false);
             return true;
         },
         always},
        {ecPageDown,
         [](M& m, int32_t, const D&) {
             m.MoveCaretValid({m.FCaretPos.X, m.FCaretPos.Y + m.PageRows()}, true);
             return true;
         },
         always},
        {ecPageLeft,
         [](M& m, int32_t, const D&) {
             m.MoveCaretValid({m.FCaretPos.X + m.Layout().VisibleCols(), m.FCaretPos.Y}, true);
             return true;
         },
         always},
        {ecPageRight,
         [](M& m, int32_t, const D&) {
             m.MoveCaretValid(
                 {std::max(m.FCaretPos.X - m.Layout().VisibleCols(), 0), m.FCaretPos.Y}, false);
             return true;
         },
         always},
        {ecTopOfPage,
         [](M& m, int32_t, const D&) {
             m.MoveCaretValid({m.FCaretPos.X, m.Layout().TopLine()}, false);
             return true;
         },
         always},
        {ecBottomOfPage,
         [](M& m, int32_t, const D&) {
             TMemoLayout& layout = m.Layout();
             // The top line is itself the first row, hence the minus 1: TopLine 100 with 25
             // visible rows gives row 124.
             m.MoveCaretValid({m.FCaretPos.X, layout.TopLine() + layout.VisibleRows() - 1}, true);
             return true;
         },
         always},
        {ecBeginOfText,
         [](M& m, int32_t, const D&) {
             m.SetCaretPos({0, 0});
             return true;
         },
         always},
        {ecEndOfText,
         [](M& m, int32_t, const D&) {
             m.SetCaretStrPos(m.Lines().TextLength());
             return true;
         },
         always},
        {ecMoveToPoint,
         [](M& m, int32_t, const D& data) {
             m.SetCaretPos(std::get<TPoint>(data)); // MoveCaret has checked that it is there
             return true;
         },
         always},
        {ecFirstChar,
         [](M& m, int32_t, const D&) {
             // Up to the first visible character the caret goes to column 0, from column 0
             // back to that character, so that the key toggles between the two.
             const TSyntMemoStrings& lines = m.Lines();
             const TPoint c = m.FCaretPos;
             const int32_t len = lines.LineLength(c.Y);
             const int32_t first = FirstVisible(lines.Line(c.Y));
             // In "    ab" a caret at column 2 or 4 goes to 0, and one at 0 or 6 goes to 4. On a
             // blank line first equals len, so the caret goes to column 0 from everywhere.
             const bool toColumn0 = first >= len || (c.X <= first && c.X > 0);
             m.SetCaretPos({toColumn0 ? 0 : first, c.Y});
             return true;
         },
         always},
        {ecLastChar,
         [](M& m, int32_t, const D&) {
             const TSyntMemoStrings& lines = m.Lines();
             const TPoint c = m.FCaretPos;
             const int32_t len = lines.LineLength(c.Y);
             const int32_t last = AfterLastVisible(lines.Line(c.Y));
             // In "ab  " the caret goes to 2, behind the last visible character, and from 2 on to
             // 4, the line's end, so repeating the command switches between the two.
             m.SetCaretPos({c.X == last ? len : last, c.Y});
             return true;
         },
         always},
        {ecLeftUp,
         [](M& m, int32_t, const D&) {
             const TPoint c = m.FCaretPos;
             // Unlike ecLeft this wraps to the previous line whatever soKeepCaretInText says, and
             // it calls SetCaretPos directly. At the start of the text nothing moves.
             if (c.X > 0)
                 m.SetCaretPos({c.X - 1, c.Y});
             else if (c.Y > 0)
                 m.SetCaretPos({m.Lines().LineLength(c.Y - 1), c.Y - 1});
             return true;
         },
         always},

        // ---- clipboard, undo, selection ----
        {ecCopy,
         [](M& m, int32_t, const D&) {
             m.CopyToClipboard();
             return true;
         },
         hasSelection},
        {ecCut,
         [](M& m, int32_t, const D&) {
             m.CutToClipboard();
             return true;
         },
         canDeleteSelection},
        {ecPaste,
         [](M& m, int32_t, const D&) {
             m.PasteFromClipboard();
             return true;
         },
         [](M& m, int32_t, const D&) { return m.CanPaste(); }},
        {ecUndo,
         [](M& m, int32_t, const D&) {
             m.Undo();
             return true;
         },
         [](M& m, int32_t, const D&) { return m.CanUndo(); }},
        {ecRedo,
         [](M& m, int32_t, const D&) {
             m.Redo();
             return true;
         },
         [](M& m, int32_t, const D&) { return m.CanRedo(); }},
        {ecSelectAll,
         [](M& m, int32_t, const D&) {
             m.SelectAll();
             return true;
         },
         [](M& m, int32_t, const D&) { return m.Lines().Count() > 0; }},
        {ecDelete,
         [](M& m, int32_t, const D&) {
             m.DeleteSelection();
             return true;
         },
         canDeleteSelection},
        {ecCopyAsRTF,
         [](M& m, int32_t, const D&) {
             // The true asks for RTF beside the plain text even when soCopyAsRTF is off.
             m.CopyToClipboard(true);
             return true;
         },
         hasSelection},

        // ---- deleting and breaking lines, typing ----
        {ecBackDeleteChar,
         [](M& m, int32_t, const D&) {
             m.BackspaceKey();
             return true;
         },
         [](M& m, int32_t, const D&) { return !m.FReadOnly && m.CaretStrPos() > 0; }},
        {ecDeleteChar,
         [](M& m, int32_t, const D&) {
             m.DeleteCharKey();
             return true;
         },
         writableText},
        {ecDeleteWord,
         [](M& m, int32_t, const D&) {
             m.DeleteWordRun(true);
             return true;
         },
         writableText},
        {ecBackDeleteWord,
         [](M& m, int32_t, const D&) {
             m.DeleteWordRun(false);
             return true;
         },
         writableText},
        {ecDeleteToLineBegin,
         [](M& m, int32_t, const D&) {
             // The smaller value keeps the deletion inside the line: with a length of 5 and the
             // caret at column 8 it removes 5 characters, where 8 would run on into the line
             // above.
             const int32_t n = std::min(m.Lines().LineLength(m.FCaretPos.Y), m.FCaretPos.X);
             if (n > 0) m.DeleteText(-n);
             return true;
         },
         writableText},
        {ecDeleteToLineEnd,
         [](M& m, int32_t, const D&) {
             const int32_t len = m.Lines().LineLength(m.FCaretPos.Y);
             // Counting only to the line's length leaves the line break in place. A caret at or
             // past the end has nothing to delete.
             if (m.FCaretPos.X < len) m.DeleteText(len - m.FCaretPos.X);
             return true;
         },
         writableText},
        {ecDeleteLine,
         [](M& m, int32_t, const D&) {
             // DeleteText removes text forward from the caret, so the caret has to be at column 0
             // before the call. The guard spans the move and the deletion.
             TUpdateGuard update(m);
             m.SetCaretPos({0, m.FCaretPos.Y});
             m.DeleteText(m.Lines().LineSpan(m.FCaretPos.Y));
             return true;
         },
         writableText},
        {ecClearAll,
         [](M& m, int32_t, const D&) {
             TUpdateGuard update(m);
             // The caret goes to the start first, since DeleteText counts from it; from anywhere
             // else the text before the caret would stay.
             m.SetCaretPos({0, 0});
             m.DeleteText(m.Lines().TextLength());
             return true;
         },
         writableText},
        {ecNewLine,
         [](M& m, int32_t, const D&) {
             m.NewLine(false);
             return true;
         },
         canInsertAtCaret},
        {ecBreakLineAtCurrentPosition,
         [](M& m, int32_t, const D&) {
             m.NewLine(true);
             return true;
         },
         canInsertAtCaret},
        {ecTypeChar,
         [](M& m, int32_t, const D& data) {
             // get_if yields null for another alternative, so a wrong argument answers false
             // instead of throwing. Only the type is judged: a character that TypeChar ignores
             // still answers true.
             const char* c = std::get_if<char>(&data);
             if (c) m.TypeChar(*c);
             return c != nullptr;
         },
         canInsertData},
        {ecInsertString,
         [](M& m, int32_t, const D& data) {
             const std::string* s = std::get_if<std::string>(&data);
             if (s) m.InsertText(*s);
             return s != nullptr;
         },
         canInsertData},

        // ---- indentation and tabs ----
        {ecIndent,
         [](M& m, int32_t, const D&) {
             m.IndentSelection(m.FBlockIndent);
             return true;
         },
         writableText},
        {ecUnindent,
         [](M& m, int32_t, const D&) {
             // A negative amount takes blanks away; IndentLines limits it to what the least
             // indented line can give up.
             m.IndentSelection(-m.FBlockIndent);
             return true;
         },
         writableText},
        {ecTabKey,
         [](M& m, int32_t, const D&) {
             m.TabKey();
             return true;
         },
         canInsertAtCaret},
        {ecInsertTabChar,
         [](M& m, int32_t, const D&) {
             // Inserts the character whatever FTabMode says, while ecTabKey follows that setting.
             m.InsertText("\t");
             return true;
         },
         canInsertAtCaret},

        // ---- case conversion ----
        {ecWordUpperCase, wordCase, wordAtCaret},
        {ecWordLowerCase, wordCase, wordAtCaret},
        {ecWordToggleCase, wordCase, wordAtCaret},
        {ecWordTitleCase, wordCase, wordAtCaret},
        {ecSelectionUpperCase, selectionCase, notReadOnly},
        {ecSelectionLowerCase, selectionCase, notReadOnly},
        {ecSelectionToggleCase, selectionCase, notReadOnly},
        {ecSelectionTitleCase, selectionCase, always},

        // ---- insert mode and selection mode ----
        {ecInsertMode,
         [](M& m, int32_t, const D&) {
             m.SetReplaceMode(false);
             return true;
         },
         [](M& m, int32_t, const D&) { return !m.FReadOnly && m.FReplaceMode; }},
        {ecOverwriteMode,
         [](M& m, int32_t, const D&) {
             m.SetReplaceMode(true);
             return true;
         },
         [](M& m, int32_t, const D&) { return !m.FReadOnly && !m.FReplaceMode; }},
        {ecToggleInsertMode,
         [](M& m, int32_t, const D&) {
             m.SetReplaceMode(!m.FReplaceMode);
             return true;
         },
         notReadOnly},
        {ecNormalSelection,
         [](M& m, int32_t, const D&) {
             m.SetSelectionMode(msNormal);
             return true;
         },
         always},
        {ecColumnSelection,
         [](M& m, int32_t, const D&) {
             m.SetSelectionMode(msColumn);
             return true;
         },
         [](M& m, int32_t, const D&) { return m.HasOption(soEnableBlockSel); }},
        {ecLineSelection,
         [](M& m, int32_t, const D&) {
             m.SetSelectionMode(msLine);
             return true;
         },
         always},

        // ---- bookmarks ----
        {ecGotoBookmark0, gotoBookmark, bookmarkSet},
        {ecGotoBookmark1, gotoBookmark, bookmarkSet},
        {ecGotoBookmark2, gotoBookmark, bookmarkSet},
        {ecGotoBookmark3, gotoBookmark, bookmarkSet},
        {ecGotoBookmark4, gotoBookmark, bookmarkSet},
        {ecGotoBookmark5, gotoBookmark, bookmarkSet},
        {ecGotoBookmark6, gotoBookmark, bookmarkSet},
        {ecGotoBookmark7, gotoBookmark, bookmarkSet},
        {ecGotoBookmark8, gotoBookmark, bookmarkSet},
        {ecGotoBookmark9, gotoBookmark, bookmarkSet},
        {ecToggleBookmark0, toggleBookmark, always},
        {ecToggleBookmark1, toggleBookmark, always},
        {ecToggleBookmark2, toggleBookmark, always},
        {ecToggleBookmark3, toggleBookmark, always},
        {ecToggleBookmark4, toggleBookmark, always},
        {ecToggleBookmark5, toggleBookmark, always},
        {ecToggleBookmark6, toggleBookmark, always},
        {ecToggleBookmark7, toggleBookmark, always},
        {ecToggleBookmark8, toggleBookmark, always},
        {ecToggleBookmark9, toggleBookmark, always},

        // ---- markers and brackets ----
        {ecDropMarker,
         [](M& m, int32_t, const D& data) {
             // Without a point in the data, DropMarker gets an empty optional and picks the place
             // itself.
             const TPoint* p = std::get_if<TPoint>(&data);
             m.DropMarker(p ? std::optional<TPoint>(*p) : std::nullopt);
             return true;
         },
         always},
        {ecCollectMarker, [](M& m, int32_t, const D&) { return m.CollectMarker(); }, always},
        {ecSwapMarker, [](M& m, int32_t, const D&) { return m.SwapMarker(); }, always},
        {ecJumpToMatchingBracket,
         [](M& m, int32_t, const D&) {
             m.JumpToMatchingBracket();
             return true;
         },
         always},

        // ---- scrolling: the caret stays where it is ----
        {ecScrollUp, scroll, scrollEnabled},
        {ecScrollDown, scroll, scrollEnabled},
        {ecScrollLeft, scroll, scrollEnabled},
        {ecScrollRight, scroll, scrollEnabled},
        {ecScrollPageUp, scroll, scrollEnabled},
        {ecScrollPageDown, scroll, scrollEnabled},
        {ecScrollPageLeft, scroll, scrollEnabled},
        {ecScrollPageRight, scroll, scrollEnabled},
        {ecScrollToBegin, scroll, scrollEnabled},
        {ecScrollToEnd, scroll, scrollEnabled},
        {ecScrollToLeft, scroll, scrollEnabled},
        {ecScrollToRight, scroll, scrollEnabled},

        // ---- folding ----
        {ecToggleCollapse, [](M& m, int32_t, const D&) { return m.ToggleCollapse(m.FCaretPos.Y); },
         always},
        {ecCollapse, [](M& m, int32_t, const D&) { return m.CollapseAtCaret(); }, always},
        {ecExpand,
         [](M& m, int32_t, const D&) {
             // ToggleCollapse works in both directions, so the state is checked first: in any
             // state other than 1 nothing is toggled and the command answers false.
             return m.CollapseState(m.FCaretPos.Y) == 1 && m.ToggleCollapse(m.FCaretPos.Y);
         },
         always},
        {ecFullCollapse,
         [](M& m, int32_t, const D&) {
             m.CollapseAll();
             return true;
         },
         always},
        {ecFullExpand,
         [](M& m, int32_t, const D&) {
             m.ExpandAll();
             return true;
         },
         always},
        {ecCollapseSelection, [](M& m, int32_t, const D&) { return m.CollapseSelection(); },
         [](M& m, int32_t, const D&) { return m.CanCollapseSelection(); }},
        {ecToggleCollapseNearest,
         [](M& m, int32_t, const D&) {
             // In states 0 and 1 the caret's own line is toggled; any other state is handed to
             // CollapseAtCaret, which is what ecCollapse runs.
             const int32_t state = m.CollapseState(m.FCaretPos.Y);
             return state == 0 || state == 1 ? m.ToggleCollapse(m.FCaretPos.Y)
                                             : m.CollapseAtCaret();
         },
         always},

        // ---- incremental search ----
        {ecIncrementalSearch,
         [](M& m, int32_t, const D&) {
             m.IncSearchStart();
             return true;
         },
         always},
    };

    // BaseMoveCommand answers 0 for a number that is no movement, and such a command is looked up
    // by its own number.
    const int32_t key = BaseMoveCommand(command) != 0 ? BaseMoveCommand(command) : command;
    for (const TCommandEntry& entry : kCommands)
        if (entry.Command == key) return &entry;
    // The two callers read null differently: ExecCommand reports the command as not carried out,
    // CommandEnabled reports it as enabled.
    return nullptr;
}

bool TCustomSyntaxMemo::ExecCommand(int32_t command, const TCommandData& data) {
    bool handled = false;
    // The handler comes before the lookup, so it can take over any command, including numbers the
    // table does not hold. Setting handled ends the command with success and the editor's own
    // action is skipped.
    if (OnExecuteCommand) OnExecuteCommand(*this, command, data, handled);
    if (handled) return true;
    const TCommandEntry* entry = FindCommandEntry(command);
    if (!entry) return false;
    // Movements take the way through MoveCaret, which sets the selection mode and passes the base
    // number on. Running their entry directly would leave the mode of the previous command in
    // force.
    if (BaseMoveCommand(command) != 0) return MoveCaret(command, data, *entry);
    return entry->Execute(*this, command, data);
}

bool TCustomSyntaxMemo::CommandEnabled(int32_t command, const TCommandData& data) {
    // A command the editor does not know is not refused here: the window may handle it.
    const TCommandEntry* entry = FindCommandEntry(command);
    return entry ? entry->Enabled(*this, command, data) : true;
}

// Movement: the selection mode of the variant, then the smart-caret rule or the entry's motion.
bool TCustomSyntaxMemo::MoveCaret(int32_t command, const TCommandData& data,
                                  const TCommandEntry& entry) {
    const int32_t move = BaseMoveCommand(command);
    // Checked before anything changes, so a refused command leaves the selection mode as it was.
    // Without the check, std::get in the entry would throw on other data.
    if (move == ecMoveToPoint && !std::holds_alternative<TPoint>(data)) return false;

    TUpdateGuard update(*this);
    if (IsColumnSelectVariant(command))
        SetSelectionMode(msColumn); // refused without soEnableBlockSel: the mode stays
    else if (IsSelectVariant(command)) {
        // A mode already in force is kept, so extending a line or column selection with a plain
        // selection variant does not turn it into a normal one.
        if (FSelectionMode == msNone) SetSelectionMode(msNormal);
    } else if (!HasOption(soKeepSelMode))
        SetSelectionMode(msNone);

    // Has to follow the choice of mode above, because it reads the result. With soKeepSelMode an
    // unmarked movement can get here with a mode still set and then selects too.
    TFlagScope selecting(KeySelecting, FSelectionMode != msNone);
    // When SmartCaretMove answers true it has dealt with the movement, and the entry's own motion
    // must not be added to it.
    if (HasOption(soSmartCaret) && SmartCaretMove(move)) return true;
    return entry.Execute(*this, move, data);
}

void TCustomSyntaxMemo::MoveCaretValid(TPoint pos, bool forward) {
    // forward tells ValidCaretPoint which way the caret was heading; the movements pass false for
    // left and up, true for right and down.
    SetCaretPos(Layout().ValidCaretPoint(pos, forward));
}

int32_t TCustomSyntaxMemo::PageRows() {
    // One row less than is visible, so a page movement keeps one row in common: 20 rows give 19.
    // The lower bound of 1 keeps the page keys moving in a window of one row or none.
    return std::max(Layout().VisibleRows() - 1, 1);
}

} // namespace kalvet
