#include "pastequeueui/PasteQueueSettings.h"

#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::paste_queue_settings_testing {

using V = UserDefaults::Value;

TEST(PasteQueueSettingsTest, TheListIsLetGoUnlessATrueIsStored)
{
    struct Case {
        const char* name;
        std::optional<V> stored;
        bool keeps;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, false},
        {"true", V(true), true},
        {"false", V(false), false},
        {"true as text", V(u"YES"_qs), true},
        {"one as an integer", V(std::int64_t{1}), true},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        UserDefaults defaults(folder.filePath(u"settings.json"_qs));
        if (c.stored) defaults.setObject(u"pasteQueueKeepsListWhenDone"_qs, *c.stored);
        EXPECT_EQ(SettingsStore(defaults).load<PasteQueueSettings>().keepsListWhenDone, c.keeps) << c.name;
        // Not registered: nothing answers for the key until it is written.
        if (!c.stored) {
            EXPECT_EQ(defaults.objectForKey(u"pasteQueueKeepsListWhenDone"_qs), std::nullopt);
        }
    }
}

TEST(PasteQueueSettingsTest, ASaveWritesTheOneKeyAndALoadReadsItBack)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"settings.json"_qs));
    SettingsStore store(defaults);
    const PasteQueueSettings changed{.keepsListWhenDone = true};
    store.save(changed);
    EXPECT_EQ(defaults.persistentKeys(), QStringList{u"pasteQueueKeepsListWhenDone"_qs});
    EXPECT_EQ(defaults.persistentObjectForKey(u"pasteQueueKeepsListWhenDone"_qs), V(true));
    UserDefaults reopened(defaults.filePath());
    EXPECT_EQ(SettingsStore(reopened).load<PasteQueueSettings>(), changed);
}

TEST(PasteQueueSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<PasteQueueSettings>(), PasteQueueSettings{.keepsListWhenDone = true});
}

} // namespace tulvo::paste_queue_settings_testing
