// The editor-options dialog: every option bit and the settings the template editor keeps
// (tabs, indent, undo limit, margin, font, colours, gutter, line numbers, hidden characters).
// Load fills the controls from an editor, Store writes them back; the window decides when.
#pragma once

#include "platform/graphics.h"

#include <QDialog>
#include <QPushButton>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kalvet {

class TCustomSyntaxMemo;

// A push button showing a colour; a click asks for a new one. The colour is kept as the
// program's value, so a system colour stays a system colour until another is chosen.
class TColorButton final : public QPushButton {
public:
    TColorButton(const QString& objectName, QWidget* parent);
    [[nodiscard]] TColor Color() const { return FColor; }
    void SetColor(TColor color);

private:
    TColor FColor = clBlack;
};

class TEditorOptionsDialog final : public QDialog {
public:
    explicit TEditorOptionsDialog(QWidget* parent);

    void Load(TCustomSyntaxMemo& editor);
    // Throws the tab list's error for a tab-stop text with a stop twice.
    void Store(TCustomSyntaxMemo& editor) const;

    // The check box of an option bit ("cbOption<bit>").
    [[nodiscard]] QCheckBox* OptionBox(int bit) const { return FOptions[size_t(bit)]; }

private:
    void SelectFont(const QString& family);

    std::array<QCheckBox*, 29> FOptions{};
    QComboBox* cbTabMode;
    QLineEdit* edTabStops;
    QSpinBox* seBlockIndent;
    QSpinBox* seUndoLimit;
    QCheckBox* cbReplaceMode;
    QSpinBox* seCollapseLevel;
    QCheckBox* cbShowRightMargin;
    QSpinBox* seRightMargin;
    TColorButton* btnRightMarginColor;
    QComboBox* cbFontName;
    QSpinBox* seFontSize;
    QPushButton* btnFont;
    TColorButton* btnFontColor;
    TColorButton* btnColor;
    QCheckBox* cbGutterVisible;
    QSpinBox* seGutterWidth;
    TColorButton* btnGutterColor;
    QCheckBox* cbLineNumbersVisible;
    QSpinBox* seLineNumbersSize;
    QCheckBox* cbNonPrintedVisible;
    TColorButton* btnNonPrintedColor;
    int FFontStyle = 0; // bold and italic as the font dialog left them
};

} // namespace kalvet
