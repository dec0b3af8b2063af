// Matcher of compiled expressions: the anchored backtracking walk over the node program with
// its limited backtracking into groups, under a work budget; group texts and substitution.
#include "regex/regex.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kalvet {

using regex_detail::Group;
using regex_detail::Node;
using regex_detail::NodeType;

namespace {

bool IsWordByte(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

int AsciiUpper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// Nesting of MatchFrom calls is the matcher's only stack use: deeper than this, the match
// gives up as when its budget runs out.
constexpr int32_t kMaxNesting = 10000;

} // namespace

bool TecRegExpr::Match(std::string_view text, int32_t& pos) {
    if (state_ != State::Compiled) EnsureCompiled();
    if (program_.linear && pos >= 1 && int64_t(pos) <= int64_t(text.size()) + 1) {
        const int32_t end = MatchLinear(text, pos);
        if (end == 0) return false;
        pos = end;
        return true;
    }
    if (!capturesClean_) {
        for (Group& g : program_.groups) g.matchStart = g.matchEnd = -1;
        capturesClean_ = true;
    }
    exhausted_ = false;
    lastVisits_ = 0;
    if (pos < 1 || int64_t(pos) > int64_t(text.size()) + 1) return false;
    text_ = reinterpret_cast<const uint8_t*>(text.data());
    length_ = int32_t(text.size());
    if (program_.rootReject.HasAt(CharAt(pos))) return false;
    // A text that differs from the leading characters fails as the walk would, before it
    // enters any group: the captures stay clean.
    if (program_.leadLength > length_ - pos + 1) return false;
    for (int32_t k = 0; k < program_.leadLength; ++k)
        if (!program_.lead[k].Has(text_[pos - 1 + k])) return false;
    capturesClean_ = false;

    const int64_t budget = MatchBudget(text.size());
    budgetLeft_ = budget;
    int32_t p = pos;
    const bool matched = MatchGroup(0, p);
    lastVisits_ = budget - budgetLeft_;
    if (!matched || exhausted_) return false;
    pos = p;
    return true;
}

// The end of the run of characters of a linear node from pos (exclusive limit).
int32_t TecRegExpr::RunEnd(const Node& node, int32_t pos, int32_t limit) const {
    const uint8_t* p = text_ + (pos - 1);
    const uint8_t* const end = text_ + (limit - 1);
#ifdef __SSE2__
    if (node.stopCount <= Node::kMaxStops) {
        if (node.stopCount == 0) return limit;
        // Sixteen bytes at a time against each byte the node does not accept.
        const __m128i s0 = _mm_set1_epi8(char(node.stops[0]));
        const __m128i s1 = _mm_set1_epi8(char(node.stops[node.stopCount > 1 ? 1 : 0]));
        const __m128i s2 = _mm_set1_epi8(char(node.stops[node.stopCount > 2 ? 2 : 0]));
        for (; end - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, s0), _mm_cmpeq_epi8(v, s1)), _mm_cmpeq_epi8(v, s2));
            if (const int mask = _mm_movemask_epi8(hit))
                return int32_t(p - text_) + 1 + std::countr_zero(unsigned(mask));
        }
    }
#endif
    const regex_detail::CharBits& accept = node.accept;
    while (p < end && accept.Has(*p)) ++p;
    return int32_t(p - text_) + 1;
}

// A linear program at a position inside the text or at its end, matched in one pass: one
// visit a node and one a character a repetition takes beyond its minimum. Where this pass
// fails, the walk fails too and leaves every capture at -1 (the only group is the root, and
// its end is set only when the last node matches, which completes the match).
int32_t TecRegExpr::MatchLinear(std::string_view text, int32_t pos) {
    Group& root = program_.groups[0];
    root.matchStart = root.matchEnd = -1;
    capturesClean_ = true;
    exhausted_ = false;
    lastVisits_ = 0;
    const auto* const bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = int32_t(text.size());
    text_ = bytes;
    length_ = length;
    const int32_t origin = pos;
    int64_t visits = 0;
    const Node* const nodes = program_.nodes.data();
    for (int32_t n = program_.alts[size_t(root.altBegin)]; n >= 0;) {
        const Node& node = nodes[n];
        ++visits;
        const int32_t start = pos;
        const int32_t minCount = node.minCount;
        if (minCount > length - pos + 1) return 0;
        for (const int32_t stop = pos + minCount; pos < stop; ++pos)
            if (!node.accept.Has(bytes[pos - 1])) return 0;
        if (minCount != node.maxCount && !(node.nonGreedy && node.next < 0)) {
            const auto limit =
                int32_t(node.maxCount < 0 ? int64_t(length) + 1
                                          : std::min<int64_t>(int64_t(length) + 1,
                                                              int64_t(start) + node.maxCount));
            const int32_t from = pos;
            pos = RunEnd(node, pos, limit); // limit exclusive
            visits += pos - from;
        }
        n = node.next;
    }
    lastVisits_ = visits;
    root.matchStart = origin;
    root.matchEnd = pos;
    capturesClean_ = false;
    return pos;
}

// One repetition of group g: its alternatives in order, the first that matches wins.
bool TecRegExpr::MatchGroup(int32_t g, int32_t& pos) {
    program_.groups[size_t(g)].matchStart = pos;
    const Group& group = program_.groups[size_t(g)];
    const int c = CharAt(pos);
    for (int32_t a = group.altBegin; a < group.altEnd; ++a) {
        const int32_t first = program_.alts[size_t(a)];
        const Node& node = program_.nodes[size_t(first)];
        if (node.reject.HasAt(c)) continue;
        if (node.single && node.next < 0 && node.minCount == 1 && node.maxCount == 1) {
            // An alternative of one character, which the reject test has just accepted:
            // matched here with the visit and nesting MatchFrom would count.
            if (depth_ + 1 > kMaxNesting || --budgetLeft_ < 0) {
                exhausted_ = true;
                return false;
            }
            ++pos;
            program_.groups[size_t(g)].matchEnd = pos;
            return true;
        }
        int32_t p = pos;
        if (MatchFrom(first, p)) {
            pos = p;
            return true;
        }
        if (exhausted_) return false;
    }
    program_.groups[size_t(g)].matchStart = -1;
    return false;
}

bool TecRegExpr::MatchOnce(int32_t n, int32_t& pos) {
    if (--budgetLeft_ < 0) {
        exhausted_ = true;
        return false;
    }
    const Node& node = program_.nodes[size_t(n)];
    if (node.single) {
        if (pos > length_ || !node.accept.Has(text_[pos - 1])) return false;
        ++pos;
        return true;
    }
    switch (node.type) {
    case NodeType::ClassOrAnchor: {
        // Zero-width checks; NUL counts as "no character" for them.
        int c = CharAt(pos);
        if (c == 0) c = -1;
        int p = pos > 1 ? text_[pos - 2] : -1;
        if (p == 0) p = -1;
        switch (node.kind) {
        case '^':
            return pos == 1 || p == '\n' || (p == '\r' && c != '\n');
        case '$':
            return c == '\r' || (c == '\n' && (pos == 1 || p != '\r')) || c < 0;
        case 'A':
            return pos == 1;
        case 'Z':
            return c < 0;
        case 'b':
            return pos == 1 || IsWordByte(c) != IsWordByte(p);
        case 'B':
            return pos == 1 || IsWordByte(c) == IsWordByte(p);
        default:
            return false;
        }
    }
    case NodeType::Ref: {
        const Group& g = program_.groups[size_t(node.group)];
        const int32_t s = g.matchStart;
        const int32_t e = g.matchEnd;
        if (s <= 0 || e <= 0 || e > length_ + 1 || e < s) return false;
        const int32_t len = e - s;
        if (length_ - pos + 1 < len) return false;
        const uint8_t* a = text_ + (s - 1);
        const uint8_t* b = text_ + (pos - 1);
        for (int32_t k = 0; k < len; ++k) {
            if (a[k] == b[k]) continue;
            if (!node.ignoreCase || AsciiUpper(a[k]) != AsciiUpper(b[k])) return false;
        }
        pos += len;
        return true;
    }
    case NodeType::SubExpr:
        return MatchGroup(node.group, pos);
    default:
        return false;
    }
}

// Matches node n with its repetitions followed by the rest of its alternative; on success
// pos ends after the whole rest, on failure it is unchanged.
bool TecRegExpr::MatchFrom(int32_t n, int32_t& pos) {
    struct TNesting {
        int32_t& depth;
        explicit TNesting(int32_t& d) : depth(++d) {}
        ~TNesting() { --depth; }
    } nesting(depth_);
    if (depth_ > kMaxNesting) {
        exhausted_ = true;
        return false;
    }
    const int32_t origin = pos;
    // Nodes with a fixed count leave nothing to try again: they are matched here one after
    // the other, so a long run of literals costs no stack.
    for (;;) {
        if (n < 0) return true;
        if (--budgetLeft_ < 0) {
            exhausted_ = true;
            return false;
        }
        const Node& node = program_.nodes[size_t(n)];
        if (node.minCount != node.maxCount || node.next < 0) break;
        bool ok = true;
        if (node.single) {
            ok = node.minCount <= length_ - pos + 1;
            for (int32_t k = 0; ok && k < node.minCount; ++k)
                ok = node.accept.Has(text_[pos - 1 + k]);
            if (ok) pos += node.minCount;
        } else {
            for (int32_t k = 0; ok && k < node.minCount; ++k) ok = MatchOnce(n, pos);
        }
        if (!ok || program_.nodes[size_t(node.next)].reject.HasAt(CharAt(pos))) {
            pos = origin;
            return false;
        }
        n = node.next;
    }
    const Node& node = program_.nodes[size_t(n)];
    const int32_t start = pos;
    const bool closing = node.next < 0; // last node of its alternative
    Group& owner = program_.groups[size_t(node.owner)];

    if (node.single) {
        const int32_t avail = length_ - pos + 1;
        if (node.minCount > avail) {
            pos = origin;
            return false;
        }
        for (int32_t k = 0; k < node.minCount; ++k)
            if (!node.accept.Has(text_[pos - 1 + k])) {
                pos = origin;
                return false;
            }
        pos += node.minCount;
        // A greedy last node of a group that is itself last: nothing after it can check
        // the repetitions, so take as many as the set allows.
        if (closing && owner.next < 0 && !node.nonGreedy) {
            const auto limit = int32_t(
                node.maxCount < 0 ? int64_t(length_) + 1
                                  : std::min<int64_t>(int64_t(length_) + 1,
                                                      int64_t(start) + node.maxCount)); // exclusive
            const regex_detail::CharBits& accept = node.accept;
            while (pos < limit && accept.Has(text_[pos - 1])) ++pos;
            owner.matchEnd = pos;
            return true;
        }
    } else {
        for (int32_t k = 0; k < node.minCount; ++k) {
            if (!MatchOnce(n, pos)) {
                pos = origin;
                return false;
            }
        }
    }

    int32_t count = node.minCount;
    int32_t bestC = -1;
    int32_t bestE = -1;
    const Node* next = closing ? nullptr : &program_.nodes[size_t(node.next)];
    // A single node repeats without trying the rest where the rest cannot begin (one visit,
    // that of MatchOnce) or, for a group, fails at once (three visits); such repetitions are
    // taken in one run with the visits and the capture change they would make. A group's
    // reject set is empty, any other node's refuse set: one kind of run applies.
    regex_detail::CharBits skip;
    int64_t cost = 1;
    const bool run = next && node.single;
    if (run) {
        skip = node.accept;
        if (next->type != NodeType::SubExpr) {
            skip &= next->reject;
        } else if (depth_ < kMaxNesting) { // the attempt's own call would be allowed
            skip &= next->refuse;
            cost = 3;
        } else {
            skip = {};
        }
    }
    for (;;) {
        if (run) {
            const int64_t last =
                node.maxCount < 0 ? length_
                                  : std::min<int64_t>(length_, int64_t(start) + node.maxCount - 1);
            const auto bound = int32_t(std::min<int64_t>(last, pos - 1 + budgetLeft_ / cost));
            const int32_t from = pos;
            while (pos <= bound && skip.Has(text_[pos - 1])) ++pos;
            if (pos > from) {
                budgetLeft_ -= cost * (pos - from);
                if (cost == 3) program_.groups[size_t(next->group)].matchStart = -1;
                count = pos - start;
            }
        }
        const int32_t c = pos;
        if (closing) owner.matchEnd = pos;
        if (!next) {
            bestC = bestE = c;
            if (node.nonGreedy) break;
        } else if (const int ch = CharAt(pos); next->reject.HasAt(ch)) {
        } else if (depth_ < kMaxNesting && next->refuse.HasAt(ch) && budgetLeft_ >= 2) {
            budgetLeft_ -= 2;
            program_.groups[size_t(next->group)].matchStart = -1;
        } else {
            int32_t e = pos;
            if (MatchFrom(node.next, e)) {
                bestC = c;
                bestE = e;
                if (node.nonGreedy) break;
            } else if (exhausted_) {
                return false;
            }
        }
        if (node.maxCount >= 0 && count >= node.maxCount) break;
        if (!MatchOnce(n, pos)) {
            if (exhausted_) return false;
            break;
        }
        // A repetition that consumed nothing would repeat forever: it ends the loop.
        if (pos == c) break;
        if (closing) {
            // The last node of a group repeats only while what follows the group in the
            // enclosing alternative still matches.
            owner.matchEnd = pos;
            int32_t ahead = pos;
            // Nothing follows: the rest matches unless its call would nest too deep.
            const bool rest = owner.next < 0 ? depth_ < kMaxNesting : MatchFrom(owner.next, ahead);
            if (!rest) {
                if (owner.next < 0) exhausted_ = true;
                if (exhausted_) return false;
                pos = c;
                break;
            }
        }
        ++count;
    }
    if (bestC >= 0) {
        pos = bestE;
        if (closing) owner.matchEnd = bestC;
        return true;
    }
    pos = origin;
    if (closing) owner.matchEnd = 0;
    return false;
}

int32_t TecRegExpr::MatchStart(int32_t index) const {
    if (index < 0 || index >= GroupCount()) return -1;
    return program_.groups[size_t(index)].matchStart;
}

int32_t TecRegExpr::MatchEnd(int32_t index) const {
    if (index < 0 || index >= GroupCount()) return -1;
    return program_.groups[size_t(index)].matchEnd;
}

std::string TecRegExpr::GroupText(std::string_view text, int32_t index) const {
    const int32_t s = MatchStart(index);
    const int32_t e = MatchEnd(index);
    if (s <= 0 || e <= 0 || e <= s || size_t(s) > text.size()) return {};
    return std::string(text.substr(size_t(s) - 1, size_t(e - s)));
}

std::string TecRegExpr::Substitute(std::string_view text, std::string_view tmpl) const {
    std::string out;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        const char ch = tmpl[i];
        if (ch != '\\' || i + 1 == tmpl.size()) {
            out += ch;
            continue;
        }
        ++i;
        const char letter = tmpl[i];
        if (letter >= '0' && letter <= '9') {
            out += GroupText(text, letter - '0');
            continue;
        }
        const int code = regex_detail::EscapeCode(tmpl, i);
        out += code != 0 ? char(code) : letter;
    }
    return out;
}

} // namespace kalvet
