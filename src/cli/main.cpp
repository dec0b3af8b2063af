// kalvet-tool: the engine's command-line face. Dispatches to the registered subcommands.
#include "cli/subcommand.h"
#include "text/line_store.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace kalvet::cli {
namespace {

// Subcommands enter a table sorted by name through the constructors of static Subcommand objects;
// main looks up its first argument there, passes on the remaining ones and returns the function's
// result as the exit status. A std::exception that leaves a subcommand becomes an error message on
// standard error.
struct Entry {
    std::string usage;
    SubcommandFn fn;
};

std::map<std::string, Entry, std::less<>>& Table() {
    // Built on first use, because Subcommand objects in other source files may register before
    // globals of this file exist.
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}

// The usage text on out; status 2 (a usage error) unless it was asked for.
int Usage(std::ostream& out = std::cerr, int status = 2) {
    out << "usage: kalvet-tool SUBCOMMAND [ARGS]\n";
    for (const auto& [name, entry] : Table()) out << "  kalvet-tool " << entry.usage << '\n';
    return status;
}

} // namespace

Subcommand::Subcommand(std::string_view name, std::string_view usage, SubcommandFn fn) {
    // emplace keeps an existing entry, so the first registration of a name stays.
    Table().emplace(std::string(name), Entry{std::string(usage), fn});
}

int Fail(const std::string& message, int exitCode) {
    std::cerr << "error: " << message << '\n';
    return exitCode;
}

std::string ReadFileBytes(const std::string& path) {
    return ReadWholeFile(path);
}

} // namespace kalvet::cli

int main(int argc, char** argv) {
    using namespace kalvet::cli;
    if (argc < 2) return Usage();
    if (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")
        return Usage(std::cout, 0);
    auto it = Table().find(std::string_view(argv[1]));
    if (it == Table().end()) return Usage();
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return it->second.fn(args);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
