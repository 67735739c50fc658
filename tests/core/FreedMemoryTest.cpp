#include "core/FreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <thread>

using namespace tulvo;

namespace {

constexpr std::size_t kPicture = 4 * 1024 * 1024; // a 1024 x 768 picture's pixels, and some

// Whether the address sanitizer's run-time is in the program: its allocator then stands in for
// glibc's. Asked at run time, as the test files themselves are built without the sanitizer.
bool sanitizerAllocates()
{
    return ::dlsym(RTLD_DEFAULT, "__asan_init") != nullptr;
}

// Free bytes glibc holds in all its heaps.
std::size_t heldFree()
{
    return ::mallinfo2().fordblks;
}

} // namespace

// Pictures decoded on a pool thread one after another: once the first buffer is freed, glibc left to
// itself serves the next from the thread's own heap and keeps it there, free, after it is freed.
TEST(FreedMemoryTest, PictureSizedBlocksFreedOnAPoolThreadGoBackToTheSystem)
{
    if (sanitizerAllocates()) GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
    ASSERT_TRUE(returnFreedMemoryPromptly());
    const std::size_t before = heldFree();
    std::size_t after = 0;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) {
            void* block = std::malloc(kPicture);
            ASSERT_NE(block, nullptr);
            std::memset(block, 1, kPicture);
            std::free(block);
        }
        after = heldFree();
    }).join();
    EXPECT_LT(after, before + kPicture / 4)
        << "free bytes kept in the heaps grew from " << before << " to " << after;
}
