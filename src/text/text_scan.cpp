// Candidate scan for a fixed search text, sixteen start positions at a time (thirty-two with
// AVX2): a position is a candidate when both its first and its last character can match (each
// character has at most two byte values under the code page's upper-case mapping); candidates
// are then compared in full. Positions are visited in order, so the first hit is the one a
// plain scan would find.
#include "text/text_scan.h"

#include "platform/codepage.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kalvet {
namespace {

// The byte values whose upper-case mapping equals that of c (c itself first).
void CaseVariants(uint8_t c, bool caseSensitive, uint8_t out[2]) {
    out[0] = out[1] = c;
    if (caseSensitive) return;
    for (int b = 0; b < 256; ++b)
        if (b != c && codepage::kUpper[b] == codepage::kUpper[c]) out[1] = uint8_t(b);
}

#if defined(__x86_64__)
// The forward candidate scan thirty-two positions at a time, for processors with AVX2; returns
// the first position in [from, last] where EqualAt holds, or where the blocks end (at most
// last + 1) when none does, so that the caller's loop finishes the rest.
__attribute__((target("avx2"))) int32_t ForwardBlocksAvx2(const TPlainScanner& scanner,
                                                          std::string_view text, int32_t from,
                                                          int32_t last, const uint8_t first[2],
                                                          const uint8_t lastChar[2], bool& found) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t tail = int32_t(scanner.Needle().size()) - 1;
    const __m256i f0 = _mm256_set1_epi8(char(first[0])), f1 = _mm256_set1_epi8(char(first[1]));
    const __m256i l0 = _mm256_set1_epi8(char(lastChar[0]));
    const __m256i l1 = _mm256_set1_epi8(char(lastChar[1]));
    int32_t i = from;
    for (; i + 31 <= last; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + tail));
        const __m256i m =
            _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, f0), _mm256_cmpeq_epi8(a, f1)),
                             _mm256_or_si256(_mm256_cmpeq_epi8(b, l0), _mm256_cmpeq_epi8(b, l1)));
        auto mask = unsigned(_mm256_movemask_epi8(m));
        while (mask) {
            const int32_t pos = i + __builtin_ctz(mask);
            if (scanner.EqualAt(text, pos)) {
                found = true;
                return pos;
            }
            mask &= mask - 1;
        }
    }
    found = false;
    return i;
}

// Set during static initialisation, which may run before the processor model is known.
const bool kHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

void TPlainScanner::Setup(std::string_view needle, bool caseSensitive) {
    FNeedle.assign(needle);
    FCaseSensitive = caseSensitive;
    FFolded = caseSensitive ? FNeedle : UpperCase(FNeedle);
    CaseVariants(uint8_t(FNeedle.front()), caseSensitive, FFirst);
    CaseVariants(uint8_t(FNeedle.back()), caseSensitive, FLast);
}

bool TPlainScanner::EqualAt(std::string_view text, int32_t pos) const {
    const char* p = text.data() + pos;
    const size_t n = FNeedle.size();
    if (FCaseSensitive) return std::memcmp(p, FNeedle.data(), n) == 0;
    const char* f = FFolded.data();
    for (size_t k = 0; k < n; ++k)
        if (codepage::kUpper[uint8_t(p[k])] != uint8_t(f[k])) return false;
    return true;
}

int32_t TPlainScanner::FindForward(std::string_view text, int32_t from, int32_t last) const {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t tail = int32_t(FNeedle.size()) - 1;
    int32_t i = from;
#if defined(__x86_64__)
    if (kHaveAvx2) {
        bool found = false;
        i = ForwardBlocksAvx2(*this, text, from, last, FFirst, FLast, found);
        if (found) return i;
    }
#endif
#if defined(__SSE2__)
    const __m128i f0 = _mm_set1_epi8(char(FFirst[0])), f1 = _mm_set1_epi8(char(FFirst[1]));
    const __m128i l0 = _mm_set1_epi8(char(FLast[0])), l1 = _mm_set1_epi8(char(FLast[1]));
    for (; i + 15 <= last; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + tail));
        const __m128i first = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
        const __m128i lastc = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(first, lastc)));
        while (mask) {
            const int32_t pos = i + __builtin_ctz(mask);
            if (EqualAt(text, pos)) return pos;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= last; ++i)
        if ((s[i] == FFirst[0] || s[i] == FFirst[1]) && EqualAt(text, i)) return i;
    return -1;
}

int32_t TPlainScanner::FindBackward(std::string_view text, int32_t from, int32_t last) const {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = last;
#if defined(__SSE2__)
    const int32_t tail = int32_t(FNeedle.size()) - 1;
    const __m128i f0 = _mm_set1_epi8(char(FFirst[0])), f1 = _mm_set1_epi8(char(FFirst[1]));
    const __m128i l0 = _mm_set1_epi8(char(FLast[0])), l1 = _mm_set1_epi8(char(FLast[1]));
    // Blocks of sixteen start positions [i - 15, i], the highest position first.
    for (; i - 15 >= from; i -= 16) {
        const int32_t base = i - 15;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base + tail));
        const __m128i first = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
        const __m128i lastc = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(first, lastc)));
        while (mask) {
            const int bit = 31 - __builtin_clz(mask);
            if (EqualAt(text, base + bit)) return base + bit;
            mask &= ~(1u << bit);
        }
    }
#endif
    for (; i >= from; --i)
        if ((s[i] == FFirst[0] || s[i] == FFirst[1]) && EqualAt(text, i)) return i;
    return -1;
}

} // namespace kalvet
