// Registration of kalvet-tool subcommands: each subcommand file defines a static
// Subcommand object, which adds itself to the dispatcher's table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kalvet::cli {

// Returns the process exit code. args excludes the program and subcommand names.
using SubcommandFn = int (*)(const std::vector<std::string>& args);

struct Subcommand {
    Subcommand(std::string_view name, std::string_view usage, SubcommandFn fn);
};

// Prints "error: <message>" on stderr and returns exitCode.
int Fail(const std::string& message, int exitCode = 1);

// Writes bytes with control characters escaped as \r, \n, \t, \\ and \xHH; for a script
// string also '"' as \" and every byte from 0x7F up as \xHH.
std::string EscapeControls(std::string_view bytes, bool scriptString = false);

// Reads a whole file as bytes; throws on failure.
std::string ReadFileBytes(const std::string& path);

} // namespace kalvet::cli
