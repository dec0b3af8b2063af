// Line and selection commands through kalvet-tool scripts: case changes, duplicate and delete
// line at the edges, go to line with odd answers, comment.
#include "script_support.h"

namespace {

// The numbers after sel are offset and length, with a break counting as two: "ala\r\nma kota" is
// 12 long. In the two-space case the second space is the character after the first, and the m
// keeps its case. sel 2 2 takes in only AF and D3, so A3 and C6 stay upper case. Without a
// selection no undo item appears either.
TEST(SelectionCase, ChangesTheSelectionOnly) {
    ExpectToolScripts({
        {"first letters up", "text \"ala ma kota\"\nsel 0 11\ntool case first-upper\nprint text\n",
         "\"Ala Ma Kota\"\n"},
        {"after two spaces the word keeps its case",
         "text \"ala  ma\"\nsel 0 7\ntool case first-upper\nprint text\n", "\"Ala  ma\"\n"},
        {"a line break does not separate words",
         "text \"ala\\r\\nma kota\"\nsel 0 12\ntool case first-upper\nprint text\n",
         "\"Ala\\r\\nma Kota\"\n"},
        {"first letters down",
         "text \"ALA MA KOTA\"\nsel 0 11\ntool case first-lower\nprint text\n",
         "\"aLA mA kOTA\"\n"},
        {"Polish letters to upper case",
         "text \"za\\xBF\\xF3\\xB3\\xE6\"\nsel 0 6\ntool case upper\nprint text\n",
         "\"ZA\\xAF\\xD3\\xA3\\xC6\"\n"},
        {"Polish letters to lower case, only the selection",
         "text \"ZA\\xAF\\xD3\\xA3\\xC6\"\nsel 2 2\ntool case lower\nprint text\n",
         "\"ZA\\xBF\\xF3\\xA3\\xC6\"\n"},
        {"nothing without a selection",
         "text \"ala\"\ncaret 1 0\ntool case upper\nprint text\nprint canundo\n",
         "\"ala\"\nFalse\n"},
    });
}

TEST(LineCommands, DuplicateAndDeleteAtTheEdges) {
    ExpectToolScripts({
        {"duplicate line 2 of 3; caret stays; one undo step",
         "text \"a\\r\\nb\\r\\nc\"\ncaret 1 1\ntool dupline\nprint text\nprint caret\n"
         "print lines\nundo\nprint text\n",
         "\"a\\r\\nb\\r\\nb\\r\\nc\"\n1 1\n4\n\"a\\r\\nb\\r\\nc\"\n"},
        {"duplicate the last line without a break",
         "text \"a\\r\\nb\"\ncaret 0 1\ntool dupline\nprint text\n", "\"a\\r\\nb\\r\\nb\"\n"},
        {"delete on the first line does nothing, also in a one-line text",
         "text \"a\\r\\nb\"\ntool delline\nprint text\ntext \"x\"\ntool delline\nprint text\n",
         "\"a\\r\\nb\"\n\"x\"\n"},
        {"delete the second line; undo brings it back",
         "text \"a\\r\\nb\\r\\nc\"\ncaret 0 1\ntool delline\nprint text\nprint caret\nundo\n"
         "print text\n",
         "\"a\\r\\nc\"\n0 1\n\"a\\r\\nb\\r\\nc\"\n"},
        {"delete the last line; the caret moves up onto the text",
         "text \"a\\r\\nb\\r\\nc\"\ncaret 1 2\ntool delline\nprint text\nprint lines\n"
         "print caret\n",
         "\"a\\r\\nb\\r\\n\"\n2\n1 1\n"},
    });
}

TEST(LineCommands, DuplicateInAnEmptyTextReportsTheIndexError) {
    // Runs the script directly because ExpectToolScripts demands exit code 0 and an empty error
    // stream. An empty text has no lines, so even index 0 is out of bounds, and the script stops
    // with code 2 and the number of the failing script line.
    std::ostringstream out, err;
    EXPECT_EQ(kalvet::cli::RunScript("tool dupline\n", out, err), 2);
    EXPECT_EQ(err.str(), "error: line 1: List index out of bounds (0)\n");
}

// Typed numbers count from 1 and print caret from 0, so "5" gives 4. Taking 1 from the smallest
// 32-bit number would overflow in 32 bits. Zero is not clamped like the negative number but
// ignored, and Cancel differs from an empty answer: it goes to the first line.
TEST(GoToLine, ParsesWideAndClamps) {
    // Column 3 lies beyond the end of each of these lines, so the unchanged 3 in the results shows
    // that the caret is not pulled back to the line's end.
    const std::string ten =
        "text \"1\\r\\n2\\r\\n3\\r\\n4\\r\\n5\\r\\n6\\r\\n7\\r\\n8\\r\\n9\\r\\n10\"\n"
        "caret 3 2\n";
    ExpectToolScripts({
        {"5 goes to index 4 in the same column", ten + "tool goto \"5\"\nprint caret\n", "3 4\n"},
        {"0 does nothing", ten + "tool goto \"0\"\nprint caret\n", "3 2\n"},
        {"text does nothing", ten + "tool goto \"abc\"\nprint caret\n", "3 2\n"},
        {"an empty answer does nothing", ten + "tool goto \"\"\nprint caret\n", "3 2\n"},
        {"a number with trailing text does nothing", ten + "tool goto \"5x\"\nprint caret\n",
         "3 2\n"},
        {"Cancel goes to line 1", ten + "tool goto\nprint caret\n", "3 0\n"},
        {"beyond the text lands on the last line", ten + "tool goto \"1000\"\nprint caret\n",
         "3 9\n"},
        {"the smallest 32-bit number", ten + "tool goto \"-2147483648\"\nprint caret\n", "3 0\n"},
        {"the largest 32-bit number", ten + "tool goto \"2147483647\"\nprint caret\n", "3 9\n"},
        {"more digits than any integer has",
         ten + "tool goto \"99999999999999999999999\"\nprint caret\n", "3 9\n"},
        {"blanks and a sign around the number", ten + "tool goto \" +7 \"\nprint caret\n", "3 6\n"},
    });
}

// The selected lines are written back with CR LF, whatever ended them before: "a\rb\nc" comes out
// as three CR LF lines. In the whole-lines case sel 0 6 ends right after the second break, so c
// gets no prefix and the count stays 3. Cancel and an empty prefix both return before any edit,
// which canundo False confirms.
TEST(CommentSelection, PrefixesEveryLine) {
    ExpectToolScripts({
        {"a selection without a final break gains one",
         "text \"a\\r\\nb\"\nsel 0 4\ntool comment \"//\"\nprint text\n",
         "\"//a\\r\\n//b\\r\\n\"\n"},
        {"whole lines keep their number",
         "text \"a\\r\\nb\\r\\nc\"\nsel 0 6\ntool comment \"//\"\nprint text\nprint lines\n",
         "\"//a\\r\\n//b\\r\\nc\"\n3\n"},
        {"CR and LF alone end lines too; a longer prefix",
         "text \"a\\rb\\nc\"\nsel 0 5\ntool comment \"-- \"\nprint text\n",
         "\"-- a\\r\\n-- b\\r\\n-- c\\r\\n\"\n"},
        {"the caret returns to where it was",
         "text \"ab\\r\\ncd\"\nsel 1 4\ntool comment \"#\"\nprint caret\n", "1 1\n"},
        {"Cancel and an empty answer do nothing",
         "text \"a\"\nsel 0 1\ntool comment\ntool comment \"\"\nprint text\nprint canundo\n",
         "\"a\"\nFalse\n"},
        {"one undo step takes the comment back",
         "text \"a\\r\\nb\"\nsel 0 4\ntool comment \"//\"\nundo\nprint text\n", "\"a\\r\\nb\"\n"},
    });
}

} // namespace
