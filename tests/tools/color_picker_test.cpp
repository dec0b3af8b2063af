// The colour picker's state machine over an injected image: sampling on press and while
// dragging, the panel texts, insertion and the panel's place.
#include "tools/color_picker.h"

#include <gtest/gtest.h>

namespace {

using kalvet::TColor;
using kalvet::TColorPicker;

// A 4 x 1 image: black, white, (5, 10, 200) and pure red.
class StripImage final : public kalvet::IPickerImage {
public:
    [[nodiscard]] TColor PixelAt(int32_t x, int32_t y) const override {
        // TColor keeps red in the lowest byte, so 0xC80A05 is red 5, green 10, blue 200, and
        // 0x0000FF is red, not blue.
        static constexpr TColor kPixels[] = {0x000000, 0xFFFFFF, 0xC80A05, 0x0000FF};
        // The range tests come before the index, so a point off the strip reads as black and never
        // reaches past the array.
        return y == 0 && x >= 0 && x < 4 ? kPixels[x] : 0;
    }
};

// The four texts compare as one value; the stream operator below lets a failed EXPECT_EQ print
// them.
struct Panel {
    std::string r, g, b, html;
    bool operator==(const Panel&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Panel& p) {
    return os << p.r << ' ' << p.g << ' ' << p.b << ' ' << p.html;
}
Panel PanelOf(const TColorPicker& picker) {
    return {picker.RedText(), picker.GreenText(), picker.BlueText(), picker.HtmlText()};
}

class ColorPicker : public testing::Test {
protected:
    void SetUp() override { FPicker.SetImage(&FImage); }
    // Declared before FPicker, which holds its address: members are destroyed in reverse order, so
    // the image outlives the picker.
    StripImage FImage;
    TColorPicker FPicker;
};

TEST_F(ColorPicker, ShowsTheColourUnderTheMouseWhileAButtonIsHeld) {
    // Before the first sample the decimals read 000, yet a sampled 5 reads "R:5" without padding;
    // only the HTML value has fixed width.
    const Panel initial{"R:000", "G:000", "B:000", "HTML: #000000"};
    const Panel white{"R:255", "G:255", "B:255", "HTML: #FFFFFF"};
    const Panel custom{"R:5", "G:10", "B:200", "HTML: #050AC8"};
    EXPECT_EQ(PanelOf(FPicker), initial);
    FPicker.MouseMove(1, 0); // no button: nothing sampled
    EXPECT_EQ(PanelOf(FPicker), initial);
    EXPECT_FALSE(FPicker.Tracking());
    FPicker.MouseDown(); // samples where the mouse last moved
    EXPECT_TRUE(FPicker.Tracking());
    EXPECT_EQ(PanelOf(FPicker), white);
    FPicker.MouseMove(2, 0); // dragging samples
    EXPECT_EQ(PanelOf(FPicker), custom);
    FPicker.MouseUp();
    FPicker.MouseMove(3, 0); // released: the panel keeps the last colour
    EXPECT_EQ(PanelOf(FPicker), custom);
    EXPECT_EQ(FPicker.Color(), 0xC80A05);
    // The position is recorded with no button held too, which is what lets MouseDown sample
    // without a move of its own.
    EXPECT_EQ(FPicker.LastMouseX, 3);
}

TEST(ColorPickerClick, WithoutMovementSamplesTheOrigin) {
    TColorPicker picker;
    // Only the origin is red here; a press that started from another point would read 0 and show
    // #000000.
    const class : public kalvet::IPickerImage {
        [[nodiscard]] TColor PixelAt(int32_t x, int32_t y) const override {
            return x == 0 && y == 0 ? 0x0000FF : 0;
        }
    } image;
    picker.SetImage(&image);
    picker.MouseDown();
    EXPECT_EQ(picker.HtmlText(), "HTML: #FF0000");
    EXPECT_EQ(picker.RedText(), "R:255");
}

TEST_F(ColorPicker, InsertsTheColourReplacingTheSelection) {
    kalvet::TSyntaxMemo memo;
    memo.Lines().SetText("color: x;");
    // Offset 7, length 1 is the x: "color:" takes 0 to 5 and the blank 6.
    memo.SetSelection(7, 1);
    FPicker.MouseMove(2, 0);
    FPicker.MouseDown();
    FPicker.Insert(memo);
    EXPECT_EQ(memo.Lines().Text(), "color: #050AC8;");
}

TEST(ColorPickerPanel, SitsThirtyPixelsFromTheRightAndBottomEdges) {
    // Both sizes give the same distances, 185 and 98. Less the margin of 30 that leaves a panel of
    // 155 by 68: 1920 - 30 - 155 = 1735 and 1080 - 30 - 68 = 982.
    EXPECT_EQ(TColorPicker::PanelPosition(1920, 1080), (kalvet::TPoint{1735, 982}));
    EXPECT_EQ(TColorPicker::PanelPosition(800, 600), (kalvet::TPoint{615, 502}));
}

} // namespace
