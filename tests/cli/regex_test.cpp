// Tests of "kalvet-tool regex": output lines, group listing, substitution, files for raw
// bytes, and the exit code of compile errors.
#include "cli/run_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the regex subcommand with lists of arguments and compares exit code, standard output and
// standard error. The first output line is the length of the match that begins at the start
// position (1 unless given), or 0 when none begins there; --groups adds a line per group,
// --substitute the filled-in text. A failed match still exits with 0, while compile and usage
// errors exit with 2 and print nothing on standard output.
struct CliCase {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
};

TEST(CliRegex, Answers) {
    // Group lines give number, start, end and text, counted from 1 with the end exclusive: for
    // (a)* on aab the whole match runs from 1 to 3, length 2. After a failed match group 0 is -1
    // -1, yet group 1 may keep what it last took. Blanks in an expression are skipped, which lets
    // the first one match the four characters of 3.14.
    const CliCase cases[] = {
        {{"regex", "\\d+ \\. \\d+", "3.14"}, 0, "4\n", ""},
        {{"regex", "ab", "xab", "2"}, 0, "2\n", ""},
        {{"regex", "ab", "xab"}, 0, "0\n", ""},
        {{"regex", "--modifiers", "58", "abc", "ABC"}, 0, "0\n", ""},
        {{"regex", "--groups", "(a)*", "aab"}, 0, "2\n0\t1\t3\taa\n1\t-1\t3\t\n", ""},
        {{"regex", "--groups", "(?s)(a.)b",
          "a\n\x01"
          "b"},
         0,
         "0\n0\t-1\t-1\t\n1\t1\t3\ta\\n\n",
         ""},
        {{"regex", "--groups", "(?s)(.)(.)", "\t\\", "1"},
         0,
         "2\n0\t1\t3\t\\t\\\\\n1\t1\t2\t\\t\n2\t2\t3\t\\\\\n",
         ""},
        {{"regex", "--substitute", "x\\1y\\n", "(b)", "b"}, 0, "1\nxby\\n\n", ""},
        {{"regex", "[z-a]", "x"}, 2, "", "error: Invalid set range\n"},
        {{"regex", "--substitute", "\\x00", "b", "b"}, 2, "", "error: Invalid HEX char\n"},
        {{"regex", "a*a*a*a*a*a*a*a*b", std::string(60, 'a')},
         0,
         "0\n",
         "note: the match ran out of its work budget\n"},
    };
    for (const CliCase& c : cases) {
        const ToolResult r = RunTool(c.args);
        std::string joined;
        for (const std::string& a : c.args) joined += "[" + a + "]";
        EXPECT_EQ(r.exitCode, c.exitCode) << joined;
        EXPECT_EQ(r.out, c.out) << joined;
        EXPECT_EQ(r.err, c.err) << joined;
    }
}

// Arguments and printed texts are UTF-8 on the command line and the code page inside.
TEST(CliRegex, ArgumentsAreConvertedThroughTheCodePage) {
    // Taken as UTF-8 bytes, żó would be four units and three dots would match with length 3; the
    // expected 0 shows that the conversion comes first.
    const CliCase cases[] = {
        {{"regex", "(?i)\xC4\x85", "\xC4\x84"}, 0, "1\n", ""},   // ą matches Ą
        {{"regex", "...", "\xC5\xBC\xC3\xB3"}, 0, "0\n", ""}, // żó: two characters, not four
        {{"regex", "--groups", "(.)", "\xC5\x82"},
         0,
         "1\n0\t1\t2\t\xC5\x82\n1\t1\t2\t\xC5\x82\n",
         ""},
        {{"regex", "--substitute", "<\xC4\x87\\0>", "x", "x"}, 0, "1\n<\xC4\x87x>\n", ""},
    };
    for (const CliCase& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1];
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_EQ(r.err, c.err) << c.args[1];
    }
}

TEST(CliRegex, ReadsRawBytesFromFiles) {
    const std::string dir = ::testing::TempDir();
    const std::string patternFile = dir + "/kalvet_regex_pattern.txt";
    const std::string textFile = dir + "/kalvet_regex_text.txt";
    std::ofstream(patternFile, std::ios::binary) << "# comment line\r\n(\\w+)\\x{0}?"
                                                 << "|\\0"; // "\x{0}" is a bad escape
    // The length is passed because the zero byte would otherwise end the string at ab. A
    // command-line argument could not carry that byte either.
    std::ofstream(textFile, std::ios::binary) << std::string("ab\0cd", 5);
    ToolResult r = RunTool({"regex", "--pattern-file", patternFile, "--text-file", textFile});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "error: Invalid HEX char\n");

    // Opening the file again empties it. The text file stays as it was, and \w+ stops at its zero
    // byte, giving length 2.
    std::ofstream(patternFile, std::ios::binary) << "# comment line\r\n(\\w+)|\\x{1}";
    r = RunTool({"regex", "--groups", "--pattern-file", patternFile, "--text-file", textFile});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "2\n0\t1\t3\tab\n1\t1\t3\tab\n");
    // A pattern file can go with a text argument. From position 2 only the second branch fits, so
    // group 1 took no part and is -1 -1.
    r = RunTool({"regex", "--groups", "--pattern-file", patternFile, "a\x01", "2"});
    EXPECT_EQ(r.out, "1\n0\t2\t3\t\\x01\n1\t-1\t-1\t\n");
    std::remove(patternFile.c_str());
    std::remove(textFile.c_str());
}

TEST(CliRegex, UsageErrors) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"regex"},
                                               {"regex", "a"},
                                               {"regex", "a", "a", "x"},
                                               {"regex", "a", "a", "1", "extra"},
                                               {"regex", "--modifiers", "x", "a", "a"},
                                               {"regex", "--modifiers"}}) {
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_EQ(r.out, "");
        // Compile errors give status 2 as well, so the usage text is what tells the two apart.
        EXPECT_NE(r.err.find("usage: kalvet-tool regex"), std::string::npos);
    }
}

} // namespace
