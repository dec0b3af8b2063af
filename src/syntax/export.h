// Writers that turn an analysed text into a standalone HTML page or into RTF, and the
// style walk and look resolution they share.
#pragma once

#include "syntax/analysis.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

// The part of the text to export: offsets [From, To), clamped to the text; To < 0 means
// the end of the text.
struct TExportRange {
    int32_t From = 0;
    int32_t To = -1;
};

struct THtmlExportOptions {
    TExportRange Range;
    std::string Title; // UTF-8; the page title
};

struct TRtfExportOptions {
    TExportRange Range;
};

// What a stretch of text looks like once its styles are applied.
struct TTextLook {
    std::string FontName; // code-page bytes
    TFontPitch Pitch = TFontPitch::fpDefault;
    int32_t Size = 10; // points
    TFontStyles Style = 0;
    TColor Color = clWindowText;
    TColor BgColor = clWindow;
    bool Hidden = false;
    friend bool operator==(const TTextLook&, const TTextLook&) = default;
};

// The look of unstyled text: Courier New, 10 points, window text on window background,
// with the lexer's default style applied when there is one.
[[nodiscard]] TTextLook BaseLook(const TSyntAnalyzer* lexer);

// Applies one style over a look as the painter does: a background other than clNone
// always; by FormatType the whole font (ftCustomFont) or only the font style set
// (ftFontAttr); then a font colour other than clNone, except for ftBackGround. A disabled
// style changes nothing; a hidden one makes the text hidden.
void ApplyStyle(TTextLook& look, const TSyntaxFormat& style);

// The styles an export of the lexer's analysis can meet: the lexer's own, then those of the
// lexers its sub-lexer rules name (each lexer once), in collection order.
[[nodiscard]] std::vector<const TSyntaxFormat*> ExportedStyles(const TSyntAnalyzer* lexer);

// Whether text in the font is best shown by a monospace family.
[[nodiscard]] bool IsFixedPitchFont(std::string_view name, TFontPitch pitch);

// 0xRRGGBB of a colour; system colours take the values of a default desktop scheme,
// clNone and clDefault read as black.
[[nodiscard]] uint32_t ColorToRgb(TColor color);

// A capacity for the output of an export: the bytes of the range plus, for its share of
// the tokens, bytesPerToken each (markup around styled text dominates the output).
[[nodiscard]] size_t ExportSizeHint(const TSyntMemoStrings& lines,
                                    const TClientSyntAnalyzer* analysis, TExportRange range,
                                    size_t bytesPerToken);

// Calls fn for each stretch [from, to) of the range whose styles stay the same, in text
// order, with the styles that apply there from outermost to innermost: the static range
// styles in the analysis's collection order, then the token style. Disabled styles are
// left out, and neighbouring stretches with equal style lists are joined. The analysis is
// completed first; without one the whole range is one stretch without styles.
using TStyledRunFn =
    std::function<void(int32_t from, int32_t to, const std::vector<const TSyntaxFormat*>& styles)>;
void ForEachStyledRun(const TSyntMemoStrings& lines, TClientSyntAnalyzer* analysis,
                      TExportRange range, const TStyledRunFn& fn);

// Calls fn with every style list that ForEachStyledRun hands out for the same range, in the
// order in which they first occur there, some possibly more than once. Faster than the walk:
// it looks at each token once and builds no stretches.
using TStyleListFn = std::function<void(const std::vector<const TSyntaxFormat*>& styles)>;
void ForEachStyleList(const TSyntMemoStrings& lines, TClientSyntAnalyzer* analysis,
                      TExportRange range, const TStyleListFn& fn);

// Takes an export's output piece by piece, in order. A failure to pass the bytes on (a full
// disk, a closed pipe) is thrown; the export then stops with the exception.
using TExportSink = std::function<void(std::string_view bytes)>;

// The size of the pieces a streamed export hands to its sink; only the last one is shorter.
inline constexpr size_t kExportChunkSize = 64 * 1024;

// A standalone UTF-8 page: the base look on <pre>, one short CSS class per distinct look of
// the styled text (each rule followed by a comment naming the styles behind it), and one span
// per run of text that looks the same, none where the text has the base look. Blank runs
// join a neighbouring run whose look differs from theirs only where blank text cannot show it
// (the font colour, and in a fixed-pitch font the weight and slant). The page is written to
// the sink in pieces of kExportChunkSize bytes as it is produced.
void ExportToHtml(const TSyntMemoStrings& lines, const TSyntAnalyzer* lexer,
                  TClientSyntAnalyzer* analysis, const THtmlExportOptions& options,
                  const TExportSink& sink);
// The same page as one string.
[[nodiscard]] std::string ExportToHtml(const TSyntMemoStrings& lines, const TSyntAnalyzer* lexer,
                                       TClientSyntAnalyzer* analysis,
                                       const THtmlExportOptions& options = {});

// RTF in code page 1250 with direct character formatting: each stretch gets the look of
// the base with its styles applied in order (see ApplyStyle).
[[nodiscard]] std::string ExportToRtf(const TSyntMemoStrings& lines, const TSyntAnalyzer* lexer,
                                      TClientSyntAnalyzer* analysis,
                                      const TRtfExportOptions& options = {});

} // namespace kalvet
