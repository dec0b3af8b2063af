// Search and replace on a 100 MB log text, against the system's tools on the same file in the
// same run: counting a word without case against `grep -c -i`, replacing all of its 1,000,000
// occurrences against `sed` (one undo record that must take the text back exactly), and
// painting-time lookups of 100,000 search marks by bisection against a walk over them.
#include "editor/model/memo_search.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kalvet;
using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Log lines of about 100 characters; every line holds the word once, in one of three cases.
std::string LogText(int32_t lines) {
    static const char* const kCases[] = {"timeout", "Timeout", "TIMEOUT"};
    static const char* const kWords[] = {"worker", "request", "session", "cache", "queue"};
    std::string text;
    text.reserve(size_t(lines) * 104);
    for (int32_t i = 0; i < lines; ++i) {
        text += "2026-12-15 11:";
        text += std::to_string(10 + i % 50);
        text += ':';
        text += std::to_string(10 + i % 47);
        text += " INFO ";
        text += kWords[i % 5];
        text += '-';
        text += std::to_string(i % 977);
        text += " waited for ";
        text += kWords[(i / 5) % 5];
        text += ' ';
        text += kCases[i % 3];
        text += " after ";
        text += std::to_string(i % 9973);
        text += " ms; retrying request number ";
        text += std::to_string(i);
        text += "\r\n";
    }
    return text;
}

// The text in a file of a private temporary directory, removed at the end.
class TempText {
public:
    explicit TempText(const std::string& text) {
        std::string dir = (fs::temp_directory_path() / "kalvet_search_XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        FDir = dir;
        FPath = (FDir / "log.txt").string();
        std::ofstream(FPath, std::ios::binary) << text;
    }
    ~TempText() { fs::remove_all(FDir); }
    TempText(const TempText&) = delete;
    TempText& operator=(const TempText&) = delete;
    [[nodiscard]] const std::string& Path() const { return FPath; }

private:
    fs::path FDir;
    std::string FPath;
};

// Wall and processor time of a piece of work: the machine may be shared, so both are kept
// and the processor times give the fairer ratio.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

double ProcessCpuMillis() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

template <class F>
Timing Measure(F&& work) {
    const double c0 = ProcessCpuMillis();
    const auto t0 = Clock::now();
    work();
    const auto t1 = Clock::now();
    return {Millis(t0, t1), ProcessCpuMillis() - c0};
}

// A tool run with an argument list (no shell), byte semantics, output discarded.
Timing RunTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char localeAll[] = "LC_ALL=C";
    char* env[] = {localeAll, nullptr};
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execve(argv[0], argv.data(), env);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto t1 = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    auto ms = [](const timeval& tv) { return double(tv.tv_sec) * 1e3 + double(tv.tv_usec) / 1e3; };
    return {Millis(t0, t1), ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// Medians of the runs, and the ratios of ours to the peer's.
void Report(benchmark::State& state, const std::vector<Timing>& ours,
            const std::vector<Timing>& peer, const std::string& peerName) {
    std::vector<double> ow, oc, pw, pc;
    for (const Timing& t : ours) ow.push_back(t.wall), oc.push_back(t.cpu);
    for (const Timing& t : peer) pw.push_back(t.wall), pc.push_back(t.cpu);
    state.counters["ours_ms"] = Median(ow);
    state.counters["ours_cpu_ms"] = Median(oc);
    state.counters[peerName + "_ms"] = Median(pw);
    state.counters[peerName + "_cpu_ms"] = Median(pc);
    state.counters["ratio"] = Median(ow) / Median(pw);
    state.counters["cpu_ratio"] = Median(oc) / Median(pc);
}

constexpr int32_t kLines = 1'000'000;

void BM_CountWordIgnoringCase(benchmark::State& state) {
    const std::string text = LogText(kLines);
    const TempText file(text);
    TSyntaxMemo memo;
    memo.Lines().SetText(text);
    TMemoSearchTarget target(memo);
    TSyntFindDialog find;
    find.SetControl(&target);
    find.FindText = "timeout";
    find.Flags = SearchOptionBit(ftEntireScope);
    int64_t found = 0;
    find.OnFind = [&](TTextFinder&, int32_t, int32_t, bool) { ++found; };
    std::vector<Timing> ours, grep;
    std::vector<double> scan;
    int64_t scanned = 0;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            found = 0;
            memo.ClearSearchMarks();
            ours.push_back(
                Measure([&] { find.Search(1, memo.Lines().TextLength(), false, true); }));
            grep.push_back(RunTool({"/usr/bin/grep", "-c", "-i", "timeout", file.Path()}));
            // The matching alone, without the editor's caret and marks.
            scanned = 0;
            scan.push_back(Measure([&] {
                               for (int32_t start = 1;; ++scanned) {
                                   int32_t end = 0;
                                   if (!find.FindIn(memo.Lines().Text(), start, false, end)) break;
                                   start = end;
                               }
                           }).cpu);
        }
    }
    if (found != kLines || scanned != kLines) state.SkipWithError("wrong count");
    state.counters["MB"] = double(text.size()) / 1e6;
    state.counters["found"] = double(found);
    Report(state, ours, grep, "grep");
    state.counters["match_only_cpu_ms"] = Median(scan);
}
BENCHMARK(BM_CountWordIgnoringCase)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllOneUndoRecord(benchmark::State& state) {
    const std::string text = LogText(kLines);
    const TempText file(text);
    TSyntaxMemo memo;
    memo.Lines().SetText(text);
    TMemoSearchTarget target(memo);
    TSyntReplaceDialog replace;
    replace.SetControl(&target);
    replace.FindText = "timeout";
    replace.ReplaceText = "deadline";
    replace.Flags = SearchOptionBit(ftEntireScope);
    std::vector<Timing> ours, sed;
    std::vector<double> undo;
    bool exact = true;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            ours.push_back(
                Measure([&] { replace.Search(1, memo.Lines().TextLength(), false, true); }));
            undo.push_back(Measure([&] { memo.Undo(); }).wall);
            exact = exact && memo.Lines().Text() == text && !memo.CanUndo();
            sed.push_back(RunTool({"/usr/bin/sed", "s/timeout/deadline/Ig", file.Path()}));
        }
    }
    if (!exact) state.SkipWithError("undo did not give the text back");
    state.counters["MB"] = double(text.size()) / 1e6;
    state.counters["undo_ms"] = Median(undo);
    Report(state, ours, sed, "sed");
}
BENCHMARK(BM_ReplaceAllOneUndoRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

// Painting asks for the mark at every character of a screen (100 lines of 100 characters) at
// 100 places in the text.
void BM_HundredThousandMarks(benchmark::State& state) {
    const std::string text = LogText(kLines / 10);
    TSyntaxMemo memo;
    memo.Lines().SetText(text);
    TMemoSearchTarget target(memo);
    TSyntFindDialog find;
    find.SetControl(&target);
    find.FindText = "timeout";
    find.Flags = SearchOptionBit(ftEntireScope);
    double findMs = 0, bisectMs = 0, walkMs = 0;
    int64_t hits = 0, walkHits = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        find.Search(1, memo.Lines().TextLength(), false, true);
        const auto t1 = Clock::now();
        const std::vector<TSearchMark>& marks = memo.SearchMarks();
        const int32_t step = memo.Lines().TextLength() / 100;
        for (int32_t screen = 0; screen < 100; ++screen)
            for (int32_t p = screen * step; p < screen * step + 10'000; ++p)
                hits += memo.SearchMarkAt(p) != nullptr;
        const auto t2 = Clock::now();
        // The walk that bisection replaces, for the screen in the middle.
        for (int32_t p = 50 * step; p < 50 * step + 10'000; ++p)
            walkHits += std::any_of(marks.begin(), marks.end(), [p](const TSearchMark& m) {
                return m.StartPos <= p && p < m.StartPos + m.Size;
            });
        const auto t3 = Clock::now();
        findMs = Millis(t0, t1);
        bisectMs = Millis(t1, t2);
        walkMs = Millis(t2, t3);
        state.counters["marks"] = double(marks.size());
    }
    benchmark::DoNotOptimize(hits + walkHits);
    state.counters["find_all_ms"] = findMs;
    state.counters["screen_bisect_ms"] = bisectMs / 100;
    state.counters["screen_walk_ms"] = walkMs;
    state.counters["ratio"] = bisectMs / 100 / walkMs;
}
BENCHMARK(BM_HundredThousandMarks)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
