// Lexer library: lexer list, extension lookup, lexers menu, library file reading/writing.
#include "syntax/syntax_manager.h"

#include "platform/codepage.h"
#include "syntax/lexer_stream.h"
#include "text/line_store.h"

#include <algorithm>

namespace kalvet {

// The menu and its manager point at each other, and whichever is destroyed first clears the
// other's pointer. Without this the manager would later write into the items of a dead menu.
TMenuModel::~TMenuModel() {
    if (FWatcher) FWatcher->FLexersMenu = nullptr;
}

const TClassInfo& TLibSyntAnalyzer::StaticClassInfo() {
    static const TClassInfo info{"TLibSyntAnalyzer", &TSyntAnalyzer::StaticClassInfo(), {}};
    return info;
}

// ---- single lexers ----

void LoadLexerFromText(TSyntAnalyzer& lexer, std::string_view text,
                       std::vector<std::string>* skipped) {
    // Parsing and the class check come before the first change to the lexer, so text that fails
    // either one leaves the lexer as it was. An error after BeginLoading leaves it in the loading
    // state, which the caller has to end, as TLibSyntAnalyzer::LoadFromText does.
    const TFormObject root = ParseTextForm(text);
    if (!SameTextCI(root.ClassName, "TLibSyntAnalyzer") &&
        !SameTextCI(root.ClassName, "TSyntAnalyzer"))
        throw ETextFormError(root.Line, 1, "Class " + root.ClassName + " is not a lexer");
    auto* lib = dynamic_cast<TLibSyntAnalyzer*>(&lexer);
    // The object's name is taken unless another lexer of the library bears it.
    const TSyntAnalyzer* namesake =
        lib && lib->Parent() ? lib->Parent()->FindLexerByName(root.Name) : nullptr;
    if (!root.Name.empty() && (!namesake || namesake == &lexer)) lexer.Name = root.Name;
    lexer.BeginLoading();
    ReadObjectProps(lexer, root.Properties, skipped);
    for (int32_t i = 0; i < lexer.SubAnalyzers().Count(); ++i) {
        TSubAnalyzerRule& rule = lexer.SubAnalyzers().Items(i);
        const std::string name = rule.LoadingSyntAnalyzerName();
        TSyntAnalyzer* target =
            name.empty() || !lib || !lib->Parent() ? nullptr : lib->Parent()->FindLexerByName(name);
        // Also called with nullptr, so a rule whose name is empty or unknown, or whose lexer has
        // no library, ends up without a sub-lexer.
        rule.SetSyntAnalyzer(target);
    }
    lexer.Loaded();
}

std::string SaveLexerToText(TSyntAnalyzer& lexer) {
    TFormObject object;
    object.Name = lexer.Name;
    object.ClassName = std::string(lexer.ClassInfo().Name);
    WriteObjectProps(lexer, object.Properties);
    return WriteTextForm(object);
}

void TLibSyntAnalyzer::LoadFromText(std::string_view text) {
    try {
        LoadLexerFromText(*this, text);
    } catch (const std::exception& e) {
        // The error may come before BeginLoading (bad syntax, wrong class) or after it, so the
        // loading state is ended only when it was begun.
        if (Loading()) Loaded();
        if (FParent && FParent->OnLoadError)
            FParent->OnLoadError("Lexer loading error", "Error occurs during loading lexer \"" +
                                                            LexerName() + "\". Error:\r\n" +
                                                            e.what());
    }
}

std::string TLibSyntAnalyzer::SaveToText() {
    return SaveLexerToText(*this);
}

const TClassInfo& TSyntaxManager::StaticClassInfo() {
    static const TClassInfo info{
        "TSyntaxManager", &TComponent::StaticClassInfo(), {[] {
            TPropInfo p = StrProp<TSyntaxManager>(
                "MenuPlainText",
                [](const TSyntaxManager& o) -> const std::string& { return o.MenuPlainText(); },
                [](TSyntaxManager& o, const std::string& v) { o.SetMenuPlainText(v); });
            // The text compared here must stay equal to the initial value of FMenuPlainText in the
            // class, or the property's default and a new manager's value would differ.
            p.IsDefault = [](const TPersistent& o) {
                return static_cast<const TSyntaxManager&>(o).MenuPlainText() == "Plain Text";
            };
            return p;
        }()}};
    return info;
}

TSyntaxManager::TSyntaxManager() {
    Name = "SyntaxManager";
}

// Callbacks are dropped and the menu is unlinked before the lexers go, so nothing outside is
// called with a half-destroyed library.
TSyntaxManager::~TSyntaxManager() {
    FDestroying = true;
    OnChange = nullptr;
    OnLexerChanged = nullptr;
    if (FLexersMenu) FLexersMenu->FWatcher = nullptr;
    FCurrentLexer = nullptr;
    // Later lexers may name earlier ones; free from the end.
    while (!FLexers.empty()) FLexers.pop_back();
}

int32_t TSyntaxManager::IndexOf(const TSyntAnalyzer* lexer) const {
    for (size_t i = 0; i < FLexers.size(); ++i)
        if (FLexers[i].get() == lexer) return static_cast<int32_t>(i);
    return -1;
}

TLibSyntAnalyzer* TSyntaxManager::FindLexerByName(std::string_view componentName) const {
    for (const auto& l : FLexers)
        if (SameTextCI(l->Name, componentName)) return l.get();
    return nullptr;
}

// Tries numbers from 1 upwards: with LibSyntAnalyzer1 and LibSyntAnalyzer3 present the result is
// LibSyntAnalyzer2. The library's own component name counts as taken too.
std::string TSyntaxManager::FreeLexerName() const {
    for (int n = 1;; ++n) {
        std::string name = "LibSyntAnalyzer" + std::to_string(n);
        if (!FindLexerByName(name) && !SameTextCI(name, Name)) return name;
    }
}

TLibSyntAnalyzer& TSyntaxManager::AddLexer(const std::string& name) {
    auto lexer = std::make_unique<TLibSyntAnalyzer>();
    lexer->Name =
        name.empty() || FindLexerByName(name) || SameTextCI(name, Name) ? FreeLexerName() : name;
    lexer->FParent = this;
    // The vector holds pointers, so references to lexers stay valid when it grows; ReadLexers
    // relies on this while it collects the lexers it has added.
    FLexers.push_back(std::move(lexer));
    return *FLexers.back();
}

// Ignores a lexer that is not in this library and a move to the same library. With a null parent
// the lexer is destroyed when this function returns, so the caller's reference is dead afterwards.
void TSyntaxManager::SetLexerParent(TLibSyntAnalyzer& lexer, TSyntaxManager* parent) {
    const int32_t index = IndexOf(&lexer);
    if (index < 0 || parent == this) return;
    // Ownership is held locally while the list, the group starts and the current lexer are put in
    // order, so the lexer is still alive for the comparison with FCurrentLexer.
    std::unique_ptr<TLibSyntAnalyzer> owned = std::move(FLexers[size_t(index)]);
    FLexers.erase(FLexers.begin() + index);
    for (int32_t& start : FGroupStarts)
        if (start > index) --start;
    if (FCurrentLexer == &lexer) SetCurrentLexer(nullptr);
    if (parent) {
        // Names are unique within a library without regard to case, so a clash in the new library
        // gives the moved lexer a generated name.
        if (parent->FindLexerByName(owned->Name)) owned->Name = parent->FreeLexerName();
        owned->FParent = parent;
        parent->FLexers.push_back(std::move(owned));
    }
}

void TSyntaxManager::DeleteLexer(int32_t index) {
    if (index < 0 || index >= LexerCount()) return;
    SetLexerParent(*FLexers[size_t(index)], nullptr);
}

void TSyntaxManager::ClearLexers() {
    // Cleared before the lexers are freed so that it never points at a destroyed one.
    FCurrentLexer = nullptr;
    while (!FLexers.empty()) FLexers.pop_back();
    FGroupStarts.clear();
    if (OnChange && !FDestroying) OnChange();
    FModified = true;
}

namespace {
// Whether the blank-separated list holds the word, compared without regard to case.
bool ListsWord(std::string_view list, std::string_view word) {
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && IsSpaceChar(list[i])) ++i;
        const size_t start = i;
        while (i < list.size() && !IsSpaceChar(list[i])) ++i;
        // Only whole words match: in "cpp h hpp" the word "H" finds "h", while "hp" finds nothing.
        // An empty word matches nothing, since each piece compared has at least one character.
        if (i > start && SameTextCI(list.substr(start, i - start), word)) return true;
    }
    return false;
}
} // namespace

// For "src/a.tar.gz" the words tried are "gz" and then "a.tar.gz"; for ".bashrc" they are "bashrc"
// and then ".bashrc". A name without a dot, or with nothing after its last dot, goes straight to
// the whole-name search. A path ending in a slash gives nullptr.
TLibSyntAnalyzer* TSyntaxManager::FindLexerByFileName(std::string_view fileName) const {
    const size_t slash = fileName.find_last_of("/\\");
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    auto first = [this](std::string_view word) -> TLibSyntAnalyzer* {
        for (const auto& lexer : FLexers)
            if (!lexer->Internal() && ListsWord(lexer->Extentions(), word)) return lexer.get();
        return nullptr;
    };
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot + 1 < name.size())
        if (TLibSyntAnalyzer* lexer = first(name.substr(dot + 1))) return lexer;
    return name.empty() ? nullptr : first(name);
}

void TSyntaxManager::SetCurrentLexer(TSyntAnalyzer* lexer) {
    const int32_t index = IndexOf(lexer);
    // A lexer of another library is ignored and the current one stays. IndexOf compares addresses
    // only, so the pointer is not followed before it is found in the list.
    if (lexer && index < 0) return;
    FCurrentLexer = lexer ? FLexers[size_t(index)].get() : nullptr;
    UpdateMenuChecks();
}

// ---- menu ----

void TSyntaxManager::SetLexersMenu(TMenuModel* menu) {
    if (menu == FLexersMenu) return;
    if (FLexersMenu) FLexersMenu->FWatcher = nullptr;
    FLexersMenu = menu;
    if (menu) {
        menu->FWatcher = this;
        RebuildLexersMenu();
    }
}

void TSyntaxManager::SetMenuPlainText(const std::string& text) {
    if (text == FMenuPlainText) return;
    FMenuPlainText = text;
    RebuildLexersMenu();
}

// Replaces this manager's items and keeps those of other handlers, placing its own after them.
// Tags are the lexer index, -1 for plain text and -2 for a separator. With lexers A, B, C and a
// group starting at 2, an otherwise empty menu becomes: Plain Text (-1), separator, A (0), B (1),
// separator, C (2).
void TSyntaxManager::RebuildLexersMenu() {
    if (!FLexersMenu) return;
    auto& items = FLexersMenu->Items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [this](const TMenuItem& m) { return m.Handler == this; }),
                items.end());
    // A separator is only noted as due and is added with the next visible item. So a group of
    // internal lexers alone leaves no stray line, and two lines never follow each other.
    bool separatorDue = !items.empty();
    auto add = [&](const std::string& caption, int32_t tag) {
        if (separatorDue) {
            items.push_back({"-", -2, false, this});
            separatorDue = false;
        }
        items.push_back({caption, tag, false, this});
    };
    if (!FMenuPlainText.empty()) {
        add(FMenuPlainText, -1);
        separatorDue = true;
    }
    for (size_t i = 0; i < FLexers.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        if (std::find(FGroupStarts.begin(), FGroupStarts.end(), index) != FGroupStarts.end())
            separatorDue = !items.empty();
        // Internal lexers are left out but still use up their index, so a tag can be used directly
        // as a position in FLexers.
        if (!FLexers[i]->Internal()) add(FLexers[i]->LexerName(), index);
    }
    UpdateMenuChecks();
}

void TSyntaxManager::UpdateMenuChecks() {
    if (!FLexersMenu) return;
    // With no current lexer IndexOf gives -1, which is the plain text item's tag, so that item
    // gets the check. Separators carry -2 and can never match.
    const int32_t current = IndexOf(FCurrentLexer);
    for (TMenuItem& item : FLexersMenu->Items)
        if (item.Handler == this) item.Checked = item.Tag == current;
}

// Tags outside the list, including a separator's -2, do nothing and raise no event. OnLexerChanged
// is raised here because SetCurrentLexer stays silent.
void TSyntaxManager::MenuClick(int32_t tag) {
    if (tag == -1)
        SetCurrentLexer(nullptr);
    else if (tag >= 0 && tag < LexerCount())
        SetCurrentLexer(FLexers[size_t(tag)].get());
    else
        return;
    if (OnLexerChanged) OnLexerChanged();
}

void TSyntaxManager::Changed() {
    RebuildLexersMenu();
    if (OnChange) OnChange();
}

// ---- library file ----

void TSyntaxManager::LoadFromText(std::string_view text) {
    ClearLexers();
    FSkipped.clear();
    try {
        ReadLexers(text, true);
    } catch (...) {
        // ClearLexers has set the flag, so it must be reset on failure as well as on success.
        FModified = false;
        throw;
    }
    FModified = false;
}

void TSyntaxManager::AppendFromText(std::string_view text) {
    const bool modified = FModified;
    // Taken before reading, when the count equals the index the first appended lexer will get.
    FGroupStarts.push_back(LexerCount());
    try {
        ReadLexers(text, false);
    } catch (...) {
        FModified = modified;
        throw;
    }
    FModified = modified;
}

// Works in two stages: first every lexer is created and its properties read, then sub-lexer names
// are resolved. A rule may name a lexer that stands later in the text, so resolving during reading
// would miss it.
void TSyntaxManager::ReadLexers(std::string_view text, bool applyRootProps) {
    std::vector<TLibSyntAnalyzer*> loaded;
    // Every lexer read ends its loading and resolves its names, also when a later
    // object stops the reading.
    auto finish = [&] {
        for (TLibSyntAnalyzer* lexer : loaded) {
            for (int32_t i = 0; i < lexer->SubAnalyzers().Count(); ++i) {
                TSubAnalyzerRule& rule = lexer->SubAnalyzers().Items(i);
                const std::string name = rule.LoadingSyntAnalyzerName();
                rule.SetSyntAnalyzer(name.empty() ? nullptr : FindLexerByName(name));
            }
        }
        // A separate loop, so that all rules of all lexers read are linked before the first Loaded
        // call.
        for (TLibSyntAnalyzer* lexer : loaded) lexer->Loaded();
        EndLoading();
        Changed();
    };
    BeginLoading();
    try {
        const TFormObject root = ParseTextForm(text);
        if (applyRootProps) ReadObjectProps(*this, root.Properties, &FSkipped);
        for (const TFormObject& child : root.Children) {
            if (!SameTextCI(child.ClassName, "TLibSyntAnalyzer"))
                throw ETextFormError(child.Line, 1, "Class " + child.ClassName + " not found");
            TLibSyntAnalyzer& lexer = AddLexer(child.Name);
            lexer.BeginLoading();
            // Recorded before its properties are read, so that finish also ends the loading of a
            // lexer whose reading throws.
            loaded.push_back(&lexer);
            ReadObjectProps(lexer, child.Properties, &FSkipped);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

std::string TSyntaxManager::SaveToText() {
    TFormObject root;
    root.Name = Name;
    root.ClassName = "TSyntaxManager";
    WriteObjectProps(*this, root.Properties);
    // Lexers are written in library order, which decides which one wins in FindLexerByFileName.
    // Group starts are not written, so a reloaded library forms a single group in the menu.
    for (const auto& lexer : FLexers) {
        TFormObject child;
        child.Name = lexer->Name;
        child.ClassName = "TLibSyntAnalyzer";
        WriteObjectProps(*lexer, child.Properties);
        root.Children.push_back(std::move(child));
    }
    return WriteTextForm(root);
}

void TSyntaxManager::LoadFromFile(const std::string& fileName) {
    LoadFromText(ReadWholeFile(fileName));
}

void TSyntaxManager::SaveToFile(const std::string& fileName) {
    TSyntMemoStrings file;
    file.SetText(SaveToText());
    file.SaveToFile(fileName);
    // Reached only when the save has returned, so an exception from it leaves Modified unchanged.
    FModified = false;
}

// The order matters: LoadFromText clears the library, so it must come first. The built-in lexers
// then precede the extra ones and win when both list the same extension and neither is internal.
void LoadStandardLexers(TSyntaxManager& library) {
    library.LoadFromText(BuiltinLexerLibrary());
    library.AppendFromText(ExtraLexerLibrary());
}

} // namespace kalvet
