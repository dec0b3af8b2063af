// The property store: path resolution, expansion of object paths into stored values,
// the stored text forms of every property kind, loading, saving and copying.
#include "settings/props_manager.h"

#include "platform/codepage.h"
#include "platform/process.h"
#include "settings/prop_builders.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace kalvet {

// Moves the listed properties of a template component between objects and a settings storage.
// TransferProps opens a storage, expands each property path through ResolvePath and Visit into
// single values, and hands these to ReadLeaf or WriteLeaf, which convert them with TextToValue and
// ValueToText. Copying from the template to registered components takes another route: CopyAll
// resolves the path on both sides and CopyValue passes the values on without a text form. Both
// routes use FTemplate and FProperties, and a setter they run may change these midway. The names
// below must keep the order of TecRegKey, since the position is the ordinal.
const TEnumInfo kRegKeyInfo{"TecRegKey",
                            {"rkCurrentUser", "rkLocalMachine", "rkCurrentConfig", "rkClassesRoot",
                             "rkUsers", "rkDynData"}};

namespace {

// Owned sub-objects form a tree; the limit only guards against a class that publishes a
// path back to one of its parents.
constexpr int kMaxDepth = 32;
// A damaged INI file must not make the store build a list of billions of empty lines.
constexpr int32_t kMaxListLines = 100000;

using TLeafFn = std::function<void(TPersistent&, const TPropInfo&, const std::string&)>;

// Being noreturn, this lets the Boolean case of TextToValue end with a call to it without running
// on into the Enumeration case.
[[noreturn]] void NotConvertible(const TPropInfo& p, std::string_view text) {
    throw EPropertyError("\"" + std::string(text) + "\" is not a valid value of " +
                         std::string(p.Name));
}

// The parsed number is compared as 64 bits, before anything narrows it. A Cardinal text of
// 4294967295 passes, while 4294967296 or -1 is refused with the property's name in the message.
int64_t IntegerFromText(const TPropInfo& p, std::string_view text, int64_t min, int64_t max) {
    const std::optional<int64_t> v = ParseInteger(text);
    if (!v || *v < min || *v > max) NotConvertible(p, text);
    return *v;
}

// Enumeration and Set properties need a name table; a missing one becomes an EPropertyError here
// instead of a null dereference in the conversions.
const TEnumInfo& EnumOf(const TPropInfo& p) {
    if (!p.Enum) throw EPropertyError("Property " + std::string(p.Name) + " lacks member names");
    return *p.Enum;
}

// Lines as a string list's text: each followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines) {
    // The break after the last line is what tells an empty list (empty text) from a list of one
    // empty line (just CR LF). A line that itself contains CR or LF comes back from SplitLines as
    // several lines.
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\r\n");
    return text;
}

// A string list's text split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // For "a", CR LF, CR LF, "b" the loop yields "a", an empty line and "b". For "a", CR LF it
    // yields only "a", because pos then equals the size and the loop ends.
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
        // CR LF counts as one break: pos already stands behind the CR, so a LF found there is
        // skipped too. Without this, each CR LF would add an extra empty line.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

} // namespace

std::string ValueToText(const TPropInfo& p, const TPropValue& v) {
    switch (p.Kind) {
    case TPropKind::Integer:
    case TPropKind::Cardinal:
    case TPropKind::Color:
    case TPropKind::Charset:
        return std::to_string(PropInt(v));
    case TPropKind::Boolean:
        return PropInt(v) ? "True" : "False";
    case TPropKind::Enumeration: {
        const TEnumInfo& e = EnumOf(p);
        const int64_t index = PropInt(v);
        // The ordinal is checked while still signed, as a negative one cast to size_t would become
        // a huge index.
        if (index < 0 || index >= int64_t(e.Names.size()))
            throw EPropertyError("Value out of range of " + std::string(e.TypeName));
        return std::string(e.Names[size_t(index)]);
    }
    case TPropKind::Set: {
        const TEnumInfo& e = EnumOf(p);
        const int64_t mask = PropInt(v);
        std::string text;
        // With the names A, B, C a mask of 5 gives "A,C", in table order. Bits without a name are
        // dropped silently. The bound of 63 keeps the shift off the sign bit of int64_t, and
        // TextToValue applies the same bound.
        for (size_t i = 0; i < e.Names.size() && i < 63; ++i) {
            if (!(mask & (int64_t(1) << i))) continue;
            if (!text.empty()) text += ',';
            text += e.Names[i];
        }
        return text;
    }
    case TPropKind::String:
        return PropStr(v);
    case TPropKind::StringList:
        return JoinLines(PropList(v));
    case TPropKind::Component:
    case TPropKind::Object:
    case TPropKind::Collection:
        break;
    }
    throw EPropertyError("Property " + std::string(p.Name) + " cannot be stored as text");
}

TPropValue TextToValue(const TPropInfo& p, std::string_view text) {
    switch (p.Kind) {
    case TPropKind::Integer:
    case TPropKind::Color:
    case TPropKind::Charset:
        return IntegerFromText(p, text, INT32_MIN, INT32_MAX);
    case TPropKind::Cardinal:
        // Cardinal has its own range, so masks with bit 31 set fit, which the signed range of the
        // case above would refuse.
        return IntegerFromText(p, text, 0, UINT32_MAX);
    case TPropKind::Boolean:
        if (SameTextCI(text, "True")) return int64_t(1);
        if (SameTextCI(text, "False")) return int64_t(0);
        NotConvertible(p, text);
    case TPropKind::Enumeration: {
        const int index = EnumOf(p).IndexOf(text);
        if (index < 0) NotConvertible(p, text);
        return int64_t(index);
    }
    case TPropKind::Set: {
        const TEnumInfo& e = EnumOf(p);
        std::string_view rest = TrimBlanks(text);
        // Brackets must come as a pair. A lone "[" fails the test on the last character, so the
        // substr below has at least two characters to work with. "[]" leaves an empty rest and
        // gives the empty set.
        if (!rest.empty() && rest.front() == '[') {
            if (rest.back() != ']') NotConvertible(p, text);
            rest = TrimBlanks(rest.substr(1, rest.size() - 2));
        }
        int64_t mask = 0;
        // "[A, C]" with the names A, B, C first sets bit 0, then bit 2, giving 5. A repeated
        // member sets the same bit again and changes nothing, while an empty member, as in "A,,C",
        // is refused.
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string_view member = TrimBlanks(rest.substr(0, comma));
            const int index = e.IndexOf(member);
            if (member.empty() || index < 0 || index >= 63) NotConvertible(p, text);
            mask |= int64_t(1) << index;
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
            // Without this test "A," would leave an empty rest, end the loop and pass as "A".
            if (TrimBlanks(rest).empty()) NotConvertible(p, text); // a trailing comma
        }
        return mask;
    }
    case TPropKind::String:
        return std::string(text);
    case TPropKind::StringList:
        return SplitLines(text);
    case TPropKind::Component:
    case TPropKind::Object:
    case TPropKind::Collection:
        break;
    }
    throw EPropertyError("Property " + std::string(p.Name) + " cannot be read from text");
}

namespace {

// Hands every value below (object, property) to leaf: a value property or string list
// itself, an object (or, with no property, the object itself) as all its published
// properties in declaration order, recursively. Errors of one value are absorbed there, so
// that the other values of the path are still processed.
//
// The reflection's IsDefault marks default values, not a separate stored condition; using it
// here would drop a value that was changed back to its default (the stored non-default text
// would then come back at the next load), so every published property is visited.
void Visit(TPersistent& object, const TPropInfo* p, const std::string& fullName,
           const TLeafFn& leaf, int depth) {
    if (depth > kMaxDepth) return;
    // Collections and component references also count as leaves here. ValueToText and TextToValue
    // throw for them, so during a transfer such a value is absorbed as an error and not stored.
    if (p && p->Kind != TPropKind::Object) {
        try {
            leaf(object, *p, fullName);
        } catch (const std::exception&) {
            // A value that cannot be read or written: the others go on.
        }
        return;
    }
    // With p null the object itself is expanded. Each sub-property extends the name with a dot, so
    // "Font" leads to names such as "Font.Size", which then serve as keys in the storage. A null
    // sub-object ends this branch quietly.
    TPersistent* target = p ? p->GetObject(object) : &object;
    if (!target) return;
    for (const TPropInfo* sub : target->ClassInfo().AllProps())
        Visit(*target, sub, fullName + "." + std::string(sub->Name), leaf, depth + 1);
}

void ExpandLine(TPersistent& templ, TComponent* ownerRoot, const std::string& line,
                const TLeafFn& leaf) {
    // The line as written becomes the start of the stored name, so rewording a path, even to one
    // that leads to the same property, makes the next load look under another key.
    try {
        const auto resolved = TCustomPropsManager::ResolvePath(templ, ownerRoot, line);
        if (!resolved) return;
        const TPropInfo* p = nullptr;
        if (!resolved->Name.empty()) {
            // A name that is not a published property of the object is an error of this path,
            // not a request for the whole object.
            p = resolved->Object->ClassInfo().FindProp(resolved->Name);
            if (!p) return;
        }
        Visit(*resolved->Object, p, line, leaf, 0);
    } catch (const std::exception&) {
        // A path whose resolution fails is skipped like one that does not resolve.
    }
}

// Enum and Class are compared by address, so two properties match only when they share the very
// same table object; equal contents in separate tables are not enough.
bool SameType(const TPropInfo& a, const TPropInfo& b) {
    return a.Kind == b.Kind && a.Enum == b.Enum && a.Class == b.Class;
}

void CopyValue(TPersistent& src, const TPropInfo& ps, TPersistent& dst, const TPropInfo& pd,
               int depth);

// Copies every published property of src into dst, sub-objects and collections included,
// through the properties of the class both share.
void CopyObject(TPersistent& src, TPersistent& dst, const TClassInfo* declared, int depth) {
    // Copying an object onto itself is stopped here, before a collection in it could be cleared
    // while it is also the source.
    if (&src == &dst || depth > kMaxDepth) return;
    const TClassInfo* cls = &src.ClassInfo();
    // Objects of different classes can still be copied when both descend from the declared class
    // of the property or collection. Then only the properties of that class are copied, because
    // the getters and setters cast to a class both objects must have.
    if (cls != &dst.ClassInfo()) {
        if (!declared || !src.ClassInfo().InheritsFrom(*declared) ||
            !dst.ClassInfo().InheritsFrom(*declared))
            throw EPropertyError("Objects of different classes");
        cls = declared;
    }
    for (const TPropInfo* p : cls->AllProps()) CopyValue(src, *p, dst, *p, depth + 1);
}

void CopyValue(TPersistent& src, const TPropInfo& ps, TPersistent& dst, const TPropInfo& pd,
               int depth) {
    switch (ps.Kind) {
    case TPropKind::Object: {
        // The sub-object of dst stays in place and is filled property by property; the pointers
        // are not exchanged. If either side has none, nothing is copied.
        TPersistent* from = ps.GetObject(src);
        TPersistent* to = pd.GetObject(dst);
        if (from && to) CopyObject(*from, *to, ps.Class, depth);
        break;
    }
    case TPropKind::Collection: {
        // The old items go first, so the result has as many items as the source and not the sum of
        // both. CopyProperty and CopyObject rule out the same object on both sides, for which this
        // call would empty the source.
        pd.ClearItems(dst);
        for (int32_t i = 0, n = ps.Count(src); i < n; ++i)
            CopyObject(*ps.Item(src, i), *pd.AddItem(dst), ps.Class, depth);
        break;
    }
    default:
        // The value goes through the setter of dst, with its checks and side effects. A setter
        // that throws ends the copy at this property, and those copied before it stay changed.
        pd.Set(dst, ps.Get(src));
    }
}

TRegistryRoot ToRegistryRoot(TecRegKey key) {
    switch (key) {
    case TecRegKey::rkCurrentUser:
        return TRegistryRoot::CurrentUser;
    case TecRegKey::rkLocalMachine:
        return TRegistryRoot::LocalMachine;
    case TecRegKey::rkCurrentConfig:
        return TRegistryRoot::CurrentConfig;
    case TecRegKey::rkClassesRoot:
        return TRegistryRoot::ClassesRoot;
    case TecRegKey::rkUsers:
        return TRegistryRoot::Users;
    case TecRegKey::rkDynData:
        return TRegistryRoot::DynData;
    }
    // Reached only by a value outside the enumeration, which then counts as the current user's
    // root.
    return TRegistryRoot::CurrentUser;
}

// One value from the storage into the property; an empty or missing text leaves it as it is.
void ReadLeaf(const TSettingsStorage& storage, bool registry, const std::string& section,
              TPersistent& object, const TPropInfo& p, const std::string& fullName) {
    // A list has two layouts, which must match WriteLeaf: one text value in the registry, and a
    // section of its own in an INI file. For section "Main" and the name "Memo1.Lines" that is
    // "Main_Memo1.Lines", with COUNT and Item0, Item1 and so on.
    if (p.Kind == TPropKind::StringList) {
        if (registry) {
            p.Set(object, SplitLines(storage.ReadString(section, fullName).value_or("")));
            return;
        }
        const std::string listSection = section + "_" + fullName;
        // A missing, zero or negative COUNT gives an empty list, which is still set, whereas the
        // other kinds keep their value when no text is stored.
        const int32_t count = storage.ReadInteger(listSection, "COUNT").value_or(0);
        // Visit absorbs this error, so the property keeps its present lines and the load goes on
        // with the next value.
        if (count > kMaxListLines) throw EPropertyError("Too many lines in " + listSection);
        std::vector<std::string> lines;
        for (int32_t i = 0; i < count; ++i)
            lines.push_back(
                storage.ReadString(listSection, "Item" + std::to_string(i)).value_or(""));
        p.Set(object, lines);
        return;
    }
    const std::string text = storage.ReadString(section, fullName).value_or("");
    if (text.empty()) return;
    p.Set(object, TextToValue(p, text));
}

void WriteLeaf(TSettingsStorage& storage, bool registry, const std::string& section,
               TPersistent& object, const TPropInfo& p, const std::string& fullName) {
    if (p.Kind == TPropKind::StringList && !registry) {
        const std::vector<std::string> lines = PropList(p.Get(object));
        const std::string listSection = section + "_" + fullName;
        // Items left from an earlier, longer list are not removed here. ReadLeaf stops at COUNT
        // and so does not pick them up.
        storage.WriteInteger(listSection, "COUNT", int32_t(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            storage.WriteString(listSection, "Item" + std::to_string(i), lines[i]);
        return;
    }
    storage.WriteString(section, fullName, ValueToText(p, p.Get(object)));
}

} // namespace

// --- Component -----------------------------------------------------------------------------

TCustomPropsManager::TCustomPropsManager(TComponent* owner) : TComponent(owner) {}

TCustomPropsManager::~TCustomPropsManager() = default;

void TCustomPropsManager::ReportError(const std::string& message) const {
    if (OnStorageError) OnStorageError(message);
}

// FComponents and FTemplate do not own what they point to, so a component that goes away must be
// dropped from both. The loops in CopyAll and TransferProps test FTemplate again before each line
// for this reason.
void TCustomPropsManager::Notification(TComponent* component) {
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component),
                      FComponents.end());
    if (component == FTemplate) FTemplate = nullptr;
}

// FTemplate already holds the new value when the old link is dropped and when ApplyTemplate runs.
// Passing nullptr only unlinks; the registered components keep the values they have.
void TCustomPropsManager::SetTemplate(TComponent* value) {
    if (value == FTemplate) return;
    TComponent* old = FTemplate;
    FTemplate = value;
    // The link to the old template stays while it is also a registered component.
    if (old && std::find(FComponents.begin(), FComponents.end(), old) == FComponents.end())
        RemoveFreeNotification(old);
    if (!value) return;
    // Linking comes before copying, so that Notification can already clear FTemplate if a setter
    // run by ApplyTemplate destroys the template.
    FreeNotification(value);
    ApplyTemplate();
}

void TCustomPropsManager::SetProperties(std::vector<std::string> lines) {
    FProperties = std::move(lines);
    ApplyTemplate();
}

void TCustomPropsManager::AddComponent(TComponent* component) {
    if (!component ||
        std::find(FComponents.begin(), FComponents.end(), component) != FComponents.end())
        return;
    // The component is listed and linked before the copy, and it stays registered even when single
    // paths fail to copy. Without a template it waits for the next ApplyTemplate.
    FComponents.push_back(component);
    FreeNotification(component);
    if (FTemplate) CopyAll(*component);
}

void TCustomPropsManager::ApplyTemplate() {
    if (!FTemplate) return;
    // By index: a setter may in principle destroy a component and so shorten the list.
    for (size_t i = 0; i < FComponents.size(); ++i) CopyAll(*FComponents[i]);
}

void TCustomPropsManager::CopyAll(TComponent& target) {
    // The loop runs over its own copy of the list, as a setter could reach SetProperties and
    // replace FProperties meanwhile.
    const std::vector<std::string> lines = FProperties;
    for (const std::string& line : lines) {
        if (!FTemplate) return;
        try {
            (void)CopyProperty(*FTemplate, target, line);
        } catch (const std::exception&) {
            // One path that cannot be copied leaves the others.
        }
    }
}

std::string TCustomPropsManager::StoreSection() const {
    if (!IniSection.empty()) return IniSection;
    if (!FTemplate) return {};
    if (!FTemplate->Name.empty()) return FTemplate->Name;
    return std::string(FTemplate->ClassInfo().Name);
}

std::string TCustomPropsManager::EffectiveIniFileName() const {
    if (!IniFileName.empty()) return IniFileName;
    // An executable "tool.exe" gives "tool.ini" in the same directory. If the path of the
    // executable is unknown, the name stays empty.
    std::filesystem::path exe = ExecutablePath();
    if (exe.empty()) return {};
    return exe.replace_extension(".ini").string();
}

// Each transfer opens a new storage, so changes to UseRegistry, RootKey or IniFileName take effect
// at the next load or save.
std::unique_ptr<TSettingsStorage> TCustomPropsManager::OpenStorage() const {
    if (UseRegistry) return std::make_unique<TRegistryStorage>(ToRegistryRoot(RootKey));
    return std::make_unique<TIniFileStorage>(EffectiveIniFileName());
}

void TCustomPropsManager::LoadProps() {
    TransferProps(false);
}

void TCustomPropsManager::SaveProps() {
    TransferProps(true);
}

void TCustomPropsManager::TransferProps(bool saving) {
    if (!FTemplate) return;
    try {
        const std::unique_ptr<TSettingsStorage> storage = OpenStorage();
        // A storage that could not be read is reported, but the transfer goes on with what the
        // storage holds.
        if (!storage->LoadError().empty()) ReportError(storage->LoadError());
        const std::string section = StoreSection();
        storage->OpenSection(section);
        // Read once, so that one transfer keeps to one list layout even if a setter changes
        // UseRegistry during a load.
        const bool registry = UseRegistry;
        const std::vector<std::string> lines = FProperties;
        // A value the storage cannot hold is left out but makes the save a failed one.
        std::string unsaved;
        for (const std::string& line : lines) {
            if (!FTemplate) break;
            ExpandLine(*FTemplate, Owner(), line,
                       [&](TPersistent& object, const TPropInfo& p, const std::string& name) {
                           if (!saving) {
                               ReadLeaf(*storage, registry, section, object, p, name);
                               return;
                           }
                           try {
                               WriteLeaf(*storage, registry, section, object, p, name);
                           } catch (const ESettingsStorageError& e) {
                               // Only the first storage error is kept for the report. It is thrown
                               // on so that Visit drops this value and goes on with the next. An
                               // EPropertyError, as from a kind without a text form, is not caught
                               // here and does not make the save a failed one.
                               if (unsaved.empty()) unsaved = e.what();
                               throw;
                           }
                       });
        }
        // A load writes only the key that opening created, and never over a file that could
        // not be loaded.
        std::string error;
        if (storage->Modified() && (saving || storage->LoadError().empty()) &&
            !storage->Save(&error))
            ReportError(error);
        // Reported after Save, so the values that the storage did accept have been written by
        // then.
        if (!unsaved.empty()) ReportError("Saving the settings failed: " + unsaved);
    } catch (const std::exception& e) {
        ReportError(std::string(saving ? "Saving" : "Loading") +
                    " the settings failed: " + e.what());
    }
}

// --- Paths ---------------------------------------------------------------------------------

std::optional<TCustomPropsManager::TResolved>
TCustomPropsManager::ResolvePath(TPersistent& root, TComponent* ownerRoot, std::string_view path) {
    // Walks the path up to its last dot. "Panel1.Font.Size" goes to the component Panel1, then to
    // its Font object, and returns that object with the name "Size". The last name is not looked
    // up here; callers do that with FindProp.
    TPersistent* current = &root;
    bool first = true;
    for (size_t dot; (dot = path.find('.')) != std::string_view::npos;) {
        TPersistent* next =
            ResolveSegment(*current, path.substr(0, dot), first ? ownerRoot : nullptr);
        if (!next) return std::nullopt;
        current = next;
        // Only the first segment may be sought in ownerRoot; later ones must belong to the object
        // reached so far.
        first = false;
        path.remove_prefix(dot + 1);
    }
    // An empty path, or one ending in a dot such as "Panel1.", means the object itself. Plain
    // "Panel1" does not: it is returned as a property name, and ExpandLine skips it when the root
    // has no such property.
    if (path.empty()) return TResolved{current, {}};
    // "Items[2]" in last place leads to the item itself, so the name stays empty and ExpandLine
    // takes the whole item. If the segment does not resolve, it is returned as a name for the
    // caller to look up.
    if (path.find('[') != std::string_view::npos)
        if (TPersistent* item = ResolveSegment(*current, path, first ? ownerRoot : nullptr))
            return TResolved{item, {}};
    return TResolved{current, std::string(path)};
}

TPersistent* TCustomPropsManager::ResolveSegment(TPersistent& current, std::string_view segment,
                                                 TComponent* ownerRoot) {
    // For "Items[ 2 ]" the brackets are at 5 and 9, so the index text is the three characters
    // between them. A segment with both brackets can only mean a collection item and is not tried
    // as a component name.
    const size_t open = segment.find('[');
    const size_t close = open == std::string_view::npos ? open : segment.find(']', open + 1);
    if (close != std::string_view::npos) {
        const TPropInfo* p = current.ClassInfo().FindProp(segment.substr(0, open));
        if (!p || p->Kind != TPropKind::Collection) return nullptr;
        const std::optional<int64_t> index =
            ParseInteger(segment.substr(open + 1, close - open - 1));
        // The index is checked as 64 bits before the cast below, which would turn 4294967296 into
        // 0 and so return the wrong item.
        if (!index || *index < 0 || *index >= p->Count(current)) return nullptr;
        return p->Item(current, int32_t(*index));
    }
    TPersistent* result = nullptr;
    // An object property comes first and hides a component of the same name. After it come "Owner"
    // or ownerRoot, and last the components owned by the current object.
    if (const TPropInfo* p = current.ClassInfo().FindProp(segment);
        p && p->Kind == TPropKind::Object)
        result = p->GetObject(current);
    // Null for objects that are not components, such as items or sub-objects; "Owner" and the
    // search among owned components are then left out.
    auto* component = dynamic_cast<TComponent*>(&current);
    if (!result) {
        if (component && SameTextCI(segment, "Owner"))
            result = component->Owner();
        else if (ownerRoot)
            result = ownerRoot->FindComponent(segment);
    }
    if (!result && component) result = component->FindComponent(segment);
    return result;
}

bool TCustomPropsManager::CopyProperty(TPersistent& templ, TPersistent& target,
                                       std::string_view line) {
    // Both sides are resolved without ownerRoot, since a name found through a common owner would
    // lead to the same component twice. Paths that need it work for loading and saving but are not
    // copied here.
    const auto from = ResolvePath(templ, nullptr, line);
    const auto to = ResolvePath(target, nullptr, line);
    // An empty name means the path ends at an object, as "Items[2]" does. There is no property to
    // compare then, so nothing is copied.
    if (!from || !to || from->Name.empty() || to->Name.empty()) return false;
    const TPropInfo* ps = from->Object->ClassInfo().FindProp(from->Name);
    const TPropInfo* pd = to->Object->ClassInfo().FindProp(to->Name);
    if (!ps || !pd || !SameType(*ps, *pd)) return false;
    // Happens when the template is also a registered component. For a collection the test is
    // essential, because CopyValue clears the destination before it reads the source.
    if (from->Object == to->Object && ps == pd) return true; // a copy onto itself
    CopyValue(*from->Object, *ps, *to->Object, *pd, 0);
    return true;
}

// --- Published properties ------------------------------------------------------------------

const TClassInfo& TCustomPropsManager::StaticClassInfo() {
    // A local static is built at the first call, so the parent's table is ready whatever the order
    // in which source files are initialised. The property list is empty: only TPropsManager
    // publishes the store's own properties.
    static const TClassInfo info{"TCustomPropsManager", &TComponent::StaticClassInfo(), {}};
    return info;
}

const TClassInfo& TPropsManager::StaticClassInfo() {
    using M = TCustomPropsManager;
    // The accessors take the base class, where the members live. The order counts when properties
    // are set one after the other: Template comes first and applies whatever list is there, then
    // Properties applies the new list to the registered components.
    static const TClassInfo info{
        "TPropsManager",
        &TCustomPropsManager::StaticClassInfo(),
        {
            StrProp<M>(
                "Template",
                [](const M& o) { return o.Template() ? o.Template()->Name : std::string(); },
                [](M& o, const std::string& name) {
                    if (name.empty()) return o.SetTemplate(nullptr);
                    // The name is sought among the owner's components, so the template must
                    // already exist there when this setter runs. If it is not found, the error
                    // leaves the present template in place.
                    TComponent* found = o.Owner() ? o.Owner()->FindComponent(name) : nullptr;
                    if (!found) throw EPropertyError("Component " + name + " not found");
                    o.SetTemplate(found);
                },
                TPropKind::Component),
            ListProp<M>(
                "Properties",
                [](const M& o) -> const std::vector<std::string>& { return o.Properties(); },
                [](M& o, const std::vector<std::string>& v) { o.SetProperties(v); }),
            Props<M>::Str(
                "IniSection", [](const M& o) -> const std::string& { return o.IniSection; },
                [](M& o, const std::string& v) { o.IniSection = v; }),
            Props<M>::Bool(
                "UseRegistry", [](const M& o) { return o.UseRegistry; },
                [](M& o, bool v) { o.UseRegistry = v; }, true),
            Props<M>::Str(
                "IniFileName", [](const M& o) -> const std::string& { return o.IniFileName; },
                [](M& o, const std::string& v) { o.IniFileName = v; }),
            Props<M>::Enum(
                "RootKey", kRegKeyInfo, [](const M& o) { return o.RootKey; },
                [](M& o, TecRegKey v) { o.RootKey = v; }, TecRegKey::rkCurrentUser),
        }};
    return info;
}

} // namespace kalvet
