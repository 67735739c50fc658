#include "core/CommandRegistry.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace command_registry_test {

Command command(const QString& id, std::function<void()> run, CommandScope scope = CommandScope::panel,
                const QString& shortcut = {})
{
    Command made;
    made.id = id;
    made.scope = scope;
    made.run = std::move(run);
    made.defaultShortcut = shortcut;
    return made;
}

QStringList ids(const std::vector<const Command*>& commands)
{
    QStringList list;
    for (const Command* entry : commands)
        list << entry->id;
    return list;
}

} // namespace command_registry_test

using namespace command_registry_test;

TEST(CommandRegistryTest, ACommandExistsWhileItsRegistrationLastsAndRunsOnlyWhenEnabled)
{
    CommandRegistry registry;
    int runs = 0;
    bool allowed = false;
    Command copy = command(u"panel.copyClip"_qs, [&] { ++runs; });
    copy.enabled = [&] { return allowed; };
    {
        Subscription registration = registry.add(std::move(copy));
        ASSERT_TRUE(registration.isActive());
        ASSERT_TRUE(registry.contains(u"panel.copyClip"));

        EXPECT_FALSE(registry.trigger(u"panel.copyClip"));
        EXPECT_EQ(runs, 0);
        allowed = true;
        EXPECT_TRUE(registry.trigger(u"panel.copyClip"));
        EXPECT_EQ(runs, 1);
    }
    EXPECT_FALSE(registry.contains(u"panel.copyClip"));
    EXPECT_FALSE(registry.trigger(u"panel.copyClip"));
    EXPECT_EQ(runs, 1);
}

TEST(CommandRegistryTest, ACommandWithoutAnAnswerOrWithATakenIdIsRefused)
{
    CommandRegistry registry;
    int firstRuns = 0;
    int secondRuns = 0;
    Subscription first = registry.add(command(
        u"tray.quit"_qs, [&] { ++firstRuns; }, CommandScope::tray));

    struct Case {
        const char* name;
        Command command;
    };
    std::vector<Case> cases;
    cases.push_back({"no id", command({}, [&] { ++secondRuns; })});
    cases.push_back({"no answer", command(u"tray.settings"_qs, {})});
    cases.push_back({"taken id", command(u"tray.quit"_qs, [&] { ++secondRuns; })});
    for (Case& refused : cases) {
        SCOPED_TRACE(refused.name);
        Subscription registration = registry.add(std::move(refused.command));
        EXPECT_FALSE(registration.isActive());
        EXPECT_EQ(ids(registry.all()), QStringList{u"tray.quit"_qs});
    }
    EXPECT_TRUE(registry.trigger(u"tray.quit"));
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 0);
}

TEST(CommandRegistryTest, ScopesKeepTheirOrderAndTheirOwnKeys)
{
    CommandRegistry registry;
    QStringList ran;
    auto record = [&ran](const QString& id) { return [&ran, id] { ran << id; }; };
    Subscription panel = registry.add({
        command(u"panel.copyClip"_qs, record(u"panel.copyClip"_qs), CommandScope::panel, u"Ctrl+C"_qs),
        command(u"panel.view"_qs, record(u"panel.view"_qs), CommandScope::panel, u"Ctrl+I"_qs),
    });
    Subscription editor = registry.add(
        command(u"editor.copy"_qs, record(u"editor.copy"_qs), CommandScope::editor, u"Ctrl+C"_qs));

    EXPECT_EQ(ids(registry.inScope(CommandScope::panel)),
              (QStringList{u"panel.copyClip"_qs, u"panel.view"_qs}));
    EXPECT_EQ(ids(registry.inScope(CommandScope::editor)), QStringList{u"editor.copy"_qs});
    ASSERT_NE(registry.forShortcut(CommandScope::editor, u"Ctrl+C"), nullptr);
    EXPECT_EQ(registry.forShortcut(CommandScope::editor, u"Ctrl+C")->id, u"editor.copy"_qs);
    EXPECT_EQ(registry.forShortcut(CommandScope::panel, u"Ctrl+C")->id, u"panel.copyClip"_qs);
    EXPECT_EQ(registry.forShortcut(CommandScope::overlay, u"Ctrl+C"), nullptr);
    EXPECT_EQ(registry.forShortcut(CommandScope::panel, u""), nullptr);

    panel.cancel();
    EXPECT_EQ(registry.forShortcut(CommandScope::panel, u"Ctrl+C"), nullptr);
    EXPECT_TRUE(registry.inScope(CommandScope::panel).empty());
    EXPECT_TRUE(registry.trigger(u"editor.copy"));
    EXPECT_EQ(ran, QStringList{u"editor.copy"_qs});
}

TEST(CommandRegistryTest, FeaturesRunWhileAnyProviderDoesAndObserversHearEveryChange)
{
    CommandRegistry registry;
    int changes = 0;
    Subscription observing = registry.observe([&] { ++changes; });

    Subscription first = registry.provide(Feature::pasteQueue);
    Subscription second = registry.provide(Feature::pasteQueue);
    EXPECT_TRUE(registry.features().has(Feature::pasteQueue));
    EXPECT_FALSE(registry.features().has(Feature::annotation));
    first.cancel();
    EXPECT_TRUE(registry.features().has(Feature::pasteQueue));
    second.cancel();
    EXPECT_EQ(registry.features(), FeatureSet{});
    EXPECT_EQ(changes, 4);

    observing.cancel();
    Subscription unheard = registry.provide(Feature::annotation);
    EXPECT_EQ(changes, 4);
}

TEST(CommandRegistryTest, ACommandMayEndItsOwnRegistrationWhileItRunsAndRegistrationsMayOutliveTheRegistry)
{
    Subscription outliving;
    {
        CommandRegistry registry;
        Subscription registration;
        int runs = 0;
        registration = registry.add(command(u"capture.stop"_qs, [&] {
            ++runs;
            registration.cancel();
        }));
        EXPECT_TRUE(registry.trigger(u"capture.stop"));
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(registry.contains(u"capture.stop"));
        outliving = registry.add(command(u"capture.region"_qs, [] {}));
        ASSERT_TRUE(outliving.isActive());
    }
    outliving.cancel(); // the registry is gone: nothing to end, nothing touched
    EXPECT_FALSE(outliving.isActive());
}

} // namespace tulvo::testing
