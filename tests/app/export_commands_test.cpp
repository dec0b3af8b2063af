// The export actions with scripted dialogs: the filters and extension asked with, the file
// written through the exporters with the editor's lexer, cancel, and a failed write.
#include "app/export_commands.h"
#include "app/messages.h"
#include "editor/model/memo.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

// Runs the export command on a small piece of code with a two-word lexer and checks the HTML and
// RTF files it writes. SetUp makes the lexer colour "int" and "return" in bold red and attaches it
// to the memo, so the red found in a file proves that the styling reached the exporter. The save
// dialog is scripted, and its queued results choose between a written file, a cancel and a
// failure.
struct ExportFixture : ::testing::Test {
    // Declared before the memo that is given its address, so it is destroyed after it.
    TSyntAnalyzer lexer;
    TSyntaxMemo memo;
    TScriptedDialogs dialogs;
    fs::path dir = fs::temp_directory_path() / ("kalvet_export_" + std::to_string(::getpid()));

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        TSyntaxFormat& keyword = lexer.Formats().Add();
        keyword.SetDisplayName("kw");
        keyword.SetFormatType(TFormatType::ftFontAttr);
        keyword.Font().SetStyle(fsBold);
        keyword.Font().SetColor(clRed);
        TTokenRule& rule = lexer.TokenRules().Add();
        rule.SetExpression("\\b(int|return)\\b");
        // The rule refers to its format by display name, so this must match the name set above.
        rule.SetStyleName("kw");
        // The memo holds one byte per character: B9 and E6 are two Polish letters that the HTML
        // file must contain as C4 85 and C4 87.
        memo.Lines().SetText("int main() { return 0; }\n// \xB9\xE6\n");
        memo.SetSyntaxAnalyzer(&lexer);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ExportFixture, HtmlAndRtfAreWrittenWithTheLexersColours) {
    dialogs.SaveResults = {(dir / "a.html").string(), (dir / "a.rtf").string()};
    ASSERT_TRUE(ExportEditor(dialogs, memo, "main.cpp", TExportFormat::Html));
    ASSERT_TRUE(ExportEditor(dialogs, memo, "main.cpp", TExportFormat::Rtf));
    EXPECT_EQ(dialogs.Log, (std::vector<std::string>{"SaveFile", "SaveFile"}));
    const std::string html = ReadAll(dir / "a.html");
    EXPECT_NE(html.find("<title>main.cpp</title>"), std::string::npos);
    EXPECT_NE(html.find("color: #ff0000"), std::string::npos) << html; // the keyword's red
    EXPECT_NE(html.find("\xC4\x85\xC4\x87"), std::string::npos);       // Polish letters in UTF-8
    const std::string rtf = ReadAll(dir / "a.rtf");
    // Searching backwards from position 0 can match just at the start, so this tests the prefix.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("\\red255\\green0\\blue0"), std::string::npos) << rtf;
}

TEST_F(ExportFixture, FiltersCancelAndFailedWrite) {
    EXPECT_EQ(QtFilterString(ExportFilters(TExportFormat::Html)),
              "HTML files (*.htm, *.html) (*.htm *.html);;All files (*.*) (*)");
    EXPECT_EQ(QtFilterString(ExportFilters(TExportFormat::Rtf)),
              "Rich text files (*.rtf) (*.rtf);;All files (*.*) (*)");
    EXPECT_EQ(ExportExtension(TExportFormat::Html), "HTML");
    EXPECT_EQ(ExportExtension(TExportFormat::Rtf), "RTF");

    // The first export is cancelled, and the second points into a folder that does not exist.
    dialogs.SaveResults = {std::nullopt, (dir / "missing" / "a.rtf").string()};
    EXPECT_FALSE(ExportEditor(dialogs, memo, "x", TExportFormat::Rtf));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_FALSE(ExportEditor(dialogs, memo, "x", TExportFormat::Rtf));
    // Both calls return false, but there is one message: a cancel is silent and a failed write is
    // reported.
    EXPECT_EQ(dialogs.Log, (std::vector<std::string>{"SaveFile", "SaveFile",
                                                     std::string("Message: ") + msg::kSaveError}));
    EXPECT_EQ(dialogs.Icons.back(), TMsgIcon::Error);
}

} // namespace
} // namespace kalvet
