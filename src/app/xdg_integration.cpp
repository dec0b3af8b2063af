// XDG files of the desktop integration: desktop entries, mimeapps.list, autostart.
#include "app/xdg_integration.h"

#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kalvet {

namespace {

// Writes the desktop entries and the text/plain default in mimeapps.list, and can put the earlier
// default back. The list is edited as text: it is split into lines, the lines of one key are
// replaced and the rest is copied unchanged. SetAsTextHandler records the previous value in a file
// of its own, which RestoreTextHandler later reads and deletes. Files are read back after writing,
// and failures are thrown as std::runtime_error. Nothing is cached, so each query sees the files
// as they are on disk.
constexpr std::string_view kDefaultGroup = "[Default Applications]";
constexpr std::string_view kTextPlain = "text/plain";

std::string FolderOf(const std::string& file) {
    return file.substr(0, file.rfind('/'));
}

// A file that cannot be opened gives nothing, while an empty one gives an empty string;
// RestoreTextHandler depends on telling a missing record from an existing one.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes and reads back; throws when the file does not hold data afterwards.
void WriteChecked(const std::string& path, const std::string& data) {
    if (const auto failed = WriteFileAtomically(path, data, true))
        throw std::runtime_error("Cannot write file \"" + path + "\". " + failed->Reason);
    // A file that cannot be opened again compares unequal too, so it also ends in the exception.
    if (ReadFile(path) != data)
        throw std::runtime_error("File \"" + path + "\" does not hold what was written");
}

// A relative value counts as unset. With the variable unset and HOME "/home/u", ".config" gives
// "/home/u/.config"; with neither usable the result is empty, which the writing methods must
// refuse.
std::string EnvFolder(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/" + underHome;
    return {};
}

// The lines of text with their line breaks, so that joining them gives the text back.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The views point into text, so the caller's string must outlive them. "a\nb" gives "a\n" and
    // "b".
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Line breaks are stripped at the end because the lines from SplitLines still carry theirs,
    // "\r\n" included.
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool IsGroupHeader(std::string_view line) {
    line = Trim(line);
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// The key of a "key=value" line, or empty.
std::string_view KeyOf(std::string_view line) {
    const size_t eq = line.find('=');
    // A commented-out "#text/plain=x" has no key, so it is neither read as the default nor
    // replaced.
    if (eq == std::string_view::npos || Trim(line).starts_with('#')) return {};
    return Trim(line.substr(0, eq));
}

// Expects a line in which KeyOf found a key; without a '=' the whole line would come back. The cut
// is at the first '=', so later ones stay in the value.
std::string_view ValueOf(std::string_view line) {
    return Trim(line.substr(line.find('=') + 1));
}

// The desktop ids of a list value ("a.desktop;b.desktop;").
std::vector<std::string> SplitIds(std::string_view value) {
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view id = Trim(value.substr(start, end - start));
        // Empty pieces are skipped: "a.desktop;;b.desktop;" gives two ids.
        if (!id.empty()) ids.emplace_back(id);
        start = end + 1;
    }
    return ids;
}

// name and dir are escaped here, but exec must arrive finished, since escaping it again would
// double its backslashes. extra is appended as it is and needs its own line breaks.
std::string EntryText(const std::string& name, const std::string& exec, const std::string& dir,
                      const char* extra) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           DesktopStringValue(name) +
           "\n"
           "GenericName=Edytor tekstu\n"
           "Comment=Edytor tekstu i kodu źródłowego\n"
           "Icon=kalvet-pro\n"
           "Exec=" +
           exec + "\nPath=" + DesktopStringValue(dir) + "\n" + extra;
}

} // namespace

TXdgHome CurrentXdgHome() {
    return {EnvFolder("XDG_CONFIG_HOME", ".config"), EnvFolder("XDG_DATA_HOME", ".local/share")};
}

std::string DesktopStringValue(const std::string& value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Field codes such as " %f" must be appended to the result by the caller; passed in here, their %
// would be doubled and lose its meaning.
std::string DesktopExecArgument(const std::string& argument) {
    // The argument is always quoted: inside the quotes ", `, $ and \ take a backslash, and a
    // literal % is doubled; then the value as a whole is escaped as a string.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Two layers of escaping add up: a $ becomes \$ inside the quotes and \\$ in the file, and a
    // single backslash ends up as four.
    return DesktopStringValue(quoted);
}

// The first matching line wins, even if it stands in a repeated group. A key with an empty value
// gives an empty string, not nothing.
std::optional<std::string> MimeDefault(std::string_view listText, std::string_view mime) {
    bool inGroup = false;
    for (const std::string_view line : SplitLines(listText)) {
        if (IsGroupHeader(line)) {
            // Any other header ends the group, so the same key under another group is ignored.
            inGroup = Trim(line) == kDefaultGroup;
            continue;
        }
        // Copied into a string because callers pass the text as a temporary, which the view would
        // outlive.
        if (inGroup && KeyOf(line) == mime) return std::string(ValueOf(line));
    }
    return std::nullopt;
}

// Gives back listText with mime set to value, or with the key removed when value is empty of a
// value. At most one line for the key remains in the default groups; other groups, comments and
// unrelated keys are kept in their order.
std::string SetMimeDefault(std::string_view listText, std::string_view mime,
                           const std::optional<std::string>& value) {
    const std::string newLine = value ? std::string(mime) + "=" + *value + "\n" : std::string();
    std::string out;
    int group = 0;     // 1: the first [Default Applications] group, 2: a repeated one
    bool seen = false; // the first group was met
    bool done = false; // the new line is out
    for (const std::string_view line : SplitLines(listText)) {
        if (IsGroupHeader(line)) {
            if (group == 1 && !done) {
                if (!out.empty() && !out.ends_with('\n')) out += '\n';
                out += newLine; // the first group ends without the key
                done = true;
            }
            // seen is read here before the next line updates it: the first such header gives group
            // 1, and a later one finds seen set and gives 2.
            group = Trim(line) == kDefaultGroup ? (seen ? 2 : 1) : 0;
            seen = seen || group == 1;
        } else if (group != 0 && KeyOf(line) == mime) {
            // The key goes from every such group; the first group gets the new line instead.
            if (group == 1 && !done) {
                out += newLine;
                done = true;
            }
            // Skips the copy below, which is what deletes the old line; without a value newLine is
            // empty and nothing takes its place.
            continue;
        }
        out += line;
    }
    // Reached when the first group runs to the end of the text without the key, or when there is
    // no such group. "[X]\na=b" then gets its missing line break, a blank line, the group header
    // and the new line.
    if (!done && value) {
        if (!out.empty() && !out.ends_with('\n')) out += '\n';
        if (!seen) {
            if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
            out += std::string(kDefaultGroup) + "\n";
        }
        out += newLine;
    }
    return out;
}

TDesktopIntegration::TDesktopIntegration(TXdgHome home, std::string executable)
    : FHome(std::move(home)), FExecutable(std::move(executable)) {}

std::string TDesktopIntegration::OpenWithEntryFile() const {
    return FHome.DataHome + "/applications/" + kOpenWithEntryId;
}
std::string TDesktopIntegration::HandlerEntryFile() const {
    return FHome.DataHome + "/applications/" + kHandlerEntryId;
}
std::string TDesktopIntegration::MimeAppsFile() const {
    return FHome.ConfigHome + "/mimeapps.list";
}
std::string TDesktopIntegration::AutostartEntryFile() const {
    return FHome.ConfigHome + "/autostart/" + kAutostartEntryId;
}
std::string TDesktopIntegration::PreviousHandlerFile() const {
    return FHome.ConfigHome + "/Tobel Morvane/KalvetPro/previous-text-handler";
}

std::string TDesktopIntegration::OpenWithEntryText() const {
    return EntryText("Kalvet Pro", DesktopExecArgument(FExecutable) + " %f", FolderOf(FExecutable),
                     "MimeType=text/plain;\nTerminal=false\n");
}
// Same command as the open-with entry, but NoDisplay=true keeps it out of the menus, so the
// program is not listed twice.
std::string TDesktopIntegration::HandlerEntryText() const {
    return EntryText("Kalvet Pro", DesktopExecArgument(FExecutable) + " %f", FolderOf(FExecutable),
                     "MimeType=text/plain;\nTerminal=false\nNoDisplay=true\n");
}
std::string TDesktopIntegration::AutostartEntryText() const {
    return EntryText("Kalvet Pro", DesktopExecArgument(FExecutable) + " -h", FolderOf(FExecutable),
                     "Terminal=false\n");
}

bool TDesktopIntegration::OpenWithEntryExists() const {
    struct stat st {};
    // stat follows links: a link to a file counts as an entry, while a dangling link or a folder
    // does not.
    return ::stat(OpenWithEntryFile().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool TDesktopIntegration::AutostartEntryExists() const {
    struct stat st {};
    return ::stat(AutostartEntryFile().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void TDesktopIntegration::CreateOpenWithEntry() const {
    // With an empty base the path would begin at "/applications", outside the user's folders.
    if (FHome.DataHome.empty()) throw std::runtime_error("No folder for desktop entries");
    WriteChecked(OpenWithEntryFile(), OpenWithEntryText());
}

void TDesktopIntegration::CreateAutostartEntry() const {
    if (FHome.ConfigHome.empty()) throw std::runtime_error("No folder for autostart entries");
    WriteChecked(AutostartEntryFile(), AutostartEntryText());
}

// A file that is already gone counts as removed, so a removal can be repeated after a partial
// failure.
bool TDesktopIntegration::RemoveEntry(const std::string& file) {
    if (::unlink(file.c_str()) == 0) return true;
    return errno == ENOENT;
}

// Nothing as value removes the key. A value must come without blanks around it, because it is
// compared below with what MimeDefault returns, which is trimmed. A missing list is treated as
// empty and created.
void TDesktopIntegration::WriteMimeDefault(const std::optional<std::string>& value) const {
    const std::string text = ReadFile(MimeAppsFile()).value_or(std::string());
    WriteChecked(MimeAppsFile(), SetMimeDefault(text, kTextPlain, value));
    // WriteChecked has compared the bytes; this checks that the list, parsed again, yields the
    // wanted default or none.
    if (MimeDefault(ReadFile(MimeAppsFile()).value_or(std::string()), kTextPlain) != value)
        throw std::runtime_error("File \"" + MimeAppsFile() +
                                 "\" does not name the text handler written");
}

bool TDesktopIntegration::IsTextHandler() const {
    const auto value = MimeDefault(ReadFile(MimeAppsFile()).value_or(std::string()), kTextPlain);
    const auto ids = value ? SplitIds(*value) : std::vector<std::string>{};
    // The first id decides: being listed behind another handler does not count as being the
    // default.
    return !ids.empty() && ids.front() == kHandlerEntryId;
}

// The order matters: the old value is recorded before the list changes, and the entry file exists
// before the list names it. If a step throws, the later ones are not carried out.
void TDesktopIntegration::SetAsTextHandler() const {
    if (FHome.ConfigHome.empty() || FHome.DataHome.empty())
        throw std::runtime_error("No folder for the text handler");
    const auto current = MimeDefault(ReadFile(MimeAppsFile()).value_or(std::string()), kTextPlain);
    std::vector<std::string> ids = current ? SplitIds(*current) : std::vector<std::string>{};
    // The own id is taken out first because it is put at the front below; otherwise a second call
    // would list it twice.
    std::erase(ids, std::string(kHandlerEntryId));
    // Remembered unless this program already is the default: "value <text>" or "none".
    if (!IsTextHandler())
        WriteChecked(PreviousHandlerFile(), current ? "value " + *current + "\n" : "none\n");
    WriteChecked(HandlerEntryFile(), HandlerEntryText());
    // The earlier handlers follow this one, so that they take over should its entry go.
    std::string value = std::string(kHandlerEntryId) + ";";
    for (const std::string& id : ids) value += id + ";";
    // An earlier "a.desktop;b.desktop" is written as the own id followed by
    // "a.desktop;b.desktop;".
    WriteMimeDefault(value);
}

// A record starting with "value " puts that list back; any other record, such as "none", leaves
// value unset and so removes the key. Without a record, the current list is kept minus the own id.
void TDesktopIntegration::RestoreTextHandler() const {
    const auto remembered = ReadFile(PreviousHandlerFile());
    std::optional<std::string> value;
    if (remembered && remembered->starts_with("value ")) {
        // 6 is the length of "value "; Trim takes off the line break that was written after the
        // list.
        value = std::string(Trim(std::string_view(*remembered).substr(6)));
    } else if (!remembered) {
        const auto current =
            MimeDefault(ReadFile(MimeAppsFile()).value_or(std::string()), kTextPlain);
        if (current) {
            std::vector<std::string> ids = SplitIds(*current);
            std::erase(ids, std::string(kHandlerEntryId));
            // With no other handler left, value stays unset, so the key is removed rather than
            // written with an empty list.
            if (!ids.empty()) {
                value = std::string();
                for (const std::string& id : ids) *value += id + ";";
            }
        }
    }
    // The list stops naming the entry before the entry is deleted, and the record goes last: if an
    // earlier step throws, the record is still there for another try.
    WriteMimeDefault(value);
    if (!RemoveEntry(HandlerEntryFile()))
        throw std::runtime_error("Cannot remove file \"" + HandlerEntryFile() + "\"");
    if (remembered && !RemoveEntry(PreviousHandlerFile()))
        throw std::runtime_error("Cannot remove file \"" + PreviousHandlerFile() + "\"");
}

} // namespace kalvet
