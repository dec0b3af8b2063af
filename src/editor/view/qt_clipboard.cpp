// System clipboard adapter; see qt_clipboard.h.
#include "editor/view/qt_clipboard.h"

#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text.h"

#include <QGuiApplication>
#include <QMimeData>

namespace kalvet {

// Reads and writes the system clipboard in the mode chosen at construction, converting between Qt
// strings and the editor's code-page text. SetData stores the block type as a single byte under a
// private format, and BlockType reads it back.
bool TQtClipboard::HasText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(FMode);
    return data && data->hasText();
}

std::string TQtClipboard::Text() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(FMode);
    if (!data || !data->hasText()) return {};
    int64_t replaced = 0;
    std::string text = QStringToAnsi(data->text(), &replaced);
    if (replaced > 0 && OnReplaced) OnReplaced(replaced);
    return text;
}

std::optional<uint8_t> TQtClipboard::BlockType() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(FMode);
    if (!data || !data->hasFormat(kBlockTypeMime)) return std::nullopt;
    const QByteArray bytes = data->data(kBlockTypeMime);
    // An empty value counts as no block type, which also protects the read of the first byte.
    if (bytes.isEmpty()) return std::nullopt;
    return static_cast<uint8_t>(bytes[0]);
}

void TQtClipboard::SetData(const std::string& text, std::optional<uint8_t> blockType,
                           const std::optional<std::string>& rtf) {
    // Ownership passes to the clipboard in setMimeData, so nothing is deleted here.
    auto* data = new QMimeData;
    data->setText(AnsiToQString(text));
    // Without a block type the format is left out entirely, so BlockType later reports none.
    if (blockType) data->setData(kBlockTypeMime, QByteArray(1, static_cast<char>(*blockType)));
    if (rtf) {
        const QByteArray bytes(rtf->data(), qsizetype(rtf->size()));
        data->setData("text/rtf", bytes);
        data->setData("application/rtf", bytes);
    }
    QGuiApplication::clipboard()->setMimeData(data, FMode);
}

} // namespace kalvet
