// Parses arbitrary bytes as a text form; whatever parses must write, parse back to the same tree
// and write again to the same text.
#include "syntax/text_form.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kalvet::TFormObject tree;
    try {
        tree = kalvet::ParseTextForm(text);
    } catch (const kalvet::ETextFormError& e) {
        if (e.Line < 1 || e.Column < 1) std::abort();
        return 0;
    }
    const std::string written = kalvet::WriteTextForm(tree);
    const kalvet::TFormObject back = kalvet::ParseTextForm(written);
    if (!(back == tree)) std::abort();
    if (kalvet::WriteTextForm(back) != written) std::abort();
    return 0;
}
