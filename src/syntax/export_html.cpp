// Export of a text as a standalone HTML page: a CSS class per style, nested spans for the
// styles of each stretch, the text escaped and converted to UTF-8.
#include "platform/codepage.h"
#include "syntax/export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

namespace kalvet {
namespace {

// What each code-page byte becomes in the page; an empty entry means the byte itself.
// CR is handled by the caller (line breaks become "\n").
const std::array<std::string, 256>& HtmlChars() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) {
            const auto b = static_cast<uint8_t>(c);
            if (c >= 0x80) {
                t[b] = AnsiToUtf8(std::string(1, static_cast<char>(b)));
            } else if (c < 0x20 && c != '\t' && c != '\n') {
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#x%X;", c);
                t[b] = ref;
            }
        }
        t['<'] = "&lt;";
        t['>'] = "&gt;";
        t['&'] = "&amp;";
        t['"'] = "&quot;";
        return t;
    }();
    return table;
}

void AppendEscaped(std::string& out, std::string_view s) {
    const auto& chars = HtmlChars();
    for (char ch : s) {
        const std::string& e = chars[static_cast<uint8_t>(ch)];
        if (e.empty())
            out += ch;
        else
            out += e;
    }
}

// Appends text[from, to); a CR is a line break unless an LF follows it before end.
void AppendText(std::string& out, std::string_view text, int32_t from, int32_t to, int32_t end) {
    const auto& chars = HtmlChars();
    const char* p = text.data();
    int32_t i = from;
    while (i < to) {
        int32_t j = i;
        while (j < to && chars[static_cast<uint8_t>(p[j])].empty()) ++j;
        out.append(p + i, size_t(j - i));
        if (j >= to) break;
        if (p[j] == CR) {
            if (j + 1 >= end || p[j + 1] != LF) out += '\n';
        } else {
            out += chars[static_cast<uint8_t>(p[j])];
        }
        i = j + 1;
    }
}

std::string CssColor(TColor color) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(ColorToRgb(color)));
    return buf;
}

std::string CssFontFamily(const std::string& name, TFontPitch pitch) {
    std::string quoted;
    for (char ch : AnsiToUtf8(name))
        if (ch != '"' && ch != '\\' && ch != '<' && ch != '>' && ch != ';' && ch != '{' &&
            ch != '}')
            quoted += ch;
    return "\"" + quoted + "\", " + (IsFixedPitchFont(name, pitch) ? "monospace" : "sans-serif");
}

std::string CssFontStyle(TFontStyles style) {
    std::string css = (style & fsBold) ? "font-weight: bold; " : "font-weight: normal; ";
    css += (style & fsItalic) ? "font-style: italic; " : "font-style: normal; ";
    const bool under = (style & fsUnderline) != 0, strike = (style & fsStrikeOut) != 0;
    css += "text-decoration: ";
    css += under && strike ? "underline line-through"
           : under         ? "underline"
           : strike        ? "line-through"
                           : "none";
    return css + "; ";
}

// The declarations of a style: only what its FormatType lets it change.
std::string StyleCss(const TSyntaxFormat& style) {
    std::string css;
    const TFont& font = style.Font();
    const TFormatType type = style.FormatType();
    if (type == TFormatType::ftCustomFont) {
        css += "font-family: " + CssFontFamily(font.Name(), font.Pitch()) + "; ";
        if (font.Size() > 0) css += "font-size: " + std::to_string(font.Size()) + "pt; ";
    }
    if (type == TFormatType::ftCustomFont || type == TFormatType::ftFontAttr)
        css += CssFontStyle(font.Style());
    if (type != TFormatType::ftBackGround && font.Color() != clNone)
        css += "color: " + CssColor(font.Color()) + "; ";
    if (style.BgColor() != clNone) css += "background-color: " + CssColor(style.BgColor()) + "; ";
    if (style.Hidden()) css += "display: none; ";
    return css;
}

std::string LookCss(const TTextLook& look) {
    return "font-family: " + CssFontFamily(look.FontName, look.Pitch) +
           "; font-size: " + std::to_string(look.Size) + "pt; " + CssFontStyle(look.Style) +
           "color: " + CssColor(look.Color) + "; background-color: " + CssColor(look.BgColor) +
           "; margin: 0;" + (look.Hidden ? " display: none;" : "");
}

// "s<index>-<name>": the index keeps names unique, the name (ASCII letters and digits in
// lower case, other runs as one '-') keeps them readable.
std::string ClassName(size_t index, const std::string& displayName) {
    std::string name = "s" + std::to_string(index);
    bool gap = true;
    for (char ch : displayName) {
        const bool alnum =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!alnum) {
            gap = true;
            continue;
        }
        if (gap) name += '-';
        gap = false;
        name += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    }
    return name;
}

// Classes in order of first registration, each with its opening tag.
class TClassTable {
public:
    const std::string& OpenTag(const TSyntaxFormat* style) {
        auto [it, added] = FIndex.try_emplace(style, FStyles.size());
        if (added) {
            FStyles.push_back(style);
            FTags.push_back("<span class=\"" + ClassName(FStyles.size() - 1, style->DisplayName()) +
                            "\">");
        }
        return FTags[it->second];
    }
    [[nodiscard]] size_t Count() const { return FStyles.size(); }
    // The rules of the enabled styles registered from index first on.
    [[nodiscard]] std::string Rules(size_t first) const {
        std::string out;
        for (size_t i = first; i < FStyles.size(); ++i)
            if (FStyles[i]->Enabled())
                out += "." + ClassName(i, FStyles[i]->DisplayName()) + " { " +
                       StyleCss(*FStyles[i]) + "}\n";
        return out;
    }

private:
    std::unordered_map<const TSyntaxFormat*, size_t> FIndex;
    std::vector<const TSyntaxFormat*> FStyles;
    std::vector<std::string> FTags;
};

} // namespace

std::string ExportToHtml(const TSyntMemoStrings& lines, const TSyntAnalyzer* lexer,
                         TClientSyntAnalyzer* analysis, const THtmlExportOptions& options) {
    TClassTable classes;
    for (const TSyntaxFormat* style : ExportedStyles(lexer)) classes.OpenTag(style);
    const size_t known = classes.Count();

    const std::string_view text = lines.Text();
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    for (char ch : options.Title) {
        // The title is already UTF-8: only markup characters are escaped.
        if (static_cast<uint8_t>(ch) >= 0x80)
            page += ch;
        else
            AppendEscaped(page, std::string_view(&ch, 1));
    }
    page += "</title>\n<style>\npre { " + LookCss(BaseLook(lexer)) + " }\n";
    page += classes.Rules(0);
    const size_t rulesEnd = page.size();
    page += "</style>\n</head>\n<body>\n<pre>";
    // Each token usually gets an opening and a closing tag.
    page.reserve(page.size() + ExportSizeHint(lines, analysis, options.Range, 40) + 64);

    const int32_t end =
        options.Range.To < 0 ? lines.TextLength() : std::min(options.Range.To, lines.TextLength());
    std::vector<const TSyntaxFormat*> open;
    ForEachStyledRun(
        lines, analysis, options.Range,
        [&](int32_t from, int32_t to, const std::vector<const TSyntaxFormat*>& styles) {
            size_t keep = 0;
            while (keep < open.size() && keep < styles.size() && open[keep] == styles[keep]) ++keep;
            for (size_t i = keep; i < open.size(); ++i) page += "</span>";
            open.assign(styles.begin(), styles.end());
            for (size_t i = keep; i < styles.size(); ++i) page += classes.OpenTag(styles[i]);
            AppendText(page, text, from, to, end);
        });
    for (size_t i = 0; i < open.size(); ++i) page += "</span>";
    page += "</pre>\n</body>\n</html>\n";
    // Styles that no listed lexer owns get their rules once the text has named them.
    if (classes.Count() > known) page.insert(rulesEnd, classes.Rules(known));
    return page;
}

} // namespace kalvet
