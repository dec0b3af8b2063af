// Lexer model behaviour: item naming, references by name, change propagation,
// copying and the end-of-loading step.
#include "syntax/lexer_model.h"

#include "platform/codepage.h"
#include "syntax/grammar.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace kalvet {

// ---- border lines ----

int32_t BorderLineWidth(TBorderLineType type) {
    // The top bit is masked off first, so a value with that bit set gets the width of the type in
    // its lower seven bits.
    switch (static_cast<TBorderLineType>(static_cast<uint8_t>(type) & 0x7F)) {
    case TBorderLineType::blNone:
        return 0;
    case TBorderLineType::blSolid2:
    case TBorderLineType::blWavyLine:
        return 2;
    case TBorderLineType::blSolid3:
    case TBorderLineType::blDouble:
        return 3;
    default:
        return 1;
    }
}

// Sets the pen from the type, then draws double and wavy lines by hand and all others as one
// stroke. The order matters, as each branch below draws with the pen already set.
void DrawBorderLine(TCanvas& canvas, TBorderLineType type, TColor color, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2) {
    TPenStyle style = TPenStyle::psSolid;
    int32_t width = 1;
    switch (type) {
    case TBorderLineType::blNone:
        // Returns before the pen is touched, so the canvas keeps its current one.
        return;
    case TBorderLineType::blDash:
        style = TPenStyle::psDash;
        break;
    case TBorderLineType::blDot:
        style = TPenStyle::psDot;
        break;
    case TBorderLineType::blDashDot:
        style = TPenStyle::psDashDot;
        break;
    case TBorderLineType::blDashDotDot:
        style = TPenStyle::psDashDotDot;
        break;
    case TBorderLineType::blSolid2:
        width = 2;
        break;
    case TBorderLineType::blSolid3:
        width = 3;
        break;
    default:
        break;
    }
    canvas.SetPen(color, width, style);
    const bool horizontal = y1 == y2, vertical = x1 == x2;
    // Two strokes one pixel to either side of the given line leave its middle free. At y = 10 they
    // run along 9 and 11, which fits the width of 3 from BorderLineWidth.
    if (type == TBorderLineType::blDouble) {
        if (horizontal) {
            canvas.MoveTo(x1, y1 - 1);
            canvas.LineTo(x2, y2 - 1);
            canvas.MoveTo(x1, y1 + 1);
            canvas.LineTo(x2, y2 + 1);
        } else {
            canvas.MoveTo(x1 - 1, y1);
            canvas.LineTo(x2 - 1, y2);
            canvas.MoveTo(x1 + 1, y1);
            canvas.LineTo(x2 + 1, y2);
        }
        return;
    }
    // A slanted wavy line has no form of its own and falls through to the plain stroke at the end.
    if (type == TBorderLineType::blWavyLine && (horizontal || vertical)) {
        canvas.MoveTo(x1, y1);
        bool up = true;
        if (horizontal) {
            // From x 0 to 6 at y 10 the points are (2, 8), (4, 10) and (6, 8). The bound x2 - 2
            // keeps a step from passing the end, so an odd last pixel is left out.
            for (int32_t x = x1; x <= x2 - 2; up = !up) {
                x += 2;
                canvas.LineTo(x, up ? y1 - 2 : y1);
            }
        } else {
            for (int32_t y = y1; y <= y2 - 2; up = !up) {
                y += 2;
                // The vertical wave swings to both sides of x1, while the horizontal one goes from
                // y1 upwards.
                canvas.LineTo(up ? x1 + 1 : x1 - 1, y);
            }
        }
        return;
    }
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// ---- collection items ----

void TSyntCollectionItem::SetDisplayName(const std::string& name) {
    if (name == FDisplayName) return;
    // A name already taken in the collection is refused silently: the old name stays and no change
    // is reported. References are looked up by name, so two items with one name could not be told
    // apart. Empty names may repeat.
    if (!name.empty() && FCollection->FindItemByName(name)) return;
    FDisplayName = name;
    Changed();
}

void TSyntCollectionItem::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    Changed();
}

// Searched anew at each call, because insertions, deletions and moves shift the positions. An item
// already taken out of its collection gets -1.
int32_t TSyntCollectionItem::Index() const {
    for (int32_t i = 0; i < FCollection->Count(); ++i)
        if (&FCollection->Items(i) == this) return i;
    return -1;
}

TSyntAnalyzer* TSyntCollectionItem::SyntOwner() const {
    return FCollection->SyntOwner();
}

// Passing the item marks a change inside it; the collections pass null when their set or order of
// items changes, and CollectionChanged treats the two cases differently.
void TSyntCollectionItem::Changed() {
    FCollection->Changed(this);
}

// ---- collections ----

TSyntCollection::~TSyntCollection() {
    // The callback goes first, so that items being destroyed cannot notify the owner.
    OnChanged = nullptr;
    // Items go first, while the collection they look at still exists.
    FItems.clear();
}

// Takes the lowest free number: with "Token rule 1" and "Token rule 3" present, the new item
// becomes "Token rule 2". The field is written directly, because the item is not in the list yet
// and there is no change to report.
void TSyntCollection::NameNewItem(TSyntCollectionItem& item) {
    const std::string base = std::string(item.ItemKindName()) + " ";
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!FindItemByName(name)) {
            item.FDisplayName = std::move(name);
            return;
        }
    }
}

TSyntCollectionItem& TSyntCollection::Add() {
    return Insert(Count());
}

TSyntCollectionItem& TSyntCollection::Insert(int32_t index) {
    std::unique_ptr<TSyntCollectionItem> item = NewItem();
    NameNewItem(*item);
    // An index outside the list is moved to the nearest end: with three items, -1 becomes 0 and 99
    // becomes 3.
    index = std::clamp(index, 0, Count());
    TSyntCollectionItem& ref = *item;
    FItems.insert(FItems.begin() + index, std::move(item));
    Changed(nullptr);
    return ref;
}

void TSyntCollection::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return;
    // The item stays alive while the owner drops references to it.
    std::unique_ptr<TSyntCollectionItem> removed = std::move(FItems[size_t(index)]);
    // The item leaves the list before the notification, so that ContainsItem fails for it and
    // references to it are dropped. It is destroyed when this method returns.
    FItems.erase(FItems.begin() + index);
    Changed(nullptr);
}

void TSyntCollection::Clear() {
    if (FItems.empty()) return;
    // As in Delete, the items outlive the notification, during which the owner may still hold
    // pointers to them.
    std::vector<std::unique_ptr<TSyntCollectionItem>> removed = std::move(FItems);
    FItems.clear();
    Changed(nullptr);
}

// The target index counts after the item is taken out, which makes it the final position: in A, B,
// C a move from 0 to 2 gives B, C, A. Pointers to the items stay valid, since only their owning
// pointers move.
void TSyntCollection::Move(int32_t from, int32_t to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
    std::unique_ptr<TSyntCollectionItem> item = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    Changed(nullptr);
}

TSyntCollectionItem* TSyntCollection::FindItemByName(std::string_view name) const {
    for (const auto& item : FItems)
        if (item->DisplayName() == name) return item.get();
    return nullptr;
}

// Compares addresses and does not read through the pointer, so it can be asked about an item that
// has left the collection.
bool TSyntCollection::ContainsItem(const TSyntCollectionItem* item) const {
    return std::any_of(FItems.begin(), FItems.end(),
                       [item](const auto& p) { return p.get() == item; });
}

// The number follows the base without a space: "Default", then "Default1", then "Default2".
std::string TSyntCollection::UniqueItemName(const std::string& base) const {
    if (!FindItemByName(base)) return base;
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!FindItemByName(name)) return name;
    }
}

void TSyntCollection::AllItemsLoaded() {
    for (const auto& item : FItems) item->ItemLoaded();
}

// ---- styles ----

TSyntaxFormat::TSyntaxFormat(TSyntCollection& collection)
    : TSyntCollectionItem(collection),
      FFont(TFontData{DEFAULT_CHARSET, clWindowText, -13, "Courier New", 0, TFontPitch::fpDefault,
                      0}) {
    // The font reports its edits through the style. The callback holds the address of this object,
    // so the style must not be moved to another one.
    FFont.OnChange = [this] { StyleChanged(); };
}

// The collection hears of the change before the style's own listener does.
void TSyntaxFormat::StyleChanged() {
    Changed();
    if (OnChange) OnChange();
}

// Sides run from 0 to 3. Other values read as no border here and are ignored by the setter.
TBorderLineType TSyntaxFormat::BorderTypes(int side) const {
    return side >= 0 && side < 4 ? FBorderTypes[size_t(side)] : TBorderLineType::blNone;
}

void TSyntaxFormat::SetBorderTypes(int side, TBorderLineType v) {
    if (side >= 0 && side < 4) Set(FBorderTypes[size_t(side)], v);
}

TColor TSyntaxFormat::BorderColors(int side) const {
    return side >= 0 && side < 4 ? FBorderColors[size_t(side)] : 0;
}

void TSyntaxFormat::SetBorderColors(int side, TColor v) {
    if (side >= 0 && side < 4) Set(FBorderColors[size_t(side)], v);
}

void TSyntaxFormat::Assign(const TSyntaxFormat& source) {
    CopyProperties(source, *this);
}

// ---- rules: references by name ----

std::string TRuleCollectionItem::RefName(const TItemRef& ref) const {
    const TSyntAnalyzer* lexer = SyntOwner();
    if (!lexer) return {};
    // Pointers are filled in after loading, so until then the name read is the answer. Later the
    // name comes from the target itself, and renaming a style or block rule needs no update of the
    // rules that use it.
    if (lexer->Loading()) return ref.LoadingName;
    return ref.Item ? ref.Item->DisplayName() : std::string();
}

namespace {
// Any kind other than Styles ends up at the block rules, so callers may pass just Styles or
// BlockRules.
TSyntCollection& CollectionOf(TSyntAnalyzer& lexer, TSyntCollection::TKind kind) {
    if (kind == TSyntCollection::TKind::Styles) return lexer.Formats();
    return lexer.BlockRules();
}
} // namespace

void TRuleCollectionItem::SetRef(TItemRef& ref, const std::string& name,
                                 TSyntCollection::TKind kind) {
    TSyntAnalyzer* lexer = SyntOwner();
    if (!lexer) return;
    // The target may not have been read yet, so the name is kept for ResolveRef and no change is
    // reported.
    if (lexer->Loading()) {
        ref.LoadingName = name;
        return;
    }
    // After loading, a name that is not found clears the reference, and the name itself is not
    // kept.
    TSyntCollectionItem* found = CollectionOf(*lexer, kind).FindItemByName(name);
    if (found == ref.Item) return;
    ref.Item = found;
    Changed();
}

// Turns the name kept by SetRef into a pointer once loading is over. An empty name means that
// nothing is waiting, so a reference already set stays. A missing target is added to the lexer's
// unresolved list, which CheckLexer reports.
void TRuleCollectionItem::ResolveRef(TItemRef& ref, TSyntCollection::TKind kind,
                                     std::string_view property) {
    TSyntAnalyzer* lexer = SyntOwner();
    if (!lexer || ref.LoadingName.empty()) return;
    ref.Item = CollectionOf(*lexer, kind).FindItemByName(ref.LoadingName);
    if (!ref.Item)
        lexer->FUnresolved.push_back({std::string(ItemKindName()) + " '" + DisplayName() + "'",
                                      std::string(property), ref.LoadingName});
    // With the name cleared, a second pass changes nothing and does not report the same reference
    // twice.
    ref.LoadingName.clear();
}

// Clears the pointer without calling Changed: this runs inside CollectionChanged, which reports
// the change itself at its end and would otherwise be entered again.
void TRuleCollectionItem::DropIfStale(TItemRef& ref, TSyntCollection::TKind kind) {
    TSyntAnalyzer* lexer = SyntOwner();
    if (lexer && ref.Item && !CollectionOf(*lexer, kind).ContainsItem(ref.Item)) ref.Item = nullptr;
}

void TRuleCollectionItem::SetStyleName(const std::string& name) {
    SetRef(FStyle, name, TSyntCollection::TKind::Styles);
}
TSyntaxFormat* TRuleCollectionItem::Style() const {
    // The cast holds because FStyle is looked up in the styles collection alone, both in SetRef
    // and in ResolveRef.
    return static_cast<TSyntaxFormat*>(FStyle.Item);
}
void TRuleCollectionItem::SetBlockName(const std::string& name) {
    SetRef(FBlock, name, TSyntCollection::TKind::BlockRules);
}
void TRuleCollectionItem::ItemLoaded() {
    ResolveRef(FStyle, TSyntCollection::TKind::Styles, "StyleName");
    // CheckLexer compares this property name to tell block rule references from style references,
    // so the two texts must agree.
    ResolveRef(FBlock, TSyntCollection::TKind::BlockRules, "BlockName");
}

void TRuleCollectionItem::DropStaleRefs() {
    DropIfStale(FStyle, TSyntCollection::TKind::Styles);
    DropIfStale(FBlock, TSyntCollection::TKind::BlockRules);
}

// The return leaves the calling setter, so nothing after the macro runs for an equal value. That
// matters because Changed makes the clients analyse their text again.
#define KALVET_SET_AND_CHANGE(field, v)                                                            \
    do {                                                                                           \
        if ((field) == (v)) return;                                                                \
        (field) = (v);                                                                             \
        Changed();                                                                                 \
    } while (false)

void TRuleCollectionItem::SetStrictParent(bool v) {
    KALVET_SET_AND_CHANGE(FStrictParent, v);
}
void TRuleCollectionItem::SetNotParent(bool v) {
    KALVET_SET_AND_CHANGE(FNotParent, v);
}
void TRuleCollectionItem::SetAlwaysEnabled(bool v) {
    KALVET_SET_AND_CHANGE(FAlwaysEnabled, v);
}

// ---- token rules ----

TTokenRule::TTokenRule(TSyntCollection& collection) : TRuleCollectionItem(collection) {}

bool TTokenRule::IsInvalid() const {
    // An empty expression is invalid by rule, whatever Compile would make of it.
    if (Expression().empty()) return true;
    try {
        FRegExpr.Compile();
        return false;
    } catch (const RegExprError&) {
        return true;
    }
}

void TTokenRule::SetTokenType(int32_t v) {
    KALVET_SET_AND_CHANGE(FTokenType, v);
}
void TTokenRule::SetExpression(const std::string& v) {
    // An equal text leaves the expression object untouched and spares the clients a new analysis.
    if (v == Expression()) return;
    FRegExpr.SetExpression(v);
    Changed();
}
// Not reported as a change of the rule; it counts for the tables derived from the rules.
void TTokenRule::SetOnMatchToken(TMatchTokenEvent handler) {
    FOnMatchToken = std::move(handler);
    Collection().ChangedSilently();
}
void TTokenRule::SetColumnFrom(int32_t v) {
    KALVET_SET_AND_CHANGE(FColumnFrom, v);
}
void TTokenRule::SetColumnTo(int32_t v) {
    KALVET_SET_AND_CHANGE(FColumnTo, v);
}

// ---- conditions ----

namespace {
// Compares by upper-case letters, a shorter text first when one is a prefix of the other.
int CompareCI(std::string_view a, std::string_view b) {
    // The common length is compared first, then the lengths decide: "IF" and "ifdef" agree in two
    // letters, so "IF" comes first. The unsigned casts below put bytes above 127 after the ASCII
    // letters.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ua = static_cast<uint8_t>(UpperChar(a[i]));
        const auto ub = static_cast<uint8_t>(UpperChar(b[i]));
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The list order: case-insensitive first, so that one search serves both case rules;
// the exact text breaks ties.
bool TagLess(const std::string& a, const std::string& b) {
    // "IF" and "if" tie in the first comparison and the exact one puts "IF" first. Tags that
    // differ in case alone thus stand side by side, which the search in FindTag relies on.
    const int c = CompareCI(a, b);
    return c != 0 ? c < 0 : a < b;
}
} // namespace

bool TSingleTagCondition::FindTag(std::string_view text) const {
    // A short list is walked comparing lengths first, cheaper than bisecting it.
    if (FTagList.size() <= 8) {
        for (const std::string& e : FTagList)
            if (e.size() == text.size() && (FIgnoreCase ? CompareCI(e, text) == 0 : e == text))
                return true;
        return false;
    }
    // Finds the first entry that equals the text apart from case. This works on the list as sorted
    // by TagLess, since its first criterion is the same comparison.
    auto it = std::lower_bound(
        FTagList.begin(), FTagList.end(), text,
        [](const std::string& e, std::string_view t) { return CompareCI(e, t) < 0; });
    // Walks the run of entries that differ in case alone. With "IF", "If", "if" in the list and
    // case observed, a search for "if" passes two entries and stops at the third.
    for (; it != FTagList.end() && CompareCI(*it, text) == 0; ++it)
        if (FIgnoreCase || *it == text) return true;
    return false;
}

bool TSingleTagCondition::MatchesMask(std::string_view text) const {
    // The masks are compiled from the tags at first use and rebuilt when the counts differ. A
    // change that could keep the count must clear FMasks itself, as the two list setters do.
    if (FMasks.size() != FTagList.size()) {
        FMasks.clear();
        for (const std::string& tag : FTagList) FMasks.emplace_back(tag);
    }
    for (TecRegExpr& mask : FMasks) {
        try {
            // The mask has to match from the first character with at least one character, but need
            // not reach the end: el accepts "else". A mask that throws is skipped, so the others
            // still get their turn.
            if (mask.MatchLength(text, 1) > 0) return true;
        } catch (const RegExprError&) {
        }
    }
    return false;
}

// Keeps the list sorted and free of duplicates. It does not call Changed, so the list setters can
// add many tags and report once.
void TSingleTagCondition::AddTag(std::string tag) {
    if (ContainsTag(tag)) return;
    // Several tags can share a bit, so a bit cannot be taken back for one tag; the setters start
    // again from 0. The shift needs TagBit to stay within 0 to 63.
    FTagBits |= uint64_t{1} << TagBit(tag);
    // The position is found before the text is moved from, because std::move is just a cast and
    // the move happens inside insert.
    FTagList.insert(std::upper_bound(FTagList.begin(), FTagList.end(), tag, TagLess),
                    std::move(tag));
}

// The list, its bits and the compiled masks describe the same tags and are reset together before
// the new ones are added.
void TSingleTagCondition::SetTagListText(std::string_view text) {
    FTagList.clear();
    FTagBits = 0;
    FMasks.clear();
    size_t i = 0;
    // Bytes 1 to 32 separate tags, while a zero byte belongs to a tag. The text " if  else " gives
    // "if" and "else"; after the last blank start equals i and nothing is added.
    while (i < text.size()) {
        while (i < text.size() && uint8_t(text[i]) >= 1 && uint8_t(text[i]) <= 32) ++i;
        const size_t start = i;
        while (i < text.size() && !(uint8_t(text[i]) >= 1 && uint8_t(text[i]) <= 32)) ++i;
        if (i > start) AddTag(std::string(text.substr(start, i - start)));
    }
    Changed();
}

void TSingleTagCondition::SetTagList(const std::vector<std::string>& entries) {
    FTagList.clear();
    FTagBits = 0;
    FMasks.clear();
    // Entries are taken whole, so unlike in SetTagListText a tag may contain blanks.
    for (const std::string& e : entries) AddTag(e);
    Changed();
}

void TSingleTagCondition::SetCondType(TTagConditionType v) {
    KALVET_SET_AND_CHANGE(FCondType, v);
}
void TSingleTagCondition::SetTokenTypes(uint32_t v) {
    KALVET_SET_AND_CHANGE(FTokenTypes, v);
}
void TSingleTagCondition::SetIgnoreCase(bool v) {
    if (FIgnoreCase == v) return;
    // The list needs no new sorting, as its order suits both settings.
    FIgnoreCase = v;
    Changed();
}

TSingleTagCondition& TConditionCollection::Add() {
    TSingleTagCondition& c = *FItems.emplace_back(std::make_unique<TSingleTagCondition>());
    // The condition gets the callback before its addition is announced, so edits made through the
    // returned reference reach the block rule.
    c.OnChange = FOnChange;
    if (FOnChange) FOnChange();
    return c;
}

void TConditionCollection::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return;
    FItems.erase(FItems.begin() + index);
    if (FOnChange) FOnChange();
}

void TConditionCollection::Clear() {
    // Clearing an empty list reports nothing, which spares the clients a new analysis.
    if (FItems.empty()) return;
    FItems.clear();
    if (FOnChange) FOnChange();
}

// ---- block rules ----

TTagBlockCondition::TTagBlockCondition(TSyntCollection& collection)
    : TRuleCollectionItem(collection), FConditionList([this] { Changed(); }) {}

void TTagBlockCondition::SetBlockType(TTagBlockType v) {
    if (FBlockType == v) return;
    FBlockType = v;
    // These two types keep neither an offset nor an end rule. Resetting FBlockEnd also discards a
    // name still waiting from loading, and going back to another type does not restore either
    // value.
    if (v == TTagBlockType::btTagDetect || v == TTagBlockType::btLineBreak) {
        FBlockOffset = 0;
        FBlockEnd = {};
    }
    Changed();
}

void TTagBlockCondition::SetBlockEnd(const std::string& name) {
    SetRef(FBlockEnd, name, TSyntCollection::TKind::BlockRules);
}
void TTagBlockCondition::SetTreeItemStyle(const std::string& name) {
    SetRef(FTreeItemStyle, name, TSyntCollection::TKind::Styles);
}
void TTagBlockCondition::SetTreeGroupStyle(const std::string& name) {
    SetRef(FTreeGroupStyle, name, TSyntCollection::TKind::Styles);
}

// The name is kept even when no such rule exists. The pointer is then null, and CompileGramma
// looks the name up again after each compilation.
void TTagBlockCondition::SetGrammaRuleName(const std::string& name) {
    if (FGrammaRuleName == name) return;
    FGrammaRuleName = name;
    const TSyntAnalyzer* owner = SyntOwner();
    FGrammaRule = owner ? owner->Gramma().FindRule(name) : nullptr;
    Changed();
}

// Neither is reported as a change of the rule (the grammar binds rules while it compiles),
// but both count for the tables derived from the rules.
void TTagBlockCondition::SetGrammaRule(const IGrammarRule* rule) {
    FGrammaRule = rule;
    Collection().ChangedSilently();
}

void TTagBlockCondition::SetOnBlockCheck(TBlockCheckEvent handler) {
    FOnBlockCheck = std::move(handler);
    Collection().ChangedSilently();
}

void TTagBlockCondition::ItemLoaded() {
    TRuleCollectionItem::ItemLoaded();
    ResolveRef(FBlockEnd, TSyntCollection::TKind::BlockRules, "BlockEnd");
    ResolveRef(FTreeItemStyle, TSyntCollection::TKind::Styles, "TreeItemStyle");
    ResolveRef(FTreeGroupStyle, TSyntCollection::TKind::Styles, "TreeGroupStyle");
}

// A reference added to this class must appear both here and in ItemLoaded. Without the first its
// pointer would outlive a deleted target, without the second the name read would stay unresolved.
void TTagBlockCondition::DropStaleRefs() {
    TRuleCollectionItem::DropStaleRefs();
    DropIfStale(FBlockEnd, TSyntCollection::TKind::BlockRules);
    DropIfStale(FTreeItemStyle, TSyntCollection::TKind::Styles);
    DropIfStale(FTreeGroupStyle, TSyntCollection::TKind::Styles);
}

// ---- sub-lexer rules ----

TSubAnalyzerRule::TSubAnalyzerRule(TSyntCollection& collection) : TRuleCollectionItem(collection) {}

TSubAnalyzerRule::~TSubAnalyzerRule() {
    if (FSyntAnalyzer) {
        TSyntAnalyzer* target = FSyntAnalyzer;
        // Cleared before the call, because RemoveMasterIfUnused looks through the owner's rules
        // and this one may still be in the collection.
        FSyntAnalyzer = nullptr;
        if (TSyntAnalyzer* owner = SyntOwner()) target->RemoveMasterIfUnused(owner);
    }
}

void TSubAnalyzerRule::SetStartExpression(const std::string& v) {
    if (v == StartExpression()) return;
    FStart.SetExpression(v);
    Changed();
}

void TSubAnalyzerRule::SetEndExpression(const std::string& v) {
    if (v == EndExpression()) return;
    FEnd.SetExpression(v);
    Changed();
}

// Keeps both directions of the link in step: the rule points to its lexer, and that lexer lists
// the rule's owner among its masters, which is how changes in it reach the clients of the owner.
void TSubAnalyzerRule::SetSyntAnalyzer(TSyntAnalyzer* lexer) {
    if (lexer == FSyntAnalyzer) return;
    TSyntAnalyzer* owner = SyntOwner();
    TSyntAnalyzer* old = FSyntAnalyzer;
    // Set before the old lexer is asked to drop its master, since that check reads the rules of
    // the owner, this one included.
    FSyntAnalyzer = lexer;
    FLoadingLexerName.clear();
    if (owner) {
        // A lexer that embeds itself is not listed as its own master.
        if (old && old != owner) old->RemoveMasterIfUnused(owner);
        if (lexer && lexer != owner) lexer->AddMaster(owner);
    }
    Changed();
}

std::string TSubAnalyzerRule::SyntAnalyzerName() const {
    const TSyntAnalyzer* owner = SyntOwner();
    if (owner && owner->Loading()) return FLoadingLexerName;
    return FSyntAnalyzer ? FSyntAnalyzer->Name : std::string();
}

void TSubAnalyzerRule::SetSyntAnalyzerName(const std::string& name) {
    // The name alone is stored; no lexer is looked up here. SetSyntAnalyzer makes the link and
    // clears the name.
    FLoadingLexerName = name;
}

void TSubAnalyzerRule::SetFromTextBegin(bool v) {
    KALVET_SET_AND_CHANGE(FFromTextBegin, v);
}
void TSubAnalyzerRule::SetToTextEnd(bool v) {
    KALVET_SET_AND_CHANGE(FToTextEnd, v);
}

#undef KALVET_SET_AND_CHANGE

// ---- grammar text ----

void TGrammaAnalyzer::SetGramma(const std::string& text) {
    if (text == FGramma) return;
    FGramma = text;
    // The owning lexer listens here and compiles the grammar, except while it is loading.
    if (OnChange) OnChange();
}

// ---- loadable components ----

void TLoadableComponent::BeginLoading() {
    // Calls do not nest: a second BeginLoading has no effect, and one EndLoading ends the loading
    // state.
    if (FLoading) return;
    FLoading = true;
}

void TLoadableComponent::EndLoading() {
    if (!FLoading) return;
    FLoading = false;
}

// ---- lexer ----

const std::vector<std::string>& DefaultTokenTypeNames() {
    // The position in this list is the token type number, and conditions select types by bit:
    // "Identifier" is type 2 and has the mask bit 4. Reordering the names would change what
    // numbers and masks already in use refer to.
    static const std::vector<std::string> names{
        "Unknown",       "Comment",     "Identifier", "Symbol",     "String",
        "Integer const", "Float const", "Hex const",  "Char const", "Preprocessor"};
    return names;
}

TSyntAnalyzer::TSyntAnalyzer()
    : FFormats(TSyntCollection::TKind::Styles, this),
      FTokenRules(TSyntCollection::TKind::TokenRules, this),
      FBlockRules(TSyntCollection::TKind::BlockRules, this),
      FSubAnalyzers(TSyntCollection::TKind::SubAnalyzers, this),
      FTokenTypeNames(DefaultTokenTypeNames()) {
    // The style is made before the callbacks below are attached, so building a lexer notifies
    // nobody. FMarkedBlock takes its address directly and needs no lookup by name.
    TSyntaxFormat& marked = FFormats.Add();
    marked.SetDisplayName("Marked block");
    marked.SetBgColor(clHighlight);
    marked.Font().SetColor(clHighlightText);
    marked.SetFormatType(TFormatType::ftColor);
    FMarkedBlock.Item = &marked;
    for (TSyntCollection* c : std::initializer_list<TSyntCollection*>{&FFormats, &FTokenRules,
                                                                      &FBlockRules, &FSubAnalyzers})
        c->OnChanged = [this, c](TSyntCollectionItem* item) { CollectionChanged(*c, item); };
    // While loading, Loaded compiles once everything is read.
    FGramma.OnChange = [this] {
        if (!Loading()) CompileGramma();
    };
}

TSyntAnalyzer::~TSyntAnalyzer() {
    // Freeing the items must not notify; lexers naming this one forget it.
    for (TSyntCollection* c : std::initializer_list<TSyntCollection*>{&FFormats, &FTokenRules,
                                                                      &FBlockRules, &FSubAnalyzers})
        c->OnChanged = nullptr;
    // Clients are told from a copy after the list is emptied, so one that calls RemoveClient in
    // response does not disturb the loop.
    const std::vector<ISyntClient*> clients = FClients;
    FClients.clear();
    for (ISyntClient* c : clients) c->LexerDestroyed();
    // A copy again: clearing a rule of a master calls RemoveMasterIfUnused, which erases entries
    // from FMasterLexers during the loop.
    const std::vector<TSyntAnalyzer*> masters = FMasterLexers;
    for (TSyntAnalyzer* master : masters) {
        for (int32_t i = 0; i < master->FSubAnalyzers.Count(); ++i) {
            TSubAnalyzerRule& rule = master->FSubAnalyzers.Items(i);
            if (rule.SyntAnalyzer() == this) rule.SetSyntAnalyzer(nullptr);
        }
    }
    FMasterLexers.clear();
    // The links are cut while this object is whole, so that each embedded lexer can look through
    // the remaining rules and take this one off its masters.
    while (FSubAnalyzers.Count() > 0) {
        FSubAnalyzers.Items(0).SetSyntAnalyzer(nullptr);
        FSubAnalyzers.Delete(0);
    }
    EndLoading();
}

void TSyntAnalyzer::SetTokenTypeNames(const std::vector<std::string>& v) {
    if (v == FTokenTypeNames) return;
    FTokenTypeNames = v;
    // The grammar is compiled against these names, so a new list can change which of its token
    // types are found.
    if (!Loading()) CompileGramma();
    Changed();
}

void TSyntAnalyzer::CompileGramma() {
    FGramma.CompileGrammar(FTokenTypeNames);
    for (int32_t i = 0; i < FBlockRules.Count(); ++i) {
        TTagBlockCondition& rule = FBlockRules.Items(i);
        // The block rules hold pointers into the grammar, so they are bound again by name after
        // each compilation. SetGrammaRule does not report a change, which keeps compiling from
        // resetting the clients.
        rule.SetGrammaRule(FGramma.FindRule(rule.GrammaRuleName()));
    }
}

std::string TSyntAnalyzer::StyleRefName(const TItemRef& ref) const {
    if (Loading()) return ref.LoadingName;
    return ref.Item ? ref.Item->DisplayName() : std::string();
}

TSyntaxFormat* TSyntAnalyzer::StyleRef(const TItemRef& ref) const {
    return static_cast<TSyntaxFormat*>(ref.Item);
}

void TSyntAnalyzer::SetStyleRef(TItemRef& ref, const std::string& name) {
    if (Loading()) {
        ref.LoadingName = name;
        return;
    }
    // An unknown name leaves the reference null. No notification is sent from here; the setters
    // decide on that themselves.
    ref.Item = FFormats.FindItemByName(name);
}

void TSyntAnalyzer::SetMarkedBlockStyle(const std::string& name) {
    SetStyleRef(FMarkedBlock, name);
    if (!Loading()) {
        // A repaint is enough, as the style changes how the text looks and not how it is split
        // into tokens.
        RepaintClients();
        Changed();
    }
}
void TSyntAnalyzer::SetSearchMatchStyle(const std::string& name) {
    SetStyleRef(FSearchMatch, name);
}
void TSyntAnalyzer::SetCurrentLineStyle(const std::string& name) {
    SetStyleRef(FCurrentLine, name);
}
void TSyntAnalyzer::SetDefaultStyleName(const std::string& name) {
    SetStyleRef(FDefaultStyle, name);
}

TSyntaxFormat& TSyntAnalyzer::ObsoleteDefaultStyle() {
    // The old property is accepted from a file being loaded and refused to code that uses it
    // later.
    if (!Loading())
        throw std::logic_error("DefaultStyle property is obsolete. Use DefStyle property.");
    // Made at the first access, so its existence tells Loaded that the old property was read.
    if (!FObsoleteDefault) {
        // A holder without a lexer, so that the temporary style is in no lexer's Formats.
        FObsoleteHolder = std::make_unique<TSyntCollectionOf<TSyntaxFormat>>(
            TSyntCollection::TKind::Styles, nullptr);
        FObsoleteDefault = std::make_unique<TSyntaxFormat>(*FObsoleteHolder);
    }
    return *FObsoleteDefault;
}

void TSyntAnalyzer::SetSkipSpaces(bool v) {
    // The setting affects the result of the analysis, so clients start over, but an equal value
    // costs them nothing.
    if (FSkipSpaces == v) return;
    FSkipSpaces = v;
    ResetClients();
}

void TSyntAnalyzer::SetParseEndOfLine(bool v) {
    if (FParseEndOfLine == v) return;
    FParseEndOfLine = v;
    ResetClients();
}

// A client added twice is kept once and so notified once. Its address is stored, so a client that
// goes before the lexer must call RemoveClient first.
void TSyntAnalyzer::AddClient(ISyntClient& client) {
    if (std::find(FClients.begin(), FClients.end(), &client) == FClients.end())
        FClients.push_back(&client);
}

void TSyntAnalyzer::RemoveClient(ISyntClient& client) {
    FClients.erase(std::remove(FClients.begin(), FClients.end(), &client), FClients.end());
}

// Visits this lexer and every lexer reachable through MasterLexers, each once.
template <class Fn>
void TSyntAnalyzer::WalkWithMasters(Fn&& fn) {
    // Most lexers have no masters (and every lexer while a library loads): no lists needed.
    if (FMasterLexers.empty()) {
        fn(*this);
        return;
    }
    // Lexers can embed each other, so the walk remembers whom it has seen. If A and B are masters
    // of one another, a walk from A visits A, then B, and finds A already in the set.
    std::vector<TSyntAnalyzer*> pending{this};
    std::unordered_set<TSyntAnalyzer*> seen{this};
    while (!pending.empty()) {
        TSyntAnalyzer* lexer = pending.back();
        pending.pop_back();
        fn(*lexer);
        for (TSyntAnalyzer* m : lexer->FMasterLexers)
            if (seen.insert(m).second) pending.push_back(m);
    }
}

void TSyntAnalyzer::ResetClients() {
    // Assign raises this flag while it changes the lexer step by step and resets the clients once
    // at its end.
    if (FCopying) return;
    // A text of a master lexer may contain parts read by this one, so the clients of all masters
    // are reset as well.
    WalkWithMasters([](TSyntAnalyzer& lexer) {
        if (lexer.FCopying) return;
        // The loop runs over a copy, as a client may register or unregister during the call.
        const std::vector<ISyntClient*> clients = lexer.FClients;
        for (ISyntClient* c : clients) c->ResetAnalysis();
    });
    // Repainting is a second walk, so that no client is asked to repaint before all have been
    // reset.
    RepaintClients();
}

void TSyntAnalyzer::RepaintClients() {
    if (FCopying) return;
    WalkWithMasters([](TSyntAnalyzer& lexer) {
        if (lexer.FCopying) return;
        const std::vector<ISyntClient*> clients = lexer.FClients;
        for (ISyntClient* c : clients) c->FormatsChanged();
    });
}

void TSyntAnalyzer::Changed() {
    if (OnChange) OnChange();
}

void TSyntAnalyzer::AddMaster(TSyntAnalyzer* master) {
    // A master is listed once however many of its rules use this lexer, which is why removal has
    // to look at the remaining rules.
    if (std::find(FMasterLexers.begin(), FMasterLexers.end(), master) == FMasterLexers.end())
        FMasterLexers.push_back(master);
}

void TSyntAnalyzer::RemoveMasterIfUnused(TSyntAnalyzer* master) {
    // With two rules of the master using this lexer, unlinking the first still finds the second
    // and keeps the entry; unlinking the second removes it.
    for (int32_t i = 0; i < master->FSubAnalyzers.Count(); ++i)
        if (master->FSubAnalyzers.Items(i).SyntAnalyzer() == this) return;
    FMasterLexers.erase(std::remove(FMasterLexers.begin(), FMasterLexers.end(), master),
                        FMasterLexers.end());
}

void TSyntAnalyzer::CollectionChanged(TSyntCollection& collection, TSyntCollectionItem* item) {
    ResetClients();
    // A change inside one item cannot leave a dangling reference, so the search for them runs for
    // changes of the whole collection alone.
    if (!item) {
        // Whole-collection changes may have removed items that others refer to (also while
        // loading, when reading a collection replaces its items).
        auto dropRules = [](TSyntCollection& rules) {
            for (int32_t i = 0; i < rules.Count(); ++i)
                static_cast<TRuleCollectionItem&>(rules.Items(i)).DropStaleRefs();
        };
        if (&collection == &FFormats) {
            for (TItemRef* ref : {&FMarkedBlock, &FSearchMatch, &FCurrentLine, &FDefaultStyle})
                if (ref->Item && !FFormats.ContainsItem(ref->Item)) ref->Item = nullptr;
        }
        // Rules refer to styles and block rules only, so changes to token rules and sub-lexer
        // rules leave nothing to clean up.
        if (&collection == &FFormats || &collection == &FBlockRules) {
            dropRules(FTokenRules);
            dropRules(FBlockRules);
            dropRules(FSubAnalyzers);
        }
    }
    // The listener is called last, when references to removed items are already cleared.
    Changed();
}

void TSyntAnalyzer::Assign(const TSyntAnalyzer& source) {
    // Holds back the client notifications of all the setters used below.
    FCopying = true;
    try {
        SetExtentions(source.Extentions());
        SetLexerName(source.LexerName());
        FSkipSpaces = source.SkipSpaces();
        SetSampleText(source.SampleText());
        SetFullRefreshSize(source.FullRefreshSize());
        const TPropInfo* formats = StaticClassInfo().FindProp("Formats");
        const TPropInfo* blocks = StaticClassInfo().FindProp("BlockRules");
        const TPropInfo* tokens = StaticClassInfo().FindProp("TokenRules");
        const TPropInfo* templates = StaticClassInfo().FindProp("CodeTemplates");
        const TPropInfo* subs = StaticClassInfo().FindProp("SubAnalyzers");
        auto copyCollection = [&](const TPropInfo* p) {
            // The property functions take a non-const lexer, so the const is dropped to reach the
            // items of the source.
            auto& src = const_cast<TSyntAnalyzer&>(source);
            p->ClearItems(*this);
            for (int32_t i = 0; i < p->Count(src); ++i)
                CopyProperties(*p->Item(src, i), *p->AddItem(*this));
        };
        // Styles come first, because this lexer is not loading and names are looked up at once:
        // the references below, and the style names of the rules, would be null without their
        // targets. Block rules precede the rules that name them for the same reason.
        copyCollection(formats);
        SetMarkedBlockStyle(source.MarkedBlockStyle());
        SetSearchMatchStyle(source.SearchMatchStyle());
        SetCurrentLineStyle(source.CurrentLineStyle());
        SetDefaultStyleName(source.DefaultStyleName());
        copyCollection(blocks);
        copyCollection(tokens);
        copyCollection(templates);
        copyCollection(subs);
        // The copy shares the embedded lexers of the source and does not duplicate them; the
        // setter also enters this lexer among their masters.
        for (int32_t i = 0; i < FSubAnalyzers.Count() && i < source.FSubAnalyzers.Count(); ++i)
            FSubAnalyzers.Items(i).SetSyntAnalyzer(source.FSubAnalyzers.Items(i).SyntAnalyzer());
        // Set before the grammar text, which is compiled with these names as soon as it changes.
        FTokenTypeNames = source.TokenTypeNames();
        SetNotes(source.Notes());
        SetInternal(source.Internal());
        FGramma.SetGramma(source.Gramma().Gramma());
        SetRestartFromLineStart(source.RestartFromLineStart());
        FParseEndOfLine = source.ParseEndOfLine();
        // Forward references were copied before their targets existed.
        for (int32_t i = 0; i < FBlockRules.Count() && i < source.FBlockRules.Count(); ++i) {
            // If the first block rule ends at the second, the second did not exist when the first
            // was copied and the name found nothing. Now all block rules are present and the
            // lookup succeeds.
            FBlockRules.Items(i).SetBlockEnd(source.FBlockRules.Items(i).BlockEnd());
            FBlockRules.Items(i).SetBlockName(source.FBlockRules.Items(i).BlockName());
            FBlockRules.Items(i).SetOnBlockCheck(source.FBlockRules.Items(i).OnBlockCheck());
        }
        // Events are bound in code and go with the items they belong to.
        for (int32_t i = 0; i < FTokenRules.Count() && i < source.FTokenRules.Count(); ++i)
            FTokenRules.Items(i).SetOnMatchToken(source.FTokenRules.Items(i).OnMatchToken());
        // SetGramma does nothing for an equal text, yet the token type names or block rules may
        // have changed, so the grammar is compiled and bound here in any case.
        CompileGramma();
    } catch (...) {
        // Without this, clients would get no more notifications after a failed copy.
        FCopying = false;
        throw;
    }
    // Lowered before the calls below, which return at once while it is set.
    FCopying = false;
    ResetClients();
    RepaintClients();
    Changed();
}

bool TSyntAnalyzer::Customize(const std::function<bool(TSyntAnalyzer& copy)>& dialog) {
    // The dialog edits a separate lexer, so a result of false leaves this one and its clients
    // untouched.
    TSyntAnalyzer copy;
    copy.Assign(*this);
    if (!dialog(copy)) return false;
    Assign(copy);
    return true;
}

void TSyntAnalyzer::Loaded() {
    // The list describes the latest load alone.
    FUnresolved.clear();
    // Does for the lexer's own references what ResolveRef does for those of rules. The item is
    // left empty in the record, which CheckLexer shows as "lexer".
    auto resolve = [this](TItemRef& ref, const char* property) {
        if (!ref.LoadingName.empty()) {
            ref.Item = FFormats.FindItemByName(ref.LoadingName);
            if (!ref.Item) FUnresolved.push_back({{}, property, ref.LoadingName});
        }
        ref.LoadingName.clear();
    };
    // From here on the getters answer from the pointers, which the steps below fill in.
    EndLoading();
    resolve(FMarkedBlock, "MarkedBlockStyle");
    resolve(FSearchMatch, "SearchMatchStyle");
    resolve(FCurrentLine, "CurrentLineStyle");
    // A default style read from the old property becomes an ordinary style at the front of
    // Formats.
    if (FObsoleteDefault) {
        const std::string name = FFormats.UniqueItemName("Default");
        // This replaces a default style name read from the same source, and the resolve call after
        // this block finds the new style by it.
        FDefaultStyle.LoadingName = name;
        TSyntaxFormat& style = FFormats.Insert(0);
        CopyProperties(*FObsoleteDefault, style);
        // Named after the copy, so that the style ends up under the name FDefaultStyle waits for,
        // whatever the copied properties brought along.
        style.SetDisplayName(name);
        // The style goes before the holder, as it was constructed with a reference to it.
        FObsoleteDefault.reset();
        FObsoleteHolder.reset();
    }
    resolve(FDefaultStyle, "DefaultStyleName");
    // Rules turn the names they kept while loading into references.
    for (TSyntCollection* c : std::initializer_list<TSyntCollection*>{&FFormats, &FBlockRules,
                                                                      &FTokenRules, &FSubAnalyzers})
        c->AllItemsLoaded();
    // Compiled last, when the token type names and the block rules with their grammar rule names
    // have all been read.
    CompileGramma();
}

} // namespace kalvet
