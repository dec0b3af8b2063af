// The window's dialogs around printing and the editor options: Qt's dialogs in the program,
// scripted answers in tests.
#pragma once

#include <functional>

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
    // The print preview; render draws the pages onto the printer it is given.
    virtual void Preview(QPrinter& printer, const std::function<void(QPrinter&)>& render) = 0;
    // Runs the loaded editor-options dialog; true for OK.
    virtual bool EditorOptions(TEditorOptionsDialog& dialog) = 0;
};

class TQtWindowDialogs final : public IWindowDialogs {
public:
    explicit TQtWindowDialogs(QWidget* parent) : FParent(parent) {}
    bool PageSetup(QPrinter& printer) override;
    bool PrintSetup(QPrinter& printer, bool canSelect) override;
    void Preview(QPrinter& printer, const std::function<void(QPrinter&)>& render) override;
    bool EditorOptions(TEditorOptionsDialog& dialog) override;

private:
    QWidget* FParent;
};

} // namespace kalvet
