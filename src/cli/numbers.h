// The one integer parser of the command-line tool: a whole argument in decimal, optionally
// signed, within 64 bits; anything else (empty text, trailing characters, overflow) is no number.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kalvet::cli {

inline std::optional<int64_t> ParseInt64(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace kalvet::cli
