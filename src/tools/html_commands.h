// The HTML insertion commands of the main window on the active editor: tag pairs around the
// selection, aligned SPAN, single insertions (<BR>, &nbsp;), a colour value and the relative
// path of a file. upper is the option "Duże znaki wstawianego kodu HTML", read by the caller
// at every command.
#pragma once

#include "editor/model/memo.h"
#include "tools/tool_dialogs.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kalvet {

// Wraps the selection in <tag> and </tag>; the caret ends where it was plus the length of the
// opening tag, on its line (between the tags when nothing was selected).
void InsertHtmlTagDouble(TCustomSyntaxMemo& memo, std::string_view tag, bool upper);

// The alignment values by the item's Tag: 0 left, 1 center, 2 right, 3 justify.
inline constexpr const char* kHtmlAlignValues[] = {"left", "center", "right", "justify"};
// Wraps the selection in <SPAN STYLE="text-align:VALUE"> and </SPAN>, as the tag pair does;
// the case option governs the whole opening text, the value included.
void InsertHtmlTagAlign(TCustomSyntaxMemo& memo, int32_t alignTag, bool upper);

// Inserts the item's text ("<BR>" in the option's case; "&nbsp;" always in lower case).
void InsertHtmlText(TCustomSyntaxMemo& memo, std::string_view hint, bool upper);

// "#RRGGBB" of a colour 0x00BBGGRR, upper-case hexadecimal digits.
[[nodiscard]] std::string HtmlColorText(TColor color);
// Asks for a colour and inserts its "#RRGGBB" (the case option does not apply).
void InsertHtmlColor(TCustomSyntaxMemo& memo, IToolDialogs& dialogs);

// The file chooser and the message of the path command (UTF-8).
inline constexpr const char* kChooseFileTitle = "Wskaż scieżkę do pliku";
inline constexpr const char* kChooseFileFilterName = "Wszystkie pliki";
inline constexpr const char* kChooseFileFilterMask = "*.*";
inline constexpr const char* kUnsavedDocumentMessage =
    "Dokument nie został jeszcze ani razu zapisany. Została wstawiona ścieżka bezwzględna.";

// Asks for a file and inserts its path relative to the document's file (documentFile, the
// editor's full path, empty for an untitled document). When documentFile names no existing
// file, inserts the chosen full path and then tells the user so.
void InsertRelativePath(TCustomSyntaxMemo& memo, const std::string& documentFile,
                        IToolDialogs& dialogs);

} // namespace kalvet
