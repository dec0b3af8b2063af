// Line store speed: loading 100 MB files (ANSI and UTF-8) against a plain read() with a
// newline count, one insertion into a 1,000,000-line text, offset-to-position lookups,
// and the peak memory of loading measured in a child process.
#include "platform/codepage.h"
#include "text/line_store.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kalvet::TSyntMemoStrings;

// Register makes the two input files, or reuses those a former run left, and hands pointers to
// their paths to the loading benchmarks. For each file the plain read runs just before the store's
// load and reports bytes the same way, so the two throughputs can be compared directly. After its
// timed loop the load benchmark forks a child to measure memory. The insertion and lookup
// benchmarks build their text in memory instead. main calls Register after Initialize and before
// the run.
constexpr size_t kTarget = 100'000'000;

// Real C++ text from the compiler's headers, repeated to 100 MB, with a Polish comment
// line every 50 lines so that the UTF-8 file holds multi-byte letters.
std::string MakeAnsiText() {
    std::string source;
    for (const auto& e : fs::recursive_directory_iterator("/usr/include/c++")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        source.append(std::istreambuf_iterator<char>(in), {});
        // The size is checked after a whole file is appended, so source may end somewhat above
        // 8,000,000 bytes. The rest of the 100 MB comes from repeating it.
        if (source.size() > 8'000'000) break;
    }
    const std::string polish = "// Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1 \x8C\x8F\xA3\n";
    std::string text;
    // The last line, and perhaps a Polish one, is appended after the size test has passed. The
    // spare 4096 bytes take that overshoot without a reallocation unless the line is longer.
    text.reserve(kTarget + 4096);
    size_t lines = 0;
    while (text.size() < kTarget) {
        for (size_t i = 0; i < source.size() && text.size() < kTarget;) {
            const size_t nl = source.find('\n', i);
            // Without a final newline the rest of source is taken as the last line, and whatever
            // is appended next continues it.
            const size_t end = nl == std::string::npos ? source.size() : nl + 1;
            text.append(source, i, end - i);
            // The counter is not reset when source starts over, so the spacing of 50 holds across
            // repetitions.
            if (++lines % 50 == 0) text += polish;
            i = end;
        }
    }
    return text;
}

struct Files {
    std::string ansi, utf8;
    Files() {
        const fs::path dir = fs::temp_directory_path() / "kalvet-bench";
        fs::create_directories(dir);
        ansi = (dir / "ansi_100mb.txt").string();
        utf8 = (dir / "utf8_100mb.txt").string();
        // Both files are rewritten when either is absent, so they come from the same text. After a
        // change to MakeAnsiText, delete one of them, or the old contents stay in use.
        if (!fs::exists(ansi) || !fs::exists(utf8)) {
            const std::string text = MakeAnsiText();
            // Each temporary stream is closed at the end of its statement, so the data is written
            // out before a benchmark opens the file.
            std::ofstream(ansi, std::ios::binary) << text;
            std::ofstream(utf8, std::ios::binary) << "\xEF\xBB\xBF" << kalvet::AnsiToUtf8(text);
        }
    }
};

const Files& TheFiles() {
    // Built on the first call and kept until exit, which keeps the path pointers given to the
    // benchmarks valid.
    static const Files files;
    return files;
}

// The floor: read() into fresh memory and count newlines with memchr.
void BM_Baseline_ReadAndCountLines(benchmark::State& state, const std::string* path) {
    for (auto _ : state) {
        const int fd = ::open(path->c_str(), O_RDONLY);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        ::lseek(fd, 0, SEEK_SET);
        char* buf = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        size_t have = 0;
        // A single read() may return less than asked for, so it repeats until the size is reached.
        // On end of file or an error it stops, and only the bytes received are scanned.
        while (have < static_cast<size_t>(size)) {
            const ssize_t got = ::read(fd, buf + have, static_cast<size_t>(size) - have);
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        ::close(fd);
        size_t lines = 0;
        // Each hit moves p one past the newline, and a null result ends the loop. For "a\nb\n" the
        // hits are at 1 and 3, then no bytes remain and lines is 2.
        for (const char* p = buf;
             (p = static_cast<const char*>(std::memchr(p, '\n', buf + have - p))); ++p)
            ++lines;
        benchmark::DoNotOptimize(lines);
        std::free(buf);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(*path)));
}

// Peak resident memory of a child that only loads the file, against the file size.
void ReportChildPeak(benchmark::State& state, const std::string& path, int32_t lines) {
    // The child leaves through _exit, which skips the exit handlers and the flushing of stdio
    // buffers it inherited from the parent. wait4 returns the usage of this one child, so children
    // of other benchmarks do not count.
    const pid_t pid = ::fork();
    if (pid == 0) {
        TSyntMemoStrings s;
        s.LoadFromFile(path);
        ::_exit(s.Count() > 0 ? 0 : 1);
    }
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    const double size = static_cast<double>(fs::file_size(path));
    // Linux gives ru_maxrss in units of 1024 bytes.
    const double peak = static_cast<double>(ru.ru_maxrss) * 1024.0;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file"] = peak / size;
    // Allows 1.2 bytes per file byte plus 4 per line. With 100,000,000 bytes and 3,000,000 lines
    // that is 132,000,000 / 100,000,000 = 1.32. The figure is only reported beside peak_per_file;
    // nothing here compares them.
    state.counters["budget_per_file"] = (1.2 * size + 4.0 * lines) / size;
}

void BM_LoadFromFile(benchmark::State& state, const std::string* path) {
    int32_t lines = 0;
    for (auto _ : state) {
        TSyntMemoStrings s;
        s.LoadFromFile(*path);
        lines = s.Count();
        benchmark::DoNotOptimize(s.TextBuffer());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(*path)));
    state.counters["lines"] = lines;
    // The stores of the loop are already destroyed here, so the child does not inherit a loaded
    // text.
    ReportChildPeak(state, *path, lines);
}

std::string MillionLines() {
    std::string text;
    // Each line is 42 characters plus CR and LF, so the text takes 44,000,000 bytes and fits the
    // reservation.
    text.reserve(45'000'000);
    for (int i = 0; i < 1'000'000; ++i) text += "    int value = compute(alpha, beta) + 42;\r\n";
    return text;
}

void BM_InsertAtMiddleOfMillionLines(benchmark::State& state) {
    TSyntMemoStrings s;
    s.SetText(MillionLines());
    // Computed once: edits start at this offset and leave the text before it alone, so it stays
    // valid. The reported time averages insertions and deletions.
    const int32_t middle = s.LineStart(500'000) + 10;
    bool insert = true;
    for (auto _ : state) {
        // Alternate insert and delete so the text stays the same size.
        if (insert)
            s.InsertAt(middle, "x\r\n");
        else
            s.DeleteAt(middle, 3);
        insert = !insert;
    }
}

void BM_OffsetToPosRandom(benchmark::State& state) {
    TSyntMemoStrings s;
    s.SetText(MillionLines());
    std::mt19937 rng(7);
    // The offsets are drawn before timing, from a fixed seed, so each run asks for the same ones.
    // The modulo keeps them below the text length. The count must remain a power of two, because
    // the mask 4095 wraps the index: 4096 becomes 0.
    std::vector<int32_t> offsets(4096);
    for (auto& o : offsets) o = static_cast<int32_t>(rng() % static_cast<uint32_t>(s.TextLength()));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.OffsetToPos(offsets[i++ & 4095]));
    }
}

void Register() {
    // The files are created here, outside any timing, even if a filter later leaves out the
    // loading benchmarks.
    const Files& f = TheFiles();
    benchmark::RegisterBenchmark("Baseline_ReadAndCountLines/ansi", BM_Baseline_ReadAndCountLines,
                                 &f.ansi)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark("LoadFromFile/ansi", BM_LoadFromFile, &f.ansi)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark("Baseline_ReadAndCountLines/utf8", BM_Baseline_ReadAndCountLines,
                                 &f.utf8)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark("LoadFromFile/utf8", BM_LoadFromFile, &f.utf8)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark("InsertAtMiddleOfMillionLines", BM_InsertAtMiddleOfMillionLines)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("OffsetToPosRandom/1M_lines", BM_OffsetToPosRandom);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
