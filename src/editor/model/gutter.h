// Settings objects of the gutter (TGutter, TLineNumbers) and the gutter objects the model
// keeps, bookmarks among them. Painting and hit testing belong to the window.
#pragma once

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

// A picture and hint in the gutter at one line.
class TCustomGutterObject {
public:
    virtual ~TCustomGutterObject() = default;
    int32_t Margin = -1;
    int32_t Line = -1;
    int32_t ImageIndex = -1;
    std::string Hint;
    bool SelInvertColors = false;
    TColor BgColor = clNone;
    TColor ForeColor = clNone;
    int32_t Band = -1;
    [[nodiscard]] virtual bool CheckLine(int32_t line) const { return line == Line; }
};

// A numbered bookmark; Line always holds the line of Position.
class TBookmark final : public TCustomGutterObject {
public:
    int32_t BookmarkIndex = 0;
    int32_t Position = 0;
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
