// Safe file replacement: a temporary file renamed over the target where that keeps everything
// the target was; otherwise writing in place with the old content kept beside it until done.
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace kalvet {
namespace {

// As many links as the system itself follows before it reports a loop.
constexpr int kMaxLinkHops = 40;

std::optional<TWriteFailure> Failure(TWriteStage stage, int err) {
    return TWriteFailure{stage, std::strerror(err)};
}

// Follows a chain of symbolic links to the name finally written; a dangling link gives the
// name it points to (the file is created there). Returns an errno value, 0 on success.
int ResolveTarget(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (hops == kMaxLinkHops) return ELOOP;
        std::vector<char> buffer(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t got;
        while ((got = ::readlink(target.c_str(), buffer.data(), buffer.size())) >= 0 &&
               size_t(got) == buffer.size())
            buffer.resize(buffer.size() * 2);
        if (got < 0) return errno;
        std::string link(buffer.data(), size_t(got));
        if (link.empty()) return ENOENT;
        if (link[0] != '/') {
            const auto slash = target.find_last_of('/');
            if (slash != std::string::npos) link = target.substr(0, slash + 1) + link;
        }
        target = std::move(link);
    }
}

int WriteAll(int fd, std::string_view data, off_t offset, bool positioned) {
    for (size_t done = 0; done < data.size();) {
        const ssize_t put =
            positioned ? ::pwrite(fd, data.data() + done, data.size() - done, offset + off_t(done))
                       : ::write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return EIO;
        done += size_t(put);
    }
    return 0;
}

// A failed write inside a producer's sink, carried out of the producer.
struct TSinkError {
    int Err;
};

// Writes what produce makes to fd from its start (from the current position unless positioned).
// Returns an errno value, 0 on success, and the number of bytes written; the producer's own
// exceptions pass.
int Produce(int fd, const TByteProducer& produce, bool positioned, off_t& written) {
    written = 0;
    try {
        produce([&](std::string_view bytes) {
            if (const int err = WriteAll(fd, bytes, written, positioned)) throw TSinkError{err};
            written += off_t(bytes.size());
        });
    } catch (const TSinkError& e) {
        return e.Err;
    }
    return 0;
}

// Copies everything from one descriptor to another, both from their start.
int CopyContent(int from, int to) {
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (const int err = WriteAll(to, std::string_view(buffer, size_t(got)), at, true))
            return err;
        at += got;
    }
}

// Gives fd the extended attributes of the file at path, the access ACL among them. False when
// one of them cannot be copied (the caller then writes in place, which keeps them all).
bool CopyAttributes(const std::string& path, int fd) {
    ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::vector<char> names(size_t(size) + 1);
    size = ::listxattr(path.c_str(), names.data(), names.size());
    if (size < 0) return false;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + size;
         name += std::strlen(name) + 1) {
        const ssize_t length = ::getxattr(path.c_str(), name, nullptr, 0);
        if (length < 0) return false;
        value.resize(size_t(length) + 1);
        const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(fd, name, value.data(), size_t(got), 0) != 0) return false;
    }
    return true;
}

std::string Folder(const std::string& target) {
    const auto slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// A temporary name beside the target, short so that it fits wherever the target's name does.
int MakeTemporary(const std::string& folder, std::string& name) {
    name = folder + ".kalvet-XXXXXX";
    return ::mkstemp(name.data());
}

void SyncFolder(const std::string& folder) {
    const int dirFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

// Pipes and character devices take the data as a stream; they are never replaced. Opening
// does not wait for a reader of a pipe: none is an error.
std::optional<TWriteFailure> WriteToStream(const std::string& target,
                                           const TByteProducer& produce) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Failure(TWriteStage::Create, errno);
    int err = 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    off_t written = 0;
    try {
        if (err == 0) err = Produce(fd, produce, false, written);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) return Failure(TWriteStage::Write, err);
    return std::nullopt;
}

// Overwrites the file itself, so that its inode with every name, owner, mode, ACL and
// attribute stays. The old content is copied beside it first and written back if the new
// one cannot be written whole; the copy is removed once the file holds either.
std::optional<TWriteFailure> WriteInPlace(const std::string& target, const TByteProducer& produce) {
    const int fd = ::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Failure(TWriteStage::Create, errno);
    std::string keptName;
    const int kept = MakeTemporary(Folder(target), keptName);
    int err = kept < 0 ? errno : CopyContent(fd, kept);
    if (err == 0 && ::fsync(kept) != 0) err = errno;
    if (err != 0) {
        if (kept >= 0) {
            ::close(kept);
            ::unlink(keptName.c_str());
        }
        ::close(fd);
        return Failure(TWriteStage::Create, err);
    }
    const auto restore = [&] {
        struct stat st {};
        return ::fstat(kept, &st) == 0 && CopyContent(kept, fd) == 0 &&
               ::ftruncate(fd, st.st_size) == 0 && ::fsync(fd) == 0;
    };
    off_t written = 0;
    try {
        err = Produce(fd, produce, true, written);
    } catch (...) {
        const bool restored = restore();
        ::close(fd);
        ::close(kept);
        if (restored) ::unlink(keptName.c_str());
        throw;
    }
    if (err == 0 && ::ftruncate(fd, written) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    std::optional<TWriteFailure> failed;
    bool restored = true;
    if (err != 0) {
        failed = Failure(TWriteStage::Write, err);
        restored = restore();
        if (!restored) failed->Reason += "; the old content is kept in " + keptName;
    }
    if (::close(fd) != 0 && !failed) failed = Failure(TWriteStage::Write, errno);
    ::close(kept);
    if (restored) ::unlink(keptName.c_str());
    return failed;
}

} // namespace

std::optional<TWriteFailure> WriteFileAtomically(const std::string& path, std::string_view data,
                                                 bool createFolders) {
    return WriteFileAtomically(
        path, [data](const TByteSink& sink) { sink(data); }, createFolders);
}

std::optional<TWriteFailure> WriteFileAtomically(const std::string& path,
                                                 const TByteProducer& produce, bool createFolders) {
    std::string target;
    if (const int err = ResolveTarget(path, target)) return Failure(TWriteStage::Create, err);
    const std::string folder = Folder(target);
    if (createFolders && !folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return TWriteFailure{TWriteStage::Folder, ec.message()};
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Failure(TWriteStage::Create, errno);
    if (exists && S_ISDIR(old.st_mode)) return Failure(TWriteStage::Create, EISDIR);
    if (exists && (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode)))
        return WriteToStream(target, produce);
    if (exists && !S_ISREG(old.st_mode))
        return TWriteFailure{TWriteStage::Create, "Not a regular file"};
    // The right to write the file itself, not only its folder, as the system checks it.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return Failure(TWriteStage::Create, errno);
    // Other names of the file would keep the old text after a rename.
    if (exists && old.st_nlink > 1) return WriteInPlace(target, produce);

    std::string temp;
    const int fd = MakeTemporary(folder, temp);
    if (fd < 0) return Failure(TWriteStage::Create, errno);
    int err = 0;
    bool inPlace = false;
    mode_t mode;
    if (exists) {
        // A file that would change owner or lose an attribute is written in place instead.
        inPlace = ::fchown(fd, old.st_uid, old.st_gid) != 0;
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (!inPlace && ::fchmod(fd, mode) != 0) err = errno;
    if (!inPlace && err == 0 && exists) inPlace = !CopyAttributes(target, fd);
    off_t written = 0;
    try {
        if (!inPlace && err == 0) err = Produce(fd, produce, false, written);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (!inPlace && err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0 && !inPlace) err = errno;
    if (inPlace || err != 0) {
        ::unlink(temp.c_str());
        if (inPlace) return WriteInPlace(target, produce);
        return Failure(TWriteStage::Write, err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        // A file mounted over its name (a container's bind mount) cannot be renamed over.
        if (err == EBUSY && exists) return WriteInPlace(target, produce);
        return Failure(TWriteStage::Replace, err);
    }
    SyncFolder(folder);
    return std::nullopt;
}

} // namespace kalvet
