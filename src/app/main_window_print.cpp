// The main window's printing, export, hidden-characters and editor-options commands, and the
// Qt dialogs they use.
#include "app/editor_options_dialog.h"
#include "app/export_commands.h"
#include "app/main_window.h"
#include "app/window_dialogs.h"

#include <QAction>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace kalvet {

// The dialog writes the accepted paper and margins into the printer it was given; the result only
// tells whether that happened.
bool TQtWindowDialogs::PageSetup(QPrinter& printer) {
    QPageSetupDialog dialog(&printer, FParent);
    return dialog.exec() == QDialog::Accepted;
}

bool TQtWindowDialogs::PrintSetup(QPrinter& printer, bool canSelect) {
    QPrintDialog dialog(&printer, FParent);
    // Printing the selection is offered only when the caller has one; a page range can be chosen
    // in either case.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, canSelect);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

TPreviewChoice TQtWindowDialogs::Preview(TPrintJob& job) {
    TPrintPreviewDialog dialog(job, FParent);
    // How the dialog was closed is not looked at: the choice it recorded tells the caller what to
    // do next.
    dialog.exec();
    return dialog.Choice();
}

bool TQtWindowDialogs::EditorOptions(TEditorOptionsDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

IWindowDialogs& TfrmMain::WindowDialogs() {
    // Dialogs set in FWindowDialogs take precedence. Otherwise the Qt ones are made at the first
    // request and kept for later calls.
    if (FWindowDialogs) return *FWindowDialogs;
    if (!FOwnWindowDialogs) FOwnWindowDialogs = std::make_unique<TQtWindowDialogs>(this);
    return *FOwnWindowDialogs;
}

std::string TfrmMain::PrintTitle() const {
    const TDocument* a = FDocuments->Active();
    if (!a) return {};
    // A document without a file name, such as a new one, is printed under its caption.
    return a->FileName.empty() ? a->Caption : a->FileName;
}

void TfrmMain::ecPageSetupExecute() {
    WindowDialogs().PageSetup(ecSyntPrinter.Printer());
}

void TfrmMain::ecPreviewExecute() {
    TSyntaxMemo* editor = ActiveEditor();
    if (!editor) return;
    QPrinter& printer = ecSyntPrinter.Printer();
    for (;;) {
        // The printer is shared and keeps the range of an earlier print; without this reset the
        // preview could start from, say, pages 2 to 3.
        printer.setPrintRange(QPrinter::AllPages);
        TPreviewChoice choice;
        {
            // The preview is modal: the text cannot change while the job holds it.
            TPrintJob job(printer, *editor, PrintTitle(), ecSyntPrinter.Options);
            choice = WindowDialogs().Preview(job);
        }
        // The job is already destroyed here, so the next step does not share the printer with it.
        // Print prints and then returns below, PageSetup goes round again with a new job, and any
        // other choice just returns.
        if (choice == TPreviewChoice::Print) ecPrintExecute();
        if (choice != TPreviewChoice::PageSetup) return;
        // The pages are laid out again for the paper chosen.
        ecPageSetupExecute();
    }
}

void TfrmMain::ecPrintExecute() {
    TSyntaxMemo* editor = ActiveEditor();
    if (!editor) return;
    QPrinter& printer = ecSyntPrinter.Printer();
    // The dialog opens on all pages rather than on the range chosen last time; what the user picks
    // there is then held by the printer.
    printer.setPrintRange(QPrinter::AllPages);
    if (!WindowDialogs().PrintSetup(printer, editor->HasSelection())) return;
    ecSyntPrinter.PrintTo(printer, *editor, PrintTitle());
}

void TfrmMain::ecExportHTMLExecute() {
    if (TDocument* a = FDocuments->Active())
        ExportEditor(*FDialogs, a->Editor(), a->Caption, TExportFormat::Html);
}

void TfrmMain::ecExportRTFExecute() {
    if (TDocument* a = FDocuments->Active())
        ExportEditor(*FDialogs, a->Editor(), a->Caption, TExportFormat::Rtf);
}

void TfrmMain::ecToggleNonPrintedExecute() {
    if (TSyntaxMemo* editor = ActiveEditor()) {
        editor->NonPrinted().Visible = !editor->NonPrinted().Visible;
        // The switch changes how the text is drawn, so the layout made before it is discarded. The
        // check mark is not set here but in NonPrintedEnabled.
        editor->Layout().Invalidate();
    }
}

bool TfrmMain::NonPrintedEnabled() const {
    // The check mark follows the active editor.
    TSyntaxMemo* editor = ActiveEditor();
    const auto it = FActions.find("ecToggleNonPrinted1");
    // A query with a side effect: asking whether the command is enabled also sets its check mark,
    // and clears it when no editor is active. The lookup tolerates an action that is not there.
    if (it != FActions.end()) it->second->setChecked(editor && editor->NonPrinted().Visible);
    return editor != nullptr;
}

void TfrmMain::ecCustomizeEditorOptionsExecute() {
    TEditorOptionsDialog dialog(this);
    // The dialog is filled from the template and written back only after OK, so cancelling leaves
    // template and editors as they were.
    dialog.Load(smTemplate);
    if (!WindowDialogs().EditorOptions(dialog)) return;
    dialog.Store(smTemplate);
    ecCustomizeEditorOptionsAction1ExecuteOK();
}

void TfrmMain::ecCustomizeEditorOptionsAction1ExecuteOK() {
    pmManager.ApplyTemplate();
    // The hidden-character settings are not among the stored properties: the open editors
    // take them here, new ones when they are made.
    for (int32_t i = 0; i < FDocuments->Count(); ++i) {
        TSyntaxMemo& editor = FDocuments->Documents(i).Editor();
        // This replaces what ecToggleNonPrintedExecute set in a single editor: all open editors
        // follow the template again.
        editor.NonPrinted() = smTemplate.NonPrinted();
        editor.Layout().Invalidate();
    }
}

} // namespace kalvet
