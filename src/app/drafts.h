// Crash recovery: every modified document is copied as a draft into the user's state folder
// shortly after its changes stop; a normal close removes the drafts; drafts left behind by a
// program that ended without closing (a crash, a kill) are offered at the next start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kalvet {

class TDocumentSet;

// One document as its draft holds it.
struct TDraft {
    std::string FileName; // empty for an untitled document
    std::string Caption;
    uint8_t TextFormat = 0;
    uint8_t LineBreakFormat = 0;
    std::string Text; // the editor's 8-bit text
    friend bool operator==(const TDraft&, const TDraft&) = default;
};

// The draft file's form: a signature line, then fields, byte strings with their length.
[[nodiscard]] std::string EncodeDraft(const TDraft& draft);
// Nothing when data is not a complete draft.
[[nodiscard]] std::optional<TDraft> DecodeDraft(std::string_view data);

// $XDG_STATE_HOME (when absolute, else ~/.local/state) + "/Tobel Morvane/KalvetPro/drafts";
// empty when no home folder is known.
[[nodiscard]] std::string DraftsDirectory();

// The drafts of one running program: a session folder under the drafts folder, locked for as
// long as the store lives. The lock goes with the process, however it ends, so an unlocked
// session folder is one whose program is gone.
class TDraftStore {
public:
    // Creates and locks the session folder; throws std::runtime_error when it cannot.
    explicit TDraftStore(std::string root);
    ~TDraftStore();
    TDraftStore(const TDraftStore&) = delete;
    TDraftStore& operator=(const TDraftStore&) = delete;

    [[nodiscard]] const std::string& SessionFolder() const { return FSession; }

    // One step of the idle timer: a modified document whose text has not changed since the
    // previous step and differs from its draft gets its draft written, and so does one that has
    // kept changing for kMaxSteps steps; drafts of documents that were saved, reverted or
    // closed are removed. Returns the number of drafts written.
    int32_t Update(const TDocumentSet& documents);
    // The program closes normally: the session folder goes.
    void RemoveAll();

    // Session folders of programs that are gone (other than this one), oldest first.
    [[nodiscard]] std::vector<std::string> OrphanSessions() const;
    // The drafts a session folder holds, in the order of its tabs; unreadable ones are skipped.
    [[nodiscard]] static std::vector<TDraft> ReadSession(const std::string& folder);
    static void RemoveSession(const std::string& folder);

private:
    static constexpr int32_t kMaxSteps = 15;
    struct TTracked {
        uint64_t Seen = 0;    // the text's version at the previous step
        uint64_t Written = 0; // the version in the draft file; 0: none written
        int32_t Waiting = 0;  // steps with changes not yet in the draft
    };
    std::string DraftFile(uint64_t id) const;

    std::string FRoot;
    std::string FSession;
    int FLock = -1;
    std::unordered_map<uint64_t, TTracked> FTracked; // by the document's draft id
};

// Opens one tab per draft, modified, with the draft's text, formats and file name.
void RestoreDrafts(TDocumentSet& documents, const std::vector<TDraft>& drafts);

} // namespace kalvet
