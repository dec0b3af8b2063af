// The text form of component streams (the format of lexer library files): a generic tree of
// objects, properties and values, its reader and its canonical writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

// Notation (8-bit text; line ends CR LF, LF or CR; blanks are the characters 1 to 32):
//
//   object Name: ClassName        "inherited" or "inline" may stand for "object";
//     Prop = value                "object ClassName" is an object without a name
//     Sub.Prop = value            dotted property names
//     object Child: TChild ... end
//   end
//
// Values: integers ("-13", "$FF"), floats ("1.5", "-2e-3"), identifiers ("clNone",
// "frmMain.miSyntax"), strings ("'it'#39's'#13#10"), sets ("[fsBold, fsItalic]"), lists of
// values in parentheses, collections ("<item Prop = value end>") and binary data ("{0AFF}").
// A string is a sequence of pieces with nothing between them: a quoted run (an apostrophe is
// doubled inside it) or "#n", the character with decimal code n (0 to 255). Pieces may also be
// joined by "+", with blanks and line ends around it. List items are separated by blanks.
// Keywords ("object", "inherited", "inline", "item", "end") are read without regard to case.
//
// The writer produces one canonical layout (every line ends with CR LF; each nesting level
// indents by two spaces; a value's continuation lines sit one level deeper than the line on
// which the value starts):
//   - "object Name: ClassName" ("object ClassName" when the name is empty), the properties and
//     the children one level deeper, then "end";
//   - property lines "Name = value"; integers in decimal; floats in the shortest form that reads
//     back exactly, with ".0" added when that form has neither a point nor an exponent;
//     identifiers as they are; sets "[a, b]" or "[]";
//   - strings: "''" when empty, else pieces: quoted runs of the characters 32 and above except
//     the apostrophe, and "#n" for every character below 32 and for the apostrophe (#39);
//     characters 128 to 255 are written as they are;
//   - a string of more than 64 characters starts on the next line (so a property line ends with
//     "= ", and a list item's own line holds only its indentation); it is cut into chunks of 64
//     characters of the string, counted before notation (a character written as "#13" counts
//     as one), one chunk per line, every line but the last ending with " +". A "#n" piece never
//     straddles two lines, and a quoted run is closed at the end of each chunk;
//   - lists "(", one item per line, ")" right after the last item ("()" when empty);
//   - collections "<", per item a line "item", its properties one level deeper and a line
//     "end", ">" right after the last "end" ("<>" when empty);
//   - binary data "{", upper-case hexadecimal digits, 64 per line, "}" right after the last
//     digit ("{}" when empty).

struct TFormProperty;

// One item of a collection value.
struct TFormItem {
    std::vector<TFormProperty> Properties;
    int32_t Line = 0; // line of "item" when read, 1-based; 0 when built in code
    friend bool operator==(const TFormItem& A, const TFormItem& B);
};

// A property value. Only the fields that belong to Kind are meaningful.
struct TFormValue {
    enum class TKind : uint8_t {
        Integer,
        Float,
        Identifier,
        String,
        Set,
        List,
        Collection,
        Binary
    };
    TKind Kind = TKind::Integer;
    int64_t Integer = 0;                    // Integer
    double Float = 0.0;                     // Float
    std::string Text;                       // Identifier name, String or Binary bytes
    std::vector<std::string> Members;       // Set members
    std::vector<TFormValue> Items;          // List items
    std::vector<TFormItem> CollectionItems; // Collection items

    [[nodiscard]] static TFormValue MakeInteger(int64_t Value);
    [[nodiscard]] static TFormValue MakeFloat(double Value);
    [[nodiscard]] static TFormValue MakeIdentifier(std::string Name);
    [[nodiscard]] static TFormValue MakeString(std::string Bytes);
    [[nodiscard]] static TFormValue MakeSet(std::vector<std::string> Members);
    [[nodiscard]] static TFormValue MakeList(std::vector<TFormValue> Items);
    [[nodiscard]] static TFormValue MakeStringList(const std::vector<std::string>& Strings);
    [[nodiscard]] static TFormValue MakeCollection(std::vector<TFormItem> Items);
    [[nodiscard]] static TFormValue MakeBinary(std::string Bytes);

    // Compares the kind and the fields of that kind; floats compare bit for bit.
    friend bool operator==(const TFormValue& A, const TFormValue& B);
};

struct TFormProperty {
    std::string Name; // dotted for sub-properties, e.g. "Font.Name"
    TFormValue Value;
    int32_t Line = 0, Column = 0; // 1-based position of the name when read; 0 when built in code
    // Compares name and value, not the position.
    friend bool operator==(const TFormProperty& A, const TFormProperty& B);
};

struct TFormObject {
    std::string Keyword = "object"; // "object", "inherited" or "inline" (lower case)
    std::string Name;               // may be empty
    std::string ClassName;
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;
    int32_t Line = 0; // line of the keyword when read; 0 when built in code
    // Compares everything but the line numbers.
    friend bool operator==(const TFormObject& A, const TFormObject& B);
};

// A text that cannot be read. what() is "Line L, column C: " + Reason; L and C are 1-based,
// C counts bytes (a tab is one column).
class ETextFormError : public std::runtime_error {
public:
    ETextFormError(int32_t Line, int32_t Column, const std::string& Reason);
    int32_t Line;
    int32_t Column;
    std::string Reason;
};

// Bounds that keep a hostile text from exhausting the stack or the memory.
struct TTextFormLimits {
    size_t MaxSize = 64u << 20;    // bytes of text
    int32_t MaxDepth = 100;        // nesting of objects, lists, collections and items
    int64_t MaxElements = 1000000; // objects, properties, collection and list items, set members
};

// Reads one root object followed by nothing but blanks. Throws ETextFormError.
[[nodiscard]] TFormObject ParseTextForm(std::string_view Text, const TTextFormLimits& Limits = {});

// Writes the canonical layout described above. Throws std::invalid_argument for a tree that the
// notation cannot express: a name, class name, identifier or set member that is not an
// identifier, a property name "end" (or, among an object's own properties, "object", "inherited"
// or "inline", in any case), an unknown object keyword, a non-finite float.
[[nodiscard]] std::string WriteTextForm(const TFormObject& Root);

} // namespace kalvet
