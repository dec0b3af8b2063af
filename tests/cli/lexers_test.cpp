// kalvet-tool lexers, lexer-for, menu and lxl against the built-in library and the extra
// lexers after it.
#include "cli/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Checks how the tool lists lexers, picks one for a file name, builds the lexer menu, and exports,
// rewrites and checks lexer libraries. Listing and menu are split into lines and compared at fixed
// positions, so adding or moving a built-in lexer shifts the expected numbers; the extra lexers
// start at 53. Tests that need files put the process id into the name, which keeps parallel runs
// apart, and remove them at the end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(LexersCommand, ListsTheLibrary) {
    const ToolResult r = RunTool({"lexers"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // The fixed indexes below would read past the vector if the listing were shorter. In the lines
    // checked, the index is also the lexer number.
    ASSERT_GT(lines.size(), 53u);
    EXPECT_EQ(lines[53].substr(0, 17), "53\tPython\tpy pyw\t");
    EXPECT_EQ(lines[11], "11\tIni\tini dsk dti dof inf lng srv\t-\t8\t7\t2\t0\t0");
    EXPECT_EQ(lines[14], "14\tHTML\thtm html\t-\t13\t12\t12\t0\t0");
    // Name, extensions and flags of entries whose rules may still change.
    auto head = [](const std::string& line) {
        // Each turn steps just past the next tab, so four turns cut after the flags. If a tab were
        // missing, npos + 1 would wrap to 0 and the head would come out too short to be equal.
        size_t tab = 0;
        for (int i = 0; i < 4; ++i) tab = line.find('\t', tab) + 1;
        return line.substr(0, tab);
    };
    EXPECT_EQ(head(lines[29]), "29\tCobol\tcbl\tIS\t");
    // The literal is split because the e after \xBC would be read as a further hex digit.
    EXPECT_EQ(head(lines[21]), "21\tWyra\xC5\xBC"
                               "enia regularne\t\t-\t");
}

// A tab or line break in a name must not break the one-record-a-line output.
TEST(LexersCommand, NamesAreEscaped) {
    const fs::path file =
        fs::temp_directory_path() / ("kalvet-names-" + std::to_string(::getpid()) + ".lxl");
    // In this format #9, #13 and #10 outside the quotes are character codes, so the name holds a
    // real tab, CR and LF as well as a backslash.
    std::ofstream(file, std::ios::binary) << "object smManager: TSyntaxManager\r\n"
                                             "  object L1: TLibSyntAnalyzer\r\n"
                                             "    LexerName = 'Tab'#9'Break'#13#10'Back\\slash'\r\n"
                                             "    Extentions = 'a'#10'b'\r\n"
                                             "  end\r\n"
                                             "end\r\n";
    const ToolResult r = RunTool({"lexers", "--library", file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The backslash itself is doubled; otherwise a name holding a backslash and a t would print
    // like one holding a tab.
    EXPECT_EQ(r.out, "0\tTab\\tBreak\\r\\nBack\\\\slash\ta\\nb\t-\t1\t0\t0\t0\t0\n");
    const ToolResult m = RunTool({"menu", "--library", file.string()});
    // Plain text, a separator and the single lexer make three lines; an unescaped break in the
    // name would add more.
    EXPECT_EQ(Lines(m.out).size(), 3u) << m.out;
    fs::remove(file);
}

TEST(LexersCommand, LexerForAndMenu) {
    // The extension matches in either case, CMakeLists.txt is found by its whole name and not as a
    // .txt file, and a name with no match gives -1 and an empty lexer name.
    const std::pair<std::string, std::string> cases[] = {{"x.PAS", "3\tPascal Script\n"},
                                                         {"a.html", "14\tHTML\n"},
                                                         {"noext", "-1\t\n"},
                                                         {"x.py", "53\tPython\n"},
                                                         {"/src/CMakeLists.txt", "61\tCMake\n"}};
    for (const auto& [name, out] : cases) {
        const ToolResult r = RunTool({"lexer-for", name});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, out) << name;
    }
    ToolResult r = RunTool({"menu", "--current", "14"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_GT(lines.size(), 46u);
    EXPECT_EQ(lines[0], "czysty tekst\t-1\t0");
    EXPECT_EQ(lines[1], "-\t-2\t0");
    EXPECT_EQ(lines[15], "HTML\t14\t1");
    EXPECT_EQ(lines[44], "Dazedev Posts\t52\t0"); // the last built-in entry, then the extras
    EXPECT_EQ(lines[45], "-\t-2\t0");
    EXPECT_EQ(lines[46], "Python\t53\t0");
    EXPECT_EQ(RunTool({"menu", "--current", "x"}).exitCode, 2);
}

TEST(LexersCommand, ExportAndRoundTrip) {
    const fs::path dir = fs::temp_directory_path() / ("kalvet-lxl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string a = (dir / "a.lxl").string(), b = (dir / "b.lxl").string();
    ASSERT_EQ(RunTool({"lxl", "export", a}).exitCode, 0);
    ToolResult r = RunTool({"lxl", "roundtrip", a, b});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole libraries.
    EXPECT_TRUE(read(a) == read(b));
    EXPECT_EQ(read(a).substr(0, 34), "object smManager: TSyntaxManager\r\n");

    // The exported file is accepted by --library.
    r = RunTool({"lexer-for", "x.ini", "--library", a});
    EXPECT_EQ(r.out, "11\tIni\n");

    std::ofstream(dir / "bad.lxl") << "object X: TSyntaxManager\n  Tag = \n";
    r = RunTool({"lxl", "roundtrip", (dir / "bad.lxl").string(), b});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("error: Line 3", 0), 0u) << r.err;
    fs::remove_all(dir);
}

TEST(LexersCommand, CheckReportsOneFindingALine) {
    const fs::path dir = fs::temp_directory_path() / ("kalvet-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // One lexer file: a rule hidden by an earlier one, a bad expression, a missing style.
    std::ofstream(dir / "one.lxl") << "object L: TLibSyntAnalyzer\n"
                                      "  TokenRules = <\n"
                                      "    item\n      DisplayName = 'Word'\n"
                                      "      Expression = '\\w+'\n    end\n"
                                      "    item\n      DisplayName = 'Digits'\n"
                                      "      StyleName = 'Num'\n"
                                      "      Expression = '\\d+'\n    end\n"
                                      "    item\n      DisplayName = 'Bad'\n"
                                      "      Expression = '(a'\n    end>\n"
                                      "  SampleText.Strings = (\n    'a 12')\n"
                                      "  LexerName = 'Mini'\n"
                                      "end\n";
    ToolResult r = RunTool({"lxl", "check", (dir / "one.lxl").string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) found.push_back(line);
    // What is wrong in a rule itself comes first, then what the sample shows, so Digits appears
    // both before and after Bad. In 'a 12' the digits at offset 2 also fit \w+, and Word stands
    // earlier in the list.
    ASSERT_EQ(found.size(), 3u) << r.out;
    EXPECT_EQ(found[0], "Mini\tToken rule 'Digits'\tStyleName: no style named 'Num'");
    EXPECT_EQ(found[1].rfind("Mini\tToken rule 'Bad'\texpression does not compile: ", 0), 0u);
    EXPECT_EQ(found[2], "Mini\tToken rule 'Digits'\tnever matches: wherever it matches in the "
                        "sample an earlier rule matches first (first: 'Word')");

    // Another sample: where digits stand alone the hidden rule is still hidden; a sample
    // without digits shows nothing about it.
    std::ofstream(dir / "sample.txt") << "x 42 y";
    r = RunTool(
        {"lxl", "check", (dir / "one.lxl").string(), "--sample", (dir / "sample.txt").string()});
    EXPECT_NE(r.out.find("never matches"), std::string::npos) << r.out;
    std::ofstream(dir / "sample.txt") << "x y";
    // Nothing is reported this time although the file's own sample still holds 12, so --sample
    // replaces that sample instead of adding to it.
    r = RunTool(
        {"lxl", "check", (dir / "one.lxl").string(), "--sample", (dir / "sample.txt").string()});
    EXPECT_EQ(r.out.find("never matches"), std::string::npos) << r.out;

    // A whole library; a sound one gives status 0 and no output.
    std::ofstream(dir / "lib.lxl") << "object smManager: TSyntaxManager\n"
                                      "  object A: TLibSyntAnalyzer\n"
                                      "    TokenRules = <\n      item\n"
                                      "        Expression = '\\w+'\n      end>\n"
                                      "  end\nend\n";
    r = RunTool({"lxl", "check", (dir / "lib.lxl").string()});
    // The rule here names no style, which is no finding, unlike the unknown name 'Num' above.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    fs::remove_all(dir);
}

} // namespace
