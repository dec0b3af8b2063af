// Anchored matches of lexer-typical expressions at every position of a 1 MB C++ text:
// TecRegExpr against the PCRE2 interpreter (anchored, no JIT) and std::regex.
#include "regex/regex.h"

#include <benchmark/benchmark.h>

#ifdef KALVET_HAVE_PCRE2
// Has to be defined ahead of pcre2.h, which uses it to map generic names such as pcre2_compile to
// their 8-bit variants.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Concatenated C++ library headers, cut to exactly 1 MiB; built once at start.
const std::string& Corpus() {
    // The lambda runs on the first call only; later calls return the same string, so every engine
    // matches against identical bytes and the reference stays valid for the whole run.
    static const std::string text = [] {
        constexpr size_t kSize = 1 << 20;
        std::vector<std::filesystem::path> files;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator("/usr/include/c++/12"))
            if (entry.is_regular_file()) files.push_back(entry.path());
        // Directory iteration order is unspecified; sorting makes the same set of headers give the
        // same text in each run.
        std::sort(files.begin(), files.end());
        std::string all;
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (all.size() >= kSize) break;
        }
        // The minimum keeps resize from growing the string: 700,000 bytes of headers would stay
        // 700,000 instead of being padded with zero bytes up to 1,048,576.
        all.resize(std::min(all.size(), kSize));
        return all;
    }();
    return text;
}

// One row: the expression in our dialect (default modifiers, so case-insensitive), and the
// same language for PCRE2 and std::regex, which get their case-insensitive flag when
// `caseless` is set ("." of our dialect excludes CR and LF, hence the explicit sets).
struct Row {
    const char* name;
    const char* ours;
    const char* other;
    // False where case cannot change the result: the expression either spells out both cases, as
    // in [a-zA-Z_] and [eE], or contains no letters to match.
    bool caseless;
};

// Longer keywords stand before their prefixes: a group keeps its first matching alternative.
#define KEYWORDS                                                                                   \
    "alignas|alignof|asm|auto|bool|break|case|catch|char|class|constexpr|const|continue|"          \
    "default|delete|double|do|else|enum|explicit|extern|false|float|for|friend|goto|if|inline|"    \
    "int|long|namespace|new|noexcept|nullptr|operator|private|protected|public|return|short"

// The order inside KEYWORDS matters here: with "const" ahead of "constexpr", the group would keep
// "const" on the text "constexpr", \b would then fail before "expr", and the row would no longer
// agree with the other engines.
const Row kRows[] = {
    {"identifier", "[a-zA-Z_]\\w*", "[a-zA-Z_]\\w*", false},
    {"number", "\\d+(\\.\\d+)?([eE][\\-+]?\\d+)?", "\\d+(\\.\\d+)?([eE][\\-+]?\\d+)?", false},
    {"c_string", "\"([^\"\\\\\\r\\n]|\\\\.)*\"", "\"([^\"\\\\\\r\\n]|\\\\[^\\r\\n])*\"", false},
    {"line_comment", "//.*", "//[^\\r\\n]*", false},
    {"block_comment", "(?s)/\\*.*?\\*/", "/\\*[\\s\\S]*?\\*/", false},
    {"keywords40", "(" KEYWORDS ")\\b", "(" KEYWORDS ")\\b", true},
    {"html_tag_start", "</?[a-z][a-z\\d]*", "</?[a-z][a-z0-9]*", true},
};

// Sum of match lengths over all positions, to check that the engines agree, and the largest
// number of node visits one match needed, to compare with the work budget.
std::pair<int64_t, int64_t> OursTotal(const Row& row) {
    const std::string& text = Corpus();
    kalvet::TecRegExpr re(row.ours);
    int64_t total = 0;
    int64_t maxVisits = 0;
    // Positions are 1-based, hence the inclusive upper bound. Each position starts a match of its
    // own, so overlapping matches all count: for the identifier row, an isolated "abc" adds 3 + 2
    // + 1 = 6.
    for (int32_t pos = 1; pos <= int32_t(text.size()); ++pos) {
        total += re.MatchLength(text, pos);
        // Read straight after each match, because the value describes the last match only.
        maxVisits = std::max(maxVisits, re.LastMatchVisits());
    }
    return {total, maxVisits};
}

void BM_Ours(benchmark::State& state, const Row& row) {
    const std::string& text = Corpus();
    kalvet::TecRegExpr re(row.ours);
    // Compiling ahead of the loop keeps that work out of the measured iterations.
    re.Compile();
    int64_t total = 0;
    for (auto _ : state) {
        // Starting again from zero makes the final value the sum of one pass, so the "matched"
        // counter does not depend on the number of iterations and can be compared between engines.
        total = 0;
        for (int32_t pos = 1; pos <= int32_t(text.size()); ++pos)
            total += re.MatchLength(text, pos);
        benchmark::DoNotOptimize(total);
    }
    // An item is one start position, so the reported rate is match attempts per second, successful
    // or not.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["matched"] = double(total);
}

#ifdef KALVET_HAVE_PCRE2
void BM_Pcre2(benchmark::State& state, const Row& row) {
    const std::string& text = Corpus();
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // Anchoring allows a match only at the given offset; without it each call would search onwards
    // and count the same later match again and again.
    const uint32_t options = PCRE2_ANCHORED | (row.caseless ? PCRE2_CASELESS : 0);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(row.other), PCRE2_ZERO_TERMINATED,
                                     options, &error, &errorOffset, nullptr);
    if (!code) {
        state.SkipWithError("PCRE2 compile failed");
        return;
    }
    // Sized from the pattern's groups, so one block serves all matches and a successful
    // pcre2_match returns a positive count; no match and errors are negative.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        // Offsets are 0-based here, unlike the positions in BM_Ours, but the same set of starting
        // bytes is covered.
        for (size_t off = 0; off < text.size(); ++off) {
            if (pcre2_match(code, subject, text.size(), off, 0, data, nullptr) > 0) {
                // The first pair holds the start and end of the whole match. The array belongs to
                // the match data and is overwritten by the next match.
                const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
                total += int64_t(ov[1] - ov[0]);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["matched"] = double(total);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
}
#endif

void BM_StdRegex(benchmark::State& state, const Row& row) {
    const std::string& text = Corpus();
    auto flags = std::regex::ECMAScript | std::regex::optimize;
    if (row.caseless) flags |= std::regex::icase;
    const std::regex re(row.other, flags);
    std::smatch m;
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (auto it = text.begin(); it != text.end(); ++it) {
            // match_continuous is the counterpart of anchoring. match_prev_avail says that the
            // character before the iterator may be read, which is untrue at the beginning of the
            // text, so that position gets the default flags.
            const auto mflags = std::regex_constants::match_continuous |
                                (it == text.begin() ? std::regex_constants::match_default
                                                    : std::regex_constants::match_prev_avail);
            if (std::regex_search(it, text.end(), m, re, mflags)) total += m.length(0);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["matched"] = double(total);
}

// Names have the form engine/row, so a benchmark filter can pick one engine or one expression.
// std::regex is fixed at a single iteration, so its time is that of one pass, while the library
// chooses the count for the others.
int Register() {
    for (const Row& row : kRows) {
        benchmark::RegisterBenchmark((std::string("ours/") + row.name).c_str(), BM_Ours, row)
            ->Unit(benchmark::kMillisecond);
#ifdef KALVET_HAVE_PCRE2
        benchmark::RegisterBenchmark((std::string("pcre2/") + row.name).c_str(), BM_Pcre2, row)
            ->Unit(benchmark::kMillisecond);
#endif
        benchmark::RegisterBenchmark((std::string("std_regex/") + row.name).c_str(), BM_StdRegex,
                                     row)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return 0;
}

} // namespace

// The first call of Corpus() happens here, so reading the headers falls outside all timings. The
// totals are printed before the flags are parsed and therefore appear even when a filter selects
// few benchmarks; they should equal the "matched" counters of the same row.
int main(int argc, char** argv) {
    std::fprintf(stderr, "corpus: %zu bytes, budget per match %lld node visits\n", Corpus().size(),
                 static_cast<long long>(kalvet::TecRegExpr::MatchBudget(Corpus().size())));
    for (const Row& row : kRows) {
        const auto [total, maxVisits] = OursTotal(row);
        std::fprintf(stderr, "  %-15s matched bytes %lld, most node visits of one match %lld\n",
                     row.name, static_cast<long long>(total), static_cast<long long>(maxVisits));
    }
    Register();
    // Initialize takes the flags it knows out of argv; anything left over ends the program with
    // status 1 before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
