// Qt text metrics: proportional fonts give proportional widths, runs measure as the sum of
// their characters, and the layout places characters by them.
#include "editor/model/memo.h"
#include "platform/qt/qt_text_metrics.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace kalvet {
namespace {

struct QtMetrics : ::testing::Test {
    static void SetUpTestSuite() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kalvet_tests_qt";
        static char* argv[] = {name, nullptr};
        // An application that already exists is used as it is; app then stays null and the
        // teardown's delete does nothing, so only an application made here is destroyed.
        if (!QCoreApplication::instance()) app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }
    static QGuiApplication* app;
    TQtTextMetrics metrics;
    static TFontData Font(const char* name) {
        TFontData f;
        f.Name = name;
        f.Height = -16;
        return f;
    }
};
QGuiApplication* QtMetrics::app = nullptr;

TEST_F(QtMetrics, ProportionalFontsGiveProportionalWidths) {
    const TFontData sans = Font("Liberation Sans");
    const TFontData mono = Font("Liberation Mono");
    EXPECT_LT(metrics.TextWidth(sans, "iiii"), metrics.TextWidth(sans, "WWWW"));
    EXPECT_EQ(metrics.TextWidth(mono, "iiii"), metrics.TextWidth(mono, "WWWW"));
    // The run must equal the sum of its single characters, which rules out kerning between them;
    // the layout checks below rely on the same sum.
    EXPECT_EQ(metrics.TextWidth(sans, "Wi\xB9"), metrics.CharWidth(sans, 'W') +
                                                     metrics.CharWidth(sans, 'i') +
                                                     metrics.CharWidth(sans, '\xB9'));
    EXPECT_GT(metrics.CharWidth(sans, '\xB9'), 0); // a Polish letter of the code page
    EXPECT_GT(metrics.CharHeight(sans), 10);
    TFontData bold = sans;
    bold.Style = fsBold;
    // Not strictly greater: a bold face may have the same advance widths.
    EXPECT_GE(metrics.TextWidth(bold, "WWWW"), metrics.TextWidth(sans, "WWWW"));

    // The layout places characters by these widths.
    TSyntaxMemo memo;
    // Name and height must match those of sans, or the widths measured below would not be the ones
    // the layout uses.
    memo.Font().SetName("Liberation Sans");
    memo.Font().SetHeight(-16);
    memo.Layout().SetMetrics(&metrics);
    memo.Lines().SetText("iiiWWW");
    TMemoLayout& layout = memo.Layout();
    const int32_t i = metrics.CharWidth(sans, 'i'), w = metrics.CharWidth(sans, 'W');
    EXPECT_EQ(layout.PosToPixel({3, 0}).X - layout.PosToPixel({0, 0}).X, 3 * i);
    EXPECT_EQ(layout.PosToPixel({6, 0}).X - layout.PosToPixel({3, 0}).X, 3 * w);
    const int32_t left = layout.PosToPixel({0, 0}).X;
    // A point goes to the nearer character boundary. With w = 16, 4 pixels into the first W gives
    // position 3 and 12 pixels gives position 4.
    EXPECT_EQ(layout.PixelToPos(left + 3 * i + w / 4, 0), (TPoint{3, 0}));
    EXPECT_EQ(layout.PixelToPos(left + 3 * i + 3 * w / 4, 0), (TPoint{4, 0}));
    // The layout holds a pointer to the fixture's metrics; it is detached before memo goes out of
    // scope.
    memo.Layout().SetMetrics(nullptr);
}

} // namespace
} // namespace kalvet
