// HTML insertion commands on the active editor.
#include "tools/html_commands.h"

#include "tools/text_operations.h"
#include "tools/update_scope.h"

#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kalvet {
namespace {

// Builds HTML text and puts it into the editor at the selection. The two wrapping commands share
// InsertAround, which reads the selection, encloses it and places the caret. The colour and path
// commands ask a dialog first and leave the text alone when it returns no value.
void InsertAround(TCustomSyntaxMemo& memo, const std::string& opening, const std::string& closing) {
    const TMemoUpdateScope update(memo);
    const TPoint caret = memo.CaretPos();
    memo.InsertText(opening + memo.SelText() + closing);
    // The caret was read before the insertion could move it. From column 4, "<B>" takes it to
    // column 7, just inside the pair when nothing was selected.
    memo.SetCaretPos({caret.X + int32_t(opening.size()), caret.Y});
}

} // namespace

void InsertHtmlTagDouble(TCustomSyntaxMemo& memo, std::string_view tag, bool upper) {
    const std::string name(tag);
    InsertAround(memo, HtmlCase("<" + name + ">", upper), HtmlCase("</" + name + ">", upper));
}

void InsertHtmlTagAlign(TCustomSyntaxMemo& memo, int32_t alignTag, bool upper) {
    // Checked before the table is indexed and before any edit, so a bad value such as 4 leaves the
    // text unchanged.
    if (alignTag < 0 || alignTag >= int32_t(std::size(kHtmlAlignValues)))
        throw std::out_of_range("Alignment " + std::to_string(alignTag) + " is out of range");
    const std::string opening =
        std::string("<SPAN STYLE=\"text-align:") + kHtmlAlignValues[alignTag] + "\">";
    InsertAround(memo, HtmlCase(opening, upper), HtmlCase("</SPAN>", upper));
}

void InsertHtmlText(TCustomSyntaxMemo& memo, std::string_view hint, bool upper) {
    // Entity names are case sensitive in HTML, so this one is exempt from the option.
    memo.InsertText(HtmlCase(hint, upper && hint != "&nbsp;"));
}

std::string HtmlColorText(TColor color) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "#";
    // The lowest byte is red, so 0x00336699 yields 99, 66, 33 and the text "#996633".
    for (const int shift : {0, 8, 16}) { // red, green, blue
        const auto component = uint8_t(uint32_t(color) >> shift);
        text += kHex[component >> 4];
        text += kHex[component & 15];
    }
    return text;
}

void InsertHtmlColor(TCustomSyntaxMemo& memo, IToolDialogs& dialogs) {
    if (const std::optional<TColor> color = dialogs.ChooseColor())
        memo.InsertText(HtmlColorText(*color));
}

void InsertRelativePath(TCustomSyntaxMemo& memo, const std::string& documentFile,
                        IToolDialogs& dialogs) {
    const std::optional<std::string> target =
        dialogs.ChooseFile(kChooseFileTitle, kChooseFileFilterName, kChooseFileFilterMask);
    if (!target) return;
    std::error_code error;
    // The error_code overload does not throw on a file system error; it returns false, and the
    // absolute path is inserted.
    const bool saved =
        !documentFile.empty() && std::filesystem::is_regular_file(documentFile, error);
    if (!saved) {
        memo.InsertText(HtmlPathText(*target));
        dialogs.ShowInformation(kUnsavedDocumentMessage);
        return;
    }
    memo.InsertText(HtmlPathText(RelativeFilePath(documentFile, *target)));
}

} // namespace kalvet
