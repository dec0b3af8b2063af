// TecRegExpr: the expression dialect of lexer rules and text search, compiled lazily into a
// flat node program and matched anchored at one position by a budgeted backtracking matcher.
#pragma once

#include "regex/regex_program.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalvet {

// Modifier bits of TecRegExpr::Modifiers.
inline constexpr uint16_t rmIgnoreCase = 1;       // i: literals, sets and references ignore case
inline constexpr uint16_t rmRussianRanges = 2;    // r: a set range E0..FF also takes B8
inline constexpr uint16_t rmSingleLine = 4;       // s: "." matches line breaks too
inline constexpr uint16_t rmGreedy = 8;           // g: quantifiers without "?" are greedy
inline constexpr uint16_t rmMultiLine = 16;       // m: "^" and "$" work on lines
inline constexpr uint16_t rmExtended = 32;        // x: blanks and "#" comments are ignored
inline constexpr uint16_t kDefaultModifiers = 59; // i, r, g, m, x

// A compile error; what() is one of the fixed messages ("Empty char set", ...).
class RegExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TecRegExpr {
public:
    TecRegExpr() = default;
    explicit TecRegExpr(std::string_view expression, uint16_t modifiers = kDefaultModifiers);

    [[nodiscard]] const std::string& Expression() const { return expression_; }
    // Stores the text and discards the compiled form; nothing is compiled yet.
    void SetExpression(std::string_view expression);
    [[nodiscard]] uint16_t Modifiers() const { return modifiers_; }
    void SetModifiers(uint16_t modifiers);
    // Sets (On) or clears the bits of Mask and discards the compiled form.
    void SetModifier(uint16_t mask, bool on);

    // Builds the compiled form now; throws RegExprError (and leaves it empty) on a bad
    // expression.
    void Compile();
    // True when the expression has no alternatives: empty, failing to compile (the error is
    // swallowed) or made of empty alternatives only.
    [[nodiscard]] bool IsEmpty();

    // Anchored match at the one-based Pos (1 .. Length+1). On success returns true and moves
    // Pos just after the match; otherwise returns false and leaves Pos. Compiles first when
    // needed and lets compile errors through. A match that runs out of its work budget is no
    // match (see BudgetExhausted). A Pos outside 1 .. Length+1 never matches.
    bool Match(std::string_view text, int32_t& pos);
    // Length of the match at Pos; 0 for no match (and for an empty match). Inline for the
    // common case of scanning: a compiled expression that cannot begin with the character
    // at Pos costs one table lookup.
    [[nodiscard]] int32_t MatchLength(std::string_view text, int32_t pos) {
        if (state_ == State::Compiled && program_.linear && pos >= 1 &&
            int64_t(pos) <= int64_t(text.size()) + 1) {
            const int32_t end = MatchLinear(text, pos);
            return end == 0 ? 0 : end - pos;
        }
        if (state_ == State::Compiled && capturesClean_ && pos >= 1 &&
            int64_t(pos) <= int64_t(text.size()) + 1 &&
            program_.rootReject.HasAt(int64_t(pos) <= int64_t(text.size())
                                          ? int(static_cast<uint8_t>(text[size_t(pos - 1)]))
                                          : -1)) {
            exhausted_ = false;
            lastVisits_ = 0;
            return 0;
        }
        int32_t p = pos;
        return Match(text, p) ? p - pos : 0;
    }

    // Characters at which no match can begin, and where a failing match leaves the captures
    // as they were; compiles first. Every character when the expression does not compile
    // (matching it only raises the error).
    [[nodiscard]] const regex_detail::CharBits& StartRejects();

    // Groups of the compiled expression, the whole expression (group 0) included; 1 before
    // compiling.
    [[nodiscard]] int32_t GroupCount() const { return int32_t(program_.groups.size()); }
    // Capture bounds (one-based; -1 when unset, 0 after a failed closing repetition) as the
    // last Match left them; -1 for an index out of range.
    [[nodiscard]] int32_t MatchStart(int32_t index) const;
    [[nodiscard]] int32_t MatchEnd(int32_t index) const;
    // Text captured by group Index in the last Match on the same text; empty when unset.
    [[nodiscard]] std::string GroupText(std::string_view text, int32_t index) const;
    // Expands Template for the last match: \0..\9 give group texts, other escapes their
    // character. Throws RegExprError for bad hexadecimal escapes.
    [[nodiscard]] std::string Substitute(std::string_view text, std::string_view tmpl) const;

    // Whether the last Match gave up because it used up its work budget.
    [[nodiscard]] bool BudgetExhausted() const { return exhausted_; }
    // Node visits the last Match used.
    [[nodiscard]] int64_t LastMatchVisits() const { return lastVisits_; }
    // The compiled form (empty until compiled), for tools that check the matcher against it.
    [[nodiscard]] const regex_detail::Program& CompiledProgram() const { return program_; }

    // Node visits one Match may use on a text of the given length.
    [[nodiscard]] static int64_t MatchBudget(size_t textLength) {
        return 10'000'000 + 32 * int64_t(textLength);
    }

private:
    enum class State : uint8_t { NotCompiled, Compiled, Failed };

    void Discard();
    void EnsureCompiled();
    // Match of a linear program at a position from 1 to Length+1: its end, or 0.
    int32_t MatchLinear(std::string_view text, int32_t pos);
    [[nodiscard]] int32_t RunEnd(const regex_detail::Node& node, int32_t pos, int32_t limit) const;
    bool MatchFrom(int32_t n, int32_t& pos);
    bool MatchOnce(int32_t n, int32_t& pos);
    bool MatchGroup(int32_t g, int32_t& pos);
    [[nodiscard]] int CharAt(int32_t pos) const { return pos <= length_ ? text_[pos - 1] : -1; }

    std::string expression_;
    uint16_t modifiers_ = kDefaultModifiers;
    State state_ = State::NotCompiled;
    std::string error_; // message of the failed compile, raised again by every Match
    regex_detail::Program program_;

    // State of the running match.
    const uint8_t* text_ = nullptr;
    int32_t length_ = 0;
    int64_t budgetLeft_ = 0;
    int64_t lastVisits_ = 0;
    int32_t depth_ = 0; // MatchFrom calls open
    bool exhausted_ = false;
    // Every capture is -1: nothing matched since the compile or the last reset, so a
    // match that fails before its first group needs no reset.
    bool capturesClean_ = true;
};

} // namespace kalvet
