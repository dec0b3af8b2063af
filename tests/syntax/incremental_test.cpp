// Incremental analysis against fresh analysis: random edits through the line store with
// idle slices and bounded analysis in between, on real-world HTML, INI, C++ and Pascal files
// (some repeated, so that a cut-back meets long lists of ranges, closings and marks behind it).
#include "support/analysis_doc.h"
#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace kalvet {
namespace {

std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(KALVET_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Case {
    const char* name;
    const char* file;
    int lexer;
    std::vector<std::string> pieces;
    int repeat = 1; // the file's text this many times over
};

class Incremental : public ::testing::TestWithParam<Case> {};

TEST_P(Incremental, RandomEditsEndAsAFreshAnalysis) {
    TSyntaxManager manager;
    manager.LoadFromText(BuiltinLexerLibrary());
    TSyntAnalyzer& lexer = manager.Lexers(GetParam().lexer);
    const std::string once = ReadFixture(GetParam().file);
    ASSERT_FALSE(once.empty());
    std::string text;
    for (int i = 0; i < GetParam().repeat; ++i) text += once;
    const auto& pieces = GetParam().pieces;

    test::ManualScheduler scheduler;
    std::mt19937 rng(1234);
    for (int round = 0; round < 60; ++round) {
        test::Doc doc(lexer, text, &scheduler);
        doc.an->MaxSliceTokens = 1 + int32_t(rng() % 40);
        scheduler.Advance(100 + int32_t(rng() % 3));
        for (int edit = 0; edit < 6; ++edit) {
            const auto len = doc.lines.TextLength();
            const int32_t pos = int32_t(rng() % uint32_t(len + 1));
            if (rng() % 2) {
                doc.lines.InsertAt(pos, pieces[rng() % pieces.size()]);
            } else {
                int32_t n = std::min<int32_t>(1 + int32_t(rng() % 12), len - pos);
                // Never split a CR LF pair, as the editor never does.
                const std::string& t = doc.lines.Text();
                auto splits = [&](int32_t at) {
                    return at > 0 && at < len && t[size_t(at - 1)] == '\r' && t[size_t(at)] == '\n';
                };
                if (n > 0 && !splits(pos) && !splits(pos + n)) doc.lines.DeleteAt(pos, n);
            }
            switch (rng() % 3) {
            case 0:
                scheduler.Advance(int32_t(rng() % 150));
                break;
            case 1:
                doc.an->AnalyzeToBounded(int32_t(rng() % uint32_t(doc.lines.TextLength() + 1)));
                break;
            default:
                break;
            }
        }
        ASSERT_TRUE(scheduler.RunUntilIdle());
        ASSERT_TRUE(doc.an->IsFinished());
        test::Doc fresh(lexer, doc.lines.Text());
        fresh.an->AnalyzeAll();
        // Marks that block rules gave to earlier tokens go with the tokens that made them,
        // so every round ends exactly as a fresh analysis.
        ASSERT_EQ(test::DumpAll(*doc.an), test::DumpAll(*fresh.an)) << "round " << round;
    }
}

// Ranges the text's end closed open again when text comes after the last token: they end
// at the new last token, as in a fresh analysis.
TEST(IncrementalEnd, TextAddedAfterTheLastTokenExtendsRangesClosedByTheEnd) {
    TSyntaxManager manager;
    manager.LoadFromText(BuiltinLexerLibrary());
    TSyntAnalyzer& lexer = manager.Lexers(11); // sections close at the text's end
    for (const char* added : {"z=1", "z", "\r<"}) {
        test::Doc doc(lexer, "[a]\r\nk=v\r\n");
        doc.an->AnalyzeAll();
        doc.lines.InsertAt(doc.lines.TextLength(), added);
        doc.an->AnalyzeAll();
        test::Doc fresh(lexer, doc.lines.Text());
        fresh.an->AnalyzeAll();
        EXPECT_EQ(test::DumpAll(*doc.an), test::DumpAll(*fresh.an)) << added;
    }
}

const std::vector<std::string> kHtmlPieces{"<",   ">", "</td>", "<b>x</b>", "\"",    "<!--",
                                           "-->", "=", " a=1",  "\r\n",     "&amp;", "zz"};

INSTANTIATE_TEST_SUITE_P(
    RealFiles, Incremental,
    ::testing::Values(Case{"Html", "lexers/14_html.html", 14, kHtmlPieces},
                      Case{"HtmlRepeated", "lexers/14_html.html", 14, kHtmlPieces, 20},
                      Case{"Ini",
                           "lexers/11_ini.ini",
                           11,
                           {"[", "]", "[S]\r\n", "=", "k=v\r\n", ";", "\r\n", "1.5", "x", "2e9"}},
                      Case{"CppRepeated",
                           "lexers/05_cpp.cpp",
                           5,
                           {"{", "}", "/*", "*/", "//", "\"", "#if 1\r\n", "#endif\r\n", "(", ")",
                            "\r\n", "x;"},
                           20},
                      // Grammar rules over the older tokens decide routine names: the walks
                      // remembered at one token must not reach past an edit.
                      Case{"PascalRepeated",
                           "lexers/04_pascal.pas",
                           4,
                           {"procedure ", "function ", "(", ")", ";", ":", "X.", "unit U", "{", "}",
                            "\r\n", "array of T"},
                           5},
                      Case{"CppScriptRepeated",
                           "lexers/01_cpp_script.cpp",
                           1,
                           {"{", "}", "(", ")", ";", "int f(int a)", "::", " const", "/*", "*/",
                            "\r\n", "return "},
                           5}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kalvet
