// kalvet-tool highlight: a file exported in the colours of its lexer as HTML or RTF.
#include "cli/analysis_options.h"
#include "cli/subcommand.h"
#include "syntax/export.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet::cli {
namespace {

// The output as it is written: standard output, or the named file, created or emptied. Every
// failed write throws with the system's reason; a regular file left half written is removed.
class TOutput {
public:
    explicit TOutput(const std::string& path) : FPath(path) {
        if (path.empty()) return;
        // A pipe without a reader is an error at once rather than a wait.
        FFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                     0666);
        const int flags = FFd < 0 ? -1 : ::fcntl(FFd, F_GETFL);
        if (flags < 0 || ::fcntl(FFd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int err = errno;
            if (FFd >= 0) ::close(FFd);
            FFd = -1;
            throw std::runtime_error("cannot create " + path + ": " + std::strerror(err));
        }
    }
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;
    ~TOutput() {
        if (FPath.empty() || FFd < 0) return;
        // Still open: the export stopped early. The name goes if it is the file written.
        struct stat written = {};
        struct stat named = {};
        const bool remove = ::fstat(FFd, &written) == 0 && S_ISREG(written.st_mode) &&
                            ::lstat(FPath.c_str(), &named) == 0 && named.st_dev == written.st_dev &&
                            named.st_ino == written.st_ino;
        ::close(FFd);
        if (remove) ::unlink(FPath.c_str());
    }

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t put = ::write(FFd, bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) Failed(put < 0 ? errno : EIO);
            bytes.remove_prefix(size_t(put));
        }
    }
    // Ends the output; a file whose closing reports an error is a failure too.
    void Close() {
        if (FPath.empty()) return;
        const int fd = FFd;
        FFd = -1;
        if (::close(fd) != 0) {
            const int err = errno;
            ::unlink(FPath.c_str());
            Failed(err);
        }
    }

private:
    [[noreturn]] void Failed(int err) const {
        throw std::runtime_error("cannot write " +
                                 (FPath.empty() ? std::string("the output") : FPath) + ": " +
                                 std::strerror(err));
    }

    std::string FPath;
    int FFd = STDOUT_FILENO;
};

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
    TOutput out(output);
    if (format == "html") {
        THtmlExportOptions options;
        options.Title = file.substr(file.find_last_of('/') + 1);
        ExportToHtml(f->lines, f->lexer, f->analysis.get(), options,
                     [&out](std::string_view bytes) { out.Write(bytes); });
    } else {
        out.Write(ExportToRtf(f->lines, f->lexer, f->analysis.get()));
    }
    out.Close();
    return 0;
}

const Subcommand highlight("highlight", kUsage, &RunHighlight);

} // namespace
} // namespace kalvet::cli
