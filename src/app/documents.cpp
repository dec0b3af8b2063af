// The document set: tabs, file commands and their questions.
#include "app/documents.h"

#include "app/messages.h"
#include "settings/props_manager.h"
#include "syntax/syntax_manager.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {

// ---- files ----

std::optional<TFileStamp> FileStampOf(const std::string& path) {
    struct stat st {};
    // Only regular files get a stamp; a missing file, a folder or a device gives nothing, which
    // callers treat as "can't compare".
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // The time is in nanoseconds, so 12 s and 5 ns become 12000000005. The inode number also
    // reveals a file replaced by another of equal size and time.
    return TFileStamp{int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      int64_t(st.st_size), uint64_t(st.st_ino)};
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // Unlike FileStampOf this accepts devices and pipes, only folders are refused. stat follows
    // links, so a link to nothing doesn't exist.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    // A missing file isn't read-only, otherwise saving under a new name would be refused.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    const uid_t uid = ::geteuid();
    // Just one class of permission bits applies, the first that fits: the owner of a file with
    // mode 0464 finds it read-only although its group may write. Root gets all three bits, so 0444
    // counts as read-only even for root, whom the system itself would let write.
    mode_t bit = S_IWOTH;
    if (uid == 0)
        bit = S_IWUSR | S_IWGRP | S_IWOTH;
    else if (st.st_uid == uid)
        bit = S_IWUSR;
    else if (st.st_gid == ::getegid())
        bit = S_IWGRP;
    return (st.st_mode & bit) == 0;
}

std::string ExtractFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "/a/b.txt" gives "b.txt", a path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {
// Replaces the first "%" and the character after it. The inserted value isn't searched again, so a
// "%" in a file name stays as it is.
std::string Format(const char* pattern, const std::string& value) {
    std::string text = pattern;
    const size_t at = text.find_first_of('%');
    if (at != std::string::npos && at + 1 < text.size()) text.replace(at, 2, value);
    return text;
}
} // namespace

// ---- documents ----

TDocument::TDocument(IScheduler* scheduler)
    : FEditor(std::make_unique<TSyntaxMemo>(nullptr, scheduler)) {}

// Reports busy for as long as it lives; the destructor ends it on early returns and exceptions
// too. A copy would report the end twice, hence no copying.
struct TDocumentSet::TBusy {
    explicit TBusy(const TDocumentSet& set) : Set(set) {
        if (Set.OnBusy) Set.OnBusy(true);
    }
    ~TBusy() {
        if (Set.OnBusy) Set.OnBusy(false);
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
    const TDocumentSet& Set;
};

// What is passed by reference is kept by reference and must outlive the set. The editor settings
// and the scheduler are plain pointers and aren't owned.
TDocumentSet::TDocumentSet(IUserDialogs& dialogs, TSyntaxManager& lexers, TRecentFiles& recent,
                           TSyntaxMemo& templ, TCustomPropsManager* editorSettings,
                           IScheduler* scheduler)
    : FDialogs(dialogs), FLexers(lexers), FRecent(recent), FTemplate(templ),
      FEditorSettings(editorSettings), FScheduler(scheduler) {
    // The callback captures this, so the destructor has to take it out of the lexer manager again.
    FLexers.OnLexerChanged = [this] {
        if (TDocument* a = Active()) a->Editor().SetSyntaxAnalyzer(FLexers.CurrentLexer());
        Changed();
    };
}

TDocumentSet::~TDocumentSet() {
    FLexers.OnLexerChanged = nullptr;
    // Editors leave the settings store's list as they go (free notification).
    FDocuments.clear();
}

// An FActive of -1 means no document. The documents are held by pointer, so the result stays valid
// while others are added, but not once its own document is removed.
TDocument* TDocumentSet::Active() const {
    return FActive >= 0 && FActive < Count() ? FDocuments[size_t(FActive)].get() : nullptr;
}

// Choosing the tab that is already active still runs pcMainChange and so refreshes the lexer and
// the window.
void TDocumentSet::SetActiveIndex(int32_t index) {
    if (index < 0 || index >= Count()) return;
    FActive = index;
    pcMainChange();
}

void TDocumentSet::Changed() {
    if (Observer) Observer->DocumentsChanged();
}

TMsgAnswer TDocumentSet::Ask(const std::string& text, TMsgIcon icon, TMsgButtons buttons) {
    return FDialogs.Message(msg::kProductName, text, icon, buttons);
}

void TDocumentSet::Tell(const std::string& text, TMsgIcon icon) {
    FDialogs.Message(msg::kProductName, text, icon, TMsgButtons::Ok);
}

// The new document always becomes the active one. An uncounted one borrows the current number for
// its caption until OpenDocument puts the file name there.
TDocument& TDocumentSet::NewDocument(bool counted) {
    if (counted) ++UntitledCounter;
    auto document = std::make_unique<TDocument>(FScheduler);
    TDocument& d = *document;
    d.Caption = d.TabHint = std::string(msg::kUntitled) + " " + std::to_string(UntitledCounter);
    TSyntaxMemo& editor = d.Editor();
    editor.SetWordWrap(FTemplate.WordWrap());
    editor.Lines().DetectUtf8WithoutMark = true;
    if (Clipboard) editor.SetClipboard(Clipboard);
    editor.SetOptions(FTemplate.Options());
    editor.ShowRightMargin = FTemplate.ShowRightMargin;
    editor.NonPrinted() = FTemplate.NonPrinted();
    editor.OnCaretPosChanged = [this](TCustomSyntaxMemo&) { Changed(); };
    // The editor reports a change before it records the change's undo step, so its Modified
    // still reads as before; a change of the text is what makes the document modified.
    // (Loading resets the flag afterwards.)
    editor.OnTextChanged = [this](TCustomSyntaxMemo& sender, int32_t, int32_t, int32_t) {
        // SetModifiedState acts on the active document, so a change in a background editor, such
        // as a reload by CheckFilesOnDisk, must not pass this test.
        if (TDocument* a = Active(); a && &a->Editor() == &sender) SetModifiedState(true);
    };
    editor.OnSetBookmark = FTemplate.OnSetBookmark;
    editor.Gutter().Images = FTemplate.Gutter().Images;
    // Optional: without a settings store the editor keeps what it took from the template.
    if (FEditorSettings) FEditorSettings->AddComponent(&editor);
    FDocuments.push_back(std::move(document));
    // Set before the observer hears of the document and before SetModifiedState, which would
    // otherwise clear the flag of the previously active one.
    FActive = Count() - 1;
    if (Observer) Observer->DocumentInserted(FActive);
    SetModifiedState(false);
    pcMainChange();
    return d;
}

void TDocumentSet::RemoveDocument(int32_t index) {
    // The observer is told while the document still exists and its index still fits.
    if (Observer) Observer->DocumentRemoving(index);
    FDocuments.erase(FDocuments.begin() + index);
    // Only keeps FActive in range, giving -1 for an empty set. Which tab comes next is the
    // caller's decision, as is the call to pcMainChange.
    if (FActive >= Count()) FActive = Count() - 1;
}

void TDocumentSet::LoadInto(TDocument& document, const std::string& fileName) {
    // When this throws, the stamps below stay as they were, so a failed reload is tried again at
    // the next check.
    document.Editor().LoadFromFile(fileName);
    document.DiskStamp = FileStampOf(fileName);
    document.DeclinedStamp.reset();
    document.LossyCount = document.Editor().Lines().LossyCount();
}

void TDocumentSet::OpenDocument(const std::string& fileName) {
    // The names are compared as text, so two paths to one file count as different. Answering yes
    // opens a second copy.
    for (const auto& d : FDocuments)
        if (d->FileName == fileName &&
            Ask(msg::kAlreadyOpen, TMsgIcon::Question, TMsgButtons::YesNo) != TMsgAnswer::Yes)
            return;
    TDocument& d = NewDocument(false);
    try {
        // Ends before the catch block runs, so the error message appears when the program is no
        // longer shown as busy.
        TBusy busy(*this);
        LoadInto(d, fileName);
        // Set only after loading succeeded: when LoadInto throws, the new tab keeps its untitled
        // caption and no file name that a later save could overwrite.
        d.FileName = fileName;
        SelectLexerForFile(fileName);
        FRecent.Add(fileName);
        d.Caption = ExtractFileName(fileName);
        // Filling the editor may have raised OnTextChanged, which marks the document modified; a
        // freshly loaded one isn't.
        SetModifiedState(false);
        pcMainChange();
    } catch (const std::exception&) {
        Changed();
        Tell(msg::kLoadError, TMsgIcon::Error);
        return;
    }
    if (d.LossyCount > 0)
        Tell(Format(msg::kLossyLoad, std::to_string(d.LossyCount)), TMsgIcon::Warning);
}

// Writes the file and updates the stamps, but leaves FileName and the modified flag to the
// callers, who change them only on Saved.
TSaveResult TDocumentSet::SaveDocument(TDocument& document, const std::string& fileName) {
    if (IsReadOnlyFile(fileName)) {
        Tell(msg::kReadOnly, TMsgIcon::Error);
        return TSaveResult::Failed;
    }
    // Both questions concern overwriting the document's own source. Under another name the
    // original stays intact, so neither is asked.
    if (fileName == document.FileName) {
        const auto onDisk = FileStampOf(fileName);
        // Asked only when both stamps exist; a file deleted in the meantime is simply written
        // again.
        if (onDisk && document.DiskStamp && *onDisk != *document.DiskStamp &&
            Ask(Format(msg::kSaveOverChanged, fileName), TMsgIcon::Warning, TMsgButtons::YesNo) !=
                TMsgAnswer::Yes)
            return TSaveResult::Cancelled;
        if (document.LossyCount > 0 &&
            Ask(Format(msg::kLossySave, std::to_string(document.LossyCount)), TMsgIcon::Warning,
                TMsgButtons::YesNo) != TMsgAnswer::Yes)
            return TSaveResult::Cancelled;
    }
    try {
        document.Editor().SaveToFile(fileName);
    } catch (const std::exception&) {
        // The document stays as it was, modified; saying so is what keeps changes from
        // being thrown away by a close that believes them saved.
        Tell(msg::kSaveError, TMsgIcon::Error);
        return TSaveResult::Failed;
    }
    FRecent.Add(fileName);
    // Taken anew so that CheckFilesOnDisk doesn't mistake this save for a change from outside.
    document.DiskStamp = FileStampOf(fileName);
    document.DeclinedStamp.reset();
    // The file now holds what the editor holds, so nothing more can be lost by saving again.
    document.LossyCount = 0;
    return TSaveResult::Saved;
}

TSaveResult TDocumentSet::Save() {
    TDocument* a = Active();
    if (!a) return TSaveResult::Cancelled;
    // Without a file of its own the document needs a name first; SaveAs then does the flag and the
    // refresh too.
    if (a->FileName.empty()) return SaveAs();
    const TSaveResult result = SaveDocument(*a, a->FileName);
    if (result == TSaveResult::Saved) SetModifiedState(false);
    Changed();
    return result;
}

TSaveResult TDocumentSet::SaveAs() {
    TDocument* a = Active();
    return a ? SaveAsDocument(*a) : TSaveResult::Cancelled;
}

// The document passed in has to be the active one, because SetModifiedState and pcMainChange act
// on that.
TSaveResult TDocumentSet::SaveAsDocument(TDocument& document) {
    const auto name = FDialogs.SaveFile(SaveFilters());
    if (!name) return TSaveResult::Cancelled;
    try {
        TBusy busy(*this);
        const TSaveResult result = SaveDocument(document, *name);
        if (result != TSaveResult::Saved) return result;
        // Changed only now, so a cancelled or failed save leaves the document tied to its old
        // file.
        document.FileName = *name;
        document.Caption = ExtractFileName(*name);
        SetModifiedState(false);
        // The file exists by now, so this also selects the lexer that suits the new name.
        pcMainChange();
        return result;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        Tell(msg::kSaveError, TMsgIcon::Error);
        return TSaveResult::Failed;
    }
}

void TDocumentSet::SaveAll() {
    const int32_t remembered = FActive;
    // Save works on the active document, so each one is activated in turn. Unmodified ones are
    // written as well, and those without a file bring up the save dialog.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        FActive = i;
        pcMainChange();
        Save();
    }
    SetActiveIndex(remembered);
}

// Returning normally means the caller may discard the active document; EAbort means it must be
// kept.
void TDocumentSet::QuerySaveDocument() {
    TDocument* a = Active();
    if (!a || !a->Editor().Modified()) return;
    switch (Ask(msg::kSaveChanges, TMsgIcon::Warning, TMsgButtons::YesNoCancel)) {
    case TMsgAnswer::Cancel:
        throw EAbort();
    case TMsgAnswer::Yes:
        // A save that failed or whose dialog was cancelled keeps the document: the command
        // that asked stops here instead of throwing the changes away.
        if (Save() != TSaveResult::Saved) throw EAbort();
        break;
    default:
        break;
    }
}

void TDocumentSet::SetModifiedState(bool modified) {
    if (TDocument* a = Active()) a->Editor().SetModified(modified);
    Changed();
}

void TDocumentSet::SelectLexerForFile(const std::string& fileName) {
    // The editor is also given the lexer directly, so this doesn't depend on the manager raising
    // OnLexerChanged.
    FLexers.SetCurrentLexer(FLexers.FindLexerByFileName(fileName));
    if (TDocument* a = Active()) a->Editor().SetSyntaxAnalyzer(FLexers.CurrentLexer());
}

// Brings the active document in line with the shared state after a tab change. The flag is written
// back unchanged; a document without an existing file keeps the lexer it has.
void TDocumentSet::pcMainChange() {
    TDocument* a = Active();
    if (a) {
        a->Editor().SetWordWrap(FTemplate.WordWrap());
        SetModifiedState(a->Editor().Modified());
        if (FileExists(a->FileName)) SelectLexerForFile(a->FileName);
    }
    Changed();
}

// ---- commands ----

void TDocumentSet::New() {
    NewDocument(true);
}

void TDocumentSet::Open() {
    const std::vector<std::string> files = FDialogs.OpenFiles(OpenFilters());
    // A cancelled dialog ends here, before the untouched document is given up.
    if (files.empty()) return;
    // An untouched document without a file makes room for the opened one.
    if (TDocument* a = Active(); a && !a->Editor().Modified() && !FileExists(a->FileName)) {
        const int32_t index = FActive;
        RemoveDocument(index);
        // Removing index 2 activates 1; removing 0 from three documents activates the last of the
        // two left, index 1; removing the only one leaves -1.
        FActive = Count() == 0 ? -1 : index > 0 ? index - 1 : Count() - 1;
    }
    for (const std::string& file : files) OpenDocument(file);
    if (Count() == 0) {
        UntitledCounter = 0;
        NewDocument(true);
    }
    pcMainChange();
}

void TDocumentSet::OpenRecent(const std::string& path) {
    // A path that has disappeared only brings the message; the list of recent files isn't changed
    // here.
    if (FileExists(path)) {
        OpenDocument(path);
        return;
    }
    Tell(msg::kFileNotFound, TMsgIcon::Error);
    Changed();
}

void TDocumentSet::Close() {
    // Throws EAbort when the user cancels, so nothing has been removed by then.
    QuerySaveDocument();
    if (Count() <= 1) {
        // The last document is replaced by a fresh one numbered 1. The new one is added at index 1
        // before index 0 goes, so the observer never sees an empty set in between.
        UntitledCounter = 0;
        NewDocument(true);
        RemoveDocument(0);
        FActive = 0;
    } else {
        // The tab before the closed one becomes active; closing the first activates the last.
        const int32_t index = FActive;
        RemoveDocument(index);
        FActive = index > 0 ? index - 1 : Count() - 1;
    }
    pcMainChange();
}

void TDocumentSet::CloseAll() {
    // From back to front, since closing one document doesn't shift those before it. Each is
    // activated first, so the user sees which one the question is about. EAbort leaves the loop
    // with the remaining documents open.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        FActive = i;
        pcMainChange();
        Close();
    }
}

bool TDocumentSet::CloseQuery() {
    if (FLexers.Modified()) {
        // Asked before any document is closed, so cancelling here leaves them all open. Answering
        // no goes on without saving the library.
        const TMsgAnswer answer =
            Ask(msg::kLexersChanged, TMsgIcon::Warning, TMsgButtons::YesNoCancel);
        if (answer == TMsgAnswer::Cancel) return false;
        if (answer == TMsgAnswer::Yes && OnSaveLexerLibrary) OnSaveLexerLibrary();
    }
    try {
        CloseAll();
    } catch (const EAbort&) {
        // The program stays open; documents closed before the cancelled one are not brought back.
        return false;
    }
    return true;
}

void TDocumentSet::SetFileEncoding(uint8_t textFormat) {
    TDocument* a = Active();
    // Choosing the format already in use must not mark the document modified.
    if (!a || a->Editor().Lines().TextFormat() == textFormat) return;
    a->Editor().Lines().SetTextFormat(textFormat);
    SetModifiedState(true);
}

void TDocumentSet::SetFileFormat(uint8_t lineBreakFormat) {
    TDocument* a = Active();
    if (!a || a->Editor().Lines().LineBreakFormat() == lineBreakFormat) return;
    a->Editor().Lines().SetLineBreakFormat(lineBreakFormat);
    // The file on disk still has the old line breaks, so the document needs saving although nobody
    // typed.
    SetModifiedState(true);
}

void TDocumentSet::PasteToNew() {
    // The new document is active before the paste, so its change handler can mark it modified.
    NewDocument(true).Editor().PasteFromClipboard();
}

void TDocumentSet::CheckFilesOnDisk() {
    for (int32_t i = 0; i < Count(); ++i) {
        TDocument& d = Documents(i);
        // Documents never loaded or saved have no stamp to compare.
        if (d.FileName.empty() || !d.DiskStamp) continue;
        const auto onDisk = FileStampOf(d.FileName);
        // A file that is gone, unchanged, or in the very state the user already declined is passed
        // over. A further change gives a new stamp, and the question comes again.
        if (!onDisk || *onDisk == *d.DiskStamp || onDisk == d.DeclinedStamp) continue;
        // Without unsaved changes nothing can be lost, so the file is reloaded without asking.
        if (d.Editor().Modified() &&
            Ask(Format(msg::kChangedOnDisk, d.FileName), TMsgIcon::Question, TMsgButtons::YesNo) !=
                TMsgAnswer::Yes) {
            d.DeclinedStamp = onDisk;
            continue;
        }
        // Remembered across the reload, which replaces the whole text.
        const TPoint caret = d.Editor().CaretPos();
        try {
            LoadInto(d, d.FileName);
        } catch (const std::exception&) {
            Tell(msg::kLoadError, TMsgIcon::Error);
            continue;
        }
        d.Editor().SetCaretPos(caret);
        // Limited to the active document, because SetModifiedState would otherwise clear the flag
        // of a different one.
        if (i == FActive) SetModifiedState(false);
    }
    Changed();
}

// ---- what the window shows ----

std::string TDocumentSet::EncodingName(uint8_t textFormat) {
    switch (textFormat) {
    case tfAnsi:
        return "ANSI";
    case tfUnicode:
        return "Unicode";
    case tfSwappedUnicode:
        return "s-Unicode";
    case tfUtf8:
        return "UTF8";
    case tfUtf8NoMark:
        return "UTF8 bez BOM";
    default:
        // An unknown format gives an empty text in the status display, not an error.
        return {};
    }
}

std::string TDocumentSet::WindowCaption() const {
    const TDocument* a = Active();
    if (!a) return msg::kProductName;
    return std::string(msg::kProductName) + " - " +
           (a->FileName.empty() ? a->Caption : a->FileName);
}

std::string TDocumentSet::ModifiedText() const {
    const TDocument* a = Active();
    // With no document open the text is the one for "not modified".
    return a && a->Editor().Modified() ? msg::kModified : msg::kNotModified;
}

std::string TDocumentSet::CaretStatus() const {
    const TDocument* a = Active();
    if (!a) return {};
    const TPoint caret = a->Editor().CaretPos();
    // Only the line is raised by one: a caret at X 4, Y 0 reads "4:1".
    return std::to_string(caret.X) + ":" + std::to_string(caret.Y + 1);
}

std::string TDocumentSet::EncodingText() const {
    const TDocument* a = Active();
    return a ? EncodingName(a->Editor().Lines().TextFormat()) : std::string();
}

bool TDocumentSet::SaveEnabled() const {
    const TDocument* a = Active();
    return a && a->Editor().Modified();
}

const std::vector<TFileFilter>& TDocumentSet::OpenFilters() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid. Several patterns in one filter are separated by semicolons.
    static const std::vector<TFileFilter> filters{
        {"Wszystkie pliki", "*.*"},
        {"Dokumenty tekstowe (*.txt)", "*.txt"},
        {"Strony HTML (*.html,*.htm)", "*.html;*.htm"},
        {"Strony PHP (*.php*,*.inc)", "*.php*;*.inc"},
        {"Style CSS (*.css)", "*.css"},
        {"Dokumenty XML (*.xml,*.xsd,*.xsl,*.xslt,*.dtd)", "*.xml;*.xsd;*.xsl;*.xslt;*.dtd"},
        {"Skrypty (*.js,*.vbs)", "*.js;*.vbs"},
        {"C++ (*.c,*.cpp,*.h,*.hpp)", "*.c;*.cpp;*.h;*.hpp"},
        {"Pascal (*.pas,*.dpr)", "*.pas;*.dpr;"},
        {"Java (*.java)", "*.java"},
        {"SQL (*.sql)", "*.sql"},
        {"Perl (*.pl,*.pm,*.cgi)", "*.pl;*.pm;*.cgi"},
        {"Unix shell (*.sh)", "*.sh"},
    };
    return filters;
}

const std::vector<TFileFilter>& TDocumentSet::SaveFilters() {
    static const std::vector<TFileFilter> filters{{"Wszystkie pliki", "*.*"}};
    return filters;
}

} // namespace kalvet
