// Analyses arbitrary text with a built-in lexer, edits it at positions taken from the
// input with bounded analysis in between, and checks the end result against a fresh
// analysis wherever the kept tokens agree.
#include "syntax/analysis.h"
#include "syntax/syntax_manager.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Loaded once and shared by all inputs, since parsing the library for each would dominate the run.
// It is never deleted, so the lexer references handed out stay valid until the process ends.
kalvet::TSyntaxManager& Library() {
    static kalvet::TSyntaxManager* manager = [] {
        auto* m = new kalvet::TSyntaxManager;
        m->LoadFromText(kalvet::BuiltinLexerLibrary());
        return m;
    }();
    return *manager;
}

// The full dump begins with the same token lines as the short one, then adds ranges with their
// levels and the collapsible ranges layer by layer. Equal strings therefore mean equal results in
// these fields.
std::string Dump(const kalvet::TClientSyntAnalyzer& a, bool tokensOnly) {
    std::ostringstream out;
    for (int32_t i = 0; i < a.TokenCount(); ++i) {
        const auto& t = a.Tokens(i);
        out << t.StartPos << ' ' << t.EndPos << ' ' << t.TokenType << ' ' << t.Rule << '\n';
    }
    if (tokensOnly) return out.str();
    for (int32_t i = 0; i < a.RangeCount(); ++i) {
        const auto& r = a.Range(a.RangeHandle(i));
        out << r.Rule << ' ' << r.StartIdx << ' ' << r.EndIdx << ' '
            << a.RangeLevel(a.RangeHandle(i)) << '\n';
    }
    for (int32_t l = 0; l < a.CollapsibleRanges().Count(); ++l)
        for (const auto& r : a.CollapsibleRanges().Layers(l))
            out << r.StartPos << '-' << r.EndPos << ' ';
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 picks the lexer, byte 1 the number of edits (0 to 5), bytes 2 to 7 are seeds, and the
    // rest is the text, which may be empty.
    if (size < 8) return 0;
    // INI, HTML, and the two lexers whose block rules use grammar rules (C++ Script, Pascal).
    static const int32_t kLexers[] = {11, 14, 1, 4};
    kalvet::TSyntAnalyzer& lexer = Library().Lexers(kLexers[data[0] & 3]);
    const size_t edits = data[1] % 6;
    const uint8_t* seeds = data + 2;
    std::string text(reinterpret_cast<const char*>(data + 8), size - 8);

    kalvet::TSyntMemoStrings lines;
    lines.SetText(text);
    kalvet::TClientSyntAnalyzer an(
        lexer, [&] { return &lines; }, nullptr, nullptr);
    // Passes each edit on to the analyzer, so that it can update what it has already analysed.
    lines.OnLinesChanged = [&](kalvet::TSyntMemoStrings&, int32_t pos, int32_t count, int32_t) {
        an.TextChanged(pos, count);
    };
    an.AnalyzeToBounded(seeds[0] * 16);
    for (size_t e = 0; e < edits; ++e) {
        const int32_t len = lines.TextLength();
        // The end of the text is a valid position too, hence len + 1: seed 10 with 100 characters
        // gives 1310 % 101 = 98.
        const int32_t pos = len ? int32_t(seeds[(e + 1) % 6] * 131 % (len + 1)) : 0;
        if (e % 2 == 0) {
            static const char* pieces[] = {"<", ">",    "=",   "\"", "\r\n", "[", "]",
                                           "x", "<!--", "-->", ";",  "(",    ")", "{"};
            lines.InsertAt(pos, pieces[seeds[e % 6] % 14]);
        } else if (pos < len) {
            const std::string& t = lines.Text();
            // Deletes 1 to 5 characters, cut off at the end of the text.
            const int32_t n = std::min(len - pos, 1 + seeds[e % 6] % 5);
            auto splits = [&](int32_t at) {
                return at > 0 && at < len && t[size_t(at - 1)] == '\r' && t[size_t(at)] == '\n';
            };
            // A deletion that would begin or end between a CR and its LF is skipped.
            if (!splits(pos) && !splits(pos + n)) lines.DeleteAt(pos, n);
        }
        // Stops after a bounded stretch, so the next edit can meet an analysis that is only partly
        // done.
        an.AnalyzeToBounded(seeds[(e + 2) % 6] * 8);
    }
    an.AnalyzeAll();
    kalvet::TSyntMemoStrings freshLines;
    freshLines.SetText(lines.Text());
    kalvet::TClientSyntAnalyzer fresh(
        lexer, [&] { return &freshLines; }, nullptr, nullptr);
    fresh.AnalyzeAll();
    // Ranges are compared only if the tokens agree; the abort makes the fuzzer record the input.
    if (Dump(an, true) == Dump(fresh, true) && Dump(an, false) != Dump(fresh, false)) std::abort();
    return 0;
}
