#pragma once

// Checks of a record's fields that keep the form they are stored in: a value in the form an older
// version wrote (or one it read) loads as the field's value, a save of the record leaves it exactly as
// it is, and a save over a file without those keys adds none of them.

#include "settings/SettingsRecord.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tulvo::settings_testing {

template <SettingsRecord R> struct KeptStoredForm {
    const char* key;
    UserDefaults::Value stored;
    std::function<bool(const R&)> loaded;
};

template <SettingsRecord R> void expectStoredFormsKept(const std::vector<KeptStoredForm<R>>& cases)
{
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("settings.json"));
        {
            UserDefaults written(file);
            for (const KeptStoredForm<R>& c : cases)
                written.setObject(QString::fromLatin1(c.key), c.stored);
        }
        UserDefaults defaults(file);
        SettingsStore store(defaults);
        const R loaded = store.load<R>();
        for (const KeptStoredForm<R>& c : cases)
            EXPECT_TRUE(c.loaded(loaded)) << c.key;
        store.save(loaded);
        const UserDefaults reread(file);
        for (const KeptStoredForm<R>& c : cases)
            EXPECT_EQ(reread.persistentObjectForKey(QString::fromLatin1(c.key)), c.stored) << c.key;
    }
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
    SettingsStore store(defaults);
    store.save(store.load<R>());
    for (const KeptStoredForm<R>& c : cases)
        EXPECT_FALSE(defaults.persistentObjectForKey(QString::fromLatin1(c.key))) << c.key;
}

} // namespace tulvo::settings_testing
