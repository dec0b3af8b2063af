// Export of an editor's text to HTML or RTF files.
#include "app/export_commands.h"

#include "app/messages.h"
#include "editor/model/memo.h"
#include "platform/atomic_file.h"
#include "syntax/export.h"

namespace kalvet {

// Asks for a target file and writes the editor's text there as HTML or RTF. ExportEditor takes the
// filters and extension for the format from the two small functions, then hands
// WriteFileAtomically a producer that sends the output to a sink. A cancelled dialog and a failed
// write both return false, but only the failure shows a message.
std::vector<TFileFilter> ExportFilters(TExportFormat format) {
    if (format == TExportFormat::Html)
        return {{"HTML files (*.htm, *.html)", "*.htm;*.html"}, {"All files (*.*)", "*.*"}};
    return {{"Rich text files (*.rtf)", "*.rtf"}, {"All files (*.*)", "*.*"}};
}

std::string ExportExtension(TExportFormat format) {
    return format == TExportFormat::Html ? "HTML" : "RTF";
}

bool ExportEditor(IUserDialogs& dialogs, TCustomSyntaxMemo& editor, const std::string& title,
                  TExportFormat format) {
    const auto name = dialogs.SaveFile(ExportFilters(format), ExportExtension(format));
    if (!name) return false;
    // HTML streams into the file as it is made; RTF is made whole first.
    const TByteProducer produce = [&](const TByteSink& sink) {
        if (format == TExportFormat::Html) {
            THtmlExportOptions options;
            options.Title = title;
            ExportToHtml(editor.Lines(), editor.SyntaxAnalyzer(), editor.SyntObj(), options, sink);
        } else {
            sink(ExportToRtf(editor.Lines(), editor.SyntaxAnalyzer(), editor.SyntObj()));
        }
    };
    // A result that tests true means the write failed, so the message belongs in this branch.
    if (WriteFileAtomically(*name, produce, false)) {
        dialogs.Message(msg::kProductName, msg::kSaveError, TMsgIcon::Error, TMsgButtons::Ok);
        return false;
    }
    return true;
}

} // namespace kalvet
