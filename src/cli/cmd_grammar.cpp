// kalvet-tool grammar: compiles the grammar text of a file and prints its rules, branches and
// items, one a line, a group's branches indented under its item.
#include "cli/subcommand.h"
#include "platform/codepage.h"
#include "syntax/grammar.h"

#include <iostream>

namespace kalvet::cli {
namespace {

// Compiles a grammar file against a list of token type names and prints the result as an indented
// tree. Run reads the arguments, loads the text and compiles it, then writes a line for each rule
// and lets PrintBranches add what lies below. The output is gathered in one string and printed
// last, so an exception on the way leaves no partial tree on standard output.
constexpr const char* kUsage = "grammar FILE [--types NAME,NAME,...]";

std::string Out(const std::string& ansi) {
    return EscapeControls(AnsiToUtf8(ansi));
}

// Appends to out and calls itself for groups, one tab deeper each time.
void PrintBranches(const TParserRule& rule, const std::string& indent, std::string& out) {
    for (int32_t b = 0; b < rule.Count(); ++b) {
        const TParserRuleBranch& branch = rule.Branches(b);
        out +=
            indent + "branch\t" + std::to_string(b) + '\t' + std::to_string(branch.Count()) + '\n';
        for (int32_t i = 0; i < branch.Count(); ++i) {
            const TParserRuleItem& item = branch.Items(i);
            out += indent + '\t' + std::to_string(int32_t(item.Kind())) + '\t' + Out(item.Text()) +
                   '\t' + std::to_string(item.MinCount()) + '\t' + std::to_string(item.MaxCount()) +
                   '\t' + std::to_string(item.TokenTypeIndex()) + '\t' + (item.Rule() ? "1" : "0") +
                   '\n';
            // Only a rule owned by the item is followed. An item that merely refers to a rule
            // shows the flag 1 and nothing more, so a grammar rule that refers to itself does not
            // make this recursion endless.
            if (item.OwnsRule()) PrintBranches(*item.Rule(), indent + "\t", out);
        }
    }
}

// Comma-separated names; an empty list item is an empty name.
std::vector<std::string> SplitTypes(const std::string& list) {
    // Empty items keep their place, so later names hold their positions: "A,,B" gives "A", "" and
    // "B", and an empty list gives one empty name.
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        // For the last name comma is npos, and the count npos - start is larger than what remains;
        // substr then stops at the end of the list.
        names.push_back(Utf8ToAnsi(list.substr(start, comma - start)));
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

int Run(const std::vector<std::string>& args) {
    std::string file;
    std::vector<std::string> types = DefaultTokenTypeNames();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--types") {
            if (i + 1 >= args.size())
                return Fail(std::string("--types needs a value\nusage: kalvet-tool ") + kUsage, 2);
            // Replaces the whole default list and does not add to it.
            types = SplitTypes(args[++i]);
        } else if (file.empty()) {
            // The first argument other than --types is the file, even when it begins with a dash.
            file = args[i];
        } else {
            return Fail("unexpected argument \"" + args[i] + "\"\nusage: kalvet-tool " + kUsage, 2);
        }
    }
    if (file.empty()) return Fail(std::string("missing FILE\nusage: kalvet-tool ") + kUsage, 2);
    TSyntMemoStrings lines;
    lines.LoadFromFile(file);
    TGrammaAnalyzer grammar;
    // The text has to be in place before CompileGrammar, which is given only the type names.
    grammar.SetGramma(lines.Text());
    grammar.CompileGrammar(types);
    std::string out;
    for (int32_t r = 0; r < grammar.RuleCount(); ++r) {
        const TParserRule& rule = grammar.Rules(r);
        out += Out(rule.Name()) + '\t' + std::to_string(rule.Count()) + '\t' +
               (rule.IsValid() ? "1" : "0") + '\n';
        PrintBranches(rule, "\t", out);
    }
    std::cout << out;
    return 0;
}

const Subcommand grammar("grammar", kUsage, &Run);

} // namespace
} // namespace kalvet::cli
