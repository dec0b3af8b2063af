// The lexer-properties dialog: edits a copy of one lexer on pages (general, styles, token
// rules with an expression tester, block rules, sub-lexer rules, grammar) above the lexer's
// sample text, coloured by the copy as it is edited.
#pragma once

#include "app/user_dialogs.h"
#include "syntax/syntax_manager.h"

#include <QDialog>

#include <memory>

class QTabWidget;

namespace kalvet {

class TSyntaxMemoWidget;

class TLexerPropertiesDialog final : public QDialog {
public:
    // copy: the lexer being edited (the caller assigns it back on OK); library: the lexers a
    // sub-lexer rule may name (nullptr: none); dialogs: colour choice and questions;
    // otherSample: the text shown when the lexer has no sample text of its own (the active
    // document's), which becomes the sample once the user edits it.
    TLexerPropertiesDialog(TSyntAnalyzer& copy, const TSyntaxManager* library,
                           IUserDialogs& dialogs, const std::string& otherSample = {},
                           QWidget* parent = nullptr);
    ~TLexerPropertiesDialog() override;

    [[nodiscard]] QTabWidget* Pages() const;
    // The sample text, coloured by the copy.
    [[nodiscard]] TSyntaxMemoWidget* Sample() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Customize of the lexer with this dialog, shown modally: true when the user confirmed and
// the edited copy was assigned back.
bool CustomizeLexer(TSyntAnalyzer& lexer, const TSyntaxManager* library, IUserDialogs& dialogs,
                    const std::string& otherSample, QWidget* parent);

} // namespace kalvet
