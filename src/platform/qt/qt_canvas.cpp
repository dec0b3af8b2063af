// TQtCanvas: the drawing interface mapped to QPainter.
#include "platform/qt/qt_canvas.h"

#include "platform/codepage.h"
#include "platform/qt/qt_text_metrics.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace kalvet {

namespace {

// Draws canvas calls with a QPainter, taking system colours from the palette. QtColor turns each
// colour value into a Qt colour, going through SystemRole for system colours; an index with no
// case here uses the window background. The setters store colours and pen settings, and the
// drawing methods hand them to the painter when they draw, because lines, shapes and text all
// share the painter's one pen. A colour with alpha 0 means that part is not drawn. The font is the
// exception: SetFont gives it to the painter at once and keeps FMetrics in step, so measuring and
// drawing use the same font.
QPalette::ColorRole SystemRole(uint32_t index) {
    switch (index) {
    case 5: // clWindow
        return QPalette::Base;
    case 7:  // clMenuText
    case 9:  // clCaptionText
    case 19: // clInactiveCaptionText
        return QPalette::WindowText;
    case 8: // clWindowText
        return QPalette::Text;
    case 13: // clHighlight
    case 29: // clMenuHighlight
        return QPalette::Highlight;
    case 14: // clHighlightText
        return QPalette::HighlightedText;
    case 15: // clBtnFace
        return QPalette::Button;
    case 16: // clBtnShadow
        return QPalette::Dark;
    case 17: // clGrayText
        return QPalette::PlaceholderText;
    case 18: // clBtnText
        return QPalette::ButtonText;
    case 20: // clBtnHighlight
        return QPalette::Light;
    case 21: // cl3DDkShadow
        return QPalette::Shadow;
    case 22: // cl3DLight
        return QPalette::Midlight;
    case 23: // clInfoText
        return QPalette::ToolTipText;
    case 24: // clInfoBk
        return QPalette::ToolTipBase;
    case 26: // clHotLight
        return QPalette::Link;
    default:
        return QPalette::Window;
    }
}

// Styles without a case, psSolid among them, draw a solid line.
Qt::PenStyle QtPenStyle(TPenStyle style) {
    switch (style) {
    case TPenStyle::psDash:
        return Qt::DashLine;
    case TPenStyle::psDot:
        return Qt::DotLine;
    case TPenStyle::psDashDot:
        return Qt::DashDotLine;
    case TPenStyle::psDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Right and Bottom lie just outside the rectangle, so the size is a plain difference: Left 10 and
// Right 42 give width 32, columns 10 to 41.
QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

} // namespace

QColor QtColor(TColor color, const QPalette& palette) {
    if (color == clNone) return QColor(Qt::transparent);
    // Unsigned, so that the masks and shifts below do not depend on the sign of TColor.
    const auto u = static_cast<uint32_t>(color);
    // A top byte of FF marks a system colour whose index is the low byte: 0xFF00000F gives index
    // 15, the button colour.
    if ((u & 0xFF000000u) == 0xFF000000u) return palette.color(SystemRole(u & 0xFFu));
    if (color == clDefault) return palette.color(QPalette::Base);
    // Literal colours hold red in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// The painter is held by reference and must outlive the canvas; the palette is copied.
TQtCanvas::TQtCanvas(QPainter& painter, const QPalette& palette)
    : FPainter(painter), FPalette(palette), FPenColor(palette.color(QPalette::Text)),
      FBrushColor(palette.color(QPalette::Base)), FTextColor(palette.color(QPalette::Text)) {
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FPainter.setRenderHint(QPainter::TextAntialiasing, true);
    // FFontData is still empty here, so this call cannot return early: font, metrics and painter
    // agree before the first text. It also replaces the initial FTextColor.
    SetFont(TFontData{});
}

void TQtCanvas::SetPen(TColor color, int32_t width, TPenStyle style) {
    FPenColor = QtColor(color, FPalette);
    // Qt takes width 0 as a pen that ignores scaling, so anything below 1 becomes 1.
    FPenWidth = std::max(1, width);
    FPenStyle = style;
}

void TQtCanvas::MoveTo(int32_t x, int32_t y) {
    FX = x;
    FY = y;
}

void TQtCanvas::LineTo(int32_t x, int32_t y) {
    if (FPenColor.alpha() != 0) {
        // Built anew for each line, since text, polygons and focus rectangles leave their own pen
        // in the painter.
        QPen pen(FPenColor, FPenWidth, QtPenStyle(FPenStyle), Qt::FlatCap);
        FPainter.setPen(pen);
        // Flat caps leave the end point out, as the line reaches up to it only.
        if (x != FX || y != FY) FPainter.drawLine(FX, FY, x, y);
    }
    // The position moves even when the pen is transparent, so that a chain of LineTo calls goes on
    // from the right point.
    FX = x;
    FY = y;
}

void TQtCanvas::SetBrush(TColor color) {
    FBrushColor = QtColor(color, FPalette);
}

void TQtCanvas::FillRect(const TRect& rect) {
    if (FBrushColor.alpha() != 0 && !rect.Empty()) FPainter.fillRect(ToQRect(rect), FBrushColor);
}

void TQtCanvas::Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) {
    QPolygon poly;
    for (auto [x, y] : points) poly << QPoint(x, y);
    // Outline and filling are switched off separately: with a transparent pen the polygon is still
    // filled, and with a transparent brush it is still outlined.
    FPainter.setPen(FPenColor.alpha() != 0 ? QPen(FPenColor, FPenWidth) : QPen(Qt::NoPen));
    FPainter.setBrush(FBrushColor.alpha() != 0 ? QBrush(FBrushColor) : QBrush(Qt::NoBrush));
    FPainter.drawPolygon(poly);
    // The brush would otherwise stay in the painter and fill the next shape drawn with it.
    FPainter.setBrush(Qt::NoBrush);
}

void TQtCanvas::SetFont(const TFontData& font) {
    // Taken before the early return, so that a change of colour alone takes effect without
    // building font and metrics again. FFontData may then hold an older colour, which nothing
    // reads.
    FTextColor = QtColor(font.Color, FPalette);
    if (FFontData && FFontData->Name == font.Name && FFontData->Height == font.Height &&
        FFontData->Style == font.Style && FFontData->Pitch == font.Pitch)
        return; // only the colour changed
    FFontData = font;
    FFont = ToQFont(font);
    FMetrics = QFontMetricsF(FFont);
    // Reached only when the font differs from the last one set, so a font changed directly on the
    // painter is not put back by setting the same font data again.
    FPainter.setFont(FFont);
}

int32_t TQtCanvas::TextWidth(std::string_view text) {
    return int32_t(std::lround(FMetrics.horizontalAdvance(AnsiToQString(text))));
}

int32_t TQtCanvas::TextHeight(std::string_view) {
    return int32_t(std::lround(FMetrics.height()));
}

// top is the upper edge of the line of text. Empty text returns early as well, unless the font is
// underlined or struck out.
void TQtCanvas::DrawText(int32_t x, int32_t top, const QString& text) {
    if (FTextColor.alpha() == 0) return;
    // Blanks leave no ink unless a line runs through or under them: indentation is not sent
    // to the painter (each text is a recorded command in a print preview or a PDF).
    if (!FFont.underline() && !FFont.strikeOut() &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; }))
        return;
    FPainter.setPen(FTextColor);
    // QPainter places text by its baseline, so the ascent is added: top 10 with an ascent of 12
    // draws at 22.
    FPainter.drawText(QPointF(x, top + FMetrics.ascent()), text);
}

void TQtCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
    const QString s = AnsiToQString(text);
    if (FBrushColor.alpha() != 0)
        FPainter.fillRect(QRectF(x, y, FMetrics.horizontalAdvance(s), FMetrics.height()),
                          FBrushColor);
    DrawText(x, y, s);
}

void TQtCanvas::TextRect(const TRect& cell, int32_t x, std::string_view text, TTextLayout layout) {
    FillRect(cell);
    const int32_t h = int32_t(std::lround(FMetrics.height()));
    int32_t top = cell.Top;
    // With a cell from 0 to 20 and a text height of 16, top becomes 4 for bottom and 2 for centre.
    // A height of 24 centres at -2, so the text sticks out above and below.
    if (layout == TTextLayout::tlBottom)
        top = cell.Bottom - h;
    else if (layout == TTextLayout::tlCenter)
        top = (cell.Top + cell.Bottom - h) / 2;
    if (!FClipTextToCell) {
        DrawText(x, top, AnsiToQString(text));
        return;
    }
    // IntersectClip narrows the clip set by SetClipRect instead of replacing it, and restore
    // brings that clip back; the two calls must stay paired.
    FPainter.save();
    FPainter.setClipRect(ToQRect(cell), Qt::IntersectClip);
    DrawText(x, top, AnsiToQString(text));
    FPainter.restore();
}

// Replaces the clip in force and does not intersect with it; without a rectangle, clipping is off.
void TQtCanvas::SetClipRect(const std::optional<TRect>& rect) {
    if (rect)
        FPainter.setClipRect(ToQRect(*rect));
    else
        FPainter.setClipping(false);
}

void TQtCanvas::Draw(const TImageList& images, int32_t index, int32_t x, int32_t y) {
    if (index < 0 || index >= images.Count()) return;
    // The images lie side by side in one strip: with a width of 16, image 3 covers columns 48 to
    // 63.
    const int32_t stripWidth = images.Count() * images.Width();
    // QImage wraps the pixels here without copying them, so they must stay in place until
    // drawImage returns. A row is stripWidth pixels of 4 bytes.
    const QImage strip(reinterpret_cast<const uchar*>(images.Pixels().data()), stripWidth,
                       images.Height(), stripWidth * 4, QImage::Format_ARGB32);
    FPainter.drawImage(QPoint(x, y), strip,
                       QRect(index * images.Width(), 0, images.Width(), images.Height()));
}

void TQtCanvas::DrawFocusRect(const TRect& rect) {
    if (rect.Empty()) return;
    FPainter.setPen(QPen(FPalette.color(QPalette::Text), 1, Qt::DotLine));
    FPainter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one column and row more than the size given to drawRect, hence
    // the -1: 0 to 10 draws columns 0 to 9.
    FPainter.drawRect(rect.Left, rect.Top, rect.Right - rect.Left - 1, rect.Bottom - rect.Top - 1);
}

} // namespace kalvet
