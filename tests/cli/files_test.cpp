// kalvet-tool info and convert on small files of every encoding.
#include "cli/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder that disappears when the test ends, including when a fatal check
// returns early. The tests write input bytes into it, run the info or convert command on them, and
// compare the report or the bytes of the result. Exit code 2 stands for bad arguments and 1 for
// files that cannot be read or written.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("kalvet-cli-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the path is returned.
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST(FilesCommand, InfoReportsFormatsCountsAndLoss) {
    TempDir dir;
    const std::string file = dir.Write("a.txt", "\xEF\xBB\xBFza\xC5\xBC\xC3\xB1\nb\nc\xFF\n");
    const ToolResult r = RunTool({"info", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Seven characters and three breaks of one each make the length 10, and the final break starts
    // no fourth line. The two losses are the letter "ñ", which the code page lacks, and the stray
    // FF byte, which is not valid UTF-8.
    EXPECT_EQ(r.out, "TextFormat\t3\nLineBreakFormat\t3\nCount\t3\nTextLength\t10\nLossy\t2\n");

    const ToolResult missing = RunTool({"info", (dir.path / "none").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.rfind("error: Cannot open file", 0), 0u) << missing.err;
}

TEST(FilesCommand, ConvertRewritesEncodingAndBreaks) {
    TempDir dir;
    const std::string in = dir.Write("in.txt", "a\r\nb\nc");
    const std::string out = (dir.path / "out.txt").string();
    ToolResult r = RunTool({"convert", in, out, "--text-format", "2", "--line-breaks", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Both kinds of break become LF, leaving five characters: 2 bytes of mark and 5 times 2 make
    // 12.
    EXPECT_EQ(dir.Read("out.txt"), std::string("\xFE\xFF\0a\0\n\0b\0\n\0c", 12));

    r = RunTool({"convert", out, in}); // formats as read: UTF-16 big-endian, breaks kept
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Without options the output must repeat the input exactly.
    EXPECT_EQ(dir.Read("in.txt"), dir.Read("out.txt"));

    r = RunTool({"convert", in, (dir.path / "no" / "x.txt").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("error: Cannot create file", 0), 0u) << r.err;
    EXPECT_EQ(RunTool({"convert", in, out, "--text-format", "x"}).exitCode, 2);
    EXPECT_EQ(RunTool({"convert", in}).exitCode, 2);
}

// A text format without an encoding is refused before anything is written.
TEST(FilesCommand, ConvertRefusesUnknownTextFormats) {
    TempDir dir;
    const std::string in = dir.Write("in.txt", "text\r\n");
    // The target already exists, so its content shows whether a refused call has touched it.
    const std::string out = dir.Write("out.txt", "kept");
    for (const char* format : {"4", "9", "255"}) {
        const ToolResult r = RunTool({"convert", in, out, "--text-format", format});
        EXPECT_EQ(r.exitCode, 2) << format;
        EXPECT_NE(r.err.find("from 0 to 3"), std::string::npos) << r.err;
        EXPECT_EQ(dir.Read("out.txt"), "kept");
    }
    // Unlike the text format, an unlisted break format is accepted, and the CR LF of the input is
    // kept.
    EXPECT_EQ(RunTool({"convert", in, out, "--line-breaks", "7"}).exitCode, 0);
    EXPECT_EQ(dir.Read("out.txt"), "text\r\n");
}

} // namespace
