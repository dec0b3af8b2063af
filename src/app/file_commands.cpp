// Renaming the active document's file, and dropped files.
#include "app/file_commands.h"

#include "app/documents.h"
#include "app/messages.h"
#include "app/start_options.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {

namespace {
constexpr const char* kSaveFirst = "Przed tą operacją musisz zapisać aktualnie edytowany dokument.";
constexpr const char* kNewNamePrompt = "Podaj nową nazwę dla pliku:";
constexpr const char* kNameExists = "Nie mogę zmienić nazwy. Taki plik już istnieje.";
constexpr const char* kInvalidName = "Nieprawidłowa nazwa pliku.";
constexpr const char* kEmptyName = "Musisz podać nazwę dla nowego pliku.";
constexpr const char* kRenameFailed = "Wystąpił błąd podczas próby zmiany nazwy pliku.";

void Tell(IUserDialogs& dialogs, const char* text, TMsgIcon icon) {
    dialogs.Message(msg::kProductName, text, icon, TMsgButtons::Ok);
}

// Moves from to to unless to exists (checked by the system in the same step, so a file that
// appeared after the question is never replaced).
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}
} // namespace

bool IsValidFileName(const std::string& name) {
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

void ChangeFileName(TDocumentSet& documents, IUserDialogs& dialogs) {
    TDocument* active = documents.Active();
    if (!active || !FileExists(active->FileName)) return;
    if (active->Editor().Modified()) {
        Tell(dialogs, kSaveFirst, TMsgIcon::Information);
        return;
    }
    const std::string oldPath = active->FileName;
    const std::string oldName = ExtractFileName(oldPath);
    const std::string folder = oldPath.substr(0, oldPath.size() - oldName.size());
    const std::string answer = dialogs.InputBox(msg::kProductName, kNewNamePrompt, oldName);
    if (answer == oldName) return;
    // An empty answer would name the folder itself; it is refused before anything else.
    if (answer.empty()) {
        Tell(dialogs, kEmptyName, TMsgIcon::Information);
        return;
    }
    const std::string newPath = folder + answer;
    struct stat st {};
    if (::lstat(newPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        Tell(dialogs, kNameExists, TMsgIcon::Information);
        return;
    }
    if (!IsValidFileName(answer)) {
        Tell(dialogs, kInvalidName, TMsgIcon::Error);
        return;
    }
    // "." and ".." name folders, and a folder is never a file's new name.
    if (newPath.size() > kMaxPathBytes || answer == "." || answer == ".." ||
        !MoveWithoutReplacing(oldPath, newPath)) {
        Tell(dialogs, kRenameFailed, TMsgIcon::Error);
        return;
    }
    active->FileName = newPath;
    active->Caption = answer;
    documents.pcMainChange();
}

void DropFiles(TDocumentSet& documents, const std::vector<std::string>& names) {
    if (names.empty() || names.front().empty()) return;
    const std::string& name = names.front();
    TDocument* replaced = documents.Active();
    if (replaced && (replaced->Editor().Modified() || FileExists(replaced->FileName)))
        replaced = nullptr;
    documents.OpenDocument(name);
    // The untouched tab goes only once the dropped file is open in a tab of its own.
    const TDocument* opened = documents.Active();
    if (!replaced || !opened || opened == replaced || opened->FileName != name) return;
    for (int32_t i = 0; i < documents.Count(); ++i) {
        if (&documents.Documents(i) != replaced) continue;
        const int32_t last = documents.Count() - 1;
        documents.SetActiveIndex(i);
        documents.Close();
        documents.SetActiveIndex(last - 1);
        return;
    }
}

} // namespace kalvet
