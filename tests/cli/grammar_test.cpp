// kalvet-tool grammar: the listing of compiled rules with default and given type names, and
// kalvet-tool tokens with a block rule decided by a grammar rule.
#include "cli/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Checks the grammar listing and a block rule that relies on a grammar. Helper files are written
// to the temporary folder under names with the process id, and their paths are remembered so that
// TearDown can delete them. The listing tests compare compiled rules as text, and the last test
// runs a complete small lexer library through the tokens command.
struct GrammarCli : ::testing::Test {
    std::vector<std::string> paths;
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path =
            (fs::temp_directory_path() / ("kalvet-gram-" + std::to_string(::getpid()) + name))
                .string();
        std::ofstream(path, std::ios::binary) << content;
        paths.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& p : paths) fs::remove(p);
    }
};

TEST_F(GrammarCli, GrammarListsRulesBranchesAndItems) {
    const std::string file = Write(".txt", "// list\r\n"
                                           "IdentList = <Identifier> (',' | \"\t\")* Tail?;\r\n"
                                           "Tail = <Number> | ;\r\n"
                                           "Broken = \"\";\r\n"
                                           "Never = 'x';\r\n");
    ToolResult r = RunTool({"grammar", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A branch line gives its number and its count of items, so "branch 1 0" is the empty
    // alternative of Tail. Items carry a least and a greatest repeat count: "*" gives 0 and -1,
    // meaning no limit, and "?" gives 0 and 1. The tab literal is printed as "\t" so that it does
    // not break the columns. Neither Broken, whose literal is empty, nor Never after it is listed.
    EXPECT_EQ(r.out, "IdentList\t1\t1\n"
                     "\tbranch\t0\t3\n"
                     "\t\t2\tIdentifier\t1\t1\t2\t0\n"
                     "\t\t3\t\t0\t-1\t-1\t1\n"
                     "\t\tbranch\t0\t1\n"
                     "\t\t\t1\t,\t1\t1\t-1\t0\n"
                     "\t\tbranch\t1\t1\n"
                     "\t\t\t0\t\\t\t1\t1\t-1\t0\n"
                     "\t\t3\tTail\t0\t1\t-1\t1\n"
                     "Tail\t2\t0\n"
                     "\tbranch\t0\t1\n"
                     "\t\t2\tNumber\t1\t1\t-1\t0\n"
                     "\tbranch\t1\t0\n");
    // The given list replaces the default type names, and a type is its position in the list,
    // counted from 0 and matched without regard to case. Identifier moves from 2 to 1, and Number,
    // unknown before with -1, becomes 2.
    r = RunTool({"grammar", file, "--types", "Any,identifier,number"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\t\t2\tIdentifier\t1\t1\t1\t0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Tail\t2\t1\n\tbranch\t0\t1\n\t\t2\tNumber\t1\t1\t2\t0\n"),
              std::string::npos)
        << r.out;
}

TEST_F(GrammarCli, GrammarArgumentErrors) {
    // A wrong number of arguments or an option without its value gives 2. A well-formed call on a
    // file that does not exist gives 1.
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"grammar"}, 2},
        {{"grammar", "a", "b"}, 2},
        {{"grammar", "a", "--types"}, 2},
        {{"grammar", (fs::temp_directory_path() / "kalvet-gram-none.txt").string()}, 1},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.size();
        // Errors go to the error stream alone, so output piped elsewhere stays empty.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
    }
}

TEST_F(GrammarCli, TokensMarkedByAGrammarBoundBlockRule) {
    // A raw string keeps the backslashes of the expressions as they are. The doubled quotes around
    // the bracket belong to the library format, where they stand for one quote inside a quoted
    // string.
    const std::string library = Write(".lxl", R"(object smManager: TSyntaxManager
object CallLexer: TLibSyntAnalyzer
  TokenRules = <
    item
      DisplayName = 'Word'
      TokenType = 2
      Expression = '\w+'
    end
    item
      DisplayName = 'Sym'
      TokenType = 3
      Expression = '[\(\),]'
    end>
  BlockRules = <
    item
      DisplayName = 'Call'
      BlockType = btTagDetect
      RefToCondEnd = True
      GrammaRuleName = 'Call'
    end>
  Extentions = 'calls'
  Gramma.Gramma = 'Call = <Identifier> Open; Open = Open <Unknown> | ''('';'
end
end
)");
    // The suffix matches the extension named in the library, so the lexer is found without a
    // --lexer option.
    const std::string text = Write(".calls", "f(a,b) g(");
    const ToolResult r = RunTool({"tokens", text, "--library", library});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // From any token the rule scans back to the nearest "(" and marks the name before it.
    EXPECT_EQ(r.out, "0\t1\t2\tCall\t-\n"
                     "1\t2\t3\tSym\t-\n"
                     "2\t3\t2\tWord\t-\n"
                     "3\t4\t3\tSym\t-\n"
                     "4\t5\t2\tWord\t-\n"
                     "5\t6\t3\tSym\t-\n"
                     "7\t8\t2\tCall\t-\n"
                     "8\t9\t3\tSym\t-\n");
}

} // namespace
