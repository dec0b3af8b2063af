// Interpreting the command line.
#include "app/start_options.h"

#include "app/documents.h"

#include <algorithm>

namespace kalvet {

namespace {
// Turns the first command-line argument into one outcome: hidden start, unread settings, help, a
// file to open or a refused path. The two switches are compared in ASCII lower case and return at
// once, before the argument is looked at as a path. Anything else is made absolute, checked for
// length and then looked up on disk.
std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}
} // namespace

std::string AbsolutePath(const std::string& path, const std::string& currentDir) {
    if (path.empty() || path.front() == '/' || currentDir.empty()) return path;
    std::string dir = currentDir;
    if (dir.back() != '/') dir += '/';
    // With currentDir "/home/u", both "./a.txt" and "a.txt" give "/home/u/a.txt"; a "../" stays in
    // the path as typed.
    return path.rfind("./", 0) == 0 ? dir + path.substr(2) : dir + path;
}

TStartOptions ParseStartOptions(const std::vector<std::string>& args,
                                const std::string& currentDir) {
    TStartOptions options;
    if (args.empty()) return options;
    const std::string& first = args.front();
    const std::string lower = AsciiLower(first);
    // Since switches win over files, a file really called "-h" has to be given as "./-h".
    if (lower == "-h") {
        options.Hidden = true;
        return options;
    }
    if (lower == "-r") {
        options.SkipStoredSettings = true;
        return options;
    }
    const std::string path = AbsolutePath(first, currentDir);
    if (path.size() > kMaxPathBytes) {
        options.PathTooLong = true;
        return options;
    }
    if (FileExists(path))
        options.FileName = path;
    else if (first == "--help")
        options.Help = true;
    return options;
}

std::string UsageText() {
    return "Kalvet Pro - edytor tekstu i kodu źródłowego\n"
           "\n"
           "Użycie: kalvet [-h | -r | PLIK]\n"
           "\n"
           "  PLIK   otwiera plik; gdy program już działa, plik otwiera się w jego oknie\n"
           "  -h     uruchamia program ukryty w szufladce\n"
           "  -r     uruchamia program z ustawieniami domyślnymi (zapisane nie są czytane)\n"
           "  --help wypisuje ten tekst\n"
           "\n"
           "Brane jest pod uwagę tylko pierwsze polecenie.\n";
}

} // namespace kalvet
