// The property store: keeps a list of published properties of a template component in the
// registry-like key store or an INI file, and copies them from the template to registered
// components.
#pragma once

#include "platform/settings_storage.h"
#include "settings/component.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

enum class TecRegKey : uint8_t {
    rkCurrentUser,
    rkLocalMachine,
    rkCurrentConfig,
    rkClassesRoot,
    rkUsers,
    rkDynData
};
extern const TEnumInfo kRegKeyInfo;

// The stored text of a value: decimal numbers (system colours negative), member names, set
// members joined by "," (the empty set is the empty text), strings as they are, string lists
// with each line followed by CR LF. Throws EPropertyError for kinds without a text form.
[[nodiscard]] std::string ValueToText(const TPropInfo& p, const TPropValue& v);
// The inverse of ValueToText; set members may come with brackets and blanks. Throws
// EPropertyError for a text that does not convert.
[[nodiscard]] TPropValue TextToValue(const TPropInfo& p, std::string_view text);

class TCustomPropsManager : public TComponent {
public:
    explicit TCustomPropsManager(TComponent* owner = nullptr);
    ~TCustomPropsManager() override;

    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Reads every listed property of the template from the storage. No template: nothing.
    void LoadProps();
    // Writes every listed property of the template to the storage. No template: nothing.
    void SaveProps();
    // Registers a component (nullptr and repeats are ignored) and copies the listed
    // properties from the template into it.
    void AddComponent(TComponent* component);
    // Copies the listed properties from the template into every registered component.
    void ApplyTemplate();

    [[nodiscard]] const std::vector<TComponent*>& RegisteredComponents() const {
        return FComponents;
    }
    [[nodiscard]] TComponent* Template() const { return FTemplate; }
    void SetTemplate(TComponent* value);
    [[nodiscard]] const std::vector<std::string>& Properties() const { return FProperties; }
    void SetProperties(std::vector<std::string> lines);

    std::string IniSection;
    bool UseRegistry = true;
    std::string IniFileName; // empty: the executable's path with the extension ".ini"
    TecRegKey RootKey = TecRegKey::rkCurrentUser;

    // Storage problems (a file that could not be read or saved) reach the program here; the
    // store itself carries on with empty storage or leaves the old file.
    std::function<void(const std::string&)> OnStorageError;

    // IniSection, else the template's name, else its class name.
    [[nodiscard]] std::string StoreSection() const;
    // The INI file used when UseRegistry is off.
    [[nodiscard]] std::string EffectiveIniFileName() const;

    // Where one property path leads: the object and the property name in it (empty when
    // the path names the object itself).
    struct TResolved {
        TPersistent* Object = nullptr;
        std::string Name;
    };
    // Follows the path's segments from root; the first segment may also name a component
    // owned by ownerRoot.
    [[nodiscard]] static std::optional<TResolved>
    ResolvePath(TPersistent& root, TComponent* ownerRoot, std::string_view path);
    // One segment: "Items[ 2 ]", an object-valued property, "Owner", a component owned by
    // ownerRoot, or a component owned by the current one. nullptr when none fits.
    [[nodiscard]] static TPersistent* ResolveSegment(TPersistent& current, std::string_view segment,
                                                     TComponent* ownerRoot);
    // Copies the property of one path from templ to target when both have it with the very
    // same type; objects are copied as a whole. False when nothing was copied; setter
    // errors propagate.
    static bool CopyProperty(TPersistent& templ, TPersistent& target, std::string_view line);

protected:
    void Notification(TComponent* component) override;

private:
    std::unique_ptr<TSettingsStorage> OpenStorage() const;
    // LoadProps and SaveProps: every leaf of the listed paths read from or written to storage.
    void TransferProps(bool saving);
    void ReportError(const std::string& message) const;
    void CopyAll(TComponent& target);

    std::vector<TComponent*> FComponents; // not owned, in registration order, no repeats
    TComponent* FTemplate = nullptr;      // not owned; linked by free notification
    std::vector<std::string> FProperties; // one property path a line
};

// The store as the windows declare it, with its properties published.
class TPropsManager final : public TCustomPropsManager {
public:
    using TCustomPropsManager::TCustomPropsManager;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

} // namespace kalvet
