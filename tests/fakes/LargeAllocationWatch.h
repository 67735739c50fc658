#pragma once

// The peak of the large heap blocks a piece of code holds at once, counted by the sanitizer's
// allocator (its hooks see every malloc and free, which a resident set sampled from outside misses
// and which its quarantine would blur). Blocks from kLargeBytes on count: pixels and encoded
// pictures, not the small change around them. Without the sanitizer's allocator (a build without
// it) available() is false.

#include <algorithm>
#include <atomic>
#include <cstddef>

extern "C" {
// The sanitizer's allocator interface (sanitizer/allocator_interface.h, which not every compiler
// ships); weak, so a build without the sanitizer links too.
// NOLINTNEXTLINE(readability-identifier-naming): the sanitizer's own names.
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*)) __attribute__((weak));
// NOLINTNEXTLINE(readability-identifier-naming)
std::size_t __sanitizer_get_allocated_size(const volatile void* block) __attribute__((weak));
}

namespace tulvo::test_memory {

class LargeAllocationWatch {
public:
    static constexpr std::size_t kLargeBytes = 1024 * 1024;

    static bool available()
    {
        return __sanitizer_install_malloc_and_free_hooks != nullptr &&
               __sanitizer_get_allocated_size != nullptr;
    }

    // Starts counting from zero: what is held now is not counted, nor its freeing.
    LargeAllocationWatch()
    {
        s_live = 0;
        s_peak = 0;
        s_counting = true;
        if (available()) __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
    }
    ~LargeAllocationWatch() { s_counting = false; }
    LargeAllocationWatch(const LargeAllocationWatch&) = delete;
    LargeAllocationWatch& operator=(const LargeAllocationWatch&) = delete;

    // The most bytes of large blocks made since the start and held at one moment.
    long long peak() const { return s_peak.load(); }

private:
    static void onMalloc(const volatile void*, std::size_t size)
    {
        if (!s_counting || size < kLargeBytes) return;
        const long long now = s_live.fetch_add((long long)size) + (long long)size;
        long long seen = s_peak.load();
        while (now > seen && !s_peak.compare_exchange_weak(seen, now)) {
        }
    }
    static void onFree(const volatile void* block)
    {
        if (!s_counting || !block) return;
        const std::size_t size = __sanitizer_get_allocated_size(block);
        if (size >= kLargeBytes) s_live.fetch_sub((long long)size);
    }

    static inline std::atomic<bool> s_counting = false;
    static inline std::atomic<long long> s_live = 0;
    static inline std::atomic<long long> s_peak = 0;
};

} // namespace tulvo::test_memory
