// The canvas on a QPainter: code-page text becomes Unicode here, system colours come from
// the palette, and fonts are made by ToQFont, as the text metrics make them, so that
// measuring and drawing agree.
#pragma once

#include "platform/graphics.h"
#include "platform/qt/qt_text.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPalette>
#include <QString>

#include <optional>

class QPainter;

namespace kalvet {

// The Qt colour of a literal or system colour; clNone becomes a transparent colour.
[[nodiscard]] QColor QtColor(TColor color, const QPalette& palette);

class TQtCanvas final : public TCanvas {
public:
    // Draws with painter; system colours are taken from palette.
    TQtCanvas(QPainter& painter, const QPalette& palette);
    TQtCanvas(const TQtCanvas&) = delete;
    TQtCanvas& operator=(const TQtCanvas&) = delete;

    void SetPen(TColor color, int32_t width, TPenStyle style) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void SetBrush(TColor color) override;
    void FillRect(const TRect& rect) override;
    void Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) override;
    void SetFont(const TFontData& font) override;
    [[nodiscard]] int32_t TextWidth(std::string_view text) override;
    [[nodiscard]] int32_t TextHeight(std::string_view text) override;
    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    void TextRect(const TRect& cell, int32_t x, std::string_view text, TTextLayout layout) override;
    void SetClipRect(const std::optional<TRect>& rect) override;
    void Draw(const TImageList& images, int32_t index, int32_t x, int32_t y) override;
    void DrawFocusRect(const TRect& rect) override;
    // Whether TextRect clips its text to the cell (on by default). Printing turns it off:
    // every clip is a recorded command of the preview and the PDF, and the cells of a
    // printout hold their text anyway.
    void SetClipTextToCell(bool clip) { FClipTextToCell = clip; }

private:
    void DrawText(int32_t x, int32_t top, const QString& text);

    QPainter& FPainter;
    QPalette FPalette;
    QColor FPenColor, FBrushColor, FTextColor;
    int32_t FPenWidth = 1;
    TPenStyle FPenStyle = TPenStyle::psSolid;
    bool FClipTextToCell = true;
    int32_t FX = 0, FY = 0;
    std::optional<TFontData> FFontData;
    QFont FFont;
    QFontMetricsF FMetrics{QFont()};
};

} // namespace kalvet
