// Text metrics from Qt's font metrics, measured as the painter draws: kerning off, each
// character advancing by its own width, so runs measure as the sum of their characters.
#pragma once

#include "platform/text_metrics.h"

#include <QFont>

#include <array>
#include <map>
#include <memory>
#include <tuple>

namespace kalvet {

// The Qt font for font data: family, pixel or point size (Height negative: pixels of the
// character height; positive: pixels of the cell height), style bits, kerning off.
[[nodiscard]] QFont ToQFont(const TFontData& font);

class TQtTextMetrics final : public ITextMetrics {
public:
    [[nodiscard]] int32_t AveCharWidth(const TFontData& font) override;
    [[nodiscard]] int32_t CharHeight(const TFontData& font) override;
    [[nodiscard]] int32_t CharWidth(const TFontData& font, char c) override;
    [[nodiscard]] int32_t TextWidth(const TFontData& font, std::string_view text) override;

private:
    // Widths of the 256 code-page characters and the heights of one font, measured once.
    struct TFontMetrics {
        std::array<int32_t, 256> Widths{};
        int32_t AveWidth = 0;
        int32_t Height = 0;
    };
    const TFontMetrics& Get(const TFontData& font);

    using TKey = std::tuple<std::string, int32_t, uint8_t, uint8_t>;
    std::map<TKey, std::unique_ptr<TFontMetrics>> FCache;
    // The last font asked for: layout asks for one font many times in a row.
    TFontData FLastFont;
    const TFontMetrics* FLast = nullptr;
};

} // namespace kalvet
