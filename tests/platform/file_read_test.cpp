// Reading whole files: what is refused, and the size limit.
#include "platform/file_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

// Fills a scratch folder with a file, an empty file, a folder, a pipe and a link, then runs a
// table of paths and limits through ReadRegularFile. Status and bytes are checked together, so a
// refused read must also hand back no bytes.
TEST(ReadRegularFile, ReadsWithinTheLimitAndRefusesEverythingElse) {
    char name[] = "/tmp/kalvet-read-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const std::string dir = name;
    // The explicit length keeps the NUL in the middle; from the literal alone the string would end
    // after "ab".
    const std::string text("ab\0c\r\n", 6);
    std::ofstream(dir + "/file", std::ios::binary).write(text.data(), 6);
    std::ofstream(dir + "/empty", std::ios::binary).flush();
    fs::create_directory(dir + "/folder");
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0); // refused without waiting
    fs::create_symlink(dir + "/file", dir + "/link");

    // The limit is inclusive: the six-byte file passes at 6 and fails at 5, and the empty one
    // passes at 0.
    const struct {
        const char* path;
        int64_t limit;
        TFileReadStatus status;
        std::string bytes;
    } cases[] = {
        {"file", 6, TFileReadStatus::Ok, text},
        {"link", 6, TFileReadStatus::Ok, text},
        {"empty", 0, TFileReadStatus::Ok, ""},
        {"file", 5, TFileReadStatus::TooLarge, ""},
        {"missing", 6, TFileReadStatus::Missing, ""},
        {"folder", 6, TFileReadStatus::IsFolder, ""},
        {"pipe", 6, TFileReadStatus::NotRegular, ""},
        {"file/below", 6, TFileReadStatus::OpenFailed, ""},
    };
    for (const auto& c : cases) {
        const TFileRead read = ReadRegularFile(dir + "/" + c.path, c.limit);
        EXPECT_EQ(read.Status, c.status) << c.path << " limit " << c.limit;
        EXPECT_EQ(read.Bytes, c.bytes) << c.path;
    }
    // A path that goes on below a plain file is an open failure, not Missing, and Errno keeps the
    // system's reason.
    EXPECT_EQ(ReadRegularFile(dir + "/file/below", 6).Errno, ENOTDIR);
    fs::remove_all(dir);
}

} // namespace
} // namespace kalvet
