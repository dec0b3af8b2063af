// kalvet-tool lexers, lexer-for, menu and lxl: the lexer library from the command line.
#include "cli/numbers.h"
#include "cli/subcommand.h"
#include "platform/codepage.h"
#include "syntax/lexer_check.h"
#include "syntax/syntax_manager.h"

#include "text/line_store.h"
#include <iostream>
#include <optional>

namespace kalvet::cli {
namespace {

// Removes "--library FILE" (and other given options with a value) from args; loads the
// library from FILE or the built-in one with the extra lexers appended.
struct Options {
    std::vector<std::string> positional;
    std::string library;
    std::string current;
    // Set when --current was given, whatever its value; RunMenu parses current only then.
    bool hasCurrent = false;
};

// Takes the argument after an option as its value, whatever it looks like; when an option is
// repeated, the last value wins. Where allowCurrent is false, "--current" is an ordinary
// positional argument and counts towards the number the command accepts.
Options ParseOptions(const std::vector<std::string>& args, bool allowCurrent) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool lib = args[i] == "--library", cur = allowCurrent && args[i] == "--current";
        if (lib || cur) {
            // Thrown and not returned through Fail, because the result here is an Options and not
            // an exit status.
            if (i + 1 >= args.size()) throw std::runtime_error(args[i] + " needs a value");
            (lib ? o.library : o.current) = args[++i];
            o.hasCurrent = o.hasCurrent || cur;
        } else {
            o.positional.push_back(args[i]);
        }
    }
    return o;
}

// An empty path means the same as no --library at all.
void LoadLibrary(TSyntaxManager& manager, const Options& o) {
    if (o.library.empty())
        LoadStandardLexers(manager);
    else
        manager.LoadFromFile(o.library);
}

// Names as UTF-8 for the terminal, escaped so that each record stays on one line.
std::string Out(const std::string& ansi) {
    return EscapeControls(AnsiToUtf8(ansi));
}

int RunLexers(const std::vector<std::string>& args) {
    const Options o = ParseOptions(args, false);
    if (!o.positional.empty()) return Fail("usage: kalvet-tool lexers [--library FILE]", 2);
    TSyntaxManager manager;
    LoadLibrary(manager, o);
    for (int32_t i = 0; i < manager.LexerCount(); ++i) {
        const TLibSyntAnalyzer& l = manager.Lexers(i);
        std::string flags;
        if (l.Internal()) flags += 'I';
        if (!l.SkipSpaces()) flags += 'S';
        if (!l.Gramma().Gramma().empty()) flags += 'G';
        if (flags.empty()) flags = "-";
        // The first column is the index that "menu --current" takes, provided both commands load
        // the same library.
        std::cout << i << '\t' << Out(l.LexerName()) << '\t' << Out(l.Extentions()) << '\t' << flags
                  << '\t' << l.Formats().Count() << '\t' << l.TokenRules().Count() << '\t'
                  << l.BlockRules().Count() << '\t' << l.SubAnalyzers().Count() << '\t'
                  << l.CodeTemplates().Count() << '\n';
    }
    return 0;
}

int RunLexerFor(const std::vector<std::string>& args) {
    const Options o = ParseOptions(args, false);
    if (o.positional.size() != 1)
        return Fail("usage: kalvet-tool lexer-for FILENAME [--library FILE]", 2);
    TSyntaxManager manager;
    LoadLibrary(manager, o);
    const TLibSyntAnalyzer* lexer = manager.FindLexerByFileName(Utf8ToAnsi(o.positional[0]));
    // No match is an ordinary result with status 0: index -1 and an empty name, in the same two
    // columns as a match.
    if (!lexer)
        std::cout << "-1\t\n";
    else
        std::cout << manager.IndexOf(lexer) << '\t' << Out(lexer->LexerName()) << '\n';
    return 0;
}

int RunMenu(const std::vector<std::string>& args) {
    const Options o = ParseOptions(args, true);
    if (!o.positional.empty())
        return Fail("usage: kalvet-tool menu [--library FILE] [--current INDEX]", 2);
    TSyntaxManager manager;
    manager.SetMenuPlainText("czysty tekst");
    LoadLibrary(manager, o);
    TMenuModel menu;
    manager.SetLexersMenu(&menu);
    if (o.hasCurrent) {
        // Parsed after the library is loaded, because the valid range depends on the number of
        // lexers.
        const auto index = ParseInt64(o.current);
        if (!index) return Fail("--current needs a number", 2);
        // A number outside the range is no error and leaves the current lexer unchanged. With
        // three lexers, 2 selects the last one, while 3 and -1 do nothing. Testing before the cast
        // keeps a large number from being narrowed to a valid index.
        if (*index >= 0 && *index < manager.LexerCount())
            manager.SetCurrentLexer(&manager.Lexers(static_cast<int32_t>(*index)));
    }
    for (const TMenuItem& item : menu.Items)
        std::cout << Out(item.Caption) << '\t' << item.Tag << '\t' << (item.Checked ? 1 : 0)
                  << '\n';
    return 0;
}

// Picks the action by its first word together with the exact number of arguments; whatever fits no
// form falls through to the usage message and status 2. The lexer and check actions return 1 when
// they have something to report, which keeps findings apart from wrong usage.
int RunLxl(const std::vector<std::string>& args) {
    // Named like the main window's library, whose files these are.
    TSyntaxManager manager;
    manager.Name = "smManager";
    if (args.size() == 2 && args[0] == "export") {
        // Loads the built-in library alone, not through LoadStandardLexers, which also appends the
        // extra lexers; those would otherwise end up in the exported file.
        manager.LoadFromText(BuiltinLexerLibrary());
        manager.SaveToFile(args[1]);
        return 0;
    }
    if (args.size() == 3 && args[0] == "lexer") {
        // One lexer file: reports what a lexer author got wrong, writes the canonical form.
        TSyntaxManager library;
        TLibSyntAnalyzer& lexer = library.AddLexer();
        std::vector<std::string> skipped;
        LoadLexerFromText(lexer, ReadFileBytes(args[1]), &skipped);
        for (const std::string& s : skipped) std::cerr << "skipped: " << s << '\n';
        for (int32_t i = 0; i < lexer.TokenRules().Count(); ++i) {
            TTokenRule& rule = lexer.TokenRules().Items(i);
            // IsInvalid gives no reason, so the expression is compiled once more just to catch the
            // exception and its message. When Compile does not throw, why keeps its starting text,
            // "empty expression".
            if (!rule.IsInvalid()) continue;
            std::string why = "empty expression";
            try {
                rule.RegExpr().Compile();
            } catch (const std::exception& e) {
                why = e.what();
            }
            std::cerr << "invalid token rule: " << rule.DisplayName() << ": " << why << '\n';
            // Added for the exit status only: the loop that prints skipped has already run, so the
            // reason is not printed twice.
            skipped.push_back(why);
        }
        TSyntMemoStrings out;
        out.SetText(lexer.SaveToText());
        // The file is written even when problems were found, so status 1 does not mean that OUT is
        // missing.
        out.SaveToFile(args[2]);
        return skipped.empty() ? 0 : 1;
    }
    // The sample option is accepted only as the third argument, with its file as the fourth.
    if ((args.size() == 2 || (args.size() == 4 && args[2] == "--sample")) && args[0] == "check") {
        // A library or one lexer: every finding of every lexer, one a line. Hidden rules are
        // looked for in the lexers' sample texts, or in the text of the --sample file.
        const std::string text = ReadFileBytes(args[1]);
        std::optional<std::string> sample;
        if (args.size() == 4) sample = ReadFileBytes(args[3]);
        std::vector<std::string> skipped;
        // Only the first line decides whether the text is a library, so the same word further down
        // does not turn a lexer file into one. For a text without a line break lineEnd is npos,
        // and substr takes the whole text.
        const size_t lineEnd = text.find_first_of("\r\n");
        if (text.substr(0, lineEnd).find("TSyntaxManager") != std::string::npos) {
            manager.LoadFromText(text);
            // Both branches fill the same list, so the report and the count below need not know
            // which kind of file was read.
            skipped = manager.SkippedProperties();
        } else {
            LoadLexerFromText(manager.AddLexer(), text, &skipped);
        }
        // Starts from the skipped entries, so they fail the check as well: two skipped properties
        // and three findings make 5, and even one skipped property alone gives status 1.
        size_t findings = skipped.size();
        // These records belong to the file and not to a lexer; "-" takes the place of the lexer's
        // name, which keeps three columns in each record.
        for (const std::string& s : skipped) std::cout << "-\tfile\tskipped: " << Out(s) << '\n';
        for (int32_t i = 0; i < manager.LexerCount(); ++i) {
            const TLibSyntAnalyzer& lexer = manager.Lexers(i);
            for (const TLexerFinding& f : CheckLexer(lexer, sample)) {
                std::cout << Out(lexer.LexerName()) << '\t' << Out(f.Where) << '\t'
                          << Out(f.Message) << '\n';
                ++findings;
            }
        }
        return findings == 0 ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "roundtrip") {
        // Nothing is changed between loading and saving, so a difference between IN and OUT comes
        // from the reader or the writer of the format.
        manager.LoadFromFile(args[1]);
        manager.SaveToFile(args[2]);
        return 0;
    }
    return Fail("usage: kalvet-tool lxl export OUT | lxl roundtrip IN OUT | lxl lexer IN OUT | "
                "lxl check FILE [--sample TEXT]",
                2);
}

const Subcommand lexers("lexers", "lexers [--library FILE]", &RunLexers);
const Subcommand lexerFor("lexer-for", "lexer-for FILENAME [--library FILE]", &RunLexerFor);
const Subcommand menu("menu", "menu [--library FILE] [--current INDEX]", &RunMenu);
const Subcommand
    lxl("lxl",
        "lxl export OUT | lxl roundtrip IN OUT | lxl lexer IN OUT | lxl check FILE [--sample TEXT]",
        &RunLxl);

} // namespace
} // namespace kalvet::cli
