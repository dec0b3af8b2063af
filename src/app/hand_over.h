// The request a later start sends to the running program over the single-instance socket:
// "KalvetPro open 1\n", the path's length in bytes as a decimal number and "\n", the path's
// bytes. The answers are single lines: "R" once the request is taken, "D" once the file is open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalvet {

[[nodiscard]] std::string HandOverRequest(const std::string& path);

// The path of a complete request; nothing while more bytes are needed or when data is not a
// request (error set then: the connection is dropped). Paths longer than kMaxPathBytes are
// refused.
[[nodiscard]] std::optional<std::string> ParseHandOverRequest(std::string_view data, bool& error);

} // namespace kalvet
