// What the main window keeps between runs: the lexer library files, the components whose
// published properties the property stores keep (tool bars, program options), the
// editor-settings list, the maximised state, the window position and the recent files.
#pragma once

#include "app/recent_files.h"
#include "settings/component.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kalvet {

class TSyntaxManager;
class TCustomPropsManager;

// The key of every stored value, in the registry store and as the INI section.
inline constexpr const char* kSettingsKey = "Software\\Tobel Morvane\\KalvetPro";

// The lexer library beside the executable: its path with the extension replaced by ".lxl".
[[nodiscard]] std::string ExecutableLexerFile(const std::string& executablePath);
// The user's own library: $XDG_DATA_HOME (absolute, else ~/.local/share) +
// "/Tobel Morvane/KalvetPro/kalvet.lxl"; empty when no home folder is known.
[[nodiscard]] std::string UserLexerFile();
// Fills the library: the built-in lexers, replaced by the file beside the executable when
// it exists, replaced in turn by the user's file when that exists. A file that cannot be
// read is reported through onError and the next source is tried.
void LoadLexerLibrary(TSyntaxManager& library, const std::string& executableFile,
                      const std::string& userFile,
                      const std::function<void(const std::string&)>& onError);
// Writes the library to the user's file, creating its folder, replacing the old file only
// once the new one is complete; clears the library's modified flag. Throws on failure.
void SaveLexerLibrary(TSyntaxManager& library, const std::string& userFile);

// A tool bar as the tool-bar store sees it.
class TToolBarState final : public TComponent {
public:
    using TComponent::TComponent;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    bool Visible = true;
    int32_t Top = 0;
    int32_t Left = 0;
};

// A check box as the options store sees it.
class TCheckBoxState final : public TComponent {
public:
    using TComponent::TComponent;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    bool Checked = false;
};

// The tool-bar dock "ControlBar1" with "tbrStandard", "tbrEdit" and "tbrWebmaster".
class TToolBarDock final : public TComponent {
public:
    TToolBarDock();
    TToolBarState Standard{this};
    TToolBarState Edit{this};
    TToolBarState Webmaster{this};
};

// The settings dialog's page control "pcConfiguration" with its two options.
class TProgramOptions final : public TComponent {
public:
    TProgramOptions();
    TCheckBoxState HtmlUpperCase{this};
    TCheckBoxState MinimizeToTray{this};
};

// The property lists of the tool-bar store and the program-options store (the editor's is
// EditorSettingsProperties of the editor model).
[[nodiscard]] std::vector<std::string> ToolBarProperties();
[[nodiscard]] std::vector<std::string> ProgramOptionProperties();
// Points a store at its template, key and list.
void SetUpStore(TCustomPropsManager& store, TComponent& templ, std::vector<std::string> properties);

// The window's position (x, y, width, height) and the recent files, in the INI file
// SettingsDirectory() + "/kalvet.ini"; "Maximized" in the registry store.
struct TWindowPlacement {
    int32_t X = 0, Y = 0, Width = 600, Height = 519;
};
[[nodiscard]] std::string PlacementFileName();
[[nodiscard]] std::optional<TWindowPlacement> ReadPlacement(TRecentFiles& recent,
                                                            std::string* error);
// Writes the position and the recent files; false with *error when the file stays as it was.
bool WritePlacement(const std::optional<TWindowPlacement>& placement, const TRecentFiles& recent,
                    std::string* error);
[[nodiscard]] bool ReadMaximized();
bool WriteMaximized(bool maximized, std::string* error);

} // namespace kalvet
