// What the history's ingest of a large screenshot holds on top of the picture and its PNG: the
// clip made from them (its thumbnail included) must not need another copy of the picture's pixels,
// which on an 8K display is most of a display frame more at the peak of a capture.

#include "capture/CaptureOutputPolicy.h"
#include "capture/ClipboardCaptureSink.h"
#include "media/ThumbnailMaker.h"

#include "fakes/LargeAllocationWatch.h"
#include "fakes/ManualClock.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace tulvo::capture_ingest_memory_test {

using test_memory::LargeAllocationWatch;

// The region of an 8K capture the figures are taken with, in the formats a picture comes in.
constexpr QSize kRegion(5000, 2500);

QByteArray pngOf(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(picture);
    return bytes;
}

QImage pictureOf(QImage::Format format)
{
    QImage picture(kRegion, format);
    // Two colours, so the thumbnail shows where each lies.
    picture.fill(QColor(200, 40, 40));
    for (int y = kRegion.height() / 2; y < kRegion.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(line, line + kRegion.width(), qRgb(30, 60, 220));
    }
    return picture;
}

// What the sink's worker does with a screenshot: the clip made (thumbnail included) and stored in a
// real history.
TEST(CaptureIngestMemoryTest, TheClipOfALargeScreenshotHoldsNoFurtherCopyOfItsPicture)
{
    if (!LargeAllocationWatch::available()) GTEST_SKIP() << "needs the sanitizer's allocator";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto pool = TulvoDatabase::makePool(folder.filePath(QStringLiteral("Tulvo.sqlite")));
    ASSERT_TRUE(pool.has_value());
    ASSERT_TRUE(Migrations::migrate(**pool).has_value());
    const auto clock = std::make_shared<ManualClock>(1714555812.25);
    ClipStoreSQLite store(*pool, clock, folder.filePath(QStringLiteral("thumbs")));
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
        SCOPED_TRACE(int(format));
        const QImage picture = pictureOf(format);
        const QByteArray png = pngOf(picture);
        // Kept in the history as it is (a larger one is saved as a file and stored as that).
        ASSERT_LT(png.size(), CaptureOutputPolicy::pngFileThreshold);
        const long long pictureBytes = picture.sizeInBytes();
        long long peak = 0;
        CapturedClip clip;
        {
            const LargeAllocationWatch watch;
            clip = ClipboardCaptureSink::imageClip(png, TimePoint(1000), picture);
            ASSERT_TRUE(store.ingest(clip).has_value());
            peak = watch.peak();
        }
        // A fifth of the picture leaves room for the PNG's own small copies, never for its pixels.
        EXPECT_LT(peak, pictureBytes / 5)
            << "held " << peak / 1e6 << " MB beside a picture of " << pictureBytes / 1e6 << " MB";
        ASSERT_TRUE(clip.thumbnailPNG);
        const QImage thumbnail = QImage::fromData(*clip.thumbnailPNG);
        ASSERT_EQ(thumbnail.size(), QSize(480, 240));
        EXPECT_EQ(QColor(thumbnail.pixel(240, 40)), QColor(200, 40, 40));
        EXPECT_EQ(QColor(thumbnail.pixel(240, 200)), QColor(30, 60, 220));
    }
}

} // namespace tulvo::capture_ingest_memory_test
