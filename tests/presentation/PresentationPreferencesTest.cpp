#include "presentation/PresentationPreferences.h"

#include "fakes/SettingsRig.h"
#include "presentation/PresentationSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <variant>

namespace tulvo::presentation_preferences_testing {

using settings_testing::SettingsRig;
namespace Prefs = PresentationPreferences;
using Value = UserDefaults::Value;

class PresentationPreferencesTest : public ::testing::Test {
protected:
    // Writes a raw value the way another version (or a hand-edited file) left it, then loads the
    // record again as a relaunch does.
    void store(const char* key, const Value& value)
    {
        rig.defaults->setObject(QString::fromLatin1(key), value);
        rig.reopen();
    }
    const PresentationSettings& current() const { return rig.service->current<PresentationSettings>(); }
    std::optional<Value> stored(const char* key) const
    {
        return rig.reread().persistentObjectForKey(QString::fromLatin1(key));
    }

    SettingsRig rig;
};

TEST_F(PresentationPreferencesTest, AnEmptyStoreReadsTheDefaults)
{
    const PresentationSettings& settings = current();
    EXPECT_EQ(Prefs::scope(settings), PresentationScope::currentScreen);
    EXPECT_FALSE(Prefs::magnifierEnabled(settings));
    EXPECT_EQ(Prefs::magnifierZoom(settings), 2.5);
    EXPECT_EQ(Prefs::spotlightRadius(settings), 150.0);
    EXPECT_TRUE(Prefs::startsAnnotating(settings));
    EXPECT_EQ(Prefs::backdrop(settings), LiveAnnotationBackdrop::none);
    EXPECT_EQ(Prefs::lastTool(settings), annotation::AnnotationTool::freehand);
    EXPECT_EQ(Prefs::lastColor(settings), annotation::colors::red);
    EXPECT_EQ(Prefs::effectColor(settings), RecordingEffectColor::yellow);
    for (const PresentationEffect effect : allCases<PresentationEffect>())
        EXPECT_FALSE(Prefs::effect(settings, effect)) << rawName(effect).toStdString();
    EXPECT_EQ(Prefs::inkLifetime(settings), 0);
    EXPECT_EQ(Prefs::toolbarRelativeOrigin(settings), std::nullopt);
    EXPECT_EQ(Prefs::toolbarDock(settings), std::nullopt);
    // Reading wrote nothing.
    EXPECT_TRUE(rig.reread().persistentKeys().filter(QStringLiteral("presentation.")).isEmpty());
}

TEST_F(PresentationPreferencesTest, StoredValuesReadClampedOrAsTheDefault)
{
    struct Case {
        const char* key;
        Value value;
        std::function<bool(const PresentationSettings&)> holds;
    };
    const Case cases[] = {
        {"presentation.magnifierZoom", 10.0, [](const auto& s) { return Prefs::magnifierZoom(s) == 6.0; }},
        {"presentation.magnifierZoom", std::int64_t{1},
         [](const auto& s) { return Prefs::magnifierZoom(s) == 1.5; }},
        {"presentation.magnifierZoom", QStringLiteral("abc"),
         [](const auto& s) { return Prefs::magnifierZoom(s) == 1.5; }},
        {"presentation.spotlightRadius", 500.0,
         [](const auto& s) { return Prefs::spotlightRadius(s) == 400.0; }},
        {"presentation.spotlightRadius", 200.0,
         [](const auto& s) { return Prefs::spotlightRadius(s) == 200.0; }},
        {"presentation.scope", QStringLiteral("allScreens"),
         [](const auto& s) { return Prefs::scope(s) == PresentationScope::allScreens; }},
        {"presentation.scope", QStringLiteral("everywhere"),
         [](const auto& s) { return Prefs::scope(s) == PresentationScope::currentScreen; }},
        {"presentation.startsAnnotating", false, [](const auto& s) { return !Prefs::startsAnnotating(s); }},
        {"presentation.backdrop", QStringLiteral("blackboard"),
         [](const auto& s) { return Prefs::backdrop(s) == LiveAnnotationBackdrop::blackboard; }},
        {"presentation.backdrop", QStringLiteral("chalk"),
         [](const auto& s) { return Prefs::backdrop(s) == LiveAnnotationBackdrop::none; }},
        {"presentation.lastTool", QStringLiteral("eraser"),
         [](const auto& s) { return Prefs::lastTool(s) == annotation::AnnotationTool::freehand; }},
        {"presentation.lastTool", QStringLiteral("laser"),
         [](const auto& s) { return Prefs::lastTool(s) == annotation::AnnotationTool::laser; }},
        {"presentation.lastTool", QStringLiteral("Laser"),
         [](const auto& s) { return Prefs::lastTool(s) == annotation::AnnotationTool::freehand; }},
        // Stored names are the live ones, not the editor's.
        {"presentation.lastTool", QStringLiteral("step"),
         [](const auto& s) { return Prefs::lastTool(s) == annotation::AnnotationTool::stepBadge; }},
        {"presentation.lastTool", QStringLiteral("stepBadge"),
         [](const auto& s) { return Prefs::lastTool(s) == annotation::AnnotationTool::freehand; }},
        {"presentation.lastTool", QStringLiteral("mosaic"),
         [](const auto& s) { return Prefs::lastTool(s) == annotation::AnnotationTool::freehand; }},
        {"presentation.lastColor", std::int64_t{5},
         [](const auto& s) { return Prefs::lastColor(s) == annotation::colors::black; }},
        {"presentation.lastColor", std::int64_t{6},
         [](const auto& s) { return Prefs::lastColor(s) == annotation::colors::red; }},
        {"presentation.lastColor", std::int64_t{-1},
         [](const auto& s) { return Prefs::lastColor(s) == annotation::colors::red; }},
        {"presentation.lastColor", QStringLiteral("3"),
         [](const auto& s) { return Prefs::lastColor(s) == annotation::colors::red; }},
        {"presentation.effects.color", QStringLiteral("green"),
         [](const auto& s) { return Prefs::effectColor(s) == RecordingEffectColor::green; }},
        {"presentation.effects.color", QStringLiteral("purple"),
         [](const auto& s) { return Prefs::effectColor(s) == RecordingEffectColor::yellow; }},
        {"presentation.inkLifetime", std::int64_t{7},
         [](const auto& s) { return Prefs::inkLifetime(s) == 0; }},
        {"presentation.inkLifetime", std::int64_t{30},
         [](const auto& s) { return Prefs::inkLifetime(s) == 30; }},
        {"presentation.toolbar.relX", 0.5, [](const auto& s) { return !Prefs::toolbarRelativeOrigin(s); }},
        {"presentation.toolbar.dock", QStringLiteral("middle"),
         [](const auto& s) { return !Prefs::toolbarDock(s); }},
        {"presentation.toolbar.dock", QStringLiteral("left"),
         [](const auto& s) {
             return Prefs::toolbarDock(s) == PresentationDockPlacement{PresentationToolbarDock::left, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        rig.defaults->removeObject(QStringLiteral("presentation.toolbar.relY"));
        store(c.key, c.value);
        EXPECT_TRUE(c.holds(current()));
        // Reading rewrote nothing.
        EXPECT_EQ(stored(c.key), c.value);
        rig.defaults->removeObject(QString::fromLatin1(c.key));
    }
}

TEST_F(PresentationPreferencesTest, TheToolbarOriginNeedsBothKeysAndIsLimitedToTheUnitSquare)
{
    rig.defaults->setDouble(QStringLiteral("presentation.toolbar.relX"), -0.5);
    store("presentation.toolbar.relY", 1.7);
    EXPECT_EQ(Prefs::toolbarRelativeOrigin(current()), QPointF(0, 1));
}

TEST_F(PresentationPreferencesTest, SettersClampAndStoreTheirOwnKeysOnly)
{
    SettingsService& service = *rig.service;
    Prefs::setMagnifierZoom(service, 0.5);
    EXPECT_EQ(stored("presentation.magnifierZoom"), Value(1.5));
    Prefs::setSpotlightRadius(service, 10);
    EXPECT_EQ(stored("presentation.spotlightRadius"), Value(60.0));
    Prefs::setInkLifetime(service, 7);
    Prefs::setInkLifetime(service, 10);
    EXPECT_EQ(stored("presentation.inkLifetime"), Value(std::int64_t{10}));
    Prefs::setInkLifetime(service, 7);
    EXPECT_EQ(stored("presentation.inkLifetime"), Value(std::int64_t{0}));
    Prefs::setLastTool(service, annotation::AnnotationTool::highlighter);
    EXPECT_EQ(stored("presentation.lastTool"), Value(QStringLiteral("highlighter")));
    Prefs::setLastTool(service, annotation::AnnotationTool::freehand);
    EXPECT_EQ(stored("presentation.lastTool"), Value(QStringLiteral("pen")));
    Prefs::setScope(service, PresentationScope::allScreens);
    EXPECT_EQ(stored("presentation.scope"), Value(QStringLiteral("allScreens")));

    // A colour outside the palette leaves the stored index as it was.
    Prefs::setLastColor(service, annotation::colors::blue);
    EXPECT_EQ(stored("presentation.lastColor"), Value(std::int64_t{3}));
    Prefs::setLastColor(service, annotation::RGBAColor{0.1, 0.2, 0.3, 1});
    EXPECT_EQ(stored("presentation.lastColor"), Value(std::int64_t{3}));
    EXPECT_EQ(Prefs::lastColor(current()), annotation::colors::blue);
}

TEST_F(PresentationPreferencesTest, DockAndFloatingPositionAreIndependent)
{
    SettingsService& service = *rig.service;
    Prefs::setToolbarRelativeOrigin(service, QPointF(1.4, 0.25));
    EXPECT_EQ(stored("presentation.toolbar.relX"), Value(1.0));
    EXPECT_EQ(stored("presentation.toolbar.relY"), Value(0.25));

    Prefs::setToolbarDock(service, PresentationDockPlacement{PresentationToolbarDock::right, -2});
    EXPECT_EQ(stored("presentation.toolbar.dock"), Value(QStringLiteral("right")));
    EXPECT_EQ(stored("presentation.toolbar.dockAlong"), Value(0.0));

    Prefs::setToolbarDock(service, std::nullopt);
    EXPECT_EQ(stored("presentation.toolbar.dock"), std::nullopt);
    EXPECT_EQ(stored("presentation.toolbar.dockAlong"), std::nullopt);
    EXPECT_EQ(Prefs::toolbarRelativeOrigin(current()), QPointF(1, 0.25));
}

TEST_F(PresentationPreferencesTest, EffectsFollowTheChannelsOffer)
{
    const BuildTarget store{BuildProduct::tulvo, BuildChannel::appStore};
    const BuildTarget direct{BuildProduct::tulvo, BuildChannel::direct};
    EXPECT_EQ(
        PresentationEffects::offered(store),
        (std::vector{PresentationEffect::cursor, PresentationEffect::spotlight, PresentationEffect::ripple}));
    EXPECT_EQ(PresentationEffects::offered(direct).size(), 4u);
    EXPECT_EQ(PresentationEffects::effect(u"4", store), std::nullopt);
    EXPECT_EQ(PresentationEffects::effect(u"4", direct), PresentationEffect::keyDisplay);
    EXPECT_EQ(PresentationEffects::effect(u"2", store), PresentationEffect::spotlight);
    EXPECT_EQ(PresentationEffects::prefKey(PresentationEffect::keyDisplay),
              u"presentation.effects.keyDisplay");

    // A switch is stored whether or not it is offered, and reads as off where it is not.
    Prefs::setEffect(*rig.service, PresentationEffect::keyDisplay, true);
    EXPECT_EQ(stored("presentation.effects.keyDisplay"), Value(true));
    EXPECT_TRUE(Prefs::effect(current(), PresentationEffect::keyDisplay, direct));
    EXPECT_FALSE(Prefs::effect(current(), PresentationEffect::keyDisplay, store));
}

} // namespace tulvo::presentation_preferences_testing
