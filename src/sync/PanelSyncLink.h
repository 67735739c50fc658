#pragma once

// The two sides between the panel and the sync, both declared here by the sync. The sync hears of
// the panel's manual category changes and of every opening of the panel (PanelSyncing); the panel
// shows what the sync tells it (SyncPanel). The sync starts after the panel and attaches itself to it
// while it runs.
//
// Main thread.

#include "core/FilterCategory.h"
#include "sync/SyncPanelShowing.h"

#include <QString>

#include <vector>

namespace tulvo {

class PanelSyncing {
public:
    virtual ~PanelSyncing() = default;
    // The panel is about to show.
    virtual void panelWillOpen() = 0;
    // The user changed or removed categories in the panel.
    virtual void manualCategoriesUpserted(const std::vector<FilterCategory>& categories) = 0;
    virtual void manualCategoryDeleted(const QString& categoryID) = 0;
};

class SyncPanel : public SyncPanelShowing {
public:
    // The sync that hears of the panel from now on; null: none.
    virtual void attachSync(PanelSyncing* sync) = 0;
};

} // namespace tulvo
