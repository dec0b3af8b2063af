// Runs arbitrary text as an editing script. Lines that would reach the file system (open,
// save, props, tool path; tool lines with an escape, which may spell "path") are dropped, so the
// run exercises the parser and the editor only.
#include "cli/script_parser.h"
#include "platform/codepage.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string script;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        size_t first = line.find_first_not_of(" \t");
        const std::string_view word =
            first == std::string_view::npos ? std::string_view() : line.substr(first, 5);
        const bool touchesFiles = kalvet::SameTextCI(word.substr(0, 4), "open") ||
                                  kalvet::SameTextCI(word.substr(0, 4), "save") ||
                                  kalvet::SameTextCI(word, "props") ||
                                  (kalvet::SameTextCI(word.substr(0, 4), "tool") &&
                                   (kalvet::UpperCase(line).find("PATH") != std::string::npos ||
                                    line.find('\\') != std::string_view::npos));
        if (!touchesFiles) {
            script.append(line);
            script += '\n';
        }
        start = end + 1;
    }
    std::ostringstream out, err;
    kalvet::cli::RunScript(script, out, err);
    return 0;
}
