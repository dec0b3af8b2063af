// Settings objects of the gutter (TGutter, TLineNumbers) and the gutter objects the model
// keeps, bookmarks among them. Painting and hit testing belong to the window.
#pragma once

#include "editor/model/gutter_images.h"
#include "platform/graphics.h"
#include "settings/font.h"
#include "settings/properties.h"
#include "syntax/lexer_model.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kalvet {

// Mouse buttons and the shift state of a mouse or key event.
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
using TShiftState = uint8_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16,
                             ssMiddle = 32, ssDouble = 64;

// A picture and hint in the gutter at one line.
class TCustomGutterObject {
public:
    virtual ~TCustomGutterObject() = default;
    int32_t Margin = -1;
    int32_t Line = -1;
    int32_t ImageIndex = -1;
    std::string Hint;
    // Pictures of this object; nullptr: the gutter's Images.
    const TImageList* ImageList = nullptr;
    bool SelInvertColors = false;
    TColor BgColor = clNone;
    TColor ForeColor = clNone;
    int32_t Band = -1;
    // Where the last gutter layout placed the picture; empty without a usable picture.
    TRect ImageRect;
    // May change the answer of CheckLine.
    std::function<void(TCustomGutterObject& sender, int32_t line, bool& show)> OnCheckLine;
    std::function<void(TCustomGutterObject& sender, int32_t line, TShiftState shift)> OnClick;
    [[nodiscard]] virtual bool CheckLine(int32_t line) {
        bool show = line == Line;
        if (OnCheckLine) OnCheckLine(*this, line, show);
        return show;
    }
};

// An application-placed gutter object (item of TGutter::Objects).
class TGutterObject final : public TCustomGutterObject {};

// A numbered bookmark; Line always holds the line of Position.
class TBookmark final : public TCustomGutterObject {
public:
    int32_t BookmarkIndex = 0;
    int32_t Position = 0;
};

// A vertical band of the gutter; a width <= 0 takes no room.
struct TGutterBand {
    int32_t Width = 0;
    TColor Color = clNone; // clNone: the gutter's Color
    TColor LeftBound = clNone;
    TColor RightBound = clNone;
};

// Line states shown as band colours; Band -1 shows none.
struct TLineStateDisplay {
    int32_t Band = -1;
    TColor NewColor = clGreen;
    TColor ModifiedColor = clYellow;
};

class TGutter final : public TPersistent {
public:
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    bool Visible = true;
    int32_t Width = 30;
    TColor Color = clBtnFace;
    int32_t ExpBtnBand = -1;
    bool ShowSeparator = true;
    bool ShowCollapseLine = true;
    bool DoubleBufered = true;
    TColor SeparatorColor = clGray;
    // Pictures of gutter objects without their own list; nullptr: none.
    const TImageList* Images = nullptr;
    // The two fold buttons; nullptr or empty: "+" and "-" as text.
    const TImageList* ExpandButtons = &StdExpandButtons();
    std::vector<TGutterBand> Bands;
    std::vector<std::unique_ptr<TGutterObject>> Objects;
    TColor CollapsePenColor = clGray;
    int32_t CollapsePenWidth = 1;
    std::function<void()> OnChange;
};

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

class TLineNumbers final : public TPersistent {
public:
    TLineNumbers();
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    bool Visible = true;
    TColor UnderColor = clNone;
    int32_t Margin = 2;
    TAlignment Alignment = taLeftJustify;
    TVertAlignment VertAlignment = TVertAlignment::vaCenter;
    TFont Font;
    int32_t Band = -1;
    int32_t FirstLineNumber = 1;
    int32_t NumberingStart = -1;
    int32_t NumberingEnd = -1;
    std::function<void()> OnChange;
    // The number shown at a zero-based line, empty when the line is not numbered.
    [[nodiscard]] std::string LineNumberText(int32_t line) const;
};

} // namespace kalvet
