// Stored properties to form properties and back, for every property kind.
#include "syntax/lexer_stream.h"

#include "platform/codepage.h"
#include "platform/graphics.h"

#include <climits>
#include <cstdint>

namespace kalvet {
namespace {

// Converts one value by kind; FormToValue is the inverse, so a form written here can be read back.
// Object and Collection have no single value: WriteObjectProps takes them apart itself, and they
// reach the throw at the end if passed in.
TFormValue ValueToForm(const TPropInfo& p, const TPropValue& v) {
    switch (p.Kind) {
    case TPropKind::Integer:
    case TPropKind::Cardinal:
        return TFormValue::MakeInteger(PropInt(v));
    case TPropKind::Boolean:
        return TFormValue::MakeIdentifier(PropInt(v) ? "True" : "False");
    case TPropKind::Enumeration:
        // at() throws std::out_of_range for an ordinal without a name. A negative one becomes a
        // huge size_t and throws too. WriteObjectProps has no handler, so this ends the whole
        // write.
        return TFormValue::MakeIdentifier(std::string(p.Enum->Names.at(size_t(PropInt(v)))));
    case TPropKind::Set: {
        std::vector<std::string> members;
        // Bit i stands for Names[i]: a mask of 5 (binary 101) yields the names at 0 and 2.
        const int64_t mask = PropInt(v);
        for (size_t i = 0; i < p.Enum->Names.size(); ++i)
            if (mask & (int64_t(1) << i)) members.emplace_back(p.Enum->Names[i]);
        return TFormValue::MakeSet(std::move(members));
    }
    case TPropKind::String:
        return TFormValue::MakeString(PropStr(v));
    case TPropKind::StringList:
        return TFormValue::MakeStringList(PropList(v));
    case TPropKind::Color: {
        const auto color = static_cast<TColor>(PropInt(v));
        // A colour without a name falls back to its number, which is why FormToValue takes both
        // forms.
        if (auto name = ColorToIdent(color)) return TFormValue::MakeIdentifier(std::string(*name));
        return TFormValue::MakeInteger(color);
    }
    case TPropKind::Charset: {
        const auto charset = static_cast<TFontCharset>(PropInt(v));
        if (auto name = CharsetToIdent(charset))
            return TFormValue::MakeIdentifier(std::string(*name));
        return TFormValue::MakeInteger(charset);
    }
    case TPropKind::Component:
        return TFormValue::MakeIdentifier(PropStr(v));
    case TPropKind::Object:
    case TPropKind::Collection:
        break;
    }
    throw EPropertyError("Property kind without a value");
}

// Being noreturn, it can close a case without a break or return after it. During a read the
// exception ends in the handler of ReadObjectProps.
[[noreturn]] void WrongKind() {
    throw EPropertyError("Invalid property value");
}

const std::string& IdentOf(const TFormValue& v) {
    if (v.Kind != TFormValue::TKind::Identifier) WrongKind();
    return v.Text;
}

// A number of a 32-bit property: signed, or for cardinals and colours either signed or not.
int64_t Checked32(const TPropInfo& p, int64_t v) {
    // Both ranges start at INT32_MIN; only the upper bound differs. For a cardinal, -1 and
    // 4294967295 both pass and are returned unchanged, while an Integer stops at 2147483647.
    const int64_t most = p.Kind == TPropKind::Integer ? INT32_MAX : int64_t(UINT32_MAX);
    if (v < INT32_MIN || v > most) throw EPropertyError("Integer out of range");
    return v;
}

TPropValue FormToValue(const TPropInfo& p, const TFormValue& v) {
    using K = TFormValue::TKind;
    switch (p.Kind) {
    case TPropKind::Integer:
    case TPropKind::Cardinal:
        if (v.Kind != K::Integer) WrongKind();
        return Checked32(p, v.Integer);
    case TPropKind::Boolean: {
        const std::string& id = IdentOf(v);
        if (SameTextCI(id, "True")) return int64_t(1);
        if (SameTextCI(id, "False")) return int64_t(0);
        WrongKind();
    }
    case TPropKind::Enumeration: {
        const int index = p.Enum->IndexOf(IdentOf(v));
        if (index < 0) WrongKind();
        return int64_t(index);
    }
    case TPropKind::Set: {
        if (v.Kind != K::Set) WrongKind();
        int64_t mask = 0;
        for (const std::string& m : v.Members) {
            const int index = p.Enum->IndexOf(m);
            if (index < 0) WrongKind();
            // Names at 0 and 2 give 1 | 4 = 5. A repeated name changes nothing, and an empty set
            // gives 0.
            mask |= int64_t(1) << index;
        }
        return mask;
    }
    case TPropKind::String:
        if (v.Kind != K::String) WrongKind();
        return v.Text;
    case TPropKind::StringList: {
        if (v.Kind != K::List) WrongKind();
        std::vector<std::string> lines;
        for (const TFormValue& item : v.Items) {
            // One item that is not a string rejects the whole list; the property keeps its old
            // lines because the setter has not run yet.
            if (item.Kind != K::String) WrongKind();
            lines.push_back(item.Text);
        }
        return lines;
    }
    case TPropKind::Color:
        if (v.Kind == K::Integer) return Checked32(p, v.Integer);
        if (auto c = IdentToColor(IdentOf(v))) return int64_t(*c);
        WrongKind();
    case TPropKind::Charset:
        if (v.Kind == K::Integer) return v.Integer;
        if (auto c = IdentToCharset(IdentOf(v))) return int64_t(*c);
        WrongKind();
    case TPropKind::Component:
        return IdentOf(v);
    case TPropKind::Object:
    case TPropKind::Collection:
        break;
    }
    WrongKind();
}

void ReadCollection(TPersistent& object, const TPropInfo& p, const TFormValue& v,
                    std::vector<std::string>* skipped) {
    if (v.Kind != TFormValue::TKind::Collection) WrongKind();
    // Runs only after the kind check, so a value of the wrong kind leaves the existing items
    // alone. From here on the items are replaced, not merged.
    p.ClearItems(object);
    for (const TFormItem& item : v.CollectionItems)
        ReadObjectProps(*p.AddItem(object), item.Properties, skipped);
}

// Resolves a dotted name one level per call: "Font.Name" finds Font here, then calls itself on
// that sub-object with "Name". Errors are thrown through all levels to ReadObjectProps, which
// reports them under the full name.
void ReadOne(TPersistent& object, std::string_view name, const TFormValue& value,
             std::vector<std::string>* skipped) {
    const size_t dot = name.find('.');
    // Without a dot, substr(0, npos) yields the whole name.
    const std::string_view head = name.substr(0, dot);
    const TPropInfo* p = object.ClassInfo().FindProp(head);
    if (!p) throw EPropertyError("Property " + std::string(head) + " does not exist");
    if (dot != std::string_view::npos) {
        const std::string_view rest = name.substr(dot + 1);
        if (p->Kind == TPropKind::Object) {
            ReadOne(*p->GetObject(object), rest, value, skipped);
            return;
        }
        // String lists are accepted only under the suffix that WriteObjectProps gives them; the
        // bare name is refused further down.
        if (p->Kind == TPropKind::StringList && SameTextCI(rest, "Strings")) {
            p->Set(object, FormToValue(*p, value));
            return;
        }
        throw EPropertyError("Property " + std::string(name) + " does not exist");
    }
    if (p->Kind == TPropKind::Collection)
        ReadCollection(object, *p, value, skipped);
    else if (p->Kind == TPropKind::Object || p->Kind == TPropKind::StringList)
        WrongKind();
    else
        p->Set(object, FormToValue(*p, value));
}

} // namespace

// Flattens sub-objects into dotted names in the same list, but nests collection items as lists of
// their own.
void WriteObjectProps(TPersistent& object, std::vector<TFormProperty>& out,
                      const std::string& prefix) {
    for (const TPropInfo* p : object.ClassInfo().AllProps()) {
        // For a sub-object this decides about everything below it: when it is not stored, none of
        // its properties are looked at.
        if (!p->Stored(object)) continue;
        const std::string name = prefix + std::string(p->Name);
        switch (p->Kind) {
        case TPropKind::Object:
            // The prefix grows with each level, so Name inside Font comes out as "Font.Name".
            WriteObjectProps(*p->GetObject(object), out, name + ".");
            break;
        case TPropKind::Collection: {
            std::vector<TFormItem> items;
            for (int32_t i = 0, n = p->Count(object); i < n; ++i) {
                TFormItem item;
                // No prefix is passed: names inside an item start afresh, as ReadCollection
                // applies them with the item itself as the root.
                WriteObjectProps(*p->Item(object, i), item.Properties);
                items.push_back(std::move(item));
            }
            // A stored collection without items is still written, so reading it back clears the
            // target's items.
            out.push_back({name, TFormValue::MakeCollection(std::move(items))});
            break;
        }
        case TPropKind::StringList:
            out.push_back({name + ".Strings", ValueToForm(*p, p->Get(object))});
            break;
        default:
            out.push_back({name, ValueToForm(*p, p->Get(object))});
        }
    }
}

void ReadObjectProps(TPersistent& object, const std::vector<TFormProperty>& props,
                     std::vector<std::string>* skipped) {
    for (const TFormProperty& prop : props) {
        // The try is inside the loop, so a failing property costs only itself: earlier ones stay
        // applied and later ones still run. Collection items come through here as well, so one bad
        // property does not lose its item.
        try {
            ReadOne(object, prop.Name, prop.Value, skipped);
        } catch (const std::exception& e) {
            if (skipped)
                skipped->push_back("Line " + std::to_string(prop.Line) + ", column " +
                                   std::to_string(prop.Column) + ": " + prop.Name + ": " +
                                   e.what());
        }
    }
}

} // namespace kalvet
