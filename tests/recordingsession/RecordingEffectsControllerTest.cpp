#include "recordingsession/RecordingEffectsController.h"

#include "fakes/EffectLayerRecords.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "presentation/PresentationPreferences.h"
#include "recordingtargets/RecordingSettings.h"
#include "presentation/PresentationSettings.h"
#include "settings/SettingsService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {
namespace recording_effects_controller_test {

using effects_testing::DesktopStub;
using effects_testing::EffectsRecord;
using effects_testing::KeysStub;
using effects_testing::MenusRecord;
using effects_testing::SpotlightRecord;
using Effect = RecordingEffectsController::Effect;
using Options = RecordingEffectsController::Options;
using Press = PresentationDesktop::Press;

// What the one overlay window was told; it outlives the window, so a test sees that it went.
struct OverlayState {
    EffectsRecord effects;
    SpotlightRecord spotlight;
    QRect frame;
    RecordingCameraStage stage = RecordingCameraStage::recording;
    LiveAnnotationBackdrop backdrop = LiveAnnotationBackdrop::none;
    bool shown = false;
    bool alive = false;
};

class OverlayRecord final : public RecordingEffectsOverlay {
public:
    explicit OverlayRecord(OverlayState& state) : m_state(state) { m_state.alive = true; }
    ~OverlayRecord() override { m_state.alive = false; }

    PresentationEffectsLayer& effects() override { return m_state.effects; }
    PresentationSpotlightLayer& spotlight() override { return m_state.spotlight; }
    void applyBackdrop(LiveAnnotationBackdrop backdrop) override { m_state.backdrop = backdrop; }
    QRect frame() const override { return m_state.frame; }
    void setFrame(const QRect& frame) override { m_state.frame = frame; }
    void orderFront() override { m_state.shown = true; }
    void orderOut() override { m_state.shown = false; }
    std::optional<std::uint32_t> windowID() const override { return 0x2a00007; }

private:
    OverlayState& m_state;
};

class OverlayFactoryRecord final : public RecordingEffectsOverlayFactory {
public:
    std::unique_ptr<RecordingEffectsOverlay> makeOverlay(const QRect& frame,
                                                         RecordingCameraStage stage) override
    {
        ++made;
        state = OverlayState();
        state.frame = frame;
        state.stage = stage;
        state.shown = true;
        return std::make_unique<OverlayRecord>(state);
    }

    OverlayState state;
    int made = 0;
};

class RecordingEffectsControllerTest : public ::testing::Test {
protected:
    ~RecordingEffectsControllerTest() override
    {
        preview.reset();
        controller.reset();
        clock->close();
    }

    std::unique_ptr<RecordingEffectsController> make(BuildTarget target = BuildTarget())
    {
        return std::make_unique<RecordingEffectsController>(RecordingEffectsController::Deps{
            .settings = *rig.service,
            .overlays = overlays,
            .desktop = desktop,
            .keys = keys,
            .menus = menus,
            .texts = texts,
            .mainQueue = queue,
            .target = target,
        });
    }
    void prepare(RecordingCameraStage stage = RecordingCameraStage::recording)
    {
        controller = make();
        controller->onOptionsChange = [this] { ++optionChanges; };
        controller->prepare(region, stage);
    }
    void setDefaults(std::initializer_list<Effect> effects, bool on = true)
    {
        for (Effect effect : effects)
            RecordingEffectsController::setStoredDefault(*rig.service, effect, on);
    }
    bool storedDefault(Effect effect) const
    {
        return RecordingEffectsController::storedDefault(rig.service->current<RecordingSettings>(), effect);
    }
    void tick() { clock->advance(RecordingEffectsController::kFollowIntervalSeconds); }
    EffectsRecord& layer() { return overlays.state.effects; }
    SpotlightRecord& wash() { return overlays.state.spotlight; }

    // The recorded region, global and y down.
    const QRect region{400, 300, 600, 400};
    settings_testing::SettingsRig rig;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    DesktopStub desktop;
    KeysStub keys;
    MenusRecord menus;
    KeyLocalizer texts;
    OverlayFactoryRecord overlays;
    int optionChanges = 0;
    std::unique_ptr<RecordingEffectsController> controller;
    std::unique_ptr<RecordingEffectsArmedPreview> preview;
};

// ---- The effect list, its keys and the colour

TEST(RecordingEffectsList, EachEffectHasItsKeyTitleSymbolAndTagAndItsKeyIsWhereItIsStored)
{
    struct Case {
        Effect effect;
        const char* prefKey;
        const char* titleKey;
        const char* symbol;
        int tag;
    };
    const Case cases[] = {
        {Effect::spotlight, "recording.effects.spotlight", "present.effects.cursor", "cursorarrow.rays", 0},
        {Effect::ripple, "recording.effects.ripple", "record.effects.ripple", "cursorarrow.click.2", 1},
        {Effect::keyDisplay, "recording.effects.keyDisplay", "record.effects.keys", "keyboard", 2},
        {Effect::dimSpotlight, "recording.effects.dimSpotlight", "present.effects.spotlight",
         "flashlight.on.fill", 3},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.prefKey);
        EXPECT_EQ(RecordingEffectsController::prefKey(entry.effect), QLatin1String(entry.prefKey));
        EXPECT_EQ(RecordingEffectsController::titleKey(entry.effect), QLatin1String(entry.titleKey));
        EXPECT_EQ(RecordingEffectsController::symbol(entry.effect), QLatin1String(entry.symbol));
        EXPECT_EQ(RecordingEffectsController::tag(entry.effect), entry.tag);

        // The default is read from and written to the key the effect names.
        settings_testing::SettingsRig rig;
        EXPECT_FALSE(RecordingEffectsController::storedDefault(rig.service->current<RecordingSettings>(),
                                                               entry.effect))
            << "an absent key reads as off";
        RecordingEffectsController::setStoredDefault(*rig.service, entry.effect, true);
        EXPECT_TRUE(rig.reread().boolForKey(QString::fromLatin1(entry.prefKey)));
        for (Effect other : RecordingEffectsController::allEffects) {
            if (other != entry.effect) {
                EXPECT_FALSE(RecordingEffectsController::storedDefault(
                    rig.service->current<RecordingSettings>(), other));
            }
        }
    }
}

TEST(RecordingEffectsList, TheStoreChannelOffersNoKeystrokeDisplayAndArmingNeverRunsIt)
{
    const std::vector<Effect> all{Effect::spotlight, Effect::ripple, Effect::keyDisplay,
                                  Effect::dimSpotlight};
    const std::vector<Effect> withoutKeys{Effect::spotlight, Effect::ripple, Effect::dimSpotlight};
    EXPECT_EQ(RecordingEffectsController::offered(BuildTarget::tulvoDirect), all);
    EXPECT_EQ(RecordingEffectsController::offered(BuildTarget::tulvoAppStore), withoutKeys);
    EXPECT_EQ(RecordingEffectsController::running(RecordingCameraStage::recording, BuildTarget::tulvoDirect),
              all);
    EXPECT_EQ(RecordingEffectsController::running(RecordingCameraStage::arming, BuildTarget::tulvoDirect),
              withoutKeys);
    EXPECT_EQ(
        RecordingEffectsController::running(RecordingCameraStage::recording, BuildTarget::tulvoAppStore),
        withoutKeys);

    EXPECT_EQ(RecordingEffectsController::offeredEffect(2, BuildTarget::tulvoDirect), Effect::keyDisplay);
    EXPECT_EQ(RecordingEffectsController::offeredEffect(2, BuildTarget::tulvoAppStore), std::nullopt);
    EXPECT_EQ(RecordingEffectsController::offeredEffect(4, BuildTarget::tulvoDirect), std::nullopt);

    const KeyLocalizer texts;
    Options options;
    options.ripple = true;
    using Entry = RecordingEffectsController::MenuEntry;
    const std::vector<Entry> store{{QStringLiteral("present.effects.cursor"), false, 0},
                                   {QStringLiteral("record.effects.ripple"), true, 1},
                                   {QStringLiteral("present.effects.spotlight"), false, 3}};
    EXPECT_EQ(RecordingEffectsController::menuEntries(options, texts, BuildTarget::tulvoAppStore), store);
    EXPECT_EQ(RecordingEffectsController::menuEntries(options, texts, BuildTarget::tulvoDirect).size(), 4u);
}

TEST(RecordingEffectsList, OptionsReadAndWriteByEffect)
{
    Options options;
    EXPECT_FALSE(options.any());
    for (Effect effect : RecordingEffectsController::allEffects) {
        Options one;
        one[effect] = true;
        EXPECT_TRUE(one.any());
        for (Effect other : RecordingEffectsController::allEffects)
            EXPECT_EQ(std::as_const(one)[other], other == effect);
    }
}

TEST(RecordingEffectColour, IsReadFromItsKeyAndIsYellowWhenAbsentOrUnknown)
{
    struct Case {
        std::optional<QString> stored;
        RecordingEffectColor expected;
    };
    const Case cases[] = {
        {std::nullopt, RecordingEffectColor::yellow},
        {QStringLiteral("purple"), RecordingEffectColor::yellow},
        {QStringLiteral(""), RecordingEffectColor::yellow},
        {QStringLiteral("red"), RecordingEffectColor::red},
        {QStringLiteral("white"), RecordingEffectColor::white},
    };
    for (const Case& entry : cases) {
        settings_testing::SettingsRig rig;
        if (entry.stored) rig.defaults->setString(QStringLiteral("recording.effects.color"), *entry.stored);
        EXPECT_EQ(RecordingEffectsController::currentColor(rig.reloaded<RecordingSettings>()), entry.expected)
            << entry.stored.value_or(QStringLiteral("(absent)")).toStdString();
    }

    settings_testing::SettingsRig rig;
    RecordingEffectsController::setCurrentColor(*rig.service, RecordingEffectColor::blue);
    EXPECT_EQ(rig.reread().stringForKey(QStringLiteral("recording.effects.color")), QStringLiteral("blue"));
}

TEST(RecordingEffectsBackdrop, CyclesNoneWhiteboardBlackboardAndDimGoesToWhiteboard)
{
    using B = LiveAnnotationBackdrop;
    const std::pair<B, B> cases[] = {{B::none, B::whiteboard},
                                     {B::dim, B::whiteboard},
                                     {B::whiteboard, B::blackboard},
                                     {B::blackboard, B::none}};
    for (const auto& [from, to] : cases)
        EXPECT_EQ(RecordingEffectsController::nextBackdrop(from), to) << rawName(from).toStdString();
}

// ---- Preparing and closing

TEST_F(RecordingEffectsControllerTest, PrepareShowsTheOverlayAndStartsTheEffectsOfTheSettingsSnapshot)
{
    setDefaults({Effect::spotlight, Effect::ripple});
    RecordingEffectsController::setCurrentColor(*rig.service, RecordingEffectColor::green);
    prepare();

    EXPECT_EQ(overlays.made, 1);
    EXPECT_EQ(overlays.state.frame, region);
    EXPECT_EQ(overlays.state.stage, RecordingCameraStage::recording);
    EXPECT_EQ(controller->overlayWindowID(), 0x2a00007u);
    Options expected;
    expected.spotlight = true;
    expected.ripple = true;
    EXPECT_EQ(controller->options(), expected);
    EXPECT_EQ(layer().highlight, color(RecordingEffectColor::green).qColor());
    EXPECT_TRUE(controller->isFollowingPointer());
    EXPECT_TRUE(controller->isWatchingClicks());
    EXPECT_FALSE(controller->isWatchingKeys());
    EXPECT_FALSE(wash().isOn());
    EXPECT_EQ(optionChanges, 1);

    // Settings changed during the recording apply to the next one; a second prepare reads nothing.
    setDefaults({Effect::keyDisplay});
    controller->prepare(QRect(0, 0, 10, 10), RecordingCameraStage::recording);
    EXPECT_EQ(controller->options(), expected);
    EXPECT_EQ(overlays.made, 1);
    EXPECT_EQ(overlays.state.frame, region);
    EXPECT_FALSE(keys.watching());
    EXPECT_EQ(optionChanges, 1);
}

TEST_F(RecordingEffectsControllerTest, ArmingPreviewsEverythingButTheKeystrokeDisplay)
{
    setDefaults({Effect::keyDisplay, Effect::dimSpotlight});
    prepare(RecordingCameraStage::arming);
    EXPECT_EQ(overlays.state.stage, RecordingCameraStage::arming);
    EXPECT_FALSE(controller->options().keyDisplay);
    EXPECT_TRUE(controller->options().dimSpotlight);
    EXPECT_EQ(keys.watches, 0) << "what is typed is never shown over the selection";
    EXPECT_TRUE(wash().isOn());
}

TEST_F(RecordingEffectsControllerTest, CloseStopsEverySourceAndLeavesNoWindowAndMayBeRepeated)
{
    setDefaults({Effect::spotlight, Effect::ripple, Effect::keyDisplay, Effect::dimSpotlight});
    prepare();
    controller->setBackdrop(LiveAnnotationBackdrop::blackboard);
    desktop.pointer = QPoint(500, 400);
    tick();
    ASSERT_TRUE(keys.type(QStringLiteral("A"), true));
    ASSERT_TRUE(layer().pillShown);
    ASSERT_TRUE(overlays.state.alive);

    controller->close();
    EXPECT_FALSE(overlays.state.alive) << "no window is left";
    EXPECT_FALSE(controller->isPrepared());
    EXPECT_EQ(controller->overlayWindowID(), std::nullopt);
    EXPECT_EQ(controller->options(), Options());
    EXPECT_FALSE(controller->isFollowingPointer());
    EXPECT_FALSE(desktop.watching());
    EXPECT_FALSE(keys.watching());
    EXPECT_FALSE(layer().highlightVisible);
    EXPECT_FALSE(layer().pillShown);
    EXPECT_FALSE(wash().washVisible);
    EXPECT_EQ(optionChanges, 1) << "closing reports no option change";
    clock->advance(1);
    EXPECT_EQ(clock->pendingWorkCount(), 0) << "no tick after close";
    EXPECT_EQ(controller->backdrop(), LiveAnnotationBackdrop::blackboard) << "the backdrop is kept";

    controller->close();
    controller->follow(QRect(0, 0, 5, 5));
    controller->setPaused(true);
    EXPECT_FALSE(overlays.state.alive);

    // A closed controller is prepared anew, with the backdrop it kept.
    controller->setPaused(false);
    controller->prepare(region, RecordingCameraStage::recording);
    EXPECT_EQ(overlays.made, 2);
    EXPECT_TRUE(overlays.state.alive);
    EXPECT_EQ(overlays.state.backdrop, LiveAnnotationBackdrop::blackboard);
    EXPECT_TRUE(keys.watching());
}

TEST_F(RecordingEffectsControllerTest, CloseBeforePrepareAndDestructionWhileRunningAreHarmless)
{
    controller = make();
    controller->close();
    controller->toggle(Effect::ripple);
    EXPECT_FALSE(desktop.watching()) << "no source without an overlay";
    EXPECT_TRUE(storedDefault(Effect::ripple)) << "the default is still written";

    prepare();
    ASSERT_TRUE(controller->isFollowingPointer() || controller->isWatchingClicks());
    controller.reset();
    EXPECT_FALSE(overlays.state.alive);
    EXPECT_FALSE(desktop.watching());
    clock->advance(1);
    EXPECT_EQ(clock->pendingWorkCount(), 0);
}

// ---- Following the pointer and the clicks

TEST_F(RecordingEffectsControllerTest, TheGlowAndTheWashFollowThePointerOnlyOverTheRegion)
{
    setDefaults({Effect::spotlight, Effect::dimSpotlight});
    prepare();

    desktop.pointer = QPoint(450, 320);
    tick();
    EXPECT_TRUE(layer().highlightVisible);
    EXPECT_EQ(layer().highlightAt, QPointF(50, 20)) << "in the overlay's own coordinates";
    EXPECT_TRUE(wash().washVisible);
    EXPECT_EQ(wash().at, QPointF(50, 20));

    desktop.pointer = QPoint(1000, 320); // just right of the region
    tick();
    EXPECT_FALSE(layer().highlightVisible);
    EXPECT_EQ(layer().highlightAt, QPointF(600, 20)) << "the glow moves while hidden";
    EXPECT_FALSE(wash().washVisible);

    desktop.pointer = QPoint(999, 699);
    tick();
    EXPECT_TRUE(layer().highlightVisible) << "back within one tick";
    EXPECT_TRUE(wash().washVisible);

    // Only the dimmed spotlight: the wash shows, the glow does not.
    controller->toggle(Effect::spotlight);
    EXPECT_TRUE(controller->isFollowingPointer());
    tick();
    EXPECT_FALSE(layer().highlightVisible);
    EXPECT_TRUE(wash().washVisible);

    // Neither: the tick stops and both are hidden.
    controller->toggle(Effect::dimSpotlight);
    EXPECT_FALSE(controller->isFollowingPointer());
    EXPECT_FALSE(wash().washVisible);
    EXPECT_FALSE(wash().isOn());
    const int updates = layer().highlightUpdates;
    clock->advance(1);
    EXPECT_EQ(layer().highlightUpdates, updates);
}

TEST_F(RecordingEffectsControllerTest, TheHoleTakesPresentationsSpotlightRadiusClampedOnEveryTick)
{
    setDefaults({Effect::dimSpotlight});
    prepare();
    desktop.pointer = QPoint(500, 500);
    const std::pair<double, double> cases[] = {{30, 60}, {500, 400}, {220, 220}};
    for (const auto& [stored, expected] : cases) {
        rig.service->set(&PresentationSettings::spotlightRadius, stored);
        tick();
        EXPECT_DOUBLE_EQ(wash().radius(), expected) << stored;
    }
}

TEST_F(RecordingEffectsControllerTest, LeftAndRightClicksOverTheRegionRippleWhereThePointerIs)
{
    setDefaults({Effect::ripple});
    prepare();
    EXPECT_FALSE(controller->isFollowingPointer()) << "ripples need no pointer tick";

    desktop.pointer = QPoint(700, 500);
    ASSERT_TRUE(desktop.press(Press::left));
    desktop.press(Press::right);
    desktop.press(Press::scroll);
    desktop.press(Press::other);
    EXPECT_EQ(layer().ripples, (std::vector<QPointF>{QPointF(300, 200), QPointF(300, 200)}));

    desktop.pointer = QPoint(100, 100);
    desktop.press(Press::left);
    EXPECT_EQ(layer().ripples.size(), 2u) << "no ripple outside the region";

    controller->toggle(Effect::ripple);
    EXPECT_FALSE(desktop.watching());
}

// ---- Toggling, pausing, following the region

TEST_F(RecordingEffectsControllerTest, ToggleStoresTheDefaultAtOnceAndIgnoresEffectsNotOffered)
{
    prepare();
    controller->toggle(Effect::keyDisplay);
    EXPECT_TRUE(controller->options().keyDisplay);
    EXPECT_TRUE(storedDefault(Effect::keyDisplay));
    EXPECT_TRUE(keys.watching());
    EXPECT_EQ(optionChanges, 2);

    controller->toggle(Effect::keyDisplay);
    EXPECT_FALSE(storedDefault(Effect::keyDisplay));
    EXPECT_FALSE(keys.watching());

    // The store channel: the keystroke display is neither switched nor stored nor reported.
    controller = make(BuildTarget::tulvoAppStore);
    controller->onOptionsChange = [this] { ++optionChanges; };
    controller->prepare(region, RecordingCameraStage::recording);
    const int changes = optionChanges;
    controller->toggle(Effect::keyDisplay);
    EXPECT_FALSE(controller->options().keyDisplay);
    EXPECT_FALSE(storedDefault(Effect::keyDisplay));
    EXPECT_EQ(keys.watches, 1);
    EXPECT_EQ(optionChanges, changes);
}

TEST_F(RecordingEffectsControllerTest, PausingStopsTheKeyWatchAndHidesThePillWhileGlowAndRipplesGoOn)
{
    setDefaults({Effect::spotlight, Effect::ripple, Effect::keyDisplay});
    prepare();
    ASSERT_TRUE(keys.type(QStringLiteral("Ctrl+C"), false));
    ASSERT_TRUE(layer().pillShown);

    controller->setPaused(true);
    EXPECT_FALSE(keys.watching());
    EXPECT_FALSE(layer().pillShown);
    EXPECT_TRUE(controller->options().keyDisplay) << "the switch stays on";
    desktop.pointer = QPoint(410, 310);
    tick();
    EXPECT_TRUE(layer().highlightVisible);
    desktop.press(Press::left);
    EXPECT_EQ(layer().ripples.size(), 1u);

    // Switching the display on again while paused starts no watch.
    controller->toggle(Effect::keyDisplay);
    controller->toggle(Effect::keyDisplay);
    EXPECT_FALSE(keys.watching());

    controller->setPaused(false);
    EXPECT_TRUE(keys.watching());
    keys.type(QStringLiteral("B"), true);
    EXPECT_TRUE(layer().pillShown);
}

TEST_F(RecordingEffectsControllerTest, AKeyWatchThatCannotStartIsTriedAgainAtTheNextChange)
{
    keys.canWatch = false;
    setDefaults({Effect::keyDisplay});
    prepare();
    EXPECT_TRUE(controller->options().keyDisplay);
    EXPECT_FALSE(controller->isWatchingKeys());

    keys.canWatch = true;
    controller->setPaused(true);
    controller->setPaused(false);
    EXPECT_TRUE(controller->isWatchingKeys());
}

TEST_F(RecordingEffectsControllerTest, FollowMovesTheOverlayAndTheBackdropShowsOnIt)
{
    controller = make();
    controller->follow(QRect(1, 2, 3, 4));
    controller->cycleBackdrop();
    EXPECT_EQ(controller->backdrop(), LiveAnnotationBackdrop::whiteboard);
    EXPECT_EQ(overlays.made, 0);

    controller->prepare(region, RecordingCameraStage::recording);
    EXPECT_EQ(overlays.state.backdrop, LiveAnnotationBackdrop::whiteboard);
    controller->follow(QRect(10, 20, 300, 200));
    EXPECT_EQ(overlays.state.frame, QRect(10, 20, 300, 200));
    controller->cycleBackdrop();
    EXPECT_EQ(overlays.state.backdrop, LiveAnnotationBackdrop::blackboard);
    controller->setBackdrop(LiveAnnotationBackdrop::dim);
    EXPECT_EQ(overlays.state.backdrop, LiveAnnotationBackdrop::dim);

    // Clicks are measured against the overlay where it is now.
    controller->toggle(Effect::ripple);
    desktop.pointer = QPoint(20, 30);
    desktop.press(Press::left);
    EXPECT_EQ(layer().ripples, (std::vector<QPointF>{QPointF(10, 10)}));
}

// ---- The menu

TEST_F(RecordingEffectsControllerTest, TheMenuOpensBelowAnAnchorWhenItFitsElseAboveElseAtThePointer)
{
    desktop.displays = {{1, QRect(0, 0, 1440, 900), QRect(0, 30, 1440, 870), 1}};
    setDefaults({Effect::ripple});
    prepare();
    const int menuHeight = 4 * MenusRecord::kRowHeight;

    controller->presentMenu(QRect(100, 40, 30, 20));
    ASSERT_EQ(menus.plain.size(), 1u);
    EXPECT_EQ(menus.plain[0].topLeft, QPoint(100, 64));
    ASSERT_EQ(menus.plain[0].items.size(), 4u);
    EXPECT_TRUE(menus.plain[0].items[1].isOn);
    EXPECT_EQ(menus.plain[0].items[1].title, QStringLiteral("record.effects.ripple"));
    EXPECT_FALSE(menus.plain[0].items[0].isOn);

    controller->presentMenu(QRect(100, 860, 30, 20));
    EXPECT_EQ(menus.plain[1].topLeft, QPoint(100, 860 - 4 - menuHeight));

    desktop.pointer = QPoint(321, 123);
    controller->presentMenu(std::nullopt);
    EXPECT_EQ(menus.plain[2].topLeft, QPoint(321, 123));

    // A chosen row toggles its effect and stores it; a tag of no offered effect does nothing.
    menus.plain[0].chosen(3);
    EXPECT_TRUE(controller->options().dimSpotlight);
    EXPECT_TRUE(storedDefault(Effect::dimSpotlight));
    const Options before = controller->options();
    menus.plain[0].chosen(9);
    EXPECT_EQ(controller->options(), before);

    // A choice that comes after the controller is gone does nothing.
    auto late = menus.plain[1].chosen;
    controller.reset();
    late(0);
    EXPECT_FALSE(storedDefault(Effect::spotlight));
}

// ---- The armed preview

TEST_F(RecordingEffectsControllerTest, ArmedPreviewExistsOnlyWhileAPreviewedEffectIsOn)
{
    preview = std::make_unique<RecordingEffectsArmedPreview>([this] { return make(); }, *rig.service,
                                                             BuildTarget());

    setDefaults({Effect::keyDisplay});
    preview->show(region);
    EXPECT_EQ(preview->controller(), nullptr) << "the keystroke display alone makes no preview";
    EXPECT_EQ(overlays.made, 0);

    setDefaults({Effect::ripple});
    preview->refresh(region);
    ASSERT_NE(preview->controller(), nullptr);
    EXPECT_EQ(overlays.state.stage, RecordingCameraStage::arming);
    EXPECT_FALSE(preview->controller()->options().keyDisplay);

    preview->show(QRect(0, 0, 200, 100));
    EXPECT_EQ(overlays.made, 1) << "a second show moves the one preview";
    EXPECT_EQ(overlays.state.frame, QRect(0, 0, 200, 100));
    preview->update(QRect(5, 5, 200, 100));
    EXPECT_EQ(overlays.state.frame, QRect(5, 5, 200, 100));

    preview->suspend();
    EXPECT_FALSE(overlays.state.shown);
    EXPECT_TRUE(desktop.watching()) << "the sources stay while suspended";
    preview->resume(QRect(7, 7, 210, 110));
    EXPECT_TRUE(overlays.state.shown);
    EXPECT_EQ(overlays.state.frame, QRect(7, 7, 210, 110));

    // A refresh rereads the switches and the colour, keeps the frame and reports nothing.
    int changes = 0;
    preview->controller()->onOptionsChange = [&changes] { ++changes; };
    setDefaults({Effect::spotlight});
    RecordingEffectsController::setCurrentColor(*rig.service, RecordingEffectColor::red);
    preview->refresh(QRect(0, 0, 1, 1));
    EXPECT_TRUE(preview->controller()->options().spotlight);
    EXPECT_TRUE(preview->controller()->isFollowingPointer());
    EXPECT_EQ(overlays.state.frame, QRect(7, 7, 210, 110));
    EXPECT_EQ(layer().highlight, color(RecordingEffectColor::red).qColor());
    EXPECT_EQ(changes, 0);

    // Switching the last previewed effect off ends the preview.
    setDefaults({Effect::spotlight, Effect::ripple}, false);
    preview->refresh(region);
    EXPECT_EQ(preview->controller(), nullptr);
    EXPECT_FALSE(overlays.state.alive);
    EXPECT_FALSE(desktop.watching());

    preview->update(region);
    preview->resume(region);
    preview->suspend();
    preview->end();
    EXPECT_EQ(overlays.made, 1);
}

TEST_F(RecordingEffectsControllerTest, EndingTheArmedPreviewClosesItsWindow)
{
    preview = std::make_unique<RecordingEffectsArmedPreview>([this] { return make(); }, *rig.service,
                                                             BuildTarget());
    setDefaults({Effect::dimSpotlight});
    preview->show(region);
    ASSERT_TRUE(overlays.state.alive);
    preview->end();
    EXPECT_EQ(preview->controller(), nullptr);
    EXPECT_FALSE(overlays.state.alive);
    clock->advance(1);
    EXPECT_EQ(clock->pendingWorkCount(), 0);
}

} // namespace recording_effects_controller_test
} // namespace tulvo
