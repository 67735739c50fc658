#include "recordingtypes/PeakLevel.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace tulvo::testing {

TEST(PeakLevel, LooksAtEveryFourthSampleAndCapsAtOne)
{
    struct Case {
        std::vector<float> samples;
        std::optional<float> peak;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{0.25f}, 0.25f},
        {{-0.5f, 0.9f, 0.9f, 0.9f, 0.1f}, 0.5f}, // louder samples off the stride are not seen
        {{0.1f, 0, 0, 0, -0.75f}, 0.75f},
        {{1.7f}, 1.0f},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0.25f}, 0.25f}, // a NaN is no level
    };
    for (const Case& row : cases)
        EXPECT_EQ(peakLevel(std::span<const float>(row.samples)), row.peak);

    const std::vector<std::int16_t> half{-16384, 32767, 32767, 32767};
    EXPECT_EQ(peakLevel(std::span<const std::int16_t>(half)), 0.5f);
    const std::vector<std::int16_t> full{0, 0, 0, 0, -32768};
    EXPECT_EQ(peakLevel(std::span<const std::int16_t>(full)), 1.0f);
}

} // namespace tulvo::testing
