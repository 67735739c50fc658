#include "OverlayStateFixture.h"
#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

#include <functional>

namespace tulvo::overlay_keys_test {

using overlay_testing::FakeElementMode;
using overlay_testing::pattern;
using State = ScreenshotOverlayState;

// The keys the overlay's settings keep in the user defaults.
inline const QString kLoupeZoomKey = QStringLiteral("screenshot.loupeZoom");
inline const QString kLastRegionKey = QStringLiteral("screenshot.lastRegionGlobal");
inline const QString kHintPanelHiddenKey = QStringLiteral("screenshot.hintPanelHidden");

// X11 key codes of the key positions (US names).
constexpr std::uint32_t kPositionS = 39;
constexpr std::uint32_t kPositionR = 27;
constexpr std::uint32_t kPositionE = 26;
constexpr std::uint32_t kPositionA = 38;
constexpr std::uint32_t kPositionP = 33;
constexpr std::uint32_t kPositionEqual = 21;
constexpr std::uint32_t kPositionBracketRight = 35;

class ScreenshotOverlayKeysTest : public overlay_testing::OverlayStateFixture {
protected:
    // The one outcome: a finished capture of the local `rect` (the frozen picture's pixels under it).
    void expectTaken(const State& state, const QRectF& rect, const char* what)
    {
        ASSERT_EQ(recorder.outcomes.size(), 1u) << what;
        const auto& outcome = recorder.outcomes.front();
        ASSERT_FALSE(outcome.result.isCancelled()) << what;
        EXPECT_EQ(outcome.rect, global(rect)) << what;
        EXPECT_EQ(outcome.image(), pattern({400, 300}).copy(state.pixelRect(rect))) << what;
    }

    void expectCancelledOnly(const char* what)
    {
        ASSERT_EQ(recorder.outcomes.size(), 1u) << what;
        EXPECT_TRUE(recorder.outcomes.front().result.isCancelled()) << what;
        EXPECT_FALSE(recorder.outcomes.front().rect) << what;
    }

    std::optional<UserDefaults::Value> storedZoom() const
    {
        return defaults->persistentObjectForKey(kLoupeZoomKey);
    }
};

TEST_F(ScreenshotOverlayKeysTest, TheLoupeStartsAtTheStoredZoomRoundedToALevel)
{
    struct Case {
        const char* what;
        std::optional<UserDefaults::Value> stored;
        double zoom;
    };
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, 8},
        {"6 is nearer 8 than 4 on a logarithmic scale", 6.0, 8},
        {"3", 3.0, 4},
        {"5", 5.0, 4},
        {"100 is held to the largest", 100.0, 32},
        {"1.5 is below the smallest", 1.5, 8},
        {"0", 0.0, 8},
        {"1", 1.0, 8},
        {"an integer", std::int64_t{16}, 16},
        {"a text is no number", QStringLiteral("16"), 8},
        {"a Boolean is no number", true, 8},
    };
    for (const Case& c : cases) {
        if (c.stored)
            defaults->setObject(kLoupeZoomKey, *c.stored);
        else
            defaults->removeObject(kLoupeZoomKey);
        settings.reopen();
        EXPECT_EQ(makeState()->loupeZoom(), c.zoom) << c.what;
    }
}

TEST_F(ScreenshotOverlayKeysTest, KeysStepTheLoupeZoomAndStoreIt)
{
    struct Case {
        const char* what;
        std::int64_t storedBefore;
        std::vector<OverlayKey> keys;
        double zoom;
        // Nothing: the stored value was left as it was (an integer, which the overlay never writes).
        std::optional<double> stored;
    };
    const std::vector<Case> cases{
        {"= steps up", 8, {key(Qt::Key_Equal)}, 16, 16.0},
        {"- steps down", 8, {key(Qt::Key_Minus)}, 4, 4.0},
        {"= at the largest changes and stores nothing", 32, {key(Qt::Key_Equal)}, 32, std::nullopt},
        {"- at the smallest changes and stores nothing", 2, {key(Qt::Key_Minus)}, 2, std::nullopt},
        {"Up and Down step while no drag runs",
         8,
         {key(Qt::Key_Up), key(Qt::Key_Up), key(Qt::Key_Down)},
         16,
         16.0},
        {"the = key's position counts whatever the layout calls it",
         8,
         {key(Qt::Key_Plus, Qt::ShiftModifier, kPositionEqual)},
         16,
         16.0},
        {"the layout's = at another position does not",
         8,
         {key(Qt::Key_Equal, {}, kPositionBracketRight)},
         8,
         std::nullopt},
    };
    for (const Case& c : cases) {
        defaults->setInteger(kLoupeZoomKey, c.storedBefore);
        settings.reopen();
        auto state = makeState();
        state->pointerMoved({20, 280});
        for (const OverlayKey& k : c.keys)
            state->keyPressed(k);
        EXPECT_EQ(state->loupeZoom(), c.zoom) << c.what;
        if (c.stored)
            EXPECT_EQ(storedZoom(), UserDefaults::Value(*c.stored)) << c.what;
        else
            EXPECT_EQ(storedZoom(), UserDefaults::Value(c.storedBefore)) << c.what;
    }
}

TEST_F(ScreenshotOverlayKeysTest, WithoutTheLoupeZoomKeysAndUpAndDownAreNotTaken)
{
    auto state = makeState();
    for (int k : {Qt::Key_Equal, Qt::Key_Minus, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
        EXPECT_FALSE(state->keyPressed(k)) << k;
    EXPECT_EQ(state->loupeZoom(), 8);
    EXPECT_FALSE(storedZoom());
    // The wheel neither.
    EXPECT_FALSE(state->scrolled(120, true));
}

TEST_F(ScreenshotOverlayKeysTest, ScrollingGathersFractionsOfAZoomStep)
{
    auto state = makeState();
    state->pointerMoved({20, 280});
    struct Step {
        double dy;
        bool precise;
        double zoom;
    };
    const std::vector<Step> steps{
        // Touchpad pixels, a hundred to a level: 0.4 and 0.4 move nothing, the third makes 1.2.
        {40, true, 8},
        {40, true, 8},
        {40, true, 16},
        // The 0.2 left over and 0.8 make the next level.
        {80, true, 32},
        // Beyond the largest nothing moves.
        {300, true, 32},
        // Wheel lines, six to a level, in either direction.
        {-6, false, 16},
        {-3, false, 16},
        {-3, false, 8},
        {0, false, 8},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_TRUE(state->scrolled(steps[i].dy, steps[i].precise)) << i;
        EXPECT_EQ(state->loupeZoom(), steps[i].zoom) << i;
    }
    EXPECT_EQ(storedZoom(), UserDefaults::Value(8.0));
}

TEST_F(ScreenshotOverlayKeysTest, PinchingGathersFractionsOfAZoomStepWhileTheLoupeShows)
{
    auto state = makeState();
    EXPECT_FALSE(state->pinched(1.0));
    EXPECT_EQ(state->loupeZoom(), 8);

    state->pointerMoved({20, 280});
    struct Step {
        double magnification;
        double zoom;
    };
    const std::vector<Step> steps{
        // 1.5 steps to a unit: 0.4 (0.6 steps) moves nothing, the next 0.4 makes 1.2.
        {0.4, 8},
        {0.4, 16},
        // The 0.2 left over and 0.9 more make the next level.
        {0.6, 32},
        // Beyond the largest nothing moves; pinching in goes back.
        {2.0, 32},
        {-0.8, 16},
        {0, 16},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_TRUE(state->pinched(steps[i].magnification)) << i;
        EXPECT_EQ(state->loupeZoom(), steps[i].zoom) << i;
    }
    EXPECT_EQ(storedZoom(), UserDefaults::Value(16.0));
}

TEST_F(ScreenshotOverlayKeysTest, ModeKeysSwitchToTheModesThisProgramOffers)
{
    using Mode = ScreenshotOverlay::Mode;
    struct Case {
        const char* what;
        Mode start;
        bool withRecognizer;
        OverlayKey key;
        bool taken;
        Mode mode;
        int hintRefreshes;
    };
    const std::vector<Case> cases{
        {"S switches to a screenshot", Mode::captureText, true, key(Qt::Key_S, {}, kPositionS), true,
         Mode::annotate, 1},
        {"E switches to text capture", Mode::annotate, true, key(Qt::Key_E, {}, kPositionE), true,
         Mode::captureText, 1},
        {"E does nothing without text recognition", Mode::annotate, false, key(Qt::Key_E, {}, kPositionE),
         false, Mode::annotate, 0},
        {"the key of the current mode is taken and changes nothing", Mode::annotate, true,
         key(Qt::Key_S, {}, kPositionS), true, Mode::annotate, 0},
        {"R: no recording here", Mode::annotate, true, key(Qt::Key_R, {}, kPositionR), false, Mode::annotate,
         0},
        {"A: no audio recording here", Mode::annotate, true, key(Qt::Key_A, {}, kPositionA), false,
         Mode::annotate, 0},
        {"P: no presentation here", Mode::annotate, true, key(Qt::Key_P, {}, kPositionP), false,
         Mode::annotate, 0},
        {"with Shift it is no mode key", Mode::annotate, true, key(Qt::Key_E, Qt::ShiftModifier, kPositionE),
         false, Mode::annotate, 0},
        {"with Ctrl it is no mode key", Mode::annotate, true, key(Qt::Key_E, Qt::ControlModifier, kPositionE),
         false, Mode::annotate, 0},
        {"the keypad flag does not count", Mode::annotate, true,
         key(Qt::Key_E, Qt::KeypadModifier, kPositionE), true, Mode::captureText, 1},
        {"the position counts, not the layout's letter", Mode::annotate, true, key(Qt::Key_D, {}, kPositionE),
         true, Mode::captureText, 1},
        {"without a position the letter counts", Mode::annotate, true, key(Qt::Key_E), true,
         Mode::captureText, 1},
    };
    for (const Case& c : cases) {
        hintRefreshes = 0;
        auto state = makeState({.mode = c.start, .withRecognizer = c.withRecognizer});
        EXPECT_EQ(state->keyPressed(c.key), c.taken) << c.what;
        EXPECT_EQ(state->mode(), c.mode) << c.what;
        // The hint panel follows on the next turn of the main loop.
        EXPECT_EQ(hintRefreshes, 0) << c.what;
        mainQueue->runPending();
        EXPECT_EQ(hintRefreshes, c.hintRefreshes) << c.what;
        // No summoned region, nothing taken.
        EXPECT_FALSE(state->keyboardCandidate()) << c.what;
        EXPECT_TRUE(recorder.outcomes.empty()) << c.what;
    }
}

TEST_F(ScreenshotOverlayKeysTest, CtrlSlashShowsOrHidesTheHintPanelWithOneRefreshPerTurn)
{
    auto state = makeState();
    const auto hidden = [&] { return defaults->boolForKey(kHintPanelHiddenKey); };
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Slash, Qt::ControlModifier)));
    EXPECT_TRUE(hidden());
    // Ctrl+? is Ctrl+Shift+/.
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier)));
    EXPECT_FALSE(hidden());
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_Slash, Qt::ControlModifier)));
    EXPECT_TRUE(hidden());
    mainQueue->runPending();
    EXPECT_EQ(hintRefreshes, 1);

    for (const OverlayKey& other :
         {key(Qt::Key_Slash), key(Qt::Key_Slash, Qt::ControlModifier | Qt::AltModifier),
          key(Qt::Key_Slash, Qt::AltModifier), key(Qt::Key_Question, Qt::ShiftModifier)})
        EXPECT_FALSE(state->keyPressed(other));
    EXPECT_TRUE(hidden());
    mainQueue->runPending();
    EXPECT_EQ(hintRefreshes, 1);
}

TEST_F(ScreenshotOverlayKeysTest, TheStoredRegionTextReadsBackAndOddTextsAreRefused)
{
    struct Case {
        QString text;
        std::optional<QRectF> rect;
    };
    const std::vector<Case> cases{
        {QStringLiteral("{{10, 20}, {100, 50}}"), QRectF(10, 20, 100, 50)},
        {QStringLiteral("{{-1280.5, 0}, {8, 8}}"), QRectF(-1280.5, 0, 8, 8)},
        {QStringLiteral(" { {1,2} , {3,4} } "), QRectF(1, 2, 3, 4)},
        {QStringLiteral("{{1e3, 2}, {3, 4}}"), QRectF(1000, 2, 3, 4)},
        {QString(), std::nullopt},
        {QStringLiteral("garbage"), std::nullopt},
        {QStringLiteral("{{10, 20}, {100}}"), std::nullopt},
        {QStringLiteral("{{10, 20, 100, 50}}"), std::nullopt},
        {QStringLiteral("{{a, 20}, {100, 50}}"), std::nullopt},
        {QStringLiteral("{{nan, 1}, {2, 3}}"), std::nullopt},
        {QStringLiteral("{{inf, 1}, {2, 3}}"), std::nullopt},
        {QStringLiteral("{{1e999, 1}, {2, 3}}"), std::nullopt},
        {QStringLiteral("{{1, 2}, {3, 4}} and more"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotSelectionGeometry::parseRegionText(c.text), c.rect) << c.text.toStdString();

    EXPECT_EQ(ScreenshotSelectionGeometry::regionText(QRectF(1290.25, -40, 100.5, 50)),
              QStringLiteral("{{1290.25, -40}, {100.5, 50}}"));
    // Written exactly enough to read back the same numbers.
    const QRectF awkward(0.1 + 0.2, 1.0 / 3, 2.0 / 3, 1e-7);
    EXPECT_EQ(ScreenshotSelectionGeometry::parseRegionText(ScreenshotSelectionGeometry::regionText(awkward)),
              awkward);
}

TEST_F(ScreenshotOverlayKeysTest, TheLastRegionIsOfferedWhereItOverlapsThisDisplay)
{
    // The display spans global (1280, 100) to (1680, 400).
    struct Case {
        const char* what;
        std::optional<QString> stored;
        std::optional<QRectF> local;
    };
    const auto text = [](QRectF global) {
        return std::optional<QString>(ScreenshotSelectionGeometry::regionText(global));
    };
    const std::vector<Case> cases{
        {"inside", text(QRectF(1290, 120, 100, 50)), QRectF(10, 20, 100, 50)},
        {"fractions stay", text(QRectF(1290.25, 120.5, 100.5, 50)), QRectF(10.25, 20.5, 100.5, 50)},
        {"nothing stored", std::nullopt, std::nullopt},
        {"not a region", QStringLiteral("hello"), std::nullopt},
        {"narrower than 8", text(QRectF(1290, 120, 7.9, 50)), std::nullopt},
        {"lower than 8", text(QRectF(1290, 120, 50, 7)), std::nullopt},
        {"just 8 by 8", text(QRectF(1290, 120, 8, 8)), QRectF(10, 20, 8, 8)},
        {"on the other display", text(QRectF(100, 100, 300, 300)), std::nullopt},
        {"touching this display's edge only", text(QRectF(1180, 100, 100, 50)), std::nullopt},
        {"hanging over the right edge: moved in", text(QRectF(1650, 120, 100, 50)), QRectF(300, 20, 100, 50)},
        {"larger than the display: cut to it", text(QRectF(1000, 0, 1000, 1000)), QRectF(0, 0, 400, 300)},
    };
    for (const Case& c : cases) {
        if (c.stored)
            defaults->setString(kLastRegionKey, *c.stored);
        else
            defaults->removeObject(kLastRegionKey);
        settings.reopen();
        EXPECT_EQ(makeState()->lastRegionLocal(), c.local) << c.what;
    }
    // A number where the text should be.
    defaults->setDouble(kLastRegionKey, 5);
    settings.reopen();
    EXPECT_FALSE(makeState()->lastRegionLocal());
}

TEST_F(ScreenshotOverlayKeysTest, AFinishedCaptureStoresItsRegionGloballyAndACancelDoesNot)
{
    auto state = makeState();
    state->pressed({10, 20}, false);
    state->dragged({110, 70}, false);
    state->released({110, 70}, false);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(defaults->stringForKey(kLastRegionKey), QStringLiteral("{{1290, 120}, {100, 50}}"));

    const QString stored = ScreenshotSelectionGeometry::regionText(QRectF(1, 2, 30, 40));
    state.reset();
    defaults->setString(kLastRegionKey, stored);
    settings.reopen();
    recorder.outcomes.clear();
    auto cancelled = makeState();
    cancelled->pressed({10, 20}, false);
    cancelled->dragged({110, 70}, false);
    cancelled->keyPressed(Qt::Key_Escape);
    expectCancelledOnly("Escape");
    EXPECT_EQ(defaults->stringForKey(kLastRegionKey), stored);
}

TEST_F(ScreenshotOverlayKeysTest, ASummonedRegionIsTakenByReturnOrAClickInsideIt)
{
    // The last region, and the pointer at local (20, 50) over no window.
    const QRectF last(10.25, 20.5, 100.5, 50);
    struct Case {
        const char* what;
        std::function<void(State&)> input;
        QRectF taken;
    };
    const std::vector<Case> cases{
        {"D, Return: the last region as stored, not snapped",
         [](State& s) {
             EXPECT_TRUE(s.keyPressed(Qt::Key_D));
             EXPECT_TRUE(s.keyPressed(Qt::Key_Return));
         },
         last},
        {"D, a click inside it",
         [](State& s) {
             s.keyPressed(Qt::Key_D);
             s.pressed({50, 40}, false);
             s.released({50, 40}, false);
         },
         last},
        {"D, a click outside starts a drag from there",
         [](State& s) {
             s.keyPressed(Qt::Key_D);
             s.pressed({300, 200}, false);
             EXPECT_FALSE(s.keyboardCandidate());
             s.dragged({350, 250}, false);
             s.released({350, 250}, false);
         },
         QRectF(300, 200, 50, 50)},
        {"F, Return: the whole display",
         [](State& s) {
             EXPECT_TRUE(s.keyPressed(Qt::Key_F));
             EXPECT_EQ(s.candidate(), QRectF(0, 0, 400, 300));
             s.keyPressed(Qt::Key_Enter);
         },
         QRectF(0, 0, 400, 300)},
        {"Tab takes the last region at once", [](State& s) { EXPECT_TRUE(s.keyPressed(Qt::Key_Tab)); }, last},
        {"Tab drops a summoned display for the last region",
         [](State& s) {
             s.keyPressed(Qt::Key_F);
             s.keyPressed(Qt::Key_Tab);
         },
         last},
        {"a summoned region stays while the pointer keeps within 12 of where it was",
         [](State& s) {
             s.keyPressed(Qt::Key_F);
             s.pointerMoved({32, 50});
             s.pointerMoved({20, 62});
             s.keyPressed(Qt::Key_Return);
         },
         QRectF(0, 0, 400, 300)},
        {"and goes once it moves further: Return takes the window under the pointer",
         [](State& s) {
             s.keyPressed(Qt::Key_F);
             s.pointerMoved({60, 50});
             EXPECT_FALSE(s.keyboardCandidate());
             s.keyPressed(Qt::Key_Return);
         },
         QRectF(50, 40, 200, 100)},
    };
    for (const Case& c : cases) {
        recorder.outcomes.clear();
        storeLastRegion(global(last));
        desktop->pointer = kOrigin + QPoint(20, 50);
        auto state = makeState();
        c.input(*state);
        expectTaken(*state, c.taken, c.what);
    }
}

TEST_F(ScreenshotOverlayKeysTest, NoUsableLastRegionBeepsAndTakesNothing)
{
    struct Case {
        const char* what;
        std::optional<QRectF> stored;
        int key;
    };
    const std::vector<Case> cases{
        {"D with nothing stored", std::nullopt, Qt::Key_D},
        {"Tab with nothing stored", std::nullopt, Qt::Key_Tab},
        {"D with a region on another display", QRectF(0, 0, 200, 200), Qt::Key_D},
        {"Tab with a region on another display", QRectF(0, 0, 200, 200), Qt::Key_Tab},
    };
    for (const Case& c : cases) {
        desktop->beeps = 0;
        if (c.stored)
            storeLastRegion(*c.stored);
        else
            storeLastRegion(std::nullopt);
        auto state = makeState();
        EXPECT_TRUE(state->keyPressed(c.key)) << c.what;
        EXPECT_EQ(desktop->beeps, 1) << c.what;
        EXPECT_FALSE(state->keyboardCandidate()) << c.what;
        EXPECT_TRUE(recorder.outcomes.empty()) << c.what;
        EXPECT_EQ(state->phase(), State::Phase::drawing) << c.what;
    }

    // While a drag runs, D and F summon nothing.
    storeLastRegion(global(QRectF(10, 20, 100, 50)));
    auto state = makeState();
    state->pressed({200, 200}, false);
    state->dragged({250, 250}, false);
    EXPECT_FALSE(state->keyPressed(Qt::Key_D));
    EXPECT_FALSE(state->keyPressed(Qt::Key_F));
    EXPECT_FALSE(state->keyboardCandidate());
}

TEST_F(ScreenshotOverlayKeysTest, ReturnTakesTheElementThenTheSummonedRegionThenTheWindowThenTheDisplay)
{
    FakeElementMode elements;
    elements.chain = {QRectF(100.3, 60.2, 50, 30)};
    struct Case {
        const char* what;
        std::function<void(State&)> input;
        QRectF taken;
    };
    const std::vector<Case> cases{
        {"the picked element, on whole pixels",
         [](State& s) {
             s.pointerMoved({60, 50});
             s.controlChanged(true);
         },
         QRectF(100, 60, 50, 30)},
        {"the summoned region", [](State& s) { s.keyPressed(Qt::Key_F); }, QRectF(0, 0, 400, 300)},
        {"the window under the pointer",
         [](State& s) {
             s.pointerMoved({300, 200});
         },
         QRectF(200, 100, 150, 150)},
        {"the whole display",
         [](State& s) {
             s.pointerMoved({20, 280});
         },
         QRectF(0, 0, 400, 300)},
    };
    for (const Case& c : cases) {
        recorder.outcomes.clear();
        elements.active = false;
        auto state = makeState();
        state->setElementMode(&elements);
        c.input(*state);
        EXPECT_TRUE(state->keyPressed(Qt::Key_Return)) << c.what;
        expectTaken(*state, c.taken, c.what);
    }
}

TEST_F(ScreenshotOverlayKeysTest, WhatReturnTakesBeforeThePictureArrivesIsTakenOnceItDoes)
{
    struct Case {
        const char* what;
        std::function<void(State&)> input;
        QRectF taken;
    };
    const std::vector<Case> cases{
        {"the window under the pointer",
         [](State& s) {
             s.pointerMoved({60, 50});
         },
         QRectF(50, 40, 200, 100)},
        {"a summoned region", [](State& s) { s.keyPressed(Qt::Key_F); }, QRectF(0, 0, 400, 300)},
    };
    // Tab would take this, were nothing waiting.
    storeLastRegion(global(QRectF(300, 200, 50, 50)));
    for (const Case& c : cases) {
        recorder.outcomes.clear();
        auto state = makeState({.frozen = std::nullopt});
        c.input(*state);
        EXPECT_TRUE(state->keyPressed(Qt::Key_Return)) << c.what;
        EXPECT_TRUE(state->isWaitingForFrozen()) << c.what;
        EXPECT_EQ(state->candidate(), c.taken) << c.what;
        // Meanwhile nothing else is taken.
        state->pressed({300, 250}, false);
        state->released({300, 250}, false);
        state->keyPressed(Qt::Key_Return);
        state->keyPressed(Qt::Key_Tab);
        EXPECT_TRUE(recorder.outcomes.empty()) << c.what;
        EXPECT_TRUE(state->attachFrozen(pattern({400, 300}))) << c.what;
        expectTaken(*state, c.taken, c.what);
    }
}

TEST_F(ScreenshotOverlayKeysTest, ReadsThePixelUnderAPointInSRGB)
{
    auto state = makeState({.frozen = pattern({800, 600}), .scale = 2});
    // Pixel (column, row) = floor(point × scale); the pattern holds column and row in red and green.
    struct Case {
        QPointF point;
        std::optional<PixelColor> color;
    };
    const std::vector<Case> cases{
        {{10.3, 20.7}, PixelColor{20, 41, 0}},
        {{0, 0}, PixelColor{0, 0, 0}},
        {{399.9, 299.9}, PixelColor{799 & 0xFF, 599 & 0xFF, 0x23}},
        {{400, 150}, std::nullopt},
        {{200, 300}, std::nullopt},
        {{-0.1, 150}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state->pixelColor(c.point), c.color) << c.point.x() << ", " << c.point.y();
    EXPECT_FALSE(makeState({.frozen = std::nullopt})->pixelColor({10, 10}));
}

TEST_F(ScreenshotOverlayKeysTest, CCopiesTheColourUnderTheLoupeAndEndsTheCapture)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // The pixel at (20, 41): red 20, green 41, blue 0.
    const std::vector<Case> cases{
        {{}, QStringLiteral("#142900")},
        {Qt::ShiftModifier, QStringLiteral("rgb(20, 41, 0)")},
        {Qt::AltModifier, QStringLiteral("hsl(91, 100%, 8%)")},
        {Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("hsl(91, 100%, 8%)")},
        {Qt::ControlModifier, QStringLiteral("#142900")},
    };
    for (const Case& c : cases) {
        recorder.outcomes.clear();
        desktop->copiedTexts.clear();
        auto state = makeState();
        state->pointerMoved({20.5, 41.5});
        EXPECT_TRUE(state->keyPressed(key(Qt::Key_C, c.modifiers))) << c.text.toStdString();
        EXPECT_EQ(desktop->copiedTexts, std::vector<QString>{c.text});
        expectCancelledOnly("colour copied");
    }
}

TEST_F(ScreenshotOverlayKeysTest, ACopyInTheOverlayIsToldByAToastAndAFailedOneIsNot)
{
    const auto shipped = testing::shippedLocalization();
    overlayTexts = shipped.get();
    auto state = makeState();
    state->pointerMoved({20.5, 41.5});
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_C)));
    EXPECT_EQ(desktop->toasts, std::vector<QString>{QStringLiteral("#142900 copied")});

    // An element's text.
    desktop->toasts.clear();
    FakeElementMode elements;
    elements.chain = {QRectF(100, 60, 50, 30)};
    auto picking = makeState();
    picking->setElementMode(&elements);
    picking->pointerMoved({120, 70});
    picking->controlChanged(true);
    EXPECT_TRUE(picking->keyPressed(key(Qt::Key_C, Qt::ControlModifier)));
    EXPECT_TRUE(desktop->toasts.empty());
    picking->elementTextCopied();
    EXPECT_EQ(desktop->toasts, std::vector<QString>{QStringLiteral("Text copied")});

    // Nothing on the clipboard, nothing to tell.
    desktop->toasts.clear();
    desktop->clipboardTakesWrites = false;
    auto refused = makeState();
    refused->pointerMoved({20, 40});
    EXPECT_TRUE(refused->keyPressed(key(Qt::Key_C)));
    EXPECT_TRUE(desktop->toasts.empty());
    overlayTexts = nullptr;
}

TEST_F(ScreenshotOverlayKeysTest, CCopiesNoColourWhereThereIsNoneToCopy)
{
    struct Case {
        const char* what;
        ScreenshotOverlay::Mode mode;
        std::function<void(State&)> input;
    };
    const std::vector<Case> cases{
        {"no loupe yet", ScreenshotOverlay::Mode::annotate, [](State&) {}},
        {"in text capture", ScreenshotOverlay::Mode::captureText,
         [](State& s) {
             s.pointerMoved({20, 40});
         }},
        {"during a drag", ScreenshotOverlay::Mode::annotate,
         [](State& s) {
             s.pressed({20, 40}, false);
             s.dragged({60, 80}, false);
         }},
    };
    for (const Case& c : cases) {
        auto state = makeState({.mode = c.mode});
        c.input(*state);
        EXPECT_FALSE(state->keyPressed(Qt::Key_C)) << c.what;
        EXPECT_TRUE(desktop->copiedTexts.empty()) << c.what;
        EXPECT_TRUE(recorder.outcomes.empty()) << c.what;
    }

    // A clipboard that does not take the text: the capture goes on, with a beep.
    desktop->clipboardTakesWrites = false;
    auto state = makeState();
    state->pointerMoved({20, 40});
    EXPECT_TRUE(state->keyPressed(Qt::Key_C));
    EXPECT_EQ(desktop->beeps, 1);
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_EQ(state->phase(), State::Phase::drawing);
}

TEST_F(ScreenshotOverlayKeysTest, CWithAPickedElementCopiesItsTextAndTheCopyEndsTheCapture)
{
    FakeElementMode elements;
    elements.chain = {QRectF(100, 60, 50, 30)};
    auto state = makeState();
    state->setElementMode(&elements);
    state->pointerMoved({120, 70});
    state->controlChanged(true);
    EXPECT_TRUE(state->keyPressed(key(Qt::Key_C, Qt::ControlModifier)));
    EXPECT_EQ(elements.copyRequests, 1);
    // Not the colour under the loupe, and nothing ends before the text is on the clipboard.
    EXPECT_TRUE(desktop->copiedTexts.empty());
    EXPECT_TRUE(recorder.outcomes.empty());
    state->elementTextCopied();
    expectCancelledOnly("element text copied");

    // Without element mode C is the colour's again.
    elements.active = false;
    recorder.outcomes.clear();
    auto other = makeState();
    other->setElementMode(&elements);
    other->pointerMoved({20, 40});
    EXPECT_TRUE(other->keyPressed(Qt::Key_C));
    EXPECT_EQ(elements.copyRequests, 1);
    EXPECT_EQ(desktop->copiedTexts.size(), 1u);
}

TEST_F(ScreenshotOverlayKeysTest, ArrowsNudgeADragByDevicePixelsAndMoveThePointerWithIt)
{
    struct Case {
        double scale;
        int key;
        Qt::KeyboardModifiers modifiers;
        QPointF delta;
    };
    const std::vector<Case> cases{
        {1, Qt::Key_Left, {}, {-1, 0}},
        {1, Qt::Key_Left, Qt::ShiftModifier, {-10, 0}},
        {1, Qt::Key_Down, {}, {0, 1}},
        {2, Qt::Key_Left, {}, {-0.5, 0}},
        {2, Qt::Key_Up, {}, {0, -0.5}},
        {2, Qt::Key_Right, Qt::ShiftModifier, {5, 0}},
        {2, Qt::Key_Down, Qt::ShiftModifier, {0, 5}},
    };
    for (const Case& c : cases) {
        recorder.outcomes.clear();
        desktop->warps.clear();
        auto state = makeState({.frozen = pattern(QSize(400, 300) * c.scale), .scale = c.scale});
        state->pressed({100, 100}, false);
        state->dragged({200, 150}, false);
        EXPECT_TRUE(state->keyPressed(key(c.key, c.modifiers))) << c.scale << " " << c.key;
        const QPointF end = QPointF(200, 150) + c.delta;
        EXPECT_EQ(state->liveSelection(), QRectF(QPointF(100, 100), end)) << c.scale << " " << c.key;
        EXPECT_EQ(state->loupePoint(), end);
        ASSERT_EQ(desktop->warps.size(), 1u);
        EXPECT_EQ(desktop->warps.front(), (end + QPointF(kOrigin)).toPoint());
        // The desktop reports the moved pointer on whole pixels: the finer nudge stands.
        state->dragged(QPointF(desktop->warps.front() - kOrigin), false);
        state->released(QPointF(desktop->warps.front() - kOrigin), false);
        ASSERT_EQ(recorder.outcomes.size(), 1u);
        EXPECT_EQ(recorder.outcomes.front().rect, global(QRectF(QPointF(100, 100), end)));
    }
}

TEST_F(ScreenshotOverlayKeysTest, ANudgedDragFollowsThePointerAgainAndStopsAtTheDisplaysEdge)
{
    auto state = makeState();
    state->pressed({100, 100}, false);
    state->dragged({399.5, 150}, false);
    state->keyPressed(key(Qt::Key_Right, Qt::ShiftModifier));
    EXPECT_EQ(state->liveSelection(), QRectF(QPointF(100, 100), QPointF(400, 150)));
    state->dragged({300, 200}, false);
    EXPECT_EQ(state->liveSelection(), QRectF(QPointF(100, 100), QPointF(300, 200)));
}

} // namespace tulvo::overlay_keys_test
