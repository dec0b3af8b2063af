// The single-instance request: building and reading it.
#include "app/hand_over.h"

#include "app/start_options.h"

namespace kalvet {

namespace {
// Builds and reads the request that carries a file path between two program runs. The reader takes
// the bytes received so far and can be called again as more arrive: no path with error false means
// wait, no path with error true means give up.
constexpr std::string_view kHeader = "KalvetPro open 1\n";
constexpr size_t kMaxDigits = 8; // kMaxPathBytes has fewer
} // namespace

std::string HandOverRequest(const std::string& path) {
    return std::string(kHeader) + std::to_string(path.size()) + "\n" + path;
}

std::optional<std::string> ParseHandOverRequest(std::string_view data, bool& error) {
    error = false;
    // Compares only as much as has arrived, so a wrong start is refused before the header is
    // complete.
    if (kHeader.substr(0, std::min(kHeader.size(), data.size())) !=
        data.substr(0, std::min(kHeader.size(), data.size()))) {
        error = true;
        return std::nullopt;
    }
    if (data.size() < kHeader.size()) return std::nullopt;
    const size_t newline = data.find('\n', kHeader.size());
    if (newline == std::string_view::npos) {
        // Eight digits may still be followed by their newline; a ninth byte without one cannot
        // fit.
        error = data.size() - kHeader.size() > kMaxDigits;
        return std::nullopt;
    }
    const std::string_view digits = data.substr(kHeader.size(), newline - kHeader.size());
    if (digits.empty() || digits.size() > kMaxDigits || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        error = true;
        return std::nullopt;
    }
    const size_t length = std::stoul(std::string(digits));
    if (length == 0 || length > kMaxPathBytes) {
        error = true;
        return std::nullopt;
    }
    const size_t total = newline + 1 + length;
    if (data.size() > total) error = true;
    if (data.size() != total) return std::nullopt;
    return std::string(data.substr(newline + 1));
}

} // namespace kalvet
