// The Polish re-encodings through kalvet-tool scripts: the three tables, one undo step that
// restores the bytes exactly, caret, selection and bookmarks kept, the modified flag.
#include "script_support.h"

namespace {

// "Zażółć gęślą jaźń" in Windows-1250, one word a line, and its ISO-8859-2 form.
const std::string kWindowsText = R"(text "Za\xBF\xF3\xB3\xE6\r\ng\xEA\x9Cl\xB9\r\nja\x9F\xF1 abc")";
// In these raw strings \xB6 is four characters that the script decodes, and print text writes
// bytes back in the same notation. Against the Windows form three codes differ: 9C becomes B6, B9
// becomes B1, 9F becomes BC.
const std::string kIsoPrinted = R"("Za\xBF\xF3\xB3\xE6\r\ng\xEA\xB6l\xB1\r\nja\xBC\xF1 abc")";
const std::string kWindowsPrinted = R"("Za\xBF\xF3\xB3\xE6\r\ng\xEA\x9Cl\xB9\r\nja\x9F\xF1 abc")";

// The tables go by byte value alone and know nothing of the text's real encoding. That is why
// cp1250 turns B1 into B9 even in "1\xB12", and why ascii, which expects Windows codes, changes
// only EA in the ISO row.
TEST(PolishEncoding, ConvertsBothWaysAndToAsciiWithOneUndoStep) {
    // In the first script canundo is False after a single undo, which proves the whole conversion
    // was one step.
    ExpectToolScripts({
        {"to ISO-8859-2 only s, a and z with ogonek/acute differ; undo restores",
         kWindowsText + "\ntool iso\nprint text\nprint modified\nundo\nprint text\nprint canundo\n",
         kIsoPrinted + "\nTrue\n" + kWindowsPrinted + "\nFalse\n"},
        {"back to Windows-1250 restores the bytes; undo gives the ISO text again",
         kWindowsText + "\ntool iso\ntool cp1250\nprint text\nundo\nprint text\n",
         kWindowsPrinted + "\n" + kIsoPrinted + "\n"},
        {"without Polish letters; redo after undo converts again",
         kWindowsText + "\ntool ascii\nprint text\nundo\nprint text\nredo\nprint text\n",
         "\"Zazolc\\r\\ngesla\\r\\njazn abc\"\n" + kWindowsPrinted +
             "\n\"Zazolc\\r\\ngesla\\r\\njazn abc\"\n"},
        {"all eighteen letters lose their diacritics",
         R"(text "\xCA\xEA\xD3\xF3\xB9\xA5\x9C\x8C\xA3\xB3\x9F\x8F\xBF\xAF\xC6\xE6\xD1\xF1")"
         "\ntool ascii\nprint text\n",
         "\"EeOoaAsSLlzZzZCcNn\"\n"},
        {"ISO text without diacritics keeps the ISO codes of the six letters",
         R"(text "\xB1\xA1\xB6\xA6\xBC\xAC\xEA")"
         "\ntool ascii\nprint text\n",
         R"("\xB1\xA1\xB6\xA6\xBC\xACe")"
         "\n"},
        {"plus-minus and caron of a Windows-1250 text become a with ogonek",
         R"(text "1\xB12 \xA1")"
         "\ntool cp1250\nprint text\n",
         R"("1\xB92 \xA5")"
         "\n"},
        {"a text without table bytes is unchanged but modified, with nothing to undo",
         "text \"abc\"\ntool iso\nprint text\nprint modified\nprint canundo\n",
         "\"abc\"\nTrue\nFalse\n"},
    });
}

TEST(PolishEncoding, KeepsCaretSelectionAndBookmarks) {
    ExpectToolScripts({
        {"caret at column 5 of line 3 and a bookmark right after a converted letter",
         kWindowsText + "\ncaret 3 1\nbookmark toggle 4\ncaret 5 2\ntool iso\nprint caret\n"
                        "print bookmarks\n",
         "5 2\n4:11\n"},
        {"a Shift selection after the command starts at the caret",
         "text \"x\\xB9\\xB9y\"\ncaret 3 0\ntool iso\nkey Shift+Right\nprint sel\n", "3 1\n"},
        {"a selection over converted letters",
         kWindowsText + "\nsel 9 6\ntool ascii\nprint sel\nprint seltext\n",
         "9 6\n\"esla\\r\\n\"\n"},
    });
}

// With one undo item per letter, a limit of 3 could not bring back forty of them, and without
// soGroupUndo two letters would need two undos. In the last script the first undo must take back
// the conversion only and leave the typed letter.
TEST(PolishEncoding, UndoesExactlyWithinTheUndoLimitAndAfterEarlierEdits) {
    std::string many;
    // The doubled backslashes leave the escapes to the script, so the same string serves as its
    // input and as the expected print.
    for (int i = 0; i < 40; ++i) many += "\\xB9x\\r\\n";
    ExpectToolScripts({
        {"forty changed letters, undo limit 3",
         "set UndoLimit 3\ntext \"" + many + "\"\ntool iso\nundo\nprint text\n",
         "\"" + many + "\"\n"},
        {"without grouped undo, still one undo step",
         "options -soGroupUndo\ntext \"\\xB9x\\x9C\"\ntool iso\nundo\nprint text\n",
         "\"\\xB9x\\x9C\"\n"},
        {"typing, converting, and undoing both",
         "text \"ab\"\ncaret 2 0\ntype \"\\xB9\"\ntool iso\nundo\nprint text\nundo\nprint text\n",
         "\"ab\\xB9\"\n\"ab\"\n"},
    });
}

} // namespace
