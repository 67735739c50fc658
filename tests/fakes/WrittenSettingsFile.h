#pragma once

// A settings file written by the version that kept every setting in one record, with every field set
// to a value other than its default (tests/settings/data/settings-v1.json), copied into a temporary
// folder so that a test may load and write it as the program would. Areas check that their records
// read every value of it, so a user's settings survive each record's move into its area.

#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QString>
#include <QTemporaryDir>

namespace tulvo::testing {

struct WrittenSettingsFile {
    WrittenSettingsFile();

    // The file in the repository.
    static QString originalPath();

    template <SettingsRecord R> R load() { return store.load<R>(); }

    QTemporaryDir folder;
    UserDefaults defaults;
    SettingsStore store{defaults};
};

} // namespace tulvo::testing
