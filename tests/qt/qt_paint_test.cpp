// The editor painted by the QPainter canvas into an offscreen image (device pixel ratio 1):
// keywords in their style colour, the selection background, line numbers in the gutter, and
// a caret placed by the layout at the glyph boundary the painter drew.
#include "editor/model/gutter_images.h"
#include "editor/model/memo.h"
#include "editor/model/memo_paint.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text_metrics.h"
#include "syntax/syntax_manager.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kalvet {
namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "kalvet_tests_qt";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// Made first, so that the palette below is the application's.
struct AppFirst {
    AppFirst() { EnsureApp(); }
};

struct Painted : AppFirst {
    TSyntaxManager library;
    TSyntaxMemo memo;
    TQtTextMetrics metrics;
    QPalette palette;
    QImage image{700, 480, QImage::Format_RGB32};

    Painted() {
        library.LoadFromText(BuiltinLexerLibrary());
        std::ifstream in(std::string(KALVET_TEST_DATA) + "/lexers/05_cpp.cpp", std::ios::binary);
        memo.Lines().SetText(std::string(std::istreambuf_iterator<char>(in), {}));
        memo.SetSyntaxAnalyzer(library.FindLexerByFileName("a.cpp"));
        memo.SyntObj()->AnalyzeAll();
        TFontData font;
        font.Name = "Courier New";
        font.Height = -13;
        memo.Font().SetData(font);
        memo.LineNumbers().Font.SetHeight(-11);
        memo.Gutter().Width = 44;
        memo.Gutter().Images = &GutterImages();
        memo.Layout().SetMetrics(&metrics);
        memo.Layout().SetClientSize(image.width(), image.height());
        palette.setColor(QPalette::Highlight, QColor(51, 102, 204));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        palette.setColor(QPalette::Button, QColor(236, 236, 236));
    }
    void Paint(bool focused = true) {
        image.setDevicePixelRatio(1);
        image.fill(Qt::magenta); // anything left unpainted shows
        QPainter p(&image);
        TQtCanvas canvas(p, palette);
        TPaintTarget target;
        target.Focused = focused;
        TMemoPainter(memo).Paint(canvas, {0, 0, image.width(), image.height()}, target);
    }
    // The colour of the token style at an offset.
    TColor TokenColor(int32_t offset) {
        std::vector<TStyleEntry> list;
        memo.SyntObj()->GetTokenStyles(offset, list);
        return list.empty() ? clNone : list.back().Style->Font().Color();
    }
    // Pixels of the cell of characters [x, x + n) of a line.
    QRect Cell(int32_t line, int32_t x, int32_t n) {
        const TPoint a = memo.Layout().PosToPixel({x, line});
        const TPoint b = memo.Layout().PosToPixel({x + n, line});
        return QRect(a.X, a.Y, b.X - a.X, memo.Layout().RowHeight(line));
    }
};

TEST(QtPaint, KeywordSelectionAndLineNumberPixels) {
    Painted p;
    // The first "class" line of the sample: the keyword's glyphs carry its style colour.
    int32_t line = 0;
    while (line + 1 < p.memo.Lines().Count() && p.memo.Lines().Get(line).rfind("class", 0) != 0)
        ++line;
    ASSERT_EQ(p.memo.Lines().Get(line).substr(0, 5), "class");
    const TColor keyword = p.TokenColor(p.memo.Lines().LineStart(line));
    ASSERT_NE(keyword, clNone);
    const QRgb want = QtColor(keyword, p.palette).rgb();
    p.memo.SetSelection(p.memo.Lines().LineStart(line) + 6, 4); // "Ring"
    p.Paint();
    const QRect kw = p.Cell(line, 0, 5);
    int best = 1000;
    for (int y = kw.top(); y <= kw.bottom(); ++y)
        for (int x = kw.left(); x <= kw.right(); ++x)
            best = std::min(best, Distance(p.image.pixel(x, y), want));
    EXPECT_LT(best, 40) << "no pixel near the keyword colour";
    for (int y = 0; y < p.image.height(); ++y)
        for (int x = 0; x < p.image.width(); ++x)
            ASSERT_NE(p.image.pixel(x, y), QColor(Qt::magenta).rgb()) << x << "," << y;

    // The selected word stands on the highlight colour.
    const QRect sel = p.Cell(line, 6, 4);
    EXPECT_EQ(p.image.pixel(sel.left(), sel.top()), p.palette.color(QPalette::Highlight).rgb());
    EXPECT_EQ(p.image.pixel(sel.right(), sel.bottom()), p.palette.color(QPalette::Highlight).rgb());
    // Without focus and with soHideSelection the word is not marked (but still selected).
    p.memo.SetOptions(p.memo.Options() | OptionBit(soHideSelection));
    p.Paint(false);
    EXPECT_NE(p.image.pixel(sel.left(), sel.top()), p.palette.color(QPalette::Highlight).rgb());
    EXPECT_EQ(p.memo.SelLength(), 4);

    // Line 3 ("#include <cstdint>"): its number is drawn in the gutter on the button face.
    const int32_t top = p.memo.Layout().LineTop(3), bottom = p.memo.Layout().LineBottom(3);
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 20; ++x) dark += qGray(p.image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 3);
    EXPECT_EQ(p.image.pixel(1, top), QColor(236, 236, 236).rgb());
}

TEST(QtPaint, CaretPixelsSitAtTheGlyphBoundariesDrawn) {
    // A proportional font: the x the layout gives each caret position is the boundary Qt's
    // text layout draws between the glyphs of the run (as the painter draws it).
    Painted p;
    TFontData font;
    font.Name = "Arial";
    font.Height = -13;
    p.memo.Font().SetData(font);
    p.memo.SetSyntaxAnalyzer(nullptr);
    const std::string text = "WiWiWi iiWW.,;ml Tak, \xB3\xF3"
                             "d\xBC!";
    p.memo.Lines().SetText(text + "\n");
    p.memo.Layout().InvalidateLayout();
    QTextLayout layout(AnsiToQString(text), ToQFont(font));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const int32_t x0 = p.memo.Layout().PosToPixel({0, 0}).X;
    for (int32_t x = 0; x <= int32_t(text.size()); ++x)
        EXPECT_EQ(p.memo.Layout().PosToPixel({x, 0}).X - x0, layout.lineAt(0).cursorToX(x))
            << "caret position " << x;
    EXPECT_GT(p.memo.Layout().PosToPixel({int32_t(text.size()), 0}).X - x0, 100);
}

} // namespace
} // namespace kalvet
