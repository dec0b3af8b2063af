// Export speed: complete analysis alone, analysis plus HTML export, and the HTML and RTF
// writers alone, on ~10 MB of real HTML and ~5 MB of INI-style unit files.
#include "syntax/analysis.h"
#include "syntax/export.h"
#include "syntax/syntax_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace kalvet;

// Concatenates files under root whose extension is listed, repeating them until the text
// holds at least target bytes; kept in /tmp for the next run.
std::string BuildText(const std::string& cache, const fs::path& root,
                      const std::vector<std::string>& extensions, size_t target) {
    if (std::ifstream in(cache, std::ios::binary); in && fs::file_size(cache) >= target)
        return {std::istreambuf_iterator<char>(in), {}};
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it); it.increment(ec))
        if (it->is_regular_file(ec) && std::find(extensions.begin(), extensions.end(),
                                                 it->path().extension()) != extensions.end())
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::string text;
    while (!files.empty() && text.size() < target)
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), {});
            text += "\r\n";
            if (text.size() >= target) break;
        }
    std::ofstream(cache, std::ios::binary) << text;
    return text;
}

struct Corpus {
    TSyntaxManager library;
    TSyntMemoStrings html, ini;
    Corpus() {
        library.LoadFromText(BuiltinLexerLibrary());
        html.SetText(
            BuildText("/tmp/kalvet_export_bench.html", "/usr/share/doc", {".html"}, 10'000'000));
        ini.SetText(BuildText("/tmp/kalvet_export_bench.ini", "/usr/lib/systemd",
                              {".service", ".socket", ".target", ".timer", ".conf"}, 5'000'000));
    }
    TSyntAnalyzer& Lexer(bool isHtml) {
        return *library.FindLexerByFileName(isHtml ? "a.html" : "a.ini");
    }
    TSyntMemoStrings& Lines(bool isHtml) { return isHtml ? html : ini; }
};

Corpus& GetCorpus() {
    static Corpus corpus;
    return corpus;
}

std::unique_ptr<TClientSyntAnalyzer> Analyse(TSyntAnalyzer& lexer, TSyntMemoStrings& lines) {
    auto analysis = std::make_unique<TClientSyntAnalyzer>(
        lexer, [&lines] { return &lines; }, nullptr, nullptr);
    analysis->AnalyzeAll();
    return analysis;
}

void Finish(benchmark::State& state, const TSyntMemoStrings& lines) {
    state.SetBytesProcessed(int64_t(state.iterations()) * lines.TextLength());
    state.counters["MB"] = lines.TextLength() / 1e6;
}

void BM_AnalyzeAll(benchmark::State& state) {
    const bool isHtml = state.range(0) != 0;
    Corpus& c = GetCorpus();
    for (auto _ : state) benchmark::DoNotOptimize(Analyse(c.Lexer(isHtml), c.Lines(isHtml)));
    Finish(state, c.Lines(isHtml));
}

void BM_AnalyzeAndExportHtml(benchmark::State& state) {
    const bool isHtml = state.range(0) != 0;
    Corpus& c = GetCorpus();
    for (auto _ : state) {
        auto analysis = Analyse(c.Lexer(isHtml), c.Lines(isHtml));
        benchmark::DoNotOptimize(ExportToHtml(c.Lines(isHtml), &c.Lexer(isHtml), analysis.get()));
    }
    Finish(state, c.Lines(isHtml));
}

// The writers alone, over an analysis done once.
template <bool Rtf>
void BM_Export(benchmark::State& state) {
    const bool isHtml = state.range(0) != 0;
    Corpus& c = GetCorpus();
    auto analysis = Analyse(c.Lexer(isHtml), c.Lines(isHtml));
    for (auto _ : state) {
        if constexpr (Rtf)
            benchmark::DoNotOptimize(
                ExportToRtf(c.Lines(isHtml), &c.Lexer(isHtml), analysis.get()));
        else
            benchmark::DoNotOptimize(
                ExportToHtml(c.Lines(isHtml), &c.Lexer(isHtml), analysis.get()));
    }
    Finish(state, c.Lines(isHtml));
}

// Argument 1: the HTML corpus, 0: the INI corpus.
BENCHMARK(BM_AnalyzeAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeAndExportHtml)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, false)
    ->Name("BM_ExportHtml")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, true)
    ->Name("BM_ExportRtf")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
