// Text from the user-interface boundary into the program's 8-bit code page, counting
// characters the code page lacks (the other direction is AnsiToQString of qt_canvas.h).
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace kalvet {

// Characters the code page lacks become their best-fit base character or '?'; *replaced
// (when given) counts them.
[[nodiscard]] std::string QStringToAnsi(const QString& text, int64_t* replaced = nullptr);

} // namespace kalvet
