// kalvet-tool script: find, findnext and replace as the main window's dialogs run them, with
// the marks, results and messages they leave.
#include "script_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs small scripts through the tool and compares what they print, which shows how find, findnext
// and replace move the caret, set marks, ask questions and report. Each script runs in a new
// process, so nothing carries over between cases, while commands inside one script build on the
// text, caret and last search left by the lines before. The first five tests expect status 0 and
// an empty error stream, the last one status 2 and an exact message.
struct SearchCase {
    const char* name;
    std::string script;
    std::string out;
};

void ExpectScripts(const std::vector<SearchCase>& cases) {
    for (const SearchCase& c : cases) {
        // The checks below do not stop the loop, so the trace is what ties a failure to its case.
        SCOPED_TRACE(c.name);
        const ToolResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(ScriptSearch, FindOptions) {
    // print found gives the result, the count and any messages, split by tabs; print marks gives
    // pairs of offset and length. In "foo.bar a foo" the whole words are at 0 and 10, hence 0 3
    // and 10 3. Backslashes pass two readers: four in the source are two in the script and one in
    // the expression.
    ExpectScripts({
        {"whole words: not inside a longer word",
         "text \"foobar food xfoo\"\nfind \"foo\" ftWholeWordOnly,ftEntireScope all\n"
         "print found\n",
         "False\t0\tTekst 'foo' nie został odnaleziony.\n"},
        {"whole words: before a full stop and at the very end",
         "text \"foo.bar a foo\"\nfind \"foo\" ftWholeWordOnly,ftEntireScope all\n"
         "print found\nprint marks\nprint caret\n",
         "True\t2\n0 3\t10 3\n3 0\n"},
        {"whole words: an expression's whole match is tested",
         "text \"a12 34 5b\"\nfind \"\\\\d+\" ftRegularExpr,ftWholeWordOnly,ftEntireScope all\n"
         "print marks\n",
         "4 2\n"},
        {"blanks in an expression are ignored unless escaped, also in a set",
         "text \"foobar foo bar\"\n"
         "find \"foo bar\" ftRegularExpr,ftEntireScope all\nprint marks\n"
         "find \"foo\\\\ bar\" ftRegularExpr,ftEntireScope all\nprint marks\n"
         "find \"foo[\\\\ ]bar\" ftRegularExpr,ftEntireScope all\nprint marks\n",
         "0 6\n7 7\n7 7\n"},
        {"Polish letters without case (a and z with diacritics)",
         "text \"\\xA5\\xAF\"\nfind \"\\xB9\\xBF\" ftEntireScope\nprint found\nprint marks\n"
         "find \"\\xB9\\xBF\" ftEntireScope,ftCaseSensitive\nprint found\n",
         "True\t1\n0 2\nFalse\t0\tTekst 'ąż' nie został odnaleziony.\n"},
    });
}

TEST(ScriptSearch, OriginDirectionAndFindNext) {
    // Without ftEntireScope a search starts at the caret. Forward it leaves the caret behind the
    // match, so from 4 in abc abc abc it goes to 7, then 11; backward it leaves it in front, so
    // from 3 in aaa it goes to 2, 1, 0. A failed search does not move it. Backward find all lists
    // its marks in text order, but the caret stays at the match met first, the last in the text.
    ExpectScripts({
        {"a match that begins at the caret is found; find next goes on after it",
         "text \"abc abc abc\"\ncaret 4 0\nfind \"abc\"\nprint caret\nfindnext\nprint caret\n"
         "findnext\nprint found\n",
         "7 0\n11 0\nFalse\t0\tTekst 'abc' nie został odnaleziony.\n"},
        {"from the caret: nothing before the caret is found",
         "text \"abc abc\"\ncaret 1 0\nfind \"abc\"\nprint caret\n", "7 0\n"},
        {"backward find all over a text whose first character matches",
         "text \"aXa\"\nfind \"a\" ftBackward,ftEntireScope all\nprint found\nprint marks\n"
         "print caret\n",
         "True\t2\n0 1\t2 1\n2 0\n"},
        {"backward find next does not find the match at the caret again",
         "text \"aaa\"\ncaret 3 0\nfind \"a\" ftBackward\nprint caret\nfindnext\nprint caret\n"
         "findnext\nprint caret\nfindnext\nprint found\nprint caret\n",
         "2 0\n1 0\n0 0\nFalse\t0\tTekst 'a' nie został odnaleziony.\n0 0\n"},
        {"find next before any search does nothing and says nothing",
         "text \"abc\"\nfindnext\nprint found\n", "False\t0\n"},
        {"find all with an empty text finds nothing silently",
         "text \"abc\"\nfind \"\" all\nprint found\n", "False\t0\n"},
    });
}

TEST(ScriptSearch, ReplaceWithQuestions) {
    // The leading tab separates the question from the field before it. The spelling is the tool's
    // own and must match letter for letter.
    const std::string prompt = "\tReplace this occurence of 'b'?";
    // The count includes occurrences that were left alone: N, Y, A over four letters gives 4 with
    // three questions, as A asks no more. True means that something was replaced, so N twice gives
    // False with 2. Without all, N moves on and the first Y ends the command, turning b a a into b
    // a b.
    ExpectScripts({
        {"forward: No moves on, All replaces the rest without asking",
         "text \"a a a a\"\nreplace \"a\" \"b\" ftPromtOnReplace,ftEntireScope all\n"
         "answers N,Y,A\nprint text\nprint found\n",
         "\"a b b b\"\nTrue\t4" + prompt + prompt + prompt + "\n"},
        {"backward: the same from the end",
         "text \"a a a a\"\nreplace \"a\" \"b\" ftPromtOnReplace,ftEntireScope,ftBackward all\n"
         "answers N Y A\nprint text\nprint found\n",
         "\"b b b a\"\nTrue\t4" + prompt + prompt + prompt + "\n"},
        {"Cancel stops; OK replaces one occurrence only",
         "text \"a a a\"\nreplace \"a\" \"b\" ftPromtOnReplace,ftEntireScope all\nanswers Y,C\n"
         "print text\nreplace \"a\" \"b\" ftPromtOnReplace,ftEntireScope\nanswers N,Y\n"
         "print text\n",
         "\"b a a\"\n\"b a b\"\n"},
        {"No on every occurrence, in both directions",
         "text \"ab\"\nreplace \"\\\\w\" \"b\" ftRegularExpr,ftPromtOnReplace,ftEntireScope all\n"
         "answers N,N\nprint found\n"
         "replace \"\\\\w\" \"b\" ftRegularExpr,ftPromtOnReplace,ftEntireScope,ftBackward all\n"
         "answers N,N\nprint found\nprint text\n",
         "False\t2" + prompt + prompt + "\nFalse\t2" + prompt + prompt + "\n\"ab\"\n"},
    });
}

TEST(ScriptSearch, ReplaceAll) {
    // The search goes on behind the inserted text, so aaa becomes six letters instead of growing
    // for ever. Removing \n from a CR LF pair leaves the CR, and undo must bring the pair back.
    // canundo is False after one undo, so the whole replace is one step and setting the text
    // leaves none.
    ExpectScripts({
        {"'a' by 'aa' ends in both directions, asked or not",
         "text \"aaa\"\nreplace \"a\" \"aa\" ftEntireScope all\nprint text\n"
         "text \"aaa\"\nreplace \"a\" \"aa\" ftEntireScope,ftBackward all\nprint text\n"
         "text \"aaa\"\nreplace \"a\" \"aa\" ftEntireScope,ftPromtOnReplace all\nanswers Y,Y,Y\n"
         "print text\nprint caret\n",
         "\"aaaaaa\"\n\"aaaaaa\"\n\"aaaaaa\"\n6 0\n"},
        {"the template swaps both sides of every assignment",
         "text \"x=1; y=22\"\n"
         "replace \"(\\\\w+)=(\\\\w+)\" \"\\\\2=\\\\1\" "
         "ftRegularExpr,ftReplaceTemplate,ftEntireScope all\n"
         "print text\n",
         "\"1=x; 22=y\"\n"},
        {"without the template the replace text is taken as it is",
         "text \"x=1\"\nreplace \"(\\\\w+)=(\\\\w+)\" \"\\\\2\" ftRegularExpr,ftEntireScope all\n"
         "print text\n",
         "\"\\\\2\"\n"},
        {"one undo step takes a whole replace-all back exactly, CR LF pairs included",
         "text \"a\\r\\nb a\\r\\na\"\nreplace \"a\" \"xy\" ftEntireScope all\nprint text\n"
         "undo\nprint text\nprint canundo\nredo\nprint text\n"
         "text \"a\\r\\nb\"\nreplace \"\\\\n\" \"\" ftRegularExpr,ftEntireScope all\nprint text\n"
         "undo\nprint text\n",
         "\"xy\\r\\nb xy\\r\\nxy\"\n\"a\\r\\nb a\\r\\na\"\nFalse\n\"xy\\r\\nb xy\\r\\nxy\"\n"
         "\"a\\rb\"\n\"a\\r\\nb\"\n"},
        {"replacing by nothing removes every occurrence",
         "text \"aaa\"\nreplace \"a\" \"\" ftEntireScope all\nprint text\n", "\"\"\n"},
    });
}

// The faults of the described behaviour that the engine mends.
TEST(ScriptSearch, MendedFaults) {
    // x* matches the empty text before a, b and c, and the search has to move on a character after
    // each; no dash follows c. With sel 0 6 the selection ends inside bar, so b\w* takes only ba
    // and the r stays. In abab with sel 0 2, ba would cross the end and is not found. The question
    // quotes the replace text, not the search text.
    ExpectScripts({
        {"an expression matching the empty text: replace all ends, asked or not",
         "text \"abc\"\nreplace \"x*\" \"-\" ftRegularExpr,ftEntireScope all\nprint text\n"
         "text \"abc\"\nreplace \"x*\" \"-\" ftRegularExpr,ftEntireScope,ftPromtOnReplace all\n"
         "answers A\nprint text\n",
         "\"-a-b-c\"\n\"-a-b-c\"\n"},
        {"an expression's match stays inside the selected text",
         "text \"foo bar baz\"\nsel 0 6\n"
         "replace \"b\\\\w*\" \"X\" ftRegularExpr,ftSelectedText,ftEntireScope all\nprint text\n",
         "\"foo Xr baz\"\n"},
        {"a plain match stays inside the selected text",
         "text \"abab\"\nsel 0 2\nreplace \"ba\" \"X\" ftSelectedText,ftEntireScope all\n"
         "print text\nprint found\n",
         "\"abab\"\nFalse\t0\tTekst 'ba' nie został odnaleziony.\n"},
        {"an empty selection has nothing to search",
         "text \"abab\"\nsel 0 0\nreplace \"a\" \"X\" ftSelectedText,ftEntireScope all\n"
         "print text\n",
         "\"abab\"\n"},
        {"a '%' in the search and replace texts is shown as typed",
         "text \"100%\"\nfind \"%d%s\" ftEntireScope\nprint found\n"
         "replace \"0\" \"%s%n\" ftPromtOnReplace,ftEntireScope\nanswers C\nprint found\n",
         "False\t0\tTekst '%d%s' nie został odnaleziony.\n"
         "False\t1\tReplace this occurence of '%s%n'?\n"},
    });
}

TEST(ScriptSearch, Errors) {
    struct Case {
        std::string script;
        std::string err;
    };
    // Answers belong to the replace before them, so too few or too many are reported on the
    // answers line. With all, two letters need two answers; without it, the first Y ends the
    // replace and the second is left over. An empty search text is an error here, though find with
    // all passes over it silently.
    const Case cases[] = {
        {"text \"a\"\nfind \"\"\n", "error: line 2: The search string can not be blanck.\n"},
        {"find \"a\" ftNothing\n", "error: line 1: unknown search option \"ftNothing\"\n"},
        {"answers Y\n", "error: line 1: answers must follow a replace\n"},
        {"text \"aa\"\nreplace \"a\" \"b\" ftPromtOnReplace,ftEntireScope all\nanswers Y\n",
         "error: line 3: no answer left for \"Replace this occurence of 'b'?\"\n"},
        {"text \"aa\"\nreplace \"a\" \"b\" ftPromtOnReplace,ftEntireScope\nanswers Y,Y\n",
         "error: line 3: 1 answers left unused\n"},
        {"text \"aa\"\nreplace \"a\" \"b\" ftPromtOnReplace\nanswers Q\n",
         "error: line 3: unknown answer \"Q\" (Y, N, A or C)\n"},
        {"text \"aa\"\nfind \"(\" ftRegularExpr\n",
         "error: line 2: Do not closed sub expression\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ToolResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
