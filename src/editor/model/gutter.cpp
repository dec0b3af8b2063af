// Published properties of the gutter settings and the line-number text.
#include "editor/model/gutter.h"

#include "settings/prop_builders.h"

namespace kalvet {

namespace {
// Describes the gutter and line-number settings as tables of named properties, so that generic
// code can read and write them without knowing the classes. Each simple entry joins a name to a
// getter, a setter and a value equal to the field's initial one in the header. The setters only
// assign the field and do not call OnChange. Apart from the tables, the code sets up the
// line-number font and turns a line index into the text to show.
const TEnumInfo kAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
} // namespace

// Covers only the plain settings: the bands, objects, image lists and collapse pen are not in the
// table and have to be set on the object directly.
const TClassInfo& TGutter::StaticClassInfo() {
    using P = Props<TGutter>;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // usable. When a default changes, change the header's initialiser and the last argument here
    // together.
    static const TClassInfo info{
        "TGutter",
        nullptr,
        {
            P::Bool(
                "Visible", [](const TGutter& o) { return o.Visible; },
                [](TGutter& o, bool v) { o.Visible = v; }, true),
            P::Int(
                "Width", [](const TGutter& o) { return o.Width; },
                [](TGutter& o, int32_t v) { o.Width = v; }, 30),
            P::Color(
                "Color", [](const TGutter& o) { return o.Color; },
                [](TGutter& o, TColor v) { o.Color = v; }, clBtnFace),
            P::Int(
                "ExpBtnBand", [](const TGutter& o) { return o.ExpBtnBand; },
                [](TGutter& o, int32_t v) { o.ExpBtnBand = v; }, -1),
            P::Bool(
                "ShowSeparator", [](const TGutter& o) { return o.ShowSeparator; },
                [](TGutter& o, bool v) { o.ShowSeparator = v; }, true),
            P::Bool(
                "ShowCollapseLine", [](const TGutter& o) { return o.ShowCollapseLine; },
                [](TGutter& o, bool v) { o.ShowCollapseLine = v; }, true),
            P::Bool(
                "DoubleBufered", [](const TGutter& o) { return o.DoubleBufered; },
                [](TGutter& o, bool v) { o.DoubleBufered = v; }, true),
            P::Color(
                "SeparatorColor", [](const TGutter& o) { return o.SeparatorColor; },
                [](TGutter& o, TColor v) { o.SeparatorColor = v; }, clGray),
        }};
    return info;
}

// Only the name is filled in, so the other font data keep the defaults of TFontData. The size is
// set after SetData so that it is applied on top of that data.
TLineNumbers::TLineNumbers() {
    TFontData data;
    data.Name = "Courier New";
    Font.SetData(data);
    Font.SetSize(7);
}

const TClassInfo& TLineNumbers::StaticClassInfo() {
    using P = Props<TLineNumbers>;
    // The names in kAlignmentInfo follow the order of TAlignment, so a new enumerator needs its
    // name at the same place. Font is published by reference, with no setter or default here:
    // changes made through the property act on the member itself.
    static const TClassInfo info{
        "TLineNumbers",
        nullptr,
        {
            P::Bool(
                "Visible", [](const TLineNumbers& o) { return o.Visible; },
                [](TLineNumbers& o, bool v) { o.Visible = v; }, true),
            P::Color(
                "UnderColor", [](const TLineNumbers& o) { return o.UnderColor; },
                [](TLineNumbers& o, TColor v) { o.UnderColor = v; }, clNone),
            P::Int(
                "Margin", [](const TLineNumbers& o) { return o.Margin; },
                [](TLineNumbers& o, int32_t v) { o.Margin = v; }, 2),
            P::Enum(
                "Alignment", kAlignmentInfo, [](const TLineNumbers& o) { return o.Alignment; },
                [](TLineNumbers& o, TAlignment v) { o.Alignment = v; }, taLeftJustify),
            P::Enum(
                "VertAlignment", kVertAlignmentInfo,
                [](const TLineNumbers& o) { return o.VertAlignment; },
                [](TLineNumbers& o, TVertAlignment v) { o.VertAlignment = v; },
                TVertAlignment::vaCenter),
            ObjProp<TLineNumbers>("Font", TFont::StaticClassInfo(),
                                  [](TLineNumbers& o) -> TFont& { return o.Font; }),
            P::Int(
                "Band", [](const TLineNumbers& o) { return o.Band; },
                [](TLineNumbers& o, int32_t v) { o.Band = v; }, -1),
            P::Int(
                "FirstLineNumber", [](const TLineNumbers& o) { return o.FirstLineNumber; },
                [](TLineNumbers& o, int32_t v) { o.FirstLineNumber = v; }, 1),
            P::Int(
                "NumberingStart", [](const TLineNumbers& o) { return o.NumberingStart; },
                [](TLineNumbers& o, int32_t v) { o.NumberingStart = v; }, -1),
            P::Int(
                "NumberingEnd", [](const TLineNumbers& o) { return o.NumberingEnd; },
                [](TLineNumbers& o, int32_t v) { o.NumberingEnd = v; }, -1),
        }};
    return info;
}

// NumberingStart and NumberingEnd are one-based line positions, both inclusive, and not displayed
// numbers; zero or a negative value switches that limit off. If both are set and the start lies
// after the end, no line gets a number.
std::string TLineNumbers::LineNumberText(int32_t line) const {
    if (NumberingStart > 0 && line + 1 < NumberingStart) return {};
    if (NumberingEnd > 0 && line + 1 > NumberingEnd) return {};
    // The first numbered line shows FirstLineNumber. With NumberingStart 5 and FirstLineNumber 1,
    // index 3 is the fourth line and stays empty, while index 4 gives 4 + 1 - 4 = 1. Without a
    // start limit nothing is subtracted, so index 0 shows FirstLineNumber.
    return std::to_string(line + FirstLineNumber - (NumberingStart > 0 ? NumberingStart - 1 : 0));
}

} // namespace kalvet
