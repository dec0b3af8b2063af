// The clipboard as the editor sees it: plain text, the block-type byte of the "Borland IDE
// Block Type" format, and RTF. The window layer supplies the system clipboard; the in-memory
// one serves tests and the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kalvet {

inline constexpr uint8_t kBlockTypeColumn = 2;
inline constexpr uint8_t kBlockTypeStream = 3;

class IClipboard {
public:
    virtual ~IClipboard() = default;
    [[nodiscard]] virtual bool HasText() const = 0;
    [[nodiscard]] virtual std::string Text() const = 0;
    // The block-type byte, or nothing when the clipboard has none (text of another program).
    [[nodiscard]] virtual std::optional<uint8_t> BlockType() const = 0;
    // Replaces the content: text, block type, and RTF when given.
    virtual void SetData(const std::string& text, std::optional<uint8_t> blockType,
                         const std::optional<std::string>& rtf) = 0;
};

class TMemoryClipboard final : public IClipboard {
public:
    [[nodiscard]] bool HasText() const override { return FHasText; }
    [[nodiscard]] std::string Text() const override { return FText; }
    [[nodiscard]] std::optional<uint8_t> BlockType() const override { return FBlockType; }
    [[nodiscard]] const std::optional<std::string>& Rtf() const { return FRtf; }
    void SetData(const std::string& text, std::optional<uint8_t> blockType,
                 const std::optional<std::string>& rtf) override {
        FHasText = true;
        FText = text;
        FBlockType = blockType;
        FRtf = rtf;
    }
    void Clear() {
        FHasText = false;
        FText.clear();
        FBlockType.reset();
        FRtf.reset();
    }

private:
    bool FHasText = false;
    std::string FText;
    std::optional<uint8_t> FBlockType;
    std::optional<std::string> FRtf;
};

} // namespace kalvet
