// The program's place in the desktop, written as the freedesktop.org (XDG) files that every
// Linux desktop reads: the default handler of text/plain in the user's mimeapps.list, a desktop
// entry that file managers list under "Open with", and an autostart entry that starts the
// program hidden at login. Every file is written atomically; every write is read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalvet {

// The user's XDG folders.
struct TXdgHome {
    std::string ConfigHome; // $XDG_CONFIG_HOME, else ~/.config
    std::string DataHome;   // $XDG_DATA_HOME, else ~/.local/share
};
// From the environment; empty members when neither the variable nor HOME is an absolute path.
[[nodiscard]] TXdgHome CurrentXdgHome();

// One argument of a desktop entry's Exec key: quoted when it needs to be, with the escapes of
// the Exec rules and then of string values ("%" doubled, backslashes doubled twice).
[[nodiscard]] std::string DesktopExecArgument(const std::string& argument);
// A string value of a desktop entry (Path=, Name=): backslash, line breaks and tabs escaped.
[[nodiscard]] std::string DesktopStringValue(const std::string& value);

// mimeapps.list: the value of mime in the group [Default Applications], or nothing.
[[nodiscard]] std::optional<std::string> MimeDefault(std::string_view listText,
                                                     std::string_view mime);
// The text with mime's default set to value (nothing: the line removed). Every other line stays
// as it was, byte for byte; a missing group is added at the end.
[[nodiscard]] std::string SetMimeDefault(std::string_view listText, std::string_view mime,
                                         const std::optional<std::string>& value);

class TDesktopIntegration {
public:
    // executable: the program's full path, the target of every entry.
    TDesktopIntegration(TXdgHome home, std::string executable);

    // The "Open with" entry (the system's Send To shortcut).
    [[nodiscard]] std::string OpenWithEntryFile() const;
    [[nodiscard]] bool OpenWithEntryExists() const;
    // Throws std::runtime_error when the entry was not written as it should be.
    void CreateOpenWithEntry() const;

    // The text/plain handler. The entry that carries the default is a file of its own, so that
    // removing the "Open with" entry leaves the default working and the other way round.
    [[nodiscard]] std::string HandlerEntryFile() const;
    [[nodiscard]] std::string MimeAppsFile() const;
    // The previous default is remembered first (unless it is already this program).
    void SetAsTextHandler() const;
    // The remembered default comes back (no default line when there was none); without a
    // remembered one this program is taken out of the default.
    void RestoreTextHandler() const;
    [[nodiscard]] bool IsTextHandler() const;

    // The autostart entry, which starts the program with "-h".
    [[nodiscard]] std::string AutostartEntryFile() const;
    [[nodiscard]] bool AutostartEntryExists() const;
    void CreateAutostartEntry() const;

    // The file named must not exist afterwards; false when it still does.
    static bool RemoveEntry(const std::string& file);

    // The desktop entry texts, as written.
    [[nodiscard]] std::string OpenWithEntryText() const;
    [[nodiscard]] std::string HandlerEntryText() const;
    [[nodiscard]] std::string AutostartEntryText() const;

private:
    [[nodiscard]] std::string PreviousHandlerFile() const;
    void WriteMimeDefault(const std::optional<std::string>& value) const;

    TXdgHome FHome;
    std::string FExecutable;
};

// Desktop file ids of the program's entries.
inline constexpr const char* kOpenWithEntryId = "kalvet-pro-open-with.desktop";
inline constexpr const char* kHandlerEntryId = "kalvet-pro-text-handler.desktop";
inline constexpr const char* kAutostartEntryId = "kalvet-pro.desktop";

} // namespace kalvet
