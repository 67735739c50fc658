#include "panel/PanelImages.h"
#include "ContentFixture.h"
#include "PanelFixture.h"
#include "panel/ClipImages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::panel_images_testing {

using content_testing::clipOf;
using content_testing::encodedImage;
using content_testing::fileURLs;
using content_testing::gifBytes;

class PanelImagesTest : public content_testing::ContentFixture {
protected:
    PanelImages images{{store, nullptr, mainQueue, executor}, lifetime};

    template <typename T> std::optional<T> await(std::function<void(std::function<void(T)>)> start)
    {
        std::optional<T> result;
        start([&](T value) { result = std::move(value); });
        settle();
        return result;
    }
};

// The limits of the six caches.
TEST_F(PanelImagesTest, CacheLimits)
{
    ImageCaches& caches = images.caches();
    struct Case {
        const char* name;
        std::int64_t count, cost, expectedCount, expectedCost;
    };
    const Case cases[] = {
        {"thumbnails", caches.thumbnailCache.countLimit(), caches.thumbnailCache.costLimit(), 0, 33'554'432},
        {"card pixel sizes", caches.cardImagePixelSizeCache.countLimit(),
         caches.cardImagePixelSizeCache.costLimit(), 0, 0},
        {"display", caches.displayImageCache.countLimit(), caches.displayImageCache.costLimit(), 24,
         67'108'864},
        {"full", caches.fullImageCache.countLimit(), caches.fullImageCache.costLimit(), 8, 104'857'600},
        {"single image file verdicts", caches.singleImageFileVerdictCache.countLimit(),
         caches.singleImageFileVerdictCache.costLimit(), 2048, 0},
        {"animated verdicts", caches.animatedVerdictCache.countLimit(),
         caches.animatedVerdictCache.costLimit(), 1024, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.count, c.expectedCount);
        EXPECT_EQ(c.cost, c.expectedCost);
    }
}

// Which cache each result lands in, under which key and at which cost.
TEST_F(PanelImagesTest, ResultsAreCachedUnderTheirKeysWithTheirCosts)
{
    setRepresentations(1, {{UTI::png, encodedImage(480, 240)}});
    const ClipItem clip = clipOf(1, ClipKind::image);
    ImageCaches& caches = images.caches();

    EXPECT_FALSE(images.cachedThumbnailImage(clip)) << "nothing before it is loaded";
    const auto thumb = await<std::optional<QImage>>([&](auto done) { images.thumbnailImage(clip, done); });
    ASSERT_TRUE(thumb && *thumb);
    EXPECT_EQ((*thumb)->size(), QSize(120, 60));
    ASSERT_TRUE(images.cachedThumbnailImage(clip));
    EXPECT_EQ(images.cachedThumbnailImage(clip)->size(), QSize(120, 60));

    await<CardImagePreview>([&](auto done) { images.cardImagePreview(clip, done); });
    await<std::optional<SizedImage>>([&](auto done) { images.sizedDisplayImage(clip, 200, done); });
    await<std::optional<QImage>>([&](auto done) { images.fullResolutionImage(1, done); });

    struct Case {
        BoundedCache<QImage>* cache;
        QString key;
        QSize size;
    };
    const Case cases[] = {
        {&caches.thumbnailCache, "1-thumb-120", {120, 60}},
        {&caches.thumbnailCache, "card-image-1", {480, 240}},
        {&caches.displayImageCache, "1-display-200", {200, 100}},
        {&caches.fullImageCache, "1-full-decoded", {480, 240}},
    };
    std::int64_t thumbnailCost = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const auto image = c.cache->object(c.key);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
        if (c.cache == &caches.thumbnailCache) thumbnailCost += 4LL * c.size.width() * c.size.height();
    }
    EXPECT_EQ(caches.thumbnailCache.totalCost(), thumbnailCost);
    EXPECT_EQ(caches.displayImageCache.totalCost(), 4 * 200 * 100);
    EXPECT_EQ(caches.fullImageCache.totalCost(), 4 * 480 * 240);
    EXPECT_EQ(caches.cardImagePixelSizeCache.object("card-image-1"), QSizeF(480, 240));
    EXPECT_EQ(images.cachedDisplayImage(clip, 200)->size(), QSize(200, 100));
    EXPECT_FALSE(images.cachedDisplayImage(clip, 300));
}

TEST_F(PanelImagesTest, ATextClipHasNoImages)
{
    setRepresentations(2, {{UTI::plainText, "hello"}});
    const ClipItem clip = clipOf(2, ClipKind::text);
    EXPECT_EQ(await<std::optional<QImage>>([&](auto done) { images.thumbnailImage(clip, done); }),
              content_testing::answeredNothing<QImage>());
    const auto card = await<CardImagePreview>([&](auto done) { images.cardImagePreview(clip, done); });
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->image);
    EXPECT_FALSE(card->pixelSize);
    const auto display =
        await<std::optional<SizedImage>>([&](auto done) { images.sizedDisplayImage(clip, 500, done); });
    ASSERT_TRUE(display);
    EXPECT_FALSE(*display);
    EXPECT_EQ(await<std::optional<QByteArray>>([&](auto done) { images.animatedImageData(2, done); }),
              content_testing::answeredNothing<QByteArray>());
    EXPECT_EQ(await<std::optional<QString>>([&](auto done) { images.cardFilePath(clip, done); }),
              content_testing::answeredNothing<QString>());
}

TEST_F(PanelImagesTest, FileClipsAndTheirVerdicts)
{
    const QString one = writeFile("Photo.PNG", encodedImage(300, 150));
    const QString other = writeFile("b.png", encodedImage(10, 10));
    setRepresentations(3, fileURLs({one}));
    setRepresentations(4, fileURLs({one, other}));
    const ClipItem single = clipOf(3, ClipKind::fileURL);
    const ClipItem pair = clipOf(4, ClipKind::fileURL);

    EXPECT_FALSE(images.cachedFileClipShowsAsSingleImage(3)) << "not yet known";
    EXPECT_EQ(await<bool>([&](auto done) { images.fileClipShowsAsSingleImage(3, done); }), true);
    EXPECT_EQ(images.cachedFileClipShowsAsSingleImage(3), true);
    EXPECT_EQ(await<bool>([&](auto done) { images.fileClipShowsAsSingleImage(4, done); }), false);
    EXPECT_EQ(images.cachedFileClipShowsAsSingleImage(4), false);

    const auto thumb = await<std::optional<QImage>>([&](auto done) { images.thumbnailImage(single, done); });
    ASSERT_TRUE(thumb && *thumb);
    EXPECT_EQ((*thumb)->size(), QSize(120, 60));
    EXPECT_TRUE(images.caches().thumbnailCache.contains("3-file-thumb-120"));
    EXPECT_EQ(await<std::optional<QImage>>([&](auto done) { images.thumbnailImage(pair, done); }),
              content_testing::answeredNothing<QImage>());
    EXPECT_EQ(await<std::optional<QString>>([&](auto done) { images.cardFilePath(pair, done); }),
              std::optional<QString>(one));

    // A failing read: false, and nothing remembered, so the next call asks again.
    store->setFailingWhere(Operation::representations, InMemoryClipStore::naming(99));
    EXPECT_EQ(await<bool>([&](auto done) { images.fileClipShowsAsSingleImage(99, done); }), false);
    EXPECT_FALSE(images.cachedFileClipShowsAsSingleImage(99));
    EXPECT_EQ(await<bool>([&](auto done) { images.fileClipShowsAsSingleImage(99, done); }), false);
    EXPECT_EQ(store->callCount(Operation::representations, 99), 2);
}

TEST_F(PanelImagesTest, CardImageWithoutAReadableSizeIsStillShown)
{
    // Bytes the decoder reads but whose header alone tells no size are hard to make; an image the
    // decoder refuses gives neither image nor size, and nothing is cached.
    setRepresentations(5, {{UTI::png, "not an image"}});
    const auto card = await<CardImagePreview>(
        [&](auto done) { images.cardImagePreview(clipOf(5, ClipKind::image), done); });
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->image);
    EXPECT_FALSE(card->pixelSize);
    EXPECT_EQ(images.caches().thumbnailCache.count(), 0);
    EXPECT_EQ(images.caches().cardImagePixelSizeCache.count(), 0);
}

TEST_F(PanelImagesTest, DisplayImageAboveTheDerivativeSizeIsDownsampledToTheRequest)
{
    setRepresentations(6, {{UTI::png, encodedImage(4000, 2000)}});
    const auto image = await<std::optional<SizedImage>>(
        [&](auto done) { images.sizedDisplayImage(clipOf(6, ClipKind::image), 3000, done); });
    ASSERT_TRUE(image && *image);
    EXPECT_EQ((*image)->image.size(), QSize(3000, 1500));
    EXPECT_FALSE((*image)->placeholder);
}

// A single-frame image is not animated, and that verdict spares the second call the store read.
TEST_F(PanelImagesTest, AnimatedVerdictIsRemembered)
{
    setRepresentations(7, {{UTI::png, encodedImage(2, 2)}});
    setRepresentations(8, {{UTI::gif, gifBytes(3)}});
    EXPECT_EQ(await<std::optional<QByteArray>>([&](auto done) { images.animatedImageData(7, done); }),
              content_testing::answeredNothing<QByteArray>());
    EXPECT_EQ(images.caches().animatedVerdictCache.object("7-animated"), false);
    EXPECT_EQ(await<std::optional<QByteArray>>([&](auto done) { images.animatedImageData(7, done); }),
              content_testing::answeredNothing<QByteArray>());
    EXPECT_EQ(store->callCount(Operation::representations, 7), 1);

    EXPECT_EQ(await<std::optional<QByteArray>>([&](auto done) { images.animatedImageData(8, done); }),
              std::optional<QByteArray>(gifBytes(3)));
    EXPECT_EQ(images.caches().animatedVerdictCache.object("8-animated"), true);
}

TEST_F(PanelImagesTest, PlaceholderTakesTheSourceSize)
{
    const QString thumb = writeFile("thumb.png", encodedImage(60, 30));
    setRepresentations(9, {{UTI::png, encodedImage(1200, 600)}});
    ClipItem clip = clipOf(9, ClipKind::image);
    clip.thumbPath = thumb;
    const auto placeholder =
        await<std::optional<SizedImage>>([&](auto done) { images.previewPlaceholderImage(clip, done); });
    ASSERT_TRUE(placeholder && *placeholder);
    EXPECT_EQ((*placeholder)->image.size(), QSize(60, 30));
    EXPECT_EQ((*placeholder)->size, QSizeF(1200, 600));
    // Told apart from the display image, which Live Text reads.
    EXPECT_TRUE((*placeholder)->placeholder);

    // No natural size to be found (the store fails): the thumbnail at its own size.
    store->setFailingWhere(Operation::representations, InMemoryClipStore::naming(10));
    ClipItem orphan = clipOf(10, ClipKind::image);
    orphan.thumbPath = thumb;
    const auto own =
        await<std::optional<SizedImage>>([&](auto done) { images.previewPlaceholderImage(orphan, done); });
    ASSERT_TRUE(own && *own);
    EXPECT_EQ((*own)->size, QSizeF(60, 30));
}

// The work runs on the executor and the answer reaches the caller on the main queue only; once the
// owner has ended, nothing is handed over.
TEST_F(PanelImagesTest, LoadsOffTheMainThreadAndAnswersOnIt)
{
    setRepresentations(11, {{UTI::png, encodedImage(50, 50)}});
    int answers = 0;
    images.fullResolutionImage(11, [&](std::optional<QImage> image) {
        EXPECT_TRUE(image);
        ++answers;
    });
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_EQ(answers, 0);
    executor->runAll();
    EXPECT_EQ(answers, 0) << "decoded, but not yet handed over";
    mainQueue->runPending();
    EXPECT_EQ(answers, 1);

    images.fullResolutionImage(11, [&](std::optional<QImage>) { ++answers; });
    executor->runAll();
    lifetime.end();
    mainQueue->runPending();
    EXPECT_EQ(answers, 1);
}

// A slow first request that answers after a second one does not replace the second one's image.
TEST_F(PanelImagesTest, ALateAnswerDoesNotReplaceANewerOne)
{
    setRepresentations(12, {{UTI::png, encodedImage(40, 20)}});
    setRepresentations(13, {{UTI::png, encodedImage(20, 40)}});
    LatestRequest preview;
    std::vector<std::int64_t> shown;
    images.sizedDisplayImage(
        clipOf(12, ClipKind::image), 500,
        preview.wrap<std::optional<SizedImage>>([&](std::optional<SizedImage>) { shown.push_back(12); }));
    images.sizedDisplayImage(
        clipOf(13, ClipKind::image), 500,
        preview.wrap<std::optional<SizedImage>>([&](std::optional<SizedImage>) { shown.push_back(13); }));
    ASSERT_TRUE(executor->runNewest()); // the second request finishes first
    mainQueue->runPending();
    ASSERT_TRUE(executor->runNext());
    mainQueue->runPending();
    EXPECT_EQ(shown, std::vector<std::int64_t>{13});
    // Both were decoded and cached all the same.
    EXPECT_TRUE(images.caches().displayImageCache.contains("12-display-500"));
}

TEST_F(PanelImagesTest, StoreFailuresCacheNothing)
{
    setRepresentations(14, {{UTI::gif, gifBytes(3)}});
    store->setFailing(Operation::representations);
    const ClipItem clip = clipOf(14, ClipKind::image);
    EXPECT_EQ(await<std::optional<QImage>>([&](auto done) { images.thumbnailImage(clip, done); }),
              content_testing::answeredNothing<QImage>());
    EXPECT_EQ(await<std::optional<QImage>>([&](auto done) { images.fullResolutionImage(14, done); }),
              content_testing::answeredNothing<QImage>());
    EXPECT_EQ(await<std::optional<QByteArray>>([&](auto done) { images.animatedImageData(14, done); }),
              content_testing::answeredNothing<QByteArray>());
    const ImageCaches& caches = images.caches();
    EXPECT_EQ(caches.thumbnailCache.count() + caches.fullImageCache.count() +
                  caches.animatedVerdictCache.count(),
              0);
}

class PanelImagesReliefTest : public panel_testing::PanelFixture {};

// Memory pressure empties the full-resolution and display caches; thumbnails and verdicts stay.
TEST_F(PanelImagesReliefTest, MemoryPressureEmptiesTheLargeImageCaches)
{
    makeModel();
    ImageCaches& caches = model->images().caches();
    const QImage image(10, 10, QImage::Format_ARGB32);
    caches.thumbnailCache.insert("1-thumb-120", image, 400);
    caches.cardImagePixelSizeCache.insert("card-image-1", QSizeF(10, 10));
    caches.displayImageCache.insert("1-display-500", image, 400);
    caches.fullImageCache.insert("1-full-decoded", image, 400);
    caches.singleImageFileVerdictCache.insert("1", true);
    caches.animatedVerdictCache.insert("1-animated", false);

    memoryPressure->signalPressure();

    struct Case {
        const char* name;
        std::int64_t count;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"thumbnails", caches.thumbnailCache.count(), 1},
        {"card pixel sizes", caches.cardImagePixelSizeCache.count(), 1},
        {"display", caches.displayImageCache.count(), 0},
        {"full", caches.fullImageCache.count(), 0},
        {"single image file verdicts", caches.singleImageFileVerdictCache.count(), 1},
        {"animated verdicts", caches.animatedVerdictCache.count(), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, c.expected) << c.name;

    caches.fullImageCache.insert("1-full-decoded", image, 400);
    model->releaseLargeImages();
    EXPECT_EQ(caches.fullImageCache.count(), 0) << "the panel's dismissal drops them too";
}

} // namespace tulvo::panel_images_testing
