// Settings of the main window: lexer library files, stores, placement and recent files.
#include "app/app_settings.h"

#include "platform/atomic_file.h"
#include "platform/settings_storage.h"
#include "settings/prop_builders.h"
#include "settings/props_manager.h"
#include "syntax/syntax_manager.h"
#include "text/line_store.h"

#include <cstdlib>
#include <sys/stat.h>

namespace kalvet {

namespace {
// True for regular files only, with symbolic links followed; an empty path, a missing file or a
// folder gives false.
bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
constexpr const char* kMruSection = "Software\\Tobel Morvane\\KalvetPro\\TfrmMain.MRU";
} // namespace

// Swaps the extension for .lxl, or adds it when there is none: /opt/kalvet.bin gives
// /opt/kalvet.lxl. A dot in a folder name, or one that begins the file name, starts no extension:
// /opt/v1.2/kalvet gives /opt/v1.2/kalvet.lxl.
std::string ExecutableLexerFile(const std::string& executablePath) {
    const size_t slash = executablePath.rfind('/');
    const size_t dot = executablePath.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? executablePath.substr(0, dot) : executablePath) + ".lxl";
}

// An empty result means no folder is known: LoadLexerLibrary() then skips the file and
// SaveLexerLibrary() throws.
std::string UserLexerFile() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is taken; a relative one would depend on the current folder, so it
    // falls back to HOME.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) return {};
        base = std::string(home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/Tobel Morvane/KalvetPro/kalvet.lxl";
}

// Starts from the standard lexers, then tries the file beside the executable and the user's file.
// The user's file comes last so that it wins over the other. A file that is absent is passed over
// without a message, one that fails to load is reported.
void LoadLexerLibrary(TSyntaxManager& library, const std::string& executableFile,
                      const std::string& userFile,
                      const std::function<void(const std::string&)>& onError) {
    LoadStandardLexers(library);
    std::string loaded; // the file the library now holds; empty: the standard lexers
    for (const std::string& file : {executableFile, userFile}) {
        if (!IsFile(file)) continue;
        try {
            library.LoadFromFile(file);
            loaded = file;
        } catch (const std::exception& e) {
            if (onError) onError(e.what());
            // A file that stopped half-way leaves a partial library: back to the last whole one.
            if (loaded.empty())
                LoadStandardLexers(library);
            else
                library.LoadFromFile(loaded);
        }
    }
    // Loading is no change by the user, so the library must not look as if it needed saving.
    library.SetModified(false);
}

// Throws EFileError when there is no path or the write fails.
void SaveLexerLibrary(TSyntaxManager& library, const std::string& userFile) {
    if (userFile.empty()) throw EFileError("No folder for the lexer library");
    TSyntMemoStrings text;
    text.SetText(library.SaveToText());
    if (const auto failed = WriteFileAtomically(userFile, text.SaveToBytes(), true))
        throw EFileError("Cannot write file \"" + userFile + "\". " + failed->Reason);
    // Reached only after a successful write, so a failed save leaves the library marked as it was.
    library.SetModified(false);
}

// ---- stored components ----

const TClassInfo& TToolBarState::StaticClassInfo() {
    using C = TToolBarState;
    // Built on the first call and shared from then on. The property names here form the second
    // half of the paths in ToolBarProperties(), so a rename has to be made in both places.
    static const TClassInfo info{"TToolBar",
                                 &TComponent::StaticClassInfo(),
                                 {
                                     Props<C>::Int(
                                         "Left", [](const C& o) { return o.Left; },
                                         [](C& o, int32_t v) { o.Left = v; }, std::nullopt),
                                     Props<C>::Int(
                                         "Top", [](const C& o) { return o.Top; },
                                         [](C& o, int32_t v) { o.Top = v; }, std::nullopt),
                                     Props<C>::Bool(
                                         "Visible", [](const C& o) { return o.Visible; },
                                         [](C& o, bool v) { o.Visible = v; }, true),
                                 }};
    return info;
}

const TClassInfo& TCheckBoxState::StaticClassInfo() {
    using C = TCheckBoxState;
    // "Checked" is likewise the second half of the paths in ProgramOptionProperties().
    static const TClassInfo info{"TCheckBox",
                                 &TComponent::StaticClassInfo(),
                                 {
                                     Props<C>::Bool(
                                         "Checked", [](const C& o) { return o.Checked; },
                                         [](C& o, bool v) { o.Checked = v; }, false),
                                 }};
    return info;
}

// The names given to the bars are the first half of the stored paths, as in "tbrEdit.Top";
// changing one would part it from its path in ToolBarProperties().
TToolBarDock::TToolBarDock() {
    Name = "ControlBar1";
    Standard.Name = "tbrStandard";
    Edit.Name = "tbrEdit";
    Webmaster.Name = "tbrWebmaster";
    Webmaster.Visible = false; // hidden until the user shows it
}

// Both options are on until stored settings say otherwise.
TProgramOptions::TProgramOptions() {
    Name = "pcConfiguration";
    HtmlUpperCase.Name = "cbHtmlUpperCase";
    MinimizeToTray.Name = "cbMinimizeToTray";
    HtmlUpperCase.Checked = true;
    MinimizeToTray.Checked = true;
}

std::vector<std::string> ToolBarProperties() {
    return {"tbrStandard.Visible",  "tbrStandard.Top",  "tbrStandard.Left",
            "tbrEdit.Visible",      "tbrEdit.Top",      "tbrEdit.Left",
            "tbrWebmaster.Visible", "tbrWebmaster.Top", "tbrWebmaster.Left"};
}

std::vector<std::string> ProgramOptionProperties() {
    return {"cbHtmlUpperCase.Checked", "cbMinimizeToTray.Checked"};
}

// Points a store at the current user's registry under kSettingsKey, the same key that holds the
// "Maximized" flag, and gives it the component and the property paths to work on.
void SetUpStore(TCustomPropsManager& store, TComponent& templ,
                std::vector<std::string> properties) {
    store.IniSection = kSettingsKey;
    store.UseRegistry = true;
    store.RootKey = TecRegKey::rkCurrentUser;
    store.SetTemplate(&templ);
    store.SetProperties(std::move(properties));
}

// ---- placement, recent files, maximised state ----

std::string PlacementFileName() {
    // Empty when there is no settings directory, so that no path at the file system's root is
    // formed.
    const std::string dir = SettingsDirectory();
    return dir.empty() ? std::string() : dir + "/kalvet.ini";
}

std::optional<TWindowPlacement> ReadPlacement(TRecentFiles& recent, std::string* error) {
    TIniFileStorage ini(PlacementFileName());
    if (error) *error = ini.LoadError();
    // The recent files are loaded before the position is looked at, so a missing or malformed
    // position does not lose them.
    recent.Load(ini, kMruSection);
    const auto text = ini.ReadString(kSettingsKey, "NormPos");
    if (!text) return std::nullopt;
    // "x,y,width,height"
    TWindowPlacement p;
    int32_t* fields[] = {&p.X, &p.Y, &p.Width, &p.Height};
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The first three fields end at a comma, the last at the end of the text: "10,20,800,600"
        // is cut at 2, 5 and 9. Too few commas reject the whole position.
        const size_t comma = i < 3 ? text->find(',', start) : text->size();
        if (comma == std::string::npos) return std::nullopt;
        const auto value = ParseInteger(std::string_view(*text).substr(start, comma - start));
        // The limit also guarantees that the value fits the int32_t it is cast to below.
        if (!value || *value < -100000 || *value > 100000) return std::nullopt;
        *fields[i] = int32_t(*value);
        start = comma + 1;
    }
    // X and Y may be negative, as on a screen left of or above the main one, but a window needs a
    // positive size.
    if (p.Width <= 0 || p.Height <= 0) return std::nullopt;
    return p;
}

// Without a placement the stored position is left alone and only the recent files are updated.
bool WritePlacement(const std::optional<TWindowPlacement>& placement, const TRecentFiles& recent,
                    std::string* error) {
    TIniFileStorage ini(PlacementFileName());
    if (placement)
        ini.WriteString(kSettingsKey, "NormPos",
                        std::to_string(placement->X) + "," + std::to_string(placement->Y) + "," +
                            std::to_string(placement->Width) + "," +
                            std::to_string(placement->Height));
    recent.Save(ini, kMruSection);
    // When nothing changed the file is not written, and that counts as success.
    return !ini.Modified() || ini.Save(error);
}

// Only a stored 1 means maximised; a value the storage cannot read as a number gives false instead
// of an exception.
bool ReadMaximized() {
    TRegistryStorage registry(TRegistryRoot::CurrentUser);
    try {
        return registry.ReadInteger(kSettingsKey, "Maximized") == 1;
    } catch (const ESettingsStorageError&) {
        return false;
    }
}

bool WriteMaximized(bool maximized, std::string* error) {
    TRegistryStorage registry(TRegistryRoot::CurrentUser);
    registry.OpenSection(kSettingsKey);
    registry.WriteInteger(kSettingsKey, "Maximized", maximized ? 1 : 0);
    // As in WritePlacement(), an unchanged store is a success without a write; error is passed on
    // only when a save is tried.
    return !registry.Modified() || registry.Save(error);
}

} // namespace kalvet
