// The text functions of the tools: first-letter case, line numbers, relative paths and the
// percent-encoding of paths.
#include "tools/text_operations.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using kalvet::ChangeFirstLetterCase;

TEST(ChangeFirstLetterCase, ChangesTheFirstCharacterAndThoseAfterSpaces) {
    struct Case {
        std::string text;
        bool upper, inner;
        std::string expected;
    };
    const Case cases[] = {
        {"", true, false, ""},
        {"ala ma kota", true, false, "Ala Ma Kota"},
        {"ALA MA KOTA", false, false, "aLA mA kOTA"},
        {"ala ma", true, true, "ala Ma"},                  // inner: the first character stays
        {"aLA", true, false, "ALA"},                       // the rest keeps its case
        {"ala  ma", true, false, "Ala  ma"},               // after two spaces nothing changes
        {"ala\tma\r\nkot", true, false, "Ala\tma\r\nkot"}, // only the space separates
        {" ala", true, false, " Ala"},                     // a leading space: the next letter too
        {"ala ", true, false, "Ala "},                     // a final space: nothing follows it
        {"\xB9la \x9C"
         "ci",
         true, false,
         "\xA5la \x8C"
         "ci"}, // ą -> Ą, ś -> Ś
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeFirstLetterCase(c.text, c.upper, c.inner), c.expected) << c.text;
}

TEST(ChangeFirstLetterCase, HandlesLongTextsFullOfSpaces) {
    // Half a million words: a recursion per word would exhaust the stack.
    std::string text;
    for (int i = 0; i < 500000; ++i) text += "a ";
    const std::string result = ChangeFirstLetterCase(text, true, false);
    EXPECT_EQ(result.size(), text.size());
    EXPECT_EQ(result.find('a'), std::string::npos);
}

TEST(ParseLineNumber, ReadsDecimalIntegersWideAndClamped) {
    struct Case {
        std::string text;
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        {"5", 5},
        {"0", 0},
        {"-3", -3},
        {"+12", 12},
        {"  42\t", 42},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999999", INT32_MIN},
        {"000000000000000000000007", 7},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"5x", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kalvet::ParseLineNumber(c.text), c.expected) << c.text;
}

TEST(RelativeFilePath, WalksFromTheDocumentsFolder) {
    struct Case {
        const char* document;
        const char* target;
        const char* expected;
    };
    const Case cases[] = {
        {R"(C:\www\site\index.html)", R"(C:\www\site\img\logo.png)", "img/logo.png"},
        {R"(C:\www\site\index.html)", R"(C:\www\site\about.html)", "about.html"},
        {R"(C:\www\site\index.html)", R"(C:\www\css\main.css)", "../css/main.css"},
        {R"(C:\www\site\index.html)", R"(D:\pics\a.png)", "D:/pics/a.png"},
        {R"(C:\www\site\index.html)", R"(C:\other\a.png)", "../../other/a.png"},
        // Windows names compare without regard to case, the drive letter too.
        {R"(c:\WWW\Site\index.html)", R"(C:\www\site\img\x.png)", "img/x.png"},
        {R"(C:\Ł\index.html)", R"(C:\ł\x.png)", "x.png"},
        // POSIX paths: names differing in case are different folders.
        {"/home/u/www/site/index.html", "/home/u/www/css/main.css", "../css/main.css"},
        {"/home/u/www/index.html", "/home/u/WWW/a.png", "../WWW/a.png"},
        {"/home/u/index.html", "/home/u/img/sub/a.png", "img/sub/a.png"},
        {"/a/b/c/d.html", "/x.png", "../../../x.png"},
        // A drive on one side only: the target's full path.
        {"/home/u/index.html", R"(C:\a.png)", "C:/a.png"},
        {R"(C:\a\index.html)", "/home/a.png", "/home/a.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kalvet::RelativeFilePath(c.document, c.target), c.expected) << c.target;
}

TEST(HtmlPathText, WritesTheCodePageAndEscapesTheRest) {
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {R"(img\logo.png)", "img/logo.png"},
        {"zdj\xC4\x99"
         "cie.png",
         "zdj\xEA"
         "cie.png"},                           // ę is in the code page
        {"\xE2\x82\xAC.png", "\x80.png"},      // so is the euro sign
        {"\xE6\x97\xA5.png", "%E6%97%A5.png"}, // a CJK character is not
        {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},  // nor a character beyond the BMP
        {"a\xFF"
         "b",
         "a%FFb"},                     // ill-formed bytes one by one
        {"\xC5", "%C5"},               // a cut sequence
        {"\xED\xA0\x80", "%ED%A0%80"}, // an encoded surrogate
        {"100% a.png", "100% a.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(kalvet::HtmlPathText(c.path), c.expected) << c.path;
}

} // namespace
