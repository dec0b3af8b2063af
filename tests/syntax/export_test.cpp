// HTML and RTF export: escaping, code page conversion, style classes and runs, the
// combination of range and token styles, colour tables and exported ranges.
#include "support/analysis_doc.h"
#include "syntax/export.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace kalvet {
namespace {

using test::Doc;

// The content of <pre>...</pre>.
std::string PreContent(const std::string& page) {
    // The text itself can't hold a raw "<pre>", since its '<' is written as "&lt;", so the first
    // opening tag and the last closing one are the page's own. When either is missing, the marker
    // text makes the caller's comparison fail with a readable value instead of throwing from
    // substr.
    const size_t a = page.find("<pre>"), b = page.rfind("</pre>");
    if (a == std::string::npos || b == std::string::npos) return "(no pre)";
    return page.substr(a + 5, b - a - 5);
}

// The RTF body after the first formatting group, without the closing brace.
std::string RtfText(const std::string& rtf) {
    // The space sought from \plain onwards is the one that ends the last control word of the first
    // formatting group. Searching from the start of the file would stop at the space in "Courier
    // New" in the font table.
    const size_t plain = rtf.find("\\plain");
    if (plain == std::string::npos) return "(no text)";
    const size_t space = rtf.find(' ', plain);
    // The 3 stands for the closing "}\r\n". For "\plain\f0\fs20\cf1 x}\r\n" the text begins after
    // the space behind \cf1 and what is left is "x". Later formatting groups stay in the result,
    // so this suits plain exports, which have just one.
    return rtf.substr(space + 1, rtf.size() - space - 1 - 3);
}

// The look a page gives each character, read back from the page: the declarations of
// <pre> and of each class, through the nesting of the spans as CSS applies them (inherited
// font and colour from the innermost span that declares them, the innermost declared
// background, every line under or through text and any hiding from all enclosing spans).
struct TReadLook {
    // Keyed by CSS property name with the value as written, such as "font-size" to "10pt". Line
    // decorations, hiding and margin are kept out of it.
    std::map<std::string, std::string> props;
    // Holds "underline" and "line-through". It is a set because several enclosing spans may draw
    // the same line.
    std::set<std::string> lines;
    bool hidden = false;
};

using TDeclarations = std::map<std::string, std::string>;

// Splits "name: value;" pairs at the first colon and semicolon. A last declaration without its
// semicolon is dropped, and a name given twice keeps the later value. Values must hold no colon or
// semicolon of their own, which is true of a quoted font list such as "Courier New", monospace.
TDeclarations ParseDeclarations(std::string_view css) {
    TDeclarations out;
    while (!css.empty()) {
        const size_t colon = css.find(':'), semi = css.find(';');
        if (colon == std::string_view::npos || semi == std::string_view::npos) break;
        auto trim = [](std::string_view v) {
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
            return std::string(v);
        };
        out[trim(css.substr(0, colon))] = trim(css.substr(colon + 1, semi - colon - 1));
        css.remove_prefix(semi + 1);
    }
    return out;
}

// Each output character of the page's <pre> with the look it is shown in.
std::vector<std::pair<char, TReadLook>> ReadPage(const std::string& page) {
    // The stack below keeps pointers to the values of this map. A std::map leaves its elements in
    // place when others are inserted, so the pointers stay valid even if a lookup adds an entry.
    std::map<std::string, TDeclarations> classes;
    const size_t styleAt = page.find("<style>\n"), styleEnd = page.find("</style>");
    // The 8 is the length of "<style>\n". The reader counts on one rule per line, which is how the
    // page writes them.
    std::istringstream rules(page.substr(styleAt + 8, styleEnd - styleAt - 8));
    for (std::string rule; std::getline(rules, rule);) {
        const size_t open = rule.find('{'), close = rule.find('}');
        // Takes the text before the blank in front of the brace, so ".a { ..." gives ".a" and then
        // "a", while "pre" has no dot to remove. The style name in a comment after the closing
        // brace is not read.
        std::string name = rule.substr(0, open - 1);
        if (name[0] == '.') name.erase(0, 1);
        classes[name] =
            ParseDeclarations(std::string_view(rule).substr(open + 1, close - open - 1));
    }
    // The rule of <pre> lies at the bottom of the stack, so text outside all spans still gets the
    // base look.
    std::vector<const TDeclarations*> stack{&classes["pre"]};
    std::vector<std::pair<char, TReadLook>> shown;
    const std::string body = PreContent(page);
    for (size_t i = 0; i < body.size();) {
        char ch = body[i];
        if (body.compare(i, 12, "<span class=") == 0) {
            const size_t end = body.find('>', i);
            const std::string name = body.substr(i + 12, end - i - 12);
            // A span whose class has no rule fails here, but reading goes on: the lookup after it
            // adds an empty class that changes nothing.
            EXPECT_EQ(classes.count(name), 1u) << name;
            stack.push_back(&classes[name]);
            i = end + 1;
            continue;
        }
        if (body.compare(i, 7, "</span>") == 0) {
            stack.pop_back();
            i += 7;
            continue;
        }
        // Both span tags were handled above, so a '<' at this point would be text that escaped
        // conversion. A raw '>' is accepted, because the export leaves it as it is.
        EXPECT_NE(ch, '<');
        if (ch == '&') {
            const size_t end = body.find(';', i);
            const std::string ref = body.substr(i, end - i + 1);
            // Besides the two named references only the "&#x..;" form is expected. For "&#x1;" the
            // substring from 3 is "1;", and stoi reads the hex digits up to the semicolon, giving
            // the byte 0x01.
            ch = ref == "&lt;"    ? '<'
                 : ref == "&amp;" ? '&'
                                  : static_cast<char>(std::stoi(ref.substr(3), nullptr, 16));
            i = end + 1;
        } else {
            ++i;
        }
        TReadLook look;
        // The stack is walked from the outermost rule inwards, so a later assignment to props
        // replaces an inherited value, whereas lines and hidden only gather. An inner
        // "text-decoration: none" therefore doesn't remove an underline begun by an outer span.
        for (const TDeclarations* d : stack)
            for (const auto& [name, value] : *d) {
                if (name == "text-decoration") {
                    if (value != "none")
                        for (std::string_view v : {"underline", "line-through"})
                            if (value.find(v) != std::string::npos)
                                look.lines.insert(std::string(v));
                } else if (name == "display") {
                    look.hidden = look.hidden || value == "none";
                } else if (name != "margin") {
                    look.props[name] = value;
                }
            }
        // One entry is stored per output byte, so a character of two UTF-8 bytes yields two
        // entries with the same look. The comparison with the source text must advance by bytes
        // accordingly.
        shown.emplace_back(ch, look);
    }
    return shown;
}

// Gives the form the page uses. A TColor has red in its lowest byte, so 0x00563412 becomes
// "#123456". The buffer holds exactly the '#', six digits and the terminating zero.
std::string Rgb(TColor color) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(ColorToRgb(color)));
    return buf;
}

// Compares every character of the page with the look its styles give it (base look, then the
// static range styles and the token style as the analysis reports them). Blank characters
// may differ in what blank text cannot show: the colour, and weight and slant in a
// monospace font.
void ExpectShownAsStyled(const TSyntMemoStrings& lines, const TSyntAnalyzer* lexer,
                         TClientSyntAnalyzer* analysis) {
    const std::string page = ExportToHtml(lines, lexer, analysis);
    const auto shown = ReadPage(page);
    const std::string_view text = lines.Text();
    size_t at = 0;
    for (int32_t pos = 0; pos < int32_t(text.size()); ++pos) {
        const char ch = text[size_t(pos)];
        // A CR before an LF writes nothing of its own; the pair is checked once, at the offset of
        // the LF. A CR on its own goes on and is expected as "\n".
        if (ch == CR && pos + 1 < int32_t(text.size()) && text[size_t(pos) + 1] == LF) continue;
        std::vector<TStyleEntry> entries;
        // Range styles are asked for before the token style, and the entries are applied in that
        // order, so the token style wins where both set the same thing.
        analysis->GetRangeStyles(pos, entries, false);
        analysis->GetTokenStyles(pos, entries);
        TTextLook want = BaseLook(lexer);
        for (const TStyleEntry& e : entries)
            if (e.Style && e.Dynamic == 0) ApplyStyle(want, *e.Style);
        // The source is a one-byte code page and the page is UTF-8, so one offset may match
        // several entries of shown. The byte 0xB9 becomes C4 85, which moves at by two while pos
        // moves by one.
        const std::string bytes = ch == CR ? std::string("\n") : AnsiToUtf8(std::string(1, ch));
        // This has to be an ASSERT: it leaves the helper before the loop below could index past
        // the end of a page that is too short.
        ASSERT_LE(at + bytes.size(), shown.size()) << pos;
        for (char b : bytes) EXPECT_EQ(shown[at++].first, b) << pos;
        const TReadLook& got = shown[at - 1].second;
        const bool blank = ch == ' ' || ch == '\t' || ch == CR || ch == LF;
        // In a proportional font a bold or slanted blank may have another width and shift the text
        // after it, so there weight and slant are compared for blanks too.
        const bool mono = got.props.at("font-family").find("monospace") != std::string::npos;
        SCOPED_TRACE(testing::Message() << "offset " << pos << " '" << ch << "'");
        EXPECT_EQ(got.props.at("font-family").rfind("\"" + want.FontName + "\"", 0), 0u);
        EXPECT_EQ(got.props.at("font-size"), std::to_string(want.Size) + "pt");
        if (!blank || !mono) {
            EXPECT_EQ(got.props.at("font-weight"), want.Style & fsBold ? "bold" : "normal");
            EXPECT_EQ(got.props.at("font-style"), want.Style & fsItalic ? "italic" : "normal");
        }
        if (!blank) {
            EXPECT_EQ(got.props.at("color"), Rgb(want.Color));
        }
        // Background and lines are compared for blanks as well, since both can be seen where there
        // is no glyph.
        EXPECT_EQ(got.props.at("background-color"), Rgb(want.BgColor));
        EXPECT_EQ(got.lines.count("underline"), (want.Style & fsUnderline) ? 1u : 0u);
        EXPECT_EQ(got.lines.count("line-through"), (want.Style & fsStrikeOut) ? 1u : 0u);
        EXPECT_EQ(got.hidden, want.Hidden);
    }
    // Catches output left over after the last source character, which the loop alone would not
    // notice.
    EXPECT_EQ(at, shown.size());
}

// The deepest nesting of spans in a page.
int SpanDepth(const std::string& page) {
    // Each "span" found is an opening tag if '<' stands before it and otherwise a closing one. The
    // count holds only while the word occurs nowhere else in the page, so the exported text and
    // the style names must not contain it.
    int depth = 0, deepest = 0;
    for (size_t i = 0; (i = page.find("span", i)) != std::string::npos; i += 4) {
        depth += page[i - 1] == '<' ? 1 : -1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

TEST(ExportText, CharactersAndLineBreaks) {
    struct Case {
        std::string text, html, rtf;
    };
    // With neither lexer nor analysis, only the conversion of characters is seen. In the fifth row
    // "\r\r\n\n" is read as CR, CRLF and LF, which makes three breaks and not four. In the last,
    // the blank after \tab ends the control word and is not part of the text.
    const Case cases[] = {
        {"<a href=\"x\">&</a>", "&lt;a href=\"x\">&amp;&lt;/a>", "<a href=\"x\">&</a>"},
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
    // The title is given in UTF-8 and passes through unchanged apart from escaping, unlike the
    // document text, which is converted from its code page. Here '>' is escaped too, as the
    // expected title shows.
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
    // RTF counts font sizes in half points, so \fs20 is the 10pt of the HTML page. The colour
    // table begins with an empty entry for the automatic colour, which makes black number 1. The
    // white base background gets no \highlight.
    EXPECT_EQ(ExportToRtf(lines, nullptr, nullptr),
              "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset238 "
              "Courier New;}}\r\n{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}"
              "\r\n\\pard\\plain\\f0\\fs20\\cf1 x}\r\n");
}

TEST(ExportText, StreamedPiecesMakeUpThePage) {
    // Enough text for several pieces, with an escape and a multi-byte character lying
    // across every piece boundary somewhere in the run of lines.
    std::string text;
    // The source alone fills three chunks, and escaping "<&>" adds more than turning CRLF into LF
    // removes, so the output is sure to need a fourth piece.
    for (int i = 0; text.size() < 3 * kExportChunkSize; ++i)
        text += "line " + std::to_string(i) + " <&> \xB9\xE6 x\r\n";
    TSyntMemoStrings lines;
    lines.SetText(text);
    THtmlExportOptions options;
    options.Title = "t";
    std::vector<std::string> pieces;
    ExportToHtml(lines, nullptr, nullptr, options,
                 [&pieces](std::string_view bytes) { pieces.emplace_back(bytes); });
    ASSERT_GE(pieces.size(), 4u);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i + 1 < pieces.size()) {
            // Pieces are cut by size alone, so a sink may receive half an escape or half a UTF-8
            // character and must treat them as bytes to be joined. Only the last piece may be
            // shorter, and it is never empty.
            EXPECT_EQ(pieces[i].size(), kExportChunkSize) << i;
        }
        EXPECT_FALSE(pieces[i].empty());
        joined += pieces[i];
    }
    EXPECT_EQ(joined, ExportToHtml(lines, nullptr, nullptr, options));

    // A sink that fails stops the export with its exception.
    int calls = 0;
    EXPECT_THROW(ExportToHtml(lines, nullptr, nullptr, options,
                              [&calls](std::string_view) {
                                  ++calls;
                                  throw std::runtime_error("disk full");
                              }),
                 std::runtime_error);
    // After the exception the sink isn't called again, not even with the remaining text.
    EXPECT_EQ(calls, 1);
}

TEST(ExportLook, ColoursResolveToRgb) {
    // The byte order of a plain colour is turned round: 0x00563412 has red 12, green 34 and blue
    // 56, giving 0x123456. System colours resolve to fixed values, and both clNone and an unknown
    // system index give black rather than an error.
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
    // The negative height is in pixels and comes back as 12 points in the first case below: 16 *
    // 72 / 96.
    style.Font().SetData({DEFAULT_CHARSET, clRed, -16, "Arial", 0, TFontPitch::fpDefault,
                          TFontStyles(fsBold | fsItalic)});
    style.SetBgColor(clYellow);
    TTextLook base = BaseLook(nullptr);
    // The base is underlined so that the cases can tell replacing from adding. The two types that
    // carry font attributes end with bold and italic and no underline; the other two leave the
    // underline alone.
    base.Style = fsUnderline;
    struct Case {
        TFormatType type;
        std::string font;
        int32_t size;
        TFontStyles fontStyle;
        TColor color;
    };
    // Each type changes all that the one below it does and one thing more: the background, then
    // the text colour, then the font attributes, and finally the font name and size.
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
    // The INI lexer is found by its position in the built-in library, so a change to the order of
    // that library would hand these tests another lexer. The manager owns it and outlives the Doc
    // each test creates.
    TSyntAnalyzer& Ini() { return manager.Lexers(11); }
};

TEST_F(IniExport, HtmlHasAClassPerLookAndSpansForRuns) {
    Doc doc(Ini(), "[sec]\r\nkey=12\r\nx=\xB9<\r\n");
    const std::string page = ExportToHtml(doc.lines, &Ini(), doc.an.get());
    // Only the looks the text shows, in order of appearance; weight and colours, in which
    // some look differs from the base, are given by every class.
    EXPECT_NE(page.find("margin: 0; }\n"
                        ".a { font-weight: bold; color: #800000; background-color: #eeeeee; } "
                        "/* Section */\n"
                        ".b { font-weight: bold; color: #000000; background-color: #ffffff; } "
                        "/* Parameter */\n"
                        ".c { font-weight: bold; color: #000080; background-color: #ffffff; } "
                        "/* Number */\n"
                        ".d { font-weight: normal; color: #0000ff; background-color: #ffffff; } "
                        "/* Value */\n</style>"),
              std::string::npos)
        << page;
    // The line break after "12" shows the same in the number's span; "x" nests in it, as
    // its class gives every property that varies.
    EXPECT_EQ(PreContent(page), "<span class=a>[sec]</span>\n"
                                "<span class=b>key</span>="
                                "<span class=c>12\n<span class=b>x</span></span>="
                                "<span class=d>\xC4\x85&lt;\n</span>");
}

TEST_F(IniExport, RtfTablesAndFormatting) {
    Doc doc(Ini(), "[s]\r\nk=1\r\n");
    // The colour table stands before the body and takes in the colours of the lexer's styles
    // whether or not the text uses them. The HTML classes, by contrast, cover only the looks that
    // appear.
    const std::string rtf = ExportToRtf(doc.lines, &Ini(), doc.an.get());
    // Base black and white, then the styles' colours in order: maroon, EEEEEE, blue, red,
    // fuchsia, highlight blue, navy.
    EXPECT_NE(
        rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                 "\\red128\\green0\\blue0;\\red238\\green238\\blue238;\\red0\\green0\\blue255;"
                 "\\red255\\green0\\blue0;\\red255\\green0\\blue255;\\red51\\green153\\blue255;"
                 "\\red0\\green0\\blue128;}"),
        std::string::npos);
    // RTF runs don't nest: each starts with \plain and states its whole look again. Numbers count
    // from the first colour after the empty entry, so navy, the ninth, is \cf9. The break after
    // "1" returns to the base look here, while the HTML export keeps it in the number's span.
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
    // The end offset is exclusive: 7 to 12 gives "key=1" without the "2". The second range ends
    // between CR and LF and the third starts there, and each half still gives one line break. An
    // end past the text is cut to its length, and a reversed range gives nothing.
    const Case cases[] = {
        {7, 12, "<span class=a>key</span>=<span class=b>1</span>",
         "\\plain\\f0\\fs20\\b\\cf1 key\\plain\\f0\\fs20\\cf1 =\\plain\\f0\\fs20\\b\\cf9 1"},
        {2, 6, "<span class=a>ec]</span>\n",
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
        // Takes all after \pard, so 5 characters go in front and the 3 of "}\r\n" at the end,
        // together 8. RtfText would not do here, as it drops the first formatting group, which
        // these cases check.
        EXPECT_EQ(out.substr(out.find("\\pard") + 5, out.size() - out.find("\\pard") - 8), c.rtf)
            << c.from;
    }
}

// A lexer with words, symbols and a static block style over { ... }.
struct BlockExport : ::testing::Test {
    TSyntAnalyzer lexer;
    // Both point to styles owned by the lexer, so tests can alter them in place. They rely on
    // later calls of Add leaving earlier styles where they are.
    TSyntaxFormat *word = nullptr, *block = nullptr;
    void SetUp() override {
        word = &lexer.Formats().Add();
        word->SetDisplayName("Key word!");
        word->Font().SetColor(clRed);
        word->Font().SetStyle(fsBold);
        block = &lexer.Formats().Add();
        // The name is in the ANSI code page, where 0xA5 is a capital A with ogonek. The expected
        // pages show it as C4 84, so the comments beside the classes are converted like the text.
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
        // The opening rule refers to its closing rule by display name, so this must match the name
        // given to the other rule above.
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
    EXPECT_NE(page.find(".a { font-weight: bold; color: #ff0000; background-color: #ffffff; } "
                        "/* Key word! */\n"
                        ".b { font-weight: normal; color: #000000; background-color: #ffff00; } "
                        "/* \xC4\x84 block */\n"
                        ".c { font-weight: bold; color: #ff0000; background-color: #ffff00; } "
                        "/* \xC4\x84 block > Key word! */\n"),
              std::string::npos)
        << page;
    // "a+b": the unstyled symbol splits the word runs; "d+e" likewise. A blank joins the
    // run before it where it shows the same; the block holds the run it starts in.
    EXPECT_EQ(PreContent(page), "<span class=a>a</span>+<span class=a>b "
                                "<span class=b>{ <span class=c>c d</span>+<span class=c>e</span> "
                                "}</span></span> <span class=a>f</span>");

    // Symbols in the word style join their neighbours into one span.
    lexer.TokenRules().Items(1).SetStyleName("Key word!");
    // The tokens were analysed while symbols had no style. Clearing the results lets the next
    // export work from the changed rule.
    doc.an->Clear();
    EXPECT_EQ(PreContent(ExportToHtml(doc.lines, &lexer, doc.an.get())),
              "<span class=a>a+b <span class=b>{ c d+e }</span></span> <span class=a>f</span>");
}

TEST_F(BlockExport, RtfCombinesRangeAndTokenLooks) {
    Doc doc(lexer, "{ c }");
    const std::string rtf = ExportToRtf(doc.lines, &lexer, doc.an.get());
    // Black, white, the new lexer's "Marked block" highlight, red, yellow.
    EXPECT_NE(
        rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                 "\\red51\\green153\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"),
        std::string::npos);
    // Yellow is the fifth colour and red the fourth. The word's run repeats \highlight5 because
    // \plain has just reset it. Of the two blanks before the closing brace, the first ends the
    // control word and the second is text.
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
    EXPECT_NE(page.find(" }\n.a { font-weight: normal; color: #000000; background-color: #ffff00; "
                        "} /* \xC4\x84 block */\n.b { "),
              std::string::npos)
        << page;
    EXPECT_EQ(PreContent(page), "<span class=a>{ <span class=b>c</span> }</span>");
    // The same text gives \highlight3 here and \highlight5 with the lexer given: the table now
    // holds just the colours met, yellow before red, and the unused highlight blue is gone.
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
    // Hidden text is still written in both formats and only marked, with \v in RTF and "display:
    // none" in HTML.
    EXPECT_NE(ExportToRtf(doc.lines, &lexer, doc.an.get()).find("\\b\\v\\cf4\\highlight5 c"),
              std::string::npos);
    // The analysis isn't cleared this time. Whether a style is enabled is looked at during the
    // export, so the change shows at once, and the word alone is left with a class.
    block->SetEnabled(false);
    EXPECT_EQ(PreContent(ExportToHtml(doc.lines, &lexer, doc.an.get())),
              "{ <span class=a>c</span> }");
}

TEST_F(BlockExport, EveryCharacterShowsItsStyles) {
    // Covers a block inside another, a block that runs over a line break, a tab, an empty block
    // and a character that takes two bytes in UTF-8.
    const std::string text = "a+b { c d+e } f\r\n{ x\t{y}\r\n  z } \xB9 {}\r\n";
    TSyntaxFormat& symbol = lexer.Formats().Add();
    symbol.SetDisplayName("Symbol");
    symbol.Font().SetColor(clBlue);
    symbol.SetFormatType(TFormatType::ftColor);
    lexer.TokenRules().Items(1).SetStyleName("Symbol");
    // Each variant changes the styles further; the last gives the block another font.
    const std::vector<std::function<void()>> variants = {
        [] {},
        [&] { word->Font().SetStyle(TFontStyles(fsBold | fsUnderline)); },
        [&] { block->SetFormatType(TFormatType::ftFontAttr), block->Font().SetStyle(fsItalic); },
        [&] { symbol.SetHidden(true); },
        [&] { word->Font().SetStyle(fsStrikeOut), block->SetBgColor(clNone); },
        [&] {
            // A style's font name and size count only under this type; without it the Arial and 14
            // points set next would have no effect.
            block->SetFormatType(TFormatType::ftCustomFont);
            block->Font().SetName("Arial");
            block->Font().SetSize(14);
        },
    };
    for (size_t v = 0; v < variants.size(); ++v) {
        SCOPED_TRACE(v);
        // The change must come before the Doc is built, so that the analysis sees the styles as
        // they now are. The variants add up and can't be run alone or in another order with the
        // same meaning.
        variants[v]();
        Doc doc(lexer, text);
        ExpectShownAsStyled(doc.lines, &lexer, doc.an.get());
    }
    // A span in another font holds no other span, nor sits in one.
    Doc doc(lexer, text);
    EXPECT_EQ(SpanDepth(ExportToHtml(doc.lines, &lexer, doc.an.get())), 1);
}

TEST_F(BlockExport, StyleListsAreThoseOfTheWalkInOrder) {
    // A disabled token style and tokens crossing the block's edges among the cases.
    lexer.TokenRules().Items(1).SetStyleName("Key word!");
    const std::string text = "x {a b} y+{ {c}} z\r\n{\r\n+}+ w";
    TSyntaxFormat& off = lexer.Formats().Add();
    off.SetDisplayName("off");
    off.SetEnabled(false);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass gives words the disabled style in place of "Key word!", so both walks
        // must treat a style that has no effect in the same way.
        if (pass == 1) lexer.TokenRules().Items(0).SetStyleName("off");
        Doc doc(lexer, text);
        const auto length = int32_t(text.size());
        // Starts and ends fall inside tokens, blocks and line breaks: 18 to 19 takes the CR of a
        // pair without its LF. The last start, 27, with 4 added reaches 31 in a text of 28
        // characters, so ends past the text are tried too.
        for (int32_t from = 0; from <= length; from += 3)
            for (int32_t to : {from + 1, from + 4, length, -1}) {
                using TList = std::vector<const TSyntaxFormat*>;
                std::vector<TList> walked, listed;
                const auto add = [](std::vector<TList>& into, const TList& styles) {
                    // Each list is kept once, at its first appearance. The two functions may thus
                    // call back a different number of times, but they must give the same lists in
                    // the same order.
                    if (std::find(into.begin(), into.end(), styles) == into.end())
                        into.push_back(styles);
                };
                ForEachStyledRun(
                    doc.lines, doc.an.get(), {from, to},
                    [&](int32_t, int32_t, const TList& styles) { add(walked, styles); });
                ForEachStyleList(doc.lines, doc.an.get(), {from, to},
                                 [&](const TList& styles) { add(listed, styles); });
                EXPECT_EQ(listed, walked) << pass << ' ' << from << ' ' << to;
            }
    }
}

TEST_F(IniExport, EveryCharacterOfBuiltInLexersShowsItsStyles) {
    struct Case {
        std::string file, text;
    };
    // The INI text has a control character and a lone CR before a CRLF. Two of the texts use CRLF
    // and two LF alone, so both kinds of line end are checked against real lexers.
    const Case cases[] = {
        {"a.ini", "[sec]\r\nkey=12 ; c\r\nx=\xB9<&\x01\r\r\n; note\r\n"},
        {"a.pas", "unit a;\r\ninterface\r\n{ c }\r\nprocedure P(x: Integer);\r\nbegin\r\n"
                  "  x := $1F + 2; s := 'q''s'; {$I x}\r\nend;\r\n"},
        {"a.html", "<!DOCTYPE html>\n<html lang=\"pl\">\n<!-- c -->\n<p class=x>T&amp;"
                   "\xB9 <b>b</b></p>\n<script>var x = 1 < 2;</script>\n"},
        {"a.cpp", "#include <x>\n// c\nint main() { return a < b && c > 0 ? 1 : 'x'; }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TSyntAnalyzer* lexer = manager.FindLexerByFileName(c.file);
        // Doc takes the lexer by reference, so a file name without a lexer has to end the test
        // before the pointer is used.
        ASSERT_NE(lexer, nullptr);
        Doc doc(*lexer, c.text);
        ExpectShownAsStyled(doc.lines, lexer, doc.an.get());
    }
}

} // namespace
} // namespace kalvet
