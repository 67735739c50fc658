#pragma once

// What the sync's tests run over: the settings in a temporary folder, a hand-driven clock and main
// queue, the shipped texts and an engine that records what it is asked.

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "sync/RecordingSyncEngine.h"

#include <QTemporaryDir>

#include <memory>

namespace tulvo::sync_testing {

struct SyncTestRig {
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService service{store};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::shared_ptr<RecordingSyncEngine> engine = std::make_shared<RecordingSyncEngine>();
};

} // namespace tulvo::sync_testing
