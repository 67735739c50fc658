#include "screenshotoverlay/InPlaceAnnotationSession.h"

#include "screenshotoverlay/RegionInfoBadgeView.h"

#include "GeometryPrinting.h"
#include "fakes/FakeInPlaceAnnotationEditor.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace tulvo::in_place_annotation_session_test {

// A 1000 × 800 view; the editor's toolbar is 360 × 34, so its floating container is 370 × 42.
class InPlaceAnnotationSessionTest : public ::testing::Test {
protected:
    std::unique_ptr<InPlaceAnnotationSession> make(const QRectF& region,
                                                   InPlaceAnnotationSession::Badge badge = {})
    {
        view.resize(1000, 800);
        InPlaceAnnotationSession::Actions actions;
        actions.finish = [this](AnnotationAction action) { finished.push_back(action); };
        actions.cancel = [this] { ++cancels; };
        actions.zoomRegion = [this](double delta) { zooms.push_back(delta); };
        actions.claimsPoint = [](QPointF point) { return point.x() < 10; };
        actions.paintChrome = [this](QPainter&) { ++chromePaints; };
        actions.routesToOverlay = [this](QPointF point, bool controlHeld) {
            return routesToOverlay && routesToOverlay(point, controlHeld);
        };
        return std::make_unique<InPlaceAnnotationSession>(view, editors, queue, region,
                                                          QImage(200, 100, QImage::Format_RGB32), 2,
                                                          std::move(actions), std::move(badge));
    }

    FakeInPlaceAnnotationEditor& editor() { return *editors.last; }

    QApplication* application = testing::widgetApplication();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    QWidget view;
    FakeInPlaceAnnotationEditorFactory editors;
    std::vector<AnnotationAction> finished;
    int cancels = 0;
    std::vector<double> zooms;
    int chromePaints = 0;
    std::function<bool(QPointF point, bool controlHeld)> routesToOverlay;
    settings_testing::SettingsRig settings;
};

// The mouse events a widget gets, with their positions in its own coordinates.
class MouseRecorder final : public QObject {
public:
    explicit MouseRecorder(QWidget& widget) { widget.installEventFilter(this); }

    std::vector<std::pair<QEvent::Type, QPointF>> events;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            events.emplace_back(event->type(), static_cast<QMouseEvent*>(event)->position());
            break;
        default: break;
        }
        return false;
    }
};

void sendMouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, buttons, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST_F(InPlaceAnnotationSessionTest, TheToolbarFloatsBesideTheRegionAndTellsTheEditorOnlyWhenItFlips)
{
    auto session = make(QRectF(300, 100, 400, 300));
    const QSizeF size = QSizeF(session->toolbarContainer()->size());
    EXPECT_GE(size.width(), 370);
    EXPECT_GE(size.height(), 42);
    EXPECT_EQ(session->shownToolbarFrame()->top(), 410);
    EXPECT_FALSE(session->toolbarPlacedAbove());
    queue->runPending();
    EXPECT_TRUE(editor().placedAbove.empty());

    // No room under the region: over it, said once.
    session->setRegion(QRectF(300, 200, 400, 580));
    session->layoutToolbar();
    queue->runPending();
    EXPECT_TRUE(session->toolbarPlacedAbove());
    EXPECT_EQ(session->shownToolbarFrame()->bottom(), 190);
    EXPECT_EQ(editor().placedAbove, std::vector<bool>{true});
}

TEST_F(InPlaceAnnotationSessionTest, ADraggedToolbarStaysUntilARegionChangeWouldCoverIt)
{
    auto session = make(QRectF(300, 100, 400, 300));
    const QRectF start = *session->shownToolbarFrame();
    editor().callbacksSet.onToolbarDrag(QSizeF(0, 0), true);
    editor().callbacksSet.onToolbarDrag(QSizeF(-200, 250), false);
    editor().callbacksSet.onToolbarDragEnded();
    EXPECT_EQ(session->shownToolbarFrame()->topLeft(), start.topLeft() + QPointF(-200, 250));
    ASSERT_TRUE(session->manualAnchor());

    // A change elsewhere leaves it where it was dropped.
    session->setRegion(QRectF(500, 100, 300, 200));
    EXPECT_EQ(session->shownToolbarFrame()->topLeft(), start.topLeft() + QPointF(-200, 250));
    // One that would slide the region under it sends it back under the region.
    session->setRegion(QRectF(100, 400, 300, 300));
    EXPECT_FALSE(session->manualAnchor());
    EXPECT_EQ(session->shownToolbarFrame()->top(), 710);
}

TEST_F(InPlaceAnnotationSessionTest, ToolOrSelectionChangesRelayoutTheToolbarAfterTheChange)
{
    auto session = make(QRectF(300, 100, 400, 300));
    const int before = session->toolbarContainer()->width();
    editor().toolbar()->setMinimumWidth(500);
    editor().callbacksSet.onToolbarContentChanged();
    EXPECT_EQ(session->toolbarContainer()->width(), before);
    queue->runPending();
    EXPECT_GE(session->toolbarContainer()->width(), 510);
}

TEST_F(InPlaceAnnotationSessionTest, TheToolbarShrinksBackWhenItsSecondRowGoes)
{
    auto session = make(QRectF(300, 100, 400, 300));
    view.show();
    // A toolbar of two rows that takes exactly the size of its rows, as the editor's does.
    QWidget* toolbar = editor().toolbar();
    auto* rows = new QVBoxLayout(toolbar);
    rows->setSizeConstraint(QLayout::SetFixedSize);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* mainRow = new QWidget(toolbar);
    mainRow->setFixedSize(400, 34);
    rows->addWidget(mainRow);
    auto* secondRow = new QWidget(toolbar);
    secondRow->setFixedSize(400, 30);
    rows->addWidget(secondRow);
    mainRow->show();
    secondRow->show();
    editor().callbacksSet.onToolbarContentChanged();
    queue->runPending();
    EXPECT_EQ(session->toolbarContainer()->height(), 64 + 8);

    secondRow->hide();
    editor().callbacksSet.onToolbarContentChanged();
    queue->runPending();
    EXPECT_EQ(session->toolbarContainer()->height(), 34 + 8);
    EXPECT_EQ(session->shownToolbarFrame()->top(), 410);
    view.hide();
}

TEST_F(InPlaceAnnotationSessionTest, TheEditorsGesturesReachTheOverlay)
{
    auto session = make(QRectF(300, 100, 400, 300));
    auto callbacks = editor().callbacksSet;
    callbacks.onRegionZoom(-1.5);
    EXPECT_EQ(zooms, std::vector<double>{-1.5});
    EXPECT_TRUE(callbacks.hostClaimsPoint(QPointF(5, 5)));
    EXPECT_FALSE(callbacks.hostClaimsPoint(QPointF(50, 5)));

    // Endings wait until the editor's own event is over, and none runs once the session is gone.
    callbacks.onFinish(AnnotationAction::pin);
    callbacks.onCancel();
    EXPECT_TRUE(finished.empty());
    queue->runPending();
    EXPECT_EQ(finished, std::vector<AnnotationAction>{AnnotationAction::pin});
    EXPECT_EQ(cancels, 1);
    callbacks.onConfirm();
    session.reset();
    queue->runPending();
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(InPlaceAnnotationSessionTest, AGestureTheOverlayOwnsGoesToItWholeAndOthersStayWithTheCanvas)
{
    std::vector<std::pair<QPointF, bool>> asked;
    // The overlay owns the region's upper half (in its own coordinates).
    routesToOverlay = [&](QPointF point, bool controlHeld) {
        asked.emplace_back(point, controlHeld);
        return point.y() < 150;
    };
    const auto session = make(QRectF(100, 100, 200, 100));
    QWidget* canvas = editor().canvas();
    ASSERT_NE(canvas, nullptr);
    // What the canvas keeps must not reach the view by propagation either.
    canvas->setAttribute(Qt::WA_NoMousePropagation);
    MouseRecorder overlay(view);

    sendMouse(*canvas, QEvent::MouseButtonPress, QPointF(10, 10), Qt::ControlModifier);
    sendMouse(*canvas, QEvent::MouseMove, QPointF(20, 60));
    sendMouse(*canvas, QEvent::MouseButtonRelease, QPointF(20, 60));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, QPointF(110, 110));
    EXPECT_TRUE(asked[0].second);
    // The whole gesture, in the overlay's coordinates, also once it left the owned part.
    const std::vector<std::pair<QEvent::Type, QPointF>> handedOver{
        {QEvent::MouseButtonPress, QPointF(110, 110)},
        {QEvent::MouseMove, QPointF(120, 160)},
        {QEvent::MouseButtonRelease, QPointF(120, 160)}};
    EXPECT_EQ(overlay.events, handedOver);

    overlay.events.clear();
    sendMouse(*canvas, QEvent::MouseButtonPress, QPointF(10, 80));
    sendMouse(*canvas, QEvent::MouseMove, QPointF(20, 20));
    sendMouse(*canvas, QEvent::MouseButtonRelease, QPointF(20, 20));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(overlay.events.empty());
}

// Through the window, as the window system delivers them: Qt picks the widget that gets each event.
void sendToWindow(QWidget& view, QEvent::Type type, QPointF position)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, position, view.mapToGlobal(position), button, buttons, {});
    QCoreApplication::sendEvent(view.windowHandle(), &event);
}

TEST_F(InPlaceAnnotationSessionTest, AGestureHandedToTheOverlayLastsWhileTheRegionsContentIsHidden)
{
    routesToOverlay = [](QPointF, bool) { return true; };
    const auto session = make(QRectF(100, 100, 200, 100));
    view.show();
    MouseRecorder overlay(view);

    // The press lands on the canvas, which hands it over; the region then hides what lies over it.
    sendToWindow(view, QEvent::MouseButtonPress, QPointF(110, 110));
    session->setHidden(true);
    sendToWindow(view, QEvent::MouseMove, QPointF(150, 140));
    sendToWindow(view, QEvent::MouseButtonRelease, QPointF(150, 140));
    const std::vector<std::pair<QEvent::Type, QPointF>> handedOver{
        {QEvent::MouseButtonPress, QPointF(110, 110)},
        {QEvent::MouseMove, QPointF(150, 140)},
        {QEvent::MouseButtonRelease, QPointF(150, 140)}};
    EXPECT_EQ(overlay.events, handedOver);
    view.hide();
}

TEST_F(InPlaceAnnotationSessionTest, TheBadgeSitsBesideTheRegionClearOfTheToolbarAndHidesWithIt)
{
    auto session = make(QRectF(300, 100, 400, 300), {settings.service.get(), QStringLiteral("Shadow")});
    RegionInfoBadgeView* badge = session->badge();
    ASSERT_NE(badge, nullptr);
    // The region's size in device pixels, over its top-left corner.
    EXPECT_EQ(badge->sizeText(), QStringLiteral("800 × 600"));
    EXPECT_EQ(badge->toggleLabel(), QStringLiteral("Shadow"));
    const QRect frame = badge->geometry();
    EXPECT_EQ(frame.left(), 300);
    EXPECT_EQ(frame.bottom() + 1, 96);
    EXPECT_FALSE(badge->isHidden());
    // The canvas leaves the pointer over the badge to it.
    EXPECT_TRUE(editor().callbacksSet.hostClaimsPoint(QPointF(frame.center())));

    session->setHidden(true);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_FALSE(session->shownBadgeFrame());
    EXPECT_FALSE(editor().callbacksSet.hostClaimsPoint(QPointF(frame.center())));
    session->setHidden(false);
    EXPECT_FALSE(badge->isHidden());

    // No room over a region at the top of the display, and the toolbar stands under it: the badge
    // goes inside the corner, and its size follows the region.
    session->setRegion(QRectF(300, 0, 400, 300));
    EXPECT_EQ(badge->sizeText(), QStringLiteral("800 × 600"));
    EXPECT_EQ(badge->geometry().topLeft(), QPoint(304, 4));
    EXPECT_FALSE(badge->geometry().intersects(session->toolbarContainer()->geometry()));

    const QPointer<QWidget> gone = badge;
    session.reset();
    EXPECT_TRUE(gone.isNull());
}

TEST_F(InPlaceAnnotationSessionTest, WithoutSettingsThereIsNoBadge)
{
    auto session = make(QRectF(300, 100, 400, 300));
    EXPECT_EQ(session->badge(), nullptr);
    EXPECT_FALSE(session->shownBadgeFrame());
}

TEST_F(InPlaceAnnotationSessionTest, TheTeardownTakesEveryWidgetAway)
{
    auto session = make(QRectF(300, 100, 400, 300));
    const QPointer<QWidget> canvas = session->canvas();
    const QPointer<QWidget> chrome = session->chrome();
    const QPointer<QWidget> container = session->toolbarContainer();
    const QPointer<QWidget> toolbar = editor().toolbar();
    EXPECT_EQ(canvas->geometry(), QRect(300, 100, 400, 300));
    EXPECT_EQ(chrome->geometry(), view.rect());
    // The chrome layer lets every click through.
    EXPECT_TRUE(chrome->testAttribute(Qt::WA_TransparentForMouseEvents));
    session.reset();
    EXPECT_TRUE(canvas.isNull());
    EXPECT_TRUE(chrome.isNull());
    EXPECT_TRUE(container.isNull());
    EXPECT_TRUE(toolbar.isNull());
    EXPECT_TRUE(view.children().isEmpty());
}

} // namespace tulvo::in_place_annotation_session_test
