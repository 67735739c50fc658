#include "capture/CaptureCardController.h"
#include "capture/CaptureCardDrag.h"
#include "capture/CaptureCardGeometry.h"

#include "capture/ScreenCaptureSettings.h"
#include "fakes/FakeCaptureCardDesktop.h"
#include "fakes/FakeDesktopAppearance.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "interfacesettings/LookSettings.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::capture_card_controller_testing {

using Window = FakeCaptureCardDesktop::Window;

// A 1440 x 900 screen with a 25-pixel panel at its top.
const CaptureCardScreen kScreen{QStringLiteral("DP-1"), QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)};
// A second screen to its right.
const CaptureCardScreen kRightScreen{QStringLiteral("HDMI-1"), QRectF(1440, 0, 1920, 1080),
                                     QRectF(1440, 0, 1920, 1040)};

class CaptureCardControllerTest : public ::testing::Test {
protected:
    CaptureCardControllerTest()
    {
        desktop->screenList = {kScreen};
        desktop->primary = kScreen;
        desktop->cursor = QPointF(700, 400);
    }
    ~CaptureCardControllerTest() override { clock->close(); }

    static CaptureCardItem item(const QString& title = QStringLiteral("shot.png"))
    {
        CaptureCardItem made;
        made.image = QImage(8, 8, QImage::Format_ARGB32);
        made.title = title;
        return made;
    }

    std::optional<CaptureCardHandle> show(const std::optional<CaptureCardScreen>& screen = std::nullopt)
    {
        return controller.show(item(), card, screen);
    }

    // Lets every running animation end.
    void settle() { clock->advance(1); }

    Window& window(std::size_t index) { return *desktop->windows.at(index); }
    QPointF restingOrigin(std::size_t index) { return window(index).frame.topLeft(); }
    CaptureCardHost& host(std::size_t index) { return *window(index).host; }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<FakeCaptureCardDesktop> desktop = std::make_shared<FakeCaptureCardDesktop>(clock);
    FakeDesktopAppearance appearance;
    CaptureCardController controller{{desktop, mainQueue, settings, &appearance}};
    ScreenCaptureSettings card;
};

TEST_F(CaptureCardControllerTest, CardsStackAwayFromTheirCornerNewestInTheCorner)
{
    struct Case {
        CaptureCardCorner corner;
        std::vector<QPointF> origins; // oldest first, for three cards
    };
    for (const Case& c : {
             Case{CaptureCardCorner::bottomRight, {{1224, 446}, {1224, 594}, {1224, 742}}},
             Case{CaptureCardCorner::bottomLeft, {{20, 446}, {20, 594}, {20, 742}}},
             Case{CaptureCardCorner::topLeft, {{20, 341}, {20, 193}, {20, 45}}},
             Case{CaptureCardCorner::topRight, {{1224, 341}, {1224, 193}, {1224, 45}}},
         }) {
        SCOPED_TRACE(rawName(c.corner).toStdString());
        controller.dismiss(false);
        desktop->windows.clear();
        card.cardCorner = c.corner;

        show();
        settle();
        EXPECT_EQ(restingOrigin(0), c.origins[2]);
        show();
        settle();
        EXPECT_EQ(restingOrigin(0), c.origins[1]);
        EXPECT_EQ(restingOrigin(1), c.origins[2]);
        show();
        settle();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(restingOrigin(i), c.origins[i]) << i;
        EXPECT_EQ(window(2).frame.size(), QSizeF(196, 138));
    }
}

TEST_F(CaptureCardControllerTest, ANewCardSlidesInFromOutsideItsPlaceAndFadesIn)
{
    for (const auto& [corner, startX] :
         {std::pair{CaptureCardCorner::bottomRight, 1248.0}, std::pair{CaptureCardCorner::topLeft, -4.0}}) {
        SCOPED_TRACE(rawName(corner).toStdString());
        controller.dismiss(false);
        desktop->windows.clear();
        card.cardCorner = corner;

        ASSERT_TRUE(show());
        Window& card = window(0);
        EXPECT_TRUE(card.visible);
        EXPECT_EQ(card.frame.x(), startX);
        EXPECT_EQ(card.alpha, 0);
        ASSERT_TRUE(card.host);
        EXPECT_EQ(card.host->item.title, QStringLiteral("shot.png"));
        EXPECT_EQ(card.host->corner, corner);

        clock->advance(0.17);
        EXPECT_LT(card.alpha, 1);
        clock->advance(0.02);
        EXPECT_EQ(card.alpha, 1);
        EXPECT_EQ(card.frame.x(), startX - slideInDX(corner));
        EXPECT_EQ(card.animations.front().curve, CaptureCardAnimationCurve::easeOut);
        EXPECT_DOUBLE_EQ(card.animations.front().seconds, 0.18);
    }
}

TEST_F(CaptureCardControllerTest, AFourthCardFadesTheOldestOut)
{
    for (int i = 0; i < 4; ++i) {
        show();
        settle();
    }
    EXPECT_EQ(controller.visibleCount(), 3);
    // The oldest faded out and went; the other three moved up, the newest took the corner.
    EXPECT_FALSE(window(0).visible);
    EXPECT_EQ(window(0).alpha, 0);
    EXPECT_FALSE(window(0).alive);
    EXPECT_EQ(restingOrigin(1), QPointF(1224, 446));
    EXPECT_EQ(restingOrigin(2), QPointF(1224, 594));
    EXPECT_EQ(restingOrigin(3), QPointF(1224, 742));
}

TEST_F(CaptureCardControllerTest, ACardGoesAfterItsDelayAndRestingThePointerOnItStartsTheDelayAgain)
{
    card.cardDismissSeconds = 10;
    show();
    clock->advance(9.9);
    EXPECT_EQ(window(0).animations.size(), 2u); // slide-in and restack only
    clock->advance(0.2);
    EXPECT_EQ(controller.visibleCount(), 0);
    EXPECT_TRUE(window(0).visible); // fading
    clock->advance(0.15);
    EXPECT_FALSE(window(0).visible);
    EXPECT_FALSE(controller.isVisible());

    // Hovered at second 9, left at second 20: the full delay runs again from there.
    show();
    clock->advance(9);
    host(1).onHoverChange(true);
    clock->advance(11);
    EXPECT_EQ(controller.visibleCount(), 1);
    host(1).onHoverChange(false);
    clock->advance(9.9);
    EXPECT_EQ(controller.visibleCount(), 1);
    clock->advance(0.2);
    EXPECT_EQ(controller.visibleCount(), 0);
}

TEST_F(CaptureCardControllerTest, WithoutADelayACardStaysUntilClosed)
{
    for (const std::int64_t seconds : {0, -5}) {
        SCOPED_TRACE(seconds);
        controller.dismiss(false);
        desktop->windows.clear();
        card.cardDismissSeconds = seconds;
        show();
        settle();
        host(0).onHoverChange(true);
        host(0).onHoverChange(false);
        clock->advance(100'000);
        EXPECT_EQ(controller.visibleCount(), 1);
        EXPECT_EQ(clock->pendingWorkCount(), 0);

        host(0).onDismiss();
        EXPECT_EQ(controller.visibleCount(), 0);
        settle();
        EXPECT_FALSE(window(0).visible);
    }
}

TEST_F(CaptureCardControllerTest, ASwipeFollowsThePointerAndStopsTheCountdown)
{
    show();
    settle();
    host(0).onSwipe(44);
    EXPECT_EQ(window(0).frame.topLeft(), QPointF(1268, 742));
    EXPECT_DOUBLE_EQ(window(0).alpha, 0.675);
    clock->advance(60);
    EXPECT_EQ(controller.visibleCount(), 1);
}

TEST_F(CaptureCardControllerTest, AShortOrSlowSwipeSpringsBackAndTheCountdownStartsOver)
{
    for (const auto& release :
         {std::function<void(CaptureCardHost&)>([](CaptureCardHost& h) { h.onSwipeEnd(60, 500); }),
          std::function<void(CaptureCardHost&)>([](CaptureCardHost& h) { h.onSwipeCancel(); })}) {
        controller.dismiss(false);
        desktop->windows.clear();
        show();
        settle();
        host(0).onSwipe(60);
        release(host(0));
        clock->advance(0.2);
        EXPECT_EQ(window(0).frame.topLeft(), QPointF(1224, 742));
        EXPECT_EQ(window(0).alpha, 1);
        EXPECT_EQ(controller.visibleCount(), 1);
        clock->advance(9.9);
        EXPECT_EQ(controller.visibleCount(), 1);
        clock->advance(0.2);
        EXPECT_EQ(controller.visibleCount(), 0);
    }
}

TEST_F(CaptureCardControllerTest, ASpringBackUnderThePointerWaitsForThePointerToLeave)
{
    show();
    settle();
    host(0).onHoverChange(true);
    host(0).onSwipe(30);
    host(0).onSwipeCancel();
    clock->advance(100);
    EXPECT_EQ(controller.visibleCount(), 1);
    host(0).onHoverChange(false);
    clock->advance(10);
    EXPECT_EQ(controller.visibleCount(), 0);
}

TEST_F(CaptureCardControllerTest, ACommittedSwipeThrowsTheCardOutAndTheOthersJumpIntoPlace)
{
    struct Case {
        double offset;
        double velocity;
        double seconds;
    };
    for (const Case& c : {Case{60, 1200, 0.22 - 0.13 * 200 / 3000}, Case{100, 0, 0.22}}) {
        SCOPED_TRACE(c.velocity);
        controller.dismiss(false);
        desktop->windows.clear();
        show();
        show();
        settle();
        host(1).onSwipe(c.offset);
        host(1).onSwipeEnd(c.offset, c.velocity);
        const auto& flyOut = window(1).animations.back();
        EXPECT_NEAR(flyOut.seconds, c.seconds, 1e-9);
        EXPECT_EQ(flyOut.curve, CaptureCardAnimationCurve::easeIn);
        EXPECT_EQ(flyOut.frame->topLeft(), QPointF(1224 + c.offset + 196, 742));
        EXPECT_EQ(flyOut.alpha, 0.0);
        EXPECT_EQ(controller.visibleCount(), 2);

        const auto olderAnimations = window(0).animations.size();
        clock->advance(c.seconds);
        EXPECT_EQ(controller.visibleCount(), 1);
        EXPECT_FALSE(window(1).visible);
        // The older card moved to the corner at once.
        EXPECT_EQ(window(0).frame.topLeft(), QPointF(1224, 742));
        EXPECT_EQ(window(0).animations.size(), olderAnimations);
    }
}

TEST_F(CaptureCardControllerTest, AHandleUpdatesItsCardInPlaceAndDoesNothingOnceTheCardIsGone)
{
    const auto handle = show();
    ASSERT_TRUE(handle);
    handle->update(item(QStringLiteral("with text")));
    EXPECT_EQ(window(0).renders, 2);
    EXPECT_EQ(host(0).item.title, QStringLiteral("with text"));

    // Kept from before the card went: its callbacks reach nothing.
    const CaptureCardHost stale = host(0);
    handle->dismiss();
    handle->dismiss();
    settle();
    EXPECT_EQ(window(0).orderedOut, 1);
    EXPECT_EQ(window(0).animations.back().alpha, 0.0);
    handle->update(item());
    EXPECT_EQ(window(0).renders, 2);
    EXPECT_FALSE(window(0).host);

    show();
    settle();
    stale.onDismiss();
    stale.onSwipe(50);
    stale.onSwipeEnd(200, 0);
    settle();
    EXPECT_EQ(controller.visibleCount(), 1);
    EXPECT_EQ(window(1).frame.topLeft(), QPointF(1224, 742));
}

TEST_F(CaptureCardControllerTest, CardsTurnedOffShowNothing)
{
    card.cardEnabled = false;
    EXPECT_FALSE(show());
    EXPECT_TRUE(desktop->windows.empty());
    EXPECT_FALSE(controller.isVisible());
}

TEST_F(CaptureCardControllerTest, AnAppearanceChangeRedrawsEveryCardButACornerChangeWaitsForTheNextCard)
{
    show();
    show();
    settle();
    EXPECT_EQ(host(0).theme, (CaptureCardTheme{false, AccentColor::graphite}));
    EXPECT_EQ(window(0).scheme, std::nullopt);

    settings.update<LookSettings>([](LookSettings& s) {
        s.appearanceMode = AppearanceMode::dark;
        s.accentColor = AccentColor::amber;
    });
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(host(i).theme, (CaptureCardTheme{true, AccentColor::amber})) << i;
        EXPECT_EQ(window(i).scheme, ColorScheme::dark) << i;
        EXPECT_EQ(host(i).item.title, QStringLiteral("shot.png")) << i;
    }

    // Following the desktop: its darkness is asked when the card is drawn.
    appearance.dark = true;
    settings.update<LookSettings>([](LookSettings& s) { s.appearanceMode = AppearanceMode::system; });
    EXPECT_TRUE(host(0).theme.isDark);
    EXPECT_EQ(window(0).scheme, std::nullopt);

    const int renders = window(0).renders;
    card.cardCorner = CaptureCardCorner::topLeft;
    settings.set(&ScreenCaptureSettings::cardCorner, CaptureCardCorner::topLeft);
    settle();
    EXPECT_EQ(window(0).renders, renders);
    EXPECT_EQ(restingOrigin(1), QPointF(1224, 742));

    show();
    settle();
    EXPECT_EQ(restingOrigin(0), QPointF(20, 341));
    EXPECT_EQ(restingOrigin(1), QPointF(20, 193));
    EXPECT_EQ(restingOrigin(2), QPointF(20, 45));
}

TEST_F(CaptureCardControllerTest, TheCardGoesOnTheScreenItIsGivenElseUnderThePointerElseThePrimary)
{
    desktop->screenList = {kScreen, kRightScreen};
    show(kRightScreen);
    settle();
    EXPECT_EQ(restingOrigin(0), QPointF(3360 - 216, 1040 - 158));

    controller.dismiss(false);
    desktop->cursor = QPointF(2000, 500);
    show();
    settle();
    EXPECT_EQ(restingOrigin(1), QPointF(3360 - 216, 1040 - 158));

    controller.dismiss(false);
    desktop->cursor = QPointF(-50, -50);
    show();
    settle();
    EXPECT_EQ(restingOrigin(2), QPointF(1224, 742));

    // No screen at all: laid out at the origin, off screen, and nothing fails.
    controller.dismiss(false);
    desktop->screenList.clear();
    desktop->primary.reset();
    ASSERT_TRUE(show());
    settle();
    EXPECT_EQ(restingOrigin(3), QPointF(-216, -158));
    window(3).host->onDismiss();
    settle();
    EXPECT_EQ(controller.visibleCount(), 0);
}

TEST_F(CaptureCardControllerTest, WhenTheStacksScreenIsUnpluggedTheRemainingCardsMoveToThePrimaryScreen)
{
    desktop->screenList = {kScreen, kRightScreen};
    show(kRightScreen);
    const auto newest = show(kRightScreen);
    settle();
    desktop->screenList = {kScreen};
    newest->dismiss();
    settle();
    EXPECT_EQ(controller.visibleCount(), 1);
    EXPECT_EQ(restingOrigin(0), QPointF(1224, 742));
}

TEST_F(CaptureCardControllerTest, DismissingAllTakesEveryCardAway)
{
    show();
    show();
    settle();
    EXPECT_TRUE(controller.isVisible());
    controller.dismiss(true);
    EXPECT_EQ(controller.visibleCount(), 0);
    settle();
    EXPECT_FALSE(controller.isVisible());
    EXPECT_FALSE(window(0).visible);
    EXPECT_FALSE(window(1).visible);
    EXPECT_FALSE(window(0).alive);
    EXPECT_FALSE(window(1).alive);
}

} // namespace tulvo::capture_card_controller_testing
