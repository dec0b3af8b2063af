// Export of a text as a standalone HTML page: a short CSS class per distinct look, one span
// per run of equal look, the text escaped and converted to UTF-8, written out in pieces.
#include "platform/codepage.h"
#include "syntax/export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace kalvet {
namespace {

// What a code-page byte becomes in the page: Size bytes, or the byte itself when Size is 0.
// Only '<' and '&' need references in text; '>' and '"' stand for themselves there.
struct TEscape {
    uint8_t Size = 0;
    std::array<char, 7> Bytes{};
};

struct TEscapes {
    std::array<TEscape, 256> Of;
    std::array<bool, 256> Plain{}; // written as it is (CR is not: it is a line break)
};

const TEscapes& HtmlEscapes() {
    static const TEscapes table = [] {
        TEscapes t;
        const auto set = [&t](uint8_t b, std::string_view s) {
            t.Of[b].Size = static_cast<uint8_t>(std::min(s.size(), t.Of[b].Bytes.size()));
            std::memcpy(t.Of[b].Bytes.data(), s.data(), t.Of[b].Size);
        };
        for (int c = 0; c < 256; ++c) {
            const auto b = static_cast<uint8_t>(c);
            if (c >= 0x80) {
                set(b, AnsiToUtf8(std::string(1, static_cast<char>(b))));
            } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#x%X;", c);
                set(b, ref);
            }
        }
        set('<', "&lt;");
        set('&', "&amp;");
        for (int c = 0; c < 256; ++c) t.Plain[size_t(c)] = t.Of[size_t(c)].Size == 0 && c != CR;
        return t;
    }();
    return table;
}

// Collects the page and hands it to the sink whenever kExportChunkSize bytes are waiting.
class TPageWriter {
public:
    explicit TPageWriter(const TExportSink& sink)
        : FSink(sink), FBuffer(std::make_unique<char[]>(kExportChunkSize)) {}

    void Append(std::string_view s) { Append(s.data(), s.size()); }
    void Append(const char* p, size_t n) {
        while (n > kExportChunkSize - FUsed) {
            const size_t room = kExportChunkSize - FUsed;
            std::memcpy(FBuffer.get() + FUsed, p, room);
            FUsed = kExportChunkSize;
            p += room;
            n -= room;
            Flush();
        }
        std::memcpy(FBuffer.get() + FUsed, p, n);
        FUsed += n;
    }
    void Put(char ch) {
        if (FUsed == kExportChunkSize) Flush();
        FBuffer[FUsed++] = ch;
    }
    void Flush() {
        if (FUsed == 0) return;
        const size_t used = FUsed;
        FUsed = 0;
        FSink(std::string_view(FBuffer.get(), used));
    }

    // text[from, to) escaped; a CR is a line break unless an LF follows it before end.
    void Text(const char* text, int32_t from, int32_t to, int32_t end) {
        const TEscapes& esc = HtmlEscapes();
        int32_t i = from;
        while (i < to) {
            int32_t j = i;
            while (j < to && esc.Plain[static_cast<uint8_t>(text[j])]) ++j;
            Append(text + i, size_t(j - i));
            if (j >= to) break;
            if (text[j] == CR) {
                if (j + 1 >= end || text[j + 1] != LF) Put('\n');
            } else {
                const TEscape& e = esc.Of[static_cast<uint8_t>(text[j])];
                Append(e.Bytes.data(), e.Size);
            }
            i = j + 1;
        }
    }

private:
    const TExportSink& FSink;
    std::unique_ptr<char[]> FBuffer;
    size_t FUsed = 0;
};

std::string CssColor(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(rgb));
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

std::string CssDecoration(TFontStyles style) {
    const bool under = (style & fsUnderline) != 0, strike = (style & fsStrikeOut) != 0;
    return under && strike ? "underline line-through"
           : under         ? "underline"
           : strike        ? "line-through"
                           : "none";
}

std::string CssFontStyle(TFontStyles style) {
    std::string css = (style & fsBold) ? "font-weight: bold; " : "font-weight: normal; ";
    css += (style & fsItalic) ? "font-style: italic; " : "font-style: normal; ";
    return css + "text-decoration: " + CssDecoration(style) + "; ";
}

std::string LookCss(const TTextLook& look) {
    return "font-family: " + CssFontFamily(look.FontName, look.Pitch) +
           "; font-size: " + std::to_string(look.Size) + "pt; " + CssFontStyle(look.Style) +
           "color: " + CssColor(ColorToRgb(look.Color)) +
           "; background-color: " + CssColor(ColorToRgb(look.BgColor)) + "; margin: 0;" +
           (look.Hidden ? " display: none;" : "");
}

// A look as the page shows it: font family, colours resolved to RGB.
struct TShownLook {
    std::string Family;
    bool Fixed = false;
    int32_t Size = 0;
    TFontStyles Style = 0;
    uint32_t Color = 0, BgColor = 0;
    bool Hidden = false;
    friend bool operator==(const TShownLook&, const TShownLook&) = default;
};

TShownLook Shown(const TTextLook& look) {
    return {CssFontFamily(look.FontName, look.Pitch),
            IsFixedPitchFont(look.FontName, look.Pitch),
            look.Size,
            look.Style,
            ColorToRgb(look.Color),
            ColorToRgb(look.BgColor),
            look.Hidden};
}

// Whether blank text (spaces, tabs, line breaks) shows the same in both looks: the font
// colour never shows on it, and in a fixed-pitch font neither weight nor slant changes it.
bool SameForBlanks(const TShownLook& a, const TShownLook& b) {
    constexpr TFontStyles kLines = fsUnderline | fsStrikeOut, kShape = fsBold | fsItalic;
    return a.Family == b.Family && a.Size == b.Size && a.BgColor == b.BgColor &&
           a.Hidden == b.Hidden && (a.Style & kLines) == (b.Style & kLines) &&
           (a.Fixed || (a.Style & kShape) == (b.Style & kShape));
}

bool IsBlank(const char* text, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != CR && text[i] != LF) return false;
    return true;
}

// Which properties some look of the page sets apart from the base look.
struct TVarying {
    bool Weight = false, Slant = false, Color = false, BgColor = false;
};

// The declarations of a class: the font, its size and its lines where they differ from the
// base look, and weight, slant and colours wherever any look differs in them, so that a span
// shows its look inside any other span too.
std::string ClassCss(const TShownLook& look, const TShownLook& base, const TVarying& varying) {
    std::string css;
    if (look.Family != base.Family) css += "font-family: " + look.Family + "; ";
    if (look.Size != base.Size) css += "font-size: " + std::to_string(look.Size) + "pt; ";
    if (varying.Weight)
        css += (look.Style & fsBold) ? "font-weight: bold; " : "font-weight: normal; ";
    if (varying.Slant)
        css += (look.Style & fsItalic) ? "font-style: italic; " : "font-style: normal; ";
    constexpr TFontStyles kLines = fsUnderline | fsStrikeOut;
    if ((look.Style & kLines) != (base.Style & kLines))
        css += "text-decoration: " + CssDecoration(look.Style) + "; ";
    if (varying.Color) css += "color: " + CssColor(look.Color) + "; ";
    if (varying.BgColor) css += "background-color: " + CssColor(look.BgColor) + "; ";
    if (look.Hidden && !base.Hidden) css += "display: none; ";
    return css;
}

// "a".."z", "A".."Z", then "aa", "ab", ...: the n-th class name (n from 0).
std::string ShortName(size_t n) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name;
    for (size_t k = n;; k = k / kLetters.size() - 1) {
        name.insert(name.begin(), kLetters[k % kLetters.size()]);
        if (k < kLetters.size()) break;
    }
    return name;
}

// A style's name for the legend comment: UTF-8 without characters that could end the
// comment or the style element.
std::string LegendName(const TSyntaxFormat& style) {
    std::string name;
    for (char ch : AnsiToUtf8(style.DisplayName()))
        if (ch != '*' && ch != '/' && ch != '<' && ch != '>' && static_cast<uint8_t>(ch) >= 0x20)
            name += ch;
    return name;
}

// The distinct looks of the style lists met, in order of first meeting; look 0 is the base
// look, which needs no class.
class TLookTable {
public:
    explicit TLookTable(const TTextLook& base) : FBase(base) {
        FLooks.push_back({Shown(base), {}, {}});
    }

    uint32_t Id(const std::vector<const TSyntaxFormat*>& styles) {
        if (styles.empty()) return 0;
        if (styles.size() == 1) {
            for (const auto& [style, id] : FSingle)
                if (style == styles[0]) return id;
            FSingle.emplace_back(styles[0], Register(styles));
            return FSingle.back().second;
        }
        auto [it, added] = FMulti.try_emplace(styles, 0);
        if (added) it->second = Register(styles);
        return it->second;
    }
    [[nodiscard]] const TShownLook& Look(uint32_t id) const { return FLooks[id].Look; }
    [[nodiscard]] const std::string& OpenTag(uint32_t id) const { return FLooks[id].OpenTag; }

    // Whether a span of the look may hold spans of other looks and they still show their own.
    // Lines under or through text and hiding reach into inner spans; a parent's background
    // would show around inner text of another font or size.
    [[nodiscard]] bool CanContain(uint32_t id) const {
        const TShownLook& look = FLooks[id].Look;
        return FSameFont && !look.Hidden && (look.Style & (fsUnderline | fsStrikeOut)) == 0;
    }

    // One rule per class, with the styles behind it in a comment. Fixes which looks may hold
    // others: done once all looks are met.
    [[nodiscard]] std::string Rules() {
        const TShownLook& base = FLooks[0].Look;
        TVarying varying;
        FSameFont = true;
        for (const TEntry& e : FLooks) {
            varying.Weight = varying.Weight || (e.Look.Style & fsBold) != (base.Style & fsBold);
            varying.Slant = varying.Slant || (e.Look.Style & fsItalic) != (base.Style & fsItalic);
            varying.Color = varying.Color || e.Look.Color != base.Color;
            varying.BgColor = varying.BgColor || e.Look.BgColor != base.BgColor;
            FSameFont = FSameFont && e.Look.Family == base.Family && e.Look.Size == base.Size;
        }
        std::string out;
        for (size_t i = 1; i < FLooks.size(); ++i) {
            out +=
                "." + ShortName(i - 1) + " { " + ClassCss(FLooks[i].Look, base, varying) + "} /* ";
            for (size_t k = 0; k < FLooks[i].Legend.size(); ++k)
                out += (k ? ", " : "") + FLooks[i].Legend[k];
            out += " */\n";
        }
        return out;
    }

private:
    struct TEntry {
        TShownLook Look;
        std::string OpenTag;
        std::vector<std::string> Legend; // the style lists giving this look
    };

    uint32_t Register(const std::vector<const TSyntaxFormat*>& styles) {
        TTextLook look = FBase;
        std::string legend;
        for (const TSyntaxFormat* style : styles) {
            ApplyStyle(look, *style);
            legend += (legend.empty() ? "" : " > ") + LegendName(*style);
        }
        const TShownLook shown = Shown(look);
        size_t id = 0;
        while (id < FLooks.size() && !(FLooks[id].Look == shown)) ++id;
        if (id == FLooks.size())
            FLooks.push_back({shown, "<span class=" + ShortName(id - 1) + ">", {}});
        if (id != 0) FLooks[id].Legend.push_back(std::move(legend));
        return static_cast<uint32_t>(id);
    }

    TTextLook FBase;
    bool FSameFont = false;
    std::vector<TEntry> FLooks;
    std::vector<std::pair<const TSyntaxFormat*, uint32_t>> FSingle; // a lexer has few styles
    std::map<std::vector<const TSyntaxFormat*>, uint32_t> FMulti;
};

} // namespace

void ExportToHtml(const TSyntMemoStrings& lines, const TSyntAnalyzer* lexer,
                  TClientSyntAnalyzer* analysis, const THtmlExportOptions& options,
                  const TExportSink& sink) {
    const TTextLook base = BaseLook(lexer);
    // The looks are found first, so that their classes precede the text.
    TLookTable looks(base);
    ForEachStyleList(
        lines, analysis, options.Range,
        [&looks](const std::vector<const TSyntaxFormat*>& styles) { looks.Id(styles); });

    TPageWriter out(sink);
    out.Append("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    for (char ch : options.Title) {
        // The title is already UTF-8: only markup characters are escaped.
        switch (ch) {
        case '<':
            out.Append("&lt;");
            break;
        case '>':
            out.Append("&gt;");
            break;
        case '&':
            out.Append("&amp;");
            break;
        case '"':
            out.Append("&quot;");
            break;
        default:
            out.Put(ch);
        }
    }
    out.Append("</title>\n<style>\npre { " + LookCss(base) + " }\n");
    out.Append(looks.Rules());
    out.Append("</style>\n</head>\n<body>\n<pre>");

    const char* text = lines.Text().data();
    const int32_t end =
        options.Range.To < 0 ? lines.TextLength() : std::min(options.Range.To, lines.TextLength());
    // The looks of the open spans, outermost first. A run of a look already open closes the
    // spans inside it; any other look opens a span inside the innermost one that can hold it.
    std::vector<uint32_t> open;
    const auto top = [&open] { return open.empty() ? 0u : open.back(); };
    const auto close = [&] {
        open.pop_back();
        out.Append("</span>");
    };
    ForEachStyledRun(
        lines, analysis, options.Range,
        [&](int32_t from, int32_t to, const std::vector<const TSyntaxFormat*>& styles) {
            const uint32_t id = looks.Id(styles);
            if (id != top() &&
                !(IsBlank(text, from, to) && SameForBlanks(looks.Look(top()), looks.Look(id)))) {
                if (id == 0 || std::find(open.begin(), open.end(), id) != open.end()) {
                    while (top() != id) close();
                } else {
                    while (!open.empty() && !looks.CanContain(top())) close();
                    open.push_back(id);
                    out.Append(looks.OpenTag(id));
                }
            }
            out.Text(text, from, to, end);
        });
    while (!open.empty()) close();
    out.Append("</pre>\n</body>\n</html>\n");
    out.Flush();
}

std::string ExportToHtml(const TSyntMemoStrings& lines, const TSyntAnalyzer* lexer,
                         TClientSyntAnalyzer* analysis, const THtmlExportOptions& options) {
    std::string page;
    page.reserve(ExportSizeHint(lines, analysis, options.Range, 12) + 2048);
    ExportToHtml(lines, lexer, analysis, options,
                 [&page](std::string_view bytes) { page.append(bytes); });
    return page;
}

} // namespace kalvet
