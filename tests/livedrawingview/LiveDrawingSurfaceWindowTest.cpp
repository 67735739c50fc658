#include "livedrawingview/LiveDrawingSurfaceWindow.h"

#include "LiveDrawingSurfaceFixture.h"

#include "fakes/KeyLocalizer.h"
#include "liveoverlayview/LiveAnnotationCanvasView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTest>

namespace tulvo::livedrawingview_testing {

namespace {

// Takes the keys it is told to and records every key it is handed.
class RecordingKeys final : public LiveDrawingKeyTaking {
public:
    bool handleOwnKey(int key, Qt::KeyboardModifiers modifiers) override
    {
        handed.push_back(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
        return key == taken;
    }
    std::vector<QKeyCombination> handed;
    int taken = Qt::Key_Z;
};

// A layer that paints one opaque square.
class SquareLayer final : public QWidget {
public:
    explicit SquareLayer(QRect square) : m_square(square) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(m_square, Qt::red);
    }

private:
    QRect m_square;
};

} // namespace

class LiveDrawingSurfaceWindowTest
    : public LiveDrawingSurfaceFixture<livedrawingview::LiveDrawingViewContext> {
protected:
    QApplication* application(QString* failure) override
    {
        static char name[] = "tulvo_livedrawingview_tests";
        return xvfbApplication(name, failure);
    }

    std::unique_ptr<livedrawingview::LiveDrawingSurfaceWindow> make(LiveDrawingKeyTaking* keys = nullptr)
    {
        auto window = std::make_unique<livedrawingview::LiveDrawingSurfaceWindow>(
            context, frame, QStringLiteral("record.window.drawing"), keys);
        (void)QTest::qWaitForWindowExposed(window->panel(), 10000);
        return window;
    }

    const QRect frame{100, 120, 640, 360};
};

TEST_F(LiveDrawingSurfaceWindowTest, ShowsOverItsFrameWithTheCanvasAndPassesClicksAtFirst)
{
    KeyLocalizer texts;
    context.texts = &texts;
    auto window = make();
    EXPECT_TRUE(window->panel()->isVisible());
    EXPECT_EQ(window->frame(), frame);
    EXPECT_EQ(window->panel()->windowTitle(), QStringLiteral("record.window.drawing"));
    EXPECT_TRUE(window->ignoresMouseEvents());
    EXPECT_TRUE(window->panel()->isMouseTransparent());
    EXPECT_TRUE(window->windowID().has_value());
    EXPECT_EQ(window->canvasView()->geometry(), QRect(QPoint(0, 0), frame.size()));

    // The canvas (and its ink) follows the frame.
    window->setFrame(QRect(200, 220, 320, 240));
    EXPECT_EQ(window->frame(), QRect(200, 220, 320, 240));
    EXPECT_EQ(window->canvasView()->geometry(), QRect(0, 0, 320, 240));

    window->close();
    EXPECT_EQ(window->panel(), nullptr);
    EXPECT_EQ(window->frame(), QRect());
    EXPECT_EQ(window->windowID(), std::nullopt);
    // Closing again, or moving a closed window, does nothing.
    window->close();
    window->setFrame(frame);
    window->setIgnoresMouseEvents(false);
    EXPECT_TRUE(grabs.empty());
}

TEST_F(LiveDrawingSurfaceWindowTest, WithoutACompositorItIsShapedToTheInkOrShowsThePictureBehindIt)
{
    auto window = make();
    // Nothing drawn: one corner pixel stands in for an empty shape.
    EXPECT_EQ(window->shape(), QRegion(0, 0, 1, 1));

    stroke(window->canvas(), {200, 100}, {400, 100});
    window->refreshShape();
    EXPECT_TRUE(window->shape().contains(QPoint(300, 100)));
    EXPECT_TRUE(window->shape().contains(QPoint(200, 100)));
    EXPECT_FALSE(window->shape().contains(QPoint(300, 140)));
    EXPECT_FALSE(window->shape().contains(QPoint(600, 300)));

    // Undone, the stroke's place is the live screen again.
    window->canvas().undo();
    window->refreshShape();
    EXPECT_FALSE(window->shape().contains(QPoint(300, 100)));

    // Taking the clicks it cannot be shaped: the desktop's picture goes behind the ink, once.
    window->setIgnoresMouseEvents(false);
    window->setIgnoresMouseEvents(false);
    EXPECT_TRUE(window->shape().isEmpty());
    EXPECT_FALSE(window->panel()->isMouseTransparent());
    EXPECT_EQ(grabs, std::vector<QRect>{frame});
    window->setIgnoresMouseEvents(true);
    EXPECT_EQ(window->shape(), QRegion(0, 0, 1, 1));

    // With a compositor the window is translucent: never shaped, nothing grabbed.
    compositing.composites = true;
    window->refreshShape();
    EXPECT_TRUE(window->shape().isEmpty());
    window->setIgnoresMouseEvents(false);
    EXPECT_EQ(grabs.size(), 1u);
}

TEST_F(LiveDrawingSurfaceWindowTest, LayersGoBeneathTheCanvasAndShapeTheWindowUnlessTheyCoverIt)
{
    auto window = make();
    auto* first = new SquareLayer(QRect(10, 10, 20, 20));
    auto* second = new SquareLayer(QRect(500, 300, 20, 20));
    window->addLayer(first);
    window->addLayer(second);
    // Bottom to top: the layers in the order added, then the canvas; each fills the window.
    EXPECT_EQ(window->canvasView()->parentWidget()->children(),
              (QObjectList{first, second, window->canvasView()}));
    EXPECT_EQ(first->geometry(), QRect(QPoint(0, 0), frame.size()));
    window->setFrame(QRect(100, 120, 600, 340));
    EXPECT_EQ(second->geometry(), QRect(0, 0, 600, 340));

    window->refreshShape();
    EXPECT_TRUE(window->shape().contains(QPoint(15, 15)));
    EXPECT_TRUE(window->shape().contains(QPoint(505, 305)));
    EXPECT_FALSE(window->shape().contains(QPoint(200, 200)));

    struct Coverage final : livedrawingview::LiveDrawingLayerCoverage {
        bool coversWindow() const override { return covers; }
        bool covers = true;
    } coverage;
    window->setCoverage(&coverage);
    window->refreshShape();
    EXPECT_TRUE(window->shape().isEmpty());
    coverage.covers = false;
    window->refreshShape();
    EXPECT_TRUE(window->shape().contains(QPoint(15, 15)));
    window->setCoverage(nullptr);
}

TEST_F(LiveDrawingSurfaceWindowTest, KeysTypedIntoTheWindowOrItsCanvasGoToTheKeyTaker)
{
    RecordingKeys keys;
    auto window = make(&keys);
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(window->canvasView(), &undo));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(window->panel(), &letter);
    // Releases are not keys typed.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(window->canvasView(), &release);
    EXPECT_EQ(keys.handed, (std::vector<QKeyCombination>{QKeyCombination(Qt::ControlModifier, Qt::Key_Z),
                                                         QKeyCombination(Qt::NoModifier, Qt::Key_A)}));
}

TEST_F(LiveDrawingSurfaceWindowTest, PassingThroughLetsTheClickReachTheWindowBelowAndDrawingTakesIt)
{
    SentinelWindow below(QRect(150, 170, 400, 300));
    auto window = make();
    PressCounter counter;
    window->canvasView()->installEventFilter(&counter);

    below.click(QPoint(250, 270));
    ASSERT_TRUE(QTest::qWaitFor([&] { return below.presses() == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.presses, 0);

    window->applyInteractivity(true);
    EXPECT_TRUE(window->canvas().isDrawingEnabled);
    QTest::qWait(0);
    below.click(QPoint(270, 290));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.presses == 1; }, 10000));
    EXPECT_EQ(below.presses(), 1);

    // Back to passing through: clicks reach the window below again.
    window->applyInteractivity(false);
    EXPECT_FALSE(window->canvas().isDrawingEnabled);
    QTest::qWait(0);
    below.click(QPoint(290, 310));
    ASSERT_TRUE(QTest::qWaitFor([&] { return below.presses() == 2; }, 10000));
}

} // namespace tulvo::livedrawingview_testing
