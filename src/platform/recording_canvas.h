// A canvas that records what is drawn as a list of readable operations, for tests and the
// command-line tool. Text is measured in fixed cells.
#pragma once

#include "platform/graphics.h"

#include <string>
#include <vector>

namespace kalvet {

class TRecordingCanvas final : public TCanvas {
public:
    // Every character is CharWidth pixels wide; every text CharHeight pixels high.
    explicit TRecordingCanvas(int32_t charWidth = 8, int32_t charHeight = 16)
        : FCharWidth(charWidth), FCharHeight(charHeight) {}

    // One operation a line, e.g. "brush clYellow", "text 10,0,42,16 10 \"int\" center".
    // Pen, brush, font and clip changes are recorded only when they change the state.
    [[nodiscard]] const std::vector<std::string>& Ops() const { return FOps; }
    // Forgets the operations and the recorded state: the next settings are recorded again.
    void Clear() {
        FOps.clear();
        FPen = FBrush = FFont = FClip = std::nullopt;
    }

    void SetPen(TColor color, int32_t width, TPenStyle style) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void SetBrush(TColor color) override;
    void FillRect(const TRect& rect) override;
    void Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) override;
    void SetFont(const TFontData& font) override;
    [[nodiscard]] int32_t TextWidth(std::string_view text) override;
    [[nodiscard]] int32_t TextHeight(std::string_view) override { return FCharHeight; }
    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    void TextRect(const TRect& cell, int32_t x, std::string_view text, TTextLayout layout) override;
    void SetClipRect(const std::optional<TRect>& rect) override;
    void Draw(const TImageList& images, int32_t index, int32_t x, int32_t y) override;
    void DrawFocusRect(const TRect& rect) override;

private:
    int32_t FCharWidth, FCharHeight;
    std::vector<std::string> FOps;
    // Recorded state; nullopt before the first setting so that it is always recorded.
    std::optional<std::string> FPen, FBrush, FFont, FClip;
    void SetState(std::optional<std::string>& state, std::string op);
};

// "clRed", "clHighlight" or "$00BBGGRR", as settings files write colours.
[[nodiscard]] std::string ColorText(TColor color);
[[nodiscard]] std::string RectText(const TRect& rect);

} // namespace kalvet
