#include "captureview/QtCaptureCardDesktop.h"

#include "captureview/CaptureCardView.h"
#include "fakes/FakeCaptureCardEscapeWatcher.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"
#include "ui/CaptureChromeWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

class QtCaptureCardPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        desktop = std::make_unique<QtCaptureCardDesktop>(QtCaptureCardDeps{
            .mainQueue = queue,
            .clock = clock,
            .texts = texts,
            .escapeWatchers = std::make_shared<FakeEscapeWatchers>(),
            .sharingType = [this] { return sharing; },
            .compositing = {},
            .dragRunner =
                [this](QDrag&, Qt::DropActions) {
                    if (duringDrag) duringDrag();
                    return Qt::IgnoreAction;
                },
            .commands = {},
        });
        made = desktop->makePanel();
        panel = dynamic_cast<QtCaptureCardPanel*>(made.get());
        ASSERT_NE(panel, nullptr);
    }

    static CaptureCardHost host(const QString& title)
    {
        CaptureCardHost host;
        host.item.title = title;
        return host;
    }

    static void flushDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    KeyLocalizer texts;
    CaptureSharingType sharing = CaptureSharingType::none;
    std::function<void()> duringDrag;
    std::unique_ptr<QtCaptureCardDesktop> desktop;
    std::unique_ptr<CaptureCardPanel> made;
    QtCaptureCardPanel* panel = nullptr;
};

TEST_F(QtCaptureCardPanelTest, IsAFramelessToolWindowThatNeverTakesTheKeyboard)
{
    const Qt::WindowFlags flags = panel->window().windowFlags();
    for (const Qt::WindowType flag :
         {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(panel->window().testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(panel->isVisible());

    panel->setContent(host(QStringLiteral("Screenshot")));
    panel->orderFront();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QGuiApplication::focusWindow() == panel->window().windowHandle(), false);
    QWindow* handle = panel->window().windowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*handle));
    EXPECT_EQ(CaptureChromeWindow::sharingType(*handle), CaptureSharingType::none);

    // The sharing type is settled each time the window shows.
    panel->orderOut();
    sharing = CaptureSharingType::readOnly;
    panel->setContent(host(QStringLiteral("Again")));
    panel->orderFront();
    EXPECT_EQ(CaptureChromeWindow::sharingType(*handle), CaptureSharingType::readOnly);
}

TEST_F(QtCaptureCardPanelTest, NewContentIsAFreshViewAndOrderingOutDropsIt)
{
    panel->setContent(host(QStringLiteral("First")));
    const QPointer<CaptureCardView> first = panel->view();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), &panel->window());
    EXPECT_EQ(first->toolTip(), QStringLiteral("First"));

    panel->setContent(host(QStringLiteral("Second")));
    const QPointer<CaptureCardView> second = panel->view();
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(second->toolTip(), QStringLiteral("Second"));
    flushDeletions();
    EXPECT_FALSE(first);

    panel->orderFront();
    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->view(), nullptr);
    flushDeletions();
    EXPECT_FALSE(second);
}

TEST_F(QtCaptureCardPanelTest, FrameAndAlphaGoStraightToTheWindow)
{
    panel->setFrame(QRectF(120.4, 80, 196, 138));
    panel->setAlpha(0.4);
    EXPECT_EQ(panel->frame(), QRectF(120.4, 80, 196, 138));
    EXPECT_EQ(panel->window().geometry(), QRect(120, 80, 196, 138));
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.4);
    EXPECT_NEAR(panel->window().windowOpacity(), 0.4, 0.01);
    panel->setAlpha(3);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
}

TEST_F(QtCaptureCardPanelTest, AnAnimationEndsAtItsTargetsAndCompletesOnceWhenItsTimeIsUp)
{
    panel->setFrame(QRectF(0, 0, 196, 138));
    panel->setAlpha(0);
    int completions = 0;
    panel->animate(0.18, CaptureCardAnimationCurve::easeOut, QRectF(300, 200, 196, 138), 1.0,
                   [&] { ++completions; });
    clock->advance(0.17);
    EXPECT_EQ(completions, 0);
    clock->advance(0.01);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(panel->frame(), QRectF(300, 200, 196, 138));
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    clock->advance(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(QtCaptureCardPanelTest, ANewerChangeTakesAPropertyOverButEveryCompletionStillRuns)
{
    std::vector<char> completed;
    panel->animate(0.3, CaptureCardAnimationCurve::standard, QRectF(100, 0, 196, 138), 0.5,
                   [&] { completed.push_back('a'); });
    // A newer move takes the frame; the fade of the first stays its own.
    panel->animate(0.1, CaptureCardAnimationCurve::easeIn, QRectF(500, 0, 196, 138), std::nullopt,
                   [&] { completed.push_back('b'); });
    clock->advance(0.1);
    EXPECT_EQ(completed, (std::vector<char>{'b'}));
    EXPECT_EQ(panel->frame(), QRectF(500, 0, 196, 138));
    clock->advance(0.2);
    EXPECT_EQ(completed, (std::vector<char>{'b', 'a'}));
    EXPECT_EQ(panel->frame(), QRectF(500, 0, 196, 138)) << "the superseded move does not jump back";
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.5);

    // A direct change also takes over from a running animation.
    panel->animate(0.2, CaptureCardAnimationCurve::standard, QRectF(0, 0, 196, 138), std::nullopt,
                   [&] { completed.push_back('c'); });
    panel->setFrame(QRectF(40, 40, 196, 138));
    clock->advance(0.2);
    EXPECT_EQ(completed.back(), 'c');
    EXPECT_EQ(panel->frame(), QRectF(40, 40, 196, 138));
}

TEST_F(QtCaptureCardPanelTest, FramesMoveOnQtsAnimationTimerBeforeTheEnd)
{
    panel->setContent(host(QStringLiteral("Moving")));
    panel->setFrame(QRectF(0, 0, 196, 138));
    panel->orderFront();
    panel->animate(0.2, CaptureCardAnimationCurve::standard, QRectF(400, 0, 196, 138), std::nullopt, {});
    // Real frames come from Qt's timer; the end itself waits for the queue's clock.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->frame().x() > 0; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->frame().x() == 400; }, 5000));
}

TEST_F(QtCaptureCardPanelTest, ACompletionThatReleasesThePanelIsSafe)
{
    bool ran = false;
    panel->animate(0.1, CaptureCardAnimationCurve::standard, std::nullopt, 0.0, [&] {
        made.reset();
        ran = true;
    });
    clock->advance(0.1);
    EXPECT_TRUE(ran);
    flushDeletions();
}

// The drag runs inside the card's own mouse handler: a card closed meanwhile (its timer ran out)
// keeps its window and view until the drag is over.
TEST_F(QtCaptureCardPanelTest, ACardReleasedDuringAFileDragGoesOnlyOnceTheDragIsOver)
{
    CaptureCardHost card = host(QStringLiteral("Dragged"));
    card.item.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"));
    panel->setContent(card);
    panel->orderFront();
    const QPointer<QWidget> window = &panel->window();
    const QPointer<CaptureCardView> view = panel->view();
    ASSERT_TRUE(view);

    bool aliveDuringDrag = false;
    duringDrag = [&] {
        made.reset();
        flushDeletions();
        aliveDuringDrag = window && view;
    };
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view.data(), &event);
    };
    send(QEvent::MouseButtonPress, {98, 60}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {98, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(aliveDuringDrag);
    ASSERT_TRUE(view) << "the view outlives the handler the drag ran in";
    flushDeletions();
    EXPECT_FALSE(view);
    EXPECT_FALSE(window);
}

TEST_F(QtCaptureCardPanelTest, ColorSchemeIsKeptAndColoursTheWindowsOwnParts)
{
    panel->setColorScheme(ColorScheme::dark);
    EXPECT_EQ(panel->colorScheme(), ColorScheme::dark);
    EXPECT_EQ(panel->window().palette().color(QPalette::Window), PanelTheme(true).background());
    panel->setColorScheme(ColorScheme::light);
    EXPECT_EQ(panel->window().palette().color(QPalette::Window), PanelTheme(false).background());
    panel->setColorScheme(std::nullopt);
    EXPECT_EQ(panel->colorScheme(), std::nullopt);
}

TEST(QtCaptureCardDesktopTest, ListsQtsScreensWithTheirWorkAreas)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    auto clock = std::make_shared<ManualClock>();
    QtCaptureCardDesktop desktop(QtCaptureCardDeps{.mainQueue = std::make_shared<ManualMainQueue>(clock),
                                                   .clock = clock,
                                                   .texts = texts,
                                                   .escapeWatchers = {},
                                                   .sharingType = {},
                                                   .compositing = {},
                                                   .dragRunner = {},
                                                   .commands = {}});
    const auto screens = desktop.screens();
    ASSERT_EQ(screens.size(), std::size_t(QGuiApplication::screens().size()));
    ASSERT_FALSE(screens.empty());
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_TRUE(desktop.primaryScreen());
    EXPECT_EQ(desktop.primaryScreen()->name, primary->name());
    EXPECT_EQ(desktop.primaryScreen()->frame, QRectF(primary->geometry()));
    EXPECT_EQ(desktop.primaryScreen()->workArea, QRectF(primary->availableGeometry()));
    EXPECT_EQ(desktop.cursorPosition(), QPointF(QCursor::pos()));
}

} // namespace tulvo

namespace tulvo {

TEST_F(QtCaptureCardPanelTest, ACaptureTakesTheCardsOffTheScreenAndPutsBackThoseStillUp)
{
    // Three cards up and one down; of those up, one leaves and one comes while the capture runs.
    std::vector<std::unique_ptr<CaptureCardPanel>> cards;
    for (int index = 0; index < 3; ++index) {
        cards.push_back(desktop->makePanel());
        cards.back()->setContent(host(QStringLiteral("Card %1").arg(index)));
        cards.back()->orderFront();
    }
    panel->setContent(host(QStringLiteral("Down")));
    auto windowOf = [](const std::unique_ptr<CaptureCardPanel>& card) {
        return &dynamic_cast<QtCaptureCardPanel&>(*card).window();
    };

    EXPECT_TRUE(desktop->hideForCapture());
    for (const auto& card : cards) {
        EXPECT_FALSE(windowOf(card)->isVisible());
        // Still up as far as the cards' controller is concerned.
        EXPECT_TRUE(card->isVisible());
    }
    EXPECT_FALSE(desktop->hideForCapture());
    cards[1]->orderOut();
    EXPECT_FALSE(cards[1]->isVisible());
    panel->orderFront();
    EXPECT_FALSE(panel->window().isVisible());
    EXPECT_TRUE(panel->isVisible());
    cards[2].reset();

    desktop->showAfterCapture();
    EXPECT_TRUE(windowOf(cards[0])->isVisible());
    EXPECT_FALSE(windowOf(cards[1])->isVisible());
    EXPECT_TRUE(panel->window().isVisible());

    // With no card up, nothing is taken off the screen and nothing comes back.
    cards[0]->orderOut();
    panel->orderOut();
    EXPECT_FALSE(desktop->hideForCapture());
    desktop->showAfterCapture();
    EXPECT_FALSE(windowOf(cards[0])->isVisible());
    EXPECT_FALSE(panel->window().isVisible());
    cards.clear();
    flushDeletions();
}

} // namespace tulvo
