#include "platform/file_read.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {

TFileRead ReadRegularFile(const std::string& path, int64_t maxBytes, bool roomToGrow) {
    TFileRead result;
    // Not blocking: opening a pipe would otherwise wait for a writer before it can be refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.Errno = errno;
        result.Status = errno == ENOENT ? TFileReadStatus::Missing : TFileReadStatus::OpenFailed;
        return result;
    }
    struct TCloser {
        int fd;
        ~TCloser() { ::close(fd); }
    } closer{fd};
    // The result is returned by name so that the bytes are never copied.
    const auto fail = [&](TFileReadStatus status) {
        result.Status = status;
        result.Bytes.clear();
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.Errno = errno;
        fail(TFileReadStatus::OpenFailed);
        return result;
    }
    // A device or pipe has no end to wait for and no size to check beforehand.
    if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        fail(S_ISDIR(st.st_mode)    ? TFileReadStatus::IsFolder
             : !S_ISREG(st.st_mode) ? TFileReadStatus::NotRegular
                                    : TFileReadStatus::TooLarge);
        return result;
    }
    // Read the size reported, then whatever else the file still yields (a file that grew).
    std::string& bytes = result.Bytes;
    const auto size = static_cast<size_t>(st.st_size);
    if (roomToGrow) bytes.reserve(size + size / 8);
    bytes.resize(size);
    size_t have = 0;
    char extra[65536];
    for (;;) {
        const bool full = have == bytes.size();
        char* into = full ? extra : bytes.data() + have;
        const ssize_t got = ::read(fd, into, full ? sizeof extra : bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.Errno = errno;
            fail(TFileReadStatus::ReadFailed);
            return result;
        }
        if (got == 0) break;
        if (full) bytes.append(extra, static_cast<size_t>(got));
        have += static_cast<size_t>(got);
        if (static_cast<int64_t>(have) > maxBytes) {
            fail(TFileReadStatus::TooLarge);
            return result;
        }
    }
    bytes.resize(have);
    return result;
}

} // namespace kalvet
