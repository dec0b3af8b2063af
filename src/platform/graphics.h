// Colours, font data and the drawing interface that the painter and the style border
// drawing use; the Qt implementation lives in platform/qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalvet {

// 0x00BBGGRR for a literal colour, 0xFF000000 + index for a system colour.
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

[[nodiscard]] constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index));
}
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

// Colour names as stored in settings and lexer files ("clNone", "clHighlight", ...).
[[nodiscard]] std::optional<std::string_view> ColorToIdent(TColor color);
[[nodiscard]] std::optional<TColor> IdentToColor(std::string_view ident);

// Character-set names ("DEFAULT_CHARSET", "RUSSIAN_CHARSET", ...).
using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset RUSSIAN_CHARSET = 204;
inline constexpr TFontCharset EASTEUROPE_CHARSET = 238;
[[nodiscard]] std::optional<std::string_view> CharsetToIdent(TFontCharset charset);
[[nodiscard]] std::optional<TFontCharset> IdentToCharset(std::string_view ident);

// Font style bits: fsBold, fsItalic, fsUnderline, fsStrikeOut.
using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

enum class TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot };

struct TPoint;

// What a font is made of; Height is negative for a character height in pixels.
struct TFontData {
    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    int32_t Height = -11;
    std::string Name = "MS Sans Serif";
    int32_t Orientation = 0;
    TFontPitch Pitch = TFontPitch::fpDefault;
    TFontStyles Style = 0;
    friend bool operator==(const TFontData&, const TFontData&) = default;
};

// The drawing surface for lines: the painter's canvas and a recording one in tests.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    virtual void SetPen(TColor color, int32_t width, TPenStyle style) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
};

} // namespace kalvet
