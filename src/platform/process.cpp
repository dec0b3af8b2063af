// The running program's executable, through /proc on Linux.
#include "platform/process.h"

#include <filesystem>
#include <system_error>

namespace kalvet {

std::string ExecutablePath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

} // namespace kalvet
