// Qt font metrics behind ITextMetrics, cached per font.
#include "platform/qt/qt_text_metrics.h"

#include "platform/codepage.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace kalvet {

// Measures code-page text with the fonts that the painter uses. Every query goes through Get,
// which measures all 256 characters of a font once and keeps the result, so that later widths are
// table lookups. Text width is the sum of rounded character widths, which holds because ToQFont
// turns kerning off.
QFont ToQFont(const TFontData& font) {
    QFont f(QString::fromStdString(AnsiToUtf8(font.Name)));
    if (font.Height < 0)
        f.setPixelSize(-font.Height);
    else if (font.Height > 0)
        f.setPixelSize(font.Height);
    f.setBold((font.Style & fsBold) != 0);
    f.setItalic((font.Style & fsItalic) != 0);
    f.setUnderline((font.Style & fsUnderline) != 0);
    f.setStrikeOut((font.Style & fsStrikeOut) != 0);
    f.setKerning(false);
    if (font.Pitch == TFontPitch::fpFixed) f.setFixedPitch(true);
    // Whole-pixel advances: the painter places every character where the layout put it.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

const TQtTextMetrics::TFontMetrics& TQtTextMetrics::Get(const TFontData& font) {
    // FLast can be kept as a plain pointer because entries are not removed from FCache and each
    // lives in its own allocation.
    if (FLast && FLastFont == font) return *FLast;
    // The colour is not in the key, as it does not change the widths.
    TKey key{font.Name, font.Height, font.Style, uint8_t(font.Pitch)};
    std::unique_ptr<TFontMetrics>& slot = FCache[key];
    if (!slot) {
        slot = std::make_unique<TFontMetrics>();
        const QFontMetricsF fm(ToQFont(font));
        for (int c = 0; c < 256; ++c) {
            const QChar ch{char16_t(codepage::ToUnicode(uint8_t(c)))};
            slot->Widths[size_t(c)] = int32_t(std::lround(fm.horizontalAdvance(ch)));
        }
        // At least 1, as the height below, so that callers never get an empty cell.
        slot->AveWidth = std::max(int32_t(std::lround(fm.averageCharWidth())), 1);
        // The text extent of "W": the font's full line height, not the glyph's outline.
        slot->Height = std::max(int32_t(std::lround(fm.height())), 1);
    }
    FLastFont = font;
    FLast = slot.get();
    return *slot;
}

int32_t TQtTextMetrics::AveCharWidth(const TFontData& font) {
    return Get(font).AveWidth;
}

int32_t TQtTextMetrics::CharHeight(const TFontData& font) {
    return Get(font).Height;
}

int32_t TQtTextMetrics::CharWidth(const TFontData& font, char c) {
    return Get(font).Widths[uint8_t(c)];
}

int32_t TQtTextMetrics::TextWidth(const TFontData& font, std::string_view text) {
    const TFontMetrics& m = Get(font);
    int32_t width = 0;
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    for (const char c : text) width += m.Widths[uint8_t(c)];
    return width;
}

} // namespace kalvet
