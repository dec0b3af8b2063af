// Reading a whole regular file into memory, the one place that does so.
#pragma once

#include <cstdint>
#include <string>

namespace kalvet {

enum class TFileReadStatus {
    Ok,
    Missing,    // no such file
    OpenFailed, // exists but cannot be opened (see Errno)
    IsFolder,
    NotRegular, // a device, pipe or socket: refused without waiting for data
    TooLarge,   // more than the caller's limit, checked before and while reading
    ReadFailed, // an error while reading (see Errno)
};

struct TFileRead {
    TFileReadStatus Status = TFileReadStatus::Ok;
    std::string Bytes; // the whole file when Status is Ok
    int Errno = 0;     // the system error of OpenFailed/ReadFailed
};

// Reads the whole of a regular file of at most maxBytes bytes. A file that grows while it is
// read is read to its end (within the limit). With roomToGrow the bytes get capacity for an
// eighth more, for a caller that edits them in place (the memory stays untouched until used).
[[nodiscard]] TFileRead ReadRegularFile(const std::string& path, int64_t maxBytes,
                                        bool roomToGrow = false);

} // namespace kalvet
