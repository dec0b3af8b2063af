// The search engine's matching: FindIn gives the match a position-by-position MatchAt scan
// gives (the fast candidate scan and the expression prefilter must not change results), the
// whole-word rule, Polish letters without case, and the messages.
#include "platform/codepage.h"
#include "text/search.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kalvet;

// A finder with no loop of its own, to reach MatchAt and FindIn.
class TFinder final : public TTextFinder {
public:
    bool Search(int32_t, int32_t, bool, bool) override { return false; }
};

// The first position from start up to end (backward: down) where MatchAt succeeds; the plain
// text's last start is end - (length - 1).
std::optional<std::pair<int32_t, int32_t>>
ScanEveryPosition(TFinder& f, std::string_view text, int32_t start, bool backward, int32_t end) {
    if (end < 1 || end > int32_t(text.size())) end = int32_t(text.size());
    start = std::max(start, 1);
    if (start > int32_t(text.size())) return std::nullopt;
    if (!f.HasFlag(ftRegularExpr)) end -= int32_t(f.FindText.size()) - 1;
    for (int32_t i = 0; i <= end - start; ++i) {
        const int32_t pos = backward ? end - i : start + i;
        if (const auto len = f.MatchAt(text, pos)) return std::make_pair(pos, pos + *len);
    }
    return std::nullopt;
}

TEST(TextFinder, FindInEqualsTryingEveryPosition) {
    // Long enough for the sixteen-position blocks, with Polish letters of both cases (B9/A5:
    // a with ogonek, BF/AF: z with dot) and word boundaries.
    const std::string alphabet = "aAbB \xB9\xA5\xBF\xAF.\r\n";
    const std::vector<std::string> plain = {"a",        "ab",   "Ab",  "a a",
                                            "\xB9\xBF", "\xA5", "b.a", "aaaa"};
    const std::vector<std::string> regex = {"a",  "a+", "\\bb",     "^a",
                                            "a$", "x*", "(a|b)\\w", "[\xB9]"};
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text(size_t(rng() % 70), ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        TFinder f;
        const bool useRegex = rng() % 3 == 0;
        f.FindText = useRegex ? regex[rng() % regex.size()] : plain[rng() % plain.size()];
        f.Flags = TSearchOptions(rng() % 4) | (useRegex ? SearchOptionBit(ftRegularExpr) : 0);
        const bool backward = rng() % 2 == 0;
        int32_t start = int32_t(rng() % (text.size() + 2));
        int32_t end = int32_t(rng() % (text.size() + 2));
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\" find \"" << f.FindText
                                        << "\" flags " << int(f.Flags) << " from " << start
                                        << " to " << end << (backward ? " backward" : ""));
        const auto expected = ScanEveryPosition(f, text, start, backward, end);
        const bool found = f.FindIn(text, start, backward, end);
        ASSERT_EQ(found, expected.has_value());
        if (found) {
            EXPECT_EQ(start, expected->first);
            EXPECT_EQ(end, expected->second);
        }
    }
}

TEST(TextFinder, WholeWordsAndCase) {
    struct Case {
        const char* text;
        const char* find;
        TSearchOptions flags;
        int32_t start; // expected match start, 0 for none
        int32_t end;
    };
    const TSearchOptions ww = SearchOptionBit(ftWholeWordOnly);
    const TSearchOptions re = SearchOptionBit(ftRegularExpr);
    const TSearchOptions cs = SearchOptionBit(ftCaseSensitive);
    const Case cases[] = {
        {"foobar food xfoo", "foo", ww, 0, 0},
        {"foo.bar", "foo", ww, 1, 4},
        {"a foo", "foo", ww, 3, 6},
        {"xfoo foo", "FOO", ww, 6, 9},
        {"xfoo foo", "FOO", ww | cs, 0, 0},
        {"a12 34", "\\d+", ww | re, 5, 7},
        {"\xA5\xAF!", "\xB9\xBF", 0, 1, 3}, // lower-case Polish letters find upper-case ones
        {"\xA5\xAF!", "\xB9\xBF", cs, 0, 0},
        {"\xB9x \xB9", "\xA5", ww, 4, 5},        // Polish letters are word characters
        {"foobar foo bar", "foo bar", re, 1, 7}, // blanks in an expression are ignored
        {"foobar foo bar", "foo\\ bar", re, 8, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.find);
        TFinder f;
        f.FindText = c.find;
        f.Flags = c.flags;
        int32_t start = 1, end = 0;
        const bool found = f.FindIn(c.text, start, false, end);
        EXPECT_EQ(found, c.start > 0);
        if (found) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST(TextFinder, MessagesInsertTheSearchTextAsTyped) {
    EXPECT_EQ(FormatSearchMessage("Tekst '%s' nie", "%d%s%n"), "Tekst '%d%s%n' nie");
    EXPECT_EQ(FormatSearchMessage("no text", "x"), "no text");
    EXPECT_EQ(AnsiToUtf8(FormatSearchMessage(Utf8ToAnsi(kTextNotFoundMsg), "100%")),
              "Tekst '100%' nie został odnaleziony.");
    EXPECT_THROW(CheckSearchText(""), std::runtime_error);
    EXPECT_NO_THROW(CheckSearchText(" "));
}

TEST(TextFinder, HistoryKeepsOneEntryPerTextMostRecentFirst) {
    std::vector<std::string> history;
    for (const char* s : {"alpha", "beta", "ALPHA", "gamma"})
        TSyntFindDialog::AddToHistory(s, history);
    EXPECT_EQ(history, (std::vector<std::string>{"gamma", "ALPHA", "beta"}));
}

} // namespace
