// Analysis speed and memory: AnalyzeAll on real C++, HTML, INI and Pascal text, the latency of one
// typed character until the next lines' styles are final, re-analysis in idle slices,
// and bytes per token and per range. Corpus: KALVET_CORPUS (default /tmp/corpus), made by
// scripts/bench_corpus.sh.
#include "corpus.h"
#include "syntax/analysis.h"
#include "syntax/syntax_manager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kalvet;

using bench::CorpusFile;
using bench::Library;

struct Corpus {
    const char* file;
    int lexer;
};
const Corpus kHtml{"html_10mb.html", 14};
const Corpus kIni{"ini_5mb.ini", 11};
const Corpus kCpp{"cpp_10mb.cpp", 5};       // "C++"
const Corpus kCppScript{"cpp_10mb.cpp", 1}; // "C++ Script", the lexer of .cpp by extension
const Corpus kPascal{"pascal_2mb.pas", 4};
const Corpus kCpp100{"cpp_100mb.cpp", 5};

bool Load(benchmark::State& state, const Corpus& c, TSyntMemoStrings& lines) {
    try {
        lines.LoadFromFile(CorpusFile(c.file));
        return true;
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("corpus missing: ") + e.what()).c_str());
        return false;
    }
}

void BM_AnalyzeAll(benchmark::State& state, const Corpus* c) {
    TSyntMemoStrings lines;
    if (!Load(state, *c, lines)) return;
    TSyntAnalyzer& lexer = Library().Lexers(c->lexer);
    int32_t tokens = 0, ranges = 0;
    for (auto _ : state) {
        auto an = std::make_unique<TClientSyntAnalyzer>(
            lexer, [&] { return &lines; }, nullptr, nullptr);
        an->AnalyzeAll();
        tokens = an->TokenCount();
        ranges = an->RangeCount();
        state.PauseTiming(); // freeing the results is not part of analysing
        an.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * lines.TextLength());
    state.counters["tokens"] = tokens;
    state.counters["ranges"] = ranges;
}

// A scheduler whose clock is real and whose timers are fired by the benchmark loop.
struct LoopScheduler final : IScheduler {
    struct Timer final : TTimer {
        bool on = false;
        std::function<void()> fn;
        void SetEnabled(bool e) override { on = e; }
        bool Enabled() const override { return on; }
    };
    std::vector<Timer*> timers;
    std::unique_ptr<TTimer> CreateTimer(int32_t, std::function<void()> fn) override {
        auto t = std::make_unique<Timer>();
        t->fn = std::move(fn);
        timers.push_back(t.get());
        return t;
    }
    int64_t NowMicros() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // Fires enabled timers until none is left (the event loop without waiting).
    void Drain() {
        for (bool any = true; any;) {
            any = false;
            for (Timer* t : timers)
                if (t->on) {
                    any = true;
                    t->fn();
                }
        }
    }
};

void BM_AnalyzeInIdleSlices(benchmark::State& state, const Corpus* c) {
    TSyntMemoStrings lines;
    if (!Load(state, *c, lines)) return;
    TSyntAnalyzer& lexer = Library().Lexers(c->lexer);
    for (auto _ : state) {
        LoopScheduler scheduler;
        TClientSyntAnalyzer an(
            lexer, [&] { return &lines; }, nullptr, &scheduler);
        scheduler.Drain();
        if (!an.IsFinished()) state.SkipWithError("idle analysis did not finish");
    }
    state.SetBytesProcessed(state.iterations() * lines.TextLength());
}

// One character typed in the middle (at 20 places between 40 % and 60 % of the text), then the
// next 100 lines made final for painting: text change, analysis cut-back and re-scan.
void BM_EditLatency(benchmark::State& state, const Corpus* c) {
    TSyntMemoStrings lines;
    if (!Load(state, *c, lines)) return;
    TSyntAnalyzer& lexer = Library().Lexers(c->lexer);
    TClientSyntAnalyzer an(
        lexer, [&] { return &lines; }, nullptr, nullptr);
    auto now = [] { return std::chrono::steady_clock::now(); };
    double cutMicros = 0;
    lines.OnLinesChanged = [&](TSyntMemoStrings&, int32_t pos, int32_t count, int32_t) {
        const auto t = now();
        an.TextChanged(pos, count);
        cutMicros += std::chrono::duration<double, std::micro>(now() - t).count();
    };
    an.AnalyzeAll();
    double editMicros = 0, scanMicros = 0, cutTotal = 0;
    int32_t place = 0;
    for (auto _ : state) {
        state.PauseTiming();
        an.AnalyzeAll(); // each iteration starts from a complete analysis
        const int32_t line = lines.Count() * 2 / 5 + (place++ % 20) * (lines.Count() / 100);
        state.ResumeTiming();
        const int32_t at = lines.LineStart(line) + 3;
        cutMicros = 0;
        const auto t0 = now();
        lines.InsertAt(at, "x"); // the text change and the analysis cut-back
        const auto t1 = now();
        cutTotal += cutMicros;
        an.AnalyzeToBounded(lines.LineStart(line + 100));
        const auto t2 = now();
        editMicros += std::chrono::duration<double, std::micro>(t1 - t0).count();
        scanMicros += std::chrono::duration<double, std::micro>(t2 - t1).count();
        state.PauseTiming();
        lines.DeleteAt(at, 1);
        state.ResumeTiming();
    }
    state.counters["text_us"] = (editMicros - cutTotal) / double(state.iterations());
    state.counters["cutback_us"] = cutTotal / double(state.iterations());
    state.counters["edit_us"] = editMicros / double(state.iterations());
    state.counters["scan_us"] = scanMicros / double(state.iterations());
}

// Memory: a child process loads the file and analyses it; peak_MiB is its highest resident
// size (text, line index, tokens, ranges and the program itself), growth_MB what loading
// and analysing added to it.
void BM_Memory(benchmark::State& state, const Corpus* c) {
    for (auto _ : state) {
        int pipefd[2];
        if (::pipe(pipefd) != 0) return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            struct rusage before {};
            ::getrusage(RUSAGE_SELF, &before);
            int64_t values[4] = {};
            try {
                TSyntMemoStrings lines;
                lines.LoadFromFile(CorpusFile(c->file));
                TClientSyntAnalyzer an(
                    Library().Lexers(c->lexer), [&] { return &lines; }, nullptr, nullptr);
                an.AnalyzeAll();
                struct rusage after {};
                ::getrusage(RUSAGE_SELF, &after);
                values[0] = int64_t(after.ru_maxrss - before.ru_maxrss) * 1024;
                values[1] = an.TokenCount();
                values[2] = an.RangeCount();
                values[3] = int64_t(after.ru_maxrss) * 1024;
            } catch (const std::exception&) {
            }
            (void)!::write(pipefd[1], values, sizeof values);
            ::_exit(0);
        }
        ::close(pipefd[1]);
        int64_t values[4] = {};
        (void)!::read(pipefd[0], values, sizeof values);
        ::close(pipefd[0]);
        ::waitpid(pid, nullptr, 0);
        if (values[1] == 0) {
            state.SkipWithError("corpus missing (scripts/bench_corpus.sh)");
            break;
        }
        state.counters["growth_MB"] = double(values[0]) / 1e6;
        state.counters["peak_MiB"] = double(values[3]) / 1048576.0;
        state.counters["bytes_per_token"] = double(sizeof(TTokenRecord));
        state.counters["bytes_per_range_record"] = double(sizeof(TTextRange));
        state.counters["growth_per_token"] = values[1] ? double(values[0]) / double(values[1]) : 0;
        state.counters["tokens"] = double(values[1]);
        state.counters["ranges"] = double(values[2]);
    }
}

// Deep nesting against flat blocks of the same size: n braces opened and then closed, and n
// empty pairs, in the C++ lexer. deep_over_flat stays near 1 when closing a range and
// publishing it cost the same at any depth.
void BM_DeepNesting(benchmark::State& state) {
    const auto n = size_t(state.range(0));
    TSyntAnalyzer& lexer = Library().Lexers(5); // C++
    TSyntMemoStrings deep, flat;
    deep.SetText(std::string(n, '{') + std::string(n, '}'));
    std::string pairs;
    for (size_t i = 0; i < n; ++i) pairs += "{}";
    flat.SetText(pairs);
    const auto seconds = [&lexer](TSyntMemoStrings& lines) {
        const auto start = std::chrono::steady_clock::now();
        TClientSyntAnalyzer an(
            lexer, [&] { return &lines; }, nullptr, nullptr);
        an.AnalyzeAll();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double deepTime = 0, flatTime = 0;
    for (auto _ : state) {
        deepTime += seconds(deep);
        flatTime += seconds(flat);
    }
    state.counters["deep_over_flat"] = flatTime > 0 ? deepTime / flatTime : 0;
}

BENCHMARK(BM_DeepNesting)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_AnalyzeAll, html_10mb, &kHtml)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_AnalyzeAll, ini_5mb, &kIni)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_AnalyzeAll, cpp_10mb, &kCpp)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_AnalyzeAll, cpp_10mb_script, &kCppScript)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_AnalyzeAll, pascal_2mb, &kPascal)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_AnalyzeInIdleSlices, html_10mb, &kHtml)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_EditLatency, html_10mb, &kHtml)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_Memory, html_10mb, &kHtml)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memory, cpp_100mb, &kCpp100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
