#include "pinchrome/PinnedInteractiveContainerView.h"

#include "fakes/KeyLocalizer.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SpinUntil.h"
#include "fakes/WidgetTestApplication.h"
#include "pinchrome/FakePinWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tulvo {

namespace interactive_container_test {

using Edge = PinnedImageResizeEdge;

// Counts what reaches a widget.
class EventRecorder final : public QObject {
public:
    explicit EventRecorder(QObject* watched) { watched->installEventFilter(this); }
    std::vector<QEvent::Type> mouse;
    std::vector<int> keys;
    int wheels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: mouse.push_back(event->type()); break;
        case QEvent::KeyPress: keys.push_back(static_cast<QKeyEvent*>(event)->key()); break;
        case QEvent::Wheel: ++wheels; break;
        default: break;
        }
        return false;
    }
};

// Live content as a pin shows it: a plain widget holding a long scrolling text.
class FakeLiveContent final : public QWidget {
public:
    FakeLiveContent()
    {
        text = new QPlainTextEdit(this);
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("line %1").arg(i);
        text->setPlainText(lines.join('\n'));
        // Selecting text by mouse would own the desktop's selection, which the offscreen platform
        // cannot let go of at exit.
        text->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    QPlainTextEdit* text;

protected:
    void resizeEvent(QResizeEvent*) override { text->setGeometry(rect()); }
};

struct Resize {
    QRectF frame;
    Edge edge;
    QPointF start, current;
};

inline double doubleClickSeconds()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

} // namespace interactive_container_test

using namespace interactive_container_test;

// A pin window 400 by 300 at (300, 200) whose whole area is the container. Mouse input goes through
// the window, as the desktop delivers it, so each press reaches whatever widget lies under it.
class PinnedInteractiveContainerViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }

    void SetUp() override
    {
        content = new FakeLiveContent;
        container = new PinnedInteractiveContainerView(content, {&texts, queue}, &window);
        container->onResizeEdge = [this](const QRectF& frame, Edge edge, QPointF start, QPointF current) {
            resizes.push_back({frame, edge, start, current});
        };
        container->onRightClick = [this](const QMouseEvent&) { ++rightClicks; };
        container->onBrowsingChanged = [this](bool browsing) { browsingChanges.push_back(browsing); };
        container->onPointerMoved = [this] { ++pointerMoves; };
        container->setOnZoomScroll([this](double delta, bool precise, QPointF global) {
            zooms.push_back({delta, precise, global});
        });
        window.setGeometry(300, 200, 400, 300);
        container->setGeometry(0, 0, 400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        textMouse = std::make_unique<EventRecorder>(content->text->viewport());
        textKeys = std::make_unique<EventRecorder>(content->text);
    }

    void TearDown() override { clock->close(); }

    QWindow* handle() { return window.windowHandle(); }
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(handle(), button, {}, at);
    }
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(handle(), button, {}, at);
    }
    void click(QPoint at) { QTest::mouseClick(handle(), Qt::LeftButton, {}, at); }
    void doubleClick(QPoint at) { QTest::mouseDClick(handle(), Qt::LeftButton, {}, at); }
    // The window moves while it is dragged: positions are given on the screen.
    void dragTo(QPoint global) { QTest::mouseMove(handle(), global - window.pos()); }
    void wheel(QPoint at, QPoint pixels, QPoint angle, Qt::KeyboardModifiers mods = {})
    {
        QWidget* under = window.childAt(at);
        ASSERT_NE(under, nullptr);
        const QPointF global = window.mapToGlobal(QPointF(at));
        QWheelEvent event(under->mapFromGlobal(global), global, pixels, angle, Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &event);
    }
    void enterBrowsingByDoubleClick()
    {
        doubleClick({200, 150});
        ASSERT_TRUE(container->isBrowsing());
    }
    void activateWindow()
    {
        window.activateWindow();
        ASSERT_TRUE(testing::spinUntil([this] { return window.isActiveWindow(); }));
    }

    struct Zoom {
        double delta;
        bool precise;
        QPointF global;
        bool operator==(const Zoom&) const = default;
    };

    KeyLocalizer texts;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    // What the callbacks record outlives the window: closing it may still end browsing.
    std::vector<Resize> resizes;
    std::vector<bool> browsingChanges;
    std::vector<Zoom> zooms;
    int rightClicks = 0;
    int pointerMoves = 0;
    testing::FakePinWindow window;
    FakeLiveContent* content = nullptr;
    PinnedInteractiveContainerView* container = nullptr;
    std::unique_ptr<EventRecorder> textMouse;
    std::unique_ptr<EventRecorder> textKeys;
};

TEST_F(PinnedInteractiveContainerViewTest, aClickShowsTheHintOnlyOnceTheDoubleClickIntervalHasPassed)
{
    click({200, 150});
    EXPECT_FALSE(container->isBrowsing());
    EXPECT_TRUE(textMouse->mouse.empty()) << "the sticker's click never reaches the content";
    EXPECT_FALSE(window.gate.suppressesPassiveKeyRestoration) << "a press lets the pin take the keyboard";

    clock->advance(doubleClickSeconds() - 0.01);
    EXPECT_EQ(container->overlay().hintView(), nullptr) << "a second click could still come";
    clock->advance(0.02);
    PinnedStickerBrowseHint* hint = container->overlay().hintView();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "sticker.hint.doubleClickBrowse");
    EXPECT_TRUE(hint->isVisible());
    const QSize pill = PinnedStickerBrowseHint::pillSize(hint->text());
    EXPECT_EQ(hint->geometry(),
              QRect(QPoint(qRound((400 - pill.width()) / 2.0), qRound((300 - pill.height()) / 2.0)), pill))
        << "centred, on whole points";
    EXPECT_TRUE(testing::spinUntil([hint] { return hint->alpha() == 1; })) << "it fades in";

    clock->advance(PinnedStickerStateOverlay::hintVisibleSeconds);
    EXPECT_TRUE(testing::spinUntil([this] { return container->overlay().hintView() == nullptr; }))
        << "it fades out 1.6 s later and goes";
    EXPECT_TRUE(browsingChanges.empty());
}

TEST_F(PinnedInteractiveContainerViewTest, aClickWhileTheHintIsShownReplacesIt)
{
    click({200, 150});
    clock->advance(doubleClickSeconds());
    const QPointer<PinnedStickerBrowseHint> first = container->overlay().hintView();
    ASSERT_NE(first, nullptr);

    click({100, 100});
    clock->advance(doubleClickSeconds());
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(container->overlay().hintView(), nullptr);
    EXPECT_EQ(container->overlay().findChildren<PinnedStickerBrowseHint*>().size(), 1);
}

TEST_F(PinnedInteractiveContainerViewTest, aDoubleClickBrowsesAndShowsNoHint)
{
    doubleClick({200, 150});

    EXPECT_TRUE(container->isBrowsing());
    EXPECT_EQ(browsingChanges, std::vector<bool>{true});
    EXPECT_TRUE(container->overlay().isHidden());
    EXPECT_TRUE(container->browseBorder().isVisible());
    EXPECT_EQ(window.focusWidget(), content->text) << "the content takes the keyboard";
    EXPECT_FALSE(window.gate.suppressesPassiveKeyRestoration);
    clock->advance(doubleClickSeconds() + PinnedStickerStateOverlay::hintVisibleSeconds);
    EXPECT_EQ(container->overlay().hintView(), nullptr) << "the first click's hint was cancelled";

    // Now clicks, double clicks and right clicks belong to the content.
    textMouse->mouse.clear();
    click({200, 150});
    doubleClick({200, 150});
    press({200, 150}, Qt::RightButton);
    release({200, 150}, Qt::RightButton);
    EXPECT_EQ(textMouse->mouse,
              (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonPress,
                                         QEvent::MouseButtonDblClick, QEvent::MouseButtonPress}));
    EXPECT_EQ(rightClicks, 0);
    EXPECT_EQ(browsingChanges, std::vector<bool>{true});
}

TEST_F(PinnedInteractiveContainerViewTest, aRightClickAsksForThePinsMenuInTheStickerState)
{
    press({200, 150}, Qt::RightButton);
    release({200, 150}, Qt::RightButton);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_TRUE(textMouse->mouse.empty());
    EXPECT_FALSE(window.gate.suppressesPassiveKeyRestoration);
}

TEST_F(PinnedInteractiveContainerViewTest, draggingMovesThePinAndAShortDragIsStillAClick)
{
    press({200, 150});
    dragTo({502, 350});
    EXPECT_EQ(window.pos(), QPoint(302, 200)) << "the window follows from the first drag event";
    release(QPoint(200, 150));
    clock->advance(doubleClickSeconds());
    EXPECT_NE(container->overlay().hintView(), nullptr) << "2 points or less is a click";

    press({200, 150});
    const QPoint startGlobal = window.mapToGlobal(QPoint(200, 150));
    dragTo(startGlobal + QPoint(40, 30));
    release(startGlobal + QPoint(40, 30) - window.pos());
    EXPECT_EQ(window.pos(), QPoint(342, 230));
    // The pill on screen still fades out in its time, and a drag asks for no new one.
    clock->advance(PinnedStickerStateOverlay::hintVisibleSeconds);
    EXPECT_TRUE(testing::spinUntil([this] { return container->overlay().hintView() == nullptr; }));
    clock->advance(doubleClickSeconds());
    EXPECT_EQ(container->overlay().hintView(), nullptr);
    EXPECT_TRUE(resizes.empty());
    EXPECT_TRUE(browsingChanges.empty());
}

TEST_F(PinnedInteractiveContainerViewTest, escapeLeavesBrowsingOnceAndIsSwallowed)
{
    activateWindow();
    enterBrowsingByDoubleClick();
    ASSERT_EQ(QApplication::focusWidget(), content->text);

    QTest::keyClick(content->text, Qt::Key_A);
    QTest::keyClick(content->text, Qt::Key_Escape);
    EXPECT_FALSE(container->isBrowsing());
    EXPECT_EQ(browsingChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(textKeys->keys, std::vector<int>{Qt::Key_A}) << "other keys reach the content, Escape does not";
    EXPECT_FALSE(container->overlay().isHidden());
    EXPECT_FALSE(container->browseBorder().isVisible());
    EXPECT_NE(window.focusWidget(), content->text) << "the content gives up the keyboard";

    // Outside browsing Escape is passed on.
    content->text->setFocus();
    QTest::keyClick(content->text, Qt::Key_Escape);
    EXPECT_EQ(textKeys->keys, (std::vector<int>{Qt::Key_A, Qt::Key_Escape}));
    EXPECT_EQ(browsingChanges, (std::vector<bool>{true, false}));
}

TEST_F(PinnedInteractiveContainerViewTest, losingTheKeyboardLeavesBrowsingOnce)
{
    activateWindow();
    enterBrowsingByDoubleClick();

    QWidget other(nullptr, Qt::Tool);
    other.setGeometry(900, 600, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(testing::spinUntil([&] { return other.isActiveWindow(); }));
    EXPECT_FALSE(container->isBrowsing());
    EXPECT_EQ(browsingChanges, (std::vector<bool>{true, false}));

    // Out of browsing the window's comings and goings change nothing.
    activateWindow();
    other.activateWindow();
    ASSERT_TRUE(testing::spinUntil([&] { return other.isActiveWindow(); }));
    EXPECT_EQ(browsingChanges, (std::vector<bool>{true, false}));
}

TEST_F(PinnedInteractiveContainerViewTest, settingTheCurrentStateAgainChangesNothing)
{
    container->setBrowsing(false);
    EXPECT_TRUE(browsingChanges.empty());
    container->setBrowsing(true);
    container->setBrowsing(true);
    EXPECT_EQ(browsingChanges, std::vector<bool>{true});
    EXPECT_FALSE(window.gate.suppressesPassiveKeyRestoration) << "browsing from outside also lifts the gate";
    container->setBrowsing(false);
    container->setBrowsing(false);
    EXPECT_EQ(browsingChanges, (std::vector<bool>{true, false}));
}

TEST_F(PinnedInteractiveContainerViewTest, wheelTurnsScrollTheContentInTheStickerState)
{
    QScrollBar* bar = content->text->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    ASSERT_EQ(window.childAt(200, 150), &container->overlay());
    wheel({200, 150}, {}, {0, -120});
    EXPECT_GT(bar->value(), 0);
    EXPECT_FALSE(container->isBrowsing());
    EXPECT_TRUE(zooms.empty());

    const int scrolled = bar->value();
    wheel({200, 150}, {}, {0, -120}, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), scrolled) << "Ctrl with the wheel zooms instead";
    EXPECT_EQ(zooms.size(), 1u);
}

struct ZoomCase {
    const char* name;
    QPoint pixels;
    QPoint angle;
    Qt::KeyboardModifiers mods;
    // Empty: no zoom.
    std::vector<double> deltas;
    bool precise;
};

class PinnedInteractiveZoomScrollTest : public PinnedInteractiveContainerViewTest,
                                        public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(PinnedInteractiveZoomScrollTest, zoomsByTheVerticalDelta)
{
    const ZoomCase& c = GetParam();
    wheel({120, 90}, c.pixels, c.angle, c.mods);
    std::vector<double> deltas;
    for (const Zoom& zoom : zooms) {
        deltas.push_back(zoom.delta);
        EXPECT_EQ(zoom.precise, c.precise);
        EXPECT_EQ(zoom.global, QPointF(420, 290));
    }
    EXPECT_EQ(deltas, c.deltas);
}

const ZoomCase kZoomCases[] = {
    {"wheelNotch", {}, {0, 120}, Qt::ControlModifier, {1.0}, false},
    {"halfNotchDown", {}, {0, -60}, Qt::ControlModifier, {-0.5}, false},
    {"touchpadPixels", {0, -6}, {0, -18}, Qt::ControlModifier, {-6.0}, true},
    {"sidewaysTouchpadFallsBackToNotches", {5, 0}, {0, 240}, Qt::ControlModifier, {2.0}, true},
    {"sidewaysOnlyZoomsNothing", {5, 0}, {15, 0}, Qt::ControlModifier, {}, true},
    {"withAltItScrolls", {}, {0, 120}, Qt::ControlModifier | Qt::AltModifier, {}, false},
    {"withoutCtrlItScrolls", {}, {0, 120}, Qt::NoModifier, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PinnedInteractiveZoomScrollTest, ::testing::ValuesIn(kZoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a press lands, in each state, and what a drag from there does.
struct ZoneCase {
    const char* name;
    QPoint at;
    std::optional<Edge> edge;
};

const ZoneCase kZoneCases[] = {
    {"middle", {200, 150}, std::nullopt},
    {"leftBand", {5, 150}, Edge::left},
    {"leftBandOnItsLimit", {8, 150}, Edge::left},
    {"pastTheLeftBand", {10, 150}, std::nullopt},
    {"rightBand", {395, 150}, Edge::right},
    {"topBand", {200, 3}, Edge::top},
    {"bottomBand", {200, 296}, Edge::bottom},
    {"topLeftCorner", {10, 10}, Edge::topLeft},
    {"topRightCorner", {390, 12}, Edge::topRight},
    {"bottomLeftCorner", {12, 290}, Edge::bottomLeft},
    {"bottomRightCorner", {390, 290}, Edge::bottomRight},
};

class PinnedInteractiveResizeZoneTest : public PinnedInteractiveContainerViewTest,
                                        public ::testing::WithParamInterface<std::tuple<ZoneCase, bool>> {};

TEST_P(PinnedInteractiveResizeZoneTest, edgesResizeInBothStatesAndTheRestMovesOrReachesTheContent)
{
    const auto& [c, browsing] = GetParam();
    container->setBrowsing(browsing);
    textMouse->mouse.clear();
    const QPoint startGlobal = window.mapToGlobal(c.at);

    press(c.at);
    dragTo(startGlobal + QPoint(20, 10));
    dragTo(startGlobal + QPoint(30, 15));
    release(startGlobal + QPoint(30, 15) - window.pos());

    EXPECT_EQ(container->isBrowsing(), browsing);
    EXPECT_FALSE(container->isResizing()) << "the release ends the resize";
    if (c.edge) {
        ASSERT_EQ(resizes.size(), 2u);
        EXPECT_EQ(resizes[1].frame, QRectF(300, 200, 400, 300)) << "the frame at the press";
        EXPECT_EQ(resizes[1].edge, *c.edge);
        EXPECT_EQ(resizes[1].start, QPointF(startGlobal));
        EXPECT_EQ(resizes[1].current, QPointF(startGlobal + QPoint(30, 15)));
        EXPECT_EQ(window.pos(), QPoint(300, 200)) << "the owner applies the frame";
        EXPECT_TRUE(textMouse->mouse.empty()) << "the content never sees a press on a zone";
    } else if (browsing) {
        EXPECT_TRUE(resizes.empty());
        EXPECT_EQ(textMouse->mouse, std::vector<QEvent::Type>{QEvent::MouseButtonPress});
        EXPECT_EQ(window.pos(), QPoint(300, 200));
    } else {
        EXPECT_TRUE(resizes.empty());
        EXPECT_EQ(window.pos(), QPoint(330, 215));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedInteractiveResizeZoneTest,
                         ::testing::Combine(::testing::ValuesIn(kZoneCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_browsing" : "_sticker");
                         });

TEST_F(PinnedInteractiveContainerViewTest, theCursorShowsTheZoneUnderThePointer)
{
    QTest::mouseMove(handle(), {200, 150});
    EXPECT_EQ(window.childAt(200, 150)->cursor().shape(), Qt::OpenHandCursor);
    pointerMoves = 0;
    const std::pair<QPoint, Qt::CursorShape> zones[] = {
        {{2, 150}, Qt::SizeHorCursor},   {{200, 2}, Qt::SizeVerCursor},     {{5, 5}, Qt::SizeFDiagCursor},
        {{395, 5}, Qt::SizeBDiagCursor}, {{395, 295}, Qt::SizeFDiagCursor}, {{5, 295}, Qt::SizeBDiagCursor}};
    for (const auto& [at, shape] : zones) {
        QTest::mouseMove(handle(), at);
        EXPECT_EQ(&container->edgeZones(), window.childAt(at));
        EXPECT_EQ(container->edgeZones().cursor().shape(), shape) << at.x() << "," << at.y();
    }
    EXPECT_EQ(pointerMoves, 6) << "every move over the container is reported";

    container->setBrowsing(true);
    EXPECT_EQ(window.childAt(200, 150), content->text->viewport())
        << "browsing, the content's own cursor shows";
}

TEST_F(PinnedInteractiveContainerViewTest, theContentCanBeHiddenAndShownAgain)
{
    container->setContentHidden(true);
    EXPECT_TRUE(container->isContentHidden());
    EXPECT_FALSE(content->isVisible());
    container->setContentHidden(false);
    EXPECT_TRUE(content->isVisible());
}

TEST_F(PinnedInteractiveContainerViewTest, debugLinesGoToStandardErrorOnlyWhenAskedFor)
{
    // Qt's own warnings share standard error: only the diagnostics' lines count.
    const auto stickerLines = [](const std::string& captured) {
        QString lines;
        for (const QString& line : QString::fromStdString(captured).split('\n'))
            if (line.startsWith("[STICKER]")) lines += line + '\n';
        return lines;
    };
    ::testing::internal::CaptureStderr();
    enterBrowsingByDoubleClick();
    container->setBrowsing(false);
    EXPECT_EQ(stickerLines(::testing::internal::GetCapturedStderr()), "");

    ASSERT_EQ(setenv("TULVO_STICKER_DEBUG", "", 1), 0);
    ::testing::internal::CaptureStderr();
    press({200, 150}, Qt::RightButton);
    release({200, 150}, Qt::RightButton);
    enterBrowsingByDoubleClick();
    container->setBrowsing(false);
    const std::string lines = ::testing::internal::GetCapturedStderr();
    unsetenv("TULVO_STICKER_DEBUG");

    const QString number = QString::number(window.internalWinId());
    const QString active = QGuiApplication::applicationState() == Qt::ApplicationActive ? "true" : "false";
    EXPECT_EQ(stickerLines(lines),
              QStringLiteral("[STICKER] overlay right-click → sticker menu (sticker state, hidden=false)\n"
                             "[STICKER] overlay double-click → enter browsing\n"
                             "[STICKER] setBrowsing(true) window=%1 appActive=%2\n"
                             "[STICKER] setBrowsing(false) window=%1 appActive=%2\n")
                  .arg(number, active));
}

TEST(PinnedStickerStateOverlayTest, findsTheFirstScrollAreaDepthFirst)
{
    testing::widgetApplication();
    QWidget root;
    auto* first = new QWidget(&root);
    auto* plain = new QWidget(first);
    auto* deep = new QPlainTextEdit(plain);
    auto* later = new QPlainTextEdit(&root);
    EXPECT_EQ(PinnedStickerStateOverlay::scrollableDescendant(&root), deep)
        << "each child searched whole first";
    EXPECT_EQ(PinnedStickerStateOverlay::scrollableDescendant(later), later) << "the view itself";
    EXPECT_EQ(PinnedStickerStateOverlay::scrollableDescendant(plain), deep);
    QWidget bare;
    EXPECT_EQ(PinnedStickerStateOverlay::scrollableDescendant(&bare), nullptr);
    EXPECT_EQ(PinnedStickerStateOverlay::scrollableDescendant(nullptr), nullptr);
}

TEST(PinnedStickerStateOverlayTest, wheelTurnsGoToTheTargetItselfWithoutAScrollAreaAndNowhereOnceItIsGone)
{
    testing::widgetApplication();
    auto clock = std::make_shared<ManualClock>();
    KeyLocalizer texts;
    QWidget window;
    auto* target = new QWidget(&window);
    PinnedStickerStateOverlay overlay({&texts, std::make_shared<ManualMainQueue>(clock)}, &window);
    overlay.setForwardScrollTarget(target);
    EventRecorder recorder(target);

    QWheelEvent turn(QPointF(5, 5), QPointF(5, 5), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&overlay, &turn);
    EXPECT_EQ(recorder.wheels, 1);

    delete target;
    EXPECT_EQ(overlay.forwardScrollTarget(), nullptr);
    QWheelEvent again(QPointF(5, 5), QPointF(5, 5), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&overlay, &again);
    EXPECT_FALSE(again.isAccepted());
    clock->close();
}

} // namespace tulvo
