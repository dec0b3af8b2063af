// Loads arbitrary text as a lexer library file; whatever loads must save and load again
// to the same text.
#include "syntax/syntax_manager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kalvet::TSyntaxManager manager;
    try {
        manager.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    const std::string saved = manager.SaveToText();
    kalvet::TSyntaxManager again;
    again.LoadFromText(saved);
    if (again.SaveToText() != saved) std::abort();
    return 0;
}
