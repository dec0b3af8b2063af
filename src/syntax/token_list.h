// TBlockRangeList: the tokens of an analysis in blocks of fixed size, so that millions of
// tokens grow without copying and a cut-back hands its tail to another list in time
// proportional to the number of blocks, not of tokens. The blocks come from a TBlockArena.
#pragma once

#include "syntax/range_lists.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace kalvet {

// Memory for the blocks of one analysis: carved in order from large regions backed by huge
// pages where the system has them (a list of millions of tokens then fills a few dozen pages
// instead of taking a page fault every 4 KB), and handed out again once given back. Blocks
// are raw memory of the size asked; one thread uses an arena at a time.
class TBlockArena {
public:
    TBlockArena() = default;
    ~TBlockArena() { ReleaseRegions(); }
    TBlockArena(const TBlockArena&) = delete;
    TBlockArena& operator=(const TBlockArena&) = delete;

    [[nodiscard]] void* Allocate(size_t bytes);
    // Takes back a block of Allocate(bytes). When no block is out any more, the regions go
    // back to the system.
    void Free(void* block, size_t bytes) noexcept;

private:
    struct TRegion {
        char* Base;
        size_t Size;
    };
    struct TFreeList {
        size_t Bytes;
        void* First; // each free block holds the address of the next
    };
    void ReleaseRegions() noexcept;

    std::vector<TRegion> FRegions;
    std::vector<TFreeList> FFree; // one per block size met; lists have few block sizes
    size_t FUsed = 0;             // bytes carved from the newest region
    size_t FOut = 0;              // blocks handed out and not given back
};

template <class T>
class TBlockRangeList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    static constexpr int32_t kShift = 12;
    static constexpr int32_t kBlockSize = 1 << kShift;

    // Lists that hand blocks to each other (ClearFromPos) share one arena.
    explicit TBlockRangeList(TBlockArena& arena) : FArena(&arena) {}
    ~TBlockRangeList() { Clear(); }
    TBlockRangeList(const TBlockRangeList&) = delete;
    TBlockRangeList& operator=(const TBlockRangeList&) = delete;

    [[nodiscard]] int32_t Count() const { return FCount; }
    [[nodiscard]] const T& Items(int32_t index) const { return At(CheckIndex(index)); }
    [[nodiscard]] T& Items(int32_t index) { return At(CheckIndex(index)); }
    // Items without the index check, for callers that know 0 <= index < Count().
    [[nodiscard]] const T& ItemAt(int32_t index) const { return At(index); }

    // Appends a range that starts at or after the end of the last one.
    void Append(const T& item) {
        if (item.StartPos > item.EndPos || (FCount > 0 && item.StartPos < At(FCount - 1).EndPos))
            throw std::invalid_argument("TBlockRangeList::Append: range does not follow the last");
        const int32_t p = FFirst + FCount;
        if ((p >> kShift) == static_cast<int32_t>(FBlocks.size())) AddBlock();
        new (&FBlocks[size_t(p >> kShift)][p & (kBlockSize - 1)]) T(item);
        ++FCount;
    }

    void Clear() {
        FreeBlocksFrom(0);
        FFirst = FCount = 0;
        FRemembered = -1;
    }

    [[nodiscard]] int32_t IndexNear(int32_t offset) const {
        return RangeIndexNear(FCount, Getter(), offset, FRemembered);
    }
    [[nodiscard]] int32_t IndexAt(int32_t offset) const {
        return RangeIndexAt(FCount, Getter(), offset, FRemembered);
    }
    [[nodiscard]] int32_t IndexAtOrAfter(int32_t offset) const {
        return RangeIndexAtOrAfter(FCount, Getter(), offset, FRemembered);
    }

    // Removes the ranges that end after offset; keepList (when given and when something is
    // removed) receives them in order. Returns the smaller of offset and the start of the
    // first removed range.
    int32_t ClearFromPos(int32_t offset, TBlockRangeList* keepList = nullptr) {
        const int32_t i = IndexAtOrAfter(offset);
        if (i == -1) return offset;
        const int32_t result = std::min(offset, At(i).StartPos);
        const int32_t p = FFirst + i;
        const size_t block = size_t(p >> kShift);
        if (keepList) {
            if (keepList->FArena != FArena)
                throw std::logic_error("TBlockRangeList::ClearFromPos: lists of other arenas");
            keepList->Clear();
            keepList->FFirst = p & (kBlockSize - 1);
            keepList->FCount = FCount - i;
            // The block where the cut falls is shared: the tail gets a copy of its part.
            keepList->AddBlock();
            const int32_t end = std::min(FFirst + FCount - int32_t(block << kShift), kBlockSize);
            std::memcpy(keepList->FBlocks[0] + keepList->FFirst, FBlocks[block] + keepList->FFirst,
                        size_t(end - keepList->FFirst) * sizeof(T));
            for (size_t b = block + 1; b < FBlocks.size(); ++b) {
                keepList->FBlocks.push_back(FBlocks[b]);
                FBlocks[b] = nullptr;
            }
        }
        FCount = i;
        FreeBlocksFrom((p & (kBlockSize - 1)) == 0 ? block : block + 1);
        if (FCount == 0) Clear();
        FRemembered = -1;
        return result;
    }

private:
    [[nodiscard]] const T& At(int32_t i) const {
        const int32_t p = FFirst + i;
        return FBlocks[size_t(p >> kShift)][size_t(p & (kBlockSize - 1))];
    }
    [[nodiscard]] T& At(int32_t i) {
        const int32_t p = FFirst + i;
        return FBlocks[size_t(p >> kShift)][size_t(p & (kBlockSize - 1))];
    }
    [[nodiscard]] auto Getter() const {
        return [this](int32_t i) -> const T& { return At(i); };
    }
    [[nodiscard]] int32_t CheckIndex(int32_t index) const {
        // One unsigned comparison: a negative index wraps to beyond any count.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(FCount))
            throw std::out_of_range("TBlockRangeList index");
        return index;
    }
    void AddBlock() {
        if (FBlocks.size() == FBlocks.capacity()) FBlocks.reserve(FBlocks.size() * 2 + 1);
        FBlocks.push_back(static_cast<T*>(FArena->Allocate(sizeof(T) * kBlockSize)));
    }
    // Gives back the blocks from index first on (a null one was handed to another list).
    void FreeBlocksFrom(size_t first) noexcept {
        for (size_t b = first; b < FBlocks.size(); ++b)
            if (FBlocks[b]) FArena->Free(FBlocks[b], sizeof(T) * kBlockSize);
        FBlocks.resize(std::min(first, FBlocks.size()));
    }

    TBlockArena* FArena;
    std::vector<T*> FBlocks; // all full but the first and last
    int32_t FFirst = 0;      // index of item 0 inside the first block
    int32_t FCount = 0;
    mutable int32_t FRemembered = -1;
};

} // namespace kalvet

namespace kalvet {

// A sequence in blocks of fixed size: appends never move what is stored, and dropping a
// tail costs time for the blocks freed, not for the items.
template <class T>
class TBlockVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    static constexpr int32_t kShift = 12;
    static constexpr int32_t kBlockSize = 1 << kShift;

    explicit TBlockVector(TBlockArena& arena) : FArena(&arena) {}
    ~TBlockVector() { clear(); }
    TBlockVector(const TBlockVector&) = delete;
    TBlockVector& operator=(const TBlockVector&) = delete;

    [[nodiscard]] int32_t size() const { return FCount; }
    [[nodiscard]] const T& operator[](int32_t i) const {
        return FBlocks[size_t(i >> kShift)][size_t(i & (kBlockSize - 1))];
    }
    [[nodiscard]] T& operator[](int32_t i) {
        return FBlocks[size_t(i >> kShift)][size_t(i & (kBlockSize - 1))];
    }
    void push_back(const T& item) {
        if ((FCount >> kShift) == static_cast<int32_t>(FBlocks.size())) {
            if (FBlocks.size() == FBlocks.capacity()) FBlocks.reserve(FBlocks.size() * 2 + 1);
            FBlocks.push_back(static_cast<T*>(FArena->Allocate(sizeof(T) * kBlockSize)));
        }
        new (&(*this)[FCount]) T(item);
        ++FCount;
    }
    // Keeps the first count items.
    void truncate(int32_t count) {
        if (count >= FCount) return;
        FCount = std::max(count, 0);
        const auto keep = size_t((FCount + kBlockSize - 1) >> kShift);
        for (size_t b = keep; b < FBlocks.size(); ++b)
            FArena->Free(FBlocks[b], sizeof(T) * kBlockSize);
        FBlocks.resize(keep);
    }
    void clear() { truncate(0); }

private:
    TBlockArena* FArena;
    std::vector<T*> FBlocks;
    int32_t FCount = 0;
};

} // namespace kalvet
