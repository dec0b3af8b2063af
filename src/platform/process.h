// Facts about the running program that come from the operating system.
#pragma once

#include <string>

namespace kalvet {

// The full path of the running program's executable, empty when the system does not say.
[[nodiscard]] std::string ExecutablePath();

} // namespace kalvet
