// kalvet-tool highlight: HTML and RTF of a file on stdout or into a file, and its errors.
#include "cli/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the built tool as a child process on two small files and compares its exit code and output
// streams with fixed text. The fixture writes both inputs into a fresh directory before each test
// and removes it afterwards, so no files pass from one test to the next. Successful runs are
// checked for pieces of the HTML or RTF, failing ones for the exit status and the start or whole
// of the error message.
struct HighlightCommand : ::testing::Test {
    fs::path dir;
    std::string ini, txt;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kalvet-highlight-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ini = (dir / "a.ini").string();
        txt = (dir / "b.txt").string();
        // The streams are temporaries, so both files are flushed and closed before a test starts
        // the tool. Byte B9 is ą in code page 1250: HTML must show it as UTF-8, RTF as an escaped
        // byte.
        std::ofstream(ini, std::ios::binary) << "[sec]\r\nk=\xB9\r\n";
        std::ofstream(txt, std::ios::binary) << "[sec]\n<a>\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(HighlightCommand, HtmlAndRtfOnStdout) {
    ToolResult r = RunTool({"highlight", ini});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("<title>a.ini</title>"), std::string::npos);
    EXPECT_NE(r.out.find("<pre><span class=a>[sec]</span>\n<span class=b>k</span>="
                         "<span class=c>\xC4\x85\n</span></pre>"),
              std::string::npos)
        << r.out;

    r = RunTool({"highlight", "--format", "rtf", ini});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl", 0), 0u);
    EXPECT_NE(r.out.find("[sec]"), std::string::npos);
    EXPECT_NE(r.out.find("\\'b9\\plain"), std::string::npos);
}

TEST_F(HighlightCommand, LexerChoiceAndPlainText) {
    // No lexer for .txt: the text comes out without spans; --lexer colours it anyway.
    ToolResult r = RunTool({"highlight", txt});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("<pre>[sec]\n&lt;a>\n</pre>"), std::string::npos) << r.out;
    r = RunTool({"highlight", txt, "--lexer", "Ini"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("<span class=a>[sec]</span>"), std::string::npos) << r.out;
}

TEST_F(HighlightCommand, WritesTheOutputFile) {
    const std::string out = (dir / "out.rtf").string();
    // If the tool appended, the old content would stand in front and the comparison with standard
    // output below would fail.
    std::ofstream(out) << "old";
    const ToolResult r = RunTool({"highlight", ini, "-o", out, "--format", "rtf"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(Read(out), RunTool({"highlight", ini, "--format", "rtf"}).out);
    EXPECT_EQ(Read(out).rfind("{\\rtf1", 0), 0u);
}

TEST_F(HighlightCommand, AFailedWriteIsAFailure) {
    // Standard output closed by its reader, and a device that is always full: either format.
    for (const std::string format : {"html", "rtf"}) {
        // RunTool gives -1 for a child killed by a signal, so status 1 also shows that the tool
        // outlives the broken pipe and reports it.
        ToolResult r = RunTool({"highlight", ini, "--format", format}, true);
        EXPECT_EQ(r.exitCode, 1) << format;
        EXPECT_EQ(r.err, "error: cannot write the output: Broken pipe\n") << format;
        if (fs::exists("/dev/full")) {
            r = RunTool({"highlight", ini, "--format", format, "-o", "/dev/full"});
            EXPECT_EQ(r.exitCode, 1) << format;
            EXPECT_EQ(r.err, "error: cannot write /dev/full: No space left on device\n") << format;
        }
    }
}

TEST_F(HighlightCommand, Errors) {
    const std::string out = (dir / "never.html").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // Bad arguments give 2, a lexer or file that cannot be found gives 1. Messages are compared as
    // prefixes, so the missing file needs no exact system text.
    const Case cases[] = {
        {{"highlight", ini, "--format", "pdf", "-o", out}, 2, "error: unknown format \"pdf\""},
        {{"highlight", ini, "--format"}, 2, "error: --format needs a value"},
        {{"highlight"}, 2, "error: usage: kalvet-tool highlight FILE"},
        {{"highlight", ini, "extra"}, 2, "error: usage: kalvet-tool highlight FILE"},
        {{"highlight", ini, "--lexer", "Nope"}, 1, "error: no lexer named \"Nope\""},
        {{"highlight", (dir / "missing.ini").string()}, 1, "error: "},
    };
    for (const Case& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // The pdf case passed this path to -o, so a refused format must leave no output file behind.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
