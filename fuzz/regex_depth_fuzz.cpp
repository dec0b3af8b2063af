// Deep and long expressions: a piece of the input repeated up to 60,000 times around a middle,
// and a text likewise repeated, compiled and matched at a few positions. The compiler must
// refuse or compile and the matcher answer within its budget, neither running out of stack.
#include "regex/regex.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Repeated(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

} // namespace

// Input: count (2 bytes), modifiers, then opening piece, middle, closing piece and text
// separated by zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 512) return 0;
    const size_t times = (size_t(data[0]) << 8 | data[1]) % 60001;
    const auto modifiers = uint16_t(data[2] & 63);
    std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string_view parts[4];
    for (std::string_view& part : parts) {
        const size_t zero = rest.find('\0');
        part = rest.substr(0, zero);
        rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
    }
    if (parts[0].size() * times > 200000 || parts[2].size() * times > 200000) return 0;
    const std::string pattern =
        Repeated(parts[0], times) + std::string(parts[1]) + Repeated(parts[2], times);
    const std::string text =
        Repeated(parts[3], std::min<size_t>(times, 200000 / (parts[3].size() + 1)));

    kalvet::TecRegExpr re(pattern, modifiers);
    try {
        re.Compile();
    } catch (const kalvet::RegExprError&) {
        return 0;
    }
    const auto last = int32_t(text.size()) + 1;
    for (const int32_t start : {1, 2, last}) {
        int32_t pos = start;
        const bool matched = re.Match(text, pos);
        if (matched && (pos < start || pos > last)) std::abort();
    }
    return 0;
}
