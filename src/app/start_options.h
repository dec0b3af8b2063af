// The program's command line: "-h" (start hidden in the tray), "-r" (leave the stored settings
// unread) or the path of a file to open; only the first argument counts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kalvet {

// The longest path the program takes, in bytes: the system's limit less its terminating NUL.
// Longer paths are refused as a whole, never cut (a cut path may name another file).
inline constexpr size_t kMaxPathBytes = 4095;

// The message that refuses such a path.
inline constexpr const char* kPathTooLongText = "Ścieżka pliku jest zbyt długa.";

struct TStartOptions {
    bool Hidden = false;             // "-h" in any case
    bool SkipStoredSettings = false; // "-r" in any case
    bool Help = false;               // "--help", when no file of that name exists
    // The absolute path of the existing file the first argument names; empty otherwise.
    std::string FileName;
    // The first argument named a path longer than kMaxPathBytes (it is not opened).
    bool PathTooLong = false;
};

// args: the arguments after the program's name. A relative path is made absolute against
// currentDir (without resolving links, so the path stays the one the user gave).
[[nodiscard]] TStartOptions ParseStartOptions(const std::vector<std::string>& args,
                                              const std::string& currentDir);
[[nodiscard]] std::string AbsolutePath(const std::string& path, const std::string& currentDir);

// The text printed for "--help".
[[nodiscard]] std::string UsageText();

} // namespace kalvet
