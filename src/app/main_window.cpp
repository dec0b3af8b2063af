// The main window: actions, menus, tool bars, status bar, tabs and the settings it keeps.
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/color_picker_window.h"
#include "app/action_table.h"
#include "app/drafts.h"
#include "app/messages.h"
#include "app/qt_dialogs.h"
#include "app/qt_text.h"
#include "editor/model/memo_search.h"
#include "editor/view/syntax_memo_widget.h"
#include "platform/codepage.h"
#include "text/command_ids.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>

namespace kalvet {

namespace {

// A menu as data: its name, caption and items; "-" is a separator, ">name" a submenu.
struct TMenuDef {
    // The key under which CreateMenus stores the menu in FMenus, and its object name. Another
    // menu's ">name" item and the list of top-level menus refer to it, so a renamed entry has to
    // be renamed there too.
    const char* Name;
    const char* Caption;
    // A plain item is a key of FActions, so the actions have to exist before the menus are built.
    // The name must match exactly, because the lookup with operator[] gives a null action for an
    // unknown one.
    std::vector<const char*> Items;
};
} // namespace

// Looks for Qt's own Polish catalogue (qtbase_pl) in the translations folder of the Qt
// installation. When it is not there the result is false and Qt's dialogs keep their untranslated
// texts. Qt stores the pointer without taking ownership, so the caller's translator must live as
// long as its texts are wanted.
bool InstallQtPolish(QTranslator& translator) {
    if (!translator.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

// The window makes its own dialogs only when the caller gives none; given ones stay the caller's
// and must outlive the window. FDialogs reads FOwnDialogs while the members are initialized, so
// FOwnDialogs has to be declared before it in the class. The body then builds in dependency order:
// settings stores, lexer library, documents, tabs, actions, and after them the menus and tool bars
// that show the actions.
TfrmMain::TfrmMain(const std::string& executablePath, IUserDialogs* dialogs)
    : FExecutablePath(executablePath),
      FOwnDialogs(dialogs ? nullptr : std::make_unique<TQtDialogs>(this)),
      FDialogs(dialogs ? dialogs : FOwnDialogs.get()), smTemplate(nullptr, nullptr),
      pmManager(nullptr), pmManagerApplication(nullptr), pmConfiguration(nullptr) {
    setObjectName("TfrmMain");
    // One icon theme on every desktop: Tango, installed with the program's packages. Not
    // every platform plugin names the system's icon folders, so they are added here.
    QStringList iconPaths = QIcon::themeSearchPaths();
    // An unset or empty XDG_DATA_DIRS means the two default folders of the XDG base directory
    // rules. With the default value the loop below offers /usr/local/share/icons and
    // /usr/share/icons.
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty parts are skipped because a doubled or trailing colon would otherwise add a plain
    // "/icons" at the root. Folders Qt already knows are not added twice.
    for (const QString& dir : dataDirs.split(':', Qt::SkipEmptyParts))
        if (!iconPaths.contains(dir + "/icons")) iconPaths << dir + "/icons";
    // Search paths and theme name are set before CreateActions, which asks QIcon::fromTheme for
    // the icon of each action.
    QIcon::setThemeSearchPaths(iconPaths);
    QIcon::setThemeName(QStringLiteral("Tango"));
    setWindowTitle(msg::kProductName);
    QFont font("Tahoma");
    // The size is in pixels, not points, so the text keeps its proportion to the fixed pixel sizes
    // used elsewhere in the window, such as the 100 and 70 pixel status panels.
    font.setPixelSize(11);
    setFont(font);
    resize(600, 519);

    // The template editor: the settings every document editor starts from.
    smTemplate.Name = "smTemplate";
    // From here on these are the built-in values. FirstShow later loads the stored settings over
    // them through pmManager, except when FSkipStoredSettings is set.
    smTemplate.Font().SetName("Courier New");
    smTemplate.Font().SetHeight(-13);
    smTemplate.LineNumbers().Font.SetName("Courier New");
    smTemplate.LineNumbers().Font.SetHeight(-9);
    smTemplate.TabList().SetAsString("4");
    smTemplate.ShowRightMargin = false;
    smTemplate.SetOptions(OptionBit(soOverwriteBlocks) | OptionBit(soEnableBlockSel) |
                          OptionBit(soHideSelection) | OptionBit(soHideDynamic) |
                          OptionBit(soAutoIndentMode) | OptionBit(soBackUnindent) |
                          OptionBit(soGroupUndo) | OptionBit(soDragText) |
                          OptionBit(soScrollLastLine) | OptionBit(soSmartCaret));

    // Throwing inside RunCommand sends a storage error to the user by the same route as an
    // exception from a command. RunCommand is called directly and not through Run, since there are
    // no actions to refresh while the constructor is still at work.
    const auto storageError = [this](const std::string& text) {
        RunCommand(*FDialogs, [&] { throw std::runtime_error(text); });
    };
    // Each store is tied to one object and the list of its properties: the template editor, the
    // tool bar states and the program options. Nothing is read here; the LoadProps calls wait for
    // FirstShow, so a window that is never shown does not load them.
    SetUpStore(pmManager, smTemplate, EditorSettingsProperties());
    SetUpStore(pmManagerApplication, ControlBar1, ToolBarProperties());
    SetUpStore(pmConfiguration, pcConfiguration, ProgramOptionProperties());
    for (TPropsManager* store : {&pmManager, &pmManagerApplication, &pmConfiguration})
        store->OnStorageError = storageError;

    // Set before LoadLexerLibrary, because errors found while loading are reported through this
    // callback.
    smManager.OnLoadError = [this](const std::string& caption, const std::string& text) {
        FDialogs->Message(caption, text, TMsgIcon::Error, TMsgButtons::Ok);
    };
    LoadLexerLibrary(smManager, ExecutableLexerFile(FExecutablePath), UserLexerFile(),
                     storageError);
    smManager.SetMenuPlainText(msg::kPlainText);
    // FLexersMenu is a plain list of items that the manager works on through this pointer;
    // miSyntaxPopup turns it into real menu actions. It has to be connected before CreateMenus,
    // which calls miSyntaxPopup for the first time.
    smManager.SetLexersMenu(&FLexersMenu);

    // Made before the tab widget, whose currentChanged handler calls into it. It is handed the
    // dialogs, the lexer manager, the recent files, the template editor and the scheduler, which
    // are members or pointers of the window, so the destructor removes it explicitly while they
    // still exist.
    FDocuments = std::make_unique<TDocumentSet>(*FDialogs, smManager, MRU, smTemplate, &pmManager,
                                                &FScheduler);
    FDocuments->Clipboard = &FClipboard;
    // Tells the user how many pasted characters lay outside Windows-1250 and were replaced. The
    // panel it writes to is created later, by CreateStatusBar, so nothing may be pasted before the
    // constructor has finished.
    FClipboard.OnReplaced = [this](int64_t n) {
        FPanels[3]->setText(QStringLiteral("Wklejony tekst: zastąpiono znaki spoza strony kodowej "
                                           "Windows-1250 (%1).")
                                .arg(n));
    };
    // Qt keeps override cursors on a stack, so each busy(true) needs its own busy(false). Two
    // calls with true and one with false would leave the wait cursor showing.
    FDocuments->OnBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // Loading names two lexer files, one derived from the program's path and the user's own;
    // saving names the user's file alone.
    FDocuments->OnSaveLexerLibrary = [this] { SaveLexerLibrary(smManager, UserLexerFile()); };

    FTabs = new QTabWidget(this);
    FTabs->setObjectName("pcMain");
    FTabs->setTabPosition(QTabWidget::South);
    FTabs->setDocumentMode(true);
    FTabs->tabBar()->setMouseTracking(true); // hot tracking
    setCentralWidget(FTabs);
    // The signal comes both from a click on a tab and from changes made by the code itself.
    // FSyncingTabs marks the second kind, where the document set already knows the active document
    // and must not be told again. The index is -1 when the last tab has gone. The focus goes to
    // the editor in either case.
    QObject::connect(FTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!FSyncingTabs && index >= 0) Run([&] { FDocuments->SetActiveIndex(index); });
        FocusActiveView();
    });

    // The order matters: menus and tool bars look up the actions by name, and the status panels
    // must exist before the first document notification writes to them.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    CreateTextTools();
    // Connected only now, because DocumentsChanged uses the tabs, the status panels and tbSave
    // without checking that they exist.
    FDocuments->Observer = this;
    CreateDesktopIntegration();
}

TfrmMain::~TfrmMain() {
    // Cleared first, so that no notification reaches the window while its tabs are being taken
    // apart.
    FDocuments->Observer = nullptr;
    // The editor windows go before the editors they show.
    while (FTabs->count() > 0) {
        // removeTab takes the page out of the tab widget but does not delete it. Deleting the page
        // also deletes the editor view, which is its child.
        QWidget* page = FTabs->widget(0);
        FTabs->removeTab(0);
        delete page;
    }
    // Done by hand, so that the documents go while the manager, the template and the other members
    // given to the set are still alive, whatever order the class declares them in.
    FDocuments.reset();
}

// The common way in for commands from menus, tool buttons and tabs. RunCommand gets the dialogs so
// that it can report a failure, and the enabled states are worked out again afterwards, because
// almost any command can change the selection, the undo history or the active document.
void TfrmMain::Run(const std::function<void()>& command) {
    RunCommand(*FDialogs, command);
    UpdateActions();
}

// ---- the table of actions ----

void TfrmMain::CreateActions() {
    using M = TfrmMain;
    // Name, caption, shortcut, hint, icon, handler, enabled query, checkable, tag.
    static const TActionDef table[] = {
        {"miNew", "&Nowy", "Ctrl+N", "Nowy", "document-new", &M::miNewClick, nullptr, false, 0},
        {"miOpen", "&Otwórz...", "Ctrl+O", "Otwórz", "document-open", &M::miOpenClick, nullptr,
         false, 0},
        {"miSave", "&Zapisz", "Ctrl+S", "Zapisz", "document-save", &M::miSaveClick, nullptr, false,
         0},
        {"miSaveAs", "Z&apisz jako...", nullptr, "Zapisz jako", "document-save-as",
         &M::miSaveAsClick, nullptr, false, 0},
        {"miSaveAll", "Zapi&sz wszystkie", nullptr, "Zapisz wszystkie", "media-floppy",
         &M::miSaveAllClick, nullptr, false, 0},
        {"miClose", "Za&mknij", "Ctrl+W", "Zamknij", nullptr, &M::miCloseClick, nullptr, false, 0},
        {"miCloseAll", "Zamknij &wszystkie", nullptr, "Zamknij wszystkie", nullptr,
         &M::miCloseAllClick, nullptr, false, 0},
        {"miExit", "&Koniec", nullptr, "Koniec", "system-log-out", &M::miExitClick, nullptr, false,
         0},
        {"miChangeFilename", "Zm&ień nazwę...", nullptr, "Zmień nazwę...", nullptr,
         &M::miChangeFilenameClick, &M::HasFileOnDisk, false, 0},
        {"miExecute", "U&ruchom", nullptr, "System - Uruchom otwarty plik", nullptr,
         &M::miExecuteClick, &M::HasFileOnDisk, false, 0},
        {"miExplore", "&Eksploruj", nullptr, "System - Eksploruj folder otwartego pliku", nullptr,
         &M::miExploreClick, &M::HasFileOnDisk, false, 0},
        {"miFileProperties", "Właś&ciwości pliku", nullptr, "System - Własciwości otwartego pliku",
         nullptr, &M::miFilePropertiesClick, &M::HasFileOnDisk, false, 0},
        {"miPrinterSetup", "Ustawienia &drukarki...", nullptr, "Ustawienia drukarki", nullptr,
         &M::miPrinterSetupClick, nullptr, false, 0},
        {"miFileCodingAnsi", "&ANSI", nullptr, "Kodowanie pliku - ANSI", nullptr,
         &M::SetFileEncoding, nullptr, true, tfAnsi},
        {"miFileCodingUnicode", "&Unicode", nullptr, "Kodowanie pliku - UNICODE", nullptr,
         &M::SetFileEncoding, nullptr, true, tfUnicode},
        {"miFileCodingSwapedUnicode", "&Swaped Unicode", nullptr,
         "Kodowanie pliku - Swaped Unicode", nullptr, &M::SetFileEncoding, nullptr, true,
         tfSwappedUnicode},
        {"miFileCodingUtf8", "U&TF8", nullptr, "Kodowanie pliku - UTF8", nullptr,
         &M::SetFileEncoding, nullptr, true, tfUtf8},
        {"miFileCodingUtf8NoMark", "UTF8 &bez BOM", nullptr, "Kodowanie pliku - UTF8 bez BOM",
         nullptr, &M::SetFileEncoding, nullptr, true, tfUtf8NoMark},
        {"miFileFormatDefault", "&domyślny", nullptr, "Format pliku - domyślny", nullptr,
         &M::SetFileFormat, nullptr, true, lbAsIs},
        {"miFileFormatWindows", "&Windows (CR/NL)", nullptr, "Format pliku - Windows", nullptr,
         &M::SetFileFormat, nullptr, true, lbCrLf},
        {"miFileFormatUnix", "&Unix (CR)", nullptr, "Format pliku - UNIX", nullptr,
         &M::SetFileFormat, nullptr, true, lbCr},
        {"miFileFormatMacintosh", "&Macintosh (NL)", nullptr, "Format pliku - Macintosh", nullptr,
         &M::SetFileFormat, nullptr, true, lbLf},
        {"ecPageSetupAction1", "&Ustawienia strony...", nullptr, "Ustawienia strony...", nullptr,
         &M::ecPageSetupExecute, nullptr, false, 0},
        {"ecPreviewAction1", "&Podgląd wydruku...", nullptr, "Podgląd wydruku",
         "document-print-preview", &M::ecPreviewExecute, &M::HasEditor, false, 0},
        {"ecPrintAction1", "D&rukuj...", nullptr, "Drukuj", "document-print", &M::ecPrintExecute,
         &M::HasEditor, false, 0},
        {"ecExportHTMLAction1", "&HTML", nullptr, "Eksport do HTML", nullptr,
         &M::ecExportHTMLExecute, &M::HasEditor, false, 0},
        {"ecExportRTFAction1", "&RTF", nullptr, "Eksport do RTF", nullptr, &M::ecExportRTFExecute,
         &M::HasEditor, false, 0},
        {"ecUndo1", "&Cofnij", "Ctrl+Z", "Cofnij", "edit-undo", &M::ecUndoExecute, &M::CanUndo,
         false, 0},
        {"ecRedo1", "&Powtórz", "Shift+Ctrl+Z", "Powtórz", "edit-redo", &M::ecRedoExecute,
         &M::CanRedo, false, 0},
        {"ecCut1", "W&ytnij", "Ctrl+X", "Wytnij", "edit-cut", &M::ecCutExecute, &M::HasSelection,
         false, 0},
        {"ecCopy1", "&Kopiuj", "Ctrl+C", "Kopiuj", "edit-copy", &M::ecCopyExecute, &M::HasSelection,
         false, 0},
        {"ecPaste1", "&Wklej", "Ctrl+V", "Wklej", "edit-paste", &M::ecPasteExecute, &M::CanPaste,
         false, 0},
        {"miPasteToNew", "Wklej &do nowego", nullptr, "Wklej do nowego", nullptr,
         &M::miPasteToNewClick, &M::CanPaste, false, 0},
        {"ecClear1", "&Usuń", "Ctrl+Del", "Usuń", "edit-delete", &M::ecClearExecute,
         &M::HasSelection, false, 0},
        // Text tools: line and selection commands.
        {"miDeleteRow", "Usuń w&iersz", "F8", "Usuń wiersz", nullptr, &M::miDeleteRowClick,
         &M::HasEditor, false, 0},
        {"miChangeSelectionBig", "&DUŻE ZNAKI", nullptr, "Zmień zaznaczenie na DUŻE ZNAKI",
         nullptr, &M::miChangeSelectionBigClick, &M::HasEditor, false, 0},
        {"miChangeSelectionSmall", "&małe znaki", nullptr, "Zmień zaznaczenie na małe znaki",
         nullptr, &M::miChangeSelectionSmallClick, &M::HasEditor, false, 0},
        {"miChangeSelectionFirstBig", "&Pierwsze Duże", nullptr,
         "Zmień zaznaczenie na Pierwsze Duże znaki", nullptr, &M::miChangeSelectionFirstBigClick,
         &M::HasEditor, false, 0},
        {"miChangeSelectionFirstSmall", "&pIERWSZE mAŁE", nullptr,
         "Zmień zaznaczenie na pIERWSZE mAŁE znaki", nullptr,
         &M::miChangeSelectionFirstSmallClick, &M::HasEditor, false, 0},
        {"miRowCopy", "&Duplikuj wiersz", "Shift+Ctrl+D", "Duplikuj wiersz", nullptr,
         &M::miRowCopyClick, &M::HasEditor, false, 0},
        {"miGoToLine", "I&dź do wiersza...", "Ctrl+G", "Idź do wiersza", "go-jump",
         &M::miGoToLineClick, &M::HasEditor, false, 0},
        {"miWordWrap", "Zawi&janie wierszy", nullptr, "Zawijanie wierszy", nullptr,
         &M::miWordWrapClick, nullptr, true, 0},
        {"miComment", "Z&akomentuj", nullptr, "Zakomentuj", nullptr, &M::miCommentClick,
         &M::HasSelection, false, 0},
        {"miChangeTabNext", "&Następna", "Ctrl+Tab", "Przełącz zakładki na następną", nullptr,
         &M::miChangeTabNextClick, &M::HasEditor, false, 0},
        {"miChangeTabPrevious", "&Poprzednia", "Shift+Ctrl+Tab", "Przełącz zakładki na poprzednią",
         nullptr, &M::miChangeTabPreviousClick, &M::HasEditor, false, 0},
        // Text tools: re-encoding of the Polish letters.
        {"miEncodeTextIso", "&ISO-8859-2", "Shift+Ctrl+F8", "Przekoduj znaki na ISO-8859-2",
         nullptr, &M::miEncodeTextIsoClick, &M::HasEditor, false, 0},
        {"miEncodeTextWindows", "&Windows CP-1250", "Shift+Ctrl+F7",
         "Przekoduj znaki na Windows CP-1250", nullptr, &M::miEncodeTextWindowsClick,
         &M::HasEditor, false, 0},
        {"miEncodeTextNonPolish", "&bez polskich znaków", "Shift+Ctrl+F9",
         "Przekoduj znaki na bez polskich znaków", nullptr, &M::miEncodeTextNonPolishClick,
         &M::HasEditor, false, 0},
        // Text tools: HTML insertion; the tag of a pair and the text of a single insertion
        // are the hint of the item, the alignment is its tag.
        {"miHtmlB", "Pogrubienie (<&B>)", "Ctrl+B", "B", "format-text-bold",
         &M::InsertHtmlTagDouble, &M::HasEditor, false, 0},
        {"miHtmlI", "Kursywa (<&I>)", "Ctrl+I", "I", "format-text-italic", &M::InsertHtmlTagDouble,
         &M::HasEditor, false, 0},
        {"miHtmlU", "Podkreślenie (<&U>)", "Ctrl+U", "U", "format-text-underline",
         &M::InsertHtmlTagDouble, &M::HasEditor, false, 0},
        {"miHtmlStrike", "Przek&reślenie (<STRIKE>)", nullptr, "STRIKE",
         "format-text-strikethrough", &M::InsertHtmlTagDouble, &M::HasEditor, false, 0},
        {"miHtmlSup", "Indeks &górny (SUP)", nullptr, "SUP", nullptr, &M::InsertHtmlTagDouble,
         &M::HasEditor, false, 0},
        {"miHtmlSub", "Indeks do&lny (SUB)", nullptr, "SUB", nullptr, &M::InsertHtmlTagDouble,
         &M::HasEditor, false, 0},
        {"miHtmlDiv", "&DIV", "Ctrl+D", "DIV", nullptr, &M::InsertHtmlTagDouble, &M::HasEditor,
         false, 0},
        {"miHtmlP", "&P", "Shift+Ctrl+P", "P", nullptr, &M::InsertHtmlTagDouble, &M::HasEditor,
         false, 0},
        {"miHtmlAlignLeft", "do &lewej", nullptr, "Wyrównywanie do lewej", "format-justify-left",
         &M::InsertHtmlTagAlign, &M::HasEditor, false, 0},
        {"miHtmlAlignCenter", "&wyśrodkowanie", nullptr, "Wyśrodkowanie", "format-justify-center",
         &M::InsertHtmlTagAlign, &M::HasEditor, false, 1},
        {"miHtmlAlignRight", "do &prawej", nullptr, "Wyrównywanie do prawej",
         "format-justify-right", &M::InsertHtmlTagAlign, &M::HasEditor, false, 2},
        {"miHtmlAlignJustify", "w&yjustowanie", nullptr, "Wyjustowanie", "format-justify-fill",
         &M::InsertHtmlTagAlign, &M::HasEditor, false, 3},
        {"miHtmlBr", "Znak k&ońca wiersza (<BR>)", "Ctrl+Return", "<BR>", nullptr,
         &M::miHtmlBrClick, &M::HasEditor, false, 0},
        {"miHtmlNbsp", "&Niełamliwa spacja (nbsp)", "Ctrl+Space", "&nbsp;", nullptr,
         &M::miHtmlBrClick, &M::HasEditor, false, 0},
        {"miHtmlColor", "Wa&rtość koloru", "Shift+Ctrl+K", "Wartość koloru", nullptr,
         &M::miHtmlColorClick, &M::HasEditor, false, 0},
        {"ToolButton23", "Wstaw wartość koloru", nullptr, "Wstaw wartość koloru", nullptr,
         &M::miHtmlColorClick, &M::HasEditor, false, 0},
        {"miHtmlRelativePath", "Wstaw ścież&kę do pliku", nullptr, "Wstaw ścieżkę do pliku",
         nullptr, &M::miHtmlRelativePathClick, &M::HasEditor, false, 0},
        {"ToolButton26", "Wstaw względną ścieżkę do pliku", nullptr,
         "Wstaw względną ścieżkę do pliku", nullptr, &M::miHtmlRelativePathClick, &M::HasEditor,
         false, 0},
        {"miColorpicker", "P&obieracz koloru", nullptr, "Uruchamia narzędzie - Pobieracz koloru",
         nullptr, &M::miColorpickerClick, &M::HasEditor, false, 0},
        {"tbColorpicker", "Pobieracz koloru", nullptr, "Pobieracz koloru", nullptr,
         &M::miColorpickerClick, &M::HasEditor, false, 0},
        {"ecSelectAll1", "Zaznacz w&szystko", "Ctrl+A", "Zaznacz wszystko", "edit-select-all",
         &M::ecSelectAllExecute, nullptr, false, 0},
        {"ecSearch1", "&Znajdź...", "Ctrl+F", "Znajdź", "edit-find", &M::ecSearchExecute,
         &M::HasEditor, false, 0},
        {"ecSearchAgain1", "Z&najdź następny", "F3", "Znajdź następny", nullptr,
         &M::ecSearchAgainExecute, &M::HasEditor, false, 0},
        {"ecReplace1", "Za&mień...", "Ctrl+R", "Zamień", "edit-find-replace", &M::ecReplaceExecute,
         &M::HasEditor, false, 0},
        {"ecIndent1", "Zwiększ wcięcie z lewej", "Ctrl+Alt+Tab", "Zwiększ wcięcie z lewej",
         "format-indent-more", &M::ecIndentExecute, nullptr, false, 0},
        {"ecUnindent1", "Zwiększ wcięcie z prawej", "Shift+Alt+Tab", "Zwiększ wcięcie z prawej",
         "format-indent-less", &M::ecUnindentExecute, nullptr, false, 0},
        {"ecToggleNonPrinted1", "Pokaż ukr&yte znaki", nullptr, "Pokaż ukryte znaki",
         "accessories-character-map", &M::ecToggleNonPrintedExecute, &M::NonPrintedEnabled, true,
         0},
        {"miSettingsApplication", "&Program", nullptr, "Ustawienia programu", nullptr,
         &M::miSettingsApplicationClick, nullptr, false, 0},
        {"ecCustomizeEditorOptionsAction1", "&Edytor", nullptr, "Ustawienia edytora", nullptr,
         &M::ecCustomizeEditorOptionsExecute, nullptr, false, 0},
        {"ecCustomizeLexerPropertiesAction1", "&Kolorowanie", nullptr, "Ustawienia kolorowania",
         nullptr, &M::ecCustomizeLexerPropertiesAction1Execute, &M::CanCustomizeLexer, false, 0},
        {"miToTray", "&Do szufladki", "Alt+F5", "Do szufladki", nullptr, &M::miToTrayClick, nullptr,
         false, 0},
        {"miAbout", "&O programie", nullptr, "O programie", "help-browser", &M::miAboutClick,
         nullptr, false, 0},
    };
    // Taken by reference on purpose: AddAction stores the address of each definition in FDefs, and
    // UpdateActions reads it for as long as the window lives. The table is static for the same
    // reason; a copy in the loop would leave dangling pointers.
    for (const TActionDef& def : table) AddAction(def);
    CreateToolActions();
    // Tool buttons of their own: Save is enabled only for a modified document (the menu item
    // always), and Save all has a button while its menu item is hidden.
    const auto button = [this](const char* name, const char* of, void (TfrmMain::*handler)()) {
        // Icon and texts are copied once from the menu item, so a later change to that item does
        // not reach the button. The new action is put neither in FActions nor in FDefs: Action
        // finds it by a special case, and UpdateActions leaves its enabled state alone.
        const QAction* item = FActions[of];
        auto* action = new QAction(item->icon(), item->text(), this);
        action->setObjectName(name);
        action->setStatusTip(item->statusTip());
        action->setToolTip(item->toolTip());
        QObject::connect(action, &QAction::triggered, this,
                         [this, handler] { Run([&] { (this->*handler)(); }); });
        return action;
    };
    // Hidden characters are a check item in the menu: the check mark shows, not the icon.
    FActions["ecToggleNonPrinted1"]->setIconVisibleInMenu(false);
    tbSave = button("tbSave", "miSave", &M::miSaveClick);
    // The button cannot share the menu item's action, because CreateMenus makes that action
    // invisible and an invisible action is not shown in a tool bar either.
    tbSaveAll = button("tbSaveAll", "miSaveAll", &M::miSaveAllClick);
    // The line-break items are radio items.
    auto* formats = new QActionGroup(this);
    // A QActionGroup is exclusive by default, so checking one line-break format unchecks the
    // others. The encoding items are not grouped; their marks are set one by one in miFileClick.
    for (const char* name : {"miFileFormatDefault", "miFileFormatWindows", "miFileFormatUnix",
                             "miFileFormatMacintosh"})
        formats->addAction(FActions[name]);
}

// Turns one row of the table into a QAction and registers it twice: by name in FActions, for menus
// and tool bars, and with its definition in FDefs, for UpdateActions. The window is the parent and
// deletes the action. Names have to be unique, since a second row with the same name would replace
// the first in FActions.
QAction* TfrmMain::AddAction(const TActionDef& def) {
    auto* action = new QAction(Q(def.Caption), this);
    action->setObjectName(def.Name);
    if (def.Shortcut) {
        action->setShortcut(QKeySequence(QString::fromLatin1(def.Shortcut)));
        // The shortcut works while the window is active, whichever of its widgets has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    action->setStatusTip(Q(def.Hint));
    action->setToolTip(Q(def.Hint));
    if (def.Icon) action->setIcon(QIcon::fromTheme(def.Icon));
    action->setCheckable(def.Checkable);
    // The tag travels in the action's data. SetFileEncoding and SetFileFormat read it to learn
    // which item was chosen, and miFileClick compares it with the state of the document.
    action->setData(def.Tag);
    // A row without a handler gives an action that stays disabled, because UpdateActions skips it
    // as well.
    action->setEnabled(def.Handler != nullptr);
    if (def.Handler)
        QObject::connect(action, &QAction::triggered, this,
                         [this, action, handler = def.Handler] {
                             // Handlers take no parameters, so one shared by several items, such
                             // as SetFileEncoding, finds the chosen item here. It has to be set
                             // before the handler runs.
                             FTriggered = action;
                             Run([&] { (this->*handler)(); });
                         });
    FActions[def.Name] = action;
    FDefs[action] = &def;
    return action;
}

// Finds the two extra Save buttons as well as the actions of the table. An unknown name gives null
// and, unlike operator[], adds no empty entry to FActions. CreateToolBars depends on this method
// because its lists name tbSave and tbSaveAll.
QAction* TfrmMain::Action(const std::string& name) const {
    if (name == "tbSave") return tbSave;
    if (name == "tbSaveAll") return tbSaveAll;
    const auto it = FActions.find(name);
    return it == FActions.end() ? nullptr : it->second;
}

// Null for an unknown name. Submenus are found as well as the menus of the menu bar, since
// CreateMenus stores them all in one map.
QMenu* TfrmMain::Menu(const std::string& name) const {
    const auto it = FMenus.find(name);
    return it == FMenus.end() ? nullptr : it->second;
}

// Null for an unknown name, and for any name before CreateToolBars has run.
QToolBar* TfrmMain::ToolBar(const std::string& name) const {
    const auto it = FToolBars.find(name);
    return it == FToolBars.end() ? nullptr : it->second;
}

void TfrmMain::CreateMenus() {
    // miRecent and miSyntax have no items here because RebuildRecentMenu and miSyntaxPopup fill
    // them at run time.
    static const TMenuDef menus[] = {
        {"miFile",
         "&Plik",
         {"miNew",
          "miOpen",
          ">miRecent",
          "-",
          "miSave",
          "miSaveAs",
          "miSaveAll",
          "-",
          "miChangeFilename",
          ">miSystem",
          "-",
          ">miFileCoding",
          ">miFileFormat",
          "-",
          ">miExport",
          "-",
          "ecPageSetupAction1",
          "ecPreviewAction1",
          "ecPrintAction1",
          "miPrinterSetup",
          "-",
          "miClose",
          "miCloseAll",
          "-",
          "miExit"}},
        {"miRecent", "Os&tatnio otwierane", {}},
        {"miFileCoding",
         "&Kodowanie pliku",
         {"miFileCodingAnsi", "miFileCodingUnicode", "miFileCodingSwapedUnicode",
          "miFileCodingUtf8", "miFileCodingUtf8NoMark"}},
        {"miFileFormat",
         "&Format pliku",
         {"miFileFormatDefault", "miFileFormatWindows", "miFileFormatUnix",
          "miFileFormatMacintosh"}},
        {"miExport", "&Eksport", {"ecExportHTMLAction1", "ecExportRTFAction1"}},
        {"miSystem", "S&ystem", {"miExecute", "miExplore", "miFileProperties"}},
        {"miEdit",
         "&Edycja",
         {"ecUndo1", "ecRedo1", "-", "ecCut1", "ecCopy1", ">miPaste", ">miDelete", "-",
          "ecSelectAll1", "-", ">miChangeSelection", "miRowCopy", "-", "ecSearch1",
          "ecSearchAgain1", "ecReplace1", "miGoToLine", "-", "miWordWrap"}},
        {"miPaste", "&Wklej", {"ecPaste1", "miPasteToNew"}},
        {"miDelete", "&Usuń", {"ecClear1", "miDeleteRow"}},
        {"miChangeSelection",
         "Zm&ień zaznaczenie na",
         {"miChangeSelectionBig", "miChangeSelectionSmall", "miChangeSelectionFirstBig",
          "miChangeSelectionFirstSmall"}},
        {"miFunctions",
         "&Funkcje",
         {">miHtml", "miColorpicker", "-", ">miEncodeText", "miComment", "-", ">miChangeTab", "-",
          "ecToggleNonPrinted1", "-", ">miSettings", "-", "miToTray"}},
        {"miHtml",
         "Wstaw &HTML",
         {"miHtmlB", "miHtmlI", "miHtmlU", "miHtmlStrike", "-", "miHtmlSup", "miHtmlSub", "-",
          "miHtmlDiv", "miHtmlP", ">miHtmlAlign", "-", "miHtmlBr", "miHtmlNbsp", "-", "miHtmlColor",
          "miHtmlRelativePath"}},
        {"miHtmlAlign",
         "&Wyrównywanie",
         {"miHtmlAlignLeft", "miHtmlAlignCenter", "miHtmlAlignRight", "miHtmlAlignJustify"}},
        {"miEncodeText",
         "P&rzekoduj znaki na",
         {"miEncodeTextIso", "miEncodeTextWindows", "miEncodeTextNonPolish"}},
        {"miChangeTab", "&Przełącz zakładki", {"miChangeTabNext", "miChangeTabPrevious"}},
        {"miSettings",
         "&Ustawienia",
         {"miSettingsApplication", "ecCustomizeEditorOptionsAction1",
          "ecCustomizeLexerPropertiesAction1"}},
        {"miSyntax", "&Kolorowanie", {}},
        {"miHelp", "Pomo&c", {"miAbout"}},
    };
    // All menus are created before any is filled, because a menu may name a submenu that stands
    // later in the table. miFile, the first entry, already refers to miRecent, miSystem,
    // miFileCoding, miFileFormat and miExport.
    for (const TMenuDef& def : menus) {
        auto* menu = new QMenu(Q(def.Caption), this);
        menu->setObjectName(def.Name);
        FMenus[def.Name] = menu;
    }
    for (const TMenuDef& def : menus) {
        QMenu* menu = FMenus[def.Name];
        for (const char* item : def.Items) {
            // The string_view compares the characters; comparing the bare pointers would compare
            // addresses. For a submenu the first character is skipped, so ">miRecent" looks up
            // "miRecent".
            if (std::string_view(item) == "-")
                menu->addSeparator();
            else if (item[0] == '>')
                menu->addMenu(FMenus[item + 1]);
            else
                menu->addAction(FActions[item]);
        }
    }
    // The order here is the order in the menu bar. The other menus are reached only as submenus.
    for (const char* top : {"miFile", "miEdit", "miFunctions", "miSyntax", "miHelp"})
        menuBar()->addMenu(FMenus[top]);
    // "Save all" is reached through its tool button only.
    FActions["miSaveAll"]->setVisible(false);
    // Refreshed just before the menu opens. This also covers the encoding, format and recent-file
    // submenus, which are opened from it.
    QObject::connect(FMenus["miFile"], &QMenu::aboutToShow, this, [this] { miFileClick(); });
    // The selection, the undo history and the clipboard can change without a command passing
    // through Run, so the enabled queries are asked again when the menu opens.
    QObject::connect(FMenus["miEdit"], &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    QObject::connect(FMenus["miFunctions"], &QMenu::aboutToShow, this,
                     [this] { UpdateActions(); });
    QObject::connect(FMenus["miSettings"], &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    QObject::connect(FMenus["miSyntax"], &QMenu::aboutToShow, this, [this] { miSyntaxPopup(); });
    // A first filling, so that neither menu starts out empty of its state: the recent menu is
    // disabled while there are no files. FirstShow rebuilds it once the stored list has been read.
    RebuildRecentMenu();
    miSyntaxPopup();
}

void TfrmMain::CreateToolBars() {
    struct TBar {
        const char* Name;
        const char* Caption;
        std::vector<const char*> Items;
    };
    static const TBar bars[] = {
        {"tbrStandard",
         "Standardowy",
         {"miNew", "miOpen", "tbSave", "-", "miSaveAs", "tbSaveAll", "-", "ecPreviewAction1",
          "ecPrintAction1"}},
        {"tbrEdit",
         "Edycyjny",
         {"ecClear1", "ecCut1", "ecCopy1", "ecPaste1", "-", "ecUndo1", "ecRedo1", "-", "ecIndent1",
          "ecUnindent1", "-", "ecToggleNonPrinted1"}},
        {"tbrWebmaster",
         "Webmaster",
         {"miHtmlB",         "miHtmlI",           "miHtmlU",         "miHtmlStrike",
          "-",               "miHtmlAlignLeft",   "miHtmlAlignCenter", "miHtmlAlignRight",
          "miHtmlAlignJustify", "-",              "miHtmlSup",       "miHtmlSub",
          "-",               "miHtmlBr",          "miHtmlNbsp",      "-",
          "ToolButton23",    "-",                 "ToolButton26",    "-",
          "tbColorpicker",   "-",                 "tbEncodeChars"}},
    };
    for (const TBar& def : bars) {
        auto* bar = new QToolBar(Q(def.Caption), this);
        bar->setObjectName(def.Name);
        bar->setIconSize(QSize(16, 16));
        bar->setMovable(true);
        for (const char* item : def.Items) {
            // The lists use the same "-" for a separator as the menus, but have no submenus. Names
            // go through Action and not FActions, since tbSave and tbSaveAll are not in that map.
            if (std::string_view(item) == "-")
                bar->addSeparator();
            else
                bar->addAction(Action(item));
        }
        FToolBars[def.Name] = bar;
    }
    // Until this call the bars belong to the window but are not in its layout. Here they are
    // placed by the built-in states; FirstShow calls the method again after loading the stored
    // ones.
    RestoreToolBars();
}

void TfrmMain::RestoreToolBars() {
    // Rows by the stored Top, left to right by Left; visibility as stored.
    std::vector<std::pair<TToolBarState*, QToolBar*>> order{
        {&ControlBar1.Standard, FToolBars["tbrStandard"]},
        {&ControlBar1.Edit, FToolBars["tbrEdit"]},
        {&ControlBar1.Webmaster, FToolBars["tbrWebmaster"]}};
    // Sorted by Top and then by Left. With Standard at Top 0, Left 200, Edit at 0, 0 and Webmaster
    // at 26, 0 the order becomes Edit, Standard, Webmaster. The sort is stable, so bars with equal
    // positions keep the order of the list above.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first->Top, a.first->Left) < std::pair(b.first->Top, b.first->Left);
    });
    // Starting from the smallest Top means no break before the first bar. With Tops of 0, 0 and 26
    // the first two bars share a row, and 26 > 0 starts a new one for the third.
    int32_t row = order.front().first->Top;
    for (auto& [state, bar] : order) {
        // The method runs more than once, so a bar is first taken out of its old place. Qt hides a
        // bar when it is removed, which is why the visibility has to be set again after it is
        // added.
        removeToolBar(bar);
        if (state->Top > row) {
            addToolBarBreak(Qt::TopToolBarArea);
            row = state->Top;
        }
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(state->Visible);
    }
}

void TfrmMain::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("sbrStatus");
    bar->setSizeGripEnabled(true);
    // Widths of the three fixed panels, in order: modified state, caret position and encoding. The
    // fourth, for hints and messages, has no fixed width and takes the rest of the bar through its
    // stretch factor of 1.
    const int widths[] = {100, 70, 60};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QString("sbrStatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 3) {
            // The encoding panel also fits the longest name of this program's encodings
            // ("UTF8 bez BOM", which the 60 pixels of the other names cannot hold).
            const int needed =
                i == 2 ? panel->fontMetrics().horizontalAdvance(QStringLiteral("UTF8 bez BOM")) + 12
                       : 0;
            // If the longest encoding name measured 75 pixels, the panel would need 75 + 12 = 87
            // and get max(60, 87) = 87. The first two panels have a need of 0 and keep their 100
            // and 70.
            panel->setFixedWidth(std::max(widths[i], needed));
            panel->setAlignment(Qt::AlignCenter);
            bar->addWidget(panel);
        } else {
            panel->setMinimumWidth(50);
            panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            bar->addWidget(panel, 1);
        }
        FPanels[i] = panel;
    }
    // With this policy Qt sends a signal on a right click instead of handling the event itself, so
    // the status bar can offer the same menu as the tool bars.
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(bar, &QWidget::customContextMenuRequested, this,
                     [this, bar](const QPoint& at) {
                         // The menu is built anew for each click, so its check marks show the
                         // present state. exec returns after the menu has closed, and the menu is
                         // then deleted here, since createPopupMenu leaves ownership to its
                         // caller.
                         QMenu* popup = createPopupMenu();
                         popup->exec(bar->mapToGlobal(at));
                         delete popup;
                     });
}

// Overrides the QMainWindow method that Qt calls for a right click on a tool bar; the status bar
// handler calls it too. Whoever calls it owns the menu returned.
QMenu* TfrmMain::createPopupMenu() {
    auto* popup = new QMenu(this);
    popup->setObjectName("pmToolbar");
    for (const char* name : {"tbrStandard", "tbrEdit", "tbrWebmaster"}) {
        QToolBar* bar = FToolBars[name];
        QAction* item = popup->addAction(bar->windowTitle());
        item->setCheckable(true);
        item->setChecked(bar->isVisible());
        QObject::connect(item, &QAction::triggered, bar,
                         [bar] { bar->setVisible(!bar->isVisible()); });
    }
    popup->addSeparator();
    QAction* status = popup->addAction(QStringLiteral("Pasek statusu"));
    status->setCheckable(true);
    status->setChecked(statusBar()->isVisible());
    // toggled is also sent by setChecked, so the connection is made after the initial mark has
    // been set.
    QObject::connect(status, &QAction::toggled, this,
                     [this](bool checked) { statusBar()->setVisible(checked); });
    return popup;
}

// ---- the documents shown ----

void TfrmMain::DocumentInserted(int32_t index) {
    // Called by the document set when the document is already in it, since its editor is fetched
    // by index. The page has no parent at first; insertTab gives it to the tab widget. The view
    // only shows the editor, which belongs to the document.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TSyntaxMemoWidget(FDocuments->Documents(index).Editor(), page);
    // ActiveView finds the view in its page by this name.
    view->setObjectName("editor");
    view->SetPopupMenu(FEditorPopup);
    layout->addWidget(view);
    QObject::connect(view, &TSyntaxMemoWidget::StatusMessage, this,
                     [this](const QString& text) { FPanels[3]->setText(text); });
    // Inserting can change the current tab, as it does for the first one, and Qt then sends
    // currentChanged. The flag keeps that signal from calling SetActiveIndex in the middle of the
    // set's own notification.
    FSyncingTabs = true;
    FTabs->insertTab(index, page, Q(FDocuments->Documents(index).Caption));
    FSyncingTabs = false;
}

// The view is deleted while the document still exists, because it shows that document's editor.
// Tabs are found by document index, so both lists have to keep the same order. Removing a tab can
// make another one current, hence the FSyncingTabs guard.
void TfrmMain::DocumentRemoving(int32_t index) {
    FSyncingTabs = true;
    QWidget* page = FTabs->widget(index);
    FTabs->removeTab(index);
    delete page;
    FSyncingTabs = false;
}

// Brings everything that shows document state up to date: tab captions and current tab, window
// title, status panels, the Save button and the enabled actions. It copies from the document set
// to the window and not back, which is why the tab changes run under FSyncingTabs.
void TfrmMain::DocumentsChanged() {
    TDocumentSet& docs = *FDocuments;
    FSyncingTabs = true;
    // Stops at the shorter of the two lists, so a notification that arrives while tabs and
    // documents differ in number reads past neither.
    for (int32_t i = 0; i < docs.Count() && i < FTabs->count(); ++i) {
        // A "&" in a file name is shown, not taken as an accelerator.
        QString caption = Q(docs.Documents(i).Caption);
        caption.replace('&', QStringLiteral("&&"));
        // The comparison is with the escaped text, as tabText returns what was set: "a&b.txt" is
        // stored as "a&&b.txt" and shown with one "&". Unchanged tabs are left alone, which spares
        // a new layout of the tab bar.
        if (FTabs->tabText(i) != caption) FTabs->setTabText(i, caption);
    }
    // A negative index means there is no active document. The currentChanged handler still moves
    // the focus to the editor of the new tab.
    if (docs.ActiveIndex() >= 0 && FTabs->currentIndex() != docs.ActiveIndex())
        FTabs->setCurrentIndex(docs.ActiveIndex());
    FSyncingTabs = false;
    setWindowTitle(Q(docs.WindowCaption()));
    FPanels[0]->setText(Q(docs.ModifiedText()));
    FPanels[1]->setText(Q(docs.CaretStatus()));
    FPanels[2]->setText(Q(docs.EncodingText()));
    // tbSave is not in FDefs, so UpdateActions would not set it.
    tbSave->setEnabled(docs.SaveEnabled());
    UpdateActions();
}

// The editor view of the current tab, or null when there are no tabs or the tab widget has not
// been made yet.
TSyntaxMemoWidget* TfrmMain::ActiveView() const {
    QWidget* page = FTabs ? FTabs->currentWidget() : nullptr;
    return page ? page->findChild<TSyntaxMemoWidget*>("editor") : nullptr;
}

void TfrmMain::FocusActiveView() {
    if (TSyntaxMemoWidget* view = ActiveView()) view->setFocus(Qt::OtherFocusReason);
}

// An action without a query is enabled at all times, as miNew is; one with a query, such as
// ecUndo1 with CanUndo, follows its answer. The queries run after every command and document
// change, so they have to be quick and free of side effects.
void TfrmMain::UpdateActions() {
    for (auto& [action, def] : FDefs) {
        if (!def->Handler) continue;
        action->setEnabled(!def->Enabled || (this->*(def->Enabled))());
    }
}

// Null without an active document, and also before the document set is made. The pointer belongs
// to the document, so it is fetched anew for each use and not kept, because closing the document
// would leave it dangling.
TSyntaxMemo* TfrmMain::ActiveEditor() const {
    TDocument* active = FDocuments ? FDocuments->Active() : nullptr;
    return active ? &active->Editor() : nullptr;
}

// Like the other queries below, answers false when there is no editor, so the action is disabled.
bool TfrmMain::HasSelection() const {
    TSyntaxMemo* e = ActiveEditor();
    return e && e->HasSelection();
}

bool TfrmMain::CanPaste() const {
    TSyntaxMemo* e = ActiveEditor();
    return e && e->CanPaste();
}

bool TfrmMain::CanUndo() const {
    TSyntaxMemo* e = ActiveEditor();
    return e && e->CanUndo();
}

bool TfrmMain::CanRedo() const {
    TSyntaxMemo* e = ActiveEditor();
    return e && e->CanRedo();
}

void TfrmMain::miFileClick() {
    const TDocument* active = FDocuments->Active();
    // 0xFF takes the place of the format when no document is active; the items are then unchecked
    // as long as no tag has that value.
    const uint8_t format = active ? active->Editor().Lines().TextFormat() : 0xFF;
    const uint8_t breaks = active ? active->Editor().Lines().LineBreakFormat() : 0xFF;
    // Clicking a checkable item changes its mark whether or not the command succeeds. Setting the
    // marks from the document at each opening brings them back to the real encoding.
    for (const char* name : {"miFileCodingAnsi", "miFileCodingUnicode", "miFileCodingSwapedUnicode",
                             "miFileCodingUtf8", "miFileCodingUtf8NoMark"})
        FActions[name]->setChecked(FActions[name]->data().toInt() == format);
    for (const char* name : {"miFileFormatDefault", "miFileFormatWindows", "miFileFormatUnix",
                             "miFileFormatMacintosh"})
        FActions[name]->setChecked(FActions[name]->data().toInt() == breaks);
    RebuildRecentMenu();
    UpdateActions();
}

void TfrmMain::RebuildRecentMenu() {
    QMenu* menu = FMenus["miRecent"];
    // clear also deletes the old items, because the menu owns the actions it creates in addAction.
    menu->clear();
    for (const std::string& path : MRU.Items()) {
        QString caption = Q(path);
        caption.replace('&', QStringLiteral("&&")); // shown as it is, no accelerator
        QAction* item = menu->addAction(caption);
        // The path itself travels with the item; the caption is only for the eye.
        item->setData(Q(path));
        item->setStatusTip(Q(path));
        QObject::connect(item, &QAction::triggered, this, [this, item] {
            // The path is copied out of the item before the command starts, so the command does
            // not depend on an item that a rebuild of the menu would delete.
            const std::string file = S(item->data().toString());
            Run([&] { FDocuments->OpenRecent(file); });
        });
    }
    menu->setEnabled(!MRU.Items().empty());
}

// Builds the lexer menu from the items in FLexersMenu. It runs at each opening, so the check marks
// follow the lexer chosen for the document now active.
void TfrmMain::miSyntaxPopup() {
    QMenu* menu = FMenus["miSyntax"];
    menu->clear();
    for (const TMenuItem& item : FLexersMenu.Items) {
        if (item.Caption == "-") {
            menu->addSeparator();
            continue;
        }
        // The lexer captions are kept in the ANSI code page and are converted before Qt, which
        // expects UTF-8 here, shows them.
        QString caption = Q(AnsiToUtf8(item.Caption));
        QAction* action = menu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(item.Checked);
        // The tag is captured by value, because the handler runs long after the loop and the list
        // may have changed by then.
        QObject::connect(action, &QAction::triggered, this,
                         [this, tag = item.Tag] { Run([&] { smManager.MenuClick(tag); }); });
    }
}

// ---- events ----

bool TfrmMain::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        // Hints go to the last panel only; the document panels stay visible.
        FPanels[3]->setText(static_cast<QStatusTipEvent*>(e)->tip());
        // Left to itself QMainWindow would show the hint as a temporary status bar message, and
        // that hides the panels added with addWidget. Returning true ends the handling here. The
        // empty hint sent when the pointer leaves an item clears the panel.
        return true;
    }
    return QMainWindow::event(e);
}

void TfrmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) AppMinimize();
    // Only gaining activation starts a check, not losing it. A question asked during the check
    // takes the activation away and gives it back when it closes; without FCheckingFiles that
    // would start a second check inside the first.
    if (e->type() != QEvent::ActivationChange || !isActiveWindow() || FCheckingFiles) return;
    // Asked after the activation has been handled, not inside it.
    QTimer::singleShot(0, this, [this] {
        // Tested again because things may have changed since the timer was set: the window may
        // have lost the activation, or another queued check may be running.
        if (FCheckingFiles || !isActiveWindow()) return;
        FCheckingFiles = true;
        Run([&] { FDocuments->CheckFilesOnDisk(); });
        FCheckingFiles = false;
    });
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    // Starts as false, so a CloseQuery that ends in an error leaves the window open, just as a
    // refusal by the user does.
    bool close = false;
    Run([&] { close = FDocuments->CloseQuery(); });
    if (!close) {
        e->ignore();
        return;
    }
    // Settings that were never loaded (a hidden start, never shown) are not overwritten.
    if (FFirstShowDone) SaveSettings();
    DesktopClosed();
    e->accept();
}

// ---- settings ----

void TfrmMain::FirstShow(const std::string& fileName) {
    if (FFirstShowDone) return;
    // Set before any work, since the dialogs below can run an event loop in which the window is
    // shown again. closeEvent also reads it to decide whether the settings may be saved.
    FFirstShowDone = true;
    Run([&] {
        // Leaves only this block; the document is still opened below. As FFirstShowDone is already
        // set, closing the window saves the settings in this case too.
        if (FSkipStoredSettings) return; // "-r": the built-in settings
        // Each load comes before the step that uses it: ApplyTemplate follows the editor settings,
        // and RestoreToolBars follows the load that fills ControlBar1.
        pmManager.LoadProps();
        pmManager.ApplyTemplate();
        pmManagerApplication.LoadProps();
        pmConfiguration.LoadProps();
        RestoreToolBars();
        std::string error;
        if (const auto placement = ReadPlacement(MRU, &error)) {
            // The centre decides. With one screen 1920 pixels wide, a window 600 wide at x = 2000
            // has its centre at 2299, on no screen, and is left where it is. At x = 1500 the
            // centre is 1799, so the window is restored but cut at the screen edge to 420 pixels.
            const QRect wanted(placement->X, placement->Y, placement->Width, placement->Height);
            // A position on no screen (a monitor that is gone) is not restored.
            if (QScreen* screen = QGuiApplication::screenAt(wanted.center()))
                setGeometry(wanted.intersected(screen->availableGeometry()));
        }
        // Comes after setGeometry, so leaving the maximized state returns to the restored position
        // and size. The OR keeps the other state flags.
        if (ReadMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
        RebuildRecentMenu();
    });
    // A block of its own, so that an error while loading the settings does not keep the document
    // from being opened.
    Run([&] {
        if (!fileName.empty())
            FDocuments->OpenDocument(fileName);
        else
            FDocuments->NewDocument(true);
    });
    // Opening the file may have failed or been refused; the window then starts with an empty
    // document instead of none.
    if (FDocuments->Count() == 0) Run([&] { FDocuments->NewDocument(true); });
    OfferDrafts();
}

void TfrmMain::SaveSettings() {
    Run([&] {
        // The positions are copied into ControlBar1 before pmManagerApplication saves it;
        // otherwise the states from the last load would be written again.
        for (auto [state, name] : {std::pair{&ControlBar1.Standard, "tbrStandard"},
                                   std::pair{&ControlBar1.Edit, "tbrEdit"},
                                   std::pair{&ControlBar1.Webmaster, "tbrWebmaster"}}) {
            const QToolBar* bar = FToolBars[name];
            // isVisible would be false for every bar while the window itself is hidden, for
            // example in the tray. isHidden tells whether the bar was hidden on its own account.
            state->Visible = !bar->isHidden();
            // RestoreToolBars uses these coordinates to compare the bars with each other, for rows
            // and order, and not as exact places.
            state->Top = bar->y();
            state->Left = bar->x();
        }
        pmManager.SaveProps();
        pmManagerApplication.SaveProps();
        std::string error;
        // Throwing hands the text to Run for reporting and skips the placement below, so one
        // failure gives one message.
        if (!WriteMaximized(isMaximized(), &error)) throw std::runtime_error(error);
        // The geometry outside the maximized state. Saving the present one would make a maximized
        // window's full size its normal size at the next start.
        const QRect normal = normalGeometry();
        if (!WritePlacement(
                TWindowPlacement{normal.x(), normal.y(), normal.width(), normal.height()}, MRU,
                &error))
            throw std::runtime_error(error);
    });
}

// ---- commands ----

void TfrmMain::miNewClick() {
    // The handlers from here on are called inside Run by the connections made in CreateActions and
    // AddAction, so they need neither error handling nor a call to UpdateActions of their own.
    FDocuments->New();
}
void TfrmMain::miOpenClick() {
    FDocuments->Open();
}
void TfrmMain::miSaveClick() {
    FDocuments->Save();
}
void TfrmMain::miSaveAsClick() {
    FDocuments->SaveAs();
}
void TfrmMain::miSaveAllClick() {
    FDocuments->SaveAll();
}
void TfrmMain::miCloseClick() {
    FDocuments->Close();
}
void TfrmMain::miCloseAllClick() {
    FDocuments->CloseAll();
}
void TfrmMain::miExitClick() {
    // Goes through closeEvent, so the question about closing the documents and the saving of
    // settings apply here too, and the user can still refuse.
    close();
}
void TfrmMain::miPasteToNewClick() {
    FDocuments->PasteToNew();
}
void TfrmMain::miAboutClick() {
    TfrmAbout about(this);
    about.exec();
}

void TfrmMain::SetFileEncoding() {
    // Meant to be reached through its menu items: the encoding is the tag of the action that
    // AddAction has just stored in FTriggered.
    FDocuments->SetFileEncoding(uint8_t(FTriggered->data().toInt()));
}

void TfrmMain::SetFileFormat() {
    // Works as SetFileEncoding does, with a line-break format as the tag.
    FDocuments->SetFileFormat(uint8_t(FTriggered->data().toInt()));
}

void TfrmMain::ecUndoExecute() {
    // The editor is tested here although the action has an enabled query, because that query was
    // answered at the last UpdateActions and not at this moment.
    if (TSyntaxMemo* e = ActiveEditor()) e->Undo();
}
void TfrmMain::ecRedoExecute() {
    if (TSyntaxMemo* e = ActiveEditor()) e->Redo();
}
void TfrmMain::ecCutExecute() {
    if (TSyntaxMemo* e = ActiveEditor()) e->CutToClipboard();
}
void TfrmMain::ecCopyExecute() {
    if (TSyntaxMemo* e = ActiveEditor()) e->CopyToClipboard();
}
void TfrmMain::ecPasteExecute() {
    if (TSyntaxMemo* e = ActiveEditor()) e->PasteFromClipboard();
}
void TfrmMain::ecClearExecute() {
    if (TSyntaxMemo* e = ActiveEditor()) e->DeleteSelection();
}
void TfrmMain::ecSelectAllExecute() {
    // This action has no enabled query, so it can be triggered with no document open; the test
    // then makes it do nothing.
    if (TSyntaxMemo* e = ActiveEditor()) e->SelectAll();
}
// Searching runs on the active editor; its window gets the focus back afterwards.
void TfrmMain::Search(bool (TSearchUi::*run)(ISearchTarget&)) {
    // Shared by find, find next and replace, which differ in the TSearchUi method passed in.
    // Without an editor nothing happens and no search window appears.
    TSyntaxMemo* editor = ActiveEditor();
    if (!editor) return;
    // The target lives on the stack, so it and the OnFocus callback are valid only until the
    // search method returns.
    TMemoSearchTarget target(*editor);
    target.OnFocus = [this] { FocusActiveView(); };
    (FSearch.*run)(target);
    FocusActiveView();
}

void TfrmMain::ecSearchExecute() {
    Search(&TSearchUi::Find);
}

void TfrmMain::ecSearchAgainExecute() {
    // No search text is passed, so what to look for has to come from FSearch, the same object that
    // Find and Replace work with.
    Search(&TSearchUi::FindNext);
}

void TfrmMain::ecReplaceExecute() {
    Search(&TSearchUi::Replace);
}

bool TfrmMain::HasEditor() const {
    // The enabled query of most document commands. As ActiveEditor allows for a missing document
    // set, it can be asked at any stage of the window's life.
    return ActiveEditor() != nullptr;
}

void TfrmMain::ecIndentExecute() {
    // Indenting is given to the editor as a command number, and the action has no enabled query,
    // so the test for an editor is needed here as well.
    if (TSyntaxMemo* e = ActiveEditor()) e->ExecCommand(ecIndent);
}
void TfrmMain::ecUnindentExecute() {
    if (TSyntaxMemo* e = ActiveEditor()) e->ExecCommand(ecUnindent);
}

} // namespace kalvet
