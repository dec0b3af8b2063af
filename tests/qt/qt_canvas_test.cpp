// The QPainter canvas on an offscreen image (device pixel ratio 1): colours from the palette,
// clNone drawing nothing, code-page text, lines without their end point, pictures.
#include "editor/model/gutter_images.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text_metrics.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace kalvet {
namespace {

// One application for the tests of this file (offscreen, no screen needed).
QGuiApplication& App() {
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so all three are
    // static rather than locals of the call.
    static int argc = 1;
    static char name[] = "kalvet_tests_qt";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before the line below.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// A white 120 x 40 image with its own Highlight and Base colours, so that the expected pixels
// don't depend on the desktop theme.
struct Surface {
    QImage image{120, 40, QImage::Format_RGB32};
    QPalette palette;
    Surface() {
        App();
        image.setDevicePixelRatio(1);
        image.fill(Qt::white);
        palette.setColor(QPalette::Highlight, QColor(10, 20, 200));
        palette.setColor(QPalette::Base, QColor(250, 250, 240));
    }
    // An RGB32 pixel reads back with alpha 0xFF; masking it off lets tests compare with plain
    // 0xRRGGBB values.
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
};

TEST(QtCanvas, FillsInLiteralAndSystemColoursAndLeavesClNoneOut) {
    Surface s;
    {
        // The inner block ends the painting before the image is read: the canvas goes first, then
        // the painter it draws through.
        QPainter p(&s.image);
        TQtCanvas c(p, s.palette);
        c.SetBrush(clRed);
        c.FillRect({0, 0, 10, 10});
        c.SetBrush(clHighlight);
        c.FillRect({10, 0, 20, 10});
        c.SetBrush(clNone);
        c.FillRect({20, 0, 30, 10});
        // A literal colour holds red in its lowest byte: 0x00336699 is red 0x99, green 0x66, blue
        // 0x33, the reverse of QRgb's order.
        c.SetBrush(0x00336699);
        c.FillRect({30, 0, 40, 10});
    }
    EXPECT_EQ(s.At(5, 5), 0xFF0000u);
    EXPECT_EQ(s.At(9, 9), 0xFF0000u);
    EXPECT_EQ(s.At(10, 10), 0xFFFFFFu); // Right and Bottom are outside
    EXPECT_EQ(s.At(15, 5), qRgb(10, 20, 200) & 0xFFFFFFu);
    EXPECT_EQ(s.At(25, 5), 0xFFFFFFu);
    EXPECT_EQ(s.At(35, 5), qRgb(0x99, 0x66, 0x33) & 0xFFFFFFu);
}

TEST(QtCanvas, LinesStopBeforeTheirEndPoint) {
    Surface s;
    {
        QPainter p(&s.image);
        TQtCanvas c(p, s.palette);
        c.SetPen(clBlue, 1, TPenStyle::psSolid);
        c.MoveTo(5, 2);
        c.LineTo(5, 12);
        c.MoveTo(20, 4);
        c.LineTo(30, 4);
        c.SetPen(clNone, 1, TPenStyle::psSolid);
        c.MoveTo(40, 4);
        c.LineTo(50, 4);
    }
    EXPECT_EQ(s.At(5, 2), 0x0000FFu);
    EXPECT_EQ(s.At(5, 11), 0x0000FFu);
    EXPECT_EQ(s.At(5, 12), 0xFFFFFFu);
    EXPECT_EQ(s.At(29, 4), 0x0000FFu);
    EXPECT_EQ(s.At(30, 4), 0xFFFFFFu);
    EXPECT_EQ(s.At(45, 4), 0xFFFFFFu);
}

TEST(QtCanvas, CodePageTextIsDrawnAsItsUnicodeCharacters) {
    TFontData font;
    font.Name = "Courier New";
    font.Height = -20;
    font.Color = clBlack;
    // The same text is drawn through the canvas on one surface and directly by Qt on the other,
    // then the images are compared whole.
    Surface a, b;
    {
        QPainter p(&a.image);
        TQtCanvas c(p, a.palette);
        c.SetFont(font);
        // White on the white surface: a background painted behind the text can't make this image
        // differ from the other, which has none.
        c.SetBrush(clWhite);
        c.TextOut(2, 2, "\xB9\xE6\xF3\x9C"); // ąćóś in the program's code page
    }
    {
        QPainter p(&b.image);
        p.setFont(ToQFont(font));
        p.setPen(Qt::black);
        // drawText takes the baseline while TextOut takes the top of the text, so the ascent is
        // added to y = 2.
        p.drawText(QPointF(2, 2 + QFontMetricsF(ToQFont(font)).ascent()),
                   QString::fromUtf8("ąćóś"));
    }
    EXPECT_EQ(a.image, b.image);
    EXPECT_NE(a.image, Surface().image); // something was drawn
}

TEST(QtCanvas, TextInItsColourOnTheBrushAndMeasuredAsDrawn) {
    Surface s;
    TFontData font;
    font.Name = "Courier New";
    font.Height = -16;
    font.Style = fsBold;
    font.Color = clRed;
    int32_t w1 = 0, w2 = 0, w12 = 0;
    {
        QPainter p(&s.image);
        TQtCanvas c(p, s.palette);
        c.SetFont(font);
        c.SetBrush(clWindow);
        c.TextRect({0, 0, 100, 30}, 4, "WWW", TTextLayout::tlCenter);
        w1 = c.TextWidth("int x");
        w2 = c.TextWidth(" = 1;");
        w12 = c.TextWidth("int x = 1;");
    }
    EXPECT_EQ(w1 + w2, w12);                                  // no kerning: runs add up
    // (99, 29) is the last pixel inside the cell, so the fill must reach its far corner; clWindow
    // resolves to the palette's Base.
    EXPECT_EQ(s.At(99, 29), qRgb(250, 250, 240) & 0xFFFFFFu); // cell on the Base colour
    int red = 0;
    // Only pure red counts; glyph edges blended with the background are left out.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) red += s.At(x, y) == 0xFF0000u;
    EXPECT_GT(red, 20);
    // Nothing outside the cell.
    for (int x = 0; x < 120; ++x) EXPECT_EQ(s.At(x, 35), 0xFFFFFFu);
}

TEST(QtCanvas, TextLeavesItsCellOnlyWhenNotClippedToIt) {
    TFontData font;
    font.Name = "Courier New";
    font.Height = -16;
    font.Color = clBlack;
    // A cell narrower than its text: the window clips the text to it, a printout does not.
    auto inkRightOfCell = [&](bool clip) {
        Surface s;
        QPainter p(&s.image);
        TQtCanvas c(p, s.palette);
        c.SetClipTextToCell(clip);
        c.SetFont(font);
        // With no background filled, every pixel that isn't white is glyph ink.
        c.SetBrush(clNone);
        c.TextRect({0, 0, 10, 30}, 0, "WWWWW", TTextLayout::tlCenter);
        // The painter is still in scope here, so it is ended explicitly before the pixels are
        // read.
        p.end();
        int ink = 0;
        // The cell ends at x = 10, but counting starts at 12: ink in columns 10 and 11 affects
        // neither result.
        for (int y = 0; y < 30; ++y)
            for (int x = 12; x < 120; ++x) ink += s.At(x, y) != 0xFFFFFFu;
        return ink;
    };
    EXPECT_EQ(inkRightOfCell(true), 0);
    EXPECT_GT(inkRightOfCell(false), 20);
}

TEST(QtCanvas, PicturesAreCopiedWithTheirTransparency) {
    Surface s;
    const TImageList& images = GutterImages();
    {
        QPainter p(&s.image);
        TQtCanvas c(p, s.palette);
        c.Draw(images, 3, 10, 10);
        c.Draw(images, 99, 40, 10); // no such picture
    }
    for (int y = 0; y < images.Height(); ++y)
        for (int x = 0; x < images.Width(); ++x) {
            const uint32_t px = images.Pixel(3, x, y);
            // The top byte is alpha. Opaque pixels must arrive unchanged and fully transparent
            // ones must leave the white; partly transparent ones are not checked.
            if (px >> 24 == 0xFF) {
                EXPECT_EQ(s.At(10 + x, 10 + y), px & 0xFFFFFFu) << x << "," << y;
            } else if (px >> 24 == 0) {
                EXPECT_EQ(s.At(10 + x, 10 + y), 0xFFFFFFu) << x << "," << y;
            }
        }
    for (int x = 40; x < 60; ++x) EXPECT_EQ(s.At(x, 15), 0xFFFFFFu);
}

} // namespace
} // namespace kalvet
