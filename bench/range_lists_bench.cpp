// Range list speed: appending 1,000,000 token ranges in text order, lookups by offset in
// increasing order (remembered index) against random order (bisection), and the ranges that
// contain an offset in a collection of nested ranges.
#include "syntax/range_lists.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using kalvet::TRange;
using kalvet::TRangeCollection;
using kalvet::TRangeList;

// A token as the scanner records it.
struct TToken {
    int32_t StartPos;
    int32_t EndPos;
    int32_t TokenType;
};

constexpr int32_t kTokens = 1'000'000;

// Tokens of 1 to 8 characters, touching or separated by up to 2 characters of white space.
std::vector<TToken> MakeTokens() {
    std::mt19937 rng(1);
    std::vector<TToken> tokens;
    tokens.reserve(kTokens);
    int32_t pos = 0;
    for (int32_t i = 0; i < kTokens; ++i) {
        pos += int32_t(rng() % 3);
        const int32_t length = 1 + int32_t(rng() % 8);
        tokens.push_back({pos, pos + length, int32_t(rng() % 16)});
        pos += length;
    }
    return tokens;
}

const std::vector<TToken>& Tokens() {
    static const std::vector<TToken> tokens = MakeTokens();
    return tokens;
}

TRangeList<TToken> MakeList() {
    TRangeList<TToken> list;
    for (const TToken& t : Tokens()) list.Append(t);
    return list;
}

void BM_AddTokensInOrder(benchmark::State& state) {
    for (auto _ : state) {
        TRangeList<TToken> list;
        for (const TToken& t : Tokens()) list.Add(t);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kTokens);
}
BENCHMARK(BM_AddTokensInOrder)->Unit(benchmark::kMillisecond);

void BM_AppendTokens(benchmark::State& state) {
    for (auto _ : state) {
        TRangeList<TToken> list;
        for (const TToken& t : Tokens()) list.Append(t);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kTokens);
}
BENCHMARK(BM_AppendTokens)->Unit(benchmark::kMillisecond);

// Every character offset of the text in order, as painting and re-scanning ask.
void BM_IndexAtIncreasing(benchmark::State& state) {
    const TRangeList<TToken> list = MakeList();
    const int32_t end = Tokens().back().EndPos;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t offset = 0; offset < end; ++offset) sum += list.IndexAt(offset);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * end);
}
BENCHMARK(BM_IndexAtIncreasing)->Unit(benchmark::kMillisecond);

void BM_IndexAtRandom(benchmark::State& state) {
    const TRangeList<TToken> list = MakeList();
    const int32_t end = Tokens().back().EndPos;
    std::mt19937 rng(2);
    std::vector<int32_t> offsets(static_cast<size_t>(end));
    for (int32_t& offset : offsets) offset = int32_t(rng() % uint32_t(end));
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t offset : offsets) sum += list.IndexAt(offset);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * end);
}
BENCHMARK(BM_IndexAtRandom)->Unit(benchmark::kMillisecond);

// Blocks nested like source code: every 400 characters a block that holds 5 blocks of 76
// characters, each holding 5 blocks of 12, all inside one range over the whole text of
// 4,000,000 characters: 4 layers, 310,001 ranges.
TRangeCollection<TRange> MakeNested(int32_t& end) {
    TRangeCollection<TRange> ranges;
    end = 4'000'000;
    ranges.Add(TRange(0, end));
    for (int32_t a = 0; a < end; a += 400) {
        ranges.Add(TRange(a + 2, a + 398));
        for (int32_t b = a + 4; b < a + 4 + 5 * 78; b += 78) {
            ranges.Add(TRange(b, b + 76));
            for (int32_t c = b + 2; c < b + 2 + 5 * 14; c += 14) ranges.Add(TRange(c, c + 12));
        }
    }
    return ranges;
}

void BM_RangesAtNested(benchmark::State& state) {
    int32_t end = 0;
    const TRangeCollection<TRange> ranges = MakeNested(end);
    const bool increasing = state.range(0) != 0;
    std::mt19937 rng(3);
    std::vector<int32_t> offsets(1'000'000);
    for (size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = increasing ? int32_t(i) * 4 : int32_t(rng() % uint32_t(end));
    std::vector<TRange> found;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t offset : offsets) {
            found.clear();
            sum += ranges.RangesAt(offset, found) + int64_t(found.size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(offsets.size()));
    state.SetLabel(increasing ? "increasing offsets" : "random offsets");
}
BENCHMARK(BM_RangesAtNested)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
