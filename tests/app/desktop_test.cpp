// Desktop integration without a screen: the command line, renaming the file and its checks,
// dropped files, the XDG files against a temporary home, and drafts restored after the
// program that wrote them was killed.
#include "app/app_settings.h"
#include "app/documents.h"
#include "app/drafts.h"
#include "app/file_commands.h"
#include "app/hand_over.h"
#include "app/messages.h"
#include "app/start_options.h"
#include "app/xdg_integration.h"
#include "syntax/syntax_manager.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;
using A = TMsgAnswer;

using test::ReadAll;
using test::WriteAll;

// Runs the desktop features against a throwaway folder, with scripted dialogs in place of real
// ones. GoogleTest builds a new fixture for each test; SetUp points the home and XDG variables
// into that folder before it makes the document set, so settings, drafts and desktop entries land
// there. Tests queue answers in dialogs.Inputs, call the code, and compare dialogs.Log, the open
// tabs and the bytes on disk. TearDown lets go of the documents before it deletes the folder.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time apart. A folder
        // left by an earlier run under the same name is cleared first.
        dir = fs::temp_directory_path() /
              ("kalvet_desktop_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // Just the home folder is made here. A test that needs the config folder beforehand
        // creates it itself.
        fs::create_directories(dir / "home");
        // Nothing of the real user's desktop is read or written.
        ::setenv("HOME", (dir / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        docs = MakeDocuments();
    }
    void TearDown() override {
        docs.reset();
        fs::remove_all(dir);
    }
    std::unique_ptr<TDocumentSet> MakeDocuments() {
        auto set = std::make_unique<TDocumentSet>(dialogs, lexers, recent, templ, nullptr);
        // Every set starts with one untitled document, which the tab counts and indexes in the
        // tests include.
        set->NewDocument(true);
        return set;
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
    // The line a message box leaves in dialogs.Log; an input box is logged with the prefix
    // "InputBox: " instead.
    static std::string Told(const char* text) { return std::string("Message: ") + text; }

    fs::path dir;
    TScriptedDialogs dialogs;
    TSyntaxManager lexers;
    TRecentFiles recent;
    TSyntaxMemo templ;
    // Declared last, so it is destroyed before the dialogs, lexers, recent files and template it
    // was built with.
    std::unique_ptr<TDocumentSet> docs;
};

// ---- command line ----

TEST_F(Desktop, OnlyTheFirstArgumentCountsAndOptionsIgnoreCase) {
    const std::string file = File("a.txt", "x");
    struct TCase {
        std::vector<std::string> Args;
        bool Hidden, Skip;
        std::string File;
    };
    const TCase cases[] = {
        {{}, false, false, ""},
        {{"-h"}, true, false, ""},
        {{"-H", file}, true, false, ""}, // a file after an option is not opened
        {{"-r"}, false, true, ""},
        {{"-R"}, false, true, ""},
        {{file, "-h"}, false, false, file},
        {{"a.txt"}, false, false, file}, // relative: made absolute against the current folder
        {{"./a.txt"}, false, false, file},
        {{"missing.txt"}, false, false, ""},
        {{dir.string()}, false, false, ""}, // a folder is not a file
    };
    for (const TCase& c : cases) {
        // The second argument stands for the current folder: "a.txt" and "./a.txt" both have to
        // come out as the same absolute path as file.
        const TStartOptions o = ParseStartOptions(c.Args, dir.string());
        EXPECT_EQ(o.Hidden, c.Hidden) << testing::PrintToString(c.Args);
        EXPECT_EQ(o.SkipStoredSettings, c.Skip) << testing::PrintToString(c.Args);
        EXPECT_EQ(o.FileName, c.File) << testing::PrintToString(c.Args);
    }
    // A path too long for the system is refused whole, never cut to a shorter one.
    const std::string longName = dir.string() + "/" + std::string(kMaxPathBytes, 'a');
    // The name part alone has kMaxPathBytes letters, so with the folder and the slash in front the
    // path is over the limit.
    const TStartOptions tooLong = ParseStartOptions({longName}, "/");
    EXPECT_TRUE(tooLong.PathTooLong);
    EXPECT_EQ(tooLong.FileName, "");
    EXPECT_TRUE(ParseStartOptions({"--help"}, dir.string()).Help);
    // A file of that name is a file.
    const std::string helpFile = File("--help", "x");
    // The same argument gave Help a moment ago, when no such file existed, so the file must not be
    // created any earlier.
    EXPECT_EQ(ParseStartOptions({"--help"}, dir.string()).FileName, helpFile);
}

// A request may arrive in pieces, so the parser has three outcomes: a path, no path without an
// error (wait for more bytes), and no path with an error (give up).
TEST_F(Desktop, HandOverRequestsAreReadWholeOrRefused) {
    const std::string path = "/tmp/zażółć\nx.txt";
    // The path holds multi-byte letters and a line break, so neither a character count nor the end
    // of a line can mark where it ends.
    const std::string request = HandOverRequest(path);
    // Starts as true, so the first check in the loop proves that the parser clears it.
    bool error = true;
    // Tries each proper prefix, from the empty text up to one byte short of the whole request.
    for (size_t cut = 0; cut < request.size(); ++cut) {
        EXPECT_EQ(ParseHandOverRequest(std::string_view(request).substr(0, cut), error),
                  std::nullopt);
        EXPECT_FALSE(error) << cut; // more bytes are needed, nothing is wrong yet
    }
    EXPECT_EQ(ParseHandOverRequest(request, error), path);
    EXPECT_FALSE(error);
    for (const std::string& bad :
         {std::string("GET / HTTP/1.0\n"), request + "x", std::string("KalvetPro open 1\n0\n"),
          std::string("KalvetPro open 1\n05\n/a/bc"), std::string("KalvetPro open 1\n-5\n"),
          std::string("KalvetPro open 1\n123456789"),
          "KalvetPro open 1\n" + std::to_string(kMaxPathBytes + 1) + "\n"}) {
        // The refused requests cover a foreign first line, a byte too many, and lengths that are
        // zero, negative, too large or oddly written. In "05" the number does fit the five bytes
        // of "/a/bc", so it is the leading zero that is refused. "123456789" is refused even
        // before its line ends.
        EXPECT_EQ(ParseHandOverRequest(bad, error), std::nullopt) << bad;
        EXPECT_TRUE(error) << bad;
    }
}

// ---- rename ----

TEST_F(Desktop, RenameChecksInOrderAndNeverReplacesAFile) {
    const std::string file = File("notes.txt", "mine");
    File("other.txt", "theirs");
    fs::create_directories(dir / "folder");
    docs->OpenDocument(file);
    struct TCase {
        std::string Answer;
        const char* Message; // nullptr: nothing is said
        TMsgIcon Icon;
    };
    // Each answer is refused or changes nothing, so the document is still notes.txt when the next
    // case begins and the cases do not affect one another.
    const TCase refused[] = {
        {"notes.txt", nullptr, TMsgIcon::Information}, // same name, or the box cancelled
        {"", "Musisz podać nazwę dla nowego pliku.", TMsgIcon::Information},
        {"other.txt", "Nie mogę zmienić nazwy. Taki plik już istnieje.", TMsgIcon::Information},
        {"what?.txt", "Nieprawidłowa nazwa pliku.", TMsgIcon::Error},
        {"say \"hi\".txt", "Nieprawidłowa nazwa pliku.", TMsgIcon::Error},
        {"a/b.txt", "Nieprawidłowa nazwa pliku.", TMsgIcon::Error},
        // Folders are no existing files, and no file can take their name.
        {".", "Wystąpił błąd podczas próby zmiany nazwy pliku.", TMsgIcon::Error},
        {"folder", "Wystąpił błąd podczas próby zmiany nazwy pliku.", TMsgIcon::Error},
    };
    for (const TCase& c : refused) {
        dialogs.Log.clear();
        dialogs.Icons.clear();
        dialogs.Inputs = {c.Answer};
        ChangeFileName(*docs, dialogs);
        // The prompt is logged before the message, because the name is checked after it is
        // entered.
        std::vector<std::string> expected{"InputBox: Podaj nową nazwę dla pliku:"};
        if (c.Message) expected.push_back(Told(c.Message));
        EXPECT_EQ(dialogs.Log, expected) << c.Answer;
        // back() needs a recorded icon, and the unchanged name records none.
        if (c.Message) {
            EXPECT_EQ(dialogs.Icons.back(), c.Icon) << c.Answer;
        }
        EXPECT_EQ(docs->Active()->FileName, file);
        EXPECT_EQ(ReadAll(file), "mine");
        // Shows that the refusal of "other.txt" came before anything was written over that file.
        EXPECT_EQ(ReadAll(dir / "other.txt"), "theirs");
    }

    // A modified document is not renamed.
    dialogs.Log.clear();
    docs->Active()->Editor().InsertText("x");
    ChangeFileName(*docs, dialogs);
    // The log holds the message and no input box: the modified state is checked before a name is
    // asked for.
    EXPECT_EQ(dialogs.Log, std::vector<std::string>{Told(
                               "Przed tą operacją musisz zapisać aktualnie edytowany dokument.")});
}

TEST_F(Desktop, RenameMovesTheFileAndTheLexerFollows) {
    LoadLexerLibrary(lexers, "", "", [](const std::string&) {});
    const std::string file = File("page.txt", "<b>x</b>");
    docs->OpenDocument(file);
    dialogs.Inputs = {"page.html"};
    ChangeFileName(*docs, dialogs);
    // Icons are recorded for message boxes, so an empty list means that the rename went through
    // without a word.
    EXPECT_TRUE(dialogs.Icons.empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadAll(dir / "page.html"), "<b>x</b>");
    EXPECT_EQ(docs->Active()->FileName, (dir / "page.html").string());
    EXPECT_EQ(docs->Active()->Caption, "page.html");
    // Without this check the next comparison could pass with two null pointers, if no lexer were
    // found for HTML files.
    ASSERT_NE(docs->Active()->Editor().SyntaxAnalyzer(), nullptr);
    // Looks the lexer up under another name with the same extension, as it is the extension that
    // should decide.
    EXPECT_EQ(docs->Active()->Editor().SyntaxAnalyzer(), lexers.FindLexerByFileName("a.html"));
    EXPECT_EQ(docs->WindowCaption(), "Kalvet Pro - " + (dir / "page.html").string());
}

// ---- drops ----

TEST_F(Desktop, ADroppedFileReplacesTheUntouchedFirstTab) {
    const std::string a = File("a.txt", "a");
    const std::string b = File("b.txt", "b");
    // The untouched starting tab gives way to a.txt, so one tab is left; b.txt and c.txt are
    // ignored.
    DropFiles(*docs, {a, b, File("c.txt", "c")}); // only the first counts
    EXPECT_EQ(Captions(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(docs->ActiveIndex(), 0);

    // A modified active tab stays, and so does one with a file.
    docs->New();
    docs->Active()->Editor().InsertText("typed");
    DropFiles(*docs, {b});
    // The typed text keeps its tab, so b.txt opens behind it at index 2.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.txt", "Bez nazwy 2", "b.txt"}));
    EXPECT_EQ(docs->ActiveIndex(), 2);

    // An untouched untitled tab in the middle goes; the opened file is active.
    docs->New();
    docs->SetActiveIndex(3);
    DropFiles(*docs, {File("d.txt", "d")});
    // There were four tabs before the drop, the untouched one at index 3, and there are four after
    // it, with d.txt in that place.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.txt", "Bez nazwy 2", "b.txt", "d.txt"}));
    EXPECT_EQ(docs->ActiveIndex(), 3);

    // A file that cannot be read leaves the untouched tab where it was.
    docs->New();
    // Counted with the new untitled tab included, so before - 1 is the index of that tab.
    const int32_t before = docs->Count();
    DropFiles(*docs, {(dir / "missing.txt").string()});
    // The failed opening may add a tab; what matters is that the untouched one is not lost. Its
    // number is 4 because 3 was used by the tab that d.txt replaced.
    EXPECT_GE(docs->Count(), before);
    EXPECT_EQ(docs->Documents(before - 1).Caption, "Bez nazwy 4");
    EXPECT_EQ(dialogs.Log.back(), Told(msg::kLoadError));
}

// ---- XDG files ----

TEST_F(Desktop, ExecArgumentsAreQuotedAndEscaped) {
    // Two escapes are applied one after the other, so a single backslash in the path ends up as
    // four, and a quote as two backslashes and the quote.
    EXPECT_EQ(DesktopExecArgument("/usr/bin/kalvet"), "\"/usr/bin/kalvet\"");
    EXPECT_EQ(DesktopExecArgument("/opt/my apps/kalvet"), "\"/opt/my apps/kalvet\"");
    // ", `, $ and \ take a backslash inside the quotes; the string escape doubles backslashes.
    EXPECT_EQ(DesktopExecArgument("/a\"b`c$d\\e"), "\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e\"");
    // A percent sign starts a field code such as %f in an Exec line, so a literal one is doubled.
    EXPECT_EQ(DesktopExecArgument("/100%/k"), "\"/100%%/k\"");
    // The entry file is read line by line, so the line break has to become a backslash and an n.
    EXPECT_EQ(DesktopExecArgument("/a\nb"), "\"/a\\nb\"");
}

// The sample sets traps: the same key in three groups, a CRLF line, blanks around one equals sign
// and no line break at the end. Just the line under [Default Applications] may be read or changed.
TEST_F(Desktop, MimeDefaultChangesOnlyItsLine) {
    const std::string list = "# mine\r\n"
                             "[Added Associations]\n"
                             "text/plain=gedit.desktop;\n"
                             "\n"
                             "[Default Applications]\n"
                             "image/png=eog.desktop\n"
                             "text/plain = gedit.desktop;\n"
                             "x-scheme-handler/http=firefox.desktop\n"
                             "[Other]\n"
                             "text/plain=other.desktop";
    // The blanks around the equals sign are not part of the value, but the closing semicolon is.
    EXPECT_EQ(MimeDefault(list, "text/plain"), "gedit.desktop;");
    const std::string set = SetMimeDefault(list, "text/plain", "k.desktop;gedit.desktop;");
    std::string expected = list;
    // The search text with its blanks occurs once, in the right group. 28 is its length: 10 for
    // the type, 3 for " = ", 14 for the value and 1 for the line break.
    expected.replace(expected.find("text/plain = gedit.desktop;\n"), 28,
                     "text/plain=k.desktop;gedit.desktop;\n");
    EXPECT_EQ(set, expected);
    EXPECT_EQ(MimeDefault(set, "text/plain"), "k.desktop;gedit.desktop;");
    // Removing the line leaves the rest; setting it again adds it at the group's end.
    std::string removed = list;
    removed.erase(removed.find("text/plain = gedit.desktop;\n"), 28);
    EXPECT_EQ(SetMimeDefault(list, "text/plain", std::nullopt), removed);
    EXPECT_EQ(MimeDefault(removed, "text/plain"), std::nullopt);
    // The group ends where [Other] begins, so the new line goes in front of that heading and not
    // at the end of the file.
    EXPECT_EQ(SetMimeDefault(removed, "text/plain", "k;"),
              std::string(removed).insert(removed.find("[Other]"), "text/plain=k;\n"));
    // No group yet: one is added; no file yet: the file is the group.
    EXPECT_EQ(SetMimeDefault("[Added Associations]\na=b", "text/plain", "k;"),
              "[Added Associations]\na=b\n\n[Default Applications]\ntext/plain=k;\n");
    EXPECT_EQ(SetMimeDefault("", "text/plain", "k;"), "[Default Applications]\ntext/plain=k;\n");
}

TEST_F(Desktop, TextHandlerIsSetAndThePreviousOneComesBack) {
    // The program path contains a blank, so the Exec check below also covers the quoting.
    const TDesktopIntegration desktop(CurrentXdgHome(), "/opt/Kalvet Pro/kalvet");
    const fs::path list = dir / "config/mimeapps.list";
    fs::create_directories(list.parent_path());
    const std::string before =
        "[Default Applications]\ntext/plain=org.gnome.TextEditor.desktop;\nimage/png=eog.desktop\n";
    WriteAll(list, before);

    desktop.SetAsTextHandler();
    EXPECT_TRUE(desktop.IsTextHandler());
    // The program's own entry goes in front and the earlier default stays behind it in the list.
    EXPECT_EQ(ReadAll(list), "[Default Applications]\ntext/plain=" + std::string(kHandlerEntryId) +
                                 ";org.gnome.TextEditor.desktop;\nimage/png=eog.desktop\n");
    const std::string entry = ReadAll(dir / "data/applications" / kHandlerEntryId);
    // The %f stands outside the quotes, since a field code inside a quoted argument would not be
    // expanded reliably.
    EXPECT_NE(entry.find("Exec=\"/opt/Kalvet Pro/kalvet\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=text/plain;\n"), std::string::npos);
    // Setting it twice keeps the first remembered handler.
    desktop.SetAsTextHandler();
    desktop.RestoreTextHandler();
    // Compares the whole file, so the other default and the order of the lines must be back as
    // well.
    EXPECT_EQ(ReadAll(list), before);
    EXPECT_FALSE(desktop.IsTextHandler());
    EXPECT_FALSE(fs::exists(dir / "data/applications" / kHandlerEntryId));

    // Without an earlier default the line goes away again; no file: one is made.
    fs::remove(list);
    desktop.SetAsTextHandler();
    EXPECT_TRUE(desktop.IsTextHandler());
    desktop.RestoreTextHandler();
    // Asks just for the missing default and leaves open what else remains in the list.
    EXPECT_EQ(MimeDefault(ReadAll(list), "text/plain"), std::nullopt);

    // A list that cannot be written: an error, not a success.
    WriteAll(list, before);
    fs::permissions(list.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser can write in spite of the permission bits, so there the call would succeed and
    // the check is skipped.
    if (::access(list.parent_path().c_str(), W_OK) != 0) { // not as the superuser
        EXPECT_THROW(desktop.SetAsTextHandler(), std::runtime_error);
        EXPECT_EQ(ReadAll(list), before);
    }
    // TearDown could not delete the contents of a folder without write permission. The checks
    // above are EXPECT ones, which go on after a failure, so this line is still reached.
    fs::permissions(list.parent_path(), fs::perms::owner_all);
}

TEST_F(Desktop, OpenWithAndAutostartEntriesAreSeparateFiles) {
    const TDesktopIntegration desktop(CurrentXdgHome(), "/usr/bin/kalvet");
    EXPECT_FALSE(desktop.OpenWithEntryExists());
    desktop.CreateOpenWithEntry();
    desktop.SetAsTextHandler();
    EXPECT_TRUE(desktop.OpenWithEntryExists());
    // With one shared file, removing the "Open with" entry would take the default handler away
    // too.
    EXPECT_NE(desktop.OpenWithEntryFile(), desktop.HandlerEntryFile());
    // Removing the "Open with" entry leaves the default working.
    EXPECT_TRUE(TDesktopIntegration::RemoveEntry(desktop.OpenWithEntryFile()));
    EXPECT_TRUE(fs::exists(desktop.HandlerEntryFile()));
    EXPECT_TRUE(desktop.IsTextHandler());

    desktop.CreateAutostartEntry();
    EXPECT_EQ(desktop.AutostartEntryFile(), (dir / "config/autostart/kalvet-pro.desktop").string());
    const std::string autostart = ReadAll(desktop.AutostartEntryFile());
    // -h is the option that ParseStartOptions reads as Hidden, so the program starts hidden at
    // login.
    EXPECT_NE(autostart.find("Exec=\"/usr/bin/kalvet\" -h\n"), std::string::npos) << autostart;
    EXPECT_NE(autostart.find("Path=/usr/bin\n"), std::string::npos);
    EXPECT_TRUE(TDesktopIntegration::RemoveEntry(desktop.AutostartEntryFile()));
    EXPECT_FALSE(desktop.AutostartEntryExists());
    // Success means that the entry is absent afterwards, so removing it a second time also gives
    // true.
    EXPECT_TRUE(TDesktopIntegration::RemoveEntry(desktop.AutostartEntryFile())); // already gone
}

// ---- drafts ----

TEST_F(Desktop, DraftFilesKeepEveryByte) {
    // The explicit length 7 is needed because the text contains a zero byte, where a plain C
    // string would end after "x". The file name holds a line break for the same kind of test.
    TDraft draft{"/a/b\nc.txt", "b\nc.txt", 3, 2, std::string("x\0y\r\n\xA5z", 7)};
    EXPECT_EQ(DecodeDraft(EncodeDraft(draft)), draft);
    const std::string data = EncodeDraft(draft);
    // Each shortened file must be refused, so that a draft cut off while being written does not
    // come back as a shorter text.
    for (size_t cut = 0; cut < data.size(); ++cut)
        EXPECT_EQ(DecodeDraft(std::string_view(data).substr(0, cut)), std::nullopt) << cut;
    EXPECT_EQ(DecodeDraft(data + "x"), std::nullopt);
}

// Each call of Update is one step, and its result is the number of drafts written. A changed
// document is written once a step finds it unchanged since the step before, or after enough steps
// of steady typing.
TEST_F(Desktop, DraftsAreWrittenWhenTypingStopsAndRemovedWhenSaved) {
    const std::string root = DraftsDirectory();
    EXPECT_EQ(root, (dir / "state/Tobel Morvane/KalvetPro/drafts").string());
    TDraftStore store(root);
    const std::string file = File("a.txt", "saved");
    docs->OpenDocument(file);
    TSyntaxMemo& editor = docs->Active()->Editor();
    EXPECT_EQ(store.Update(*docs), 0); // nothing modified
    editor.InsertText("1");
    EXPECT_EQ(store.Update(*docs), 0); // still changing
    editor.InsertText("2");
    EXPECT_EQ(store.Update(*docs), 0);
    EXPECT_EQ(store.Update(*docs), 1); // stood still for a step
    EXPECT_EQ(store.Update(*docs), 0); // already written
    // Typing that never pauses is written now and then all the same.
    int32_t steps = 0;
    // The first call returns 0 because the draft is up to date. After that each step adds one "+",
    // so the text differs at every call; the limit of 100 ends the loop if nothing is ever
    // written.
    while (store.Update(*docs) == 0 && steps < 100) {
        editor.InsertText("+");
        ++steps;
    }
    EXPECT_GT(steps, 2);
    EXPECT_LT(steps, 30);
    auto drafts = TDraftStore::ReadSession(store.SessionFolder());
    ASSERT_EQ(drafts.size(), 1u);
    // The last "+" was inserted before the Update that wrote the draft, so the draft holds exactly
    // steps of them, in front of the text from the file.
    EXPECT_EQ(drafts[0].Text, "12" + std::string(size_t(steps), '+') + "saved");
    EXPECT_EQ(drafts[0].FileName, file);
    EXPECT_EQ(ReadAll(file), "saved"); // the user's file is never touched

    docs->Save();
    store.Update(*docs);
    EXPECT_TRUE(TDraftStore::ReadSession(store.SessionFolder()).empty());
    // A closed document's draft goes too.
    docs->Active()->Editor().InsertText("3");
    // The first call notices the change, and the second finds the text at rest and writes it.
    store.Update(*docs);
    store.Update(*docs);
    EXPECT_EQ(TDraftStore::ReadSession(store.SessionFolder()).size(), 1u);
    // No Update is called between here and the closing, so it is the next one that has to clear
    // the draft away.
    docs->SetModifiedState(false);
    docs->Close();
    store.Update(*docs);
    EXPECT_TRUE(TDraftStore::ReadSession(store.SessionFolder()).empty());
    // A running program's session is no orphan; a normal close removes it.
    TDraftStore other(root);
    // Asked through a second store on the same root while the first is still in use, as another
    // start of the program would.
    EXPECT_TRUE(other.OrphanSessions().empty());
    store.RemoveAll();
    EXPECT_FALSE(fs::exists(store.SessionFolder()));
}

TEST_F(Desktop, DraftsOfAKilledProgramAreRestored) {
    const std::string root = DraftsDirectory();
    const std::string file = File("named.txt", "on disk");
    // The child reports through this pipe that its drafts are on disk, so the parent does not kill
    // it too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child gets its own copy of the fixture, so its edits do not show in the parent's docs,
    // which keep their single untitled tab.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The program that will be killed: two modified documents, drafts written, then it waits.
        ::close(ready[0]);
        // Created after the fork, so that the session belongs to the process that gets killed.
        TDraftStore store(root);
        docs->Active()->Editor().InsertText("untitled text");
        docs->OpenDocument(file);
        docs->Active()->Editor().InsertText("changed ");
        // A format set by hand, to show later that the draft brings it back along with the text.
        docs->Active()->Editor().Lines().SetTextFormat(tfUtf8);
        store.Update(*docs);
        // The first Update saw both texts as new, and this one finds them at rest, so two drafts
        // are expected.
        const char ok = store.Update(*docs) == 2 ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    // The parent has closed its writing end, so if the child dies early, read returns 0 and the
    // test fails here instead of waiting for ever.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // True when a signal ended the child. SIGKILL cannot be caught, so no cleanup of the child
    // could have removed its session.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Checked after the child has been killed and waited for, so that a failure here leaves no
    // process behind.
    ASSERT_EQ(ok, '1');

    // The next start finds the killed program's session and restores its drafts.
    TDraftStore store(root);
    const std::vector<std::string> orphans = store.OrphanSessions();
    ASSERT_EQ(orphans.size(), 1u);
    const std::vector<TDraft> drafts = TDraftStore::ReadSession(orphans[0]);
    ASSERT_EQ(drafts.size(), 2u);
    RestoreDrafts(*docs, drafts);
    // The parent's own untitled tab stays at index 0, and the two drafts follow in the order in
    // which the child had its documents open.
    ASSERT_EQ(docs->Count(), 3);
    const TDocument& untitled = docs->Documents(1);
    EXPECT_EQ(untitled.FileName, "");
    EXPECT_EQ(untitled.Editor().Lines().Text(), "untitled text");
    EXPECT_TRUE(untitled.Editor().Modified());
    const TDocument& named = docs->Documents(2);
    EXPECT_EQ(named.FileName, file);
    EXPECT_EQ(named.Caption, "named.txt");
    // The inserted "changed " stands in front of "on disk", the text the file had when it was
    // opened.
    EXPECT_EQ(named.Editor().Lines().Text(), "changed on disk");
    EXPECT_EQ(named.Editor().Lines().TextFormat(), tfUtf8);
    EXPECT_TRUE(named.Editor().Modified());
    // Restoring fills the editor and leaves the file as it was, so the user can still decide
    // whether to save.
    EXPECT_EQ(ReadAll(file), "on disk");
    TDraftStore::RemoveSession(orphans[0]);
    EXPECT_TRUE(store.OrphanSessions().empty());
}

} // namespace
} // namespace kalvet
