#pragma once
// Memory for the outline's large arrays. Blocks of a megabyte and more are mapped on their own,
// aligned to 2 MiB and offered to the kernel for huge pages: a tree of 65,535 articles then
// takes a few dozen page faults to fill instead of thousands. Smaller blocks come from the heap.

#include <cstddef>
#include <new>

namespace mirview {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{1} << 20;

// Throws std::bad_alloc when the memory cannot be had. The same size must be given to free it.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* block, std::size_t bytes) noexcept;

// For std::vector and the like.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocateLarge(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { freeLarge(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace mirview
