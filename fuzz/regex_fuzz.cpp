// libFuzzer target: compiles arbitrary expressions with arbitrary modifiers, matches them under
// the work budget and checks every result against a plain step-by-step matcher.
#include "regex/regex.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kalvet::regex_detail::Group;
using kalvet::regex_detail::Node;
using kalvet::regex_detail::NodeType;
using kalvet::regex_detail::Program;

// The -1 that At() gives outside the text is no word character, so both ends of the text count as
// non-word.
bool IsWord(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The matching algorithm walked literally over the compiled nodes: no fail-fast sets, no
// shortcuts, every repetition count tried in order. Its own copy of the captures.
class Reference {
    const Program& prog_;
    const std::string& text_;
    int32_t len_;
    // Steps left, starting from the matcher's own budget for a text of this size. Once() and
    // From() each take one, so a runaway expression ends here too.
    int64_t budget_;

public:
    Reference(const Program& p, const std::string& text)
        : prog_(p), text_(text), len_(int32_t(text.size())),
          budget_(kalvet::TecRegExpr::MatchBudget(text.size())), groups_(p.groups) {}

    // Clears all captures, then runs the root group from the 1-based pos. pos moves only on a
    // match, which lets the caller compare it after a failure as well.
    bool Match(int32_t& pos) {
        for (Group& g : groups_) g.matchStart = g.matchEnd = -1;
        return Once(-1, pos);
    }
    // Once set it stays set: every later Spend() fails and the recursion unwinds with a false
    // result, so read this before trusting what Match() returned.
    bool exhausted = false;
    std::vector<Group> groups_;

private:
    // Positions count from 1. The cast keeps bytes from 0x80 up positive, so none can be mistaken
    // for the -1 that means outside the text.
    int At(int32_t p) const { return p >= 1 && p <= len_ ? uint8_t(text_[size_t(p) - 1]) : -1; }
    bool Spend() {
        if (--budget_ < 0) exhausted = true;
        return !exhausted;
    }

    // One repetition of node n; n = -1 stands for the root group.
    bool Once(int32_t n, int32_t& p) {
        if (!Spend()) return false;
        const Node* node = n >= 0 ? &prog_.nodes[size_t(n)] : nullptr;
        if (!node || node->type == NodeType::SubExpr) {
            const int32_t gi = node ? node->group : 0;
            groups_[size_t(gi)].matchStart = p;
            // The first alternative that matches is final for this repetition; the later ones are
            // not tried again if what follows the group fails.
            for (int32_t a = groups_[size_t(gi)].altBegin; a < groups_[size_t(gi)].altEnd; ++a) {
                int32_t q = p;
                if (From(prog_.alts[size_t(a)], q)) {
                    p = q;
                    return true;
                }
            }
            groups_[size_t(gi)].matchStart = -1;
            return false;
        }
        const int c = At(p);
        if (node->single) {
            if (c < 0 || !node->accept.Has(uint8_t(c))) return false;
            ++p;
            return true;
        }
        if (node->type == NodeType::Ref) {
            const Group& g = groups_[size_t(node->group)];
            // A group that has not taken part yet holds -1 and makes the reference fail. An empty
            // capture passes, with l = 0, and matches without moving p.
            if (g.matchStart <= 0 || g.matchEnd <= 0 || g.matchEnd > len_ + 1 ||
                g.matchEnd < g.matchStart)
                return false;
            const int32_t l = g.matchEnd - g.matchStart;
            // With a capture from 1 to 3, l is 2; at p = 3 the last byte needed is 3 + 2 - 1 = 4,
            // so the text must have at least 4 bytes.
            if (p + l - 1 > len_) return false;
            for (int32_t k = 0; k < l; ++k) {
                int x = At(g.matchStart + k);
                int y = At(p + k);
                if (node->ignoreCase) {
                    // Folds ASCII letters only; other bytes must be equal even when case is
                    // ignored.
                    if (x >= 'a' && x <= 'z') x -= 32;
                    if (y >= 'a' && y <= 'z') y -= 32;
                }
                if (x != y) return false;
            }
            p += l;
            return true;
        }
        // For the assertions below a zero byte counts as the end of the text, both here and as the
        // previous character.
        const int cs = c == 0 ? -1 : c;
        int prev = p > 1 ? At(p - 1) : -1;
        if (prev == 0) prev = -1;
        switch (node->kind) {
        case '^':
            // A CR LF pair is one break: in "a\r\nb" position 4 starts a line, position 3, between
            // the two, does not.
            return p == 1 || prev == '\n' || (prev == '\r' && cs != '\n');
        case '$':
            // The counterpart for line ends: in "a\r\nb" position 2 is an end, but position 3 is
            // not, because its \n follows a \r.
            return cs == '\r' || (cs == '\n' && (p == 1 || prev != '\r')) || cs < 0;
        case 'A':
            return p == 1;
        case 'Z':
            return cs < 0;
        case 'b':
            return p == 1 || IsWord(cs) != IsWord(prev);
        case 'B':
            return p == 1 || IsWord(cs) == IsWord(prev);
        default:
            // An assertion kind added to the compiler needs its own case above, or the run stops
            // here.
            std::abort();
        }
    }

    // Matches node n with its repetitions and then the rest of its chain through next. On success
    // p is the end of the whole chain, on failure it is back where it began.
    bool From(int32_t n, int32_t& p) {
        if (n < 0) return true;
        if (!Spend()) return false;
        const Node& node = prog_.nodes[size_t(n)];
        const int32_t s = p;
        for (int32_t k = 0; k < node.minCount; ++k) {
            if (!Once(n, p)) {
                p = s;
                return false;
            }
        }
        // The last node of an alternative also sets the end of the group that owns it.
        const bool closing = node.next < 0;
        Group& g = groups_[size_t(node.owner)];
        int32_t count = node.minCount;
        bool found = false;
        int32_t bestC = 0;
        int32_t bestE = 0;
        // Tries the rest of the chain after each count and keeps the last one that worked, or the
        // first if non-greedy. For a*ab on "aab", count 0 fails, count 1 matches up to position 4
        // and count 2 fails, so p becomes 4.
        for (;;) {
            const int32_t c = p;
            if (closing) g.matchEnd = p;
            int32_t e = p;
            if (From(node.next, e)) {
                found = true;
                bestC = c;
                bestE = e;
                if (node.nonGreedy) break;
            }
            // A negative maxCount means no upper limit.
            if (node.maxCount >= 0 && count >= node.maxCount) break;
            if (!Once(n, p)) break;
            // A repetition that consumed nothing would do the same again until the budget ran out.
            if (p == c) break;
            if (closing) {
                g.matchEnd = p;
                int32_t r = p;
                // One more repetition at the end of a group counts only if the chain at g.next can
                // still match after it; otherwise it is given back and the loop stops.
                if (!From(g.next, r)) {
                    p = c;
                    break;
                }
            }
            ++count;
        }
        if (found) {
            p = bestE;
            // Later tries may have moved the end past the chosen count, so it is set back.
            if (closing) g.matchEnd = bestC;
            return true;
        }
        p = s;
        if (closing) g.matchEnd = 0;
        return false;
    }
};

} // namespace

// Input: modifiers, a start position, the pattern length, then pattern and text together. A length
// beyond the input is cut: 10 bytes with a length of 200 give a 7-byte pattern and an empty text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 4096) return 0;
    const uint16_t modifiers = uint16_t(data[0] & 63);
    const size_t patternLength = std::min<size_t>(data[2], size - 3);
    const std::string pattern(reinterpret_cast<const char*>(data + 3), patternLength);
    const std::string text(reinterpret_cast<const char*>(data + 3 + patternLength),
                           size - 3 - patternLength);

    kalvet::TecRegExpr re(pattern, modifiers);
    try {
        re.Compile();
    } catch (const kalvet::RegExprError&) {
        // A refused expression must leave the object empty.
        if (!re.IsEmpty()) std::abort();
        return 0;
    }
    // A few positions: the start, the end and one chosen by the input.
    const int32_t last = int32_t(text.size()) + 1;
    // The remainder keeps the third start within 1 to last: 4 bytes of text give last = 5, and a
    // byte of 13 gives 1 + 3 = 4. With an empty text all three are 1.
    for (int32_t start : {1, last, 1 + int32_t(data[1]) % last}) {
        int32_t pos = start;
        const bool matched = re.Match(text, pos);
        if (re.BudgetExhausted()) continue; // nothing to compare
        Reference ref(re.CompiledProgram(), text);
        int32_t refPos = start;
        const bool refMatched = ref.Match(refPos);
        // Without shortcuts the reference can run out where the real matcher finished, which says
        // nothing about the result.
        if (ref.exhausted) continue;
        if (matched != refMatched || pos != refPos) std::abort();
        // Captures are compared after a failed match too, so both sides must leave the same values
        // behind.
        for (int32_t g = 0; g < re.GroupCount(); ++g) {
            if (re.MatchStart(g) != ref.groups_[size_t(g)].matchStart ||
                re.MatchEnd(g) != ref.groups_[size_t(g)].matchEnd)
                std::abort();
        }
        // The pattern doubles as the replacement text. Its result is not checked; only an
        // exception other than RegExprError ends the run.
        try {
            (void)re.Substitute(text, pattern);
        } catch (const kalvet::RegExprError&) {
        }
    }
    return 0;
}
