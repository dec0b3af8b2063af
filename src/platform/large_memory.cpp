#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace kalvet {

namespace {
size_t RoundUp(size_t bytes) {
    return (bytes + kLargePageSize - 1) & ~(kLargePageSize - 1);
}
} // namespace

void* AllocLargeRegion(size_t bytes) {
    const size_t size = RoundUp(bytes);
    // Mapped with one large page to spare, then trimmed to an aligned region: huge pages
    // back only aligned stretches.
    const size_t mapped = size + kLargePageSize;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + kLargePageSize - 1) & ~uintptr_t(kLargePageSize - 1);
    if (aligned > start) munmap(p, aligned - start);
    const uintptr_t end = aligned + size;
    if (start + mapped > end) munmap(reinterpret_cast<void*>(end), start + mapped - end);
    auto* region = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(region, size, MADV_HUGEPAGE); // a hint: without it the region works all the same
#endif
    return region;
}

void FreeLargeRegion(void* region, size_t bytes) noexcept {
    if (region) munmap(region, RoundUp(bytes));
}

} // namespace kalvet
