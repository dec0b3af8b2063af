// The editor command table: numbered commands with captions, descriptions and up to two key
// combinations each, the key-matching rule, and the program's default table.
#pragma once

#include "text/keys.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kalvet {

// One entry of a command table. Key1 and Key2 are alternative key combinations, 0 when unset.
struct TecCommand {
    int32_t Command = 0;
    uint32_t Key1 = 0;
    uint32_t Key2 = 0;
    std::string Caption;
    std::string Description;
};

// Answer of matching a key combination Keys against the keys of one command:
// Command when Key1 or Key2 is Keys, -1 when Keys is a single key that starts a two-key
// combination of that command, 0 otherwise. An unset key (0) matches nothing.
[[nodiscard]] int32_t MatchKeys(int32_t Command, uint32_t Key1, uint32_t Key2, uint32_t Keys);

// A command table: entries in registration order.
class TecCommands {
public:
    TecCommands() = default;
    TecCommands(const TecCommands&) = delete;
    TecCommands& operator=(const TecCommands&) = delete;

    void AddCommand(int32_t Command, std::string Caption, std::string Description,
                    uint32_t Key1 = 0, uint32_t Key2 = 0);

    [[nodiscard]] int32_t Count() const { return int32_t(entries_.size()); }
    // Throws std::out_of_range outside [0, Count).
    [[nodiscard]] const TecCommand& Items(int32_t index) const;
    // The first entry with that number, or nullptr.
    [[nodiscard]] const TecCommand* FindCommand(int32_t Command) const;
    // The first non-zero MatchKeys answer over the entries in order, or 0.
    [[nodiscard]] int32_t KeyToCommand(uint32_t Keys) const;

private:
    std::vector<TecCommand> entries_;
};

// The program's command table (138 entries), built on first use and never changed afterwards.
[[nodiscard]] const TecCommands& DefaultCommands();

} // namespace kalvet
