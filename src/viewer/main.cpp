// kalvet-view: the editor widget alone, for developers and testers. Shows FILE in the editor
// with its lexer, runs an editing script on it, and can render the result into a PNG.
#include "cli/script_parser.h"
#include "editor/view/syntax_memo_widget.h"
#include "platform/codepage.h"
#include "platform/file_read.h"
#include "syntax/syntax_manager.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Loads one file into a stand-alone editor widget, chooses its lexer, runs an optional script on
// it, and then either enters the event loop or saves a picture and ends. Control runs straight
// down main, and a stage that fails returns at once: 2 for bad arguments or an unknown lexer, 1
// for a file that cannot be read or written, or the script's own code. The platform variable has
// to be set before QApplication is built, because Qt picks its platform there.
constexpr char kUsage[] =
    "usage: kalvet-view FILE [--lexer NAME|-] [--script S] [--size WxH] [-o OUT.png]\n";

struct Options {
    std::string file;
    std::optional<std::string> lexer;
    std::string script;
    int width = 800, height = 600;
    std::string output;
};

// The trailing %c catches leftovers: "800x600" converts two items and passes, "800x600px" converts
// three and is refused. On failure w and h may already be overwritten, so the caller drops its
// whole Options.
bool ParseSize(const char* text, int& w, int& h) {
    char tail = 0;
    return std::sscanf(text, "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 16384 &&
           h <= 16384;
}

// An option standing last without its value matches no option branch and, as it starts with '-',
// is no file either, so parsing fails. A second file name fails the same way.
std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--lexer" && hasValue)
            o.lexer = argv[++i];
        else if (a == "--script" && hasValue)
            o.script = argv[++i];
        else if (a == "--size" && hasValue) {
            if (!ParseSize(argv[++i], o.width, o.height)) return std::nullopt;
        } else if (a == "-o" && hasValue)
            o.output = argv[++i];
        else if (!a.empty() && a[0] != '-' && o.file.empty())
            o.file = a;
        else
            return std::nullopt;
    }
    if (o.file.empty()) return std::nullopt;
    return o;
}

} // namespace

int main(int argc, char** argv) {
    // Help is looked for before parsing, even among option values, so it works without a FILE.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::cout << kUsage;
            return 0;
        }
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    // Rendering into a file needs no screen.
    if (!options->output.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    kalvet::TSyntaxManager library;
    kalvet::LoadStandardLexers(library);
    kalvet::TSyntaxMemoWidget widget;
    widget.resize(options->width, options->height);
    kalvet::TSyntaxMemo& memo = widget.Memo();
    try {
        memo.LoadFromFile(options->file);
    } catch (const std::exception& e) {
        std::cerr << "kalvet-view: " << options->file << ": " << e.what() << '\n';
        return 1;
    }
    kalvet::TSyntAnalyzer* lexer = nullptr;
    if (!options->lexer) {
        lexer = library.FindLexerByFileName(options->file);
    } else if (*options->lexer != "-") {
        // Lexer names are compared byte for byte in the code page, so the UTF-8 argument is
        // converted first. Letter case counts.
        const std::string name = kalvet::Utf8ToAnsi(*options->lexer);
        for (int32_t i = 0; i < library.LexerCount() && !lexer; ++i)
            if (library.Lexers(i).LexerName() == name) lexer = &library.Lexers(i);
        if (!lexer) {
            std::cerr << "kalvet-view: unknown lexer \"" << *options->lexer << "\"\n";
            return 2;
        }
    }
    memo.SetSyntaxAnalyzer(lexer);
    widget.setWindowTitle(QString::fromLocal8Bit(options->file.c_str()) + " - kalvet-view");
    widget.show();
    QApplication::processEvents();

    if (!options->script.empty()) {
        const kalvet::TFileRead script = kalvet::ReadRegularFile(options->script, 64 << 20);
        if (script.Status != kalvet::TFileReadStatus::Ok) {
            std::cerr << "kalvet-view: cannot read " << options->script << '\n';
            return 1;
        }
        kalvet::cli::ScriptContext context(std::cout, memo, library);
        // A failing script ends the program before any picture is written.
        if (const int rc = kalvet::cli::RunScript(script.Bytes, context, std::cerr); rc != 0)
            return rc;
    }
    if (options->output.empty()) return app.exec();

    // Finishes the analysis first, so that the picture does not depend on how far it has got. The
    // pointer is tested because there may be no analysis object.
    if (kalvet::TClientSyntAnalyzer* analysis = memo.SyntObj()) analysis->AnalyzeAll();
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    if (!image.save(QString::fromLocal8Bit(options->output.c_str()), "PNG")) {
        std::cerr << "kalvet-view: cannot write " << options->output << '\n';
        return 1;
    }
    return 0;
}
