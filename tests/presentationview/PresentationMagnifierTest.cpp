#include "presentationview/PresentationMagnifier.h"

#include "PresentationViewApplication.h"

#include "fakes/FakeScreenFrameSource.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "ui/DesktopCompositing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::presentationview_testing {

using tulvo::testing::FakeFrameSource;

using presentationview::LensScreen;
using presentationview::PresentationMagnifier;

class PresentationMagnifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString failure;
        if (!application(&failure)) GTEST_SKIP() << failure.toStdString();
        context.frames = &frames;
        context.mainQueue = queue;
    }

    std::unique_ptr<PresentationMagnifier> make()
    {
        return std::make_unique<PresentationMagnifier>(
            context,
            PresentationMagnifier::Environment{[this] { return pointer; }, [this] { return screens; }});
    }

    FakeFrameSource frames;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    presentationview::PresentationViewContext context;
    QPointF pointer{400, 400};
    std::vector<LensScreen> screens{{1, QRectF(0, 0, 1280, 800), QRectF(0, 30, 1280, 770), 1},
                                    {2, QRectF(1280, 0, 1000, 800), QRectF(1280, 0, 1000, 800), 2}};
};

TEST(PresentationMagnifierGeometry, SourceSquareAndGapFollowTheZoom)
{
    struct Case {
        double zoom, side, gap;
    };
    for (const Case c : {Case{2.5, 104, 64}, Case{6, 260.0 / 6, 260.0 / 12 + 12},
                         Case{1.5, 260 / 1.5, 130 / 1.5 + 12}, Case{0.5, 260, 142}}) {
        EXPECT_DOUBLE_EQ(PresentationMagnifier::sourceSide(c.zoom), c.side) << c.zoom;
        EXPECT_DOUBLE_EQ(PresentationMagnifier::gap(c.zoom), c.gap) << c.zoom;
    }
}

TEST(PresentationMagnifierGeometry, LensOriginUsesTheFreeAreaOfThePointersScreen)
{
    const std::vector<LensScreen> screens{{1, QRectF(0, 0, 1280, 800), QRectF(0, 30, 1280, 770), 1}};
    const QSizeF lens(260, 260);
    EXPECT_EQ(PresentationMagnifier::origin(QPointF(400, 500), lens, 2.5, screens), QPointF(464, 176));
    // 50 from the right edge: left of the pointer; near the top of the free area: below it.
    EXPECT_EQ(PresentationMagnifier::origin(QPointF(1230, 100), lens, 2.5, screens), QPointF(906, 164));
    // Without screens the lens stays in a rectangle of its own size at the origin.
    EXPECT_EQ(PresentationMagnifier::origin(QPointF(1230, 100), lens, 2.5, {}), QPointF(0, 0));
}

TEST(PresentationMagnifierGeometry, SourceSquareStaysOnTheDisplay)
{
    const LensScreen screen{2, QRectF(1280, 0, 1000, 800), QRectF(1280, 0, 1000, 800), 2};
    EXPECT_EQ(PresentationMagnifier::sourceRect(QPointF(1780, 400), 2.5, screen), QRectF(448, 348, 104, 104));
    EXPECT_EQ(PresentationMagnifier::sourceRect(QPointF(1282, 3), 2.5, screen), QRectF(0, 0, 104, 104));
    EXPECT_EQ(PresentationMagnifier::sourceRect(QPointF(2279, 799), 2.5, screen), QRectF(896, 696, 104, 104));
}

TEST_F(PresentationMagnifierTest, StartsOnceAndFollowsThePointer)
{
    auto magnifier = make();
    magnifier->start();
    QWidget* panel = magnifier->panel();
    ASSERT_NE(panel, nullptr);
    magnifier->start();
    EXPECT_EQ(magnifier->panel(), panel);
    EXPECT_EQ(frames.attempts, 1);
    EXPECT_EQ(panel->geometry(), QRect(464, 76, 260, 260));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(frames.targets.back().displayID, 1u);
    EXPECT_EQ(frames.configurations.back().outputPixels, QSize(104, 104));
    EXPECT_EQ(frames.configurations.back().framesPerSecond, 60);

    pointer = QPointF(500, 450);
    magnifier->tick();
    EXPECT_EQ(panel->pos(), QPoint(564, 126));
    EXPECT_EQ(frames.sourceRects.back(), QRectF(448, 398, 104, 104));
    EXPECT_EQ(frames.attempts, 1);
    EXPECT_EQ(magnifier->lastPointer(), pointer);
}

TEST_F(PresentationMagnifierTest, FramesReachTheLensAndNewerOnesReplaceWaitingOnes)
{
    auto magnifier = make();
    magnifier->start();
    EXPECT_TRUE(magnifier->view()->image().isNull());
    frames.frame(Qt::red);
    frames.frame(Qt::green);
    queue->runPending();
    ASSERT_FALSE(magnifier->view()->image().isNull());
    EXPECT_EQ(magnifier->view()->image().pixelColor(5, 5), QColor(Qt::green));
    // One hop for both frames: the red one was replaced before the main thread took it.
    frames.frame(Qt::blue);
    queue->runPending();
    EXPECT_EQ(magnifier->view()->image().pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(PresentationMagnifierTest, AnotherDisplayOrZoomStartsAnotherStream)
{
    auto magnifier = make();
    magnifier->start();
    pointer = QPointF(1780, 400);
    magnifier->tick();
    EXPECT_EQ(frames.stopped, 1);
    ASSERT_EQ(frames.targets.size(), 2u);
    EXPECT_EQ(frames.targets.back().displayID, 2u);
    EXPECT_EQ(frames.targets.back().sourceRect, QRectF(448, 348, 104, 104));
    // Device pixels of the second display: twice the logical side.
    EXPECT_EQ(frames.configurations.back().outputPixels, QSize(208, 208));

    // Another zoom reads a square of another size.
    magnifier->setZoom(4);
    magnifier->tick();
    EXPECT_EQ(frames.targets.size(), 3u);
    EXPECT_EQ(frames.configurations.back().outputPixels, QSize(130, 130));
}

TEST_F(PresentationMagnifierTest, StopDropsAFrameOnItsWay)
{
    auto magnifier = make();
    magnifier->start();
    frames.frame(Qt::red);
    magnifier->stop();
    EXPECT_EQ(magnifier->panel(), nullptr);
    EXPECT_EQ(frames.stopped, 1);
    // Sentinel: the queued hop runs and changes nothing; a restart shows the empty lens.
    queue->runPending();
    magnifier->start();
    queue->runPending();
    EXPECT_TRUE(magnifier->view()->image().isNull());
}

TEST_F(PresentationMagnifierTest, FailingStreamIsRetriedAfterAQuarterSecondOfTicks)
{
    frames.fails = true;
    auto magnifier = make();
    magnifier->start();
    EXPECT_EQ(frames.attempts, 1);
    for (int i = 0; i < PresentationMagnifier::kRetryTicks; ++i)
        magnifier->tick();
    EXPECT_EQ(frames.attempts, 1);
    // The lens still follows the pointer meanwhile.
    pointer = QPointF(600, 600);
    frames.fails = false;
    magnifier->tick();
    EXPECT_EQ(frames.attempts, 2);
    EXPECT_EQ(magnifier->panel()->pos(), QPoint(664, 276));
}

TEST_F(PresentationMagnifierTest, StreamThatEndsByItselfIsStartedAgainLater)
{
    auto magnifier = make();
    magnifier->start();
    frames.stopHandler(QStringLiteral("display gone"));
    queue->runPending();
    EXPECT_EQ(frames.stopped, 1);
    for (int i = 0; i < PresentationMagnifier::kRetryTicks; ++i)
        magnifier->tick();
    EXPECT_EQ(frames.attempts, 1);
    magnifier->tick();
    EXPECT_EQ(frames.attempts, 2);
}

TEST_F(PresentationMagnifierTest, ReseatPutsTheLensByTheLastPointerAndReadsAfresh)
{
    auto magnifier = make();
    magnifier->start();
    screens[0].available = QRectF(0, 0, 1280, 800);
    magnifier->reseat();
    EXPECT_EQ(frames.stopped, 1);
    EXPECT_EQ(magnifier->panel()->pos(), QPoint(464, 76));
    magnifier->tick();
    EXPECT_EQ(frames.attempts, 2);
}

} // namespace tulvo::presentationview_testing
