// The system clipboard as the editor's IClipboard: plain text converted through the code page,
// the block-type byte under a private MIME type so column blocks survive a round trip, and RTF.
#pragma once

#include "editor/model/clipboard.h"

#include <QClipboard>

#include <cstdint>
#include <functional>

namespace kalvet {

inline constexpr char kBlockTypeMime[] = "application/x-kalvet-block-type";

class TQtClipboard final : public IClipboard {
public:
    explicit TQtClipboard(QClipboard::Mode mode = QClipboard::Clipboard) : FMode(mode) {}

    [[nodiscard]] bool HasText() const override;
    // Text of another program converts through the code page; when characters had to be
    // replaced, OnReplaced is told how many.
    [[nodiscard]] std::string Text() const override;
    [[nodiscard]] std::optional<uint8_t> BlockType() const override;
    void SetData(const std::string& text, std::optional<uint8_t> blockType,
                 const std::optional<std::string>& rtf) override;

    std::function<void(int64_t replaced)> OnReplaced;

private:
    QClipboard::Mode FMode;
};

} // namespace kalvet
