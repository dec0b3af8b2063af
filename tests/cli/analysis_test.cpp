// kalvet-tool tokens, ranges and folds on a small INI file.
#include "cli/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the analysing commands of the tool on one INI file with two sections and compares the
// complete output. The expected offsets depend on the exact bytes written in SetUp, where a line
// break counts as two characters. Changing that text therefore shifts the numbers in the tests
// below.
struct IniFile : ::testing::Test {
    std::string path;
    void SetUp() override {
        path = (fs::temp_directory_path() / ("kalvet-an-" + std::to_string(::getpid()) + ".ini"))
                   .string();
        std::ofstream(path, std::ios::binary)
            << "[main]\r\nname=Kalvet\r\n; note\r\n[b]\r\nx=1.5e3\r\n";
    }
    void TearDown() override { fs::remove(path); }
};

TEST_F(IniFile, Tokens) {
    const ToolResult r = RunTool({"tokens", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The first two columns are the start and the end just past the token. "[main]" covers 0 to 6,
    // and the CR LF after it puts "name" at 8.
    EXPECT_EQ(r.out, "0\t6\t8\tSection\tSection\n"
                     "8\t12\t2\tParameter\tParameter\n"
                     "12\t13\t3\tEqual sign\t-\n"
                     "13\t19\t4\tValue\tValue\n"
                     "21\t27\t1\tComment\tComment\n"
                     "29\t32\t8\tSection\tSection\n"
                     "34\t35\t2\tParameter\tParameter\n"
                     "35\t36\t3\tEqual sign\t-\n"
                     "36\t41\t6\tFloat\tNumber\n");
}

TEST_F(IniFile, RangesAndFolds) {
    ToolResult r = RunTool({"ranges", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Tokens are numbered from 0, and both ends are included: the first section holds tokens 0 to
    // 4, up to the comment that ends at offset 27.
    EXPECT_EQ(r.out, "Section begin\t0\t4\t0\t27\t0\t[main]\n"
                     "Item begin\t1\t3\t8\t19\t1\t\n"
                     "Section begin\t5\t8\t29\t41\t0\t[b]\n"
                     "Item begin\t6\t8\t34\t41\t1\t\n");
    r = RunTool({"folds", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0\t0\tclNone\n1\t-2\tclNone\n2\t-1\tclNone\n3\t0\tclNone\n4\t-1\tclNone\n");
}

TEST_F(IniFile, LexerChoiceAndErrors) {
    ToolResult r = RunTool({"tokens", path, "--lexer", "HTML"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A single token from 0 to 43, the length of the file with its last line break.
    EXPECT_EQ(r.out, "0\t43\t9\tText\tText\n"); // outside tags everything is text
    r = RunTool({"tokens", path, "--lexer", "Nope"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "error: no lexer named \"Nope\"\n");
    r = RunTool({"folds", (fs::temp_directory_path() / "kalvet-none.txt").string()});
    EXPECT_EQ(r.exitCode, 1);
}

} // namespace
