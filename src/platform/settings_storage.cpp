// INI-file and registry-like settings storage: parsing, writing and saving.
#include "platform/settings_storage.h"

#include "platform/atomic_file.h"

#include "platform/codepage.h"
#include "platform/file_read.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

// Larger files are not settings; refusing them keeps a stray file from eating the memory.
constexpr size_t kMaxFileSize = 16u << 20;

std::string ErrnoText(int err) {
    // Copied into a string at once, as strerror may reuse its buffer on the next call.
    return std::strerror(err);
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Splits at LF; a CR before the LF belongs to the line break.
template <class F>
void ForEachLine(std::string_view text, F&& onLine) {
    size_t pos = 0;
    // A final LF starts no further line: "a\r\nb\n" gives "a" and "b", and empty text gives no
    // line at all.
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        // One CR is dropped and no more: "a\r\r\n" gives "a\r". TIniFileStorage::SaveToText relies
        // on this.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        onLine(line);
    }
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// See the file format in the header: names and key components escape more than data.
std::string Escape(std::string_view s, bool name) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up compare as large values and shift to the right
        // digits.
        const auto b = static_cast<unsigned char>(s[i]);
        // Line breaks fall under the control characters, which keeps each value on one line, and
        // '%' itself is escaped so that Unescape can undo the result. NUL is caught before strchr,
        // which would match it with the end of its list. In data, a space is escaped only at the
        // very end: "a b " becomes "a b%20".
        const bool escaped = b == '%' || b < 0x20 || b >= 0x7F ||
                             (name && std::strchr("=[];\\", b) != nullptr) ||
                             (!name && b == ' ' && i + 1 == s.size());
        if (escaped) {
            out += '%';
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 15];
        } else {
            out += char(b);
        }
    }
    return out;
}

// Takes lower-case digits too, although Escape writes upper case; -1 marks anything else.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes Escape. Characters other than '%' pass as they are, so text that Escape would have
// escaped is still accepted; a '%' without two hex digits fails the whole string.
std::optional<std::string> Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" fails here, while "%41" gives "A".
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Key path components, empty ones dropped ("\A\\B\" is "A\B").
std::vector<std::string_view> SplitKeyPath(std::string_view path) {
    // The parts are views into path, so the text behind path must outlive them.
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        // Without another backslash find gives npos, and min turns that into the end of the path.
        // pos then becomes one more than the size, which ends the loop.
        const size_t end = std::min(path.find('\\', pos), path.size());
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// Keeps upper and lower case as given; callers apply UpperCase to the result when they look a key
// up.
std::string NormalizeKeyPath(std::string_view path) {
    std::string out;
    for (std::string_view part : SplitKeyPath(path)) {
        if (!out.empty()) out += '\\';
        out += part;
    }
    return out;
}

// SaveToText writes this as the first line and LoadFromText demands it exactly, so files with
// another text here are refused as damaged.
constexpr std::string_view kRegistryHeader = "KalvetPro registry 1";

} // namespace

static bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Cuts spaces and tabs only, and returns a view into the same text.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads an optional sign, then decimal digits or hex digits after "$" or "0x": " -$10 " gives -16.
// The whole text must be a number, so "12a", "0x" and blank text give nothing.
std::optional<int64_t> ParseInteger(std::string_view s) {
    s = TrimBlanks(s);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Checked before multiplying, so v never overflows. In decimal, with v at
        // 922337203685477580, a digit 7 still fits and gives INT64_MAX, while 8 is refused.
        if (v > (INT64_MAX - d) / base) return std::nullopt;
        v = v * base + d;
    }
    // v is never negative, so the minus sign cannot overflow; the lowest result is -INT64_MAX.
    return negative ? -v : v;
}

// --- Atomic writing ------------------------------------------------------------------------

// --- File-backed storage -------------------------------------------------------------------

void TFileSettingsStorage::LoadFile() {
    if (FFileName.empty()) return;
    const TFileRead read = ReadRegularFile(FFileName, static_cast<int64_t>(kMaxFileSize));
    std::string error;
    switch (read.Status) {
    case TFileReadStatus::Missing:
        // A file that does not exist yet is no error: FLoadError is not set.
        break;
    case TFileReadStatus::OpenFailed:
    case TFileReadStatus::ReadFailed:
    case TFileReadStatus::IsFolder:
    case TFileReadStatus::NotRegular:
    case TFileReadStatus::TooLarge:
        // The first three have no system error behind them and get a text of their own; failures
        // to open or read are described by errno.
        error = read.Status == TFileReadStatus::IsFolder     ? "it is a folder"
                : read.Status == TFileReadStatus::NotRegular ? "it is not a regular file"
                : read.Status == TFileReadStatus::TooLarge
                    ? "it is larger than " + std::to_string(kMaxFileSize) + " bytes"
                    : ErrnoText(read.Errno);
        FLoadError = "Cannot read the settings file " + Quoted(FFileName) + ": " + error +
                     "; stored settings were not loaded";
        break;
    case TFileReadStatus::Ok:
        if (!LoadFromText(read.Bytes, &error)) {
            // Tells Save to copy the file aside before it replaces it.
            FMalformed = true;
            FLoadError = "The settings file " + Quoted(FFileName) + " is damaged (" + error +
                         "); stored settings were not loaded";
        }
        break;
    }
    // What was just loaded is not a change that needs saving.
    FModified = false;
}

// Each step runs only while why is empty, so the first failure is the one reported. FModified then
// stays set, and a later call can try again.
bool TFileSettingsStorage::Save(std::string* error) {
    std::string why;
    if (FMalformed) {
        // Keep the damaged file for inspection before it is replaced.
        std::error_code ec;
        fs::copy_file(FFileName, FFileName + ".bad", fs::copy_options::overwrite_existing, ec);
        // A failed copy stops the save, so that the damaged file is not replaced without one.
        if (ec) why = "cannot keep a copy of the damaged file: " + ec.message();
    }
    if (why.empty() && FFileName.empty()) why = "no file name is known";
    if (why.empty()) {
        const auto failed = WriteFileAtomically(FFileName, SaveToText(), true);
        if (!failed) {
            FModified = false;
            // The file on disk is now well formed. With the flag left set, the next save would
            // overwrite the ".bad" copy with this good file.
            FMalformed = false;
            return true;
        }
        // Indexed by failed->Stage, so the texts must stay in the order of its values.
        static const char* const kStep[] = {"cannot create its folder",
                                            "cannot create a temporary file", "cannot write",
                                            "cannot replace the file"};
        why = std::string(kStep[size_t(failed->Stage)]) + ": " + failed->Reason;
    }
    if (error)
        *error = "Cannot save the settings file " + Quoted(FFileName) + ": " + why +
                 "; the previous file was left as it was";
    return false;
}

// --- INI files -----------------------------------------------------------------------------

TIniFileStorage::TIniFileStorage(std::string fileName) : TFileSettingsStorage(std::move(fileName)) {
    // Called here and not in the base constructor, because LoadFile calls this class's
    // LoadFromText, which cannot be reached before the base part is finished.
    LoadFile();
}

bool TIniFileStorage::LoadFromText(std::string_view text, std::string* error) {
    FSections.clear();
    // A section without a header takes the lines before the first "[...]", so that
    // FSections.back() below is valid from the first line on.
    FSections.emplace_back();
    FModified = false;
    FLfOnly = false;
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = "byte " + std::to_string(nul) + " is NUL: not a text file";
        return false;
    }
    const size_t lf = text.find('\n');
    // The first line break decides for the whole file. Text without any LF leaves this false, so
    // it is saved with CR LF.
    FLfOnly = lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r');
    ForEachLine(text, [this](std::string_view raw) {
        const std::string_view line = TrimBlanks(raw);
        if (!line.empty() && line[0] == '[') {
            const size_t close = line.find(']');
            TSection section;
            // "[ Main ] x" gives the name "Main". Without a "]" the rest of the line is the name.
            section.Name = TrimBlanks(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            section.HasHeader = true;
            // SaveToText writes the raw line, so blanks and text after the "]" survive a save.
            section.HeaderRaw = raw;
            FSections.push_back(std::move(section));
            return;
        }
        TLine entry;
        entry.Raw = raw;
        // The first "=" divides the line. The key is trimmed but the value is not: "a = b=c" gives
        // key "a" and value " b=c".
        const size_t eq = raw.find('=');
        if (!line.empty() && line[0] != ';' && eq != std::string_view::npos) {
            entry.Key = TrimBlanks(raw.substr(0, eq));
            entry.Value = raw.substr(eq + 1);
            // A line such as "=x" has no key, so it is kept as plain text, like comments and blank
            // lines, and is never found by name.
            entry.IsEntry = !entry.Key.empty();
        }
        FSections.back().Lines.push_back(std::move(entry));
    });
    return true;
}

std::string TIniFileStorage::SaveToText() const {
    // A line that ends in CR keeps it only before a CR LF line break: reading drops one CR.
    bool lfOnly = FLfOnly;
    const auto endsInCr = [](std::string_view s) { return !s.empty() && s.back() == '\r'; };
    // One such line switches the whole file to CR LF. Raw text "a=1\r" written with LF alone would
    // read back as "a=1"; as "a=1\r\r\n" it keeps its CR.
    for (const TSection& section : FSections) {
        lfOnly = lfOnly && !endsInCr(section.HeaderRaw);
        for (const TLine& line : section.Lines) lfOnly = lfOnly && !endsInCr(line.Raw);
    }
    const std::string_view eol = lfOnly ? "\n" : "\r\n";
    std::string out;
    for (const TSection& section : FSections) {
        if (section.HasHeader) out.append(section.HeaderRaw).append(eol);
        // Every line gets a line break, so a last line that had none gains one.
        for (const TLine& line : section.Lines) out.append(line.Raw).append(eol);
    }
    return out;
}

// Of several sections with the same name, the first one counts. Lines before the first header
// belong to no named section and cannot be found here, not even with an empty name.
const TIniFileStorage::TSection* TIniFileStorage::FindSection(std::string_view name) const {
    for (const TSection& section : FSections)
        if (section.HasHeader && SameTextCI(section.Name, name)) return &section;
    return nullptr;
}

const TIniFileStorage::TLine* TIniFileStorage::FindEntry(std::string_view section,
                                                         std::string_view name) const {
    const TSection* s = FindSection(section);
    if (!s) return nullptr;
    // The first entry with the name wins. A second section of the same name is not searched.
    for (const TLine& line : s->Lines)
        if (line.IsEntry && SameTextCI(line.Key, name)) return &line;
    return nullptr;
}

std::optional<std::string> TIniFileStorage::ReadString(std::string_view section,
                                                       std::string_view name) const {
    if (const TLine* line = FindEntry(section, name)) return line->Value;
    return std::nullopt;
}

void TIniFileStorage::WriteString(std::string_view section, std::string_view name,
                                  std::string_view value) {
    // All checks come before the first change, so an exception leaves the storage as it was. They
    // refuse text that would read back differently: the section "a]b" would return as "a", a key
    // starting with "[" as a header, and one starting with ";" as a comment.
    const auto hasBreak = [](std::string_view s) {
        return s.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasBreak(section) || section.find(']') != std::string_view::npos ||
        TrimBlanks(section) != section)
        throw ESettingsStorageError("An INI file cannot hold the section name " + Quoted(section));
    if (name.empty() || hasBreak(name) || name.find('=') != std::string_view::npos ||
        name[0] == '[' || name[0] == ';' || TrimBlanks(name) != name)
        throw ESettingsStorageError("An INI file cannot hold the key " + Quoted(name));
    if (hasBreak(value))
        throw ESettingsStorageError("An INI file cannot hold a line break in the value of " +
                                    Quoted(name));
    // A NUL byte would make the whole file unreadable as text.
    if (value.find('\0') != std::string_view::npos ||
        section.find('\0') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        throw ESettingsStorageError("An INI file cannot hold a NUL byte in the value of " +
                                    Quoted(name));

    TSection* s = FindSection(section);
    if (!s) {
        // A blank line before a new section, as people write them.
        TSection& last = FSections.back();
        // In a file without sections or lines, the new section goes at the very top without a
        // blank line.
        const bool fileEmpty = FSections.size() == 1 && last.Lines.empty();
        const bool endsBlank = !last.Lines.empty() && TrimBlanks(last.Lines.back().Raw).empty();
        if (!fileEmpty && !endsBlank) last.Lines.push_back({});
        TSection added;
        added.Name = section;
        added.HasHeader = true;
        added.HeaderRaw = "[" + std::string(section) + "]";
        FSections.push_back(std::move(added));
        // Taken after push_back, which may move the sections and leaves the reference last
        // unusable.
        s = &FSections.back();
    }
    for (TLine& line : s->Lines) {
        if (!line.IsEntry || !SameTextCI(line.Key, name)) continue;
        // An unchanged value keeps its raw line and does not mark the storage as modified.
        if (line.Value == value) return;
        line.Value = value;
        // Raw must be rebuilt along with Value, since it is what SaveToText writes. The key keeps
        // its spelling from the file, but blanks around it go: "Size = 1" becomes "Size=2".
        line.Raw = line.Key + "=" + std::string(value);
        FModified = true;
        return;
    }
    // New keys go after the last non-blank line of the section.
    size_t at = s->Lines.size();
    while (at > 0 && TrimBlanks(s->Lines[at - 1].Raw).empty()) --at;
    TLine entry;
    entry.IsEntry = true;
    entry.Key = name;
    entry.Value = value;
    entry.Raw = entry.Key + "=" + entry.Value;
    // With the lines "a=1" and "" the new key goes between them, so the blank line still separates
    // the sections.
    s->Lines.insert(s->Lines.begin() + ptrdiff_t(at), std::move(entry));
    FModified = true;
}

std::optional<int32_t> TIniFileStorage::ReadInteger(std::string_view section,
                                                    std::string_view name) const {
    const std::optional<std::string> text = ReadString(section, name);
    if (!text) return std::nullopt;
    const std::optional<int64_t> v = ParseInteger(*text);
    // The range covers both signed and unsigned 32-bit numbers. Text that is no number gives the
    // same result as a missing key.
    if (!v || *v < INT32_MIN || *v > UINT32_MAX) return std::nullopt;
    // Values above INT32_MAX wrap to the negative number with the same bits: "4294967295" gives
    // -1, as "-1" does.
    return static_cast<int32_t>(static_cast<uint32_t>(*v));
}

void TIniFileStorage::WriteInteger(std::string_view section, std::string_view name, int32_t value) {
    WriteString(section, name, std::to_string(value));
}

// Names come in file order, and a key that stands twice in the section is listed twice. An unknown
// section gives an empty list.
std::vector<std::string> TIniFileStorage::ReadSection(std::string_view section) const {
    std::vector<std::string> names;
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->Lines)
            if (line.IsEntry) names.push_back(line.Key);
    return names;
}

// --- Registry-like key store ---------------------------------------------------------------

std::string_view RegistryRootName(TRegistryRoot root) {
    // RegistryFileName builds file names from these texts, so changing one would make its stored
    // file go unfound.
    switch (root) {
    case TRegistryRoot::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case TRegistryRoot::CurrentUser:
        return "HKEY_CURRENT_USER";
    case TRegistryRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case TRegistryRoot::Users:
        return "HKEY_USERS";
    case TRegistryRoot::CurrentConfig:
        return "HKEY_CURRENT_CONFIG";
    case TRegistryRoot::DynData:
        return "HKEY_DYN_DATA";
    }
    return "HKEY_CURRENT_USER";
}

std::string SettingsDirectory() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') { // relative values are to be ignored
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // getenv gives null for an unset variable, which a std::string cannot be made from.
        std::string homeDir = home ? home : "";
        if (homeDir.empty()) {
            struct passwd pw {};
            struct passwd* found = nullptr;
            char buffer[4096];
            // getpwuid_r also returns 0 when the user has no entry, and then leaves found null.
            // The strings it finds lie in buffer, so the path is copied before buffer goes out of
            // scope.
            if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found &&
                found->pw_dir)
                homeDir = found->pw_dir;
        }
        // An empty result passes on through RegistryFileName: a storage made with it loads
        // nothing, and Save reports that no file name is known.
        if (homeDir.empty()) return {};
        base = homeDir + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/Tobel Morvane/KalvetPro";
}

std::string RegistryFileName(TRegistryRoot root) {
    const std::string dir = SettingsDirectory();
    if (dir.empty()) return {};
    return dir + "/" + std::string(RegistryRootName(root)) + ".registry";
}

TRegistryStorage::TRegistryStorage(std::string fileName)
    : TFileSettingsStorage(std::move(fileName)) {
    LoadFile();
}

// Finds a key regardless of case, or creates it with the spelling given. Its parents are not
// created: after opening "A\B", KeyExists("A") is still false. The reference holds only until
// another key is added, which may move FKeys.
TRegistryStorage::TKey& TRegistryStorage::OpenKey(std::string_view keyPath) {
    std::string path = NormalizeKeyPath(keyPath);
    const std::string upper = UpperCase(path);
    if (const auto it = FKeyIndex.find(upper); it != FKeyIndex.end()) return FKeys[it->second];
    // The size before push_back is the position of the new key, so the index entry must come
    // first.
    FKeyIndex.emplace(upper, FKeys.size());
    FKeys.push_back({std::move(path), {}, {}});
    FModified = true;
    return FKeys.back();
}

void TRegistryStorage::OpenSection(std::string_view keyPath) {
    (void)OpenKey(keyPath);
}

// Looks the key up without creating it, unlike OpenSection.
bool TRegistryStorage::KeyExists(std::string_view keyPath) const {
    return FKeyIndex.count(UpperCase(NormalizeKeyPath(keyPath))) != 0;
}

const TRegistryStorage::TValue* TRegistryStorage::FindValue(std::string_view keyPath,
                                                            std::string_view name) const {
    const auto key = FKeyIndex.find(UpperCase(NormalizeKeyPath(keyPath)));
    if (key == FKeyIndex.end()) return nullptr;
    const TKey& k = FKeys[key->second];
    // Index maps the upper-case name to a position in Values, so names match regardless of case
    // while Values keeps their order. The pointer returned holds until the key's values change.
    const auto value = k.Index.find(UpperCase(name));
    return value == k.Index.end() ? nullptr : &k.Values[value->second];
}

// Creates the key when it is missing, which marks the storage as modified by itself.
void TRegistryStorage::SetValue(std::string_view keyPath, TValue value) {
    TKey& key = OpenKey(keyPath);
    const std::string upper = UpperCase(value.Name);
    if (const auto it = key.Index.find(upper); it != key.Index.end()) {
        TValue& old = key.Values[it->second];
        // Writing the same value again is no change and causes no save.
        if (old.Type == value.Type && old.Text == value.Text && old.Data == value.Data) return;
        value.Name = old.Name; // the name keeps the spelling it was created with
        old = std::move(value);
    } else {
        // As in OpenKey, the position is taken before the value is added.
        key.Index.emplace(upper, key.Values.size());
        key.Values.push_back(std::move(value));
    }
    FModified = true;
}

std::optional<std::string> TRegistryStorage::ReadString(std::string_view keyPath,
                                                        std::string_view name) const {
    const TValue* v = FindValue(keyPath, name);
    if (!v) return std::nullopt;
    // The types are kept apart: a number is not converted to text, and ReadInteger likewise
    // refuses text. Only a missing value gives an empty result.
    if (v->Type != TType::String)
        throw ESettingsStorageError("Invalid data type for " + Quoted(name));
    return v->Text;
}

void TRegistryStorage::WriteString(std::string_view keyPath, std::string_view name,
                                   std::string_view value) {
    // The field that the type does not use is left at 0, and in WriteInteger empty, because
    // SetValue compares both fields.
    SetValue(keyPath, {std::string(name), TType::String, std::string(value), 0});
}

std::optional<int32_t> TRegistryStorage::ReadInteger(std::string_view keyPath,
                                                     std::string_view name) const {
    const TValue* v = FindValue(keyPath, name);
    if (!v) return std::nullopt;
    if (v->Type != TType::DWord)
        throw ESettingsStorageError("Invalid data type for " + Quoted(name));
    // The number is stored unsigned: -1 is kept and written to the file as 4294967295, and this
    // cast turns it back into -1.
    return static_cast<int32_t>(v->Data);
}

void TRegistryStorage::WriteInteger(std::string_view keyPath, std::string_view name,
                                    int32_t value) {
    SetValue(keyPath, {std::string(name), TType::DWord, {}, static_cast<uint32_t>(value)});
}

// Lists the value names in the order in which they were created, each in its first spelling.
std::vector<std::string> TRegistryStorage::ReadSection(std::string_view keyPath) const {
    std::vector<std::string> names;
    const auto key = FKeyIndex.find(UpperCase(NormalizeKeyPath(keyPath)));
    if (key != FKeyIndex.end())
        for (const TValue& v : FKeys[key->second].Values) names.push_back(v.Name);
    return names;
}

// Reads a file as a whole or not at all: the first bad line is reported with its number, and then
// all keys read so far are dropped.
bool TRegistryStorage::LoadFromText(std::string_view text, std::string* error) {
    FKeys.clear();
    FKeyIndex.clear();
    FModified = false;
    std::string problem;
    int lineNo = 0;
    // An index and not a pointer, because FKeys may move as further keys are opened.
    std::optional<size_t> current; // index of the key the value lines belong to
    ForEachLine(text, [&](std::string_view line) {
        ++lineNo;
        // ForEachLine cannot be stopped, so the lines after the first problem are passed over
        // here.
        if (!problem.empty()) return;
        const auto bad = [&](std::string why) {
            problem = "line " + std::to_string(lineNo) + ": " + std::move(why);
        };
        if (lineNo == 1) {
            if (line != kRegistryHeader)
                bad("the first line is not \"" + std::string(kRegistryHeader) + "\"");
            return;
        }
        if (TrimBlanks(line).empty() || line[0] == ';') return;
        if (line[0] == '[') {
            if (line.size() < 2 || line.back() != ']') return bad("a key line lacks its ']'");
            const std::string_view inner = line.substr(1, line.size() - 2);
            // Normalising drops empty parts, so a shorter result shows that there was one: a
            // doubled, leading or trailing backslash.
            if (NormalizeKeyPath(inner).size() != inner.size())
                return bad("empty part in the key name");
            std::string path;
            for (std::string_view part : SplitKeyPath(inner)) {
                std::optional<std::string> name = Unescape(part);
                if (!name) return bad("bad % escape in the key name");
                // A backslash written as "%5C" would split the part in two once the path is
                // normalised.
                if (name->find('\\') != std::string::npos) return bad("'\\' in a key name part");
                if (!path.empty()) path += '\\';
                path += *name;
            }
            // OpenKey returns the existing key when a key line repeats, so the values of both
            // places come together.
            current = size_t(&OpenKey(path) - FKeys.data());
            return;
        }
        if (!current) return bad("a value before the first key");
        // The first "=" ends the name, as Escape writes an "=" inside a name as "%3D".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return bad("neither a key nor a value");
        std::optional<std::string> name = Unescape(line.substr(0, eq));
        if (!name) return bad("bad % escape in the value name");
        const std::string_view data = line.substr(eq + 1);
        TValue value;
        value.Name = std::move(*name);
        if (data.substr(0, 3) == "sz:") {
            std::optional<std::string> s = Unescape(data.substr(3));
            if (!s) return bad("bad % escape in the value");
            value.Type = TType::String;
            value.Text = std::move(*s);
        } else if (data.substr(0, 6) == "dword:") {
            const std::string_view digits = data.substr(6);
            uint64_t n = 0;
            // Ten digits are enough for 4294967295, and the limit keeps n at 9999999999 or less,
            // far from overflowing 64 bits.
            if (digits.empty() || digits.size() > 10) return bad("bad dword number");
            for (char c : digits) {
                if (c < '0' || c > '9') return bad("bad dword number");
                n = n * 10 + uint64_t(c - '0');
            }
            if (n > UINT32_MAX) return bad("dword number out of range");
            value.Type = TType::DWord;
            value.Data = uint32_t(n);
        } else {
            return bad("unknown value type (sz: and dword: are known)");
        }
        // The key's path was normalised when it was opened.
        SetValue(FKeys[*current].Path, std::move(value));
    });
    // OpenKey and SetValue have marked the storage as modified while reading, so the flag is
    // cleared again.
    FModified = false;
    if (problem.empty()) return true;
    FKeys.clear();
    FKeyIndex.clear();
    if (error) *error = problem;
    return false;
}

// Writes keys and values in the order in which they were created. A key without values still gets
// its "[...]" line, so it exists after loading.
std::string TRegistryStorage::SaveToText() const {
    std::string out(kRegistryHeader);
    out += '\n';
    for (const TKey& key : FKeys) {
        out += "\n[";
        bool first = true;
        // The path is split first and each part escaped by itself, because Escape would turn the
        // separating backslashes into "%5C".
        for (std::string_view part : SplitKeyPath(key.Path)) {
            if (!first) out += '\\';
            first = false;
            out += Escape(part, true);
        }
        out += "]\n";
        for (const TValue& v : key.Values) {
            // A value named "a=b" holding "x " is written as "a%3Db=sz:x%20", which LoadFromText
            // splits at the one "=" left.
            out += Escape(v.Name, true);
            if (v.Type == TType::String)
                out += "=sz:" + Escape(v.Text, false);
            else
                out += "=dword:" + std::to_string(v.Data);
            out += '\n';
        }
    }
    return out;
}

} // namespace kalvet
