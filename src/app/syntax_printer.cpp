// Printing an editor's pages with QPainter on a QPrinter.
#include "app/syntax_printer.h"

#include "editor/model/memo.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text_metrics.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>

#include <algorithm>

namespace kalvet {

TSyntPrinter::TSyntPrinter() {
    const TPrintMargins m;
    FPrinter.setPageOrientation(QPageLayout::Portrait);
    FPrinter.setPageMargins(QMarginsF(m.Left, m.Top, m.Right, m.Bottom), QPageLayout::Inch);
    // The painter's origin is the sheet's corner; the margins are measured from its edges.
    FPrinter.setFullPage(true);
}

int32_t TSyntPrinter::PrintTo(QPrinter& printer, TCustomSyntaxMemo& editor,
                              const std::string& title) {
    printer.setFullPage(true);
    const int dpi = printer.resolution();
    const QRect sheet = printer.pageLayout().fullRectPixels(dpi);
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Inch);
    TQtTextMetrics metrics;
    TSyntPrintLayout layout(editor, metrics);
    layout.Options = Options;
    layout.Margins = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    layout.Title = title;
    layout.SelectionOnly = printer.printRange() == QPrinter::Selection;
    layout.Paginate({sheet.width(), sheet.height(), dpi});

    int32_t first = 0, last = layout.PageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(printer.fromPage() - 1, 0);
        last = std::min(printer.toPage() > 0 ? printer.toPage() - 1 : last, last);
    }
    if (first > last) return 0;
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("Nie można rozpocząć drukowania");
    // Paper is white with black text whatever the desktop's colours.
    QPalette paper = QApplication::palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    TQtCanvas canvas(painter, paper);
    canvas.SetClipTextToCell(false);
    for (int32_t page = first; page <= last; ++page) {
        if (page > first) printer.newPage();
        layout.PaintPage(canvas, page);
    }
    painter.end();
    return last - first + 1;
}

} // namespace kalvet
