// Windows-1250 tables, best-fit conversion from Unicode, UTF-8 helpers and the shared
// character utilities.
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kalvet {
namespace codepage {
namespace {
// Converts text between the 8-bit code page and UTF-8 and offers blank-skipping, comparison and
// case helpers for code-page bytes. The way from Unicode goes through one table of 65536 entries,
// filled from the generated tables on first use and only read afterwards. DecodeUtf8InPlace checks
// and decodes UTF-8, passing each multi-byte code point to FromUnicode; Utf8ToAnsi runs it on a
// copy. IsMultiByteUtf8 applies the same byte rules but stops at the first violation, so the two
// must stay in step.
struct BestFit {
    char16_t code;
    uint8_t byte;
};
} // namespace

#include "platform/codepage_tables.inc"

namespace {

// Unicode -> byte for the whole basic plane: low 8 bits the byte, bit 8 set when the
// byte holds the character exactly. Built once from the generated tables.
struct ReverseTable {
    // Entries need nine bits, hence uint16_t: an exact '?' is stored as 0x13F, while a character
    // with no counterpart is plain 0x3F.
    std::array<uint16_t, 0x10000> map{};
    ReverseTable() {
        map.fill('?');
        for (const BestFit& f : kBestFit) map[f.code] = f.byte;
        // Runs last so that an exact mapping overrides both the '?' filler and a best-fit entry
        // for the same code point.
        for (int b = 0; b < 256; ++b) map[kToUnicode[b]] = static_cast<uint16_t>(0x100 | b);
    }
};

// The local static is built on the first call, and C++ guarantees that concurrent first calls
// build it once.
const ReverseTable& Reverse() {
    static const ReverseTable table;
    return table;
}

} // namespace

uint8_t FromUnicode(char32_t c, bool* exact) {
    // The range test comes before the index because the table ends at 0xFFFF.
    uint16_t v = c < 0x10000 ? Reverse().map[c] : uint16_t('?');
    if (exact) *exact = (v & 0x100) != 0;
    return static_cast<uint8_t>(v);
}

} // namespace codepage

// Pos must be at least 1, since S[Pos - 1] is read. An empty S returns true at once with Pos
// unchanged.
bool SkipBlankChars(std::string_view S, int32_t& Pos) {
    const auto len = static_cast<int32_t>(S.size());
    while (Pos <= len && IsSpaceChar(S[Pos - 1]) && !IsLineBreakChar(S[Pos - 1])) ++Pos;
    return Pos > len;
}

// Only LF is counted, so a CR LF pair is one line and a lone CR none: from Pos 1 in "\r\n\n x" the
// result is 2 and Pos ends at 5. When the result is -1 the count is lost, but Pos has still moved
// past the end.
int32_t SkipBlankCharsCountLines(std::string_view S, int32_t& Pos) {
    const auto len = static_cast<int32_t>(S.size());
    int32_t lines = 0;
    while (Pos <= len && IsSpaceChar(S[Pos - 1])) {
        if (S[Pos - 1] == LF) ++lines;
        ++Pos;
    }
    return Pos > len ? -1 : lines;
}

bool IsBlankText(std::string_view S) {
    return std::all_of(S.begin(), S.end(), [](char c) { return IsSpaceChar(c); });
}

// Comparing byte by byte is enough because each character is one byte, so folding case never
// changes a length.
bool SameTextCI(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpperChar(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowerChar(c);
    return r;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    // Enough for pure ASCII; other characters take two or three bytes and let the string grow.
    out.reserve(ansi.size());
    for (char ch : ansi) {
        const char32_t u = codepage::ToUnicode(static_cast<uint8_t>(ch));
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            // U+0105 gives 0xC4 0x85: the upper bits 4 go into the lead byte, the low six bits 5
            // into the next.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes suffice for the rest, as the table holds 16-bit code points.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, int64_t* replaced) {
    std::string out(utf8);
    const size_t n = DecodeUtf8InPlace(out.data(), out.size(), replaced);
    out.resize(n);
    return out;
}

bool IsMultiByteUtf8(std::string_view bytes) {
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    bool multiByte = false;
    size_t r = 0;
    while (r < size) {
        const uint8_t b0 = in[r];
        if (b0 < 0x80) {
            ++r;
            continue;
        }
        // Length and the allowed range of the second byte (well-formed UTF-8 table).
        size_t len = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            // The narrowed second-byte ranges reject overlong forms after 0xE0 and 0xF0,
            // surrogates after 0xED and values above U+10FFFF after 0xF4.
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end fails the whole text; the test also keeps the reads below
        // inside the buffer.
        if (r + len > size) return false;
        if (in[r + 1] < lo || in[r + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if (in[r + k] < 0x80 || in[r + k] > 0xBF) return false;
        multiByte = true;
        r += len;
    }
    return multiByte;
}

// Input and output share the buffer, which works because w never passes r: each step writes no
// more bytes than it consumes.
size_t DecodeUtf8InPlace(char* data, size_t size, int64_t* replaced) {
    const auto* in = reinterpret_cast<const uint8_t*>(data);
    size_t r = 0, w = 0;
    int64_t lost = 0;
    while (r < size) {
        // ASCII runs dominate real files: copy them eight bytes at a time.
        while (r + 8 <= size) {
            uint64_t block;
            std::memcpy(&block, in + r, 8);
            // A set top bit in any of the eight bytes means non-ASCII, so the block is left to the
            // single-character path.
            if (block & 0x8080808080808080ULL) break;
            // memmove, because once w lags behind r by fewer than eight bytes the two ranges
            // overlap.
            std::memmove(data + w, in + r, 8);
            r += 8;
            w += 8;
        }
        if (r >= size) break;
        const uint8_t b0 = in[r];
        if (b0 < 0x80) {
            data[w++] = static_cast<char>(b0);
            ++r;
            continue;
        }
        // Length and the allowed range of the second byte (well-formed UTF-8 table).
        int len = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        }
        if (len == 0) { // a byte that never starts a sequence
            data[w++] = '?';
            ++lost;
            ++r;
            continue;
        }
        // Consume the maximal well-formed prefix; an incomplete one becomes one '?'.
        size_t k = 1;
        bool ok = true;
        for (; k < static_cast<size_t>(len); ++k) {
            if (r + k >= size) {
                ok = false;
                break;
            }
            const uint8_t b = in[r + k];
            const uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (b < l || b > h) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Skips only the accepted bytes; the one that broke the sequence is examined again as a
        // possible start. E2 82 41 thus becomes "?A" with one loss.
        r += k;
        if (!ok) {
            data[w++] = '?';
            ++lost;
            continue;
        }
        bool exact = false;
        // A four-byte sequence yields a code point above 0xFFFF and so becomes a single '?'.
        data[w++] = static_cast<char>(codepage::FromUnicode(cp, &exact));
        // Best-fit substitutes count as losses too, not just '?'.
        if (!exact) ++lost;
    }
    if (replaced) *replaced = lost;
    return w;
}

} // namespace kalvet
