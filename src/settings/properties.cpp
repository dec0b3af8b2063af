// Property tables: lookup by name, value access helpers and property-wise copying.
#include "settings/properties.h"

#include "platform/codepage.h"

namespace kalvet {

// Describes classes by property tables chained through Parent, and copies objects by walking those
// tables. FindProp searches from the class itself upwards, while AllProps lists the ancestors'
// properties first, the order CopyProperties follows. Names are compared without regard to case,
// and a failed search gives -1 or nullptr, whereas the value helpers throw on a wrong type.
int TEnumInfo::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameTextCI(Names[i], name)) return static_cast<int>(i);
    return -1;
}

std::vector<const TPropInfo*> TClassInfo::AllProps() const {
    std::vector<const TPropInfo*> result =
        Parent ? Parent->AllProps() : std::vector<const TPropInfo*>{};
    // The pointers lead into the tables themselves, so they hold only as long as the class infos
    // do.
    for (const TPropInfo& p : Props) result.push_back(&p);
    return result;
}

const TPropInfo* TClassInfo::FindProp(std::string_view name) const {
    // The nearest class wins: a property declared again under the same name hides the inherited
    // one here, though AllProps returns both.
    for (const TClassInfo* c = this; c; c = c->Parent)
        for (const TPropInfo& p : c->Props)
            if (SameTextCI(p.Name, name)) return &p;
    return nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // Classes are told apart by address, so there must be one TClassInfo object for each. A class
    // counts as inheriting from itself.
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == &other) return true;
    return false;
}

int64_t PropInt(const TPropValue& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    throw EPropertyError("Invalid property value: a number was expected");
}

const std::string& PropStr(const TPropValue& v) {
    // The result refers into v and must not be used after v is gone.
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    throw EPropertyError("Invalid property value: a string was expected");
}

const std::vector<std::string>& PropList(const TPropValue& v) {
    if (const auto* l = std::get_if<std::vector<std::string>>(&v)) return *l;
    throw EPropertyError("Invalid property value: a list of strings was expected");
}

void CopyProperties(const TPersistent& source, TPersistent& dest) {
    auto& src = const_cast<TPersistent&>(source);
    // The source's table is applied to both objects, so dest must be of the source's class or
    // derived from it.
    for (const TPropInfo* p : source.ClassInfo().AllProps()) {
        switch (p->Kind) {
        case TPropKind::Object:
            CopyProperties(*p->GetObject(src), *p->GetObject(dest));
            break;
        case TPropKind::Collection: {
            // Cleared first, so the items are replaced, not appended: copying two items over three
            // leaves two.
            p->ClearItems(dest);
            const int32_t n = p->Count(src);
            for (int32_t i = 0; i < n; ++i) CopyProperties(*p->Item(src, i), *p->AddItem(dest));
            break;
        }
        default:
            // Goes through the property's setter, so its range checks and change notifications
            // apply, and an exception leaves the earlier properties already copied.
            p->Set(dest, p->Get(src));
        }
    }
}

} // namespace kalvet
