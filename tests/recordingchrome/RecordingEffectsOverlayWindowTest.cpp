#include "recordingchrome/RecordingEffectsOverlayWindow.h"

#include "fakes/EffectLayerRecords.h"
#include "fakes/FixedCompositing.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/WidgetTestApplication.h"
#include "liveoverlayview/LiveBackdropView.h"
#include "recordingchrome/RecordingEffectsView.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tulvo {
namespace recording_effects_overlay_window_test {

using recordingchrome::QtRecordingEffectsOverlays;
using recordingchrome::RecordingEffectsOverlayWindow;

class RecordingEffectsOverlayWindowTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }
    void TearDown() override
    {
        window.reset();
        clock->close();
    }

    void make(bool composites, QRect frame = QRect(200, 150, 640, 360))
    {
        compositing = std::make_unique<testing::FixedCompositing>(composites);
        window = std::make_unique<RecordingEffectsOverlayWindow>(
            RecordingEffectsOverlayWindow::Context{clock, queue, compositing.get()}, frame,
            RecordingCameraStage::recording);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<testing::FixedCompositing> compositing;
    std::unique_ptr<RecordingEffectsOverlayWindow> window;
};

TEST_F(RecordingEffectsOverlayWindowTest, IsAShownClickThroughWindowThatNeverTakesTheFocusOverTheRegion)
{
    make(true);
    QWidget& panel = window->window();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->frame(), QRect(200, 150, 640, 360));
    EXPECT_EQ(window->effectsView().size(), QSize(640, 360));

    window->setFrame(QRect(10, 20, 300, 200));
    EXPECT_EQ(window->frame(), QRect(10, 20, 300, 200));
    EXPECT_EQ(window->effectsView().size(), QSize(300, 200)) << "the layers follow the window";

    window->orderOut();
    EXPECT_FALSE(panel.isVisible());
    window->orderFront();
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(RecordingEffectsOverlayWindowTest, TheLayersDrawTheGlowTheBackdropAndThePill)
{
    make(true);
    window->effects().setHighlight(QColor::fromRgbF(1, 0.23f, 0.19f));
    window->effects().updateSpotlight(QPointF(100, 100), true);
    window->effects().showKeyCombo(QStringLiteral("Ctrl+C"), false);
    const QImage drawn = window->window().grab().toImage();
    const QColor glow = drawn.pixelColor(100, 100);
    EXPECT_GT(glow.alpha(), 0);
    EXPECT_GT(glow.red(), glow.blue() + 40) << "a red glow";
    const QRectF pill = window->effectsView().pillFrame();
    EXPECT_NEAR(pill.center().x(), 320, 1);
    EXPECT_DOUBLE_EQ(pill.bottom(), 360 - RecordingEffectsView::pillBottomMargin);
    EXPECT_EQ(drawn.pixelColor(5, 5).alpha(), 0) << "transparent where nothing is drawn";

    window->applyBackdrop(LiveAnnotationBackdrop::blackboard);
    EXPECT_EQ(window->window().grab().toImage().pixelColor(5, 5).alpha(), 255) << "the blackboard covers";
}

TEST_F(RecordingEffectsOverlayWindowTest, WithoutCompositingTheWindowIsShapedToWhatIsDrawn)
{
    make(false);
    EXPECT_EQ(window->shape(), QRegion(0, 0, 1, 1)) << "nothing drawn: one corner pixel";

    window->effects().updateSpotlight(QPointF(100, 100), true);
    window->effects().ripple(QPointF(500, 300));
    clock->advance(0.2);
    window->refreshShape();
    EXPECT_TRUE(window->shape().contains(QPoint(100, 100)));
    EXPECT_TRUE(window->shape().contains(QPoint(100 + 50, 100)));
    EXPECT_FALSE(window->shape().contains(QPoint(100 + 60, 100 + 60)));
    ASSERT_EQ(window->effectsView().rings().size(), 1u);
    const double radius = window->effectsView().rings()[0].radius;
    EXPECT_TRUE(window->shape().contains(QPoint(int(std::floor(500 + radius - 0.5)), 300)))
        << "the ring's line";
    EXPECT_FALSE(window->shape().contains(QPoint(500, 300)))
        << "the window's own background would show inside the ring";
    EXPECT_FALSE(window->shape().contains(QPoint(300, 200)));
    // The ring cannot blend: it is drawn in the effect colour itself.
    EXPECT_EQ(window->window().grab().toImage().pixelColor(int(std::floor(500 + radius - 0.5)), 300),
              QColor(255, 204, 0));

    // The ring goes after its lifetime; the shape follows at the next frame.
    clock->advance(RecordingEffectsView::ringLifetime + 0.1);
    window->effects().hideSpotlight();
    window->refreshShape();
    EXPECT_FALSE(window->shape().contains(QPoint(500, 300)));
    EXPECT_FALSE(window->shape().contains(QPoint(100, 100)));

    // A backdrop or the dim wash cover the region: no shape.
    window->spotlight().setOn(true);
    window->spotlight().update(QPointF(50, 50), true);
    window->refreshShape();
    EXPECT_TRUE(window->shape().isEmpty());
    window->spotlight().update(QPointF(50, 50), false);
    window->refreshShape();
    EXPECT_FALSE(window->shape().isEmpty());
    window->applyBackdrop(LiveAnnotationBackdrop::dim);
    EXPECT_TRUE(window->shape().isEmpty());
}

// Without compositing the window's own background would show wherever the shape holds a pixel the
// effects do not paint: at every frame of a growing ring and a widening pill the shape is, at once,
// exactly what is painted.
TEST_F(RecordingEffectsOverlayWindowTest, WithoutCompositingEachFrameIsShapedToWhatItPaints)
{
    make(false);
    const QColor background = window->window().palette().color(QPalette::Window);
    window->effects().ripple(QPointF(300, 200));
    for (const char* letter : {"H", "E", "L"}) {
        window->effects().showKeyCombo(QString::fromLatin1(letter), true);
        for (int frame = 0; frame < 4; ++frame) {
            clock->advance(RecordingEffectsView::frameSeconds);
            const QRegion shape = window->shape();
            ASSERT_FALSE(shape.isEmpty());
            const QImage painted = window->window().grab().toImage();
            int uncovered = 0;
            for (const QRect& part : shape)
                for (int y = part.top(); y <= part.bottom(); ++y)
                    for (int x = part.left(); x <= part.right(); ++x)
                        uncovered += painted.pixelColor(x, y) == background;
            EXPECT_EQ(uncovered, 0) << letter << " frame " << frame;
        }
    }
    EXPECT_TRUE(window->shape().contains(window->effectsView().pillFrame().center().toPoint()));
}

TEST_F(RecordingEffectsOverlayWindowTest, CompositedWindowsAreNeverShaped)
{
    make(true);
    window->effects().updateSpotlight(QPointF(100, 100), true);
    window->refreshShape();
    EXPECT_TRUE(window->shape().isEmpty());
}

// The controller over the real window: the settings decide what runs, and closing leaves no window.
TEST_F(RecordingEffectsOverlayWindowTest, AControllerPreparedFromTheSettingsLeavesNoWindowWhenClosed)
{
    settings_testing::SettingsRig rig;
    effects_testing::DesktopStub desktop;
    effects_testing::KeysStub keys;
    effects_testing::MenusRecord menus;
    KeyLocalizer texts;
    testing::FixedCompositing composites(true);
    QtRecordingEffectsOverlays overlays({clock, queue, &composites});
    RecordingEffectsController::setStoredDefault(*rig.service, RecordingEffectsController::Effect::spotlight,
                                                 true);
    RecordingEffectsController::setCurrentColor(*rig.service, RecordingEffectColor::blue);

    const auto windowsShown = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible()) ++shown;
        return shown;
    };
    // The effects layer of a window that exists now, if any.
    const auto effectsView = []() -> RecordingEffectsView* {
        // The layer has no meta-object of its own: findChild cannot tell it from other widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            for (QWidget* child : widget->findChildren<QWidget*>())
                if (auto* view = dynamic_cast<RecordingEffectsView*>(child)) return view;
        return nullptr;
    };
    const int before = windowsShown();
    RecordingEffectsController controller({*rig.service, overlays, desktop, keys, menus, texts, queue});
    controller.prepare(QRect(0, 0, 400, 300), RecordingCameraStage::recording);
    EXPECT_EQ(windowsShown(), before + 1);
    EXPECT_TRUE(controller.overlayWindowID().has_value());

    desktop.pointer = QPoint(120, 80);
    clock->advance(RecordingEffectsController::kFollowIntervalSeconds);
    RecordingEffectsView* view = effectsView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isSpotlightVisible());
    EXPECT_EQ(view->spotlightCentre(), QPointF(120, 80));
    EXPECT_EQ(view->highlight(), color(RecordingEffectColor::blue).qColor());

    controller.close();
    EXPECT_EQ(windowsShown(), before);
    EXPECT_EQ(effectsView(), nullptr) << "the window is gone, not only hidden";
}

} // namespace recording_effects_overlay_window_test
} // namespace tulvo
