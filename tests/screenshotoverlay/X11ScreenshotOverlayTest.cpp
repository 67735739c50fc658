#include "screenshotoverlay/X11ScreenshotOverlay.h"
#include "OverlayTestSupport.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/XvfbSession.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"
#include "screenshotoverlay/X11ScreenshotOverlayFactory.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace tulvo::x11_overlay_test {

using overlay_testing::OutcomeRecorder;
using overlay_testing::pattern;

// Runs the application's events until `condition` holds; false when it does not within the time.
bool processUntil(const std::function<bool()>& condition, int milliseconds = 15000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool xdotool(const QStringList& arguments)
{
    const ChildRun run = runChild(QStringLiteral("xdotool"), arguments);
    return run.finished && run.exitCode == 0;
}

// The overlay of the whole test display on a real X server with a window manager, driven with
// synthetic pointer and key input. The application object lives on that server for the suite.
class X11ScreenshotOverlayTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        delete application;
        application = nullptr;
        x11.end();
    }

    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        if (!application) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            static int argc = 1;
            static char name[] = "tulvo_screenshotoverlay_tests";
            static char* argv[] = {name, nullptr};
            application = new QApplication(argc, argv);
        }
        screen.displayID = 1;
        screen.frame = QGuiApplication::primaryScreen()->geometry();
        screen.pixelFrame = screen.frame;
        screen.primary = true;
        frozen = pattern(screen.frame.size());
        displays->setScreens({screen});
        // The pointer starts away from everything the tests put on the display.
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
    }

    void TearDown() override
    {
        overlay.reset();
        // The closed window goes with the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An overlay over the display, shown and holding the keyboard and the pointer, with `windows`
    // pickable.
    void openOverlay(const WindowList& windows = {})
    {
        X11ScreenshotOverlayFactory factory(displays, OverlayServices{.mainQueue = mainQueue},
                                            [this](const QString& line) { logLines.push_back(line); });
        overlay = factory.makeOverlay(screen, frozen, 1.0, ScreenshotOverlay::Mode::annotate);
        auto callbacks = recorder.callbacks();
        // As a session does: the outcome closes the overlay at once.
        callbacks.onFinish = [this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            recorder.outcomes.push_back({result, rect});
            overlay.reset();
        };
        overlay->setCallbacks(std::move(callbacks));
        overlay->snapshotOnScreenWindows(windows);
        overlay->show();
        x11Overlay = dynamic_cast<X11ScreenshotOverlay*>(overlay.get());
        ASSERT_NE(x11Overlay, nullptr);
        view = static_cast<ScreenshotOverlayView*>(x11Overlay->window());
        ASSERT_TRUE(processUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        overlay->makeKey();
        ASSERT_TRUE(overlay->isKey());
    }

    static inline SuiteXvfbSession x11;
    static inline QApplication* application = nullptr;

    CaptureScreen screen;
    QImage frozen;
    std::shared_ptr<FakeDisplayCapturer> displays = std::make_shared<FakeDisplayCapturer>();
    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::vector<QString> logLines;
    OutcomeRecorder recorder;
    std::unique_ptr<ScreenshotOverlay> overlay;
    X11ScreenshotOverlay* x11Overlay = nullptr;
    QPointer<ScreenshotOverlayView> view;
};

TEST_F(X11ScreenshotOverlayTest, ADragDeliversExactlyThePixelsOfItsRegion)
{
    openOverlay();
    ASSERT_TRUE(xdotool(
        {"mousemove", "100", "120", "mousedown", "1", "mousemove", "300", "200", "mousemove", "501", "320"}));
    ASSERT_TRUE(processUntil([&] { return view->state().liveSelection() == QRectF(100, 120, 401, 200); }));

    // Mid-drag, as painted: the region shows the picture as it is, the rest lies under the veil.
    const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray folder = qgetenv("TULVO_OVERLAY_RENDER_DIR"); !folder.isEmpty())
        painted.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("overlay-mid-drag.png")));
    EXPECT_EQ(painted.pixel(300, 250), frozen.pixel(300, 250));
    const QColor veiled = painted.pixelColor(700, 600);
    const QColor under = frozen.pixelColor(700, 600);
    EXPECT_LT(veiled.red(), under.red());
    EXPECT_LT(veiled.green(), under.green());
    EXPECT_NE(painted.pixel(100, 120), frozen.pixel(100, 120)) << "the region's border";

    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(processUntil([&] { return !recorder.outcomes.empty(); }));
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes.front().rect, QRectF(100, 120, 401, 200));
    EXPECT_EQ(recorder.outcomes.front().image(), frozen.copy(100, 120, 401, 200));
    EXPECT_FALSE(overlay);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(X11ScreenshotOverlayTest, ReturnTakesTheWindowUnderThePointer)
{
    WindowDescription window;
    window.layer = WindowLevel::normal;
    window.ownerPID = 4242;
    window.number = 31;
    window.bounds = QRectF(600, 300, 200, 150);
    openOverlay({window});
    ASSERT_TRUE(xdotool({"mousemove", "650", "350"}));
    ASSERT_TRUE(processUntil([&] { return view->state().hoveredWindowID() == 31u; }));
    // The window a click would take is lighter than the rest and outlined.
    const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray folder = qgetenv("TULVO_OVERLAY_RENDER_DIR"); !folder.isEmpty())
        painted.save(
            QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("overlay-window-hover.png")));
    EXPECT_GT(qGreen(painted.pixel(700, 400)), qGreen(painted.pixel(900, 400)));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(processUntil([&] { return !recorder.outcomes.empty(); }));
    EXPECT_EQ(recorder.outcomes.front().rect, QRectF(600, 300, 200, 150));
    EXPECT_EQ(recorder.outcomes.front().image(), frozen.copy(600, 300, 200, 150));
}

TEST_F(X11ScreenshotOverlayTest, EscapeCancelsAndTheKeyboardGoesBackToTheApplicationInFront)
{
    // The application the user was in: an ordinary window with the input focus.
    QLineEdit front;
    front.setWindowTitle(QStringLiteral("front"));
    front.setGeometry(200, 200, 300, 40);
    front.show();
    ASSERT_TRUE(processUntil([&] { return front.windowHandle() && front.windowHandle()->isExposed(); }));
    ASSERT_TRUE(activateWindow(QString::number(front.winId()), [&] {
        QCoreApplication::processEvents();
        return front.hasFocus() && front.isActiveWindow();
    }));

    openOverlay();
    // What is typed while the overlay is up goes to the overlay, not to the window in front.
    ASSERT_TRUE(xdotool({"type", "q"}));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(processUntil([&] { return !recorder.outcomes.empty(); }));
    EXPECT_TRUE(recorder.outcomes.front().result.isCancelled());
    EXPECT_FALSE(recorder.outcomes.front().rect);
    EXPECT_EQ(front.text(), QString());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    ASSERT_TRUE(xdotool({"type", "x"}));
    EXPECT_TRUE(processUntil([&] { return front.text() == QStringLiteral("x"); }))
        << front.text().toStdString();
}

TEST_F(X11ScreenshotOverlayTest, WithoutItsPictureTheOverlayStaysOffTheScreenUntilThePictureComes)
{
    X11ScreenshotOverlayFactory factory(displays, OverlayServices{.mainQueue = mainQueue}, {});
    overlay = factory.makeOverlay(screen, std::nullopt, 1.0, ScreenshotOverlay::Mode::annotate);
    overlay->setCallbacks(recorder.callbacks());
    overlay->show();
    overlay->makeKey();
    view = static_cast<ScreenshotOverlayView*>(static_cast<X11ScreenshotOverlay*>(overlay.get())->window());
    // A grab of the display taken now would not picture the overlay: it is not on the screen, and
    // it has not taken the keyboard either.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(overlay->isKey());

    overlay->attachFrozen(frozen);
    ASSERT_TRUE(processUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
    EXPECT_TRUE(overlay->isKey());
    ASSERT_TRUE(
        xdotool({"mousemove", "20", "30", "mousedown", "1", "mousemove", "80", "90", "mouseup", "1"}));
    ASSERT_TRUE(processUntil([&] { return !recorder.outcomes.empty(); }));
    EXPECT_EQ(recorder.outcomes.front().rect, QRectF(20, 30, 60, 60));
    EXPECT_EQ(recorder.outcomes.front().image(), frozen.copy(20, 30, 60, 60));
}

TEST_F(X11ScreenshotOverlayTest, ARightClickCancels)
{
    openOverlay();
    ASSERT_TRUE(xdotool({"mousemove", "400", "400", "click", "3"}));
    ASSERT_TRUE(processUntil([&] { return !recorder.outcomes.empty(); }));
    EXPECT_TRUE(recorder.outcomes.front().result.isCancelled());
}

TEST_F(X11ScreenshotOverlayTest, AKeyboardHeldByAnotherProgramEndsTheSessionAsCancelled)
{
    // Another client holds the keyboard.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_grab_keyboard_reply_t* grab = xcb_grab_keyboard_reply(
        other, xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->status, XCB_GRAB_STATUS_SUCCESS);
    free(grab);

    X11ScreenshotOverlayFactory factory(displays, OverlayServices{.mainQueue = mainQueue},
                                        [this](const QString& line) { logLines.push_back(line); });
    overlay = factory.makeOverlay(screen, frozen, 1.0, ScreenshotOverlay::Mode::annotate);
    overlay->setCallbacks(recorder.callbacks());
    overlay->show();
    auto* window = static_cast<X11ScreenshotOverlay*>(overlay.get())->window();
    ASSERT_TRUE(processUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    overlay->makeKey();
    EXPECT_FALSE(overlay->isKey());
    // Reported from the queue, not from inside makeKey().
    EXPECT_TRUE(recorder.outcomes.empty());
    mainQueue->runPending();
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes.front().result.isCancelled());
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.back(),
              QStringLiteral(
                  "overlay: could not grab the keyboard (another program holds it); selection cancelled"));
    // The pointer grab that did succeed was given back.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    xcb_disconnect(other);
}

} // namespace tulvo::x11_overlay_test
