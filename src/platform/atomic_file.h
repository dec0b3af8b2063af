// Replacing a file so that a failure at any point leaves the old one as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalvet {

// The step at which writing a file failed, and the system's reason.
enum class TWriteStage : uint8_t { Folder, Create, Write, Replace };
struct TWriteFailure {
    TWriteStage Stage;
    std::string Reason;
};

// Writes data to path through a temporary file in the same folder, flushed to disk and then
// renamed over path; the folder is flushed afterwards so the rename is durable. A symbolic
// link is followed, so the link survives; the old file's mode and, where permitted, its owner
// are kept; a new file gets 0666 less the umask. With createFolders missing folders are made
// first. Nothing on success.
[[nodiscard]] std::optional<TWriteFailure>
WriteFileAtomically(const std::string& path, std::string_view data, bool createFolders);

} // namespace kalvet
