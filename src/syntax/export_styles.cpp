// The look of styled text for the exports: style application over a base look, colour
// resolution, and the walk over the text in stretches of equal styles.
#include "syntax/export.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kalvet {

TTextLook BaseLook(const TSyntAnalyzer* lexer) {
    TTextLook look;
    look.FontName = "Courier New";
    look.Pitch = TFontPitch::fpFixed;
    if (lexer)
        if (const TSyntaxFormat* style = lexer->DefaultStyle()) ApplyStyle(look, *style);
    return look;
}

void ApplyStyle(TTextLook& look, const TSyntaxFormat& style) {
    if (!style.Enabled()) return;
    look.Hidden = look.Hidden || style.Hidden();
    if (style.BgColor() != clNone) look.BgColor = style.BgColor();
    const TFont& font = style.Font();
    switch (style.FormatType()) {
    case TFormatType::ftCustomFont:
        look.FontName = font.Name();
        look.Pitch = font.Pitch();
        if (font.Size() > 0) look.Size = font.Size();
        look.Style = font.Style();
        break;
    case TFormatType::ftFontAttr:
        look.Style = font.Style();
        break;
    case TFormatType::ftColor:
        break;
    case TFormatType::ftBackGround:
        return;
    }
    if (font.Color() != clNone) look.Color = font.Color();
}

std::vector<const TSyntaxFormat*> ExportedStyles(const TSyntAnalyzer* lexer) {
    std::vector<const TSyntaxFormat*> styles;
    std::vector<const TSyntAnalyzer*> lexers;
    if (lexer) lexers.push_back(lexer);
    for (size_t i = 0; i < lexers.size(); ++i) {
        const TSyntAnalyzer& l = *lexers[i];
        for (int32_t k = 0; k < l.Formats().Count(); ++k) styles.push_back(&l.Formats().Items(k));
        for (int32_t k = 0; k < l.SubAnalyzers().Count(); ++k) {
            const TSyntAnalyzer* sub = l.SubAnalyzers().Items(k).SyntAnalyzer();
            if (sub && std::find(lexers.begin(), lexers.end(), sub) == lexers.end())
                lexers.push_back(sub);
        }
    }
    return styles;
}

bool IsFixedPitchFont(std::string_view name, TFontPitch pitch) {
    static constexpr std::array<std::string_view, 6> kFixed = {
        "Courier New", "Courier", "Consolas", "Lucida Console", "Fixedsys", "Terminal"};
    return pitch == TFontPitch::fpFixed ||
           std::find(kFixed.begin(), kFixed.end(), name) != kFixed.end();
}

uint32_t ColorToRgb(TColor color) {
    // The default desktop scheme, indexed by system colour number.
    static constexpr std::array<uint32_t, 31> kSystem = {
        0xC8C8C8, // scroll bar
        0x000000, // desktop
        0x99B4D1, // active caption
        0xBFCDDB, // inactive caption
        0xF0F0F0, // menu
        0xFFFFFF, // window
        0x646464, // window frame
        0x000000, // menu text
        0x000000, // window text
        0x000000, // caption text
        0xB4B4B4, // active border
        0xF4F7FC, // inactive border
        0xABABAB, // application workspace
        0x3399FF, // highlight
        0xFFFFFF, // highlight text
        0xF0F0F0, // button face
        0xA0A0A0, // button shadow
        0x6D6D6D, // grey text
        0x000000, // button text
        0x434E54, // inactive caption text
        0xFFFFFF, // button highlight
        0x696969, // 3D dark shadow
        0xE3E3E3, // 3D light
        0x000000, // info text
        0xFFFFE1, // info background
        0x000000, // (unused)
        0x0066CC, // hot light
        0xB9D1EA, // gradient active caption
        0xD7E4F2, // gradient inactive caption
        0x3399FF, // menu highlight
        0xF0F0F0, // menu bar
    };
    if (color == clNone || color == clDefault) return 0;
    const auto value = static_cast<uint32_t>(color);
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const uint32_t index = value & 0x00FFFFFFu;
        return index < kSystem.size() ? kSystem[index] : 0;
    }
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

size_t ExportSizeHint(const TSyntMemoStrings& lines, const TClientSyntAnalyzer* analysis,
                      TExportRange range, size_t bytesPerToken) {
    const int32_t length = lines.TextLength();
    const int32_t to = range.To < 0 ? length : std::min(range.To, length);
    const int32_t from = std::clamp(range.From, 0, to);
    const auto bytes = size_t(to - from);
    if (!analysis || length == 0) return bytes;
    const size_t tokens = size_t(analysis->TokenCount()) * bytes / size_t(length);
    return bytes + tokens * bytesPerToken;
}

namespace {

// The span [from, to) clamped to the text.
std::pair<int32_t, int32_t> Span(const TSyntMemoStrings& lines, TExportRange range) {
    const int32_t length = lines.TextLength();
    const int32_t to = range.To < 0 ? length : std::min(range.To, length);
    return {std::clamp(range.From, 0, to), to};
}

// The enabled static range styles at pos into styles; returns where they may change next
// (to at the latest).
int32_t RangeStylesAt(const TClientSyntAnalyzer& analysis, int32_t pos, int32_t to,
                      std::vector<TStyleEntry>& entries,
                      std::vector<const TSyntaxFormat*>& styles) {
    entries.clear();
    const int32_t next = analysis.GetRangeStyles(pos, entries, false);
    styles.clear();
    for (const TStyleEntry& e : entries)
        if (e.Style && e.Style->Enabled() && e.Dynamic == 0) styles.push_back(e.Style);
    return next <= pos ? to : std::min(next, to);
}

// The enabled style of each token kind of an analysis, looked up once per kind.
class TKindStyles {
public:
    explicit TKindStyles(const TClientSyntAnalyzer& analysis) : FAnalysis(analysis) {}
    const TSyntaxFormat* Of(const TTokenRecord& r) {
        if (r.Kind >= FStyles.size()) FStyles.resize(size_t(r.Kind) + 1);
        std::optional<const TSyntaxFormat*>& style = FStyles[r.Kind];
        if (!style) {
            const TSyntaxFormat* found = FAnalysis.TokenOf(r).Style();
            style = found && found->Enabled() ? found : nullptr;
        }
        return *style;
    }

private:
    const TClientSyntAnalyzer& FAnalysis;
    std::vector<std::optional<const TSyntaxFormat*>> FStyles;
};

} // namespace

void ForEachStyledRun(const TSyntMemoStrings& lines, TClientSyntAnalyzer* analysis,
                      TExportRange range, const TStyledRunFn& fn) {
    auto [pos, to] = Span(lines, range);
    std::vector<const TSyntaxFormat*> styles;
    if (pos >= to) return;
    if (!analysis) {
        fn(pos, to, styles);
        return;
    }
    // Range styles are published only by a complete analysis; its tokens are then walked in
    // order, and the range styles asked for again only where they may change. A run is known
    // by the version of its range styles and its token style.
    analysis->AnalyzeAll();
    const TBlockRangeList<TTokenRecord>& tokens = analysis->TokenList();
    const int32_t tokenCount = tokens.Count();
    int32_t token = tokens.IndexAtOrAfter(pos);
    if (token < 0) token = tokenCount;
    TKindStyles kindStyles(*analysis);
    std::vector<TStyleEntry> entries;
    std::vector<const TSyntaxFormat*> ranges, fresh, runRanges;
    uint32_t version = 0, runVersion = 0;
    const TSyntaxFormat* runToken = nullptr;
    int32_t rangesEnd = pos, runStart = pos;
    const auto emit = [&](int32_t end) {
        styles.assign(runRanges.begin(), runRanges.end());
        if (runToken) styles.push_back(runToken);
        fn(runStart, end, styles);
    };
    while (pos < to) {
        if (pos >= rangesEnd) {
            rangesEnd = RangeStylesAt(*analysis, pos, to, entries, fresh);
            if (fresh != ranges) {
                ranges.swap(fresh);
                ++version;
            }
        }
        while (token < tokenCount && tokens.Items(token).EndPos <= pos) ++token;
        int32_t next = rangesEnd;
        const TSyntaxFormat* tokenStyle = nullptr;
        if (token < tokenCount) {
            const TTokenRecord& t = tokens.Items(token);
            if (t.StartPos > pos) {
                next = std::min(next, t.StartPos);
            } else {
                next = std::min(next, t.EndPos);
                tokenStyle = kindStyles.Of(t);
            }
        }
        if (pos == runStart || version != runVersion || tokenStyle != runToken) {
            if (pos > runStart) emit(pos);
            runStart = pos;
            if (runRanges != ranges) runRanges = ranges;
            runVersion = version;
            runToken = tokenStyle;
        }
        pos = next;
    }
    emit(to);
}

void ForEachStyleList(const TSyntMemoStrings& lines, TClientSyntAnalyzer* analysis,
                      TExportRange range, const TStyleListFn& fn) {
    auto [pos, to] = Span(lines, range);
    std::vector<const TSyntaxFormat*> ranges, styles;
    if (pos >= to) return;
    if (!analysis) {
        fn(styles);
        return;
    }
    analysis->AnalyzeAll();
    const TBlockRangeList<TTokenRecord>& tokens = analysis->TokenList();
    const int32_t tokenCount = tokens.Count();
    int32_t token = tokens.IndexAtOrAfter(pos);
    if (token < 0) token = tokenCount;
    TKindStyles kindStyles(*analysis);
    std::vector<TStyleEntry> entries;
    // Per token kind, the last stretch of equal range styles in which it was reported.
    std::vector<uint32_t> reported;
    for (uint32_t stretch = 1; pos < to; ++stretch) {
        const int32_t end = RangeStylesAt(*analysis, pos, to, entries, ranges);
        bool gapReported = false;
        const auto gap = [&] {
            if (!gapReported) fn(ranges);
            gapReported = true;
        };
        int32_t covered = pos;
        for (int32_t i = token; i < tokenCount; ++i) {
            const TTokenRecord& t = tokens.Items(i);
            if (t.StartPos >= end) break;
            if (t.EndPos <= pos) continue;
            if (t.StartPos > covered) gap();
            covered = std::max(covered, t.EndPos);
            if (t.Kind >= reported.size()) reported.resize(t.Kind + 1, 0);
            if (reported[t.Kind] == stretch) continue;
            reported[t.Kind] = stretch;
            if (const TSyntaxFormat* style = kindStyles.Of(t)) {
                styles.assign(ranges.begin(), ranges.end());
                styles.push_back(style);
                fn(styles);
            } else {
                gap();
            }
        }
        if (covered < end) gap();
        while (token < tokenCount && tokens.Items(token).EndPos <= end) ++token;
        pos = end;
    }
}

} // namespace kalvet
