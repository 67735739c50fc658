#include "pinimage/PinnedImagePicture.h"

#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::pinned_image_picture_test {

// A picture with something in it, so that a decode that gave other pixels would be seen.
QImage marked(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(3, 2, size.width() / 3, size.height() / 2), Qt::black);
    painter.fillRect(QRect(size.width() / 2, size.height() / 2, 5, 4), QColor(10, 200, 30));
    return image;
}

QByteArray encoded(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class PinnedImagePictureTest : public ::testing::Test {
protected:
    std::unique_ptr<PinnedImagePicture> make(const QImage& image, const QByteArray& bytes)
    {
        return std::make_unique<PinnedImagePicture>(image, bytes, queue, &executor);
    }

    // Runs the background work and what it hands back, until nothing is left.
    void settle()
    {
        do
            queue->runPending();
        while (executor.runNext());
        queue->runPending();
    }

    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    ManualExecutor executor;
};

// Only bytes that decode to the very pixels shown let the decoded copy go; every other picture keeps
// it, and the pixels stay what they were.
TEST_F(PinnedImagePictureTest, LetsItsDecodedCopyGoOnlyForBytesThatGiveItBack)
{
    const QImage shown = marked(QSize(60, 40), Qt::white);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool letsGo;
    };
    const Case cases[] = {
        {"its own PNG", encoded(shown), true},
        {"no bytes", {}, false},
        {"another picture's PNG", encoded(marked(QSize(60, 40), Qt::yellow)), false},
        {"a PNG of another size", encoded(marked(QSize(61, 40), Qt::white)), false},
        {"bytes that are no image", QByteArrayLiteral("not a picture at all"), false},
        {"a lossy JPEG of it", encoded(shown, "JPEG"), false},
    };
    for (const Case& c : cases) {
        auto picture = make(shown, c.bytes);
        picture->release();
        settle();
        EXPECT_EQ(picture->decodedBytes() == 0, c.letsGo) << c.name;
        EXPECT_EQ(picture->size(), QSize(60, 40)) << c.name;
        if (!c.letsGo) {
            EXPECT_EQ(picture->image(), shown) << c.name;
        }
    }
}

TEST_F(PinnedImagePictureTest, WithoutAnExecutorOrQueueItKeepsItsDecodedCopy)
{
    const QImage shown = marked(QSize(30, 20), Qt::white);
    std::unique_ptr<PinnedImagePicture> pictures[] = {
        std::make_unique<PinnedImagePicture>(shown, encoded(shown), nullptr, &executor),
        std::make_unique<PinnedImagePicture>(shown, encoded(shown), queue, nullptr)};
    for (auto& picture : pictures) {
        picture->release();
        settle();
        EXPECT_TRUE(picture->keepsDecoded());
        EXPECT_EQ(picture->image(), shown);
    }
}

// Decoded again in the background, the picture has the pixels, format and pixel ratio it was shown
// with; what waited for it runs once it is there, on the main queue.
TEST_F(PinnedImagePictureTest, ComesBackInTheBackgroundAsItWas)
{
    QImage shown = marked(QSize(60, 40), Qt::white);
    shown.setDevicePixelRatio(2);
    auto picture = make(shown, encoded(shown));
    picture->release();
    settle();
    ASSERT_FALSE(picture->isDecoded());
    EXPECT_EQ(picture->deviceIndependentSize(), QSizeF(30, 20));

    int readies = 0;
    picture->whenDecoded([&] { ++readies; });
    picture->whenDecoded([&] { ++readies; });
    EXPECT_EQ(readies, 0) << "nothing is decoded on the main thread";
    ASSERT_TRUE(executor.runNext());
    EXPECT_FALSE(executor.runNext()) << "one decode serves both";
    EXPECT_EQ(readies, 0);
    queue->runPending();
    EXPECT_EQ(readies, 2);
    EXPECT_EQ(picture->image(), shown);
    EXPECT_EQ(picture->image().format(), shown.format());
    EXPECT_EQ(picture->image().devicePixelRatio(), 2.0);

    // Checked once, the bytes let it go again at once.
    picture->release();
    EXPECT_FALSE(picture->isDecoded());
}

// A picture asked for while its bytes are being checked stays decoded.
TEST_F(PinnedImagePictureTest, AskingForItDuringTheCheckKeepsIt)
{
    const QImage shown = marked(QSize(60, 40), Qt::white);
    auto picture = make(shown, encoded(shown));
    picture->release();
    int readies = 0;
    picture->whenDecoded([&] { ++readies; });
    EXPECT_EQ(readies, 1) << "it is still decoded";
    settle();
    EXPECT_EQ(picture->image(), shown);
}

// Only a small picture is decoded on the spot; a large one is left to the background.
TEST_F(PinnedImagePictureTest, DecodesOnTheSpotOnlyASmallPicture)
{
    const int width = 2000;
    const int tall = int(PinnedImagePicture::kSynchronousDecodePixels / width) + 1;
    struct Case {
        QSize size;
        bool onTheSpot;
    };
    for (const Case& c : {Case{QSize(200, 100), true}, Case{QSize(width, tall), false}}) {
        const QImage shown = marked(c.size, Qt::white);
        auto picture = make(shown, encoded(shown));
        picture->release();
        settle();
        ASSERT_FALSE(picture->isDecoded()) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(picture->decodeIfSmall(), c.onTheSpot) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(picture->isDecoded(), c.onTheSpot);
        if (c.onTheSpot) {
            EXPECT_EQ(picture->image(), shown);
        }
    }
}

// A decode that comes back after the picture is gone touches nothing.
TEST_F(PinnedImagePictureTest, ADecodeThatOutlivesThePictureIsDropped)
{
    const QImage shown = marked(QSize(60, 40), Qt::white);
    auto picture = make(shown, encoded(shown));
    picture->release();
    settle();
    bool ran = false;
    picture->whenDecoded([&] { ran = true; });
    picture.reset();
    settle();
    EXPECT_FALSE(ran);
}

} // namespace tulvo::pinned_image_picture_test
