// Editor model speed: typing at the end of a 1,000,000-line C++ text with the C++ lexer
// attached (per keystroke, analysis cut-back included, against a bare line-store insertion),
// typing in the middle of an analysed 10 MB HTML file (keystroke and the re-scan of the lines
// below it), undoing a 10,000-record group (against making it), and pasting a 10 MB column
// block (against pasting the same text as a stream).
#include "corpus.h"
#include "cpp_text.h"
#include "editor/model/memo.h"
#include "syntax/syntax_manager.h"
#include "text/command_ids.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace kalvet;
using Clock = std::chrono::steady_clock;

using bench::CppLexer;
using bench::CppLines;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

// A real clock whose timers never fire: the benchmark decides when the analysis runs.
struct StillScheduler final : IScheduler {
    struct Timer final : TTimer {
        bool on = false;
        void SetEnabled(bool e) override { on = e; }
        bool Enabled() const override { return on; }
    };
    std::unique_ptr<TTimer> CreateTimer(int32_t, std::function<void()>) override {
        return std::make_unique<Timer>();
    }
    int64_t NowMicros() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   Clock::now().time_since_epoch())
            .count();
    }
};

void BM_TypingAtEndOfMillionLines(benchmark::State& state) {
    const std::string text = CppLines(1'000'000);
    constexpr int kKeys = 10'000;
    for (auto _ : state) {
        state.PauseTiming();
        // With a scheduler, as in the window: once publishing the ranges of the whole text
        // has proved slow, it waits for a pause in typing instead of following every key.
        StillScheduler scheduler;
        TSyntaxMemo memo(nullptr, &scheduler);
        memo.Lines().SetText(text);
        memo.SetSyntaxAnalyzer(&CppLexer());
        memo.SyntObj()->AnalyzeAll();
        memo.SetCaretStrPos(memo.Lines().TextLength());
        TSyntMemoStrings bare;
        bare.SetText(text);
        std::vector<double> typed, baseline;
        typed.reserve(kKeys);
        baseline.reserve(kKeys);
        state.ResumeTiming();
        for (int i = 0; i < kKeys; ++i) {
            const char c = i % 40 == 39 ? ' ' : char('a' + i % 26);
            const auto t0 = Clock::now();
            memo.ExecCommand(341, c);
            const auto t1 = Clock::now();
            bare.InsertAt(bare.TextLength(), std::string_view(&c, 1));
            const auto t2 = Clock::now();
            typed.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            baseline.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
        state.counters["first_keystroke_us"] = typed.front();
        state.counters["first_bare_insert_us"] = baseline.front();
        state.counters["keystroke_median_us"] = Median(typed);
        state.counters["bare_insert_median_us"] = Median(baseline);
        state.counters["ratio"] = Median(typed) / std::max(Median(baseline), 1e-3);
    }
}
BENCHMARK(BM_TypingAtEndOfMillionLines)->Iterations(1)->Unit(benchmark::kMillisecond);

// Characters typed in the middle of an analysed 10 MB HTML file through the editor (undo
// record, line store, analysis cut-back, caret, selection, fold and layout bookkeeping), each
// followed by the re-scan that makes the next 100 lines final for painting. At each of 24
// places between 40 % and 60 % of the file the analysis is complete, then five characters
// are typed one after another. Baseline: the same insertion into a bare line store.
void BM_TypingInMiddleOfAnalysedHtml(benchmark::State& state) {
    constexpr int kPlaces = 24, kKeys = 5;
    for (auto _ : state) {
        state.PauseTiming();
        StillScheduler scheduler;
        TSyntaxMemo memo(nullptr, &scheduler);
        TSyntMemoStrings bare;
        try {
            memo.LoadFromFile(bench::CorpusFile("html_10mb.html"));
            bare.LoadFromFile(bench::CorpusFile("html_10mb.html"));
        } catch (const std::exception& e) {
            state.SkipWithError((std::string("corpus missing: ") + e.what()).c_str());
            return;
        }
        memo.SetAnalysisWaitLimit(4 * 1024 * 1024); // as the window sets it
        memo.SetSyntaxAnalyzer(&bench::Library().Lexers(14));
        TClientSyntAnalyzer& an = *memo.SyntObj();
        const TSyntMemoStrings& lines = memo.Lines();
        const std::string original = lines.Text();
        std::vector<double> keystroke, scan, total, first, baseline;
        for (int place = 0; place < kPlaces; ++place) {
            const int32_t line = lines.Count() * 2 / 5 + place * (lines.Count() / 5) / kPlaces;
            memo.SetCaretPos({std::min(3, lines.LineLength(line)), line});
            an.AnalyzeAll();
            an.UpdateRanges(); // what the window's timer does soon after a slow analysis
            state.ResumeTiming();
            for (int k = 0; k < kKeys; ++k) {
                const int32_t at = memo.CaretStrPos();
                const auto t0 = Clock::now();
                memo.ExecCommand(ecTypeChar, char('a' + k));
                const auto t1 = Clock::now();
                an.AnalyzeToBounded(lines.LineStart(line + 100));
                const auto t2 = Clock::now();
                bare.InsertAt(at, "x");
                const auto t3 = Clock::now();
                keystroke.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                scan.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
                total.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
                if (k == 0) first.push_back(total.back());
                baseline.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
            }
            state.PauseTiming();
            for (int k = 0; k < kKeys; ++k) memo.Undo();
            bare.DeleteAt(bare.PosToOffset({std::min(3, bare.LineLength(line)), line}), kKeys);
        }
        if (lines.Text() != original) state.SkipWithError("undo did not restore the text");
        state.counters["keystroke_us"] = Mean(keystroke);
        state.counters["keystroke_median_us"] = Median(keystroke);
        state.counters["scan_us"] = Mean(scan);
        state.counters["scan_median_us"] = Median(scan);
        state.counters["total_us"] = Mean(total);
        state.counters["total_median_us"] = Median(total);
        state.counters["first_after_analysis_us"] = Mean(first);
        state.counters["bare_insert_us"] = Mean(baseline);
        state.counters["ratio"] = Mean(total) / std::max(Mean(baseline), 1e-3);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypingInMiddleOfAnalysedHtml)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten thousand insertions spread over a 4 MB text inside one update form one group; making
// them is the baseline for undoing them (and for redoing them as one group). Argument 1:
// each insertion adds a line.
void BM_UndoTenThousandRecordGroup(benchmark::State& state) {
    const std::string text = CppLines(125'000);
    const char* inserted = state.range(0) ? "x\r\n" : "x";
    for (auto _ : state) {
        state.PauseTiming();
        TSyntaxMemo memo;
        memo.SetUndoLimit(0);
        memo.SetOptions(memo.Options() | OptionBit(soGroupRedo));
        memo.Lines().SetText(text);
        const int32_t lines = memo.Lines().Count();
        const auto t0 = Clock::now();
        memo.BeginUpdate();
        for (int i = 0; i < 10'000; ++i) {
            memo.SetCaretPos({0, int32_t((int64_t(i) * 7919) % lines)});
            memo.InsertText(inserted);
        }
        memo.EndUpdate();
        const std::string made(memo.Lines().Text());
        const auto t1 = Clock::now();
        state.ResumeTiming();
        memo.Undo();
        state.PauseTiming();
        const auto t2 = Clock::now();
        if (memo.Lines().Text() != text) state.SkipWithError("undo did not restore the text");
        const auto t3 = Clock::now();
        memo.Redo();
        const auto t4 = Clock::now();
        if (memo.Lines().Text() != made) state.SkipWithError("redo did not repeat the edits");
        state.counters["redo_ms"] = std::chrono::duration<double, std::milli>(t4 - t3).count();
        state.counters["text_MB"] = double(text.size()) / 1e6;
        state.counters["make_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["undo_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.counters["ratio"] = state.counters["undo_ms"] / state.counters["make_ms"];
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoTenThousandRecordGroup)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 100,000 lines of 100 characters pasted as a column block into a 100,000-line text, and
// the same bytes pasted as a stream.
void BM_PasteTenMegabyteColumnBlock(benchmark::State& state) {
    const std::string text = CppLines(100'000);
    std::string block;
    for (int i = 0; i < 100'000; ++i) block += std::string(100, char('a' + i % 26)) + "\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        TMemoryClipboard clipboard;
        TSyntaxMemo column, stream;
        for (TSyntaxMemo* m : {&column, &stream}) {
            m->SetClipboard(&clipboard);
            m->Lines().SetText(text);
            m->SetCaretPos({10, 5});
        }
        clipboard.SetData(block, kBlockTypeColumn, std::nullopt);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        column.PasteFromClipboard();
        const auto t1 = Clock::now();
        state.PauseTiming();
        clipboard.SetData(block, kBlockTypeStream, std::nullopt);
        const auto t2 = Clock::now();
        stream.PasteFromClipboard();
        const auto t3 = Clock::now();
        state.counters["column_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["stream_ms"] = std::chrono::duration<double, std::milli>(t3 - t2).count();
        state.counters["ratio"] = state.counters["column_ms"] / state.counters["stream_ms"];
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteTenMegabyteColumnBlock)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
