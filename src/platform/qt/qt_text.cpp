// Code page <-> QString conversion over the generated code-page tables.
#include "platform/qt/qt_text.h"

#include "platform/codepage.h"

#include <QList>

namespace kalvet {

// Converts text between the 8-bit code page and Unicode, one character at a time, so a code-page
// string and its QString have equal length.
QString AnsiToQString(std::string_view ansi) {
    QString out(qsizetype(ansi.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (size_t i = 0; i < ansi.size(); ++i)
        dst[i] = QChar(char16_t(codepage::ToUnicode(static_cast<uint8_t>(ansi[i]))));
    return out;
}

std::string QStringToAnsi(const QString& text, int64_t* replaced) {
    std::string out;
    out.reserve(size_t(text.size()));
    int64_t lost = 0;
    // As UTF-32, a surrogate pair is one character: it gives one byte and counts as one loss.
    for (const char32_t c : text.toUcs4()) {
        bool exact = false;
        out.push_back(static_cast<char>(codepage::FromUnicode(c, &exact)));
        if (!exact) ++lost;
    }
    if (replaced) *replaced = lost;
    return out;
}

} // namespace kalvet
