// Settings storage: named string and 32-bit integer values grouped in sections (INI files)
// or key paths (the registry-like key store), kept in memory and written back atomically.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvet {

// A value of the wrong type, or a name or value the storage cannot hold.
class ESettingsStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the property store and the window-state code read and write. Section and value names
// are compared without regard to case. Reads and writes never touch the disk; Save does.
class TSettingsStorage {
public:
    virtual ~TSettingsStorage() = default;

    // Opens a section (INI) or a key path (registry), creating a missing registry key.
    virtual void OpenSection(std::string_view section) = 0;
    // The text of a value; nullopt when the section or the value is missing.
    // The registry store throws ESettingsStorageError for a value that is not a string.
    [[nodiscard]] virtual std::optional<std::string> ReadString(std::string_view section,
                                                                std::string_view name) const = 0;
    // Throws ESettingsStorageError when the name or the value cannot be stored.
    virtual void WriteString(std::string_view section, std::string_view name,
                             std::string_view value) = 0;
    // nullopt when missing (INI: also when the text is not a number); the registry store
    // throws ESettingsStorageError for a value that is not an integer.
    [[nodiscard]] virtual std::optional<int32_t> ReadInteger(std::string_view section,
                                                             std::string_view name) const = 0;
    virtual void WriteInteger(std::string_view section, std::string_view name, int32_t value) = 0;
    // Value names of a section in stored order (empty when the section is missing).
    [[nodiscard]] virtual std::vector<std::string> ReadSection(std::string_view section) const = 0;

    // Why the backing file could not be loaded (the storage then starts empty); empty if it could.
    [[nodiscard]] virtual const std::string& LoadError() const = 0;
    // Something was changed since loading or the last Save.
    [[nodiscard]] virtual bool Modified() const = 0;
    // Writes the contents back. On failure returns false with a message in *error and leaves
    // the previous file as it was.
    virtual bool Save(std::string* error) = 0;
};

// A storage backed by one file, loaded when constructed. A missing file is empty; an
// unreadable or malformed one is empty too and LoadError() says why. Saving over a malformed
// file keeps a copy of it as FileName() + ".bad".
class TFileSettingsStorage : public TSettingsStorage {
public:
    TFileSettingsStorage(const TFileSettingsStorage&) = delete;
    TFileSettingsStorage& operator=(const TFileSettingsStorage&) = delete;

    [[nodiscard]] const std::string& FileName() const { return FFileName; }
    [[nodiscard]] const std::string& LoadError() const override { return FLoadError; }
    [[nodiscard]] bool Modified() const override { return FModified; }
    bool Save(std::string* error) override;

    // Replaces the contents by the parsed text; on a malformed text the contents are empty,
    // false is returned and *error says where.
    virtual bool LoadFromText(std::string_view text, std::string* error) = 0;
    // The file contents as Save writes them.
    [[nodiscard]] virtual std::string SaveToText() const = 0;

protected:
    explicit TFileSettingsStorage(std::string fileName) : FFileName(std::move(fileName)) {}
    // Loads FFileName; derived constructors call it (LoadFromText is theirs).
    void LoadFile();
    bool FModified = false;

private:
    std::string FFileName;
    std::string FLoadError;
    bool FMalformed = false;
};

// An INI file by the Windows profile-file conventions: "[Section]" lines, "key=value" lines,
// names compared without regard to case (first occurrence wins), blanks around names ignored,
// values verbatim to the end of the line (no quoting), ';' lines are comments. Lines that are
// not understood are kept as they are, and writing changes only the lines it has to.
// A file holding NUL bytes is not a text file and counts as malformed.
class TIniFileStorage final : public TFileSettingsStorage {
public:
    // Without a file: for LoadFromText and SaveToText.
    TIniFileStorage() : TFileSettingsStorage({}) {}
    explicit TIniFileStorage(std::string fileName);

    void OpenSection(std::string_view) override {}
    [[nodiscard]] std::optional<std::string> ReadString(std::string_view section,
                                                        std::string_view name) const override;
    void WriteString(std::string_view section, std::string_view name,
                     std::string_view value) override;
    [[nodiscard]] std::optional<int32_t> ReadInteger(std::string_view section,
                                                     std::string_view name) const override;
    void WriteInteger(std::string_view section, std::string_view name, int32_t value) override;
    [[nodiscard]] std::vector<std::string> ReadSection(std::string_view section) const override;

    bool LoadFromText(std::string_view text, std::string* error) override;
    [[nodiscard]] std::string SaveToText() const override;

private:
    struct TLine {
        std::string Raw;      // the line as read or written, without its line break
        bool IsEntry = false; // a key=value line
        std::string Key;      // entries: the key, blanks trimmed
        std::string Value;    // entries: the text after the first '='
    };
    struct TSection {
        std::string Name; // empty for the lines before the first section header
        bool HasHeader = false;
        std::string HeaderRaw; // the "[Name]" line as read or written
        std::vector<TLine> Lines;
    };
    [[nodiscard]] const TSection* FindSection(std::string_view name) const;
    [[nodiscard]] const TLine* FindEntry(std::string_view section, std::string_view name) const;
    [[nodiscard]] TSection* FindSection(std::string_view name) {
        return const_cast<TSection*>(std::as_const(*this).FindSection(name));
    }

    std::vector<TSection> FSections = std::vector<TSection>(1); // [0]: lines before any header
    bool FLfOnly = false; // the file used LF line breaks: keep them
};

// Roots of the registry-like key store.
enum class TRegistryRoot : uint8_t {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    CurrentConfig,
    DynData
};
// "HKEY_CURRENT_USER" and so on.
[[nodiscard]] std::string_view RegistryRootName(TRegistryRoot root);

// The folder of the program's own settings: $XDG_CONFIG_HOME (when set to an absolute path,
// else ~/.config) + "/Tobel Morvane/KalvetPro". Empty when no home folder is known.
[[nodiscard]] std::string SettingsDirectory();
// The file that holds one registry root: SettingsDirectory() + "/" + RegistryRootName(root)
// + ".registry".
[[nodiscard]] std::string RegistryFileName(TRegistryRoot root);

// A registry-like key store in one file: keys by path ("Software\Tobel Morvane\KalvetPro",
// components separated by '\', compared without regard to case), each with named values
// that are strings (REG_SZ) or 32-bit integers (REG_DWORD).
//
// File format (every line ends in LF; a CR before it is ignored when reading):
//   KalvetPro registry 1            first line, identifies the format
//   ; comment                       ignored, as are blank lines
//   [Software\Tobel Morvane\KalvetPro]   a key; "[]" is the root itself
//   Name=sz:text                    a string value
//   Count=dword:4294967295          an integer value, as unsigned decimal
// Escapes make every value round-trip: in names, key components and string data, '%' and
// every byte outside 0x20..0x7E is written as %XX (two hex digits); names and key
// components also escape '=', '[', ']', ';' and '\'; a space at the end of string data is
// written as %20 so that editors that trim lines do not change it. Anything else, a value
// before the first key or a bad escape makes the whole file malformed.
class TRegistryStorage final : public TFileSettingsStorage {
public:
    // Without a file: for LoadFromText and SaveToText.
    TRegistryStorage() : TFileSettingsStorage({}) {}
    explicit TRegistryStorage(std::string fileName);
    explicit TRegistryStorage(TRegistryRoot root) : TRegistryStorage(RegistryFileName(root)) {}

    void OpenSection(std::string_view keyPath) override;
    [[nodiscard]] bool KeyExists(std::string_view keyPath) const;
    [[nodiscard]] std::optional<std::string> ReadString(std::string_view keyPath,
                                                        std::string_view name) const override;
    void WriteString(std::string_view keyPath, std::string_view name,
                     std::string_view value) override;
    [[nodiscard]] std::optional<int32_t> ReadInteger(std::string_view keyPath,
                                                     std::string_view name) const override;
    void WriteInteger(std::string_view keyPath, std::string_view name, int32_t value) override;
    [[nodiscard]] std::vector<std::string> ReadSection(std::string_view keyPath) const override;

    bool LoadFromText(std::string_view text, std::string* error) override;
    [[nodiscard]] std::string SaveToText() const override;

private:
    enum class TType : uint8_t { String, DWord };
    struct TValue {
        std::string Name;
        TType Type = TType::String;
        std::string Text;  // String
        uint32_t Data = 0; // DWord
    };
    struct TKey {
        std::string Path; // normalised: components joined by '\', no empty ones
        std::vector<TValue> Values;
        std::map<std::string, size_t> Index; // upper-cased name -> position in Values
    };
    [[nodiscard]] const TValue* FindValue(std::string_view keyPath, std::string_view name) const;
    TKey& OpenKey(std::string_view keyPath);
    void SetValue(std::string_view keyPath, TValue value);

    std::vector<TKey> FKeys;                 // in creation order
    std::map<std::string, size_t> FKeyIndex; // upper-cased path -> position in FKeys
};

// Text helpers of the stored forms: blanks (space, tab) trimmed at both ends; a decimal
// integer with an optional sign, or hexadecimal after "$" or "0x", blanks around allowed
// (nothing when it does not convert or overflows).
[[nodiscard]] std::string_view TrimBlanks(std::string_view s);
[[nodiscard]] std::optional<int64_t> ParseInteger(std::string_view s);

} // namespace kalvet
