// The export actions: the whole text of an editor, coloured by its lexer, written as an HTML
// page or as RTF into a file the user names.
#pragma once

#include "app/user_dialogs.h"

#include <string>
#include <vector>

namespace kalvet {

class TCustomSyntaxMemo;

enum class TExportFormat : uint8_t { Html, Rtf };

// The save dialog's filters and default extension of a format.
[[nodiscard]] std::vector<TFileFilter> ExportFilters(TExportFormat format);
[[nodiscard]] std::string ExportExtension(TExportFormat format);

// Asks for the target file (the dialog asks before overwriting) and writes the export there.
// title (UTF-8) names the HTML page. A failed write is told with the save-error message.
// True when the file was written.
bool ExportEditor(IUserDialogs& dialogs, TCustomSyntaxMemo& editor, const std::string& title,
                  TExportFormat format);

} // namespace kalvet
