// Colours, font data and the drawing interface that the painter and the style border
// drawing use; the Qt implementation lives in platform/qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A rectangle; for pixels Left/Top are inside and Right/Bottom just outside.
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    [[nodiscard]] bool Empty() const { return Right <= Left || Bottom <= Top; }
    [[nodiscard]] bool Contains(int32_t x, int32_t y) const {
        return x >= Left && x < Right && y >= Top && y < Bottom;
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Pictures of one size side by side in a strip of 0xAARRGGBB pixels.
class TImageList {
public:
    TImageList(std::string name, int32_t width, int32_t height)
        : FName(std::move(name)), FWidth(width), FHeight(height) {}
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;

    [[nodiscard]] const std::string& Name() const { return FName; }
    [[nodiscard]] int32_t Width() const { return FWidth; }
    [[nodiscard]] int32_t Height() const { return FHeight; }
    [[nodiscard]] int32_t Count() const { return FCount; }
    // Row y of the strip holds Count() * Width() pixels.
    [[nodiscard]] const std::vector<uint32_t>& Pixels() const { return FPixels; }
    [[nodiscard]] uint32_t Pixel(int32_t index, int32_t x, int32_t y) const {
        return FPixels[size_t(y) * size_t(FCount * FWidth) + size_t(index * FWidth + x)];
    }
    // Appends a picture of Width() * Height() pixels, row by row; returns its index.
    int32_t Add(const std::vector<uint32_t>& picture);

private:
    std::string FName;
    int32_t FWidth, FHeight;
    int32_t FCount = 0;
    std::vector<uint32_t> FPixels;
};

// Vertical placement of text in its cell.
enum class TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

// The drawing surface of the editor: the window's painter, another device, or a recording
// in tests. Text is 8-bit code-page text; colours may be system colours; a brush or pen
// colour clNone draws nothing.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    // Pen of lines and outlines.
    virtual void SetPen(TColor color, int32_t width, TPenStyle style) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    // A line from the current point up to, not including, (x, y), which becomes current.
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // Brush of fills and text backgrounds; clNone leaves them out (transparent text).
    virtual void SetBrush(TColor color) = 0;
    virtual void FillRect(const TRect& rect) = 0;
    // A polygon filled with the brush and outlined with the pen.
    virtual void Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) = 0;
    virtual void SetFont(const TFontData& font) = 0;
    // Extent of text in the current font.
    [[nodiscard]] virtual int32_t TextWidth(std::string_view text) = 0;
    [[nodiscard]] virtual int32_t TextHeight(std::string_view text) = 0;
    // Text with its top-left at (x, y) on the brush.
    virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
    // Fills cell with the brush and draws text from x, placed vertically in the cell.
    virtual void TextRect(const TRect& cell, int32_t x, std::string_view text,
                          TTextLayout layout) = 0;
    // Limits drawing to rect; an empty optional removes the limit.
    virtual void SetClipRect(const std::optional<TRect>& rect) = 0;
    virtual void Draw(const TImageList& images, int32_t index, int32_t x, int32_t y) = 0;
    // A dotted frame that shows focus.
    virtual void DrawFocusRect(const TRect& rect) = 0;
};

} // namespace kalvet
