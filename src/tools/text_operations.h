// Text functions of the tools: first-letter case, the case of inserted markup, reading a line
// number typed by the user, and the relative path of a file as a web page writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalvet {

// Changes the case (upper when upper, else lower) of the first character of text (unless
// inner) and of every character that directly follows a space (0x20); all other characters
// keep theirs. Only the space separates words: a tab or a line break does not, and of two
// spaces in a row only the second one "follows" the first, so the character after the pair
// keeps its case.
[[nodiscard]] std::string ChangeFirstLetterCase(std::string_view text, bool upper, bool inner);

// The whole text in upper case when upper, else in lower case (code-page case mapping).
[[nodiscard]] std::string HtmlCase(std::string_view text, bool upper);

// A decimal integer with an optional sign, blanks around it allowed; values beyond the 32-bit
// range are clamped to it. No value for anything else (an empty text included).
[[nodiscard]] std::optional<int32_t> ParseLineNumber(std::string_view text);

// The path of target relative to the folder of document, with "/" between segments. Both
// paths are absolute; "\" and "/" both separate segments. Paths with different drive parts
// ("C:" or none) give target's full path. Segments compare without regard to letter case in
// paths with a drive letter (Windows) and exactly otherwise.
[[nodiscard]] std::string RelativeFilePath(std::string_view document, std::string_view target);

// A path (UTF-8, as file names come) as text of the document (code page): every "\" becomes
// "/"; a character the code page lacks, and every byte of ill-formed UTF-8, is written as
// "%XX" escapes of its UTF-8 bytes, as a web address carries it.
[[nodiscard]] std::string HtmlPathText(std::string_view path);

} // namespace kalvet
