// Text at the window boundary: UTF-8 std::string to and from QString.
#pragma once

#include <QString>

#include <string>

namespace kalvet {

inline QString Q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
inline QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
inline std::string S(const QString& text) {
    return text.toStdString();
}

} // namespace kalvet
