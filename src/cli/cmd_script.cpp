// kalvet-tool script FILE: runs an editing script ("-" reads it from standard input).
#include "cli/script_parser.h"
#include "cli/subcommand.h"

#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace kalvet::cli {
namespace {

// Loads the whole script into memory, from the named file or from standard input, and only then
// runs it. A wrong argument count or an unreadable file gives status 2; otherwise the status is
// that of RunScript.
int RunScriptFile(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail("usage: kalvet-tool script FILE", 2);
    std::string script;
    if (args[0] == "-") {
        // Unlike >>, istreambuf_iterator keeps blanks and line ends.
        script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        try {
            script = ReadFileBytes(args[0]);
        } catch (const std::exception& e) {
            return Fail(e.what(), 2);
        }
    }
    return RunScript(script, std::cout, std::cerr);
}

const Subcommand scriptCommand("script", "script FILE", &RunScriptFile);

} // namespace
} // namespace kalvet::cli
