// HTML insertion through kalvet-tool scripts: tag pairs with and without a selection and
// case option, the aligned SPAN, <BR> and &nbsp;, colours, and file paths.
#include "script_support.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// The caret shifts by the length of the opening tag: <B> is 3 long, so a caret at 5 ends at 8 and
// one at 0 ends at 3. With no selection, "a<I>" puts it at 4.
TEST(HtmlInsertion, TagPairsFollowTheCaseOption) {
    // Each script starts with the upper-case option on again, so html-upper False in one case does
    // not reach the next. In the nested case sel 0 12 takes in the whole first pair: 5 + 1 + 6
    // characters.
    ExpectToolScripts({
        {"option on: upper case; selected left to right, the caret ends after the text",
         "text \"tekst\"\ncaret 5 0\nsel 0 5\ntool html B\nprint text\nprint caret\n",
         "\"<B>tekst</B>\"\n8 0\n"},
        {"selected right to left, the caret ends after the opening tag",
         "text \"tekst\"\ncaret 0 0\nsel 0 5\ntool html B\nprint caret\n", "3 0\n"},
        {"option off: lower case",
         "tool html-upper False\ntext \"tekst\"\nsel 0 5\ntool html B\nprint text\n",
         "\"<b>tekst</b>\"\n"},
        {"a tag typed in lower case follows the option too",
         "text \"x\"\nsel 0 1\ntool html strike\nprint text\n", "\"<STRIKE>x</STRIKE>\"\n"},
        {"no selection: the empty pair with the caret between the tags",
         "text \"ab\"\ncaret 1 0\ntool html I\nprint text\nprint caret\n", "\"a<I></I>b\"\n4 0\n"},
        {"superscript and subscript pairs",
         "text \"x\"\nsel 0 1\ntool html SUP\nsel 0 12\ntool html SUB\nprint text\n",
         "\"<SUB><SUP>x</SUP></SUB>\"\n"},
        {"one undo step takes the pair back",
         "text \"tekst\"\nsel 0 5\ntool html U\nundo\nprint text\n", "\"tekst\"\n"},
    });
}

// The opening SPAN text with CENTER is 32 characters long, hence the caret at 32 0. In the <BR>
// script each round inserts 4 + 6 characters, so two rounds end at column 20; switching the option
// midway affects only later insertions.
TEST(HtmlInsertion, AlignedSpanAndSingleTexts) {
    ExpectToolScripts({
        {"aligned SPAN in upper case, the value too; the caret after the opening text",
         "text \"x\"\nsel 0 1\ntool html align center\nprint text\nprint caret\n",
         "\"<SPAN STYLE=\\\"TEXT-ALIGN:CENTER\\\">x</SPAN>\"\n32 0\n"},
        {"aligned SPAN in lower case",
         "tool html-upper False\ntext \"\"\ntool html align justify\nprint text\n",
         "\"<span style=\\\"text-align:justify\\\"></span>\"\n"},
        {"<BR> follows the option, &nbsp; is always lower case",
         "text \"\"\ntool html br\ntool html nbsp\ntool html-upper False\ntool html br\n"
         "tool html nbsp\nprint text\nprint caret\n",
         "\"<BR>&nbsp;<br>&nbsp;\"\n20 0\n"},
        {"a single text replaces the selection",
         "text \"a b\"\nsel 1 1\ntool html nbsp\nprint text\n", "\"a&nbsp;b\"\n"},
    });
}

// Hex digits stay upper case even with html-upper False: 5, 10, 200 gives 05, 0A, C8. A color
// command without numbers plays the cancelled dialog.
TEST(HtmlInsertion, ColourValues) {
    ExpectToolScripts({
        {"pure red", "text \"\"\ntool color 255 0 0\nprint text\n", "\"#FF0000\"\n"},
        {"orange, replacing the selection",
         "text \"color=x\"\nsel 6 1\ntool color 255 128 0\nprint text\n", "\"color=#FF8000\"\n"},
        {"two hex digits per component, blue last",
         "tool html-upper False\ntext \"\"\ntool color 5 10 200\nprint text\n", "\"#050AC8\"\n"},
        {"Cancel inserts nothing", "text \"a\"\ntool color\nprint text\n", "\"a\"\n"},
    });
}

// Works on a real folder because the command checks that the document exists on disk. Only
// index.html is created; the target files are not, so a target need not exist.
class HtmlPath : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; with a shared folder,
        // one TearDown would delete the other's document.
        FRoot = std::filesystem::path(testing::TempDir()) /
                ("kalvet_html_path_" + std::to_string(::getpid()));
        // An ofstream creates no folders: without this step the document would silently not be
        // written, and the saved-document cases would count as untitled.
        std::filesystem::create_directories(FRoot / "www" / "site");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a script looks for it.
        std::ofstream(FRoot / "www" / "site" / "index.html") << "<html>";
    }
    void TearDown() override { std::filesystem::remove_all(FRoot); }
    // The argument must be relative: operator/ drops FRoot when its right side is an absolute
    // path.
    [[nodiscard]] std::string Path(const std::string& relative) const {
        return (FRoot / relative).string();
    }

    std::filesystem::path FRoot;
};

// The second path is the document, and leaving it out means untitled. The walk starts in the
// document's folder, www/site, so www/css needs one "../". In the percent case the script holds
// UTF-8: the three bytes E6 97 A5 are one character without a code page equivalent and are escaped
// singly, while the Polish letters become the single bytes B3, F3 and 9F.
TEST_F(HtmlPath, RelativeToTheSavedDocument) {
    const std::string document = Path("www/site/index.html");
    // The message is printed while the command runs, so it stands before the output of print text;
    // the absolute path is inserted all the same.
    const std::string message = "message: Dokument nie został jeszcze ani razu zapisany. "
                                "Została wstawiona ścieżka bezwzględna.\n";
    ExpectToolScripts({
        {"a file in a subfolder",
         "text \"\"\ntool path \"" + Path("www/site/img/logo.png") + "\" \"" + document +
             "\"\nprint text\n",
         "\"img/logo.png\"\n"},
        {"a file beside the document",
         "text \"\"\ntool path \"" + Path("www/site/about.html") + "\" \"" + document +
             "\"\nprint text\n",
         "\"about.html\"\n"},
        {"a file in a sibling folder",
         "text \"\"\ntool path \"" + Path("www/css/main.css") + "\" \"" + document +
             "\"\nprint text\n",
         "\"../css/main.css\"\n"},
        {"characters the code page lacks are percent-encoded, Polish letters are not",
         "text \"\"\ntool path \"" +
             Path("www/site/\xE6\x97\xA5/\xC5\x82\xC3\xB3"
                  "d\xC5\xBA.png") +
             "\" \"" + document + "\"\nprint text\n",
         "\"%E6%97%A5/\\xB3\\xF3d\\x9F.png\"\n"},
        {"untitled: the absolute path and the message",
         "text \"\"\ntool path \"" + Path("www/a.png") + "\"\nprint text\n",
         message + "\"" + Path("www/a.png") + "\"\n"},
        {"a document name that names no file counts as untitled",
         "text \"\"\ntool path \"" + Path("www/a.png") + "\" \"" + Path("www/gone.html") +
             "\"\nprint text\n",
         message + "\"" + Path("www/a.png") + "\"\n"},
        {"Cancel inserts nothing and says nothing", "text \"\"\ntool path\nprint text\n", "\"\"\n"},
    });
}

} // namespace
