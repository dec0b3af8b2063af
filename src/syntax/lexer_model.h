// The lexer definition model: styles, token rules, block rules with their conditions,
// sub-lexer rules, code templates and the lexer (TSyntAnalyzer) that owns them.
#pragma once

#include "platform/codepage.h"
#include "platform/graphics.h"
#include "regex/regex.h"
#include "settings/component.h"
#include "settings/font.h"
#include "settings/properties.h"
#include "syntax/upper_words.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvet {

class TSyntAnalyzer;
class TSyntCollection;
class TParserResults;
class IGrammarRule;
class ITokenSource;
class TResultsTokenSource;
class TParserRule;
struct TSyntToken;
class TSyntaxFormat;
class TTagBlockCondition;

// ---- enumerations (member order is the stored ordinal) ----

enum class TVertAlignment : uint8_t { vaTop, vaCenter, vaBottom };
enum class TFormatType : uint8_t { ftCustomFont, ftFontAttr, ftColor, ftBackGround };
enum class TBorderLineType : uint8_t {
    blNone,
    blSolid,
    blDash,
    blDot,
    blDashDot,
    blDashDotDot,
    blSolid2,
    blSolid3,
    blWavyLine,
    blDouble
};
enum class TTagBlockType : uint8_t { btTagDetect, btLineBreak, btRangeStart, btRangeEnd };
enum class TLineBreakPos : uint8_t { lbTop, lbBottom };
enum class TDynamicHighlight : uint8_t { dhNone, dhBound, dhRangeNoBound, dhRange };
enum class THighlightPos : uint8_t {
    cpAny,
    cpBound,
    cpBoundTag,
    cpRange,
    cpBoundTagBegin,
    cpOutOfRange
};
enum class TTagConditionType : uint8_t { tcEqual, tcNotEqual, tcMask, tcSkip };

extern const TEnumInfo kVertAlignmentInfo, kFormatTypeInfo, kBorderLineTypeInfo, kTagBlockTypeInfo,
    kLineBreakPosInfo, kDynamicHighlightInfo, kHighlightPosInfo, kTagConditionTypeInfo;

// Pen width of a border line type (only the low 7 bits of the value count).
[[nodiscard]] int32_t BorderLineWidth(TBorderLineType type);
// Draws one border line from (x1, y1) to (x2, y2) in the look of the type.
void DrawBorderLine(TCanvas& canvas, TBorderLineType type, TColor color, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2);

// The per-document analysis results of a lexer, told when the definition changes.
class ISyntClient {
public:
    virtual ~ISyntClient() = default;
    virtual void ResetAnalysis() = 0;  // discard results and analyse again
    virtual void FormatsChanged() = 0; // repaint with the changed styles
    virtual void LexerDestroyed() = 0; // the lexer is going: drop the results
};

// ---- collection items ----

class TSyntCollectionItem : public TPersistent {
public:
    explicit TSyntCollectionItem(TSyntCollection& collection) : FCollection(&collection) {}
    TSyntCollectionItem(const TSyntCollectionItem&) = delete;
    TSyntCollectionItem& operator=(const TSyntCollectionItem&) = delete;

    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    [[nodiscard]] virtual std::string_view ItemKindName() const { return "Item"; }
    // Turns the names kept while loading into references.
    virtual void ItemLoaded() {}
    [[nodiscard]] virtual bool IsInvalid() const { return false; }

    [[nodiscard]] const std::string& DisplayName() const { return FDisplayName; }
    // A name that another item of the collection bears is ignored.
    void SetDisplayName(const std::string& name);
    [[nodiscard]] bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    [[nodiscard]] TSyntCollection& Collection() const { return *FCollection; }
    [[nodiscard]] int32_t Index() const;
    // The lexer that owns the item's collection, or nullptr.
    [[nodiscard]] TSyntAnalyzer* SyntOwner() const;

protected:
    // Reports a change of this item to its collection.
    void Changed();

private:
    friend class TSyntCollection;
    TSyntCollection* FCollection;
    std::string FDisplayName;
    bool FEnabled = true;
};

// A reference to a style or block rule, held by name while the lexer loads.
struct TItemRef {
    TSyntCollectionItem* Item = nullptr;
    std::string LoadingName;
};

class TSyntCollection {
public:
    enum class TKind : uint8_t { Styles, TokenRules, BlockRules, SubAnalyzers };
    // owner: the lexer, or nullptr for a stand-alone styles holder.
    TSyntCollection(TKind kind, TSyntAnalyzer* owner) : FKind(kind), FOwner(owner) {}
    TSyntCollection(const TSyntCollection&) = delete;
    TSyntCollection& operator=(const TSyntCollection&) = delete;
    virtual ~TSyntCollection();

    [[nodiscard]] TKind Kind() const { return FKind; }
    [[nodiscard]] TSyntAnalyzer* SyntOwner() const { return FOwner; }
    [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    [[nodiscard]] TSyntCollectionItem& Items(int32_t index) const {
        return *FItems.at(size_t(index));
    }
    TSyntCollectionItem& Add();
    TSyntCollectionItem& Insert(int32_t index);
    void Delete(int32_t index);
    void Clear();
    void Move(int32_t from, int32_t to);

    // First item whose DisplayName equals name exactly; nullptr when none.
    [[nodiscard]] TSyntCollectionItem* FindItemByName(std::string_view name) const;
    [[nodiscard]] bool ContainsItem(const TSyntCollectionItem* item) const;
    // base when free, else base followed by the first free number 1, 2, ...
    [[nodiscard]] std::string UniqueItemName(const std::string& base) const;
    void AllItemsLoaded();

    // Called with the changed item, or nullptr when the whole collection changed.
    std::function<void(TSyntCollectionItem*)> OnChanged;
    void Changed(TSyntCollectionItem* item) {
        ++FGeneration;
        if (OnChanged && FUpdateCount == 0) OnChanged(item);
    }
    // Counts a change of the items that is not reported to OnChanged.
    void ChangedSilently() { ++FGeneration; }
    // Grows with every change of the items or of the list, reported or not, so that tables
    // derived from the items know when to rebuild.
    [[nodiscard]] uint64_t Generation() const { return FGeneration; }

protected:
    [[nodiscard]] virtual std::unique_ptr<TSyntCollectionItem> NewItem() = 0;

private:
    void NameNewItem(TSyntCollectionItem& item);
    TKind FKind;
    TSyntAnalyzer* FOwner;
    int FUpdateCount = 0;
    uint64_t FGeneration = 0;
    std::vector<std::unique_ptr<TSyntCollectionItem>> FItems;
};

// A collection of items of class T with typed access.
template <class T>
class TSyntCollectionOf : public TSyntCollection {
public:
    using TSyntCollection::TSyntCollection;
    [[nodiscard]] T& Items(int32_t index) const {
        return static_cast<T&>(TSyntCollection::Items(index));
    }
    T& Add() { return static_cast<T&>(TSyntCollection::Add()); }
    T& Insert(int32_t index) { return static_cast<T&>(TSyntCollection::Insert(index)); }
    [[nodiscard]] T* FindItemByName(std::string_view name) const {
        return static_cast<T*>(TSyntCollection::FindItemByName(name));
    }

protected:
    [[nodiscard]] std::unique_ptr<TSyntCollectionItem> NewItem() override {
        return std::make_unique<T>(*this);
    }
};

class TSyntaxFormat : public TSyntCollectionItem {
public:
    explicit TSyntaxFormat(TSyntCollection& collection);
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    [[nodiscard]] std::string_view ItemKindName() const override { return "Style"; }

    [[nodiscard]] TFont& Font() { return FFont; }
    [[nodiscard]] const TFont& Font() const { return FFont; }
    [[nodiscard]] TColor BgColor() const { return FBgColor; }
    void SetBgColor(TColor v) { Set(FBgColor, v); }
    [[nodiscard]] TVertAlignment VertAlignment() const { return FVertAlignment; }
    void SetVertAlignment(TVertAlignment v) { Set(FVertAlignment, v); }
    [[nodiscard]] TFormatType FormatType() const { return FFormatType; }
    void SetFormatType(TFormatType v) { Set(FFormatType, v); }
    [[nodiscard]] bool Hidden() const { return FHidden; }
    void SetHidden(bool v) { Set(FHidden, v); }
    // Sides 0 left, 1 top, 2 right, 3 bottom; other indexes read as 0 and are ignored.
    [[nodiscard]] TBorderLineType BorderTypes(int side) const;
    void SetBorderTypes(int side, TBorderLineType v);
    [[nodiscard]] TColor BorderColors(int side) const;
    void SetBorderColors(int side, TColor v);
    [[nodiscard]] bool MultiLineBorder() const { return FMultiLineBorder; }
    void SetMultiLineBorder(bool v) { Set(FMultiLineBorder, v); }
    [[nodiscard]] bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { Set(FReadOnly, v); }

    void Assign(const TSyntaxFormat& source);
    // Raised on every change, for holders of stand-alone styles.
    std::function<void()> OnChange;

private:
    template <class V>
    void Set(V& field, V value) {
        if (field == value) return;
        field = value;
        StyleChanged();
    }
    void StyleChanged();

    TFont FFont;
    TColor FBgColor = clNone;
    TVertAlignment FVertAlignment = TVertAlignment::vaCenter;
    TFormatType FFormatType = TFormatType::ftFontAttr;
    bool FHidden = false;
    std::array<TBorderLineType, 4> FBorderTypes{};
    std::array<TColor, 4> FBorderColors{};
    bool FMultiLineBorder = false;
    bool FReadOnly = false;
};

class TRuleCollectionItem : public TSyntCollectionItem {
public:
    using TSyntCollectionItem::TSyntCollectionItem;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void ItemLoaded() override;

    [[nodiscard]] std::string StyleName() const { return RefName(FStyle); }
    void SetStyleName(const std::string& name);
    [[nodiscard]] TSyntaxFormat* Style() const;
    [[nodiscard]] std::string BlockName() const { return RefName(FBlock); }
    void SetBlockName(const std::string& name);
    [[nodiscard]] TTagBlockCondition* Block() const;
    [[nodiscard]] bool StrictParent() const { return FStrictParent; }
    void SetStrictParent(bool v);
    [[nodiscard]] bool NotParent() const { return FNotParent; }
    void SetNotParent(bool v);
    [[nodiscard]] bool AlwaysEnabled() const { return FAlwaysEnabled; }
    void SetAlwaysEnabled(bool v);

    // Clears references to items that are no longer in their collections.
    virtual void DropStaleRefs();

protected:
    friend class TSyntAnalyzer;
    [[nodiscard]] std::string RefName(const TItemRef& ref) const;
    // Sets a reference by name: kept as text while loading, else looked up.
    void SetRef(TItemRef& ref, const std::string& name, TSyntCollection::TKind kind);
    // property: the reference's name, noted in the lexer when the name matches no item.
    void ResolveRef(TItemRef& ref, TSyntCollection::TKind kind, std::string_view property);
    void DropIfStale(TItemRef& ref, TSyntCollection::TKind kind);

private:
    TItemRef FStyle, FBlock;
    bool FStrictParent = false, FNotParent = false, FAlwaysEnabled = false;
};

class TTokenRule : public TRuleCollectionItem {
public:
    explicit TTokenRule(TSyntCollection& collection);
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    [[nodiscard]] std::string_view ItemKindName() const override { return "Token rule"; }
    [[nodiscard]] bool IsInvalid() const override;

    [[nodiscard]] int32_t TokenType() const { return FTokenType; }
    void SetTokenType(int32_t v);
    [[nodiscard]] const std::string& Expression() const { return FRegExpr.Expression(); }
    void SetExpression(const std::string& v);
    [[nodiscard]] TecRegExpr& RegExpr() const { return FRegExpr; }
    [[nodiscard]] int32_t ColumnFrom() const { return FColumnFrom; }
    void SetColumnFrom(int32_t v);
    [[nodiscard]] int32_t ColumnTo() const { return FColumnTo; }
    void SetColumnTo(int32_t v);

    // May change the length of the match found at P (0 for none).
    using TMatchTokenEvent = std::function<void(TTokenRule& rule, TParserResults& results,
                                                int32_t& length, int32_t P, std::string_view text)>;
    [[nodiscard]] const TMatchTokenEvent& OnMatchToken() const { return FOnMatchToken; }
    void SetOnMatchToken(TMatchTokenEvent handler);

private:
    TMatchTokenEvent FOnMatchToken;
    int32_t FTokenType = 0;
    mutable TecRegExpr FRegExpr; // compiled on first use
    int32_t FColumnFrom = 0, FColumnTo = 0;
};

class TSingleTagCondition : public TPersistent {
public:
    TSingleTagCondition() = default;
    TSingleTagCondition(const TSingleTagCondition&) = delete;
    TSingleTagCondition& operator=(const TSingleTagCondition&) = delete;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Sorted, without duplicates (compared by the case rule of IgnoreCase).
    [[nodiscard]] const std::vector<std::string>& TagList() const { return FTagList; }
    // Splits text at every run of characters 1..32 and adds each word.
    void SetTagListText(std::string_view text);
    // Adds entries one by one, as read from a file.
    void SetTagList(const std::vector<std::string>& entries);
    [[nodiscard]] bool ContainsTag(std::string_view text) const {
        return MayContainTag(text) && FindTag(text);
    }
    // False for most texts not in the list, without a search; never for a text in it.
    [[nodiscard]] bool MayContainTag(std::string_view text) const {
        return ((FTagBits >> TagBit(text)) & 1) != 0;
    }
    // Whether one of the tags, taken as an expression, matches at the start of text with a
    // length above 0 (compiled once per tag list).
    [[nodiscard]] bool MatchesMask(std::string_view text) const;
    [[nodiscard]] TTagConditionType CondType() const { return FCondType; }
    void SetCondType(TTagConditionType v);
    [[nodiscard]] uint32_t TokenTypes() const { return FTokenTypes; }
    void SetTokenTypes(uint32_t v);
    [[nodiscard]] bool IgnoreCase() const { return FIgnoreCase; }
    void SetIgnoreCase(bool v);

    std::function<void()> OnChange;

private:
    void AddTag(std::string tag);
    [[nodiscard]] bool FindTag(std::string_view text) const;
    // A bit of a text by its length and its first and last letters in upper case, as the
    // list compares them: a text whose bit no tag has is in no list, which rules out most
    // tokens without a search.
    [[nodiscard]] static unsigned TagBit(std::string_view text) {
        if (text.empty()) return 0;
        const auto first = static_cast<uint8_t>(UpperChar(text.front()));
        const auto last = static_cast<uint8_t>(UpperChar(text.back()));
        return (unsigned(text.size()) * 7 + first * 3 + last) & 63;
    }
    void Changed() {
        if (OnChange) OnChange();
    }
    std::vector<std::string> FTagList;
    uint64_t FTagBits = 0;                  // TagBit of every tag
    mutable std::vector<TecRegExpr> FMasks; // compiled tags for tcMask, built on first use
    TTagConditionType FCondType = TTagConditionType::tcEqual;
    uint32_t FTokenTypes = 0;
    bool FIgnoreCase = false;
};

// A block rule's ConditionList: newest token first.
class TConditionCollection {
public:
    explicit TConditionCollection(std::function<void()> onChange)
        : FOnChange(std::move(onChange)) {}
    TConditionCollection(const TConditionCollection&) = delete;
    TConditionCollection& operator=(const TConditionCollection&) = delete;
    [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    [[nodiscard]] TSingleTagCondition& Items(int32_t i) const { return *FItems.at(size_t(i)); }
    TSingleTagCondition& Add();
    void Delete(int32_t index);
    void Clear();

private:
    std::function<void()> FOnChange;
    std::vector<std::unique_ptr<TSingleTagCondition>> FItems;
};

class TTagBlockCondition : public TRuleCollectionItem {
public:
    explicit TTagBlockCondition(TSyntCollection& collection);
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    [[nodiscard]] std::string_view ItemKindName() const override { return "Tag block rule"; }
    void ItemLoaded() override;
    void DropStaleRefs() override;

    [[nodiscard]] TTagBlockType BlockType() const { return FBlockType; }
    // btTagDetect and btLineBreak reset BlockOffset and clear BlockEnd.
    void SetBlockType(TTagBlockType v);
    [[nodiscard]] TConditionCollection& ConditionList() { return FConditionList; }
    [[nodiscard]] const TConditionCollection& ConditionList() const { return FConditionList; }
    [[nodiscard]] std::string BlockEnd() const { return RefName(FBlockEnd); }
    void SetBlockEnd(const std::string& name);
    [[nodiscard]] TTagBlockCondition* BlockEndRule() const;
    [[nodiscard]] std::string TreeItemStyle() const { return RefName(FTreeItemStyle); }
    void SetTreeItemStyle(const std::string& name);
    [[nodiscard]] std::string TreeGroupStyle() const { return RefName(FTreeGroupStyle); }
    void SetTreeGroupStyle(const std::string& name);
    // A grammar rule that decides the rule instead of its condition list, or nullptr.
    [[nodiscard]] const IGrammarRule* GrammaRule() const { return FGrammaRule; }
    void SetGrammaRule(const IGrammarRule* rule);
    // Setting the name binds the rule of that name in the lexer's grammar at once.
    [[nodiscard]] const std::string& GrammaRuleName() const { return FGrammaRuleName; }
    void SetGrammaRuleName(const std::string& name);

    // May override the result of the test and the oldest matched token index.
    using TBlockCheckEvent =
        std::function<void(TTagBlockCondition& rule, TParserResults& results, bool& matched,
                           int32_t& index, std::string_view text)>;
    [[nodiscard]] const TBlockCheckEvent& OnBlockCheck() const { return FOnBlockCheck; }
    void SetOnBlockCheck(TBlockCheckEvent handler);

    // Plain settings, each reported as a change of the rule.
#define KALVET_RULE_FIELD(Type, Name, Default)                                                     \
public:                                                                                            \
    [[nodiscard]] Type Name() const {                                                              \
        return F##Name;                                                                            \
    }                                                                                              \
    void Set##Name(Type v) {                                                                       \
        if (F##Name == v) return;                                                                  \
        F##Name = v;                                                                               \
        Changed();                                                                                 \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    Type F##Name = Default;

    KALVET_RULE_FIELD(int32_t, IdentIndex, 0)
    KALVET_RULE_FIELD(TLineBreakPos, LinePos, TLineBreakPos::lbTop)
    KALVET_RULE_FIELD(int32_t, BlockOffset, 0)
    KALVET_RULE_FIELD(bool, EndOfTextClose, false)
    KALVET_RULE_FIELD(bool, NotCollapsed, false)
    KALVET_RULE_FIELD(bool, SameIdent, false)
    KALVET_RULE_FIELD(bool, Highlight, false)
    KALVET_RULE_FIELD(bool, InvertColors, false)
    KALVET_RULE_FIELD(bool, DisplayInTree, true)
    KALVET_RULE_FIELD(std::string, NameFmt, {})
    KALVET_RULE_FIELD(std::string, GroupFmt, {})
    KALVET_RULE_FIELD(bool, RefToCondEnd, false)
    KALVET_RULE_FIELD(TDynamicHighlight, DynHighlight, TDynamicHighlight::dhNone)
    KALVET_RULE_FIELD(THighlightPos, HighlightPos, THighlightPos::cpBound)
    KALVET_RULE_FIELD(bool, DynSelectMin, false)
    KALVET_RULE_FIELD(bool, CancelNextRules, false)
    KALVET_RULE_FIELD(bool, DrawStaple, false)
    KALVET_RULE_FIELD(int32_t, GroupIndex, 0)
    KALVET_RULE_FIELD(std::string, CollapseFmt, {})
    KALVET_RULE_FIELD(bool, SelfClose, false)
    KALVET_RULE_FIELD(bool, NoEndRule, false)
    KALVET_RULE_FIELD(int32_t, TokenType, -1)
    KALVET_RULE_FIELD(int32_t, TreeItemImage, -1)
    KALVET_RULE_FIELD(int32_t, TreeGroupImage, -1)
#undef KALVET_RULE_FIELD

private:
    TTagBlockType FBlockType = TTagBlockType::btRangeStart;
    TConditionCollection FConditionList;
    TItemRef FBlockEnd, FTreeItemStyle, FTreeGroupStyle;
    std::string FGrammaRuleName;
    const IGrammarRule* FGrammaRule = nullptr;
    TBlockCheckEvent FOnBlockCheck;
};

inline TTagBlockCondition* TRuleCollectionItem::Block() const {
    return static_cast<TTagBlockCondition*>(FBlock.Item);
}
inline TTagBlockCondition* TTagBlockCondition::BlockEndRule() const {
    return static_cast<TTagBlockCondition*>(FBlockEnd.Item);
}

class TSubAnalyzerRule : public TRuleCollectionItem {
public:
    explicit TSubAnalyzerRule(TSyntCollection& collection);
    ~TSubAnalyzerRule() override;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    [[nodiscard]] std::string_view ItemKindName() const override { return "Sub lexer rule"; }

    [[nodiscard]] const std::string& StartExpression() const { return FStart.Expression(); }
    void SetStartExpression(const std::string& v);
    [[nodiscard]] const std::string& EndExpression() const { return FEnd.Expression(); }
    void SetEndExpression(const std::string& v);
    [[nodiscard]] TecRegExpr& StartRegExpr() const { return FStart; }
    [[nodiscard]] TecRegExpr& EndRegExpr() const { return FEnd; }
    [[nodiscard]] TSyntAnalyzer* SyntAnalyzer() const { return FSyntAnalyzer; }
    void SetSyntAnalyzer(TSyntAnalyzer* lexer);
    // The referenced lexer's component name, kept as text while loading.
    [[nodiscard]] std::string SyntAnalyzerName() const;
    void SetSyntAnalyzerName(const std::string& name);
    [[nodiscard]] const std::string& LoadingSyntAnalyzerName() const { return FLoadingLexerName; }
    [[nodiscard]] bool FromTextBegin() const { return FFromTextBegin; }
    void SetFromTextBegin(bool v);
    [[nodiscard]] bool ToTextEnd() const { return FToTextEnd; }
    void SetToTextEnd(bool v);

private:
    mutable TecRegExpr FStart, FEnd;
    TSyntAnalyzer* FSyntAnalyzer = nullptr;
    std::string FLoadingLexerName;
    bool FFromTextBegin = false, FToTextEnd = false;
};

class TCodeTemplate : public TPersistent {
public:
    TCodeTemplate() = default;
    TCodeTemplate(const TCodeTemplate&) = delete;
    TCodeTemplate& operator=(const TCodeTemplate&) = delete;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    std::string Name, Description;
    std::vector<std::string> Code;
    bool Advanced = false;
    [[nodiscard]] const std::string& DisplayName() const { return Name; }
};

class TCodeTemplates {
public:
    TCodeTemplates() = default;
    TCodeTemplates(const TCodeTemplates&) = delete;
    TCodeTemplates& operator=(const TCodeTemplates&) = delete;
    [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    [[nodiscard]] TCodeTemplate& Items(int32_t i) const { return *FItems.at(size_t(i)); }
    TCodeTemplate& Add() { return *FItems.emplace_back(std::make_unique<TCodeTemplate>()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TCodeTemplate>> FItems;
};

// The grammar text of a lexer and the rules compiled from it (grammar.h, grammar.cpp).
class TGrammaAnalyzer : public TPersistent {
public:
    TGrammaAnalyzer();
    ~TGrammaAnalyzer() override;
    TGrammaAnalyzer(const TGrammaAnalyzer&) = delete;
    TGrammaAnalyzer& operator=(const TGrammaAnalyzer&) = delete;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    [[nodiscard]] const std::string& Gramma() const { return FGramma; }
    void SetGramma(const std::string& text);
    std::function<void()> OnChange;

    // Rebuilds the rules from the text; a rule that does not parse is dropped with all
    // rules after it. The old rules are freed: a lexer compiles through CompileGramma,
    // which binds its block rules again.
    void CompileGrammar(const std::vector<std::string>& tokenTypeNames);
    [[nodiscard]] int32_t RuleCount() const { return static_cast<int32_t>(FRules.size()); }
    [[nodiscard]] TParserRule& Rules(int32_t index) const { return *FRules.at(size_t(index)); }
    // The first rule whose name equals name ignoring case; nullptr for none or an empty name.
    [[nodiscard]] TParserRule* FindRule(std::string_view name) const;
    [[nodiscard]] TParserRule* Root() const { return FRoot; }
    [[nodiscard]] TParserRule* Skip() const { return FSkip; }
    // Matches the rule backwards from the token at startIndex: the index of the oldest token
    // of the match, or -1 (no match, endless recursion, or the work bound reached).
    [[nodiscard]] int32_t MatchGrammarRule(int32_t startIndex, const TParserRule& rule,
                                           const TParserResults& results) const;
    [[nodiscard]] int32_t MatchGrammarRule(int32_t startIndex, const TParserRule& rule,
                                           const ITokenSource& tokens) const;
    // The same over analysis results, without a virtual call per token.
    [[nodiscard]] int32_t MatchGrammarRule(int32_t startIndex, const TParserRule& rule,
                                           const TResultsTokenSource& tokens) const;

    // While a scope is open, matches over its results and text remember the result of each
    // rule at each token, so that the rules tried at one newest token share their walks.
    // The tokens must stay as they are while it is open, unless ForgetMatches is called
    // after a change (a token given another type, or a handler that may have changed them).
    class TMatchScope {
    public:
        // Over no results (nullptr), nothing is remembered until the scope closes.
        TMatchScope(const TGrammaAnalyzer& grammar, const TParserResults* results,
                    std::string_view text);
        ~TMatchScope();
        TMatchScope(const TMatchScope&) = delete;
        TMatchScope& operator=(const TMatchScope&) = delete;

    private:
        const TGrammaAnalyzer& FGrammar;
        const TParserResults* FOuterResults;
        std::string_view FOuterText;
    };
    void ForgetMatches() const;
    struct TMatchMemo;

    // A match holds only tokens that the terminals of its rule, of the rules it names and of
    // the skip rule can take, and its oldest token is one that a match can begin with. Rules
    // with the same such sets share a gate; a gate is shut (no match of its rules exists
    // over the results' tokens) when no token a match can begin with comes after the newest
    // token that no match can hold. The tokens are read once each, kept in the results.
    [[nodiscard]] bool GateOpen(int32_t gate, const TParserResults& results,
                                std::string_view text) const;
    struct TTokenGates;

private:
    void BuildTokenGates(const std::vector<TParserRule*>& all);
    std::unique_ptr<TTokenGates> FGates;
    std::string FGramma;
    std::vector<std::unique_ptr<TParserRule>> FRules;
    TParserRule* FRoot = nullptr;
    TParserRule* FSkip = nullptr;
    // The (token index, rule) pairs being matched, kept between matches for its capacity.
    mutable std::vector<std::pair<int32_t, const TParserRule*>> FActive;
    // The remembered results, and the results and text of the open scope (none: nullptr).
    mutable std::unique_ptr<TMatchMemo> FMemo;
    mutable const TParserResults* FMemoResults = nullptr;
    mutable std::string_view FMemoText;
};

// A component that saves and loads itself with its children in the text form.
class TLoadableComponent : public TComponent {
public:
    [[nodiscard]] bool Loading() const { return FLoading; }
    void BeginLoading();
    void EndLoading();

private:
    bool FLoading = false;
};

// A stand-alone holder of styles (the editor's pop-up lists use one).
class TSyntStyles : public TLoadableComponent {
public:
    TSyntStyles() : FStyles(TSyntCollection::TKind::Styles, nullptr) {}
    TSyntStyles(const TSyntStyles&) = delete;
    TSyntStyles& operator=(const TSyntStyles&) = delete;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    [[nodiscard]] TSyntCollectionOf<TSyntaxFormat>& Styles() { return FStyles; }

private:
    TSyntCollectionOf<TSyntaxFormat> FStyles;
};

// A name read from a file that matched no style or block rule: the reference was dropped
// while loading, and validators report it.
struct TUnresolvedRef {
    std::string Item;     // the referring item, as "Token rule 'Name'"; empty: the lexer itself
    std::string Property; // StyleName, BlockName, BlockEnd, DefaultStyleName, ...
    std::string Name;     // the name that was not found
};

// The ten default token type names.
[[nodiscard]] const std::vector<std::string>& DefaultTokenTypeNames();

class TSyntAnalyzer : public TLoadableComponent {
public:
    TSyntAnalyzer();
    ~TSyntAnalyzer() override;
    TSyntAnalyzer(const TSyntAnalyzer&) = delete;
    TSyntAnalyzer& operator=(const TSyntAnalyzer&) = delete;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    [[nodiscard]] TSyntCollectionOf<TSyntaxFormat>& Formats() { return FFormats; }
    [[nodiscard]] const TSyntCollectionOf<TSyntaxFormat>& Formats() const { return FFormats; }
    [[nodiscard]] TSyntCollectionOf<TTokenRule>& TokenRules() { return FTokenRules; }
    [[nodiscard]] const TSyntCollectionOf<TTokenRule>& TokenRules() const { return FTokenRules; }
    [[nodiscard]] TSyntCollectionOf<TTagBlockCondition>& BlockRules() { return FBlockRules; }
    [[nodiscard]] const TSyntCollectionOf<TTagBlockCondition>& BlockRules() const {
        return FBlockRules;
    }
    [[nodiscard]] TSyntCollectionOf<TSubAnalyzerRule>& SubAnalyzers() { return FSubAnalyzers; }
    [[nodiscard]] const TSyntCollectionOf<TSubAnalyzerRule>& SubAnalyzers() const {
        return FSubAnalyzers;
    }
    [[nodiscard]] TCodeTemplates& CodeTemplates() { return FCodeTemplates; }
    [[nodiscard]] const TCodeTemplates& CodeTemplates() const { return FCodeTemplates; }
    [[nodiscard]] TGrammaAnalyzer& Gramma() { return FGramma; }
    [[nodiscard]] const TGrammaAnalyzer& Gramma() const { return FGramma; }

    [[nodiscard]] const std::vector<std::string>& SampleText() const { return FSampleText; }
    void SetSampleText(const std::vector<std::string>& v) { FSampleText = v; }
    [[nodiscard]] const std::vector<std::string>& TokenTypeNames() const { return FTokenTypeNames; }
    void SetTokenTypeNames(const std::vector<std::string>& v);
    [[nodiscard]] const std::vector<std::string>& Notes() const { return FNotes; }
    void SetNotes(const std::vector<std::string>& v) { FNotes = v; }

    [[nodiscard]] std::string MarkedBlockStyle() const { return StyleRefName(FMarkedBlock); }
    void SetMarkedBlockStyle(const std::string& name);
    [[nodiscard]] std::string SearchMatchStyle() const { return StyleRefName(FSearchMatch); }
    void SetSearchMatchStyle(const std::string& name);
    [[nodiscard]] std::string CurrentLineStyle() const { return StyleRefName(FCurrentLine); }
    void SetCurrentLineStyle(const std::string& name);
    [[nodiscard]] std::string DefaultStyleName() const { return StyleRefName(FDefaultStyle); }
    void SetDefaultStyleName(const std::string& name);
    [[nodiscard]] TSyntaxFormat* MarkedBlock() const { return StyleRef(FMarkedBlock); }
    [[nodiscard]] TSyntaxFormat* SearchMatch() const { return StyleRef(FSearchMatch); }
    [[nodiscard]] TSyntaxFormat* CurrentLine() const { return StyleRef(FCurrentLine); }
    [[nodiscard]] TSyntaxFormat* DefaultStyle() const { return StyleRef(FDefaultStyle); }
    // The obsolete DefaultStyle property: a temporary style while loading; an error
    // outside loading.
    [[nodiscard]] TSyntaxFormat& ObsoleteDefaultStyle();

    [[nodiscard]] const std::string& Extentions() const { return FExtentions; }
    void SetExtentions(const std::string& v) { FExtentions = v; }
    [[nodiscard]] const std::string& LexerName() const { return FLexerName; }
    void SetLexerName(const std::string& v) { FLexerName = v; }
    [[nodiscard]] bool SkipSpaces() const { return FSkipSpaces; }
    void SetSkipSpaces(bool v);
    [[nodiscard]] int32_t FullRefreshSize() const { return FFullRefreshSize; }
    void SetFullRefreshSize(int32_t v) { FFullRefreshSize = v; }
    [[nodiscard]] bool Internal() const { return FInternal; }
    void SetInternal(bool v) { FInternal = v; }
    [[nodiscard]] bool RestartFromLineStart() const { return FRestartFromLineStart; }
    void SetRestartFromLineStart(bool v) { FRestartFromLineStart = v; }
    [[nodiscard]] bool ParseEndOfLine() const { return FParseEndOfLine; }
    void SetParseEndOfLine(bool v);

    // Clients (per-document analysis results) and change propagation.
    void AddClient(ISyntClient& client);
    void RemoveClient(ISyntClient& client);
    [[nodiscard]] const std::vector<ISyntClient*>& Clients() const { return FClients; }
    [[nodiscard]] const std::vector<TSyntAnalyzer*>& MasterLexers() const { return FMasterLexers; }
    void ResetClients();
    void RepaintClients();
    void Changed();
    std::function<void()> OnChange;

    // Copies a whole lexer definition.
    void Assign(const TSyntAnalyzer& source);
    // Lets dialog edit a copy of this lexer; when it returns true (confirmed), the copy is
    // assigned back. Returns what the dialog returned.
    bool Customize(const std::function<bool(TSyntAnalyzer& copy)>& dialog);
    // The references of the last loading whose names matched nothing.
    [[nodiscard]] const std::vector<TUnresolvedRef>& UnresolvedRefs() const { return FUnresolved; }

    // The first enabled token rule matching at the one-based P; false when none does.
    virtual bool MatchToken(TParserResults& results, std::string_view text, int32_t P,
                            bool outerOnly, TSyntToken& token);
    // Evaluates the block rules after a token was appended.
    virtual void ApplyBlockRules(TParserResults& results, std::string_view text, bool outerOnly);
    // End of loading: resolves names, converts the obsolete default style, compiles the
    // grammar.
    virtual void Loaded();
    // Compiles Gramma with TokenTypeNames and binds every block rule to the grammar rule
    // named by its GrammaRuleName.
    void CompileGramma();

private:
    friend class TSubAnalyzerRule;
    friend class TRuleCollectionItem;
    [[nodiscard]] std::string StyleRefName(const TItemRef& ref) const;
    [[nodiscard]] TSyntaxFormat* StyleRef(const TItemRef& ref) const;
    void SetStyleRef(TItemRef& ref, const std::string& name);
    void CollectionChanged(TSyntCollection& collection, TSyntCollectionItem* item);
    void AddMaster(TSyntAnalyzer* master);
    void RemoveMasterIfUnused(TSyntAnalyzer* master);
    template <class Fn>
    void WalkWithMasters(Fn&& fn);

    TSyntCollectionOf<TSyntaxFormat> FFormats;
    TSyntCollectionOf<TTokenRule> FTokenRules;
    TSyntCollectionOf<TTagBlockCondition> FBlockRules;
    TCodeTemplates FCodeTemplates;
    TSyntCollectionOf<TSubAnalyzerRule> FSubAnalyzers;
    std::vector<std::string> FSampleText;
    std::vector<std::string> FTokenTypeNames;
    TGrammaAnalyzer FGramma;
    TItemRef FMarkedBlock, FSearchMatch, FCurrentLine, FDefaultStyle;
    std::unique_ptr<TSyntaxFormat> FObsoleteDefault; // read from old files while loading
    std::unique_ptr<TSyntCollectionOf<TSyntaxFormat>> FObsoleteHolder;
    std::string FExtentions, FLexerName;
    bool FSkipSpaces = true;
    int32_t FFullRefreshSize = 0;
    std::vector<std::string> FNotes;
    bool FInternal = false;
    bool FRestartFromLineStart = false;
    bool FParseEndOfLine = false;

    std::vector<ISyntClient*> FClients;
    std::vector<TSyntAnalyzer*> FMasterLexers; // lexers naming this one in a sub-lexer rule
    bool FCopying = false;                     // suppresses client notification in Assign
    std::vector<TUnresolvedRef> FUnresolved;

    // The block rules a new token may set off, by its type and the type of the token before
    // it: most rules ask for token types in their newest conditions, so most tokens need to
    // test few of them. For bits b0 and b1 of those types (type modulo 32; 32 for no token),
    // row b0 * 33 + b1 of Lists, RowWords 64-bit words long, has the bit of every rule the two
    // tokens do not rule out. Needs[NeedStart[r] .. NeedStart[r + 1]) are the token types
    // that rule r's conditions before any skip condition ask for further back, each with its
    // token counted back from the newest, to be tested first at a cost of one look at the
    // token. Rules that a grammar or a handler decides are in every list.
    // Most rules also ask for one of a list of words in the newest token: such a rule is
    // "gated" by its words. Every word of those lists has a number in Words, which the newest
    // token's text finds ignoring case. Row w + 1 of Pass has the bit of every rule not ruled
    // out at a token of word w, row 0 those at a token that is no such word: rules not gated,
    // and gated rules with word w in their list (in upper case: the condition itself then
    // decides on the case). Rebuilt when the block rules changed.
    struct TTypeNeed {
        int32_t Back;
        uint32_t Types;
    };
    struct TBlockRuleOrder {
        uint64_t Generation = UINT64_MAX;
        size_t RowWords = 0;
        std::vector<uint64_t> Lists;
        std::vector<TTypeNeed> Needs;
        std::vector<int32_t> NeedStart;
        std::vector<uint64_t> Pass;
        std::vector<uint64_t> Ungated; // rules gated by nothing: neither word nor grammar
        // A rule bound to a grammar that knows the tokens its matches take first is gated by
        // the newest token: row c of CharRows (the text's first character in upper case; 256
        // for an empty text) or row t of TypeRows (its type, below 64) has its bit. Rules
        // not so gated have their bits in every row of CharRows.
        std::vector<uint64_t> CharRows;
        std::vector<uint64_t> TypeRows;
        bool GrammarGates = false; // any rule so gated
        TUpperWords Words;
        // The row of Pass for a token text.
        [[nodiscard]] const uint64_t* PassRow(std::string_view tokenText) const;
    };
    const TBlockRuleOrder& BlockRuleOrder() {
        if (FBlockRuleOrder.Generation == FBlockRules.Generation()) return FBlockRuleOrder;
        return RebuildBlockRuleOrder();
    }
    const TBlockRuleOrder& RebuildBlockRuleOrder();
    void BuildWordGates(TBlockRuleOrder& order) const;
    TBlockRuleOrder FBlockRuleOrder;
    // The token rules that may match at a character, by the character: a rule whose
    // expression cannot begin with it is left out, unless it has a match handler.
    // Rules[Start[Bucket[c]] .. Start[Bucket[c] + 1]) are the rule indexes in order; equal
    // lists are kept once. Rebuilt when the token rules changed.
    struct TTokenRuleOrder {
        uint64_t Generation = UINT64_MAX;
        std::vector<int32_t> Rules;
        std::vector<int32_t> Start;
        std::array<uint16_t, 256> Bucket{};
    };
    const TTokenRuleOrder& TokenRuleOrder() {
        if (FTokenRuleOrder.Generation == FTokenRules.Generation()) return FTokenRuleOrder;
        return RebuildTokenRuleOrder();
    }
    const TTokenRuleOrder& RebuildTokenRuleOrder();
    TTokenRuleOrder FTokenRuleOrder;
    // One rule of the block-rule pass; false when the pass ends there (CancelNextRules).
    // needs: the rule's entries of TBlockRuleOrder::Needs, tested first.
    bool ApplyBlockRule(TTagBlockCondition& rule, TParserResults& results, std::string_view text,
                        bool outerOnly, std::span<const TTypeNeed> needs = {});
};

} // namespace kalvet
