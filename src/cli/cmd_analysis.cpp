// kalvet-tool tokens, ranges and folds: the analysis of a file, one record a line.
#include "cli/analysis_options.h"
#include "cli/subcommand.h"
#include "platform/codepage.h"

#include <iostream>
#include <vector>

namespace kalvet::cli {
namespace {

// Prints the tokens, ranges or line fold states of an analysed file as tab-separated records. The
// three handlers share one course: LoadAndAnalyse does the work, leftover arguments end with
// status 2, and the finished analysis is then read out. Without a lexer, tokens and ranges print
// nothing and succeed, while folds still prints a record for each text line. A missing rule or
// style appears as "-", which keeps the column filled.
std::string Name(const TSyntCollectionItem* item) {
    return item ? AnsiToUtf8(item->DisplayName()) : std::string("-");
}

// A colour that has an identifier is printed by that name, any other as its decimal number.
std::string ColorText(TColor color) {
    if (auto name = ColorToIdent(color)) return std::string(*name);
    return std::to_string(color);
}

int RunTokens(const std::vector<std::string>& args) {
    const auto f = LoadAndAnalyse(args);
    // Tested after the load because only LoadAndAnalyse can tell which arguments are left over.
    if (!f->rest.empty())
        return Fail("usage: kalvet-tool tokens FILE [--lexer NAME] [--library FILE]", 2);
    if (!f->analysis) return 0;
    const TClientSyntAnalyzer& a = *f->analysis;
    std::string out;
    for (int32_t i = 0; i < a.TokenCount(); ++i) {
        const TSyntToken& t = a.Tokens(i);
        out += std::to_string(t.StartPos) + '\t' + std::to_string(t.EndPos) + '\t' +
               std::to_string(t.TokenType) + '\t' + Name(t.Rule) + '\t' + Name(t.Style()) + '\n';
    }
    std::cout << out;
    return 0;
}

int RunRanges(const std::vector<std::string>& args) {
    const auto f = LoadAndAnalyse(args);
    if (!f->rest.empty())
        return Fail("usage: kalvet-tool ranges FILE [--lexer NAME] [--library FILE]", 2);
    if (!f->analysis) return 0;
    const TClientSyntAnalyzer& a = *f->analysis;
    const std::vector<int32_t> levels = a.RangeLevels();
    for (int32_t i = 0; i < a.RangeCount(); ++i) {
        // The loop counts positions in the listing, but the range, its bounds, its collapsed text
        // and its entry in levels are all looked up by handle. Using i for them would mix up
        // ranges.
        const int32_t h = a.RangeHandle(i);
        const TTextRange& r = a.Range(h);
        const auto [start, end] = a.GetRangeBounds(h);
        std::cout << Name(r.Rule) << '\t' << r.StartIdx << '\t' << r.EndIdx << '\t' << start << '\t'
                  << end << '\t' << levels[size_t(h)] << '\t'
                  << EscapeControls(AnsiToUtf8(a.GetCollapsedText(h))) << '\n';
    }
    return 0;
}

int RunFolds(const std::vector<std::string>& args) {
    const auto f = LoadAndAnalyse(args);
    if (!f->rest.empty())
        return Fail("usage: kalvet-tool folds FILE [--lexer NAME] [--library FILE]", 2);
    for (int32_t line = 0; line < f->lines.Count(); ++line) {
        // Plain text has no analysis to ask, so each line gets the fixed pair -3 and clNone.
        const int state = f->analysis ? f->analysis->GetLineCollapseState(line) : -3;
        const TColor color = f->analysis ? f->analysis->GetLineBreakColor(line) : clNone;
        std::cout << line << '\t' << state << '\t' << ColorText(color) << '\n';
    }
    return 0;
}

const Subcommand tokens("tokens", "tokens FILE [--lexer NAME] [--library FILE]", &RunTokens);
const Subcommand ranges("ranges", "ranges FILE [--lexer NAME] [--library FILE]", &RunRanges);
const Subcommand folds("folds", "folds FILE [--lexer NAME] [--library FILE]", &RunFolds);

} // namespace
} // namespace kalvet::cli
