// INI files and the registry-like key store: reading, writing, escaping, damaged files and
// atomic saving.
#include "platform/settings_storage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Exercises two key and value stores that work alike: text is parsed into memory, changed there by
// WriteString or WriteInteger, and put out again by SaveToText or Save. The INI store skips lines
// it cannot use, while the registry store rejects the whole text for one bad line. A store built
// with a file name loads at once and reports trouble through LoadError, so the tests look there
// before reading values. Tests that touch the disk work in a temporary folder that is removed when
// its owner goes out of scope.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/kalvet-storage-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~TempDir() {
        // With an error code passed in, a failed removal is not thrown; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string Path;
};

// A file that cannot be opened gives an empty string, so a missing file and an empty one look the
// same to the caller.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, std::string_view text) {
    // The unnamed stream is closed at the end of this statement, so the bytes are written out
    // before a store opens the file.
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Folder entries come in no fixed order; sorting lets the result be compared with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(IniFileStorage, ReadsProfileFileConventions) {
    TIniFileStorage ini;
    std::string error;
    ASSERT_TRUE(ini.LoadFromText("; comment\r\n"
                                 "[Main]\r\n"
                                 "Key=Value\r\n"
                                 "  Spaced\t=  kept verbatim \r\n"
                                 "key=second\r\n"
                                 "Empty=\r\n"
                                 "[main]\r\n"
                                 "Other=x\r\n"
                                 " [ Next ] trailing\r\n"
                                 "number= 42 \r\n"
                                 "hex=$1F\r\n"
                                 "bad=12x\r\n"
                                 ";x=1\r\n"
                                 "no equals sign\r\n"
                                 "eq=a=b",
                                 &error));
    struct Case {
        const char* section;
        const char* key;
        // Tells a key that is present but empty ("") from one that is not found (nullopt).
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"MAIN", "KEY", "Value"},                 // names ignore case; the first key wins
        {"Main", "spaced", "  kept verbatim "},   // blanks around the key only are dropped
        {"Main", "Empty", ""},                    // present but empty
        {"Main", "Other", std::nullopt},          // only the first [main] counts
        {"next", "number", " 42 "},               //
        {"Next", "eq", "a=b"},                    // the value starts after the first '='
        {"Next", ";x", std::nullopt},             // comment
        {"Next", "no equals sign", std::nullopt}, //
        {"Missing", "Key", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key), c.value) << c.section << "/" << c.key;

    // Number parsing drops the blanks that ReadString keeps, so " 42 " gives 42. A leading $ means
    // hexadecimal: $1F is 1 * 16 + 15 = 31. Trailing junk as in 12x gives no value, not 12.
    EXPECT_EQ(ini.ReadInteger("Next", "number"), 42);
    EXPECT_EQ(ini.ReadInteger("Next", "hex"), 31);
    EXPECT_EQ(ini.ReadInteger("Next", "bad"), std::nullopt);
    EXPECT_EQ(ini.ReadInteger("Next", "missing"), std::nullopt);
    // Keys are listed in file order; the comment and the line without '=' do not appear.
    EXPECT_EQ(ini.ReadSection("NEXT"), (std::vector<std::string>{"number", "hex", "bad", "eq"}));
}

TEST(IniFileStorage, WritingChangesOnlyWhatItMust) {
    TIniFileStorage ini;
    ASSERT_TRUE(ini.LoadFromText("; top\n[A]\nx = 1\n\n[B]\ny=2\n", nullptr));
    ini.WriteString("B", "Y", "2"); // the same value
    EXPECT_FALSE(ini.Modified());
    // Finds the existing x in [A]. The key keeps its stored spelling, but the line is rebuilt, so
    // "x = 1" becomes "x=one" without the blanks.
    ini.WriteString("a", "X", "one");
    ini.WriteString("A", "z", "3");
    ini.WriteInteger("B", "n", -5);
    // There is no [C] yet, so the section is added at the end, after a blank line.
    ini.WriteString("C", "k", "v");
    EXPECT_TRUE(ini.Modified());
    // LF line breaks are kept; new keys follow the section's last entry.
    EXPECT_EQ(ini.SaveToText(), "; top\n[A]\nx=one\nz=3\n\n[B]\ny=2\nn=-5\n\n[C]\nk=v\n");

    // With no loaded text to take the line break from, a new store uses CR LF. The blank line goes
    // between sections, not before the first.
    TIniFileStorage fresh;
    fresh.WriteString("S", "k", "v");
    fresh.WriteString("T", "k", "w");
    EXPECT_EQ(fresh.SaveToText(), "[S]\r\nk=v\r\n\r\n[T]\r\nk=w\r\n");
}

TEST(IniFileStorage, RefusesNamesAndValuesItCannotHold) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each of these would read back as something else. A line break splits the entry, key "a=b"
    // with value "v" would come back as key "a" with value "b=v", a leading ';' makes a comment, a
    // leading '[' looks like a section, and a leading blank is dropped.
    const Case cases[] = {
        {"S", "k", "a\r\nb"}, {"S", "k", "a\nb"}, {"S", "k", "a\rb"}, {"S", "a=b", "v"},
        {"S", "", "v"},       {"S", "[k", "v"},   {"S", ";k", "v"},   {"S", " k", "v"},
        {"a]b", "k", "v"},    {"a\nb", "k", "v"},
    };
    for (const Case& c : cases) {
        TIniFileStorage ini;
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), ESettingsStorageError)
            << c.section << "/" << c.key;
        // Empty text shows that the names and the value are checked before anything changes; not
        // even the section header is left behind.
        EXPECT_EQ(ini.SaveToText(), "");
    }
    // A NUL byte anywhere would make the saved file unreadable.
    for (const auto& [section, key, value] :
         {std::tuple{"S"s, "k"s, "a\0b"s}, {"S"s, "k\0"s, "v"s}, {"S\0"s, "k"s, "v"s}}) {
        // The s suffix on the literals above keeps their full length, so the NUL really reaches
        // WriteString.
        TIniFileStorage ini;
        EXPECT_THROW(ini.WriteString(section, key, value), ESettingsStorageError) << key;
        EXPECT_EQ(ini.SaveToText(), "");
    }
}

TEST(RegistryStorage, AwkwardValuesRoundTripThroughTheFile) {
    TempDir dir;
    // Neither folder exists yet, so Save has to create both.
    const std::string file = dir.Path + "/nested/folder/HKCU.registry";
    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes += char(b);
    const std::vector<std::pair<std::string, std::string>> values = {
        {"CrLf", "line 1\r\nline 2\r\n"},
        {"Equals", "a=b=c"},
        {"Bracket", "[Section]"},
        {"Percent", "100% %41"},
        {"Eight", "\x80\xA5\xB9\xFF za\xBF\xF3\xB3\xE6"},
        {"Trailing", "space "},
        {"Leading", " x"},
        {"Empty", ""},
        {"Comment", ";not a comment"},
        {"AllBytes", allBytes},
        {"na=me[x];\\%", "name with escapes"},
        {"", "the key's default value"},
        {"\xA5\xB9", "8-bit name"},
    };
    const std::string key = "Software\\Tobel Morvane\\KalvetPro";
    {
        // This store lives only in the inner block; the one built later can get its values only
        // from the file.
        TRegistryStorage reg(file);
        // A file that does not exist yet is an empty store, not a load error.
        EXPECT_TRUE(reg.LoadError().empty());
        for (const auto& [name, value] : values) reg.WriteString(key, name, value);
        // The loader refuses "dword:-1", so a negative number must be saved in another form and
        // still come back as -1.
        reg.WriteInteger(key, "Count", -1);
        reg.WriteString("Software\\Other]Key", "x", "y");
        std::string error;
        ASSERT_TRUE(reg.Save(&error)) << error;
    }
    const std::string text = ReadFile(file);
    // Where char is signed, bytes from 0x80 up are negative and fail the lower bound; where it is
    // unsigned, they fail the upper one.
    for (char c : text) // escaped to printable ASCII lines
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);

    TRegistryStorage reg(file);
    EXPECT_TRUE(reg.LoadError().empty()) << reg.LoadError();
    // The second spelling differs in case and has leading, doubled and trailing backslashes. Empty
    // path parts are skipped, so both lead to the same key.
    for (const std::string& path : {key, std::string("\\software\\TOBEL MORVANE\\\\kalvetpro\\")})
        for (const auto& [name, value] : values)
            EXPECT_EQ(reg.ReadString(path, name), value) << name;
    // Index 4 is the "Eight" entry; inserting a value before it in the list means changing this
    // index.
    EXPECT_EQ(reg.ReadString(key, "eight"), values[4].second); // names ignore case
    EXPECT_EQ(reg.ReadInteger(key, "count"), -1);
    EXPECT_EQ(reg.ReadString("software\\other]key", "X"), "y");
    // Loading and writing out again gives the same bytes, so order and escaping are stable.
    EXPECT_EQ(reg.SaveToText(), text);
}

TEST(RegistryStorage, KeysAreCreatedAndValueTypesChecked) {
    TRegistryStorage reg;
    EXPECT_FALSE(reg.KeyExists("A\\B"));
    // Opening a key creates it even without values, and that alone counts as a modification.
    reg.OpenSection("A\\B");
    EXPECT_TRUE(reg.KeyExists("a\\b"));
    EXPECT_TRUE(reg.Modified());
    EXPECT_EQ(reg.ReadString("A\\B", "missing"), std::nullopt);

    reg.WriteInteger("A\\B", "Number", 7);
    reg.WriteString("A\\B", "Text", "7");
    // A value of the other type is an error, not a missing value, and the text "7" is not
    // converted to a number.
    EXPECT_THROW((void)reg.ReadString("A\\B", "Number"), ESettingsStorageError);
    EXPECT_THROW((void)reg.ReadInteger("A\\B", "Text"), ESettingsStorageError);
    reg.WriteString("A\\B", "NUMBER", "now text"); // a write replaces the type
    EXPECT_EQ(reg.ReadString("A\\B", "Number"), "now text");
    // The overwritten value is still listed once, under the spelling it was first written with.
    EXPECT_EQ(reg.ReadSection("a\\b"), (std::vector<std::string>{"Number", "Text"}));
}

TEST(RegistryStorage, MalformedTextLoadsNothingAndSaysWhere) {
    const std::string header = "KalvetPro registry 1\n";
    struct Case {
        std::string text;
        const char* where;
    };
    // An escape needs two hex digits after '%'. A dword must fit 32 bits, and 4294967296 is 2^32,
    // one too many. An empty path part, which lookups skip, is refused in a file, and so is an
    // escaped backslash (%5C) inside a key name.
    const Case cases[] = {
        {"hello\n[A]\nx=sz:1\n", "line 1"},
        {header + "x=sz:1\n", "line 2"},
        {header + "[A]\nok=sz:1\n[B\n", "line 4"},
        {header + "[A]\nok=sz:1\nx=sz:%4\n", "line 4"},
        {header + "[A]\nok=sz:1\nx=sz:%zz\n", "line 4"},
        {header + "[A]\nok=sz:1\nx%2=sz:a\n", "line 4"},
        {header + "[A]\nok=sz:1\nx=int:3\n", "line 4"},
        {header + "[A]\nok=sz:1\nx=dword:4294967296\n", "line 4"},
        {header + "[A]\nok=sz:1\nx=dword:-1\n", "line 4"},
        {header + "[A]\nok=sz:1\nx=dword:\n", "line 4"},
        {header + "[A]\nok=sz:1\n[A\\\\B]\n", "line 4"},
        {header + "[A]\nok=sz:1\n[A\\%5CB]\n", "line 4"},
        {header + "[A]\nok=sz:1\nno equals sign\n", "line 4"},
    };
    for (const Case& c : cases) {
        TRegistryStorage reg;
        std::string error;
        EXPECT_FALSE(reg.LoadFromText(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        // Where a good [A] and ok line come before the bad one, finding the key would mean that a
        // partial load was kept.
        EXPECT_FALSE(reg.KeyExists("A")) << c.text; // all or nothing
    }
    // What is allowed: nothing at all, blank and comment lines, CR LF, the root key.
    TRegistryStorage reg;
    // Empty text loads even without the header line that other text must start with.
    EXPECT_TRUE(reg.LoadFromText("", nullptr));
    EXPECT_TRUE(reg.LoadFromText(header + "; note\r\n\r\n[]\r\nv=sz:root\r\n[A]\r\n", nullptr));
    // The value under [] is read through the empty path, and [A] exists although it holds no
    // values.
    EXPECT_EQ(reg.ReadString("", "v"), "root");
    EXPECT_TRUE(reg.KeyExists("A"));
}

TEST(SettingsStorage, DamagedOrUnreadableFilesLoadEmptyWithAMessage) {
    TempDir dir;
    const std::string damaged = dir.Path + "/damaged.registry";
    WriteFile(damaged, "not a registry file\n[A]\nx=sz:1\n");
    {
        TRegistryStorage reg(damaged);
        // The message names the file, so the user can tell which one is damaged.
        EXPECT_NE(reg.LoadError().find(damaged), std::string::npos) << reg.LoadError();
        EXPECT_FALSE(reg.KeyExists("A"));
        // Saving replaces it but keeps the damaged file for inspection.
        reg.WriteString("B", "y", "2");
        std::string error;
        ASSERT_TRUE(reg.Save(&error)) << error;
    }
    EXPECT_EQ(ReadFile(damaged + ".bad"), "not a registry file\n[A]\nx=sz:1\n");
    EXPECT_EQ(TRegistryStorage(damaged).ReadString("B", "y"), "2");

    const std::string binary = dir.Path + "/binary.ini";
    // Ten bytes of valid INI text and two NULs make up the 12; without the length the string would
    // stop before the NULs.
    WriteFile(binary, std::string("[A]\r\nx=1\r\n\0\0", 12));
    TIniFileStorage ini(binary);
    EXPECT_NE(ini.LoadError().find("NUL"), std::string::npos) << ini.LoadError();
    // The valid entry ahead of the NULs is not loaded either.
    EXPECT_EQ(ini.ReadString("A", "x"), std::nullopt);

    const std::string folder = dir.Path + "/folder.ini";
    // Something that exists but cannot be read must give a message, unlike the missing file below.
    fs::create_directory(folder);
    TIniFileStorage unreadable(folder);
    EXPECT_NE(unreadable.LoadError().find("Cannot read"), std::string::npos)
        << unreadable.LoadError();

    TIniFileStorage missing(dir.Path + "/missing.ini");
    EXPECT_EQ(missing.LoadError(), "");
}

// A save that cannot write the whole file (here: the file size limit is hit half-way)
// reports it and leaves the old file and no temporary file behind.
TEST(SettingsStorage, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    const std::string file = dir.Path + "/settings.ini";
    const std::string old = "[S]\r\nk=old\r\n";
    WriteFile(file, old);
    TIniFileStorage ini(file);
    // The value alone is four times the 1024-byte limit set below, so the save cannot fit.
    ini.WriteString("S", "k", std::string(4096, 'x'));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, since an ordinary process may raise it again up to the
    // untouched hard limit.
    small.rlim_cur = 1024;
    // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error that
    // Save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept and checked later, because the limit holds for the whole process and has
    // to be lifted before a failing check can leave the test.
    const bool saved_ok = ini.Save(&error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FilesIn(dir.Path), std::vector<std::string>{"settings.ini"});
    // The change is still pending, so a later Save can try again.
    EXPECT_TRUE(ini.Modified());

    // A folder that cannot be created: a file stands where it should be.
    TRegistryStorage reg(dir.Path + "/settings.ini/sub/HKCU.registry");
    reg.WriteString("A", "b", "c");
    EXPECT_FALSE(reg.Save(&error));
    EXPECT_NE(error.find("Cannot save"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file), old);
}

TEST(SettingsStorage, SaveKeepsPermissionsAndCreatesFolders) {
    TempDir dir;
    const std::string file = dir.Path + "/a/b/settings.ini";
    TIniFileStorage ini(file);
    ini.WriteString("S", "k", "1");
    std::string error;
    ASSERT_TRUE(ini.Save(&error)) << error;
    // The mode is changed after the first save, so the second one has to carry it over to whatever
    // file it puts in place.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ini.WriteString("S", "k", "2");
    ASSERT_TRUE(ini.Save(&error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFile(file), "[S]\r\nk=2\r\n");
}

TEST(RegistryStorage, FilesLiveUnderTheConfigHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because setenv may invalidate the pointer getenv returned. Afterwards the
    // pointer only tells whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg/", 1);
    // The trailing slash of "/cfg/" is not doubled in the result.
    EXPECT_EQ(RegistryFileName(TRegistryRoot::CurrentUser),
              "/cfg/Tobel Morvane/KalvetPro/HKEY_CURRENT_USER.registry");
    EXPECT_EQ(RegistryFileName(TRegistryRoot::LocalMachine),
              "/cfg/Tobel Morvane/KalvetPro/HKEY_LOCAL_MACHINE.registry");
    ::setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
    EXPECT_EQ(SettingsDirectory(), "/home/someone/.config/Tobel Morvane/KalvetPro");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsDirectory(), "/home/someone/.config/Tobel Morvane/KalvetPro");

    // This variable is already unset by now, so it needs restoring only if it had a value; HOME
    // was overwritten and needs both branches.
    if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
} // namespace kalvet
