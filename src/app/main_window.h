// TfrmMain: the main window. Menus, tool bars and shortcuts come from one table of actions;
// the documents, their questions and the status texts come from the headless document set,
// which this window shows and feeds with commands.
#pragma once

#include "app/app_settings.h"
#include "app/documents.h"
#include "app/syntax_printer.h"
#include "app/tool_dialogs_adapter.h"
#include "app/window_dialogs.h"
#include "dialogs/search_dialogs.h"
#include "editor/model/memo.h"
#include "editor/view/qt_clipboard.h"
#include "platform/qt/qt_scheduler.h"
#include "settings/props_manager.h"
#include "syntax/syntax_manager.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QSystemTrayIcon;
class QTranslator;
class QMenu;
class QTabWidget;
class QToolBar;

namespace kalvet {
class TSyntaxMemoWidget;
class TfrmPobieracz;
class TDraftStore;
class TfrmConfiguration;
class TSingleInstance;
struct TStartOptions;
class TTimer;
}

namespace kalvet {

struct TActionDef;

// Loads Qt's own Polish texts (Debian qt6-translations-l10n) into translator and installs it,
// so that standard buttons read "Tak", "Nie", "Anuluj". False when they are not installed.
bool InstallQtPolish(QTranslator& translator);

class TfrmMain final : public QMainWindow, private IDocumentSetObserver {
public:
    // dialogs: how the window talks to the user; nullptr for Qt's dialogs.
    TfrmMain(const std::string& executablePath, IUserDialogs* dialogs = nullptr);
    ~TfrmMain() override;

    // The first showing: stored settings, then the file (or a new untitled document).
    void FirstShow(const std::string& fileName);

    [[nodiscard]] TDocumentSet& Documents() { return *FDocuments; }
    [[nodiscard]] TSyntaxManager& LexerLibrary() { return smManager; }
    [[nodiscard]] QAction* Action(const std::string& name) const;
    [[nodiscard]] QMenu* Menu(const std::string& name) const;
    [[nodiscard]] QToolBar* ToolBar(const std::string& name) const;
    [[nodiscard]] QLabel* StatusPanel(int index) const { return FPanels[index]; }
    [[nodiscard]] QTabWidget* pcMain() const { return FTabs; }
    // Text tools: the editor popup, the colour picker window and the picture list whose
    // entries 26 to 35 are the numbered bookmarks.
    [[nodiscard]] QMenu* pmMain() const { return FEditorPopup; }
    [[nodiscard]] TfrmPobieracz& frmPobieracz() const { return *FPicker; }
    [[nodiscard]] const TImageList& ilToolbar() const { return FImages; }
    // The tool-bar popup as it is built each time it opens.
    QMenu* createPopupMenu() override;

    // ---- printing, export, hidden characters and the editor options ----
    // The dialogs of printing and the editor options; nullptr: Qt's own.
    void SetWindowDialogs(IWindowDialogs* dialogs) { FWindowDialogs = dialogs; }
    [[nodiscard]] TSyntPrinter& SyntPrinter() { return ecSyntPrinter; }

    // ---- Desktop integration (main_window_desktop.cpp) ----
    // The start as the command line asks: hidden in the tray ("-h"), or shown with its file;
    // "-r" leaves the stored settings unread. Closing the window then ends the program.
    void Start(const TStartOptions& options);
    // A file handed over by a later start: the window comes back, opens it, comes to the front.
    void HandOver(const std::string& fileName);
    // Keeps drafts of modified documents under folder, and offers those of a program that
    // ended without closing at the first showing.
    void EnableDrafts(const std::string& folder);
    void miToTrayClick();
    void pmiRestoreClick();
    [[nodiscard]] QSystemTrayIcon* TrayIcon() const { return rxTray; }
    [[nodiscard]] QMenu* TrayMenu() const { return pmTray; }
    [[nodiscard]] TfrmConfiguration* ConfigurationDialog() const { return frmConfiguration; }
    [[nodiscard]] TProgramOptions& ProgramOptions() { return pcConfiguration; }
    [[nodiscard]] bool FirstShowDone() const { return FFirstShowDone; }
    [[nodiscard]] TDraftStore* Drafts() const { return FDrafts.get(); }

protected:
    // Desktop integration: files dropped on the window.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // IDocumentSetObserver.
    void DocumentInserted(int32_t index) override;
    void DocumentRemoving(int32_t index) override;
    void DocumentsChanged() override;

    void CreateActions();
    QAction* AddAction(const TActionDef& def);
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void RestoreToolBars();
    void SaveSettings();
    void Run(const std::function<void()>& command);
    void UpdateActions();
    // Menu-opening handlers.
    void miFileClick();
    void miSyntaxPopup();
    void RebuildRecentMenu();
    [[nodiscard]] TSyntaxMemo* ActiveEditor() const;
    // The window of the active document's editor, or nullptr.
    [[nodiscard]] TSyntaxMemoWidget* ActiveView() const;
    void FocusActiveView();

    // Command handlers of the action table.
    void miNewClick();
    void miOpenClick();
    void miSaveClick();
    void miSaveAsClick();
    void miSaveAllClick();
    void miCloseClick();
    void miCloseAllClick();
    void miExitClick();
    void miPasteToNewClick();
    void miAboutClick();
    void SetFileEncoding();
    void SetFileFormat();
    void ecUndoExecute();
    void ecRedoExecute();
    void ecCutExecute();
    void ecCopyExecute();
    void ecPasteExecute();
    void ecClearExecute();
    void ecSelectAllExecute();
    void ecSearchExecute();
    void ecSearchAgainExecute();
    void ecReplaceExecute();
    void Search(bool (TSearchUi::*run)(ISearchTarget&));
    void ecIndentExecute();
    void ecUnindentExecute();
    // Lexer properties (main_window_lexers.cpp).
    void ecCustomizeLexerPropertiesAction1Execute();
    void ecCustomizeLexerPropertiesAction1ExecuteOK();
    [[nodiscard]] bool CanCustomizeLexer() const;
    [[nodiscard]] TSyntAnalyzer* LexerToCustomize() const;

    // ---- Desktop integration (main_window_desktop.cpp) ----
    void CreateDesktopIntegration();
    void DesktopClosed();
    void AppMinimize();
    void OfferDrafts();
    void miSettingsApplicationClick();
    void miChangeFilenameClick();
    void miExecuteClick();
    void miExploreClick();
    void miFilePropertiesClick();
    void miPrinterSetupClick();
    [[nodiscard]] bool HasFileOnDisk() const;
    // Enabled-state queries.
    [[nodiscard]] bool HasSelection() const;
    [[nodiscard]] bool CanPaste() const;
    [[nodiscard]] bool CanUndo() const;
    [[nodiscard]] bool CanRedo() const;
    [[nodiscard]] bool HasEditor() const;

    // Text tools: setting up their actions, pictures, buttons and the editor popup.
    void CreateToolActions();
    void CreateTextTools();
    void BuildToolbarImages();
    // Text tools: command handlers.
    void miEncodeTextIsoClick();
    void miEncodeTextWindowsClick();
    void miEncodeTextNonPolishClick();
    void miChangeSelectionBigClick();
    void miChangeSelectionSmallClick();
    void miChangeSelectionFirstBigClick();
    void miChangeSelectionFirstSmallClick();
    void miRowCopyClick();
    void miDeleteRowClick();
    void miGoToLineClick();
    void miWordWrapClick();
    void miCommentClick();
    void miChangeTabNextClick();
    void miChangeTabPreviousClick();
    void pmiBookmark0Click();
    void pmiGotoBookmark0Click();
    void InsertHtmlTagDouble();
    void InsertHtmlTagAlign();
    void miHtmlBrClick();
    void miHtmlColorClick();
    void miHtmlRelativePathClick();
    void miColorpickerClick();
    // The picker's second half, after the window has gone out of the way of the screen.
    void PickColorFromScreen();
    void RestoreAfterPicker();
    [[nodiscard]] bool HtmlUpperCase() const;

    // ---- printing, export, hidden characters and the editor options ----
    IWindowDialogs& WindowDialogs();
    [[nodiscard]] std::string PrintTitle() const;
    void ecPageSetupExecute();
    void ecPreviewExecute();
    void ecPrintExecute();
    void ecExportHTMLExecute();
    void ecExportRTFExecute();
    void ecToggleNonPrintedExecute();
    [[nodiscard]] bool NonPrintedEnabled() const;
    void ecCustomizeEditorOptionsExecute();
    void ecCustomizeEditorOptionsAction1ExecuteOK();
    TSyntPrinter ecSyntPrinter;
    std::unique_ptr<IWindowDialogs> FOwnWindowDialogs;
    IWindowDialogs* FWindowDialogs = nullptr;

    std::string FExecutablePath;
    std::unique_ptr<IUserDialogs> FOwnDialogs;
    IUserDialogs* FDialogs;
    TQtScheduler FScheduler;
    TQtClipboard FClipboard;
    // Declared before the documents, which refer to them.
    TSyntaxManager smManager;
    TMenuModel FLexersMenu;
    TSyntaxMemo smTemplate;
    TPropsManager pmManager;
    TToolBarDock ControlBar1;
    TPropsManager pmManagerApplication;
    TProgramOptions pcConfiguration;
    TPropsManager pmConfiguration;
    TRecentFiles MRU;
    std::unique_ptr<TDocumentSet> FDocuments;
    TSearchUi FSearch{this};

    QTabWidget* FTabs = nullptr;
    QLabel* FPanels[4] = {};
    std::map<std::string, QAction*> FActions;
    std::map<QAction*, const TActionDef*> FDefs;
    std::map<std::string, QMenu*> FMenus;
    std::map<std::string, QToolBar*> FToolBars;
    QAction* tbSave = nullptr;
    QAction* tbSaveAll = nullptr;
    QAction* FTriggered = nullptr; // the action whose handler runs (menus of tagged items)
    // ---- Desktop integration ----
    bool FFirstShowDone = false;
    bool FSkipStoredSettings = false;
    bool FQuitOnClose = false;
    QSystemTrayIcon* rxTray = nullptr;
    QMenu* pmTray = nullptr;
    TfrmConfiguration* frmConfiguration = nullptr;
    std::unique_ptr<TDraftStore> FDrafts;
    std::unique_ptr<TTimer> FDraftTimer;
    bool FSyncingTabs = false;
    bool FCheckingFiles = false;
    bool FClosing = false;
    // Text tools.
    TToolDialogsAdapter FToolDialogs{*FDialogs};
    TImageList FImages{"ilToolbar", 16, 16};
    QMenu* FEditorPopup = nullptr;
    std::unique_ptr<TfrmPobieracz> FPicker;
};

} // namespace kalvet
