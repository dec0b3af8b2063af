// Tests of the text form: the writer's layout for every value kind and for long strings, round
// trips, the reader's extra notations, error positions and the nesting and size limits.
#include "syntax/text_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace std::string_literals;
using kalvet::ETextFormError;
using kalvet::ParseTextForm;
using kalvet::TFormItem;
using kalvet::TFormObject;
using kalvet::TFormProperty;
using kalvet::TFormValue;
using kalvet::TTextFormLimits;
using kalvet::WriteTextForm;

namespace {

// Line and Column keep their defaults. Trees built by hand can still be compared with parsed ones
// because equality leaves positions out.
TFormProperty Prop(std::string name, TFormValue value) {
    TFormProperty p;
    p.Name = std::move(name);
    p.Value = std::move(value);
    return p;
}

TFormItem Item(std::vector<TFormProperty> properties) {
    TFormItem item;
    item.Properties = std::move(properties);
    return item;
}

// The keyword stays at its default, which is written as "object"; tests that need "inherited" or
// "inline" set the field afterwards.
TFormObject Object(std::string name, std::string className,
                   std::vector<TFormProperty> properties = {},
                   std::vector<TFormObject> children = {}) {
    TFormObject o;
    o.Name = std::move(name);
    o.ClassName = std::move(className);
    o.Properties = std::move(properties);
    o.Children = std::move(children);
    return o;
}

// The whole text written for an object "A: TA" with the single property P = value.
std::string Written(const TFormValue& value) {
    return WriteTextForm(Object("A", "TA", {Prop("P", value)}));
}
// The value stands in a property indented by two, so an expected text of several lines has to
// bring its own indentation: four blanks for list items and for the pieces of a long string.
std::string Wrapped(const std::string& valueText) {
    return "object A: TA\r\n  P = " + valueText + "\r\nend\r\n";
}

// Needed for units of several characters such as "#39" or "end\n", as the string constructor
// repeats a single one. Zero repetitions give an empty string.
std::string Repeat(const std::string& s, size_t n) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
}

struct WriteCase {
    TFormValue value;
    std::string expected; // text after "P = "
};

// Numbers keep their kind: 1.0 is written with its ".0", as a bare 1 would be read back as an
// integer, and negative zero keeps its sign. In strings the control characters below 32 and the
// apostrophe become #n outside the quotes, while bytes from 127 up stay inside them unchanged.
TEST(TextFormWriter, WritesEveryValueKind) {
    // Lists, collections and binary data put each element on a line of its own and their closing
    // bracket directly behind the last one; empty ones shrink to a bare pair. Binary data holds 32
    // bytes a line, so 33 bytes need a second line with a single "AB". The "s" suffix on some
    // literals keeps their zero bytes, at which a plain C string would end.
    const std::vector<WriteCase> cases = {
        {TFormValue::MakeInteger(0), "0"},
        {TFormValue::MakeInteger(-13), "-13"},
        {TFormValue::MakeInteger(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {TFormValue::MakeFloat(1.5), "1.5"},
        {TFormValue::MakeFloat(1.0), "1.0"},
        {TFormValue::MakeFloat(-0.0), "-0.0"},
        {TFormValue::MakeFloat(0.1), "0.1"},
        {TFormValue::MakeFloat(1e20), "1e+20"},
        {TFormValue::MakeIdentifier("clWindowText"), "clWindowText"},
        {TFormValue::MakeIdentifier("frmMain.miSyntax"), "frmMain.miSyntax"},
        {TFormValue::MakeSet({"fsBold", "fsItalic"}), "[fsBold, fsItalic]"},
        {TFormValue::MakeSet({}), "[]"},
        {TFormValue::MakeString(""), "''"},
        {TFormValue::MakeString("Courier New"), "'Courier New'"},
        {TFormValue::MakeString("it's"), "'it'#39's'"},
        {TFormValue::MakeString("''"), "#39#39"},
        {TFormValue::MakeString("^;.*$\r\n"), "'^;.*$'#13#10"},
        {TFormValue::MakeString("a\tb"), "'a'#9'b'"},
        {TFormValue::MakeString("\x01"s), "#1"},
        {TFormValue::MakeString("\0x"s), "#0'x'"},
        {TFormValue::MakeString("Wyra\xbf"
                                "enia \x7f\xff"),
         "'Wyra\xbf"
         "enia \x7f\xff'"},
        {TFormValue::MakeStringList({"a", "b"}), "(\r\n    'a'\r\n    'b')"},
        {TFormValue::MakeList({}), "()"},
        {TFormValue::MakeList({TFormValue::MakeInteger(1), TFormValue::MakeIdentifier("x"),
                               TFormValue::MakeSet({})}),
         "(\r\n    1\r\n    x\r\n    [])"},
        {TFormValue::MakeCollection({}), "<>"},
        {TFormValue::MakeCollection({Item({Prop("DisplayName", TFormValue::MakeString("Default")),
                                           Prop("Font.Style", TFormValue::MakeSet({"fsBold"}))}),
                                     Item({})}),
         "<\r\n    item\r\n      DisplayName = 'Default'\r\n      Font.Style = [fsBold]\r\n"
         "    end\r\n    item\r\n    end>"},
        {TFormValue::MakeBinary(""), "{}"},
        {TFormValue::MakeBinary("\x0a\xff\x00"s), "{\r\n    0AFF00}"},
        {TFormValue::MakeBinary(std::string(33, '\xab')),
         "{\r\n    " + Repeat("AB", 32) + "\r\n    AB}"},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(Written(c.value), Wrapped(c.expected)) << c.expected;
    }
}

// Up to 64 characters a string stays on the property's line. From 65 on it starts on a new line
// and is cut into pieces of 64 joined by " +".
TEST(TextFormWriter, SplitsStringsLongerThan64Characters) {
    const std::string a64(64, 'a');
    const std::string a63(63, 'a');
    // The length is that of the value: 63 letters with CR, LF and "b" make 66 characters, so the
    // first piece takes the letters and the CR, and the second has two characters left. 128
    // characters give two full pieces and no empty third one.
    const std::vector<WriteCase> cases = {
        {TFormValue::MakeString(a64), "'" + a64 + "'"},
        {TFormValue::MakeString(a64 + "b"), "\r\n    '" + a64 + "' +\r\n    'b'"},
        {TFormValue::MakeString(a64 + a64), "\r\n    '" + a64 + "' +\r\n    '" + a64 + "'"},
        {TFormValue::MakeString(a64 + a64 + "c"),
         "\r\n    '" + a64 + "' +\r\n    '" + a64 + "' +\r\n    'c'"},
        // A line break across the chunk boundary: #13 ends the first chunk, #10 opens the next.
        {TFormValue::MakeString(a63 + "\r\nb"), "\r\n    '" + a63 + "'#13 +\r\n    #10'b'"},
        {TFormValue::MakeString(a63 + "'b"), "\r\n    '" + a63 + "'#39 +\r\n    'b'"},
        {TFormValue::MakeString(a64 + "'"), "\r\n    '" + a64 + "' +\r\n    #39"},
        // Chunks count characters of the string, not output columns.
        {TFormValue::MakeString(std::string(64, '\'')), Repeat("#39", 64)},
        {TFormValue::MakeString(std::string(64, '\'') + "x"),
         "\r\n    " + Repeat("#39", 64) + " +\r\n    'x'"},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(Written(c.value), Wrapped(c.expected)) << c.expected;
    }
}

// Shared by the layout and round-trip tests: nested objects, collections, lists and long
// strings at several levels.
TFormObject LibraryTree() {
    // One character over the limit, which forces a split. The tree does this at three depths: in a
    // collection item with 66 characters, in a list with 65, and directly in a child object.
    const std::string n65(65, 'n');
    TFormObject lexer = Object(
        "SyntAnalyzer7", "TLibSyntAnalyzer",
        {Prop("Formats", TFormValue::MakeCollection({Item(
                             {Prop("DisplayName", TFormValue::MakeString("Default")),
                              Prop("Font.Style", TFormValue::MakeSet({})),
                              Prop("Sample", TFormValue::MakeString(std::string(66, 's')))})})),
         Prop("TagList.Strings", TFormValue::MakeStringList({"a", std::string(65, 'x')})),
         Prop("Notes", TFormValue::MakeString(n65))});
    // An object without a name: its header has no colon and reads "inline TFoo".
    TFormObject other = Object("", "TFoo");
    other.Keyword = "inline";
    return Object("smManager", "TSyntaxManager",
                  {Prop("MenuPlainText", TFormValue::MakeString("czysty tekst"))}, {lexer, other});
}

TEST(TextFormWriter, IndentsEveryNestingLevel) {
    // Pieces of a long string stand two columns deeper than the line they belong to: "Sample" at 8
    // has its pieces at 10, and a list item at 6 has them at 8. The line before the pieces keeps
    // its trailing blank or its indentation, so these blanks are part of the expected text.
    const std::string expected = "object smManager: TSyntaxManager\r\n"
                                 "  MenuPlainText = 'czysty tekst'\r\n"
                                 "  object SyntAnalyzer7: TLibSyntAnalyzer\r\n"
                                 "    Formats = <\r\n"
                                 "      item\r\n"
                                 "        DisplayName = 'Default'\r\n"
                                 "        Font.Style = []\r\n"
                                 "        Sample = \r\n"
                                 "          '" +
                                 std::string(64, 's') +
                                 "' +\r\n"
                                 "          'ss'\r\n"
                                 "      end>\r\n"
                                 "    TagList.Strings = (\r\n"
                                 "      'a'\r\n"
                                 "      \r\n"
                                 "        '" +
                                 std::string(64, 'x') +
                                 "' +\r\n"
                                 "        'x')\r\n"
                                 "    Notes = \r\n"
                                 "      '" +
                                 std::string(64, 'n') +
                                 "' +\r\n"
                                 "      'n'\r\n"
                                 "  end\r\n"
                                 "  inline TFoo\r\n"
                                 "  end\r\n"
                                 "end\r\n";
    EXPECT_EQ(WriteTextForm(LibraryTree()), expected);
}

// The writer checks the tree before it yields a text, because a bad name or value would produce
// something the reader refuses or takes for something else.
TEST(TextFormWriter, RejectsTreesTheNotationCannotExpress) {
    struct Case {
        TFormObject tree;
        std::string message;
    };
    TFormObject badKeyword = Object("A", "TA");
    // The writer wants the keyword exactly in lower case, although the reader accepts it in upper
    // or mixed case.
    badKeyword.Keyword = "Object";
    const auto withValue = [](TFormValue v) { return Object("A", "TA", {Prop("P", v)}); };
    // Dots are allowed inside property names and identifiers, but not in class names or set
    // members, and each part between dots must be a name, so "a..b" fails. "End" is refused in any
    // case since the reader would close the object there, and "inherited" since it would open a
    // child. The last cases show that the check also reaches into collection items and lists;
    // -HUGE_VAL stands for minus infinity.
    const std::vector<Case> cases = {
        {Object("A", ""), "invalid class name ''"},
        {Object("A", "T.A"), "invalid class name 'T.A'"},
        {Object("a b", "TA"), "invalid object name 'a b'"},
        {badKeyword, "unknown object keyword 'Object'"},
        {Object("A", "TA", {Prop("", TFormValue{})}), "invalid property name ''"},
        {Object("A", "TA", {Prop("1x", TFormValue{})}), "invalid property name '1x'"},
        {Object("A", "TA", {Prop("a..b", TFormValue{})}), "invalid property name 'a..b'"},
        {Object("A", "TA", {Prop("End", TFormValue{})}), "invalid property name 'End'"},
        {Object("A", "TA", {Prop("inherited", TFormValue{})}), "'inherited' is a keyword"},
        {withValue(TFormValue::MakeCollection({Item({Prop("end", TFormValue{})})})),
         "invalid property name 'end'"},
        {withValue(TFormValue::MakeIdentifier("")), "invalid identifier ''"},
        {withValue(TFormValue::MakeIdentifier("a-b")), "invalid identifier 'a-b'"},
        {withValue(TFormValue::MakeSet({"a.b"})), "invalid set member 'a.b'"},
        {withValue(TFormValue::MakeFloat(std::nan(""))), "non-finite float"},
        {withValue(TFormValue::MakeList({TFormValue::MakeFloat(-HUGE_VAL)})), "non-finite float"},
    };
    for (const Case& c : cases) {
        try {
            (void)WriteTextForm(c.tree);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error, expected: " << c.message;
        } catch (const std::invalid_argument& e) {
            // Only this part of the message has to appear; the text around it may change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " / expected: " << c.message;
        }
    }
}

TEST(TextFormRoundTrip, ParseOfWriteGivesTheSameTree) {
    std::string allChars;
    // The counter is an int because a char cannot reach 256 and the loop would never end.
    for (int c = 0; c < 256; ++c) allChars += static_cast<char>(c);
    // 512 bytes fill 16 lines of binary data, while the 256 characters of the string are split
    // into four pieces of 64.
    std::string allBytes = allChars + allChars;

    TFormObject root = LibraryTree();
    // Values at the edges of what the notation can carry: both ends of the 64-bit range, a float
    // below the normal range, the largest finite one, and 0.1 + 0.2, which comes back exactly only
    // with all 17 significant digits. The property named "object" is allowed here because it
    // stands in a collection item, and items have no child objects.
    TFormObject deep = Object(
        "Deep", "TDeep",
        {Prop("Chars", TFormValue::MakeString(allChars)),
         Prop("Bytes", TFormValue::MakeBinary(allBytes)),
         Prop("Numbers",
              TFormValue::MakeList({TFormValue::MakeInteger(std::numeric_limits<int64_t>::max()),
                                    TFormValue::MakeInteger(std::numeric_limits<int64_t>::min()),
                                    TFormValue::MakeFloat(-0.0), TFormValue::MakeFloat(1e-310),
                                    TFormValue::MakeFloat(1.7976931348623157e308),
                                    TFormValue::MakeFloat(0.1 + 0.2)})),
         Prop("Nested",
              TFormValue::MakeList(
                  {TFormValue::MakeList({}),
                   TFormValue::MakeList({TFormValue::MakeString(allChars)}),
                   TFormValue::MakeCollection(
                       {Item({Prop("object", TFormValue::MakeIdentifier("end")),
                              Prop("Inner", TFormValue::MakeCollection({Item({}), Item({})}))})}),
                   TFormValue::MakeBinary("\x01"), TFormValue::MakeSet({"a", "b"})}))});
    deep.Keyword = "inherited";
    root.Children.push_back(deep);

    const std::string text = WriteTextForm(root);
    const TFormObject back = ParseTextForm(text);
    // The parsed tree has line numbers that the built one lacks, and equality must ignore them. It
    // does tell -0.0 from 0.0, so a lost sign would fail here.
    EXPECT_EQ(back, root);
    // Equal trees must also give equal bytes, so the text no longer changes after the first write.
    EXPECT_EQ(WriteTextForm(back), text);
}

TEST(TextFormRoundTrip, EqualityIgnoresPositionsAndFieldsOfOtherKinds) {
    TFormValue a = TFormValue::MakeIdentifier("x");
    // An identifier does not use this field, so a leftover value in it must not make two
    // identifiers differ.
    a.Integer = 5;
    EXPECT_EQ(a, TFormValue::MakeIdentifier("x"));
    // The two zeros are equal for the == of C++ but are written differently, so the tree has to
    // keep them apart.
    EXPECT_NE(TFormValue::MakeFloat(0.0), TFormValue::MakeFloat(-0.0));
    EXPECT_NE(TFormValue::MakeString("x"), TFormValue::MakeIdentifier("x"));
    TFormObject o = ParseTextForm("object A: T\n X = 1\nend");
    // Shows that the position is really filled in, so the equality on the next line is reached in
    // spite of it.
    EXPECT_EQ(o.Properties[0].Line, 2);
    EXPECT_EQ(o, Object("A", "T", {Prop("X", TFormValue::MakeInteger(1))}));
}

TEST(TextFormReader, AcceptsEveryNotation) {
    // Mixed line ends, tabs and extra blanks, upper-case keywords, doubled apostrophes, "+"
    // between pieces and across lines, "$" integers, negative numbers, floats, a nameless
    // object and the "inherited" and "inline" keywords.
    const std::string handWritten = "  INHERITED smManager : TSyntaxManager\n"
                                    "\tMenuPlainText='czysty'+' tekst'\r"
                                    "  Quote   =   'it''s'#13 +\r\n"
                                    "     #10 + '' + ''''\n"
                                    "  Hex = $fF\n"
                                    "  Neg=-$10 Min = -9223372036854775808\n"
                                    "  F = -2.5E-3   G = 1e3\n"
                                    "  Set = [ fsBold ,fsItalic ]  Empty=[ ]\n"
                                    "  List = ( 'a' 'b'+'c'\n  1 x.y ( ) )\n"
                                    "  Coll = <item A = 1 end ITEM End  >\n"
                                    "  Bin = { 0a f\r\n f 00 }\n"
                                    "  Object Child : TChild End\n"
                                    "  inline TBar\n"
                                    "  end\n"
                                    "End\r\n\r\n";
    // What the hand-written text must come down to: $fF is 255 and -$10 is -16, and 1e3 becomes
    // 1000.0. Inside the list a blank separates items while "+" joins, so 'a' 'b'+'c' gives the
    // two items 'a' and 'bc'. Binary digits may be parted by blanks and line ends, even within one
    // byte: "f", a line end and "f" make FF.
    const std::string canonical = "inherited smManager: TSyntaxManager\r\n"
                                  "  MenuPlainText = 'czysty tekst'\r\n"
                                  "  Quote = 'it'#39's'#13#10#39\r\n"
                                  "  Hex = 255\r\n"
                                  "  Neg = -16\r\n"
                                  "  Min = -9223372036854775808\r\n"
                                  "  F = -0.0025\r\n"
                                  "  G = 1000.0\r\n"
                                  "  Set = [fsBold, fsItalic]\r\n"
                                  "  Empty = []\r\n"
                                  "  List = (\r\n"
                                  "    'a'\r\n"
                                  "    'bc'\r\n"
                                  "    1\r\n"
                                  "    x.y\r\n"
                                  "    ())\r\n"
                                  "  Coll = <\r\n"
                                  "    item\r\n"
                                  "      A = 1\r\n"
                                  "    end\r\n"
                                  "    item\r\n"
                                  "    end>\r\n"
                                  "  Bin = {\r\n"
                                  "    0AFF00}\r\n"
                                  "  object Child: TChild\r\n"
                                  "  end\r\n"
                                  "  inline TBar\r\n"
                                  "  end\r\n"
                                  "end\r\n";
    const TFormObject parsed = ParseTextForm(handWritten);
    // Both notations must lead to the same tree, not merely to the same written text.
    EXPECT_EQ(parsed, ParseTextForm(canonical));
    EXPECT_EQ(WriteTextForm(parsed), canonical);

    // Positions count CR, LF and CR LF as one line end each.
    EXPECT_EQ(parsed.Line, 1);
    ASSERT_GE(parsed.Properties.size(), 4u);
    EXPECT_EQ(parsed.Properties[1].Name, "Quote");
    EXPECT_EQ(parsed.Properties[1].Line, 3);
    EXPECT_EQ(parsed.Properties[1].Column, 3);
    EXPECT_EQ(parsed.Properties[3].Name, "Neg");
    EXPECT_EQ(parsed.Properties[3].Line, 6);
    EXPECT_EQ(parsed.Properties[4].Column, 12); // "Min" after "Neg=-$10 "
    ASSERT_EQ(parsed.Children.size(), 2u);
    // Written "Object" in the text but stored in lower case, the form the writer demands.
    EXPECT_EQ(parsed.Children[0].Keyword, "object");
    EXPECT_EQ(parsed.Children[0].Line, 14);
    EXPECT_EQ(parsed.Children[1].Name, "");
    EXPECT_EQ(parsed.Children[1].ClassName, "TBar");
}

// Lines and columns count from 1. In the size test below the reason also contains the limit that
// was passed.
struct ErrorCase {
    std::string text;
    int32_t line;
    int32_t column;
    std::string reason;
};

TEST(TextFormReader, ReportsErrorsWithLineAndColumn) {
    // Two rules for the position: a string, number or character code that is wrong as a whole is
    // reported at its start, so 12ab is in column 7; anything out of place is reported where it
    // stands, so the "b" of [a b] is in column 10. An odd count of hex digits is noticed only at
    // the closing brace, column 11. Characters that cannot be printed are named by their code, as
    // in "character #10".
    const std::vector<ErrorCase> cases = {
        {"", 1, 1, "expected 'object', 'inherited' or 'inline', found end of text"},
        {"thing A: B\r\nend", 1, 1, "expected 'object', 'inherited' or 'inline', found 'thing'"},
        {"object A: 5\r\nend", 1, 11, "expected a class name after ':', found '5'"},
        {"object A: T\r\n  X 5\r\nend", 2, 5, "expected '=' after the property name, found '5'"},
        {"object A: T\r\n  X = 'abc\r\nend", 2, 7, "unterminated string"},
        {"object A: T\r\n  X = 'abc", 2, 7, "unterminated string"},
        {"object A: T\n  X = #256\nend", 2, 7, "character code out of range (0 to 255)"},
        {"object A: T\n  X = #\nend", 2, 8,
         "expected a decimal character code after '#', found character #10"},
        {"object A: T\n  X = #13x\nend", 2, 7, "invalid character code"},
        {"object A: T\n  X = 'a' +\n  Y = 1\nend", 3, 3, "expected a string after '+', found 'Y'"},
        {"object A: T\n  X = 9223372036854775808\nend", 2, 7, "number out of range"},
        {"object A: T\n  X = -9223372036854775809\nend", 2, 7, "number out of range"},
        {"object A: T\n  X = $8000000000000000\nend", 2, 7, "number out of range"},
        {"object A: T\n  X = 1e999\nend", 2, 7, "number out of range"},
        {"object A: T\n  X = 12ab\nend", 2, 7, "invalid number"},
        {"object A: T\n  X = 1.\nend", 2, 7, "invalid number"},
        {"object A: T\n  X = -\nend", 2, 7, "invalid number"},
        {"object A: T\n  X = 1e+\nend", 2, 7, "invalid number"},
        {"object A: T\n  X = [a b]\nend", 2, 10, "expected ',' or ']' in the set, found 'b'"},
        {"object A: T\n  X = [a,]\nend", 2, 10, "expected a set member, found ']'"},
        {"object A: T\n  X = <foo end>\nend", 2, 8, "expected 'item' or '>', found 'foo'"},
        {"object A: T\n  X = <item Y = 1 end\nend", 3, 1, "expected 'item' or '>', found 'end'"},
        {"object A: T\n  X = <item 5 end>\nend", 2, 13,
         "expected a property name or 'end', found '5'"},
        {"object A: T\n  X = {0A0}\nend", 2, 11, "odd number of hexadecimal digits in binary data"},
        {"object A: T\n  X = {0G}\nend", 2, 9, "expected a hexadecimal digit or '}', found 'G'"},
        {"object A: T\n  X = ?\nend", 2, 7, "expected a value, found '?'"},
        {"object A: T\n  X = (1 2", 2, 11, "expected a list item or ')', found end of text"},
        {"object A: T\n  object B: T\n  end\n  X = 1\nend", 4, 3,
         "property 'X' after a child object"},
        {"object A: T\nend\nobject", 3, 1, "unexpected 'o' after the end of the root object"},
        {"object A: T\r  X = 1\r  Y = \x7f\rend", 3, 7, "expected a value, found character #127"},
        {"object A: T\n  X = 1", 2, 8,
         "expected a property name, a child object or 'end', found end of text"},
        {"object A: T\n\0end"s, 2, 1,
         "expected a property name, a child object or 'end', found character #0"},
        {"object\n:", 2, 1, "expected an object name or a class name, found ':'"},
    };
    for (const ErrorCase& c : cases) {
        try {
            (void)ParseTextForm(c.text);
            // Lets the loop go on with the next case after a text that raised no error.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const ETextFormError& e) {
            EXPECT_EQ(e.Line, c.line) << c.text;
            EXPECT_EQ(e.Column, c.column) << c.text;
            EXPECT_EQ(e.Reason, c.reason) << c.text;
            // The message is built from the three fields alone, so a caller can show what() as it
            // is or work with the fields.
            EXPECT_EQ(std::string(e.what()), "Line " + std::to_string(c.line) + ", column " +
                                                 std::to_string(c.column) + ": " + c.reason);
        }
    }
}

// Text whose root object holds a property nested `lists` lists deep.
std::string NestedLists(size_t lists) {
    // The first bracket stands in column 7, so list number k opens in column 6 + k.
    return "object A: T\n  X = " + std::string(lists, '(') + std::string(lists, ')') + "\nend";
}

// Text of `objects` objects nested in one another.
std::string NestedObjects(size_t objects) {
    // Each header has a line of its own, so object number k opens in line k, column 1.
    return Repeat("object A: T\n", objects) + Repeat("end\n", objects);
}

// A property holding `collections` collections nested through their items' properties.
std::string NestedCollections(size_t collections) {
    // Each further level adds the ten characters "<item Y = ", so collection number k opens in
    // column 7 + 10 * (k - 1).
    return "object A: T\n  X = " + Repeat("<item Y = ", collections) + "0" +
           Repeat(" end>", collections) + "\nend";
}

TEST(TextFormReader, LimitsTheNestingDepth) {
    // The root object is one level; each list or object one more, each collection two (the
    // collection and its item).
    EXPECT_NO_THROW((void)ParseTextForm(NestedLists(99)));
    EXPECT_NO_THROW((void)ParseTextForm(NestedObjects(100)));
    // 1 + 2 * 49 = 99 levels. One more collection would still reach level 100, but its item would
    // be the 101st.
    EXPECT_NO_THROW((void)ParseTextForm(NestedCollections(49)));
    struct Case {
        std::string text;
        int32_t line;
        int32_t column;
    };
    // The first text too deep in each form, and where it is noticed: list 100 is level 101 and
    // opens in column 106. Of 50 collections the last is still accepted and its item refused, one
    // column further on. A million lists must be reported at the same place as a hundred, which
    // shows that the reader stops at the limit and does not follow the nesting on down the stack.
    const std::vector<Case> cases = {
        {NestedLists(100), 2, 106},
        {NestedObjects(101), 101, 1},
        {NestedCollections(50), 2, 7 + 49 * 10 + 1},
        {NestedLists(1000000), 2, 106},
    };
    for (const Case& c : cases) {
        try {
            (void)ParseTextForm(c.text);
            // The size is shown instead of the text, as one of the texts is two million brackets
            // long.
            ADD_FAILURE() << "no error, text of " << c.text.size() << " bytes";
        } catch (const ETextFormError& e) {
            EXPECT_EQ(e.Reason, "nesting deeper than 100 levels");
            EXPECT_EQ(e.Line, c.line);
            EXPECT_EQ(e.Column, c.column);
        }
    }
    TTextFormLimits shallow;
    // The root and two lists make exactly three levels; the third list would be the fourth.
    shallow.MaxDepth = 3;
    EXPECT_NO_THROW((void)ParseTextForm(NestedLists(2), shallow));
    EXPECT_THROW((void)ParseTextForm(NestedLists(3), shallow), ETextFormError);
}

TEST(TextFormReader, LimitsSizeAndElementCount) {
    TTextFormLimits limits;
    // The text below has 25 bytes; the 40 blanks added in the last case bring it to 65, one over
    // the limit.
    limits.MaxSize = 64;
    limits.MaxElements = 4;
    // Root, property, list item, set member: four elements.
    const std::string four = "object A: T X = ([a]) end";
    // Reaching the limit exactly is allowed; the fifth element is the first to be refused.
    EXPECT_NO_THROW((void)ParseTextForm(four, limits));
    const std::vector<ErrorCase> cases = {
        {"object A: T X = ([a, b]) end", 1, 22, "more than 4 elements"},
        {"object A: T X = <item end item end item end> end", 1, 36, "more than 4 elements"},
        {four + std::string(40, ' '), 1, 1, "text larger than 64 bytes"},
    };
    for (const ErrorCase& c : cases) {
        try {
            (void)ParseTextForm(c.text, limits);
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const ETextFormError& e) {
            EXPECT_EQ(e.Reason, c.reason) << c.text;
            EXPECT_EQ(e.Line, c.line) << c.text;
            EXPECT_EQ(e.Column, c.column) << c.text;
        }
    }
}

} // namespace
