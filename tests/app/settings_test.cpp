// Where the lexer library comes from and goes to.
#include "app/app_settings.h"
#include "syntax/syntax_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

// Checks how the lexer library file is located and how its sources override one another. The path
// functions are tested on fixed names. The loading test then writes libraries of different sizes
// to the two places, so that the number of lexers loaded tells which source won.
TEST(LexerLibraryFiles, NamesBesideTheProgramAndInTheDataHome) {
    EXPECT_EQ(ExecutableLexerFile("/opt/k/kalvet"), "/opt/k/kalvet.lxl");
    // Just an extension of the file name is replaced. The dot in the folder "k.d" must not be
    // taken for one.
    EXPECT_EQ(ExecutableLexerFile("/opt/k.d/kalvet"), "/opt/k.d/kalvet.lxl");
    EXPECT_EQ(ExecutableLexerFile("/opt/kalvet.exe"), "/opt/kalvet.lxl");
    ::setenv("XDG_DATA_HOME", "/x/share/", 1);
    EXPECT_EQ(UserLexerFile(), "/x/share/Tobel Morvane/KalvetPro/kalvet.lxl");
}

// Built-in lexers, replaced by the file beside the program, replaced by the user's file;
// a file that cannot be read is reported and the last whole library stays.
TEST(LexerLibraryFiles, LaterSourcesReplaceEarlierOnesAndSavingIsToTheUsersFile) {
    const fs::path dir = fs::temp_directory_path() / ("kalvet_lxl_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string beside = (dir / "kalvet.lxl").string();
    const std::string user = (dir / "data/Tobel Morvane/KalvetPro/kalvet.lxl").string();
    std::vector<std::string> errors;
    const auto report = [&](const std::string& e) { errors.push_back(e); };

    TSyntaxManager library;
    LoadLexerLibrary(library, beside, user, report);
    const int32_t builtin = library.LexerCount();
    // The built-in set must be larger than three. Otherwise the trimmed library could not be told
    // from it by its count.
    ASSERT_GT(builtin, 3);
    while (library.LexerCount() > 3) library.DeleteLexer(library.LexerCount() - 1);
    library.SaveToFile(beside);
    // The file beside the program now holds three lexers and the user's file will hold two.
    library.DeleteLexer(2);
    library.SetModified(true);
    SaveLexerLibrary(library, user); // creates the folders
    // Saving clears the modified mark.
    EXPECT_FALSE(library.Modified());

    TSyntaxManager both;
    LoadLexerLibrary(both, beside, user, report);
    EXPECT_EQ(both.LexerCount(), 2);
    TSyntaxManager besideOnly;
    LoadLexerLibrary(besideOnly, beside, (dir / "none.lxl").string(), report);
    // A missing user file is normal and not reported: the library beside the program simply stays
    // in force.
    EXPECT_EQ(besideOnly.LexerCount(), 3);
    EXPECT_TRUE(errors.empty());

    std::ofstream(user, std::ios::binary)
        << "object smManager: TSyntaxManager\r\n  object L: TNoSuchClass\r\n  end\r\nend\r\n";
    TSyntaxManager broken;
    LoadLexerLibrary(broken, beside, user, report);
    EXPECT_EQ(errors.size(), 1u);
    // The count is three, not zero or the built-in number: the failed load leaves the library read
    // just before it intact.
    EXPECT_EQ(broken.LexerCount(), 3);
    EXPECT_FALSE(broken.Modified());
    fs::remove_all(dir);
}

} // namespace
} // namespace kalvet
