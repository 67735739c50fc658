#include "ui/SourceAppIcon.h"

#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"
#include "ui/IconThemeLookup.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace tulvo {
namespace source_app_icon_test {

// One installed application, "org.example.Editor", whose entry names the theme icon "editor": a
// 100-pixel red square with a 5-pixel blue frame, in a hicolor theme of its own.
class SourceAppIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        const QString themes = m_root.filePath(QStringLiteral("icons"));
        QDir().mkpath(themes + QStringLiteral("/hicolor/128x128/apps"));
        QFile index(themes + QStringLiteral("/hicolor/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(
            "[Icon "
            "Theme]\nName=Hicolor\nDirectories=128x128/apps\n[128x128/apps]\nSize=128\nType=Threshold\n");
        index.close();
        QImage icon(100, 100, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        QPainter(&icon).fillRect(5, 5, 90, 90, Qt::red);
        ASSERT_TRUE(icon.save(themes + QStringLiteral("/hicolor/128x128/apps/editor.png")));

        SourceAppIcon::Services services;
        services.iconName = [this](const QString& id) -> std::optional<QString> {
            ++m_lookups;
            if (id == u"org.example.Editor" || (m_installedLater && id == u"org.example.Later"))
                return QStringLiteral("editor");
            return std::nullopt;
        };
        services.themes = std::make_shared<IconThemeLookup>(QStringList{themes}, QStringList{});
        services.executor = &m_executor;
        services.mainQueue = m_mainQueue;
        m_icons = std::make_unique<SourceAppIcon>(std::move(services));
    }

    static SourceApp app(const char* id) { return SourceApp{QString::fromLatin1(id), std::nullopt}; }

    QTemporaryDir m_root;
    std::atomic<int> m_lookups = 0;
    std::atomic<bool> m_installedLater = false;
    ManualExecutor m_executor;
    std::shared_ptr<ManualMainQueue> m_mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::unique_ptr<SourceAppIcon> m_icons;
};

TEST(SourceAppIconKeys, NameTheIdSizeZoomAndAppearance)
{
    EXPECT_EQ(SourceAppIcon::bitmapKey(QStringLiteral("org.a"), 32, false, 1.2),
              QStringLiteral("org.a@32.0x1.2"));
    EXPECT_EQ(SourceAppIcon::bitmapKey(QStringLiteral("org.a"), 32, true, 1.2),
              QStringLiteral("org.a@32.0x1.2-dark"));
    EXPECT_EQ(SourceAppIcon::bitmapKey(QStringLiteral("org.a"), 15.25, false, 1),
              QStringLiteral("org.a@15.25x1.0"));
    EXPECT_EQ(SourceAppIcon::bitmapKey(QStringLiteral("org.a"), 0.1, false, 1e-7),
              QStringLiteral("org.a@0.1x1e-07"));

    struct Case {
        double points;
        int pixels;
    };
    for (const Case c :
         {Case{15.5, 31}, Case{15.25, 31}, Case{32, 64}, Case{0.2, 1}, Case{0, 0}, Case{-4, 0}})
        EXPECT_EQ(SourceAppIcon::pixelSide(c.points), c.pixels) << c.points;
}

TEST_F(SourceAppIconTest, ASourceWithoutIdentifierGivesNothingAndKeepsNothing)
{
    EXPECT_EQ(m_icons->iconFile(SourceApp{std::nullopt, QStringLiteral("Editor")}), std::nullopt);
    EXPECT_EQ(m_icons->bitmap(SourceApp{std::nullopt, QStringLiteral("Editor")}, 32, false, 1), std::nullopt);
    EXPECT_EQ(m_icons->cachedBitmap(SourceApp{QString(), std::nullopt}, 32, false, 1), std::nullopt);
    EXPECT_EQ(m_icons->cachedIconCount(), 0u);
    EXPECT_EQ(m_icons->cachedBitmapCount(), 0u);
    EXPECT_EQ(m_lookups, 0);
    EXPECT_EQ(m_executor.pending(), 0u);
}

TEST_F(SourceAppIconTest, AMissingApplicationIsRememberedAsMissing)
{
    EXPECT_EQ(m_icons->bitmap(app("org.example.Later"), 32, false, 1), std::nullopt);
    m_installedLater = true;
    EXPECT_EQ(m_icons->iconFile(app("org.example.Later")), std::nullopt);
    EXPECT_EQ(m_icons->bitmap(app("org.example.Later"), 32, false, 1), std::nullopt);
    EXPECT_EQ(m_lookups, 1);
    EXPECT_EQ(m_icons->cachedIconCount(), 1u);
    EXPECT_EQ(m_icons->cachedBitmapCount(), 1u);
}

TEST_F(SourceAppIconTest, BitmapsAreTwiceTheirPointsAndReportTheirPoints)
{
    for (const double points : {32.0, 15.5, 15.25}) {
        const auto image = m_icons->bitmap(app("org.example.Editor"), points, false, 1);
        ASSERT_TRUE(image);
        const int side = SourceAppIcon::pixelSide(points);
        EXPECT_EQ(image->size(), QSize(side, side));
        EXPECT_NEAR(image->deviceIndependentSize().width(), points, 1e-9);
        EXPECT_NEAR(image->deviceIndependentSize().height(), points, 1e-9);
    }
    EXPECT_EQ(m_lookups, 1);
}

TEST_F(SourceAppIconTest, AZoomAboveOneCropsTheIconAndBelowOneLeavesMargins)
{
    auto pixel = [](const QImage& image, int x, int y) { return image.pixelColor(x, y); };
    const QImage whole = *m_icons->bitmap(app("org.example.Editor"), 32, false, 1);
    EXPECT_EQ(pixel(whole, 1, 32), QColor(Qt::blue));
    EXPECT_EQ(pixel(whole, 32, 32), QColor(Qt::red));

    // 76.8 pixels drawn from -6.4: the 5 % frame (3.84 pixels) lies outside the bitmap.
    const QImage filled = *m_icons->bitmap(app("org.example.Editor"), 32, false, SourceAppIcon::fillTileZoom);
    EXPECT_EQ(pixel(filled, 0, 32), QColor(Qt::red));
    EXPECT_EQ(pixel(filled, 32, 0), QColor(Qt::red));

    const QImage small = *m_icons->bitmap(app("org.example.Editor"), 32, false, 0.5);
    EXPECT_EQ(pixel(small, 2, 2).alpha(), 0);
    EXPECT_EQ(pixel(small, 32, 32), QColor(Qt::red));
}

TEST_F(SourceAppIconTest, EachKeyIsDrawnOnceAndDarkAndLightAreKeptApart)
{
    const auto light = m_icons->bitmap(app("org.example.Editor"), 32, false, 1.2);
    const auto again = m_icons->bitmap(app("org.example.Editor"), 32, false, 1.2);
    const auto dark = m_icons->bitmap(app("org.example.Editor"), 32, true, 1.2);
    ASSERT_TRUE(light && again && dark);
    EXPECT_EQ(light->cacheKey(), again->cacheKey());
    EXPECT_NE(light->cacheKey(), dark->cacheKey());
    EXPECT_EQ(m_icons->cachedBitmapCount(), 2u);
    EXPECT_EQ(m_icons->cachedIconCount(), 1u);
}

TEST_F(SourceAppIconTest, ViewsGetTheBitmapInTheBackgroundOnceAndAreToldWhenItIsReady)
{
    QSignalSpy ready(m_icons.get(), &SourceAppIcon::bitmapReady);
    EXPECT_EQ(m_icons->cachedBitmap(app("org.example.Editor"), 24, false, 1), std::nullopt);
    EXPECT_EQ(m_icons->cachedBitmap(app("org.example.Editor"), 24, false, 1), std::nullopt);
    EXPECT_EQ(m_executor.pending(), 1u);
    EXPECT_EQ(m_lookups, 0);

    ASSERT_TRUE(m_executor.runNext());
    EXPECT_EQ(ready.count(), 0); // announced on the main thread only
    m_mainQueue->runPending();
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.front().front().toString(), QStringLiteral("org.example.Editor"));
    const auto image = m_icons->cachedBitmap(app("org.example.Editor"), 24, false, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(48, 48));
    EXPECT_EQ(m_executor.pending(), 0u);
}

TEST_F(SourceAppIconTest, WorkLeftBehindByADestroyedCacheDoesNothing)
{
    EXPECT_EQ(m_icons->cachedBitmap(app("org.example.Editor"), 24, false, 1), std::nullopt);
    m_icons.reset();
    EXPECT_TRUE(m_executor.runNext());
    m_mainQueue->runPending();
    EXPECT_EQ(m_lookups, 0);
}

TEST_F(SourceAppIconTest, ConcurrentCallersAllSeeTheSameImage)
{
    std::vector<std::thread> threads;
    std::vector<qint64> keys(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(
            [&, i] { keys[i] = m_icons->bitmap(app("org.example.Editor"), 20, false, 1)->cacheKey(); });
    for (auto& thread : threads)
        thread.join();
    for (const qint64 key : keys)
        EXPECT_EQ(key, keys.front());
    EXPECT_EQ(m_icons->cachedBitmapCount(), 1u);
}

} // namespace source_app_icon_test
} // namespace tulvo
