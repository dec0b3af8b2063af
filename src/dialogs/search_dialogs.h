// The "Znajdź" and "Zamień" dialog forms, the replace question and TSearchUi, which owns the
// main window's find and replace components and shows these forms through their callbacks.
#pragma once

#include "text/search.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kalvet {

// The find dialog form "Znajdź". Shows a TFindDialogData and reads it back; "&OK" with an empty
// search text shows "The search string can not be blanck." and keeps the form open.
class TFindTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFindTextDlg(QWidget* parent = nullptr) : TFindTextDlg(false, parent) {}

    // Texts and lists are in the code page, as the engine keeps them.
    void SetData(const TFindDialogData& data);
    // The controls' state: the search text, the options of this form as flags and, for the
    // replace form, the replace text. The lists are left as they are.
    void ReadData(TFindDialogData& data) const;
    // The button that closed the form (frCancel until "&OK" or the third button).
    [[nodiscard]] TFindDialogResult Result() const { return FResult; }

protected:
    TFindTextDlg(bool replace, QWidget* parent);

private:
    void OkClicked();
    void AllClicked();

    TFindDialogResult FResult = frCancel;
    QComboBox* FFindCombo = nullptr;
    QComboBox* FReplaceCombo = nullptr; // replace form only
    QCheckBox* FCaseSensitive = nullptr;
    QCheckBox* FWholeWord = nullptr;
    QCheckBox* FRegularExpr = nullptr;
    QCheckBox* FPrompt = nullptr;   // replace form only
    QCheckBox* FTemplate = nullptr; // replace form only
    QRadioButton* FBackward = nullptr;
    QRadioButton* FForward = nullptr;
    QRadioButton* FSelected = nullptr;
    QRadioButton* FGlobal = nullptr;
    QRadioButton* FEntireScope = nullptr;
    QRadioButton* FFromCursor = nullptr;
};

// The replace dialog form "Zamień": the find form with "&Zamień na:", "&Pytaj przy zamianie",
// "Zamień z szablonem" (enabled while "Wyrażenia regularne" is ticked) and "Zamie&ń wszystkie".
class TReplaceTextDlg final : public TFindTextDlg {
    Q_OBJECT
public:
    explicit TReplaceTextDlg(QWidget* parent = nullptr) : TFindTextDlg(true, parent) {}
};

// The replace question with the buttons Yes, No, Cancel and Yes to all (message in the code
// page). Closing the box without a button cancels.
[[nodiscard]] TReplaceAnswer AskReplace(QWidget* parent, const std::string& message);
// The application's error box (message in UTF-8).
void ShowSearchError(QWidget* parent, const QString& message);

// The main window's search: one TSyntFindDialog and one TSyntReplaceDialog, both reporting a
// failed search with "Tekst '%s' nie został odnaleziony.", their forms, questions and messages
// shown as Qt dialogs over parent. Each command first makes target the components' Control.
// An error of the search (a bad regular expression) is shown in the error box, so the commands
// never throw. Texts, options and histories persist for the life of this object.
class TSearchUi {
public:
    explicit TSearchUi(QWidget* parent);
    TSearchUi(const TSearchUi&) = delete;
    TSearchUi& operator=(const TSearchUi&) = delete;

    // "&Znajdź..." (Ctrl+F).
    bool Find(ISearchTarget& target);
    // "Za&mień..." (Ctrl+R).
    bool Replace(ISearchTarget& target);
    // "Z&najdź następny" (F3): always the find component, also after a replace.
    bool FindNext(ISearchTarget& target);

    [[nodiscard]] TSyntFindDialog& FindDialog() { return FFind; }
    [[nodiscard]] TSyntReplaceDialog& ReplaceDialog() { return FReplace; }

private:
    template <class Run>
    bool Guarded(Run run);

    QWidget* FParent;
    TSyntFindDialog FFind;
    TSyntReplaceDialog FReplace;
};

} // namespace kalvet
