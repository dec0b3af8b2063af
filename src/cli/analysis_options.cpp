// Loading and analysing a file for the analysis subcommands.
#include "cli/analysis_options.h"

#include "platform/codepage.h"

#include <stdexcept>

namespace kalvet::cli {

// Turns command-line arguments into a loaded text, a chosen lexer and a finished analysis, all
// held by one heap object. The arguments are read first, then the library, then the text. The
// lexer comes from --lexer or else from the file name; without one, analysis stays null and
// callers must test it.
std::unique_ptr<AnalysedFile> LoadAndAnalyse(const std::vector<std::string>& args) {
    auto f = std::make_unique<AnalysedFile>();
    std::string file, lexerName, library;
    bool haveLexer = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--lexer" || args[i] == "--library") {
            if (i + 1 >= args.size()) throw std::runtime_error(args[i] + " needs a value");
            (args[i] == "--lexer" ? lexerName : library) = args[i + 1];
            // Kept apart from the name, so that an empty --lexer value is still looked up instead
            // of falling back to the file name.
            haveLexer = haveLexer || args[i] == "--lexer";
            ++i;
        } else if (file.empty() && args[i].rfind("-", 0) != 0) {
            file = args[i];
        } else {
            // A second file name or an unknown option ends up here; the caller decides whether to
            // refuse it.
            f->rest.push_back(args[i]);
        }
    }
    if (file.empty()) throw std::runtime_error("no FILE given");
    if (library.empty())
        LoadStandardLexers(f->library);
    else
        f->library.LoadFromFile(library);
    f->lines.LoadFromFile(file);
    if (haveLexer) {
        const std::string wanted = Utf8ToAnsi(lexerName);
        for (int32_t i = 0; i < f->library.LexerCount() && !f->lexer; ++i)
            if (f->library.Lexers(i).LexerName() == wanted) f->lexer = &f->library.Lexers(i);
        if (!f->lexer) throw std::runtime_error("no lexer named \"" + lexerName + "\"");
    } else {
        f->lexer = f->library.FindLexerByFileName(Utf8ToAnsi(file));
    }
    if (f->lexer) {
        // The callback reaches lines through this raw address, which stays good after the return:
        // moving the unique_ptr does not move the object.
        AnalysedFile* raw = f.get();
        f->analysis = std::make_unique<TClientSyntAnalyzer>(
            *f->lexer, [raw] { return &raw->lines; }, nullptr, nullptr);
        f->analysis->AnalyzeAll();
    }
    return f;
}

} // namespace kalvet::cli
