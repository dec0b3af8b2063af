// Published properties of the editor, in the order in which stores write them.
#include "editor/model/memo.h"

#include "settings/prop_builders.h"

namespace kalvet {

// Describes the editor's properties at run time, so that generic code can read and write them by
// name. Each scalar entry ties a name to a getter, a setter and a default, while nested objects
// such as the gutter and the font are handed out by reference and bring a class table of their
// own. TSyntaxMemo hangs an empty table under the editor's, and EditorSettingsProperties picks out
// a subset of the same names, with dots to reach into nested objects.
const TClassInfo& TCustomSyntaxMemo::StaticClassInfo() {
    using M = TCustomSyntaxMemo;
    using P = Props<M>;
    // Built once, on the first call, and shared by all editors: the lambdas capture nothing and
    // get the object as their argument. Some entries go through a setter method, as WordWrap does,
    // and others assign the member directly, as RightMargin does. The object entries have no
    // setter, so a nested object is filled in place and never replaced.
    static const TClassInfo info{
        "TCustomSyntaxMemo",
        &TComponent::StaticClassInfo(),
        {
            P::Bool(
                "ReadOnly", [](const M& o) { return o.ReadOnly(); },
                [](M& o, bool v) { o.SetReadOnly(v); }, false),
            P::Bool(
                "ReplaceMode", [](const M& o) { return o.ReplaceMode(); },
                [](M& o, bool v) { o.SetReplaceMode(v); }, false),
            P::Int(
                "UndoLimit", [](const M& o) { return o.UndoLimit(); },
                [](M& o, int32_t v) { o.SetUndoLimit(v); }, 1000),
            P::Enum(
                "TabMode", kTabModeInfo, [](const M& o) { return o.TabMode(); },
                [](M& o, TTabMode v) { o.SetTabMode(v); }, tmSpaces),
            ObjProp<M>("TabList", TTabList::StaticClassInfo(),
                       [](M& o) -> TTabList& { return o.TabList(); }),
            P::Int(
                "BlockIndent", [](const M& o) { return o.BlockIndent(); },
                [](M& o, int32_t v) { o.SetBlockIndent(v); }, 2),
            P::Bool(
                "WordWrap", [](const M& o) { return o.WordWrap(); },
                [](M& o, bool v) { o.SetWordWrap(v); }, false),
            P::Int(
                "RightMargin", [](const M& o) { return o.RightMargin; },
                [](M& o, int32_t v) { o.RightMargin = v; }, 80),
            P::Bool(
                "ShowRightMargin", [](const M& o) { return o.ShowRightMargin; },
                [](M& o, bool v) { o.ShowRightMargin = v; }, true),
            P::Color(
                "RightMarginColor", [](const M& o) { return o.RightMarginColor; },
                [](M& o, TColor v) { o.RightMarginColor = v; }, clBtnFace),
            P::Int(
                "TextMargin", [](const M& o) { return o.TextMargin; },
                [](M& o, int32_t v) { o.TextMargin = v; }, 2),
            P::Int(
                "LineSpacing", [](const M& o) { return o.LineSpacing; },
                [](M& o, int32_t v) { o.LineSpacing = v; }, 0),
            P::Int(
                "CollapseLevel", [](const M& o) { return o.CollapseLevel; },
                [](M& o, int32_t v) { o.CollapseLevel = v; }, -1),
            P::Color(
                "CollapseBreakColor", [](const M& o) { return o.CollapseBreakColor; },
                [](M& o, TColor v) { o.CollapseBreakColor = v; }, clSilver),
            P::Int(
                "StapleOffset", [](const M& o) { return o.StapleOffset; },
                [](M& o, int32_t v) { o.StapleOffset = v; }, 2),
            P::Bool(
                "IncSearchBack", [](const M& o) { return o.IncSearchBack; },
                [](M& o, bool v) { o.IncSearchBack = v; }, false),
            P::Bool(
                "IncSearchIgnoreCase", [](const M& o) { return o.IncSearchIgnoreCase; },
                [](M& o, bool v) { o.IncSearchIgnoreCase = v; }, true),
            P::Bool(
                "DefaultPopup", [](const M& o) { return o.DefaultPopup; },
                [](M& o, bool v) { o.DefaultPopup = v; }, true),
            ObjProp<M>("LineNumbers", TLineNumbers::StaticClassInfo(),
                       [](M& o) -> TLineNumbers& { return o.LineNumbers(); }),
            ObjProp<M>("Gutter", TGutter::StaticClassInfo(),
                       [](M& o) -> TGutter& { return o.Gutter(); }),
            P::Color(
                "Color", [](const M& o) { return o.Color; }, [](M& o, TColor v) { o.Color = v; },
                clWindow),
            ObjProp<M>("Font", TFont::StaticClassInfo(), [](M& o) -> TFont& { return o.Font(); }),
            IntPropDef<M>(
                "Options", TPropKind::Set, [](const M& o) { return o.Options(); },
                [](M& o, int64_t v) {
                    // One bit per name: with 29 names the values 0 to 536870911 pass, and a
                    // negative value or a bit without a name is refused before the editor is
                    // touched. The shift is done in 64 bits so that the limit still fits if the
                    // list grows to 32 names. The bound follows the name list, so a new option
                    // needs its name there as well as its enumerator.
                    if (v < 0 || v >= (int64_t(1) << kSyntaxMemoOptionInfo.Names.size()))
                        throw EPropertyError("Invalid value of TSyntaxMemoOptions");
                    // The range check comes first because this cast keeps only the low 32 bits:
                    // 4294967296 would otherwise arrive as an empty set.
                    o.SetOptions(TSyntaxMemoOptions(v));
                },
                kDefaultMemoOptions, &kSyntaxMemoOptionInfo),
        }};
    return info;
}

// Adds no properties of its own; what distinguishes the class here is its name and the link to the
// parent table, through which the inherited entries are reached.
const TClassInfo& TSyntaxMemo::StaticClassInfo() {
    static const TClassInfo info{"TSyntaxMemo", &TCustomSyntaxMemo::StaticClassInfo(), {}};
    return info;
}

// The names are plain text that the compiler does not compare with the table above, so renaming a
// property means changing it here too. A dotted name goes through an object entry first:
// TabList.AsString leads to the string property in the tab list's own table. Font and
// LineNumbers.Font name whole objects instead of single values.
const std::vector<std::string>& EditorSettingsProperties() {
    // Callers get a reference to this one list, which lasts until the program ends; one that needs
    // a different selection has to copy it.
    static const std::vector<std::string> names = {"Color",
                                                   "ReplaceMode",
                                                   "UndoLimit",
                                                   "TabMode",
                                                   "ShowRightMargin",
                                                   "RightMarginColor",
                                                   "RightMargin",
                                                   "BlockIndent",
                                                   "CollapseLevel",
                                                   "Options",
                                                   "Gutter.Color",
                                                   "Gutter.Visible",
                                                   "Gutter.Width",
                                                   "TabList.AsString",
                                                   "LineNumbers.Visible",
                                                   "LineNumbers.Font",
                                                   "Font"};
    return names;
}

} // namespace kalvet
