#include "recordingchrome/RecordingEffectsView.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tulvo {
namespace recording_effects_view_test {

class RecordingEffectsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        view = std::make_unique<RecordingEffectsView>(clock, mainQueue);
        view->resize(800, 600);
    }
    void TearDown() override
    {
        view.reset();
        clock->close();
    }

    // The view drawn over a mid-grey background, as it is composed over the screen.
    QImage rendered() const
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(128, 128, 128));
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // The view drawn alone, as a window that cannot blend with the screen shows it.
    QImage renderedAlone() const
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<RecordingEffectsView> view;
};

// ---- Pointer highlight ----

TEST_F(RecordingEffectsViewTest, HighlightFollowsThePointerOnlyWhileVisibleAndTakesTheColourAtOnce)
{
    const QColor grey(128, 128, 128);
    EXPECT_FALSE(view->isSpotlightVisible());
    EXPECT_EQ(rendered().pixelColor(200, 150), grey);

    view->updateSpotlight(QPointF(200, 150), true);
    EXPECT_TRUE(view->isSpotlightVisible());
    EXPECT_EQ(view->spotlightCentre(), QPointF(200, 150));
    const QColor yellowish = rendered().pixelColor(200, 150);
    EXPECT_GT(yellowish.red(), yellowish.blue() + 40) << "the default glow is yellow";

    view->setHighlight(QColor::fromRgbF(0, 0.48f, 1));
    const QColor bluish = rendered().pixelColor(200, 150);
    EXPECT_GT(bluish.blue(), bluish.red() + 40) << "recoloured without waiting for a move";
    EXPECT_EQ(rendered().pixelColor(200 + 60, 150), grey) << "the glow is 110 across";

    view->updateSpotlight(QPointF(400, 300), false);
    EXPECT_FALSE(view->isSpotlightVisible());
    EXPECT_EQ(rendered().pixelColor(400, 300), grey);

    view->updateSpotlight(QPointF(400, 300), true);
    view->hideSpotlight();
    EXPECT_FALSE(view->isSpotlightVisible());
    EXPECT_EQ(rendered().pixelColor(400, 300), grey);
}

// ---- Click rings ----

TEST_F(RecordingEffectsViewTest, RingGrowsAndFadesOverItsDurationAndIsGoneAfterHalfASecond)
{
    view->ripple(QPointF(100, 100));
    ASSERT_EQ(view->rings().size(), 1u);
    EXPECT_DOUBLE_EQ(view->rings()[0].radius, 6.5);
    EXPECT_DOUBLE_EQ(view->rings()[0].opacity, 0.85);

    clock->advance(0.2);
    ASSERT_EQ(view->rings().size(), 1u);
    const double midRadius = view->rings()[0].radius;
    EXPECT_GT(midRadius, 6.5);
    EXPECT_LT(midRadius, 26);
    EXPECT_GT(view->rings()[0].opacity, 0);
    EXPECT_LT(view->rings()[0].opacity, 0.85);

    clock->advance(0.25); // 0.45 s
    ASSERT_EQ(view->rings().size(), 1u);
    EXPECT_DOUBLE_EQ(view->rings()[0].radius, 26);
    EXPECT_DOUBLE_EQ(view->rings()[0].opacity, 0);

    clock->advance(0.049);
    EXPECT_EQ(view->rings().size(), 1u);
    clock->advance(0.002);
    EXPECT_TRUE(view->rings().empty());
    clock->advance(0.05);
    EXPECT_EQ(clock->pendingWorkCount(), 0) << "no frames are asked for once nothing moves";
}

TEST_F(RecordingEffectsViewTest, RunningRingsKeepTheirColourWhenTheHighlightChanges)
{
    view->ripple(QPointF(100, 100));
    view->setHighlight(Qt::red);
    clock->advance(0.1);
    view->ripple(QPointF(300, 100));
    const auto rings = view->rings();
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].color, QColor::fromRgbF(1, 0.8f, 0));
    EXPECT_EQ(rings[1].color, QColor(Qt::red));

    const QImage image = rendered();
    const QColor onRing = image.pixelColor(300 + 6, 100);
    EXPECT_GT(onRing.red(), onRing.green() + 40) << "the new ring is drawn red";
}

// ---- Key pill ----

TEST_F(RecordingEffectsViewTest, PlainCharactersJoinIntoOneWordWhileThePillShows)
{
    for (const char* letter : {"H", "E", "L", "L", "O"}) {
        view->showKeyCombo(QString::fromLatin1(letter), true);
        clock->advance(0.3);
    }
    EXPECT_EQ(view->pillText(), QStringLiteral("HELLO"));
    EXPECT_DOUBLE_EQ(view->pillOpacity(), 1);

    clock->advance(1.3); // more than 1.2 s since the last key: the pill fades out
    EXPECT_DOUBLE_EQ(view->pillOpacity(), 0);
    view->showKeyCombo(QStringLiteral("A"), true);
    EXPECT_EQ(view->pillText(), QStringLiteral("A"));
}

TEST_F(RecordingEffectsViewTest, RunStopsJoiningAfterEighteenCharacters)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    for (const QChar letter : letters)
        view->showKeyCombo(QString(letter), true);
    EXPECT_EQ(view->pillText(), QStringLiteral("ST")) << "the 19th starts a new text, the 20th joins it";

    view->hideKeyPill();
    for (const QChar letter : letters.left(18))
        view->showKeyCombo(QString(letter), true);
    EXPECT_EQ(view->pillText(), letters.left(18));
}

TEST_F(RecordingEffectsViewTest, ShortcutsAndHidingStartNewTexts)
{
    struct Step {
        const char* text;
        bool plain;
        const char* shown;
    };
    const Step steps[] = {{"A", true, "A"}, {"Ctrl", false, "Ctrl"},     {"Ctrl+S", false, "Ctrl+S"},
                          {"B", true, "B"}, {"\u2423", true, "B\u2423"}, {"C", true, "B\u2423C"}};
    for (const Step& step : steps) {
        view->showKeyCombo(QString::fromUtf8(step.text), step.plain);
        EXPECT_EQ(view->pillText(), QString::fromUtf8(step.shown)) << step.text;
    }
    view->hideKeyPill();
    EXPECT_DOUBLE_EQ(view->pillOpacity(), 0);
    view->showKeyCombo(QStringLiteral("D"), true);
    EXPECT_EQ(view->pillText(), QStringLiteral("D")) << "hiding ends the run";
}

TEST_F(RecordingEffectsViewTest, PillSitsCentredAboveTheBottomEdgeAndFadesAfterItsDelay)
{
    view->showKeyCombo(QStringLiteral("A"), true);
    const QRectF pill = view->pillFrame();
    EXPECT_DOUBLE_EQ(pill.width(), 44);
    EXPECT_DOUBLE_EQ(pill.height(), 34);
    EXPECT_DOUBLE_EQ(pill.center().x(), 400);
    EXPECT_DOUBLE_EQ(pill.bottom(), 600 - 26);
    const QColor inside = rendered().pixelColor(pill.left() + 4, pill.center().y());
    EXPECT_LT(inside.red(), 60) << "the pill is dark";

    view->showKeyCombo(QStringLiteral("Ctrl+Alt+Shift+Super+PgDown"), false);
    EXPECT_GT(view->pillFrame().width(), 44);
    EXPECT_DOUBLE_EQ(view->pillFrame().width(), RecordingEffectsView::pillWidth(view->pillText()));

    clock->advance(1.19);
    EXPECT_DOUBLE_EQ(view->pillOpacity(), 1);
    clock->advance(0.01 + 0.35 / 2);
    EXPECT_GT(view->pillOpacity(), 0.3);
    EXPECT_LT(view->pillOpacity(), 0.7);
    clock->advance(0.35);
    EXPECT_DOUBLE_EQ(view->pillOpacity(), 0);
    EXPECT_EQ(rendered().pixelColor(pill.left() + 4, pill.center().y()), QColor(128, 128, 128));
}

TEST_F(RecordingEffectsViewTest, ResetHidesGlowAndPill)
{
    view->updateSpotlight(QPointF(10, 10), true);
    view->showKeyCombo(QStringLiteral("Esc"), false);
    view->reset();
    EXPECT_FALSE(view->isSpotlightVisible());
    EXPECT_DOUBLE_EQ(view->pillOpacity(), 0);
    clock->advance(5);
    EXPECT_DOUBLE_EQ(view->pillOpacity(), 0) << "no fade timer survives the reset";
}

// ---- Without blending ----

// A window that cannot blend shows every half-transparent pixel dark: the rings and the pill are solid
// there, and the window is shaped to what is drawn.
TEST_F(RecordingEffectsViewTest, SolidRingsAndPillAreWhatTheDrawnRegionHolds)
{
    int changes = 0;
    QObject::connect(view.get(), &RecordingEffectsView::drawingChanged, [&] { ++changes; });
    view->setTranslucent(false);
    EXPECT_TRUE(view->drawnRegion().isEmpty());

    view->ripple(QPointF(100, 100));
    view->showKeyCombo(QStringLiteral("Ctrl+C"), false);
    EXPECT_GT(changes, 0);
    changes = 0;
    clock->advance(0.3);
    EXPECT_GT(changes, 0) << "each animation frame is a change";

    ASSERT_EQ(view->rings().size(), 1u);
    const RecordingEffectsView::Ring ring = view->rings()[0];
    EXPECT_DOUBLE_EQ(ring.opacity, 1) << "a solid ring keeps its colour while it grows";
    const QImage image = renderedAlone();
    const QPoint onRing(int(std::floor(100 + ring.radius - 0.5)), 100);
    EXPECT_EQ(image.pixelColor(onRing), QColor(255, 204, 0)) << "the ring in the effect colour, opaque";
    const QRegion drawn = view->drawnRegion();
    EXPECT_TRUE(drawn.contains(onRing));
    EXPECT_FALSE(drawn.contains(QPoint(100, 100))) << "the ring's middle is not drawn";
    EXPECT_FALSE(drawn.contains(QPoint(100 + 40, 100)));

    const QRectF pill = view->pillFrame();
    const QPoint inPill(int(pill.left()) + 4, int(pill.center().y()));
    EXPECT_EQ(image.pixelColor(inPill).alpha(), 255) << "the pill is solid";
    EXPECT_LT(image.pixelColor(inPill).red(), 80) << "and dark";
    EXPECT_TRUE(drawn.contains(pill.center().toPoint()));
    EXPECT_TRUE(drawn.contains(inPill));
    EXPECT_FALSE(drawn.contains(QPoint(int(pill.left()) - 4, int(pill.center().y()))));
    EXPECT_FALSE(drawn.contains(QPoint(400, int(pill.top()) - 4)));

    // Every pixel drawn at all lies in the region.
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            outside += qAlpha(image.pixel(x, y)) > 0 && !drawn.contains(QPoint(x, y));
    EXPECT_EQ(outside, 0);

    // The ring goes after half a second, the pill once its fade has run.
    clock->advance(0.25);
    EXPECT_TRUE(view->rings().empty());
    EXPECT_FALSE(view->drawnRegion().contains(onRing));
    EXPECT_TRUE(view->drawnRegion().contains(inPill));
    clock->advance(RecordingEffectsView::pillHoldSeconds + RecordingEffectsView::pillFadeSeconds);
    EXPECT_TRUE(view->drawnRegion().isEmpty());
    EXPECT_EQ(renderedAlone().pixelColor(inPill).alpha(), 0);
}

TEST_F(RecordingEffectsViewTest, TheGlowIsADiscOfTheDrawnRegion)
{
    view->updateSpotlight(QPointF(200, 150), true);
    const QRegion drawn = view->drawnRegion();
    EXPECT_TRUE(drawn.contains(QPoint(200, 150)));
    EXPECT_TRUE(drawn.contains(QPoint(200 + 50, 150)));
    EXPECT_FALSE(drawn.contains(QPoint(200 + 45, 150 + 45)));
    view->hideSpotlight();
    EXPECT_TRUE(view->drawnRegion().isEmpty());
}

} // namespace recording_effects_view_test
} // namespace tulvo
