// kalvet-tool info and convert: load a file through the line store, report or re-save it.
#include "cli/numbers.h"
#include "cli/subcommand.h"
#include "text/line_store.h"

#include <iostream>

namespace kalvet::cli {
namespace {

// Loads a file through the line store and either reports its format numbers and counts or saves it
// under a second name. For convert, the requested formats are set between loading and saving, so
// they change what is written and not how the input is read. Wrong arguments end with status 2
// before a file is opened.
int RunInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail("usage: kalvet-tool info FILE", 2);
    TSyntMemoStrings lines;
    lines.LoadFromFile(args[0]);
    std::cout << "TextFormat\t" << int(lines.TextFormat()) << '\n'
              << "LineBreakFormat\t" << int(lines.LineBreakFormat()) << '\n'
              << "Count\t" << lines.Count() << '\n'
              << "TextLength\t" << lines.TextLength() << '\n'
              << "Lossy\t" << lines.LossyCount() << '\n';
    return 0;
}

// Parses a format number 0..255 given after an option.
bool ParseFormat(const std::string& text, uint8_t& value) {
    // The range is tested on the wide value, before the cast: 256 would otherwise be narrowed to 0
    // and pass as a valid format.
    const auto v = ParseInt64(text);
    if (!v || *v < 0 || *v > 255) return false;
    value = static_cast<uint8_t>(*v);
    return true;
}

int RunConvert(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    // Whether an option was given is kept apart from its value, since 0 is a valid number for
    // both. Without the flag, "--text-format 0" would look the same as no option, which keeps the
    // format found on loading.
    bool setText = false, setBreaks = false;
    uint8_t textFormat = 0, lineBreaks = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--text-format" || a == "--line-breaks") {
            const bool text = a == "--text-format";
            // Text formats beyond 3 have no encoding; any line-break value is defined.
            uint8_t& target = text ? textFormat : lineBreaks;
            // The tests run from left to right, so args[i + 1] is read only when it exists. The
            // limit of 3 applies to text formats alone: "--text-format 4" is refused,
            // "--line-breaks 4" is accepted.
            if (i + 1 >= args.size() || !ParseFormat(args[i + 1], target) || (text && target > 3))
                return Fail(
                    a + (text ? " needs a number from 0 to 3" : " needs a number from 0 to 255"),
                    2);
            (a == "--text-format" ? setText : setBreaks) = true;
            ++i;
        } else {
            // Unknown options count as file names, so "convert a b --x" gives three names and ends
            // in the usage message.
            files.push_back(a);
        }
    }
    if (files.size() != 2)
        return Fail("usage: kalvet-tool convert IN OUT [--text-format N] [--line-breaks N]", 2);
    TSyntMemoStrings lines;
    lines.LoadFromFile(files[0]);
    if (setText) lines.SetTextFormat(textFormat);
    if (setBreaks) lines.SetLineBreakFormat(lineBreaks);
    lines.SaveToFile(files[1]);
    return 0;
}

const Subcommand info("info", "info FILE", &RunInfo);
const Subcommand convert("convert", "convert IN OUT [--text-format N] [--line-breaks N]",
                         &RunConvert);

} // namespace
} // namespace kalvet::cli
