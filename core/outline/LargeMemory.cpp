#include "core/outline/LargeMemory.h"

#include <sys/mman.h>
#include <cstdint>

namespace mirview {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mappedSize(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* allocateLarge(std::size_t bytes) {
    static_assert(kLargeBlockBytes >= alignof(std::max_align_t));
    if (bytes < kLargeBlockBytes) return ::operator new(bytes);
    const std::size_t size = mappedSize(bytes);
    if (size < bytes) throw std::bad_alloc();
    // Map a huge page more than needed, then give back what lies outside the aligned part.
    const std::size_t spare = kHugePage;
    void* const mapped = ::mmap(nullptr, size + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::uintptr_t tail = aligned + size;
    const std::uintptr_t mappedEnd = start + size + spare;
    if (mappedEnd > tail) ::munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
    void* const block = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the block works the same, page by page.
    ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void freeLarge(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kLargeBlockBytes) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, mappedSize(bytes));
}

}  // namespace mirview
