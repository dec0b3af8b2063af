// Parses arbitrary bytes as an INI file and as a registry file. Whatever loads must write a
// text that loads back to the same text; a value written (when the storage accepts it) must
// read back unchanged, through the file text for the registry store.
#include "platform/settings_storage.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckIni(std::string_view text) {
    kalvet::TIniFileStorage ini;
    std::string error;
    if (!ini.LoadFromText(text, &error)) {
        if (error.empty()) std::abort();
        return;
    }
    const std::string written = ini.SaveToText();
    kalvet::TIniFileStorage back;
    if (!back.LoadFromText(written, nullptr) || back.SaveToText() != written) std::abort();

    // The input itself as a value, then as a key.
    const std::string value(text.substr(0, 64));
    try {
        back.WriteString("Fuzz", "Key", value);
        if (back.ReadString("fuzz", "KEY") != value) std::abort();
    } catch (const kalvet::ESettingsStorageError&) {
    }
    try {
        back.WriteString("Fuzz", value, "v");
        if (back.ReadString("Fuzz", value) != "v") std::abort();
    } catch (const kalvet::ESettingsStorageError&) {
    }
    kalvet::TIniFileStorage again;
    if (!again.LoadFromText(back.SaveToText(), nullptr)) std::abort();
    if (again.ReadString("Fuzz", "Key") != back.ReadString("Fuzz", "Key")) std::abort();
    if (again.ReadString("Fuzz", value) != back.ReadString("Fuzz", value)) std::abort();
}

void CheckRegistry(std::string_view text) {
    kalvet::TRegistryStorage reg;
    std::string error;
    if (!reg.LoadFromText(text, &error)) {
        if (error.empty()) std::abort();
    }
    const std::string written = reg.SaveToText();
    kalvet::TRegistryStorage back;
    if (!back.LoadFromText(written, nullptr) || back.SaveToText() != written) std::abort();

    // Any bytes as a key, a value name and a value survive the file text.
    const std::string value(text.substr(0, 64));
    back.WriteString("FuzzText\\" + value, value, value);
    back.WriteInteger("FuzzNumber", value, int32_t(text.size()));
    kalvet::TRegistryStorage again;
    if (!again.LoadFromText(back.SaveToText(), nullptr)) std::abort();
    if (again.ReadString("fuzztext\\" + value, value) != value) std::abort();
    if (again.ReadInteger("FUZZNUMBER", value) != int32_t(text.size())) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckIni(text);
    CheckRegistry(text);
    return 0;
}
