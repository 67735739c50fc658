#include "ui/SyncStatusBadges.h"

#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {
namespace sync_status_badges_test {

struct VisualCase {
    ClipSyncSituation situation;
    const char* icon;
    QColor color;
    const char* label;
};

TEST(SyncStatusVisual, MapsEachSituationToItsSymbolColourAndLabel)
{
    const auto localization = testing::shippedLocalization();
    const QColor secondary = SyncStatusVisual::secondaryColor();
    const QColor orange = SyncStatusVisual::orangeColor();
    const QColor green = SyncStatusVisual::greenColor();
    const QColor blue = SyncStatusVisual::blueColor();
    using S = ClipSyncSituation;
    const VisualCase cases[] = {
        {S::excluded, "nosign", secondary, "sync.details.state.excluded"},
        {S::recordPending, "arrow.up.circle", orange, "sync.details.state.pending"},
        {S::syncedNoAsset, "checkmark.icloud.fill", green, "sync.details.state.synced"},
        {S::originalUploaded, "checkmark.icloud.fill", green, "sync.details.state.originalUploaded"},
        {S::originalUploading, "icloud.and.arrow.up", orange, "sync.details.state.originalPending"},
        {S::downloadable, "icloud.and.arrow.down", blue, "sync.details.state.downloadable"},
        {S::onlyRemote, "icloud.slash", secondary, "sync.details.state.onlyRemote"},
    };
    for (const VisualCase& c : cases) {
        const SyncStatusVisual visual = SyncStatusVisual::of(c.situation, *localization);
        EXPECT_EQ(visual.icon, QString::fromLatin1(c.icon)) << c.label;
        EXPECT_EQ(visual.color, c.color) << c.label;
        EXPECT_EQ(SyncStatusVisual::labelKey(c.situation), QString::fromLatin1(c.label));
        // The shipped table has a text for each key.
        EXPECT_EQ(visual.label, localization->text(QString::fromLatin1(c.label)));
        EXPECT_NE(visual.label, QString::fromLatin1(c.label));
    }
    EXPECT_NE(SyncStatusVisual::of(S::syncedNoAsset, *localization).label,
              SyncStatusVisual::of(S::originalUploaded, *localization).label);
}

TEST(SyncStatusBadge, OnlyAnActionableBadgeHasTheOutlineAndTheStrongerFill)
{
    testing::widgetApplication();
    const SyncStatusVisual visual{QStringLiteral("nosign"), QColor(0x20, 0x80, 0xE0),
                                  QStringLiteral("Not synced")};
    EXPECT_NEAR(SyncStatusBadge::fill(visual, false).alphaF(), 0.14, 0.005);
    EXPECT_NEAR(SyncStatusBadge::fill(visual, true).alphaF(), 0.22, 0.005);

    auto edgePixel = [&](bool actionable) {
        SyncStatusBadge badge(visual, actionable);
        badge.resize(badge.sizeHint());
        QImage image(badge.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        badge.render(&image);
        // The middle of the top edge: inside the capsule, on its outline when there is one.
        return image.pixelColor(badge.width() / 2, 0);
    };
    const QColor plain = edgePixel(false);
    const QColor outlined = edgePixel(true);
    // The outline (0.5 of the colour) darkens the edge's red channel well below the fill's.
    EXPECT_LT(outlined.red(), plain.red() - 40);
}

TEST(CircularSyncProgress, ShowsAtLeastAShortArcAndAtMostTheWholeCircle)
{
    struct Case {
        double progress;
        double shown;
    };
    for (const Case c :
         {Case{0, 0.03}, Case{-1, 0.03}, Case{0.02, 0.03}, Case{0.5, 0.5}, Case{1, 1}, Case{1.4, 1}})
        EXPECT_DOUBLE_EQ(CircularSyncProgress::shownFraction(c.progress), c.shown) << c.progress;
    EXPECT_DOUBLE_EQ(CircularSyncProgress::shownFraction(std::nan("")), 0.03);
}

TEST(CircularSyncProgress, AnimatesToTheNewFraction)
{
    testing::widgetApplication();
    CircularSyncProgress ring(0.2);
    EXPECT_DOUBLE_EQ(ring.drawnFraction(), 0.2);
    ring.setProgress(0.8);
    EXPECT_DOUBLE_EQ(ring.progress(), 0.8);
    EXPECT_LT(ring.drawnFraction(), 0.8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ring.drawnFraction() == 0.8; }, 2000));
}

// The badges of every situation, actionable and not, and rings at four stages, for review.
TEST(SyncStatusBadgesRendering, DrawsEverySituationInLightAndDark)
{
    testing::widgetApplication();
    const auto localization = testing::shippedLocalization();
    for (const bool dark : {false, true}) {
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x16, 0x1A, 0x26) : QColor(Qt::white));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        using S = ClipSyncSituation;
        for (const S situation : {S::excluded, S::recordPending, S::syncedNoAsset, S::originalUploaded,
                                  S::originalUploading, S::downloadable, S::onlyRemote}) {
            auto* row = new QHBoxLayout;
            const SyncStatusVisual visual = SyncStatusVisual::of(situation, *localization);
            row->addWidget(new SyncStatusBadge(visual, false));
            row->addWidget(new SyncStatusBadge(visual, true));
            row->addStretch();
            column->addLayout(row);
        }
        auto* rings = new QHBoxLayout;
        for (const double progress : {0.0, 0.25, 0.6, 1.0}) {
            auto* ring = new CircularSyncProgress(progress, SyncStatusVisual::orangeColor());
            ring->setFixedSize(16, 16);
            rings->addWidget(ring);
        }
        rings->addStretch();
        column->addLayout(rings);
        window.resize(420, window.sizeHint().height());
        const QImage image = window.grab().toImage();
        const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/ui-renders");
        QDir().mkpath(folder);
        ASSERT_TRUE(image.save(folder + (dark ? QStringLiteral("/sync-badges-dark.png")
                                              : QStringLiteral("/sync-badges-light.png"))));
    }
}

} // namespace sync_status_badges_test
} // namespace tulvo
