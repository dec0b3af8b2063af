// The line and selection commands of the main window on the active editor: case changes,
// duplicate and delete line, go to line, comment lines, word wrap, tab switching, the
// numbered-bookmark items and the enabling of the edit menus. The window passes the editor
// and, where a command asks the user, its dialogs.
#pragma once

#include "editor/model/memo.h"
#include "tools/tool_dialogs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

enum TSelectionCase : uint8_t {
    scUpper,      // "&DUŻE ZNAKI"
    scLower,      // "&małe znaki"
    scFirstUpper, // "&Pierwsze Duże": ChangeFirstLetterCase to upper case
    scFirstLower, // "&pIERWSZE mAŁE": ChangeFirstLetterCase to lower case
};

// Replaces the selection by its text in the given case; nothing without a selection.
void ChangeSelectionCase(TCustomSyntaxMemo& memo, TSelectionCase kind);

// Inserts a copy of the caret's line above it; the caret keeps its (column, line), now on the
// upper copy. Throws the line store's index error when the caret's line does not exist.
void DuplicateLine(TCustomSyntaxMemo& memo);

// Deletes the caret's line with its line break; never the first line (caret line 0).
void DeleteLine(TCustomSyntaxMemo& memo);

// The texts of "go to line" (UTF-8).
inline constexpr const char* kGoToLinePrompt = "Podaj numer wiersza, do którego chcesz przejść:";
inline constexpr const char* kCommentPrompt =
    "Wpisz znak, którym chcesz zakomentować zaznaczony fragment.";

// Asks for a line number (preset "1"; Cancel counts as the preset) and moves the caret to that
// line (one-based) in its current column, clamped to the text. "0" and text that is not a
// number do nothing.
void GoToLine(TCustomSyntaxMemo& memo, IToolDialogs& dialogs);

// Asks for a prefix and puts it in front of every line of the selection; the lines are joined
// with CR LF after each, the last one too, and replace the selection. The caret returns to
// where it was. An empty answer or Cancel does nothing.
void CommentSelection(TCustomSyntaxMemo& memo, IToolDialogs& dialogs);

// The selected text split into lines for commenting: a line ends at CR LF, CR or LF; a final
// break does not start another line; an empty text has no lines.
[[nodiscard]] std::vector<std::string> SplitSelectionLines(std::string_view text);

// "Wklej &do nowego": newDocument makes a counted new document and returns its editor, into
// which the clipboard is pasted.
void PasteToNewDocument(const std::function<TCustomSyntaxMemo&()>& newDocument);

// Toggles the word wrap held by the template editor and gives it to the active editor (if
// any); the other documents take it from the template when they become active.
void ToggleWordWrap(TCustomSyntaxMemo& templateMemo, TCustomSyntaxMemo* active);

// The tab after (next) or before the current one, cyclically; -1 without tabs.
[[nodiscard]] int32_t SwitchTabIndex(int32_t current, int32_t count, bool next);

// The numbered-bookmark items of the editor's popup menu (N = 0..9).
inline constexpr int32_t kBookmarkFirstImage = 26;
[[nodiscard]] std::string SetBookmarkCaption(int32_t n);  // "&N (Ctrl+Shift+N)"
[[nodiscard]] std::string GotoBookmarkCaption(int32_t n); // "&N (Ctrl+N)"
// The editor's OnSetBookmark: bookmarks 0..9 get picture 26 + N and the hint "Znacznik N";
// others stay as the editor made them. Never refuses a bookmark.
void MarkBookmark(TBookmark& bookmark);

// Enabling of the items when "&Edycja" and "&Funkcje" open.
struct TEditMenuState {
    bool CutCopyDelete = false; // a selection exists
    bool Paste = false;         // "&Wklej" and "Wklej &do nowego"
};
[[nodiscard]] TEditMenuState EditMenuState(TCustomSyntaxMemo& memo);
[[nodiscard]] bool CommentEnabled(const TCustomSyntaxMemo& memo);

} // namespace kalvet
