// A text with its analysis, wired as an editor wires them, plus dumps for comparisons.
#pragma once

#include "syntax/analysis.h"
#include "syntax/syntax_manager.h"

#include <memory>
#include <sstream>
#include <string>

namespace kalvet::test {

// Binds a text to an analyzer so that each edit reaches the analysis at once, and turns analysis
// results into strings that tests compare whole. Both lambdas hold the address of the Doc, so it
// must stay where it was built. The analyzer is declared after the text it reads and so is
// destroyed first.
struct Doc {
    TSyntMemoStrings lines;
    std::unique_ptr<TClientSyntAnalyzer> an;
    Doc(TSyntAnalyzer& lexer, const std::string& text, IScheduler* scheduler = nullptr) {
        // Filled before the change handler is set, since that handler dereferences an, which is
        // still null here.
        lines.SetText(text);
        an = std::make_unique<TClientSyntAnalyzer>(
            lexer, [this] { return &lines; }, nullptr, scheduler);
        lines.OnLinesChanged = [this](TSyntMemoStrings&, int32_t pos, int32_t count, int32_t) {
            an->TextChanged(pos, count);
        };
    }
};

inline std::string RuleName(const TRuleCollectionItem* rule) {
    return rule ? rule->DisplayName() : std::string("?");
}

inline std::string DumpTokens(const TParserResults& r) {
    std::ostringstream out;
    for (int32_t i = 0; i < r.TokenCount(); ++i) {
        const TSyntToken& t = r.Tokens(i);
        // Offsets are half-open: in "x=12" the integer prints as "2 4 5 Integer".
        out << t.StartPos << ' ' << t.EndPos << ' ' << t.TokenType << ' ' << RuleName(t.Rule)
            << '\n';
    }
    return out.str();
}

inline std::string DumpRanges(const TParserResults& r) {
    std::ostringstream out;
    for (int32_t i = 0; i < r.RangeCount(); ++i) {
        const int32_t h = r.RangeHandle(i);
        const TTextRange& range = r.Range(h);
        // StartIdx and EndIdx count tokens, not characters; a range still open prints -1 as its
        // end.
        out << RuleName(range.Rule) << ' ' << range.StartIdx << ' ' << range.EndIdx << ' '
            << r.RangeLevel(h) << ' ' << r.GetCollapsedText(h) << '\n';
    }
    return out.str();
}

template <class Set>
std::string DumpSet(const Set& set) {
    std::ostringstream out;
    // The layer number leads each entry, as in "0:6-20 ".
    for (int32_t l = 0; l < set.Count(); ++l)
        for (const auto& r : set.Layers(l)) out << l << ':' << r.StartPos << '-' << r.EndPos << ' ';
    return out.str();
}

// Everything a complete analysis publishes, for comparing two analyses of one text.
inline std::string DumpAll(const TClientSyntAnalyzer& a) {
    std::ostringstream out;
    // The labels keep equal ranges in different sets from comparing alike.
    out << DumpTokens(a) << DumpRanges(a) << "styled " << DumpSet(a.StyledRanges()) << "\ndyno "
        << DumpSet(a.DynoRanges()) << "\ncollapsible " << DumpSet(a.CollapsibleRanges())
        << "\nstaples " << DumpSet(a.Staples()) << "\nbreaks " << DumpSet(a.LineBreakRanges())
        << '\n';
    return out.str();
}

} // namespace kalvet::test
