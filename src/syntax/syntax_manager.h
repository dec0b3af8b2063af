// The lexer library: lexers in library order, the current lexer, lookup by file name,
// the lexers menu as a headless model, and the library file in the text form.
#pragma once

#include "syntax/lexer_model.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kalvet {

class TSyntaxManager;

// A menu item as the main window shows it; Handler marks the items a component added.
struct TMenuItem {
    std::string Caption; // "-" for a separator
    int32_t Tag = 0;
    bool Checked = false;
    const void* Handler = nullptr;
};

// A headless menu that the main window turns into its "Kolorowanie" menu.
class TMenuModel {
public:
    TMenuModel() = default;
    TMenuModel(const TMenuModel&) = delete;
    TMenuModel& operator=(const TMenuModel&) = delete;
    ~TMenuModel();
    std::vector<TMenuItem> Items;

private:
    friend class TSyntaxManager;
    TSyntaxManager* FWatcher = nullptr; // told when the menu is destroyed
};

class TLibSyntAnalyzer : public TSyntAnalyzer {
public:
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // The library the lexer belongs to; nullptr when it has none.
    [[nodiscard]] TSyntaxManager* Parent() const { return FParent; }

    // Loads one lexer object in the text form. An error is not thrown: it is shown through
    // the library's OnLoadError ("Lexer loading error") and the lexer keeps what was read
    // before it.
    void LoadFromText(std::string_view text);
    // Reads the lexers of a library text after the present ones, as a group of their own
    // (the menu puts a separator before it); the root's properties are not applied and
    // Modified stays as it was. Sub-lexer names resolve in the whole library.
    void AppendFromText(std::string_view text);
    [[nodiscard]] std::string SaveToText();

private:
    friend class TSyntaxManager;
    TSyntaxManager* FParent = nullptr;
};

class TSyntaxManager : public TLoadableComponent {
public:
    TSyntaxManager();
    ~TSyntaxManager() override;
    TSyntaxManager(const TSyntaxManager&) = delete;
    TSyntaxManager& operator=(const TSyntaxManager&) = delete;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    [[nodiscard]] int32_t LexerCount() const { return static_cast<int32_t>(FLexers.size()); }
    [[nodiscard]] TLibSyntAnalyzer& Lexers(int32_t index) const {
        return *FLexers.at(size_t(index));
    }
    [[nodiscard]] int32_t IndexOf(const TSyntAnalyzer* lexer) const;
    // Creates a lexer at the end of the library; an empty or taken name is replaced by
    // "LibSyntAnalyzer" and the first free number.
    TLibSyntAnalyzer& AddLexer(const std::string& name = {});
    // Moves a lexer to another library (appended there) or, with nullptr, frees it.
    void SetLexerParent(TLibSyntAnalyzer& lexer, TSyntaxManager* parent);
    void DeleteLexer(int32_t index);
    void ClearLexers();
    [[nodiscard]] TLibSyntAnalyzer* FindLexerByName(std::string_view componentName) const;

    // The first lexer, not internal, that lists the file's extension; when none does, the
    // first that lists the file's whole name (as "Dockerfile" or ".bashrc"); nullptr for none.
    // Both compare without regard to case.
    [[nodiscard]] TLibSyntAnalyzer* FindLexerByFileName(std::string_view fileName) const;
    [[nodiscard]] TLibSyntAnalyzer* CurrentLexer() const { return FCurrentLexer; }
    // Accepts nullptr or a lexer of this library; updates the menu checks, no event.
    void SetCurrentLexer(TSyntAnalyzer* lexer);
    [[nodiscard]] bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    // Shows a message box (caption, text) for a lexer of this library that failed to load
    // from its text form; set by the main window.
    std::function<void(const std::string& caption, const std::string& text)> OnLoadError;

    // Library file in the text form. Loading replaces every lexer; an error that stops
    // it leaves the lexers read before it and is thrown on.
    void LoadFromText(std::string_view text);
    // Reads the lexers of a library text after the present ones, as a group of their own
    // (the menu puts a separator before it); the root's properties are not applied and
    // Modified stays as it was. Sub-lexer names resolve in the whole library.
    void AppendFromText(std::string_view text);
    [[nodiscard]] std::string SaveToText();
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);
    // Properties skipped while loading the last file ("Line n: Prop: reason").
    [[nodiscard]] const std::vector<std::string>& SkippedProperties() const { return FSkipped; }

    // The lexers menu.
    [[nodiscard]] TMenuModel* LexersMenu() const { return FLexersMenu; }
    void SetLexersMenu(TMenuModel* menu);
    [[nodiscard]] const std::string& MenuPlainText() const { return FMenuPlainText; }
    void SetMenuPlainText(const std::string& text);
    void RebuildLexersMenu();
    void UpdateMenuChecks();
    // A click on a menu item with this tag.
    void MenuClick(int32_t tag);

    std::function<void()> OnLexerChanged;
    std::function<void()> OnChange;

private:
    friend class TMenuModel;
    void Changed();
    void ReadLexers(std::string_view text, bool applyRootProps);
    [[nodiscard]] std::string FreeLexerName() const;
    std::vector<std::unique_ptr<TLibSyntAnalyzer>> FLexers;
    std::vector<int32_t> FGroupStarts; // indexes of the first lexers of appended groups
    TLibSyntAnalyzer* FCurrentLexer = nullptr;
    bool FModified = false;
    bool FDestroying = false;
    TMenuModel* FLexersMenu = nullptr;
    std::string FMenuPlainText = "Plain Text";
    std::vector<std::string> FSkipped;
};

// One lexer in the text form ("object Name: ClassName" ... "end"). Loading throws
// ETextFormError for text that cannot be read or is not a lexer object; bad properties
// are skipped (listed in skipped when given). Sub-lexer references resolve in the lexer's
// library, when it has one.
void LoadLexerFromText(TSyntAnalyzer& lexer, std::string_view text,
                       std::vector<std::string>* skipped = nullptr);
[[nodiscard]] std::string SaveLexerToText(TSyntAnalyzer& lexer);

// The built-in lexer library in the text form, as compiled into the program.
[[nodiscard]] std::string_view BuiltinLexerLibrary();
// The extra lexers (more languages), in the text form, as compiled into the program.
[[nodiscard]] std::string_view ExtraLexerLibrary();
// Loads the built-in library and appends the extra one: what the program starts with.
void LoadStandardLexers(TSyntaxManager& library);

} // namespace kalvet
