// Text metrics of fonts as the layout needs them, and fixed character cells for tests and
// the command line. The Qt implementation lives in platform/qt.
#pragma once

#include "platform/graphics.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kalvet {

// Widths and heights in pixels of text in the program's 8-bit code page. Contract: the width
// of a run equals the sum of the widths of its characters (no kerning), so a caller may
// measure character by character or run by run and get the same pixels.
class ITextMetrics {
public:
    virtual ~ITextMetrics() = default;
    [[nodiscard]] virtual int32_t AveCharWidth(const TFontData& font) = 0;
    // Height of the letter "W": the text height of a row fragment in this font.
    [[nodiscard]] virtual int32_t CharHeight(const TFontData& font) = 0;
    [[nodiscard]] virtual int32_t CharWidth(const TFontData& font, char c) = 0;
    [[nodiscard]] virtual int32_t TextWidth(const TFontData& font, std::string_view text) = 0;
    [[nodiscard]] int32_t SpaceWidth(const TFontData& font) { return CharWidth(font, ' '); }
};

// Every character one cell. Fonts are told apart by name only: a font name may be given its
// own cell size, every other font has the default cell.
class TFixedCellMetrics final : public ITextMetrics {
public:
    explicit TFixedCellMetrics(int32_t width = 8, int32_t height = 16)
        : FWidth(width), FHeight(height) {}
    void SetCell(int32_t width, int32_t height) {
        FWidth = width;
        FHeight = height;
    }
    void SetFontCell(const std::string& fontName, int32_t width, int32_t height) {
        FFontCells[fontName] = {width, height};
    }
    [[nodiscard]] int32_t CellWidth() const { return FWidth; }
    [[nodiscard]] int32_t CellHeight() const { return FHeight; }

    [[nodiscard]] int32_t AveCharWidth(const TFontData& font) override { return Cell(font).W; }
    [[nodiscard]] int32_t CharHeight(const TFontData& font) override { return Cell(font).H; }
    [[nodiscard]] int32_t CharWidth(const TFontData& font, char) override { return Cell(font).W; }
    [[nodiscard]] int32_t TextWidth(const TFontData& font, std::string_view text) override {
        return Cell(font).W * int32_t(text.size());
    }

private:
    struct TCell {
        int32_t W, H;
    };
    [[nodiscard]] TCell Cell(const TFontData& font) const {
        if (!FFontCells.empty()) {
            const auto it = FFontCells.find(font.Name);
            if (it != FFontCells.end()) return it->second;
        }
        return {FWidth, FHeight};
    }
    int32_t FWidth, FHeight;
    std::map<std::string, TCell, std::less<>> FFontCells;
};

} // namespace kalvet
