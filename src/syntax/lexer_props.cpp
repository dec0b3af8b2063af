// Published property tables of the lexer model, in the order in which lexer library
// files store them.
#include "settings/prop_builders.h"
#include "syntax/lexer_model.h"

#include <climits>
#include <cstdint>
#include <optional>

namespace kalvet {

// Builds the runtime property tables through which generic code can read and write lexer objects
// by property name. A table names its class, points to the parent's table or to nullptr, and lists
// properties as a name, accessor lambdas and, for many of them, a default value. Tables are
// function-local statics built on first call, and building one first builds the parent and nested
// tables it refers to. TSyntAnalyzer sits at the top, reaching formats, rules, templates and the
// grammar object through nested tables. Both the order of entries and the spelling of the name
// strings belong to the stored format, so neither is free to change.
const TEnumInfo kVertAlignmentInfo{"TVertAlignment", {"vaTop", "vaCenter", "vaBottom"}};
// A table holds names but no numeric values, so a name's position is the one link to its
// enumerator. Here "ftFontAttr" is at position 1 and must stay there while TFormatType::ftFontAttr
// is 1. Inserting a name in the middle without the same change in the enum would shift the meaning
// of the later ones.
const TEnumInfo kFormatTypeInfo{"TFormatType",
                                {"ftCustomFont", "ftFontAttr", "ftColor", "ftBackGround"}};
// Shared by the four BorderType properties of TSyntaxFormat, so a change here affects every side
// of the border at once.
const TEnumInfo kBorderLineTypeInfo{"TBorderLineType",
                                    {"blNone", "blSolid", "blDash", "blDot", "blDashDot",
                                     "blDashDotDot", "blSolid2", "blSolid3", "blWavyLine",
                                     "blDouble"}};
const TEnumInfo kTagBlockTypeInfo{"TTagBlockType",
                                  {"btTagDetect", "btLineBreak", "btRangeStart", "btRangeEnd"}};
const TEnumInfo kLineBreakPosInfo{"TLineBreakPos", {"lbTop", "lbBottom"}};
const TEnumInfo kDynamicHighlightInfo{"TDynamicHighlight",
                                      {"dhNone", "dhBound", "dhRangeNoBound", "dhRange"}};
// The strings are separate from the C++ identifiers: renaming an enumerator leaves the stored text
// as it is, while editing a string changes which text is recognised.
const TEnumInfo kHighlightPosInfo{
    "THighlightPos",
    {"cpAny", "cpBound", "cpBoundTag", "cpRange", "cpBoundTagBegin", "cpOutOfRange"}};
const TEnumInfo kTagConditionTypeInfo{"TTagConditionType",
                                      {"tcEqual", "tcNotEqual", "tcMask", "tcSkip"}};

// Root of the item tables: TSyntaxFormat and TRuleCollectionItem name it as parent, and the rule
// classes reach it through the latter. A property added here therefore becomes part of those
// classes too, and its name must not clash with one they already list.
const TClassInfo& TSyntCollectionItem::StaticClassInfo() {
    using P = Props<TSyntCollectionItem>;
    // The static is initialised once, on the first call, and C++ makes that initialisation
    // thread-safe. Callers get a reference to the same object for the rest of the program, so the
    // address can serve as a parent pointer in other tables.
    static const TClassInfo info{
        "TSyntCollectionItem",
        nullptr,
        {
            P::Str(
                "DisplayName", [](const TSyntCollectionItem& o) { return o.DisplayName(); },
                [](TSyntCollectionItem& o, const std::string& v) { o.SetDisplayName(v); }),
            P::Bool(
                "Enabled", [](const TSyntCollectionItem& o) { return o.Enabled(); },
                [](TSyntCollectionItem& o, bool v) { o.SetEnabled(v); }, true),
        }};
    return info;
}

// Combines the inherited DisplayName and Enabled with fifteen properties of its own. The table is
// used in three places: the Styles of TSyntStyles, and the Formats and DefaultStyle of
// TSyntAnalyzer. A change to it therefore reaches those stored structures as well.
const TClassInfo& TSyntaxFormat::StaticClassInfo() {
    using P = Props<TSyntaxFormat>;
    // An immediately invoked lambda is used because the border entries come from a loop, which a
    // braced initialiser cannot hold. The static still receives a finished table, so no caller
    // sees a half-filled Props list.
    static const TClassInfo info = [] {
        TClassInfo c{"TSyntaxFormat", &TSyntCollectionItem::StaticClassInfo(), {}};
        // The entry has no setter: the lambda hands out the format's own TFont, which is then
        // filled in place. The explicit TFont& return type matters, since a lambda without it
        // would deduce a plain value and changes would land in a copy.
        c.Props.push_back(ObjProp<TSyntaxFormat>(
            "Font", TFont::StaticClassInfo(), [](TSyntaxFormat& o) -> TFont& { return o.Font(); }));
        // The last argument is the value that counts as default and can be left out when saving.
        // It has to agree with what a newly created object holds: if the two differed, an omitted
        // value would come back as the constructor's value, not as the one saved.
        c.Props.push_back(P::Color(
            "BgColor", [](const TSyntaxFormat& o) { return o.BgColor(); },
            [](TSyntaxFormat& o, TColor v) { o.SetBgColor(v); }, clNone));
        c.Props.push_back(P::Enum(
            "VertAlignment", kVertAlignmentInfo,
            [](const TSyntaxFormat& o) { return o.VertAlignment(); },
            [](TSyntaxFormat& o, TVertAlignment v) { o.SetVertAlignment(v); },
            TVertAlignment::vaCenter));
        c.Props.push_back(P::Enum(
            "FormatType", kFormatTypeInfo, [](const TSyntaxFormat& o) { return o.FormatType(); },
            [](TSyntaxFormat& o, TFormatType v) { o.SetFormatType(v); }, TFormatType::ftFontAttr));
        c.Props.push_back(P::Bool(
            "Hidden", [](const TSyntaxFormat& o) { return o.Hidden(); },
            [](TSyntaxFormat& o, bool v) { o.SetHidden(v); }, false));
        // The position in both name arrays is the side index handed to BorderTypes and
        // BorderColors: 0 left, 1 top, 2 right, 3 bottom. The arrays must keep the same order, or
        // a side's type and colour would be stored under names of different sides.
        static const std::string typeNames[] = {"BorderTypeLeft", "BorderTypeTop",
                                                "BorderTypeRight", "BorderTypeBottom"};
        static const std::string colorNames[] = {"BorderColorLeft", "BorderColorTop",
                                                 "BorderColorRight", "BorderColorBottom"};
        // Type and colour alternate, giving BorderTypeLeft, BorderColorLeft, BorderTypeTop,
        // BorderColorTop and so on, eight entries in total. Splitting this into two loops would
        // group the types before the colours and change the stored order.
        for (int side = 0; side < 4; ++side) {
            // The lambdas capture side by value because they are called long after the loop has
            // ended. A reference capture would refer to a variable that no longer exists.
            c.Props.push_back(P::Enum(
                typeNames[side], kBorderLineTypeInfo,
                [side](const TSyntaxFormat& o) { return o.BorderTypes(side); },
                [side](TSyntaxFormat& o, TBorderLineType v) { o.SetBorderTypes(side, v); },
                TBorderLineType::blNone));
            c.Props.push_back(P::Color(
                colorNames[side], [side](const TSyntaxFormat& o) { return o.BorderColors(side); },
                [side](TSyntaxFormat& o, TColor v) { o.SetBorderColors(side, v); }, clBlack));
        }
        c.Props.push_back(P::Bool(
            "MultiLineBorder", [](const TSyntaxFormat& o) { return o.MultiLineBorder(); },
            [](TSyntaxFormat& o, bool v) { o.SetMultiLineBorder(v); }, false));
        c.Props.push_back(P::Bool(
            "ReadOnly", [](const TSyntaxFormat& o) { return o.ReadOnly(); },
            [](TSyntaxFormat& o, bool v) { o.SetReadOnly(v); }, false));
        return c;
    }();
    return info;
}

// Common base of TTokenRule, TTagBlockCondition and TSubAnalyzerRule, placed between them and
// TSyntCollectionItem. StyleName and BlockName are plain strings here, so loading them stores a
// name and does not need the style or block to exist at that moment.
const TClassInfo& TRuleCollectionItem::StaticClassInfo() {
    using P = Props<TRuleCollectionItem>;
    static const TClassInfo info{
        "TRuleCollectionItem",
        &TSyntCollectionItem::StaticClassInfo(),
        {
            P::Str(
                "StyleName", [](const TRuleCollectionItem& o) { return o.StyleName(); },
                [](TRuleCollectionItem& o, const std::string& v) { o.SetStyleName(v); }),
            P::Str(
                "BlockName", [](const TRuleCollectionItem& o) { return o.BlockName(); },
                [](TRuleCollectionItem& o, const std::string& v) { o.SetBlockName(v); }),
            P::Bool(
                "StrictParent", [](const TRuleCollectionItem& o) { return o.StrictParent(); },
                [](TRuleCollectionItem& o, bool v) { o.SetStrictParent(v); }, false),
            P::Bool(
                "NotParent", [](const TRuleCollectionItem& o) { return o.NotParent(); },
                [](TRuleCollectionItem& o, bool v) { o.SetNotParent(v); }, false),
            P::Bool(
                "AlwaysEnabled", [](const TRuleCollectionItem& o) { return o.AlwaysEnabled(); },
                [](TRuleCollectionItem& o, bool v) { o.SetAlwaysEnabled(v); }, false),
        }};
    return info;
}

// ColumnFrom and ColumnTo pass std::nullopt where TokenType passes 0, so they declare no default.
// A column of 0 is therefore an ordinary value to be stored, whereas a TokenType of 0 counts as
// default. Replacing nullopt with 0 would alter which values appear in saved files.
const TClassInfo& TTokenRule::StaticClassInfo() {
    using P = Props<TTokenRule>;
    static const TClassInfo info{
        "TTokenRule",
        &TRuleCollectionItem::StaticClassInfo(),
        {
            P::Int(
                "TokenType", [](const TTokenRule& o) { return o.TokenType(); },
                [](TTokenRule& o, int32_t v) { o.SetTokenType(v); }, 0),
            P::Str(
                "Expression", [](const TTokenRule& o) { return o.Expression(); },
                [](TTokenRule& o, const std::string& v) { o.SetExpression(v); }),
            P::Int(
                "ColumnFrom", [](const TTokenRule& o) { return o.ColumnFrom(); },
                [](TTokenRule& o, int32_t v) { o.SetColumnFrom(v); }, std::nullopt),
            P::Int(
                "ColumnTo", [](const TTokenRule& o) { return o.ColumnTo(); },
                [](TTokenRule& o, int32_t v) { o.SetColumnTo(v); }, std::nullopt),
        }};
    return info;
}

// Describes one element of a block rule's ConditionList. It has no parent table, so DisplayName,
// Enabled and the rule properties do not exist for a condition.
const TClassInfo& TSingleTagCondition::StaticClassInfo() {
    using P = Props<TSingleTagCondition>;
    static const TClassInfo info{
        "TSingleTagCondition",
        nullptr,
        {
            ListProp<TSingleTagCondition>(
                "TagList", [](const TSingleTagCondition& o) { return o.TagList(); },
                [](TSingleTagCondition& o, const std::vector<std::string>& v) { o.SetTagList(v); }),
            P::Enum(
                "CondType", kTagConditionTypeInfo,
                [](const TSingleTagCondition& o) { return o.CondType(); },
                [](TSingleTagCondition& o, TTagConditionType v) { o.SetCondType(v); },
                TTagConditionType::tcEqual),
            IntPropDef<TSingleTagCondition>(
                "TokenTypes", TPropKind::Cardinal,
                [](const TSingleTagCondition& o) { return o.TokenTypes(); },
                [](TSingleTagCondition& o, int64_t v) {
                    // The value arrives as int64_t so that both signed and unsigned 32-bit
                    // spellings of the same bits can be accepted. For example, -1 and 4294967295
                    // both pass, while 5000000000 throws. The check comes before the setter, so a
                    // rejected value leaves the condition unchanged.
                    if (v < INT32_MIN || v > int64_t(UINT32_MAX))
                        throw EPropertyError("Integer out of range");
                    // The conversion wraps modulo 2^32, which keeps the bit pattern: -1 becomes
                    // 4294967295 and -2147483648 becomes 2147483648.
                    o.SetTokenTypes(static_cast<uint32_t>(v));
                },
                0),
            P::Bool(
                "IgnoreCase", [](const TSingleTagCondition& o) { return o.IgnoreCase(); },
                [](TSingleTagCondition& o, bool v) { o.SetIgnoreCase(v); }, false),
        }};
    return info;
}

// Adds the block settings to the chain TRuleCollectionItem, TSyntCollectionItem. ConditionList is
// exposed as a reference to the rule's own collection and so is filled in place, while the other
// entries go through setters. TokenType shares its name with the TTokenRule property but has
// default -1 instead of 0, so a 0 here is a value to be stored. TreeItemImage and TreeGroupImage
// also default to -1.
const TClassInfo& TTagBlockCondition::StaticClassInfo() {
    using P = Props<TTagBlockCondition>;
    using B = TTagBlockCondition;
    // Building this table calls TSingleTagCondition::StaticClassInfo(), so the element table is
    // complete before ConditionList refers to it. A new property belongs at the position where the
    // files store it, not simply at the end.
    static const TClassInfo info{
        "TTagBlockCondition",
        &TRuleCollectionItem::StaticClassInfo(),
        {
            P::Enum(
                "BlockType", kTagBlockTypeInfo, [](const B& o) { return o.BlockType(); },
                [](B& o, TTagBlockType v) { o.SetBlockType(v); }, TTagBlockType::btRangeStart),
            CollProp<B>("ConditionList", TSingleTagCondition::StaticClassInfo(),
                        [](B& o) -> TConditionCollection& { return o.ConditionList(); }),
            P::Int(
                "IdentIndex", [](const B& o) { return o.IdentIndex(); },
                [](B& o, int32_t v) { o.SetIdentIndex(v); }, 0),
            P::Enum(
                "LinePos", kLineBreakPosInfo, [](const B& o) { return o.LinePos(); },
                [](B& o, TLineBreakPos v) { o.SetLinePos(v); }, TLineBreakPos::lbTop),
            P::Int(
                "BlockOffset", [](const B& o) { return o.BlockOffset(); },
                [](B& o, int32_t v) { o.SetBlockOffset(v); }, 0),
            P::Str(
                "BlockEnd", [](const B& o) { return o.BlockEnd(); },
                [](B& o, const std::string& v) { o.SetBlockEnd(v); }),
            P::Bool(
                "EndOfTextClose", [](const B& o) { return o.EndOfTextClose(); },
                [](B& o, bool v) { o.SetEndOfTextClose(v); }, false),
            P::Bool(
                "NotCollapsed", [](const B& o) { return o.NotCollapsed(); },
                [](B& o, bool v) { o.SetNotCollapsed(v); }, false),
            P::Bool(
                "SameIdent", [](const B& o) { return o.SameIdent(); },
                [](B& o, bool v) { o.SetSameIdent(v); }, false),
            P::Bool(
                "Highlight", [](const B& o) { return o.Highlight(); },
                [](B& o, bool v) { o.SetHighlight(v); }, false),
            P::Bool(
                "InvertColors", [](const B& o) { return o.InvertColors(); },
                [](B& o, bool v) { o.SetInvertColors(v); }, false),
            P::Bool(
                "DisplayInTree", [](const B& o) { return o.DisplayInTree(); },
                [](B& o, bool v) { o.SetDisplayInTree(v); }, true),
            P::Str(
                "NameFmt", [](const B& o) { return o.NameFmt(); },
                [](B& o, const std::string& v) { o.SetNameFmt(v); }),
            P::Str(
                "GroupFmt", [](const B& o) { return o.GroupFmt(); },
                [](B& o, const std::string& v) { o.SetGroupFmt(v); }),
            P::Bool(
                "RefToCondEnd", [](const B& o) { return o.RefToCondEnd(); },
                [](B& o, bool v) { o.SetRefToCondEnd(v); }, false),
            P::Enum(
                "DynHighlight", kDynamicHighlightInfo, [](const B& o) { return o.DynHighlight(); },
                [](B& o, TDynamicHighlight v) { o.SetDynHighlight(v); }, TDynamicHighlight::dhNone),
            P::Enum(
                "HighlightPos", kHighlightPosInfo, [](const B& o) { return o.HighlightPos(); },
                [](B& o, THighlightPos v) { o.SetHighlightPos(v); }, THighlightPos::cpBound),
            P::Bool(
                "DynSelectMin", [](const B& o) { return o.DynSelectMin(); },
                [](B& o, bool v) { o.SetDynSelectMin(v); }, false),
            P::Bool(
                "CancelNextRules", [](const B& o) { return o.CancelNextRules(); },
                [](B& o, bool v) { o.SetCancelNextRules(v); }, false),
            P::Bool(
                "DrawStaple", [](const B& o) { return o.DrawStaple(); },
                [](B& o, bool v) { o.SetDrawStaple(v); }, false),
            P::Int(
                "GroupIndex", [](const B& o) { return o.GroupIndex(); },
                [](B& o, int32_t v) { o.SetGroupIndex(v); }, 0),
            P::Str(
                "CollapseFmt", [](const B& o) { return o.CollapseFmt(); },
                [](B& o, const std::string& v) { o.SetCollapseFmt(v); }),
            P::Bool(
                "SelfClose", [](const B& o) { return o.SelfClose(); },
                [](B& o, bool v) { o.SetSelfClose(v); }, false),
            P::Bool(
                "NoEndRule", [](const B& o) { return o.NoEndRule(); },
                [](B& o, bool v) { o.SetNoEndRule(v); }, false),
            P::Str(
                "GrammaRuleName", [](const B& o) { return o.GrammaRuleName(); },
                [](B& o, const std::string& v) { o.SetGrammaRuleName(v); }),
            P::Int(
                "TokenType", [](const B& o) { return o.TokenType(); },
                [](B& o, int32_t v) { o.SetTokenType(v); }, -1),
            P::Str(
                "TreeItemStyle", [](const B& o) { return o.TreeItemStyle(); },
                [](B& o, const std::string& v) { o.SetTreeItemStyle(v); }),
            P::Str(
                "TreeGroupStyle", [](const B& o) { return o.TreeGroupStyle(); },
                [](B& o, const std::string& v) { o.SetTreeGroupStyle(v); }),
            P::Int(
                "TreeItemImage", [](const B& o) { return o.TreeItemImage(); },
                [](B& o, int32_t v) { o.SetTreeItemImage(v); }, -1),
            P::Int(
                "TreeGroupImage", [](const B& o) { return o.TreeGroupImage(); },
                [](B& o, int32_t v) { o.SetTreeGroupImage(v); }, -1),
        }};
    return info;
}

// SyntAnalyzer is published as a Component property but carried as a string through
// SyntAnalyzerName, so the rule holds the name of the other analyzer. Not nesting the
// TSyntAnalyzer table is also what keeps the tables free of a cycle: that table calls this
// function while it is being built, and calling back into it would re-enter a static under
// initialisation, which is undefined behaviour.
const TClassInfo& TSubAnalyzerRule::StaticClassInfo() {
    using P = Props<TSubAnalyzerRule>;
    using R = TSubAnalyzerRule;
    static const TClassInfo info{
        "TSubAnalyzerRule",
        &TRuleCollectionItem::StaticClassInfo(),
        {
            P::Str(
                "StartExpression", [](const R& o) { return o.StartExpression(); },
                [](R& o, const std::string& v) { o.SetStartExpression(v); }),
            P::Str(
                "EndExpression", [](const R& o) { return o.EndExpression(); },
                [](R& o, const std::string& v) { o.SetEndExpression(v); }),
            StrProp<R>(
                "SyntAnalyzer", [](const R& o) { return o.SyntAnalyzerName(); },
                [](R& o, const std::string& v) { o.SetSyntAnalyzerName(v); }, TPropKind::Component),
            P::Bool(
                "FromTextBegin", [](const R& o) { return o.FromTextBegin(); },
                [](R& o, bool v) { o.SetFromTextBegin(v); }, false),
            P::Bool(
                "ToTextEnd", [](const R& o) { return o.ToTextEnd(); },
                [](R& o, bool v) { o.SetToTextEnd(v); }, false),
        }};
    return info;
}

// The accessors work directly on public data members, so assigning a property runs no setter
// logic. Name and Description state a const std::string& return type so that reading yields the
// member itself; without it the lambda would return a copy.
const TClassInfo& TCodeTemplate::StaticClassInfo() {
    using P = Props<TCodeTemplate>;
    using T = TCodeTemplate;
    static const TClassInfo info{
        "TCodeTemplate",
        nullptr,
        {
            P::Str(
                "Name", [](const T& o) -> const std::string& { return o.Name; },
                [](T& o, const std::string& v) { o.Name = v; }),
            P::Str(
                "Description", [](const T& o) -> const std::string& { return o.Description; },
                [](T& o, const std::string& v) { o.Description = v; }),
            ListProp<T>(
                "Code", [](const T& o) { return o.Code; },
                [](T& o, const std::vector<std::string>& v) { o.Code = v; }),
            P::Bool(
                "Advanced", [](const T& o) { return o.Advanced; },
                [](T& o, bool v) { o.Advanced = v; }, false),
        }};
    return info;
}

// Exposes the grammar as a single string. TSyntAnalyzer nests this object under a property that is
// also called Gramma, so the text sits two levels deep, as Gramma within Gramma.
const TClassInfo& TGrammaAnalyzer::StaticClassInfo() {
    static const TClassInfo info{
        "TGrammaAnalyzer",
        nullptr,
        {StrProp<TGrammaAnalyzer>(
            "Gramma", [](const TGrammaAnalyzer& o) -> const std::string& { return o.Gramma(); },
            [](TGrammaAnalyzer& o, const std::string& v) { o.SetGramma(v); })}};
    return info;
}

// A component whose own content is one collection of formats. Its items use the same table as the
// analyzer's Formats, so both store a format in the same way.
const TClassInfo& TSyntStyles::StaticClassInfo() {
    static const TClassInfo info{
        "TSyntStyles",
        &TComponent::StaticClassInfo(),
        {CollProp<TSyntStyles>(
            "Styles", TSyntaxFormat::StaticClassInfo(),
            [](TSyntStyles& o) -> TSyntCollectionOf<TSyntaxFormat>& { return o.Styles(); })}};
    return info;
}

// Top of the lexer model: its entries pull in the tables for formats, token rules, block rules,
// templates, sub-analyzer rules and the grammar. The first call therefore builds those that are
// not yet built. The collections come first, ahead of the style names and switches that follow.
const TClassInfo& TSyntAnalyzer::StaticClassInfo() {
    using P = Props<TSyntAnalyzer>;
    using L = TSyntAnalyzer;
    // Built by statements because three entries need their IsDefault predicate adjusted after the
    // helper has created them, before they join the list.
    static const TClassInfo info = [] {
        TClassInfo c{"TSyntAnalyzer", &TComponent::StaticClassInfo(), {}};
        // Collection entries return a reference to the analyzer's own collection and take no
        // setter. The analyzer keeps ownership, and items are added to the existing object instead
        // of replacing it.
        c.Props.push_back(
            CollProp<L>("Formats", TSyntaxFormat::StaticClassInfo(),
                        [](L& o) -> TSyntCollectionOf<TSyntaxFormat>& { return o.Formats(); }));
        c.Props.push_back(
            CollProp<L>("TokenRules", TTokenRule::StaticClassInfo(),
                        [](L& o) -> TSyntCollectionOf<TTokenRule>& { return o.TokenRules(); }));
        c.Props.push_back(CollProp<L>(
            "BlockRules", TTagBlockCondition::StaticClassInfo(),
            [](L& o) -> TSyntCollectionOf<TTagBlockCondition>& { return o.BlockRules(); }));
        c.Props.push_back(CollProp<L>("CodeTemplates", TCodeTemplate::StaticClassInfo(),
                                      [](L& o) -> TCodeTemplates& { return o.CodeTemplates(); }));
        c.Props.push_back(CollProp<L>(
            "SubAnalyzers", TSubAnalyzerRule::StaticClassInfo(),
            [](L& o) -> TSyntCollectionOf<TSubAnalyzerRule>& { return o.SubAnalyzers(); }));
        c.Props.push_back(ListProp<L>(
            "SampleText", [](const L& o) { return o.SampleText(); },
            [](L& o, const std::vector<std::string>& v) { o.SetSampleText(v); }));
        // A list has no simple constant to serve as default, so a predicate compares the current
        // names with DefaultTokenTypeNames(). The comparison covers the list as a whole: changing
        // one name makes it non-default, and the full list is then stored, not just the
        // difference.
        c.Props.push_back(ListProp<L>(
            "TokenTypeNames", [](const L& o) { return o.TokenTypeNames(); },
            [](L& o, const std::vector<std::string>& v) { o.SetTokenTypeNames(v); },
            std::function<bool(const L&)>(
                [](const L& o) { return o.TokenTypeNames() == DefaultTokenTypeNames(); })));
        c.Props.push_back(ObjProp<L>("Gramma", TGrammaAnalyzer::StaticClassInfo(),
                                     [](L& o) -> TGrammaAnalyzer& { return o.Gramma(); }));
        // The four style entries hold style names, not references to TSyntaxFormat objects.
        // Renaming a format does not by itself change these strings through this table.
        c.Props.push_back(P::Str(
            "MarkedBlockStyle", [](const L& o) { return o.MarkedBlockStyle(); },
            [](L& o, const std::string& v) { o.SetMarkedBlockStyle(v); }));
        c.Props.push_back(P::Str(
            "SearchMatchStyle", [](const L& o) { return o.SearchMatchStyle(); },
            [](L& o, const std::string& v) { o.SetSearchMatchStyle(v); }));
        c.Props.push_back(P::Str(
            "CurrentLineStyle", [](const L& o) { return o.CurrentLineStyle(); },
            [](L& o, const std::string& v) { o.SetCurrentLineStyle(v); }));
        c.Props.push_back(P::Str(
            "DefaultStyleName", [](const L& o) { return o.DefaultStyleName(); },
            [](L& o, const std::string& v) { o.SetDefaultStyleName(v); }));
        // Keeping the entry in the table lets a reader recognise the name and gives it a
        // TSyntaxFormat to fill; dropping it would leave files containing DefaultStyle with a
        // property that has no match.
        TPropInfo obsolete =
            ObjProp<L>("DefaultStyle", TSyntaxFormat::StaticClassInfo(),
                       [](L& o) -> TSyntaxFormat& { return o.ObsoleteDefaultStyle(); });
        // The predicate ignores its argument, so even a style that was just loaded with custom
        // values counts as default. It takes TPersistent, the general base, because TPropInfo is
        // not tied to one class.
        obsolete.IsDefault = [](const TPersistent&) { return true; }; // read, never written
        c.Props.push_back(std::move(obsolete));
        // The string is the key used in stored files and has to keep exactly this spelling,
        // whatever happens to the C++ accessor names.
        c.Props.push_back(P::Str(
            "Extentions", [](const L& o) { return o.Extentions(); },
            [](L& o, const std::string& v) { o.SetExtentions(v); }));
        c.Props.push_back(P::Str(
            "LexerName", [](const L& o) { return o.LexerName(); },
            [](L& o, const std::string& v) { o.SetLexerName(v); }));
        // The default here is true, unlike the other switches of this class, so it is turning the
        // option off that leaves a trace in the saved file.
        c.Props.push_back(P::Bool(
            "SkipSpaces", [](const L& o) { return o.SkipSpaces(); },
            [](L& o, bool v) { o.SetSkipSpaces(v); }, true));
        c.Props.push_back(P::Int(
            "FullRefreshSize", [](const L& o) { return o.FullRefreshSize(); },
            [](L& o, int32_t v) { o.SetFullRefreshSize(v); }, 0));
        c.Props.push_back(ListProp<L>(
            "Notes", [](const L& o) { return o.Notes(); },
            [](L& o, const std::vector<std::string>& v) { o.SetNotes(v); }));
        c.Props.push_back(P::Bool(
            "Internal", [](const L& o) { return o.Internal(); },
            [](L& o, bool v) { o.SetInternal(v); }, false));
        TPropInfo restart = P::Bool(
            "RestartFromLineStart", [](const L& o) { return o.RestartFromLineStart(); },
            [](L& o, bool v) { o.SetRestartFromLineStart(v); }, false);
        // Clearing the predicate removes the false default given just above, so false is no longer
        // singled out as a value to omit. This has to happen before the push_back, which moves the
        // entry out of the local variable.
        restart.IsDefault = {};
        c.Props.push_back(std::move(restart));
        TPropInfo eol = P::Bool(
            "ParseEndOfLine", [](const L& o) { return o.ParseEndOfLine(); },
            [](L& o, bool v) { o.SetParseEndOfLine(v); }, false);
        // Same treatment as RestartFromLineStart: false stays an explicit value, in contrast to
        // Internal, where false counts as default.
        eol.IsDefault = {};
        c.Props.push_back(std::move(eol));
        return c;
    }();
    return info;
}

} // namespace kalvet
