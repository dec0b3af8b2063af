// Replacing a file so that a failure at any point leaves the old one as it was.
#pragma once

#include <cstdint>
#include <functional>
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

// Writes data to path so that a failure at any point leaves the old file as it was. A chain
// of symbolic links is followed to the file finally written (a dangling link creates the file
// it names; a loop fails). A regular file is replaced through a short-named temporary file in
// the same folder, flushed and renamed over it, with the old file's owner, mode, ACL and
// extended attributes; a new file gets 0666 less the umask. Where a rename would lose
// something (other hard links, an owner or attribute that cannot be given to a new file, a
// name mounted over) the file is overwritten in place after its old content is copied beside
// it; the copy is removed once the file holds the new content or the old one again. Pipes and
// character devices are written to, never replaced; other special files and folders are
// refused, as is a file the caller may not write. With createFolders missing folders are made
// first. Nothing on success.
[[nodiscard]] std::optional<TWriteFailure>
WriteFileAtomically(const std::string& path, std::string_view data, bool createFolders);

// The same for data made while it is written: produce hands the bytes to the sink it is given,
// piece by piece. It is called once, or a second time from the start when the first attempt
// turns out to need writing in place (a file mounted over its name). An exception from produce
// leaves the old file as it was and is passed on.
using TByteSink = std::function<void(std::string_view bytes)>;
using TByteProducer = std::function<void(const TByteSink& sink)>;
[[nodiscard]] std::optional<TWriteFailure>
WriteFileAtomically(const std::string& path, const TByteProducer& produce, bool createFolders);

} // namespace kalvet
