// Per-editor key overrides: a key mapping looks key combinations up in its own overrides first
// and in the default command table after them, and reads and writes its overrides as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

// One override: the command that Key1 or Key2 (0 when unset) triggers.
struct TecOverKey {
    int32_t Command = 0;
    uint32_t Key1 = 0;
    uint32_t Key2 = 0;

    friend bool operator==(const TecOverKey&, const TecOverKey&) = default;
};

class TSyntKeyMapping;

// Something that refers to a key mapping and must drop the reference when the mapping goes.
class IKeyMappingUser {
public:
    virtual void KeyMappingDestroyed(const TSyntKeyMapping& mapping) = 0;

protected:
    ~IKeyMappingUser() = default;
};

class TSyntKeyMapping {
public:
    TSyntKeyMapping() = default;
    ~TSyntKeyMapping();
    TSyntKeyMapping(const TSyntKeyMapping&) = delete;
    TSyntKeyMapping& operator=(const TSyntKeyMapping&) = delete;

    void ClearOverrides() { overrides_.clear(); }
    void AddOverride(int32_t Command, uint32_t Key1, uint32_t Key2);
    [[nodiscard]] int32_t OverrideCount() const { return int32_t(overrides_.size()); }
    // Throws std::out_of_range outside [0, OverrideCount).
    [[nodiscard]] const TecOverKey& Overrides(int32_t index) const;
    // The first override of that command, or nullptr.
    [[nodiscard]] const TecOverKey* FindOverride(int32_t Command) const;
    // Copies the overrides and UseFirstControlKeys of source.
    void Assign(const TSyntKeyMapping& source);

    // With it, a two-key combination that is not found is looked up again with the first key's
    // modifiers added to the second key (or taken away from it when it has modifiers), so
    // Ctrl+K, Ctrl+N finds a command bound to Ctrl+K, N and the other way round.
    [[nodiscard]] bool UseFirstControlKeys() const { return useFirstControlKeys_; }
    void SetUseFirstControlKeys(bool value) { useFirstControlKeys_ = value; }

    // The overrides as "(Command;Key1;Key2)" groups, command decimal, keys upper-case hex.
    [[nodiscard]] std::string AsString() const;
    // Replaces the overrides with the groups of text; a group that does not convert is skipped.
    void SetAsString(std::string_view text);

    // The stored form: three integers per override (Command, Key1, Key2), written only when
    // there are overrides. Reading drops an incomplete last triple.
    [[nodiscard]] std::vector<int32_t> KeyInfo() const;
    void SetKeyInfo(std::span<const int32_t> values);

    // Overrides first, then the default command table: a command, -1 for the first key of a
    // two-key combination, or 0.
    [[nodiscard]] int32_t KeyToCommand(uint32_t Keys) const;

    // Users are told when this mapping is destroyed; a user removes itself when it goes first.
    void AddUser(IKeyMappingUser& user);
    void RemoveUser(IKeyMappingUser& user);

private:
    [[nodiscard]] int32_t Lookup(uint32_t Keys) const;

    std::vector<TecOverKey> overrides_;
    bool useFirstControlKeys_ = false;
    std::vector<IKeyMappingUser*> users_;
};

} // namespace kalvet
