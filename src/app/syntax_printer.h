// The window's printing service: one printer shared by page setup, preview and printing, and
// the drawing of an editor's pages onto a printer by the page layout of the editor model.
#pragma once

#include "editor/model/print_layout.h"

#include <QPrinter>

#include <string>

namespace kalvet {

class TCustomSyntaxMemo;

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
