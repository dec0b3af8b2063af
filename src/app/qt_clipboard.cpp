// The system clipboard through QClipboard.
#include "app/qt_clipboard.h"

#include "app/qt_text.h"
#include "platform/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kalvet {

namespace {
// Carries text, block type and RTF between the editors and the desktop, keeping no copy of its
// own, so each read sees what the clipboard holds at that moment. It needs a running
// QGuiApplication.
constexpr const char* kBlockTypeMime = "application/x-kalvet-block-type";
}

bool TQtClipboard::HasText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

std::string TQtClipboard::Text() const {
    return Utf8ToAnsi(S(QGuiApplication::clipboard()->text()));
}

std::optional<uint8_t> TQtClipboard::BlockType() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kBlockTypeMime)) return std::nullopt;
    const QByteArray bytes = data->data(kBlockTypeMime);
    // Empty data counts as no block type, whereas a single zero byte is returned as type 0.
    if (bytes.isEmpty()) return std::nullopt;
    return uint8_t(bytes[0]);
}

void TQtClipboard::SetData(const std::string& text, std::optional<uint8_t> blockType,
                           const std::optional<std::string>& rtf) {
    // One object carries all the formats, so the receiver can pick. The clipboard takes ownership
    // in setMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(Q(AnsiToUtf8(text)));
    if (blockType) data->setData(kBlockTypeMime, QByteArray(1, char(*blockType)));
    if (rtf) data->setData("text/rtf", QByteArray(rtf->data(), qsizetype(rtf->size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace kalvet
