// kalvet-tool highlight: a file exported in the colours of its lexer as HTML or RTF.
#include "cli/analysis_options.h"
#include "cli/subcommand.h"
#include "platform/atomic_file.h"
#include "syntax/export.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace kalvet::cli {
namespace {

// Writes everything to standard output; a failed write throws with the system's reason.
void WriteToStdout(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0)
            throw std::runtime_error(std::string("cannot write the output: ") +
                                     std::strerror(put < 0 ? errno : EIO));
        bytes.remove_prefix(size_t(put));
    }
}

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
    // A closed pipe is reported as a failed write, not by the default signal's silent end.
    std::signal(SIGPIPE, SIG_IGN);
    const TByteProducer produce = [&](const TByteSink& sink) {
        if (format == "html") {
            THtmlExportOptions options;
            options.Title = file.substr(file.find_last_of('/') + 1);
            ExportToHtml(f->lines, f->lexer, f->analysis.get(), options, sink);
        } else {
            sink(ExportToRtf(f->lines, f->lexer, f->analysis.get()));
        }
    };
    if (output.empty()) {
        produce(WriteToStdout);
        return 0;
    }
    // The page streams into a temporary file renamed over the target at the end, so that a
    // failure leaves an existing file as it was; a pipe or device is written to directly.
    if (const auto failed = WriteFileAtomically(output, produce, false)) {
        const bool created =
            failed->Stage == TWriteStage::Folder || failed->Stage == TWriteStage::Create;
        return Fail(std::string(created ? "cannot create " : "cannot write ") + output + ": " +
                    failed->Reason);
    }
    return 0;
}

const Subcommand highlight("highlight", kUsage, &RunHighlight);

} // namespace
} // namespace kalvet::cli
