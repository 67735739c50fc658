#include "scrollcapture/ScrollPreviewBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace tulvo {

namespace scroll_preview_buffer_test {

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The colour of a preview row, read from the middle of the bitmap's row.
QColor rowColor(const ScrollPreviewBuffer& buffer, int row)
{
    return buffer.bitmap().pixelColor(buffer.width() / 2, row);
}

} // namespace scroll_preview_buffer_test

using namespace scroll_preview_buffer_test;

TEST(ScrollPreviewBufferTest, ScalesFramesToAtMostTwoHundredPixels)
{
    struct Case {
        int frameWidth;
        int sliceHeight;
        int width;
        double scale;
        int rows;
    };
    for (const Case& c :
         {Case{150, 30, 150, 1.0, 30}, Case{2400, 50, 200, 1.0 / 12, 4}, Case{2400, 5, 200, 1.0 / 12, 1},
          Case{400, 3, 200, 0.5, 2}, Case{200, 1, 200, 1.0, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.frameWidth << " wide, slice of " << c.sliceHeight);
        ScrollPreviewBuffer buffer;
        buffer.begin(c.frameWidth, false);
        EXPECT_EQ(buffer.width(), c.width);
        EXPECT_DOUBLE_EQ(buffer.scale(), c.scale);
        EXPECT_EQ(buffer.capacityPx(), 1024);
        buffer.append(solid(c.frameWidth, c.sliceHeight, Qt::red));
        EXPECT_EQ(buffer.usedPx(), c.rows);
    }
    ScrollPreviewBuffer empty;
    empty.begin(0, false);
    empty.append(solid(10, 10, Qt::red));
    EXPECT_EQ(empty.usedPx(), 0);
    EXPECT_FALSE(empty.snapshot().has_value());
}

TEST(ScrollPreviewBufferTest, GrowsByDoublingAndKeepsItsRows)
{
    ScrollPreviewBuffer buffer;
    buffer.begin(200, false);
    buffer.append(solid(200, 1000, Qt::red));
    buffer.append(solid(200, 100, Qt::blue));
    EXPECT_EQ(buffer.capacityPx(), 2048);
    EXPECT_EQ(buffer.usedPx(), 1100);
    EXPECT_EQ(rowColor(buffer, 0), QColor(Qt::red));
    EXPECT_EQ(rowColor(buffer, 999), QColor(Qt::red));
    EXPECT_EQ(rowColor(buffer, 1000), QColor(Qt::blue));
    buffer.append(solid(200, 3000, Qt::green));
    EXPECT_EQ(buffer.capacityPx(), 4100);
}

TEST(ScrollPreviewBufferTest, InsertsAtTheScaledStitchRowMovingWhatLiesBelow)
{
    struct Case {
        long long stitchRow;
        int at;
    };
    // Frames 400 wide: scale 1/2. Red rows 0..9, blue rows 10..19 of the preview.
    for (const Case& c : {Case{20, 10}, Case{-50, 0}, Case{0, 0}, Case{5000, 20}, Case{39, 20}, Case{7, 4}}) {
        SCOPED_TRACE(c.stitchRow);
        ScrollPreviewBuffer buffer;
        buffer.begin(400, false);
        buffer.append(solid(400, 20, Qt::red));
        buffer.append(solid(400, 20, Qt::blue));
        buffer.insert(solid(400, 10, Qt::green), c.stitchRow);
        ASSERT_EQ(buffer.usedPx(), 25);
        for (int row = 0; row < 25; ++row) {
            QColor expected;
            if (row >= c.at && row < c.at + 5)
                expected = Qt::green;
            else
                expected = (row < c.at ? row : row - 5) < 10 ? QColor(Qt::red) : QColor(Qt::blue);
            EXPECT_EQ(rowColor(buffer, row), expected) << "row " << row;
        }
    }
}

TEST(ScrollPreviewBufferTest, AVerticalPreviewStopsGrowingAtItsLimit)
{
    ScrollPreviewBuffer buffer;
    buffer.begin(200, false);
    buffer.append(solid(200, 8990, Qt::red));
    buffer.append(solid(200, 10, Qt::blue));
    EXPECT_EQ(buffer.usedPx(), 9000);
    buffer.append(solid(200, 1, Qt::green));
    buffer.insert(solid(200, 1, Qt::green), 0);
    EXPECT_EQ(buffer.usedPx(), 9000);
    EXPECT_EQ(rowColor(buffer, 0), QColor(Qt::red));
    EXPECT_EQ(rowColor(buffer, 8999), QColor(Qt::blue));
    ASSERT_TRUE(buffer.snapshot().has_value());
    EXPECT_EQ(buffer.snapshot()->size(), QSize(35, 1600));
}

TEST(ScrollPreviewBufferTest, AHorizontalPreviewKeepsItsNewestRowsAtItsLimit)
{
    ScrollPreviewBuffer buffer;
    buffer.begin(200, true);
    buffer.append(solid(200, 4000, Qt::red));
    buffer.append(solid(200, 4990, Qt::blue));
    ASSERT_EQ(buffer.usedPx(), 8990);
    // An inserted slice at the limit is ignored.
    buffer.insert(solid(200, 20, Qt::yellow), 0);
    EXPECT_EQ(buffer.usedPx(), 8990);
    // An appended one first shrinks the content to its newest 4500 rows.
    buffer.append(solid(200, 20, Qt::green));
    EXPECT_EQ(buffer.usedPx(), 4520);
    EXPECT_EQ(rowColor(buffer, 0), QColor(Qt::blue));
    EXPECT_EQ(rowColor(buffer, 4499), QColor(Qt::blue));
    EXPECT_EQ(rowColor(buffer, 4500), QColor(Qt::green));
    EXPECT_EQ(rowColor(buffer, 4600), QColor(Qt::transparent));
    // A slice too large to fit even then is ignored.
    buffer.append(solid(200, 4500, Qt::red));
    EXPECT_EQ(buffer.usedPx(), 4520);
}

TEST(ScrollPreviewBufferTest, ThumbnailFitsItsBox)
{
    struct Case {
        int rows;
        QSize size;
    };
    for (const Case& c : {Case{9000, QSize(35, 1600)}, Case{1000, QSize(200, 1000)},
                          Case{1600, QSize(200, 1600)}, Case{3200, QSize(100, 1600)}}) {
        SCOPED_TRACE(c.rows);
        ScrollPreviewBuffer buffer;
        buffer.begin(200, false);
        buffer.append(solid(200, c.rows, Qt::red));
        const auto thumbnail = buffer.snapshot();
        ASSERT_TRUE(thumbnail.has_value());
        EXPECT_EQ(thumbnail->size(), c.size);
    }
    ScrollPreviewBuffer narrow;
    narrow.begin(120, false);
    narrow.append(solid(120, 30, Qt::red));
    EXPECT_EQ(narrow.snapshot()->size(), QSize(120, 30));
}

TEST(ScrollPreviewBufferTest, AHorizontalThumbnailShowsItsNewestPartTurnedBack)
{
    ScrollPreviewBuffer buffer;
    // Transposed frames: 100 rows of the screen become 100 columns, 100 pixels wide here.
    buffer.begin(100, true);
    buffer.append(solid(100, 500, Qt::red));
    buffer.append(solid(100, 100, Qt::blue));
    const auto thumbnail = buffer.snapshot();
    ASSERT_TRUE(thumbnail.has_value());
    // The newest 300 rows, turned into 300 columns of 100 rows: within 240 wide, factor 0.8.
    EXPECT_EQ(thumbnail->size(), QSize(240, 80));
    EXPECT_EQ(thumbnail->pixelColor(10, 40), QColor(Qt::red));
    EXPECT_EQ(thumbnail->pixelColor(235, 40), QColor(Qt::blue));

    // The turn swaps the axes: a preview row becomes a thumbnail column.
    ScrollPreviewBuffer small;
    small.begin(3, true);
    QImage slice(3, 2, QImage::Format_ARGB32_Premultiplied);
    slice.setPixelColor(0, 0, Qt::red);
    slice.setPixelColor(1, 0, Qt::green);
    slice.setPixelColor(2, 0, Qt::blue);
    slice.setPixelColor(0, 1, Qt::black);
    slice.setPixelColor(1, 1, Qt::white);
    slice.setPixelColor(2, 1, Qt::yellow);
    small.append(slice);
    const auto turned = small.snapshot();
    ASSERT_TRUE(turned.has_value());
    ASSERT_EQ(turned->size(), QSize(2, 3));
    EXPECT_EQ(turned->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(turned->pixelColor(0, 2), QColor(Qt::blue));
    EXPECT_EQ(turned->pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(turned->pixelColor(1, 2), QColor(Qt::yellow));
}

TEST(ScrollPreviewBufferTest, RebuildFillsFromOneImageAndKeepsTheBottomOfATallOne)
{
    ScrollPreviewBuffer buffer;
    buffer.begin(200, false);
    buffer.append(solid(200, 50, Qt::green));
    buffer.rebuild(400, false, solid(400, 600, Qt::red));
    EXPECT_EQ(buffer.width(), 200);
    EXPECT_EQ(buffer.usedPx(), 300);
    EXPECT_EQ(rowColor(buffer, 0), QColor(Qt::red));

    // 400 x 20000 at half scale is 10000 rows: only the last 9000 pixel rows, as 4500.
    QImage tall = solid(400, 20000, Qt::red);
    {
        QImage bottom = solid(400, 9000, Qt::blue);
        for (int y = 0; y < 9000; ++y)
            std::memcpy(tall.scanLine(11000 + y), bottom.constScanLine(y), std::size_t(tall.bytesPerLine()));
    }
    buffer.rebuild(400, true, tall);
    EXPECT_TRUE(buffer.transposed());
    EXPECT_EQ(buffer.usedPx(), 4500);
    EXPECT_EQ(rowColor(buffer, 0), QColor(Qt::blue));
    EXPECT_EQ(rowColor(buffer, 4499), QColor(Qt::blue));

    buffer.rebuild(300, false, QImage());
    EXPECT_EQ(buffer.usedPx(), 0);
    EXPECT_FALSE(buffer.snapshot().has_value());
    buffer.reset();
    EXPECT_EQ(buffer.width(), 0);
    EXPECT_TRUE(buffer.bitmap().isNull());
}

TEST(ScrollPreviewBufferTest, TakesTheStitchersImagesInEitherByteOrderWithoutACopy)
{
    struct Case {
        ScrollPixelOrder order;
        // The bytes of one pixel, in memory order.
        std::array<std::uint8_t, 4> pixel;
    };
    // Pure red, opaque, in each order.
    for (const Case& c :
         {Case{ScrollPixelOrder::rgba, {255, 0, 0, 255}}, Case{ScrollPixelOrder::bgra, {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.order == ScrollPixelOrder::rgba ? "rgba" : "bgra");
        ScrollImage image;
        image.width = 3;
        image.height = 2;
        // Rows padded beyond their pixels.
        image.bytesPerRow = 20;
        image.order = c.order;
        image.bytes.assign(40, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                std::memcpy(image.row(y) + x * 4, c.pixel.data(), 4);
        const QImage view = scrollImageView(image);
        ASSERT_FALSE(view.isNull());
        EXPECT_EQ(view.size(), QSize(3, 2));
        EXPECT_EQ(view.constBits(), image.bytes.data());
        EXPECT_EQ(view.pixelColor(2, 1), QColor(Qt::red));

        ScrollPreviewBuffer buffer;
        buffer.begin(3, false);
        buffer.append(view);
        EXPECT_EQ(buffer.usedPx(), 2);
        EXPECT_EQ(buffer.bitmap().pixelColor(1, 1), QColor(Qt::red));
    }
    EXPECT_TRUE(scrollImageView(ScrollImage{}).isNull());
}

} // namespace tulvo
