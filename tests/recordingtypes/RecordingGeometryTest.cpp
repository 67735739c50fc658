#include "recordingtypes/RecordingGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace tulvo::testing {

TEST(RecordingGeometryTest, EvenPixelsAreRoundedEvenAndNeverBelowTwo)
{
    const struct {
        double points;
        double scale;
        int pixels;
    } cases[] = {
        {0.4, 1, 2},           {0, 1, 2},
        {-50, 1, 2},           {2.4, 1, 2},
        {2.5, 1, 2}, // 3 is odd: 2
        {3.5, 1, 4},           {1001, 1, 1000},
        {1000.5, 1, 1000},                        // 1001 after rounding, then even
        {1000.4, 1, 1000},     {500.25, 2, 1000}, // 1000.5 rounds to 1001
        {100.2, 2, 200},       {std::numeric_limits<double>::quiet_NaN(), 1, 2},
        {1e12, 1, 2147483646},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RecordingGeometry::evenPixels(row.points, row.scale), row.pixels)
            << row.points << " x " << row.scale;
}

TEST(RecordingGeometryTest, DisplaysLargerThan2160pAreRecordedAtMostThatLarge)
{
    const struct {
        QSize frames;
        QSize movie;
    } cases[] = {
        {{1920, 1080}, {1920, 1080}}, {{3840, 2160}, {3840, 2160}}, {{7680, 1080}, {7680, 1080}},
        {{7680, 4320}, {3840, 2160}}, {{5120, 2880}, {3840, 2160}}, {{8192, 8192}, {2880, 2880}}, {{7681, 4321}, {3838, 2160}},
    };
    for (const auto& c : cases) {
        const QSize movie = RecordingGeometry::moviePixels(c.frames);
        EXPECT_EQ(movie, c.movie) << c.frames.width() << "x" << c.frames.height();
        EXPECT_LE(static_cast<long long>(movie.width()) * movie.height(), RecordingGeometry::kLargestMoviePixels);
        EXPECT_EQ(movie.width() % 2, 0);
        EXPECT_EQ(movie.height() % 2, 0);
    }
}

TEST(RecordingGeometryTest, SourceRectIsRelativeToTheDisplaysTopLeftCorner)
{
    EXPECT_EQ(RecordingGeometry::sourceRect(QRectF(10, 20, 101, 51), QRectF(0, 0, 1440, 900)),
              QRectF(10, 20, 101, 51));
    // A display right of and below the primary one.
    EXPECT_EQ(RecordingGeometry::sourceRect(QRectF(1500, 130, 200, 100), QRectF(1440, 100, 1920, 1080)),
              QRectF(60, 30, 200, 100));
    // A display left of the primary one has negative desktop coordinates.
    EXPECT_EQ(RecordingGeometry::sourceRect(QRectF(-1000, 0, 50, 50), QRectF(-1280, -200, 1280, 1024)),
              QRectF(280, 200, 50, 50));
}

TEST(RecordingGeometryTest, MovedRegionStaysWholeAndInsideItsDisplay)
{
    const QRectF display(0, 0, 1440, 900);
    const QRectF region(100, 100, 200, 100);
    const struct {
        QRectF rect;
        QSizeF delta;
        QRectF bounds;
        QRectF moved;
    } cases[] = {
        {region, {-500, 30}, display, {0, 130, 200, 100}},
        {region, {2000, 2000}, display, {1240, 800, 200, 100}},
        {region, {10.5, -10.5}, display, {111, 90, 200, 100}}, // 110.5 and 89.5: halves away from zero
        {region, {0.4, 0.6}, display, {100, 101, 200, 100}},
        // Against the edges of a display that does not start at the origin.
        {region, {-500, -500}, QRectF(50, 60, 800, 600), {50, 60, 200, 100}},
        {QRectF(1500, 200, 200, 100), {5000, 0}, QRectF(1440, 0, 1920, 1080), {3160, 200, 200, 100}},
        // Larger than the display: its top-left corner sits on the display's.
        {QRectF(0, 0, 2000, 1000), {300, 300}, display, {0, 0, 2000, 1000}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RecordingGeometry::movedRegion(row.rect, row.delta, row.bounds), row.moved)
            << row.delta.width() << "," << row.delta.height();
}

} // namespace tulvo::testing
