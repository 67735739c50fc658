#include "pinchrome/PinnedImageControlsOverlay.h"
#include "pinchrome/PinChromeRig.h"

#include "fakes/FakeMediaPlayer.h"
#include "pinchrome/FakePinWindow.h"
#include "ui/MediaPlayback.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace tulvo {

namespace controls_overlay_test {

struct Choice {
    const char* name;
    bool video, transforms, text, browse, browseClosure, fontSizeClosure;
    // The left panel's root type ("" for none), whether the middle is the text centre, the actions
    // panel's buttons.
    const char* left;
    bool textCentre;
    int actionButtons;
};

const Choice kChoices[] = {
    {"videoWinsOverTransforms", true, true, false, false, false, false, "video", false, 2},
    {"imageTransforms", false, true, false, false, false, false, "transform", false, 2},
    {"textPinWithToggle", false, false, true, false, false, true, "textEdit", true, 3},
    {"textPinWithoutToggle", false, false, true, false, false, false, "textEdit", true, 2},
    {"browse", false, false, false, true, true, false, "browse", false, 2},
    {"browseWithoutClosure", false, false, false, true, false, false, "", false, 2},
    {"nothing", false, false, false, false, false, true, "", false, 2},
};

const char* leftKind(const PinnedImageChromePanel* panel)
{
    if (!panel) return "";
    QWidget* root = &panel->hostingView().rootView();
    if (dynamic_cast<PinnedVideoControlsView*>(root)) return "video";
    if (dynamic_cast<PinnedImageTransformControlsView*>(root)) return "transform";
    if (dynamic_cast<PinnedTextEditView*>(root)) return "textEdit";
    if (dynamic_cast<PinnedBrowseToggleView*>(root)) return "browse";
    return "other";
}

} // namespace controls_overlay_test

using namespace controls_overlay_test;

class PinnedImageControlsOverlayChoiceTest : public ::testing::TestWithParam<Choice> {};

TEST_P(PinnedImageControlsOverlayChoiceTest, givesEachPinItsPanels)
{
    const Choice& c = GetParam();
    testing::PinChromeRig rig;
    SecurityScopedFileAccess access;
    MediaPlayback playback(QStringLiteral("/tmp/tulvo-test/clip.mp4"), false, true, false, true,
                           std::make_unique<testing::FakeMediaPlayer>(), access);
    const auto nothing = [] {};
    PinnedImageControlsActions actions{nothing, nothing, {}, nothing, nothing, nothing, {}, {}};
    if (c.browseClosure) actions.onToggleBrowsing = nothing;
    if (c.fontSizeClosure) actions.onToggleFontSizeSlider = nothing;
    PinnedImageControlsOverlay overlay({&rig.texts, true, true}, rig.session, c.video ? &playback : nullptr,
                                       c.transforms, c.text, c.browse, actions);

    EXPECT_STREQ(leftKind(overlay.rotateChrome()), c.left);
    EXPECT_EQ(overlay.fontSizeChrome() != nullptr, c.textCentre);
    EXPECT_EQ(overlay.opacityChrome() != nullptr, !c.textCentre);
    auto* actionsView =
        dynamic_cast<PinnedImageActionsView*>(&overlay.actionsChrome().hostingView().rootView());
    ASSERT_NE(actionsView, nullptr);
    EXPECT_EQ(static_cast<int>(actionsView->buttons().size()), c.actionButtons);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(overlay.actionsChrome().panel().isVisible()) << "nothing is shown before show";
}

INSTANTIATE_TEST_SUITE_P(Pins, PinnedImageControlsOverlayChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// An image pin 600 by 400 at (100, 300) with the transform, opacity and actions panels.
class PinnedImageControlsOverlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }

    PinnedImageControlsOverlayTest()
    {
        pin.setGeometry(kFrame.toRect());
        pin.show();
        overlay.onPointerPresenceChanged = [this](bool present) { presence.push_back(present); };
        overlay.onDragStateChanged = [this](bool dragging) { drags.push_back(dragging); };
    }

    std::vector<PinnedImageChromePanel*> shownPanels() const
    {
        return {overlay.rotateChrome(), overlay.opacityChrome(), &overlay.actionsChrome()};
    }

    static void send(QWidget& target, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, local, target.mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }

    static constexpr QRectF kFrame{100, 300, 600, 400};
    testing::PinChromeRig rig;
    testing::FakePinWindow pin;
    int copies = 0;
    PinnedImageControlsOverlay overlay{{&rig.texts, false, true},
                                       rig.session,
                                       nullptr,
                                       true,
                                       false,
                                       false,
                                       {[this] { ++copies; }, [] {}, {}, [] {}, [] {}, [] {}, {}, {}}};
    std::vector<bool> presence;
    std::vector<bool> drags;
};

TEST_F(PinnedImageControlsOverlayTest, showPlacesTheRowAboveThePinWithTheStripUnderIt)
{
    overlay.show(kFrame, &pin);
    ASSERT_TRUE(overlay.isVisible());

    const QRectF left = overlay.rotateChrome()->frame();
    const QRectF middle = overlay.opacityChrome()->frame();
    const QRectF right = overlay.actionsChrome().frame();
    EXPECT_EQ(left.left(), kFrame.left() + 8);
    EXPECT_NEAR(middle.center().x(), kFrame.center().x(), 1);
    EXPECT_EQ(right.left() + right.width(), kFrame.left() + kFrame.width() - 8);
    for (const QRectF& panel : {left, middle, right}) {
        EXPECT_EQ(panel.top() + panel.height(), kFrame.top() - 6);
        EXPECT_EQ(panel.height(), 32);
    }
    EXPECT_EQ(overlay.dragStripChrome().frame(), left.united(middle).united(right));
    for (PinnedImageChromePanel* panel : shownPanels())
        EXPECT_TRUE(panel->panel().isVisible());
    EXPECT_TRUE(overlay.dragStripChrome().panel().isVisible());
}

TEST_F(PinnedImageControlsOverlayTest, interactionFrameJoinsOnlyThePanelsOnScreen)
{
    // Before any layout the panels stand at their creation rectangles in the screen's corner.
    EXPECT_EQ(overlay.interactionFrame(kFrame), kFrame);

    overlay.show(kFrame, &pin);
    const QRectF shown = overlay.interactionFrame(kFrame);
    EXPECT_EQ(shown, kFrame.united(overlay.dragStripChrome().frame()));
    EXPECT_EQ(shown.top(), kFrame.top() - 6 - 32);

    // Hidden (fading out or gone), the panels keep their last frames but are not there to hover.
    overlay.hide();
    EXPECT_EQ(overlay.interactionFrame(kFrame), kFrame);
}

TEST_F(PinnedImageControlsOverlayTest, revealSetsTheAlphaAtOnceAndTakesThePanelsOffAtZero)
{
    overlay.reveal(0.4, kFrame, &pin);
    EXPECT_TRUE(overlay.isVisible());
    for (PinnedImageChromePanel* panel : shownPanels()) {
        EXPECT_TRUE(panel->panel().isVisible());
        EXPECT_DOUBLE_EQ(panel->panel().windowOpacity(), 0.4);
        EXPECT_EQ(panel->fade(), nullptr) << "no animation";
    }

    overlay.reveal(0.0005, kFrame, &pin);
    EXPECT_FALSE(overlay.isVisible());
    for (PinnedImageChromePanel* panel : shownPanels())
        EXPECT_FALSE(panel->panel().isVisible());
    EXPECT_FALSE(overlay.dragStripChrome().panel().isVisible());
    EXPECT_EQ(overlay.interactionFrame(kFrame), kFrame);
}

TEST_F(PinnedImageControlsOverlayTest, showingDuringTheFadeOutKeepsThePanels)
{
    overlay.show(kFrame, &pin);
    PinnedImageChromePanel& actions = overlay.actionsChrome();
    overlay.hide();
    const int hiding = actions.fadeGeneration();
    overlay.show(kFrame, &pin);
    EXPECT_GT(actions.fadeGeneration(), hiding);

    ASSERT_NE(actions.fade(), nullptr);
    QSignalSpy fadedIn(actions.fade(), &QVariantAnimation::finished);
    ASSERT_TRUE(fadedIn.wait(5000));
    EXPECT_TRUE(actions.panel().isVisible());
    EXPECT_DOUBLE_EQ(actions.panel().windowOpacity(), 1);
}

TEST_F(PinnedImageControlsOverlayTest, hidingFadesOutThenTakesThePanelOffAndAHiddenPanelGoesAtOnce)
{
    // Never shown: off at once, without a fade.
    overlay.hide();
    EXPECT_EQ(overlay.actionsChrome().fade(), nullptr);
    EXPECT_FALSE(overlay.actionsChrome().panel().isVisible());

    overlay.reveal(1, kFrame, &pin);
    overlay.hide();
    EXPECT_FALSE(overlay.isVisible());
    PinnedImageChromePanel& actions = overlay.actionsChrome();
    ASSERT_NE(actions.fade(), nullptr);
    EXPECT_TRUE(actions.panel().isVisible()) << "still fading";
    QSignalSpy fadedOut(actions.fade(), &QVariantAnimation::finished);
    ASSERT_TRUE(fadedOut.wait(5000));
    EXPECT_FALSE(actions.panel().isVisible());
}

TEST_F(PinnedImageControlsOverlayTest, pointerPresenceFollowsThePanelsAndHideResetsItSilently)
{
    overlay.show(kFrame, &pin);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&overlay.actionsChrome().hostingView(), &enter);
    QApplication::sendEvent(&overlay.dragStripChrome().hostingView(), &enter);
    QApplication::sendEvent(&overlay.actionsChrome().hostingView(), &leave);
    EXPECT_EQ(presence, (std::vector<bool>{true, true, true})) << "still over the strip";
    EXPECT_TRUE(overlay.isPointerOverChrome());

    overlay.hide();
    EXPECT_FALSE(overlay.isPointerOverChrome());
    EXPECT_EQ(presence.size(), 3u) << "no report on hide";
}

TEST_F(PinnedImageControlsOverlayTest, draggingEmptyChromeMovesThePinAndTheChromeFollows)
{
    overlay.show(kFrame, &pin);
    PinnedImageControlsHostingView& strip = overlay.dragStripChrome().hostingView();
    const QRectF actionsBefore = overlay.actionsChrome().frame();
    const QPointF gap(overlay.rotateChrome()->frame().width() + 4, 16); // between two panels

    send(strip, QEvent::MouseButtonPress, gap, Qt::LeftButton);
    send(strip, QEvent::MouseMove, gap + QPointF(30, 20), Qt::LeftButton);
    send(strip, QEvent::MouseButtonRelease, gap + QPointF(30, 20), Qt::NoButton);

    EXPECT_EQ(pin.pos(), QPoint(130, 320));
    EXPECT_EQ(drags, (std::vector<bool>{true, false}));
    EXPECT_EQ(overlay.actionsChrome().frame(), actionsBefore.translated(30, 20));
    EXPECT_FALSE(pin.gate.suppressesPassiveKeyRestoration);
}

TEST_F(PinnedImageControlsOverlayTest, pressingAButtonActsAndMovesNothing)
{
    // Fully shown (a button still fading in from nothing takes no click).
    overlay.reveal(1, kFrame, &pin);
    auto& actions = dynamic_cast<PinnedImageActionsView&>(overlay.actionsChrome().hostingView().rootView());
    PinnedImageChromeIconButton* copy = actions.buttons().front();
    const QPointF centre(10, 10);
    send(*copy, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    send(*copy, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(drags.empty());
    EXPECT_EQ(pin.pos(), kFrame.topLeft().toPoint());
}

} // namespace tulvo

namespace tulvo {

TEST_F(PinnedImageControlsOverlayTest, repositionFollowsThePinOnlyWhileVisible)
{
    overlay.reposition(kFrame);
    EXPECT_FALSE(overlay.actionsChrome().isLaidOut()) << "hidden: nothing is placed";

    overlay.reveal(1, kFrame, &pin);
    const QRectF before = overlay.actionsChrome().frame();
    overlay.reposition(kFrame.translated(-40, 25));
    EXPECT_EQ(overlay.actionsChrome().frame(), before.translated(-40, 25));

    overlay.reveal(0, kFrame, &pin);
    overlay.reposition(kFrame.translated(200, 200));
    EXPECT_EQ(overlay.actionsChrome().frame(), before) << "hidden again: left where it was";
}

TEST_F(PinnedImageControlsOverlayTest, pressingTheSliderMovesItNotThePin)
{
    overlay.reveal(1, kFrame, &pin);
    auto& opacity =
        dynamic_cast<PinnedImageOpacityControlView&>(overlay.opacityChrome()->hostingView().rootView());
    overlay.opacityChrome()->panel().adjustSize();
    PinnedChromeSlider& slider = opacity.slider();
    const QPoint onTrack =
        slider.mapTo(&overlay.opacityChrome()->hostingView(), QPoint(slider.width() / 4, 10));

    send(overlay.opacityChrome()->hostingView(), QEvent::MouseButtonPress, onTrack, Qt::LeftButton);
    send(overlay.opacityChrome()->hostingView(), QEvent::MouseMove, onTrack + QPoint(30, 30), Qt::LeftButton);
    EXPECT_TRUE(drags.empty());
    EXPECT_EQ(pin.pos(), kFrame.topLeft().toPoint());
}

TEST(PinnedImageControlsOverlayCompositingTest,
     withoutCompositingTheStripStaysOffAndPanelsAreCutToTheirCapsule)
{
    testing::PinChromeRig rig;
    testing::FakePinWindow pin;
    pin.setGeometry(100, 300, 600, 400);
    const auto nothing = [] {};
    PinnedImageControlsOverlay overlay({&rig.texts, false, false}, rig.session, nullptr, true, false, false,
                                       {nothing, nothing, {}, nothing, nothing, nothing, {}, {}});
    overlay.reveal(1, QRectF(pin.geometry()), &pin);

    EXPECT_FALSE(overlay.dragStripChrome().panel().isVisible());
    QWidget& actions = overlay.actionsChrome().panel();
    ASSERT_TRUE(actions.isVisible());
    const QRegion mask = actions.mask();
    EXPECT_TRUE(mask.contains(QPoint(actions.width() / 2, actions.height() / 2)));
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "the corner outside the capsule is cut";
}

} // namespace tulvo
