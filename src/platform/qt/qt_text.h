// The user-interface boundary of the program's 8-bit code page: code-page text as Unicode and
// back, counting characters the code page lacks.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace kalvet {

[[nodiscard]] QString AnsiToQString(std::string_view ansi);
// Characters the code page lacks become their best-fit base character or '?'; *replaced
// (when given) counts them.
[[nodiscard]] std::string QStringToAnsi(const QString& text, int64_t* replaced = nullptr);

} // namespace kalvet
