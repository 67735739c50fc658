#include "gifexport/GIFExporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tulvo::testing {

TEST(GIFExporterRulesTest, ThinningKeepsFramesAStepApart)
{
    std::vector<double> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.push_back(i / 30.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> times;
        int64_t fps;
        std::vector<std::size_t> kept;
    } cases[] = {
        {"none", {}, 10, {}},
        {"every third of 30 fps at 10", thirty, 10, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}},
        {"a millisecond of slack", {0, 0.0995, 0.2}, 10, {0, 1, 2}},
        {"faster than the movie keeps all", {0, 0.1, 0.2, 0.3}, 60, {0, 1, 2, 3}},
        {"fps 0 keeps the first", {0.5, 1, 2}, 0, {0}},
        {"not a number is passed over", {0, nan, 0.2}, 10, {0, 2}},
        {"starts wherever the movie does", {5.0, 5.05, 5.1}, 10, {0, 2}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(GIFExporter::keptIndices(row.times, row.fps), row.kept) << row.name;
}

TEST(GIFExporterRulesTest, DelaysAreGapsClampedWithTheFallbackLast)
{
    const auto delays = GIFExporter::frameDelays({0, 0.005, 30.005}, 0.1);
    ASSERT_EQ(delays.size(), 3u);
    EXPECT_DOUBLE_EQ(delays[0], 0.02);
    EXPECT_DOUBLE_EQ(delays[1], 10);
    EXPECT_DOUBLE_EQ(delays[2], 0.1);
    EXPECT_TRUE(GIFExporter::frameDelays({}, 0.1).empty());
    // fps 0: the fallback 1 ÷ 0 is clamped to ten seconds.
    EXPECT_EQ(GIFExporter::frameDelays({2}, 1.0 / 0.0), std::vector<double>{10});
}

TEST(GIFExporterRulesTest, PaletteFramesAreSpreadOverTheKeptOnes)
{
    using Positions = std::vector<std::size_t>;
    EXPECT_EQ(GIFExporter::paletteSamplePositions(10), (Positions{0, 2, 4, 6, 9}));
    EXPECT_EQ(GIFExporter::paletteSamplePositions(3), (Positions{0, 1, 2}));
    EXPECT_EQ(GIFExporter::paletteSamplePositions(1), (Positions{0}));
    EXPECT_EQ(GIFExporter::paletteSamplePositions(0), Positions{});
}

TEST(GIFExporterRulesTest, FramesAreOnlyScaledDown)
{
    using Size = GIFExporter::Size;
    EXPECT_EQ(GIFExporter::scaledSize(3000, 1687, 1000), (Size{1000, 562}));
    EXPECT_EQ(GIFExporter::scaledSize(800, 600, 1000), (Size{800, 600}));
    EXPECT_EQ(GIFExporter::scaledSize(2000, 1, 1000), (Size{1000, 1}));
    EXPECT_EQ(GIFExporter::scaledSize(1000, 3, 200), (Size{200, 1})); // 0.6 rounds to 1
    EXPECT_EQ(GIFExporter::scaledSize(0, 10, 1000), Size{});
    EXPECT_GE(GIFExporter::inFlightLimit(), 2);
}

TEST(GIFExporterRulesTest, ErrorsHaveFixedTexts)
{
    using GIFExporter::ExportError;
    EXPECT_EQ(GIFExporter::description(ExportError::unreadableMovie),
              QStringLiteral("Could not read the recorded movie"));
    EXPECT_EQ(GIFExporter::description(ExportError::encodeFailed), QStringLiteral("GIF encoding failed"));
    EXPECT_EQ((GIFExporter::Failure{std::nullopt, QStringLiteral("Invalid data")}).description(),
              QStringLiteral("Invalid data"));
}

} // namespace tulvo::testing
