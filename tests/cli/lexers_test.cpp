// kalvet-tool lexers, lexer-for, menu and lxl against the built-in library and the extra
// lexers after it.
#include "cli/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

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
    ASSERT_GT(lines.size(), 53u);
    EXPECT_EQ(lines[53].substr(0, 17), "53\tPython\tpy pyw\t");
    EXPECT_EQ(lines[11], "11\tIni\tini dsk dti dof inf lng srv\t-\t8\t7\t2\t0\t0");
    EXPECT_EQ(lines[14], "14\tHTML\thtm html\t-\t13\t12\t12\t0\t0");
    // Name, extensions and flags of entries whose rules may still change.
    auto head = [](const std::string& line) {
        size_t tab = 0;
        for (int i = 0; i < 4; ++i) tab = line.find('\t', tab) + 1;
        return line.substr(0, tab);
    };
    EXPECT_EQ(head(lines[29]), "29\tCobol\tcbl\tIS\t");
    EXPECT_EQ(head(lines[21]), "21\tWyra\xC5\xBC"
                               "enia regularne\t\t-\t");
}

TEST(LexersCommand, LexerForAndMenu) {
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

} // namespace
