#include "quicklook/QuickLookThumbnail.h"

#include "system/SecurityScopedFileAccess.h"

#include "fakes/WidgetTestApplication.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tulvo::testing {

namespace quicklook_thumbnail_test {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace quicklook_thumbnail_test

// A cache over a generator that counts its calls and answers an image as wide as the pixel size.
class QuickLookThumbnailCacheTest : public ::testing::Test {
protected:
    QuickLookThumbnailCache cache{[this](const QString&, double maxPixel, double scale) {
        ++generated;
        return QuickLookThumbnail::Result{
            QImage(QuickLookThumbnail::pixelSize(maxPixel, scale), 1, QImage::Format_RGB32), false};
    }};
    std::atomic<int> generated{0};
    QTemporaryDir dir;
};

TEST_F(QuickLookThumbnailCacheTest, HitsAndMisses)
{
    const QString path = quicklook_thumbnail_test::writeFile(dir, u"a.txt"_qs, "a");

    ASSERT_TRUE(cache.cachedDetailed(path, 512, 2.0).has_value());
    EXPECT_EQ(generated, 1);
    // The same file and size again, and a scale that truncates to the same whole number: hits.
    EXPECT_EQ(cache.cachedDetailed(path, 512, 2.0)->image.width(), 1024);
    EXPECT_EQ(cache.cachedDetailed(path, 512, 2.5)->image.width(), 1024);
    EXPECT_EQ(cache.cachedDetailed(path, 512.9, 2.0)->image.width(), 1024);
    EXPECT_EQ(generated, 1);
    // Another size or scale: misses.
    cache.cachedDetailed(path, 1024, 2.0);
    cache.cachedDetailed(path, 512, 3.0);
    EXPECT_EQ(generated, 3);

    // A changed file is a new entry.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    cache.cachedDetailed(path, 512, 2.0);
    EXPECT_EQ(generated, 4);

    // A path without a file answers nothing and makes nothing.
    EXPECT_FALSE(cache.cachedDetailed(dir.filePath(u"missing.png"_qs), 512, 2.0).has_value());
    EXPECT_FALSE(cache.cachedDetailed(QString(), 512, 2.0).has_value());
    EXPECT_EQ(generated, 4);
}

TEST_F(QuickLookThumbnailCacheTest, KeepsAtMostItsCapacity)
{
    const QString path = quicklook_thumbnail_test::writeFile(dir, u"a.txt"_qs, "a");
    for (int size = 1; size <= QuickLookThumbnail::cacheCapacity + 10; ++size)
        cache.cachedDetailed(path, size, 1);
    EXPECT_EQ(generated, QuickLookThumbnail::cacheCapacity + 10);
    EXPECT_LE(cache.count(), QuickLookThumbnail::cacheCapacity);
    EXPECT_GT(cache.count(), 0);
}

TEST_F(QuickLookThumbnailCacheTest, ManyThreadsAtOnce)
{
    std::vector<QString> paths;
    for (int index = 0; index < 4; ++index)
        paths.push_back(quicklook_thumbnail_test::writeFile(dir, QStringLiteral("f%1.txt").arg(index), "x"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 200; ++round) {
                const int size = 8 + (round + thread) % 6;
                const auto result = cache.cachedDetailed(paths[std::size_t(round % 4)], size, 1);
                if (!result || result->image.width() != size) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // 24 distinct requests; a few may be made twice when two threads miss at once.
    EXPECT_GE(generated, 24);
    EXPECT_LE(cache.count(), 24);
}

TEST(QuickLookThumbnail, PicturesOfContentOrTheFileIcon)
{
    widgetApplication();
    QTemporaryDir dir;
    const auto access = std::make_shared<const SecurityScopedFileAccess>();

    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString png = dir.filePath(u"photo.png"_qs);
    ASSERT_TRUE(picture.save(png));

    const QString pdf = dir.filePath(u"doc.pdf"_qs);
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(200, 400), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::red);
    }
    const QString unknown = quicklook_thumbnail_test::writeFile(dir, u"data.xyz"_qs, QByteArray(64, '\x01'));
    // Named as an image, but not one.
    const QString fake = quicklook_thumbnail_test::writeFile(dir, u"broken.png"_qs, "not a picture");

    struct Case {
        QString path;
        double maxPixel;
        double scale;
        bool isFileIcon;
        QSize size;
    };
    const std::vector<Case> cases{
        {png, 64, 2.0, false, QSize(128, 64)},
        {png, 100, 0.5, false, QSize(100, 50)},   // the scale is at least 1
        {png, 1000, 1.0, false, QSize(300, 150)}, // never enlarged
        {pdf, 64, 1.0, false, QSize(32, 64)},
        {unknown, 64, 1.0, true, QSize(64, 64)},
        {fake, 64, 1.0, true, QSize(64, 64)},
        {dir.path(), 64, 1.0, true, QSize(64, 64)},
        {dir.filePath(u"missing.png"_qs), 64, 1.0, true, QSize(64, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QuickLookThumbnail::Result result =
            QuickLookThumbnail::generateDetailed(*access, c.path, c.maxPixel, c.scale);
        EXPECT_EQ(result.isFileIcon, c.isFileIcon);
        EXPECT_EQ(result.image.size(), c.size);
    }
    // The PDF thumbnail shows the page.
    const QImage page = QuickLookThumbnail::generate(*access, pdf, 64, 1.0);
    EXPECT_GT(page.pixelColor(16, 32).red(), 200);
    EXPECT_LT(page.pixelColor(16, 32).green(), 60);

    // A cache over the generator answers the same picture.
    QuickLookThumbnailCache cache(access);
    const auto cached = cache.cachedDetailed(png, 64, 2.0);
    ASSERT_TRUE(cached.has_value());
    EXPECT_FALSE(cached->isFileIcon);
    EXPECT_EQ(cached->image.size(), QSize(128, 64));
    EXPECT_FALSE(cache.cachedDetailed(dir.filePath(u"missing.png"_qs), 64, 2.0).has_value());
}

} // namespace tulvo::testing
