#pragma once

// The settings as the application keeps them, for the tests of areas that read and write their
// settings through the service: user defaults over a file in a temporary folder, the store and the
// service over them. A test that writes values into the user defaults the way an older version left
// them calls reopen(), which loads the record again as a relaunch does.

#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tulvo::settings_testing {

// Changes an area's record as it is kept in `defaults`, the way an earlier run would have left it.
template <SettingsRecord R> void storeRecord(UserDefaults& defaults, const std::function<void(R&)>& change)
{
    SettingsStore store(defaults);
    R record = store.load<R>();
    change(record);
    store.save(record);
}

struct SettingsRig {
    // Over the file at `filePath`, or over one in a temporary folder.
    explicit SettingsRig(const QString& filePath = {})
        : defaults(std::make_unique<UserDefaults>(
              filePath.isEmpty() ? folder.filePath(QStringLiteral("settings.json")) : filePath))
    {
        reopen();
    }

    // Makes the store and the service again over the same user defaults. Whatever held the old
    // service must be made again too.
    void reopen()
    {
        service.reset();
        store = std::make_unique<SettingsStore>(*defaults);
        service = std::make_unique<SettingsService>(*store);
    }

    // The file's values as a new process reads them.
    UserDefaults reread() const { return UserDefaults(defaults->filePath()); }
    // An area's record as a load of the user defaults gives it now.
    template <SettingsRecord R> R reloaded() const { return SettingsStore(*defaults).load<R>(); }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SettingsService> service;
};

} // namespace tulvo::settings_testing
