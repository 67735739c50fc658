#include "media/BoundedImageDecoder.h"

#include "fakes/GIFBuilder.h"
#include "fakes/PNGBuilder.h"
#include "fakes/TestMedia.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <atomic>
#include <optional>

namespace tulvo {
namespace bounded_image_decoder_test {

using namespace png_builder;

// A clock whose monotonic time moves on by `step` seconds every time it is read, so a decode that
// reads it once a frame runs out of time after a known number of frames.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(double step) : m_step(step) {}
    TimePoint now() const override { return 0; }
    double uptime() const override { return m_time.fetch_add(m_step); }
    std::expected<void, Cancelled> sleep(double, std::stop_token) const override { return {}; }
    using Clock::schedule;
    Cancellable schedule(double, std::function<void()>) const override { return {}; }

private:
    double m_step;
    mutable std::atomic<double> m_time{0};
};

// A PNG whose header claims the size over a body of one row of pixels.
QByteArray claims(quint32 width, quint32 height)
{
    return pngHeader(width, height) + pngChunk("IDAT", zlibOfZeros(rowBytes(width, 1))) +
           pngChunk("IEND", {});
}

QByteArray opaquePNG(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return test_media::encodedImage(image, "PNG");
}

QByteArray greyPNG(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(Qt::gray);
    return test_media::encodedImage(image, "PNG");
}

QByteArray opaqueJPEG(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return test_media::encodedImage(image, "JPG");
}

struct StillCase {
    const char* name;
    QByteArray data;
    ImageDecodeLimits limits;
    // The error expected, or the output size.
    std::optional<ImageDecodeError> error;
    QSize size;
};

ImageDecodeLimits limits(int maxPixel, int allocationLimitMB = ImageDecodeLimits::defaultAllocationLimitMB,
                         std::int64_t maxSourcePixels = ImageDecodeLimits::defaultMaxSourcePixels)
{
    ImageDecodeLimits result;
    result.maxPixel = maxPixel;
    result.allocationLimitMB = allocationLimitMB;
    result.maxSourcePixels = maxSourcePixels;
    return result;
}

TEST(BoundedImageDecoder, StillImagesAreRefusedOrScaledWithinTheirLimits)
{
    // clang-format off
    const StillCase cases[] = {
        {"header claims 30000 x 30000 over one row", claims(30000, 30000), limits(480),
         ImageDecodeError::tooManyPixels, {}},
        {"header claims 65535 x 65535 over one row", pngClaimingHugeSize(), limits(0),
         ImageDecodeError::tooManyPixels, {}},
        // 2000 x 2000 decoded whole takes 16 MB, over a 10 MB limit.
        {"real PNG over the memory limit at its own size", blankPNG(2000, 2000), limits(0, 10),
         ImageDecodeError::tooLarge, {}},
        // RGBA rows are scaled while they are read, so the same limit lets a thumbnail through...
        {"RGBA PNG scaled while read", blankPNG(2000, 2000), limits(120, 10), std::nullopt, {120, 120}},
        // ... but a grey PNG is decoded whole before it is scaled.
        {"grey PNG over the memory limit", greyPNG(2000, 2000), limits(120, 10), ImageDecodeError::tooLarge, {}},
        {"real PNG over the pixel limit", blankPNG(300, 300), limits(120, 128, 50'000),
         ImageDecodeError::tooManyPixels, {}},
        // A GIF draws every frame on its whole canvas, whatever its frames' size.
        {"GIF canvas over the pixel limit", gif_builder::animatedGIF(60000, 60000, 1), limits(120),
         ImageDecodeError::tooManyPixels, {}},
        {"PNG scaled to the output size", opaquePNG(400, 200), limits(100), std::nullopt, {100, 50}},
        {"PNG at its own size", opaquePNG(40, 20), limits(0), std::nullopt, {40, 20}},
        // The JPEG reader decodes at the output size, so the same limit lets it through.
        {"JPEG under the memory limit at its output size", opaqueJPEG(2000, 2000), limits(120, 10), std::nullopt,
         {120, 120}},
        {"not an image", QByteArray("plain words, no picture"), limits(100), ImageDecodeError::unreadable, {}},
        {"no bytes", QByteArray(), limits(100), ImageDecodeError::unreadable, {}},
        {"header and one row of pixels", claims(64, 64), limits(0), ImageDecodeError::damaged, {}},
        {"header alone", pngHeader(64, 64) + pngChunk("IEND", {}), limits(0), ImageDecodeError::unknownSize, {}},
    };
    // clang-format on
    for (const StillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = BoundedImageDecoder::decode(c.data, c.limits);
        if (c.error) {
            ASSERT_FALSE(decoded.has_value());
            EXPECT_EQ(decoded.error(), *c.error);
            EXPECT_STRNE(describe(decoded.error()), "unknown");
        } else {
            ASSERT_TRUE(decoded.has_value()) << describe(decoded.error());
            EXPECT_EQ(decoded->image.size(), c.size);
        }
    }
}

TEST(BoundedImageDecoder, PalettePicturesKeepTheirColoursWhenScaled)
{
    // One-bit and eight-bit palettes, as small drawing programs and image tools write them.
    // Scaled in their palette, their colours would be dithered to black and white.
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        QImage image(120, 80, format);
        image.setColorTable({qRgb(34, 170, 68), qRgb(0, 0, 0)});
        image.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));

        ImageDecodeLimits limits;
        limits.maxPixel = 30;
        const auto decoded = BoundedImageDecoder::decode(png, limits);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(decoded->image.size(), QSize(30, 20));
        for (const QPoint at : {QPoint(0, 0), QPoint(10, 7), QPoint(29, 19)})
            EXPECT_EQ(decoded->image.pixelColor(at).rgb(), qRgb(34, 170, 68)) << at.x() << "," << at.y();
        // At its own size too it comes in full colour, so whoever scales it later keeps the colour.
        const auto whole = BoundedImageDecoder::decode(png, ImageDecodeLimits{});
        ASSERT_TRUE(whole.has_value());
        const QImage icon = whole->image.scaled(12, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(icon.pixelColor(6, 4).rgb(), qRgb(34, 170, 68));
    }
}

TEST(BoundedImageDecoder, HeaderSizeIsReadWithoutDecoding)
{
    EXPECT_EQ(BoundedImageDecoder::headerSize(claims(30000, 30000)), QSize(30000, 30000));
    EXPECT_EQ(BoundedImageDecoder::headerSize(QByteArray("nothing")).error(), ImageDecodeError::unreadable);
}

TEST(BoundedImageDecoder, AnimationStopsAtItsFrameMemoryAndTimeLimits)
{
    // 500 frames on a 200 x 100 canvas, within the default output size: frames keep their size.
    const QByteArray gif = gif_builder::animatedGIF(200, 100, 500, 7);
    SteppingClock still(0);

    AnimationDecodeLimits frames;
    frames.maxFrames = 12;
    auto decoded = BoundedImageDecoder::decodeAnimation(gif, frames, still);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->frames.size(), 12u);
    EXPECT_FALSE(decoded->complete);
    EXPECT_EQ(decoded->canvasSize, QSize(200, 100));
    EXPECT_EQ(decoded->frames.front().delayMs, 70);

    // 80 kB a frame: 10 frames fit in 800 kB.
    AnimationDecodeLimits memory;
    memory.maxFramesBytes = 10 * 200 * 100 * 4;
    decoded = BoundedImageDecoder::decodeAnimation(gif, memory, still);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->frames.size(), 10u);

    // Every reading moves the clock a second on: read at the start and before each frame, the
    // frames start at 1 and 2 seconds, and a third would start at the limit of 3.
    SteppingClock slow(1.0);
    AnimationDecodeLimits time;
    time.maxSeconds = 3.0;
    decoded = BoundedImageDecoder::decodeAnimation(gif, time, slow);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->frames.size(), 2u);
    EXPECT_FALSE(decoded->complete);

    // Within every limit the whole animation comes, scaled to the output size.
    AnimationDecodeLimits small;
    small.maxPixel = 50;
    decoded = BoundedImageDecoder::decodeAnimation(gif_builder::animatedGIF(200, 100, 5), small, still);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->frames.size(), 5u);
    EXPECT_TRUE(decoded->complete);
    for (const AnimationFrame& frame : decoded->frames)
        EXPECT_EQ(frame.image.size(), QSize(50, 25));
}

TEST(BoundedImageDecoder, AnimationOnAHugeCanvasIsRefusedBeforeAnyFrame)
{
    SteppingClock still(0);
    const AnimationDecodeLimits defaults;
    EXPECT_EQ(BoundedImageDecoder::decodeAnimation(gif_builder::animatedGIF(60000, 60000, 3), defaults, still)
                  .error(),
              ImageDecodeError::tooManyPixels);
    AnimationDecodeLimits tight;
    tight.allocationLimitMB = 1;
    EXPECT_EQ(
        BoundedImageDecoder::decodeAnimation(gif_builder::animatedGIF(1000, 1000, 3), tight, still).error(),
        ImageDecodeError::tooLarge);
    EXPECT_EQ(BoundedImageDecoder::decodeAnimation(QByteArray("GIF89a and no more"), defaults, still).error(),
              ImageDecodeError::unknownSize);
    EXPECT_EQ(
        BoundedImageDecoder::decodeAnimation(QByteArray("no animation at all"), defaults, still).error(),
        ImageDecodeError::unreadable);
}

TEST(BoundedImageDecoder, SeveralFramesAreCountedFromTheHeaders)
{
    EXPECT_TRUE(BoundedImageDecoder::hasSeveralFrames(gif_builder::animatedGIF(4000, 4000, 10'000)));
    EXPECT_FALSE(BoundedImageDecoder::hasSeveralFrames(gif_builder::animatedGIF(20, 20, 1)));
    EXPECT_FALSE(BoundedImageDecoder::hasSeveralFrames(opaquePNG(20, 20)));
    EXPECT_FALSE(BoundedImageDecoder::hasSeveralFrames({}));
}

} // namespace bounded_image_decoder_test
} // namespace tulvo
