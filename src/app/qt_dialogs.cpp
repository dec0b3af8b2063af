// Qt dialogs behind the user-dialogs interface.
#include "app/qt_dialogs.h"

#include "app/qt_text.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace kalvet {

// Asks the user through modal Qt dialogs and turns the answers into the program's own types. Texts
// enter through Q and leave through S, both as UTF-8, and nothing is kept from one call to the
// next. Giving up has a set result for each kind of question: the negative or cancelling answer
// for a message, the preset for the input box, an empty list for opening files and no value for
// the other choosers.
TMsgAnswer TQtDialogs::Message(const std::string& caption, const std::string& text, TMsgIcon icon,
                               TMsgButtons buttons) {
    QMessageBox box(FParent);
    box.setWindowTitle(Q(caption));
    box.setText(Q(text));
    switch (icon) {
    case TMsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case TMsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TMsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Escape and the window's close button then count as No, since this box has no Cancel.
        box.setEscapeButton(QMessageBox::No);
        break;
    case TMsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TMsgAnswer::Yes;
    case QMessageBox::No:
        return TMsgAnswer::No;
    case QMessageBox::Cancel:
        return TMsgAnswer::Cancel;
    default:
        // The Ok button also ends here, as it has no case above. Any other result becomes the
        // mildest answer the caller's button set allows, so a YesNo caller never receives Cancel.
        return buttons == TMsgButtons::Ok      ? TMsgAnswer::Ok
               : buttons == TMsgButtons::YesNo ? TMsgAnswer::No
                                               : TMsgAnswer::Cancel;
    }
}

// Cancelling returns the preset, so the caller can't tell it from an unchanged answer. Confirming
// an emptied field returns an empty string.
std::string TQtDialogs::InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& preset) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(FParent, Q(caption), Q(prompt), QLineEdit::Normal, Q(preset), &ok);
    return ok ? S(answer) : preset;
}

std::vector<std::string> TQtDialogs::OpenFiles(const std::vector<TFileFilter>& filters) {
    const QStringList names =
        QFileDialog::getOpenFileNames(FParent, QString(), QString(), Q(QtFilterString(filters)));
    std::vector<std::string> result;
    for (const QString& name : names) result.push_back(S(name));
    return result;
}

std::optional<std::string> TQtDialogs::SaveFile(const std::vector<TFileFilter>& filters,
                                                const std::string& defaultExtension) {
    // The dialog adds the extension itself, so that it asks about the file really written.
    QFileDialog dialog(FParent, QString(), QString(), Q(QtFilterString(filters)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // With "txt", a typed name "notes" becomes "notes.txt"; without a default extension the name
    // stays as typed.
    if (!defaultExtension.empty()) dialog.setDefaultSuffix(Q(defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return S(dialog.selectedFiles().front());
}

// A TColor keeps red in the lowest byte, then green, then blue: 0x336699 is red 0x99, green 0x66
// and blue 0x33. Bits above the lowest 24 are ignored on the way in and zero on the way out.
std::optional<TColor> TQtDialogs::ChooseColor(TColor initial) {
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF),
                       int((initial >> 16) & 0xFF));
    // The custom-colour part of the chooser is Qt's always; it opens on the last colour.
    const QColor chosen = QColorDialog::getColor(start, FParent);
    // Qt reports a cancelled chooser as an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return TColor(chosen.red() | chosen.green() << 8 | chosen.blue() << 16);
}

// Being in open mode, it asks no question about overwriting, unlike SaveFile, and it adds no
// extension.
std::optional<std::string> TQtDialogs::ChooseFile(const std::string& title,
                                                  const std::vector<TFileFilter>& filters) {
    // A name that is typed is taken as it is: the file need not exist.
    QFileDialog dialog(FParent, Q(title), QString(), Q(QtFilterString(filters)));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return S(dialog.selectedFiles().constFirst());
}

} // namespace kalvet
