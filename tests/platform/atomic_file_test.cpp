// Saving over what is already there: special files, link chains, hard links, access rights,
// ACLs and attributes, long names, bind mounts and failures half-way.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char name[] = "/tmp/kalvet-write-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string At(const std::string& name) const { return dir + "/" + name; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void Write(const std::string& path, std::string_view text) {
        std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static struct stat Stat(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st;
    }
};

TEST_F(AtomicFile, SpecialFilesAreWrittenToOrRefusedNeverReplaced) {
    const std::string fifo = At("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No reader: an error at once, not a wait and not a file in its place.
    auto failed = WriteFileAtomically(fifo, "lost", false);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Stage, TWriteStage::Create);
    EXPECT_TRUE(S_ISFIFO(Stat(fifo).st_mode));
    // With a reader the data goes through the pipe.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(WriteFileAtomically(fifo, "through", false));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(Stat(fifo).st_mode));

    // A node of the null device (only root may make one).
    const std::string null = At("null");
    if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        EXPECT_FALSE(WriteFileAtomically(null, "gone", false));
        EXPECT_TRUE(S_ISCHR(Stat(null).st_mode));
    }

    // A socket and a folder are refused.
    const std::string sock = At("sock");
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_TRUE(WriteFileAtomically(sock, "x", false));
    EXPECT_TRUE(S_ISSOCK(Stat(sock).st_mode));
    ::close(s);
    fs::create_directory(At("folder"));
    EXPECT_TRUE(WriteFileAtomically(At("folder"), "x", false));
    EXPECT_TRUE(fs::is_directory(At("folder")));
    std::vector<std::string> expected = {"folder", "pipe", "sock"};
    if (fs::exists(null)) expected.insert(expected.begin() + 1, "null");
    EXPECT_EQ(Names(), expected);
}

TEST_F(AtomicFile, LinkChainsAreFollowedAndLoopsFail) {
    fs::create_directory(At("sub"));
    Write(At("sub/a.txt"), "old");
    fs::create_symlink("a.txt", At("sub/second"));
    fs::create_symlink("sub/second", At("first"));
    EXPECT_FALSE(WriteFileAtomically(At("first"), "new", false));
    EXPECT_EQ(Read(At("sub/a.txt")), "new");
    EXPECT_TRUE(fs::is_symlink(At("first")));
    EXPECT_TRUE(fs::is_symlink(At("sub/second")));

    // A dangling link: the file it names is created, the link stays.
    fs::create_symlink("sub/later.txt", At("dangling"));
    EXPECT_FALSE(WriteFileAtomically(At("dangling"), "made", false));
    EXPECT_TRUE(fs::is_symlink(At("dangling")));
    EXPECT_EQ(Read(At("sub/later.txt")), "made");
    // Through a dangling chain into a folder that is made first.
    fs::create_symlink("deep/x/file.txt", At("sub/far"));
    fs::create_symlink("sub/far", At("near"));
    EXPECT_FALSE(WriteFileAtomically(At("near"), "far", true));
    EXPECT_EQ(Read(At("sub/deep/x/file.txt")), "far");

    // A loop fails and both links stay.
    fs::create_symlink("loop2", At("loop1"));
    fs::create_symlink("loop1", At("loop2"));
    const auto failed = WriteFileAtomically(At("loop1"), "x", false);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Reason, std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_symlink(At("loop1")));
    EXPECT_TRUE(fs::is_symlink(At("loop2")));
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"dangling", "first", "loop1", "loop2", "near", "sub"}));
}

TEST_F(AtomicFile, HardLinkedFilesKeepTheirIdentity) {
    Write(At("a.txt"), "old text that is longer");
    ASSERT_EQ(::link(At("a.txt").c_str(), At("b.txt").c_str()), 0);
    const ino_t inode = Stat(At("a.txt")).st_ino;
    EXPECT_FALSE(WriteFileAtomically(At("a.txt"), "new", false));
    EXPECT_EQ(Read(At("a.txt")), "new");
    EXPECT_EQ(Read(At("b.txt")), "new");
    EXPECT_EQ(Stat(At("b.txt")).st_ino, inode);
    EXPECT_EQ(Stat(At("b.txt")).st_nlink, 2u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));

    // Writing in place fails half-way (file size limit): the old content comes back.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto failed = WriteFileAtomically(At("b.txt"), std::string(1 << 16, 'x'), false);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Stage, TWriteStage::Write);
    EXPECT_EQ(Read(At("a.txt")), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Runs fn in a child process as an ordinary user (uid and gid 65534 when the test runs as
// root; the test's own user otherwise) and gives its exit status.
template <class F>
int AsOrdinaryUser(F&& fn) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(AtomicFile, TheRightToWriteTheFileItselfIsChecked) {
    // A folder anyone may write to, with a file its owner has made read-only.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::string file = At("readonly.txt");
    Write(file, "keep");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(AsOrdinaryUser([&] { return WriteFileAtomically(file, "taken", false) ? 1 : 0; }), 1);
    EXPECT_EQ(Read(file), "keep");
    EXPECT_EQ(Stat(file).st_uid, ::geteuid());
    EXPECT_EQ(Names(), std::vector<std::string>{"readonly.txt"});

    // A file someone else owns and lets everyone write keeps its owner (only root can make
    // such a file for another user).
    if (::geteuid() != 0) return;
    const std::string shared = At("shared.txt");
    Write(shared, "old");
    ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
    EXPECT_EQ(AsOrdinaryUser([&] { return WriteFileAtomically(shared, "new", false) ? 1 : 0; }), 0);
    EXPECT_EQ(Read(shared), "new");
    EXPECT_EQ(Stat(shared).st_uid, 0u);
    EXPECT_EQ(Stat(shared).st_mode & 07777, 0666u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"readonly.txt", "shared.txt"}));
}

// An access ACL in the kernel's form: version 2, then (tag, permissions, id) entries.
std::string Acl(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries) {
    std::string out;
    const auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const auto& [tag, perm, id] : entries) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return out;
}

std::string Attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got < 0 ? std::string() : std::string(value, size_t(got));
}

TEST_F(AtomicFile, AclAndExtendedAttributesAreKept) {
    const std::string file = At("a.txt");
    Write(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    constexpr uint32_t kNone = 0xFFFFFFFF;
    // Owner rw, user 12345 rw, owning group r, mask rw, others none.
    const std::string acl = Acl(
        {{0x01, 6, kNone}, {0x02, 6, 12345}, {0x04, 4, kNone}, {0x10, 6, kNone}, {0x20, 0, kNone}});
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(file.c_str(), "user.kalvet.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no ACLs or user attributes here: " << std::strerror(errno);
    const mode_t mode = Stat(file).st_mode & 07777;
    EXPECT_FALSE(WriteFileAtomically(file, "new", false));
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(Attribute(file, "user.kalvet.note"), "kept");
    EXPECT_EQ(Stat(file).st_mode & 07777, mode);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(AtomicFile, LongestNamesSave) {
    const std::string name(255, 'n');
    EXPECT_FALSE(WriteFileAtomically(At(name), "first", false));
    EXPECT_FALSE(WriteFileAtomically(At(name), "second", false));
    EXPECT_EQ(Read(At(name)), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{name});
}

TEST_F(AtomicFile, DataMadeWhileWrittenAndAProducerThatFailsHalfWay) {
    // A plain file is replaced through a temporary one, a hard-linked one written in place:
    // both take the pieces in order, and both are left as they were when the producer throws.
    Write(At("plain"), "old plain");
    Write(At("linked"), "old linked");
    ASSERT_EQ(::link(At("linked").c_str(), At("other name").c_str()), 0);
    const std::string big(200000, 'x');
    for (const std::string name : {"plain", "linked"}) {
        const auto failed = WriteFileAtomically(
            At(name),
            [&](const TByteSink& sink) {
                sink("new ");
                sink(big);
                sink(" end");
            },
            false);
        EXPECT_FALSE(failed) << name;
        EXPECT_EQ(Read(At(name)), "new " + big + " end") << name;
        EXPECT_THROW((void)WriteFileAtomically(
                         At(name),
                         [&](const TByteSink& sink) {
                             sink("half");
                             throw std::runtime_error("stopped");
                         },
                         false),
                     std::runtime_error);
        EXPECT_EQ(Read(At(name)), "new " + big + " end") << name;
    }
    EXPECT_EQ(Read(At("other name")), "new " + big + " end");
    EXPECT_EQ(Names(), (std::vector<std::string>{"linked", "other name", "plain"}));
}

TEST_F(AtomicFile, BindMountedFileIsWrittenInPlace) {
    Write(At("source"), "old hosts");
    Write(At("hosts"), "");
    if (::mount(At("source").c_str(), At("hosts").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mounts not permitted: " << std::strerror(errno);
    // The rename fails only after the data went out: the producer runs again for the file.
    int runs = 0;
    const auto failed = WriteFileAtomically(
        At("hosts"),
        [&runs](const TByteSink& sink) {
            ++runs;
            sink("new ");
            sink("hosts");
        },
        false);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Read(At("hosts")), "new hosts");
    ::umount(At("hosts").c_str());
    EXPECT_FALSE(failed) << failed->Reason;
    EXPECT_EQ(Read(At("source")), "new hosts");
    EXPECT_EQ(Read(At("hosts")), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"hosts", "source"}));
}

} // namespace
} // namespace kalvet
