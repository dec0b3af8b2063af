// Draft files of modified documents, their session folders and locks, and restoring them.
#include "app/drafts.h"

#include "app/documents.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {

namespace fs = std::filesystem;

namespace {

// Leading bytes of every draft. DecodeDraft compares them in full, so a change to the layout
// written by EncodeDraft needs a different signature here, or older drafts would be parsed by the
// wrong rules.
constexpr std::string_view kSignature = "KalvetPro draft 1\n";
constexpr const char* kLockName = "lock";
constexpr const char* kSuffix = ".draft";

// Writes the length before the bytes, so the content may hold newlines or field names without
// escaping. PutBytes(out, "text", "ab") appends "text 2\nab\n".
void PutBytes(std::string& out, std::string_view name, std::string_view bytes) {
    out.append(name).append(" ").append(std::to_string(bytes.size())).append("\n");
    out.append(bytes).append("\n");
}

// Reads "name <decimal>\n" at pos; the number, or nothing.
std::optional<uint64_t> GetNumber(std::string_view data, size_t& pos, std::string_view name) {
    // The name is compared first: a match proves that pos + name.size() is within data, which
    // keeps the second substr from throwing. pos moves on success only.
    if (data.substr(pos, name.size()) != name || data.substr(pos + name.size(), 1) != " ")
        return std::nullopt;
    size_t at = pos + name.size() + 1;
    uint64_t value = 0;
    size_t digits = 0;
    // Twelve digits at most, so value stays below 10^12 and cannot overflow. A thirteenth digit
    // stops the loop and then fails the newline test below.
    while (at < data.size() && data[at] >= '0' && data[at] <= '9' && digits < 12) {
        value = value * 10 + uint64_t(data[at] - '0');
        ++at;
        ++digits;
    }
    // One form per number: no leading zeros.
    if (digits == 0 || (digits > 1 && data[pos + name.size() + 1] == '0') || at >= data.size() ||
        data[at] != '\n')
        return std::nullopt;
    pos = at + 1;
    return value;
}

std::optional<std::string> GetBytes(std::string_view data, size_t& pos, std::string_view name) {
    const auto length = GetNumber(data, pos, name);
    // The order of the tests matters: the length is checked against the remaining bytes before it
    // is subtracted, as the unsigned difference would otherwise wrap. For "text 2\nab\n" pos is 7
    // after the number, 3 bytes remain, the newline is found at 9 and pos ends at 10.
    if (!length || *length > data.size() - pos || data.size() - pos - *length < 1 ||
        data[pos + *length] != '\n')
        return std::nullopt;
    std::string bytes(data.substr(pos, *length));
    pos += *length + 1;
    return bytes;
}

// The text version of one editor, counted by a handler chained into its change event; the
// handler's type marks an editor as already counted.
struct TVersion {
    // Assigned from 1 upwards by VersionOf and not reused within the process; it also names the
    // draft file.
    uint64_t Id = 0;
    // Starts at 1, which leaves 0 free in TTracked::Written to mean that no draft is on disk.
    uint64_t Value = 1;
};
// Shared ownership of the version matters because std::function copies its target: every copy of
// the handler then counts into the same TVersion.
struct TChangeCounter {
    std::shared_ptr<TVersion> Version;
    std::function<void(TCustomSyntaxMemo&)> Next;
    void operator()(TCustomSyntaxMemo& sender) const {
        ++Version->Value;
        if (Next) Next(sender);
    }
};

// Looks for the counter in OnChange and installs it on the first call, keeping the previous
// handler as Next. Code that later assigns OnChange directly drops the counter; the editor then
// gets a new id here, and Update deletes the draft kept under the old one.
const TVersion& VersionOf(TSyntaxMemo& editor) {
    static uint64_t nextId = 0;
    if (const auto* counter = editor.OnChange.target<TChangeCounter>()) return *counter->Version;
    auto version = std::make_shared<TVersion>();
    version->Id = ++nextId;
    editor.OnChange = TChangeCounter{version, std::move(editor.OnChange)};
    return *version;
}

bool MakePrivateFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // The result of create_directories is not consulted, since this test decides: a folder that
    // already exists is fine, a plain file in its place is not.
    if (!fs::is_directory(path, ec)) return false;
    ::chmod(path.c_str(), 0700); // drafts hold the user's text
    return true;
}

} // namespace

std::string EncodeDraft(const TDraft& draft) {
    std::string out(kSignature);
    PutBytes(out, "file", draft.FileName);
    PutBytes(out, "caption", draft.Caption);
    out += "format " + std::to_string(draft.TextFormat) + "\n";
    out += "breaks " + std::to_string(draft.LineBreakFormat) + "\n";
    PutBytes(out, "text", draft.Text);
    return out;
}

// Strict reader for EncodeDraft's output: the fields must come in the same order, and a cut-off or
// damaged draft yields nothing instead of partial text.
std::optional<TDraft> DecodeDraft(std::string_view data) {
    if (data.substr(0, kSignature.size()) != kSignature) return std::nullopt;
    size_t pos = kSignature.size();
    TDraft draft;
    auto file = GetBytes(data, pos, "file");
    if (!file) return std::nullopt;
    auto caption = GetBytes(data, pos, "caption");
    if (!caption) return std::nullopt;
    const auto format = GetNumber(data, pos, "format");
    const auto breaks = format ? GetNumber(data, pos, "breaks") : std::nullopt;
    // When format is missing, breaks is empty too, so *format is not reached without a value. The
    // limit of 255 keeps the casts to uint8_t below from losing bits.
    if (!breaks || *format > 255 || *breaks > 255) return std::nullopt;
    auto text = GetBytes(data, pos, "text");
    // Bytes left over after the text make the draft invalid as well.
    if (!text || pos != data.size()) return std::nullopt;
    draft.FileName = std::move(*file);
    draft.Caption = std::move(*caption);
    draft.TextFormat = uint8_t(*format);
    draft.LineBreakFormat = uint8_t(*breaks);
    draft.Text = std::move(*text);
    return draft;
}

// Relative values of either variable are ignored. With no usable one the result is empty, which
// the TDraftStore constructor answers with an exception.
std::string DraftsDirectory() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    return base + "/Tobel Morvane/KalvetPro/drafts";
}

TDraftStore::TDraftStore(std::string root) : FRoot(std::move(root)) {
    if (FRoot.empty() || !MakePrivateFolder(FRoot))
        throw std::runtime_error("Cannot create the drafts folder " + FRoot);
    // The process id names the folder; a number left over from an earlier process of the same
    // id is told apart by a counter.
    for (int attempt = 0; attempt < 100 && FLock < 0; ++attempt) {
        const std::string folder =
            FRoot + "/session-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        // mkdir fails on an existing folder, so a session never adopts one left behind: if
        // session-4242-0 exists, process 4242 tries session-4242-1.
        if (::mkdir(folder.c_str(), 0700) != 0) continue;
        // Close-on-exec: a program started from this one must not inherit the lock.
        const int fd = ::open((folder + "/" + kLockName).c_str(),
                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        FSession = folder;
        FLock = fd;
    }
    if (FLock < 0) throw std::runtime_error("Cannot create a drafts session in " + FRoot);
}

// Closing the descriptor releases the lock but leaves the folder. Unless RemoveAll ran before, its
// drafts can then be found through OrphanSessions.
TDraftStore::~TDraftStore() {
    if (FLock >= 0) ::close(FLock);
}

std::string TDraftStore::DraftFile(uint64_t id) const {
    return FSession + "/" + std::to_string(id) + kSuffix;
}

// One step of the periodic saving; returns how many drafts were written. Suppose the version goes
// from 4 to 5 between two steps: the first sees 5 against Seen 4 and just raises Waiting, the next
// finds Seen equal to 5 and writes, and later steps skip it because Written is 5.
int32_t TDraftStore::Update(const TDocumentSet& documents) {
    int32_t written = 0;
    std::unordered_map<uint64_t, TTracked> alive;
    for (int32_t i = 0; i < documents.Count(); ++i) {
        TDocument& document = documents.Documents(i);
        TSyntaxMemo& editor = document.Editor();
        const TVersion& version = VersionOf(editor);
        TTracked tracked = FTracked.count(version.Id) ? FTracked[version.Id] : TTracked{};
        if (!editor.Modified()) {
            // An unmodified document has nothing to rescue, so its draft goes.
            if (tracked.Written != 0) ::unlink(DraftFile(version.Id).c_str());
            tracked.Written = 0;
        } else if (tracked.Written != version.Value &&
                   (tracked.Seen == version.Value || ++tracked.Waiting >= kMaxSteps)) {
            // The text stood still for a whole step (or has changed for long): written now.
            TDraft draft{document.FileName, document.Caption, editor.Lines().TextFormat(),
                         editor.Lines().LineBreakFormat(), editor.Lines().Text()};
            // A true result means failure: Written keeps its old value, so a later step tries
            // again.
            if (!WriteFileAtomically(DraftFile(version.Id), EncodeDraft(draft), false)) {
                tracked.Written = version.Value;
                tracked.Waiting = 0;
                ++written;
            }
        }
        tracked.Seen = version.Value;
        alive[version.Id] = tracked;
    }
    // Ids that were tracked but not met in this pass belong to closed documents; their drafts are
    // deleted.
    for (const auto& [id, tracked] : FTracked)
        if (!alive.count(id) && tracked.Written != 0) ::unlink(DraftFile(id).c_str());
    FTracked = std::move(alive);
    return written;
}

void TDraftStore::RemoveAll() {
    RemoveSession(FSession);
    FTracked.clear();
}

std::vector<std::string> TDraftStore::OrphanSessions() const {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(FRoot, ec)) {
        const std::string folder = entry.path().string();
        if (folder == FSession || !entry.is_directory(ec) ||
            entry.path().filename().string().rfind("session-", 0) != 0)
            continue;
        const int fd = ::open((folder + "/" + kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            // Getting the lock shows that no process holds the session any more. The probe's own
            // lock ends with the close below.
            const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            if (!gone) continue;
        }
        found.emplace_back(entry.last_write_time(ec), folder);
    }
    // Oldest folder first by modification time, equal times by path.
    std::sort(found.begin(), found.end());
    std::vector<std::string> result;
    for (auto& f : found) result.push_back(std::move(f.second));
    return result;
}

std::vector<TDraft> TDraftStore::ReadSession(const std::string& folder) {
    std::vector<std::pair<uint64_t, TDraft>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= std::strlen(kSuffix) || !name.ends_with(kSuffix) ||
            !entry.is_regular_file(ec))
            continue;
        const std::string number = name.substr(0, name.size() - std::strlen(kSuffix));
        // Eighteen digits fit into 64 bits, so stoull below cannot throw out of range; the size
        // test above has already excluded an empty number.
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 18)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        if (auto draft = DecodeDraft(data.str()))
            found.emplace_back(std::stoull(number), std::move(*draft));
    }
    // Sorted by number, since the directory order is unspecified and by name 10 would come before
    // 2.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TDraft> result;
    for (auto& f : found) result.push_back(std::move(f.second));
    return result;
}

void TDraftStore::RemoveSession(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void RestoreDrafts(TDocumentSet& documents, const std::vector<TDraft>& drafts) {
    for (const TDraft& draft : drafts) {
        // Only a draft without a file name asks for a counted document.
        TDocument& document = documents.NewDocument(draft.FileName.empty());
        TSyntaxMemo& editor = document.Editor();
        editor.Lines().SetText(draft.Text);
        editor.Lines().SetTextFormat(draft.TextFormat);
        editor.Lines().SetLineBreakFormat(draft.LineBreakFormat);
        if (!draft.FileName.empty()) {
            document.FileName = draft.FileName;
            document.Caption = ExtractFileName(draft.FileName);
            // The draft is newer than the file: saving it is no overwrite of another program's
            // change.
            document.DiskStamp = FileStampOf(draft.FileName);
            documents.SelectLexerForFile(draft.FileName);
        }
        // Restored text exists in no saved file yet. The modified state also makes the next Update
        // calls write a draft for it in the current session.
        documents.SetModifiedState(true);
        documents.pcMainChange();
    }
}

} // namespace kalvet
