// The overlay's state once a region is chosen: annotate mode marks it up in place (input then goes to
// the region and its editor until it is finished, cancelled or dropped for a new one), text-capture
// mode reads its text.

#include "GeometryPrinting.h"
#include "OverlayStateFixture.h"
#include "fakes/FakeInPlaceAnnotationEditor.h"
#include "fakes/WidgetTestApplication.h"
#include "screenshotoverlay/RegionInfoBadgeView.h"

#include <QWidget>

namespace tulvo::overlay_annotating_test {

using overlay_testing::FakeEdgeSnap;
using overlay_testing::OverlayStateFixture;
using overlay_testing::pattern;

// The fixture's overlay with an editor to mark regions up in and a view for its widgets.
class ScreenshotOverlayAnnotatingTest : public OverlayStateFixture {
protected:
    void SetUp() override
    {
        OverlayStateFixture::SetUp();
        editorFactory = &editors;
        view.resize(kSize);
    }

    std::unique_ptr<ScreenshotOverlayState> makeAnnotating(Options options = {})
    {
        auto state = makeState(std::move(options));
        state->setEditorParent(&view);
        state->setRepaint([this] { ++repaints; });
        auto callbacks = recorder.callbacks();
        callbacks.onBeganAnnotation = [this] { ++began; };
        state->setCallbacks(std::move(callbacks));
        return state;
    }

    // Drags out `rect` (local) and lets go.
    static void drag(ScreenshotOverlayState& state, const QRectF& rect)
    {
        state.pressed(rect.topLeft(), false);
        state.dragged(rect.center(), false);
        state.dragged(rect.bottomRight(), false);
        state.released(rect.bottomRight(), false);
    }

    FakeInPlaceAnnotationEditor& editor() { return *editors.last; }

    QApplication* application = testing::widgetApplication();
    FakeInPlaceAnnotationEditorFactory editors;
    QWidget view;
    int began = 0;
    int repaints = 0;
};

TEST_F(ScreenshotOverlayAnnotatingTest, AChosenRegionIsMarkedUpInPlaceAndReturnCopiesIt)
{
    const QImage frozen = pattern({400, 300});
    auto state = makeAnnotating({.frozen = frozen});
    drag(*state, QRectF(100, 50, 200, 100));

    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::annotating);
    EXPECT_EQ(began, 1);
    ASSERT_EQ(editors.made, 1);
    EXPECT_EQ(editor().document().base, frozen.copy(100, 50, 200, 100));
    EXPECT_EQ(state->committedSelection(), QRectF(100, 50, 200, 100));
    ASSERT_NE(state->annotationDocument(), nullptr);
    EXPECT_EQ(state->annotationDocument()->base, frozen.copy(100, 50, 200, 100));
    ASSERT_NE(state->composition(), nullptr);
    EXPECT_EQ(state->composition()->layers().size(), 1u);
    EXPECT_TRUE(recorder.outcomes.empty());
    // What chooses a region is not offered any more: no loupe, no candidate.
    EXPECT_FALSE(state->loupePoint());
    EXPECT_FALSE(state->candidate());

    // The region's badge tells its size beside it.
    const auto* badge =
        dynamic_cast<RegionInfoBadgeView*>(view.findChild<QWidget*>(QStringLiteral("regionBadge")));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->sizeText(), QStringLiteral("200 × 100"));
    EXPECT_FALSE(badge->isHidden());

    // Summoning the whole display means nothing now.
    EXPECT_FALSE(state->keyPressed(key(Qt::Key_F)));
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Return)));
    // The picture is made off the main thread and reported on its next turn.
    executor->runAll();
    mainQueue->runPending();

    ASSERT_EQ(recorder.outcomes.size(), 1u);
    const auto& outcome = recorder.outcomes.front();
    ASSERT_FALSE(outcome.result.isCancelled());
    EXPECT_EQ(outcome.result.finished->action, AnnotationAction::copy);
    EXPECT_EQ(outcome.rect, global(QRectF(100, 50, 200, 100)));
    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::finished);
    EXPECT_EQ(ScreenshotSelectionGeometry::parseRegionText(
                  defaults->stringForKey(QStringLiteral("screenshot.lastRegionGlobal")).value_or(QString())),
              global(QRectF(100, 50, 200, 100)));
    // Later input reaches nothing.
    state->keyPressed(key(Qt::Key_Escape));
    EXPECT_EQ(recorder.outcomes.size(), 1u);
}

TEST_F(ScreenshotOverlayAnnotatingTest, EscapeTheRightButtonAndTheEditorsCancelEndWithoutAnImage)
{
    struct Case {
        const char* what;
        std::function<void(ScreenshotOverlayState&, FakeInPlaceAnnotationEditor&)> end;
    };
    const std::vector<Case> cases{
        {"Escape", [](ScreenshotOverlayState& state,
                      FakeInPlaceAnnotationEditor&) { state.keyPressed(Qt::Key_Escape); }},
        {"right button",
         [](ScreenshotOverlayState& state, FakeInPlaceAnnotationEditor&) { state.rightPressed(); }},
        {"session cancel",
         [](ScreenshotOverlayState& state, FakeInPlaceAnnotationEditor&) { state.cancel(); }},
        {"toolbar cancel",
         [this](ScreenshotOverlayState&, FakeInPlaceAnnotationEditor& editor) {
             // The editor's endings come back on the next turn, outside its own handlers.
             editor.callbacksSet.onCancel();
             mainQueue->runPending();
         }},
    };
    for (const Case& c : cases) {
        recorder.outcomes.clear();
        auto state = makeAnnotating();
        drag(*state, QRectF(100, 50, 200, 100));
        ASSERT_TRUE(state->isAnnotating()) << c.what;
        c.end(*state, editor());
        ASSERT_EQ(recorder.outcomes.size(), 1u) << c.what;
        EXPECT_TRUE(recorder.outcomes.front().result.isCancelled()) << c.what;
        EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::finished) << c.what;
    }
}

// Taking the region lets go of the overlay's window first, then its picture is made off the main
// thread and reported once; nothing else ends the session meanwhile, and an overlay closed meanwhile
// hears nothing more.
TEST_F(ScreenshotOverlayAnnotatingTest, ATakenRegionLetsGoOfTheWindowBeforeItsPictureIsMadeAndIsReportedOnce)
{
    const QImage frozen = pattern({400, 300});
    auto state = makeAnnotating({.frozen = frozen});
    // How many pictures were waiting to be made at each let-go of the window.
    std::vector<std::size_t> waitingAtRelease;
    state->setReleaseWindow([&] { waitingAtRelease.push_back(executor->pending()); });
    drag(*state, QRectF(100, 50, 200, 100));
    ASSERT_TRUE(state->isAnnotating());
    EXPECT_TRUE(waitingAtRelease.empty());

    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Return)));
    EXPECT_EQ(waitingAtRelease, std::vector<std::size_t>{0});
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_TRUE(recorder.outcomes.empty());
    // Return again, Escape, the session's and the toolbar's cancel: the picture under way stands.
    state->keyPressed(key(Qt::Key_Return));
    state->keyPressed(key(Qt::Key_Escape));
    state->cancel();
    editor().callbacksSet.onCancel();
    mainQueue->runPending();
    EXPECT_EQ(waitingAtRelease.size(), 1u);
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_TRUE(recorder.outcomes.empty());

    executor->runAll();
    EXPECT_TRUE(recorder.outcomes.empty()) << "reported off the main thread";
    mainQueue->runPending();
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    ASSERT_FALSE(recorder.outcomes.front().result.isCancelled());
    EXPECT_EQ(recorder.outcomes.front().result.finished->action, AnnotationAction::copy);
    EXPECT_EQ(recorder.outcomes.front().rect, global(QRectF(100, 50, 200, 100)));
    // The rounded corners aside, the region's pixels.
    EXPECT_EQ(recorder.outcomes.front().image().copy(20, 20, 160, 60), frozen.copy(120, 70, 160, 60));
    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::finished);

    // Closed while its picture is made: nothing is reported.
    recorder.outcomes.clear();
    state = makeAnnotating({.frozen = frozen});
    drag(*state, QRectF(100, 50, 200, 100));
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Return)));
    ASSERT_EQ(executor->pending(), 1u);
    state.reset();
    executor->runAll();
    mainQueue->runPending();
    EXPECT_TRUE(recorder.outcomes.empty());
}

TEST_F(ScreenshotOverlayAnnotatingTest, TheToolbarsFinishReportsItsActionWithTheRegion)
{
    auto state = makeAnnotating();
    drag(*state, QRectF(100, 50, 200, 100));
    editor().callbacksSet.onFinish(AnnotationAction::save);
    EXPECT_TRUE(recorder.outcomes.empty()) << "not from inside the editor's own handler";
    mainQueue->runPending();
    executor->runAll();
    mainQueue->runPending();

    ASSERT_EQ(recorder.outcomes.size(), 1u);
    ASSERT_FALSE(recorder.outcomes.front().result.isCancelled());
    EXPECT_EQ(recorder.outcomes.front().result.finished->action, AnnotationAction::save);
    EXPECT_EQ(recorder.outcomes.front().rect, global(QRectF(100, 50, 200, 100)));
}

TEST_F(ScreenshotOverlayAnnotatingTest, ArrowsAndHandlesChangeTheAnnotatedRegionWithEdgesSnapped)
{
    auto state = makeAnnotating({.withElements = true});
    FakeEdgeSnap snap;
    state->setEdgeSnap(&snap);
    drag(*state, QRectF(100, 50, 200, 100));
    ASSERT_TRUE(state->isAnnotating());
    snap.asked.clear();

    // One device pixel to the right; the editor's marks stay where they were on the screen.
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Right)));
    EXPECT_EQ(state->committedSelection(), QRectF(101, 50, 200, 100));
    EXPECT_EQ(editor().adjustments, std::vector<QPoint>{QPoint(-1, 0)});

    // The bottom-right handle, dragged: its point lands on the edge snap's grid while the drag runs.
    state->pointerMoved(QPointF(301, 150), false);
    EXPECT_EQ(state->hoveredRegionHandle(), annotation::RectHandle::bottomRight);
    state->pressed(QPointF(301, 150), false);
    EXPECT_EQ(state->activeRegionHandle(), annotation::RectHandle::bottomRight);
    state->dragged(QPointF(343, 193), false);
    EXPECT_EQ(snap.asked, std::vector<QPointF>{QPointF(343, 193)});
    EXPECT_EQ(state->resizeGuidePoint(), QPointF(350, 200));
    EXPECT_EQ(state->pendingRegion(), QRectF(101, 50, 249, 150));
    EXPECT_EQ(state->committedSelection(), QRectF(101, 50, 200, 100));

    state->released(QPointF(343, 193), false);
    EXPECT_FALSE(state->pendingRegion());
    EXPECT_FALSE(state->resizeGuidePoint());
    EXPECT_EQ(state->committedSelection(), QRectF(101, 50, 249, 150));
    EXPECT_EQ(editor().document().base.size(), QSize(249, 150));
    EXPECT_GT(repaints, 0);
    EXPECT_TRUE(recorder.outcomes.empty());
}

TEST_F(ScreenshotOverlayAnnotatingTest, ArrowsDuringAHandleDragMoveTheHandleAndThePointerPastTheEdges)
{
    auto state = makeAnnotating({.withElements = true});
    FakeEdgeSnap snap;
    state->setEdgeSnap(&snap);
    drag(*state, QRectF(100, 50, 200, 100));
    ASSERT_TRUE(state->isAnnotating());

    state->pressed(QPointF(300, 150), false);
    state->dragged(QPointF(343, 193), false);
    ASSERT_EQ(state->resizeGuidePoint(), QPointF(350, 200));
    snap.asked.clear();
    desktop->warps.clear();

    // From where the handle stands: one pixel, then ten with Shift; the pointer goes along.
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Right)));
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Up, Qt::ShiftModifier)));
    EXPECT_EQ(state->resizeGuidePoint(), QPointF(351, 190));
    EXPECT_EQ(state->pendingRegion(), QRectF(100, 50, 251, 140));
    EXPECT_EQ(desktop->warps, (std::vector<QPoint>{QPoint(351, 200) + kOrigin, QPoint(351, 190) + kOrigin}));
    EXPECT_EQ(state->committedSelection(), QRectF(100, 50, 200, 100));

    // The pointer's report of that move, and later moves, no longer snap to edges.
    state->dragged(QPointF(351, 190), false);
    state->dragged(QPointF(348, 187), false);
    EXPECT_TRUE(snap.asked.empty());
    EXPECT_EQ(state->pendingRegion(), QRectF(100, 50, 248, 137));

    state->released(QPointF(348, 187), false);
    EXPECT_EQ(state->committedSelection(), QRectF(100, 50, 248, 137));
    EXPECT_FALSE(state->resizeGuidePoint());
    // Without a handle drag the arrows move the region again.
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Left)));
    EXPECT_EQ(state->committedSelection(), QRectF(99, 50, 248, 137));
}

TEST_F(ScreenshotOverlayAnnotatingTest, CtrlSlashShowsOrHidesTheHintPanelWhileARegionIsMarkedUp)
{
    auto state = makeAnnotating();
    drag(*state, QRectF(100, 50, 200, 100));
    ASSERT_TRUE(state->isAnnotating());
    const auto hidden = [&] { return defaults->boolForKey(QStringLiteral("screenshot.hintPanelHidden")); };
    const bool before = hidden();
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Slash, Qt::ControlModifier)));
    EXPECT_NE(hidden(), before);
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Slash, Qt::ControlModifier)));
    EXPECT_EQ(hidden(), before);
    EXPECT_TRUE(state->isAnnotating());
    EXPECT_TRUE(recorder.outcomes.empty());
}

TEST_F(ScreenshotOverlayAnnotatingTest, ACtrlDragOutsideDropsTheRegionAndDrawsANewOne)
{
    const QImage frozen = pattern({400, 300});
    auto state = makeAnnotating({.frozen = frozen});
    drag(*state, QRectF(100, 50, 100, 60));
    ASSERT_TRUE(state->isAnnotating());

    // Ctrl over window B, outside the region: a click would add that window.
    state->pointerMoved(QPointF(320, 250), true);
    EXPECT_EQ(state->reselectHoverRect(), QRectF(200, 100, 150, 150));
    state->controlChanged(false);
    EXPECT_FALSE(state->reselectHoverRect());

    state->controlChanged(true);
    state->pressed(QPointF(20, 200), false);
    state->dragged(QPointF(22, 201), false);
    EXPECT_TRUE(state->isAnnotating()) << "a press that barely moves is still a click";
    state->dragged(QPointF(80, 260), false);

    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::drawing);
    EXPECT_FALSE(state->committedSelection());
    EXPECT_EQ(state->liveSelection(), QRectF(20, 200, 60, 60));
    state->controlChanged(false);
    state->released(QPointF(80, 260), false);

    EXPECT_TRUE(state->isAnnotating());
    EXPECT_EQ(began, 2);
    ASSERT_EQ(editors.made, 2);
    EXPECT_EQ(state->committedSelection(), QRectF(20, 200, 60, 60));
    EXPECT_EQ(editor().document().base, frozen.copy(20, 200, 60, 60));
    EXPECT_TRUE(recorder.outcomes.empty());
}

// Text capture ----------------------------------------------------------------------------------------

class ScreenshotOverlayTextCaptureTest : public OverlayStateFixture {
protected:
    std::unique_ptr<ScreenshotOverlayState> makeReading()
    {
        auto state = makeState(
            {.frozen = frozen, .mode = ScreenshotOverlay::Mode::captureText, .withRecognizer = true});
        auto callbacks = recorder.callbacks();
        callbacks.onTextRegion = [this](const QImage& image) { regions.push_back(image); };
        state->setCallbacks(std::move(callbacks));
        return state;
    }

    const QImage frozen = pattern({400, 300});
    std::vector<QImage> regions;
};

TEST_F(ScreenshotOverlayTextCaptureTest, TheChosenRegionIsHandedOverAtOnceAndOnlyOnce)
{
    auto state = makeReading();
    state->pressed(QPointF(100, 50), false);
    state->dragged(QPointF(300, 150), false);
    state->released(QPointF(300, 150), false);

    // At the release itself, so the owner can close the overlay before any text is read.
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].convertToFormat(QImage::Format_RGB32), frozen.copy(100, 50, 200, 100));
    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::finished);
    // Nothing more is taken, and the overlay reads nothing itself.
    state->keyPressed(Qt::Key_Return);
    executor->runAll();
    mainQueue->runPending();
    EXPECT_EQ(regions.size(), 1u);
    EXPECT_TRUE(desktop->copiedTexts.empty());
    EXPECT_TRUE(recorder.outcomes.empty());
}

// Translation -----------------------------------------------------------------------------------------

class ScreenshotOverlayTranslateTest : public OverlayStateFixture {
protected:
    std::unique_ptr<ScreenshotOverlayState> makeTranslating()
    {
        auto state = makeState({.frozen = frozen, .mode = ScreenshotOverlay::Mode::translate});
        auto callbacks = recorder.callbacks();
        callbacks.onTranslateRegion = [this](const QImage& image, const QRectF& rect) {
            picked.emplace_back(image, rect);
        };
        state->setCallbacks(std::move(callbacks));
        return state;
    }

    const QImage frozen = pattern({400, 300});
    std::vector<std::pair<QImage, QRectF>> picked;
};

TEST_F(ScreenshotOverlayTranslateTest, TheDraggedRegionGoesToTranslationWithItsGlobalRectangleOnce)
{
    auto state = makeTranslating();
    state->pressed(QPointF(100, 50), false);
    state->dragged(QPointF(300, 150), false);
    state->released(QPointF(300, 150), false);

    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].first.convertToFormat(QImage::Format_RGB32), frozen.copy(100, 50, 200, 100));
    EXPECT_EQ(picked[0].second, QRectF(QPointF(kOrigin) + QPointF(100, 50), QSizeF(200, 100)));
    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::finished);
    state->keyPressed(Qt::Key_Return);
    EXPECT_EQ(picked.size(), 1u);
    // Nothing is marked up or finished as a screenshot.
    EXPECT_TRUE(recorder.outcomes.empty());
}

TEST_F(ScreenshotOverlayTranslateTest, ReturnTakesTheWholeDisplayForTranslation)
{
    auto state = makeTranslating();
    state->keyPressed(Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].second, QRectF(QPointF(kOrigin), QSizeF(kSize)));
    EXPECT_EQ(picked[0].first.size(), frozen.size());
    EXPECT_TRUE(recorder.outcomes.empty());
}

// Scrolling capture -----------------------------------------------------------------------------------

TEST_F(OverlayStateFixture, AScrollingModeSelectionHandsOverItsRegionOnceWithTheFrozenPictureOfIt)
{
    auto state = makeState(
        {.frozen = pattern({800, 600}), .scale = 2, .mode = ScreenshotOverlay::Mode::scrollCapture});
    std::vector<std::pair<QRectF, std::optional<std::uint32_t>>> picked;
    QImage seen;
    auto callbacks = recorder.callbacks();
    callbacks.onScrollRegion = [&](const QRectF& rect, std::optional<std::uint32_t> windowID,
                                   const QImage& image) {
        picked.emplace_back(rect, windowID);
        seen = image;
    };
    state->setCallbacks(std::move(callbacks));
    state->pressed(QPointF(100, 50), false);
    state->dragged(QPointF(300, 250), false);
    state->released(QPointF(300, 250), false);

    ASSERT_EQ(picked.size(), 1u);
    // Where it lies on the desktop: the display is not at the desktop's origin.
    EXPECT_EQ(picked[0].first, QRectF(QPointF(kOrigin) + QPointF(100, 50), QSizeF(200, 200)));
    EXPECT_EQ(picked[0].second, std::nullopt);
    // What the user saw there, in device pixels: the session starts from it.
    EXPECT_EQ(seen.convertToFormat(QImage::Format_RGB32), pattern({800, 600}).copy(200, 100, 400, 400));
    EXPECT_EQ(state->phase(), ScreenshotOverlayState::Phase::finished);
    state->keyPressed(Qt::Key_Return);
    EXPECT_EQ(picked.size(), 1u);
    // No finished image comes out of this mode.
    EXPECT_TRUE(recorder.outcomes.empty());
}

} // namespace tulvo::overlay_annotating_test
