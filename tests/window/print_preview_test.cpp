// The print preview under offscreen Qt: only the pages in view are drawn, the page number and
// the zoom follow navigation, and what shows is the printed page.
#include "app/print_preview.h"
#include "app/syntax_printer.h"
#include "editor/model/memo.h"
#include "window/window_fixture.h"

#include <QAction>
#include <QImage>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <string>

namespace kalvet {
namespace {

class PrintPreview : public test::TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        std::string text;
        for (int i = 1; i <= 600; ++i)
            text += "int value" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        editor.Lines().SetText(text);
        printer.Printer().setFullPage(true);
    }
    QAction* Action(TPrintPreviewDialog& dialog, const QString& caption) {
        for (QAction* a : dialog.findChildren<QAction*>())
            if (a->text() == caption) return a;
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }
    // Dark pixels (text) inside a rectangle of the viewport's picture.
    static int DarkPixels(const QImage& image, const QRect& rect) {
        int dark = 0;
        const QRect r = rect.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100) ++dark;
        return dark;
    }

    TSyntaxMemo editor;
    TSyntPrinter printer;
};

TEST_F(PrintPreview, DrawsOnlyThePagesInViewAndFollowsNavigation) {
    TPrintJob job(printer.Printer(), editor, "sample.cpp", printer.Options);
    ASSERT_GE(job.PageCount(), 6);
    TPrintPreviewDialog dialog(job, nullptr);
    dialog.show();
    TPreviewPages& pages = dialog.Pages();
    QImage shot = pages.viewport()->grab().toImage();
    // Fitted to the width: the first page is text on white, and only it and its neighbour drew.
    EXPECT_EQ(pages.Fit(), TPreviewPages::TFit::Width);
    EXPECT_LE(pages.PagesDrawn(), 2);
    EXPECT_GT(DarkPixels(shot, pages.PageRect(0)), 200);
    auto* number = dialog.findChild<QSpinBox*>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->maximum(), job.PageCount());
    EXPECT_EQ(number->value(), 1);

    Action(dialog, "Następna strona")->trigger();
    EXPECT_EQ(pages.CurrentPage(), 1);
    EXPECT_EQ(number->value(), 2);
    number->setValue(job.PageCount()); // typed into the page field
    EXPECT_EQ(pages.CurrentPage(), job.PageCount() - 1);
    Action(dialog, "Następna strona")->trigger(); // stays on the last page
    EXPECT_EQ(number->value(), job.PageCount());
    shot = pages.viewport()->grab().toImage();
    EXPECT_LE(pages.PagesDrawn(), 5) << "of " << job.PageCount();

    // The whole page fits in the view; zooming keeps the page in view and redraws it larger.
    Action(dialog, "Cała strona")->trigger();
    const QRect whole = pages.PageRect(0);
    EXPECT_LE(whole.height(), pages.viewport()->height());
    EXPECT_EQ(pages.CurrentPage(), job.PageCount() - 1);
    // Keys turn whole pages now.
    QTest::keyClick(&pages, Qt::Key_Home);
    QTest::keyClick(&pages, Qt::Key_PageDown);
    EXPECT_EQ(number->value(), 2);
    QTest::keyClick(&pages, Qt::Key_End);
    EXPECT_EQ(number->value(), job.PageCount());
    const double fitted = pages.Zoom();
    Action(dialog, "Powiększ")->trigger();
    EXPECT_DOUBLE_EQ(pages.Zoom(), fitted * 1.25);
    EXPECT_EQ(pages.Fit(), TPreviewPages::TFit::None);
    EXPECT_GT(pages.PageRect(0).width(), whole.width());
    EXPECT_EQ(pages.CurrentPage(), job.PageCount() - 1);
    shot = pages.viewport()->grab().toImage();
    EXPECT_EQ(pages.PagesDrawn(), 1);
}

TEST_F(PrintPreview, TheChoiceClosingItIsReported) {
    TPrintJob job(printer.Printer(), editor, "sample.cpp", printer.Options);
    for (const auto& [caption, choice, accepted] :
         {std::tuple{"Drukuj...", TPreviewChoice::Print, true},
          std::tuple{"Ustawienia strony...", TPreviewChoice::PageSetup, true},
          std::tuple{"Zamknij", TPreviewChoice::Close, false}}) {
        TPrintPreviewDialog dialog(job, nullptr);
        dialog.show();
        Action(dialog, QString::fromUtf8(caption))->trigger();
        EXPECT_EQ(dialog.Choice(), choice) << caption;
        EXPECT_EQ(dialog.result(), accepted ? QDialog::Accepted : QDialog::Rejected) << caption;
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
} // namespace kalvet
