// Compiler of the expression dialect: parses the text into the flat node program and
// derives the fail-fast sets the matcher uses.
#include "platform/codepage.h"
#include "regex/regex.h"

#include <climits>

namespace kalvet {

using regex_detail::CharBits;
using regex_detail::Group;
using regex_detail::Node;
using regex_detail::NodeType;
using regex_detail::Program;

namespace {

[[noreturn]] void Raise(const char* message) {
    throw RegExprError(message);
}

// The number reader's conversion error, for digits that do not form a number.
[[noreturn]] void RaiseNotANumber(std::string_view text) {
    throw RegExprError("'" + std::string(text) + "' is not a valid integer value");
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Returns -1 for anything that is not a hex digit, so the callers can tell a bad character from
// the digit 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the whole view as one hex number: "1F" gives 1 * 16 + 15 = 31. An empty view, a character
// that is not a hex digit or a value above 32 bits raises.
uint32_t ReadHex(std::string_view digits) {
    if (digits.empty()) RaiseNotANumber(digits);
    uint64_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) RaiseNotANumber(digits);
        value = value * 16 + uint64_t(d);
        // Testing after each digit keeps the value below 2^32 before the next multiplication, so
        // the 64-bit sum cannot wrap however many digits there are. Leading zeros do no harm.
        if (value > 0xFFFFFFFFu) RaiseNotANumber(digits);
    }
    return uint32_t(value);
}

CharBits WordChars() {
    CharBits b;
    for (int c = '0'; c <= '9'; ++c) b.Add(uint8_t(c));
    for (int c = 'a'; c <= 'z'; ++c) b.Add(uint8_t(c));
    for (int c = 'A'; c <= 'Z'; ++c) b.Add(uint8_t(c));
    b.Add('_');
    return b;
}

CharBits DigitChars() {
    CharBits b;
    for (int c = '0'; c <= '9'; ++c) b.Add(uint8_t(c));
    return b;
}

CharBits SpaceChars() {
    CharBits b;
    for (char c : {' ', '\t', '\r', '\n'}) b.Add(uint8_t(c));
    return b;
}

// Characters a consuming class accepts. The class letters never match NUL, which they
// see as "no character".
CharBits ClassChars(char kind) {
    CharBits b;
    switch (kind) {
    case '.':
        b = CharBits::All();
        break;
    case ':':
        b = CharBits::All();
        b.Remove('\r');
        b.Remove('\n');
        break;
    case 'd':
        b = DigitChars();
        break;
    case 'D':
        b = DigitChars().Complement();
        break;
    case 's':
        b = SpaceChars();
        break;
    case 'S':
        b = SpaceChars().Complement();
        break;
    case 'w':
        b = WordChars();
        break;
    case 'W':
        b = WordChars().Complement();
        break;
    default:
        break;
    }
    // The complements taken for D, S and W contain NUL, so it is removed after the switch, for all
    // kinds alike.
    b.Remove(0);
    // A consuming class needs a real character, so the flag for the end of the text must not count
    // as accepted.
    b.end = false;
    return b;
}

// Separates the kinds that take one character from the zero-width ones (^, $, A, Z, b, B).
// SpecialNode gives an accept set only to the former.
bool IsConsumingKind(char kind) {
    switch (kind) {
    case '.':
    case ':':
    case 'd':
    case 'D':
    case 's':
    case 'S':
    case 'w':
    case 'W':
        return true;
    default:
        return false;
    }
}

// Recursive-descent parser over the expression text. `pos` is one-based; between tokens it
// stands on the first character of the next token (blanks and comments already skipped in
// x mode), past the end when the text is used up.
// Sub expressions nest at most this deep.
constexpr int32_t kMaxGroupDepth = 1000;

// There is no syntax tree: nodes go straight into the program while the text is read, and their
// repetition counts are filled in later. Nodes and groups are held by index across nested parsing,
// because appending can move the vectors.
class Parser {
public:
    // Only a view of the text is kept, so the text must outlive the parser.
    Parser(std::string_view text, Program& program) : e_(text), prog_(program) {}

    // Group 0, the root, must already exist in the program: its range of alternatives is filled
    // here, but the group is not created.
    void Run(uint16_t modifiers) {
        // Starting before the first character lets NextChar also skip blanks and comments at the
        // head of the text.
        pos_ = 0;
        NextChar(modifiers);
        ParseAlternatives(0, modifiers);
        // Text after an unmatched ")" at the top level is ignored.
    }

private:
    // Yields the byte as 0 to 255, so that -1 is free to mean the end of the text, even for the
    // byte 0xFF.
    [[nodiscard]] int Cur() const {
        return pos_ >= 1 && size_t(pos_) <= e_.size() ? uint8_t(e_[size_t(pos_) - 1]) : -1;
    }
    [[nodiscard]] bool AtLast() const { return size_t(pos_) == e_.size(); }

    // Moves past blanks and "#" comments when x is on.
    void SkipBlanks(uint16_t mods) {
        if (!(mods & rmExtended)) return;
        const auto n = int32_t(e_.size());
        // Loops because a comment may be followed by more blanks and further comments.
        for (;;) {
            while (pos_ <= n && IsBlank(e_[size_t(pos_) - 1])) ++pos_;
            if (pos_ > n || e_[size_t(pos_) - 1] != '#') return;
            while (pos_ <= n && e_[size_t(pos_) - 1] != '\r' && e_[size_t(pos_) - 1] != '\n')
                ++pos_;
            // Steps over the line break that ends the comment. After "\r\n" the remaining "\n" is
            // skipped as a blank in the next round.
            if (pos_ <= n) ++pos_;
        }
    }
    int NextChar(uint16_t mods) {
        // The position stops at one past the last character, so calls at the end of the text
        // change nothing.
        if (size_t(pos_) <= e_.size()) ++pos_;
        SkipBlanks(mods);
        return Cur();
    }
    int NextCharDemanded(uint16_t mods) {
        const int c = NextChar(mods);
        if (c < 0) Raise("Unexpected end of expression");
        return c;
    }

    // Links the node behind the last one of its alternative and returns its index. As nodes are
    // only added at the end, a successor has a higher index than its predecessor, which
    // ComputeRejectSets depends on.
    int32_t Append(int32_t group, int32_t& first, int32_t& last, Node node) {
        node.owner = group;
        const auto index = int32_t(prog_.nodes.size());
        prog_.nodes.push_back(node);
        if (last >= 0)
            prog_.nodes[size_t(last)].next = index;
        else
            first = index;
        last = index;
        return index;
    }

    void ParseAlternatives(int32_t group, uint16_t mods) {
        // Collected locally because nested groups write their own ranges to prog_.alts meanwhile.
        // For "a(b|c)|d" the nodes are a=0, group=1, b=2, c=3, d=4; the inner group stores 2, 3
        // first, then the root stores 0, 4, and both ranges stay contiguous.
        std::vector<int32_t> alts;
        for (;;) {
            const int32_t first = ParseBranch(group, mods);
            if (first >= 0) alts.push_back(first); // an empty alternative is dropped
            if (Cur() != '|') break;
            NextChar(mods);
        }
        // The reference is taken only after the branches are parsed, since a nested group can move
        // prog_.groups.
        Group& g = prog_.groups[size_t(group)];
        g.altBegin = int32_t(prog_.alts.size());
        prog_.alts.insert(prog_.alts.end(), alts.begin(), alts.end());
        g.altEnd = int32_t(prog_.alts.size());
    }

    // Parses one alternative with its own copy of the modifiers; returns its first node or
    // -1 when it has none.
    int32_t ParseBranch(int32_t group, uint16_t mods) {
        int32_t first = -1;
        int32_t last = -1;
        for (;;) {
            const int c = Cur();
            // The terminator is left unread: "|" is for ParseAlternatives, ")" for the case that
            // opened the group.
            if (c < 0 || c == ')' || c == '|') return first;
            switch (c) {
            case '(': {
                if (NextChar(mods) == '?') {
                    // With x on, NextChar would take the "#" of "(?#" for a comment that runs to
                    // the end of the line.
                    ++pos_; // the character after "?" is read directly
                    if (Cur() < 0) Raise("Unexpected end of expression");
                    if (Cur() == '#') {
                        while (Cur() >= 0 && Cur() != ')') ++pos_;
                    } else {
                        // Changes this branch's copy of the modifiers, so they hold for the rest
                        // of this alternative and the groups in it. In "a(?i)b|c", with i off at
                        // first, only b ignores case.
                        ParseModifierLetters(mods);
                    }
                    NextChar(mods);
                    break;
                }
                // Parsing and matching recurse once a level: the depth is bounded.
                if (depth_ == kMaxGroupDepth) Raise("Too deeply nested sub expressions");
                // Groups are numbered by their opening parenthesis, the outer one first: in
                // "((a)b)" the outer group is 1 and the inner one 2.
                const auto g = int32_t(prog_.groups.size());
                prog_.groups.emplace_back();
                Node node;
                node.type = NodeType::SubExpr;
                node.group = g;
                // Appended before its contents are parsed, so that the nodes inside the group come
                // after it, as the backward pass of ComputeRejectSets needs.
                const int32_t index = Append(group, first, last, node);
                prog_.groups[size_t(g)].node = index;
                ++depth_;
                ParseAlternatives(g, mods);
                --depth_;
                if (Cur() != ')') Raise("Do not closed sub expression");
                // Counts are set last, through the index: parsing the contents may have moved the
                // node.
                ParseQuantifier(index, mods);
                break;
            }
            case '[':
                ParseCharSet(group, first, last, mods);
                break;
            case '.':
                // The dot takes line breaks only with s on; otherwise it becomes the kind ':' that
                // leaves out "\r" and "\n".
                ParseQuantifier(
                    Append(group, first, last, SpecialNode(mods & rmSingleLine ? '.' : ':')), mods);
                break;
            // No quantifier is read after "^" or "$": in "^*" the star goes to the default case
            // and becomes a literal.
            case '^':
                Append(group, first, last, SpecialNode(mods & rmMultiLine ? '^' : 'A'));
                NextChar(mods);
                break;
            case '$':
                // With m on, the check also holds before a line break; without it, only at the end
                // of the text.
                Append(group, first, last, SpecialNode(mods & rmMultiLine ? '$' : 'Z'));
                NextChar(mods);
                break;
            case '\\':
                ParseEscape(group, first, last, mods);
                break;
            // Also takes quantifier signs that have nothing to repeat: in "a**" the first star
            // repeats a, and the second is a literal star.
            default:
                ParseQuantifier(Append(group, first, last, Literal(uint8_t(c), mods)), mods);
            }
        }
    }

    static Node Literal(uint8_t c, uint16_t mods) {
        Node node;
        node.type = NodeType::CharSeq;
        node.single = true;
        node.ignoreCase = (mods & rmIgnoreCase) != 0;
        if (node.ignoreCase) {
            // Case is settled here by listing each byte with the same upper-case form, so the
            // matcher needs just one set lookup per character.
            const auto upper = uint8_t(UpperChar(char(c)));
            for (int b = 0; b < 256; ++b)
                if (uint8_t(UpperChar(char(b))) == upper) node.accept.Add(uint8_t(b));
        } else {
            node.accept.Add(c);
        }
        return node;
    }

    // Zero-width kinds keep an empty accept set and are not marked single, which sends them to the
    // switch in MatchOnce.
    static Node SpecialNode(char kind) {
        Node node;
        node.type = NodeType::ClassOrAnchor;
        node.kind = kind;
        if (IsConsumingKind(kind)) {
            node.single = true;
            node.accept = ClassChars(kind);
        }
        return node;
    }

    // Cur() is the backslash.
    void ParseEscape(int32_t group, int32_t& first, int32_t& last, uint16_t mods) {
        // A backslash that ends the text stands for itself.
        if (AtLast()) {
            ParseQuantifier(Append(group, first, last, Literal('\\', mods)), mods);
            return;
        }
        // Moves by hand, since NextChar would skip an escaped blank or "#" with x on.
        ++pos_;
        const char c = e_[size_t(pos_) - 1];
        size_t i = size_t(pos_) - 1;
        // EscapeCode moves i to the last character of the escape. For "\x41" at the start of the
        // text, i goes from 1 to 3, pos_ becomes 4 and the code is 65; ParseQuantifier then steps
        // on from there.
        const int code = regex_detail::EscapeCode(e_, i);
        pos_ = int32_t(i) + 1;
        Node node;
        if (code != 0) {
            node = Literal(uint8_t(code), mods);
        } else if (c >= '1' && c <= '9') {
            const int32_t g = c - '0';
            // The size counts the root, so a reference needs a group that has already been opened:
            // after one "(", "\1" passes and "\2" raises. Only one digit is read, so "\12" is
            // reference 1 followed by a literal 2.
            if (size_t(g) >= prog_.groups.size()) Raise("Invalid reference");
            node.type = NodeType::Ref;
            node.group = g;
            node.ignoreCase = (mods & rmIgnoreCase) != 0;
        } else if (std::string_view("ABDSWZbdsw").find(c) != std::string_view::npos) {
            node = SpecialNode(c);
        } else {
            node = Literal(uint8_t(c), mods);
        }
        ParseQuantifier(Append(group, first, last, node), mods);
    }

    // Reads one set member at Cur(); returns the character, or -1 for a class escape, whose
    // characters are added at once. Leaves pos_ on the member's last character.
    template <class AddFn>
    int ReadMember(AddFn add) {
        const int c = Cur();
        if (c != '\\' || AtLast()) return c;
        ++pos_;
        const char letter = e_[size_t(pos_) - 1];
        size_t i = size_t(pos_) - 1;
        const int code = regex_detail::EscapeCode(e_, i);
        pos_ = int32_t(i) + 1;
        if (code != 0) return code;
        // Only lower-case d, s and w are classes inside a set. Any other letter stands for itself,
        // so "\b" is the letter b here, not a word boundary.
        switch (letter) {
        case 'd':
            for (int d = '0'; d <= '9'; ++d) add(uint8_t(d));
            return -1;
        case 's':
            for (char s : {' ', '\t', '\f', '\r', '\n'}) add(uint8_t(s));
            return -1;
        case 'w': {
            const CharBits word = WordChars();
            for (int b = 0; b < 256; ++b)
                if (word.Has(uint8_t(b))) add(uint8_t(b));
            return -1;
        }
        default:
            return uint8_t(letter);
        }
    }

    // Cur() is "[".
    void ParseCharSet(int32_t group, int32_t& first, int32_t& last, uint16_t mods) {
        Node node;
        node.type = NodeType::CharSet;
        node.single = true;
        node.ignoreCase = (mods & rmIgnoreCase) != 0;
        const bool ignoreCase = node.ignoreCase;
        CharBits chars;
        bool negated = false;
        // With i on, members are stored in upper case; the probe in the final loop is folded the
        // same way, or lower-case text would never be found.
        auto add = [&](uint8_t ch) { chars.Add(ignoreCase ? uint8_t(UpperChar(char(ch))) : ch); };

        int c = NextCharDemanded(mods);
        // Holds back the last member, since a "-" after it may make it the start of a range; -1
        // means there is none.
        int pending = -1;
        // Only a "]" straight after "[" raises. "[^]" is a negated set without members and accepts
        // every byte.
        if (c == ']') Raise("Empty char set");
        if (c == '^') {
            negated = true;
        } else {
            pending = ReadMember(add);
        }
        c = NextCharDemanded(mods);
        while (c != ']') {
            // A "-" without a held member is an ordinary character. In "[a-c-e]" the range a to c
            // clears pending, so the second "-" and the e are added singly.
            if (c == '-' && pending >= 0) {
                // A "-" just before "]" is a literal, as in "[a-]".
                if (NextCharDemanded(mods) == ']') {
                    add(uint8_t(pending));
                    add('-');
                    pending = -1;
                    break;
                }
                const int to = ReadMember(add);
                if (to >= 0) {
                    if (to < pending) Raise("Invalid set range");
                    for (int ch = pending; ch <= to; ++ch) add(uint8_t(ch));
                    // With r on, a range of exactly 0xE0 to 0xFF also takes the byte 0xB8, which
                    // lies outside it. A range with either bound different does not.
                    if ((mods & rmRussianRanges) && pending == 0xE0 && to == 0xFF) add(0xB8);
                } else {
                    // A class cannot end a range: "[a-\d]" holds a, "-" and the digits, which
                    // ReadMember has already added.
                    add(uint8_t(pending));
                    add('-');
                }
                pending = -1;
            } else {
                // The held member turned out not to start a range, so it is added before the next
                // one takes its place.
                if (pending >= 0) add(uint8_t(pending));
                pending = ReadMember(add);
            }
            c = NextCharDemanded(mods);
        }
        if (pending >= 0) add(uint8_t(pending));

        // Negation is applied after folding: for "[^a]" with i on, both a and A probe as A and are
        // left out. The finished set already covers case and negation, so the matcher handles it
        // like a literal.
        for (int b = 0; b < 256; ++b) {
            const auto probe = ignoreCase ? uint8_t(UpperChar(char(b))) : uint8_t(b);
            if (chars.Has(probe) != negated) node.accept.Add(uint8_t(b));
        }
        ParseQuantifier(Append(group, first, last, node), mods);
    }

    // Cur() is the first character after "(?"; reads letters up to ")" and leaves pos_ there.
    void ParseModifierLetters(uint16_t& mods) {
        // Once seen, "-" holds up to the closing parenthesis: "i-sm" turns i on and both s and m
        // off.
        bool off = false;
        for (int c = Cur(); c != ')'; c = Cur()) {
            uint16_t bit = 0;
            switch (c) {
            case '-':
                off = true;
                break;
            case 'i':
            case 'I':
                bit = rmIgnoreCase;
                break;
            case 'r':
            case 'R':
                bit = rmRussianRanges;
                break;
            case 's':
            case 'S':
                bit = rmSingleLine;
                break;
            case 'g':
            case 'G':
                bit = rmGreedy;
                break;
            case 'm':
            case 'M':
                bit = rmMultiLine;
                break;
            case 'x':
            case 'X':
                bit = rmExtended;
                break;
            default:
                Raise("Unexpected modifier"); // the end of the text included
            }
            if (bit != 0) mods = off ? uint16_t(mods & ~bit) : uint16_t(mods | bit);
            // Blanks are not skipped between the letters, so one found there raises even with x
            // on.
            ++pos_;
        }
    }

    // A run of decimal digits at Cur(), then blanks when x is on.
    int32_t ReadNumber(uint16_t mods) {
        const int32_t start = pos_;
        while (Cur() >= '0' && Cur() <= '9') ++pos_;
        if (pos_ == start) Raise("Number is expected");
        const std::string_view digits = e_.substr(size_t(start) - 1, size_t(pos_ - start));
        int64_t value = 0;
        for (char d : digits) {
            value = value * 10 + (d - '0');
            // Checked at each digit, so the 64-bit value cannot overflow: 2147483647 is accepted,
            // 2147483648 raises.
            if (value > INT32_MAX) RaiseNotANumber(digits);
        }
        // Lets x mode put blanks before the "," or "}", as in "{2 , 5}".
        SkipBlanks(mods);
        return int32_t(value);
    }

    // Reads a quantifier after the node just appended; leaves pos_ on the next token.
    void ParseQuantifier(int32_t index, uint16_t mods) {
        // Expects pos_ on the last character of the node, so this step reaches the possible
        // quantifier.
        const int c = NextChar(mods);
        int32_t minCount = 1;
        int32_t maxCount = 1;
        switch (c) {
        case '*':
            minCount = 0;
            // A maximum of -1 means no upper limit.
            maxCount = -1;
            break;
        case '+':
            maxCount = -1;
            break;
        case '?':
            minCount = 0;
            break;
        case '{': {
            NextChar(mods);
            // "{3}" gives (3, 3), "{2,}" gives (2, -1) and "{2,5}" gives (2, 5). The first number
            // is required, so "{,5}" raises.
            minCount = maxCount = ReadNumber(mods);
            if (Cur() == ',') {
                if (NextChar(mods) == '}') {
                    maxCount = -1;
                } else {
                    maxCount = ReadNumber(mods);
                    if (Cur() != '}') Raise("There is no closing \"}\"");
                    if (maxCount < minCount) Raise("Loop maximum must be less then loop minimum");
                }
            } else if (Cur() != '}') {
                Raise("Invalid loop specifier");
            }
            break;
        }
        default:
            return; // not a quantifier: the node keeps (1, 1) and stays greedy
        }
        Node& node = prog_.nodes[size_t(index)];
        node.minCount = minCount;
        node.maxCount = maxCount;
        if (NextChar(mods) == '?') {
            node.nonGreedy = true;
            NextChar(mods);
        } else {
            // Without a "?" suffix the g modifier decides: greedy when on, non-greedy when off.
            // The suffix makes the node non-greedy either way.
            node.nonGreedy = (mods & rmGreedy) == 0;
        }
    }

    std::string_view e_;
    Program& prog_;
    int32_t pos_ = 0;
    int32_t depth_ = 0; // sub expressions open at pos_
};

// Characters at P for which a zero-width check fails whatever precedes P.
CharBits AnchorReject(char kind) {
    CharBits keep;
    // Keeps exactly what can stand at P when the check in MatchOnce holds. NUL belongs there
    // because the zero-width checks treat it as no character.
    if (kind == '$') {
        keep.Add('\r');
        keep.Add('\n');
        keep.Add(0);
        keep.end = true;
    } else if (kind == 'Z') {
        keep.Add(0);
        keep.end = true;
    } else {
        // The other kinds look at the position or the preceding character, so the character at P
        // alone rules nothing out.
        return CharBits{};
    }
    return keep.Complement();
}

// Fills Node::reject and Program::rootReject. Nodes are stored so that a node's successor
// and the nodes of a group's alternatives come after it, so one backward pass suffices.
//
// reject is strict: it holds when matching fails without touching any capture. The root set
// may also look into groups: at the start of a match every capture is -1, and a group whose
// alternatives all fail that way only sets its own start back to -1.
void ComputeRejectSets(Program& prog) {
    const auto count = prog.nodes.size();
    std::vector<CharBits> initial(count); // the root variant, see above
    for (size_t k = count; k-- > 0;) {
        Node& n = prog.nodes[k];
        const bool closing = n.next < 0;
        const CharBits none;
        // After the last node of an alternative comes whatever follows the enclosing group,
        // unknown here, so nothing is rejected on its behalf.
        const CharBits& nextStrict = closing ? none : prog.nodes[size_t(n.next)].reject;
        const CharBits& nextInitial = closing ? none : initial[size_t(n.next)];
        CharBits strict;
        CharBits init;
        if (n.single) {
            if (n.minCount >= 1) {
                strict = init = n.accept.Complement();
            } else if (!closing) {
                // An optional node can be passed over, so a character is hopeless only if neither
                // the node nor the rest can begin with it: for "a*b" that is all but a and b.
                const CharBits notAccepted = n.accept.Complement();
                strict = nextStrict;
                strict &= notAccepted;
                init = nextInitial;
                init &= notAccepted;
            }
        } else if (n.type == NodeType::ClassOrAnchor) {
            // A zero-width check never advances, so the rest is tried at the same position.
            const CharBits own = n.minCount >= 1 ? AnchorReject(n.kind) : CharBits{};
            strict = own;
            init = own;
            // Both the check and the rest must succeed at this same position, so either one
            // rejecting is enough. For "^b" without m this leaves only b.
            if (!closing) {
                strict |= nextStrict;
                init |= nextInitial;
            }
        } else if (n.type == NodeType::SubExpr) {
            const Group& g = prog.groups[size_t(n.group)];
            // A group fails only where each of its alternatives fails, hence the intersection.
            // With no alternatives the set stays full, in line with MatchGroup, which then fails.
            CharBits alts = CharBits::All();
            for (int32_t a = g.altBegin; a < g.altEnd; ++a)
                alts &= initial[size_t(prog.alts[size_t(a)])];
            if (n.minCount >= 1) {
                init = alts;
                // Trying a group writes its start, so its strict set stays empty. The refuse set
                // instead holds the characters at which every alternative is rejected at once and
                // only that start is reset to -1.
                n.refuse = CharBits::All();
                for (int32_t a = g.altBegin; a < g.altEnd; ++a)
                    n.refuse &= prog.nodes[size_t(prog.alts[size_t(a)])].reject;
            } else if (!closing) {
                // With a minimum of 0 the group may be entered or skipped, and both ways have to
                // fail.
                init = nextInitial;
                init &= alts;
            }
        }
        n.reject = strict;
        initial[k] = init;
    }
    const Group& root = prog.groups[0];
    // If the root has no alternatives, as for "|", the set stays full and no position can start a
    // match.
    prog.rootReject = CharBits::All();
    for (int32_t a = root.altBegin; a < root.altEnd; ++a)
        prog.rootReject &= initial[size_t(prog.alts[size_t(a)])];
}

// Fills Program::lead and Program::linear from the sole alternative of the root, if any.
void FindShortcuts(Program& prog) {
    const Group& root = prog.groups[0];
    // Several alternatives have no common leading characters, and none leave nothing to examine.
    if (root.altEnd - root.altBegin != 1) return;
    const int32_t first = prog.alts[size_t(root.altBegin)];
    for (int32_t n = first; n >= 0 && prog.leadLength < Program::kMaxLead;) {
        const Node& node = prog.nodes[size_t(n)];
        // Past a node with a variable count the offset of the next character is no longer fixed.
        // "ab{2}c" gives the lead a, b, b, c, while "ab*c" gives only a.
        if (!node.single || node.minCount != node.maxCount) break;
        for (int32_t k = 0; k < node.minCount && prog.leadLength < Program::kMaxLead; ++k)
            prog.lead[prog.leadLength++] = node.accept;
        n = node.next;
    }
    if (prog.groups.size() != 1 || first < 0) return;
    constexpr int32_t kMaxLinearNodes = 64; // keeps the pass far inside budget and nesting
    int32_t count = 0;
    for (int32_t n = first; n >= 0; n = prog.nodes[size_t(n)].next) {
        const Node& node = prog.nodes[size_t(n)];
        if (!node.single || ++count > kMaxLinearNodes) return;
        if (node.minCount == node.maxCount || node.next < 0) continue;
        const Node& next = prog.nodes[size_t(node.next)];
        // A repetition must be followed by a node that takes at least one character, none of them
        // shared. Then giving characters back can never help, and one forward pass decides the
        // match: "[a-z]*;" qualifies, "a*ab" does not.
        if (!next.single || next.minCount < 1) return;
        CharBits both = node.accept;
        both &= next.accept;
        for (const uint64_t w : both.w)
            if (w != 0) return;
    }
    prog.linear = true;
    for (int32_t n = first; n >= 0; n = prog.nodes[size_t(n)].next) {
        Node& node = prog.nodes[size_t(n)];
        if (node.minCount == node.maxCount) continue;
        int count = 0;
        // Collects the bytes a repetition stops at and gives up once there are more than
        // kMaxStops. The list counts only if all of them fit, because RunEnd skips ahead on it
        // without consulting the accept set.
        for (int c = 0; c < 256 && count <= Node::kMaxStops; ++c)
            if (!node.accept.Has(uint8_t(c)) && count++ < Node::kMaxStops)
                node.stops[count - 1] = uint8_t(c);
        if (count <= Node::kMaxStops) node.stopCount = uint8_t(count);
    }
}

} // namespace

// On entry i is the index of the letter after the backslash; on return it is that of the escape's
// last character. A result of 0 means the letter is no code escape, and i is then unchanged.
int regex_detail::EscapeCode(std::string_view s, size_t& i) {
    switch (s[i]) {
    case 'a':
        return 7;
    case 'e':
        return 27;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'x':
        break;
    default:
        return 0;
    }
    if (i + 1 >= s.size()) Raise("Invalid escape char");
    uint32_t code = 0;
    if (s[i + 1] == '{') {
        const size_t open = i + 2;
        size_t close = s.find('}', open);
        std::string_view digits =
            s.substr(open, close == std::string_view::npos ? s.npos : close - open);
        while (!digits.empty() && uint8_t(digits.front()) <= ' ') digits.remove_prefix(1);
        while (!digits.empty() && uint8_t(digits.back()) <= ' ') digits.remove_suffix(1);
        code = ReadHex(digits);
        i = close == std::string_view::npos ? s.size() - 1 : close;
    } else {
        // The view is cut at the end of the text, so a single digit is enough only there.
        // Elsewhere both characters must be hex digits.
        const std::string_view digits = s.substr(i + 1, 2);
        code = ReadHex(digits);
        i += digits.size();
    }
    // Only the low byte counts: "\x{141}" gives 0x41, that is 65. A low byte of 0 raises, as 0
    // already tells the callers that there is no code.
    if ((code & 0xFF) == 0) Raise("Invalid HEX char");
    return int(code & 0xFF);
}

TecRegExpr::TecRegExpr(std::string_view expression, uint16_t modifiers)
    : expression_(expression), modifiers_(modifiers) {}

// Also drops the captures, which live in the program's groups. The clean flag lets Match skip
// resetting them.
void TecRegExpr::Discard() {
    state_ = State::NotCompiled;
    error_.clear();
    program_ = regex_detail::Program{};
    capturesClean_ = true;
}

void TecRegExpr::SetExpression(std::string_view expression) {
    expression_ = expression;
    Discard();
}

void TecRegExpr::SetModifiers(uint16_t modifiers) {
    modifiers_ = modifiers;
    Discard();
}

// Goes through SetModifiers, so the compiled program is dropped even if the bits stay the same.
void TecRegExpr::SetModifier(uint16_t mask, bool on) {
    SetModifiers(on ? uint16_t(modifiers_ | mask) : uint16_t(modifiers_ & ~mask));
}

void TecRegExpr::Compile() {
    Discard();
    if (expression_.empty()) {
        state_ = State::Compiled;
        return;
    }
    try {
        Parser(expression_, program_).Run(modifiers_);
        // The matcher needs what follows a group when it reaches the group's last node. That
        // successor is known only once the whole text is parsed. Group 0 has no node and is left
        // out.
        for (size_t g = 1; g < program_.groups.size(); ++g)
            program_.groups[g].next = program_.nodes[size_t(program_.groups[g].node)].next;
        ComputeRejectSets(program_);
        FindShortcuts(program_);
        state_ = State::Compiled;
    } catch (const RegExprError& e) {
        // Drops the half-built program. It has to come before the next two assignments, since it
        // resets the state and the error text as well.
        Discard();
        state_ = State::Failed;
        error_ = e.what();
        throw;
    }
}

void TecRegExpr::EnsureCompiled() {
    // A failed compile would fail again the same way; raise its error without parsing.
    if (state_ == State::Failed) throw RegExprError(error_);
    if (state_ == State::NotCompiled) Compile();
}

// A compile error does not reach the caller: every character is then rejected, as no match can
// start. Otherwise the result refers into program_, which the setters replace.
const regex_detail::CharBits& TecRegExpr::StartRejects() {
    static const regex_detail::CharBits kAll = regex_detail::CharBits::All();
    try {
        EnsureCompiled();
    } catch (const RegExprError&) {
        return kAll;
    }
    return program_.rootReject;
}

// True when no alternative holds a node, as for "|", and also when the expression does not
// compile.
bool TecRegExpr::IsEmpty() {
    try {
        EnsureCompiled();
    } catch (const RegExprError&) {
        return true;
    }
    return program_.groups[0].altBegin == program_.groups[0].altEnd;
}

} // namespace kalvet
