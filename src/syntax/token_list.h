// TBlockRangeList: the tokens of an analysis in blocks of fixed size, so that millions of
// tokens grow without copying and a cut-back hands its tail to another list in time
// proportional to the number of blocks, not of tokens.
#pragma once

#include "syntax/range_lists.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kalvet {

template <class T>
class TBlockRangeList {
public:
    static constexpr int32_t kShift = 12;
    static constexpr int32_t kBlockSize = 1 << kShift;

    TBlockRangeList() = default;
    TBlockRangeList(const TBlockRangeList&) = delete;
    TBlockRangeList& operator=(const TBlockRangeList&) = delete;

    [[nodiscard]] int32_t Count() const { return FCount; }
    [[nodiscard]] const T& Items(int32_t index) const { return At(CheckIndex(index)); }
    [[nodiscard]] T& Items(int32_t index) { return At(CheckIndex(index)); }

    // Appends a range that starts at or after the end of the last one.
    void Append(const T& item) {
        if (item.StartPos > item.EndPos || (FCount > 0 && item.StartPos < At(FCount - 1).EndPos))
            throw std::invalid_argument("TBlockRangeList::Append: range does not follow the last");
        const int32_t p = FFirst + FCount;
        if ((p >> kShift) == static_cast<int32_t>(FBlocks.size()))
            FBlocks.push_back(std::make_unique<T[]>(size_t(kBlockSize)));
        FBlocks[size_t(p >> kShift)][size_t(p & (kBlockSize - 1))] = item;
        ++FCount;
    }

    void Clear() {
        FBlocks.clear();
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
            keepList->Clear();
            keepList->FFirst = p & (kBlockSize - 1);
            keepList->FCount = FCount - i;
            // The block where the cut falls is shared: the tail gets a copy of it.
            auto copy = std::make_unique<T[]>(size_t(kBlockSize));
            std::copy(&FBlocks[block][0], &FBlocks[block][0] + kBlockSize, &copy[0]);
            keepList->FBlocks.push_back(std::move(copy));
            for (size_t b = block + 1; b < FBlocks.size(); ++b)
                keepList->FBlocks.push_back(std::move(FBlocks[b]));
        }
        FCount = i;
        FBlocks.resize((p & (kBlockSize - 1)) == 0 ? block : block + 1);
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
        if (index < 0 || index >= FCount) throw std::out_of_range("TBlockRangeList index");
        return index;
    }

    std::vector<std::unique_ptr<T[]>> FBlocks; // all full but the first and last
    int32_t FFirst = 0;                        // index of item 0 inside the first block
    int32_t FCount = 0;
    mutable int32_t FRemembered = -1;
};

} // namespace kalvet

namespace kalvet {

// A sequence in blocks of fixed size: appends never move what is stored, and dropping a
// tail costs time for the blocks freed, not for the items.
template <class T>
class TBlockVector {
public:
    static constexpr int32_t kShift = 12;
    static constexpr int32_t kBlockSize = 1 << kShift;

    TBlockVector() = default;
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
        if ((FCount >> kShift) == static_cast<int32_t>(FBlocks.size()))
            FBlocks.push_back(std::make_unique<T[]>(size_t(kBlockSize)));
        (*this)[FCount++] = item;
    }
    // Keeps the first count items.
    void truncate(int32_t count) {
        if (count >= FCount) return;
        FCount = std::max(count, 0);
        FBlocks.resize(size_t((FCount + kBlockSize - 1) >> kShift));
    }
    void clear() { truncate(0); }

private:
    std::vector<std::unique_ptr<T[]>> FBlocks;
    int32_t FCount = 0;
};

} // namespace kalvet
