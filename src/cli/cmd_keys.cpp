// kalvet-tool keys: the default command table; kalvet-tool key: the command that one key or a
// two-key combination gives in that table.
#include "cli/subcommand.h"
#include "text/commands.h"
#include "text/keys.h"

#include <cstdio>
#include <iostream>
#include <string_view>

namespace kalvet::cli {
namespace {

std::string Hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

int RunKeys(const std::vector<std::string>& args) {
    if (!args.empty()) return Fail("usage: kalvet-tool keys", 2);
    const TecCommands& commands = DefaultCommands();
    for (int32_t i = 0; i < commands.Count(); ++i) {
        const TecCommand& c = commands.Items(i);
        std::cout << c.Command << '\t' << c.Caption << '\t' << Hex8(c.Key1) << '\t' << Hex8(c.Key2)
                  << '\t' << c.Description << '\n';
    }
    return 0;
}

// The keys come as one argument per key or together in one argument ("Ctrl+O K").
int RunKey(const std::vector<std::string>& args) {
    constexpr const char* kUsage = "usage: kalvet-tool key KEY [KEY2]";
    std::string unknown;
    const auto parsed =
        TextToKeys(std::vector<std::string_view>(args.begin(), args.end()), unknown);
    if (!parsed) return Fail("unknown key \"" + unknown + "\"", 2);
    const std::vector<uint16_t>& keys = *parsed;
    if (keys.empty() || keys.size() > 2) return Fail(kUsage, 2);
    std::cout << DefaultCommands().KeyToCommand(TwoKeys(keys[0], keys.size() == 2 ? keys[1] : 0))
              << '\n';
    return 0;
}

const Subcommand keysCommand("keys", "keys", &RunKeys);
const Subcommand keyCommand("key", "key KEY [KEY2]", &RunKey);

} // namespace
} // namespace kalvet::cli
