// The system clipboard for the editors: text converted between the code page and Unicode,
// the block-type byte under a private MIME type, RTF as "text/rtf".
#pragma once

#include "editor/model/clipboard.h"

namespace kalvet {

class TQtClipboard final : public IClipboard {
public:
    [[nodiscard]] bool HasText() const override;
    [[nodiscard]] std::string Text() const override;
    [[nodiscard]] std::optional<uint8_t> BlockType() const override;
    void SetData(const std::string& text, std::optional<uint8_t> blockType,
                 const std::optional<std::string>& rtf) override;
};

} // namespace kalvet
