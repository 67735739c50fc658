#include "pinimage/PinnedImageInteractiveHostView.h"

#include "fakes/FakeTextRecognizer.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SpinUntil.h"
#include "fakes/WidgetTestApplication.h"
#include "livetext/ImageAnalysis.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageSupport.h"
#include "pinsession/PinnedImageTransformAnimating.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tulvo::pinned_image_host_view_testing {

using Edge = PinnedImageResizeEdge;

struct EdgeCase {
    const char* name;
    QSize view;
    QPointF point;
    std::optional<Edge> expected;
};

class PinnedImageHostEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(PinnedImageHostEdgeTest, TheEdgeUnderThePoint)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    PinnedImageInteractiveHostView view({texts});
    view.resize(GetParam().view);
    EXPECT_EQ(view.resizeEdge(GetParam().point), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ReachOfEdgesAndCorners, PinnedImageHostEdgeTest,
    ::testing::Values(EdgeCase{"eightOutsideTheLeftEdge", {200, 100}, {-8, 50}, Edge::left},
                      EdgeCase{"nineOutsideIsNothing", {200, 100}, {-9, 50}, std::nullopt},
                      EdgeCase{"eightInsideTheRightEdge", {200, 100}, {192, 50}, Edge::right},
                      EdgeCase{"tenInsideAnEdgeIsNothing", {200, 100}, {10, 50}, std::nullopt},
                      EdgeCase{"theTopIsTheSmallerY", {200, 100}, {100, 3}, Edge::top},
                      EdgeCase{"theBottom", {200, 100}, {100, 105}, Edge::bottom},
                      EdgeCase{"tenInsideBothIsTheCorner", {200, 100}, {10, 10}, Edge::topLeft},
                      EdgeCase{"twelveInsideBothIsTheCorner", {200, 100}, {188, 88}, Edge::bottomRight},
                      EdgeCase{"thirteenInsideIsNoCorner", {200, 100}, {13, 13}, std::nullopt},
                      EdgeCase{"aNarrowViewPrefersTheLeftCorner", {20, 100}, {10, 2}, Edge::topLeft},
                      EdgeCase{"theMiddleIsNothing", {200, 100}, {100, 50}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PinnedImageHostEdgeZoomTest, AZoomedPinHasNoEdges)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    PinnedImageInteractiveHostView view({texts});
    view.resize(200, 100);
    view.setViewportUnitRect(QRectF(0.2, 0.2, 0.5, 0.5));
    for (QPointF point : {QPointF(-8, 50), QPointF(10, 10), QPointF(199, 99)})
        EXPECT_EQ(view.resizeEdge(point), std::nullopt);
}

TEST(PinnedImageHostNearnessTest, NearnessFallsOverNinetyPixelsOrTheHeight)
{
    EXPECT_DOUBLE_EQ(PinnedImageInteractiveHostView::topNearness(0, 400), 1);
    EXPECT_DOUBLE_EQ(PinnedImageInteractiveHostView::topNearness(45, 400), 0.5);
    EXPECT_DOUBLE_EQ(PinnedImageInteractiveHostView::topNearness(90, 400), 0);
    EXPECT_DOUBLE_EQ(PinnedImageInteractiveHostView::topNearness(200, 400), 0);
    EXPECT_DOUBLE_EQ(PinnedImageInteractiveHostView::topNearness(30, 60), 0.5);
    EXPECT_DOUBLE_EQ(PinnedImageInteractiveHostView::topNearness(-5, 60), 1);
    EXPECT_DOUBLE_EQ(PinnedImageInteractiveHostView::topNearness(0, 0), 0);
}

// A frameless window holding the view, as the pin window will.
class PinnedImageHostPointerTest : public ::testing::Test {
protected:
    PinnedImageHostPointerTest()
    {
        testing::widgetApplication();
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(300, 200, 200, 100);
        view = new PinnedImageInteractiveHostView({texts}, &window);
        view->setGeometry(0, 0, 200, 100);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        view->setSourceImage(image);
        view->onToggleVideoPlayback = [this] { ++toggles; };
        view->onDragStarted = [this] { ++dragStarts; };
        view->onPan = [this](QPointF delta) { pans.push_back(delta); };
        view->onDoubleClick = [this] { ++doubleClicks; };
    }

    // `global` is a screen point; the view gets it where the window is now.
    void send(QEvent::Type type, QPointF global, Qt::MouseButtons buttons)
    {
        const QPointF local = global - QPointF(window.pos());
        QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    // Press at `from` (view coordinates at the press), drag through `steps` (pointer offsets from the
    // press), release at the last one.
    void pressDragRelease(QPointF from, const std::vector<QPointF>& steps)
    {
        const QPointF start = from + QPointF(window.pos());
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (QPointF step : steps)
            send(QEvent::MouseMove, start + step, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + (steps.empty() ? QPointF() : steps.back()), Qt::NoButton);
    }

    QApplication* application = testing::widgetApplication();
    KeyLocalizer texts;
    QWidget window;
    PinnedImageInteractiveHostView* view = nullptr;
    int toggles = 0;
    int dragStarts = 0;
    int doubleClicks = 0;
    std::vector<QPointF> pans;
};

// Events sent through the application carry whole screen pixels.
TEST_F(PinnedImageHostPointerTest, APressMovedTwoPixelsIsStillAClickButThreeIsADrag)
{
    pressDragRelease({100, 50}, {{2, 2}});
    EXPECT_EQ(toggles, 1);
    pressDragRelease({100, 50}, {{3, 0}});
    EXPECT_EQ(toggles, 1);
    // Back where it started: it was a drag all the same.
    pressDragRelease({100, 50}, {{0, -3}, {0, 0}});
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(dragStarts, 3);
}

TEST_F(PinnedImageHostPointerTest, ADragMovesTheWindowFromTheFirstStep)
{
    const QPoint origin = window.pos();
    const QPointF start = QPointF(origin) + QPointF(100, 50);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(1, 0), Qt::LeftButton);
    EXPECT_EQ(window.pos(), origin + QPoint(1, 0));
    send(QEvent::MouseMove, start + QPointF(-10, 20), Qt::LeftButton);
    EXPECT_EQ(window.pos(), origin + QPoint(-10, 20));
    send(QEvent::MouseButtonRelease, start + QPointF(-10, 20), Qt::NoButton);
    EXPECT_TRUE(pans.empty());
}

TEST_F(PinnedImageHostPointerTest, AZoomedPinPansByTheStepsInsteadOfMoving)
{
    view->setViewportUnitRect(QRectF(0, 0, 0.5, 0.5));
    const QPoint origin = window.pos();
    // An edge press pans too: a zoomed pin has no edges.
    pressDragRelease({2, 50}, {{5, 0}, {5, 3}, {1, 3}});
    EXPECT_EQ(window.pos(), origin);
    ASSERT_EQ(pans.size(), 3u);
    EXPECT_EQ(pans[0], QPointF(5, 0));
    EXPECT_EQ(pans[1], QPointF(0, 3));
    EXPECT_EQ(pans[2], QPointF(-4, 0));
}

TEST_F(PinnedImageHostPointerTest, AnEdgePressResizesAndIsNeverAClick)
{
    std::vector<std::pair<Edge, QPointF>> resizes;
    view->onResizeEdge = [&](const QRectF& frame, Edge edge, QPointF start, QPointF current) {
        EXPECT_EQ(frame, QRectF(window.geometry()));
        resizes.emplace_back(edge, current - start);
    };
    pressDragRelease({199, 99}, {{1, 1}});
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].first, Edge::bottomRight);
    EXPECT_EQ(resizes[0].second, QPointF(1, 1));
    EXPECT_EQ(toggles, 0);
    EXPECT_EQ(dragStarts, 0);
}

TEST_F(PinnedImageHostPointerTest, ADoubleClickClosesButNotWhileSelectingText)
{
    const QPointF middle = QPointF(window.pos()) + QPointF(100, 50);
    send(QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
    EXPECT_EQ(doubleClicks, 1);
    view->setSelectingImageText(true);
    send(QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
    pressDragRelease({100, 50}, {{30, 0}});
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(dragStarts, 0);
    EXPECT_EQ(toggles, 0);
}

TEST_F(PinnedImageHostPointerTest, AHorizontalScrollDoesNothingAndANotchIsOneStep)
{
    std::vector<std::pair<double, bool>> scrolls;
    view->onScroll = [&](double delta, bool precise, QPointF) { scrolls.emplace_back(delta, precise); };
    auto wheel = [&](QPoint pixels, QPoint angle) {
        QWheelEvent event(QPointF(50, 50), QPointF(350, 250), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    wheel({}, {120, 0});
    wheel({}, {0, 120});
    wheel({0, -6}, {0, -45});
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0], std::make_pair(1.0, false));
    EXPECT_EQ(scrolls[1], std::make_pair(-6.0, true));
}

TEST_F(PinnedImageHostPointerTest, TheCropDisplayFollowsViewportTurnsAndMirrors)
{
    EXPECT_FALSE(view->isCropDisplay());
    view->setRotationQuarterTurns(4);
    EXPECT_FALSE(view->isCropDisplay());
    view->setRotationQuarterTurns(1);
    EXPECT_TRUE(view->isCropDisplay());
    view->setRotationQuarterTurns(0);
    view->setFlipVertical(true);
    EXPECT_TRUE(view->isCropDisplay());
    view->setFlipVertical(false);
    view->setViewportUnitRect(QRectF(0, 0, 0.5, 0.5));
    EXPECT_TRUE(view->isCropDisplay());
    view->setViewportUnitRect(std::nullopt);
    EXPECT_FALSE(view->isCropDisplay());
}

TEST_F(PinnedImageHostPointerTest, AMirrorCompletesOnceAndACommitEndsItWithOneRefresh)
{
    std::vector<std::string> calls;
    view->animateFlipHorizontal([&] { calls.push_back("mirrored"); });
    EXPECT_TRUE(view->isAnimatingTransform());
    // While it runs, new values do not change the display.
    view->setFlipHorizontal(true);
    EXPECT_FALSE(view->isCropDisplay());
    view->commitDisplayedTransform(0, true, false);
    EXPECT_FALSE(view->isAnimatingTransform());
    EXPECT_TRUE(view->isCropDisplay());
    EXPECT_EQ(calls, std::vector<std::string>{"mirrored"});

    view->animateFlipVertical([&] { calls.push_back("mirrored again"); });
    ASSERT_TRUE(testing::spinUntil([&] { return calls.size() == 2; }));
    EXPECT_FALSE(view->isAnimatingTransform());
}

TEST_F(PinnedImageHostPointerTest, ASpinWithoutContentFinishesAtOnceInOrder)
{
    std::vector<std::string> calls;
    view->resize(0, 0);
    view->animateRotation90Clockwise(
        QRectF(0, 0, 100, 200), [&] { calls.push_back("spun"); }, [&] { calls.push_back("done"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"spun", "done"}));
    EXPECT_EQ(window.geometry(), QRect(300, 200, 200, 100));
}

TEST_F(PinnedImageHostPointerTest, ASpinGrowsTheWindowAboutItsCentreThenTakesTheTarget)
{
    window.setGeometry(300, 200, 300, 100);
    view->setGeometry(0, 0, 300, 100);
    std::vector<std::string> calls;
    view->animateRotation90Clockwise(
        QRectF(400, 100, 100, 300), [&] { calls.push_back("spun"); }, [&] { calls.push_back("done"); });
    // 300 x 100 turned 45 degrees needs 282.84 each way, about the centre (450, 250).
    EXPECT_EQ(window.geometry(), QRect(309, 109, 283, 283));
    EXPECT_TRUE(view->isAnimatingRotation());
    ASSERT_TRUE(testing::spinUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"spun", "done"}));
    EXPECT_EQ(window.geometry(), QRect(400, 100, 100, 300));
    EXPECT_FALSE(view->isAnimatingRotation());
}

TEST(PinnedImageHostLifetimeTest, TheAnimatorRunsOutWithTheViewAndAGoneViewCallsNobodyBack)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    int calls = 0;
    std::weak_ptr<PinnedImageTransformAnimating> animator;
    {
        PinnedImageInteractiveHostView view({texts});
        view.resize(40, 20);
        animator = view.animator();
        ASSERT_FALSE(animator.expired());
        view.animateFlipHorizontal([&] { ++calls; });
    }
    EXPECT_TRUE(animator.expired());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace tulvo::pinned_image_host_view_testing

namespace tulvo::pinned_image_host_view_testing {

// Live Text over a recognizer that finds one line in images 40 pixels wide.
class PinnedImageHostLiveTextTest : public ::testing::Test {
protected:
    PinnedImageHostLiveTextTest()
    {
        recognizer->setLines(40, {RecognizedLine{QStringLiteral("Hello"), QRectF(0.1, 0.4, 0.8, 0.2), 0.9f}});
        view = std::make_unique<PinnedImageInteractiveHostView>(
            PinnedImageViewServices{texts, &support, mainQueue.get(), &executor});
        view->resize(200, 100);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        view->setSourceImage(image);
        view->onPointerMoved = [this](double nearness) { nearnesses.push_back(nearness); };
    }
    ~PinnedImageHostLiveTextTest() override
    {
        view.reset();
        clock->close();
    }

    QApplication* application = testing::widgetApplication();
    KeyLocalizer texts;
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    LiveTextImageSupport support{std::make_shared<ImageAnalysisEngine>(recognizer, nullptr)};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::unique_ptr<PinnedImageInteractiveHostView> view;
    std::vector<double> nearnesses;
};

TEST_F(PinnedImageHostLiveTextTest, SelectionShowsTheAnalysedOverlayAndEndingItClearsIt)
{
    ImageAnalysisOverlayView* overlay = view->liveTextOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isHidden());

    view->setSelectingImageText(true);
    executor.setRunsAtOnce(true);
    executor.runAll();
    mainQueue->runPending();
    executor.runAll();
    mainQueue->runPending();
    EXPECT_FALSE(overlay->isHidden());
    ASSERT_TRUE(overlay->analysis().has_value());

    // The pointer over the overlay still reports its nearness to the top.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 45), QPointF(100, 45), QPointF(100, 45), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &move);
    ASSERT_EQ(nearnesses.size(), 1u);
    EXPECT_DOUBLE_EQ(nearnesses[0], 0.5);

    view->setSelectingImageText(false);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(overlay->analysis().has_value());
}

// A click on the overlay where no text is, while nothing is selected, dismisses the highlight; any
// other gesture leaves the selection mode on.
TEST_F(PinnedImageHostLiveTextTest, OnlyAClickOnNoTextWithNothingSelectedDismissesTheHighlight)
{
    ImageAnalysisOverlayView* overlay = view->liveTextOverlay();
    ASSERT_NE(overlay, nullptr);
    view->setSelectingImageText(true);
    executor.setRunsAtOnce(true);
    executor.runAll();
    mainQueue->runPending();
    executor.runAll();
    mainQueue->runPending();
    ASSERT_TRUE(overlay->analysis().has_value());
    int dismissals = 0;
    // As the pin does: dismissing ends the selection mode.
    view->onLiveTextHighlightDismissed = [&] {
        ++dismissals;
        view->setSelectingImageText(false);
    };

    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, at, at, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(overlay, &event);
    };
    const auto gesture = [&](QPointF from, QPointF to, Qt::MouseButton button = Qt::LeftButton) {
        send(QEvent::MouseButtonPress, from, button);
        if (to != from) send(QEvent::MouseMove, to, button);
        send(QEvent::MouseButtonRelease, to, button);
    };
    // The image fills the view; its one line covers y 40...60 between x 20 and 180.
    const QPointF empty(100, 10);
    const QPointF onText(100, 50);

    gesture(onText, onText);
    EXPECT_EQ(dismissals, 0) << "a click on the text";
    gesture(empty, empty, Qt::RightButton);
    EXPECT_EQ(dismissals, 0) << "a secondary click";
    gesture(empty, empty + QPointF(0, 30));
    EXPECT_EQ(dismissals, 0) << "a drag from where no text is";
    ASSERT_TRUE(overlay->hasActiveTextSelection());
    gesture(empty, empty);
    EXPECT_EQ(dismissals, 0) << "a click that only ends the selection";
    EXPECT_FALSE(overlay->hasActiveTextSelection());

    int closes = 0;
    view->onDoubleClick = [&] { ++closes; };
    gesture(empty, empty + QPointF(1, 0));
    EXPECT_EQ(dismissals, 1) << "a click on no text with nothing selected";
    // The overlay has gone: the second click of that double click reaches the view, and closes nothing.
    QMouseEvent second(QEvent::MouseButtonDblClick, empty, empty, empty, Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(view.get(), &second);
    EXPECT_EQ(closes, 0);
    QApplication::sendEvent(view.get(), &second);
    EXPECT_EQ(closes, 1) << "a later double click closes as ever";

    // Out of the selection mode a click dismisses nothing.
    ASSERT_FALSE(view->isSelectingImageText());
    gesture(empty, empty);
    EXPECT_EQ(dismissals, 1);
}

} // namespace tulvo::pinned_image_host_view_testing
