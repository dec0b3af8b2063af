// Compiled form of an expression: a flat array of nodes with 256-bit character sets, the
// groups with their captures, and the fail-fast sets the compiler derives from them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kalvet::regex_detail {

// A set of byte values plus one extra member, "no character" (the position past the end).
struct CharBits {
    uint64_t w[4] = {0, 0, 0, 0};
    bool end = false;

    [[nodiscard]] bool Has(uint8_t c) const { return ((w[c >> 6] >> (c & 63)) & 1) != 0; }
    // c is a byte value, or -1 for the position past the end.
    [[nodiscard]] bool HasAt(int c) const { return c < 0 ? end : Has(uint8_t(c)); }
    void Add(uint8_t c) { w[c >> 6] |= uint64_t{1} << (c & 63); }
    void Remove(uint8_t c) { w[c >> 6] &= ~(uint64_t{1} << (c & 63)); }

    [[nodiscard]] static CharBits All() {
        CharBits b;
        for (uint64_t& x : b.w) x = ~uint64_t{0};
        b.end = true;
        return b;
    }
    // Every byte value and the end that is not in this set.
    [[nodiscard]] CharBits Complement() const {
        CharBits b;
        for (int i = 0; i < 4; ++i) b.w[i] = ~w[i];
        b.end = !end;
        return b;
    }
    CharBits& operator&=(const CharBits& o) {
        for (int i = 0; i < 4; ++i) w[i] &= o.w[i];
        end = end && o.end;
        return *this;
    }
    CharBits& operator|=(const CharBits& o) {
        for (int i = 0; i < 4; ++i) w[i] |= o.w[i];
        end = end || o.end;
        return *this;
    }
};

// The node classes of the expression tree, kept in one array.
enum class NodeType : uint8_t {
    CharSeq,       // one literal character
    CharSet,       // a bracketed set
    ClassOrAnchor, // a class or an anchor, named by its Kind letter
    Ref,           // back-reference to a group
    SubExpr,       // a parenthesised group
};

struct Node {
    NodeType type = NodeType::CharSeq;
    char kind = 0; // ClassOrAnchor: the class or anchor letter
    bool ignoreCase = false;
    bool nonGreedy = false;
    bool single = false; // consumes exactly one character that is in `accept`
    int32_t minCount = 1;
    int32_t maxCount = 1; // -1: unlimited
    int32_t next = -1;    // following node of the same alternative; -1 for the last
    int32_t owner = 0;    // index of the innermost group around the node (0: the root)
    int32_t group = -1;   // SubExpr: its own group index; Ref: the referenced group
    CharBits accept;      // single nodes: the characters one repetition consumes
    // Characters at the position for which matching this node and the rest of its
    // alternative is sure to fail without touching any capture (the end included).
    CharBits reject;
    // A group that must match at least once: characters at which an attempt of the node
    // fails in its first alternatives' reject tests. Such an attempt costs two visits and
    // only sets the group's start back to -1.
    CharBits refuse;
    // Nodes of a linear program whose repetitions vary: the bytes `accept` lacks when they are
    // few (stopCount <= kMaxStops), so that a run is found by comparing many bytes at once.
    static constexpr uint8_t kMaxStops = 3;
    uint8_t stopCount = kMaxStops + 1;
    uint8_t stops[kMaxStops] = {0, 0, 0};
};

struct Group {
    int32_t node = -1;    // its SubExpr node; -1 for the root
    int32_t next = -1;    // the node after the group in the enclosing alternative
    int32_t altBegin = 0; // its alternatives: first nodes at alts[altBegin, altEnd)
    int32_t altEnd = 0;
    int32_t matchStart = -1; // one-based capture bounds of the last attempt; -1 when none
    int32_t matchEnd = -1;
};

struct Program {
    std::vector<Node> nodes;
    std::vector<int32_t> alts;
    std::vector<Group> groups = std::vector<Group>(1); // the root is group 0
    // Characters at the start position for which the whole match fails and leaves every
    // capture at -1, as it was set before matching.
    CharBits rootReject = CharBits::All();
    // The characters a match must begin with, one set a position: the leading nodes of a sole
    // alternative that repeat a fixed number of times. A text that differs there fails before
    // any group is entered, so every capture stays -1.
    static constexpr int32_t kMaxLead = 4;
    CharBits lead[kMaxLead];
    int32_t leadLength = 0;
    // One alternative of single nodes in which a node of varying count is the last one or is
    // followed by a node that must take at least one character it does not accept. Only the
    // longest run of such a node (the shortest for a lazy last node) can be followed by the
    // rest, so a match is found in one pass, with no backtracking.
    bool linear = false;
};

// Reads the escape whose letter stands at s[i] (the character after the backslash):
// returns the character code of \a \e \f \n \r \t \xHH \x{H...}, or 0 for any other letter.
// Leaves i on the last character consumed. Throws RegExprError for bad hexadecimal escapes.
int EscapeCode(std::string_view s, size_t& i);

} // namespace kalvet::regex_detail
