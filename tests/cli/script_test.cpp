// kalvet-tool script: the script language (strings, comments, errors with line numbers) and
// acceptance of the editor model through scripts run by the tool.
#include "script_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One script and the exact standard output expected from it. The name only labels a failure, and
// out must hold the line break that ends each printed line.
struct ScriptCase {
    const char* name;
    std::string script;
    std::string out;
};

// Only for scripts that must succeed: exit code 0 and an empty error stream are required along
// with the output. The checks are EXPECT, so a failing case does not stop the cases after it.
// Scripts that must fail are checked by the loops of the error tests instead.
void ExpectScripts(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

// In the raw literals the backslashes belong to the script, so the tool has to decode them; the
// separate "\n" literal adds the real line break that print writes. The byte given as \xe9 comes
// back as \xE9, which shows that print writes hex digits in upper case. The second script ends
// without a line break and its last command must still run, and TEXT and PRINT show that commands
// are matched without regard to case.
TEST(ScriptParsing, ReadsStringsCommentsAndBlankLines) {
    ExpectScripts({
        {"escapes round trip through print",
         R"(# a comment line

   text "a\tb\\c\"d\x01\xe9\x7F\r\n"   # trailing comment
print text
)",
         R"("a\tb\\c\"d\x01\xE9\x7F\r\n")"
         "\n"},
        {"a hash inside a string, bare words, case of names",
         "text \"semi#colon\" # comment\nprint text\nTEXT bare\nPRINT Text\nprint lines",
         "\"semi#colon\"\n\"bare\"\n1\n"},
        {"CR LF script lines", "text \"x\"\r\nprint text\r\n", "\"x\"\n"},
    });
}

TEST(ScriptErrors, StopAtTheFirstBadLineWithItsNumber) {
    // There is no name here because the script itself serves as the trace label.
    struct Case {
        std::string script;
        std::string out;
        std::string err;
    };
    // The cases go from reading words (strings, escapes, blanks) to converting values and then to
    // the form of each command. 99999999999 does not fit in 32 bits and must be refused, not
    // wrapped. An option name needs its sign: soGroupUndo alone is unknown, while other tests use
    // -soGroupUndo. "A B" in quotes already counts as two keys, so a further C is one too many.
    const Case cases[] = {
        {"text \"x\"\nprint lines\nfrob 1\nprint lines\n", "1\n",
         "error: line 3: unknown command \"frob\"\n"},
        {"caret 1 x\n", "", "error: line 1: bad number \"x\"\n"},
        {"caret 1 99999999999\n", "", "error: line 1: bad number \"99999999999\"\n"},
        {"# comment\ntext \"abc\n", "", "error: line 2: unterminated string\n"},
        {R"(text "a\q")", "",
         R"(error: line 1: bad escape "\q")"
         "\n"},
        {R"(text "a\x4")", "",
         R"(error: line 1: bad escape "\x4")"
         "\n"},
        {"text \"ab\"cd\n", "", "error: line 1: blank expected after string\n"},
        {"options +soNothing\n", "",
         "error: line 1: unknown member \"+soNothing\" of TSyntaxMemoOption\n"},
        {"options soGroupUndo\n", "",
         "error: line 1: unknown member \"soGroupUndo\" of TSyntaxMemoOption\n"},
        {"options 1073741824\n", "", "error: line 1: Invalid value of TSyntaxMemoOptions\n"},
        {"set NoSuch 1\n", "", "error: line 1: unknown property \"NoSuch\"\n"},
        {"set TabList.Nope 1\n", "", "error: line 1: unknown property \"TabList.Nope\"\n"},
        {"set TabMode tmNothing\n", "",
         "error: line 1: unknown member \"tmNothing\" of TTabMode\n"},
        {"set ReadOnly maybe\n", "", "error: line 1: bad Boolean \"maybe\"\n"},
        {"set UndoLimit x\n", "", "error: line 1: bad number \"x\"\n"},
        {"set TabList.AsString \"4 4\"\n", "", "error: line 1: Duplicate tab position\n"},
        {"lexer NoSuchLexer\n", "", "error: line 1: unknown lexer \"NoSuchLexer\"\n"},
        {"caret 1\n", "", "error: line 1: usage: caret X Y\n"},
        {"undo 1\n", "", "error: line 1: usage: undo\n"},
        {"key A B C\n", "", "error: line 1: usage: key KEY [KEY2]\n"},
        {"key Hyper+K\n", "", "error: line 1: unknown key \"Hyper+K\"\n"},
        {"key \"A B\" C\n", "", "error: line 1: usage: key KEY [KEY2]\n"},
        {"print nothing\n", "", "error: line 1: unknown print item \"nothing\"\n"},
        {"print caret 1\n", "", "error: line 1: usage: print caret\n"},
        {"cmd 341 \"ab\"\n", "", "error: line 1: command 341 takes one character\n"},
        {"cmd 17 \"1;2\"\n", "", "error: line 1: bad point \"1;2\"\n"},
        {"cmd 304 \"x\"\n", "", "error: line 1: command 304 takes no argument\n"},
        {"mode msDiagonal\n", "", "error: line 1: unknown selection mode \"msDiagonal\"\n"},
        {"bookmark flip 1\n", "", "error: line 1: usage: bookmark toggle|goto N\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ToolResult r = RunScript(c.script);
        // Script errors share exit code 2, whatever their kind; the cases are told apart only by
        // the text on the error stream.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(ScriptErrors, FileErrorsOfTheModelAndOfTheScriptItself) {
    const TempFile missing;
    // The path must name no file, so that opening it is sure to fail.
    std::remove(missing.Path().c_str());

    const ToolResult open =
        RunScript("text \"a\"\nprint text\nopen \"" + missing.Path() + "\"\nprint text\n");
    EXPECT_EQ(open.exitCode, 2);
    EXPECT_EQ(open.out, "\"a\"\n");
    // rfind with position 0 tests only the start of the string, so this means "begins with". The
    // wording after the prefix is left open.
    EXPECT_EQ(open.err.rfind("error: line 3: ", 0), 0u) << open.err;
    // The bare prefix with its line break is 16 characters long, so anything longer proves that
    // some reason follows it.
    EXPECT_GT(open.err.size(), std::string("error: line 3: \n").size());

    // Here the script file itself cannot be read, so no command runs, nothing is printed, and the
    // check asks for no line number in the message.
    const ToolResult script = RunTool({"script", missing.Path()});
    EXPECT_EQ(script.exitCode, 2);
    EXPECT_EQ(script.out, "");
    EXPECT_EQ(script.err.rfind("error: ", 0), 0u) << script.err;

    const ToolResult usage = RunTool({"script"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err, "error: usage: kalvet-tool script FILE\n");
}

// Undo and redo group their records under separate options. With the defaults one undo takes back
// all of "abc", but one redo brings back only "a"; soGroupRedo makes redo restore the whole run,
// and without soGroupUndo each undo removes a single character. The caret is printed as column and
// row, both from 0, and must return with the text.
TEST(ScriptModel, TypingAndUndoGroups) {
    // In the deletion case the caret stands at column 5 of "abcdefg": three Backspaces remove e, d
    // and c, Del removes f, and "abg" is left with the caret at 2. Typing X opens a new step, so
    // the first undo removes only X and the second restores all four letters. With UndoLimit 3
    // only the records of c, d and e survive, so undo stops at "ab", and the text stays modified
    // because its original state can no longer be reached.
    ExpectScripts({
        {"a typed run is one undo step; redo without soGroupRedo restores one character",
         R"(type "abc"
print text
print caret
undo
print text
print caret
print modified
print canredo
redo
print text
print caret
)",
         "\"abc\"\n3 0\n\"\"\n0 0\nFalse\nTrue\n\"a\"\n1 0\n"},
        {"soGroupRedo restores the whole group",
         "options +soGroupRedo\ntype \"abc\"\nundo\nredo\n"
         "print text\nprint caret\nprint canredo\n",
         "\"abc\"\n3 0\nFalse\n"},
        {"without soGroupUndo one character per step",
         "options -soGroupUndo\ntype \"abc\"\nundo\nprint text\nprint caret\nundo\nprint text\n",
         "\"ab\"\n2 0\n\"a\"\n"},
        {"options as a number", "options 0\ntype \"abc\"\nundo\nprint text\n", "\"ab\"\n"},
        {"three Backspaces and a Delete form one step; typing starts a new one",
         R"(text "abcdefg"
caret 5 0
key Backspace
key Backspace
key Backspace
key Del
print text
print caret
type "X"
print text
undo
print text
undo
print text
print caret
)",
         "\"abg\"\n2 0\n\"abXg\"\n\"abg\"\n\"abcdefg\"\n5 0\n"},
        {"Delete before a CR LF joins the lines in one record",
         "text \"ab\\r\\ncd\"\ncaret 2 0\nkey Del\nprint text\nundo\nprint text\nprint caret\n",
         "\"abcd\"\n\"ab\\r\\ncd\"\n2 0\n"},
        {"Backspace at column 0 joins; in free space it only moves the caret",
         "text \"ab\\r\\ncd\"\ncaret 0 1\nkey Backspace\nprint text\nprint caret\n"
         "caret 6 0\nkey Backspace\nprint caret\nprint text\n",
         "\"abcd\"\n2 0\n5 0\n\"abcd\"\n"},
        {"records lost to UndoLimit keep the text modified",
         "set UndoLimit 3\ntype \"abcde\"\nundo\nprint text\nprint canundo\nprint modified\n",
         "\"ab\"\nFalse\nTrue\n"},
        {"Modified False ends the history",
         "type \"ab\"\nset Modified False\nprint modified\nprint canundo\nundo\nprint text\n",
         "False\nFalse\n\"ab\"\n"},
    });
}

// A key types its character only when no command takes it. After Ctrl+O the letter L completes a
// command, so it selects msLine and does not appear in the text. The half-finished chord must
// outlive the script line, since the second key may come from the next key command. The last case
// also shows that the text command leaves the caret at the start: X replaces the a.
TEST(ScriptModel, KeysTypeTheirCharactersUnlessTheyRunACommand) {
    ExpectScripts({
        {"US layout characters and a two-key command",
         "key Shift+A\nkey b\nkey Shift+1\nkey Space\nkey Shift+'\nkey /\nkey Shift+/\n"
         "key Ctrl+O L\nprint text\nprint mode\n",
         "\"Ab! \\\"/?\"\nmsLine\n"},
        {"a chord split over two lines", "key Ctrl+O\nkey C\nprint mode\nprint text\n",
         "msColumn\n\"\"\n"},
        {"both keys in one word", "key \"ctrl+o  c\"\nprint mode\n", "msColumn\n"},
        {"Insert toggles overwrite typing", "text \"abc\"\nkey Ins\ntype \"X\"\nprint text\n",
         "\"Xbc\"\n"},
    });
}

// Free space is the area right of a line's end, where the caret may stand without any blanks being
// stored. Blanks are added only once a character is typed there: x at column 5 of "ab" needs three
// of them.
TEST(ScriptModel, NewLineTabAndOverwrite) {
    // With stops 3 and 6, Tab at column 1 inserts two blanks and the next Tab three. Smart Tab
    // takes its stops from the line above, where foo starts at column 4 and bar at 8. In the last
    // case sel moves the caret to the end of the selection, offset 2, and Q goes in before c
    // although ReplaceMode is on, because a selection exists and soOverwriteBlocks is off.
    ExpectScripts({
        {"Enter in free space adds no blanks; a letter there pads the line",
         R"(text "ab"
caret 5 0
key Enter
print text
print caret
undo
caret 5 0
type "x"
print text
)",
         "\"ab\\r\\n\"\n0 1\n\"ab   x\"\n"},
        {"Enter repeats the indentation of the line above",
         "text \"  ab\"\ncaret 4 0\nkey Enter\nprint text\nprint caret\n",
         "\"  ab\\r\\n  \"\n2 1\n"},
        {"Enter without soAutoIndentMode",
         "options -soAutoIndentMode\ntext \"  ab\"\ncaret 4 0\nkey Enter\nprint text\n"
         "print caret\n",
         "\"  ab\\r\\n\"\n0 1\n"},
        {"Tab with tmSpaces at the line end only moves the caret",
         "text \"ab\"\ncaret 2 0\nkey Tab\nprint caret\nprint text\ntype \"x\"\nprint text\n",
         "4 0\n\"ab\"\n\"ab  x\"\n"},
        {"Tab inside the text inserts blanks up to the next stop of TabList",
         "set TabList.AsString \"3 6\"\ntext \"abcd\"\ncaret 1 0\nkey Tab\nprint text\n"
         "print caret\nkey Tab\nprint text\nprint caret\n",
         "\"a  bcd\"\n3 0\n\"a     bcd\"\n6 0\n"},
        {"tmTabChar", "set TabMode tmTabChar\ntext \"ab\"\ncaret 1 0\nkey Tab\nprint text\n",
         "\"a\\tb\"\n"},
        {"tmSmartTab goes to the word starts of the line above",
         "set TabMode tmSmartTab\ntext \"    foo bar\\r\\nx\"\ncaret 0 1\nkey Tab\nprint text\n"
         "print caret\nkey Tab\nprint text\nprint caret\n",
         "\"    foo bar\\r\\n    x\"\n4 1\n\"    foo bar\\r\\n        x\"\n8 1\n"},
        {"overwrite replaces inside the line and inserts at its end; a selection is replaced",
         R"(text "abc"
set ReplaceMode True
caret 1 0
type "X"
print text
print caret
caret 3 0
type "YZ"
print text
sel 0 2
type "Q"
print text
)",
         "\"aXc\"\n2 0\n\"aXcYZ\"\n\"QcYZ\"\n"},
        {"without soOverwriteBlocks typing beside a selection inserts",
         "options -soOverwriteBlocks\ntext \"abcd\"\nset ReplaceMode True\ncaret 4 0\nsel 0 2\n"
         "type \"Q\"\n"
         "print text\n",
         "\"abQcd\"\n"},
    });
}

TEST(ScriptModel, Selections) {
    // The caret goes from column 1, row 0 to column 4, row 2, and print block gives left, top,
    // right and bottom. The right edge is exclusive, so columns 1 to 3 give "bcd", and the short
    // line adds just its "b". The greedy option moves that edge one column further, to 5.
    const std::string column = R"(text "abcdef\r\nab\r\nabcdefgh"
caret 1 0
key Shift+Alt+Down
key Shift+Alt+Down
key Shift+Alt+Right
key Shift+Alt+Right
key Shift+Alt+Right
print mode
print block
print seltext
)";
    // Each line takes 4 characters with its CR LF, so row 1 starts at offset 4. print sel gives
    // start and length: moving from row 1 to row 3 selects 8 characters, or 12 when the greedy
    // option also takes the caret's line.
    const std::string lines = R"(text "l0\r\nl1\r\nl2\r\nl3\r\n"
caret 0 1
mode msLine
print sel
key Shift+Down
key Shift+Down
print caret
print sel
print seltext
)";
    // The plain Right at the end is what tells the two runs apart: it either collapses the
    // selection to an empty one at offset 3 or extends it to 0 3.
    const std::string stream = R"(text "abc"
key Shift+Right
key Shift+Right
print sel
print mode
key Right
print sel
print mode
print caret
)";
    // Each stored script runs twice, the second time with an options line put in front, so that
    // any difference in output comes from that option alone.
    ExpectScripts({
        {"column selection over lines of different lengths", column,
         "msColumn\n1 0 4 2\n\"bcd\\r\\nb\\r\\nbcd\\r\\n\"\n"},
        {"greedy column selection", "options +soGreedySelect\n" + column,
         "msColumn\n1 0 5 2\n\"bcde\\r\\nb\\r\\nbcde\\r\\n\"\n"},
        {"line selection stops before the caret line", lines,
         "4 0\n0 3\n4 8\n\"l1\\r\\nl2\\r\\n\"\n"},
        {"greedy line selection takes the caret line", "options +soGreedySelect\n" + lines,
         "4 4\n0 3\n4 12\n\"l1\\r\\nl2\\r\\nl3\\r\\n\"\n"},
        {"Shift+Right selects; Right drops the selection", stream,
         "0 2\nmsNormal\n3 0\nmsNone\n3 0\n"},
        {"soKeepSelMode goes on extending", "options +soKeepSelMode\n" + stream,
         "0 2\nmsNormal\n0 3\nmsNormal\n3 0\n"},
    });
}

// The number after the clipboard text is the block type: 2 for a column block, 3 for a stream, and
// 0 for text that carries no type. A column block goes in line by line at the same column, and
// missing lines are made and padded: pasting ab, cd, ef at column 1 of "12" gives "1ab2", " cd"
// and " ef". In the last case the tab becomes two blanks, which puts b in column 4.
TEST(ScriptModel, ClipboardBlocks) {
    ExpectScripts({
        {"a copied column block pastes as a rectangle",
         R"(text "abcd\r\nefgh\r\n"
caret 1 0
key Shift+Alt+Down
key Shift+Alt+Right
key Shift+Alt+Right
print seltext
key Ctrl+C
print clipboard
caret 4 0
mode msNone
key Ctrl+V
print text
print caret
)",
         "\"bc\\r\\nfg\\r\\n\"\n\"bc\\r\\nfg\\r\\n\" 2\n\"abcdbc\\r\\nefghfg\\r\\n\"\n4 1\n"},
        {"stream copy has block type 3; cut deletes",
         "text \"hello\"\nprint enabled 301\nsel 1 3\nprint enabled 301\ncmd 301\n"
         "print clipboard\ncmd 302\nprint text\nprint caret\n",
         "False\nTrue\n\"ell\" 3\n\"ho\"\n1 0\n"},
        {"column paste beyond the last line of a text without a final break",
         "text \"12\"\nclipboard \"ab\\r\\ncd\\r\\nef\" 2\ncaret 1 0\ncmd 303\nprint text\n"
         "print caret\n",
         "\"1ab2\\r\\n cd\\r\\n ef\"\n1 2\n"},
        {"text of another program pastes as a stream with tabs expanded",
         "text \"12\"\nclipboard \"a\\tb\"\nprint clipboard\ncaret 1 0\ncmd 303\nprint text\n",
         "\"a\\tb\" 0\n\"1a  b2\"\n"},
    });
}

// Bookmarks print as number:offset. Lines start at offsets 0, 5 and 10, so column 1 of row 1 is 6
// and column 2 of row 2 is 12. Inserting two characters at 6 leaves bookmark 3 there and moves
// bookmark 5 to 14. Toggling at the bookmark's own place clears it, while toggling elsewhere moves
// it, as 5 goes from 14 to 1. Going to the unset 7 leaves the caret alone. Bookmark 3, cleared and
// set again, prints after 5, so the list is not sorted by number.
TEST(ScriptModel, Bookmarks) {
    ExpectScripts({
        {"toggle, goto, follow the text, keys",
         R"(text "one\r\ntwo\r\nthree"
caret 1 1
bookmark toggle 3
caret 2 2
bookmark toggle 5
print bookmarks
print enabled 404
print enabled 405
caret 0 0
bookmark goto 3
print caret
bookmark goto 7
print caret
insert "XY"
print bookmarks
bookmark toggle 3
print bookmarks
caret 0 0
key Ctrl+Shift+3
caret 1 0
bookmark toggle 5
print bookmarks
caret 4 2
key Ctrl+3
print caret
print text
)",
         "3:6 5:12\nTrue\nFalse\n1 1\n1 1\n3:6 5:14\n5:14\n5:1 3:0\n0 0\n"
         "\"one\\r\\ntXYwo\\r\\nthree\"\n"},
    });
}

TEST(ScriptModel, SaveAndOpen) {
    const TempFile file;
    // The path is passed to the script as a quoted string, so blanks in it do not split it into
    // words.
    const std::string path = "\"" + file.Path() + "\"";
    // Saving with the default options clears both the modified state and the undo history. The
    // text is then replaced by "other" so that the later print proves the content really came from
    // the file.
    const ToolResult r = RunScript("text \"alpha  \\r\\nbeta\"\ntype \"!\"\nprint modified\nsave " +
                                   path + "\nprint modified\nprint canundo\ntext \"other\"\nopen " +
                                   path + "\nprint text\nprint caret\nprint modified\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "True\nFalse\nFalse\n\"!alpha\\r\\nbeta\"\n0 0\nFalse\n");
    // The two blanks after alpha are dropped on saving, and no line break is added after the last
    // line.
    EXPECT_EQ(file.Read(), "!alpha\r\nbeta");

    // The same edit with both options on: the blanks reach the file and undo stays possible after
    // the save. The text then still counts as modified, unlike in the first run.
    const ToolResult keep = RunScript(
        "options +soKeepTrailingBlanks +soUndoAfterSave\ntext \"alpha  \\r\\nbeta\"\ntype \"!\"\n"
        "save " +
        path + "\nprint modified\nprint canundo\n");
    EXPECT_EQ(keep.exitCode, 0) << keep.err;
    EXPECT_EQ(keep.out, "True\nTrue\n");
    EXPECT_EQ(file.Read(), "!alpha  \r\nbeta");
}

TEST(ScriptModel, PublishedSettings) {
    // Ten lines numbered 0 to 9 without a final break, so row 9 is the last one that PgDn can
    // reach.
    const std::string tenLines =
        "text \"0\\r\\n1\\r\\n2\\r\\n3\\r\\n4\\r\\n5\\r\\n6\\r\\n7\\r\\n8\\r\\n9\"\n";
    // For the searches in "xAB yab", ignoring case finds AB and leaves the caret behind it at 3;
    // matching case skips to the last ab, which ends at 7; searching back from 7 leaves the caret
    // at the start of that match, 5. The keys feed the search and must not change the text. A
    // window of 4 lines makes PgDn move 3 rows, so one line stays in view.
    ExpectScripts({
        {"ReadOnly refuses edits",
         "text \"ab\"\nset ReadOnly True\ntype \"x\"\nkey Enter\ncmd 342 \"s\"\nprint text\n"
         "print enabled 341 \"x\"\nset readonly false\nprint enabled 341 \"x\"\n",
         "\"ab\"\nFalse\nTrue\n"},
        {"BlockIndent", "text \"a\\r\\nb\"\nsel 0 4\nset BlockIndent 4\nkey Ctrl+Tab\nprint text\n",
         "\"    a\\r\\n    b\"\n"},
        {"incremental search ignores case by default",
         "text \"xAB yab\"\ncmd 550\nkey a\nkey b\nprint caret\nprint text\n",
         "3 0\n\"xAB yab\"\n"},
        {"IncSearchIgnoreCase False",
         "set IncSearchIgnoreCase False\ntext \"xAB yab\"\ncmd 550\nkey a\nkey b\nprint caret\n",
         "7 0\n"},
        {"IncSearchBack True",
         "set IncSearchBack True\ntext \"xAB yab\"\ncaret 7 0\ncmd 550\nkey a\nkey b\n"
         "print caret\n",
         "5 0\n"},
        {"page down by the default window", tenLines + "key PgDn\nprint caret\n", "0 9\n"},
        {"page down by the window set with view", tenLines + "view 80 4\nkey PgDn\nprint caret\n",
         "0 3\n"},
    });
}

// The jump follows straight after the lexer command with no wait in the script, so the tool itself
// must finish the analysis first. With Pascal the caret goes from begin on row 0 to end on row 2;
// after "lexer -" there are no ranges and it stays where it is.
TEST(ScriptModel, LexerAnalysisIsCompleteBeforeEachCommand) {
    ExpectScripts({
        {"bracket jump needs the ranges of the analysis",
         R"(text "begin\r\n  x := 1;\r\nend;\r\n"
lexer Pascal
cmd 433
print caret
lexer -
caret 0 0
cmd 433
print caret
)",
         "0 2\n0 0\n"},
    });
}

// The editor settings saved to an INI file, loaded back, spread to a second editor, and
// single properties read and set through their stored texts.
TEST(ScriptProps, SaveLoadApplyAndStoredTexts) {
    const TempFile ini;
    // Two of the scripts below start with these lines, so the INI file gets the same values
    // whichever ran last. The brackets and the blank in the style set are accepted on input but
    // are not part of the stored text.
    const std::string save = "setprop Font.Style \"[fsBold, fsItalic]\"\n"
                             "set TabMode tmSmartTab\n"
                             "setprop TabList.AsString \"4 8\"\n"
                             "setprop Gutter.Width \"44\"\n"
                             "props save " +
                             ini.Path() + "\n";
    // An empty set prints as an empty line, which explains the bare line breaks in the first
    // expected output. The second script changes the width and the tab mode after saving, so 44
    // and tmSmartTab can only come from the file. In the third, editor2 starts with its own
    // defaults and takes the settings over only at props apply.
    ExpectScripts({
        {"stored texts",
         "print prop Font.Style\nsetprop Font.Style \"fsBold,fsItalic\"\nprint prop Font.Style\n"
         "options 0\nprint prop Options\nsetprop Options \"soGroupUndo,soDragText\"\n"
         "print prop Options\nprint prop LineNumbers.Font.Name\nprint prop Color\n",
         "\nfsBold,fsItalic\n\nsoGroupUndo,soDragText\nCourier New\n-16777211\n"},
        {"save, change, load",
         save + "setprop Gutter.Width \"10\"\nset TabMode tmTabChar\nprops load " + ini.Path() +
             "\nprint prop Gutter.Width\nprint prop TabMode\nprint prop Font.Style\n",
         "44\ntmSmartTab\nfsBold,fsItalic\n"},
        {"apply to a second editor",
         save + "editor2\nprint2 prop TabMode\nprops apply\nprint2 prop TabMode\n"
                "print2 prop TabList.AsString\nprint2 prop Font.Style\nprint2 prop Gutter.Width\n",
         "tmSpaces\ntmSmartTab\n4 8\nfsBold,fsItalic\n44\n"},
    });
    // This must come after the scripts, as they are what writes the file.
    const std::string stored = ini.Read();
    EXPECT_NE(stored.find("[Software\\Tobel Morvane\\KalvetPro]"), std::string::npos);
    EXPECT_NE(stored.find("Font.Style=fsBold,fsItalic"), std::string::npos);
    // No script sets this property, so finding it shows that untouched values are written too,
    // down to nested objects.
    EXPECT_NE(stored.find("LineNumbers.Font.Pitch=fpDefault"), std::string::npos);

    // An empty stored set and an unconvertible number leave those values alone only.
    ini.Write("[Software\\Tobel Morvane\\KalvetPro]\r\nOptions=\r\nUndoLimit=abc\r\n"
              "BlockIndent=7\r\n");
    // BlockIndent stands after the two damaged entries and still arrives as 7, so loading does not
    // stop at a bad value. UndoLimit and Options print the values they had without the file.
    ExpectScripts({{"damaged values",
                    "props load " + ini.Path() +
                        "\nprint prop UndoLimit\nprint prop BlockIndent\nprint prop Options\n",
                    "1000\n7\nsoOverwriteBlocks,soEnableBlockSel,soHideSelection,soHideDynamic,"
                    "soAutoIndentMode,soBackUnindent,soGroupUndo,soDragText,soScrollLastLine\n"}});
}

TEST(ScriptProps, Errors) {
    // An empty message means that only the prefix with the line number is checked, for an error
    // whose wording is not fixed here.
    struct Case {
        std::string script;
        std::string message;
    } cases[] = {
        {"print prop Nothing\n", "error: line 1: no published property \"Nothing\"\n"},
        {"print prop Font\n", "error: line 1: \"Font\" is an object; name one of its properties\n"},
        {"setprop UndoLimit \"abc\"\n",
         "error: line 1: \"abc\" is not a valid value of UndoLimit\n"},
        {"props apply\n", "error: line 1: no second editor (make it with editor2)\n"},
        {"print2 caret\n", "error: line 1: no second editor (make it with editor2)\n"},
        {"props save /dev/null/x.ini\n", ""}, // a folder that cannot exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ToolResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 2);
        if (!c.message.empty())
            EXPECT_EQ(r.err, c.message);
        else
            EXPECT_NE(r.err.find("error: line 1: "), std::string::npos);
    }
}

} // namespace
