// Export speed on the corpus files: complete analysis alone (the baseline), analysis plus HTML
// export, and the HTML and RTF writers alone over an analysis done once (the HTML page streamed
// into a sink that only counts its bytes). Each writer row also times one analysis of its file
// in the same run and reports its own time as a share of it (vs_analysis), and the output size
// per byte of text (out_per_in). Corpus: KALVET_CORPUS (default /tmp/corpus), made by
// scripts/bench_corpus.sh.
#include "corpus.h"
#include "syntax/analysis.h"
#include "syntax/export.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

using namespace kalvet;
using bench::CorpusFile;
using bench::Library;

struct Corpus {
    const char* file;
    const char* lexerFor; // a file name whose extension picks the lexer
};

const Corpus kCpp{"cpp_10mb.cpp", "a.cpp"};
const Corpus kHtml{"html_10mb.html", "a.html"};
const Corpus kIni{"ini_5mb.ini", "a.ini"};
const Corpus kPascal{"pascal_2mb.pas", "a.pas"};

struct Loaded {
    TSyntMemoStrings lines;
    TSyntAnalyzer* lexer = nullptr;
};

bool Load(benchmark::State& state, const Corpus& c, Loaded& l) {
    try {
        l.lines.LoadFromFile(CorpusFile(c.file));
    } catch (const std::exception& e) {
        state.SkipWithError(
            (std::string("corpus missing (scripts/bench_corpus.sh): ") + e.what()).c_str());
        return false;
    }
    l.lexer = Library().FindLexerByFileName(c.lexerFor);
    return true;
}

std::unique_ptr<TClientSyntAnalyzer> Analyse(Loaded& l) {
    auto analysis = std::make_unique<TClientSyntAnalyzer>(
        *l.lexer, [&l] { return &l.lines; }, nullptr, nullptr);
    analysis->AnalyzeAll();
    return analysis;
}

void BM_AnalyzeAll(benchmark::State& state, const Corpus* c) {
    Loaded l;
    if (!Load(state, *c, l)) return;
    for (auto _ : state) benchmark::DoNotOptimize(Analyse(l));
    state.SetBytesProcessed(int64_t(state.iterations()) * l.lines.TextLength());
}

// What kalvet-tool highlight does between reading the file and writing the page.
void BM_AnalyzeAndExportHtml(benchmark::State& state, const Corpus* c) {
    Loaded l;
    if (!Load(state, *c, l)) return;
    size_t bytes = 0;
    const TExportSink count = [&bytes](std::string_view piece) { bytes += piece.size(); };
    for (auto _ : state) {
        bytes = 0;
        auto analysis = Analyse(l);
        ExportToHtml(l.lines, l.lexer, analysis.get(), {}, count);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * l.lines.TextLength());
}

// The writer alone; vs_analysis divides its mean time by that of one analysis of the file.
template <bool Rtf>
void BM_Export(benchmark::State& state, const Corpus* c) {
    Loaded l;
    if (!Load(state, *c, l)) return;
    const auto t0 = std::chrono::steady_clock::now();
    auto analysis = Analyse(l);
    const double analysisSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t bytes = 0;
    const TExportSink count = [&bytes](std::string_view piece) { bytes += piece.size(); };
    double exportSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = 0;
        if constexpr (Rtf)
            bytes = ExportToRtf(l.lines, l.lexer, analysis.get()).size();
        else
            ExportToHtml(l.lines, l.lexer, analysis.get(), {}, count);
        benchmark::DoNotOptimize(bytes);
        exportSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * l.lines.TextLength());
    state.counters["out_per_in"] = double(bytes) / l.lines.TextLength();
    state.counters["vs_analysis"] = exportSeconds / double(state.iterations()) / analysisSeconds;
}

void Rows(const char* name, void (*fn)(benchmark::State&, const Corpus*)) {
    for (const Corpus* c : {&kCpp, &kHtml, &kIni, &kPascal})
        benchmark::RegisterBenchmark((std::string(name) + "/" + c->file).c_str(), fn, c)
            ->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
    Rows("BM_AnalyzeAll", BM_AnalyzeAll);
    Rows("BM_AnalyzeAndExportHtml", BM_AnalyzeAndExportHtml);
    Rows("BM_ExportHtml", BM_Export<false>);
    Rows("BM_ExportRtf", BM_Export<true>);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
