// Large regions of zero-filled memory for bulk storage (the blocks of an analysis), asked of
// the system directly and backed by huge pages where it offers them, so that filling a region
// takes a few page faults instead of one per small page.
#pragma once

#include <cstddef>

namespace kalvet {

// The size regions are best made in multiples of, and aligned to.
inline constexpr size_t kLargePageSize = size_t(2) << 20;

// A region of at least bytes (rounded up to kLargePageSize), aligned to kLargePageSize.
// Throws std::bad_alloc when the system has no room.
[[nodiscard]] void* AllocLargeRegion(size_t bytes);
// Gives back a region; bytes as asked of AllocLargeRegion.
void FreeLargeRegion(void* region, size_t bytes) noexcept;

} // namespace kalvet

namespace kalvet {

// An allocator for containers that grow large (the range lists of an analysis): storage of
// kLargePageSize / 2 or more comes from large regions, smaller storage from operator new.
template <class T>
struct TLargeAllocator {
    using value_type = T;
    TLargeAllocator() = default;
    template <class U>
    TLargeAllocator(const TLargeAllocator<U>&) noexcept {}
    [[nodiscard]] T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kLargePageSize / 2) return static_cast<T*>(AllocLargeRegion(bytes));
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kLargePageSize / 2)
            FreeLargeRegion(p, bytes);
        else
            ::operator delete(p);
    }
    template <class U>
    friend bool operator==(const TLargeAllocator&, const TLargeAllocator<U>&) noexcept {
        return true;
    }
};

} // namespace kalvet
