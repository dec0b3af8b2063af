// Key-down dispatch of an editor: turns key-downs into commands through the editor's key
// mapping or the default command table, keeping the first key of a two-key combination.
#pragma once

#include "text/key_mapping.h"
#include "text/keys.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kalvet {

// Something attached to an editor that is offered every key before the command lookup.
class IKeyInputClient {
public:
    // Key is a 16-bit key (virtual-key code plus modifier bits); true takes it.
    virtual bool TakeKey(uint16_t Key) = 0;

protected:
    ~IKeyInputClient() = default;
};

// What the editor does with one key-down.
struct TKeyDownResult {
    int32_t Command = 0;            // command to execute with no data, 0 for none
    bool Pending = false;           // the key starts a two-key combination and is kept
    bool SuppressCharacter = false; // the character this key would type must not be typed
    bool TakenByInputClient = false;
    bool TakenByIncSearch = false; // incremental search is active: hand it the key instead

    friend bool operator==(const TKeyDownResult&, const TKeyDownResult&) = default;
};

// The window's menu and action shortcuts see every key before the editor except Delete, so
// Delete always reaches the editor's own command table.
[[nodiscard]] constexpr bool OfferedToWindowShortcuts(uint16_t VirtualKey) {
    return VirtualKey != vkDelete;
}

class TKeyDispatcher final : private IKeyMappingUser {
public:
    TKeyDispatcher() = default;
    ~TKeyDispatcher();
    TKeyDispatcher(const TKeyDispatcher&) = delete;
    TKeyDispatcher& operator=(const TKeyDispatcher&) = delete;

    // Keys are looked up through mapping, or in the default command table when it is null.
    // The reference is dropped when the mapping is destroyed.
    void SetKeyMapping(TSyntKeyMapping* mapping);
    [[nodiscard]] TSyntKeyMapping* KeyMapping() const { return keyMapping_; }

    // Clients are offered keys in the order they were added; each is added once.
    void AddInputClient(IKeyInputClient& client);
    void RemoveInputClient(IKeyInputClient& client);

    // Asked first on every key-down: while it answers true, keys go to incremental search.
    void SetIncSearchActive(std::function<bool()> active) { incSearchActive_ = std::move(active); }

    // One key-down with the modifiers held at the time.
    TKeyDownResult KeyDown(uint16_t VirtualKey, bool Shift, bool Ctrl, bool Alt);

    // The first key of a two-key combination waiting for its second key, 0 when none. Any
    // next key clears it.
    [[nodiscard]] uint32_t PendingKey() const { return pendingKey_; }

private:
    void KeyMappingDestroyed(const TSyntKeyMapping& mapping) override;

    TSyntKeyMapping* keyMapping_ = nullptr;
    std::vector<IKeyInputClient*> inputClients_;
    std::function<bool()> incSearchActive_;
    uint32_t pendingKey_ = 0;
};

} // namespace kalvet
