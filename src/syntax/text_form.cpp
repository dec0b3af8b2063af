// Reader and canonical writer of the component stream's text form.
#include "syntax/text_form.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace kalvet {

namespace {

// Serves in WriteString both as the longest size kept on the current line and as the chunk step.
// Changing it alters the canonical output for longer strings, but ParseString joins chunks of any
// size, so older text still reads back the same.
constexpr size_t kStringChunk = 64;    // characters of a string per line
constexpr size_t kBinaryChunk = 32;    // bytes of binary data per line (64 hex digits)
constexpr size_t kItemProperties = 16; // properties an object or item is read with room for
constexpr std::string_view kLineEnd = "\r\n";

bool IsIdentStart(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}
bool IsIdentChar(char C) {
    return IsIdentStart(C) || (C >= '0' && C <= '9');
}
bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
// The lower bound keeps out NUL, and also bytes of 128 and above where char is signed and they
// compare as negative. Such bytes are never skipped between tokens, so outside a quoted string
// they end in an error.
bool IsBlank(char C) {
    return C >= 1 && C <= 32;
}

// The -1 for anything else, including the '\0' that Peek gives at the end of text, is what stops
// the digit loops in ParseNumber and ParseBinary.
int HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// Folds only A to Z, so the result does not depend on the locale. Passing both end iterators makes
// words of different length unequal instead of reading past the shorter one.
bool SameWord(std::string_view A, std::string_view B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
        auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
        return Lower(X) == Lower(Y);
    });
}

// The object keyword a word stands for, in lower case, or an empty view.
std::string_view ObjectKeyword(std::string_view Word) {
    // Returns a view of one of these literals, not of Word, so the result stays valid after the
    // caller's string is moved or destroyed. ParseObject stores this lower-case spelling whatever
    // case the text used.
    for (std::string_view K : {"object", "inherited", "inline"})
        if (SameWord(Word, K)) return K;
    return {};
}

bool IsIdentifier(std::string_view S) {
    return !S.empty() && IsIdentStart(S[0]) && std::all_of(S.begin(), S.end(), IsIdentChar);
}

// Checks one segment per pass; without a dot, substr(0, npos) takes the whole rest. For
// "Font.Name" it tests "Font", then "Name". "Font." and "A..B" fail because an empty segment is
// not an identifier.
bool IsDottedIdentifier(std::string_view S) {
    while (true) {
        const size_t Dot = S.find('.');
        if (!IsIdentifier(S.substr(0, Dot))) return false;
        if (Dot == std::string_view::npos) return true;
        S.remove_prefix(Dot + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Reader

class TParser {
public:
    // Both the text and the limits are referenced, not copied, so they must outlive the parser. A
    // parser serves one text, because its position and counters are never reset.
    TParser(std::string_view Text, const TTextFormLimits& Limits) : S(Text), Limits(Limits) {}

    TFormObject ParseRoot() {
        if (S.size() > Limits.MaxSize)
            throw ETextFormError(1, 1,
                                 "text larger than " + std::to_string(Limits.MaxSize) + " bytes");
        SkipBlanks();
        // The position is taken before the word is read, so a wrong keyword is reported where it
        // begins and not where it ends.
        const TPos Start = Here();
        const std::string Word = ReadIdent(false);
        const std::string_view Keyword = ObjectKeyword(Word);
        if (Keyword.empty())
            Fail(Start, "expected 'object', 'inherited' or 'inline', found " + FoundWord(Word));
        TFormObject Root = ParseObject(Keyword, Start);
        SkipBlanks();
        if (P < S.size()) Fail("unexpected " + Found() + " after the end of the root object");
        return Root;
    }

private:
    struct TPos {
        int32_t Line;
        int32_t Column;
    };

    std::string_view S;
    // The limits of the caller; EnterLevel, CountElement and ParseRoot compare against them.
    const TTextFormLimits& Limits;
    // Offset of the next unread byte. It only moves forward, as no parse method backs up.
    size_t P = 0;
    int32_t Line = 1;
    // Offset of the first byte of the current line, updated only in SkipBlanks. That suffices
    // because no token contains a line end: a quoted string that meets one fails.
    size_t LineStart = 0;
    int32_t Depth = 0;
    int64_t Elements = 0;

    // The column comes from two offsets instead of its own counter. With LineStart 10 and P 14,
    // the fifth byte of the line gives column 5.
    [[nodiscard]] TPos Here() const { return {Line, static_cast<int32_t>(P - LineStart + 1)}; }
    // The '\0' at the end belongs to none of the character classes, so scanning loops stop there
    // without a bounds check. A real NUL byte in the text looks the same here; where the
    // difference matters, use AtEnd.
    [[nodiscard]] char Peek() const { return P < S.size() ? S[P] : '\0'; }
    [[nodiscard]] bool AtEnd() const { return P >= S.size(); }

    [[noreturn]] static void Fail(TPos At, const std::string& Reason) {
        throw ETextFormError(At.Line, At.Column, Reason);
    }
    [[noreturn]] void Fail(const std::string& Reason) const { Fail(Here(), Reason); }

    // Describes the character at the current position for a message.
    [[nodiscard]] std::string Found() const {
        if (AtEnd()) return "end of text";
        const auto C = static_cast<unsigned char>(S[P]);
        if (C > 32 && C < 127) return std::string("'") + char(C) + "'";
        return "character #" + std::to_string(C);
    }
    // Describes a word just read (empty: the character at the current position).
    [[nodiscard]] std::string FoundWord(const std::string& Word) const {
        if (Word.empty()) return Found();
        return "'" + (Word.size() > 40 ? Word.substr(0, 40) + "..." : Word) + "'";
    }

    void SkipBlanks() {
        while (P < S.size() && IsBlank(S[P])) {
            if (S[P] == '\r' || S[P] == '\n') {
                // Steps onto the LF of a CR LF pair so that the pair counts as one line. With CR
                // at offset 5, P becomes 6 and LineStart 7; without this step the LF would be
                // counted as a second line.
                if (S[P] == '\r' && P + 1 < S.size() && S[P + 1] == '\n') ++P;
                ++Line;
                LineStart = P + 1;
            }
            ++P;
        }
    }

    // An identifier, or with Dotted a dotted sequence of them; empty when none starts here.
    std::string ReadIdent(bool Dotted) {
        const size_t Start = P;
        if (!IsIdentStart(Peek())) return {};
        while (true) {
            while (IsIdentChar(Peek())) ++P;
            // A dot is taken only when another identifier follows it. In "Font. = 1" the word is
            // "Font" and the dot is left in place, so the caller reports it as an unexpected
            // character.
            if (!Dotted || Peek() != '.' || P + 1 >= S.size() || !IsIdentStart(S[P + 1])) break;
            ++P;
        }
        return std::string(S.substr(Start, P - Start));
    }

    void Expect(char C, const std::string& Context) {
        if (Peek() != C)
            Fail(std::string("expected '") + C + "' " + Context + ", found " + Found());
        ++P;
    }

    // Methods that can recurse call this before reading their contents, which bounds the call
    // stack. With MaxDepth 100 the root object is level 1 and the 101st level fails. After a throw
    // Depth is not restored, as parsing ends there.
    void EnterLevel(TPos At) {
        if (++Depth > Limits.MaxDepth)
            Fail(At, "nesting deeper than " + std::to_string(Limits.MaxDepth) + " levels");
    }
    void LeaveLevel() { --Depth; }

    // Called before the element is stored, so the vectors cannot grow past the limit. The element
    // that brings the count exactly to MaxElements is still accepted.
    void CountElement(TPos At) {
        if (++Elements > Limits.MaxElements)
            Fail(At, "more than " + std::to_string(Limits.MaxElements) + " elements");
    }

    // After the keyword: "[Name:] ClassName", properties, children, "end".
    TFormObject ParseObject(std::string_view Keyword, TPos Start) {
        EnterLevel(Start);
        CountElement(Start);
        TFormObject Object;
        Object.Properties.reserve(kItemProperties);
        Object.Keyword = std::string(Keyword);
        Object.Line = Start.Line;
        SkipBlanks();
        // The first word may be the object's name or its class; only a ':' after it decides.
        // "object Foo: TFoo" moves it to Name, while "object TFoo" leaves Name empty.
        std::string First = ReadIdent(false);
        if (First.empty()) Fail("expected an object name or a class name, found " + Found());
        SkipBlanks();
        if (Peek() == ':') {
            ++P;
            SkipBlanks();
            Object.Name = std::move(First);
            Object.ClassName = ReadIdent(false);
            if (Object.ClassName.empty()) Fail("expected a class name after ':', found " + Found());
        } else {
            Object.ClassName = std::move(First);
        }
        while (true) {
            SkipBlanks();
            const TPos At = Here();
            // Reading dotted words keeps "Font.Name" in one piece. It also means that "end.X" or
            // "object.X" is an ordinary property name, since the keyword tests below compare the
            // whole word.
            std::string Word = ReadIdent(true);
            if (Word.empty())
                Fail("expected a property name, a child object or 'end', found " + Found());
            if (SameWord(Word, "end")) break;
            if (const std::string_view Child = ObjectKeyword(Word); !Child.empty()) {
                // The child keyword is already consumed, so the recursive call starts after it and
                // receives the keyword's position for its line number and its limit errors.
                Object.Children.push_back(ParseObject(Child, At));
                continue;
            }
            // Properties must all come before the first child. WriteObject emits them in that
            // order, so its output passes this test.
            if (!Object.Children.empty()) Fail(At, "property '" + Word + "' after a child object");
            Object.Properties.push_back(ParseProperty(std::move(Word), At));
        }
        LeaveLevel();
        return Object;
    }

    // After the name: "= value".
    TFormProperty ParseProperty(std::string Name, TPos At) {
        CountElement(At);
        TFormProperty Property;
        Property.Name = std::move(Name);
        Property.Line = At.Line;
        Property.Column = At.Column;
        SkipBlanks();
        Expect('=', "after the property name");
        SkipBlanks();
        Property.Value = ParseValue();
        return Property;
    }

    // The first character alone selects the kind, and the chosen method starts on that same
    // character. It must not be blank, so callers skip blanks first.
    TFormValue ParseValue() {
        const char C = Peek();
        if (C == '\'' || C == '#') return ParseString();
        if (C == '-' || C == '$' || IsDigit(C)) return ParseNumber();
        if (C == '[') return ParseSet();
        if (C == '(') return ParseList();
        if (C == '<') return ParseCollection();
        if (C == '{') return ParseBinary();
        if (IsIdentStart(C)) return TFormValue::MakeIdentifier(ReadIdent(true));
        Fail("expected a value, found " + Found());
    }

    // Pieces written next to each other, or joined by "+".
    TFormValue ParseString() {
        std::string Bytes;
        while (true) {
            ParsePieces(Bytes);
            // Looking past blanks and line ends for a "+" is what joins the lines written by
            // WriteString. Without a "+" the string ends here, so ('a' 'b') is a list of two
            // strings, while 'a'#32'b' is one.
            SkipBlanks();
            if (Peek() != '+') break;
            ++P;
            SkipBlanks();
            if (Peek() != '\'' && Peek() != '#')
                Fail("expected a string after '+', found " + Found());
        }
        return TFormValue::MakeString(std::move(Bytes));
    }

    void ParsePieces(std::string& Bytes) {
        while (Peek() == '\'' || Peek() == '#') {
            const TPos Start = Here();
            // Consumes the opening apostrophe or the '#', and the consumed character picks the
            // branch: quoted run or decimal code.
            if (S[P++] == '\'') {
                while (true) {
                    if (AtEnd() || S[P] == '\r' || S[P] == '\n') Fail(Start, "unterminated string");
                    if (S[P] == '\'') {
                        // A doubled apostrophe stands for one, and a single one closes the run. So
                        // '' gives an empty string, and '''' opens, adds one apostrophe and
                        // closes.
                        if (P + 1 < S.size() && S[P + 1] == '\'') {
                            Bytes += '\'';
                            P += 2;
                            continue;
                        }
                        ++P;
                        break;
                    }
                    // The run up to the next apostrophe or line end, in one piece.
                    const size_t Run = S.find_first_of("'\r\n", P);
                    const size_t End = Run == std::string_view::npos ? S.size() : Run;
                    Bytes.append(S.substr(P, End - P));
                    P = End;
                }
                continue;
            }
            if (!IsDigit(Peek()))
                Fail("expected a decimal character code after '#', found " + Found());
            unsigned Code = 0;
            while (IsDigit(Peek())) {
                // The cap keeps a long digit run from overflowing while leaving it above 255.
                // "#99999" goes 9, 99, 999, 1000, 1000 and is then rejected; leading zeros are
                // harmless, so "#013" is 13.
                Code = std::min(Code * 10 + unsigned(S[P++] - '0'), 1000u);
            }
            if (Code > 255) Fail(Start, "character code out of range (0 to 255)");
            // Rejects text glued to the code, such as "#13a", at the start of the piece rather
            // than leaving the "a" to be misread as the next token.
            if (IsIdentChar(Peek()) || Peek() == '.') Fail(Start, "invalid character code");
            Bytes += static_cast<char>(Code);
        }
    }

    // Decimal or "$" hexadecimal integers and decimal floats, with an optional minus sign.
    TFormValue ParseNumber() {
        const TPos Start = Here();
        const size_t From = P;
        const bool Negative = Peek() == '-';
        if (Negative) ++P;
        const bool Hex = Peek() == '$';
        if (Hex) ++P;
        // The sign and the "$" lie before this offset, so "-", "$" and "-$" are caught below as
        // having no digits, while "-$FF" is accepted as -255. The text is first scanned for its
        // extent and kind and converted only afterwards.
        const size_t DigitsFrom = P;
        bool IsFloat = false;
        if (Hex) {
            while (HexValue(Peek()) >= 0) ++P;
        } else {
            while (IsDigit(Peek())) ++P;
        }
        if (P == DigitsFrom) Fail(Start, "invalid number");
        if (!Hex && Peek() == '.') {
            IsFloat = true;
            ++P;
            // At least one digit must follow the point, so "1." is invalid. A value such as ".5"
            // never gets here, because ParseValue does not start a number on a point.
            if (!IsDigit(Peek())) Fail(Start, "invalid number");
            while (IsDigit(Peek())) ++P;
        }
        // Hexadecimal numbers are excluded because there "e" is a digit: "$1E5" is the integer
        // 485, whereas "1E5" is a float.
        if (!Hex && (Peek() == 'e' || Peek() == 'E')) {
            IsFloat = true;
            ++P;
            if (Peek() == '+' || Peek() == '-') ++P;
            if (!IsDigit(Peek())) Fail(Start, "invalid number");
            while (IsDigit(Peek())) ++P;
        }
        // A number must end at a character that cannot continue one or start a word, so "12abc",
        // "1.2.3" and "$FF.5" fail as a whole instead of splitting into two tokens.
        if (IsIdentChar(Peek()) || Peek() == '.' || Peek() == '$') Fail(Start, "invalid number");

        if (IsFloat) {
            double Value = 0;
            const auto [End, Ec] =
                std::from_chars(S.data() + From, S.data() + P, Value, std::chars_format::general);
            // Fails when the value does not fit a double, as with "1e999", or when the conversion
            // stopped before the end of the scanned text.
            if (Ec != std::errc() || End != S.data() + P) Fail(Start, "number out of range");
            return TFormValue::MakeFloat(Value);
        }
        // The magnitude may reach 2^63 for a negative number.
        const uint64_t Max = uint64_t(std::numeric_limits<int64_t>::max()) + (Negative ? 1 : 0);
        const uint64_t Base = Hex ? 16 : 10;
        uint64_t Magnitude = 0;
        for (size_t I = DigitsFrom; I < P; ++I) {
            const auto Digit = static_cast<uint64_t>(HexValue(S[I]));
            // Tests before multiplying, so the unsigned arithmetic never wraps. For
            // 9223372036854775808 the last step compares 922337203685477580 with (Max - 8) / 10:
            // that is 922337203685477579 without a sign, which fails, and 922337203685477580 with
            // a minus, which passes. "$FFFFFFFFFFFFFFFF" is therefore out of range, not -1.
            if (Magnitude > (Max - Digit) / Base) Fail(Start, "number out of range");
            Magnitude = Magnitude * Base + Digit;
        }
        // Two's complement wrap-around: 2^63 becomes the smallest int64_t.
        return TFormValue::MakeInteger(static_cast<int64_t>(Negative ? 0 - Magnitude : Magnitude));
    }

    TFormValue ParseSet() {
        ++P; // '['
        std::vector<std::string> Members;
        SkipBlanks();
        if (Peek() == ']') {
            ++P;
            return TFormValue::MakeSet(std::move(Members));
        }
        // Each pass starts where a member is required, so a trailing comma as in "[a,]" fails.
        // Members keep their order, and duplicates are kept too.
        while (true) {
            const TPos At = Here();
            std::string Member = ReadIdent(false);
            if (Member.empty()) Fail("expected a set member, found " + Found());
            CountElement(At);
            Members.push_back(std::move(Member));
            SkipBlanks();
            if (Peek() == ']') break;
            Expect(',', "or ']' in the set");
            SkipBlanks();
        }
        ++P;
        return TFormValue::MakeSet(std::move(Members));
    }

    TFormValue ParseList() {
        EnterLevel(Here());
        ++P; // '('
        std::vector<TFormValue> Items;
        while (true) {
            SkipBlanks();
            if (Peek() == ')') break;
            // Checked here so that the message names the missing ')'; ParseValue would only say
            // that it expected a value.
            if (AtEnd()) Fail("expected a list item or ')', found end of text");
            CountElement(Here());
            Items.push_back(ParseValue());
        }
        ++P;
        LeaveLevel();
        return TFormValue::MakeList(std::move(Items));
    }

    TFormValue ParseCollection() {
        EnterLevel(Here());
        ++P; // '<'
        std::vector<TFormItem> Items;
        while (true) {
            SkipBlanks();
            if (Peek() == '>') break;
            const TPos At = Here();
            const std::string Word = ReadIdent(false);
            // At the end of text or at a symbol, Word is empty and cannot match, so this test also
            // ends the loop for an unclosed collection.
            if (!SameWord(Word, "item"))
                Fail(At, "expected 'item' or '>', found " + FoundWord(Word));
            // An item takes a level of its own besides the collection's, so each collection nested
            // in an item's property uses two levels of MaxDepth.
            EnterLevel(At);
            CountElement(At);
            TFormItem Item;
            Item.Line = At.Line;
            // Room for the usual number of properties, so that reading them moves none.
            Item.Properties.reserve(kItemProperties);
            while (true) {
                SkipBlanks();
                const TPos PropertyAt = Here();
                // Unlike in ParseObject, "object", "inherited" and "inline" are plain property
                // names here, since items have no children. Only "end" is reserved.
                std::string Name = ReadIdent(true);
                if (Name.empty()) Fail("expected a property name or 'end', found " + Found());
                if (SameWord(Name, "end")) break;
                Item.Properties.push_back(ParseProperty(std::move(Name), PropertyAt));
            }
            LeaveLevel();
            Items.push_back(std::move(Item));
        }
        ++P;
        LeaveLevel();
        return TFormValue::MakeCollection(std::move(Items));
    }

    TFormValue ParseBinary() {
        ++P; // '{'
        std::string Bytes;
        // First digit of an unfinished pair, or -1 when none is pending. It survives blanks and
        // line ends, so "{0 A}" is the single byte 10.
        int High = -1;
        while (true) {
            SkipBlanks();
            if (Peek() == '}') break;
            const int Digit = HexValue(Peek());
            if (Digit < 0) Fail("expected a hexadecimal digit or '}', found " + Found());
            ++P;
            if (High < 0) {
                High = Digit;
            } else {
                Bytes += static_cast<char>(High * 16 + Digit);
                High = -1;
            }
        }
        if (High >= 0) Fail("odd number of hexadecimal digits in binary data");
        ++P;
        return TFormValue::MakeBinary(std::move(Bytes));
    }
};

// ---------------------------------------------------------------------------------------------
// Writer

[[noreturn]] void Reject(const std::string& What) {
    throw std::invalid_argument("cannot write text form: " + What);
}

// Appends to one buffer and checks each name just before writing it. A rejected tree therefore
// leaves partial text in Out, which WriteTextForm discards when the exception passes through.
class TWriter {
public:
    std::string Out;

    void WriteObject(const TFormObject& Object, int Level) {
        // ObjectKeyword returns the lower-case spelling, so "Object" differs from it and is
        // rejected. An empty keyword would equal the empty view returned for unknown words and
        // needs its own test.
        if (ObjectKeyword(Object.Keyword) != Object.Keyword || Object.Keyword.empty())
            Reject("unknown object keyword '" + Object.Keyword + "'");
        if (!IsIdentifier(Object.ClassName))
            Reject("invalid class name '" + Object.ClassName + "'");
        if (!Object.Name.empty() && !IsIdentifier(Object.Name))
            Reject("invalid object name '" + Object.Name + "'");
        Indent(Level);
        Out += Object.Keyword;
        Out += ' ';
        if (!Object.Name.empty()) {
            Out += Object.Name;
            Out += ": ";
        }
        Out += Object.ClassName;
        Out += kLineEnd;
        for (const TFormProperty& Property : Object.Properties) {
            // Such a name would be read back as the start of a child object. The test is here and
            // not in WriteProperty, because item properties may carry these names.
            if (!ObjectKeyword(Property.Name).empty())
                Reject("property name '" + Property.Name + "' is a keyword");
            Indent(Level + 1);
            WriteProperty(Property, Level + 1);
            Out += kLineEnd;
        }
        for (const TFormObject& Child : Object.Children) WriteObject(Child, Level + 1);
        Indent(Level);
        Out += "end";
        Out += kLineEnd;
    }

private:
    void Indent(int Level) { Out.append(size_t(2) * size_t(Level), ' '); }
    void NewLine(int Level) {
        Out += kLineEnd;
        Indent(Level);
    }

    // "Name = value", the name already indented.
    void WriteProperty(const TFormProperty& Property, int Level) {
        if (!IsDottedIdentifier(Property.Name) || SameWord(Property.Name, "end"))
            Reject("invalid property name '" + Property.Name + "'");
        Out += Property.Name;
        Out += " = ";
        WriteValue(Property.Value, Level);
    }

    // A value that starts on a line of the given level; continuation lines go one deeper.
    void WriteValue(const TFormValue& Value, int Level) {
        using K = TFormValue::TKind;
        switch (Value.Kind) {
        case K::Integer: {
            // The longest 64-bit integer, the smallest negative one, takes 20 characters, so the
            // conversion cannot run out of room and its error code need not be tested.
            std::array<char, 24> Buffer;
            const auto Result =
                std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value.Integer);
            Out.append(Buffer.data(), Result.ptr);
            return;
        }
        case K::Float: {
            // "inf" and "nan" have no float notation here; ParseValue would take those words as
            // identifiers.
            if (!std::isfinite(Value.Float)) Reject("non-finite float");
            std::array<char, 40> Buffer;
            const auto Result =
                std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value.Float);
            const std::string_view Text(Buffer.data(), size_t(Result.ptr - Buffer.data()));
            Out += Text;
            // Without the suffix 1.0 would be written as "1" and read back as an Integer. A form
            // such as "1e+20" already reads as a float, and negative zero becomes "-0.0", which
            // keeps its sign.
            if (Text.find_first_of(".e") == std::string_view::npos) Out += ".0";
            return;
        }
        case K::Identifier:
            if (!IsDottedIdentifier(Value.Text)) Reject("invalid identifier '" + Value.Text + "'");
            Out += Value.Text;
            return;
        case K::String:
            WriteString(Value.Text, Level);
            return;
        case K::Set:
            Out += '[';
            for (size_t I = 0; I < Value.Members.size(); ++I) {
                if (!IsIdentifier(Value.Members[I]))
                    Reject("invalid set member '" + Value.Members[I] + "'");
                if (I > 0) Out += ", ";
                Out += Value.Members[I];
            }
            Out += ']';
            return;
        case K::List:
            Out += '(';
            for (const TFormValue& Item : Value.Items) {
                NewLine(Level + 1);
                // The item counts as starting on its own line, so a list inside it places its
                // items one level deeper again.
                WriteValue(Item, Level + 1);
            }
            Out += ')';
            return;
        case K::Collection:
            Out += '<';
            for (const TFormItem& Item : Value.CollectionItems) {
                NewLine(Level + 1);
                Out += "item";
                for (const TFormProperty& Property : Item.Properties) {
                    NewLine(Level + 2);
                    WriteProperty(Property, Level + 2);
                }
                NewLine(Level + 1);
                Out += "end";
            }
            Out += '>';
            return;
        case K::Binary:
            Out += '{';
            for (size_t I = 0; I < Value.Text.size(); ++I) {
                // True for the first byte as well, so digits always start on a new line, while
                // empty data stays "{}".
                if (I % kBinaryChunk == 0) NewLine(Level + 1);
                // The unsigned type keeps both table indexes within 0 to 15 for bytes of 128 and
                // above. Byte 175 gives 10 and 15, written "AF".
                const auto Byte = static_cast<unsigned char>(Value.Text[I]);
                Out += "0123456789ABCDEF"[Byte >> 4];
                Out += "0123456789ABCDEF"[Byte & 15];
            }
            Out += '}';
            return;
        }
        // Each case above returns, so this is reached only when Kind holds a number outside the
        // enumeration.
        Reject("unknown value kind");
    }

    void WriteString(std::string_view Text, int Level) {
        if (Text.empty()) {
            Out += "''";
            return;
        }
        if (Text.size() <= kStringChunk) {
            WritePieces(Text);
            return;
        }
        // A string of 130 characters gives chunks of 64, 64 and 2, with " +" after the first two.
        // The "+" is required, because ParsePieces does not continue across a line end.
        for (size_t From = 0; From < Text.size(); From += kStringChunk) {
            NewLine(Level + 1);
            WritePieces(Text.substr(From, kStringChunk));
            if (From + kStringChunk < Text.size()) Out += " +";
        }
    }

    // Quoted runs of ordinary characters and "#n" for control characters and the apostrophe.
    void WritePieces(std::string_view Text) {
        bool Quoted = false;
        for (const char C : Text) {
            const auto Code = static_cast<unsigned char>(C);
            const bool Ordinary = Code >= 32 && C != '\'';
            // One apostrophe both opens and closes a run, so it is written whenever the kind of
            // character changes. The text it's followed by CR passes through four changes and
            // becomes 'it'#39's'#13.
            if (Ordinary != Quoted) {
                Out += '\'';
                Quoted = Ordinary;
            }
            if (Ordinary) {
                Out += C;
            } else {
                Out += '#';
                Out += std::to_string(Code);
            }
        }
        // Closes a run still open at the end of the text, so each chunk from WriteString is
        // complete on its own line.
        if (Quoted) Out += '\'';
    }
};

} // namespace

ETextFormError::ETextFormError(int32_t Line, int32_t Column, const std::string& Reason)
    : std::runtime_error("Line " + std::to_string(Line) + ", column " + std::to_string(Column) +
                         ": " + Reason),
      Line(Line), Column(Column), Reason(Reason) {}

TFormValue TFormValue::MakeInteger(int64_t Value) {
    TFormValue V;
    V.Kind = TKind::Integer;
    V.Integer = Value;
    return V;
}

TFormValue TFormValue::MakeFloat(double Value) {
    TFormValue V;
    V.Kind = TKind::Float;
    V.Float = Value;
    return V;
}

TFormValue TFormValue::MakeIdentifier(std::string Name) {
    TFormValue V;
    V.Kind = TKind::Identifier;
    V.Text = std::move(Name);
    return V;
}

TFormValue TFormValue::MakeString(std::string Bytes) {
    TFormValue V;
    V.Kind = TKind::String;
    V.Text = std::move(Bytes);
    return V;
}

TFormValue TFormValue::MakeSet(std::vector<std::string> Members) {
    TFormValue V;
    V.Kind = TKind::Set;
    V.Members = std::move(Members);
    return V;
}

TFormValue TFormValue::MakeList(std::vector<TFormValue> Items) {
    TFormValue V;
    V.Kind = TKind::List;
    V.Items = std::move(Items);
    return V;
}

TFormValue TFormValue::MakeStringList(const std::vector<std::string>& Strings) {
    std::vector<TFormValue> Items;
    Items.reserve(Strings.size());
    // Each string is copied, so the caller's vector is left unchanged.
    for (const std::string& S : Strings) Items.push_back(MakeString(S));
    return MakeList(std::move(Items));
}

TFormValue TFormValue::MakeCollection(std::vector<TFormItem> Items) {
    TFormValue V;
    V.Kind = TKind::Collection;
    V.CollectionItems = std::move(Items);
    return V;
}

TFormValue TFormValue::MakeBinary(std::string Bytes) {
    TFormValue V;
    V.Kind = TKind::Binary;
    V.Text = std::move(Bytes);
    return V;
}

bool operator==(const TFormValue& A, const TFormValue& B) {
    // The kind is part of the value: integer 1 differs from float 1.0, and the identifier abc
    // differs from the string 'abc' although both are held in Text.
    if (A.Kind != B.Kind) return false;
    using K = TFormValue::TKind;
    switch (A.Kind) {
    case K::Integer:
        return A.Integer == B.Integer;
    case K::Float:
        // Comparing bits tells 0.0 from -0.0, and makes a NaN equal to another with the same bits,
        // which == on doubles would not.
        return std::bit_cast<uint64_t>(A.Float) == std::bit_cast<uint64_t>(B.Float);
    case K::Identifier:
    case K::String:
    case K::Binary:
        return A.Text == B.Text;
    case K::Set:
        return A.Members == B.Members;
    case K::List:
        return A.Items == B.Items;
    case K::Collection:
        return A.CollectionItems == B.CollectionItems;
    }
    return false;
}

bool operator==(const TFormItem& A, const TFormItem& B) {
    // Line is left out, so an item read from text can equal one built in code.
    return A.Properties == B.Properties;
}

bool operator==(const TFormProperty& A, const TFormProperty& B) {
    return A.Name == B.Name && A.Value == B.Value;
}

bool operator==(const TFormObject& A, const TFormObject& B) {
    // Properties and children are compared in order, and names with regard to case. Through the
    // vectors the comparison recurses into the whole tree.
    return A.Keyword == B.Keyword && A.Name == B.Name && A.ClassName == B.ClassName &&
           A.Properties == B.Properties && A.Children == B.Children;
}

TFormObject ParseTextForm(std::string_view Text, const TTextFormLimits& Limits) {
    // The temporary parser lives until the end of this expression, as do the arguments it refers
    // to. The returned tree owns its strings and does not point into Text.
    return TParser(Text, Limits).ParseRoot();
}

std::string WriteTextForm(const TFormObject& Root) {
    TWriter Writer;
    Writer.WriteObject(Root, 0);
    // Out is a member, not a local variable, so returning it without the move would copy the whole
    // text.
    return std::move(Writer.Out);
}

} // namespace kalvet
