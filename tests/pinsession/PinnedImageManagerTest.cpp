#include "pinsession/PinnedImageManager.h"

#include "fakes/FakePinnedImageWindowController.h"
#include "fakes/ManualMainQueue.h"
#include "pinsession/PinnedStickerVisibilityMenuState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tulvo;

namespace pin_manager_test {

PinnedContentPayload imagePayload()
{
    PinnedImagePayload image;
    image.title = u"shot"_qs;
    return image;
}

PinnedContentPayload textPayload(const QString& text)
{
    return PinnedTextPayload{text, u"note"_qs, false};
}

// A manager over fake window controllers, with its callbacks written into one log.
class PinManagerRig : public ::testing::Test {
protected:
    PinManagerRig()
    {
        manager.onStickersChanged = [this] { log.push_back("changed"); };
        manager.onStickerPinned = [this](const PinnedStickerSnapshot& snapshot) {
            log.push_back("pinned");
            pinned.push_back(snapshot);
        };
        manager.onStickerWillClose = [this](const PinnedStickerSnapshot& snapshot) {
            log.push_back(manager.stickerCount() == countAtClose ? "willClose" : "willClose-late");
            closing.push_back(snapshot);
        };
    }

    ~PinManagerRig() override { clock->close(); }

    QUuid pin(PinnedImageManager::PinOptions options = {}) { return manager.pin(imagePayload(), options); }
    FakePinnedImageWindowController& made(std::size_t index) { return *factory.made.at(index); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualMainQueue mainQueue{clock};
    FakePinnedImageWindowControllerFactory factory;
    PinnedImageManager manager{factory, mainQueue};
    std::vector<std::string> log;
    std::vector<PinnedStickerSnapshot> pinned;
    std::vector<PinnedStickerSnapshot> closing;
    int countAtClose = -1;
};

} // namespace pin_manager_test

using namespace pin_manager_test;

TEST(PinnedStickerVisibilityMenuState, MapsEveryVisibilityState)
{
    using Item = PinnedStickerVisibilityMenuState::Item;
    EXPECT_EQ(PinnedStickerVisibilityMenuState::item(PinnedStickerVisibilityState::none),
              (Item{false, false}));
    EXPECT_EQ(PinnedStickerVisibilityMenuState::item(PinnedStickerVisibilityState::someVisible),
              (Item{true, false}));
    EXPECT_EQ(PinnedStickerVisibilityMenuState::item(PinnedStickerVisibilityState::allHidden),
              (Item{true, true}));
}

TEST_F(PinManagerRig, VisibilityFollowsTheOpenPins)
{
    EXPECT_EQ(manager.visibilityState(), PinnedStickerVisibilityState::none);
    PinnedImageManager::PinOptions hidden;
    hidden.startsHidden = true;
    const QUuid first = pin(hidden);
    pin(hidden);
    EXPECT_EQ(manager.visibilityState(), PinnedStickerVisibilityState::allHidden);
    manager.showSticker(first);
    EXPECT_EQ(manager.visibilityState(), PinnedStickerVisibilityState::someVisible);
    EXPECT_EQ(manager.stickerCount(), 2);
}

TEST_F(PinManagerRig, EveryChangeOfVisibilityIsReported)
{
    // The tray's entry follows these reports: hiding, showing and toggling all pins, and opening one
    // for annotation, each change what it shows.
    pin();
    PinnedImageManager::PinOptions hidden;
    hidden.startsHidden = true;
    pin(hidden);
    struct Step {
        const char* name;
        std::function<void()> run;
        PinnedStickerVisibilityState after;
    };
    const Step steps[] = {
        {"toggle", [&] { manager.toggleAllVisibility(); }, PinnedStickerVisibilityState::allHidden},
        {"toggle again", [&] { manager.toggleAllVisibility(); }, PinnedStickerVisibilityState::someVisible},
        {"hide all", [&] { manager.hideAll(); }, PinnedStickerVisibilityState::allHidden},
        {"show all", [&] { manager.showAll(); }, PinnedStickerVisibilityState::someVisible},
        {"hide all from a pin", [&] { made(0).callbacks.onHideAllRequested(); },
         PinnedStickerVisibilityState::allHidden},
        {"toggle from a pin", [&] { made(1).callbacks.onToggleAllVisibilityRequested(); },
         PinnedStickerVisibilityState::someVisible},
        {"annotate", [&] { manager.annotate(imagePayload(), std::nullopt, false, {}); },
         PinnedStickerVisibilityState::someVisible},
    };
    for (const Step& step : steps) {
        log.clear();
        step.run();
        EXPECT_EQ(log, std::vector<std::string>{"changed"}) << step.name;
        EXPECT_EQ(manager.visibilityState(), step.after) << step.name;
    }
}

TEST_F(PinManagerRig, ToggleHidesEveryPinThenShowsThemWithoutKeyFocus)
{
    pin();
    PinnedImageManager::PinOptions hidden;
    hidden.startsHidden = true;
    pin(hidden);
    manager.toggleAllVisibility();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(made(i).fakeWindow().visible);
        EXPECT_GE(made(i).chromeHides, 1);
        EXPECT_EQ(made(i).videoVisible, false);
    }
    manager.toggleAllVisibility();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(made(i).fakeWindow().visible);
        EXPECT_EQ(made(i).shows.back(), false);
        EXPECT_FALSE(made(i).isKey);
        EXPECT_TRUE(made(i).fakeWindow().keyFocusGate);
    }
}

TEST_F(PinManagerRig, PinStartingHiddenIsNeverKeyAndIsReportedHidden)
{
    PinnedImageManager::PinOptions options;
    options.startsHidden = true;
    options.allowsInitialKey = true;
    const QUuid id = pin(options);
    EXPECT_EQ(made(0).shows, std::vector<bool>{false});
    EXPECT_FALSE(made(0).isKey);
    EXPECT_FALSE(made(0).fakeWindow().visible);
    EXPECT_EQ(made(0).zoomHUD->hides, 1);
    ASSERT_EQ(pinned.size(), 1u);
    EXPECT_EQ(pinned[0].id, id);
    EXPECT_FALSE(pinned[0].isVisible);
    EXPECT_EQ(log, (std::vector<std::string>{"pinned", "changed"}));
    EXPECT_EQ(manager.visibilityState(), PinnedStickerVisibilityState::allHidden);

    PinnedImageManager::PinOptions key;
    key.allowsInitialKey = true;
    pin(key);
    EXPECT_TRUE(made(1).isKey);
}

TEST_F(PinManagerRig, PinAppliesOpacityRestoreCascadeAndPlacement)
{
    factory.screens = {{QRectF(0, 0, 1280, 720), QRectF(0, 25, 1280, 695)}};
    struct Case {
        const char* name;
        PinnedImageManager::PinOptions options;
        QRectF frame;
    };
    auto options = [](auto set) {
        PinnedImageManager::PinOptions o;
        o.preferredFrame = QRectF(100, 500, 400, 200);
        set(o);
        return o;
    };
    const Case cases[] = {
        {"cascade", options([](auto& o) { o.cascadeOffset = 24; }), QRectF(124, 524, 400, 200)},
        {"below the screen", options([](auto& o) { o.topLeft = QPointF(300, 600); }),
         QRectF(300, 520, 400, 200)},
        {"larger than the screen", options([](auto& o) {
             o.preferredFrame = QRectF(0, 0, 2000, 1000);
             o.topLeft = QPointF(-40, 400);
         }),
         QRectF(0, 25, 2000, 1000)},
        {"on no screen", options([](auto& o) { o.topLeft = QPointF(5000, 5000); }),
         QRectF(5000, 5000, 400, 200)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        pin(cases[i].options);
        EXPECT_EQ(made(i).fakeWindow().frame(), cases[i].frame) << cases[i].name;
    }

    PinnedImageManager::PinOptions faded;
    faded.opacity = 1.7;
    PinnedStickerRestoreState state;
    state.flipHorizontal = true;
    state.scale = 2;
    faded.restoring = state;
    pin(faded);
    auto& last = made(std::size(cases));
    EXPECT_EQ(last.sessionController().opacity(), 1.0);
    EXPECT_TRUE(last.sessionController().flipHorizontal());
    EXPECT_EQ(pinned.back().state.scale, 2.0);
    PinnedImageManager::PinOptions faint;
    faint.opacity = 0.3;
    pin(faint);
    EXPECT_DOUBLE_EQ(pinned.back().opacity, 0.3);
}

TEST_F(PinManagerRig, RevealBringsAPinBackVisibleAndOnScreen)
{
    factory.screens = {{QRectF(0, 0, 1280, 720), QRectF(0, 25, 1280, 695)}};
    struct Case {
        double opacity;
        double revealedOpacity;
        QRectF frame;
        QRectF revealed;
    };
    const Case cases[] = {
        {0.1, 1.0, QRectF(100, 100, 400, 200), QRectF(100, 100, 400, 200)},
        {0.15, 0.15, QRectF(1200, 100, 400, 200), QRectF(880, 100, 400, 200)},
        {0.5, 0.5, QRectF(9000, 9000, 400, 200), QRectF(440, 272.5, 400, 200)}, // centred
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        PinnedImageManager::PinOptions options;
        options.startsHidden = true;
        options.opacity = cases[i].opacity;
        options.preferredFrame = cases[i].frame;
        const QUuid id = pin(options);
        log.clear();
        EXPECT_EQ(manager.revealSticker(id), cases[i].revealed) << i;
        EXPECT_TRUE(made(i).fakeWindow().visible);
        EXPECT_EQ(made(i).fakeWindow().orderFrontCount, 1);
        EXPECT_DOUBLE_EQ(made(i).sessionController().opacity(), cases[i].revealedOpacity);
        EXPECT_EQ(log, std::vector<std::string>{"changed"});
    }
    EXPECT_EQ(manager.revealSticker(QUuid::createUuid()), std::nullopt);
}

TEST_F(PinManagerRig, ClosingReportsTheLastSnapshotThenUnregisters)
{
    const QUuid first = pin();
    const QUuid second = manager.pin(textPayload(u"hello"_qs), {});
    made(1).sessionController().setOpacity(0.4);
    log.clear();
    countAtClose = 2;
    const auto closedWindow = made(1).sharedFakeWindow();
    manager.closeSticker(second);
    EXPECT_EQ(log, (std::vector<std::string>{"willClose", "changed"}));
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].id, second);
    EXPECT_EQ(closing[0].text, u"hello"_qs);
    EXPECT_DOUBLE_EQ(closing[0].opacity, 0.4);
    ASSERT_EQ(manager.snapshots().size(), 1u);
    EXPECT_EQ(manager.snapshots()[0].id, first);
    EXPECT_EQ(manager.snapshots()[0].text, std::nullopt);
    // The window's close went on after reporting it, with its controller still there; the
    // controller goes once the main queue runs.
    ASSERT_TRUE(closedWindow->ownerAliveAfterClose);
    EXPECT_EQ(made(1).closesSeen, 1);
    mainQueue.runPending();

    // Closing an unknown pin, or one whose window is gone, does nothing.
    log.clear();
    manager.closeSticker(second);
    made(0).windowGone = true;
    manager.closeSticker(first);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.stickerCount(), 1);
}

TEST_F(PinManagerRig, CloseAllClosesEveryPin)
{
    pin();
    pin();
    pin();
    manager.closeAll();
    EXPECT_EQ(manager.stickerCount(), 0);
    EXPECT_EQ(manager.visibilityState(), PinnedStickerVisibilityState::none);
    mainQueue.runPending();
}

TEST_F(PinManagerRig, SnapshotsKeepCreationOrder)
{
    std::vector<QUuid> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(pin());
    manager.hideSticker(ids[0]);
    manager.hideSticker(ids[2]);
    manager.showSticker(ids[0]);
    made(3).windowGone = true; // left out
    std::vector<QUuid> listed;
    for (const auto& snapshot : manager.snapshots())
        listed.push_back(snapshot.id);
    EXPECT_EQ(listed, (std::vector<QUuid>{ids[0], ids[1], ids[2]}));
    EXPECT_FALSE(manager.snapshots()[2].isVisible);
}

TEST_F(PinManagerRig, CodeFlagChangesOnlyTextPinsButIsAlwaysReported)
{
    const QUuid image = pin();
    const QUuid text = manager.pin(textPayload(u"int x;"_qs), {});
    log.clear();
    manager.setTextIsCode(true, image);
    manager.setTextIsCode(true, text);
    manager.setTextIsCode(true, QUuid::createUuid());
    EXPECT_FALSE(made(0).sessionController().isCodeText());
    EXPECT_TRUE(made(1).sessionController().isCodeText());
    EXPECT_EQ(log, (std::vector<std::string>{"changed", "changed", "changed"}));
}

TEST_F(PinManagerRig, PinsGoBelowModalDialogsAndComeBack)
{
    pin();
    pin();
    made(0).callbacks.onWillPresentModal();
    EXPECT_EQ(made(0).fakeWindow().level(), pinnedStickerLoweredWindowLevel);
    EXPECT_EQ(made(1).fakeWindow().level(), pinnedStickerLoweredWindowLevel);
    made(0).callbacks.onDidDismissModal();
    EXPECT_EQ(made(1).fakeWindow().level(), pinnedStickerWindowLevel);

    const int value = manager.withStickersLowered([&] {
        EXPECT_EQ(made(1).fakeWindow().level(), pinnedStickerLoweredWindowLevel);
        return 7;
    });
    EXPECT_EQ(value, 7);
    EXPECT_EQ(made(0).fakeWindow().level(), pinnedStickerWindowLevel);
}

TEST_F(PinManagerRig, AnnotateOpensAKeyPinEditingAndTranslating)
{
    bool resultSeen = false;
    manager.annotate(imagePayload(), QRectF(1, 2, 3, 4), true,
                     [&](const AnnotationResult&) { resultSeen = true; });
    auto& controller = made(0);
    EXPECT_EQ(controller.shows, std::vector<bool>{true});
    EXPECT_TRUE(controller.editAnnotateOrigin);
    EXPECT_EQ(controller.beginEditingCalls, 1);
    EXPECT_TRUE(controller.translateMode);
    EXPECT_TRUE(pinned.empty());
    EXPECT_EQ(factory.sourceWindowFrames.back(), QRectF(1, 2, 3, 4));
    ASSERT_TRUE(controller.editOnResult);
    controller.editOnResult(AnnotationResult{});
    EXPECT_TRUE(resultSeen);

    // Not asked to translate: the mode is left alone.
    factory.made.clear();
    manager.annotate(imagePayload(), std::nullopt, false, {});
    EXPECT_FALSE(made(0).translateMode);
}

TEST_F(PinManagerRig, ExtraMenuItemsAndPassiveKeyGateReachThePins)
{
    const QUuid first = pin();
    PinnedImageManager::PinOptions hidden;
    hidden.startsHidden = true;
    pin(hidden);
    EXPECT_TRUE(made(0).callbacks.contextMenuExtras().empty());
    QUuid asked;
    manager.extraContextMenuItems = [&](const QUuid& id) {
        asked = id;
        return std::vector<PinnedStickerExtraMenuItem>{{u"Send"_qs, {}}};
    };
    ASSERT_EQ(made(0).callbacks.contextMenuExtras().size(), 1u);
    EXPECT_EQ(asked, first);

    made(0).fakeWindow().keyFocusGate = false;
    made(1).fakeWindow().keyFocusGate = false;
    manager.suppressPassiveKeyRestorationForVisiblePinnedWindows();
    EXPECT_TRUE(made(0).fakeWindow().keyFocusGate);
    EXPECT_FALSE(made(1).fakeWindow().keyFocusGate);
}

TEST(PinnedImageManagerLifetime, PinsOutlivingTheirManagerReportToNobody)
{
    auto clock = std::make_shared<ManualClock>();
    ManualMainQueue mainQueue(clock);
    FakePinnedImageWindowControllerFactory factory;
    int reports = 0;
    PinnedImageWindowCallbacks kept;
    {
        PinnedImageManager manager(factory, mainQueue);
        manager.onStickersChanged = [&] { ++reports; };
        manager.pin(imagePayload(), {});
        kept = factory.made[0]->callbacks;
        reports = 0;
    }
    kept.onClose();
    kept.onHideAllRequested();
    EXPECT_TRUE(kept.contextMenuExtras().empty());
    EXPECT_EQ(reports, 0);
    clock->close();
}

// Pins opened on one spot step right and down so that each is seen; where the screen ends they
// step left and up; a pin put somewhere on purpose stays there.
TEST_F(PinManagerRig, APinOpenedOnAnOpenPinsSpotStepsAside)
{
    factory.screens = {{QRectF(0, 0, 1280, 720), QRectF(0, 25, 1280, 695)}};
    struct Case {
        const char* name;
        PinnedImageManager::PinOptions options;
        QRectF frame;
    };
    auto at = [](QRectF preferred, QPointF topLeft = {}) {
        PinnedImageManager::PinOptions o;
        o.preferredFrame = preferred;
        if (!topLeft.isNull()) o.topLeft = topLeft;
        return o;
    };
    const QRectF spot(100, 100, 400, 200);
    const QRectF corner(880, 520, 400, 200);
    const Case cases[] = {
        {"first", at(spot), spot},
        {"second", at(spot), spot.translated(28, 28)},
        {"third", at(spot), spot.translated(56, 56)},
        {"a few pixels beside the first", at(spot.translated(5, -3)), spot.translated(5 + 84, -3 + 84)},
        {"put there", at(spot, spot.topLeft()), spot},
        {"elsewhere", at(QRectF(600, 100, 300, 300)), QRectF(600, 100, 300, 300)},
        {"in the screen's corner", at(corner), corner},
        {"on the corner pin", at(corner), corner.translated(-28, -28)},
        {"on both corner pins", at(corner), corner.translated(-56, -56)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        pin(cases[i].options);
        EXPECT_EQ(made(i).fakeWindow().frame(), cases[i].frame) << cases[i].name;
    }

    // A closed pin leaves its spot free.
    manager.closeAll();
    mainQueue.runPending();
    pin(at(spot));
    EXPECT_EQ(factory.made.back()->fakeWindow().frame(), spot);
}
