// The document set driven headlessly with scripted dialogs: counter and tab rules, the
// questions before data can be lost and their order, encodings, and the mended faults.
#include "app/documents.h"
#include "app/messages.h"
#include "syntax/syntax_manager.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;
using A = TMsgAnswer;

using test::ReadAll;
using test::WriteAll;

// The fixture tests share one pattern: SetUp builds a document set with a single untitled tab, a
// test queues replies in the scripted dialogs, drives the set, and then compares the dialog log
// with the questions it expects, in order. Typed text goes to the active tab, and saved files are
// compared as raw bytes in a temporary folder. The log keeps growing until a test clears it, so a
// second phase that compares the log must clear it first. The last tests need no document set and
// cover the command wrapper, the filter strings and the recent file list on their own.
class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test processes that run side by side out
        // of each other's folder.
        dir = fs::temp_directory_path() /
              ("kalvet_docs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an interrupted run under the same id would bring old files into this
        // one, so it goes before the new one is made.
        fs::remove_all(dir);
        fs::create_directories(dir);
        docs = std::make_unique<TDocumentSet>(dialogs, lexers, recent, templ, nullptr);
        docs->Clipboard = &clipboard;
        // This tab takes number 1, so the first New() in a test gives "Bez nazwy 2".
        docs->NewDocument(true);
    }
    void TearDown() override {
        docs.reset();
        // Removing entries needs write and search rights on the folder, so the owner's rights are
        // put back before the tree is deleted.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    std::string File(const std::string& name, const std::string& bytes) {
        WriteAll(dir / name, bytes);
        return (dir / name).string();
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> result;
        for (int32_t i = 0; i < docs->Count(); ++i) result.push_back(docs->Documents(i).Caption);
        return result;
    }
    // The active tab is looked up on each call. After New(), Close() or an open the same
    // expression can mean another editor, so a reference should not be kept across them.
    TSyntaxMemo& Editor() { return docs->Active()->Editor(); }
    // Inserts at the caret. In a file just opened that is the start: typing "new " into "old"
    // gives "new old".
    void Type(const std::string& text) { Editor().InsertText(text); }
    // Builds the log entry of a message box. File dialogs are logged differently, a save dialog as
    // plain "SaveFile".
    static std::string Asked(const char* text) { return std::string("Message: ") + text; }

    fs::path dir;
    TScriptedDialogs dialogs;
    TSyntaxManager lexers;
    TRecentFiles recent;
    TSyntaxMemo templ;
    TMemoryClipboard clipboard;
    // Declared last, so it is destroyed before the objects handed to its constructor, even without
    // the reset in TearDown.
    std::unique_ptr<TDocumentSet> docs;
};

TEST_F(Documents, UntitledCounterRestartsWhenTheLastTabCloses) {
    docs->New();
    docs->New();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Bez nazwy 1", "Bez nazwy 2", "Bez nazwy 3"}));
    docs->CloseAll();
    // Closing all tabs does not leave the set empty: one new untitled tab appears, and numbering
    // starts again at 1.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Bez nazwy 1"});
    docs->New();
    EXPECT_EQ(docs->Active()->Caption, "Bez nazwy 2");
    // One by one gives the same; opening a file counts nothing.
    docs->Close();
    // The first Close() removed number 2 and this one removes number 1, the last tab, so a fresh
    // number 1 takes its place.
    docs->Close();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Bez nazwy 1"});
    docs->OpenDocument(File("a.txt", "x"));
    docs->New();
    // The counter stood at 1 before the file was opened. Had the file used a number, this tab
    // would be 3.
    EXPECT_EQ(docs->Active()->Caption, "Bez nazwy 2");
    // None of the closed tabs was modified, so nothing was asked.
    EXPECT_TRUE(dialogs.Log.empty());
}

TEST_F(Documents, ClosingActivatesTheTabBefore) {
    struct Case {
        int32_t closed;
        // Closing index 1 or 2 activates the tab on its left, index 0 or 1. Index 0 has no left
        // neighbour, so the choice wraps round to the last tab, number 3.
        std::string active;
    } cases[] = {{0, "Bez nazwy 3"}, {1, "Bez nazwy 1"}, {2, "Bez nazwy 2"}};
    for (const Case& c : cases) {
        // Restarts the numbering, so that the two New() calls give tabs 1, 2 and 3 again in each
        // case.
        docs->CloseAll();
        docs->New();
        docs->New();
        docs->SetActiveIndex(c.closed);
        docs->Close();
        EXPECT_EQ(docs->Count(), 2);
        EXPECT_EQ(docs->Active()->Caption, c.active) << "closed " << c.closed;
        EXPECT_EQ(docs->WindowCaption(), "Kalvet Pro - " + c.active);
    }
}

TEST_F(Documents, ExitAsksAboutLexersFirstThenFromTheLastTab) {
    Type("first");
    docs->New();
    Type("second");
    lexers.SetModified(true);
    // Checked after the second round: a total of 1 also proves that "No" in the first round did
    // not save the library.
    int librarySaves = 0;
    docs->OnSaveLexerLibrary = [&] { ++librarySaves; };

    // Cancel on the first document question keeps every tab.
    dialogs.Answers = {A::No, A::Cancel};
    EXPECT_FALSE(docs->CloseQuery());
    EXPECT_EQ(dialogs.Log,
              (std::vector<std::string>{Asked(msg::kLexersChanged), Asked(msg::kSaveChanges)}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Bez nazwy 1", "Bez nazwy 2"}));
    EXPECT_TRUE(docs->Documents(0).Editor().Modified());
    EXPECT_TRUE(docs->Documents(1).Editor().Modified());

    // The last tab is asked about first: "Yes" saves its text.
    dialogs.Log.clear();
    const std::string target = (dir / "saved.txt").string();
    // The lexers still count as modified after the cancelled exit. The replies are: save the
    // library, save the text of tab 2, then cancel at tab 1.
    dialogs.Answers = {A::Yes, A::Yes, A::Cancel};
    dialogs.SaveResults = {target};
    EXPECT_FALSE(docs->CloseQuery());
    EXPECT_EQ(librarySaves, 1);
    EXPECT_EQ(ReadAll(target), "second");
    // Tab 2 was saved and closed before the cancel came, and the cancel does not bring it back. A
    // cancelled exit can therefore leave fewer tabs than it began with.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Bez nazwy 1"});
    EXPECT_TRUE(Editor().Modified());

    // Cancel on the lexer question asks nothing else.
    lexers.SetModified(true);
    dialogs.Log.clear();
    dialogs.Answers = {A::Cancel};
    EXPECT_FALSE(docs->CloseQuery());
    EXPECT_EQ(dialogs.Log, std::vector<std::string>{Asked(msg::kLexersChanged)});

    // With unmodified lexers the single reply goes to the document question. "No" gives up the
    // text and lets the exit go on.
    lexers.SetModified(false);
    dialogs.Answers = {A::No};
    EXPECT_TRUE(docs->CloseQuery());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Bez nazwy 1"});
}

TEST_F(Documents, EncodingAndLineBreakMenusMarkModified) {
    const std::string path = File("plain.txt", "ab\r\ncd");
    docs->OpenDocument(path);
    EXPECT_EQ(docs->ModifiedText(), "Nie zmieniony");
    EXPECT_FALSE(docs->SaveEnabled());
    EXPECT_EQ(docs->EncodingText(), "ANSI");
    docs->SetFileEncoding(tfAnsi); // the current value changes nothing
    EXPECT_FALSE(Editor().Modified());
    // Changing the encoding leaves the characters alone but changes the bytes to be written, so
    // the document must count as modified and become savable.
    docs->SetFileEncoding(tfUnicode);
    EXPECT_EQ(docs->ModifiedText(), "Zmieniony");
    EXPECT_TRUE(docs->SaveEnabled());
    EXPECT_EQ(docs->EncodingText(), "Unicode");
    EXPECT_EQ(docs->Save(), TSaveResult::Saved);
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end: 2 bytes of mark and 6 characters of 2 bytes make 14. The literal is split after the
    // mark because "a" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(ReadAll(path), std::string("\xFF\xFE"
                                         "a\0b\0\r\0\n\0c\0d\0",
                                         14));
    EXPECT_EQ(docs->ModifiedText(), "Nie zmieniony");
    // The file was read with CR LF breaks, so this is a real change and marks the document even
    // though the text stays the same.
    docs->SetFileFormat(lbLf);
    EXPECT_TRUE(Editor().Modified());
    EXPECT_EQ(docs->CaretStatus(), "0:1");
}

// After "Yes" to the save question, a failed write keeps the document open and modified
// and stops the close; the error is said.
TEST_F(Documents, FailedSaveAfterYesAbortsTheClose) {
    // The file gets a folder of its own that can vanish later. A missing folder makes the write
    // fail for the superuser too, whom permission bits might not stop.
    fs::create_directories(dir / "gone");
    const std::string path = File("gone/a.txt", "old");
    docs->OpenDocument(path);
    Type("new ");
    fs::remove_all(dir / "gone");
    dialogs.Answers = {A::Yes};
    // The false result shows that Close() did not return normally. The log holds the question and
    // the write error but no third message, so the abort itself is silent.
    EXPECT_FALSE(RunCommand(dialogs, [&] { docs->Close(); }));
    EXPECT_EQ(dialogs.Log,
              (std::vector<std::string>{Asked(msg::kSaveChanges), Asked(msg::kSaveError)}));
    EXPECT_EQ(dialogs.Icons.back(), TMsgIcon::Error);
    EXPECT_EQ(docs->Active()->FileName, path);
    EXPECT_TRUE(Editor().Modified());
    EXPECT_EQ(Editor().Lines().Text(), "new old");
}

TEST_F(Documents, CancelledSaveAsAfterYesAbortsTheExit) {
    Type("text");
    dialogs.Answers = {A::Yes};
    // An untitled document has no file name, so "Yes" leads on to the save dialog. The empty
    // result stands for a cancelled dialog, which must stop the exit just as a cancelled question
    // does.
    dialogs.SaveResults = {std::nullopt};
    EXPECT_FALSE(docs->CloseQuery());
    EXPECT_EQ(dialogs.Log, (std::vector<std::string>{Asked(msg::kSaveChanges), "SaveFile"}));
    EXPECT_EQ(docs->Count(), 1);
    EXPECT_TRUE(Editor().Modified());
    EXPECT_EQ(Editor().Lines().Text(), "text");
}

TEST_F(Documents, ReadOnlyFileIsRefusedByItsPermissionBits) {
    const std::string path = File("ro.txt", "keep");
    docs->OpenDocument(path);
    Type("x");
    ::chmod(path.c_str(), 0444);
    EXPECT_TRUE(IsReadOnlyFile(path)); // also for the superuser, whom access() lets write
    EXPECT_EQ(docs->Save(), TSaveResult::Failed);
    EXPECT_EQ(dialogs.Log, std::vector<std::string>{Asked(msg::kReadOnly)});
    // The refusal comes before the file is opened for writing, so its old content is intact.
    EXPECT_EQ(ReadAll(path), "keep");
    EXPECT_TRUE(Editor().Modified());
    // Save as onto it keeps the document's name as well.
    docs->New();
    Type("y");
    dialogs.SaveResults = {path};
    EXPECT_EQ(docs->SaveAs(), TSaveResult::Failed);
    // The new name is taken over after a successful write. Otherwise the tab would carry the name
    // of a file that does not hold its text.
    EXPECT_EQ(docs->Active()->Caption, "Bez nazwy 2");
    ::chmod(path.c_str(), 0644);
    EXPECT_FALSE(IsReadOnlyFile(path));
    // A path with no file counts as writable here, not as read-only.
    EXPECT_FALSE(IsReadOnlyFile((dir / "missing").string()));
}

TEST_F(Documents, RecentFilesKeepPathsWithAmpersands) {
    const std::string path = File("a&b.txt", "amp");
    docs->OpenDocument(path);
    ASSERT_FALSE(recent.Items().empty());
    EXPECT_EQ(recent.Items().front(), path);
    dialogs.Answers = {A::Yes}; // already open: open it again
    docs->OpenRecent(recent.Items().front());
    // The tab from SetUp and two copies of the file make three. OpenDocument() and OpenRecent()
    // add a tab beside an untouched untitled one, while Open() replaces it.
    EXPECT_EQ(docs->Count(), 3);
    EXPECT_EQ(docs->Active()->Editor().Lines().Text(), "amp");
    EXPECT_EQ(dialogs.Log, std::vector<std::string>{Asked(msg::kAlreadyOpen)});
    dialogs.Log.clear();
    docs->OpenRecent((dir / "nothing.txt").string());
    EXPECT_EQ(dialogs.Log, std::vector<std::string>{Asked(msg::kFileNotFound)});
}

TEST_F(Documents, LossyLoadIsToldAndSavingOverTheOriginalAsks) {
    // "Zażółć" and two characters the code page lacks, in UTF-8 with its mark.
    const std::string bytes =
        "\xEF\xBB\xBFZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE6\x97\xA5\xE6\x9C\xAC";
    const std::string path = File("lossy.txt", bytes);
    docs->OpenDocument(path);
    // A fatal check, because the next lines read the first entries of the log and icon lists.
    ASSERT_EQ(dialogs.Log.size(), 1u);
    EXPECT_NE(dialogs.Log[0].find("Liczba zastąpionych znaków: 2."), std::string::npos);
    EXPECT_EQ(dialogs.Icons[0], TMsgIcon::Warning);
    dialogs.Log.clear();
    dialogs.Answers = {A::No};
    // "No" gives Cancelled rather than Failed, and the two characters lost in memory are still in
    // the file.
    EXPECT_EQ(docs->Save(), TSaveResult::Cancelled);
    ASSERT_EQ(dialogs.Log.size(), 1u);
    EXPECT_NE(dialogs.Log[0].find("Liczba zmienionych znaków: 2."), std::string::npos);
    EXPECT_EQ(ReadAll(path), bytes);
    // Saving elsewhere asks nothing; saving over the original after "Yes" writes.
    dialogs.Log.clear();
    dialogs.SaveResults = {(dir / "copy.txt").string()};
    EXPECT_EQ(docs->SaveAs(), TSaveResult::Saved);
    EXPECT_EQ(dialogs.Log, std::vector<std::string>{"SaveFile"});
    EXPECT_EQ(ReadAll(dir / "copy.txt"), "\xEF\xBB\xBFZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 ??");
}

TEST_F(Documents, Utf8WithoutMarkRoundTripsAndAnsiStaysExact) {
    struct Case {
        // The first text has valid multi-byte UTF-8 sequences. The second begins its non-ASCII
        // part with BF, which cannot start a UTF-8 character, so it is taken as ANSI. The third
        // fits both, and ANSI wins.
        std::string bytes;
        std::string encoding;
    } cases[] = {
        {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\nline\n", "UTF8 bez BOM"},
        {"za\xBF\xF3\xB3\xE6\r\nline\r\n", "ANSI"},
        {"ascii only\n", "ANSI"},
    };
    for (const Case& c : cases) {
        const std::string path = File("enc.txt", c.bytes);
        // The cases share one file name. Without closing the tab of the previous case, opening it
        // again would raise the "already open" question.
        docs->CloseAll();
        docs->OpenDocument(path);
        EXPECT_EQ(docs->EncodingText(), c.encoding) << c.bytes;
        EXPECT_EQ(docs->Save(), TSaveResult::Saved);
        // The unmodified document is written again and must match byte for byte, with its LF or CR
        // LF breaks and without an added mark.
        EXPECT_EQ(ReadAll(path), c.bytes);
    }
    EXPECT_TRUE(dialogs.Log.empty());
}

TEST_F(Documents, FilesChangedOnDiskAreReloadedOrAskedAbout) {
    const std::string path = File("disk.txt", "one");
    docs->OpenDocument(path);
    WriteAll(path, "two!");
    docs->CheckFilesOnDisk(); // untouched: reloaded without a question
    EXPECT_EQ(Editor().Lines().Text(), "two!");
    EXPECT_TRUE(dialogs.Log.empty());

    Type("mine ");
    WriteAll(path, "three");
    // "No" keeps the typed text. It goes in front of the reloaded "two!", giving "mine two!".
    dialogs.Answers = {A::No};
    docs->CheckFilesOnDisk();
    docs->CheckFilesOnDisk(); // the declined version is not asked about again
    ASSERT_EQ(dialogs.Log.size(), 1u);
    EXPECT_NE(dialogs.Log[0].find("został zmieniony przez inny program"), std::string::npos);
    EXPECT_EQ(Editor().Lines().Text(), "mine two!");

    dialogs.Log.clear();
    // Declining the reload does not settle the conflict: the file still differs from what was
    // loaded, so saving asks again.
    dialogs.Answers = {A::No};
    EXPECT_EQ(docs->Save(), TSaveResult::Cancelled); // saving over it asks first
    EXPECT_EQ(ReadAll(path), "three");
    dialogs.Answers = {A::Yes};
    EXPECT_EQ(docs->Save(), TSaveResult::Saved);
    EXPECT_EQ(ReadAll(path), "mine two!");
    // One question for each Save(). The first "No" is not remembered, so the second call can still
    // be answered "Yes".
    EXPECT_EQ(dialogs.Log.size(), 2u);
}

TEST_F(Documents, OpenReplacesAnUntouchedUntitledTabAndPicksTheLexer) {
    lexers.LoadFromText(BuiltinLexerLibrary());
    // The upper-case extension checks that the lexer is found whatever the case of the file name.
    const std::string a = File("a.PAS", "begin end.");
    const std::string b = File("b", "plain");
    // One dialog result holding two files, as with a multiple selection.
    dialogs.OpenResults = {{a, b}};
    docs->Open();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.PAS", "b"}));
    EXPECT_EQ(docs->Documents(0).Editor().SyntaxAnalyzer(), lexers.FindLexerByFileName(a));
    // Without this check the comparison above would also pass if both sides were null.
    EXPECT_NE(lexers.FindLexerByFileName(a), nullptr);
    EXPECT_EQ(docs->Documents(1).Editor().SyntaxAnalyzer(), nullptr);
    // The window caption shows the full path of a named document, while its tab shows just the
    // file name. The file opened last is active.
    EXPECT_EQ(docs->WindowCaption(), "Kalvet Pro - " + b);
    // A modified untitled tab stays.
    docs->New();
    Type("x");
    dialogs.OpenResults = {{b}};
    // File b already has a tab, so opening it again raises a question that needs a reply.
    dialogs.Answers = {A::Yes};
    docs->Open();
    // The tabs are a.PAS, b, the modified untitled one and the second b.
    EXPECT_EQ(docs->Count(), 4);
    // A file that cannot be read leaves an empty untitled tab.
    dialogs.Log.clear();
    docs->OpenDocument((dir / "none").string());
    EXPECT_EQ(dialogs.Log, std::vector<std::string>{Asked(msg::kLoadError)});
    EXPECT_EQ(docs->Active()->Caption, "Bez nazwy 2");
}

TEST_F(Documents, PasteToNewCountsAndPastes) {
    clipboard.SetData("clip", std::nullopt, std::nullopt);
    docs->PasteToNew();
    EXPECT_EQ(docs->Active()->Caption, "Bez nazwy 2");
    EXPECT_EQ(Editor().Lines().Text(), "clip");
    // Pasted text exists nowhere on disk, so the new tab counts as modified from the start.
    EXPECT_EQ(docs->ModifiedText(), "Zmieniony");
}

TEST(Commands, WrapperShowsErrorsAndUnwindsCancelSilently) {
    TScriptedDialogs dialogs;
    // EAbort is the quiet way out of a command: the wrapper returns false but shows nothing.
    EXPECT_FALSE(RunCommand(dialogs, [] { throw EAbort(); }));
    EXPECT_TRUE(dialogs.Log.empty());
    EXPECT_FALSE(
        RunCommand(dialogs, [] { throw std::runtime_error("List index out of bounds (3)"); }));
    // The exception text is set into a sentence, and the wrapper adds the closing full stop
    // itself.
    EXPECT_EQ(dialogs.Log,
              std::vector<std::string>{"Message: Wystapił błąd: List index out of bounds (3)."});
    EXPECT_EQ(dialogs.Captions, std::vector<std::string>{"Kalvet Pro"});
    EXPECT_TRUE(RunCommand(dialogs, [] {}));
}

TEST(Commands, FiltersInQtForm) {
    const std::string open = QtFilterString(TDocumentSet::OpenFilters());
    EXPECT_EQ(open.substr(0, open.find(";;")), "Wszystkie pliki (*)");
    // The display name keeps its own list with commas, and the patterns follow in a second pair of
    // brackets separated by spaces, the form Qt reads. The ";;" on both sides shows that the entry
    // is whole.
    EXPECT_NE(open.find(";;Pascal (*.pas,*.dpr) (*.pas *.dpr);;"), std::string::npos);
    EXPECT_NE(open.find(";;Strony HTML (*.html,*.htm) (*.html *.htm);;"), std::string::npos);
    EXPECT_EQ(QtFilterString(TDocumentSet::SaveFilters()), "Wszystkie pliki (*)");
}

TEST(RecentFiles, NewestFirstTenAtMostStoredAndRead) {
    TRecentFiles recent;
    for (int i = 0; i < 12; ++i) recent.Add("/f" + std::to_string(i));
    // After twelve additions the list runs from /f11 down to /f2. /f5 is among them, so it moves
    // to the front instead of being added twice, and the size stays at ten.
    recent.Add("/f5");
    ASSERT_EQ(recent.Items().size(), 10u);
    EXPECT_EQ(recent.Items()[0], "/f5");
    EXPECT_EQ(recent.Items()[1], "/f11");
    TIniFileStorage ini;
    recent.Save(ini, "S\\TfrmMain.MRU");
    TRecentFiles read;
    read.Load(ini, "S\\TfrmMain.MRU");
    // The order must survive storing as well, since it records which file was used last.
    EXPECT_EQ(read.Items(), recent.Items());
}

} // namespace
} // namespace kalvet
