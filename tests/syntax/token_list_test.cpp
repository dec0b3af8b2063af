// Token blocks from an arena: a cut-back hands whole blocks to the old-token list and copies
// the one where the cut falls; blocks given back are handed out again. Neither list may see
// the other's later writes.
#include "syntax/token_list.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kalvet {
namespace {

struct TTok {
    int32_t StartPos = 0;
    int32_t EndPos = 0;
    int32_t Tag = 0;
};

using TList = TBlockRangeList<TTok>;
constexpr int32_t kBlock = TList::kBlockSize;

void Fill(TList& list, int32_t from, int32_t to, int32_t tag) {
    for (int32_t i = from; i < to; ++i) list.Append({2 * i, 2 * i + 1, tag});
}

void Expect(const TList& list, int32_t first, int32_t count, int32_t tag) {
    ASSERT_EQ(list.Count(), count);
    for (int32_t i = 0; i < count; ++i) {
        const TTok& t = list.Items(i);
        ASSERT_EQ(t.StartPos, 2 * (first + i)) << i;
        ASSERT_EQ(t.Tag, tag) << i;
    }
}

TEST(BlockRangeList, CutTailsAndRefilledListsShareNoBlocks) {
    // Cuts inside a block, at a block's start, and of everything; each followed by refilling
    // the cut list past the blocks it gave away.
    for (const int32_t cut : {kBlock + 17, 2 * kBlock, 0, 5}) {
        SCOPED_TRACE(cut);
        TBlockArena arena;
        TList tokens(arena), old(arena);
        const int32_t n = 3 * kBlock + 100;
        Fill(tokens, 0, n, 1);
        EXPECT_EQ(tokens.ClearFromPos(2 * cut, &old), 2 * cut);
        Expect(tokens, 0, cut, 1);
        Expect(old, cut, n - cut, 1);
        // Refilling takes the blocks the cut gave back; the old tokens stay as they were.
        Fill(tokens, cut, n + kBlock, 2);
        Expect(old, cut, n - cut, 1);
        for (int32_t i = cut; i < n + kBlock; ++i) ASSERT_EQ(tokens.Items(i).Tag, 2) << i;
        // And the other way round: dropping the old tokens leaves the new ones.
        old.Clear();
        Fill(old, 0, kBlock + 1, 3);
        for (int32_t i = 0; i < cut; ++i) ASSERT_EQ(tokens.Items(i).Tag, 1) << i;
        for (int32_t i = cut; i < n + kBlock; ++i) ASSERT_EQ(tokens.Items(i).Tag, 2) << i;
        Expect(old, 0, kBlock + 1, 3);
    }
}

TEST(BlockRangeList, ListsOfOtherArenasDoNotTradeBlocks) {
    TBlockArena a, b;
    TList tokens(a), old(b);
    Fill(tokens, 0, 10, 1);
    EXPECT_THROW(tokens.ClearFromPos(4, &old), std::logic_error);
    Expect(tokens, 0, 10, 1);
}

} // namespace
} // namespace kalvet
