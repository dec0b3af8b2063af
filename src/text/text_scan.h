// TPlainScanner: finds the start offsets at which a fixed search text stands in a text, case
// sensitive or by the code page's upper-case mapping. It only proposes candidates in order;
// the caller decides which of them count (whole words), so results equal a scan that compares
// at every position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kalvet {

class TPlainScanner {
public:
    // needle must not be empty.
    void Setup(std::string_view needle, bool caseSensitive);

    [[nodiscard]] const std::string& Needle() const { return FNeedle; }
    [[nodiscard]] bool CaseSensitive() const { return FCaseSensitive; }

    // Whether the needle stands at offset pos of text (pos + needle length <= text length).
    [[nodiscard]] bool EqualAt(std::string_view text, int32_t pos) const;
    // The first offset in [from, last] (zero-based start offsets) where the needle stands,
    // searching upward, or -1; the needle must fit in text at last.
    [[nodiscard]] int32_t FindForward(std::string_view text, int32_t from, int32_t last) const;
    // The same, searching downward from last to from.
    [[nodiscard]] int32_t FindBackward(std::string_view text, int32_t from, int32_t last) const;

private:
    std::string FNeedle;
    std::string FFolded; // the needle mapped to upper case (equals FNeedle when case sensitive)
    bool FCaseSensitive = true;
    // The one or two byte values that match the needle's first and last characters.
    uint8_t FFirst[2] = {0, 0};
    uint8_t FLast[2] = {0, 0};
};

} // namespace kalvet
