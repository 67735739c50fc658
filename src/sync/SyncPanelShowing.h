#pragma once

// What the sync tells the clipboard panel, which shows its state: whether sync is on, the sync state
// of the clips and the progress of their uploads, and the categories that came from another
// computer. The panel answers while the sync runs.
//
// Main thread.

#include "core/FilterCategory.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class SyncPanelShowing {
public:
    virtual ~SyncPanelShowing() = default;

    // Categories as another computer left them: the panel writes them into its settings and does
    // not report this change back for publishing.
    virtual void assignRemoteCategories(const std::vector<FilterCategory>& categories) = 0;
    virtual void setSyncStatusEnabled(bool enabled) = 0;
    virtual void refreshSyncSituations() = 0;
    virtual void setAutoUploadProgress(std::int64_t clipID, std::optional<double> progress) = 0;

protected:
    SyncPanelShowing() = default;
    SyncPanelShowing(const SyncPanelShowing&) = default;
    SyncPanelShowing& operator=(const SyncPanelShowing&) = default;
};

} // namespace tulvo
