#pragma once

// Sums over contiguous float rows for the matching code. Without -ffast-math the compiler may not
// reorder a float sum, so a plain accumulating loop runs one element at a time; these keep eight
// independent partial sums (which it vectorises) and add them in a fixed order, so a result never
// depends on the machine or the optimisation level. Single precision, as within one row; callers
// add rows in double.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tulvo::ScrollRowMath {

inline constexpr int kLanes = 8;

// Column blocks of a sample `width` wide split into `requested` (> 0): block k covers columns
// k x width ..< (k + 1) x width; the count can exceed the request when the division leaves more than
// a block over, and the last columns that fill no whole block belong to none.
struct Blocks {
    std::int64_t width = 0;
    std::int64_t count = 0;
};
inline Blocks columnBlocks(std::int64_t sampleWidth, std::int64_t requested)
{
    const std::int64_t blockWidth = std::max<std::int64_t>(1, sampleWidth / requested);
    return {blockWidth, sampleWidth / blockWidth};
}

inline float combine(const float (&lanes)[kLanes], float tail)
{
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7])) +
           tail;
}

// Sum of a[i].
inline float sum(const float* a, std::int64_t n)
{
    float lanes[kLanes] = {};
    std::int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k)
            lanes[k] += a[i + k];
    float tail = 0;
    for (; i < n; ++i)
        tail += a[i];
    return combine(lanes, tail);
}

// Sum of |a[i] - b[i]|.
inline float sumAbsDiff(const float* a, const float* b, std::int64_t n)
{
    float lanes[kLanes] = {};
    std::int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k)
            lanes[k] += std::fabs(a[i + k] - b[i + k]);
    float tail = 0;
    for (; i < n; ++i)
        tail += std::fabs(a[i] - b[i]);
    return combine(lanes, tail);
}

// Sum of a[i] and sum of a[i]^2.
struct Moments {
    float sum = 0;
    float squares = 0;
};
inline Moments moments(const float* a, std::int64_t n)
{
    float sums[kLanes] = {};
    float squares[kLanes] = {};
    std::int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k) {
            sums[k] += a[i + k];
            squares[k] += a[i + k] * a[i + k];
        }
    float sumTail = 0;
    float squareTail = 0;
    for (; i < n; ++i) {
        sumTail += a[i];
        squareTail += a[i] * a[i];
    }
    return {combine(sums, sumTail), combine(squares, squareTail)};
}

// Sum of a[i] * b[i].
inline float dot(const float* a, const float* b, std::int64_t n)
{
    float lanes[kLanes] = {};
    std::int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k)
            lanes[k] += a[i + k] * b[i + k];
    float tail = 0;
    for (; i < n; ++i)
        tail += a[i] * b[i];
    return combine(lanes, tail);
}

} // namespace tulvo::ScrollRowMath
