// Key-down dispatch: incremental search, input clients, then the command lookup with the
// pending first key of a two-key combination.
#include "text/key_dispatch.h"

#include "text/commands.h"

#include <algorithm>

namespace kalvet {

TKeyDispatcher::~TKeyDispatcher() {
    if (keyMapping_) keyMapping_->RemoveUser(*this);
}

void TKeyDispatcher::SetKeyMapping(TSyntKeyMapping* mapping) {
    if (mapping == keyMapping_) return;
    if (keyMapping_) keyMapping_->RemoveUser(*this);
    keyMapping_ = mapping;
    if (keyMapping_) keyMapping_->AddUser(*this);
}

void TKeyDispatcher::KeyMappingDestroyed(const TSyntKeyMapping& mapping) {
    if (&mapping == keyMapping_) keyMapping_ = nullptr;
}

void TKeyDispatcher::AddInputClient(IKeyInputClient& client) {
    if (std::find(inputClients_.begin(), inputClients_.end(), &client) == inputClients_.end())
        inputClients_.push_back(&client);
}

void TKeyDispatcher::RemoveInputClient(IKeyInputClient& client) {
    std::erase(inputClients_, &client);
}

TKeyDownResult TKeyDispatcher::KeyDown(uint16_t VirtualKey, bool Shift, bool Ctrl, bool Alt) {
    TKeyDownResult result;
    if (incSearchActive_ && incSearchActive_()) {
        result.TakenByIncSearch = true;
        return result;
    }
    if (VirtualKey == 0 || VirtualKey == vkShift || VirtualKey == vkControl || VirtualKey == vkMenu)
        return result;

    const uint16_t key = uint16_t((VirtualKey & 0xFF) | (Shift ? kKeyShift : 0) |
                                  (Ctrl ? kKeyCtrl : 0) | (Alt ? kKeyAlt : 0));
    const uint32_t keys = pendingKey_ != 0 ? TwoKeys(uint16_t(pendingKey_), key) : key;
    pendingKey_ = 0;

    // With a pending first key the clients see that first key again, so the second key of a
    // combination always completes the combination.
    for (IKeyInputClient* client : inputClients_) {
        if (client->TakeKey(uint16_t(keys & 0xFFFF))) {
            result.TakenByInputClient = true;
            result.SuppressCharacter = true;
            return result;
        }
    }

    const int32_t command =
        keyMapping_ ? keyMapping_->KeyToCommand(keys) : DefaultCommands().KeyToCommand(keys);
    if (command == -1) {
        pendingKey_ = keys;
        result.Pending = true;
        result.SuppressCharacter = true;
    } else if (command > 0) {
        result.Command = command;
        result.SuppressCharacter = true;
    }
    return result;
}

} // namespace kalvet
