#include "syntax/token_list.h"

#include "platform/large_memory.h"

#include <algorithm>

namespace kalvet {

namespace {
// Regions double from the first size up to the last, so that a small text takes little and a
// large one few regions.
constexpr size_t kFirstRegion = kLargePageSize;
constexpr size_t kLastRegion = size_t(64) << 20;
constexpr size_t kAlign = 64;
} // namespace

void* TBlockArena::Allocate(size_t bytes) {
    bytes = (std::max(bytes, sizeof(void*)) + kAlign - 1) & ~(kAlign - 1);
    // Each block size has its free list from its first block on, so that Free needs no room.
    auto list = std::find_if(FFree.begin(), FFree.end(),
                             [bytes](const TFreeList& l) { return l.Bytes == bytes; });
    if (list == FFree.end()) {
        FFree.push_back({bytes, nullptr});
        list = FFree.end() - 1;
    }
    if (list->First) {
        void* block = list->First;
        list->First = *static_cast<void**>(block);
        ++FOut;
        return block;
    }
    if (FRegions.empty() || FRegions.back().Size - FUsed < bytes) {
        const size_t last = FRegions.empty() ? 0 : FRegions.back().Size;
        const size_t size = std::max(std::clamp(last * 2, kFirstRegion, kLastRegion), bytes);
        FRegions.reserve(FRegions.size() + 1);
        FRegions.push_back({static_cast<char*>(AllocLargeRegion(size)), size});
        FUsed = 0;
    }
    void* block = FRegions.back().Base + FUsed;
    FUsed += bytes;
    ++FOut;
    return block;
}

void TBlockArena::Free(void* block, size_t bytes) noexcept {
    bytes = (std::max(bytes, sizeof(void*)) + kAlign - 1) & ~(kAlign - 1);
    if (--FOut == 0) {
        ReleaseRegions();
        return;
    }
    for (TFreeList& list : FFree) {
        if (list.Bytes != bytes) continue;
        *static_cast<void**>(block) = list.First;
        list.First = block;
        return;
    }
}

void TBlockArena::ReleaseRegions() noexcept {
    for (const TRegion& r : FRegions) FreeLargeRegion(r.Base, r.Size);
    FRegions.clear();
    FFree.clear();
    FUsed = 0;
    FOut = 0;
}

} // namespace kalvet
