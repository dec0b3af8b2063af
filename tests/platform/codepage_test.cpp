// Code page tables, best fit, case mapping and the blank-skipping utilities.
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace kalvet {
namespace {

char B(unsigned v) {
    return static_cast<char>(v);
}

TEST(CodePage, EveryByteRoundTripsThroughUnicode) {
    for (int b = 0; b < 256; ++b) {
        bool exact = false;
        EXPECT_EQ(codepage::FromUnicode(codepage::ToUnicode(uint8_t(b)), &exact), b);
        EXPECT_TRUE(exact) << b;
    }
    // The undefined bytes stand for the C1 controls of the same value.
    for (unsigned b : {0x81u, 0x83u, 0x88u, 0x90u, 0x98u})
        EXPECT_EQ(codepage::ToUnicode(uint8_t(b)), b);
    EXPECT_EQ(codepage::ToUnicode(0xB9), U'ą');
    EXPECT_EQ(codepage::ToUnicode(0x80), U'€');
    EXPECT_EQ(codepage::ToUnicode(0x93), U'“');
}

TEST(CodePage, BestFitAndReplacement) {
    struct Case {
        char32_t in;
        unsigned out;
        bool exact;
    } cases[] = {
        {U'é', 0xE9, true},  {U'ł', 0xB3, true},      {U'ñ', 'n', false},  {U'Ñ', 'N', false},
        {U'å', 'a', false},  {U'ø', 'o', false},      {U'‟', '"', false},  {U'‒', '-', false},
        {U'Ａ', 'A', false}, {U'\u2009', ' ', false}, {U'漢', '?', false}, {0x1F600, '?', false},
        {U'“', 0x93, true},  {U'A', 'A', true},
    };
    for (const Case& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(codepage::FromUnicode(c.in, &exact), c.out) << uint32_t(c.in);
        EXPECT_EQ(exact, c.exact) << uint32_t(c.in);
    }
}

TEST(CodePage, LetterTestAndCaseMapping) {
    // ą Ą ś Ś ź Ź ł Ł ż Ż
    const unsigned pairs[][2] = {{0xB9, 0xA5}, {0x9C, 0x8C}, {0x9F, 0x8F}, {0xB3, 0xA3},
                                 {0xBF, 0xAF}, {'a', 'A'},   {0xE9, 0xC9}};
    for (auto [lower, upper] : pairs) {
        EXPECT_EQ(UpperChar(B(lower)), B(upper));
        EXPECT_EQ(LowerChar(B(upper)), B(lower));
        EXPECT_TRUE(IsLetterChar(B(lower)));
        EXPECT_TRUE(IsWordChar(B(upper)));
    }
    // ß and µ are letters without a single-character partner in the code page.
    for (unsigned keep : {0xDFu, 0xB5u}) {
        EXPECT_EQ(UpperChar(B(keep)), B(keep));
        EXPECT_EQ(LowerChar(B(keep)), B(keep));
        EXPECT_TRUE(IsLetterChar(B(keep)));
    }
    EXPECT_TRUE(IsLetterChar('_'));
    EXPECT_FALSE(IsLetterChar('5'));
    EXPECT_TRUE(IsWordChar('5'));
    for (unsigned no : {0x93u, 0xA0u, 0xD7u, 0x80u, unsigned(' '), unsigned('-')})
        EXPECT_FALSE(IsWordChar(B(no))) << no;
    EXPECT_TRUE(SameTextCI("Za\xBF\xF3\xB3\xE6", "ZA\xAF\xD3\xA3\xC6"));
    EXPECT_FALSE(SameTextCI("abc", "abd"));
}

TEST(CodePage, SkipBlanks) {
    int32_t pos = 1;
    EXPECT_FALSE(SkipBlankChars(" \t x", pos));
    EXPECT_EQ(pos, 4);
    pos = 1;
    EXPECT_FALSE(SkipBlankChars("  \r\n", pos)); // stops at the line break
    EXPECT_EQ(pos, 3);
    pos = 2;
    EXPECT_TRUE(SkipBlankChars("x  ", pos));
    EXPECT_EQ(pos, 4);

    pos = 1;
    EXPECT_EQ(SkipBlankCharsCountLines(" \r\n\n\tx", pos), 2);
    EXPECT_EQ(pos, 6);
    pos = 1;
    EXPECT_EQ(SkipBlankCharsCountLines(" \n ", pos), -1);

    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \t\r\n"));
    EXPECT_FALSE(IsBlankText(" \xA0"));
}

TEST(CodePage, Utf8Conversions) {
    const std::string all = [] {
        std::string s;
        for (int b = 0; b < 256; ++b) s += B(unsigned(b));
        return s;
    }();
    int64_t replaced = -1;
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all), &replaced), all);
    EXPECT_EQ(replaced, 0);

    // Ill-formed input: each maximal ill-formed subsequence becomes one '?'.
    struct Case {
        const char* in;
        const char* out;
        int64_t lost;
    } cases[] = {
        {"a\xC3", "a?", 1},               // truncated at the end
        {"\xE2\x82x", "?x", 1},           // truncated three-byte sequence
        {"\xC0\xAF", "??", 2},            // overlong: neither byte can start
        {"\xED\xA0\x80", "???", 3},       // encoded surrogate
        {"\xF0\x9F\x98\x80!", "?!", 1},   // well-formed, outside the code page
        {"\xC5\x82\xC3\xB1", "\xB3n", 1}, // ł exact, ñ best fit
        {"\xFF\xFE", "??", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToAnsi(c.in, &replaced), c.out) << c.in;
        EXPECT_EQ(replaced, c.lost) << c.in;
    }
}

} // namespace
} // namespace kalvet
