// Pixel drawings of the gutter pictures. Colours are 0xAARRGGBB; alpha 0 is transparent.
#include "editor/model/gutter_images.h"

#include <array>
#include <string_view>
#include <vector>

namespace kalvet {
namespace {

// A small raster to draw one picture on.
struct TRaster {
    int32_t W, H;
    std::vector<uint32_t> Px;
    TRaster(int32_t w, int32_t h) : W(w), H(h), Px(size_t(w) * size_t(h), 0) {}
    void Set(int32_t x, int32_t y, uint32_t c) {
        if (x >= 0 && x < W && y >= 0 && y < H) Px[size_t(y * W + x)] = c;
    }
    void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c) {
        for (int32_t y = y1; y < y2; ++y)
            for (int32_t x = x1; x < x2; ++x) Set(x, y, c);
    }
    // Paints every transparent pixel that touches an opaque one (4-neighbourhood).
    void Outline(uint32_t c) {
        const std::vector<uint32_t> src = Px;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                if (src[size_t(y * W + x)] == 0) continue;
                const bool edge =
                    x == 0 || y == 0 || x == W - 1 || y == H - 1 ||
                    src[size_t(y * W + x - 1)] == 0 || src[size_t(y * W + x + 1)] == 0 ||
                    src[size_t((y - 1) * W + x)] == 0 || src[size_t((y + 1) * W + x)] == 0;
                if (edge) Set(x, y, c);
            }
    }
};

// 5 x 7 digits, one string of five columns per row.
constexpr std::array<std::array<std::string_view, 7>, 10> kDigits{{
    {"01110", "10001", "10011", "10101", "11001", "10001", "01110"},
    {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
    {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
    {"11110", "00001", "00001", "01110", "00001", "00001", "11110"},
    {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
    {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
    {"00110", "01000", "10000", "11110", "10001", "10001", "01110"},
    {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
    {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
    {"01110", "10001", "10001", "01111", "00001", "00010", "01100"},
}};

uint32_t Blend(uint32_t a, uint32_t b, int32_t num, int32_t den) {
    auto ch = [&](int shift) {
        const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        return uint32_t(ca + (cb - ca) * num / den) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// A ribbon-shaped bookmark with a white digit; the ribbon's tail is cut in a V.
std::vector<uint32_t> Bookmark(int32_t digit) {
    TRaster r(12, 14);
    for (int32_t y = 0; y < 14; ++y) {
        const uint32_t c = Blend(0xFF4A8BE8u, 0xFF1D4FA8u, y, 13);
        for (int32_t x = 1; x <= 10; ++x) {
            if (y == 0 && (x == 1 || x == 10)) continue;
            const int32_t notch = y - 10; // V cut over the last rows
            if (notch > 0 && x >= 6 - notch && x <= 5 + notch) continue;
            r.Set(x, y, c);
        }
    }
    r.Outline(0xFF163B7Au);
    const auto& glyph = kDigits[size_t(digit)];
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 5; ++x)
            if (glyph[size_t(y)][size_t(x)] == '1') r.Set(3 + x, 2 + y, 0xFFFFFFFFu);
    return r.Px;
}

// A red triangle pointing right, as the marker.
std::vector<uint32_t> Marker() {
    TRaster r(12, 14);
    for (int32_t y = 2; y <= 11; ++y) {
        const int32_t half = y <= 6 ? y - 2 : 11 - y;
        for (int32_t x = 2; x <= 2 + 2 * half; ++x)
            r.Set(x, y, Blend(0xFFF0503Cu, 0xFFB41E14u, y - 2, 9));
    }
    r.Outline(0xFF5A0A05u);
    return r.Px;
}

// A line state: a bar at the right edge in the state's colour.
std::vector<uint32_t> LineState(uint32_t color, uint32_t frame) {
    TRaster r(12, 14);
    r.Fill(7, 0, 11, 14, color);
    r.Outline(frame);
    return r.Px;
}

// A fold button: a framed white box with a minus, and a plus when collapsed.
std::vector<uint32_t> FoldButton(bool plus) {
    TRaster r(12, 11);
    r.Fill(1, 1, 10, 10, 0xFF808080u);
    r.Fill(2, 2, 9, 9, 0xFFFFFFFFu);
    r.Fill(3, 5, 8, 6, 0xFF202020u);
    if (plus) r.Fill(5, 3, 6, 8, 0xFF202020u);
    return r.Px;
}

} // namespace

const TImageList& GutterImages() {
    static TImageList list("gutter", 12, 14);
    static const bool drawn = [] {
        for (int32_t d = 0; d <= 9; ++d) list.Add(Bookmark(d));
        list.Add(Marker());
        list.Add(LineState(0xFFF2D230u, 0xFF9C8410u));
        list.Add(LineState(0xFF3CB44Bu, 0xFF1C6E28u));
        return true;
    }();
    (void)drawn;
    return list;
}

const TImageList& StdExpandButtons() {
    static TImageList list("expand", 12, 11);
    static const bool drawn = [] {
        list.Add(FoldButton(false));
        list.Add(FoldButton(true));
        return true;
    }();
    (void)drawn;
    return list;
}

} // namespace kalvet
