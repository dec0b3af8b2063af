// Names of colours and character sets as they appear in stored settings.
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace kalvet {
namespace {

// Translates colours and character sets to and from their stored names, and appends pictures to an
// image list. Two constant tables serve both directions through linear searches, and an empty
// optional reports an unknown value or name. Names are matched without regard to ASCII case but
// returned in the table's spelling. TImageList::Add is separate from the lookups: it rebuilds the
// pixel strip so that each row continues across all pictures.
struct ColorName {
    TColor color;
    std::string_view name;
};

// The size must equal the number of entries. Too small does not compile; too large leaves trailing
// entries with colour 0 and an empty name, which an empty identifier would then match. System
// index 25 has no entry, so ColorToIdent returns nothing for it.
constexpr std::array<ColorName, 52> kColorNames{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {SystemColor(0), "clScrollBar"},
    {SystemColor(1), "clBackground"},
    {SystemColor(2), "clActiveCaption"},
    {SystemColor(3), "clInactiveCaption"},
    {SystemColor(4), "clMenu"},
    {SystemColor(5), "clWindow"},
    {SystemColor(6), "clWindowFrame"},
    {SystemColor(7), "clMenuText"},
    {SystemColor(8), "clWindowText"},
    {SystemColor(9), "clCaptionText"},
    {SystemColor(10), "clActiveBorder"},
    {SystemColor(11), "clInactiveBorder"},
    {SystemColor(12), "clAppWorkSpace"},
    {SystemColor(13), "clHighlight"},
    {SystemColor(14), "clHighlightText"},
    {SystemColor(15), "clBtnFace"},
    {SystemColor(16), "clBtnShadow"},
    {SystemColor(17), "clGrayText"},
    {SystemColor(18), "clBtnText"},
    {SystemColor(19), "clInactiveCaptionText"},
    {SystemColor(20), "clBtnHighlight"},
    {SystemColor(21), "cl3DDkShadow"},
    {SystemColor(22), "cl3DLight"},
    {SystemColor(23), "clInfoText"},
    {SystemColor(24), "clInfoBk"},
    {SystemColor(26), "clHotLight"},
    {SystemColor(27), "clGradientActiveCaption"},
    {SystemColor(28), "clGradientInactiveCaption"},
    {SystemColor(29), "clMenuHighlight"},
    {SystemColor(30), "clMenuBar"},
}};

// The values are not contiguous, so the table is searched by value and cannot be indexed by
// charset.
constexpr std::array<std::pair<TFontCharset, std::string_view>, 19> kCharsetNames{{
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
}};

// Folds only a to z, independent of locale and of the code-page tables: "clbtnface" matches
// "clBtnFace", while other bytes must be identical.
bool SameIdent(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

} // namespace

// The view points at a string literal in the table, so it stays valid for the whole run.
std::optional<std::string_view> ColorToIdent(TColor color) {
    for (const ColorName& c : kColorNames)
        if (c.color == color) return c.name;
    return std::nullopt;
}

// An empty result means an unknown name; clNone is an ordinary colour value here and must not be
// confused with it.
std::optional<TColor> IdentToColor(std::string_view ident) {
    for (const ColorName& c : kColorNames)
        if (SameIdent(c.name, ident)) return c.color;
    return std::nullopt;
}

std::optional<std::string_view> CharsetToIdent(TFontCharset charset) {
    for (const auto& [value, name] : kCharsetNames)
        if (value == charset) return name;
    return std::nullopt;
}

std::optional<TFontCharset> IdentToCharset(std::string_view ident) {
    for (const auto& [value, name] : kCharsetNames)
        if (SameIdent(name, ident)) return value;
    return std::nullopt;
}

// Both the size check and the allocation come before any member changes, so an exception from
// either leaves the list as it was. Each call copies the entire strip, so the cost grows with the
// number of pictures held.
int32_t TImageList::Add(const std::vector<uint32_t>& picture) {
    if (picture.size() != size_t(FWidth) * size_t(FHeight))
        throw std::invalid_argument("Picture size does not match the image list");
    // Widen every row of the strip by one picture.
    std::vector<uint32_t> strip(size_t(FCount + 1) * size_t(FWidth) * size_t(FHeight));
    // With two pictures 16 pixels wide, oldRow is 32 and newRow 48: row 1 moves from offset 32 to
    // 48, and the new picture's row 1 starts at 80. For the first picture oldRow is 0 and nothing
    // old is copied.
    const size_t oldRow = size_t(FCount) * size_t(FWidth), newRow = oldRow + size_t(FWidth);
    for (size_t y = 0; y < size_t(FHeight); ++y) {
        std::copy_n(FPixels.begin() + ptrdiff_t(y * oldRow), oldRow,
                    strip.begin() + ptrdiff_t(y * newRow));
        std::copy_n(picture.begin() + ptrdiff_t(y * size_t(FWidth)), size_t(FWidth),
                    strip.begin() + ptrdiff_t(y * newRow + oldRow));
    }
    // Replaces the old buffer, so pointers and iterators taken earlier from Pixels() no longer
    // hold.
    FPixels = std::move(strip);
    // The old count is the new picture's index; it must rise together with the strip, since Pixel
    // derives the row length from it.
    return FCount++;
}

} // namespace kalvet
