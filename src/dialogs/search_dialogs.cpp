// The find and replace dialog forms and their binding to the search engine.
#include "dialogs/search_dialogs.h"

#include "platform/codepage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace kalvet {

namespace {

// Shows the search forms and connects them to the find and replace components. TSearchUi sets the
// target, then runs the component inside Guarded; the component calls back into ShowForm, which
// fills a form with SetData, runs it and copies the choices back with ReadData unless it was
// cancelled. Messages and replace questions return through callbacks in the same way. The
// components' strings are in the ANSI code page and the widgets' in Unicode, so text crosses
// between them through FromAnsi and ToAnsi.
QString FromAnsi(const std::string& s) {
    return QString::fromStdString(AnsiToUtf8(s));
}

// The reverse of FromAnsi, going through UTF-8. A character that the code page lacks cannot come
// back as it was typed.
std::string ToAnsi(const QString& s) {
    return Utf8ToAnsi(s.toStdString());
}

QComboBox* MakeCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    // SetData relies on this: a combo box that is not editable has no line edit, and lineEdit()
    // would return null.
    combo->setEditable(true);
    // The engine keeps the history; the box only shows it.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Together with the next line this fixes the width at about 30 characters, so long history
    // entries do not stretch the dialog.
    combo->setMinimumContentsLength(30);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

void FillCombo(QComboBox* combo, const std::vector<std::string>& list, const std::string& text) {
    combo->clear();
    for (const std::string& s : list) combo->addItem(FromAnsi(s));
    // Must come after the items: adding the first one to an empty box makes it current and puts
    // its text into the edit field.
    combo->setEditText(FromAnsi(text));
}

// A group box with two exclusive radio buttons, the first checked.
QGroupBox* MakeRadioGroup(const QString& title, const QString& first, const QString& second,
                          QRadioButton*& firstButton, QRadioButton*& secondButton,
                          QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    // Radio buttons with the same parent exclude each other, so making the box the parent keeps
    // the three groups of the form independent.
    firstButton = new QRadioButton(first, box);
    secondButton = new QRadioButton(second, box);
    firstButton->setChecked(true);
    layout->addWidget(firstButton);
    layout->addWidget(secondButton);
    layout->addStretch();
    return box;
}

// Only adds bits and never clears one, so the caller has to start from zero.
void SetFlag(TSearchOptions& flags, TSearchOption o, bool on) {
    if (on) flags |= SearchOptionBit(o);
}

} // namespace

// ---- forms ----

TFindTextDlg::TFindTextDlg(bool replace, QWidget* parent) : QDialog(parent) {
    setWindowTitle(replace ? QStringLiteral("Zamień") : QStringLiteral("Znajdź"));

    auto* texts = new QFormLayout;
    FFindCombo = MakeCombo(this);
    texts->addRow(QStringLiteral("&Znajdź:"), FFindCombo);
    // FReplaceCombo is also what SetData and ReadData test to learn whether the replace-only
    // widgets exist; create FPrompt and FTemplate under the same condition.
    if (replace) {
        FReplaceCombo = MakeCombo(this);
        texts->addRow(QStringLiteral("&Zamień na:"), FReplaceCombo);
    }

    auto* options = new QGroupBox(QStringLiteral("Opcje"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    FCaseSensitive = new QCheckBox(QStringLiteral("&Uwzględnij wielkość liter"), options);
    FWholeWord = new QCheckBox(QStringLiteral("&Tylko całe wyrazy"), options);
    FRegularExpr = new QCheckBox(QStringLiteral("Wyrażenia regularne"), options);
    optionsLayout->addWidget(FCaseSensitive);
    optionsLayout->addWidget(FWholeWord);
    optionsLayout->addWidget(FRegularExpr);
    if (replace) {
        FPrompt = new QCheckBox(QStringLiteral("&Pytaj przy zamianie"), options);
        FTemplate = new QCheckBox(QStringLiteral("Zamień z szablonem"), options);
        // Matches the unticked FRegularExpr at the start; from then on the toggled signal keeps
        // the two in step.
        FTemplate->setEnabled(false);
        connect(FRegularExpr, &QCheckBox::toggled, FTemplate, &QCheckBox::setEnabled);
        optionsLayout->addWidget(FPrompt);
        optionsLayout->addWidget(FTemplate);
    }
    optionsLayout->addStretch();

    auto* groups = new QGridLayout;
    groups->addWidget(options, 0, 0);
    groups->addWidget(MakeRadioGroup(QStringLiteral("Kierunek"), QStringLiteral("&Naprzód"),
                                     QStringLiteral("&Wstecz"), FForward, FBackward, this),
                      0, 1);
    groups->addWidget(MakeRadioGroup(QStringLiteral("Zasięg"), QStringLiteral("&Całość"),
                                     QStringLiteral("Z&aznaczony tekst"), FGlobal, FSelected, this),
                      1, 0);
    groups->addWidget(MakeRadioGroup(QStringLiteral("Rozpocznij od"), QStringLiteral("&kursora"),
                                     QStringLiteral("&cały zakres"), FFromCursor, FEntireScope,
                                     this),
                      1, 1);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* all = new QPushButton(
        replace ? QStringLiteral("Zamie&ń wszystkie") : QStringLiteral("Sz&ukaj wszystkie"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFindTextDlg::OkClicked);
    connect(all, &QPushButton::clicked, this, &TFindTextDlg::AllClicked);
    // Cancel leaves FResult alone; only OkClicked and AllClicked set it, and ShowForm decides by
    // that value, not by what exec() returns.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(all);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // Ties the dialog to its preferred size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFindTextDlg::SetData(const TFindDialogData& data) {
    // For the radio pairs below, checking the wanted button is enough, as its partner is then
    // cleared by the group.
    const auto has = [&](TSearchOption o) { return (data.Flags & SearchOptionBit(o)) != 0; };
    FillCombo(FFindCombo, data.History, data.FindText);
    FCaseSensitive->setChecked(has(ftCaseSensitive));
    FWholeWord->setChecked(has(ftWholeWordOnly));
    // A change here also enables or disables FTemplate through the toggled signal.
    FRegularExpr->setChecked(has(ftRegularExpr));
    (has(ftBackward) ? FBackward : FForward)->setChecked(true);
    (has(ftSelectedText) ? FSelected : FGlobal)->setChecked(true);
    (has(ftEntireScope) ? FEntireScope : FFromCursor)->setChecked(true);
    if (FReplaceCombo) {
        FillCombo(FReplaceCombo, data.ReplaceHistory, data.ReplaceText);
        FPrompt->setChecked(has(ftPromtOnReplace));
        FTemplate->setChecked(has(ftReplaceTemplate));
    }
    // With the old text selected, typing replaces it at once.
    FFindCombo->lineEdit()->selectAll();
    FFindCombo->setFocus();
}

void TFindTextDlg::ReadData(TFindDialogData& data) const {
    data.FindText = ToAnsi(FFindCombo->currentText());
    // The flags are rebuilt from zero rather than changed in place, so bits that this form has no
    // widget for are dropped: the find form clears the prompt and template options.
    TSearchOptions flags = 0;
    SetFlag(flags, ftCaseSensitive, FCaseSensitive->isChecked());
    SetFlag(flags, ftWholeWordOnly, FWholeWord->isChecked());
    SetFlag(flags, ftRegularExpr, FRegularExpr->isChecked());
    SetFlag(flags, ftBackward, FBackward->isChecked());
    SetFlag(flags, ftSelectedText, FSelected->isChecked());
    SetFlag(flags, ftEntireScope, FEntireScope->isChecked());
    if (FReplaceCombo) {
        data.ReplaceText = ToAnsi(FReplaceCombo->currentText());
        SetFlag(flags, ftPromtOnReplace, FPrompt->isChecked());
        SetFlag(flags, ftReplaceTemplate, FTemplate->isChecked());
    }
    data.Flags = flags;
}

// Closes the form only if CheckSearchText accepts the text. When it throws, the message is shown,
// the focus returns to the field and the form stays open with everything entered.
void TFindTextDlg::OkClicked() {
    try {
        CheckSearchText(FFindCombo->currentText().toStdString());
    } catch (const std::runtime_error& e) {
        ShowSearchError(this, QString::fromUtf8(e.what()));
        FFindCombo->setFocus();
        return;
    }
    // Set before accept(), which ends the exec() that ShowForm is waiting in; the result is read
    // right after that.
    FResult = frOk;
    accept();
}

void TFindTextDlg::AllClicked() {
    // An empty text is not refused here: the search then silently finds nothing.
    FResult = frAll;
    accept();
}

// ---- messages ----

TReplaceAnswer AskReplace(QWidget* parent, const std::string& message) {
    QMessageBox box(
        QMessageBox::Question, QApplication::applicationDisplayName(), FromAnsi(message),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and closing the box then count as Cancel, which the default branch below turns into
    // raCancel.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return raYes;
    case QMessageBox::No:
        return raNo;
    case QMessageBox::YesToAll:
        return raAll;
    default:
        return raCancel;
    }
}

void ShowSearchError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

// ---- the main window's search ----

namespace {

template <class Form>
TFindDialogResult ShowForm(QWidget* parent, TFindDialogData& data) {
    Form form(parent);
    form.SetData(data);
    form.exec();
    // The form is a local object and outlives exec(), so its widgets can still be read here. After
    // a cancel, data keeps what it held before.
    if (form.Result() != frCancel) form.ReadData(data);
    return form.Result();
}

} // namespace

TSearchUi::TSearchUi(QWidget* parent) : FParent(parent) {
    // Converted to the code page because the component passes it back through OnShowMessage, where
    // FromAnsi turns it into Unicode again.
    const std::string notFound = Utf8ToAnsi(kTextNotFoundMsg);
    FFind.NoSearchMsg = notFound;
    FReplace.NoSearchMsg = notFound;
    // This and the callbacks below capture this, so the object must stay at its address while the
    // two components hold them.
    const auto showMessage = [this](TSyntFindDialog&, const std::string& message) {
        QMessageBox::information(FParent, QApplication::applicationDisplayName(),
                                 FromAnsi(message));
    };
    FFind.OnShowMessage = showMessage;
    FReplace.OnShowMessage = showMessage;
    FFind.OnShowDialog = [this](TSyntFindDialog&, TFindDialogData& data) {
        return ShowForm<TFindTextDlg>(FParent, data);
    };
    FReplace.OnShowDialog = [this](TSyntFindDialog&, TFindDialogData& data) {
        return ShowForm<TReplaceTextDlg>(FParent, data);
    };
    FReplace.OnPrompt = [this](TSyntReplaceDialog&, const std::string& message) {
        return AskReplace(FParent, message);
    };
}

// Runs one search and turns an exception into an error box and the result false, which callers
// cannot tell from a search that returned false itself. This also keeps exceptions from reaching
// Qt's event handling, which does not support them.
template <class Run>
bool TSearchUi::Guarded(Run run) {
    try {
        return run();
    } catch (const std::exception& e) {
        ShowSearchError(FParent, FromAnsi(e.what()));
        return false;
    }
}

bool TSearchUi::Find(ISearchTarget& target) {
    // The target is set on each call, so the same component can serve a different editor every
    // time.
    FFind.SetControl(&target);
    return Guarded([&] { return FFind.Execute(); });
}

bool TSearchUi::Replace(ISearchTarget& target) {
    FReplace.SetControl(&target);
    return Guarded([&] { return FReplace.Execute(); });
}

// Always continues the find component, even if the last command was a replace, and does so without
// setting up a form of its own.
bool TSearchUi::FindNext(ISearchTarget& target) {
    FFind.SetControl(&target);
    return Guarded([&] { return FFind.FindNext(); });
}

} // namespace kalvet
