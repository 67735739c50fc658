#include "screenshotoverlay/X11ScreenshotOverlay.h"
#include "OverlayTestSupport.h"
#include "X11OverlaySuite.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakeInPlaceAnnotationEditor.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/XvfbSession.h"
#include "screenshotoverlay/ModeCommandsRig.h"
#include "screenshotoverlay/OverlayViewPool.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"
#include "screenshotoverlay/X11ScreenshotOverlayFactory.h"

#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>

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

// The overlay of the whole test display on a real X server with a window manager, driven with
// synthetic pointer and key input. The application object lives on that server for the suite.
class X11ScreenshotOverlayTest : public overlay_testing::X11OverlaySuite {
protected:
    void SetUp() override
    {
        X11OverlaySuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        frozen = pattern(screen.frame.size());
        displays->setScreens({screen});
    }

    void TearDown() override
    {
        overlay.reset();
        // The closed window goes with the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An overlay over the display, not shown yet; made by `kept` when given (the factory of several
    // sessions), else by a factory of its own. As a session does, its outcome closes it at once.
    void makeOverlay(X11ScreenshotOverlayFactory* kept = nullptr)
    {
        X11ScreenshotOverlayFactory own(displays,
                                        OverlayServices{.mainQueue = mainQueue,
                                                        .texts = withTexts ? &texts : nullptr,
                                                        .commands = &commands.commands},
                                        [this](const QString& line) { logLines.push_back(line); });
        X11ScreenshotOverlayFactory& factory = kept ? *kept : own;
        overlay = factory.makeOverlay(screen, frozen, 1.0, ScreenshotOverlay::Mode::annotate);
        auto callbacks = recorder.callbacks();
        callbacks.onFinish = [this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            recorder.outcomes.push_back({result, rect});
            overlay.reset();
        };
        overlay->setCallbacks(std::move(callbacks));
        x11Overlay = dynamic_cast<X11ScreenshotOverlay*>(overlay.get());
        ASSERT_NE(x11Overlay, nullptr);
        view = static_cast<ScreenshotOverlayView*>(x11Overlay->window());
    }

    // An overlay over the display, shown and holding the keyboard and the pointer, with `windows`
    // pickable; made as makeOverlay() makes it.
    void openOverlay(const WindowList& windows = {}, X11ScreenshotOverlayFactory* kept = nullptr)
    {
        makeOverlay(kept);
        if (HasFatalFailure()) return;
        overlay->snapshotOnScreenWindows(windows);
        overlay->show();
        ASSERT_TRUE(processUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        overlay->makeKey();
        ASSERT_TRUE(overlay->isKey());
    }

    QImage frozen;
    // The overlay's texts: with them it shows its hint panel.
    bool withTexts = false;
    const KeyLocalizer texts;
    std::shared_ptr<FakeDisplayCapturer> displays = std::make_shared<FakeDisplayCapturer>();
    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::vector<QString> logLines;
    // The overlay's keys are its commands.
    overlay_testing::ModeCommandsRig commands{false};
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

// Counts the paints of a widget that cover the whole of it.
class WholePaintCounter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint &&
            (QRegion(widget->rect()) - static_cast<QPaintEvent*>(event)->region()).isEmpty())
            ++wholePaints;
        return QObject::eventFilter(watched, event);
    }
    int wholePaints = 0;
};

// A session draws the whole display once, when it shows; taking the keyboard (which makes the window
// active), the hint panel, the pointer's hover and the drag repaint only what they change.
TEST_F(X11ScreenshotOverlayTest, ASessionDrawsTheWholeDisplayOnce)
{
    makeOverlay();
    if (HasFatalFailure()) return;
    WholePaintCounter counter;
    view->installEventFilter(&counter);
    overlay->snapshotOnScreenWindows({});
    overlay->seedInitialHover();
    overlay->show();
    ASSERT_TRUE(processUntil([&] { return counter.wholePaints > 0; }));
    overlay->makeKey();
    ASSERT_TRUE(overlay->isKey());
    ASSERT_TRUE(processUntil([&] { return view->isActiveWindow(); }));
    mainQueue->runPending();
    ASSERT_TRUE(xdotool(
        {"mousemove", "100", "120", "mousedown", "1", "mousemove", "300", "200", "mousemove", "501", "320"}));
    ASSERT_TRUE(processUntil([&] { return view->state().liveSelection() == QRectF(100, 120, 401, 200); }));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(processUntil([&] { return !recorder.outcomes.empty(); }));
    EXPECT_EQ(counter.wholePaints, 1);
}

// Only the overlay that holds the keyboard shows hints: taking it brings up the panel with its mode
// chips at once, with the pointer still, and the panel stays while nothing else happens.
TEST_F(X11ScreenshotOverlayTest, TakingTheKeyboardShowsTheHintPanelWithAStillPointer)
{
    withTexts = true;
    makeOverlay();
    if (HasFatalFailure()) return;
    ASSERT_NE(view->hints(), nullptr);
    overlay->snapshotOnScreenWindows({});
    overlay->show();
    ASSERT_TRUE(processUntil([&] {
        mainQueue->runPending();
        return view->windowHandle() && view->windowHandle()->isExposed() &&
               !view->testAttribute(Qt::WA_PendingUpdate);
    }));
    mainQueue->runPending();
    EXPECT_FALSE(view->hints()->state()) << "no hints before the overlay holds the keyboard";

    overlay->makeKey();
    ASSERT_TRUE(overlay->isKey());
    EXPECT_TRUE(processUntil([&] {
        mainQueue->runPending();
        return view->hints()->state().has_value();
    })) << "the pointer has not moved";
    EXPECT_EQ(view->hints()->state(), HintPanelState::idle(ScreenshotOverlay::Mode::annotate));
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
    X11ScreenshotOverlayFactory factory(
        displays, OverlayServices{.mainQueue = mainQueue, .commands = &commands.commands}, {});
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

// Another client holding the keyboard, as the connection watching for the shortcut does while its
// keys are still down.
class HeldKeyboard {
public:
    HeldKeyboard() : m_conn(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        xcb_grab_keyboard_reply_t* grab = xcb_grab_keyboard_reply(
            m_conn,
            xcb_grab_keyboard(m_conn, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        m_held = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
        free(grab);
    }
    ~HeldKeyboard() { xcb_disconnect(m_conn); }
    HeldKeyboard(const HeldKeyboard&) = delete;
    HeldKeyboard& operator=(const HeldKeyboard&) = delete;

    bool held() const { return m_held; }
    void letGo()
    {
        xcb_ungrab_keyboard(m_conn, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); // a round trip
    }

private:
    xcb_connection_t* m_conn;
    bool m_held = false;
};

// An overlay on the screen, asked to take the input while another program holds the keyboard.
class X11ScreenshotOverlayHeldKeyboardTest : public X11ScreenshotOverlayTest {
protected:
    void SetUp() override
    {
        X11ScreenshotOverlayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        other = std::make_unique<HeldKeyboard>();
        ASSERT_TRUE(other->held());
        // What is logged of the keyboard; a draw that a loaded machine makes slow is logged too, and
        // is not what these cases are about.
        X11ScreenshotOverlayFactory factory(
            displays, OverlayServices{.mainQueue = mainQueue, .commands = &commands.commands},
            [this](const QString& line) {
                if (!line.startsWith(u"slow overlay draw")) logLines.push_back(line);
            });
        overlay = factory.makeOverlay(screen, frozen, 1.0, ScreenshotOverlay::Mode::annotate);
        overlay->setCallbacks(recorder.callbacks());
        overlay->show();
        view =
            static_cast<ScreenshotOverlayView*>(static_cast<X11ScreenshotOverlay*>(overlay.get())->window());
        ASSERT_TRUE(processUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        overlay->makeKey();
        ASSERT_FALSE(overlay->isKey());
        // The pointer grab that did succeed was given back while the keyboard is asked for again.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }

    std::unique_ptr<HeldKeyboard> other;
};

TEST_F(X11ScreenshotOverlayHeldKeyboardTest, AKeyboardStillHeldAfterWaitingEndsTheSessionAsCancelled)
{
    mainQueue->clock().advance(0.5);
    EXPECT_TRUE(recorder.outcomes.empty()) << "still asking after half a second";
    EXPECT_TRUE(logLines.empty());

    mainQueue->clock().advance(2.0);
    mainQueue->runPending();
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes.front().result.isCancelled());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines.back(),
              QStringLiteral(
                  "overlay: could not grab the keyboard (another program holds it); selection cancelled"));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(X11ScreenshotOverlayHeldKeyboardTest, AKeyboardLetGoOfSoonIsTakenAndTheSessionGoesOn)
{
    other->letGo();
    mainQueue->clock().advance(0.05);
    EXPECT_TRUE(overlay->isKey());
    mainQueue->clock().advance(2.0);
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_EQ(logLines, std::vector<QString>{
                            QStringLiteral("overlay: holding the keyboard and pointer (asked 2 times)")});
    // The session works as usual: a drag takes its region.
    ASSERT_TRUE(
        xdotool({"mousemove", "20", "30", "mousedown", "1", "mousemove", "80", "90", "mouseup", "1"}));
    ASSERT_TRUE(processUntil([&] { return !recorder.outcomes.empty(); }));
    EXPECT_EQ(recorder.outcomes.front().rect, QRectF(20, 30, 60, 60));
}

// Two displays side by side, as one X screen shows them: an overlay over each half. The test plays
// the session: every reported pointer move goes to both overlays, and the one under the pointer takes
// the keyboard and the pointer.
TEST_F(X11ScreenshotOverlayTest, PointerMovesReachTheSessionAndTheOverlayUnderThePointerTakesTheInput)
{
    const QRect whole = screen.frame;
    CaptureScreen left = screen;
    left.frame = QRect(whole.topLeft(), QSize(whole.width() / 2, whole.height()));
    left.pixelFrame = left.frame;
    CaptureScreen right = screen;
    right.displayID = 2;
    right.primary = false;
    right.frame = QRect(left.frame.topRight() + QPoint(1, 0), left.frame.size());
    right.pixelFrame = right.frame;
    displays->setScreens({left, right});

    WindowDescription window;
    window.layer = WindowLevel::normal;
    window.ownerPID = 4242;
    window.number = 31;
    window.bounds = QRectF(right.frame.x() + 100, 300, 200, 150);

    struct Report {
        QPoint global;
        bool controlHeld;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;
    std::vector<std::unique_ptr<ScreenshotOverlay>> overlays;
    std::vector<overlay_testing::Outcome> outcomes;
    X11ScreenshotOverlayFactory factory(
        displays, OverlayServices{.mainQueue = mainQueue, .commands = &commands.commands}, {});
    for (const CaptureScreen& display : {left, right})
        overlays.push_back(
            factory.makeOverlay(display, frozen.copy(display.frame), 1.0, ScreenshotOverlay::Mode::annotate));
    for (const auto& made : overlays) {
        ScreenshotOverlay::Callbacks callbacks;
        callbacks.onFinish = [&](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            outcomes.push_back({result, rect});
            overlays.clear();
        };
        callbacks.onCursorMoved = [&](QPoint global, bool controlHeld) {
            reports.push_back({global, controlHeld});
            for (const auto& overlay : overlays)
                if (overlay->screen().frame.contains(global) && !overlay->isKey()) overlay->makeKey();
            for (const auto& overlay : overlays)
                overlay->routeDrawingCursor(global, controlHeld);
        };
        made->setCallbacks(std::move(callbacks));
        made->snapshotOnScreenWindows({window});
        made->show();
    }
    const auto viewOf = [&](std::size_t index) {
        return static_cast<ScreenshotOverlayView*>(
            static_cast<X11ScreenshotOverlay*>(overlays[index].get())->window());
    };
    ASSERT_TRUE(processUntil([&] {
        return viewOf(0)->windowHandle() && viewOf(0)->windowHandle()->isExposed() &&
               viewOf(1)->windowHandle() && viewOf(1)->windowHandle()->isExposed();
    }));
    overlays[0]->makeKey();
    ASSERT_TRUE(overlays[0]->isKey());

    // Over the right display: reported, and that display's overlay holds the input and hovers its window.
    const QPoint overWindow(right.frame.x() + 150, 350);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(overWindow.x()), QString::number(overWindow.y())}));
    ASSERT_TRUE(processUntil([&] { return !reports.empty() && reports.back().global == overWindow; }));
    EXPECT_FALSE(reports.back().controlHeld);
    ASSERT_TRUE(processUntil([&] { return viewOf(1)->state().hoveredWindowID() == 31u; }));
    EXPECT_TRUE(overlays[1]->isKey());
    EXPECT_FALSE(overlays[0]->isKey());
    EXPECT_FALSE(viewOf(0)->state().hoveredWindowID());
    EXPECT_FALSE(viewOf(0)->state().candidate()) << "the left overlay hovers nothing off its display";

    // Ctrl pressed and released where the pointer is.
    ASSERT_TRUE(xdotool({"keydown", "ctrl"}));
    ASSERT_TRUE(processUntil([&] { return reports.back() == Report{overWindow, true}; }));
    ASSERT_TRUE(xdotool({"keyup", "ctrl"}));
    ASSERT_TRUE(processUntil([&] { return reports.back() == Report{overWindow, false}; }));

    // Back on the left display, which takes the input again: a drag there is its region.
    ASSERT_TRUE(xdotool({"mousemove", "100", "120"}));
    ASSERT_TRUE(processUntil([&] { return overlays[0]->isKey(); }));
    EXPECT_FALSE(overlays[1]->isKey());
    // A move over the display of the overlay holding the pointer reaches the session once: the
    // report of the next move shows that nothing else came in between.
    ASSERT_TRUE(xdotool({"mousemove", "110", "130"}));
    ASSERT_TRUE(processUntil([&] { return reports.back().global == QPoint(110, 130); }));
    ASSERT_TRUE(xdotool({"mousemove", "100", "120"}));
    ASSERT_TRUE(processUntil([&] { return reports.back().global == QPoint(100, 120); }));
    EXPECT_EQ(std::ranges::count(reports, Report{QPoint(110, 130), false}), 1);
    ASSERT_TRUE(
        xdotool({"mousedown", "1", "mousemove", "200", "180", "mousemove", "300", "200", "mouseup", "1"}));
    ASSERT_TRUE(processUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front().rect, QRectF(100, 120, 200, 80));
    EXPECT_EQ(outcomes.front().image(), frozen.copy(100, 120, 200, 80));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

// The window of a session that has ended serves the next session over the same display, and shows and
// answers nothing of the last one.
TEST_F(X11ScreenshotOverlayTest, TheNextSessionTakesTheLastSessionsWindowAndStartsClean)
{
    FakeInPlaceAnnotationEditorFactory editors;
    X11ScreenshotOverlayFactory factory(
        displays,
        OverlayServices{.mainQueue = mainQueue, .editors = &editors, .commands = &commands.commands}, {});

    // The first session ends while its region is marked up in place, the editor's toolbar on the
    // window and the grabs held for editing.
    openOverlay({}, &factory);
    const QPointer<ScreenshotOverlayView> first = view;
    ASSERT_TRUE(xdotool(
        {"mousemove", "100", "120", "mousedown", "1", "mousemove", "300", "200", "mousemove", "501", "320"}));
    ASSERT_TRUE(processUntil([&] { return view->state().liveSelection() == QRectF(100, 120, 401, 200); }));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(processUntil([&] { return view->state().isAnnotating(); }));
    ASSERT_NE(view->findChild<QWidget*>(QStringLiteral("fakeToolbar")), nullptr);
    ASSERT_TRUE(overlay->isKey());
    overlay.reset();
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Away from the points looked at below: the loupe stands where the pointer is.
    ASSERT_TRUE(xdotool({"mousemove", "1000", "700"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());

    // The second session, over a picture of its own.
    frozen.invertPixels();
    recorder.outcomes.clear();
    openOverlay({}, &factory);
    EXPECT_EQ(view, first) << "the window was made anew";
    for (const char* name : {"fakeToolbar", "fakeCanvas", "floatingToolbar"})
        EXPECT_EQ(view->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(view->state().phase(), ScreenshotOverlayState::Phase::drawing);
    EXPECT_FALSE(view->state().liveSelection());
    EXPECT_FALSE(view->state().isDragging());
    EXPECT_FALSE(view->state().isElementModeActive());
    EXPECT_NE(view->state().loupePoint(), std::optional<QPointF>(QPointF(501, 320)));
    EXPECT_EQ(view->shownModel().phase, OverlayPaintModel::Phase::drawing);
    EXPECT_FALSE(view->shownModel().selection);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(QWidget::keyboardGrabber(), view.data());
    EXPECT_EQ(QWidget::mouseGrabber(), view.data());
    // Painted from the new picture: where the last region was, everything lies under the veil.
    const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint point : {QPoint(300, 180), QPoint(100, 120), QPoint(700, 600)}) {
        EXPECT_LT(qRed(painted.pixel(point)), qRed(frozen.pixel(point))) << point.x() << "," << point.y();
        EXPECT_LT(qGreen(painted.pixel(point)), qGreen(frozen.pixel(point))) << point.x() << "," << point.y();
    }

    // A drag takes its region from the new picture, and the outcome goes to this session alone.
    ASSERT_TRUE(
        xdotool({"mousemove", "20", "30", "mousedown", "1", "mousemove", "80", "90", "mouseup", "1"}));
    ASSERT_TRUE(processUntil([&] { return view->state().isAnnotating(); }));
    editors.last->callbacksSet.onConfirm();
    mainQueue->runPending();
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes.front().rect, QRectF(20, 30, 60, 60));
    // The marked-up region's rounded corners aside, its pixels are those of the new picture.
    const QImage taken = recorder.outcomes.front().image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(taken.size(), QSize(60, 60));
    EXPECT_EQ(taken.copy(10, 10, 40, 40), frozen.copy(30, 40, 40, 40));
}

// A kept window is handed out only once its last session's state has gone (that session may have
// ended from inside one of the window's own input handlers), only over its own display frame, and
// goes when no display has that frame any more.
TEST_F(X11ScreenshotOverlayTest, AKeptWindowIsHandedOutOnceItsLastSessionHasGone)
{
    const auto makeView = [&](const QRect& frame) {
        CaptureScreen display = screen;
        display.frame = frame;
        return new ScreenshotOverlayView(std::make_unique<ScreenshotOverlayState>(
            display, frozen.copy(frame), 1.0, ScreenshotOverlay::Mode::annotate, std::vector<QRectF>{},
            OverlayServices{}));
    };
    const QRect whole = screen.frame;
    const QRect left(whole.topLeft(), QSize(whole.width() / 2, whole.height()));
    const std::vector<QRectF> both{QRectF(whole), QRectF(left)};
    auto pool = std::make_unique<OverlayViewPool>();
    const QPointer<ScreenshotOverlayView> kept = makeView(whole);
    const QPointer<ScreenshotOverlayView> extra = makeView(whole);
    const QPointer<ScreenshotOverlayView> gone = makeView(left);
    pool->park(kept);
    pool->park(extra);
    pool->park(gone);
    EXPECT_FALSE(kept->hasSession());
    EXPECT_EQ(pool->take(whole, both), nullptr) << "handed out while its session's state is still there";

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(extra) << "a second window over one frame is not kept";
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isIdle());
    EXPECT_EQ(pool->take(left, std::vector<QRectF>{QRectF(whole)}), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone) << "kept for a frame no display has any more";
    EXPECT_EQ(pool->take(QRect(whole.topLeft(), QSize(10, 10)), both), nullptr);
    ScreenshotOverlayView* taken = pool->take(whole, both);
    EXPECT_EQ(taken, kept.data());
    EXPECT_EQ(pool->take(whole, both), nullptr) << "handed out twice";

    // Given back and kept again, it goes with the pool.
    pool->park(taken);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(kept);
    pool.reset();
    EXPECT_FALSE(kept);
}

// A window over more pixels than the pool keeps goes when its session ends, so an idle display-sized
// backing store is held only for displays up to that size; a smaller one is still kept.
TEST_F(X11ScreenshotOverlayTest, AWindowOverMorePixelsThanThePoolKeepsIsNotKept)
{
    const QRect whole = screen.frame;
    const QRect left(whole.topLeft(), QSize(whole.width() / 2, whole.height()));
    const auto makeView = [&](const QRect& frame) {
        CaptureScreen display = screen;
        display.frame = frame;
        return new ScreenshotOverlayView(std::make_unique<ScreenshotOverlayState>(
            display, frozen.copy(frame), 1.0, ScreenshotOverlay::Mode::annotate, std::vector<QRectF>{},
            OverlayServices{}));
    };
    const std::vector<QRectF> both{QRectF(whole), QRectF(left)};
    const double ratio = qApp->devicePixelRatio();
    const auto pixels = [ratio](const QRect& frame) {
        return qint64(frame.width() * ratio) * qint64(frame.height() * ratio);
    };
    OverlayViewPool pool(pixels(left));
    const QPointer<ScreenshotOverlayView> big = makeView(whole);
    const QPointer<ScreenshotOverlayView> small = makeView(left);
    pool.park(big);
    pool.park(small);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(big) << "a window over more pixels than the pool keeps was kept";
    ASSERT_TRUE(small);
    EXPECT_EQ(pool.take(whole, both), nullptr);
    EXPECT_EQ(pool.take(left, both), small.data());
    delete small.data();
}

// Taking a region marked up in place lets go of the overlay's window before the region's picture is
// made: on a large display the window's frame is as large as the frozen display, and the picture is
// not made on top of both. A window the pool does not keep gives its frame back at once; a kept one
// keeps it for the next session, which draws into it again.
TEST_F(X11ScreenshotOverlayTest, ATakenRegionsWindowLetsGoOfItsFrameBeforeThePictureIsMade)
{
    struct Case {
        const char* what;
        qint64 keptPixels;
        bool frameKept;
    };
    const std::vector<Case> cases{{"a window the pool keeps", OverlayViewPool::kKeptPixels, true},
                                  {"a window the pool does not keep", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeInPlaceAnnotationEditorFactory editors;
        ManualExecutor executor;
        const OverlayServices services{.mainQueue = mainQueue,
                                       .executor = &executor,
                                       .editors = &editors,
                                       .commands = &commands.commands};
        const auto pool = std::make_shared<OverlayViewPool>(c.keptPixels);
        const auto open = [&] {
            overlay = std::make_unique<X11ScreenshotOverlay>(
                screen, frozen, 1.0, ScreenshotOverlay::Mode::annotate,
                std::vector<QRectF>{QRectF(screen.frame)}, services, X11ScreenshotOverlay::Log{}, pool);
            view = static_cast<ScreenshotOverlayView*>(
                static_cast<X11ScreenshotOverlay*>(overlay.get())->window());
            overlay->show();
            ASSERT_TRUE(
                processUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
            overlay->makeKey();
            ASSERT_TRUE(overlay->isKey());
        };
        open();
        if (HasFatalFailure()) return;
        // The window as it stands when the outcome comes: whether it is on the screen, its frame.
        std::optional<std::pair<bool, QSize>> windowAtOutcome;
        auto callbacks = recorder.callbacks();
        callbacks.onFinish = [&](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            windowAtOutcome = {view->isVisible(), view->backingStore()->size()};
            recorder.outcomes.push_back({result, rect});
            overlay.reset();
        };
        overlay->setCallbacks(std::move(callbacks));
        recorder.outcomes.clear();
        const QSize frame = view->size();
        ASSERT_EQ(view->backingStore()->size(), frame);

        ASSERT_TRUE(xdotool({"mousemove", "100", "120", "mousedown", "1", "mousemove", "300", "200",
                             "mousemove", "501", "320"}));
        ASSERT_TRUE(
            processUntil([&] { return view->state().liveSelection() == QRectF(100, 120, 401, 200); }));
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        ASSERT_TRUE(processUntil([&] { return view->state().isAnnotating(); }));
        ASSERT_TRUE(xdotool({"key", "Return"}));
        ASSERT_TRUE(processUntil([&] { return executor.pending() > 0 || !recorder.outcomes.empty(); }));

        // The picture is still to be made, and the window has left the screen, the input and, unless
        // it is kept, its frame.
        EXPECT_TRUE(recorder.outcomes.empty()) << "the picture was made while the window held its frame";
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(view->backingStore()->size(), c.frameKept ? frame : QSize(1, 1));
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

        executor.runAll();
        mainQueue->runPending();
        ASSERT_EQ(recorder.outcomes.size(), 1u);
        ASSERT_TRUE(windowAtOutcome);
        EXPECT_FALSE(windowAtOutcome->first);
        EXPECT_EQ(windowAtOutcome->second, c.frameKept ? frame : QSize(1, 1));
        EXPECT_EQ(recorder.outcomes.front().rect, QRectF(100, 120, 401, 200));
        // The marked-up region's rounded corners aside, its pixels are the frozen display's.
        const QImage taken = recorder.outcomes.front().image();
        ASSERT_EQ(taken.size(), QSize(401, 200));
        EXPECT_EQ(taken.copy(20, 20, 361, 160), frozen.copy(120, 140, 361, 160));

        const QPointer<ScreenshotOverlayView> first = view;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bool(first), c.frameKept);
        if (!c.frameKept) continue;
        // The next session draws the whole display into the frame the window kept.
        open();
        if (HasFatalFailure()) return;
        EXPECT_EQ(view, first);
        EXPECT_EQ(view->backingStore()->size(), frame);
        overlay.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window that has let go of its frame and is shown again draws into a frame as large as itself.
TEST_F(X11ScreenshotOverlayTest, AWindowShownAgainAfterLettingGoOfItsFrameGetsAWholeFrame)
{
    const QPointer<ScreenshotOverlayView> shown = new ScreenshotOverlayView(
        std::make_unique<ScreenshotOverlayState>(screen, frozen, 1.0, ScreenshotOverlay::Mode::annotate,
                                                 std::vector<QRectF>{}, OverlayServices{}));
    shown->setGeometry(screen.frame);
    shown->show();
    ASSERT_TRUE(processUntil([&] { return shown->windowHandle() && shown->windowHandle()->isExposed(); }));
    shown->releaseBackingStore();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(shown->backingStore()->size(), QSize(1, 1));

    shown->show();
    ASSERT_TRUE(processUntil([&] {
        return shown->windowHandle()->isExposed() && shown->backingStore()->size() == shown->size();
    }));
    delete shown.data();
}

} // namespace tulvo::x11_overlay_test
