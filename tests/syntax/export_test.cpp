// HTML and RTF export: escaping, code page conversion, style classes and runs, the
// combination of range and token styles, colour tables and exported ranges.
#include "support/analysis_doc.h"
#include "syntax/export.h"

#include <gtest/gtest.h>

namespace kalvet {
namespace {

using test::Doc;

// The content of <pre>...</pre>.
std::string PreContent(const std::string& page) {
    const size_t a = page.find("<pre>"), b = page.rfind("</pre>");
    if (a == std::string::npos || b == std::string::npos) return "(no pre)";
    return page.substr(a + 5, b - a - 5);
}

// The RTF body after the first formatting group, without the closing brace.
std::string RtfText(const std::string& rtf) {
    const size_t plain = rtf.find("\\plain");
    if (plain == std::string::npos) return "(no text)";
    const size_t space = rtf.find(' ', plain);
    return rtf.substr(space + 1, rtf.size() - space - 1 - 3);
}

TEST(ExportText, CharactersAndLineBreaks) {
    struct Case {
        std::string text, html, rtf;
    };
    const Case cases[] = {
        {"<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;",
         "<a href=\"x\">&</a>"},
        {"{\\}", "{\\}", "\\{\\\\\\}"},
        {"\xB9\xE6 \x9C\xBF", "\xC4\x85\xC4\x87 \xC5\x9B\xC5\xBC", "\\'b9\\'e6 \\'9c\\'bf"},
        {"a\r\nb\rc\nd", "a\nb\nc\nd", "a\\par\r\nb\\par\r\nc\\par\r\nd"},
        {"\r\r\n\n", "\n\n\n", "\\par\r\n\\par\r\n\\par\r\n"},
        {"x\ty\x01", "x\ty&#x1;", "x\\tab y\\'01"},
    };
    for (const Case& c : cases) {
        TSyntMemoStrings lines;
        lines.SetText(c.text);
        EXPECT_EQ(PreContent(ExportToHtml(lines, nullptr, nullptr)), c.html) << c.text;
        EXPECT_EQ(RtfText(ExportToRtf(lines, nullptr, nullptr)), c.rtf) << c.text;
    }
}

TEST(ExportText, PlainPageAndRtfFrame) {
    TSyntMemoStrings lines;
    lines.SetText("x");
    THtmlExportOptions options;
    options.Title = "a<b>.txt \xC4\x85";
    const std::string page = ExportToHtml(lines, nullptr, nullptr, options);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<title>a&lt;b&gt;.txt \xC4\x85</title>"), std::string::npos);
    EXPECT_NE(page.find("pre { font-family: \"Courier New\", monospace; font-size: 10pt; "
                        "font-weight: normal; font-style: normal; text-decoration: none; "
                        "color: #000000; background-color: #ffffff; margin: 0; }"),
              std::string::npos);
    EXPECT_EQ(page.find("<span"), std::string::npos);
    EXPECT_EQ(ExportToRtf(lines, nullptr, nullptr),
              "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset238 "
              "Courier New;}}\r\n{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}"
              "\r\n\\pard\\plain\\f0\\fs20\\cf1 x}\r\n");
}

TEST(ExportLook, ColoursResolveToRgb) {
    const std::pair<TColor, uint32_t> cases[] = {
        {clWindowText, 0x000000},     {clWindow, 0xFFFFFF},   {clHighlight, 0x3399FF},
        {clHighlightText, 0xFFFFFF},  {clInfoBk, 0xFFFFE1},   {clGrayText, 0x6D6D6D},
        {clBtnFace, 0xF0F0F0},        {0x00563412, 0x123456}, {clNone, 0x000000},
        {SystemColor(200), 0x000000},
    };
    for (auto [color, rgb] : cases) EXPECT_EQ(ColorToRgb(color), rgb) << color;
}

TEST(ExportLook, FormatTypeDecidesWhatAStyleChanges) {
    TSyntAnalyzer lexer;
    TSyntaxFormat& style = lexer.Formats().Add();
    style.Font().SetData({DEFAULT_CHARSET, clRed, -16, "Arial", 0, TFontPitch::fpDefault,
                          TFontStyles(fsBold | fsItalic)});
    style.SetBgColor(clYellow);
    TTextLook base = BaseLook(nullptr);
    base.Style = fsUnderline;
    struct Case {
        TFormatType type;
        std::string font;
        int32_t size;
        TFontStyles fontStyle;
        TColor color;
    };
    const Case cases[] = {
        {TFormatType::ftCustomFont, "Arial", 12, fsBold | fsItalic, clRed},
        {TFormatType::ftFontAttr, "Courier New", 10, fsBold | fsItalic, clRed},
        {TFormatType::ftColor, "Courier New", 10, fsUnderline, clRed},
        {TFormatType::ftBackGround, "Courier New", 10, fsUnderline, clWindowText},
    };
    for (const Case& c : cases) {
        style.SetFormatType(c.type);
        TTextLook look = base;
        ApplyStyle(look, style);
        EXPECT_EQ(look.FontName, c.font) << int(c.type);
        EXPECT_EQ(look.Size, c.size) << int(c.type);
        EXPECT_EQ(look.Style, c.fontStyle) << int(c.type);
        EXPECT_EQ(look.Color, c.color) << int(c.type);
        EXPECT_EQ(look.BgColor, clYellow) << int(c.type);
    }
    // A clNone colour keeps the earlier one; a disabled style changes nothing.
    style.SetFormatType(TFormatType::ftCustomFont);
    style.Font().SetColor(clNone);
    TTextLook look = base;
    ApplyStyle(look, style);
    EXPECT_EQ(look.Color, clWindowText);
    EXPECT_EQ(look.FontName, "Arial");
    style.SetEnabled(false);
    look = base;
    ApplyStyle(look, style);
    EXPECT_EQ(look, base);
}

struct IniExport : ::testing::Test {
    TSyntaxManager manager;
    void SetUp() override { manager.LoadFromText(BuiltinLexerLibrary()); }
    TSyntAnalyzer& Ini() { return manager.Lexers(11); }
};

TEST_F(IniExport, HtmlHasAClassPerStyleAndSpansForTokens) {
    Doc doc(Ini(), "[sec]\r\nkey=12\r\nx=\xB9<\r\n");
    const std::string page = ExportToHtml(doc.lines, &Ini(), doc.an.get());
    EXPECT_NE(page.find(".s0-default { font-family: \"Courier New\", monospace; font-size: "
                        "10pt; font-weight: normal; font-style: normal; text-decoration: none; "
                        "color: #000000; }"),
              std::string::npos);
    EXPECT_NE(page.find(".s1-section { font-weight: bold; font-style: normal; text-decoration: "
                        "none; color: #800000; background-color: #eeeeee; }"),
              std::string::npos);
    EXPECT_NE(page.find(".s6-marked-block { color: #ffffff; background-color: #3399ff; }"),
              std::string::npos);
    EXPECT_NE(page.find(".s7-number {"), std::string::npos);
    EXPECT_EQ(PreContent(page), "<span class=\"s1-section\">[sec]</span>\n"
                                "<span class=\"s2-parameter\">key</span>="
                                "<span class=\"s7-number\">12</span>\n"
                                "<span class=\"s2-parameter\">x</span>="
                                "<span class=\"s3-value\">\xC4\x85&lt;</span>\n");
}

TEST_F(IniExport, RtfTablesAndFormatting) {
    Doc doc(Ini(), "[s]\r\nk=1\r\n");
    const std::string rtf = ExportToRtf(doc.lines, &Ini(), doc.an.get());
    // Base black and white, then the styles' colours in order: maroon, EEEEEE, blue, red,
    // fuchsia, highlight blue, navy.
    EXPECT_NE(
        rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                 "\\red128\\green0\\blue0;\\red238\\green238\\blue238;\\red0\\green0\\blue255;"
                 "\\red255\\green0\\blue0;\\red255\\green0\\blue255;\\red51\\green153\\blue255;"
                 "\\red0\\green0\\blue128;}"),
        std::string::npos);
    EXPECT_NE(rtf.find("\\pard\\plain\\f0\\fs20\\b\\cf3\\highlight4 [s]"
                       "\\plain\\f0\\fs20\\cf1 \\par\r\n"
                       "\\plain\\f0\\fs20\\b\\cf1 k\\plain\\f0\\fs20\\cf1 ="
                       "\\plain\\f0\\fs20\\b\\cf9 1\\plain\\f0\\fs20\\cf1 \\par\r\n}"),
              std::string::npos)
        << rtf;
}

TEST_F(IniExport, RangeOfOffsets) {
    Doc doc(Ini(), "[sec]\r\nkey=12\r\n");
    struct Case {
        int32_t from, to;
        std::string html, rtf;
    };
    const Case cases[] = {
        {7, 12, "<span class=\"s2-parameter\">key</span>=<span class=\"s7-number\">1</span>",
         "\\plain\\f0\\fs20\\b\\cf1 key\\plain\\f0\\fs20\\cf1 =\\plain\\f0\\fs20\\b\\cf9 1"},
        {2, 6, "<span class=\"s1-section\">ec]</span>\n",
         "\\plain\\f0\\fs20\\b\\cf3\\highlight4 ec]\\plain\\f0\\fs20\\cf1 \\par\r\n"},
        {14, 99, "\n", "\\plain\\f0\\fs20\\cf1 \\par\r\n"},
        {9, 3, "", ""},
    };
    for (const Case& c : cases) {
        THtmlExportOptions html;
        html.Range = {c.from, c.to};
        EXPECT_EQ(PreContent(ExportToHtml(doc.lines, &Ini(), doc.an.get(), html)), c.html)
            << c.from;
        TRtfExportOptions rtf;
        rtf.Range = {c.from, c.to};
        const std::string out = ExportToRtf(doc.lines, &Ini(), doc.an.get(), rtf);
        EXPECT_EQ(out.substr(out.find("\\pard") + 5, out.size() - out.find("\\pard") - 8), c.rtf)
            << c.from;
    }
}

// A lexer with words, symbols and a static block style over { ... }.
struct BlockExport : ::testing::Test {
    TSyntAnalyzer lexer;
    TSyntaxFormat *word = nullptr, *block = nullptr;
    void SetUp() override {
        word = &lexer.Formats().Add();
        word->SetDisplayName("Key word!");
        word->Font().SetColor(clRed);
        word->Font().SetStyle(fsBold);
        block = &lexer.Formats().Add();
        block->SetDisplayName("\xA5 block");
        block->SetFormatType(TFormatType::ftBackGround);
        block->SetBgColor(clYellow);
        TTokenRule& w = lexer.TokenRules().Add();
        w.SetDisplayName("word");
        w.SetExpression("\\w+");
        w.SetTokenType(2);
        w.SetStyleName("Key word!");
        TTokenRule& s = lexer.TokenRules().Add();
        s.SetDisplayName("sym");
        s.SetExpression("[^\\w\\s]");
        s.SetTokenType(3);
        TTagBlockCondition& begin = lexer.BlockRules().Add();
        begin.SetDisplayName("begin");
        TTagBlockCondition& end = lexer.BlockRules().Add();
        end.SetDisplayName("end");
        end.SetBlockType(TTagBlockType::btRangeEnd);
        begin.SetBlockEnd("end");
        begin.ConditionList().Add().SetTagListText("{");
        end.ConditionList().Add().SetTagListText("}");
        begin.SetStyleName("\xA5 block");
        begin.SetDynHighlight(TDynamicHighlight::dhRange);
        begin.SetHighlightPos(THighlightPos::cpAny);
    }
};

TEST_F(BlockExport, RangeStyleEnclosesTokenStylesAndRunsMerge) {
    Doc doc(lexer, "a+b { c d+e } f");
    const std::string page = ExportToHtml(doc.lines, &lexer, doc.an.get());
    EXPECT_NE(page.find(".s1-key-word { font-weight: bold; font-style: normal; text-decoration: "
                        "none; color: #ff0000; }"),
              std::string::npos);
    EXPECT_NE(page.find(".s2-block { background-color: #ffff00; }"), std::string::npos);
    // "a+b": the unstyled symbol splits the word runs; "d+e" likewise.
    EXPECT_EQ(PreContent(page), "<span class=\"s1-key-word\">a</span>+"
                                "<span class=\"s1-key-word\">b</span> "
                                "<span class=\"s2-block\">{ <span class=\"s1-key-word\">c</span> "
                                "<span class=\"s1-key-word\">d</span>+"
                                "<span class=\"s1-key-word\">e</span> }</span> "
                                "<span class=\"s1-key-word\">f</span>");

    // Symbols in the word style join their neighbours into one span.
    lexer.TokenRules().Items(1).SetStyleName("Key word!");
    doc.an->Clear();
    EXPECT_EQ(PreContent(ExportToHtml(doc.lines, &lexer, doc.an.get())),
              "<span class=\"s1-key-word\">a+b</span> <span class=\"s2-block\">"
              "<span class=\"s1-key-word\">{</span> <span class=\"s1-key-word\">c</span> "
              "<span class=\"s1-key-word\">d+e</span> <span class=\"s1-key-word\">}</span>"
              "</span> <span class=\"s1-key-word\">f</span>");
}

TEST_F(BlockExport, RtfCombinesRangeAndTokenLooks) {
    Doc doc(lexer, "{ c }");
    const std::string rtf = ExportToRtf(doc.lines, &lexer, doc.an.get());
    // Black, white, the new lexer's "Marked block" highlight, red, yellow.
    EXPECT_NE(
        rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                 "\\red51\\green153\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"),
        std::string::npos);
    EXPECT_NE(rtf.find("\\pard\\plain\\f0\\fs20\\cf1\\highlight5 \\{ "
                       "\\plain\\f0\\fs20\\b\\cf4\\highlight5 c"
                       "\\plain\\f0\\fs20\\cf1\\highlight5  \\}}"),
              std::string::npos)
        << rtf;
}

TEST_F(BlockExport, StylesOfUnlistedLexersJoinClassesAndTables) {
    // Without the lexer every style the analysis hands out is met while writing.
    Doc doc(lexer, "{ c }");
    const std::string page = ExportToHtml(doc.lines, nullptr, doc.an.get());
    EXPECT_NE(page.find("<style>\npre { "), std::string::npos);
    EXPECT_NE(page.find(" }\n.s0-block { background-color: #ffff00; }\n.s1-key-word { "),
              std::string::npos);
    EXPECT_EQ(PreContent(page),
              "<span class=\"s0-block\">{ <span class=\"s1-key-word\">c</span> }</span>");
    EXPECT_NE(ExportToRtf(doc.lines, nullptr, doc.an.get())
                  .find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                        "\\red255\\green255\\blue0;\\red255\\green0\\blue0;}\r\n\\pard\\plain"
                        "\\f0\\fs20\\cf1\\highlight3 \\{ \\plain\\f0\\fs20\\b\\cf4\\highlight3 c"),
              std::string::npos);
}

TEST_F(BlockExport, HiddenAndDisabledStyles) {
    word->SetHidden(true);
    Doc doc(lexer, "{ c }");
    const std::string page = ExportToHtml(doc.lines, &lexer, doc.an.get());
    EXPECT_NE(page.find("display: none; }"), std::string::npos);
    EXPECT_NE(ExportToRtf(doc.lines, &lexer, doc.an.get()).find("\\b\\v\\cf4\\highlight5 c"),
              std::string::npos);
    block->SetEnabled(false);
    EXPECT_EQ(PreContent(ExportToHtml(doc.lines, &lexer, doc.an.get())),
              "{ <span class=\"s1-key-word\">c</span> }");
}

} // namespace
} // namespace kalvet
