// Line and selection commands of the main window on the active editor.
#include "tools/line_commands.h"

#include "platform/codepage.h"
#include "tools/text_operations.h"
#include "tools/update_scope.h"

#include <algorithm>

namespace kalvet {

// Carries out menu commands on the selection, the caret's line or the tabs. The editing commands
// read text and caret from the memo, build the replacement and hand it back through InsertText or
// ApplyEditsWithUndo. Where the caret must survive an edit, it is saved beforehand and set again
// afterwards.
void ChangeSelectionCase(TCustomSyntaxMemo& memo, TSelectionCase kind) {
    const std::string text = memo.SelText();
    switch (kind) {
    case scUpper:
        memo.InsertText(UpperCase(text));
        break;
    case scLower:
        memo.InsertText(LowerCase(text));
        break;
    case scFirstUpper:
    case scFirstLower:
        memo.InsertText(ChangeFirstLetterCase(text, kind == scFirstUpper, false));
        break;
    }
}

// Both line commands edit through the editor's undo path (one record each), so that undo
// takes them back like any other edit.
void DuplicateLine(TCustomSyntaxMemo& memo) {
    TSyntMemoStrings& lines = memo.Lines();
    const int32_t y = memo.CaretPos().Y;
    std::string copy = lines.Get(y);
    copy += "\r\n";
    // A zero-length edit at the line's start pushes the original down. For "abc" starting at 10,
    // five bytes go in and the original then starts at 15. The copy brings its own break, so a
    // last line without one works too.
    memo.ApplyEditsWithUndo({{lines.LineStart(y), 0, std::move(copy)}});
}

void DeleteLine(TCustomSyntaxMemo& memo) {
    const TSyntMemoStrings& lines = memo.Lines();
    const TPoint caret = memo.CaretPos();
    // Also keeps LineStart and LineSpan from being asked about a line beyond the text.
    if (caret.Y <= 0 || caret.Y >= lines.Count()) return;
    const TMemoUpdateScope update(memo);
    memo.ApplyEditsWithUndo({{lines.LineStart(caret.Y), lines.LineSpan(caret.Y), {}}});
    // The caret keeps its place unless its line was the last one.
    memo.SetCaretPos(caret);
}

void GoToLine(TCustomSyntaxMemo& memo, IToolDialogs& dialogs) {
    const std::string answer = dialogs.InputBox(kGoToLinePrompt, "1").value_or("1");
    if (answer == "0") return;
    // Only the exact answer "0" was turned away above. A negative number that parses goes to the
    // first line: -5 gives max(-6, 0) = 0.
    const std::optional<int32_t> number = ParseLineNumber(answer);
    if (!number) return;
    // One-based to zero-based without overflow at the bottom of the range.
    const int32_t line = int32_t(std::max<int64_t>(int64_t(*number) - 1, 0));
    memo.SetCaretPos({memo.CaretPos().X, line});
}

std::vector<std::string> SplitSelectionLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !IsLineBreakChar(text[end])) ++end;
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one break, so "a\r\n\r\nb" gives "a", an empty line and "b". LF followed
        // by CR counts as two.
        if (end < text.size() && text[end] == CR && end + 1 < text.size() && text[end + 1] == LF)
            ++end;
        start = end + 1;
    }
    return lines;
}

void CommentSelection(TCustomSyntaxMemo& memo, IToolDialogs& dialogs) {
    // The dialog answers in UTF-8, while the prefix is joined to the editor's code page bytes.
    const std::string prefix = Utf8ToAnsi(dialogs.InputBox(kCommentPrompt, "").value_or(""));
    if (prefix.empty()) return;
    const TPoint caret = memo.CaretPos();
    std::string commented;
    for (const std::string& line : SplitSelectionLines(memo.SelText())) {
        commented += prefix;
        commented += line;
        commented += "\r\n";
    }
    const TMemoUpdateScope update(memo);
    // With the prefix "//", a selection "a\nb" becomes "//a\r\n//b\r\n". Text that followed the
    // selection on its last line therefore moves to a new line.
    memo.InsertText(commented);
    memo.SetCaretPos(caret);
}

void PasteToNewDocument(const std::function<TCustomSyntaxMemo&()>& newDocument) {
    newDocument().PasteFromClipboard();
}

void ToggleWordWrap(TCustomSyntaxMemo& templateMemo, TCustomSyntaxMemo* active) {
    templateMemo.SetWordWrap(!templateMemo.WordWrap());
    // The active editor copies the template's new value instead of toggling its own, so the two
    // agree even if they differed before.
    if (active) active->SetWordWrap(templateMemo.WordWrap());
}

int32_t SwitchTabIndex(int32_t current, int32_t count, bool next) {
    if (count <= 0) return -1;
    // Going back is count - 1 steps forward, which keeps the remainder from turning negative: with
    // 5 tabs, tab 0 leads to (0 + 4) % 5 = 4. An index outside the tabs is clamped first, so -1
    // counts as 0.
    const int32_t step = next ? 1 : count - 1;
    return int32_t((int64_t(std::clamp(current, 0, count - 1)) + step) % count);
}

std::string SetBookmarkCaption(int32_t n) {
    const std::string digit = std::to_string(n);
    return "&" + digit + " (Ctrl+Shift+" + digit + ")";
}

std::string GotoBookmarkCaption(int32_t n) {
    const std::string digit = std::to_string(n);
    return "&" + digit + " (Ctrl+" + digit + ")";
}

void MarkBookmark(TBookmark& bookmark) {
    const int32_t n = bookmark.BookmarkIndex;
    if (n < 0 || n > 9) return;
    // The ten pictures are consecutive, so bookmark 3 gets image 29.
    bookmark.ImageIndex = kBookmarkFirstImage + n;
    bookmark.Hint = "Znacznik " + std::to_string(n);
}

TEditMenuState EditMenuState(TCustomSyntaxMemo& memo) {
    // The values are matched by position, so their order must follow the fields of TEditMenuState.
    return {memo.HasSelection(), memo.CanPaste()};
}

bool CommentEnabled(const TCustomSyntaxMemo& memo) {
    return memo.HasSelection();
}

} // namespace kalvet
