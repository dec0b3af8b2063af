// Printing an editor's pages with QPainter on a QPrinter.
#include "app/syntax_printer.h"

#include "editor/model/memo.h"
#include "platform/qt/qt_canvas.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>

#include <algorithm>

namespace kalvet {

TPrintJob::TPrintJob(const QPrinter& printer, TCustomSyntaxMemo& editor, const std::string& title,
                     TSyntMemoPrintOptions options)
    : FLayout(editor, FMetrics), FDpi(printer.resolution()), FPaper(QApplication::palette()) {
    // Device units of the whole sheet; the margins are measured from its edges.
    const QPageLayout page = printer.pageLayout();
    FSheet = page.fullRectPixels(FDpi).size();
    const QMarginsF margins = page.margins(QPageLayout::Inch);
    FLayout.Options = options;
    FLayout.Margins = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    FLayout.Title = title;
    FLayout.SelectionOnly = printer.printRange() == QPrinter::Selection;
    FLayout.Paginate({FSheet.width(), FSheet.height(), FDpi});
    // Paper is white with black text whatever the desktop's colours.
    FPaper.setColor(QPalette::Base, Qt::white);
    FPaper.setColor(QPalette::Text, Qt::black);
}

void TPrintJob::PaintPage(QPainter& painter, int32_t index) {
    TQtCanvas canvas(painter, FPaper);
    canvas.SetClipTextToCell(false);
    FLayout.PaintPage(canvas, index);
}

TSyntPrinter::TSyntPrinter() {
    const TPrintMargins m;
    FPrinter.setPageOrientation(QPageLayout::Portrait);
    FPrinter.setPageMargins(QMarginsF(m.Left, m.Top, m.Right, m.Bottom), QPageLayout::Inch);
    // The painter's origin is the sheet's corner, as the page layout draws.
    FPrinter.setFullPage(true);
}

int32_t TSyntPrinter::PrintTo(QPrinter& printer, TCustomSyntaxMemo& editor,
                              const std::string& title) {
    printer.setFullPage(true);
    TPrintJob job(printer, editor, title, Options);
    int32_t first = 0, last = job.PageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(printer.fromPage() - 1, 0);
        last = std::min(printer.toPage() > 0 ? printer.toPage() - 1 : last, last);
    }
    if (first > last) return 0;
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("Nie można rozpocząć drukowania");
    for (int32_t page = first; page <= last; ++page) {
        if (page > first) printer.newPage();
        job.PaintPage(painter, page);
    }
    painter.end();
    return last - first + 1;
}

} // namespace kalvet
