// The main window's lexer-properties command: the dialog on the active document's lexer (or
// the lexer chosen in the "Kolorowanie" menu); a confirmed dialog marks the library changed,
// which the closing question then offers to save.
#include "app/lexer_dialog.h"
#include "app/main_window.h"

namespace kalvet {

TSyntAnalyzer* TfrmMain::LexerToCustomize() const {
    if (const TSyntaxMemo* editor = ActiveEditor(); editor && editor->SyntaxAnalyzer())
        return editor->SyntaxAnalyzer();
    return smManager.CurrentLexer();
}

bool TfrmMain::CanCustomizeLexer() const {
    return LexerToCustomize() != nullptr;
}

void TfrmMain::ecCustomizeLexerPropertiesAction1Execute() {
    TSyntAnalyzer* lexer = LexerToCustomize();
    if (!lexer) return;
    // A lexer without a sample of its own is shown on the start of the active document.
    std::string sample;
    if (const TSyntaxMemo* editor = ActiveEditor(); editor && editor->SyntaxAnalyzer() == lexer) {
        const TSyntMemoStrings& lines = editor->Lines();
        for (int32_t i = 0; i < lines.Count() && i < 60; ++i)
            sample += (i > 0 ? "\r\n" : "") + lines.Get(i);
    }
    if (CustomizeLexer(*lexer, &smManager, *FDialogs, sample, this))
        ecCustomizeLexerPropertiesAction1ExecuteOK();
}

void TfrmMain::ecCustomizeLexerPropertiesAction1ExecuteOK() {
    smManager.SetModified(true);
    // A new lexer name shows in the lexers menu.
    smManager.RebuildLexersMenu();
}

} // namespace kalvet
