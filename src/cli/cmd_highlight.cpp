// kalvet-tool highlight: a file exported in the colours of its lexer as HTML or RTF.
#include "cli/analysis_options.h"
#include "cli/subcommand.h"
#include "syntax/export.h"

#include <iostream>

namespace kalvet::cli {
namespace {

constexpr const char* kUsage =
    "highlight FILE [--format html|rtf] [-o OUT] [--lexer NAME] [--library FILE]";

int RunHighlight(const std::vector<std::string>& args) {
    std::string format = "html", output, file;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool own = a == "--format" || a == "-o";
        if (own || a == "--lexer" || a == "--library") {
            if (i + 1 >= args.size()) return Fail(a + " needs a value", 2);
            if (own) {
                (a == "-o" ? output : format) = args[++i];
                continue;
            }
            rest.push_back(a);
            rest.push_back(args[++i]);
            continue;
        }
        if (file.empty() && a.rfind("-", 0) != 0) file = a;
        rest.push_back(a);
    }
    if (format != "html" && format != "rtf")
        return Fail("unknown format \"" + format + "\" (html or rtf)", 2);
    if (file.empty()) return Fail(std::string("usage: kalvet-tool ") + kUsage, 2);

    const auto f = LoadAndAnalyse(rest);
    if (!f->rest.empty()) return Fail(std::string("usage: kalvet-tool ") + kUsage, 2);
    std::string result;
    if (format == "html") {
        THtmlExportOptions options;
        options.Title = file.substr(file.find_last_of('/') + 1);
        result = ExportToHtml(f->lines, f->lexer, f->analysis.get(), options);
    } else {
        result = ExportToRtf(f->lines, f->lexer, f->analysis.get());
    }
    if (output.empty()) {
        std::cout.write(result.data(), std::streamsize(result.size()));
        std::cout.flush();
        return std::cout ? 0 : Fail("cannot write the output");
    }
    // The line store's save writes a temporary file and renames it over the target; the
    // bytes go out unchanged (ANSI format, line breaks as they are).
    TSyntMemoStrings out;
    out.SetText(std::move(result));
    out.SaveToFile(output);
    return 0;
}

const Subcommand highlight("highlight", kUsage, &RunHighlight);

} // namespace
} // namespace kalvet::cli
