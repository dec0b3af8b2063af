// kalvet-tool regex: compiles an expression, matches it anchored at one position of a text and
// prints the match length, optionally the groups and a substitution.
#include "cli/numbers.h"
#include "cli/subcommand.h"
#include "platform/codepage.h"
#include "regex/regex.h"

#include <iostream>
#include <optional>

namespace kalvet::cli {
namespace {

// Compiles an expression, tries it at one position of a text and prints the match length, with the
// groups and a filled-in template on request. Run first separates options from positional
// arguments, then settles pattern, text and position in that order, and only then matches. Strings
// from the command line are converted to the ANSI code page, while bytes from files are used as
// read. Usage errors and a caught RegExprError both end with status 2.
constexpr const char* kUsage =
    "regex [--modifiers N] [--groups] [--substitute TEMPLATE] [--pattern-file F] "
    "[--text-file F] PATTERN TEXT [POS]";

// Text of the code page as escaped UTF-8 for the terminal.
std::string Out(const std::string& ansi) {
    return EscapeControls(AnsiToUtf8(ansi));
}

int UsageError(const std::string& why) {
    return Fail(why + "\nusage: kalvet-tool " + kUsage, 2);
}

int Run(const std::vector<std::string>& args) {
    uint16_t modifiers = kDefaultModifiers;
    bool groups = false;
    // Optional, so that an empty template still prints its line, while no --substitute prints
    // none.
    std::optional<std::string> tmpl;
    std::optional<std::string> pattern;
    std::optional<std::string> text;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--groups") {
            groups = true;
        } else if (a == "--modifiers" || a == "--substitute" || a == "--pattern-file" ||
                   a == "--text-file") {
            if (!hasValue) return UsageError("missing value after " + a);
            const std::string& v = args[++i];
            if (a == "--modifiers") {
                const auto n = ParseInt64(v);
                // Tested before narrowing to 16 bits: 65536 would otherwise become 0.
                if (!n || *n < 0 || *n > 0xFFFF) return UsageError("bad modifiers \"" + v + "\"");
                modifiers = uint16_t(*n);
            } else if (a == "--substitute") {
                tmpl = Utf8ToAnsi(v);
            } else if (a == "--pattern-file") {
                pattern = ReadFileBytes(v);
            } else {
                text = ReadFileBytes(v);
            }
        } else {
            // Arguments that are not known options stay positional even with a leading dash, so a
            // pattern such as "-x" or a negative POS can be given directly.
            positional.push_back(a);
        }
    }
    // Index of the first positional argument not yet used. A file option frees its place: with
    // "--pattern-file p abc 2", abc is the text and 2 the position.
    size_t next = 0;
    if (!pattern) {
        if (next >= positional.size()) return UsageError("missing PATTERN");
        pattern = Utf8ToAnsi(positional[next++]);
    }
    if (!text) {
        if (next >= positional.size()) return UsageError("missing TEXT");
        text = Utf8ToAnsi(positional[next++]);
    }
    // The default is 1, not 0. Any 32-bit number is let through, negative ones included, and
    // MatchLength decides what it means.
    int32_t pos = 1;
    if (next < positional.size()) {
        const auto n = ParseInt64(positional[next++]);
        if (!n || *n < INT32_MIN || *n > INT32_MAX)
            return UsageError("bad POS \"" + positional[next - 1] + "\"");
        pos = int32_t(*n);
    }
    if (next < positional.size())
        return UsageError("unexpected argument \"" + positional[next] + "\"");

    TecRegExpr re(*pattern, modifiers);
    std::string out;
    try {
        // Has to run before the calls below, which read the outcome of this match from re. The
        // result is gathered in out, so a RegExprError in a later step leaves standard output
        // empty.
        out = std::to_string(re.MatchLength(*text, pos)) + '\n';
        // Goes to standard error, so the records on standard output keep their form.
        if (re.BudgetExhausted()) std::cerr << "note: the match ran out of its work budget\n";
        if (groups) {
            for (int32_t i = 0; i < re.GroupCount(); ++i) {
                out += std::to_string(i) + '\t' + std::to_string(re.MatchStart(i)) + '\t' +
                       std::to_string(re.MatchEnd(i)) + '\t' + Out(re.GroupText(*text, i)) + '\n';
            }
        }
        if (tmpl) out += Out(re.Substitute(*text, *tmpl)) + '\n';
    } catch (const RegExprError& e) {
        return Fail(e.what(), 2);
    }
    std::cout << out;
    return 0;
}

Subcommand reg("regex", kUsage, &Run);

} // namespace
} // namespace kalvet::cli
