// Layout speed with fixed-cell metrics: typing in the middle of a 1 MB wrapped paragraph
// (against typing in a short wrapped line), collapsing every block of a 300,000-line C++ text
// (against recounting its rows) and finding the last screen row afterwards (against walking
// the visible lines), and scrolling page by page through a 1,000,000-line wrapped text
// (against the same in a 5,000-line text).
#include "cpp_text.h"
#include "editor/model/memo.h"
#include "syntax/syntax_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace kalvet;
// Time of this thread on the processor: the machine running the benchmarks is shared, so
// wall-clock times would count other programs' turns.
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    }
};

double Micros(double a, double b) {
    return b - a;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Words of prose, up to the wanted number of bytes, as one line.
std::string Paragraph(size_t bytes) {
    static const char* words[] = {"lorem",      "ipsum", "dolor", "sit", "amet,",   "consectetur",
                                  "adipiscing", "elit",  "sed",   "do",  "eiusmod", "tempor."};
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) {
        text += words[(i * 7) % std::size(words)];
        text += ' ';
    }
    return text;
}

using bench::CppLexer;
using bench::CppLines;

// An editor wrapping at the edge of an 80-column window of 40 rows.
void Wrapped(TSyntaxMemo& memo, const std::string& text) {
    memo.Lines().SetText(text);
    memo.SetWordWrap(true);
    TMemoLayout& layout = memo.Layout();
    layout.SetClientSize(layout.TextAreaLeft() + 80 * layout.AveCharWidth(),
                         40 * layout.CharHeight());
}

// Per keystroke: the typed character, the re-layout of its line and the caret kept visible.
std::vector<double> TypeInMiddle(TSyntaxMemo& memo, int keys) {
    (void)memo.Layout().LineLayout(0);
    memo.SetCaretPos({memo.Lines().LineLength(0) / 2, 0});
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        const char c = i % 6 == 5 ? ' ' : char('a' + i % 26);
        const auto t0 = Clock::now();
        memo.ExecCommand(341, c);
        (void)memo.Layout().LineLayout(0);
        times.push_back(Micros(t0, Clock::now()));
    }
    return times;
}

void BM_TypingInMegabyteWrappedParagraph(benchmark::State& state) {
    const std::string big = Paragraph(1 << 20), small = Paragraph(70);
    for (auto _ : state) {
        state.PauseTiming();
        TSyntaxMemo paragraph, line;
        Wrapped(paragraph, big);
        Wrapped(line, small);
        state.ResumeTiming();
        const std::vector<double> typed = TypeInMiddle(paragraph, 2000);
        const std::vector<double> baseline = TypeInMiddle(line, 2000);
        state.counters["rows"] = double(paragraph.Layout().LineLayout(0).RowCount());
        state.counters["keystroke_median_us"] = Median(typed);
        state.counters["keystroke_max_us"] = *std::max_element(typed.begin(), typed.end());
        state.counters["keystroke_max_at"] =
            double(std::max_element(typed.begin(), typed.end()) - typed.begin());
        state.counters["keystrokes_over_2ms"] =
            double(std::count_if(typed.begin(), typed.end(), [](double t) { return t > 2000; }));
        state.counters["short_line_median_us"] = Median(baseline);
        state.counters["ratio"] = Median(typed) / std::max(Median(baseline), 1e-3);
    }
}
BENCHMARK(BM_TypingInMegabyteWrappedParagraph)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CollapseAllThenLastScreenRow(benchmark::State& state) {
    const std::string text = CppLines(300'000);
    for (auto _ : state) {
        state.PauseTiming();
        TSyntaxMemo memo;
        memo.Lines().SetText(text);
        memo.SetSyntaxAnalyzer(&CppLexer());
        memo.SyntObj()->AnalyzeAll();
        TMemoLayout& layout = memo.Layout();
        (void)layout.TotalRows();
        const auto r0 = Clock::now();
        layout.InvalidateLayout();
        const int32_t allRows = layout.TotalRows();
        const auto r1 = Clock::now();
        state.ResumeTiming();
        const auto c0 = Clock::now();
        memo.CollapseAll();
        const int32_t total = layout.TotalRows();
        const auto c1 = Clock::now();
        state.PauseTiming();
        // The last screen row by the prefix sums, and by walking the visible lines.
        constexpr int kLookups = 1000;
        int32_t found = 0;
        const auto l0 = Clock::now();
        for (int i = 0; i < kLookups; ++i) found += layout.LineOfScreenRow(total - 1 - i % 2).first;
        const auto l1 = Clock::now();
        int32_t walked = 0;
        const int32_t n = memo.Lines().Count();
        for (int32_t l = layout.NextVisibleLine(0, true); l < n;
             l = layout.NextVisibleLine(l + 1, true))
            ++walked;
        const auto l2 = Clock::now();
        benchmark::DoNotOptimize(found);
        if (walked != total) state.SkipWithError("rows and visible lines disagree");
        state.counters["ranges"] = memo.CollapsedRanges().Count();
        state.counters["rows_before"] = allRows;
        state.counters["rows_after"] = total;
        state.counters["collapse_all_ms"] = Micros(c0, c1) / 1000;
        state.counters["recount_ms"] = Micros(r0, r1) / 1000;
        state.counters["collapse_ratio"] = Micros(c0, c1) / std::max(Micros(r0, r1), 1e-3);
        state.counters["last_row_us"] = Micros(l0, l1) / kLookups;
        state.counters["walk_us"] = Micros(l1, l2);
        state.counters["last_row_ratio"] = Micros(l0, l1) / kLookups / Micros(l1, l2);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CollapseAllThenLastScreenRow)->Iterations(1)->Unit(benchmark::kMillisecond);

// Page down through the first pages: each page lays out only its own lines. The median
// time of a page.
double PageThrough(TSyntaxMemo& memo, int pages) {
    TMemoLayout& layout = memo.Layout();
    (void)layout.TotalRows(); // rows counted once after loading, as when the text is shown
    std::vector<double> times;
    for (int i = 0; i < pages; ++i) {
        const auto t0 = Clock::now();
        memo.ExecCommand(316);
        benchmark::DoNotOptimize(layout.VisibleRows());
        times.push_back(Micros(t0, Clock::now()));
    }
    return Median(times);
}

void BM_ScrollPagesOfMillionWrappedLines(benchmark::State& state) {
    std::string big, small;
    for (int i = 0; i < 1'000'000; ++i) {
        std::string line = Paragraph(40 + (i * 37) % 200) + "\r\n";
        big += line;
        if (i < 5000) small += line;
    }
    for (auto _ : state) {
        state.PauseTiming();
        TSyntaxMemo large, little;
        Wrapped(large, big);
        Wrapped(little, small);
        state.ResumeTiming();
        const int64_t before = large.Layout().LayoutCount();
        const double perPage = PageThrough(large, 50);
        const int64_t laid = large.Layout().LayoutCount() - before;
        const double basePerPage = PageThrough(little, 50);
        state.counters["page_us"] = perPage;
        state.counters["small_text_page_us"] = basePerPage;
        state.counters["lines_laid_out_per_page"] = double(laid) / 50;
        state.counters["ratio"] = perPage / std::max(basePerPage, 1e-3);
    }
}
BENCHMARK(BM_ScrollPagesOfMillionWrappedLines)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
