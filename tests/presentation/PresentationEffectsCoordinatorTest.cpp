#include "presentation/PresentationEffectsCoordinator.h"

#include "fakes/EffectLayerRecords.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "presentation/PresentationPreferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {
namespace presentation_effects_coordinator_test {

using effects_testing::DesktopStub;
using effects_testing::EffectsRecord;
using effects_testing::KeysStub;
using effects_testing::SpotlightRecord;

class SurfaceRecord final : public PresentationSurface {
public:
    SurfaceRecord(PresentationDisplayID id, QRect frame) : m_id(id), m_frame(frame) {}

    PresentationDisplayID displayID() const override { return m_id; }
    QRect frame() const override { return m_frame; }
    void setFrame(const QRect& frame) override { m_frame = frame; }
    LiveAnnotationCanvas& canvas() override
    {
        ADD_FAILURE() << "the effects never touch the canvas";
        if (!m_canvas)
            m_canvas = std::make_unique<LiveAnnotationCanvas>(annotation::Size{1, 1}, LiveCanvasServices{});
        return *m_canvas;
    }
    void setIgnoresMouseEvents(bool) override {}
    void setAllowsKey(bool) override {}
    bool isKeyWindow() const override { return false; }
    void resignKeyWithoutHiding() override {}
    void setDrawingCursor(bool) override {}
    std::optional<std::uint32_t> windowID() const override { return std::nullopt; }
    PresentationEffectsLayer& effects() override { return effectsLayer; }
    PresentationSpotlightLayer& spotlight() override { return spotlightLayer; }
    void applyBackdrop(LiveAnnotationBackdrop) override {}
    void close() override {}

    EffectsRecord effectsLayer;
    SpotlightRecord spotlightLayer;

private:
    PresentationDisplayID m_id;
    QRect m_frame;
    std::unique_ptr<LiveAnnotationCanvas> m_canvas;
};

using E = PresentationEffect;
using Press = PresentationDesktop::Press;

class PresentationEffectsCoordinatorTest : public ::testing::Test {
protected:
    PresentationEffectsCoordinatorTest()
    {
        surfaces.push_back(std::make_unique<SurfaceRecord>(1, QRect(0, 0, 1000, 800)));
        surfaces.push_back(std::make_unique<SurfaceRecord>(2, QRect(1000, 0, 800, 600)));
        coordinator = std::make_unique<PresentationEffectsCoordinator>(
            [this] {
                std::vector<PresentationSurface*> list;
                for (const auto& surface : surfaces)
                    list.push_back(surface.get());
                return list;
            },
            PresentationEffectsCoordinator::Deps{*rig.service, desktop, keys, queue, BuildTarget()});
    }
    ~PresentationEffectsCoordinatorTest() override
    {
        coordinator.reset();
        clock->close();
    }

    void switchOn(std::initializer_list<E> effects, bool on = true)
    {
        for (E effect : effects)
            PresentationPreferences::setEffect(*rig.service, effect, on);
    }
    SurfaceRecord& surface(int index) { return *surfaces[std::size_t(index)]; }
    // One pointer tick.
    void tick() { clock->advance(PresentationEffectsCoordinator::kFollowIntervalSeconds); }

    settings_testing::SettingsRig rig;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    DesktopStub desktop;
    KeysStub keys;
    std::vector<std::unique_ptr<SurfaceRecord>> surfaces;
    std::unique_ptr<PresentationEffectsCoordinator> coordinator;
};

TEST_F(PresentationEffectsCoordinatorTest, RefreshReadsSwitchesColourAndRadiusFromTheSettings)
{
    switchOn({E::spotlight, E::ripple});
    PresentationPreferences::setEffectColor(*rig.service, RecordingEffectColor::blue);
    PresentationPreferences::setSpotlightRadius(*rig.service, 250);
    coordinator->refresh();

    const std::map<E, bool> expected{
        {E::cursor, false}, {E::spotlight, true}, {E::ripple, true}, {E::keyDisplay, false}};
    EXPECT_EQ(coordinator->options(), expected);
    for (int index : {0, 1}) {
        EXPECT_EQ(surface(index).effectsLayer.highlight, color(RecordingEffectColor::blue).qColor());
        EXPECT_DOUBLE_EQ(surface(index).spotlightLayer.radius(), 250);
        EXPECT_TRUE(surface(index).spotlightLayer.isOn());
    }
    EXPECT_TRUE(coordinator->isFollowingPointer());
    EXPECT_TRUE(coordinator->isWatchingClicks());
    EXPECT_FALSE(coordinator->isWatchingKeys());
}

TEST_F(PresentationEffectsCoordinatorTest, EachSourceRunsOnceAndOnlyWhileItsEffectIsOn)
{
    coordinator->refresh();
    EXPECT_FALSE(coordinator->isFollowingPointer());
    EXPECT_EQ(clock->pendingWorkCount(), 0) << "no tick with highlight and spotlight off";

    switchOn({E::cursor, E::ripple, E::keyDisplay});
    coordinator->refresh();
    coordinator->refresh();
    EXPECT_EQ(clock->pendingWorkCount(), 1) << "one tick, however often refreshed";
    EXPECT_EQ(desktop.pressWatches, 1);
    EXPECT_EQ(keys.watches, 1);

    // The highlight goes off while the spotlight comes on: the tick stays, every highlight hides.
    switchOn({E::cursor}, false);
    switchOn({E::spotlight});
    desktop.pointer = QPoint(10, 10);
    coordinator->refresh();
    EXPECT_EQ(clock->pendingWorkCount(), 1);
    tick();
    EXPECT_FALSE(surface(0).effectsLayer.highlightVisible);
    EXPECT_TRUE(surface(0).spotlightLayer.washVisible);

    keys.type(QStringLiteral("A"), true);
    ASSERT_TRUE(surface(0).effectsLayer.pillShown);
    switchOn({E::spotlight, E::ripple, E::keyDisplay}, false);
    coordinator->refresh();
    EXPECT_FALSE(coordinator->isFollowingPointer());
    EXPECT_FALSE(desktop.watching());
    EXPECT_FALSE(keys.watching());
    EXPECT_FALSE(surface(0).effectsLayer.pillShown) << "the pill goes with the key watch";
    EXPECT_FALSE(surface(0).spotlightLayer.washVisible);
    clock->advance(1);
    EXPECT_EQ(clock->pendingWorkCount(), 0);
}

TEST_F(PresentationEffectsCoordinatorTest, ATickShowsTheEffectsOnlyOnTheSurfaceUnderThePointer)
{
    switchOn({E::cursor, E::spotlight});
    coordinator->refresh();

    desktop.pointer = QPoint(1200, 100);
    tick();
    EXPECT_FALSE(surface(0).effectsLayer.highlightVisible);
    EXPECT_FALSE(surface(0).spotlightLayer.washVisible);
    EXPECT_TRUE(surface(1).effectsLayer.highlightVisible);
    EXPECT_EQ(surface(1).effectsLayer.highlightAt, QPointF(200, 100)) << "in the surface's own coordinates";
    EXPECT_TRUE(surface(1).spotlightLayer.washVisible);

    desktop.pointer = QPoint(1000, 0); // the second surface's first point; not the first one's
    tick();
    EXPECT_FALSE(surface(0).effectsLayer.highlightVisible);
    EXPECT_TRUE(surface(1).effectsLayer.highlightVisible);

    desktop.pointer = QPoint(5000, 5000);
    tick();
    for (int index : {0, 1}) {
        EXPECT_FALSE(surface(index).effectsLayer.highlightVisible);
        EXPECT_FALSE(surface(index).spotlightLayer.washVisible);
    }

    // A colour change waits for the next refresh: the tick does not read the settings.
    PresentationPreferences::setEffectColor(*rig.service, RecordingEffectColor::green);
    tick();
    EXPECT_EQ(surface(0).effectsLayer.highlight, color(RecordingEffectColor::yellow).qColor());
    coordinator->refresh();
    EXPECT_EQ(surface(0).effectsLayer.highlight, color(RecordingEffectColor::green).qColor());
}

TEST_F(PresentationEffectsCoordinatorTest, ClicksRippleWhereThePointerIsOnTheSurfaceUnderIt)
{
    switchOn({E::ripple});
    coordinator->refresh();

    desktop.pointer = QPoint(1100, 50);
    ASSERT_TRUE(desktop.press(Press::left));
    desktop.press(Press::right);
    desktop.press(Press::scroll);
    desktop.press(Press::other);
    EXPECT_EQ(surface(1).effectsLayer.ripples, (std::vector<QPointF>{QPointF(100, 50), QPointF(100, 50)}));
    EXPECT_TRUE(surface(0).effectsLayer.ripples.empty());

    desktop.pointer = QPoint(-20, 40);
    desktop.press(Press::left);
    EXPECT_EQ(surface(0).effectsLayer.ripples.size() + surface(1).effectsLayer.ripples.size(), 2u)
        << "no ripple off every surface";
}

TEST_F(PresentationEffectsCoordinatorTest, KeyPillShowsOnOneDisplayTheOneUnderThePointerElseTheFirst)
{
    switchOn({E::keyDisplay});
    coordinator->refresh();

    desktop.pointer = QPoint(1100, 50);
    ASSERT_TRUE(keys.type(QStringLiteral("Ctrl+C"), false));
    EXPECT_TRUE(surface(1).effectsLayer.pillShown);
    EXPECT_EQ(surface(1).effectsLayer.pill, QStringLiteral("Ctrl+C"));
    EXPECT_FALSE(surface(0).effectsLayer.pillShown);

    desktop.pointer = QPoint(-5, -5);
    keys.type(QStringLiteral("A"), true);
    EXPECT_TRUE(surface(0).effectsLayer.pillShown);
    EXPECT_TRUE(surface(0).effectsLayer.pillIsPlain);
    EXPECT_FALSE(surface(1).effectsLayer.pillShown);

    surfaces.clear();
    EXPECT_TRUE(keys.type(QStringLiteral("B"), true)) << "with no surface nothing is shown, nothing fails";
}

TEST_F(PresentationEffectsCoordinatorTest, WatchesThatCannotStartAreTriedAgainAtTheNextRefresh)
{
    desktop.canWatch = false;
    keys.canWatch = false;
    switchOn({E::ripple, E::keyDisplay});
    coordinator->refresh();
    EXPECT_FALSE(coordinator->isWatchingClicks());
    EXPECT_FALSE(coordinator->isWatchingKeys());

    desktop.canWatch = true;
    keys.canWatch = true;
    coordinator->refresh();
    EXPECT_TRUE(coordinator->isWatchingClicks());
    EXPECT_TRUE(coordinator->isWatchingKeys());
}

TEST_F(PresentationEffectsCoordinatorTest, AdoptGivesANewSurfaceColourRadiusAndDimmingOnly)
{
    switchOn({E::spotlight, E::cursor});
    PresentationPreferences::setEffectColor(*rig.service, RecordingEffectColor::red);
    coordinator->refresh();
    const int pendingBefore = clock->pendingWorkCount();

    SurfaceRecord late(3, QRect(0, 800, 500, 500));
    late.effectsLayer.pillShown = true; // left alone: the next key combination sets it
    coordinator->adopt(late);
    EXPECT_EQ(late.effectsLayer.highlight, color(RecordingEffectColor::red).qColor());
    EXPECT_DOUBLE_EQ(late.spotlightLayer.radius(), PresentationPreferences::kDefaultSpotlightRadius);
    EXPECT_TRUE(late.spotlightLayer.isOn());
    EXPECT_TRUE(late.effectsLayer.pillShown);
    EXPECT_EQ(late.effectsLayer.highlightUpdates, 0);
    EXPECT_EQ(clock->pendingWorkCount(), pendingBefore) << "adopting starts no source";
}

TEST_F(PresentationEffectsCoordinatorTest, StopSwitchesEverythingOffAndMayBeRepeated)
{
    switchOn({E::cursor, E::spotlight, E::ripple, E::keyDisplay});
    coordinator->refresh();
    desktop.pointer = QPoint(100, 100);
    tick();
    keys.type(QStringLiteral("X"), true);

    coordinator->stop();
    EXPECT_TRUE(coordinator->options().empty());
    EXPECT_FALSE(coordinator->isFollowingPointer());
    EXPECT_FALSE(desktop.watching());
    EXPECT_FALSE(keys.watching());
    for (int index : {0, 1}) {
        EXPECT_FALSE(surface(index).effectsLayer.highlightVisible);
        EXPECT_FALSE(surface(index).effectsLayer.pillShown);
        EXPECT_FALSE(surface(index).spotlightLayer.isOn());
        EXPECT_FALSE(surface(index).spotlightLayer.washVisible);
    }
    const int updates = surface(0).effectsLayer.highlightUpdates;
    clock->advance(1);
    EXPECT_EQ(surface(0).effectsLayer.highlightUpdates, updates) << "no tick after stop";
    coordinator->stop();
    EXPECT_TRUE(coordinator->options().empty());
}

TEST(PresentationEffectsMenu, ListsTheOfferedEffectsWithTitleStateTagAndKey)
{
    const KeyLocalizer texts;
    const auto entries = PresentationEffectsCoordinator::menuEntries(
        texts, [](PresentationEffect effect) { return effect == E::ripple; }, BuildTarget());
    using Entry = PresentationEffectsCoordinator::MenuEntry;
    const std::vector<Entry> expected{
        {QStringLiteral("present.effects.cursor"), false, 0, QStringLiteral("1")},
        {QStringLiteral("present.effects.spotlight"), false, 1, QStringLiteral("2")},
        {QStringLiteral("present.effects.ripple"), true, 2, QStringLiteral("3")},
        {QStringLiteral("present.effects.keys"), false, 3, QStringLiteral("4")}};
    EXPECT_EQ(entries, expected);

    BuildTarget store;
    store.channel = BuildChannel::appStore;
    EXPECT_EQ(PresentationEffectsCoordinator::menuEntries(
                  texts, [](PresentationEffect) { return true; }, store)
                  .size(),
              3u);
}

} // namespace presentation_effects_coordinator_test
} // namespace tulvo
