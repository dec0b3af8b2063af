// libFuzzer target: the user's and the file system's text that the tools read (a line number
// typed into the input box, chosen file paths), with the properties each result must keep.
#include "tools/text_operations.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::optional<int32_t> number = kalvet::ParseLineNumber(input);
    if (number && input.find_first_of("0123456789") == std::string_view::npos) std::abort();

    // Every byte of the result is either a code-page byte of the path or part of an escape.
    const std::string text = kalvet::HtmlPathText(input);
    if (text.size() < input.size() / 4 || text.find('\\') != std::string::npos) std::abort();

    // Two paths split at the first NUL byte.
    const size_t split = input.find('\0');
    const std::string_view document = input.substr(0, split);
    const std::string_view target = split == input.npos ? input : input.substr(split + 1);
    const std::string relative = kalvet::RelativeFilePath(document, target);
    if (relative.find('\\') != std::string::npos) std::abort();

    const std::string cased = kalvet::ChangeFirstLetterCase(input, true, false);
    if (cased.size() != input.size()) std::abort();
    return 0;
}
