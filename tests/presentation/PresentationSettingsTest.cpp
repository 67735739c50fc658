// Presentation mode's record as it is kept in the user defaults: its keys, the file an earlier version
// wrote, a save and load of every field, and the rule that a key is written only when its value
// changes.

#include "presentation/PresentationSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::presentation_settings_testing {

using settings_testing::SettingsRig;

// Every field set to a value other than its default.
PresentationSettings changedPresentationSettings()
{
    return PresentationSettings{
        .scope = u"allScreens"_qs,
        .magnifier = true,
        .magnifierZoom = 3.5,
        .spotlightRadius = 220,
        .startsAnnotating = false,
        .backdrop = u"whiteboard"_qs,
        .lastTool = u"laser"_qs,
        .lastColor = 3,
        .effectColor = u"blue"_qs,
        .effectCursor = true,
        .effectSpotlight = true,
        .effectRipple = true,
        .effectKeyDisplay = true,
        .inkLifetime = 30,
        .toolbarRelX = 0.25,
        .toolbarRelY = 0.75,
        .toolbarDock = u"left"_qs,
        .toolbarDockAlong = 0.5,
    };
}

const QStringList& presentationKeys()
{
    static const QStringList keys{
        u"presentation.scope"_qs,
        u"presentation.magnifier"_qs,
        u"presentation.magnifierZoom"_qs,
        u"presentation.spotlightRadius"_qs,
        u"presentation.startsAnnotating"_qs,
        u"presentation.backdrop"_qs,
        u"presentation.lastTool"_qs,
        u"presentation.lastColor"_qs,
        u"presentation.effects.color"_qs,
        u"presentation.effects.cursor"_qs,
        u"presentation.effects.spotlight"_qs,
        u"presentation.effects.ripple"_qs,
        u"presentation.effects.keyDisplay"_qs,
        u"presentation.inkLifetime"_qs,
        u"presentation.toolbar.relX"_qs,
        u"presentation.toolbar.relY"_qs,
        u"presentation.toolbar.dock"_qs,
        u"presentation.toolbar.dockAlong"_qs,
    };
    return keys;
}

TEST(PresentationSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<PresentationSettings>(), changedPresentationSettings());
}

TEST(PresentationSettingsTest, TheTableNamesEveryKeyASaveWritesAndNothingIsRegistered)
{
    QStringList tableKeys;
    for (const StoredField<PresentationSettings>& field : PresentationSettings::storedFields())
        tableKeys += field.keys;
    EXPECT_EQ(tableKeys, presentationKeys());

    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"settings.json"_qs));
    SettingsStore store(defaults);
    EXPECT_EQ(store.load<PresentationSettings>(), PresentationSettings{}) << "untouched defaults";
    // A load registers nothing: every reader sees a key only once it was written.
    for (const QString& key : presentationKeys())
        EXPECT_FALSE(defaults.objectForKey(key)) << key.toStdString();

    store.save(PresentationSettings{});
    EXPECT_TRUE(defaults.persistentKeys().isEmpty()) << "the defaults write nothing over nothing stored";
    store.save(changedPresentationSettings());
    QStringList written = defaults.persistentKeys();
    QStringList expected = presentationKeys();
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected);
}

TEST(PresentationSettingsTest, EveryFieldSurvivesASaveAndALoad)
{
    SettingsRig rig;
    rig.service->update<PresentationSettings>(
        [](PresentationSettings& record) { record = changedPresentationSettings(); });
    EXPECT_EQ(rig.service->current<PresentationSettings>(), changedPresentationSettings());
    EXPECT_EQ(rig.reloaded<PresentationSettings>(), changedPresentationSettings());
    rig.reopen();
    EXPECT_EQ(rig.service->current<PresentationSettings>(), changedPresentationSettings());

    // Back to the defaults: the optional values are removed again, the others written as such.
    rig.service->update<PresentationSettings>([](PresentationSettings& record) { record = {}; });
    EXPECT_EQ(rig.reloaded<PresentationSettings>(), PresentationSettings{});
    EXPECT_FALSE(rig.reread().objectForKey(u"presentation.toolbar.dock"_qs));
    EXPECT_EQ(rig.reread().objectForKey(u"presentation.startsAnnotating"_qs), UserDefaults::Value(true));
}

TEST(PresentationSettingsTest, KeysAreReadInTheFormsTheAreaWroteAndKeepThemUntilTheValueChanges)
{
    using V = UserDefaults::Value;
    struct Case {
        const char* key;
        V stored;
        std::function<bool(const PresentationSettings&)> loaded;
    };
    const std::vector<Case> cases{
        // A whole zoom may be stored as an integer.
        {"presentation.magnifierZoom", V(std::int64_t{4}),
         [](const PresentationSettings& s) { return s.magnifierZoom == 4.0; }},
        {"presentation.spotlightRadius", V(u"90"_qs),
         [](const PresentationSettings& s) { return s.spotlightRadius == 90.0; }},
        {"presentation.startsAnnotating", V(u"NO"_qs),
         [](const PresentationSettings& s) { return !s.startsAnnotating; }},
        {"presentation.magnifier", V(std::int64_t{1}),
         [](const PresentationSettings& s) { return s.magnifier; }},
        // Only a stored integer is a colour index.
        {"presentation.lastColor", V(u"2"_qs),
         [](const PresentationSettings& s) { return s.lastColor == 0; }},
        {"presentation.inkLifetime", V(u"10"_qs),
         [](const PresentationSettings& s) { return s.inkLifetime == 10; }},
        {"presentation.toolbar.dock", V(QByteArray("left")),
         [](const PresentationSettings& s) { return !s.toolbarDock; }},
    };
    SettingsRig rig;
    for (const Case& c : cases)
        rig.defaults->setObject(QString::fromLatin1(c.key), c.stored);
    rig.reopen();
    for (const Case& c : cases)
        EXPECT_TRUE(c.loaded(rig.service->current<PresentationSettings>())) << c.key;

    // A change of another field saves the record; these keys keep what they held.
    rig.service->set(&PresentationSettings::effectRipple, true);
    const UserDefaults reread = rig.reread();
    for (const Case& c : cases)
        EXPECT_EQ(reread.persistentObjectForKey(QString::fromLatin1(c.key)), c.stored) << c.key;
    EXPECT_EQ(reread.persistentObjectForKey(u"presentation.effects.ripple"_qs), V(true));

    // A changed value is written in its own form.
    rig.service->set(&PresentationSettings::magnifierZoom, 2.5);
    EXPECT_EQ(rig.reread().persistentObjectForKey(u"presentation.magnifierZoom"_qs), V(2.5));
}

} // namespace tulvo::presentation_settings_testing
