// The window's printing service: one printer shared by page setup, preview and printing, and
// the drawing of an editor's pages onto a printer by the page layout of the editor model.
#pragma once

#include "editor/model/print_layout.h"
#include "platform/qt/qt_text_metrics.h"

#include <QPalette>
#include <QPrinter>
#include <QSize>

#include <string>

class QPainter;

namespace kalvet {

class TCustomSyntaxMemo;

// An editor's text laid out into pages for one printer's paper: the preview draws the pages it
// shows, printing draws them all. Holds the editor: it must not change while the job lives.
class TPrintJob {
public:
    // Only the selection when the printer's range is the selection. title (UTF-8) heads every
    // page.
    TPrintJob(const QPrinter& printer, TCustomSyntaxMemo& editor, const std::string& title,
              TSyntMemoPrintOptions options);
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    [[nodiscard]] int32_t PageCount() const { return FLayout.PageCount(); }
    // The sheet in device units and their number per inch.
    [[nodiscard]] QSize SheetSize() const { return FSheet; }
    [[nodiscard]] int Dpi() const { return FDpi; }
    // Draws page index (header, line numbers, text) on white paper; painter's coordinates are
    // the sheet's device units.
    void PaintPage(QPainter& painter, int32_t index);

private:
    TQtTextMetrics FMetrics;
    TSyntPrintLayout FLayout;
    QSize FSheet;
    int FDpi = 0;
    QPalette FPaper;
};

class TSyntPrinter {
public:
    // Portrait, the program's margins (inches), high resolution.
    TSyntPrinter();
    TSyntPrinter(const TSyntPrinter&) = delete;
    TSyntPrinter& operator=(const TSyntPrinter&) = delete;

    [[nodiscard]] QPrinter& Printer() { return FPrinter; }
    TSyntMemoPrintOptions Options = kDefaultPrintOptions;

    // Draws the pages of editor onto printer: the printer's page range (all pages when it has
    // none), only the selection when the printer's range is the selection. title (UTF-8)
    // heads every page. Returns the number of pages drawn.
    int32_t PrintTo(QPrinter& printer, TCustomSyntaxMemo& editor, const std::string& title);

private:
    QPrinter FPrinter{QPrinter::HighResolution};
};

} // namespace kalvet
