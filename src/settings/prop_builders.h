// Property-table shorthands: typed builders for Boolean, integer, enumeration, colour and
// string properties of one class C, with range checks on the way in.
#pragma once

#include "platform/graphics.h"
#include "settings/properties.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace kalvet {

// Property-table shorthands for one class C.
template <class C>
struct Props {
    // The value travels as 0 or 1, and so does the default. On the way in any nonzero number
    // counts as true, so 5 sets true.
    template <class G, class S>
    static TPropInfo Bool(std::string_view name, G get, S set, bool def) {
        return IntPropDef<C>(
            name, TPropKind::Boolean, [get](const C& o) { return get(o) ? 1 : 0; },
            [set](C& o, int64_t v) { set(o, v != 0); }, def ? 1 : 0);
    }
    template <class G, class S>
    static TPropInfo Int(std::string_view name, G get, S set, std::optional<int64_t> def) {
        auto setter = [set](C& o, int64_t v) {
            // Tested while still 64 bits wide: 2147483648 throws here, where the cast below would
            // turn it into a negative number. Both limits themselves are accepted.
            if (v < INT32_MIN || v > INT32_MAX) throw EPropertyError("Integer out of range");
            set(o, static_cast<int32_t>(v));
        };
        // This tests whether a default was given, not its value, so a default of 0 still takes
        // this branch.
        if (def) return IntPropDef<C>(name, TPropKind::Integer, get, setter, *def);
        return IntProp<C>(name, TPropKind::Integer, get, setter);
    }
    template <class E, class G, class S>
    static TPropInfo Enum(std::string_view name, const TEnumInfo& info, G get, S set, E def) {
        // The setter captures info by reference and the property gets its address, so the
        // TEnumInfo must outlive the table, as a namespace-level constant does.
        return IntPropDef<C>(
            name, TPropKind::Enumeration, [get](const C& o) { return int64_t(get(o)); },
            [set, &info](C& o, int64_t v) {
                // The values of E must run from 0 in the order of Names. With three names 0 to 2
                // pass and 3 throws, before the object is touched.
                if (v < 0 || v >= int64_t(info.Names.size()))
                    throw EPropertyError("Invalid value of " + std::string(info.TypeName));
                set(o, static_cast<E>(v));
            },
            int64_t(def), &info);
    }
    template <class G, class S>
    static TPropInfo Color(std::string_view name, G get, S set, TColor def) {
        return IntPropDef<C>(
            name, TPropKind::Color, get, [set](C& o, int64_t v) { set(o, static_cast<TColor>(v)); },
            def);
    }
    template <class G, class S>
    static TPropInfo Str(std::string_view name, G get, S set) {
        return StrProp<C>(name, get, set);
    }
};

} // namespace kalvet
