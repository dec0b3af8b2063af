// The program's 8-bit code page (Windows-1250): byte <-> Unicode tables, best-fit
// conversion, and the character utilities that the editor, lexer, expression engine
// and search share. All functions work on bytes of this code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kalvet {

namespace codepage {

// Generated tables (codepage_tables.inc); indexed by the byte value.
extern const char16_t kToUnicode[256];
extern const uint8_t kUpper[256];
extern const uint8_t kLower[256];
// Bit 0: letter by the Unicode properties of the byte's character.
extern const uint8_t kFlags[256];

// Unicode code point of a code-page byte; the five bytes the code page leaves
// undefined map to the C1 control of the same value.
[[nodiscard]] inline char32_t ToUnicode(uint8_t b) {
    return kToUnicode[b];
}

// Code-page byte for a code point. Characters the code page lacks map to a best-fit
// base character (n for ñ, u for ü, " for ‟) or to '?'; *exact (when given) tells
// whether the byte holds the character itself.
[[nodiscard]] uint8_t FromUnicode(char32_t c, bool* exact = nullptr);

} // namespace codepage

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';

[[nodiscard]] inline bool IsLineBreakChar(char c) {
    return c == CR || c == LF;
}
[[nodiscard]] inline bool IsSpaceChar(char c) {
    return c == '\t' || c == LF || c == CR || c == ' ';
}
// Letter test of the code page (Polish letters count) or '_'.
[[nodiscard]] inline bool IsLetterChar(char c) {
    return (codepage::kFlags[static_cast<uint8_t>(c)] & 1) != 0 || c == '_';
}
[[nodiscard]] inline bool IsWordChar(char c) {
    return IsLetterChar(c) || (c >= '0' && c <= '9');
}
[[nodiscard]] inline char UpperChar(char c) {
    return static_cast<char>(codepage::kUpper[static_cast<uint8_t>(c)]);
}
[[nodiscard]] inline char LowerChar(char c) {
    return static_cast<char>(codepage::kLower[static_cast<uint8_t>(c)]);
}

// Advances Pos (one-based) over blanks that are not line breaks; true when it ran
// past the end of S.
bool SkipBlankChars(std::string_view S, int32_t& Pos);
// Advances Pos (one-based) over all blanks, line breaks included; -1 when it ran past
// the end of S, else the number of LF characters passed.
int32_t SkipBlankCharsCountLines(std::string_view S, int32_t& Pos);
// Every character of S is a blank (an empty S is blank).
[[nodiscard]] bool IsBlankText(std::string_view S);

// Case-insensitive equality by UpperChar, the search engine's stand-in for the
// locale comparison.
[[nodiscard]] bool SameTextCI(std::string_view a, std::string_view b);
[[nodiscard]] std::string UpperCase(std::string_view s);
[[nodiscard]] std::string LowerCase(std::string_view s);

// Conversions between the code page and UTF-8 (for the user-interface boundary, the
// command-line tool and tests). Ill-formed UTF-8 becomes '?' per maximal ill-formed
// subsequence; *replaced counts characters that did not convert exactly.
[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);
[[nodiscard]] std::string Utf8ToAnsi(std::string_view utf8, int64_t* replaced = nullptr);
// Decodes UTF-8 in place into code-page bytes (the result is never longer than the
// input) and returns the new length. Characters beyond the basic plane become '?'.
size_t DecodeUtf8InPlace(char* data, size_t size, int64_t* replaced = nullptr);
// Well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF) holding at
// least one multi-byte character: a text that an 8-bit file of the code page is unlikely to be.
[[nodiscard]] bool IsMultiByteUtf8(std::string_view bytes);

} // namespace kalvet
