// Export of a text as RTF in code page 1250: font and colour tables from the lexer's styles
// and direct character formatting wherever the look of the text changes.
#include "platform/codepage.h"
#include "syntax/export.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace kalvet {
namespace {

// What each code-page byte becomes in RTF; an empty entry means the byte itself. CR and LF
// are handled by the caller (line breaks become \par).
const std::array<std::string, 256>& RtfChars() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) {
            if (c >= 0x20 && c < 0x80) continue;
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            t[size_t(c)] = hex;
        }
        t['\\'] = "\\\\";
        t['{'] = "\\{";
        t['}'] = "\\}";
        t['\t'] = "\\tab ";
        return t;
    }();
    return table;
}

// Appends text[from, to); CR LF, CR and LF each end a paragraph (an LF after a CR only when
// the CR is not the last character before end).
void AppendText(std::string& out, std::string_view text, int32_t from, int32_t to, int32_t end) {
    const auto& chars = RtfChars();
    const char* p = text.data();
    int32_t i = from;
    while (i < to) {
        int32_t j = i;
        while (j < to && chars[static_cast<uint8_t>(p[j])].empty()) ++j;
        out.append(p + i, size_t(j - i));
        if (j >= to) break;
        if (p[j] == LF || (p[j] == CR && (j + 1 >= end || p[j + 1] != LF)))
            out += "\\par\r\n";
        else if (p[j] != CR)
            out += chars[static_cast<uint8_t>(p[j])];
        i = j + 1;
    }
}

// Font names as table entries: bytes of the code page escaped, separators dropped.
std::string RtfFontName(const std::string& name) {
    std::string out;
    for (char ch : name) {
        if (ch == ';' || ch == '{' || ch == '}' || ch == '\\') continue;
        const std::string& e = RtfChars()[static_cast<uint8_t>(ch)];
        if (e.empty())
            out += ch;
        else
            out += e;
    }
    return out;
}

class TTables {
public:
    int32_t Font(const std::string& name, TFontPitch pitch) {
        for (size_t i = 0; i < FFonts.size(); ++i)
            if (FFonts[i].first == name) return int32_t(i);
        FFonts.emplace_back(name, pitch);
        return int32_t(FFonts.size() - 1);
    }
    // Index 0 is the reader's automatic colour, so the entries count from 1.
    int32_t Color(TColor color) {
        const uint32_t rgb = ColorToRgb(color);
        const auto it = std::find(FColors.begin(), FColors.end(), rgb);
        if (it != FColors.end()) return int32_t(it - FColors.begin()) + 1;
        FColors.push_back(rgb);
        return int32_t(FColors.size());
    }
    [[nodiscard]] size_t Size() const { return FFonts.size() + FColors.size(); }
    // The document start with both tables. Every font gets character set 238: the text's
    // bytes are code page 1250 whatever character set the style names.
    [[nodiscard]] std::string Header() const {
        std::string out = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl";
        for (size_t i = 0; i < FFonts.size(); ++i) {
            const bool fixed = IsFixedPitchFont(FFonts[i].first, FFonts[i].second);
            out += "{\\f" + std::to_string(i) + (fixed ? "\\fmodern\\fprq1" : "\\fnil\\fprq2") +
                   "\\fcharset238 " + RtfFontName(FFonts[i].first) + ";}";
        }
        out += "}\r\n{\\colortbl;";
        for (uint32_t rgb : FColors)
            out += "\\red" + std::to_string(rgb >> 16) + "\\green" +
                   std::to_string((rgb >> 8) & 0xFF) + "\\blue" + std::to_string(rgb & 0xFF) + ";";
        out += "}\r\n";
        return out;
    }

private:
    std::vector<std::pair<std::string, TFontPitch>> FFonts;
    std::vector<uint32_t> FColors;
};

// The control words that switch to a look, ending with the delimiting space.
std::string Formatting(TTables& tables, const TTextLook& look, uint32_t baseBg) {
    std::string out = "\\plain\\f" + std::to_string(tables.Font(look.FontName, look.Pitch)) +
                      "\\fs" + std::to_string(look.Size * 2);
    if (look.Style & fsBold) out += "\\b";
    if (look.Style & fsItalic) out += "\\i";
    if (look.Style & fsUnderline) out += "\\ul";
    if (look.Style & fsStrikeOut) out += "\\strike";
    if (look.Hidden) out += "\\v";
    out += "\\cf" + std::to_string(tables.Color(look.Color));
    if (ColorToRgb(look.BgColor) != baseBg)
        out += "\\highlight" + std::to_string(tables.Color(look.BgColor));
    return out + ' ';
}

} // namespace

std::string ExportToRtf(const TSyntMemoStrings& lines, const TSyntAnalyzer* lexer,
                        TClientSyntAnalyzer* analysis, const TRtfExportOptions& options) {
    const TTextLook base = BaseLook(lexer);
    // The tables list the base look and every style in order, so that they do not depend on
    // which styles the exported part uses.
    TTables tables;
    tables.Font(base.FontName, base.Pitch);
    tables.Color(base.Color);
    tables.Color(base.BgColor);
    for (const TSyntaxFormat* style : ExportedStyles(lexer)) {
        if (style->FormatType() == TFormatType::ftCustomFont)
            tables.Font(style->Font().Name(), style->Font().Pitch());
        if (style->FormatType() != TFormatType::ftBackGround && style->Font().Color() != clNone)
            tables.Color(style->Font().Color());
        if (style->BgColor() != clNone) tables.Color(style->BgColor());
    }
    const size_t known = tables.Size();
    std::string rtf = tables.Header();
    const size_t headerEnd = rtf.size();

    const std::string_view text = lines.Text();
    // Each token usually gets its control words.
    rtf.reserve(rtf.size() + ExportSizeHint(lines, analysis, options.Range, 24) + 64);
    rtf += "\\pard";
    const int32_t end =
        options.Range.To < 0 ? lines.TextLength() : std::min(options.Range.To, lines.TextLength());
    const uint32_t baseBg = ColorToRgb(base.BgColor);
    // Looks met so far with their control words; a text has few distinct ones.
    std::vector<std::pair<TTextLook, std::string>> looks;
    size_t current = SIZE_MAX;
    ForEachStyledRun(
        lines, analysis, options.Range,
        [&](int32_t from, int32_t to, const std::vector<const TSyntaxFormat*>& styles) {
            TTextLook look = base;
            for (const TSyntaxFormat* style : styles) ApplyStyle(look, *style);
            if (current == SIZE_MAX || !(looks[current].first == look)) {
                current = 0;
                while (current < looks.size() && !(looks[current].first == look)) ++current;
                if (current == looks.size())
                    looks.emplace_back(look, Formatting(tables, look, baseBg));
                rtf += looks[current].second;
            }
            AppendText(rtf, text, from, to, end);
        });
    rtf += "}\r\n";
    // Fonts and colours of styles that no listed lexer owns join the tables afterwards.
    if (tables.Size() > known) rtf.replace(0, headerEnd, tables.Header());
    return rtf;
}

} // namespace kalvet
