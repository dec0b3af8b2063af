// kalvet-tool keys and key: the default command table as text and key lookups from key names.
#include "run_tool.h"
#include "text/commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

// Checks the key table in two ways: the full listing is compared with the table linked into the
// test, and single keys or pairs are looked up by name through the tool. A lookup answers with a
// command number, 0 when nothing is bound, or -1 when the key only begins a two-key combination.
// The last test covers the usage text, which goes to a different stream with a different status
// when it was asked for than after an error.
TEST(KeysCommand, ListsTheDefaultTableInOrder) {
    const ToolResult r = RunTool({"keys"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    std::istringstream lines(r.out);
    std::string line;
    const kalvet::TecCommands& commands = kalvet::DefaultCommands();
    int32_t index = 0;
    for (; std::getline(lines, line); ++index) {
        // ASSERT ends the test before Items is asked for a row past the end of the table.
        ASSERT_LT(index, commands.Count());
        const kalvet::TecCommand& c = commands.Items(index);
        char key1[16], key2[16];
        std::snprintf(key1, sizeof key1, "0x%08X", unsigned(c.Key1));
        std::snprintf(key2, sizeof key2, "0x%08X", unsigned(c.Key2));
        EXPECT_EQ(line, std::to_string(c.Command) + '\t' + c.Caption + '\t' + key1 + '\t' + key2 +
                            '\t' + c.Description);
    }
    // The loop checks only lines that were printed, so a listing cut short is caught here. Adding
    // or removing a command changes this number.
    EXPECT_EQ(index, 138);

    // If the tool prints the same table the test reads, a wrong entry passes the loop, so some
    // rows are written out. In 0x004B404F the low half is Ctrl+O (0x4000 plus 4F for O) and the
    // high half is K, the pair that prints 374 in the next test.
    for (const char* expected :
         {"1\t&Left\t0x00000025\t0x00000000\tMove cursor left one char\n",
          "\n218\t\t0x00000000\t0x00000000\tMove cursor and column select to first char of line\n",
          "\n301\t&Copy\t0x00004043\t0x0000402D\tCopy selection to clipboard\n",
          "\n340\t\t0x0000404E\t0x00000000\tBreak line at current position, leave caret\n",
          "\n374\tNormal Selection\t0x004B404F\t0x00000000\tNormal selection mode\n"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
    EXPECT_EQ(r.out.rfind("1\t&Left\t", 0), 0u);
}

TEST(KeyCommand, PrintsTheCommandOfAKeyCombination) {
    struct Case {
        std::vector<std::string> keys;
        const char* out;
    };
    // One argument may hold both keys, with case and extra blanks ignored. Ctrl+O alone gives -1
    // because a second key must follow; with X, which completes no pair, it gives 0.
    const Case cases[] = {
        {{"Ctrl+O"}, "-1\n"},         {{"Ctrl+O", "K"}, "374\n"},
        {{"Ctrl+O K"}, "374\n"},      {{"  ctrl+o   k "}, "374\n"},
        {{"Ctrl+O", "X"}, "0\n"},     {{"Ctrl+K", "N"}, "365\n"},
        {{"Alt+Backspace"}, "304\n"}, {{"Ctrl+Shift+3"}, "414\n"},
        {{"Ctrl+3"}, "404\n"},        {{"Shift+Alt+Left"}, "201\n"},
        {{"Ctrl+="}, "526\n"},        {{"Ctrl+["}, "433\n"},
        {{"Del"}, "332\n"},           {{"X"}, "0\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"key"};
        args.insert(args.end(), c.keys.begin(), c.keys.end());
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.exitCode, 0) << c.keys[0] << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.keys[0];
    }
}

TEST(KeyCommand, RejectsUnknownKeysAndWrongCounts) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // Keys are counted after splitting at blanks, so "A B" and "C" make three, one too many.
    const Case cases[] = {
        {{"key", "Hyper+K"}, "error: unknown key \"Hyper+K\"\n"},
        {{"key", "Ctrl+O", "Kay"}, "error: unknown key \"Kay\"\n"},
        {{"key"}, "error: usage: kalvet-tool key KEY [KEY2]\n"},
        {{"key", "A B", "C"}, "error: usage: kalvet-tool key KEY [KEY2]\n"},
        {{"keys", "extra"}, "error: usage: kalvet-tool keys\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// Asked-for usage goes to standard output with status 0; a missing or unknown subcommand is a
// usage error (standard error, status 2).
TEST(Tool, UsageOnRequestAndOnError) {
    for (const char* flag : {"--help", "-h"}) {
        const ToolResult r = RunTool({flag});
        EXPECT_EQ(r.exitCode, 0) << flag;
        EXPECT_EQ(r.out.rfind("usage: kalvet-tool SUBCOMMAND [ARGS]\n", 0), 0u) << flag;
        EXPECT_NE(r.out.find("  kalvet-tool keys\n"), std::string::npos) << flag;
        EXPECT_EQ(r.err, "") << flag;
    }
    // --helpme shows that a flag merely beginning with --help is not taken for it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--helpme"}}) {
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("usage: kalvet-tool SUBCOMMAND [ARGS]\n", 0), 0u);
    }
}

} // namespace
