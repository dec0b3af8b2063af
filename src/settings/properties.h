// Published properties: a small reflection mechanism that describes, for each persisted
// class, its properties in declaration order with kind, default, getters and setters.
// The lexer library file and the property store read and write objects through it.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kalvet {

class TPersistent;
struct TClassInfo;

enum class TPropKind : uint8_t {
    Integer,     // 32-bit signed
    Cardinal,    // 32-bit unsigned (masks)
    Boolean,     // 0 or 1
    Enumeration, // ordinal; Enum names the members
    Set,         // bit mask; bit i is member i of Enum
    String,      // 8-bit text
    StringList,  // lines; stored as Name.Strings
    Color,       // TColor; named colours are stored by name
    Charset,     // font character set; named ones are stored by name
    Component,   // reference to a component, held and stored by name
    Object,      // owned sub-object whose properties are stored as Name.Sub
    Collection,  // owned list of items of Class
};

// Member names of an enumeration, or of the element type of a set (bit i = Names[i]).
struct TEnumInfo {
    std::string_view TypeName;
    std::vector<std::string_view> Names;
    [[nodiscard]] int IndexOf(std::string_view name) const; // case-insensitive; -1 if absent
};

// Integers for the numeric kinds, text for strings and references, lines for lists.
using TPropValue = std::variant<int64_t, std::string, std::vector<std::string>>;

struct TPropInfo {
    std::string_view Name;
    TPropKind Kind = TPropKind::Integer;
    const TEnumInfo* Enum = nullptr;   // Enumeration and Set
    const TClassInfo* Class = nullptr; // Object: its class; Collection: the item class

    // Value kinds (all but Object and Collection).
    std::function<TPropValue(const TPersistent&)> Get;
    std::function<void(TPersistent&, const TPropValue&)> Set;
    // True when the value equals the default, so it is not stored. Empty: always stored.
    std::function<bool(const TPersistent&)> IsDefault;

    // Object kind.
    std::function<TPersistent*(TPersistent&)> GetObject;

    // Collection kind.
    std::function<int32_t(const TPersistent&)> Count;
    std::function<TPersistent*(TPersistent&, int32_t)> Item;
    std::function<TPersistent*(TPersistent&)> AddItem;
    std::function<void(TPersistent&)> ClearItems;

    [[nodiscard]] bool Stored(const TPersistent& object) const {
        return !IsDefault || !IsDefault(object);
    }
};

struct TClassInfo {
    std::string_view Name;
    const TClassInfo* Parent = nullptr;
    std::vector<TPropInfo> Props; // this class's own properties, in declaration order

    // Every property, the base classes' first.
    [[nodiscard]] std::vector<const TPropInfo*> AllProps() const;
    // Property by name, case-insensitive; nullptr when absent.
    [[nodiscard]] const TPropInfo* FindProp(std::string_view name) const;
    [[nodiscard]] bool InheritsFrom(const TClassInfo& other) const;
};

// Base of every object with published properties.
class TPersistent {
public:
    virtual ~TPersistent() = default;
    [[nodiscard]] virtual const TClassInfo& ClassInfo() const = 0;
};

// Error raised by a setter for a value of the wrong kind or out of range.
class EPropertyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] int64_t PropInt(const TPropValue& v);            // throws EPropertyError
[[nodiscard]] const std::string& PropStr(const TPropValue& v); // throws EPropertyError
[[nodiscard]] const std::vector<std::string>& PropList(const TPropValue& v);

// Builders for property tables. C is the concrete class; getters and setters take it.
template <class C, class G, class S>
TPropInfo IntProp(std::string_view name, TPropKind kind, G get, S set,
                  std::function<bool(const C&)> isDefault = {}, const TEnumInfo* e = nullptr) {
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Enum = e;
    p.Get = [get](const TPersistent& o) -> TPropValue {
        return static_cast<int64_t>(get(static_cast<const C&>(o)));
    };
    p.Set = [set](TPersistent& o, const TPropValue& v) { set(static_cast<C&>(o), PropInt(v)); };
    if (isDefault)
        p.IsDefault = [isDefault](const TPersistent& o) {
            return isDefault(static_cast<const C&>(o));
        };
    return p;
}

// An integer-like property with a fixed default value.
template <class C, class G, class S>
TPropInfo IntPropDef(std::string_view name, TPropKind kind, G get, S set, int64_t def,
                     const TEnumInfo* e = nullptr) {
    return IntProp<C>(name, kind, get, set, std::function<bool(const C&)>([get, def](const C& o) {
                          return int64_t(get(o)) == def;
                      }),
                      e);
}

// A string property; the empty string is not stored.
template <class C, class G, class S>
TPropInfo StrProp(std::string_view name, G get, S set, TPropKind kind = TPropKind::String) {
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [get](const TPersistent& o) -> TPropValue {
        return std::string(get(static_cast<const C&>(o)));
    };
    p.Set = [set](TPersistent& o, const TPropValue& v) { set(static_cast<C&>(o), PropStr(v)); };
    p.IsDefault = [get](const TPersistent& o) { return get(static_cast<const C&>(o)).empty(); };
    return p;
}

// A string-list property; isDefault decides when it is not stored (empty by default).
template <class C, class G, class S>
TPropInfo ListProp(std::string_view name, G get, S set,
                   std::function<bool(const C&)> isDefault = {}) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::StringList;
    p.Get = [get](const TPersistent& o) -> TPropValue {
        return std::vector<std::string>(get(static_cast<const C&>(o)));
    };
    p.Set = [set](TPersistent& o, const TPropValue& v) { set(static_cast<C&>(o), PropList(v)); };
    if (isDefault)
        p.IsDefault = [isDefault](const TPersistent& o) {
            return isDefault(static_cast<const C&>(o));
        };
    else
        p.IsDefault = [get](const TPersistent& o) { return get(static_cast<const C&>(o)).empty(); };
    return p;
}

template <class C, class G>
TPropInfo ObjProp(std::string_view name, const TClassInfo& cls, G getObject) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Object;
    p.Class = &cls;
    p.GetObject = [getObject](TPersistent& o) -> TPersistent* {
        return &getObject(static_cast<C&>(o));
    };
    return p;
}

// A collection property over a container of the concrete class with Count(), Items(i),
// Add() and Clear().
template <class C, class G>
TPropInfo CollProp(std::string_view name, const TClassInfo& itemClass, G getCollection) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Collection;
    p.Class = &itemClass;
    p.Count = [getCollection](const TPersistent& o) {
        return getCollection(const_cast<C&>(static_cast<const C&>(o))).Count();
    };
    p.Item = [getCollection](TPersistent& o, int32_t i) -> TPersistent* {
        return &getCollection(static_cast<C&>(o)).Items(i);
    };
    p.AddItem = [getCollection](TPersistent& o) -> TPersistent* {
        return &getCollection(static_cast<C&>(o)).Add();
    };
    p.ClearItems = [getCollection](TPersistent& o) { getCollection(static_cast<C&>(o)).Clear(); };
    return p;
}

// Copies every stored value property, sub-object and collection from source to dest
// (same class). Used by Assign of simple persistent objects.
void CopyProperties(const TPersistent& source, TPersistent& dest);

} // namespace kalvet
