// Pages of a printout: the editor's lines laid out for the paper by the editor's own per-line
// pass, split into pages below a header line (file name, page number), and drawn page by page
// onto any canvas. Everything is in the paper's units (device pixels of the printer); the
// editor's fonts, given in screen pixels, are scaled by the ratio of the two resolutions.
#pragma once

#include "editor/model/line_pass.h"
#include "editor/model/memo_paint.h"
#include "platform/graphics.h"
#include "platform/text_metrics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kalvet {

class TCustomSyntaxMemo;

// Resolution the editor's font heights refer to.
inline constexpr int32_t kScreenDpi = 96;

// Font data with its height scaled (at least one pixel), for another resolution.
[[nodiscard]] TFontData ScaledFont(const TFontData& font, double scale);

// Measures fonts as another metrics object measures them scaled.
class TScaledFontMetrics final : public ITextMetrics {
public:
    TScaledFontMetrics(ITextMetrics& inner, double scale) : FInner(inner), FScale(scale) {}
    [[nodiscard]] int32_t AveCharWidth(const TFontData& font) override;
    [[nodiscard]] int32_t CharHeight(const TFontData& font) override;
    [[nodiscard]] int32_t CharWidth(const TFontData& font, char c) override;
    [[nodiscard]] int32_t TextWidth(const TFontData& font, std::string_view text) override;

private:
    const TFontData& Scaled(const TFontData& font);
    ITextMetrics& FInner;
    double FScale;
    TFontData FLastIn, FLastOut; // the pass asks for one font many times in a row
    bool FHasLast = false;
};

// Forwards drawing to another canvas with fonts and pen widths scaled.
class TScaledFontCanvas final : public TCanvas {
public:
    TScaledFontCanvas(TCanvas& inner, double scale) : FInner(inner), FScale(scale) {}
    void SetPen(TColor color, int32_t width, TPenStyle style) override;
    void MoveTo(int32_t x, int32_t y) override { FInner.MoveTo(x, y); }
    void LineTo(int32_t x, int32_t y) override { FInner.LineTo(x, y); }
    void SetBrush(TColor color) override { FInner.SetBrush(color); }
    void FillRect(const TRect& rect) override { FInner.FillRect(rect); }
    void Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) override {
        FInner.Polygon(points);
    }
    void SetFont(const TFontData& font) override { FInner.SetFont(ScaledFont(font, FScale)); }
    [[nodiscard]] int32_t TextWidth(std::string_view text) override {
        return FInner.TextWidth(text);
    }
    [[nodiscard]] int32_t TextHeight(std::string_view text) override {
        return FInner.TextHeight(text);
    }
    void TextOut(int32_t x, int32_t y, std::string_view text) override {
        FInner.TextOut(x, y, text);
    }
    void TextRect(const TRect& cell, int32_t x, std::string_view text,
                  TTextLayout layout) override {
        FInner.TextRect(cell, x, text, layout);
    }
    void SetClipRect(const std::optional<TRect>& rect) override { FInner.SetClipRect(rect); }
    void Draw(const TImageList& images, int32_t index, int32_t x, int32_t y) override {
        FInner.Draw(images, index, x, y);
    }
    void DrawFocusRect(const TRect& rect) override { FInner.DrawFocusRect(rect); }

private:
    TCanvas& FInner;
    double FScale;
};

// Margins of the paper in inches.
struct TPrintMargins {
    double Left = 0.2366666666666667;
    double Top = 0.25;
    double Right = 0.2433333333333333;
    double Bottom = 0.1866666666666667;
};

// The sheet in device units.
struct TPrintPaper {
    int32_t Width = 0, Height = 0;
    int32_t Dpi = kScreenDpi; // device units per inch
};

// Rows [FirstRow, FirstRow + RowCount) of a printed line, the first of them at Top.
struct TPrintPiece {
    int32_t Line = 0;
    int32_t FirstRow = 0;
    int32_t RowCount = 0;
    int32_t Top = 0;
};

struct TPrintPage {
    std::vector<TPrintPiece> Pieces;
};

// The options the printing service starts with: word wrap, block highlight, background colour.
inline constexpr TSyntMemoPrintOptions kDefaultPrintOptions =
    (1u << mpWordWrap) | (1u << mpBlockHighlight) | (1u << mpBackColor);

class TSyntPrintLayout {
public:
    // metrics measures fonts in device units, given their heights in device units.
    TSyntPrintLayout(TCustomSyntaxMemo& memo, ITextMetrics& metrics);
    ~TSyntPrintLayout();
    TSyntPrintLayout(const TSyntPrintLayout&) = delete;
    TSyntPrintLayout& operator=(const TSyntPrintLayout&) = delete;

    TSyntMemoPrintOptions Options = kDefaultPrintOptions;
    TPrintMargins Margins;
    std::string Title;          // the header's left text, UTF-8 (the file name)
    bool SelectionOnly = false; // print only the selection (when the editor has one)

    // Lays out the lines for the paper and splits them into pages. Call again after the
    // text, the options or the paper changed.
    void Paginate(const TPrintPaper& paper);
    [[nodiscard]] int32_t PageCount() const { return int32_t(FPages.size()); }
    [[nodiscard]] const TPrintPage& Page(int32_t index) const { return FPages[size_t(index)]; }
    // "Strona 2 z 7" (UTF-8).
    [[nodiscard]] std::string PageNumberText(int32_t index) const;
    // Where the text goes (line numbers stand left of it) and where the header goes.
    [[nodiscard]] TRect BodyRect() const { return FBody; }
    [[nodiscard]] TRect HeaderRect() const { return FHeader; }
    // Draws one page (header, line numbers, text) onto a canvas in device units.
    void PaintPage(TCanvas& canvas, int32_t index);

private:
    struct TPrintedLine {
        int32_t Line = 0;
        int32_t FromChar = 0;
        int32_t CutAt = -1;
        bool Caption = false; // the cut shows the collapsed range's caption
        std::vector<int32_t> Breaks, Heights;
    };
    [[nodiscard]] TLinePassRequest Request(const TPrintedLine& l) const;
    void LayOut(TPrintedLine& l);
    [[nodiscard]] TPaintTarget Target() const;

    TCustomSyntaxMemo& FMemo;
    ITextMetrics& FDeviceMetrics;
    double FScale = 1.0;
    std::unique_ptr<TScaledFontMetrics> FMetrics;
    std::unique_ptr<TLinePass> FPass;
    std::vector<TPrintedLine> FLines;
    std::vector<TPrintPage> FPages;
    std::vector<std::vector<size_t>> FPieceLines; // FLines index of every piece of a page
    TRect FBody, FHeader;
    int32_t FNumbersLeft = 0; // left edge of the line-number column
    TFontData FHeaderFont;
};

} // namespace kalvet
