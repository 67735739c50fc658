#include "pinsession/PinnedImageSessionController.h"

#include "fakes/FakePinWindowHandle.h"
#include "fakes/FakePinnedImageTransformAnimating.h"
#include "fakes/FakePinnedImageZoomHUDPresenting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tulvo;

namespace pin_session_test {

// One session over a fake window (not attached until a test says so), a fake zoom display and,
// when asked, a fake transform view.
struct Rig {
    explicit Rig(QSizeF base = QSizeF(400, 200), double initialScale = 1.0)
        : hud(std::make_shared<FakePinnedImageZoomHUDPresenting::Record>()),
          window(std::make_shared<FakePinWindowHandle>(QRectF(QPointF(100, 100), base * initialScale))),
          session(base, initialScale, std::make_unique<FakePinnedImageZoomHUDPresenting>(hud))
    {
    }

    Rig& attached()
    {
        session.setWindow(window);
        return *this;
    }

    void useHost()
    {
        host = std::make_shared<FakePinnedImageTransformAnimating>();
        session.setAnimationHost(host);
    }

    std::shared_ptr<FakePinnedImageZoomHUDPresenting::Record> hud;
    std::shared_ptr<FakePinWindowHandle> window;
    std::shared_ptr<FakePinnedImageTransformAnimating> host;
    PinnedImageSessionController session;
};

PinnedStickerScreenBounds screen(QRectF frame)
{
    return {frame, frame.adjusted(0, 25, 0, 0)};
}

} // namespace pin_session_test

using namespace pin_session_test;

TEST(PinnedImageSessionState, StartsWithPublishedDefaultsAndRoundedPercent)
{
    struct Case {
        double initialScale;
        int percent;
    };
    for (const Case& c : {Case{1.0, 100}, Case{1.5, 150}, Case{1.125, 113}, Case{0.005, 1}}) {
        Rig rig(QSizeF(400, 200), c.initialScale);
        EXPECT_EQ(rig.session.percent(), c.percent) << c.initialScale;
        EXPECT_DOUBLE_EQ(rig.session.scale(), c.initialScale);
    }
    Rig rig;
    const auto& s = rig.session;
    EXPECT_EQ(s.opacity(), 1.0);
    EXPECT_EQ(s.textFontSize(), 15.0);
    EXPECT_TRUE(s.textContent().isEmpty());
    EXPECT_FALSE(s.isCodeText() || s.isEditingText() || s.isSelectingImageText() || s.flipHorizontal() ||
                 s.flipVertical() || s.isCommandRevealingTransparentSticker() || s.showsFontSizeSlider() ||
                 s.isBrowsingContent() || s.isAnimatingTransform() || s.isTextSticker());
    EXPECT_EQ(s.rotationQuarterTurns(), 0);
    EXPECT_FALSE(s.viewportUnitRect());
    EXPECT_EQ(s.minimumResizeSize(), QSizeF(160, 90));
    EXPECT_FALSE(s.lastZoomHUDAnchor());
}

TEST(PinnedImageSessionState, OpacityIsClampedAndIgnoresTinyChanges)
{
    struct Case {
        double start;
        double request;
        double stored;
        bool notified;
    };
    const Case cases[] = {
        {0.5, 1.7, 1.0, true},     {0.5, -3, 0.0, true},  {1.0, 0.99995, 1.0, false},
        {0.0, 0.0001, 0.0, false}, {0.5, 0.2, 0.2, true}, {1.0, 1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.session.setOpacity(c.start);
        int calls = 0;
        rig.session.onOpacityDidChange = [&](double value) {
            ++calls;
            EXPECT_EQ(value, rig.session.opacity());
        };
        QSignalSpy changed(&rig.session, &PinnedImageSessionController::opacityChanged);
        rig.session.setOpacity(c.request);
        EXPECT_DOUBLE_EQ(rig.session.opacity(), c.stored) << c.start << " -> " << c.request;
        EXPECT_EQ(calls, c.notified ? 1 : 0) << c.start << " -> " << c.request;
        EXPECT_EQ(changed.count(), c.notified ? 1 : 0);
    }
}

TEST(PinnedImageSessionState, RevealFlagClearsOnlyWhenThePinBecomesVisible)
{
    Rig rig;
    rig.session.setOpacity(0.5);
    rig.session.setCommandRevealingTransparentSticker(true);
    rig.session.setOpacity(0);
    EXPECT_EQ(rig.session.opacity(), 0.0);
    EXPECT_TRUE(rig.session.isCommandRevealingTransparentSticker());
    rig.session.setOpacity(0.2);
    EXPECT_DOUBLE_EQ(rig.session.opacity(), 0.2);
    EXPECT_FALSE(rig.session.isCommandRevealingTransparentSticker());
}

TEST(PinnedImageSessionState, ScrollStepsOpacityAndFontSize)
{
    struct Case {
        bool opacity;
        double start;
        double deltaY;
        bool precise;
        double expected;
    };
    const Case cases[] = {
        {true, 0.5, 10, true, 0.65},  {true, 0.5, 10, false, 0.55}, {true, 0.99, 10, false, 1.0},
        {true, 0.01, -10, true, 0.0}, {false, 15, 4, false, 15.32}, {false, 99.9, 10, true, 100},
        {false, 15, -100, true, 10},  {false, 15, -4, true, 14},
    };
    for (const Case& c : cases) {
        Rig rig;
        if (c.opacity) {
            rig.session.setOpacity(c.start);
            rig.session.applyOpacityScroll(c.deltaY, c.precise);
            EXPECT_NEAR(rig.session.opacity(), c.expected, 1e-9) << c.start << " " << c.deltaY;
        } else {
            rig.session.setTextFontSize(c.start);
            rig.session.applyFontSizeScroll(c.deltaY, c.precise);
            EXPECT_NEAR(rig.session.textFontSize(), c.expected, 1e-9) << c.start << " " << c.deltaY;
        }
    }
    Rig rig;
    rig.session.setTextFontSize(250);
    EXPECT_EQ(rig.session.textFontSize(), 100.0);
    QSignalSpy changed(&rig.session, &PinnedImageSessionController::textFontSizeChanged);
    rig.session.applyFontSizeScroll(1, true); // already at the limit
    EXPECT_EQ(changed.count(), 0);
}

TEST(PinnedImageSessionState, FirstTextWinsAndCodeTextUsesItsOwnFontSize)
{
    Rig rig;
    rig.session.setInitialText(u"x"_qs, true);
    EXPECT_TRUE(rig.session.isTextSticker());
    EXPECT_EQ(rig.session.textContent(), u"x"_qs);
    EXPECT_TRUE(rig.session.isCodeText());
    EXPECT_EQ(rig.session.textFontSize(), 13.0);

    QSignalSpy text(&rig.session, &PinnedImageSessionController::textContentChanged);
    rig.session.setInitialText(u"other"_qs, false);
    EXPECT_EQ(rig.session.textContent(), u"x"_qs);
    EXPECT_TRUE(rig.session.isCodeText());
    EXPECT_EQ(text.count(), 0);

    rig.session.setCodeText(false);
    EXPECT_FALSE(rig.session.isCodeText());
    EXPECT_EQ(rig.session.textFontSize(), 13.0);

    Rig image;
    image.session.setCodeText(true);
    EXPECT_FALSE(image.session.isCodeText());
}

TEST(PinnedImageSessionState, ImageTextSelectionWaitsForTransforms)
{
    Rig rig;
    rig.attached().useHost();
    rig.session.rotate90DegreesClockwise(); // runs until the host finishes it
    ASSERT_TRUE(rig.session.isAnimatingTransform());
    rig.session.toggleImageTextSelection();
    EXPECT_FALSE(rig.session.isSelectingImageText());
    rig.host->finishAnimation();
    rig.session.toggleImageTextSelection();
    EXPECT_TRUE(rig.session.isSelectingImageText());

    // A transform leaves both transient modes as it starts.
    rig.session.beginTextEditing();
    rig.session.flipVertically();
    EXPECT_FALSE(rig.session.isSelectingImageText());
    EXPECT_FALSE(rig.session.isEditingText());
    rig.session.beginImageTextSelection();
    EXPECT_FALSE(rig.session.isSelectingImageText());
    rig.host->finishAnimation();
    rig.session.beginImageTextSelection();
    EXPECT_TRUE(rig.session.isSelectingImageText());
    rig.session.toggleImageTextSelection();
    EXPECT_FALSE(rig.session.isSelectingImageText());
}

TEST(PinnedImageSessionState, ImageTextSelectionLeavesViewportZoomFirst)
{
    Rig rig(QSizeF(1500, 750));
    rig.window->attachedScreens = {screen(QRectF(0, 0, 1280, 720))};
    rig.attached();
    rig.session.setSupportsViewportZoom(true);
    rig.session.setScale(5, QPointF(640, 360), PinnedStickerScaleAnimation::immediate);
    ASSERT_TRUE(rig.session.viewportUnitRect());
    rig.session.toggleImageTextSelection();
    EXPECT_TRUE(rig.session.isSelectingImageText());
    EXPECT_FALSE(rig.session.viewportUnitRect());
    EXPECT_NEAR(rig.session.scale(), 4.0, 1e-9); // 12,000 px at backing 2 over a 1500 pt side
    EXPECT_EQ(rig.window->frame().size(), QSizeF(6000, 3000));
}

TEST(PinnedImageSessionState, RestoreStateTakesTextFieldsOnlyFromTextPins)
{
    Rig image;
    PinnedStickerRestoreState expected;
    expected.baseSize = QSizeF(400, 200);
    EXPECT_EQ(image.session.restoreState(), expected);

    Rig text;
    text.attached();
    text.session.setInitialText(u"abc"_qs, false);
    text.session.setTextFontSize(21);
    const auto state = text.session.restoreState();
    EXPECT_EQ(state.textFontSize, 21.0);
    EXPECT_EQ(state.textIsCode, false);
    EXPECT_EQ(state.frameSize, QSizeF(400, 200));
}
