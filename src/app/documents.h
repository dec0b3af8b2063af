// The documents of the main window without pixels: one editor model per tab, the tab
// captions and the untitled counter, the active tab, the file commands with every question
// asked before data can be lost, the status texts and the window caption. The window shows
// this state and forwards commands; tests drive it with scripted dialogs.
#pragma once

#include "app/recent_files.h"
#include "app/user_dialogs.h"
#include "editor/model/memo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kalvet {

class TCustomPropsManager;
class TSyntaxManager;
class IScheduler;

// What identifies one version of a file on disk.
struct TFileStamp {
    int64_t ModifiedNs = 0;
    int64_t Size = 0;
    uint64_t Inode = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};
// The stamp of an existing regular file; nothing when there is none.
[[nodiscard]] std::optional<TFileStamp> FileStampOf(const std::string& path);
[[nodiscard]] bool FileExists(const std::string& path);
// The file exists and its permission bits deny writing: the owner's bit for its owner, the
// group's for its group, the others' for everyone else, and all three for the superuser
// (who may write anything, but a file nobody may write is meant to stay as it is).
[[nodiscard]] bool IsReadOnlyFile(const std::string& path);
// The file name without its directory.
[[nodiscard]] std::string ExtractFileName(const std::string& path);

// One tab: the editor and what the tab knows about its file.
class TDocument {
public:
    explicit TDocument(IScheduler* scheduler);
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    [[nodiscard]] TSyntaxMemo& Editor() { return *FEditor; }
    [[nodiscard]] const TSyntaxMemo& Editor() const { return *FEditor; }
    // The full path; empty for an untitled document.
    std::string FileName;
    std::string Caption;
    // The untitled caption given at creation (the tab's never-shown hint).
    std::string TabHint;
    // The file as last loaded or saved here; a different stamp on disk means another
    // program changed it.
    std::optional<TFileStamp> DiskStamp;
    // A changed version the user chose not to reload (not asked about again).
    std::optional<TFileStamp> DeclinedStamp;
    // Characters that did not survive loading FileName; saving over it asks first.
    int64_t LossyCount = 0;

private:
    std::unique_ptr<TSyntaxMemo> FEditor;
};

// The window's side of the binding. Every call comes after the document set changed.
class IDocumentSetObserver {
public:
    virtual ~IDocumentSetObserver() = default;
    // A document was added at index (a new tab page).
    virtual void DocumentInserted(int32_t index) = 0;
    // The document at index is about to be destroyed (its tab page goes).
    virtual void DocumentRemoving(int32_t index) = 0;
    // The active document, a caption, the status texts, the window caption or the recent
    // files may have changed.
    virtual void DocumentsChanged() = 0;
};

enum class TSaveResult : uint8_t { Saved, Failed, Cancelled };

class TDocumentSet {
public:
    // templ: the hidden template editor; editorSettings: the store that spreads its
    // settings (may be nullptr); scheduler drives idle analysis (may be nullptr).
    TDocumentSet(IUserDialogs& dialogs, TSyntaxManager& lexers, TRecentFiles& recent,
                 TSyntaxMemo& templ, TCustomPropsManager* editorSettings,
                 IScheduler* scheduler = nullptr);
    ~TDocumentSet();
    TDocumentSet(const TDocumentSet&) = delete;
    TDocumentSet& operator=(const TDocumentSet&) = delete;

    IDocumentSetObserver* Observer = nullptr;
    // The clipboard of every new editor (nullptr: the editor's default).
    IClipboard* Clipboard = nullptr;
    // Shows the hourglass cursor (true) and the normal one (false).
    std::function<void(bool)> OnBusy;
    // Saves the lexer library when the user says so at exit; throws on failure.
    std::function<void()> OnSaveLexerLibrary;

    [[nodiscard]] int32_t Count() const { return int32_t(FDocuments.size()); }
    [[nodiscard]] TDocument& Documents(int32_t index) const {
        return *FDocuments.at(size_t(index));
    }
    [[nodiscard]] int32_t ActiveIndex() const { return FActive; }
    // The active document; nullptr only before the first one exists.
    [[nodiscard]] TDocument* Active() const;
    // The user chose a tab.
    void SetActiveIndex(int32_t index);
    int32_t UntitledCounter = 0;

    // Operations shared with the other commands.
    TDocument& NewDocument(bool counted);
    void OpenDocument(const std::string& fileName);
    TSaveResult SaveDocument(TDocument& document, const std::string& fileName);
    // Asks about a modified active document; Cancel, and a "Yes" whose save did not
    // happen, throw EAbort.
    void QuerySaveDocument();
    void SetModifiedState(bool modified);
    void SelectLexerForFile(const std::string& fileName);
    void pcMainChange();

    // Commands.
    void New();
    void Open();
    TSaveResult Save();
    TSaveResult SaveAs();
    void SaveAll();
    void OpenRecent(const std::string& path);
    void Close();
    void CloseAll();
    // The window is closing: the lexer-library question, then every document. False when
    // the user kept the window open (Cancel, or a save that did not happen).
    bool CloseQuery();
    void SetFileEncoding(uint8_t textFormat);
    void SetFileFormat(uint8_t lineBreakFormat);
    void PasteToNew();
    // The window got the focus back: reload what other programs changed.
    void CheckFilesOnDisk();

    // What the window shows.
    [[nodiscard]] std::string WindowCaption() const;
    [[nodiscard]] std::string ModifiedText() const;
    [[nodiscard]] std::string CaretStatus() const;
    [[nodiscard]] std::string EncodingText() const;
    [[nodiscard]] bool SaveEnabled() const;
    [[nodiscard]] static std::string EncodingName(uint8_t textFormat);

    static const std::vector<TFileFilter>& OpenFilters();
    static const std::vector<TFileFilter>& SaveFilters();

private:
    struct TBusy;
    void Changed();
    void RemoveDocument(int32_t index);
    void LoadInto(TDocument& document, const std::string& fileName);
    TSaveResult SaveAsDocument(TDocument& document);
    TMsgAnswer Ask(const std::string& text, TMsgIcon icon, TMsgButtons buttons);
    void Tell(const std::string& text, TMsgIcon icon);

    IUserDialogs& FDialogs;
    TSyntaxManager& FLexers;
    TRecentFiles& FRecent;
    TSyntaxMemo& FTemplate;
    TCustomPropsManager* FEditorSettings;
    IScheduler* FScheduler;
    std::vector<std::unique_ptr<TDocument>> FDocuments;
    int32_t FActive = -1; // -1 only while there is no document
};

} // namespace kalvet
