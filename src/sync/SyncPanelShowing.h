#pragma once

// What the sync tells the clipboard panel, which shows its state: whether sync is on, the sync state
// of the clips and the progress of their uploads, and when categories it writes came from another
// computer. The panel answers while the sync runs.
//
// Main thread.

#include <cstdint>
#include <optional>

namespace tulvo {

class SyncPanelShowing {
public:
    virtual ~SyncPanelShowing() = default;

    // While set, the panel does not report category changes back for publishing.
    virtual void setApplyingRemoteCategories(bool applying) = 0;
    virtual void setSyncStatusEnabled(bool enabled) = 0;
    virtual void refreshSyncSituations() = 0;
    virtual void setAutoUploadProgress(std::int64_t clipID, std::optional<double> progress) = 0;

protected:
    SyncPanelShowing() = default;
    SyncPanelShowing(const SyncPanelShowing&) = default;
    SyncPanelShowing& operator=(const SyncPanelShowing&) = default;
};

} // namespace tulvo
