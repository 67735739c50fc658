#pragma once

// A settings service over a fresh settings file, with a log of the groups it tells of changes.

#include "core/NameTable.h"
#include "core/Subscription.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::testing {

class SettingsServiceFixture : public ::testing::Test {
protected:
    // Every group's notifications, in order.
    void followEveryGroup()
    {
        for (const SettingsGroup group : allCases<SettingsGroup>())
            followed.push_back(service->subscribe(
                group, [this, group](const AppSettings&, const AppSettings&) { heard.push_back(group); }));
    }

    // What a new store over the same user defaults loads.
    AppSettings reloaded() { return SettingsStore(defaults).load(); }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"settings.json"_qs)};
    SettingsStore store{defaults};
    std::unique_ptr<SettingsService> service = std::make_unique<SettingsService>(store);
    std::vector<SettingsGroup> heard;
    std::vector<Subscription> followed;
};

} // namespace tulvo::testing
