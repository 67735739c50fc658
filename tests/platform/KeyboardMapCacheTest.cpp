// The keyboard mapping is read once and again only after the server announced a change.

#include "platform/x11/KeyboardMapCache.h"

#include <gtest/gtest.h>

#include <functional>

namespace tulvo::keyboard_map_cache_test {

TEST(KeyboardMapCache, ReadsOnceUntilAChangeIsAnnounced)
{
    int reads = 0;
    std::function<void()> duringRead;
    KeyboardMapCache<int> cache([&] {
        ++reads;
        if (duringRead) duringRead();
        return reads * 10;
    });
    EXPECT_EQ(reads, 0); // nothing is read before it is wanted

    // Every grab at launch asks; the server is asked once.
    for (int grab = 0; grab < 5; ++grab)
        EXPECT_EQ(cache.get(), 10);
    EXPECT_EQ(reads, 1);

    // A layout switch: read again, once.
    cache.invalidate();
    EXPECT_EQ(cache.get(), 20);
    EXPECT_EQ(cache.get(), 20);
    EXPECT_EQ(reads, 2);

    // Several notices before the next use cost one read.
    cache.invalidate();
    cache.invalidate();
    EXPECT_EQ(cache.get(), 30);
    EXPECT_EQ(reads, 3);

    // A notice that arrives while the mapping is being read may describe a change the read missed:
    // the next use reads again.
    duringRead = [&] { cache.invalidate(); };
    cache.invalidate();
    EXPECT_EQ(cache.get(), 40);
    duringRead = nullptr;
    EXPECT_EQ(cache.get(), 50);
    EXPECT_EQ(cache.get(), 50);
    EXPECT_EQ(reads, 5);
}

} // namespace tulvo::keyboard_map_cache_test
