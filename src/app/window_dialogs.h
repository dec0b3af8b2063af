// The window's dialogs around printing and the editor options: Qt's dialogs in the program,
// scripted answers in tests.
#pragma once

#include "app/print_preview.h"

class QPrinter;
class QWidget;

namespace kalvet {

class TEditorOptionsDialog;

class IWindowDialogs {
public:
    virtual ~IWindowDialogs() = default;
    // The page setup of the printer; true when confirmed.
    virtual bool PageSetup(QPrinter& printer) = 0;
    // The print dialog (printer, copies, range; "selection" offered when canSelect).
    virtual bool PrintSetup(QPrinter& printer, bool canSelect) = 0;
    // The print preview of the job's pages; what the user chose at the end.
    virtual TPreviewChoice Preview(TPrintJob& job) = 0;
    // Runs the loaded editor-options dialog; true for OK.
    virtual bool EditorOptions(TEditorOptionsDialog& dialog) = 0;
};

class TQtWindowDialogs final : public IWindowDialogs {
public:
    explicit TQtWindowDialogs(QWidget* parent) : FParent(parent) {}
    bool PageSetup(QPrinter& printer) override;
    bool PrintSetup(QPrinter& printer, bool canSelect) override;
    TPreviewChoice Preview(TPrintJob& job) override;
    bool EditorOptions(TEditorOptionsDialog& dialog) override;

private:
    QWidget* FParent;
};

} // namespace kalvet
