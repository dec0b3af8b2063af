// Files and messages of the desktop integration read from outside: draft files, the user's
// mimeapps.list and the single-instance request. Each is read back after writing.
#include "app/drafts.h"
#include "app/hand_over.h"
#include "app/xdg_integration.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto draft = kalvet::DecodeDraft(input)) {
        if (kalvet::EncodeDraft(*draft) != input) std::abort(); // one form per draft
    }

    const std::string value = "kalvet-pro-text-handler.desktop;other.desktop;";
    const std::string set = kalvet::SetMimeDefault(input, "text/plain", value);
    if (kalvet::MimeDefault(set, "text/plain") != value) std::abort();
    const std::string removed = kalvet::SetMimeDefault(set, "text/plain", std::nullopt);
    if (kalvet::MimeDefault(removed, "text/plain").has_value()) std::abort();

    bool error = false;
    if (const auto path = kalvet::ParseHandOverRequest(input, error)) {
        if (error || kalvet::HandOverRequest(*path) != input) std::abort();
    }
    return 0;
}
