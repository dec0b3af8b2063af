// Atomic file replacement: temporary file, fsync, rename, fsync of the folder.
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {

std::optional<TWriteFailure> WriteFileAtomically(const std::string& path, std::string_view data,
                                                 bool createFolders) {
    namespace fs = std::filesystem;
    auto failure = [](TWriteStage stage, int err) {
        return std::optional<TWriteFailure>(TWriteFailure{stage, std::strerror(err)});
    };
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    } else {
        // A link to a file that does not exist yet: write where it points.
        std::error_code ec;
        if (fs::is_symlink(path, ec)) {
            const fs::path resolved = fs::weakly_canonical(path, ec);
            if (!ec) target = resolved.string();
        }
    }
    const auto slash = target.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (createFolders) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return TWriteFailure{TWriteStage::Folder, ec.message()};
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    std::string temp =
        (slash == std::string::npos ? std::string() : dir) + "." + base + ".kalvet-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure(TWriteStage::Create, errno);
    int err = 0;
    for (size_t done = 0; err == 0 && done < data.size();) {
        const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0)
            err = errno;
        else if (put == 0)
            err = EIO;
        else
            done += size_t(put);
    }
    if (exists) (void)::fchown(fd, old.st_uid, old.st_gid); // keeps the owner where we may
    mode_t mode = old.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return failure(TWriteStage::Write, err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return failure(TWriteStage::Replace, err);
    }
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

} // namespace kalvet
