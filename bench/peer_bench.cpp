// AnalyzeAll against the full styling of an in-process editing component with hand-written
// lexers (QScintilla), on the same corpus files in the same run. Each benchmark runs
// `pairs` interleaved pairs (ours, peer, peer, ours, ...) and reports the medians and
// speed_vs_peer = peer median / our median (above 1: we are faster). Built only when the
// component's development files are installed. Corpus: KALVET_CORPUS (default /tmp/corpus),
// made by scripts/bench_corpus.sh.
#include "corpus.h"
#include "syntax/analysis.h"
#include "syntax/syntax_manager.h"

#include <QApplication>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qsciscintilla.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace kalvet;

using bench::CorpusFile;
using bench::Library;

enum class PeerLexer { Cpp, Html, Properties, Pascal };

struct Row {
    const char* file;
    const char* lexer; // our lexer's name
    PeerLexer peer;
};
const Row kCpp{"cpp_10mb.cpp", "C++", PeerLexer::Cpp};
const Row kCppScript{"cpp_10mb.cpp", "C++ Script", PeerLexer::Cpp};
const Row kHtml{"html_10mb.html", "HTML", PeerLexer::Html};
const Row kIni{"ini_5mb.ini", "Ini", PeerLexer::Properties};
const Row kPascal{"pascal_2mb.pas", "Pascal", PeerLexer::Pascal};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The component's whole-document styling, fold levels included, on a widget never shown.
double PeerSeconds(const std::string& bytes, PeerLexer which) {
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.c_str());
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    QsciLexer* lexer = nullptr;
    switch (which) {
    case PeerLexer::Cpp:
        lexer = new QsciLexerCPP(&editor);
        break;
    case PeerLexer::Html:
        lexer = new QsciLexerHTML(&editor);
        break;
    case PeerLexer::Properties:
        lexer = new QsciLexerProperties(&editor);
        break;
    case PeerLexer::Pascal:
        lexer = new QsciLexerPascal(&editor);
        break;
    }
    editor.setLexer(lexer);
    // setLexer styles once; clearing the styles makes the timed pass a full one.
    editor.SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
    const auto t0 = std::chrono::steady_clock::now();
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    return Seconds(t0);
}

double OurSeconds(TSyntMemoStrings& lines, TSyntAnalyzer& lexer) {
    const auto t0 = std::chrono::steady_clock::now();
    auto an = std::make_unique<TClientSyntAnalyzer>(
        lexer, [&] { return &lines; }, nullptr, nullptr);
    an->AnalyzeAll();
    const double s = Seconds(t0);
    an.reset(); // freeing the results is not part of analysing
    return s;
}

void BM_AnalyzeVsPeer(benchmark::State& state, const Row* row) {
    std::string bytes;
    {
        std::ifstream in(CorpusFile(row->file), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        bytes = ss.str();
    }
    if (bytes.empty()) {
        state.SkipWithError("corpus missing (scripts/bench_corpus.sh)");
        return;
    }
    TSyntMemoStrings lines;
    lines.SetText(bytes);
    TSyntAnalyzer* lexer = nullptr;
    for (int32_t i = 0; i < Library().LexerCount() && !lexer; ++i)
        if (Library().Lexers(i).LexerName() == row->lexer) lexer = &Library().Lexers(i);
    if (!lexer) {
        state.SkipWithError("lexer missing");
        return;
    }
    const auto pairs = size_t(state.range(0));
    std::vector<double> ours, peer;
    for (auto _ : state) {
        for (size_t i = 0; i < pairs; ++i) {
            if (i % 2 == 0) {
                ours.push_back(OurSeconds(lines, *lexer));
                peer.push_back(PeerSeconds(bytes, row->peer));
            } else {
                peer.push_back(PeerSeconds(bytes, row->peer));
                ours.push_back(OurSeconds(lines, *lexer));
            }
        }
    }
    const double o = Median(ours), p = Median(peer);
    state.counters["ours_ms"] = o * 1e3;
    state.counters["peer_ms"] = p * 1e3;
    state.counters["ours_MBps"] = double(bytes.size()) / 1e6 / o;
    state.counters["peer_MBps"] = double(bytes.size()) / 1e6 / p;
    state.counters["speed_vs_peer"] = p / o;
}

BENCHMARK_CAPTURE(BM_AnalyzeVsPeer, cpp_10mb_cpp, &kCpp)
    ->Arg(7)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_AnalyzeVsPeer, cpp_10mb_cpp_script, &kCppScript)
    ->Arg(7)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_AnalyzeVsPeer, html_10mb, &kHtml)
    ->Arg(7)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_AnalyzeVsPeer, ini_5mb, &kIni)
    ->Arg(7)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_AnalyzeVsPeer, pascal_2mb, &kPascal)
    ->Arg(7)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
