#include "panel/BoundedCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::bounded_cache_testing {

QString key(int n)
{
    return QStringLiteral("k%1").arg(n);
}

std::vector<int> keysHeld(const BoundedCache<int>& cache, int upTo)
{
    std::vector<int> held;
    for (int n = 0; n < upTo; ++n)
        if (cache.contains(key(n))) held.push_back(n);
    return held;
}

// Inserting past a limit drops the least recently used entries until both limits hold again.
TEST(BoundedCacheTest, EvictsLeastRecentlyUsedByCountAndCost)
{
    struct Case {
        const char* name;
        std::int64_t countLimit;
        std::int64_t costLimit;
        std::vector<std::int64_t> costs; // entries k0, k1, ... inserted in order
        int touched;                     // read after the insertions of the entries before it, -1: none
        std::vector<int> held;
    };
    const Case cases[] = {
        {"count only", 3, 0, {1, 1, 1, 1, 1}, -1, {2, 3, 4}},
        {"cost only", 0, 10, {4, 4, 4}, -1, {1, 2}},
        {"cost exactly at the limit", 0, 12, {4, 4, 4}, -1, {0, 1, 2}},
        {"one big entry pushes out several", 0, 10, {3, 3, 3, 9}, -1, {3}},
        {"both: count binds", 2, 100, {1, 1, 1}, -1, {1, 2}},
        {"both: cost binds", 5, 5, {2, 2, 2}, -1, {1, 2}},
        {"a read keeps an entry", 3, 0, {1, 1, 1, 1}, 0, {0, 2, 3}},
        {"an entry above the cost limit is not kept", 0, 10, {2, 11}, -1, {0}},
        {"no limits", 0, 0, {100, 100, 100}, -1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedCache<int> cache(c.countLimit, c.costLimit);
        for (std::size_t i = 0; i < c.costs.size(); ++i) {
            if (c.touched >= 0 && std::size_t(c.touched) + 3 == i) {
                EXPECT_TRUE(cache.object(key(c.touched)));
            }
            cache.insert(key(int(i)), int(i), c.costs[i]);
        }
        EXPECT_EQ(keysHeld(cache, int(c.costs.size())), c.held);
        std::int64_t cost = 0;
        for (int n : c.held)
            cost += c.costs[std::size_t(n)];
        EXPECT_EQ(cache.totalCost(), cost);
        EXPECT_EQ(cache.count(), std::int64_t(c.held.size()));
    }
}

TEST(BoundedCacheTest, ReplacingAKeyReplacesItsCostAndClearEmptiesEverything)
{
    BoundedCache<int> cache(0, 10);
    cache.insert(key(0), 1, 6);
    cache.insert(key(0), 2, 3);
    EXPECT_EQ(cache.object(key(0)), 2);
    EXPECT_EQ(cache.totalCost(), 3);
    cache.insert(key(1), 3, 7);
    EXPECT_TRUE(cache.contains(key(0))); // 3 + 7 fits
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalCost(), 0);
    EXPECT_FALSE(cache.object(key(1)));
}

} // namespace tulvo::bounded_cache_testing
