#include "ContentFixture.h"
#include "media/ImagePreviewDerivativeCache.h"
#include "panel/PanelImages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::panel_image_derivatives_testing {

using content_testing::clipOf;
using content_testing::encodedImage;
using content_testing::fileURLs;

QString hashOf(std::int64_t id)
{
    return QStringLiteral("%1").arg(id, 64, 16, QLatin1Char('0'));
}

ClipItem imageClip(std::int64_t id)
{
    ClipItem clip = clipOf(id, ClipKind::image);
    clip.contentHash = hashOf(id);
    return clip;
}

class PanelImageDerivativesTest : public content_testing::ContentFixture {
protected:
    std::shared_ptr<ImagePreviewDerivativeCache> derivatives =
        std::make_shared<ImagePreviewDerivativeCache>(dir.filePath(QStringLiteral("derivatives")));
    PanelImages images{{store, nullptr, mainQueue, executor, derivatives}, lifetime};

    std::optional<SizedImage> display(const ClipItem& clip, int maxPixel)
    {
        std::optional<SizedImage> result;
        images.sizedDisplayImage(clip, maxPixel, [&](std::optional<SizedImage> value) { result = value; });
        settle();
        return result;
    }
};

// A miss decodes the clip once, writes the derivative with the natural size and answers at the
// natural size; the next load (memory cache emptied) comes from disk without asking the store.
TEST_F(PanelImageDerivativesTest, AMissWritesTheDerivativeAndAHitSparesTheStore)
{
    setRepresentations(1, {{UTI::png, encodedImage(5120, 2560, "png", Qt::green)}});
    const auto first = display(imageClip(1), 2560);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image.size(), QSize(2560, 1280));
    EXPECT_EQ(first->size, QSizeF(5120, 2560));
    ASSERT_TRUE(derivatives->contains(hashOf(1)));
    EXPECT_EQ(derivatives->naturalPixelSize(hashOf(1)), QSizeF(5120, 2560));

    images.releaseLargeImages();
    const auto second = display(imageClip(1), 1024);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->image.size(), QSize(1024, 512));
    EXPECT_EQ(second->size, QSizeF(5120, 2560));
    EXPECT_EQ(store->callCount(Operation::representations, 1), 1);
}

TEST_F(PanelImageDerivativesTest, WhatGetsNoDerivative)
{
    const QString file = writeFile(QStringLiteral("one.png"), encodedImage(300, 200));
    setRepresentations(2, fileURLs({file}));
    ClipItem single = imageClip(2);
    setRepresentations(3, {{UTI::png, encodedImage(300, 200)}});
    ClipItem badHash = imageClip(3);
    badHash.contentHash = QStringLiteral("../../x");
    setRepresentations(4, {{UTI::png, encodedImage(300, 200)}});
    struct Case {
        const char* name;
        ClipItem clip;
        int maxPixel;
    };
    for (const Case& c : {Case{"single image file", single, 2560}, Case{"unusable hash", badHash, 2560},
                          Case{"larger than a derivative", imageClip(4), 4000}}) {
        const auto shown = display(c.clip, c.maxPixel);
        ASSERT_TRUE(shown) << c.name;
        EXPECT_EQ(shown->size, QSizeF(300, 200)) << c.name;
    }
    EXPECT_FALSE(derivatives->contains(hashOf(2)));
    EXPECT_FALSE(derivatives->contains(hashOf(4)));
    EXPECT_TRUE(QDir(derivatives->directory()).entryList(QDir::Files).isEmpty());
}

// Warming looks at the first `limit` image clips of the newest page, skips those already on disk
// and single image files, and writes the rest.
TEST_F(PanelImageDerivativesTest, WarmingWritesTheMissingDerivativesOfTheNewestImageClips)
{
    const QString file = writeFile(QStringLiteral("one.png"), encodedImage(30, 20));
    // The newest page, most recent first: 10 (a text), then the images 11 to 14.
    for (const ClipItem& clip :
         {clipOf(10, ClipKind::text), imageClip(11), imageClip(12), imageClip(13), imageClip(14)}) {
        ClipItem stored = clip;
        stored.lastUsedAt = 100.0 - static_cast<double>(clip.id);
        store->add(stored);
    }
    setRepresentations(11, {{UTI::png, encodedImage(40, 20)}});
    setRepresentations(12, fileURLs({file}));
    setRepresentations(13, {{UTI::png, encodedImage(40, 20)}});
    setRepresentations(14, {{UTI::png, encodedImage(40, 20)}});
    derivatives->store(QImage(8, 8, QImage::Format_RGB32), QSizeF(8, 8), hashOf(13));

    EXPECT_EQ(images.loader().warmPreviewDerivatives(3), 1);
    EXPECT_TRUE(derivatives->contains(hashOf(11)));
    EXPECT_EQ(derivatives->naturalPixelSize(hashOf(11)), QSizeF(40, 20));
    EXPECT_FALSE(derivatives->contains(hashOf(12)));
    EXPECT_FALSE(derivatives->contains(hashOf(14)));
    EXPECT_EQ(store->callCount(Operation::representations, 13), 0) << "read although on disk";
    EXPECT_EQ(store->callCount(Operation::representations, 14), 0) << "read beyond the limit";

    // The asynchronous form runs on the executor.
    images.warmPreviewDerivatives(8);
    EXPECT_EQ(executor->pending(), 1u);
    settle();
    EXPECT_TRUE(derivatives->contains(hashOf(14)));
}

TEST_F(PanelImageDerivativesTest, PruningRunsInTheBackground)
{
    derivatives->store(QImage(8, 8, QImage::Format_RGB32), QSizeF(8, 8), hashOf(20));
    images.pruneStaleDerivatives(4'000'000'000.0);
    EXPECT_TRUE(derivatives->contains(hashOf(20)));
    settle();
    EXPECT_FALSE(derivatives->contains(hashOf(20)));
}

} // namespace tulvo::panel_image_derivatives_testing
