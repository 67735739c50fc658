#include "screenshotoverlay/ScreenshotOverlayState.h"
#include "OverlayTestSupport.h"
#include "capture/WindowImageTrimmer.h"
#include "screenshotoverlay/ModeCommandsRig.h"

#include <gtest/gtest.h>

#include <functional>

namespace tulvo::overlay_state_test {

using overlay_testing::OutcomeRecorder;
using overlay_testing::pattern;

// A display right of another one, so that local and global coordinates differ.
CaptureScreen displayAt(QPoint origin, QSize logicalSize, double scale)
{
    CaptureScreen screen;
    screen.displayID = 7;
    screen.frame = QRect(origin, logicalSize);
    screen.pixelFrame = QRect(origin, logicalSize * scale);
    screen.scale = scale;
    return screen;
}

WindowDescription window(std::int64_t number, QRectF bounds, int layer = WindowLevel::normal)
{
    WindowDescription description;
    description.layer = layer;
    description.ownerPID = 4000 + number;
    description.number = number;
    description.alpha = 1.0;
    description.bounds = bounds;
    return description;
}

class ScreenshotOverlayStateTest : public ::testing::Test {
protected:
    static constexpr QPoint kOrigin{1280, 100};

    // A 400 x 300 display at kOrigin with two windows on it: A (local 50,40 200x100) in front of
    // B (local 200,100 150x150).
    std::unique_ptr<ScreenshotOverlayState>
    makeState(std::optional<QImage> frozen = pattern({400, 300}), double scale = 1.0,
              ScreenshotOverlay::Mode mode = ScreenshotOverlay::Mode::annotate)
    {
        const CaptureScreen screen = displayAt(kOrigin, {400, 300}, scale);
        auto state = std::make_unique<ScreenshotOverlayState>(
            screen, std::move(frozen), scale, mode,
            std::vector<QRectF>{QRectF(0, 0, 1280, 800), QRectF(screen.frame)},
            OverlayServices{.commands = &commands.commands});
        state->setCallbacks(recorder.callbacks());
        state->setLog([this](const QString& line) { logLines.push_back(line); });
        state->snapshotOnScreenWindows(
            {window(11, QRectF(1330, 140, 200, 100)), window(12, QRectF(1480, 200, 150, 150))});
        return state;
    }

    // Whether the only outcome is the frozen picture's pixels under the local `rect`, reported at
    // its global place.
    void expectFinished(const QRectF& local, const QImage& frozen, const char* what, double scale = 1.0)
    {
        ASSERT_EQ(recorder.outcomes.size(), 1u) << what;
        const auto& outcome = recorder.outcomes.front();
        ASSERT_FALSE(outcome.result.isCancelled()) << what;
        EXPECT_EQ(outcome.result.finished->action, AnnotationAction::copy) << what;
        ASSERT_TRUE(outcome.rect) << what;
        EXPECT_EQ(*outcome.rect, local.translated(kOrigin)) << what;
        const QRect pixels(
            QPoint(static_cast<int>(local.left() * scale), static_cast<int>(local.top() * scale)),
            QSize(static_cast<int>(local.width() * scale), static_cast<int>(local.height() * scale)));
        EXPECT_EQ(outcome.image(), frozen.copy(pixels)) << what;
    }

    void expectCancelled(const char* what)
    {
        ASSERT_EQ(recorder.outcomes.size(), 1u) << what;
        EXPECT_TRUE(recorder.outcomes.front().result.isCancelled()) << what;
        EXPECT_FALSE(recorder.outcomes.front().rect) << what;
    }

    // The overlay's keys are its commands.
    overlay_testing::ModeCommandsRig commands{false};
    OutcomeRecorder recorder;
    std::vector<QString> logLines;
};

TEST_F(ScreenshotOverlayStateTest, TurnsPointerAndKeysIntoOneOutcome)
{
    using State = ScreenshotOverlayState;
    struct Case {
        const char* what;
        std::function<void(State&)> input;
        // The region taken (local), or none for a cancel.
        std::optional<QRectF> region;
    };
    const std::vector<Case> cases{
        {"a drag takes its rectangle",
         [](State& s) {
             s.pressed({10, 20}, false);
             s.dragged({60, 40}, false);
             s.dragged({110, 70}, false);
             s.released({110, 70}, false);
         },
         QRectF(10, 20, 100, 50)},
        {"a drag up and to the left",
         [](State& s) {
             s.pressed({110, 70}, false);
             s.dragged({10, 20}, false);
             s.released({10, 20}, false);
         },
         QRectF(10, 20, 100, 50)},
        {"Shift makes a square of the longer side",
         [](State& s) {
             s.pressed({300, 250}, true);
             s.dragged({260, 230}, true);
             s.released({260, 230}, true);
         },
         QRectF(260, 210, 40, 40)},
        {"Alt grows the rectangle around the press point",
         [](State& s) {
             s.pressed({200, 150}, false, true);
             s.dragged({250, 180}, false, true);
             s.released({250, 180}, false, true);
         },
         QRectF(150, 120, 100, 60)},
        {"a drag past the display's edge stops there",
         [](State& s) {
             s.pressed({350, 250}, false);
             s.dragged({900, -80}, false);
             s.released({900, -80}, false);
         },
         QRectF(350, 0, 50, 250)},
        {"a drag under two pixels over the desktop takes the whole display",
         [](State& s) {
             s.pointerMoved({380, 10});
             s.pressed({380, 10}, false);
             s.dragged({381.5, 30}, false);
             s.released({381.5, 30}, false);
         },
         QRectF(0, 0, 400, 300)},
        {"a drag under two pixels over a window takes the window",
         [](State& s) {
             s.pointerMoved({60, 50});
             s.pressed({60, 50}, false);
             s.dragged({61, 51}, false);
             s.released({61, 51}, false);
         },
         QRectF(50, 40, 200, 100)},
        {"a click takes the window in front",
         [](State& s) {
             s.pointerMoved({220, 120});
             s.pressed({220, 120}, false);
             s.released({220, 120}, false);
         },
         QRectF(50, 40, 200, 100)},
        {"a click on a window behind another takes it",
         [](State& s) {
             s.pointerMoved({300, 200});
             s.pressed({300, 200}, false);
             s.released({300, 200}, false);
         },
         QRectF(200, 100, 150, 150)},
        {"a click on the empty desktop takes the whole display",
         [](State& s) {
             s.pointerMoved({20, 280});
             s.pressed({20, 280}, false);
             s.released({20, 280}, false);
         },
         QRectF(0, 0, 400, 300)},
        {"a click after the pointer left a window takes the whole display",
         [](State& s) {
             s.pointerMoved({60, 50});
             s.pointerLeft();
             s.pressed({60, 50}, false);
             s.released({60, 50}, false);
         },
         QRectF(0, 0, 400, 300)},
        {"Return takes the window under the pointer",
         [](State& s) {
             s.pointerMoved({60, 50});
             EXPECT_TRUE(s.keyPressed(Qt::Key_Return));
         },
         QRectF(50, 40, 200, 100)},
        {"the keypad's Enter takes the whole display when no window is under the pointer",
         [](State& s) {
             s.pointerMoved({20, 280});
             EXPECT_TRUE(s.keyPressed(Qt::Key_Enter));
         },
         QRectF(0, 0, 400, 300)},
        {"Escape cancels", [](State& s) { EXPECT_TRUE(s.keyPressed(Qt::Key_Escape)); }, std::nullopt},
        {"Escape cancels a drag under way",
         [](State& s) {
             s.pressed({10, 20}, false);
             s.dragged({110, 70}, false);
             s.keyPressed(Qt::Key_Escape);
             s.released({110, 70}, false);
         },
         std::nullopt},
        {"a right click cancels a drag under way",
         [](State& s) {
             s.pressed({10, 20}, false);
             s.dragged({110, 70}, false);
             s.rightPressed();
             s.released({110, 70}, false);
         },
         std::nullopt},
        {"after a cancel nothing more is reported",
         [](State& s) {
             s.rightPressed();
             s.keyPressed(Qt::Key_Return);
             s.rightPressed();
         },
         std::nullopt},
    };
    const QImage frozen = pattern({400, 300});
    for (const Case& c : cases) {
        recorder.outcomes.clear();
        auto state = makeState(frozen);
        c.input(*state);
        if (c.region)
            expectFinished(*c.region, frozen, c.what);
        else
            expectCancelled(c.what);
        EXPECT_EQ(state->phase(), State::Phase::finished) << c.what;
        // Whatever comes after the outcome changes nothing.
        state->keyPressed(Qt::Key_Escape);
        state->pressed({5, 5}, false);
        state->released({5, 5}, false);
        EXPECT_EQ(recorder.outcomes.size(), 1u) << c.what;
    }
}

TEST_F(ScreenshotOverlayStateTest, ShowsTheDragOrTheWindowUnderThePointer)
{
    auto state = makeState();
    state->pointerMoved({60, 50});
    EXPECT_EQ(state->candidate(), QRectF(50, 40, 200, 100));
    EXPECT_EQ(state->hoveredWindowID(), 11u);
    EXPECT_FALSE(state->liveSelection());

    state->pressed({60, 50}, false);
    state->dragged({61, 51}, false);
    // Too small to be a selection: the window stays the candidate.
    EXPECT_FALSE(state->liveSelection());
    EXPECT_EQ(state->candidate(), QRectF(50, 40, 200, 100));

    state->dragged({90, 80}, false);
    EXPECT_EQ(state->liveSelection(), QRectF(60, 50, 30, 30));
    EXPECT_FALSE(state->candidate());
    // Moving back within two pixels of the start does not bring the window back.
    state->dragged({61, 51}, false);
    EXPECT_FALSE(state->candidate());
    EXPECT_TRUE(recorder.outcomes.empty());
}

TEST_F(ScreenshotOverlayStateTest, APickMadeBeforeThePictureCompletesWhenItArrives)
{
    auto state = makeState(std::nullopt);
    state->pressed({10, 20}, false);
    state->dragged({110, 70}, false);
    state->released({110, 70}, false);
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_TRUE(state->isWaitingForFrozen());
    EXPECT_EQ(state->candidate(), QRectF(10, 20, 100, 50));

    // While it waits, other picks are not taken.
    state->pressed({200, 200}, false);
    state->dragged({300, 280}, false);
    state->released({300, 280}, false);
    EXPECT_TRUE(state->keyPressed(Qt::Key_Return));
    EXPECT_TRUE(recorder.outcomes.empty());

    const QImage frozen = pattern({400, 300});
    EXPECT_TRUE(state->attachFrozen(frozen));
    expectFinished(QRectF(10, 20, 100, 50), frozen, "the waiting pick");
    // A second picture is ignored and reports nothing.
    EXPECT_FALSE(state->attachFrozen(pattern({400, 300}).mirrored()));
    EXPECT_EQ(recorder.outcomes.size(), 1u);
}

TEST_F(ScreenshotOverlayStateTest, AWaitingPickCanStillBeCancelled)
{
    auto state = makeState(std::nullopt);
    state->pointerMoved({60, 50});
    state->keyPressed(Qt::Key_Return);
    EXPECT_TRUE(recorder.outcomes.empty());
    state->keyPressed(Qt::Key_Escape);
    expectCancelled("Escape while waiting");
    EXPECT_TRUE(state->attachFrozen(pattern({400, 300})));
    EXPECT_EQ(recorder.outcomes.size(), 1u);
}

TEST_F(ScreenshotOverlayStateTest, CropsInDevicePixelsAndReportsGlobalLogicalPixels)
{
    const QImage frozen = pattern({800, 600});
    auto state = makeState(frozen, 2.0);
    state->pressed({10, 20}, false);
    state->dragged({110, 70}, false);
    state->released({110, 70}, false);
    expectFinished(QRectF(10, 20, 100, 50), frozen, "scale 2", 2.0);
    EXPECT_EQ(recorder.outcomes.front().image().size(), QSize(200, 100));
}

TEST_F(ScreenshotOverlayStateTest, PushesFractionalEdgesOutToWholeDevicePixels)
{
    const QImage frozen = pattern({600, 450});
    auto state = makeState(frozen, 1.5);
    EXPECT_EQ(state->pixelRect(QRectF(10.1, 20, 10, 10)), QRect(15, 30, 16, 15));
    // Edges already on the grid stay where they are.
    EXPECT_EQ(state->pixelRect(QRectF(2, 4, 20, 10)), QRect(3, 6, 30, 15));
}

TEST_F(ScreenshotOverlayStateTest, AFractionalDragIsDeliveredOnTheNearestWholeDevicePixels)
{
    const QImage frozen = pattern({600, 450});
    auto state = makeState(frozen, 1.5);
    // Device pixels 15.15 ... 30.15 across and 30.75 ... 45.75 down.
    state->pressed({10.1, 20.5}, false);
    state->dragged({20.1, 30.5}, false);
    state->released({20.1, 30.5}, false);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes.front().image(), frozen.copy(15, 31, 15, 15));
    // The reported rectangle covers exactly the pixels delivered.
    ASSERT_TRUE(recorder.outcomes.front().rect);
    EXPECT_EQ(*recorder.outcomes.front().rect,
              QRectF(QPointF(10, 31 / 1.5), QPointF(20, 46 / 1.5)).translated(kOrigin));
}

TEST_F(ScreenshotOverlayStateTest, APickedWindowDeliversItsOwnPicture)
{
    auto state = makeState();
    QImage own(200, 100, QImage::Format_RGB32);
    own.fill(qRgb(10, 200, 30));
    state->addPreCapturedWindowImages({{11, own}}, false);
    // Without `replace` a picture already there stays.
    QImage other(200, 100, QImage::Format_RGB32);
    other.fill(Qt::red);
    state->addPreCapturedWindowImages({{11, other}}, false);

    state->pointerMoved({60, 50});
    state->keyPressed(Qt::Key_Return);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes.front().image(), own);
    EXPECT_EQ(recorder.outcomes.front().rect, QRectF(1330, 140, 200, 100));
}

TEST_F(ScreenshotOverlayStateTest, ATrimmedWindowPictureTightensThePickAndIsDelivered)
{
    // The window's frame is 220 x 120 with a transparent shadow of 10 pixels around its content.
    QImage grabbed(220, 120, QImage::Format_ARGB32);
    grabbed.fill(Qt::transparent);
    for (int y = 10; y < 110; ++y)
        for (int x = 10; x < 210; ++x)
            grabbed.setPixel(x, y, qRgba(x, y, 99, 255));
    const auto trims = WindowImageTrimmer::trims({{21, grabbed}});
    ASSERT_EQ(trims.size(), 1u);

    auto state = makeState();
    state->snapshotOnScreenWindows({window(21, QRectF(1320, 130, 220, 120))});
    state->addPreCapturedWindowImages({{21, grabbed}}, true);
    state->addPreCapturedTrims(trims);
    state->tightenPickableWindows();
    ASSERT_EQ(state->pickableWindows().size(), 1u);
    EXPECT_EQ(state->pickableWindows().front().rect, QRectF(50, 40, 200, 100));
    EXPECT_EQ(state->pickableWindows().front().fullRect, QRectF(40, 30, 220, 120));
    // The shadow no longer counts as the window.
    state->pointerMoved({45, 35});
    EXPECT_FALSE(state->hoveredWindowID());

    state->pointerMoved({60, 50});
    state->pressed({60, 50}, false);
    state->released({60, 50}, false);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes.front().image(),
              grabbed.copy(10, 10, 200, 100).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(recorder.outcomes.front().rect, QRectF(1330, 140, 200, 100));
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.back(),
              QStringLiteral("windowGrab trimmed transparent margin 220x120 → 200x100 at 10,10"));
}

TEST_F(ScreenshotOverlayStateTest, TighteningAgainMovesNothing)
{
    // A one-pixel margin: the tightened rectangle still looks like the picture's size, so doing it
    // twice must not move it twice.
    QImage grabbed(202, 102, QImage::Format_ARGB32);
    grabbed.fill(Qt::transparent);
    for (int y = 1; y < 101; ++y)
        for (int x = 1; x < 201; ++x)
            grabbed.setPixel(x, y, qRgba(1, 2, 3, 255));
    auto state = makeState();
    state->snapshotOnScreenWindows({window(21, QRectF(1329, 139, 202, 102))});
    state->addPreCapturedWindowImages({{21, grabbed}}, true);
    state->addPreCapturedTrims(WindowImageTrimmer::trims({{21, grabbed}}));
    state->tightenPickableWindows();
    state->tightenPickableWindows();
    EXPECT_EQ(state->pickableWindows().front().rect, QRectF(50, 40, 200, 100));
}

TEST_F(ScreenshotOverlayStateTest, APictureThatDoesNotFitItsWindowLeavesItUntightened)
{
    QImage grabbed(300, 120, QImage::Format_ARGB32);
    grabbed.fill(Qt::transparent);
    for (int y = 10; y < 110; ++y)
        for (int x = 10; x < 290; ++x)
            grabbed.setPixel(x, y, qRgba(1, 2, 3, 255));
    auto state = makeState();
    state->snapshotOnScreenWindows({window(21, QRectF(1320, 130, 220, 120))});
    state->addPreCapturedWindowImages({{21, grabbed}}, true);
    state->addPreCapturedTrims(WindowImageTrimmer::trims({{21, grabbed}}));
    state->tightenPickableWindows();
    EXPECT_EQ(state->pickableWindows().front().rect, QRectF(40, 30, 220, 120));
}

TEST_F(ScreenshotOverlayStateTest, OffersTheWindowsOfItsDisplayThatCanBeTargets)
{
    // Which windows qualify is PickableWindowList's to decide (and test); here: the overlay hands
    // it its own display and every display's frame, and logs what it got.
    auto state = makeState();
    const WindowList windows{
        window(9, QRectF(1280, 100, 380, 290), WindowLevel::floating),
        window(10, QRectF(1300, 120, 11, 200)),
        window(11, QRectF(100, 100, 300, 300)),
        window(14, QRectF(1280, 100, 400, 300)),
        window(15, QRectF(1200, 350, 200, 200), WindowLevel::floating),
    };
    state->snapshotOnScreenWindows(windows);
    std::vector<PickableWindow> expected{
        {14, 4014, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300)},
        {15, 4015, QRectF(0, 250, 120, 50), QRectF(-80, 250, 200, 200)},
    };
    EXPECT_EQ(state->pickableWindows(), expected);
    EXPECT_EQ(logLines.back(), QStringLiteral("overlay frame=(1280, 100, 400, 300) windows=2"));
}

} // namespace tulvo::overlay_state_test
