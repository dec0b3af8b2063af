// Re-encoding of the Polish letters of a whole document between Windows-1250, ISO-8859-2
// and plain ASCII: byte-for-byte substitutions on the editor's text in place.
#pragma once

#include "editor/model/memo.h"

#include <array>
#include <cstdint>

namespace kalvet {

enum TPolishEncoding : uint8_t {
    peIso,       // Windows-1250 codes of ą Ą ś Ś ź Ź to their ISO-8859-2 codes
    peWindows,   // the reverse
    peNonPolish, // every Polish letter (Windows-1250) to its base Latin letter
};

// What each byte becomes under the command: the command's rows applied in their order.
[[nodiscard]] const std::array<uint8_t, 256>& PolishEncodingTable(TPolishEncoding encoding);

// Converts the whole text of the editor (the selection is not consulted) in one pass, as one
// edit that one undo step takes back exactly. Caret, selection and bookmarks keep their
// places (the text keeps its length and lines). The editor counts as modified afterwards even
// when no byte changed. A read-only editor is left alone (and unmodified).
void EncodePolishText(TCustomSyntaxMemo& memo, TPolishEncoding encoding);

} // namespace kalvet
